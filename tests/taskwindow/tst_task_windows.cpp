// Task windows: the protocol's comparison and close limit, the hub's checks, allow-lists, pushes
// and closing, the mirror's capabilities, and a main engine with task-window engines side by side.

#include "app/core/detach.h"
#include "app/core/fake_clock.h"
#include "app/data/api_client.h"
#include "app/data/bootstrap.h"
#include "app/data/fixture_repository.h"
#include "app/data/repository.h"
#include "app/data/zidurez_exception.h"
#include "app/presentation/task_detail/task_detail.h"
#include "app/presentation/task_tools/task_inline_fields.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_environment.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/taskwindow/task_window_app.h"
#include "app/taskwindow/task_window_hub.h"
#include "app/taskwindow/task_window_mirror.h"
#include "app/taskwindow/task_window_protocol.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/ui_scale.h"
#include "app/l10n/app_locale_prefs.h"
#include "app/l10n/localization.h"
#include "engine/engine.h"
#include "engine/engine_view.h"
#include "engine/multi_window_service.h"
#include "support/task_result.h"
#include "taskwindow/window_engines.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Exercises task windows at two levels. The lighter one feeds messages straight into a hub that
// stands over a controller with hand-set state and a scripted host, then reads the replies and the
// recorded calls. The heavier one runs a main engine beside the windows' engines, so an edit made
// through a window's mirror travels to the hub, into the main controller and back as a snapshot.
// Both take their time from a fake clock, so a time limit passes only when the clock is advanced.
// A rig signs its controller in before a window is opened, because hub messages are checked
// against that session and its task list.
QCoro::Task<bool> answerNo() { co_return false; }

QCoro::Task<bool> answerByFailing()
{
    throw StateError(QStringLiteral("gone"));
    // Never reached, but its keyword makes this function a coroutine. The exception is therefore
    // stored in the task and raised when it is awaited; without this line it would leave the call
    // before the code under test received a task.
    co_return false;
}

// The main controller with its state in reach, and a task text write that can be held back.
class MainController : public ZidurezController {
public:
    using ZidurezController::ZidurezController;
    using ZidurezController::_notify;
    using ZidurezController::m_creates;
    using ZidurezController::m_data;
    using ZidurezController::m_session;
    using ZidurezController::m_sync;

    // Empty lets text writes through at once. When set, a write waits here until the completion is
    // completed, which keeps a relayed save in flight for as long as a test needs.
    std::optional<SharedCompletion<void>> holdTextWrites;

    QCoro::Task<bool> updateTaskText(QString taskId, Json fields) override
    {
        if (holdTextWrites) {
            // The copy matters: a test may reset the optional while this write is still waiting,
            // and the coroutine must keep hold of the completion it awaits.
            const SharedCompletion<void> gate = *holdTextWrites;
            co_await gate;
        }
        auto write = ZidurezController::updateTaskText(std::move(taskId), std::move(fields));
        co_return co_await std::move(write);
    }
};

// A server repository whose reads answer with the path they were sent to.
class EchoApiRepository final : public ZidurezRepository, public ZidurezApiClient {
public:
    // Being a coroutine, this delivers its exception to whoever awaits it. A GET returns the path
    // as it arrived, so a test can tell that a read got through the hub and that its
    // percent-encoding was left alone.
    QCoro::Task<Json> request(QString method, QString path, std::optional<Json>) override
    {
        if (method != u"GET") throw ZidurezException(QStringLiteral("write"), 500);
        co_return Json{{"path", path.toStdString()}};
    }
    // The overrides that only throw contain no coroutine keyword, so their exception leaves the
    // call itself and no task is returned. Code that awaits them inside a try block catches both
    // kinds alike.
    QCoro::Task<Workspace> loadWorkspace() override { throw ZidurezException(QStringLiteral("load"), 500); }
    QCoro::Task<ZidurezUser> me() override { throw ZidurezException(QStringLiteral("me"), 500); }
    QCoro::Task<std::vector<ContactSuggestion>> contactSuggestions(QString, int) override { co_return {}; }
    QCoro::Task<ZidurezUser> login(QString, QString) override { throw ZidurezException(QStringLiteral("login"), 500); }
    QCoro::Task<TaskItem> updateStatus(TaskItem, QString, std::optional<QString>) override
    {
        throw ZidurezException(QStringLiteral("status"), 500);
    }
    QCoro::Task<TaskItem> createTask(TaskDraft) override { throw ZidurezException(QStringLiteral("create"), 500); }
    QCoro::Task<TaskItem> updateTask(TaskItem, TaskPatch) override { throw ZidurezException(QStringLiteral("update"), 500); }
    QCoro::Task<> reviewFlashcard(FlashcardItem, int) override { co_return; }
    QCoro::Task<> logout() override { co_return; }
    // One object plays both roles, so raw API reads and typed repository calls meet the same
    // scripted server.
    ZidurezApiClient *apiClient() override { return this; }
};

// Windows the test speaks for: each answers "requestClose" as scripted and records every call.
class ScriptedHost final : public TaskWindowHost {
public:
    struct Call {
        QString windowId;
        QString method;
    };
    // The hub takes ownership of the host, so the records live in the rig and are reached by
    // pointer. All three pointers must be set before the hub makes its first call, since they are
    // used without a null check.
    QList<Call> *calls = nullptr;
    // Three cases: no entry means the window agrees to close, an entry with a value gives that
    // answer, and an entry holding nullopt leaves the call waiting for good.
    QHash<QString, std::optional<bool>> *closeAnswers = nullptr; // none: never answers
    int *created = nullptr;

