/*
 * Scrolls a view whose edge the pointer is near, in two ways. edgeNudge() moves a slider by one
 * fixed step per call, while EdgeScroller moves it from a periodic timer at a speed that grows
 * towards the edge. The scroller keeps a fractional position beside the slider's whole value and
 * carries it from tick to tick.
 */
#include "app/ui/drag/edge_scroll.h"

#include <QAbstractSlider>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {
constexpr int kNudgeBand = 56;
constexpr int kNudgeStep = 14;
constexpr double kEdgeBand = 72;
constexpr double kTopSpeed = 1100;
constexpr Duration kFrame = std::chrono::milliseconds(16);
} // namespace

int edgeNudgeStep(const QRect& box, QPoint pointer, bool horizontal) {
    const int c = horizontal ? pointer.x() : pointer.y();
    const int start = horizontal ? box.left() : box.top();
    const int end = start + (horizontal ? box.width() : box.height());
    int step = 0;
    // The bands reach 56 to both sides of an edge. For a box from 100 to 500, 44 to 155 gives -14
    // and 445 to 556 gives 14. Where a short box makes them overlap, the end wins, being tested
    // last.
    if (start - kNudgeBand <= c && c < start + kNudgeBand)
        step = -kNudgeStep;
    if (end - kNudgeBand < c && c <= end + kNudgeBand)
        step = kNudgeStep;
    return step;
}

int edgeNudge(const QWidget* box, QAbstractSlider* position, QPoint globalPointer, bool horizontal) {
    if (!box || !position || !box->isVisible() || box->width() <= 0 || box->height() <= 0)
        return 0;
    const QRect global(box->mapToGlobal(QPoint(0, 0)), box->size());
    const int step = edgeNudgeStep(global, globalPointer, horizontal);
    if (step == 0)
        return 0;
    const int before = position->value();
    position->setValue(std::clamp(before + step, position->minimum(), position->maximum()));
    // The distance really moved: less than a step near a limit, 0 at it.
    return position->value() - before;
}

double edgeScrollVelocity(const QRect& viewport, QPoint pointer, Qt::Orientation axis) {
    const bool vertical = axis == Qt::Vertical;
    const double p = vertical ? pointer.y() : pointer.x();
    const double a = vertical ? viewport.top() : viewport.left();
    const double b = a + (vertical ? viewport.height() : viewport.width());
    if (p < a + kEdgeBand) {
        // Squared for a gentle start: 36 into the band gives 0.5 and a quarter of the top speed,
        // 275. Beyond the edge it stays at 1100.
        const double t = std::clamp((a + kEdgeBand - p) / kEdgeBand, 0.0, 1.0);
        return -kTopSpeed * t * t;
    }
    if (p > b - kEdgeBand) {
        const double t = std::clamp((p - (b - kEdgeBand)) / kEdgeBand, 0.0, 1.0);
        return kTopSpeed * t * t;
    }
    return 0;
}

EdgeScroller::EdgeScroller(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

EdgeScroller::~EdgeScroller() = default;

void EdgeScroller::setPosition(QAbstractSlider* position) {
    m_position = position;
    m_exact = position ? position->value() : 0;
}

void EdgeScroller::start() {
    m_last = Duration{0};
    if (m_timer)
        return;
    m_started = m_clock.monotonic();
    m_timer = m_clock.periodic(kFrame, [this] { tick(m_clock.monotonic() - m_started); });
}

void EdgeScroller::stop() { m_timer.reset(); }

void EdgeScroller::tick(Duration elapsed) {
    using Seconds = std::chrono::duration<double>;
    // The first tick after start() has no predecessor and counts as a sixtieth of a second.
    const double dt = m_last != Duration{0} ? Seconds(elapsed - m_last).count() : 1.0 / 60.0;
    m_last = elapsed;
    if (!m_position || !m_viewport)
        return;
    const QRect viewport = m_viewport();
    if (viewport.isEmpty())
        return;
    const double velocity = edgeScrollVelocity(viewport, m_pointer, m_axis);
    if (velocity == 0)
        return;
    const int current = m_position->value();
    // Someone else moved the view (a wheel, a jump): continue from there.
    if (std::lround(m_exact) != current)
        m_exact = current;
    const double next = std::clamp(m_exact + velocity * dt, double(m_position->minimum()),
                                   double(m_position->maximum()));
    // Keeps the fraction: at a speed of 20, a 16 ms frame adds 0.32, which rounding would lose
    // every time.
    m_exact = next;
    const int target = int(std::lround(next));
    if (target == current)
        return;
    m_position->setValue(target);
    if (callback)
        callback();
}

} // namespace zidurez
