// The group texts for AI assistants, the group menu's request bodies and date texts, and the group
// card's progress.

#include "app/l10n/app_localizations.h"
#include "app/state/canvas_group_progress.h"
#include "app/state/group_scopes.h"
#include "app/state/group_menu.h"

#include <QtTest>

using namespace zidurez;

namespace {

// An absent optional leaves the "description" key out of the row. A present one writes the key
// even when it holds a null QString, so the two cases reach the parser as different rows.
TaskGroup groupTextsGroup(const QString &id, const QString &title, std::optional<QString> description = std::nullopt) {
    Json row = {{"id", id}, {"userId", "u1"}, {"title", title}};
    if (description)
        row["description"] = *description;
    return TaskGroup::fromJson(row);
}

// The title is built from the id, so id "a" gives "Task a". Keys in extra are copied over the base
// row last, so an extra key with the same name as a base field replaces it.
TaskItem groupTextsTask(const QString &id, const QString &groupId, const QString &status, Json extra = Json::object()) {
    Json row = {{"id", id}, {"userId", "u1"}, {"title", "Task " + id}, {"status", status}, {"groupId", groupId}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        row[it.key()] = it.value();
    return TaskItem::fromJson(row);
}

// Ids are numbered from s1 in list order and start again on each call, so subtasks of two tasks
// can share ids. No "order" key is written.
Json subtasks(std::initializer_list<std::pair<const char *, const char *>> items) {
    Json list = Json::array();
    int n = 0;
    for (const auto &[title, status] : items)
        list.push_back(Json{{"id", "s" + std::to_string(++n)}, {"title", title}, {"status", status}});
    return list;
}

const Json &scopeStatusCatalog() {
    static const Json catalog = parseJson(QByteArrayLiteral(
        R"([{"id":"s1","name":"Todo","category":"pending"},{"id":"s2","name":"Done","category":"completed"},{"id":"s3","name":"Review","category":"in_progress"}])"));
    return catalog;
}

// Joins the two halves of the line: the scope read from the rules, and the status part worked out
// from rules, config and catalog. Only sp1 has a name here, so another sprint id must show up as
// itself.
QString scopeLine(const Json &rules, const Json &config, const AppLocalizations &l10n) {
    const QHash<QString, QString> sprintNames = {{QStringLiteral("sp1"), QStringLiteral("Sprint one")}};
    return groupScopeSummary(groupTaskScope(rules), sprintNames,
                             allowedStatesSummary(rules, config, scopeStatusCatalog(), l10n), l10n);
}

} // namespace

// Qt Test runs each private slot as a test and pairs a slot with its "_data" twin by name, so the
// two need not be declared side by side. The slots share no state.
class TestGroupTexts : public QObject {
    Q_OBJECT
private slots:
    void groupWithoutTasks();
    void completedTaskWithContentAndSubtasks();
    void tasksFromSeveralGroups();
    void archiveBodies();
    void dateTexts();
    void progress_data();
    void resolveGroupRules_data();
    void resolveGroupRules();
    void scopeSummary_data();
    void scopeSummary();
    void scopeSummarySpanish();
    void progress();
};

// Without tasks the text still gets one unchecked placeholder line, and a description takes its
// own line between heading and placeholder.
void TestGroupTexts::groupWithoutTasks() {
    QCOMPARE(groupAiCopyText(groupTextsGroup("g", "Plan"), {}), QStringLiteral("# Plan\n- [ ] No tasks recorded"));
    QCOMPARE(groupAiCopyText(groupTextsGroup("g", "Plan", QStringLiteral("Why")), {}),
             QStringLiteral("# Plan\nWhy\n- [ ] No tasks recorded"));
    // A present but null description must read like an absent one, with no blank line under the
    // heading.
    QCOMPARE(groupAiCopyText(groupTextsGroup("g", "Plan", QString()), {}), QStringLiteral("# Plan\n- [ ] No tasks recorded"));
}

void TestGroupTexts::completedTaskWithContentAndSubtasks() {
    // The subtasks are stored against their "order" values: Second (2) comes before First (1). The
    // expected text lists First first, so the order field decides, not the position in the array.
    Json subs = Json::array({Json{{"id", "b"}, {"title", "Second"}, {"status", "completed"}, {"order", 2}},
                             Json{{"id", "a"}, {"title", "First"}, {"status", "pending"}, {"order", 1}}});
    // The content mixes a blank line, outer spaces and a CRLF ending. In the expected text each
    // line is trimmed, blank ones vanish and the tags stay, while the double space inside "Desc
    // line" is kept.
    const TaskItem t = groupTextsTask("t", "g", "completed",
                            Json{{"description", "Desc  line"}, {"content", "<p>One</p>\n\n  <p>Two</p>  \r\n"},
                                 {"subtasks", subs}});
    QCOMPARE(taskAiCopyText(t), QStringLiteral("- [x] Task t\n    - Desc  line\n    - <p>One</p>\n    - <p>Two</p>\n"
                                               "    - [ ] First\n    - [x] Second"));
    // section() with fields 0 to 1 keeps just the first two lines, because the rest of the task
    // text was compared above. This checks only that the group heading is put on top.
    QCOMPARE(taskAiCopyText(t, groupTextsGroup("g", "Plan")).section(QLatin1Char('\n'), 0, 1),
             QStringLiteral("# Plan\n- [x] Task t"));
}

void TestGroupTexts::tasksFromSeveralGroups() {
    // The groups are interleaved and task 4 names a group that is not in the list passed on. Tasks
    // are gathered per group in their input order, and task 4 ends up last without a heading,
    // although task 5 follows it in the input.
    const std::vector<TaskItem> tasks = {groupTextsTask("1", "a", "pending"), groupTextsTask("2", "b", "pending"), groupTextsTask("3", "a", "completed"),
                                         groupTextsTask("4", "gone", "pending"), groupTextsTask("5", "b", "pending")};
    QCOMPARE(tasksAiCopyText(tasks, {groupTextsGroup("a", "A"), groupTextsGroup("b", "B")}),
             QStringLiteral("# A\n- [ ] Task 1\n- [x] Task 3\n\n# B\n- [ ] Task 2\n- [ ] Task 5\n\n- [ ] Task 4"));
}

void TestGroupTexts::archiveBodies() {
    // The moment carries 678 milliseconds and 901 microseconds, and the body keeps the
    // milliseconds alone: ".678Z".
    const DateTime now = DateTime::utc(2026, 1, 2, 3, 4, 5, 678, 901);
    QCOMPARE(archiveGroupBody(QStringLiteral("paused"), now),
             Json({{"archived", true}, {"archiveStatus", "paused"}, {"archivedAt", "2026-01-02T03:04:05.678Z"}}));
    const Json completed = archiveGroupBody(QStringLiteral("completed"), now);
    // The completed body has the three archive keys plus status, completed and completedAt.
    // Pinning the size catches a key that the comparisons below would not notice. Both timestamps
    // must be the same moment.
    QCOMPARE(completed.size(), size_t(6));
    QCOMPARE(completed["status"], Json("completed"));
    QCOMPARE(completed["completed"], Json(true));
    QCOMPARE(completed["completedAt"], completed["archivedAt"]);
    // Unarchiving takes no argument: it also resets completion and status, whichever status the
    // group was archived with.
    QCOMPARE(unarchiveGroupBody(), Json({{"archived", false}, {"completed", false}, {"status", "pending"}}));
}

void TestGroupTexts::dateTexts() {
    // 999 microseconds are cut off, not rounded up to ".001Z".
    QCOMPARE(apiTimestamp(DateTime::utc(2026, 5, 1, 10, 0, 0, 0, 999)), QStringLiteral("2026-05-01T10:00:00.000Z"));
    // A local evening keeps its own calendar day, whatever the zone.
    QCOMPARE(apiDueDate(DateTime::local(2026, 5, 1, 23, 45)), QStringLiteral("2026-05-01T00:00:00.000Z"));
    // A timestamp, unlike a due date, is converted to UTC first. The expected value is computed
    // with toUtc(), so the check holds in whatever zone the test runs.
    QCOMPARE(apiTimestamp(DateTime::local(2026, 5, 1, 23, 45)),
             DateTime::local(2026, 5, 1, 23, 45).toUtc().toIso8601String());
}

// case_ picks the task list that progress() builds, so the numbers here and the branches there
// must change together. Case 2 matches no branch and leaves the list empty.
void TestGroupTexts::progress_data() {
    QTest::addColumn<int>("case_");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("done");
    QTest::newRow("mixed") << 0 << 5 << 40 << 2;
    // 1 of 8 is 12.5 percent, which must give 13.
    QTest::newRow("one of eight rounds up") << 1 << 8 << 13 << 1;
    QTest::newRow("no tasks") << 2 << 0 << 0 << 0;
}

void TestGroupTexts::progress() {
    QFETCH(int, case_);
    QFETCH(int, total);
    QFETCH(int, percent);
    QFETCH(int, done);
    std::vector<TaskItem> tasks;
    if (case_ == 0) {
        // A task with subtasks counts through them and not by itself: a, b, x, y and z make 5, of
        // which a and x are done, so 2 / 5 = 40 percent. The completed status of c adds nothing.
        // The trashed task and the one from another group are left out.
        tasks = {groupTextsTask("a", "g", "completed"), groupTextsTask("b", "g", "pending"),
                 groupTextsTask("c", "g", "completed", Json{{"subtasks", subtasks({{"x", "completed"}, {"y", "pending"}, {"z", "pending"}})}}),
                 groupTextsTask("t", "g", "trash"), groupTextsTask("o", "other", "completed")};
    } else if (case_ == 1) {
        tasks = {groupTextsTask("a", "g", "pending", Json{{"subtasks", subtasks({{"1", "completed"}, {"2", "pending"}, {"3", "pending"},
                                                                       {"4", "pending"}, {"5", "pending"}, {"6", "pending"},
                                                                       {"7", "pending"}, {"8", "pending"}})}})};
    }
    QCOMPARE(canvasGroupProgress(QStringLiteral("g"), tasks), (CanvasGroupProgress{total, percent, done}));
}

// Rows are resolved for user u1. A value comes from the member's overrides first, then from the
// held roles, then from the defaults. The result carries "states" even when nothing sets it.
void TestGroupTexts::resolveGroupRules_data() {
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no member entry: the defaults alone")
        << R"({"defaults":{"role":"editor","states":{"a":true}},"roles":[{"id":"r1","rules":{"role":"admin"}}],"members":[{"userId":"u2","roleIds":["r1"]}]})"
        << R"({"role":"editor","states":{"a":true}})";
    // The member holds r2 before r1, but r1 stands first in the roles list, so its viewer and true
    // win. createTasks comes from r2 because r1 says nothing about it.
    QTest::newRow("the roles list decides, not roleIds")
        << R"({"roles":[{"id":"r1","rules":{"role":"viewer","viewOwnTasksOnly":true}},{"id":"r2","rules":{"role":"editor","viewOwnTasksOnly":false,"createTasks":false}}],"members":[{"userId":"u1","roleIds":["r2","r1"]}]})"
        << R"({"role":"viewer","viewOwnTasksOnly":true,"createTasks":false,"states":{}})";
    QTest::newRow("unknown role id ignored, unheld role never counts")
        << R"({"roles":[{"id":"r1","rules":{"role":"admin"}},{"id":"r2","rules":{"role":"commenter"}}],"members":[{"userId":"u1","roleIds":["zz","r2"]}]})"
        << R"({"role":"commenter","states":{}})";
    // A null override counts as not set, so the role falls through to r1's editor. An explicit
    // false is a value and stops the search before r1's true.
    QTest::newRow("null inherits, false beats a role's true")
        << R"({"defaults":{"sprintScope":{"mode":"all"}},"roles":[{"id":"r1","rules":{"role":"editor","viewOwnTasksOnly":true}}],"members":[{"userId":"u1","roleIds":["r1"],"overrides":{"role":null,"viewOwnTasksOnly":false}}]})"
        << R"({"role":"editor","viewOwnTasksOnly":false,"sprintScope":{"mode":"all"},"states":{}})";
    // States merge key by key rather than as a whole: A is false from the overrides, B is true
    // from the role despite the default's false, and C is true from the defaults.
    QTest::newRow("states: each key decided by the first layer that mentions it")
        << R"({"defaults":{"states":{"B":false,"C":true}},"roles":[{"id":"r1","rules":{"states":{"A":true,"B":true}}}],"members":[{"userId":"u1","roleIds":["r1"],"overrides":{"states":{"A":false}}}]})"
        << R"({"states":{"A":false,"B":true,"C":true}})";
    QTest::newRow("mistyped layers count as empty")
        << R"({"defaults":[1],"roles":{"x":1},"members":[7,{"userId":"u1","roleIds":"r1","overrides":"no"}]})"
        << R"({"states":{}})";
}

void TestGroupTexts::resolveGroupRules() {
    QFETCH(QString, config);
    QFETCH(QString, expected);
    const Json given = parseJson(config);
    const Json before = given;
    // The zidurez:: prefix is needed: inside this method the plain name finds the test slot
    // itself, which hides the free function. The copy taken beforehand shows that resolving leaves
    // its input unchanged.
    QCOMPARE(jsonQText(zidurez::resolveGroupRules(given, QStringLiteral("u1"))), jsonQText(parseJson(expected)));
    QCOMPARE(jsonQText(given), jsonQText(before));
}

void TestGroupTexts::scopeSummary_data() {
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("expected");
    const QString off = QStringLiteral("{}");
    const QString targets = QStringLiteral(R"({"statusEnabled":true,"statusMode":"targets"})");
    QTest::newRow("the example line")
        << R"({"role":"editor","editOwnTasksOnly":true,"states":{}})" << off
        << "sees all tasks · can create (assigned to self) · edits only their own · statuses: all · sprints: sees all, can't work in them";
    // Without a role the statuses part disappears altogether, even though status rules are
    // switched on.
    QTest::newRow("no role") << R"({"states":{}})" << targets
        << "sees all tasks · can't create tasks · can't edit · sprints: sees all, can't work in them";
    QTest::newRow("no role, own tasks only") << R"({"viewOwnTasksOnly":true,"states":{}})" << targets
        << "sees only their own tasks · can't create tasks · can't edit · sprints: only where they have tasks";
    // s3 is false and zz is not in the catalog, so both drop out. The names follow the catalog,
    // with s1 before s2, although the rules mention s2 first.
    QTest::newRow("limited admin lists targets in catalog order")
        << R"({"role":"admin","viewOwnTasksOnly":true,"states":{"s2":true,"zz":true,"s3":false,"s1":true}})" << targets
        << "sees only their own tasks · can create (assigned to self) · edits only their own · statuses: Todo→Done · sprints: only where they have tasks";
    QTest::newRow("unrestricted admin is not limited") << R"({"role":"admin","states":{"s1":false}})" << targets
        << "sees all tasks · can create · edits all · statuses: all · sprints: all";
    // With status rules on, an editor with empty states may use none. The same empty states under
    // a config without statusEnabled read as "all".
    QTest::newRow("editor without states under rules") << R"({"role":"editor","states":{}})" << targets
        << "sees all tasks · can create · edits all · statuses: none · sprints: all";
    // An explicit empty selection means no sprints at all. It also replaces the "can't work in
    // them" wording that editOwnTasksOnly gives when there is no sprintScope.
    QTest::newRow("selected sprints, none chosen")
        << R"({"role":"editor","editOwnTasksOnly":true,"createTasks":false,"sprintScope":{"mode":"selected","sprintIds":[]},"states":{}})" << off
        << "sees all tasks · can't create tasks · edits only their own · statuses: all · sprints: none";
    QTest::newRow("selected sprints by name, unknown id as itself, non-texts skipped")
        << R"({"role":"editor","viewOwnTasksOnly":true,"sprintScope":{"mode":"selected","sprintIds":["sp1","zz",5]},"states":{}})" << off
        << "sees only their own tasks · can create (assigned to self) · edits only their own · statuses: all · sprints: Sprint one, zz";
    // Keys have the form "from>to", and "$new" as the source is shown as New. The false entry
    // s1>s2 is left out.
    QTest::newRow("transitions from New")
        << R"({"role":"editor","states":{"$new>s2":true,"s1>s2":false,"s1>s3":true}})"
        << R"({"statusEnabled":true,"statusMode":"transitions"})"
        << "sees all tasks · can create · edits all · statuses: New→Done, Todo→Review · sprints: all";
}

void TestGroupTexts::scopeSummary() {
    QFETCH(QString, rules);
    QFETCH(QString, config);
    QFETCH(QString, expected);
    QCOMPARE(scopeLine(parseJson(rules), parseJson(config), *appLocalizationsFor(Language::english)), expected);
}

void TestGroupTexts::scopeSummarySpanish() {
    // The shared pointer is kept in a variable because the reference below is used across several
    // statements. In scopeSummary() the temporary only has to last for one.
    const std::shared_ptr<const AppLocalizations> spanish = appLocalizationsFor(Language::spanish);
    const AppLocalizations &es = *spanish;
    QCOMPARE(scopeLine(parseJson(QStringLiteral(R"({"role":"editor","editOwnTasksOnly":true,"states":{}})")), Json::object(), es),
             QStringLiteral("ve todas las tareas · puede crear (se asigna) · edita solo las suyas · estados: todos · "
                            "sprints: ve todos, sin trabajar en ellos"));
    QCOMPARE(scopeLine(parseJson(QStringLiteral(R"({"role":"viewer","viewOwnTasksOnly":true,"states":{}})")), Json::object(), es),
             QStringLiteral("ve solo sus tareas · no crea tareas · no edita · sprints: solo donde tenga tareas"));
    // "$new" is translated to Nueva, but Done stays as it is because status names come from the
    // catalog.
    QCOMPARE(scopeLine(parseJson(QStringLiteral(R"({"role":"editor","editOwnTasksOnly":true,"sprintScope":{"mode":"selected","sprintIds":[]},"states":{"$new>s2":true}})")),
                       parseJson(QStringLiteral(R"({"statusEnabled":true,"statusMode":"transitions"})")), es),
             QStringLiteral("ve todas las tareas · puede crear (se asigna) · edita solo las suyas · estados: Nueva→Done · sprints: ninguno"));
    QCOMPARE(scopeLine(parseJson(QStringLiteral(R"({"role":"admin","states":{}})")),
                       parseJson(QStringLiteral(R"({"statusEnabled":true})")), es),
             QStringLiteral("ve todas las tareas · puede crear · edita todas · estados: todos · sprints: todos"));
    QCOMPARE(scopeLine(parseJson(QStringLiteral(R"({"role":"editor","states":{}})")),
                       parseJson(QStringLiteral(R"({"statusEnabled":true})")), es),
             QStringLiteral("ve todas las tareas · puede crear · edita todas · estados: ninguno · sprints: todos"));
}

// The GUI-less main creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestGroupTexts)
#include "tst_group_texts.moc"
