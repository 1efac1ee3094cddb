#pragma once

#include "app/core/clock.h"
#include "app/core/date_time.h"
#include "app/core/json.h"
#include "app/core/serial_chain.h"
#include "app/core/shared_completion.h"
#include "app/data/editor_quarantine.h"
#include "app/data/kept_draft.h"
#include "app/data/pending_operation.h"
#include "app/data/realtime_stream.h"
#include "app/data/workspace_store.h"
#include "app/models/advanced_permissions.h"
#include "app/models/calendar_item.h"
#include "app/models/contact_suggestion.h"
#include "app/models/flashcard.h"
#include "app/models/focus_filters.h"
#include "app/models/focus_records.h"
#include "app/models/share.h"
#include "app/models/simple_sharing.h"
#include "app/models/structure.h"
#include "app/models/task_document.h"
#include "app/models/task_draft.h"
#include "app/models/task_item.h"
#include "app/models/task_signal.h"
#include "app/models/workflow_item.h"
#include "app/models/workflow_note.h"
#include "app/models/workflow_ref.h"
#include "app/models/workspace.h"
#include "app/models/zidurez_user.h"
#include "app/state/controller/controller_services.h"
#include "app/state/controller/zidurez_change.h"
#include "app/state/signals/blocker_filters.h"
#include "app/state/shared_list.h"
#include "app/state/signals/urgent_tasks.h"
#include "app/state/flow/workflow_order.h"
#include "engine/app_lifecycle.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <random>
#include <vector>

namespace zengine {
class Engine;
}

namespace zidurez {

class AgentsFeature;
class CrmRepository;
class DurableQueue;
class GoogleCalendarRepository;
class HttpZidurezRepository;
class McpTokensApi;
class WorkflowSuggestionsRepository;
class ZidurezApiClient;
class ZidurezRepository;
struct AccountDeletionSummary;
struct RegistrationResult;
enum class AccountDeletionOutcome;

enum class ZidurezPhase { signedOut, loading, ready, error };
enum class WsLinkState { disconnected, connecting, connected, reconnecting };
enum class SyncState { saved, syncing, pending, error, offline };

// Outcome of merging one remote change, and of merging a group or sprint row.
enum class RemoteOutcome { applied, ignored, refresh };
enum class MergeOutcome { added, applied, failed };

// One acknowledged canvas operation kept for the replay window.
struct AckedColumnOp {
    PendingOperation op;
    std::optional<Json> result;
    qint64 seq = 0;
};

// The pending metadata edits of one document. They belong to the session they were made in: _clear
// drops them (answering their waiters with false), so they never reach another account's copy.
struct DocumentEdits {
    Json pending = Json::object();
    Json inFlight = Json::object();
    Json base = Json::object();
    std::vector<SharedCompletion<bool>> waiters;
    bool draining = false;
    // The session the edits were made in: another session's copy never shows them.
    qint64 epoch = -1;
};

// The optional parts of a structure write of a group, sprint or document.
struct StructureActionOptions {
    std::optional<QString> draftContextId;
    bool mergeDocumentResult = false;
    std::function<void(const QString &)> onCreated;
    std::optional<QString> updatedAt;
};

// One scheduled write of the workspace snapshot.
struct PendingSnapshot {
    qint64 sequence = 0;
    qint64 epoch = 0;
    qint64 revision = 0;
    QString userId;
    WorkspaceScope scope;
    Workspace workspace;
    std::optional<Json> encoded;
};

// What the start-up factory gives a controller besides its repository.
struct ZidurezControllerOptions {
    std::shared_ptr<WorkspaceStore> workspaceStore;          // null: no snapshot, queue, preferences
    std::optional<QUrl> workspaceOrigin;
    std::shared_ptr<AppLocalePrefs> accountLanguagePrefs;
    std::shared_ptr<BrowserReturn> browserReturn;
    Clock *clock = nullptr;                                   // null: the system clock
    AgentsFeature *agents = nullptr;                          // the engine's agents feature
    ControllerServices services;
    std::optional<std::uint32_t> retrySeed;                   // jitter seed (tests)
    // No secret service answered at start: the device keeps no encrypted copy until the user
    // starts one, and every refusal for want of it says how.
    bool secretServiceMissing = false;
};

// The one application state object of an engine. Screens observe changed() and call its operations;
// its state is grouped below by area and its implementation is split over
// zidurez_controller_<area>.cpp. A task window runs a subclass that overrides the virtual members.
//
// Conventions every area follows:
// - Notify only through _notify() (or _notifyTasksReplaced(), its narrow form); changed() is emitted
//   nowhere else. The latest notes of group cards have a signal of their own, groupLastNoteChanged().
// - Before each co_await take `const qint64 epoch = m_session.sessionEpoch;` and a
//   `QPointer<ZidurezController> self(this);` after it check `if (!self || epoch != m_session.sessionEpoch)`
//   (then the counter the operation names). `_alive(self, epoch)` does both checks.
// - Timers come from clock() only; each timer callback checks `disposed` and its captured epoch.
// - Every path that ends a session raises the epoch; every waiter is completed when its work leaves
//   the controller, on _clear and on dispose.
class ZidurezController : public QObject {
    Q_OBJECT

public:
    using Options = ZidurezControllerOptions;

    explicit ZidurezController(std::shared_ptr<ZidurezRepository> repository, Options options = {},
                               QObject *parent = nullptr);
    ~ZidurezController() override;

    // ---- lifecycle ------------------------------------------------------------------------------
    virtual void dispose();
    bool disposed() const { return m_session.disposed; }
    void didChangeAppLifecycleState(zengine::AppLifecycleState state);
    // The engine whose lifecycle the controller follows once a session goes online.
    void setLifecycleSource(zengine::Engine *engine);

    // ---- collaborators --------------------------------------------------------------------------
    ZidurezRepository &repository() const { return *m_repository; }
    const std::shared_ptr<ZidurezRepository> &sharedRepository() const { return m_repository; }
    const std::shared_ptr<WorkspaceStore> &workspaceStore() const { return m_workspaceStore; }
    const std::optional<QUrl> &workspaceOrigin() const { return m_workspaceOrigin; }
    Clock &clock() const { return *m_clock; }
    const std::shared_ptr<BrowserReturn> &browserReturn() const { return m_browserReturn; }
    const std::shared_ptr<AppLocalePrefs> &accountLanguagePrefs() const { return m_accountLanguagePrefs; }
    const QString &instanceNonce() const { return m_instanceNonce; }
    // `instanceNonce`, a colon and the session epoch: what feature state holders capture.
    QString sessionKey() const;
    // Sub-controllers, made on first use; null when their subsystem is not wired.
    NotesSyncService *notesSync();
    // The per-resource note figures of the notes sync; null while notes are not wired.
    NoteSummaryStore *noteSummary();
    TaskSignalsService *taskSignals();
    PresenceService *presence();
    DocumentTagsService *groupDocumentTags();
    AiEffectsService *aiEffects() const { return m_services.aiEffects.get(); }
    // Feature clients, new on every read; null in a task window or without an API client.
    std::shared_ptr<CrmRepository> crmRepository() const;
    std::shared_ptr<McpTokensApi> mcpTokensApi() const;
    std::shared_ptr<WorkflowSuggestionsRepository> workflowSuggestionsRepository() const;
    std::shared_ptr<GoogleCalendarRepository> googleCalendarRepository() const;
    using ApiRequest = std::function<QCoro::Task<Json>(QString, QString, std::optional<Json>)>;
    // Forwards to the API client only for "/api/timer"; every other path fails with 403.
    std::optional<ApiRequest> sharedTimerRequest() const;
    // Realtime listeners: called with every event before the controller handles it.
    using RealtimeListener = std::function<void(const ApiEvent &)>;
    int addRealtimeListener(RealtimeListener listener);
    void removeRealtimeListener(int listenerId);
    // The server id of a confirmed temporary id, else the id itself.
    QString resolveTaskId(const QString &id) const { return resolveId(id); }
    QString resolveId(const QString &id) const;

    // ---- session ---------------------------------------------------------------------------------
    ZidurezPhase phase() const { return m_session.phase; }
    const std::optional<ZidurezUser> &user() const { return m_session.user; }
    qint64 sessionEpoch() const { return m_session.sessionEpoch; }
    const std::optional<QString> &errorMessage() const { return m_session.errorMessage; }
    // Whether the error shown is a creation this controller refused before trying anything (no right
    // to create there, a draft it cannot take, nowhere to keep it): loading the workspace again
    // would not make it, so the screens offer no retry for it.
    bool errorIsRefusal() const { return m_session.errorMessage && m_session.errorMessage == m_session.refusal; }
    const std::optional<QString> &authNotice() const { return m_session.authNotice; }
    bool serverLoginRunning() const { return m_session.serverLoginRunning; }
    const std::optional<QString> &serverLoginProvider() const { return m_session.serverLoginProvider; }
    const std::optional<QString> &retryLoginProvider() const { return m_session.retryLoginProvider; }
    bool appleLoginRunning() const { return m_session.appleLoginRunning; }
    bool deletingAccount() const { return m_session.deletingAccount; }
    bool retriesPaused() const { return m_session.retriesPaused; }

    QCoro::Task<> restoreSession();
    QCoro::Task<> login(QString email, QString password);
    QCoro::Task<bool> startGoogleLogin();
    QCoro::Task<> loginWithApple();
    QCoro::Task<> retryServerLogin();
    QCoro::Task<> cancelServerLogin();
    bool supportsGoogleLogin() const;
    bool supportsAppleLogin() const;
    bool googleInProgress() const { return m_session.serverLoginProvider == QStringLiteral("google"); }
    QCoro::Task<> logout();
    QCoro::Task<RegistrationResult> registerAccount(QString email, QString name, QString password);
    QCoro::Task<AccountDeletionSummary> loadAccountDeletionSummary();
    // Ends as the server left it: the account deleted, or the session ended before the deletion was
    // confirmed (a 401). A call while one runs waits for that one and ends as it does.
    QCoro::Task<AccountDeletionOutcome> deleteAccount(QString confirmation, std::optional<QString> password);
    // Forgets the last failure text (a screen moved on from it).
    void clearErrorMessage();

