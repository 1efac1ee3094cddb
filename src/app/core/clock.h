#pragma once

#include "app/core/date_time.h"

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <functional>
#include <memory>

namespace zidurez {

// A scheduled callback. Destroying the handle cancels it.
class TimerHandle {
public:
    virtual ~TimerHandle() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// The source of the current time and of timers. Production uses SystemClock (QTimer on the event
// loop); tests use FakeClock, whose virtual time only moves when the test advances it.
// Callbacks always run on the thread that owns the clock, never inside the call that scheduled them.
// A callback may cancel or destroy its own handle, and may schedule further timers.
class Clock {
public:
    virtual ~Clock() = default;

    // The current time, local flag.
    virtual DateTime now() const = 0;
    DateTime nowUtc() const { return now().toUtc(); }
    // A monotonic reading for measuring elapsed time; unaffected by changes of the wall clock.
    virtual Duration monotonic() const = 0;

    // Runs `callback` once after `delay` (zero or negative: on the next turn of the loop).
    virtual std::unique_ptr<TimerHandle> singleShot(Duration delay, std::function<void()> callback) = 0;
    // Runs `callback` every `interval` until the handle is cancelled or destroyed. Intervals below
    // one millisecond count as one millisecond, so a periodic timer can never spin.
    virtual std::unique_ptr<TimerHandle> periodic(Duration interval, std::function<void()> callback) = 0;

    static constexpr Duration kMinimumInterval = std::chrono::milliseconds(1);
};

// Awaitable pause on a clock: `co_await ClockDelay(clock, 5s)`. The timer belongs to the awaiting
// coroutine's frame, so destroying a suspended frame cancels it. The clock must outlive the wait.
class ClockDelay {
public:
    ClockDelay(Clock &clock, Duration delay) : m_clock(&clock), m_delay(delay) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        m_timer = m_clock->singleShot(m_delay, [waiting] { waiting.resume(); });
    }
    void await_resume() noexcept { m_timer.reset(); }

private:
    Clock *m_clock;
    Duration m_delay;
    std::unique_ptr<TimerHandle> m_timer;
};

// Completes after `delay` of the clock's time. The clock must outlive the returned task.
QCoro::Task<> sleep(Clock &clock, Duration delay);

} // namespace zidurez
