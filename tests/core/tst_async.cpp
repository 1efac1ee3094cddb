/*
 * Checks the coroutine helpers against virtual time: detached tasks, a serial chain, a shared
 * completion and a single-flight guard. The small coroutines at the top sleep on a FakeClock and
 * write to a log; a test then moves the clock by hand and reads the log, the flags or the task
 * results. The coroutines hold pointers to locals of the test, so the clock has to be advanced
 * until they have ended before those locals go out of scope.
 */
#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/fake_clock.h"
#include "app/core/serial_chain.h"
#include "app/core/shared_completion.h"
#include "app/core/single_flight.h"
#include "support/task_result.h"

#include <QRegularExpression>
#include <QtTest>

using namespace zidurez;
using zidurez::test::takeResult;
using namespace std::chrono_literals;

namespace {

// Coroutines take their inputs by value; pointers stand in for shared test state.
QCoro::Task<int> step(FakeClock *clock, Duration delay, QStringList *log, QString name, int value,
                      bool fail) {
    log->append(name + QStringLiteral(" start"));
    co_await sleep(*clock, delay);
    log->append(name + QStringLiteral(" end"));
    // The end entry is logged before the throw, so a failing step still leaves "end" in the log.
    // chainSurvivesAFailedLink relies on this to see that the failed link ran to its end.
    if (fail)
        throw StateError(QStringLiteral("step failed"));
    co_return value;
}

QCoro::Task<> failLater(FakeClock *clock) {
    co_await sleep(*clock, 1s);
    // The text acts as a marker: the warning expected in detachReportsErrors holds only the type
    // name, so a report that printed this message would not match.
    throw FormatError(QStringLiteral("secret server text"));
}

QCoro::Task<> finishLater(FakeClock *clock, bool *finished) {
    co_await sleep(*clock, 1s);
    *finished = true;
}

// The completion is copied into the coroutine, and copies share one outcome: completing the test's
// own object resumes the coroutines that wait on their copies.
QCoro::Task<> awaitInto(SharedCompletion<QString> completion, QStringList *log, QString name) {
    try {
        const QString value = co_await completion;
        log->append(name + QStringLiteral("=") + value);
    } catch (const ZidurezError &e) {
        log->append(name + QStringLiteral("!") + e.message());
    }
}

} // namespace

class TestAsync : public QObject {
    Q_OBJECT
private slots:
    void detachKeepsTheTaskAlive();
    void detachReportsErrors();
    void chainRunsOneAfterAnother();
    void chainSurvivesAFailedLink();
    void chainKeepsLambdaCapturesAlive();
    void completionWakesEveryWaiter();
    void completionDeliversErrorsAndCompletesOnce();
    void singleFlightJoinsTheRunningCall();
};

void TestAsync::detachKeepsTheTaskAlive() {
    FakeClock clock;
    bool finished = false;
    // No variable holds the returned task, so the coroutine gets past its sleep only if detach
    // keeps it going.
    detach(finishLater(&clock, &finished));
    clock.advance(1s);
    QVERIFY(finished);
}

void TestAsync::detachReportsErrors() {
    FakeClock clock;
    std::exception_ptr seen;
    detach(failLater(&clock), [&](std::exception_ptr e) { seen = e; });
    clock.advance(1s);
    QVERIFY(seen);
    QVERIFY_THROWS_EXCEPTION(FormatError, std::rethrow_exception(seen));
    QCOMPARE(exceptionTypeName(seen), QStringLiteral("zidurez::FormatError"));

    // The default names the type only; the message may hold data that must not reach the log.
    QTest::ignoreMessage(QtWarningMsg, "A background task failed with zidurez::FormatError");
    // The expected warning has to be registered before the clock moves, because the task throws
    // inside advance. An expected message that never arrives fails the test.
    detach(failLater(&clock));
    clock.advance(1s);

    // A handler that throws itself falls back to the default report.
    QTest::ignoreMessage(QtWarningMsg, "A background task failed with zidurez::StateError");
    // The warning names StateError, the handler's own error, and not the FormatError the task
    // failed with.
    detach(failLater(&clock), [](std::exception_ptr) { throw StateError(QStringLiteral("x")); });
    clock.advance(1s);
}

