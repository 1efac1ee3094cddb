// The host's channels over real channel ends, with stub engines that run no application: each test
// plays the library by calling on an engine's application end and answering there.
#include "host/host.h"
#include "host/main_host_window.h"
#include "host/single_instance.h"
#include "host/updater_bridge.h"
#include "host/view_windows.h"
#include "host/web_auth.h"
#include "host/window_chrome.h"
#include "host/window_life.h"

#include "engine/engine.h"
#include "engine/engine_view.h"
#include "engine/method_channel.h"
#include "engine/multi_window_service.h"
#include "engine/view_window.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <limits>
#include <memory>

#include <pwd.h>
#include <unistd.h>

using namespace zidurez::host;
using namespace std::chrono_literals;
using zengine::MethodCall;
using zengine::MethodResult;
using zengine::Value;
using zengine::ValueList;
using zengine::ValueMap;

// QTest's addColumn and QFETCH carry their values as QVariant, so this type must be known to the
// meta-type system. The macro specialises a Qt template and therefore has to stand outside the
// anonymous namespace, ahead of the first data table.
Q_DECLARE_METATYPE(std::optional<zengine::Value>)

namespace {

// Plays a call from the library and blocks until its reply is there. waitFor runs a nested event
// loop, so timers, close answers and window events are also processed while it waits; state
// checked before a call may have changed after it. Leaving `arguments` out sends a call without
// arguments, which the tests keep apart from an explicit null Value.
MethodResult callOn(zengine::BinaryMessenger *end, const QString &channel, const QString &method,
                    std::optional<Value> arguments = std::nullopt)
{
    return QCoro::waitFor(zengine::MethodChannel::invoke(end, channel, method, std::move(arguments)));
}

Value map(std::initializer_list<ValueMap::Entry> entries)
{
    return Value(ValueMap(entries));
}

HostTimings shortTimings()
{
    // The waits and delays in the tests are worked out from these limits: a 2 s answer has to miss
    // the 300 ms `willQuit`, a 10 s flush the 300 ms `flush`, and the 300 and 750 ms marks in
    // silenceClosesButAnOldTimerDoesNot lie on either side of the 600 ms `closeQuestion`. Change a
    // limit and those numbers have to follow.
    HostTimings timings;
    timings.closeQuestion = 600ms;
    timings.willQuit = 300ms;
    timings.flush = 300ms;
    timings.webAuthWatchdog = 200ms;
    return timings;
}

// The library's side of one channel: records what the host sends and answers as scripted, after
// an optional delay (a delay beyond the host's time limit plays a library that stays silent).
struct LibraryEnd {
    std::unique_ptr<zengine::MethodChannel> channel;
    // Filled when a call arrives, before any delay, so a count rises while the host is still
    // waiting for the answer.
    QList<MethodCall> received;
    QList<Value> answers; // taken in order; when empty the reply is null
    // An entry here shuts `answers` out for that method even when its list is empty or used up:
    // `answersTo["shouldQuit"] = {}` makes each such call get a null reply.
    QHash<QString, QList<Value>> answersTo; // the same for one method, taken before `answers`
    // Read anew for each call, so a test can answer one question at once and then raise the delay
    // before the next.
    std::chrono::milliseconds delay{0};

    // The handler captures `this`, so the object must stay where it was built for as long as the
    // channel lives. The tests keep it as a local or behind a unique_ptr and do not move it.
    LibraryEnd(zengine::BinaryMessenger *end, const QString &name)
        : channel(std::make_unique<zengine::MethodChannel>(end, name))
    {
        channel->setMethodCallHandler([this](MethodCall call) { return answer(this, std::move(call)); });
    }

    // A static function taking the pointer as a parameter, because parameters are copied into the
    // coroutine's frame while a lambda's captures are not. After the sleep only the local `reply`
    // is used, so an answer still sleeping when the test ends does not reach into a LibraryEnd
    // that is gone.
    static QCoro::Task<MethodResult> answer(LibraryEnd *self, MethodCall call)
    {
        self->received.append(call);
        Value reply;
        // Scripted answers are taken here, on arrival and before the sleep, so overlapping calls
        // get them in the order in which they were asked, not the order in which the replies go
        // out.
        if (const auto mine = self->answersTo.find(call.method); mine != self->answersTo.end()) {
            if (!mine->isEmpty()) {
                reply = mine->takeFirst();
            }
        } else if (!self->answers.isEmpty()) {
            reply = self->answers.takeFirst();
        }
        if (self->delay > 0ms) {
            co_await QCoro::sleepFor(self->delay);
        }
        co_return MethodResult::success(reply);
    }

    int count(const QString &method) const
    {
        return int(std::count_if(received.begin(), received.end(), [&](const MethodCall &c) { return c.method == method; }));
    }
};

// Handed over wherever an application entry point is wanted; it does nothing, which leaves the
// engine's application end free for the test to use.
void stubEntry(zengine::Engine *) {}

// A host around stub engines, with short time limits, a link recorder and a recorded exit.
struct HostHarness {
    QTemporaryDir folder;
    QStringList opened;
    // What the link opener reports back. It is read at each link, so a test can set it to false
    // after the host is up to play a browser that does not open.
    bool browserOpens = true;
    // A counter instead of a flag, so that a second exit after a late answer would show.
    int exits = 0;
    // Declared last and so destroyed first: the callbacks given to the host write to `opened` and
    // `exits` through `this`, and its settings file lies in `folder`.
    std::unique_ptr<Host> host;

    HostHarness()
    {
        // The settings file is placed inside the temporary folder, so each harness starts without
        // settings from an earlier test or from the user's own installation.
        HostOptions options;
        options.timings = shortTimings();
        options.settingsFile = folder.filePath(QStringLiteral("settings.ini"));
        options.chrome.openLink = [this](const QUrl &url) {
            opened.append(url.toString());
            return browserOpens;
        };
        // Takes the place of ending the process; the test goes on running after the quit and can
        // look at what the host did.
        options.exit = [this]() { ++exits; };
        host = std::make_unique<Host>(folder.path(), options);
        host->start(&stubEntry);
    }
    // The application side of the main engine. Calls sent from here arrive at the host's handlers,
    // and a LibraryEnd built on it receives what the host sends.
    zengine::BinaryMessenger *appEnd() const { return host->mainEngine()->messenger(); }
};

} // namespace

// Each test builds its own engine, service or host, so none depends on what another left behind.
// Slots ending in `_data` supply the rows for the test of the same name, which then runs once per
// row.
class TestHostChannels : public QObject {
    Q_OBJECT

private slots:
    // The tests close and destroy windows all the time. By default Qt asks the application to quit
    // when the last one closes, which would disturb tests that are still waiting in an event loop.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    // ---- window and links ------------------------------------------------------------------