    // ---- workspace -------------------------------------------------------------------------------
    const SharedList<TaskItem> &tasks() const { return m_data.tasks; }
    const SharedList<TaskGroup> &groups() const { return m_data.groups; }
    const SharedList<Sprint> &sprints() const { return m_data.sprints; }
    const SharedList<CustomStatus> &customStatuses() const { return m_data.customStatuses; }
    const SharedList<FocusTag> &tags() const { return m_data.tags; }
    const std::optional<QString> &tagsError() const { return m_data.tagsError; }
    const SharedList<WorkflowItem> &workflowItems() const { return m_data.workflowItems; }
    const std::optional<QString> &workflowError() const { return m_data.workflowError; }
    const SharedList<CanvasColumn> &canvasColumns() const { return m_data.canvasColumns; }
    const std::optional<QString> &columnsError() const { return m_data.columnsError; }
    bool columnsLoaded() const { return m_data.columnsLoaded; }
    const SharedList<TaskDocument> &documents() const { return m_data.documents; }
    const std::optional<QString> &documentsError() const { return m_data.documentsError; }
    const SharedList<TaskDocument> &serverDocuments() const { return m_data.serverDocuments; }
    const SharedList<CalendarItem> &calendarItems() const { return m_data.calendarItems; }
    const std::optional<QString> &calendarError() const { return m_data.calendarError; }
    bool calendarTruncated() const { return m_data.calendarTruncated; }
    bool calendarLoaded() const { return m_data.calendarLoaded; }
    const SharedList<FlashcardDeck> &flashcardDecks() const { return m_data.flashcardDecks; }
    const SharedList<FlashcardItem> &flashcardItems() const { return m_data.flashcardItems; }
    const QSet<QString> &hiddenDeckIds() const { return m_data.hiddenDeckIds; }
    bool flashcardsHasMore() const { return m_data.flashcardsHasMore; }
    const std::optional<QString> &flashcardsError() const { return m_data.flashcardsError; }
    const QString &theme() const { return m_data.theme; }
    const Json &sharedConfig() const { return m_data.sharedConfig; }
    const std::optional<QString> &settingsError() const { return m_data.settingsError; }
    const std::optional<Workspace> &lastWorkspace() const { return m_data.lastWorkspace; }
    qint64 localRevision() const { return m_data.localRevision; }

    // ---- device preferences ----------------------------------------------------------------------
    FocusTaskScope focusTaskScope() const { return m_prefs.focusTaskScope; }
    const std::optional<QString> &focusScopeError() const { return m_prefs.focusScopeError; }
    const QSet<QString> &blockerCollapsedSections() const { return m_prefs.blockerCollapsedSections; }
    const QHash<QString, BlockerFilters> &blockerFilters() const { return m_prefs.blockerFilters; }
    bool calendarGroupByAssignee() const { return m_prefs.calendarGroupByAssignee; }
    const QString &workflowLayout() const { return m_prefs.workflowLayout; }
    const QSet<QString> &workflowHiddenColumns() const { return m_prefs.workflowHiddenColumns; }
    const QSet<QString> &workflowHiddenSections() const { return m_prefs.workflowHiddenSections; }
    const QSet<QString> &workflowCollapsedSections() const { return m_prefs.workflowCollapsedSections; }
    bool workflowWatchAvailable() const { return m_prefs.workflowWatchAvailable; }

    // ---- sync ------------------------------------------------------------------------------------
    const std::shared_ptr<DurableQueue> &queue() const { return m_sync.queue; }
    // The demo workspace: no API client, the fixture repository answers every write.
    bool demoMode() const { return _demoMode(); }
    bool offline() const { return m_sync.offline; }
    bool refreshing() const { return m_sync.refreshing; }
    bool refreshConfirmed() const { return m_sync.refreshConfirmed; }
    bool showingCachedCopy() const { return m_sync.showingCachedCopy; }
    bool startupSyncRunning() const { return m_sync.startupSyncRunning; }
    const std::optional<QString> &syncError() const { return m_sync.syncError; }
    const std::optional<QString> &quietSyncError() const { return m_sync.quietSyncError; }
    const std::optional<QString> &localStoreError() const { return m_sync.localStoreError; }
    // "Secure local storage isn't available.", followed by how to get it when no secret service
    // answered: the text of every refusal for want of the local store.
    QString storageUnavailableText() const;
    // That text while no secret service answered (for the sign-in card), else none.
    std::optional<QString> secretServiceNotice() const;
    bool flushFailed() const { return m_sync.flushFailed; }
    qint64 settledCount() const { return m_sync.settledCount; }
    const QStringList &syncNotices() const { return m_sync.syncNotices; }
    WsLinkState linkState() const { return m_realtime.linkState; }

    // The full refresh; joins a running one. A task window asks its main window instead.
    virtual QCoro::Task<> refresh();
    // Completes when no snapshot is waiting and every queued snapshot write has finished.
    QCoro::Task<> flushSnapshot();

    // ---- capabilities, queue, columns, statuses, settings, tags ----
    bool capabilitiesLoaded() const { return m_access.capabilitiesLoaded; }
    bool entityMutationSupported() const { return m_access.entityMutationSupported; }
    bool entityStateMutationSupported() const { return m_access.entityStateMutationSupported; }
    bool focusTimeRegistrationSupported() const { return m_access.focusTimeRegistrationSupported; }
    bool workflowMutationSupported() const { return m_access.workflowMutationSupported; }
    bool notesMutationSupported() const { return m_access.notesMutationSupported; }
    bool notesEditSupported() const { return m_access.notesEditSupported; }
    bool notesRichSupported() const { return m_access.notesRichSupported; }
    const QHash<QString, Json> &taskCapabilities() const { return m_access.taskCapabilities; }
    const QHash<QString, Json> &documentCapabilities() const { return m_access.documentCapabilities; }
    const QHash<QString, Json> &groupCapabilities() const { return m_access.groupCapabilities; }
    const QHash<QString, Json> &sprintCapabilities() const { return m_access.sprintCapabilities; }

    // Custom statuses and shared settings.
    std::vector<CustomStatus> ownStatuses() const;
    QCoro::Task<bool> createCustomStatus(QString category, QString color, QString icon, QString name);
    QCoro::Task<bool> updateCustomStatus(QString id, std::optional<QString> name = std::nullopt,
                                         std::optional<QString> color = std::nullopt,
                                         std::optional<QString> icon = std::nullopt);
    QCoro::Task<bool> reorderCustomStatuses(QString category, QStringList ids);
    QCoro::Task<bool> deleteCustomStatus(QString id);
    QCoro::Task<bool> updateSharedConfig(Json changes);
    QCoro::Task<bool> updateTheme(QString theme);
    QCoro::Task<bool> updateWorkflowLayout(QString layout);
    bool settingsSaving() const { return m_settings.settingsSaving; }

    // Workspace tags.
    bool canManageTags() const;
    QCoro::Task<bool> createWorkspaceTag(QString name, QString color);
    QCoro::Task<bool> updateWorkspaceTag(FocusTag tag, QString color, QString name);
    QCoro::Task<bool> deleteWorkspaceTag(FocusTag tag);
    QCoro::Task<bool> reorderWorkspaceTags(QStringList ids);
    // ---- end of capabilities, queue, columns, statuses, settings, tags ----

    // ---- realtime, merges, roles ----
    // The realtime link as the settings screen shows it, and the counters other areas follow.
    const std::optional<DateTime> &lastEventAt() const { return m_realtime.lastEventAt; }
    const std::optional<QString> &lastEventName() const { return m_realtime.lastEventName; }
    qint64 taskEventGeneration() const { return m_realtime.taskEventGeneration; }
    qint64 accessChangeGeneration() const { return m_realtime.accessChangeGeneration; }
    qint64 workflowEventGeneration() const { return m_realtime.workflowEventGeneration; }
    bool accessChangePending() const { return m_realtime.accessChangePending; }
    // How many policy changes of the group arrived over the link (0 when none).
    qint64 groupPolicyVersion(const QString &groupId) const { return m_realtime.groupPolicyVersions.value(groupId, 0); }
    // Raised by every realtime note creation, update and deletion; loaded notes panels reload on it.
    qint64 notesRevision() const { return m_realtime.noteEventGeneration; }
    // Notes that arrived over the link.
    void applyRemoteNoteCreated(const Json &data);
    void applyRemoteNoteUpdated(const Json &data);

    // Roles and permission checks. A task window's mirror answers the virtual ones from its snapshot.
    virtual bool canEditGroup(const QString &groupId) const;
    bool canEditGroupMenu(const TaskGroup &group) const;
    bool canManageGroupAccess(const QString &groupId) const;
    bool canManageDocumentAccess(const QString &documentId) const;
    bool canChangeEntityState(const QString &kind, const QString &id) const;
    // No value: no restriction; an empty list: no sprint allowed; else the allowed sprint ids.
    std::optional<QStringList> taskSprintChoices(const TaskItem &task) const;
    bool canPlaceTaskInSprint(const TaskItem &task, const QString &sprintId) const;
    bool keepsGroupSelection(const QString &groupId) const;
    bool keepsSprintSelection(const QString &sprintId) const;
    bool isResourceShared(const QString &resourceType, const QString &id) const;
    // Every edit check of the group answers no until the capabilities are loaded again.
    void invalidateGroupCapability(const QString &groupId);
    // ---- end of realtime, merges, roles ----

    // ---- guarded actions, creations, sync review ----
    // Guarded actions: one write at a time that the caller waits for, recorded in the queue first.
    // Fails with the server's error, or 409 when another action, a refresh or a review holds it back.
    virtual QCoro::Task<Json> performGuardedAction(QString resourceId, QString path, Json body,
                                                   QString method = QStringLiteral("POST"),
                                                   std::optional<Json> receipt = std::nullopt);
    // Reads pass, flashcard writes become guarded actions, every other write is refused with 403.
    // New on every read; null in the demo workspace.
    std::shared_ptr<ZidurezApiClient> guardedApiClient();
    bool guardedActionRunning() const { return m_sync.guardedActionRunning; }
    // The Flow may be changed here: signed in, online, no access change awaiting its reload and the
    // Flow loaded. A task window answers from its snapshot.
    virtual bool canMutateWorkflow() const;

    // Creations under temporary ids.
    bool isCreatePending(const QString &id) const;
    bool isTaskCreatePending(const QString &id) const;
    bool uncertainCreate() const;
    bool isCreateFailed(const QString &id) const { return m_creates.createFailures.contains(id); }
    std::optional<QString> createError(const QString &id) const;
    const QHash<QString, QString> &createFailures() const { return m_creates.createFailures; }
    QCoro::Task<> discardCreate(QString id);
    QCoro::Task<> retryCreate(QString id);
    QCoro::Task<> retryCreateTask(QString tmpId);

    // Sync review and notices.
    SyncState syncState() const;
    QString syncLabel() const;
    std::vector<PendingOperation> uncertainActions() const;
    QCoro::Task<bool> resolveUncertainAction(QString opId);
    QCoro::Task<bool> reviewWorkflowAction();
    QCoro::Task<bool> discardDeniedOperation(QString opId);
    QCoro::Task<bool> retryDeniedOperation(QString opId);
    std::vector<PendingOperation> pendingOperations() const;
    std::vector<Json> retiredSyncChanges() const;
    bool hasPendingWrites() const;
    // Every waiting notice, oldest first, joined by line feeds; none when there is none.
    std::optional<QString> takeSyncNotice();
    // Typing the server refused after it was queued, kept until the user copies or discards it
    // (oldest first; empty without a queue).
    std::vector<KeptDraft> keptDrafts() const;
    QCoro::Task<bool> discardKeptDraft(QString id);
    // The drafts kept since the last call, to be told once (oldest first).
    std::vector<KeptDraft> takeKeptDraftNotices();
    bool hasKeptDraftNotices() const { return !m_sync.keptNotices.empty(); }
    // An editor took back what was kept of this task's or document's content: it says so itself.
    void dropKeptDraftNotices(PendingKind kind, const QString &resourceId);
    // ---- end of guarded actions, creations, sync review ----

