#pragma once

#include "app/core/date_time.h"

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
    // Runs `callback` every `interval` until the handle is cancelled or destroyed.
    virtual std::unique_ptr<TimerHandle> periodic(Duration interval, std::function<void()> callback) = 0;
};

} // namespace zidurez
