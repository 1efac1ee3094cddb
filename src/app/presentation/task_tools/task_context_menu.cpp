/*
 * Shows the context menu of one task and carries out what is chosen. A TaskContextMenuRegion wraps
 * a row and turns a right click or a long press into showTaskContextMenu, which takes a snapshot
 * of facts, builds the entries from it, opens the menu on a small anchor and runs the chosen
 * action. A task that comes with a bulk selection is passed on to the bulk menu instead. The steps
 * are coroutines: the widget or the controller may disappear at each wait, so both are checked
 * again through QPointer. The anchor, entry and chooser helpers also serve the bulk menu.
 */
#include "app/presentation/task_tools/task_context_menu.h"

#include "app/core/detach.h"
#include "app/data/durable_queue.h"
#include "app/presentation/task_tools/notes_thread.h"
#include "app/presentation/task_tools/task_bulk_menu.h"
#include "app/presentation/task_tools/secondary_click.h"
#include "app/presentation/task_tools/task_schedule_dialog.h"
#include "app/state/group_menu.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/drag/drag_kit.h"
#include "app/ui/mv_async.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_toast.h"
#include "app/state/entity_open.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace zidurez {

namespace {

// Gives the free functions here a tr() with the context "TaskContextMenu", separate from that of
// the bulk menu.
struct TaskMenuTexts {
    Q_DECLARE_TR_FUNCTIONS(TaskContextMenu)
};

constexpr Duration kLongPress = std::chrono::milliseconds(500);
// Largest distance in pixels, measured as horizontal plus vertical movement, that a held press may
// wander and still count as a long press.
constexpr int kLongPressSlop = 10;

MvMenuItem contextMenuSubmenu(TaskMenuAct act, const QString &label, char32_t icon, bool enabled) {
    return taskMenuEntry(act, label, icon, enabled, MvTone::neutral, true);
}

bool contextMenuCompleted(const TaskItem &task) { return task.status() == QLatin1String("completed"); }

// Looks the task up in the controller's present list under its resolved id, so a task whose id was
// replaced since the caller's copy was made can still be found. Returns a copy, or none if the
// task has left the list.
std::optional<TaskItem> liveTask(const ZidurezController &controller, const QString &id) {
    const QString resolved = controller.resolveTaskId(id);
    for (const TaskItem &t : controller.tasks()) {
        if (t.id() == resolved)
            return t;
    }
    return std::nullopt;
}

// A toast that survives the widget that asked for it: the window and colours are taken up front.
struct ToastTarget {
    QPointer<QWidget> overlay;
    ZidurezPalette palette;

