// The AI signals table, its device alerts and the alerts preference.

#include "app/core/fake_clock.h"
#include "app/core/shared_completion.h"
#include "app/platform/ai_signal_notifications.h"
#include "app/platform/local_notifications.h"
#include "app/state/signals/ai_signal_alerts.h"
#include "app/state/signals/ai_signal_prefs.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/data/fixture_repository.h"
#include "app/data/zidurez_exception.h"
#include "app/state/signals/task_signals.h"
#include "data/server_test_rig.h"
#include "support/held_prefs_folder.h"
#include "support/task_result.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Builds one signal record. Optional fields are left out when not given, not written as null, so a
// test can tell an absent field from an empty one. The default kind, needs_review, is one that
// notifies.
Json signalJson(const QString &id, const QString &taskId, const QString &kind = QStringLiteral("needs_review"),
                std::optional<QString> subtaskId = std::nullopt, std::optional<QString> updatedAt = std::nullopt,
                std::optional<DateTime> expiresAt = std::nullopt) {
    Json out = {{"id", id.toStdString()}, {"taskId", taskId.toStdString()}, {"kind", kind.toStdString()},
                {"message", "Look at this"}};
    if (subtaskId) out["subtaskId"] = subtaskId->toStdString();
    if (updatedAt) out["updatedAt"] = updatedAt->toStdString();
    // Written in UTC, so the record does not depend on the time zone of the machine.
    if (expiresAt) out["expiresAt"] = expiresAt->toUtc().toIso8601String().toStdString();
    return out;
}

// Wraps a record as an event. The slot's subtask is named only inside the record here; tests that
// need it beside the record add "subtaskId" themselves.
Json signalEvent(const Json &signal) { return Json{{"taskId", signal["taskId"]}, {"signal", signal}}; }

// A server whose answers the test gives one by one.
struct ScriptedServer {
    // One request and the completion its caller waits on. It is shared, so the list and the lambda
    // that made it can both hold it.
    struct Call {
        QString method;
        QString path;
        SharedCompletion<Json> answer;
    };
    // In the order the requests were made. The index is how a test picks the one to answer, so it
    // also proves how many requests came before.
    QList<std::shared_ptr<Call>> calls;

    // The lambda keeps a pointer to this server, which must therefore outlive the controller that
    // uses it. The request body is dropped.
    TaskSignalsController::Request request() {
        return [this](QString method, QString path, std::optional<Json>) -> QCoro::Task<Json> {
            // The lambda is no coroutine itself: it records the call as soon as it is invoked and
            // then returns the waiting task. That is why a test can answer right after load() or
            // dismiss().
            auto call = std::make_shared<Call>(Call{method, path, {}});
            calls.append(call);
            return call->answer.wait();
        };
    }
    // Answers may be given in any order, whatever the order of the calls. Tests run settle()
    // afterwards so that the waiting code can go on.
    void answer(int i, Json value) { calls[i]->answer.complete(std::move(value)); }
    // Ends the wait with an exception that carries the HTTP status, the part the tests vary
    // between 404 and 500.
    void fail(int i, int status) { calls[i]->answer.completeWith(ZidurezException(QStringLiteral("no"), status)); }
};

// A signals table with its clock, its server and a log of notifications. The table is declared
// last because its callbacks use the members above; it is therefore also destroyed first.
struct Rig {
    FakeClock clock;
    ScriptedServer server;
    bool withServer = true;
    QList<TaskSignal> notified;
    TaskSignalsController signals_{[this](const TaskSignal &s) { notified.append(s); },
                                   [this]() -> TaskSignalsController::Request {
                                       // Read when the table asks for a request function, so a
                                       // test can switch the server off halfway. An empty function
                                       // stands for having no server.
                                       return withServer ? server.request() : TaskSignalsController::Request();
                                   },
                                   &clock};

    // Runs the posted events, so that code waiting on an answer gets its turn before the test
    // checks the result.
    void settle() { QCoreApplication::processEvents(); }
    // Loads and answers in one go. It picks the newest call, so it needs the server switched on:
    // without a request the index would be -1 or point to an older call.
    void loadWith(Json reply) {
        signals_.load();
        server.answer(int(server.calls.size()) - 1, std::move(reply));
        settle();
    }
};

// Keeps the order of the list, so a comparison checks sorting as well as content.
QStringList signalsIds(const std::vector<TaskSignal> &list) {
    QStringList out;
    for (const TaskSignal &s : list) out << s.id();
    return out;
}

// The desktop notification service on a private bus: records what it is sent.
class FakeNotificationsService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Set by the test before the program asks; "body-markup" is the entry that changes how bodies
    // are sent.
    QStringList capabilities;
    struct Sent {
        uint replaces;
        QString summary;
        QString body;
    };
    QList<Sent> sent;
    // Runs parallel to sent: entry i holds the actions of the i-th notification.
    QList<QStringList> actions;
    QList<uint> closed;
    // The last id handed out. The first one is 1, because 0 in a Notify call means that nothing is
    // replaced.
    uint next = 0;

