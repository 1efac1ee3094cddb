#pragma once

#include "app/core/date_time.h"

#include <functional>

namespace zidurez {

// Exponential back-off with a cap and random shortening: base x 2^attempt (the attempt clamped to
// 0..30), capped at `maximum`, then multiplied by 1 - 0.2 r with r = `nextUnit()` in [0, 1), rounded
// to whole microseconds. The delay lies in (0.8 c, c] for the capped value c.
Duration backoffDelay(int attempt, Duration base, Duration maximum, const std::function<double()> &nextUnit);

} // namespace zidurez