    static ToastTarget of(QWidget *context) {
        // The palette is read at once, but the window is kept only if the context has an
        // environment; without one show() stays silent.
        ToastTarget target{nullptr, ZidurezPalette::of(context)};
        if (context && MvEnvironment::of(context))
            target.overlay = context->window();
        return target;
    }
    void show(const QString &message, MvToastOptions options) const {
        if (!overlay)
            return;
        options.overlay = overlay;
        options.palette = palette;
        MvToast::show(overlay, message, std::move(options));
    }
};

void toast(QWidget *context, const QString &message, MvTone tone) {
    if (!context)
        return;
    MvToastOptions options;
    options.tone = tone;
    MvToast::show(context, message, options);
}

// The new task shares the group and sprint of its neighbour, but starts as pending even beside a
// completed one. Its urgency follows the neighbour and falls back to "low" when that has none.
TaskDraft newTaskDraft(const TaskItem &task) {
    TaskDraft draft;
    draft.title = TaskMenuTexts::tr("New task");
    draft.description = QString();
    draft.urgency = task.urgency().value_or(QStringLiteral("low"));
    draft.status = QStringLiteral("pending");
    draft.groupId = task.groupId();
    draft.sprintId = task.sprintId();
    return draft;
}

// Creates first and places second, because placing needs the task that the creation returns. The
// controller must be alive on entry; it is checked only after the first wait.
QCoro::Task<> createNear(QPointer<QWidget> mounted, QPointer<ZidurezController> controller, TaskItem task,
                         QString groupId, int index, std::function<void(TaskItem)> onOpenTask) {
    auto create = controller->createTaskNow(newTaskDraft(task));
    const std::optional<TaskItem> created = co_await std::move(create);
    if (!created) {
        toast(mounted, TaskMenuTexts::tr("Couldn't create the task"), MvTone::danger);
        co_return;
    }
    // The task exists by now, so losing the controller here merely leaves it where the creation
    // put it.
    if (!controller)
        co_return;
    auto place = controller->placeTask(*created, groupId, index);
    co_await std::move(place);
    if (onOpenTask && controller) {
        // The list may hold a newer state of the task after the placement, so that is preferred;
        // the copy from the creation serves when the lookup finds nothing.
        const std::optional<TaskItem> live = liveTask(*controller, created->id());
        onOpenTask(live.value_or(*created));
    }
}

// Reports both outcomes in a toast. Unlike createNear it neither places nor opens the copy. The
// controller must be alive on entry.
QCoro::Task<> duplicateTask(QPointer<QWidget> mounted, QPointer<ZidurezController> controller, TaskItem task) {
    auto create = controller->createTaskNow(TaskBulkActions::copyDraft(task));
    const std::optional<TaskItem> copy = co_await std::move(create);
    toast(mounted, copy ? TaskMenuTexts::tr("Task duplicated") : TaskMenuTexts::tr("Couldn't duplicate the task"),
          copy ? MvTone::success : MvTone::danger);
}

// Nothing is awaited here; the co_return makes it a coroutine, so the menu can await it like the
// other actions.
QCoro::Task<> copyForAi(QPointer<QWidget> mounted, TaskItem task, std::optional<TaskGroup> group) {
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(taskAiCopyText(task, group));
    toast(mounted, TaskMenuTexts::tr("Copied for AI"), MvTone::success);
    co_return;
}

} // namespace

// ---- anchor -------------------------------------------------------------------------------------

TaskMenuAnchor::TaskMenuAnchor(TaskMenuAnchor &&other) noexcept
    : m_context(std::move(other.m_context)), m_entry(std::move(other.m_entry)), m_hadEntry(other.m_hadEntry) {
    // The source must forget the box, or a later remove() on it would delete the box that this
    // object now owns.
    other.m_entry.clear();
    other.m_context.clear();
}

TaskMenuAnchor &TaskMenuAnchor::operator=(TaskMenuAnchor &&other) noexcept {
    if (this != &other) {
        // The box held so far goes first, as overwriting the pointer would leave it visible in the
        // window with nothing to remove it. The self check above keeps an object from removing its
        // own box.
        remove();
        m_context = std::move(other.m_context);
        m_entry = std::move(other.m_entry);
        m_hadEntry = other.m_hadEntry;
        other.m_entry.clear();
        other.m_context.clear();
    }
    return *this;
}

// The pointer is cleared before the box is scheduled for deletion, so a second call finds nothing
// to do. Hiding takes effect at once, while deleteLater waits for the event loop.
void TaskMenuAnchor::remove() {
    if (m_entry) {
        QWidget *box = m_entry.data();
        m_entry.clear();
        box->hide();
        box->deleteLater();
    }
}

// Yields an anchor with a box of one pixel at the given screen position, so a menu can open at the
// pointer. Without a position, or without a visible, non-empty window that has an environment, the
// anchor has no box and carries just the context.
QCoro::Task<TaskMenuAnchor> taskMenuAnchor(QWidget *context, std::optional<QPoint> globalPosition) {
    QWidget *window = MvEnvironment::overlayOf(context);
    MvEnvironment *environment = window ? MvEnvironment::of(window) : nullptr;
    // The order of the tests matters: a null window also gives a null environment, so the window
    // is touched only when it exists.
    if (!globalPosition || !environment || !window->isVisible() || window->size().isEmpty())
        co_return TaskMenuAnchor(context, nullptr);
    auto *box = new QWidget(window);
    box->setObjectName(QStringLiteral("task-menu-anchor"));
    // The box lies right under the pointer; without this and the focus policy below it could take
    // clicks or the focus from the row.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
    box->setGeometry(QRect(window->mapFromGlobal(*globalPosition), QSize(1, 1)));
    box->show();
    TaskMenuAnchor anchor(context, box);
    // One turn of the loop, so the box is placed before a menu measures it.
    auto frame = sleep(environment->clock(), Duration{0});
    co_await std::move(frame);
    co_return std::move(anchor);
}

