#pragma once

#include "app/core/clock.h"

#include <QElapsedTimer>

namespace zidurez {

// The production clock: the operating system's time and QTimer on the calling thread's event loop.
// Delays are rounded up to whole milliseconds, so a timer never fires early.
class SystemClock final : public Clock {
public:
    SystemClock();

    DateTime now() const override;
    Duration monotonic() const override;
    std::unique_ptr<TimerHandle> singleShot(Duration delay, std::function<void()> callback) override;
    std::unique_ptr<TimerHandle> periodic(Duration interval, std::function<void()> callback) override;

private:
    QElapsedTimer m_elapsed;
};

} // namespace zidurez
