#pragma once

#include "app/core/clock.h"
#include "app/core/single_flight.h"
#include "app/data/app_update_sources.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zengine {
class BinaryMessenger;
}

namespace zidurez {

class MacUpdater;
class PrefsFolder;

// The put-off versions: full version text → the moment until which it is put off.
using SnoozeMap = QHash<QString, DateTime>;

class SnoozeStore {
public:
    virtual ~SnoozeStore() = default;
    // Never fails: an unusable store reads as nothing put off.
    virtual QCoro::Task<SnoozeMap> load() = 0;
    // Never fails.
    virtual QCoro::Task<> save(SnoozeMap snoozed) = 0;
};

// "app_update.json": {"snoozed": {version text: local ISO-8601 moment}}.
class FileSnoozeStore final : public SnoozeStore {
public:
    static constexpr const char *kFileName = "app_update.json";

    explicit FileSnoozeStore(std::shared_ptr<PrefsFolder> folder);
    QCoro::Task<SnoozeMap> load() override;
    QCoro::Task<> save(SnoozeMap snoozed) override;

    // The reading rules of the file's JSON (exposed for the tests of odd files).
    static SnoozeMap fromJson(const Json &value);

private:
    std::shared_ptr<PrefsFolder> m_folder;
};

class ExternalLinks;

// The engine's host updater client: none for a store build, whose updates come from the store.
std::unique_ptr<MacUpdater> macUpdaterForCurrentPlatform(zengine::BinaryMessenger *messenger);

// "Ask your administrator for the update." in the current language.
QString kAskAdminForUpdate();

// The running package's version with its build number (BuildVersion::current()).
QCoro::Task<std::optional<AppVersion>> installedAppVersion();
// Opens an update link in the browser; true when it was opened.
QCoro::Task<bool> openUpdateUrl(ExternalLinks links, QUrl url);

// Finds out whether a newer version exists and whether the running one is still supported, and
// offers the update: asks its sources in turn at start, every 12 hours and on a resume 12 hours or
// more after the last check. A found version can be put off for 24 hours; a required one cannot.
class AppUpdateController : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kCheckInterval{43200};
    static constexpr std::chrono::seconds kSnoozeFor{86400};

    struct Parts {
        QList<std::shared_ptr<AppUpdateSource>> sources;
        QPointer<MacUpdater> updater; // the host's updater, when the build has one
        std::shared_ptr<SnoozeStore> snoozes;
        // The installed version (none: unknown yet, asked again at the next check).
        std::function<QCoro::Task<std::optional<AppVersion>>()> installedVersion;
        // Opens a link in the browser; true when it was opened.
        std::function<QCoro::Task<bool>(QUrl)> openUrl;
        Clock *clock = nullptr; // must outlive the controller
    };

    explicit AppUpdateController(Parts parts, QObject *parent = nullptr);
    ~AppUpdateController() override;

    // None without sources (no base URL, or no release published for this platform).
    static std::unique_ptr<AppUpdateController> forCurrentPlatform(const QString &baseUrl,
                                                                   Parts parts);

    void start();
    // Runs one check, or joins the one in flight. Never fails.
    QCoro::Task<> check();
    void onResume();
    QCoro::Task<> snooze();
    QCoro::Task<> update();
    // Completes an in-app installer's update; there is none on this platform.
    QCoro::Task<> restartToUpdate();
    void dispose();

    const std::optional<AppUpdateInfo> &updateInfo() const { return m_info; }
    bool required() const { return m_required; }
    const std::optional<QString> &message() const { return m_message; }
    const std::optional<AppVersion> &installed() const { return m_installed; }
    bool hostUpdaterAvailable() const { return m_hostUpdaterAvailable; }
    std::optional<DateTime> lastCheck() const { return m_lastCheck; }
    const SnoozeMap &snoozed() const { return m_snoozed; }
    bool isSnoozed(const AppVersion &version) const;
    bool showBanner() const;
    bool readyToRestart() const { return false; }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> _runCheck();

    Parts m_parts;
    std::optional<AppVersion> m_installed;
    bool m_hostUpdaterAvailable = false;
    std::optional<AppUpdateInfo> m_info;
    bool m_required = false;
    SnoozeMap m_snoozed;
    bool m_snoozesLoaded = false;
    std::optional<QString> m_message;
    std::optional<DateTime> m_lastCheck;
    std::unique_ptr<TimerHandle> m_timer;
    SingleFlight<void> m_check;
    bool m_disposed = false;
};

} // namespace zidurez
