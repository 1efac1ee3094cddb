// Back-off, retry timers on the fake clock, lifecycle, workspace apply with local overlays and the
// snapshot writer. No server answers here: timers call a recorded refresh, and apply is synchronous.

#include "../controller_rig.h"

#include "app/core/detach.h"
#include "app/core/shared_completion.h"
#include "app/state/retry_backoff.h"
#include "support/clock_keeping_repository.h"

#include <QThreadPool>
#include <QtTest>
#include <random>

using namespace zidurez;
using namespace zidurez::test;
using namespace std::chrono;

namespace {

// Records when each timer-driven refresh would have run, instead of loading anything.
class TimerController : public TestController {
public:
    using TestController::TestController;
    bool _isTaskWindow() const override { return true; }
    // Notes the fake clock's time and completes at once. Since nothing is loaded, flags such as
    // offline and quietSyncError stay as the test set them, and the retries go on as if the
    // refresh had not helped.
    QCoro::Task<> refresh() override {
        refreshes.push_back(duration_cast<milliseconds>(clock().monotonic()).count());
        co_return;
    }
    using ZidurezController::_syncOfflineRetry;
    std::vector<qint64> refreshes;
};

struct TimerRig {
    // Shared with the repository, which work still running at the end may hold past the rig.
    std::shared_ptr<FakeClock> sharedClock = std::make_shared<FakeClock>();
    // Members are initialised in the order they are declared, so this reference must come after
    // sharedClock, and repo after both.
    FakeClock &clock = *sharedClock;
    std::shared_ptr<HttpZidurezRepository> repo =
        repositoryKeepingClock(sharedClock, QStringLiteral("http://127.0.0.1:9"), nullptr, false, nullptr);
    // Declared after the clock and the repository, so it is destroyed before them. The controller
    // was given a plain pointer to the clock and must not outlive it.
    std::unique_ptr<TimerController> controller;
    qint64 start = 0;

    // Puts the controller straight into a signed-in, ready state without a sign-in. The ready
    // phase matters: the offline retry does not start in another one.
    TimerRig() {
        ZidurezControllerOptions options;
        options.clock = &clock;
        // A fixed seed makes the random shortening of the delays repeat from run to run. The tests
        // still check ranges, so they don't depend on the values drawn.
        options.retrySeed = 11;
        controller = std::make_unique<TimerController>(repo, std::move(options));
        start = duration_cast<milliseconds>(clock.monotonic()).count();
        controller->session().user = ZidurezUser(QStringLiteral("u1"), QStringLiteral("Ana"), QStringLiteral("a@x"));
        controller->session().phase = ZidurezPhase::ready;
    }
    qint64 elapsedMs() const { return duration_cast<milliseconds>(clock.monotonic()).count() - start; }
    // Takes a time counted from the rig's start, not a step: advanceTo(1000) followed by
    // advanceTo(5000) moves the clock by 4000 ms. The target must not lie before the present time.
    void advanceTo(qint64 ms) { clock.advance(milliseconds(ms - elapsedMs())); }
    std::vector<qint64> refreshTimes() const {
        std::vector<qint64> out;
        for (qint64 t : controller->refreshes)
            out.push_back(t - start);
        return out;
    }
    qint64 epoch() const { return controller->sessionEpoch(); }
};

// The fields are given by position, so their order here has to follow the declaration of Fields:
// id, resource, kind, patch, base.
PendingOperation columnRename(qint64 index, const QString &title) {
    return PendingOperation(PendingOperation::Fields{
        QStringLiteral("op-%1").arg(index), QStringLiteral("column:%1").arg(index), PendingKind::action,
        Json{{"title", toStdString(title)}},
        Json{{"method", "PUT"}, {"path", toStdString(QStringLiteral("/api/columns/%1").arg(index))}}});
}

// Every load made here holds group g1. With columnsError set, the load stands for one whose
// columns part failed, which is different from a load that brought no columns.
Workspace loadWith(std::vector<TaskItem> tasks, std::vector<CanvasColumn> columns,
                   std::optional<QString> columnsError = std::nullopt) {
    Workspace::Fields fields;
    fields.tasks = std::move(tasks);
    fields.groups = {TaskGroup::fromJson(Json{{"id", "g1"}, {"userId", "u1"}, {"title", "Group"}})};
    fields.columns = std::move(columns);
    fields.columnsError = std::move(columnsError);
    return Workspace(std::move(fields));
}

// Takes the completion by value, so the coroutine's own frame keeps it alive. A lambda that calls
// this may be gone while the coroutine still waits.
QCoro::Task<> untilDone(SharedCompletion<void> done) { co_await done; }

} // namespace

class TestControllerCore : public QObject {
    Q_OBJECT

private slots:
    void backoffTable_data();
    void backoffTable();
    void backoffStaysInsideItsWindow();
    void eventRefreshCoalescesBursts_data();
    void eventRefreshCoalescesBursts();
    void eventRefreshDuringARefreshIsOwed();
    void syncRetryKeepsAPendingTimerAndNeedsAQuietError();
    void accessRetryRestartsWithTheNextDelay();
    void offlineRetryBacksOffUntilOnline();
    void reconnectHandsOverToTheOfflineRetry();
    void pauseStopsRetriesAndResumeCatchesUp();
    void applyKeepsLocalObjectsAcrossALoad();
    void failedColumnsKeepTheConfirmedBase();
    void failedOptionalPartsKeepWhatIsShown();
    void settingsFromALoad();
    void listLookupsFindTheFirstOfAnId();
    void aListChangedInPlaceKeepsItsCopiesAndLookups();
    void snapshotWritesOnlyTheLastLoad();
    void snapshotSkippedAfterALocalChange();
    void snapshotKeepsTheLastGoodDocuments();
    void snapshotWorkerSharesNoTextWithTheScreens();
    void disposeWritesThePendingSnapshot_data();
    void disposeWritesThePendingSnapshot();
    void sharedTimerRequestOnlyReachesTheTimer();
};

