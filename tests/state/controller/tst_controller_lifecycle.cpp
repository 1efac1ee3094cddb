// The lifecycle drain over real sockets: queue order, answers, refusals, uncertain and undelivered
// sends, and the waiters of the actions.

#include "../task_peek.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Sent as the expected time of each lifecycle action and also used as the time in most replies. A
// reply that has to be recognised by its time uses another value.
const char *kUpdated = "2026-01-01T00:00:00.000Z";

// Returned as bytes so that it can be compared directly with the path of a recorded request.
QByteArray lifecyclePath(const QString &taskId) { return ("/api/tasks/" + taskId + "/lifecycle").toUtf8(); }

// Only writes the operation to the queue under "lifecycle:" plus the task id. Nothing is sent
// until drainLifecycle is called, so a test can set up waiters and server answers in between. The
// returned id is the one addWaiter needs.
QString enqueueLifecycle(StructRig &rig, const QString &taskId, const QString &action) {
    DurableQueue::ActionOptions options;
    options.receipt = Json{{"ownerId", "u1"}, {"taskId", taskId}};
    Json body = {{"action", action}, {"expectedUpdatedAt", kUpdated}};
    // Only the permanent delete carries the extra confirmation: for t2 the body is the action
    // "delete", the expected time and confirmed set to true.
    if (action == QLatin1String("delete"))
        body["confirmed"] = true;
    auto queued = rig.controller->queue()->enqueueAction(QStringLiteral("lifecycle:") + taskId,
                                                         QString::fromUtf8(lifecyclePath(taskId)), body, options);
    return waitResult(queued);
}

// The completer `_lifecycle` registers for an operation.
SharedCompletion<std::optional<Json>> addWaiter(StructRig &rig, const QString &opId) {
    SharedCompletion<std::optional<Json>> waiter;
    // The map and the caller hold copies with one shared state, so a completion made through the
    // map shows in the returned waiter, even after the entry has left the map.
    rig.controller->m_content.lifecycleWaiters.insert(opId, waiter);
    return waiter;
}

// Starts from the JSON of the local row and overwrites status and time, so the reply differs from
// the row in what the server decides and in nothing else.
Json trashedReply(const QString &id, const char *updatedAt) {
    Json task = TaskPeek::taskJson(taskRow(id));
    task["status"] = "trash";
    task["updatedAt"] = updatedAt;
    return Json{{"task", task}};
}

bool lifecycleHasTask(const SharedList<TaskItem> &list, const QString &id) {
    const std::vector<TaskItem> &items = list;
    return std::any_of(items.begin(), items.end(), [&](const TaskItem &t) { return t.id() == id; });
}

bool hasCalendarEntry(const OpenController &c, const QString &id) {
    const std::vector<CalendarItem> &items = c.calendarItems();
    return std::any_of(items.begin(), items.end(), [&](const CalendarItem &i) { return i.id() == id; });
}

// Also true at once when no drain is running, so the tests check the number of requests as well.
// It gives false if the drain does not end within the time spinUntil allows.
bool drainIdle(StructRig &rig) {
    return spinUntil([&] { return !rig.controller->m_content.lifecycleDrainRunning; });
}

// Signs in, activates the queue and shows t1 and t2 with their calendar entries.
void prepare(StructRig &rig) {
    rig.activate();
    // Tasks and calendar entries are separate lists. Each task is therefore patched into the
    // calendar on its own, and the tests check both lists after a change.
    rig.controller->m_data.tasks = std::vector<TaskItem>{taskRow(QStringLiteral("t1")), taskRow(QStringLiteral("t2"))};
    TaskPeek::patchCalendar(*rig.controller, taskRow(QStringLiteral("t1")));
    TaskPeek::patchCalendar(*rig.controller, taskRow(QStringLiteral("t2")));
}

} // namespace

class TestControllerLifecycle : public QObject {
    Q_OBJECT
private slots:
    void operationsGoOutInQueueOrder();
    void refusalsUndoTheLocalChange_data();
    void refusalsUndoTheLocalChange();
    void uncertainAnswerStopsTheDrainAndKeepsTheTaskHidden();
    void undeliveredSendGoesOfflineAndIsSentAgain();
    void noWaiterIsLeftAfterSignOut();
    void hiddenIdsLeaveOutRestores();
};

