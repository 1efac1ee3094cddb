/*
 * Animates keyed lists: moved rows slide, new rows grow in and removed rows shrink away. A list's
 * reconcile() has the scope measure where the old rows are seen, turns removed items into ghosts,
 * makes items for new keys, and rebuild() hands the merged order to a builder for layout. The
 * scope keeps the measurements in a record it shares with its items, and a queued endOfFrame()
 * settles the new layout before asking each item to slide. This works only if setItems() runs
 * before any row moves. An item is just the slot in the layout; its row is a sibling widget that
 * placeRow() positions, clips and fades. The lazy list fills its slots as they near the view, and
 * the reveal at the end stands apart from all this.
 */
#include "app/ui/mv_reorder.h"

#include "app/ui/mv_environment.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QRegion>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {

// The largest batch of added rows, and separately of removed rows, that animates in one change.
// With 31 rows removed at once all 31 go immediately, while a few rows added in the same change
// still grow in.
constexpr int kGhostLimit = 30;
// Pixels added above and below the viewport when choosing which rows to build, so that rows are
// ready shortly before they scroll into sight.
constexpr double kCacheExtent = 250;

// The width matters only to widgets whose height depends on it; the others answer with their size
// hint. A null widget counts as height 0.
int widgetHeight(const QWidget* w, int width) {
    if (!w) return 0;
    return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
}

// Lays `placed` out top to bottom in the host's gapless vertical layout (made on first use), with a
// trailing stretch when the column fills its height.
void stackVertically(QWidget* host, const QList<MvReorderItem*>& placed, bool stretch) {
    auto* layout = qobject_cast<QVBoxLayout*>(host->layout());
    if (!layout) {
        layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    // A refresh that keeps the rows and their order leaves the layout as it is: its items hold each
    // row's measured height, and laying a long list out again from new items measures every row.
    const int count = layout->count();
    // The stretch is one more layout item: three rows with a stretch must give a count of 4. The
    // last item is then checked to be a spacer, since the count alone does not prove it.
    bool same = count == int(placed.size()) + (stretch ? 1 : 0);
    for (int i = 0; same && i < int(placed.size()); ++i) same = layout->itemAt(i)->widget() == placed[i];
    if (same && stretch) same = layout->itemAt(count - 1)->spacerItem() != nullptr;
    if (same) return;
    while (QLayoutItem* item = layout->takeAt(0)) delete item;
    // Deleting the old layout items above leaves their widgets alive, so the same rows can be
    // added again in the new order.
    for (MvReorderItem* item : placed) layout->addWidget(item);
    if (stretch) layout->addStretch(1);
}

} // namespace

// ---- MvReorderScope ------------------------------------------------------------------------------

MvReorderScope::MvReorderScope(QWidget* child, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mv-reorder-scope"));
    setChild(child);
}

MvReorderScope::~MvReorderScope() = default;

void MvReorderScope::setChild(QWidget* child) {
    m_child = child;
    if (child) {
        child->setParent(this);
        child->setGeometry(rect());
        child->show();
    }
    // The scope has no layout of its own and takes its size from the child, so the layout around
    // it must be told to ask again.
    updateGeometry();
}

void MvReorderScope::setSuppress(std::function<bool()> suppress) { m_record->suppress = std::move(suppress); }

bool MvReorderScope::exists(const QWidget* context) { return of(context) != nullptr; }

// The search begins with `context` itself and returns the nearest scope that is not switched to
// pass-through, or null if there is none.
MvReorderScope* MvReorderScope::of(const QWidget* context) {
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        auto* scope = qobject_cast<MvReorderScope*>(const_cast<QWidget*>(w));
        if (scope && !scope->m_passThrough) return scope;
    }
    return nullptr;
}

// Must be called while the rows still stand in their old places. An unchanged order returns before
// the record is touched, so repeated calls with the same ids start nothing.
void MvReorderScope::setItems(const QStringList& ids) {
    const QStringList old = m_items;
    m_items = ids;
    if (old == ids) return;
    m_record->reduced = MvMotion::reduced(this);
    if (m_record->reduced || m_record->suppressed()) return;
    // Where every row is seen now, a slide under way included: the layout still holds the old order.
    m_record->positions.clear();
    const QWidget* root = window();
    for (const auto& box : std::as_const(m_record->boxes)) {
        if (!box || !box->parentWidget() || !box->isVisible()) continue;
        // A row in mid-slide is recorded where it is drawn, not where its item stands: an item at
        // y 100 with a translation of -30 is stored as 70, so a new slide picks up without a jump.
        m_record->positions.insert(box->id(), QPointF(box->mapTo(root, QPoint(0, 0))) + box->translation());
    }
    m_record->entering.clear();
    // When the list was empty before, no id is marked as entering, so a first filling appears at
    // once.
    if (!old.isEmpty()) {
        const QSet<QString> before(old.begin(), old.end());
        for (const QString& id : ids)
            if (!before.contains(id)) m_record->entering.insert(id);
    }
    // The new number lets each item consider this change once, even if considerSlide() is called
    // on it again.
    ++m_record->generation;
    m_record->pending = true;
    // Several changes within one turn of the event loop share a single endOfFrame(). It is queued
    // so that the caller can finish moving its rows first.
    if (!m_endQueued) {
        m_endQueued = true;
        QPointer<MvReorderScope> self = this;
        QMetaObject::invokeMethod(this, [self] { if (self) self->endOfFrame(); }, Qt::QueuedConnection);
    }
}

