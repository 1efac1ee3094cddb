// Server capabilities and the durable queue seen from the controller, over real sockets.

#include "../struct_rig.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Every protocol flag at version 1, the value the tests treat as supported. Tests copy this object
// and change single flags. Any other number counts as unsupported, not only 0: the first test sets
// the notes mutation flag to 2 and expects notes mutation, editing and rich notes all off.
const Json kAllOn = {{"entityMutationVersion", 1},  {"entityStateMutationVersion", 1},
                     {"focusTimeRegistrationVersion", 1}, {"workflowMutationVersion", 1},
                     {"notesMutationVersion", 1},   {"notesEditVersion", 1},
                     {"notesRichVersion", 1}};

// Answers a capabilities request with every asked id readable, and the given flags.
Json capabilityReply(const Json &asked, const Json &flags, const QStringList &unreadable = {}) {
    // The reply starts as a copy of the flags and then gets all four lists. A kind missing from
    // the request becomes an empty list instead of being left out, because the controller treats a
    // reply without one of its lists as a failed load. An unreadable id still says canEdit true,
    // so a test that expects it gone shows that canRead alone decides.
    Json reply = flags;
    for (const char *kind : {"tasks", "documents", "groups", "sprints"}) {
        reply[kind] = Json::array();
        for (const Json &id : asked.value(kind, Json::array())) {
            const bool readable = !unreadable.contains(jsonString(id));
            reply[kind].push_back(Json{{"id", id}, {"canRead", readable}, {"canEdit", true}});
        }
    }
    return reply;
}

// Fills the workspace with taskCount server tasks, t0 upwards, plus one local task, one group and
// one sprint. With 450 the list holds 451 tasks, but the ids to ask the server about number 452:
// 450 tasks, g1 and s1. The local task tmp_local is left out of the requests and gets its rights
// on the client.
void setWorkspace(OpenController &c, int taskCount) {
    std::vector<TaskItem> tasks;
    for (int i = 0; i < taskCount; ++i) tasks.push_back(taskRow(QStringLiteral("t%1").arg(i)));
    tasks.push_back(taskRow(QStringLiteral("tmp_local")));
    c.m_data.tasks = std::move(tasks);
    c.m_data.groups = std::vector<TaskGroup>{TaskGroup::fromJson(Json{{"id", "g1"}, {"userId", "u1"}})};
    c.m_data.sprints = std::vector<Sprint>{Sprint::fromJson(Json{{"id", "s1"}, {"groupId", "g1"}, {"name", "S"}})};
}

// The smallest journal the controller restores a queue from: version 1 with every section present,
// empty apart from the operations. The version matters, since a journal with version 7 leaves the
// controller without a queue.
Json journal(Json operations) {
    return Json{{"version", 1}, {"operations", operations}, {"receipts", Json::array()},
                {"confirmedDocumentRevisions", Json::object()}, {"focusSessions", Json::object()},
                {"syncLog", Json::array()}};
}

// One journal operation. For a task write, patch holds the new values and base the values they
// replace. For an action, base carries the request's path instead, with the method or the
// creation's meta where a test needs them. Retry fields are not set here, so a test about retries
// writes its operation out in full.
Json op(const QString &id, const QString &resource, const QString &kind, const QString &phase, Json patch, Json base) {
    return Json{{"id", id}, {"resourceId", resource}, {"kind", kind}, {"patch", patch}, {"base", base}, {"phase", phase}};
}

// Puts a journal in the store as an earlier run would have left it. Call it before the queue is
// activated, because activation is what reads it. The write is waited for, so the activation that
// follows can't meet a half-finished one.
void writeJournal(StructRig &rig, const Json &value) {
    auto write = rig.store->writeAtomic(rig.scope(), QStringLiteral("journal"), value);
    waitResult(write);
}

} // namespace

// Each test builds its own rig, so no server, clock or controller state passes from one to the
// next and their order doesn't matter. The first group drives _loadCapabilities against scripted
// replies. The second drives the durable queue: activation, flushing, refused writes, retries and
// merging acknowledgements. A new test must be declared here as a private slot, or Qt Test won't
// run it; a slot ending in _data supplies the rows for the test of the same name.
class TestControllerCapabilitiesQueue : public QObject {
    Q_OBJECT
private slots:
    void capabilitiesAreAskedInBatchesAndFlagsCombine();
    void capabilityBatchesAreUnderWayTogether_data();
    void capabilityBatchesAreUnderWayTogether();
    void emptyWorkspaceStillReadsTheFlags();
    void previousAnswerStaysVisibleWhileALoadRuns();
    void failedLoadFallsBackToLocalRulesAndTheFeatureRead();
    void capabilitiesOfAnEndedSessionAreDropped();

