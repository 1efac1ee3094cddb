// Trash, restore and permanent deletion sent from the durable queue one at a time, in queue order,
// with the local lists settled by each answer and put back when the server refuses for good.

#include "app/data/durable_queue.h"
#include "app/data/zidurez_exception.h"
#include "app/state/controller/zidurez_controller.h"

#include <QCoreApplication>

namespace zidurez {

namespace {

// The first lifecycle operation still waiting to be sent, in queue order.
std::optional<PendingOperation> nextLifecycleOp(const DurableQueue &queue) {
    for (PendingOperation &op : queue.operations()) {
        // An operation in another phase, such as sending or uncertain, is passed over, so it
        // neither goes out a second time nor holds up the queued ones behind it.
        if (DurableQueue::isLifecycleOperation(op) && op.phase() == PendingPhase::queued)
            return std::move(op);
    }
    return std::nullopt;
}

// Looks for the id in whatever phase the operation is. After a failed send the drain reads the
// answer as a verdict: still held means the outcome is open, gone means the server refused for
// good.
bool queueHolds(const DurableQueue &queue, const QString &operationId) {
    const std::vector<PendingOperation> ops = queue.operations();
    return std::any_of(ops.begin(), ops.end(), [&](const PendingOperation &op) { return op.id() == operationId; });
}

QString lifecycleFailureText(const QString &action) {
    if (action == QLatin1String("trash"))
        return QCoreApplication::translate("ZidurezController", "Couldn't move it to the trash: ");
    if (action == QLatin1String("restore"))
        return QCoreApplication::translate("ZidurezController", "Couldn't restore it: ");
    // Reached for whatever is neither trash nor restore, including an operation whose action could
    // not be read and came out empty. The texts end in a colon and a space because the drain
    // appends the error's own message.
    return QCoreApplication::translate("ZidurezController", "Couldn't delete it permanently: ");
}

} // namespace

void ZidurezController::_drainLifecycleOps(qint64 epoch) {
    // A drain of an ended session may still be waiting for its answer; it no longer counts.
    if (m_content.lifecycleDrainRunning && m_taskWrites.lifecycleDrainEpoch == epoch)
        return;
    // Without a queue, while offline, after disposal or for an epoch that is no longer current,
    // nothing starts and the running flag stays as it was.
    if (!m_sync.queue || m_sync.offline || m_session.disposed || epoch != m_session.sessionEpoch)
        return;
    // Flag and epoch are set before the task starts, so a call that comes in while it runs returns
    // at the first test and two drains of one session never send side by side.
    m_content.lifecycleDrainRunning = true;
    m_taskWrites.lifecycleDrainEpoch = epoch;
    _start(_runLifecycleDrain(epoch));
}

void ZidurezController::_completeLifecycleWaiter(const QString &operationId, const std::optional<Json> &answer) {
    const auto found = m_content.lifecycleWaiters.find(operationId);
    if (found == m_content.lifecycleWaiters.end())
        return;
    // The waiter is copied out and its entry erased before it is completed: erasing invalidates
    // the iterator, and code resumed by the completion must not find the old entry under this id.
    SharedCompletion<std::optional<Json>> waiter = found.value();
    m_content.lifecycleWaiters.erase(found);
    if (!waiter.isCompleted())
        waiter.complete(answer);
}

QCoro::Task<> ZidurezController::_runLifecycleDrain(qint64 epoch) {
    // The controller can be destroyed while the drain is suspended. The guarded pointer turns null
    // then, and it is tested after the wait before a member is touched.
    const QPointer<ZidurezController> self(this);
    auto finish = [&] {
        // Clears the flag only if this drain still owns it. If the drain of epoch 4 ends after one
        // for epoch 5 has started, the stored epoch is 5 and the flag stays set for the newer one.
        if (self && m_taskWrites.lifecycleDrainEpoch == epoch)
            m_content.lifecycleDrainRunning = false;
    };
    // C++ does not allow co_await inside a catch handler, so a 401 is kept here and handled once
    // the loop has ended.
    std::exception_ptr refused;
    try {
        while (_alive(self, epoch) && !m_sync.offline && m_sync.queue) {
            // Holding its own shared pointer keeps the queue alive across the wait, even if the
            // controller lets go of it in the meantime.
            std::shared_ptr<DurableQueue> queue = m_sync.queue;
            const std::optional<PendingOperation> op = nextLifecycleOp(*queue);
            if (!op)
                break;
            const Json taskIdValue = DurableQueue::fieldValue(DurableQueue::fieldValue(op->base(), "receipt"), "taskId");
            const QString taskId = taskIdValue.is_string() ? jsonString(taskIdValue) : QString();
            const Json actionValue = DurableQueue::fieldValue(op->patch(), "action");
            const QString action = actionValue.is_string() ? jsonString(actionValue) : QString();

            Json reply;
            try {
                auto send = queue->sendAction(op->id());
                reply = co_await std::move(send);
            } catch (const ZidurezException &error) {
                if (!_alive(self, epoch))
                    break;
                if (error.status() == 401) {
                    // The server forgot the session: it ends below, the operation waits for the next
                    // sign-in.
                    _completeLifecycleWaiter(op->id(), std::nullopt);
                    refused = std::current_exception();
                    break;
                }
                // Needs both answers: the request did not get out, and its outcome is not in
                // doubt. The waiter is not completed in this branch, unlike in the others that
                // stop the drain with a live session.
                if (error.notDelivered() && !error.outcomeUnknown()) {
                    // The operation is queued again and goes out with the flush after reconnecting.
                    m_sync.offline = true;
                    m_sync.syncError = tr("You're offline: changes will be sent when you reconnect.");
                    _notify();
                    _scheduleReconnect(epoch);
                    break;
                }
                if (queueHolds(*queue, op->id())) {
                    // Uncertain: the operation waits for review; whoever waits on it learns nothing
                    // more will come from this drain.
                    _completeLifecycleWaiter(op->id(), std::nullopt);
                    _notify();
                    break;
                }
                // Refused for good: the local change goes back.
                if (action == QLatin1String("trash")) {
                    // The row remembered for this id is passed as task and as result, so it comes
                    // back with the status it had. With nothing remembered the lists stay as they
                    // are, and the refresh scheduled below has to settle them.
                    const auto before = m_content.lifecycleTasks.constFind(taskId);
                    if (before != m_content.lifecycleTasks.constEnd()) {
                        const TaskItem task = before.value();
                        _lifecycleApply(QStringLiteral("restore"), task, task);
                    }
                } else if (action == QLatin1String("restore")) {
                    const std::vector<TaskItem> &tasks = m_data.tasks;
                    const auto found = std::find_if(tasks.begin(), tasks.end(),
                                                    [&](const TaskItem &t) { return t.id() == taskId; });
                    if (found != tasks.end()) {
                        // A copy, because _lifecycleApply replaces the task list that the found
                        // element lives in.
                        const TaskItem task = *found;
                        _lifecycleApply(QStringLiteral("trash"), task);
                    }
                }
                const QString message = lifecycleFailureText(action) + error.message();
                m_session.errorMessage = message;
                if (!m_sync.syncNotices.contains(message))
                    m_sync.syncNotices.append(message);
                _completeLifecycleWaiter(op->id(), std::nullopt);
                _scheduleEventRefresh(epoch);
                _notify();
                // A final refusal concerns this operation alone, so the loop goes on to the next
                // one; the other failures end the drain.
                continue;
            } catch (...) {
                if (!_alive(self, epoch))
                    break;
                _completeLifecycleWaiter(op->id(), std::nullopt);
                _notify();
                break;
            }
            if (!_alive(self, epoch))
                break;

            ++m_sync.settledCount;
            // Stays empty when the reply is not an object. The waiter then receives nothing, just
            // as after a failure.
            std::optional<Json> answer;
            if (reply.is_object())
                answer = reply;
            const Json returned = answer ? DurableQueue::fieldValue(*answer, "task") : Json();
            try {
                if (action == QLatin1String("trash") && returned.is_object()) {
                    std::vector<TaskItem> trash = m_content.trashedTasks.toVector();
                    for (TaskItem &t : trash) {
                        if (t.id() != taskId)
                            continue;
                        Json raw = _taskJson(t);
                        // Of the returned task only updatedAt is taken over; the other values of
                        // the trashed row stay local. A reply without a text there leaves the
                        // row's time unchanged.
                        if (const Json updatedAt = DurableQueue::fieldValue(returned, "updatedAt"); updatedAt.is_string())
                            raw["updatedAt"] = updatedAt;
                        t = TaskItem::fromJson(raw);
                    }
                    m_content.trashedTasks = SharedList<TaskItem>(std::move(trash));
                } else if (action == QLatin1String("restore") && returned.is_object()) {
                    const TaskItem restored = TaskItem::fromJson(returned);
                    _lifecycleApply(QStringLiteral("restore"), restored, restored);
                }
            } catch (const std::exception &) {
                // An answer the queue accepted but this client cannot read: the next load settles it.
                _scheduleEventRefresh(epoch);
            }
            // Completed after the lists are settled, so whoever resumes here already sees the
            // final state.
            _completeLifecycleWaiter(op->id(), answer);
            _notify();
        }
    } catch (...) {
        // The flag has to be cleared on this way out too, or later calls for the same epoch would
        // take the drain for still running and send nothing.
        finish();
        throw;
    }
    // The drain counts as finished before the sign-out is awaited, and the sign-out runs only if
    // the session it concerns is still the current one.
    finish();
    if (refused && _alive(self, epoch)) {
        auto signOut = _writeFailure(refused);
        co_await std::move(signOut);
    }
}

// Moves one task between the task list and the trash without asking the server; the drain also
// uses it in reverse to undo a refused change. `task` must not refer into either list, since they
// are replaced while it is still being read; the callers here pass copies. `result` matters to a
// restore alone.
void ZidurezController::_lifecycleApply(const QString &action, const TaskItem &task, std::optional<TaskItem> result) {
    const QString id = task.id();
    auto withoutId = [&id](const SharedList<TaskItem> &list) {
        std::vector<TaskItem> kept;
        kept.reserve(list.size());
        for (const TaskItem &t : list) {
            if (t.id() != id)
                kept.push_back(t);
        }
        return kept;
    };
    if (action == QLatin1String("trash")) {
        m_data.tasks = SharedList<TaskItem>(withoutId(m_data.tasks));
        Json trashed = _taskJson(task);
        trashed["status"] = "trash";
        // The id is taken out before the insert, so trashing a task twice leaves one entry, at the
        // front.
        std::vector<TaskItem> trash = withoutId(m_content.trashedTasks);
        trash.insert(trash.begin(), TaskItem::fromJson(trashed));
        m_content.trashedTasks = SharedList<TaskItem>(std::move(trash));
        _patchCalendarFromTask(TaskItem::fromJson(trashed));
    } else if (action == QLatin1String("restore")) {
        m_content.trashedTasks = SharedList<TaskItem>(withoutId(m_content.trashedTasks));
        TaskItem restored = task;
        if (result) {
            restored = *result;
        } else {
            Json raw = _taskJson(task);
            const auto before = m_content.lifecycleTasks.constFind(id);
            // Without a server row the status comes from the copy remembered for this id, and is
            // "pending" if there is none. A task remembered as "done" comes back as "done" rather
            // than as "trash".
            raw["status"] = before != m_content.lifecycleTasks.constEnd() ? before->status() : QStringLiteral("pending");
            restored = TaskItem::fromJson(raw);
        }
        std::vector<TaskItem> tasks = withoutId(m_data.tasks);
        // A restored task goes to the end of the list, not to its former place.
        tasks.push_back(restored);
        m_data.tasks = SharedList<TaskItem>(std::move(tasks));
        _patchCalendarFromTask(restored);
    } else {
        // Any other action removes the row from the trash and leaves the task list alone.
        m_content.trashedTasks = SharedList<TaskItem>(withoutId(m_content.trashedTasks));
    }
    ++m_data.localRevision;
    _markLocal(id);
}

} // namespace zidurez