    // ---- task writes, lifecycle, receipts, schedule blocks ----
    // Withdraw local rights on a task after the server refused an access; `gone`/`remove` also drop
    // the task from the local lists.
    void invalidateTaskAssignment(const QString &taskId, bool gone);
    void invalidateFocusTaskAccess(const QString &taskId, bool remove);
    // A schedule receipt, a schedule edit or a queued schedule save holds the task's other writes.
    virtual bool scheduleTaskBlocked(const QString &taskId) const;
    // Brackets a schedule edit of the task; an end from an older session is ignored.
    bool beginTaskSchedule(const TaskItem &task);
    void endTaskSchedule(const QString &taskId, qint64 epoch);
    // Removes the stored schedule form draft of the task when it still equals `draft`.
    virtual QCoro::Task<> clearScheduleDraftReceipt(QString taskId, std::optional<Json> draft);
    // Writes a confirmed schedule into the stored snapshot and the shown task; fails with a StateError.
    QCoro::Task<> applyScheduleReceipt(QString taskId, Json receipt);
    // The remote copy next to the local draft of a queued edit in conflict; throws ZidurezException.
    QCoro::Task<Json> conflictViewFor(QString operationId);
    // Settles a conflict with "reload" or "reapply", after checking the version the user reviewed and,
    // when given, that the draft it was shown is still the one the queue holds.
    QCoro::Task<bool> resolveConflict(QString operationId, Json version, QString choice,
                                      std::optional<Json> shownDraft = std::nullopt);
    // Task writes.
    virtual bool canWriteTaskTags(const TaskItem &task) const;
    // Tasks whose direct write is being sent, and those whose direct write has an unknown outcome.
    const QSet<QString> &pendingTaskWrites() const { return m_sync.pendingTaskIds; }
    const QSet<QString> &uncertainTaskWrites() const { return m_sync.uncertainTaskIds; }
    // Whether a form draft of that entity may be kept for the signed-in user: the rule the forms follow.
    bool entityDraftAllowed(const QString &kind, const QString &key) const { return _entityDraftAccess(kind, key); }
    // A task window's mirror, whose writes are relayed to its main window.
    bool isTaskWindow() const { return _isTaskWindow(); }
    // Lets the listeners see a change made to the queue from outside the controller.
    void notifyListeners() { _notify(); }
    // `recurrence` none stops repeating; `formDraft` is {"fields", "base"} of the recurrence form.
    QCoro::Task<bool> enqueueRecurrenceInput(QString taskId, std::optional<Json> recurrence, Json formDraft);
    virtual QCoro::Task<> clearRecurrenceDraftReceipt(QString taskId, Json draft);
    // ---- end of task writes, lifecycle, receipts, schedule blocks ----

    // ---- documents, notes, Flow copies, drafts, task permissions ----
    // Document fields and content saves.
    QCoro::Task<bool> updateDocumentFields(QString id, DocumentPatch patch);
    virtual bool canEditDocument(const QString &id) const;
    bool canMutateEntityMetadata() const;
    QCoro::Task<bool> enqueueDocument(QString id, QString html, qint64 baseRevision);
    QCoro::Task<bool> enqueueTaskContent(QString taskId, QString html, QString baseHtml);

    // Latest notes, group last notes and the Flow copies.
    virtual void ensureLatestNotes();
    bool latestNotesReady() const;
    void invalidateNoteSummary();
    // The server's answer (it may carry the stored "lastReadAt"); null without a server.
    QCoro::Task<Json> postNoteRead(QString resourceType, QString resourceId, DateTime time);
    std::optional<QString> noteResourceTitle(const WorkflowNote &note) const;
    void setGroupLastNote(const QString &groupId, std::optional<WorkflowNote> note);
    std::optional<WorkflowNote> lastNoteForGroup(const QString &groupId) const;
    bool replaceLatestNote(const QString &type, const QString &id, const WorkflowNote &oldNote,
                           const std::optional<WorkflowNote> &newNote);
    bool setWorkflowNotePreview(const WorkflowNote &note, bool force = false);
    std::optional<WorkflowItem> workflowEntry(const QString &type, const QString &id) const;
    std::optional<QString> aiSignalSubtaskTitle(const TaskSignal &signal) const;
    std::optional<QString> aiSignalSubtaskTitleById(const QString &taskId, const QString &subtaskId) const;
    const QHash<QString, WorkflowNote> &latestNotes() const { return m_notes.latestNotes; }

    // Note access.
    bool canReadNotes(const QString &type, const QString &id) const;
    bool canCommentNotes(const QString &type, const QString &id) const;
    bool canCommentNotesLocally(const QString &type, const QString &id) const;
    QString localNotesRole(const QString &type, const QString &id) const;
    std::optional<QString> notesResourceOwner(const QString &type, const QString &id) const;
    // The name of the task, document, group or sprint of these notes, while the workspace holds it.
    std::optional<QString> notesResourceTitle(const QString &type, const QString &id) const;
    // After a confirmed refresh: the item has left the workspace, or its notes can no longer be
    // read, so they can never be reviewed again.
    bool notesResourceGone(const QString &type, const QString &id) const;
    void markNotesReviewed(const QString &type, const QString &id, qint64 generation);
    bool notesReviewReady(const QString &type, const QString &id) const;
    std::optional<WorkflowNote> latestNote(const QString &type, const QString &id) const;
    void revertLatestNote(const QString &type, const QString &id, const QString &optimisticNoteId,
                          const std::optional<WorkflowNote> &previous);
    void restoreLatestNote(const WorkflowNote &note, const std::optional<WorkflowItem> &previousItem,
                           bool wasLatest);
    void restoreWorkflowNotePreview(const WorkflowItem &previousItem, const std::optional<QString> &createdAt);
    void expectNoteDeleted(const QString &noteId);
    void forgetExpectedNoteDeletion(const QString &noteId);
    QCoro::Task<std::optional<WorkflowNote>> loadGroupLastNote(QString groupId);
    bool groupLastNoteLoaded(const QString &groupId) const;

    // Entity form drafts and the editor's recovery drafts.
    const std::optional<QString> &entityDraftError() const { return m_drafts.entityDraftError; }
    virtual QCoro::Task<bool> saveEntityFormDraft(QString kind, QString key, Json fields, Json base);
    virtual QCoro::Task<std::optional<Json>> getEntityFormDraftOrThrow(QString kind, QString key);
    QCoro::Task<std::optional<Json>> getEntityFormDraft(QString kind, QString key);
    virtual QCoro::Task<bool> discardEntityFormDraft(QString kind, QString key);
    virtual QCoro::Task<bool> compareAndSaveEntityFormDraft(QString taskId, Json base, std::optional<Json> expected,
                                                            Json fields);
    bool canAccessEditorQuarantine(const QString &kind, const QString &id) const;
    QCoro::Task<std::optional<EditorQuarantine>> readEditorQuarantineOrThrow(QString kind, QString id);
    QCoro::Task<std::optional<qint64>> saveEditorQuarantine(QString kind, QString id, QString html);
    QCoro::Task<bool> discardEditorQuarantine(QString kind, QString id, qint64 version);

    // Task permissions and the task-tag catalog.
    virtual bool canEditTask(const TaskItem &task) const;
    virtual bool canAssignTask(const TaskItem &task) const;
    virtual bool canEditTaskTags(const TaskItem &task) const;
    virtual void confirmTaskTagCatalog(const TaskItem &task, std::vector<FocusTag> tags);
    void invalidateTaskTagCatalog(const QString &taskId);
    void invalidateTaskTags(const QString &taskId, bool remove);
    // Groups can be created now (locally first when the queue can carry the creation).
    bool canCreateGroup() const;
    // ---- end of documents, notes, Flow copies, drafts, task permissions ----

    // ---- structure, columns, group operations ----
    // Canvas columns and placement. Every write runs on the column chain, is queued (or, in the demo,
    // applied) and shows at once; the column drain sends the queued ones in order.
    bool canManageColumns() const;
    qint64 nextColumnIndex() const;
    QCoro::Task<bool> createColumn();
    QCoro::Task<bool> updateColumn(qint64 index, std::optional<QString> title = std::nullopt,
                                   std::optional<QString> description = std::nullopt);
    bool canDeleteColumn(qint64 index) const;
    QCoro::Task<bool> deleteColumn(qint64 index, std::optional<qint64> moveTo = std::nullopt);
    bool canMoveGroup(const TaskGroup &group) const;
    QCoro::Task<bool> moveGroup(TaskGroup group, qint64 column, qint64 position);
    QCoro::Task<bool> moveGroupToNewColumn(TaskGroup group);
    // Answers false without a message when an index is out of range.
    QCoro::Task<bool> reorderSprints(QString groupId, qint64 from, qint64 to);

    // Groups and sprints.
    QCoro::Task<bool> createGroup(GroupDraft draft, QString contextId);
    // The new group (the temporary one when the creation is queued), or none when refused or failed.
    QCoro::Task<std::optional<TaskGroup>> createGroupNow(GroupDraft draft);
    QCoro::Task<bool> duplicateGroup(TaskGroup group);
    QCoro::Task<bool> updateGroup(TaskGroup group, GroupPatch patch);
    QCoro::Task<bool> archiveGroup(TaskGroup group, QString status);
    QCoro::Task<bool> unarchiveGroup(TaskGroup group);
    QCoro::Task<bool> setGroupDueDate(TaskGroup group, DateTime date);
    QCoro::Task<bool> clearGroupDueDate(TaskGroup group);
    QCoro::Task<bool> deleteGroup(TaskGroup group);
    bool canDeleteGroup(const QString &groupId) const;
    // How many tasks were taken out of the group / completed; 0 while another runs.
    QCoro::Task<int> clearGroup(TaskGroup group);
    QCoro::Task<int> completeAllInGroup(TaskGroup group);
    bool groupBulkActionRunning() const { return m_content.groupBulkActionRunning; }
    std::vector<TaskItem> tasksOfGroup(const QString &groupId) const;
    QString groupAiCopy(const TaskGroup &group) const;
    // Creates a sprint under `clientKey` (a new random key when none); the task detail calls it too.
    virtual QCoro::Task<bool> _createSprint(SprintDraft draft, std::optional<QString> clientKey = std::nullopt);
    QCoro::Task<bool> updateSprint(Sprint sprint, SprintPatch patch);
    QCoro::Task<bool> deleteSprint(Sprint sprint);
    bool canEditSprint(const QString &sprintId) const;
    // The per-sprint edit right that sprint writes and reorders check before they are sent.
    bool canEditSprintAccess(const QString &sprintId) const { return _canEditSprintAccess(sprintId); }
    bool canDeleteSprint(const QString &sprintId) const;
    // ---- end of structure, columns, group operations ----

