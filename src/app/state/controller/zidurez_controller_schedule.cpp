// Schedule receipts, schedule blocks and conflict review: what settles a task after the server
// decided on a queued change that needs the user's attention.

#include "app/core/errors.h"
#include "app/data/api_client.h"
#include "app/data/durable_queue.h"
#include "app/data/zidurez_exception.h"
#include "app/state/controller/controller_lookup.h"
#include "app/state/controller/zidurez_controller.h"

#include <QUrl>

namespace zidurez {

namespace {

// Merges a server-confirmed schedule into the stored snapshot and the lists in memory, and settles
// queued changes that ended in conflict. A receipt is checked first, then a step run through the
// snapshot chain reads, merges and writes the snapshot, and changes memory last. A conflict is
// read afresh from the server, checked against the version and draft the user saw, and then
// resolved through the durable queue. Both paths suspend often, so session epoch, access and
// localRevision are tested again after waiting. The last methods withdraw editing or assignment
// rights locally when access is refused.
const QString kScheduleSnapshotSlot = QStringLiteral("snapshot");
const char *const kScheduleFields[] = {"dueDate", "dueTime", "dueTimeZone", "calendarDurationMinutes", "updatedAt"};

// Gives no time when updatedAt is missing, is not a string or does not parse. Callers treat such a
// row as older than a dated one.
std::optional<DateTime> scheduleTimeOf(const Json &row) {
    const Json value = DurableQueue::fieldValue(row, "updatedAt");
    if (!value.is_string())
        return std::nullopt;
    return DateTime::tryParse(jsonString(value));
}

// Strict order with missing times: no a gives false, an a without b gives true, and equal times
// give false. A tie therefore leaves the current choice in place.
bool laterThan(const std::optional<DateTime> &a, const std::optional<DateTime> &b) {
    return a && (!b || a->isAfter(*b));
}

// Writes all five fields, so a value that is null in the source clears the one in the target.
// Because updatedAt travels with the schedule, later comparisons see the age of the schedule just
// copied.
void copySchedule(Json &into, const Json &from) {
    for (const char *key : kScheduleFields)
        into[key] = DurableQueue::fieldValue(from, key);
    into["dueDateKnown"] = true;
}

// The schedule of a map as the form compares it: absent zone and duration take their defaults.
Json comparableSchedule(const Json &row) {
    const Json date = DurableQueue::fieldValue(row, "dueDate");
    const QString dateText = date.is_string() ? jsonString(date) : QString();
    const Json time = DurableQueue::fieldValue(row, "dueTime");
    const Json zone = DurableQueue::fieldValue(row, "dueTimeZone");
    const Json duration = DurableQueue::fieldValue(row, "calendarDurationMinutes");
    // Only the first ten characters of the date count, and a shorter text counts as no date. A row
    // with dueDate "2025-03-04T05:00:00Z" and nothing else becomes ["2025-03-04", "",
    // "America/Bogota", 30], equal to a form that spells those defaults out.
    return Json::array({dateText.size() < 10 ? QString() : dateText.left(10),
                        time.is_null() ? Json("") : time,
                        zone.is_null() ? Json("America/Bogota") : zone,
                        duration.is_null() ? Json(30) : duration});
}

// Matching the owner as well as the id keeps a row that belongs to another user from being merged
// with this task.
bool sameRow(const Json &row, const QString &id, const QString &userId) {
    return DurableQueue::fieldValue(row, "id") == Json(id) && DurableQueue::fieldValue(row, "userId") == Json(userId);
}

// The merge and the quarantine both index and iterate these two lists without further checks, so a
// snapshot must pass here first.
bool usableSnapshot(const std::optional<Json> &stored) {
    return stored && stored->is_object() && DurableQueue::fieldValue(*stored, "tasks").is_array() &&
           DurableQueue::fieldValue(*stored, "calendarItems").is_array();
}

[[noreturn]] void receiptFailure(const char *text) { throw StateError(QString::fromUtf8(text)); }

// Lets a plain lambda that must return a task report failure. The co_return is never reached, but
// it makes this a coroutine, so the exception is held in the task and surfaces where the task is
// awaited rather than at the call.
QCoro::Task<> sessionChangedStep() {
    receiptFailure("Sesión cambiada.");
    co_return;
}

} // namespace

// The epoch alone shows a session change; the user id is compared too, because the scope and
// ownership tests of the receipt were built from that id.
bool ZidurezController::_receiptSessionHolds(const QPointer<ZidurezController> &self, qint64 epoch,
                                             const QString &userId) const {
    return _alive(self, epoch) && m_session.user && m_session.user->id() == userId;
}

// Finds the task only while it is in memory, still has the expected owner and may be edited. It
// returns a copy, which stays valid when the shared list is replaced during a later await.
std::optional<TaskItem> ZidurezController::_receiptTask(const QString &taskId, const QString &ownerId) const {
    const std::vector<TaskItem> &tasks = m_data.tasks;
    const auto found = std::find_if(tasks.begin(), tasks.end(), [&](const TaskItem &t) { return t.id() == taskId; });
    if (found == tasks.end() || found->userId() != ownerId || !canEditTask(*found))
        return std::nullopt;
    return *found;
}

// Brings the stored snapshot in line with lost access before the caller reports failure. If the
// task is gone from memory or has another owner, its rows leave both lists; if it is merely no
// longer editable, they stay. The snapshot must already hold both lists as arrays.
QCoro::Task<> ZidurezController::_quarantineReceiptTask(Json snapshot, QString taskId, QString ownerId,
                                                        WorkspaceScope scope) {
    const std::vector<TaskItem> &tasks = m_data.tasks;
    const auto found = std::find_if(tasks.begin(), tasks.end(), [&](const TaskItem &t) { return t.id() == taskId; });
    const bool drop = found == tasks.end() || found->userId() != ownerId;
    for (const char *list : {"tasks", "calendarItems"}) {
        Json kept = Json::array();
        for (Json row : snapshot[list]) {
            if (DurableQueue::fieldValue(row, "id") != Json(taskId)) {
                kept.push_back(std::move(row));
                continue;
            }
            if (drop)
                continue;
            // In the case where the row is kept, the calendar entry is made read-only while the
            // task row stays as it was.
            if (std::string_view(list) == "calendarItems" && row.is_object())
                row["canEdit"] = false;
            kept.push_back(std::move(row));
        }
        snapshot[list] = std::move(kept);
    }
    // The local shared pointer keeps the store alive across the await, even if the controller's
    // member is replaced meanwhile.
    std::shared_ptr<WorkspaceStore> store = m_workspaceStore;
    auto write = store->writeAtomic(scope, kScheduleSnapshotSlot, std::move(snapshot));
    co_await std::move(write);
}

// Validates the receipt before anything is touched: it needs a store, an origin, a user, and a
// server row with the same task id, an owner and a readable updatedAt. Failures are thrown to the
// caller, and the merge itself is left to _applyScheduleReceiptStep.
QCoro::Task<> ZidurezController::applyScheduleReceipt(QString taskId, Json receipt) {
    receipt = parseJson(toQString(jsonText(receipt)));
    const qint64 epoch = m_session.sessionEpoch;
    const QPointer<ZidurezController> self(this);
    const Json server = DurableQueue::fieldValue(receipt, "serverReceipt");
    if (!m_workspaceStore || !m_workspaceOrigin || !m_session.user || !server.is_object() ||
        DurableQueue::fieldValue(server, "id") != Json(taskId) || !DurableQueue::fieldValue(server, "updatedAt").is_string() ||
        !DurableQueue::fieldValue(server, "userId").is_string())
        receiptFailure("Recibo de horario inválido.");
    const std::optional<DateTime> confirmedAt = scheduleTimeOf(server);
    if (!confirmedAt)
        receiptFailure("Versión de horario inválida.");
    const QString userId = m_session.user->id();
    const WorkspaceScope scope{*m_workspaceOrigin, userId};

    auto flush = flushSnapshot();
    co_await std::move(flush);
    // The flush may suspend for a while, and the scope was built for the user seen before it.
    // Queuing the step for another session would mix two users' data.
    if (!_receiptSessionHolds(self, epoch, userId))
        receiptFailure("Sesión cambiada.");
    ZidurezController *controller = this;
    // The lambda is not a coroutine itself: it passes its captures as by-value parameters, so the
    // step's frame owns copies and does not depend on the lambda's lifetime. The guard is tested
    // before the raw controller pointer is used, since the step may start after the controller is
    // gone.
    auto step = [controller, self, taskId, receipt, epoch, userId, scope, confirmedAt]() -> QCoro::Task<> {
        if (!self)
            return sessionChangedStep();
        return controller->_applyScheduleReceiptStep(taskId, receipt, *confirmedAt, epoch, userId, scope);
    };
    auto run = m_snapshot.snapshotChain.run(std::move(step));
    co_await std::move(run);
}

// Works as an optimistic transaction: it notes localRevision, merges, writes the snapshot, and
// publishes to memory only if the revision is still the same. Otherwise it starts over from a new
// read.
QCoro::Task<> ZidurezController::_applyScheduleReceiptStep(QString taskId, Json receipt, DateTime confirmedAt,
                                                           qint64 epoch, QString userId, WorkspaceScope scope) {
    const QPointer<ZidurezController> self(this);
    const Json server = DurableQueue::fieldValue(receipt, "serverReceipt");
    const Json ownerValue = DurableQueue::fieldValue(server, "userId");
    const QString ownerId = ownerValue.is_string() ? jsonString(ownerValue) : QString();
    std::shared_ptr<WorkspaceStore> store = m_workspaceStore;
    const Json draftBase = DurableQueue::fieldValue(DurableQueue::fieldValue(receipt, "formDraft"), "base");

    for (int attempt = 0;; ++attempt) {
        // Attempts 0 to 3 do the work; the fifth pass stops here, so constant local changes cannot
        // keep the step looping.
        if (attempt >= 4)
            receiptFailure("La copia local cambió durante la confirmación.");
        if (!_receiptSessionHolds(self, epoch, userId))
            receiptFailure("Sesión cambiada.");
        // Even without access the stored copy is corrected before the failure is thrown, or the
        // snapshot would go on offering the task as editable.
        if (!_receiptTask(taskId, ownerId)) {
            auto read = store->read(scope, kScheduleSnapshotSlot);
            std::optional<Json> stored = co_await std::move(read);
            if (!_receiptSessionHolds(self, epoch, userId))
                receiptFailure("Sesión cambiada.");
            if (usableSnapshot(stored)) {
                auto quarantine = _quarantineReceiptTask(std::move(*stored), taskId, ownerId, scope);
                co_await std::move(quarantine);
            }
            receiptFailure("Acceso cambiado.");
        }

        // Taken before the read, so that a change to memory made while the store is being read is
        // noticed below.
        const qint64 revision = m_data.localRevision;
        auto read = store->read(scope, kScheduleSnapshotSlot);
        std::optional<Json> stored = co_await std::move(read);
        if (!_receiptSessionHolds(self, epoch, userId))
            receiptFailure("Sesión cambiada.");
        if (!usableSnapshot(stored))
            receiptFailure("Copia local no disponible.");
        // Looked up again because the earlier check predates the read. The copy is what the rest
        // of this attempt merges with.
        std::optional<TaskItem> memory = _receiptTask(taskId, ownerId);
        if (!memory) {
            auto quarantine = _quarantineReceiptTask(*stored, taskId, ownerId, scope);
            co_await std::move(quarantine);
            receiptFailure("Acceso cambiado.");
        }
        if (m_data.localRevision != revision)
            continue;

        // The task row: the newer of the stored and the in-memory copy.
        const Json inMemory = _taskJson(*memory);
        // The merge edits copies of both lists; *stored stays untouched and can still be handed to
        // the quarantine if access is lost.
        Json tasks = (*stored)["tasks"];
        Json calendar = (*stored)["calendarItems"];
        auto storedRow = std::find_if(tasks.begin(), tasks.end(),
                                      [&](const Json &row) { return sameRow(row, taskId, memory->userId()); });
        if (storedRow == tasks.end())
            receiptFailure("Tarea no disponible en copia local.");
        // On equal or missing times the in-memory row is taken, since laterThan is strict.
        Json row = laterThan(scheduleTimeOf(*storedRow), scheduleTimeOf(inMemory)) ? *storedRow : inMemory;

        const bool draftMatches = draftBase.is_object() && comparableSchedule(draftBase) == comparableSchedule(row);
        const std::optional<DateTime> rowTime = scheduleTimeOf(row);
        // The receipt applies to an older or undated row. With equal times it applies only if the
        // draft started from the schedule the row still has. For a receipt of 10:00, a row of
        // 09:59 takes it, a row of 10:00 takes it if the draft base matches, and a row of 10:01
        // keeps its own schedule.
        if (!rowTime || rowTime->isBefore(confirmedAt) || (rowTime->isAtSameMomentAs(confirmedAt) && draftMatches))
            copySchedule(row, server);

        // The newest schedule wins: the stored calendar entry, then the one shown.
        auto storedEntry = std::find_if(calendar.begin(), calendar.end(),
                                        [&](const Json &entry) { return sameRow(entry, taskId, memory->userId()); });
        const bool hadEntry = storedEntry != calendar.end();
        std::vector<Json> candidates;
        if (hadEntry)
            candidates.push_back(*storedEntry);
        std::optional<CalendarItem> shownEntry;
        for (const CalendarItem &item : static_cast<const std::vector<CalendarItem> &>(m_data.calendarItems)) {
            if (item.id() == taskId && item.userId() == memory->userId()) {
                shownEntry = item;
                break;
            }
        }
        if (shownEntry)
            candidates.push_back(shownEntry->toJson());
        // Each candidate is compared with the row as it stands after the previous one. With the
        // row at 10:00, the stored entry at 10:05 and the shown one at 10:03, the stored schedule
        // is copied and the shown one then loses.
        for (const Json &candidate : candidates) {
            if (laterThan(scheduleTimeOf(candidate), scheduleTimeOf(row)))
                copySchedule(row, candidate);
        }

        // Capabilities come from memory even if the stored row was the newer one, because only the
        // schedule and content are judged by updatedAt. They become null if memory has none.
        row["stateCapabilities"] = inMemory.value("stateCapabilities", Json());
        // Runs after the schedules are merged and before the calendar entry is filled, so the task
        // row and its entry carry the same values.
        if (m_sync.queue)
            row = m_sync.queue->overlay(PendingKind::task, taskId, row);
        *storedRow = row;

        // Starting from the stored entry preserves fields that are not copied from the task below.
        Json entry = hadEntry && storedEntry->is_object() ? *storedEntry : Json::object();
        entry["id"] = memory->id();
        entry["userId"] = memory->userId();
        entry["title"] = DurableQueue::fieldValue(row, "title");
        entry["status"] = DurableQueue::fieldValue(row, "status");
        for (const char *key : {"dueDate", "dueTime", "dueTimeZone", "calendarDurationMinutes", "updatedAt", "groupId",
                                "sprintId", "assigneeUserIds", "assignees", "tagIds"})
            entry[key] = DurableQueue::fieldValue(row, key);
        const bool owned = memory->userId() == userId;
        const bool calendarComplete = !m_data.calendarError && !m_data.calendarTruncated;
        // The entry on screen decides first. Without it, a stored entry becomes read-only, and a
        // new one is editable only for the owner's own task in a calendar loaded without error or
        // truncation.
        if (shownEntry)
            entry["canEdit"] = shownEntry->canEdit();
        else
            entry["canEdit"] = !hadEntry && owned && calendarComplete;
        bool appended = false;
        if (hadEntry) {
            *storedEntry = entry;
        } else if (!DurableQueue::fieldValue(row, "dueDate").is_null() && owned && calendarComplete &&
                   DurableQueue::fieldValue(*stored, "calendarError").is_null()) {
            calendar.push_back(entry);
            appended = true;
        }

        // Read back before anything is written: a row this client cannot read is not stored.
        std::optional<TaskItem> written;
        std::optional<CalendarItem> writtenEntry;
        try {
            written = TaskItem::fromJson(row);
            if (hadEntry || appended)
                writtenEntry = CalendarItem::fromJson(entry);
        } catch (const std::exception &) {
            receiptFailure("Copia local no disponible.");
        }

        if (!_receiptSessionHolds(self, epoch, userId))
            receiptFailure("Sesión cambiada.");
        if (!_receiptTask(taskId, ownerId)) {
            auto quarantine = _quarantineReceiptTask(*stored, taskId, ownerId, scope);
            co_await std::move(quarantine);
            receiptFailure("Acceso cambiado.");
        }
        if (m_data.localRevision != revision)
            continue;
        // Copying the whole snapshot carries its other keys through the atomic write unchanged.
        Json next = *stored;
        next["tasks"] = std::move(tasks);
        next["calendarItems"] = std::move(calendar);
        auto write = store->writeAtomic(scope, kScheduleSnapshotSlot, next);
        co_await std::move(write);
        if (!_receiptSessionHolds(self, epoch, userId))
            receiptFailure("Sesión cambiada.");
        if (!_receiptTask(taskId, ownerId)) {
            auto quarantine = _quarantineReceiptTask(std::move(next), taskId, ownerId, scope);
            co_await std::move(quarantine);
            receiptFailure("Acceso cambiado.");
        }
        // The snapshot is already written here, but memory has moved on. Publishing would
        // overwrite that newer change, so the next attempt reads the written snapshot back and
        // merges it with the current memory.
        if (m_data.localRevision != revision)
            continue;

        // Nothing suspends from here to the end, so tasks, calendar and revision change together.
        // The lists are copied and swapped, which leaves earlier holders of the shared list with
        // their old contents.
        std::vector<TaskItem> nextTasks = m_data.tasks.toVector();
        for (TaskItem &t : nextTasks) {
            if (t.id() == taskId)
                t = *written;
        }
        m_data.tasks = SharedList<TaskItem>(std::move(nextTasks));
        if (writtenEntry) {
            std::vector<CalendarItem> items = m_data.calendarItems.toVector();
            bool replaced = false;
            for (CalendarItem &item : items) {
                if (item.id() == taskId) {
                    item = *writtenEntry;
                    replaced = true;
                }
            }
            // A stored entry may exist without one on screen, or one was just appended; in both
            // cases it has to be added.
            if (!replaced)
                items.push_back(*writtenEntry);
            m_data.calendarItems = SharedList<CalendarItem>(std::move(items));
        } else if (shownEntry) {
            // The stored calendar does not carry the task, but the one shown does: it follows the task.
            _patchCalendarFromTask(*written);
        }
        // The raised revision tells other work that compares it across an await that its view of
        // the lists is out of date.
        ++m_data.localRevision;
        _notify();
        co_return;
    }
}

namespace {

// The optional status travels with the exception; resolveConflict shows only the message to the
// user.
[[noreturn]] void conflictFailure(const QString &message, std::optional<int> status = std::nullopt) {
    throw ZidurezException(message, status);
}

// Keeps an id within one path segment or query value: "a/b" becomes "a%2Fb".
QString encoded(const QString &id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }

// Owner, group and sprint are compared together; a change in one of them means that the
// permissions checked earlier may no longer apply.
bool samePlace(const TaskItem &a, const TaskItem &b) {
    return a.userId() == b.userId() && a.groupId() == b.groupId() && a.sprintId() == b.sprintId();
}

} // namespace

// Claims a task for scheduling. A refusal changes nothing and notifies nobody; success records the
// id in schedulingTaskIds before listeners are told.
bool ZidurezController::beginTaskSchedule(const TaskItem &task) {
    const QString &id = task.id();
    if (!canEditTask(task) || m_sync.offline || m_sync.refreshing || m_sync.guardedActionRunning ||
        m_sync.pendingTaskIds.contains(id) || scheduleTaskBlocked(id))
        return false;
    if (m_sync.queue) {
        const std::vector<PendingOperation> ops = m_sync.queue->operations();
        // Any queued task operation for this id blocks a new schedule, whatever its phase, so that
        // two changes to one task do not overlap.
        if (std::any_of(ops.begin(), ops.end(), [&](const PendingOperation &op) { return op.isTask() && op.resourceId() == id; }))
            return false;
    }
    m_sync.schedulingTaskIds.insert(id);
    _notify();
    return true;
}

QCoro::Task<> ZidurezController::clearScheduleDraftReceipt(QString taskId, std::optional<Json> draft) {
    auto clear = _clearAcknowledgedEntityDraft(QStringLiteral("task-schedule"), taskId, std::move(draft),
                                               m_session.sessionEpoch);
    co_await std::move(clear);
}

// A document is judged by its id alone, while a task needs a local copy; an unknown task is
// refused.
bool ZidurezController::_mayReviewConflict(const QString &kind, const QString &resourceId,
                                           const std::optional<TaskItem> &task) const {
    if (kind == QLatin1String("document"))
        return canEditDocument(resourceId);
    return task && canEditTask(*task);
}

// Builds what the user reviews: the queued draft next to a fresh server copy. It changes no local
// state, and resolveConflict calls it again to see whether the reviewed version still stands.
QCoro::Task<Json> ZidurezController::conflictViewFor(QString operationId) {
    const qint64 epoch = m_session.sessionEpoch;
    const QPointer<ZidurezController> self(this);
    std::shared_ptr<DurableQueue> queue = m_sync.queue;
    std::shared_ptr<ZidurezApiClient> client = _sharedApiClient();
    if (!queue || !client)
        conflictFailure(tr("Sync isn't available."));
    std::vector<PendingOperation> matches;
    for (PendingOperation &op : queue->operations()) {
        if (op.id() == operationId && op.phase() == PendingPhase::conflict && !op.isAction())
            matches.push_back(std::move(op));
    }
    // Exactly one operation must match. None means that the conflict was already settled, and
    // several would leave it unclear which draft is meant.
    if (matches.size() != 1)
        conflictFailure(tr("The conflict isn't available."), 404);
    const PendingOperation op = matches.front();
    const QString kind = op.isDocument() ? QStringLiteral("document") : QStringLiteral("task");
    const QString resourceId = op.resourceId();
    const std::optional<TaskItem> task = copyById(m_data.tasks, resourceId);
    if (!_mayReviewConflict(kind, resourceId, task))
        conflictFailure(tr("Permission to review this resource hasn't been confirmed."), 403);

    const QString path = (op.isDocument() ? QStringLiteral("/api/documents/") : QStringLiteral("/api/tasks/")) + encoded(resourceId);
    auto request = client->request(QStringLiteral("GET"), path);
    const Json remote = co_await std::move(request);
    if (!_alive(self, epoch))
        conflictFailure(tr("Your session changed."), 409);
    // Rights may have been withdrawn while the request was under way, so they are asked for again
    // before the remote content is handed out.
    if (!_mayReviewConflict(kind, resourceId, task))
        conflictFailure(tr("Your access changed during the check."), 403);
    if (!remote.is_object() || DurableQueue::fieldValue(remote, "id") != Json(resourceId))
        conflictFailure(tr("Couldn't check the resource."));
    // Documents are versioned by an integer and tasks by a timestamp string. Another type is
    // refused, since resolveConflict compares this value for equality.
    const Json version = DurableQueue::fieldValue(remote, op.isDocument() ? "contentRevision" : "updatedAt");
    if (op.isDocument() ? !version.is_number_integer() : !version.is_string())
        conflictFailure(tr("Couldn't check the remote version."));
    co_return Json{{"operationId", operationId}, {"resourceId", resourceId}, {"kind", kind},
                   {"draft", queue->conflictDraft(operationId)}, {"remote", remote}, {"version", version}};
}

// Returns true only after the queue accepted the choice and the lists were updated. Failures while
// the session lives end up in errorMessage; after a session change the result is a silent false.
QCoro::Task<bool> ZidurezController::resolveConflict(QString operationId, Json version, QString choice,
                                                     std::optional<Json> shownDraft) {
    std::shared_ptr<DurableQueue> queue = m_sync.queue;
    const bool reapply = choice == QLatin1String("reapply");
    if (!queue || (!reapply && choice != QLatin1String("reload"))) {
        m_session.errorMessage = tr("There's no conflict available.");
        _notify();
        co_return false;
    }
    const qint64 epoch = m_session.sessionEpoch;
    const QPointer<ZidurezController> self(this);
    try {
        auto viewing = conflictViewFor(operationId);
        const Json view = co_await std::move(viewing);
        // The resource is fetched again, so a choice made on version 7 is refused when the server
        // now answers 8.
        if (!_alive(self, epoch) || DurableQueue::fieldValue(view, "version") != version)
            conflictFailure(tr("The resource changed; review it again."), 409);
        const Json remote = DurableQueue::fieldValue(view, "remote");
        const bool document = DurableQueue::fieldValue(view, "kind") == Json("document");
        const QString resourceId = jsonString(DurableQueue::fieldValue(view, "resourceId"));
        const Json draft = DurableQueue::fieldValue(view, "draft");
        // Typing saved after the review was drawn would otherwise be sent, or thrown away, unseen.
        if (shownDraft && *shownDraft != draft)
            conflictFailure(tr("The resource changed; review it again."), 409);
        _markLocal(resourceId);
        // Only a reapplied task draft can carry assignees or tags that need checking against the
        // server. Documents and reloads skip this.
        if (reapply && !document) {
            auto validation = _validateTaskConflictReapply(resourceId, remote, draft, epoch, queue, operationId);
            co_await std::move(validation);
        }
        // The validation may have waited on the network. A replaced queue belongs to a different
        // state, and resolving in the old one would not reach it.
        if (!_alive(self, epoch) || m_sync.queue != queue)
            co_return false;
        // Taken after validation, so stillValid compares against the place in which the
        // permissions were last confirmed.
        const std::optional<TaskItem> baseline = document ? std::nullopt : copyById(m_data.tasks, resourceId);
        ZidurezController *controller = this;
        // Lets the queue ask whether the decision still holds while it resolves. The guard comes
        // first, as the controller pointer may dangle. Reloads and documents need only the same
        // session and queue; a reapplied task must also keep its place and the rights for the
        // assignee or tag fields in the draft.
        std::function<bool()> stillValid = [self, controller, epoch, queue, reapply, document, resourceId, baseline, draft] {
            if (!self || controller->m_session.disposed || epoch != controller->m_session.sessionEpoch ||
                controller->m_sync.queue != queue)
                return false;
            if (!reapply || document)
                return true;
            const std::optional<TaskItem> current = copyById(controller->m_data.tasks, resourceId);
            if (!current || !baseline || !samePlace(*current, *baseline))
                return false;
            if (draft.is_object() && draft.contains("assigneeUserIds") && !controller->canAssignTask(*current))
                return false;
            if (draft.is_object() && draft.contains("tagIds") && !controller->canEditTaskTags(*current))
                return false;
            return true;
        };
        // The draft the choice was made on, whichever the choice: the queue refuses when a write
        // committed since then changed it, instead of sending or dropping that write unseen.
        auto resolving = queue->resolveConflict(operationId, std::optional<Json>(draft), choice, remote, stillValid);
        co_await std::move(resolving);
        if (!_alive(self, epoch))
            co_return false;

        // The local row is built from the server copy with the queue's view laid over it after
        // resolving, so it reflects the queue as the choice left it.
        const Json row = queue->overlay(document ? PendingKind::document : PendingKind::task, resourceId, remote);
        if (document) {
            const TaskDocument resolved = TaskDocument::fromJson(row);
            std::vector<TaskDocument> documents = m_data.documents.toVector();
            for (TaskDocument &d : documents) {
                if (d.id() == resourceId)
                    d = resolved;
            }
            m_data.documents = SharedList<TaskDocument>(std::move(documents));
        } else {
            const TaskItem resolved = TaskItem::fromJson(row);
            std::vector<TaskItem> tasks = m_data.tasks.toVector();
            for (TaskItem &t : tasks) {
                if (t.id() == resourceId)
                    t = resolved;
            }
            m_data.tasks = SharedList<TaskItem>(std::move(tasks));
            _patchCalendarFromTask(resolved);
        }
        ++m_data.localRevision;
        // The sync error field doubles as a notice here: a reapplied draft is saved but not yet
        // sent, which the flush started below takes care of.
        if (reapply)
            m_sync.syncError = tr("Draft saved; waiting to sync.");
        else
            m_sync.syncError.reset();
        _notify();
        if (reapply)
            _start(_flushDurable(epoch));
        co_return true;
    } catch (const ZidurezException &error) {
        if (self && _alive(self, epoch)) {
            m_session.errorMessage = error.message();
            _notify();
        }
    } catch (...) {
        // Other exceptions, such as JSON errors, get a general message instead of their internal
        // text.
        if (self && _alive(self, epoch)) {
            m_session.errorMessage = tr("Couldn't resolve the conflict.");
            _notify();
        }
    }
    co_return false;
}

// Checks the assignee and tag lists of a draft against the server's current catalogs before it is
// queued again. It returns normally if all values are available and throws otherwise; a draft with
// neither field costs no request.
QCoro::Task<> ZidurezController::_validateTaskConflictReapply(QString taskId, Json remote, Json draft, qint64 epoch,
                                                              std::shared_ptr<DurableQueue> queue, QString operationId) {
    QStringList keys;
    for (const char *key : {"assigneeUserIds", "tagIds"}) {
        if (draft.is_object() && draft.contains(key))
            keys << QString::fromLatin1(key);
    }
    if (keys.isEmpty())
        co_return;
    std::shared_ptr<ZidurezApiClient> client = _sharedApiClient();
    if (!client)
        conflictFailure(tr("Couldn't check the permissions."));
    const std::optional<TaskItem> start = copyById(m_data.tasks, taskId);
    // The server's owner must match the local one, because the permission checks below work on the
    // local task.
    if (!start || DurableQueue::fieldValue(remote, "userId") != Json(start->userId()))
        conflictFailure(tr("The task is no longer available."), 403);
    const QPointer<ZidurezController> self(this);
    // Kept as text so that the draft in the queue can be compared after each request; typing saved
    // meanwhile would make the checked values outdated.
    const std::string draftText = jsonText(draft);

    for (const QString &key : keys) {
        const bool tags = key == QLatin1String("tagIds");
        const Json values = draft[key.toStdString()];
        if (!validTagIds(values))
            conflictFailure(tr("Check the selected values."));
        auto permitted = [&](const std::optional<TaskItem> &task) {
            return task && (tags ? canEditTaskTags(*task) : canAssignTask(*task));
        };
        if (!permitted(copyById(m_data.tasks, taskId)))
            conflictFailure(tr("You no longer have permission to apply this change."), 403);

        const QString path = tags ? QStringLiteral("/api/tags") : QStringLiteral("/api/shares/assignees?taskId=") + encoded(taskId);
        Json answer;
        try {
            auto request = client->request(QStringLiteral("GET"), path);
            answer = co_await std::move(request);
        } catch (const ZidurezException &error) {
            // A refused assignee request also corrects local state: 403 withdraws only the assign
            // right, while 404 treats the task as gone. The exception then goes on, so the
            // conflict stays unresolved.
            if (!tags && self && _alive(self, epoch) && (error.status() == 403 || error.status() == 404))
                invalidateTaskAssignment(taskId, error.status() == 404);
            throw;
        }

        // The response may arrive in another session, after a queue change or after the task
        // moved, so each condition is tested again for each catalog.
        bool unchanged = _alive(self, epoch) && m_sync.queue == queue;
        if (unchanged) {
            const std::optional<TaskItem> current = copyById(m_data.tasks, taskId);
            unchanged = current && samePlace(*current, *start) && permitted(current);
        }
        if (unchanged) {
            // Reading the draft can throw, for instance when the conflict no longer exists; that
            // counts as a change.
            try {
                unchanged = jsonText(queue->conflictDraft(operationId)) == draftText;
            } catch (const std::exception &) {
                unchanged = false;
            }
        }
        if (!unchanged)
            conflictFailure(tr("Your access or the draft changed; review again."), 409);

        QSet<QString> ids;
        bool readable = answer.is_array();
        if (readable) {
            for (const Json &element : answer) {
                const Json id = DurableQueue::fieldValue(element, "id");
                // One malformed element, or a tag owned by someone else, rejects the whole answer
                // instead of being skipped, so no decision rests on a partly readable catalog.
                if (!element.is_object() || !id.is_string() ||
                    (tags && DurableQueue::fieldValue(element, "userId") != Json(m_session.user ? m_session.user->id() : QString()))) {
                    readable = false;
                    break;
                }
                ids.insert(jsonString(id));
            }
        }
        if (!readable)
            conflictFailure(tr("Couldn't check the catalog."));
        for (const Json &value : values) {
            // With a draft of [a, b] and a catalog of a and c, b stops the reapply; values are not
            // dropped silently.
            if (!ids.contains(jsonString(value)))
                conflictFailure(tags ? tr("Some tags aren't available; check your selection.")
                                     : tr("Some assignees don't have access; check your selection."));
        }
    }
}

// Removes the cached capabilities even if the calendar has no such entry; the early return merely
// avoids rebuilding an unchanged list. Callers do the notifying.
void ZidurezController::_revokeTaskEdit(const QString &taskId) {
    m_access.taskCapabilities.remove(taskId);
    const std::vector<CalendarItem> &items = m_data.calendarItems;
    if (std::none_of(items.begin(), items.end(), [&](const CalendarItem &item) { return item.id() == taskId; }))
        return;
    std::vector<CalendarItem> next;
    next.reserve(items.size());
    for (const CalendarItem &item : items) {
        if (item.id() != taskId) {
            next.push_back(item);
            continue;
        }
        // The entry is rebuilt from its fields rather than changed in place. The custom status is
        // cleared together with the edit right, while the other fields remain.
        CalendarItem::Fields f = item.fields();
        f.canEdit = false;
        f.customStatusId.reset();
        f.customStatus.reset();
        next.emplace_back(std::move(f));
    }
    m_data.calendarItems = SharedList<CalendarItem>(std::move(next));
}

// Rights are revoked before the optional removal, and listeners are notified once, after both, so
// they do not see a half-applied state.
void ZidurezController::invalidateFocusTaskAccess(const QString &taskId, bool remove) {
    _revokeTaskEdit(taskId);
    if (remove)
        _dropTaskLocal(taskId);
    _notify();
}

// A task that is gone loses all access and its local copy; otherwise only canAssign is turned off
// and editing stays as it was. Without cached capabilities there is nothing to change, but
// listeners are still notified.
void ZidurezController::invalidateTaskAssignment(const QString &taskId, bool gone) {
    if (gone) {
        invalidateFocusTaskAccess(taskId, true);
        return;
    }
    if (auto it = m_access.taskCapabilities.find(taskId); it != m_access.taskCapabilities.end() && it->is_object())
        (*it)["canAssign"] = false;
    _notify();
}

} // namespace zidurez
