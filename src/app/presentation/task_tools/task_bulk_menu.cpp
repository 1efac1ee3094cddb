/*
 * Builds the menu over several selected tasks, runs the chosen change and reports it in a toast.
 * showTaskBulkMenu lists the entries, waits for a choice, asks for a value where one is needed,
 * and hands the resulting TaskBulkActions task to reportTaskBulk, which waits for it and words the
 * outcome. When the result carries an undo function, the toast button runs it through runUndo,
 * which shows a second toast. Each wait lets the event loop run, so windows and the controller are
 * held in QPointer and checked again before they are used.
 */
#include "app/presentation/task_tools/task_bulk_menu.h"

#include "app/core/detach.h"
#include "app/presentation/task_tools/task_context_menu.h"
#include "app/presentation/task_tools/task_date_picker.h"
#include "app/presentation/task_tools/task_status_visuals.h"
#include "app/state/group_menu.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_toast.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace zidurez {

namespace {

// Gives the free functions here a tr() with the context "TaskBulkMenu"; renaming that context
// would detach the strings from their translations.
struct BulkMenuTexts {
    Q_DECLARE_TR_FUNCTIONS(TaskBulkMenu)
};

// A failure stays longest, whether it came from the change or from its undo. A bulk toast may
// carry the Undo button and so outlasts the plain notice that follows a successful undo.
constexpr Duration kFailedToast = std::chrono::seconds(12);
constexpr Duration kBulkToast = std::chrono::seconds(8);
constexpr Duration kRevertedToast = std::chrono::seconds(4);

MvMenuItem submenu(TaskMenuAct act, const QString &label, char32_t icon, bool enabled) {
    return taskMenuEntry(act, label, icon, enabled, MvTone::neutral, true);
}

bool completed(const TaskItem &task) { return task.status() == QLatin1String("completed"); }

// False for an empty list, so an entry enabled through this test is disabled when no task is
// selected.
template <typename Test>
bool some(const std::vector<TaskItem> &tasks, Test test) {
    return std::any_of(tasks.begin(), tasks.end(), test);
}

// Returned as a QPointer so that a window closed during a wait reads as null instead of dangling.
QPointer<QWidget> overlayOf(QWidget *context) {
    return MvEnvironment::overlayOf(context);
}

// Does nothing once the window is gone. Without onAction the toast gets no button; with it, the
// button reads "Undo".
void showOn(const QPointer<QWidget> &overlay, const QString &message, MvTone tone, Duration duration,
            std::function<void()> onAction = {}) {
    if (!overlay)
        return;
    MvToastOptions options;
    options.overlay = overlay;
    options.tone = tone;
    options.duration = duration;
    if (onAction) {
        options.actionLabel = BulkMenuTexts::tr("Undo");
        options.onAction = std::move(onAction);
    }
    MvToast::show(overlay, message, std::move(options));
}

// The function is taken by value: it then lives in this coroutine's frame until the revert ends,
// even if the toast that held it is destroyed meanwhile. The closing toast gets no action, so an
// undo can't itself be undone from here.
QCoro::Task<> runUndo(QPointer<QWidget> overlay, std::function<QCoro::Task<TaskBulkResult>()> undo) {
    auto revert = undo();
    const TaskBulkResult result = co_await std::move(revert);
    const bool failed = !result.failed.isEmpty();
    showOn(overlay, taskBulkMessage(taskBulkDoneWords(TaskBulkDone::reverted), result, true),
           failed ? MvTone::danger : MvTone::neutral, failed ? kFailedToast : kRevertedToast);
}

// Wraps the trash so that the caller also learns which tasks really left. The callback runs inside
// the awaited operation, hence before the toast, and also when the window has closed in the
// meantime. It is skipped when the controller is gone, since there is then no list to compare
// with.
QCoro::Task<TaskBulkResult> trashSelection(QPointer<ZidurezController> controller, std::vector<TaskItem> tasks,
                                           std::function<void(const QSet<QString> &)> onTrashed) {
    // Kept in this frame for the whole wait rather than borrowed from the menu coroutine.
    TaskBulkActions bulk(controller.data());
    auto trash = bulk.trash(tasks);
    TaskBulkResult result = co_await std::move(trash);
    if (controller && onTrashed) {
        QSet<QString> held;
        for (const TaskItem &task : controller->tasks())
            held.insert(task.id());
        // Compares with the controller's list as it is after the trash instead of reading the
        // result. Ids are resolved for the lookup but reported as the selection knew them: if A, B
        // and C were selected and B is still held, the callback gets A and C. The set may be
        // empty.
        QSet<QString> gone;
        for (const TaskItem &task : tasks) {
            if (!held.contains(controller->resolveTaskId(task.id())))
                gone.insert(task.id());
        }
        onTrashed(gone);
    }
    co_return result;
}

QString selectedHeading(int count) {
    return count == 1 ? BulkMenuTexts::tr("1 task selected") : BulkMenuTexts::tr("%1 tasks selected").arg(count);
}

// Expects at least one other item, which the caller checks; 1 gives "Tasks only · 1 other item
// left unchanged".
QString othersHeading(int others) {
    return BulkMenuTexts::tr("Tasks only · ") +
           (others == 1 ? BulkMenuTexts::tr("1 other item left unchanged")
                        : BulkMenuTexts::tr("%1 other items left unchanged").arg(others));
}

// For 3 tasks and 2 other items this gives "Copied for AI: 3 tasks (tasks only)"; how many items
// were left out isn't told.
QString copiedText(int count, int others) {
    QString text = BulkMenuTexts::tr("Copied for AI: ") +
                   (count == 1 ? BulkMenuTexts::tr("1 task") : BulkMenuTexts::tr("%1 tasks").arg(count));
    if (others > 0)
        text += BulkMenuTexts::tr(" (tasks only)");
    return text;
}

} // namespace

