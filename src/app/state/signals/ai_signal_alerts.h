#pragma once

// What a controller does with a new AI signal that needs the user: the device notification it
// raises and the preference that can switch those alerts off. A controller starts silent (no
// preference, the notifications that show nothing); the main window's workspace frame installs
// the real ones.

#include <QString>
#include <memory>

namespace zidurez {

class AiSignalNotifications;
class AiSignalPrefs;
class ZidurezController;

void setAiSignalNotifications(ZidurezController &controller, std::shared_ptr<AiSignalNotifications> notifications);
void setAiSignalPrefs(ZidurezController &controller, AiSignalPrefs *prefs);
// The installed notifications (the silent ones when none was installed), never null.
std::shared_ptr<AiSignalNotifications> aiSignalNotifications(ZidurezController &controller);
AiSignalPrefs *aiSignalPrefs(ZidurezController &controller);

// Shows the alert unless preferences are attached and switched off.
void showAiSignalAlert(ZidurezController &controller, const QString &title, const QString &body, const QString &key);

} // namespace zidurez
