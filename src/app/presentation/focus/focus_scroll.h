#pragma once

// Scrolling of the focus board when its columns do not fit side by side: wheel steps that glide
// towards a summed target, settling a touch fling on a whole column, and the tracker that tells the
// status chips which columns are in view.

#include "app/core/clock.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QScrollBar;

namespace zidurez {

class MvValueAnim;

// Where a released board goes.
struct FocusSnap {
    enum class Kind {
        // The position is past an end in the direction of travel: the parent physics decide.
        parent,
        // Already on a column start.
        none,
        // A spring towards `target`.
        settle,
    };
    Kind kind = Kind::none;
    double target = 0;
};

// The column snap of touch platforms: the nearest column start, or the next one in the direction of
// a fling faster than `threshold`, within [minimum, maximum].
FocusSnap focusColumnSnap(double offset, double minimum, double maximum, double velocity, double columnExtent,
                          double threshold);
// Touch platforms ("android", "ios", "fuchsia") snap to columns; desktops clamp at the ends.
bool focusBoardSnaps(const QString &platform);

// Which columns show more than 8 px of themselves in the viewport.
std::vector<bool> focusVisibleColumns(double offset, int count, double columnExtent, double columnWidth,
                                      double viewportWidth);

// The horizontal position of the board. It drives the scroll bar of the board's scroll area it is
// attached to; wheel steps glide over 160 ms, summing the steps that arrive during a glide.
class FocusBoardScrollController : public QObject {
    Q_OBJECT
public:
    static constexpr Duration kGlide = std::chrono::milliseconds(160);

    explicit FocusBoardScrollController(QObject *parent = nullptr);
    ~FocusBoardScrollController() override;

    // The scroll bar of the board's list, whose value is the offset; `owner` hosts the glide (its
    // environment gives the clock and the reduced-motion setting). A later attach replaces it, keeping
    // the offset.
    void attach(QScrollBar *bar, QWidget *owner);
    void detachBar(QScrollBar *bar);
    bool attached() const { return m_bar != nullptr; }

    // 0 when no position is attached.
    double offset() const;
    double maximum() const;
    std::optional<double> pendingTarget() const { return m_pendingTarget; }
    bool gliding() const;

    // One wheel step along the board's axis, in logical pixels.
    void pointerScroll(double delta);
    // Moves to `target` (clamped) with an ease-out cubic over `duration`; a zero duration jumps.
    void animateTo(double target, Duration duration);
    void jumpTo(double target);

signals:
    // Every change of the offset.
    void offsetChanged();

private:
    void barMoved(int value);
    void stepped();
    void setBar(double value);

    QPointer<QScrollBar> m_bar;
    QPointer<QWidget> m_owner;
    std::unique_ptr<MvValueAnim> m_anim;
    std::optional<double> m_pendingTarget;
    std::optional<double> m_animTarget;
    double m_kept = 0;
    bool m_setting = false;
};

// Rebuilds what `builder` makes whenever the set of columns in view changes.
class FocusVisibleColumns : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(QWidget *parent, std::function<bool(int)> isVisible)>;

    FocusVisibleColumns(FocusBoardScrollController *controller, int count, double columnExtent, double columnWidth,
                        double viewportWidth, Builder builder, QWidget *parent = nullptr);

    void setColumns(FocusBoardScrollController *controller, int count, double columnExtent, double columnWidth,
                double viewportWidth);
    const std::vector<bool> &visible() const { return m_visible; }
    bool columnVisible(int index) const;
    QWidget *content() const { return m_content; }
    int builds() const { return m_builds; }

private:
    std::vector<bool> compute() const;
    void changed();
    void rebuild();

    QPointer<FocusBoardScrollController> m_controller;
    int m_count;
    double m_extent;
    double m_width;
    double m_viewport;
    Builder m_builder;
    std::vector<bool> m_visible;
    QPointer<QWidget> m_content;
    QMetaObject::Connection m_link;
    int m_builds = 0;
};

} // namespace zidurez
