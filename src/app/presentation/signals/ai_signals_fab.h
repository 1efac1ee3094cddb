#pragma once

// The floating AI-alerts button of the workspace and its panel: shown while a signal refers to a
// task of the open workspace, it counts them, and opens a list grouped by the source that raised
// them.

#include "app/core/date_time.h"
#include "app/models/task_signal.h"
#include "app/presentation/signals/ai_signal_views.h"
#include "app/ui/mv_pressable.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zidurez {

// A signal that needs review, waits for a reply or is blocked.
bool aiSignalNeedsAttention(const TaskSignal &signal);
// The controller's signals, in its order, whose task the workspace holds.
std::vector<TaskSignal> aiSignalsVisible(const TaskSignalsController *controller, const AiTaskTitleLookup &taskTitleById);
// The signals filed under their trimmed source label ("AI assistant" when blank), in the order of
// each label's first signal.
std::vector<std::pair<QString, std::vector<TaskSignal>>> aiSignalsByThread(const std::vector<TaskSignal> &list);

// One count chip per signal group.
class AiSignalsGroupChips : public QWidget {
    Q_OBJECT
public:
    using Groups = std::vector<std::pair<TaskSignalGroup, std::vector<TaskSignal>>>;
    AiSignalsGroupChips(Groups groups, bool compact, QWidget *parent = nullptr);
    static double widthOf(const QWidget *context, const Groups &groups, bool compact);
    static void paint(QPainter &painter, const QPointF &topLeft, const Groups &groups, bool compact,
                      const QWidget *context, double spin = 0);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Groups m_groups;
    bool m_compact;
};

class AiSignalsPanel : public QWidget {
    Q_OBJECT
public:
    AiSignalsPanel(TaskSignalsController *controller, AiTaskTitleLookup taskTitleById,
                   AiSubtaskTitleLookup subtaskTitleById, std::function<void(const QString &)> onOpenTask, bool sheet,
                   std::function<DateTime()> now, QWidget *parent = nullptr);
    // Asks the route that shows the panel to close.
    void close();
    bool closeScheduled() const { return m_closeScheduled; }
    int threadCount() const { return m_threads; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void openDetail(const TaskSignal &signal);

    QPointer<TaskSignalsController> m_controller;
    AiTaskTitleLookup m_taskTitle;
    AiSubtaskTitleLookup m_subtaskTitle;
    std::function<void(const QString &)> m_onOpenTask;
    bool m_sheet;
    std::function<DateTime()> m_now;
    bool m_closeScheduled = false;
    bool m_shownOnce = false;
    int m_threads = 0;
    QWidget *m_content = nullptr;
    std::unique_ptr<TimerHandle> m_closeTimer;
};

class AiSignalsFab : public MvPressable {
    Q_OBJECT
public:
    static constexpr int kNarrow = 640;
    static constexpr int kPopoverFrom = 768;

    struct Options {
        TaskSignalsController *controller = nullptr;
        AiTaskTitleLookup taskTitleById;
        AiSubtaskTitleLookup subtaskTitleById;
        std::function<void(const QString &)> onOpenTask;
        double bottomGap = 0;
        // True while the workspace content scrolls down.
        std::function<bool()> shrink;
        std::function<DateTime()> now;
    };

    explicit AiSignalsFab(Options options, QWidget *parent = nullptr);
    ~AiSignalsFab() override;

    // The controller's signals or the workspace changed: shows, hides and counts again.
    void refresh();
    void setBottomGap(double gap);
    // The workspace's scrolling flag changed.
    void shrinkChanged();
    void open();

    bool expanded() const { return m_expanded; }
    bool shimmering() const { return m_entering; }
    double visibility() const { return m_vis.value(); }
    bool shown() const { return m_vis.target() > 0 || m_vis.value() > 0; }
    int total() const { return int(m_view.size()); }
    int attention() const { return m_attention; }
    bool compactNow() const;
    QString description() const;
    QWidget *panel() const { return m_panel; }
    // Whether the open panel is a popover (else a bottom sheet).
    bool popover() const { return m_popover; }
    // How much of the total badge and of the group chips shows while one gives way to the other.
    double badgeOpacity() const;
    double chipsOpacity() const;

    QSize sizeHint() const override;

signals:
    // The button's size changed: the column of floating buttons places it again.
    void geometryWanted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void collapse();
    void startEnter();
    double contentWidth() const;
    // The width after the icon (the gap and the badge or chips) that the state calls for.
    double rowTarget() const;
    // That width as shown: easing towards a new state, else the state's own.
    double rowWidth() const;
    // The padding as shown, from 0 (a pill) to 1 (a circle).
    double compactness() const;
    // Moves the look towards the state: size, padding and badge or chips ease over 220 ms.
    void retarget();

    Options m_options;
    std::vector<TaskSignal> m_view;
    int m_attention = 0;
    bool m_primed = false;
    bool m_expanded = false;
    bool m_entering = false;
    bool m_popover = false;
    MvValueAnim m_vis;
    MvValueAnim m_enter;
    // The look's changes: the row's width, the compact padding (0 pill, 1 circle), the badge giving
    // way to the chips (0 badge, 1 chips), the hover overlay and the border colour.
    MvValueAnim m_row;
    MvValueAnim m_compactness;
    MvValueAnim m_swap;
    MvValueAnim m_hover;
    MvColorAnim m_border;
    // What was last shown of the eased values, where the next change starts.
    mutable double m_shownRow = 0;
    mutable double m_shownCompactness = 0;
    std::unique_ptr<TimerHandle> m_enterTimer;
    QPointer<QWidget> m_panel;
};

} // namespace zidurez