signals:
    // Emitted by the tests to play the part of a click on the desktop.
    void ActionInvoked(uint id, const QString &actionKey);

public slots:
    QStringList GetCapabilities() { return capabilities; }
    // The parameter types form the D-Bus signature of the method, so the unnamed ones have to stay
    // although nothing reads them.
    uint Notify(const QString &, uint replaces, const QString &, const QString &summary, const QString &body,
                const QStringList &actionList, const QVariantMap &, int) {
        sent.append({replaces, summary, body});
        actions.append(actionList);
        // A replacement keeps its id and leaves the counter alone; a new notification takes the
        // next number.
        return replaces ? replaces : ++next;
    }
    void CloseNotification(uint id) { closed.append(id); }
};

// The alerts a controller raises and takes back.
class RecordedAlerts : public AiSignalNotifications {
public:
    // Keys in the order of the calls; titles and bodies are not kept.
    QStringList shown;
    QStringList withdrawn;
    QCoro::Task<> show(QString, QString, QString key) override {
        shown << key;
        co_return;
    }
    void withdraw(const QString &key) override { withdrawn << key; }
    void onActivated(QObject *, std::function<void(const QString &)>) override {}
};

} // namespace

// The table tests run on a Rig with a fake clock and scripted answers. The two desktop tests
// instead talk to a fake notification service over a private D-Bus daemon and are skipped when
// that daemon did not start.
class TestAiSignals : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void eventsBindToTheirSlot();
    void bareSignalRecordsAreSignals_data();
    void bareSignalRecordsAreSignals();
    void eventsDuringALoadWin();
    void loadShapes_data();
    void loadShapes();
    void expiryAndFreshness();
    void versionsNotifyOnce();
    void dismissals();
    void clearDropsLateResults();
    void orderAndPath();
    void serverRoundTrip();

    void alertIds();
    void prefsFile();
    void desktopBodies();
    void alertsGoWithTheirSignals_data();
    void alertsGoWithTheirSignals();
    void desktopClicksAndWithdrawals();

private:
    // Lives as long as the test object, since the bus has to stay up across the tests that use it.
    QProcess m_bus;
    bool m_busUp = false;
};

// Must run before anything touches QDBusConnection::sessionBus(), because Qt connects that shared
// connection once, to the address found at that time. The --nofork option keeps the daemon a child
// of m_bus, so that cleanupTestCase() can stop it.
void TestAiSignals::initTestCase() {
    // A private session bus, so the notification service below is ours alone.
    m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address")});
    // If the daemon cannot be started or prints nothing within 3 s, m_busUp stays false and the
    // remaining tests still run.
    if (m_bus.waitForStarted(3000) && m_bus.waitForReadyRead(3000)) {
        const QByteArray address = m_bus.readLine().trimmed();
        m_busUp = !address.isEmpty() && qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }
}

// Waits up to 2 s for the daemon to end, so that the QProcess is not destroyed while its child
// still runs.
void TestAiSignals::cleanupTestCase() {
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.terminate();
        m_bus.waitForFinished(2000);
    }
}

// An event can name its slot beside the record. That name decides: a record that contradicts it is
// refused, and a record without a subtask takes it over.
void TestAiSignals::eventsBindToTheirSlot() {
    Rig rig;
    // "subtaskId": "" names the task-level slot, so a subtask signal inside does not match.
    Json data = signalEvent(signalJson("s1", "t1", "needs_review", QStringLiteral("st1")));
    // An empty text differs from a key that is absent: absent lets the record's own subtask
    // decide, as in the events signalEvent() builds.
    data["subtaskId"] = "";
    rig.signals_.applyEvent(data);
    QCOMPARE(rig.signals_.count(), 0);

    // A task-level payload in an event that names a subtask is that subtask's signal.
    Json bound = signalEvent(signalJson("s2", "t1", "working"));
    bound["subtaskId"] = "st2";
    rig.signals_.applyEvent(bound);
    QVERIFY(!rig.signals_.signalFor("t1"));
    QCOMPARE(rig.signals_.subtaskSignal("t1", QStringLiteral("st2"))->id(), QStringLiteral("s2"));
    QCOMPARE(rig.signals_.subtaskSignal("t1", QStringLiteral("st2"))->subtaskId(), std::optional<QString>(u"st2"_s));

    // Malformed data changes nothing; a removal without "signal" drops the slot.
    rig.signals_.applyEvent(Json("text"));
    rig.signals_.applyEvent(Json{{"taskId", "t1"}, {"signal", Json{{"id", 3}}}});
    QCOMPARE(rig.signals_.count(), 1);
    // Created after the earlier events, so the count of 1 belongs to the removal alone.
    QSignalSpy changed(&rig.signals_, &TaskSignalsController::changed);
    rig.signals_.applyEvent(Json{{"taskId", "t1"}, {"subtaskId", "st2"}});
    QCOMPARE(rig.signals_.count(), 0);
    QCOMPARE(changed.count(), 1);
}

