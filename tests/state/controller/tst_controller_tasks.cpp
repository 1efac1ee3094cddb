// Task writes through the queue and the task helpers the controller's areas share.

#include "../task_peek.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Goes through JSON so a test can change fields by key. A null in `changes` is written as an
// explicit null over the row's value, not skipped, so {"dueDate", nullptr} reaches fromJson as a
// key with no date.
TaskItem taskWith(const QString &id, const Json &changes) {
    Json raw = TaskPeek::taskJson(taskRow(id));
    for (auto it = changes.begin(); it != changes.end(); ++it)
        raw[it.key()] = it.value();
    return TaskItem::fromJson(raw);
}

// The defaults differ on purpose from what the tests patch in: title "Old", a full schedule and
// canEdit false. A value that survives a patch can then be told from one the patch brought.
CalendarItem calendarRow(const QString &id, const Json &changes = Json::object()) {
    Json row = {{"id", id}, {"userId", "u1"}, {"title", "Old"}, {"status", "pending"},
                {"dueDate", "2026-03-01"}, {"dueTime", "09:00"}, {"dueTimeZone", "Europe/Madrid"},
                {"calendarDurationMinutes", 45}, {"canEdit", false}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        row[it.key()] = it.value();
    return CalendarItem::fromJson(row);
}

// Null when no entry has the id. The pointer goes into a list the controller may replace on the
// next patch, so look the entry up again after each change.
const CalendarItem *entryOf(const ZidurezController &c, const QString &id) {
    for (const CalendarItem &item : static_cast<const std::vector<CalendarItem> &>(c.calendarItems())) {
        if (item.id() == id)
            return &item;
    }
    return nullptr;
}

// Throws instead of using QCOMPARE, because that macro leaves the function with a bare return and
// this one has to return a reference. The reference belongs to the vector passed in, so with a
// temporary, use the result in the same expression or copy it.
const PendingOperation &onlyOp(const std::vector<PendingOperation> &ops) {
    if (ops.size() != 1)
        throw std::runtime_error("expected one queued operation");
    return ops.front();
}

// Like entryOf, but over the task list; null when the id is not there.
const TaskItem *taskOf(const ZidurezController &c, const QString &id) {
    for (const TaskItem &t : static_cast<const std::vector<TaskItem> &>(c.tasks())) {
        if (t.id() == id)
            return &t;
    }
    return nullptr;
}

// Signs in with a queue that does not flush by itself (the controller counts as offline).
void prepareQuiet(StructRig &rig, std::vector<TaskItem> tasks) {
    rig.activate();
    rig.controller->m_sync.offline = true;
    // Set directly, with no load, so the list holds exactly the rows the test gave and a later
    // size check counts from a known start.
    rig.controller->m_data.tasks = std::move(tasks);
}

} // namespace

// Each slot, or each row of a data-driven one, builds the state it needs, so no controller state
// passes between tests. QtTest pairs a slot with its table by name: "x_data" fills the rows for
// "x", so both must be renamed together. Most tests call the shared helpers through TaskPeek and
// then read the controller's lists, messages and queue.
class TestControllerTasks : public QObject {
    Q_OBJECT
private slots:
    void writeQueuesItsBaseAndMovesTheAccessWindow_data();
    void writeQueuesItsBaseAndMovesTheAccessWindow();
    void statusWritesStampTheCompletion_data();
    void statusWritesStampTheCompletion();
    void writeOfAConfirmedTemporaryIdUsesTheServerId();
    void writeNamingAQueuedCreationWaitsForIt();
    void refusalsLeaveTheTaskAlone();
    void committedWriteThatCannotBeShownStillCounts();
    void calendarMirrorsTheTask();
    void dropTaskLocalReportsWhetherAnythingChanged();
    void moveCapabilityRekeysOnce();
    void localEditRuleReadsTheCalendarFirst();
    void ownTasksGrantsLimitTheRole_data();
    void ownTasksGrantsLimitTheRole();
};