void MvReorderScope::endOfFrame() {
    // Cleared before anything else, so that a setItems() call made while the layout settles below
    // can queue a further run.
    m_endQueued = false;
    const int generation = m_record->generation;
    // Rows added in this change are shown by the toolkit on a later turn; show them now, as it would,
    // so the new layout below is the final one.
    const QList<QPointer<MvReorderItem>> boxes = m_record->boxes;
    for (const auto& box : boxes) {
        if (!box || !box->parentWidget() || !box->parentWidget()->isVisible()) continue;
        // A widget that was hidden on purpose has the explicit show/hide attribute set and stays
        // hidden; only rows that were never shown are shown here.
        if (!box->isVisible() && !(box->isHidden() && box->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            box->setVisible(true);
    }
    // Delivers the waiting layout requests now. Without this the items would still have their old
    // geometry and considerSlide() would measure no movement.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (const auto& box : boxes)
        if (box) box->considerSlide();
    if (generation != m_record->generation) return; // measured again meanwhile: that change clears
    m_record->pending = false;
    m_record->positions.clear();
    m_record->entering.clear();
}

QSize MvReorderScope::sizeHint() const { return m_child ? m_child->sizeHint() : QSize(); }
bool MvReorderScope::hasHeightForWidth() const { return m_child && m_child->hasHeightForWidth(); }
int MvReorderScope::heightForWidth(int width) const { return m_child ? m_child->heightForWidth(width) : 0; }

void MvReorderScope::resizeEvent(QResizeEvent*) {
    // Without a layout, the child follows the scope's size only through this.
    if (m_child) m_child->setGeometry(rect());
}

bool MvReorderScope::event(QEvent* event) {
    // A size change in the child arrives here as a layout request, and is passed on so that the
    // layout holding the scope measures it again.
    if (event->type() == QEvent::LayoutRequest) updateGeometry();
    return QWidget::event(event);
}

// ---- MvReorderItem -------------------------------------------------------------------------------

MvReorderItem::MvReorderItem(const QString& id, QWidget* row, bool enter, QWidget* parent)
    : QWidget(parent), m_id(id), m_row(row), m_enter(enter), m_slide(this, 1), m_life(this, 1) {
    setObjectName(QStringLiteral("mv-reorder-item"));
    // The item covers the same area as its row, so it lets mouse events through to avoid taking
    // them from the row.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_slide.onStep = [this] { placeRow(); };
    m_life.onStep = [this] { lifeStep(); };
    // The base constructor sets the parent before this class's event() can receive the change, so
    // a parent given here has to be attached by hand.
    if (parent) attach();
}

MvReorderItem::~MvReorderItem() {
    if (MvReorderRecord* r = record()) r->boxes.removeAll(QPointer<MvReorderItem>(this));
    // The row is a sibling, not a child, so Qt does not delete it along with the item. If the
    // shared parent has deleted the row first, the QPointer is already null.
    if (m_row) delete m_row.data();
}

MvReorderRecord* MvReorderItem::record() const { return m_record.get(); }

// Takes ownership of `row`, and null leaves the slot at its unbuilt height. With no parent yet,
// the row is only stored and attach() reparents it later.
void MvReorderItem::setRow(QWidget* row) {
    if (row == m_row) return;
    if (m_row) delete m_row.data();
    m_row = row;
    if (row && parentWidget()) {
        row->setParent(parentWidget());
        row->setAttribute(Qt::WA_TransparentForMouseEvents, m_exiting);
        // Changing a widget's parent hides it, so the row must be shown again, unless the item
        // itself is hidden or the row is resting.
        if (isVisible() && !m_resting) row->show();
    }
    updateGeometry();
    placeRow();
}

// Hiding the row does not alter the item's height, because rowHeightFor() keeps asking the hidden
// row. The list therefore does not shift when rows start or stop resting.
void MvReorderItem::setRowResting(bool resting) {
    if (resting == m_resting) return;
    m_resting = resting;
    if (!m_row) return;
    if (resting) {
        m_row->hide();
    } else if (isVisible()) {
        // Placed before it is shown, since the item may have moved while the row rested.
        placeRow();
        m_row->show();
    }
}

QWidget* MvReorderItem::takeRow() {
    QWidget* row = m_row;
    m_row = nullptr;
    if (row) {
        // What this item did to draw the row (a fade, a clip) goes with it.
        if (m_effect) row->setGraphicsEffect(nullptr);
        row->clearMask();
        row->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    // Ends any running slide, so a row set later does not start out displaced.
    m_slide.jumpTo(1);
    updateGeometry();
    return row;
}

void MvReorderItem::setUnbuiltHeight(int height) {
    m_unbuiltHeight = height;
    updateGeometry();
}

bool MvReorderItem::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) attach();
    return QWidget::event(event);
}

// Brings three things in line with the current parent: the event filter, the row's parent and the
// record of the nearest scope. It runs on construction with a parent and on every later change of
// parent.
void MvReorderItem::attach() {
    QWidget* parent = parentWidget();
    if (parent != m_watched) {
        if (m_watched) m_watched->removeEventFilter(this);
        m_watched = parent;
        if (parent) parent->installEventFilter(this);
    }
    if (!parent) return;
    if (m_row && m_row->parentWidget() != parent) {
        m_row->setParent(parent);
        m_row->setAttribute(Qt::WA_TransparentForMouseEvents, m_exiting);
        if (isVisible() && !m_resting) m_row->show();
    }
    MvReorderScope* scope = MvReorderScope::of(parent);
    std::shared_ptr<MvReorderRecord> found = scope ? scope->sharedRecord() : nullptr;
    if (found != m_record) {
        if (MvReorderRecord* r = record()) r->boxes.removeAll(QPointer<MvReorderItem>(this));
        m_record = std::move(found);
        if (MvReorderRecord* r = record()) r->boxes.append(this);
        // Generations of different records are unrelated numbers. Without the reset, an equal
        // number in the new record would make the item skip a change it has not considered.
        m_considered = -1;
    }
    // Runs once in the item's life and after the record is set, since it reads the entering ids
    // and the positions from there. Moving the item to another parent later does not make it grow
    // in again.
    if (!m_resolved) {
        m_resolved = true;
        firstResolution();
    }
}

// Decides how the item first appears: shrinking if it was already marked as exiting, growing in if
// it is new, or at full size at once. An item counts as new by its own flag or by the scope's
// entering set.
void MvReorderItem::firstResolution() {
    const bool reduced = MvMotion::reduced(this);
    if (m_exiting) {
        startExit();
        return;
    }
    if (reduced) return;
    MvReorderRecord* r = record();
    if (r && r->suppressed()) return;
    if (!m_enter && !(r && r->entering.contains(m_id))) return;
    if (r && r->positions.contains(m_id)) return; // it moved rather than appeared
    m_life.jumpTo(0);
    // Applies the zero size now, so that the first layout does not give the row its full height
    // before the animation's first step.
    lifeStep();
    m_life.animateTo(1, lifeDuration, MvCurve::linear);
}

void MvReorderItem::setExiting(bool exiting) {
    if (exiting == m_exiting) return;
    m_exiting = exiting;
    if (m_row) m_row->setAttribute(Qt::WA_TransparentForMouseEvents, exiting);
    // Before the item has a parent only the flag is kept; firstResolution() starts the exit once
    // it is attached.
    if (!m_resolved) return;
    if (exiting) {
        startExit();
    } else {
        // Grows back from its present size at the same pace.
        m_exitReported = false;
        const double v = m_life.value();
        // Only the part already lost is played back: with the life at 0.4, the way to 1 takes 0.6
        // of 250 ms, which is 150 ms.
        const auto remaining = std::chrono::duration_cast<Duration>(lifeDuration * (1 - v));
        m_life.animateTo(1, remaining, MvCurve::linear);
    }
}

void MvReorderItem::startExit() {
    m_exitReported = false;
    // An exit begins from full size, also for a row that was still growing in.
    m_life.jumpTo(1);
    lifeStep();
    m_life.animateTo(0, lifeDuration, MvCurve::linear);
}

// Turns the linear life value into size and opacity, which share one eased value. Leaving rows
// ease in and arriving rows ease out.
void MvReorderItem::lifeStep() {
    const double v = m_life.value();
    const double eased = mvCurve(m_exiting ? MvCurve::easeInCubic : MvCurve::easeOutCubic, v);
    m_size = eased;
    m_opacity = eased;
    // The surrounding layout is asked again only when the factor has changed, as each request can
    // lay out the whole list.
    if (m_size != m_laidOutFactor) {
        m_laidOutFactor = m_size;
        updateGeometry();
    }
    placeRow();
    // The exit is reported once, when the value has reached 0 and the animation has stopped. The
    // report is queued because its handler may drop this item while the animation step is still
    // running.
    if (m_exiting && v <= 0 && !m_life.isRunning() && !m_exitReported) {
        m_exitReported = true;
        QPointer<MvReorderItem> self = this;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                // Checked again on delivery: the item may be gone by then, or the row may have
                // come back and be growing.
                if (self && self->m_exiting && self->m_onExited) {
                    // The copy keeps the handler alive while it runs, even if the item or its
                    // stored handler goes away meanwhile.
                    auto onExited = self->m_onExited;
                    onExited();
                }
            },
            Qt::QueuedConnection);
    }
}

