#pragma once

#include "app/core/date_time.h"
#include "app/core/shared_completion.h"
#include "app/core/json.h"
#include "app/data/kept_draft.h"
#include "app/data/pending_operation.h"
#include "app/data/workspace_store.h"
#include "app/models/focus_session.h"

#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zidurez {

class Clock;
class SerialChain;
class ZidurezApiClient;



// The optional parts of a durable queue.
struct DurableQueueOptions {
    // Called after an acknowledgement has been committed, with the operation and the server's row.
    std::function<void(const PendingOperation &, const Json &)> onAcknowledged;
    // Called when the server refused a task or document write with 403 or 404, before it retires.
    std::function<void(const PendingOperation &, int)> onDenied;
    // The name of the item a write carrying typed text concerns, asked when it is queued; the item
    // may be gone by the time the server refuses the write.
    std::function<std::optional<QString>(const PendingOperation &)> labelOf;
    // Called once the typed text of a refused write has been kept (committed).
    std::function<void(const KeptDraft &)> onKept;
    bool synthetic = false; // the demo workspace's in-memory queue
    // Current time; must outlive the queue. Without one the queue keeps a system clock.
    Clock *clock = nullptr;
};

// The optional parts of a queued server action.
struct DurableQueueActionOptions {
    QString method = QStringLiteral("POST"); // "POST", "PUT", "PATCH" or "DELETE"
    // What the caller knows of the target and what the reply must show ("ownerId", "taskId", ...).
    std::optional<Json> receipt;
    // Stored with the action and not checked (creations, canvas changes).
    std::optional<Json> meta;
};

// The persistent queue of pending writes of one signed-in account: task edits, document content
// saves and server actions. The whole queue, with the receipts of settled operations, the confirmed
// document revisions, the saved focus sessions and a short sync log, lives in one journal, the
// "journal" slot of the account's encrypted store. Every change is committed to the journal before
// memory changes, and all changes run one after another in one serial chain.
//
// Create it with std::make_shared: a running step keeps the queue alive until it ends.
class DurableQueue : public std::enable_shared_from_this<DurableQueue> {
public:
    using AcknowledgedCallback = std::function<void(const PendingOperation &, const Json &)>;
    using DeniedCallback = std::function<void(const PendingOperation &, int)>;
    // Whether the session that owns the queue is still current.
    using ActivityTest = std::function<bool()>;

    using Options = DurableQueueOptions;
    using ActionOptions = DurableQueueActionOptions;

    DurableQueue(std::shared_ptr<ZidurezApiClient> client, ActivityTest isActive, WorkspaceScope scope,
                 std::shared_ptr<WorkspaceStore> store, Options options = {});
    ~DurableQueue();
    DurableQueue(const DurableQueue &) = delete;
    DurableQueue &operator=(const DurableQueue &) = delete;

    // ---- record and journal -------------------------------------------------------------------
    // Loads the journal. Until it has succeeded, enqueueing and flushing fail with
    // "Restaura la cola primero".
    QCoro::Task<void> restore();
    bool isRestored() const { return m_restored; }
    bool isSynthetic() const { return m_synthetic; }
    const WorkspaceScope &scope() const { return m_scope; }

    // Copies, in queue order; callers may keep and change them.
    std::vector<PendingOperation> operations() const;
    std::vector<Json> syncLog() const;

    // The controller's hold on operations that name an object still being created.
    void setBlockedByTemp(std::function<bool(const PendingOperation &)> hook);

    static bool isLifecycleOperation(const PendingOperation &operation);
    static bool isCreateOperation(const PendingOperation &operation);
    static bool isColumnOperation(const PendingOperation &operation);
    static bool isTempId(const QString &id);
    // Whether a restore would read `text` as a journal: what a commit checks, on the text as it
    // will be read back, before it replaces the stored one.
    static bool journalReadsBack(QByteArrayView text);
    // The value under `key`, or null when `object` is not an object or lacks the key.
    static Json fieldValue(const Json &object, std::string_view key);

