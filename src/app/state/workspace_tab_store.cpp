/*
 * Provides two places to keep a tab list: a preference file per account, and a pair of callbacks
 * supplied by a window. File reads and writes both queue on the folder's write chain for that file
 * name, so they run in the order they were asked for. Each step catches standard exceptions itself
 * and turns them into an empty answer or a dropped write.
 */
#include "app/state/workspace_tab_store.h"

#include "app/core/prefs_file.h"
#include "app/state/account/local_account_data_cleaner.h"

namespace zidurez {

namespace {

// The parameters are taken by value so that the coroutine owns them across its suspensions. A
// missing file and a failed read give the same empty answer.
QCoro::Task<std::optional<QString>> readTextFile(std::shared_ptr<PrefsFolder> folder, QString name) {
    try {
        auto opening = folder->appPrefsFile(name);
        std::shared_ptr<PrefsFile> file = co_await std::move(opening);
        auto checking = file->exists();
        if (!co_await std::move(checking))
            co_return std::nullopt;
        auto reading = file->readAsString();
        QString text = co_await std::move(reading);
        co_return text;
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<> writeTextFile(std::shared_ptr<PrefsFolder> folder, QString name, QString text) {
    try {
        auto opening = folder->appPrefsFile(name);
        std::shared_ptr<PrefsFile> file = co_await std::move(opening);
        std::shared_ptr<PrefsDirectory> parent = file->parent();
        // The file name can include a subfolder, which does not exist before the first write.
        auto creating = parent->create(true);
        co_await std::move(creating);
        auto writing = file->writeAsString(text);
        co_await std::move(writing);
    } catch (const std::exception &) {
        // Best effort: what is in memory stays, and the next change writes it again.
    }
}

} // namespace

QCoro::Task<std::optional<QString>> readAccountFile(std::shared_ptr<PrefsFolder> folder, QString name) {
    // Behind the writes already started, so an account signed into again reads its last list.
    SerialChain chain = folder->writeChain(name);
    // The chain may run this after the function has returned, so it captures copies, and passes
    // them on by value to the coroutine.
    auto step = [folder, name]() { return readTextFile(folder, name); };
    return chain.run(std::move(step));
}

QCoro::Task<> writeAccountFile(std::shared_ptr<PrefsFolder> folder, QString name, QString text) {
    // Writes start without being awaited; the chain keeps an older text from landing last.
    SerialChain chain = folder->writeChain(name);
    // The text is fixed at the time of the call: with "A" and then "B" requested, the file ends
    // with "B".
    auto step = [folder, name, text]() { return writeTextFile(folder, name, text); };
    return chain.run(std::move(step));
}

FileWorkspaceTabsStore::FileWorkspaceTabsStore(std::shared_ptr<PrefsFolder> folder) : m_folder(std::move(folder)) {}

QCoro::Task<std::optional<QString>> FileWorkspaceTabsStore::read(QString key) {
    return readAccountFile(m_folder, workspaceTabsFileName(key));
}

QCoro::Task<> FileWorkspaceTabsStore::write(QString key, QString text) {
    return writeAccountFile(m_folder, workspaceTabsFileName(key), text);
}

WindowTabsStore::WindowTabsStore(Read read, Write write) : m_read(std::move(read)), m_write(std::move(write)) {}

// The key is ignored, and a missing callback reads as no saved list.
QCoro::Task<std::optional<QString>> WindowTabsStore::read(QString) {
    std::optional<QString> text = m_read ? m_read() : std::nullopt;
    co_return text;
}

QCoro::Task<> WindowTabsStore::write(QString, QString text) {
    // Without a callback the text is dropped and the call still completes.
    if (m_write)
        m_write(text);
    co_return;
}

} // namespace zidurez
