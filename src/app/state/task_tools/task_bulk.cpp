/*
 * Applies one action to many selected tasks, one after another, and returns counts, the titles
 * that failed and, when something changed, an undo. Apart from moves within groups, the operations
 * hand _each an eligibility test, a step to apply and, for field and status changes, an unchanged
 * test. Each successful step yields an undo step holding its own values and a guarded controller
 * pointer; the undo runs these in order and reports in the same result form. Moves within groups
 * need one write per group instead of one per task. taskBulkMessage turns a result into one line
 * of text.
 */
#include "app/state/task_tools/task_bulk.h"

#include "app/core/clock.h"
#include "app/data/durable_queue.h"
#include "app/state/controller/zidurez_controller.h"

#include <algorithm>

namespace zidurez {

namespace {

using UndoStep = TaskBulkActions::UndoStep;
using UndoRecord = TaskBulkActions::UndoRecord;

// Together these bound the wait for a copy's lasting id: 50 pauses of 100 ms, about five seconds.
constexpr int kCopyWaitRounds = 50;
constexpr Duration kCopyWaitStep = std::chrono::milliseconds(100);

// The id is resolved first, so one remembered from before a temporary id was replaced still finds
// its task. The result is a copy and stays usable across waits; it is none when the controller is
// gone or its list lacks the task.
std::optional<TaskItem> liveTask(const ZidurezController *controller, const QString &id) {
    if (!controller)
        return std::nullopt;
    const QString resolved = controller->resolveTaskId(id);
    for (const TaskItem &task : controller->tasks()) {
        if (task.id() == resolved)
            return task;
    }
    return std::nullopt;
}

// Null when no group has this id. Callers finish with the pointer before their next wait, since
// the controller's groups may change during one; keep to that order.
const TaskGroup *groupOf(const ZidurezController &controller, const QString &groupId) {
    for (const TaskGroup &group : controller.groups()) {
        if (group.id() == groupId)
            return &group;
    }
    return nullptr;
}

// The calendar day of a due date: its first ten characters, empty without one.
QString dayOf(const TaskItem &task) { return task.dueDate() ? task.dueDate()->left(10) : QString(); }

Json bulkTextOrNull(const std::optional<QString> &text) { return text ? Json(*text) : Json(nullptr); }

// A null value still puts the key into the patch. An undo relies on this to give a task back its
// missing date or urgency, which an absent key would not express.
TaskPatch onePatch(const char *key, Json value) {
    Json fields = Json::object();
    fields[key] = std::move(value);
    return TaskPatch(std::move(fields));
}

bool hasStatus(const TaskItem &task, const QString &status, const std::optional<QString> &customStatusId) {
    return task.status() == status && task.customStatusId() == customStatusId;
}

// ---- undo steps: free coroutines over values, so they outlive the actions object -------------------

QCoro::Task<std::optional<bool>> undoRestore(QPointer<ZidurezController> controller, TaskItem before) {
    // False, unlike none, makes the undo list this title among its failures.
    if (!controller)
        co_return false;
    // The task as it was before trashing is the fallback. The entry in the trash list is
    // preferred, looked up by the resolved id because the id may have been replaced since.
    TaskItem copy = before;
    for (const TaskItem &trashed : controller->trashedTasks()) {
        if (trashed.id() == controller->resolveTaskId(before.id())) {
            copy = trashed;
            break;
        }
    }
    auto restore = controller->restoreTask(copy);
    const bool ok = co_await std::move(restore);
    co_return ok;
}

// Writes `key` back to `before` while the task still shows `now` (by `read`); none when it moved on.
QCoro::Task<std::optional<bool>> undoField(QPointer<ZidurezController> controller, QString id, QString key,
                                           Json now, Json before) {
    const std::optional<TaskItem> live = liveTask(controller.data(), id);
    if (!live)
        co_return std::nullopt;
    // Due dates are compared by day, so a time of day added to the stored value does not count as
    // a change. A missing urgency becomes JSON null and so equals an expected null.
    const Json current = key == u"dueDate" ? Json(dayOf(*live)) : bulkTextOrNull(live->urgency());
    // A later edit wins: when the field no longer shows what the bulk action wrote, the undo
    // leaves it alone and the task is counted as unchanged.
    if (current != now)
        co_return std::nullopt;
    auto write = controller->updateTask(*live, onePatch(key.toUtf8().constData(), before));
    const bool ok = co_await std::move(write);
    co_return ok;
}

QCoro::Task<std::optional<bool>> undoStatus(QPointer<ZidurezController> controller, QString id, QString status,
                                            std::optional<QString> customStatusId, QString oldStatus,
                                            std::optional<QString> oldCustomStatusId) {
    const std::optional<TaskItem> live = liveTask(controller.data(), id);
    // Status and custom status must both still match. If the task has since moved to another
    // custom status of the same category, the undo must not overwrite that choice.
    if (!live || !hasStatus(*live, status, customStatusId))
        co_return std::nullopt;
    auto write = controller->updateStatus(*live, oldStatus, oldCustomStatusId);
    const bool ok = co_await std::move(write);
    co_return ok;
}

// The queued creation of an unconfirmed copy, if it has not been sent yet.
bool hasQueuedCreate(const ZidurezController &controller, const QString &tmpId) {
    if (!controller.queue())
        return false;
    for (const PendingOperation &op : controller.queue()->operations()) {
        // An operation past the queued phase may already be on its way, so it does not count here,
        // and removeCopy goes on to wait for its outcome.
        if (op.phase() != PendingPhase::queued || !DurableQueue::isCreateOperation(op))
            continue;
        const Json tmp = DurableQueue::fieldValue(DurableQueue::fieldValue(op.base(), "meta"), "tmpId");
        if (tmp.is_string() && jsonString(tmp) == tmpId)
            return true;
    }
    return false;
}

// Undoes a duplication. True means that no copy is left to remove or that trashing it succeeded;
// false means that it is still there or can't be dealt with, and its title is reported as failed.
QCoro::Task<std::optional<bool>> removeCopy(QPointer<ZidurezController> controller, QString id) {
    if (!controller)
        co_return false;
    const bool mainWindow = !controller->isTaskWindow();
    // True while a temporary id resolves to itself, so no lasting id is known yet. It is evaluated
    // anew at each use because the mapping can arrive during a wait. It dereferences the
    // controller, so check that pointer first after every wait.
    auto unmapped = [&] { return DurableQueue::isTempId(id) && controller->resolveTaskId(id) == id; };
    if (mainWindow) {
        // A creation not yet sent is withdrawn, so no copy ever reaches the server.
        if (unmapped() && hasQueuedCreate(*controller, id)) {
            auto discard = controller->discardCreate(id);
            co_await std::move(discard);
            co_return true;
        }
        // Waits until the creation is mapped to a lasting id, has failed or has used up its
        // rounds. A failed creation is discarded, which ends the undo at once; in the other cases
        // the checks after the loop decide.
        for (int round = 0; round < kCopyWaitRounds; ++round) {
            if (!controller || !unmapped())
                break;
            if (controller->isCreateFailed(id)) {
                auto discard = controller->discardCreate(id);
                co_await std::move(discard);
                co_return true;
            }
            auto pause = sleep(controller->clock(), kCopyWaitStep);
            co_await std::move(pause);
        }
        if (!controller)
            co_return false;
    }
    // Looked up after the waiting, so the copy is found under its lasting id. If the task is no
    // longer listed, nothing remains to remove and the undo counts as done.
    const std::optional<TaskItem> live = liveTask(controller.data(), id);
    if (!live)
        co_return true;
    // The rounds ran out with the id still temporary. The copy is reported as failed instead of
    // being trashed under an id that is not final.
    if (mainWindow && unmapped())
        co_return false;
    if (!controller->canTrashTask(*live))
        co_return false;
    auto trash = controller->trashTask(*live);
    const bool ok = co_await std::move(trash);
    co_return ok;
}

// The records are taken by value, so the coroutine keeps its own steps while it waits. Steps run
// one at a time, and their three outcomes map to the result: none to unchanged, true to done,
// false to a failed title.
QCoro::Task<TaskBulkResult> revert(std::vector<UndoRecord> records) {
    TaskBulkResult result;
    for (const UndoRecord &record : records) {
        auto step = record.second();
        const std::optional<bool> outcome = co_await std::move(step);
        if (!outcome)
            ++result.unchanged;
        else if (*outcome)
            ++result.done;
        else
            result.failed << record.first;
    }
    co_return result;
}

// One reordered group, as its undo needs it.
struct GroupMove {
    QString groupId;
    QStringList before;     // the order before the move
    QStringList movedTitles;
};

QCoro::Task<TaskBulkResult> revertGroups(QPointer<ZidurezController> controller, std::vector<GroupMove> moves) {
    TaskBulkResult result;
    for (const GroupMove &move : moves) {
        const int tasks = int(move.movedTitles.size());
        if (!controller) {
            result.failed << move.movedTitles;
            continue;
        }
        const TaskGroup *group = groupOf(*controller, move.groupId);
        // The order is read at the time of the undo, not remembered, because tasks may have joined
        // or left the group since the move.
        const QStringList saved = group && group->taskIds() ? *group->taskIds() : QStringList();
        // The old order is merged with the present members: ids from before that are still saved
        // come first, then the newcomers in their saved order. With before a, b, c and saved c, d,
        // a the result is a, c, d: b has left the group and is not brought back.
        QStringList order;
        for (const QString &id : move.before) {
            if (saved.contains(id))
                order << id;
        }
        for (const QString &id : saved) {
            if (!move.before.contains(id))
                order << id;
        }
        auto write = controller->reorderGroupTasks(move.groupId, order);
        const bool ok = co_await std::move(write);
        // The toast speaks of tasks, so a reverted group counts the tasks it moved back.
        if (ok)
            result.done += tasks;
        else
            result.failed << move.movedTitles;
    }
    co_return result;
}

} // namespace

// ---- eligibility --------------------------------------------------------------------------------

std::optional<TaskItem> TaskBulkActions::_live(const QString &id) const { return liveTask(m_controller.data(), id); }

// A task is free when it has no write pending, no write of uncertain outcome and a lasting id.
// Without this check a bulk write could overlap an earlier one whose result is still open.
bool TaskBulkActions::_free(const TaskItem &task) const {
    return m_controller && !m_controller->pendingTaskWrites().contains(task.id()) &&
           !m_controller->uncertainTaskWrites().contains(task.id()) && !DurableQueue::isTempId(task.id());
}

bool TaskBulkActions::canEdit(const TaskItem &task) const {
    return m_controller && m_controller->canEditTask(task) && !m_controller->scheduleTaskBlocked(task.id()) &&
           _free(task);
}

bool TaskBulkActions::canTrash(const TaskItem &task) const {
    return m_controller && m_controller->canTrashTask(task) && _free(task);
}

bool TaskBulkActions::canDuplicate(const TaskItem &task) const {
    return m_controller && m_controller->canCreateTaskIn(task.groupId(), task.sprintId());
}

bool TaskBulkActions::canSetDate(const TaskItem &task) const { return canEdit(task) && task.dueDateKnown(); }

bool TaskBulkActions::canSetStatus(const TaskItem &task, const QString &status,
                                   const std::optional<QString> &customStatusId) const {
    // The task itself must allow the target before the custom status is looked at; a plain status
    // needs no further check.
    if (!canEdit(task) || !task.allows(status, customStatusId))
        return false;
    if (!customStatusId)
        return true;
    // Custom statuses belong to a user. For a task in a known group that is the group's owner,
    // otherwise the task's own, so a status of the same category but another owner is refused.
    QString owner = task.userId();
    if (task.groupId()) {
        if (const TaskGroup *group = groupOf(*m_controller, *task.groupId()))
            owner = group->userId();
    }
    const std::vector<CustomStatus> &statuses = m_controller->customStatuses();
    return std::any_of(statuses.begin(), statuses.end(), [&](const CustomStatus &s) {
        return s.id() == *customStatusId && s.userId() == owner && s.category() == status;
    });
}

bool TaskBulkActions::canPosition(const TaskItem &task) const {
    return m_controller && task.groupId() && _free(task) && m_controller->canPlaceTask(task, *task.groupId());
}

// The copy starts as pending whatever the original's status, and no custom status is set. Due
// date, group and sprint are carried over; a missing urgency becomes "low" and a missing
// description an empty text.
TaskDraft TaskBulkActions::copyDraft(const TaskItem &task) {
    TaskDraft draft;
    draft.title = task.title() + tr(" (Copy)");
    draft.description = task.description().value_or(QString());
    draft.urgency = task.urgency().value_or(QStringLiteral("low"));
    draft.status = QStringLiteral("pending");
    draft.dueDate = task.dueDate();
    draft.groupId = task.groupId();
    draft.sprintId = task.sprintId();
    return draft;
}

// ---- the loop -----------------------------------------------------------------------------------

QCoro::Task<TaskBulkResult> TaskBulkActions::_each(std::vector<TaskItem> tasks, Eligible eligible, Apply apply,
                                                   Unchanged unchanged) {
    TaskBulkResult result;
    std::vector<UndoRecord> records;
    for (const TaskItem &selected : tasks) {
        // Looked up again for each task, because the waits for earlier tasks may have changed or
        // removed this one since it was selected. The tests and the step all work on this fresh
        // copy.
        const std::optional<TaskItem> live = _live(selected.id());
        if (!live || !eligible(*live)) {
            ++result.skipped;
            continue;
        }
        // Tested after eligibility, so a task that the user may not change counts as skipped even
        // if it already has the wanted value. The test may be empty, and then no task counts as
        // unchanged.
        if (unchanged && unchanged(*live)) {
            ++result.unchanged;
            continue;
        }
        auto step = apply(*live);
        // The undo step doubles as the sign of success: a step that returns none is counted as
        // failed.
        std::optional<UndoStep> undo = co_await std::move(step);
        if (undo)
            records.emplace_back(live->title(), std::move(*undo));
        else
            result.failed << live->title();
    }
    // There is one record per successful task, so this is the number of changes. With 5 tasks
    // selected, 1 skipped and 1 failed, 3 records remain and the undo covers those 3.
    result.done = int(records.size());
    if (!records.empty())
        result.undo = [records] { return revert(records); };
    co_return result;
}

// ---- operations ---------------------------------------------------------------------------------

namespace {

QCoro::Task<std::optional<UndoStep>> applyTrash(QPointer<ZidurezController> controller, TaskItem task) {
    if (!controller)
        co_return std::nullopt;
    auto trash = controller->trashTask(task);
    if (!co_await std::move(trash))
        co_return std::nullopt;
    // The task is captured as it was before the trashing, which undoRestore needs if the trash
    // list has no entry for it.
    co_return UndoStep([controller, task] { return undoRestore(controller, task); });
}

QCoro::Task<std::optional<UndoStep>> applyDuplicate(QPointer<ZidurezController> controller, TaskItem task) {
    if (!controller)
        co_return std::nullopt;
    auto create = controller->createTaskNow(TaskBulkActions::copyDraft(task));
    const std::optional<TaskItem> copy = co_await std::move(create);
    if (!copy)
        co_return std::nullopt;
    const QString id = copy->id();
    // This id may still be temporary. Keeping the id rather than the task lets removeCopy resolve
    // it when the undo runs.
    co_return UndoStep([controller, id] { return removeCopy(controller, id); });
}

QCoro::Task<std::optional<UndoStep>> applyField(QPointer<ZidurezController> controller, TaskItem task, QString key,
                                                Json value, Json before) {
    if (!controller)
        co_return std::nullopt;
    auto write = controller->updateTask(task, onePatch(key.toUtf8().constData(), value));
    if (!co_await std::move(write))
        co_return std::nullopt;
    const QString id = task.id();
    // Both values travel with the step: value to recognise that the field is untouched since,
    // before to write back.
    co_return UndoStep([controller, id, key, value, before] { return undoField(controller, id, key, value, before); });
}

QCoro::Task<std::optional<UndoStep>> applyStatus(QPointer<ZidurezController> controller, TaskItem task,
                                                 QString status, std::optional<QString> customStatusId) {
    if (!controller)
        co_return std::nullopt;
    const QString id = task.id();
    const QString oldStatus = task.status();
    const std::optional<QString> oldCustom = task.customStatusId();
    auto write = controller->updateStatus(task, status, customStatusId);
    if (!co_await std::move(write))
        co_return std::nullopt;
    co_return UndoStep([controller, id, status, customStatusId, oldStatus, oldCustom] {
        return undoStatus(controller, id, status, customStatusId, oldStatus, oldCustom);
    });
}

} // namespace

QCoro::Task<TaskBulkResult> TaskBulkActions::trash(std::vector<TaskItem> tasks) {
    // A local copy of the guarded pointer goes into the steps, so neither they nor their undo
    // reach for this object. The eligibility test does use this object, so it has to exist until
    // the loop ends.
    QPointer<ZidurezController> controller = m_controller;
    auto run = _each(std::move(tasks), [this](const TaskItem &t) { return canTrash(t); },
                     [controller](TaskItem t) { return applyTrash(controller, std::move(t)); });
    co_return co_await std::move(run);
}

QCoro::Task<TaskBulkResult> TaskBulkActions::duplicate(std::vector<TaskItem> tasks) {
    QPointer<ZidurezController> controller = m_controller;
    auto run = _each(std::move(tasks), [this](const TaskItem &t) { return canDuplicate(t); },
                     [controller](TaskItem t) { return applyDuplicate(controller, std::move(t)); });
    co_return co_await std::move(run);
}

// The date must be a bare ten-character day: both the unchanged test and the undo compare it with
// the first ten characters of the task's date, and a longer text would never match.
QCoro::Task<TaskBulkResult> TaskBulkActions::setDueDate(std::vector<TaskItem> tasks, QString dueDate) {
    QPointer<ZidurezController> controller = m_controller;
    auto run = _each(
        std::move(tasks), [this](const TaskItem &t) { return canSetDate(t); },
        [controller, dueDate](TaskItem t) {
            // A task that had no date gets none back (an empty text is no date).
            const QString day = dayOf(t);
            // Read before the task is moved into the call below, which leaves it without
            // dependable contents.
            Json before = day.isEmpty() ? Json(nullptr) : Json(day);
            return applyField(controller, std::move(t), QStringLiteral("dueDate"), Json(dueDate), std::move(before));
        },
        [dueDate](const TaskItem &t) { return dayOf(t) == dueDate; });
    co_return co_await std::move(run);
}

QCoro::Task<TaskBulkResult> TaskBulkActions::setUrgency(std::vector<TaskItem> tasks, QString urgency) {
    QPointer<ZidurezController> controller = m_controller;
    auto run = _each(
        std::move(tasks), [this](const TaskItem &t) { return canEdit(t); },
        [controller, urgency](TaskItem t) {
            // A task without urgency keeps null here, so the undo clears the field again instead
            // of writing a default.
            Json before = bulkTextOrNull(t.urgency());
            return applyField(controller, std::move(t), QStringLiteral("urgency"), Json(urgency), std::move(before));
        },
        [urgency](const TaskItem &t) { return t.urgency() == urgency; });
    co_return co_await std::move(run);
}

QCoro::Task<TaskBulkResult> TaskBulkActions::setStatus(std::vector<TaskItem> tasks, QString status,
                                                       std::optional<QString> customStatusId,
                                                       bool sameCategoryIsDone) {
    QPointer<ZidurezController> controller = m_controller;
    auto run = _each(
        std::move(tasks), [this, status, customStatusId](const TaskItem &t) { return canSetStatus(t, status, customStatusId); },
        [controller, status, customStatusId](TaskItem t) {
            return applyStatus(controller, std::move(t), status, customStatusId);
        },
        [status, customStatusId, sameCategoryIsDone](const TaskItem &t) {
            // With sameCategoryIsDone a match of the category is enough: a task in "pending" with
            // some custom status stays as it is when plain "pending" is asked for. Without it the
            // custom status must match too, and that task is written.
            return t.status() == status && (sameCategoryIsDone || t.customStatusId() == customStatusId);
        });
    co_return co_await std::move(run);
}

QCoro::Task<TaskBulkResult> TaskBulkActions::moveInGroups(std::vector<TaskItem> tasks, bool toTop) {
    QPointer<ZidurezController> controller = m_controller;
    TaskBulkResult result;
    if (!controller) {
        result.skipped = int(tasks.size());
        co_return result;
    }
    // The hashes have no dependable order, so this list keeps the groups in the order in which the
    // selection first names them.
    QStringList groupOrder;
    QHash<QString, QSet<QString>> moved;
    QHash<QString, QStringList> movedTitles;
    for (const TaskItem &selected : tasks) {
        const std::optional<TaskItem> live = _live(selected.id());
        // The same conditions as in canPosition, so a change to one belongs in the other. A task
        // outside any group has no order to move in and is skipped.
        if (!live || !live->groupId() || !_free(*live) || !controller->canPlaceTask(*live, *live->groupId())) {
            ++result.skipped;
            continue;
        }
        const QString groupId = *live->groupId();
        if (!moved.contains(groupId))
            groupOrder << groupId;
        moved[groupId].insert(live->id());
        movedTitles[groupId] << live->title();
    }
    std::vector<GroupMove> undoMoves;
    for (const QString &groupId : groupOrder) {
        if (!controller)
            break;
        const QSet<QString> &ids = moved[groupId];
        QStringList ordered;
        // Temporary ids stay out of the order to be written, since they are not final.
        for (const TaskItem &task : controller->orderedTasksOf(groupId)) {
            if (!DurableQueue::isTempId(task.id()))
                ordered << task.id();
        }
        // Saved ids that the ordered tasks do not include are kept behind the rest in their saved
        // order. Leaving them out would drop them from the order that is written.
        QStringList trailing;
        const TaskGroup *group = groupOf(*controller, groupId);
        if (group && group->taskIds()) {
            for (const QString &id : *group->taskIds()) {
                if (!DurableQueue::isTempId(id) && !ordered.contains(id))
                    trailing << id;
            }
        }
        QStringList mine, others;
        // Splitting keeps the relative order on both sides. With a, b, c, d, the selection b and
        // d, and x trailing, a move to the top gives b, d, a, c, x and a move to the bottom a, c,
        // b, d, x.
        for (const QString &id : ordered)
            (ids.contains(id) ? mine : others) << id;
        const QStringList current = ordered + trailing;
        const QStringList next = (toTop ? mine + others : others + mine) + trailing;
        // Selected tasks already at the wanted end need no write. The count uses the set of ids,
        // so a task selected twice counts once.
        if (next == current) {
            result.unchanged += int(ids.size());
            continue;
        }
        const QString title = group ? group->title() : groupId;
        auto write = controller->reorderGroupTasks(groupId, next);
        const bool ok = co_await std::move(write);
        if (ok) {
            result.done += int(ids.size());
            // Recorded after the write succeeded, so the undo leaves failed groups alone. The
            // stored order is the one computed before the write, trailing ids included.
            undoMoves.push_back(GroupMove{groupId, current, movedTitles[groupId]});
        } else {
            result.failed << movedTitles[groupId];
        }
    }
    if (!undoMoves.empty())
        result.undo = [controller, undoMoves] { return revertGroups(controller, undoMoves); };
    co_return result;
}

// ---- the summary --------------------------------------------------------------------------------

QString taskBulkMessage(const TaskBulkDoneWords &done, const TaskBulkResult &result, bool changedLater, int others) {
    QStringList parts;
    // The first part also appears with a count of zero when nothing failed and nothing was
    // unchanged, so a run that skipped everything still starts with "0 tasks" and the text is
    // never empty.
    if (result.done > 0 || (result.failed.isEmpty() && result.unchanged == 0)) {
        parts << (result.done == 1 ? TaskBulkActions::tr("1 task %1").arg(done.first)
                                   : TaskBulkActions::tr("%1 tasks %2").arg(QString::number(result.done), done.second));
    }
    if (result.unchanged > 0) {
        // After an undo, unchanged tasks are those edited in the meantime, hence the other wording
        // when changedLater is set.
        parts << (changedLater ? TaskBulkActions::tr("%1 changed since, left untouched").arg(result.unchanged)
                               : TaskBulkActions::tr("%1 unchanged").arg(result.unchanged));
    }
    if (result.skipped > 0) {
        parts << (result.skipped == 1 ? TaskBulkActions::tr("1 skipped (no permission or unavailable)")
                                      : TaskBulkActions::tr("%1 skipped (no permission or unavailable)").arg(result.skipped));
    }
    if (!result.failed.isEmpty()) {
        // At most three titles are named: with five failures the text shows the number 5, the
        // first three titles and an ellipsis.
        QString titles = result.failed.mid(0, 3).join(QStringLiteral(", "));
        if (result.failed.size() > 3)
            titles += QStringLiteral("…");
        // Both values go into one arg call, which fills the places in a single pass. In chained
        // calls a title containing "%1" could be taken for a place to fill.
        parts << TaskBulkActions::tr("%1 failed: %2").arg(QString::number(result.failed.size()), titles);
    }
    if (others > 0) {
        parts << (others == 1 ? TaskBulkActions::tr("1 item that isn't a task left unchanged")
                              : TaskBulkActions::tr("%1 items that aren't tasks left unchanged").arg(others));
    }
    return parts.join(QStringLiteral(" · "));
}

} // namespace zidurez
