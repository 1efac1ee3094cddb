#pragma once

// The start of an engine: the main application (controller, preferences, root, external actions)
// or a task window.

#include <QString>

#include <memory>
#include <qcoro/qcorotask.h>

namespace zengine {
class Engine;
}

namespace zidurez {

class AppContext;
class FixtureZidurezRepository;
class SecureSecretStore;
class ZidurezController;

struct StartupOptions {
    // The server base URL (already resolved); empty selects the demo workspace.
    QString baseUrl;
    // Where the "zidurez" storage folder goes; empty: the platform's application-data folder.
    QString applicationData;
    // Null: the platform's keychain-backed store.
    std::shared_ptr<SecureSecretStore> secretStore;
    // False leaves the root unbuilt (tests of the start-up alone).
    bool showRoot = true;
    // The demo workspace's repository; null: a new one.
    std::shared_ptr<FixtureZidurezRepository> demoRepository;
};

// The engine's one controller: the demo workspace when `baseUrl` is empty, else the server
// repository with the encrypted local store (none when it cannot be opened) and its sign-in flow. A
// server controller starts restoring the session; nothing waits for it.
QCoro::Task<std::unique_ptr<ZidurezController>> createZidurezController(AppContext *context, StartupOptions options);

// The main start, in order: controller, device preferences, update checker, root, external actions.
QCoro::Task<> runMainApplication(AppContext *context, StartupOptions options);

// Outside the demo workspace (an empty `baseUrl`), builds the engine's update checker, starts it and
// hands it to the context; nothing when the build has no update source.
void startUpdateChecker(AppContext *context, const QString &baseUrl);

// Reads the device's interface scale, then its language, into the engine's holders: what a window
// needs before its first frame. False when the context went meanwhile.
QCoro::Task<bool> loadScaleAndLanguage(AppContext *context);


} // namespace zidurez
