// Demo task operations: ids, conflict checks on patched fields, status and completion, sharing marks,
// trash, schedule writes, contact search and assignee candidates.
#include "demo_support.h"

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Searches the live tasks first and then the trash, so a test can follow a task through both. An
// id found in neither throws, which fails the test instead of handing back an empty task to
// compare.
TaskItem stored(DemoRig &rig, const QString &id) {
    const Workspace workspace = rig.workspace();
    for (const TaskItem &task : workspace.tasks())
        if (task.id() == id)
            return task;
    const std::vector<TaskItem> trashed = rig.repo->fixtureTrashed();
    for (const TaskItem &task : trashed)
        if (task.id() == id)
            return task;
    throw std::logic_error("no such task");
}

// The caller's copy of a task with some keys of its map changed.
TaskItem withKeys(const TaskItem &task, const Json &changes) {
    // Goes through the JSON map, so a key can also be set to null or to a new id. Only the copy
    // changes; the stored task does not, which is how the tests make outdated or unknown tasks.
    Json map = task.toJson();
    for (const auto &[key, value] : changes.items())
        map[key] = value;
    return TaskItem::fromJson(map);
}

QStringList contactIds(const std::vector<ContactSuggestion> &contacts) {
    QStringList out;
    // A contact without an id becomes an empty string rather than being left out, so the number of
    // results still counts.
    for (const ContactSuggestion &contact : contacts)
        out << contact.id().value_or(QString());
    return out;
}

} // namespace

class TestDemoTasks : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so edits, trashed tasks and used numbers
    // do not carry over.
    void init() {
        m_rig = std::make_unique<DemoRig>();
        m_rig->signIn();
    }
    void cleanup() { m_rig.reset(); }

    void createdTasksTakeGrowingIds();
    void createdTaskFields();
    void editComparesOnlyPatchedFields_data();
    void editComparesOnlyPatchedFields();
    void editRefusals();
    void editFieldRules();
    void sharedTaskStaysSharedAfterEdits();
    void statusChanges_data();
    void statusChanges();
    void statusRefusals();
    void trashRestoreDelete();
    void scheduleWrite();
    void contactSearch_data();
    void contactSearch();
    void assigneeCandidates();

private:
    std::unique_ptr<DemoRig> m_rig;
};

void TestDemoTasks::createdTasksTakeGrowingIds() {
    auto &repo = *m_rig->repo;
    // A title of spaces only is refused. Neither this refusal nor the next one uses up a number,
    // as the first accepted task is still task-6.
    DEMO_REFUSED(DemoRig::run(repo.createTask(TaskDraft{.title = "  "})), 400, "The task needs a title.");
    DEMO_REFUSED(DemoRig::run(repo.createTask(TaskDraft{.title = "A", .status = "trash"})), 400,
                 "Invalid task status.");
    QCOMPARE(DemoRig::run(repo.createTask(TaskDraft{.title = "A"})).id(), QStringLiteral("task-6"));
    QCOMPARE(DemoRig::run(repo.createTask(TaskDraft{.title = "B"})).id(), QStringLiteral("task-7"));
    // A deleted task's number is not given again.
    repo.fixtureLifecycle("trash", "task-7");
    // The task has to be in the trash before it can be deleted, hence the two calls.
    repo.fixtureLifecycle("delete", "task-7");
    QCOMPARE(DemoRig::run(repo.createTask(TaskDraft{.title = "C"})).id(), QStringLiteral("task-8"));
}

