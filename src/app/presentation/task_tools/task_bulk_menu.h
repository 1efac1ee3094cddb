#pragma once

#include "app/models/task_item.h"
#include "app/state/task_tools/task_bulk.h"
#include "app/ui/mv_menu.h"

#include <QDate>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zidurez {

class ZidurezController;

// The done words of each bulk change, singular and plural in the active language.
enum class TaskBulkDone { completed, reopened, updated, duplicated, moved, trashed, reverted };
TaskBulkDoneWords taskBulkDoneWords(TaskBulkDone which);

// The entries of the menu over a multi-selection (values: int of TaskMenuAct). The first entries
// are headings that name the selection.
QList<MvMenuItem> taskBulkMenuItems(ZidurezController &controller, const TaskBulkSelection &selection,
                                    bool canToggleSelect);

// Runs one bulk change and reports it in a toast with "Undo"; the toast goes to `overlay` (taken
// before the change started) as long as that window is still there.
QCoro::Task<> reportTaskBulk(QPointer<QWidget> overlay, QCoro::Task<TaskBulkResult> operation,
                             TaskBulkDoneWords done, int others);

// Asks for one day between 1 January 1900 and 1 January 2100, starting at `today`; none when cancelled.
QCoro::Task<std::optional<QDate>> showTaskBulkDateDialog(QWidget *context, QDate today);

// The menu of a task that belongs to a multi-selection: one change for all selected tasks, reported
// in one toast. Completes when the chosen change and its report are done.
QCoro::Task<> showTaskBulkMenu(QWidget *context, ZidurezController *controller, std::optional<QPoint> globalPosition,
                               std::function<void()> onToggleSelect, TaskBulkSelection selection, TaskItem task);

} // namespace zidurez
