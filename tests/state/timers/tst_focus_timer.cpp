// The focus timer of a group on the fake clock and over real sockets: the session table, the journal
// writes, the registration of worked time in both forms and every way its send can end, the review
// and the return of the time, the demo workspace's own client and queue, and the private review.

#include "app/data/durable_queue.h"
#include "app/data/fixture_repository.h"
#include "app/data/memory_focus_store.h"
#include "app/state/timers/focus_time_private_review.h"
#include "app/state/timers/focus_timer.h"
#include "../controller_rig.h"
#include "../demo_controller_rig.h"
#include "support/event_spin.h"
#include "support/file_secret_store.h"
#include "support/forwarding_store.h"

#include <cstdio>
#include <cstdlib>

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Counts the journal writes that reach the store.
class FocusJournalCountingStore : public ForwardingWorkspaceStore {
public:
    using ForwardingWorkspaceStore::ForwardingWorkspaceStore;
    // Raised before the write is forwarded, so a write that then fails is counted as well.
    int journalWrites = 0;
    QCoro::Task<void> writeAtomic(WorkspaceScope scope, QString slot, Json object) override {
        if (slot == QLatin1String("journal")) ++journalWrites;
        auto write = ForwardingWorkspaceStore::writeAtomic(std::move(scope), std::move(slot), std::move(object));
        co_await std::move(write);
    }
};

// Each row that setTask must refuse has one reason for it: t2 is in g1 but its capability denies
// editing, t3 is editable but sits in g2. t1 starts at 100 logged milliseconds, the base that the
// receipts and the expected fields below are built on.
const QByteArray kFocusTimerTasks = R"([
  {"id":"t1","userId":"u1","title":"Write docs","status":"pending","groupId":"g1","timerElapsed":100},
  {"id":"t2","userId":"u1","title":"Locked","status":"pending","groupId":"g1"},
  {"id":"t3","userId":"u1","title":"Elsewhere","status":"pending","groupId":"g2"}])";

// When focusVersion is false the version key is left out altogether rather than sent as 0. The
// closing brace is added last, so both forms are complete JSON.
QByteArray focusTimerCapabilities(bool focusVersion) {
    QByteArray out = R"({"tasks":[{"id":"t1","canRead":true,"canEdit":true},{"id":"t2","canRead":true,"canEdit":false},)"
                     R"({"id":"t3","canRead":true,"canEdit":true}],"documents":[],"groups":[],"sprints":[])";
    if (focusVersion) out += R"(,"focusTimeRegistrationVersion":1)";
    return out + "}";
}

// The server's answer to a registration it has applied. The identity stands both at the top and
// inside the receipt, and the total is the base plus the delta: 90,000 on a base of 100 gives
// 90,100. Task and group are fixed, so this answers registrations of t1 in g1 and no others.
Json focusAppliedReceipt(const QString &opId, qint64 delta, qint64 base = 100) {
    Json identity = {{"operationId", opId.toStdString()}, {"taskId", "t1"}, {"groupId", "g1"}, {"deltaMs", delta}};
    Json receipt = identity;
    receipt["ownerId"] = "u1";
    receipt["baseTimerElapsed"] = base;
    receipt["totalTimerElapsed"] = base + delta;
    receipt["appliedAt"] = "2024-01-01T09:00:00.000Z";
    Json answer = identity;
    answer["status"] = "applied";
    answer["receipt"] = receipt;
    return answer;
}

// The same identity without a receipt, for the states in which the time has not been applied, such
// as "prepared" or "cancelled".
Json focusStatusAnswer(const QString &opId, qint64 delta, const char *status) {
    return Json{{"operationId", opId.toStdString()}, {"taskId", "t1"}, {"groupId", "g1"}, {"deltaMs", delta}, {"status", status}};
}

QString focusJsonText(const Json &j) { return QString::fromStdString(j.dump()); }

FakeResponse focusOk(const Json &data) { return AccountServer::ok(QByteArray::fromStdString(data.dump())); }

// A signed-in controller on the fake server with groups g1 and g2; t1 (g1) and t3 (g2) are editable,
// t2 (g1) is not. Every journal write is counted.
struct FocusTimerRig {
    // The member order matters at the end of a test, since members are destroyed in reverse: the
    // server and the clock come first and go last, and the timer, which is given the controller
    // and the demo queues, stands after both. Moving the clock below the controller would leave
    // the controller with a pointer to a dead object while it is being destroyed.
    FakeHttpServer server;
    FakeClock clock{DateTime::utc(2024, 1, 1, 9)};
    std::shared_ptr<MemorySecureSecretStore> secrets = std::make_shared<MemorySecureSecretStore>();
    QTemporaryDir folder;
    std::shared_ptr<FocusJournalCountingStore> store;
    std::shared_ptr<HttpZidurezRepository> repo;
    std::unique_ptr<TestController> controller;
    AccountServer account;
    FocusDemoQueues demoQueues;
    std::unique_ptr<FocusTimerController> timer;

    explicit FocusTimerRig(bool focusVersion = true) {
        // Throws rather than using a QtTest check, because a failed check would merely return from
        // the constructor and let the test run on with a half-built rig.
        if (!server.listen() || !folder.isValid()) throw std::runtime_error("timer rig set-up failed");
        store = std::make_shared<FocusJournalCountingStore>(std::make_shared<EncryptedWorkspaceStore>(folder.path(), secrets));
        account.overrides.insert("/api/tasks", AccountServer::ok(kFocusTimerTasks));
        account.overrides.insert(
            "/api/groups", AccountServer::ok(R"([{"id":"g1","userId":"u1","title":"G1"},{"id":"g2","userId":"u1","title":"G2"}])"));
        account.overrides.insert("/api/client-capabilities", AccountServer::ok(focusTimerCapabilities(focusVersion)));
        // Each request is looked up when it arrives, so an answer put into the overrides in the
        // middle of a test holds from the next request on. The capture of this ties the handler to
        // the rig's address.
        server.setDefaultHandler([this](const RecordedRequest &r) { return account.answer(r); });
        repo = std::make_shared<HttpZidurezRepository>(server.url().toString(), secrets, false, nullptr, &clock);
        ZidurezControllerOptions options;
        options.workspaceStore = store;
        options.workspaceOrigin = server.url();
        options.clock = &clock;
        options.retrySeed = 7;
        controller = std::make_unique<TestController>(repo, std::move(options));
        waitResult(controller->login(QStringLiteral("u1@example.com"), QStringLiteral("pw")));
        if (!controller->queue()) throw std::runtime_error("no queue after sign-in");
    }
    // The timer works on the controller, so it goes before the controller is disposed.
    ~FocusTimerRig() {
        timer.reset();
        endRequestsBeforeClock(server);
        controller->dispose();
    }

