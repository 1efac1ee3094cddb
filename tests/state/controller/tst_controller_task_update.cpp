// Changing a task: the refusal order of field, status and subtask writes, the queued server road,
// the direct demo road, and the batched text saves.

#include "../task_write_rig.h"

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Calls the controller's field, status, subtask and text writes and checks what reaches the queue
// or the repository, what the list shows and which message is set. On the server road, offline
// keeps operations in the queue to be read; on the demo road, the repository records the writes
// while its gates and errors steer their outcome. Both roads share the marks in m_sync, such as
// pendingTaskIds and uncertainTaskIds, so a case that sets one clears it before a step that
// expects to get through. Text batching is watched through a controller whose updateTask waits on
// gates.
TaskItem withFields(const TaskItem &task, const Json &fields) {
    // Works on a JSON copy, so the source task stays as it is. A field already present is
    // replaced, which is how a row of u1 becomes a task of u2.
    Json row = task.toJson();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        row[it.key()] = it.value();
    return TaskItem::fromJson(row);
}

TaskItem withSubtasks(const QString &id) {
    // Both subtasks start as pending, so a write to s2 can also be checked for leaving s1 alone.
    return withFields(taskRow(id), Json{{"subtasks",
                                         {{{"id", "s1"}, {"title", "One"}, {"status", "pending"}, {"parentTaskId", id.toStdString()}},
                                          {{"id", "s2"}, {"title", "Two"}, {"status", "pending"}, {"parentTaskId", id.toStdString()}}}}});
}

// Returns copies in queue order and leaves out operations that concern no task, so index 0 is the
// first task write whatever else is queued.
std::vector<PendingOperation> taskOps(const OpenController &c) {
    std::vector<PendingOperation> out;
    for (const PendingOperation &op : c.queue()->operations()) {
        if (op.isTask())
            out.push_back(op);
    }
    return out;
}

// Holds every task write at a gate of the test's choosing and records the patches, so batches can be
// watched while a write runs.
class GatedController : public TaskWriteController {
public:
    using TaskWriteController::TaskWriteController;
    // patches[i] and gates[i] belong to the same call, because updateTask appends to both before
    // it suspends.
    std::vector<Json> patches;
    std::vector<SharedCompletion<bool>> gates;
    // Stands in for the real write: it sends nothing and returns the value that the test passes to
    // complete(). The parameters are taken by value, so the coroutine keeps its own copies while
    // it waits.
    QCoro::Task<bool> updateTask(TaskItem task, TaskPatch patch) override {
        (void)task;
        patches.push_back(patch.fields());
        SharedCompletion<bool> gate;
        gates.push_back(gate);
        // Awaits the local copy, not the element of gates, as a later push_back may move the
        // elements. Copies share one completion, so completing gates[i] resumes this call.
        co_return co_await gate;
    }
};

} // namespace

