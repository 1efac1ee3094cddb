// Urgency, the Blockers filters and the focus board filter: pure functions over small fixtures. The
// time zone is fixed so that the daylight-saving nights are known.

#include "app/l10n/app_localizations.h"
#include "app/state/signals/blocker_filters.h"
#include "app/state/focus_filtering.h"
#include "app/state/signals/urgent_tasks.h"

#include <QtTest>
#include <ctime>

using namespace zidurez;

namespace {

// The extra keys are written after the defaults, so a fixture states only what differs: passing
// groupId "g2" replaces "g1", and a task given no dueDate stays undated. The default owner "u1" is
// also the viewer in these tests, which makes a plain task the viewer's own.
TaskItem urgencyTask(const QString &id, const Json &extra = Json::object()) {
    Json map = {{"id", id}, {"userId", "u1"}, {"title", "Task " + id.toStdString()}, {"status", "pending"},
                {"groupId", "g1"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) map[it.key()] = it.value();
    return TaskItem::fromJson(map);
}

// The owner and the sharedWithMe flag are what the urgency tests vary; the title just repeats the
// id.
TaskGroup urgencyGroup(const QString &id, const QString &owner, bool sharedWithMe = false) {
    TaskGroup::Fields f;
    f.id = id;
    f.userId = owner;
    f.title = id;
    f.sharedWithMe = sharedWithMe;
    return TaskGroup(std::move(f));
}

// Builds one invitation from "u1" for a group or a single task. The defaulted status covers the
// effective share; tests pass "pending" or an empty grantee to get one that shares nothing.
ShareInvitation share(const QString &type, const QString &resource, const QString &grantee,
                      const QString &status = QStringLiteral("active")) {
    ShareInvitation::Fields f;
    f.id = QStringLiteral("s-") + resource;
    f.ownerId = QStringLiteral("u1");
    f.resourceType = type;
    f.resourceId = resource;
    f.status = status;
    f.granteeUserId = grantee;
    return ShareInvitation(std::move(f));
}

// Keeps the order of the input, so comparing the result with a list checks sorting as well as
// membership.
QStringList urgencyIdsOf(const std::vector<TaskItem> &tasks) {
    QStringList out;
    for (const TaskItem &t : tasks) out << t.id();
    return out;
}

} // namespace

// Qt Test runs the private slots in declaration order, with initTestCase before and
// cleanupTestCase after all of them. The slot ending in _data is not a test itself: it supplies
// the rows for the slot with the same stem.
class TestUrgency : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void horizonFromSettings_data();
    void horizonFromSettings();
    void dueDays();
    void daylightSavingNights();
    void sharedWorkCountsOnlyWhenAssigned();
    void dueLabels();
    void blockerFilters();
    void focusFilter();
    void assigneeOptions();
};

void TestUrgency::initTestCase() {
    qputenv("TZ", "Europe/Madrid");
    // The C library may keep the zone it has already read, so changing the variable alone is not
    // enough; tzset makes it read TZ again before a test builds a local date.
    tzset();
}

void TestUrgency::cleanupTestCase() {
    qunsetenv("TZ");
    // Repeated after the variable is removed, so that the C library drops Madrid as well.
    tzset();
}

// The rows fix three rules: anything but a number in a map gives the default of 7, numbers are
// held between 1 and 30, and fractions are cut. The text "3" therefore gives 7, not 3.
void TestUrgency::horizonFromSettings_data() {
    QTest::addColumn<QString>("config");
    QTest::addColumn<int>("days");
    QTest::newRow("missing") << "{}" << 7;
    QTest::newRow("text") << R"({"urgencyDaysThreshold":"3"})" << 7;
    QTest::newRow("zero") << R"({"urgencyDaysThreshold":0})" << 1;
    QTest::newRow("negative") << R"({"urgencyDaysThreshold":-4})" << 1;
    QTest::newRow("too many") << R"({"urgencyDaysThreshold":45})" << 30;
    // Cut, not rounded: 3.9 gives 3 where rounding would give 4.
    QTest::newRow("fraction") << R"({"urgencyDaysThreshold":3.9})" << 3;
    QTest::newRow("not a map") << "[]" << 7;
}

void TestUrgency::horizonFromSettings() {
    QFETCH(QString, config);
    QFETCH(int, days);
    QCOMPARE(urgencyDaysFrom(parseJson(config.toUtf8())), days);
}