    // ---- shares, revocation, configuration ----
    // Shares the user granted and received, and the advanced permissions of groups.
    const SharedList<ShareInvitation> &ownedShares() const { return m_access.ownedShares; }
    const SharedList<ShareInvitation> &receivedShares() const { return m_access.receivedShares; }
    const SharedList<ShareInvitation> &receivedGrants() const { return m_access.receivedGrants; }
    bool sharesLoading() const { return m_access.sharesLoading; }
    const std::optional<QString> &sharesError() const { return m_access.sharesError; }
    const QHash<QString, AdvancedPermissionsState> &advancedPermissions() const { return m_access.advancedPermissions; }
    // Loads both share lists. A call during a load waits for it and for one more load after it, so
    // whoever awaits it sees every change made before the call.
    virtual QCoro::Task<> loadShares();
    // The received shares still waiting for an answer, in list order.
    std::vector<ShareInvitation> pendingInvitations() const;
    bool canRespondToShare(const ShareInvitation &invitation) const;
    QCoro::Task<bool> respondToShare(ShareInvitation invitation, bool accept);
    // The two own-only flags are sent only when given.
    QCoro::Task<bool> createShare(QString granteeEmail, QString resourceType, QString resourceId, QString role,
                                  std::optional<bool> viewOwnTasksOnly = std::nullopt,
                                  std::optional<bool> editOwnTasksOnly = std::nullopt);
    QCoro::Task<bool> updateShare(ShareInvitation share, std::optional<QString> role = std::nullopt,
                                  std::optional<bool> viewOwnTasksOnly = std::nullopt,
                                  std::optional<bool> editOwnTasksOnly = std::nullopt);
    QCoro::Task<bool> revokeShare(ShareInvitation share);
    // Never fails: an empty list for a blank query or a failed lookup.
    QCoro::Task<std::vector<ContactSuggestion>> contactSuggestions(QString query, int limit = 8);
    QCoro::Task<std::optional<AdvancedPermissionsState>> loadAdvancedPermissions(QString groupId);
    QCoro::Task<bool> enableAdvancedPermissions(QString groupId);
    QCoro::Task<SimpleSharingOutcome> applySimpleSharing(QString groupId, std::vector<SimpleShareDecision> decisions);

    // Groups that vanished from the workspace, by their last title; none when the group was not lost.
    std::optional<QString> lostGroupTitle(const QString &groupId) const;

    // Group configuration (the last copy read per group), performance and entity state.
    const QHash<QString, Json> &groupConfigurations() const { return m_access.groupConfigurations; }
    QCoro::Task<std::optional<Json>> getGroupConfiguration(QString groupId);
    QCoro::Task<bool> updateGroupConfiguration(QString groupId, Json body);
    QCoro::Task<std::optional<Json>> getGroupPerformance(QString groupId, DateTime start, DateTime end,
                                                         std::optional<QStringList> people = std::nullopt,
                                                         std::optional<QString> sprintId = std::nullopt);
    // `kind` "group", "sprint" or "document"; `status` "pending", "in_progress" or "completed".
    QCoro::Task<bool> mutateEntityState(QString kind, QString id, QString status,
                                        std::optional<QString> customStatusId = std::nullopt);
    // ---- end of shares, revocation, configuration ----

    // ---- task creation, updates, placement, trash ----
    // Creation: the new task shows at once under a temporary id; none when refused or not recorded.
    QCoro::Task<std::optional<TaskItem>> createTaskNow(TaskDraft draft);
    bool canCreateTaskIn(const std::optional<QString> &groupId, const std::optional<QString> &sprintId = std::nullopt) const;
    bool canAssignOnCreate(const std::optional<QString> &groupId,
                           const std::optional<QString> &sprintId = std::nullopt) const;
    // The people a new task of the target may be assigned to, in offering order; never fails.
    QCoro::Task<std::vector<FocusAssignee>> createAssigneeCandidates(std::optional<QString> groupId,
                                                                     std::optional<QString> sprintId = std::nullopt);

    // Updates. A task window relays them to its main window.
    virtual QCoro::Task<bool> updateTask(TaskItem task, TaskPatch patch);
    // True once the change is made or queued; false on a refusal or failure (the text in errorMessage()).
    virtual QCoro::Task<bool> updateStatus(TaskItem task, QString status,
                                           std::optional<QString> customStatusId = std::nullopt);
    virtual QCoro::Task<bool> updateSubtaskStatus(TaskItem task, Subtask subtask, QString status);
    // Text fields of one task, batched: one write per task at a time; each caller learns the outcome
    // of the write that carried its fields.
    virtual QCoro::Task<bool> updateTaskText(QString taskId, Json fields);

    // Placement and the saved task order of groups.
    QCoro::Task<bool> placeTask(TaskItem task, QString groupId, int index);
    bool canPlaceTask(const TaskItem &task, const QString &groupId) const;
    std::vector<TaskItem> orderedTasksOf(const QString &groupId) const;
    QCoro::Task<bool> reorderGroupTasks(QString groupId, QStringList taskIds);

    // Trash, restore and permanent deletion.
    virtual QCoro::Task<bool> trashTask(TaskItem task);
    QCoro::Task<bool> restoreTask(TaskItem task);
    QCoro::Task<bool> deleteTaskForever(TaskItem task);
    virtual bool canTrashTask(const TaskItem &task) const;
    bool canRestoreTrashed(const TaskItem &task) const;
    bool canDeleteTrashed(const TaskItem &task) const;
    QCoro::Task<> loadTrash();
    const SharedList<TaskItem> &trashedTasks() const { return m_content.trashedTasks; }
    bool trashLoading() const { return m_content.trashLoading; }
    const std::optional<QString> &trashError() const { return m_content.trashError; }
    // ---- end of task creation, updates, placement, trash ----

    // ---- Flow, documents, flashcards, filters, focus time ----
    // Flow writes. `_workflowAction` is what the Flow view, the task detail and the task-window hub
    // call; callers read `workflowActionError` after a false answer.
    bool workflowBusy() const { return m_flow.workflowActionRunning; }
    const std::optional<QString> &workflowActionError() const { return m_flow.workflowActionError; }
    // The Flow was read again after the latest guarded write (`reviewWorkflowAction`).
    bool workflowReviewed() const { return m_flow.workflowReviewed; }
    bool workflowWatchSupported() const;
    virtual QCoro::Task<bool> _workflowAction(QString action, WorkflowChange change = {});
    QCoro::Task<bool> moveWorkflow(QList<WorkflowRef> refs, WorkflowRef target, bool after);
    QCoro::Task<bool> moveWorkflowToSection(QList<WorkflowRef> refs, QString section);
    QCoro::Task<bool> clearWorkflow();
    // Takes over a Flow order the server computed: a list of {"type", "itemId", "section"}.
    QCoro::Task<> applyServerWorkflowItems(Json items);

    // Flow layout preferences of this device and account.
    QCoro::Task<bool> updateWorkflowHiddenSections(QSet<QString> sections);
    QCoro::Task<bool> updateWorkflowHiddenColumns(QSet<QString> columns);
    void setWorkflowSectionCollapsed(const QString &section, bool collapsed);

    // Documents.
    bool canCreateDocument() const;
    bool canDeleteDocument(const QString &id) const;
    bool canEditDocumentTitle(const QString &id) const;
    static QString blankDocumentTitle();
    QCoro::Task<std::optional<TaskDocument>> createBlankDocument(std::optional<QString> title = std::nullopt);
    QCoro::Task<std::optional<TaskDocument>> createDocumentNow(DocumentDraft draft);
    QCoro::Task<bool> deleteDocument(TaskDocument document);
    // One direct guarded write of a document's metadata (the favourite star of a document tile),
    // not merged with the document's other field edits.
    QCoro::Task<bool> writeDocumentMetadata(TaskDocument document, DocumentPatch patch);
    // Whether the group document tags may count what a "group" or "document" carries.
    bool documentTagsCanRead(const QString &kind, const QString &id) const;
    void markDocumentViewed(const QString &id);
    bool takeDocumentTitleFocus(const QString &id);

    // Flashcard review.
    QCoro::Task<bool> reviewFlashcard(FlashcardItem card, int grade);
    // Cards whose review is being sent, and cards whose review outcome is unknown.
    bool flashcardReviewSending(const QString &cardId) const { return m_sync.guardedKeysInFlight.contains(cardId); }
    const QSet<QString> &flashcardReviewsUnknown() const { return m_content.pendingReviewIds; }

    // Filters, focus scopes and urgent tasks.
    BlockerFilters blockerFiltersFor() const;
    void setBlockerFilters(const BlockerFilters &filters);
    void setBlockerSectionCollapsed(const QString &section, bool collapsed);
    QCoro::Task<bool> setFocusScope(FocusTaskScope scope);
    QCoro::Task<bool> setCalendarGroupByAssignee(bool value);
    std::vector<FocusTag> focusTagOptions(const QString &groupId) const;
    std::vector<FocusAssignee> focusAssigneeOptions(const QString &groupId) const;
    std::vector<TaskItem> filterFocusTasks(const QString &groupId, const FocusFilters &filters) const;
    std::vector<CalendarItem> filterFocusCalendarItems(const QString &groupId, const FocusFilters &filters) const;
    UrgentTasks urgentTasks(std::optional<DateTime> now = std::nullopt) const;

    // Focus-time hooks of the focus timer.
    bool focusTimeRegistrationAvailable() const;
    bool usesWebFocusTime() const;
    virtual QCoro::Task<bool> refreshForFocusReview();
    void markFocusActionPending();
    // Sends the queued focus-time registration `opId` (rewritten into the current form first), unless
    // it is already on its way or cannot go now (offline, registration unavailable, its task not
    // editable here). True when it was sent; a failed send throws as the queue settled it.
    QCoro::Task<bool> sendQueuedFocusTime(QString opId);
    // The refusal text while a registration queued on this device holds back the other writes.
    std::optional<QString> focusTimeWaitingText() const;
    // ---- end of Flow, documents, flashcards, filters, focus time ----

    // What the notification being delivered changed: narrow when the controller knows it to be
    // (a realtime change of one task, a task's status written, queued or sent), else whole();
    // whole() outside of a notification.
    const ZidurezChange &lastChange() const { return m_change; }
    // A task write of its status alone: it moves no task between lists and no right, so the screens
    // that follow tasks redo that task and the counts that read it.
    static bool onlyStatusPatch(const Json &patch);

signals:
    void changed();
    // The latest note of a group card changed (of every group when the id is empty). It reaches the
    // cards' latest-note boxes alone: no other screen reads those notes, and a sign-in answers one
    // per card.
    void groupLastNoteChanged(const QString &groupId);

protected:
    // ---- state -----------------------------------------------------------------------------------
    struct SessionState {
        ZidurezPhase phase = ZidurezPhase::signedOut;
        std::optional<ZidurezUser> user;
        qint64 sessionEpoch = 0;
        std::optional<QString> errorMessage;
        // What `errorMessage` was given when the device refused to record a change: the next
        // change it records takes that message away.
        std::optional<QString> deviceSaveError;
        // What `errorMessage` was given by the last refused creation (errorIsRefusal).
        std::optional<QString> refusal;
        std::optional<QString> authNotice;
        bool disposed = false;
        bool observingLifecycle = false;
        std::optional<DateTime> pausedAt;
        bool retriesPaused = false;
        bool serverLoginRunning = false;
        qint64 serverLoginGeneration = 0;
        std::optional<QString> serverLoginProvider;
        std::optional<QString> retryLoginProvider;
        bool appleLoginRunning = false;
        bool deletingAccount = false;
        // The deletion in flight, which a second caller joins.
        std::optional<SharedCompletion<AccountDeletionOutcome>> runningDeletion;
    };