// ---- urgency, trash, notes ------------------------------------------------------------------------

std::vector<TaskUrgencyOption> taskUrgencyOptions() {
    // The order is that of the urgency menu. The values are what gets written to the task, so only
    // the labels are translated.
    return {
        {QStringLiteral("low"), TaskMenuTexts::tr("Low")},
        {QStringLiteral("medium"), TaskMenuTexts::tr("Medium")},
        {QStringLiteral("high"), TaskMenuTexts::tr("High")},
        {QStringLiteral("critical"), TaskMenuTexts::tr("Critical")},
    };
}

QCoro::Task<> trashTaskWithUndo(QWidget *context, ZidurezController *controller, TaskItem task) {
    if (!controller)
        co_return;
    // Window, colours and the right to restore are read before the wait, because neither the
    // context nor the controller is sure to exist after it.
    const ToastTarget target = ToastTarget::of(context);
    const QPointer<ZidurezController> owner(controller);
    // A task window relays the trash to the main window but has no way to bring the task back.
    const bool mayRestore = !controller->isTaskWindow();
    auto trash = controller->trashTask(task);
    const bool ok = co_await std::move(trash);
    MvToastOptions options;
    if (ok) {
        options.tone = MvTone::neutral;
        if (mayRestore) {
            options.actionLabel = TaskMenuTexts::tr("Undo");
            // The toast can outlive the controller, so the action holds a guarded pointer and its
            // own copy of the task; pressed too late, it does nothing.
            options.onAction = [owner, task] {
                if (owner)
                    detach(owner->restoreTask(task));
            };
        }
        target.show(TaskMenuTexts::tr("Moved to trash"), std::move(options));
        co_return;
    }
    // The controller's own message is preferred; the general text stands in when it is gone or has
    // no message.
    std::optional<QString> error;
    if (owner)
        error = owner->errorMessage();
    options.tone = MvTone::danger;
    target.show(error && !error->isEmpty() ? *error : TaskMenuTexts::tr("Couldn't move to trash"), std::move(options));
}

QCoro::Task<> showTaskNotes(QWidget *context, ZidurezController *controller, TaskItem task) {
    auto open = showNotesThread(context, controller, QStringLiteral("task"), task.id());
    co_await std::move(open);
}

// ---- the menu -------------------------------------------------------------------------------------

TaskMenuFacts taskMenuFacts(const ZidurezController &controller, const TaskItem &task) {
    TaskMenuFacts facts;
    // A task counts as busy while a write of its own is pending, while a guarded action runs, or
    // while it still has a temporary id. Busy blocks editing, placing and trashing, but not
    // creating a neighbour.
    facts.busy = controller.pendingTaskWrites().contains(task.id()) || controller.guardedActionRunning() ||
                 DurableQueue::isTempId(task.id());
    facts.editable = controller.canEditTask(task) && !facts.busy;
    if (task.groupId()) {
        // If the task names a group that the controller doesn't list, facts.group stays empty. The
        // position entry is then shown but disabled, as no index is looked up.
        for (const TaskGroup &group : controller.groups()) {
            if (group.id() == *task.groupId()) {
                facts.group = group;
                break;
            }
        }
    }
    if (facts.group) {
        // The index and the count describe the group when the menu opens. They aren't refreshed
        // while it is open, and the position actions use them as they are.
        const std::vector<TaskItem> ordered = controller.orderedTasksOf(facts.group->id());
        facts.orderedCount = int(ordered.size());
        for (int i = 0; i < facts.orderedCount; ++i) {
            if (ordered[size_t(i)].id() == task.id()) {
                facts.index = i;
                break;
            }
        }
        facts.positionable = facts.index >= 0 && !facts.busy && controller.canPlaceTask(task, facts.group->id());
    }
    facts.canCreate = controller.canCreateTaskIn(task.groupId(), task.sprintId());
    return facts;
}

