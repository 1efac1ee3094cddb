/*
 * Lays out a row whose side cells are centred on the body's closed height and drift towards the
 * title line as the list inside the body opens. Markers inside the body find the row by walking up
 * their parents when shown, and leave it when hidden, moved or destroyed. plan() does all the
 * arithmetic without moving anything; the size queries and setGeometry() both use it. Since the
 * markers' heights and places depend on the body's layout, setGeometry() places the body first and
 * then plans again. Changes to cells or markers go through invalidate(), which drops the cached
 * heights.
 */
#include "app/presentation/flow/workflow_zen_row.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QWidgetItem>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zidurez {

// ---- markers -------------------------------------------------------------------------------------

ZenRowMarker::ZenRowMarker(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
}

ZenRowMarker::~ZenRowMarker() { detach(); }

// Gives 0 until the first resize, because the current width means nothing before a layout.
double ZenRowMarker::wantedHeight() const {
    if (!m_measured)
        return 0;
    return hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height();
}

bool ZenRowMarker::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::Show:
        attach();
        break;
    case QEvent::Hide:
        detach();
        break;
    // The old row must forget the marker before a new one is looked up. A marker that is not
    // visible now attaches at its next Show event.
    case QEvent::ParentChange:
        detach();
        if (isVisible())
            attach();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void ZenRowMarker::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Only recorded, without invalidating the row: this event can arrive while the row is placing
    // its body, and the second plan there reads the new height.
    m_measured = height();
}

void ZenRowMarker::attach() {
    ZenAnchoredRow *found = nullptr;
    // Starts at the parent and stops at the first match, so with nested rows the marker belongs to
    // the innermost one. Finding none leaves it detached.
    for (QWidget *w = parentWidget(); w && !found; w = w->parentWidget())
        found = qobject_cast<ZenAnchoredRow *>(w->layout());
    if (found == m_row)
        return;
    detach();
    m_row = found;
    if (found)
        found->_register(this);
}

void ZenRowMarker::detach() {
    if (ZenAnchoredRow *row = m_row) {
        // Cleared before the call, so a detach() arriving from inside it does nothing. As a
        // QPointer, m_row is already null if the row was destroyed first.
        m_row = nullptr;
        row->_unregister(this);
    }
}

void ZenRowMarker::relayoutRow() {
    if (m_row)
        m_row->invalidate();
}

ZenRowLine::ZenRowLine(QWidget *child, double lineHeight, QWidget *parent)
    : ZenRowMarker(child, parent), m_lineHeight(lineHeight) {}

void ZenRowLine::setLineHeight(double height) {
    if (height == m_lineHeight)
        return;
    m_lineHeight = height;
    relayoutRow();
}

ZenRowGap::ZenRowGap(QWidget *child, double progress, QWidget *parent)
    : ZenRowMarker(child, parent), m_progress(progress) {}

void ZenRowGap::setProgress(double progress) {
    // An unchanged value costs nothing, while a changed one makes the row drop its cached heights
    // and lay out again.
    if (progress == m_progress)
        return;
    m_progress = progress;
    relayoutRow();
}

// ---- the row -------------------------------------------------------------------------------------