void TestControllerLifecycle::operationsGoOutInQueueOrder() {
    StructRig rig;
    prepare(rig);
    auto &c = *rig.controller;
    for (const char *id : {"t1", "t2"}) {
        // The row is stored by id before lifecycleApply takes the task out of the shown lists, in
        // which it can no longer be found afterwards.
        c.m_content.lifecycleTasks.insert(QString::fromLatin1(id), taskRow(QString::fromLatin1(id)));
        TaskPeek::lifecycleApply(c, QStringLiteral("trash"), taskRow(QString::fromLatin1(id)));
    }
    QVERIFY(!lifecycleHasTask(c.tasks(), QStringLiteral("t1")) && !hasCalendarEntry(c, QStringLiteral("t1")));
    // The expected sending order is set here: t1 is queued before t2.
    const QString first = enqueueLifecycle(rig, QStringLiteral("t1"), QStringLiteral("trash"));
    const QString second = enqueueLifecycle(rig, QStringLiteral("t2"), QStringLiteral("trash"));
    auto firstWaiter = addWaiter(rig, first);
    auto secondWaiter = addWaiter(rig, second);
    // The second answer is only given once the first request was answered: a server that saw both
    // at once would have recorded the second before answering the first.
    int answered = 0;
    rig.server.setDefaultHandler([&](const RecordedRequest &r) {
        ++answered;
        const QString id = r.path() == lifecyclePath(QStringLiteral("t1")) ? QStringLiteral("t1") : QStringLiteral("t2");
        // Only the answer for t1 has a time other than kUpdated, so the check on the trash entry
        // proves that the entry took its time from this reply.
        return ok(trashedReply(id, id == QLatin1String("t1") ? "2026-02-02T00:00:00.000Z" : kUpdated));
    });
    // The counter is compared with its value from before the drain, so that only these two
    // operations count.
    const qint64 settled = c.settledCount();

    TaskPeek::drainLifecycle(c, c.sessionEpoch());
    TaskPeek::drainLifecycle(c, c.sessionEpoch()); // single flight: no second drain
    QVERIFY(drainIdle(rig));

    // Two requests for two operations, although the drain was started twice.
    QCOMPARE(rig.server.requestCount(), 2);
    QCOMPARE(rig.server.requests()[0].path(), lifecyclePath(QStringLiteral("t1")));
    QCOMPARE(rig.server.requests()[1].path(), lifecyclePath(QStringLiteral("t2")));
    QCOMPARE(c.settledCount(), settled + 2);
    QVERIFY(c.queue()->operations().empty());
    QVERIFY(firstWaiter.isCompleted() && secondWaiter.isCompleted());
    // The trash entry carries the server's time, so a restore right after sends it.
    const std::vector<TaskItem> &trash = c.m_content.trashedTasks;
    // Still two entries after the answers: each reply updated the entry made locally instead of
    // adding another one.
    QCOMPARE(trash.size(), size_t(2));
    // t1 was trashed first and is at index 1, so the task trashed later stands in front of it.
    QCOMPARE(trash[1].id(), QStringLiteral("t1"));
    QCOMPARE(trash[1].updatedAt(), QStringLiteral("2026-02-02T00:00:00.000Z"));
    QCOMPARE(trash[1].status(), QStringLiteral("trash"));
}

// inTasks and inTrash give the place of t1 after the refusal. For "restore" the local change has
// moved it out of the trash, and the refusal has to move it back: false for the tasks, true for
// the trash.
void TestControllerLifecycle::refusalsUndoTheLocalChange_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("inTasks");
    QTest::addColumn<bool>("inTrash");
    QTest::addColumn<QString>("message");
    QTest::newRow("trash comes back") << "trash" << true << false << "Couldn't move it to the trash: Gone";
    QTest::newRow("restore goes back to the trash") << "restore" << false << true << "Couldn't restore it: Gone";
    // A refused delete puts the task in neither list; it is only reported.
    QTest::newRow("delete is not undone") << "delete" << false << false << "Couldn't delete it permanently: Gone";
}

