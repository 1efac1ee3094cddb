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
    if (event.type() != QEvent::KeyPress)
        return notHandled;
    if (!context.mounted || !(context.windowWidth >= kTabsMinWidth) || context.tabCount < 2)
        return notHandled;

    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool command = mods & (Qt::ControlModifier | Qt::MetaModifier);
    const bool control = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool alt = mods & Qt::AltModifier;
    const int key = event.key();

    const bool isClose = key == Qt::Key_W && command && !shift && !alt;
    if (context.covered)
        return isClose ? handled : notHandled;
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