void TestDemoTasks::createdTaskFields() {
    // Blank titles are refused, but the spaces around a real title are stored as typed. Creating a
    // task as completed stamps its completion time at once.
    TaskDraft draft{.title = " Con espacios ", .urgency = "high", .status = "completed", .groupId = "group-1"};
    // Unknown people stay in the id list, but only ids with a person record appear in assignees():
    // two ids here give one record.
    draft.assigneeUserIds = {"demo-mateo", "someone-else"};
    const TaskItem task = DemoRig::run(m_rig->repo->createTask(draft));
    QCOMPARE(task.title(), QStringLiteral(" Con espacios "));
    QCOMPARE(task.userId(), QStringLiteral("demo-user"));
    QCOMPARE(task.updatedAt(), std::optional<QString>(kNow));
    QCOMPARE(task.completedAt(), std::optional<QString>(kNow));
    QCOMPARE(task.assigneeUserIds(), (QStringList{"demo-mateo", "someone-else"}));
    QCOMPARE(idsOf(task.assignees()), QStringList{"demo-mateo"});
    // The three fields count as known although the draft set none of them, so "no due date" can be
    // told apart from "due date not loaded".
    QVERIFY(task.dueDateKnown() && task.recurrenceKnown() && task.tagIdsKnown());
    QCOMPARE(stored(*m_rig, task.id()), task);

    const TaskItem pending = DemoRig::run(m_rig->repo->createTask(TaskDraft{.title = "P"}));
    QCOMPARE(pending.completedAt(), std::nullopt);
}

// A conflict is judged per field: an outdated title matters only when the patch writes the title.
// callerChanges describes how the caller's copy differs from the stored task.
void TestDemoTasks::editComparesOnlyPatchedFields_data() {
    QTest::addColumn<Json>("callerChanges");
    QTest::addColumn<Json>("patch");
    QTest::addColumn<bool>("conflict");
    const Json staleTitle{{"title", "Old title"}};
    QTest::newRow("stale title, title patched") << staleTitle << Json{{"title", "New"}} << true;
    QTest::newRow("stale title, urgency patched") << staleTitle << Json{{"urgency", "low"}} << false;
    // The caller believes the task has no tags while the stored one has some, so lists take part
    // in the comparison as well as plain text.
    QTest::newRow("stale tags, tags patched") << Json{{"tagIds", Json::array()}} << Json{{"tagIds", {"tag-2"}}}
                                              << true;
    QTest::newRow("fresh copy") << Json::object() << Json{{"title", "New"}, {"tagIds", {"tag-2"}}} << false;
}

void TestDemoTasks::editComparesOnlyPatchedFields() {
    QFETCH(Json, callerChanges);
    QFETCH(Json, patch);
    QFETCH(bool, conflict);
    const TaskItem before = stored(*m_rig, "task-1");
    // The stored task stays as it is; the difference is put into the caller's copy, as if someone
    // else had written in between.
    const TaskItem caller = withKeys(before, callerChanges);
    if (conflict) {
        DEMO_REFUSED(DemoRig::run(m_rig->repo->updateTask(caller, TaskPatch(patch))), 409, "The task changed.");
        // A refused edit must leave nothing behind, not even the fields that did not conflict.
        QCOMPARE(stored(*m_rig, "task-1"), before);
        return;
    }
    const TaskItem after = DemoRig::run(m_rig->repo->updateTask(caller, TaskPatch(patch)));
    // Values are compared as JSON text, so one loop covers strings and lists alike.
    for (const auto &[key, value] : patch.items())
        QCOMPARE(jsonText(after.toJson()[key]), jsonText(value));
    // An edit leaves the update time alone; only the schedule write moves it.
    QCOMPARE(after.updatedAt(), before.updatedAt());
    QCOMPARE(stored(*m_rig, "task-1"), after);
}

void TestDemoTasks::editRefusals() {
    const TaskItem task1 = stored(*m_rig, "task-1");
    // Same fields as task-1 under an unknown id, so only the lookup can fail.
    const TaskItem ghost = withKeys(task1, Json{{"id", "task-404"}});
    DEMO_REFUSED(DemoRig::run(m_rig->repo->updateTask(ghost, TaskPatch(Json{{"title", "X"}}))), 404,
                 "Task not found.");
    // The body is checked before the task is looked up.
    DEMO_REFUSED(DemoRig::run(m_rig->repo->updateTask(ghost, TaskPatch())), 400, "Invalid task fields.");
    // A due date of the wrong type gets its own message, different from the general one for other
    // fields.
    DEMO_REFUSED(DemoRig::run(m_rig->repo->updateTask(task1, TaskPatch(Json{{"dueDate", 5}}))), 400,
                 "Pick a valid date.");
    // A title of the wrong type is refused, and the stored task is left as it was.
    DEMO_REFUSED(DemoRig::run(m_rig->repo->updateTask(task1, TaskPatch(Json{{"title", 7}}))), 400,
                 "Invalid task fields.");
    QCOMPARE(stored(*m_rig, "task-1"), task1);
}

