// Resource presence over the scriptable server.

#include "app/core/fake_clock.h"
#include "app/models/share.h"
#include "app/state/documents/resource_presence.h"
#include "data/server_test_rig.h"
#include "support/task_result.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;
using namespace std::chrono_literals;

namespace {

// Presence over the scriptable server: each heartbeat is answered with one user named after the
// beat's session id, after the delay the test gives that session.
struct PresenceRig {
    // Declared first so that it is destroyed last: the controller below holds a pointer to its
    // clock and, through the request source, a raw pointer to its repository.
    ServerRig rig;
    QHash<QString, int> delayMs;   // per session id
    // Looked up when a beat is answered, so a test can insert an id halfway and make just the
    // later beats of that session fail.
    QSet<QString> failing;         // session ids whose beats fail
    int ids = 0;
    std::unique_ptr<ResourcePresenceController> presence;

    // Passing false leaves the request source an empty function, which is how a test gets a
    // controller that has no server to talk to.
    explicit PresenceRig(bool withServer = true) {
        rig.signIn();
        // Sign-in makes requests of its own. They are dropped here because waitBeats counts
        // whatever the server has received, and its numbers have to start from zero.
        rig.server.clearRequests();
        rig.server.setDefaultHandler([this](const RecordedRequest &request) {
            const Json body = tryParseJson(request.body);
            // A body that is not a JSON object yields an empty session id, which is in neither
            // table unless a test puts it there, so it gets an undelayed 200.
            const QString session = body.is_object() ? jsonString(body["sessionId"]) : QString();
            if (failing.contains(session))
                return FakeResponse::json(500, R"({"error":"down"})");
            // For session s1 the reply lists "me" and "u-s1". The second name tells a test which
            // session's reply was applied, and "me" shows whether the signed-in user is filtered
            // out.
            FakeResponse response = FakeResponse::json(
                200, okBody(R"({"users":[{"userId":"me"},{"userId":"u-)" + session.toUtf8() + R"("}]})"));
            // A session without an entry gets the default value 0, so its reply is not held back.
            response.headDelayMs = delayMs.value(session);
            return response;
        });
        HttpZidurezRepository *repo = rig.repo.get();
        ResourcePresenceController::RequestSource requests;
        if (withServer) {
            requests = [repo]() -> PresenceRepository::Request {
                return [repo](QString m, QString p, std::optional<Json> b) {
                    return repo->request(std::move(m), std::move(p), std::move(b));
                };
            };
        }
        // The last argument supplies the session ids: s1 for the first session, s2 for the next,
        // and so on. Tests rely on that order when they set delays and failures before joining.
        presence = std::make_unique<ResourcePresenceController>(
            requests, [] { return std::optional<QString>(QStringLiteral("me")); }, &rig.clock,
            nullptr, [this] { return QStringLiteral("s%1").arg(++ids); });
    }

    QList<Json> beats() const {
        QList<Json> out;
        for (const RecordedRequest &r : rig.server.requests())
            if (r.path() == "/api/presence")
                out.append(tryParseJson(r.body));
        return out;
    }
    // Here n is the running total since sign-in, not the number of further beats: after one join
    // and one edit the test waits for 2. It is a lower bound, so a test that must rule out an
    // extra beat also compares beats().size().
    bool waitBeats(int n) { return rig.server.waitForRequests(n, 3000); }
    // Lets the replies still on their way arrive, so no request outlives the test.
    static void settle(int ms = 600) { QTest::qWait(ms); }
    // Unlike usersOf, the controller's others() leaves out the signed-in user: the standard reply
    // gives two users there and one name here.
    QStringList others(const QString &type, const QString &id) const {
        QStringList names;
        for (const PresenceUser &u : presence->others(type, id))
            names.append(u.userId);
        return names;
    }
};

// Builds a share that differs from the next one only in resource, status and owner. The id is the
// same "sh" each time, so nothing in these tests may tell shares apart by it.
ShareInvitation presenceShare(const QString &type, const QString &id, const QString &status,
                      const QString &owner = QStringLiteral("me")) {
    ShareInvitation::Fields f;
    f.id = QStringLiteral("sh");
    f.ownerId = owner;
    f.resourceType = type;
    f.resourceId = id;
    f.status = status;
    return ShareInvitation(f);
}

} // namespace

