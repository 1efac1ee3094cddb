// Task writes: the local-first path through the durable queue, and the task helpers every other
// controller area shares (the task's stored form, its calendar mirror, removal from the local lists,
// capability rekeying and the local edit rules).

#include "app/data/durable_queue.h"
#include "app/data/repository.h"
#include "app/data/workspace_codec.h"
#include "app/state/controller/zidurez_controller.h"

#include <QCoreApplication>

namespace zidurez {

namespace {

// Writes of these keys are accepted back only when the server's task names the same owner.
bool ownerMatters(const Json &patch) {
    // Any one of these keys is enough. _enqueueTask then adds the owner to the values the change
    // expects.
    for (const char *key : {"assigneeUserIds", "tagIds", "dueDate", "recurrence"}) {
        if (patch.contains(key))
            return true;
    }
    return false;
}

// The list without the elements `drop` matches; the same list object when there are none.
template <typename T, typename Drop>
SharedList<T> withoutMatches(const SharedList<T> &list, Drop drop, bool &changed) {
    // Checking first keeps an unaffected list as the same object instead of rebuilding an equal
    // one.
    const std::vector<T> &items = list;
    if (std::none_of(items.begin(), items.end(), drop))
        return list;
    std::vector<T> kept;
    kept.reserve(items.size());
    for (const T &item : items) {
        if (!drop(item))
            kept.push_back(item);
    }
    // The flag is only ever raised here, so one flag can collect the result of several calls, as
    // _dropTaskLocal does.
    changed = true;
    return SharedList<T>(std::move(kept));
}

} // namespace

// True for a non-empty object made up of these two keys alone. {"status": ..., "title": ...}
// fails, and so does an empty patch, so the caller falls back to the full notification.
bool ZidurezController::onlyStatusPatch(const Json &patch) {
    if (!patch.is_object() || patch.empty())
        return false;
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        if (it.key() != "status" && it.key() != "customStatusId")
            return false;
    }
    return true;
}

QCoro::Task<bool> ZidurezController::_enqueueTask(TaskItem task, Json patch, Json expected, std::optional<Json> formDrafts) {
    // The task may have been created under a temporary id and confirmed since. The change is
    // queued under the resolved id, and the confirmed row, if the list has it, replaces the
    // caller's copy as the source of owner and status.
    const QString id = resolveTaskId(task.id());
    if (id != task.id()) {
        const std::vector<TaskItem> &tasks = m_data.tasks;
        const auto confirmed = std::find_if(tasks.begin(), tasks.end(), [&](const TaskItem &t) { return t.id() == id; });
        if (confirmed != tasks.end())
            task = *confirmed;
    }
    // Asked again even though callers check too, because they checked the id they were given and
    // this is the resolved one.
    if (scheduleTaskBlocked(id)) {
        m_session.errorMessage = tr("Review the pending schedule before editing this task.");
        _notify();
        co_return false;
    }
    // A shared pointer of its own keeps the queue alive through the await, even if the controller
    // lets go of it meanwhile.
    std::shared_ptr<DurableQueue> queue = m_sync.queue;
    if (!queue) {
        m_session.errorMessage = m_secretServiceMissing ? storageUnavailableText()
                                                        : tr("Secure storage isn't available; keep the change and try again.");
        _notify();
        co_return false;
    }
    if (!patch.is_object())
        patch = Json::object();

    const QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    _markLocal(id);
    QStringList keys;
    for (auto it = patch.begin(); it != patch.end(); ++it)
        keys << toQString(it.key());
    _noteAccessMove(keys);

    // The expected values go along as the base of the change. A patch of {"dueDate": ...} gets the
    // task's userId added to it, while a patch of {"title": ...} keeps the base as passed in.
    Json base = expected.is_object() ? expected : Json::object();
    if (ownerMatters(patch))
        base["userId"] = task.userId();
    // Kept from before the change, because stampTaskCompletion compares the new row with the
    // status the task had.
    const QString previousStatus = task.status();
    try {
        // Nothing is shown locally until this has succeeded. If it throws, the lists keep their
        // old state, the error is recorded as a device save failure and the caller gets false.
        auto enqueue = queue->enqueueTask(id, patch, base, std::move(formDrafts));
        co_await std::move(enqueue);
    } catch (...) {
        if (_alive(self, epoch)) {
            _deviceSaveFailed(tr("Couldn't save the change on this device.", "task write"));
            _notify();
        }
        co_return false;
    }
    if (!_alive(self, epoch))
        co_return false;
    _deviceSaveSucceeded();

    // From here on the change is committed and will be sent: a failure to show it locally must not
    // report it as lost. The next load shows it instead.
    std::optional<std::pair<TaskReplacement, SharedList<TaskItem>::Identity>> replaced;
    try {
        // The list may have changed during the await, so its present row is preferred to the copy
        // passed in. The queue's overlay then lays the waiting changes over that row, including
        // the one just stored.
        const TaskItem *current = m_data.tasks.findById(id);
        Json row = queue->overlay(PendingKind::task, id, _taskJson(current ? *current : task));
        if (patch.contains("status"))
            row = stampTaskCompletion(row, m_clock->nowUtc(), previousStatus);
        const TaskItem written = TaskItem::fromJson(row);
        replaced = _replaceTaskInPlace(written);
        _patchCalendarFromTask(written);
        ++m_data.localRevision;
    } catch (const std::exception &) {
        // The change is already in the queue, so a row that can't be built leads to a refresh and
        // the method still returns true.
        _scheduleEventRefresh(epoch);
    }
    m_sync.syncError = tr("Change saved on this device; waiting to sync.");
    // The change shows in the rows of that task (and the counts that read it) alone; the sync state
    // beside it reaches the bars that show it.
    if (replaced && onlyStatusPatch(patch))
        _notifyTasksReplaced({std::move(replaced->first)}, std::move(replaced->second));
    else
        _notify();
    // The flush is started but not awaited, so the caller needn't wait for the network.
    _start(_flushDurable(epoch));
    co_return true;
}

