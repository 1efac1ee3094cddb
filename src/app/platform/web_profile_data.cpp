/*
 * Deletes what the embedded web engine has written to disk, working on two folders whose paths are
 * settled once in the constructor. An empty path means there is no such location, and the
 * operations then finish without touching anything. The file work runs inside the coroutine bodies
 * without suspending, and a failed removal surfaces as an IoError to whoever awaits the task.
 */
#include "app/platform/web_profile_data.h"

#include "app/core/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zidurez {

namespace {
const QString kEngineFolder = QStringLiteral("QtWebEngine");

void removeFolder(const QString &path) {
    QDir dir(path);
    if (dir.exists() && !dir.removeRecursively())
        throw IoError(QStringLiteral("Couldn't remove the web data folder"));
}
} // namespace

DiskWebProfileData::DiskWebProfileData(QString dataRoot, QString cacheRoot) {
    if (dataRoot.isEmpty())
        dataRoot = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (cacheRoot.isEmpty())
        cacheRoot = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // An empty root must stay empty: joined with the folder name it would give "/QtWebEngine", a
    // folder at the root of the file system.
    m_profiles = dataRoot.isEmpty() ? QString() : dataRoot + u'/' + kEngineFolder;
    m_cache = cacheRoot.isEmpty() ? QString() : cacheRoot + u'/' + kEngineFolder;
}

QCoro::Task<> DiskWebProfileData::clearCache() {
    if (!m_cache.isEmpty())
        removeFolder(m_cache);
    co_return;
}

QCoro::Task<> DiskWebProfileData::deleteCookies() {
    if (m_profiles.isEmpty())
        co_return;
    const QFileInfoList profiles =
        QDir(m_profiles).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &profile : profiles) {
        // SQLite keeps its rollback journal beside the database, so both files go.
        for (const QString &name : {QStringLiteral("Cookies"), QStringLiteral("Cookies-journal")}) {
            QFile file(profile.filePath() + u'/' + name);
            if (file.exists() && !file.remove())
                throw IoError(QStringLiteral("Couldn't remove the web view's cookies"));
        }
    }
}

QCoro::Task<> DiskWebProfileData::removeAllWebsiteData() {
    if (!m_profiles.isEmpty())
        removeFolder(m_profiles);
    co_return;
}

} // namespace zidurez
