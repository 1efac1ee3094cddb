/*
 * Decides whether a newer or a mandatory version exists and keeps the state that the update banner
 * and its messages are drawn from. The timer, a resume or a caller enters through check(), which
 * lets one _runCheck() run at a time; that run loads the put-offs, finds the installed version,
 * asks the sources in order and stores the outcome in m_info and m_required. snooze() and update()
 * act on that stored outcome, and changed() tells listeners to read it again. The controller may
 * be destroyed during a wait, so members are used afterwards only once a QPointer has been tested.
 */
#include "app/state/account/app_update_controller.h"

#include "app/core/detach.h"
#include "app/core/prefs_file.h"
#include "app/platform/external_links.h"
#include "app/platform/mac_updater.h"

#include <QCoreApplication>
#include <QTimer>

namespace zidurez {

// ---- snoozes -------------------------------------------------------------------------------------

FileSnoozeStore::FileSnoozeStore(std::shared_ptr<PrefsFolder> folder) : m_folder(std::move(folder)) {}

// A wrong overall shape gives an empty map, while a moment that does not parse drops only its own
// entry, so one odd line does not lose the other put-offs.
SnoozeMap FileSnoozeStore::fromJson(const Json &value) {
    SnoozeMap snoozed;
    if (!value.is_object())
        return snoozed;
    const auto entries = value.find("snoozed");
    if (entries == value.end() || !entries->is_object())
        return snoozed;
    for (auto it = entries->begin(); it != entries->end(); ++it) {
        const QString text = it.value().is_string()
                                 ? toQString(it.value().get<std::string>())
                                 : jsonQText(it.value());
        if (const std::optional<DateTime> until = DateTime::tryParse(text))
            snoozed.insert(toQString(it.key()), *until);
    }
    return snoozed;
}

QCoro::Task<SnoozeMap> FileSnoozeStore::load() {
    // The local copy keeps the folder alive through the wait even if the store is released
    // meanwhile.
    std::shared_ptr<PrefsFolder> folder = m_folder;
    try {
        auto read = readPrefsJson(folder, QString::fromLatin1(kFileName));
        const std::optional<Json> stored = co_await std::move(read);
        co_return stored ? fromJson(*stored) : SnoozeMap{};
    } catch (...) {
        co_return SnoozeMap{};
    }
}

QCoro::Task<> FileSnoozeStore::save(SnoozeMap snoozed) {
    std::shared_ptr<PrefsFolder> folder = m_folder;
    auto write = savePrefsJson(folder, QString::fromLatin1(kFileName), [snoozed]() -> std::optional<Json> {
        // QHash has no fixed order; sorting adds the versions in a stable one.
        QStringList versions = snoozed.keys();
        versions.sort();
        Json entries = Json::object();
        for (const QString &version : versions) {
            // The instant stays the same to the millisecond; passing false gives it in local time,
            // which is the form the file keeps.
            const DateTime until = DateTime::fromMillisecondsSinceEpoch(
                snoozed.value(version).millisecondsSinceEpoch(), false);
            entries[version.toStdString()] = until.toIso8601String();
        }
        Json file = Json::object();
        file["snoozed"] = std::move(entries);
        return file;
    });
    co_await std::move(write);
}

QString kAskAdminForUpdate() {
    return QCoreApplication::translate("AppUpdateController", "Ask your administrator for the update.");
}

// The caller owns the result and must accept null. Parts::updater only watches it through a
// QPointer, so the owner has to keep it for as long as updates should go through it.
std::unique_ptr<MacUpdater> macUpdaterForCurrentPlatform(zengine::BinaryMessenger *messenger) {
    if (buildDistribution() != ZidurezDistribution::direct)
        return nullptr;
    return std::make_unique<MacUpdater>(messenger);
}

QCoro::Task<std::optional<AppVersion>> installedAppVersion() {
    const BuildVersion running = BuildVersion::current();
    co_return AppVersion::tryParse(running.version, running.build);
}

// Both arguments are taken by value so that they live in the coroutine's frame while the browser
// is being asked.
QCoro::Task<bool> openUpdateUrl(ExternalLinks links, QUrl url) {
    auto open = links.open(url.toString(QUrl::FullyEncoded));
    co_return co_await std::move(open);
}

// ---- controller ----------------------------------------------------------------------------------

AppUpdateController::AppUpdateController(Parts parts, QObject *parent)
    : QObject(parent), m_parts(std::move(parts)) {}

AppUpdateController::~AppUpdateController() {
    dispose();
}

std::unique_ptr<AppUpdateController> AppUpdateController::forCurrentPlatform(const QString &baseUrl,
                                                                             Parts parts) {
    const ZidurezDistribution distribution = buildDistribution();
    // Sources already in `parts` are replaced here; the other parts pass through, except the
    // updater of a store build.
    parts.sources = selectAppUpdateSources(baseUrl, distribution, appUpdatePlatformName());
    if (parts.sources.isEmpty())
        return nullptr;
    if (distribution == ZidurezDistribution::store)
        parts.updater.clear();
    return std::make_unique<AppUpdateController>(std::move(parts));
}

void AppUpdateController::start() {
    if (m_disposed)
        return;
    detach(check());
    // The callback holds a bare `this`, so the handle is a member that dispose() resets before the
    // controller goes away.
    m_timer = m_parts.clock->periodic(kCheckInterval, [this] { detach(check()); });
}

void AppUpdateController::onResume() {
    if (m_disposed)
        return;
    // With a last check at 08:00, a resume at 19:59 does nothing and one at 20:00 checks, because
    // exactly 12 hours is no longer less than the interval.
    if (m_lastCheck && m_parts.clock->now() - *m_lastCheck < kCheckInterval)
        return;
    detach(check());
}

QCoro::Task<> AppUpdateController::check() {
    QPointer<AppUpdateController> self(this);
    auto run = m_check.run([self]() -> QCoro::Task<> {
        // The inner lambda captures nothing, so its coroutine does not refer to a closure that is
        // already destroyed.
        if (!self)
            return []() -> QCoro::Task<> { co_return; }();
        return self->_runCheck();
    });
    co_await std::move(run);
}

QCoro::Task<> AppUpdateController::_runCheck() {
    QPointer<AppUpdateController> self(this);
    try {
        // Set before the first wait, so a check that fails also counts towards the 12 hours in
        // onResume().
        m_lastCheck = m_parts.clock->now();
        // If load() throws, the check ends with the flag still false and the next check reads
        // again.
        if (!m_snoozesLoaded && m_parts.snoozes) {
            std::shared_ptr<SnoozeStore> store = m_parts.snoozes;
            auto load = store->load();
            SnoozeMap loaded = co_await std::move(load);
            if (!self)
                co_return;
            // Put-offs made while the file was read stay.
            for (auto it = loaded.cbegin(); it != loaded.cend(); ++it) {
                if (!m_snoozed.contains(it.key()))
                    m_snoozed.insert(it.key(), it.value());
            }
            m_snoozesLoaded = true;
        }
        if (!m_installed && m_parts.installedVersion) {
            auto read = m_parts.installedVersion();
            std::optional<AppVersion> installed = co_await std::move(read);
            if (!self)
                co_return;
            m_installed = installed;
        }
        if (!m_installed || m_disposed)
            co_return;
        // Only a positive answer is kept; after a false one the next check asks again.
        if (m_parts.updater && !m_hostUpdaterAvailable) {
            QPointer<MacUpdater> updater = m_parts.updater;
            bool available = false;
            try {
                auto ask = updater->isAvailable();
                available = co_await std::move(ask);
            } catch (...) {
                available = false;
            }
            if (!self)
                co_return;
            m_hostUpdaterAvailable = available;
        }
        const AppVersion installed = *m_installed;
        // The loop runs over a copy, since its iterators must stay valid if the controller is
        // destroyed during a fetch.
        const QList<std::shared_ptr<AppUpdateSource>> sources = m_parts.sources;
        std::optional<AppUpdateInfo> found;
        // The first source with an answer wins, even when its version is not newer; a failing or
        // empty one passes the turn on.
        for (const std::shared_ptr<AppUpdateSource> &source : sources) {
            try {
                auto fetch = source->fetch(installed);
                found = co_await std::move(fetch);
            } catch (...) {
                found.reset();
            }
            if (!self)
                co_return;
            if (found)
                break;
        }
        if (m_disposed)
            co_return;
        // With 1.4.0 installed, a latest of 1.6.0 and a minimum of 1.5.0 is available and
        // required; a minimum of 1.4.0 leaves it optional. When nothing newer is found, an earlier
        // offer is cleared.
        const bool available = found && found->latest > installed;
        m_info = available ? found : std::nullopt;
        m_required = available && found->minimumSupported && installed < *found->minimumSupported;
        // Listeners hear of it on the next turn, outside the caller's work.
        QTimer::singleShot(0, this, [this] {
            // The timer is bound to this object and cannot fire after its destruction; the flag
            // covers a controller that is disposed but still exists.
            if (!m_disposed)
                Q_EMIT changed();
        });
    } catch (...) {
        // A check that could not run leaves the update state as it was.
    }
}

// The end is exclusive: at the stored moment itself the version counts as no longer put off. A
// newer version has its own key, so it is shown despite an older put-off.
bool AppUpdateController::isSnoozed(const AppVersion &version) const {
    const auto it = m_snoozed.constFind(version.toString());
    if (it == m_snoozed.constEnd())
        return false;
    return m_parts.clock->now().isBefore(*it);
}

bool AppUpdateController::showBanner() const {
    if (!m_info || m_required)
        return false;
    if (readyToRestart())
        return true;
    return !isSnoozed(m_info->latest);
}

// m_info is set only after the stored put-offs were merged, so the save below does not overwrite
// entries that were never read.
QCoro::Task<> AppUpdateController::snooze() {
    if (!m_info || m_required || m_disposed)
        co_return;
    const DateTime now = m_parts.clock->now();
    m_snoozed.insert(m_info->latest.toString(), now + kSnoozeFor);
    // Expired entries are dropped so the file does not keep growing; the one just added ends 24
    // hours from now and stays.
    for (auto it = m_snoozed.begin(); it != m_snoozed.end();) {
        if (!now.isBefore(*it))
            it = m_snoozed.erase(it);
        else
            ++it;
    }
    // Emitted before the save, so the banner goes without waiting for the disk.
    Q_EMIT changed();
    if (!m_parts.snoozes)
        co_return;
    std::shared_ptr<SnoozeStore> store = m_parts.snoozes;
    auto save = store->save(m_snoozed);
    co_await std::move(save);
}

QCoro::Task<> AppUpdateController::update() {
    if (!m_info || m_disposed)
        co_return;
    QPointer<AppUpdateController> self(this);
    // Copied because a check finishing during a wait may replace or clear m_info.
    const AppUpdateInfo info = *m_info;
    m_message.reset();
    if (QPointer<MacUpdater> updater = m_parts.updater) {
        bool handled = false;
        try {
            auto ask = updater->checkForUpdates();
            handled = co_await std::move(ask);
        } catch (...) {
            handled = false;
        }
        // An updater that took over ends the work here; a refusal or failure falls through to the
        // link.
        if (!self || handled)
            co_return;
    }
    if (!info.link) {
        m_message = kAskAdminForUpdate();
        Q_EMIT changed();
        co_return;
    }
    bool opened = false;
    if (m_parts.openUrl) {
        try {
            auto open = m_parts.openUrl(*info.link);
            opened = co_await std::move(open);
        } catch (...) {
            opened = false;
        }
    }
    if (opened || !self || m_disposed)
        co_return;
    m_message = QCoreApplication::translate("AppUpdateController",
                                            "Couldn't open the link. Open it from %1.")
                    .arg(info.link->host());
    Q_EMIT changed();
}

QCoro::Task<> AppUpdateController::restartToUpdate() {
    // No in-app installer on this platform: nothing is ever ready to restart.
    co_return;
}

// Can be called repeatedly, and the destructor calls it too. A check still running sees the flag
// and leaves before it changes m_info.
void AppUpdateController::dispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    m_timer.reset();
}

} // namespace zidurez
