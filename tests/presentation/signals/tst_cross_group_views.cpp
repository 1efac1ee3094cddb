// The urgent-tasks button and panel, the colour reader of the list pages, the blocker cards, and
// the Blockers and Archive pages over the demo workspace (their filters, counts, actions and the
// midnight and time-zone edges), with their pictures for the gallery.

#include "presentation/demo_entry.h"
#include "support/gallery_output.h"
#include "task_tools/task_tools_rig.h"
#include "ui/ui_test_env.h"

#include "app/core/detach.h"
#include "app/l10n/app_locale_prefs.h"
#include "app/l10n/localization.h"
#include "app/presentation/signals/archive_screen.h"
#include "app/presentation/signals/blockers_screen.h"
#include "app/presentation/common/list_view_parts.h"
#include "app/presentation/signals/urgent_tasks_fab.h"
#include "app/presentation/zidurez_app/login_screen.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/presentation/zidurez_app/zidurez_app.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_list.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toast.h"

#include <QScrollArea>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;
using namespace Qt::StringLiterals;

namespace {

// Builds the smallest task row the tests need. Entries in `extra` win over the defaults, so
// `{{"status", "completed"}}` replaces "pending" and `{{"dueDate", ...}}` adds a field. The title
// follows from the id ("Task a" for "a"), which the text-query tests rely on.
Json crossTaskRow(const QString &id, Json extra = Json::object()) {
    Json row = {{"id", id.toStdString()}, {"userId", "demo-user"}, {"title", ("Task " + id).toStdString()},
                {"status", "pending"}, {"updatedAt", "2024-01-01T08:00:00.000Z"}};
    // operator[] overwrites an existing key and creates a new one, so one loop serves both
    // overriding and adding. An empty `extra` leaves the defaults as they are.
    for (auto &[key, value] : extra.items()) row[key] = value;
    return row;
}

// Same scheme as crossTaskRow, but parsed at once, so callers get a TaskGroup. Nothing is set for
// archiving, sharing or column position unless `extra` brings it.
TaskGroup crossGroupRow(const QString &id, Json extra = Json::object()) {
    Json row = {{"id", id.toStdString()}, {"userId", "demo-user"}, {"title", ("Group " + id).toStdString()},
                {"updatedAt", "2024-01-01T08:00:00.000Z"}};
    for (auto &[key, value] : extra.items()) row[key] = value;
    return TaskGroup::fromJson(row);
}

// The demo workspace behind a signed-in controller, shown in a window on the fake clocks.
struct CrossViewsRig {
    // Declared before `tools`, so it is destroyed after it: a widget still parented to env.root at
    // the end of a test would outlive the controller it points to. Widgets made with `new` are
    // therefore deleted by hand, and screens on the stack are declared after the rig.
    UiTestEnv env{QSize(1100, 800)};
    DemoToolsRig tools;
    // Bound to the controller inside `tools`, so it has to stay below that member: members are
    // initialised in the order they are declared.
    OpenController &controller = *tools.controller;
    QStringList opened;

    // The root has to be on show before any test asks isVisible(), which is false for a child of a
    // hidden window whatever its own state.
    CrossViewsRig() { env.showRoot(); }
    QString user() const { return controller.user()->id(); }
    // Replaces the whole task list by writing to the controller's data directly, with no action of
    // the controller involved. Listeners are then told by hand and the event loop settled, so
    // widgets can be checked as soon as this returns.
    void setTasks(const std::vector<Json> &rows) {
        std::vector<TaskItem> tasks;
        for (Json row : rows) {
            // Makes the signed-in user the owner, whatever the row said. `row` is a copy, so the
            // caller's vector stays unchanged and can be edited and passed in again, as
            // urgentButton does.
            row["userId"] = user().toStdString();
            tasks.push_back(TaskItem::fromJson(row));
        }
        controller.m_data.tasks = tasks;
        controller.notifyListeners();
        env.settle();
    }
    template <typename T>
    T *find(const QString &name) const {
        // Searches the whole tree under the root by object name and gives null when there is no
        // match. Screens must therefore have env.root as an ancestor to be found.
        return env.root->findChild<T *>(name);
    }
    // A missing label reads as an empty string, so a QCOMPARE against the expected words fails
    // with a message instead of crashing on a null pointer.
    QString text(const QString &name) const {
        auto *label = find<MvTextLabel>(name);
        return label ? label->text() : QString();
    }
};

} // namespace

// Qt Test runs the private slots in the order declared here and feeds `x` from `x_data`. Tests
// that need a workspace build their own rig, so changes to its tasks, filters or clock do not
// carry over to the next one.
class TestCrossGroupViews : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test. Fonts have to be in place before widgets are measured,
    // since several tests compare widths, heights and wrapping.
    void initTestCase() { MvEnvironment::loadFonts(); }
    void hexColorTable_data();
    void hexColorTable();
    void blockerOrder();
    void blockerCards();
    void urgentButton();
    void urgentMidnight();
    void blockersCountAndEmpty();
    void blockersFilters();
    void blockersUnblockAndUndo();
    void blockersTileWidth();
    void blockersTileChangesInPlace();
    void blockersPageLength();
    void archiveLists();
    void archiveDayInZone();
    void archivePage();
    void gallery();
    void demoPages_data();
    void demoPages();
};

// Eight digits are read with the alpha first: in "#10336699" the leading 10 is dropped and 336699
// is kept. Text that is no colour, empty text and no text at all end in the same fallback.
void TestCrossGroupViews::hexColorTable_data() {
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<QColor>("expected");
    const QColor fallback(1, 2, 3);
    QTest::newRow("six digits") << std::optional<QString>(u"336699"_s) << QColor(0x33, 0x66, 0x99);
    QTest::newRow("with hash") << std::optional<QString>(u"#336699"_s) << QColor(0x33, 0x66, 0x99);
    QTest::newRow("translucent alpha") << std::optional<QString>(u"#10336699"_s) << QColor(0x33, 0x66, 0x99);
    QTest::newRow("not hex") << std::optional<QString>(u"zz"_s) << fallback;
    QTest::newRow("empty") << std::optional<QString>(QString()) << fallback;
    QTest::newRow("none") << std::optional<QString>() << fallback;
}

