#pragma once

#include <QString>
#include <Qt>

namespace zengine {

// Where an engine's application stands:
// - resumed: one of its windows is shown and is the active window of an active application;
// - inactive: shown, but not in front (another window or application has the focus);
// - hidden: none of its windows is on screen (all hidden or minimised), or the application is hidden;
// - paused: the system has suspended the application;
// - detached: the engine is not running its application (not started yet, or shut down).
enum class AppLifecycleState { Detached, Resumed, Inactive, Hidden, Paused };

QString lifecycleStateName(AppLifecycleState state);

AppLifecycleState deriveLifecycleState(bool running, Qt::ApplicationState applicationState,
                                       bool anyWindowVisible, bool anyWindowActive);

} // namespace zengine