// A null "held" means that the slot starts empty. An empty "subtask" stands for the task-level
// slot, and an empty "kept" means that the slot must end up empty.
void TestAiSignals::bareSignalRecordsAreSignals_data() {
    QTest::addColumn<Json>("held");
    QTest::addColumn<Json>("data");
    QTest::addColumn<QString>("subtask");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("notified");
    const Json none;
    QTest::newRow("new task signal") << none << signalJson("s1", "t1") << QString() << u"s1"_s << 1;
    QTest::newRow("new subtask signal") << none << signalJson("s2", "t1", "waiting_reply", u"st1"_s) << u"st1"_s
                                        << u"s2"_s << 1;
    // A newer version of a held signal replaces it; it does not empty the slot.
    QTest::newRow("newer version") << signalJson("s3", "t1", "working", std::nullopt, u"2024-01-01T09:00:00Z"_s)
                                   << signalJson("s3", "t1", "blocked", std::nullopt, u"2024-01-01T09:05:00Z"_s)
                                   << QString() << u"s3"_s << 0;
    // Still a removal: the slot named without a record.
    QTest::newRow("removal") << signalJson("s4", "t1", "working") << Json{{"taskId", "t1"}} << QString() << QString()
                             << 0;
}

// Sends the record itself instead of wrapping it, and checks that it lands in the right slot.
void TestAiSignals::bareSignalRecordsAreSignals() {
    QFETCH(Json, held);
    QFETCH(Json, data);
    QFETCH(QString, subtask);
    QFETCH(QString, kept);
    QFETCH(int, notified);
    Rig rig;
    if (!held.is_null()) rig.signals_.applyEvent(signalEvent(held));
    // Forgets what the held signal may have caused, so the count covers the tested event alone.
    rig.notified.clear();
    // The record itself as the event's data, the way some senders push it.
    rig.signals_.applyEvent(data);
    const std::optional<QString> sub = subtask.isEmpty() ? std::nullopt : std::optional<QString>(subtask);
    const std::optional<TaskSignal> signal = rig.signals_.subtaskSignal("t1", sub);
    QCOMPARE(signal ? signal->id() : QString(), kept);
    // Needed for the newer version, whose id matches the held one: the kind is what shows that the
    // record was replaced.
    if (signal) QCOMPARE(signal->kind(), *TaskSignalKind::parse(data["kind"]));
    QCOMPARE(rig.notified.size(), notified);
}

// A load's reply may be older than events that arrived while it was under way, so slots touched by
// such events keep the event's result.
void TestAiSignals::eventsDuringALoadWin() {
    Rig rig;
    rig.signals_.applyEvent(signalEvent(signalJson("old", "t1")));
    rig.signals_.load();
    QVERIFY(rig.signals_.loading());
    // While the load waits, t1's signal is removed and t2 gets a new one.
    rig.signals_.applyEvent(Json{{"taskId", "t1"}});
    rig.signals_.applyEvent(signalEvent(signalJson("new", "t2", "blocked")));
    // The reply is out of date for t1 and t2: "old" must stay removed and "stale" must not replace
    // "new". No event touched t3, so s3 is taken from the reply.
    rig.server.answer(0, Json{{"signals", Json::array({signalJson("old", "t1"), signalJson("stale", "t2"),
                                                      signalJson("s3", "t3", "done_fyi")})}});
    rig.settle();
    QVERIFY(!rig.signals_.loading());
    QCOMPARE(signalsIds(rig.signals_.signalList()), (QStringList{"new", "s3"}));
    // A load never notifies the device.
    QCOMPARE(rig.notified.size(), 1);
}

// The list of signals is accepted under "signals", under "data" and as a bare array.
void TestAiSignals::loadShapes_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("signals") << QByteArray(R"({"signals":[{"id":"a","taskId":"t","kind":"working"}]})")
                             << QStringList{"a"};
    QTest::newRow("data") << QByteArray(R"({"data":{"signals":[{"id":"b","taskId":"t","kind":"working"}]}})")
                          << QStringList{"b"};
    // The second entry has a numeric id and no task. It is dropped without spoiling the valid
    // entry beside it.
    QTest::newRow("list") << QByteArray(R"([{"id":"c","taskId":"t","kind":"working"},{"id":1}])")
                          << QStringList{"c"};
    QTest::newRow("null empties") << QByteArray(R"({"signals":null})") << QStringList{};
    // An object without a list still counts as an answer, one that says there are no signals.
    QTest::newRow("object empties") << QByteArray(R"({"unexpected":true})") << QStringList{};
}

