// Offline creation under temporary ids: the creation drain against a server that counts creations,
// the id swap, discards and retries.

#include "../review_rig.h"

#include "app/core/secure_random.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// A task made here and queued as its creation would be.
QString queueTask(ReviewRig &rig, const QString &title, std::optional<QString> groupId = std::nullopt) {
    auto &c = *rig.controller;
    const QString tmpId = newTemporaryId();
    // The shown row carries the temporary id and the user, while the body below has neither. A
    // server that echoes the body therefore has to supply an id of its own, which is what makes a
    // swap necessary.
    Json task = {{"id", tmpId}, {"userId", "u1"}, {"title", title}, {"status", "pending"}};
    Json body = {{"title", title}, {"description", nullptr}, {"urgency", nullptr}, {"status", "pending"}};
    // The key is left out when there is no group, not sent as null, so a handler can read it as a
    // string with an empty default. The row, the body and the draft must all name the same group.
    if (groupId) {
        task["groupId"] = *groupId;
        body["groupId"] = *groupId;
    }
    // The list is copied out, extended and assigned back whole, so rows already there stay ahead
    // of the new one.
    std::vector<TaskItem> tasks = c.m_data.tasks.toVector();
    tasks.push_back(TaskItem::fromJson(task));
    c.m_data.tasks = std::move(tasks);
    TaskDraft draft;
    draft.title = title;
    draft.groupId = groupId;
    // The draft is filed under the temporary id, the same key that the queued operation carries as
    // tmpId, so the two can be matched later.
    c.m_creates.createDrafts.insert(tmpId, draft);
    rig.enqueue(QStringLiteral("create-task"), QStringLiteral("/api/tasks"), body, Json{{"tmpId", tmpId}, {"task", task}});
    return tmpId;
}

// Unlike queueTask, which writes the controller's state by hand, this goes through the
// controller's own creation path and waits for it. A creation that yields no id comes back as an
// empty string, which the callers would see as a failed check.
QString queueGroup(ReviewRig &rig, const QString &title) {
    auto &c = *rig.controller;
    auto create = c._enqueueStructureCreate(QStringLiteral("group"), Json{{"title", title}, {"columnIndex", 0}},
                                            c.sessionEpoch());
    return waitResult(create).value_or(QString());
}

// Answers creations with new server ids, echoing the body; counts them by path.
void serveCreations(ReviewRig &rig, QHash<QByteArray, int> &count) {
    rig.server->setDefaultHandler([&count](const RecordedRequest &r) {
        if (r.method != "POST") return failure(404, QStringLiteral("Not found"));
        // A path not seen before starts at 0 in the hash, so the first POST to /api/groups gives n
        // = 1 and the id "g-srv1". Groups and tasks are numbered separately, so the first task is
        // "t-srv1" whatever was sent before it.
        const int n = ++count[r.path()];
        Json row = bodyOf(r);
        const QString prefix = r.path() == "/api/groups" ? QStringLiteral("g-srv") : QStringLiteral("t-srv");
        // An id already in the body is kept. The bodies made by queueTask have none and so get a
        // numbered one.
        if (!row.contains("id")) row["id"] = prefix + QString::number(n);
        row["userId"] = "u1";
        return ok(row);
    });
}

// Compares ids as they stand, without resolveId, so a temporary id stops matching once its row has
// taken the server's id. The tests rely on this to tell a swapped row from one left behind.
bool hasTask(ZidurezController &c, const QString &id) {
    return std::any_of(c.tasks().begin(), c.tasks().end(), [&](const TaskItem &t) { return t.id() == id; });
}

} // namespace

// Each test builds its own ReviewRig, so no queue, server or controller state passes between them.
// Most set m_sync.offline while queueing, clear it and then call _drainCreateOps themselves, which
// fixes the moment at which sending starts.
class TestControllerCreates : public QObject {
    Q_OBJECT
private slots:
    void taskInANewGroupWaitsForTheGroupsServerId();
    void realtimeCopyBeforeTheConfirmationLeavesOneTask();
    void serverKeepingTheTemporaryIdNeedsNoSwap();
    void discardingAGroupTakesItsQueuedTasks();
    void applyFailureThenRetrySendsNothingNew();
    void refusedGroupIsQueuedAgainFromWhatIsShown();
    void taskRefusedWithItsGroupIsRetriedUnderTheGroupsServerId();
    void unknownOutcomeWaitsForALoadThatShowsNoSuchObject_data();
    void unknownOutcomeWaitsForALoadThatShowsNoSuchObject();
    void undeliveredCreationGoesOfflineAndStaysQueued();
    void renameWhileQueuedTravelsWithTheCreation();
    void renameWhileSendingFollowsTheConfirmation();
    void loadOutlivingItsControllerEndsOnALiveClock();
};