    struct WorkspaceData {
        SharedList<TaskItem> tasks;
        SharedList<TaskGroup> groups;
        SharedList<Sprint> sprints;
        SharedList<CustomStatus> customStatuses;
        SharedList<FocusTag> tags;
        std::optional<QString> tagsError;
        SharedList<WorkflowItem> workflowItems;
        std::optional<QString> workflowError;
        SharedList<CanvasColumn> canvasColumns;
        std::optional<QString> columnsError;
        bool columnsLoaded = false;
        SharedList<TaskDocument> documents;
        std::optional<QString> documentsError;
        SharedList<TaskDocument> serverDocuments;
        SharedList<CalendarItem> calendarItems;
        std::optional<QString> calendarError;
        bool calendarTruncated = false;
        bool calendarLoaded = false;
        SharedList<FlashcardDeck> flashcardDecks;
        SharedList<FlashcardItem> flashcardItems;
        QSet<QString> hiddenDeckIds;
        bool flashcardsHasMore = false;
        std::optional<QString> flashcardsError;
        QString theme = QStringLiteral("dark");
        Json sharedConfig = defaultSharedConfig();
        std::optional<QString> settingsError;
        std::optional<Workspace> lastWorkspace;
        qint64 localRevision = 0;
    };

    struct DevicePrefs {
        FocusTaskScope focusTaskScope = FocusTaskScope::all;
        std::optional<QString> focusScopeError;
        QSet<QString> blockerCollapsedSections;
        QHash<QString, BlockerFilters> blockerFilters;
        bool calendarGroupByAssignee = false;
        QString workflowLayout = QStringLiteral("cards");
        QSet<QString> workflowHiddenColumns;
        QSet<QString> workflowHiddenSections;
        QSet<QString> workflowCollapsedSections;
        bool workflowWatchAvailable = true;
    };

    struct SyncFields {
        std::shared_ptr<DurableQueue> queue;
        bool offline = false;
        bool refreshing = false;
        std::optional<SharedCompletion<void>> refreshInFlight;
        bool deferredRefresh = false;
        bool refreshConfirmed = false;
        bool showingCachedCopy = false;
        bool startupSyncRunning = false;
        bool startupTailPending = false;
        std::optional<QString> quietSyncError;
        std::optional<QString> syncError;
        QStringList syncNotices;
        std::vector<KeptDraft> keptNotices;
        std::optional<QString> localStoreError;
        bool flushFailed = false;
        std::shared_ptr<DurableQueue> flushingQueue;
        std::shared_ptr<DurableQueue> flushAgainQueue;
        qint64 settledCount = 0;
        std::unique_ptr<TimerHandle> queueRetryTimer;
        QSet<QString> pendingTaskIds;
        QSet<QString> uncertainTaskIds;
        QSet<QString> schedulingTaskIds;
        bool guardedActionRunning = false;
        // The key of the guarded action running: its operation is queued a moment before it is sent.
        QString guardedActionKey;
        QSet<QString> guardedKeysInFlight;
        qint64 confirmedLoads = 0; // full refreshes that confirmed the workspace
        // Full refresh runs started, and the run whose load last confirmed the workspace: a waiter
        // that needs a state from after its own request compares the two.
        qint64 refreshGeneration = 0;
        qint64 confirmedRefreshGeneration = 0;
    };

    struct RetryTimers {
        std::unique_ptr<TimerHandle> reconnectTimer;
        int reconnectAttempt = 0;
        std::unique_ptr<TimerHandle> eventRefreshTimer;
        std::optional<Duration> firstPendingEventAt; // monotonic reading
        std::unique_ptr<TimerHandle> accessRetryTimer;
        int accessRetryAttempt = 0;
        std::unique_ptr<TimerHandle> syncRetryTimer;
        int syncRetryAttempt = 0;
        std::unique_ptr<TimerHandle> offlineRetryTimer;
        int offlineRetryAttempt = 0;
    };

    struct RealtimeFields {
        std::function<void()> eventSubscription; // cancels the stream; empty when none
        WsLinkState linkState = WsLinkState::disconnected;
        std::optional<DateTime> connectedAt;
        bool everConnected = false;
        bool refreshOnReconnect = false;
        std::optional<DateTime> lastEventAt;
        std::optional<QString> lastEventName;
        std::vector<std::pair<int, RealtimeListener>> realtimeListeners;
        int nextListenerId = 1;
        QHash<QString, DateTime> recentLocalWrites;
        QSet<QString> remotelyDeletedTaskIds;
        std::optional<DateTime> accessEchoUntil;
        std::optional<DateTime> workflowEchoUntil;
        qint64 taskEventGeneration = 0;
        qint64 noteEventGeneration = 0;
        qint64 workflowEventGeneration = 0;
        qint64 accessChangeGeneration = 0;
        bool accessChangePending = false;
        QHash<QString, qint64> groupPolicyVersions;
        QSet<WorkflowRef> unresolvedWorkflowRefs;
        QHash<WorkflowRef, DateTime> workflowTombstones;
        // The task a remote event replaced in its place, for the narrow notification that follows.
        std::vector<TaskReplacement> replacedInPlace;
    };

    struct AccessFields {
        bool capabilitiesLoaded = false;
        bool entityMutationSupported = false;
        bool entityStateMutationSupported = false;
        bool focusTimeRegistrationSupported = false;
        bool workflowMutationSupported = false;
        bool notesMutationSupported = false;
        bool notesEditSupported = false;
        bool notesRichSupported = false;
        QHash<QString, Json> groupCapabilities;
        QHash<QString, Json> taskCapabilities;
        QHash<QString, Json> sprintCapabilities;
        QHash<QString, Json> documentCapabilities;
        QSet<QString> revokedGroupIds;
        QSet<QString> revokedSprintIds;
        QSet<QString> revokedDocumentIds;
        QSet<QString> confirmedTagCatalogTasks;
        SharedList<ShareInvitation> receivedGrants;
        SharedList<ShareInvitation> receivedShares;
        SharedList<ShareInvitation> ownedShares;
        bool sharesLoading = false;
        std::optional<QString> sharesError;
        QHash<QString, QString> lostGroupTitles;
        QHash<QString, AdvancedPermissionsState> advancedPermissions;
        QHash<QString, Json> groupConfigurations;
        std::optional<Json> shareContactsCache;
        qint64 shareContactsEpoch = -1;
    };

    struct ColumnFields {
        SharedList<TaskGroup> confirmedGroups;
        SharedList<CanvasColumn> confirmedColumns;
        std::vector<AckedColumnOp> ackedColumnOps;
        qint64 ackSequence = 0;
        SerialChain columnChain;
        bool columnDrainRunning = false;
        bool columnDrainAgain = false;
    };

    struct CreateFields {
        QHash<QString, QString> tmpIds;
        QHash<QString, TaskDraft> createDrafts;
        QHash<QString, QString> createFailures;
        QHash<QString, SharedCompletion<std::optional<Json>>> directCreates;
        bool createDrainRunning = false;
        bool createDrainAgain = false;
        QSet<QString> titleFocusDocumentIds;
        QHash<QString, QString> unconfirmedDocumentTitles;
    };

    struct NotesFields {
        QHash<QString, WorkflowNote> latestNotes;
        bool latestNotesLoaded = false;
        bool latestNotesLoading = false;
        std::optional<DateTime> latestNotesFreshUntil;
        std::unique_ptr<TimerHandle> noteSummaryTimer;
        QSet<QString> expectedNoteDeletions;
        QHash<QString, std::optional<WorkflowNote>> groupLastNotes;
        QSet<QString> groupLastNoteLoads;
        qint64 groupLastNotesGeneration = 0;
        QSet<QString> reviewedNoteResources;
    };

    struct FlowFields {
        bool workflowActionRunning = false;
        std::optional<QString> workflowActionError;
        SerialChain workflowWebChain;
        bool workflowReviewed = false;
        // The lists the Flow copy step saw last (held weakly: a list changed one task at a time
        // reuses its storage when nothing else holds it).
        SharedList<TaskItem>::Identity copiedTasks;
        SharedList<TaskDocument>::Identity copiedDocuments;
    };

    struct SettingsWrites {
        std::shared_ptr<SerialChain> settingsChain = std::make_shared<SerialChain>();
        int settingsWritesInFlight = 0;
        qint64 settingsRevision = 0;
        bool settingsSaving = false;
    };

    // Unsent task text and document edits belong to one session; _clear drops them.
    struct ContentFields {
        QHash<QString, Json> pendingTaskText;
        QHash<QString, std::vector<SharedCompletion<bool>>> taskTextWaiters;
        QSet<QString> taskTextSending;
        QHash<QString, std::shared_ptr<DocumentEdits>> documentEdits;
        SharedList<TaskItem> trashedTasks;
        std::optional<QString> trashError;
        QHash<QString, Json> trashCapabilities;
        bool trashLoading = false;
        QHash<QString, SharedCompletion<std::optional<Json>>> lifecycleWaiters;
        QHash<QString, SharedCompletion<std::optional<Json>>> lifecycleRequests;
        QHash<QString, TaskItem> lifecycleTasks;
        bool lifecycleDrainRunning = false;
        bool groupBulkActionRunning = false;
        QSet<QString> pendingReviewIds;
    };

    struct DraftFields {
        std::optional<QString> entityDraftError;
        SerialChain entityDraftChain;
        QHash<QString, Json> demoEntityDrafts;
        QHash<QString, Json> entityDraftMemory;
    };

    struct SnapshotFields {
        SerialChain snapshotChain;
        std::unique_ptr<TimerHandle> snapshotTimer;
        std::optional<PendingSnapshot> pendingSnapshot;
        qint64 snapshotSequence = 0;
        std::optional<SharedList<TaskDocument>> lastLoadedDocuments;
    };

    // Timing constants.
    static constexpr Duration reconnectBaseDelay = std::chrono::milliseconds(250);
    static constexpr Duration reconnectMaxDelay = std::chrono::seconds(60);
    static constexpr Duration accessRetryBaseDelay = std::chrono::seconds(2);
    static constexpr Duration accessRetryMaxDelay = std::chrono::seconds(30);
    static constexpr Duration eventRefreshDelay = std::chrono::milliseconds(800);
    static constexpr Duration eventRefreshMaxWait = std::chrono::seconds(3);
    static constexpr Duration resumeRefreshAfter = std::chrono::seconds(5);
    static constexpr Duration offlineRetryBaseDelay = std::chrono::seconds(3);
    static constexpr Duration offlineRetryMaxDelay = std::chrono::seconds(120);
    static constexpr Duration snapshotDelay = std::chrono::milliseconds(1500);
    static constexpr Duration syncRetryBaseDelay = std::chrono::seconds(5);
    static constexpr Duration syncRetryMaxDelay = std::chrono::seconds(300);

    static Json defaultSharedConfig();