// The message is stored twice so that _deviceSaveSucceeded can later tell whether the error on
// show is still this one.
void ZidurezController::_deviceSaveFailed(const QString &message) {
    m_session.errorMessage = message;
    m_session.deviceSaveError = message;
}

void ZidurezController::_deviceSaveSucceeded() {
    // Forgets the recorded failure in any case, but clears the visible error only if it's still
    // the same text. An error set by something else in between stays on show.
    const std::optional<QString> failure = std::exchange(m_session.deviceSaveError, std::nullopt);
    if (failure && m_session.errorMessage == failure)
        m_session.errorMessage.reset();
}

// A task is blocked by any of three things: a schedule being made right now, a receipt the queue
// still holds for it, or a queued action filed under its schedule key, which for task "42" is
// "schedule:42". Without a queue only the first can apply.
bool ZidurezController::scheduleTaskBlocked(const QString &taskId) const {
    if (m_sync.schedulingTaskIds.contains(taskId))
        return true;
    if (!m_sync.queue)
        return false;
    if (!m_sync.queue->scheduleReceipts(taskId).empty())
        return true;
    const QString key = QStringLiteral("schedule:") + taskId;
    const std::vector<PendingOperation> ops = m_sync.queue->operations();
    return std::any_of(ops.begin(), ops.end(),
                       [&](const PendingOperation &op) { return op.isAction() && op.resourceId() == key; });
}

void ZidurezController::endTaskSchedule(const QString &taskId, qint64 epoch) {
    // A schedule begun in an earlier session must not release a hold that the present session has
    // placed on the same task.
    if (epoch != m_session.sessionEpoch)
        return;
    m_sync.schedulingTaskIds.remove(taskId);
    _notify();
}

// The permission alone isn't enough: the tag catalog must have loaded without error, be confirmed
// for this very task, and not be in the middle of a refresh.
bool ZidurezController::canWriteTaskTags(const TaskItem &task) const {
    return !m_sync.refreshing && !m_data.tagsError && canEditTaskTags(task) &&
           m_access.confirmedTagCatalogTasks.contains(task.id());
}

bool ZidurezController::_localTaskCanEdit(const TaskItem &task) const {
    // Every task row asks at each change of the workspace: the calendar list's id index answers.
    if (!m_data.calendarError) {
        // A calendar entry settles the question either way, even with a no. The role is consulted
        // only when the calendar failed to load or doesn't hold the task.
        if (const CalendarItem *item = m_data.calendarItems.findById(task.id())) return item->canEdit();
    }
    return _localPerms() && _roleCanEdit(_localTaskRole(task));
}

QString ZidurezController::_localTaskRole(const TaskItem &task) const {
    // The role can depend on assignees, group and sprint, so they're passed along with the owner.
    // An absent group or sprint becomes an empty string.
    LocalRoleScope scope;
    scope.assignees = task.assigneeUserIds();
    scope.groupId = task.groupId().value_or(QString());
    scope.sprintId = task.sprintId().value_or(QString());
    return _localRole(QStringLiteral("task"), task.id(), task.userId(), scope);
}

