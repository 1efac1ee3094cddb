// The shared timer: its state machine, its controller against the server and on the device, its
// sound cues and preferences, and its phase-end notifications.

#include "app/core/fake_clock.h"
#include "app/core/shared_completion.h"
#include "app/data/encrypted_workspace_store.h"
#include "app/data/realtime_stream.h"
#include "app/models/shared_timer.h"
#include "app/platform/local_notifications.h"
#include "app/platform/local_timer_notifications.h"
#include "app/platform/secure_secret_store.h"
#include "app/state/timers/shared_timer_controller.h"
#include "app/state/timers/timer_sound_prefs.h"
#include "app/state/timers/timer_sound_tracker.h"
#include "data/server_test_rig.h"
#include "support/held_prefs_folder.h"
#include "support/task_result.h"

#include <QDBusConnection>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;
using namespace std::chrono_literals;

namespace shared_timer_test {

// The elapsed time of a running record is `accumulatedMs` plus the stretch from `startedAt` to
// now, so `accumulated` stands for what was counted before this stretch. The empty config makes
// the parser fill in its defaults of 25 min of work, 5 min of break and 4 sessions, on which the
// numbers in most tests rest.
Json timerRunningJson(qint64 version, qint64 startedAt, qint64 accumulated = 0, const char *mode = "pomodoro") {
    return Json{{"version", version}, {"mode", mode},       {"status", "running"},
                {"startedAt", startedAt}, {"accumulatedMs", accumulated}, {"config", Json::object()},
                {"taskIds", Json::array()}, {"stopReason", nullptr}};
}

// An idle record has no running stretch, so `startedAt` is null. The version is what the
// controller compares when it chooses between two states, hence it is the parameter that has no
// default.
Json timerIdleJson(qint64 version, const char *mode = "pomodoro") {
    return Json{{"version", version}, {"mode", mode}, {"status", "idle"}, {"startedAt", nullptr},
                {"accumulatedMs", 0}, {"config", Json::object()}, {"taskIds", Json::array()},
                {"stopReason", nullptr}};
}

// This is the reply for tests that go through the real repository over HTTP, so the envelope is
// wrapped by `okBody`. Tests on ScriptedTimerServer hand over the bare object with `timer` and
// `serverNow`, because they take the place of the repository's request function.
QByteArray timerEnvelopeBody(const Json &timer, qint64 serverNow) {
    return okBody(QByteArray::fromStdString(jsonText(Json{{"timer", timer}, {"serverNow", serverNow}})));
}

// Throwing makes a malformed fixture stop the test at once. QVERIFY can't do that here, since it
// leaves with a plain return and this function has a result.
SharedTimerState timerStateOf(const Json &json) {
    const std::optional<SharedTimerState> s = SharedTimerState::parse(json);
    if (!s) throw std::runtime_error("state did not parse");
    return *s;
}

// What the controller hands the desktop: schedules and cancellations in order.
class TimerRecordingNotifications : public LocalNotifications {
public:
    struct Scheduled {
        int id;
        DateTime when;
        QString title;
        QString body;
        TimerNotificationDetails details;
    };
    // The three lists are kept apart because the tests expect different ids in each: `cancelled`
    // gets the whole sweep of a new plan, `unscheduled` the ids of phases that ended while the
    // device slept.
    QList<Scheduled> scheduled;
    QList<int> cancelled;
    QList<int> unscheduled;

    void show(int, const QString &, const QString &, const TimerNotificationDetails &) override {}
    void schedule(int id, DateTime when, const QString &title, const QString &body,
                  const TimerNotificationDetails &details) override {
        scheduled.append({id, when, title, body, details});
    }
    void cancel(int id) override { cancelled.append(id); }
    void unschedule(int id) override { unscheduled.append(id); }
    void cancelAll() override {}
    // Called between the steps of a test, so that the counts compared next belong to the last step
    // alone. Without it the 24 cancellations of the first planning would be added to those of a
    // later pause.
    void clear() {
        scheduled.clear();
        cancelled.clear();
        unscheduled.clear();
    }
    // Keeps the order of the calls, so comparing the result with a list of ids also checks that
    // the phases were scheduled from first to last.
    QList<int> scheduledIds() const {
        QList<int> ids;
        for (const Scheduled &s : scheduled) ids << s.id;
        return ids;
    }
};

// Records cues instead of playing them. A QCoro::Task starts to run at the call and these bodies
// never suspend, so a cue is in `played` as soon as the call returns and can be checked without
// running the event loop.
class TimerRecordingPlayer : public TimerSoundPlayer {
public:
    QList<TimerSound> played;
    // Filled together with `played`, so the same index in both lists describes one call.
    QList<double> volumes;
    int preloads = 0;
    QCoro::Task<> preload() override {
        ++preloads;
        co_return;
    }
    QCoro::Task<> play(TimerSound cue, double volume) override {
        played << cue;
        volumes << volume;
        co_return;
    }
};

// A server whose replies the test gives one by one, or at once with a fixed delay on the clock.
struct ScriptedTimerServer {
    // One request as it arrived, with the completion that will answer it. The completion is
    // shared: the copy taken in `replyLater` ends when the test completes this one.
    struct Call {
        QString method;
        std::optional<Json> body;
        SharedCompletion<Json> answer;
    };
    // The index is the order of arrival from 0, and `answer` and `fail` rely on it. A test has to
    // count each request the controller sends, refreshes included, to pick the right one.
    QList<std::shared_ptr<Call>> calls;
    // Not owned. While it is null, `delay` has no effect and automatic replies take no time.
    FakeClock *clock = nullptr;
    // When set, every call is answered at once with it, after the clock moved by `delay`.
    std::optional<Json> autoReply;
    Duration delay{0};

    // A static coroutine that takes the call by value, so its frame owns what it needs while
    // suspended. A coroutine lambda with captures would read them from the lambda object, which
    // may be gone by the time the answer comes.
    static QCoro::Task<Json> replyLater(std::shared_ptr<Call> call) {
        SharedCompletion<Json> answer = call->answer;
        Json value = co_await answer;
        co_return value;
    }

