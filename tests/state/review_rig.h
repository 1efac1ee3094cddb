#pragma once

// The controller against the scriptable HTTP server with an activated queue, for guarded actions,
// creations and the sync review. The server can be taken away to make sends fail undelivered.

#include "struct_rig.h"

#include "app/features/crm_only_api_client.h"
#include "support/clock_keeping_repository.h"

namespace zidurez::test {

class ReviewController : public OpenController {
public:
    using OpenController::OpenController;
    using ZidurezController::_applyCreated;
    using ZidurezController::_createOpTmpId;
    using ZidurezController::_discardTempWrites;
    using ZidurezController::_dropLocalCreate;
    using ZidurezController::_drainCreateOps;
    using ZidurezController::_enqueueStructureCreate;
    using ZidurezController::_loadPermissionGrants;
    using ZidurezController::_pushSyncNotice;
    using ZidurezController::_unconfirmedDocument;
    using ZidurezController::_renameUnconfirmedDocument;
    using ZidurezController::_sharedApiClient;
    using ZidurezController::m_flow;
    using ZidurezController::m_notes;
    using ZidurezController::m_review;
};

struct ReviewRig {
    std::unique_ptr<FakeHttpServer> server = std::make_unique<FakeHttpServer>();
    // Shared with the repository, which work still running at the end may hold past the rig.
    std::shared_ptr<FakeClock> sharedClock = std::make_shared<FakeClock>();
    FakeClock &clock = *sharedClock;
    QTemporaryDir folder;
    std::shared_ptr<MemorySecureSecretStore> secrets = std::make_shared<MemorySecureSecretStore>();
    std::shared_ptr<EncryptedWorkspaceStore> store;
    std::shared_ptr<HttpZidurezRepository> repo;
    std::unique_ptr<ReviewController> controller;
    QUrl origin;

    ReviewRig() {
        if (!server->listen() || !folder.isValid()) throw std::runtime_error("rig set-up failed");
        origin = server->url();
        repo = repositoryKeepingClock(sharedClock, origin.toString(), secrets, false, nullptr);
        store = std::make_shared<EncryptedWorkspaceStore>(folder.path(), secrets);
        ZidurezController::Options options;
        options.workspaceStore = store;
        options.workspaceOrigin = origin;
        options.clock = &clock;
        controller = std::make_unique<ReviewController>(repo, options);
    }
    ~ReviewRig() {
        if (controller && !controller->disposed()) controller->dispose();
    }

    // Signs in, activates the account's queue and leaves the request log empty.
    void activate() {
        signInAna(*server, *repo, *controller);
        activateQueueOf(*controller);
    }

    // Nothing listens at the server's address any more: every send fails before it goes out.
    void takeServerAway() { server.reset(); }

    QList<RecordedRequest> requestsTo(const QByteArray &method, const QByteArray &path) const {
        if (!server) return {};
        return test::requestsTo(*server, method, path);
    }

    DurableQueue &queue() { return *controller->queue(); }

    // Queues an action directly, as its caller would, and gives its id.
    QString enqueue(const QString &key, const QString &path, const Json &body, std::optional<Json> meta = std::nullopt,
                    const QString &method = QStringLiteral("POST"), std::optional<Json> receipt = std::nullopt) {
        DurableQueue::ActionOptions options;
        options.method = method;
        options.meta = std::move(meta);
        options.receipt = std::move(receipt);
        auto enqueued = queue().enqueueAction(key, path, body, options);
        return waitResult(enqueued);
    }

    QString phaseOf(const QString &opId) {
        for (const PendingOperation &op : queue().operations()) {
            if (op.id() == opId) return pendingPhaseName(op.phase());
        }
        return QStringLiteral("gone");
    }
};

inline Workspace workspaceOf(std::vector<TaskItem> tasks) {
    Workspace::Fields fields;
    fields.tasks = std::move(tasks);
    return Workspace(std::move(fields));
}

// The message, status and flags of a failed task, or "<no error>".
template <typename T> QString failureText(QCoro::Task<T> &task, int timeoutMs = 5000) {
    try {
        waitResult(task, timeoutMs);
    } catch (const ZidurezException &e) {
        return e.message() + (e.status() ? QStringLiteral(" %1").arg(*e.status()) : QString())
               + (e.outcomeUnknown() ? QStringLiteral(" unknown") : QString())
               + (e.notDelivered() ? QStringLiteral(" not-delivered") : QString());
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<no error>");
}

} // namespace zidurez::test
