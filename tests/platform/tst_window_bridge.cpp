// The application's window bridge over the host's "window" channel, with a scripted host end.
#include "app/platform/window_bridge.h"

#include "engine/engine.h"
#include "engine/method_channel.h"
#include "support/task_result.h"

#include <QTest>

#include <memory>

using namespace zidurez;
using zengine::MethodCall;
using zengine::MethodResult;
using zengine::Value;
using zengine::ValueMap;

// Test data columns carry their values by metatype. The macro specialises a Qt template, so it
// stands outside any namespace, as does the one for Outcome.
Q_DECLARE_METATYPE(zengine::MethodResult)

namespace {

// The ways isFullScreen() can end: a boolean, an empty optional, WindowBridgeMissing or
// WindowBridgePlatformError.
enum class Outcome { value, none, missing, platformError };

} // namespace

Q_DECLARE_METATYPE(Outcome)

class TestWindowBridge : public QObject {
    Q_OBJECT

private slots:
    void fullScreenAnswers_data()
    {
        QTest::addColumn<MethodResult>("reply");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("value");
        QTest::newRow("true") << MethodResult::success(Value(true)) << Outcome::value << true;
        QTest::newRow("false") << MethodResult::success(Value(false)) << Outcome::value << false;
        QTest::newRow("no window") << MethodResult::success(Value()) << Outcome::none << false;
        // No conversion from numbers: an integer 1 isn't taken for true but gives the same empty
        // answer as a null reply.
        QTest::newRow("not a boolean") << MethodResult::success(Value(1)) << Outcome::none << false;
        QTest::newRow("no handler") << MethodResult::notImplemented() << Outcome::missing << false;
        QTest::newRow("error") << MethodResult::error(QStringLiteral("denied")) << Outcome::platformError << false;
    }

    void fullScreenAnswers()
    {
        QFETCH(MethodResult, reply);
        QFETCH(Outcome, outcome);
        QFETCH(bool, value);
        zengine::Engine engine;
        // The host end hangs on hostMessenger() and the bridge on messenger(), two sides of one
        // engine, so a call on one arrives at the handler of the other.
        zengine::MethodChannel host(engine.hostMessenger(), QString::fromLatin1(ChannelWindowBridge::kChannel));
        QList<MethodCall> calls;
        host.setMethodCallHandler([&](const MethodCall &call) {
            calls.append(call);
            return reply;
        });
        ChannelWindowBridge bridge(engine.messenger());
        std::optional<bool> answer;
        Outcome got = Outcome::value;
        try {
            // The task's exception comes out of waitResult, which is what lets the catch clauses
            // below sort the failures.
            answer = test::waitResult(bridge.isFullScreen(3));
            got = answer ? Outcome::value : Outcome::none;
        } catch (const WindowBridgeMissing &) {
            got = Outcome::missing;
        } catch (const WindowBridgePlatformError &) {
            got = Outcome::platformError;
        }
        QCOMPARE(got, outcome);
        // Other outcomes leave the optional empty, so it may be dereferenced only here; their
        // value column is just a filler.
        if (outcome == Outcome::value) {
            QCOMPARE(*answer, value);
        }
        QCOMPARE(calls.size(), 1);
        // Compares the whole map: the request carries the view's id and nothing besides.
        QVERIFY(*calls[0].arguments == Value(ValueMap{{Value("viewId"), Value(3)}}));
    }

    void requestsAndNotices()
    {
        zengine::Engine engine;
        zengine::MethodChannel host(engine.hostMessenger(), QString::fromLatin1(ChannelWindowBridge::kChannel));
        QStringList requests;
        host.setMethodCallHandler([&](const MethodCall &call) {
            // Joins method and view id, so startDrag(0) is recorded as "startDrag0" and one list
            // checks name, argument and order.
            requests.append(call.method + QString::number(call.argumentMap().find(QStringLiteral("viewId"))->toInt()));
            return MethodResult::success();
        });
        ChannelWindowBridge bridge(engine.messenger());
        bridge.startDrag(0);
        bridge.zoom(2);
        // Nothing above waits for the host, so this keeps the event loop running until both
        // requests have arrived.
        QTRY_COMPARE(requests, (QStringList{QStringLiteral("startDrag0"), QStringLiteral("zoom2")}));

        QList<QPair<QString, QVariant>> notices;
        bridge.setHandler([&](const QString &method, const QVariant &arguments) { notices.append({method, arguments}); });
        const Value notice(ValueMap{{Value("viewId"), Value(2)}, {Value("value"), Value(true)}});
        // The opposite direction: the host calls and the bridge answers. Success shows that a
        // receiver was set, and the wait ends after the notice was delivered.
        QVERIFY(QCoro::waitFor(host.invokeMethod(QStringLiteral("fullScreen"), notice)).isSuccess());
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices[0].first, QStringLiteral("fullScreen"));
        const QVariantMap map = notices[0].second.toMap();
        // Read as a number, so the integer width inside the variant doesn't matter.
        QCOMPARE(map.value(QStringLiteral("viewId")).toLongLong(), 2);
        QCOMPARE(map.value(QStringLiteral("value")), QVariant(true));

        // Without a receiver the host's notices go unanswered.
        bridge.setHandler({});
        QVERIFY(QCoro::waitFor(host.invokeMethod(QStringLiteral("fullScreen"), notice)).isNotImplemented());
        // Still the one notice from before: the cleared handler wasn't called again.
        QCOMPARE(notices.size(), 1);
    }
};

QTEST_MAIN(TestWindowBridge)
#include "tst_window_bridge.moc"