// The steps build on one calendar: it starts as a, b and grows to a, b, new, shared, other. Later
// steps patch the first two entries, so the order of the steps matters.
void TestControllerTasks::calendarMirrorsTheTask() {
    StructRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    c.m_data.calendarItems = std::vector<CalendarItem>{calendarRow(QStringLiteral("a")), calendarRow(QStringLiteral("b"))};
    // Both "shared" and "other" below belong to u2, and this entry is what sets them apart: with
    // it the new calendar entry is editable, without it not.
    c.m_access.taskCapabilities.insert(QStringLiteral("shared"), Json{{"id", "shared"}, {"canEdit", true}});

    // A task without an entry gets one at the end, even without a due date; an own task is editable.
    TaskPeek::patchCalendar(c, taskWith(QStringLiteral("new"), Json{{"title", "New"}}));
    QCOMPARE(c.calendarItems().size(), size_t(3));
    QCOMPARE(static_cast<const std::vector<CalendarItem> &>(c.calendarItems()).back().id(), QStringLiteral("new"));
    QVERIFY(entryOf(c, QStringLiteral("new"))->canEdit());
    // Someone else's task takes the capability's flag.
    TaskPeek::patchCalendar(c, taskWith(QStringLiteral("shared"), Json{{"userId", "u2"}}));
    QVERIFY(entryOf(c, QStringLiteral("shared"))->canEdit());
    TaskPeek::patchCalendar(c, taskWith(QStringLiteral("other"), Json{{"userId", "u2"}}));
    QVERIFY(!entryOf(c, QStringLiteral("other"))->canEdit());

    // A task read without its schedule keeps the entry's; the entry keeps its own edit flag, in place.
    TaskPeek::patchCalendar(c, taskWith(QStringLiteral("a"), Json{{"title", "Renamed"}, {"dueDate", nullptr}, {"dueDateKnown", false}}));
    const CalendarItem *a = entryOf(c, QStringLiteral("a"));
    // Still first of five, so the patch replaced the entry where it stood and did not remove it
    // and append a new one.
    QCOMPARE(static_cast<const std::vector<CalendarItem> &>(c.calendarItems()).front().id(), QStringLiteral("a"));
    QCOMPARE(a->title(), QStringLiteral("Renamed"));
    QCOMPARE(a->dueDate(), QStringLiteral("2026-03-01"));
    QCOMPARE(a->dueTimeZone(), QStringLiteral("Europe/Madrid"));
    QCOMPARE(a->calendarDurationMinutes(), qint64(45));
    // The task is the user's own, and a new entry for such a task got true above. False here shows
    // that the flag of an existing entry is not worked out again.
    QVERIFY(!a->canEdit());
    // With the schedule known, the task's values win.
    TaskPeek::patchCalendar(c, taskWith(QStringLiteral("a"), Json{{"dueDate", "2026-04-02"}, {"dueTime", nullptr}, {"dueDateKnown", true}}));
    // Fetched anew because the patch may have replaced the list that the earlier pointer went
    // into.
    a = entryOf(c, QStringLiteral("a"));
    QVERIFY(a != nullptr);
    QCOMPARE(a->dueDate(), QStringLiteral("2026-04-02"));
    // The entry had 09:00. With dueDateKnown true a null time means "no time" and clears it; with
    // the flag false, as in the step before, a null date meant "not read" and left the entry's
    // value.
    QCOMPARE(a->dueTime(), std::nullopt);

    // A trashed task loses its entry; the list object stays when there is none to remove.
    TaskPeek::patchCalendar(c, taskWith(QStringLiteral("b"), Json{{"status", "trash"}}));
    QVERIFY(!entryOf(c, QStringLiteral("b")));
    // Holds on to the current list object. sameAs asks whether it is still that object, so a
    // rebuilt list with equal contents would fail the check.
    const SharedList<CalendarItem> before = c.calendarItems();
    TaskPeek::patchCalendar(c, taskWith(QStringLiteral("b"), Json{{"status", "trash"}}));
    QVERIFY(before.sameAs(c.calendarItems()));
}

