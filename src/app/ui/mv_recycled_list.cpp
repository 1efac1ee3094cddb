/*
 * Shows a long list through a small pool of row widgets that pass from entry to entry. reset()
 * reads keys and kinds from the model, _measure() finds one height per kind, _positions() sums
 * these into row tops and the list's fixed height, and _place() gives rows to the entries near the
 * view; each step reads what the one before it stored. Scrolling, moving, resizing and showing
 * lead back to _place(), which m_placing keeps from running inside itself. Between placements a
 * row sits either in m_bound under its entry's key or in m_spare under its kind.
 */
#include "app/ui/mv_recycled_list.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace zidurez {

MvRecycledList::MvRecycledList(Model model, QWidget *parent) : QWidget(parent), m_model(std::move(model)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(0);
}

void MvRecycledList::setOverscan(int pixels) {
    m_overscan = std::max(0, pixels);
    _place(false);
}

QWidget *MvRecycledList::rowAt(int index) const {
    if (index < 0 || index >= count())
        return nullptr;
    const auto found = m_bound.constFind(m_keys[size_t(index)]);
    return found == m_bound.cend() ? nullptr : found->row;
}

int MvRecycledList::indexOf(const QWidget *row) const {
    for (const Bound &bound : m_bound)
        if (bound.row == row)
            return bound.index;
    return -1;
}

// m_tops holds one item more than there are entries, so clamping to count() stays in range: with
// tops 0, 40, 80, 140, index 3 and anything above it give 140. It is empty until the first
// reset().
int MvRecycledList::rowTop(int index) const {
    if (m_tops.empty())
        return 0;
    return m_tops[size_t(std::clamp(index, 0, count()))];
}

QSize MvRecycledList::sizeHint() const { return QSize(0, rowTop(count())); }

void MvRecycledList::reset() {
    const int n = m_model.count ? std::max(0, m_model.count()) : 0;
    m_kinds.resize(size_t(n));
    m_keys.resize(size_t(n));
    m_firstOfKind.clear();
    for (int i = 0; i < n; ++i) {
        const int kind = m_model.kind ? m_model.kind(i) : 0;
        m_kinds[size_t(i)] = kind;
        m_keys[size_t(i)] = m_model.key(i);
        // The first entry of each kind is the sample _measure() binds when no row of that kind is
        // in use.
        if (!m_firstOfKind.contains(kind))
            m_firstOfKind.insert(kind, i);
    }
    // The new height may resize the list at once; the rows are placed once, below.
    m_placing = true;
    _measure();
    _positions();
    m_placing = false;
    _place(true);
}

bool MvRecycledList::_measure() {
    // A kind's height is taken from a row showing one of its entries.
    const int w = width();
    // A new width counts as a change even when no height differs.
    bool changed = w != m_measuredWidth;
    m_measuredWidth = w;
    for (auto it = m_firstOfKind.cbegin(); it != m_firstOfKind.cend(); ++it) {
        const int kind = it.key();
        QWidget *row = nullptr;
        for (const Bound &bound : std::as_const(m_bound))
            if (bound.kind == kind) {
                row = bound.row;
                break;
            }
        if (!row) {
            row = _take(kind);
            m_model.bind(row, it.value());
            // The sample row goes back to the spares, so the next _take() of this kind hands it
            // out instead of making another.
            m_spare[kind].append(row);
        }
        row->ensurePolished();
        int h = row->hasHeightForWidth() ? row->heightForWidth(w) : -1;
        if (h < 0)
            h = row->sizeHint().height();
        h = std::clamp(h, row->minimumHeight(), row->maximumHeight());
        if (m_heights.value(kind, -1) != h) {
            m_heights.insert(kind, h);
            changed = true;
        }
    }
    return changed;
}