void TestAiSignals::loadShapes() {
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, expected);
    Rig rig;
    // Gives each reply something to remove: without it, the rows that expect an empty table would
    // prove nothing.
    rig.signals_.applyEvent(signalEvent(signalJson("held", "h")));
    QSignalSpy changed(&rig.signals_, &TaskSignalsController::changed);
    rig.loadWith(tryParseJson(reply));
    QCOMPARE(signalsIds(rig.signals_.signalList()), expected);
    // Dropping the held signal and adding the new ones is announced as one change, not one for
    // each signal.
    QCOMPARE(changed.count(), 1);

    // A failed load keeps the table; a 404 counts as no signals.
    rig.signals_.applyEvent(signalEvent(signalJson("kept", "k", "working")));
    rig.signals_.load();
    rig.server.fail(int(rig.server.calls.size()) - 1, 500);
    rig.settle();
    QVERIFY(signalsIds(rig.signals_.signalList()).contains("kept"));
    rig.signals_.load();
    // Unlike the 500 above, which leaves "kept" in place, a 404 empties the table.
    rig.server.fail(int(rig.server.calls.size()) - 1, 404);
    rig.settle();
    QCOMPARE(rig.signals_.count(), 0);
}

// Everything runs on the fake clock: advancing it is what lets the expiry timer fire.
void TestAiSignals::expiryAndFreshness() {
    Rig rig;
    const DateTime now = rig.clock.now();
    // Expiring now is expired already.
    rig.signals_.applyEvent(signalEvent(signalJson("gone", "t0", "working", std::nullopt, std::nullopt, now)));
    QCOMPARE(rig.signals_.count(), 0);

    rig.signals_.applyEvent(signalEvent(signalJson("soon", "t1", "working", std::nullopt, std::nullopt, now + 1s)));
    rig.signals_.applyEvent(signalEvent(signalJson("later", "t2", "working", std::nullopt, std::nullopt, now + 5s)));
    QCOMPARE(rig.signals_.count(), 2);
    // The signal ends at 1 s but is still counted at 1.049 s. It goes at 1.050 s, so the sweep
    // runs 50 ms after the end time.
    rig.clock.advance(1s + 49ms);
    QCOMPARE(rig.signals_.count(), 2);
    rig.clock.advance(1ms);
    QCOMPARE(signalsIds(rig.signals_.signalList()), QStringList{"later"});
    // With "soon" gone the timer must be set again for "later", or that one would never be swept.
    QVERIFY(rig.signals_.expiryTimerRunning());

    // Fresh once, and only within 8 s.
    rig.signals_.applyEvent(signalEvent(signalJson("f1", "t3", "working", QStringLiteral("st"))));
    rig.signals_.applyEvent(signalEvent(signalJson("f2", "t4", "blocked")));
    // The row's claim finds the fresh signal in any slot of the task and tells which one it was;
    // here it is subtask "st".
    QCOMPARE(rig.signals_.takeFreshRowKey("t3")->subtaskId, std::optional<QString>(u"st"_s));
    QVERIFY(!rig.signals_.takeFreshRowKey("t3"));
    // The slot's own claim is separate from the row's, so taking the row key above has not used it
    // up.
    QVERIFY(rig.signals_.takeFresh("t3", QStringLiteral("st")));
    QVERIFY(!rig.signals_.takeFresh("t3", QStringLiteral("st")));
    // f2 is now 9 s old, past the 8 s window, although nobody has claimed it.
    rig.clock.advance(9s);
    QVERIFY(!rig.signals_.takeFresh("t4"));
    QVERIFY(!rig.signals_.takeFresh("t4"));
}

// A version is told by its record's "updatedAt", so a server that repeats an event does not alert
// twice, while a real update does.
void TestAiSignals::versionsNotifyOnce() {
    Rig rig;
    const Json first = signalJson("s1", "t1", "needs_review", std::nullopt, QStringLiteral("2024-01-01T09:00:00Z"));
    rig.signals_.applyEvent(signalEvent(first));
    rig.signals_.applyEvent(signalEvent(first));
    QCOMPARE(rig.notified.size(), 1);
    QVERIFY(rig.signals_.takeFresh("t1"));
    QVERIFY(!rig.signals_.takeFresh("t1"));
    // A new version of the same kind notifies again without a new entry; working never notifies.
    rig.signals_.applyEvent(signalEvent(signalJson("s1", "t1", "needs_review", std::nullopt, QStringLiteral("2024-01-01T09:01:00Z"))));
    QCOMPARE(rig.notified.size(), 2);
    QVERIFY(!rig.signals_.takeFresh("t1"));
    rig.signals_.applyEvent(signalEvent(signalJson("w", "t2", "working")));
    QCOMPARE(rig.notified.size(), 2);
    rig.signals_.applyEvent(signalEvent(signalJson("r", "t3", "waiting_reply")));
    QCOMPARE(rig.notified.size(), 3);
}