void TestAsync::chainRunsOneAfterAnother() {
    FakeClock clock;
    SerialChain chain;
    QStringList log;
    QVERIFY(chain.isIdle());
    // The chain is idle, so a starts inside run(). The callables for b and c are held until the
    // link ahead has ended; c has no delay and would otherwise log first.
    auto a = chain.run([&] { return step(&clock, 3s, &log, "a", 1, false); });
    auto b = chain.run([&] { return step(&clock, 1s, &log, "b", 2, false); });
    auto c = chain.run([&] { return step(&clock, 0s, &log, "c", 3, false); });
    // Taken after the third run(), so it becomes ready only when c has ended too.
    auto settled = chain.settled();
    QCOMPARE(log, QStringList{"a start"});
    QVERIFY(!chain.isIdle());
    clock.advance(3s);
    QCOMPARE(log, (QStringList{"a start", "a end", "b start"}));
    clock.advance(1s);
    // c starts at 4 s, when b ends, and sleeps for zero time. runDue fires timers that are due now
    // without moving the clock, so c can finish at 4 s.
    clock.runDue();
    QCOMPARE(log, (QStringList{"a start", "a end", "b start", "b end", "c start", "c end"}));
    QVERIFY(settled.isReady());
    QVERIFY(chain.isIdle());
    QCOMPARE(takeResult(a), 1);
    QCOMPARE(takeResult(b), 2);
    QCOMPARE(takeResult(c), 3);
}

void TestAsync::chainSurvivesAFailedLink() {
    FakeClock clock;
    QStringList log;
    // Declared outside the block so that the tasks can be read after their chain is gone.
    QCoro::Task<int> first, second, third;
    {
        SerialChain chain;  // the links outlive the chain object
        first = chain.run([&] { return step(&clock, 1s, &log, "a", 1, false); });
        second = chain.run([&] { return step(&clock, 1s, &log, "b", 2, true); });
        // This lambda has no co_ keyword, so it is a plain function that throws before a task
        // exists. The chain has to turn that into a failed task for the caller.
        third = chain.run([&]() -> QCoro::Task<int> { throw ArgumentError(QStringLiteral("sync")); });
    }
    SerialChain chain;
    // A second chain has its own queue, so d does not wait for the links of the first one. The 5 s
    // advance covers both.
    auto fourth = chain.run([&] { return step(&clock, 1s, &log, "d", 4, false); });
    clock.advance(5s);
    QCOMPARE(takeResult(first), 1);
    QVERIFY_THROWS_EXCEPTION(StateError, takeResult(second));
    QVERIFY_THROWS_EXCEPTION(ArgumentError, takeResult(third));
    QCOMPARE(takeResult(fourth), 4);
    QVERIFY(log.contains("b end"));

    // The chain keeps working after failures.
    auto after = chain.run([&] { return step(&clock, 0s, &log, "e", 5, false); });
    clock.runDue();
    QCOMPARE(takeResult(after), 5);
}

void TestAsync::chainKeepsLambdaCapturesAlive() {
    FakeClock clock;
    SerialChain chain;
    QString seen;
    FakeClock *c = &clock;
    QString *out = &seen;
    {
        // Both this string and the lambda expression below are gone before the sleep ends. A
        // coroutine lambda reads its captures through the lambda object and not from its own
        // frame, so it would read freed memory if nobody kept the callable.
        const QString text = QStringLiteral("captured by value");
        // A coroutine lambda: its captures live in the chain's copy of the callable.
        auto task = chain.run([c, out, text]() -> QCoro::Task<> {
            co_await sleep(*c, 1s);
            *out = text;
        });
        detach(std::move(task));
    }
    clock.advance(1s);
    QCOMPARE(seen, QStringLiteral("captured by value"));
}

