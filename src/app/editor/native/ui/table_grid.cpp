#include "app/editor/native/ui/table_grid.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace zidurez {

QString gridSlotName(GridSlot slot) {
    switch (slot) {
    case GridSlot::cell: return QStringLiteral("_GridSlot.cell");
    case GridSlot::rowHandle: return QStringLiteral("_GridSlot.rowHandle");
    case GridSlot::colHandle: return QStringLiteral("_GridSlot.colHandle");
    case GridSlot::corner: return QStringLiteral("_GridSlot.corner");
    case GridSlot::addRow: return QStringLiteral("_GridSlot.addRow");
    case GridSlot::addColumn: return QStringLiteral("_GridSlot.addColumn");
    }
    return {};
}

namespace {

double at(const std::vector<double> &list, int index) {
    if (list.empty())
        return 0;
    return list[size_t(std::clamp(index, 0, int(list.size()) - 1))];
}

// A cell's on-screen width: its columns' width in whole pixels, the same wherever they start.
int cellPixelWidth(const std::vector<double> &x, const GridPlacement &p) {
    return int(std::lround(at(x, p.column + p.columnSpan) - at(x, p.column)));
}

int firstBelow(const std::vector<double> &positions, double v) {
    const int n = int(positions.size()) - 1;
    if (n <= 0)
        return 0;
    for (int i = 0; i < n; ++i)
        if (v < positions[size_t(i) + 1])
            return i;
    return n - 1;
}

} // namespace

GridLines measureGrid(const std::vector<double> &widths, int rows, const QMarginsF &gutter,
                      const std::vector<GridPlacement> &cells, const std::function<double(size_t, double)> &heightOf) {
    GridLines out;
    out.x.reserve(widths.size() + 1);
    out.x.push_back(gutter.left() + 1);
    for (double w : widths)
        out.x.push_back(out.x.back() + w);
    rows = std::max(0, rows);
    std::vector<double> heights(size_t(rows), 0.0);
    struct Spanning {
        int row;
        int span;
        double height;
    };
    std::vector<Spanning> spanning;
    const int columns = int(widths.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        const GridPlacement &p = cells[i];
        if (p.slot != GridSlot::cell || p.row >= rows || p.column >= columns || p.row < 0 || p.column < 0)
            continue;
        // The width the cell gets on screen (its columns' width in whole pixels, wherever the columns
        // start), so the height measured here is the one its layout keeps, and columns that only move
        // sideways leave their cells' size alone.
        const double w = cellPixelWidth(out.x, p);
        const double h = heightOf(i, w);
        if (p.rowSpan > 1)
            spanning.push_back({p.row, std::min(p.rowSpan, rows - p.row), h});
        else
            heights[size_t(p.row)] = std::max(heights[size_t(p.row)], h);
    }
    std::stable_sort(spanning.begin(), spanning.end(), [](const Spanning &a, const Spanning &b) { return a.span < b.span; });
    for (const Spanning &s : spanning) {
        double sum = 0;
        for (int r = s.row; r < s.row + s.span; ++r)
            sum += heights[size_t(r)];
        if (s.height > sum)
            heights[size_t(s.row + s.span - 1)] += s.height - sum;
    }
    out.y.reserve(size_t(rows) + 1);
    out.y.push_back(gutter.top() + 1);
    for (double h : heights)
        out.y.push_back(out.y.back() + h);
    return out;
}