QPointF MvReorderItem::translation() const { return m_from * (1 - m_slide.value()); }

void MvReorderItem::considerSlide() {
    MvReorderRecord* r = record();
    if (!r || !r->pending) return;
    if (m_considered == r->generation) return;
    // Marked before the checks below, so an item that does not slide for this change is not asked
    // about it again.
    m_considered = r->generation;
    if (m_exiting || r->reduced) return;
    const auto it = r->positions.constFind(m_id);
    if (it == r->positions.constEnd() || !parentWidget()) return;
    const QPointF now = QPointF(mapTo(window(), QPoint(0, 0)));
    // Old place minus new place: a row seen at y 200 whose item now stands at 140 gets an offset
    // of +60 and is first drawn at 200.
    const QPointF delta = *it - now;
    const double length = std::hypot(delta.x(), delta.y());
    // Moves under one pixel, or longer than 2500 pixels, are not animated; the row simply appears
    // in its new place.
    if (length < 1 || length > 2500) return;
    m_from = delta;
    m_slide.jumpTo(0);
    // Puts the row back at its old place at once, so that it is not painted at the new one before
    // the first step.
    placeRow();
    m_slide.animateTo(1, MvMotion::d(this, slideDuration), MvCurve::easeInOutCubic);
}

int MvReorderItem::rowHeightFor(int width) const {
    if (!m_row) return m_unbuiltHeight;
    return widgetHeight(m_row, width);
}

