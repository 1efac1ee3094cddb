#include "app/state/tab_shortcuts.h"

#include <QKeyEvent>

#include <cmath>

namespace zidurez {

namespace {
constexpr double kTabsMinWidth = 640;
}

TabKeyDecision decideTabKey(const QKeyEvent &event, const TabKeyContext &context) {
    const TabKeyDecision notHandled{TabKeyAction::notHandled};
    const TabKeyDecision handled{TabKeyAction::handled};
    // A key press, or the shortcut check the window makes before it: the answer tells whether the
    // window's own shortcuts may take the key.
    if ((event.type() != QEvent::KeyPress && event.type() != QEvent::ShortcutOverride) || !context.mounted)
        return notHandled;

    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool command = mods & (Qt::ControlModifier | Qt::MetaModifier);
    const bool control = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool alt = mods & Qt::AltModifier;
    const int key = event.key();

    const bool isClose = key == Qt::Key_W && command && !shift && !alt;
    // The close combination never reaches the window's own close while a dialog covers the
    // workspace, nor while it is held down (one tab per press, never the window after it); in the
    // main window it never does (closing the main window quits the application).
    if (isClose && (context.covered || event.isAutoRepeat()))
        return handled;
    if (!(context.windowWidth >= kTabsMinWidth) || context.tabCount < 2)
        return isClose && !context.viewWindow ? handled : notHandled;
    if (context.covered)
        return notHandled;
    if (isClose) {
        if (context.homeActive)
            return context.viewWindow ? notHandled : handled;
        // Holding the keys down closes one tab, not one per repeat.
        return event.isAutoRepeat() ? handled : TabKeyDecision{TabKeyAction::closeActive};
    }
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && control) {
        if (context.inlineFormBusy)
            return handled;
        const bool back = shift || key == Qt::Key_Backtab;
        return {back ? TabKeyAction::cycleBackward : TabKeyAction::cycleForward};
    }
    if (key >= Qt::Key_1 && key <= Qt::Key_9 && command && !shift && !alt && !(mods & Qt::KeypadModifier)) {
        if (context.inlineFormBusy)
            return handled;
        if (key == Qt::Key_9)
            return {TabKeyAction::activateLast};
        return {TabKeyAction::activateIndex, key - Qt::Key_1};
    }
    return notHandled;
}

} // namespace zidurez
