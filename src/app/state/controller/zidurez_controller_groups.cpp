// Group and sprint operations of the canvas, the group menu and the forms: each is a structure
// write (zidurez_controller_structure.cpp) behind the test the screens use to enable it. Clearing a
// group and completing all its tasks are task writes, one after the other.

#include "app/core/secure_random.h"
#include "app/data/durable_queue.h"
#include "app/data/repository.h"
#include "app/models/task_draft.h"
#include "app/state/controller/controller_errors.h"
#include "app/state/group_menu.h"
#include "app/state/controller/controller_lookup.h"
#include "app/state/controller/zidurez_controller.h"

#include <QUrl>

namespace zidurez {

namespace {

// The only end states archiveGroup accepts. The list is built once, on first use, and handed out
// by reference; a status outside it is refused before any request body is made.
const QStringList &archiveStatuses() {
    static const QStringList statuses = {QStringLiteral("completed"), QStringLiteral("paused"),
                                         QStringLiteral("cancelled"), QStringLiteral("postponed")};
    return statuses;
}

// Builds the path of one entity. The id is percent-encoded so that it stays a single path segment:
// with collection "groups", the id "a/b" gives "/api/groups/a%2Fb". It is appended after arg() has
// run, so the percent signs of the encoded id are never taken for place markers.
QString entityPath(const char *collection, const QString &id) {
    return QStringLiteral("/api/%1/").arg(QLatin1String(collection)) + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// Reads one permission flag and fails closed: an id without an entry, an entry that isn't an
// object, a missing key, or any value other than the JSON boolean true all give false. The number
// 1 or the text "true" doesn't allow anything.
bool capabilityAllows(const QHash<QString, Json> &capabilities, const QString &id, const char *key) {
    const Json entry = capabilities.value(id, Json::object());
    return entry.is_object() && entry.value(key, Json()) == Json(true);
}

} // namespace

// ---- groups ----------------------------------------------------------------------------------------

QCoro::Task<bool> ZidurezController::createGroup(GroupDraft draft, QString contextId) {
    auto create = _createGroup(std::move(draft), std::move(contextId));
    co_return co_await std::move(create);
}

// Shared path for creating a group. The optional onCreated callback travels in the options to the
// structure write; createGroupNow uses it to learn the new id, while createGroup leaves it out.
QCoro::Task<bool> ZidurezController::_createGroup(GroupDraft draft, QString contextId,
                                                  std::function<void(const QString &)> onCreated) {
    // A title made only of spaces counts as empty here, though the draft itself is sent untrimmed.
    if (!canCreateGroup() || !_entityDraftAccess(QStringLiteral("group"), contextId) || draft.title.trimmed().isEmpty()) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }
    StructureActionOptions options;
    options.draftContextId = contextId;
    options.onCreated = std::move(onCreated);
    // Every group creation uses the same resource key, "group:create", because there is no id yet;
    // later writes use "group:" plus the id. For the same reason no updatedAt is passed.
    auto write = _structureAction(QStringLiteral("group:create"), QStringLiteral("POST"), QStringLiteral("/api/groups"),
                                  draft.toJson(), std::move(options));
    co_return co_await std::move(write);
}

// Creates a group and returns the stored object rather than a bool, so that the caller can go on
// working with it. It gives nullopt when the write is refused, and also when no matching group is
// found in the local list afterwards.
QCoro::Task<std::optional<TaskGroup>> ZidurezController::createGroupNow(GroupDraft draft) {
    // The ids have to be collected before the write starts, since the comparison after it is the
    // fallback when no id was reported.
    QSet<QString> before;
    for (const TaskGroup &group : m_data.groups)
        before.insert(group.id());
    // Held by shared pointer because the callback keeps its own share: it can write the id without
    // depending on this coroutine's frame.
    auto created = std::make_shared<std::optional<QString>>();
    auto create = _createGroup(std::move(draft), QStringLiteral("create"),
                               [created](const QString &id) { *created = id; });
    const bool ok = co_await std::move(create);
    if (!ok)
        co_return std::nullopt;
    // The guarded and demo roads do not report the id: the group that appeared is the new one.
    std::optional<TaskGroup> found;
    for (const TaskGroup &group : m_data.groups) {
        // A reported id wins; otherwise any id absent from the earlier set matches. With g1 and g2
        // before and g1, g2 and g3 after, g3 is returned. The loop doesn't stop at a match, so if
        // several groups are new the last in the list is taken.
        if (*created ? group.id() == **created : !before.contains(group.id()))
            found = group;
    }
    co_return found;
}

// Copies only the group's title, description, colour and column into a new draft; its tasks, due
// date and archive state aren't carried over. The copy takes the next position in the same column,
// or in column 0 when the original has none.
QCoro::Task<bool> ZidurezController::duplicateGroup(TaskGroup group) {
    const qint64 column = group.columnIndex().value_or(0);
    GroupDraft draft;
    draft.columnIndex = column;
    draft.positionInColumn = nextPositionInColumn(m_data.groups, column);
    draft.title = group.title() + tr(" (Copy)");
    draft.description = group.description();
    draft.color = group.color();
    auto create = createGroup(std::move(draft), QStringLiteral("create"));
    co_return co_await std::move(create);
}

// Needs both the general right to change metadata and the right to edit this group. A patch that
// changes nothing is refused as well, so no empty PUT goes out.
QCoro::Task<bool> ZidurezController::updateGroup(TaskGroup group, GroupPatch patch) {
    const Json body = patch.toJson();
    if (!canMutateEntityMetadata() || !canEditGroup(group.id()) || body.empty()) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }
    StructureActionOptions options;
    // Taken from the caller's copy of the group, not looked up again, so the write refers to the
    // version that the caller was working from.
    options.updatedAt = group.updatedAt();
    auto write = _structureAction(QStringLiteral("group:") + group.id(), QStringLiteral("PUT"),
                                  entityPath("groups", group.id()), body, std::move(options));
    co_return co_await std::move(write);
}

