/*
 * Arranges items in wrapping rows. doLayout alone decides where rows break: heightForWidth runs it
 * to measure and setGeometry runs it to place, so the height reported matches the rows laid out at
 * that width. Items that report themselves empty, such as hidden widgets, take no room and no gap.
 * The layout owns its items until takeAt hands them over.
 */
#include "app/ui/mv_wrap_layout.h"

#include <QWidget>

#include <algorithm>

namespace zidurez {

MvWrapLayout::MvWrapLayout(QWidget* parent, int spacing, int runSpacing)
    : QLayout(parent), m_spacing(spacing), m_runSpacing(runSpacing) {
    // Replaces the margins the style would otherwise supply.
    setContentsMargins(0, 0, 0, 0);
}

// takeAt returns null once the list is empty, which ends the loop. Deleting an item does not
// delete the widget it manages.
MvWrapLayout::~MvWrapLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void MvWrapLayout::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* MvWrapLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* MvWrapLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int MvWrapLayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), false); }

// Asks for the width of everything in a single row: items 50 and 60 wide with a spacing of 8 give
// 118 plus margins.
QSize MvWrapLayout::sizeHint() const {
    int w = 0, h = 0;
    bool first = true;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue;
        const QSize s = item->sizeHint();
        w += s.width() + (first ? 0 : m_spacing);
        h = std::max(h, s.height());
        first = false;
    }
    const QMargins m = contentsMargins();
    return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
}

// Wrapping can put each item on its own row, so the width needed is that of the widest minimum,
// not a sum.
QSize MvWrapLayout::minimumSize() const {
    QSize size;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void MvWrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

int MvWrapLayout::doLayout(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    struct Placed {
        QLayoutItem* item;
        QSize size;
    };
    QList<QList<Placed>> rows(1);
    int x = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue;
        // An item wider than the area is cut to its width; the lower bound of 1 covers an area
        // with no width left.
        QSize s = item->sizeHint().boundedTo(QSize(std::max(1, area.width()), QWIDGETSIZE_MAX));
        // The row's width if this item joined it. With an area of 100 and a spacing of 8, items of
        // 40, 40 and 30 give 40, 88 and 126, so the third opens a new row and x restarts at 30.
        const int needed = rows.last().isEmpty() ? s.width() : x + m_spacing + s.width();
        // The first item stays in its row whatever its width, so no row is left empty by a break.
        // Without a positive width nothing wraps.
        if (!rows.last().isEmpty() && needed > area.width() && area.width() > 0) {
            rows.append(QList<Placed>());
            x = s.width();
        } else {
            x = needed;
        }
        rows.last().append(Placed{item, s});
    }
    int y = area.top();
    bool firstRow = true;
    for (const auto& row : rows) {
        if (row.isEmpty()) continue;
        if (!firstRow) y += m_runSpacing;
        firstRow = false;
        int rowWidth = 0, rowHeight = 0;
        for (const auto& p : row) {
            rowWidth += p.size.width();
            rowHeight = std::max(rowHeight, p.size.height());
        }
        rowWidth += m_spacing * (static_cast<int>(row.size()) - 1);
        int cx = area.left();
        const int gaps = static_cast<int>(row.size()) - 1;
        const int room = std::max(0, area.width() - rowWidth);
        // A row with one item has no gap to widen, so it is not spread; this also keeps the
        // division by gaps below from being by zero.
        const bool spread = (m_alignment & Qt::AlignJustify) && gaps > 0;
        // QRect::right() is the last pixel inside the rectangle, one less than left plus width,
        // hence the + 1.
        if (!spread && (m_alignment & Qt::AlignRight)) cx = area.right() + 1 - rowWidth;
        else if (!spread && (m_alignment & Qt::AlignHCenter)) cx = area.left() + (area.width() - rowWidth) / 2;
        int index = 0;
        for (const auto& p : row) {
            if (apply) {
                const int dy = (m_itemAlignment & Qt::AlignTop) ? 0 : (rowHeight - p.size.height()) / 2;
                p.item->setGeometry(QRect(QPoint(cx, y + dy), p.size));
            }
            // Spread rows share the room left between their gaps, the last item ending the row.
            const int extra = spread ? room * (index + 1) / gaps - room * index / gaps : 0;
            // The extra is a difference of running totals, so no pixel is lost to rounding: 10 px
            // over 3 gaps are dealt out as 3, 3 and 4.
            cx += p.size.width() + m_spacing + extra;
            ++index;
        }
        y += rowHeight;
    }
    const QMargins m = contentsMargins();
    // Subtracting the top makes the height independent of where the rectangle lies; its own height
    // is never used.
    return y - area.top() + m.top() + m.bottom();
}

} // namespace zidurez