QPointF gutterChildPosition(GridSlot slot, QSizeF size, const GridLines &lines, const QMarginsF &gutter,
                            std::optional<int> activeRow, std::optional<int> activeCol, QSizeF box) {
    const int rows = std::max(0, int(lines.y.size()) - 1);
    const int cols = std::max(0, int(lines.x.size()) - 1);
    const int r = std::clamp(activeRow.value_or(0), 0, std::max(rows - 1, 0));
    const int c = std::clamp(activeCol.value_or(0), 0, std::max(cols - 1, 0));
    const double mr = rows > 0 ? (lines.y[size_t(r)] + lines.y[size_t(r) + 1]) / 2 : gutter.top();
    const double mc = cols > 0 ? (lines.x[size_t(c)] + lines.x[size_t(c) + 1]) / 2 : gutter.left();
    const double gridW = lines.x.empty() ? 2 : lines.x.back() - lines.x.front() + 2;
    const double span = lines.y.empty() ? 0 : lines.y.back() - lines.y.front();
    const double w = size.width();
    const double h = size.height();
    double x = 0;
    double y = 0;
    switch (slot) {
    case GridSlot::rowHandle:
        x = gutter.left() + 8 - w;
        y = mr - h / 2;
        break;
    case GridSlot::colHandle:
        x = mc - w / 2;
        y = gutter.top() + 5 - h;
        break;
    case GridSlot::corner:
        break;
    case GridSlot::addRow:
        x = mc - w / 2;
        y = gutter.top() + span + 2 - 5;
        break;
    case GridSlot::addColumn:
        x = gutter.left() + gridW - 6;
        y = mr - h / 2;
        break;
    case GridSlot::cell:
        break;
    }
    return {std::clamp(x, 0.0, std::max(box.width() - w, 0.0)), std::clamp(y, 0.0, std::max(box.height() - h, 0.0))};
}

// Paints the frame, lines, band, selection and drop line above the cells, below the handles.
class GridTable::Overlay : public QWidget {
public:
    explicit Overlay(GridTable *grid) : QWidget(grid), m_grid(grid) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        QPainter p(this);
        m_grid->paintOverlay(p, event->rect());
    }

private:
    GridTable *m_grid;
};

GridTable::GridTable(QWidget *parent) : QWidget(parent) {
    m_overlay = new Overlay(this);
    m_overlay->show();
}

void GridTable::setWidths(const std::vector<double> &widths) {
    if (widths == m_widths)
        return;
    m_widths = widths;
    markDirty();
}

void GridTable::setRows(int rows) {
    if (rows == m_rows)
        return;
    m_rows = rows;
    markDirty();
}

void GridTable::setGutter(const QMarginsF &gutter) {
    if (gutter == m_gutter)
        return;
    m_gutter = gutter;
    markDirty();
}

void GridTable::setDecor(const GridDecor &decor) {
    if (decor == m_decor)
        return;
    m_decor = decor;
    ++m_decorRepaints;
    m_overlay->update();
}

void GridTable::setActive(std::optional<int> row, std::optional<int> column) {
    if (row == m_activeRow && column == m_activeCol)
        return;
    m_activeRow = row;
    m_activeCol = column;
    markDirty();
}

GridTable::Child *GridTable::childOf(const QWidget *child) {
    if (const auto it = m_cellIndex.constFind(child); it != m_cellIndex.constEnd()) {
        // A cell deleted without being removed leaves its entry; a new widget may reuse the address.
        if (m_cells[*it].widget == child)
            return &m_cells[*it];
        remove(const_cast<QWidget *>(child));
        return nullptr;
    }
    for (Child &c : m_gutterChildren)
        if (c.widget == child)
            return &c;
    return nullptr;
}

void GridTable::place(QWidget *child, const GridPlacement &placement) {
    if (Child *c = childOf(child)) {
        if (c->placement == placement)
            return;
        const bool fillOnly = c->placement.slot == placement.slot && c->placement.row == placement.row &&
                              c->placement.column == placement.column && c->placement.rowSpan == placement.rowSpan &&
                              c->placement.columnSpan == placement.columnSpan;
        if (c->placement.slot == placement.slot || fillOnly) {
            c->placement = placement;
            if (fillOnly) {
                update();
            } else {
                m_placesChanged = true;
                markDirty();
            }
            return;
        }
        // A child that changes between a cell and a gutter child goes to the other list.
        remove(child);
    }
    // Cells are made on the grid already; setting the same parent again is not free.
    if (child->parentWidget() != this)
        child->setParent(this);
    Child entry{child, placement};
    // Stacking follows the child order: cells under the overlay, gutter children above it. A new
    // cell lands on top; the overlay and the gutter children go back over all the new cells at
    // once, on the next layout, which gives the cells their first size.
    if (placement.slot == GridSlot::cell) {
        m_cellIndex.insert(child, m_cells.size());
        m_cells.push_back(entry);
        m_restack = true;
    } else {
        m_gutterChildren.push_back(entry);
        child->raise();
    }
    // The grid gives every child its place on its next layout; shown without a size, a child would
    // first be laid out at its own size hint (for a cell, its text at a width it never gets).
    if (!child->testAttribute(Qt::WA_Resized))
        child->resize(0, 0);
    if (child->isHidden() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide))
        child->show();
    m_placesChanged = true;
    markDirty();
}

