/*
 * Turns elapsed clock time into eased numbers and colours for widgets. MvValueAnim works out its
 * value from the clock whenever it is asked, while its periodic timer only asks for repaints and
 * notices the end. MvColorAnim runs one such number from 0 to 1 and blends two colours by it.
 * Under reduced motion MvMotion answers zero durations, which animateTo turns into jumps.
 */
#include "app/ui/mv_motion.h"

#include "app/ui/mv_async.h"
#include "app/ui/mv_environment.h"
#include "app/ui/zidurez_palette.h"

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {

constexpr Duration kMotionFrame = std::chrono::milliseconds(16);

// Cubic Bezier from (0,0) to (1,1) through (x1,y1), (x2,y2), evaluated at x = t.
double cubicBezier(double x1, double y1, double x2, double y2, double t) {
    // The end points are 0 and 1, so the (1 - m)^3 term drops out and the last term has weight 1.
    const auto coord = [](double a, double b, double m) {
        return 3 * a * (1 - m) * (1 - m) * m + 3 * b * (1 - m) * m * m + m * m * m;
    };
    // Bisection finds the m whose x is t. It relies on x rising with m, which holds while x1 and
    // x2 lie within 0 to 1; y may leave that range.
    double lo = 0, hi = 1;
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        if (coord(x1, x2, mid) < t) lo = mid;
        else hi = mid;
    }
    return coord(y1, y2, (lo + hi) / 2);
}

} // namespace

double mvCurve(MvCurve curve, double t) {
    t = std::clamp(t, 0.0, 1.0);
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (curve) {
    case MvCurve::linear: return t;
    case MvCurve::easeInOut: return cubicBezier(0.42, 0, 0.58, 1, t);
    case MvCurve::easeOut: return cubicBezier(0, 0, 0.58, 1, t);
    case MvCurve::easeOutCubic: return cubicBezier(0.215, 0.61, 0.355, 1, t);
    case MvCurve::easeInCubic: return cubicBezier(0.55, 0.055, 0.675, 0.19, t);
    case MvCurve::easeInOutCubic: return cubicBezier(0.645, 0.045, 0.355, 1, t);
    // The y of 1.275 carries the result above 1 before it settles, so a value on this curve
    // briefly passes its target.
    case MvCurve::easeOutBack: return cubicBezier(0.175, 0.885, 0.32, 1.275, t);
    }
    return t;
}

bool MvMotion::reduced(const QWidget* context) {
    const MvEnvironment* env = MvEnvironment::of(context);
    return env && env->reducedMotion();
}

Duration MvMotion::d(const QWidget* context, std::optional<Duration> base) {
    if (reduced(context)) return Duration{0};
    return base.value_or(defaultDuration);
}

double MvMotion::popup(const QWidget* context, double parentValue, bool forward) {
    if (reduced(context)) return 1;
    return mvCurve(forward ? MvCurve::easeOutCubic : MvCurve::easeInCubic, parentValue);
}

double MvValueAnim::progress() const {
    if (!m_timer || !m_clock || m_duration <= Duration{0}) return 1;
    const double elapsed = static_cast<double>((m_clock->monotonic() - m_start).count());
    return std::clamp(elapsed / static_cast<double>(m_duration.count()), 0.0, 1.0);
}

double MvValueAnim::value() const {
    const double p = progress();
    if (p >= 1) return m_to;
    return m_from + (m_to - m_from) * mvCurve(m_curve, p);
}

double MvValueAnim::resolve(double target, Duration duration, MvCurve curve) {
    // Compared with the target, not the current value, so repeated calls with one target let a
    // running move go on.
    if (target != m_to) animateTo(target, duration, curve);
    return value();
}

void MvValueAnim::animateTo(double target, Duration duration, MvCurve curve) {
    // Read before the timer and end points change, as value() depends on them. Turning to 20
    // halfway through a linear move from 0 to 10 starts at 5.
    const double current = value();
    mvRetireTimer(m_timer);
    m_from = current;
    m_to = target;
    m_curve = curve;
    m_duration = duration;
    MvEnvironment* env = MvEnvironment::of(m_owner);
    m_clock = env ? &env->clock() : nullptr;
    if (!m_clock || duration <= Duration{0} || current == target) {
        m_from = target;
        if (m_owner) m_owner->update();
        if (onStep) onStep();
        return;
    }
    m_start = m_clock->monotonic();
    // The callback holds this, so the object must stay at its address while the timer runs.
    m_timer = m_clock->periodic(kMotionFrame, [this] { tick(); });
}

// Unlike animateTo, this does not invoke onStep.
void MvValueAnim::jumpTo(double value) {
    mvRetireTimer(m_timer);
    m_from = m_to = value;
    if (m_owner) m_owner->update();
}

void MvValueAnim::tick() {
    if (progress() >= 1) {
        m_from = m_to;
        mvRetireTimer(m_timer);
    }
    if (m_owner) m_owner->update();
    if (onStep) onStep();
}

namespace {

size_t paletteKey(const QWidget* owner) {
    const ZidurezPalette p = ZidurezPalette::of(owner);
    return qHashMulti(0, p.background.rgba(), p.dot.rgba(), p.accent.rgba(), p.surface.rgba(), p.surfaceAlt.rgba(),
                      p.hover.rgba(), p.text.rgba(), p.textSecondary.rgba(), p.textFaint.rgba(), p.border.rgba());
}

} // namespace

QColor MvColorAnim::resolve(const QColor& target, Duration duration, MvCurve curve) {
    const size_t palette = paletteKey(m_owner);
    if (!m_set || (target != m_to && palette != m_palette)) {
        m_from = m_to = target;
        m_palette = palette;
        m_set = true;
        // jumpTo repaints the owner, so it is skipped when the progress already rests at 1.
        if (m_progress.isRunning() || m_progress.value() != 1) m_progress.jumpTo(1);
        return target;
    }
    // Kept up to date even when the target stays, so a later target is compared with the palette
    // in force just before it.
    m_palette = palette;
    if (target != m_to) {
        // The colour shown now becomes the start, so it must be read before m_to and the progress
        // are reset.
        m_from = value();
        m_to = target;
        m_progress.jumpTo(0);
        m_progress.animateTo(1, duration, curve);
    }
    return value();
}

QColor MvColorAnim::value() const {
    if (!m_set) return {};
    return mvLerpColor(m_from, m_to, m_progress.value());
}

} // namespace zidurez