bool MvReorderItem::eventFilter(QObject* watched, QEvent* event) {
    // The row sits beside the item, so its change of size reaches the parent's layout, which still
    // holds the item's old size: when the row no longer fits the item as laid out, refresh it.
    if (event->type() == QEvent::LayoutRequest && watched == m_watched && m_row && isVisible() && width() > 0 &&
        heightForWidth(width()) != height())
        updateGeometry();
    return QWidget::eventFilter(watched, event);
}

QSize MvReorderItem::sizeHint() const {
    const int w = m_row ? m_row->sizeHint().width() : 0;
    // The size factor scales the height alone: a 44 pixel row at factor 0.5 asks for 22. Before
    // the item has a width, the row's preferred width is used for measuring.
    return QSize(w, static_cast<int>(std::round(rowHeightFor(width() > 0 ? width() : w) * m_size)));
}

// The minimum width of 0 lets the list become narrower than its rows would like, while the height
// stays at what the size factor gives.
QSize MvReorderItem::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

bool MvReorderItem::hasHeightForWidth() const { return m_row && m_row->hasHeightForWidth(); }

int MvReorderItem::heightForWidth(int width) const {
    return static_cast<int>(std::round(rowHeightFor(width) * m_size));
}

void MvReorderItem::moveEvent(QMoveEvent*) { placeRow(); }
void MvReorderItem::resizeEvent(QResizeEvent*) { placeRow(); }

void MvReorderItem::showEvent(QShowEvent*) {
    if (m_row && !m_resting) m_row->show();
    placeRow();
}

void MvReorderItem::hideEvent(QHideEvent*) {
    // When the window is minimised a hide event arrives although the item still counts as visible;
    // the row is then left as it is.
    if (m_row && !isVisible()) m_row->hide();
}