// The fallback passed to hexColor here must equal `fallback` in the data function, or the last
// three rows fail. The alpha check states the rule that the result is opaque even when the text
// asks for transparency.
void TestCrossGroupViews::hexColorTable() {
    QFETCH(std::optional<QString>, text);
    QFETCH(QColor, expected);
    const QColor color = hexColor(text, QColor(1, 2, 3));
    QCOMPARE(color, expected);
    QCOMPARE(color.alpha(), 255);
}

void TestCrossGroupViews::blockerOrder() {
    // A text, a number and a text: the second text takes position 1; non-lists give nothing.
    QCOMPARE(blockerTaskOrderFrom(Json{{"focusBlockerTaskOrder", Json::array({"a", 3, "b"})}}), QStringList({"a", "b"}));
    // A plain text, an object and a null: the order is read from an array and from nothing else,
    // and a wrong type gives an empty list instead of an error.
    for (const Json &value : {Json("t1"), Json::object({{"t1", 1}}), Json()})
        QVERIFY(blockerTaskOrderFrom(Json{{"focusBlockerTaskOrder", value}}).isEmpty());

    const std::vector<TaskGroup> groups{crossGroupRow(u"g"_s)};
    std::vector<TaskItem> tasks;
    // None of these rows sets isBlocked, yet they are grouped below: groupBlockers arranges the
    // tasks it is given, and choosing which tasks are blockers is the job of isBlockerTask.
    for (const char *id : {"t1", "t2", "t3", "t4"}) tasks.push_back(TaskItem::fromJson(crossTaskRow(QString::fromLatin1(id), {{"groupId", "g"}})));
    auto ids = [](const BlockerSection &s) {
        QStringList out;
        for (const TaskItem &t : s.tasks) out << t.id();
        return out;
    };
    // t3 and t1 take ranks 0 and 1 from the saved order. t2 and t4 are not in it, so they follow
    // in the order they came in.
    QCOMPARE(ids(groupBlockers(tasks, groups, {"t3", "t1"}).front()), QStringList({"t3", "t1", "t2", "t4"}));
    // Listed at 0 and 5, t1 ranks 5: after t2 (at 1); ids that match nothing are ignored.
    QCOMPARE(ids(groupBlockers(tasks, groups, {"t1", "t2", "x", "y", "z", "t1"}).front()), QStringList({"t2", "t1", "t3", "t4"}));
    // A group without tasks gets no section, so an empty workspace gives an empty list and callers
    // must check before using front().
    QVERIFY(groupBlockers({}, groups, {}).empty());
}

// The groups come in scrambled on purpose, so the expected order can only come from sorting:
// column first, then position in the column, then groups shared with the user, then the tasks
// without a known group.
void TestCrossGroupViews::blockerCards() {
    const std::vector<TaskGroup> groups{
        crossGroupRow(u"shared"_s, {{"columnIndex", 0}, {"sharedWithMe", true}}),
        crossGroupRow(u"far"_s, {{"columnIndex", 5}}),
        crossGroupRow(u"second"_s, {{"columnIndex", 0}, {"positionInColumn", 2}, {"title", "  Padded  "}}),
        crossGroupRow(u"first"_s, {{"columnIndex", 0}, {"positionInColumn", 1}, {"title", "   "}}),
    };
    std::vector<TaskItem> tasks;
    for (const char *g : {"shared", "far", "second", "first", "gone"})
        tasks.push_back(TaskItem::fromJson(crossTaskRow(u"t-"_s + QString::fromLatin1(g), {{"groupId", g}})));
    // This task names no group, while "t-gone" above names one that is not in `groups`. Both have
    // to end in the same last section, which is why its size is checked to be 2.
    tasks.push_back(TaskItem::fromJson(crossTaskRow(u"t-none"_s)));
    const std::vector<BlockerSection> sections = groupBlockers(tasks, groups, {});
    QStringList order, titles;
    for (const BlockerSection &s : sections) {
        order << s.id;
        titles << s.title;
        QVERIFY(!s.tasks.empty());
    }
    // "first" and "second" share column 0 and are split by positions 1 and 2, and "far" follows
    // with column 5. "shared" also has column 0, but being shared puts it after the user's own
    // groups.
    QCOMPARE(order, QStringList({"first", "second", "far", "shared", "__sin_grupo__"}));
    // A title of nothing but spaces is replaced, while the padded one in the next check is kept
    // with its spaces: blankness is tested on the trimmed text, but the title shown is not
    // trimmed.
    QCOMPARE(titles.at(0), u"Untitled"_s);
    QCOMPARE(titles.at(1), u"  Padded  "_s);
    QCOMPARE(sections.back().tasks.size(), std::size_t(2));
    // The section for tasks without a group has an id of its own but no group behind it, so code
    // that handles a section must check `group` before using it.
    QVERIFY(!sections.back().group);

    // A completed task still flagged counts; a flagged task in the trash does not.
    QVERIFY(isBlockerTask(TaskItem::fromJson(crossTaskRow(u"c"_s, {{"status", "completed"}, {"isBlocked", true}}))));
    QVERIFY(!isBlockerTask(TaskItem::fromJson(crossTaskRow(u"d"_s, {{"status", "trash"}, {"isBlocked", true}}))));
}