// Entries whose callback is missing are left out, whereas entries the task doesn't permit now are
// shown disabled. The facts must have been made for this same task.
QList<MvMenuItem> taskContextMenuItems(const ZidurezController &controller, const TaskItem &task,
                                       const TaskMenuFacts &facts, const TaskContextMenuOptions &options,
                                       bool canToggleSelect) {
    QList<MvMenuItem> items;
    if (options.onOpenInTab) {
        MvMenuItem tab = taskMenuEntry(TaskMenuAct::openTab, TaskMenuTexts::tr("Open in new tab"), 57619, true);
        tab.shortcut = entityClickHint(options.tabNeedsAlt);
        items << tab;
    }
    if (options.onOpenInWindow) {
        MvMenuItem window = taskMenuEntry(TaskMenuAct::openWindow, TaskMenuTexts::tr("Open in new window"), 58406, true);
        window.shortcut = entityClickHint(false, true);
        items << window;
    }
    if (options.onOpenInTab || options.onOpenInWindow)
        items << mvMenuDivider();
    // The two entries exclude each other. Besides being editable, the task must itself allow the
    // status it would move to.
    if (contextMenuCompleted(task)) {
        items << taskMenuEntry(TaskMenuAct::reopen, TaskMenuTexts::tr("Reopen"), 57668,
                       facts.editable && task.allows(QStringLiteral("pending"), std::nullopt));
    } else {
        items << taskMenuEntry(TaskMenuAct::complete, TaskMenuTexts::tr("Complete"), 57452,
                       facts.editable && task.allows(QStringLiteral("completed"), std::nullopt), MvTone::success);
    }
    items << contextMenuSubmenu(TaskMenuAct::status, TaskMenuTexts::tr("Status"), 57462, facts.editable);
    items << contextMenuSubmenu(TaskMenuAct::urgency, TaskMenuTexts::tr("Urgency"), 57780, facts.editable);
    items << taskMenuEntry(TaskMenuAct::date, TaskMenuTexts::tr("Set date…"), 57443,
                   facts.editable && !controller.scheduleTaskBlocked(task.id()));
    items << mvMenuDivider();
    items << taskMenuEntry(TaskMenuAct::duplicate, TaskMenuTexts::tr("Duplicate"), 57502, facts.canCreate);
    // Both entries need a group to refer to, so a task without one shows neither.
    if (task.groupId()) {
        items << contextMenuSubmenu(TaskMenuAct::position, TaskMenuTexts::tr("Position in group"), 57418, facts.positionable);
        items << taskMenuEntry(TaskMenuAct::focus, TaskMenuTexts::tr("Go to Focus"), 58014, true);
    }
    items << taskMenuEntry(TaskMenuAct::note, TaskMenuTexts::tr("Add note"), 57622, true);
    items << taskMenuEntry(TaskMenuAct::ai, TaskMenuTexts::tr("Copy for AI"), 57787, true);
    if (canToggleSelect) {
        MvMenuItem select = taskMenuEntry(TaskMenuAct::select,
                                  options.selected ? TaskMenuTexts::tr("Remove from selection") : TaskMenuTexts::tr("Select"),
                                  58713, true);
        select.shortcut = entityClickHint();
        items << select;
    }
    items << taskMenuExtraItems(options.extras);
    items << mvMenuDivider();
    items << taskMenuEntry(TaskMenuAct::trash, TaskMenuTexts::tr("Move to trash"), 57742,
                   controller.canTrashTask(task) && !facts.busy, MvTone::danger);
    // Trashing doesn't depend on facts.editable: it has its own permission and is otherwise
    // blocked only while the task is busy.
    return items;
}

// In a group of 4, index 0 disables "Move to top" and index 3 disables "Move to bottom", since 3 <
// 3 is false; a lone task has both disabled. Adding a neighbour depends on the right to create,
// not on the place.
QList<MvMenuItem> taskPositionMenuItems(const TaskMenuFacts &facts) {
    return {
        taskMenuEntry(TaskMenuAct::moveFirst, TaskMenuTexts::tr("Move to top"), 57418, facts.index > 0),
        taskMenuEntry(TaskMenuAct::moveLast, TaskMenuTexts::tr("Move to bottom"), 57410, facts.index < facts.orderedCount - 1),
        taskMenuEntry(TaskMenuAct::createAbove, TaskMenuTexts::tr("Add task above"), 57456, facts.canCreate),
        taskMenuEntry(TaskMenuAct::createBelow, TaskMenuTexts::tr("Add task below"), 57453, facts.canCreate),
    };
}

