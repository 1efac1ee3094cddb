#include "app/ui/mv_bare_scroll.h"

#include <QAbstractScrollArea>
#include <QPalette>
#include <QScrollArea>

namespace zidurez {

void mvMakeBareScroll(QScrollArea* scroll, const QString& objectName) {
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mvClearScrollBackground(scroll);
    scroll->viewport()->setAutoFillBackground(false);
}

void mvClearScrollBackground(QAbstractScrollArea* scroll) {
    // The viewport and the content a scroll area makes fill themselves with the window colour.
    QPalette palette = scroll->palette();
    palette.setBrush(QPalette::Window, Qt::transparent);
    scroll->setPalette(palette);
}

} // namespace zidurez