void TestCrossGroupViews::urgentButton() {
    // The two widths lie on either side of both limits. At 600 the button is compact (below 640)
    // and its panel is no popover (below 768); at 800 both are the other way round.
    for (const int width : {600, 800}) {
        CrossViewsRig rig;
        rig.env.root->resize(width, 700);
        rig.setTasks({crossTaskRow(u"soon"_s, {{"dueDate", "2024-01-03"}}), crossTaskRow(u"today"_s, {{"dueDate", "2024-01-01"}})});
        UrgentTasksFab::Options options;
        options.controller = &rig.controller;
        options.onOpenTask = [&](const TaskItem &t) { rig.opened << t.id(); };
        auto *fab = new UrgentTasksFab(options, rig.env.root.get());
        // The button is placed by hand with no layout around it, so it has to be given its
        // preferred size before it is shown.
        fab->resize(fab->sizeHint());
        fab->move(20, 600);
        fab->show();
        rig.env.settle();
        // Only upcoming: shown at once, amber; today's task is upcoming.
        QCOMPARE(fab->visibility(), 1.0);
        QVERIFY(!fab->overdue());
        QCOMPARE(fab->description(), u"Urgent tasks, 2 upcoming. Open list"_s);
        // The narrow pill drops the word.
        QVERIFY((fab->sizeHint().width() < 80) == (width < 640));

        fab->open();
        rig.env.advanceMs(300);
        // The width that counts here is the root's, set at the top of the loop: 600 gives false
        // and 800 gives true.
        QCOMPARE(fab->popover(), width >= 768);
        auto *panel = qobject_cast<UrgentTasksPanel *>(fab->panel());
        QVERIFY(panel);
        // The divider stands between two sections, so with only upcoming tasks neither it nor the
        // overdue section is made.
        QVERIFY(!panel->findChild<QWidget *>(u"urgent-section-overdue"_s));
        QVERIFY(!panel->findChild<QWidget *>(u"urgent-divider"_s));
        auto *today = panel->findChild<QWidget *>(u"urgent-item-today"_s);
        QVERIFY(today);
        // The due label joins its parts with " · ", and section(..., 0, 0) takes the first one, so
        // the test does not depend on what follows the day.
        QCOMPARE(today->findChild<MvTextLabel *>(u"urgent-item-due"_s)->text().section(u" · "_s, 0, 0), u"Today"_s);

        // One overdue task turns everything red and adds its section above, with a divider.
        std::vector<Json> rows{crossTaskRow(u"soon"_s, {{"dueDate", "2024-01-03"}}), crossTaskRow(u"today"_s, {{"dueDate", "2024-01-01"}}),
                               crossTaskRow(u"late"_s, {{"dueDate", "2023-12-31"}})};
        rig.setTasks(rows);
        QVERIFY(fab->overdue());
        // The panel stays open across the change of data, and is asked for again here instead of
        // trusting the pointer taken before the lists were rebuilt.
        panel = qobject_cast<UrgentTasksPanel *>(fab->panel());
        auto *overdue = panel->findChild<QWidget *>(u"urgent-section-overdue"_s);
        auto *upcoming = panel->findChild<QWidget *>(u"urgent-section-upcoming"_s);
        QVERIFY(overdue && upcoming && panel->findChild<QWidget *>(u"urgent-divider"_s));
        QVERIFY(overdue->y() < upcoming->y());
        // The clock stands on 1 January 2024, so 31 December 2023 is one calendar day back and
        // gets a word instead of a date.
        QCOMPARE(panel->findChild<QWidget *>(u"urgent-item-late"_s)->findChild<MvTextLabel *>(u"urgent-item-due"_s)->text().section(u" · "_s, 0, 0),
                 u"Yesterday"_s);
        QCOMPARE(panel->findChild<MvTextLabel *>(u"urgent-panel-summary"_s)->text(),
                 u"3 tasks · overdue or due in the next 7 days"_s);

        // Completing the last urgent tasks closes the panel and fades the button with its last count.
        for (Json &row : rows) row["status"] = "completed";
        // With all three rows completed nothing is urgent any more. The 400 ms that follow let the
        // panel close and the fade run to its end before visibility is read.
        rig.setTasks(rows);
        rig.env.advanceMs(400);
        QVERIFY(!fab->panel());
        QCOMPARE(fab->visibility(), 0.0);
        // The list keeps its three tasks although none is urgent now, so the count does not drop
        // to zero while the button is still fading out.
        QCOMPARE(int(fab->tasks().count()), 3);
        // Deleted while the rig is whole: the button belongs to the root, which outlives the
        // controller and the `opened` list that its options refer to.
        delete fab;
        rig.env.settle();
    }
}

// Due labels depend on today's date, so they go stale at midnight even when no task changes. This
// test covers the button's own timer: when it is next due, that it fires once, and that it sets
// itself again.
void TestCrossGroupViews::urgentMidnight() {
    CrossViewsRig rig;
    rig.setTasks({crossTaskRow(u"tomorrow"_s, {{"dueDate", "2024-01-02"}}), crossTaskRow(u"today"_s, {{"dueDate", "2024-01-01"}})});
    UrgentTasksFab::Options options;
    options.controller = &rig.controller;
    auto *fab = new UrgentTasksFab(options, rig.env.root.get());
    fab->show();
    rig.env.settle();
    QVERIFY(!fab->overdue());
    // On 1 January the next recount is due at local midnight, the start of 2 January. The check
    // after the clock has moved expects 3 January, so each recount has to schedule the one after
    // it.
    QCOMPARE(fab->nextRecount(), std::optional<DateTime>(DateTime::local(2024, 1, 2)));
    fab->open();
    rig.env.advanceMs(300);
    // Looks the row up afresh on each call, since a recount may replace it, and gives an empty
    // string when the task has no row. The panel has to be open.
    auto due = [&](const QString &id) {
        auto *row = fab->panel()->findChild<QWidget *>(u"urgent-item-"_s + id);
        return row ? row->findChild<MvTextLabel *>(u"urgent-item-due"_s)->text().section(u" · "_s, 0, 0) : QString();
    };
    QCOMPARE(due(u"tomorrow"_s), u"Tomorrow"_s);
    int recounts = 0;
    connect(fab, &UrgentTasksFab::recounted, [&] { ++recounts; });
    // Past midnight with no change of the workspace: the lists and labels follow the new day.
    rig.tools.clock.advance(std::chrono::hours(15) + std::chrono::minutes(1));
    rig.env.settle();
    // Crossing one midnight gives exactly one recount. More would mean leftover timers, and none
    // would leave yesterday's labels standing.
    QCOMPARE(recounts, 1);
    QVERIFY(fab->overdue());
    QCOMPARE(due(u"tomorrow"_s), u"Today"_s);
    QCOMPARE(due(u"today"_s), u"Yesterday"_s);
    QCOMPARE(fab->nextRecount(), std::optional<DateTime>(DateTime::local(2024, 1, 3)));
    delete fab;
    rig.env.settle();
}

