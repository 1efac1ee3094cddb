#include "app/ui/mv_bare_scroll.h"

#include <QScrollArea>

namespace zidurez {

void mvMakeBareScroll(QScrollArea* scroll, const QString& objectName) {
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
}

} // namespace zidurez
