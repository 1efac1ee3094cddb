#pragma once

#include "app/core/clock.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zidurez {

// Virtual time for tests. Nothing happens until the test calls advance(): timers that fall due in
// the advanced span run in the order of their due times (ties in the order they were scheduled),
// with now() showing each timer's due time while it runs, including timers scheduled by callbacks
// during the same advance. Minutes of retries and back-off run instantly.
//
//   FakeClock clock;                      // starts at 2024-01-01 09:00 local time
//   Controller c(&clock);
//   clock.advance(std::chrono::seconds(5));
class FakeClock final : public Clock {
public:
    explicit FakeClock(DateTime start = DateTime::local(2024, 1, 1, 9));
    ~FakeClock() override;
    FakeClock(const FakeClock &) = delete;
    FakeClock &operator=(const FakeClock &) = delete;

    DateTime now() const override;
    Duration monotonic() const override { return m_monotonic; }
    std::unique_ptr<TimerHandle> singleShot(Duration delay, std::function<void()> callback) override;
    std::unique_ptr<TimerHandle> periodic(Duration interval, std::function<void()> callback) override;

    // Moves virtual time forward by `span` (negative counts as zero), running every timer due
    // within it. advance(0) runs the timers that are already due (zero-delay ones included).
    // Throws StateError when called from inside a timer callback.
    void advance(Duration span);
    // Runs the timers that are due now; the same as advance(0).
    void runDue() { advance(Duration::zero()); }
    // Sets the wall-clock time, as when the user changes the system clock. Timers keep their
    // remaining delays and the monotonic reading does not move; no timer runs.
    void setNow(DateTime wallTime);

    // Timers still scheduled, and the delay until the next one (none when nothing is scheduled).
    int pendingTimers() const;
    std::optional<Duration> nextDueIn() const;

    struct Entry;

private:
    std::shared_ptr<Entry> nextDue(Duration limit) const;
    void prune();

    qint64 m_wallOffsetUs;  // wall time = monotonic + offset
    Duration m_monotonic{0};
    std::uint64_t m_sequence = 0;
    bool m_advancing = false;
    std::vector<std::shared_ptr<Entry>> m_entries;
};

} // namespace zidurez
