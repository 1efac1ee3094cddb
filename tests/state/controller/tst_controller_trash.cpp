// Trash, restore and permanent deletion: the trash right, the chaining of actions on one task with
// the version the server answered, what a failed earlier action does to a chained one, the trash
// list, and the demo road.

#include "../task_write_rig.h"

#include "../demo_controller_rig.h"

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Both differ from the 2026-01-01 version of a fresh row and from each other, so an
// expectedUpdatedAt in a request shows which answer it was taken from.
const char *kTrashedAt = "2026-02-02T00:00:00.000Z";
const char *kRestoredAt = "2026-02-03T00:00:00.000Z";

QByteArray trashLifecyclePath(const QString &id) { return ("/api/tasks/" + id + "/lifecycle").toUtf8(); }

// Wraps the row under "task", as the lifecycle answer does. Any action other than trash yields a
// pending task.
Json answerFor(const QString &id, const QString &action, const char *updatedAt) {
    Json task = TaskPeek::taskJson(taskRow(id));
    task["status"] = action == u"trash" ? "trash" : "pending";
    task["updatedAt"] = updatedAt;
    return Json{{"task", task}};
}

// Answers trash with kTrashedAt and restore with kRestoredAt, each after `delayMs`, or fails the
// action named `failing` with `status`.
void serveLifecycle(StructRig &rig, int delayMs, const QString &failing = QString(), int status = 0) {
    // Captured by value, because the handler runs long after this function has returned.
    rig.server.setDefaultHandler([delayMs, failing, status](const RecordedRequest &r) {
        const QString action = jsonString(bodyOf(r)["action"]);
        // Split at the slashes, "/api/tasks/t1/lifecycle" gives "", "api", "tasks", "t1",
        // "lifecycle", so section 3 is the task id.
        const QString id = QString::fromUtf8(r.path()).section(QLatin1Char('/'), 3, 3);
        // With `failing` left empty, neither trash nor restore matches it and both are answered
        // with success.
        FakeResponse response = action == failing
                                    ? failure(status, QStringLiteral("Gone"))
                                    : ok(answerFor(id, action, action == u"trash" ? kTrashedAt : kRestoredAt));
        // Failures are delayed as well. The gap is what lets a test start a second action while
        // the first is still unanswered.
        response.headDelayMs = delayMs;
        return response;
    });
}

// In the order the server received them, so the tests can read index 0 as the first action and
// index 1 as the chained one.
QList<Json> lifecycleBodies(const StructRig &rig, const QString &id) {
    QList<Json> out;
    for (const RecordedRequest &r : rig.requestsTo("POST", trashLifecyclePath(id)))
        out << bodyOf(r);
    return out;
}

// The task must be in the trash list. Returned as a copy, so it stays usable when the action it is
// passed to replaces that list.
TaskItem trashedCopy(const OpenController &c, const QString &id) { return *findTask(c.trashedTasks(), id); }

// Puts the task in both the task list and the calendar, so a test can see trashing take it out of
// each.
void showTask(StructRig &rig, const TaskItem &task) {
    rig.controller->m_data.tasks = std::vector<TaskItem>{task};
    TaskPeek::patchCalendar(*rig.controller, task);
}

} // namespace

