/*
 * Suspends on a ClockDelay held in this coroutine's own frame.
 */
#include "app/core/clock.h"

namespace zidurez {

QCoro::Task<> sleep(Clock &clock, Duration delay) {
    ClockDelay pause(clock, delay);
    co_await std::move(pause);
}

} // namespace zidurez
