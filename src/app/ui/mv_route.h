#pragma once

#include <QWidget>

class QEvent;
class QKeyEvent;

namespace zidurez {

// What the kit's in-window routes (dialogs, pop-ups) share: a barrier widget over the whole window that
// takes the focus, keeps clicks from the window below, follows the window's size and closes on Escape.

// Makes `barrier` such a barrier over `window`: named `objectName`, announced as `label`, and watching
// the window's resizes through its own event filter.
void mvSetUpRouteBarrier(QWidget* barrier, QWidget* window, const QString& objectName, const QString& label);

// True (and the event accepted) for a plain Escape, which dismisses a route.
bool mvIsRouteDismissKey(QKeyEvent* event);

// True when `event` on `watched` is a resize of the barrier's window; the barrier then covers the window
// again and the caller places its page.
bool mvRouteFollowsWindow(QWidget* barrier, QObject* watched, QEvent* event);

// The innermost `Route` that is `inside` or holds it, or null.
template <typename Route>
Route* mvEnclosingRoute(const QWidget* inside) {
    for (const QWidget* w = inside; w; w = w->parentWidget())
        if (auto* route = qobject_cast<Route*>(const_cast<QWidget*>(w))) return route;
    return nullptr;
}

} // namespace zidurez