void TestControllerCore::backoffTable_data() {
    QTest::addColumn<int>("attempt");
    QTest::addColumn<qint64>("baseMs");
    QTest::addColumn<qint64>("maxMs");
    QTest::addColumn<double>("unit");
    QTest::addColumn<qint64>("expectedUs");
    QTest::newRow("sync, first, no shortening") << 0 << 5000LL << 300000LL << 0.0 << 5000000LL;
    QTest::newRow("sync, first, most shortening") << 0 << 5000LL << 300000LL << 0.999999 << 4000001LL;
    QTest::newRow("sync, 5th doubling") << 5 << 5000LL << 300000LL << 0.0 << 160000000LL;
    // 5000 ms doubled six times would be 320000 ms, so this is the first attempt that meets the
    // cap of 300000 ms.
    QTest::newRow("sync, capped from attempt 6") << 6 << 5000LL << 300000LL << 0.0 << 300000000LL;
    // Doubling a thousand times would overflow, so a huge attempt has to end at the cap: 60000 ms
    // less a tenth is 54000 ms.
    QTest::newRow("reconnect, huge attempt") << 1000 << 250LL << 60000LL << 0.5 << 54000000LL;
    QTest::newRow("negative attempt counts as 0") << -3 << 250LL << 60000LL << 0.0 << 250000LL;
    QTest::newRow("offline, half shortening") << 2 << 3000LL << 120000LL << 0.5 << 10800000LL;
    // 1000 µs shortened by 0.2 × 0.0025 gives 999.5 µs, which rounds up to 1000.
    QTest::newRow("rounds half away from zero") << 0 << 1LL << 1000LL << 0.0025 << 1000LL;
}

void TestControllerCore::backoffTable() {
    QFETCH(int, attempt);
    QFETCH(qint64, baseMs);
    QFETCH(qint64, maxMs);
    QFETCH(double, unit);
    QFETCH(qint64, expectedUs);
    const Duration delay = backoffDelay(attempt, milliseconds(baseMs), milliseconds(maxMs), [unit] { return unit; });
    QCOMPARE(delay.count(), expectedUs);
}

void TestControllerCore::backoffStaysInsideItsWindow() {
    std::mt19937 random(3);
    // The generator yields 32-bit values, so dividing by 2 to the power 32 gives a unit from 0 up
    // to but not including 1.
    auto unit = [&random] { return double(random()) / 4294967296.0; };
    for (int attempt = -2; attempt < 40; ++attempt) {
        // Works out the cap separately from the tested code. The shift is held between 0 and 30,
        // which covers negative attempts and keeps 250000 µs far from overflowing 64 bits.
        const qint64 capped = std::min<qint64>(qint64(250000) << std::clamp(attempt, 0, 30), 60000000);
        for (int i = 0; i < 50; ++i) {
            const qint64 us = backoffDelay(attempt, milliseconds(250), seconds(60), unit).count();
            // The full delay is possible, since a unit of 0 shortens nothing. The lower end is
            // excluded because the unit stays below 1.
            QVERIFY2(us > capped * 8 / 10 && us <= capped, qPrintable(QString::number(us)));
        }
    }
}

// A request waits for 800 ms of quiet, and a further one restarts that wait, but not past 3 s from
// the first. Requests at 0 and 500 give one refresh at 1300. In the long burst the last request at
// 2500 would mean 3300, so the limit of 3000 applies.
void TestControllerCore::eventRefreshCoalescesBursts_data() {
    QTest::addColumn<QList<qint64>>("requests");
    QTest::addColumn<QList<qint64>>("refreshes");
    QTest::newRow("one request") << QList<qint64>{0} << QList<qint64>{800};
    QTest::newRow("two close requests") << QList<qint64>{0, 500} << QList<qint64>{1300};
    QTest::newRow("a long burst is cut at 3 s") << QList<qint64>{0, 500, 1000, 1500, 2000, 2500} << QList<qint64>{3000};
    QTest::newRow("two bursts") << QList<qint64>{0, 2900} << QList<qint64>{800, 3700};
}

void TestControllerCore::eventRefreshCoalescesBursts() {
    QFETCH(QList<qint64>, requests);
    QFETCH(QList<qint64>, refreshes);
    TimerRig rig;
    for (qint64 at : requests) {
        // Moving the clock to the next request also runs timers due on the way. In the last row
        // the first burst has refreshed at 800 before the request at 2900 opens a second one.
        rig.advanceTo(at);
        rig.controller->_scheduleEventRefresh(rig.epoch());
    }
    // Runs well past the last expected refresh, so one too many would show up in the list.
    rig.advanceTo(10000);
    const std::vector<qint64> got = rig.refreshTimes();
    QCOMPARE(QList<qint64>(got.begin(), got.end()), refreshes);
}