TaskBulkDoneWords taskBulkDoneWords(TaskBulkDone which) {
    // The second tr() argument tells the singular from the plural, so a language can inflect them
    // differently although the English is the same. There is no default case, which lets a
    // compiler warn about a new enumerator; reverted leaves the switch so that the function
    // returns on each path.
    switch (which) {
    case TaskBulkDone::completed:
        return {BulkMenuTexts::tr("completed", "one task"), BulkMenuTexts::tr("completed", "several tasks")};
    case TaskBulkDone::reopened:
        return {BulkMenuTexts::tr("reopened", "one task"), BulkMenuTexts::tr("reopened", "several tasks")};
    case TaskBulkDone::updated:
        return {BulkMenuTexts::tr("updated", "one task"), BulkMenuTexts::tr("updated", "several tasks")};
    case TaskBulkDone::duplicated:
        return {BulkMenuTexts::tr("duplicated", "one task"), BulkMenuTexts::tr("duplicated", "several tasks")};
    case TaskBulkDone::moved:
        return {BulkMenuTexts::tr("moved", "one task"), BulkMenuTexts::tr("moved", "several tasks")};
    case TaskBulkDone::trashed:
        return {BulkMenuTexts::tr("moved to trash", "one task"), BulkMenuTexts::tr("moved to trash", "several tasks")};
    case TaskBulkDone::reverted:
        break;
    }
    return {BulkMenuTexts::tr("reverted", "one task"), BulkMenuTexts::tr("reverted", "several tasks")};
}