void TestCrossGroupViews::blockersCountAndEmpty() {
    CrossViewsRig rig;
    rig.setTasks({});
    // The callbacks are left empty because this test opens nothing. The screen is declared after
    // the rig, so it is destroyed first and leaves the root before the root goes.
    BlockersScreen screen(&rig.controller, {}, {}, {}, rig.env.root.get());
    screen.resize(1000, 700);
    screen.show();
    rig.env.settle();
    // No blocked task, a date filter: "No blockers" with the clear button.
    screen.setFilters(BlockerFilters{}.copyWith({.date = BlockerDateScope::overdue}));
    rig.env.settle();
    QVERIFY(rig.find<QWidget>(u"blockers-empty"_s));
    QCOMPARE(rig.find<QWidget>(u"blockers-empty"_s)->findChildren<MvTextLabel *>().front()->text(), u"No blockers"_s);
    QVERIFY(rig.find<MvButton>(u"blockers-empty-clear"_s));
    // Without this the overdue filter would stay on for the next rows, which have no due day, and
    // the plain count of three could not be reached.
    screen.clearFilters();

    rig.setTasks({crossTaskRow(u"a"_s, {{"isBlocked", true}, {"title", "Alpha"}}), crossTaskRow(u"b"_s, {{"isBlocked", true}, {"title", "Beta"}}),
                  crossTaskRow(u"c"_s, {{"isBlocked", true}, {"title", "Gamma"}, {"blockingReason", "waits for alpha"}})});
    QCOMPARE(rig.text(u"blockers-count"_s), u"3 blocked tasks"_s);
    // Starting from a fresh BlockerFilters{} drops the filters set before, so the cases do not add
    // up. "gam" is found only in "Gamma", hence 1 of 3.
    screen.setFilters(BlockerFilters{}.copyWith({.query = u"gam"_s}));
    rig.env.settle();
    QCOMPARE(rig.text(u"blockers-count"_s), u"1 of 3 blocked tasks"_s);
    // Filters that hide nothing read as the whole count; the reason is searched too.
    screen.setFilters(BlockerFilters{}.copyWith({.query = u"ALPHA"_s}));
    rig.env.settle();
    // The query ignores case and finds the title "Alpha" as well as Gamma's reason "waits for
    // alpha", which makes two tasks.
    QCOMPARE(rig.text(u"blockers-count"_s), u"2 of 3 blocked tasks"_s);
    screen.setFilters(BlockerFilters{}.copyWith({.person = BlockerPersonScope::unassigned}));
    rig.env.settle();
    // No row here names an assignee, so "unassigned" matches all three. The "x of y" form appears
    // only when a filter hides something.
    QCOMPARE(rig.text(u"blockers-count"_s), u"3 blocked tasks"_s);
    screen.setFilters(BlockerFilters{}.copyWith({.query = u"nothing like it"_s}));
    rig.env.settle();
    // Blocked tasks exist but the query hides them all, so the wording differs from the "No
    // blockers" shown earlier, when there were none to hide.
    QCOMPARE(rig.find<QWidget>(u"blockers-empty"_s)->findChildren<MvTextLabel *>().front()->text(), u"Nothing matches"_s);
}

void TestCrossGroupViews::blockersFilters() {
    CrossViewsRig rig;
    const QString me = rig.user();
    // The three rows split the cases: "a" has people, a sprint and a past due day, "b" is due
    // today, and "c" has a due day that cannot be parsed. "b" and "c" share group-2, the card that
    // gets collapsed.
    Json mine = crossTaskRow(u"a"_s, {{"isBlocked", true}, {"groupId", "group-1"}, {"sprintId", "sprint-1"}, {"dueDate", "2023-12-31"}});
    mine["assigneeUserIds"] = Json::array({me.toStdString(), "p2"});
    mine["assignees"] = Json::array({Json{{"id", me.toStdString()}, {"name", "Me"}}, Json{{"id", "p2"}, {"name", " "}, {"email", "p2@x.io"}}});
    rig.setTasks({mine, crossTaskRow(u"b"_s, {{"isBlocked", true}, {"groupId", "group-2"}, {"dueDate", "2024-01-01"}}),
                  crossTaskRow(u"c"_s, {{"isBlocked", true}, {"groupId", "group-2"}, {"dueDate", "not a day"}})});
    BlockersScreen screen(&rig.controller, {}, {}, {}, rig.env.root.get());
    screen.resize(1000, 700);
    screen.show();
    rig.env.settle();
    rig.controller.setBlockerSectionCollapsed(u"group-2"_s, true);
    rig.env.settle();
    auto *select = rig.find<MvSelect>(u"blockers-filter-person"_s);
    // The signed-in user is never among the people; an empty name shows the e-mail.
    select->setValue(me);
    // Choosing a value that no item carries leaves the select without a current item, so this asks
    // whether the user is in the list. The sprint check at the end of the test works the same way.
    QVERIFY(!select->currentItem());
    select->setValue(u"p2"_s);
    QCOMPARE(select->shownText(), u"p2@x.io"_s);
    select->setValue(u"@mine"_s);
    QCOMPARE(select->shownText(), u"For me"_s);

    // Overdue day in red, today's not, an invalid day shows nothing.
    QVERIFY(rig.find<QWidget>(u"blocker-tile-a"_s)->findChild<QWidget *>(u"blocker-meta-due"_s));
    auto *lateLabel = rig.find<QWidget>(u"blocker-tile-a"_s)->findChild<QWidget *>(u"blocker-meta-due"_s)->findChild<MvTextLabel *>();
    QVERIFY(lateLabel->text().startsWith(u"Overdue · "_s));
    QCOMPARE(lateLabel->style().color, QColor::fromRgba(0xFFD0443A));
    // Gives the collapse of group-2 time to run on the fake clock before visibility is read.
    rig.env.advanceMs(300);
    // In the collapsed card the tile is made but not shown.
    QVERIFY(!rig.find<QWidget>(u"blocker-tile-b"_s)->isVisible());
    QVERIFY(rig.find<QWidget>(u"blocker-tile-a"_s)->isVisible());
    QVERIFY(!rig.find<QWidget>(u"blocker-tile-c"_s)->findChild<QWidget *>(u"blocker-meta-due"_s));

    // A text query alone: no bar button, every card open, the saved set untouched.
    screen.setFilters(BlockerFilters{}.copyWith({.query = u"task"_s}));
    rig.env.advanceMs(300);
    // "task" matches the default titles such as "Task b", so no row is filtered out. The tile
    // shows although its card is still stored as collapsed.
    QVERIFY(rig.find<QWidget>(u"blocker-tile-b"_s)->isVisible());
    // The bar's clear button exists all the time and is only hidden, whereas the one in the empty
    // state is not made at all unless the list is empty. Hence isHidden() here and a null check
    // next.
    QVERIFY(rig.find<MvButton>(u"blockers-clear-filters"_s)->isHidden());
    QVERIFY(rig.find<MvButton>(u"blockers-empty-clear"_s) == nullptr);
    QVERIFY(rig.controller.blockerCollapsedSections().contains(u"group-2"_s));

    // A group clears the sprint, and the sprint list keeps that group's sprints.
    screen.setFilters(BlockerFilters{}.copyWith({.sprintId = std::optional<QString>(u"sprint-1"_s)}));
    rig.env.settle();
    QVERIFY(!rig.find<MvButton>(u"blockers-clear-filters"_s)->isHidden());
    rig.find<MvSelect>(u"blockers-filter-group"_s)->setValue(u"group-2"_s);
    // This copy starts from the screen's present filters, which still hold sprint-1, so the empty
    // sprintId is passed explicitly along with the new group. Leaving the field out would keep the
    // old sprint.
    screen.setFilters(screen.filters().copyWith({.groupId = std::optional<QString>(u"group-2"_s), .sprintId = std::optional<QString>()}));
    rig.env.settle();
    QVERIFY(!screen.filters().sprintId);
    auto *sprints = rig.find<MvSelect>(u"blockers-filter-sprint"_s);
    sprints->setValue(u"sprint-1"_s);
    QVERIFY(!sprints->currentItem());
}

