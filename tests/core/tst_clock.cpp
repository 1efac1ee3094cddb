/*
 * Checks timers and sleeping on two clocks: FakeClock, which fires timers only inside advance or
 * runDue, and SystemClock, which needs a running Qt event loop. Dropping a TimerHandle cancels its
 * timer, so the tests keep handles in locals even where they are not read again. Results on the
 * fake clock can be checked right after the call, while those on the system clock have to be
 * waited for.
 */
#include "app/core/errors.h"
#include "app/core/fake_clock.h"
#include "app/core/system_clock.h"

#include <QtTest>

using namespace zidurez;
using namespace std::chrono_literals;

class TestClock : public QObject {
    Q_OBJECT
private slots:
    void runsDueTimersInOrder();
    void runsTimersScheduledDuringAdvance();
    void zeroDelayWaitsForTheNextTurn();
    void periodicRunsUntilCancelled();
    void droppedHandleCancels();
    void setNowKeepsRemainingDelays();
    void advanceFromCallbackIsRefused();
    void sleepResumesOnVirtualTime();
    void systemClockFiresOnTheEventLoop();
    void systemClockCallbackMayDropItsHandle();
};

void TestClock::runsDueTimersInOrder() {
    FakeClock clock;
    const DateTime start = clock.now();
    QStringList order;
    QList<Duration> seenAt;
    auto record = [&](const QString &name) {
        // name is copied because the parameter refers to a temporary string that is gone when the
        // timer fires; the rest outlives the timers and is taken by reference.
        return [&, name] {
            order << name;
            seenAt << clock.now().difference(start);
        };
    };
    // Created first but due last, so the order has to come from the due time. b1 and b2 are due
    // together and fire in the order they were created.
    auto c = clock.singleShot(300ms, record("c"));
    auto a = clock.singleShot(100ms, record("a"));
    auto b1 = clock.singleShot(200ms, record("b1"));
    auto b2 = clock.singleShot(200ms, record("b2"));
    auto late = clock.singleShot(1s, record("late"));

    clock.advance(300ms);
    QCOMPARE(order, (QStringList{"a", "b1", "b2", "c"}));
    // Inside a callback, now() gives that timer's due time and not the end of the advance.
    QCOMPARE(seenAt, (QList<Duration>{100ms, 200ms, 200ms, 300ms}));
    QVERIFY(!a->isActive());
    QVERIFY(late->isActive());
    QCOMPARE(clock.pendingTimers(), 1);
    // late is due at 1000 ms and the clock stands at 300 ms, which leaves 700 ms.
    QCOMPARE(clock.nextDueIn(), std::optional<Duration>(700ms));
    QCOMPARE(clock.now().difference(start), Duration(300ms));
}

void TestClock::runsTimersScheduledDuringAdvance() {
    FakeClock clock;
    QStringList order;
    // The handles live outside the callback; as locals of it they would cancel the new timers on
    // return.
    std::unique_ptr<TimerHandle> inner, beyond;
    auto outer = clock.singleShot(1s, [&] {
        order << "outer";
        // Delays count from the time of the callback, 1 s: inner is due at 3 s and beyond at 11 s.
        // The three advances end at 5 s, 10 s and 11 s.
        inner = clock.singleShot(2s, [&] { order << "inner"; });
        beyond = clock.singleShot(10s, [&] { order << "beyond"; });
    });
    auto middle = clock.singleShot(2s, [&] { order << "middle"; });
    clock.advance(5s);
    QCOMPARE(order, (QStringList{"outer", "middle", "inner"}));
    clock.advance(5s);
    QCOMPARE(order.size(), 3);
    clock.advance(1s);
    QCOMPARE(order.last(), QStringLiteral("beyond"));
}

void TestClock::zeroDelayWaitsForTheNextTurn() {
    FakeClock clock;
    int runs = 0;
    // A negative delay counts as zero, yet the callback does not run inside singleShot itself.
    auto t = clock.singleShot(-5s, [&] { ++runs; });
    QCOMPARE(runs, 0);
    clock.runDue();
    QCOMPARE(runs, 1);
    clock.runDue();
    QCOMPARE(runs, 1);
}

void TestClock::periodicRunsUntilCancelled() {
    FakeClock clock;
    int ticks = 0;
    std::unique_ptr<TimerHandle> handle;
    handle = clock.periodic(15s, [&] {
        // Ticks come at 15, 30 and 45 s. The clock stops at 40 s after two of them, and the next 5
        // s bring the third, which cancels the timer from inside its own callback.
        if (++ticks == 3)
            handle->cancel();
    });
    clock.advance(40s);
    QCOMPARE(ticks, 2);
    clock.advance(5s);
    QCOMPARE(ticks, 3);
    QVERIFY(!handle->isActive());
    clock.advance(1min);
    QCOMPARE(ticks, 3);

    // A zero interval would spin forever; it counts as the minimum interval.
    int fast = 0;
    auto spin = clock.periodic(0ms, [&] { ++fast; });
    clock.advance(10ms);
    // Ten ticks in 10 ms show a minimum interval of 1 ms.
    QCOMPARE(fast, 10);
}