    // ---- helpers every area uses -----------------------------------------------------------------
    void _notify();
    // The same notification, telling listeners that only these tasks changed, each replaced in its
    // place (ZidurezChange::tasksReplaced).
    void _notifyTasksReplaced(std::vector<TaskReplacement> tasks, SharedList<TaskItem>::Identity from);
    // The narrow notification of a task whose write state moved (under way, queued, sent) while its
    // record stayed as it was; a whole one when the list holds no task of that id.
    void _notifyTaskInPlace(const QString &id);
    // Puts `task` in the place of the task of its id. The copy it replaced and the list it was
    // replaced in, for _notifyTasksReplaced; none (and no change) when the list holds no such task.
    std::optional<std::pair<TaskReplacement, SharedList<TaskItem>::Identity>> _replaceTaskInPlace(const TaskItem &task);
    // groupLastNoteChanged() of that group (an empty id: every group), unless disposed.
    void _notifyGroupLastNote(const QString &groupId);
    // Static on purpose: after an await `this` may be gone, and a member call would let the compiler
    // read the controller before the pointer test.
    static bool _alive(const QPointer<ZidurezController> &self, qint64 epoch) {
        return self && !self->m_session.disposed && epoch == self->m_session.sessionEpoch;
    }
    // The repository as an API client (the server repository or a task window's relay), or null.
    ZidurezApiClient *_apiClient() const;
    std::shared_ptr<ZidurezApiClient> _sharedApiClient() const;
    HttpZidurezRepository *_httpRepository() const;
    bool _demoMode() const;
    // A task window's mirror answers true.
    virtual bool _isTaskWindow() const { return false; }
    std::optional<WorkspaceScope> _scope() const;
    std::optional<WorkspaceScope> _scopeFor(const QString &userId) const;
    // Runs `task` without waiting; its failure is reported, never lost.
    void _start(QCoro::Task<> task);

    // ---- lifecycle and reset (zidurez_controller.cpp) --------------------------------------------
    void _clear(bool preserveTagCache = false);
    void _clearOptimisticCreates();
    void _observeLifecycle();
    void _pauseRetries();
    void _notifyAiSignal(const QString &title, const QString &body, const QString &key);

    // ---- session restore and device preferences (zidurez_controller_session.cpp) ------------------
    QCoro::Task<std::optional<QString>> _showCachedWorkspace(qint64 epoch);
    QCoro::Task<std::optional<Workspace>> _readLocalWorkspace(QString userId);
    QCoro::Task<> _syncStartup(qint64 epoch);
    // What follows every full load: capabilities, the document tags' projection and the quarantine of
    // writes to what is no longer visible. False when the session moved meanwhile.
    QCoro::Task<bool> _settleLoad(qint64 epoch);
    void _runStartupTail();
    QCoro::Task<> _loadDevicePreferences(qint64 epoch);
    QCoro::Task<> _persistDevicePreference(QString key, Json value, qint64 epoch);
    void _startAccountLanguage(qint64 epoch);

    // ---- sign-in, sign-out and failures (zidurez_controller_signin.cpp) ---------------------------
    QCoro::Task<> _signIn(std::function<QCoro::Task<>()> action);
    QCoro::Task<bool> _serverLogin(QString provider);
    bool _googleOutcome(std::exception_ptr error);
    void _endServerOAuth();
    void _failure(std::exception_ptr error);
    QCoro::Task<> _writeFailure(std::exception_ptr error);

    // ---- snapshot (zidurez_controller_snapshot.cpp) -----------------------------------------------
    void _scheduleSnapshot(const Workspace &workspace, qint64 epoch, std::optional<Json> encoded);
    QCoro::Task<> _writeSnapshot(PendingSnapshot snapshot, bool force = false);
    // Shows the stored snapshot with what the server acknowledged since it was loaded laid over
    // it (the queue's acknowledged receipts): a start from it shows the server's state as this
    // device last knew it, not the older load.
    void _applyStored(const Workspace &stored);
    // The receipts the written load `workspace` has: its record of their resource is as new, or
    // it no longer holds the resource.
    QStringList _acknowledgedIn(const Workspace &workspace) const;

    // ---- full refresh (zidurez_controller_refresh.cpp) --------------------------------------------
    QCoro::Task<> _refresh(bool quiet = false);
    QCoro::Task<> _runRefresh(bool quiet);
    void _keepVisibleAfterSyncFailure(std::exception_ptr error, qint64 epoch, qint64 settingsRevision,
                                      qint64 localRevision);
    void _setQuietSyncError(const QString &text);
    void _clearQuietSyncError();
    void _runDeferredRefresh(qint64 epoch);

    // ---- retry timers (zidurez_controller_retries.cpp) --------------------------------------------
    void _scheduleEventRefresh(qint64 epoch);
    // The device could not record a change (`message` goes to the error banner), or recorded one
    // again after that, which clears the banner's message if it is still that failure.
    void _deviceSaveFailed(const QString &message);
    void _deviceSaveSucceeded();
    void _scheduleSyncRetry(qint64 epoch);
    void _scheduleAccessRetry(qint64 epoch);
    void _scheduleReconnect(qint64 epoch);
    void _syncOfflineRetry();
    void _scheduleNoteSummary();
    Duration _backoff(int attempt, Duration base, Duration maximum);
    // What a refresh timer runs: the own full refresh in the main window, `refresh` in a task window.
    QCoro::Task<> _timerRefresh(bool quiet);

    // ---- apply (zidurez_controller_apply.cpp) -----------------------------------------------------
    std::optional<Json> _apply(const Workspace &workspace, bool updateSettings = true);
    void _applyOverVisible(const Workspace &workspace, bool updateSettings);
    std::vector<TaskItem> _pendingCreatedTasks(const std::vector<TaskItem> &loaded) const;
    // Queued creations of `kind` missing from the load, then shown temporary objects of that kind
    // whose creation failed and still waits for the user's retry or discard.
    template <typename T>
    std::vector<T> _pendingStructure(const QString &kind, const QSet<QString> &loadedIds,
                                     const std::function<T(const Json &)> &reader,
                                     const std::vector<T> &shown) const;
    // Queued creations of this device (other than tasks), their temporary ids and capability.
    std::vector<PendingOperation> _structureCreateOps() const;
    bool _isPendingStructure(const QString &id) const;
    static std::optional<QString> _createOpTmpId(const PendingOperation &operation);
    static Json _tmpCapability(const QString &id = QString());
    QSet<QString> _lifecycleHiddenIds() const;
    bool _workflowTombstoned(const WorkflowRef &ref);
    TaskDocument _withDocumentEdits(const TaskDocument &document) const;
    QHash<QString, QString> _visibleGroupTitles() const;
    void _noteLostGroups(const QHash<QString, QString> &before);

    // ---- the realtime link, the background drains and latest note previews (tests replace them) ----
    virtual void _connectEvents(qint64 epoch);
    virtual void _reconnectEventsNow();
    virtual void _drainColumnOps(qint64 epoch);
    virtual void _drainCreateOps(qint64 epoch);
    virtual void _drainLifecycleOps(qint64 epoch);
    virtual WorkflowItem _withLatestNotePreview(const WorkflowItem &item, bool fill = false) const;

    // ---- capabilities, queue, columns, statuses, settings, tags ----
    // Capabilities.
    QCoro::Task<> _loadCapabilities(qint64 epoch);
    QCoro::Task<> _loadFeatureVersions(qint64 epoch);
    void _seedPendingStructureCapabilities();
    // Queue activation, flush and acknowledgements.
    QCoro::Task<> _activateQueue(qint64 epoch);
    QCoro::Task<> _flushDurable(qint64 epoch);
    void _scheduleQueueRetry(std::shared_ptr<DurableQueue> queue, qint64 epoch);
    void _markLocal(const QString &id);
    QCoro::Task<> _quarantineUnavailable();
    bool _mergeAckedTask(const PendingOperation &operation, const Json &row);
    // Canvas columns.
    void _replayColumns();
    void _recordAck(const PendingOperation &op, const std::optional<Json> &result);
    std::vector<PendingOperation> _pendingColumnOps() const;
    void _overlaySprintOrders();
    void _setSprintOrders(const QHash<QString, std::optional<qint64>> &orders);
    // Statuses and settings.
    using StatusRequest = std::function<QCoro::Task<Json>(ZidurezApiClient &)>;
    using StatusConfirm =
        std::function<std::vector<CustomStatus>(const Json &reply, const std::vector<CustomStatus> &current)>;
    QCoro::Task<bool> _mutateStatuses(std::vector<CustomStatus> next, StatusRequest request,
                                      std::optional<QString> failure = std::nullopt,
                                      StatusConfirm confirm = {});
    QCoro::Task<bool> _saveSetting(std::function<QCoro::Task<>()> write, std::function<void()> apply);
    // Helpers of these areas.
    // Every capability flag off and every capability map empty.
    void _clearCapabilities();
    void _resetCapabilities();
    void _onQueueAcknowledged(const PendingOperation &op, const Json &row, qint64 epoch);
    void _onQueueDenied(const PendingOperation &op, int status, qint64 epoch);
    void _onQueueKept(const KeptDraft &kept, qint64 epoch);
    // What the user knows the item of a queued write by, while it is still in the workspace.
    std::optional<QString> _labelOfWrite(const PendingOperation &op) const;
    std::optional<QString> _queueMessage(const DurableQueue &queue) const;
    void _noteAccessMove(const QStringList &keys);
    bool _blockedByTemp(const PendingOperation &op) const;
    bool _refuseSetting(const QString &message);
    QCoro::Task<> _settingStep(qint64 epoch, std::function<QCoro::Task<>()> write, std::function<void()> apply,
                               SharedCompletion<bool> done);
    bool _ownTag(const FocusTag &tag) const;
    using TagRequest = std::function<QCoro::Task<Json>(ZidurezApiClient &)>;
    using TagLocal = std::function<void(const Json &reply)>;
    QCoro::Task<bool> _tagWrite(TagRequest server, TagLocal local, QString localMark = QString());
    void _dropTagLocal(const QString &id);
    // ---- end of capabilities, queue, columns, statuses, settings, tags ----

    // ---- realtime, merges, roles ----
    // The running realtime stream, so a late signal of a replaced stream is told apart.
    struct RealtimeLinkFields {
        QPointer<RealtimeStream> stream;
        std::optional<DateTime> connectStartedAt;
    };
    RealtimeLinkFields m_link;

    // Link and dispatch.
    void _wsLinkEnded();
    void _onRealtimeEvent(const ApiEvent &event, qint64 epoch);
    void _onRealtimeEnded(RealtimeStream *stream, qint64 epoch);
    RemoteOutcome _applyRemoteEvent(const ApiEvent &event);
    bool _isEchoEvent(const ApiEvent &event);
    bool _isOwnAccessEcho(const ApiEvent &event) const;
    QCoro::Task<bool> _applyEntityEvent(ApiEvent event, qint64 epoch);
    QCoro::Task<> _runEntityEvent(ApiEvent event, qint64 epoch);

    // Remote merges; none notifies, the caller does on `applied`.
    RemoteOutcome _remoteTaskUpsert(const Json &data);
    RemoteOutcome _remoteDocumentUpsert(const Json &data);
    RemoteOutcome _remoteTaskDeleted(const Json &data);
    RemoteOutcome _remoteDocumentDeleted(const Json &data);
    RemoteOutcome _remoteTag(const QString &name, const Json &data);
    RemoteOutcome _remoteWorkflow(const Json &data, const std::optional<Json> &actorOrigin = std::nullopt);
    RemoteOutcome _remoteConfig(const Json &data);
    RemoteOutcome _remoteColumn(const Json &data);
    std::optional<Json> _documentEditOverlay(const QString &documentId) const;
    bool _isRecentLocal(const QString &key);
    static bool _olderThan(const std::optional<QString> &a, const std::optional<QString> &b);
    static bool _isNewer(const WorkflowNote &note, const std::optional<WorkflowNote> &other);
    // Whether a temporary object of the signed-in user is the local side of a creation whose answer
    // has not arrived: the row it matches is then its own server copy.
    bool _ownCreationInFlight(const QString &createKey, const QString &tmpId) const;
    // Group and sprint rows (the structure writes use them too).
    MergeOutcome _mergeGroupJson(const Json &row);
    MergeOutcome _mergeSprintJson(const Json &row);
    void _removeGroupLocal(const QString &id);
    void _removeSprintLocal(const QString &id);
    // A share the user had received was revoked: what it alone made visible goes.
    void _applyRevokedGrant(const Json &data);
    void _pruneWorkflowToVisible();
    // A new or changed signal that needs the user: one notification per task (or subtask).
    void _notifyAiSignal(const TaskSignal &signal);

