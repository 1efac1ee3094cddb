// The realtime link of a session: connecting, the end of a link and the reconnect, and the dispatch
// of every event to the listeners, the bookkeeping counters and the merges.

#include "app/data/durable_queue.h"
#include "app/data/http_repository.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/state/notes/note_summary.h"
#include "app/state/signals/ai_effects.h"

namespace zidurez {

namespace {

// A link that stayed up this long starts the reconnect back-off again from its base.
constexpr auto kStableLink = std::chrono::seconds(30);

bool startsWithAny(const QString &name, std::initializer_list<const char *> prefixes) {
    for (const char *prefix : prefixes) {
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

// "agent" or "human" when the origin names one of them.
std::optional<QString> originKind(const std::optional<Json> &origin) { return AiEffectRegistry::kindOf(origin); }

// Gives the string under key only when data is an object and the value is a string. A missing,
// null or numeric id therefore looks the same to callers as no data at all. An empty string is
// passed through, so a caller that can't use one has to test for it.
std::optional<QString> textId(const std::optional<Json> &data, const char *key = "id") {
    if (!data || !data->is_object())
        return std::nullopt;
    const auto it = data->find(key);
    if (it == data->end() || !it->is_string())
        return std::nullopt;
    return jsonString(*it);
}

// Settling an uncertain write from a remote row is best effort: the flush settles it otherwise.
QCoro::Task<> observeQuietly(std::shared_ptr<DurableQueue> queue, PendingKind kind, QString id, Json row) {
    // The parameters are taken by value so they live in the coroutine frame while the queue works.
    // A failure ends here and doesn't reach the event dispatch that started this.
    try {
        auto observing = queue->observeRemote(kind, std::move(id), std::move(row));
        co_await std::move(observing);
    } catch (...) {
    }
}

} // namespace

// A set eventSubscription marks an open stream, so calling this again while one exists does
// nothing. The epoch is captured by every handler below, which lets events of a link begun in an
// earlier session be told apart and dropped.
void ZidurezController::_connectEvents(qint64 epoch) {
    HttpZidurezRepository *http = _httpRepository();
    if (!http || _isTaskWindow() || m_session.disposed || epoch != m_session.sessionEpoch || m_sync.offline ||
        m_realtime.eventSubscription)
        return;
    _observeLifecycle();
    m_realtime.linkState = m_realtime.everConnected ? WsLinkState::reconnecting : WsLinkState::connecting;
    m_link.connectStartedAt = m_clock->now();

    RealtimeStream *stream = http->events().release();
    stream->setParent(this);
    m_link.stream = stream;
    QPointer<RealtimeStream> guard(stream);
    // Cancelling clears m_link.stream first. If the cancel makes the stream report its end,
    // _onRealtimeEnded then finds a different pointer and doesn't schedule a reconnect for a link
    // that was closed on purpose. The guard turns null if the stream was deleted before.
    m_realtime.eventSubscription = [this, guard] {
        if (m_link.stream == guard)
            m_link.stream = nullptr;
        if (guard) {
            guard->cancel();
            guard->deleteLater();
        }
    };
    connect(stream, &RealtimeStream::eventReceived, this,
            [this, epoch](const ApiEvent &event) { _onRealtimeEvent(event, epoch); });
    connect(stream, &RealtimeStream::failed, this,
            [this, stream, epoch](std::exception_ptr) { _onRealtimeEnded(stream, epoch); });
    connect(stream, &RealtimeStream::done, this, [this, stream, epoch] { _onRealtimeEnded(stream, epoch); });
    // Started only after the three connects, so a signal emitted during start is not lost.
    stream->start();
}

// Replaces whatever link or waiting retry there is with a fresh attempt, and starts the back-off
// count from zero.
void ZidurezController::_reconnectEventsNow() {
    if (m_session.disposed || m_sync.offline)
        return;
    const qint64 epoch = m_session.sessionEpoch;
    m_retry.reconnectTimer.reset();
    m_retry.reconnectAttempt = 0;
    m_realtime.connectedAt.reset();
    // The member is emptied before the cancel runs. _connectEvents returns early while a
    // subscription is set, so without this the new link would not be opened.
    if (auto cancel = std::exchange(m_realtime.eventSubscription, {}))
        cancel();
    _connectEvents(epoch);
}

// A link that was up for 45 seconds resets the attempt count; one that dropped after 5 seconds
// keeps it, so a server that accepts and soon drops the link doesn't restart the back-off each
// time. The exchange clears connectedAt, so a link that never got its connected event changes
// nothing.
void ZidurezController::_wsLinkEnded() {
    const std::optional<DateTime> connectedAt = std::exchange(m_realtime.connectedAt, std::nullopt);
    if (connectedAt && m_clock->now() - *connectedAt >= kStableLink)
        m_retry.reconnectAttempt = 0;
}

// Both failed and done lead here. The first call clears m_link.stream, so a second signal from the
// same stream, or one from a stream already replaced, stops at this check.
void ZidurezController::_onRealtimeEnded(RealtimeStream *stream, qint64 epoch) {
    if (m_link.stream != stream)
        return;
    m_link.stream = nullptr;
    m_realtime.eventSubscription = {};
    // Deleted later rather than now, because this runs inside a signal of that very stream.
    stream->deleteLater();
    // The stream is released above even when the session has moved on; only the state change and
    // the reconnect are left out then.
    if (m_session.disposed || epoch != m_session.sessionEpoch)
        return;
    _wsLinkEnded();
    m_realtime.linkState = WsLinkState::reconnecting;
    // Events can be missed while the link is down, so the next connected event uses this flag to
    // schedule a full refresh.
    m_realtime.refreshOnReconnect = true;
    _notify();
    _scheduleReconnect(epoch);
}

// The order matters: listeners see every event of the current session first, then the counters are
// raised, and only then are echoes of local changes filtered out before the merge. Listeners and
// counters therefore also react to this client's own changes.
void ZidurezController::_onRealtimeEvent(const ApiEvent &event, qint64 epoch) {
    if (m_session.disposed || epoch != m_session.sessionEpoch)
        return;
    QPointer<ZidurezController> self(this);
    // A listener may add or remove listeners; that counts from the next event.
    const auto listeners = m_realtime.realtimeListeners;
    for (const auto &listener : listeners) {
        listener.second(event);
        // A listener can end the session or destroy the controller, so this check comes before any
        // member is used again.
        if (!_alive(self, epoch))
            return;
    }

    const QString &name = event.event;
    if (name == u"connected") {
        // The exchange consumes the mark left by _onRealtimeEnded, so one drop leads to one
        // catch-up refresh, and a connect without a drop before it leads to none.
        const bool wasDropped = std::exchange(m_realtime.refreshOnReconnect, false);
        m_realtime.connectedAt = m_clock->now();
        m_realtime.everConnected = true;
        m_realtime.linkState = WsLinkState::connected;
        if (wasDropped) {
            _scheduleEventRefresh(epoch);
            _scheduleNoteSummary();
        }
        if (TaskSignalsService *signalService = taskSignals())
            signalService->load();
        _notify();
        return;
    }

    // The connected event has returned above, so it does not show up as the last event.
    m_realtime.lastEventAt = m_clock->now();
    m_realtime.lastEventName = name;

    // Returns before the task: prefix is tested below, so a signal doesn't raise
    // taskEventGeneration.
    if (name == u"task:signal") {
        if (TaskSignalsService *signalService = taskSignals())
            signalService->applyEvent(event.data.value_or(Json()));
        return;
    }
    if (name == u"group-policy:updated") {
        // Without a usable group id no version is raised, but the refresh below is still
        // scheduled.
        if (const auto groupId = textId(event.data, "groupId"); groupId && !groupId->isEmpty()) {
            m_realtime.groupPolicyVersions.insert(*groupId, groupPolicyVersion(*groupId) + 1);
            _notify();
        }
        _scheduleEventRefresh(epoch);
        return;
    }
    if (startsWithAny(name, {"task:", "share:"}))
        ++m_realtime.taskEventGeneration;
    // An echo of this client's own sharing change skips the access bookkeeping. It still goes on
    // to the merge step, where a share: event asks for a refresh.
    if ((name == u"share:updated" || name == u"share:revoked") && !_isOwnAccessEcho(event)) {
        m_realtime.accessChangePending = true;
        // _runRefresh compares this counter with the value it read at its start. If it moved
        // during the load, accessChangePending stays set and another refresh is deferred.
        ++m_realtime.accessChangeGeneration;
        if (m_groupDocumentTags)
            m_groupDocumentTags->invalidate();
        if (name == u"share:revoked")
            _applyRevokedGrant(event.data.value_or(Json()));
        _notify();
        _start(loadShares());
        // The notification and the started load may already have run code that ended the session.
        if (!_alive(self, epoch))
            return;
    }
    // Placed before the echo filter on purpose of order: the row that settles an uncertain write
    // is often the echo of that write, and the filter would hold it back.
    if ((name == u"task:updated" || name == u"document:updated") && m_sync.queue) {
        if (const auto id = textId(event.data)) {
            const PendingKind kind = name == u"task:updated" ? PendingKind::task : PendingKind::document;
            // An id was found, so event.data is known to hold an object and can be dereferenced.
            _start(observeQuietly(m_sync.queue, kind, *id, *event.data));
        }
    }
    // Set when the bookkeeping itself changed something to show. It makes sure of a notification
    // even if the event is an echo or the merge reports ignored.
    bool notifyAtEnd = false;
    if (name == u"workflow:updated") {
        ++m_realtime.workflowEventGeneration;
        m_flow.workflowReviewed = false;
        notifyAtEnd = true;
    }
    if (name == u"note:created" || name == u"note:updated" || name == u"note:deleted") {
        ++m_realtime.noteEventGeneration;
        m_notes.reviewedNoteResources.clear();
        notifyAtEnd = true;
    }
    // Groups and sprints are merged by their own coroutine, which may have to wait for
    // capabilities. _applyRemoteEvent answers ignored for these names, so they are not handled
    // twice.
    if (startsWithAny(name, {"group:", "sprint:"}))
        _start(_runEntityEvent(event, epoch));

    if (!_isEchoEvent(event)) {
        // Emptied before the merge, so what is found afterwards comes from this event alone. The
        // list identity is likewise taken before, to tell the receivers which list the
        // replacements refer to.
        m_realtime.replacedInPlace.clear();
        const SharedList<TaskItem>::Identity tasksBefore = m_data.tasks.identity();
        const RemoteOutcome outcome = _applyRemoteEvent(event);
        if (!_alive(self, epoch))
            return;
        if (outcome == RemoteOutcome::applied) {
            // A task changed in its place: screens redo what shows that task, not the workspace.
            std::vector<TaskReplacement> replaced = std::exchange(m_realtime.replacedInPlace, {});
            // With no replacement recorded, for example when a created task was added as a new
            // row, the whole workspace is notified instead.
            if ((name == u"task:updated" || name == u"task:created") && !replaced.empty() && !notifyAtEnd)
                _notifyTasksReplaced(std::move(replaced), tasksBefore);
            else
                _notify();
            return;
        }
        // This path doesn't return, so a note deletion that needs a refresh still notifies at the
        // end.
        if (outcome == RemoteOutcome::refresh)
            _scheduleEventRefresh(epoch);
    }
    if (notifyAtEnd)
        _notify();
}

// Tells the caller what is left to do: applied asks for a notification, refresh for a full reload,
// ignored for nothing more.
RemoteOutcome ZidurezController::_applyRemoteEvent(const ApiEvent &event) {
    const QString &name = event.event;
    const Json data = event.data.value_or(Json());
    try {
        if (name == u"task:created") {
            if (const auto id = textId(event.data)) {
                const Json creation = data.value("creationOrigin", Json());
                // Either origin is enough: a task counts as made by an agent if the actor or the
                // creation origin names one.
                const bool byAgent = originKind(event.actorOrigin) == QStringLiteral("agent") ||
                                     originKind(creation) == QStringLiteral("agent");
                if (byAgent && aiEffects())
                    aiEffects()->noteAgentTask(*id);
            }
            return _remoteTaskUpsert(data);
        }
        if (name == u"task:updated") {
            // The counts have to be read before _remoteTaskUpsert, which may replace the local row
            // they come from.
            if (data.is_object() && originKind(event.actorOrigin) == QStringLiteral("agent") && aiEffects()) {
                std::optional<int> completed;
                std::optional<int> total;
                if (const auto id = textId(event.data)) {
                    for (const TaskItem &task : m_data.tasks) {
                        if (task.id() != *id)
                            continue;
                        // Set to zero only once the task is found, so no value means an unknown
                        // task and 0 of 0 a task without subtasks. With one completed, one trashed
                        // and one other subtask, the result is 1 completed of 2, since trash is
                        // left out of the total.
                        completed = 0;
                        total = 0;
                        for (const Subtask &subtask : task.subtasks().value_or(std::vector<Subtask>{})) {
                            *completed += subtask.status() == u"completed" ? 1 : 0;
                            *total += subtask.status() != u"trash" ? 1 : 0;
                        }
                        break;
                    }
                }
                aiEffects()->markSubtaskProgress(data, event.actorOrigin, completed, total);
            }
            return _remoteTaskUpsert(data);
        }
        if (name == u"task:deleted")
            return _remoteTaskDeleted(data);
        if (name == u"document:created" || name == u"document:updated")
            return _remoteDocumentUpsert(data);
        if (name == u"document:deleted")
            return _remoteDocumentDeleted(data);
        if (name == u"tag:created" || name == u"tag:updated" || name == u"tag:deleted" || name == u"tags:reordered")
            return _remoteTag(name, data);
        if (name == u"workflow:updated")
            return _remoteWorkflow(data, event.actorOrigin);
        if (name == u"column:updated")
            return _remoteColumn(data);
        if (name == u"config:updated")
            return _remoteConfig(data);
        // The note branches answer ignored because the caller already notifies for created,
        // updated and deleted notes through notifyAtEnd.
        if (name == u"note:created") {
            applyRemoteNoteCreated(data);
            return RemoteOutcome::ignored;
        }
        if (name == u"note:updated") {
            applyRemoteNoteUpdated(data);
            return RemoteOutcome::ignored;
        }
        if (name == u"note:deleted") {
            const Json row = data.is_object() ? data : Json::object();
            NotesSyncService *notes = notesSync();
            // The removal both tests and consumes the expectation, so a second deletion event for
            // the same id takes the ordinary path below.
            if (const auto id = textId(row); id && m_notes.expectedNoteDeletions.remove(*id)) {
                // This client's own deletion left the counts when it was made, unless a reload
                // counted the note again meanwhile.
                NoteSummaryStore *summary = noteSummary();
                // noteDeleted runs here only if there is no summary store or it reports the
                // withdrawal as not settled. Calling it in the settled case would take the note
                // off the counts twice.
                if (!(summary && summary->settleWithdrawal(*id)) && notes)
                    notes->noteDeleted(row);
                return RemoteOutcome::ignored;
            }
            const bool unaccounted = notes && notes->noteDeleted(row);
            // noteDeleted returned true, so the summary is discarded and a reload is asked for.
            if (unaccounted) {
                invalidateNoteSummary();
                return RemoteOutcome::refresh;
            }
            return RemoteOutcome::ignored;
        }
        if (name == u"note:read") {
            if (data.is_object()) {
                if (NotesSyncService *notes = notesSync())
                    notes->noteRead(data);
            }
            return RemoteOutcome::ignored;
        }
        // Events of these families without a branch above, the share: ones among them, fall back
        // to a full reload.
        if (startsWithAny(name, {"task:", "document:", "tag:", "share:"}) || name == u"flashcards:updated")
            return RemoteOutcome::refresh;
        return RemoteOutcome::ignored;
    } catch (...) {
        // A row that does not parse: the full refresh reloads what it would have changed.
        return RemoteOutcome::refresh;
    }
}

// Workflow events are judged by a time window alone, so they are tested before the data is looked
// at. Tasks and documents are matched by id, flashcards by a prefixed group id: for group g1 the
// key is flashcards:g1. Other events, such as tags and notes, are not treated as echoes.
bool ZidurezController::_isEchoEvent(const ApiEvent &event) {
    const QString &name = event.event;
    if (name == u"workflow:updated")
        return m_realtime.workflowEchoUntil && m_realtime.workflowEchoUntil->isAfter(m_clock->now());
    if (!event.data || !event.data->is_object())
        return false;
    if (startsWithAny(name, {"task:", "document:"})) {
        const auto id = textId(event.data);
        return id && _isRecentLocal(*id);
    }
    if (name == u"flashcards:updated") {
        const auto groupId = textId(event.data, "groupId");
        return groupId && _isRecentLocal(QStringLiteral("flashcards:") + *groupId);
    }
    return false;
}

// Only an update without an id, arriving inside the window, counts as an echo. A revoke, or an
// update that carries an id, is handled as a real access change even inside the window.
bool ZidurezController::_isOwnAccessEcho(const ApiEvent &event) const {
    if (event.event != u"share:updated")
        return false;
    const bool anonymous = !event.data || !event.data->is_object() || !event.data->contains("id") ||
                           (*event.data)["id"].is_null();
    return anonymous && m_realtime.accessEchoUntil && m_realtime.accessEchoUntil->isAfter(m_clock->now());
}

// True means the event needs nothing more, false asks _runEntityEvent for a full refresh. The
// event is taken by value because the coroutine can outlive the signal that delivered it.
QCoro::Task<bool> ZidurezController::_applyEntityEvent(ApiEvent event, qint64 epoch) {
    const bool isGroup = event.event.startsWith(QLatin1String("group:"));
    const auto id = textId(event.data);
    if (!id)
        co_return false;
    // Refers into the event held by the coroutine frame, so it stays valid across the wait below.
    const Json &data = *event.data;
    auto localShared = [&](bool &present) {
        present = false;
        if (isGroup) {
            for (const TaskGroup &group : m_columns.confirmedGroups) {
                if (group.id() == *id) {
                    present = true;
                    return group.sharedWithMe();
                }
            }
        } else {
            for (const Sprint &sprint : m_data.sprints) {
                if (sprint.id() == *id) {
                    present = true;
                    return sprint.sharedWithMe();
                }
            }
        }
        return false;
    };
    bool present = false;
    // Read before any merge, because both branches depend on how the entity stood locally before
    // this event.
    const bool sharedLocally = localShared(present);
    if (event.event.endsWith(QLatin1String(":deleted"))) {
        // A shared entity may still be reachable another way: the refresh decides.
        if (sharedLocally)
            co_return false;
        if (present) {
            if (isGroup)
                _removeGroupLocal(*id);
            else
                _removeSprintLocal(*id);
            _notify();
        }
        // Deleting an entity that isn't held here also counts as handled.
        co_return true;
    }
    if (!event.event.endsWith(QLatin1String(":created")) && !event.event.endsWith(QLatin1String(":updated")))
        co_return false;
    // What a shared entity shows depends on access, so it is left to the refresh, whether the row
    // or the local copy says it is shared.
    if (data.value("sharedWithMe", Json()) == Json(true) || sharedLocally)
        co_return false;

    // Kept to compare with the lists after the merge, so a row that changed nothing causes no
    // notification.
    const auto groupsBefore = m_columns.confirmedGroups;
    const auto sprintsBefore = m_data.sprints;
    const MergeOutcome merged = isGroup ? _mergeGroupJson(data) : _mergeSprintJson(data);
    if (merged == MergeOutcome::failed)
        co_return false;
    // A new entity has no capabilities loaded yet. It is notified only after they arrive; if they
    // don't, the refresh takes over.
    if (merged == MergeOutcome::added) {
        QPointer<ZidurezController> self(this);
        auto load = _loadEntityCapabilities(isGroup ? QStringLiteral("groups") : QStringLiteral("sprints"), *id, epoch);
        const bool loaded = co_await std::move(load);
        if (!self)
            co_return true;
        if (!loaded)
            co_return false;
    }
    // The session may have changed during the wait. True is returned so that no refresh is asked
    // for on its behalf.
    if (m_session.disposed || epoch != m_session.sessionEpoch)
        co_return true;
    const bool replaced = isGroup ? !groupsBefore.sameAs(m_columns.confirmedGroups) : !sprintsBefore.sameAs(m_data.sprints);
    if (replaced || merged == MergeOutcome::added)
        _notify();
    co_return true;
}

// An exception counts the same as an event that was not handled. The last check keeps a finished
// session or a destroyed controller from scheduling anything.
QCoro::Task<> ZidurezController::_runEntityEvent(ApiEvent event, qint64 epoch) {
    QPointer<ZidurezController> self(this);
    bool handled = false;
    try {
        auto apply = _applyEntityEvent(std::move(event), epoch);
        handled = co_await std::move(apply);
    } catch (...) {
        handled = false;
    }
    if (!handled && _alive(self, epoch))
        _scheduleEventRefresh(epoch);
}

} // namespace zidurez
