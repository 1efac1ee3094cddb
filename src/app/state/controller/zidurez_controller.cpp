/*
 * Wires the controller's collaborators, announces its changes, follows the app's lifecycle and
 * takes a session down. Optional services are built on first use, and feature repositories are
 * thin wrappers over one shared API client. State changes reach screens through _notify(), which
 * brings derived state into step before it emits changed(). dispose() starts the last snapshot
 * write, moves the session epoch on and then runs _clear(), which empties the account's state in
 * memory and answers the callers still waiting on it.
 */
#include "app/state/controller/zidurez_controller.h"
#include "app/state/signals/ai_signal_alerts.h"

#include "app/core/detach.h"
#include "app/core/secure_random.h"
#include "app/core/system_clock.h"
#include "app/data/api_client.h"
#include "app/data/durable_queue.h"
#include "app/data/http_repository.h"
#include "app/data/mcp_tokens_api.h"
#include "app/data/repository.h"
#include "app/data/zidurez_exception.h"
#include "app/features/crm_only_api_client.h"
#include "app/features/crm_repository.h"
#include "app/features/google_calendar_repository.h"
#include "app/features/workflow_suggestions_repository.h"
#include "engine/engine.h"
#include "features/agents/agents_feature.h"

#include <QCoreApplication>
#include <cstring>
#include <random>