void TestControllerCore::eventRefreshDuringARefreshIsOwed() {
    TimerRig rig;
    rig.controller->sync().refreshing = true;
    rig.controller->_scheduleEventRefresh(rig.epoch());
    // While a refresh runs, a request is noted as owed and no timer is set.
    QVERIFY(rig.controller->sync().deferredRefresh);
    QCOMPARE(rig.clock.pendingTimers(), 0);
    // A stale epoch changes nothing.
    rig.controller->sync().refreshing = false;
    // An epoch from an earlier session must not set a timer, even though nothing else stands in
    // the way now.
    rig.controller->_scheduleEventRefresh(rig.epoch() - 1);
    QCOMPARE(rig.clock.pendingTimers(), 0);
}

void TestControllerCore::syncRetryKeepsAPendingTimerAndNeedsAQuietError() {
    TimerRig rig;
    auto &c = *rig.controller;
    // The retry needs this error twice: when it is scheduled and again when its timer fires.
    c._setQuietSyncError(QStringLiteral("Server says 500"));
    c._scheduleSyncRetry(rig.epoch());
    const auto firstDue = rig.clock.nextDueIn();
    // The first delay is 5000 ms, shortened by less than a fifth.
    QVERIFY(firstDue && *firstDue > milliseconds(4000) && *firstDue <= milliseconds(5000));
    rig.advanceTo(1000);
    c._scheduleSyncRetry(rig.epoch()); // a pending sync retry is never replaced
    QCOMPARE(rig.clock.pendingTimers(), 1);
    // The ignored call must not count as an attempt either, or the next delay would double for
    // nothing.
    QCOMPARE(c.retry().syncRetryAttempt, 1);
    rig.advanceTo(5000);
    QCOMPARE(c.refreshes.size(), std::size_t(1));

    // Cleared before it fires: no refresh.
    c._scheduleSyncRetry(rig.epoch());
    c.sync().quietSyncError.reset();
    // The second retry was set at 5000 with a delay of at most 10 s, so it is due by 15000. At
    // 20000 its timer has fired, and the missing error is what kept it from refreshing.
    rig.advanceTo(20000);
    QCOMPARE(c.refreshes.size(), std::size_t(1));
}

// Unlike the sync retry, a second request replaces the waiting timer and moves on to the next
// delay. The base of 2000 ms gives 1600 to 2000 ms first, then 3200 to 4000 ms, with one timer in
// place throughout.
void TestControllerCore::accessRetryRestartsWithTheNextDelay() {
    TimerRig rig;
    auto &c = *rig.controller;
    c._scheduleAccessRetry(rig.epoch());
    QCOMPARE(rig.clock.pendingTimers(), 0); // no access change pending
    c.realtime().accessChangePending = true;
    c._scheduleAccessRetry(rig.epoch());
    auto due = rig.clock.nextDueIn();
    QVERIFY(due && *due > milliseconds(1600) && *due <= milliseconds(2000));
    c._scheduleAccessRetry(rig.epoch());
    QCOMPARE(rig.clock.pendingTimers(), 1);
    due = rig.clock.nextDueIn();
    QVERIFY(due && *due > milliseconds(3200) && *due <= milliseconds(4000));
    // Advancing by exactly the time left fires the access timer and nothing beyond it.
    rig.clock.advance(*due);
    // It hands over to the event refresh, 800 ms later.
    QCOMPARE(c.refreshes.size(), std::size_t(0));
    rig.clock.advance(milliseconds(800));
    QCOMPARE(c.refreshes.size(), std::size_t(1));
}

// The first delay comes from 3000 ms and lies between 2400 and 3000. The second starts when the
// first one fires and lies between 4800 and 6000. The clock stops just short of the lower ends and
// then at the upper ends, so any delay inside the window passes.
void TestControllerCore::offlineRetryBacksOffUntilOnline() {
    TimerRig rig;
    auto &c = *rig.controller;
    c.sync().offline = true;
    // _notify() is what looks at the offline flag and starts or stops the retry; setting the flag
    // alone does nothing.
    c._notify();
    rig.advanceTo(2399);
    QVERIFY(c.refreshes.empty());
    rig.advanceTo(3000);
    QCOMPARE(c.refreshes.size(), std::size_t(1));
    const qint64 first = rig.refreshTimes()[0];
    rig.advanceTo(first + 4799);
    QCOMPARE(c.refreshes.size(), std::size_t(1));
    rig.advanceTo(first + 6000);
    QCOMPARE(c.refreshes.size(), std::size_t(2));
    QCOMPARE(c.retry().offlineRetryAttempt, 3); // the third round is already waiting

    c.sync().offline = false; // a refresh succeeded
    c._notify();
    QCOMPARE(c.retry().offlineRetryAttempt, 0);
    QCOMPARE(rig.clock.pendingTimers(), 0);

    // Not in the ready phase: no offline retry.
    c.sync().offline = true;
    c.session().phase = ZidurezPhase::loading;
    // The flag is the same as at the start of the test, so the phase alone explains why no timer
    // is set.
    c._notify();
    QCOMPARE(rig.clock.pendingTimers(), 0);
}

