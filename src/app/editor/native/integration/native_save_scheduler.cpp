/*
 * Collects change notices behind two timers, an idle one that each change replaces and a
 * longest-wait one set by the first change, and ends in flushNow whichever fires first.
 */
#include "app/editor/native/integration/native_save_scheduler.h"

namespace zidurez {

NativeSaveScheduler::NativeSaveScheduler(Clock &clock, Read read, Save save, OnPending onPending, QString lastSaved,
                                         Duration idle, Duration maxWait)
    : m_clock(clock), m_read(std::move(read)), m_save(std::move(save)), m_onPending(std::move(onPending)),
      m_idle(idle), m_maxWait(maxWait), m_lastSaved(std::move(lastSaved)) {}

// Does not flush: changes still pending are handed over only if dispose ran before. The timer
// callbacks capture `this`, so they must be cancelled here.
NativeSaveScheduler::~NativeSaveScheduler() { cancelTimers(); }

void NativeSaveScheduler::notifyChange() {
    if (m_disposed) return;
    if (!m_pending) {
        m_pending = true;
        if (m_onPending) m_onPending(true);
        // The longest wait counts from the first change after the last flush.
        m_maxTimer = m_clock.singleShot(m_maxWait, [this] { flushNow(); });
    }
    m_idleTimer = m_clock.singleShot(m_idle, [this] { flushNow(); });
}

void NativeSaveScheduler::cancelTimers() {
    if (m_idleTimer) m_idleTimer->cancel();
    if (m_maxTimer) m_maxTimer->cancel();
    m_idleTimer.reset();
    m_maxTimer.reset();
}

bool NativeSaveScheduler::flushNow() {
    cancelTimers();
    if (!m_pending || m_disposed) return false;
    m_pending = false;
    const QString html = m_read ? m_read() : QString();
    if (html != m_lastSaved) {
        // Stored before the callback runs, so a flush nested in m_save would not hand over the
        // same text again.
        m_lastSaved = html;
        if (m_save) m_save(html);
    }
    if (m_onPending) m_onPending(false);
    return true;
}

QCoro::Task<bool> NativeSaveScheduler::flush() {
    // The work is done before the task is handed back; the task only carries the answer.
    const bool flushed = flushNow();
    co_return flushed;
}

void NativeSaveScheduler::dispose() {
    if (m_disposed) return;
    // Must come before the flag is set, because flushNow returns early on a disposed scheduler.
    flushNow();
    m_disposed = true;
    cancelTimers();
}

} // namespace zidurez