    // ---- enqueueing and overlay ---------------------------------------------------------------
    // Every task edit is a compare-and-set: `base` holds the value last seen on the server for each
    // patched field (plus "userId" when the owner matters). Completes with the operation id once
    // the journal holding the write is committed.
    QCoro::Task<QString> enqueueTask(QString taskId, Json patch, Json base,
                                     std::optional<Json> formDrafts = std::nullopt);
    QCoro::Task<QString> enqueueDocument(QString documentId, QString content, qint64 contentRevision);
    // The row with the pending changes of the resource laid over it (denied ones left out).
    Json overlay(PendingKind kind, const QString &id, const Json &row) const;
    // Some action carries the task as "focusTaskId" in its base.
    bool hasFocusTimeForTask(const QString &taskId) const;

    // ---- flush --------------------------------------------------------------------------------
    // Sends queued task edits and document saves, one at a time per resource, and settles each by
    // the reply. Returns at once while another flush runs. Failures are recorded on the operations;
    // only a missing restore and a failure to record an outcome reach the caller.
    QCoro::Task<void> flush();
    bool isFlushing() const { return m_flushing; }
    // The 401 that stopped the last flush, handed over once: the server no longer knows the session,
    // and it is the owner's business to end it.
    std::exception_ptr takeSessionRefusal() { return std::exchange(m_sessionRefusal, nullptr); }
    // The earliest next attempt among queued and uncertain operations, in local time.
    std::optional<DateTime> nextRetryAt() const;
    // Acknowledges the uncertain operation that a row from the server proves applied.
    QCoro::Task<void> observeRemote(PendingKind kind, QString id, Json row);

    // ---- conflicts, denials and temporary ids -------------------------------------------------
    Json conflictDraft(const QString &operationId) const;
    QCoro::Task<void> resolveConflict(QString operationId, std::optional<Json> draft, QString decision,
                                      Json remoteRow, std::function<bool()> accessTest);
    QCoro::Task<void> discardDenied(QString operationId);
    QCoro::Task<void> retryDenied(QString operationId);
    QCoro::Task<void> discardTemp(QString tempId);
    // The latest content this device holds unsent for the document or task (its queued saves, in
    // any phase, else what was kept of one the server refused), or none.
    std::optional<QString> unsentContent(PendingKind kind, const QString &id) const;
    // Takes the resource's unsent content out of the queue, for content that can no longer be sent
    // (the right to edit it is gone, `status` 403, or the resource, 404): a document's saves go, a
    // task edit loses its content and keeps its other fields, and the latest content stays on this
    // device as a kept draft (unless one already holds that text). A write being sent right now is
    // left to its reply. Kept drafts stay as they are.
    QCoro::Task<void> withdrawContent(PendingKind kind, QString id, int status = 404);
    // Lets the kept content of the resource go where its text is one of `texts` (a draft an editor
    // took back and the user discarded, or recorded in the queue again); other kept texts stay.
    QCoro::Task<void> discardKeptContent(PendingKind kind, QString id, QStringList texts);

    // ---- refused typing -------------------------------------------------------------------------
    // The fields of a write that carry text the user typed, with their texts (content, title,
    // description, blocking reason, a note's or reply's text); an empty object when it has none.
    static Json typedText(const PendingOperation &operation);
    // Oldest first (copies).
    std::vector<KeptDraft> keptDrafts() const;
    bool hasKeptDrafts() const;
    // Lets one kept draft go.
    QCoro::Task<void> discardKeptDraft(QString id);
    QCoro::Task<void> requeueCreate(QString operationId);
    QCoro::Task<void> remapResourceId(QString tempId, QString serverId);
    QCoro::Task<bool> updateQueuedCreate(QString tempId, Json fields);
    QCoro::Task<void> resolveAction(QString operationId, bool scheduleReviewed = false);
    // Removes an action that was never looked at by the user (it depended on one awaiting review):
    // same as resolveAction, but its receipt reads "discarded" instead of "reviewed".
    QCoro::Task<void> discardAction(QString operationId);
    // `visibleDocumentIds` is absent when the documents failed to load.
    QCoro::Task<void> quarantineUnavailable(QSet<QString> visibleTaskIds,
                                            std::optional<QSet<QString>> visibleDocumentIds);