    void windowCallsFindTheirView_data()
    {
        // Two columns hold optionals with different meanings. Empty `arguments` is a call without
        // arguments. Empty `reply` leaves the value unchecked, while a `reply` holding a null
        // Value demands a null.
        QTest::addColumn<QString>("method");
        QTest::addColumn<std::optional<Value>>("arguments");
        QTest::addColumn<int>("kind");
        QTest::addColumn<std::optional<Value>>("reply");
        const auto none = std::optional<Value>();
        const auto null = std::optional<Value>(Value());
        const auto no = std::optional<Value>(Value(false));
        const int ok = int(MethodResult::Kind::Success);
        const int notImplemented = int(MethodResult::Kind::NotImplemented);
        // isFullScreen tells the cases apart: false means a view was found, here the window that
        // is not full screen, and null means no view was. Arguments with no integer under "viewId"
        // fall back to view 0 instead of being refused.
        QTest::newRow("no arguments: view 0") << "isFullScreen" << none << ok << no;
        QTest::newRow("viewId as text: view 0") << "isFullScreen" << std::optional(map({{Value("viewId"), Value("1")}})) << ok << no;
        // A double does not count as an id even when it is whole. Read as 1 it would name an
        // unknown view and the reply would be null; the expected false shows that view 0 was used.
        QTest::newRow("viewId as double: view 0") << "isFullScreen" << std::optional(map({{Value("viewId"), Value(1.0)}})) << ok << no;
        QTest::newRow("list: view 0") << "isFullScreen" << std::optional(Value(ValueList{Value(1)})) << ok << no;
        QTest::newRow("integer key: view 0") << "isFullScreen" << std::optional(map({{Value(1), Value(5)}})) << ok << no;
        QTest::newRow("unknown view") << "isFullScreen" << std::optional(map({{Value("viewId"), Value(7)}})) << ok << null;
        // Guards against cutting the id down to 32 bits: the largest qint64 would turn into -1. It
        // has to be treated as an unknown view at its full width.
        QTest::newRow("huge view id") << "zoom" << std::optional(map({{Value("viewId"), Value(std::numeric_limits<qint64>::max())}})) << ok << null;
        // The view is judged before the method: an unknown view gives a successful null even for a
        // method that does not exist. Only with a live view, as in the next row, does the unknown
        // method show as not implemented.
        QTest::newRow("unknown method, unknown view") << "paint" << std::optional(map({{Value("viewId"), Value(7)}})) << ok << null;
        QTest::newRow("unknown method, live view") << "paint" << none << notImplemented << none;
        QTest::newRow("drag outside a mouse press") << "startDrag" << none << ok << null;
    }

    void windowCallsFindTheirView()
    {
        QFETCH(QString, method);
        QFETCH(std::optional<Value>, arguments);
        QFETCH(int, kind);
        QFETCH(std::optional<Value>, reply);
        zengine::Engine engine;
        QWidget window;
        WindowChrome chrome(&window, engine.hostMessenger(), {});
        // The window is not shown before the call, so the visibility check at the end catches a
        // call that acted on it by mistake, such as a zoom meant for another view.
        const MethodResult result = callOn(engine.messenger(), kWindowChannel, method, arguments);
        QCOMPARE(int(result.kind()), kind);
        if (reply) {
            // A result without a value is compared as null, so the rows need not tell the two
            // apart.
            QVERIFY2(result.value().value_or(Value()) == *reply, qPrintable(result.debugText()));
        }
        QVERIFY(!window.isVisible());
    }

    void zoomAndFullScreenReachTheLibrary()
    {
        zengine::Engine engine;
        QWidget window;
        window.resize(600, 500);
        WindowChrome chrome(&window, engine.hostMessenger(), {});
        QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(window.findChild<QWidget *>(QStringLiteral("zidurezWindowButtons")));
        window.show();
        // The channel works in both directions over the same end: this object receives the host's
        // notices, while callOn below sends calls the other way.
        LibraryEnd library(engine.messenger(), kWindowChannel);

        // Zooming maximizes the window and sends no notice of its own: the first message received
        // below has to be "fullScreen".
        callOn(engine.messenger(), kWindowChannel, QStringLiteral("zoom"));
        QTRY_VERIFY(window.isMaximized());
        window.showFullScreen();
        QTRY_COMPARE(library.received.size(), 1);
        QCOMPARE(library.received[0].method, QStringLiteral("fullScreen"));
        QVERIFY(*library.received[0].arguments == map({{Value("viewId"), Value(0)}, {Value("value"), Value(true)}}));
        QVERIFY(*callOn(engine.messenger(), kWindowChannel, QStringLiteral("isFullScreen")).value() == Value(true));
        // Leaving full screen is reported with the same method and `value` false; the library gets
        // one message per change.
        window.showNormal();
        QTRY_COMPARE(library.received.size(), 2);
        QVERIFY(*library.received[1].arguments == map({{Value("viewId"), Value(0)}, {Value("value"), Value(false)}}));

        // Once view 0 is forgotten, its window may change state without a notice, and calls naming
        // it are answered as for an unknown view.
        chrome.forgetChromeView(0);
        window.showFullScreen();
        // There is nothing to wait for when no message should come, so the loop runs for a moment
        // to let a stray one arrive.
        QTest::qWait(50);
        QCOMPARE(library.received.size(), 2);
        // With view 0 live this call would be not implemented; now it must succeed with null. The
        // fallback Value(1) makes a result without any value fail the check instead of passing for
        // null.
        QVERIFY(callOn(engine.messenger(), kWindowChannel, QStringLiteral("paint")).value().value_or(Value(1)).isNull());
    }

    void nativeDecorationsKeepTheTitleBar()
    {
        zengine::Engine engine;
        QWidget window;
        // The option decides two things together: the system frame stays, and the host's own row
        // of buttons is not created. Having both, or neither, would leave the window with double
        // controls or with none.
        ChromeOptions options;
        options.nativeDecorations = true;
        WindowChrome chrome(&window, engine.hostMessenger(), options);
        QVERIFY(!window.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!window.findChild<QWidget *>(QStringLiteral("zidurezWindowButtons")));
    }

    void linksOpenWebAddressesOnly_data()
    {
        // `opens` is both the expected reply and whether the opener is reached at all. Refused
        // input is answered with false, not with an error, and that holds for an unknown method
        // too.
        QTest::addColumn<QString>("method");
        QTest::addColumn<std::optional<Value>>("arguments");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "openUrl" << std::optional(Value("https://example.org/a?b=1")) << true;
        // Schemes are case-insensitive and QUrl turns them to lower case, so this has to pass as
        // http.
        QTest::newRow("scheme in capitals") << "openUrl" << std::optional(Value("HTTP://example.org/")) << true;
        QTest::newRow("mail") << "openUrl" << std::optional(Value("mailto:a@example.org")) << false;
        QTest::newRow("file") << "openUrl" << std::optional(Value("file:///etc/passwd")) << false;
        QTest::newRow("relative") << "openUrl" << std::optional(Value("docs/readme.html")) << false;
        QTest::newRow("number") << "openUrl" << std::optional(Value(5)) << false;
        QTest::newRow("no argument") << "openUrl" << std::optional<Value>() << false;
        QTest::newRow("unparsable") << "openUrl" << std::optional(Value("https://exa mple.org/%zz")) << false;
        QTest::newRow("other method") << "open" << std::optional(Value("https://example.org/")) << false;
    }

