#pragma once

// A controller against the scriptable HTTP server (real sockets), an encrypted store in a temporary
// folder and a fake clock, with the controller's inner steps opened for the structure and sync tests.

#include "app/core/fake_clock.h"
#include "app/data/durable_queue.h"
#include "app/data/encrypted_workspace_store.h"
#include "app/data/http_repository.h"
#include "app/data/zidurez_exception.h"
#include "app/platform/secure_secret_store.h"
#include "app/state/controller/zidurez_controller.h"
#include "support/event_spin.h"
#include "support/fake_http_server.h"
#include "support/task_result.h"
#include "support/clock_keeping_repository.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace zidurez::test {

inline QByteArray envelope(const Json &data) { return jsonBytes(Json{{"success", true}, {"data", data}}); }
inline FakeResponse ok(const Json &data) { return FakeResponse::json(200, envelope(data)); }
inline FakeResponse failure(int status, const QString &message) {
    return FakeResponse::json(status, jsonBytes(Json{{"success", false}, {"error", message}}));
}
inline Json bodyOf(const RecordedRequest &r) { return r.body.isEmpty() ? Json() : parseJson(r.body); }

// What a rig hands its controller to count or script the steps a test watches: one column drain per
// flush that ran.
class CountingExtensions {
public:
    virtual ~CountingExtensions() = default;
    int columnDrains = 0;
    int refreshes = 0;
};

// The controller with its inner steps and state reachable from a test.
class OpenController : public ZidurezController {
public:
    using ZidurezController::ZidurezController;
    using ZidurezController::_activateQueue;
    using ZidurezController::_apply;
    using ZidurezController::_enqueueStructureCreate;
    using ZidurezController::defaultSharedConfig;
    using ZidurezController::_flushDurable;
    using ZidurezController::_loadCapabilities;
    using ZidurezController::_markLocal;
    using ZidurezController::_overlaySprintOrders;
    using ZidurezController::_mergeAckedTask;
    using ZidurezController::_queueMessage;
    using ZidurezController::_recordAck;
    using ZidurezController::_replayColumns;
    using ZidurezController::_scheduleQueueRetry;
    using ZidurezController::m_access;
    using ZidurezController::m_columns;
    using ZidurezController::m_creates;
    using ZidurezController::m_content;
    using ZidurezController::m_data;
    using ZidurezController::m_realtime;
    using ZidurezController::m_retry;
    using ZidurezController::m_session;
    using ZidurezController::m_sync;

    // The rig's counters and scripts; null when the test has none.
    std::shared_ptr<CountingExtensions> extensions;
    // The column drains a flush starts are counted instead of run, unless a test wants the real one.
    bool realColumnDrain = false;
    void _drainColumnOps(qint64 epoch) override {
        if (realColumnDrain) {
            ZidurezController::_drainColumnOps(epoch);
            return;
        }
        if (extensions)
            ++extensions->columnDrains;
    }
};

inline ZidurezUser userU1() {
    return ZidurezUser::fromJson(Json{{"id", "u1"}, {"name", "Ana"}, {"email", "ana@example.com"}});
}

inline TaskItem taskRow(const QString &id, const QString &title = QStringLiteral("Task"),
                        const QStringList &tagIds = {}) {
    Json tags = Json::array();
    for (const QString &t : tagIds) tags.push_back(t);
    return TaskItem::fromJson(Json{{"id", id}, {"userId", "u1"}, {"title", title}, {"status", "pending"},
                                   {"updatedAt", "2026-01-01T00:00:00.000Z"}, {"tagIds", tags}});
}

// Logs the repository in as Ana against the fake server (reading her account back when asked) and
// hands the controller her user; the sign-in's requests are cleared from the log.
template <typename Controller>
void signInAna(FakeHttpServer &server, HttpZidurezRepository &repo, Controller &controller, bool readAccount = true) {
    const Json user = {{"id", "u1"}, {"name", "Ana"}, {"email", "ana@example.com"}};
    server.enqueueFor("POST", "/api/auth/login", ok(user).withCookie("token=t-1; HttpOnly; Path=/"));
    server.enqueueFor("GET", "/api/auth/me", ok(user));
    auto login = repo.login(QStringLiteral("ana@example.com"), QStringLiteral("pw"));
    waitResult(login);
    if (readAccount) {
        auto me = repo.me();
        waitResult(me);
    }
    server.clearRequests();
    controller.m_session.user = userU1();
    controller.m_session.phase = ZidurezPhase::ready;
}

// Activates the signed-in account's queue.
template <typename Controller> void activateQueueOf(Controller &controller) {
    auto activation = controller._activateQueue(controller.sessionEpoch());
    waitResult(activation);
    if (!controller.queue()) throw std::runtime_error("the queue did not activate");
}

inline QList<RecordedRequest> requestsTo(const FakeHttpServer &server, const QByteArray &method,
                                         const QByteArray &path) {
    QList<RecordedRequest> out;
    for (const auto &r : server.requests()) {
        if (r.method == method && r.path() == path) out << r;
    }
    return out;
}

// Requests still in flight hold the rig's clock: end them while it still exists, so none resumes in a
// later test.
inline void endRequestsBeforeClock(FakeHttpServer &server) {
    server.closeAllConnections();
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The server, the signed-in repository, the store and the controller of one test.
struct StructRig {
    FakeHttpServer server;
    // Shared with the repository, which work still running at the end may hold past the rig.
    std::shared_ptr<FakeClock> sharedClock = std::make_shared<FakeClock>();
    FakeClock &clock = *sharedClock;
    QTemporaryDir folder;
    std::shared_ptr<MemorySecureSecretStore> secrets = std::make_shared<MemorySecureSecretStore>();
    std::shared_ptr<EncryptedWorkspaceStore> store;
    std::shared_ptr<HttpZidurezRepository> repo;
    std::shared_ptr<CountingExtensions> extensions = std::make_shared<CountingExtensions>();
    std::unique_ptr<OpenController> controller;

    explicit StructRig(bool withStore = true) {
        if (!server.listen() || !folder.isValid()) throw std::runtime_error("rig set-up failed");
        repo = repositoryKeepingClock(sharedClock, server.url().toString(), secrets, false, nullptr);
        if (withStore) store = std::make_shared<EncryptedWorkspaceStore>(folder.path(), secrets);
        ZidurezController::Options options;
        options.workspaceStore = store;
        options.workspaceOrigin = server.url();
        options.clock = &clock;
        controller = std::make_unique<OpenController>(repo, options);
        controller->extensions = extensions;
    }
    ~StructRig() {
        if (controller && !controller->disposed()) controller->dispose();
        endRequestsBeforeClock(server);
    }

    WorkspaceScope scope() const { return WorkspaceScope{server.url(), QStringLiteral("u1")}; }

    // Signs the repository in (login, then the account) and gives the controller its user.
    void signIn() { signInAna(server, *repo, *controller); }

    // Signs in and activates the account's queue.
    void activate() {
        signIn();
        activateQueueOf(*controller);
    }

    QList<RecordedRequest> requestsTo(const QByteArray &method, const QByteArray &path) const {
        return test::requestsTo(server, method, path);
    }
};

} // namespace zidurez::test