void TestAsync::completionWakesEveryWaiter() {
    SharedCompletion<QString> done;
    QStringList log;
    auto a = awaitInto(done, &log, "a");
    auto b = awaitInto(done, &log, "b");
    auto c = awaitInto(done, &log, "c");
    QVERIFY(log.isEmpty());
    QVERIFY(!done.isCompleted());
    // Waiters are resumed inside complete(), in the order they began to wait, so the log can be
    // checked without an event loop.
    done.complete(QStringLiteral("ok"));
    QCOMPARE(log, (QStringList{"a=ok", "b=ok", "c=ok"}));
    // A late waiter gets the value at once.
    auto late = awaitInto(done, &log, "late");
    QCOMPARE(log.last(), QStringLiteral("late=ok"));
    auto again = done.wait();
    QCOMPARE(takeResult(again), QStringLiteral("ok"));

    SharedCompletion<void> signal;
    auto waiting = signal.wait();
    QVERIFY(!waiting.isReady());
    signal.complete();
    QVERIFY(waiting.isReady());
}

void TestAsync::completionDeliversErrorsAndCompletesOnce() {
    SharedCompletion<QString> done;
    QStringList log;
    auto a = awaitInto(done, &log, "a");
    auto b = awaitInto(done, &log, "b");
    done.completeWith(StateError(QStringLiteral("gone")));
    QCOMPARE(log, (QStringList{"a!gone", "b!gone"}));
    QVERIFY(done.hasError());
    // Here StateError comes from complete() itself, which refuses a second outcome. The stored
    // "gone" error stays and is what later waiters get.
    QVERIFY_THROWS_EXCEPTION(StateError, done.complete(QStringLiteral("late")));
    auto failed = done.wait();
    QVERIFY_THROWS_EXCEPTION(StateError, takeResult(failed));

    SharedCompletion<int> value;
    value.complete(1);
    QVERIFY_THROWS_EXCEPTION(StateError, value.completeWith(ArgumentError(QStringLiteral("x"))));
    auto one = value.wait();
    // The refused error did not replace the stored value 1.
    QCOMPARE(takeResult(one), 1);
}

void TestAsync::singleFlightJoinsTheRunningCall() {
    FakeClock clock;
    SingleFlight<int> flight;
    QStringList log;
    int runs = 0;
    // The outcome depends on the call count: the first call returns 10, the second one throws
    // after its sleep because runs is then 2.
    auto start = [&] {
        ++runs;
        return step(&clock, 2s, &log, QString::number(runs), runs * 10, runs == 2);
    };
    auto first = flight.run(start);
    // start is not called again while the first run is under way, so runs stays at 1 and both
    // tasks give 10.
    auto joined = flight.run(start);
    QVERIFY(flight.isRunning());
    QCOMPARE(runs, 1);
    clock.advance(2s);
    QVERIFY(!flight.isRunning());
    QCOMPARE(takeResult(first), 10);
    QCOMPARE(takeResult(joined), 10);

    // The earlier run has ended, so start is called anew. Its one failure reaches both callers.
    auto failing = flight.run(start);
    auto failingJoined = flight.run(start);
    clock.advance(2s);
    QVERIFY_THROWS_EXCEPTION(StateError, takeResult(failing));
    QVERIFY_THROWS_EXCEPTION(StateError, takeResult(failingJoined));

    // A run that finishes within the call itself.
    SingleFlight<int> instant;
    // The coroutine never suspends, so it has ended before run() returns. A running mark set after
    // that point would stay set, and later calls would join a finished run.
    auto now = instant.run([]() -> QCoro::Task<int> { co_return 5; });
    QCOMPARE(takeResult(now), 5);
    QVERIFY(!instant.isRunning());
}

QTEST_GUILESS_MAIN(TestAsync)
#include "tst_async.moc"