    // Roles.
    struct LocalRoleScope {
        QStringList assignees;
        QString groupId;
        QStringList linkedGroupIds;
        QString sharedVia;
        QString sprintId;
    };
    // The sprints an own-only group grant lets the user reach: mode "none", "all" or "selected".
    struct OwnOnlyScope {
        QString mode = QStringLiteral("none");
        QSet<QString> sprintIds;
        bool createTasks = false;
    };
    static bool _roleCanEdit(const QString &role);
    static QString _strongestRole(const QStringList &roles);
    QString _localRole(const QString &resourceType, const QString &resourceId, const QString &ownerId,
                       const LocalRoleScope &scope = {}) const;
    QString _localGroupRole(const QString &groupId) const;
    QString _localSprintRole(const QString &sprintId) const;
    // The repository is a server client whose capability maps could not be loaded.
    bool _localPerms() const;
    const SharedList<ShareInvitation> &_knownReceivedGrants() const;
    static bool _inSprintScope(const OwnOnlyScope &scope, const std::optional<QString> &sprintId);
    // What the received group grants limited to own tasks allow in the group of that owner (any
    // owner when none is given).
    OwnOnlyScope _ownOnlyScope(const std::optional<QString> &groupId, const std::optional<QString> &ownerId) const;
    virtual bool _canEditSprintAccess(const QString &sprintId) const;
    QCoro::Task<bool> _loadEntityCapabilities(QString kind, QString id, qint64 epoch);
    // ---- end of realtime, merges, roles ----

    // ---- guarded actions, creations, sync review ----
    struct ReviewFields {
        // Temporary id -> `confirmedLoads` when the creation's outcome became unknown: it may be sent
        // again only once a later full load shows the server has no such object.
        QHash<QString, qint64> unknownCreates;
    };
    ReviewFields m_review;

    static QString _newTmpId();
    QCoro::Task<std::optional<QString>> _enqueueStructureCreate(QString kind, Json body, qint64 epoch);
    void _applyLocalStructure(const QString &kind, const Json &entity);
    QCoro::Task<> _runCreateDrain(qint64 epoch);
    void _applyCreated(const QString &tmpId, const Json &row, qint64 epoch);
    void _applyCreatedStructure(const QString &kind, const QString &tmpId, const Json &row, qint64 epoch);
    void _dropLocalCreate(const QString &id);
    bool _unconfirmedDocument(const QString &id) const;
    QCoro::Task<> _repositoryCreate(QString tmpId, TaskDraft draft, qint64 epoch);
    // Removes from the queue every write that creates, targets or mentions `id`, and the queued
    // creations that name it, with their local objects.
    QCoro::Task<> _discardTempWrites(QString id);
    // Why a creation whose outcome is unknown may not be sent again yet, or none when it may.
    std::optional<QString> _unknownCreateHold(const QString &tmpId, const QString &kind, const Json &entity);
    QCoro::Task<> _requeueFromLocal(QString id, QString kind, Json body, Json entity, qint64 epoch);
    bool _hasReviewOperations() const;
    void _pushSyncNotice(const QString &text);
    // Drops (discard) or sends again a denied or parked write, then flushes the queue.
    QCoro::Task<bool> _reviewDenied(QString opId, bool discard);
    // What every confirmed creation ends with: the local mark, the notification, the server's
    // capability of the object and the flush of the writes it held back.
    void _settleCreated(const QString &capabilityKind, const QString &id, qint64 epoch);
    QCoro::Task<Json> _readWorkflowNative();
    QCoro::Task<Json> _guardedRequest(QString resourceId, QString path, Json body, QString method,
                                      std::optional<Json> receipt, qint64 epoch);
    // ---- end of guarded actions, creations, sync review ----

    // ---- task writes, lifecycle, receipts, schedule blocks ----
    // The task in the workspace's stored form, and the same as a copy to change.
    // The local-first task write: queued with its compare-and-set base, laid over the task at once.
    QCoro::Task<bool> _enqueueTask(TaskItem task, Json patch, Json expected, std::optional<Json> formDrafts = std::nullopt);
    static Json _taskJson(const TaskItem &task);
    static Json _taskRaw(const TaskItem &task) { return _taskJson(task); }
    // Keeps the task's calendar entry in step with the task (a trashed task loses it).
    void _patchCalendarFromTask(const TaskItem &task);
    // Removes the task from the task, Flow and calendar lists; the caller notifies.
    RemoteOutcome _dropTaskLocal(const QString &taskId);
    // Rekeys a capability entry when a temporary id is confirmed.
    static void _moveCapability(QHash<QString, Json> &capabilities, const QString &fromId, const QString &toId);
    // The role a group grant limited to own tasks gives on one task with these assignees.
    QString _effectiveTaskGrantRole(const ShareInvitation &grant, const QStringList &assignees) const;
    // Moves a task between the task list and the trash; the caller notifies.
    void _lifecycleApply(const QString &action, const TaskItem &task, std::optional<TaskItem> result = std::nullopt);
    // Drops the task's capability and makes its calendar entries read-only; does not notify.
    void _revokeTaskEdit(const QString &taskId);
    // Whether the user may edit the task while the server's capabilities are not loaded.
    bool _localTaskCanEdit(const TaskItem &task) const;
    QString _localTaskRole(const TaskItem &task) const;
    // The demo workspace's road for a task write: the repository applies it, then a refresh.
    QCoro::Task<bool> _writeTaskDirectly(TaskItem task, Json patch);
    // Schedule receipts.
    QCoro::Task<> _applyScheduleReceiptStep(QString taskId, Json receipt, DateTime confirmedAt, qint64 epoch,
                                            QString userId, WorkspaceScope scope);
    bool _receiptSessionHolds(const QPointer<ZidurezController> &self, qint64 epoch, const QString &userId) const;
    // The shown task when it is still the receipt owner's and editable here.
    std::optional<TaskItem> _receiptTask(const QString &taskId, const QString &ownerId) const;
    QCoro::Task<> _quarantineReceiptTask(Json snapshot, QString taskId, QString ownerId, WorkspaceScope scope);
    // Conflict review.
    bool _mayReviewConflict(const QString &kind, const QString &resourceId, const std::optional<TaskItem> &task) const;
    QCoro::Task<> _validateTaskConflictReapply(QString taskId, Json remote, Json draft, qint64 epoch,
                                               std::shared_ptr<DurableQueue> queue, QString operationId);
    QCoro::Task<> _runLifecycleDrain(qint64 epoch);
    void _completeLifecycleWaiter(const QString &operationId, const std::optional<Json> &answer);

    struct TaskWriteFields {
        qint64 lifecycleDrainEpoch = -1; // the session whose drain `lifecycleDrainRunning` stands for
    };
    TaskWriteFields m_taskWrites;
    // ---- end of task writes, lifecycle, receipts, schedule blocks ----

    // ---- documents, notes, Flow copies, drafts, task permissions ----
    // Documents.
    static Json _documentRaw(const TaskDocument &document);
    static Json _docJson(const TaskDocument &document);
    QCoro::Task<bool> _documentMetadataWrite(TaskDocument document, DocumentPatch patch, bool mergeResult = false);
    void _paintDocumentFields(const QString &id, const Json &changes);
    // A rename of a document whose creation is not confirmed: into the queued creation, or kept for
    // the confirmation to send.
    QCoro::Task<bool> _renameUnconfirmedDocument(QString id, QString title);
    QCoro::Task<> _drainDocumentFields(QString id, std::shared_ptr<DocumentEdits> edits);
    void _settleDocumentFields(const QString &id, DocumentEdits &edits, const Json &batch, bool ok);
    // Waits until `mustWait` answers false (asked on every notify), at most 20 s.
    QCoro::Task<> _waitTextTurn(std::function<bool()> mustWait);
    QString _localDocumentRole(const QString &id) const;
    bool _ownDocumentGroups(const std::optional<QStringList> &ids) const;
    // Writes of existing entities can carry a compare-and-set token.
    bool _structureCas() const;
    QCoro::Task<bool> _structureDenied();
    // The structure write of groups, sprints and documents (zidurez_controller_structure.cpp): true when
    // the write was queued or confirmed within the same session.
    virtual QCoro::Task<bool> _structureAction(QString action, QString method, QString path, Json body,
                                               StructureActionOptions options = {});

    // Latest notes and Flow copies.
    QCoro::Task<> _loadLatestNotes();
    // Marks the latest notes stale; a load already running will not mark them loaded.
    void _staleLatestNotes();
    bool _noteLatest(const WorkflowNote &note, bool force = false);
    static bool _noteNewer(const WorkflowNote &note, const std::optional<WorkflowNote> &stored);
    static std::optional<QString> _notePreviewAuthor(const WorkflowNote &note);
    static WorkflowItem _withNotePreviewOf(const WorkflowItem &item, const std::optional<WorkflowNote> &note);
    void _replaceWorkflowEntry(const WorkflowItem &item);
    // `change`: what the notification that runs it changed; tasks changed in their places are
    // followed item by item.
    void _syncWorkflowCopies(const ZidurezChange &change = ZidurezChange());
    std::optional<WorkflowItem> _workflowItemFromLocal(const WorkflowRef &ref) const;
    void _patchWorkflowFromTask(const TaskItem &task);
    bool _workflowItemVisible(const WorkflowRef &ref) const;
    std::optional<Json> _notesCapability(const QString &type, const QString &id) const;

    // Entity form drafts and the editor quarantine.
    static QString _entityDraftMemoryKeyFor(const std::optional<QUrl> &origin, const QString &userId,
                                            const QString &kind, const QString &key);
    QString _entityDraftMemoryKey(const QString &userId, const QString &kind, const QString &key) const;
    bool _entityDraftAccess(const QString &kind, const QString &key) const;
    QCoro::Task<Json> _readEntityDraftMap(qint64 epoch);
    QCoro::Task<> _writeEntityDraftMap(Json map, qint64 epoch);
    QCoro::Task<> _clearAcknowledgedEntityDraft(QString kind, QString key, std::optional<Json> draft, qint64 epoch);
    // Clears the form drafts an acknowledged task write carried (not awaited; a failure is reported).
    void _clearAcknowledgedTaskDrafts(const PendingOperation &operation, qint64 epoch);
    QCoro::Task<> _clearTaskDraftReporting(QString kind, QString taskId, std::optional<Json> draft, qint64 epoch);
    std::optional<EditorQuarantineStore> _editorQuarantineStore();
    Json &_demoEntityDrafts();
    QCoro::Task<bool> _saveDraftStep(QString kind, QString key, Json entry, QString memoryKey, qint64 epoch);
    QCoro::Task<std::optional<Json>> _readDraftStep(QString kind, QString key, QString memoryKey, qint64 epoch);
    QCoro::Task<bool> _discardDraftStep(QString kind, QString key, QString memoryKey, qint64 epoch);
    QCoro::Task<bool> _compareAndSaveDraftStep(QString taskId, Json entry, std::optional<Json> expected,
                                               QString memoryKey, qint64 epoch);
    QCoro::Task<> _clearDraftStep(QString kind, QString key, Json draft, qint64 epoch);