    // ---- actions --------------------------------------------------------------------------------
    // Queues one server write under its action key. Only the writes this client may send are
    // admitted: anything else throws ArgumentError "Acción no admitida" at once and stores nothing.
    // Completes with the operation id once the journal holding it is committed.
    QCoro::Task<QString> enqueueAction(QString key, QString path, Json body, ActionOptions options = {});
    // Sends one queued action and settles it by the reply: the reply (an object, or a list for the
    // reorder of canvas columns) once it proves the action applied; otherwise the action is left for
    // review, queued again or removed, and the error says what happened.
    QCoro::Task<Json> sendAction(QString operationId);

    // ---- receipts of created tags, schedules and archives --------------------------------------
    // The "created-tag" / "schedule-ack" records of the task, in journal order (copies).
    std::vector<Json> createdTagReceipts(const QString &taskId) const;
    std::vector<Json> scheduleReceipts(const QString &taskId) const;
    QCoro::Task<void> consumeCreatedTagReceipt(QString opId);
    QCoro::Task<void> consumeScheduleReceipt(QString opId);
    // Keeps a schedule save under review privately in the receipts instead of sending it.
    QCoro::Task<void> archiveScheduleAction(QString opId, QString taskId);

    // ---- acknowledged writes --------------------------------------------------------------------
    // What the server acknowledged of a write to a task's or document's record (its fields, a
    // document's fields, a task's move in or out of the trash, a deletion), kept (one record per
    // resource, merged) until a stored load has it, so that a start from the stored workspace does
    // not show the resource as it was before: {"opId", "resourceId": "acknowledged", "kind",
    // "entityId", "fields", "whole" (the fields are the whole record), "deleted", "updatedAt",
    // "contentRevision" (a document's content), "resolvedAt"}. Copies.
    std::vector<Json> acknowledgedReceipts() const;
    // Drops the records of those operation ids (written once a stored load has them).
    QCoro::Task<void> consumeAcknowledgedReceipts(QStringList opIds);

    // ---- focus time -----------------------------------------------------------------------------
    // Stores the group's session with "version" one above the stored one; `expectedVersion` must be
    // the stored version (0 for a group without a session).
    QCoro::Task<FocusSession> saveFocusSession(QString groupId, FocusSession session, qint64 expectedVersion);
    std::optional<FocusSession> focusSession(const QString &groupId) const;
    // The first registration of the group, a copy.
    std::optional<PendingOperation> focusTimeForGroup(const QString &groupId) const;
    // Registers the session's work time on the task; `timerElapsed` is the task's accumulated time
    // (a number, or null when it has none) and `web` selects the plain task update over the
    // time-registration protocol. Gives the registration's operation id.
    QCoro::Task<QString> enqueueFocusTime(QString groupId, QString taskId, QString ownerId, Json timerElapsed,
                                          FocusSession session, bool web);
    // Rewrites a queued registration of the older form into the current one.
    QCoro::Task<void> upgradeQueuedFocusTime(QString opId, bool web);
    // Withdraws a registration that was never sent; its time returns to the session.
    QCoro::Task<void> resolveFocusTime(QString opId);
    // True when the time went back to the session, false when the server had already applied it.
    QCoro::Task<bool> cancelFocusTime(QString opId);
    // The registration's receipt as the server reports it now.
    QCoro::Task<Json> inspectFocusReceipt(QString opId);
    QCoro::Task<void> acknowledgeFocusReceipt(QString opId, Json answer);
    // Settles a queued registration in the demo workspace.
    QCoro::Task<void> confirmDemoFocusTime(QString opId);

