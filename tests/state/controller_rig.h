#pragma once

// A controller over real sockets: the scriptable HTTP server plays the Zidurez server for whichever
// account it is told, the repository is the real server repository, and the account data lives in a
// real encrypted store in a temporary folder.

#include "app/core/fake_clock.h"
#include "app/data/encrypted_workspace_store.h"
#include "app/data/http_repository.h"
#include "app/data/session_store.h"
#include "app/data/workspace_codec.h"
#include "app/platform/secure_secret_store.h"
#include "app/state/controller/zidurez_controller.h"
#include "support/fake_http_server.h"
#include "support/task_result.h"
#include "support/clock_keeping_repository.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace zidurez::test {

// Opens the controller's protected state to the tests.
class TestController : public ZidurezController {
public:
    using ZidurezController::ZidurezController;
    using ZidurezController::_apply;
    using ZidurezController::_applyOverVisible;
    using ZidurezController::_clear;
    using ZidurezController::_notify;
    using ZidurezController::_refresh;
    using ZidurezController::_scheduleAccessRetry;
    using ZidurezController::_scheduleEventRefresh;
    using ZidurezController::_scheduleReconnect;
    using ZidurezController::_scheduleSnapshot;
    using ZidurezController::_scheduleSyncRetry;
    using ZidurezController::_setQuietSyncError;
    SessionState &session() { return m_session; }
    WorkspaceData &data() { return m_data; }
    SyncFields &sync() { return m_sync; }
    RetryTimers &retry() { return m_retry; }
    RealtimeFields &realtime() { return m_realtime; }
    ColumnFields &columns() { return m_columns; }
    CreateFields &creates() { return m_creates; }
    ContentFields &content() { return m_content; }
    SnapshotFields &snapshots() { return m_snapshot; }
};

inline QByteArray okDataBody(const QByteArray &data) { return R"({"success":true,"data":)" + data + "}"; }

inline QByteArray userJson(const QString &id) {
    return QStringLiteral(R"({"id":"%1","name":"User %1","email":"%1@example.com"})").arg(id).toUtf8();
}

// The server side of every request the controller makes, for the account `userId`.
struct AccountServer {
    QString userId = QStringLiteral("u1");
    // Answers that replace the default of one path (without query).
    QHash<QByteArray, FakeResponse> overrides;
    // Extra rows of the default lists.
    QByteArray documents = "[]";
    QByteArray columns = "[]";

    QByteArray tasks() const {
        return QStringLiteral(R"([{"id":"t-%1","userId":"%1","title":"Server task of %1","status":"pending"}])")
            .arg(userId)
            .toUtf8();
    }

    FakeResponse answer(const RecordedRequest &request) {
        const QByteArray path = request.path();
        if (overrides.contains(path))
            return overrides.value(path);
        const QByteArray user = userId.toUtf8();
        if (path == "/api/auth/login")
            return FakeResponse::json(200, okDataBody(userJson(userId))).withCookie("token=tok-" + user + "; Path=/");
        if (path == "/api/auth/me")
            return ok(userJson(userId));
        if (path == "/api/tasks")
            return ok(tasks());
        if (path == "/api/groups")
            return ok(R"([{"id":"g1","userId":")" + user + R"(","title":"Group"}])");
        if (path == "/api/sprints" || path == "/api/custom-statuses")
            return ok("[]");
        if (path == "/api/documents")
            return ok(documents);
        if (path == "/api/columns")
            return ok(columns);
        if (path == "/api/tags")
            return ok("[]");
        if (path == "/api/config")
            return ok(R"({"theme":"dark","config":{}})");
        if (path == "/api/flashcards")
            return ok(R"({"decks":[],"cards":[],"hiddenDeckIds":[],"hasMore":false})");
        if (path == "/api/calendar")
            return ok(R"({"userId":")" + user + R"(","truncated":false,"items":[]})");
        if (path == "/api/workflow/widget")
            return ok(R"({"userId":")" + user + R"(","items":[]})");
        if (path == "/api/client-capabilities")
            return ok(R"({"tasks":[],"documents":[],"groups":[],"sprints":[]})");
        if (path == "/api/crm/vault/close")
            return ok("{}");
        return FakeResponse::json(404, R"({"error":"Not found"})");
    }