void TestDemoTasks::editFieldRules() {
    const TaskItem task1 = stored(*m_rig, "task-1");
    // One patch with a different rule per key: null leaves the title as it was but clears the
    // sprint, and an empty due date clears the date. The string "yes" does not count as true for
    // isBlocked.
    const Json patch{{"urgency", nullptr},   {"title", nullptr},     {"dueDate", ""},
                     {"isBlocked", "yes"},   {"description", "Desc"}, {"sprintId", nullptr},
                     {"assigneeUserIds", {"demo-mateo", "demo-user", "x"}}};
    const TaskItem after = DemoRig::run(m_rig->repo->updateTask(task1, TaskPatch(patch)));
    QCOMPARE(after.urgency(), std::optional<QString>("high"));
    QCOMPARE(after.title(), QStringLiteral("Revisar propuesta"));
    QCOMPARE(after.dueDate(), std::nullopt);
    // Cleared is not the same as unknown: the date is empty, but the task still records that it
    // was loaded.
    QVERIFY(after.dueDateKnown());
    QVERIFY(!after.isBlocked());
    // The reason stays stored even though the task is no longer blocked; the two fields are
    // independent.
    QCOMPARE(after.blockingReason(), std::optional<QString>("Pendiente de aprobación"));
    QCOMPARE(after.description(), std::optional<QString>("Desc"));
    QCOMPARE(after.sprintId(), std::nullopt);
    QCOMPARE(after.assigneeUserIds(), (QStringList{"demo-mateo", "demo-user", "x"}));
    // Records follow the fixed order of the assignable people.
    QCOMPARE(idsOf(after.assignees()), (QStringList{"demo-user", "demo-mateo"}));
    // Subtasks and status were not in the patch and must come through unchanged.
    QCOMPARE(after.subtasks()->size(), size_t(2));
    QCOMPARE(after.status(), QStringLiteral("pending"));
}

void TestDemoTasks::sharedTaskStaysSharedAfterEdits() {
    // The sharing marks and the owner must survive each kind of write. A failed check returns from
    // this lambda only, so later steps still run while the test is already marked as failed.
    const auto checkShared = [](const TaskItem &task) {
        QVERIFY(task.sharedWithMe());
        QCOMPARE(task.sharedVia(), std::optional<QString>("group"));
        QCOMPARE(task.userId(), QStringLiteral("demo-rocio"));
    };
    auto &repo = *m_rig->repo;
    const TaskItem edited =
        DemoRig::run(repo.updateTask(stored(*m_rig, "task-shared-1"), TaskPatch(Json{{"title", "Mensaje"}})));
    checkShared(edited);
    // Works on the task returned by the edit, so the marks have to survive two writes in a row and
    // not just one from a fresh copy.
    const TaskItem completed = DemoRig::run(repo.updateStatus(edited, "completed", std::nullopt));
    checkShared(completed);
    checkShared(*repo.fixtureLifecycle("trash", "task-shared-1"));
    checkShared(*repo.fixtureLifecycle("restore", "task-shared-1"));
    checkShared(stored(*m_rig, "task-shared-1"));
}

void TestDemoTasks::statusChanges_data() {
    // Empty strings stand for "none" in the custom status and completion columns; statusChanges()
    // turns them back before comparing.
    QTest::addColumn<QString>("taskId");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("customStatusId");
    QTest::addColumn<QString>("completedAt");
    // Completing a task that is already completed keeps the first time, so repeating the call does
    // not move it to now.
    QTest::newRow("already completed keeps its time") << "task-4" << "completed" << "" << "2026-10-27T15:30:00.000Z";
    QTest::newRow("completing stamps now") << "task-1" << "completed" << "" << kNow;
    QTest::newRow("reopening clears the time") << "task-4" << "pending" << "" << "";
    QTest::newRow("custom status") << "task-5" << "in_progress" << "status-demo-review" << "";
}

