// Guarded actions and the restricted clients, over real sockets and a real encrypted queue.

#include "../review_rig.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// The text failureText gives for a refused start: the message followed by the status, in the same
// way that a 403 with "No access" reads "No access 403". The conditions other than the lacking
// queue share this one text, so the tests tell them apart by state and not by wording.
const QString kHeldBack = QStringLiteral("Refresh and review the pending actions before continuing. 409");

// Used both for the rename under test on g1 and for the unanswered row that is put in the queue
// for g2, so only the path tells their requests apart.
const Json kGuardedRename = {{"title", "Renamed"}, {"expectedUpdatedAt", "2026-01-01T00:00:00.000Z"}};

// Starts the action by calling it: a QCoro task runs at once up to its first suspension, which is
// what lets a test look at the controller's flags before it waits for the result.
QCoro::Task<Json> rename(ZidurezController &c) {
    return c.performGuardedAction(QStringLiteral("group:g1"), QStringLiteral("/api/groups/g1"), kGuardedRename,
                                  QStringLiteral("PUT"));
}

} // namespace

// Each test builds its own rig, so none depends on the order of the slots. A slot ending in _data
// fills the table for the slot of the same name, which then runs once per row.
class TestControllerGuarded : public QObject {
    Q_OBJECT
private slots:
    void refusalsComeInOrderAndChangeNothing_data();
    void refusalsComeInOrderAndChangeNothing();
    void twoStartedInOneTurnRunOnlyTheFirst();
    void unknownOutcomeHoldsBackTheNextAction();
    void undeliveredActionLeavesTheQueue();
    void forbiddenCardWriteInvalidatesItsGroup();
    void replyAfterSignOutLeavesTheNewSessionAlone();
    void guardedClientPassesReadsAndFlashcardsOnly_data();
    void guardedClientPassesReadsAndFlashcardsOnly();
    void peopleClientRefusesOtherPaths_data();
    void peopleClientRefusesOtherPaths();
};

// The row value names the first condition that applies. "keysInFlight", for example, starts at
// index 3 of the order and so also sets "running", while the queue, offline and refreshing checks
// find nothing.
void TestControllerGuarded::refusalsComeInOrderAndChangeNothing_data() {
    QTest::addColumn<QString>("state");
    // Each row sets its condition and every later one: the first in the order is what refuses.
    QTest::newRow("no queue") << "noQueue";
    QTest::newRow("offline") << "offline";
    QTest::newRow("refreshing") << "refreshing";
    QTest::newRow("review being sent") << "keysInFlight";
    QTest::newRow("another action runs") << "running";
    QTest::newRow("an action awaits review") << "uncertain";
}

void TestControllerGuarded::refusalsComeInOrderAndChangeNothing() {
    QFETCH(QString, state);
    ReviewRig rig;
    rig.activate();
    // An action that never got an answer: it awaits the user's review.
    rig.enqueue(QStringLiteral("group:g2"), QStringLiteral("/api/groups/g2"), kGuardedRename, std::nullopt, QStringLiteral("PUT"));
    auto &c = *rig.controller;
    // Set so that the check at the end means something: a start that is accepted clears this flag,
    // a refused one has to leave it as it was.
    c.m_sync.refreshConfirmed = true;
    const QStringList order = {"noQueue", "offline", "refreshing", "keysInFlight", "running", "uncertain"};
    // The "uncertain" state has no branch here because the row queued above already provides it.
    // In that row of the table the loop sets nothing, and the queued action alone has to cause the
    // refusal.
    for (qsizetype i = order.indexOf(state); i < order.size(); ++i) {
        const QString &s = order[i];
        if (s == "noQueue") c.m_sync.queue.reset();
        if (s == "offline") c.m_sync.offline = true;
        if (s == "refreshing") c.m_sync.refreshing = true;
        if (s == "keysInFlight") c.m_sync.guardedKeysInFlight.insert(QStringLiteral("card-1"));
        if (s == "running") c.m_sync.guardedActionRunning = true;
    }
    // Most rows raise the running flag themselves, so the flag is compared with its value before
    // the call. A refused action must neither raise it nor clear the one that belongs to another
    // action.
    const bool wasRunning = c.m_sync.guardedActionRunning;
    auto action = rename(c);
    // Without the local store the refusal names what is missing rather than pending actions.
    QCOMPARE(failureText(action),
             state == "noQueue" ? QStringLiteral("Secure local storage isn't available. 409") : kHeldBack);
    QCOMPARE(c.m_sync.guardedActionRunning, wasRunning);
    QVERIFY(c.m_sync.refreshConfirmed);
    // Looks at g1 only, since g2 is the path of the queued row and not of the refused rename.
    QVERIFY(rig.requestsTo("PUT", "/api/groups/g1").isEmpty());
}

