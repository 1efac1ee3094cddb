#pragma once

// The controller against the scriptable HTTP server with an activated queue, for shares, revocation
// and group configuration. Its full refresh only counts and, like the real one at its end, starts a
// share load without waiting: the writes under test are then followed by a share load in flight.

#include "struct_rig.h"

#include "app/data/fixture_repository.h"
#include "app/data/workspace_codec.h"
#include "support/clock_keeping_repository.h"

namespace zidurez::test {

class SharingController : public OpenController {
public:
    using OpenController::OpenController;
    using ZidurezController::_applyRevokedGrant;
    using ZidurezController::_onRealtimeEvent;
    using ZidurezController::_loadPermissionGrants;
    using ZidurezController::_revokeStructureAccess;
    using ZidurezController::_scheduleSnapshot;
    using ZidurezController::m_snapshot;
    using ZidurezController::m_workspaceStore;

    int refreshes = 0;
    QCoro::Task<> refresh() override {
        ++refreshes;
        _start(loadShares());
        co_return;
    }
};

inline Json shareJson(const QString &id, const QString &ownerId, const QString &email, const QString &type,
                      const QString &resourceId, const QString &status = QStringLiteral("active"),
                      const QString &role = QStringLiteral("viewer")) {
    return Json{{"id", id},           {"ownerId", ownerId}, {"granteeEmail", email}, {"resourceType", type},
                {"resourceId", resourceId}, {"status", status},   {"role", role}};
}

inline Json sharesReply(Json owned, Json received = Json::array()) {
    return Json{{"owned", std::move(owned)}, {"received", std::move(received)}};
}

inline TaskGroup groupRow(const QString &id, const QString &userId = QStringLiteral("u1"),
                          const QString &title = QStringLiteral("Group"), Json extra = Json::object()) {
    Json row{{"id", id}, {"userId", userId}, {"title", title}, {"updatedAt", "2026-01-01T00:00:00.000Z"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) row[it.key()] = it.value();
    return TaskGroup::fromJson(row);
}

inline Sprint sprintRow(const QString &id, const QString &groupId, const QString &userId = QStringLiteral("u1")) {
    return Sprint::fromJson(Json{{"id", id}, {"groupId", groupId}, {"name", "Sprint"}, {"userId", userId},
                                 {"updatedAt", "2026-01-01T00:00:00.000Z"}});
}

// The server, the signed-in repository, the store and the controller of one test.
struct SharingRig {
    FakeHttpServer server;
    // Shared with the repository, which work still running at the end may hold past the rig.
    std::shared_ptr<FakeClock> sharedClock = std::make_shared<FakeClock>();
    FakeClock &clock = *sharedClock;
    QTemporaryDir folder;
    std::shared_ptr<MemorySecureSecretStore> secrets = std::make_shared<MemorySecureSecretStore>();
    std::shared_ptr<EncryptedWorkspaceStore> store;
    std::shared_ptr<HttpZidurezRepository> repo;
    std::unique_ptr<SharingController> controller;
    int notifications = 0;

    SharingRig() {
        if (!server.listen() || !folder.isValid()) throw std::runtime_error("rig set-up failed");
        repo = repositoryKeepingClock(sharedClock, server.url().toString(), secrets, false, nullptr);
        store = std::make_shared<EncryptedWorkspaceStore>(folder.path(), secrets);
        ZidurezController::Options options;
        options.workspaceStore = store;
        options.workspaceOrigin = server.url();
        options.clock = &clock;
        controller = std::make_unique<SharingController>(repo, options);
        QObject::connect(controller.get(), &ZidurezController::changed, [this] { ++notifications; });
    }
    ~SharingRig() {
        if (controller && !controller->disposed()) controller->dispose();
        endRequestsBeforeClock(server);
    }

    WorkspaceScope scope() const { return WorkspaceScope{server.url(), QStringLiteral("u1")}; }

    // Signs in, activates the account's queue and leaves the request log empty.
    void activate() {
        signInAna(server, *repo, *controller);
        activateQueueOf(*controller);
        server.clearRequests();
    }

    QList<RecordedRequest> requestsTo(const QByteArray &method, const QByteArray &path) const {
        return test::requestsTo(server, method, path);
    }

    // The groups shown and confirmed by the server.
    void setGroups(const std::vector<TaskGroup> &groups) {
        controller->m_data.groups = groups;
        controller->m_columns.confirmedGroups = groups;
    }
    void storeSnapshot(const Workspace &workspace) {
        auto write = store->writeAtomic(scope(), QStringLiteral("snapshot"), encodeWorkspace(workspace));
        waitResult(write);
    }
    std::optional<Json> storedSnapshot() {
        auto read = store->read(scope(), QStringLiteral("snapshot"));
        return waitResult(read);
    }
};

// A demo controller signed in as the demo user.
struct SharingDemoRig {
    FakeClock clock;
    std::shared_ptr<FixtureZidurezRepository> repo = std::make_shared<FixtureZidurezRepository>(&clock);
    std::unique_ptr<SharingController> controller;

    SharingDemoRig() {
        ZidurezController::Options options;
        options.clock = &clock;
        controller = std::make_unique<SharingController>(repo, options);
        auto login = repo->login(QStringLiteral("demo@example.com"), QStringLiteral("pw"));
        waitResult(login);
        controller->m_session.user = FixtureZidurezRepository::demoUser();
        controller->m_session.phase = ZidurezPhase::ready;
        auto workspace = repo->loadWorkspace();
        const Workspace loaded = waitResult(workspace);
        controller->m_data.groups = loaded.groups();
        controller->m_data.sprints = loaded.sprints();
        controller->m_data.documents = loaded.documents();
        controller->m_data.customStatuses = loaded.statuses();
    }
    ~SharingDemoRig() {
        if (controller && !controller->disposed()) controller->dispose();
    }
};

} // namespace zidurez::test