QList<MvMenuItem> taskMenuExtraItems(const std::vector<TaskMenuExtra> &extras) {
    QList<MvMenuItem> items;
    for (size_t i = 0; i < extras.size(); ++i) {
        // Each extra gets the value extra plus its index, which runTaskMenuExtra subtracts again.
        // Both must therefore see the same list in the same order, and the values of the built-in
        // entries must stay below extra.
        MvMenuItem item = MvMenuItem::of(int(TaskMenuAct::extra) + int(i), extras[i].label, extras[i].icon);
        item.enabled = extras[i].enabled;
        items << item;
    }
    return items;
}

// Gives none both when the anchor is already gone and when the menu closes without a choice, so
// callers treat the two alike.
QCoro::Task<std::optional<int>> openTaskMenuAt(QPointer<QWidget> anchor, QList<MvMenuItem> items, double width,
                                               QVariant selected) {
    if (!anchor)
        co_return std::nullopt;
    MvMenuOptions options;
    options.width = width;
    options.maxHeight = 640;
    options.selected = std::move(selected);
    auto menu = showMvMenu<int>(anchor.data(), std::move(items), std::move(options));
    co_return co_await std::move(menu);
}

// Stores the act as an int, the type in which openTaskMenuAt returns the choice. The last flag
// merely adds the submenu glyph; the submenu itself is opened by the code that handles the choice.
MvMenuItem taskMenuEntry(TaskMenuAct act, const QString &label, char32_t icon, bool enabled, MvTone tone,
                         bool contextMenuSubmenu) {
    MvMenuItem item = MvMenuItem::of(int(act), label, MvGlyph{icon});
    item.enabled = enabled;
    item.tone = tone;
    if (contextMenuSubmenu)
        item.trailingIcon = MvGlyph{kTaskSubmenuGlyph};
    return item;
}

// The menu values are the untranslated urgency strings, so the result can be written to a task
// directly. An empty selected value means that no current urgency is passed on.
QCoro::Task<std::optional<QString>> chooseTaskUrgency(QPointer<QWidget> anchor, QVariant selected) {
    if (!anchor)
        co_return std::nullopt;
    QList<MvMenuItem> items;
    for (const TaskUrgencyOption &option : taskUrgencyOptions())
        items << MvMenuItem::of(option.value, option.label);
    MvMenuOptions options;
    options.width = 200;
    options.maxHeight = 640;
    options.selected = std::move(selected);
    auto pick = showMvMenu<QString>(anchor.data(), std::move(items), std::move(options));
    co_return co_await std::move(pick);
}

QCoro::Task<std::optional<TaskStatusValue>> chooseTaskStatus(QPointer<QWidget> anchor, QList<MvMenuItem> items) {
    if (!anchor)
        co_return std::nullopt;
    MvMenuOptions options;
    options.width = 220;
    options.maxHeight = 640;
    auto pick = showMvMenu<TaskStatusValue>(anchor.data(), std::move(items), std::move(options));
    co_return co_await std::move(pick);
}

// The result tells whether the value belonged to the extras, not whether something ran: an index
// past the end or an extra without a callback also gives true. If the first extra has the value
// extra, then extra + 2 runs extras[2]. The callback is waited for before returning.
QCoro::Task<bool> runTaskMenuExtra(std::vector<TaskMenuExtra> extras, int chosen) {
    if (chosen < int(TaskMenuAct::extra))
        co_return false;
    const size_t index = size_t(chosen - int(TaskMenuAct::extra));
    if (index < extras.size() && extras[index].onSelected) {
        const std::function<QCoro::Task<>()> run = extras[index].onSelected;
        auto extra = run();
        co_await std::move(extra);
    }
    co_return true;
}

