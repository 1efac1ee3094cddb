// Group configuration (read and saved by the group configuration dialog), group performance, and
// the state of a group, sprint or document.

#include "app/data/api_client.h"
#include "app/data/fixture_repository.h"
#include "app/data/repository.h"
#include "app/data/zidurez_exception.h"
#include "app/features/feature_query.h"
#include "app/state/controller/controller_errors.h"
#include "app/state/controller/controller_lookup.h"
#include "app/state/controller/zidurez_controller.h"

namespace zidurez {

namespace {

// The id is encoded before it is joined, so a slash or question mark in it can't add a path
// segment or start a query. `tail` goes in as it stands, so a caller must pass text already fit
// for a URL. With id g1 and tail "/configuration" the result is "/api/groups/g1/configuration".
QString groupPath(const QString &groupId, const char *tail) {
    return QStringLiteral("/api/groups/") + encodeUriComponent(groupId) + QLatin1String(tail);
}

// The calendar date of the value in UTC, "YYYY-MM-DD".
QString utcDay(const DateTime &value) { return value.toUtc().date().toString(Qt::ISODate); }

} // namespace

// ---- configuration ---------------------------------------------------------------------------------

Json ZidurezController::_demoGroupConfiguration(const TaskGroup &group) const {
    // Ownership decides both permission flags below. With no signed-in user the first test is
    // false, so neither flag is granted.
    const bool owner = m_session.user && group.userId() == m_session.user->id();
    Json out = Json::object();
    out["advancedPermissions"] = m_repository->fixtureRepository()->fixtureAdvancedPermissions(group.id());
    out["groupId"] = group.id();
    out["groupTitle"] = group.title();
    out["canManage"] = owner;
    out["canDelegateLifecycle"] = owner;
    out["ownerId"] = group.userId();
    // updateGroupConfiguration accepts only an integer revision equal to the body's
    // "expectedRevision", so a save in the demo has to carry 0.
    out["revision"] = 0;
    out["credits"] = Json{{"enabled", false}, {"defaultValue", 0}, {"timeZone", "America/Bogota"}};
    return out;
}

// Fetches the configuration and keeps it in groupConfigurations. updateGroupConfiguration reads
// that copy for its permission and revision checks, so this must have succeeded once for a group
// before a save can pass. An unknown group or a missing user gives nullopt with no message.
QCoro::Task<std::optional<Json>> ZidurezController::getGroupConfiguration(QString groupId) {
    const TaskGroup *group = m_data.groups.findById(groupId);
    if (!group || !m_session.user) co_return std::nullopt;
    // The pointer and the epoch are taken before the first suspension. While the request is out,
    // the controller may be destroyed or the session replaced, so _alive is asked with both before
    // members are touched again.
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    try {
        Json reply;
        if (_demoMode()) {
            // The group pointer leads into m_data.groups, which can be replaced during an await.
            // It is used here, before any suspension, and must not be read after one.
            reply = _demoGroupConfiguration(*group);
        } else {
            // The local shared_ptr keeps the client alive while the request is suspended. When
            // there is no client the method ends without setting an error message.
            std::shared_ptr<ZidurezApiClient> client = guardedApiClient();
            if (!client) co_return std::nullopt;
            auto request = client->request(QStringLiteral("GET"), groupPath(groupId, "/configuration"), std::nullopt);
            reply = co_await std::move(request);
        }
        // A late reply or one that isn't an object is dropped before the insert, so the copy
        // already kept for this group stays as it was.
        if (!_alive(self, epoch) || !reply.is_object()) co_return std::nullopt;
        m_access.groupConfigurations.insert(groupId, reply);
        _notify();
        co_return reply;
    } catch (...) {
        // The session is checked first here too, so a request that fails after a sign-out leaves
        // no message in the session that followed.
        if (!_alive(self, epoch)) co_return std::nullopt;
        m_session.errorMessage = errorText(std::current_exception(), tr("Couldn't load the settings."));
        _notify();
        co_return std::nullopt;
    }
}

// Saves only on top of the configuration last read: the cached copy supplies the permission and
// the revision, the write goes out as a guarded PUT, and a reload then refreshes that copy. The
// result is true once the write went through and the session is still the same.
QCoro::Task<bool> ZidurezController::updateGroupConfiguration(QString groupId, Json body) {
    const auto stored = m_access.groupConfigurations.constFind(groupId);
    // The order matters, since the iterator may be read only after the constEnd test. "canManage"
    // must be the JSON value true, not a text or a number. Both revisions must be JSON integers
    // and equal: with 4 stored, a body expecting 4 goes on, while 3 or 4.0 is denied.
    const bool allowed = m_data.groups.findById(groupId) && stored != m_access.groupConfigurations.constEnd() &&
                         stored->contains("canManage") && (*stored)["canManage"] == Json(true) &&
                         body.is_object() && body.contains("expectedRevision") && stored->contains("revision") &&
                         body["expectedRevision"].is_number_integer() && (*stored)["revision"].is_number_integer() &&
                         body["expectedRevision"].get<qint64>() == (*stored)["revision"].get<qint64>() &&
                         _shareMutationReady();
    if (!allowed) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }
    // The demo passes through the same checks, then returns before anything is sent, so the cached
    // configuration and its revision don't change.
    if (_demoMode()) co_return true;
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    // C++ doesn't allow co_await inside a catch handler. The exception is kept here so that the
    // report can be awaited after the try block.
    std::exception_ptr error;
    try {
        auto write = performGuardedAction(QStringLiteral("group-config:") + groupId,
                                          groupPath(groupId, "/configuration"), std::move(body), QStringLiteral("PUT"));
        co_await std::move(write);
        if (!_alive(self, epoch)) co_return false;
        // The new revision replaces the copy the next save compares with.
        auto reload = getGroupConfiguration(groupId);
        // The reload's own result is ignored. getGroupConfiguration handles its failures itself
        // and sets the error message, so a write that succeeded still counts as success when only
        // the reload failed.
        co_await std::move(reload);
        co_return _alive(self, epoch);
    } catch (...) {
        error = std::current_exception();
    }
    auto report = _reportWriteFailure(error, epoch);
    co_await std::move(report);
    co_return false;
}