// A dismissal empties the slot at once and then asks the server, whose answer decides whether the
// signal stays away. The server calls are numbered in order: 0 for t1, 1 for t2, 2 for t3 and 3
// for the load.
void TestAiSignals::dismissals() {
    Rig rig;
    rig.signals_.applyEvent(signalEvent(signalJson("a", "t1")));
    rig.signals_.applyEvent(signalEvent(signalJson("b", "t2")));
    rig.signals_.applyEvent(signalEvent(signalJson("c", "t3")));

    // The second dismissal of one key answers false at once; a 404 counts as gone.
    auto first = rig.signals_.dismiss("t1");
    // An empty subtask names the same slot as none at all, so this is a repeat. It sends no
    // request, which is why the dismissal of t2 below is call 1.
    auto second = rig.signals_.dismiss("t1", QString());
    QCOMPARE(takeResult(second), false);
    // The server has not answered yet; the signal is already out of the count.
    QCOMPARE(rig.signals_.count(), 2);
    rig.server.fail(0, 404);
    rig.settle();
    QCOMPARE(takeResult(first), true);
    QVERIFY(!rig.signals_.signalFor("t1"));

    // A refusal puts the signal back with its error; a new event clears the error.
    auto refused = rig.signals_.dismiss("t2");
    // Any failure other than "not found" leaves the signal alive on the server, so it has to come
    // back to the table.
    rig.server.fail(1, 500);
    rig.settle();
    QCOMPARE(takeResult(refused), false);
    QVERIFY(rig.signals_.signalFor("t2"));
    QCOMPARE(rig.signals_.dismissError("t2", std::nullopt), TaskSignalsController::dismissFailed());
    rig.signals_.applyEvent(signalEvent(signalJson("b", "t2", "blocked")));
    QVERIFY(!rig.signals_.dismissError("t2", std::nullopt));

    // A load that finishes during a dismissal does not bring the signal back.
    auto during = rig.signals_.dismiss("t3");
    rig.signals_.load();
    // The load is answered before the dismissal, so its reply still lists c. The pending dismissal
    // must keep c hidden.
    rig.server.answer(3, Json{{"signals", Json::array({signalJson("b", "t2", "blocked"), signalJson("c", "t3")})}});
    rig.settle();
    QVERIFY(!rig.signals_.signalFor("t3"));
    rig.server.answer(2, Json::object());
    rig.settle();
    QCOMPARE(takeResult(during), true);

    // Nothing held: false. Without a server the dismissal is local and succeeds.
    QCOMPARE(waitResult(rig.signals_.dismiss("none")), false);
    rig.withServer = false;
    // Of the three signals only b is left, so the count after this is 0.
    QCOMPARE(waitResult(rig.signals_.dismiss("t2")), true);
    QCOMPARE(rig.signals_.count(), 0);
}

// Answers that belong to a cleared session must not write into the table that follows it.
void TestAiSignals::clearDropsLateResults() {
    Rig rig;
    rig.signals_.applyEvent(signalEvent(signalJson("a", "t1")));
    auto dismissal = rig.signals_.dismiss("t1");
    rig.signals_.load();
    // Created before clear(), so the expected 0 says that neither the clearing nor the two late
    // answers announce a change.
    QSignalSpy changed(&rig.signals_, &TaskSignalsController::changed);
    rig.signals_.clear();
    rig.server.answer(1, Json{{"signals", Json::array({signalJson("z", "t9")})}});
    // Without the clear, this failure would put the signal back and set its error, as in
    // dismissals(). Now the caller just gets false.
    rig.server.fail(0, 500);
    rig.settle();
    QCOMPARE(takeResult(dismissal), false);
    QCOMPARE(rig.signals_.count(), 0);
    QVERIFY(!rig.signals_.dismissError("t1", std::nullopt));
    QCOMPARE(changed.count(), 0);
    // The seen versions went with the session: the same version notifies again.
    rig.signals_.applyEvent(signalEvent(signalJson("a", "t1")));
    QCOMPARE(rig.notified.size(), 2);
}