    // Audit receipts ("retired", "reload", "reviewed") kept in the journal; older ones are dropped.
    // Receipts that something still consumes are never dropped.
    static constexpr int kMaxAuditReceipts = 200;
    // Failed attempts after which a task or document write is set aside for review: answered
    // with a server error, or sent and never answered.
    static constexpr int kMaxAttempts = 10;
    static constexpr int kMaxSyncLog = 30;

protected:
    // The journal parts a commit may replace; an absent part keeps the queue's current one.
    struct CommitParts {
        std::optional<std::vector<Json>> receipts;
        std::optional<Json> confirmedDocumentRevisions;
        std::optional<Json> focusSessions;
        std::optional<std::vector<Json>> syncLog;
    };

    // Runs `step` after every step asked for before it. A failing step fails only its caller.
    // A step that gives a value writes it into a holder it shares with its caller.
    QCoro::Task<void> _serial(std::function<QCoro::Task<void>()> step);

    // Throws ZidurezException "Your session changed." (409) when the session is no longer current.
    void _guard() const;
    // Writes the journal, then makes it the queue's state. Only from inside serial steps.
    QCoro::Task<void> _commit(std::vector<PendingOperation> operations, CommitParts parts = {});
    // Settles one operation: commits the queue without it and `receipt` added to the receipts, with
    // the other journal parts from `parts` (its receipts are replaced). Only from inside serial steps.
    QCoro::Task<void> _settle(QString operationId, Json receipt, CommitParts parts = {});

    QCoro::Task<QString> _enqueue(PendingKind kind, QString resourceId, Json patch, Json base,
                                  std::optional<Json> formDrafts = std::nullopt);
    PendingOperation _current(const PendingOperation &operation) const;
    QCoro::Task<void> _replace(PendingOperation operation);
    QCoro::Task<void> _setPhase(QString operationId, PendingPhase phase);

    // Confirmation tests, shared with the action receipts.
    static bool _matches(const Json &remote, const Json &patch);
    bool _validTaskOwner(const PendingOperation &operation, const Json &remote) const;
    static bool _newerDocument(const PendingOperation &operation, const Json &remote);
    static bool _autoMergeable(const PendingOperation &operation);
    static QString _path(const PendingOperation &operation);

    // Whether the reply proves the action applied. Pure: reads and changes nothing.
    bool _validActionReceipt(const PendingOperation &operation, const Json &reply) const;
    static bool _sameNoteBody(const Json &reply, const Json &sent);
    // The reply of a reorder of canvas columns: a list holding every group as sent.
    bool _validReorderReply(const PendingOperation &operation, const Json &reply) const;

    QCoro::Task<void> _restoreCancelledFocusTime(QString opId, Json answer);
    QCoro::Task<Json> _inspectWebFocusReceipt(PendingOperation operation);
    static bool _validFocusIdentity(const PendingOperation &operation, const Json &answer);
    static bool _validAppliedFocusReceipt(const PendingOperation &operation, const Json &answer);

    QCoro::Task<void> _ack(PendingOperation operation, Json row);
    QCoro::Task<void> _failed(PendingOperation operation, QString code, bool immediate = false);
    // A write whose request failed without an answer: counted and tried again later.
    QCoro::Task<void> _retryLater(PendingOperation operation, bool notDelivered, bool unanswered);
    QCoro::Task<void> _park(PendingOperation operation, QString code);
    QCoro::Task<void> _retire(PendingOperation operation, int status);
    // The "kept" receipt of a refused write's typed text, or none when it carries none.
    // The operation with the name of its item, when it carries typed text and has none yet.
    PendingOperation labelled(PendingOperation operation, const std::vector<PendingOperation> &queued) const;
    std::optional<Json> _keptReceipt(const PendingOperation &operation, int status, const QString &at) const;
    void _announceKept(const std::optional<Json> &receipt) const;
    QCoro::Task<void> _reconcile(PendingOperation operation);