QCoro::Task<> showTaskContextMenu(QWidget *context, ZidurezController *controller,
                                  std::function<void()> onToggleSelect, TaskItem task,
                                  TaskContextMenuOptions options) {
    if (!context || !controller)
        co_return;
    // The selection brings its own extras, so of the options only the position and the selection
    // itself are passed on; the tab, window and focus callbacks don't apply there.
    if (options.bulk) {
        auto bulk = showTaskBulkMenu(context, controller, options.globalPosition, std::move(onToggleSelect),
                                     std::move(*options.bulk), std::move(task));
        co_await std::move(bulk);
        co_return;
    }
    const QPointer<QWidget> mounted(context);
    const QPointer<ZidurezController> owner(controller);
    const TaskMenuFacts facts = taskMenuFacts(*controller, task);
    QList<MvMenuItem> items = taskContextMenuItems(*controller, task, facts, options, bool(onToggleSelect));
    // These three callbacks bring the entries that carry a shortcut hint, and the menu is wider
    // when one of them is present.
    const bool wide = options.onOpenInTab || options.onOpenInWindow || onToggleSelect;

    auto anchoring = taskMenuAnchor(context, options.globalPosition);
    // Stays in scope to the end, as the status, urgency and position choosers open on the same
    // target.
    const TaskMenuAnchor anchor = co_await std::move(anchoring);
    auto menu = openTaskMenuAt(anchor.target(), std::move(items), wide ? 300 : 220, QVariant());
    const std::optional<int> chosen = co_await std::move(menu);
    // Closing the menu without a choice ends here. Otherwise the raw context and controller may be
    // used again only because both still exist after the wait.
    if (!chosen || !mounted || !owner)
        co_return;

    auto extra = runTaskMenuExtra(options.extras, *chosen);
    if (co_await std::move(extra))
        co_return;

    switch (TaskMenuAct(*chosen)) {
    case TaskMenuAct::complete:
    case TaskMenuAct::reopen: {
        auto write = controller->updateStatus(task, TaskMenuAct(*chosen) == TaskMenuAct::complete
                                                        ? QStringLiteral("completed")
                                                        : QStringLiteral("pending"));
        co_await std::move(write);
        break;
    }
    case TaskMenuAct::status: {
        auto pick = chooseTaskStatus(anchor.target(), taskStatusMenuItems(ZidurezPalette::of(context), *controller, task));
        const std::optional<TaskStatusValue> value = co_await std::move(pick);
        if (!value || !mounted || !owner)
            break;
        auto write = owner->updateStatus(task, value->status, value->customStatusId);
        co_await std::move(write);
        break;
    }
    case TaskMenuAct::urgency: {
        auto pick = chooseTaskUrgency(anchor.target(), task.urgency() ? QVariant(*task.urgency()) : QVariant());
        const std::optional<QString> value = co_await std::move(pick);
        // Choosing the current urgency writes nothing. A task without an urgency equals no value,
        // so for it any choice is written.
        if (!value || !mounted || !owner || *value == task.urgency())
            break;
        // The patch names the urgency alone, so it carries no older values of the other fields.
        Json fields = Json::object();
        fields["urgency"] = *value;
        auto write = owner->updateTask(task, TaskPatch(std::move(fields)));
        co_await std::move(write);
        break;
    }
    case TaskMenuAct::date: {
        auto dialog = showTaskScheduleDialog(context, controller, task.id(), task.title());
        co_await std::move(dialog);
        break;
    }
    case TaskMenuAct::duplicate: {
        auto duplicate = duplicateTask(mounted, owner, task);
        co_await std::move(duplicate);
        break;
    }
    case TaskMenuAct::position: {
        // Without a known group there is no index or count to work with.
        if (!facts.group)
            break;
        auto pick = openTaskMenuAt(anchor.target(), taskPositionMenuItems(facts), 220, QVariant());
        const std::optional<int> where = co_await std::move(pick);
        if (!where || !mounted || !owner)
            break;
        const QString groupId = facts.group->id();
        if (TaskMenuAct(*where) == TaskMenuAct::moveFirst || TaskMenuAct(*where) == TaskMenuAct::moveLast) {
            // With 5 tasks in the group, moveFirst passes 0 and moveLast passes 5; the count
            // includes the task being moved.
            const int index = TaskMenuAct(*where) == TaskMenuAct::moveFirst ? 0 : facts.orderedCount;
            auto place = owner->placeTask(task, groupId, index);
            co_await std::move(place);
        } else if (TaskMenuAct(*where) == TaskMenuAct::createAbove || TaskMenuAct(*where) == TaskMenuAct::createBelow) {
            // For a task at index 2, "above" creates at 2, which is the task's own place, and
            // "below" at 3.
            const int index = facts.index + (TaskMenuAct(*where) == TaskMenuAct::createBelow ? 1 : 0);
            auto create = createNear(mounted, owner, task, groupId, index, options.onOpenTask);
            co_await std::move(create);
        }
        break;
    }
    case TaskMenuAct::focus:
        if (options.onOpenFocus && task.groupId())
            options.onOpenFocus(*task.groupId());
        break;
    case TaskMenuAct::note: {
        auto notes = showTaskNotes(context, controller, task);
        co_await std::move(notes);
        break;
    }
    case TaskMenuAct::ai: {
        auto copy = copyForAi(mounted, task, facts.group);
        co_await std::move(copy);
        break;
    }
    case TaskMenuAct::select:
        if (onToggleSelect)
            onToggleSelect();
        break;
    case TaskMenuAct::openTab:
        if (options.onOpenInTab)
            options.onOpenInTab();
        break;
    case TaskMenuAct::openWindow:
        if (options.onOpenInWindow)
            options.onOpenInWindow();
        break;
    case TaskMenuAct::trash: {
        auto trash = trashTaskWithUndo(context, controller, task);
        co_await std::move(trash);
        break;
    }
    default:
        break;
    }
}

