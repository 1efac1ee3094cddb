// The durable queue of the signed-in account: activation, the background flush and its retry, what
// acknowledgements and denials change locally, and the marks that tell own realtime echoes apart.

#include "app/core/errors.h"
#include "app/data/api_client.h"
#include "app/data/durable_queue.h"
#include "app/data/http_repository.h"
#include "app/data/workspace_codec.h"
#include "app/data/zidurez_exception.h"
#include "app/state/controller/zidurez_controller.h"

#include <QCoreApplication>

namespace zidurez {

namespace {

// The id marks made by _markLocal and the access window set by _noteAccessMove count from the
// moment of the call, so a repeat moves the end forward instead of adding to it. The last value is
// a floor for the delay in _scheduleQueueRetry.
constexpr auto kLocalMarkWindow = std::chrono::seconds(3);
constexpr auto kAccessEchoWindow = std::chrono::seconds(8);
constexpr auto kMinimumQueueRetry = std::chrono::seconds(1);

// Operation ids and phases in queue order: equal exactly when nothing was added, removed or moved on.
QString queueSignature(const DurableQueue &queue) {
    // A patch that changes while its operation keeps id and phase leaves the signature as it was.
    // _flushDurable then sees no change in the queue and, with the same sync message, sends no
    // notification.
    QStringList parts;
    for (const PendingOperation &op : queue.operations())
        parts << op.id() + QLatin1Char(':') + pendingPhaseName(op.phase());
    return parts.join(QLatin1Char(','));
}

// A key counts as present even when its value is null, so a write that clears a field is still
// found.
bool patchHas(const PendingOperation &op, const char *key) { return op.patch().is_object() && op.patch().contains(key); }

// The tasks whose queued writes came, went or changed their phase between the two views of the
// queue, when each of those writes is a task's status alone; none when any other write moved.
std::optional<QSet<QString>> statusWritesMoved(const std::vector<PendingOperation> &before,
                                               const std::vector<PendingOperation> &after) {
    // Entries are erased from the map as the later view is walked, so what is left in it are the
    // writes that went. Example: before a and b are queued, after b is in conflict and c is
    // queued. The first loop finds b (other phase) and c (new), the second finds a (gone). If all
    // three are status writes, the result holds their tasks.
    QHash<QString, PendingPhase> phases;
    for (const PendingOperation &op : before) phases.insert(op.id(), op.phase());
    QSet<QString> tasks;
    // Tests and records in one go. A set that is partly filled when another kind of write turns up
    // is dropped with the nullopt return.
    const auto moved = [&tasks](const PendingOperation &op) {
        if (!op.isTask() || !ZidurezController::onlyStatusPatch(op.patch())) return false;
        tasks.insert(op.resourceId());
        return true;
    };
    for (const PendingOperation &op : after) {
        const auto seen = phases.constFind(op.id());
        const bool same = seen != phases.cend() && *seen == op.phase();
        if (seen != phases.cend()) phases.erase(seen);
        // Only presence and phase are compared, not position: a queue that was merely reordered
        // gives an empty set, which is a different answer from nullopt.
        if (!same && !moved(op)) return std::nullopt;
    }
    for (const PendingOperation &op : before)
        if (phases.contains(op.id()) && !moved(op)) return std::nullopt;
    return tasks;
}

} // namespace

QString ZidurezController::storageUnavailableText() const {
    const QString text = QCoreApplication::translate("ZidurezController", "Secure local storage isn't available.");
    if (!m_secretServiceMissing) return text;
    return text + QLatin1Char(' ')
           + QCoreApplication::translate("ZidurezController",
                                         "To keep your session and an encrypted copy on this device, start a secret "
                                         "service such as GNOME Keyring or KWallet and open Zidurez again.");
}

// Storage that is unavailable for another reason gives no notice here; that text reaches the user
// through the sync state set in _activateQueue.
std::optional<QString> ZidurezController::secretServiceNotice() const {
    if (!m_secretServiceMissing) return std::nullopt;
    return storageUnavailableText();
}

// Builds the queue, restores its journal and only then puts it in m_sync.queue. Until that
// assignment the other methods find no new queue and can't flush a half-restored one. A failure is
// reported through m_sync instead of being thrown, so a caller has to look at m_sync.queue to
// learn the outcome.
QCoro::Task<> ZidurezController::_activateQueue(qint64 epoch) {
    std::shared_ptr<ZidurezApiClient> client = _sharedApiClient();
    if (client && (!m_workspaceStore || !m_workspaceOrigin)) {
        // The sign-in cleared what the start-up put in the sync state: it is said again here, and
        // once as a notice when the workspace opens, since every edit will be refused.
        m_sync.localStoreError = storageUnavailableText();
        m_sync.syncError = m_sync.localStoreError;
        if (m_secretServiceMissing) _pushSyncNotice(*m_sync.localStoreError);
        co_return;
    }
    const std::optional<WorkspaceScope> scope = _scope();
    if (!client || !m_workspaceStore || !m_workspaceOrigin || !m_session.user || !scope) co_return;

    // A running flush holds its own shared pointer to the queue, so the queue and its callbacks
    // can outlive the controller. Hence the QPointer test in each callback. The epoch goes along
    // so that the handlers can drop a result that belongs to an earlier session.
    const QPointer<ZidurezController> self(this);
    DurableQueue::Options options;
    options.clock = m_clock;
    options.onAcknowledged = [self, epoch](const PendingOperation &op, const Json &row) {
        if (self) self->_onQueueAcknowledged(op, row, epoch);
    };
    options.onDenied = [self, epoch](const PendingOperation &op, int status) {
        if (self) self->_onQueueDenied(op, status, epoch);
    };
    options.labelOf = [self](const PendingOperation &op) { return self ? self->_labelOfWrite(op) : std::nullopt; };
    options.onKept = [self, epoch](const KeptDraft &kept) {
        if (self) self->_onQueueKept(kept, epoch);
    };
    // This predicate turns false once the controller is gone or disposed, or the session epoch has
    // moved on.
    auto queue = std::make_shared<DurableQueue>(
        client, [self, epoch] { return self && !self->m_session.disposed && self->m_session.sessionEpoch == epoch; },
        *scope, m_workspaceStore, options);
    // _blockedByTemp reads m_sync.queue and not the queue built here, so it answers false as long
    // as m_sync.queue is empty, which includes the restore after a sign-in without a queue.
    queue->setBlockedByTemp([self](const PendingOperation &op) { return self && self->_blockedByTemp(op); });

    // A journal whose content does not read (as against storage that cannot be reached now) can
    // be set aside from Settings -> Sync, so the account does not stay without a queue for good.
    bool unreadable = false;
    try {
        auto restore = queue->restore();
        co_await std::move(restore);
    } catch (...) {
        // Rethrown to sort the failure by type. Format and JSON errors mean that the journal was
        // reached but its content doesn't read; anything else leaves the flag false, and
        // setAsideUnreadableJournal then refuses to move the journal.
        try {
            throw;
        } catch (const FormatError &) {
            unreadable = true;
        } catch (const nlohmann::json::exception &) {
            unreadable = true;
        } catch (...) {
        }
        if (_alive(self, epoch)) {
            m_sync.localStoreError = QCoreApplication::translate("ZidurezController", "Couldn't recover the local changes.");
            m_sync.syncError = m_sync.localStoreError;
            m_sync.journalUnreadable = unreadable;
        }
        co_return;
    }
    if (!_alive(self, epoch)) co_return;
    m_sync.journalUnreadable = false;

    m_sync.queue = queue;
    // Marks that live in memory are rebuilt from the restored actions: failed creations under
    // their temporary id, pending reviews under the resource id. Task and document writes need no
    // such mark and are skipped.
    for (const PendingOperation &op : queue->operations()) {
        if (!op.isAction()) continue;
        if (DurableQueue::isCreateOperation(op)) {
            // A creation that was being sent when the application stopped: the server may or may not
            // have it, and the user decides.
            const auto tmpId = _createOpTmpId(op);
            // A creation still in the queued phase was not being sent, so it simply waits for the
            // next flush and gets no failure.
            if (tmpId && op.phase() != PendingPhase::queued)
                m_creates.createFailures.insert(*tmpId, QCoreApplication::translate("ZidurezController", "The creation wasn't confirmed."));
        } else if (op.patch().is_object() && op.patch().value("action", Json()) == "review") {
            m_content.pendingReviewIds.insert(op.resourceId());
        }
    }
}

// Moves the journal away in the store and runs the activation again. It works only while the
// journal is marked unreadable and no queue exists, so a working queue never loses its journal
// here. True means that a queue is running afterwards; a moved journal followed by a failed
// activation still gives false.
QCoro::Task<bool> ZidurezController::setAsideUnreadableJournal() {
    const std::optional<WorkspaceScope> scope = _scope();
    std::shared_ptr<WorkspaceStore> store = m_workspaceStore;
    if (!m_sync.journalUnreadable || m_sync.queue || !store || !scope) co_return false;
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    std::optional<QString> name;
    try {
        auto moving = store->setAside(*scope, QStringLiteral("journal"));
        name = co_await std::move(moving);
    } catch (...) {
        if (_alive(self, epoch)) {
            m_session.errorMessage = QCoreApplication::translate("ZidurezController", "Couldn't set the unreadable changes aside.");
            _notify();
        }
        co_return false;
    }
    if (!_alive(self, epoch)) co_return false;
    // A successful activation doesn't clear the local store error, so it is cleared beforehand; a
    // new failure sets it again. The old text is kept to recognise it further down: the sync error
    // is reset only if it still shows that text, and a message that came from elsewhere in the
    // meantime stays.
    const std::optional<QString> failed = m_sync.localStoreError;
    m_sync.localStoreError.reset();
    auto activation = _activateQueue(epoch);
    co_await std::move(activation);
    if (!_alive(self, epoch)) co_return false;
    if (!m_sync.queue) {
        _notify();
        co_return false;
    }
    m_sync.setAsideJournal = name;
    if (m_sync.syncError == failed) m_sync.syncError.reset();
    _notify();
    co_return true;
}

// Takes a confirmed write into the local data. Tasks go through _mergeAckedTask, documents are
// updated here, and actions are only marked and counted. A reply that can't be used leads to a
// refresh from the server.
void ZidurezController::_onQueueAcknowledged(const PendingOperation &op, const Json &row, qint64 epoch) {
    if (epoch != m_session.sessionEpoch || m_session.disposed) return;
    _markLocal(op.resourceId());
    if (op.isTask()) {
        QStringList keys;
        if (op.patch().is_object()) {
            for (auto it = op.patch().begin(); it != op.patch().end(); ++it) keys << toQString(it.key());
        }
        _noteAccessMove(keys);
    }
    // Counted for every kind of operation and before the early returns, because _flushDurable
    // compares this count with the number of writes that left the queue. An acknowledgement missed
    // here would look like a dropped write and cause a refresh.
    ++m_sync.settledCount;
    if (op.isTask()) {
        _clearAcknowledgedTaskDrafts(op, epoch);
        if (!_mergeAckedTask(op, row)) _scheduleEventRefresh(epoch);
        return;
    }
    if (!op.isDocument()) return;
    const Json revision = row.is_object() ? row.value("contentRevision", Json()) : Json();
    if (!revision.is_number_integer()) {
        _scheduleEventRefresh(epoch);
        return;
    }
    const qint64 confirmed = revision.get<qint64>();
    const Json updatedAt = row.value("updatedAt", Json());
    std::vector<TaskDocument> documents;
    documents.reserve(m_data.documents.size());
    for (const TaskDocument &document : m_data.documents) {
        // A document that already carries a higher revision is kept whole, so a late reply can't
        // set it back. With 7 confirmed, a local 8 stays as it is, while a local 6 or 7 ends at 7.
        // Only the revision and the time are taken from the reply, not the content.
        if (document.id() != op.resourceId() || document.contentRevision() > confirmed) {
            documents.push_back(document);
            continue;
        }
        TaskDocument::Fields f = document.fields();
        f.contentRevision = confirmed;
        if (updatedAt.is_string()) f.updatedAt = jsonString(updatedAt);
        documents.push_back(TaskDocument(std::move(f)));
    }
    m_data.documents = std::move(documents);
    ++m_data.localRevision;
    _notify();
}

// Only task writes with tags or assignees in their patch change anything here. The tag case is
// tested first and also drops the confirmed tag catalog of the task, so canEditTaskTags callers
// have to confirm it anew.
void ZidurezController::_onQueueDenied(const PendingOperation &op, int status, qint64 epoch) {
    if (epoch != m_session.sessionEpoch || m_session.disposed || !op.isTask()) return;
    // 404: the task is gone for this account; 403: it stays, without the right the write needed.
    const bool gone = status == 404;
    if (patchHas(op, "tagIds"))
        invalidateTaskTags(op.resourceId(), gone);
    else if (patchHas(op, "assigneeUserIds"))
        invalidateTaskAssignment(op.resourceId(), gone);
}

void ZidurezController::_onQueueKept(const KeptDraft &kept, qint64 epoch) {
    if (epoch != m_session.sessionEpoch || m_session.disposed) return;
    m_sync.keptNotices.push_back(kept);
    _notify();
}

// Looks the title up in the rows held now, so a renamed item gets its current title. An item that
// isn't held, or a key of another shape, gives no label.
std::optional<QString> ZidurezController::_labelOfWrite(const PendingOperation &op) const {
    const auto titleOf = [this](const QString &type, const QString &id) -> std::optional<QString> {
        if (type == u"task") {
            for (const TaskItem &task : m_data.tasks)
                if (task.id() == id) return task.title();
        } else if (type == u"document") {
            for (const TaskDocument &document : m_data.documents)
                if (document.id() == id) return document.title();
        } else if (type == u"group") {
            for (const TaskGroup &group : m_data.groups)
                if (group.id() == id) return group.title();
        }
        return std::nullopt;
    };
    if (op.isTask()) return titleOf(QStringLiteral("task"), op.resourceId());
    if (op.isDocument()) return titleOf(QStringLiteral("document"), op.resourceId());
    // Actions are keyed by what they concern: "document:<id>", or "notes:<type>:<id>" for a thread.
    const QStringList key = op.resourceId().split(QLatin1Char(':'));
    // The number of parts decides the form. "notes:task:42" splits into three and asks for the
    // title of task 42; "document:7" splits into two.
    if (key.size() == 2 && key[0] == u"document") return titleOf(key[0], key[1]);
    if (key.size() == 3 && key[0] == u"notes") return titleOf(key[1], key[2]);
    return std::nullopt;
}

// True means that nothing more is needed, which includes a task that has left the local list.
// False means that the reply was unusable (no object, another id, no time, or a field that doesn't
// parse), and the caller schedules a refresh. Exceptions end here as false, so a bad reply doesn't
// break the flush.
bool ZidurezController::_mergeAckedTask(const PendingOperation &op, const Json &row) {
    try {
        if (!row.is_object() || row.value("id", Json()) != Json(op.resourceId())) return false;
        const Json updatedAt = row.value("updatedAt", Json());
        if (!updatedAt.is_string()) return false;
        const std::vector<TaskItem> &tasks = m_data.tasks;
        const auto found = std::find_if(tasks.begin(), tasks.end(),
                                        [&](const TaskItem &t) { return t.id() == op.resourceId(); });
        if (found == tasks.end()) return true;

        // Encoding a workspace with this one task gives the task in its JSON form, where fields
        // can be replaced by the same keys that the patch and the reply use.
        Workspace::Fields one;
        one.tasks = {*found};
        Json merged = encodeWorkspace(Workspace(std::move(one)))["tasks"][0];
        // Only what the write changed comes from the reply; the rest stays as this device holds it.
        for (auto it = op.patch().begin(); it != op.patch().end(); ++it) {
            // Example: the patch holds only a title and the reply brings title and status. The
            // title is taken from the reply, and the local status stays.
            if (row.contains(it.key())) merged[it.key()] = row[it.key()];
        }
        if (op.patch().contains("assigneeUserIds") && row.contains("assignees") && row["assignees"].is_array())
            merged["assignees"] = row["assignees"];
        merged["updatedAt"] = updatedAt;
        // The overlay has to come last. Applied before the reply's fields were copied, it would be
        // overwritten by them wherever both touch the same key.
        if (m_sync.queue) merged = m_sync.queue->overlay(PendingKind::task, op.resourceId(), merged);
        const TaskItem task = TaskItem::fromJson(merged);

        auto replaced = _replaceTaskInPlace(task);
        // The calendar row follows: the reply's assignees (with their names) and time are the
        // server's, which the row written when the change was queued could not know.
        _patchCalendarFromTask(task);
        _markLocal(op.resourceId());
        ++m_data.localRevision;
        // A pure status change names the one replaced task to the listeners; any other patch, or a
        // task that couldn't be replaced in place, needs the general notification.
        if (replaced && onlyStatusPatch(op.patch()))
            _notifyTasksReplaced({std::move(replaced->first)}, std::move(replaced->second));
        else
            _notify();
        return true;
    } catch (...) {
        return false;
    }
}

// Sends what is queued, then updates the sync message, plans the retry and notifies if something
// visible changed. Does nothing while offline or while a cached copy is shown.
QCoro::Task<> ZidurezController::_flushDurable(qint64 epoch) {
    std::shared_ptr<DurableQueue> queue = m_sync.queue;
    if (!queue || m_sync.offline || m_sync.showingCachedCopy || epoch != m_session.sessionEpoch) co_return;
    // One flush per queue at a time. Calls that arrive during a flush leave a mark, and three of
    // them still lead to a single further run. The queue itself is compared, not a flag, so an old
    // session's unfinished flush doesn't hold up the queue of a new one.
    if (m_sync.flushingQueue == queue) {
        m_sync.flushAgainQueue = queue;
        co_return;
    }
    _drainColumnOps(epoch);
    _drainCreateOps(epoch);
    _drainLifecycleOps(epoch);
    _drainReviewOps(epoch);
    _drainFocusTimeOps(epoch);

    const QPointer<ZidurezController> self(this);
    m_sync.flushingQueue = queue;
    // Taken after the drains above, so what they change in the queue during this call isn't
    // mistaken for an effect of the flush.
    const QString signature = queueSignature(*queue);
    const std::vector<PendingOperation> queuedOps = queue->operations();
    const std::optional<QString> message = m_sync.syncError;
    const qint64 queuedBefore = qint64(queue->operations().size());
    const qint64 settledBefore = m_sync.settledCount;
    try {
        auto flush = queue->flush();
        co_await std::move(flush);
        if (std::exception_ptr refused = queue->takeSessionRefusal(); refused && _alive(self, epoch)) {
            // The server forgot the session: it ends here as a refused identity check ends it, and the
            // write waits in the account's queue for the next sign-in. Retrying would only be refused.
            auto signOut = _writeFailure(refused);
            co_await std::move(signOut);
        } else if (_alive(self, epoch)) {
            m_sync.syncError = _queueMessage(*queue);
            m_sync.flushFailed = false;
            // Example: 5 writes before and 2 after make 3 removed. If the count of
            // acknowledgements rose by 2, one write left without being confirmed, and a refresh is
            // scheduled.
            const qint64 removed = queuedBefore - qint64(queue->operations().size());
            // Writes that left the queue without an acknowledgement were retired or dropped: the
            // server's copy has to replace the local one.
            if (removed > m_sync.settledCount - settledBefore) _scheduleEventRefresh(epoch);
        }
    } catch (...) {
        if (_alive(self, epoch)) {
            m_sync.flushFailed = true;
            m_sync.syncError = QCoreApplication::translate("ZidurezController", "Couldn't sync the local changes.");
        }
    }
    // The controller may have been destroyed during the wait, and m_sync with it. A session that
    // merely changed passes this test on purpose: the marks of this queue still have to be
    // released below.
    if (!self) co_return;
    // Released before the further run starts; otherwise that run would find its own queue marked
    // as busy and only ask for yet another one.
    if (m_sync.flushingQueue == queue) m_sync.flushingQueue.reset();
    if (m_sync.flushAgainQueue == queue) {
        m_sync.flushAgainQueue.reset();
        if (_alive(self, epoch) && !m_sync.offline) _start(_flushDurable(epoch));
    }
    _scheduleQueueRetry(queue, epoch);
    if (!_alive(self, epoch) || (m_sync.syncError == message && queueSignature(*queue) == signature)) co_return;
    // Status writes sent move the sync state and those tasks' write state alone.
    const std::optional<QSet<QString>> moved = statusWritesMoved(queuedOps, queue->operations());
    if (!moved) {
        _notify();
        co_return;
    }
    // The tasks themselves didn't change, only the state of their writes, so old and new are the
    // same item. Tasks no longer in the list are left out.
    std::vector<TaskReplacement> same;
    for (const QString &id : *moved)
        if (const TaskItem *task = m_data.tasks.findById(id)) same.push_back(TaskReplacement{*task, *task});
    _notifyTasksReplaced(std::move(same), m_data.tasks.identity());
}

// The first match wins, from the most specific to the most general. A tag conflict beside two
// waiting writes shows only the tag text. The local store error and the repository's notice appear
// only when the queue is empty.
std::optional<QString> ZidurezController::_queueMessage(const DurableQueue &queue) const {
    const std::vector<PendingOperation> ops = queue.operations();
    auto conflict = [](const PendingOperation &op, const char *key) {
        return op.isTask() && op.phase() == PendingPhase::conflict && patchHas(op, key);
    };
    if (std::any_of(ops.begin(), ops.end(), [&](const auto &op) { return conflict(op, "tagIds"); }))
        return QCoreApplication::translate("ZidurezController", "Check the available tags before trying again.");
    if (std::any_of(ops.begin(), ops.end(), [&](const auto &op) { return conflict(op, "assigneeUserIds"); }))
        return QCoreApplication::translate("ZidurezController", "Check the assignment and the assignees' access before trying again.");
    if (std::any_of(ops.begin(), ops.end(), [](const PendingOperation &op) {
            return op.phase() == PendingPhase::conflict || op.phase() == PendingPhase::parked;
        }))
        return QCoreApplication::translate("ZidurezController", "Some changes need review.");
    if (!ops.empty()) return QCoreApplication::translate("ZidurezController", "There are changes waiting to sync.");
    if (m_sync.localStoreError) return m_sync.localStoreError;
    if (HttpZidurezRepository *http = _httpRepository()) return http->persistenceNotice();
    return std::nullopt;
}

void ZidurezController::_scheduleQueueRetry(std::shared_ptr<DurableQueue> queue, qint64 epoch) {
    // A stale flush must not touch the timer of the session that replaced it.
    if (epoch != m_session.sessionEpoch || m_session.disposed) return;
    // Dropped before the checks below, so going offline or having nothing due also cancels an
    // earlier timer, and there is at most one.
    m_sync.queueRetryTimer.reset();
    if (!queue || m_sync.offline) return;
    const std::optional<DateTime> due = queue->nextRetryAt();
    if (!due) return;
    Duration delay = due->toUtc() - m_clock->nowUtc();
    // A write due in 30 seconds waits 30 seconds; one due in 200 milliseconds, or already overdue
    // with a negative delay, waits one second. Without the floor an overdue write could start
    // flush after flush with no pause.
    if (delay < kMinimumQueueRetry) delay = kMinimumQueueRetry;
    m_sync.queueRetryTimer = m_clock->singleShot(delay, [this, epoch] {
        m_sync.queueRetryTimer.reset();
        if (!m_session.disposed && epoch == m_session.sessionEpoch) _start(_flushDurable(epoch));
    });
}

void ZidurezController::_markLocal(const QString &id) {
    if (id.isEmpty()) return;
    const DateTime now = m_clock->now();
    // Expired marks are cleared on each new mark, which keeps the map from growing. An entry that
    // ends exactly now counts as expired.
    for (auto it = m_realtime.recentLocalWrites.begin(); it != m_realtime.recentLocalWrites.end();) {
        if (it.value().isAfter(now)) ++it;
        else it = m_realtime.recentLocalWrites.erase(it);
    }
    m_realtime.recentLocalWrites.insert(id, now + kLocalMarkWindow);
}

void ZidurezController::_noteAccessMove(const QStringList &keys) {
    static const QStringList moving = {QStringLiteral("groupId"), QStringLiteral("sprintId"),
                                       QStringLiteral("assigneeUserId"), QStringLiteral("assigneeUserIds"),
                                       QStringLiteral("userId")};
    for (const QString &key : keys) {
        // One matching key is enough: a patch of title and sprintId opens the window, a patch of
        // the title alone doesn't.
        if (moving.contains(key)) {
            m_realtime.accessEchoUntil = m_clock->now() + kAccessEchoWindow;
            return;
        }
    }
}

// Holds a write back while its resource id or patch mentions the temporary id of something whose
// creation is still queued. The operation itself is skipped, since a creation that names its own
// temporary id would otherwise block itself.
bool ZidurezController::_blockedByTemp(const PendingOperation &op) const {
    if (!m_sync.queue) return false;
    std::optional<std::string> text;
    for (const PendingOperation &other : m_sync.queue->operations()) {
        if (other.id() == op.id() || !DurableQueue::isCreateOperation(other)) continue;
        const Json tmpId = DurableQueue::fieldValue(DurableQueue::fieldValue(other.base(), "meta"), "tmpId");
        if (!tmpId.is_string()) continue;
        // Built once, when the first creation with a temporary id is found, and reused for the
        // rest. Searching the JSON text finds the id at any depth of the patch and also inside a
        // longer key such as "document:<id>".
        if (!text) text = jsonText(Json::array({op.resourceId(), op.patch()}));
        if (text->find(tmpId.get<std::string>()) != std::string::npos) return true;
    }
    return false;
}

// Hands the queue the ids of the tasks and documents that the account can still reach. Before the
// capabilities are loaded every held row counts; afterwards it needs an entry there, whatever
// rights that entry grants.
QCoro::Task<> ZidurezController::_quarantineUnavailable() {
    std::shared_ptr<DurableQueue> queue = m_sync.queue;
    if (!queue) co_return;
    QSet<QString> taskIds;
    for (const TaskItem &task : m_data.tasks) {
        if (!m_access.capabilitiesLoaded || m_access.taskCapabilities.contains(task.id())) taskIds.insert(task.id());
    }
    // Stays without a value when the documents failed to load, which keeps "not known" apart from
    // an empty set, meaning that no document is reachable.
    std::optional<QSet<QString>> documentIds;
    if (!m_data.documentsError) {
        documentIds.emplace();
        for (const TaskDocument &document : m_data.documents) {
            if (!m_access.capabilitiesLoaded || m_access.documentCapabilities.contains(document.id()))
                documentIds->insert(document.id());
        }
    }
    auto quarantine = queue->quarantineUnavailable(std::move(taskIds), std::move(documentIds));
    co_await std::move(quarantine);
}

} // namespace zidurez