// Most tests drive the controller's public calls and then compare what the server received or the
// queue holds with what the lists show. A call's result and the server's answer are separate
// events: an action can report success once it is recorded and still be refused later, and a
// chained action waits for that answer.
class TestControllerTrash : public QObject {
    Q_OBJECT
private slots:
    void trashThenUndoCarriesTheNewVersion() {
        StructRig rig;
        rig.activate();
        auto &c = *rig.controller;
        showTask(rig, taskRow(QStringLiteral("t1")));
        serveLifecycle(rig, 150);

        auto trash = c.trashTask(taskRow(QStringLiteral("t1")));
        // Ready before the server has answered, which takes 150 ms, so the undo below starts while
        // the trash is still on its way.
        QVERIFY(waitResult(trash));
        QVERIFY(!findTask(c.tasks(), QStringLiteral("t1")));
        QVERIFY(c.calendarItems().empty());
        QCOMPARE(c.trashedTasks().size(), size_t(1));

        auto undo = c.restoreTask(trashedCopy(c, QStringLiteral("t1")));
        // Held back because the restore needs the version that the trash's answer will bring.
        QVERIFY(!undo.isReady());
        QVERIFY(findTask(c.tasks(), QStringLiteral("t1"))); // shown at once
        QCOMPARE(findTask(c.tasks(), QStringLiteral("t1"))->status(), QStringLiteral("pending"));
        QVERIFY(waitResult(undo));
        // The undo being accepted does not mean it was sent. The queue has to be empty before the
        // requests are counted.
        QVERIFY(spinUntil([&] { return c.queue()->operations().empty(); }));

        const QList<Json> bodies = lifecycleBodies(rig, QStringLiteral("t1"));
        QCOMPARE(bodies.size(), 2);
        QCOMPARE(jt(bodies[0]), QStringLiteral(R"({"action":"trash","expectedUpdatedAt":"2026-01-01T00:00:00.000Z"})"));
        // The copy given to restoreTask was taken before the answer arrived, so 2026-02-02 can
        // come from nowhere but the trash's reply.
        QCOMPARE(jt(bodies[1]), QStringLiteral(R"({"action":"restore","expectedUpdatedAt":"2026-02-02T00:00:00.000Z"})"));
        QVERIFY(findTask(c.tasks(), QStringLiteral("t1")));
        QVERIFY(c.trashedTasks().empty());
    }