void TestDemoTasks::statusChanges() {
    QFETCH(QString, taskId);
    QFETCH(QString, status);
    QFETCH(QString, customStatusId);
    QFETCH(QString, completedAt);
    const TaskItem before = stored(*m_rig, taskId);
    const std::optional<QString> custom = customStatusId.isEmpty() ? std::nullopt : std::optional(customStatusId);
    const TaskItem after = DemoRig::run(m_rig->repo->updateStatus(before, status, custom));
    QCOMPARE(after.status(), status);
    QCOMPARE(after.customStatusId(), custom);
    QCOMPARE(after.completedAt().value_or(QString()), completedAt);
    // Like field edits, a status change leaves the update time alone, even when it stamps a
    // completion time.
    QCOMPARE(after.updatedAt(), before.updatedAt());
    QCOMPARE(stored(*m_rig, taskId), after);
}

void TestDemoTasks::statusRefusals() {
    auto &repo = *m_rig->repo;
    const TaskItem task2 = stored(*m_rig, "task-2");
    // The caller's copy no longer shows the stored custom status.
    DEMO_REFUSED(DemoRig::run(repo.updateStatus(withKeys(task2, Json{{"customStatusId", nullptr}}), "completed", {})),
                 409, "The task changed.");
    // The limit exists only in the caller's copy, and it is the copy that decides: "pending" is
    // not in the allowed list and gives 403, while "completed" passes at the end of this test.
    const TaskItem limited =
        withKeys(task2, Json{{"stateCapabilities", {{"enabled", true}, {"allowed", {"completed"}}}}});
    DEMO_REFUSED(DemoRig::run(repo.updateStatus(limited, "pending", {})), 403, "This status change isn't allowed.");
    DEMO_REFUSED(DemoRig::run(repo.updateStatus(withKeys(task2, Json{{"id", "nope"}}), "pending", {})), 404,
                 "Task not found.");
    // Must come before the last call, which is accepted and changes the task.
    QCOMPARE(stored(*m_rig, "task-2"), task2);
    QCOMPARE(DemoRig::run(repo.updateStatus(limited, "completed", {})).status(), QStringLiteral("completed"));
}

void TestDemoTasks::trashRestoreDelete() {
    auto &repo = *m_rig->repo;
    // A live task cannot be deleted directly; this is a 400, while an unknown id is a 404.
    DEMO_REFUSED(repo.fixtureLifecycle("delete", "task-2"), 400, "Move it to the trash first.");
    DEMO_REFUSED(repo.fixtureLifecycle("trash", "nope"), 404, "Task not available.");

    const TaskItem trashed = *repo.fixtureLifecycle("trash", "task-4");
    QCOMPARE(trashed.status(), QStringLiteral("trash"));
    // Moving to the trash replaces the status but not the completion time.
    QCOMPARE(trashed.completedAt(), std::optional<QString>("2026-10-27T15:30:00.000Z"));
    repo.fixtureLifecycle("trash", "task-5");
    QCOMPARE(idsOf(repo.fixtureTrashed()), (QStringList{"task-4", "task-5"}));

    const TaskItem restored = *repo.fixtureLifecycle("restore", "task-5");
    // The task comes back as pending, and its custom status is still there after the round trip.
    QCOMPARE(restored.status(), QStringLiteral("pending"));
    QCOMPARE(restored.customStatusId(), std::optional<QString>("status-demo-waiting"));

    // Delete has no task left to return, unlike trash and restore, whose results are dereferenced
    // above.
    QCOMPARE(repo.fixtureLifecycle("delete", "task-4"), std::nullopt);
    // The trash is empty for two different reasons: task-5 was restored and task-4 was deleted for
    // good. Only the second can no longer be restored.
    QCOMPARE(idsOf(repo.fixtureTrashed()), QStringList{});
    DEMO_REFUSED(repo.fixtureLifecycle("restore", "task-4"), 404, "Task not available.");
}