void TestControllerCore::reconnectHandsOverToTheOfflineRetry() {
    TimerRig rig;
    auto &c = *rig.controller;
    c.sync().offline = true;
    c._scheduleReconnect(rig.epoch());
    // Offline, a reconnect is not even scheduled.
    QCOMPARE(rig.clock.pendingTimers(), 0);
    c.sync().offline = false;
    c._scheduleReconnect(rig.epoch());
    QCOMPARE(rig.clock.pendingTimers(), 1);
    c.sync().offline = true; // went offline while the reconnect waited
    // The first reconnect delay is at most 250 ms, so its timer has fired by now. There was no
    // _notify() after the flag changed, so the offline retry can have been started by the
    // reconnect alone.
    rig.advanceTo(300);
    QVERIFY(c.retry().offlineRetryTimer); // the offline retry took over
}

void TestControllerCore::pauseStopsRetriesAndResumeCatchesUp() {
    using zengine::AppLifecycleState;
    TimerRig rig;
    auto &c = *rig.controller;
    c.sync().offline = true;
    c._notify();
    // The pause starts here, at 0. The Paused state that follows at 1000 must not restart it.
    c.didChangeAppLifecycleState(AppLifecycleState::Hidden);
    rig.advanceTo(1000);
    c.didChangeAppLifecycleState(AppLifecycleState::Paused); // the first pause counts
    // The offline retry was due within 3 s, so an empty list after 200 s shows that the pause
    // stopped it.
    rig.advanceTo(200000);
    QVERIFY(c.refreshes.empty());
    c.sync().offline = false;

    // Back after less than 5 s: the retries are re-armed, nothing is reloaded.
    c._setQuietSyncError(QStringLiteral("Server says 500"));
    c.didChangeAppLifecycleState(AppLifecycleState::Resumed); // paused since 0: a long pause
    QCOMPARE(c.refreshes.size(), std::size_t(1));
    c.didChangeAppLifecycleState(AppLifecycleState::Hidden);
    rig.clock.advance(milliseconds(4900));
    c.didChangeAppLifecycleState(AppLifecycleState::Resumed);
    QCOMPARE(c.refreshes.size(), std::size_t(1));
    // The quiet error set before the long pause ended still stands, and it is what a re-armed sync
    // retry needs.
    QVERIFY(c.retry().syncRetryTimer);
    // Resumed without a recorded pause: only the pause flag changes.
    c.didChangeAppLifecycleState(AppLifecycleState::Inactive);
    c.didChangeAppLifecycleState(AppLifecycleState::Resumed);
    QCOMPARE(c.refreshes.size(), std::size_t(1));
    QVERIFY(!c.retriesPaused());
}

// A load replaces the lists, but objects made on this device may not be on the server yet. Two
// groups and two tasks with temporary ids show which of them survive.
void TestControllerCore::applyKeepsLocalObjectsAcrossALoad() {
    TimerRig rig;
    auto &c = *rig.controller;
    const TaskGroup failedGroup = TaskGroup::fromJson(Json{{"id", "tmp_00000000000000aa"}, {"userId", "u1"}, {"title", "Refused"}});
    const TaskGroup droppedGroup = TaskGroup::fromJson(Json{{"id", "tmp_00000000000000bb"}, {"userId", "u1"}, {"title", "Gone"}});
    c.data().groups = SharedList<TaskGroup>({failedGroup, droppedGroup});
    // This entry is what sets the two temporary groups apart: a recorded failure keeps its group
    // across the load.
    c.creates().createFailures.insert(failedGroup.id(), QStringLiteral("Refused by the server"));
    c.data().tasks = SharedList<TaskItem>({taskNamed(QStringLiteral("tmp_0000000000000001"), QStringLiteral("Offline task")),
                                           taskNamed(QStringLiteral("tmp_0000000000000002"), QStringLiteral("Confirmed"))});
    // Says that the second temporary task is now the server's t2. Without the mapping, the load's
    // t2 would stand beside it and "Confirmed" would be shown twice.
    c.creates().tmpIds.insert(QStringLiteral("tmp_0000000000000002"), QStringLiteral("t2"));

    c._apply(loadWith({taskNamed(QStringLiteral("t1"), QStringLiteral("Server")),
                       taskNamed(QStringLiteral("t2"), QStringLiteral("Confirmed"))}, {}));

    // The server's tasks come first, and the one still waiting for a server id follows them.
    QCOMPARE(titlesOf(c.tasks()), (QStringList{QStringLiteral("Server"), QStringLiteral("Confirmed"),
                                                QStringLiteral("Offline task")}));
    QStringList groups;
    for (const TaskGroup &g : c.groups())
        groups << g.id();
    // The refused creation still waits for retry or discard; a temporary group nobody holds is gone.
    QCOMPARE(groups, (QStringList{QStringLiteral("g1"), failedGroup.id()}));
    QVERIFY(c.lastWorkspace());
}