void TestClock::droppedHandleCancels() {
    FakeClock clock;
    int runs = 0;
    clock.singleShot(1s, [&] { ++runs; });  // handle dropped at once
    auto kept = clock.singleShot(1s, [&] {
        ++runs;
    });
    std::unique_ptr<TimerHandle> self;
    // The callback still uses its captures after the reset, so the callable has to stay alive
    // until it returns, even though its handle is gone.
    self = clock.singleShot(1s, [&] {
        self.reset();  // a callback may destroy its own handle
        ++runs;
    });
    clock.advance(2s);
    // Only kept and self have run.
    QCOMPARE(runs, 2);

    // A handle that outlives its clock can still be cancelled and destroyed.
    std::unique_ptr<TimerHandle> orphan;
    {
        FakeClock shortLived;
        orphan = shortLived.singleShot(1s, [] {});
    }
    // The end of the clock makes its timers inactive, and cancel() must not reach for the
    // destroyed clock.
    QVERIFY(!orphan->isActive());
    orphan->cancel();
}

void TestClock::setNowKeepsRemainingDelays() {
    FakeClock clock(DateTime::local(2024, 3, 1, 12));
    bool fired = false;
    auto t = clock.singleShot(10s, [&] { fired = true; });
    const Duration mono = clock.monotonic();
    // Only the wall time jumps; monotonic time stands still. Remaining delays follow the latter,
    // so the timer still needs its full 10 s.
    clock.setNow(DateTime::local(2030, 1, 1));
    QCOMPARE(clock.now(), DateTime::local(2030, 1, 1));
    QCOMPARE(clock.monotonic(), mono);
    QVERIFY(!fired);
    clock.advance(9s);
    QVERIFY(!fired);
    clock.advance(1s);
    QVERIFY(fired);
    QCOMPARE(clock.now(), DateTime::local(2030, 1, 1, 0, 0, 10));
    QVERIFY(!clock.now().isUtc());
}

void TestClock::advanceFromCallbackIsRefused() {
    FakeClock clock;
    bool refused = false;
    auto t = clock.singleShot(1s, [&] {
        try {
            // A nested advance would move time while the outer one is still working through its
            // timers, so it throws StateError.
            clock.advance(1s);
        } catch (const StateError &) {
            refused = true;
        }
    });
    clock.advance(1s);
    QVERIFY(refused);
    clock.advance(1s);  // usable again afterwards
}

namespace {
QCoro::Task<int> sleepThenReturn(FakeClock *clock, Duration delay, int value) {
    co_await sleep(*clock, delay);
    co_return value;
}
} // namespace

void TestClock::sleepResumesOnVirtualTime() {
    FakeClock clock;
    // The coroutine runs up to its sleep during this call, so the 30 s count from here.
    auto task = sleepThenReturn(&clock, 30s, 7);
    clock.advance(29s);
    QVERIFY(!task.isReady());
    clock.advance(1s);
    QVERIFY(task.isReady());
    QCOMPARE(QCoro::waitFor(task), 7);
    QCOMPARE(clock.pendingTimers(), 0);
}

void TestClock::systemClockFiresOnTheEventLoop() {
    SystemClock clock;
    const Duration before = clock.monotonic();
    bool fired = false;
    auto t = clock.singleShot(20ms, [&] { fired = true; });
    QVERIFY(!fired);
    QTRY_VERIFY(fired);
    QVERIFY(clock.monotonic() - before >= Duration(20ms));
    QVERIFY(!t->isActive());

    int ticks = 0;
    auto p = clock.periodic(5ms, [&] { ++ticks; });
    QTRY_VERIFY(ticks >= 3);
    p.reset();
    const int stopped = ticks;
    // Six intervals pass, time enough for a timer that is still alive to tick again.
    QTest::qWait(30);
    QCOMPARE(ticks, stopped);

    bool cancelled = true;
    auto c = clock.singleShot(5ms, [&] { cancelled = false; });
    c->cancel();
    QTest::qWait(30);
    QVERIFY(cancelled);
    // The two readings are taken one after the other, so a wide margin is allowed instead of
    // equality.
    QVERIFY(qAbs((clock.now() - DateTime::systemNow()).count()) < 5'000'000);
}

void TestClock::systemClockCallbackMayDropItsHandle() {
    SystemClock clock;
    int ticks = 0;
    std::unique_ptr<TimerHandle> handle;
    handle = clock.periodic(2ms, [&] {
        ++ticks;
        // This destroys the periodic timer during its own tick, and no second tick may follow in
        // the ten intervals waited below.
        handle.reset();
    });
    QTRY_VERIFY(!handle);
    QTest::qWait(20);
    QCOMPARE(ticks, 1);
}

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