class TestPresence : public QObject {
    Q_OBJECT
private slots:
    void presenceSharesOneSessionPerResource();
    void presenceEditingBeats();
    void presenceDropsStaleReplies_data();
    void presenceDropsStaleReplies();
    void presenceRefusesJoins();
    void presenceWithoutServerSendsNothing();
    void presenceEventsAndTimer();
    void resourceIsSharedTable_data();
    void resourceIsSharedTable();
    void uuidV4();
};

// ---- presence ----------------------------------------------------------------------------------

void TestPresence::presenceSharesOneSessionPerResource() {
    PresenceRig p;
    auto first = p.presence->join(QStringLiteral("document"), QStringLiteral("d1"));
    auto second = p.presence->join(QStringLiteral("document"), QStringLiteral("d1"));
    QVERIFY(first && second);
    // Both views get handles onto the same session, so the two joins send a single beat, and the
    // session has to last until the second handle leaves.
    QCOMPARE(first->sessionId(), second->sessionId());
    QVERIFY(p.waitBeats(1));
    QTRY_COMPARE(p.others(QStringLiteral("document"), QStringLiteral("d1")), QStringList{"u-s1"});
    QCOMPARE(p.presence->usersOf(QStringLiteral("document"), QStringLiteral("d1")).size(), qsizetype(2));
    QVERIFY(p.presence->heartbeatRunning());

    first->leave();
    // Leaving twice through one handle must count once. If the repeat were counted, it would use
    // up the second view's hold and end a session that is still in use.
    first->leave();
    // There is no event to wait for when nothing should be sent, so a short real pause gives an
    // unwanted beat time to show up.
    QTest::qWait(50);
    QCOMPARE(p.beats().size(), qsizetype(1)); // the other view still holds the session

    second->leave();
    QVERIFY(p.waitBeats(2));
    const Json last = p.beats().last();
    QCOMPARE(jsonString(last["sessionId"]), QStringLiteral("s1"));
    QVERIFY(last["leave"].get<bool>());
    QVERIFY(!p.presence->heartbeatRunning());
    QCOMPARE(p.presence->sessionCount(), 0);
    QVERIFY(p.presence->usersOf(QStringLiteral("document"), QStringLiteral("d1")).isEmpty());

    // A join after the last leave opens a new session with a new id instead of reviving s1, which
    // the server has been told is gone.
    auto again = p.presence->join(QStringLiteral("document"), QStringLiteral("d1"));
    QCOMPARE(again->sessionId(), QStringLiteral("s2"));
    PresenceRig::settle();
}

void TestPresence::presenceEditingBeats() {
    PresenceRig p;
    auto a = p.presence->join(QStringLiteral("task"), QStringLiteral("t1"));
    auto b = p.presence->join(QStringLiteral("task"), QStringLiteral("t1"));
    QVERIFY(p.waitBeats(1));
    a->setEditing(true);
    a->setEditing(true); // once only
    QVERIFY(p.waitBeats(2));
    QVERIFY(p.beats().at(1)["editing"].get<bool>());
    // The session is already marked as editing through a, yet b's own start still sends a beat.
    // The exact count of 3 below also proves that a's repeated call sent nothing, since that would
    // have made it 4.
    b->setEditing(true);
    QVERIFY(p.waitBeats(3));
    a->leave(); // b still edits: no extra beat
    QTest::qWait(50);
    QCOMPARE(p.beats().size(), qsizetype(3));
    // Now the last editor stops, so the session as a whole changes to not editing and beat 4, at
    // index 3, reports it.
    b->setEditing(false);
    QVERIFY(p.waitBeats(4));
    QVERIFY(!p.beats().at(3)["editing"].get<bool>());
    b->setEditing(true);
    QVERIFY(p.waitBeats(5));
    // b leaves while still marked as editing. Its leave beat must already carry editing as false,
    // or the server would be told of an editor who has gone.
    b->leave(); // the leave beat says nobody edits
    QVERIFY(p.waitBeats(6));
    QVERIFY(p.beats().last()["leave"].get<bool>());
    QVERIFY(!p.beats().last()["editing"].get<bool>());
    PresenceRig::settle();
}