void TestDemoTasks::scheduleWrite() {
    auto &repo = *m_rig->repo;
    // expectedUpdatedAt names the version the caller last saw; the write is accepted only if the
    // stored task still has that time.
    const Json body{{"dueDate", "2026-11-20"}, {"dueTime", "10:30"}, {"calendarDurationMinutes", 45},
                    {"expectedUpdatedAt", "2026-10-26T12:00:00.000Z"}};
    const TaskItem after = repo.updateFixtureSchedule("task-1", body);
    // The new time is the old one plus one millisecond, .000 to .001, and not the rig's clock,
    // which stands in November. Every accepted write therefore gives a different version, even
    // when the clock has not moved.
    QCOMPARE(after.updatedAt(), std::optional<QString>("2026-10-26T12:00:00.001Z"));
    QCOMPARE(after.dueDate(), std::optional<QString>("2026-11-20"));
    QCOMPARE(after.dueTime(), std::optional<QString>("10:30"));
    QCOMPARE(after.dueTimeZone(), std::nullopt);
    QCOMPARE(after.calendarDurationMinutes(), std::optional<qint64>(45));
    QCOMPARE(after.title(), QStringLiteral("Revisar propuesta"));
    QCOMPARE(stored(*m_rig, "task-1"), after);

    // A second write that has not seen the first one.
    DEMO_REFUSED(repo.updateFixtureSchedule("task-1", body), 409, "The task changed.");
    DEMO_REFUSED(repo.updateFixtureSchedule("nope", body), 404, "Task not available.");
    QCOMPARE(stored(*m_rig, "task-1"), after);
}

void TestDemoTasks::contactSearch_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("found");
    // Case and accents are ignored in the query.
    QTest::newRow("upper case with an accent") << "SOFÍA" << 8 << QStringList{"demo-sofia"};
    QTest::newRow("first letters of a first name") << "mat" << 8 << QStringList{"demo-mateo"};
    // Outer spaces are trimmed, but a space inside the query, as in "rocio p" below, matches
    // nobody. A query of spaces only finds no one instead of everyone.
    QTest::newRow("surname") << " paredes " << 8 << QStringList{"demo-rocio"};
    // This contact is found by its address and has no id, so contactIds() gives one empty string;
    // that differs from the empty list of a search without results.
    QTest::newRow("address") << "invitado@" << 8 << QStringList{""};
    QTest::newRow("inner space finds nobody") << "rocio p" << 8 << QStringList{};
    QTest::newRow("blank") << "   " << 8 << QStringList{};
    QTest::newRow("two matches") << "r" << 8 << QStringList{"demo-rocio", "demo-sofia"};
    // The limit is raised to at least 1: "r" has two matches and only the first is returned.
    QTest::newRow("limit 0 counts as 1") << "r" << 0 << QStringList{"demo-rocio"};
    QTest::newRow("limit 50 counts as 20") << "r" << 50 << QStringList{"demo-rocio", "demo-sofia"};
}

void TestDemoTasks::contactSearch() {
    QFETCH(QString, query);
    QFETCH(int, limit);
    QFETCH(QStringList, found);
    QCOMPARE(contactIds(DemoRig::run(m_rig->repo->contactSuggestions(query, limit))), found);
}

void TestDemoTasks::assigneeCandidates() {
    using R = FixtureZidurezRepository;
    // These calls are static and need no rig state. The order is part of the result: the shared
    // group lists demo-rocio, its owner, before the signed-in user.
    QCOMPARE(idsOf(R::fixtureGroupAssigneeCandidates(QStringLiteral("group-1"))),
             (QStringList{"demo-user", "demo-rocio", "demo-mateo"}));
    QCOMPARE(idsOf(R::fixtureGroupAssigneeCandidates(QStringLiteral("group-shared-1"))),
             (QStringList{"demo-rocio", "demo-user"}));
    QCOMPARE(idsOf(R::fixtureGroupAssigneeCandidates(QStringLiteral("group-2"))), QStringList{"demo-user"});
    // A task without a group can only go to the signed-in user, the same answer as for the
    // unshared group-2.
    QCOMPARE(idsOf(R::fixtureGroupAssigneeCandidates(std::nullopt)), QStringList{"demo-user"});
    // Folding lowers the case and strips acute, grave and diaeresis marks from vowels, but leaves
    // ñ, ç and â as they are. So "SOFÍA" becomes "sofia", while a search with n does not match ñ.
    QCOMPARE(R::_fold(QStringLiteral("ÁÉÍÓÚ àèìòù äëïöü ñ ç â")), QStringLiteral("aeiou aeiou aeiou ñ ç â"));
}

QTEST_GUILESS_MAIN(TestDemoTasks)
#include "tst_demo_tasks.moc"