void TestControllerLifecycle::refusalsUndoTheLocalChange() {
    QFETCH(QString, action);
    QFETCH(bool, inTasks);
    QFETCH(bool, inTrash);
    QFETCH(QString, message);
    StructRig rig;
    prepare(rig);
    auto &c = *rig.controller;
    const TaskItem t1 = taskRow(QStringLiteral("t1"));
    // Stores the row of t1 as it was before any change, as the controller's own action would have
    // it at hand when a refusal has to be undone.
    c.m_content.lifecycleTasks.insert(t1.id(), t1);
    TaskPeek::lifecycleApply(c, QStringLiteral("trash"), t1);
    // Restore and delete start from a task that is already in the trash, so the trash step comes
    // first for them and the action under test is applied on top.
    if (action != QLatin1String("trash"))
        TaskPeek::lifecycleApply(c, action, t1);
    // Two refusals with the same text: the notice is offered once.
    const QString opId = enqueueLifecycle(rig, QStringLiteral("t1"), action);
    // A second operation shows that the drain goes on after a refusal. Being a delete in every
    // row, it also settles which error is the last one.
    enqueueLifecycle(rig, QStringLiteral("t2"), QStringLiteral("delete"));
    auto waiter = addWaiter(rig, opId);
    // The server's text becomes the end of the message: "Gone" gives "Couldn't restore it: Gone".
    rig.server.setDefaultHandler([](const RecordedRequest &) { return failure(404, QStringLiteral("Gone")); });

    TaskPeek::drainLifecycle(c, c.sessionEpoch());
    QVERIFY(drainIdle(rig));

    QCOMPARE(rig.server.requestCount(), 2); // a refusal does not stop the drain
    // A refusal is an answer too, so whoever waits for the operation is released.
    QVERIFY(waiter.isCompleted());
    QCOMPARE(lifecycleHasTask(c.tasks(), QStringLiteral("t1")), inTasks);
    QCOMPARE(hasCalendarEntry(c, QStringLiteral("t1")), inTasks);
    QCOMPARE(lifecycleHasTask(c.m_content.trashedTasks, QStringLiteral("t1")), inTrash);
    // The error message holds the latest refusal, which is that of t2 in every row. The notices
    // keep the earlier one for t1 as well.
    QCOMPARE(c.errorMessage().value_or(QString()), QStringLiteral("Couldn't delete it permanently: Gone"));
    QVERIFY(c.syncNotices().contains(message));
    // In the delete row t1 and t2 are refused with the same words, and still there is one notice.
    QCOMPARE(c.syncNotices().count(QStringLiteral("Couldn't delete it permanently: Gone")), 1);
    // The timer for a refresh is set after the refusals, so the local lists will be brought in
    // line with the server.
    QVERIFY(c.m_retry.eventRefreshTimer);
}

void TestControllerLifecycle::uncertainAnswerStopsTheDrainAndKeepsTheTaskHidden() {
    StructRig rig;
    prepare(rig);
    auto &c = *rig.controller;
    // Only t1 is taken out locally. t2 stays in the task list until the load further down.
    TaskPeek::lifecycleApply(c, QStringLiteral("trash"), taskRow(QStringLiteral("t1")));
    const QString opId = enqueueLifecycle(rig, QStringLiteral("t1"), QStringLiteral("trash"));
    enqueueLifecycle(rig, QStringLiteral("t2"), QStringLiteral("trash"));
    auto waiter = addWaiter(rig, opId);
    rig.server.setDefaultHandler([](const RecordedRequest &) { return failure(503, QStringLiteral("Busy")); });

    TaskPeek::drainLifecycle(c, c.sessionEpoch());
    QVERIFY(drainIdle(rig));

    // The 503 leaves the outcome of t1 open, and the drain stops there: t2 is not sent after it.
    QCOMPARE(rig.server.requestCount(), 1);
    // A restore chained on this action must not wait forever.
    QVERIFY(waiter.isCompleted());
    // The operation stays at the front of the queue but changes its phase to uncertain, which is
    // what keeps later drains from sending it a second time.
    QCOMPARE(c.queue()->operations().front().phase(), PendingPhase::uncertain);
    QVERIFY(!c.errorMessage());

    // A load that still has the task leaves it out while its trash waits for review.
    Workspace::Fields loaded;
    // The load returns both tasks, as a server would that has carried out neither trash.
    loaded.tasks = {taskRow(QStringLiteral("t1")), taskRow(QStringLiteral("t2"))};
    TaskPeek::apply(c, Workspace(std::move(loaded)));
    QVERIFY(!lifecycleHasTask(c.tasks(), QStringLiteral("t1")));
    QVERIFY(!lifecycleHasTask(c.tasks(), QStringLiteral("t2"))); // queued, not yet sent

    // The next drain goes on with the queued one and never picks the uncertain one again.
    rig.server.setDefaultHandler([](const RecordedRequest &) { return ok(trashedReply(QStringLiteral("t2"), kUpdated)); });
    TaskPeek::drainLifecycle(c, c.sessionEpoch());
    QVERIFY(drainIdle(rig));
    // Two requests in total, one for each task: t1 was not sent again.
    QCOMPARE(rig.server.requestCount(), 2);
    QCOMPARE(rig.server.requests()[1].path(), lifecyclePath(QStringLiteral("t2")));
}