    void setHubHandler(HubHandler) override {}
    QCoro::Task<Answer> call(QString windowId, QString method, Json) override
    {
        calls->append({windowId, method});
        if (method == u"requestClose" && closeAnswers->contains(windowId)) {
            const std::optional<bool> scripted = closeAnswers->value(windowId);
            if (!scripted) {
                // Nobody else holds this completion, so the await below cannot finish. Only the
                // hub's own time limit can end the wait.
                SharedCompletion<Answer> never;
                co_return co_await never;
            }
            co_return Answer{true, scripted};
        }
        co_return Answer{true, true};
    }
    // Ids count up from w1 and are never reused within a rig, so a closed window's id cannot be
    // mistaken for a newer one.
    QCoro::Task<QString> create(QString, bool) override { co_return QStringLiteral("w%1").arg(++*created); }
    void focus(const QString &) override {}
    void setWindowsChanged(std::function<void(const QSet<QString> &)>) override {}
};

TaskItem makeTask(const QString &id, const QString &title = QStringLiteral("Task"),
                  const QString &groupId = QStringLiteral("g1"))
{
    // The owner is the user the hub rig signs in, and the status is "pending", which is the value
    // the status test sends as its expected status.
    return TaskItem::fromJson(Json{{"id", id.toStdString()},
                                   {"userId", "u1"},
                                   {"title", title.toStdString()},
                                   {"status", "pending"},
                                   {"groupId", groupId.toStdString()}});
}

Json windowsEnvelope(const QString &windowId, const QString &taskId, qint64 epoch, Json body = Json::object())
{
    // The three routing fields are written last, so they replace any of the same name in the body.
    // Wrong values are passed through unchanged, which is how the tests build messages that must
    // be refused.
    body["windowId"] = windowId.toStdString();
    body["taskId"] = taskId.toStdString();
    body["epoch"] = epoch;
    return body;
}

// A hub over a signed-in server controller and scripted windows, on a fake clock.
struct HubRig {
    // The order of these members matters. The controller and the hub keep pointers to the clock,
    // and the host to the three records, so those are declared first and destroyed last.
    FakeClock clock;
    QList<ScriptedHost::Call> calls;
    QHash<QString, std::optional<bool>> closeAnswers;
    int created = 0;
    std::unique_ptr<MainController> controller;
    std::unique_ptr<TaskWindowHub> hub;

    HubRig()
    {
        ZidurezController::Options options;
        options.clock = &clock;
        controller = std::make_unique<MainController>(std::make_shared<EchoApiRepository>(), options);
        // The session is written directly because the echo repository's login throws. Both the
        // user and the ready phase are set, as a finished login would leave them.
        controller->m_session.user = ZidurezUser(QStringLiteral("u1"), QStringLiteral("Ana"), QStringLiteral("ana@example.com"));
        controller->m_session.phase = ZidurezPhase::ready;
        // The space in the first id is deliberate: in an API path it must appear as "t%201", so
        // the allow-list test can tell an encoded id from a raw one.
        controller->m_data.tasks = std::vector<TaskItem>{makeTask(QStringLiteral("t 1")), makeTask(QStringLiteral("t2"))};
        auto host = std::make_unique<ScriptedHost>();
        host->calls = &calls;
        host->closeAnswers = &closeAnswers;
        host->created = &created;
        TaskWindowHub::Options hubOptions;
        hubOptions.clock = &clock;
        hub = std::make_unique<TaskWindowHub>(controller.get(), std::move(host), hubOptions);
    }
    ~HubRig()
    {
        // The hub works on a raw pointer to the controller, so it has to go first. The controller
        // is then disposed before its unique_ptr destroys it.
        hub.reset();
        controller->dispose();
    }
    // Returns the id of the window showing the task, or an empty string when the hub refuses to
    // open it or lists no window for it.
    QString open(const QString &taskId)
    {
        if (!waitResult(hub->open(taskId))) return {};
        for (const QString &id : hub->windowIds()) {
            if (hub->windowTask(id) == taskId) return id;
        }
        return {};
    }
    // Skips the host's channel and gives the message to the hub as if a window had sent it, so a
    // test can also speak for windows that do not exist.
    Json send(const QString &method, Json message) { return waitResult(hub->handle(method, std::move(message))); }
    int callsOf(const QString &method) const
    {
        return int(std::count_if(calls.begin(), calls.end(), [&](const ScriptedHost::Call &c) { return c.method == method; }));
    }
};

// ---- engines side by side ------------------------------------------------------------------------

// The windows' engines beside a main engine whose controller runs the demo workspace.
struct EngineRig {
    QTemporaryDir dir;
    FakeClock clock;
    // Built from the clock and the directory above, and the service pointer below is taken from
    // it, so these declarations must keep their order.
    WindowEngines engines{clock, dir.path()};
    zengine::MultiWindowService *service = engines.service.get();
    AppContext *context = nullptr;
    MainController *controller = nullptr;
    TaskWindowHub *hub = nullptr;

    EngineRig()
    {
        AppContext::Options options;
        options.clock = &clock;
        // The task windows' engines get the same directory. A preference file written there is
        // read by the main window and the task windows alike.
        options.prefsRoot = dir.path();
        // A fixed language keeps the compared texts independent of the machine that runs the
        // tests.
        options.systemLanguages = {QStringLiteral("en")};
        context = new AppContext(engines.main.get(), options);
        ZidurezController::Options controllerOptions;
        controllerOptions.clock = &clock;
        auto owned = std::make_unique<MainController>(std::make_shared<FixtureZidurezRepository>(&clock), controllerOptions);
        // The raw pointer is taken before ownership moves into the context, which holds the
        // controller from then on.
        controller = owned.get();
        context->setController(std::move(owned), true);
        run(controller->login(QStringLiteral("demo"), QStringLiteral("demo")));
        hub = engines.installHub(controller, context->localePrefs());
    }