namespace zidurez {

namespace {

// The shared timer of a feature holder may reach exactly one path; the check runs before any
// request so a mistaken caller never touches the server.
QCoro::Task<Json> timerOnlyRequest(std::shared_ptr<ZidurezApiClient> client, QString method, QString path,
                                   std::optional<Json> body) {
    // This is a coroutine, so the 403 is kept in the returned task and surfaces when the caller
    // awaits it. The match is exact: "/api/timer/" or "/api/timer?x=1" is refused too.
    if (path != QStringLiteral("/api/timer"))
        throw ZidurezException(QCoreApplication::translate("ZidurezController", "Path not allowed."), 403);
    co_return co_await client->request(std::move(method), std::move(path), std::move(body));
}

// From the kernel's generator: a std::random_device asks the processor what it offers each time
// one is made, a question that virtual machines trap and answer slowly.
std::uint32_t randomSeed() {
    const QByteArray bytes = secureRandomBytes(sizeof(std::uint32_t));
    std::uint32_t seed = 0;
    // Copying the bytes avoids reading the array through an integer pointer, which its alignment
    // might not allow. The request above asks for exactly as many bytes as the seed holds.
    std::memcpy(&seed, bytes.constData(), sizeof seed);
    return seed;
}

} // namespace

Json ZidurezController::defaultSharedConfig() {
    // Returned by value, so a caller may change its copy. _clear() puts the same values back,
    // which keeps one account's settings from carrying over to the next.
    return Json{{"defaultView", "canvas"}, {"defaultCalendarViewMode", "calendar"}, {"urgencyDaysThreshold", 7}};
}

// The options are moved out member by member, and the clock is read in the body afterwards, so it
// must not be moved here. A given retry seed makes the retry generator's sequence repeatable; a
// seed of 0 counts as given.
ZidurezController::ZidurezController(std::shared_ptr<ZidurezRepository> repository, Options options,
                                     QObject *parent)
    : QObject(parent),
      m_repository(std::move(repository)),
      m_workspaceStore(std::move(options.workspaceStore)),
      m_workspaceOrigin(std::move(options.workspaceOrigin)), m_secretServiceMissing(options.secretServiceMissing),
      m_accountLanguagePrefs(std::move(options.accountLanguagePrefs)),
      m_browserReturn(std::move(options.browserReturn)),
      m_agents(options.agents),
      m_services(std::move(options.services)),
      m_retryRandom(options.retrySeed ? *options.retrySeed : randomSeed()),
      m_instanceNonce(secureRandomHex(8)) {
    // A clock from the options is only borrowed and has to outlive the controller. Without one the
    // controller owns a SystemClock, and m_clock points into it, so later code reads m_clock in
    // both cases.
    if (options.clock) {
        m_clock = options.clock;
    } else {
        m_ownClock = std::make_unique<SystemClock>();
        m_clock = m_ownClock.get();
    }
}

ZidurezController::~ZidurezController() {
    // The owner may have called dispose() already. Otherwise it runs here, while the members it
    // stops and clears still exist.
    if (!m_session.disposed)
        dispose();
}

QString ZidurezController::sessionKey() const {
    // The epoch part tells sessions of one controller apart and the nonce tells controllers apart.
    // With nonce N, epoch 3 gives "N:3"; dispose() raises the epoch, and the key becomes "N:4".
    return m_instanceNonce + QLatin1Char(':') + QString::number(m_session.sessionEpoch);
}

// ---- collaborators ------------------------------------------------------------------------------

ZidurezApiClient *ZidurezController::_apiClient() const {
    return m_repository ? m_repository->apiClient() : nullptr;
}

std::shared_ptr<ZidurezApiClient> ZidurezController::_sharedApiClient() const {
    ZidurezApiClient *client = _apiClient();
    // The null check has to come first: an aliasing pointer built over a null client would still
    // own the repository while pointing at nothing.
    if (!client)
        return nullptr;
    // Shares the repository's lifetime: the client is the repository itself.
    return std::shared_ptr<ZidurezApiClient>(m_repository, client);
}

HttpZidurezRepository *ZidurezController::_httpRepository() const {
    return dynamic_cast<HttpZidurezRepository *>(m_repository.get());
}

bool ZidurezController::_demoMode() const {
    // Having no API client is not enough: the repository must also report itself as a fixture one,
    // so a controller without a repository is not in demo mode.
    return !_apiClient() && m_repository && m_repository->fixtureRepository();
}

std::optional<WorkspaceScope> ZidurezController::_scopeFor(const QString &userId) const {
    // Without an origin or a user id there is no scope, so records of different servers or users
    // cannot end up under a half-filled key.
    if (!m_workspaceOrigin || userId.isEmpty())
        return std::nullopt;
    return WorkspaceScope{*m_workspaceOrigin, userId};
}

std::optional<WorkspaceScope> ZidurezController::_scope() const {
    if (!m_session.user)
        return std::nullopt;
    return _scopeFor(m_session.user->id());
}

void ZidurezController::_start(QCoro::Task<> task) {
    // Nothing awaits the task, so the caller goes on at once and gets no result from it.
    detach(std::move(task));
}

NotesSyncService *ZidurezController::notesSync() {
    // The service is built once and kept. A factory that returns null leaves the member empty, so
    // the next call tries again; the other lazy getters below follow the same pattern. Teardown
    // reads the members directly, so it does not build a service just to stop it.
    if (!m_notesSync && m_services.makeNotesSync)
        m_notesSync = m_services.makeNotesSync(*this);
    return m_notesSync.get();
}

NoteSummaryStore *ZidurezController::noteSummary() {
    NotesSyncService *sync = notesSync();
    return sync ? sync->summary() : nullptr;
}

TaskSignalsService *ZidurezController::taskSignals() {
    if (!m_taskSignals && m_services.makeTaskSignals)
        m_taskSignals = m_services.makeTaskSignals(*this);
    return m_taskSignals.get();
}

PresenceService *ZidurezController::presence() {
    if (!m_presenceController && m_services.makePresence) {
        m_presenceController = m_services.makePresence(*this);
        // The listener is registered once, together with the service, and only when the factory
        // gave one. It holds a bare pointer, so the service must live as long as the listener can
        // still be called.
        if (m_presenceController) {
            PresenceService *service = m_presenceController.get();
            m_presenceListenerId = addRealtimeListener([service](const ApiEvent &event) {
                service->handleEvent(event);
            });
        }
    }
    return m_presenceController.get();
}

DocumentTagsService *ZidurezController::groupDocumentTags() {
    if (!m_groupDocumentTags && m_services.makeDocumentTags)
        m_groupDocumentTags = m_services.makeDocumentTags(*this);
    return m_groupDocumentTags.get();
}

std::shared_ptr<CrmRepository> ZidurezController::crmRepository() const {
    // A task window gets no repository, even when a client exists. Each call builds a new wrapper,
    // but all of them share the client and through it keep the m_repository object alive.
    auto client = _isTaskWindow() ? nullptr : _sharedApiClient();
    if (!client)
        return nullptr;
    return std::make_shared<CrmRepository>(std::make_shared<CrmOnlyApiClient>(client));
}

std::shared_ptr<McpTokensApi> ZidurezController::mcpTokensApi() const {
    auto client = _isTaskWindow() ? nullptr : _sharedApiClient();
    if (!client)
        return nullptr;
    // The clock belongs to the controller's owner and outlives every feature client.
    std::shared_ptr<const Clock> clock(std::shared_ptr<void>(), m_clock);
    // The clock pointer built above has no owner behind it, so releasing the API object does not
    // delete the clock.
    return std::make_shared<McpTokensApi>(client, clock);
}

std::shared_ptr<WorkflowSuggestionsRepository> ZidurezController::workflowSuggestionsRepository() const {
    auto client = _isTaskWindow() ? nullptr : _sharedApiClient();
    if (!client)
        return nullptr;
    return std::make_shared<WorkflowSuggestionsRepository>(client);
}

std::shared_ptr<GoogleCalendarRepository> ZidurezController::googleCalendarRepository() const {
    auto client = _isTaskWindow() ? nullptr : _sharedApiClient();
    if (!client)
        return nullptr;
    return std::make_shared<GoogleCalendarRepository>(client);
}

std::optional<ZidurezController::ApiRequest> ZidurezController::sharedTimerRequest() const {
    auto client = _sharedApiClient();
    if (!client)
        return std::nullopt;
    // Unlike the repositories above, this is offered to task windows as well, which is why it is
    // narrowed to a single path. The captured client keeps the repository alive for as long as the
    // caller holds the function.
    return ApiRequest([client](QString method, QString path, std::optional<Json> body) {
        return timerOnlyRequest(client, std::move(method), std::move(path), std::move(body));
    });
}

int ZidurezController::addRealtimeListener(RealtimeListener listener) {
    // Ids come from a counter that only goes up, so the id of a removed listener is not handed to
    // a later one.
    const int id = m_realtime.nextListenerId++;
    m_realtime.realtimeListeners.emplace_back(id, std::move(listener));
    return id;
}

void ZidurezController::removeRealtimeListener(int listenerId) {
    auto &listeners = m_realtime.realtimeListeners;
    for (auto it = listeners.begin(); it != listeners.end(); ++it) {
        if (it->first == listenerId) {
            // Erasing invalidates the iterator, so the loop must end here. An id that is not found
            // changes nothing.
            listeners.erase(it);
            return;
        }
    }
}

QString ZidurezController::resolveId(const QString &id) const {
    // An id without an entry is its own answer, so callers can pass temporary and final ids alike.
    // The lookup takes one step: with entries a to b and b to c, a gives b.
    return m_creates.tmpIds.value(id, id);
}

// ---- notify and lifecycle -----------------------------------------------------------------------

void ZidurezController::_notify() {
    // Taken first: a notification a listener causes while this one is delivered is whole.
    ZidurezChange change = std::exchange(m_nextChange, ZidurezChange());
    // The Flow copies follow the task and document lists; only a replaced list needs a new pass.
    _syncWorkflowCopies(change);
    _syncOfflineRetry();
    if (!_isTaskWindow() && !m_session.disposed && m_agents) {
        // Both tests are needed: a user may be set while the phase is still signedOut, and the
        // agents must get no account then.
        const bool signedIn = m_session.phase != ZidurezPhase::signedOut && m_session.user;
        m_agents->setAccount(signedIn ? std::optional<QString>(m_session.user->id()) : std::nullopt);
    }
    // The state kept in step above is updated even after disposal, but listeners are no longer
    // called.
    if (m_session.disposed)
        return;
    // Deliveries can nest. If a listener of change A causes change B, m_change holds B during the
    // inner emit and A again afterwards, so the remaining listeners of A read the right one. A
    // listener may also delete the controller, hence the guard before the member is written back.
    ZidurezChange outer = std::exchange(m_change, std::move(change));
    QPointer<ZidurezController> self(this);
    emit changed();
    if (self)
        m_change = std::move(outer);
}

void ZidurezController::_notifyTasksReplaced(std::vector<TaskReplacement> tasks, SharedList<TaskItem>::Identity from) {
    // The narrow change is parked for _notify() to take at once. Nothing may notify between the
    // two lines, or that notification would carry this change and this one would go out as whole.
    m_nextChange = ZidurezChange::tasksReplaced(std::move(tasks), std::move(from));
    _notify();
}

void ZidurezController::_notifyTaskInPlace(const QString &id) {
    const TaskItem *task = m_data.tasks.findById(id);
    // With the task gone from the list there is nothing narrow to name, so screens are told to
    // redo everything.
    if (!task) {
        _notify();
        return;
    }
    const TaskItem copy = *task;
    // Before and after are the same copy: the record did not change, only state kept about it
    // elsewhere.
    _notifyTasksReplaced({TaskReplacement{copy, copy}}, m_data.tasks.identity());
}

std::optional<std::pair<TaskReplacement, SharedList<TaskItem>::Identity>>
ZidurezController::_replaceTaskInPlace(const TaskItem &task) {
    const std::ptrdiff_t at = m_data.tasks.indexOf(task.id());
    if (at < 0)
        return std::nullopt;
    // The old copy and the list's identity are both taken before replaceAt(), since afterwards the
    // list no longer holds the one or stands for the other. The pair is what
    // _notifyTasksReplaced() expects; an unknown id gives none and leaves the list alone.
    TaskReplacement replaced{m_data.tasks[std::size_t(at)], task};
    SharedList<TaskItem>::Identity from = m_data.tasks.identity();
    m_data.tasks.replaceAt(at, task);
    return std::make_pair(std::move(replaced), std::move(from));
}

void ZidurezController::setLifecycleSource(zengine::Engine *engine) {
    m_lifecycleSource = engine;
}

void ZidurezController::_observeLifecycle() {
    // The source must be set before this call, or nothing is connected. The flag keeps a second
    // call from connecting again, which would handle each state change twice.
    if (m_session.observingLifecycle || m_session.disposed || !m_lifecycleSource)
        return;
    m_session.observingLifecycle = true;
    m_lifecycleConnection = connect(m_lifecycleSource, &zengine::Engine::lifecycleStateChanged, this,
                                    [this](zengine::AppLifecycleState state) { didChangeAppLifecycleState(state); });
}

void ZidurezController::_pauseRetries() {
    // The flag stays set until the app is resumed. The event refresh timer is not among those
    // dropped here; a resume after a long pause drops it.
    m_session.retriesPaused = true;
    m_retry.offlineRetryTimer.reset();
    m_retry.syncRetryTimer.reset();
    m_retry.accessRetryTimer.reset();
    m_retry.reconnectTimer.reset();
}

void ZidurezController::didChangeAppLifecycleState(zengine::AppLifecycleState state) {
    using zengine::AppLifecycleState;
    if (m_session.disposed)
        return;
    switch (state) {
    case AppLifecycleState::Paused:
    case AppLifecycleState::Hidden:
        // Hiding and pausing can follow one another, and the first time is kept. Hidden at 10:00
        // and paused at 10:05 counts from 10:00.
        if (!m_session.pausedAt)
            m_session.pausedAt = m_clock->now();
        _pauseRetries();
        return;
    case AppLifecycleState::Resumed:
        break;
    case AppLifecycleState::Inactive:
    case AppLifecycleState::Detached:
        return;
    }
    // The time is taken out before the checks below, so a resume that does nothing more still uses
    // it up and the next pause is measured afresh.
    const std::optional<DateTime> pausedAt = std::exchange(m_session.pausedAt, std::nullopt);
    m_session.retriesPaused = false;
    if (!pausedAt || m_session.phase != ZidurezPhase::ready)
        return;
    const qint64 epoch = m_session.sessionEpoch;
    if (m_sync.offline) {
        // Waits that had grown long start again from the first step, because the network may well
        // be back by now.
        m_retry.offlineRetryAttempt = 0;
        _start(_timerRefresh(false));
        return;
    }
    // A short pause skips the full refresh and restores just what _pauseRetries() stopped or what
    // broke meanwhile. A pause of exactly resumeRefreshAfter already takes the long path below.
    if (m_clock->now() - *pausedAt < resumeRefreshAfter) {
        if (!m_realtime.eventSubscription)
            _reconnectEventsNow();
        if (m_sync.quietSyncError)
            _scheduleSyncRetry(epoch);
        _scheduleAccessRetry(epoch);
        // No refresh (and so no flush) follows a short pause: a registration left queued goes now.
        _drainFocusTimeOps(epoch);
        return;
    }
    // A refresh collected from earlier events would repeat the full one started below, so its
    // timer and its start time are dropped together.
    m_retry.eventRefreshTimer.reset();
    m_retry.firstPendingEventAt.reset();
    _scheduleNoteSummary();
    _reconnectEventsNow();
    _start(_timerRefresh(false));
}

void ZidurezController::_notifyAiSignal(const QString &title, const QString &body, const QString &key) {
    showAiSignalAlert(*this, title, body, key);
}

void ZidurezController::dispose() {
    if (m_session.disposed)
        return;
    m_sync.queueRetryTimer.reset();
    // Set before any state is cleared, so a _notify() reached during teardown does not emit
    // changed() to screens.
    m_session.disposed = true;
    m_retry.offlineRetryTimer.reset();
    m_retry.accessRetryTimer.reset();
    m_retry.syncRetryTimer.reset();
    m_notes.noteSummaryTimer.reset();
    // _clear() runs further down and calls reset() on this same service, so an implementation must
    // accept a reset after its dispose().
    if (m_notesSync)
        m_notesSync->dispose();
    if (m_session.observingLifecycle) {
        m_session.observingLifecycle = false;
        disconnect(m_lifecycleConnection);
    }
    // The last load reaches the disk although the epoch moves right after.
    if (m_snapshot.pendingSnapshot)
        _start(_writeSnapshot(*m_snapshot.pendingSnapshot, true));
    // The epoch moves before the state is emptied, so work that compares the epoch it started with
    // can tell that its session is over.
    ++m_session.sessionEpoch;
    _clear(true);
    if (m_taskSignals)
        m_taskSignals->dispose();
    if (m_presenceController)
        m_presenceController->dispose();
    if (m_accountLanguageSync)
        m_accountLanguageSync->stop();
    // Drops every receiver of changed() whatever its slot, while connections to the controller's
    // other signals stay.
    disconnect(this, &ZidurezController::changed, nullptr, nullptr);
}

void ZidurezController::_clearOptimisticCreates() {
    m_creates.createDrafts.clear();
    m_creates.createFailures.clear();
    m_creates.tmpIds.clear();
    // The completions are moved out first and answered last. Completing one can resume its waiter
    // at once, and that code must find the drafts, id map and drain flags already reset.
    auto directCreates = std::exchange(m_creates.directCreates, {});
    m_creates.createDrainRunning = false;
    m_creates.createDrainAgain = false;
    m_review.unknownCreates.clear();
    for (auto &create : directCreates) {
        if (!create.isCompleted())
            create.complete(std::nullopt);
    }
}

void ZidurezController::_clear(bool preserveTagCache) {
    if (m_presenceController)
        m_presenceController->reset();
    // With the cache preserved, as on dispose(), the tag service is only retired. Otherwise it is
    // invalidated and then detached. A service that was not built yet is left unbuilt.
    if (m_groupDocumentTags) {
        if (preserveTagCache) {
            m_groupDocumentTags->retire();
        } else {
            m_groupDocumentTags->invalidate();
            m_groupDocumentTags->detach();
        }
    }
    m_data.lastWorkspace.reset();
    m_data.serverDocuments = SharedList<TaskDocument>(std::vector<TaskDocument>{});

    m_retry.reconnectTimer.reset();
    m_retry.eventRefreshTimer.reset();
    m_retry.firstPendingEventAt.reset();
    m_realtime.recentLocalWrites.clear();
    m_realtime.remotelyDeletedTaskIds.clear();

    m_snapshot.snapshotTimer.reset();
    m_snapshot.pendingSnapshot.reset();
    m_snapshot.lastLoadedDocuments.reset();
    // The number moves on together with the dropped snapshot, so a step that remembers an earlier
    // number can see that it has been overtaken.
    ++m_snapshot.snapshotSequence;

    // The member is emptied before the cancel function runs, so code reached from the cancellation
    // sees no subscription and cannot cancel it a second time.
    if (auto cancel = std::exchange(m_realtime.eventSubscription, {}))
        cancel();

    m_realtime.accessChangePending = false;
    m_retry.accessRetryTimer.reset();
    m_retry.accessRetryAttempt = 0;

    m_sync.showingCachedCopy = false;
    m_sync.startupSyncRunning = false;
    m_sync.startupTailPending = false;
    m_sync.quietSyncError.reset();
    m_retry.syncRetryTimer.reset();
    m_retry.syncRetryAttempt = 0;

    m_access.lostGroupTitles.clear();
    m_sync.deferredRefresh = false;
    m_retry.reconnectAttempt = 0;
    m_realtime.connectedAt.reset();
    m_realtime.linkState = WsLinkState::disconnected;
    m_realtime.everConnected = false;
    m_realtime.refreshOnReconnect = false;

    m_sync.queue.reset();

    m_content.trashedTasks = SharedList<TaskItem>(std::vector<TaskItem>{});
    m_content.trashError.reset();
    m_content.trashCapabilities.clear();
    // Waiters are answered once the state is reset, so none of them resumes into a half-cleared
    // controller.
    auto lifecycleWaiters = std::exchange(m_content.lifecycleWaiters, {});
    auto lifecycleRequests = std::exchange(m_content.lifecycleRequests, {});
    m_content.lifecycleTasks.clear();

    // Unsent task text and document edits belong to the account that made them: laid over the next
    // account's copy of a shared document they would show (and later send) one user's edits as
    // another's. Their waiters learn that the edits were not saved.
    auto taskTextWaiters = std::exchange(m_content.taskTextWaiters, {});
    m_content.pendingTaskText.clear();
    m_content.taskTextSending.clear();
    auto documentEdits = std::exchange(m_content.documentEdits, {});

    m_access.receivedShares = SharedList<ShareInvitation>(std::vector<ShareInvitation>{});
    m_access.ownedShares = SharedList<ShareInvitation>(std::vector<ShareInvitation>{});
    m_access.sharesLoading = false;
    m_access.sharesError.reset();

    // Remembered before the map is emptied, because the notice to the note cards is sent at the
    // very end and only if there was a note to take away.
    const bool hadGroupLastNotes = !m_notes.groupLastNotes.isEmpty();
    m_notes.groupLastNotes.clear();
    m_notes.groupLastNoteLoads.clear();
    m_notes.latestNotes.clear();
    m_notes.latestNotesLoaded = false;
    m_notes.latestNotesLoading = false;
    m_notes.latestNotesFreshUntil.reset();
    m_notes.noteSummaryTimer.reset();
    if (m_notesSync)
        m_notesSync->reset();
    m_notes.expectedNoteDeletions.clear();

    m_access.groupConfigurations.clear();
    m_access.advancedPermissions.clear();
    m_realtime.groupPolicyVersions.clear();
    m_content.groupBulkActionRunning = false;

    m_sync.flushAgainQueue.reset();
    m_sync.localStoreError.reset();
    m_sync.offline = false;
    m_sync.syncError.reset();
    m_sync.flushFailed = false;

    m_session.user.reset();
    m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{});
    m_data.groups = SharedList<TaskGroup>(std::vector<TaskGroup>{});
    m_columns.confirmedGroups = SharedList<TaskGroup>();
    m_columns.confirmedColumns = SharedList<CanvasColumn>();
    m_columns.ackedColumnOps.clear();
    m_sync.syncNotices.clear();
    m_sync.keptNotices.clear();
    m_columns.columnDrainRunning = false;
    m_columns.columnDrainAgain = false;