void TestControllerCore::failedColumnsKeepTheConfirmedBase() {
    TimerRig rig;
    auto &c = *rig.controller;
    c.columns().ackedColumnOps.push_back(AckedColumnOp{columnRename(0, QStringLiteral("Renamed")), std::nullopt, 1});
    c._apply(loadWith({}, {CanvasColumn(QStringLiteral("c0"), QStringLiteral("Todo"), 0)}));
    QCOMPARE(c.canvasColumns()[0].title(), QStringLiteral("Renamed"));
    QCOMPARE(c.columns().confirmedColumns[0].title(), QStringLiteral("Todo"));

    // The empty list here means that the columns failed to load, not that there are none. Taking
    // it at its word would clear the canvas, and taking the shown list as the new base would
    // confirm the rename.
    c._apply(loadWith({}, {}, QStringLiteral("Columns failed")));
    // The shown columns stay, and the base stays the server's: the rename is not folded in twice.
    QCOMPARE(c.columns().confirmedColumns[0].title(), QStringLiteral("Todo"));
    QCOMPARE(c.canvasColumns()[0].title(), QStringLiteral("Renamed"));
    QCOMPARE(c.columnsError(), std::optional<QString>(QStringLiteral("Columns failed")));
}

void TestControllerCore::failedOptionalPartsKeepWhatIsShown() {
    TimerRig rig;
    auto &c = *rig.controller;
    Workspace::Fields good;
    good.documents = {TaskDocument::fromJson(Json{{"id", "d1"}, {"userId", "u1"}, {"title", "Plan"}})};
    good.tags = {FocusTag(QStringLiteral("tag1"), QStringLiteral("Red"), QStringLiteral("#f00"))};
    good.workflowItems = {WorkflowItem::fromJson(Json{{"workflowType", "task"}, {"id", "t1"}, {"title", "T"}, {"section", "watch"}})};
    c._apply(Workspace(good));
    // Kept from before the failed load, so the check below can tell that the server's documents
    // were left alone and not replaced by an empty list.
    const SharedList<TaskDocument> serverDocuments = c.serverDocuments();

    Workspace::Fields failed;
    failed.documentsError = QStringLiteral("Documents failed");
    failed.tagsError = QStringLiteral("Tags failed");
    c.data().settingsError = QStringLiteral("kept");
    // Documents and tags come back empty with an error and must keep their old contents. The Flow
    // rows come back empty without one, so they are replaced.
    c._apply(Workspace(failed));
    QCOMPARE(c.documents().size(), std::size_t(1));
    QVERIFY(c.serverDocuments().sameAs(serverDocuments));
    QCOMPARE(c.tags().size(), std::size_t(1));
    QCOMPARE(c.tagsError(), std::optional<QString>(QStringLiteral("Tags failed")));
    QVERIFY(c.workflowItems().empty()); // the Flow part loaded, empty

    // Partial load laid over the visible required lists.
    c.data().tasks = SharedList<TaskItem>({taskNamed(QStringLiteral("x"), QStringLiteral("local"))});
    Workspace::Fields partial;
    partial.workflowItems = good.workflowItems;
    // This load carries Flow rows and no tasks. The required lists are filled from the last
    // complete load, so the task x, which was put into the shown list by hand, does not survive.
    c._applyOverVisible(Workspace(partial), true);
    QCOMPARE(c.workflowItems().size(), std::size_t(1));
    QVERIFY(c.tasks().empty()); // the required lists are the last complete load's (none)
}

void TestControllerCore::settingsFromALoad() {
    TimerRig rig;
    auto &c = *rig.controller;
    c.data().sharedConfig = Json{{"defaultView", "calendar"}, {"urgencyDaysThreshold", 3}};
    Workspace::Fields fields;
    fields.settingsTheme = QStringLiteral("light");
    fields.settingsConfig = Json{{"urgencyDaysThreshold", 9}};
    c._apply(Workspace(fields));
    QCOMPARE(c.theme(), QStringLiteral("light"));
    // The loaded settings are merged key by key: the threshold goes from 3 to 9, and defaultView,
    // which the load lacks, stays.
    QCOMPARE(c.sharedConfig(), (Json{{"defaultView", "calendar"}, {"urgencyDaysThreshold", 9}}));

    // A settings write in flight wins over the load.
    fields.settingsTheme = QStringLiteral("dark-warm");
    // The false argument keeps the load's settings out, so the theme stays light even though the
    // load says dark-warm.
    c._apply(Workspace(fields), false);
    QCOMPARE(c.theme(), QStringLiteral("light"));
}

// A list asked for ids often enough to be indexed answers as its walk does: the first record of a
// repeated id, none for an id it lacks, in every copy of it.
void TestControllerCore::listLookupsFindTheFirstOfAnId() {
    const auto group = [](const char *id, const char *title) {
        return TaskGroup::fromJson(Json{{"id", id}, {"userId", "u"}, {"title", title}});
    };
    const SharedList<TaskGroup> list(std::vector<TaskGroup>{group("a", "first"), group("b", "B"), group("a", "second"), group("c", "C")});
    const SharedList<TaskGroup> copy = list;
    // Repeated lookups take the list past the point where it builds an index, so the answers are
    // checked both before and after that. Odd rounds ask the copy, even rounds the original.
    for (int round = 0; round < 20; ++round) {
        const SharedList<TaskGroup> &asked = round % 2 ? copy : list;
        QVERIFY(asked.findById(QStringLiteral("a")));
        QCOMPARE(asked.findById(QStringLiteral("a"))->title(), QStringLiteral("first"));
        // Compares addresses, not contents. When the copy is asked, the record found is still the
        // original's fourth, so the two share one storage.
        QCOMPARE(asked.findById(QStringLiteral("c")), &list.items()[3]);
        QVERIFY(!asked.findById(QStringLiteral("x")));
        QVERIFY(!SharedList<TaskGroup>().findById(QStringLiteral("a")));
    }
}

