#pragma once

// Scrolling a view by itself while something is dragged near its edges. Two laws are in use: a fixed
// step per tick for task rows (edgeNudge), and a speed that grows as the pointer nears or passes the
// edge, proportional to elapsed time (EdgeScroller), for the editor's blocks and table lines.

#include "app/core/clock.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>

class QAbstractSlider;
class QWidget;

namespace zidurez {

// The fixed step for a pointer against a box in the same coordinates: -14 within 56 of the start
// edge (on either side of it), +14 within 56 of the end edge; the end edge wins in a box under 112.
int edgeNudgeStep(const QRect& box, QPoint pointer, bool horizontal = false);

// One step for `box` (a shown, sized widget) and a global pointer, applied to `position` clamped to
// its range. Answers the change of the scroll value (0 when nothing moved).
int edgeNudge(const QWidget* box, QAbstractSlider* position, QPoint globalPointer, bool horizontal = false);

// Speed in pixels per second for a pointer against a viewport (same coordinates): within 72 of an
// edge, or past it, 1100 × t² where t is how far into that band the pointer is (clamped to 1);
// negative towards the start edge.
double edgeScrollVelocity(const QRect& viewport, QPoint pointer, Qt::Orientation axis = Qt::Vertical);

// Scrolls `position` every frame (16 ms of the clock) at edgeScrollVelocity while started. The owner
// sets position, viewport and axis before start() and the pointer on every move.
class EdgeScroller : public QObject {
    Q_OBJECT
public:
    explicit EdgeScroller(Clock& clock, QObject* parent = nullptr);
    ~EdgeScroller() override;

    void setPosition(QAbstractSlider* position);
    QAbstractSlider* position() const { return m_position; }
    // The visible rectangle of the scrolled view, in global coordinates (like the pointer).
    void setViewport(std::function<QRect()> viewport) { m_viewport = std::move(viewport); }
    void setAxis(Qt::Orientation axis) { m_axis = axis; }
    void setPointer(QPoint global) { m_pointer = global; }
    QPoint pointer() const { return m_pointer; }

    // Run after every step that moved the view.
    std::function<void()> callback;

    void start();
    void stop();
    bool isRunning() const { return m_timer != nullptr; }

    // One frame at `elapsed` since start(); the timer calls it. The first frame after start() counts
    // as 1/60 s.
    void tick(Duration elapsed);

private:
    Clock& m_clock;
    QPointer<QAbstractSlider> m_position;
    std::function<QRect()> m_viewport;
    Qt::Orientation m_axis = Qt::Vertical;
    QPoint m_pointer;
    Duration m_started{0};
    Duration m_last{0};
    // The exact offset, so that slow speeds still move a whole-pixel scroll bar over several frames.
    double m_exact = 0;
    std::unique_ptr<TimerHandle> m_timer;
};

} // namespace zidurez