// Signals sort by kind first: needs_review, blocked, working, done_fyi. Within one kind the newest
// "updatedAt" leads.
void TestAiSignals::orderAndPath() {
    Rig rig;
    rig.signals_.applyEvent(signalEvent(signalJson("done", "t1", "done_fyi")));
    rig.signals_.applyEvent(signalEvent(signalJson("work", "t4", "working")));
    rig.signals_.applyEvent(signalEvent(signalJson("block", "t5", "blocked")));
    rig.signals_.applyEvent(signalEvent(signalJson("subReview", "t1", "needs_review", QStringLiteral("s"))));
    rig.signals_.applyEvent(signalEvent(signalJson("old", "t2", "needs_review", std::nullopt, QStringLiteral("2024-01-01"))));
    rig.signals_.applyEvent(signalEvent(signalJson("new", "t3", "needs_review", std::nullopt, QStringLiteral("2024-02-01"))));
    // subReview comes after "old" because it has no time at all, and undated signals follow the
    // dated ones of their kind.
    QCOMPARE(signalsIds(rig.signals_.signalList()), (QStringList{"new", "old", "subReview", "block", "work", "done"}));
    QCOMPARE(signalsIds(rig.signals_.signalsForTask("t1")), (QStringList{"subReview", "done"}));
    // One task-level slot per task: a second task-level signal replaces the first in its place.
    rig.signals_.applyEvent(signalEvent(signalJson("again", "t1", "blocked")));
    // "again" has taken the slot of "done", while subReview keeps its own slot because it belongs
    // to a subtask.
    QCOMPARE(signalsIds(rig.signals_.signalsForTask("t1")), (QStringList{"subReview", "again"}));

    // Ids are escaped in full. A raw "?" would start the query, "#" a fragment, and "/" would add
    // a path segment.
    QCOMPARE(TaskSignalsController::taskPath("a/b?c#d", std::nullopt), u"/api/tasks/a%2Fb%3Fc%23d/signal"_s);
    QCOMPARE(TaskSignalsController::taskPath("t", QStringLiteral("s/1?x#y")), u"/api/tasks/t/signal?subtaskId=s%2F1%3Fx%23y"_s);
}

