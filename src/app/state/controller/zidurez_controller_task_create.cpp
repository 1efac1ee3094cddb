// Creating a task: who may create where and name whom, the people a new task can be given to, and
// the creation itself, shown at once under a temporary id and handed to the queue (server) or to the
// repository (demo).

#include "app/data/api_client.h"
#include "app/data/durable_queue.h"
#include "app/data/fixture_repository.h"
#include "app/data/repository.h"
#include "app/data/zidurez_exception.h"
#include "app/state/recent_items.h"
#include "app/state/controller/controller_lookup.h"
#include "app/state/controller/zidurez_controller.h"

#include <QCoreApplication>

namespace zidurez {

namespace {

bool hasText(const std::optional<QString> &value) { return value && !value->isEmpty(); }

// Any value that isn't a string reads as empty text, so callers need no type check of their own.
QString createTextField(const Json &map, const char *key) {
    const Json value = DurableQueue::fieldValue(map, key);
    return value.is_string() ? jsonString(value) : QString();
}

// Candidates in the order they were offered; offering a person again replaces the record in place.
class Candidates {
public:
    // The known people only fill gaps in what is offered; being known does not make anyone a
    // candidate.
    explicit Candidates(QHash<QString, FocusAssignee> known) : m_known(std::move(known)) {}

    // Offered values win and known ones fill in. Name and e-mail are filled when missing or empty,
    // but the avatar only when it is absent, so an avatar offered as empty text would be kept.
    void add(const QString &id, const std::optional<QString> &name, const std::optional<QString> &email,
             const std::optional<QString> &avatar) {
        const auto known = m_known.constFind(id);
        const bool hasKnown = known != m_known.constEnd();
        QString n = name.value_or(QString());
        QString e = email.value_or(QString());
        std::optional<QString> a = avatar;
        if (n.isEmpty() && hasKnown)
            n = known->name();
        if (e.isEmpty() && hasKnown)
            e = known->email();
        if (!a && hasKnown)
            a = known->avatar();
        FocusAssignee person(id, n, e, a);
        // m_index holds each person's position in m_list. Adding u1, u2 and u1 again leaves two
        // entries, with the newer u1 still first.
        const auto at = m_index.constFind(id);
        if (at != m_index.constEnd()) {
            m_list[*at] = std::move(person);
            return;
        }
        // The size is read before the push, which makes it the index of the new entry.
        m_index.insert(id, m_list.size());
        m_list.push_back(std::move(person));
    }

