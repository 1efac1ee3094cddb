#include "app/ui/mv_route.h"

#include <QKeyEvent>

namespace zidurez {

void mvSetUpRouteBarrier(QWidget* barrier, QWidget* window, const QString& objectName, const QString& label) {
    barrier->setObjectName(objectName);
    barrier->setAccessibleName(label);
    barrier->setFocusPolicy(Qt::StrongFocus);
    barrier->setAttribute(Qt::WA_NoMousePropagation);
    window->installEventFilter(barrier);
}

bool mvIsRouteDismissKey(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) return false;
    event->accept();
    return true;
}

bool mvRouteFollowsWindow(QWidget* barrier, QObject* watched, QEvent* event) {
    if (watched != barrier->parentWidget() || event->type() != QEvent::Resize) return false;
    barrier->setGeometry(barrier->parentWidget()->rect());
    return true;
}

} // namespace zidurez