    void undoAfterAFailedTrash_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("inTrash");
        QTest::addColumn<QString>("message");
        // Unknown outcome: the trash may still take effect, so the task stays in the trash and the user
        // is told the undo did not count.
        QTest::newRow("outcome unknown") << 503 << true
                                         << "Couldn't record this change: an earlier change to this task hasn't "
                                            "been confirmed. Review the pending actions.";
        // Refused: the trash was undone by the drain, which said why.
        QTest::newRow("refused") << 404 << false << "Couldn't move it to the trash: Gone";
    }
    // The trash reports success in both rows, as it was recorded; the failure surfaces in the undo
    // that waited for it.
    void undoAfterAFailedTrash() {
        QFETCH(int, status);
        QFETCH(bool, inTrash);
        QFETCH(QString, message);
        StructRig rig;
        rig.activate();
        auto &c = *rig.controller;
        showTask(rig, taskRow(QStringLiteral("t1")));
        serveLifecycle(rig, 150, QStringLiteral("trash"), status);
        auto trash = c.trashTask(taskRow(QStringLiteral("t1")));
        QVERIFY(waitResult(trash));
        auto undo = c.restoreTask(trashedCopy(c, QStringLiteral("t1")));
        QVERIFY(!waitResult(undo));
        QCOMPARE(c.errorMessage().value_or(QString()), message);
        QCOMPARE(findTask(c.trashedTasks(), QStringLiteral("t1")) != nullptr, inTrash);
        // Together with the line above: the task is in exactly one of the two lists, never in both
        // and never lost.
        QCOMPARE(findTask(c.tasks(), QStringLiteral("t1")) != nullptr, !inTrash);
        QCOMPARE(lifecycleBodies(rig, QStringLiteral("t1")).size(), 1); // no restore was sent
    }

    void trashWhileARestoreRunsWaitsForIt() {
        StructRig rig;
        rig.activate();
        auto &c = *rig.controller;
        const TaskItem before = taskRow(QStringLiteral("t1"));
        c.m_content.lifecycleTasks.insert(before.id(), before);
        // Puts the task in the trash locally, without a queued action, so the restore is the first
        // request the server sees.
        TaskPeek::lifecycleApply(c, QStringLiteral("trash"), before);
        serveLifecycle(rig, 150);

        auto restore = c.restoreTask(trashedCopy(c, QStringLiteral("t1")));
        QVERIFY(waitResult(restore));
        auto trash = c.trashTask(*findTask(c.tasks(), QStringLiteral("t1")));
        QVERIFY(!trash.isReady());
        QVERIFY(waitResult(trash));
        QVERIFY(spinUntil([&] { return c.queue()->operations().empty(); }));
        const QList<Json> bodies = lifecycleBodies(rig, QStringLiteral("t1"));
        QCOMPARE(bodies.size(), 2);
        QCOMPARE(jsonString(bodies[1]["action"]), QStringLiteral("trash"));
        // The mirror of the undo case: the trash carries the version from the restore's answer,
        // not the one the row started with.
        QCOMPARE(jsonString(bodies[1]["expectedUpdatedAt"]), QString::fromLatin1(kRestoredAt));
    }

    void deleteIsConfirmed() {
        StructRig rig;
        rig.activate();
        auto &c = *rig.controller;
        // Offline, so the delete stays in the queue, where its contents can be read.
        c.m_sync.offline = true;
        const TaskItem task = taskRow(QStringLiteral("t1"));
        TaskPeek::lifecycleApply(c, QStringLiteral("trash"), task);
        auto remove = c.deleteTaskForever(trashedCopy(c, QStringLiteral("t1")));
        QVERIFY(waitResult(remove));
        QVERIFY(c.trashedTasks().empty());
        const PendingOperation op = c.queue()->operations().at(0);
        QCOMPARE(op.resourceId(), QStringLiteral("lifecycle:t1"));
        // No server answer has raised the version here, so it is still the row's own. The delete
        // also carries "confirmed", which trash and restore requests do not.
        QCOMPARE(jt(op.patch()), QStringLiteral(R"({"action":"delete","expectedUpdatedAt":"2026-01-01T00:00:00.000Z","confirmed":true})"));
        QCOMPARE(jt(DurableQueue::fieldValue(op.base(), "receipt")), QStringLiteral(R"({"ownerId":"u1","taskId":"t1"})"));
    }

    void refusals() {
        StructRig rig;
        rig.activate();
        auto &c = *rig.controller;
        Json row = TaskPeek::taskJson(taskRow(QStringLiteral("t1")));
        // Without updatedAt there is no version to send as expectedUpdatedAt, so neither action
        // can be queued.
        row.erase("updatedAt");
        const TaskItem unversioned = TaskItem::fromJson(row);
        c.m_data.tasks = std::vector<TaskItem>{unversioned};
        auto refused = c.trashTask(unversioned);
        QVERIFY(!waitResult(refused));
        // The same missing version gives a different message than for the restore below, because
        // trashing checks the right first and stops there.
        QCOMPARE(c.errorMessage().value_or(QString()), QStringLiteral("Permission to move this task to the trash hasn't been confirmed."));
        // A restore has no right check of its own but still needs the version.
        auto restore = c.restoreTask(unversioned);
        QVERIFY(!waitResult(restore));
        QCOMPARE(c.errorMessage().value_or(QString()), QStringLiteral("Refresh and review the task before continuing."));
        QVERIFY(c.queue()->operations().empty());
    }

    void trashRight() {
        StructRig rig;
        rig.activate();
        auto &c = *rig.controller;
        const TaskItem own = taskRow(QStringLiteral("t1"));
        QVERIFY(c.canTrashTask(own));
        // A temporary id has no task on the server yet to trash, even though the row is the user's
        // own.
        QVERIFY(!c.canTrashTask(taskRow(QStringLiteral("tmp_0011223344556677"))));
        Json trashed = TaskPeek::taskJson(own);
        trashed["status"] = "trash";
        QVERIFY(!c.canTrashTask(TaskItem::fromJson(trashed)));
        // A shared task: its lifecycle capabilities decide, the server's map before the task's copy.
        Json shared = TaskPeek::taskJson(taskIn(QStringLiteral("t2"), QStringLiteral("g"), QStringLiteral("u2")));
        shared["lifecycleCapabilities"] = {{"canTrash", true}};
        const TaskItem sharedTask = TaskItem::fromJson(shared);
        QVERIFY(c.canTrashTask(sharedTask));
        c.m_access.taskCapabilities.insert(QStringLiteral("t2"), Json{{"lifecycleCapabilities", {{"canTrash", false}}}});
        // The task's own copy still says true; the false in the controller's map wins.
        QVERIFY(!c.canTrashTask(sharedTask));
        c.m_realtime.accessChangePending = true;
        // While an access change is pending even an own task is refused.
        QVERIFY(!c.canTrashTask(own));
        c.m_realtime.accessChangePending = false;
        // Restore and delete of someone else's trashed task follow the trash list's capabilities.
        QVERIFY(!c.canRestoreTrashed(sharedTask));
        c.m_content.trashCapabilities.insert(QStringLiteral("t2"), Json{{"canRestore", true}, {"canPermanentlyDelete", false}});
        QVERIFY(c.canRestoreTrashed(sharedTask));
        QVERIFY(!c.canDeleteTrashed(sharedTask));
        // An own task needs no entry in trashCapabilities, unlike the shared one above.
        QVERIFY(c.canDeleteTrashed(own));

        TaskWriteDemoRig demo;
        // The same temporary id that was refused above is allowed in the demo.
        QVERIFY(demo.controller->canTrashTask(taskRow(QStringLiteral("tmp_0011223344556677"))));
    }

    void loadTrashList() {
        StructRig rig;
        rig.activate();
        auto &c = *rig.controller;
        c.m_sync.offline = true; // the queued actions stay queued
        // r1 is being restored; h1 was trashed here and the server does not list it yet.
        for (const char *id : {"r1", "h1"}) {
            const TaskItem task = taskRow(QString::fromLatin1(id));
            c.m_content.lifecycleTasks.insert(task.id(), task);
            TaskPeek::lifecycleApply(c, QStringLiteral("trash"), task);
        }
        auto restore = c.restoreTask(trashedCopy(c, QStringLiteral("r1")));
        QVERIFY(waitResult(restore));
        auto trash = c.trashTask(taskRow(QStringLiteral("h2")));
        QVERIFY(waitResult(trash));
        Json r1 = TaskPeek::taskJson(taskRow(QStringLiteral("r1")));
        Json x1 = TaskPeek::taskJson(taskIn(QStringLiteral("x1"), QStringLiteral("g"), QStringLiteral("u2")));
        x1["lifecycleCapabilities"] = {{"canRestore", true}};
        // The 7 is not a task object; it must be skipped without failing the rest of the list.
        rig.server.enqueueFor("GET", "/api/tasks/trash", ok(Json{{"items", Json::array({r1, x1, 7})}}));
        waitResult(c.loadTrash());
        QVERIFY(!c.trashLoading());
        QVERIFY(!c.trashError());
        // r1 is listed by the server but hidden by its queued restore. h2 is not listed but kept
        // by its queued trash. h1 has neither a listing nor a queued action, so it goes, and x1
        // comes straight from the reply.
        QCOMPARE(idsOf(c.trashedTasks()), (QStringList{QStringLiteral("x1"), QStringLiteral("h2")}));
        QVERIFY(c.canRestoreTrashed(*findTask(c.trashedTasks(), QStringLiteral("x1"))));

        // A reply that is no list fails the load and keeps what is shown.
        const SharedList<TaskItem> shown = c.trashedTasks();
        rig.server.enqueueFor("GET", "/api/tasks/trash", ok(Json{{"items", "nope"}}));
        waitResult(c.loadTrash());
        QCOMPARE(c.trashError().value_or(QString()), QStringLiteral("Couldn't load the trash."));
        // The same list object, so the failed load did not even rebuild it.
        QVERIFY(c.trashedTasks().sameAs(shown));
    }

    void demoRoad() {
        DemoControllerRig rig;
        auto &c = *rig.controller;
        const TaskItem *task = findTask(c.tasks(), QStringLiteral("task-1"));
        QVERIFY(task);
        auto trash = c.trashTask(*task);
        QVERIFY(waitResult(trash));
        QVERIFY(!findTask(c.tasks(), QStringLiteral("task-1")));
        waitResult(c.loadTrash());
        QVERIFY(findTask(c.trashedTasks(), QStringLiteral("task-1")));
        auto restore = c.restoreTask(trashedCopy(c, QStringLiteral("task-1")));
        QVERIFY(waitResult(restore));
        QCOMPARE(findTask(c.tasks(), QStringLiteral("task-1"))->status(), QStringLiteral("pending"));
        // Deleting what is not in the trash: the repository's refusal is shown.
        auto remove = c.deleteTaskForever(*findTask(c.tasks(), QStringLiteral("task-1")));
        QVERIFY(!waitResult(remove));
        QCOMPARE(c.errorMessage().value_or(QString()), QStringLiteral("Move it to the trash first."));
        c.dispose();
    }
};

QTEST_GUILESS_MAIN(TestControllerTrash)
#include "tst_controller_trash.moc"
