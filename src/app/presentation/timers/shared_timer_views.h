#pragma once

// The shared timer's floating button and its panel: idle, a round button with the timer icon; while
// the timer is active, a pill with a small ring, the clock and a caption. The panel above it shows
// the sync state, the mode, a large ring with the clock, start/pause and reset, the pomodoro steps or
// the stopwatch adjustment, the sounds and the tasks the timer is used for.

#include "app/models/shared_timer.h"
#include "app/models/task_item.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_motion.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/zidurez_palette.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QVBoxLayout;

namespace zidurez {

class SharedTimerController;
class TaskGroup;
class WorkspaceFrame;
class CustomStatus;

// What the button and the ring show of a state at a server instant: the clock, the ring's
// fraction and the caption, in the language of the moment.
struct TimerPreview {
    QString clock;
    double progress = 0;
    QString caption;
};
TimerPreview timerPreview(const SharedTimerState &state, qint64 now);

// The tasks the picker offers: every task not completed, the most recently updated first (a missing
// or unreadable time counts as -1); ties keep the workspace's order.
std::vector<TaskItem> timerPickerTasks(const std::vector<TaskItem> &tasks);

// The panel's rectangle constraints, opening upward from the button `button` in a window of `window`:
// the rectangle's bottom edge and its side are fixed, its width and height are the largest allowed.
QRect sharedTimerPanelBounds(QSize window, double bottomInset, double topPadding, const QRectF &button,
                             bool leftHanded);

// The panel's scale while it opens, from 0.86 at the start of the animation (`progress` 0) to 1.
double sharedTimerPanelOpeningScale(double progress);

// Draws a ring: the full circle in the track colour, then the arc of `progress` from the top,
// clockwise, with round caps, inside the square of the box inset by half the stroke.
struct TimerRingPainter {
    double progress = 0;
    double strokeWidth = 3;
    QColor color;
    QColor trackColor;

    void paint(QPainter &painter, const QRectF &box) const;
    bool shouldRepaint(const TimerRingPainter &old) const;
};

// What the panel and the button need of the workspace.
struct SharedTimerViewInputs {
    std::function<std::vector<TaskItem>()> tasks;
    std::function<std::vector<CustomStatus>()> statuses;
    std::function<std::vector<TaskGroup>()> groups;
    std::function<void(const TaskItem &)> onOpenTask;
};

class SharedTimerPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 340;

    // `onOpenTask` closes the panel first.
    SharedTimerPanel(SharedTimerController *controller, SharedTimerViewInputs inputs, QWidget *parent = nullptr);
    ~SharedTimerPanel() override;

    // The task picker's toggle and a listed task's remove cross; both go through the task selection,
    // so that rapid changes are sent once the controller is free, the last choice last.
    void toggleTask(const QString &taskId);
    void removeTask(const QString &taskId);
    // The ids the picker shows as chosen: the pending selection, else the timer's tasks.
    QStringList selectedTaskIds() const;
    // The chosen tasks as the picker shows them, by their titles.
    QList<MvMenuItem> selectionItems() const;

    // Updates every part from the controller (it notifies once a second while running).
    void refresh();
    QSize sizeHint() const override;

signals:
    void openTaskRequested(const TaskItem &task);
    // The timer or the pending task selection changed (the open picker follows it).
    void changed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Parts;
    void build();
    // The picker's options from the workspace as it is now; `signature` gets what a row shows.
    QList<MvMenuItem> pickerItems(QStringList *signature = nullptr) const;
    void rebuildTasks();
    void configure(int which, int step);

    QPointer<SharedTimerController> m_controller;
    SharedTimerViewInputs m_inputs;
    std::unique_ptr<Parts> m_parts;
};

class SharedTimerButton : public MvPressable {
    Q_OBJECT
public:
    static constexpr int kRound = 62;
    static constexpr int kPillWidth = 148;

    // `frame` gives the open signal (null in tests).
    SharedTimerButton(SharedTimerController *controller, SharedTimerViewInputs inputs, WorkspaceFrame *frame = nullptr,
                      QWidget *parent = nullptr);
    ~SharedTimerButton() override;

    // Opens the panel above the button; nothing without a window or while it is open.
    void open();
    bool isOpen() const { return m_open; }
    SharedTimerPanel *panel() const { return m_panel; }
    bool activeLook() const { return m_activeTarget; }
    QString description() const;
    QSize sizeHint() const override;

signals:
    // The button's size changed: the column of floating buttons places it again.
    void geometryWanted();

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;
    void changeEvent(QEvent *event) override;

private:
    void onControllerChanged();
    void onOpenSignal();

    QPointer<SharedTimerController> m_controller;
    SharedTimerViewInputs m_inputs;
    QPointer<WorkspaceFrame> m_frame;
    bool m_open = false;
    bool m_activeTarget = false;
    QPointer<SharedTimerPanel> m_panel;
    MvValueAnim m_width;
    MvValueAnim m_fade;
};

} // namespace zidurez