    // Task permissions.
    bool _localCanAssign(const TaskItem &task) const;

    struct ContentAreaFields {
        // Raised by every invalidation of the latest notes: only a load started after the last one may
        // mark them loaded.
        qint64 noteSummaryGeneration = 0;
        bool reloadNotesAfterLoad = false;
        EditorQuarantineChains quarantineChains;
    };
    ContentAreaFields m_contentArea;
    // ---- end of documents, notes, Flow copies, drafts, task permissions ----

    // ---- structure, columns, group operations ----
    // Structure writes: a queue and a guarded API client let creations go local-first.
    bool _optimisticStructure() const;
    // Lays the server's reply to a structure write over the local lists; false when it cannot be
    // applied (the caller then refreshes).
    QCoro::Task<bool> _applyStructureResult(QString kind, QString method, std::optional<QString> id,
                                            std::optional<Json> result, qint64 epoch);
    // What a relative group creation captured before its draft was read.
    struct RelativeCreate {
        QString userId;
        QString sessionKey;
        QString anchorId;
        QString placement;
        std::optional<QString> anchorUserId;
        qint64 anchorColumn = 0;
    };
    bool _relativeValid(const RelativeCreate &capture, const Json &body) const;
    QCoro::Task<bool> _structureSend(QString action, QString method, QString path, Json body, QString kind,
                                     QString draftContextId, std::optional<Json> draft, bool mergeDocumentResult,
                                     qint64 epoch);

    // Column writes. `_columnSerial` runs `step` (a callable answering a task) after every earlier
    // placement write; the task placement and group task order writes use it and `_columnAction` too.
    template <typename F> auto _columnSerial(F step) -> std::invoke_result_t<F &> {
        return m_columns.columnChain.run(std::move(step));
    }
    Json _columnMeta(const QString &kind, Json before, Json baseVersions) const;
    QCoro::Task<bool> _columnAction(QString key, QString method, QString path, Json body, Json expected,
                                    std::function<bool()> check, Json meta);
    std::optional<CanvasColumn> _columnAt(qint64 index) const;
    QCoro::Task<> _runColumnDrain(qint64 epoch);
    QCoro::Task<bool> _createColumnStep();
    QCoro::Task<bool> _updateColumnStep(qint64 index, std::optional<QString> title, std::optional<QString> description);
    QCoro::Task<bool> _deleteColumnStep(qint64 index, std::optional<qint64> moveTo);
    QCoro::Task<bool> _moveGroupStep(TaskGroup group, qint64 column, qint64 position);
    QCoro::Task<bool> _reorderSprintsStep(QString groupId, qint64 from, qint64 to);

    // Group operations.
    QCoro::Task<bool> _createGroup(GroupDraft draft, QString contextId,
                                   std::function<void(const QString &)> onCreated = {});
    QCoro::Task<bool> _groupPut(TaskGroup group, Json body);
    QCoro::Task<int> _groupBulk(TaskGroup group, bool complete);
    // ---- end of structure, columns, group operations ----

    // ---- shares, revocation, configuration ----
    struct SharingFields {
        // The share load running for `sharesRunEpoch`, and whether a caller asked for one more.
        std::optional<SharedCompletion<void>> sharesRun;
        qint64 sharesRunEpoch = -1;
        bool sharesAgain = false;
    };
    SharingFields m_sharing;

    // A failed write of this session: its message shown through _writeFailure, and the screens told.
    QCoro::Task<> _reportWriteFailure(std::exception_ptr error, qint64 epoch);

    // Shares.
    bool _shareMutationReady() const;
    // The one road of every share write: guarded, then the workspace and the shares reloaded.
    QCoro::Task<bool> _shareAction(QString key, QString method, QString path, Json body);
    QCoro::Task<> _loadSharesOnce(qint64 epoch);
    // Throws a FormatError when `value` is not a list.
    static std::vector<ShareInvitation> _parseShares(const Json &value);
    // The received grants for the local permission checks, when the capability maps did not load.
    virtual QCoro::Task<> _loadPermissionGrants(qint64 epoch);
    QCoro::Task<std::optional<AdvancedPermissionsState>> _advancedAction(QString groupId, Json body);
    static QString _advancedPath(const QString &groupId);
    bool _ownsGroup(const QString &groupId) const;

    // Revocation after a refused structure write: 403 only marks the entity, 404 (`gone`) also removes
    // it here and from the stored snapshot.
    QCoro::Task<> _revokeStructureAccess(QString kind, QString id, qint64 epoch, bool gone);

    // Configuration and entity state.
    Json _demoGroupConfiguration(const TaskGroup &group) const;
    // Whether a custom status belongs to the owner's catalog under this category.
    bool _customStatusFits(const std::optional<QString> &customStatusId, const QString &ownerId,
                           const QString &category) const;
    // ---- end of shares, revocation, configuration ----

    // ---- task creation, updates, placement, trash ----
    // The owner a task created in the target gets: the group's owner, or the user without a group.
    std::optional<QString> _createOwnerId(const std::optional<QString> &groupId) const;
    static bool _grantCoversCreate(const ShareInvitation &grant, const std::optional<QString> &ownerId,
                                   const std::optional<QString> &groupId, const std::optional<QString> &sprintId);
    // People the user shares with, keyed by id and by "email:" and the lower-case e-mail; loaded once
    // per session.
    QCoro::Task<Json> _shareContacts();
    // A direct (demo) write of the task runs, or the controller is busy: a text write must wait.
    bool _taskTextBlocked(const QString &taskId) const;
    QCoro::Task<> _drainTaskText(QString key);
    // The busy rule of task writes: a guarded action or a flashcard review runs (and, on the demo
    // road, a refresh).
    bool _taskWritesBusy() const;
    // The task's current copy in `tasks` (by its confirmed id), else the task as given.
    TaskItem _liveTask(const TaskItem &task) const;
    bool _lifeOwner(const TaskItem &task) const;
    QCoro::Task<bool> _lifecycle(QString action, TaskItem task);
    // Puts the task where `placement` (a lifecycle action) leaves it; the caller notifies.
    void _placeLifecycle(const QString &placement, const TaskItem &task);
    // A lifecycle action that could not be recorded after it was shown: the lists show what the
    // task's recorded actions leave, else what `fallback` leaves, else stay.
    void _settleUnrecordedLifecycle(const TaskItem &task, const std::optional<QString> &fallback);
    QCoro::Task<> _forgetLifecycleRequest(QString taskId, SharedCompletion<std::optional<Json>> request, qint64 epoch);
    // One group order write, run on the column chain.
    QCoro::Task<bool> _reorderGroupStep(QString groupId, QStringList taskIds);
    // ---- end of task creation, updates, placement, trash ----

    // ---- Flow, documents, flashcards, filters, focus time ----
    bool _workflowUsesWebApi() const;
    QCoro::Task<bool> _workflowWebAction(QString action, WorkflowChange change);
    QCoro::Task<bool> _workflowWebStep(QString action, WorkflowChange change, SharedList<WorkflowItem> rollback,
                                       qint64 epoch);
    static bool _workflowEchoKeepsWatch(const Json &reply, const QSet<WorkflowRef> &watch);
    void _disableWorkflowWatch();
    QCoro::Task<bool> _createDocument(DocumentDraft draft, std::function<void(const QString &)> onCreated);
    bool _mergeReview(const FlashcardItem &card, const Json &reply);
    // Sends the queued reviews that nobody is waiting for (left queued when the application stopped).
    void _drainReviewOps(qint64 epoch);
    QCoro::Task<> _runReviewDrain(qint64 epoch);
    // Sends the focus-time registrations left queued (the network was gone when they were made, or
    // their send never reached the server), so they do not wait for their focus board.
    void _drainFocusTimeOps(qint64 epoch);
    QCoro::Task<> _runFocusTimeDrain(qint64 epoch);
    QCoro::Task<> _reviewFailed(FlashcardItem card, std::exception_ptr error);
    // Stores a device preference without waiting; a failed write leaves the shown state as it is.
    QCoro::Task<> _persistPreferenceQuietly(QString key, Json value, qint64 epoch);

    struct FlowAreaFields {
        bool reviewDrainRunning = false;
        qint64 reviewDrainEpoch = -1;
        bool focusDrainRunning = false;
        qint64 focusDrainEpoch = -1;
        // Focus-time registrations being sent, by operation id.
        QSet<QString> focusTimeInFlight;
    };
    FlowAreaFields m_flowArea;
    // ---- end of Flow, documents, flashcards, filters, focus time ----

    // ---- members ---------------------------------------------------------------------------------
    std::shared_ptr<ZidurezRepository> m_repository;
    std::shared_ptr<WorkspaceStore> m_workspaceStore;
    std::optional<QUrl> m_workspaceOrigin;
    bool m_secretServiceMissing = false;
    std::shared_ptr<AppLocalePrefs> m_accountLanguagePrefs;
    std::shared_ptr<BrowserReturn> m_browserReturn;
    std::unique_ptr<Clock> m_ownClock;
    Clock *m_clock = nullptr;
    AgentsFeature *m_agents = nullptr;
    ControllerServices m_services;
    std::mt19937 m_retryRandom;
    QString m_instanceNonce;
    QPointer<zengine::Engine> m_lifecycleSource;
    QMetaObject::Connection m_lifecycleConnection;

    std::unique_ptr<NotesSyncService> m_notesSync;
    std::unique_ptr<TaskSignalsService> m_taskSignals;
    std::unique_ptr<PresenceService> m_presenceController;
    int m_presenceListenerId = 0;
    std::unique_ptr<DocumentTagsService> m_groupDocumentTags;
    std::unique_ptr<AccountLanguageService> m_accountLanguageSync;
    qint64 m_accountLanguageEpoch = -1;
    SerialChain m_preferenceChain;

    SessionState m_session;
    WorkspaceData m_data;
    DevicePrefs m_prefs;
    SyncFields m_sync;
    RetryTimers m_retry;
    RealtimeFields m_realtime;
    AccessFields m_access;
    ColumnFields m_columns;
    CreateFields m_creates;
    NotesFields m_notes;
    FlowFields m_flow;
    SettingsWrites m_settings;
    ContentFields m_content;
    DraftFields m_drafts;
    SnapshotFields m_snapshot;
    // The change of the notification being delivered, and the one the next _notify() delivers.
    ZidurezChange m_change;
    ZidurezChange m_nextChange;
};

// Calls `refresh` of `receiver` on every notification of the controller but those of tasks alone:
// for the parts of a screen that show nothing of any task.
template <typename Receiver>
QMetaObject::Connection connectBesideTasks(const ZidurezController *controller, Receiver *receiver,
                                           void (Receiver::*refresh)()) {
    return QObject::connect(controller, &ZidurezController::changed, receiver, [controller, receiver, refresh] {
        if (controller->lastChange().whole())
            (receiver->*refresh)();
    });
}

} // namespace zidurez
