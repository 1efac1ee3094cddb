#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "engine/standard_message_codec.h"

#include <QTest>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <memory>

using namespace zengine;
using namespace std::chrono_literals;

namespace {

MethodResult answerByName(const MethodCall &call)
{
    if (call.method == QLatin1String("echo")) {
        return MethodResult::success(call.arguments);
    }
    if (call.method == QLatin1String("fail")) {
        return MethodResult::error(QStringLiteral("denied"), QStringLiteral("No."),
                                   Value(ValueMap{{Value("status"), Value(403)}}));
    }
    if (call.method == QLatin1String("throw")) {
        throw std::runtime_error("handler broke");
    }
    return MethodResult::notImplemented();
}

// An asynchronous handler: answers after a short wait, with everything taken by value.
QCoro::Task<MethodResult> answerLater(MethodCall call)
{
    co_await QCoro::sleepFor(5ms);
    if (call.method == QLatin1String("throwLater")) {
        throw std::runtime_error("late failure");
    }
    co_return MethodResult::success(Value(call.method + QStringLiteral(" done")));
}

} // namespace

class TestMethodChannel : public QObject {
    Q_OBJECT

private slots:
    void answersByKind_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        QTest::newRow("success") << "echo" << int(MethodResult::Kind::Success) << QString();
        QTest::newRow("error") << "fail" << int(MethodResult::Kind::Error) << "denied";
        QTest::newRow("unknown method") << "other" << int(MethodResult::Kind::NotImplemented) << QString();
        QTest::newRow("handler throws") << "throw" << int(MethodResult::Kind::Error) << "error";
    }

    void answersByKind()
    {
        QFETCH(QString, method);
        QFETCH(int, kind);
        QFETCH(QString, code);
        BinaryMessenger messenger;
        MethodChannel channel(&messenger, QStringLiteral("test/sync"));
        channel.setMethodCallHandler(&answerByName);

        const Value args(ValueMap{{Value(1), Value("one")}, {Value("n"), Value()}});
        const MethodResult result = QCoro::waitFor(channel.invokeMethod(method, args));
        QCOMPARE(int(result.kind()), kind);
        QCOMPARE(result.errorCode(), code);
        if (result.isSuccess()) {
            QVERIFY(result.value() && *result.value() == args);
        }
        if (method == QLatin1String("fail")) {
            QCOMPARE(result.errorMessage().value_or(QString()), QStringLiteral("No."));
            QCOMPARE(result.errorDetails()->toMap().find(QStringLiteral("status"))->toInt(), 403);
        }
        if (method == QLatin1String("throw")) {
            QCOMPARE(result.errorMessage().value_or(QString()), QStringLiteral("handler broke"));
        }
    }

    void missingHandlerIsNotImplemented()
    {
        BinaryMessenger messenger;
        MethodChannel channel(&messenger, QStringLiteral("test/none"));
        QVERIFY(QCoro::waitFor(channel.invokeMethod(QStringLiteral("anything"))).isNotImplemented());

        // A channel whose messenger is gone answers the same way instead of failing.
        auto gone = std::make_unique<BinaryMessenger>();
        MethodChannel orphan(gone.get(), QStringLiteral("test/orphan"));
        gone.reset();
        QVERIFY(QCoro::waitFor(orphan.invokeMethod(QStringLiteral("x"))).isNotImplemented());
    }

    void coroutineHandlers()
    {
        BinaryMessenger messenger;
        MethodChannel channel(&messenger, QStringLiteral("test/async"));
        channel.setMethodCallHandler([](MethodCall call) { return answerLater(std::move(call)); });

        auto first = channel.invokeMethod(QStringLiteral("a"));
        auto second = channel.invokeMethod(QStringLiteral("b"));
        QCOMPARE(QCoro::waitFor(first).valueOrThrow().toString(), QStringLiteral("a done"));
        QCOMPARE(QCoro::waitFor(second).valueOrThrow().toString(), QStringLiteral("b done"));

        const MethodResult failed = QCoro::waitFor(channel.invokeMethod(QStringLiteral("throwLater")));
        QVERIFY(failed.isError());
        QCOMPARE(failed.errorMessage().value_or(QString()), QStringLiteral("late failure"));
    }

    void deliveryIsQueuedNeverReentrant()
    {
        BinaryMessenger messenger;
        MethodChannel channel(&messenger, QStringLiteral("test/queued"));
        int depth = 0;
        int maxDepth = 0;
        QStringList order;
        channel.setMethodCallHandler([&](const MethodCall &call) {
            ++depth;
            maxDepth = std::max(maxDepth, depth);
            order << call.method;
            // A call made from inside a handler waits for a later turn of the event loop.
            if (call.method == QLatin1String("outer")) {
                auto nested = channel.invokeMethod(QStringLiteral("inner"));
                Q_UNUSED(nested);
            }
            --depth;
            return MethodResult::success(Value(call.method));
        });

        auto task = channel.invokeMethod(QStringLiteral("outer"));
        QVERIFY(order.isEmpty()); // not delivered inside invokeMethod
        QCOMPARE(QCoro::waitFor(task).valueOrThrow().toString(), QStringLiteral("outer"));
        QTRY_COMPARE(order, (QStringList{QStringLiteral("outer"), QStringLiteral("inner")}));
        QCOMPARE(maxDepth, 1);
    }

    void answersEvenWhenTheHandlerNeverDoes()
    {
        BinaryMessenger messenger;
        // A handler that drops its reply sender: the caller gets "no answer", not an endless wait.
        messenger.setMessageHandler(QStringLiteral("test/silent"), [](const QByteArray &, ReplySender) {});
        MethodChannel channel(&messenger, QStringLiteral("test/silent"));
        QVERIFY(QCoro::waitFor(channel.invokeMethod(QStringLiteral("x"))).isNotImplemented());

        // The messenger destroyed before delivering: the pending call still completes.
        auto doomed = std::make_unique<BinaryMessenger>();
        int handled = 0;
        doomed->setMessageHandler(QStringLiteral("c"), [&handled](const QByteArray &, ReplySender reply) {
            ++handled;
            reply(QByteArray("x"));
        });
        auto pending = doomed->send(QStringLiteral("c"), QByteArray("m"));
        doomed.reset();
        QVERIFY(!QCoro::waitFor(pending).has_value());
        QCOMPARE(handled, 0);
    }

    void malformedMessagesGetClearErrors()
    {
        BinaryMessenger messenger;
        MethodChannel channel(&messenger, QStringLiteral("test/strict"));
        channel.setMethodCallHandler(&answerByName);
        const std::optional<QByteArray> reply =
            QCoro::waitFor(messenger.send(QStringLiteral("test/strict"), QByteArray::fromHex("0701")));
        const MethodResult result = StandardMethodCodec::decodeResult(reply);
        QVERIFY(result.isError());
        QCOMPARE(result.errorCode(), QStringLiteral("malformed"));

        messenger.setMessageHandler(QStringLiteral("test/garbage"),
                                    [](const QByteArray &, ReplySender reply) { reply(QByteArray("\x09", 1)); });
        MethodChannel garbage(&messenger, QStringLiteral("test/garbage"));
        const MethodResult bad = QCoro::waitFor(garbage.invokeMethod(QStringLiteral("x")));
        QVERIFY(bad.isError());
        QCOMPARE(bad.errorCode(), QStringLiteral("malformed"));
    }

    void channelRemovesOnlyItsOwnHandler()
    {
        BinaryMessenger messenger;
        auto first = std::make_unique<MethodChannel>(&messenger, QStringLiteral("test/owner"));
        first->setMethodCallHandler(&answerByName);
        MethodChannel second(&messenger, QStringLiteral("test/owner"));
        second.setMethodCallHandler([](const MethodCall &) { return MethodResult::success(Value("second")); });
        first.reset();
        QVERIFY(messenger.hasMessageHandler(QStringLiteral("test/owner")));
        QCOMPARE(QCoro::waitFor(second.invokeMethod(QStringLiteral("echo"))).valueOrThrow().toString(),
                 QStringLiteral("second"));
        second.setMethodCallHandler(nullptr);
        QVERIFY(!messenger.hasMessageHandler(QStringLiteral("test/owner")));
    }

    void pairedEndsAnswerEachOther()
    {
        BinaryMessenger app;
        auto host = std::make_unique<BinaryMessenger>();
        BinaryMessenger::pair(&app, host.get());
        QCOMPARE(app.peer(), host.get());
        // Both ends handle the same name; each call reaches the other end's handler.
        MethodChannel appSide(&app, QStringLiteral("shared"));
        MethodChannel hostSide(host.get(), QStringLiteral("shared"));
        appSide.setMethodCallHandler([](const MethodCall &) { return MethodResult::success(Value("application")); });
        hostSide.setMethodCallHandler([](const MethodCall &) { return MethodResult::success(Value("host")); });
        QVERIFY(*QCoro::waitFor(appSide.invokeMethod(QStringLiteral("who"))).value() == Value("host"));
        QVERIFY(*QCoro::waitFor(hostSide.invokeMethod(QStringLiteral("who"))).value() == Value("application"));

        // A call whose other end goes away before it is delivered gets no reply; so do later calls.
        auto pending = appSide.invokeMethod(QStringLiteral("who"));
        host.reset();
        QVERIFY(QCoro::waitFor(std::move(pending)).isNotImplemented());
        QVERIFY(QCoro::waitFor(appSide.invokeMethod(QStringLiteral("who"))).isNotImplemented());
        QVERIFY(!app.peer());
    }
};

QTEST_GUILESS_MAIN(TestMethodChannel)
#include "tst_method_channel.moc"