// ---- performance -----------------------------------------------------------------------------------

QCoro::Task<std::optional<Json>> ZidurezController::getGroupPerformance(QString groupId, DateTime start, DateTime end,
                                                                        std::optional<QStringList> people,
                                                                        std::optional<QString> sprintId) {
    if (!m_session.user || !m_data.groups.findById(groupId)) co_return std::nullopt;
    // Only the UTC day is sent, and it can differ from the local one: 22:00 on the 1st at UTC-5 is
    // 03:00 on the 2nd in UTC, so the query names the 2nd.
    QStringList query{QStringLiteral("start=") + utcDay(start), QStringLiteral("end=") + utcDay(end)};
    // An empty list is treated like no list, and the parameter is left out. Otherwise the ids are
    // joined with commas first and encoded together as one value.
    if (people && !people->isEmpty()) query << QStringLiteral("people=") + formEncode(people->join(QLatin1Char(',')));
    if (sprintId) query << QStringLiteral("sprintId=") + formEncode(*sprintId);
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    try {
        Json reply;
        if (_demoMode()) {
            // An empty people array still makes an object, so the demo passes the same shape check
            // below as a server reply.
            reply = Json{{"groupId", groupId}, {"people", Json::array()}};
        } else {
            std::shared_ptr<ZidurezApiClient> client = guardedApiClient();
            if (!client) co_return std::nullopt;
            // The tail already ends in the question mark, so only the ampersands are added by the
            // join: "/api/groups/g1/performance?start=...&end=...&people=...".
            auto request = client->request(QStringLiteral("GET"),
                                           groupPath(groupId, "/performance?") + query.join(QLatin1Char('&')),
                                           std::nullopt);
            reply = co_await std::move(request);
        }
        // Unlike the configuration, the reply isn't kept in the controller. It goes only to the
        // caller, so no notification is needed on success.
        if (!_alive(self, epoch) || !reply.is_object()) co_return std::nullopt;
        co_return reply;
    } catch (...) {
        if (!_alive(self, epoch)) co_return std::nullopt;
        m_session.errorMessage = errorText(std::current_exception(), tr("Couldn't load the performance data."));
        _notify();
        co_return std::nullopt;
    }
}

// ---- entity state ----------------------------------------------------------------------------------

