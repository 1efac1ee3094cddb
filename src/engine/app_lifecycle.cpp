/*
 * Derives an application's lifecycle state from the engine, the system and its windows, and gives
 * each state its name.
 */
#include "engine/app_lifecycle.h"

namespace zengine {

QString lifecycleStateName(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::Detached:
        return QStringLiteral("detached");
    case AppLifecycleState::Resumed:
        return QStringLiteral("resumed");
    case AppLifecycleState::Inactive:
        return QStringLiteral("inactive");
    case AppLifecycleState::Hidden:
        return QStringLiteral("hidden");
    case AppLifecycleState::Paused:
        return QStringLiteral("paused");
    }
    return QString();
}

AppLifecycleState deriveLifecycleState(bool running, Qt::ApplicationState applicationState,
                                       bool anyWindowVisible, bool anyWindowActive)
{
    // The order of the checks sets the priority: a suspended application with a visible, active
    // window is Paused, not Resumed.
    if (!running) {
        return AppLifecycleState::Detached;
    }
    if (applicationState == Qt::ApplicationSuspended) {
        return AppLifecycleState::Paused;
    }
    if (!anyWindowVisible || applicationState == Qt::ApplicationHidden) {
        return AppLifecycleState::Hidden;
    }
    // Both must hold: an active window in an inactive application gives Inactive.
    if (anyWindowActive && applicationState == Qt::ApplicationActive) {
        return AppLifecycleState::Resumed;
    }
    return AppLifecycleState::Inactive;
}

} // namespace zengine