// A list changed one record at a time (a realtime event each, in its place): a copy taken before
// keeps what it held, the old list's identity is never taken for the new one, and lookups, indexed
// or not, find replaced, appended and re-identified records.
void TestControllerCore::aListChangedInPlaceKeepsItsCopiesAndLookups() {
    const auto group = [](const QString &id, const char *title) {
        return TaskGroup::fromJson(Json{{"id", id.toStdString()}, {"userId", "u"}, {"title", title}});
    };
    std::vector<TaskGroup> made;
    for (int i = 0; i < 40; ++i) made.push_back(group(QStringLiteral("g%1").arg(i), "old"));
    SharedList<TaskGroup> list(std::move(made));
    // Twenty lookups give the list its index before it is changed, so the changes below have to
    // keep that index right.
    for (int i = 0; i < 20; ++i) QVERIFY(list.findById(QStringLiteral("g%1").arg(i)));

    const SharedList<TaskGroup> before = list;
    const SharedList<TaskGroup>::Identity seen = list.identity();
    // The storage is shared with the copy in before, so this replacement must not write into it:
    // the copy still has to find the old g5.
    list.replaceAt(list.indexOf(QStringLiteral("g5")), group(QStringLiteral("g5"), "new"));
    QCOMPARE(before.findById(QStringLiteral("g5"))->title(), QStringLiteral("old"));
    QCOMPARE(list.findById(QStringLiteral("g5"))->title(), QStringLiteral("new"));
    QVERIFY(before.is(seen) && !list.is(seen));

    // Held by nothing else: the next change takes the storage over, and is still another list.
    const SharedList<TaskGroup>::Identity alone = list.identity();
    list.replaceAt(list.indexOf(QStringLiteral("g6")), group(QStringLiteral("g6"), "new"));
    QVERIFY(!list.is(alone));
    QCOMPARE(list.findById(QStringLiteral("g6"))->title(), QStringLiteral("new"));
    QCOMPARE(list.findById(QStringLiteral("g5"))->title(), QStringLiteral("new"));

    // Appended records, past the few an inherited index walks, and a record given another id.
    for (int i = 0; i < 300; ++i) list.replaceAt(-1, group(QStringLiteral("n%1").arg(i), "added"));
    // The record keeps its place but changes its id. The old id must then find nothing, where an
    // index left as it was would still lead to this record.
    list.replaceAt(list.indexOf(QStringLiteral("g7")), group(QStringLiteral("x7"), "moved"));
    QCOMPARE(int(list.size()), 340);
    for (const QString &id : {QStringLiteral("n0"), QStringLiteral("n299"), QStringLiteral("g39")})
        QCOMPARE(list.findById(id)->id(), id);
    QCOMPARE(list.indexOf(QStringLiteral("n299")), std::ptrdiff_t(339));
    QVERIFY(!list.findById(QStringLiteral("g7")));
    QCOMPARE(list.findById(QStringLiteral("x7"))->title(), QStringLiteral("moved"));
    QCOMPARE(before.findById(QStringLiteral("g7"))->title(), QStringLiteral("old"));
    QCOMPARE(int(before.size()), 40);
}

void TestControllerCore::snapshotWritesOnlyTheLastLoad() {
    ControllerRig rig;
    rig.signIn(QStringLiteral("u1"));
    // Writes the sign-in's load first, so the slot starts from a known content.
    waitResult(rig.controller->flushSnapshot());
    auto &c = *rig.controller;
    const qint64 epoch = c.sessionEpoch();
    // The write waits 1500 ms, and a newer load restarts that wait. After the steps of 1000 and
    // 1400 the first load would have been due, but the second has waited 1400 ms. The last 100 ms
    // bring it to its turn.
    c._scheduleSnapshot(workspaceWith({taskNamed(QStringLiteral("a"), QStringLiteral("First"))}), epoch, std::nullopt);
    rig.clock.advance(milliseconds(1000));
    c._scheduleSnapshot(workspaceWith({taskNamed(QStringLiteral("b"), QStringLiteral("Second"))}), epoch, std::nullopt);
    rig.clock.advance(milliseconds(1400));
    // The store writes on another thread in real time, which the fake clock doesn't move. The
    // short wait gives a wrong early write the chance to land and be seen.
    QTest::qWait(50);
    auto titleInSlot = [&] {
        const auto slot = rig.readSlot(QStringLiteral("u1"), QStringLiteral("snapshot"));
        return slot ? titlesOf(SharedList<TaskItem>(decodeWorkspace(*slot).tasks())) : QStringList();
    };
    QCOMPARE(titleInSlot(), QStringList{QStringLiteral("Server task of u1")}); // the sign-in's load
    rig.clock.advance(milliseconds(100));
    QVERIFY(ControllerRig::waitUntil([&] { return titleInSlot() == QStringList{QStringLiteral("Second")}; }));

    // Signed out while a write waits: nothing reaches the old account's slot.
    c._scheduleSnapshot(workspaceWith({taskNamed(QStringLiteral("c"), QStringLiteral("Late"))}), epoch, std::nullopt);
    waitResult(c.logout());
    // Longer than the 1500 ms wait, so a timer left over from before the sign-out would have fired
    // by now.
    rig.clock.advance(milliseconds(2000));
    QTest::qWait(50);
    QCOMPARE(titleInSlot(), QStringList{QStringLiteral("Second")});
}