void GridTable::remove(QWidget *child) {
    if (const auto it = m_cellIndex.constFind(child); it != m_cellIndex.constEnd()) {
        const size_t at = *it;
        m_cells.erase(m_cells.begin() + qsizetype(at));
        m_cellIndex.erase(it);
        for (auto &index : m_cellIndex)
            if (index > at)
                --index;
        m_placesChanged = true;
        markDirty();
        return;
    }
    const auto it = std::find_if(m_gutterChildren.begin(), m_gutterChildren.end(),
                                 [child](const Child &c) { return c.widget == child; });
    if (it == m_gutterChildren.end())
        return;
    m_gutterChildren.erase(it);
    markDirty();
}

double GridTable::gridWidth() const {
    double sum = 0;
    for (double w : m_widths)
        sum += w;
    return sum + 2;
}

QRectF GridTable::gridRect() const {
    const double h = m_lines.y.empty() ? 0 : m_lines.y.back() - m_lines.y.front() + 2;
    return {m_gutter.left(), m_gutter.top(), gridWidth(), h};
}

QRectF GridTable::rectOf(const TableRect &r) const {
    return QRectF(QPointF(at(m_lines.x, r.left), at(m_lines.y, r.top)), QPointF(at(m_lines.x, r.right), at(m_lines.y, r.bottom)));
}

QRectF GridTable::slotRect(const GridPlacement &p) const {
    return rectOf({p.column, p.row, p.column + p.columnSpan, p.row + p.rowSpan});
}

int GridTable::colAt(double x) const { return firstBelow(m_lines.x, x); }

int GridTable::rowAt(double y) const { return firstBelow(m_lines.y, y); }

GridLines GridTable::measure() const {
    std::vector<GridPlacement> cells;
    std::vector<QWidget *> widgets;
    cells.reserve(m_cells.size());
    widgets.reserve(m_cells.size());
    for (const Child &c : m_cells) {
        if (!c.widget)
            continue;
        cells.push_back(c.placement);
        widgets.push_back(c.widget);
    }
    return measureGrid(m_widths, m_rows, m_gutter, cells, [&widgets](size_t i, double w) -> double {
        QWidget *cell = widgets[i];
        const int width = std::max(0, int(std::lround(w)));
        return cell->hasHeightForWidth() ? cell->heightForWidth(width) : cell->sizeHint().height();
    });
}

QSizeF GridTable::sizeFor(const GridLines &lines) const {
    const double span = lines.y.empty() ? 0 : lines.y.back() - lines.y.front();
    return {m_gutter.left() + gridWidth() + m_gutter.right(), m_gutter.top() + span + 2 + m_gutter.bottom()};
}

QSizeF GridTable::measuredSize() const { return sizeFor(m_lines.y.empty() ? measure() : m_lines); }

int GridTable::heightForWidth(int) const { return int(std::ceil(measuredSize().height())); }

QSize GridTable::sizeHint() const {
    const QSizeF s = measuredSize();
    return {int(std::ceil(s.width())), int(std::ceil(s.height()))};
}

void GridTable::markDirty() {
    if (m_posted)
        return;
    m_posted = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::User));
}

bool GridTable::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::User:
        if (m_posted)
            relayout();
        return true;
    case QEvent::LayoutRequest:
        // Qt asks this of a parent without a layout whenever a child shows or hides, as a resting
        // cell does when it wakes: what moves the grid (a cell's height, the setters) marks it
        // dirty, so only a pending change is laid out.
        if (m_posted)
            relayout();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::ContextMenu:
        if (routePointer(event))
            return true;
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

