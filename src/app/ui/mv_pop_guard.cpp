#include "app/ui/mv_pop_guard.h"

#include "app/ui/mv_route.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace zidurez {

// Held by its page where it has one: a page the route makes again takes its guard with it.
MvPopGuard::MvPopGuard(MvRouteBarrier *route, QWidget *page, std::function<void()> onAttempt)
    : QObject(page ? static_cast<QObject *>(page) : route), m_route(route), m_page(page), m_onAttempt(std::move(onAttempt)) {}

MvPopGuard *MvPopGuard::install(MvRouteBarrier *route, QWidget *page, std::function<void()> onAttempt) {
    if (!route)
        return nullptr;
    auto *guard = new MvPopGuard(route, page, std::move(onAttempt));
    route->installEventFilter(guard);
    return guard;
}

void MvPopGuard::attempt() {
    auto *route = qobject_cast<MvRouteBarrier *>(m_route.data());
    if (!route || route->isPopped() || !m_onAttempt)
        return;
    // A copy: the callback may pop the route, which ends this guard later.
    const std::function<void()> onAttempt = m_onAttempt;
    onAttempt();
}

bool MvPopGuard::eventFilter(QObject *watched, QEvent *event) {
    if (!m_route || watched != m_route.data())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        // Key presses the page leaves unhandled travel up to the barrier, which would pop on Escape.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            key->accept();
            attempt();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        const bool onPage = m_page && m_page->isVisible() && m_page->geometry().contains(press->position().toPoint());
        if (!onPage) {
            press->accept();
            attempt();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zidurez
