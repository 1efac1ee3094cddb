/*
 * Removes what an account leaves on this device: its workspace store, recent items, files, vault
 * key, web data and notifications. wipe() awaits these steps one after another, each wrapped in
 * quiet(), which turns a failure into a log line so that the next step still runs. A finished
 * wipe() therefore does not prove that everything was removed. The helpers take their shared
 * pointers by value, which keeps those parts alive while a step waits.
 */
#include "app/state/account/local_account_data_cleaner.h"

#include "app/core/errors.h"
#include "app/core/prefs_file.h"
#include "app/platform/crm_device_key_store.h"
#include "app/platform/local_notifications.h"
#include "app/platform/web_profile_data.h"
#include "app/state/recent_items.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>

#include <exception>

namespace zidurez {

namespace {

// The id is encoded so that its characters cannot add a path separator: user "a/b" with folder
// "workspace_tabs" gives "workspace_tabs/YS9i.json". Changing the encoding would leave existing
// files unfound.
QString accountFileName(const QString &folder, const QString &userId) {
    return folder + u'/' +
           QString::fromLatin1(userId.toUtf8().toBase64(QByteArray::Base64UrlEncoding)) +
           QStringLiteral(".json");
}

QString failureText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

void logToConsole(const QString &line) {
    // At most one line a second: a broken disk must not flood the console.
    static QElapsedTimer last;
    // A dropped line does not restart the clock: failures at 0, 400 and 1100 ms print the first
    // and the third.
    if (last.isValid() && last.elapsed() < 1000)
        return;
    last.start();
    qDebug().noquote() << line;
}

QCoro::Task<> removeFileIfPresent(std::shared_ptr<PrefsFolder> folder, QString name) {
    auto located = folder->appPrefsFile(name);
    std::shared_ptr<PrefsFile> file = co_await std::move(located);
    auto exists = file->exists();
    // A file that was never created is normal and must not count as a failure, which would end the
    // deletions after it.
    if (!co_await std::move(exists))
        co_return;
    auto removed = file->remove();
    co_await std::move(removed);
}

QCoro::Task<> removeFolderIfPresent(std::shared_ptr<PrefsFolder> folder, QString name) {
    auto located = folder->appPrefsFile(name);
    std::shared_ptr<PrefsFile> entry = co_await std::move(located);
    // The preferences file object serves only to turn the name into a path; the entry itself is a
    // directory.
    QDir dir(entry->path());
    // removeRecursively() reports failure only by its result, so it is turned into an exception
    // that quiet() can log.
    if (dir.exists() && !dir.removeRecursively())
        throw IoError(QStringLiteral("Couldn't remove the folder ") + name);
}

QCoro::Task<> purgeStore(std::shared_ptr<WorkspaceStore> store, WorkspaceScope scope) {
    auto purge = store->purge(scope);
    co_await std::move(purge);
}

QCoro::Task<> clearRecent(QPointer<RecentItems> recent) {
    // The list is not owned here and may be destroyed before its step comes.
    if (!recent)
        co_return;
    auto clear = recent->clear();
    co_await std::move(clear);
}

QCoro::Task<> removeVaultKey(std::shared_ptr<CrmDeviceKeyStore> keys, QString userId) {
    auto removed = keys->remove(userId);
    co_await std::move(removed);
}

QCoro::Task<> webStep(std::shared_ptr<WebProfileData> data, int which) {
    QCoro::Task<> step = which == 0   ? data->clearCache()
                         : which == 1 ? data->deleteCookies()
                                      : data->removeAllWebsiteData();
    co_await std::move(step);
}

QCoro::Task<> cancelTimerNotifications(std::shared_ptr<LocalNotifications> notifications) {
    for (int id = PlatformLocalAccountDataCleaner::kTimerNotificationFirst;
         id <= PlatformLocalAccountDataCleaner::kTimerNotificationLast; ++id)
        notifications->cancel(id);
    // The co_return makes this a coroutine, so an exception from cancel() is kept in the task and
    // reaches quiet() instead of escaping from wipe().
    co_return;
}

QCoro::Task<> cancelAllNotifications(std::shared_ptr<LocalNotifications> notifications) {
    notifications->cancelAll();
    co_return;
}

// Runs one step; a failure is only a diagnostic line.
QCoro::Task<> quiet(std::function<void(const QString &)> log, QCoro::Task<> step) {
    try {
        // The step's task was created by the caller; whatever it threw comes out at this await,
        // inside the try.
        co_await std::move(step);
    } catch (...) {
        log(QStringLiteral("Limpieza local incompleta: ") + failureText(std::current_exception()));
    }
}

QCoro::Task<> deleteAccountFiles(std::shared_ptr<PrefsFolder> folder, QString userId);

} // namespace

QString workspaceTabsFileName(const QString &userId) {
    return accountFileName(QStringLiteral("workspace_tabs"), userId);
}

QString windowLayoutFileName(const QString &userId) {
    return accountFileName(QStringLiteral("windows"), userId);
}

namespace {
// One step: a failure ends the rest of these deletions.
QCoro::Task<> deleteAccountFiles(std::shared_ptr<PrefsFolder> folder, QString userId) {
    // The first four names are the same for every account on the device; only the last two depend
    // on the user id.
    const QStringList files{QStringLiteral("recent_items.json"), QStringLiteral("ai_signals.json"),
                            QStringLiteral("workflow_zen.json"), QStringLiteral("sync_diag.log"),
                            workspaceTabsFileName(userId), windowLayoutFileName(userId)};
    for (const QString &name : files) {
        auto removed = removeFileIfPresent(folder, name);
        co_await std::move(removed);
    }
    auto webview = removeFolderIfPresent(folder, QStringLiteral("editor-webview2"));
    co_await std::move(webview);
}
} // namespace

PlatformLocalAccountDataCleaner::PlatformLocalAccountDataCleaner(Parts parts)
    : m_parts(std::move(parts)) {
    // quiet() calls the log without testing it, and an empty std::function would throw from its
    // catch block.
    if (!m_parts.log)
        m_parts.log = logToConsole;
}

QCoro::Task<> PlatformLocalAccountDataCleaner::wipe(WorkspaceScope scope,
                                                    std::shared_ptr<WorkspaceStore> store) {
    // The parts are copied into the frame: the cleaner may be released while it runs.
    const Parts parts = m_parts;
    if (store) {
        auto step = quiet(parts.log, purgeStore(store, scope));
        co_await std::move(step);
    }
    {
        auto step = quiet(parts.log, clearRecent(parts.recentItems));
        co_await std::move(step);
    }
    if (parts.folder) {
        // The other accounts' tabs and window layouts stay: only this account's files go.
        auto step = quiet(parts.log, deleteAccountFiles(parts.folder, scope.userId));
        co_await std::move(step);
    }
    if (parts.vaultKeys) {
        // Without its account the remembered vault key opens nothing; it must not outlive it.
        auto step = quiet(parts.log, removeVaultKey(parts.vaultKeys, scope.userId));
        co_await std::move(step);
    }
    if (parts.webData) {
        // Cache, cookies and the remaining website data are separate steps, so a failure in one
        // does not keep the others from running.
        for (int which = 0; which < 3; ++which) {
            auto step = quiet(parts.log, webStep(parts.webData, which));
            co_await std::move(step);
        }
    }
    if (parts.notifications) {
        auto timers = quiet(parts.log, cancelTimerNotifications(parts.notifications));
        co_await std::move(timers);
        // Runs even when cancelling the timer range failed part way, and so covers the ids that
        // loop did not reach.
        auto all = quiet(parts.log, cancelAllNotifications(parts.notifications));
        co_await std::move(all);
    }
}

} // namespace zidurez