// The single place where the row's geometry, clip and fade are set; moves, resizes and both
// animations come through here. It may be called at any time, and does nothing without a row or a
// parent.
void MvReorderItem::placeRow() {
    if (!m_row || !parentWidget()) return;
    const QPointF t = translation();
    const int tx = static_cast<int>(std::round(t.x()));
    const int ty = static_cast<int>(std::round(t.y()));
    const int w = width();
    // The row keeps its full height even while the item is smaller, so its contents are clipped
    // rather than squeezed.
    const QRect target(x() + tx, y() + ty, w, rowHeightFor(w));
    if (m_row->geometry() != target) m_row->setGeometry(target);
    // The mask is in the row's own coordinates, hence the offset is taken back out. With no slide,
    // a 44 pixel row in a 22 pixel item shows its upper half.
    if (m_size < 1) m_row->setMask(QRegion(-tx, -ty, w, height()));
    else if (!m_row->mask().isEmpty()) m_row->clearMask();
    if (m_opacity < 1) {
        if (!m_effect) {
            m_effect = new QGraphicsOpacityEffect(m_row);
            m_row->setGraphicsEffect(m_effect);
        }
        m_effect->setOpacity(std::clamp(m_opacity, 0.0, 1.0));
    } else if (m_effect) {
        // At full opacity the effect is removed, not set to 1, because Qt would otherwise go on
        // painting the row through it.
        m_row->setGraphicsEffect(nullptr);
    }
}

// ---- MvAnimatedChildren --------------------------------------------------------------------------

MvAnimatedChildren::MvAnimatedChildren(Builder builder, QWidget* parent) : QWidget(parent), m_builder(std::move(builder)) {
    setObjectName(QStringLiteral("mv-animated-children"));
    m_host = new QWidget;
    m_host->setObjectName(QStringLiteral("mv-animated-host"));
    // The host is created without a parent because the scope adopts it as its child.
    m_scope = new MvReorderScope(m_host, this);
}

MvAnimatedChildren::~MvAnimatedChildren() = default;

void MvAnimatedChildren::setSuppress(std::function<bool()> suppress) {
    // A copy is kept here because reconcile() asks it directly and also hands it to the scope
    // again.
    m_suppress = suppress;
    m_scope->setSuppress(std::move(suppress));
}

// Keys should be distinct, because one item is held for each key. The list takes over the widgets,
// which are deleted along with their items.
void MvAnimatedChildren::setChildren(const QList<MvKeyedWidget>& children) {
    QStringList keys;
    QHash<QString, QWidget*> widgets;
    for (const MvKeyedWidget& c : children) {
        keys << c.key;
        widgets.insert(c.key, c.widget);
    }
    reconcile(keys, widgets);
}

QWidget* MvAnimatedChildren::lastWidgetFor(const QString& key) const {
    const auto item = m_items.value(key);
    return item ? item->row() : nullptr;
}

MvReorderItem* MvAnimatedChildren::makeItem(const QString& key, int, bool enter, QWidget* widget) {
    // The host as parent makes the item attach, and decide whether to grow in, inside its
    // constructor. The scope must therefore know the new order by then.
    return new MvReorderItem(key, widget, enter, m_host);
}

void MvAnimatedChildren::dropItem(MvReorderItem* item) {
    if (!item) return;
    // Hidden at once but deleted later, since the caller may have been reached from one of the
    // item's own callbacks.
    item->hide();
    item->deleteLater();
}

void MvAnimatedChildren::clearGhosts() {
    for (const Ghost& g : std::as_const(m_ghosts)) dropItem(g.item);
    m_ghosts.clear();
}

