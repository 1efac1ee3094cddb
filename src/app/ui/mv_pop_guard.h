#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace zidurez {

class MvRouteBarrier;

// Makes a route ask before it goes: Escape and a press on the barrier outside `page` call
// `onAttempt` instead of popping the route (a form with unsaved work asks, then pops it itself).
// Calls to pop() are not guarded. The guard lives as long as the route.
class MvPopGuard : public QObject {
    Q_OBJECT
public:
    static MvPopGuard *install(MvRouteBarrier *route, QWidget *page, std::function<void()> onAttempt);

    // A leave attempt that did not come through the barrier (a press the page itself takes).
    void attempt();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MvPopGuard(MvRouteBarrier *route, QWidget *page, std::function<void()> onAttempt);

    // Held as a plain widget: the guard is a child of the route and still hears events while the
    // route's widget part is being destroyed.
    QPointer<QWidget> m_route;
    QPointer<QWidget> m_page;
    std::function<void()> m_onAttempt;
};

} // namespace zidurez