// The outcome and the revision have to agree: "ignored" leaves the revision and the list object as
// they were, "applied" moves the revision on.
void TestControllerTasks::dropTaskLocalReportsWhetherAnythingChanged() {
    StructRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    c.m_data.tasks = std::vector<TaskItem>{taskRow(QStringLiteral("t1")), taskRow(QStringLiteral("t2"))};
    c.m_data.calendarItems = std::vector<CalendarItem>{calendarRow(QStringLiteral("t1"))};
    const SharedList<TaskItem> tasks = c.tasks();
    const qint64 revision = c.localRevision();

    QCOMPARE(TaskPeek::dropTask(c, QStringLiteral("unknown")), RemoteOutcome::ignored);
    QCOMPARE(c.localRevision(), revision);
    QVERIFY(tasks.sameAs(c.tasks()));

    QCOMPARE(TaskPeek::dropTask(c, QStringLiteral("t1")), RemoteOutcome::applied);
    // One step for the whole drop, although both the task list and the calendar lose t1: the
    // revision counts the change, not the lists touched.
    QCOMPARE(c.localRevision(), revision + 1);
    QCOMPARE(c.tasks().size(), size_t(1));
    QVERIFY(c.calendarItems().empty());
}

// Works on a bare map, so it needs no controller.
void TestControllerTasks::moveCapabilityRekeysOnce() {
    QHash<QString, Json> map{{QStringLiteral("tmp_1"), Json{{"id", "tmp_1"}, {"canEdit", true}}}};
    // Source and target are the same id. The entry must survive this; inserting under the target
    // and then removing the source would leave the map empty.
    TaskPeek::moveCapability(map, QStringLiteral("tmp_1"), QStringLiteral("tmp_1"));
    QCOMPARE(map.size(), 1);
    TaskPeek::moveCapability(map, QStringLiteral("tmp_1"), QStringLiteral("s1"));
    QCOMPARE(map.keys(), QStringList{QStringLiteral("s1")});
    // The id stored inside the value is rewritten with the key, so an entry never sits under s1
    // while still calling itself tmp_1.
    QCOMPARE(map[QStringLiteral("s1")].value("id", Json()), Json("s1"));

    // An entry already under the target is kept; the old one is only dropped.
    map.insert(QStringLiteral("tmp_2"), Json{{"id", "tmp_2"}, {"canEdit", false}});
    TaskPeek::moveCapability(map, QStringLiteral("tmp_2"), QStringLiteral("s1"));
    QCOMPARE(map.keys(), QStringList{QStringLiteral("s1")});
    // tmp_2 carried false and s1 true, so true proves that the target's entry was not overwritten.
    QCOMPARE(map[QStringLiteral("s1")].value("canEdit", Json()), Json(true));
}

// The same own task is asked about each time while the entry's flag and the calendar's state
// change, so a different answer comes from those and not from the task.
void TestControllerTasks::localEditRuleReadsTheCalendarFirst() {
    StructRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    const TaskItem own = taskRow(QStringLiteral("t1"));
    // The calendar entry decides while the calendar loaded, even against ownership.
    c.m_data.calendarItems = std::vector<CalendarItem>{calendarRow(QStringLiteral("t1"), Json{{"canEdit", false}})};
    QVERIFY(!TaskPeek::localCanEdit(c, own));
    c.m_data.calendarItems = std::vector<CalendarItem>{calendarRow(QStringLiteral("t1"), Json{{"canEdit", true}})};
    QVERIFY(TaskPeek::localCanEdit(c, own));
    // Without a usable calendar the local role decides: the owner may edit, a stranger may not.
    c.m_data.calendarError = QStringLiteral("failed");
    c.m_data.calendarItems = std::vector<CalendarItem>{calendarRow(QStringLiteral("t1"), Json{{"canEdit", false}})};
    // The entry says false, yet the answer is true: with calendarError set the entry is not
    // consulted, and ownership decides.
    QVERIFY(TaskPeek::localCanEdit(c, own));
    QVERIFY(!TaskPeek::localCanEdit(c, taskWith(QStringLiteral("t9"), Json{{"userId", "u2"}})));
}

// "expected" is the role left after the limits. View-own takes an unassigned user down to none,
// edit-own down to viewer. An admin under a limit becomes editor even when assigned, and without a
// limit stays admin.
void TestControllerTasks::ownTasksGrantsLimitTheRole_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("viewOwn");
    QTest::addColumn<bool>("editOwn");
    QTest::addColumn<bool>("assigned");
    QTest::addColumn<QString>("expected");
    QTest::newRow("view own, not assigned") << "editor" << true << false << false << "none";
    QTest::newRow("view own, assigned") << "editor" << true << false << true << "editor";
    QTest::newRow("edit own, not assigned") << "editor" << false << true << false << "viewer";
    QTest::newRow("admin limited, assigned") << "admin" << true << false << true << "editor";
    QTest::newRow("admin unlimited") << "admin" << false << false << false << "admin";
}