    void activationRestoresTheJournal();
    void activationWithoutUsableStore();
    void flushAskedDuringAFlushRunsExactlyOnceMore();
    void flushSettlesTheSyncMessage_data();
    void flushSettlesTheSyncMessage();
    void deniedWriteSchedulesTheEventRefresh();
    void deniedTagOrAssigneeWriteTakesBackTheRightOrTheTask_data();
    void deniedTagOrAssigneeWriteTakesBackTheRightOrTheTask();
    void queueRetryWaitsAtLeastOneSecondAndIgnoresStaleFlushes();
    void acknowledgementTakesOnlyTheWrittenFields();
    void acknowledgementReachesTheCalendarRow();
    void aLoadShowsQueuedWritesOnTheRowsTheyName();
    void localMarksLastThreeSeconds();
};

// Checks how ids are split into requests and how several replies become one answer. Requests take
// 200 ids each, so the 452 ids go out as 200 tasks, 200 tasks, and 50 tasks with the group and the
// sprint. A flag ends up supported only if every reply supports it.
void TestControllerCapabilitiesQueue::capabilitiesAreAskedInBatchesAndFlagsCombine() {
    StructRig rig;
    rig.signIn();
    setWorkspace(*rig.controller, 450);
    int replies = 0;
    rig.server.setDefaultHandler([&](const RecordedRequest &r) {
        // A fresh copy for each reply, so a flag changed for one batch doesn't leak into the next.
        // Replies are counted by arrival, not by content: it doesn't matter which batch gets the
        // changed flag, as one is enough to turn the feature off.
        Json flags = kAllOn;
        // The last reply switches one protocol off, and notes mutation off in the second one.
        if (++replies == 3) flags["entityMutationVersion"] = 0;
        if (replies == 2) flags["notesMutationVersion"] = 2;
        // t7 is passed for every batch but only has an effect in the one that asks for it.
        return ok(capabilityReply(bodyOf(r), flags, {QStringLiteral("t7")}));
    });
    auto load = rig.controller->_loadCapabilities(rig.controller->sessionEpoch());
    waitResult(load);

    auto sent = rig.requestsTo("POST", "/api/client-capabilities");
    QCOMPARE(int(sent.size()), 3);
    // The batches are under way together and may reach the server in any order.
    std::stable_sort(sent.begin(), sent.end(), [](const RecordedRequest &a, const RecordedRequest &b) {
        // Largest first puts the two batches of 200 ahead of the one with 50 tasks, so the indexes
        // below hold whatever the arrival order was.
        return bodyOf(a)["tasks"].size() > bodyOf(b)["tasks"].size();
    });
    QCOMPARE(bodyOf(sent[0])["tasks"].size(), size_t(200));
    QCOMPARE(bodyOf(sent[1])["tasks"].size(), size_t(200));
    const Json last = bodyOf(sent[2]);
    QCOMPARE(last["tasks"].size(), size_t(50));
    QCOMPARE(jsonQText(last["groups"]), QStringLiteral(R"(["g1"])"));
    QCOMPARE(jsonQText(last["sprints"]), QStringLiteral(R"(["s1"])"));
    // A local id must not be sent to the server. Its entry in the capabilities, checked further
    // down, therefore comes from the client's own rules.
    QVERIFY(!jsonQText(last).contains(QLatin1String("tmp_local")));

    const auto &c = *rig.controller;
    QVERIFY(c.capabilitiesLoaded());
    // The replies said 1, 1 and 0 for this flag, which combine to off. The three features on the
    // next line had 1 in all three replies and stay on.
    QVERIFY(!c.entityMutationSupported());
    QVERIFY(c.entityStateMutationSupported() && c.workflowMutationSupported() && c.focusTimeRegistrationSupported());
    // Notes editing needs the notes protocol of every reply.
    QVERIFY(!c.notesMutationSupported() && !c.notesEditSupported() && !c.notesRichSupported());
    QCOMPARE(int(c.taskCapabilities().size()), 450); // 449 readable + the local task's full rights
    QVERIFY(!c.taskCapabilities().contains(QStringLiteral("t7")));
    QCOMPARE(c.taskCapabilities().value(QStringLiteral("tmp_local"))["canDelete"], Json(true));
    QVERIFY(c.groupCapabilities().contains(QStringLiteral("g1")));
}

void TestControllerCapabilitiesQueue::capabilityBatchesAreUnderWayTogether_data() {
    QTest::addColumn<int>("refused"); // the batch the server refuses, by arrival; 0: none
    QTest::newRow("all answered") << 0;
    QTest::newRow("one refused while others are under way") << 2;
}