// The task is queued with the group's temporary id in its body, so it can only be sent correctly
// after the group's creation is confirmed and that id replaced.
void TestControllerCreates::taskInANewGroupWaitsForTheGroupsServerId() {
    ReviewRig rig;
    rig.activate();
    auto &c = *rig.controller;
    QHash<QByteArray, int> count;
    serveCreations(rig, count);
    c.m_sync.offline = true; // made offline: nothing is sent yet
    const QString groupTmp = queueGroup(rig, QStringLiteral("Trip"));
    QVERIFY(DurableQueue::isTempId(groupTmp));
    QVERIFY(c.isCreatePending(groupTmp));
    // Tasks may be added to the group before the server knows it, so its capabilities have to
    // exist under the temporary id too. They are checked to be gone from that key at the end.
    QCOMPARE(c.groupCapabilities().value(groupTmp).value("canCreateTask", Json()), Json(true));
    const QString taskTmp = queueTask(rig, QStringLiteral("Book"), groupTmp);
    QVERIFY(count.isEmpty());

    c.m_sync.offline = false;
    c._drainCreateOps(c.sessionEpoch());
    // Waits for both the empty queue and the end of the drain, so the checks below don't read
    // state that the drain is still changing.
    QVERIFY(spinUntil([&] { return rig.queue().operations().empty() && !c.m_creates.createDrainRunning; }));
    const auto groups = rig.requestsTo("POST", "/api/groups");
    const auto tasks = rig.requestsTo("POST", "/api/tasks");
    QCOMPARE(groups.size(), 1);
    QCOMPARE(tasks.size(), 1);
    // The queued body said groupId = the temporary id; what arrives says "g-srv1". This shows that
    // the group went first and that the waiting body was rewritten before it was sent.
    QCOMPARE(bodyOf(tasks.front()).value("groupId", Json()), Json("g-srv1"));
    QCOMPARE(c.resolveId(groupTmp), QStringLiteral("g-srv1"));
    QCOMPARE(c.resolveId(taskTmp), QStringLiteral("t-srv1"));
    QVERIFY(hasTask(c, QStringLiteral("t-srv1")));
    // The task's own id and its reference to the group are swapped separately, so the row is
    // checked for both.
    QCOMPARE(c.tasks().items().front().groupId().value_or(QString()), QStringLiteral("g-srv1"));
    QVERIFY(std::any_of(c.groups().begin(), c.groups().end(), [](const TaskGroup &g) { return g.id() == "g-srv1"; }));
    QVERIFY(!c.groupCapabilities().contains(groupTmp));
    QVERIFY(!c.isCreatePending(groupTmp));
    QVERIFY(!c.isTaskCreatePending(taskTmp));
}

void TestControllerCreates::realtimeCopyBeforeTheConfirmationLeavesOneTask() {
    ReviewRig rig;
    rig.activate();
    auto &c = *rig.controller;
    QHash<QByteArray, int> count;
    serveCreations(rig, count);
    c.m_sync.offline = true;
    const QString tmpId = queueTask(rig, QStringLiteral("Call"));
    // The server's own copy arrived first, through a realtime event.
    std::vector<TaskItem> tasks = c.m_data.tasks.toVector();
    // The id has to be the one serveCreations will hand out: the first task POST gives n = 1,
    // hence "t-srv1". The list now holds two rows for one task, one under the temporary id and one
    // under the server's.
    tasks.push_back(taskRow(QStringLiteral("t-srv1"), QStringLiteral("Call")));
    c.m_data.tasks = std::move(tasks);
    c.m_sync.offline = false;
    c._drainCreateOps(c.sessionEpoch());
    QVERIFY(spinUntil([&] { return rig.queue().operations().empty() && !c.m_creates.createDrainRunning; }));
    // Renaming the temporary row to "t-srv1" without looking for an existing row would leave two
    // rows with the same id.
    QCOMPARE(c.tasks().size(), size_t(1));
    QCOMPARE(c.tasks().items().front().id(), QStringLiteral("t-srv1"));
    QVERIFY(!hasTask(c, tmpId));
}