void TestControllerTasks::ownTasksGrantsLimitTheRole() {
    QFETCH(QString, role);
    QFETCH(bool, viewOwn);
    QFETCH(bool, editOwn);
    QFETCH(bool, assigned);
    QFETCH(QString, expected);
    StructRig rig;
    rig.signIn();
    const ShareInvitation grant = ShareInvitation::fromJson(Json{{"id", "g"},
                                                                {"ownerId", "u2"},
                                                                {"resourceType", "group"},
                                                                {"resourceId", "g1"},
                                                                {"role", role},
                                                                {"viewOwnTasksOnly", viewOwn},
                                                                {"editOwnTasksOnly", editOwn}});
    // u2, the grant's owner, is an assignee in both cases. The lists differ in u1, the signed-in
    // user, so being assigned means being named oneself, not the list being non-empty.
    const QStringList assignees = assigned ? QStringList{QStringLiteral("u2"), QStringLiteral("u1")}
                                           : QStringList{QStringLiteral("u2")};
    QCOMPARE(TaskPeek::grantRole(*rig.controller, grant, assignees), expected);
}

// The two flags are independent: dueDate and tagIds put the owner in the base without moving the
// access window, sprintId does the reverse, assigneeUserIds does both and title neither.
void TestControllerTasks::writeQueuesItsBaseAndMovesTheAccessWindow_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("ownerInBase");
    QTest::addColumn<bool>("accessMoves");
    QTest::newRow("title") << "title" << false << false;
    QTest::newRow("dueDate") << "dueDate" << true << false;
    QTest::newRow("tagIds") << "tagIds" << true << false;
    QTest::newRow("assigneeUserIds") << "assigneeUserIds" << true << true;
    QTest::newRow("sprintId") << "sprintId" << false << true;
}

void TestControllerTasks::writeQueuesItsBaseAndMovesTheAccessWindow() {
    QFETCH(QString, key);
    QFETCH(bool, ownerInBase);
    QFETCH(bool, accessMoves);
    StructRig rig;
    prepareQuiet(rig, {taskRow(QStringLiteral("t1"))});
    auto &c = *rig.controller;
    // The value has to suit the field, because the test later reads it back from the task: an
    // array for the two id lists, a date for dueDate, plain text for title and sprintId.
    const Json value = key == QLatin1String("tagIds") || key == QLatin1String("assigneeUserIds") ? Json::array({"x"})
                       : key == QLatin1String("dueDate")                                          ? Json("2026-05-01")
                                                                                                  : Json("v");
    const std::string k = key.toStdString();
    const qint64 revision = c.localRevision();

    // The base names the same key as the patch, here with null as the old value. An empty base is
    // refused, as refusalsLeaveTheTaskAlone shows.
    QVERIFY(waitResult(TaskPeek::enqueueTask(c, taskRow(QStringLiteral("t1")), Json{{k, value}}, Json{{k, nullptr}})));

    // Kept as a copy, so it does not depend on how long the list of operations lives.
    const PendingOperation op = onlyOp(c.queue()->operations());
    // The base handed in held just the written key, so a userId found here was added on the way
    // into the queue.
    QCOMPARE(op.base().contains("userId"), ownerInBase);
    if (ownerInBase)
        QCOMPARE(op.base()["userId"], Json("u1"));
    QCOMPARE(c.m_realtime.accessEchoUntil.has_value(), accessMoves);
    // One step, though the write changes both the task and its calendar entry.
    QCOMPARE(c.localRevision(), revision + 1);
    QCOMPARE(c.syncError().value_or(QString()), QStringLiteral("Change saved on this device; waiting to sync."));
    // Laid over the task and mirrored into the calendar at once.
    QCOMPARE(TaskPeek::taskJson(*taskOf(c, QStringLiteral("t1")))[k], value);
    QVERIFY(entryOf(c, QStringLiteral("t1")));
}

// Two strings have a special meaning: an empty one stands for no completion time, and "now" for
// the time of the rig's clock.
void TestControllerTasks::statusWritesStampTheCompletion_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("completedAt");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("expected");
    const QString earlier = QStringLiteral("2025-12-01T10:00:00.000Z");
    QTest::newRow("completing stamps now") << "pending" << QString() << "completed" << "now";
    QTest::newRow("reopening clears it") << "completed" << earlier << "pending" << QString();
    QTest::newRow("staying completed keeps it") << "completed" << earlier << "completed" << earlier;
}