    SharedTimerController::Request request() {
        // An ordinary lambda that returns the task of `replyLater`, so nothing captured is used
        // after it returns. It does hold `this`, so no request may be made once the server object
        // is gone.
        return [this](QString method, QString, std::optional<Json> body) -> QCoro::Task<Json> {
            auto call = std::make_shared<Call>(Call{method, body, {}});
            // Recorded before any reply, so that `calls` counts requests that are still open or
            // will fail as well as those answered.
            calls.append(call);
            if (autoReply) {
                // The clock has to move before the answer is completed, as the controller measures
                // the round trip on this same clock. With a delay of 400 ms the reply then appears
                // to have taken 400 ms, without real waiting.
                if (clock && delay.count() > 0) clock->advance(delay);
                call->answer.complete(*autoReply);
            }
            return replyLater(call);
        };
    }
    void answer(int i, Json value) { calls[i]->answer.complete(std::move(value)); }
    // Ends the call with an exception that carries the HTTP status, for example 503 for a server
    // that can't be used at the moment.
    void fail(int i, int status) {
        calls[i]->answer.completeWith(ZidurezException(QStringLiteral("no"), status));
    }
};

// Resolves a cue without suspending. For `breakEnd` it gives "/cache/zidurez_timer_break_end.wav",
// since `timerSoundFile` returns the name without folder or extension; no such file has to exist.
QCoro::Task<std::optional<QString>> instantSoundFile(TimerSound cue) {
    co_return QStringLiteral("/cache/") + timerSoundFile(cue) + QStringLiteral(".wav");
}

// Stays suspended until the test completes `gate`, which holds a plan in the middle of looking up
// its sound. The gate is taken by value so that the coroutine frame keeps its own handle on the
// shared completion.
QCoro::Task<std::optional<QString>> gatedSoundFile(SharedCompletion<void> gate, TimerSound cue) {
    co_await gate;
    co_return timerSoundFile(cue);
}

// Member order matters here. `folder` is built from `dir` and `prefs` from `folder`, and
// `controller` comes last so that it is destroyed first, while the clock and the prefs it holds by
// plain pointer still exist.
struct TimerRig {
    FakeClock clock{DateTime::fromMillisecondsSinceEpoch(1'000'000'000)};
    QTemporaryDir dir;
    std::shared_ptr<AppPrefsFolder> folder = std::make_shared<AppPrefsFolder>(dir.path());
    TimerSoundPrefs prefs{folder};
    std::shared_ptr<TimerRecordingNotifications> desktop = std::make_shared<TimerRecordingNotifications>();
    std::shared_ptr<TimerRecordingPlayer> player = std::make_shared<TimerRecordingPlayer>();
    Language language = Language::english;
    std::unique_ptr<SharedTimerController> controller;

    // Without a request the controller has no server to ask and runs on the device alone. The
    // returned reference is valid until the next call, which replaces the controller.
    SharedTimerController &make(std::optional<SharedTimerController::Request> request = std::nullopt,
                                std::optional<WorkspaceSharedTimerStore> store = std::nullopt) {
        SharedTimerController::Options o;
        o.request = std::move(request);
        o.clock = &clock;
        o.notifications = std::make_shared<LocalTimerNotifications>(desktop, instantSoundFile);
        o.store = std::move(store);
        o.player = player;
        o.soundPrefs = &prefs;
        // Read through a callback at each use, so a test can change `language` on a live
        // controller and see the next planning pick it up.
        o.language = [this] { return language; };
        controller = std::make_unique<SharedTimerController>(std::move(o));
        return *controller;
    }
    // A controller that talks to the scriptable HTTP server through the real repository.
    SharedTimerController &makeOver(ServerRig &server, std::optional<WorkspaceSharedTimerStore> store = std::nullopt) {
        // The lambda keeps a plain pointer to the repository, so the ServerRig has to outlive the
        // controller. The tests get this by declaring the ServerRig before the TimerRig.
        HttpZidurezRepository *repo = server.repo.get();
        return make([repo](QString m, QString p, std::optional<Json> b) { return repo->request(m, p, b); },
                    std::move(store));
    }
    qint64 now() const { return clock.now().millisecondsSinceEpoch(); }
    // Runs the event loop without blocking, several times because handling one event may leave
    // work for a later pass. That is enough for the in-memory doubles; what crosses a socket needs
    // `waitForRequests` or a QTRY macro first.
    void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
};

// The private session bus's notification service: records what it is sent.
class FakeTimerNotificationsService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // `replaces` is 0 for a new notification and otherwise the service's id of the one to be
    // replaced.
    struct Sent {
        uint replaces;
        QString summary;
        QVariantMap hints;
    };
    QList<Sent> sent;
    QList<uint> closed;
    // The last id handed out. Tests read it to learn the id the service gave to the newest
    // notification.
    uint next = 0;

public slots:
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    // QtDBus finds this slot by the types of its parameters, so their number and order must stay
    // as in the desktop notification protocol even where a value is unused. A fresh notification
    // gets the next id from 1 upwards; 0 can't be an id because as `replaces` it means "no
    // predecessor".
    uint Notify(const QString &, uint replaces, const QString &, const QString &summary, const QString &,
                const QStringList &, const QVariantMap &hints, int) {
        sent.append({replaces, summary, hints});
        return replaces ? replaces : ++next;
    }
    void CloseNotification(uint id) { closed.append(id); }
};

} // namespace shared_timer_test

using namespace shared_timer_test;

// Qt Test runs the private slots in the order declared, with `initTestCase` first and
// `cleanupTestCase` last. A slot ending in `_data` fills the table for the test of the same name,
// which then runs once for each row and reads it with QFETCH.
class TestSharedTimer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    // state machine
    void parseRecords_data();
    void parseRecords();
    void configValues_data();
    void configValues();
    void positions();
    void phaseEnds();
    void actions();
    void clockTexts_data();
    void clockTexts();
    void wallClockSetBack_data();
    void wallClockSetBack();

    // controller
    void serverWithoutTimerRunsOnTheDevice();
    void postNotFoundAppliesOnTheDevice();
    void conflictShowsMessageAndReads();
    void invalidEnvelopeFallsBack();
    void olderRefreshIgnoredUnlessNotSynced();
    void realtimeVersions();
    void lateReplyAfterDispose();
    void clockOffset();
    void lifecycleRefreshes();

    // sounds
    void trackerCues();
    void soundPrefsFile();
    void soundGates();

    // notifications
    void notificationPlans();
    void notificationPhaseAndTexts();
    void sleepPlansAgain_data();
    void sleepPlansAgain();
    void slowPlanNeverLandsLate();
    void desktopReplaceIdsAndSoundFile();

private:
    QProcess m_bus;
    // Stays false when the daemon is missing or gives no address, in which case the one test that
    // needs a bus is skipped rather than failed.
    bool m_busUp = false;
};

// Starts a session bus of its own, so the D-Bus test can own the notification service's name
// without touching the user's desktop. QDBusConnection::sessionBus keeps the connection it opens
// first, so the address must be in the environment before anything in the process uses it.
void TestSharedTimer::initTestCase() {
    // With `--nofork` the daemon stays this QProcess's child, so `cleanupTestCase` can end it;
    // `--print-address` makes it write the address to standard output.
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (m_bus.waitForStarted(3000) && m_bus.waitForReadyRead(3000)) {
        // The address is printed as a line, and its newline has to go or it would become part of
        // the environment variable.
        const QByteArray address = m_bus.readLine().trimmed();
        m_busUp = !address.isEmpty() && qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }
}

void TestSharedTimer::cleanupTestCase() {
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.terminate();
        m_bus.waitForFinished(2000);
    }
}

// ---- state machine ---------------------------------------------------------------------------------

void TestSharedTimer::parseRecords_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<QString>("expected"); // the record's JSON text when it parses
    // Every accepted record is written back with a full config, also when the input had none.
    // These are 25 min, 5 min and 4 sessions in milliseconds.
    const QString defaultConfig = QStringLiteral(R"("config":{"workMs":1500000,"breakMs":300000,"sessions":4})");
    // A `startedAt` has a meaning just while running. Here the 5 is replaced by null, so a paused
    // timer can't go on counting from an old stretch.
    QTest::newRow("paused drops startedAt")
        << QByteArray(R"({"version":3,"mode":"pomodoro","status":"paused","startedAt":5,"accumulatedMs":10})") << true
        << QStringLiteral(R"({"version":3,"mode":"pomodoro","status":"paused","startedAt":null,"accumulatedMs":10,)") +
               defaultConfig + QStringLiteral(R"(,"taskIds":[],"stopReason":null})");
    // Without its start a running timer has no elapsed time, so the whole record is refused
    // instead of being given a made-up start.
    QTest::newRow("running without startedAt")
        << QByteArray(R"({"version":1,"mode":"pomodoro","status":"running","accumulatedMs":0})") << false << QString();
    QTest::newRow("mode in other case")
        << QByteArray(R"({"version":1,"mode":"Pomodoro","status":"idle","accumulatedMs":0})") << false << QString();
    QTest::newRow("unknown status")
        << QByteArray(R"({"version":1,"mode":"pomodoro","status":"stopped","accumulatedMs":0})") << false << QString();
    // Fractions are cut, not rounded: version 1.7 becomes 1 and 2.9 ms becomes 2. The number 1
    // among the ids is dropped and the two "a" stay, whereas the `setTasks` action does remove
    // duplicates.
    QTest::newRow("task ids keep texts and duplicates")
        << QByteArray(R"({"version":1.7,"mode":"stopwatch","status":"idle","accumulatedMs":2.9,"taskIds":[1,"a","a"],"stopReason":"no-devices"})")
        << true
        << QStringLiteral(R"({"version":1,"mode":"stopwatch","status":"idle","startedAt":null,"accumulatedMs":2,)") +
               defaultConfig + QStringLiteral(R"(,"taskIds":["a","a"],"stopReason":"no-devices"})");
    // A wrong type here spoils the whole record, unlike a wrong type among the task ids, which
    // costs just that entry.
    QTest::newRow("stop reason of another type")
        << QByteArray(R"({"version":1,"mode":"pomodoro","status":"idle","accumulatedMs":0,"stopReason":4})") << false
        << QString();
    QTest::newRow("version beyond the exact range")
        << QByteArray(R"({"version":1e300,"mode":"pomodoro","status":"idle","accumulatedMs":0})") << false << QString();
    // Beyond 2^53 a double no longer holds every integer exactly, and -1e19 doesn't even fit a
    // 64-bit integer, so the range has to be checked before the conversion. The row also shows
    // that the limit holds for negative values.
    QTest::newRow("startedAt beyond 2^53")
        << QByteArray(R"({"version":1,"mode":"pomodoro","status":"running","startedAt":-1e19,"accumulatedMs":0})")
        << false << QString();
    QTest::newRow("not a map") << QByteArray(R"([1,2])") << false << QString();
}

