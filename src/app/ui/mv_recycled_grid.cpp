#include "app/ui/mv_recycled_grid.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

#include <algorithm>

namespace zidurez {

namespace {

bool tabbable(const QWidget *w, const QWidget *window)
{
    return w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

// The last widget inside `tile` (the tile itself included) that Tab stops at.
QWidget *lastTabbableIn(QWidget *tile)
{
    QWidget *last = tabbable(tile, tile->window()) ? tile : nullptr;
    for (QWidget *w = tile->nextInFocusChain(); w && w != tile && tile->isAncestorOf(w); w = w->nextInFocusChain())
        if (tabbable(w, tile->window())) last = w;
    return last ? last : tile;
}

} // namespace

MvRecycledGrid::MvRecycledGrid(Model model, QWidget *parent) : QWidget(parent), m_model(std::move(model))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(0);
    // The grid grows and shrinks at its bottom as its entries change: what stays in view is not
    // painted again for it.
    setAttribute(Qt::WA_StaticContents);
}

void MvRecycledGrid::reset()
{
    const int n = m_model.count ? std::max(0, m_model.count()) : 0;
    m_keys.resize(size_t(n));
    m_indexOf.clear();
    m_indexOf.reserve(n);
    for (int i = 0; i < n; ++i) {
        m_keys[size_t(i)] = m_model.key(i);
        m_indexOf.insert(m_keys[size_t(i)], i);
    }
    place();
}

void MvRecycledGrid::setColumns(int columns)
{
    columns = std::max(1, columns);
    if (columns == m_columns) return;
    m_columns = columns;
    place();
}

void MvRecycledGrid::setSpacing(int horizontal, int vertical)
{
    m_hSpacing = std::max(0, horizontal);
    m_vSpacing = std::max(0, vertical);
    place();
}

void MvRecycledGrid::forgetTiles()
{
    for (Tile &tile : m_tiles) tile.signature = QStringLiteral("\u0001");
    m_heights.clear();
    m_sampleWidth = -1;
    m_sampleSum = 0;
    m_samples = 0;
}

QWidget *MvRecycledGrid::tileAt(int index) const
{
    if (index < 0 || index >= count()) return nullptr;
    const auto found = m_tiles.constFind(m_keys[size_t(index)]);
    return found == m_tiles.cend() || found->widget->isHidden() ? nullptr : found->widget;
}

int MvRecycledGrid::indexOf(const QWidget *tile) const
{
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it)
        if (it->widget == tile) return m_indexOf.value(it.key(), -1);
    return -1;
}

QSize MvRecycledGrid::sizeHint() const { return QSize(0, m_tops.empty() ? 0 : m_tops.back()); }

int MvRecycledGrid::tileWidth() const
{
    return std::max(1, (width() - (m_columns - 1) * m_hSpacing) / m_columns);
}

int MvRecycledGrid::rowCount() const { return (count() + m_columns - 1) / m_columns; }

void MvRecycledGrid::measured(const QString &key, int width, int height)
{
    // The tiles measured at the width of the grid stand in for the rest: their mean is kept as they
    // are measured.
    if (width != m_sampleWidth) {
        m_sampleWidth = width;
        m_sampleSum = 0;
        m_samples = 0;
        for (const Measured &m : std::as_const(m_heights))
            if (m.width == width) {
                m_sampleSum += m.height;
                ++m_samples;
            }
    }
    const auto old = m_heights.constFind(key);
    if (old != m_heights.cend() && old->width == width) {
        m_sampleSum -= old->height;
        --m_samples;
    }
    m_heights.insert(key, Measured{width, height});
    m_sampleSum += height;
    ++m_samples;
}

int MvRecycledGrid::estimate() const
{
    return m_samples > 0 && m_sampleWidth == tileWidth() ? int(m_sampleSum / m_samples) : 0;
}

int MvRecycledGrid::rowHeightOf(int row) const
{
    const int w = tileWidth();
    int height = 0;
    bool unknown = false;
    for (int i = row * m_columns; i < std::min(count(), (row + 1) * m_columns); ++i) {
        const auto found = m_heights.constFind(m_keys[size_t(i)]);
        if (found != m_heights.cend() && found->width == w) height = std::max(height, found->height);
        else unknown = true;
    }
    return unknown ? std::max(height, m_estimate) : height;
}

int MvRecycledGrid::rowHeight(int row) const
{
    return size_t(row) < m_rowHeights.size() ? m_rowHeights[size_t(row)] : rowHeightOf(row);
}

void MvRecycledGrid::rowHeights()
{
    const int rows = rowCount();
    m_rowHeights.resize(size_t(rows));
    for (int r = 0; r < rows; ++r) m_rowHeights[size_t(r)] = rowHeightOf(r);
}