void TestControllerCreates::serverKeepingTheTemporaryIdNeedsNoSwap() {
    ReviewRig rig;
    rig.activate();
    auto &c = *rig.controller;
    c.m_sync.offline = true;
    const QString tmpId = queueTask(rig, QStringLiteral("Keep"));
    // The answer repeats the temporary id, so the confirmed id equals the local one and there is
    // nothing to replace.
    rig.server->setDefaultHandler([tmpId](const RecordedRequest &) {
        return ok(Json{{"id", tmpId}, {"userId", "u1"}, {"title", "Keep"}});
    });
    c.m_sync.offline = false;
    c._drainCreateOps(c.sessionEpoch());
    QVERIFY(spinUntil([&] { return rig.queue().operations().empty() && !c.m_creates.createDrainRunning; }));
    QVERIFY(hasTask(c, tmpId));
    // The id still has its temporary form here, so being pending cannot be judged from the look of
    // the id alone: the confirmation must clear it.
    QVERIFY(!c.isTaskCreatePending(tmpId));
    QVERIFY(!c.isCreateFailed(tmpId));
}

void TestControllerCreates::discardingAGroupTakesItsQueuedTasks() {
    ReviewRig rig;
    rig.activate();
    auto &c = *rig.controller;
    c.m_sync.offline = true;
    const QString groupTmp = queueGroup(rig, QStringLiteral("Trip"));
    const QString taskTmp = queueTask(rig, QStringLiteral("Book"), groupTmp);
    const QString otherTmp = queueTask(rig, QStringLiteral("Elsewhere"));
    // An edit of the group waiting on its creation goes too.
    rig.enqueue(QStringLiteral("group-order:") + groupTmp, QStringLiteral("/api/groups/%1/reorder").arg(groupTmp),
                Json{{"taskIds", Json::array({taskTmp})}}, std::nullopt, QStringLiteral("PUT"), Json{{"ownerId", "u1"}});
    // One group creation, two task creations and one reorder: 1 + 2 + 1 = 4. The controller is
    // still offline, so the discard works on a queue from which nothing has been sent.
    QCOMPARE(rig.queue().operations().size(), size_t(4));

    auto discard = c.discardCreate(groupTmp);
    waitResult(discard);
    // Three of the four go: the group's creation, the creation of the task inside it and the
    // reorder whose path holds the group's temporary id. The ungrouped task must survive, both in
    // the queue and in the list.
    QCOMPARE(rig.queue().operations().size(), size_t(1));
    QCOMPARE(c._createOpTmpId(rig.queue().operations().front()).value_or(QString()), otherTmp);
    QVERIFY(!hasTask(c, taskTmp));
    QVERIFY(hasTask(c, otherTmp));
    QVERIFY(std::none_of(c.groups().begin(), c.groups().end(), [&](const TaskGroup &g) { return g.id() == groupTmp; }));
    QVERIFY(!c.groupCapabilities().contains(groupTmp));
}

void TestControllerCreates::applyFailureThenRetrySendsNothingNew() {
    ReviewRig rig;
    rig.activate();
    auto &c = *rig.controller;
    c.m_sync.offline = true;
    const QString tmpId = queueTask(rig, QStringLiteral("Odd"));
    // Accepted, but the row cannot be read as a task here.
    rig.server->enqueueFor("POST", "/api/tasks",
                           ok(Json{{"id", "t-srv1"}, {"userId", "u1"}, {"title", "Odd"}, {"status", 5}}));
    // Once the single accepted answer is used up, a further POST would meet a 503. A retry that
    // sent the creation again would thus fail as well as show up in the request count.
    rig.server->setDefaultHandler([](const RecordedRequest &) { return failure(503, QStringLiteral("Busy")); });
    c.m_sync.offline = false;
    c._drainCreateOps(c.sessionEpoch());
    // The server did create the task, but its status is the number 5 where a text is expected. The
    // row therefore stays under its temporary id and is marked as failed.
    QVERIFY(spinUntil([&] { return c.isCreateFailed(tmpId); }));
    QCOMPARE(c.createError(tmpId).value_or(QString()), QStringLiteral("Couldn't confirm the creation."));

    auto retry = c.retryCreateTask(tmpId);
    waitResult(retry);
    // Still only the first POST: the server has already accepted this creation, and sending it
    // again would make a second task. The retry instead drops the local copy and its queue entry.
    QCOMPARE(rig.requestsTo("POST", "/api/tasks").size(), 1);
    QVERIFY(rig.queue().operations().empty());
    QVERIFY(!hasTask(c, tmpId));
    QVERIFY(!c.isCreateFailed(tmpId));
    // The server's copy comes with a refresh.
    QVERIFY(!rig.requestsTo("GET", "/api/auth/me").isEmpty());
}

