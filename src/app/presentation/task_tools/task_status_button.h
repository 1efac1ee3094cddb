#pragma once

#include "app/models/task_item.h"
#include "app/presentation/task_tools/task_status_visuals.h"
#include "app/ui/mv_pressable.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zidurez {

class ZidurezController;

// Opens the status menu of `task` at `context` (width 220, at most 420 high) with its present
// status marked; none when it was dismissed.
QCoro::Task<std::optional<TaskStatusValue>> showTaskStatusMenu(QWidget *context, ZidurezController *controller,
                                                               TaskItem task);

// Checks and applies a status chosen for `task`, with a toast when it is refused or fails. True
// only when the task now has exactly that status; false without a toast when `context` went away.
QCoro::Task<bool> applyTaskStatus(QWidget *context, ZidurezController *controller, TaskItem task, QString status,
                                  std::optional<QString> customStatusId = std::nullopt);

// The status icon of a task row: a tap moves the status one step on (pending, in progress,
// completed, pending), a long press or a secondary click opens the status menu. It changes
// nothing itself: the owner writes the chosen status in `onSelected`.
class TaskStatusButton : public MvPressable {
    Q_OBJECT
public:
    using OnSelected = std::function<QCoro::Task<>(QString status, std::optional<QString> customStatusId)>;

    struct Options {
        QPointer<ZidurezController> controller;
        bool enabled = true;
        std::optional<QString> tooltip;
        OnSelected onSelected;
        // What the button shows; the task's status icon when none.
        QWidget *child = nullptr;
    };

    TaskStatusButton(TaskItem task, Options options, QWidget *parent = nullptr);

    // Replaces the task (and with it the tooltip and the cycled status).
    void setTask(TaskItem task);
    void setEnabledState(bool enabled);
    const TaskItem &task() const { return m_task; }

    // The category a tap asks for.
    static QString nextStatus(const QString &status);
    // Opens the status menu as a long press or a secondary click does.
    void openMenu();

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void cycle();
    static QCoro::Task<> runMenu(QPointer<TaskStatusButton> self);
    static QCoro::Task<> select(QPointer<TaskStatusButton> self, QString status, std::optional<QString> customStatusId);

    TaskItem m_task;
    Options m_options;
    QPointer<QWidget> m_child;
    bool m_ownChild = false;
    // The label and the enabled state last shown, so that a refresh with the same ones paints nothing.
    std::optional<std::pair<QString, bool>> m_shown;
};

} // namespace zidurez