// A large workspace asks a hundred batches: a few are under way at once, none waits for the one
// before it, and the outcome is still all of them or none.
void TestControllerCapabilitiesQueue::capabilityBatchesAreUnderWayTogether() {
    QFETCH(int, refused);
    StructRig rig;
    rig.signIn();
    // 1,400 tasks, one group and one sprint make 1,402 ids: seven full batches of 200 and an
    // eighth with the last two.
    setWorkspace(*rig.controller, 1400); // with the group and the sprint: 8 batches
    int asked = 0;
    rig.server.setDefaultHandler([&](const RecordedRequest &r) {
        // The plain GET is the fallback read after a failed load. It is answered before the
        // counter and the delay, so it can't be taken for a batch or shift which one is refused.
        if (r.method == "GET") return ok(Json{{"notesEditVersion", 1}});
        // The counter is raised before the comparison and so starts at 1, which is why a refused
        // value of 0 matches no batch.
        FakeResponse answer = ++asked == refused ? failure(500, QStringLiteral("Busy"))
                                                 : ok(capabilityReply(bodyOf(r), kAllOn));
        answer.headDelayMs = 400;
        return answer;
    });
    auto load = rig.controller->_loadCapabilities(rig.controller->sessionEpoch());
    // The wait of 350 ms has to stay shorter than the answer delay of 400 ms. Only then are the
    // six requests known to be under way together, rather than some of them being sent after an
    // earlier answer. Change one of these numbers and the other must follow.
    QVERIFY(rig.server.waitForRequests(6, 350));
    QCOMPARE(rig.server.requestCount(), 6); // before the first answer: six under way, no more
    waitResult(load);

    const auto &c = *rig.controller;
    const int sent = int(rig.requestsTo("POST", "/api/client-capabilities").size());
    if (!refused) {
        QCOMPARE(sent, 8);
        QVERIFY(c.capabilitiesLoaded() && c.notesRichSupported());
        QCOMPARE(int(c.taskCapabilities().size()), 1401); // the 1,400 answered + the local task
        QVERIFY(c.taskCapabilities().contains(QStringLiteral("t1399")));
        QVERIFY(c.groupCapabilities().contains(QStringLiteral("g1")) && c.sprintCapabilities().contains(QStringLiteral("s1")));
        return;
    }
    // The batches already sent are answered and dropped; the rest are never asked.
    QVERIFY2(sent >= 6 && sent < 8, qPrintable(QString::number(sent)));
    QVERIFY(!c.capabilitiesLoaded());
    // Even tasks of batches that were answered well are missing, since a partial answer is not
    // kept. The local task keeps its rights, and the single GET below fetches the flags the failed
    // load couldn't give.
    QVERIFY(!c.taskCapabilities().contains(QStringLiteral("t0")));
    QVERIFY(c.taskCapabilities().contains(QStringLiteral("tmp_local")));
    QCOMPARE(int(rig.requestsTo("GET", "/api/client-capabilities").size()), 1);
}

// With no ids to ask about there would be no batch at all, and the protocol flags would stay
// unknown. One request with an empty object is sent for them, and the four empty lists in the
// reply count as a complete answer.
void TestControllerCapabilitiesQueue::emptyWorkspaceStillReadsTheFlags() {
    StructRig rig;
    rig.signIn();
    rig.server.setDefaultHandler([&](const RecordedRequest &r) { return ok(capabilityReply(bodyOf(r), kAllOn)); });
    auto load = rig.controller->_loadCapabilities(rig.controller->sessionEpoch());
    waitResult(load);
    const auto sent = rig.requestsTo("POST", "/api/client-capabilities");
    QCOMPARE(int(sent.size()), 1);
    QCOMPARE(sent[0].body, QByteArray("{}"));
    QVERIFY(rig.controller->capabilitiesLoaded() && rig.controller->notesRichSupported());
}

void TestControllerCapabilitiesQueue::previousAnswerStaysVisibleWhileALoadRuns() {
    StructRig rig;
    rig.signIn();
    setWorkspace(*rig.controller, 2);
    rig.server.setDefaultHandler([&](const RecordedRequest &r) { return ok(capabilityReply(bodyOf(r), kAllOn)); });
    auto first = rig.controller->_loadCapabilities(rig.controller->sessionEpoch());
    waitResult(first);

    rig.server.setDefaultHandler([&](const RecordedRequest &r) {
        // This answer takes t1 away but arrives 300 ms late, so the checks before
        // waitResult(second) run while the load is still open and must see the first answer.
        FakeResponse slow = ok(capabilityReply(bodyOf(r), kAllOn, {QStringLiteral("t1")}));
        slow.headDelayMs = 300;
        return slow;
    });
    auto second = rig.controller->_loadCapabilities(rig.controller->sessionEpoch());
    QVERIFY(rig.server.waitForRequests(1));
    // A refresh's load must not leave the permission checks empty while it waits.
    QVERIFY(rig.controller->capabilitiesLoaded());
    QVERIFY(rig.controller->taskCapabilities().contains(QStringLiteral("t1")));
    QVERIFY(rig.controller->entityMutationSupported());
    waitResult(second);
    QVERIFY(rig.controller->capabilitiesLoaded());
    // The new answer replaces the old one as a whole. If the two were merged, t1 would keep the
    // right it had from the first load.
    QVERIFY(!rig.controller->taskCapabilities().contains(QStringLiteral("t1")));
    QVERIFY(rig.controller->taskCapabilities().contains(QStringLiteral("t0")));
}