    void linksOpenWebAddressesOnly()
    {
        QFETCH(QString, method);
        QFETCH(std::optional<Value>, arguments);
        QFETCH(bool, opens);
        zengine::Engine engine;
        QWidget window;
        QStringList opened;
        ChromeOptions options;
        // The recorder reports success for whatever it is given. A false reply can therefore come
        // only from the channel's own judgement of the address, not from an opener that failed.
        options.openLink = [&](const QUrl &url) {
            opened.append(url.toString());
            return true;
        };
        WindowChrome chrome(&window, engine.hostMessenger(), options);
        const MethodResult result = callOn(engine.messenger(), kLinksChannel, method, arguments);
        QVERIFY(result.isSuccess());
        QVERIFY(*result.value() == Value(opens));
        QCOMPARE(opened.size(), opens ? 1 : 0);
    }

    // ---- task windows and close questions ---------------------------------------------------

    void taskWindowAsksOnceAndObeysTheAnswer()
    {
        zengine::MultiWindowService service(&stubEntry);
        WindowLife life(shortTimings(), {});
        std::unique_ptr<LibraryEnd> library;
        // createWindow announces the engine through this callback. The window has to be registered
        // with WindowLife and the library's end put on its messenger before the test can close
        // anything, which is why the test waits for `library` first.
        service.setWindowCreatedCallback([&](zengine::Engine *engine) {
            life.addTaskWindow(engine);
            library = std::make_unique<LibraryEnd>(engine->messenger(), kWindowLifeChannel);
        });
        const QString id = service.createWindow(QStringLiteral("{}"), false);
        QTRY_VERIFY(library);
        QWidget *window = service.window(id);
        QCOMPARE(window->minimumSize(), QSize(480, 400));
        // First no, then yes. The 50 ms delay keeps the first question open while the second
        // close() comes in.
        library->answers = {Value(false), Value(true)};
        library->delay = 50ms;

        window->close();
        // Has to join the open question. If it asked again, it would also use up the scripted yes,
        // and the window would close where it is expected to stay.
        window->close();
        QTRY_COMPARE(library->count(QStringLiteral("shouldClose")), 1);
        // The count rises as soon as the question arrives; only `askingClose` turning false shows
        // that the answer has been dealt with. The window must not be judged before that.
        QTRY_VERIFY(!life.taskWindows().front()->askingClose());
        QVERIFY(window->isVisible());
        QCOMPARE(life.taskWindows().size(), 1);

        window->close();
        QTRY_COMPARE(library->count(QStringLiteral("shouldClose")), 2);
        // The close has to be complete on both sides: WindowLife drops its entry and the service
        // no longer finds a window under the id.
        QTRY_VERIFY(!life.hasTaskWindows());
        QTRY_VERIFY(!service.window(id));
    }

    void silenceClosesButAnOldTimerDoesNot()
    {
        zengine::MultiWindowService service(&stubEntry);
        WindowLife life(shortTimings(), {});
        std::unique_ptr<LibraryEnd> library;
        service.setWindowCreatedCallback([&](zengine::Engine *engine) {
            life.addTaskWindow(engine);
            library = std::make_unique<LibraryEnd>(engine->messenger(), kWindowLifeChannel);
        });
        const QString id = service.createWindow(QStringLiteral("{}"), false);
        QTRY_VERIFY(library);
        QWidget *window = service.window(id);
        TaskWindow *taskWindow = life.taskWindows().front();

        // The first question is answered "no" at once; its 600 ms limit runs on.
        library->answers = {Value(false)};
        QElapsedTimer clock;
        clock.start();
        window->close();
        QTRY_VERIFY(library->count(QStringLiteral("shouldClose")) == 1 && !taskWindow->askingClose());
        // The second question gets no answer within its limit.
        QTest::qWait(int(300 - clock.elapsed()));
        // Far beyond the 600 ms limit, so the second question counts as unanswered.
        library->delay = 5s;
        window->close();
        // close() delivers its event directly, so the question is already out when it returns and
        // no waiting is needed.
        QVERIFY(taskWindow->askingClose());
        QTest::qWait(int(750 - clock.elapsed()));
        QVERIFY2(window->isVisible(), "the first question's limit does not settle the second");
        QVERIFY(taskWindow->askingClose());
        // The 3 s allowed end well before the 5 s answer could arrive, so the limit must have
        // closed the window and not the library.
        QTRY_VERIFY_WITH_TIMEOUT(!service.window(id), 3000);
        QVERIFY(!life.hasTaskWindows());
    }