void TestControllerCreates::refusedGroupIsQueuedAgainFromWhatIsShown() {
    ReviewRig rig;
    rig.activate();
    auto &c = *rig.controller;
    // A 422 is a definite refusal, so nothing was created and a retry cannot produce a duplicate.
    // A 503, as in unknownOutcomeWaitsForALoadThatShowsNoSuchObject, leaves that open and sets
    // uncertainCreate.
    rig.server->enqueueFor("POST", "/api/groups", failure(422, QStringLiteral("Title taken")));
    c.m_sync.offline = true;
    const QString groupTmp = queueGroup(rig, QStringLiteral("Trip"));
    // This task names no group, so its failure comes from its own 422 and not from the group's.
    const QString taskTmp = queueTask(rig, QStringLiteral("Loose"));
    rig.server->enqueueFor("POST", "/api/tasks", failure(422, QStringLiteral("Bad task")));
    c.m_sync.offline = false;
    c._drainCreateOps(c.sessionEpoch());
    QVERIFY(spinUntil([&] { return c.isCreateFailed(groupTmp) && c.isCreateFailed(taskTmp); }));
    QCOMPARE(c.createError(groupTmp).value_or(QString()), QStringLiteral("Title taken"));
    QVERIFY(!c.uncertainCreate()); // refused outright: both left the queue
    QVERIFY(c.isCreatePending(taskTmp)); // still without a server id
    QCOMPARE(c.syncState(), SyncState::error);

    rig.server->enqueueFor("POST", "/api/groups", ok(Json{{"id", "g-srv9"}, {"userId", "u1"}, {"title", "Trip"}, {"columnIndex", 0}, {"positionInColumn", 0}}));
    // The refused operation is no longer in the queue, so the retry has to build a new one from
    // the group still on screen.
    auto retry = c.retryCreate(groupTmp);
    waitResult(retry);
    // The end of the retry call is not taken as the confirmation; the id mapping is, since it can
    // only come from the server's answer.
    QVERIFY(spinUntil([&] { return c.resolveId(groupTmp) == QStringLiteral("g-srv9"); }));
    const auto sent = rig.requestsTo("POST", "/api/groups");
    // One refused POST and one retry. The last of them must carry the title "Trip" again, taken
    // from the shown group.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(bodyOf(sent.back()).value("title", Json()), Json("Trip"));
    QVERIFY(!c.isCreateFailed(groupTmp));
}