void MvRecycledGrid::positions()
{
    const int rows = rowCount();
    m_tops.resize(size_t(rows) + 1);
    int y = 0;
    for (int r = 0; r < rows; ++r) {
        m_tops[size_t(r)] = y;
        y += rowHeight(r) + (r + 1 < rows ? m_vSpacing : 0);
    }
    m_tops[size_t(rows)] = y;
    if (minimumHeight() != y || maximumHeight() != y) setFixedHeight(y);
}

std::pair<int, int> MvRecycledGrid::rowsInView() const
{
    const int rows = rowCount();
    int top = 0;
    int bottom = m_tops.empty() ? 0 : m_tops.back();
    if (m_viewport && m_viewport->isAncestorOf(this)) {
        top = -mapTo(m_viewport, QPoint(0, 0)).y();
        bottom = top + m_viewport->height();
    }
    int first = rows, last = -1;
    if (rows == 0 || bottom <= 0 || top >= m_tops.back()) return {first, last};
    first = int(std::upper_bound(m_tops.begin(), m_tops.begin() + rows, std::max(top, 0)) - m_tops.begin()) - 1;
    first = std::max(first, 0);
    // A row whose spacing below reaches into view is not in view yet.
    while (first + 1 < rows && m_tops[size_t(first)] + rowHeight(first) <= top) ++first;
    last = int(std::lower_bound(m_tops.begin(), m_tops.begin() + rows, bottom) - m_tops.begin()) - 1;
    return {first, std::min(last, rows - 1)};
}

QWidget *MvRecycledGrid::take(int index)
{
    const QString &key = m_keys[size_t(index)];
    const QString signature = m_model.signature ? m_model.signature(index) : QString();
    Tile &tile = m_tiles[key];
    if (!tile.widget || tile.signature != signature) {
        QWidget *focus = QApplication::focusWidget();
        QWidget *old = tile.widget;
        const bool focused = old && focus && (old == focus || old->isAncestorOf(focus));
        tile.widget = m_model.make(index, this);
        tile.signature = signature;
        ++m_made;
        if (focused) {
            // A tile made again for a change of its entry keeps the keyboard: the new one takes it
            // where the old one stands before the old one goes, so the focus never passes to another
            // widget (which the scroll area would bring into view).
            tile.widget->setGeometry(old->geometry());
            tile.widget->show();
            tile.widget->setFocus(Qt::OtherFocusReason);
        } else {
            tile.widget->hide();
        }
        if (old) {
            old->hide();
            old->deleteLater();
        }
    }
    tile.used = m_placements;
    return tile.widget;
}

bool MvRecycledGrid::measureRow(int row)
{
    const int before = rowHeight(row);
    const int w = tileWidth();
    for (int i = row * m_columns; i < std::min(count(), (row + 1) * m_columns); ++i) {
        QWidget *tile = take(i);
        tile->ensurePolished();
        int h = tile->hasHeightForWidth() ? tile->heightForWidth(w) : -1;
        if (h < 0) h = tile->sizeHint().height();
        measured(m_keys[size_t(i)], w, std::clamp(h, tile->minimumHeight(), tile->maximumHeight()));
    }
    if (m_estimate <= 0) m_estimate = estimate();
    if (size_t(row) < m_rowHeights.size()) m_rowHeights[size_t(row)] = rowHeightOf(row);
    return rowHeight(row) != before;
}

void MvRecycledGrid::setRangeNow()
{
    // The scroll area learns the new height at once, so the position set next is not cut to the old.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (m_area) {
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(m_area, &request);
    }
}

void MvRecycledGrid::place()
{
    if (m_placing) return;
    m_placing = true;
    ++m_placements;
    findArea();
    m_estimate = estimate();
    // Nothing measured at this width yet: the first row is, so the other rows have a height.
    if (m_estimate <= 0 && count() > 0) measureRow(0);
    rowHeights();
    positions();
    for (int pass = 0; pass < 8; ++pass) {
        const auto [first, last] = rowsInView();
        int top = 0;
        if (m_viewport && m_viewport->isAncestorOf(this)) top = -mapTo(m_viewport, QPoint(0, 0)).y();
        // A row cut by the top of the view that changes height moves the view with it, so what is
        // on screen below it stays where it was.
        int shift = 0;
        bool changed = false;
        for (int r = first; r <= last; ++r) {
            const int before = rowHeight(r);
            if (!measureRow(r)) continue;
            changed = true;
            if (m_tops[size_t(r)] < top) shift += rowHeight(r) - before;
        }
        if (!changed) break;
        // The rows not measured yet follow the mean of those that are.
        if (estimate() != m_estimate) {
            m_estimate = estimate();
            rowHeights();
        }
        positions();
        if (shift != 0 && m_area) {
            setRangeNow();
            QScrollBar *bar = m_area->verticalScrollBar();
            bar->setValue(bar->value() + shift);
        }
    }

    const auto [first, last] = rowsInView();
    const int w = tileWidth();
    QSet<QString> placed;
    QList<QPair<int, QWidget *>> order;
    const auto put = [&](int index) {
        QWidget *tile = take(index);
        const int row = index / m_columns;
        tile->setGeometry((index % m_columns) * (w + m_hSpacing), m_tops[size_t(row)], w, rowHeight(row));
        placed.insert(m_keys[size_t(index)]);
        order.append({index, tile});
    };
    for (int r = first; r <= last; ++r)
        for (int i = r * m_columns; i < std::min(count(), (r + 1) * m_columns); ++i) put(i);
    // The tile holding the keyboard stays, out of view too, while its entry is listed.
    if (QWidget *focus = QApplication::focusWidget())
        for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it)
            if ((it->widget == focus || it->widget->isAncestorOf(focus)) && !placed.contains(it.key()) &&
                m_indexOf.contains(it.key())) {
                put(m_indexOf.value(it.key()));
                break;
            }
    prune(placed);
    std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QWidget *> chain{m_anchor.data()};
    for (const auto &[index, tile] : std::as_const(order)) {
        if (tile->isHidden()) tile->show();
        chain.append(tile);
    }
    if (chain != m_chain) {
        m_chain = chain;
        for (qsizetype i = 1; i < chain.size(); ++i)
            if (chain[i - 1]) QWidget::setTabOrder(chain[i - 1], chain[i]);
    }
    m_placing = false;
}

