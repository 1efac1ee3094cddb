/*
 * Reads the launch arguments of a task window, resolves the server address and prepares local
 * storage. openEncryptedStore takes its folder from appStorageDirectory, which tests that the
 * folder can be written before the store is built on it, and turns a standard exception from
 * either step into a null pointer.
 */
#include "app/data/bootstrap.h"

#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/data/encrypted_workspace_store.h"

#include "zidurez_build_config.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace zidurez {

std::optional<TaskWindowArgs> parseTaskWindowArgs(const QStringList &arguments)
{
    // The size check comes first because at() requires a valid index. Arguments after the third
    // are ignored.
    if (arguments.size() < 3 || arguments.at(0) != QLatin1String("multi_window")) return std::nullopt;
    try {
        const Json description = parseJson(arguments.at(2));
        if (!description.is_object()) return std::nullopt;
        const auto kind = description.find("kind");
        const auto taskId = description.find("taskId");
        if (kind == description.end() || !kind->is_string() || kind->get<std::string>() != "task") return std::nullopt;
        if (taskId == description.end() || !taskId->is_string() || taskId->get<std::string>().empty())
            return std::nullopt;
        const auto demo = description.find("demo");
        TaskWindowArgs args;
        args.windowId = arguments.at(1);
        args.taskId = toQString(taskId->get<std::string>());
        // The flag is optional: a missing or non-boolean value, such as the text "true", means
        // false and does not reject the window.
        args.demo = demo != description.end() && demo->is_boolean() && demo->get<bool>();
        return args;
    } catch (const std::exception &) {
        // A description that is not valid JSON ends here, because parseJson throws on it.
        return std::nullopt;
    }
}

QString resolveApiBaseUrl(const QString &configured) { return configured.trimmed(); }

QString resolveApiBaseUrl() { return resolveApiBaseUrl(QString::fromUtf8(build::kServerBaseUrl)); }

QString appStorageDirectory(const QString &applicationData)
{
    const QString base = applicationData.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                             : applicationData;
    if (base.isEmpty()) throw StateError(QStringLiteral("No application-data folder"));
    const QString folder = QDir(base).filePath(QStringLiteral("zidurez"));
    // mkpath also creates missing parent folders and succeeds when the folder is already there.
    if (!QDir().mkpath(folder)) throw StateError(QStringLiteral("The storage folder cannot be created"));
    // A folder that exists but refuses new files is as good as none: the store could not keep a slot.
    // Qt appends its own random suffix to the name.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".probe")));
    // Opening creates the file, which is the real test. QTemporaryFile removes it again when probe
    // goes out of scope, so no probe file is left in the folder.
    if (!probe.open()) throw StateError(QStringLiteral("The storage folder cannot be written"));
    return folder;
}

std::shared_ptr<WorkspaceStore> openEncryptedStore(const QString &applicationData,
                                                   std::shared_ptr<SecureSecretStore> secretStore)
{
    try {
        const QString folder = appStorageDirectory(applicationData);
        return std::make_shared<EncryptedWorkspaceStore>(folder, std::move(secretStore));
    } catch (const std::exception &) {
        return nullptr;
    }
}

} // namespace zidurez