    qint64 nowMs() const;
    QString nowUtcText() const;
    QString newOperationId() const;
    static QString payloadHashOf(const Json &patch);
    const std::vector<PendingOperation> &ops() const { return m_operations; }
    const std::vector<Json> &receiptList() const { return m_receipts; }
    const Json &focusSessionMap() const { return m_focusSessions; }
    ZidurezApiClient &client() const { return *m_client; }
    bool active() const;

private:
    struct Outcome;
    Outcome classify(std::exception_ptr error, const PendingOperation &operation) const;
    QCoro::Task<bool> recordOutcome(PendingOperation operation, std::exception_ptr error);
    // The step that records `outcome` on the operation (not a coroutine: it only picks the step).
    QCoro::Task<void> settleOutcome(const PendingOperation &operation, const Outcome &outcome);
    QCoro::Task<void> flushLoop();
    std::optional<PendingOperation> nextForFlush(qint64 now) const;
    std::vector<Json> boundedReceipts(std::vector<Json> receipts) const;

    // ---- journal writing and group commit ----
    // Journals are written from texts: each operation keeps its own, and each other part's text
    // is made again only when that part changes.
    QByteArray journalText(const std::vector<PendingOperation> &operations, const CommitParts &parts);
    // Writes the journal slot, once the text reads back as a journal.
    QCoro::Task<void> writeJournal(QByteArray text);
    void forgetPartTexts();
    // Runs a state-changing step once every staged enqueue is durable, so the step starts from
    // the committed state.
    QCoro::Task<void> afterStagedWrites(std::function<QCoro::Task<void>()> step);
    QCoro::Task<void> stagedWritesSettled();
    // Makes `operations` the list the next journal write carries; the returned completion ends
    // when a write holding it is on disk, or fails with that write's error.
    SharedCompletion<void> stageOperations(std::vector<PendingOperation> operations);
    QCoro::Task<void> writeStagedJournals();
    // The list enqueue steps build on: the staged one while writes are pending, else the queue's.
    const std::vector<PendingOperation> &stagedOrCommitted() const;