class TestControllerTaskUpdate : public QObject {
    Q_OBJECT
private slots:
    void updateRefusalOrder_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("patch");
        QTest::addColumn<QString>("message");
        const QString review = QStringLiteral("Refresh and review the task before continuing.");
        // The tags alone would bring the catalog message, as the next row shows, so this row puts
        // the schedule check ahead of the tag check.
        QTest::newRow("schedule first") << "schedule" << "u1" << R"({"tagIds":["x"]})"
                                        << "Review the pending schedule before editing this task.";
        QTest::newRow("tags without a confirmed catalog")
            << "" << "u1" << R"({"tagIds":["x"]})" << "Permission to edit tags hasn't been confirmed, or the catalog isn't available.";
        // u1 has no edit right on a task of u2 either; the message shows that the assignee check
        // comes before it.
        QTest::newRow("assignees before the edit right")
            << "" << "u2" << R"({"assigneeUserIds":["u1"]})" << "Permission to assign people hasn't been confirmed.";
        // Four different marks lead to this one message, and the setup column picks which of them
        // is set.
        QTest::newRow("guarded action running") << "guarded" << "u1" << R"({"title":"x"})" << review;
        QTest::newRow("review in flight") << "review" << "u1" << R"({"title":"x"})" << review;
        QTest::newRow("own write in flight") << "pending" << "u1" << R"({"title":"x"})" << review;
        QTest::newRow("uncertain write") << "uncertain" << "u1" << R"({"title":"x"})" << review;
        // Two faults at once, a guarded action and a task of u2: the busy state is reported, not
        // the missing right.
        QTest::newRow("busy before the edit right") << "guarded" << "u2" << R"({"title":"x"})" << review;
        QTest::newRow("no edit right") << "" << "u2" << R"({"title":"x"})" << "Edit permission for this task hasn't been confirmed.";
        // u1 owns the task and nothing is in flight, so the patch passes the earlier checks and
        // fails on its unknown field.
        QTest::newRow("body refused") << "" << "u1" << R"({"nope":1})" << "Invalid task fields.";
    }
    void updateRefusalOrder() {
        QFETCH(QString, setup);
        QFETCH(QString, owner);
        QFETCH(QString, patch);
        QFETCH(QString, message);
        StructRig rig;
        rig.activate();
        auto &c = *rig.controller;
        // The owner is set on the task itself. Nothing is granted here, so "u2" is enough to leave
        // the signed-in user without an edit right.
        const TaskItem task = withFields(taskRow(QStringLiteral("t1")), Json{{"userId", owner.toStdString()}});
        c.m_data.tasks = std::vector<TaskItem>{task};
        if (setup == u"schedule")
            c.m_sync.schedulingTaskIds.insert(task.id());
        if (setup == u"guarded")
            c.m_sync.guardedActionRunning = true;
        // The key is "card-1", not the task's id: a review under way holds back writes to tasks it
        // does not name, as guardedActionRunning does.
        if (setup == u"review")
            c.m_sync.guardedKeysInFlight.insert(QStringLiteral("card-1"));
        if (setup == u"pending")
            c.m_sync.pendingTaskIds.insert(task.id());
        if (setup == u"uncertain")
            c.m_sync.uncertainTaskIds.insert(task.id());
        auto write = c.updateTask(task, TaskPatch(parseJson(patch.toUtf8())));
        QVERIFY(!waitResult(write));
        QCOMPARE(c.errorMessage().value_or(QString()), message);
        // An operation left here would be sent later, although the caller was told that the write
        // had failed.
        QVERIFY(c.queue()->operations().empty());
    }

    void serverRoadQueuesThePatch() {
        StructRig rig;
        rig.activate();
        auto &c = *rig.controller;
        c.m_sync.offline = true; // keep the write in the queue
        c.m_data.tasks = std::vector<TaskItem>{taskRow(QStringLiteral("t1"))};
        auto write = c.updateTask(taskRow(QStringLiteral("t1")), TaskPatch(Json{{"title", "New"}}));
        // True means that the write is recorded, not that the server has accepted it: the
        // controller is offline throughout.
        QVERIFY(waitResult(write));
        const std::vector<PendingOperation> ops = taskOps(c);
        QCOMPARE(ops.size(), size_t(1));
        QCOMPARE(ops[0].resourceId(), QStringLiteral("t1"));
        // The patch holds the changed field alone, so other fields of the task are not written
        // along with it.
        QCOMPARE(jt(ops[0].patch()), QStringLiteral(R"({"title":"New"})"));
        // The list shows the new title while the operation still waits.
        QCOMPARE(findTask(c.tasks(), QStringLiteral("t1"))->title(), QStringLiteral("New"));
    }

    void statusRules() {
        StructRig rig;
        rig.activate();
        auto &c = *rig.controller;
        c.m_sync.offline = true;
        const TaskItem task = taskRow(QStringLiteral("t1"));
        c.m_data.tasks = std::vector<TaskItem>{task};

        // A direct write in flight: nothing happens, not even a notification.
        c.m_sync.pendingTaskIds.insert(task.id());
        QSignalSpy changed(&c, &ZidurezController::changed);
        QVERIFY(!waitResult(c.updateStatus(task, QStringLiteral("completed"))));
        QCOMPARE(changed.count(), 0);
        QVERIFY(!c.errorMessage());
        // Each mark is cleared before the next rule is tried. This one would end the next call
        // silently, before the uncertain state was looked at.
        c.m_sync.pendingTaskIds.clear();

        c.m_sync.uncertainTaskIds.insert(task.id());
        QVERIFY(!waitResult(c.updateStatus(task, QStringLiteral("completed"))));
        QCOMPARE(c.errorMessage().value_or(QString()), QStringLiteral("Refresh the list and check the status before trying again."));
        c.m_sync.uncertainTaskIds.clear();

        c.m_sync.guardedActionRunning = true;
        QVERIFY(!waitResult(c.updateStatus(task, QStringLiteral("completed"))));
        QCOMPARE(c.errorMessage().value_or(QString()), QStringLiteral("Wait for the update to finish."));
        c.m_sync.guardedActionRunning = false;

        // The restriction is on the task passed in, while the list still holds the unrestricted
        // one, so the rule is read from the argument.
        const TaskItem limited = withFields(task, Json{{"stateCapabilities", {{"enabled", true}, {"allowed", {"pending"}}}}});
        QVERIFY(!waitResult(c.updateStatus(limited, QStringLiteral("completed"))));
        QCOMPARE(c.errorMessage().value_or(QString()), QStringLiteral("This status change isn't allowed."));
        // Four calls have been turned down by now, and none may have left an operation. The count
        // of one below rests on this.
        QVERIFY(c.queue()->operations().empty());

        // Without state capabilities every status is allowed; the custom status goes out even as null.
        QVERIFY(waitResult(c.updateStatus(task, QStringLiteral("completed"))));
        const std::vector<PendingOperation> ops = taskOps(c);
        QCOMPARE(ops.size(), size_t(1));
        // A null is not the same as a missing key, which in a patch leaves the field as it is. It
        // lets the new status drop a custom status that belonged to the old one.
        QCOMPARE(jt(ops[0].patch()), QStringLiteral(R"({"status":"completed","customStatusId":null})"));
        QCOMPARE(findTask(c.tasks(), QStringLiteral("t1"))->status(), QStringLiteral("completed"));
    }

    // A status change reaches the screens as a change of its task alone, through every notification
    // of it: under way, queued, acknowledged by the server and the queue emptied (or written by the
    // demo workspace). Screens that keep what they built then redo that task's rows and counts, not
    // the workspace; the sync state moved beside it, which the frame's bars read themselves.
    void aStatusChangeNotifiesItsTaskAlone_data() {
        QTest::addColumn<bool>("server");
        QTest::newRow("queued and sent") << true;
        QTest::newRow("demo workspace") << false;
    }
    void aStatusChangeNotifiesItsTaskAlone() {
        QFETCH(bool, server);
        // Both rigs are held by pointer so that just the one needed is built. c borrows its
        // controller and stays valid as long as that rig does.
        std::unique_ptr<StructRig> serverRig;
        std::unique_ptr<TaskWriteDemoRig> demoRig;
        OpenController *c = nullptr;
        const TaskItem task = taskRow(QStringLiteral("t1"));
        if (server) {
            serverRig = std::make_unique<StructRig>();
            serverRig->activate();
            c = serverRig->controller.get();
            // The answer carries a new updatedAt, which later tells the server's row from the one
            // changed on the device.
            serverRig->server.setDefaultHandler([](const RecordedRequest &) {
                return ok(Json{{"id", "t1"}, {"userId", "u1"}, {"title", "Task"}, {"status", "completed"},
                               {"updatedAt", "2026-01-02T00:00:00.000Z"}});
            });
        } else {
            demoRig = std::make_unique<TaskWriteDemoRig>();
            c = demoRig->controller.get();
            demoRig->repo->tasks = {task, taskRow(QStringLiteral("t2"))};
            c->m_access.taskCapabilities.insert(task.id(), Json{{"canEdit", true}});
        }
        // t2 is the bystander: a notification that touches it reaches further than the status
        // change does.
        c->m_data.tasks = std::vector<TaskItem>{task, taskRow(QStringLiteral("t2"))};
        if (!server) TaskPeek::patchCalendar(*c, task);
        int notifications = 0, whole = 0, others = 0, ofTheTask = 0;
        // Connected before the write starts, so the notification that marks it as under way is
        // counted too.
        connect(c, &ZidurezController::changed, this, [&] {
            ++notifications;
            const ZidurezChange &change = c->lastChange();
            whole += change.whole() ? 1 : 0;
            // Whole changes are left out here because they have their own counter; others then
            // counts narrow changes that name the wrong task.
            others += !change.whole() && change.touchesTask(QStringLiteral("t2")) ? 1 : 0;
            ofTheTask += change.touchesTask(QStringLiteral("t1")) ? 1 : 0;
        });
        QVERIFY(waitResult(c->updateStatus(task, QStringLiteral("completed"))));
        if (server) {
            // An empty queue alone does not mean the end: the flush must have stopped and the
            // server's row must be in the list, or the last notifications could be missed.
            QVERIFY(spinUntil([&] {
                const TaskItem *now = findTask(c->tasks(), QStringLiteral("t1"));
                return c->queue()->operations().empty() && !c->m_sync.flushingQueue && now &&
                       now->updatedAt() == u"2026-01-02T00:00:00.000Z";
            }));
            // Another 50 ms let late notifications arrive, so a stray whole change after the swap
            // would still be counted.
            spinFor(50);
        }
        QCOMPARE(findTask(c->tasks(), QStringLiteral("t1"))->status(), QStringLiteral("completed"));
        // At least the start and the outcome must be announced; with no notification at all, the
        // zero counts below would hold without proving anything.
        QVERIFY(notifications >= 2);
        QCOMPARE(whole, 0);
        QCOMPARE(others, 0);
        QVERIFY(ofTheTask >= 1);
        QVERIFY(c->m_sync.pendingTaskIds.isEmpty());
    }

    void subtaskStatus() {
        StructRig rig;
        rig.activate();
        auto &c = *rig.controller;
        c.m_sync.offline = true;
        const TaskItem task = withSubtasks(QStringLiteral("t1"));
        c.m_data.tasks = std::vector<TaskItem>{task};
        const Subtask second = task.subtasks()->at(1);
        // The subtask is a known one, so the refusal comes from the status "archived".
        auto refused = c.updateSubtaskStatus(task, second, QStringLiteral("archived"));
        QVERIFY(!waitResult(refused));
        QCOMPARE(c.errorMessage().value_or(QString()), QStringLiteral("Invalid subtask or status."));
        // The reverse case: a valid status, but "zz" is not among the task's subtasks.
        const Subtask stranger = Subtask::fromJson(Json{{"id", "zz"}, {"title", "Z"}, {"status", "pending"}});
        auto unknown = c.updateSubtaskStatus(task, stranger, QStringLiteral("completed"));
        QVERIFY(!waitResult(unknown));

        auto write = c.updateSubtaskStatus(task, second, QStringLiteral("trash"));
        QVERIFY(waitResult(write));
        // The patch carries the whole array, not just the changed entry: s1 goes out as pending
        // beside s2 as trash. With s2 alone, the list would read as having one subtask.
        const Json subtasks = DurableQueue::fieldValue(taskOps(c).at(0).patch(), "subtasks");
        QCOMPARE(subtasks.size(), size_t(2));
        QCOMPARE(jsonString(subtasks[0]["status"]), QStringLiteral("pending"));
        QCOMPARE(jsonString(subtasks[1]["status"]), QStringLiteral("trash"));
    }

    // A write to a task whose creation is still running has no id the repository knows. It must
    // wait, then go out under the new id.
    void demoWriteWaitsForTheCreation() {
        TaskWriteDemoRig rig;
        auto &c = *rig.controller;
        c.m_data.groups = std::vector<TaskGroup>{taskGroupRow(QStringLiteral("g1"))};
        // The repository holds the same group as the controller, because the last step reloads
        // from it.
        rig.repo->groups = {taskGroupRow(QStringLiteral("g1"))};
        rig.repo->createGate = SharedCompletion<void>();
        TaskDraft draft;
        draft.title = QStringLiteral("New");
        draft.groupId = QStringLiteral("g1");
        auto create = c.createTaskNow(draft);
        const std::optional<TaskItem> tmp = waitResult(create);
        QVERIFY(tmp);
        auto write = c.updateTask(*tmp, TaskPatch(Json{{"title", "Renamed"}}));
        // The gate still holds the creation, so the rename has to be waiting as well. Once the
        // gate opens, it is recorded for srv-1 and not for the temporary id.
        QVERIFY(!write.isReady());
        rig.repo->createGate->complete();
        QVERIFY(waitResult(write));
        QCOMPARE(rig.repo->updates.size(), size_t(1));
        QCOMPARE(rig.repo->updates[0].first, QStringLiteral("srv-1"));
        QCOMPARE(findTask(c.tasks(), QStringLiteral("srv-1"))->title(), QStringLiteral("Renamed"));
        QCOMPARE(rig.repo->loads, 0); // a title alone needs no reload
        QVERIFY(c.m_sync.pendingTaskIds.isEmpty());

        // The task is already in g1, so it is the presence of groupId in the patch that causes the
        // reload, not a real change of group.
        auto move = c.updateTask(*findTask(c.tasks(), QStringLiteral("srv-1")), TaskPatch(Json{{"groupId", "g1"}}));
        QVERIFY(waitResult(move));
        QCOMPARE(rig.repo->loads, 1);
    }

    void demoFailures() {
        TaskWriteDemoRig rig;
        auto &c = *rig.controller;
        const TaskItem task = taskRow(QStringLiteral("t1"));
        c.m_data.tasks = std::vector<TaskItem>{task};
        // The demo workspace answers edit rights from the calendar entry of the task.
        TaskPeek::patchCalendar(c, task);
        c.m_access.taskCapabilities.insert(task.id(), Json{{"canEdit", true}});

        // A plain refusal: the outcome is known, so the task is not marked uncertain. A 403 does
        // withdraw the edit right, both in the capability map and in canEditTask.
        rig.repo->writeError = ZidurezException(QStringLiteral("Not yours."), 403);
        auto refused = c.updateTask(task, TaskPatch(Json{{"title", "x"}}));
        QVERIFY(!waitResult(refused));
        QCOMPARE(c.errorMessage().value_or(QString()), QStringLiteral("Not yours."));
        QVERIFY(!c.taskCapabilities().contains(task.id()));
        QVERIFY(!c.canEditTask(task));
        QVERIFY(c.m_sync.pendingTaskIds.isEmpty());
        // The 403 cost the task its edit right, and a fresh calendar entry gives it back. Without
        // it the next write would be refused before reaching the repository.
        c.m_data.calendarItems = std::vector<CalendarItem>{};
        TaskPeek::patchCalendar(c, task);

        // An unknown outcome holds further writes of the task until a reload.
        rig.repo->writeError = ZidurezException(QStringLiteral("Couldn't confirm."), 503, true);
        // The third argument of the exception marks the outcome as unknown. The write may have
        // taken effect, so the task goes into uncertainTaskIds.
        auto unknown = c.updateTask(task, TaskPatch(Json{{"title", "x"}}));
        QVERIFY(!waitResult(unknown));
        QVERIFY(c.m_sync.uncertainTaskIds.contains(task.id()));
        auto held = c.updateTask(task, TaskPatch(Json{{"title", "y"}}));
        QVERIFY(!waitResult(held));
        // The refused write and the unconfirmed one make two; the held one never reached the
        // repository.
        QCOMPARE(rig.repo->updates.size(), size_t(2));

        // A status write in flight makes a second one a no-op.
        c.m_sync.uncertainTaskIds.clear();
        rig.repo->writeError.reset();
        rig.repo->writeGate = SharedCompletion<void>();
        auto first = c.updateStatus(task, QStringLiteral("completed"));
        // The mark is in place as soon as updateStatus hands control back, before the repository
        // has answered. The second call depends on finding it.
        QVERIFY(c.m_sync.pendingTaskIds.contains(task.id()));
        auto second = c.updateStatus(task, QStringLiteral("in_progress"));
        // Ready at once: the second call ends without waiting for the first and is not kept for
        // later.
        QVERIFY(second.isReady());
        rig.repo->writeGate->complete();
        waitResult(first);
        QCOMPARE(rig.repo->statusWrites.size(), size_t(1));
        QCOMPARE(findTask(c.tasks(), task.id())->status(), QStringLiteral("completed"));
        QVERIFY(c.m_sync.pendingTaskIds.isEmpty());
    }

    void textBatches() {
        StructRig rig;
        rig.activate();
        // The controller receives a pointer to this clock, so the clock is declared first and
        // outlives it.
        FakeClock clock;
        ZidurezController::Options options;
        options.workspaceStore = rig.store;
        options.workspaceOrigin = rig.server.url();
        options.clock = &clock;
        // Built by hand on the rig's repository and store, since the rig's own controller does not
        // hold its writes at gates.
        GatedController c(rig.repo, options);
        c.m_session.user = userU1();
        c.m_data.tasks = std::vector<TaskItem>{taskRow(QStringLiteral("t1"))};

        auto first = c.updateTaskText(QStringLiteral("t1"), Json{{"title", "A"}});
        QCOMPARE(c.patches.size(), size_t(1));
        // B and C arrive while A is held and are merged field by field: title C replaces B, and
        // description D joins it. One patch with both fields follows when A is done.
        auto second = c.updateTaskText(QStringLiteral("t1"), Json{{"title", "B"}});
        auto third = c.updateTaskText(QStringLiteral("t1"), Json{{"title", "C"}, {"description", "D"}});
        QCOMPARE(c.patches.size(), size_t(1)); // one write per task at a time
        c.gates[0].complete(true);
        QVERIFY(spinUntil([&] { return c.patches.size() == 2; }));
        QCOMPARE(jt(c.patches[1]), QStringLiteral(R"({"title":"C","description":"D"})"));
        // The failure goes to both callers whose text was merged into this write, while the first
        // keeps its own true.
        c.gates[1].complete(false);
        QVERIFY(waitResult(first));
        QVERIFY(!waitResult(second));
        QVERIFY(!waitResult(third));
        // The mark must go after a failed write too, or later text for t1 would keep waiting for a
        // write that has ended.
        QVERIFY(!c.m_content.taskTextSending.contains(QStringLiteral("t1")));

        // A temporary id already confirmed: the fields go to the server's id.
        c.m_creates.tmpIds.insert(QStringLiteral("tmp_0000000000000001"), QStringLiteral("t1"));
        auto confirmed = c.updateTaskText(QStringLiteral("tmp_0000000000000001"), Json{{"title", "E"}});
        // The mark is kept under t1, so text saved under the temporary id and under the server's
        // id shares the limit of one write at a time.
        QVERIFY(c.m_content.taskTextSending.contains(QStringLiteral("t1")));
        c.gates[2].complete(true);
        QVERIFY(waitResult(confirmed));

        // A task that left the list meanwhile: false, and nothing is sent.
        c.m_sync.pendingTaskIds.insert(QStringLiteral("t1"));
        auto gone = c.updateTaskText(QStringLiteral("t1"), Json{{"title", "F"}});
        c.m_data.tasks = std::vector<TaskItem>{};
        c.m_sync.pendingTaskIds.clear();
        // The fields above are changed directly and announce nothing, so the waiting save is woken
        // by hand to look again.
        c._notify();
        QVERIFY(!waitResult(gone));
        // The three are A, then C with D, then E; F was dropped with its task.
        QCOMPARE(c.patches.size(), size_t(3));
        c.dispose();
    }

    // A second status change during a write is dropped, but typed text must not be lost: it waits
    // for the status write and then goes out.
    void textWaitsForTheDemoWrite() {
        TaskWriteDemoRig rig;
        auto &c = *rig.controller;
        const TaskItem task = taskRow(QStringLiteral("t1"));
        c.m_data.tasks = std::vector<TaskItem>{task};
        TaskPeek::patchCalendar(c, task);
        rig.repo->writeGate = SharedCompletion<void>();
        auto status = c.updateStatus(task, QStringLiteral("completed"));
        auto text = c.updateTaskText(QStringLiteral("t1"), Json{{"title", "Later"}});
        // The status write is still held at its gate, so the title must not have reached the
        // repository yet.
        QVERIFY(rig.repo->updates.empty());
        rig.repo->writeGate->complete();
        waitResult(status);
        QVERIFY(waitResult(text));
        QCOMPARE(rig.repo->updates.size(), size_t(1));
        QCOMPARE(findTask(c.tasks(), QStringLiteral("t1"))->title(), QStringLiteral("Later"));
    }
};

QTEST_GUILESS_MAIN(TestControllerTaskUpdate)
#include "tst_controller_task_update.moc"