void TestControllerLifecycle::undeliveredSendGoesOfflineAndIsSentAgain() {
    StructRig rig;
    prepare(rig);
    auto &c = *rig.controller;
    TaskPeek::lifecycleApply(c, QStringLiteral("trash"), taskRow(QStringLiteral("t1")));
    const QString opId = enqueueLifecycle(rig, QStringLiteral("t1"), QStringLiteral("trash"));
    auto waiter = addWaiter(rig, opId);
    rig.server.setDefaultHandler([](const RecordedRequest &) { return ok(trashedReply(QStringLiteral("t1"), kUpdated)); });

    // With the server paused the request cannot be delivered, which is a different case from an
    // answer that leaves the outcome open.
    rig.server.pause();
    TaskPeek::drainLifecycle(c, c.sessionEpoch());
    QVERIFY(drainIdle(rig));
    QVERIFY(c.offline());
    QCOMPARE(c.syncError().value_or(QString()), QStringLiteral("You're offline: changes will be sent when you reconnect."));
    QVERIFY(c.m_retry.offlineRetryTimer); // the offline retry takes over
    // Back to queued and not uncertain: since nothing arrived, sending the same operation again
    // cannot carry it out twice.
    QCOMPARE(c.queue()->operations().front().phase(), PendingPhase::queued);
    QVERIFY(!waiter.isCompleted()); // still in the drain's hands

    // Offline, nothing is sent.
    TaskPeek::drainLifecycle(c, c.sessionEpoch());
    QVERIFY(drainIdle(rig));
    // The server comes back before the count is read, so a request that was still on its way would
    // have a place to arrive.
    QVERIFY(rig.server.resume());
    QCOMPARE(rig.server.requestCount(), 0);

    // Done by hand here so that the test need not wait for the retry timer.
    c.m_sync.offline = false;
    TaskPeek::drainLifecycle(c, c.sessionEpoch());
    QVERIFY(drainIdle(rig));
    // The same queued operation now goes out, once, and its waiter is released only with this
    // answer.
    QCOMPARE(rig.server.requestCount(), 1);
    QVERIFY(c.queue()->operations().empty());
    QVERIFY(waiter.isCompleted());
}

void TestControllerLifecycle::noWaiterIsLeftAfterSignOut() {
    StructRig rig;
    prepare(rig);
    auto &c = *rig.controller;
    // The epoch the drain is started with. It is outdated as soon as the session ends below.
    const qint64 epoch = c.sessionEpoch();
    const QString opId = enqueueLifecycle(rig, QStringLiteral("t1"), QStringLiteral("trash"));
    auto waiter = addWaiter(rig, opId);
    rig.server.setDefaultHandler([](const RecordedRequest &) { return ok(trashedReply(QStringLiteral("t1"), kUpdated)); });
    TaskPeek::drainLifecycle(c, epoch);
    // The session ends while the send is on its way.
    c.m_session.sessionEpoch++;
    TaskPeek::clear(c);
    // Released by the clearing itself, before the event loop has run again, so no action of the
    // old session is left waiting for an answer that will be ignored.
    QVERIFY(waiter.isCompleted());
    // Gives the old send time to come back before the state is checked.
    spinFor(300);
    QVERIFY(!c.m_content.lifecycleDrainRunning);
    // Nothing in this test trashes t1 locally, so an entry in the trash could only come from the
    // late reply.
    QVERIFY(!lifecycleHasTask(c.m_content.trashedTasks, QStringLiteral("t1")));
}

void TestControllerLifecycle::hiddenIdsLeaveOutRestores() {
    StructRig rig;
    prepare(rig);
    enqueueLifecycle(rig, QStringLiteral("t1"), QStringLiteral("restore"));
    enqueueLifecycle(rig, QStringLiteral("t2"), QStringLiteral("delete"));
    // A queued delete hides its task from a load, a queued restore must not: t1 is meant to be
    // seen again, so only t2 is in the set.
    QCOMPARE(TaskPeek::hiddenIds(*rig.controller), QSet<QString>{QStringLiteral("t2")});
}

QTEST_GUILESS_MAIN(TestControllerLifecycle)
#include "tst_controller_lifecycle.moc"
