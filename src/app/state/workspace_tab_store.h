#pragma once

#include "app/state/workspace_tabs.h"

#include <functional>
#include <memory>

namespace zidurez {

class PrefsFolder;

// A device preference file of one account read or written whole as text, in the order of the
// file's write chain. Neither throws: a failed read answers none, a failed write is forgotten.
QCoro::Task<std::optional<QString>> readAccountFile(std::shared_ptr<PrefsFolder> folder, QString name);
QCoro::Task<> writeAccountFile(std::shared_ptr<PrefsFolder> folder, QString name, QString text);

// The main window's tab lists: one device preference file per account, "workspace_tabs/" + the
// base64url form of the account key + ".json". Writes of one file go out one at a time, in order.
class FileWorkspaceTabsStore : public WorkspaceTabsStore {
public:
    explicit FileWorkspaceTabsStore(std::shared_ptr<PrefsFolder> folder);
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString text) override;

private:
    std::shared_ptr<PrefsFolder> m_folder;
};

// A view window's tab list, kept in the window's seed by the view-window manager; the account key
// is not used because a view window belongs to the account whose layout holds it.
class WindowTabsStore : public WorkspaceTabsStore {
public:
    using Read = std::function<std::optional<QString>()>;
    using Write = std::function<void(const QString &text)>;

    WindowTabsStore(Read read, Write write);
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString text) override;

private:
    Read m_read;
    Write m_write;
};

} // namespace zidurez
