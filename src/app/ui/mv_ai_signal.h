#pragma once

// The one visual of an AI signal: a small rounded badge with the signal's icon, label and count,
// which a tap opens and a two-second hold dismisses; plus the light sweep that greets a new signal
// and the enlarged tap area of these small targets.

#include "app/models/task_signal.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_motion.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_signal_style.h"

#include <QMargins>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace zidurez {

// The sweep over a freshly arrived signal: a wash, a band of light crossing left to right and a
// fading outline, all driven by `value` (0 … 1 over the effect).
struct MvAiShimmerPainter {
    QColor color;
    bool dark = false;
    void paint(QPainter &painter, const QRectF &box, double value) const;
};

// The fill that grows across a held pill towards its dismissal.
struct MvAiHoldFill {
    double progress = 0;
    QColor color;
    bool dark = false;
    void paint(QPainter &painter, const QRectF &box) const;
};

class MvAiSignalPill : public MvPressable {
    Q_OBJECT
public:
    static constexpr Duration kHold = std::chrono::seconds(2);
    static constexpr Duration kEnter = std::chrono::milliseconds(1400);
    static constexpr Duration kExit = std::chrono::milliseconds(220);
    static constexpr double kMoveSlop = 18;
    // A compact pill offered less than this shows its icon alone.
    static constexpr double kCompactLabelWidth = 56;

    struct Options {
        // The pill stands for all signals of `group` on one task, or for one `signal`.
        std::optional<TaskSignalGroup> group;
        std::optional<TaskSignal> signal;
        int count = 1;
        bool fresh = false;
        bool compact = false;
        bool iconOnly = false;
        std::function<void()> onDismiss;
        std::optional<QString> errorText;
        std::function<void()> onTap;
    };

    explicit MvAiSignalPill(Options options, QWidget *parent = nullptr);
    ~MvAiSignalPill() override;

    // A fresh mark that turns on plays the entry again; running animations carry on otherwise.
    void setOptions(Options options);
    const Options &options() const { return m_options; }

    MvSignalStyle styleOf(const ZidurezPalette &palette) const;
    MvSignalStyle style() const { return styleOf(ZidurezPalette::of(this)); }

    // The width a pill of these properties takes, without building it.
    static int widthOf(const QWidget *context, const MvSignalStyle &style, bool compact, int count, bool hasError,
                       bool iconOnly);
    static MvTextStyle textStyle(const MvSignalStyle &style, bool compact);
    static MvTextStyle countStyle(const MvSignalStyle &style, bool compact);

    // Whether the pill draws its icon alone at its current width.
    bool showsIconOnly() const;
    // "AI alert: <label>[, <count>][. Press and hold to dismiss]".
    QString description() const;

    bool entering() const { return m_entering; }
    bool exiting() const { return m_exiting; }
    bool holding() const { return m_holdTimer != nullptr; }
    double holdProgress() const;
    double exitValue() const { return m_exit.value(); }

    // Pointer input as the pill tracks it for the hold: one pointer at a time, by id.
    void pointerDown(int id, const QPointF &position);
    void pointerMove(int id, const QPointF &position);
    void pointerEnd(int id);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void refresh();
    void startEnter();
    void cancelHold();
    void onHold();
    void onLongPressUp();
    double bodyHeight() const;
    // Where the warning mark sits, when there is one.
    QRectF warningRect() const;

    Options m_options;
    bool m_primed = false;
    bool m_entering = false;
    MvValueAnim m_enter;
    std::unique_ptr<TimerHandle> m_enterTimer;
    std::unique_ptr<TimerHandle> m_holdTimer;
    Duration m_holdStart{0};
    MvTicker m_ticker;
    MvValueAnim m_exit;
    std::unique_ptr<TimerHandle> m_exitTimer;
    std::optional<int> m_pointer;
    std::optional<QPointF> m_downAt;
    bool m_exiting = false;
    bool m_moved = false;
    bool m_held = false;
    Duration m_spinStart{0};
};

// Widens the area that catches presses around its one child (a small pill or chip) by `slop`:
// a press that lands on the parent within that margin goes to the child, at the nearest point
// inside it. The wrapper itself takes the child's size.
class MvHitSlop : public QWidget {
    Q_OBJECT
public:
    MvHitSlop(QWidget *child, QMargins slop, QWidget *parent = nullptr);
    void setSlop(QMargins slop) { m_slop = slop; }
    QMargins slop() const { return m_slop; }
    QWidget *child() const { return m_child; }
    // Whether a point of the parent falls within the widened area.
    bool catches(const QPoint &inParent) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void watchParent();

    QPointer<QWidget> m_child;
    QMargins m_slop;
    QPointer<QWidget> m_watched;
    bool m_forwarding = false;
};

} // namespace zidurez