// Offline, a group and a task in it; the server refuses the group, then the task, which still
// names the group's temporary id. Once the group's retry is confirmed, the task's retry names the
// server's group.
void TestControllerCreates::taskRefusedWithItsGroupIsRetriedUnderTheGroupsServerId() {
    ReviewRig rig;
    rig.activate();
    auto &c = *rig.controller;
    QHash<QByteArray, int> created;
    // Captured by reference in the handler, so clearing it further down changes the answers
    // without installing a new handler.
    bool refuseGroups = true;
    rig.server->setDefaultHandler([&](const RecordedRequest &r) {
        if (r.method != "POST") return failure(404, QStringLiteral("Not found"));
        Json row = bodyOf(r);
        if (r.path() == "/api/groups" && refuseGroups) return failure(422, QStringLiteral("Try again later"));
        // Stands for a server that knows only its own ids: a task naming a temporary group gets a
        // 404. The empty default covers a body without groupId, and an empty text is not expected
        // to pass as a temporary id.
        if (r.path() == "/api/tasks" && DurableQueue::isTempId(QString::fromStdString(row.value("groupId", std::string()))))
            return failure(404, QStringLiteral("The group doesn't exist or you can't see it"));
        // Counted after the refusals, so created holds accepted creations only. Each path ends at
        // 1 although it was also sent a request that was refused.
        const int n = ++created[r.path()];
        row["id"] = (r.path() == "/api/groups" ? "g-srv" : "t-srv") + std::to_string(n);
        row["userId"] = "u1";
        return ok(row);
    });
    c.m_sync.offline = true;
    const QString groupTmp = queueGroup(rig, QStringLiteral("Trip"));
    const QString taskTmp = queueTask(rig, QStringLiteral("Book"), groupTmp);
    c.m_sync.offline = false;
    c._drainCreateOps(c.sessionEpoch());
    // The group's refusal does not hold the task back: it is sent too, still under the temporary
    // group id, and fails with the server's own message.
    QVERIFY(spinUntil([&] { return c.isCreateFailed(groupTmp) && c.isCreateFailed(taskTmp); }));
    QCOMPARE(c.createError(taskTmp).value_or(QString()), QStringLiteral("The group doesn't exist or you can't see it"));

    refuseGroups = false;
    // The order matters: the group must have its server id before the task is retried, or the task
    // would name the temporary id again and get the same 404.
    waitResult(c.retryCreate(groupTmp));
    QVERIFY(spinUntil([&] { return c.resolveId(groupTmp) == QStringLiteral("g-srv1") && !c.m_creates.createDrainRunning; }));
    waitResult(c.retryCreate(taskTmp));
    QVERIFY(spinUntil([&] { return c.resolveId(taskTmp) == QStringLiteral("t-srv1"); }));
    QVERIFY(!c.isCreateFailed(taskTmp));
    QCOMPARE(created.value("/api/groups"), 1);
    QCOMPARE(created.value("/api/tasks"), 1);
    const auto sent = rig.requestsTo("POST", "/api/tasks");
    // The last POST is the retry. Its body must hold the resolved id, although the task was first
    // queued with the temporary one.
    QCOMPARE(bodyOf(sent.back()).value("groupId", Json()), Json("g-srv1"));
    const TaskItem *task = c.tasks().findById(QStringLiteral("t-srv1"));
    // The lookup gives a null pointer when there is no such task, so this check has to come before
    // the row is read.
    QVERIFY(task);
    QCOMPARE(task->groupId().value_or(QString()), QStringLiteral("g-srv1"));
}

void TestControllerCreates::unknownOutcomeWaitsForALoadThatShowsNoSuchObject_data() {
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("serverTitle"); // a task of the user in the later load, or empty
    QTest::addColumn<QString>("message");     // empty: sent again
    // With loaded false the title is never used. Nothing has been read from the server since the
    // 503, so the retry is held back.
    QTest::newRow("no load since") << false << "" << "Refresh before retrying: the creation may have reached the server.";
    // The loaded task has the id "t-9" and shares only its title with the local "Report". That is
    // enough to count as a possible match.
    QTest::newRow("the load shows it") << true << "Report"
                                       << "A matching item already exists; discard this copy if it is the same.";
    QTest::newRow("the load does not show it") << true << "Other" << "";
}

void TestControllerCreates::unknownOutcomeWaitsForALoadThatShowsNoSuchObject() {
    QFETCH(bool, loaded);
    QFETCH(QString, serverTitle);
    QFETCH(QString, message);
    ReviewRig rig;
    rig.activate();
    auto &c = *rig.controller;
    c.m_sync.offline = true;
    const QString tmpId = queueTask(rig, QStringLiteral("Report"));
    // A 503 does not tell whether the task was stored, so the creation is marked as failed and
    // also as uncertain.
    rig.server->enqueueFor("POST", "/api/tasks", failure(503, QStringLiteral("Busy")));
    c.m_sync.offline = false;
    c._drainCreateOps(c.sessionEpoch());
    QVERIFY(spinUntil([&] { return c.isCreateFailed(tmpId) && !c.m_creates.createDrainRunning; }));
    QVERIFY(c.uncertainCreate());
    if (loaded) {
        // Imitates a completed load without a request. Both parts are needed: the counter says
        // that a load came after the failure, and the workspace says what it showed.
        ++c.m_sync.confirmedLoads;
        c.m_data.lastWorkspace = workspaceOf({taskRow(QStringLiteral("t-9"), serverTitle)});
    }
    // Queued for all three rows, including those where no second POST may be sent. A retry that
    // wrongly went out would succeed and be seen in the count.
    rig.server->enqueueFor("POST", "/api/tasks", ok(Json{{"id", "t-srv2"}, {"userId", "u1"}, {"title", "Report"}}));
    auto retry = c.retryCreateTask(tmpId);
    waitResult(retry);
    if (message.isEmpty()) {
        QVERIFY(spinUntil([&] { return c.resolveId(tmpId) == QStringLiteral("t-srv2"); }));
        QCOMPARE(rig.requestsTo("POST", "/api/tasks").size(), 2);
    } else {
        // There is no event to wait for when nothing should happen, so a stray POST is given 50 ms
        // to arrive before the requests are counted.
        spinFor(50);
        QCOMPARE(c.createError(tmpId).value_or(QString()), message);
        QCOMPARE(rig.requestsTo("POST", "/api/tasks").size(), 1);
        // A held-back retry must not settle the question: the creation stays uncertain until it is
        // discarded or a load allows it to be sent.
        QVERIFY(c.uncertainCreate());
    }
}