// ---- the region ---------------------------------------------------------------------------------

namespace {

// Name of the dynamic property shared by the setter and the check below. A widget without it reads
// as false, so controls have to opt in.
constexpr char kAnswersSecondaryClick[] = "taskMenuAnswersSecondaryClick";

// Whether a control between the pressed widget and the region takes the secondary click itself.
bool secondaryClickAnsweredBelow(QObject *pressed, const QWidget *region) {
    // Starts with the pressed widget itself and climbs through its parents, stopping before the
    // region, whose own property isn't asked. A press on a label inside a marked button thus
    // counts as answered by the button.
    for (auto *w = qobject_cast<QWidget *>(pressed); w && w != region; w = w->parentWidget()) {
        if (w->property(kAnswersSecondaryClick).toBool())
            return true;
    }
    return false;
}

} // namespace

void setAnswersSecondaryClick(QWidget *control, bool answers) {
    if (control)
        control->setProperty(kAnswersSecondaryClick, answers);
}

// Adding the child to the layout makes the region its parent, and reparenting hides a widget,
// hence the show(). The child and the widgets already inside it are watched from here; those added
// to them later are picked up through ChildAdded.
TaskContextMenuRegion::TaskContextMenuRegion(TaskItem task, QWidget *child, Fields fields, QWidget *parent)
    : QWidget(parent), m_task(std::move(task)), m_fields(std::move(fields)), m_child(child) {
    setObjectName(QStringLiteral("task-context-menu-region"));
    // A layout, so that a card whose height follows its width keeps doing so inside the region.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) {
        layout->addWidget(child);
        child->show();
        watch(child);
    }
}

// Mouse events go to the innermost widget, so filtering the outer child alone would miss presses
// that an inner control accepts. Installing the same filter again on a widget doesn't double it in
// Qt, so a child that moves within the row does no harm.
void TaskContextMenuRegion::watch(QObject *object) {
    object->installEventFilter(this);
    for (QObject *inner : object->children()) {
        if (inner->isWidgetType())
            watch(inner);
    }
}

// Called on presses, moves, releases and drags, so that at most one long press is waiting at a
// time.
void TaskContextMenuRegion::cancelLongPress() { mvRetireTimer(m_longPress); }

