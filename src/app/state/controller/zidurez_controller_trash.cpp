// Trash, restore and permanent deletion of tasks, and the trash list. Each is applied to the lists at
// once and recorded in the durable queue; the lifecycle drain sends it. Actions on one task are
// chained: a later one is recorded only after the server answered the earlier one, carrying the
// version that answer gave the task.

#include "app/core/errors.h"
#include "app/data/api_client.h"
#include "app/data/durable_queue.h"
#include "app/data/fixture_repository.h"
#include "app/data/repository.h"
#include "app/data/zidurez_exception.h"
#include "app/state/controller/controller_errors.h"
#include "app/state/controller/zidurez_controller.h"

#include <QCoreApplication>

namespace zidurez {

namespace {

// The key is the one _lifecycle enqueues under, compared whole, so task "a1" does not pick up
// "lifecycle:a12".
bool isLifecycleOf(const PendingOperation &op, const QString &taskId) {
    return op.isAction() && op.resourceId() == QStringLiteral("lifecycle:") + taskId;
}

QString actionOf(const PendingOperation &op) {
    const Json action = DurableQueue::fieldValue(op.patch(), "action");
    return action.is_string() ? jsonString(action) : QString();
}

// Where the task stands after an action: "trash" in the trash, "restore" in the task list, "delete"
// nowhere.
QString inverseOf(const QString &action) {
    // A task is restored or deleted out of the trash, so undoing either puts it back there;
    // undoing "trash" returns it to the task list.
    return action == u"trash" ? QStringLiteral("restore") : QStringLiteral("trash");
}

// Requires a JSON true: a null, a string "true" or a number counts as no permission.
bool capabilityFlag(const Json &capabilities, const char *key) {
    return DurableQueue::fieldValue(capabilities, key) == Json(true);
}

} // namespace

// False while nobody is signed in. In the three checks below an owner needs no capabilities from
// the server.
bool ZidurezController::_lifeOwner(const TaskItem &task) const {
    return m_session.user && task.userId() == m_session.user->id();
}

bool ZidurezController::canTrashTask(const TaskItem &task) const {
    if (!m_session.user || m_realtime.accessChangePending)
        return false;
    if (task.status() == u"trash")
        return false;
    if (!_apiClient())
        return true;
    // The action has to be recorded in the queue and has to name the version it was made against,
    // so neither may be missing.
    if (!m_sync.queue || !task.updatedAt())
        return false;
    // The request path is built from the task id, so a temporary one is refused even for the
    // owner.
    if (DurableQueue::isTempId(task.id()))
        return false;
    if (_lifeOwner(task))
        return true;
    // The controller's map wins over the copy carried by the task: with canTrash false in the map
    // and true in the task, the answer is no. The task's own capabilities count when the map holds
    // no object for it.
    const Json fromMap = DurableQueue::fieldValue(m_access.taskCapabilities.value(task.id()), "lifecycleCapabilities");
    const Json &capabilities = fromMap.is_object() ? fromMap : task.lifecycleCapabilities();
    return capabilities.is_object() && capabilityFlag(capabilities, "canTrash");
}

bool ZidurezController::canRestoreTrashed(const TaskItem &task) const {
    if (!m_session.user)
        return false;
    if (!_apiClient() || _lifeOwner(task))
        return true;
    // loadTrash fills this map from the server's list; a task without an entry there gives no.
    return capabilityFlag(m_content.trashCapabilities.value(task.id()), "canRestore");
}

bool ZidurezController::canDeleteTrashed(const TaskItem &task) const {
    if (!m_session.user)
        return false;
    if (!_apiClient() || _lifeOwner(task))
        return true;
    return capabilityFlag(m_content.trashCapabilities.value(task.id()), "canPermanentlyDelete");
}

QCoro::Task<bool> ZidurezController::trashTask(TaskItem task) {
    if (!canTrashTask(task)) {
        m_session.errorMessage = tr("Permission to move this task to the trash hasn't been confirmed.");
        _notify();
        co_return false;
    }
    auto run = _lifecycle(QStringLiteral("trash"), std::move(task));
    co_return co_await std::move(run);
}

QCoro::Task<bool> ZidurezController::restoreTask(TaskItem task) {
    auto run = _lifecycle(QStringLiteral("restore"), std::move(task));
    co_return co_await std::move(run);
}

QCoro::Task<bool> ZidurezController::deleteTaskForever(TaskItem task) {
    auto run = _lifecycle(QStringLiteral("delete"), std::move(task));
    co_return co_await std::move(run);
}

// Moves the task to where the given action leaves it, whatever the lists show now. Deletion is
// applied in two steps, trash and then delete, so the delete step starts from a task in the trash.
void ZidurezController::_placeLifecycle(const QString &placement, const TaskItem &task) {
    if (placement == u"restore") {
        _lifecycleApply(QStringLiteral("restore"), task);
        return;
    }
    _lifecycleApply(QStringLiteral("trash"), task);
    if (placement == u"delete")
        _lifecycleApply(QStringLiteral("delete"), task);
}

// Puts the lists in line with the queue when an action could not be recorded. The last operation
// of this task that was not denied decides: with a denied "trash" followed by a waiting "restore",
// the task goes to the task list. The fallback counts when no such operation exists, and with
// neither the lists stay as they are.
void ZidurezController::_settleUnrecordedLifecycle(const TaskItem &task, const std::optional<QString> &fallback) {
    std::optional<QString> placement = fallback;
    if (m_sync.queue) {
        for (const PendingOperation &op : m_sync.queue->operations()) {
            if (isLifecycleOf(op, task.id()) && op.phase() != PendingPhase::denied)
                placement = actionOf(op);
        }
    }
    if (placement)
        _placeLifecycle(*placement, task);
}

// Drops the task's entry once its request completes. The parameters are taken by value because the
// coroutine outlives the call that started it.
QCoro::Task<> ZidurezController::_forgetLifecycleRequest(QString taskId, SharedCompletion<std::optional<Json>> request,
                                                         qint64 epoch) {
    QPointer<ZidurezController> self(this);
    co_await request;
    if (!_alive(self, epoch))
        co_return;
    const auto entry = m_content.lifecycleRequests.constFind(taskId);
    // A later action may have replaced the entry meanwhile. If "trash" registered A and "restore"
    // then registered B, the completion of A must leave B in place, or a third action would not
    // wait for B.
    if (entry != m_content.lifecycleRequests.constEnd() && entry->sameAs(request))
        m_content.lifecycleRequests.remove(taskId);
}

// Applies one action and records it in the queue. True means recorded, not accepted by the server;
// the server's answer arrives later through the completion registered here. After each await the
// controller may be gone or the session changed, so _alive is checked before any member is
// touched.
QCoro::Task<bool> ZidurezController::_lifecycle(QString action, TaskItem task) {
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    if (!m_session.user)
        co_return false;
    const QString id = task.id();

    // Without a client the demo repository carries the action out at once, so there is nothing to
    // queue or wait for. A restore passes on the task the repository returned; the other actions
    // pass none.
    if (!_apiClient()) {
        try {
            FixtureZidurezRepository *demo = m_repository->fixtureRepository();
            if (!demo)
                throw StateError(QStringLiteral("No demo repository"));
            const std::optional<TaskItem> result = demo->fixtureLifecycle(action, id);
            if (action == u"trash")
                m_content.lifecycleTasks.insert(id, task);
            _lifecycleApply(action, task, action == u"restore" ? result : std::nullopt);
            m_session.errorMessage.reset();
            _notify();
            co_return true;
        } catch (...) {
            m_session.errorMessage = errorText(std::current_exception(), tr("Couldn't complete it."));
            _notify();
            co_return false;
        }
    }
    const std::shared_ptr<DurableQueue> queue = m_sync.queue;
    if (!queue) {
        m_session.errorMessage = storageUnavailableText();
        _notify();
        co_return false;
    }

    // Every action of the task waits for the one before it: its answer gives the version this one
    // must name. Registering at once lets an action issued meanwhile wait for this one in turn.
    std::optional<SharedCompletion<std::optional<Json>>> earlier;
    // A completed request can still be in the table until _forgetLifecycleRequest has run, so it
    // is not waited for.
    if (const auto running = m_content.lifecycleRequests.constFind(id);
        running != m_content.lifecycleRequests.constEnd() && !running->isCompleted())
        earlier = *running;
    SharedCompletion<std::optional<Json>> mine;
    m_content.lifecycleRequests.insert(id, mine);
    _start(_forgetLifecycleRequest(id, mine, epoch));
    // Common exit for failures after registration. Completing `mine` without an answer releases a
    // later action waiting on it, which then gives up too. While the session lives, a path that
    // ends without this call must hand `mine` to lifecycleWaiters, or that later action would wait
    // forever. Without a message the current error text stays.
    auto fail = [&](const std::optional<QString> &message) {
        if (message) {
            m_session.errorMessage = *message;
            _notify();
        }
        if (!mine.isCompleted())
            mine.complete(std::nullopt);
        return false;
    };

    if (action == u"trash")
        m_content.lifecycleTasks.insert(id, task);
    // Remembers that the lists change before the action is recorded: later failures then have to
    // undo it, and success must not apply it a second time.
    const bool appliedEarly = earlier.has_value();
    if (earlier) {
        _lifecycleApply(action, task);
        _notify();
        SharedCompletion<std::optional<Json>> before = *earlier;
        const std::optional<Json> answer = co_await before;
        if (!_alive(self, epoch))
            co_return false;
        if (!answer) {
            // The earlier action was refused (the drain put the task back and said so) or its outcome
            // is unknown: then it may still take effect, and this one was never recorded. The lists
            // show what the recorded actions will leave, and the user learns this one did not count.
            const bool earlierPending = [&] {
                const std::vector<PendingOperation> ops = queue->operations();
                return std::any_of(ops.begin(), ops.end(), [&](const PendingOperation &op) {
                    return isLifecycleOf(op, id) && op.phase() != PendingPhase::denied;
                });
            }();
            // No fallback here: if no undenied operation is left, the lists stay as the drain left
            // them. The inverse of this action could contradict that.
            _settleUnrecordedLifecycle(task, std::nullopt);
            co_return fail(earlierPending ? std::optional<QString>(tr(
                                                "Couldn't record this change: an earlier change to this task "
                                                "hasn't been confirmed. Review the pending actions."))
                                          : std::nullopt);
        }
        // The earlier action gave the task a new version. If the task came in with T1 and the
        // trash answer says T2, the restore must send T2, as T1 is outdated. Only this field is
        // taken over; an answer without it leaves the task as it was.
        const Json returned = DurableQueue::fieldValue(*answer, "task");
        const Json updatedAt = DurableQueue::fieldValue(returned, "updatedAt");
        if (returned.is_object() && updatedAt.is_string()) {
            Json raw = _taskJson(task);
            raw["updatedAt"] = updatedAt;
            task = TaskItem::fromJson(raw);
        }
    }

    // Both are dereferenced below. The user is tested again because the wait above may have
    // suspended this coroutine.
    if (!task.updatedAt() || !m_session.user) {
        if (appliedEarly)
            _settleUnrecordedLifecycle(task, inverseOf(action));
        co_return fail(tr("Refresh and review the task before continuing."));
    }

    // expectedUpdatedAt names the version the action was made against.
    Json body = {{"action", action.toStdString()}, {"expectedUpdatedAt", task.updatedAt()->toStdString()}};
    if (action == u"delete")
        body["confirmed"] = true;
    DurableQueue::ActionOptions options;
    // loadTrash reads the taskId back from this receipt to recognise tasks with a queued restore.
    options.receipt = Json{{"ownerId", m_session.user->id().toStdString()}, {"taskId", id.toStdString()}};
    QString operationId;
    bool recorded = true;
    try {
        // The id is encoded so that it stays one path segment: "a/b" becomes "a%2Fb".
        auto enqueue = queue->enqueueAction(QStringLiteral("lifecycle:") + id,
                                            QStringLiteral("/api/tasks/") + encodeUriComponent(id) +
                                                QStringLiteral("/lifecycle"),
                                            body, options);
        operationId = co_await std::move(enqueue);
    } catch (...) {
        // Sets a flag and nothing more, because the _alive check has to come before either outcome
        // touches the controller.
        recorded = false;
    }
    if (!_alive(self, epoch))
        co_return false;
    if (!recorded) {
        if (appliedEarly)
            _settleUnrecordedLifecycle(task, inverseOf(action));
        co_return fail(tr("Couldn't save the change on this device."));
    }
    // The operation's id is known only once enqueueAction has returned, so the drain may have
    // finished the operation before this entry exists.
    m_content.lifecycleWaiters.insert(operationId, mine);
    {
        // A drain that already settled the operation had nobody to tell.
        const std::vector<PendingOperation> ops = queue->operations();
        // Runs after the insert so that the call finds `mine` and completes it; otherwise a later
        // action on this task would keep waiting.
        if (std::none_of(ops.begin(), ops.end(), [&](const PendingOperation &op) { return op.id() == operationId; }))
            _completeLifecycleWaiter(operationId, std::nullopt);
    }

    // An action that did not wait changes the lists only now that it is recorded, which is why the
    // failures above have nothing to undo for it.
    if (!appliedEarly)
        _lifecycleApply(action, task);
    m_session.errorMessage.reset();
    _notify();
    _drainLifecycleOps(epoch);
    co_return true;
}

// Replaces the trash list with the server's, corrected by what the queue still holds. A call made
// while another is loading returns at once.
QCoro::Task<> ZidurezController::loadTrash() {
    if (!m_session.user || m_content.trashLoading)
        co_return;
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    m_content.trashLoading = true;
    m_content.trashError.reset();
    _notify();
    try {
        if (!_apiClient()) {
            if (FixtureZidurezRepository *demo = m_repository->fixtureRepository())
                m_content.trashedTasks = SharedList<TaskItem>(demo->fixtureTrashed());
        } else if (std::shared_ptr<ZidurezApiClient> client = guardedApiClient()) {
            auto request = client->request(QStringLiteral("GET"), QStringLiteral("/api/tasks/trash"), std::nullopt);
            const Json reply = co_await std::move(request);
            if (!_alive(self, epoch))
                co_return;
            // Takes either an object with an "items" array or a bare array.
            const Json items = reply.is_object() ? DurableQueue::fieldValue(reply, "items") : reply;
            if (!items.is_array())
                throw FormatError(QStringLiteral("The trash is not a list"));
            // The server still lists a task whose restore is waiting in the queue. Its id is
            // collected so that the task does not reappear in the trash.
            QSet<QString> restoring;
            if (m_sync.queue) {
                for (const PendingOperation &op : m_sync.queue->operations()) {
                    if (!op.isAction() || !op.resourceId().startsWith(QLatin1String("lifecycle:")) ||
                        actionOf(op) != u"restore")
                        continue;
                    const Json taskId = DurableQueue::fieldValue(DurableQueue::fieldValue(op.base(), "receipt"), "taskId");
                    if (taskId.is_string())
                        restoring.insert(jsonString(taskId));
                }
            }
            std::vector<TaskItem> next;
            // Starts from the known capabilities, so tasks absent from this reply keep theirs.
            QHash<QString, Json> capabilities = m_content.trashCapabilities;
            QSet<QString> listed;
            for (const Json &item : items) {
                if (!item.is_object())
                    continue;
                const TaskItem task = TaskItem::fromJson(item);
                if (restoring.contains(task.id()))
                    continue;
                const Json caps = DurableQueue::fieldValue(item, "lifecycleCapabilities");
                if (caps.is_object())
                    capabilities.insert(task.id(), caps);
                listed.insert(task.id());
                next.push_back(task);
            }
            // Trashed on this device and not confirmed yet: the server cannot list them so far.
            const QSet<QString> hidden = _lifecycleHiddenIds();
            // If the server lists A and B, and the current list holds B, C and D with only C
            // hidden, the result is A, B, C.
            for (const TaskItem &task : m_content.trashedTasks) {
                if (!listed.contains(task.id()) && hidden.contains(task.id()))
                    next.push_back(task);
            }
            // Assigned after the whole reply has been read, so an exception on the way leaves the
            // previous list and capabilities in place.
            m_content.trashCapabilities = std::move(capabilities);
            m_content.trashedTasks = SharedList<TaskItem>(std::move(next));
        }
    } catch (...) {
        if (_alive(self, epoch))
            m_content.trashError = errorText(std::current_exception(), tr("Couldn't load the trash."));
    }
    // If the session has changed, trashLoading is left alone, as it no longer belongs to this
    // call.
    if (!_alive(self, epoch))
        co_return;
    m_content.trashLoading = false;
    _notify();
}

} // namespace zidurez