void TestCrossGroupViews::blockersUnblockAndUndo() {
    CrossViewsRig rig;
    BlockersScreen screen(&rig.controller, {}, {}, {}, rig.env.root.get());
    screen.resize(1000, 700);
    screen.show();
    rig.env.settle();
    // The demo's blocked task, with its reason.
    QVERIFY(rig.tools.task(u"task-1"_s).isBlocked());
    // Copied before the unblock, because the task no longer serves as the source of the reason
    // once its flag is gone. The last line compares the restored text with it.
    const QString reason = *rig.tools.task(u"task-1"_s).blockingReason();
    auto *unblock = rig.find<MvButton>(u"blocker-unblock-task-1"_s);
    QVERIFY(unblock);
    // Calls the screen's method directly instead of pressing the button, so the test can wait for
    // the result before looking at the task.
    waitResult(screen.unblock(rig.tools.task(u"task-1"_s)));
    rig.env.settle();
    QVERIFY(!rig.tools.task(u"task-1"_s).isBlocked());
    QVERIFY(!rig.find<QWidget>(u"blocker-tile-task-1"_s));
    MvToast *toast = MvToast::current(rig.env.root.get());
    QVERIFY(toast && toast->hasAction());
    QVERIFY(toast->message().startsWith(u"Blocker removed: "_s));
    QCOMPARE(toast->duration(), MvToast::longDuration);
    // Undo restores flag and reason, even with the page gone.
    toast->findChild<MvButton *>()->activate();
    // Pressing the toast's button returns nothing to wait on, so settling the event loop is what
    // lets the undo finish.
    rig.env.settle();
    QVERIFY(rig.tools.task(u"task-1"_s).isBlocked());
    QCOMPARE(rig.tools.task(u"task-1"_s).blockingReason().value_or(QString()), reason);
}

void TestCrossGroupViews::blockersTileWidth() {
    CrossViewsRig rig;
    BlockersScreen screen(&rig.controller, {}, {}, {}, rig.env.root.get());
    screen.resize(1000, 700);
    screen.show();
    rig.env.settle();
    auto *tile = rig.find<QWidget>(u"blocker-tile-task-1"_s);
    QVERIFY(tile);
    auto *button = rig.find<MvButton>(u"blocker-unblock-task-1"_s);
    auto *arrow = tile->findChild<QWidget *>(u"blocker-tile-arrow"_s);
    // Starts from a width near the limit so the offset is measured there. If the tile were 640
    // wide in this 700 page, the offset would be 60, and page widths of 579 and 580 would give
    // tiles of 519 and 520.
    screen.resize(700, 700);
    rig.env.settle();
    // The page's width for a tile of a given width.
    const int offset = screen.width() - tile->width();
    screen.resize(519 + offset, 700);
    rig.env.settle();
    QCOMPARE(tile->width(), 519);
    // isVisibleTo(tile) asks whether the arrow would show inside its tile, whatever the state of
    // the windows above. At 519 the tile is still in its narrow form.
    QVERIFY(arrow->isVisibleTo(tile));
    // Kept for the comparison below: in the narrow form the button sits under the text, and from
    // 520 it moves up and into the right half of the tile.
    const int under = button->y();
    screen.resize(520 + offset, 700);
    rig.env.settle();
    QCOMPARE(tile->width(), 520);
    QVERIFY(!arrow->isVisibleTo(tile));
    QVERIFY(button->x() > 520 / 2);
    QVERIFY(button->y() < under);
}