    m_data.sprints = SharedList<Sprint>(std::vector<Sprint>{});
    m_data.customStatuses = SharedList<CustomStatus>(std::vector<CustomStatus>{});
    m_data.tags = SharedList<FocusTag>(std::vector<FocusTag>{});
    m_data.tagsError.reset();
    m_prefs.focusTaskScope = FocusTaskScope::all;
    m_prefs.focusScopeError.reset();
    m_prefs.blockerCollapsedSections = {};
    m_prefs.blockerFilters = {};

    m_data.workflowItems = SharedList<WorkflowItem>(std::vector<WorkflowItem>{});
    m_realtime.workflowTombstones.clear();
    m_data.workflowError.reset();
    m_data.canvasColumns = SharedList<CanvasColumn>(std::vector<CanvasColumn>{});
    m_data.columnsError.reset();
    m_data.columnsLoaded = false;
    m_data.documents = SharedList<TaskDocument>(std::vector<TaskDocument>{});
    m_data.documentsError.reset();
    m_data.calendarItems = SharedList<CalendarItem>(std::vector<CalendarItem>{});
    m_data.calendarError.reset();
    m_data.calendarLoaded = false;
    m_data.calendarTruncated = false;
    m_data.flashcardDecks = SharedList<FlashcardDeck>(std::vector<FlashcardDeck>{});
    m_data.flashcardItems = SharedList<FlashcardItem>(std::vector<FlashcardItem>{});
    m_data.hiddenDeckIds = {};
    m_data.flashcardsHasMore = false;
    m_data.flashcardsError.reset();