// The order of steps matters: measure, take back returning ghosts, swap widgets, retire removed
// rows, make the missing items, then lay out. Returning ghosts come before the `added` list is
// worked out, so they keep their item and are not treated as new.
void MvAnimatedChildren::reconcile(const QStringList& newKeys, const QHash<QString, QWidget*>& widgets) {
    const QStringList oldKeys = m_keys;
    const QSet<QString> newSet(newKeys.begin(), newKeys.end());
    const QSet<QString> oldSet(oldKeys.begin(), oldKeys.end());
    m_entering.clear();

    // Measure before anything moves (an outer scope is measured by its own owner).
    const bool outer = MvReorderScope::exists(parentWidget());
    m_scope->setPassThrough(outer);
    if (!outer) {
        m_scope->setSuppress(m_suppress);
        m_scope->setItems(newKeys);
    }

    // A row that comes back stops being a ghost.
    for (int i = static_cast<int>(m_ghosts.size()) - 1; i >= 0; --i) {
        if (!newSet.contains(m_ghosts[i].key)) continue;
        MvReorderItem* item = m_ghosts[i].item;
        m_ghosts.removeAt(i);
        if (item) {
            item->setExiting(false);
            m_items.insert(item->id(), item);
        }
    }
    // New widgets for rows already shown.
    for (const QString& key : newKeys) {
        MvReorderItem* item = m_items.value(key);
        QWidget* w = widgets.value(key);
        // A key with no widget given keeps the row it has; setRow() deletes the one it replaces.
        if (item && w && item->row() != w) item->setRow(w);
    }

    QStringList removed;
    for (const QString& key : oldKeys)
        if (!newSet.contains(key)) removed << key;
    QStringList added;
    for (const QString& key : newKeys)
        if (!oldSet.contains(key) && !m_items.contains(key)) added << key;

    // Reduced motion and a drag under way end every ghost; a list that was empty (a first filling, or
    // a refill right after it was emptied) animates nothing new but lets the ghosts still shrinking
    // finish where they stand.
    const bool still = MvMotion::reduced(this) || (m_suppress && m_suppress());
    if (oldKeys != newKeys && still) clearGhosts();
    const bool animate = oldKeys != newKeys && !still && !oldKeys.isEmpty();
    if (animate && added.size() <= kGhostLimit) m_entering = QSet<QString>(added.begin(), added.end());

    if (animate && removed.size() <= kGhostLimit) {
        // The old neighbour above each removed row, or nothing for the first. From A, B, C to just
        // A, ghost B is placed after A and ghost C after B.
        std::optional<QString> previous;
        for (const QString& key : oldKeys) {
            if (!newSet.contains(key)) {
                MvReorderItem* item = m_items.take(key);
                if (item && !item->row()) {
                    dropItem(item); // never built: nothing to show while it leaves
                } else if (item) {
                    m_ghosts.append(Ghost{key, previous, item});
                    QPointer<MvAnimatedChildren> self = this;
                    item->setOnExited([self, key] { if (self) self->completeGhost(key); });
                    // The handler is set before the exit starts, so that the end of the animation
                    // has something to report to.
                    item->setExiting(true);
                }
            }
            previous = key;
        }
    } else {
        for (const QString& key : removed) dropItem(m_items.take(key));
    }

    for (int i = 0; i < newKeys.size(); ++i) {
        const QString& key = newKeys[i];
        // The second test covers an entry whose item was deleted elsewhere: the key is still there
        // but its pointer is null, and a new item is made.
        if (m_items.contains(key) && m_items.value(key)) continue;
        m_items.insert(key, makeItem(key, i, m_entering.contains(key), widgets.value(key)));
    }
    m_keys = newKeys;
    rebuild();
}

// Reached from the queued exit report. The ghost may have been cleared or taken back since, and
// then there is nothing to do.
void MvAnimatedChildren::completeGhost(const QString& key) {
    const auto it = std::find_if(m_ghosts.begin(), m_ghosts.end(), [&](const Ghost& g) { return g.key == key; });
    if (it == m_ghosts.end()) return;
    const std::optional<QString> after = it->after;
    MvReorderItem* item = it->item;
    m_ghosts.erase(it);
    // Ghosts that hung on this one move up to its own neighbour. If B stood after A and C after B,
    // then once B is gone C stands after A; otherwise C would lose its place in rebuild().
    for (Ghost& g : m_ghosts)
        if (g.after == key) g.after = after;
    dropItem(item);
    if (!isVisible() && !parentWidget()) return;
    rebuild();
}

void MvAnimatedChildren::rebuild() {
    QList<MvReorderItem*> placed;
    // Adds the ghosts standing after the given key, and after each of them the ghosts that hang on
    // it. With rows A and D, ghost B after A and ghost C after B, the result is A, B, C, D.
    std::function<void(const std::optional<QString>&)> placeGhosts = [&](const std::optional<QString>& after) {
        for (const Ghost& g : std::as_const(m_ghosts)) {
            if (g.after != after || !g.item) continue;
            placed << g.item;
            placeGhosts(g.key);
        }
    };
    placeGhosts(std::nullopt);
    for (const QString& key : std::as_const(m_keys)) {
        if (MvReorderItem* item = m_items.value(key)) placed << item;
        placeGhosts(key);
    }
    m_placed = placed;
    // New children of a visible host start out hidden, and a layout gives hidden widgets no space,
    // so the items are shown before the builder runs.
    for (MvReorderItem* item : placed) item->show();
    if (m_builder) m_builder(m_host, placed);
    updateGeometry();
}

QStringList MvAnimatedChildren::placedKeys() const {
    QStringList out;
    for (const MvReorderItem* item : m_placed) out << item->id();
    return out;
}

QStringList MvAnimatedChildren::ghostKeys() const {
    QStringList out;
    for (const Ghost& g : m_ghosts) out << g.key;
    return out;
}

// Rows in the current order are looked up first, then ghosts; null if the key is neither.
MvReorderItem* MvAnimatedChildren::itemFor(const QString& key) const {
    if (MvReorderItem* item = m_items.value(key)) return item;
    for (const Ghost& g : m_ghosts)
        if (g.key == key) return g.item;
    return nullptr;
}

QSize MvAnimatedChildren::sizeHint() const { return m_scope->sizeHint(); }