void TestCrossGroupViews::blockersTileChangesInPlace() {
    CrossViewsRig rig;
    rig.setTasks({crossTaskRow(u"a"_s, {{"isBlocked", true}, {"title", "Alpha"}, {"blockingReason", "waits"}}),
                  crossTaskRow(u"b"_s, {{"isBlocked", true}, {"title", "Beta"}})});
    QStringList opened;
    BlockersScreen screen(&rig.controller, [&](const TaskItem &task) { opened << task.title(); }, {}, {}, rig.env.root.get());
    screen.resize(1000, 700);
    screen.show();
    rig.env.settle();
    // A QPointer turns null when its widget is destroyed. That tells a tile updated in place from
    // one that was replaced, which a plain pointer could not show.
    QPointer<QWidget> tileA = rig.find<QWidget>(u"blocker-tile-a"_s);
    QPointer<QWidget> tileB = rig.find<QWidget>(u"blocker-tile-b"_s);
    QVERIFY(tileA && tileB);
    // The rows name no group, so both tiles are in the card for tasks without one.
    auto *card = rig.find<QWidget>(u"blocker-section-__sin_grupo__"_s);
    const int cardHeight = card->height();
    const int made = screen.tilesMade();

    // New texts, same rows: the tile takes them, the card grows with a title that wraps, and a press
    // opens the task as it is now.
    const QString longTitle = QString(u"Alpha "_s).repeated(60).trimmed();
    rig.setTasks({crossTaskRow(u"a"_s, {{"isBlocked", true}, {"title", longTitle.toStdString()}, {"blockingReason", "waits longer"}}),
                  crossTaskRow(u"b"_s, {{"isBlocked", true}, {"title", "Beta"}})});
    QCOMPARE(rig.find<QWidget>(u"blocker-tile-a"_s), tileA.data());
    QCOMPARE(rig.find<QWidget>(u"blocker-tile-b"_s), tileB.data());
    // The count goes up by one although both widgets are the same as before: the changed row "a"
    // counts and the unchanged "b" does not.
    QCOMPARE(screen.tilesMade(), made + 1);
    QCOMPARE(tileA->findChild<MvTextLabel *>(u"blocker-tile-title"_s)->text(), longTitle);
    QCOMPARE(tileA->findChild<MvTextLabel *>(u"blocker-tile-reason"_s)->text(), u"waits longer"_s);
    QCOMPARE(tileA->accessibleName(), longTitle);
    QVERIFY(card->height() > cardHeight);
    // A press has to report the task as it is now. A callback that kept the task from when the
    // tile was first made would give "Alpha" and fail the next check.
    static_cast<MvPressable *>(tileA.data())->activate();
    QCOMPARE(opened, QStringList{longTitle});

    // Back to one line: the card shrinks again.
    rig.setTasks({crossTaskRow(u"a"_s, {{"isBlocked", true}, {"title", "Alpha"}, {"blockingReason", "waits"}}),
                  crossTaskRow(u"b"_s, {{"isBlocked", true}, {"title", "Beta"}})});
    QCOMPARE(rig.find<QWidget>(u"blocker-tile-a"_s), tileA.data());
    QCOMPARE(card->height(), cardHeight);

    // Rows that come or go make the tile again: here the reason goes, and a due day comes.
    rig.setTasks({crossTaskRow(u"a"_s, {{"isBlocked", true}, {"title", "Alpha"}}),
                  crossTaskRow(u"b"_s, {{"isBlocked", true}, {"title", "Beta"}, {"dueDate", "2099-01-01"}})});
    // The optional rows differ now, so both old tiles are gone. setTasks has already settled the
    // event loop, which gives deferred deletions the chance to run.
    QVERIFY(!tileA && !tileB);
    QVERIFY(!rig.find<QWidget>(u"blocker-tile-a"_s)->findChild<QWidget *>(u"blocker-tile-reason"_s));
    QVERIFY(rig.find<QWidget>(u"blocker-tile-b"_s)->findChild<QWidget *>(u"blocker-meta-due"_s));
    // The sum of the three changes since `made`: one for the long title on "a", one for its way
    // back, and two here, as "a" loses its reason and "b" gains a due day.
    QCOMPARE(screen.tilesMade(), made + 4);
}

void TestCrossGroupViews::blockersPageLength() {
    CrossViewsRig rig;
    std::vector<Json> rows;
    // Thirty tiles make the content longer than the 600 pixel page, so the canvas height comes
    // from the content and not from the window.
    for (int i = 0; i < 30; ++i) rows.push_back(crossTaskRow(u"t%1"_s.arg(i), {{"isBlocked", true}, {"blockingReason", "waits"}}));
    rig.setTasks(rows);
    BlockersScreen screen(&rig.controller, {}, {}, {}, rig.env.root.get());
    screen.resize(1000, 600);
    screen.show();
    rig.env.settle();
    // The scrolled page is as long as its parts, however wide the cards were when first measured.
    QWidget *canvas = screen.scrollArea()->widget();
    // Goes back to the first width on purpose: a height remembered from the narrow layout would
    // show up as a canvas that is too long in the third pass.
    for (const int width : {1000, 600, 1000}) {
        screen.resize(width, 600);
        rig.env.settle();
        QVERIFY(canvas->height() > 600);
        // Wrapped text makes the height depend on the width, so the layout is asked for the height
        // at the canvas's present width, not for a fixed size hint.
        QCOMPARE(canvas->height(), canvas->layout()->totalHeightForWidth(canvas->width()));
    }
}

void TestCrossGroupViews::archiveLists() {
    // "done" has a completion date, "plan" only a last change that is one day later, "nodate" a
    // last change that cannot be parsed, and "custom" a status that merely resembles completed.
    std::vector<TaskItem> tasks{
        TaskItem::fromJson(crossTaskRow(u"done"_s, {{"status", "completed"}, {"completedAt", "2024-01-05T10:00:00Z"}, {"groupId", "g"}})),
        TaskItem::fromJson(crossTaskRow(u"plan"_s, {{"status", "completed"}, {"description", "Planning"}, {"updatedAt", "2024-01-06T10:00:00Z"}})),
        TaskItem::fromJson(crossTaskRow(u"nodate"_s, {{"status", "completed"}, {"updatedAt", "bad"}})),
        TaskItem::fromJson(crossTaskRow(u"custom"_s, {{"status", "done"}})),
    };
    auto ids = [](const std::vector<TaskItem> &list) {
        QStringList out;
        for (const TaskItem &t : list) out << t.id();
        return out;
    };
    // Newest first by completion, else last change; no date last; only "completed" counts.
    QCOMPARE(ids(archivedTasks(tasks)), QStringList({"plan", "done", "nodate"}));
    // "__none__" selects the tasks without a group, which leaves out "done", while passing no
    // group at all leaves the list unfiltered.
    QCOMPARE(ids(archivedTasks(tasks, u"__none__"_s)), QStringList({"plan", "nodate"}));
    QCOMPARE(ids(archivedTasks(tasks, u"g"_s)), QStringList({"done"}));
    // The query is trimmed first. With its trailing space it would match neither the title "Task
    // plan" nor the description "Planning".
    QCOMPARE(ids(archivedTasks(tasks, std::nullopt, u" plan "_s)), QStringList({"plan"}));
    QVERIFY(!archiveTaskDate(tasks[2]));

    std::vector<TaskGroup> groups{crossGroupRow(u"a"_s, {{"archived", true}}), crossGroupRow(u"p"_s, {{"archived", true}, {"archiveStatus", "paused"}}),
                                  crossGroupRow(u"live"_s)};
    QCOMPARE(archivedGroups(groups).size(), std::size_t(2));
    // An archived group without a final status counts as completed, so "a" needs no archiveStatus
    // of its own. "live" is not archived and is left out of the count above.
    QCOMPARE(archiveFinalStatus(groups[0]), u"completed"_s);
    QCOMPARE(archivedGroups(groups, QString(), u"paused"_s).front().id(), u"p"_s);
}

