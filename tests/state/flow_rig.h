/*
 * Drives a controller against a server run by the test, so that a Flow change can be followed from
 * the controller's lists to the stored PUT and back. FlowRig routes requests through `answer`,
 * which handles the Flow itself and passes the rest to the account server. A test first calls
 * `signIn`, or `activate` when it needs the queue, then sets the controller's side with `showFlow`
 * and the server's with `setServerFlow`. `flowOrder` and `serverOrder` print the two sides in one
 * notation, so they can be compared as text. FlowDemoRig puts the same controller over the demo
 * repository, with no server.
 */
#pragma once

// A signed-in controller against the scriptable server, with the Flow, document, flashcard and filter
// state opened to the tests. The server keeps one Flow (GET/PUT "/api/workflow") that the tests can
// read and break; structure writes and full refreshes can be answered by the test.

#include "controller_rig.h"

#include "app/data/durable_queue.h"
#include "app/data/fixture_repository.h"
#include "support/event_spin.h"
#include "support/clock_keeping_repository.h"

#include <QDeadlineTimer>
#include <deque>

namespace zidurez::test {

// The using lines make inherited members public, so tests can set state and call inner steps
// directly. The two overrides stand in for work that would otherwise reach the server.
class FlowController : public ZidurezController {
public:
    using ZidurezController::ZidurezController;
    using ZidurezController::_activateQueue;
    using ZidurezController::_flushDurable;
    using ZidurezController::_isEchoEvent;
    using ZidurezController::_loadDevicePreferences;
    using ZidurezController::_mergeReview;
    using ZidurezController::_workflowEchoKeepsWatch;
    using ZidurezController::m_access;
    using ZidurezController::m_content;
    using ZidurezController::m_creates;
    using ZidurezController::m_data;
    using ZidurezController::m_flow;
    using ZidurezController::m_notes;
    using ZidurezController::m_prefs;
    using ZidurezController::m_realtime;
    using ZidurezController::m_retry;
    using ZidurezController::m_session;
    using ZidurezController::m_sync;

    // Full refreshes: counted; with `holdRefresh` they wait for the test instead of loading.
    int refreshes = 0;
    bool holdRefresh = false;
    // Checked before holdRefresh, so it wins when both are set. The call is still counted, but it
    // returns at once and loads nothing.
    bool skipRefresh = false;
    // One entry for each refresh that is waiting, in call order; the test completes an entry to
    // let that refresh end.
    std::vector<SharedCompletion<void>> heldRefreshes;
    QCoro::Task<> refresh() override {
        ++refreshes;
        if (skipRefresh) co_return;
        if (holdRefresh) {
            // The list receives a copy and the coroutine awaits its own, so the wait does not
            // depend on the list staying in place as more refreshes are added.
            SharedCompletion<void> release;
            heldRefreshes.push_back(release);
            co_await release;
            // A held refresh ends here once released, without loading, so the lists a test has set
            // up stay as they are.
            co_return;
        }
        auto run = ZidurezController::refresh();
        co_await std::move(run);
    }

