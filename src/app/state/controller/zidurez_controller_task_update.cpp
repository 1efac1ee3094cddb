// Changing an existing task: field patches, status and subtask status, and the batched text saves of
// inline fields. Against the server a change goes into the durable queue and shows at once; in the
// demo workspace the repository performs it while the task is held for that one write.

#include "app/data/durable_queue.h"
#include "app/data/repository.h"
#include "app/data/zidurez_exception.h"
#include "app/state/controller/controller_errors.h"
#include "app/state/controller/controller_lookup.h"
#include "app/state/controller/zidurez_controller.h"

#include <QCoreApplication>

namespace zidurez {

namespace {

// Keys whose direct write changes what other lists show: the workspace is loaded again after it.
bool needsReload(const Json &fields) {
    for (const char *key : {"dueDate", "recurrence", "assigneeUserIds", "tagIds", "status", "customStatusId",
                            "groupId", "sprintId", "userId"}) {
        // The test is for the key's presence alone, so {"dueDate": null} counts as much as a new
        // date, while {"title": "A"} falls through to false.
        if (fields.contains(key))
            return true;
    }
    return false;
}

// An absent value becomes an explicit JSON null, so the key still appears in the patch and in the
// expected values, where "no custom status" must be stated rather than left out.
Json optionalJson(const std::optional<QString> &value) { return value ? Json(value->toStdString()) : Json(nullptr); }

// Works on a copy and swaps in the task wherever the id matches. A task whose id isn't in the list
// is not appended: the result then holds the same rows as before.
SharedList<TaskItem> withTaskReplaced(const SharedList<TaskItem> &list, const TaskItem &task) {
    std::vector<TaskItem> next = list.toVector();
    for (TaskItem &t : next) {
        if (t.id() == task.id())
            t = task;
    }
    return SharedList<TaskItem>(std::move(next));
}

} // namespace

// Looks for the row under the resolved id first and under the given id second. With an id "tmp"
// that resolves to "42", the row "42" wins if the list has both. With neither there, the caller's
// own task comes back. The result is a copy, so it outlives a later replacement of the list.
TaskItem ZidurezController::_liveTask(const TaskItem &task) const {
    const QString resolved = resolveTaskId(task.id());
    const std::vector<TaskItem> &tasks = m_data.tasks;
    for (const QString &id : {resolved, task.id()}) {
        const auto found = std::find_if(tasks.begin(), tasks.end(), [&](const TaskItem &t) { return t.id() == id; });
        if (found != tasks.end())
            return *found;
    }
    return task;
}

// A running refresh blocks writes only without an API client, where the repository is written
// directly. With a client the change goes to the queue and needn't wait for the refresh.
bool ZidurezController::_taskWritesBusy() const {
    return m_sync.guardedActionRunning || !m_sync.guardedKeysInFlight.isEmpty() ||
           (!_apiClient() && m_sync.refreshing);
}

// Adds the two per-task holds to the general one: a write of this task still running, and an
// earlier write whose outcome is unknown. updateTask refuses on it, and _drainTaskText waits on it
// before sending a batch.
bool ZidurezController::_taskTextBlocked(const QString &taskId) const {
    return _taskWritesBusy() || m_sync.pendingTaskIds.contains(taskId) || m_sync.uncertainTaskIds.contains(taskId);
}

// ---- updateTask -----------------------------------------------------------------------------------

QCoro::Task<bool> ZidurezController::updateTask(TaskItem task, TaskPatch patch) {
    auto refuse = [this](const QString &message) {
        m_session.errorMessage = message;
        _notify();
        return false;
    };
    // The patch is a by-value parameter kept in the coroutine frame, so fields stays valid across
    // the awaits below.
    const Json &fields = patch.fields();
    if (scheduleTaskBlocked(task.id()))
        co_return refuse(tr("Review the pending schedule before editing this task."));
    if (fields.contains("tagIds") && !canWriteTaskTags(task))
        co_return refuse(tr("Permission to edit tags hasn't been confirmed, or the catalog isn't available."));
    if (fields.contains("assigneeUserIds") && !canAssignTask(task))
        co_return refuse(tr("Permission to assign people hasn't been confirmed."));
    // Queued focus time for the same task would compete with a directly set total, so the edit is
    // refused while the queue still holds some.
    if (fields.contains("timerElapsed") && m_sync.queue && m_sync.queue->hasFocusTimeForTask(task.id()))
        co_return refuse(tr("Review the pending time before changing it."));
    if (_taskTextBlocked(task.id()))
        co_return refuse(tr("Refresh and review the task before continuing."));
    if (!canEditTask(task))
        co_return refuse(tr("Edit permission for this task hasn't been confirmed."));

    // With a client the result is that of _enqueueTask: true means the change is stored on this
    // device, not that the server has accepted it.
    if (_apiClient()) {
        Json body;
        // The body is prepared before anything is stored or marked, so a patch that can't be
        // expressed leaves only an error message behind.
        try {
            body = taskPatchBody(task, patch);
        } catch (const ZidurezException &error) {
            co_return refuse(error.message());
        } catch (...) {
            co_return refuse(tr("Couldn't prepare the change."));
        }
        // The queue gets the raw fields as the change, and from the prepared body only the values
        // the change expects to find.
        auto enqueue = _enqueueTask(task, fields, DurableQueue::fieldValue(body, "expectedFields"));
        co_return co_await std::move(enqueue);
    }

    // The controller may be destroyed or the session may change during an await. self and epoch
    // are taken before the first one, and _alive is asked after each before members are touched
    // again.
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    const auto create = m_creates.directCreates.constFind(task.id());
    if (create != m_creates.directCreates.constEnd()) {
        // The completion is copied out of the hash because the iterator may no longer be valid
        // once the coroutine resumes.
        SharedCompletion<std::optional<Json>> created = *create;
        co_await created;
        if (!_alive(self, epoch))
            co_return false;
    }
    // A creation confirmed by now is written under the server's id.
    task = _liveTask(task);
    // Read after _liveTask, so the hold, the uncertain mark and the release all use the same,
    // current id.
    const QString id = task.id();
    m_sync.pendingTaskIds.insert(id);
    m_session.errorMessage.reset();
    _notify();

    bool result = false;
    std::exception_ptr error;
    try {
        _markLocal(id);
        QStringList keys;
        for (auto it = fields.begin(); it != fields.end(); ++it)
            keys << toQString(it.key());
        _noteAccessMove(keys);
        auto write = m_repository->updateTask(task, patch);
        const TaskItem written = co_await std::move(write);
        if (!_alive(self, epoch))
            co_return false;
        _markLocal(written.id());
        ++m_data.localRevision;
        m_data.tasks = withTaskReplaced(m_data.tasks, written);
        _patchCalendarFromTask(written);
        // The hold ends with the write itself and not with the reload that may follow. The removal
        // further down then finds nothing and serves the failure path.
        m_sync.pendingTaskIds.remove(id);
        _notify();
        if (needsReload(fields)) {
            auto reload = _refresh();
            co_await std::move(reload);
        }
        result = _alive(self, epoch);
    } catch (...) {
        // co_await isn't allowed inside a catch handler, so the exception is kept and reported
        // after the block.
        error = std::current_exception();
    }
    if (!_alive(self, epoch))
        co_return false;
    if (error) {
        if (hasStatus(error, 403))
            _revokeTaskEdit(id);
        // When it can't be told whether the write took effect, the task is marked uncertain, and
        // _taskTextBlocked keeps refusing edits for as long as the mark stays.
        if (const std::optional<ZidurezException> failure = zidurezErrorOf(error); failure && failure->outcomeUnknown())
            m_sync.uncertainTaskIds.insert(id);
        auto report = _writeFailure(error);
        co_await std::move(report);
        if (!_alive(self, epoch))
            co_return false;
    }
    // Every path that still belongs to this session releases the hold here, before the deferred
    // refresh gets its turn. After a failure result is still false.
    m_sync.pendingTaskIds.remove(id);
    _notify();
    _runDeferredRefresh(epoch);
    co_return result;
}

// ---- updateStatus ---------------------------------------------------------------------------------

QCoro::Task<bool> ZidurezController::updateStatus(TaskItem task, QString status, std::optional<QString> customStatusId) {
    auto refuse = [this](const QString &message) {
        m_session.errorMessage = message;
        _notify();
    };
    if (scheduleTaskBlocked(task.id())) {
        refuse(tr("Review the pending schedule before editing this task."));
        co_return false;
    }
    if (!canEditTask(task)) {
        refuse(tr("Edit permission for this task hasn't been confirmed."));
        co_return false;
    }
    // The general hold is reported with a message. A second change to a task whose own write is
    // running is dropped silently just below, so a double click shows no error.
    if (_taskWritesBusy()) {
        refuse(tr("Wait for the update to finish."));
        co_return false;
    }
    if (m_sync.pendingTaskIds.contains(task.id()))
        co_return false;
    if (m_sync.uncertainTaskIds.contains(task.id())) {
        refuse(tr("Refresh the list and check the status before trying again."));
        co_return false;
    }
    // Status and custom status are judged as a pair, against the task as the caller passed it.
    if (!task.allows(status, customStatusId)) {
        refuse(tr("This status change isn't allowed."));
        co_return false;
    }

    if (_apiClient()) {
        // Both keys are sent even if only one changes. Moving to "completed" without a custom
        // status gives {"status": "completed", "customStatusId": null}, which also clears an
        // earlier custom status. As no other key is present, onlyStatusPatch holds and
        // _enqueueTask can use the narrow notification.
        const Json change = {{"status", status.toStdString()}, {"customStatusId", optionalJson(customStatusId)}};
        const Json expected = {{"status", task.status().toStdString()},
                               {"customStatusId", optionalJson(task.customStatusId())}};
        auto enqueue = _enqueueTask(task, change, expected);
        co_return co_await std::move(enqueue);
    }

    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    const QString id = task.id();
    m_sync.pendingTaskIds.insert(id);
    m_session.errorMessage.reset();
    // A status touches its task's rows and the counts that read it, not the rest of the workspace.
    _notifyTaskInPlace(id);
    std::exception_ptr error;
    // Filled once the row has been replaced. It carries the replacement together with the list
    // identity that _notifyTasksReplaced needs, and stays empty if the write throws.
    std::optional<std::pair<TaskReplacement, SharedList<TaskItem>::Identity>> replaced;
    try {
        auto write = m_repository->updateStatus(task, status, customStatusId);
        const TaskItem written = co_await std::move(write);
        if (!_alive(self, epoch))
            co_return false;
        ++m_data.localRevision;
        replaced = _replaceTaskInPlace(written);
        // The calendar keeps what a status change cannot touch: owner, time of day, zone, edit right.
        std::vector<CalendarItem> calendar = m_data.calendarItems.toVector();
        for (CalendarItem &item : calendar) {
            if (item.id() != written.id())
                continue;
            CalendarItem::Fields f = item.fields();
            // Must be compared before the id is overwritten. Going from custom status "a" to "b"
            // gives false, and the stored customStatus, which describes "a", is dropped. Compared
            // after the assignment, the two would look equal and the old one would stay.
            const bool sameCustomStatus = f.customStatusId == written.customStatusId();
            f.title = written.title();
            f.status = written.status();
            f.customStatusId = written.customStatusId();
            if (!sameCustomStatus)
                f.customStatus.reset();
            f.dueDate = written.dueDate();
            f.updatedAt = task.updatedAt();
            // A returned task without a duration leaves the calendar's own duration in place.
            if (written.calendarDurationMinutes())
                f.calendarDurationMinutes = written.calendarDurationMinutes();
            f.groupId = written.groupId();
            f.sprintId = written.sprintId();
            f.assigneeUserIds = written.assigneeUserIds();
            f.assignees = written.assignees();
            f.tagIds = written.tagIds();
            item = CalendarItem(std::move(f));
        }
        m_data.calendarItems = SharedList<CalendarItem>(std::move(calendar));
        std::vector<WorkflowItem> flow = m_data.workflowItems.toVector();
        for (WorkflowItem &item : flow) {
            // Ids are matched within the task type only, so a workflow item of another type with
            // the same id is left alone. The change goes through JSON to keep the item's other
            // fields as they are.
            if (item.workflowType() == u"task" && item.id() == written.id()) {
                Json raw = item.toJson();
                raw["status"] = written.status().toStdString();
                item = WorkflowItem::fromJson(raw);
            }
        }
        m_data.workflowItems = SharedList<WorkflowItem>(std::move(flow));
    } catch (...) {
        error = std::current_exception();
    }
    if (!_alive(self, epoch))
        co_return false;
    if (error) {
        if (hasStatus(error, 403))
            _revokeTaskEdit(id);
        if (const std::optional<ZidurezException> failure = zidurezErrorOf(error); failure && failure->outcomeUnknown())
            m_sync.uncertainTaskIds.insert(id);
        // A 401 goes through the awaited _writeFailure, after which the session may be gone and
        // has to be checked again. Other errors are recorded at once by _failure.
        if (hasStatus(error, 401)) {
            auto report = _writeFailure(error);
            co_await std::move(report);
            if (!_alive(self, epoch))
                co_return false;
        } else {
            _failure(error);
        }
    }
    m_sync.pendingTaskIds.remove(id);
    // Both conditions are needed: an exception thrown after the row was replaced leaves replaced
    // filled and error set. That case takes the full notification, as the calendar or workflow
    // lists may not have followed.
    if (!error && replaced)
        _notifyTasksReplaced({std::move(replaced->first)}, std::move(replaced->second));
    else
        _notify();
    _runDeferredRefresh(epoch);
    co_return !error;
}

// ---- updateSubtaskStatus --------------------------------------------------------------------------

QCoro::Task<bool> ZidurezController::updateSubtaskStatus(TaskItem task, Subtask subtask, QString status) {
    if (!canEditTask(task)) {
        m_session.errorMessage = tr("Edit permission for this task hasn't been confirmed.");
        _notify();
        co_return false;
    }
    static const QStringList statuses = {QStringLiteral("pending"), QStringLiteral("in_progress"),
                                         QStringLiteral("completed"), QStringLiteral("trash")};
    // The subtasks are optional. A task read without them makes known false, so the call is
    // refused instead of sending a list that would lack the others.
    const std::optional<std::vector<Subtask>> &subtasks = task.subtasks();
    const bool known = subtasks && std::any_of(subtasks->begin(), subtasks->end(),
                                               [&](const Subtask &s) { return s.id() == subtask.id(); });
    if (!statuses.contains(status) || !known) {
        m_session.errorMessage = tr("Invalid subtask or status.");
        _notify();
        co_return false;
    }
    // The patch carries the whole list with one row altered: for subtasks a, b, c and a change to
    // b, rows a and c travel unchanged. It has to be complete before task is moved into
    // updateTask, since subtasks refers into that task.
    Json list = Json::array();
    for (const Subtask &s : *subtasks) {
        Json row = s.toJson();
        if (s.id() == subtask.id())
            row["status"] = status.toStdString();
        list.push_back(std::move(row));
    }
    auto write = updateTask(std::move(task), TaskPatch(Json{{"subtasks", std::move(list)}}));
    co_return co_await std::move(write);
}

// ---- text fields ----------------------------------------------------------------------------------

QCoro::Task<bool> ZidurezController::updateTaskText(QString taskId, Json fields) {
    // Fields and waiters are filed under the resolved id, so edits made with the earlier and the
    // confirmed id of one task meet in the same batch.
    const QString key = resolveTaskId(taskId);
    Json &pending = m_content.pendingTaskText[key];
    if (!pending.is_object())
        pending = Json::object();
    if (fields.is_object()) {
        // Later values win key by key. {"title": "A"} followed by {"title": "B", "description":
        // "x"} before the batch is taken is sent as one write with title "B" and description "x".
        for (auto it = fields.begin(); it != fields.end(); ++it)
            pending[it.key()] = it.value();
    }
    SharedCompletion<bool> done;
    // Fields and waiter must be in place before the drain starts, because a QCoro task runs at
    // once up to its first suspension. One drain per key is enough: a running one picks up new
    // entries on its next round.
    m_content.taskTextWaiters[key].push_back(done);
    if (!m_content.taskTextSending.contains(key)) {
        m_content.taskTextSending.insert(key);
        _start(_drainTaskText(key));
    }
    co_return co_await done;
}

QCoro::Task<> ZidurezController::_drainTaskText(QString key) {
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    std::vector<SharedCompletion<bool>> taken;
    try {
        while (_alive(self, epoch)) {
            const auto entry = m_content.pendingTaskText.constFind(key);
            if (entry == m_content.pendingTaskText.constEnd() || !entry->is_object() || entry->empty())
                break;
            // Resolved again on each round, as the task's id may have been confirmed since the key
            // was filed.
            const QString target = resolveTaskId(key);
            auto turn = _waitTextTurn([this, target] { return _taskTextBlocked(target); });
            co_await std::move(turn);
            // A session that ended answered its waiters and dropped their fields already.
            if (!_alive(self, epoch))
                break;
            // Taken only after the wait, so edits typed meanwhile still join this batch. Its
            // waiters are taken in the same step with no await between, so each gets the outcome
            // of the write that carried its fields. Edits arriving during the write form a new
            // entry for the next round.
            const Json batch = m_content.pendingTaskText.take(key);
            taken = m_content.taskTextWaiters.take(key);
            bool outcome = false;
            const std::vector<TaskItem> &tasks = m_data.tasks;
            const auto task = std::find_if(tasks.begin(), tasks.end(), [&](const TaskItem &t) { return t.id() == target; });
            // A task that has left the list can't be written: outcome stays false and its waiters
            // are told so.
            if (task != tasks.end() && batch.is_object() && !batch.empty()) {
                auto write = updateTask(*task, TaskPatch(batch));
                outcome = co_await std::move(write);
            }
            // The waiters are held locally, so they're answered even when the session ended during
            // the write. Clearing them keeps a later exception from answering them a second time.
            answerAll(taken, outcome);
            taken.clear();
        }
    } catch (...) {
        answerAll(taken, false);
        if (_alive(self, epoch))
            m_content.taskTextSending.remove(key);
        throw;
    }
    // A later session may run its own drain of the same task by now.
    if (_alive(self, epoch))
        m_content.taskTextSending.remove(key);
}

} // namespace zidurez