void TestCrossGroupViews::archiveDayInZone() {
    // Five hours behind UTC: 04:30 UTC on 7 March is 23:30 on 6 March.
    const QByteArray zone = qgetenv("TZ");
    // In this POSIX form the number counts hours west of UTC, and no summer time is named, so the
    // offset is five hours all year.
    qputenv("TZ", "EST5");
    // Makes the C library read TZ again. It comes before the rig so that the whole page is built
    // in the new zone.
    tzset();
    CrossViewsRig rig;
    rig.setTasks({crossTaskRow(u"late"_s, {{"status", "completed"}, {"completedAt", "2024-03-07T04:30:00Z"}})});
    ArchiveScreen screen(&rig.controller, {}, {}, rig.env.root.get());
    screen.resize(1000, 700);
    screen.show();
    rig.env.settle();
    QVERIFY(screen.sectionKeys().contains(u"archive-day-2024-03-06"_s));
    // An unset variable and an empty one are told apart here, so a machine without TZ goes back to
    // having none. The tzset() that follows makes the change count for the tests after this one.
    if (zone.isEmpty()) qunsetenv("TZ");
    else qputenv("TZ", zone);
    tzset();
}

void TestCrossGroupViews::archivePage() {
    CrossViewsRig rig;
    rig.env.root->resize(600, 800);
    // Adds to the demo's groups instead of replacing them, so the demo's tasks keep the groups
    // they refer to.
    std::vector<TaskGroup> groups = rig.controller.groups().toVector();
    groups.push_back(crossGroupRow(u"old"_s, {{"archived", true}, {"sharedWithMe", true}, {"owner", Json{{"id", "o"}, {"name", "  "}}}}));
    // Differs from "old" in two ways: a final status the page does not know, and an owner whose
    // name is usable once trimmed. The section and chip checks below rest on these.
    groups.push_back(crossGroupRow(u"odd"_s, {{"archived", true}, {"archiveStatus", "abandoned"}, {"sharedWithMe", true},
                                        {"owner", Json{{"id", "o"}, {"name", " Ana "}}}}));
    rig.controller.m_data.groups = groups;
    rig.controller.notifyListeners();
    QString openedGroup;
    ArchiveScreen screen(&rig.controller, {}, [&](const QString &id) { openedGroup = id; }, rig.env.root.get());
    screen.resize(600, 700);
    screen.show();
    rig.env.settle();
    // The demo's two completed tasks; the Reopen button on each.
    QVERIFY(rig.find<MvButton>(u"archive-reopen-task-4"_s));
    screen.setQuery(u"zzz"_s);
    rig.env.settle();
    QVERIFY(screen.sectionKeys().isEmpty());
    // The empty state is a widget of its own, so the page says that nothing was found instead of
    // showing a blank list.
    QVERIFY(rig.find<MvListEmpty>(u"archive-empty"_s));
    // One query for both tabs.
    screen.setTab(ArchiveScreen::Tab::groups);
    rig.env.settle();
    // The query "zzz" was typed on the tasks tab and still hides the archived groups here, which
    // shows that the tab switch kept it.
    QVERIFY(screen.sectionKeys().isEmpty());
    screen.setQuery(QString());
    rig.env.settle();
    // A missing status under "Completed", an unknown one under "Other" (listed, so it can be restored).
    QCOMPARE(screen.sectionKeys(), QStringList({"archive-reason-completed", "archive-reason-other"}));
    auto *odd = rig.find<MvListRow>(u"archive-group-odd"_s);
    QVERIFY(odd);
    // Narrow: no "Open" button, yet the row opens; the owner chip needs a usable name or e-mail.
    QVERIFY(!rig.find<QWidget>(u"archive-open-odd"_s));
    odd->activate();
    QCOMPARE(openedGroup, u"odd"_s);
    auto *old = rig.find<MvListRow>(u"archive-group-old"_s);
    // "odd" shows its owner and "old" does not, since its owner's name is blank and has no e-mail
    // to stand in. Comparing the two counts keeps the test free of how many other chips a row has.
    QCOMPARE(old->findChildren<MvChip *>().size(), odd->findChildren<MvChip *>().size() - 1);

    // While a reopen runs the button is hidden.
    screen.setTab(ArchiveScreen::Tab::tasks);
    rig.env.settle();
    // The task is kept in a variable so that the state can be looked at between the start of the
    // reopen and its end.
    auto reopen = screen.reopen(rig.tools.task(u"task-4"_s));
    // Either state is valid here: the reopen may still be waiting, with the id marked busy, or may
    // have finished within the call.
    QVERIFY(screen.busyIds().contains(u"task-4"_s) || rig.tools.task(u"task-4"_s).status() != u"completed"_s);
    waitResult(std::move(reopen));
    rig.env.settle();
    QVERIFY(rig.tools.task(u"task-4"_s).status() != u"completed"_s);
    QVERIFY(!rig.find<QWidget>(u"archive-task-task-4"_s));
    QCOMPARE(MvToast::current(rig.env.root.get())->message(), u"Task reopened"_s);
}