    static FakeResponse ok(const QByteArray &data) { return FakeResponse::json(200, okDataBody(data)); }
    static FakeResponse fail(int status) {
        return FakeResponse::json(status, R"({"error":"Server says )" + QByteArray::number(status) + "\"}");
    }
};

struct ControllerRig {
    FakeHttpServer server;
    // Shared with the repository, which work still running at the end may hold past the rig.
    std::shared_ptr<FakeClock> sharedClock = std::make_shared<FakeClock>();
    FakeClock &clock = *sharedClock;
    std::shared_ptr<MemorySecureSecretStore> secrets = std::make_shared<MemorySecureSecretStore>();
    QTemporaryDir folder;
    std::shared_ptr<EncryptedWorkspaceStore> store;
    std::shared_ptr<HttpZidurezRepository> repo;
    std::unique_ptr<TestController> controller;
    AccountServer account;

    ControllerRig() {
        if (!server.listen() || !folder.isValid())
            throw std::runtime_error("controller rig set-up failed");
        store = std::make_shared<EncryptedWorkspaceStore>(folder.path(), secrets);
        server.setDefaultHandler([this](const RecordedRequest &r) { return account.answer(r); });
        makeController();
    }

    // Work the test did not wait for (a request still on its way) keeps the repository, and the
    // clock the repository reads, in use after the test: it ends here, against the live server
    // and clock, rather than later in the next test, on a clock that is gone.
    ~ControllerRig() {
        if (controller)
            controller->dispose();
        controller.reset();
        const std::weak_ptr<HttpZidurezRepository> last = repo;
        repo.reset();
        if (!waitUntil([&] { return last.expired(); }))
            qWarning("ControllerRig: the repository is still in use 5 s after the test");
    }
    ControllerRig(const ControllerRig &) = delete;
    ControllerRig &operator=(const ControllerRig &) = delete;

    // A new controller and repository over the same server and folder: a restart.
    void makeController() {
        if (controller)
            controller->dispose();
        controller.reset();
        repo = repositoryKeepingClock(sharedClock, server.url().toString(), secrets, false, nullptr);
        ZidurezControllerOptions options;
        options.workspaceStore = store;
        options.workspaceOrigin = server.url();
        options.clock = &clock;
        options.retrySeed = 7;
        controller = std::make_unique<TestController>(repo, std::move(options));
    }

    WorkspaceScope scope(const QString &userId) const { return WorkspaceScope{server.url(), userId}; }

    // A stored session of the account, as a previous run left it.
    void storeSession(const QString &userId) {
        const QString record = QStringLiteral(R"({"version":1,"token":"stored-%1","epoch":"e1","profile":%2})")
                                   .arg(userId, QString::fromUtf8(userJson(userId)));
        secrets->setValue(sessionCredentialKey(repo->baseUri()), record);
    }

    void storeSnapshot(const QString &userId, const Workspace &workspace) {
        waitResult(store->writeAtomic(scope(userId), QStringLiteral("snapshot"), encodeWorkspace(workspace)));
    }

    std::optional<Json> readSlot(const QString &userId, const QString &slot) {
        return waitResult(store->read(scope(userId), slot));
    }

    void signIn(const QString &userId) {
        account.userId = userId;
        waitResult(controller->login(userId + QStringLiteral("@example.com"), QStringLiteral("pw")));
    }

    int requestsTo(const QByteArray &path) const {
        int n = 0;
        for (const RecordedRequest &r : server.requests())
            n += r.path() == path ? 1 : 0;
        return n;
    }

    // Spins the event loop until `done` holds (real time, at most `timeoutMs`).
    static bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        return done();
    }
};

inline TaskItem taskNamed(const QString &id, const QString &title, const QString &userId = QStringLiteral("u1")) {
    return TaskItem::fromJson(Json{{"id", toStdString(id)}, {"userId", toStdString(userId)},
                                   {"title", toStdString(title)}, {"status", "pending"}});
}

inline Workspace workspaceWith(std::vector<TaskItem> tasks) {
    Workspace::Fields fields;
    fields.tasks = std::move(tasks);
    return Workspace(std::move(fields));
}

inline QStringList titlesOf(const SharedList<TaskItem> &tasks) {
    QStringList out;
    for (const TaskItem &t : tasks)
        out << t.title();
    return out;
}

} // namespace zidurez::test