void TestControllerGuarded::twoStartedInOneTurnRunOnlyTheFirst() {
    ReviewRig rig;
    rig.activate();
    auto &c = *rig.controller;
    c.m_sync.refreshConfirmed = true;
    // One answer is queued for one expected request.
    rig.server->enqueueFor("PUT", "/api/groups/g1", ok(Json{{"id", "g1"}, {"title", "Renamed"}}));
    auto first = rename(c);
    auto second = rename(c);
    // Checked before anything is awaited: the first action has already taken the running flag and
    // dropped the confirmed refresh, and that is what the second one runs into.
    QVERIFY(c.guardedActionRunning());
    QVERIFY(!c.refreshConfirmed());
    QCOMPARE(failureText(second), kHeldBack);
    QCOMPARE(waitResult(first).value("title", Json()), Json("Renamed"));
    QVERIFY(!c.guardedActionRunning());
    QCOMPARE(rig.requestsTo("PUT", "/api/groups/g1").size(), 1);
    // A confirmed answer takes the operation out of the queue, so nothing is left that could hold
    // back a later action.
    QVERIFY(rig.queue().operations().empty());
}

void TestControllerGuarded::unknownOutcomeHoldsBackTheNextAction() {
    ReviewRig rig;
    rig.activate();
    auto &c = *rig.controller;
    // A 503 does not say whether the rename was carried out, so the failure ends in "unknown" and
    // the operation stays in the queue for review.
    rig.server->enqueueFor("PUT", "/api/groups/g1", failure(503, QStringLiteral("Busy")));
    auto action = rename(c);
    QVERIFY(failureText(action).endsWith(QLatin1String(" unknown")));
    QCOMPARE(c.syncError().value_or(QString()), QStringLiteral("An action is pending review; refresh before continuing."));
    // The running flag is down again, so the refusal of the next action comes from the uncertain
    // row and not from an action still in progress.
    QVERIFY(!c.guardedActionRunning());
    QCOMPARE(c.uncertainActions().size(), size_t(1));
    auto next = rename(c);
    QCOMPARE(failureText(next), kHeldBack);
    // Still the one request of the first action: the second was refused before anything was sent.
    QCOMPARE(rig.requestsTo("PUT", "/api/groups/g1").size(), 1);
}

void TestControllerGuarded::undeliveredActionLeavesTheQueue() {
    ReviewRig rig;
    rig.activate();
    auto &c = *rig.controller;
    // With no server to connect to, the request surely never arrived. That gives "not-delivered"
    // instead of "unknown", and the two outcomes treat the queue differently.
    rig.takeServerAway();
    auto action = rename(c);
    QCOMPARE(failureText(action), QStringLiteral("Couldn't connect to Zidurez. not-delivered"));
    // Nothing reached the server: nothing is left to confirm, and the next action may start.
    QVERIFY(rig.queue().operations().empty());
    QVERIFY(c.uncertainActions().empty());
    QVERIFY(!c.syncError());
    auto next = rename(c);
    // The server is still away, so this action fails too. What counts is that it fails for another
    // reason than being held back.
    QVERIFY(failureText(next) != kHeldBack);
}

void TestControllerGuarded::forbiddenCardWriteInvalidatesItsGroup() {
    ReviewRig rig;
    rig.activate();
    auto &c = *rig.controller;
    // The write below names only card-1. Its group g7 can be found only through this card in the
    // local list.
    c.m_data.flashcardItems = std::vector<FlashcardItem>{
        FlashcardItem::fromJson(Json{{"id", "card-1"}, {"groupId", "g7"}, {"deckId", "d1"}, {"front", "F"}, {"back", "B"}})};
    c.m_access.capabilitiesLoaded = true;
    // Gives the group edit rights beforehand, so that their removal after the 403 can be seen.
    c.m_access.groupCapabilities.insert(QStringLiteral("g7"), Json{{"id", "g7"}, {"canEdit", true}});
    rig.server->enqueueFor("POST", "/api/flashcards", failure(403, QStringLiteral("No access")));
    auto client = c.guardedApiClient();
    auto write = client->request(QStringLiteral("POST"), QStringLiteral("/api/flashcards"),
                                 Json{{"action", "update-card"}, {"cardId", "card-1"}, {"front", "G"}});
    QCOMPARE(failureText(write), QStringLiteral("No access 403"));
    // The refusal for one card counts for the whole group: g7 is listed as revoked and its stored
    // capabilities go, so later checks cannot rely on the old canEdit.
    QVERIFY(c.m_access.revokedGroupIds.contains(QStringLiteral("g7")));
    QVERIFY(!c.m_access.groupCapabilities.contains(QStringLiteral("g7")));
    QVERIFY(!c.guardedActionRunning());
}