namespace {

// The group of `id` as it was and is, when its state (status, custom status, completion, time of
// change) is all that changed between the two group lists: the same records in the same places,
// shown as confirmed (no column write replayed over them) beside the same columns.
std::optional<GroupReplacement> groupStateReplaced(const SharedList<TaskGroup> &before,
                                                   const SharedList<TaskGroup> &confirmedBefore,
                                                   const SharedList<CanvasColumn> &columnsBefore,
                                                   const SharedList<TaskGroup> &after,
                                                   const SharedList<TaskGroup> &confirmedAfter,
                                                   const SharedList<CanvasColumn> &columnsAfter, const QString &id) {
    // The confirmed list changes by one record replaced in its place when an answer is laid over it.
    if (!before.sameAs(confirmedBefore) || !after.sameAs(confirmedAfter) || !columnsAfter.sameAs(columnsBefore) ||
        before.sameAs(after) || before.size() != after.size())
        return std::nullopt;
    // The record must exist in both lists at the same index. A group that moved within the list is
    // not a plain state change, and the caller then announces a general change.
    const std::ptrdiff_t at = before.indexOf(id);
    if (at < 0 || after.indexOf(id) != at) return std::nullopt;
    const TaskGroup &was = before[std::size_t(at)];
    const TaskGroup &now = after[std::size_t(at)];
    // The new record is copied and its five state fields are set back to the old values. If the
    // result equals the old record, nothing else differed. A change from pending to completed
    // passes, but the same change together with a new title doesn't.
    TaskGroup::Fields rest = now.fields();
    rest.status = was.status();
    rest.customStatusId = was.customStatusId();
    rest.completed = was.completed();
    rest.completedAt = was.completedAt();
    rest.updatedAt = was.updatedAt();
    if (!(TaskGroup(std::move(rest)) == was)) return std::nullopt;
    return GroupReplacement{was, now};
}

} // namespace

bool ZidurezController::_customStatusFits(const std::optional<QString> &customStatusId, const QString &ownerId,
                                          const QString &category) const {
    // No custom status always fits. Otherwise the first catalog entry with this id decides: it
    // must belong to the entity's owner and its category must equal the requested status. An id
    // missing from the catalog is refused.
    if (!customStatusId) return true;
    for (const CustomStatus &status : m_data.customStatuses) {
        if (status.id() == *customStatusId) return status.userId() == ownerId && status.category() == category;
    }
    return false;
}

