// The realtime link of the controller over a real WebSocket server: its states, the refresh after a
// reconnect, the back-off reset after a stable link, echoes, share and group events, and listeners.

#include "../realtime_rig.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;
using namespace std::chrono_literals;

namespace {

Json realtimeTaskJson(const QString &id, const QString &title, const QString &updatedAt = QStringLiteral("2026-01-01T00:00:00.000Z")) {
    return Json{{"id", id}, {"userId", "u1"}, {"title", title}, {"status", "pending"}, {"updatedAt", updatedAt}};
}

bool realtimeHasTask(const LinkController &c, const QString &id, const QString &title) {
    for (const TaskItem &task : c.tasks()) {
        if (task.id() == id)
            return task.title() == title;
    }
    return false;
}

} // namespace

class TestControllerRealtime : public QObject {
    Q_OBJECT

private slots:
    void connectingAndReconnecting();
    void aStableLinkResetsTheBackoff_data();
    void aStableLinkResetsTheBackoff();
    void connectIsRefusedWhenItMayNotRun();
    void ownEchoIsNotMergedButSettlesTheQueue();
    void shareEvents();
    void groupEvents();
    void listenersSeeEveryEventAndMayLeaveDuringDispatch();
    void malformedEventsAskForARefresh();
};

void TestControllerRealtime::connectingAndReconnecting() {
    LinkRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    rig.ws.setGreeting(QString());
    rig.connect();
    QCOMPARE(c.linkState(), WsLinkState::connecting);
    QVERIFY(rig.ws.waitForConnections(1));
    rig.ws.sendText(connectedFrame(), 0);
    QVERIFY(rig.connected());
    // The first "connected" of a session asks for nothing.
    QVERIFY(!c.m_retry.eventRefreshTimer);

    rig.ws.drop(0);
    QVERIFY(waitFor([&] { return c.linkState() == WsLinkState::reconnecting; }));
    QVERIFY(c.m_retry.reconnectTimer);
    QVERIFY(!c.m_retry.eventRefreshTimer);

    // The reconnect timer connects again; the "connected" after a drop asks for one refresh.
    rig.clock.advance(1s);
    QVERIFY(rig.ws.waitForConnections(2));
    QCOMPARE(c.linkState(), WsLinkState::reconnecting);
    rig.ws.sendText(connectedFrame(), 1);
    QVERIFY(rig.connected());
    QVERIFY(c.m_retry.eventRefreshTimer);
    QVERIFY(!c.m_realtime.refreshOnReconnect);

    // Sign-out ends the link without a reconnect.
    c.dispose();
    QVERIFY(rig.ws.waitForClosed(1));
}

void TestControllerRealtime::aStableLinkResetsTheBackoff_data() {
    QTest::addColumn<int>("upSeconds");
    QTest::addColumn<int>("attemptAfter");
    QTest::newRow("29 s keeps the count") << 29 << 4;
    QTest::newRow("30 s starts again") << 30 << 1;
}

void TestControllerRealtime::aStableLinkResetsTheBackoff() {
    QFETCH(int, upSeconds);
    QFETCH(int, attemptAfter);
    LinkRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    rig.connect();
    QVERIFY(rig.connected());
    c.m_retry.reconnectAttempt = 3;
    rig.clock.setNow(rig.clock.now() + std::chrono::seconds(upSeconds));
    rig.ws.drop(0);
    QVERIFY(waitFor([&] { return c.linkState() == WsLinkState::reconnecting; }));
    // The scheduled reconnect took one attempt from whatever count the link left.
    QCOMPARE(c.m_retry.reconnectAttempt, attemptAfter);
}

void TestControllerRealtime::connectIsRefusedWhenItMayNotRun() {
    LinkRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    c.m_sync.offline = true;
    rig.connect();
    c._connectEvents(c.sessionEpoch() - 1);
    QCOMPARE(c.linkState(), WsLinkState::disconnected);
    c.m_sync.offline = false;
    rig.connect();
    rig.connect(); // a second connect while the subscription runs does nothing
    QVERIFY(rig.connected());
    QTest::qWait(50);
    QCOMPARE(rig.ws.connectionCount(), 1);
    // Reconnecting at once replaces the link.
    c._reconnectEventsNow();
    QVERIFY(rig.ws.waitForConnections(2));
    QVERIFY(rig.ws.waitForClosed(0));
    QVERIFY(rig.connected());
}

