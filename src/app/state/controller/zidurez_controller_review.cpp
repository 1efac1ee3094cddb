// What the controller tells the user about synchronisation, and the review of writes whose outcome
// the application cannot settle by itself.

#include "app/core/errors.h"
#include "app/data/api_client.h"
#include "app/data/durable_queue.h"
#include "app/data/zidurez_exception.h"
#include "app/state/controller/zidurez_controller.h"

#include <QCoreApplication>

#include <algorithm>

namespace zidurez {

namespace {

// A missing path or one that is not a string gives an empty string, which matches none of the path
// checks in resolveUncertainAction.
QString pathOf(const PendingOperation &op) {
    const Json path = DurableQueue::fieldValue(op.base(), "path");
    return path.is_string() ? toQString(path.get<std::string>()) : QString();
}

} // namespace

// ---- sync state -----------------------------------------------------------------------------------

SyncState ZidurezController::syncState() const {
    // The order of the checks is the priority of the states. Offline hides everything else, and
    // running work hides errors until it ends, so a failed flush while offline still reads as
    // offline.
    if (m_sync.offline) return SyncState::offline;
    if (m_sync.refreshing || m_sync.startupSyncRunning || m_sync.showingCachedCopy || m_sync.flushingQueue
        || m_creates.createDrainRunning) {
        return SyncState::syncing;
    }
    if (_hasReviewOperations() || m_sync.flushFailed) return SyncState::error;
    if (!m_creates.createFailures.isEmpty()) return SyncState::error;
    // A sync error counts only when nothing is queued. With an error set and one write waiting,
    // queueEmpty is false and the result is pending, not error.
    const bool queueEmpty = !hasPendingWrites();
    // A quiet refresh failure whose message a later flush replaced still counts until it is retried.
    if ((m_sync.syncError || m_sync.quietSyncError) && queueEmpty) return SyncState::error;
    if (queueEmpty && uncertainActions().empty()) return SyncState::saved;
    return SyncState::pending;
}

QString ZidurezController::syncLabel() const {
    switch (syncState()) {
    case SyncState::saved:
        return QCoreApplication::translate("ZidurezController", "All saved");
    case SyncState::syncing:
        return QCoreApplication::translate("ZidurezController", "Syncing…");
    case SyncState::pending:
        return QCoreApplication::translate("ZidurezController", "Pending changes");
    case SyncState::offline:
        return QCoreApplication::translate("ZidurezController", "Offline");
    // The error state leaves the switch to build its text below, since it needs the stored
    // message.
    case SyncState::error:
        break;
    }
    // The ordinary error goes before the quiet one. Neither is set when the state comes from an
    // operation in review, a failed flush or a failed create, and then the general text about
    // changes needing review is used.
    const std::optional<QString> &message = m_sync.syncError ? m_sync.syncError : m_sync.quietSyncError;
    return QCoreApplication::translate("ZidurezController", "Sync error: ") + (message ? *message : QCoreApplication::translate("ZidurezController", "some changes need review"));
}

// ---- queue views ----------------------------------------------------------------------------------

std::vector<PendingOperation> ZidurezController::uncertainActions() const {
    std::vector<PendingOperation> out;
    if (!m_sync.queue) return out;
    for (PendingOperation &op : m_sync.queue->operations()) {
        if (!op.isAction() || op.phase() == PendingPhase::sending) continue;
        // Their drains send these; they are not waiting for the user.
        const bool drained = DurableQueue::isColumnOperation(op) || DurableQueue::isCreateOperation(op)
                             || DurableQueue::isLifecycleOperation(op);
        // Only the queued phase is skipped here. The same operation in another phase, such as
        // conflict, stays in the list because its drain alone no longer settles it.
        if (drained && op.phase() == PendingPhase::queued) continue;
        // A resource whose guarded write is on its way has an outcome coming, so its operations
        // are held back from the user for now.
        if (m_sync.guardedKeysInFlight.contains(op.resourceId())) continue;
        // The guarded action being run is recorded before it is sent; it waits for nobody.
        if (m_sync.guardedActionRunning && op.phase() == PendingPhase::queued && op.resourceId() == m_sync.guardedActionKey)
            continue;
        out.push_back(std::move(op));
    }
    return out;
}

std::vector<PendingOperation> ZidurezController::pendingOperations() const {
    return m_sync.queue ? m_sync.queue->operations() : std::vector<PendingOperation>{};
}

std::vector<Json> ZidurezController::retiredSyncChanges() const {
    return m_sync.queue ? m_sync.queue->syncLog() : std::vector<Json>{};
}

// Operations of every kind and phase count here, including those that wait for the user and not
// for the network.
bool ZidurezController::hasPendingWrites() const { return m_sync.queue && !m_sync.queue->operations().empty(); }

bool ZidurezController::_hasReviewOperations() const {
    if (!m_sync.queue) return false;
    // Typing the server refused waits for the user to copy or discard it.
    if (m_sync.queue->hasKeptDrafts()) return true;
    // Conflict and parked count for any operation, but denied counts only for actions. Kept drafts
    // were tested first because they ask for a review even when the queue holds no operation.
    for (const PendingOperation &op : m_sync.queue->operations()) {
        if (op.phase() == PendingPhase::conflict || op.phase() == PendingPhase::parked) return true;
        if (op.isAction() && op.phase() == PendingPhase::denied) return true;
    }
    return false;
}

// ---- notices ----------------------------------------------------------------------------------------

void ZidurezController::_pushSyncNotice(const QString &text) {
    // A text already waiting is not added again, so a failure that repeats shows once until the
    // notices are taken.
    if (!m_sync.syncNotices.contains(text)) m_sync.syncNotices.append(text);
}

// Taking empties the list: a second call without a new notice in between returns nothing.
std::optional<QString> ZidurezController::takeSyncNotice() {
    if (m_sync.syncNotices.isEmpty()) return std::nullopt;
    const QString joined = m_sync.syncNotices.join(QLatin1Char('\n'));
    m_sync.syncNotices.clear();
    return joined;
}

std::vector<KeptDraft> ZidurezController::keptDrafts() const {
    return m_sync.queue ? m_sync.queue->keptDrafts() : std::vector<KeptDraft>{};
}

// The exchange hands over the list and leaves an empty one behind, so each notice is delivered
// once.
std::vector<KeptDraft> ZidurezController::takeKeptDraftNotices() { return std::exchange(m_sync.keptNotices, {}); }

// Kind and resource id must both match, since different kinds of write can concern the same
// resource. The remaining notices keep their order.
void ZidurezController::dropKeptDraftNotices(PendingKind kind, const QString &resourceId) {
    std::vector<KeptDraft> &notices = m_sync.keptNotices;
    notices.erase(std::remove_if(notices.begin(), notices.end(),
                                 [&](const KeptDraft &kept) { return kept.kind == kind && kept.resourceId == resourceId; }),
                  notices.end());
}

QCoro::Task<bool> ZidurezController::discardKeptDraft(QString id) {
    // The local shared pointer keeps the queue alive through the wait, even if the controller lets
    // go of its own pointer meanwhile.
    std::shared_ptr<DurableQueue> queue = m_sync.queue;
    if (!queue) co_return false;
    QPointer<ZidurezController> self(this);
    // The epoch is taken before the wait and compared after it, so a result that arrives in
    // another session changes nothing there.
    const qint64 epoch = m_session.sessionEpoch;
    try {
        auto discarding = queue->discardKeptDraft(id);
        co_await std::move(discarding);
    } catch (...) {
        if (_alive(self, epoch)) {
            m_session.errorMessage = QCoreApplication::translate("ZidurezController", "Couldn't discard the draft on this device.");
            _notify();
        }
        co_return false;
    }
    // False here does not mean the draft still exists: the discard went through, but the session
    // that asked for it has ended.
    if (!_alive(self, epoch)) co_return false;
    _notify();
    co_return true;
}

// ---- confirming an uncertain action -----------------------------------------------------------------

QCoro::Task<bool> ZidurezController::resolveUncertainAction(QString opId) {
    const qint64 epoch = m_session.sessionEpoch;
    QPointer<ZidurezController> self(this);
    // The lambda uses the controller directly. It may be called only before the first wait or
    // after _alive has confirmed that the controller still exists.
    auto refuse = [this](const QString &message) {
        m_session.errorMessage = message;
        _notify();
        return false;
    };
    // The user confirms on the strength of what is on the screen, so a confirmed refresh is
    // required, with no refresh or guarded write still running that could change it.
    if (!m_sync.refreshConfirmed || m_sync.offline || !m_sync.queue || m_sync.refreshing
        || !m_sync.guardedKeysInFlight.isEmpty() || m_sync.guardedActionRunning) {
        co_return refuse(QCoreApplication::translate("ZidurezController", "Refresh and review the information before confirming."));
    }
    // The search goes through uncertainActions and not the whole queue, so an operation that has
    // been settled or is being sent since the user saw it is refused.
    std::vector<PendingOperation> matching;
    for (const PendingOperation &op : uncertainActions()) {
        if (op.id() == opId) matching.push_back(op);
    }
    // Exactly one match is accepted. No match and a duplicate id are refused alike.
    if (matching.size() != 1) co_return refuse(QCoreApplication::translate("ZidurezController", "This action is no longer available."));
    // This copy is needed after the wait, when the queue no longer has to hold the operation.
    const PendingOperation op = matching.front();
    const QString path = pathOf(op);
    // Operations with this field, and schedules below, are refused whatever their path, because
    // they are reviewed in views of their own.
    if (!DurableQueue::fieldValue(op.base(), "focusGroupId").is_null())
        co_return refuse(QCoreApplication::translate("ZidurezController", "Review the log from the timer."));
    if (op.resourceId().startsWith(QLatin1String("schedule:")))
        co_return refuse(QCoreApplication::translate("ZidurezController", "Review the schedule from its comparison view."));
    // From here to the resolve call, each path demands that the data its action affects could be
    // read. Confirming against a list that failed to load would let the user judge by old content.
    if (path == QLatin1String("/api/tags") && m_data.tagsError)
        co_return refuse(QCoreApplication::translate("ZidurezController", "Refresh the tag catalog before confirming."));
    if ((path.startsWith(QLatin1String("/api/columns")) || path == QLatin1String("/api/groups/reorder-columns"))
        && m_data.columnsError) {
        co_return refuse(QCoreApplication::translate("ZidurezController", "Refresh the columns before confirming."));
    }
    if (path == QLatin1String("/api/flashcards") && m_data.flashcardsError)
        co_return refuse(QCoreApplication::translate("ZidurezController", "Refresh the cards before confirming."));
    if (path.startsWith(QLatin1String("/api/notes"))) {
        // The prefix "notes:" has six characters, so "notes:task:42" gives the key "task:42". The
        // colon at index 4 then splits it into type "task" and id "42". Without the prefix the key
        // is empty, no colon is found and gone stays false.
        const QString key = op.resourceId().startsWith(QLatin1String("notes:")) ? op.resourceId().mid(6) : QString();
        // Notes of an item that is gone can never be read again: their review ends without them.
        const qsizetype colon = key.indexOf(QLatin1Char(':'));
        const bool gone = colon > 0 && notesResourceGone(key.left(colon), key.mid(colon + 1));
        if (!m_notes.reviewedNoteResources.contains(key) && !gone)
            co_return refuse(QCoreApplication::translate("ZidurezController", "Refresh the notes before confirming."));
    }
    // The flag is set by reviewWorkflowAction after a successful read of the Flow.
    if (path == QLatin1String("/api/workflow/native") && !m_flow.workflowReviewed)
        co_return refuse(QCoreApplication::translate("ZidurezController", "Refresh the Flow before confirming."));
    if (path.startsWith(QLatin1String("/api/documents")) && m_data.documentsError)
        co_return refuse(QCoreApplication::translate("ZidurezController", "Refresh the documents before confirming."));

    const std::optional<QString> tmpId = _createOpTmpId(op);
    std::shared_ptr<DurableQueue> queue = m_sync.queue;
    try {
        auto resolve = queue->resolveAction(opId);
        co_await std::move(resolve);
    } catch (...) {
        // The session has to be checked before refuse is called, since refuse writes to the
        // controller.
        if (!_alive(self, epoch)) co_return false;
        co_return refuse(QCoreApplication::translate("ZidurezController", "Couldn't save the local confirmation."));
    }
    if (!_alive(self, epoch)) co_return false;

    if (tmpId) {
        // A sprint keeps the id this device chose, so the confirmed sprint is the real one: its queued
        // writes stay valid and its row stays until the next refresh brings the server's copy.
        if (op.resourceId() != QLatin1String("create-sprint")) {
            // Writes still waiting on the temporary id could never be sent: the server knows the
            // object under an id this device will only learn from the next refresh.
            auto discard = _discardTempWrites(*tmpId);
            co_await std::move(discard);
            // Discarding the dependent writes waits too, so the session is checked again before
            // the local object is dropped.
            if (!_alive(self, epoch)) co_return false;
            _dropLocalCreate(*tmpId);
        } else {
            // For a sprint only the failure mark goes. The local row and the writes that refer to
            // its id are kept.
            m_creates.createFailures.remove(*tmpId);
        }
        m_review.unknownCreates.remove(*tmpId);
    }
    // What the user is told about creates and reviews is rebuilt from the queue as it stands after
    // the confirmation, because discarding writes can have removed more than this one operation.
    QSet<QString> stillCreating;
    QSet<QString> reviews;
    for (const PendingOperation &other : m_sync.queue->operations()) {
        if (const auto otherTmp = _createOpTmpId(other)) stillCreating.insert(*otherTmp);
        if (other.isAction() && DurableQueue::fieldValue(other.patch(), "action") == Json("review"))
            reviews.insert(other.resourceId());
    }
    // A failure stays only while a queued operation still carries its temporary id. With failures
    // for A and B and a queue that holds only the create of B, A is erased. The erase returns the
    // next position, so the iterator is advanced in the other branch only.
    for (auto it = m_creates.createFailures.begin(); it != m_creates.createFailures.end();) {
        if (stillCreating.contains(it.key())) ++it;
        else it = m_creates.createFailures.erase(it);
    }
    m_content.pendingReviewIds = reviews;
    // A sync line that spoke of the released action, or of a queue that held it, says what the
    // queue holds now.
    if (m_sync.syncError) {
        const QString waiting = QCoreApplication::translate("ZidurezController", "There are changes waiting to sync.");
        const QString inReview =
            QCoreApplication::translate("ZidurezController", "An action is pending review; refresh before continuing.");
        // The comparison is by displayed text, so these two wordings must stay equal to the ones
        // stored in syncError. Other errors are left as they are, and the review text is replaced
        // only when no uncertain action remains.
        if (*m_sync.syncError == waiting || (*m_sync.syncError == inReview && uncertainActions().empty()))
            m_sync.syncError = _queueMessage(*m_sync.queue);
    }
    _notify();
    co_return true;
}

// ---- the Flow check ---------------------------------------------------------------------------------

bool ZidurezController::canMutateWorkflow() const {
    // A pending access change blocks the Flow as well, since the rights behind it may be about to
    // change. The demo workspace passes without a client.
    if (!m_session.user || m_sync.offline || m_realtime.accessChangePending || m_data.workflowError) return false;
    return _apiClient() || _demoMode();
}

// Reads the Flow and checks its whole shape before returning it. One bad or repeated entry rejects
// the entire reply, so callers never work with a partly valid list.
QCoro::Task<Json> ZidurezController::_readWorkflowNative() {
    ZidurezApiClient *client = _apiClient();
    if (!client) throw ZidurezException(QCoreApplication::translate("ZidurezController", "Couldn't check the Flow."));
    auto read = client->request(QStringLiteral("GET"), QStringLiteral("/api/workflow/native"));
    Json reply = co_await std::move(read);
    const Json items = DurableQueue::fieldValue(reply, "items");
    if (!DurableQueue::fieldValue(reply, "token").is_string() || !items.is_array())
        throw FormatError(QStringLiteral("Flujo inválido"));
    QSet<WorkflowRef> seen;
    for (const Json &item : items) {
        if (!item.is_object()) throw FormatError(QStringLiteral("Flujo inválido"));
        const WorkflowRef ref = WorkflowRef::fromJson(item);
        // The set compares references, so two entries that name the same item count as a duplicate
        // even if their other members differ.
        if (seen.contains(ref)) throw FormatError(QStringLiteral("Flujo duplicado"));
        seen.insert(ref);
    }
    co_return reply;
}

QCoro::Task<bool> ZidurezController::reviewWorkflowAction() {
    const qint64 epoch = m_session.sessionEpoch;
    QPointer<ZidurezController> self(this);
    // The extra test for a client is needed because canMutateWorkflow also says yes in the demo
    // workspace, where there is no server to read from.
    if (!m_sync.refreshConfirmed || !canMutateWorkflow() || !_apiClient()) co_return false;
    // The generation is remembered to notice a Flow event that arrives during the read. Such an
    // event may make the reply outdated, so the review then does not count and the method returns
    // false without an error text.
    const qint64 generation = m_realtime.workflowEventGeneration;
    try {
        auto read = _readWorkflowNative();
        // The reply itself is not used. That it arrived and passed the checks is what matters.
        co_await std::move(read);
    } catch (...) {
        if (!_alive(self, epoch)) co_return false;
        m_flow.workflowActionError = QCoreApplication::translate("ZidurezController", "Couldn't check the Flow.");
        _notify();
        co_return false;
    }
    if (!_alive(self, epoch) || !m_sync.refreshConfirmed || m_realtime.workflowEventGeneration != generation)
        co_return false;
    m_flow.workflowReviewed = true;
    _notify();
    co_return true;
}

// ---- denied and parked writes -----------------------------------------------------------------------

QCoro::Task<bool> ZidurezController::discardDeniedOperation(QString opId) {
    // An action being sent right now is its caller's, not the review's.
    if (m_sync.guardedActionRunning) co_return false;
    auto review = _reviewDenied(std::move(opId), true);
    co_return co_await std::move(review);
}

QCoro::Task<bool> ZidurezController::retryDeniedOperation(QString opId) {
    auto review = _reviewDenied(std::move(opId), false);
    co_return co_await std::move(review);
}

// Shared by discard and retry: change the queue first, then flush, then notify. A failed queue
// change returns false without a message and without flushing.
QCoro::Task<bool> ZidurezController::_reviewDenied(QString opId, bool discard) {
    const qint64 epoch = m_session.sessionEpoch;
    QPointer<ZidurezController> self(this);
    std::shared_ptr<DurableQueue> queue = m_sync.queue;
    if (!queue) co_return false;
    try {
        auto change = discard ? queue->discardDenied(opId) : queue->retryDenied(opId);
        co_await std::move(change);
    } catch (...) {
        co_return false;
    }
    if (!_alive(self, epoch)) co_return false;
    // The flush runs in both cases. After a retry it gives the released write its chance to be
    // sent at once instead of at the next occasion.
    auto flush = _flushDurable(epoch);
    co_await std::move(flush);
    if (!_alive(self, epoch)) co_return false;
    _notify();
    if (discard) {
        // What the dropped write would have changed comes back from the server.
        auto reload = refresh();
        // Nothing of the controller is touched after this wait, so no further check of the session
        // is needed.
        co_await std::move(reload);
    }
    co_return true;
}

} // namespace zidurez
