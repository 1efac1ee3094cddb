/*
 * Runs MultiWindowService with live engines and checks how windows are created, shown, called over
 * channels and closed. An engine starts later than its window, from the event loop; taskEntry then
 * logs the start in g_events and installs a TaskSide that answers on the window's own channel. The
 * tests therefore poll with the QTRY macros until the expected events have arrived before they
 * call a channel. Calls in both directions go through the service's one messenger, and the channel
 * name alone decides who answers.
 */
#include "engine/engine.h"
#include "engine/method_channel.h"
#include "engine/multi_window_service.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

using namespace zengine;
using Json = nlohmann::ordered_json;

namespace {

// Ordered log written by taskEntry and by the created callback. It is emptied before every test,
// so the sizes the tests wait for count only their own windows.
QStringList g_events;

// A task window's application: answers its own window channel with the JSON text it was sent,
// taking the payload's task id into account, and true for "ping".
class TaskSide : public QObject {
public:
    // The engine is the parent, so this object and the channel it holds are destroyed together
    // with the engine. The window id in the channel name keeps windows apart on the shared
    // messenger.
    explicit TaskSide(Engine *engine)
        : QObject(engine),
          m_channel(engine->multiWindow()->channelMessenger(),
                    QStringLiteral("zidurez/task-window/") + engine->windowId()),
          m_windowId(engine->windowId())
    {
        // "ping" is handled first because it is sent without arguments, and the JSON path below
        // dereferences call.arguments.
        m_channel.setMethodCallHandler([this](const MethodCall &call) {
            if (call.method == QLatin1String("ping")) {
                return MethodResult::success(Value(true));
            }
            // The text must hold a JSON object for the key to be added: {"n":1.5} sent to window 1
            // comes back as {"n":1.5,"seenBy":"1"}, which proves which window answered.
            Json body = Json::parse(call.arguments->toString().toStdString());
            body["seenBy"] = m_windowId.toStdString();
            return MethodResult::success(Value(QString::fromStdString(body.dump())));
        });
    }

private:
    MethodChannel m_channel;
    QString m_windowId;
};

// The event is logged before the channel exists, but both happen within one call, so a test that
// sees the event from its polling loop also finds the channel ready.
void taskEntry(Engine *engine)
{
    g_events << QStringLiteral("entry ") + engine->arguments().join(QLatin1Char('|'));
    new TaskSide(engine);
    engine->implicitView()->setContent(new QLabel(QStringLiteral("task")));
}

// Blocks in a nested event loop until the reply arrives, so the answering side can run on the same
// thread. An error or "not implemented" reply becomes an exception from valueOrThrow() and fails
// the calling test.
Json callJson(BinaryMessenger *messenger, const QString &channel, const QString &method, const Json &body)
{
    const MethodResult result = QCoro::waitFor(
        MethodChannel::invoke(messenger, channel, method, Value(QString::fromStdString(body.dump()))));
    return Json::parse(result.valueOrThrow().toString().toStdString());
}

} // namespace

class TestMultiWindow : public QObject {
    Q_OBJECT

private slots:
    void init() { g_events.clear(); }

    void createsTaskWindowsHiddenWithTheirArguments()
    {
        MultiWindowService service(&taskEntry);
        // The callback runs before the entry function, while the engine has not run yet. That
        // gives the host a moment to set the engine up, and the order of the two logged events
        // below pins it.
        service.setWindowCreatedCallback([](Engine *engine) {
            g_events << QStringLiteral("created ") + engine->windowId();
            QVERIFY(!engine->hasRun());
        });
        QSignalSpy changed(&service, &MultiWindowService::windowsChanged);

        const QString text = QStringLiteral(R"({"kind":"task","taskId":"t1","demo":false})");
        const QString id = service.createWindow(text);
        QCOMPARE(id, QStringLiteral("1"));
        QCOMPARE(service.windowIds(), QStringList{id});
        QVERIFY(service.window(id));
        QVERIFY(!service.window(id)->isVisible());
        QVERIFY(g_events.isEmpty()); // the engine starts from the event loop
        QTRY_COMPARE(g_events.size(), 2);
        QCOMPARE(g_events.at(0), QStringLiteral("created 1"));
        QCOMPARE(g_events.at(1), QStringLiteral("entry multi_window|1|") + text);
        QCOMPARE(changed.count(), 1);

        Engine *engine = service.engine(id);
        QCOMPARE(engine->windowId(), id);
        QCOMPARE(engine->arguments(), (QStringList{QStringLiteral("multi_window"), id, text}));
        QCOMPARE(engine->multiWindow(), &service);
        QVERIFY(!service.window(id)->isVisible());

        QVERIFY(service.showWindow(id));
        QVERIFY(service.window(id)->isVisible());
        QVERIFY(service.hideWindow(id));
        QVERIFY(!service.window(id)->isVisible());
        // Ids that match no window give false, whether they look like a number or not.
        QVERIFY(!service.showWindow(QStringLiteral("99")));
        QVERIFY(!service.hideWindow(QStringLiteral("x")));

        // With false as second argument the window is already visible when createWindow returns,
        // without a call to showWindow.
        const QString shown = service.createWindow(QStringLiteral("{}"), false);
        QCOMPARE(shown, QStringLiteral("2"));
        QVERIFY(service.window(shown)->isVisible());
        QCOMPARE(service.windowIds(), (QStringList{id, shown}));
        QVERIFY(service.engine(id) != service.engine(shown));
    }