// Each row names a way for the first beat's reply to become outdated. The branch is picked by the
// string in the column, not by the row's title.
void TestPresence::presenceDropsStaleReplies_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("reset") << "reset";
    QTest::newRow("background") << "background";
    QTest::newRow("re-join") << "rejoin";
    QTest::newRow("failed beat") << "failure";
}

void TestPresence::presenceDropsStaleReplies() {
    QFETCH(QString, what);
    PresenceRig p;
    // Holding back the reply to s1 opens a window of 250 ms in which the beat has reached the
    // server but its answer has not come back. The first three cases act inside it.
    p.delayMs.insert(QStringLiteral("s1"), 250);
    auto handle = p.presence->join(QStringLiteral("group"), QStringLiteral("g1"));
    QVERIFY(p.waitBeats(1));
    std::unique_ptr<PresenceHandle> next;
    if (what == u"reset") {
        p.presence->reset();
    } else if (what == u"background") {
        p.presence->setBackground(true);
        QVERIFY(p.waitBeats(2)); // the leave of the backgrounded session
        QVERIFY(p.beats().last()["leave"].get<bool>());
    } else if (what == u"rejoin") {
        // The new session is s2, which has no delay, so its reply overtakes the one to s1. When
        // the older reply arrives it must not replace u-s2 with u-s1.
        handle->leave();
        next = p.presence->join(QStringLiteral("group"), QStringLiteral("g1"));
        QTRY_COMPARE(p.others(QStringLiteral("group"), QStringLiteral("g1")), QStringList{"u-s2"});
    } else {
        // This case needs a filled list first, so the delay is lifted and u-s1 awaited. The clock
        // then moves 15 s to the next heartbeat, which fails, and the list must empty instead of
        // showing old users.
        p.delayMs.clear();
        QTRY_COMPARE(p.others(QStringLiteral("group"), QStringLiteral("g1")), QStringList{"u-s1"});
        p.failing.insert(QStringLiteral("s1"));
        p.rig.clock.advance(15s);
        QTRY_VERIFY(p.presence->usersOf(QStringLiteral("group"), QStringLiteral("g1")).isEmpty());
        return;
    }
    // Real time has to pass here because the server's delay does not follow the fake clock, and
    // 400 ms is comfortably more than 250.
    QTest::qWait(400); // the late reply to s1 has arrived by now
    const QStringList expected = what == u"rejoin" ? QStringList{"u-s2"} : QStringList{};
    QCOMPARE(p.others(QStringLiteral("group"), QStringLiteral("g1")), expected);
}

void TestPresence::presenceRefusesJoins() {
    PresenceRig p;
    // A refused join returns a null handle, sends no beat and leaves nothing observed. Refused
    // here are the id "tmp_1a2b", an empty id and the type "note".
    QVERIFY(!p.presence->join(QStringLiteral("task"), QStringLiteral("tmp_1a2b")));
    QVERIFY(!p.presence->join(QStringLiteral("task"), QString()));
    QVERIFY(!p.presence->join(QStringLiteral("note"), QStringLiteral("n1")));
    QTest::qWait(30);
    QCOMPARE(p.beats().size(), qsizetype(0));
    QVERIFY(!p.presence->isObserving());
    p.presence->dispose();
    // The same type and id join normally in presenceEditingBeats, so the null handle here comes
    // from the disposal alone.
    QVERIFY(!p.presence->join(QStringLiteral("task"), QStringLiteral("t1")));
}