void TestControllerTasks::statusWritesStampTheCompletion() {
    QFETCH(QString, from);
    QFETCH(QString, completedAt);
    QFETCH(QString, to);
    QFETCH(QString, expected);
    StructRig rig;
    Json changes = {{"status", from}};
    if (!completedAt.isEmpty())
        changes["completedAt"] = completedAt;
    const TaskItem task = taskWith(QStringLiteral("t1"), changes);
    prepareQuiet(rig, {task});
    auto &c = *rig.controller;
    // The stamp is compared with this as an exact moment, which works as long as the rig's clock
    // reads the same during the write.
    const DateTime now = rig.clock.nowUtc();

    QVERIFY(waitResult(TaskPeek::enqueueTask(c, task, Json{{"status", to}}, Json{{"status", from}})));

    const std::optional<QString> stamped = taskOf(c, QStringLiteral("t1"))->completedAt();
    if (expected.isEmpty())
        QCOMPARE(stamped, std::nullopt);
    else if (expected == QLatin1String("now"))
        QVERIFY(DateTime::parse(stamped.value_or(QString())).isAtSameMomentAs(now));
    else
        QCOMPARE(stamped, expected);
}

// The caller still holds the task under tmp_1, but the creation is already confirmed as s1. The
// write has to follow the mapping, or the queue would address an id the server does not know.
void TestControllerTasks::writeOfAConfirmedTemporaryIdUsesTheServerId() {
    StructRig rig;
    prepareQuiet(rig, {taskRow(QStringLiteral("s1"), QStringLiteral("Server"))});
    auto &c = *rig.controller;
    c.m_creates.tmpIds.insert(QStringLiteral("tmp_1"), QStringLiteral("s1"));

    QVERIFY(waitResult(TaskPeek::enqueueTask(c, taskRow(QStringLiteral("tmp_1"), QStringLiteral("Local")),
                                             Json{{"title", "Renamed"}}, Json{{"title", "Server"}})));

    QCOMPARE(onlyOp(c.queue()->operations()).resourceId(), QStringLiteral("s1"));
    // Still one row: the write landed on s1 and did not add a second task under the temporary id.
    QCOMPARE(c.tasks().size(), size_t(1));
    QCOMPARE(taskOf(c, QStringLiteral("s1"))->title(), QStringLiteral("Renamed"));
}

// The wait goes by the id, not by the kind of field: tmp_new belongs to a queued task creation,
// and naming it in sprintId is enough to hold the write back.
void TestControllerTasks::writeNamingAQueuedCreationWaitsForIt() {
    StructRig rig;
    prepareQuiet(rig, {taskRow(QStringLiteral("t1"))});
    auto &c = *rig.controller;
    DurableQueue::ActionOptions options;
    // The tmpId ties the queued creation to the id that the later patch names.
    options.meta = Json{{"tmpId", "tmp_new"}};
    auto created = c.queue()->enqueueAction(QStringLiteral("create-task"), QStringLiteral("/api/tasks"),
                                            Json{{"title", "New"}, {"status", "pending"}}, options);
    const QString createId = waitResult(created);
    // The task write names the temporary id in its patch.
    QVERIFY(waitResult(TaskPeek::enqueueTask(c, taskRow(QStringLiteral("t1")), Json{{"sprintId", "tmp_new"}},
                                             Json{{"sprintId", nullptr}})));
    // One handler serves both requests: a POST to /api/tasks confirms the creation with a server
    // id, and anything else is answered as the updated t1.
    rig.server.setDefaultHandler([](const RecordedRequest &r) {
        if (r.path() == "/api/tasks")
            return ok(Json{{"id", "s_new"}, {"userId", "u1"}, {"title", "New"}});
        Json row = TaskPeek::taskJson(taskRow(QStringLiteral("t1")));
        row["sprintId"] = "tmp_new";
        row["updatedAt"] = "2026-02-01T00:00:00.000Z";
        return ok(row);
    });

    // The queue is flushed directly, so the controller's offline flag does not stand in the way.
    // What holds the PUT back here is the unsent creation.
    auto first = c.queue()->flush();
    waitResult(first);
    QCOMPARE(rig.requestsTo("PUT", "/api/tasks/t1").size(), 0);

    // Sending the creation by its own id settles tmp_new. The next flush is then free to send the
    // task write, and sends it once.
    auto send = c.queue()->sendAction(createId);
    waitResult(send);
    auto second = c.queue()->flush();
    waitResult(second);
    QCOMPARE(rig.requestsTo("PUT", "/api/tasks/t1").size(), 1);
}