QList<MvMenuItem> taskBulkMenuItems(ZidurezController &controller, const TaskBulkSelection &selection,
                                    bool canToggleSelect) {
    // An entry is enabled as soon as one selected task allows it, not only when all do. Entries
    // that change tasks also need the controller to be idle, while the note, copy and selection
    // entries stay usable during a guarded action.
    const TaskBulkActions bulk(&controller);
    const std::vector<TaskItem> &tasks = selection.tasks;
    const bool idle = !controller.guardedActionRunning();
    const std::optional<QString> none;
    QList<MvMenuItem> items;
    items << MvMenuItem::heading(selectedHeading(int(tasks.size())));
    if (selection.others > 0)
        items << MvMenuItem::heading(othersHeading(selection.others));
    // The empty check is needed because std::all_of is true for an empty list. Reopen is offered
    // only if each task is completed: with two completed and one pending the entry is Complete.
    const bool allCompleted = !tasks.empty() && std::all_of(tasks.begin(), tasks.end(), completed);
    if (allCompleted) {
        items << taskMenuEntry(TaskMenuAct::reopen, BulkMenuTexts::tr("Reopen"), 57668,
                       idle && some(tasks, [&](const TaskItem &t) { return bulk.canSetStatus(t, QStringLiteral("pending"), none); }));
    } else {
        items << taskMenuEntry(TaskMenuAct::complete, BulkMenuTexts::tr("Complete"), 57452,
                       idle && some(tasks,
                                    [&](const TaskItem &t) {
                                        // Completed tasks don't count here, so in a mixed
                                        // selection the entry depends on the tasks that are still
                                        // open.
                                        return !completed(t) && bulk.canSetStatus(t, QStringLiteral("completed"), none);
                                    }),
                       MvTone::success);
    }
    const bool editable = some(tasks, [&](const TaskItem &t) { return bulk.canEdit(t); });
    items << submenu(TaskMenuAct::status, BulkMenuTexts::tr("Status"), 57462, idle && editable);
    items << submenu(TaskMenuAct::urgency, BulkMenuTexts::tr("Urgency"), 57780, idle && editable);
    items << taskMenuEntry(TaskMenuAct::date, BulkMenuTexts::tr("Set date…"), 57443,
                   idle && some(tasks, [&](const TaskItem &t) { return bulk.canSetDate(t); }));
    items << mvMenuDivider();
    items << taskMenuEntry(TaskMenuAct::duplicate, BulkMenuTexts::tr("Duplicate"), 57502,
                   idle && some(tasks, [&](const TaskItem &t) { return bulk.canDuplicate(t); }));
    items << submenu(TaskMenuAct::position, BulkMenuTexts::tr("Position in group"), 57418,
                     idle && some(tasks, [&](const TaskItem &t) { return bulk.canPosition(t); }));
    // A note belongs to one task, so this needs a selection of exactly one.
    items << taskMenuEntry(TaskMenuAct::note, BulkMenuTexts::tr("Add note"), 57622, tasks.size() == 1);
    items << taskMenuEntry(TaskMenuAct::ai, BulkMenuTexts::tr("Copy for AI"), 57787, true);
    if (canToggleSelect)
        items << taskMenuEntry(TaskMenuAct::select, BulkMenuTexts::tr("Remove from selection"), 58713, true);
    items << taskMenuExtraItems(selection.extras);
    items << mvMenuDivider();
    items << taskMenuEntry(TaskMenuAct::trash, BulkMenuTexts::tr("Move to trash"), 57742,
                   idle && some(tasks, [&](const TaskItem &t) { return bulk.canTrash(t); }), MvTone::danger);
    return items;
}

// The change is already under way when this is called, because a QCoro task starts running as soon
// as it is created; here it is only waited for. If the window closes first, the change still
// completes, but its toast, and with it the undo, is dropped.
QCoro::Task<> reportTaskBulk(QPointer<QWidget> overlay, QCoro::Task<TaskBulkResult> operation, TaskBulkDoneWords done,
                             int others) {
    const TaskBulkResult result = co_await std::move(operation);
    if (!overlay)
        co_return;
    const bool failed = !result.failed.isEmpty();
    // Any failure gives danger. With no failure, 3 done and 0 skipped is a success, 3 done and 1
    // skipped a warning, and so is a run that changed nothing.
    const MvTone tone = failed                                   ? MvTone::danger
                        : result.skipped == 0 && result.done >= 1 ? MvTone::success
                                                                  : MvTone::warning;
    std::function<void()> onUndo;
    if (result.undo) {
        // Copied out of the result, which ends with this coroutine, while the button may be
        // pressed seconds later.
        const std::function<QCoro::Task<TaskBulkResult>()> undo = result.undo;
        onUndo = [overlay, undo] { detach(runUndo(overlay, undo)); };
    }
    showOn(overlay, taskBulkMessage(done, result, false, others), tone, failed ? kFailedToast : kBulkToast,
           std::move(onUndo));
}