// Runs the table against the real HTTP repository and a fake server, to check what is sent over
// the wire and not just what taskPath() returns.
void TestAiSignals::serverRoundTrip() {
    ServerRig server;
    server.signIn();
    // Drops the requests made by signing in, so the two counted below are the load and the
    // dismissal.
    server.server.clearRequests();
    const QString task = QStringLiteral("t/1?#");
    server.server.enqueueFor("GET", "/api/task-signals",
                             FakeResponse::json(200, okBody(R"({"signals":[{"id":"s","taskId":"t/1?#","subtaskId":"a/b","kind":"blocked"}]})")));
    server.server.enqueue(FakeResponse::json(200, okBody()));
    HttpZidurezRepository *repo = server.repo.get();
    // No notification callback is given here. The table is declared after the rig and so goes
    // first, which keeps the raw repository pointer valid for as long as the table can use it.
    TaskSignalsController signals_(
        {}, [repo]() -> TaskSignalsController::Request {
            return [repo](QString m, QString p, std::optional<Json> b) { return repo->request(m, p, b); };
        },
        &server.clock);
    waitResult(signals_.loadNow());
    QVERIFY(signals_.subtaskSignal(task, QStringLiteral("a/b")));
    QCOMPARE(waitResult(signals_.dismiss(task, QStringLiteral("a/b"))), true);
    const QList<RecordedRequest> requests = server.server.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].method, QByteArray("GET"));
    QCOMPARE(requests[1].method, QByteArray("DELETE"));
    // The task id "t/1?#" arrives as one escaped segment, and the slash of "a/b" is escaped in the
    // query too.
    QCOMPARE(requests[1].target, QByteArray("/api/tasks/t%2F1%3F%23/signal?subtaskId=a%2Fb"));
}

// Ids must come out the same for the same key and stay within 8100 to 8999, so the function is
// compared with a second implementation.
void TestAiSignals::alertIds() {
    // Independently computed: the one-at-a-time hash, kept to 30 bits.
    auto reference = [](const QString &key) {
        // A 64-bit value masked to 32 bits after each addition gives the same result as unsigned
        // 32-bit arithmetic that wraps around.
        std::uint64_t h = 0;
        for (QChar c : key) {
            // Adds one UTF-16 unit at a time, not UTF-8 bytes. The key with "ñ" would show a
            // difference between the two.
            h = (h + c.unicode()) & 0xFFFFFFFF;
            h = (h + (h << 10)) & 0xFFFFFFFF;
            h ^= h >> 6;
        }
        h = (h + (h << 3)) & 0xFFFFFFFF;
        h ^= h >> 11;
        h = (h + (h << 15)) & 0xFFFFFFFF;
        h &= 0x3FFFFFFF;
        if (h == 0) h = 1;
        // 900 possible ids: a remainder of 0 gives 8100 and one of 899 gives 8999.
        return 8100 + int(h % 900);
    };
    for (const QString &key : {u"t1"_s, u"t1|st1"_s, u"tarea-ñ-7|subtarea"_s}) {
        const int id = LocalAiSignalNotifications::notificationId(key);
        QCOMPARE(id, reference(key));
        QVERIFY(id >= 8100 && id <= 8999);
    }
    // An empty key hashes to 0, which is replaced by 1.
    QCOMPARE(LocalAiSignalNotifications::textHash(QString()), 1u);
    // A task and its subtask can both have an alert up, so these two keys must not share an id.
    // With 900 ids, other pairs of keys can still collide.
    QVERIFY(LocalAiSignalNotifications::notificationId("t1") != LocalAiSignalNotifications::notificationId("t1|st1"));
}

// The blocks share one directory, and each writes the file it needs before it loads.
void TestAiSignals::prefsFile() {
    QTemporaryDir dir;
    {
        // Switched off before the file was read: the file's value is ignored, the switch written.
        auto folder = std::make_shared<HeldPrefsFolder>(dir.path());
        folder->put("ai_signals.json", R"({"notify":true})");
        AiSignalPrefs prefs(folder);
        // Holds the folder before the load starts, so that setNotify() falls between the start of
        // the read and its result. Without the hold the read might finish first, and the race
        // would go untested.
        folder->hold();
        auto load = prefs.load();
        prefs.setNotify(false);
        folder->release();
        waitResult(std::move(load));
        // Waits for the write that setNotify() caused; the file's contents are compared right
        // after.
        waitResult(prefs.settled());
        QCOMPARE(prefs.notify(), false);
        QCOMPARE(folder->contents("ai_signals.json"), QByteArray(R"({"notify":false})"));
    }
    {
        // Only a boolean counts.
        auto folder = std::make_shared<HeldPrefsFolder>(dir.path());
        // The text "false" is no boolean, so the default of true stands. Unreadable contents lead
        // to the same default below.
        folder->put("ai_signals.json", R"({"notify":"false"})");
        AiSignalPrefs prefs(folder);
        waitResult(prefs.load());
        QCOMPARE(prefs.notify(), true);
        folder->put("ai_signals.json", "not json");
        AiSignalPrefs broken(folder);
        waitResult(broken.load());
        QCOMPARE(broken.notify(), true);
    }
}

// Whether a body must be escaped depends on what the desktop service says it supports, so both
// cases run.
void TestAiSignals::desktopBodies() {
    if (!m_busUp) QSKIP("no dbus-daemon for a private bus");
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY(bus.isConnected());
    FakeNotificationsService service;
    // Takes the well-known name on the private bus, so notifications sent there reach the fake
    // service above.
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                               QDBusConnection::ExportAllSlots));

    FakeClock clock;
    for (const bool markup : {true, false}) {
        service.capabilities = markup ? QStringList{"body", "body-markup"} : QStringList{"body"};
        service.sent.clear();
        // A new object for each round, so no answer about capabilities carries over from the round
        // before.
        FreedesktopNotifications desktop(&clock);
        LocalAiSignalNotifications alerts(&desktop);
        waitResult(alerts.show(QStringLiteral("<b>Title</b>"), QStringLiteral("<img src=x> & more"), QStringLiteral("t1")));
        QTRY_COMPARE(service.sent.size(), 1);
        // The title is sent as it is in both rounds; escaping concerns the body alone.
        QCOMPARE(service.sent[0].summary, QStringLiteral("<b>Title</b>"));
        QCOMPARE(service.sent[0].body, markup ? u"&lt;img src=x&gt; &amp; more"_s : u"<img src=x> & more"_s);
        // A second alert of one key replaces the first.
        QTest::qWait(200);
        // The pause before this call gives the reply to the first Notify time to arrive. Its id is
        // what this second alert has to name as the one it replaces.
        waitResult(alerts.show(QStringLiteral("T"), QStringLiteral("again"), QStringLiteral("t1")));
        QTRY_COMPARE(service.sent.size(), 2);
        QCOMPARE(service.sent[0].replaces, 0u);
        // The service counts up only for new notifications, so "next" is still the id of the first
        // alert in this round.
        QCOMPARE(service.sent[1].replaces, service.next);
    }

    // The silent notifications send nothing.
    service.sent.clear();
    NoAiSignalNotifications none;
    waitResult(none.show(QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("k")));
    // A send would arrive through the event loop, so the check leaves it some time to show up.
    QTest::qWait(50);
    QCOMPARE(service.sent.size(), 0);
}

// An alert stays on the desktop only while its signal is held: a dismissal or an expiry takes it
// back, and so does the end of the session.
void TestAiSignals::alertsGoWithTheirSignals_data() {
    // The session ends in one of two ways, by signing out or by a refused identity. Both must take
    // back what is left.
    QTest::addColumn<bool>("refused");
    QTest::newRow("sign-out") << false;
    QTest::newRow("identity refused with 401") << true;
}