    // Opens a new timer and waits for its load. The new one is built before the old one is
    // destroyed, so for a moment both exist on the same controller; a test that must not have that
    // resets the timer first. References from an earlier call dangle afterwards.
    FocusTimerController &open(const QString &group = QStringLiteral("g1")) {
        timer = std::make_unique<FocusTimerController>(*controller, group, &demoQueues);
        waitResult(timer->load());
        return *timer;
    }
    qint64 nowMs() const { return clock.now().millisecondsSinceEpoch(); }
    // Moves the clock and nothing else: the session learns of it at the next tick or action. A
    // negative value sets the clock back.
    void later(qint64 ms) { clock.setNow(DateTime::fromMillisecondsSinceEpoch(nowMs() + ms, true)); }
    // A free session of `workMs` paused on t1.
    void workOn(FocusTimerController &t, qint64 workMs) {
        // No tick runs in between, so the second toggle itself has to count the time since the
        // first. The final comparison assumes a session that held no work before. A failed check
        // here returns from the helper alone, and the calling test goes on.
        QVERIFY(waitResult(t.setTask(QStringLiteral("t1"))));
        QVERIFY(waitResult(t.toggle()));
        later(workMs);
        QVERIFY(waitResult(t.toggle()));
        QCOMPARE(t.session().workMs(), workMs);
    }
    // A registration of `workMs` on t1 that could not be sent (the server was unreachable), with t1
    // read back from the server at 100.
    void registerUnsent(FocusTimerController &t, qint64 workMs) {
        workOn(t, workMs);
        // registerTime still answers true with the server unreachable: the time is then held by
        // the queued registration, and sending it is a separate matter.
        server.pause();
        QVERIFY(waitResult(t.registerTime()));
        QVERIFY(server.resume());
        // The total equals the base that the registration was made on, so the server's task shows
        // none of the worked time.
        answer("/api/tasks/t1", AccountServer::ok(R"({"id":"t1","userId":"u1","timerElapsed":100})"));
    }
    // A fresh copy on each call, so a phase read from it is the one at that moment; empty once the
    // registration of g1 is settled.
    std::optional<PendingOperation> registration() const { return controller->queue()->focusTimeForGroup("g1"); }
    // The path must match exactly, so counting "/api/tasks" does not take in "/api/tasks/t1/time".
    QList<RecordedRequest> sent(const QByteArray &method, const QByteArray &path) const {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : server.requests())
            if (r.method == method && r.path() == path) out << r;
        return out;
    }
    // The key is the path without a method, so a GET and a PUT to the same path get the same
    // answer.
    void answer(const QByteArray &path, FakeResponse response) { account.overrides.insert(path, std::move(response)); }
};

// Builds a stored state directly instead of stepping a timer into it. For a running session,
// lastTick is the moment from which the elapsed time is counted at the next load. The task id
// stays unset, so a caller that wants to register must add it.
FocusSession focusStoredSession(const QString &mode, bool running, qint64 lastTick, qint64 work = 0,
                           qint64 remaining = FocusSession::kWorkMs, const QString &phase = QStringLiteral("work")) {
    FocusSession::Fields f;
    f.mode = mode;
    f.phase = phase;
    f.running = running;
    f.lastTickMs = lastTick;
    f.workMs = work;
    f.remainingMs = remaining;
    return FocusSession(f);
}


// A controller of the crash test's account over files in `folder`, signed in or restored.
std::unique_ptr<TestController> focusCrashController(const QString &folder, const QUrl &url, Clock &clock) {
    // The secrets live in a file beside the store, because the journal is encrypted and a second
    // process has to find the same secrets to read what the first one wrote.
    auto secrets = std::make_shared<FileSecretStore>(folder + QStringLiteral("/secrets.json"));
    auto store = std::make_shared<EncryptedWorkspaceStore>(folder + QStringLiteral("/store"), secrets);
    auto repo = std::make_shared<HttpZidurezRepository>(url.toString(), secrets, false, nullptr, &clock);
    ZidurezControllerOptions options;
    options.workspaceStore = store;
    options.workspaceOrigin = url;
    options.clock = &clock;
    return std::make_unique<TestController>(repo, std::move(options));
}

// The killed process: signs in, saves a session with worked time and registers it; the process ends
// right after the journal holding the registration is written, before anything is sent.
[[noreturn]] void runFocusCrashChild() {
    FakeClock clock{DateTime::utc(2024, 1, 1, 9)};
    std::unique_ptr<TestController> controller = focusCrashController(
        qEnvironmentVariable("ZID_FOCUS_CRASH_FOLDER"), QUrl(qEnvironmentVariable("ZID_FOCUS_CRASH_URL")), clock);
    waitResult(controller->login(QStringLiteral("u1@example.com"), QStringLiteral("pw")), 20000);
    // A plain exit is no crash, so the parent's check of the exit status fails instead of taking a
    // failed sign-in for the intended end.
    if (!controller->queue()) std::exit(3);
    FocusSession::Fields f;
    f.taskId = QStringLiteral("t1");
    f.workMs = 5000;
    // The copy that comes back from the save goes into the registration, not the fields built
    // above. The base of 100 matches t1 in the served list, and the final false asks for the
    // protocol form, the one sent by POST; true asks for the older PUT form.
    const FocusSession saved = waitResult(controller->queue()->saveFocusSession(QStringLiteral("g1"), FocusSession(f), 0), 20000);
    waitResult(controller->queue()->enqueueFocusTime(QStringLiteral("g1"), QStringLiteral("t1"), QStringLiteral("u1"), Json(100),
                                                     saved, false),
               20000);
    std::printf("committed\n");
    // abort() need not flush the standard streams, so without this the parent could miss the line
    // it looks for.
    std::fflush(stdout);
    // Ends the process without running destructors, so neither the controller nor the store gets
    // to tidy up or send anything.
    std::abort();
}

} // namespace

// Holds no state of its own: each test builds its own rig, so they can run alone or in any order.
// A function ending in _data supplies the rows for the test of the same name, which QtTest runs
// once per row.
class TestFocusTimer : public QObject {
    Q_OBJECT
private slots:
    void theSessionOnTheFakeClock();
    void aSessionRunningAtQuitIsAdvancedAtLoad_data();
    void aSessionRunningAtQuitIsAdvancedAtLoad();
    void refusalsLeaveTheSessionAsItWas();
    void ticksNeverWriteTheJournal();
    void aStaleOrReturningTimerReadsTheStoredSessionAgain();
    void registeringSendsTheProtocolFormAndSettlesByItsReceipt();
    void aQueuedRegistrationOfTheOlderFormIsSentByTheNextLoad();
    void everyEndOfASendKeepsTheTimeReachable_data();
    void everyEndOfASendKeepsTheTimeReachable();
    void aQueuedRegistrationGoesWithoutWaitingForItsBoard_data();
    void aQueuedRegistrationGoesWithoutWaitingForItsBoard();
    void reviewFindsEachReceiptStatus_data();
    void reviewFindsEachReceiptStatus();
    void aReviewMadeStaleIsNotReady();
    void resolvingAQueuedRegistrationReturnsItsTime();
    void resolvingAnAppliedRegistrationSaysSo();
    void theDemoClientAnswersOnlyItsOneRequest_data();
    void theDemoClientAnswersOnlyItsOneRequest();
    void theDemoWorkspaceRegistersThroughItsOwnClientAndQueue();
    void privateReviewSettlesARegistrationWhoseTaskIsGone();
    void aRegistrationQueuedAtACrashIsSentOnce();
};