    // Ends the use of the object: m_index would still point into the list that was moved out, so
    // add must not follow.
    std::vector<FocusAssignee> take() { return std::move(m_list); }

private:
    QHash<QString, FocusAssignee> m_known;
    QHash<QString, size_t> m_index;
    std::vector<FocusAssignee> m_list;
};

// Turns empty text into an absent value, which lets Candidates::add fill in a known avatar and
// lets the share's e-mail step in for a missing one.
std::optional<QString> createOptionalText(const QString &text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

// ---- create permissions ---------------------------------------------------------------------------

std::optional<QString> ZidurezController::_createOwnerId(const std::optional<QString> &groupId) const {
    // Without a group the task belongs to the signed-in user. A group that isn't loaded gives no
    // owner, and the assignment checks treat that as a refusal.
    if (!groupId) {
        if (!m_session.user)
            return std::nullopt;
        return m_session.user->id();
    }
    const TaskGroup *group = m_data.groups.findById(*groupId);
    if (!group)
        return std::nullopt;
    return group->userId();
}

// Tells only whether a grant reaches the place, not what it permits; canAssignOnCreate checks the
// role itself. A group grant also covers creating in a sprint of that group, while a sprint grant
// covers only that sprint. With neither group nor sprint the result is false.
bool ZidurezController::_grantCoversCreate(const ShareInvitation &grant, const std::optional<QString> &ownerId,
                                           const std::optional<QString> &groupId,
                                           const std::optional<QString> &sprintId) {
    if (grant.status() != u"active" || !ownerId || grant.ownerId() != *ownerId)
        return false;
    if (groupId && grant.resourceType() == u"group" && grant.resourceId() == *groupId)
        return true;
    return sprintId && grant.resourceType() == u"sprint" && grant.resourceId() == *sprintId;
}

// The tests run from general refusals to the best source of rights at hand: loaded capabilities,
// then ownership when there is no client, then locally known roles. The first source that applies
// decides alone.
bool ZidurezController::canCreateTaskIn(const std::optional<QString> &groupId,
                                        const std::optional<QString> &sprintId) const {
    if (m_realtime.accessChangePending || !m_session.user)
        return false;
    // A sprint is accepted only together with its group, because the check below compares the two.
    if (sprintId && !groupId)
        return false;
    if (groupId && m_access.revokedGroupIds.contains(*groupId))
        return false;
    if (!groupId)
        return true;
    const Sprint *sprint = sprintId ? m_data.sprints.findById(*sprintId) : nullptr;
    // A sprint that isn't loaded, or that belongs to another group, makes this false, and each
    // branch below then refuses the sprint.
    const bool sprintOfGroup = sprint && sprint->groupId() == *groupId;
    // Once capabilities are loaded, local roles are no longer consulted. For a sprint its own
    // entry counts, not the group's: a group that allows creating does not help if the sprint's
    // entry doesn't.
    if (m_access.capabilitiesLoaded) {
        if (!sprintId)
            return capabilityTrue(m_access.groupCapabilities, *groupId, "canCreateTask");
        return sprintOfGroup && capabilityTrue(m_access.sprintCapabilities, *sprintId, "canCreateTask");
    }
    if (!_apiClient()) {
        const TaskGroup *group = m_data.groups.findById(*groupId);
        const bool owned = group && group->userId() == m_session.user->id();
        return sprintId ? owned && sprintOfGroup : owned;
    }
    const OwnOnlyScope scope = _ownOnlyScope(groupId, _createOwnerId(groupId));
    if (!sprintId) {
        if (_roleCanEdit(_localGroupRole(*groupId)) || scope.createTasks)
            return true;
        // With no sprint named, an editing role in one sprint of the group is enough.
        for (const Sprint &s : m_data.sprints) {
            if (s.groupId() == *groupId && _roleCanEdit(_localSprintRole(s.id())))
                return true;
        }
        return false;
    }
    if (!sprintOfGroup)
        return false;
    if (_roleCanEdit(_localSprintRole(*sprintId)))
        return true;
    // A right limited to own tasks counts in a sprint only if that sprint lies within its scope.
    return scope.createTasks && _inSprintScope(scope, sprintId);
}

// Assigning asks for more than creating, so whoever may not create here is refused first. Without
// a client, permission to create is enough.
bool ZidurezController::canAssignOnCreate(const std::optional<QString> &groupId,
                                          const std::optional<QString> &sprintId) const {
    if (!m_session.user || !canCreateTaskIn(groupId, sprintId))
        return false;
    if (!_apiClient())
        return true;
    const std::optional<QString> ownerId = _createOwnerId(groupId);
    if (!ownerId)
        return false;
    if (m_access.capabilitiesLoaded && groupId) {
        const auto caps = m_access.groupCapabilities.constFind(*groupId);
        if (caps != m_access.groupCapabilities.constEnd()) {
            const Json value = DurableQueue::fieldValue(*caps, "canAssign");
            // An explicit true or false is final, even for the owner. Only a missing entry or a
            // value that isn't boolean falls through to the ownership and grant checks below.
            if (value.is_boolean())
                return value.get<bool>();
        }
    }
    if (*ownerId == m_session.user->id())
        return true;
    for (const ShareInvitation &grant : _knownReceivedGrants()) {
        // The grant must cover the place, carry an editing role and have no own-tasks limit. An
        // "editor" grant with editOwnTasksOnly set therefore allows no assigning.
        if (_grantCoversCreate(grant, ownerId, groupId, sprintId) && !grant.viewOwnTasksOnly() &&
            !grant.editOwnTasksOnly() && (grant.role() == u"editor" || grant.role() == u"admin"))
            return true;
    }
    return false;
}

// ---- assignee candidates --------------------------------------------------------------------------

QCoro::Task<Json> ZidurezController::_shareContacts() {
    const qint64 epoch = m_session.sessionEpoch;
    // The cache counts only for the session epoch it was filled in, so a new session asks again.
    if (m_access.shareContactsEpoch == epoch && m_access.shareContactsCache)
        co_return *m_access.shareContactsCache;
    QPointer<ZidurezController> self(this);
    Json contacts = Json::object();
    // The shared pointer keeps the client alive while the request is suspended.
    if (std::shared_ptr<ZidurezApiClient> client = guardedApiClient()) {
        try {
            auto request = client->request(QStringLiteral("GET"), QStringLiteral("/api/shares/contacts"), std::nullopt);
            const Json reply = co_await std::move(request);
            if (reply.is_array()) {
                for (const Json &row : reply) {
                    const Json email = DurableQueue::fieldValue(row, "email");
                    if (!row.is_object() || !email.is_string())
                        continue;
                    const QString id = createTextField(row, "id");
                    const QString avatar = createTextField(row, "avatar");
                    const FocusAssignee person(id, createTextField(row, "name"), jsonString(email), createOptionalText(avatar));
                    // Each contact is stored under its id, if it has one, and under "email:" plus
                    // the lower-cased address. The second key finds people whose share is known by
                    // e-mail only, and lower case makes the lookup independent of spelling.
                    if (!id.isEmpty())
                        contacts[id.toStdString()] = person.toJson();
                    contacts[(QStringLiteral("email:") + jsonString(email).toLower()).toStdString()] = person.toJson();
                }
            }
        } catch (...) {
            // Fewer details only: candidates keep the e-mail of their share.
        }
    }
    // self is tested before any member is read, as the controller may be gone after the request.
    // The epoch test keeps one session's contacts out of the next one's cache. An empty object is
    // stored after a failed request too, so it isn't repeated within the session.
    if (self && m_session.sessionEpoch == epoch) {
        m_access.shareContactsCache = contacts;
        m_access.shareContactsEpoch = epoch;
    }
    co_return contacts;
}

// An owner is offered themselves and then the people their shares cover at this place; anyone else
// gets the owner and possibly themselves. The list is empty without a user or when the group's
// owner is unknown.
QCoro::Task<std::vector<FocusAssignee>> ZidurezController::createAssigneeCandidates(std::optional<QString> groupId,
                                                                                    std::optional<QString> sprintId) {
    if (!m_session.user)
        co_return std::vector<FocusAssignee>{};
    if (!_apiClient())
        co_return FixtureZidurezRepository::fixtureGroupAssigneeCandidates(groupId);
    const std::optional<QString> ownerId = _createOwnerId(groupId);
    if (!ownerId)
        co_return std::vector<FocusAssignee>{};

    // Gathers details of people already seen on tasks. If someone appears on several, the record
    // from the last one stays.
    QHash<QString, FocusAssignee> known;
    for (const TaskItem &task : m_data.tasks) {
        for (const FocusAssignee &person : task.assignees())
            known.insert(person.id(), person);
    }
    Candidates candidates(std::move(known));

    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    const QString userId = m_session.user->id();
    // Only a user of this session may see what it offers.
    auto sameUser = [&] { return _alive(self, epoch) && m_session.user && m_session.user->id() == userId; };

    // Both share lists being empty is taken as not loaded yet. A load already under way is not
    // started again, nor waited for here.
    if (groupId && m_access.receivedShares.empty() && m_access.ownedShares.empty() && !m_access.sharesLoading) {
        loadShares();
        auto loaded = _waitTextTurn([this] { return m_access.sharesLoading; });
        co_await std::move(loaded);
        if (!sameUser())
            co_return std::vector<FocusAssignee>{};
    }

    const ZidurezUser me = *m_session.user;
    if (*ownerId == userId) {
        candidates.add(userId, me.name(), me.email(), std::nullopt);
        // The matching shares are copied, since m_access.ownedShares may change while the contacts
        // are being fetched.
        std::vector<ShareInvitation> shares;
        for (const ShareInvitation &share : m_access.ownedShares) {
            // A share without a grantee user id offers nobody who could be assigned by id. The
            // owner is skipped so that their entry, added above, isn't replaced.
            if (hasText(share.granteeUserId()) && *share.granteeUserId() != userId &&
                _grantCoversCreate(share, ownerId, groupId, sprintId))
                shares.push_back(share);
        }
        // The contacts are requested only when there is someone to describe.
        if (!shares.empty()) {
            auto load = _shareContacts();
            const Json contacts = co_await std::move(load);
            if (!sameUser())
                co_return std::vector<FocusAssignee>{};
            for (const ShareInvitation &share : shares) {
                // Looked up by user id first, then by e-mail. If neither matches, the person is
                // still offered, with the share's address and whatever the tasks know.
                Json contact = DurableQueue::fieldValue(contacts, share.granteeUserId()->toStdString());
                if (!contact.is_object())
                    contact = DurableQueue::fieldValue(
                        contacts, (QStringLiteral("email:") + share.granteeEmail().toLower()).toStdString());
                std::optional<QString> name, email, avatar;
                if (contact.is_object()) {
                    name = createTextField(contact, "name");
                    email = createOptionalText(createTextField(contact, "email"));
                    avatar = createOptionalText(createTextField(contact, "avatar"));
                }
                // Filled in before add is called, so the share's address takes precedence over one
                // known from tasks.
                if (!email)
                    email = share.granteeEmail();
                candidates.add(*share.granteeUserId(), name, email, avatar);
            }
        }
        co_return candidates.take();
    }

    // The group's own owner record is preferred; failing that, the first received share from the
    // same owner that carries one is used.
    std::optional<ShareOwner> owner;
    if (groupId) {
        if (const TaskGroup *group = m_data.groups.findById(*groupId))
            owner = group->owner();
    }
    if (!owner) {
        for (const ShareInvitation &share : m_access.receivedShares) {
            if (share.ownerId() == *ownerId && share.owner()) {
                owner = share.owner();
                break;
            }
        }
    }
    // Without any record the owner is still offered by id, and add takes name and e-mail from the
    // tasks if they are known there.
    if (owner)
        candidates.add(*ownerId, owner->name(), owner->email(), owner->avatar());
    else
        candidates.add(*ownerId, std::nullopt, std::nullopt, std::nullopt);
    // The user is offered once, on the first grant that covers the place. A grant naming no
    // grantee counts as theirs, since it is among the received ones.
    for (const ShareInvitation &grant : _knownReceivedGrants()) {
        if (_grantCoversCreate(grant, ownerId, groupId, sprintId) &&
            (!hasText(grant.granteeUserId()) || *grant.granteeUserId() == userId)) {
            candidates.add(userId, me.name(), me.email(), std::nullopt);
            break;
        }
    }
    co_return candidates.take();
}

// ---- creation -------------------------------------------------------------------------------------

QCoro::Task<std::optional<TaskItem>> ZidurezController::createTaskNow(TaskDraft draft) {
    // Each refusal goes through here, so the message is set in both places and announced before
    // the empty result is returned.
    auto refuse = [this](const QString &message) {
        m_session.errorMessage = message;
        m_session.refusal = message;
        _notify();
        return std::optional<TaskItem>();
    };
    if (!canCreateTaskIn(draft.groupId, draft.sprintId))
        co_return refuse(tr("Permission to create here hasn't been confirmed."));
    const std::optional<QString> ownerId = _createOwnerId(draft.groupId);
    if (!draft.assigneeUserIds.isEmpty() && !canAssignOnCreate(draft.groupId, draft.sprintId))
        co_return refuse(tr("Permission to assign people hasn't been confirmed."));
    // A custom status must come from the catalog of the account that will own the task, not the
    // creator's, and its category must equal the draft's status. An unknown owner therefore
    // refuses any custom status.
    if (draft.customStatusId) {
        const std::vector<CustomStatus> &statuses = m_data.customStatuses;
        const bool inCatalog = std::any_of(statuses.begin(), statuses.end(), [&](const CustomStatus &s) {
            return s.id() == *draft.customStatusId && ownerId && s.userId() == *ownerId && s.category() == draft.status;
        });
        if (!inCatalog)
            co_return refuse(tr("The selected status isn't in the account's catalog or doesn't match the category."));
    }
    try {
        validateTaskDraft(draft);
    } catch (const ZidurezException &error) {
        co_return refuse(error.message());
    }
    // A copy of the pointer, so the queue outlives the suspension below even if m_sync.queue is
    // replaced.
    const std::shared_ptr<DurableQueue> queue = m_sync.queue;
    const bool serverRoad = _apiClient() != nullptr;
    // Refused before anything is shown, which leaves no local task to withdraw.
    if (serverRoad && !queue)
        co_return refuse(storageUnavailableText());

    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    const QString tmpId = _newTmpId();
    const QString nowText = m_clock->nowUtc().toIso8601String();

    TaskItem::Fields f;
    f.id = tmpId;
    // value_or evaluates its argument even when the owner is known, so this line needs a signed-in
    // user; canCreateTaskIn has made sure of one.
    f.userId = ownerId.value_or(m_session.user->id());
    f.title = draft.title;
    f.description = draft.description;
    f.urgency = draft.urgency;
    f.status = draft.status;
    f.customStatusId = draft.customStatusId;
    f.groupId = draft.groupId;
    f.sprintId = draft.sprintId;
    f.dueDate = draft.dueDate;
    f.updatedAt = nowText;
    if (draft.status == u"completed")
        f.completedAt = nowText;
    f.dueDateKnown = true;
    f.recurrenceKnown = true;
    f.tagIdsKnown = true;
    f.subtasks = std::vector<Subtask>{};
    f.assigneeUserIds = draft.assigneeUserIds;
    // People follow the order of the ids. An id without a record stays in assigneeUserIds but adds
    // no person: ids [u1, u2] with a record for u2 only give one assignee, u2.
    for (const QString &id : draft.assigneeUserIds) {
        const auto person = std::find_if(draft.assignees.begin(), draft.assignees.end(),
                                         [&](const FocusAssignee &a) { return a.id() == id; });
        if (person != draft.assignees.end())
            f.assignees.push_back(*person);
    }
    const TaskItem task(std::move(f));

    _markLocal(tmpId);
    // Capabilities and draft are in place before _notify, so that whoever reacts to the new task
    // finds them under its temporary id.
    m_access.taskCapabilities.insert(tmpId, _tmpCapability(tmpId));
    m_creates.createDrafts.insert(tmpId, draft);
    std::vector<TaskItem> tasks = m_data.tasks.toVector();
    tasks.push_back(task);
    m_data.tasks = SharedList<TaskItem>(std::move(tasks));
    _patchCalendarFromTask(task);
    ++m_data.localRevision;
    m_session.errorMessage.reset();
    if (m_services.recentItems)
        m_services.recentItems->add(QStringLiteral("task"), tmpId);
    _notify();

    if (!serverRoad) {
        // Published before returning, so an edit or placement of the new task waits for it.
        m_creates.directCreates.insert(tmpId, SharedCompletion<std::optional<Json>>());
        // Not awaited: the caller gets the task under its temporary id while the repository write
        // is still to finish.
        _start(_repositoryCreate(tmpId, draft, epoch));
        co_return task;
    }

    bool recorded = true;
    try {
        // The draft is the body of the action; the temporary id and the task as shown travel
        // beside it as meta.
        DurableQueue::ActionOptions options;
        options.meta = Json{{"tmpId", tmpId}, {"task", _taskJson(task)}};
        auto enqueue = queue->enqueueAction(QStringLiteral("create-task"), QStringLiteral("/api/tasks"), draft.toJson(),
                                            options);
        co_await std::move(enqueue);
    } catch (...) {
        recorded = false;
    }
    // With the controller gone or the session changed, its members must not be touched, so there
    // is neither a message nor a withdrawal here.
    if (!_alive(self, epoch))
        co_return std::nullopt;
    if (!recorded) {
        // Withdrawn before refuse notifies, so that the message appears together with a list that
        // no longer has the task.
        _dropLocalCreate(tmpId);
        co_return refuse(tr("Couldn't save the task on this device."));
    }
    // Reached only once the action is recorded. The returned task still has its temporary id and
    // does not mean that the server has accepted it.
    _drainCreateOps(epoch);
    co_return task;
}

} // namespace zidurez