// Changes the status of a group, sprint or document. Documents leave early through the metadata
// write. Groups and sprints are sent by one of three routes, and the answer is then merged into
// the local lists, or a refresh is run when it can't be merged. False means refused, failed or
// overtaken by another session.
QCoro::Task<bool> ZidurezController::mutateEntityState(QString kind, QString id, QString status,
                                                       std::optional<QString> customStatusId) {
    const bool knownStatus = status == u"pending" || status == u"in_progress" || status == u"completed";
    if (!canChangeEntityState(kind, id) || !knownStatus || m_sync.guardedActionRunning || !uncertainActions().empty()) {
        // The waiting text is shown only when the entity could otherwise be changed. Without
        // permission the ordinary denial is given instead, even if focus time is waiting.
        if (const std::optional<QString> waiting = focusTimeWaitingText(); waiting && canChangeEntityState(kind, id)) {
            m_session.errorMessage = *waiting;
            _notify();
            co_return false;
        }
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }
    // This captures the bare controller pointer, so it may be called only before the coroutine has
    // suspended, as both uses below do.
    auto refuseStatus = [this] {
        m_session.errorMessage = tr("The status isn't in the owner's catalog or its category doesn't match.");
        _notify();
    };

    if (kind == u"document") {
        const TaskDocument *document = nullptr;
        for (const TaskDocument &candidate : m_data.documents) {
            if (candidate.id() == id) document = &candidate;
        }
        if (!document) {
            auto denied = _structureDenied();
            co_return co_await std::move(denied);
        }
        if (!_customStatusFits(customStatusId, document->userId(), status)) {
            refuseStatus();
            co_return false;
        }
        DocumentPatch patch;
        patch.status = status;
        patch.customStatusId = customStatusId;
        // A missing id in the patch can't by itself tell "leave it" from "remove it". The flag is
        // true exactly when no custom status was passed, so choosing a plain status also takes off
        // the old custom one.
        patch.clearCustomStatus = !customStatusId;
        auto write = _documentMetadataWrite(*document, std::move(patch));
        co_return co_await std::move(write);
    }

    // canChangeEntityState found the entity in its list.
    const bool isGroup = kind == u"group";
    // These values are copied out of the lists now, so the request doesn't depend on records that
    // may be replaced while it is under way.
    QString ownerId;
    std::optional<QString> updatedAt;
    std::optional<QString> completedAt;
    if (isGroup) {
        for (const TaskGroup &group : m_data.groups) {
            if (group.id() != id) continue;
            ownerId = group.userId();
            updatedAt = group.updatedAt();
            completedAt = group.completedAt();
        }
    } else {
        for (const Sprint &sprint : m_data.sprints) {
            if (sprint.id() != id) continue;
            ownerId = sprint.userId().value_or(QString());
            updatedAt = sprint.updatedAt();
            completedAt = sprint.completedAt();
        }
    }
    if (!_customStatusFits(customStatusId, ownerId, status)) {
        refuseStatus();
        co_return false;
    }

    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    const QString collection = isGroup ? QStringLiteral("/api/groups/") : QStringLiteral("/api/sprints/");
    const QString key = kind + QLatin1Char(':') + id;
    // With no custom status this is JSON null, so the body names the field explicitly instead of
    // leaving it out.
    const Json customJson = customStatusId ? Json(*customStatusId) : Json();
    std::exception_ptr error;
    try {
        std::optional<Json> reply;
        if (_demoMode()) {
            auto write = m_repository->fixtureRepository()->mutateFixtureEntityState(kind, id, status, customStatusId);
            reply = co_await std::move(write);
        } else if (_localPerms()) {
            Json body = Json::object();
            body["status"] = status;
            body["customStatusId"] = customJson;
            const bool completed = status == u"completed";
            if (isGroup) body["completed"] = completed;
            // A completion time the entity already has is kept, so choosing another completed
            // status doesn't move it. Only an entity without one gets the current UTC time. For
            // the other statuses the field isn't sent.
            if (completed) body["completedAt"] = completedAt.value_or(m_clock->nowUtc().toIso8601String());
            Json receipt = Json::object();
            receipt["ownerId"] = ownerId;
            receipt["webState"] = true;
            auto write = performGuardedAction(key, collection + encodeUriComponent(id), std::move(body),
                                              QStringLiteral("PUT"), std::move(receipt));
            reply = co_await std::move(write);
        } else {
            Json body = Json::object();
            body["status"] = status;
            body["customStatusId"] = customJson;
            // This route sends the time of change of the local copy read above, which the PUT
            // route doesn't include.
            body["expectedUpdatedAt"] = updatedAt.value_or(QString());
            Json receipt = Json::object();
            receipt["ownerId"] = ownerId;
            auto write = performGuardedAction(key, collection + encodeUriComponent(id) + QStringLiteral("/state"),
                                              std::move(body), QStringLiteral("POST"), std::move(receipt));
            reply = co_await std::move(write);
        }
        if (!_alive(self, epoch)) co_return false;
        // The answer (the demo's record too) is laid over the local copy. Taken just before: a change
        // of this group's state alone is told as such, and only what shows it follows.
        const SharedList<TaskGroup> groupsBefore = m_data.groups;
        const SharedList<TaskGroup> confirmedBefore = m_columns.confirmedGroups;
        const SharedList<CanvasColumn> columnsBefore = m_data.canvasColumns;
        auto apply = _applyStructureResult(kind, QStringLiteral("PUT"), id, reply, epoch);
        const bool merged = co_await std::move(apply);
        if (!_alive(self, epoch)) co_return false;
        if (merged) {
            m_session.errorMessage.reset();
            // The three lists saved before the merge are compared with the present ones. The
            // narrow notice is possible only for groups, since sprints yield nullopt here.
            const std::optional<GroupReplacement> replaced =
                isGroup ? groupStateReplaced(groupsBefore, confirmedBefore, columnsBefore, m_data.groups,
                                             m_columns.confirmedGroups, m_data.canvasColumns, id)
                        : std::nullopt;
            if (replaced) {
                // This must be set before _notify. The identity names the list the replacement
                // starts from, which is why groupsBefore was taken ahead of the merge.
                m_nextChange = ZidurezChange::groupStatesReplaced({*replaced}, groupsBefore.identity());
            }
            _notify();
        } else {
            // The write succeeded but its answer couldn't be merged, so the workspace is loaded
            // again. The method still reports success if the session lasts.
            auto reload = refresh();
            co_await std::move(reload);
        }
        co_return _alive(self, epoch);
    } catch (...) {
        error = std::current_exception();
    }
    if (!_alive(self, epoch)) co_return false;
    if (const std::optional<ZidurezException> failure = zidurezErrorOf(error)) {
        // A 403 or 404 means the local access is out of date, so it is revoked before the error is
        // reported. The last argument is true only for 404, which tells a missing entity from a
        // forbidden one.
        if (failure->status() == 403 || failure->status() == 404) {
            auto revoke = _revokeStructureAccess(kind, id, epoch, failure->status() == 404);
            co_await std::move(revoke);
            if (!_alive(self, epoch)) co_return false;
        }
    }
    // Each failure reaches this report, including those that aren't a ZidurezException and those
    // whose access was just revoked.
    auto report = _reportWriteFailure(error, epoch);
    co_await std::move(report);
    co_return false;
}

} // namespace zidurez
