#pragma once

// The floating urgent-tasks button of the workspace and its panel: shown while open tasks of the
// user's scope are overdue or due within the urgency horizon, it counts them (red while anything
// is overdue, amber otherwise) and opens a list of both sections.
//
// The lists change with the passing of days as well as with the workspace: the button recomputes
// them at every local midnight and when the application comes back to the front, so a task due
// tomorrow turns into today's, and today's into an overdue one, without any change of the data.

#include "app/core/clock.h"
#include "app/core/date_time.h"
#include "app/models/task_item.h"
#include "app/state/signals/urgent_tasks.h"
#include "app/ui/mv_pressable.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

namespace zidurez {

class ZidurezController;
struct ZidurezPalette;

// Urgency colours by the palette's darkness: something overdue, only upcoming, and the badge text on red.
QColor urgentRed(bool dark);
QColor urgentAmber(bool dark);

class UrgentTasksPanel : public QWidget {
    Q_OBJECT
public:
    UrgentTasksPanel(ZidurezController *controller, std::function<void(const TaskItem &)> onOpenTask, bool sheet,
                     std::function<DateTime()> now, QWidget *parent = nullptr);
    // Asks the route that shows the panel to close.
    void close();
    bool closeScheduled() const { return m_closeScheduled; }
    // Builds the panel again from the controller at the current time.
    void rebuild();
    // A change of the workspace: rebuild() unless it leaves the lists shown as they are.
    void controllerChanged();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPointer<ZidurezController> m_controller;
    std::function<void(const TaskItem &)> m_onOpenTask;
    bool m_sheet;
    std::function<DateTime()> m_now;
    bool m_closeScheduled = false;
    bool m_shownOnce = false;
    std::unique_ptr<TimerHandle> m_closeTimer;
    QSet<QString> m_shown; // the tasks in the lists shown
};

class UrgentTasksFab : public MvPressable {
    Q_OBJECT
public:
    static constexpr int kNarrow = 640;
    static constexpr int kPopoverFrom = 768;

    struct Options {
        ZidurezController *controller = nullptr;
        std::function<void(const TaskItem &)> onOpenTask;
        double bottomGap = 0;
        // The current time; the controller's clock when empty.
        std::function<DateTime()> now;
    };

    explicit UrgentTasksFab(Options options, QWidget *parent = nullptr);
    ~UrgentTasksFab() override;

    // Computes the urgent tasks again: shows, hides and counts, and arms the midnight recount.
    void refresh();
    // A change of the workspace: refresh() unless it leaves urgency as it was.
    void controllerChanged();
    void setBottomGap(double gap);
    void open();

    const UrgentTasks &tasks() const { return m_tasks; }
    // Whether the button has urgent tasks to show now (its count may still be fading out).
    bool hasTasks() const { return m_vis.target() > 0; }
    double visibility() const { return m_vis.value(); }
    bool overdue() const { return !m_tasks.overdue.empty(); }
    QString description() const;
    QWidget *panel() const { return m_panel; }
    bool popover() const { return m_popover; }
    // When the next midnight recount runs, or none.
    std::optional<DateTime> nextRecount() const { return m_recountAt; }

    QSize sizeHint() const override;

signals:
    // The button's size changed: the column of floating buttons places it again.
    void geometryWanted();
    // The lists were computed again (a change of the workspace, midnight or a return to the front).
    void recounted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    DateTime now() const;
    void armMidnight(const DateTime &now);
    bool narrow() const;
    double contentWidth() const;

    Options m_options;
    UrgentTasks m_tasks;
    MvValueAnim m_vis;
    bool m_popover = false;
    QPointer<QWidget> m_panel;
    std::unique_ptr<TimerHandle> m_midnight;
    std::optional<DateTime> m_recountAt;
};

} // namespace zidurez