// With now on 10 June and a horizon of 7, the last day that counts is 10 + 7 = 17 June, so "edge"
// is in and "later", on the 18th, is out. The "today" task is due at 23:00 UTC, already 01:00 on
// the 11th in Madrid, but its day is read from the text and stays the 10th.
void TestUrgency::dueDays() {
    const DateTime now = DateTime::local(2026, 6, 10, 15);
    const std::vector<TaskItem> tasks = {
        urgencyTask("later", {{"dueDate", "2026-06-18"}}),   // horizon + 1
        urgencyTask("edge", {{"dueDate", "2026-06-17"}}),    // exactly at the horizon
        urgencyTask("today", {{"dueDate", "2026-06-10T23:00:00.000Z"}}),
        urgencyTask("old", {{"dueDate", "2026-06-01"}}),
        urgencyTask("yesterday", {{"dueDate", "2026-06-09"}}),
        urgencyTask("done", {{"dueDate", "2026-06-09"}, {"status", "completed"}}),
        urgencyTask("trashed", {{"dueDate", "2026-06-09"}, {"status", "trash"}}),
        urgencyTask("month13", {{"dueDate", "2026-13-01"}}),
        urgencyTask("undated"),
    };
    const UrgentTasks urgent = computeUrgentTasks(7, {}, {urgencyGroup("g1", "u1")}, now, {}, tasks, QStringLiteral("u1"));
    // Completed and trashed tasks are left out although their date has passed, and so is the one
    // with month 13, which has no readable day.
    QCOMPARE(urgencyIdsOf(urgent.overdue), QStringList({"old", "yesterday"}));
    // The fixture lists "edge" before "today", so this order shows that the result is sorted by
    // day, not left as given.
    QCOMPARE(urgencyIdsOf(urgent.dueSoon), QStringList({"today", "edge"}));
    QCOMPARE(urgent.count(), std::size_t(4));
    // An empty user id gives an empty result even with due tasks at hand. The empty group list is
    // not the cause, since the autumn case below also passes none and still finds its task.
    QVERIFY(computeUrgentTasks(7, {}, {}, now, {}, tasks, QString()).isEmpty());
}

void TestUrgency::daylightSavingNights() {
    // Madrid's clocks go back on 2026-10-25: seven days from the 24th end on the 31st.
    const DateTime autumn = DateTime::local(2026, 10, 24, 10);
    // From midnight on the 24th to midnight on the 31st is 169 hours here. A horizon computed as 7
    // x 24 = 168 hours would end at 23:00 on the 30th and lose this task.
    const auto urgent = computeUrgentTasks(7, {}, {}, autumn, {}, {urgencyTask("a", {{"dueDate", "2026-10-31"}})},
                                           QStringLiteral("u1"));
    QCOMPARE(urgencyIdsOf(urgent.dueSoon), QStringList({"a"}));
    // They go forward on 2026-03-29: the 4th of April is still seven days after the 28th of March.
    const AppLocalizationsEn en;
    const DateTime spring = DateTime::local(2026, 3, 28, 0, 30);
    // These seven days last only 167 hours from midnight to midnight, so dividing hours by 24 and
    // cutting would give 6. The count has to be made on calendar days, whatever the time of now.
    QCOMPARE(daysUntilDue(urgencyTask("b", {{"dueDate", "2026-04-04"}}), spring), std::optional<int>(7));
    QCOMPARE(urgentDueLabel(urgencyTask("b", {{"dueDate", "2026-04-04"}}), spring, en), QStringLiteral("In 7 days"));
    // Days already past come out negative; no clock change falls between these two dates.
    QCOMPARE(daysUntilDue(urgencyTask("c", {{"dueDate", "2026-03-21"}}), spring), std::optional<int>(-7));
}