// Each refusal has to give false, set its own message and keep the very same list object, so
// nothing of the refused write shows.
void TestControllerTasks::refusalsLeaveTheTaskAlone() {
    // Without a queue.
    {
        StructRig rig(false);
        rig.signIn();
        auto &c = *rig.controller;
        c.m_data.tasks = std::vector<TaskItem>{taskRow(QStringLiteral("t1"))};
        const SharedList<TaskItem> before = c.tasks();
        QVERIFY(!waitResult(TaskPeek::enqueueTask(c, taskRow(QStringLiteral("t1")), Json{{"title", "B"}}, Json{{"title", "Task"}})));
        QCOMPARE(c.errorMessage().value_or(QString()),
                 QStringLiteral("Secure storage isn't available; keep the change and try again."));
        QVERIFY(before.sameAs(c.tasks()));
    }
    // While the schedule is being edited, and when the queue refuses a malformed write.
    {
        StructRig rig;
        prepareQuiet(rig, {taskRow(QStringLiteral("t1"))});
        auto &c = *rig.controller;
        const SharedList<TaskItem> before = c.tasks();
        c.m_sync.schedulingTaskIds.insert(QStringLiteral("t1"));
        QVERIFY(!waitResult(TaskPeek::enqueueTask(c, taskRow(QStringLiteral("t1")), Json{{"title", "B"}}, Json{{"title", "Task"}})));
        QCOMPARE(c.errorMessage().value_or(QString()), QStringLiteral("Review the pending schedule before editing this task."));
        // An end that carries an older session's epoch must not lift the hold of the current one.
        // With epoch 5, a call with 4 is ignored and a call with 5 releases t1.
        c.endTaskSchedule(QStringLiteral("t1"), c.sessionEpoch() - 1);
        QVERIFY(c.scheduleTaskBlocked(QStringLiteral("t1")));
        c.endTaskSchedule(QStringLiteral("t1"), c.sessionEpoch());
        QVERIFY(!c.scheduleTaskBlocked(QStringLiteral("t1")));

        // The scheduling hold is gone by now, so this refusal comes from the queue: the patch
        // names title but the base has no entry for it.
        QVERIFY(!waitResult(TaskPeek::enqueueTask(c, taskRow(QStringLiteral("t1")), Json{{"title", "B"}}, Json::object())));
        QCOMPARE(c.errorMessage().value_or(QString()), QStringLiteral("Couldn't save the change on this device."));
        QVERIFY(before.sameAs(c.tasks()));
        QVERIFY(c.queue()->operations().empty());
    }
}

// Once the queue has stored the write, the call must report success. A false here would tell the
// caller that nothing was kept while the operation is waiting to be sent.
void TestControllerTasks::committedWriteThatCannotBeShownStillCounts() {
    StructRig rig;
    prepareQuiet(rig, {taskRow(QStringLiteral("t1"))});
    auto &c = *rig.controller;
    const SharedList<TaskItem> before = c.tasks();
    // The queue keeps the write, but this client cannot read the task it gives.
    QVERIFY(waitResult(TaskPeek::enqueueTask(c, taskRow(QStringLiteral("t1")), Json{{"title", 42}}, Json{{"title", "Task"}})));
    QCOMPARE(c.queue()->operations().size(), size_t(1));
    QVERIFY(!c.errorMessage());
    QCOMPARE(c.syncError().value_or(QString()), QStringLiteral("Change saved on this device; waiting to sync."));
    QVERIFY(before.sameAs(c.tasks()));
    QVERIFY(c.m_retry.eventRefreshTimer); // the next load shows it
}

// Runs the slots under a QCoreApplication, which gives the futures and timers an event loop
// without needing a display. The .moc include below is required because the Q_OBJECT class is
// declared in a .cpp file.
QTEST_GUILESS_MAIN(TestControllerTasks)
#include "tst_controller_tasks.moc"