    m_data.theme = QStringLiteral("dark");
    // Preferences go back to usable defaults rather than to empty values, since screens may read
    // them before the next account has loaded its own.
    m_data.sharedConfig = defaultSharedConfig();
    m_prefs.workflowLayout = QStringLiteral("cards");
    m_prefs.calendarGroupByAssignee = false;
    m_prefs.workflowHiddenColumns = {};
    m_prefs.workflowHiddenSections = {};
    m_prefs.workflowCollapsedSections = {};
    m_prefs.workflowWatchAvailable = true;
    m_settings.settingsSaving = false;
    m_data.settingsError.reset();
    m_settings.settingsWritesInFlight = 0;
    // A new chain replaces the old one, so settings writes of the next session do not line up
    // behind those of the session that ended. Whoever still holds the old chain keeps it alive.
    m_settings.settingsChain = std::make_shared<SerialChain>();
    m_settings.settingsRevision = 0;

    _clearCapabilities();
    m_access.receivedGrants = SharedList<ShareInvitation>();
    m_sync.schedulingTaskIds.clear();
    m_access.confirmedTagCatalogTasks.clear();
    m_access.revokedGroupIds.clear();
    m_access.revokedSprintIds.clear();
    m_access.revokedDocumentIds.clear();
    m_notes.reviewedNoteResources.clear();
    m_flow.workflowReviewed = false;
    m_flow.workflowActionRunning = false;
    m_flow.workflowActionError.reset();
    m_sync.guardedKeysInFlight.clear();
    m_content.pendingReviewIds.clear();
    m_sync.guardedActionRunning = false;
    m_sync.guardedActionKey.clear();

    _clearOptimisticCreates();

    m_sync.refreshConfirmed = false;
    m_sync.pendingTaskIds.clear();
    m_sync.uncertainTaskIds.clear();
    m_sync.refreshing = false;

    // A lifecycle waiter gets an empty result, while those of text and document edits below get
    // false. One that was answered earlier is skipped in each loop.
    for (auto &waiter : lifecycleWaiters) {
        if (!waiter.isCompleted())
            waiter.complete(std::nullopt);
    }
    for (auto &request : lifecycleRequests) {
        if (!request.isCompleted())
            request.complete(std::nullopt);
    }
    for (auto &waiters : taskTextWaiters) {
        for (auto &waiter : waiters) {
            if (!waiter.isCompleted())
                waiter.complete(false);
        }
    }
    // The edits were moved out of the controller, so an edit that a resumed waiter adds goes into
    // the new, empty collection and does not disturb this loop.
    for (auto &edits : documentEdits) {
        for (auto &waiter : edits->waiters) {
            if (!waiter.isCompleted())
                waiter.complete(false);
        }
    }
    // A card still on screen shows no note of the session that ended.
    if (hadGroupLastNotes)
        _notifyGroupLastNote(QString());
}

} // namespace zidurez