QCoro::Task<bool> ZidurezController::enqueueRecurrenceInput(QString taskId, std::optional<Json> recurrence, Json formDraft) {
    try {
        const std::vector<TaskItem> &tasks = m_data.tasks;
        const auto found = std::find_if(tasks.begin(), tasks.end(), [&](const TaskItem &t) { return t.id() == taskId; });
        // A task whose recurrence was never read is refused, since there would be no known value
        // to base the change on.
        if (found == tasks.end() || !found->recurrenceKnown())
            co_return false;
        // Copied, because found points into a list that may be replaced during the awaits.
        const TaskItem task = *found;
        if (!canEditTask(task) || scheduleTaskBlocked(taskId))
            co_return false;
        // No recurrence is sent as an explicit null. Leaving the key out would give an empty patch
        // that changes nothing.
        const Json patch = {{"recurrence", recurrence ? *recurrence : Json(nullptr)}};
        // Built before the paths part, so a patch that taskPatchBody rejects ends in false with or
        // without a client.
        const Json body = taskPatchBody(task, TaskPatch(patch));
        if (!_apiClient()) {
            auto direct = _writeTaskDirectly(task, patch);
            co_return co_await std::move(direct);
        }
        // The form's draft is stored along with the change, under the same "task-recurrence" name
        // that clearRecurrenceDraftReceipt uses to clear it later.
        auto queued = _enqueueTask(task, patch, DurableQueue::fieldValue(body, "expectedFields"),
                                   Json{{"task-recurrence", formDraft}});
        // Awaited inside the try block, so an exception from the queued write also ends up as
        // false.
        co_return co_await std::move(queued);
    } catch (...) {
        // The recurrence form reports the failure in its own words.
        co_return false;
    }
}

QCoro::Task<> ZidurezController::clearRecurrenceDraftReceipt(QString taskId, Json draft) {
    auto clear = _clearAcknowledgedEntityDraft(QStringLiteral("task-recurrence"), taskId, std::move(draft),
                                               m_session.sessionEpoch);
    co_await std::move(clear);
}

// The demo workspace has no queue to carry the change: the repository applies it at once and the
// workspace is read again.
QCoro::Task<bool> ZidurezController::_writeTaskDirectly(TaskItem task, Json patch) {
    const QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    _markLocal(task.id());
    QStringList keys;
    for (auto it = patch.begin(); it != patch.end(); ++it)
        keys << toQString(it.key());
    _noteAccessMove(keys);
    // An exception from the repository isn't caught here. It passes to the caller, where
    // enqueueRecurrenceInput turns it into false.
    auto update = m_repository->updateTask(task, TaskPatch(patch));
    const TaskItem updated = co_await std::move(update);
    if (!_alive(self, epoch))
        co_return false;
    std::vector<TaskItem> next = m_data.tasks.toVector();
    for (TaskItem &t : next) {
        if (t.id() == updated.id())
            t = updated;
    }
    m_data.tasks = SharedList<TaskItem>(std::move(next));
    _patchCalendarFromTask(updated);
    ++m_data.localRevision;
    _notify();
    // The written task is shown first and the rest of the workspace follows. The write has
    // succeeded by now, so the result is true even if the session ends during the reload.
    auto reload = refresh();
    co_await std::move(reload);
    co_return true;
}

// Encodes a workspace holding just this task and takes its first row, so the result has the same
// form as the tasks of a stored workspace and the two can't drift apart.
Json ZidurezController::_taskJson(const TaskItem &task) {
    Workspace::Fields one;
    one.tasks = {task};
    return encodeWorkspace(Workspace(std::move(one)))["tasks"][0];
}