void MvRecycledGrid::prune(const QSet<QString> &placed)
{
    // Of the tiles out of view, the most recently seen stay, as many as are in view (at least two
    // dozen): for a scroll back, and for the entries a search takes away and its next keystroke
    // brings back.
    const int keep = std::max(24, int(placed.size()));
    std::vector<std::pair<quint64, QString>> spare;
    for (auto it = m_tiles.begin(); it != m_tiles.end(); ++it) {
        if (placed.contains(it.key())) continue;
        if (!it->widget->isHidden()) it->widget->hide();
        spare.push_back({it->used, it.key()});
    }
    if (int(spare.size()) <= keep) return;
    std::sort(spare.begin(), spare.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (size_t i = size_t(keep); i < spare.size(); ++i) {
        const auto found = m_tiles.find(spare[i].second);
        found->widget->deleteLater();
        m_tiles.erase(found);
    }
    // What is known of entries gone stays as long as their tiles: a key never seen again leaves.
    for (auto it = m_heights.begin(); it != m_heights.end();) {
        if (!m_tiles.contains(it.key()) && !m_indexOf.contains(it.key())) {
            if (it->width == m_sampleWidth) {
                m_sampleSum -= it->height;
                --m_samples;
            }
            it = m_heights.erase(it);
        } else {
            ++it;
        }
    }
}

QWidget *MvRecycledGrid::reveal(int index)
{
    if (index < 0 || index >= count()) return nullptr;
    findArea();
    const int row = index / m_columns;
    if (size_t(row) + 1 < m_tops.size() && m_area && m_area->widget() && m_area->widget()->isAncestorOf(this)) {
        const int h = rowHeight(row);
        const QPoint at = mapTo(m_area->widget(), QPoint(0, m_tops[size_t(row)] + h / 2));
        m_area->ensureVisible(at.x(), at.y(), 0, h / 2 + 1);
    }
    place();
    return tileAt(index);
}

bool MvRecycledGrid::focusNextPrevChild(bool next)
{
    // Tab past the last tile in view (or Shift+Tab before the first) goes on to the next entry's tile,
    // which is brought into view, as long as there is one.
    QWidget *focus = QApplication::focusWidget();
    int index = -1;
    QWidget *tile = nullptr;
    for (auto it = m_tiles.cbegin(); focus && it != m_tiles.cend() && !tile; ++it)
        if (it->widget == focus || it->widget->isAncestorOf(focus)) {
            tile = it->widget;
            index = m_indexOf.value(it.key(), -1);
        }
    if (tile && index >= 0) {
        const bool leaves = next ? lastTabbableIn(tile) == focus : tile == focus;
        const int target = index + (next ? 1 : -1);
        if (leaves && target >= 0 && target < count()) {
            if (QWidget *to = reveal(target)) {
                QWidget *land = next ? to : lastTabbableIn(to);
                land->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void MvRecycledGrid::findArea()
{
    if (m_viewport) return;
    for (QWidget *p = parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p)) {
            m_area = area;
            m_viewport = area->viewport();
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
            m_viewport->installEventFilter(this);
            return;
        }
}

bool MvRecycledGrid::event(QEvent *event)
{
    // A tile asked for another size (a font, scale or style change): the tiles in view are measured
    // again.
    if (event->type() == QEvent::LayoutRequest) place();
    return QWidget::event(event);
}

bool MvRecycledGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Only the viewport is watched, and it is compared as a plain widget: it also sees events while
    // its scroll area is being destroyed.
    if (event->type() == QEvent::Resize && watched == m_viewport) place();
    return QWidget::eventFilter(watched, event);
}

void MvRecycledGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void MvRecycledGrid::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    place();
}

void MvRecycledGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    place();
}

} // namespace zidurez