void TestPresence::presenceWithoutServerSendsNothing() {
    PresenceRig p(false);
    auto handle = p.presence->join(QStringLiteral("sprint"), QStringLiteral("sp1"));
    // Joining still works without a server: the view gets a usable handle, and just the sending is
    // left out.
    QVERIFY(handle);
    handle->setEditing(true);
    // 31 s covers two heartbeat periods of 15 s, so a timer that sent anything would have done so
    // by now.
    p.rig.clock.advance(31s);
    QTest::qWait(30);
    QCOMPARE(p.beats().size(), qsizetype(0));
    QVERIFY(p.presence->usersOf(QStringLiteral("sprint"), QStringLiteral("sp1")).isEmpty());
    // Going to the background with nothing joined sends nothing either.
    PresenceRig idle;
    idle.presence->setBackground(true);
    idle.presence->setBackground(false);
    QTest::qWait(30);
    QCOMPARE(idle.beats().size(), qsizetype(0));
}

void TestPresence::presenceEventsAndTimer() {
    PresenceRig p;
    QSignalSpy changed(p.presence.get(), &ResourcePresenceController::changed);
    const Json users = parseJson(QByteArrayLiteral(R"({"resourceType":"task","resourceId":"t9","users":[{"userId":"x"}]})"));
    // Nobody has joined t9 yet, so the event is ignored: no list is stored and no change is
    // signalled.
    p.presence->handleEvent({QStringLiteral("presence:updated"), users, std::nullopt});
    QVERIFY(p.presence->usersOf(QStringLiteral("task"), QStringLiteral("t9")).isEmpty());
    QCOMPARE(changed.count(), 0);

    // The delay keeps the beat's reply from replacing the event's list, or adding a signal of its
    // own, while the signals are being counted.
    p.delayMs.insert(QStringLiteral("s1"), 1500); // the beat's own reply comes later
    auto handle = p.presence->join(QStringLiteral("task"), QStringLiteral("t9"));
    QVERIFY(p.waitBeats(1));
    p.presence->handleEvent({QStringLiteral("presence:updated"), users, std::nullopt});
    QCOMPARE(p.others(QStringLiteral("task"), QStringLiteral("t9")), QStringList{"x"});
    QCOMPARE(changed.count(), 1);
    p.presence->handleEvent({QStringLiteral("presence:updated"), users, std::nullopt});
    QCOMPARE(changed.count(), 1); // same list: nobody told

    // A "connected" event makes a joined session beat at once, without the fake clock moving. The
    // advance of 15 s after it then brings the regular beat.
    p.presence->handleEvent({QStringLiteral("connected"), std::nullopt, std::nullopt});
    QVERIFY(p.waitBeats(2));
    p.rig.clock.advance(15s);
    QVERIFY(p.waitBeats(3));

    p.presence->setBackground(true);
    QVERIFY(p.presence->usersOf(QStringLiteral("task"), QStringLiteral("t9")).isEmpty());
    QVERIFY(!p.presence->heartbeatRunning());
    p.presence->handleEvent({QStringLiteral("presence:updated"), users, std::nullopt});
    QVERIFY(p.presence->usersOf(QStringLiteral("task"), QStringLiteral("t9")).isEmpty());
    // The background empties the user list and stops the heartbeat but keeps the session, so the
    // return can resume without the view joining again.
    QCOMPARE(p.presence->sessionCount(), 1); // still joined
    p.presence->setBackground(false);
    QVERIFY(p.presence->heartbeatRunning());
    // The total of 5 is made up of the join, the "connected" event, the timer, the leave on going
    // to the background and the beat on return.
    QVERIFY(p.waitBeats(5)); // the background leave, then the return's beat
    QVERIFY(!p.beats().last()["leave"].get<bool>());
    // Replies to s1 take 1500 ms in this test, longer than the default pause of 600 ms.
    PresenceRig::settle(2000);
}

