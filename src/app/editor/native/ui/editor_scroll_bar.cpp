/*
 * Each paint records the handle rectangle and end states, and a range change is dropped while
 * recomputing them gives the same look.
 */
#include "app/editor/native/ui/editor_scroll_bar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace zidurez {

EditorScrollBar::EditorScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent) {}

void EditorScrollBar::sliderChange(SliderChange change) {
    // Before the first paint there is no look to compare with, so the change passes through; value
    // changes are not filtered.
    if (change == SliderRangeChange && m_painted && look() == *m_painted)
        return;
    QScrollBar::sliderChange(change);
}

void EditorScrollBar::paintEvent(QPaintEvent *event) {
    m_painted = look();
    QScrollBar::paintEvent(event);
}

EditorScrollBar::Look EditorScrollBar::look() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
            value() == minimum(), value() == maximum()};
}

} // namespace zidurez