QCoro::Task<std::optional<QDate>> showTaskBulkDateDialog(QWidget *context, QDate today) {
    // The date is captured by value, since the builder is moved into the dialog call and must not
    // depend on this function's variables.
    MvDialogRoute::Builder builder = [today](MvDialogRoute &route) -> QWidget * {
        auto *dialog = new MvDialog(BulkMenuTexts::tr("Set date"));
        dialog->setObjectName(QStringLiteral("task-bulk-date-dialog"));
        dialog->setParent(&route);
        auto *calendar = new QCalendarWidget;
        calendar->setObjectName(QStringLiteral("task-bulk-date-calendar"));
        calendar->setDateRange(QDate(1900, 1, 1), QDate(2100, 1, 1));
        calendar->setSelectedDate(today);
        calendar->setFirstDayOfWeek(Qt::Monday);
        dialog->setBody(calendar);
        // The handlers below hold QPointers, so a press or activation that arrives after the
        // dialog is gone does nothing.
        QPointer<MvDialogRoute> r = &route;
        QPointer<QCalendarWidget> chosen = calendar;
        auto *cancel = new MvButton(BulkMenuTexts::tr("Cancel"));
        cancel->setObjectName(QStringLiteral("task-bulk-date-cancel"));
        cancel->setVariant(MvButtonVariant::secondary);
        // Popping without a value ends the wait with no date, which the caller treats as a cancel.
        cancel->setOnPressed([r] {
            if (r)
                r->pop();
        });
        auto *ok = new MvButton(BulkMenuTexts::tr("OK"));
        ok->setObjectName(QStringLiteral("task-bulk-date-ok"));
        ok->setVariant(MvButtonVariant::primary);
        ok->setOnPressed([r, chosen] {
            if (r && chosen)
                r->pop(QVariant(chosen->selectedDate()));
        });
        // Activating a day, by double click or Enter, confirms it directly without the OK button.
        QObject::connect(calendar, &QCalendarWidget::activated, dialog, [r](QDate day) {
            if (r)
                r->pop(QVariant(day));
        });
        dialog->setActions({cancel, ok});
        return dialog;
    };
    auto dialog = showMvDialog<QDate>(context, std::move(builder), true);
    const std::optional<QDate> day = co_await std::move(dialog);
    if (!day || !day->isValid())
        co_return std::nullopt;
    co_return day;
}

