/*
 * Queues a non-empty callable on Qt's global thread pool, or runs it inline without a pool.
 */
#include "app/core/background_release.h"

#include <QThreadPool>

namespace zidurez {

void releaseInBackground(std::function<void()> release)
{
    if (!release) return;
    QThreadPool *pool = QThreadPool::globalInstance();
    if (!pool) {
        release();
        return;
    }
    pool->start(std::move(release));
}

} // namespace zidurez
