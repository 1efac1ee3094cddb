#include "app/core/fake_clock.h"

#include "app/core/errors.h"

#include <algorithm>

namespace zidurez {

struct FakeClock::Entry {
    Duration due{0};
    Duration interval{0};  // zero for a single shot
    std::uint64_t sequence = 0;
    bool cancelled = false;
    std::function<void()> callback;
};

namespace {

// Holds the entry, not the clock: a handle may outlive its clock and still be cancelled safely.
class FakeTimerHandle final : public TimerHandle {
public:
    explicit FakeTimerHandle(std::shared_ptr<FakeClock::Entry> entry) : m_entry(std::move(entry)) {}
    ~FakeTimerHandle() override { cancel(); }
    void cancel() override { m_entry->cancelled = true; }
    bool isActive() const override { return !m_entry->cancelled; }

private:
    std::shared_ptr<FakeClock::Entry> m_entry;
};

} // namespace

FakeClock::FakeClock(DateTime start) : m_wallOffsetUs(start.microsecondsSinceEpoch()) {}

FakeClock::~FakeClock() {
    // A clock that goes fires nothing more: its callbacks go with it, and whatever they hold (a
    // callback may hold its own handle, which would otherwise keep it for ever).
    const auto entries = std::move(m_entries);
    for (const auto &entry : entries) {
        entry->cancelled = true;
        const std::function<void()> callback = std::move(entry->callback);
        entry->callback = nullptr;
    }
}

DateTime FakeClock::now() const {
    return DateTime::fromMicrosecondsSinceEpoch(m_wallOffsetUs + m_monotonic.count(), false);
}

std::unique_ptr<TimerHandle> FakeClock::singleShot(Duration delay, std::function<void()> callback) {
    auto entry = std::make_shared<Entry>();
    entry->due = m_monotonic + std::max(delay, Duration::zero());
    entry->sequence = m_sequence++;
    entry->callback = std::move(callback);
    m_entries.push_back(entry);
    return std::make_unique<FakeTimerHandle>(std::move(entry));
}

std::unique_ptr<TimerHandle> FakeClock::periodic(Duration interval, std::function<void()> callback) {
    auto entry = std::make_shared<Entry>();
    entry->interval = std::max(interval, kMinimumInterval);
    entry->due = m_monotonic + entry->interval;
    entry->sequence = m_sequence++;
    entry->callback = std::move(callback);
    m_entries.push_back(entry);
    return std::make_unique<FakeTimerHandle>(std::move(entry));
}

std::shared_ptr<FakeClock::Entry> FakeClock::nextDue(Duration limit) const {
    std::shared_ptr<Entry> best;
    for (const auto &entry : m_entries) {
        if (entry->cancelled || entry->due > limit)
            continue;
        if (!best || entry->due < best->due || (entry->due == best->due && entry->sequence < best->sequence))
            best = entry;
    }
    return best;
}

void FakeClock::prune() {
    std::erase_if(m_entries, [](const std::shared_ptr<Entry> &e) { return e->cancelled; });
}

void FakeClock::advance(Duration span) {
    if (m_advancing)
        throw StateError(QStringLiteral("FakeClock::advance called from a timer callback"));
    m_advancing = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_advancing};

    const Duration target = m_monotonic + std::max(span, Duration::zero());
    while (auto entry = nextDue(target)) {
        m_monotonic = std::max(m_monotonic, entry->due);
        if (entry->interval > Duration::zero()) {
            // Rescheduled before the call, so a callback that cancels its own timer wins.
            entry->due += entry->interval;
            entry->sequence = m_sequence++;
        } else {
            entry->cancelled = true;
        }
        // The entry stays alive through the call even when the callback drops its handle.
        auto callback = entry->callback;
        callback();
        prune();
    }
    m_monotonic = target;
    prune();
}

void FakeClock::setNow(DateTime wallTime) {
    m_wallOffsetUs = wallTime.microsecondsSinceEpoch() - m_monotonic.count();
}

int FakeClock::pendingTimers() const {
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [](const std::shared_ptr<Entry> &e) { return !e->cancelled; }));
}

std::optional<Duration> FakeClock::nextDueIn() const {
    auto entry = nextDue(Duration::max());
    if (!entry)
        return std::nullopt;
    return std::max(entry->due - m_monotonic, Duration::zero());
}

} // namespace zidurez
