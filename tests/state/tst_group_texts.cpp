// The group texts for AI assistants, the group menu's request bodies and date texts, and the group
// card's progress.

#include "app/state/canvas_group_progress.h"
#include "app/state/group_menu.h"

#include <QtTest>

using namespace zidurez;

namespace {

TaskGroup groupTextsGroup(const QString &id, const QString &title, std::optional<QString> description = std::nullopt) {
    Json row = {{"id", id}, {"userId", "u1"}, {"title", title}};
    if (description)
        row["description"] = *description;
    return TaskGroup::fromJson(row);
}

TaskItem groupTextsTask(const QString &id, const QString &groupId, const QString &status, Json extra = Json::object()) {
    Json row = {{"id", id}, {"userId", "u1"}, {"title", "Task " + id}, {"status", status}, {"groupId", groupId}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        row[it.key()] = it.value();
    return TaskItem::fromJson(row);
}

Json subtasks(std::initializer_list<std::pair<const char *, const char *>> items) {
    Json list = Json::array();
    int n = 0;
    for (const auto &[title, status] : items)
        list.push_back(Json{{"id", "s" + std::to_string(++n)}, {"title", title}, {"status", status}});
    return list;
}

} // namespace

class TestGroupTexts : public QObject {
    Q_OBJECT
private slots:
    void groupWithoutTasks();
    void completedTaskWithContentAndSubtasks();
    void tasksFromSeveralGroups();
    void archiveBodies();
    void dateTexts();
    void progress_data();
    void progress();
};

void TestGroupTexts::groupWithoutTasks() {
    QCOMPARE(groupAiCopyText(groupTextsGroup("g", "Plan"), {}), QStringLiteral("# Plan\n- [ ] No tasks recorded"));
    QCOMPARE(groupAiCopyText(groupTextsGroup("g", "Plan", QStringLiteral("Why")), {}),
             QStringLiteral("# Plan\nWhy\n- [ ] No tasks recorded"));
    QCOMPARE(groupAiCopyText(groupTextsGroup("g", "Plan", QString()), {}), QStringLiteral("# Plan\n- [ ] No tasks recorded"));
}

void TestGroupTexts::completedTaskWithContentAndSubtasks() {
    Json subs = Json::array({Json{{"id", "b"}, {"title", "Second"}, {"status", "completed"}, {"order", 2}},
                             Json{{"id", "a"}, {"title", "First"}, {"status", "pending"}, {"order", 1}}});
    const TaskItem t = groupTextsTask("t", "g", "completed",
                            Json{{"description", "Desc  line"}, {"content", "<p>One</p>\n\n  <p>Two</p>  \r\n"},
                                 {"subtasks", subs}});
    QCOMPARE(taskAiCopyText(t), QStringLiteral("- [x] Task t\n    - Desc  line\n    - <p>One</p>\n    - <p>Two</p>\n"
                                               "    - [ ] First\n    - [x] Second"));
    QCOMPARE(taskAiCopyText(t, groupTextsGroup("g", "Plan")).section(QLatin1Char('\n'), 0, 1),
             QStringLiteral("# Plan\n- [x] Task t"));
}

void TestGroupTexts::tasksFromSeveralGroups() {
    const std::vector<TaskItem> tasks = {groupTextsTask("1", "a", "pending"), groupTextsTask("2", "b", "pending"), groupTextsTask("3", "a", "completed"),
                                         groupTextsTask("4", "gone", "pending"), groupTextsTask("5", "b", "pending")};
    QCOMPARE(tasksAiCopyText(tasks, {groupTextsGroup("a", "A"), groupTextsGroup("b", "B")}),
             QStringLiteral("# A\n- [ ] Task 1\n- [x] Task 3\n\n# B\n- [ ] Task 2\n- [ ] Task 5\n\n- [ ] Task 4"));
}

void TestGroupTexts::archiveBodies() {
    const DateTime now = DateTime::utc(2026, 1, 2, 3, 4, 5, 678, 901);
    QCOMPARE(archiveGroupBody(QStringLiteral("paused"), now),
             Json({{"archived", true}, {"archiveStatus", "paused"}, {"archivedAt", "2026-01-02T03:04:05.678Z"}}));
    const Json completed = archiveGroupBody(QStringLiteral("completed"), now);
    QCOMPARE(completed.size(), size_t(6));
    QCOMPARE(completed["status"], Json("completed"));
    QCOMPARE(completed["completed"], Json(true));
    QCOMPARE(completed["completedAt"], completed["archivedAt"]);
    QCOMPARE(unarchiveGroupBody(), Json({{"archived", false}, {"completed", false}, {"status", "pending"}}));
}

void TestGroupTexts::dateTexts() {
    QCOMPARE(apiTimestamp(DateTime::utc(2026, 5, 1, 10, 0, 0, 0, 999)), QStringLiteral("2026-05-01T10:00:00.000Z"));
    // A local evening keeps its own calendar day, whatever the zone.
    QCOMPARE(apiDueDate(DateTime::local(2026, 5, 1, 23, 45)), QStringLiteral("2026-05-01T00:00:00.000Z"));
    QCOMPARE(apiTimestamp(DateTime::local(2026, 5, 1, 23, 45)),
             DateTime::local(2026, 5, 1, 23, 45).toUtc().toIso8601String());
}

void TestGroupTexts::progress_data() {
    QTest::addColumn<int>("case_");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("percent");
    QTest::newRow("mixed") << 0 << 5 << 40;
    QTest::newRow("one of eight rounds up") << 1 << 8 << 13;
    QTest::newRow("no tasks") << 2 << 0 << 0;
}

void TestGroupTexts::progress() {
    QFETCH(int, case_);
    QFETCH(int, total);
    QFETCH(int, percent);
    std::vector<TaskItem> tasks;
    if (case_ == 0) {
        tasks = {groupTextsTask("a", "g", "completed"), groupTextsTask("b", "g", "pending"),
                 groupTextsTask("c", "g", "completed", Json{{"subtasks", subtasks({{"x", "completed"}, {"y", "pending"}, {"z", "pending"}})}}),
                 groupTextsTask("t", "g", "trash"), groupTextsTask("o", "other", "completed")};
    } else if (case_ == 1) {
        tasks = {groupTextsTask("a", "g", "pending", Json{{"subtasks", subtasks({{"1", "completed"}, {"2", "pending"}, {"3", "pending"},
                                                                       {"4", "pending"}, {"5", "pending"}, {"6", "pending"},
                                                                       {"7", "pending"}, {"8", "pending"}})}})};
    }
    QCOMPARE(canvasGroupProgress(QStringLiteral("g"), tasks), (CanvasGroupProgress{total, percent}));
}

QTEST_GUILESS_MAIN(TestGroupTexts)
#include "tst_group_texts.moc"
