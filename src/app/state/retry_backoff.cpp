#include "app/state/retry_backoff.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zidurez {

Duration backoffDelay(int attempt, Duration base, Duration maximum, const std::function<double()> &nextUnit) {
    const int clamped = std::clamp(attempt, 0, 30);
    const qint64 baseUs = std::max<qint64>(base.count(), 0);
    const qint64 maxUs = std::max<qint64>(maximum.count(), 0);
    // base x 2^30 fits easily for any sane base; saturate instead of overflowing for absurd ones.
    const qint64 factor = qint64(1) << clamped;
    const qint64 product =
        baseUs > std::numeric_limits<qint64>::max() / factor ? std::numeric_limits<qint64>::max() : baseUs * factor;
    const qint64 capped = std::min(product, maxUs);
    double unit = nextUnit ? nextUnit() : 0.0;
    if (!(unit >= 0.0) || unit >= 1.0)
        unit = 0.0;
    return Duration(qint64(std::llround(double(capped) * (1.0 - 0.2 * unit))));
}

} // namespace zidurez