QWidget *GridTable::standInAt(QPoint position) const {
    for (const Child &c : m_cells)
        if (QWidget *w = c.widget; w && w->isHidden() && w->geometry().contains(position))
            return w;
    return nullptr;
}

void GridTable::sendToStandIn(QWidget *standIn, QEvent *event) {
    // What the stand-in does not take goes on to its ancestors, the grid among them, which lets it
    // pass this time instead of handing it back.
    m_routing = true;
    QPointer<GridTable> self(this);
    QCoreApplication::sendEvent(standIn, event);
    if (self)
        m_routing = false;
}

bool GridTable::routePointer(QEvent *event) {
    if (!m_standInPainter || m_routing)
        return false;
    if (event->type() == QEvent::ContextMenu) {
        auto *e = static_cast<QContextMenuEvent *>(event);
        QWidget *target = standInAt(e->pos());
        if (!target)
            return false;
        QContextMenuEvent copy(e->reason(), target->mapFrom(this, e->pos()), e->globalPos(), e->modifiers());
        sendToStandIn(target, &copy);
        // The copy went on to the ancestors if the stand-in did not take it: the event itself stops here.
        e->accept();
        return true;
    }
    auto *e = static_cast<QMouseEvent *>(event);
    QPointer<QWidget> target = m_pointerTarget;
    if (!target) {
        QWidget *under = standInAt(e->position().toPoint());
        // Only a press starts handing the pointer over; moving over a stand-in enters it (and the
        // cell, woken, takes the pointer from there on itself).
        if (e->type() == QEvent::MouseMove && e->buttons() == Qt::NoButton) {
            if (under) {
                QEnterEvent enter(under->mapFrom(this, e->position()), e->scenePosition(), e->globalPosition());
                sendToStandIn(under, &enter);
            }
            return false;
        }
        if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick)
            return false;
        target = under;
    }
    if (!target)
        return false;
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
        m_pointerTarget = target;
    QMouseEvent copy(e->type(), target->mapFrom(this, e->position()), e->scenePosition(), e->globalPosition(),
                     e->button(), e->buttons(), e->modifiers(), e->pointingDevice());
    copy.setTimestamp(e->timestamp());
    QPointer<GridTable> self(this);
    sendToStandIn(target, &copy);
    if (self && e->buttons() == Qt::NoButton)
        m_pointerTarget = nullptr;
    // As for the context menu: the copy went on to the ancestors, the event itself stops here.
    e->accept();
    return true;
}

void GridTable::relayout() {
    if (m_inLayout)
        return;
    m_inLayout = true;
    m_posted = false;
    if (m_restack)
        restack();
    const QSizeF before = m_lines.y.empty() ? QSizeF(-1, -1) : sizeFor(m_lines);
    GridLines lines = measure();
    // The frame, lines and fills follow the line positions and the cells' places only: when neither
    // moved, the cells repaint what changed in them by themselves.
    const bool repaint = m_placesChanged || lines.x != m_lines.x || lines.y != m_lines.y;
    m_placesChanged = false;
    m_lines = std::move(lines);
    const QSizeF box = sizeFor(m_lines);
    const int columns = int(m_widths.size());
    for (const Child &c : m_cells) {
        QWidget *w = c.widget;
        if (!w)
            continue;
        const GridPlacement &p = c.placement;
        if (p.row < m_rows && p.column < columns && p.row >= 0 && p.column >= 0) {
            const QRectF r = slotRect(p);
            const int top = int(std::lround(r.top()));
            w->setGeometry(int(std::lround(r.left())), top, cellPixelWidth(m_lines.x, p), int(std::lround(r.bottom())) - top);
        } else {
            w->setGeometry(0, 0, 0, 0);
        }
    }
    for (const Child &c : m_gutterChildren) {
        QWidget *w = c.widget;
        if (!w)
            continue;
        const GridPlacement &p = c.placement;
        const QSize hint = w->sizeHint().expandedTo(w->minimumSize());
        const QPointF at = gutterChildPosition(p.slot, QSizeF(hint), m_lines, m_gutter, m_activeRow, m_activeCol, box);
        w->setGeometry(QRect(QPoint(int(std::lround(at.x())), int(std::lround(at.y()))), hint));
    }
    m_overlay->setGeometry(rect());
    if (repaint) {
        m_overlay->update();
        update();
    }
    m_inLayout = false;
    if (box != before) {
        updateGeometry();
        emit sizeChanged();
    }
}