void TestControllerCreates::undeliveredCreationGoesOfflineAndStaysQueued() {
    ReviewRig rig;
    rig.activate();
    auto &c = *rig.controller;
    c.m_sync.offline = true;
    const QString tmpId = queueTask(rig, QStringLiteral("Later"));
    // The flag is cleared before the server goes, so the offline state seen below was set by the
    // drain on failing to deliver, not left over from the queueing.
    c.m_sync.offline = false;
    rig.takeServerAway();
    c._drainCreateOps(c.sessionEpoch());
    QVERIFY(spinUntil([&] { return c.offline() && !c.m_creates.createDrainRunning; }));
    QCOMPARE(c.syncError().value_or(QString()), QStringLiteral("You're offline: changes will be sent when you reconnect."));
    QCOMPARE(rig.queue().operations().size(), size_t(1));
    // An undelivered creation goes back to the queued phase and is not marked as failed. It can be
    // sent on reconnecting without the user retrying it, unlike one answered with a 503.
    QCOMPARE(rig.queue().operations().front().phase(), PendingPhase::queued);
    QVERIFY(!c.isCreateFailed(tmpId));
    QCOMPARE(c.syncState(), SyncState::offline);
}

void TestControllerCreates::renameWhileQueuedTravelsWithTheCreation() {
    ReviewRig rig;
    rig.activate();
    auto &c = *rig.controller;
    c.m_sync.offline = true;
    auto create = c._enqueueStructureCreate(QStringLiteral("document"), Json{{"title", "Draft"}}, c.sessionEpoch());
    const QString tmpId = waitResult(create).value_or(QString());
    QVERIFY(c._unconfirmedDocument(tmpId));
    auto rename = c._renameUnconfirmedDocument(tmpId, QStringLiteral("Final"));
    QVERIFY(waitResult(rename));
    // The rename changes the waiting creation in place; a second operation would mean a needless
    // PUT later.
    QCOMPARE(rig.queue().operations().size(), size_t(1));
    const PendingOperation op = rig.queue().operations().front();
    // The patch is the body that will be sent and the entity in the metadata is the local copy.
    // Changing just one would make the server and the screen disagree about the title.
    QCOMPARE(op.patch().value("title", Json()), Json("Final"));
    QCOMPARE(op.base()["meta"]["entity"].value("title", Json()), Json("Final"));
    // This map is for titles that came too late to join the creation; an entry here would cause
    // another rename after the confirmation.
    QVERIFY(!c.m_creates.unconfirmedDocumentTitles.contains(tmpId));

    rig.server->enqueueFor("POST", "/api/documents", ok(Json{{"id", "d-srv1"}, {"userId", "u1"}, {"title", "Final"}}));
    c.m_sync.offline = false;
    c._drainCreateOps(c.sessionEpoch());
    QVERIFY(spinUntil([&] { return c.resolveId(tmpId) == QStringLiteral("d-srv1") && !c.m_creates.createDrainRunning; }));
    // Leaves time for a follow-up PUT to show itself, since the confirmation alone would not prove
    // that none is coming.
    spinFor(50);
    QCOMPARE(rig.requestsTo("POST", "/api/documents").size(), 1);
    QVERIFY(rig.requestsTo("PUT", "/api/documents/d-srv1").isEmpty());
    QVERIFY(std::any_of(c.documents().begin(), c.documents().end(),
                        [](const TaskDocument &d) { return d.id() == "d-srv1" && d.title() == "Final"; }));
}