// Running sum of the kinds' heights: kinds of height 40, 40 and 60 give tops 0, 40, 80 and a final
// 140, the list's height. The tops stay sorted, which the binary searches in _place() depend on.
void MvRecycledList::_positions() {
    m_tops.resize(size_t(count()) + 1);
    int y = 0;
    for (int i = 0; i < count(); ++i) {
        m_tops[size_t(i)] = y;
        y += m_heights.value(m_kinds[size_t(i)]);
    }
    m_tops[size_t(count())] = y;
    if (minimumHeight() != y || maximumHeight() != y)
        setFixedHeight(y);
}

QWidget *MvRecycledList::_take(int kind) {
    QList<QWidget *> &spare = m_spare[kind];
    if (!spare.isEmpty())
        return spare.takeLast();
    QWidget *row = m_model.make(kind, this);
    // Hidden until _place() has given it an entry and a geometry.
    row->hide();
    ++m_made;
    return row;
}

void MvRecycledList::_findArea() {
    // The signal and the event filter are set up once per viewport; the pointer clears itself if
    // the viewport is destroyed, and the search then runs again.
    if (m_viewport)
        return;
    for (QWidget *p = parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p)) {
            m_area = area;
            m_viewport = area->viewport();
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _place(false); });
            m_viewport->installEventFilter(this);
            return;
        }
}

void MvRecycledList::_place(bool rebind) {
    if (m_placing)
        return;
    m_placing = true;
    _findArea();
    // The part of the list in view, in the list's own coordinates, widened by the overscan.
    int top = 0;
    int bottom = rowTop(count());
    if (m_viewport && m_viewport->isAncestorOf(this)) {
        const QPoint origin = mapTo(m_viewport, QPoint(0, 0));
        top = -origin.y() - m_overscan;
        // Twice the overscan, as top was already moved up by one: scrolled 500 down in a 300 high
        // view with 120 overscan, the range is 380 to 920.
        bottom = top + m_viewport->height() + 2 * m_overscan;
    }
    int first = count();
    int last = -1;
    if (count() > 0 && bottom > 0 && top < rowTop(count())) {
        // The last row starting at or above top: with tops 0, 40, 80 and top 50, upper_bound stops
        // at item 2, so first is 1. Below, a row starting exactly at bottom is left out.
        first = int(std::upper_bound(m_tops.begin(), m_tops.begin() + count(), std::max(top, 0)) - m_tops.begin()) - 1;
        first = std::max(first, 0);
        last = int(std::lower_bound(m_tops.begin(), m_tops.begin() + count(), bottom) - m_tops.begin()) - 1;
        last = std::min(last, count() - 1);
    }

    // Rows stay on their entries by key; the row holding keyboard focus stays even out of view.
    QHash<QString, Bound> kept;
    QList<QPair<int, QWidget *>> order;
    QWidget *focus = QApplication::focusWidget();
    auto keep = [&](Bound bound, int index) {
        const bool moved = bound.index != index;
        bound.index = index;
        if (rebind || moved)
            m_model.bind(bound.row, index);
        kept.insert(m_keys[size_t(index)], bound);
    };
    for (int i = first; i <= last; ++i) {
        const auto found = m_bound.find(m_keys[size_t(i)]);
        // An entry that kept its key but changed kind cannot keep its row; it gets one of the new
        // kind further down.
        if (found != m_bound.end() && found->kind == m_kinds[size_t(i)]) {
            keep(*found, i);
            m_bound.erase(found);
        }
    }
    for (auto it = m_bound.begin(); it != m_bound.end();) {
        const bool focused = focus && (it->row == focus || it->row->isAncestorOf(focus));
        int index = -1;
        if (focused) {
            index = it->index;
            // After a reset() the stored index may belong to another entry, so the key is looked
            // up again. A key that is gone yields count(), which the next check turns into -1
            // before m_kinds is read.
            if (index < 0 || index >= count() || m_keys[size_t(index)] != it.key())
                index = int(std::find(m_keys.begin(), m_keys.end(), it.key()) - m_keys.begin());
            if (index >= count() || m_kinds[size_t(index)] != it->kind)
                index = -1;
        }
        if (index < 0) {
            ++it;
            continue;
        }
        keep(*it, index);
        it = m_bound.erase(it);
    }
    // The rows left over are reused for the entries coming into view; the rest are put away.
    QList<QWidget *> leaving;
    for (const Bound &bound : std::as_const(m_bound)) {
        // Spares are filled before any are taken, so a row scrolled out at one end can serve an
        // entry coming in at the other.
        m_spare[bound.kind].append(bound.row);
        leaving.append(bound.row);
    }
    m_bound.clear();
    for (int i = first; i <= last; ++i) {
        const QString &key = m_keys[size_t(i)];
        if (kept.contains(key))
            continue;
        Bound bound{_take(m_kinds[size_t(i)]), i, m_kinds[size_t(i)]};
        m_model.bind(bound.row, i);
        kept.insert(key, bound);
    }
    m_bound = std::move(kept);
    for (const Bound &bound : std::as_const(m_bound)) {
        bound.row->setGeometry(0, m_tops[size_t(bound.index)], width(), m_heights.value(bound.kind));
        order.append({bound.index, bound.row});
    }
    // Hiding waits until m_bound is final: a row already reused is found by indexOf() and stays
    // visible, without a hide and show in between.
    for (QWidget *row : std::as_const(leaving))
        if (indexOf(row) < 0) {
            row->hide();
            row->setObjectName(QString());
        }
    // Rows made or handed to other entries keep the order of their entries in the focus chain; the
    // chain is set again only when that order changed.
    std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QWidget *> chain;
    chain.reserve(order.size() + 1);
    chain.append(m_anchor.data());
    for (const auto &[index, row] : std::as_const(order)) {
        if (row->isHidden())
            row->show();
        if (row->focusPolicy() != Qt::NoFocus)
            chain.append(row);
    }
    if (chain != m_chain) {
        m_chain = chain;
        for (qsizetype i = 1; i < chain.size(); ++i)
            if (chain[i - 1])
                QWidget::setTabOrder(chain[i - 1], chain[i]);
    }
    m_placing = false;
}

