// Session restore at start-up (the cached copy first, then the server), the start-up sync, and the
// account's device preferences kept in the encrypted "preferences" slot.

#include "app/core/errors.h"
#include "app/data/api_client.h"
#include "app/data/http_repository.h"
#include "app/data/repository.h"
#include "app/data/workspace_codec.h"
#include "app/state/controller/controller_errors.h"
#include "app/state/controller/zidurez_controller.h"

#include <algorithm>

namespace zidurez {

namespace {

// Brings an account back on screen at start-up: a locally stored workspace is shown first if there
// is one, then the server's answer confirms, replaces or removes it. restoreSession drives the
// flow and, once a copy is visible, hands the load to _syncStartup; both finish online with the
// same steps, from account language to the start-up tail. Each run takes a new
// m_session.sessionEpoch, and the coroutines recheck it after awaits so that a result from an
// older session is dropped. Device preferences are read from and written to one slot per account
// scope, one key per write.
const QString kPreferencesSlot = QStringLiteral("preferences");

// Tolerant reader for stored lists: a value that is not an array gives an empty set, and items
// that are not strings are skipped. An empty allowed list lets any text through. With allowed
// {focus, watch}, the array ["focus", 5, "other"] gives {focus}.
QSet<QString> textsOf(const Json &value, const QStringList &allowed = {}) {
    QSet<QString> out;
    if (!value.is_array())
        return out;
    for (const Json &item : value) {
        if (!item.is_string())
            continue;
        const QString text = toQString(item.get<std::string>());
        if (allowed.isEmpty() || allowed.contains(text))
            out.insert(text);
    }
    return out;
}

// A missing key and a value of another type both give an empty QString, so callers compare with
// the texts they know and fall to their default otherwise.
QString sessionTextOf(const Json &object, const char *key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? toQString(it->get<std::string>()) : QString();
}

// A missing key becomes a null Json, which textsOf turns into an empty set.
Json valueOf(const Json &object, const char *key) {
    const auto it = object.find(key);
    return it != object.end() ? *it : Json();
}

// The client is a by-value shared_ptr, so the coroutine frame keeps it alive until the reply
// arrives, even if the controller has moved on to another client.
QCoro::Task<Json> preferencesRequest(std::shared_ptr<ZidurezApiClient> client, QString method,
                                     std::optional<Json> body) {
    auto requesting = client->request(std::move(method), QStringLiteral("/api/me/preferences"), std::move(body));
    co_return co_await std::move(requesting);
}

// One preference write on the chain: every check of the session fails the write rather than
// writing one account's preference into another's slot.
QCoro::Task<> persistPreferenceStep(std::function<bool()> current, std::shared_ptr<WorkspaceStore> store,
                                    WorkspaceScope scope, QString key, Json value) {
    const auto changed = [] { return StateError(QStringLiteral("Sesión cambiada")); };
    if (!current())
        throw changed();
    // The slot is read again for each write because it holds all the preferences together: only
    // the given key is replaced and the others are written back as they were.
    auto read = store->read(scope, kPreferencesSlot);
    std::optional<Json> stored = co_await std::move(read);
    if (!current())
        throw changed();
    // A slot that is absent or does not hold an object is started again as an empty object.
    Json object = stored && stored->is_object() ? *stored : Json::object();
    object[toStdString(key)] = std::move(value);
    auto write = store->writeAtomic(scope, kPreferencesSlot, std::move(object));
    co_await std::move(write);
    // The value is already stored under the scope captured at the call; throwing here keeps the
    // caller from applying it to the account that is now active.
    if (!current())
        throw changed();
}

} // namespace

QCoro::Task<> ZidurezController::restoreSession() {
    HttpZidurezRepository *http = _httpRepository();
    if (!http)
        co_return;
    QPointer<ZidurezController> self(this);
    // Raising the epoch before the first await makes every coroutine still running for the
    // previous session fail its _alive check.
    const qint64 epoch = ++m_session.sessionEpoch;
    _clear();
    m_session.phase = ZidurezPhase::loading;
    m_session.errorMessage.reset();
    _notify();

    // Set while a local copy is on screen, to the id of the account it belongs to. The error
    // handling below relies on it to decide whether there is something to keep or to clear.
    std::optional<QString> cachedId;
    std::exception_ptr error;
    try {
        auto show = _showCachedWorkspace(epoch);
        cachedId = co_await std::move(show);
        if (!_alive(self, epoch))
            co_return;
        auto restore = http->restoreSession();
        std::optional<RestoredSession> session = co_await std::move(restore);
        if (!_alive(self, epoch))
            co_return;
        // No session means signed out, so a copy shown a moment ago has to go as well.
        if (!session) {
            if (cachedId)
                _clear();
            m_session.phase = ZidurezPhase::signedOut;
            _notify();
            co_return;
        }
        // For example, a copy of account A is visible and the server restores account B: A's data
        // is cleared, and resetting cachedId sends B through the local read below.
        if (cachedId && session->profile.id() != *cachedId) {
            // The stored session belongs to another account: its copy must not stay on screen.
            _clear();
            m_session.phase = ZidurezPhase::loading;
            _notify();
            cachedId.reset();
        }
        m_session.user = session->profile;
        // A session that came back unverified is used as an offline one: the steps below then skip
        // the workspace load and the live connections.
        m_sync.offline = !session->verified;
        m_sync.showingCachedCopy = false;

        // Skipped when _showCachedWorkspace succeeded, since it has already activated the queue,
        // applied the snapshot and loaded the preferences for this same account.
        if (!cachedId) {
            auto activate = _activateQueue(epoch);
            co_await std::move(activate);
            if (!_alive(self, epoch))
                co_return;
            auto read = _readLocalWorkspace(m_session.user->id());
            std::optional<Workspace> local = co_await std::move(read);
            if (!_alive(self, epoch))
                co_return;
            if (local) {
                _applyStored(*local);
                auto prefs = _loadDevicePreferences(epoch);
                co_await std::move(prefs);
                if (!_alive(self, epoch))
                    co_return;
                m_session.phase = ZidurezPhase::ready;
                // From here a snapshot found late is treated like one shown at the start,
                // including in the error handling.
                cachedId = m_session.user->id();
            }
        }

        if (cachedId) {
            // Stays set while offline; _runStartupTail clears it once a server load has gone
            // through.
            m_sync.startupTailPending = true;
            if (!m_sync.offline) {
                auto sync = _syncStartup(epoch);
                co_await std::move(sync);
                co_return;
            }
            _notify();
            co_return;
        }

        // Reached only without a local copy, so the phase stays at loading until the server's
        // workspace is applied. Offline, the optional stays empty and the user gets a message
        // instead.
        std::optional<Workspace> workspace;
        if (!m_sync.offline) {
            auto load = m_repository->loadWorkspace();
            workspace = co_await std::move(load);
            if (!_alive(self, epoch))
                co_return;
        }
        if (workspace) {
            std::optional<Json> raw = _apply(*workspace);
            _scheduleSnapshot(*workspace, epoch, std::move(raw));
            auto settle = _settleLoad(epoch);
            // False means the session ended while settling, so nothing more may be touched.
            if (!co_await std::move(settle))
                co_return;
        } else {
            m_sync.syncError = tr("There's no local copy available. Connect to load your account.");
            m_sync.startupTailPending = true;
        }
        auto prefs = _loadDevicePreferences(epoch);
        co_await std::move(prefs);
        if (!_alive(self, epoch))
            co_return;
        // Also set when offline without a copy: the interface opens with syncError explaining why
        // it is empty.
        m_session.phase = ZidurezPhase::ready;
        if (!m_sync.offline) {
            _startAccountLanguage(epoch);
            _start(_flushDurable(epoch));
            _connectEvents(epoch);
            _start(loadShares());
            _runStartupTail();
        }
        _notify();
        co_return;
    } catch (...) {
        error = std::current_exception();
    }

    // The exception was kept rather than handled in the catch block; a failure that belongs to an
    // older session is dropped here without a trace on screen.
    if (!_alive(self, epoch))
        co_return;
    const auto failure = zidurezErrorOf(error);
    bool googleFailure = false;
    // Rethrown only to learn its type: a Google sign-in failure must not pass for a connection
    // problem in the test below.
    try {
        std::rethrow_exception(error);
    } catch (const GoogleSignInException &) {
        googleFailure = true;
    } catch (...) {
    }
    // The copy survives only failures that say nothing against the session: no status at all, or a
    // server error. A 503 keeps it on screen, while a 401 or 404 goes on to the clearing below.
    if (cachedId && m_session.user && m_session.user->id() == *cachedId && failure && !googleFailure &&
        (!failure->status() || *failure->status() >= 500)) {
        // The user keeps working on the local copy.
        m_sync.offline = true;
        _notify();
        co_return;
    }
    if (cachedId)
        _clear();
    // With an account set, a failure that carries no status counts as being offline, and the tail
    // stays pending.
    if (m_session.user && failure && !failure->status()) {
        m_sync.offline = true;
        m_sync.startupTailPending = true;
    }
    // _googleOutcome gets the error first; _failure reports it only if that returns false.
    if (!_googleOutcome(error))
        _failure(error);
    _notify();
}

// Returns the account's id only when its copy is really on screen with the phase at ready. An
// empty result tells restoreSession to start from nothing, whether the cached session, the store
// or the snapshot was lacking, or a step threw.
QCoro::Task<std::optional<QString>> ZidurezController::_showCachedWorkspace(qint64 epoch) {
    HttpZidurezRepository *http = _httpRepository();
    if (!http || !m_workspaceStore || !m_workspaceOrigin)
        co_return std::nullopt;
    QPointer<ZidurezController> self(this);
    try {
        auto cachedTask = http->cachedSession();
        std::optional<RestoredSession> cached = co_await std::move(cachedTask);
        if (!cached || !_alive(self, epoch))
            co_return std::nullopt;
        auto read = _readLocalWorkspace(cached->profile.id());
        std::optional<Workspace> local = co_await std::move(read);
        if (!local || !_alive(self, epoch))
            co_return std::nullopt;
        // The user is set before the queue and the preferences, because both calls receive only
        // the epoch and have to find the account in the controller's state.
        m_session.user = cached->profile;
        m_sync.showingCachedCopy = true;
        auto activate = _activateQueue(epoch);
        co_await std::move(activate);
        if (!_alive(self, epoch))
            co_return std::nullopt;
        _applyStored(*local);
        auto prefs = _loadDevicePreferences(epoch);
        co_await std::move(prefs);
        if (!_alive(self, epoch))
            co_return std::nullopt;
        m_session.phase = ZidurezPhase::ready;
        _notify();
        co_return cached->profile.id();
    } catch (...) {
        // Whatever failed, the start goes on as if there were no local copy.
    }
    // A step may have thrown after the user and showingCachedCopy were set, so the half-built
    // state is cleared and the phase returns to loading.
    if (_alive(self, epoch)) {
        _clear();
        m_session.phase = ZidurezPhase::loading;
    }
    co_return std::nullopt;
}

// Gives the decoded snapshot or nothing; failures never reach the caller. The store is held in a
// local shared_ptr so that it outlives the read.
QCoro::Task<std::optional<Workspace>> ZidurezController::_readLocalWorkspace(QString userId) {
    const std::optional<WorkspaceScope> scope = _scopeFor(userId);
    std::shared_ptr<WorkspaceStore> store = m_workspaceStore;
    if (!store || !scope)
        co_return std::nullopt;
    try {
        auto read = store->read(*scope, QStringLiteral("snapshot"));
        std::optional<Json> stored = co_await std::move(read);
        if (!stored)
            co_return std::nullopt;
        // Decoding has to come before the next line, which moves the stored JSON away.
        Workspace workspace = decodeWorkspace(*stored);
        releaseInBackground(std::move(*stored));
        co_return workspace;
    } catch (...) {
        // An unreadable snapshot behaves like no snapshot.
    }
    co_return std::nullopt;
}

QCoro::Task<> ZidurezController::_syncStartup(qint64 epoch) {
    QPointer<ZidurezController> self(this);
    // These counters are noted before the request leaves. Comparing them afterwards shows what the
    // user changed while the server's answer, which may not include it, was on its way.
    const qint64 localRevision = m_data.localRevision;
    const qint64 settingsRevision = m_settings.settingsRevision;
    const qint64 ackSequence = m_columns.ackSequence;
    m_sync.startupSyncRunning = true;
    _notify();

    std::exception_ptr error;
    try {
        auto load = m_repository->loadWorkspace();
        Workspace workspace = co_await std::move(load);
        if (!_alive(self, epoch))
            co_return;
        // If localRevision was 7 at the start and an edit made it 8, the loaded workspace is not
        // applied, as it could undo that edit on screen.
        if (m_data.localRevision == localRevision) {
            auto &acked = m_columns.ackedColumnOps;
            // Column operations acknowledged before the load began are already part of the loaded
            // workspace. With ackSequence 5, operations 3 and 5 are dropped, while 6 was
            // acknowledged during the load and is kept.
            acked.erase(std::remove_if(acked.begin(), acked.end(),
                                       [ackSequence](const AckedColumnOp &a) { return a.seq <= ackSequence; }),
                        acked.end());
            // The second argument is false when a setting was saved during the load, since
            // _settingStep raises settingsRevision after each successful write.
            std::optional<Json> raw = _apply(workspace, m_settings.settingsRevision == settingsRevision);
            _scheduleSnapshot(workspace, epoch, std::move(raw));
        } else {
            // A change made on the cached copy meanwhile stays shown; a refresh follows.
            m_sync.deferredRefresh = true;
        }
        m_sync.startupSyncRunning = false;
        m_sync.offline = false;
        _clearQuietSyncError();
        _notify();

        auto settle = _settleLoad(epoch);
        if (!co_await std::move(settle))
            co_return;
        _startAccountLanguage(epoch);
        _start(_flushDurable(epoch));
        _connectEvents(epoch);
        _start(loadShares());
        _runStartupTail();
        // The refresh waits until here so that it follows the start-up work; the flag is cleared
        // first so that it is scheduled once.
        if (m_sync.deferredRefresh) {
            m_sync.deferredRefresh = false;
            _scheduleEventRefresh(epoch);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        if (!_alive(self, epoch))
            co_return;
        m_sync.startupSyncRunning = false;
        // A 401 concerns the session itself and goes to _failure. For other errors the copy stays,
        // and the revisions noted at the start are passed along.
        if (hasStatus(error, 401))
            _failure(error);
        else
            _keepVisibleAfterSyncFailure(error, epoch, settingsRevision, localRevision);
    }
    if (self)
        _notify();
}

// Shared by both load paths after a workspace arrives. Capabilities are loaded before the
// quarantine step, and the result says whether the session is still the same, so callers must stop
// on false.
QCoro::Task<bool> ZidurezController::_settleLoad(qint64 epoch) {
    QPointer<ZidurezController> self(this);
    auto capabilities = _loadCapabilities(epoch);
    co_await std::move(capabilities);
    if (!_alive(self, epoch))
        co_return false;
    if (m_data.lastWorkspace && m_groupDocumentTags)
        m_groupDocumentTags->updateProjection(*m_data.lastWorkspace);
    auto quarantine = _quarantineUnavailable();
    co_await std::move(quarantine);
    co_return _alive(self, epoch);
}

// Called after a server load has settled, never for an offline start, which leaves
// startupTailPending set instead.
void ZidurezController::_runStartupTail() {
    m_sync.startupTailPending = false;
    _scheduleNoteSummary();
    if (NotesSyncService *notes = notesSync())
        notes->restorePending();
}

// Errors end in settingsError rather than in the caller, so unreadable preferences do not stop the
// start-up. With no store or scope the current values stay.
QCoro::Task<> ZidurezController::_loadDevicePreferences(qint64 epoch) {
    const std::optional<WorkspaceScope> scope = _scope();
    std::shared_ptr<WorkspaceStore> store = m_workspaceStore;
    if (!store || !scope)
        co_return;
    QPointer<ZidurezController> self(this);
    try {
        auto read = store->read(*scope, kPreferencesSlot);
        std::optional<Json> stored = co_await std::move(read);
        if (!_alive(self, epoch))
            co_return;
        // Thrown to reach the catch below, before any preference has been changed.
        if (stored && !stored->is_object())
            throw FormatError(QStringLiteral("preferences"));
        // An empty slot is read as an empty object, which resets the preferences to their
        // defaults. There is no await from here on, so they change together.
        const Json prefs = stored ? *stored : Json::object();

        m_prefs.calendarGroupByAssignee = sessionTextOf(prefs, "calendarGrouping") == QLatin1String("assignee");
        const QString layout = sessionTextOf(prefs, "workflowLayout");
        // Unlike the others, an unknown or missing layout leaves the current one in place.
        if (layout == QLatin1String("cards") || layout == QLatin1String("list"))
            m_prefs.workflowLayout = layout;
        m_prefs.workflowHiddenColumns =
            textsOf(valueOf(prefs, "workflowHiddenColumns"),
                    {QStringLiteral("group"), QStringLiteral("progress"), QStringLiteral("due"),
                     QStringLiteral("status"), QStringLiteral("tags")});
        const QString scopeName = sessionTextOf(prefs, "focusTaskScope");
        m_prefs.focusTaskScope = scopeName == QLatin1String("mine")         ? FocusTaskScope::mine
                                 : scopeName == QLatin1String("unassigned") ? FocusTaskScope::unassigned
                                 : scopeName == QLatin1String("assigned")   ? FocusTaskScope::assigned
                                                                            : FocusTaskScope::all;
        m_prefs.blockerCollapsedSections = textsOf(valueOf(prefs, "blockerCollapsedSections"));
        const QStringList sections{QStringLiteral("focus"), QStringLiteral("watch")};
        QSet<QString> hidden = textsOf(valueOf(prefs, "workflowHiddenSections"), sections);
        // Both sections hidden would leave the Flow empty.
        if (hidden.size() == 2)
            hidden.clear();
        m_prefs.workflowHiddenSections = hidden;
        m_prefs.workflowCollapsedSections = textsOf(valueOf(prefs, "workflowCollapsedSections"), sections);
    } catch (...) {
        if (_alive(self, epoch))
            m_data.settingsError = tr("Couldn't recover this device's preferences.");
    }
}

QCoro::Task<> ZidurezController::_persistDevicePreference(QString key, Json value, qint64 epoch) {
    std::shared_ptr<WorkspaceStore> store = m_workspaceStore;
    const std::optional<WorkspaceScope> scope = _scope();
    // With an API client a missing store is an error, because the preference would be lost;
    // without one the call does nothing and counts as done.
    if (!store || !scope) {
        if (_apiClient())
            throw ZidurezException(storageUnavailableText());
        co_return;
    }
    QPointer<ZidurezController> self(this);
    ZidurezController *controller = this;
    const QString userId = scope->userId;
    // Compares the user as well as the epoch, and tests self first because the controller may be
    // gone by the time the step runs.
    std::function<bool()> current = [self, controller, epoch, userId] {
        return self && controller->m_session.sessionEpoch == epoch && controller->m_session.user &&
               controller->m_session.user->id() == userId;
    };
    // Read, change and write form one step of the chain. If two such steps overlapped, both could
    // read the same object and the later write would drop the earlier key.
    auto step = [current, store, scope, key, value]() {
        return persistPreferenceStep(current, store, *scope, key, value);
    };
    auto write = m_preferenceChain.run(std::move(step));
    co_await std::move(write);
}

void ZidurezController::_startAccountLanguage(qint64 epoch) {
    if (!m_accountLanguagePrefs || !_apiClient() || !m_session.user || epoch != m_session.sessionEpoch ||
        m_accountLanguageEpoch == epoch)
        return;
    if (m_accountLanguageSync) {
        m_accountLanguageSync->stop();
        m_accountLanguageSync.reset();
    }
    // Marked before the factory is looked up, so later calls in this session return early even if
    // no sync object is made.
    m_accountLanguageEpoch = epoch;
    if (!m_services.makeAccountLanguage)
        return;
    std::shared_ptr<ZidurezApiClient> client = _sharedApiClient();
    // A plain lambda that passes its captures to a coroutine function: the coroutine keeps its own
    // copies and does not depend on the lambda staying alive.
    auto request = [client](QString method, std::optional<Json> body) {
        return preferencesRequest(client, std::move(method), std::move(body));
    };
    QPointer<ZidurezController> self(this);
    ZidurezController *controller = this;
    auto isCurrent = [self, controller, epoch] { return self && controller->m_session.sessionEpoch == epoch; };
    m_accountLanguageSync = m_services.makeAccountLanguage(*m_accountLanguagePrefs, request, isCurrent);
    if (m_accountLanguageSync)
        m_accountLanguageSync->start();
}

} // namespace zidurez