// Common end of the archive, restore and due date actions. It tests the group menu's permission,
// where updateGroup tests the metadata and edit rights, and it takes a ready JSON body, which must
// be an object with at least one field.
QCoro::Task<bool> ZidurezController::_groupPut(TaskGroup group, Json body) {
    if (!canEditGroupMenu(group) || !body.is_object() || body.empty()) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }
    StructureActionOptions options;
    options.updatedAt = group.updatedAt();
    auto write = _structureAction(QStringLiteral("group:") + group.id(), QStringLiteral("PUT"),
                                  entityPath("groups", group.id()), std::move(body), std::move(options));
    co_return co_await std::move(write);
}

QCoro::Task<bool> ZidurezController::archiveGroup(TaskGroup group, QString status) {
    // An unset archived flag counts as not archived, so such a group can be archived here and is
    // refused by unarchiveGroup. A group already archived is refused too, so its status can't be
    // swapped for another without restoring it first.
    if (!archiveStatuses().contains(status) || group.archived().value_or(false)) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }
    auto put = _groupPut(group, archiveGroupBody(status, m_clock->nowUtc()));
    co_return co_await std::move(put);
}

QCoro::Task<bool> ZidurezController::unarchiveGroup(TaskGroup group) {
    if (!group.archived().value_or(false)) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }
    auto put = _groupPut(group, unarchiveGroupBody());
    co_return co_await std::move(put);
}

QCoro::Task<bool> ZidurezController::setGroupDueDate(TaskGroup group, DateTime date) {
    auto put = _groupPut(group, Json{{"dueDate", apiDueDate(date)}});
    co_return co_await std::move(put);
}

QCoro::Task<bool> ZidurezController::clearGroupDueDate(TaskGroup group) {
    // The server clears the date on an empty text; a null would be read as "unchanged".
    auto put = _groupPut(group, Json{{"dueDate", ""}});
    co_return co_await std::move(put);
}

// Sends an empty object as the body; the group is named by the path alone, and its updatedAt goes
// with the write as it does for an edit.
QCoro::Task<bool> ZidurezController::deleteGroup(TaskGroup group) {
    if (!canDeleteGroup(group.id())) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }
    StructureActionOptions options;
    options.updatedAt = group.updatedAt();
    auto write = _structureAction(QStringLiteral("group:") + group.id(), QStringLiteral("DELETE"),
                                  entityPath("groups", group.id()), Json::object(), std::move(options));
    co_return co_await std::move(write);
}

