// Bulk task actions: the summary text, unchanged and skipped tasks, undo that leaves later changes
// alone, moves within groups counted by task, and the undo of a duplicate whose creation is queued.

#include "task_tools_rig.h"

#include "app/state/task_tools/task_bulk.h"

using namespace zidurez;
using namespace zidurez::test;

namespace {

// The two forms of the verb, for one task and for several; in English they are the same here.
const TaskBulkDoneWords kUpdated{QStringLiteral("updated"), QStringLiteral("updated")};
const TaskBulkDoneWords kReverted{QStringLiteral("reverted"), QStringLiteral("reverted")};

// Builds a result without an undo, since the message is made from the counts and the failed titles
// alone.
TaskBulkResult resultOf(int done, int unchanged, int skipped, QStringList failed) {
    TaskBulkResult result;
    result.done = done;
    result.unchanged = unchanged;
    result.skipped = skipped;
    result.failed = std::move(failed);
    return result;
}

} // namespace

// There is no shared fixture: each test builds its own rig, so changes to tasks in one cannot
// reach another.
class TestTaskBulk : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the counts and the whole sentence expected. Parts with a count of zero are
    // left out, and the rest are joined by " · " with the done part first.
    void message_data() {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("unchanged");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QStringList>("failed");
        QTest::addColumn<bool>("later");
        QTest::addColumn<int>("others");
        QTest::addColumn<QString>("expected");
        const QStringList five{"A", "B", "C", "D", "E"};
        // Nothing was done, yet no "0 tasks updated" appears, as the unchanged part says enough.
        // The next row does show the zero, because skipped tasks alone would not tell that nothing
        // was updated.
        QTest::newRow("one unchanged") << 0 << 1 << 0 << QStringList() << false << 0 << "1 unchanged";
        QTest::newRow("all skipped") << 0 << 0 << 2 << QStringList() << false << 0
                                     << "0 tasks updated · 2 skipped (no permission or unavailable)";
        QTest::newRow("one done") << 1 << 0 << 0 << QStringList() << false << 0 << "1 task updated";
        // Only the first three titles are named and the ellipsis stands for the rest, while the
        // count stays 5. With exactly three failures, as in the next row, there is no ellipsis.
        QTest::newRow("five failed") << 0 << 0 << 0 << five << false << 0 << "5 failed: A, B, C…";
        QTest::newRow("three failed") << 2 << 0 << 0 << five.mid(0, 3) << false << 0
                                      << "2 tasks updated · 3 failed: A, B, C";
        // With `later` set, the unchanged count is worded as changed since, which is how an undo
        // reports the tasks it left alone.
        QTest::newRow("changed since") << 1 << 1 << 0 << QStringList() << true << 0
                                       << "1 task updated · 1 changed since, left untouched";
        // `others` counts selected items that are not tasks. They come last and have their own
        // singular form, tested in the next row.
        QTest::newRow("others") << 3 << 0 << 1 << QStringList() << false << 2
                                << "3 tasks updated · 1 skipped (no permission or unavailable) · 2 items that "
                                   "aren't tasks left unchanged";
        QTest::newRow("one other") << 1 << 0 << 0 << QStringList() << false << 1
                                   << "1 task updated · 1 item that isn't a task left unchanged";
        // A title that looks like a placeholder stays as typed.
        QTest::newRow("title with %1") << 0 << 0 << 0 << QStringList{"50% %1"} << false << 0 << "1 failed: 50% %1";
    }
    // The names and types fetched here must match the columns above, or the row fails before
    // anything is compared.
    void message() {
        QFETCH(int, done);
        QFETCH(int, unchanged);
        QFETCH(int, skipped);
        QFETCH(QStringList, failed);
        QFETCH(bool, later);
        QFETCH(int, others);
        QFETCH(QString, expected);
        QCOMPARE(taskBulkMessage(kUpdated, resultOf(done, unchanged, skipped, failed), later, others), expected);
    }

    void urgencyCountsUnchangedAndSkipped() {
        DemoToolsRig rig;
        TaskBulkActions bulk(rig.controller.get());
        // task-1 already is "high".
        auto same = bulk.setUrgency(rig.tasks({"task-1"}), QStringLiteral("high"));
        // The urgency asked for is the one the task already has, so it counts as unchanged, and
        // with nothing done there is no undo to offer.
        TaskBulkResult result = waitResult(same);
        QCOMPARE(taskBulkMessage(kUpdated, result), QStringLiteral("1 unchanged"));
        QVERIFY(!result.undo);

        // Tasks that left the workspace are skipped, not failed.
        std::vector<TaskItem> gone = rig.tasks({"task-1", "task-2"});
        // `gone` holds copies, so it stays valid when the controller's list is replaced. Only
        // task-3 is left, so neither selected task can be found any more.
        rig.controller->m_data.tasks = std::vector<TaskItem>{rig.task("task-3")};
        auto vanished = bulk.setUrgency(gone, QStringLiteral("low"));
        result = waitResult(vanished);
        QCOMPARE(taskBulkMessage(kUpdated, result), QStringLiteral("0 tasks updated · 2 skipped (no permission or unavailable)"));
    }

    // An undo restores a task only while it still shows the value the bulk action set.
    void undoLeavesTasksChangedSince() {
        DemoToolsRig rig;
        TaskBulkActions bulk(rig.controller.get());
        auto set = bulk.setUrgency(rig.tasks({"task-1", "task-2"}), QStringLiteral("critical"));
        TaskBulkResult result = waitResult(set);
        QCOMPARE(result.done, 2);
        QVERIFY(result.undo);
        QCOMPARE(*rig.task("task-2").urgency(), QStringLiteral("critical"));

        // Somebody changes task-2 again before the undo.
        auto other = rig.controller->updateTask(rig.task("task-2"), TaskPatch(Json{{"urgency", "low"}}));
        QVERIFY(waitResult(other));
        // Task-1 still is "critical" and goes back to "high". Task-2 is "low" by now, so it is
        // left alone and counted as unchanged.
        auto undo = result.undo();
        const TaskBulkResult reverted = waitResult(undo);
        QCOMPARE(taskBulkMessage(kReverted, reverted, true), QStringLiteral("1 task reverted · 1 changed since, left untouched"));
        QCOMPARE(*rig.task("task-1").urgency(), QStringLiteral("high"));
        QCOMPARE(*rig.task("task-2").urgency(), QStringLiteral("low"));
        // An undo cannot itself be undone.
        QVERIFY(!reverted.undo);
    }

    void statusSameCategory() {
        DemoToolsRig rig;
        TaskBulkActions bulk(rig.controller.get());
        // task-4 is completed, task-1 pending: completing both changes only task-1.
        auto complete = bulk.setStatus(rig.tasks({"task-1", "task-4"}), QStringLiteral("completed"), std::nullopt, true);
        // Two tasks were passed in but only task-1 is written, so the later undo has one task to
        // restore.
        const TaskBulkResult result = waitResult(complete);
        QCOMPARE(taskBulkMessage({"completed", "completed"}, result), QStringLiteral("1 task completed · 1 unchanged"));
        QCOMPARE(rig.task("task-1").status(), QStringLiteral("completed"));

        // Reopening a task with a pending custom status sets the plain category.
        QVERIFY(rig.task("task-5").customStatusId());
        auto reopen = bulk.setStatus(rig.tasks({"task-5"}), QStringLiteral("pending"));
        // Task-5 was pending before as well, but losing its custom status is a real change, so it
        // counts as done and not as unchanged.
        QCOMPARE(waitResult(reopen).done, 1);
        QVERIFY(!rig.task("task-5").customStatusId());
        QCOMPARE(rig.task("task-5").status(), QStringLiteral("pending"));

        // The undo of the first action still works after another bulk action on a different task,
        // and it does not reopen task-4, which was completed beforehand.
        auto undo = result.undo();
        QCOMPARE(waitResult(undo).done, 1);
        QCOMPARE(rig.task("task-1").status(), QStringLiteral("pending"));
    }

    // The status write's own answer counts, not what the task shows afterwards.
    void statusOutcomeIsTheWritesAnswer_data() {
        // `made` and `shows` are the first write's answer and the status the task has afterwards;
        // the `undo` pair is the same for the undo's write. In the expected texts %1 stands for
        // the task's title, and an empty `reverted` means that no undo is offered.
        QTest::addColumn<bool>("made");
        QTest::addColumn<QString>("shows");
        QTest::addColumn<bool>("undoMade");
        QTest::addColumn<QString>("undoShows");
        QTest::addColumn<QString>("applied");
        QTest::addColumn<QString>("reverted");
        QTest::newRow("made, then changed by another")
            << true << "in_progress" << true << "" << "1 task updated" << "1 changed since, left untouched";
        // The task ends up completed as asked, but by someone else. The write was refused, so it
        // is a failure and there is nothing to undo.
        QTest::newRow("refused while another completed it") << false << "completed" << true << "" << "1 failed: %1" << "";
        // The same case on the way back: the task shows "pending" again, yet the undo's own write
        // was refused and must be reported as failed.
        QTest::newRow("undo refused while another reopened it")
            << true << "completed" << false << "pending" << "1 task updated" << "1 failed: %1";
    }
    void statusOutcomeIsTheWritesAnswer() {
        QFETCH(bool, made);
        QFETCH(QString, shows);
        QFETCH(bool, undoMade);
        QFETCH(QString, undoShows);
        QFETCH(QString, applied);
        QFETCH(QString, reverted);
        DemoToolsRigOf<ScriptedStatusController> rig;
        // Set before the first status write: the bulk action gets the first pair and the undo the
        // second.
        rig.controller->script = {{made, shows}, {undoMade, undoShows}};
        const QString title = rig.task("task-1").title();
        TaskBulkActions bulk(rig.controller.get());
        auto complete = bulk.setStatus(rig.tasks({"task-1"}), QStringLiteral("completed"));
        const TaskBulkResult result = waitResult(complete);
        QCOMPARE(taskBulkMessage(kUpdated, result), applied.arg(title));
        // In the first row the undo exists although the task already shows "in_progress", because
        // the write itself was made; running it then finds the task changed and leaves it.
        QCOMPARE(bool(result.undo), !reverted.isEmpty());
        if (!result.undo)
            return;
        auto undo = result.undo();
        QCOMPARE(taskBulkMessage(kReverted, waitResult(undo), true), reverted.arg(title));
    }

    void moveInGroupsCountsTasks() {
        DemoToolsRig rig;
        TaskBulkActions bulk(rig.controller.get());
        const QStringList first = rig.orderOf("group-1");
        const QStringList second = rig.orderOf("group-2");
        // The indexes used below depend on these sizes.
        QCOMPARE(first.size(), 3);
        QCOMPARE(second.size(), 2);

        // The first task of each group, moved to the top, is unchanged and sends nothing.
        auto already = bulk.moveInGroups(rig.tasks({first[0], second[0]}), true);
        TaskBulkResult result = waitResult(already);
        QCOMPARE(result.unchanged, 2);
        QVERIFY(!result.undo);
        QCOMPARE(rig.orderOf("group-1"), first);

        // Three tasks over two groups go to the bottom; undo speaks of the three tasks.
        auto move = bulk.moveInGroups(rig.tasks({first[0], first[1], second[0]}), false);
        result = waitResult(move);
        // Tasks are counted, not groups: three tasks in two groups give 3. The moved tasks keep
        // their order among themselves, so a, b, c with a and b sent down becomes c, a, b.
        QCOMPARE(result.done, 3);
        QCOMPARE(rig.orderOf("group-1"), (QStringList{first[2], first[0], first[1]}));
        QCOMPARE(rig.orderOf("group-2"), (QStringList{second[1], second[0]}));
        auto undo = result.undo();
        const TaskBulkResult reverted = waitResult(undo);
        QCOMPARE(taskBulkMessage(kReverted, reverted, true), QStringLiteral("3 tasks reverted"));
        // Undo restores the exact former order of both groups, not just the places of the moved
        // tasks.
        QCOMPARE(rig.orderOf("group-1"), first);
        QCOMPARE(rig.orderOf("group-2"), second);
    }

    void trashAndUndo() {
        DemoToolsRig rig;
        TaskBulkActions bulk(rig.controller.get());
        auto trash = bulk.trash(rig.tasks({"task-1", "task-3"}));
        const TaskBulkResult result = waitResult(trash);
        QCOMPARE(result.done, 2);
        QVERIFY(!rig.has("task-1"));
        auto undo = result.undo();
        // Undo brings back both tasks under their old ids.
        QCOMPARE(waitResult(undo).done, 2);
        QVERIFY(rig.has("task-1"));
        QVERIFY(rig.has("task-3"));
    }

    // Uses the rig with a queue and a fake server, because the demo repository applies writes at
    // once and would never leave a creation waiting.
    void undoOfQueuedDuplicateDiscardsTheCreation() {
        StructRig rig;
        rig.activate();
        auto &c = *rig.controller;
        c.m_data.groups = std::vector<TaskGroup>{TaskGroup::fromJson(
            Json{{"id", "g1"}, {"userId", "u1"}, {"title", "Group"}, {"updatedAt", "2026-01-01T00:00:00.000Z"}})};
        // The task goes through JSON so that a group id can be added before it is built again.
        Json row = TaskItem(taskRow("t1", "Report")).toJson();
        row["groupId"] = "g1";
        c.m_data.tasks = std::vector<TaskItem>{TaskItem::fromJson(row)};
        // Offline: the creation stays queued.
        c.m_sync.offline = true;
        TaskBulkActions bulk(&c);
        auto duplicate = bulk.duplicate({c.tasks()[0]});
        const TaskBulkResult result = waitResult(duplicate);
        // Queued counts as done: the copy is already in the list, right after its source, though
        // no request has left.
        QCOMPARE(result.done, 1);
        QCOMPARE(c.tasks().size(), size_t(2));
        QCOMPARE(c.tasks()[1].title(), QStringLiteral("Report (Copy)"));
        QVERIFY(!c.queue()->operations().empty());

        auto undo = result.undo();
        QCOMPARE(waitResult(undo).done, 1);
        QCOMPARE(c.tasks().size(), size_t(1));
        // The undo takes the waiting creation out of the queue and does not add a deletion behind
        // it; otherwise the server would later be asked to create a task and remove it again.
        QVERIFY(c.queue()->operations().empty());
        // Holds for the whole test: neither the duplicate nor its undo reached the server.
        QVERIFY(rig.server.requests().isEmpty());
    }
};

// No widgets are used, so an application without a GUI is enough to run the event loop the
// coroutines need.
QTEST_GUILESS_MAIN(TestTaskBulk)
#include "tst_task_bulk.moc"