    void taskWindowCallsTable()
    {
        zengine::MultiWindowService service(&stubEntry);
        WindowLife life(shortTimings(), {});
        zengine::Engine *engine = nullptr;
        service.setWindowCreatedCallback([&](zengine::Engine *created) {
            life.addTaskWindow(created);
            engine = created;
        });
        const QString id = service.createWindow(QStringLiteral("{}"), false);
        QTRY_VERIFY(engine);
        QWidget *window = service.window(id);
        window->setWindowTitle(QStringLiteral("Before"));

        // A title that is not text is answered with null and leaves the old one in place; it is
        // neither an error nor turned into "5".
        QVERIFY(callOn(engine->messenger(), kWindowLifeChannel, QStringLiteral("setTitle"), Value(5)).value()->isNull());
        QCOMPARE(window->windowTitle(), QStringLiteral("Before"));
        callOn(engine->messenger(), kWindowLifeChannel, QStringLiteral("setTitle"), Value("Task 12"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Task 12"));
        QVERIFY(callOn(engine->messenger(), kWindowLifeChannel, QStringLiteral("resize")).isNotImplemented());

        // A question is out (nobody answers it); "closeNow" closes at once all the same.
        window->close();
        QVERIFY(life.taskWindows().front()->askingClose());
        callOn(engine->messenger(), kWindowLifeChannel, QStringLiteral("closeNow"));
        QTRY_VERIFY(!service.window(id));
        QVERIFY(!life.hasTaskWindows());
    }

    void closeSecondariesIsOneQuestionThatLaterAskersJoin()
    {
        HostHarness harness;
        Host &host = *harness.host;
        LibraryEnd library(harness.appEnd(), kWindowLifeChannel);
        // The first round is refused, the second allowed. With an empty list "shouldQuit" gets
        // null replies, which do not hold the window back, so only "closeSecondaries" decides
        // here.
        library.answersTo[QStringLiteral("closeSecondaries")] = {Value(false), Value(true)};
        library.answersTo[QStringLiteral("shouldQuit")] = {};
        // Keeps the question open long enough for the second close and both quit requests to
        // arrive while it is pending.
        library.delay = 100ms;
        zengine::Engine *taskEngine = nullptr;
        // The task window makes the main window's close a matter of secondaries. Its engine is
        // looked up by the id "1", the first one this service hands out.
        QObject::connect(host.life(), &WindowLife::taskWindowAdded, [&](TaskWindow *) { taskEngine = host.multiWindow()->engine(QStringLiteral("1")); });
        host.multiWindow()->createWindow(QStringLiteral("{}"), false);
        QTRY_VERIFY(taskEngine);

        // Closing the main window and quitting while it is asked: one question, both wait for it.
        host.mainWindow()->close();
        host.mainWindow()->close();
        host.requestQuit();
        host.requestQuit();
        // Connected after the requests but before any event is processed; since the answer needs
        // 100 ms, the signal cannot have come already.
        QSignalSpy cancelled(&host, &Host::quitCancelled);
        QTRY_COMPARE(cancelled.size(), 1);
        QCOMPARE(library.count(QStringLiteral("closeSecondaries")), 1);
        QVERIFY(host.mainWindow()->isVisible());
        QCOMPARE(harness.exits, 0);

        // Asked again, yes: the main window closes.
        host.mainWindow()->close();
        QTRY_VERIFY(!host.mainWindow()->isVisible());
        QCOMPARE(library.count(QStringLiteral("closeSecondaries")), 2);
    }

    void mainLifeChannel()
    {
        HostHarness harness;
        // Hidden first, so that "activate" has to show the window and not merely raise it.
        harness.host->mainWindow()->hide();
        QVERIFY(callOn(harness.appEnd(), kWindowLifeChannel, QStringLiteral("activate")).isSuccess());
        QVERIFY(harness.host->mainWindow()->isVisible());
        // The channel name is shared with the task windows but the methods are not: "closeNow"
        // ends a task window, while the main window's engine does not offer it.
        QVERIFY(callOn(harness.appEnd(), kWindowLifeChannel, QStringLiteral("closeNow")).isNotImplemented());
    }

    // ---- quitting ---------------------------------------------------------------------------

    void quitAsksWillQuitOnceFlushesAndExits()
    {
        HostHarness harness;
        Host &host = *harness.host;
        LibraryEnd windows(harness.appEnd(), kWindowsChannel);
        windows.delay = 2s; // answers long after the 300 ms limit
        QStringList order;
        QObject owner;
        // The handler is a plain function that records the call and returns the task of an inner
        // coroutine. The inner lambda captures nothing, so no capture has to outlive the call.
        host.mainEngine()->addFlushHandler(&owner, [&]() -> QCoro::Task<> {
            order.append(QStringLiteral("flush"));
            return []() -> QCoro::Task<> { co_return; }();
        });
        host.requestQuit();
        host.requestQuit();
        // Nothing has ended yet: the quit goes on in the event loop, not inside requestQuit(). The
        // second request must join it, which the single "willQuit" below shows.
        QCOMPARE(harness.exits, 0);
        QTRY_COMPARE(harness.exits, 1);
        QCOMPARE(windows.count(QStringLiteral("willQuit")), 1);
        QCOMPARE(order, QStringList{QStringLiteral("flush")});
        // The late answer changes nothing.
        QTest::qWait(2200);
        QCOMPARE(harness.exits, 1);
    }

    // Before the program ends, by a quit or by closing the main window, the library says whether
    // that would lose work it could not save. Its no keeps everything open (it asks the user
    // itself); its "quitNow" then ends the program without the question.
    void quitAndTheMainWindowsCloseAskWhetherAnythingWouldBeLost()
    {
        HostHarness harness;
        Host &host = *harness.host;
        LibraryEnd life(harness.appEnd(), kWindowLifeChannel);
        LibraryEnd windows(harness.appEnd(), kWindowsChannel);
        // One answer for each attempt below, in order: the quit is refused, the first close is
        // refused, the second close is allowed.
        life.answersTo[QStringLiteral("shouldQuit")] = {Value(false), Value(false), Value(true)};
        QSignalSpy cancelled(&host, &Host::quitCancelled);

        host.requestQuit();
        QTRY_COMPARE(cancelled.size(), 1);
        QCOMPARE(life.count(QStringLiteral("shouldQuit")), 1);
        // Time for a quit that wrongly went on to reach the exit. The library answers "willQuit"
        // at once and the test adds no flush handler, so nothing would hold it up for that long.
        QTest::qWait(400);
        QCOMPARE(harness.exits, 0);

        // Closing the main window would end the program: asked too, and kept open on a no.
        host.mainWindow()->close();
        QTRY_COMPARE(life.count(QStringLiteral("shouldQuit")), 2);
        QTest::qWait(100);
        QVERIFY(host.mainWindow()->isVisible());
        // On a yes it closes, and the quit that follows (the last window closed) does not ask again.
        host.mainWindow()->close();
        QTRY_VERIFY(!host.mainWindow()->isVisible());
        host.requestQuit();
        QTRY_COMPARE(harness.exits, 1);
        // The yes given to the close covers the quit as well. The scripted answers are used up by
        // then, so a fourth question would get a null reply, and only the count would give it
        // away.
        QCOMPARE(life.count(QStringLiteral("shouldQuit")), 3);
    }

    void theLibrarysQuitNowEndsTheProgramWithoutTheQuestion()
    {
        HostHarness harness;
        LibraryEnd life(harness.appEnd(), kWindowLifeChannel);
        LibraryEnd windows(harness.appEnd(), kWindowsChannel);
        // A no is laid ready on purpose: if the host asked after all, the quit would be refused
        // and the exit would not come.
        life.answersTo[QStringLiteral("shouldQuit")] = {Value(false)};
        QVERIFY(callOn(harness.appEnd(), kWindowLifeChannel, QStringLiteral("quitNow")).isSuccess());
        QTRY_COMPARE(harness.exits, 1);
        QCOMPARE(life.count(QStringLiteral("shouldQuit")), 0);
        // Only the question is skipped. The library still gets its "willQuit", as with any other
        // quit.
        QCOMPARE(windows.count(QStringLiteral("willQuit")), 1);
    }

    void aFlushThatHangsDoesNotHoldTheQuit()
    {
        HostHarness harness;
        LibraryEnd windows(harness.appEnd(), kWindowsChannel);
        QObject owner;
        // Sleeps far past the 300 ms flush limit. The 3 s wait below is shorter than the 10 s
        // sleep, so the exit cannot be due to the flush having finished.
        harness.host->mainEngine()->addFlushHandler(&owner, []() { return QCoro::sleepFor(10s); });
        harness.host->requestQuit();
        QTRY_COMPARE_WITH_TIMEOUT(harness.exits, 1, 3000);
    }

    // ---- view windows ---------------------------------------------------------------------------

    void windowsChannelTable()
    {
        HostHarness harness;
        Host &host = *harness.host;
        const MethodResult capabilities = callOn(harness.appEnd(), kWindowsChannel, QStringLiteral("capabilities"));
        // `keyViewId` is present but null, because none of the host's windows has been the key
        // window so far.
        QVERIFY(*capabilities.value() == map({{Value("multiView"), Value(true)}, {Value("keyViewId"), Value()}}));

        // "setup" is strict where the window channel is lenient: missing arguments, the main
        // window's 0, an unknown id, an id as text and a list are all refused, and none falls back
        // to another view.
        for (const std::optional<Value> &arguments :
             {std::optional<Value>(), std::optional(map({{Value("viewId"), Value(0)}})),
              std::optional(map({{Value("viewId"), Value(99)}})), std::optional(map({{Value("viewId"), Value("2")}})),
              std::optional(Value(ValueList{}))}) {
            QVERIFY(*callOn(harness.appEnd(), kWindowsChannel, QStringLiteral("setup"), arguments).value() == Value(false));
        }
        QVERIFY(*callOn(harness.appEnd(), kWindowsChannel, QStringLiteral("activate"), map({{Value("viewId"), Value(99)}})).value()
                == Value(false));
        QVERIFY(callOn(harness.appEnd(), kWindowsChannel, QStringLiteral("frame"), map({{Value("viewId"), Value(99)}})).value()->isNull());
        // Without arguments "frame" does mean the main window, whereas an unknown id gives null.
        const Value mainFrame = *callOn(harness.appEnd(), kWindowsChannel, QStringLiteral("frame")).value();
        QVERIFY(mainFrame == frameValue(host.mainWindow()->geometry()));
        QVERIFY(callOn(harness.appEnd(), kWindowsChannel, QStringLiteral("tile")).isNotImplemented());

        // A saved frame with broken numbers is dropped for a cascade off the main window.
        zengine::ViewWindow *view = host.mainEngine()->createViewWindow(QSize(700, 500), QStringLiteral("View"));
        // x lies far outside the range of an int and w is infinite, while y and h are usable. One
        // bad number drops the whole frame: the window keeps its 700 by 500 and does not take the
        // height of 400. "activate" given as text must not upset the call either.
        const Value broken = map({{Value("viewId"), Value(view->viewId())},
                                  {Value("frame"), map({{Value("x"), Value(1e300)}, {Value("y"), Value(0.0)},
                                                        {Value("w"), Value(std::numeric_limits<double>::infinity())},
                                                        {Value("h"), Value(400.0)}})},
                                  {Value("activate"), Value("yes")}});
        const MethodResult placed = callOn(harness.appEnd(), kWindowsChannel, QStringLiteral("setup"), broken);
        QVERIFY2(placed.value() && placed.value()->isMap(), qPrintable(placed.debugText()));
        QVERIFY(view->isVisible());
        QCOMPARE(view->minimumSize(), QSize(480, 400));
        QCOMPARE(view->size(), QSize(700, 500));
        // The reply tells where the window really ended up, not what was asked for, so the library
        // can store a frame that holds.
        QVERIFY(*placed.value() == frameValue(view->geometry()));
    }

    void closeMainHidesAndTheLastViewWindowQuits()
    {
        HostHarness harness;
        Host &host = *harness.host;
        LibraryEnd windows(harness.appEnd(), kWindowsChannel);
        zengine::ViewWindow *view = host.mainEngine()->createViewWindow(QSize(600, 450), QStringLiteral("View"));
        callOn(harness.appEnd(), kWindowsChannel, QStringLiteral("setup"), map({{Value("viewId"), Value(view->viewId())}}));
        QVERIFY(view->isVisible());

        // The main window goes away without the program ending, since a view window is still open.
        // Destroying that one below leaves no window, and then the usual quit runs, "willQuit"
        // included.
        QVERIFY(*callOn(harness.appEnd(), kWindowsChannel, QStringLiteral("closeMain")).value() == Value(true));
        QVERIFY(!host.mainWindow()->isVisible());
        QCOMPARE(harness.exits, 0);
        view->destroyWindow();
        QTRY_COMPARE(harness.exits, 1);
        QCOMPARE(windows.count(QStringLiteral("willQuit")), 1);
    }

    void mainWindowCloseAsksTheLibraryFirst()
    {
        HostHarness harness;
        Host &host = *harness.host;
        // A bare channel instead of a LibraryEnd: the answer is read from `allow` at the moment of
        // each question, so the test can change its mind between two closes without scripting a
        // list.
        zengine::MethodChannel windows(harness.appEnd(), kWindowsChannel);
        bool allow = false;
        int asked = 0;
        windows.setMethodCallHandler([&](const MethodCall &call) {
            // Other notices on this channel get an empty success, so they neither count as
            // questions nor look like unimplemented methods.
            if (call.method != QLatin1String("mainShouldClose")) {
                return MethodResult::success();
            }
            ++asked;
            return MethodResult::success(Value(allow));
        });
        // Work in progress in the main window's workspace keeps it open.
        host.mainWindow()->close();
        host.mainWindow()->close();
        QTRY_COMPARE(asked, 1);
        // The question has been answered, but the reply still has to travel back to the host.
        // These rounds let it arrive, so that the window is judged after the no and not before.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        QVERIFY(host.mainWindow()->isVisible());
        QCOMPARE(harness.exits, 0);

        allow = true;
        host.mainWindow()->close();
        QTRY_VERIFY(!host.mainWindow()->isVisible());
        QCOMPARE(asked, 2);
    }

    void keyAndFrameNoticesAndTheCloseCommand()
    {
        HostHarness harness;
        Host &host = *harness.host;
        LibraryEnd windows(harness.appEnd(), kWindowsChannel);
        host.mainWindow()->move(40, 60);
        // At least one and not exactly one: the window system may report a move in several steps.
        // The last notice is the one that has to agree with the window's final geometry.
        QTRY_VERIFY(windows.count(QStringLiteral("frameChanged")) >= 1);
        QVERIFY(*windows.received.last().arguments
                == map({{Value("viewId"), Value(0)}, {Value("frame"), frameValue(host.mainWindow()->geometry())}}));

        host.mainWindow()->activateWindow();
        // The menu command below names the key window, so the host has to have recorded view 0 as
        // key before it is sent.
        QTRY_VERIFY(host.views()->lastKey() == std::optional<qint64>(0));
        QTRY_VERIFY(windows.count(QStringLiteral("keyWindow")) >= 1);
        // The host opens no window itself; it passes the command to the library as a "menu"
        // message with the action and the key view's id.
        host.views()->newWindow();
        QTRY_COMPARE(windows.count(QStringLiteral("menu")), 1);
        QVERIFY(*windows.received.last().arguments == map({{Value("action"), Value("newWindow")}, {Value("viewId"), Value(0)}}));

        // The library answers the close command: the host leaves the window alone.
        windows.answers = {Value(true)};
        host.views()->closeWindow();
        QTRY_COMPARE(windows.count(QStringLiteral("menu")), 2);
        QTest::qWait(50);
        QVERIFY(host.mainWindow()->isVisible());
    }

    // ---- updater ----------------------------------------------------------------------------

    void updaterWithoutBackend()
    {
        zengine::Engine engine;
        UpdaterBridge bridge(makePlatformUpdaterBackend());
        bridge.attachUpdaterChannel(engine.hostMessenger());
        QVERIFY(*callOn(engine.messenger(), kUpdaterChannel, QStringLiteral("status")).value()
                == map({{Value("available"), Value(false)}}));
        // What is not known is left out of the map, not sent as null: without a backend
        // `available` is the only entry.
        QCOMPARE(callOn(engine.messenger(), kUpdaterChannel, QStringLiteral("status")).value()->toMap().size(), 1u);
        // Known methods answer false when there is no backend, so the library can tell "cannot"
        // from a method that does not exist, like "install" below.
        QVERIFY(*callOn(engine.messenger(), kUpdaterChannel, QStringLiteral("checkForUpdates")).value() == Value(false));
        QVERIFY(*callOn(engine.messenger(), kUpdaterChannel, QStringLiteral("setAutomaticallyDownloadsUpdates"), Value(true)).value()
                == Value(false));
        QVERIFY(callOn(engine.messenger(), kUpdaterChannel, QStringLiteral("install")).isNotImplemented());
    }

    void updaterWithAScriptedBackend()
    {
        struct Scripted : UpdaterBackend {
            // The setter writes into the same struct that properties() returns, so a change made
            // through the channel shows up in the next status.
            UpdaterProperties p;
            int checks = 0;
            UpdaterProperties properties() const override { return p; }
            void checkForUpdates() override { ++checks; }
            void setAutomaticallyDownloadsUpdates(bool enabled) override { p.automaticDownloads = enabled; }
        };
        auto owned = std::make_unique<Scripted>();
        // The backend moves into the bridge below; this plain pointer stays good while the bridge
        // lives and lets the test read and set its state.
        Scripted *backend = owned.get();
        backend->p.canCheck = true;
        backend->p.lastCheckMs = 1'700'000'000'123;
        zengine::Engine engine;
        UpdaterBridge bridge(std::move(owned));
        bridge.attachUpdaterChannel(engine.hostMessenger());
        LibraryEnd library(engine.messenger(), kUpdaterChannel);

        Value status = *callOn(engine.messenger(), kUpdaterChannel, QStringLiteral("status")).value();
        QVERIFY(*mapEntry(status, "available") == Value(true));
        // The time has to travel as an integer. At 1,700,000,000,123 it is far beyond 32 bits, so
        // the exact comparison also catches a value cut short on the way.
        QVERIFY(mapEntry(status, "lastCheck")->isInt());
        QCOMPARE(mapEntry(status, "lastCheck")->toInt(), 1'700'000'000'123);
        QVERIFY(!mapEntry(status, "result") && !mapEntry(status, "feedUrl"));

        // Text is not taken for true: the call answers false and the backend's setting stays as it
        // was.
        QVERIFY(*callOn(engine.messenger(), kUpdaterChannel, QStringLiteral("setAutomaticallyDownloadsUpdates"), Value("yes")).value()
                == Value(false));
        QVERIFY(!backend->p.automaticDownloads);
        QVERIFY(*callOn(engine.messenger(), kUpdaterChannel, QStringLiteral("setAutomaticallyDownloadsUpdates"), Value(true)).value()
                == Value(true));
        QVERIFY(backend->p.automaticDownloads);
        QVERIFY(*callOn(engine.messenger(), kUpdaterChannel, QStringLiteral("checkForUpdates")).value() == Value(true));
        QCOMPARE(backend->checks, 1);

        // A finding goes out twice: at once as an "event", and later as `result` in each status,
        // so a library that asks afterwards learns it too.
        bridge.noUpdateFound();
        QTRY_COMPARE(library.count(QStringLiteral("event")), 1);
        QVERIFY(*library.received[0].arguments == map({{Value("result"), Value("upToDate")}}));
        status = *callOn(engine.messenger(), kUpdaterChannel, QStringLiteral("status")).value();
        QVERIFY(*mapEntry(status, "result") == Value("upToDate"));
        // A null QString has to arrive as an empty text under `version`, not as a missing entry or
        // a null. The newer finding also replaces "upToDate".
        bridge.updateFound(QString());
        status = *callOn(engine.messenger(), kUpdaterChannel, QStringLiteral("status")).value();
        QVERIFY(*mapEntry(status, "result") == Value("found"));
        QVERIFY(*mapEntry(status, "version") == Value(""));
    }

    // ---- web sign-in ------------------------------------------------------------------------

    void signInRequestsAreValidated_data()
    {
        QTest::addColumn<std::optional<Value>>("arguments");
        QTest::addColumn<bool>("accepted");
        // The one callback scheme the host accepts; a request naming another is refused even when
        // its address is fine.
        const Value scheme("zid.urazavuvuz.ezoduvi");
        const auto request = [&](Value url, Value callback) {
            return std::optional(map({{Value("url"), url}, {Value("callbackScheme"), callback}}));
        };
        QTest::newRow("https") << request(Value("https://accounts.example.org/o/auth?x=1"), scheme) << true;
        // Plain http passes for the local machine only, where the request does not cross a
        // network; the same scheme to another host is refused two rows down.
        QTest::newRow("http to localhost") << request(Value("http://localhost:8080/auth"), scheme) << true;
        QTest::newRow("http to 127.0.0.1") << request(Value("http://127.0.0.1/auth"), scheme) << true;
        QTest::newRow("http elsewhere") << request(Value("http://example.org/auth"), scheme) << false;
        QTest::newRow("ftp") << request(Value("ftp://example.org/auth"), scheme) << false;
        QTest::newRow("relative") << request(Value("/auth"), scheme) << false;
        QTest::newRow("unparsable") << request(Value("https://exa mple.org/%zz"), scheme) << false;
        QTest::newRow("url not text") << request(Value(42), scheme) << false;
        QTest::newRow("other callback scheme") << request(Value("https://example.org/"), Value("evil")) << false;
        QTest::newRow("callback scheme missing") << std::optional(map({{Value("url"), Value("https://example.org/")}})) << false;
        // Address and scheme are both valid here. The stray integer key alone has the request
        // refused, so the map is judged as a whole.
        QTest::newRow("integer key") << std::optional(map({{Value("url"), Value("https://example.org/")},
                                                          {Value("callbackScheme"), scheme},
                                                          {Value(1), Value(2)}}))
                                     << false;
        QTest::newRow("not a map") << std::optional(Value("https://example.org/")) << false;
        QTest::newRow("no arguments") << std::optional<Value>() << false;
    }

    void signInRequestsAreValidated()
    {
        QFETCH(std::optional<Value>, arguments);
        QFETCH(bool, accepted);
        HostHarness harness;
        WebAuth &auth = *harness.host->webAuth();
        // An attempt already under way is not disturbed by a refused request.
        auto first = zengine::MethodChannel::invoke(harness.appEnd(), kWebAuthChannel, QStringLiteral("authenticate"),
                                                    map({{Value("url"), Value("https://example.org/first")},
                                                         {Value("callbackScheme"), Value("zid.urazavuvuz.ezoduvi")}}));
        QTRY_VERIFY(auth.hasPending());
        const qint64 attempt = auth.attempt();

        auto second = zengine::MethodChannel::invoke(harness.appEnd(), kWebAuthChannel, QStringLiteral("authenticate"), arguments);
        // Only one of the two calls has ended in each case, so only that one may be waited for. An
        // accepted request settles the first call and then waits for the browser itself; a refused
        // one fails at once and leaves the first pending.
        if (accepted) {
            const MethodResult replaced = QCoro::waitFor(std::move(first));
            // Being replaced is not an error for the first caller: it gets a success with null,
            // the same as after a cancel.
            QVERIFY2(replaced.isSuccess() && replaced.value()->isNull(), qPrintable(replaced.debugText()));
            QCOMPARE(auth.attempt(), attempt + 1);
            QCOMPARE(harness.opened.size(), 2);
            QVERIFY(auth.hasPending() && auth.inBrowser());
        } else {
            const MethodResult refused = QCoro::waitFor(std::move(second));
            QCOMPARE(refused.errorCode(), QStringLiteral("invalid"));
            QCOMPARE(auth.attempt(), attempt);
            QVERIFY(auth.hasPending());
            QCOMPARE(harness.opened.size(), 1);
        }
    }

    void signInReturnsAreJudgedOnTheTextAsItCame()
    {
        HostHarness harness;
        Host &host = *harness.host;
        QStringList logged;
        // qInstallMessageHandler takes a plain function pointer, which a capturing lambda cannot
        // become, so the handler reaches the list through this static pointer.
        static QStringList *sink = nullptr;
        sink = &logged;
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            sink->append(text);
        });
        QSignalSpy forwarded(&host, &Host::urlsForPlugins);

        auto call = zengine::MethodChannel::invoke(harness.appEnd(), kWebAuthChannel, QStringLiteral("authenticate"),
                                                   map({{Value("url"), Value("https://example.org/o?state=s1")},
                                                        {Value("callbackScheme"), Value("zid.urazavuvuz.ezoduvi")}}));
        QTRY_VERIFY(host.webAuth()->hasPending());
        // The scheme may differ in case but the host may not: "AUTH" is turned away although
        // `returned` with "ZID" is taken. QUrl lowers the case of a host, so the difference can be
        // seen only in the text as it came.
        const QString upperHost = QStringLiteral("zid.urazavuvuz.ezoduvi://AUTH/cb?code=secret1");
        const QString returned = QStringLiteral("ZID.urazavuvuz.ezoduvi://auth/cb?code=Secret%2Fcode&state=s1");
        const QString late = QStringLiteral("zid.urazavuvuz.ezoduvi://auth/cb?code=secret3");
        // Taken in order: the first does not match and is passed on, the second ends the attempt,
        // and the third matches in form but comes when nothing is pending. The two left over go to
        // the plugins in a single signal.
        host.handleUrls({upperHost, returned, late});
        const MethodResult result = QCoro::waitFor(std::move(call));
        // Put back before the checks, so that their messages are printed as usual and no longer go
        // into the local list.
        qInstallMessageHandler(previous);

        // The address is handed over letter for letter, with the capitals in its scheme and the
        // escaped %2F; parsing and rebuilding it could change either.
        QVERIFY(*result.value() == Value(returned));
        QCOMPARE(forwarded.size(), 1);
        QCOMPARE(forwarded[0][0].toStringList(), (QStringList{upperHost, late}));
        for (const QString &line : std::as_const(logged)) {
            // "ecret" without its first letter matches both "secret1" and "Secret%2Fcode": no code
            // from any of the three addresses may turn up in the log, forwarded ones included.
            QVERIFY2(!line.contains(QLatin1String("ecret")), qPrintable(line));
        }
    }

