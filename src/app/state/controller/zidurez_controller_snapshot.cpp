// The encrypted snapshot of the last server load: written 1.5 s after the load, skipped when the
// local state moved on, and never two writes of the slot at once.

#include "app/core/date_time.h"
#include "app/data/durable_queue.h"
#include "app/data/workspace_codec.h"
#include "app/state/controller/zidurez_controller.h"

namespace zidurez {

namespace {

enum class SnapshotOutcome { written, stale, superseded };

const QString kRestoreSnapshotSlot = QStringLiteral("snapshot");

// The documents of a snapshot map taken from a stored one: only a good list replaces them.
bool takeStoredDocuments(Json &map, const std::optional<Json> &stored) {
    if (!stored || !stored->is_object())
        return false;
    const auto docs = stored->find("documents");
    if (docs == stored->end() || !docs->is_array())
        return false;
    const auto error = stored->find("documentsError");
    if (error != stored->end() && !error->is_null())
        return false;
    map["documents"] = *docs;
    map["documentsError"] = nullptr;
    return true;
}

// Whether a stored time is older than the one the receipt says the server acknowledged.
bool olderThanReceipt(const std::optional<QString> &updatedAt, const Json &receipt) {
    const Json acknowledged = DurableQueue::fieldValue(receipt, "updatedAt");
    if (!acknowledged.is_string()) return false;
    const std::optional<DateTime> at = DateTime::tryParse(jsonString(acknowledged));
    if (!at) return false;
    const std::optional<DateTime> stored = updatedAt ? DateTime::tryParse(*updatedAt) : std::nullopt;
    return !stored || stored->compareTo(*at) < 0;
}

// A stored document misses what the receipt holds: an older content revision, or (for its other
// fields) an older time.
bool olderThanReceipt(const TaskDocument &document, const Json &receipt) {
    const Json revision = DurableQueue::fieldValue(receipt, "contentRevision");
    if (revision.is_number_integer() && document.contentRevision() < revision.get<qint64>()) return true;
    return olderThanReceipt(document.updatedAt(), receipt);
}

bool receiptFlag(const Json &receipt, std::string_view key) { return DurableQueue::fieldValue(receipt, key) == Json(true); }

QString receiptText(const Json &receipt, std::string_view key) {
    const Json value = DurableQueue::fieldValue(receipt, key);
    return value.is_string() ? jsonString(value) : QString();
}

// One write on the snapshot chain. Touches the controller only while it is alive; a forced write
// (on dispose) carries everything it needs in its arguments.
QCoro::Task<SnapshotOutcome> writeSnapshotStep(std::function<bool()> stale, std::function<bool()> superseded,
                                               PendingSnapshot snapshot, std::shared_ptr<WorkspaceStore> store,
                                               std::optional<SharedList<TaskDocument>> lastDocuments) {
    // `stale` answers for a dead controller itself: a forced write goes on without it.
    if (stale())
        co_return SnapshotOutcome::stale;
    if (superseded())
        co_return SnapshotOutcome::superseded;
    if (!snapshot.encoded && !snapshot.workspace.documentsError()) {
        // Written as text record by record where the store writes (for the encrypted store, on its
        // worker): a large workspace costs this thread no map of the whole. The worker gets records
        // of its own: the screens go on reading and replacing the ones the load shares with them.
        auto workspace = std::make_shared<const Workspace>(snapshot.workspace.unshared());
        snapshot.workspace = Workspace();
        auto write = store->writeAtomicFrom(snapshot.scope, kRestoreSnapshotSlot,
                                            [workspace] { return encodeWorkspaceText(*workspace); });
        co_await std::move(write);
        co_return SnapshotOutcome::written;
    }
    Json map = snapshot.encoded ? *snapshot.encoded : encodeWorkspace(snapshot.workspace);
    if (snapshot.workspace.documentsError()) {
        // The slot never loses its documents because one load failed to get them.
        if (lastDocuments) {
            Workspace::Fields onlyDocuments;
            onlyDocuments.documents = lastDocuments->toVector();
            map["documents"] = encodeWorkspace(Workspace(std::move(onlyDocuments)))["documents"];
            map["documentsError"] = nullptr;
        } else {
            auto reading = store->read(snapshot.scope, kRestoreSnapshotSlot);
            std::optional<Json> stored = co_await std::move(reading);
            if (stale())
                co_return SnapshotOutcome::stale;
            takeStoredDocuments(map, stored);
        }
    }
    auto writing = store->writeAtomic(snapshot.scope, kRestoreSnapshotSlot, std::move(map));
    co_await std::move(writing);
    co_return SnapshotOutcome::written;
}

} // namespace

void ZidurezController::_scheduleSnapshot(const Workspace &workspace, qint64 epoch, std::optional<Json> encoded) {
    if (!m_workspaceStore || !m_workspaceOrigin || !m_session.user || m_session.user->id().isEmpty() ||
        epoch != m_session.sessionEpoch)
        return;
    if (!workspace.documentsError())
        m_snapshot.lastLoadedDocuments = SharedList<TaskDocument>(workspace.documents());
    ++m_snapshot.snapshotSequence;
    const QString userId = m_session.user->id();
    m_snapshot.pendingSnapshot = PendingSnapshot{m_snapshot.snapshotSequence,
                                                 epoch,
                                                 m_data.localRevision,
                                                 userId,
                                                 WorkspaceScope{*m_workspaceOrigin, userId},
                                                 workspace,
                                                 std::move(encoded)};
    m_snapshot.snapshotTimer = m_clock->singleShot(snapshotDelay, [this] {
        m_snapshot.snapshotTimer.reset();
        if (m_snapshot.pendingSnapshot)
            _start(_writeSnapshot(*m_snapshot.pendingSnapshot));
    });
}

QCoro::Task<> ZidurezController::_writeSnapshot(PendingSnapshot snapshot, bool force) {
    if (!m_workspaceStore)
        co_return;
    QPointer<ZidurezController> self(this);
    const qint64 epoch = snapshot.epoch;
    const qint64 sequence = snapshot.sequence;
    const QString userId = snapshot.userId;
    const qint64 revision = snapshot.revision;
    ZidurezController *controller = this;
    std::function<bool()> stale = [self, controller, force, epoch, sequence, userId] {
        if (force)
            return false;
        if (!self)
            return true;
        return epoch != controller->m_session.sessionEpoch || !controller->m_session.user ||
               controller->m_session.user->id() != userId ||
               sequence != controller->m_snapshot.snapshotSequence;
    };
    std::function<bool()> superseded = [self, controller, force, revision] {
        return !force && self && controller->m_data.localRevision != revision;
    };
    std::shared_ptr<WorkspaceStore> store = m_workspaceStore;
    std::optional<SharedList<TaskDocument>> lastDocuments = m_snapshot.lastLoadedDocuments;
    auto step = [stale, superseded, snapshot, store, lastDocuments]() {
        // A forced write outlives the controller: it runs on what it was given.
        return writeSnapshotStep(stale, superseded, snapshot, store, lastDocuments);
    };
    SnapshotOutcome outcome = SnapshotOutcome::stale;
    try {
        auto task = m_snapshot.snapshotChain.run(std::move(step));
        outcome = co_await std::move(task);
    } catch (...) {
        if (self && epoch == m_session.sessionEpoch) {
            const QString message = tr("Couldn't save the secure local copy.");
            m_sync.localStoreError = message;
            m_sync.syncError = message;
            _notify();
        }
        co_return;
    }
    if (!self)
        co_return;
    const bool pendingIsThis = m_snapshot.pendingSnapshot && m_snapshot.pendingSnapshot->sequence == sequence &&
                               m_snapshot.pendingSnapshot->epoch == epoch;
    if (outcome == SnapshotOutcome::superseded) {
        if (pendingIsThis)
            m_snapshot.pendingSnapshot.reset();
        // A newer load replaces the one that was skipped.
        if (!m_session.disposed && epoch == m_session.sessionEpoch)
            _scheduleEventRefresh(epoch);
        co_return;
    }
    if (outcome == SnapshotOutcome::written) {
        if (pendingIsThis)
            m_snapshot.pendingSnapshot.reset();
        // What the server acknowledged and this load has is kept by the snapshot from now on.
        if (epoch == m_session.sessionEpoch && m_sync.queue) {
            const QStringList covered = _acknowledgedIn(snapshot.workspace);
            if (!covered.isEmpty()) {
                try {
                    auto consume = m_sync.queue->consumeAcknowledgedReceipts(covered);
                    co_await std::move(consume);
                } catch (...) {
                    // Kept: the next written load takes them.
                }
                if (!self)
                    co_return;
            }
        }
        if (epoch == m_session.sessionEpoch && m_sync.localStoreError == tr("Couldn't save the secure local copy."))
            m_sync.localStoreError.reset();
    }
}

void ZidurezController::_applyStored(const Workspace &stored) {
    const std::vector<Json> receipts = m_sync.queue ? m_sync.queue->acknowledgedReceipts() : std::vector<Json>{};
    QHash<QString, const Json *> tasks;
    QHash<QString, const Json *> documents;
    for (const Json &receipt : receipts) {
        const QString kind = receiptText(receipt, "kind");
        if (!DurableQueue::fieldValue(receipt, "fields").is_object())
            continue;
        if (kind == QLatin1String("task"))
            tasks.insert(receiptText(receipt, "entityId"), &receipt);
        else if (kind == QLatin1String("document"))
            documents.insert(receiptText(receipt, "entityId"), &receipt);
    }
    if (tasks.isEmpty() && documents.isEmpty()) {
        _apply(stored);
        return;
    }
    const auto layOver = [](Json row, const Json &receipt) {
        const Json laid = DurableQueue::fieldValue(receipt, "fields");
        for (auto it = laid.begin(); it != laid.end(); ++it)
            row[it.key()] = it.value();
        for (const char *key : {"updatedAt", "contentRevision"})
            if (!DurableQueue::fieldValue(receipt, key).is_null())
                row[key] = DurableQueue::fieldValue(receipt, key);
        return row;
    };
    Workspace::Fields fields = stored.fields();
    QStringList changedTasks;
    QSet<QString> storedTasks;
    std::vector<TaskItem> shownTasks;
    shownTasks.reserve(fields.tasks.size());
    for (TaskItem &task : fields.tasks) {
        storedTasks.insert(task.id());
        const Json *receipt = tasks.value(task.id());
        if (!receipt || !olderThanReceipt(task.updatedAt(), *receipt)) {
            shownTasks.push_back(std::move(task));
            continue;
        }
        // Deleted, or moved to the trash, since this load: the task list no longer has it.
        if (receiptFlag(*receipt, "deleted"))
            continue;
        try {
            TaskItem laid = TaskItem::fromJson(layOver(_taskJson(task), *receipt));
            if (laid.status() == QLatin1String("trash"))
                continue;
            changedTasks << laid.id();
            shownTasks.push_back(std::move(laid));
        } catch (...) {
            // A record that does not read leaves the stored one as it was.
            shownTasks.push_back(std::move(task));
        }
    }
    // Back from the trash since this load: the acknowledged record is the whole task.
    for (auto it = tasks.cbegin(); it != tasks.cend(); ++it) {
        const Json &receipt = *it.value();
        if (storedTasks.contains(it.key()) || !receiptFlag(receipt, "whole") || receiptFlag(receipt, "deleted"))
            continue;
        try {
            TaskItem restored = TaskItem::fromJson(DurableQueue::fieldValue(receipt, "fields"));
            if (restored.id() != it.key() || restored.status() == QLatin1String("trash"))
                continue;
            changedTasks << restored.id();
            shownTasks.push_back(std::move(restored));
        } catch (...) {
        }
    }
    fields.tasks = std::move(shownTasks);
    std::vector<TaskDocument> shownDocuments;
    shownDocuments.reserve(fields.documents.size());
    for (TaskDocument &document : fields.documents) {
        const Json *receipt = documents.value(document.id());
        if (!receipt || !olderThanReceipt(document, *receipt)) {
            shownDocuments.push_back(std::move(document));
            continue;
        }
        if (receiptFlag(*receipt, "deleted"))
            continue;
        try {
            shownDocuments.push_back(TaskDocument::fromJson(layOver(_documentRaw(document), *receipt)));
        } catch (...) {
            shownDocuments.push_back(std::move(document));
        }
    }
    fields.documents = std::move(shownDocuments);
    _apply(Workspace(std::move(fields)));
    for (const TaskItem &task : m_data.tasks)
        if (changedTasks.contains(task.id()))
            _patchCalendarFromTask(task);
}

QStringList ZidurezController::_acknowledgedIn(const Workspace &workspace) const {
    QStringList covered;
    if (!m_sync.queue)
        return covered;
    const std::vector<Json> receipts = m_sync.queue->acknowledgedReceipts();
    if (receipts.empty())
        return covered;
    QHash<QString, std::optional<QString>> taskStamps;
    for (const TaskItem &task : workspace.tasks())
        taskStamps.insert(task.id(), task.updatedAt());
    QHash<QString, const TaskDocument *> storedDocuments;
    for (const TaskDocument &document : workspace.documents())
        storedDocuments.insert(document.id(), &document);
    for (const Json &receipt : receipts) {
        const QString id = receiptText(receipt, "entityId");
        const QString kind = receiptText(receipt, "kind");
        bool has = true;
        if (kind == QLatin1String("task")) {
            if (const auto it = taskStamps.constFind(id); it != taskStamps.cend())
                has = !olderThanReceipt(*it, receipt);
        } else if (kind == QLatin1String("document")) {
            // A load without its documents kept the older ones in the slot.
            if (workspace.documentsError())
                continue;
            if (const auto it = storedDocuments.constFind(id); it != storedDocuments.cend())
                has = !olderThanReceipt(**it, receipt);
        }
        if (has)
            covered << receiptText(receipt, "opId");
    }
    return covered;
}

QCoro::Task<> ZidurezController::flushSnapshot() {
    QPointer<ZidurezController> self(this);
    m_snapshot.snapshotTimer.reset();
    if (m_snapshot.pendingSnapshot) {
        auto write = _writeSnapshot(*m_snapshot.pendingSnapshot);
        co_await std::move(write);
        if (!self)
            co_return;
    }
    auto settled = m_snapshot.snapshotChain.settled();
    co_await std::move(settled);
}

} // namespace zidurez