ZenAnchoredRow::ZenAnchoredRow(QWidget *parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

ZenAnchoredRow::~ZenAnchoredRow() {
    // The layout owns its items but not the widgets in them, which belong to the parent widget.
    for (const Item &entry : m_items)
        delete entry.item;
}

// Takes the place of QLayout::addWidget, which carries no cell data: a widget added through a
// QLayout pointer arrives in addItem() and becomes a plain side cell.
void ZenAnchoredRow::addWidget(QWidget *widget, ZenRowCell cell) {
    addChildWidget(widget);
    m_items.append(Item{new QWidgetItemV2(widget), cell});
    invalidate();
}

void ZenAnchoredRow::addItem(QLayoutItem *item) {
    m_items.append(Item{item, {}});
    m_heights.clear();
}

void ZenAnchoredRow::invalidate() {
    // The base call asks for a new layout, so heights from before the change have to be gone by
    // then.
    m_heights.clear();
    QLayout::invalidate();
}

QLayoutItem *ZenAnchoredRow::itemAt(int index) const {
    // Code that walks a QLayout counts up until it gets null, so an index out of range must return
    // null.
    return index >= 0 && index < m_items.size() ? m_items.at(index).item : nullptr;
}

QLayoutItem *ZenAnchoredRow::takeAt(int index) {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    // The caller now owns the item. The stored offset goes too, since its key would otherwise
    // outlive the cell.
    QLayoutItem *item = m_items.takeAt(index).item;
    if (item->widget())
        m_offsets.remove(item->widget());
    invalidate();
    return item;
}

void ZenAnchoredRow::setCell(QWidget *widget, ZenRowCell cell) {
    for (Item &entry : m_items) {
        if (entry.item->widget() != widget)
            continue;
        if (entry.cell == cell)
            return;
        entry.cell = cell;
        invalidate();
        return;
    }
}

ZenRowCell ZenAnchoredRow::cell(const QWidget *widget) const {
    for (const Item &entry : m_items) {
        if (entry.item->widget() == widget)
            return entry.cell;
    }
    // An unknown widget reads as a default side cell.
    return {};
}

void ZenAnchoredRow::_register(ZenRowMarker *marker) {
    if (auto *line = qobject_cast<ZenRowLine *>(marker))
        m_line = line;
    else if (auto *gap = qobject_cast<ZenRowGap *>(marker))
        m_gap = gap;
    invalidate();
}

// Only the marker in use clears its slot, so a replaced marker that leaves late does not remove
// its successor. Pointers are compared instead of cast because the destructor of ZenRowMarker also
// leads here, when the derived part is gone and qobject_cast to it would fail.
void ZenAnchoredRow::_unregister(ZenRowMarker *marker) {
    if (m_line == marker)
        m_line = nullptr;
    if (m_gap == marker)
        m_gap = nullptr;
    invalidate();
}

QWidget *ZenAnchoredRow::bodyWidget() const {
    QWidget *body = nullptr;
    for (const Item &entry : m_items) {
        // If several shown cells carry the flag the last one wins, the same choice plan() makes.
        if (entry.cell.body && !entry.item->isEmpty())
            body = entry.item->widget();
    }
    return body;
}

// Tells whether the marker is the body or lies below it. plan() needs this before mapTo(), which
// requires the body to be an ancestor.
bool ZenAnchoredRow::inside(const ZenRowMarker *marker, const QWidget *body) const {
    if (!marker || !body)
        return false;
    const QWidget *row = parentWidget();
    for (const QWidget *w = marker; w && w != row; w = w->parentWidget()) {
        if (w == body)
            return true;
    }
    return false;
}

// Computes the place and size of each shown cell. Side cells and the closed body set the row
// height, and the open list then only extends the row downwards. Hidden cells take neither width
// nor spacing.
ZenAnchoredRow::Plan ZenAnchoredRow::plan(double width, double maxHeight, bool measuring) const {
    Plan out;
    const Item *body = nullptr;
    const QMargins margins = contentsMargins();
    const double gap = std::max(0, spacing());
    double sideWidth = 0;
    double tallest = 0;
    int shown = 0;
    QHash<const QLayoutItem *, QSizeF> sizes;
    for (const Item &entry : m_items) {
        if (entry.item->isEmpty())
            continue;
        ++shown;
        if (entry.cell.body) {
            body = &entry;
            continue;
        }
        const QSize hint = entry.item->sizeHint();
        const double w = hint.width();
        double h = entry.item->hasHeightForWidth() ? entry.item->heightForWidth(hint.width()) : hint.height();
        h = std::min(h, maxHeight);
        sizes.insert(entry.item, QSizeF(w, h));
        sideWidth += w;
        tallest = std::max(tallest, h);
    }

    double collapsed = 0;
    double t = 0;
    double lineCentre = 0;
    if (body) {
        const double room = width - margins.left() - margins.right() - gap * std::max(0, shown - 1);
        // With a width of 300, spacing of 10 and side cells of 20 and 30, the body gets 300 - 20 -
        // 50 = 230. An infinite width, used for the size hint, takes the body's own hint, since
        // infinity cannot be rounded to a pixel width.
        const double bodyWidth = std::isfinite(width) ? std::max(0.0, room - sideWidth)
                                                      : static_cast<double>(body->item->sizeHint().width());
        const int bw = static_cast<int>(std::lround(bodyWidth));
        double bodyHeight = body->item->hasHeightForWidth() ? body->item->heightForWidth(bw)
                                                            : body->item->sizeHint().height();
        bodyHeight = std::min(bodyHeight, maxHeight);
        sizes.insert(body->item, QSizeF(bodyWidth, bodyHeight));
        const QWidget *bodyWidget = body->item->widget();
        double gapHeight = 0;
        if (m_gap && m_gap->measuredHeight() && inside(m_gap, bodyWidget))
            gapHeight = measuring ? m_gap->wantedHeight() : *m_gap->measuredHeight();
        // The body's height without its opening list: 120 with a list of 80 gives 40. Centring on
        // this keeps the title still while the list grows.
        collapsed = std::max(0.0, bodyHeight - gapHeight);
        t = gapHeight > 0 ? std::clamp(m_gap->progress(), 0.0, 1.0) : 0;
        if (m_line && m_line->measuredHeight() && inside(m_line, bodyWidget)) {
            const double measured = measuring ? m_line->wantedHeight() : *m_line->measuredHeight();
            // Only the first line counts when the title wraps: a marker 60 high with a line height
            // of 20 has its centre 10 below its top.
            const double lineBox = std::min(measured, m_line->lineHeight());
            lineCentre = m_line->mapTo(bodyWidget, QPoint(0, 0)).y() + lineBox / 2;
        } else {
            // Without a line to align with, the side cells stay centred however far the list is
            // open.
            t = 0;
        }
        tallest = std::max(tallest, collapsed);
    }

    const double rowHeight = std::min(tallest, maxHeight);
    const double bodyTop = body ? (rowHeight - collapsed) / 2 : 0;
    double x = margins.left();
    double bottom = rowHeight;
    bool first = true;
    for (const Item &entry : m_items) {
        if (entry.item->isEmpty())
            continue;
        const QSizeF size = sizes.value(entry.item);
        double y;
        if (&entry == body) {
            y = bodyTop;
        } else {
            const double h = size.height();
            y = (rowHeight - h) / 2;
            if (t > 0) {
                const double anchorBox = std::min(entry.cell.anchorHeight.value_or(h), h);
                // Take a row height of 40, a body top of 0, a line centre of 14 and a side cell 20
                // high. Centred it sits at 10, level with the line at 4, and halfway through the
                // opening at 7. The result never goes above the row's top.
                const double anchored = std::max(0.0, lineCentre + bodyTop - anchorBox / 2);
                // A difference of 3 pixels or less is ignored, so a cell that is almost level does
                // not twitch when the list opens.
                if (std::abs(anchored - y) > 3)
                    y = y * (1 - t) + anchored * t;
            }
        }
        // Cells that are not the body but carry the flag (an earlier body) lay out as side cells.
        if (!first)
            x += gap;
        first = false;
        out.cells.append(Placed{entry.item, QPointF(x, margins.top() + y), size});
        x += size.width();
        // The body counts with its full height here, so an open list makes the row taller without
        // moving the centre line used above.
        bottom = std::max(bottom, y + size.height());
    }
    out.width = std::isfinite(width) ? width : x + margins.right();
    out.height = margins.top() + bottom + margins.bottom();
    return out;
}

QSize ZenAnchoredRow::sizeHint() const {
    const Plan p = plan(std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), true);
    return QSize(static_cast<int>(std::ceil(p.width)), static_cast<int>(std::ceil(p.height)));
}