    void signInEndsWithoutAnAddress()
    {
        HostHarness harness;
        const Value request = map({{Value("url"), Value("https://example.org/o")},
                                   {Value("callbackScheme"), Value("zid.urazavuvuz.ezoduvi")}});
        // Cancelling with no attempt under way is no error, so the library need not know whether
        // one is still open.
        QVERIFY(callOn(harness.appEnd(), kWebAuthChannel, QStringLiteral("cancel")).isSuccess());
        QVERIFY(*callOn(harness.appEnd(), kWebAuthChannel, QStringLiteral("nativeAppleAvailable")).value() == Value(false));
        QVERIFY(callOn(harness.appEnd(), kWebAuthChannel, QStringLiteral("signOut")).isNotImplemented());

        auto cancelled = zengine::MethodChannel::invoke(harness.appEnd(), kWebAuthChannel, QStringLiteral("authenticate"), request);
        QTRY_VERIFY(harness.host->webAuth()->hasPending());
        callOn(harness.appEnd(), kWebAuthChannel, QStringLiteral("cancel"));
        // A cancelled sign-in ends as a success with null. The error "failed" is kept for a
        // browser that did not open, where no attempt may stay pending either.
        QVERIFY(QCoro::waitFor(std::move(cancelled)).value()->isNull());

        harness.browserOpens = false;
        QCOMPARE(callOn(harness.appEnd(), kWebAuthChannel, QStringLiteral("authenticate"), request).errorCode(),
                 QStringLiteral("failed"));
        QVERIFY(!harness.host->webAuth()->hasPending());
    }

