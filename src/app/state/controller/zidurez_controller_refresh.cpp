// The full refresh: one run at a time, joined by later callers; failures keep the shown data, go
// offline or end the session; a quiet refresh only shows its failure in the sync label.

#include "app/core/detach.h"
#include "app/data/durable_queue.h"
#include "app/data/repository.h"
#include "app/state/controller/controller_errors.h"
#include "app/state/controller/zidurez_controller.h"

#include <algorithm>

namespace zidurez {

namespace {

// Runs one refresh for everyone who joined it; the slot is cleared before the joiners resume so
// one of them may start the next run.
QCoro::Task<> driveRefresh(QCoro::Task<> run, SharedCompletion<void> done, std::function<void()> finished) {
    // The failure is held until finished has run and is then handed to the joiners through done.
    // All of them get the same error, and none escapes from the detached coroutine.
    std::exception_ptr error;
    try {
        co_await std::move(run);
    } catch (...) {
        error = std::current_exception();
    }
    finished();
    if (error)
        done.completeError(error);
    else
        done.complete();
}

// While a review still waits in the queue, _runRefresh keeps the pending review ids, because the
// loaded workspace can't reflect that review yet.
bool queueHasReview(const std::shared_ptr<DurableQueue> &queue) {
    if (!queue)
        return false;
    for (const PendingOperation &op : queue->operations()) {
        if (DurableQueue::fieldValue(op.patch(), "action") == Json("review"))
            return true;
    }
    return false;
}

} // namespace

QCoro::Task<> ZidurezController::refresh() {
    auto run = _refresh(false);
    co_await std::move(run);
}

// A caller that joins a running refresh gets its result, failure included, and its own quiet value
// has no effect. While refreshing is set but the slot is not yet filled, as during the first
// notification of _runRefresh, a nested call returns at once.
QCoro::Task<> ZidurezController::_refresh(bool quiet) {
    if (m_sync.refreshing) {
        if (m_sync.refreshInFlight) {
            // A local copy, since the slot is reset before the joiners resume.
            SharedCompletion<void> running = *m_sync.refreshInFlight;
            co_await running;
        }
        co_return;
    }
    QPointer<ZidurezController> self(this);
    auto run = _runRefresh(quiet);
    // A QCoro task starts running when it is called, so by now _runRefresh has reached its first
    // suspension or its end.
    if (!m_sync.refreshing) {
        // Deferred by the gate, or already over.
        co_await std::move(run);
        co_return;
    }
    SharedCompletion<void> done;
    m_sync.refreshInFlight = done;
    detach(driveRefresh(std::move(run), done, [self, done] {
        // Only this run's own slot is cleared; one that belongs to a newer run is left alone.
        if (self && self->m_sync.refreshInFlight && self->m_sync.refreshInFlight->sameAs(done))
            self->m_sync.refreshInFlight.reset();
    }));
    co_await done;
}

QCoro::Task<> ZidurezController::_runRefresh(bool quiet) {
    // Loading while a local action is under way could overwrite it. The request is remembered in
    // deferredRefresh, and _runDeferredRefresh tests the same three conditions before it picks it
    // up.
    if (!m_sync.pendingTaskIds.isEmpty() || m_sync.guardedActionRunning || !m_sync.guardedKeysInFlight.isEmpty()) {
        m_sync.deferredRefresh = true;
        co_return;
    }
    QPointer<ZidurezController> self(this);
    // These values are read before the first wait and compared afterwards to find what changed
    // during the load. With localRevision 7 here and 8 later, the loaded workspace is not applied
    // and another refresh is deferred.
    const qint64 epoch = m_session.sessionEpoch;
    const qint64 localRevision = m_data.localRevision;
    const qint64 settingsRevision = m_settings.settingsRevision;
    const qint64 ackSequence = m_columns.ackSequence;
    const qint64 accessGeneration = m_realtime.accessChangeGeneration;

    m_sync.refreshing = true;
    const qint64 generation = ++m_sync.refreshGeneration;
    m_access.confirmedTagCatalogTasks.clear();
    if (!quiet)
        m_session.errorMessage.reset();
    // The loading phase is entered only while no account is known, so a refresh over a visible
    // workspace doesn't hide it.
    if (!m_session.user)
        m_session.phase = ZidurezPhase::loading;
    _notify();

    std::exception_ptr error;
    // True until the account request has succeeded. A 403 up to then ends the session, while a 403
    // from the workspace load is an ordinary failure; a 401 ends it in both steps.
    bool identityStep = true;
    try {
        auto meTask = m_repository->me();
        ZidurezUser me = co_await std::move(meTask);
        if (!_alive(self, epoch))
            co_return;
        identityStep = false;
        auto loadTask = m_repository->loadWorkspace();
        Workspace workspace = co_await std::move(loadTask);
        if (!_alive(self, epoch))
            co_return;
        m_session.user = me;

        if (m_data.localRevision != localRevision) {
            // A local change landed during the load: showing the load would hide it.
            m_sync.deferredRefresh = true;
        } else {
            auto &acked = m_columns.ackedColumnOps;
            // Operations acknowledged before the load began are already part of the loaded data.
            // With ackSequence 5, entries 4 and 5 go, and 6, acknowledged during the load, stays.
            acked.erase(std::remove_if(acked.begin(), acked.end(),
                                       [ackSequence](const AckedColumnOp &a) { return a.seq <= ackSequence; }),
                        acked.end());
            // Read before _apply replaces the groups, so that _noteLostGroups has the earlier
            // titles to compare with.
            const QHash<QString, QString> titlesBefore = _visibleGroupTitles();
            std::optional<Json> encoded = _apply(workspace, m_settings.settingsRevision == settingsRevision);
            _noteLostGroups(titlesBefore);
            _scheduleSnapshot(workspace, epoch, std::move(encoded));
            auto capabilities = _loadCapabilities(epoch);
            co_await std::move(capabilities);
            if (!_alive(self, epoch))
                co_return;
            auto quarantine = _quarantineUnavailable();
            co_await std::move(quarantine);
            if (!_alive(self, epoch))
                co_return;
            m_sync.uncertainTaskIds.clear();
            // The ids are kept if the flashcards part of the load failed or a review is still
            // queued.
            if (!workspace.flashcardsError() && !queueHasReview(m_sync.queue))
                m_content.pendingReviewIds.clear();
            m_sync.refreshConfirmed = true;
            m_sync.confirmedRefreshGeneration = generation;
            ++m_sync.confirmedLoads;
            // Access that changed during the load may not be in the result, so only an unchanged
            // counter settles the pending mark.
            if (m_realtime.accessChangeGeneration == accessGeneration) {
                m_realtime.accessChangePending = false;
                m_retry.accessRetryTimer.reset();
                m_retry.accessRetryAttempt = 0;
            } else {
                m_sync.deferredRefresh = true;
            }
        }

        // Reached even when the loaded workspace was set aside: the server answered, which is
        // enough to count as online.
        m_sync.offline = false;
        m_sync.showingCachedCopy = false;
        if (quiet)
            m_session.errorMessage.reset();
        _clearQuietSyncError();
        if (m_sync.startupTailPending)
            _runStartupTail();
        if (DocumentTagsService *tags = m_groupDocumentTags.get()) {
            if (m_data.lastWorkspace)
                tags->updateProjection(*m_data.lastWorkspace);
            for (const QString &groupId : tags->viewGroupIds())
                tags->load(groupId);
        }
        m_session.phase = ZidurezPhase::ready;
        _startAccountLanguage(epoch);
    } catch (...) {
        error = std::current_exception();
    }

    bool sessionEnded = false;
    if (error) {
        if (!_alive(self, epoch))
            co_return;
        const auto failure = zidurezErrorOf(error);
        const bool ends = failure && (failure->status() == 401 || (failure->status() == 403 && identityStep));
        if (ends) {
            // The epoch moves before the state is cleared and logout is awaited, so other
            // coroutines of the ended session stop at their own epoch checks.
            ++m_session.sessionEpoch;
            _clear();
            m_session.phase = ZidurezPhase::signedOut;
            m_session.errorMessage = failure->message();
            sessionEnded = true;
            auto signOut = m_repository->logout();
            try {
                co_await std::move(signOut);
            } catch (...) {
                // The stored session is already refused by the server; forgetting it locally is best effort.
            }
            if (!self)
                co_return;
        } else if (quiet) {
            _keepVisibleAfterSyncFailure(error, epoch, settingsRevision, localRevision);
        } else {
            // Parts that did load are shown over the current data, unless a local change came in
            // meanwhile.
            if (auto partial = partialWorkspaceOf(error); partial && m_data.localRevision == localRevision)
                _applyOverVisible(*partial, m_settings.settingsRevision == settingsRevision);
            if (isUnanswered(error))
                m_sync.offline = true;
            _failure(error);
            // A 403 while no account is known ends the session inside _failure.
            sessionEnded = epoch != m_session.sessionEpoch;
        }
        if (!ends && !sessionEnded)
            _scheduleAccessRetry(epoch);
    }

    // After an epoch change the refreshing flag is no longer this run's to clear. An ended session
    // still notifies, so that the signed-out phase is shown.
    const bool sameEpoch = epoch == m_session.sessionEpoch;
    if (sameEpoch)
        m_sync.refreshing = false;
    if (sameEpoch || sessionEnded)
        _notify();
    if (!sameEpoch || m_session.disposed)
        co_return;
    if (!m_sync.offline) {
        _start(_flushDurable(epoch));
        // An active reconnect timer keeps its back-off; otherwise this is where the link is opened
        // after a load.
        if (!m_retry.reconnectTimer || !m_retry.reconnectTimer->isActive())
            _connectEvents(epoch);
        if (m_session.phase == ZidurezPhase::ready)
            _start(loadShares());
    }
    // Handled last, when refreshing is already false, and cleared before the new refresh is
    // scheduled.
    if (m_sync.deferredRefresh) {
        m_sync.deferredRefresh = false;
        _scheduleEventRefresh(epoch);
    }
}

// Puts a failure in the sync label and leaves errorMessage alone, so the visible workspace stays
// as it is apart from the parts that did load.
void ZidurezController::_keepVisibleAfterSyncFailure(std::exception_ptr error, qint64 epoch,
                                                     qint64 settingsRevision, qint64 localRevision) {
    if (auto partial = partialWorkspaceOf(error); partial && m_data.localRevision == localRevision)
        _applyOverVisible(*partial, m_settings.settingsRevision == settingsRevision);
    if (isUnanswered(error)) {
        // The offline retry takes over at the next notification.
        m_sync.offline = true;
        return;
    }
    _setQuietSyncError(errorText(error, tr("The request couldn't be completed.")));
    _scheduleSyncRetry(epoch);
}

// quietSyncError keeps a copy of the text placed in syncError. By comparing the two, a quiet
// failure can replace or remove its own message without touching one set elsewhere.
void ZidurezController::_setQuietSyncError(const QString &text) {
    // Another sync message is shown and stays.
    if (m_sync.syncError && m_sync.syncError != m_sync.quietSyncError)
        return;
    m_sync.syncError = text;
    m_sync.quietSyncError = text;
}

void ZidurezController::_clearQuietSyncError() {
    // Another message in syncError survives this; the retry timer and its attempt count are reset
    // in either case.
    if (m_sync.quietSyncError && m_sync.syncError == m_sync.quietSyncError)
        m_sync.syncError.reset();
    m_sync.quietSyncError.reset();
    m_retry.syncRetryTimer.reset();
    m_retry.syncRetryAttempt = 0;
}

// Leaves the flag set when it returns early, so the request waits for a later call, once the last
// blocking action is over.
void ZidurezController::_runDeferredRefresh(qint64 epoch) {
    if (!m_sync.deferredRefresh || epoch != m_session.sessionEpoch || m_sync.guardedActionRunning ||
        !m_sync.pendingTaskIds.isEmpty() || !m_sync.guardedKeysInFlight.isEmpty())
        return;
    m_sync.deferredRefresh = false;
    _scheduleEventRefresh(epoch);
}

} // namespace zidurez
