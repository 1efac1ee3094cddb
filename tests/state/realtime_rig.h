#pragma once

// A controller whose repository talks to a real WebSocket server (the realtime link) and whose
// account data lives in an encrypted store in a temporary folder, with the realtime, merge and role
// steps opened to the tests. The repository is signed in from a stored session, so no HTTP server is
// needed; requests other than the link reach the WebSocket server and fail.

#include "app/core/fake_clock.h"
#include "app/data/durable_queue.h"
#include "app/data/encrypted_workspace_store.h"
#include "app/data/http_repository.h"
#include "app/data/session_store.h"
#include "app/platform/secure_secret_store.h"
#include "app/state/controller/zidurez_controller.h"
#include "support/fake_web_socket_server.h"
#include "support/task_result.h"
#include "support/clock_keeping_repository.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace zidurez::test {

class LinkController : public ZidurezController {
public:
    using ZidurezController::ZidurezController;
    using ZidurezController::_activateQueue;
    using ZidurezController::_applyEntityEvent;
    using ZidurezController::_applyRemoteEvent;
    using ZidurezController::_connectEvents;
    using ZidurezController::_canEditSprintAccess;
    using ZidurezController::_inSprintScope;
    using ZidurezController::_loadEntityCapabilities;
    using ZidurezController::_localGroupRole;
    using ZidurezController::_localRole;
    using ZidurezController::_localSprintRole;
    using ZidurezController::_markLocal;
    using ZidurezController::_mergeGroupJson;
    using ZidurezController::_mergeSprintJson;
    using ZidurezController::_removeGroupLocal;
    using ZidurezController::_removeSprintLocal;
    using ZidurezController::_strongestRole;
    using ZidurezController::LocalRoleScope;
    using ZidurezController::OwnOnlyScope;
    using ZidurezController::_onRealtimeEvent;
    using ZidurezController::_reconnectEventsNow;
    using ZidurezController::m_access;
    using ZidurezController::m_columns;
    using ZidurezController::m_content;
    using ZidurezController::m_data;
    using ZidurezController::m_realtime;
    using ZidurezController::m_retry;
    using ZidurezController::m_session;
    using ZidurezController::m_settings;
    using ZidurezController::m_sync;

    // The share loads the link asked for (the lists themselves are not under test here).
    int shareLoads = 0;
    QCoro::Task<> loadShares() override {
        ++shareLoads;
        co_return;
    }
};

inline ZidurezUser anaUser() {
    return ZidurezUser::fromJson(Json{{"id", "u1"}, {"name", "Ana"}, {"email", "ana@example.com"}});
}

inline QString connectedFrame(const QString &userId = QStringLiteral("u1")) {
    return QStringLiteral(R"({"event":"connected","data":{"userId":"%1"}})").arg(userId);
}

inline QString eventFrame(const QString &name, const Json &data) {
    return QString::fromStdString(jsonText(Json{{"event", toStdString(name)}, {"data", data}}));
}

template <typename P> bool waitFor(P predicate, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!predicate() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return predicate();
}

struct LinkRig {
    FakeWebSocketServer ws;
    // Shared with the repository, which work still running at the end may hold past the rig.
    std::shared_ptr<FakeClock> sharedClock = std::make_shared<FakeClock>();
    FakeClock &clock = *sharedClock;
    QTemporaryDir folder;
    std::shared_ptr<MemorySecureSecretStore> secrets = std::make_shared<MemorySecureSecretStore>();
    std::shared_ptr<EncryptedWorkspaceStore> store;
    std::shared_ptr<HttpZidurezRepository> repo;
    std::unique_ptr<LinkController> controller;

    LinkRig() {
        if (!ws.listen() || !folder.isValid())
            throw std::runtime_error("link rig set-up failed");
        ws.setGreeting(connectedFrame());
        repo = repositoryKeepingClock(sharedClock, QStringLiteral("http://127.0.0.1:%1").arg(ws.port()), secrets,
                                                       false, nullptr);
        store = std::make_shared<EncryptedWorkspaceStore>(folder.path(), secrets);
        ZidurezController::Options options;
        options.workspaceStore = store;
        options.workspaceOrigin = repo->baseUri();
        options.clock = &clock;
        options.retrySeed = 11;
        controller = std::make_unique<LinkController>(repo, options);
    }
    ~LinkRig() {
        if (controller && !controller->disposed())
            controller->dispose();
    }

    // The repository signed in from a stored session, and the controller ready for its user.
    void signIn() {
        StoredSession session{QStringLiteral("tok"), QStringLiteral("e1"),
                              anaUser()};
        secrets->setValue(sessionCredentialKey(repo->baseUri()), encodeStoredSession(session));
        auto cached = repo->cachedSession();
        if (!waitResult(cached))
            throw std::runtime_error("no cached session");
        controller->m_session.user = anaUser();
        controller->m_session.phase = ZidurezPhase::ready;
    }

    void connect() { controller->_connectEvents(controller->sessionEpoch()); }

    bool connected() {
        return waitFor([&] { return controller->linkState() == WsLinkState::connected; });
    }

    WorkspaceScope scope() const { return WorkspaceScope{repo->baseUri(), QStringLiteral("u1")}; }
};

} // namespace zidurez::test
