#pragma once

#include "app/core/clock.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace zidurez {

// The easing curves of the kit.
enum class MvCurve { linear, easeInOut, easeOut, easeOutCubic, easeInCubic, easeInOutCubic, easeOutBack };

double mvCurve(MvCurve curve, double t);

// Durations and curves that respect the reduced-motion setting.
struct MvMotion {
    static constexpr Duration defaultDuration = std::chrono::milliseconds(220);

    static bool reduced(const QWidget* context);
    // `base` (220 ms when not given), or zero under reduced motion.
    static Duration d(const QWidget* context, std::optional<Duration> base = std::nullopt);
    // The pop-up curve over a parent animation's linear value: ease-out cubic forward, ease-in cubic
    // in reverse; always 1 under reduced motion.
    static double popup(const QWidget* context, double parentValue, bool forward);
};

// A number that moves towards a target over the clock of the owner's environment and repaints the
// owner on each step. Without an environment (or with a zero duration) it jumps.
class MvValueAnim {
public:
    MvValueAnim(QWidget* owner, double initial = 0) : m_owner(owner), m_from(initial), m_to(initial) {}

    // Moves towards `target` when it differs from the current target; answers the current value.
    double resolve(double target, Duration duration, MvCurve curve);
    void animateTo(double target, Duration duration, MvCurve curve);
    void jumpTo(double value);

    double value() const;
    double target() const { return m_to; }
    bool isRunning() const { return m_timer != nullptr; }

    // Invoked after each step (besides repainting the owner).
    std::function<void()> onStep;

private:
    double progress() const;
    void tick();

    QPointer<QWidget> m_owner;
    Clock* m_clock = nullptr;
    double m_from;
    double m_to;
    Duration m_start{0};
    Duration m_duration{0};
    MvCurve m_curve = MvCurve::linear;
    std::unique_ptr<TimerHandle> m_timer;
};

// A colour that moves towards its target like MvValueAnim.
class MvColorAnim {
public:
    explicit MvColorAnim(QWidget* owner) : m_owner(owner), m_progress(owner, 1) {}

    // Moves towards `target` when it differs from the current target. A new target that comes with a
    // new palette is taken at once: the theme's own fade carries that change, and an animation from
    // the old palette's colour would show it again.
    QColor resolve(const QColor& target, Duration duration, MvCurve curve);
    QColor value() const;

private:
    QPointer<QWidget> m_owner;
    MvValueAnim m_progress;
    QColor m_from;
    QColor m_to;
    size_t m_palette = 0;
    bool m_set = false;
};

} // namespace zidurez