QWidget *MvRecycledList::reveal(int index) {
    if (index < 0 || index >= count())
        return nullptr;
    _findArea();
    if (m_area && m_area->widget() && m_area->widget()->isAncestorOf(this)) {
        const int h = m_heights.value(m_kinds[size_t(index)]);
        const QPoint at = mapTo(m_area->widget(), QPoint(0, rowTop(index) + h / 2));
        // Aims at the row's middle with half its height as margin: a row at 200 of height 40 asks
        // for 220 plus and minus 21, which covers it whole.
        m_area->ensureVisible(at.x(), at.y(), 0, h / 2 + 1);
    }
    // If the area did not have to scroll, no signal has placed the rows, so it is done here before
    // rowAt() looks.
    _place(false);
    return rowAt(index);
}

bool MvRecycledList::event(QEvent *event) {
    // A row asked for another size (a font, scale or style change): the kinds are measured again.
    if (event->type() == QEvent::LayoutRequest && _measure()) {
        _positions();
        _place(false);
    }
    return QWidget::event(event);
}

bool MvRecycledList::eventFilter(QObject *watched, QEvent *event) {
    // Only the viewport is watched, and it is compared as a plain widget: it also sees events while
    // its scroll area is being destroyed.
    if (event->type() == QEvent::Resize && watched == m_viewport)
        _place(false);
    return QWidget::eventFilter(watched, event);
}

void MvRecycledList::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (_measure())
        _positions();
    _place(false);
}

void MvRecycledList::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    // A new position in the parent changes which entries are in view without any change of size or
    // scroll value, so heights and tops are left alone.
    _place(false);
}

void MvRecycledList::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (_measure())
        _positions();
    _place(false);
}

} // namespace zidurez