void TestControllerCreates::renameWhileSendingFollowsTheConfirmation() {
    ReviewRig rig;
    rig.activate();
    auto &c = *rig.controller;
    FakeResponse created = ok(Json{{"id", "d-srv2"}, {"userId", "u1"}, {"title", "Draft"},
                                   {"updatedAt", "2026-05-01T10:00:00.000Z"}});
    // Holds back the answer for 300 ms, which gives the rename time to fall between the request's
    // arrival and its confirmation.
    created.headDelayMs = 300;
    rig.server->enqueueFor("POST", "/api/documents", created);
    // Queued in advance, because the controller sends this PUT by itself once the creation is
    // confirmed and the test has no step in between.
    rig.server->enqueueFor("PUT", "/api/documents/d-srv2",
                           ok(Json{{"id", "d-srv2"}, {"userId", "u1"}, {"title", "Final"},
                                   {"updatedAt", "2026-05-01T10:00:01.000Z"}}));
    auto create = c._enqueueStructureCreate(QStringLiteral("document"), Json{{"title", "Draft"}}, c.sessionEpoch());
    const QString tmpId = waitResult(create).value_or(QString());
    c._drainCreateOps(c.sessionEpoch());
    // Waits until the server has the POST. A rename before that point could still be merged into
    // the queued body, which is the case tested in renameWhileQueuedTravelsWithTheCreation.
    QVERIFY(spinUntil([&] { return rig.requestsTo("POST", "/api/documents").size() == 1; }));
    // The creation is on its way: the new title cannot join it and is kept for after it.
    auto rename = c._renameUnconfirmedDocument(tmpId, QStringLiteral("Final"));
    QVERIFY(waitResult(rename));
    QCOMPARE(c.m_creates.unconfirmedDocumentTitles.value(tmpId), QStringLiteral("Final"));

    // The path holds the server's id, known only from the delayed answer, so this request cannot
    // come before the confirmation.
    QVERIFY(spinUntil([&] { return !rig.requestsTo("PUT", "/api/documents/d-srv2").isEmpty(); }));
    const Json body = parseJson(rig.requestsTo("PUT", "/api/documents/d-srv2").front().body);
    QCOMPARE(body.value("title", Json()), Json("Final"));
    // The kept title is taken out when it is sent, so it cannot be applied a second time.
    QVERIFY(c.m_creates.unconfirmedDocumentTitles.isEmpty());
    // The PUT reaching the server does not mean that its answer has been applied, so the final row
    // is waited for. Its updatedAt is one second later than that of the creation.
    QVERIFY(spinUntil([&] {
        return std::any_of(c.documents().begin(), c.documents().end(),
                           [](const TaskDocument &d) { return d.id() == "d-srv2" && d.title() == "Final"; });
    }));
}

void TestControllerCreates::loadOutlivingItsControllerEndsOnALiveClock() {
    // A load the controller started holds the repository and may end after the controller and the
    // rest of the rig are gone; its request still reads the repository's clock to the end.
    std::unique_ptr<FakeHttpServer> server;
    // Declared outside the block so that both outlive the rig. The load comes after the server and
    // is therefore destroyed before it.
    std::optional<QCoro::Task<>> load;
    {
        ReviewRig rig;
        rig.activate();
        FakeResponse slow = ok(Json{{"received", Json::array()}});
        // The delay keeps the request unanswered while the block ends, so the load is still
        // suspended when the controller is destroyed.
        slow.headDelayMs = 50;
        rig.server->enqueueFor("GET", "/api/shares", slow);
        // A QCoro::Task runs as soon as it is called, up to its first suspension, so the load is
        // under way before the rig goes.
        load.emplace(rig.controller->_loadPermissionGrants(rig.controller->sessionEpoch()));
        // The server is moved out, or it would be destroyed with the rig and the load would end on
        // a broken connection instead of an answer.
        server = std::move(rig.server);
    }
    // Resumes the load after the controller's destruction; reaching the next line shows that it
    // could finish without it.
    waitResult(*load);
    QCOMPARE(requestsTo(*server, "GET", "/api/shares").size(), 1);
}

// Runs the tests under a QCoreApplication, which gives the event loop that networking and timers
// need without a display.
QTEST_GUILESS_MAIN(TestControllerCreates)
#include "tst_controller_creates.moc"
