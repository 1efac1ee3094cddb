/*
 * Turns QTimer into handles that own their timer, and derives the time readings from the system
 * time and a counter started with the clock. Handle and timeout connection share one state.
 * Destroying the handle frees the timer at once, unless its callback is running: then fire() frees
 * it after the callback returns.
 */
#include "app/core/system_clock.h"

#include <QTimer>

#include <limits>

namespace zidurez {

namespace {

// Rounds microseconds up to whole milliseconds: 1500 gives (1500 + 999) / 1000 = 2, and 1000 stays
// 1. Zero or negative delays become 0, and long ones are capped at the largest int.
int toTimerMs(Duration d) {
    if (d <= Duration::zero())
        return 0;
    const qint64 ms = (d.count() + 999) / 1000;
    return int(std::min<qint64>(ms, std::numeric_limits<int>::max()));
}

// The timer and the callback live in a shared state, so a callback may destroy its own handle:
// the timer is then freed once the callback has returned.
struct QtTimerState {
    QTimer *timer = nullptr;
    bool single = true;
    bool done = false;
    bool firing = false;
    bool handleGone = false;
    std::function<void()> callback;
};

void fire(const std::shared_ptr<QtTimerState> &state) {
    // Set before the callback, so isActive() is already false inside a single-shot callback.
    if (state->single)
        state->done = true;
    state->firing = true;
    state->callback();
    state->firing = false;
    if (state->handleGone) {
        state->timer->disconnect();
        // Deletion is deferred because the timer is still emitting timeout further up the stack.
        state->timer->deleteLater();
    }
}

class QtTimerHandle final : public TimerHandle {
public:
    QtTimerHandle(int intervalMs, bool single, std::function<void()> callback)
        : m_state(std::make_shared<QtTimerState>()) {
        m_state->timer = new QTimer;
        m_state->single = single;
        m_state->callback = std::move(callback);
        QTimer *timer = m_state->timer;
        timer->setSingleShot(single);
        timer->setTimerType(intervalMs < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer);
        timer->setInterval(intervalMs);
        QObject::connect(timer, &QTimer::timeout, timer, [state = m_state] {
            // disconnect() in fire() can drop the connection's own copy of the state; this one
            // keeps it valid until fire() returns.
            auto keep = state;
            fire(keep);
        });
        timer->start();
    }

    ~QtTimerHandle() override {
        m_state->timer->stop();
        m_state->done = true;
        if (m_state->firing) {
            m_state->handleGone = true;
        } else {
            m_state->timer->disconnect();
            delete m_state->timer;
        }
    }

    void cancel() override {
        m_state->timer->stop();
        m_state->done = true;
    }
    bool isActive() const override { return !m_state->done; }

private:
    std::shared_ptr<QtTimerState> m_state;
};

} // namespace

SystemClock::SystemClock() { m_elapsed.start(); }

DateTime SystemClock::now() const { return DateTime::systemNow().toLocal(); }

Duration SystemClock::monotonic() const { return Duration(m_elapsed.nsecsElapsed() / 1000); }

std::unique_ptr<TimerHandle> SystemClock::singleShot(Duration delay, std::function<void()> callback) {
    return std::make_unique<QtTimerHandle>(toTimerMs(delay), true, std::move(callback));
}

std::unique_ptr<TimerHandle> SystemClock::periodic(Duration interval, std::function<void()> callback) {
    // The interval is raised to kMinimumInterval before it is rounded up.
    return std::make_unique<QtTimerHandle>(toTimerMs(std::max(interval, kMinimumInterval)), false,
                                           std::move(callback));
}

} // namespace zidurez