    void signInSessionThatShowsNothingFallsBackToTheBrowser()
    {
        struct Session : WebAuthSession {
            // Points at a variable of the test, so the completion can still be called after
            // WebAuth has let the session go.
            Completion *completion = nullptr;
            // Claims to have started while shown() keeps saying false: a sign-in window that does
            // not appear. It is for the 200 ms watchdog to notice that.
            bool start(const QUrl &, const QString &, Completion done) override
            {
                *completion = std::move(done);
                return true;
            }
            void cancel() override {}
            bool shown() const override { return false; }
        };
        zengine::Engine engine;
        QStringList opened;
        WebAuthSession::Completion completion;
        WebAuth auth(engine.hostMessenger(), [&](const QUrl &url) { opened.append(url.toString()); return true; },
                     [&]() -> std::unique_ptr<WebAuthSession> {
                         auto made = std::make_unique<Session>();
                         made->completion = &completion;
                         return made;
                     },
                     shortTimings());
        auto call = zengine::MethodChannel::invoke(engine.messenger(), kWebAuthChannel, QStringLiteral("authenticate"),
                                                   map({{Value("url"), Value("https://example.org/o")},
                                                        {Value("callbackScheme"), Value("zid.urazavuvuz.ezoduvi")}}));
        QTRY_VERIFY(auth.hasPending());
        // The session said that it started, so the browser is left alone until the watchdog runs
        // out.
        QVERIFY(opened.isEmpty());
        QTRY_COMPARE(opened.size(), 1);
        QVERIFY(auth.inBrowser());
        // The session's late completion belongs to an attempt that moved on.
        completion(WebAuthSession::Outcome{QStringLiteral("zid.urazavuvuz.ezoduvi://auth/late"), false, {}});
        // Had the late completion been accepted, the call would have ended with its address. It
        // has to be ignored, because the attempt now belongs to the browser.
        QVERIFY(auth.hasPending());
        // Ends the attempt by hand with a value of its own, which shows that the original call
        // stayed open through the change to the browser.
        auth.finishAttempt(MethodResult::success(Value("done")), QStringLiteral("test"));
        QVERIFY(*QCoro::waitFor(std::move(call)).value() == Value("done"));
    }