// Walks one pomodoro session through a stopped start, a running work phase, a clock set back, the
// end of the work phase and the end of the break.
void TestFocusTimer::theSessionOnTheFakeClock() {
    FocusTimerRig rig;
    FocusTimerController &t = rig.open();
    QVERIFY(t.hasQueue());
    QCOMPARE(t.session().version(), 0);

    // A stopped session: ticks notify nobody.
    QSignalSpy spy(&t, &FocusTimerController::changed);
    rig.later(5000);
    // These five seconds pass before the start and must not count: charged to the session, they
    // would turn the 60,000 expected below into 65,000.
    t.tick();
    QCOMPARE(spy.count(), 0);

    QVERIFY(waitResult(t.setMode(QStringLiteral("pomodoro"))));
    QVERIFY(waitResult(t.setTask(QStringLiteral("t1"))));
    QVERIFY(waitResult(t.toggle()));
    QVERIFY(t.session().running());
    rig.later(60'000);
    t.tick();
    QCOMPARE(t.session().workMs(), 60'000);
    QCOMPARE(t.session().remainingMs(), FocusSession::kWorkMs - 60'000);
    // A clock moved back adds nothing.
    rig.later(-30'000);
    t.tick();
    QCOMPARE(t.session().workMs(), 60'000);

    // The work phase ends by itself: a stopped break of five minutes, one more round, saved.
    rig.later(FocusSession::kWorkMs);
    // Enough time has passed whichever reading it is counted from. The phase had kWorkMs - 60,000
    // left; since the highest reading kWorkMs - 30,000 have gone by, and since the set-back one a
    // full kWorkMs. The excess is cut off, so the work comes to exactly kWorkMs.
    t.tick();
    // tick() returns before the save it starts at the end of a phase has finished, so the stored
    // copy can be read just once busy() is false.
    QVERIFY(spinUntil([&] { return !t.busy(); }));
    QCOMPARE(t.session().phase(), QStringLiteral("break"));
    QVERIFY(!t.session().running());
    QCOMPARE(t.session().remainingMs(), FocusSession::kBreakMs);
    QCOMPARE(t.session().rounds(), 1);
    QCOMPARE(t.session().workMs(), FocusSession::kWorkMs);
    const std::optional<FocusSession> stored = rig.controller->queue()->focusSession("g1");
    QVERIFY(stored);
    QCOMPARE(stored->phase(), QStringLiteral("break"));
    QCOMPARE(stored->rounds(), 1);
    QVERIFY(!t.dirty());

    // A break never adds to the work; its end starts a stopped work phase with the same rounds.
    QVERIFY(waitResult(t.toggle()));
    rig.later(FocusSession::kBreakMs + 1000);
    // The break is overrun by one second, which must not be carried over: the new work phase is
    // stopped and has its full length left.
    t.tick();
    QVERIFY(spinUntil([&] { return !t.busy(); }));
    QCOMPARE(t.session().phase(), QStringLiteral("work"));
    QCOMPARE(t.session().remainingMs(), FocusSession::kWorkMs);
    QCOMPARE(t.session().rounds(), 1);
    QCOMPARE(t.session().workMs(), FocusSession::kWorkMs);
}

// The session was saved as running with 1,000,000 ms left in the phase, and "away" is how long the
// app was closed. Free mode has no phase end, so all 7,200,000 count. A pomodoro counts up to its
// phase end, so the same absence gives 1,000,000 and a stopped break, while 60,000 fits into the
// phase and leaves it running.
void TestFocusTimer::aSessionRunningAtQuitIsAdvancedAtLoad_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<qint64>("away");
    QTest::addColumn<qint64>("work");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("phase");
    QTest::newRow("free: all of it") << "free" << qint64(7'200'000) << qint64(7'200'000) << true << "work";
    QTest::newRow("pomodoro: capped at the phase") << "pomodoro" << qint64(7'200'000) << qint64(1'000'000) << false << "break";
    QTest::newRow("pomodoro: inside the phase") << "pomodoro" << qint64(60'000) << qint64(60'000) << true << "work";
}

void TestFocusTimer::aSessionRunningAtQuitIsAdvancedAtLoad() {
    QFETCH(QString, mode);
    QFETCH(qint64, away);
    QFETCH(qint64, work);
    QFETCH(bool, running);
    QFETCH(QString, phase);
    FocusTimerRig rig;
    // Quit with 1,000,000 ms of the work phase left.
    waitResult(rig.controller->queue()->saveFocusSession(
        "g1", focusStoredSession(mode, true, rig.nowMs(), 0, 1'000'000), 0));
    // The clock moves before a timer exists, so the load is the one step that can account for the
    // absence.
    rig.later(away);
    FocusTimerController &t = rig.open();
    QCOMPARE(t.session().workMs(), work);
    QCOMPARE(t.session().running(), running);
    QCOMPARE(t.session().phase(), phase);
}

// Checks three states that refuse changes one after the other: a running session, a paused one
// with unlogged work, and one with a pending registration. The session must come out of each
// refusal unchanged.
void TestFocusTimer::refusalsLeaveTheSessionAsItWas() {
    FocusTimerRig rig;
    FocusTimerController &t = rig.open();
    // Another group's task, and a task the user may not edit, cannot take the time.
    QVERIFY(!waitResult(t.setTask(QStringLiteral("t3"))));
    QVERIFY(!waitResult(t.setTask(QStringLiteral("t2"))));
    QVERIFY(waitResult(t.setTask(QStringLiteral("t1"))));
    QVERIFY(waitResult(t.toggle()));
    QVERIFY(!waitResult(t.setMode(QStringLiteral("pomodoro"))));
    QVERIFY(!waitResult(t.setTask(QString())));
    rig.later(90'000);
    // Pausing does not lift the refusals: 90,000 ms are still unlogged, and changing the mode or
    // dropping the task would leave them without an owner. reset(false) refuses for the same
    // reason, where reset(true) would discard them.
    QVERIFY(waitResult(t.toggle()));
    QVERIFY(!waitResult(t.setMode(QStringLiteral("pomodoro"))));
    QVERIFY(!waitResult(t.reset(false)));
    QVERIFY(!waitResult(t.setTask(QString())));
    QCOMPARE(t.session().mode(), QStringLiteral("free"));
    QCOMPARE(t.session().workMs(), 90'000);
    QCOMPARE(t.session().taskId(), QStringLiteral("t1"));

    // A pending registration blocks everything, and the clock stands still.
    rig.server.pause();
    QVERIFY(waitResult(t.registerTime()));
    QVERIFY(t.hasPendingRecord());
    QVERIFY(!t.canRegister());
    // Taken after registerTime, which has already moved the work into the registration, so the
    // comparison below is against the emptied session.
    const FocusSession before = t.session();
    QVERIFY(!waitResult(t.toggle()));
    QVERIFY(!waitResult(t.reset(true)));
    QVERIFY(!waitResult(t.setMode(QStringLiteral("pomodoro"))));
    QVERIFY(!waitResult(t.setTask(QString())));
    QVERIFY(!waitResult(t.flush()));
    rig.later(60'000);
    t.tick();
    QCOMPARE(t.session(), before);
    QVERIFY(rig.server.resume());

    // reset(true) discards unlogged work once nothing is pending.
    FocusTimerRig other;
    // A new rig is needed because the registration pending in the first one blocks even
    // reset(true).
    FocusTimerController &u = other.open();
    other.workOn(u, 5000);
    QVERIFY(waitResult(u.reset(true)));
    QCOMPARE(u.session().workMs(), 0);
}

void TestFocusTimer::ticksNeverWriteTheJournal() {
    FocusTimerRig rig;
    FocusTimerController &t = rig.open();
    QVERIFY(waitResult(t.setTask(QStringLiteral("t1"))));
    QVERIFY(waitResult(t.toggle()));
    // Read after the task is set and the session started, since those actions save the session and
    // would blur the count.
    const int before = rig.store->journalWrites;
    for (int i = 0; i < 60; ++i) {
        rig.later(1000);
        t.tick();
    }
    QCOMPARE(rig.store->journalWrites - before, 0);
    QCOMPARE(t.session().workMs(), 60'000);
    // The sixty seconds exist in memory alone until a flush; dirty() tells that the stored session
    // is behind. One flush then covers all sixty ticks with a single journal write.
    QVERIFY(t.dirty());
    QVERIFY(waitResult(t.flush()));
    QCOMPARE(rig.store->journalWrites - before, 1);
}

void TestFocusTimer::aStaleOrReturningTimerReadsTheStoredSessionAgain() {
    FocusTimerRig rig;
    FocusTimerController &t = rig.open();
    rig.workOn(t, 4000);
    // A second window's timer of the same group saves after it.
    FocusTimerController other(*rig.controller, QStringLiteral("g1"), &rig.demoQueues);
    // Loaded after the first timer's work was saved, so this copy also has the 4,000 ms, which is
    // why the mode change is refused.
    waitResult(other.load());
    QVERIFY(waitResult(other.setMode(QStringLiteral("free"))) == false); // unlogged work keeps the mode
    // Stores a newer, emptied session, while the first timer still holds its copy with 4,000 ms.
    QVERIFY(waitResult(other.reset(true)));
    // Started before a tick showed that copy, the first timer builds on it instead of failing the
    // version check and dropping the start.
    QVERIFY(waitResult(t.toggle()));
    QVERIFY(!t.message());
    QVERIFY(t.session().running());
    // Zero rather than 4,000 shows that the start was made on the stored session and did not bring
    // the discarded work back.
    QCOMPARE(t.session().workMs(), 0);
    // The second window counts the running session from its next tick on.
    rig.later(3000);
    // A single tick does both: it takes over the session that the first timer started and counts
    // the 3,000 ms since that start.
    other.tick();
    QVERIFY(other.session().running());
    QCOMPARE(other.session().version(), t.session().version());
    QCOMPARE(other.session().workMs(), 3000);

    // The group leaves the workspace and comes back: the timer reads the stored session again.
    std::vector<TaskGroup> groups = rig.controller->data().groups.toVector();
    const std::vector<TaskGroup> all = groups;
    // Takes out g1, the first group the server lists, on which both timers are open.
    groups.erase(groups.begin());
    rig.controller->data().groups = groups;
    // Assigning the data tells nobody, so without this call the timer would not notice that its
    // group has gone.
    rig.controller->notifyListeners();
    QCOMPARE(t.session(), FocusTimerController::defaultSession());
    QVERIFY(!waitResult(t.toggle()));
    rig.controller->data().groups = all;
    rig.controller->notifyListeners();
    // The stored session is read again asynchronously, so the test waits for the end of the load.
    // It is still running, because losing the group did not stop the stored copy.
    QVERIFY(spinUntil([&] { return !t.loading() && t.session().running(); }));
    QVERIFY(waitResult(t.toggle()));
}

void TestFocusTimer::registeringSendsTheProtocolFormAndSettlesByItsReceipt() {
    FocusTimerRig rig;
    FocusTimerController &t = rig.open();
    rig.workOn(t, 90'000);
    QVERIFY(t.canRegister());
    // The client makes up the operation id, so the answer cannot be scripted beforehand: the
    // handler reads the id from the request and echoes it in the receipt. Other paths go on to the
    // account.
    rig.server.setDefaultHandler([&](const RecordedRequest &r) {
        if (r.path() == "/api/tasks/t1/time") {
            const Json body = bodyOf(r);
            return focusOk(focusAppliedReceipt(QString::fromStdString(body["operationId"].get<std::string>()), 90'000));
        }
        return rig.account.answer(r);
    });
    // Counted beforehand because signing in has already fetched the list; a higher count
    // afterwards shows that settling the registration refreshed the tasks.
    const int refreshesBefore = rig.sent("GET", "/api/tasks").size();
    QVERIFY(waitResult(t.registerTime()));
    const QList<RecordedRequest> posts = rig.sent("POST", "/api/tasks/t1/time");
    QCOMPARE(posts.size(), 1);
    const Json body = bodyOf(posts.front());
    QCOMPARE(body["groupId"], Json("g1"));
    QCOMPARE(body["deltaMs"], Json(90'000));
    QVERIFY(!rig.registration());
    QVERIFY(!t.hasPendingRecord());
    QCOMPARE(t.session().workMs(), 0);
    QVERIFY(!t.session().running());
    QVERIFY(rig.sent("GET", "/api/tasks").size() > refreshesBefore);
    QVERIFY(!t.message());
}

void TestFocusTimer::aQueuedRegistrationOfTheOlderFormIsSentByTheNextLoad() {
    FocusTimerRig rig;
    // A registration of the older form, queued by an earlier run that was closed before sending it.
    const FocusSession saved = waitResult(rig.controller->queue()->saveFocusSession(
        "g1", focusStoredSession(QStringLiteral("free"), false, 0, 7000).copy(std::nullopt, std::nullopt, std::nullopt,
                                                                          std::nullopt, std::nullopt, QStringLiteral("t1")),
        0));
    // Put straight into the queue, past the timer, with true for the older form. Here the base and
    // the worked time are sent as one new total.
    waitResult(rig.controller->queue()->enqueueFocusTime("g1", "t1", "u1", 100, saved, true));
    rig.answer("/api/tasks/t1", focusOk(Json{{"id", "t1"}, {"userId", "u1"}, {"timerElapsed", 7100}}));
    FocusTimerController &t = rig.open();
    // The load starts the send but does not promise its end, so the test waits until the queue no
    // longer holds the registration.
    QVERIFY(spinUntil([&] { return !rig.registration(); }));
    const QList<RecordedRequest> puts = rig.sent("PUT", "/api/tasks/t1");
    QCOMPARE(puts.size(), 1);
    // The total is the base of 100 plus 7,000 worked. The expected old value goes with it, so that
    // a server whose time has changed since can refuse instead of overwriting it.
    QCOMPARE(bodyOf(puts.front()), (Json{{"timerElapsed", 7100}, {"expectedFields", {{"timerElapsed", 100}}}}));
    QVERIFY(spinUntil([&] { return !t.busy(); }));
    QVERIFY(!t.message());
}

// What the client can know decides the phase. An unreachable server got nothing, so the
// registration stays queued and can be sent again. After a dropped connection the server may have
// applied it, hence uncertain. 403 and 404 both give denied, but the first takes away the edit
// right and the second the task itself. 409 and 422 both give conflict and differ in the message.
void TestFocusTimer::everyEndOfASendKeepsTheTimeReachable_data() {
    QTest::addColumn<int>("status");      // 0: connection refused, -1: dropped after the request
    QTest::addColumn<int>("phase");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("editable");   // the task keeps its local edit right
    QTest::addColumn<bool>("listed");     // the task is still in the list
    QTest::newRow("409") << 409 << int(PendingPhase::conflict) << "The log needs review." << true << true;
    QTest::newRow("403") << 403 << int(PendingPhase::denied) << "Time pending review." << false << true;
    QTest::newRow("404") << 404 << int(PendingPhase::denied) << "Time pending review." << false << false;
    QTest::newRow("unreachable") << 0 << int(PendingPhase::queued) << "Time pending review." << true << true;
    QTest::newRow("dropped") << -1 << int(PendingPhase::uncertain) << "Time pending review." << true << true;
    QTest::newRow("422") << 422 << int(PendingPhase::conflict) << "Time pending review." << true << true;
}

void TestFocusTimer::everyEndOfASendKeepsTheTimeReachable() {
    QFETCH(int, status);
    QFETCH(int, phase);
    QFETCH(QString, message);
    QFETCH(bool, editable);
    QFETCH(bool, listed);
    FocusTimerRig rig;
    FocusTimerController &t = rig.open();
    rig.workOn(t, 5000);
    if (status > 0) rig.answer("/api/tasks/t1/time", AccountServer::fail(status));
    if (status < 0) rig.answer("/api/tasks/t1/time", FakeResponse::dropConnection());
    if (status == 0) rig.server.pause();
    // True in each row, even for a refusal: the result says that the time was recorded here, not
    // that the server took it.
    QVERIFY(waitResult(t.registerTime()));
    QVERIFY(rig.registration());
    QCOMPARE(int(rig.registration()->phase()), phase);
    QCOMPARE(*t.message(), message);
    // The work now lives in the registration, so the session is empty; keeping it in both places
    // would let it be logged twice.
    QCOMPARE(t.session().workMs(), 0);
    QVERIFY(t.hasPendingRecord());
    const auto task = std::find_if(rig.controller->tasks().begin(), rig.controller->tasks().end(),
                                   [](const TaskItem &x) { return x.id() == u"t1"; });
    QCOMPARE(task != rig.controller->tasks().end(), listed);
    // The iterator points at a task just when it is listed; in the 404 row it is the end of the
    // list and must not be dereferenced.
    if (listed) QCOMPARE(rig.controller->canEditTask(*task), editable);
    // Without its task here, the registration is settled through the private review.
    QCOMPARE(t.pendingOperation().has_value(), editable && listed);

    if (status == 0) {
        // Sent once the server answers again, by the next load of the timer.
        QVERIFY(rig.server.resume());
        rig.server.setDefaultHandler([&](const RecordedRequest &r) {
            if (r.path() == "/api/tasks/t1/time")
                return focusOk(focusAppliedReceipt(QString::fromStdString(bodyOf(r)["operationId"].get<std::string>()), 5000));
            return rig.account.answer(r);
        });
        // The old timer goes first, so that the load of the new one is what sends the
        // registration.
        rig.timer.reset();
        rig.open();
        QVERIFY(spinUntil([&] { return !rig.registration(); }));
        // The attempt made while the server was paused never arrived there, so the one request
        // counted is the one from this load.
        QCOMPARE(rig.sent("POST", "/api/tasks/t1/time").size(), 1);
        return;
    }
    if (status == 422) {
        // Refused for good: the review offers the time back, and resolving returns it.
        const QString opId = rig.registration()->id();
        rig.answer("/api/task-time/" + opId.toUtf8(), focusOk(focusStatusAnswer(opId, 5000, "cancelled")));
        rig.answer("/api/tasks/t1", focusOk(Json{{"id", "t1"}, {"userId", "u1"}, {"timerElapsed", 100}}));
        QVERIFY(waitResult(t.review()));
        QVERIFY(t.reviewReady());
        QCOMPARE(*t.receiptStatus(), QStringLiteral("cancelled"));
        // review() reads the receipt and resolve() asks the server to cancel, at a separate path.
        // The time is handed back after the server has answered that it is cancelled.
        rig.answer("/api/task-time/" + opId.toUtf8() + "/cancel", focusOk(focusStatusAnswer(opId, 5000, "cancelled")));
        QVERIFY(waitResult(t.resolve()));
        QCOMPARE(t.session().workMs(), 5000);
        QVERIFY(!t.hasPendingRecord());
    }
}

// A registration whose send never reached the server stays queued and holds back every other
// write: it goes out on reconnect, on resume and from the dialog, and the refusals meanwhile name it.
void TestFocusTimer::aQueuedRegistrationGoesWithoutWaitingForItsBoard_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("reconnect") << "reconnect";
    QTest::newRow("resume") << "resume";
    QTest::newRow("send now") << "send now";
}

void TestFocusTimer::aQueuedRegistrationGoesWithoutWaitingForItsBoard() {
    QFETCH(QString, how);
    FocusTimerRig rig;
    FocusTimerController &t = rig.open();
    rig.workOn(t, 5000);
    rig.server.pause();
    QVERIFY(waitResult(t.registerTime()));
    QCOMPARE(rig.registration()->phase(), PendingPhase::queued);

    const QString waiting = QStringLiteral(
        "A focus time log is waiting to be sent: other changes wait until it is. It goes out when the connection "
        "returns, or send it now from the focus timer.");
    QCOMPARE(rig.controller->focusTimeWaitingText(), std::optional<QString>(waiting));
    try {
        // The write concerns t2, which has nothing to do with the registration, and it is still
        // held back. The exception must carry the waiting text; a connection error from the paused
        // server would have a different one.
        waitResult(rig.controller->performGuardedAction(QStringLiteral("t2"), QStringLiteral("/api/tasks/t2"),
                                                        Json::object(), QStringLiteral("PUT")));
        QFAIL("a guarded write went out past the waiting registration");
    } catch (const ZidurezException &e) {
        QCOMPARE(e.message(), waiting);
    }

    QVERIFY(rig.server.resume());
    rig.server.setDefaultHandler([&](const RecordedRequest &r) {
        if (r.path() == "/api/tasks/t1/time")
            return focusOk(focusAppliedReceipt(QString::fromStdString(bodyOf(r)["operationId"].get<std::string>()), 5000));
        return rig.account.answer(r);
    });
    if (how == u"send now") {
        QVERIFY(t.canSendNow());
        QVERIFY(waitResult(t.sendNow()));
    } else {
        // With the timer gone, the controller has to send the registration by itself, either in
        // its refresh or when the app resumes.
        rig.timer.reset(); // the board is closed
        if (how == u"reconnect") {
            waitResult(rig.controller->refresh());
        } else {
            // Goes through Paused first so that Resumed is a real change of state.
            rig.controller->didChangeAppLifecycleState(zengine::AppLifecycleState::Paused);
            rig.controller->didChangeAppLifecycleState(zengine::AppLifecycleState::Resumed);
        }
    }
    QVERIFY(spinUntil([&] { return !rig.registration(); }));
    QCOMPARE(rig.sent("POST", "/api/tasks/t1/time").size(), 1);
    QVERIFY(!rig.controller->focusTimeWaitingText());
}

void TestFocusTimer::reviewFindsEachReceiptStatus_data() {
    QTest::addColumn<QString>("status");
    QTest::newRow("prepared") << "prepared";
    QTest::newRow("cancelled") << "cancelled";
    QTest::newRow("missing") << "missing";
    QTest::newRow("applied") << "applied";
}

void TestFocusTimer::reviewFindsEachReceiptStatus() {
    QFETCH(QString, status);
    FocusTimerRig rig;
    FocusTimerController &t = rig.open();
    rig.workOn(t, 5000);
    // The server saw the request but the client got no answer, so just the receipt can tell
    // whether the time was applied.
    rig.answer("/api/tasks/t1/time", FakeResponse::dropConnection());
    QVERIFY(waitResult(t.registerTime()));
    const QString opId = rig.registration()->id();
    QCOMPARE(rig.registration()->phase(), PendingPhase::uncertain);
    // 5,100 is the base plus the 5,000 worked, as if the time had arrived, and it is the same in
    // each row. Still, the receipt alone decides: with any status but "applied" the registration
    // stays pending, although the total fits.
    rig.answer("/api/tasks/t1", focusOk(Json{{"id", "t1"}, {"userId", "u1"}, {"timerElapsed", 5100}}));
    const QByteArray receiptPath = "/api/task-time/" + opId.toUtf8();
    // A 404 for the receipt is an answer, not a failed review: it reads as "missing" and still
    // leaves a decision to make.
    if (status == u"missing") rig.answer(receiptPath, AccountServer::fail(404));
    else if (status == u"applied") rig.answer(receiptPath, focusOk(focusAppliedReceipt(opId, 5000)));
    else rig.answer(receiptPath, focusOk(focusStatusAnswer(opId, 5000, status.toUtf8().constData())));
    QCOMPARE(t.message(), std::optional<QString>(QStringLiteral("Time pending review.")));
    QVERIFY(waitResult(t.review()));
    QCOMPARE(*t.receiptStatus(), status);
    if (status == u"applied") {
        // Settled: nothing is pending review any more, and the send's message goes with it.
        QVERIFY(!t.hasPendingRecord());
        QVERIFY(!t.reviewReady());
        QVERIFY2(!t.message(), qPrintable(t.message().value_or(QString())));
        return;
    }
    QVERIFY(t.reviewReady());
    QCOMPARE(t.message(), std::optional<QString>(QStringLiteral("Time pending review.")));
    QCOMPARE(*t.remoteTimerElapsed(), Json(5100));
}

void TestFocusTimer::aReviewMadeStaleIsNotReady() {
    FocusTimerRig rig;
    FocusTimerController &t = rig.open();
    rig.registerUnsent(t, 5000);
    // The server stopped taking focus registrations, so no retry or refresh sends this one while the
    // review reads it, however slow the machine.
    rig.answer("/api/client-capabilities", AccountServer::ok(focusTimerCapabilities(false)));
    // Still queued: the registration reads "unsent" (the server is asked only for the refresh and the task).
    rig.server.clearRequests();
    QVERIFY(waitResult(t.review()));
    QCOMPARE(*t.receiptStatus(), QStringLiteral("unsent"));
    QCOMPARE(rig.sent("GET", "/api/task-time/" + rig.registration()->id().toUtf8()).size(), 0);
    QVERIFY(t.reviewReady());
    // A task event (or any local change) between the read and the decision makes it stale.
    ++rig.controller->realtime().taskEventGeneration;
    QVERIFY(!t.reviewReady());
    // The refused decision changes nothing: the registration stays, and a new review can be made
    // against the current state.
    QVERIFY(!waitResult(t.resolve()));
    QVERIFY(t.hasPendingRecord());
}

void TestFocusTimer::resolvingAQueuedRegistrationReturnsItsTime() {
    FocusTimerRig rig;
    FocusTimerController &t = rig.open();
    rig.registerUnsent(t, 5000);
    // The server stopped taking focus registrations meanwhile, so nothing sends this one on the
    // refresh: it stays queued, and its time can be handed back.
    rig.answer("/api/client-capabilities", AccountServer::ok(focusTimerCapabilities(false)));
    QCOMPARE(t.message(), std::optional<QString>(QStringLiteral("Time pending review.")));
    QVERIFY(waitResult(t.review()));
    // The status goes from "unsent" to "cancelled", and the 5,000 ms come back to a stopped
    // session, so the clock does not start counting by itself.
    QVERIFY(waitResult(t.resolve()));
    QCOMPARE(*t.receiptStatus(), QStringLiteral("cancelled"));
    QCOMPARE(t.session().workMs(), 5000);
    QVERIFY(!t.session().running());
    QVERIFY(!t.hasPendingRecord());
    QVERIFY2(!t.message(), qPrintable(t.message().value_or(QString())));
    QVERIFY(!t.canRegister()); // until the server takes registrations again
}

void TestFocusTimer::resolvingAnAppliedRegistrationSaysSo() {
    FocusTimerRig rig;
    FocusTimerController &t = rig.open();
    rig.workOn(t, 5000);
    rig.answer("/api/tasks/t1/time", FakeResponse::dropConnection());
    QVERIFY(waitResult(t.registerTime()));
    const QString opId = rig.registration()->id();
    rig.answer("/api/tasks/t1", focusOk(Json{{"id", "t1"}, {"userId", "u1"}, {"timerElapsed", 100}}));
    // The review sees "prepared", so it offers the time back. The server's state can still change
    // before the decision, which is what the next answer plays out.
    rig.answer("/api/task-time/" + opId.toUtf8(), focusOk(focusStatusAnswer(opId, 5000, "prepared")));
    QVERIFY(waitResult(t.review()));
    // Applied by the server meanwhile: the cancellation answers with its receipt.
    rig.answer("/api/task-time/" + opId.toUtf8() + "/cancel", focusOk(focusAppliedReceipt(opId, 5000)));
    QVERIFY(waitResult(t.resolve()));
    QCOMPARE(*t.receiptStatus(), QStringLiteral("applied"));
    QCOMPARE(*t.message(), QStringLiteral("The time was already logged, so it wasn't returned to the session."));
    // Returning the 5,000 ms here would count them twice, since the server's receipt shows them as
    // logged.
    QCOMPARE(t.session().workMs(), 0);
    QVERIFY(!t.hasPendingRecord());
}

// Each row is one request and the answer expected for it: JSON text for a success, or the status
// and message for a refusal. task-1 starts without a logged time, so a null base fits and a base
// of 7 gives 409.
void TestFocusTimer::theDemoClientAnswersOnlyItsOneRequest_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("outcome");
    const QString put = QStringLiteral("PUT");
    QTest::newRow("first time") << put << "/api/tasks/task-1" << R"({"timerElapsed":1500,"expectedFields":{"timerElapsed":null}})"
                                << R"({"id":"task-1","userId":"demo-user","timerElapsed":1500})";
    QTest::newRow("stale base") << put << "/api/tasks/task-1" << R"({"timerElapsed":1500,"expectedFields":{"timerElapsed":7}})"
                                << "409 The time changed.";
    QTest::newRow("a GET") << "GET" << "/api/tasks/task-1" << "" << "400 Invalid action.";
    QTest::newRow("no body") << put << "/api/tasks/task-1" << "" << "400 Invalid action.";
    // The task is looked up before the method is judged: a GET on an unknown task gives 404, where
    // a GET on task-1 gives 400.
    QTest::newRow("unknown task first") << "GET" << "/api/tasks/nope" << "" << "404 Task unavailable.";
    QTest::newRow("no total") << put << "/api/tasks/task-1" << R"({"expectedFields":{"timerElapsed":null}})"
                              << "400 Invalid action.";
    QTest::newRow("fraction") << put << "/api/tasks/task-1" << R"({"timerElapsed":1.5,"expectedFields":{"timerElapsed":null}})"
                              << "400 Invalid action.";
    QTest::newRow("negative") << put << "/api/tasks/task-1" << R"({"timerElapsed":-4,"expectedFields":{"timerElapsed":null}})"
                              << "400 Invalid action.";
    // The id is percent-decoded before the lookup, so "task%2D1" finds task-1.
    QTest::newRow("encoded id") << put << "/api/tasks/task%2D1" << R"({"timerElapsed":20,"expectedFields":{"timerElapsed":null}})"
                                << R"({"id":"task-1","userId":"demo-user","timerElapsed":20})";
}

void TestFocusTimer::theDemoClientAnswersOnlyItsOneRequest() {
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, body);
    QFETCH(QString, outcome);
    DemoControllerRig rig;
    // Taken before the request as the reference for the comparisons at the end.
    const QString before = focusJsonText(std::find_if(rig.controller->tasks().begin(), rig.controller->tasks().end(),
                                                 [](const TaskItem &x) { return x.id() == u"task-1"; })
                                        ->toJson());
    std::shared_ptr<ZidurezApiClient> api = makeFixtureFocusApi(rig.controller->sharedRepository());
    std::optional<Json> sentBody;
    // An empty column means that no body is sent at all, which is not the same as an empty object.
    if (!body.isEmpty()) sentBody = parseJson(body.toUtf8());
    QString got;
    try {
        got = focusJsonText(waitResult(api->request(method, path, sentBody)));
    } catch (const ZidurezException &e) {
        got = QString::number(*e.status()) + QLatin1Char(' ') + e.message();
        // A refusal by the demo client is definite: it must not read as a request that may have
        // been carried out.
        QVERIFY(!e.outcomeUnknown());
    }
    QCOMPARE(got, outcome);
    // Reads the repository again instead of the controller's list, so the check is on what was
    // stored.
    const Workspace after = waitResult(rig.repo->loadWorkspace());
    for (const TaskItem &task : after.tasks()) {
        if (task.id() != u"task-1") continue;
        Json row = task.toJson();
        if (outcome.startsWith(QLatin1Char('{'))) {
            QCOMPARE(row["timerElapsed"], parseJson(outcome.toUtf8())["timerElapsed"]);
            // Only the time changed: the task keeps its update time.
            row["timerElapsed"] = nullptr;
            Json old = parseJson(before.toUtf8());
            old["timerElapsed"] = nullptr;
            QCOMPARE(row["updatedAt"], old["updatedAt"]);
        } else {
            // After a refusal the whole row must be unchanged, not just its time.
            QCOMPARE(focusJsonText(row), before);
        }
    }
}

void TestFocusTimer::theDemoWorkspaceRegistersThroughItsOwnClientAndQueue() {
    DemoControllerRig rig;
    waitResult(rig.controller->refresh());
    FocusDemoQueues queues;
    auto timer = std::make_unique<FocusTimerController>(*rig.controller, QStringLiteral("group-1"), &queues);
    waitResult(timer->load());
    QVERIFY(timer->hasQueue());
    QVERIFY(!timer->message());
    QVERIFY(waitResult(timer->setTask(QStringLiteral("task-1"))));
    QVERIFY(waitResult(timer->toggle()));
    rig.clock.setNow(DateTime::fromMillisecondsSinceEpoch(rig.clock.now().millisecondsSinceEpoch() + 90'000, true));
    QVERIFY(waitResult(timer->toggle()));
    QVERIFY(timer->canRegister());
    QVERIFY(waitResult(timer->registerTime()));
    // Loads the workspace from the repository on each call, so it shows the stored time and not
    // the controller's copy. The null result stands for a task without time and for one that is
    // not found.
    const auto logged = [&] {
        const Workspace w = waitResult(rig.repo->loadWorkspace());
        for (const TaskItem &t : w.tasks())
            if (t.id() == u"task-1") return t.timerElapsed();
        return Json();
    };
    // The task had no time before, so the total equals the 90,000 ms of this session.
    QCOMPARE(logged(), Json(90'000));
    QVERIFY(!timer->hasPendingRecord());
    QCOMPARE(timer->session().workMs(), 0);

    // Leaving the board and coming back reuses the same queue and the saved session.
    QVERIFY(waitResult(timer->setMode(QStringLiteral("pomodoro"))));
    timer.reset();
    timer = std::make_unique<FocusTimerController>(*rig.controller, QStringLiteral("group-1"), &queues);
    waitResult(timer->load());
    QVERIFY2(timer->hasQueue(), qPrintable(timer->message().value_or(QStringLiteral("-"))));
    QCOMPARE(timer->session().mode(), QStringLiteral("pomodoro"));
    // The second timer found the queue of the first one; a queue of its own would have made this 2
    // and lost the saved mode.
    QCOMPARE(queues.size(), 1);

    // The demo refuses a stale base: the registration stays queued with the emptied session.
    QVERIFY(waitResult(timer->setMode(QStringLiteral("free"))));
    QVERIFY(waitResult(timer->toggle()));
    rig.clock.setNow(DateTime::fromMillisecondsSinceEpoch(rig.clock.now().millisecondsSinceEpoch() + 30'000, true));
    QVERIFY(waitResult(timer->toggle()));
    // Written directly to the repository, so the controller goes on with its old total of 90,000
    // as the base while the stored one is 1.
    waitResult(rig.repo->updateTask(*std::find_if(rig.controller->tasks().begin(), rig.controller->tasks().end(),
                                                 [](const TaskItem &x) { return x.id() == u"task-1"; }),
                                    TaskPatch(Json{{"timerElapsed", 1}})));
    // False here, unlike the failed sends to the server, which answer true. The registration was
    // recorded all the same, so the caller must look at hasPendingRecord() and not treat the time
    // as still being in the session.
    QVERIFY(!waitResult(timer->registerTime()));
    QCOMPARE(*timer->message(), QStringLiteral("Couldn't save the log on this device."));
    QVERIFY(timer->hasPendingRecord());
    QCOMPARE(timer->session().workMs(), 0);
    QVERIFY(waitResult(timer->review()));
    QCOMPARE(*timer->receiptStatus(), QStringLiteral("unsent"));
    QVERIFY(waitResult(timer->resolve()));
    // Just the 30,000 ms of the refused registration come back; the 90,000 logged earlier are not
    // part of it.
    QCOMPARE(timer->session().workMs(), 30'000);
    QVERIFY(!timer->hasPendingRecord());

    // The queue goes with its controller.
    timer.reset();
    rig.controller->dispose();
    // Replacing the controller destroys the old one, and the queue set, which outlives it here,
    // must have dropped its entry by then. The timer was released beforehand because it works on
    // that controller.
    rig.controller = std::make_unique<OpenController>(rig.repo, ZidurezController::Options{});
    QCOMPARE(queues.size(), 0);
}

void TestFocusTimer::privateReviewSettlesARegistrationWhoseTaskIsGone() {
    {
        // The demo workspace keeps no private log.
        DemoControllerRig demo;
        FocusTimePrivateReview review(*demo.controller, QStringLiteral("group-1"));
        waitResult(review.load());
        QCOMPARE(*review.message(), QStringLiteral("The private log isn't available."));
        QVERIFY(!review.operationId());
    }
    FocusTimerRig rig;
    FocusTimerController &t = rig.open();
    rig.workOn(t, 5000);
    // The 404 takes t1 out of the local list, and with it the timer's own way to settle the
    // registration.
    rig.answer("/api/tasks/t1/time", AccountServer::fail(404));
    QVERIFY(waitResult(t.registerTime()));
    QVERIFY(t.hasPendingRecord());
    QVERIFY(!t.pendingOperation()); // the task is gone here

    // Needs the group alone and finds the registration in the queue, so it works without the task.
    // The timer stays open beside it on the same queue, which is how it can see the registration
    // close at the end.
    FocusTimePrivateReview review(*rig.controller, QStringLiteral("g1"));
    waitResult(review.load());
    QVERIFY(!review.message());
    QCOMPARE(*review.durationMs(), 5000);
    const QString opId = *review.operationId();
    rig.answer("/api/task-time/" + opId.toUtf8(), focusOk(focusStatusAnswer(opId, 5000, "prepared")));
    QVERIFY(waitResult(review.review()));
    QVERIFY(review.reviewReady());
    QCOMPARE(*review.receiptStatus(), QStringLiteral("prepared"));
    // The server applied it meanwhile: the time is not returned, and the registration is closed.
    rig.answer("/api/task-time/" + opId.toUtf8() + "/cancel", focusOk(focusAppliedReceipt(opId, 5000)));
    QVERIFY(waitResult(review.returnWork()));
    QCOMPARE(*review.receiptStatus(), QStringLiteral("applied"));
    QCOMPARE(*review.message(), QStringLiteral("The time was already logged, so it wasn't returned to the session."));
    // Closing the registration clears the operation id, so the same time cannot be decided on a
    // second time.
    QVERIFY(!review.operationId());
    QVERIFY(!t.hasPendingRecord());
    QVERIFY(!review.reviewReady());
}

void TestFocusTimer::aRegistrationQueuedAtACrashIsSentOnce() {
    // The test program starts itself again as the child, and this variable tells the two apart.
    // The child's function does not return, so nothing below runs in it.
    if (qEnvironmentVariableIsSet("ZID_FOCUS_CRASH_CHILD")) runFocusCrashChild();
    FakeHttpServer server;
    QVERIFY(server.listen());
    AccountServer account;
    account.overrides.insert("/api/tasks", AccountServer::ok(kFocusTimerTasks));
    account.overrides.insert("/api/groups", AccountServer::ok(R"([{"id":"g1","userId":"u1","title":"G1"}])"));
    account.overrides.insert("/api/client-capabilities", AccountServer::ok(focusTimerCapabilities(true)));
    // Collects the operation id of each registration that reaches the server, from the child as
    // well as from the restarted controller.
    QStringList posted;
    server.setDefaultHandler([&](const RecordedRequest &r) {
        if (r.method == "POST" && r.path() == "/api/tasks/t1/time") {
            const QString opId = QString::fromStdString(bodyOf(r)["operationId"].get<std::string>());
            posted << opId;
            return focusOk(focusAppliedReceipt(opId, 5000));
        }
        return account.answer(r);
    });
    QTemporaryDir folder;
    QVERIFY(folder.isValid());

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZID_FOCUS_CRASH_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("ZID_FOCUS_CRASH_FOLDER"), folder.path());
    env.insert(QStringLiteral("ZID_FOCUS_CRASH_URL"), server.url().toString());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("tst_focus_timer"), QStringLiteral("aRegistrationQueuedAtACrashIsSentOnce")});
    QVERIFY(child.waitForStarted());
    // The child talks to this process's server, so the event loop keeps running while it works.
    QVERIFY(spinUntil([&] { return child.state() == QProcess::NotRunning; }, 60000));
    // A crash exit together with the printed line shows that the child got as far as writing the
    // registration and ended there, not at some earlier failure.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QVERIFY(child.readAllStandardOutput().contains("committed"));
    QVERIFY(posted.isEmpty());

    // Restarted from the same folder: the timer's load sends the registration, once.
    FakeClock clock{DateTime::utc(2024, 1, 1, 10)};
    std::unique_ptr<TestController> controller = focusCrashController(folder.path(), server.url(), clock);
    // Restores the session from the secrets the child left in the folder instead of signing in
    // again.
    waitResult(controller->restoreSession(), 20000);
    QVERIFY(controller->queue());
    QVERIFY(controller->queue()->focusTimeForGroup(QStringLiteral("g1")));
    {
        // The block ends this timer before the next one opens, so the second load meets a
        // registration that is already settled.
        FocusTimerController timer(*controller, QStringLiteral("g1"));
        waitResult(timer.load());
        QVERIFY(spinUntil([&] { return !controller->queue()->focusTimeForGroup(QStringLiteral("g1")); }, 20000));
        QVERIFY(spinUntil([&] { return !timer.busy(); }));
        QCOMPARE(timer.session().workMs(), 0);
    }
    FocusTimerController again(*controller, QStringLiteral("g1"));
    waitResult(again.load());
    // Gives a wrong second send time to arrive. The count below would otherwise be read before
    // such a request could reach the server.
    spinFor(200);
    QCOMPARE(posted.size(), 1);
    endRequestsBeforeClock(server);
    controller->dispose();
}

QTEST_MAIN(TestFocusTimer)
#include "tst_focus_timer.moc"
