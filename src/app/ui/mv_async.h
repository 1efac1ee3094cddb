#pragma once

// Small coroutine tools of the design kit: a sleep on the injectable clock, a yield to the event loop
// and dropping a timer from inside its own callback.

#include "app/core/clock.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QtGlobal>


#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zidurez {

// Resumes `handle` on a later turn of the event loop, never inside the caller.
inline void mvResumeLater(std::coroutine_handle<> handle) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); },
                              Qt::QueuedConnection);
}

// Cancels a timer and destroys its handle on a later turn of the loop, so that a timer may be
// dropped from inside its own callback.
inline void mvRetireTimer(std::unique_ptr<TimerHandle>& timer) {
    if (!timer) return;
    std::shared_ptr<TimerHandle> dead(timer.release());
    dead->cancel();
    QMetaObject::invokeMethod(QCoreApplication::instance(), [dead] {}, Qt::QueuedConnection);
}

// Awaiting this suspends the coroutine until the next turn of the event loop.
struct MvYield {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const { mvResumeLater(handle); }
    void await_resume() const noexcept {}
};

// Awaiting this suspends the coroutine for `delay` of the given clock's time.
class MvClockSleep {
public:
    MvClockSleep(Clock& clock, Duration delay) : m_clock(&clock), m_delay(delay) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        // The resume is queued so that the timer callback never destroys its own handle.
        m_timer = m_clock->singleShot(m_delay, [handle] { mvResumeLater(handle); });
    }
    void await_resume() noexcept { m_timer.reset(); }

private:
    Clock* m_clock;
    Duration m_delay;
    std::unique_ptr<TimerHandle> m_timer;
};

} // namespace zidurez