    // Structure writes, answered by `structureAnswer` (false when unset).
    struct StructureCall {
        QString action, method, path;
        Json body;
        StructureActionOptions options;
    };
    std::vector<StructureCall> structureCalls;
    std::function<bool(StructureCall &)> structureAnswer;
    QCoro::Task<bool> _structureAction(QString action, QString method, QString path, Json body,
                                       StructureActionOptions options = {}) override {
        // Recorded before the answer is worked out, so the call is on the list even when no answer
        // is set, and the answer function is handed the recorded entry itself.
        structureCalls.push_back({action, method, path, body, options});
        co_return structureAnswer ? structureAnswer(structureCalls.back()) : false;
    }
};

// An empty body becomes a null value instead of being handed to the parser, so requests without a
// body can be inspected the same way.
inline Json requestBody(const RecordedRequest &r) { return r.body.isEmpty() ? Json() : parseJson(r.body); }

// The id u1 matches the default owner in plainTask, so tasks made without an owner belong to this
// user.
inline ZidurezUser userJsonUser() {
    return ZidurezUser::fromJson(Json{{"id", "u1"}, {"name", "Ana"}, {"email", "ana@example.com"}});
}

inline WorkflowRef taskRef(const QString &id) { return WorkflowRef(QStringLiteral("task"), id); }

inline TaskItem plainTask(const QString &id, const QString &owner = QStringLiteral("u1")) {
    return TaskItem::fromJson(Json{{"id", id}, {"userId", owner}, {"title", "Task " + id.toStdString()},
                                   {"status", "pending"}, {"groupId", "g1"}});
}

inline WorkflowItem flowItem(const QString &id, const QString &section = QStringLiteral("focus")) {
    return WorkflowItem::fromJson(
        Json{{"workflowType", "task"}, {"id", id}, {"title", "Task " + id.toStdString()}, {"section", section}});
}

// Marks watch entries with a star: a in focus and b in watch give "a b*", the notation that
// showFlow reads.
inline QString flowOrder(const SharedList<WorkflowItem> &items) {
    QStringList out;
    for (const WorkflowItem &item : items)
        out << item.id() + (item.section() == u"watch" ? QStringLiteral("*") : QString());
    return out.join(QLatin1Char(' '));
}

// Runs the event loop until the predicate holds. The limit is real time, not the rig's fake clock,
// and the predicate is called repeatedly, so it should have no side effects. The last call after
// the loop still counts a success that arrives just at the deadline.
template <typename P> bool spinTill(P predicate, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!predicate() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return predicate();
}

struct FlowRig {
    FakeHttpServer server;
    // Shared with the repository, which work still running at the end may hold past the rig.
    std::shared_ptr<FakeClock> sharedClock = std::make_shared<FakeClock>(DateTime::local(2026, 6, 10, 9));
    // A reference to the shared clock, so it has to be declared after the pointer it is bound
    // from. Advancing it moves the time for both the repository and the controller.
    FakeClock &clock = *sharedClock;
    std::shared_ptr<MemorySecureSecretStore> secrets = std::make_shared<MemorySecureSecretStore>();
    // Declared before the store, so that the directory is removed after the rig has let go of the
    // store that writes into it.
    QTemporaryDir folder;
    std::shared_ptr<EncryptedWorkspaceStore> store;
    std::shared_ptr<HttpZidurezRepository> repo;
    std::unique_ptr<FlowController> controller;
    AccountServer account;

    // The server's Flow: its GET answer (a map with "items" unless a test breaks it) and the PUTs.
    Json serverFlow = Json{{"items", Json::array()}};
    std::optional<FakeResponse> flowReply; // replaces the GET answer when set
    QList<Json> puts;
    std::function<Json(const Json &)> putReply; // the PUT's answer from its body; echoes it when unset

    // Without a store the pointer stays null and is passed on like that, for tests of a controller
    // that has no local workspace storage.
    explicit FlowRig(bool withStore = true) {
        // Listening comes first because the repository and the options below both take the
        // server's url().
        if (!server.listen() || !folder.isValid()) throw std::runtime_error("flow rig set-up failed");
        if (withStore) store = std::make_shared<EncryptedWorkspaceStore>(folder.path(), secrets);
        server.setDefaultHandler([this](const RecordedRequest &r) { return answer(r); });
        repo = repositoryKeepingClock(sharedClock, server.url().toString(), secrets, false, nullptr);
        ZidurezControllerOptions options;
        options.workspaceStore = store;
        options.workspaceOrigin = server.url();
        options.clock = &clock;
        controller = std::make_unique<FlowController>(repo, std::move(options));
    }
    ~FlowRig() {
        // A test may have disposed the controller itself or released it, so both are checked
        // first.
        if (controller && !controller->disposed()) controller->dispose();
    }

    FakeResponse answer(const RecordedRequest &r) {
        if (r.path() == "/api/workflow") {
            if (r.method == "PUT") {
                const Json body = parseJson(r.body);
                puts << body;
                // A PUT replaces the whole Flow, and a body without "items" leaves it empty. The
                // stored state comes from the body even when putReply sends back something else,
                // so a test can make the answer and the state differ.
                serverFlow = Json{{"items", body.value("items", Json::array())}};
                const Json reply = putReply ? putReply(body) : serverFlow;
                return AccountServer::ok(QByteArray::fromStdString(reply.dump()));
            }
            // Affects reads only: a PUT has already returned above, so writes go on working while
            // the GET answer is broken.
            if (flowReply) return *flowReply;
            return AccountServer::ok(QByteArray::fromStdString(serverFlow.dump()));
        }
        return account.answer(r);
    }

