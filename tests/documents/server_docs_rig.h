#pragma once

// A signed-in controller against the scriptable HTTP server (real sockets) with presence wired as
// start-up wires it, and a design-kit window on a fake clock for the screens under test.

#include "state/content_rig.h"
#include "ui/ui_test_env.h"

#include "app/state/shell_services.h"
#include "support/clock_keeping_repository.h"

namespace zidurez::test {

// The controller of the rig; `taskWindow` makes it answer as a task window's would.
class ServerDocsController : public ContentController {
public:
    using ContentController::ContentController;
    bool taskWindow = false;

protected:
    bool _isTaskWindow() const override { return taskWindow; }
};

struct ServerDocsRig {
    FakeHttpServer server;
    QTemporaryDir folder;
    // Shared with the repository, which work still running at the end may hold past the rig.
    std::shared_ptr<FakeClock> sharedClock = std::make_shared<FakeClock>();
    FakeClock &clock = *sharedClock;
    std::shared_ptr<MemorySecureSecretStore> secrets = std::make_shared<MemorySecureSecretStore>();
    std::shared_ptr<HttpZidurezRepository> repo;
    std::unique_ptr<ServerDocsController> controller;
    UiTestEnv ui{QSize(900, 700)};

    // With the account's durable queue (an encrypted store in a temporary folder), guarded actions
    // can be sent.
    explicit ServerDocsRig(bool withQueue = false) {
        if (!server.listen()) throw std::runtime_error("rig set-up failed");
        repo = repositoryKeepingClock(sharedClock, server.url().toString(), secrets, false, nullptr);
        ZidurezController::Options options;
        options.workspaceOrigin = server.url();
        options.clock = &clock;
        options.services.makePresence = resourcePresenceFactory(false);
        if (withQueue) options.workspaceStore = std::make_shared<EncryptedWorkspaceStore>(folder.path(), secrets);
        controller = std::make_unique<ServerDocsController>(repo, options);
        signInAna(server, *repo, *controller, false);
        if (withQueue) activateQueueOf(*controller);
        ui.showRoot();
    }
    ~ServerDocsRig() {
        // The screens leave their joins while the controller still stands.
        ui.root.reset();
        if (!controller->disposed()) controller->dispose();
        endRequestsBeforeClock(server);
    }

    // Lets replies arrive over the sockets and the window's queued work run until `done` holds.
    bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
            ui.settle();
        }
        return done();
    }
    // Lets whatever is still on its way arrive (a request that should not exist would show up).
    void drain(int ms = 150) {
        waitUntil([] { return false; }, ms);
    }

    template <typename T = QWidget> T *find(const QString &name = QString()) const {
        return ui.root->findChild<T *>(name);
    }
    QList<RecordedRequest> requestsTo(const QByteArray &method, const QByteArray &path) const {
        return test::requestsTo(server, method, path);
    }
};

} // namespace zidurez::test