void ZidurezController::_patchCalendarFromTask(const TaskItem &task) {
    const std::vector<CalendarItem> &items = m_data.calendarItems;
    // The list's index of ids: a calendar changed one task at a time keeps it.
    const std::ptrdiff_t at = m_data.calendarItems.indexOf(task.id());
    const auto existing = at >= 0 ? items.begin() + at : items.end();
    // A trashed task leaves the calendar. If it wasn't there, the list object stays untouched.
    if (task.status() == QLatin1String("trash")) {
        if (existing == items.end())
            return;
        std::vector<CalendarItem> kept;
        kept.reserve(items.size());
        for (const CalendarItem &item : items) {
            if (item.id() != task.id())
                kept.push_back(item);
        }
        m_data.calendarItems = SharedList<CalendarItem>(std::move(kept));
        return;
    }

    CalendarItem::Fields f;
    f.id = task.id();
    f.userId = task.userId();
    f.title = task.title();
    f.status = task.status();
    f.groupId = task.groupId();
    f.sprintId = task.sprintId();
    f.customStatusId = task.customStatusId();
    f.assigneeUserIds = task.assigneeUserIds();
    f.assignees = task.assignees();
    f.tagIds = task.tagIds();
    f.updatedAt = task.updatedAt();
    // A task read without its schedule must not wipe the one the calendar already shows.
    if (task.dueDateKnown() || existing == items.end()) {
        f.dueDate = task.dueDate();
        f.dueTime = task.dueTime();
        f.dueTimeZone = task.dueTimeZone();
        f.calendarDurationMinutes = task.calendarDurationMinutes();
    } else {
        f.dueDate = existing->dueDate();
        f.dueTime = existing->dueTime();
        f.dueTimeZone = existing->dueTimeZone();
        f.calendarDurationMinutes = existing->calendarDurationMinutes();
    }
    // The full custom status comes from the old entry and is kept only while the id still matches.
    // After a change from "a" to "b" it stays empty instead of describing "a".
    if (existing != items.end() && existing->customStatus() && task.customStatusId() &&
        existing->customStatus()->id() == *task.customStatusId())
        f.customStatus = existing->customStatus();
    // The edit right is looked up in order: what the calendar already says, then ownership by the
    // signed-in user, then the recorded capability. With no capability entry the answer is no, as
    // it is for a canEdit that isn't exactly true.
    if (existing != items.end()) {
        f.canEdit = existing->canEdit();
    } else if (m_session.user && task.userId() == m_session.user->id()) {
        f.canEdit = true;
    } else {
        const auto capability = m_access.taskCapabilities.constFind(task.id());
        f.canEdit = capability != m_access.taskCapabilities.constEnd() &&
                    DurableQueue::fieldValue(*capability, "canEdit") == Json(true);
    }
    CalendarItem entry(std::move(f));
    // Comes last because items and existing refer into the list being changed, so everything
    // needed from the old entry must have been read by now.
    m_data.calendarItems.replaceAt(at, std::move(entry));
}

// Removes the task from all three lists under one shared flag. The revision goes up once however
// many lists changed, and not at all for an unknown id, which is reported as ignored.
RemoteOutcome ZidurezController::_dropTaskLocal(const QString &taskId) {
    bool changed = false;
    m_data.tasks = withoutMatches(m_data.tasks, [&](const TaskItem &t) { return t.id() == taskId; }, changed);
    m_data.workflowItems = withoutMatches(m_data.workflowItems, [&](const WorkflowItem &item) {
        return item.workflowType() == QLatin1String("task") && item.id() == taskId;
    }, changed);
    m_data.calendarItems =
        withoutMatches(m_data.calendarItems, [&](const CalendarItem &item) { return item.id() == taskId; }, changed);
    if (!changed)
        return RemoteOutcome::ignored;
    ++m_data.localRevision;
    return RemoteOutcome::applied;
}

void ZidurezController::_moveCapability(QHash<QString, Json> &capabilities, const QString &fromId,
                                        const QString &toId) {
    if (fromId == toId)
        return;
    const auto found = capabilities.find(fromId);
    if (found == capabilities.end())
        return;
    // Copied out first, as erasing the entry invalidates the iterator.
    Json entry = found.value();
    capabilities.erase(found);
    // An entry already filed under the new id wins, and the old one is dropped rather than merged.
    // Moving "tmp" to "42" with "42" present just removes "tmp".
    if (capabilities.contains(toId))
        return;
    // The id inside the entry has to follow its key, or the two would name different tasks.
    if (entry.is_object())
        entry["id"] = toId;
    capabilities.insert(toId, std::move(entry));
}

QString ZidurezController::_effectiveTaskGrantRole(const ShareInvitation &grant, const QStringList &assignees) const {
    const bool mine = m_session.user && assignees.contains(m_session.user->id());
    // The view limit is tested before the edit limit. A grant with both flags on someone else's
    // task therefore gives "none" and not "viewer". Without a signed-in user no task counts as
    // one's own.
    if (grant.viewOwnTasksOnly() && !mine)
        return QStringLiteral("none");
    if (grant.editOwnTasksOnly() && !mine)
        return QStringLiteral("viewer");
    // With either flag set, only the user's own tasks get this far. An admin grant limited to own
    // tasks gives "editor" there, and with just the edit limit it gives "viewer" elsewhere. Other
    // roles pass through unchanged.
    if ((grant.viewOwnTasksOnly() || grant.editOwnTasksOnly()) && grant.role() == QLatin1String("admin"))
        return QStringLiteral("editor");
    return grant.role();
}

} // namespace zidurez