// Watches the presses of the whole row. Events go on to their widgets, with one exception: the
// real left release that follows an opened long press is replaced.
bool TaskContextMenuRegion::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::ChildAdded: {
        QObject *added = static_cast<QChildEvent *>(event)->child();
        if (added && added->isWidgetType())
            watch(added);
        break;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A press that a widget ignores travels up to its parent, which is watched too, so the
        // same press can arrive here several times. Time and position identify it, and the first
        // arrival counts, which comes from the innermost widget.
        if (mouse->timestamp() == m_seenPressTime && mouse->globalPosition() == m_seenPressAt)
            break;
        m_seenPressTime = mouse->timestamp();
        m_seenPressAt = mouse->globalPosition();
        // Reset with each new press, so that a long press whose release never arrived can't
        // swallow the release of a later click.
        m_longPressOpened = false;
        const QPoint at = mouse->globalPosition().toPoint();
        if (mouse->button() == Qt::RightButton) {
            cancelLongPress();
            // A marked control opens its own menu; the region then stays out so that two menus
            // don't open.
            if (!secondaryClickAnsweredBelow(watched, this))
                openAt(at);
        } else if (mouse->button() == Qt::LeftButton) {
            cancelLongPress();
            if (!m_fields.longPress) break;
            if (MvEnvironment *environment = MvEnvironment::of(this)) {
                // A press that turns into a drag of the row is no long press: the drag takes the
                // moves before they reach this region.
                connect(&DragKit::of(this), &DragKit::started, this, &TaskContextMenuRegion::cancelLongPress,
                        Qt::UniqueConnection);
                m_pressAt = at;
                // The timer can fire after the row was deleted, so the callback checks a guarded
                // pointer instead of trusting this.
                const QPointer<TaskContextMenuRegion> self(this);
                m_longPress = environment->clock().singleShot(kLongPress, [self, at] {
                    if (self) {
                        // The timer is dropped and the flag set before the menu opens, so that the
                        // release of the button still held is recognised as the end of a long
                        // press.
                        mvRetireTimer(self->m_longPress);
                        self->m_longPressOpened = true;
                        self->openAt(at);
                    }
                });
            }
        }
        break;
    }
    case QEvent::MouseMove:
        // Moving 6 pixels across and 5 down makes 11 and cancels; a total of exactly 10 is still
        // tolerated.
        if (m_longPress &&
            (static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_pressAt).manhattanLength() > kLongPressSlop)
            cancelLongPress();
        break;
    case QEvent::MouseButtonRelease: {
        // A button let go before the delay is an ordinary click, so the waiting long press must
        // end even when nothing else is done here.
        cancelLongPress();
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_longPressOpened || m_sendingCancel || mouse->button() != Qt::LeftButton)
            break;
        m_longPressOpened = false;
        // The widget that took the press still hears its release, so that it stops looking
        // pressed, but as one that ended far from it (and from every parent it may travel up
        // to): a release outside is no click.
        if (QWidget *target = qobject_cast<QWidget *>(watched)) {
            const QPointF away(-100000, -100000);
            QMouseEvent cancelled(QEvent::MouseButtonRelease, away, target->mapTo(target->window(), away),
                                  target->mapToGlobal(away), mouse->button(), mouse->buttons(), mouse->modifiers(),
                                  mouse->pointingDevice());
            cancelled.setTimestamp(mouse->timestamp());
            // sendEvent passes through this filter again. The flag marks the event as the region's
            // own, so that it reaches the widget instead of being replaced once more.
            m_sendingCancel = true;
            QCoreApplication::sendEvent(target, &cancelled);
            m_sendingCancel = false;
        }
        // Stops the real release, which would otherwise click the row underneath the menu that has
        // just opened.
        return true;
    }
    default:
        break;
    }
    // The row underneath gets every event too.
    return QWidget::eventFilter(watched, event);
}

// Callable from a click or a timer: it starts the menu and returns without waiting for it to
// close.
void TaskContextMenuRegion::openAt(QPoint globalPosition) {
    if (!m_fields.controller)
        return;
    // Runs before the options are filled, so that changes it makes to the fields or the task show
    // up in this menu.
    if (m_fields.resolve)
        m_fields.resolve(m_fields, m_task);
    TaskContextMenuOptions options;
    // A missing callback and one that returns none both lead to the menu of the single task; the
    // callback is asked at each opening, so the selection is the current one.
    options.bulk = m_fields.bulk ? m_fields.bulk() : std::nullopt;
    options.extras = m_fields.extras;
    options.globalPosition = globalPosition;
    options.onOpenFocus = m_fields.onOpenFocus;
    options.onOpenInTab = m_fields.onOpenInTab;
    options.onOpenInWindow = m_fields.onOpenInWindow;
    options.onOpenTask = m_fields.onOpenTask;
    options.selected = m_fields.selected;
    options.tabNeedsAlt = m_fields.tabNeedsAlt;
    // The coroutine takes its own copies of the task, the options and the callback, so they last
    // while the menu is open even if the row is rebuilt or deleted.
    detach(showTaskContextMenu(this, m_fields.controller.data(), m_fields.onToggleSelect, m_task, std::move(options)));
}

} // namespace zidurez