    // The repository signed in and the controller holding the account, without a workspace load.
    void signIn() {
        waitResult(repo->login(QStringLiteral("u1@example.com"), QStringLiteral("pw")));
        // Drops the login's own requests, so that requestsTo counts just what the test causes.
        server.clearRequests();
        controller->m_session.user = userJsonUser();
        controller->m_session.phase = ZidurezPhase::ready;
    }

    void activate() {
        signIn();
        // The session has to be in place before this call, which is given the current epoch of
        // that session.
        waitResult(controller->_activateQueue(controller->sessionEpoch()));
        if (!controller->queue()) throw std::runtime_error("the queue did not activate");
    }

    // Tasks a..z of the list visible, and the Flow showing `flow` ("a b* c": b in watch).
    void showFlow(const QString &flow, const QStringList &extraTasks = {}) {
        // Each Flow entry also becomes a task, while extraTasks are added to the task list alone.
        // For "a b*" with extra c, the tasks are a, b and c, and the Flow holds a in focus and b
        // in watch. Both lists are replaced, not extended.
        std::vector<TaskItem> tasks;
        std::vector<WorkflowItem> items;
        for (const QString &entry : flow.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const bool watch = entry.endsWith(QLatin1Char('*'));
            const QString id = watch ? entry.chopped(1) : entry;
            tasks.push_back(plainTask(id));
            items.push_back(flowItem(id, watch ? QStringLiteral("watch") : QStringLiteral("focus")));
        }
        for (const QString &id : extraTasks) tasks.push_back(plainTask(id));
        controller->m_data.tasks = SharedList<TaskItem>(std::move(tasks));
        controller->m_data.workflowItems = SharedList<WorkflowItem>(std::move(items));
    }

    // The server's Flow as "a b* c".
    QString serverOrder() const {
        // Reads "itemId", the key used in the server's entries, whereas the items built by
        // flowItem carry "id". A missing key gives an empty string instead of an error.
        QStringList out;
        for (const Json &entry : serverFlow.value("items", Json::array()))
            out << QString::fromStdString(entry.value("itemId", "")) + (entry.value("section", "") == "watch" ? "*" : "");
        return out.join(QLatin1Char(' '));
    }

    // Changes just the server's copy, as if another device had written it. The controller keeps
    // showing its own list until it reads the Flow again.
    void setServerFlow(const QString &flow) {
        Json items = Json::array();
        for (const QString &entry : flow.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const bool watch = entry.endsWith(QLatin1Char('*'));
            items.push_back(Json{{"type", "task"}, {"itemId", (watch ? entry.chopped(1) : entry).toStdString()},
                                 {"section", watch ? "watch" : "focus"}});
        }
        serverFlow = Json{{"items", items}};
    }

    // Counts since the requests were last cleared, which signIn does.
    int requestsTo(const QByteArray &method, const QByteArray &path) const {
        int n = 0;
        for (const RecordedRequest &r : server.requests()) n += r.method == method && r.path() == path ? 1 : 0;
        return n;
    }
};

// A controller over the demo repository, signed in there as the demo account, refreshes skipped.
struct FlowDemoRig {
    // Declared before the repository and the controller, which are both given its address, so it
    // outlives the rig's hold on them.
    FakeClock clock;
    std::shared_ptr<FixtureZidurezRepository> demo = std::make_shared<FixtureZidurezRepository>(&clock);
    std::unique_ptr<FlowController> controller;

    FlowDemoRig() {
        ZidurezControllerOptions options;
        options.clock = &clock;
        controller = std::make_unique<FlowController>(demo, std::move(options));
        // Set before the controller is put to use, so that no refresh loads demo content over the
        // lists a test fills in.
        controller->skipRefresh = true;
        waitResult(demo->login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
        controller->m_session.user = FixtureZidurezRepository::demoUser();
    }
    ~FlowDemoRig() { controller->dispose(); }
};

} // namespace zidurez::test