// Joins a real controller and its signals table with recorded alerts, and follows the alerts from
// being raised to the end of the session.
void TestAiSignals::alertsGoWithTheirSignals() {
    QFETCH(bool, refused);
    // A controller whose session a refused identity check ends, as a 401 on any request does.
    struct SessionController : ZidurezController {
        using ZidurezController::ZidurezController;
        // Reports the failure the way the controller does from inside, then announces the changed
        // state.
        void refuseIdentity() {
            _failure(std::make_exception_ptr(ZidurezException(QStringLiteral("Expired"), 401)));
            _notify();
        }
    };
    FakeClock clock;
    auto repo = std::make_shared<FixtureZidurezRepository>(&clock);
    ZidurezController::Options options;
    options.clock = &clock;
    // Gives the controller a real signals table, which TaskSignalsController::of() finds again
    // below.
    options.services.makeTaskSignals = [](ZidurezController &c) { return TaskSignalsController::makeFor(c); };
    SessionController controller(repo, options);
    waitResult(controller.login(QString(), QString()));
    auto alerts = std::make_shared<RecordedAlerts>();
    // Set before the first event, so that none of the alerts is raised without being recorded.
    setAiSignalNotifications(controller, alerts);
    TaskSignalsController *table = TaskSignalsController::of(&controller);
    QVERIFY(table);

    table->applyEvent(signalEvent(signalJson("s1", "task-1")));
    table->applyEvent(signalEvent(signalJson("s2", "task-1", "waiting_reply", QStringLiteral("st1"))));
    table->applyEvent(signalEvent(signalJson("s3", "task-2", "needs_review", std::nullopt, std::nullopt,
                                             clock.now().add(60s))));
    QCoreApplication::processEvents();
    // The key is the task id, with "|" and the subtask id added for a subtask's signal.
    QCOMPARE(alerts->shown, (QStringList{u"task-1"_s, u"task-1|st1"_s, u"task-2"_s}));
    QVERIFY(alerts->withdrawn.isEmpty());

    // Dismissed (here by the server's event), then expired.
    table->applyEvent(Json{{"taskId", "task-1"}});
    // The event names the task-level slot, so the alert for "task-1|st1" must stay up.
    QCOMPARE(alerts->withdrawn, QStringList{u"task-1"_s});
    // s3 ends after 60 s, so 61 s also covers the short delay of the expiry sweep.
    clock.advance(61s);
    QCoreApplication::processEvents();
    QCOMPARE(alerts->withdrawn, (QStringList{u"task-1"_s, u"task-2"_s}));

    // The session ends: what is left goes.
    if (refused) controller.refuseIdentity();
    else waitResult(controller.logout());
    QCOMPARE(controller.phase(), ZidurezPhase::signedOut);
    // Just the remaining alert is added: the two withdrawn earlier are not withdrawn a second
    // time.
    QCOMPARE(alerts->withdrawn, (QStringList{u"task-1"_s, u"task-2"_s, u"task-1|st1"_s}));
    controller.dispose();
}

// On the desktop: every alert can be clicked, a click answers the key it stands for, and a
// withdrawal closes the alert unless another key has taken its id since.
void TestAiSignals::desktopClicksAndWithdrawals() {
    if (!m_busUp) QSKIP("no dbus-daemon for a private bus");
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeNotificationsService service;
    // The name may still be this connection's from an earlier test.
    bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    // Signals are exported here as well, unlike in desktopBodies(), because ActionInvoked has to
    // travel over the bus to reach the program.
    QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    FakeClock clock;
    FreedesktopNotifications desktop(&clock);
    LocalAiSignalNotifications alerts(&desktop);
    QStringList clicked;
    QObject context;
    // The callback is tied to the context object and receives the key of the alert, not its
    // desktop id.
    alerts.onActivated(&context, [&clicked](const QString &key) { clicked << key; });
    waitResult(alerts.show(QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("t1|st1")));
    QTRY_COMPARE(service.sent.size(), 1);
    // "default" is the action that desktops invoke when the notification itself is clicked.
    QVERIFY(service.actions[0].contains(QStringLiteral("default")));
    const uint shownId = service.next;

    // Another action, or an id this program never showed, opens nothing.
    emit service.ActionInvoked(shownId, QStringLiteral("other"));
    emit service.ActionInvoked(shownId + 100, QStringLiteral("default"));
    // Sent last on purpose: once this click has arrived, the two before it have been handled, so a
    // list with one key proves they were ignored.
    emit service.ActionInvoked(shownId, QStringLiteral("default"));
    QTRY_COMPARE(clicked, QStringList{u"t1|st1"_s});

    // No alert was shown for the key "t1", so this closes nothing. The one id in the closed list
    // comes from the next call.
    alerts.withdraw(QStringLiteral("t1"));
    alerts.withdraw(QStringLiteral("t1|st1"));
    QTRY_COMPARE(service.closed, QList<uint>{shownId});
}

QTEST_MAIN(TestAiSignals)
#include "tst_ai_signals.moc"