    void jsonRoundTripBetweenEngines()
    {
        MultiWindowService service(&taskEntry);
        // The main engine's side: a hub that answers JSON text with JSON text.
        MethodChannel hub(service.channelMessenger(), QStringLiteral("zidurez/window-hub"));
        QStringList hubCalls;
        hub.setMethodCallHandler([&hubCalls](const MethodCall &call) {
            const Json message = Json::parse(call.arguments->toString().toStdString());
            hubCalls << call.method;
            // Pairs that start with a string make nlohmann build objects here, not arrays. at()
            // throws if the caller left out "taskId".
            Json reply = {{"ok", true}, {"snapshot", {{"taskId", message.at("taskId")}, {"epoch", 3}}}};
            return MethodResult::success(Value(QString::fromStdString(reply.dump())));
        });

        const QString first = service.createWindow(QStringLiteral(R"({"kind":"task","taskId":"t1","demo":true})"));
        const QString second = service.createWindow(QStringLiteral(R"({"kind":"task","taskId":"t2","demo":true})"));
        // No created callback is set in this test, so each window logs one event, and two events
        // mean both channels are answering.
        QTRY_COMPARE(g_events.size(), 2);

        // Main to a task window: JSON text in, JSON text out, and a plain bool for another method.
        const Json snapshot = {{"payload", R"({"epoch":1,"taskId":"t1","title":"Año 2 ✓"})"}, {"n", 1.5}};
        // The payload is itself JSON kept as a string, so its quotes are escaped again on the way
        // out. It must come back as the same text, including the non-ASCII characters.
        const Json echoed = callJson(service.channelMessenger(), QStringLiteral("zidurez/task-window/") + first, QStringLiteral("snapshot"), snapshot);
        QCOMPARE(echoed.at("payload"), snapshot.at("payload"));
        QCOMPARE(echoed.at("n").get<double>(), 1.5);
        QCOMPARE(echoed.at("seenBy").get<std::string>(), std::string("1"));
        const Json other = callJson(service.channelMessenger(), QStringLiteral("zidurez/task-window/") + second,
                                    QStringLiteral("snapshot"), Json::object());
        QCOMPARE(other.at("seenBy").get<std::string>(), std::string("2"));
        // Invoked directly because the reply is a bool, which callJson would try to parse as text.
        const MethodResult ping = QCoro::waitFor(MethodChannel::invoke(
            service.channelMessenger(), QStringLiteral("zidurez/task-window/") + first, QStringLiteral("ping"), std::nullopt));
        QVERIFY(ping.valueOrThrow().isBool() && ping.valueOrThrow().toBool());

        // A task window to the main engine.
        const Json reply = callJson(service.channelMessenger(), QStringLiteral("zidurez/window-hub"), QStringLiteral("hello"),
                                    {{"windowId", "1"}, {"taskId", "t1"}, {"epoch", 0}});
        QCOMPARE(reply.at("ok").get<bool>(), true);
        QCOMPARE(reply.at("snapshot").at("taskId").get<std::string>(), std::string("t1"));
        QCOMPARE(hubCalls, QStringList{QStringLiteral("hello")});

        // A closed window takes its engine and its channel with it.
        QSignalSpy changed(&service, &MultiWindowService::windowsChanged);
        // QPointer turns null when the engine is destroyed. That can happen after close() has
        // returned, hence the polling.
        QPointer<Engine> firstEngine = service.engine(first);
        service.window(first)->close();
        QTRY_VERIFY(!firstEngine);
        QCOMPARE(service.windowIds(), QStringList{second});
        QTRY_COMPARE(changed.count(), 1);
        // Calling a channel whose handler is gone completes with "not implemented" instead of
        // waiting forever.
        const MethodResult gone = QCoro::waitFor(MethodChannel::invoke(
            service.channelMessenger(), QStringLiteral("zidurez/task-window/") + first, QStringLiteral("ping"), std::nullopt));
        QVERIFY(gone.isNotImplemented());
    }

    void aVetoedCloseKeepsTheWindow()
    {
        // The host vetoes closes with an event filter; the window and its engine then stay.
        MultiWindowService service(&taskEntry);
        const QString id = service.createWindow(QStringLiteral("{}"), false);
        QTRY_COMPARE(g_events.size(), 1);
        struct Veto : QObject {
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Close) {
                    // A close event starts out accepted, so returning true alone would stop its
                    // delivery but still let the close go on; ignore() is what makes close() give
                    // up.
                    event->ignore();
                    return true;
                }
                return false;
            }
        } veto;
        // The filter object is declared after the service and so is destroyed first. Qt then drops
        // it, and it does not see events from the service's own teardown.
        service.window(id)->installEventFilter(&veto);
        service.window(id)->close();
        // Gives a deferred removal time to run; without the wait the checks could pass before the
        // window disappears.
        QTest::qWait(10);
        QCOMPARE(service.windowIds(), QStringList{id});
        QVERIFY(service.engine(id));
    }
};

// The windows are widgets, so the test needs the full QApplication that this macro creates.
QTEST_MAIN(TestMultiWindow)
#include "tst_multi_window.moc"
