// Where a task sits: dropping it into a group at an index, and the saved task order of groups. A move
// to another group is a task update of its group followed by the new orders of both groups; orders
// are canvas writes and run on the column chain, one after the other.

#include "app/data/durable_queue.h"
#include "app/data/repository.h"
#include "app/state/task_order.h"
#include "app/state/controller_lookup.h"
#include "app/state/zidurez_controller.h"

namespace zidurez {

namespace {

// Keeps the order of the ids, which is the very thing a reorder request carries.
Json idList(const QStringList &ids) {
    Json list = Json::array();
    for (const QString &id : ids)
        list.push_back(id.toStdString());
    return list;
}

QStringList placementIdsOf(const std::vector<TaskItem> &tasks) {
    QStringList ids;
    ids.reserve(qsizetype(tasks.size()));
    for (const TaskItem &task : tasks)
        ids.append(task.id());
    return ids;
}

} // namespace

// For an unknown group the tasks come back in the order of m_data.tasks, as there is no saved
// order to apply.
std::vector<TaskItem> ZidurezController::orderedTasksOf(const QString &groupId) const {
    std::vector<TaskItem> inGroup;
    for (const TaskItem &task : m_data.tasks) {
        if (task.groupId() == groupId)
            inGroup.push_back(task);
    }
    const TaskGroup *group = findById(m_data.groups, groupId);
    if (!group)
        return inGroup;
    return orderTasksByIds(inGroup, group->taskIds());
}

bool ZidurezController::canPlaceTask(const TaskItem &task, const QString &groupId) const {
    const TaskGroup *group = findById(m_data.groups, groupId);
    if (!group || group->archived().value_or(false))
        return false;
    if (!canManageColumns() || m_sync.guardedActionRunning)
        return false;
    if (DurableQueue::isTempId(groupId))
        return false;
    // The checks below use the current state of the task, because the copy passed in may be older
    // than its last move or id change.
    const TaskItem live = _liveTask(task);
    const bool moves = live.groupId() != groupId;
    // A task with a temporary id can be reordered inside its group but not moved to another one.
    if (moves && DurableQueue::isTempId(live.id()))
        return false;
    // A task whose write is pending or of unknown outcome stays where it is until that is settled.
    if (m_sync.pendingTaskIds.contains(live.id()) || m_sync.uncertainTaskIds.contains(live.id()))
        return false;
    if (!canEditGroup(groupId))
        return false;
    if (!moves)
        return true;
    // Tasks move only between groups of one owner.
    return canEditTask(live) && group->userId() == live.userId();
}

// Moves the task first, then writes the target order, then the source order. The steps are not
// undone when a later one fails, so false can also mean that the task has moved and only an order
// was not saved.
QCoro::Task<bool> ZidurezController::placeTask(TaskItem task, QString groupId, int index) {
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    const auto create = m_creates.directCreates.constFind(task.id());
    if (create != m_creates.directCreates.constEnd()) {
        // A copy of the completion is awaited, because the entry in directCreates may be removed
        // while the creation finishes.
        SharedCompletion<std::optional<Json>> created = *create;
        co_await created;
        if (!_alive(self, epoch))
            co_return false;
    }
    const TaskItem live = _liveTask(task);
    // Checked only after the wait, as rights, groups and the task itself may have changed during
    // it.
    if (!canPlaceTask(live, groupId)) {
        m_session.errorMessage = tr("Permission to move this task hasn't been confirmed.");
        _notify();
        co_return false;
    }
    const std::optional<QString> source = live.groupId();
    const bool moved = source != groupId;
    if (moved) {
        auto move = updateTask(live, TaskPatch(Json{{"groupId", groupId.toStdString()}}));
        const bool ok = co_await std::move(move);
        if (!ok || !_alive(self, epoch))
            co_return false;
    }

    // The group is looked up after the move and not before: a pointer into m_data.groups may not
    // survive an await that replaces the list.
    QStringList stored;
    if (const TaskGroup *target = findById(m_data.groups, groupId))
        stored = target->taskIds().value_or(QStringList());
    const QStringList order = placeInOrder(placementIdsOf(orderedTasksOf(groupId)), live.id(), index, stored);
    auto writeTarget = reorderGroupTasks(groupId, order);
    bool result = co_await std::move(writeTarget);
    if (!_alive(self, epoch))
        co_return false;

    // Reached even when the target order failed, since the task has left its old group in any
    // case. A source group that is gone or not editable is skipped without turning the result to
    // false.
    if (moved && source) {
        const TaskGroup *from = findById(m_data.groups, *source);
        if (from && canEditGroup(*source)) {
            QStringList sourceOrder;
            // Starting with the moved id keeps it out of the new source order, even if the stored
            // order still lists it.
            QSet<QString> seen{live.id()};
            // Shown tasks come first, then stored ids not shown. With a, b shown and a, x, a
            // temporary id and the moved task stored, the result is a, b, x: temporary ids are
            // dropped only when they come from the stored order.
            auto keep = [&](const QString &id, bool storedEntry) {
                if (seen.contains(id) || (storedEntry && DurableQueue::isTempId(id)))
                    return;
                seen.insert(id);
                sourceOrder.append(id);
            };
            for (const QString &id : placementIdsOf(orderedTasksOf(*source)))
                keep(id, false);
            for (const QString &id : from->taskIds().value_or(QStringList()))
                keep(id, true);
            auto writeSource = reorderGroupTasks(*source, sourceOrder);
            if (!co_await std::move(writeSource))
                result = false;
        }
    }
    co_return result;
}

QCoro::Task<bool> ZidurezController::reorderGroupTasks(QString groupId, QStringList taskIds) {
    // The group, its edit right and its stored order are read when the write's turn comes.
    return _columnSerial([this, groupId, taskIds] { return _reorderGroupStep(groupId, taskIds); });
}

QCoro::Task<bool> ZidurezController::_reorderGroupStep(QString groupId, QStringList taskIds) {
    // The pointer is used only before the write is awaited, so a group list replaced meanwhile
    // does no harm.
    const TaskGroup *group = findById(m_data.groups, groupId);
    if (!group || !canEditGroup(groupId) || DurableQueue::isTempId(groupId)) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }
    const QStringList stored = group->taskIds().value_or(QStringList());
    // An order equal to the stored one counts as saved and sends no request.
    if (stored == taskIds)
        co_return true;
    // The same key names the group in the earlier order and in the base version; a group without
    // an update time gets an explicit null there.
    const std::string groupKey = (QStringLiteral("group:") + groupId).toStdString();
    const Json before = {{groupKey, idList(stored)}};
    const Json baseVersions = {{groupKey, group->updatedAt() ? Json(group->updatedAt()->toStdString()) : Json(nullptr)}};
    const Json order = {{"taskIds", idList(taskIds)}};
    // The edit right is passed as a function and not as a result, so it can be asked again at a
    // later point of the write.
    auto write = _columnAction(QStringLiteral("group-order:") + groupId, QStringLiteral("PUT"),
                               QStringLiteral("/api/groups/") + encodeUriComponent(groupId) + QStringLiteral("/reorder"),
                               order, order, [this, groupId] { return canEditGroup(groupId); },
                               _columnMeta(QStringLiteral("group:order"), before, baseVersions));
    co_return co_await std::move(write);
}

} // namespace zidurez