    // ---- single instance --------------------------------------------------------------------

    void launchMessages()
    {
        QCOMPARE(SingleInstance::decodeMessage(SingleInstance::encodeMessage({QStringLiteral("zid.urazavuvuz.ezoduvi://auth?a=1")})),
                 std::optional(QStringList{QStringLiteral("zid.urazavuvuz.ezoduvi://auth?a=1")}));
        // Each row breaks one rule: broken JSON, a list instead of an object, no `activate`, an
        // address that is not text, and `activate` that is not a boolean. Each drops the message
        // whole.
        for (const QByteArray &bad : {QByteArray("{"), QByteArray("[]"), QByteArray(R"({"urls": []})"),
                                      QByteArray(R"({"activate": true, "urls": [1]})"), QByteArray(R"({"activate": "yes"})")}) {
            QVERIFY2(!SingleInstance::decodeMessage(bad), bad.constData());
        }
        // Options, plain file names and a drive path such as c:\x are left out, the last although
        // it has a colon after its first letter. Addresses keep their order, and https ones are
        // taken as well.
        QCOMPARE(SingleInstance::urlArguments({QStringLiteral("-platform"), QStringLiteral("zid.urazavuvuz.ezoduvi://auth/x"),
                                               QStringLiteral("notes.txt"), QStringLiteral("c:\\x"), QStringLiteral("https://example.org")}),
                 (QStringList{QStringLiteral("zid.urazavuvuz.ezoduvi://auth/x"), QStringLiteral("https://example.org")}));
    }