void TestSharedTimer::parseRecords() {
    QFETCH(QByteArray, json);
    QFETCH(bool, parses);
    QFETCH(QString, expected);
    const std::optional<SharedTimerState> s = SharedTimerState::parse(Json::parse(json.toStdString()));
    QCOMPARE(s.has_value(), parses);
    // Compared as text, so the order of the keys and the explicit nulls count as well as the
    // values.
    if (s) QCOMPARE(QString::fromStdString(jsonText(s->toJson())), expected);
}

void TestSharedTimer::configValues_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("work");
    QTest::addColumn<qint64>("rest");
    QTest::addColumn<qint64>("sessions");
    // Out-of-range values move to the nearest limit and don't fall back to the default: 30 s of
    // work becomes 1 min, a break of 20'000'000 ms becomes 1 h, and 0 sessions become 1.
    QTest::newRow("below and above") << QByteArray(R"({"workMs":30000,"breakMs":20000000,"sessions":0})")
                                     << qint64(60'000) << qint64(3'600'000) << qint64(1);
    // Work is limited to 3 h. The keys that are absent take their defaults, 5 min and 4 sessions.
    QTest::newRow("work above") << QByteArray(R"({"workMs":20000000})") << qint64(10'800'000) << qint64(300'000)
                                << qint64(4);
    QTest::newRow("fractions truncate") << QByteArray(R"({"workMs":90000.9,"sessions":12.9})") << qint64(90'000)
                                        << qint64(300'000) << qint64(12);
    // A number of the wrong size is clamped, a value of the wrong type is replaced by the default.
    // So 1e300 gives the 3 h limit, while the text "60000" gives 300'000 and not 60'000.
    QTest::newRow("huge and wrong types") << QByteArray(R"({"workMs":1e300,"breakMs":"60000","sessions":-1e300})")
                                          << qint64(10'800'000) << qint64(300'000) << qint64(1);
    // A config can't fail as a record can: anything that isn't a map gives all the defaults.
    QTest::newRow("not a map") << QByteArray("7") << qint64(1'500'000) << qint64(300'000) << qint64(4);
}

void TestSharedTimer::configValues() {
    QFETCH(QByteArray, json);
    const SharedTimerConfig c = SharedTimerConfig::parse(Json::parse(json.toStdString()));
    QTEST(c.workMs(), "work");
    QTEST(c.breakMs(), "rest");
    QTEST(c.sessions(), "sessions");
}

void TestSharedTimer::positions() {
    const SharedTimerConfig c;
    // 1'500'000 is exactly the end of the first work phase, and a boundary belongs to the phase
    // that begins there: phase 1, the break, with 0 elapsed. The break still counts as session 1.
    PomodoroPosition p = pomodoroPositionAt(c, 1'500'000);
    QCOMPARE(p.phaseIndex, 1);
    QCOMPARE(p.kind, PomodoroPhaseKind::rest);
    QCOMPARE(p.elapsedMs, 0);
    QCOMPARE(p.session, 1);
    // A default run lasts 4 × 25 + 3 × 5 = 115 min, or 6'900'000 ms, as no break follows the last
    // session. At 2 h the position stays on phase 6, the fourth work phase, at its full 25 min.
    p = pomodoroPositionAt(c, 7'200'000);
    QVERIFY(p.finished);
    QCOMPARE(p.phaseIndex, 6);
    QCOMPARE(p.session, 4);
    QCOMPARE(p.elapsedMs, 1'500'000);
    QCOMPARE(p.progress(), 1.0);
    // A negative elapsed time is read as the beginning, so the phase index stays usable.
    QCOMPARE(pomodoroPositionAt(c, -5).phaseIndex, 0);

    // A running run past its end reports finished: start restarts from 0, pause stores the total.
    const SharedTimerState over = timerStateOf(timerRunningJson(2, 0));
    // Started at 0 and asked at 9'000'000, the elapsed time stops at the run's total of 6'900'000.
    QCOMPARE(over.elapsedAt(9'000'000), 6'900'000);
    QVERIFY(over.finishedAt(9'000'000));
    // The stored status is still running at this point, so code that needs to know whether time is
    // passing has to ask `activeAt` and not the status.
    QVERIFY(!over.activeAt(9'000'000));
    QCOMPARE(over.apply(QStringLiteral("start"), Json::object(), 9'000'000)->accumulatedMs(), 0);
    QCOMPARE(over.apply(QStringLiteral("pause"), Json::object(), 9'000'000)->accumulatedMs(), 6'900'000);
}

void TestSharedTimer::phaseEnds() {
    const SharedTimerState run = timerStateOf(timerRunningJson(1, 1000));
    std::vector<PomodoroPhaseEnd> ends = run.upcomingPhaseEnds(1000);
    // Four work phases and the three breaks between them give seven ends.
    QCOMPARE(ends.size(), size_t(7));
    // The ends are wall-clock instants: `startedAt` 1000 plus the length of all phases up to that
    // end, so 25 min for the first and 30 min for the break after it.
    QCOMPARE(ends[0].endsAtMs, 1000 + 1'500'000);
    QCOMPARE(ends[1].endsAtMs, 1000 + 1'800'000);
    QCOMPARE(ends[1].kind, PomodoroPhaseKind::rest);
    QVERIFY(ends[6].last);
    // Phases already over are skipped.
    QCOMPARE(run.upcomingPhaseEnds(1000 + 1'500'000).front().phaseIndex, 1);

    Json one = timerRunningJson(1, 0);
    // With a single session there is no break at all, so the first end is also the last.
    one["config"] = Json{{"sessions", 1}};
    ends = timerStateOf(one).upcomingPhaseEnds(0);
    QCOMPARE(ends.size(), size_t(1));
    QVERIFY(ends[0].last);
    QVERIFY(timerStateOf(timerIdleJson(1)).upcomingPhaseEnds(0).empty());
}

void TestSharedTimer::actions() {
    // Session 2's work at 20 of 25 minutes, work lowered to 15: 14:59 into it.
    const SharedTimerState atTwenty = timerStateOf(timerRunningJson(4, 0, 1'800'000 + 1'200'000));
    // The elapsed time is 50 min, which is 20 min into session 2. With 15 min of work that session
    // begins at 900'000 + 300'000 = 1'200'000, and 20 min no longer fit, so the position is put
    // one second before the phase's end: 1'200'000 + 899'000 = 2'099'000.
    const auto configured =
        atTwenty.apply(QStringLiteral("configure"), Json{{"workMs", 900'000}, {"breakMs", 300'000}, {"sessions", 4}}, 50);
    QVERIFY(configured);
    QCOMPARE(configured->accumulatedMs(), 2'099'000);
    // The stretch so far is folded into `accumulatedMs` and a new one starts at the instant of the
    // action. If `startedAt` stayed at 0, the 50 ms since then would be counted on top of the new
    // position.
    QCOMPARE(configured->startedAt(), std::optional<qint64>(50));
    QCOMPARE(configured->version(), 5);
    // Fewer sessions than the current one: the last work phase, still one second before its end.
    const auto fewer = atTwenty.apply(QStringLiteral("configure"), Json{{"sessions", 1}}, 0);
    // One session leaves phase 0 alone, which starts at 0. The 20 min already spent in the work
    // phase fit its 25 min, so they are kept as they are.
    QCOMPARE(fewer->accumulatedMs(), 1'200'000);
    QCOMPARE(fewer->positionAt(0).phaseIndex, 0);

    // A stopwatch at 10 minutes never goes below 0.
    Json watch = timerIdleJson(1, "stopwatch");
    watch["status"] = "paused";
    watch["accumulatedMs"] = 600'000;
    // 600'000 − 900'000 would be −300'000; the action is accepted and the result is held at 0.
    const auto adjusted = timerStateOf(watch).apply(QStringLiteral("adjust"), Json{{"deltaMs", -900'000}}, 0);
    QCOMPARE(adjusted->accumulatedMs(), 0);
    QVERIFY(!timerStateOf(timerIdleJson(1)).apply(QStringLiteral("adjust"), Json{{"deltaMs", 1000}}, 0));
    // A delta given as text refuses the action. It isn't converted, and it isn't treated as a
    // delta of 0 either, which would raise the version for no change.
    QVERIFY(!timerStateOf(watch).apply(QStringLiteral("adjust"), Json{{"deltaMs", "1000"}}, 0));

    // Refused actions give nothing; reset of an idle timer is accepted.
    const SharedTimerState paused = timerStateOf(watch);
    QVERIFY(!paused.apply(QStringLiteral("pause"), Json::object(), 0));
    // The mode can't change under a running timer, as its elapsed time would then be read by the
    // rules of the other mode.
    QVERIFY(!timerStateOf(timerRunningJson(3, 0)).apply(QStringLiteral("setMode"), Json{{"mode", "stopwatch"}}, 10));
    QVERIFY(!paused.apply(QStringLiteral("fly"), Json::object(), 0));
    // Although nothing visible changes, the accepted reset raises the version from 7 to 8, as
    // every accepted action in these tests does.
    QCOMPARE(timerStateOf(timerIdleJson(7)).apply(QStringLiteral("reset"), Json::object(), 0)->version(), 8);

    // Sixty distinct ids keep the first fifty; a stop reason is cleared by any accepted action.
    Json ids = Json::array();
    for (int i = 0; i < 60; ++i) ids.push_back("t" + std::to_string(i));
    // The list now begins t0, t0, t1. If duplicates were kept, the second entry of the result
    // would be t0, so checking it for t1 below proves that they go before the limit of fifty is
    // reached.
    ids.insert(ids.begin() + 1, "t0");
    Json stopped = timerIdleJson(1);
    stopped["stopReason"] = "no-devices";
    const auto tasks = timerStateOf(stopped).apply(QStringLiteral("setTasks"), Json{{"taskIds", ids}}, 0);
    QCOMPARE(tasks->taskIds().size(), 50);
    QCOMPARE(tasks->taskIds().at(1), QStringLiteral("t1"));
    QVERIFY(!tasks->stopReason());
}

void TestSharedTimer::clockTexts_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("negative") << qint64(-5) << QStringLiteral("00:00");
    // The clock cuts to whole seconds, so 59'999 ms doesn't yet show a full minute.
    QTest::newRow("under a minute") << qint64(59'999) << QStringLiteral("00:59");
    QTest::newRow("minutes") << qint64(247'000) << QStringLiteral("04:07");
    // The hour field appears from one hour on and has no leading zero, while minutes and seconds
    // keep two digits.
    QTest::newRow("one hour") << qint64(3'600'000) << QStringLiteral("1:00:00");
    QTest::newRow("hours") << qint64(3'723'000) << QStringLiteral("1:02:03");
}

void TestSharedTimer::clockTexts() {
    QFETCH(qint64, ms);
    QTEST(formatTimerClock(ms), "text");
}

// A device-only run keeps what it counted when the wall clock is set back before its stretch began.
void TestSharedTimer::wallClockSetBack_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<qint64>("accumulated");
    QTest::addColumn<QString>("action");
    QTest::addColumn<qint64>("expected"); // the elapsed time after the action, at the same instant
    // Running since 10'000'000 with 3 h (stopwatch) or 28 min 20 s (pomodoro, in its first break) counted; now is 10 min earlier.
    QTest::newRow("stopwatch shown") << "stopwatch" << qint64(10'800'000) << "" << qint64(10'800'000);
    QTest::newRow("stopwatch paused") << "stopwatch" << qint64(10'800'000) << "pause" << qint64(10'800'000);
    // The 60'000 of the adjustment is added to the 3 h already counted, which gives 10'860'000.
    QTest::newRow("stopwatch adjusted") << "stopwatch" << qint64(10'800'000) << "adjust" << qint64(10'860'000);
    QTest::newRow("pomodoro shown") << "pomodoro" << qint64(1'700'000) << "" << qint64(1'700'000);
    QTest::newRow("pomodoro paused") << "pomodoro" << qint64(1'700'000) << "pause" << qint64(1'700'000);
}

void TestSharedTimer::wallClockSetBack() {
    QFETCH(QString, mode);
    QFETCH(qint64, accumulated);
    QFETCH(QString, action);
    QFETCH(qint64, expected);
    // Ten minutes before `startedAt`, so the current stretch comes out as −600'000. Added as it
    // is, it would turn the stopwatch's 10'800'000 into 10'200'000; the stretch has to count as 0
    // instead.
    const qint64 now = 10'000'000 - 600'000;
    SharedTimerState state = timerStateOf(timerRunningJson(3, 10'000'000, accumulated, mode.toUtf8().constData()));
    if (!action.isEmpty()) {
        // The same parameters go to both actions; `pause` has no use for `deltaMs` and must not be
        // refused because of it.
        const auto next = state.apply(action, Json{{"deltaMs", 60'000}}, now);
        QVERIFY(next);
        state = *next;
    }
    QCOMPARE(state.elapsedAt(now), expected);
    // 1'700'000 lies in the first break, between 1'500'000 and 1'800'000. Losing the ten minutes
    // would give 1'100'000 and fall back into phase 0.
    if (mode == QLatin1String("pomodoro")) QCOMPARE(state.positionAt(now).phaseIndex, 1);
}

// ---- controller ----------------------------------------------------------------------------------------

void TestSharedTimer::serverWithoutTimerRunsOnTheDevice() {
    // A 404 on the first read means that this server has no timer, and the controller then works
    // on the device and keeps its record in the given store.
    ServerRig server;
    TimerRig rig;
    auto secrets = std::make_shared<MemorySecureSecretStore>();
    auto store = std::make_shared<EncryptedWorkspaceStore>(rig.dir.path() + QStringLiteral("/store"), secrets);
    // The scope ties the record to one server and one user. The test reads it back with the same
    // scope and the fixed slot name "shared-timer-local".
    const WorkspaceScope scope{server.server.url(), QStringLiteral("u1")};
    SharedTimerController &c = rig.makeOver(server, WorkspaceSharedTimerStore(store, scope));
    server.server.enqueueFor("GET", "/api/timer", FakeResponse::json(404, R"({"error":"Not found"})"));
    waitResult(c.start());
    QVERIFY(!c.synced());
    QCOMPARE(rig.player->preloads, 1);
    waitResult(c.act(QStringLiteral("start")));
    QCOMPARE(c.timer().status(), SharedTimerStatus::running);
    QCOMPARE(server.server.requestCount(), 1); // the action never went to the server

    // The record is in the encrypted slot: another store over the same folder reads it back.
    auto reopened = std::make_shared<EncryptedWorkspaceStore>(rig.dir.path() + QStringLiteral("/store"), secrets);
    std::optional<Json> record;
    // Retried because the action's end doesn't promise that the record is already on disk. Each
    // attempt reads the store again.
    QTRY_VERIFY((record = waitResult(reopened->read(scope, QStringLiteral("shared-timer-local")))).has_value());
    QCOMPARE(QString::fromStdString(record->value("status", "")), QStringLiteral("running"));
    // The blank device timer has version 0, so its first accepted action stores 1.
    QCOMPARE(record->value("version", 0), 1);
}

void TestSharedTimer::postNotFoundAppliesOnTheDevice() {
    // Here the read works and the action's POST is what meets the 404, so the controller has a
    // server state in hand when it must switch to the device.
    ServerRig server;
    TimerRig rig;
    SharedTimerController &c = rig.makeOver(server);
    server.server.enqueueFor("GET", "/api/timer", FakeResponse::json(200, timerEnvelopeBody(timerIdleJson(3), rig.now())));
    waitResult(c.start());
    QVERIFY(c.synced());
    QCOMPARE(c.timer().version(), 3);
    server.server.enqueueFor("POST", "/api/timer", FakeResponse::json(404, R"({"error":"Not found"})"));
    waitResult(c.act(QStringLiteral("setMode"), Json{{"mode", "stopwatch"}}));
    QVERIFY(!c.synced());
    QVERIFY(!c.busy());
    // The server's state was not carried over; the action ran on the blank device timer.
    QCOMPARE(c.timer().mode(), SharedTimerMode::stopwatch);
    // The blank timer's version 0 plus one action. Had the server's state been carried over, this
    // would be 4.
    QCOMPARE(c.timer().version(), 1);
    const Json sent = Json::parse(server.server.requests().last().body.toStdString());
    // The action's parameters lie beside `action` and not in an object of their own.
    // `expectedVersion` is the version last read, by which the server can tell that another device
    // was faster.
    QCOMPARE(QString::fromStdString(jsonText(sent)),
             QStringLiteral(R"({"action":"setMode","expectedVersion":3,"mode":"stopwatch"})"));
}

void TestSharedTimer::conflictShowsMessageAndReads() {
    ServerRig server;
    TimerRig rig;
    SharedTimerController &c = rig.makeOver(server);
    server.server.enqueueFor("GET", "/api/timer", FakeResponse::json(200, timerEnvelopeBody(timerIdleJson(3), rig.now())));
    waitResult(c.start());
    // Both replies are queued before the action, because the read that follows a conflict is sent
    // by the controller itself and would otherwise find no answer waiting.
    server.server.enqueueFor("POST", "/api/timer", FakeResponse::json(409, R"({"error":"Version"})"));
    server.server.enqueueFor("GET", "/api/timer",
                             FakeResponse::json(200, timerEnvelopeBody(timerRunningJson(5, rig.now()), rig.now())));
    waitResult(c.act(QStringLiteral("start")));
    QCOMPARE(c.error(), std::optional<QString>(QStringLiteral("Another device changed the timer.")));
    // The third request is the new read. It is waited for separately, since the end of the action
    // doesn't mean that this read has been answered.
    QVERIFY(server.server.waitForRequests(3));
    QTRY_COMPARE(c.timer().version(), 5);
    QCOMPARE(server.server.requests().at(2).method, QByteArray("GET"));
    QCOMPARE(server.server.requestCount(), 3); // not retried

    // Any other failure has its own message; the state held stays.
    server.server.enqueueFor("POST", "/api/timer", FakeResponse::json(500, R"({"error":"boom"})"));
    // The read after the failed action fails as well. While synced, a 500 leaves both the state
    // and the synced flag alone, unlike the 404 on a POST, which moves the timer to the device.
    server.server.enqueueFor("GET", "/api/timer", FakeResponse::json(500, R"({"error":"boom"})"));
    waitResult(c.act(QStringLiteral("pause")));
    QCOMPARE(c.error(), std::optional<QString>(QStringLiteral("Couldn't update the timer.")));
    QVERIFY(server.server.waitForRequests(5));
    rig.settle();
    QVERIFY(c.synced());
    QCOMPARE(c.timer().version(), 5);
}

void TestSharedTimer::invalidEnvelopeFallsBack() {
    ServerRig server;
    TimerRig rig;
    SharedTimerController &c = rig.makeOver(server);
    server.server.enqueueFor("GET", "/api/timer", FakeResponse::json(200, timerEnvelopeBody(timerRunningJson(2, 0), rig.now())));
    waitResult(c.start());
    QVERIFY(c.synced());
    // A reply that arrives but is no envelope switches to the device even while synced.
    server.server.enqueueFor("GET", "/api/timer", FakeResponse::json(200, okBody(R"({"timer":"nope","serverNow":1})")));
    waitResult(c.refresh());
    QVERIFY(!c.synced());
    // Version 0 is the blank device timer. The running state read before must not go on as a local
    // one, because the server may still hold that run.
    QCOMPARE(c.timer().version(), 0); // blanked, not the server's running state
    QCOMPARE(c.clockOffsetMs(), 0);
}

void TestSharedTimer::olderRefreshIgnoredUnlessNotSynced() {
    TimerRig rig;
    ScriptedTimerServer server;
    SharedTimerController &c = rig.make(server.request());
    // The task is kept rather than awaited at once. A QCoro::Task runs up to its first suspension
    // when called, so the request is already in `calls` and can be answered on the next line.
    auto first = c.refresh();
    server.answer(0, Json{{"timer", timerIdleJson(9)}, {"serverNow", rig.now()}});
    waitResult(first);
    QCOMPARE(c.timer().version(), 9);
    auto second = c.refresh();
    // Version 4 is below the 9 in hand, as when a slow read is overtaken by something newer.
    // Taking it would move the timer back in time.
    server.answer(1, Json{{"timer", timerIdleJson(4)}, {"serverNow", rig.now()}});
    waitResult(second);
    QCOMPARE(c.timer().version(), 9);

    // Not synced when the reply came: the server's state replaces the device's, older or not.
    TimerRig other;
    ScriptedTimerServer otherServer;
    SharedTimerController &d = other.make(otherServer.request());
    auto fallback = d.refresh();
    // A 503 before any successful read leaves nothing to keep, so the timer falls back to the
    // device.
    otherServer.fail(0, 503);
    waitResult(fallback);
    QVERIFY(!d.synced());
    waitResult(d.act(QStringLiteral("start")));
    waitResult(d.act(QStringLiteral("pause")));
    // Start and pause were applied locally, one version each. Neither sent a request, which is why
    // the next refresh is call 1.
    QCOMPARE(d.timer().version(), 2);
    auto later = d.refresh();
    otherServer.answer(1, Json{{"timer", timerIdleJson(1)}, {"serverNow", other.now()}});
    waitResult(later);
    QVERIFY(d.synced());
    // Device and server count versions separately, so the device's 2 can't be compared with the
    // server's 1. Comparing them would keep the timer cut off from the server.
    QCOMPARE(d.timer().version(), 1);
}

void TestSharedTimer::realtimeVersions() {
    TimerRig rig;
    ScriptedTimerServer server;
    SharedTimerController &c = rig.make(server.request());
    auto first = c.refresh();
    server.answer(0, Json{{"timer", timerIdleJson(3)}, {"serverNow", rig.now()}});
    waitResult(first);
    QSignalSpy spy(&c, &SharedTimerController::changed);
    // The same version as the one held, with other content. It is ignored without a signal, which
    // also covers the echo of a change made here.
    c.applyRemote(ApiEvent{QStringLiteral("timer:updated"), Json{{"timer", timerRunningJson(3, rig.now())}}, std::nullopt});
    QCOMPARE(spy.size(), 0);
    QCOMPARE(c.timer().status(), SharedTimerStatus::idle);
    // A newer start made elsewhere a moment ago replaces the state and sounds.
    c.applyRemote(
        ApiEvent{QStringLiteral("timer:updated"), Json{{"timer", timerRunningJson(4, rig.now() - 2000)}}, std::nullopt});
    QCOMPARE(c.timer().version(), 4);
    // The start is 2 s old, inside the 5 s in which a start learned from elsewhere still sounds.
    QCOMPARE(rig.player->played, QList<TimerSound>{TimerSound::sessionStart});
    QVERIFY(c.tickerRunning());
    c.applyRemote(ApiEvent{QStringLiteral("timer:updated"), Json{{"timer", "broken"}}, std::nullopt});
    QCOMPARE(c.timer().version(), 4);
    // The stream's greeting reads the server again.
    c.applyRemote(ApiEvent{QStringLiteral("connected"), std::nullopt, std::nullopt});
    // The first refresh and the one caused by the greeting. The second is left unanswered, since
    // here it matters just that it was sent.
    QCOMPARE(server.calls.size(), 2);
}

void TestSharedTimer::lateReplyAfterDispose() {
    TimerRig rig;
    ScriptedTimerServer server;
    SharedTimerController &c = rig.make(server.request());
    auto first = c.refresh();
    server.answer(0, Json{{"timer", timerIdleJson(1)}, {"serverNow", rig.now()}});
    waitResult(first);
    auto acting = c.act(QStringLiteral("start"));
    QVERIFY(c.busy());
    // A second action while one is in flight is dropped.
    waitResult(c.act(QStringLiteral("reset")));
    QCOMPARE(server.calls.size(), 2);
    // Call 2, after the action's call 1. With both still open, `dispose` is tried against a late
    // action reply and a late read reply.
    auto reading = c.refresh();
    QSignalSpy spy(&c, &SharedTimerController::changed);
    c.dispose();
    // Versions 2 and 3 are both newer than the 1 in hand, so without the check for a disposed
    // controller either of them would be taken over and start the ticker.
    server.answer(1, Json{{"timer", timerRunningJson(2, rig.now())}, {"serverNow", rig.now()}});
    server.answer(2, Json{{"timer", timerRunningJson(3, rig.now())}, {"serverNow", rig.now()}});
    // Both tasks must still come to an end after `dispose`, or their callers would wait for ever.
    waitResult(acting);
    waitResult(reading);
    QCOMPARE(spy.size(), 0);
    QCOMPARE(c.timer().version(), 1);
    QVERIFY(!c.busy());
    QVERIFY(!c.tickerRunning());
}

void TestSharedTimer::clockOffset() {
    TimerRig rig;
    rig.clock.setNow(DateTime::fromMillisecondsSinceEpoch(1000));
    ScriptedTimerServer server;
    server.clock = &rig.clock;
    server.autoReply = Json{{"timer", timerIdleJson(1)}, {"serverNow", 5'000'200}};
    server.delay = 400ms;
    SharedTimerController &c = rig.make(server.request());
    waitResult(c.refresh());
    // The request left at 1000 and the reply came at 1400. The server's time is taken to belong to
    // the middle, 1200, so the offset is 5'000'200 − 1200 = 4'999'000.
    QCOMPARE(c.clockOffsetMs(), 4'999'000);
    QCOMPARE(c.serverNow(), rig.now() + 4'999'000);
    // A slower action reply keeps the offset, a quicker one replaces it.
    server.delay = 600ms;
    server.autoReply = Json{{"timer", timerIdleJson(2)}, {"serverNow", 9'000'000}};
    waitResult(c.act(QStringLiteral("reset")));
    // The shorter the round trip, the less the midpoint can be wrong, so a reply that took 600 ms
    // may not replace the offset found with 400 ms.
    QCOMPARE(c.clockOffsetMs(), 4'999'000);
    server.delay = 300ms;
    server.autoReply = Json{{"timer", timerIdleJson(3)}, {"serverNow", 9'000'000}};
    // Read before the action, because the automatic reply moves the clock while the action runs.
    const qint64 sent = rig.now();
    waitResult(c.act(QStringLiteral("reset")));
    // The midpoint is `sent` + 150. With `sent` at 2000, for example, the offset is 9'000'000 −
    // 2150 = 8'997'850.
    QCOMPARE(c.clockOffsetMs(), 9'000'000 - (sent + sent + 300) / 2);
    QCOMPARE(c.bestRoundTripMs(), std::optional<qint64>(300));
}

void TestSharedTimer::lifecycleRefreshes() {
    TimerRig rig;
    ScriptedTimerServer server;
    server.autoReply = Json{{"timer", timerIdleJson(1)}, {"serverNow", rig.now()}};
    SharedTimerController &c = rig.make(server.request());
    waitResult(c.refresh());
    QCOMPARE(server.calls.size(), 1);
    c.setLifecycle(zengine::AppLifecycleState::Inactive);
    c.setLifecycle(zengine::AppLifecycleState::Resumed);
    // Going inactive for a moment isn't treated as having been away, so coming back sends nothing.
    QCOMPARE(server.calls.size(), 1);
    c.setLifecycle(zengine::AppLifecycleState::Hidden);
    c.setLifecycle(zengine::AppLifecycleState::Resumed);
    rig.settle();
    QCOMPARE(server.calls.size(), 2);
    c.setLifecycle(zengine::AppLifecycleState::Inactive);
    c.setLifecycle(zengine::AppLifecycleState::Resumed);
    // The first return has used up the memory of having been hidden, so this short inactive spell
    // doesn't refresh again.
    QCOMPARE(server.calls.size(), 2);
}

// ---- sounds ---------------------------------------------------------------------------------------------

void TestSharedTimer::trackerCues() {
    const qint64 t0 = 10'000'000;
    // Turns a missing cue into text too, so that a failed comparison prints names instead of enum
    // numbers.
    auto cueText = [](std::optional<TimerSound> cue) { return cue ? timerSoundName(*cue) : QStringLiteral("none"); };

    // A start learned by a realtime event within 5 s sounds; 8 s later it does not.
    for (const auto &[late, expected] : {std::pair{4000, "sessionStart"}, std::pair{8000, "none"}}) {
        TimerSoundTracker tracker;
        // The tracker compares each state with the one before, so this first observation gives it
        // a base. The last argument tells whether the state came live, by a local action or a
        // realtime event, or by polling.
        tracker.observe(timerStateOf(timerIdleJson(1)), t0, false);
        QCOMPARE(cueText(tracker.observe(timerStateOf(timerRunningJson(2, t0)), t0 + late, true)), QString::fromLatin1(expected));
    }

    // Through a default run observed every second: session end at once, break start on the first
    // observation 1.5 s into the break, break end when it is over.
    {
        TimerSoundTracker tracker;
        const SharedTimerState run = timerStateOf(timerRunningJson(1, t0));
        tracker.observe(run, t0, true);
        QStringList heard;
        // Half-second steps, because the break's start is expected at 1'501'500, an instant that
        // steps of a whole second from here would pass over.
        for (qint64 t = t0 + 1'499'000; t <= t0 + 1'801'000; t += 500) {
            if (auto cue = tracker.observe(run, t, true)) heard << timerSoundName(*cue) + u'@' + QString::number(t - t0);
        }
        QCOMPARE(heard, QStringList({QStringLiteral("sessionEnd@1500000"), QStringLiteral("breakStart@1501500"),
                                     QStringLiteral("breakEnd@1800000")}));
        // A device that wakes 10 s after a phase end stays silent.
        TimerSoundTracker away;
        away.observe(run, t0 + 1000, true);
        // 1'810'000 is 10 s after the first break's end at 1'800'000, and the phase has changed
        // since the last observation. The lateness is what keeps it silent.
        QVERIFY(!away.observe(run, t0 + 1'810'000, true));
    }

    // The last session's end plays complete alone.
    {
        Json one = timerRunningJson(1, t0);
        one["config"] = Json{{"sessions", 1}};
        TimerSoundTracker tracker;
        tracker.observe(timerStateOf(one), t0 + 1'400'000, true);
        QCOMPARE(cueText(tracker.observe(timerStateOf(one), t0 + 1'500'500, true)), QStringLiteral("complete"));
        // By 1.5 s after the end an ordinary session would get its break-start cue. There is no
        // break after the last one, so nothing may follow "complete".
        QCOMPARE(cueText(tracker.observe(timerStateOf(one), t0 + 1'502'000, true)), QStringLiteral("none"));
    }

    // A new configuration with the version resets the phase memory without a phase cue.
    {
        TimerSoundTracker tracker;
        tracker.observe(timerStateOf(timerRunningJson(1, t0)), t0 + 1'000, true);
        Json longer = timerRunningJson(2, t0);
        longer["config"] = Json{{"workMs", 60'000}};
        // With 1 min of work, 61 s lies in phase 1, while the last observation was in phase 0. The
        // jump comes with a new version and config and not from time passing, so it must not sound
        // like a session's end.
        QCOMPARE(cueText(tracker.observe(timerStateOf(longer), t0 + 61'000, true)), QStringLiteral("none"));
    }

    // A reset made here sounds; one learned by polling or a server stop for "no-devices" does not.
    for (const auto &[live, reason, expected] :
         {std::tuple{true, false, "stop"}, std::tuple{false, false, "none"}, std::tuple{true, true, "none"}}) {
        TimerSoundTracker tracker;
        tracker.observe(timerStateOf(timerRunningJson(1, t0)), t0 + 1000, true);
        Json idle = timerIdleJson(2);
        if (reason) idle["stopReason"] = "no-devices";
        QCOMPARE(cueText(tracker.observe(timerStateOf(idle), t0 + 2000, live)), QString::fromLatin1(expected));
    }
    // The stopwatch uses its own cues.
    {
        TimerSoundTracker tracker;
        tracker.observe(timerStateOf(timerIdleJson(1, "stopwatch")), t0, true);
        QCOMPARE(cueText(tracker.observe(timerStateOf(timerRunningJson(2, t0, 0, "stopwatch")), t0 + 100, true)),
                 QStringLiteral("stopwatchStart"));
        QCOMPARE(cueText(tracker.observe(timerStateOf(timerIdleJson(3, "stopwatch")), t0 + 200, true)),
                 QStringLiteral("stopwatchStop"));
    }
}

void TestSharedTimer::soundPrefsFile() {
    QTemporaryDir dir;
    auto folder = std::make_shared<HeldPrefsFolder>(dir.path());
    // The volume 1.7 lies above the range and is brought down to 1.0 on loading.
    folder->put(QStringLiteral("timer_sounds.json"), R"({"enabled":false,"volume":1.7,"tick":true})");
    {
        TimerSoundPrefs prefs(folder);
        waitResult(prefs.load());
        QCOMPARE(prefs.enabled(), false);
        QCOMPARE(prefs.volume(), 1.0);
        QCOMPARE(prefs.tick(), true);
        // Every comparison with NaN is false, so a plain clamp would let it through; the setter
        // has to refuse it by itself, and the earlier 1.0 stays.
        prefs.setVolume(std::nan(""));
        QCOMPARE(prefs.volume(), 1.0);
    }
    folder->put(QStringLiteral("timer_sounds.json"), R"({"volume":"0.5"})");
    {
        TimerSoundPrefs prefs(folder);
        waitResult(prefs.load());
        // The text "0.5" isn't converted. It counts as missing and gives the default of 0.7, just
        // as the absent `enabled` gives true.
        QCOMPARE(prefs.volume(), 0.7);
        QCOMPARE(prefs.enabled(), true);
    }
    // A change made while the file is being read wins and is written when the read ends.
    folder->put(QStringLiteral("timer_sounds.json"), R"({"enabled":true,"volume":0.2,"tick":false})");
    {
        TimerSoundPrefs prefs(folder);
        folder->hold();
        auto loading = prefs.load();
        // Made while `hold` keeps the read open, so the file's 0.2 arrives after this change and
        // must not undo it.
        prefs.setVolume(0.4);
        folder->release();
        waitResult(loading);
        // The load ends before the delayed write is sure to be done, so the file can be compared
        // only after `settled`.
        waitResult(prefs.settled());
        QCOMPARE(prefs.volume(), 0.4);
        QCOMPARE(folder->contents(QStringLiteral("timer_sounds.json")),
                 QByteArray(R"({"enabled":true,"volume":0.4,"tick":false})"));
    }
}

void TestSharedTimer::soundGates() {
    TimerRig rig;
    SharedTimerController &c = rig.make();
    waitResult(c.start());
    // A volume of 0 silences everything, the preview included.
    rig.prefs.setVolume(0);
    c.previewSound();
    waitResult(c.act(QStringLiteral("setMode"), Json{{"mode", "stopwatch"}}));
    waitResult(c.act(QStringLiteral("start")));
    QVERIFY(rig.player->played.isEmpty());
    rig.prefs.setVolume(0.5);
    c.previewSound();
    // Exactly one entry, so nothing reached the player while the volume was 0: neither the first
    // preview nor the stopwatch's start.
    QCOMPARE(rig.player->played, QList<TimerSound>{TimerSound::sessionEnd});
    QCOMPARE(rig.player->volumes.last(), 0.5);

    // Ticking alternates while resumed, and stops in any other state.
    rig.player->played.clear();
    rig.prefs.setTick(true);
    // The stopwatch started above is still running, so three seconds give three beats, beginning
    // with a tick.
    rig.clock.advance(3s);
    QCOMPARE(rig.player->played, QList<TimerSound>({TimerSound::tick, TimerSound::tock, TimerSound::tick}));
    c.setLifecycle(zengine::AppLifecycleState::Inactive);
    rig.clock.advance(2s);
    QCOMPARE(rig.player->played.size(), 3);
    // Other cues still play while inactive, not while hidden.
    waitResult(c.act(QStringLiteral("pause")));
    QCOMPARE(rig.player->played.last(), TimerSound::stopwatchPause);
    c.setLifecycle(zengine::AppLifecycleState::Hidden);
    waitResult(c.act(QStringLiteral("start")));
    // Three beats and the pause cue. The start made while hidden added nothing.
    QCOMPARE(rig.player->played.size(), 4);
}

// ---- notifications ----------------------------------------------------------------------------------

void TestSharedTimer::notificationPlans() {
    TimerRig rig;
    SharedTimerController &c = rig.make();
    waitResult(c.start());
    rig.settle();
    // The first planning always goes through, cancelling what an earlier run left.
    QCOMPARE(rig.desktop->cancelled.size(), 24);
    QVERIFY(rig.desktop->scheduled.isEmpty());
    rig.desktop->clear();

    const qint64 started = rig.now();
    waitResult(c.act(QStringLiteral("start")));
    rig.settle();
    // The id is 7300 plus the phase index, so one phase has the same id in every plan and a new
    // plan overwrites the old one.
    QCOMPARE(rig.desktop->scheduledIds(), QList<int>({7300, 7301, 7302, 7303, 7304, 7305, 7306}));
    const auto &first = rig.desktop->scheduled.first();
    QCOMPARE(first.title, QStringLiteral("Session finished"));
    QCOMPARE(first.body, QStringLiteral("How did it go? Take a 5-min break."));
    QCOMPARE(first.when.millisecondsSinceEpoch(), started + 1'500'000);
    // While the app is in front, the first end comes up silently and the later ones carry sounds.
    // This is why a change of lifecycle has to plan again.
    QVERIFY(!first.details.playSound);
    QCOMPARE(rig.desktop->scheduled[1].details.soundFile,
             std::optional<QString>(QStringLiteral("zidurez_timer_break_end.wav")));
    // Phase 1 is the first break, so its end announces session 2.
    QCOMPARE(rig.desktop->scheduled[1].body, QStringLiteral("How did it go? Up next: session 2 of 4."));
    QCOMPARE(rig.desktop->scheduled[6].title, QStringLiteral("Pomodoro complete"));
    // `soundPath` is what the sound-file resolver returned, while `soundFile` is the bare file
    // name with its extension.
    QCOMPARE(rig.desktop->scheduled[6].details.soundPath,
             std::optional<QString>(QStringLiteral("/cache/zidurez_timer_complete.wav")));

    // In the background the first end gets its sound too.
    rig.desktop->clear();
    c.setLifecycle(zengine::AppLifecycleState::Paused);
    rig.settle();
    QCOMPARE(rig.desktop->scheduled.first().details.soundFile,
             std::optional<QString>(QStringLiteral("zidurez_timer_session_end.wav")));
    // Sounds off: the same plan without sounds; an unchanged plan is not scheduled again.
    rig.desktop->clear();
    rig.prefs.setEnabled(false);
    rig.settle();
    QCOMPARE(rig.desktop->scheduled.size(), 7);
    QVERIFY(std::none_of(rig.desktop->scheduled.begin(), rig.desktop->scheduled.end(),
                         [](const auto &s) { return s.details.playSound; }));
    rig.desktop->clear();
    // Two seconds of ticking lead to the same plan, which is compared with the last one and not
    // sent again.
    rig.clock.advance(2s);
    rig.settle();
    QVERIFY(rig.desktop->scheduled.isEmpty());

    // Pausing cancels 7300 … 7323 and schedules nothing.
    waitResult(c.act(QStringLiteral("pause")));
    rig.settle();
    QCOMPARE(rig.desktop->cancelled.size(), 24);
    QCOMPARE(rig.desktop->cancelled.first(), 7300);
    QCOMPARE(rig.desktop->cancelled.last(), 7323);
    QVERIFY(rig.desktop->scheduled.isEmpty());
}

void TestSharedTimer::notificationPhaseAndTexts() {
    TimerRig rig;
    SharedTimerController &c = rig.make();
    waitResult(c.start());
    // The 90 s break is announced as 1 min in the text below, as the minutes are cut and not
    // rounded.
    waitResult(c.act(QStringLiteral("configure"), Json{{"workMs", 60'000}, {"breakMs", 90'000}, {"sessions", 2}}));
    waitResult(c.act(QStringLiteral("start")));
    rig.settle();
    QCOMPARE(rig.desktop->scheduled.first().body, QStringLiteral("How did it go? Take a 1-min break."));

    // Once the first session is over the plan starts at phase 1 and leaves 7300 alone.
    rig.desktop->clear();
    rig.clock.advance(61s);
    rig.settle();
    // The sweep starts at the plan's first phase, so it covers 7301 … 7323, 23 ids. Cancelling
    // 7300 too would take away the notification of the session that has just ended.
    QCOMPARE(rig.desktop->cancelled.first(), 7301);
    QCOMPARE(rig.desktop->cancelled.size(), 23);
    QCOMPARE(rig.desktop->scheduledIds(), QList<int>({7301, 7302}));

    // A language switch reschedules in the new language at the next planning.
    rig.desktop->clear();
    rig.language = Language::spanish;
    // The language alone triggers nothing; this change of state brings about the planning in which
    // the new texts differ from the old ones.
    c.setLifecycle(zengine::AppLifecycleState::Inactive);
    rig.settle();
    QCOMPARE(rig.desktop->scheduled.first().title, QStringLiteral("Descanso terminado"));
    QCOMPARE(rig.desktop->scheduled.first().body, QStringLiteral("¿Cómo te fue? Sigue la sesión 2 de 2."));
    QCOMPARE(rig.desktop->scheduled.last().title, QStringLiteral("Pomodoro completado"));
}

// A suspend stops the relative timers under the plan: the wall clock jumps while the monotonic
// clock stands still. The plan is laid again from the wall clock, and the phases that ended during
// the sleep are not announced late.
void TestSharedTimer::sleepPlansAgain_data() {
    QTest::addColumn<int>("sleepMinutes");
    QTest::addColumn<bool>("viaResume"); // noticed by the return to the front, else by the next tick
    QTest::addColumn<QList<int>>("scheduled");
    QTest::addColumn<qint64>("firstEndMinute");
    QTest::addColumn<QList<int>>("withdrawn");
    const QList<int> all{7300, 7301, 7302, 7303, 7304, 7305, 7306};
    // Asleep from minute 10 of a default run (ends at 25, 30, 55, 60, 85, 90, 115).
    QTest::newRow("within the first session") << 5 << false << all << qint64(25) << QList<int>{};
    // Minute 10 plus 17 is minute 27: the end at 25 has passed, the one at 30 is next, and 7300 is
    // withdrawn so that it can't appear late.
    QTest::newRow("past the first session") << 17 << false << all.mid(1) << qint64(30) << QList<int>{7300};
    QTest::newRow("past a break") << 26 << false << all.mid(2) << qint64(55) << QList<int>{7300, 7301};
    QTest::newRow("past a break, resumed") << 26 << true << all.mid(2) << qint64(55) << QList<int>{7300, 7301};
    // Minute 130 is past the end at 115. With no phase left the plan is empty, so everything goes
    // by the full cancel sweep and nothing is withdrawn one by one.
    QTest::newRow("past the run") << 120 << false << QList<int>{} << qint64(0) << QList<int>{};
}

void TestSharedTimer::sleepPlansAgain() {
    QFETCH(int, sleepMinutes);
    QFETCH(bool, viaResume);
    QFETCH(QList<int>, scheduled);
    QFETCH(qint64, firstEndMinute);
    QFETCH(QList<int>, withdrawn);
    TimerRig rig;
    SharedTimerController &c = rig.make();
    waitResult(c.start());
    const qint64 started = rig.now();
    waitResult(c.act(QStringLiteral("start")));
    rig.clock.advance(std::chrono::minutes(10));
    // The timer must be hidden before the sleep, or the later Resumed wouldn't count as a return.
    // It comes before `clear`, since this change plans again itself.
    if (viaResume) c.setLifecycle(zengine::AppLifecycleState::Hidden);
    rig.settle();
    rig.desktop->clear();

    // `setNow` moves the wall clock alone, which leaves the pending timers where they were;
    // `advance` moves both. That difference is what plays the part of the suspend.
    rig.clock.setNow(rig.clock.now().add(std::chrono::minutes(sleepMinutes)));
    if (viaResume) c.setLifecycle(zengine::AppLifecycleState::Resumed);
    else rig.clock.advance(1s);
    rig.settle();
    QCOMPARE(rig.desktop->scheduledIds(), scheduled);
    if (!scheduled.isEmpty())
        QCOMPARE(rig.desktop->scheduled.first().when.millisecondsSinceEpoch(), started + firstEndMinute * 60'000);
    else
        QCOMPARE(rig.desktop->cancelled.size(), 24);
    QCOMPARE(rig.desktop->unscheduled, withdrawn);
}

void TestSharedTimer::slowPlanNeverLandsLate() {
    auto desktop = std::make_shared<TimerRecordingNotifications>();
    SharedCompletion<void> gate;
    auto slowFiles = [gate](TimerSound cue) { return gatedSoundFile(gate, cue); };
    // The notifier has to await the sound's path before it can schedule, so a second plan can
    // arrive in between.
    LocalTimerNotifications notifications(desktop, slowFiles);
    TimerNotification n;
    n.phaseIndex = 1;
    n.title = QStringLiteral("Session finished");
    n.sound = TimerSound::breakEnd;
    n.at = DateTime::fromMillisecondsSinceEpoch(5000);
    auto started = notifications.replaceAll({n});
    // The newer, empty plan comes while the first still waits at the gate. When the gate opens,
    // the first has to notice that it was overtaken, or a paused timer would still announce a
    // phase end.
    auto paused = notifications.replaceAll({});
    QVERIFY(desktop->scheduled.isEmpty());
    gate.complete();
    waitResult(started);
    waitResult(paused);
    QVERIFY(desktop->scheduled.isEmpty());
    // One sweep over 7300 … 7323, from the empty plan. A plan that starts at phase 1 would have
    // added its own 23.
    QCOMPARE(desktop->cancelled.size(), 24);
    QVERIFY(notifications.initialized());
}

void TestSharedTimer::desktopReplaceIdsAndSoundFile() {
    if (!m_busUp) QSKIP("no dbus-daemon for a private bus");
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY(bus.isConnected());
    FakeTimerNotificationsService service;
    // Taking the well-known name makes this object the notification service for every client of
    // the private bus, the class under test included.
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                               QDBusConnection::ExportAllSlots));
    FakeClock clock;
    auto desktop = std::make_shared<FreedesktopNotifications>(&clock);
    LocalTimerNotifications notifications(desktop, instantSoundFile);
    TimerNotification n;
    n.phaseIndex = 2;
    n.title = QStringLiteral("Break finished");
    n.sound = TimerSound::breakEnd;
    n.at = clock.now().add(std::chrono::minutes(1));
    waitResult(notifications.replaceAll({n}));
    clock.advance(61s);
    // The call crosses the bus, so it arrives some time after the clock has moved and the event
    // loop must run for it.
    QTRY_COMPARE(service.sent.size(), 1);
    QCOMPARE(service.sent[0].hints.value(QStringLiteral("sound-file")).toString(),
             QStringLiteral("/cache/zidurez_timer_break_end.wav"));
    QVERIFY(!service.sent[0].hints.contains(QStringLiteral("sound-name")));
    // The service's id comes back in the reply to Notify. The pause gives it time to arrive, as
    // without the id the next plan couldn't close this notification.
    QTest::qWait(200);
    // A new plan closes the shown notification by the service's own id; a silent one says so.
    n.sound.reset();
    // Already due, yet it is sent when the clock next moves, here by the 1 ms below. The close can
    // thus be checked first, while `service.next` is still the id of the first notification.
    n.at = clock.now();
    waitResult(notifications.replaceAll({n}));
    QTRY_COMPARE(service.closed, QList<uint>{service.next});
    clock.advance(1ms);
    QTRY_COMPARE(service.sent.size(), 2);
    QVERIFY(service.sent[1].hints.value(QStringLiteral("suppress-sound")).toBool());
    // Shown again under the same id, the notification replaces its predecessor.
    QTest::qWait(200);
    // The planned notification had phase index 2 and so the same id. The desktop class has to map
    // that id to the service's own to fill in `replaces`.
    desktop->show(LocalTimerNotifications::kFirstId + 2, QStringLiteral("Break finished"), QString());
    QTRY_COMPARE(service.sent.size(), 3);
    QCOMPARE(service.sent[2].replaces, service.next);
    QVERIFY(bus.unregisterService(QStringLiteral("org.freedesktop.Notifications")));
}

// The include after it brings in the meta-object code for the Q_OBJECT classes defined in this
// source, and it has to stand below their definitions.
QTEST_MAIN(TestSharedTimer)
#include "tst_shared_timer.moc"