void TestControllerCore::snapshotSkippedAfterALocalChange() {
    ControllerRig rig;
    rig.signIn(QStringLiteral("u1"));
    auto &c = *rig.controller;
    c._scheduleSnapshot(workspaceWith({taskNamed(QStringLiteral("a"), QStringLiteral("Stale load"))}), c.sessionEpoch(),
                        std::nullopt);
    rig.clock.advance(milliseconds(1000));
    ++c.data().localRevision; // a task edited locally after the load
    // Brings the total to 1500 ms, so the write comes due with a local revision newer than the one
    // it was scheduled with.
    rig.clock.advance(milliseconds(500));
    QVERIFY(ControllerRig::waitUntil([&] { return !c.snapshots().pendingSnapshot; }));
    QVERIFY(c.retry().eventRefreshTimer); // a newer load will replace the skipped one
    const auto slot = rig.readSlot(QStringLiteral("u1"), QStringLiteral("snapshot"));
    // The slot may be empty or hold the sign-in's load. What matters is that the stale one is not
    // in it.
    QVERIFY(!slot || !titlesOf(SharedList<TaskItem>(decodeWorkspace(*slot).tasks())).contains(QStringLiteral("Stale load")));
}

void TestControllerCore::snapshotKeepsTheLastGoodDocuments() {
    ControllerRig rig;
    // The first run has to store a document, because the second run can then find it nowhere but
    // in the slot.
    rig.account.documents = R"([{"id":"d1","userId":"u1","title":"Kept"}])";
    rig.signIn(QStringLiteral("u1"));
    auto &c = *rig.controller;
    waitResult(c.flushSnapshot());

    // A later load without its documents part, in a new run (no good load in memory).
    rig.makeController();
    rig.signIn(QStringLiteral("u1"));
    Workspace::Fields failed;
    failed.documentsError = QStringLiteral("Documents failed");
    // The second sign-in loaded the documents again and would have left them in memory. Clearing
    // them forces the writer back to the documents already in the slot.
    rig.controller->snapshots().lastLoadedDocuments.reset();
    rig.controller->_scheduleSnapshot(Workspace(failed), rig.controller->sessionEpoch(), std::nullopt);
    waitResult(rig.controller->flushSnapshot());
    const auto slot = rig.readSlot(QStringLiteral("u1"), QStringLiteral("snapshot"));
    QVERIFY(slot);
    const Workspace stored = decodeWorkspace(*slot);
    // The stored snapshot carries the older documents without the error, so reading it back gives
    // a complete load.
    QVERIFY(!stored.documentsError());
    QCOMPARE(stored.documents().size(), std::size_t(1));
    QCOMPARE(stored.documents()[0].title(), QStringLiteral("Kept"));
}

// The snapshot is written on the store's worker while the screens read and replace the records of
// the same load. Texts that come from literals (a task or subtask sent without "status", a Flow
// row's section) are where a const read once wrote the string object: both threads at one string
// gave use-after-free and torn texts. The worker must leave the screens' strings as they were.
void TestControllerCore::snapshotWorkerSharesNoTextWithTheScreens() {
    ControllerRig rig;
    rig.signIn(QStringLiteral("u1"));
    auto &c = *rig.controller;
    waitResult(c.flushSnapshot());
    // Many rounds over long lists make it likely that the worker and this thread are at the same
    // records at the same time. A single short round could pass by luck.
    constexpr int kRounds = 40;
    constexpr int kRecords = 300;
    int torn = 0;
    int touched = 0;
    // No status is given, so the subtasks fall back to "pending". That fallback text is the kind
    // this test is about.
    const auto subtasks = Json::array({Json{{"id", "s1"}, {"title", "S"}}, Json{{"id", "s2"}, {"title", "S"}},
                                       Json{{"id", "s3"}, {"title", "S"}}});
    for (int round = 0; round < kRounds; ++round) {
        std::vector<TaskItem> tasks;
        std::vector<WorkflowItem> flow;
        for (int i = 0; i < kRecords; ++i) {
            const std::string id = "t" + std::to_string(i);
            tasks.push_back(TaskItem::fromJson(Json{{"id", id}, {"userId", "u1"}, {"title", "T"}, {"subtasks", subtasks}}));
            flow.push_back(WorkflowItem::fromJson(Json{{"workflowType", "task"}, {"id", id}, {"title", "T"}}));
        }
        Workspace::Fields loaded;
        // Copies of records share their strings' characters, so the load given to the writer and
        // the lists on screen point at the same texts.
        loaded.tasks = tasks;
        loaded.workflowItems = flow;
        c.data().tasks = SharedList<TaskItem>(std::move(tasks));
        c.data().workflowItems = SharedList<WorkflowItem>(std::move(flow));
        // A second holder keeps these rows alive after the shown list is emptied below, so their
        // addresses can still be compared at the end of the round.
        const SharedList<WorkflowItem> rows = c.data().workflowItems;
        std::vector<const QChar *> sections;
        for (const WorkflowItem &row : rows)
            sections.push_back(row.section().constData());
        c._scheduleSnapshot(Workspace(std::move(loaded)), c.sessionEpoch(), std::nullopt);
        auto write = c.flushSnapshot();
        // The screens read the tasks' texts once the worker has the write, from the far end, and
        // take newer lists.
        while (!write.isReady() && QThreadPool::globalInstance()->activeThreadCount() == 0)
            QCoreApplication::processEvents();
        const SharedList<TaskItem> shown = c.data().tasks;
        // The index is unsigned, so it is tested before it is lowered. The loop runs down to 0 and
        // doesn't wrap, and an empty list ends it at once.
        for (std::size_t i = shown.size(); i-- > 0;) {
            for (const Subtask &subtask : *shown[i].subtasks()) {
                if (utf8Text(subtask.status()) != "pending") ++torn;
            }
            if (utf8Text(shown[i].status()) != "pending") ++torn;
        }
        c.data().tasks = SharedList<TaskItem>(std::vector<TaskItem>(shown.begin(), shown.end()));
        c.data().workflowItems = SharedList<WorkflowItem>();
        waitResult(write);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].section().constData() != sections[i]) ++touched;
            if (utf8Text(rows[i].section()) != "focus") ++torn;
        }
        // Reading the whole slot back happens in rounds 19 and 39 alone; the other rounds stop
        // after the checks in memory.
        if (round % 20 != 19) continue;
        const auto slot = rig.readSlot(QStringLiteral("u1"), QStringLiteral("snapshot"));
        QVERIFY(slot);
        const Workspace stored = decodeWorkspace(*slot);
        QCOMPARE(stored.tasks().size(), std::size_t(kRecords));
        for (const TaskItem &task : stored.tasks()) {
            if (task.status() != u"pending") ++torn;
            for (const Subtask &subtask : *task.subtasks()) {
                if (subtask.status() != u"pending") ++torn;
            }
        }
        for (const WorkflowItem &row : stored.workflowItems()) {
            if (row.section() != u"focus") ++torn;
        }
    }
    QCOMPARE(touched, 0);
    QCOMPARE(torn, 0);
}

