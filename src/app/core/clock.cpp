#include "app/core/clock.h"

namespace zidurez {

QCoro::Task<> sleep(Clock &clock, Duration delay) {
    co_await ClockDelay(clock, delay);
}

} // namespace zidurez