// Three loads on one controller: a good one, one with an incomplete reply, and one answered 401.
// The first is needed so that the second has earlier rights to drop. Unlike a load that is merely
// running, a failed one must not leave the previous server answer in place.
void TestControllerCapabilitiesQueue::failedLoadFallsBackToLocalRulesAndTheFeatureRead() {
    StructRig rig;
    rig.signIn();
    setWorkspace(*rig.controller, 1);
    rig.server.setDefaultHandler([&](const RecordedRequest &r) { return ok(capabilityReply(bodyOf(r), kAllOn)); });
    auto first = rig.controller->_loadCapabilities(rig.controller->sessionEpoch());
    waitResult(first);

    // A reply without the sprints list; the plain read names notes editing without notes mutation.
    rig.server.setDefaultHandler([&](const RecordedRequest &r) {
        if (r.method == "GET") return ok(Json{{"notesEditVersion", 1}, {"notesMutationVersion", 0}});
        Json reply = capabilityReply(bodyOf(r), kAllOn);
        // All flags in this reply are still 1. The missing list alone makes the load fail, so none
        // of those flags may be taken over.
        reply.erase("sprints");
        return ok(reply);
    });
    auto second = rig.controller->_loadCapabilities(rig.controller->sessionEpoch());
    waitResult(second);
    const auto &c = *rig.controller;
    QVERIFY(!c.capabilitiesLoaded());
    QVERIFY(!c.taskCapabilities().contains(QStringLiteral("t0")));
    QVERIFY(c.taskCapabilities().contains(QStringLiteral("tmp_local")));
    QVERIFY(!c.entityMutationSupported());
    // These values come from the plain read. It names notes editing as supported, and that holds
    // here even though it puts notes mutation at 0. Rich notes are not named in it and stay off.
    QVERIFY(c.notesEditSupported() && !c.notesRichSupported());
    QCOMPARE(int(rig.requestsTo("GET", "/api/client-capabilities").size()), 1);

    // 401 ends the session through the caller.
    rig.server.setDefaultHandler([](const RecordedRequest &) { return failure(401, QStringLiteral("Sign in again.")); });
    // Other failures end in the fallback, but a 401 has to leave the load as an exception with its
    // status, which waitResult passes on. If it were swallowed, the caller would go on with a
    // session the server no longer accepts.
    auto third = rig.controller->_loadCapabilities(rig.controller->sessionEpoch());
    try {
        waitResult(third);
        QFAIL("a 401 must reach the caller");
    } catch (const ZidurezException &e) {
        QCOMPARE(e.status(), std::optional<int>(401));
    }
}

void TestControllerCapabilitiesQueue::capabilitiesOfAnEndedSessionAreDropped() {
    StructRig rig;
    rig.signIn();
    setWorkspace(*rig.controller, 1);
    rig.server.setDefaultHandler([&](const RecordedRequest &r) {
        FakeResponse slow = ok(capabilityReply(bodyOf(r), kAllOn));
        slow.headDelayMs = 200;
        return slow;
    });
    auto load = rig.controller->_loadCapabilities(rig.controller->sessionEpoch());
    QVERIFY(rig.server.waitForRequests(1));
    // Raising the epoch is how a session ends as far as running work can tell. The load was
    // started with the old number, so when its answer arrives after 200 ms the two differ and
    // nothing is stored. Not even the local task gets an entry, as the empty map below shows.
    ++rig.controller->m_session.sessionEpoch;
    waitResult(load);
    QVERIFY(!rig.controller->capabilitiesLoaded());
    QVERIFY(rig.controller->taskCapabilities().isEmpty());
    QCOMPARE(rig.server.requestCount(), 1); // no fallback reads either
}

// The phase and the kind of action decide what activation brings back. The uncertain creation c1
// may or may not have reached the server, so its temporary group shows a failure. The queued c2 is
// simply still to be sent and shows none. The review r1 marks its card as pending again.
void TestControllerCapabilitiesQueue::activationRestoresTheJournal() {
    StructRig rig;
    writeJournal(rig, journal(Json::array({
                          op("c1", "create-group", "action", "uncertain", Json{{"title", "G"}},
                             Json{{"path", "/api/groups"}, {"meta", Json{{"tmpId", "tmp_g"}, {"kind", "group"}}}}),
                          op("c2", "create-group", "action", "queued", Json{{"title", "H"}},
                             Json{{"path", "/api/groups"}, {"meta", Json{{"tmpId", "tmp_h"}, {"kind", "group"}}}}),
                          op("r1", "card-9", "action", "queued", Json{{"action", "review"}, {"cardId", "card-9"}},
                             Json{{"path", "/api/flashcards"}}),
                      })));
    rig.activate();
    const auto &c = *rig.controller;
    QCOMPARE(c.queue()->operations().size(), size_t(3));
    QCOMPARE(c.m_creates.createFailures.value(QStringLiteral("tmp_g")), QStringLiteral("The creation wasn't confirmed."));
    QVERIFY(!c.m_creates.createFailures.contains(QStringLiteral("tmp_h")));
    QVERIFY(c.m_content.pendingReviewIds.contains(QStringLiteral("card-9")));
}