void TestControllerCore::disposeWritesThePendingSnapshot_data() {
    QTest::addColumn<bool>("destroyed");
    QTest::newRow("disposed") << false;
    // An earlier write still runs, and the controller is gone before the forced one's turn comes.
    QTest::newRow("destroyed behind a running write") << true;
}

// The wait for the snapshot timer is not over when the controller is disposed, so disposing has to
// force the write. In the second row the write must also finish without the controller.
void TestControllerCore::disposeWritesThePendingSnapshot() {
    QFETCH(bool, destroyed);
    ControllerRig rig;
    rig.signIn(QStringLiteral("u1"));
    waitResult(rig.controller->flushSnapshot());
    SharedCompletion<void> earlier;
    // Occupies the chain of snapshot writes with a coroutine that ends when earlier is completed,
    // so the forced write has to queue behind it.
    if (destroyed)
        detach(rig.controller->snapshots().snapshotChain.run([earlier] { return untilDone(earlier); }));
    rig.controller->_scheduleSnapshot(workspaceWith({taskNamed(QStringLiteral("z"), QStringLiteral("Last words"))}),
                                      rig.controller->sessionEpoch(), std::nullopt);
    // Far short of the 1500 ms wait: the timer has not fired, and what reaches the slot below
    // comes from dispose().
    rig.clock.advance(milliseconds(100));
    rig.controller->dispose();
    if (destroyed) {
        // The order matters: the controller must be gone before the earlier write is completed, so
        // that the forced write gets its turn with nothing but what it holds itself.
        rig.controller.reset();
        earlier.complete();
    }
    QVERIFY(ControllerRig::waitUntil([&] {
        const auto slot = rig.readSlot(QStringLiteral("u1"), QStringLiteral("snapshot"));
        return slot && titlesOf(SharedList<TaskItem>(decodeWorkspace(*slot).tasks())) == QStringList{QStringLiteral("Last words")};
    }));
}

void TestControllerCore::sharedTimerRequestOnlyReachesTheTimer() {
    ControllerRig rig;
    rig.signIn(QStringLiteral("u1"));
    // Drops the requests of the sign-in, so the count below covers the refused ones alone.
    rig.server.clearRequests();
    rig.account.overrides.insert("/api/timer", AccountServer::ok(R"({"running":false})"));
    const auto request = rig.controller->sharedTimerRequest();
    QVERIFY(request);
    // Three near misses: a longer path, another address, and the right path with a query. The path
    // has to match exactly; a check of its beginning would let the first and the last through.
    for (const QString &path : {QStringLiteral("/api/timer/x"), QStringLiteral("/api/tasks"), QStringLiteral("/api/timer?x=1")}) {
        try {
            waitResult((*request)(QStringLiteral("GET"), path, std::nullopt));
            QFAIL("the request went out");
        } catch (const ZidurezException &e) {
            // The 403 is raised on this side and not by the server, as the request count of 0
            // after the loop shows.
            QCOMPARE(e.status(), std::optional<int>(403));
        }
    }
    QCOMPARE(rig.server.requestCount(), 0);
    // The exact path does go out, which shows that the refusals above came from their paths and
    // not from a request function that refuses everything.
    const Json reply = waitResult((*request)(QStringLiteral("GET"), QStringLiteral("/api/timer"), std::nullopt));
    QCOMPARE(reply, (Json{{"running", false}}));
}

QTEST_GUILESS_MAIN(TestControllerCore)
#include "tst_controller_core.moc"
