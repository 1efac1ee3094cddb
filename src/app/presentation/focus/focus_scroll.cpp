/*
 * Turns wheel steps, drags and flings into positions of the board's horizontal scroll bar, and
 * tracks which columns those positions leave in view. The controller writes the bar through one
 * setter that flags its own writes, so a bar signal without the flag counts as someone else's move
 * and stops a running glide. Every move ends in offsetChanged, which the column tracker answers by
 * computing its set again and rebuilding its content if the set differs. The free functions hold
 * the arithmetic and keep no state.
 */
#include "app/presentation/focus/focus_scroll.h"

#include "app/ui/mv_motion.h"

#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zidurez {

// With columns 300 apart, an offset of 100 is page 0.33 and settles on 0. A fling forward past the
// threshold makes it 0.83, which rounds to 1 and settles on 300.
FocusSnap focusColumnSnap(double offset, double minimum, double maximum, double velocity, double columnExtent,
                          double threshold) {
    if ((velocity <= 0 && offset <= minimum) || (velocity >= 0 && offset >= maximum)) return {FocusSnap::Kind::parent, offset};
    // Guards the division below.
    if (columnExtent <= 0) return {FocusSnap::Kind::none, offset};
    double page = offset / columnExtent;
    if (velocity < -threshold) {
        page -= 0.5;
    } else if (velocity > threshold) {
        page += 0.5;
    }
    // std::round brings halves away from zero.
    const double target = std::clamp(std::round(page) * columnExtent, minimum, maximum);
    if (target == offset) return {FocusSnap::Kind::none, offset};
    return {FocusSnap::Kind::settle, target};
}

bool focusBoardSnaps(const QString &platform) {
    return platform == u"android" || platform == u"ios" || platform == u"fuchsia";
}

// With an offset of 300, columns 300 wide every 312 and a viewport of 600, column 0 ends at 300,
// short of 308, and is out. Columns 1 and 2 start at 312 and 624, before 892, and are in.
std::vector<bool> focusVisibleColumns(double offset, int count, double columnExtent, double columnWidth,
                                      double viewportWidth) {
    std::vector<bool> out;
    // A negative count would become a huge size in the cast.
    out.reserve(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const double start = i * columnExtent;
        const double end = start + columnWidth;
        out.push_back(end > offset + 8 && start < offset + viewportWidth - 8);
    }
    return out;
}

// ---- the scroll controller ----------------------------------------------------------------------

FocusBoardScrollController::FocusBoardScrollController(QObject *parent) : QObject(parent) {}

// Defined here because the header only forward-declares MvValueAnim, and unique_ptr needs the full
// type to delete it.
FocusBoardScrollController::~FocusBoardScrollController() = default;

// Saves the old bar's value before letting go of it, then starts a new animation hosted by the new
// owner. Attaching the same bar again returns early and leaves a running glide alone.
void FocusBoardScrollController::attach(QScrollBar *bar, QWidget *owner) {
    if (m_bar == bar) return;
    if (m_bar) {
        m_kept = m_bar->value();
        disconnect(m_bar, nullptr, this, nullptr);
    }
    m_bar = bar;
    m_owner = owner;
    m_anim = std::make_unique<MvValueAnim>(owner, m_kept);
    m_anim->onStep = [this] { stepped(); };
    m_pendingTarget.reset();
    m_animTarget.reset();
    if (!bar) return;
    connect(bar, &QScrollBar::valueChanged, this, &FocusBoardScrollController::barMoved);
    // A fresh bar with the range 0 to 0 that is asked for 500 stays at 0 and signals nothing, so
    // m_kept is still 500. When the range grows to 800, 0 < 500 holds and the bar moves to 500.
    connect(bar, &QScrollBar::rangeChanged, this, [this] {
        // A fresh bar has no range until its board is laid out: the offset it takes over is set
        // once there is room for it.
        if (m_bar && !m_setting && !gliding() && m_bar->value() < m_kept) setBar(m_kept);
        emit offsetChanged();
    });
    // A fresh position takes over the old one's offset.
    setBar(m_kept);
    emit offsetChanged();
}

void FocusBoardScrollController::detachBar(QScrollBar *bar) {
    // A bar that has already been replaced is ignored, so a late detach cannot cut off its
    // successor.
    if (!bar || bar != m_bar) return;
    m_kept = bar->value();
    disconnect(bar, nullptr, this, nullptr);
    m_bar = nullptr;
    m_anim.reset();
    m_pendingTarget.reset();
    m_animTarget.reset();
}

double FocusBoardScrollController::offset() const { return m_bar ? m_bar->value() : 0.0; }

double FocusBoardScrollController::maximum() const { return m_bar ? m_bar->maximum() : 0.0; }

bool FocusBoardScrollController::gliding() const { return m_anim && m_anim->isRunning(); }

