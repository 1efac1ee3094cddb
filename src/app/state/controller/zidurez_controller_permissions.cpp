// Whether the signed-in user may edit a task, assign people to it and edit its tags, and the tag
// catalog the tag picker confirmed for a task.

#include "app/models/json_read.h"
#include "app/state/controller/zidurez_controller.h"

namespace zidurez {

namespace {

bool permissionsCapabilityAllows(const QHash<QString, Json> &capabilities, const QString &id, std::string_view key) {
    const auto it = capabilities.constFind(id);
    if (it == capabilities.cend() || !it.value().is_object())
        return false;
    const Json *value = jsonread::find(it.value(), key);
    return value && value->is_boolean() && value->get<bool>();
}

// The task as the list holds it: same id and same owner (a screen's stale copy of a task that changed
// hands is not the task).
const TaskItem *listed(const SharedList<TaskItem> &tasks, const TaskItem &task) {
    for (const TaskItem &candidate : tasks) {
        if (candidate.id() == task.id() && candidate.userId() == task.userId())
            return &candidate;
    }
    return nullptr;
}

bool grantCovers(const ShareInvitation &grant, const TaskItem &task) {
    const QString &type = grant.resourceType();
    if (type == QLatin1String("task"))
        return grant.resourceId() == task.id();
    if (type == QLatin1String("group"))
        return task.groupId() && grant.resourceId() == *task.groupId();
    if (type == QLatin1String("sprint"))
        return task.sprintId() && grant.resourceId() == *task.sprintId();
    return false;
}

} // namespace

bool ZidurezController::_localCanAssign(const TaskItem &task) const {
    if (!m_session.user || !_apiClient() || m_access.capabilitiesLoaded)
        return false;
    if (task.userId() == m_session.user->id())
        return true;
    for (const ShareInvitation &grant : m_access.receivedGrants) {
        // A grant limited to the user's own tasks never reaches the people on a task.
        if (grant.status() != QLatin1String("active") || grant.ownerId() != task.userId() ||
            grant.viewOwnTasksOnly() || grant.editOwnTasksOnly())
            continue;
        if (grant.role() != QLatin1String("editor") && grant.role() != QLatin1String("admin"))
            continue;
        if (grantCovers(grant, task))
            return true;
    }
    return false;
}

void ZidurezController::invalidateTaskTagCatalog(const QString &taskId) {
    m_access.confirmedTagCatalogTasks.remove(taskId);
}

bool ZidurezController::canEditTask(const TaskItem &task) const {
    if (m_realtime.accessChangePending)
        return false;
    if (isTaskCreatePending(task.id()) || m_access.capabilitiesLoaded)
        return permissionsCapabilityAllows(m_access.taskCapabilities, task.id(), "canEdit");
    return _localTaskCanEdit(task);
}

bool ZidurezController::canAssignTask(const TaskItem &task) const {
    if (!listed(m_data.tasks, task) || !canEditTask(task))
        return false;
    if (_demoMode())
        return true;
    if (!m_access.capabilitiesLoaded)
        return _localCanAssign(task);
    return permissionsCapabilityAllows(m_access.taskCapabilities, task.id(), "canAssign");
}

bool ZidurezController::canEditTaskTags(const TaskItem &task) const {
    if (!m_session.user)
        return false;
    if (task.userId() != m_session.user->id() || !task.tagIdsKnown())
        return false;
    const TaskItem *current = listed(m_data.tasks, task);
    if (!current || !current->tagIdsKnown())
        return false;
    return canEditTask(task);
}

void ZidurezController::confirmTaskTagCatalog(const TaskItem &task, std::vector<FocusTag> tags) {
    if (m_sync.refreshing || !canEditTaskTags(task))
        return;
    m_data.tags = SharedList<FocusTag>(std::move(tags));
    m_data.tagsError.reset();
    m_access.confirmedTagCatalogTasks.insert(task.id());
}

void ZidurezController::invalidateTaskTags(const QString &taskId, bool remove) {
    m_access.confirmedTagCatalogTasks.remove(taskId);
    invalidateFocusTaskAccess(taskId, remove);
}

} // namespace zidurez