void TestPresence::resourceIsSharedTable_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<bool>("sharedWithMe");
    QTest::addColumn<QString>("shareType");
    QTest::addColumn<QString>("shareId");
    QTest::addColumn<QString>("shareStatus");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("expected");
    // Being signed out outweighs everything else: the row has a foreign owner and sharedWithMe
    // set, and still expects false.
    QTest::newRow("signed out") << "task" << "other" << true << "" << "" << "" << false << false;
    QTest::newRow("shared with me") << "task" << "me" << true << "" << "" << "" << true << true;
    QTest::newRow("someone else's document") << "document" << "other" << false << "" << "" << "" << true << true;
    QTest::newRow("own, no share") << "task" << "me" << false << "" << "" << "" << true << false;
    QTest::newRow("own task, group shared") << "task" << "me" << false << "group" << "g1" << "active" << true << true;
    QTest::newRow("own task, group share pending") << "task" << "me" << false << "group" << "g1" << "pending" << true << false;
    QTest::newRow("own task, linked group shared") << "task" << "me" << false << "group" << "g2" << "active" << true << true;
    // Every row asks about resource r1 in group g1, with linked group g2 and sprint sp1. A share
    // of g9 matches none of these, while the next row shares r1 itself.
    QTest::newRow("own group, other group shared") << "group" << "me" << false << "group" << "g9" << "active" << true << false;
    QTest::newRow("own group shared itself") << "group" << "me" << false << "group" << "r1" << "active" << true << true;
    QTest::newRow("own task, sprint shared") << "task" << "me" << false << "sprint" << "sp1" << "active" << true << true;
    // The sprint share that makes a task shared in the row above does not carry over to a
    // document.
    QTest::newRow("own document, sprint shared") << "document" << "me" << false << "sprint" << "sp1" << "active" << true << false;
}

void TestPresence::resourceIsSharedTable() {
    QFETCH(QString, type);
    QFETCH(QString, owner);
    QFETCH(bool, sharedWithMe);
    QFETCH(QString, shareType);
    QFETCH(QString, shareId);
    QFETCH(QString, shareStatus);
    QFETCH(bool, signedIn);
    QFETCH(bool, expected);
    // The first and last entries are decoys present in every row: an active share of a different
    // task, and one of the right group by another owner. A row expecting false fails if either is
    // counted.
    QList<ShareInvitation> shares{presenceShare(QStringLiteral("task"), QStringLiteral("other-task"), QStringLiteral("active")),
                                  presenceShare(shareType, shareId, shareStatus),
                                  // Somebody else's share never counts for the signed-in user's resource.
                                  presenceShare(QStringLiteral("group"), QStringLiteral("g1"), QStringLiteral("active"), QStringLiteral("someone"))};
    const std::optional<QString> user = signedIn ? std::optional<QString>(QStringLiteral("me")) : std::nullopt;
    QCOMPARE(resourceIsShared(QStringLiteral("r1"), user, shares, owner, sharedWithMe, type,
                              QStringLiteral("g1"), {QStringLiteral("g2")}, QStringLiteral("sp1")),
             expected);
}

void TestPresence::uuidV4() {
    // With every random bit set, the fixed bits stand out: the version digit becomes 4, and the
    // variant bits 10 turn the leading f of the fourth group into b.
    const QString fixed = randomUuidV4([](qsizetype n) { return QByteArray(n, char(0xFF)); });
    QCOMPARE(fixed, QStringLiteral("ffffffff-ffff-4fff-bfff-ffffffffffff"));
    const QRegularExpression shape(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    const QString a = randomUuidV4(), b = randomUuidV4();
    QVERIFY(shape.match(a).hasMatch());
    QVERIFY(a != b);
}

QTEST_GUILESS_MAIN(TestPresence)
#include "tst_presence.moc"