// Both cases leave the controller without a queue, but they are reported in different places: a
// missing store as a sync error, an unreadable journal as a local store error. The second must not
// quietly begin with an empty queue in place of the one it couldn't read.
void TestControllerCapabilitiesQueue::activationWithoutUsableStore() {
    {
        StructRig rig(false);
        rig.signIn();
        auto activation = rig.controller->_activateQueue(rig.controller->sessionEpoch());
        waitResult(activation);
        QVERIFY(!rig.controller->queue());
        QCOMPARE(rig.controller->syncError(), std::optional<QString>(QStringLiteral("Secure local storage isn't available.")));
    }
    {
        StructRig rig;
        writeJournal(rig, Json{{"version", 7}});
        rig.signIn();
        auto activation = rig.controller->_activateQueue(rig.controller->sessionEpoch());
        waitResult(activation);
        QVERIFY(!rig.controller->queue());
        QCOMPARE(rig.controller->localStoreError(), std::optional<QString>(QStringLiteral("Couldn't recover the local changes.")));
    }
}

void TestControllerCapabilitiesQueue::flushAskedDuringAFlushRunsExactlyOnceMore() {
    StructRig rig;
    rig.activate();
    auto &c = *rig.controller;
    rig.server.setDefaultHandler([](const RecordedRequest &r) {
        // The path prefix "/api/tasks/" is 11 characters long, so mid(11) gives the id: "t1" from
        // "/api/tasks/t1". The same handler can thus answer for both tasks of this test.
        FakeResponse slow = ok(Json{{"id", QString::fromLatin1(r.path().mid(11))},
                                    {"userId", "u1"}, {"title", "New"}, {"updatedAt", "2026-01-02T00:00:00.000Z"}});
        slow.headDelayMs = 250;
        return slow;
    });
    auto enqueue = c.queue()->enqueueTask(QStringLiteral("t1"), Json{{"title", "New"}}, Json{{"title", "Old"}});
    waitResult(enqueue);

    const qint64 epoch = c.sessionEpoch();
    auto first = c._flushDurable(epoch);
    QVERIFY(rig.server.waitForRequests(1));
    // These two calls come while the first flush waits for its delayed answer. They don't start
    // flushes of their own but ask for a rerun, and two requests make one rerun. The column drain
    // happens once per flush and serves as the counter: 1 now, 2 at the end, never 3.
    auto second = c._flushDurable(epoch);
    auto third = c._flushDurable(epoch);
    QCOMPARE(rig.extensions->columnDrains, 1);
    QVERIFY(spinUntil([&] { return rig.extensions->columnDrains == 2 && !c.m_sync.flushingQueue; }));
    // Some extra time after the rerun, so that a wrong third flush would have a chance to show in
    // the counter.
    spinFor(300);
    QCOMPARE(rig.extensions->columnDrains, 2);
    // The rerun found the write already acknowledged and didn't send it again.
    QCOMPARE(int(rig.requestsTo("PUT", "/api/tasks/t1").size()), 1);

    // Gone offline meanwhile: the asked rerun does not start.
    auto again = c.queue()->enqueueTask(QStringLiteral("t2"), Json{{"title", "New"}}, Json{{"title", "Old"}});
    waitResult(again);
    auto fourth = c._flushDurable(epoch);
    // The count runs over the whole test: the first request was the write of t1, the second is
    // that of t2. Going offline must happen after it is sent and before its 250 ms answer, while
    // the fifth call's rerun is still waiting. The drains then stop at 3, where a rerun would have
    // made 4.
    QVERIFY(rig.server.waitForRequests(2));
    auto fifth = c._flushDurable(epoch);
    c.m_sync.offline = true;
    QVERIFY(spinUntil([&] { return !c.m_sync.flushingQueue; }));
    spinFor(300);
    QCOMPARE(rig.extensions->columnDrains, 3);
}

// Each row names what is left after the flush and the message the user then sees. For a conflict
// the message depends on the refused field; the last row expects the message to be cleared.
void TestControllerCapabilitiesQueue::flushSettlesTheSyncMessage_data() {
    QTest::addColumn<QString>("patch"); // a task write the server refuses as a conflict; empty: none
    QTest::addColumn<bool>("waitingAction");
    QTest::addColumn<QString>("message");
    QTest::newRow("tag conflict") << R"({"tagIds":["x"]})" << false << "Check the available tags before trying again.";
    QTest::newRow("assignee conflict") << R"({"assigneeUserIds":["u2"]})" << false
                                       << "Check the assignment and the assignees' access before trying again.";
    QTest::newRow("waiting") << "" << true << "There are changes waiting to sync.";
    QTest::newRow("nothing left") << "" << false << "";
}