int MvAnimatedChildren::heightForWidth(int width) const {
    QLayout* layout = m_host->layout();
    // Asks the host's layout directly, so the height fits the given width; without such a layout
    // the size hint must do.
    return layout && layout->hasHeightForWidth() ? layout->heightForWidth(width) : m_scope->sizeHint().height();
}

void MvAnimatedChildren::resizeEvent(QResizeEvent*) { m_scope->setGeometry(rect()); }

bool MvAnimatedChildren::event(QEvent* event) {
    // The rows live in a host without a layout of ours, so a row growing in or shrinking out reaches
    // this widget only as a layout request: pass it on, or the layout holding the list keeps its old
    // height and clips the rows.
    if (event->type() == QEvent::LayoutRequest) updateGeometry();
    return QWidget::event(event);
}

// ---- MvAnimatedColumn ----------------------------------------------------------------------------

MvAnimatedColumn::MvAnimatedColumn(bool fillHeight, QWidget* parent)
    : MvAnimatedChildren(
          [fillHeight](QWidget* host, const QList<MvReorderItem*>& placed) {
              stackVertically(host, placed, fillHeight);
          },
          parent) {
    setObjectName(QStringLiteral("mv-animated-column"));
    // A column that fills its height may be stretched by the layout around it; otherwise its
    // height is fixed to that of its rows.
    setSizePolicy(QSizePolicy::Preferred, fillHeight ? QSizePolicy::Preferred : QSizePolicy::Fixed);
}

// ---- MvAnimatedSliverList ------------------------------------------------------------------------

MvAnimatedSliverList::MvAnimatedSliverList(ItemBuilder itemBuilder, QWidget* parent)
    : MvAnimatedChildren(
          [](QWidget* host, const QList<MvReorderItem*>& placed) { stackVertically(host, placed, false); },
          parent),
      m_itemBuilder(std::move(itemBuilder)) {
    setObjectName(QStringLiteral("mv-animated-sliver-list"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void MvAnimatedSliverList::setKeys(const QStringList& keys) {
    // No widgets are passed, so new keys get empty slots. Building is queued, to run after the
    // caller is done.
    reconcile(keys, {});
    QPointer<MvAnimatedSliverList> self = this;
    QMetaObject::invokeMethod(this, [self] { if (self) self->buildVisible(); }, Qt::QueuedConnection);
}

QWidget* MvAnimatedSliverList::lastWidgetFor(const QString& key) const { return m_built.value(key); }

MvReorderItem* MvAnimatedSliverList::makeItem(const QString& key, int, bool enter, QWidget*) {
    auto* item = new MvReorderItem(key, nullptr, enter, host());
    // The estimate is copied into the item when it is made; changing it later affects only items
    // made after that.
    item->setUnbuiltHeight(m_estimate);
    return item;
}

void MvAnimatedSliverList::track(const QString& key, QWidget* widget) { m_built.insert(key, widget); }

// Finds the nearest scroll area whose viewport holds the list and connects to its vertical bar.
// Finding the same viewport again returns early, so repeated calls do not add connections.
void MvAnimatedSliverList::watchScroll() {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        if (!area || !area->viewport()->isAncestorOf(this)) continue;
        if (m_watchedViewport == area->viewport()) return;
        m_watchedViewport = area->viewport();
        QPointer<MvAnimatedSliverList> self = this;
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [self] { if (self) self->buildVisible(); });
        return;
    }
}

void MvAnimatedSliverList::buildVisible() {
    // Building a row can resize or scroll things and lead back here; the flag turns such nested
    // calls into no-ops.
    if (m_building) return;
    m_building = true;
    watchScroll();
    // Real heights replace estimates, which can bring more slots into view. In a 600 pixel
    // viewport at the list's top, rows starting at or above 850 are built: 20 at an estimate of
    // 44. If they turn out 22 high they fill only 440, and the next pass builds 10 more. Eight
    // passes is the cap.
    for (int pass = 0; pass < 8; ++pass) {
        // Slots are measured from their heights, so this works before the layout has run.
        std::optional<QRectF> view;
        if (m_watchedViewport) {
            // A viewport without height has not been laid out yet, so nothing is built for now.
            // With no viewport at all, `view` stays empty and every missing row is built.
            if (m_watchedViewport->height() <= 0) break;
            // The viewport's top left corner in the list's coordinates: with the list scrolled up
            // by 300, this gives y 300.
            const QPoint origin = m_watchedViewport->mapTo(window(), QPoint(0, 0)) - mapTo(window(), QPoint(0, 0));
            view = QRectF(QPointF(origin), QSizeF(m_watchedViewport->size())).adjusted(0, -kCacheExtent, 0, kCacheExtent);
        }
        const int w = width() > 0 ? width() : sizeHint().width();
        const QStringList all = keys();
        // The builder expects an index into the current keys. Positions among the placed items
        // would be off, as ghosts are counted there.
        QHash<QString, int> index;
        for (int i = 0; i < all.size(); ++i) index.insert(all[i], i);
        bool built = false;
        double y = 0;
        for (MvReorderItem* item : placedItems()) {
            const double h = item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
            const double top = y;
            y += h;
            // Rows run downwards: none after the first one below the view comes into it.
            if (view && top > view->bottom()) break;
            if (item->row() || item->isExiting() || !index.contains(item->id())) continue;
            if (view && top + h < view->top()) continue;
            QWidget* row = m_itemBuilder ? m_itemBuilder(index.value(item->id())) : nullptr;
            // A builder that returns null leaves the slot at its estimated height, and is asked
            // again the next time the slot is looked at.
            if (!row) continue;
            item->setRow(row);
            track(item->id(), row);
            built = true;
        }
        if (!built) break;
        updateGeometry();
    }
    m_building = false;
}

bool MvAnimatedSliverList::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        QPointer<MvAnimatedSliverList> self = this;
        // Queued because the list's position in the viewport is not settled while the event is
        // being delivered.
        QMetaObject::invokeMethod(this, [self] { if (self) self->buildVisible(); }, Qt::QueuedConnection);
    }
    return MvAnimatedChildren::event(event);
}