void TestUrgency::sharedWorkCountsOnlyWhenAssigned() {
    const DateTime now = DateTime::local(2026, 6, 10, 9);
    // The user "u1" owns g1 and g3, while g2 belongs to "u9" and is shared with the user. The
    // groups differ so that ownership and sharing can be told apart.
    const std::vector<TaskGroup> groups = {urgencyGroup("g1", "u1"), urgencyGroup("g2", "u9", true), urgencyGroup("g3", "u1")};
    const Json me = Json::array({"u1"});
    const std::vector<TaskItem> list = {
        urgencyTask("solo", {{"dueDate", "2026-06-11"}}),
        urgencyTask("other", {{"dueDate", "2026-06-11"}, {"groupId", "g2"}}),
        urgencyTask("otherMine", {{"dueDate", "2026-06-11"}, {"groupId", "g2"}, {"userId", "u9"}, {"assigneeUserIds", me}}),
        urgencyTask("foreign", {{"dueDate", "2026-06-11"}, {"userId", "u9"}, {"groupId", "g3"}}),
        urgencyTask("sharedTask", {{"dueDate", "2026-06-11"}, {"sharedWithMe", true}, {"groupId", "g3"}}),
        urgencyTask("inShared", {{"dueDate", "2026-06-11"}, {"groupId", "g3"}}),
        urgencyTask("inSharedMine", {{"dueDate", "2026-06-11"}, {"groupId", "g3"}, {"assigneeUserIds", me}}),
    };
    // Without a share of g3 its own tasks count whole.
    auto urgent = computeUrgentTasks(7, {}, groups, now, {}, list, QStringLiteral("u1"));
    // Left out are "other" (in a group shared with the user, not assigned), "foreign" (owned by
    // someone else, not assigned) and "sharedTask" (itself marked as shared with the user).
    // "otherMine" has the same foreign owner as "foreign" but counts because it is assigned to the
    // user.
    QCOMPARE(urgencyIdsOf(urgent.dueSoon), QStringList({"solo", "otherMine", "inShared", "inSharedMine"}));
    // Once g3 is shared with someone, only what is assigned to the user counts there; a pending
    // invitation or one without a grantee shares nothing.
    for (const auto &[invitation, sharedNow] :
         std::vector<std::pair<ShareInvitation, bool>>{{share("group", "g3", "u2"), true},
                                                       {share("group", "g3", "u2", "pending"), false},
                                                       {share("group", "g3", ""), false},
                                                       {share("task", "inShared", "u2"), true}}) {
        // Each invitation is tried alone. The last one shares just the task, not its group, and
        // has the same effect on "inShared" as sharing g3.
        urgent = computeUrgentTasks(7, {invitation}, groups, now, {}, list, QStringLiteral("u1"));
        QCOMPARE(urgencyIdsOf(urgent.dueSoon).contains(QStringLiteral("inShared")), !sharedNow);
        // Assignment to the user outweighs the share, so this task must stay in all four cases.
        QVERIFY(urgencyIdsOf(urgent.dueSoon).contains(QStringLiteral("inSharedMine")));
    }
}

void TestUrgency::dueLabels() {
    const AppLocalizationsEn en;
    const DateTime now = DateTime::local(2026, 6, 10, 9);
    const QList<std::pair<QString, QString>> cases = {{"2026-06-11", "Tomorrow"}, {"2026-06-12", "In 2 days"},
                                                      {"2026-06-09", "Yesterday"}, {"2026-06-07", "3 days ago"},
                                                      {"2026-06-10", "Today"}, {"", "No date"}};
    for (const auto &[day, label] : cases) {
        // An empty day in the table means a task without the dueDate key, not one with an empty
        // text.
        const TaskItem t = day.isEmpty() ? urgencyTask("x") : urgencyTask("x", {{"dueDate", day.toStdString()}});
        QCOMPARE(urgentDueLabel(t, now, en), label);
    }
    // Month and day are held to 1-12 and 1-31 on their own, without regard to the length of the
    // month, so 31 February passes; the time after the tenth character is dropped.
    QCOMPARE(taskDueDay(QStringLiteral("2026-02-31T10:00")), std::optional<QString>(QStringLiteral("2026-02-31")));
    QCOMPARE(taskDueDay(QStringLiteral("2026-12-01")), std::optional<QString>(QStringLiteral("2026-12-01")));
    QCOMPARE(taskDueDay(std::nullopt), std::nullopt);
    // A day is read only from the text's first ten characters, in that exact form and of ASCII digits.
    for (const QString &notADay : {QStringLiteral("2026-00-10"), QStringLiteral("2026-13-01"), QStringLiteral("2026-06-00"),
                                   QStringLiteral("2026-06-32"), QStringLiteral("2026-6-10"), QStringLiteral("2026-06-1"),
                                   QStringLiteral(" 2026-06-10"), QStringLiteral("2026/06/10"),
                                   QStringLiteral("\uFF12\uFF10\uFF12\uFF16-06-10"), QString()})
        QVERIFY2(!taskDueDay(notADay), qPrintable(notADay));
    // The year is padded to four digits, which keeps keys the same length and makes their text
    // order match their date order.
    QCOMPARE(localDayKey(DateTime::local(987, 3, 4)), QStringLiteral("0987-03-04"));
}