void TestControllerCapabilitiesQueue::flushSettlesTheSyncMessage() {
    QFETCH(QString, patch);
    QFETCH(bool, waitingAction);
    QFETCH(QString, message);
    StructRig rig;
    if (waitingAction) {
        // A canvas action: the flush itself leaves actions to their drains.
        writeJournal(rig, journal(parseJson(QByteArray(
                              R"([{"id":"a","resourceId":"column:3","kind":"action","phase":"queued","patch":{"title":"x"},"base":{"path":"/api/columns/3","method":"PUT"}}])"))));
    }
    rig.activate();
    auto &c = *rig.controller;
    if (!patch.isEmpty()) {
        const Json changed = parseJson(patch);
        Json base = Json::object();
        // Gives every patched field an empty list as its earlier value: {"tagIds":["x"]} gets the
        // base {"tagIds":[],"userId":"u1"}. The user id is added after the loop because it is not
        // one of the patched fields.
        for (auto it = changed.begin(); it != changed.end(); ++it) base[it.key()] = Json::array();
        base["userId"] = "u1";
        auto enqueue = c.queue()->enqueueTask(QStringLiteral("t1"), changed, base);
        waitResult(enqueue);
        rig.server.setDefaultHandler([](const RecordedRequest &) { return failure(409, QStringLiteral("Changed.")); });
    }
    // An old message is planted so that every row has something to replace. Without it, the row
    // with nothing left would pass even if the flush never touched the message, and no change
    // signal would be due.
    c.m_sync.syncError = QStringLiteral("stale");
    QSignalSpy changed(&c, &ZidurezController::changed);
    auto flush = c._flushDurable(c.sessionEpoch());
    waitResult(flush);
    QCOMPARE(c.syncError().value_or(QString()), message);
    // A conflict or a waiting action is a settled outcome with a message, not a failed flush.
    QVERIFY(!c.flushFailed());
    QVERIFY(changed.size() >= 1); // the message changed, so the screens hear of it
}

void TestControllerCapabilitiesQueue::deniedWriteSchedulesTheEventRefresh() {
    StructRig rig;
    rig.activate();
    auto &c = *rig.controller;
    rig.server.setDefaultHandler([](const RecordedRequest &) { return failure(403, QStringLiteral("No.")); });
    auto enqueue = c.queue()->enqueueTask(QStringLiteral("t1"), Json{{"title", "New"}}, Json{{"title", "Old"}});
    waitResult(enqueue);
    // Shows that neither activation nor queueing the write starts this timer, so finding it
    // afterwards is due to the refused write.
    QVERIFY(!c.m_retry.eventRefreshTimer);
    auto flush = c._flushDurable(c.sessionEpoch());
    waitResult(flush);
    QVERIFY(c.queue()->operations().empty());
    QVERIFY(c.m_retry.eventRefreshTimer); // the write left without an acknowledgement
}

void TestControllerCapabilitiesQueue::deniedTagOrAssigneeWriteTakesBackTheRightOrTheTask_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("status");
    QTest::newRow("tags refused") << "tagIds" << 403;
    QTest::newRow("tags of a gone task") << "tagIds" << 404;
    QTest::newRow("assignees refused") << "assigneeUserIds" << 403;
    QTest::newRow("assignees of a gone task") << "assigneeUserIds" << 404;
}

// A 403 means the task is still there but the right is gone; a 404 means the task itself is gone.
// In both cases the write leaves the queue, as repeating it couldn't succeed. The rights are
// granted by hand first, so that there is something to take back.
void TestControllerCapabilitiesQueue::deniedTagOrAssigneeWriteTakesBackTheRightOrTheTask() {
    QFETCH(QString, field);
    QFETCH(int, status);
    StructRig rig;
    rig.activate();
    auto &c = *rig.controller;
    const QString id = QStringLiteral("t1");
    c.m_data.tasks = std::vector<TaskItem>{taskRow(id, QStringLiteral("Mine"))};
    c.m_access.capabilitiesLoaded = true;
    c.m_access.taskCapabilities.insert(id, Json{{"id", "t1"}, {"canEdit", true}, {"canAssign", true}});
    c.m_access.confirmedTagCatalogTasks.insert(id);
    rig.server.setDefaultHandler([status](const RecordedRequest &) { return failure(status, QStringLiteral("No.")); });
    const std::string key = toStdString(field);
    auto enqueue = c.queue()->enqueueTask(id, Json{{key, Json::array({"x"})}}, Json{{key, Json::array()}, {"userId", "u1"}});
    waitResult(enqueue);
    auto flush = c._flushDurable(c.sessionEpoch());
    waitResult(flush);
    QVERIFY(c.queue()->operations().empty());
    if (status == 404) {
        QVERIFY(c.tasks().empty()); // gone: no longer listed nor editable
        return;
    }
    QCOMPARE(c.tasks().size(), size_t(1));
    const TaskItem task = c.tasks()[0];
    // Refused tags cost the right to edit the task and the confirmation of its tag catalogue.
    // Refused assignees are checked only against the right to assign.
    if (field == u"tagIds") {
        QVERIFY(!c.m_access.confirmedTagCatalogTasks.contains(id));
        QVERIFY(!c.canEditTask(task));
    } else {
        QVERIFY(!c.canAssignTask(task));
    }
}