void GridTable::restack() {
    m_restack = false;
    // The gutter children keep the order they are stacked in among themselves.
    std::vector<QWidget *> gutter;
    for (QObject *child : children())
        if (auto *w = qobject_cast<QWidget *>(child);
            w && std::any_of(m_gutterChildren.begin(), m_gutterChildren.end(), [w](const Child &c) { return c.widget == w; }))
            gutter.push_back(w);
    m_overlay->raise();
    for (QWidget *w : gutter)
        w->raise();
}

void GridTable::resizeEvent(QResizeEvent *) {
    m_overlay->setGeometry(rect());
    restack();
}

void GridTable::paintEvent(QPaintEvent *event) {
    if (m_lines.y.empty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF inner = gridRect().adjusted(1, 1, -1, -1);
    QPainterPath clip;
    clip.addRoundedRect(inner, 7, 7);
    p.save();
    p.setClipPath(clip);
    const int columns = int(m_widths.size());
    for (const Child &c : m_cells)
        if (c.placement.fill && c.placement.row < m_rows && c.placement.column < columns)
            p.fillRect(slotRect(c.placement), *c.placement.fill);
    p.restore();
    if (!m_standInPainter)
        return;
    const QRect dirty = event->rect();
    for (const Child &c : m_cells) {
        QWidget *w = c.widget;
        if (!w || !w->isHidden())
            continue;
        const QRect box = w->geometry();
        const QRect area = box.intersected(dirty);
        if (area.isEmpty())
            continue;
        p.save();
        p.translate(box.topLeft());
        p.setClipRect(QRect(QPoint(0, 0), box.size()), Qt::IntersectClip);
        m_standInPainter(p, w, area.translated(-box.topLeft()));
        p.restore();
    }
}

void GridTable::paintOverlay(QPainter &p, const QRect &area) const {
    if (m_lines.y.empty())
        return;
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = gridRect();
    p.setPen(QPen(m_decor.line, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const double lastX = m_lines.x.back();
    const double lastY = m_lines.y.back();
    const int columns = int(m_widths.size());
    p.setPen(Qt::NoPen);
    // Only the lines of cells in the painted area, of a table that may be far wider and longer.
    const QRectF painted = QRectF(area).adjusted(-1, -1, 1, 1);
    for (const Child &c : m_cells) {
        const GridPlacement &cp = c.placement;
        if (cp.row >= m_rows || cp.column >= columns)
            continue;
        const QRectF r = slotRect(cp);
        if (!painted.intersects(r))
            continue;
        if (r.right() < lastX - 0.5)
            p.fillRect(QRectF(QPointF(r.right() - 0.5, r.top()), QPointF(r.right() + 0.5, r.bottom())), m_decor.line);
        if (r.bottom() < lastY - 0.5)
            p.fillRect(QRectF(QPointF(r.left(), r.bottom() - 0.5), QPointF(r.right(), r.bottom() + 0.5)), m_decor.line);
    }
    if (m_decor.band)
        p.fillRect(rectOf(*m_decor.band), m_decor.bandFill);
    if (m_decor.selection) {
        const QRectF r = rectOf(*m_decor.selection);
        p.fillRect(r, m_decor.selectionFill);
        p.setPen(QPen(m_decor.accent, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
        p.setPen(Qt::NoPen);
    }
    p.setBrush(m_decor.accent);
    if (m_decor.dropRow) {
        const double y = at(m_lines.y, *m_decor.dropRow);
        p.drawRoundedRect(QRectF(QPointF(frame.left() - 4, y - 1.5), QPointF(frame.right() + 4, y + 1.5)), 2, 2);
    }
    if (m_decor.dropColumn) {
        const double x = at(m_lines.x, *m_decor.dropColumn);
        p.drawRoundedRect(QRectF(QPointF(x - 1.5, frame.top() - 4), QPointF(x + 1.5, frame.bottom() + 4)), 2, 2);
    }
}

} // namespace zidurez