void TestUrgency::blockerFilters() {
    const DateTime now = DateTime::local(2026, 6, 10, 9);
    // The three tasks are chosen so that filters split them: this one is assigned and due today,
    // the next is unassigned, nine days overdue and has a blocking reason, and the last is
    // unassigned, undated and in another group.
    const TaskItem accion = urgencyTask("a", {{"title", "Acción pendiente"}, {"dueDate", "2026-06-10"},
                                       {"assigneeUserIds", Json::array({"u1"})}});
    const TaskItem reason = urgencyTask("b", {{"title", "Compra"}, {"blockingReason", "Falta el diseño de Ñandú"},
                                       {"dueDate", "2026-06-01"}});
    const TaskItem undated = urgencyTask("c", {{"groupId", "g2"}});
    struct Case {
        const char *name;
        BlockerFilters filters;
        QStringList passing;
    };
    // Starting point for the table: each copyWith names just the fields that a case changes.
    // Choosing the person scope without an id filters nothing, so that case lets all three tasks
    // through.
    BlockerFilters base;
    const std::vector<Case> cases = {
        {"no filter", base, {"a", "b", "c"}},
        {"accent-free query", base.copyWith({.query = QStringLiteral("  accion ")}), {"a"}},
        {"upper-case Ñ in the reason", base.copyWith({.query = QStringLiteral("ÑANDU")}), {"b"}},
        {"group", base.copyWith({.groupId = QStringLiteral("g2")}), {"c"}},
        {"mine", base.copyWith({.person = BlockerPersonScope::mine}), {"a"}},
        {"unassigned", base.copyWith({.person = BlockerPersonScope::unassigned}), {"b", "c"}},
        {"person without id", base.copyWith({.person = BlockerPersonScope::person}), {"a", "b", "c"}},
        {"person u1", base.copyWith({.person = BlockerPersonScope::person, .personId = QStringLiteral("u1")}), {"a"}},
        {"overdue", base.copyWith({.date = BlockerDateScope::overdue}), {"b"}},
        {"upcoming includes today", base.copyWith({.date = BlockerDateScope::upcoming}), {"a"}},
        {"undated", base.copyWith({.date = BlockerDateScope::undated}), {"c"}},
    };
    for (const Case &c : cases) {
        QStringList passing;
        for (const TaskItem &t : {accion, reason, undated}) {
            if (matchesBlockerFilters(t, c.filters, now, QStringLiteral("u1"))) passing << t.id();
        }
        // The ids were gathered in fixture order, which the expected lists follow; the case name
        // goes into the failure message because the loop would otherwise not tell which filter
        // failed.
        QVERIFY2(passing == c.passing, c.name);
    }
    const BlockerFilters mine = base.copyWith({.person = BlockerPersonScope::mine});
    // Without a signed-in user, "mine" matches nothing, even a task that has an assignee.
    QVERIFY(!matchesBlockerFilters(accion, mine, now, QString()));

    // Equality and `active`; clearing an id through copyWith.
    const BlockerFilters grouped = base.copyWith({.groupId = QStringLiteral("g1")});
    QVERIFY(grouped.active());
    QVERIFY(!(grouped == base));
    // Passing an explicitly empty optional clears the group, and the result equals the untouched
    // filter again.
    QVERIFY(grouped.copyWith({.groupId = std::optional<QString>()}) == base);
    // An id without the person scope has no effect, so it does not make the filter active; nor
    // does a query of blanks alone.
    QVERIFY(!base.copyWith({.personId = QStringLiteral("u2")}).active());
    QVERIFY(!base.copyWith({.query = QStringLiteral("   ")}).active());
    // Equal filters must hash alike, or they could not serve as keys in a hash container.
    QCOMPARE(qHash(grouped), qHash(base.copyWith({.groupId = QStringLiteral("g1")})));
}