    // Without a runtime folder the launch socket goes to a folder in the shared temporary folder:
    // only a real folder of this user's that nobody else may enter is taken.
    void launchSocketFolderIsPrivate_data()
    {
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<bool>("taken");
        QTest::newRow("missing: made private") << "none" << true;
        QTest::newRow("already private") << "private" << true;
        QTest::newRow("open to the group") << "group" << false;
        QTest::newRow("open to all") << "world" << false;
        QTest::newRow("a link to a private folder") << "link" << false;
        QTest::newRow("a file") << "file" << false;
    }
    void launchSocketFolderIsPrivate()
    {
        QFETCH(QString, setUp);
        QFETCH(bool, taken);
        QTemporaryDir base;
        // No runtime folder: none is named, and the one the system would make in the temporary
        // folder is taken by a file.
        const QByteArray tmp = qgetenv("TMPDIR");
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        // QVERIFY and QCOMPARE leave the function on failure, so the environment is put back by a
        // guard and not at the end; later tests would otherwise look into a temporary folder that
        // is gone.
        const auto restore = qScopeGuard([&] {
            qputenv("TMPDIR", tmp);
            if (runtime.isEmpty()) qunsetenv("XDG_RUNTIME_DIR");
            else qputenv("XDG_RUNTIME_DIR", runtime);
        });
        qputenv("TMPDIR", QFile::encodeName(base.path()));
        qunsetenv("XDG_RUNTIME_DIR");
        {
            // Qt would make a folder of this name itself as a fallback. An ordinary file in its
            // place prevents that, and the check after the block confirms that there is no runtime
            // folder before anything is claimed.
            QFile blocker(base.filePath(QStringLiteral("runtime-") + QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name)));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).isEmpty());

        const QString folder = base.filePath(QStringLiteral("zidurez-%1").arg(::getuid()));
        const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        // The mode is set in a second step because mkpath's result depends on the process's umask.
        const auto makeFolder = [&](const QString &path, QFile::Permissions permissions) {
            QVERIFY(QDir().mkpath(path));
            QVERIFY(QFile::setPermissions(path, permissions));
        };
        if (setUp == QLatin1String("private")) makeFolder(folder, owner);
        if (setUp == QLatin1String("group")) makeFolder(folder, owner | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup);
        if (setUp == QLatin1String("world")) makeFolder(folder, owner | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
        if (setUp == QLatin1String("link")) {
            // The target is private and would pass by itself, so it is the link alone that gets
            // this row refused.
            makeFolder(base.filePath(QStringLiteral("elsewhere")), owner);
            QVERIFY(QFile::link(base.filePath(QStringLiteral("elsewhere")), folder));
        }
        if (setUp == QLatin1String("file")) {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        SingleInstance instance;
        const SingleInstance::Role role = instance.claim({});
        if (!taken) {
            QCOMPARE(role, SingleInstance::Role::Failed);
            // The message has to name the folder, since the user can mend its permissions only
            // when told which one it is.
            QVERIFY2(instance.errorString().contains(folder), qPrintable(instance.errorString()));
            return;
        }
        QCOMPARE(role, SingleInstance::Role::Primary);
        QCOMPARE(instance.socketPath(), QDir(folder).filePath(QStringLiteral("zidurez-instance")));
        const QFileInfo info(folder);
        QVERIFY(info.isDir() && !info.isSymLink());
        // QFileInfo also reports what the current user may do, in the User bits. They repeat the
        // owner's rights here and are masked out, which leaves exactly read, write and enter for
        // the owner and nothing for group or others.
        QCOMPARE(info.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), owner);
    }

    void badLaunchMessagesAreDropped()
    {
        QTemporaryDir folder;
        SingleInstance instance(folder.filePath(QStringLiteral("instance")));
        QCOMPARE(instance.claim({}), SingleInstance::Role::Primary);
        QSignalSpy activated(&instance, &SingleInstance::activated);
        // Plays a second launch that sends raw bytes. The instance is expected to close the
        // connection without a reply, so the wait ends on the disconnect or on bytes that should
        // not be there.
        const auto send = [&](const QByteArray &bytes) {
            QLocalSocket socket;
            socket.connectToServer(instance.socketPath());
            QVERIFY(socket.waitForConnected(3000));
            socket.write(bytes);
            socket.flush();
            QTRY_VERIFY(socket.state() == QLocalSocket::UnconnectedState || socket.bytesAvailable() > 0);
            QCOMPARE(socket.readAll(), QByteArray());
        };
        // Four bytes of length come before the body. This one announces 2,147,483,647 bytes and
        // sends two, so it must be refused on the length alone and not waited for. The next has
        // the right length, 3, but its body is no JSON.
        send(QByteArray::fromHex("7fffffff") + "{}");
        send(QByteArray::fromHex("00000003") + "abc");
        QCOMPARE(activated.size(), 0);
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the slots in the order of
// their declaration. As the class with Q_OBJECT stands in a source file, its generated .moc has to
// be included below.
QTEST_MAIN(TestHostChannels)
#include "tst_host_channels.moc"
