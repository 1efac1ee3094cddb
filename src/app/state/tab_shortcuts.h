#pragma once

class QKeyEvent;

namespace zidurez {

// What the workspace frame knows when a key reaches its tabs.
struct TabKeyContext {
    bool mounted = true;
    // Logical pixels; a width that is not a number counts as narrow.
    double windowWidth = 0;
    int tabCount = 1;
    // A dialog or sheet covers the workspace.
    bool covered = false;
    bool homeActive = true;
    // An extra view window, whose own close command takes Command/Control+W on the home tab.
    bool viewWindow = false;
    // Unsaved input of an inline group form: the tab keys are swallowed.
    bool inlineFormBusy = false;
};

enum class TabKeyAction {
    notHandled,
    handled, // consumed without effect
    closeActive,
    cycleForward,
    cycleBackward,
    activateIndex,
    activateLast,
};

struct TabKeyDecision {
    TabKeyAction action = TabKeyAction::notHandled;
    int index = -1; // for activateIndex
};

// The tab shortcuts: Command/Control+W closes the active tab, Control+Tab and Control+Shift+Tab
// cycle with wrap-around, Command/Control+1…8 pick a position (1 is home) and +9 the last tab.
// `event` is a key press, or the shortcut override the window sends before it: what is handled
// there must not reach the window's own shortcuts.
TabKeyDecision decideTabKey(const QKeyEvent &event, const TabKeyContext &context);

} // namespace zidurez