void TestUrgency::focusFilter() {
    // Task "c" is in the trash and "d" is in another group, so neither may appear in a result for
    // g1. The due date "soon" of "e" is unreadable and makes it count as undated.
    const std::vector<TaskItem> tasks = {
        urgencyTask("a", {{"assigneeUserIds", Json::array({"u1"})}, {"tagIds", Json::array({"t1"})}, {"dueDate", "2026-06-01"}, {"sprintId", "s1"}}),
        urgencyTask("b", {{"title", "Buy MILK"}}),
        urgencyTask("c", {{"status", "trash"}}),
        urgencyTask("d", {{"groupId", "g2"}}),
        urgencyTask("e", {{"assigneeUserIds", Json::array({"u2"})}, {"dueDate", "soon"}}),
    };
    // The document carries the id "a" on purpose: a flow item stands for a task only when its type
    // is "task", so task "a" must still count as outside the flow.
    const std::vector<WorkflowItem> flow = {
        WorkflowItem::fromJson(Json{{"workflowType", "task"}, {"id", "b"}, {"title", "b"}}),
        WorkflowItem::fromJson(Json{{"workflowType", "document"}, {"id", "a"}, {"title", "doc"}})};
    // Group and user stay fixed, so each check below varies only the filters and whether the flow
    // is available.
    const auto run = [&](FocusFilters f, bool flowAvailable = true) {
        return urgencyIdsOf(filterFocusTasks(f, QStringLiteral("g1"), tasks, QStringLiteral("u1"), flowAvailable, flow));
    };
    QCOMPARE(run({}), QStringList({"a", "b", "e"}));
    QCOMPARE(run({.taskScope = FocusTaskScope::mine}), QStringList({"a"}));
    QCOMPARE(run({.taskScope = FocusTaskScope::unassigned}), QStringList({"b"}));
    QCOMPARE(run({.taskScope = FocusTaskScope::assigned}), QStringList({"a", "e"}));
    QCOMPARE(run({.dateScope = FocusDateScope::dated}), QStringList({"a"}));
    QCOMPARE(run({.dateScope = FocusDateScope::undated}), QStringList({"b", "e"}));
    QCOMPARE(run({.workflowScope = FocusWorkflowScope::included}), QStringList({"b"}));
    QCOMPARE(run({.workflowScope = FocusWorkflowScope::excluded}), QStringList({"a", "e"}));
    // With the flow unavailable, asking for its tasks gives none, although the items are still
    // passed in; without a workflow scope, the next check shows that availability changes nothing.
    QCOMPARE(run({.workflowScope = FocusWorkflowScope::included}, false), QStringList());
    QCOMPARE(run({}, false), QStringList({"a", "b", "e"}));
    // One matching id is enough: nobody has "u7", yet "e" passes through "u2".
    QCOMPARE(run({.assigneeIds = {"u2", "u7"}}), QStringList({"e"}));
    QCOMPARE(run({.tagIds = {"t1"}}), QStringList({"a"}));
    QCOMPARE(run({.sprintId = QStringLiteral("s1")}), QStringList({"a"}));
    QCOMPARE(run({.query = QStringLiteral(" milk ")}), QStringList({"b"}));

    const std::vector<FocusTag> catalog = {FocusTag::fromJson(Json{{"id", "t2"}, {"name", "Two"}, {"color", "#112233"}}),
                                           FocusTag::fromJson(Json{{"id", "t1"}, {"name", "One"}, {"color", "#112233"}})};
    // Only tags carried by the group's tasks are offered, so "t2" is dropped although the catalog
    // lists it first.
    const auto used = focusTagOptions(QStringLiteral("g1"), catalog, tasks);
    // A failed QCOMPARE leaves the test function, which keeps the index below from reading an
    // empty list.
    QCOMPARE(used.size(), std::size_t(1));
    QCOMPARE(used[0].id(), QStringLiteral("t1"));
}

void TestUrgency::assigneeOptions() {
    // The records hold the awkward cases: "u1" appears under another name, "u2" has an empty name
    // but an e-mail, "u4" has an id without a record, and "u5" occurs only in a trashed task.
    const std::vector<TaskItem> tasks = {
        urgencyTask("a", {{"assigneeUserIds", Json::array({"u3", "u1"})},
                   {"assignees", Json::array({Json{{"id", "u3"}, {"name", "bea"}}, Json{{"id", "u1"}, {"name", "Somebody else"}}})}}),
        urgencyTask("b", {{"assigneeUserIds", Json::array({"u2", "u4"})},
                   {"assignees", Json::array({Json{{"id", "u2"}, {"name", ""}, {"email", "al@example.com"}}})}}),
        urgencyTask("c", {{"status", "trash"}, {"assigneeUserIds", Json::array({"u5"})}, {"assignees", Json::array({Json{{"id", "u5"}, {"name", "Zed"}}})}}),
    };
    const auto options = focusAssigneeOptions(ZidurezUser::fromJson(Json{{"id", "u1"}, {"name", "Ana"}, {"email", "ana@example.com"}}),
                                              QStringLiteral("g1"), tasks);
    QStringList seen;
    // The name is joined as stored, so "u2:" shows that an empty name stays empty and is not
    // filled with the e-mail.
    for (const FocusAssignee &a : options) seen << a.id() + QLatin1Char(':') + a.name();
    // The user first under their own name; u4 has no record and is left out; the rest by name or e-mail.
    QCOMPARE(seen, QStringList({"u1:Ana", "u2:", "u3:bea"}));
}

// Starts only a core application, so the test runs without a display. The moc include after it is
// needed because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestUrgency)
#include "tst_urgency.moc"