void TestControllerRealtime::ownEchoIsNotMergedButSettlesTheQueue() {
    LinkRig rig;
    // An edit of t1 whose answer never came: the queue holds it as uncertain.
    const Json journal = {{"version", 1},
                          {"operations", Json::array({Json{{"id", "op1"},
                                                           {"resourceId", "t1"},
                                                           {"kind", "task"},
                                                           {"patch", Json{{"title", "Mine"}}},
                                                           {"base", Json{{"title", "Old"}}},
                                                           {"phase", "uncertain"}}})},
                          {"receipts", Json::array()},
                          {"confirmedDocumentRevisions", Json::object()},
                          {"focusSessions", Json::object()},
                          {"syncLog", Json::array()}};
    auto write = rig.store->writeAtomic(rig.scope(), QStringLiteral("journal"), journal);
    waitResult(write);
    rig.signIn();
    auto &c = *rig.controller;
    auto activation = c._activateQueue(c.sessionEpoch());
    waitResult(activation);
    QVERIFY(c.queue());
    c.m_data.tasks = std::vector<TaskItem>{TaskItem::fromJson(realtimeTaskJson("t1", "Mine"))};
    rig.connect();
    QVERIFY(rig.connected());

    // Written here 2 s ago: the echo is not merged, yet it settles the uncertain write.
    c._markLocal(QStringLiteral("t1"));
    rig.clock.setNow(rig.clock.now() + 2s);
    const qint64 settled = c.settledCount();
    Json echo = realtimeTaskJson("t1", "Mine", "2026-01-02T00:00:00.000Z");
    echo["description"] = "Only in the echo";
    rig.ws.sendText(eventFrame("task:updated", echo));
    QVERIFY(waitFor([&] { return c.settledCount() == settled + 1; }));
    QVERIFY(c.queue()->operations().empty());
    QCOMPARE(c.m_realtime.lastEventName, std::optional<QString>(QStringLiteral("task:updated")));
    QVERIFY(!c.tasks().items()[0].description());

    // Outside the window (the acknowledgement marked the task again) a row is merged.
    rig.clock.setNow(rig.clock.now() + 4s);
    rig.ws.sendText(eventFrame("task:updated", realtimeTaskJson("t1", "Theirs", "2026-01-03T00:00:00.000Z")));
    QVERIFY(waitFor([&] { return realtimeHasTask(c, QStringLiteral("t1"), QStringLiteral("Theirs")); }));
}

void TestControllerRealtime::shareEvents() {
    LinkRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    rig.connect();
    QVERIFY(rig.connected());

    // Within 8 s of an own access-moving write, an anonymous share change is taken as its echo.
    c.m_realtime.accessEchoUntil = rig.clock.now() + 8s;
    const qint64 tasksBefore = c.taskEventGeneration();
    rig.ws.sendText(eventFrame("share:updated", Json::object()));
    QVERIFY(waitFor([&] { return c.taskEventGeneration() == tasksBefore + 1; }));
    QVERIFY(!c.accessChangePending());
    QCOMPARE(c.shareLoads, 0);
    QVERIFY(c.m_retry.eventRefreshTimer);

    // A share change naming its share is foreign: every check answers no until the refresh.
    c.m_data.groups = std::vector<TaskGroup>{TaskGroup::fromJson(Json{{"id", "g1"}, {"userId", "u1"}, {"title", "G"}})};
    QVERIFY(c.canEditGroup(QStringLiteral("g1")));
    rig.ws.sendText(eventFrame("share:updated", Json{{"id", "s1"}}));
    QVERIFY(waitFor([&] { return c.accessChangePending(); }));
    QCOMPARE(c.accessChangeGeneration(), qint64(1));
    QCOMPARE(c.shareLoads, 1);
    QVERIFY(!c.canEditGroup(QStringLiteral("g1")));
    QVERIFY(c.keepsGroupSelection(QStringLiteral("gone")));

    // A revocation is never an own echo, and applies at once.
    c.m_realtime.accessChangePending = false;
    c.m_data.sprints = std::vector<Sprint>{Sprint::fromJson(Json{{"id", "s9"}, {"groupId", "g2"}, {"name", "S"}})};
    rig.ws.sendText(eventFrame("share:revoked", Json{{"id", "sh"}, {"ownerId", "u2"}, {"resourceType", "sprint"},
                                                     {"resourceId", "s9"}}));
    QVERIFY(waitFor([&] { return c.sprints().empty(); }));
    QVERIFY(c.accessChangePending());
    QVERIFY(c.m_access.revokedSprintIds.contains(QStringLiteral("s9")));
    QCOMPARE(c.shareLoads, 2);
}