    struct StagedEnqueue;
    QCoro::Task<void> restoreStep();
    QCoro::Task<void> enqueueStep(PendingKind kind, QString resourceId, Json patch, Json base,
                                  std::optional<Json> formDrafts, std::shared_ptr<StagedEnqueue> staged);
    QCoro::Task<void> replaceStep(PendingOperation operation);
    QCoro::Task<void> setPhaseStep(QString operationId, PendingPhase phase);
    QCoro::Task<void> ackStep(PendingOperation operation, Json row);
    QCoro::Task<void> retireStep(PendingOperation operation, int status);
    QCoro::Task<void> resolveConflictStep(QString operationId, std::optional<Json> draft, QString decision,
                                          Json remoteRow, std::function<bool()> accessTest);
    QCoro::Task<void> discardDeniedStep(QString operationId);
    QCoro::Task<void> retryDeniedStep(QString operationId);
    QCoro::Task<void> discardTempStep(QString tempId);
    QCoro::Task<void> withdrawContentStep(PendingKind kind, QString id, int status);
    QCoro::Task<void> discardKeptStep(QString id);
    // The latest kept content of the document or task, or none.
    std::optional<QString> keptContent(PendingKind kind, const QString &id) const;
    // The receipts with the kept content of the document or task whose text is one of `texts` taken
    // out, or none when they hold none.
    std::optional<std::vector<Json>> withoutKeptContent(PendingKind kind, const QString &id, const QStringList &texts) const;
    QCoro::Task<void> discardKeptContentStep(PendingKind kind, QString id, QStringList texts);
    QCoro::Task<void> removeAndKeepStep(QString operationId, int status);
    QCoro::Task<void> requeueCreateStep(QString operationId);
    QCoro::Task<void> remapStep(QString tempId, QString serverId);
    QCoro::Task<bool> updateQueuedCreateStep(QString tempId, Json fields);
    QCoro::Task<void> resolveActionStep(QString operationId, bool scheduleReviewed, QString decision);
    bool actionAllowed(const QString &key, const QString &path, const Json &body, const ActionOptions &options) const;
    QCoro::Task<void> claimActionStep(QString operationId, std::shared_ptr<std::optional<PendingOperation>> claimed);
    QCoro::Task<void> settleActionStep(PendingOperation operation, Json reply);
    QCoro::Task<void> removeOperationStep(QString operationId);
    QCoro::Task<void> actionFailed(PendingOperation operation, std::exception_ptr error);
    QCoro::Task<void> consumeReceiptStep(QString kind, QString opId);
    QCoro::Task<void> consumeAcknowledgedStep(QStringList opIds);
    // The receipts with what `acked` (answered by `row`) confirmed laid into its resource's record;
    // none when the write changes no task's or document's record.
    std::optional<std::vector<Json>> withAcknowledged(const PendingOperation &acked, const Json &row) const;
    QCoro::Task<void> archiveScheduleStep(QString opId, QString taskId);
    QCoro::Task<void> saveFocusStep(QString groupId, FocusSession session, qint64 expectedVersion,
                                    std::shared_ptr<std::optional<FocusSession>> saved);
    QCoro::Task<void> enqueueFocusStep(QString groupId, QString taskId, QString ownerId, Json timerElapsed,
                                       FocusSession session, bool web, std::shared_ptr<QString> opId);
    QCoro::Task<void> upgradeFocusStep(QString opId, bool web);
    QCoro::Task<void> returnFocusStep(QString opId, std::optional<Json> cancellation);
    QCoro::Task<void> acknowledgeFocusStep(QString opId, Json answer);
    QCoro::Task<void> confirmDemoFocusStep(QString opId);
    QCoro::Task<void> quarantineStep(QSet<QString> visibleTaskIds, std::optional<QSet<QString>> visibleDocumentIds);

    std::shared_ptr<ZidurezApiClient> m_client;
    ActivityTest m_isActive;
    WorkspaceScope m_scope;
    std::shared_ptr<WorkspaceStore> m_store;
    AcknowledgedCallback m_onAcknowledged;
    DeniedCallback m_onDenied;
    std::function<std::optional<QString>(const PendingOperation &)> m_labelOf;
    std::function<void(const KeptDraft &)> m_onKept;
    bool m_synthetic = false;
    Clock *m_clock = nullptr;
    std::unique_ptr<Clock> m_ownClock;
    std::function<bool(const PendingOperation &)> m_blockedByTemp;
    std::unique_ptr<SerialChain> m_chain;

    std::vector<PendingOperation> m_operations;
    std::vector<Json> m_receipts;
    Json m_confirmedDocumentRevisions = Json::object();
    Json m_focusSessions = Json::object();
    std::vector<Json> m_syncLog;
    bool m_restored = false;
    bool m_flushing = false;
    std::exception_ptr m_sessionRefusal;

    // Group commit: enqueues staged while a journal write runs go to disk together in the next one.
    std::optional<std::vector<PendingOperation>> m_stagedOperations;
    std::optional<SharedCompletion<void>> m_nextWrite; // the write that will carry the staged list
    std::optional<SharedCompletion<void>> m_writerIdle; // present while staged writes run
    struct PartTexts {
        std::optional<std::string> receipts, confirmed, focusSessions, syncLog;
    } m_partTexts;
    struct ReadBackParser;
    std::shared_ptr<ReadBackParser> m_readBack; // made by the first journal write
};

} // namespace zidurez