    template <typename T>
    T run(QCoro::Task<T> task)
    {
        return engines.run(std::move(task));
    }
    void settle(int rounds = 20) { engines.settle(rounds); }

    // The cast turns the list that tasks() returns into a plain vector reference. The demo
    // workspace must hold at least one task, because front() on an empty vector is undefined.
    QString firstTaskId() const { return static_cast<const std::vector<TaskItem> &>(controller->tasks()).front().id(); }
    // Returns a copy of the task as it is now, so tests call it again after each change. Most
    // callers dereference the result directly and rely on the task being there.
    std::optional<TaskItem> mainTask(const QString &id) const
    {
        for (const TaskItem &task : static_cast<const std::vector<TaskItem> &>(controller->tasks()))
            if (task.id() == id) return task;
        return std::nullopt;
    }
    QString windowOf(const QString &taskId) const { return engines.windowOf(taskId); }
    TaskWindowMirror *mirror(const QString &windowId) const { return engines.mirror(windowId); }
    TaskWindowApp *app(const QString &windowId) const { return engines.app(windowId); }
};

// Remembers whether a widget was ever shown.
class ShowWatch : public QObject {
public:
    // Stays true once set, so a window that flashes up and is hidden again is still noticed, which
    // a check of isVisible() at the end would miss.
    bool shown = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show) shown = true;
        // False lets the event go on to the widget, so watching does not change what is shown.
        return false;
    }
};

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data supplies the
// rows for the slot of the same name. No state is kept in the class: a test builds the rig or the
// objects it needs, so the tests do not depend on their order.
class TestTaskWindows : public QObject {
    Q_OBJECT

private slots:
    void deepEquals_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("key order") << R"({"a":1,"b":[1,2]})" << R"({"b":[1,2],"a":1})" << true;
        QTest::newRow("list element") << R"({"tags":["x","y"]})" << R"({"tags":["x","z"]})" << false;
        QTest::newRow("list order") << R"([1,2])" << R"([2,1])" << false;
        // A comparison that only walked the keys of the left side would call these equal, since
        // "a" matches and "b" is never looked at.
        QTest::newRow("extra key") << R"({"a":1})" << R"({"a":1,"b":null})" << false;
        QTest::newRow("map vs list") << R"({})" << R"([])" << false;
        // Both maps have one key, so comparing sizes does not help. A lookup that reads a missing
        // key as null would wrongly find them equal.
        QTest::newRow("null vs absent") << R"({"a":null})" << R"({"b":null})" << false;
        QTest::newRow("nested maps") << R"({"a":{"x":1,"y":2}})" << R"({"a":{"y":2,"x":1}})" << true;
        QTest::newRow("integer and fraction") << R"(1)" << R"(1.0)" << true;
        QTest::newRow("text vs number") << R"("1")" << R"(1)" << false;
    }
    void deepEquals()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        QCOMPARE(jsonDeepEquals(parseJson(a), parseJson(b)), equal);
        // Run again with the sides swapped, because a comparison that favours one side can pass in
        // one direction and fail in the other.
        QCOMPARE(jsonDeepEquals(parseJson(b), parseJson(a)), equal);
    }

    void closeTimeout()
    {
        FakeClock clock;
        QCOMPARE(waitResult(withCloseTimeout(clock, answerNo())), false);
        // A close check that throws counts as agreement, so a window that has broken down cannot
        // keep the application open.
        QCOMPARE(waitResult(withCloseTimeout(clock, answerByFailing())), true);
        SharedCompletion<bool> never;
        auto silent = withCloseTimeout(clock, never.wait());
        // The limit is 8000 ms: at 7999 the question is still open, and one more millisecond
        // settles it as true.
        clock.advance(std::chrono::milliseconds(7999));
        QVERIFY(!silent.isReady());
        clock.advance(std::chrono::milliseconds(1));
        QCOMPARE(waitResult(silent), true);
    }

    // Unknown window, then stale session, then another task, then gone: each check wins over the
    // ones after it.
    void checkOrder()
    {
        HubRig rig;
        const QString w = rig.open(QStringLiteral("t 1"));
        QVERIFY(!w.isEmpty());
        const qint64 epoch = rig.controller->sessionEpoch();
        const auto error = [](const Json &reply) { return taskwindow::replyError(reply).value_or(QString()); };

        // This message is wrong in three ways: window, epoch and task. Only the unknown window is
        // reported. The next two messages correct one fault at a time, so each reply shows which
        // check comes next.
        Json reply = rig.send(QStringLiteral("trashTask"), windowsEnvelope(QStringLiteral("nope"), QStringLiteral("t2"), epoch + 1));
        QCOMPARE(reply["unknownWindow"], Json(true));
        reply = rig.send(QStringLiteral("trashTask"), windowsEnvelope(w, QStringLiteral("t2"), epoch + 1));
        QCOMPARE(reply["staleSession"], Json(true));
        QCOMPARE(error(reply), QStringLiteral("Your session changed. Reopen the task."));
        reply = rig.send(QStringLiteral("trashTask"), windowsEnvelope(w, QStringLiteral("t2"), epoch));
        QCOMPARE(error(reply), QStringLiteral("This window can’t modify another task."));

        // Hello and bye need no session; the task going makes every other message "gone".
        rig.controller->m_data.tasks = std::vector<TaskItem>{makeTask(QStringLiteral("t2"))};
        // Task and epoch are both wrong here, yet the hello is accepted. Its snapshot says that
        // the task is gone and carries no capabilities, so the window has nothing to allow edits
        // with.
        reply = rig.send(QStringLiteral("hello"), windowsEnvelope(w, QStringLiteral("other"), epoch + 7));
        QVERIFY(taskwindow::replyOk(reply));
        QCOMPARE(reply["snapshot"]["gone"], Json(true));
        QVERIFY(!reply["snapshot"].contains("caps"));
        // The method does not exist, but the reply is "gone" and not a complaint about the method,
        // so the missing task is noticed before the method is looked up.
        reply = rig.send(QStringLiteral("unheardOf"), windowsEnvelope(w, QStringLiteral("t 1"), epoch));
        QCOMPARE(reply["gone"], Json(true));
        reply = rig.send(QStringLiteral("bye"), windowsEnvelope(w, QStringLiteral("x"), 99));
        QVERIFY(taskwindow::replyOk(reply));
        // The same window and a correct envelope now fail, because the first bye removed the
        // window from the hub.
        reply = rig.send(QStringLiteral("bye"), windowsEnvelope(w, QStringLiteral("t 1"), epoch));
        QCOMPARE(reply["unknownWindow"], Json(true));
    }

    void refusedStatusTwiceIsRefusedTwice()
    {
        HubRig rig;
        const QString w = rig.open(QStringLiteral("t2"));
        const qint64 epoch = rig.controller->sessionEpoch();
        // The expected status matches the task, so the change passes the conflict check and is
        // refused further on, where the repository throws.
        const Json change = windowsEnvelope(w, QStringLiteral("t2"), epoch,
                                     Json{{"status", "completed"},
                                          {"customStatusId", nullptr},
                                          {"expectedStatus", "pending"},
                                          {"expectedCustomStatusId", nullptr}});
        const Json first = rig.send(QStringLiteral("updateStatus"), change);
        // The identical message must fail again with the same text. That holds only if the first
        // refusal left the task "pending" and the hub reports an error even when it equals the
        // previous one.
        const Json second = rig.send(QStringLiteral("updateStatus"), change);
        QCOMPARE(first["ok"], Json(false));
        QCOMPARE(second["ok"], Json(false));
        QVERIFY(taskwindow::replyError(second).has_value());
        QCOMPARE(taskwindow::replyError(second).value_or(QString()), taskwindow::replyError(first).value_or(QString()));
        // A refusal that says nothing new (a write of the task is still being sent) is a refusal too.
        rig.controller->m_sync.pendingTaskIds.insert(QStringLiteral("t2"));
        QCOMPARE(rig.send(QStringLiteral("updateStatus"), change)["ok"], Json(false));
        rig.controller->m_sync.pendingTaskIds.clear();

        Json stale = change;
        // The task is still "pending", so expecting "completed" is answered as a conflict: the
        // window acted on an outdated copy.
        stale["expectedStatus"] = "completed";
        QCOMPARE(rig.send(QStringLiteral("updateStatus"), stale)["conflict"], Json(true));
    }

    void readAndActionAllowLists()
    {
        HubRig rig;
        const QString w = rig.open(QStringLiteral("t 1"));
        const qint64 epoch = rig.controller->sessionEpoch();
        const auto get = [&](const char *path) {
            return rig.send(QStringLiteral("apiGet"), windowsEnvelope(w, QStringLiteral("t 1"), epoch, Json{{"path", path}}));
        };
        QCOMPARE(get("/api/tags")["data"]["path"], Json("/api/tags"));
        // The path must name the window's own task in encoded form. For "t 1" that is "t%201", and
        // the echoed path shows that it is forwarded without being decoded.
        QCOMPARE(get("/api/tasks/t%201")["data"]["path"], Json("/api/tasks/t%201"));
        QCOMPARE(get("/api/shares/assignees?taskId=t%201")["ok"], Json(true));
        // Four near misses: another task, the window's own task with a raw space, a path below the
        // allowed one, and an endpoint that is not on the list.
        for (const char *refused : {"/api/tasks/t2", "/api/tasks/t 1", "/api/tasks/t%201/notes", "/api/me"}) {
            const Json reply = get(refused);
            QCOMPARE(reply["ok"], Json(false));
            QCOMPARE(taskwindow::replyError(reply).value_or(QString()), QStringLiteral("Read not available in this window."));
        }
        const auto act = [&](const char *path, const char *method) {
            return rig.send(QStringLiteral("guardedAction"),
                            windowsEnvelope(w, QStringLiteral("t 1"), epoch,
                                     Json{{"resourceId", "t 1"}, {"path", path}, {"body", Json::object()}, {"method", method}}));
        };
        const QString refusal = QStringLiteral("Action not available in this window.");
        // Path and method are checked as a pair. "/api/tags" takes POST but not PUT, while the
        // task's schedule takes PUT but not POST, and another task's schedule is refused even with
        // PUT.
        QCOMPARE(taskwindow::replyError(act("/api/tags", "PUT")).value_or(QString()), refusal);
        QCOMPARE(taskwindow::replyError(act("/api/tasks/t2/schedule", "PUT")).value_or(QString()), refusal);
        QCOMPARE(taskwindow::replyError(act("/api/tasks/t%201/schedule", "POST")).value_or(QString()), refusal);
        // The allowed ones reach the main controller's guarded actions, whatever they answer.
        QVERIFY(taskwindow::replyError(act("/api/tags", "POST")) != refusal);
        QVERIFY(taskwindow::replyError(act("/api/tasks/t%201/schedule", "PUT")) != refusal);
    }

    void closeAllCountsSilenceAsAgreement()
    {
        HubRig rig;
        QCOMPARE(waitResult(rig.hub->closeAll()), true);
        const QString a = rig.open(QStringLiteral("t 1"));
        const QString b = rig.open(QStringLiteral("t2"));
        // The second window has no scripted answer and therefore agrees, so a single "no" is
        // enough to stop the whole close.
        rig.closeAnswers[a] = false;
        QCOMPARE(waitResult(rig.hub->closeAll()), false);
        rig.closeAnswers[a] = true;
        rig.closeAnswers[b] = std::nullopt;
        auto silent = rig.hub->closeAll();
        // 7 s leaves the silent window one second short of the 8 s limit. The next step reaches
        // it, and the silence then counts as a yes.
        rig.clock.advance(std::chrono::seconds(7));
        QVERIFY(!silent.isReady());
        rig.clock.advance(std::chrono::seconds(1));
        QCOMPARE(waitResult(silent), true);
        // The hub keeps them until they say goodbye.
        QCOMPARE(rig.hub->windowIds().size(), 2);
    }

    void pushesOncePerWindowAndOnlyOnChange()
    {
        HubRig rig;
        const QString a = rig.open(QStringLiteral("t 1"));
        const QString b = rig.open(QStringLiteral("t2"));
        rig.send(QStringLiteral("hello"), windowsEnvelope(a, QStringLiteral("t 1"), 0));
        rig.send(QStringLiteral("hello"), windowsEnvelope(b, QStringLiteral("t2"), 0));
        // Drops whatever opening and hello caused, so the counts below start from zero.
        rig.calls.clear();
        rig.controller->m_data.tasks =
            std::vector<TaskItem>{makeTask(QStringLiteral("t 1"), QStringLiteral("One")), makeTask(QStringLiteral("t2"))};
        rig.controller->_notify();
        rig.clock.advance(std::chrono::milliseconds(20));
        rig.controller->m_data.tasks =
            std::vector<TaskItem>{makeTask(QStringLiteral("t 1"), QStringLiteral("Two")), makeTask(QStringLiteral("t2"))};
        rig.controller->_notify();
        // The first change starts a 40 ms wait and the second, at 20 ms, does not restart it. At
        // 20 + 19 = 39 ms nothing has been sent, and at 40 ms one snapshot goes out for both
        // changes. A restarted wait would have lasted until 60 ms.
        rig.clock.advance(std::chrono::milliseconds(19));
        QCOMPARE(rig.callsOf(QStringLiteral("snapshot")), 0);
        rig.clock.advance(std::chrono::milliseconds(1));
        QCoreApplication::processEvents();
        // The task of b did not change: only a hears of it, once.
        QCOMPARE(rig.callsOf(QStringLiteral("snapshot")), 1);
        QCOMPARE(rig.calls.front().windowId, a);
        // Another notification without a changed task. Even after a full 40 ms the count stays at
        // 1, because a snapshot equal to the last one is not sent.
        rig.controller->_notify();
        rig.clock.advance(std::chrono::milliseconds(40));
        QCOMPARE(rig.callsOf(QStringLiteral("snapshot")), 1);

        // A new session ends every window.
        rig.controller->m_session.user.reset();
        rig.controller->_notify();
        // The clock is not advanced here: the end of a session does not wait for the 40 ms that
        // snapshots do.
        QCoreApplication::processEvents();
        QCOMPARE(rig.callsOf(QStringLiteral("sessionEnded")), 2);
        QVERIFY(rig.hub->windowIds().isEmpty());
    }

    void mirrorCapabilitiesAndUnreachableHub()
    {
        FakeClock clock;
        // Only the ids and the clock are filled in. With no channel to a hub, a relayed call gets
        // no answer, which the last part of this test relies on.
        TaskWindowMirror::Parts parts;
        parts.taskId = QStringLiteral("t1");
        parts.windowId = QStringLiteral("1");
        parts.clock = &clock;
        TaskWindowMirror mirror(std::move(parts));
        const TaskItem own = makeTask(QStringLiteral("t1"));
        const TaskItem other = makeTask(QStringLiteral("t2"));
        // A capability counts only as the boolean true. The text "true", the number 1 and null
        // must not grant it, though a loose conversion would accept the first two.
        for (const Json &value : {Json("true"), Json(1), Json(nullptr)}) {
            mirror.applySnapshot(Json{{"epoch", 3}, {"caps", Json{{"edit", value}, {"workflow", value}}}});
            QVERIFY(!mirror.canEditTask(own));
            QVERIFY(!mirror.canMutateWorkflow());
        }
        mirror.applySnapshot(Json{{"epoch", 3}, {"caps", Json{{"edit", true}}}});
        QVERIFY(mirror.canEditTask(own));
        QVERIFY(!mirror.canEditTask(other));
        QCOMPARE(mirror.hubEpoch(), qint64(3));

        mirror.applySnapshot(Json{{"epoch", 3}, {"caps", Json{{"writeTags", true}}}});
        QVERIFY(mirror.canWriteTaskTags(own));
        QVERIFY(!mirror.canWriteTaskTags(other));

        // Flow changes other than the window's own task in or out stay in the main window.
        WorkflowChange foreign;
        foreign.item = WorkflowRef(QStringLiteral("task"), other.id());
        QVERIFY(!waitResult(mirror._workflowAction(QStringLiteral("add"), foreign)));
        QVERIFY(!waitResult(mirror._workflowAction(QStringLiteral("clear"))));
        QCOMPARE(mirror.workflowActionError().value_or(QString()), taskwindow::mainWindowOnlyText());
        // Both flow changes were turned down inside the mirror, so no call was started for either.
        QCOMPARE(mirror.callsInFlight(), 0);

        // Nobody answers: the write fails with the text that says so, and reads raise it.
        QVERIFY(!waitResult(mirror.updateStatus(own, QStringLiteral("completed"))));
        QCOMPARE(mirror.errorMessage().value_or(QString()), QStringLiteral("The main window isn’t responding. The change wasn’t saved."));
        QVERIFY_THROWS_EXCEPTION(ZidurezException, waitResult(mirror._relayGet(QStringLiteral("/api/tags"))));
        // The mirror's own methods report failure through their result and errorMessage(), while
        // its repository raises it, so callers of the two need different handling.
        QVERIFY_THROWS_EXCEPTION(ZidurezException, waitResult(mirror.repository().updateTask(own, TaskPatch())));
        mirror.dispose();
    }

    // ---- engines side by side --------------------------------------------------------------------

    void editInTaskWindowShowsInMain()
    {
        EngineRig rig;
        const QString taskId = rig.firstTaskId();
        QVERIFY(rig.run(rig.hub->open(taskId)));
        const QString w = rig.windowOf(taskId);
        QVERIFY(!w.isEmpty());
        // The comma expression settles the engines before each new check, so waiting also drives
        // them forward. The null check comes first because the window's app may not exist yet.
        QTRY_VERIFY_WITH_TIMEOUT((rig.settle(), rig.app(w) && rig.app(w)->shown()), 5000);
        TaskWindowMirror *mirror = rig.mirror(w);
        QVERIFY(mirror && mirror->ready());
        QVERIFY(rig.service->window(w)->isVisible());
        // The window shows the task's detail; its title field follows the mirror's copy.
        auto *title = rig.app(w)->findChild<InlineAutosaveField *>(QStringLiteral("task-detail-title"));
        QVERIFY(title);
        QCOMPARE(title->text(), rig.mainTask(taskId)->title());

        QVERIFY(rig.run(mirror->updateTaskText(taskId, Json{{"title", "Renamed in its window"}})));
        // Compared without waiting: once the relayed write has returned true, both the main
        // controller and the window's title field must already hold the new text.
        QCOMPARE(rig.mainTask(taskId)->title(), QStringLiteral("Renamed in its window"));
        QCOMPARE(title->text(), QStringLiteral("Renamed in its window"));

        // And the other way: a change in the main window reaches the task window's copy.
        QVERIFY(rig.run(rig.controller->updateTaskText(taskId, Json{{"title", "Renamed in main"}})));
        // This direction has no reply to wait for. The change arrives as a pushed snapshot, so the
        // title is polled.
        QTRY_VERIFY_WITH_TIMEOUT((rig.settle(), title->text() == QStringLiteral("Renamed in main")), 5000);
    }

    void detailInTaskWindowRelaysToMain()
    {
        EngineRig rig;
        QStringList openedInMain;
        rig.hub->setOpenInMain([&openedInMain](const QString &id) { openedInMain << id; });
        const QString taskId = QStringLiteral("task-1");
        QVERIFY(rig.run(rig.hub->open(taskId)));
        const QString w = rig.windowOf(taskId);
        QTRY_VERIFY_WITH_TIMEOUT((rig.settle(), rig.app(w) && rig.app(w)->shown()), 5000);
        TaskDetail *detail = rig.app(w)->page()->detail();
        QVERIFY(detail && detail->inTaskWindow());
        QVERIFY(detail->canEdit());
        // No tab to open and nothing to close but the window.
        QVERIFY(!detail->hasOpenInTab() && !detail->hasClose());

        // The notes button and "Edit in the main window" ask the main window to show the task.
        detail->openNotes();
        // The whole list is compared, so a request that reached the main window twice would fail
        // as well as one that got lost.
        QTRY_VERIFY_WITH_TIMEOUT((rig.settle(), openedInMain == QStringList{taskId}), 5000);
        auto *editInMain = detail->findChild<MvButton *>(QStringLiteral("task-detail-edit-content"));
        QVERIFY(editInMain && editInMain->isVisibleTo(detail));
        editInMain->activate();
        QTRY_VERIFY_WITH_TIMEOUT((rig.settle(), openedInMain == (QStringList{taskId, taskId})), 5000);

        // A sprint made from the sprint box is created by the main window, then the task moves in.
        QVERIFY(rig.run(detail->createSprint(QStringLiteral("  Ventana  "))));
        std::optional<Sprint> made;
        // The name was given as "  Ventana  " but is looked up without the spaces, so ordinary
        // blanks around it are trimmed on the way.
        for (const Sprint &s : static_cast<const std::vector<Sprint> &>(rig.controller->sprints()))
            if (s.name() == QLatin1String("Ventana")) made = s;
        QVERIFY(made);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{12}$")).match(made->id()).hasMatch());
        // The sprint's creation and the task's move are separate steps, so the task may still be
        // outside the sprint when createSprint returns.
        QTRY_VERIFY_WITH_TIMEOUT((rig.settle(), rig.mainTask(taskId)->sprintId() == made->id()), 5000);
        // Its name reaches the main window as typed, a leading zero-width no-break space too.
        const QString marked = QStringLiteral("\uFEFFVentana 2");
        QVERIFY(rig.run(detail->createSprint(marked)));
        bool madeMarked = false;
        for (const Sprint &s : static_cast<const std::vector<Sprint> &>(rig.controller->sprints()))
            madeMarked = madeMarked || s.name() == marked;
        QVERIFY(madeMarked);

        // Without the capability "edit" everything the user edits is read-only.
        TaskWindowMirror *mirror = rig.mirror(w);
        // Applied to the mirror directly, with the current epoch and user, so that the missing
        // "edit" capability is what changes on the page.
        mirror->applySnapshot(Json{{"epoch", mirror->hubEpoch()}, {"user", rig.controller->user()->toJson()},
                                   {"caps", Json{{"workflow", true}}}});
        rig.settle(2);
        QVERIFY(!detail->canEdit());
        QVERIFY(!detail->findChild<QWidget *>(QStringLiteral("task-detail-status-menu"))->isVisibleTo(detail));
        QVERIFY(!detail->findChild<QWidget *>(QStringLiteral("task-detail-group-box"))->isVisibleTo(detail));
        // The title stays on screen as a read-only field, while the status menu, the group box and
        // the content editor are hidden.
        QVERIFY(detail->findChild<InlineAutosaveField *>(QStringLiteral("task-detail-title"))->field()->lineEdit()->isReadOnly());
        QVERIFY(!detail->findChild<QWidget *>(QStringLiteral("task-detail-content"))->isVisibleTo(detail));
    }

    void frameOpensTasksInTheirOwnWindow()
    {
        EngineRig rig;
        // A workspace without view windows: a task asked for "in a window" gets a task window.
        auto window = std::make_unique<QWidget>();
        rig.context->environment().install(window.get());
        auto *frame = new WorkspaceFrame(rig.context, rig.controller, true, window.get());
        window->resize(1000, 700);
        frame->resize(1000, 700);
        QVERIFY(!frame->windowsEnabled());
        // The task dialog shows the task's page.
        const auto dialogShown = [&window] {
            // Either name counts, and only the widget's existence is checked, not whether it is
            // visible.
            return window->findChild<QWidget *>(QStringLiteral("task-detail-page")) != nullptr ||
                   window->findChild<QWidget *>(QStringLiteral("task-dialog")) != nullptr;
        };
        const TaskItem task = *rig.mainTask(rig.firstTaskId());
        frame->tabs().clickTask(task, {}, Qt::ControlModifier | Qt::ShiftModifier);
        TaskWindowMirror *mirror = rig.engines.shownMirror(task.id());
        QVERIFY(mirror);
        QCOMPARE(mirror->taskId(), task.id());
        QCOMPARE(rig.service->windowIds().size(), 1);
        QVERIFY(!dialogShown());
        // The task menus' action does the same, and a second open brings the same window forward.
        frame->tabs().taskWindowAction(task)();
        rig.settle();
        QCOMPARE(rig.service->windowIds().size(), 1);

        // A task whose creation is not confirmed has no window: it shows in the dialog instead.
        std::vector<TaskItem> tasks = rig.controller->tasks().toVector();
        tasks.push_back(makeTask(QStringLiteral("tmp_new"), QStringLiteral("Fresh")));
        rig.controller->m_data.tasks = tasks;
        frame->tabs().clickTask(tasks.back(), {}, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT((rig.settle(), dialogShown()), 5000);
        QCOMPARE(rig.service->windowIds().size(), 1);
    }

    void quickOpensAndTemporaryIds()
    {
        EngineRig rig;
        const QString taskId = rig.firstTaskId();
        // QCoro tasks start when they are called, so the second open arrives while the first may
        // still be creating its window. Both must succeed and share one window.
        auto first = rig.hub->open(taskId);
        auto second = rig.hub->open(taskId);
        QVERIFY(rig.run(std::move(first)));
        QVERIFY(rig.run(std::move(second)));
        QCOMPARE(rig.service->windowIds().size(), 1);
        QCOMPARE(rig.hub->windowIds().size(), 1);

        // A task created offline opens only once the server confirmed it, then under either id.
        const QString tmp = QStringLiteral("tmp_new");
        std::vector<TaskItem> tasks = rig.controller->tasks().toVector();
        tasks.push_back(makeTask(tmp, QStringLiteral("Fresh")));
        rig.controller->m_data.tasks = tasks;
        QVERIFY(!rig.run(rig.hub->open(tmp)));
        tasks.back() = makeTask(QStringLiteral("srv-new"), QStringLiteral("Fresh"));
        rig.controller->m_data.tasks = tasks;
        // This entry links the temporary id to the server's id. With it the hub can open the task
        // by the old id, although the list now holds only "srv-new".
        rig.controller->m_creates.tmpIds.insert(tmp, QStringLiteral("srv-new"));
        QVERIFY(rig.run(rig.hub->open(tmp)));
        QVERIFY(rig.run(rig.hub->open(QStringLiteral("srv-new"))));
        // One window for the first task and one for the new task. Opening by "tmp_new" and then by
        // "srv-new" must not produce a third.
        QCOMPARE(rig.service->windowIds().size(), 2);
        QCOMPARE(rig.windowOf(QStringLiteral("srv-new")).isEmpty(), false);
    }

    void concurrentCloseChecksDuringASave()
    {
        EngineRig rig;
        const QString taskId = rig.firstTaskId();
        QVERIFY(rig.run(rig.hub->open(taskId)));
        const QString w = rig.windowOf(taskId);
        QTRY_VERIFY_WITH_TIMEOUT((rig.settle(), rig.app(w) && rig.app(w)->shown()), 5000);
        TaskWindowMirror *mirror = rig.mirror(w);
        TaskWindowApp *app = rig.app(w);

        SharedCompletion<void> gate;
        rig.controller->holdTextWrites = gate;
        auto save = mirror->updateTaskText(taskId, Json{{"title", "Saving"}});
        rig.settle();
        QCOMPARE(mirror->callsInFlight(), 1);
        // Both checks are started before either is awaited, as when the window's close button and
        // the main window ask at the same moment. With a save in flight each must get its own
        // "no".
        auto fromHost = app->prepareClose();
        auto fromMain = app->prepareClose();
        QCOMPARE(rig.run(std::move(fromHost)), false);
        QCOMPARE(rig.run(std::move(fromMain)), false);
        // A refused close must leave the window usable, without a closing state that would block
        // the later attempt.
        QVERIFY(!app->closing());

        // Reset before completing, so that later writes are not held. The waiting write goes on
        // with its own copy of the completion.
        rig.controller->holdTextWrites.reset();
        gate.complete();
        QVERIFY(rig.run(std::move(save)));
        QCOMPARE(rig.run(app->prepareClose()), true);
        // The window said goodbye to the hub.
        QVERIFY(rig.hub->windowIds().isEmpty());
    }

    // A task window reads the device's interface scale and language as the main window does, and
    // a later change of language reaches every text of its page.
    void taskWindowTakesTheDevicePreferences()
    {
        EngineRig rig;
        for (const auto &[name, contents] : {std::pair{QStringLiteral("ui_scale.json"), QByteArray(R"({"interface":1.25,"text":1.0})")},
                                             std::pair{QStringLiteral("app_locale.json"), QByteArray(R"({"language":"es"})")}}) {
            // The file is closed at the end of each pass, which flushes it to disk before the
            // preferences are loaded below.
            QFile file(rig.dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        // The main window has read its preferences before any task window opens.
        rig.run(rig.context->uiScale().load());
        rig.run(rig.context->localePrefs()->load());
        QVERIFY(rig.context->localization().isSpanish());

        const QString taskId = rig.firstTaskId();
        QVERIFY(rig.run(rig.hub->open(taskId)));
        const QString w = rig.windowOf(taskId);
        QTRY_VERIFY_WITH_TIMEOUT((rig.settle(), rig.app(w) && rig.app(w)->shown()), 5000);
        AppContext *taskContext = AppContext::of(rig.service->engine(w));
        QVERIFY(taskContext);
        QCOMPARE(taskContext->uiScale().interfaceScale(), 1.25);
        auto *scope = rig.app(w)->findChild<UiScaleScope *>();
        QVERIFY(scope);
        // The scope is checked as well as the stored preference, since the value could be read
        // correctly and still never reach the page.
        QCOMPARE(scope->interfaceFactor(), 1.25);
        QCOMPARE(taskContext->localePrefs()->language(), AppLanguage::spanish);
        QVERIFY(taskContext->localization().isSpanish());
        // Looks the button up again on each call, so it stays valid if the page is rebuilt, and
        // returns an empty text while there is no button.
        const auto editTip = [&] {
            auto *edit = rig.app(w)->findChild<QWidget *>(QStringLiteral("task-detail-edit"));
            return edit ? edit->toolTip() : QString();
        };
        const QString spanish = editTip();
        QVERIFY(!spanish.isEmpty());
        QVERIFY2(spanish != QLatin1String("Edit task"), qPrintable(spanish));

        // The main window changes to English: the task window's page follows, not only its paint.
        rig.context->localePrefs()->setLanguage(AppLanguage::english);
        QTRY_VERIFY_WITH_TIMEOUT((rig.settle(), !taskContext->localization().isSpanish()), 5000);
        QTRY_COMPARE_WITH_TIMEOUT((rig.settle(), editTip()), QStringLiteral("Edit task"), 5000);
        QVERIFY(rig.app(w)->shown() && !rig.app(w)->closing());
    }

    void taskGoneBeforeFirstSnapshot()
    {
        EngineRig rig;
        const QString taskId = rig.firstTaskId();
        QVERIFY(rig.run(rig.hub->open(taskId)));
        const QString w = rig.windowOf(taskId);
        ShowWatch watch;
        // Installed before the engines are settled, so the watch is in place while the window
        // starts up.
        rig.service->window(w)->installEventFilter(&watch);
        // The task goes before the window's engine has said hello.
        std::vector<TaskItem> rest;
        for (const TaskItem &task : static_cast<const std::vector<TaskItem> &>(rig.controller->tasks()))
            if (task.id() != taskId) rest.push_back(task);
        // The list is replaced without a notification, so the window is not told of the loss by a
        // push from this line.
        rig.controller->m_data.tasks = rest;
        QTRY_VERIFY_WITH_TIMEOUT((rig.settle(), rig.hub->windowIds().isEmpty()), 5000);
        // The hub has already dropped the window, but a late show could still be on its way. The
        // extra rounds give it time to happen and be caught.
        rig.settle(100);
        QVERIFY(!watch.shown);
        // The window may have been destroyed or merely kept hidden; both are accepted.
        QVERIFY(rig.service->window(w) == nullptr || !rig.service->window(w)->isVisible());
    }
};

QTEST_MAIN(TestTaskWindows)
#include "tst_task_windows.moc"