void TestControllerCapabilitiesQueue::queueRetryWaitsAtLeastOneSecondAndIgnoresStaleFlushes() {
    StructRig rig;
    // The clock's time in milliseconds plus 200. The operation is thus due after 200 ms, well
    // under the least wait of one second, and the test can tell which of the two the timer
    // follows.
    const qint64 soon = rig.clock.now().toUtc().microsecondsSinceEpoch() / 1000 + 200;
    // A canvas action waiting for its next attempt (the flush itself leaves actions to their drains).
    writeJournal(rig, journal(Json::array({Json{{"id", "a"}, {"resourceId", "column:3"}, {"kind", "action"},
                                                {"phase", "queued"}, {"patch", Json{{"title", "x"}}},
                                                {"base", Json{{"path", "/api/columns/3"}, {"method", "PUT"}}},
                                                {"attempts", 1}, {"nextAttemptAt", soon}}})));
    rig.activate();
    auto &c = *rig.controller;
    const qint64 epoch = c.sessionEpoch();
    c._scheduleQueueRetry(c.queue(), epoch);
    QVERIFY(c.m_sync.queueRetryTimer);
    // At 999 ms the operation has been due for 799 ms and still nothing runs; the one millisecond
    // added further down completes the second and starts the flush.
    rig.clock.advance(std::chrono::milliseconds(999));
    QCOMPARE(rig.extensions->columnDrains, 0);

    // A flush of an ended session must leave the current session's timer alone.
    c._scheduleQueueRetry(c.queue(), epoch - 1);
    QVERIFY(c.m_sync.queueRetryTimer);
    rig.clock.advance(std::chrono::milliseconds(1));
    QVERIFY(spinUntil([&] { return rig.extensions->columnDrains == 1; }));
}

// Queued writes are laid over the rows of a load they name, in their order; the others show as loaded.
void TestControllerCapabilitiesQueue::aLoadShowsQueuedWritesOnTheRowsTheyName() {
    StructRig rig;
    // Two separate writes name t2 and touch different fields, so the row must show both: title and
    // status from w1, urgency from w3. The rows t1 and t3 and the document d2 have no queued write
    // and serve as the comparison.
    writeJournal(rig, journal(Json::array({
                          op("w1", "t2", "task", "queued", Json{{"title", "Queued"}, {"status", "in_progress"}},
                             Json{{"title", "Server"}}),
                          op("w3", "t2", "task", "queued", Json{{"urgency", "high"}}, Json{{"urgency", nullptr}}),
                      })));
    rig.activate();
    auto &c = *rig.controller;
    auto document = c.queue()->enqueueDocument(QStringLiteral("d1"), QStringLiteral("<p>queued</p>"), 3);
    waitResult(document);

    const auto documentRow = [](const char *id, const char *content) {
        return TaskDocument::fromJson(Json{{"id", id}, {"userId", "u1"}, {"title", "Doc"}, {"content", content}});
    };
    Workspace::Fields load;
    load.tasks = {taskRow(QStringLiteral("t1"), QStringLiteral("One")), taskRow(QStringLiteral("t2"), QStringLiteral("Server")),
                  taskRow(QStringLiteral("t3"), QStringLiteral("Three"))};
    load.documents = {documentRow("d1", "<p>server</p>"), documentRow("d2", "<p>other</p>")};
    c._apply(Workspace(load));

    QStringList shown;
    // A dash stands for a task without urgency, so a value wrongly laid over another row would be
    // visible in the text.
    for (const TaskItem &task : c.tasks())
        shown << task.id() + u'=' + task.title() + u'/' + task.status() + u'/' + task.urgency().value_or(QStringLiteral("-"));
    QCOMPARE(shown, (QStringList{QStringLiteral("t1=One/pending/-"), QStringLiteral("t2=Queued/in_progress/high"),
                                 QStringLiteral("t3=Three/pending/-")}));
    QStringList contents;
    for (const TaskDocument &doc : c.documents())
        contents << doc.id() + u'=' + doc.content();
    QCOMPARE(contents, (QStringList{QStringLiteral("d1=<p>queued</p>"), QStringLiteral("d2=<p>other</p>")}));
    // What was loaded stays the server's.
    QCOMPARE(c.lastWorkspace()->tasks()[1].title(), QStringLiteral("Server"));
}