void MvAnimatedSliverList::resizeEvent(QResizeEvent* event) {
    MvAnimatedChildren::resizeEvent(event);
    QPointer<MvAnimatedSliverList> self = this;
    QMetaObject::invokeMethod(this, [self] { if (self) self->buildVisible(); }, Qt::QueuedConnection);
}

// A move inside the viewport changes which slots are in view, even when the scroll bar's value
// stays the same.
void MvAnimatedSliverList::moveEvent(QMoveEvent*) {
    QPointer<MvAnimatedSliverList> self = this;
    QMetaObject::invokeMethod(this, [self] { if (self) self->buildVisible(); }, Qt::QueuedConnection);
}

// ---- MvSliverReveal ------------------------------------------------------------------------------

MvSliverReveal::MvSliverReveal(QWidget* child, double factor, QWidget* parent)
    : QWidget(parent), m_child(child), m_factor(factor) {
    setObjectName(QStringLiteral("mv-sliver-reveal"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (child) {
        child->setParent(this);
        // The reveal has no layout, so it learns of changes in the child's height through this
        // filter.
        child->installEventFilter(this);
    }
    // The factor is the same as the stored one here, but the call still sets the child's first
    // visibility.
    setFactor(factor);
}

double MvSliverReveal::extentFor(double childHeight, double factor) {
    if (factor >= 1) return childHeight;
    // A child 120 high at factor 0.25 gives 30; negative factors give 0.
    return childHeight * std::clamp(factor, 0.0, 1.0);
}

void MvSliverReveal::setFactor(double factor) {
    const bool changed = factor != m_factor;
    m_factor = factor;
    // Decided on the rounded height: a 40 pixel child at factor 0.01 comes to 0.4, which rounds to
    // 0, so the child is hidden.
    if (m_child) m_child->setVisible(extent() > 0);
    updateGeometry();
    // The reveal paints nothing of its own: the same factor leaves what it shows to its child.
    if (changed) update();
}

int MvSliverReveal::childHeight(int width) const { return widgetHeight(m_child, width); }

int MvSliverReveal::extent() const {
    // Before the first layout the width is 0, so the child's preferred width is used for measuring
    // instead.
    return static_cast<int>(std::round(extentFor(childHeight(width() > 0 ? width() : sizeHint().width()), m_factor)));
}

QSize MvSliverReveal::sizeHint() const {
    const int w = m_child ? m_child->sizeHint().width() : 0;
    return QSize(w, static_cast<int>(std::round(extentFor(childHeight(w), m_factor))));
}

QSize MvSliverReveal::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

int MvSliverReveal::heightForWidth(int width) const {
    return static_cast<int>(std::round(extentFor(childHeight(width), m_factor)));
}

void MvSliverReveal::resizeEvent(QResizeEvent*) {
    if (!m_child) return;
    // The child always gets its full height from the top; the reveal's own shorter rectangle cuts
    // off the lower part.
    m_child->setGeometry(0, 0, width(), childHeight(width()));
    m_child->setVisible(extent() > 0);
}

bool MvSliverReveal::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_child && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        if (width() > 0) {
            const int height = childHeight(width());
            // When the share shown stays the same height, no resize of the reveal follows, so the
            // child is resized here directly.
            if (height != m_child->height()) m_child->resize(width(), height);
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zidurez