void FocusBoardScrollController::pointerScroll(double delta) {
    if (delta == 0 || !m_bar) return;
    const double minimum = m_bar->minimum();
    const double maximum = m_bar->maximum();
    if (MvMotion::reduced(m_owner)) {
        m_pendingTarget.reset();
        jumpTo(std::clamp(offset() + delta, minimum, maximum));
        return;
    }
    // Steps add to the target, not to the position reached: after a step of 100 from 0, a second
    // one arriving at 40 aims for 200, not 140.
    const double base = m_pendingTarget && gliding() ? *m_pendingTarget : offset();
    const double target = std::clamp(base + delta, minimum, maximum);
    if (target == offset()) return;
    m_pendingTarget = target;
    animateTo(target, kGlide);
}

void FocusBoardScrollController::animateTo(double target, Duration duration) {
    if (!m_bar || !m_anim) return;
    target = std::clamp(target, double(m_bar->minimum()), double(m_bar->maximum()));
    m_anim->jumpTo(offset());
    // stepped() ignores steps while no target is set, so this comes before the start.
    m_animTarget = target;
    m_anim->animateTo(target, duration, MvCurve::easeOutCubic);
}

void FocusBoardScrollController::jumpTo(double target) {
    if (!m_bar) return;
    if (m_anim) m_anim->jumpTo(target);
    m_animTarget.reset();
    setBar(target);
}

void FocusBoardScrollController::stepped() {
    if (!m_anim || !m_animTarget) return;
    setBar(m_anim->value());
    if (!m_anim->isRunning()) {
        // The glide ended: forget the target it was heading for unless a newer step replaced it.
        if (m_pendingTarget && *m_pendingTarget == *m_animTarget) m_pendingTarget.reset();
        m_animTarget.reset();
    }
}

// setValue() emits valueChanged before it returns, so barMoved() runs while m_setting is still
// true and does not take the write for an interruption.
void FocusBoardScrollController::setBar(double value) {
    if (!m_bar) return;
    m_setting = true;
    m_bar->setValue(int(std::lround(value)));
    m_setting = false;
}

void FocusBoardScrollController::barMoved(int value) {
    if (!m_setting && m_anim && m_anim->isRunning()) {
        // Someone else moved the board (a drag, the bar): the glide is interrupted.
        m_anim->jumpTo(value);
        if (m_pendingTarget && m_animTarget && *m_pendingTarget == *m_animTarget) m_pendingTarget.reset();
        m_animTarget.reset();
    }
    m_kept = value;
    emit offsetChanged();
}

// ---- columns in view ------------------------------------------------------------------------------

FocusVisibleColumns::FocusVisibleColumns(FocusBoardScrollController *controller, int count, double columnExtent,
                                         double columnWidth, double viewportWidth, Builder builder, QWidget *parent)
    : QWidget(parent), m_count(count), m_extent(columnExtent), m_width(columnWidth), m_viewport(viewportWidth),
      m_builder(std::move(builder)) {
    // rebuild(), reached through setColumns(), needs this layout.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setColumns(controller, count, columnExtent, columnWidth, viewportWidth);
}

// Rebuilds even when the visible set stays the same, since the sizes or the count may have
// changed. The signal is reconnected only for a different controller.
void FocusVisibleColumns::setColumns(FocusBoardScrollController *controller, int count, double columnExtent,
                                 double columnWidth, double viewportWidth) {
    if (controller != m_controller) {
        if (m_link) disconnect(m_link);
        m_controller = controller;
        if (controller) m_link = connect(controller, &FocusBoardScrollController::offsetChanged, this, [this] { changed(); });
    }
    m_count = count;
    m_extent = columnExtent;
    m_width = columnWidth;
    m_viewport = viewportWidth;
    m_visible = compute();
    rebuild();
}

bool FocusVisibleColumns::columnVisible(int index) const {
    return index >= 0 && std::size_t(index) < m_visible.size() && m_visible[std::size_t(index)];
}

std::vector<bool> FocusVisibleColumns::compute() const {
    const double offset = m_controller ? m_controller->offset() : 0.0;
    return focusVisibleColumns(offset, m_count, m_extent, m_width, m_viewport);
}

void FocusVisibleColumns::changed() {
    std::vector<bool> next = compute();
    // The offset changes far more often than the set of columns, so equal sets stop here.
    if (next == m_visible) return;
    m_visible = std::move(next);
    rebuild();
}

void FocusVisibleColumns::rebuild() {
    if (m_content) {
        // Deletion waits for the event loop, so the old content is hidden at once to keep it from
        // showing beside the new.
        m_content->hide();
        m_content->deleteLater();
    }
    ++m_builds;
    // The predicate handed to the builder reads m_visible at the time of the call, and answers
    // false once this widget is gone.
    QPointer<FocusVisibleColumns> self(this);
    m_content = m_builder ? m_builder(this, [self](int i) { return self && self->columnVisible(i); }) : nullptr;
    if (m_content) layout()->addWidget(m_content);
}

} // namespace zidurez