// An acknowledgement may update only what its own write changed. The reply also carries the title
// "Server", but the acknowledged patch held just the status, so that title is ignored and the edit
// still in the queue stays on show. The time of the last update is taken as well.
void TestControllerCapabilitiesQueue::acknowledgementTakesOnlyTheWrittenFields() {
    StructRig rig;
    rig.activate();
    auto &c = *rig.controller;
    c.m_data.tasks = std::vector<TaskItem>{taskRow(QStringLiteral("t1"), QStringLiteral("Mine"))};
    auto later = c.queue()->enqueueTask(QStringLiteral("t1"), Json{{"title", "Queued"}}, Json{{"title", "Mine"}});
    waitResult(later);
    // The acknowledged operation is made by hand and is not in the queue. Its id differs from that
    // of the queued title edit, which therefore remains pending during the merge.
    PendingOperation::Fields f;
    f.id = QStringLiteral("acked");
    f.resourceId = QStringLiteral("t1");
    f.patch = Json{{"status", "in_progress"}};
    const PendingOperation acked{f};
    const Json reply = {{"id", "t1"}, {"userId", "u1"}, {"title", "Server"}, {"status", "in_progress"},
                        {"updatedAt", "2026-03-01T00:00:00.000Z"}};
    QVERIFY(c._mergeAckedTask(acked, reply));
    const TaskItem &merged = c.tasks()[0];
    QCOMPARE(merged.status(), QStringLiteral("in_progress"));
    QCOMPARE(merged.title(), QStringLiteral("Queued")); // the local title with the still-queued edit on top
    QCOMPARE(merged.updatedAt(), std::optional<QString>(QStringLiteral("2026-03-01T00:00:00.000Z")));

    // A reply about another task, or one without an update time, is not merged, and the return
    // value says so.
    QVERIFY(!c._mergeAckedTask(acked, Json{{"id", "t2"}, {"updatedAt", "x"}}));
    QVERIFY(!c._mergeAckedTask(acked, Json{{"id", "t1"}}));
}

void TestControllerCapabilitiesQueue::acknowledgementReachesTheCalendarRow() {
    StructRig rig;
    rig.activate();
    auto &c = *rig.controller;
    c.m_data.tasks = std::vector<TaskItem>{taskRow(QStringLiteral("t1"), QStringLiteral("Mine"))};
    // The calendar keeps its own row for the same task. The merge has to update both lists, or the
    // calendar would go on showing the old assignees.
    c.m_data.calendarItems = std::vector<CalendarItem>{CalendarItem::fromJson(
        Json{{"id", "t1"}, {"userId", "u1"}, {"title", "Mine"}, {"updatedAt", "2026-01-01T00:00:00.000Z"}})};
    PendingOperation::Fields f;
    f.id = QStringLiteral("acked");
    f.resourceId = QStringLiteral("t1");
    f.patch = Json{{"assigneeUserIds", Json::array({"u2"})}};
    const PendingOperation acked{f};
    // The local write knew only the id; the server answers who that is.
    const Json reply = {{"id", "t1"},
                        {"userId", "u1"},
                        {"assigneeUserIds", Json::array({"u2"})},
                        {"assignees", Json::array({Json{{"id", "u2"}, {"name", "Ben"}, {"email", "ben@example.com"}}})},
                        {"updatedAt", "2026-03-01T00:00:00.000Z"}};
    QVERIFY(c._mergeAckedTask(acked, reply));
    QCOMPARE(c.calendarItems().size(), std::size_t(1));
    const CalendarItem &row = c.calendarItems()[0];
    QCOMPARE(row.assigneeUserIds(), QStringList{QStringLiteral("u2")});
    QCOMPARE(row.assignees().size(), std::size_t(1));
    QCOMPARE(row.assignees()[0].name(), QStringLiteral("Ben"));
    QCOMPARE(row.updatedAt(), std::optional<QString>(QStringLiteral("2026-03-01T00:00:00.000Z")));
}

// An empty id leaves no mark. Marking an id again moves its end: t1 is marked at 0 s and at 2 s,
// so it lasts until 5 s and not 3 s. At 6 s, marking t2 also clears out t1, which shows that
// expired marks are removed when a new one is made.
void TestControllerCapabilitiesQueue::localMarksLastThreeSeconds() {
    StructRig rig;
    auto &c = *rig.controller;
    c._markLocal(QString());
    QVERIFY(c.m_realtime.recentLocalWrites.isEmpty());
    c._markLocal(QStringLiteral("t1"));
    rig.clock.advance(std::chrono::seconds(2));
    c._markLocal(QStringLiteral("t1"));
    QCOMPARE(c.m_realtime.recentLocalWrites.value(QStringLiteral("t1")), rig.clock.now() + std::chrono::seconds(3));
    rig.clock.advance(std::chrono::seconds(4));
    c._markLocal(QStringLiteral("t2"));
    QVERIFY(!c.m_realtime.recentLocalWrites.contains(QStringLiteral("t1")));
}

// Runs the tests under a QCoreApplication, without a display. A test that needs a widget can't be
// added here. The moc include after it is required because the class with Q_OBJECT is declared in
// this source file.
QTEST_GUILESS_MAIN(TestControllerCapabilitiesQueue)
#include "tst_controller_capabilities_queue.moc"