void TestControllerGuarded::replyAfterSignOutLeavesTheNewSessionAlone() {
    ReviewRig rig;
    rig.activate();
    auto &c = *rig.controller;
    FakeResponse late = ok(Json{{"id", "g1"}, {"title", "Renamed"}});
    // Holds the answer back for 300 ms, long enough for the session to change between the request
    // and its reply.
    late.headDelayMs = 300;
    rig.server->enqueueFor("PUT", "/api/groups/g1", late);
    auto action = rename(c);
    // The request has to be on the server before the epoch moves, or this would test an action
    // that was never sent.
    QVERIFY(rig.server->waitForRequests(1));
    // Signed out while the request runs; the next session has its own action running.
    ++c.m_session.sessionEpoch;
    // Stands for the next session's action. The late reply must not clear it when the old action
    // finishes.
    c.m_sync.guardedActionRunning = true;
    // Cleared so that an error written by the old action would show up in the last check.
    c.m_sync.syncError.reset();
    // The server did answer with success, but the epoch no longer matches the one the action
    // started in, so the caller gets a session error and not the renamed group.
    QCOMPARE(failureText(action), QStringLiteral("Your session changed. 409"));
    QVERIFY(c.guardedActionRunning());
    QVERIFY(!c.syncError());
}

void TestControllerGuarded::guardedClientPassesReadsAndFlashcardsOnly_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Json>("body");
    QTest::addColumn<QString>("sentKey"); // the queue key of the action sent, or empty when refused
    // The null body stands for a request without one; the test turns it into an empty optional.
    QTest::newRow("read") << "GET" << "/api/anything" << Json() << "";
    // Method and path both count: the flashcards path with PUT is refused, and so is a POST to
    // another path.
    QTest::newRow("flashcards PUT") << "PUT" << "/api/flashcards" << Json{{"action", "review"}} << "";
    QTest::newRow("task write") << "POST" << "/api/tasks" << Json{{"title", "x"}} << "";
    // A review is queued under the bare card id, "c9", while the deck creation below gets a key
    // built from path, action and group: "flashcards:create-deck:g1".
    QTest::newRow("review") << "POST" << "/api/flashcards" << Json{{"action", "review"}, {"cardId", "c9"}, {"grade", 3}}
                            << "c9";
    QTest::newRow("deck creation") << "POST" << "/api/flashcards"
                                   << Json{{"action", "create-deck"}, {"groupId", "g1"}, {"name", "D"}}
                                   << "flashcards:create-deck:g1";
}

void TestControllerGuarded::guardedClientPassesReadsAndFlashcardsOnly() {
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(Json, body);
    QFETCH(QString, sentKey);
    ReviewRig rig;
    rig.activate();
    auto &c = *rig.controller;
    // A 503 for everything serves both kinds of request: a read passes it on as it is, and a write
    // that was sent stays uncertain, so its key can be read from the queue.
    rig.server->setDefaultHandler([](const RecordedRequest &) { return failure(503, QStringLiteral("Busy")); });
    auto client = c.guardedApiClient();
    QVERIFY(client);
    std::optional<Json> sent = body.is_null() ? std::nullopt : std::optional<Json>(body);
    auto request = client->request(method, path, sent);
    const QString outcome = failureText(request);
    if (method == "GET") {
        QCOMPARE(outcome, QStringLiteral("Busy 503"));
        QCOMPARE(rig.server->requestCount(), 1);
    } else if (sentKey.isEmpty()) {
        QCOMPARE(outcome, QStringLiteral("This operation isn't enabled in this client. 403"));
        // Refused in the client itself, before any request goes out.
        QCOMPARE(rig.server->requestCount(), 0);
    } else {
        // The unanswered action stays for review under the key it was sent with.
        QCOMPARE(rig.server->requestCount(), 1);
        QCOMPARE(c.uncertainActions().size(), size_t(1));
        QCOMPARE(c.uncertainActions().front().resourceId(), sentKey);
    }
}

void TestControllerGuarded::peopleClientRefusesOtherPaths_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("passes");
    // Both parent segment rows begin with /api/crm/, so comparing the prefix alone would let them
    // through. %2e is the encoded form of a dot, which makes the second row the same path as the
    // first.
    QTest::newRow("parent segment") << "GET" << "/api/crm/../api/tasks" << false;
    QTest::newRow("encoded parent segment") << "GET" << "/api/crm/%2e%2e/api/tasks" << false;
    QTest::newRow("outside the people paths") << "GET" << "/api/tasks" << false;
    // This client limits paths rather than methods, so a DELETE on a person passes.
    QTest::newRow("delete of a person") << "DELETE" << "/api/crm/people/1" << true;
}

void TestControllerGuarded::peopleClientRefusesOtherPaths() {
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(bool, passes);
    ReviewRig rig;
    rig.activate();
    // Everything that arrives is answered with success, so a failure can only come from the
    // client's own path check.
    rig.server->setDefaultHandler([](const RecordedRequest &) { return ok(Json::object()); });
    CrmOnlyApiClient client(rig.controller->_sharedApiClient());
    auto request = client.request(method, path);
    // "<no error>" is what failureText returns for a request that succeeded.
    QCOMPARE(failureText(request), passes ? QStringLiteral("<no error>") : QStringLiteral("Path not allowed. 403"));
    QCOMPARE(rig.server->requestCount(), passes ? 1 : 0);
}

// Runs with an event loop but without a GUI. The include after it is needed because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestControllerGuarded)
#include "tst_controller_guarded.moc"
