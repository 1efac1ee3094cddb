// Where a task sits: dropping it into a group at an index, and the saved task order of groups. A move
// to another group is a task update of its group followed by the new orders of both groups; orders
// are canvas writes and run on the column chain, one after the other.

#include "app/data/durable_queue.h"
#include "app/data/repository.h"
#include "app/state/task_order.h"
#include "app/state/controller/controller_lookup.h"
#include "app/state/controller/zidurez_controller.h"

namespace zidurez {

namespace {

Json idList(const QStringList &ids) {
    Json list = Json::array();
    for (const QString &id : ids)
        list.push_back(id.toStdString());
    return list;
}

// The tasks of a group in their saved order, as pointers into `tasks`.
std::vector<const TaskItem *> orderedIn(const SharedList<TaskItem> &tasks, const SharedList<TaskGroup> &groups,
                                        const QString &groupId) {
    std::vector<const TaskItem *> inGroup;
    for (const TaskItem &task : tasks) {
        if (task.groupId() == groupId)
            inGroup.push_back(&task);
    }
    const TaskGroup *group = groups.findById(groupId);
    return group ? orderTasksByIds(std::move(inGroup), group->taskIds()) : inGroup;
}

QStringList placementIdsOf(const std::vector<const TaskItem *> &tasks) {
    QStringList ids;
    ids.reserve(qsizetype(tasks.size()));
    for (const TaskItem *task : tasks)
        ids.append(task->id());
    return ids;
}

} // namespace

std::vector<TaskItem> ZidurezController::orderedTasksOf(const QString &groupId) const {
    std::vector<TaskItem> out;
    const std::vector<const TaskItem *> ordered = orderedIn(m_data.tasks, m_data.groups, groupId);
    out.reserve(ordered.size());
    for (const TaskItem *task : ordered)
        out.push_back(*task);
    return out;
}

bool ZidurezController::canPlaceTask(const TaskItem &task, const QString &groupId) const {
    const TaskGroup *group = m_data.groups.findById(groupId);
    if (!group || group->archived().value_or(false))
        return false;
    if (!canManageColumns() || m_sync.guardedActionRunning)
        return false;
    if (DurableQueue::isTempId(groupId))
        return false;
    const TaskItem live = _liveTask(task);
    const bool moves = live.groupId() != groupId;
    if (moves && DurableQueue::isTempId(live.id()))
        return false;
    if (m_sync.pendingTaskIds.contains(live.id()) || m_sync.uncertainTaskIds.contains(live.id()))
        return false;
    if (!canEditGroup(groupId))
        return false;
    if (!moves)
        return true;
    // Tasks move only between groups of one owner.
    return canEditTask(live) && group->userId() == live.userId();
}

QCoro::Task<bool> ZidurezController::placeTask(TaskItem task, QString groupId, int index) {
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    const auto create = m_creates.directCreates.constFind(task.id());
    if (create != m_creates.directCreates.constEnd()) {
        SharedCompletion<std::optional<Json>> created = *create;
        co_await created;
        if (!_alive(self, epoch))
            co_return false;
    }
    const TaskItem live = _liveTask(task);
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

    QStringList stored;
    if (const TaskGroup *target = m_data.groups.findById(groupId))
        stored = target->taskIds().value_or(QStringList());
    const QStringList order =
        placeInOrder(placementIdsOf(orderedIn(m_data.tasks, m_data.groups, groupId)), live.id(), index, stored);
    auto writeTarget = reorderGroupTasks(groupId, order);
    bool result = co_await std::move(writeTarget);
    if (!_alive(self, epoch))
        co_return false;

    if (moved && source) {
        const TaskGroup *from = m_data.groups.findById(*source);
        if (from && canEditGroup(*source)) {
            QStringList sourceOrder;
            QSet<QString> seen{live.id()};
            auto keep = [&](const QString &id, bool storedEntry) {
                if (seen.contains(id) || (storedEntry && DurableQueue::isTempId(id)))
                    return;
                seen.insert(id);
                sourceOrder.append(id);
            };
            for (const QString &id : placementIdsOf(orderedIn(m_data.tasks, m_data.groups, *source)))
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
    const TaskGroup *group = m_data.groups.findById(groupId);
    if (!group || !canEditGroup(groupId) || DurableQueue::isTempId(groupId)) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }
    const QStringList stored = group->taskIds().value_or(QStringList());
    if (stored == taskIds)
        co_return true;
    Json order = {{"taskIds", idList(taskIds)}};
    // What the queue keeps for the write (what the server must confirm, what to tell a conflict by
    // and take the write back to); the demo's in-memory server confirms or refuses at once and
    // needs none of it.
    Json expected;
    Json meta;
    if (!_demoMode()) {
        expected = order;
        const std::string groupKey = (QStringLiteral("group:") + groupId).toStdString();
        Json before = {{groupKey, idList(stored)}};
        Json baseVersions = {{groupKey, group->updatedAt() ? Json(group->updatedAt()->toStdString()) : Json(nullptr)}};
        meta = _columnMeta(QStringLiteral("group:order"), std::move(before), std::move(baseVersions));
    }
    auto write = _columnAction(QStringLiteral("group-order:") + groupId, QStringLiteral("PUT"),
                               QStringLiteral("/api/groups/") + encodeUriComponent(groupId) + QStringLiteral("/reorder"),
                               std::move(order), std::move(expected), [this, groupId] { return canEditGroup(groupId); },
                               std::move(meta));
    co_return co_await std::move(write);
}

} // namespace zidurez