// First come the conditions that block any deletion: a revoked group, no user, a pending access
// change, being offline, a running refresh, or no _structureCas(). Then exactly one source
// decides, in falling order: the loaded capabilities, the local role when there is an API client,
// or the group's own user id when there is none.
bool ZidurezController::canDeleteGroup(const QString &groupId) const {
    if (m_access.revokedGroupIds.contains(groupId) || !m_session.user || m_realtime.accessChangePending ||
        m_sync.offline || m_sync.refreshing || !_structureCas()) {
        return false;
    }
    // Once capabilities are loaded their answer is final. A group missing from them can't be
    // deleted, even if the local role says owner.
    if (m_access.capabilitiesLoaded)
        return capabilityAllows(m_access.groupCapabilities, groupId, "canDelete");
    if (_apiClient())
        return _localGroupRole(groupId) == u"owner";
    // Without an API client only the group's own user may delete it; an id that isn't in the list
    // gives false.
    for (const TaskGroup &group : m_data.groups) {
        if (group.id() == groupId)
            return group.userId() == m_session.user->id();
    }
    return false;
}

// Returns copies in the order of the task list. A caller can therefore walk the result while the
// controller's own list changes.
std::vector<TaskItem> ZidurezController::tasksOfGroup(const QString &groupId) const {
    std::vector<TaskItem> out;
    for (const TaskItem &task : m_data.tasks) {
        if (task.groupId() == groupId)
            out.push_back(task);
    }
    return out;
}

QString ZidurezController::groupAiCopy(const TaskGroup &group) const {
    return groupAiCopyText(group, tasksOfGroup(group.id()));
}

// ---- sprints ---------------------------------------------------------------------------------------

QCoro::Task<bool> ZidurezController::_createSprint(SprintDraft draft, std::optional<QString> clientKey) {
    // Being offline or refreshing blocks a new sprint only when structure writes aren't
    // optimistic; a missing user or a pending access change blocks it in both modes.
    bool open = m_session.user && !m_realtime.accessChangePending;
    if (open && !_optimisticStructure())
        open = !m_sync.offline && !m_sync.refreshing;
    // The limit counts the name as typed; only a blank name is refused for its spaces.
    if (!open || !canEditGroup(draft.groupId) || draft.name.trimmed().isEmpty() || draft.name.size() > 100) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }
    // The same key names the write and goes into the request body, so the two always agree. A key
    // given by the caller is used unchanged; otherwise a random one is made.
    const QString key = clientKey ? *clientKey : secureRandomHex(6);
    auto write = _structureAction(QStringLiteral("sprint:") + key, QStringLiteral("POST"), QStringLiteral("/api/sprints"),
                                  draft.toJson(key));
    co_return co_await std::move(write);
}

// Stricter than the test for creating a sprint: offline or during a refresh the answer is no,
// whether or not structure writes are optimistic.
bool ZidurezController::canEditSprint(const QString &sprintId) const {
    return m_session.user && !m_realtime.accessChangePending && !m_sync.offline && !m_sync.refreshing &&
           _structureCas() && _canEditSprintAccess(sprintId);
}

QCoro::Task<bool> ZidurezController::updateSprint(Sprint sprint, SprintPatch patch) {
    const Json body = patch.toJson();
    if (!canEditSprint(sprint.id()) || body.empty()) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }
    StructureActionOptions options;
    options.updatedAt = sprint.updatedAt();
    auto write = _structureAction(QStringLiteral("sprint:") + sprint.id(), QStringLiteral("PUT"),
                                  entityPath("sprints", sprint.id()), body, std::move(options));
    co_return co_await std::move(write);
}

QCoro::Task<bool> ZidurezController::deleteSprint(Sprint sprint) {
    if (!canDeleteSprint(sprint.id())) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }
    StructureActionOptions options;
    options.updatedAt = sprint.updatedAt();
    auto write = _structureAction(QStringLiteral("sprint:") + sprint.id(), QStringLiteral("DELETE"),
                                  entityPath("sprints", sprint.id()), Json::object(), std::move(options));
    co_return co_await std::move(write);
}

// Follows the same order as canDeleteGroup: blocking conditions, loaded capabilities, local role,
// then local data.
bool ZidurezController::canDeleteSprint(const QString &sprintId) const {
    if (m_access.revokedSprintIds.contains(sprintId) || !m_session.user || m_realtime.accessChangePending ||
        m_sync.offline || m_sync.refreshing || !_structureCas()) {
        return false;
    }
    if (m_access.capabilitiesLoaded)
        return capabilityAllows(m_access.sprintCapabilities, sprintId, "canDelete");
    if (_apiClient())
        return _localSprintRole(sprintId) == u"owner";
    // The local rule is wider than the one for groups: besides the sprint's own user, anyone who
    // may edit the group it belongs to can delete it.
    for (const Sprint &sprint : m_data.sprints) {
        if (sprint.id() == sprintId)
            return sprint.userId() == m_session.user->id() || canEditGroup(sprint.groupId());
    }
    return false;
}