void TestControllerRealtime::groupEvents() {
    LinkRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    const std::vector<TaskGroup> groups = {
        TaskGroup::fromJson(Json{{"id", "own"}, {"userId", "u1"}, {"title", "Own"}}),
        TaskGroup::fromJson(Json{{"id", "shared"}, {"userId", "u2"}, {"title", "Shared"}, {"sharedWithMe", true}})};
    c.m_data.groups = groups;
    c.m_columns.confirmedGroups = groups;
    rig.connect();
    QVERIFY(rig.connected());

    // A shared group stays until the refresh decides; an own group goes at once.
    rig.ws.sendText(eventFrame("group:deleted", Json{{"id", "shared"}}));
    QVERIFY(waitFor([&] { return bool(c.m_retry.eventRefreshTimer); }));
    QCOMPARE(c.groups().size(), std::size_t(2));
    c.m_retry.eventRefreshTimer.reset();
    rig.ws.sendText(eventFrame("group:deleted", Json{{"id", "own"}}));
    QVERIFY(waitFor([&] { return c.groups().size() == 1; }));
    QCOMPARE(c.groups().items()[0].id(), QStringLiteral("shared"));
    QVERIFY(!c.m_retry.eventRefreshTimer);

    // A new group whose capability load fails (the server here answers no request) asks for a refresh.
    c.m_access.capabilitiesLoaded = true;
    rig.ws.sendText(eventFrame("group:created", Json{{"id", "g9"}, {"userId", "u2"}, {"title", "New"}}));
    QVERIFY(waitFor([&] { return bool(c.m_retry.eventRefreshTimer); }, 15000));
    QCOMPARE(c.m_columns.confirmedGroups.size(), std::size_t(2));

    // Without server capabilities a new sprint is merged and shown at once.
    c.m_access.capabilitiesLoaded = false;
    c.m_retry.eventRefreshTimer.reset();
    rig.ws.sendText(eventFrame("sprint:created", Json{{"id", "s1"}, {"groupId", "shared"}, {"name", "Sprint"}}));
    QVERIFY(waitFor([&] { return c.sprints().size() == 1; }));
    QVERIFY(!c.m_retry.eventRefreshTimer);
    QVERIFY(c.taskEventGeneration() == 0);
}

void TestControllerRealtime::listenersSeeEveryEventAndMayLeaveDuringDispatch() {
    LinkRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    QStringList seenByA;
    QStringList seenByB;
    int idA = 0;
    idA = c.addRealtimeListener([&](const ApiEvent &event) {
        seenByA << event.event;
        c.removeRealtimeListener(idA);
    });
    c.addRealtimeListener([&](const ApiEvent &event) { seenByB << event.event; });
    rig.connect();
    QVERIFY(rig.connected());
    rig.ws.sendText(eventFrame("timer:updated", Json{{"running", true}}));
    QVERIFY(waitFor([&] { return seenByB.size() == 2; }));
    QCOMPARE(seenByA, QStringList{QStringLiteral("connected")});
    QCOMPARE(seenByB, (QStringList{QStringLiteral("connected"), QStringLiteral("timer:updated")}));
    // The controller itself ignores what only listeners read.
    QVERIFY(!c.m_retry.eventRefreshTimer);
    QCOMPARE(c.lastEventName(), std::optional<QString>(QStringLiteral("timer:updated")));
}

void TestControllerRealtime::malformedEventsAskForARefresh() {
    LinkRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    struct Case {
        const char *name;
        Json data;
        RemoteOutcome expected;
    };
    const Case cases[] = {
        {"task:created", Json("not a map"), RemoteOutcome::refresh},
        {"task:updated", Json{{"id", 5}}, RemoteOutcome::refresh},
        {"workflow:updated", Json{{"items", Json::array({Json{{"type", "bogus"}, {"itemId", ""}}})}},
         RemoteOutcome::refresh},
        {"column:updated", Json{{"id", 3}}, RemoteOutcome::refresh},
        {"share:created", Json::object(), RemoteOutcome::refresh},
        {"flashcards:updated", Json::object(), RemoteOutcome::refresh},
        {"presence:updated", Json::object(), RemoteOutcome::ignored},
        {"note:read", Json("x"), RemoteOutcome::ignored},
    };
    for (const Case &test : cases) {
        const RemoteOutcome outcome = c._applyRemoteEvent(ApiEvent{QString::fromLatin1(test.name), test.data, std::nullopt});
        QVERIFY2(outcome == test.expected, test.name);
    }
}

QTEST_GUILESS_MAIN(TestControllerRealtime)
#include "tst_controller_realtime.moc"