// The side cells keep their natural width and the body may shrink to nothing: side cells of 20 and
// 30 beside a body, with spacing of 10, need 70. The height holds only the margins, as the real
// one depends on the width and comes from heightForWidth().
QSize ZenAnchoredRow::minimumSize() const {
    const QMargins margins = contentsMargins();
    int side = margins.left() + margins.right();
    int shown = 0;
    for (const Item &entry : m_items) {
        if (entry.item->isEmpty())
            continue;
        ++shown;
        if (!entry.cell.body)
            side += entry.item->sizeHint().width();
    }
    return QSize(side + std::max(0, spacing()) * std::max(0, shown - 1), margins.top() + margins.bottom());
}

int ZenAnchoredRow::heightForWidth(int width) const {
    for (const auto &[w, h] : std::as_const(m_heights))
        if (w == width)
            return h;
    const Plan p = plan(width, std::numeric_limits<double>::infinity(), true);
    // Rounded up so that a fraction of a pixel does not cut off the lowest cell.
    const int height = static_cast<int>(std::ceil(p.height));
    // The markers' heights and places count in the plan and move with each layout: few widths
    // are kept, and a layout forgets them.
    if (m_heights.size() >= 4)
        m_heights.removeFirst();
    m_heights.append({width, height});
    return height;
}

// Plans again even when the rectangle is unchanged, because the markers may have moved or changed
// since the last layout.
void ZenAnchoredRow::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    const double inf = std::numeric_limits<double>::infinity();
    const auto apply = [&](const Placed &placed) {
        placed.item->setGeometry(QRect(rect.x() + static_cast<int>(std::lround(placed.offset.x())),
                                       rect.y() + static_cast<int>(std::lround(placed.offset.y())),
                                       static_cast<int>(std::lround(placed.size.width())),
                                       static_cast<int>(std::lround(placed.size.height()))));
    };
    // The body first, so the markers inside it are measured at this width; then every cell.
    const QWidget *body = bodyWidget();
    if (body) {
        // Uses the heights the markers ask for, as their recorded ones may still belong to another
        // width. Without a shown body this pass is skipped.
        for (const Placed &placed : plan(rect.width(), inf, true).cells) {
            if (placed.item->widget() == body)
                apply(placed);
        }
    }
    // Emptied first, so a cell that is hidden now does not keep its old offset.
    m_offsets.clear();
    for (const Placed &placed : plan(rect.width(), inf, false).cells) {
        apply(placed);
        if (placed.item->widget())
            m_offsets.insert(placed.item->widget(), placed.offset);
    }
    // Heights cached earlier were planned from the markers' previous places, which this layout may
    // have changed.
    m_heights.clear();
}

} // namespace zidurez