// The selection supplies the tasks to change; the single task is used only to build the status
// menu and to open the notes. An empty onToggleSelect leaves out the selection entry.
QCoro::Task<> showTaskBulkMenu(QWidget *context, ZidurezController *controller, std::optional<QPoint> globalPosition,
                               std::function<void()> onToggleSelect, TaskBulkSelection selection, TaskItem task) {
    if (!context || !controller)
        co_return;
    const QPointer<QWidget> mounted(context);
    const QPointer<ZidurezController> owner(controller);
    QList<MvMenuItem> items = taskBulkMenuItems(*controller, selection, bool(onToggleSelect));

    auto anchoring = taskMenuAnchor(context, globalPosition);
    // Kept until the coroutine ends, because the status, urgency and position menus open at the
    // same target.
    const TaskMenuAnchor anchor = co_await std::move(anchoring);
    auto menu = openTaskMenuAt(anchor.target(), std::move(items), 240);
    const std::optional<int> chosen = co_await std::move(menu);
    // The window or the controller may have been destroyed while the menu was open. The raw
    // pointers may be used below only because this check passed, and each later wait for a choice
    // repeats it.
    if (!chosen || !mounted || !owner)
        co_return;

    // Extras come first: their values lie from TaskMenuAct::extra upwards and have no case in the
    // switch.
    auto extra = runTaskMenuExtra(selection.extras, *chosen);
    if (co_await std::move(extra))
        co_return;

    TaskBulkActions bulk(controller);
    const int others = selection.others;
    std::vector<TaskItem> tasks = selection.tasks;
    switch (TaskMenuAct(*chosen)) {
    case TaskMenuAct::complete: {
        // Taken in a statement of its own, ahead of the call that creates the operation, since
        // creating it already starts the writes. The other changes below keep the same order.
        const QPointer<QWidget> overlay = overlayOf(context);
        auto report = reportTaskBulk(overlay, bulk.setStatus(tasks, QStringLiteral("completed"), std::nullopt, true),
                                     taskBulkDoneWords(TaskBulkDone::completed), others);
        co_await std::move(report);
        break;
    }
    case TaskMenuAct::reopen: {
        const QPointer<QWidget> overlay = overlayOf(context);
        auto report = reportTaskBulk(overlay, bulk.setStatus(tasks, QStringLiteral("pending")),
                                     taskBulkDoneWords(TaskBulkDone::reopened), others);
        co_await std::move(report);
        break;
    }
    case TaskMenuAct::status: {
        TaskStatusMenuOptions statusOptions;
        // Refers to bulk in this coroutine's frame, so it must not be called after the coroutine
        // has ended. A status is allowed if at least one selected task can take it.
        statusOptions.allowed = [&bulk, tasks](const QString &status, const std::optional<QString> &custom) {
            return some(tasks, [&](const TaskItem &t) { return bulk.canSetStatus(t, status, custom); });
        };
        auto pick = chooseTaskStatus(anchor.target(), taskStatusMenuItems(ZidurezPalette::of(context), *controller, task, statusOptions));
        const std::optional<TaskStatusValue> value = co_await std::move(pick);
        if (!value || !mounted || !owner)
            break;
        const QPointer<QWidget> overlay = overlayOf(context);
        auto report = reportTaskBulk(overlay, bulk.setStatus(tasks, value->status, value->customStatusId),
                                     taskBulkDoneWords(TaskBulkDone::updated), others);
        co_await std::move(report);
        break;
    }
    case TaskMenuAct::urgency: {
        // No value is preselected, as the selected tasks may differ in urgency.
        auto pick = chooseTaskUrgency(anchor.target(), QVariant());
        const std::optional<QString> value = co_await std::move(pick);
        if (!value || !mounted || !owner)
            break;
        const QPointer<QWidget> overlay = overlayOf(context);
        auto report = reportTaskBulk(overlay, bulk.setUrgency(tasks, *value), taskBulkDoneWords(TaskBulkDone::updated),
                                     others);
        co_await std::move(report);
        break;
    }
    case TaskMenuAct::date: {
        // The starting day comes from the controller's clock, so the dialog follows that clock and
        // not the system's directly.
        auto dialog = showTaskBulkDateDialog(context, controller->clock().now().date());
        const std::optional<QDate> day = co_await std::move(dialog);
        if (!day || !mounted || !owner)
            break;
        const QPointer<QWidget> overlay = overlayOf(context);
        const QString text = taskDayText(*day);
        auto report = reportTaskBulk(overlay, bulk.setDueDate(tasks, text), taskBulkDoneWords(TaskBulkDone::updated),
                                     others);
        co_await std::move(report);
        break;
    }
    case TaskMenuAct::duplicate: {
        const QPointer<QWidget> overlay = overlayOf(context);
        auto report = reportTaskBulk(overlay, bulk.duplicate(tasks), taskBulkDoneWords(TaskBulkDone::duplicated), others);
        co_await std::move(report);
        break;
    }
    case TaskMenuAct::position: {
        // Both moves are enabled without a further test, unlike in the menu of a single task,
        // where the place of the task decides.
        QList<MvMenuItem> moves{taskMenuEntry(TaskMenuAct::moveFirst, BulkMenuTexts::tr("Move to top"), 57418, true),
                                taskMenuEntry(TaskMenuAct::moveLast, BulkMenuTexts::tr("Move to bottom"), 57410, true)};
        auto pick = openTaskMenuAt(anchor.target(), std::move(moves), 220);
        const std::optional<int> where = co_await std::move(pick);
        if (!where || !mounted || !owner)
            break;
        const QPointer<QWidget> overlay = overlayOf(context);
        auto report = reportTaskBulk(overlay, bulk.moveInGroups(tasks, TaskMenuAct(*where) == TaskMenuAct::moveFirst),
                                     taskBulkDoneWords(TaskBulkDone::moved), others);
        co_await std::move(report);
        break;
    }
    case TaskMenuAct::note: {
        auto notes = showTaskNotes(context, controller, task);
        co_await std::move(notes);
        break;
    }
    case TaskMenuAct::ai: {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(tasksAiCopyText(tasks, controller->groups()));
        MvToastOptions options;
        options.tone = MvTone::success;
        MvToast::show(context, copiedText(int(tasks.size()), others), options);
        break;
    }
    case TaskMenuAct::select:
        if (onToggleSelect)
            onToggleSelect();
        break;
    case TaskMenuAct::trash: {
        const QPointer<QWidget> overlay = overlayOf(context);
        // Goes through trashSelection instead of bulk.trash, so that onTrashed hears which tasks
        // are gone.
        auto report = reportTaskBulk(overlay, trashSelection(owner, tasks, selection.onTrashed),
                                     taskBulkDoneWords(TaskBulkDone::trashed), others);
        co_await std::move(report);
        break;
    }
    default:
        break;
    }
}

} // namespace zidurez
