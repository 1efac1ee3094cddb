// Retry timers of the controller: the coalesced event refresh, the sync retry after a quiet
// failure, the access retry, the realtime reconnect and the offline retry.

#include "app/state/retry_backoff.h"
#include "app/state/controller/zidurez_controller.h"

namespace zidurez {

// Dividing by 4294967296, which is 2^32, turns a 32-bit draw into a fraction from 0 up to but not
// including 1. A draw of 2147483648 becomes 0.5. Every retry timer below takes its delay from
// here.
Duration ZidurezController::_backoff(int attempt, Duration base, Duration maximum) {
    return backoffDelay(attempt, base, maximum, [this] { return double(m_retryRandom()) / 4294967296.0; });
}

// The quiet flag reaches only the main window's path. A task window goes through refresh() and
// ignores it.
QCoro::Task<> ZidurezController::_timerRefresh(bool quiet) {
    if (_isTaskWindow()) {
        auto refreshing = refresh();
        co_await std::move(refreshing);
    } else {
        auto refreshing = _refresh(quiet);
        co_await std::move(refreshing);
    }
}

void ZidurezController::_scheduleEventRefresh(qint64 epoch) {
    if (epoch != m_session.sessionEpoch)
        return;
    if (m_sync.refreshing) {
        // The running refresh asks again when it ends.
        m_sync.deferredRefresh = true;
        return;
    }
    const Duration now = m_clock->monotonic();
    // The time of the first event survives later calls, so a steady stream of events cannot
    // postpone the refresh for ever. If the delay were 1 s and the maximum 5 s, an event 4.5 s
    // after the first would leave a rest of 0.5 s and wait only that long.
    if (!m_retry.firstPendingEventAt)
        m_retry.firstPendingEventAt = now;
    const Duration rest = eventRefreshMaxWait - (now - *m_retry.firstPendingEventAt);
    Duration delay = eventRefreshDelay;
    if (rest < Duration::zero())
        delay = Duration::zero();
    else if (rest < eventRefreshDelay)
        delay = rest;
    m_retry.eventRefreshTimer = m_clock->singleShot(delay, [this, epoch] {
        // Both are cleared before the refresh starts, so an event arriving afterwards opens a new
        // waiting window of its own.
        m_retry.firstPendingEventAt.reset();
        m_retry.eventRefreshTimer.reset();
        if (epoch == m_session.sessionEpoch && !m_session.disposed)
            _start(_timerRefresh(false));
    });
}

void ZidurezController::_scheduleSyncRetry(qint64 epoch) {
    // A timer that is already waiting is left alone, so repeated failures neither move it nor use
    // up an attempt.
    if (m_session.disposed || epoch != m_session.sessionEpoch || m_retry.syncRetryTimer || m_session.retriesPaused)
        return;
    const Duration delay = _backoff(m_retry.syncRetryAttempt++, syncRetryBaseDelay, syncRetryMaxDelay);
    m_retry.syncRetryTimer = m_clock->singleShot(delay, [this, epoch] {
        m_retry.syncRetryTimer.reset();
        // The error is looked at again when the timer fires, because another refresh may have
        // cleared it in the meantime.
        if (m_session.disposed || epoch != m_session.sessionEpoch || !m_sync.quietSyncError)
            return;
        _start(_timerRefresh(true));
    });
}

void ZidurezController::_scheduleAccessRetry(qint64 epoch) {
    if (m_session.disposed || epoch != m_session.sessionEpoch || !m_realtime.accessChangePending ||
        m_sync.offline || m_session.retriesPaused)
        return;
    // Unlike the sync retry, a new call replaces the waiting timer, and each call that gets this
    // far counts as one more attempt.
    m_retry.accessRetryTimer.reset();
    const Duration delay = _backoff(m_retry.accessRetryAttempt++, accessRetryBaseDelay, accessRetryMaxDelay);
    m_retry.accessRetryTimer = m_clock->singleShot(delay, [this, epoch] {
        m_retry.accessRetryTimer.reset();
        // Going through the event refresh merges this retry with other pending events and defers
        // it while a refresh is running.
        if (!m_session.disposed && epoch == m_session.sessionEpoch && m_realtime.accessChangePending)
            _scheduleEventRefresh(epoch);
    });
}

void ZidurezController::_scheduleReconnect(qint64 epoch) {
    if (epoch != m_session.sessionEpoch || m_session.disposed || m_session.retriesPaused || m_sync.offline)
        return;
    if (m_retry.reconnectTimer && m_retry.reconnectTimer->isActive())
        return;
    const Duration delay = _backoff(m_retry.reconnectAttempt++, reconnectBaseDelay, reconnectMaxDelay);
    m_retry.reconnectTimer = m_clock->singleShot(delay, [this, epoch] {
        m_retry.reconnectTimer.reset();
        if (epoch != m_session.sessionEpoch || m_session.disposed || m_session.retriesPaused)
            return;
        // The connection state may have changed during the wait. Offline, the work passes to the
        // offline retry instead of an attempt to connect.
        if (m_sync.offline)
            _syncOfflineRetry();
        else
            _connectEvents(epoch);
    });
}

namespace {

// The offline retry's quiet refresh, then the next round whatever its outcome.
QCoro::Task<> offlineRetryRound(QPointer<ZidurezController> self, QCoro::Task<> refresh,
                                std::function<void()> next) {
    try {
        co_await std::move(refresh);
    } catch (...) {
        // A failed round is followed by the next one, one attempt further.
    }
    // The controller may be gone after the wait, and next holds a bare pointer to it, so the guard
    // has to come first.
    if (self)
        next();
}

} // namespace

void ZidurezController::_syncOfflineRetry() {
    // Being online again sets the attempt count back to zero. A pause or a phase other than ready
    // drops the timer but keeps the count, so the delays go on from where they stopped.
    if (m_session.disposed || !m_sync.offline || m_session.phase != ZidurezPhase::ready || m_session.retriesPaused) {
        if (!m_sync.offline)
            m_retry.offlineRetryAttempt = 0;
        m_retry.offlineRetryTimer.reset();
        return;
    }
    if (m_retry.offlineRetryTimer)
        return;
    const Duration delay = _backoff(m_retry.offlineRetryAttempt++, offlineRetryBaseDelay, offlineRetryMaxDelay);
    m_retry.offlineRetryTimer = m_clock->singleShot(delay, [this] {
        m_retry.offlineRetryTimer.reset();
        if (m_session.disposed || !m_sync.offline || m_session.phase != ZidurezPhase::ready)
            return;
        QPointer<ZidurezController> self(this);
        // Each round ends by calling this method again, which either arms the next timer one
        // attempt further or, once online, resets the count.
        _start(offlineRetryRound(self, _timerRefresh(true), [this] { _syncOfflineRetry(); }));
    });
}

void ZidurezController::_scheduleNoteSummary() {
    _staleLatestNotes();
    if (m_session.user)
        ensureLatestNotes();
}

} // namespace zidurez