void TestCrossGroupViews::gallery() {
    // Two languages by two palettes, with four pictures in each pass: blockers, archived tasks,
    // archived groups and the urgent panel, sixteen in all. The suffix keeps their names apart.
    for (const QString &language : {u"en"_s, u"es"_s}) {
        Localization localization({language});
        localization.apply();
        for (const QString &paletteName : {u"light"_s, u"dark"_s}) {
            const QString suffix = language + u'-' + paletteName;
            UiTestEnv env(QSize(1000, 720), paletteName);
            QVERIFY(env.showRoot());
            DemoToolsRig tools;
            auto &c = *tools.controller;
            std::vector<TaskItem> tasks = c.tasks().toVector();
            // These rows go straight into the controller's data and not through the rig's
            // setTasks, so the signed-in user's id has to be filled in here.
            Json extra = crossTaskRow(u"g-late"_s, {{"isBlocked", true}, {"blockingReason", "Waiting for the supplier's quote"},
                                               {"groupId", "group-2"}, {"dueDate", "2023-12-30"}, {"userId", c.user()->id().toStdString()}});
            tasks.push_back(TaskItem::fromJson(extra));
            tasks.push_back(TaskItem::fromJson(crossTaskRow(u"g-soon"_s, {{"dueDate", "2024-01-02"}, {"groupId", "group-1"},
                                                                     {"userId", c.user()->id().toStdString()}})));
            c.m_data.tasks = tasks;
            std::vector<TaskGroup> groups = c.groups().toVector();
            groups.push_back(crossGroupRow(u"g-archived"_s, {{"archived", true}, {"archiveStatus", "paused"}, {"title", "Autumn campaign"},
                                                      {"color", "#3B82F6"}, {"description", "Paused until the budget is approved"}}));
            c.m_data.groups = groups;
            c.notifyListeners();
            {
                // Each block ends the life of its screen, so the next picture does not show the
                // one before it underneath.
                BlockersScreen blockers(&c, {}, {}, {}, env.root.get());
                blockers.setGeometry(env.root->rect());
                blockers.show();
                // Lets the opening animations finish, so the picture shows the page at rest and
                // comes out the same on each run.
                env.advanceMs(400);
                saveToGallery(env.root.get(), u"blockers-"_s + suffix);
            }
            {
                ArchiveScreen archive(&c, {}, {}, env.root.get());
                archive.setGeometry(env.root->rect());
                archive.show();
                env.advanceMs(400);
                saveToGallery(env.root.get(), u"archive-"_s + suffix);
                archive.setTab(ArchiveScreen::Tab::groups);
                env.advanceMs(400);
                saveToGallery(env.root.get(), u"archive-groups-"_s + suffix);
            }
            {
                auto *page = galleryPage(env.root.get(), ZidurezPalette::of(env.root.get()).background);
                UrgentTasksFab::Options options;
                options.controller = &c;
                auto *fab = new UrgentTasksFab(options, page);
                fab->resize(fab->sizeHint());
                // Puts the right edge 16 pixels from the side, at 984, and the top at 660. The
                // 1000 and 720 repeat the size given to UiTestEnv above and have to change with
                // it.
                fab->move(1000 - 16 - fab->width(), 720 - 16 - 44);
                fab->show();
                env.advanceMs(300);
                fab->open();
                env.advanceMs(400);
                saveToGallery(env.root.get(), u"urgent-tasks-"_s + suffix);
                static_cast<UrgentTasksPanel *>(fab->panel())->close();
                env.advanceMs(400);
                // The button is a child of the page and goes with it, while the controller it
                // points to is still alive.
                delete page;
                env.settle();
            }
        }
    }
    // The last pass leaves Spanish applied. Other tests compare English texts, so the language is
    // put back.
    Localization english({u"en"_s});
    english.apply();
}

void TestCrossGroupViews::demoPages_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("theme");
    // The widths lie on either side of 640, where the filter bar changes its rows, so the two runs
    // cover both arrangements as well as both languages and themes.
    QTest::newRow("en-1200-light") << u"en"_s << 1200 << u"light"_s;
    QTest::newRow("es-600-dark") << u"es"_s << 600 << u"dark"_s;
}

// The demo as a user meets it: enter the demo, open the Blockers and the Archive views, and find
// the urgent-tasks button in the frame's column of floating buttons.
void TestCrossGroupViews::demoPages() {
    QFETCH(QString, language);
    QFETCH(int, width);
    QFETCH(QString, theme);
    ShellRig rig;
    // The language is chosen before the controller and the app are built, so that the first texts
    // made are already in it.
    rig.context->localePrefs()->setLanguage(language == u"es" ? AppLanguage::spanish : AppLanguage::english);
    ZidurezController &controller = rig.demo();
    // Has to come before the switch to a view below, which expects the real Blockers and Archive
    // screens as the frame's page.
    installViewPages(rig.context.get());
    // Declared after the rig, so the app's widgets are destroyed before the context and controller
    // they use.
    ZidurezApp app(rig.context.get(), &controller, true, nullptr);
    app.resize(width, 800);
    auto *frame = enterDemo(rig, app, theme);
    QVERIFY(frame);
    QVERIFY(frame->findChild<UrgentTasksFab *>());
    frame->setCurrentView(WorkspaceView::blockers);
    // ShellRig::advance moves from one due timer to the next and settles in between, so timers
    // started by the page switch also run within the 600 ms.
    rig.advance(std::chrono::milliseconds(600));
    QVERIFY(qobject_cast<BlockersScreen *>(frame->page()));
    QVERIFY(app.findChild<QWidget *>(u"blocker-tile-task-1"_s));
    const QString name = u"%1-%2-%3"_s.arg(language).arg(width).arg(theme);
    saveToGallery(&app, u"blockers-demo-"_s + name);
    // Two selects to a row below 640, four from 640.
    auto *bar = app.findChild<QWidget *>(u"blockers-filter-bar"_s);
    auto *date = app.findChild<QWidget *>(u"blockers-filter-date"_s);
    // At 600 the date select has moved to a second row, so its y is above 0. At 1200 all four
    // share the first row at y 0.
    QCOMPARE(date->y() > 0, width < 640);
    // The bar has to grow with its rows, or the second one would be cut off. bottom() is the last
    // pixel inside the select, so it must be strictly less than the height.
    QVERIFY(date->geometry().bottom() < bar->height());
    frame->setCurrentView(WorkspaceView::archive);
    rig.advance(std::chrono::milliseconds(600));
    QVERIFY(qobject_cast<ArchiveScreen *>(frame->page()));
    QVERIFY(app.findChild<QWidget *>(u"archive-task-task-4"_s));
    saveToGallery(&app, u"archive-demo-"_s + name);
}

// Supplies main() with a QApplication. The .moc include below is needed because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(TestCrossGroupViews)
#include "tst_cross_group_views.moc"