// ---- bulk operations -------------------------------------------------------------------------------

QCoro::Task<int> ZidurezController::clearGroup(TaskGroup group) {
    auto run = _groupBulk(std::move(group), false);
    co_return co_await std::move(run);
}

QCoro::Task<int> ZidurezController::completeAllInGroup(TaskGroup group) {
    auto run = _groupBulk(std::move(group), true);
    co_return co_await std::move(run);
}

// Runs one task write after another and returns how many went through. With complete false it
// takes tasks out of the group and its sprint without deleting them; with complete true it sets
// them to completed.
QCoro::Task<int> ZidurezController::_groupBulk(TaskGroup group, bool complete) {
    // There is no suspension between this test and setting the flag, so a second run started
    // meanwhile returns 0 instead of overlapping.
    if (m_content.groupBulkActionRunning || !canEditGroup(group.id()))
        co_return 0;
    m_content.groupBulkActionRunning = true;
    _notify();
    // Each awaited write may outlast the controller or the session, so both are remembered here
    // and checked before shared state is touched again.
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    // The work list is fixed before the first write and holds ids only, because tasks may change
    // while the run waits. Of a (open), b (completed) and c (open), a completing run lists a and
    // c; a clearing run lists all three.
    QStringList ids;
    for (const TaskItem &task : tasksOfGroup(group.id())) {
        if (!complete || task.status() != u"completed")
            ids << task.id();
    }
    int count = 0;
    try {
        for (const QString &id : ids) {
            if (!_alive(self, epoch))
                break;
            // Read again by id, since an earlier wait may have seen the task changed or removed. A
            // task that is gone or no longer editable is skipped without ending the run.
            const std::optional<TaskItem> task = copyById(m_data.tasks, id);
            if (!task || !canEditTask(*task))
                continue;
            if (!complete) {
                // The task was moved to another group during the run, so clearing this one must
                // leave it alone.
                if (task->groupId() != group.id())
                    continue;
                // The null takes the task out of its group. The sprint is added only when the task
                // has one, so the patch names no field that is already unset.
                Json fields = {{"groupId", nullptr}};
                if (task->sprintId())
                    fields["sprintId"] = nullptr;
                auto update = updateTask(*task, TaskPatch(fields));
                const bool written = co_await std::move(update);
                // When clearing, the first write that isn't made ends the run, with or without a
                // message; completing is more lenient.
                if (!written)
                    break;
                ++count;
                continue;
            }
            if (task->status() == u"completed")
                continue;
            // When state capabilities are enabled for the task, "completed" must be in its allowed
            // statuses; having no list at all also means skipping it. When they aren't enabled,
            // the list isn't consulted.
            if (task->stateCapabilitiesEnabled() && !(task->allowedStatuses() &&
                                                      task->allowedStatuses()->contains(QStringLiteral("completed"))))
                continue;
            // The current message is set aside and cleared, so that any message found after the
            // write must have appeared during it. Without this, an old error would look like a
            // refusal of this task and stop the run.
            const std::optional<QString> remembered = m_session.errorMessage;
            m_session.errorMessage.reset();
            auto update = updateStatus(*task, QStringLiteral("completed"));
            const bool written = co_await std::move(update);
            if (!_alive(self, epoch))
                break;
            // Only a write that was made or queued counts; a refusal that says why ends the run.
            if (written) {
                // The earlier message comes back only if the write left none of its own.
                if (!m_session.errorMessage)
                    m_session.errorMessage = remembered;
                ++count;
            } else if (m_session.errorMessage) {
                break;
            } else {
                // Refused without a reason: the old message is put back and the run goes on with
                // the next task.
                m_session.errorMessage = remembered;
            }
        }
    } catch (...) {
        // A write that fails outright ends the run; what was written before it still counts.
        if (_alive(self, epoch))
            m_session.errorMessage = errorText(std::current_exception(), tr("Couldn't update the tasks."));
    }
    if (_alive(self, epoch)) {
        m_content.groupBulkActionRunning = false;
        _notify();
    }
    // The count is local, so it is returned even when the session has ended. If the second of
    // three writes throws, the result is 1.
    co_return count;
}

} // namespace zidurez
