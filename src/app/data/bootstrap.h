#pragma once

// The small factories of the application's start-up: the server address of the build, the launch
// arguments of a task window, the storage folder and the encrypted local store.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zidurez {

class SecureSecretStore;
class WorkspaceStore;

// The parsed launch arguments of a task window.
struct TaskWindowArgs {
    QString windowId;
    QString taskId;
    bool demo = false;

    friend bool operator==(const TaskWindowArgs &, const TaskWindowArgs &) = default;
};

// ["multi_window", <window id>, {"kind": "task", "taskId": <non-empty text>, "demo": <bool>}];
// none for anything else (the engine then starts the main application).
std::optional<TaskWindowArgs> parseTaskWindowArgs(const QStringList &arguments);

// The server base URL of this build, trimmed; empty selects the demo workspace.
QString resolveApiBaseUrl();
// The same rule for a given address (tests, tools).
QString resolveApiBaseUrl(const QString &configured);

// The application storage folder "zidurez" under `applicationData` (the platform's application-data
// folder when empty), created when missing. Throws StateError when it cannot be created or written.
QString appStorageDirectory(const QString &applicationData = {});

// The encrypted local store in the application storage folder, or none when the folder cannot be
// made or written or the store cannot be built. Nothing is reported here: the controller shows the
// missing store in its sync state.
std::shared_ptr<WorkspaceStore> openEncryptedStore(const QString &applicationData,
                                                   std::shared_ptr<SecureSecretStore> secretStore);

} // namespace zidurez
