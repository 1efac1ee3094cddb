#pragma once

#include "app/state/controller/controller_services.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace zidurez {

class CrmDeviceKeyStore;
class LocalNotifications;
class PrefsFolder;
class RecentItems;
class WebProfileData;

// The per-account files of the device preference folder, named by the base64url form (padded) of
// the account's user id: its workspace tabs and its view-window layout.
QString workspaceTabsFileName(const QString &userId);
QString windowLayoutFileName(const QString &userId);

// Erases what this computer keeps of an account after the account has been deleted on the server.
// Works through a fixed list of steps, one after another; a failing step is logged (never shown)
// and the next step still runs. What belongs to other accounts and the device-wide preferences
// (scale, language, handedness, sounds, onboarding, update snoozes, editor choice) stay.
class PlatformLocalAccountDataCleaner final : public LocalDataCleaner {
public:
    // The notification ids of the shared timer's scheduled phase ends.
    static constexpr int kTimerNotificationFirst = 7300;
    static constexpr int kTimerNotificationLast = 7323;

    struct Parts {
        std::shared_ptr<PrefsFolder> folder;           // the application-support folder
        QPointer<RecentItems> recentItems;             // the engine's recent items
        std::shared_ptr<CrmDeviceKeyStore> vaultKeys;  // the remembered vault keys
        std::shared_ptr<WebProfileData> webData;       // the in-app web view's stored data
        std::shared_ptr<LocalNotifications> notifications;
        // Receives the diagnostic line of a failed step (default: the debug console).
        std::function<void(const QString &)> log;
    };

    explicit PlatformLocalAccountDataCleaner(Parts parts);

    // Every step runs even when an earlier one failed; never throws. Missing parts skip their step.
    QCoro::Task<> wipe(WorkspaceScope scope, std::shared_ptr<WorkspaceStore> store) override;

private:
    Parts m_parts;
};

} // namespace zidurez
