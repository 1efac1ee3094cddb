// Roles and permission checks: what the signed-in user may do with a group, sprint, document or
// task. The server's capability maps decide once loaded; before that, against a server, the roles
// that the received grants give; in the demo workspace, plain ownership. Over all of them lie the
// states in which nobody may: a pending access change, a revoked entity, no signed-in user.

#include "app/data/api_client.h"
#include "app/state/documents/resource_presence.h"
#include "app/state/controller/controller_lookup.h"
#include "app/state/controller/zidurez_controller.h"

namespace zidurez {

namespace {

// The position in the list is the strength of the role, from viewer at 0 to owner at 4.
// _strongestRole relies on this order, so a new role has to be inserted at its proper rank.
const QStringList &roleOrder() {
    static const QStringList order = {QStringLiteral("viewer"), QStringLiteral("commenter"), QStringLiteral("editor"),
                                      QStringLiteral("admin"), QStringLiteral("owner")};
    return order;
}


// A server time stamp the state change can send back as its expected value.
bool isUtcStamp(const std::optional<QString> &value) {
    // The final Z is required as well as a readable time. A stamp ending in "+00:00" is refused
    // although it names the same instant.
    return value && value->endsWith(QLatin1Char('Z')) && DateTime::tryParse(*value).has_value();
}

} // namespace

// ---- roles ----------------------------------------------------------------------------------------

bool ZidurezController::_roleCanEdit(const QString &role) {
    // Commenter, viewer, "none" and unknown roles do not edit.
    return role == u"owner" || role == u"admin" || role == u"editor";
}

// The list viewer, editor, commenter has the ranks 0, 2 and 1, so editor wins. An unknown role has
// the index -1, which never exceeds the starting rank, so it is ignored. An empty list gives
// "none".
QString ZidurezController::_strongestRole(const QStringList &roles) {
    QString strongest = QStringLiteral("none");
    int rank = -1;
    for (const QString &role : roles) {
        const int r = int(roleOrder().indexOf(role));
        if (r > rank) {
            rank = r;
            strongest = role;
        }
    }
    return strongest;
}

// Works out a role from ownership and the received grants alone. Ownership settles it at once.
// Otherwise every grant that reaches the resource adds a role, and the strongest one counts.
QString ZidurezController::_localRole(const QString &resourceType, const QString &resourceId, const QString &ownerId,
                                      const LocalRoleScope &scope) const {
    // An unknown owner gives no role at all, since no grant could then be matched to its owner.
    if (!m_session.user || ownerId.isEmpty())
        return QStringLiteral("none");
    if (ownerId == m_session.user->id())
        return QStringLiteral("owner");
    QStringList collected;
    for (const ShareInvitation &grant : m_access.receivedGrants) {
        // A grant only ever reaches what its own owner shared.
        if (grant.status() != u"active" || grant.ownerId() != ownerId)
            continue;
        const bool groupGrant = grant.resourceType() == u"group";
        // A group linked to a document gives reading only, even when the group grant itself says
        // editor. A grant on the document directly can still add a stronger role.
        if (resourceType == u"document" && groupGrant && scope.linkedGroupIds.contains(grant.resourceId())) {
            collected << QStringLiteral("viewer");
            continue;
        }
        const bool direct = grant.resourceType() == resourceType && grant.resourceId() == resourceId;
        // The empty-id tests matter: a resource outside any group or sprint must not match a grant
        // through an empty id. Tasks are reached through their group and their sprint, sprints
        // only through their group.
        const bool throughGroup = groupGrant && !scope.groupId.isEmpty() && grant.resourceId() == scope.groupId &&
                                  (resourceType == u"task" || resourceType == u"sprint");
        const bool throughSprint = resourceType == u"task" && grant.resourceType() == u"sprint" &&
                                   !scope.sprintId.isEmpty() && grant.resourceId() == scope.sprintId;
        if (!direct && !throughGroup && !throughSprint)
            continue;
        // A group grant limited to own tasks does not pass on its full role. For a task the
        // assignees help decide, and for the group itself or a sprint it is worth viewer. An
        // editor grant with editOwnTasksOnly therefore leaves the group's sprints read-only.
        if (!groupGrant || (!grant.viewOwnTasksOnly() && !grant.editOwnTasksOnly()))
            collected << grant.role();
        else if (resourceType == u"task")
            collected << _effectiveTaskGrantRole(grant, scope.assignees);
        else
            collected << QStringLiteral("viewer");
    }
    const QString role = _strongestRole(collected);
    // Such a group is present because one of its sprints was shared, so it may be seen although no
    // grant names it.
    if (role == u"none" && resourceType == u"group" && scope.sharedVia == u"sprint")
        return QStringLiteral("viewer");
    return role;
}

QString ZidurezController::_localGroupRole(const QString &groupId) const {
    const TaskGroup *group = m_data.groups.findById(groupId);
    if (!group)
        return QStringLiteral("none");
    LocalRoleScope scope;
    scope.sharedVia = group->sharedVia().value_or(QString());
    return _localRole(QStringLiteral("group"), groupId, group->userId(), scope);
}

// The role is judged by the sprint's own owner, not the group's. A sprint without a user id passes
// an empty owner and ends as "none".
QString ZidurezController::_localSprintRole(const QString &sprintId) const {
    const Sprint *sprint = m_data.sprints.findById(sprintId);
    if (!sprint)
        return QStringLiteral("none");
    LocalRoleScope scope;
    scope.groupId = sprint->groupId();
    return _localRole(QStringLiteral("sprint"), sprintId, sprint->userId().value_or(QString()), scope);
}

// True only in the time between having a server client and having its capability maps. It is false
// in the demo workspace too, so callers must handle that case separately.
bool ZidurezController::_localPerms() const { return _apiClient() && !m_access.capabilitiesLoaded; }

// An empty grant list falls back to the received shares, so own-task limits can still be found
// there.
const SharedList<ShareInvitation> &ZidurezController::_knownReceivedGrants() const {
    return m_access.receivedGrants.empty() ? m_access.receivedShares : m_access.receivedGrants;
}

// Mode "none" refuses even a task without a sprint, while the other modes let such a task through.
// With the selected sprints s1 and s2, no sprint and s1 pass, and s3 does not.
bool ZidurezController::_inSprintScope(const OwnOnlyScope &scope, const std::optional<QString> &sprintId) {
    if (scope.mode == u"none")
        return false;
    if (!sprintId || sprintId->isEmpty() || scope.mode == u"all")
        return true;
    return scope.sprintIds.contains(*sprintId);
}

// Joins the limits of all matching own-task grants, and the widest one wins. Grants below editor
// are skipped, because they give nothing to create or move.
ZidurezController::OwnOnlyScope ZidurezController::_ownOnlyScope(const std::optional<QString> &groupId,
                                                                 const std::optional<QString> &ownerId) const {
    OwnOnlyScope scope;
    if (!groupId || groupId->isEmpty())
        return scope;
    for (const ShareInvitation &grant : _knownReceivedGrants()) {
        if (grant.status() != u"active" || grant.resourceType() != u"group" || grant.resourceId() != *groupId ||
            (ownerId && grant.ownerId() != *ownerId) || (!grant.viewOwnTasksOnly() && !grant.editOwnTasksOnly()) ||
            (grant.role() != u"editor" && grant.role() != u"admin"))
            continue;
        // Only an explicit false withholds creating, and one grant that permits it is enough.
        if (grant.createTasks() != false)
            scope.createTasks = true;
        const std::optional<QString> &mode = grant.sprintScopeMode();
        if (mode == QStringLiteral("all")) {
            scope.mode = QStringLiteral("all");
        } else if (mode == QStringLiteral("selected")) {
            for (const QString &id : grant.sprintIds())
                scope.sprintIds.insert(id);
            // A grant for all sprints is not narrowed by a later one with a selection, so the
            // order of the grants does not matter.
            if (scope.mode != u"all")
                scope.mode = QStringLiteral("selected");
        }
    }
    return scope;
}

// ---- checks ---------------------------------------------------------------------------------------

bool ZidurezController::canEditGroup(const QString &groupId) const {
    // A pending change and a revocation are tested before the maps, which may still hold the
    // rights from before.
    if (m_realtime.accessChangePending || m_access.revokedGroupIds.contains(groupId))
        return false;
    // Once the maps are loaded they have the last word. Neither ownership nor the grants are
    // consulted after that.
    if (m_access.capabilitiesLoaded)
        return capabilityTrue(m_access.groupCapabilities, groupId, "canEdit");
    if (!m_session.user)
        return false;
    if (_apiClient())
        return _roleCanEdit(_localGroupRole(groupId));
    const TaskGroup *group = m_data.groups.findById(groupId);
    return group && group->userId() == m_session.user->id();
}

bool ZidurezController::_canEditSprintAccess(const QString &sprintId) const {
    if (m_access.revokedSprintIds.contains(sprintId) || m_realtime.accessChangePending || !m_session.user)
        return false;
    if (m_access.capabilitiesLoaded)
        return capabilityTrue(m_access.sprintCapabilities, sprintId, "canEdit");
    if (_apiClient())
        return _roleCanEdit(_localSprintRole(sprintId));
    // Without a server, the right to edit a group extends to the sprints in it, besides the
    // sprint's own owner.
    for (const Sprint &sprint : m_data.sprints) {
        if (sprint.id() == sprintId && (sprint.userId() == m_session.user->id() || canEditGroup(sprint.groupId())))
            return true;
    }
    return false;
}

bool ZidurezController::canEditGroupMenu(const TaskGroup &group) const {
    // An action of uncertain outcome closes the menu for every group, not just the one it
    // concerns.
    if (!canMutateEntityMetadata() || m_sync.guardedActionRunning || !uncertainActions().empty() ||
        !canEditGroup(group.id()))
        return false;
    // The argument may be a copy that outlived its group, so the id is looked up in the current
    // list.
    return m_data.groups.findById(group.id()) != nullptr;
}

bool ZidurezController::canManageGroupAccess(const QString &groupId) const {
    // A group whose creation is still pending has no access to manage yet, not even for its owner.
    if (!m_session.user || isCreatePending(groupId))
        return false;
    const TaskGroup *group = m_data.groups.findById(groupId);
    if (!group)
        return false;
    // Ownership decides ahead of the capability maps here, unlike in canEditGroup.
    if (group->userId() == m_session.user->id())
        return true;
    // Before the maps arrive the role from the grants must be admin. Afterwards an active admin
    // share on the group itself is looked for among the received shares.
    if (_localPerms())
        return _localGroupRole(groupId) == u"admin";
    for (const ShareInvitation &share : m_access.receivedShares) {
        if (share.resourceType() == u"group" && share.resourceId() == groupId && share.status() == u"active" &&
            share.role() == u"admin")
            return true;
    }
    return false;
}

bool ZidurezController::canManageDocumentAccess(const QString &documentId) const {
    if (!m_session.user || isCreatePending(documentId))
        return false;
    const TaskDocument *document = m_data.documents.findById(documentId);
    if (!document)
        return false;
    if (document->userId() == m_session.user->id())
        return true;
    // With server capabilities only the owner manages a document's sharing.
    return _localPerms() && _localDocumentRole(documentId) == u"admin";
}

// Documents follow their ordinary edit right. Groups and sprints need an online, settled state and
// then pass through one of three rules: demo ownership, the local role, or the loaded
// capabilities.
bool ZidurezController::canChangeEntityState(const QString &kind, const QString &id) const {
    if (kind == u"document")
        return canMutateEntityMetadata() && canEditDocument(id) && m_data.documents.findById(id);
    if (kind != u"group" && kind != u"sprint")
        return false;
    if (!m_session.user || m_realtime.accessChangePending || m_sync.offline || m_sync.refreshing)
        return false;
    const bool isGroup = kind == u"group";
    std::optional<QString> ownerId;
    std::optional<QString> updatedAt;
    if (isGroup) {
        const TaskGroup *group = m_data.groups.findById(id);
        // An unset archived flag counts as not archived.
        if (!group || group->archived().value_or(false) || m_access.revokedGroupIds.contains(id))
            return false;
        ownerId = group->userId();
        updatedAt = group->updatedAt();
    } else {
        const Sprint *sprint = m_data.sprints.findById(id);
        if (!sprint || m_access.revokedSprintIds.contains(id))
            return false;
        ownerId = sprint->userId();
        updatedAt = sprint->updatedAt();
    }
    // An unset owner never equals the user's id, so a sprint without an owner cannot be changed
    // here.
    if (_demoMode())
        return ownerId == m_session.user->id();
    if (_localPerms())
        return _roleCanEdit(isGroup ? _localGroupRole(id) : _localSprintRole(id));
    const QHash<QString, Json> &capabilities = isGroup ? m_access.groupCapabilities : m_access.sprintCapabilities;
    // With the maps loaded the capability alone is not enough. The server must support the change,
    // the owner must be known, and the time stamp must be in a form that can be sent back for
    // comparison.
    return m_access.capabilitiesLoaded && m_access.entityStateMutationSupported &&
           capabilityTrue(capabilities, id, "canChangeState") && ownerId && !ownerId->isEmpty() && isUtcStamp(updatedAt);
}

// The result has three meanings. No value means that no own-task limit applies, an empty list
// means that no sprint may be chosen, and a filled list names the only sprints allowed.
std::optional<QStringList> ZidurezController::taskSprintChoices(const TaskItem &task) const {
    if (!canEditTask(task))
        return QStringList();
    if (m_session.user && task.userId() == m_session.user->id())
        return std::nullopt;
    if (canAssignTask(task))
        return std::nullopt;
    const QString groupId = task.groupId().value_or(QString());
    bool ownOnly = false;
    // The grant must come from the task's owner. A limit set by somebody else does not concern
    // this task.
    for (const ShareInvitation &grant : _knownReceivedGrants()) {
        if (grant.status() == u"active" && grant.resourceType() == u"group" && grant.resourceId() == groupId &&
            grant.ownerId() == task.userId() && (grant.viewOwnTasksOnly() || grant.editOwnTasksOnly())) {
            ownOnly = true;
            break;
        }
    }
    if (!ownOnly)
        return std::nullopt;
    const OwnOnlyScope scope = _ownOnlyScope(groupId, task.userId());
    // The sprint the task is in now must lie within the scope as well. With s1 and s2 allowed, a
    // task sitting in s3 gets an empty list and cannot be moved out of it.
    if (!_inSprintScope(scope, task.sprintId()))
        return QStringList();
    QStringList allowed;
    for (const Sprint &sprint : m_data.sprints) {
        if (sprint.groupId() != groupId || scope.mode == u"none")
            continue;
        if (scope.mode == u"all" || scope.sprintIds.contains(sprint.id()))
            allowed << sprint.id();
    }
    return allowed;
}

bool ZidurezController::canPlaceTaskInSprint(const TaskItem &task, const QString &sprintId) const {
    const std::optional<QStringList> choices = taskSprintChoices(task);
    // Without a limit on the task, the right to edit the target sprint decides.
    if (!choices)
        return _canEditSprintAccess(sprintId);
    return choices->contains(sprintId);
}

bool ZidurezController::keepsGroupSelection(const QString &groupId) const {
    // A group missing from the list is not proof that it is gone while data is still loading or
    // access is changing, so the selection is held. A recorded lost title holds it after that too.
    return m_data.groups.findById(groupId) || m_realtime.accessChangePending || m_sync.refreshing ||
           m_session.phase != ZidurezPhase::ready || m_access.lostGroupTitles.contains(groupId);
}

// Sprints have no counterpart to the lost group titles, so the selection ends once the state is
// settled and the sprint is absent.
bool ZidurezController::keepsSprintSelection(const QString &sprintId) const {
    return m_data.sprints.findById(sprintId) || m_realtime.accessChangePending || m_sync.refreshing ||
           m_session.phase != ZidurezPhase::ready;
}

bool ZidurezController::isResourceShared(const QString &resourceType, const QString &id) const {
    const std::optional<QString> userId =
        m_session.user ? std::optional<QString>(m_session.user->id()) : std::nullopt;
    const QList<ShareInvitation> shares(m_access.ownedShares.begin(), m_access.ownedShares.end());
    if (resourceType == u"task") {
        const TaskItem *task = m_data.tasks.findById(id);
        return task && resourceIsShared(id, userId, shares, task->userId(), task->sharedWithMe(), resourceType,
                                        task->groupId(), {}, task->sprintId());
    }
    if (resourceType == u"document") {
        const TaskDocument *document = m_data.documents.findById(id);
        return document && resourceIsShared(id, userId, shares, document->userId(), false, resourceType,
                                            std::nullopt, document->linkedGroupIds());
    }
    if (resourceType == u"group") {
        // Groups are looked up in the confirmed copy, not in the displayed list that the other
        // kinds use. Kinds not handled above, sprints among them, answer false.
        const TaskGroup *group = m_columns.confirmedGroups.findById(id);
        return group && resourceIsShared(id, userId, shares, group->userId(), group->sharedWithMe(), resourceType);
    }
    return false;
}

// ---- capability of one entity ---------------------------------------------------------------------

QCoro::Task<bool> ZidurezController::_loadEntityCapabilities(QString kind, QString id, qint64 epoch) {
    ZidurezApiClient *client = _apiClient();
    // Without loaded maps or a client there is nothing to complete, which counts as success.
    if (!m_access.capabilitiesLoaded || !client)
        co_return true;
    const QPointer<ZidurezController> self(this);
    Json reply;
    try {
        Json body = Json::object();
        // The kind is a plural such as "groups", unlike the singular kinds elsewhere in these
        // checks. It is both the member sent and the one expected in the reply.
        body[toStdString(kind)] = Json::array({toStdString(id)});
        auto request = client->request(QStringLiteral("POST"), QStringLiteral("/api/client-capabilities"), body);
        reply = co_await std::move(request);
    } catch (...) {
        co_return false;
    }
    // The pointer is tested first because the other conditions read members of the controller. A
    // reply for an ended session is dropped without being reported as a failure.
    if (!self || m_session.disposed || epoch != m_session.sessionEpoch)
        co_return true;
    const std::string key = toStdString(kind);
    if (!reply.is_object() || !reply.contains(key) || !reply[key].is_array())
        co_return false;
    // Every kind other than the three named ones lands in the sprint map, so callers must pass one
    // of the four plurals.
    QHash<QString, Json> &target = kind == u"groups"      ? m_access.groupCapabilities
                                   : kind == u"tasks"     ? m_access.taskCapabilities
                                   : kind == u"documents" ? m_access.documentCapabilities
                                                          : m_access.sprintCapabilities;
    for (const Json &entry : reply[key]) {
        // An entry is stored only if it names the requested id and grants reading, so a reply
        // about another entity cannot slip into the map.
        if (entry.is_object() && entry.value("id", Json()) == Json(id) && entry.value("canRead", Json()) == Json(true))
            target.insert(id, entry);
    }
    co_return target.contains(id);
}

// The revoked mark is what makes canEditGroup refuse, whether or not the maps are loaded. Removing
// the entry also withdraws the group's other capabilities.
void ZidurezController::invalidateGroupCapability(const QString &groupId) {
    m_access.revokedGroupIds.insert(groupId);
    if (m_access.capabilitiesLoaded)
        m_access.groupCapabilities.remove(groupId);
    _notify();
}

} // namespace zidurez
