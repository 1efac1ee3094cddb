// The calendar screen over the demo workspace: the month grid and its cells, the widths that change
// the layout, the session reset, the filters and their popover, the week strip, grouping by
// assignee, scheduling by drop, the agenda and the period row, with pictures for the gallery.

#include "presentation/demo_entry.h"
#include "support/gallery_output.h"
#include "task_tools/task_tools_rig.h"
#include "ui/ui_test_env.h"

#include "app/core/detach.h"
#include "app/l10n/app_locale_prefs.h"
#include "app/l10n/localization.h"
#include "app/presentation/calendar/google_calendar_events.h"
#include "app/presentation/task_tools/task_schedule_dialog.h"
#include "app/presentation/calendar/calendar_filters.h"
#include "app/presentation/calendar/calendar_parts.h"
#include "app/presentation/calendar/calendar_screen.h"
#include "app/presentation/zidurez_app/login_screen.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/presentation/zidurez_app/zidurez_app.h"
#include "app/presentation/focus/focus_board.h"
#include "app/ui/drag/drag_kit.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_page.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_tokens.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace zidurez;
using namespace zidurez::test;
using namespace Qt::StringLiterals;

namespace {

// Today for every test: Wednesday 12 March 2025.
const QDate kToday(2025, 3, 12);

// Builds the JSON of a pending, editable task that belongs to the demo user. The entries of
// `extra` are written last and replace the defaults, so {"userId", "other"} gives the task another
// owner. An empty `due` leaves the dueDate key out instead of writing an empty value, which is how
// the tests get an undated task.
Json calRow(const QString &id, const QString &due, Json extra = Json::object()) {
    Json row = {{"id", id.toStdString()}, {"userId", "demo-user"}, {"title", ("Task " + id).toStdString()},
                {"status", "pending"}, {"canEdit", true}};
    if (!due.isEmpty()) row["dueDate"] = due.toStdString();
    for (auto &[key, value] : extra.items()) row[key] = value;
    return row;
}

std::vector<CalendarItem> calItems(const std::vector<Json> &rows) {
    std::vector<CalendarItem> out;
    for (const Json &row : rows) out.push_back(CalendarItem::fromJson(row));
    return out;
}

// Keeps the order of the items, so comparing its result checks the sorting as well as the
// selection.
QStringList idsOf(const std::vector<CalendarItem> &items) {
    QStringList out;
    for (const CalendarItem &item : items) out << item.id();
    return out;
}

// The controller with its device preferences open to the tests.
class CalendarController : public OpenController {
public:
    using OpenController::OpenController;
    using ZidurezController::_onRealtimeEvent;
    using ZidurezController::m_prefs;
};

// Joins a shown root window, the demo tools with an open controller, and at most one calendar
// screen made by make(). The screen is a child of the root, which owns it; the QPointer turns null
// if it is deleted from elsewhere.
struct CalendarRig {
    UiTestEnv env{QSize(1300, 1000)};
    DemoToolsRigOf<CalendarController> tools;
    // Refers into `tools`, which has to stay declared above it so that the controller exists when
    // this is bound.
    CalendarController &controller = *tools.controller;
    QPointer<CalendarScreen> screen;

    CalendarRig() {
        // The clock is set before a screen is made, so that "today" is 12 March at nine in the
        // morning from its first build on.
        tools.clock.setNow(DateTime::local(kToday.year(), kToday.month(), kToday.day(), 9));
        env.showRoot();
    }
    // Replaces the calendar items behind the controller's back and then notifies, as a finished
    // load would. The controller's task list is left alone: a test that looks a task up by id
    // needs setTasks.
    void setItems(const std::vector<Json> &rows) {
        controller.m_data.calendarItems = calItems(rows);
        controller.notifyListeners();
        env.settle();
    }
    // Deletes the screen before it, so lookups by name from the root cannot meet two calendars.
    // The controller in `in` is overwritten, whatever the caller set. After showing, the screen is
    // rebuilt once more, so builds() is not 1 when this returns; tests that count builds either
    // compare with an earlier value or make their own screen.
    CalendarScreen *make(int width, CalendarScreen::Inputs in = {}) {
        delete screen.data();
        in.controller = &controller;
        screen = new CalendarScreen(std::move(in), env.root.get());
        screen->setGeometry(0, 0, width, 1000);
        screen->show();
        env.settle();
        screen->rebuild();
        env.settle();
        return screen;
    }
    // The focus board's calendar of "group-1": no margins, the width it is given.
    CalendarScreen *embedded(int width) {
        CalendarScreen::Inputs in;
        in.groupId = u"group-1"_s;
        in.focusFilters = FocusFilters();
        return make(width, std::move(in));
    }
    // Searches from the root and not from the screen, so it also reaches widgets placed beside the
    // screen, such as a dialog. Gives null when nothing matches both name and type.
    template <typename T = QWidget>
    T *find(const QString &name) const {
        return env.root->findChild<T *>(name);
    }
    // Null when the day is outside the grid on show or the mode has no month grid.
    CalendarMonthCell *cell(const QString &day) const { return find<CalendarMonthCell>(u"calendar-month-day-"_s + day); }
    // The tasks of the rows and their calendar items, as a load gives them.
    void setTasks(const std::vector<Json> &rows) {
        // The tasks are stored before setItems notifies, so listeners find the two lists in
        // agreement.
        std::vector<TaskItem> tasks;
        for (const Json &row : rows) tasks.push_back(TaskItem::fromJson(row));
        controller.m_data.tasks = std::move(tasks);
        setItems(rows);
    }
    // A teammate's change of one task, as the realtime link delivers it.
    void teammateChanges(const QString &id, const Json &fields) {
        // Starts from the task as the controller holds it and lays the changed fields over it. The
        // task must be known, since the result of findById is used without a check: load it with
        // setTasks first.
        Json row = controller.tasks().findById(id)->toJson();
        for (const auto &[key, value] : fields.items()) row[key] = value;
        // A stamp far ahead of the rig's clock makes this version newer than the one held.
        row["updatedAt"] = "2030-01-01T00:00:00.000Z";
        // The event carries the current session epoch, so it counts as belonging to the session
        // that is running.
        controller._onRealtimeEvent(ApiEvent{u"task:updated"_s, row}, controller.sessionEpoch());
        env.settle();
    }
    // A click of the mouse at the middle of `widget`, through the window.
    void click(QWidget *widget) {
        // The click goes to the native window, so Qt itself finds the widget under the point and
        // moves the focus as for a real click. The widget must be inside the visible part of the
        // window and not covered; a click sent straight to it would hide such a mistake.
        QWidget *window = widget->window();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, widget->rect().center()));
        env.settle();
    }
    // What the month shows: every cell's chips and its "more", in grid order.
    QStringList monthContent() const {
        // Makes one text per cell: its object name, "=", the tooltips of its chips joined by
        // commas, "|" and the "more" text, which is empty when nothing is left over.
        QStringList out;
        for (CalendarMonthCell *c : screen->body()->findChildren<CalendarMonthCell *>()) {
            QStringList chips;
            for (CalendarMonthChip *chip : c->findChildren<CalendarMonthChip *>()) chips << chip->tooltipText();
            out << c->objectName() + u'=' + chips.join(u',') + u'|' + c->moreText();
        }
        // Sorting removes the order in which findChildren met the cells, so two builds of the same
        // month compare equal. The dates in the names are year first, so they sort by day.
        out.sort();
        return out;
    }
    // The day must be in the grid, because the cell is used without a check.
    int chips(const QString &day) const { return int(cell(day)->findChildren<CalendarMonthChip *>().size()); }
};

} // namespace

// The slots run in the order they are declared. Those up to agendaSelection call the calendar's
// free functions and need no window; from monthCells to gallery each one builds its own
// CalendarRig, so data, filters and preferences do not pass from test to test. What does stay is
// the language: initTestCase sets English and gallery puts it back after its Spanish pictures.
class TestCalendarScreen : public QObject {
    Q_OBJECT
private slots:
    // Fonts come first because widths and heights are measured later, and English because many
    // tests compare visible words. The Localization object ends with this slot, so the tests count
    // on apply() lasting longer than it.
    void initTestCase() {
        MvEnvironment::loadFonts();
        Localization english({u"en"_s});
        english.apply();
    }
    void monthDays_data();
    void monthDays();
    void periodTitles_data();
    void periodTitles();
    void dates_data();
    void dates();
    void filters_data();
    void filters();
    void grouping();
    void initials_data();
    void initials();
    void popoverOptions();
    void agendaSelection();
    void monthCells();
    void widths();
    void buildsOnceWhenShown_data();
    void buildsOnceWhenShown();
    void previousMonthDay();
    void teammatesChangesRedoOnlyTheirDays();
    void monthGridKeyboard();
    void sessionReset();
    void toolbarAndPopover();
    void weekStrip();
    void groupedPanel();
    void dragToSchedule();
    void dragRefused();
    void agendaAndPeriod();
    void groupingFailure();
    void gallery();
    // The rows come from the shared gallery helper and supply the theme and the language that
    // demoReach fetches.
    void demoReach_data() { addGalleryRows(); }
    void demoReach();
};

// `first` is the Monday on which the grid opens: the first of the month itself, or the last Monday
// before it.
void TestCalendarScreen::monthDays_data() {
    QTest::addColumn<QDate>("month");
    QTest::addColumn<QDate>("first");
    QTest::newRow("starts on Monday") << QDate(2025, 9, 1) << QDate(2025, 9, 1);
    // 1 June 2025 is a Sunday, the last column, so six days of May come before it and the grid
    // opens on the 26th.
    QTest::newRow("starts on Sunday") << QDate(2025, 6, 1) << QDate(2025, 5, 26);
    // This February fills exactly four rows, the shortest case; the grid must still have six.
    QTest::newRow("four-week February") << QDate(2021, 2, 1) << QDate(2021, 2, 1);
}

void TestCalendarScreen::monthDays() {
    QFETCH(QDate, month);
    QFETCH(QDate, first);
    const std::vector<QDate> days = calendarMonthDays(month);
    // Six rows of seven days whatever the month, so the grid keeps its size from month to month.
    // June 2025 runs from 26 May to 26 May + 41 days, which is 6 July.
    QCOMPARE(int(days.size()), 42);
    QCOMPARE(days.front(), first);
    QCOMPARE(days.back(), first.addDays(41));
    // 16 March is a Sunday. With weeks starting on Monday it closes the week of the 10th and does
    // not open a new one.
    QCOMPARE(calendarWeekDays(QDate(2025, 3, 16)).front(), QDate(2025, 3, 10));
}

// The period row's title in both languages: the month, or the week from its Monday's short day to
// its Sunday's short day with the year.
void TestCalendarScreen::periodTitles_data() {
    QTest::addColumn<bool>("monthMode");
    QTest::addColumn<bool>("spanish");
    QTest::addColumn<QString>("title");
    QTest::newRow("month, English") << true << false << u"March 2025"_s;
    QTest::newRow("month, Spanish") << true << true << u"Marzo de 2025"_s;
    QTest::newRow("week, English") << false << false << u"Mar 10 – Mar 16, 2025"_s;
    QTest::newRow("week, Spanish") << false << true << u"10 mar – 16 mar 2025"_s;
}

void TestCalendarScreen::periodTitles() {
    QFETCH(bool, monthMode);
    QFETCH(bool, spanish);
    QFETCH(QString, title);
    const Language language = spanish ? Language::spanish : Language::english;
    // The month and the week are both passed each time and the first flag picks the one that makes
    // the title, so a row needs no dates of its own. 12 March is a Wednesday; its week is the 10th
    // to the 16th.
    QCOMPARE(calendarPeriodTitle(monthMode, QDate(2025, 3, 1), calendarWeekDays(QDate(2025, 3, 12)), language), title);
}

// `day` is the day text taken from the due date, `valid` that text only if it is a real date, and
// `state` the status after the overdue rule. An empty text in a row stands for no value.
void TestCalendarScreen::dates_data() {
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("valid");
    QTest::addColumn<QString>("state");
    // 30 February keeps its day text but is no valid date. Its text sorts before today, yet it is
    // not overdue: the rule needs a real day.
    QTest::newRow("no such day") << u"2025-02-30"_s << u"pending"_s << u"2025-02-30"_s << QString() << u"pending"_s;
    // The day is read as written, with no change of time zone. It lies eight days before today, so
    // "overdue" takes the place of "in_progress".
    QTest::newRow("offset kept") << u"2025-03-04T10:00:00+05:00"_s << u"in_progress"_s << u"2025-03-04"_s << u"2025-03-04"_s
                                 << u"overdue"_s;
    // A completed task stays completed however old its date is.
    QTest::newRow("completed in the past") << u"2025-03-01"_s << u"completed"_s << u"2025-03-01"_s << u"2025-03-01"_s
                                           << u"completed"_s;
    // A task due today keeps its status until the day is over, whatever the time in its due date.
    QTest::newRow("today is not overdue") << u"2025-03-12T23:30:00Z"_s << u"in_progress"_s << u"2025-03-12"_s
                                          << u"2025-03-12"_s << u"in_progress"_s;
    // Eight characters cannot hold a year, month and day of full width, so not even a day text
    // comes out.
    QTest::newRow("too short") << u"2025-3-4"_s << u"pending"_s << QString() << QString() << u"pending"_s;
    // The text has the right length and dashes, so a day text is given, but with a letter in the
    // month it is no date.
    QTest::newRow("not digits") << u"2025-0a-04"_s << u"pending"_s << u"2025-0a-04"_s << QString() << u"pending"_s;
}

void TestCalendarScreen::dates() {
    QFETCH(QString, due);
    QFETCH(QString, status);
    QFETCH(QString, day);
    QFETCH(QString, valid);
    QFETCH(QString, state);
    const CalendarItem item = CalendarItem::fromJson(calRow(u"a"_s, due, {{"status", status.toStdString()}}));
    QCOMPARE(calendarDateOf(item).value_or(QString()), day);
    // The optional is turned into an empty text to match the rows. The raw due date goes in here,
    // with its time and offset if it has them.
    QCOMPARE(calendarValidDate(item.dueDate()).value_or(QString()), valid);
    QCOMPARE(calendarDerivedState(item, calendarKeyFor(kToday)), state);
}

// The letters are the items made in filters(): a and b have no assignee, c is given to the demo
// user and dez, d to dez, f to bo, and e is in the trash. d and f were due before today. a, e and
// f belong to the demo user, the others to someone else.
void TestCalendarScreen::filters_data() {
    QTest::addColumn<bool>("mine");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("people");
    QTest::addColumn<QStringList>("expected");
    const QString all = u"all"_s, month = u"month"_s;
    QTest::newRow("everyone, trash never") << false << QString() << all << month << QStringList() << QStringList()
                                           << QStringList{"a", "b", "c", "d", "f"};
    // "For me" takes tasks assigned to the user and the user's own tasks that have no assignee. So
    // a and c pass, while f, owned by the user but assigned to bo, does not.
    QTest::newRow("for me") << true << QString() << all << month << QStringList() << QStringList() << QStringList{"a", "c"};
    // c is left out although dez is on it, because the demo user is on it too: the choice means
    // tasks that are with others alone.
    QTest::newRow("other people only") << false << QString() << all << month << QStringList() << QStringList{"other_assignees"}
                                       << QStringList{"d", "f"};
    QTest::newRow("unassigned") << false << QString() << all << month << QStringList() << QStringList{"unassigned"}
                                << QStringList{"a", "b"};
    // The two filters are both applied: dez is on c and d, but only c is also for the user.
    QTest::newRow("a person while for me") << true << QString() << all << month << QStringList() << QStringList{"dez"}
                                           << QStringList{"c"};
    QTest::newRow("one group") << false << QString() << all << month << QStringList{"g1"} << QStringList() << QStringList{"a"};
    // "ungrouped" is the key for tasks without a group; a, the one task in g1, drops out.
    QTest::newRow("no group") << false << QString() << all << month << QStringList{"ungrouped"} << QStringList()
                              << QStringList{"b", "c", "d", "f"};
    // d is overdue but its stored status is pending, and that is enough to be listed here.
    QTest::newRow("overdue pending under Pending") << false << QString() << u"pending"_s << month << QStringList()
                                                   << QStringList() << QStringList{"a", "b", "d"};
    // Overdue is worked out from date and status, so it gathers the pending d and the in-progress
    // f.
    QTest::newRow("overdue") << false << QString() << u"overdue"_s << month << QStringList() << QStringList()
                             << QStringList{"d", "f"};
    // In the month, f counts as overdue and not as in progress. This differs from Pending above,
    // which does keep its overdue tasks.
    QTest::newRow("in progress, month") << false << QString() << u"in_progress"_s << month << QStringList() << QStringList()
                                        << QStringList{"c"};
    // The agenda lists f under In progress as well, so the same filter gives different items
    // depending on the mode.
    QTest::newRow("in progress, agenda") << false << QString() << u"in_progress"_s << u"agenda"_s << QStringList()
                                         << QStringList() << QStringList{"c", "f"};
    // The query is trimmed before use, so blanks alone filter nothing.
    QTest::newRow("spaces only") << false << u"   "_s << all << month << QStringList() << QStringList()
                                 << QStringList{"a", "b", "c", "d", "f"};
    // Trimmed and compared without case, "repo" is found inside "Quarterly report".
    QTest::newRow("any case, anywhere") << false << u" REPO "_s << all << month << QStringList() << QStringList()
                                        << QStringList{"a"};
}

void TestCalendarScreen::filters() {
    QFETCH(bool, mine);
    QFETCH(QString, query);
    QFETCH(QString, status);
    QFETCH(QString, mode);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, people);
    QFETCH(QStringList, expected);
    const std::vector<CalendarItem> items = calItems({
        calRow(u"a"_s, u"2025-03-20"_s, {{"groupId", "g1"}, {"title", "Quarterly report"}}),
        calRow(u"b"_s, u"2025-03-20"_s, {{"userId", "other"}}),
        calRow(u"c"_s, u"2025-03-20"_s, {{"userId", "other"}, {"status", "in_progress"},
                                         {"assigneeUserIds", Json::array({"demo-user", "dez"})}}),
        calRow(u"d"_s, u"2025-03-01"_s, {{"userId", "other"}, {"assigneeUserIds", Json::array({"dez"})}}),
        calRow(u"e"_s, u"2025-03-20"_s, {{"status", "trash"}}),
        calRow(u"f"_s, u"2025-03-02"_s, {{"status", "in_progress"}, {"assigneeUserIds", Json::array({"bo"})}}),
    });
    CalendarFilterState state;
    state.mineOnly = mine;
    state.query = query;
    state.statusFilter = status;
    state.mode = mode;
    state.groups = QSet<QString>(groups.begin(), groups.end());
    state.people = QSet<QString>(people.begin(), people.end());
    // The order is compared too: filtering must leave the items in the order they came.
    QCOMPARE(idsOf(calendarFilterItems(items, state, u"demo-user"_s, calendarKeyFor(kToday))), expected);
}

// Checks how one day's tasks are split by person: the order of the groups, the name each group
// shows, the order inside a group, and a task shared by two people. The items are listed out of
// order on purpose, so that an unsorted result fails.
void TestCalendarScreen::grouping() {
    const CalendarGroupNames names{u"Unassigned"_s, u"You"_s, u"Assignee"_s};
    auto person = [](const char *id, const char *name, const char *email = "") {
        return Json{{"id", id}, {"name", name}, {"email", email}};
    };
    // "both" names dez twice and must still appear once in his group. "alpha" carries an assignee
    // id without any details, "ghost" an id nobody describes, and the person of "mail" has an
    // e-mail but no name.
    const std::vector<CalendarItem> items = calItems({
        calRow(u"both"_s, u"2025-03-20"_s, {{"title", "zeta"}, {"assigneeUserIds", Json::array({"me", "dez", "dez"})},
                                            {"assignees", Json::array({person("me", "Zoe"), person("dez", "Dez")})}}),
        calRow(u"loose"_s, u"2025-03-20"_s),
        calRow(u"twin2"_s, u"2025-03-20"_s, {{"assigneeUserIds", Json::array({"p2"})}, {"assignees", Json::array({person("p2", "Sam")})}}),
        calRow(u"twin1"_s, u"2025-03-20"_s, {{"assigneeUserIds", Json::array({"p1"})}, {"assignees", Json::array({person("p1", "sam")})}}),
        calRow(u"alpha"_s, u"2025-03-20"_s, {{"title", "Alpha"}, {"assigneeUserIds", Json::array({"me"})}}),
        calRow(u"ghost"_s, u"2025-03-20"_s, {{"assigneeUserIds", Json::array({"nobody"})}}),
        calRow(u"mail"_s, u"2025-03-20"_s, {{"assigneeUserIds", Json::array({"m"})}, {"assignees", Json::array({person("m", "", "a@x.io")})}}),
    });
    // The directory collects people from all the items, so "alpha" can show the name "Zoe" that
    // only "both" spells out.
    const auto directory = calendarPeopleDirectory(items);
    const std::vector<CalendarAssigneeGroupData> groups = calendarGroupByAssignee(items, directory, u"me"_s, names);
    QStringList keys, shown;
    for (const auto &group : groups) {
        keys << group.key;
        shown << group.name;
    }
    // Own first though "Zoe" sorts last; equal names by id; unknown people "Assignee"; nobody last.
    QCOMPARE(keys, QStringList({"me", "m", "nobody", "dez", "p1", "p2", ""}));
    // The user's group shows the name found in the directory and not "You". An e-mail stands in
    // for an empty name. "sam" and "Sam" are equal without case, so their ids p1 and p2 decide.
    QCOMPARE(shown, QStringList({"Zoe", "a@x.io", "Assignee", "Dez", "sam", "Sam", "Unassigned"}));
    // Inside a group the titles are sorted without case: "Alpha" comes before "zeta", although
    // "both" was the earlier item.
    QCOMPARE(idsOf(groups[0].items), QStringList({"alpha", "both"}));
    QCOMPARE(idsOf(groups[3].items), QStringList({"both"}));
    // Nobody signed in: the unassigned group ranks first.
    QCOMPARE(calendarGroupByAssignee(items, directory, QString(), names).front().key, QString());
    // The four parts, user, place, day and group, are joined by a NUL character, so that the end
    // of one part cannot run into the start of the next.
    QCOMPARE(calendarCollapseKey(u"me"_s, u"calendar"_s, u"2025-03-20"_s, u"dez"_s),
             u"me"_s + QChar(0) + u"calendar"_s + QChar(0) + u"2025-03-20"_s + QChar(0) + u"dez"_s);
}

void TestCalendarScreen::initials_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("expected");
    // The first letters of the first two words hold for a three-word name too.
    QTest::newRow("three words") << u"dez maría lópez"_s << u"DM"_s;
    // A single word gives its first two letters, in capitals.
    QTest::newRow("one word") << u"Bo"_s << u"BO"_s;
    // With one letter there is no second to take, and the result is just as short.
    QTest::newRow("one letter") << u"x"_s << u"X"_s;
    QTest::newRow("long word") << u"assignee"_s << u"AS"_s;
    // Blanks at either end and runs of blanks between words do not count as words.
    QTest::newRow("spaces around") << u"  ana   ruiz "_s << u"AR"_s;
}

void TestCalendarScreen::initials() {
    QFETCH(QString, label);
    QFETCH(QString, expected);
    QCOMPARE(calendarInitials(label), expected);
}

void TestCalendarScreen::popoverOptions() {
    // Makes n options with keys k0, k1 and so on; `detail` decides whether each has a second line.
    auto options = [](int n, bool detail) {
        std::vector<CalendarFilterOption> out;
        for (int i = 0; i < n; ++i) out.push_back({u"k%1"_s.arg(i), u"Name %1"_s.arg(i), detail ? u"n%1@x.io"_s.arg(i) : QString()});
        return out;
    };
    // An option with a detail line is 52 high and one without is 40: 4 × 52 = 208 and 3 × 40 =
    // 120. Six with details would need 312, but the list stops at 260 and scrolls from there.
    QCOMPARE(calendarFilterListHeight(options(4, true)), 208);
    QCOMPARE(calendarFilterListHeight(options(6, true)), 260);
    QCOMPARE(calendarFilterListHeight(options(3, false)), 120);
    std::vector<CalendarFilterOption> people{{u"unassigned"_s, u"Unassigned"_s, QString()},
                                             {u"other_assignees"_s, u"Other people (not me)"_s, u"Assigned to others"_s},
                                             {u"p1"_s, u"Dez"_s, u"dez@corp.io"_s}};
    // No label or detail contains "zzz", yet with the flag set the two fixed choices, unassigned
    // and other people, stay in the list. Without it a search can empty the list, as in the group
    // filter.
    QCOMPARE(int(calendarVisibleOptions(people, u"zzz"_s, true).size()), 2);
    QCOMPARE(int(calendarVisibleOptions(people, u"zzz"_s, false).size()), 0);
    // The detail is searched too.
    QCOMPARE(calendarVisibleOptions(people, u"CORP"_s, true).back().key, u"p1"_s);
}

// The agenda keeps what is still to be done: open tasks from any past day and those due from today
// to the end of the scope. The items include a completed past one, an undated one and one whose
// due text is cut short.
void TestCalendarScreen::agendaSelection() {
    const std::vector<CalendarItem> items = calItems({
        calRow(u"later"_s, u"2025-06-12"_s),
        calRow(u"done-yesterday"_s, u"2025-03-11"_s, {{"status", "completed"}}),
        calRow(u"late"_s, u"2025-03-11"_s),
        calRow(u"undated"_s, QString()),
        calRow(u"short"_s, u"2025-03"_s),
    });
    // The past but open "late" stays and "done-yesterday" goes. The result is sorted by date,
    // since "later" was given first.
    QCOMPARE(idsOf(calendarAgendaItems(items, u"all"_s, false, kToday)), QStringList({"late", "later"}));
    // "short" has a due text but no day can be read from it, so it is listed with the undated
    // tasks and is not lost from both lists.
    QCOMPARE(idsOf(calendarAgendaItems(items, u"undated"_s, false, kToday)), QStringList({"undated", "short"}));
    // Inside a focus board every item is listed, the undated first.
    QCOMPARE(idsOf(calendarAgendaItems(items, u"all"_s, true, kToday)).front(), u"undated"_s);
    const std::vector<CalendarItem> week = calItems({calRow(u"sun"_s, u"2025-03-16"_s), calRow(u"mon"_s, u"2025-03-17"_s)});
    // A week ends on its Sunday. When today is Sunday the 16th the scope is that one day, and
    // Monday the 17th already belongs to the next week.
    QCOMPARE(idsOf(calendarAgendaItems(week, u"week"_s, false, QDate(2025, 3, 16))), QStringList({"sun"}));
    // Seen from Monday the 10th the scope reaches the same Sunday, so the result does not change
    // with the day of the week.
    QCOMPARE(idsOf(calendarAgendaItems(week, u"week"_s, false, QDate(2025, 3, 10))), QStringList({"sun"}));
    // A past day stays while not completed.
    QCOMPARE(idsOf(calendarAgendaItems(week, u"week"_s, false, QDate(2025, 3, 17))), QStringList({"sun", "mon"}));
    // Days that have something other than tasks come in as a separate list and are merged in date
    // order, so the 20th gets its place between the two task days.
    QCOMPARE(calendarAgendaDayKeys(calendarAgendaItems(items, u"all"_s, false, kToday), {u"2025-03-20"_s}, false),
             QStringList({"2025-03-11", "2025-03-20", "2025-06-12"}));
    // With the last argument set, the extra day is not taken over, and without items no day is
    // left.
    QCOMPARE(calendarAgendaDayKeys({}, {u"2025-03-20"_s}, true), QStringList());
}

// Fills cells up to and beyond what they can hold, first in the wide layout and then in the
// compact one, and reads back chips, "more" texts, dots and colours.
void TestCalendarScreen::monthCells() {
    CalendarRig rig;
    std::vector<Json> rows;
    // Adds n pending tasks to one day with ids made of the day and an index, such as
    // "2025-03-04-3"; the chip and dot names checked below are built from them.
    auto day = [&](const QString &key, int n) {
        for (int i = 0; i < n; ++i) rows.push_back(calRow(u"%1-%2"_s.arg(key).arg(i), key));
    };
    // A wide cell holds three chips, so three, four and nine tasks stand for a full cell, the
    // first overflow and a large one.
    day(u"2025-03-03"_s, 3);
    day(u"2025-03-04"_s, 4);
    day(u"2025-03-05"_s, 9);
    rows.push_back(calRow(u"bad"_s, u"2025-02-30"_s));
    // This one lands on 4 March as well, the day as written, which makes five tasks there.
    rows.push_back(calRow(u"zoned"_s, u"2025-03-04T10:00:00+05:00"_s));
    rig.setItems(rows);
    rig.make(1300);
    QCOMPARE(rig.chips(u"2025-03-03"_s), 3);
    QCOMPARE(rig.cell(u"2025-03-03"_s)->moreText(), QString());
    QCOMPARE(rig.chips(u"2025-03-04"_s), 3);
    // Five tasks less three chips leave two.
    QCOMPARE(rig.cell(u"2025-03-04"_s)->moreText(), u"+2 more"_s);
    // The dots stand for the tasks that got no chip, in their order: the fourth of the series and
    // the zoned one.
    QCOMPARE(rig.cell(u"2025-03-04"_s)->dotIds(), QStringList({"calendar-month-more-dot-2025-03-04-3", "calendar-month-more-dot-zoned"}));
    QCOMPARE(rig.chips(u"2025-03-05"_s), 3);
    QCOMPARE(rig.cell(u"2025-03-05"_s)->moreText(), u"+6 more"_s);
    // Six tasks are left over, but a cell draws no more than four dots; the "+6 more" text still
    // counts them all.
    QCOMPARE(rig.cell(u"2025-03-05"_s)->dotIds().size(), 4);
    // February 30 is on no day of the grid.
    QVERIFY(!rig.find(u"calendar-month-chip-bad"_s));
    QCOMPARE(rig.screen->findChildren<CalendarMonthCell *>().size(), 42);
    // An overdue item without custom status shows "Overdue" in red; a completed one stays green.
    auto *chip = rig.find<CalendarMonthChip>(u"calendar-month-chip-2025-03-03-0"_s);
    // All tasks of 3 March are pending, and the tooltip says "Overdue" because the day has passed.
    QCOMPARE(chip->tooltipText(), u"Task 2025-03-03-0 · Overdue"_s);
    rig.setItems({calRow(u"done"_s, u"2025-03-03"_s, {{"status", "completed"}}),
                  calRow(u"custom"_s, u"2025-03-03"_s, {{"customStatusId", "cs-review"},
                                                       {"customStatus", {{"id", "cs-review"}, {"name", "Review"}, {"category", "pending"},
                                                                         {"color", "#3366CC"}, {"userId", "demo-user"}}}})});
    // The first item is past its date but completed, so it keeps the green of its status and is
    // not flagged.
    const CalendarVisual done = rig.screen->_visualOf(rig.controller.calendarItems()[0]);
    QCOMPARE(done.visual.color, QColor(0xFF2F8F5B));
    QVERIFY(!done.overdue);
    const CalendarVisual custom = rig.screen->_visualOf(rig.controller.calendarItems()[1]);
    // With a custom status the task is still flagged overdue, while its name and colour stay those
    // the user gave; the flag alone carries the lateness.
    QVERIFY(custom.overdue);
    QCOMPARE(custom.visual.name, u"Review"_s);
    QCOMPARE(custom.visual.color, QColor(0x33, 0x66, 0xCC));
    // Compact cells: three dots and "+6".
    rows.clear();
    day(u"2025-03-05"_s, 9);
    rig.setItems(rows);
    // One pixel under 640, the width from which cells are no longer compact.
    rig.make(639);
    QVERIFY(rig.cell(u"2025-03-05"_s)->inputs().compact);
    QCOMPARE(rig.cell(u"2025-03-05"_s)->moreText(), u"+6"_s);
    // A compact cell has no chips: three dots stand for the first three tasks and "+6" for the
    // rest of the nine.
    QCOMPARE(rig.cell(u"2025-03-05"_s)->dotIds().size(), 3);
    // Dots carry no words, so the cell's accessible description has to name the tasks and their
    // states.
    QVERIFY(rig.cell(u"2025-03-05"_s)->accessibleDescription().startsWith(u"Task 2025-03-05-0: Overdue, "_s));
}

// Checks both layout breakpoints from each side. The embedded calendar is used because it has no
// margins, so the width passed in is the width the layout works with.
void TestCalendarScreen::widths() {
    CalendarRig rig;
    rig.setItems({calRow(u"task-1"_s, u"2025-03-12"_s)});
    // 639 and 640 lie around the change of the cell height, 1023 and 1024 around the day panel's
    // move from below the grid to its side.
    for (const int width : {639, 640, 1023, 1024}) {
        CalendarScreen *screen = rig.embedded(width);
        auto *grid = rig.find(u"calendar-month-grid"_s);
        auto *panelWidget = rig.find<DragTarget>(u"calendar-drop-panel-2025-03-12"_s)->widget();
        QVERIFY(grid && panelWidget);
        // Equal tops mean that the panel stands beside the grid; below it, the panel would start
        // further down.
        const bool beside = panelWidget->mapTo(screen, QPoint()).y() == grid->mapTo(screen, QPoint()).y();
        QCOMPARE(beside, width >= 1024);
        if (beside) QCOMPARE(panelWidget->width(), 320);
        // The cell height follows the width alone, not the number of tasks in the cell.
        QCOMPARE(rig.cell(u"2025-03-12"_s)->height(), width < 640 ? 58 : 120);
    }
}

// The rows cover the page in each of its layouts and the embedded calendar, since each could
// settle its first width in a different way.
void TestCalendarScreen::buildsOnceWhenShown_data() {
    QTest::addColumn<bool>("embedded");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("compact");
    QTest::newRow("page, wide") << false << 1300 << false;
    QTest::newRow("page, medium") << false << 900 << false;
    QTest::newRow("page, narrow") << false << 600 << true;
    QTest::newRow("focus board, wide") << true << 1300 << false;
}

// A screen made inside a box of its final width and then shown builds its content once, at that
// width: the page's size before it is first shown is no width to build for.
void TestCalendarScreen::buildsOnceWhenShown() {
    QFETCH(bool, embedded);
    QFETCH(int, width);
    QFETCH(bool, compact);
    CalendarRig rig;
    rig.setItems({calRow(u"task-1"_s, u"2025-03-12"_s)});
    // The parent has its final size and is shown before the screen exists, as when a page is put
    // into a frame that is already on screen. The root owns the box, and the box the screen.
    auto *box = new QWidget(rig.env.root.get());
    box->setGeometry(0, 0, width, 1000);
    box->show();
    rig.env.settle();
    CalendarScreen::Inputs in;
    in.controller = &rig.controller;
    if (embedded) {
        in.groupId = u"group-1"_s;
        in.focusFilters = FocusFilters();
    }
    // The screen is not made with rig.make(), which calls rebuild() and would spoil the count.
    auto *screen = new CalendarScreen(std::move(in), box);
    screen->setGeometry(0, 0, width, 1000);
    screen->show();
    rig.env.settle();
    // A second build here would mean that content was first made for some other width and thrown
    // away.
    QCOMPARE(screen->builds(), 1);
    QCOMPARE(rig.cell(u"2025-03-12"_s)->inputs().compact, compact);
}

// A click on a grey day of the month before chooses that day but leaves the month where it is, so
// the grid does not jump under the mouse.
void TestCalendarScreen::previousMonthDay() {
    CalendarRig rig;
    rig.setItems({});
    rig.make(1300);
    // March 2025 begins on a Saturday: the grid opens on Monday 24 February.
    auto *cell = rig.cell(u"2025-02-24"_s);
    QVERIFY(cell);
    QVERIFY(!cell->inputs().inMonth);
    // With no tasks in the grid the point lies on the empty body of the cell, so the cell itself
    // takes the click.
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(40, 60));
    rig.env.settle();
    QCOMPARE(rig.screen->selectedDay(), QDate(2025, 2, 24));
    QCOMPARE(rig.screen->month(), QDate(2025, 3, 1));
    // The cell is looked up again, because choosing a day may make the grid anew and leave the
    // earlier pointer dangling.
    QVERIFY(rig.cell(u"2025-02-24"_s)->inputs().selected);
}

// The month grid from the keyboard: Tab stops at one day (the chosen one), the arrows walk the
// days and weeks without leaving the grid, Enter or Space chooses and the focus stays on the chosen
// day of the grid made anew; each day says its date, its tasks and whether it is today.
void TestCalendarScreen::monthGridKeyboard() {
    // Both tasks fall on one day and one of them is completed, to show that the spoken count
    // includes completed tasks.
    CalendarRig rig;
    rig.setItems({calRow(u"a"_s, u"2025-03-14"_s), calRow(u"b"_s, u"2025-03-14"_s, {{"status", "completed"}})});
    CalendarScreen *screen = rig.make(1300);
    // Keyboard focus works only in an active window, so the test waits for that before it sends
    // keys.
    rig.env.root->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.env.root.get()));
    // Reads what a screen reader would be told, as name, "|" and description. An empty text means
    // that the cell has no accessible interface.
    const auto spoken = [&](const QString &day) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(rig.cell(day));
        return face ? face->text(QAccessible::Name) + u'|' + face->text(QAccessible::Description) : QString();
    };
    QCOMPARE(spoken(u"2025-03-14"_s), u"Fri, March 14, 2 tasks|"_s);
    QCOMPARE(spoken(u"2025-03-12"_s), u"Wed, March 12, 0 tasks, today|selected"_s);
    QCOMPARE(spoken(u"2025-02-24"_s), u"Mon, February 24, 0 tasks|"_s);
    // Lists the visible cells that Tab can reach. There must be exactly one, or a keyboard user
    // would have to tab through 42 days to get past the grid.
    const auto tabStops = [&] {
        QStringList out;
        for (CalendarMonthCell *cell : screen->findChildren<CalendarMonthCell *>())
            if (cell->isVisible() && (cell->focusPolicy() & Qt::TabFocus)) out << cell->objectName();
        return out;
    };
    QCOMPARE(tabStops(), QStringList{u"calendar-month-day-2025-03-12"_s});

    // The reason matters: focus that arrives by Tab shows the focus ring, which is checked further
    // down.
    rig.cell(u"2025-03-12"_s)->setFocus(Qt::TabFocusReason);
    // Sends the key to whatever has the focus at that moment, since each step moves it, and
    // returns the day that has it afterwards. mid(19) cuts off "calendar-month-day-", which is 19
    // characters long.
    const auto key = [&](Qt::Key k) {
        QTest::keyClick(QApplication::focusWidget(), k);
        rig.env.settle();
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().mid(19) : QString();
    };
    struct Step {
        Qt::Key key;
        const char *focused;
    };
    // A walk over the grid, its first day (24 February) and its last (6 April) included.
    const Step walk[] = {{Qt::Key_Right, "2025-03-13"}, {Qt::Key_Down, "2025-03-20"}, {Qt::Key_Left, "2025-03-19"},
                         {Qt::Key_Up, "2025-03-12"},    {Qt::Key_Up, "2025-03-05"},   {Qt::Key_Up, "2025-02-26"},
                         {Qt::Key_Up, "2025-02-26"},    {Qt::Key_Left, "2025-02-25"}, {Qt::Key_Left, "2025-02-24"},
                         {Qt::Key_Left, "2025-02-24"}};
    // Up from 5 March reaches 26 February in the top row; a second Up would leave the grid and
    // does nothing. Left stops in the same way on the 24th, the first cell.
    for (const Step &step : walk) QCOMPARE(key(step.key), QString::fromLatin1(step.focused));
    // The arrows moved the focus only; the chosen day is still today.
    QCOMPARE(screen->selectedDay(), kToday);
    QVERIFY(static_cast<CalendarMonthCell *>(QApplication::focusWidget())->pressState().focusVisible);

    // Enter chooses a day of the month before; the focus stays on it, with its ring, in the new grid.
    QCOMPARE(key(Qt::Key_Return), u"2025-02-24"_s);
    QCOMPARE(screen->selectedDay(), QDate(2025, 2, 24));
    QCOMPARE(screen->month(), QDate(2025, 3, 1));
    auto *chosen = rig.cell(u"2025-02-24"_s);
    // `chosen` was looked up after the key, so this proves that the focus is on the cell now in
    // the grid.
    QCOMPARE(QApplication::focusWidget(), chosen);
    QVERIFY(chosen->inputs().selected);
    QVERIFY(chosen->pressState().focusVisible);
    // The one tab stop has moved along with the chosen day.
    QCOMPARE(tabStops(), QStringList{u"calendar-month-day-2025-02-24"_s});

    // Space as well, down to the grid's last day and past it.
    for (int i = 0; i < 5; ++i) key(Qt::Key_Down);
    // From 24 February five steps down lead to 31 March in the last row. The sixth would be 7
    // April, outside the grid, so the focus stays.
    QCOMPARE(key(Qt::Key_Down), u"2025-03-31"_s);
    for (int i = 0; i < 5; ++i) key(Qt::Key_Right);
    // Five steps right of 31 March is 5 April, and this sixth one is 6 April, the last cell. The
    // next Right and Down must both leave it there.
    QCOMPARE(key(Qt::Key_Right), u"2025-04-06"_s);
    QCOMPARE(key(Qt::Key_Right), u"2025-04-06"_s);
    QCOMPARE(key(Qt::Key_Down), u"2025-04-06"_s);
    QCOMPARE(key(Qt::Key_Space), u"2025-04-06"_s);
    QCOMPARE(screen->selectedDay(), QDate(2025, 4, 6));
    // The day is described as selected but not as today, which are two separate facts.
    QCOMPARE(spoken(u"2025-04-06"_s), u"Sun, April 6, 0 tasks|selected"_s);
}

// Sets every kind of choice away from its default, starts a new session and checks which ones fall
// back. Filters, search and folded groups belong to the user who made them and are emptied; mode,
// scope, month and day stay.
void TestCalendarScreen::sessionReset() {
    CalendarRig rig;
    rig.setItems({calRow(u"task-1"_s, u"2025-03-12"_s, {{"groupId", "group-1"}})});
    CalendarScreen *screen = rig.make(1300);
    // The search field and the query in use are set separately, because the reset has to empty
    // both.
    screen->searchController()->setText(u"task"_s);
    screen->setQuery(u"task"_s);
    screen->setStatusFilter(u"pending"_s);
    screen->setGroupFilter({u"group-1"_s});
    screen->changePeopleFilter({u"other_assignees"_s});
    // Asking for other people's tasks has switched "For me" off, so the reset has something to
    // restore.
    QVERIFY(!screen->mineOnly());
    screen->toggleGroup(u"fold"_s);
    screen->chooseMode(u"week"_s);
    screen->setScope(u"week"_s);
    // Choosing a day in this way also moves the month, here to April.
    screen->selectWeekDay(QDate(2025, 4, 9));
    QCOMPARE(screen->query(), u"task"_s);
    // The screen learns of a new session by comparing epochs when it is notified; raising the
    // number alone would change nothing on screen.
    ++rig.controller.m_session.sessionEpoch;
    rig.controller.notifyListeners();
    rig.env.settle();
    QVERIFY(screen->mineOnly());
    QCOMPARE(screen->query(), QString());
    QCOMPARE(screen->statusFilter(), u"all"_s);
    QVERIFY(screen->groupFilter().isEmpty());
    QVERIFY(screen->peopleFilter().isEmpty());
    QVERIFY(screen->collapsedGroups().isEmpty());
    QCOMPARE(screen->searchController()->text(), QString());
    // From here on the checks are for what the reset must leave untouched.
    QCOMPARE(screen->mode(), u"week"_s);
    QCOMPARE(screen->scope(), u"week"_s);
    QCOMPARE(screen->month(), QDate(2025, 4, 1));
    QCOMPARE(screen->selectedDay(), QDate(2025, 4, 9));
}

// Works the filters as a user does, through the popover's rows and the toolbar, and compares the
// screen's filter state with the summary texts.
void TestCalendarScreen::toolbarAndPopover() {
    CalendarRig rig;
    // One person has a name and an e-mail address, the other an empty name, so that the list has
    // to fall back to the address.
    Json dez = {{"id", "dez"}, {"name", "Dez Ruiz"}, {"email", "dez@corp.io"}};
    Json mail = {{"id", "m"}, {"name", ""}, {"email", "only@mail.io"}};
    rig.setItems({calRow(u"task-1"_s, u"2025-03-12"_s, {{"groupId", "group-1"}, {"assigneeUserIds", Json::array({"dez"})},
                                                        {"assignees", Json::array({dez})}}),
                  calRow(u"task-2"_s, u"2025-03-12"_s, {{"assigneeUserIds", Json::array({"m"})}, {"assignees", Json::array({mail})}})});
    CalendarScreen *screen = rig.make(1300);
    auto *toolbar = rig.find<CalendarFilterToolbar>(u"calendar-toolbar"_s);
    QVERIFY(toolbar);
    CalendarMultiFilter *groups = toolbar->groupFilter();
    CalendarMultiFilter *people = toolbar->peopleFilter();
    QCOMPARE(groups->summary(), u"All groups"_s);
    QCOMPARE(people->summary(), u"All assignees"_s);
    // Only groups an item uses are offered, after "No group".
    QCOMPARE(int(groups->options().size()), 2);
    QCOMPARE(groups->options()[1].key, u"group-1"_s);
    // A person without a name is listed under the email.
    QCOMPARE(people->options().back().label, u"only@mail.io"_s);
    people->toggle();
    rig.env.settle();
    QVERIFY(people->popoverOpen());
    // No person matches, but the two fixed choices stay on offer while dez disappears.
    people->search()->setText(u"nobody"_s);
    rig.env.settle();
    QVERIFY(rig.find(u"calendar-filter-option-unassigned"_s));
    QVERIFY(rig.find(u"calendar-filter-option-other_assignees"_s));
    QVERIFY(!rig.find(u"calendar-filter-option-dez"_s));
    // "corp" occurs only in the e-mail address, so this finds a person by the second line of the
    // option.
    people->search()->setText(u"corp"_s);
    rig.env.settle();
    auto *row = rig.find<CalendarMultiFilter::FilterRow>(u"calendar-filter-option-dez"_s);
    QVERIFY(row);
    row->activate();
    rig.env.settle();
    QCOMPARE(screen->peopleFilter(), QSet<QString>({u"dez"_s}));
    // Picking a single person can be combined with "For me", so that stays on.
    QVERIFY(screen->mineOnly());
    QCOMPARE(people->summary(), u"Dez Ruiz"_s);
    // The popover stays open after a choice, so several people can be picked in one go.
    QVERIFY(people->popoverOpen());
    rig.find<CalendarMultiFilter::FilterRow>(u"calendar-filter-option-other_assignees"_s)->activate();
    rig.env.settle();
    // "Other people" and "For me" would exclude each other, so the first switches the second off.
    QVERIFY(!screen->mineOnly());
    rig.find<CalendarMultiFilter::FilterRow>(u"calendar-filter-option-unassigned"_s)->activate();
    rig.env.settle();
    // One choice is summed up by its name, several by their number: dez, other people and
    // unassigned make three.
    QCOMPARE(people->summary(), u"3 selected"_s);
    // The row for all takes the three choices back at once.
    rig.find<MvPressable>(u"calendar-filter-all"_s)->activate();
    rig.env.settle();
    QVERIFY(screen->peopleFilter().isEmpty());
    people->toggle();
    rig.env.settle();
    QVERIFY(!people->popoverOpen());
    // The group filter shows "No results" for a search that matches nothing; reopening starts empty.
    groups->toggle();
    rig.env.settle();
    groups->search()->setText(u"zzz"_s);
    rig.env.settle();
    QVERIFY(rig.find(u"calendar-filter-empty"_s)->isVisible());
    groups->toggle();
    rig.env.settle();
    groups->toggle();
    rig.env.settle();
    // The search text does not outlive the popover; otherwise a reopened list could look empty for
    // no visible reason.
    QCOMPARE(groups->search()->text(), QString());
    // With the search gone both options are back, without detail lines: 2 × 40.
    QCOMPARE(groups->optionList()->height(), 80);
    groups->toggle();
    rig.env.settle();
    // "Everyone" and "Clear": the first empties the people, the second every filter but "For me".
    screen->changePeopleFilter({u"dez"_s});
    // Choosing everyone drops the people filter too, since a person left in it would still narrow
    // the list.
    screen->chooseMine(false);
    QVERIFY(screen->peopleFilter().isEmpty());
    screen->setStatusFilter(u"overdue"_s);
    QVERIFY(toolbar->_statusChip(u"overdue"_s)->selected());
    screen->searchController()->setText(u"x"_s);
    screen->setScope(u"week"_s);
    toolbar->clearButton()->activate();
    rig.env.settle();
    QCOMPARE(screen->statusFilter(), u"all"_s);
    // The field's text was set just before, and clearing must leave no query from it behind.
    QCOMPARE(screen->query(), QString());
    QVERIFY(!screen->mineOnly());
    // The agenda's scope is a choice of view and not a filter, so "Clear" leaves it alone.
    QCOMPARE(screen->scope(), u"week"_s);
}

// The label of a day in the strip has to say in words what the strip shows by colour: the date,
// the number of tasks and the number in each state.
void TestCalendarScreen::weekStrip() {
    CalendarRig rig;
    // The 14th lies ahead, so its tasks keep their status; the 10th is past, so its two open tasks
    // count as overdue whether pending or in progress. States with no task are left out of the
    // label.
    rig.setItems({calRow(u"f1"_s, u"2025-03-14"_s), calRow(u"f2"_s, u"2025-03-14"_s, {{"status", "in_progress"}}),
                  calRow(u"f3"_s, u"2025-03-14"_s),
                  calRow(u"p1"_s, u"2025-03-10"_s, {{"status", "completed"}}), calRow(u"p2"_s, u"2025-03-10"_s),
                  calRow(u"p3"_s, u"2025-03-10"_s, {{"status", "in_progress"}})});
    CalendarScreen *screen = rig.make(1300);
    screen->chooseMode(u"week"_s);
    rig.env.settle();
    QCOMPARE(rig.find<MvPressable>(u"calendar-week-day-2025-03-14"_s)->semanticsLabel(),
             u"Fri, March 14, 3 tasks (2 Pending, 1 In progress)"_s);
    QCOMPARE(rig.find<MvPressable>(u"calendar-week-day-2025-03-10"_s)->semanticsLabel(),
             u"Mon, March 10, 3 tasks (1 Completed, 2 Overdue)"_s);
    // A day without tasks has no list of states in brackets, and today is named as such.
    QCOMPARE(rig.find<MvPressable>(u"calendar-week-day-2025-03-12"_s)->semanticsLabel(), u"Wed, March 12, 0 tasks, today"_s);
    // The day panel of an empty day in week mode: the block with the date icon.
    QVERIFY(rig.find(u"calendar-day-empty-block"_s));
    // A tap on a day of the next month moves the month too.
    screen->selectWeekDay(QDate(2025, 3, 31));
    // The week that starts on Monday 31 March includes 2 April, so a day of another month can be
    // tapped without turning the page.
    rig.find<MvPressable>(u"calendar-week-day-2025-04-02"_s)->activate();
    rig.env.settle();
    QCOMPARE(screen->selectedDay(), QDate(2025, 4, 2));
    // This is unlike a grey day of the month grid, which leaves the month as it is.
    QCOMPARE(screen->month(), QDate(2025, 4, 1));
}

// With grouping on, the day panel lists tasks under their assignees. The test checks the order of
// the groups, then that a fold holds for one person on one day and survives the grouping being
// switched off and on.
void TestCalendarScreen::groupedPanel() {
    CalendarRig rig;
    // Set before the screen is made, so its first build is already grouped.
    rig.controller.m_prefs.calendarGroupByAssignee = true;
    Json dez = {{"id", "dez"}, {"name", "Dez"}, {"email", "dez@corp.io"}};
    Json me = {{"id", "demo-user"}, {"name", "Demo"}, {"email", ""}};
    // Makes a task that the demo user and dez share, so each one must show up in two groups.
    auto assigned = [&](const char *id, const char *day, Json extra = Json::object()) {
        Json row = calRow(QString::fromLatin1(id), QString::fromLatin1(day),
                          {{"assigneeUserIds", Json::array({"demo-user", "dez"})}, {"assignees", Json::array({me, dez})}});
        for (auto &[k, v] : extra.items()) row[k] = v;
        return row;
    };
    rig.setItems({assigned("task-1", "2025-03-10"), assigned("task-2", "2025-03-10", {{"status", "completed"}}),
                  assigned("task-4", "2025-03-11")});
    CalendarScreen *screen = rig.make(1300);
    screen->selectMonthDay(QDate(2025, 3, 10));
    rig.env.settle();
    auto *own = rig.find<MvPressable>(u"calendar-assignee-2025-03-10-demo-user"_s);
    auto *other = rig.find<MvPressable>(u"calendar-assignee-2025-03-10-dez"_s);
    QVERIFY(own && other);
    // The user's own group stands above the others; by name alone "Demo" would come after "Dez" in
    // neither case, so the position is measured and not read from a list.
    QVERIFY(own->mapTo(screen, QPoint()).y() < other->mapTo(screen, QPoint()).y());
    // The label says what activating the header will do, followed by the counts: task-2 is
    // completed and task-1, due on the 10th, is overdue.
    QCOMPARE(other->semanticsLabel(), u"Collapse tasks for Dez: 1 completed, 1 overdue"_s);
    // A task of two people is listed in both groups.
    QCOMPARE(screen->findChildren<QWidget *>(u"calendar-row-task-1-overdue"_s).size(), 2);
    other->activate();
    rig.env.settle();
    QCOMPARE(rig.find<MvPressable>(u"calendar-assignee-2025-03-10-dez"_s)->semanticsLabel(),
             u"Expand tasks for Dez: 1 completed, 1 overdue"_s);
    // Folding dez's group removes his copy of the row; the one in the user's group stays.
    QCOMPARE(screen->findChildren<QWidget *>(u"calendar-row-task-1-overdue"_s).size(), 1);
    // The fold belongs to that day and to the workspace calendar.
    screen->selectMonthDay(QDate(2025, 3, 11));
    rig.env.settle();
    QVERIFY(rig.find<MvPressable>(u"calendar-assignee-2025-03-11-dez"_s)->semanticsLabel().startsWith(u"Collapse"_s));
    // The fold is remembered under a key that includes the day, which is why the same person is
    // open on the 11th.
    QVERIFY(screen->collapsedGroups().contains(calendarCollapseKey(u"demo-user"_s, u"calendar"_s, u"2025-03-10"_s, u"dez"_s)));
    // Off and on again keeps the fold.
    rig.controller.m_prefs.calendarGroupByAssignee = false;
    // The preference was written directly and nobody was notified, so the screen has to be told to
    // build again.
    screen->rebuild();
    rig.env.settle();
    QVERIFY(!rig.find(u"calendar-assignee-2025-03-11-dez"_s));
    rig.controller.m_prefs.calendarGroupByAssignee = true;
    // Choosing the day brings its panel back with the grouping on again. The check follows without
    // settling, so the panel must be complete when this call returns.
    screen->selectMonthDay(QDate(2025, 3, 10));
    QVERIFY(rig.find<MvPressable>(u"calendar-assignee-2025-03-10-dez"_s)->semanticsLabel().startsWith(u"Expand"_s));
}

// Drags a task onto a day and expects the schedule dialog to open with that day filled in: the
// drop proposes a date and does not change the task by itself.
void TestCalendarScreen::dragToSchedule() {
    CalendarRig rig;
    // The two tasks differ in canEdit alone, so the missing grip on the second can have no other
    // cause.
    rig.setItems({calRow(u"task-1"_s, u"2025-03-12"_s), calRow(u"task-2"_s, u"2025-03-12"_s, {{"canEdit", false}})});
    CalendarScreen *screen = rig.make(1300);
    // An item that may not be edited has neither grip nor schedule button.
    QVERIFY(!rig.find(u"calendar-drag-task-2"_s));
    QVERIFY(!rig.find(u"calendar-schedule-task-2"_s));
    QVERIFY(rig.find(u"calendar-schedule-task-1"_s));
    auto *grip = rig.find(u"calendar-drag-task-1"_s);
    QVERIFY(grip);
    // Plays a whole drag without the mouse: begins at the grip, moves to the middle of the target
    // and drops. Returns whether the session had picked the target with that name.
    auto dropOn = [&](const QString &target) {
        DragSession *session = DragKit::of(grip).begin(grip, {QString::fromLatin1(kCalendarDragKind),
                                                               QVariant::fromValue(*screen->dragFor(rig.controller.calendarItems()[0]))},
                                                        grip->mapToGlobal(QPoint(4, 4)));
        QWidget *widget = rig.find<DragTarget>(target)->widget();
        session->move(widget->mapToGlobal(widget->rect().center()));
        // Read before drop(), which ends the session.
        const bool accepted = session->target() && session->target()->objectName() == target;
        session->drop();
        rig.env.settle();
        return accepted;
    };
    // A grey day of the next month proposes that day.
    QVERIFY(dropOn(u"calendar-drop-month-2025-04-02"_s));
    auto *dialog = rig.find<TaskScheduleDialog>(QString());
    // The dialog may open some turns of the event loop later, so the test settles up to 50 times
    // and stops as soon as it is there.
    for (int i = 0; i < 50 && !(dialog = rig.env.root->findChild<TaskScheduleDialog *>()); ++i) rig.env.settle();
    QVERIFY(dialog);
    // The dialog exists before its content has loaded; its date text is read after that.
    for (int i = 0; i < 50 && !dialog->loaded(); ++i) rig.env.settle();
    // 2 April, with the day written first.
    QCOMPARE(dialog->dateText()->text(), u"02/04/2025"_s);
    // The month on show does not follow the drop.
    QCOMPARE(screen->month(), QDate(2025, 3, 1));
}

// Goes through the cases in which a drag leads to nothing: no connection, a session that changed
// under way, and a section that stands for no day.
void TestCalendarScreen::dragRefused() {
    CalendarRig rig;
    rig.setItems({calRow(u"task-1"_s, u"2025-03-05"_s)});
    CalendarScreen *screen = rig.make(1300);
    // The drag remembers the session it was made in and is used again below, after that session
    // has ended. The optional is read without a check, which holds because the task can be edited.
    const CalendarDrag drag = *screen->dragFor(rig.controller.calendarItems()[0]);
    QVERIFY(screen->_canSchedule(drag));
    // The panel stands for the selected day, whatever day the task had.
    auto *panel = rig.find<DragTarget>(u"calendar-drop-panel-2025-03-12"_s);
    // The task is due on the 5th and the panel shows the 12th, so dropping it there is a real
    // change of date.
    QVERIFY(panel->accepts({QString::fromLatin1(kCalendarDragKind), QVariant::fromValue(drag)}, QPoint()));
    // Offline: a toast and no dialog.
    rig.controller.m_sync.offline = true;
    // Calls the target directly, so being offline is dealt with at the drop and not by refusing
    // the drag beforehand.
    panel->onDrop({QString::fromLatin1(kCalendarDragKind), QVariant::fromValue(drag)}, QPoint());
    rig.env.settle();
    // The missing dialog and the toast are checked together, so the drop must neither go ahead nor
    // fail in silence.
    QVERIFY(!rig.env.root->findChild<TaskScheduleDialog *>());
    QVERIFY(MvToast::current(rig.env.root.get()));
    QCOMPARE(MvToast::current(rig.env.root.get())->message(), u"Connect to the internet to schedule tasks."_s);
    rig.controller.m_sync.offline = false;
    // A new session during the drag: every target refuses it.
    screen->selectMonthDay(QDate(2025, 3, 5));
    rig.env.settle();
    auto *grip = rig.find(u"calendar-drag-task-1"_s);
    DragSession *session = DragKit::of(grip).begin(grip, {QString::fromLatin1(kCalendarDragKind), QVariant::fromValue(drag)},
                                                    grip->mapToGlobal(QPoint(4, 4)));
    // The epoch is raised without a notification, so the screen has not reset itself: the targets
    // have to compare the drag's session on their own.
    ++rig.controller.m_session.sessionEpoch;
    QWidget *cell = rig.find<DragTarget>(u"calendar-drop-month-2025-03-20"_s)->widget();
    session->move(cell->mapToGlobal(cell->rect().center()));
    // Over a valid cell and still without a target, which is how a refusal looks to the session.
    QVERIFY(!session->target());
    session->cancel();
    QVERIFY(!screen->_canSchedule(drag));
    rig.env.settle();
    // The section of undated tasks is no drop target.
    screen->chooseMode(u"agenda"_s);
    screen->setScope(u"undated"_s);
    rig.setItems({calRow(u"task-1"_s, QString())});
    QVERIFY(rig.find(u"calendar-agenda-day-undated"_s));
    // Only direct children are searched, so a target belonging to something nested deeper would
    // not count against the section.
    QVERIFY(!rig.find(u"calendar-agenda-day-undated"_s)->findChild<DragTarget *>(QString(), Qt::FindDirectChildrenOnly));
    // A section without a day would give a target name that ends after the dash; no such target
    // may exist.
    QVERIFY(!rig.find<DragTarget>(u"calendar-drop-agenda-"_s));
}

// Follows the agenda's selection and the edges of its rows, then steps the period across a month's
// end and a year's end.
void TestCalendarScreen::agendaAndPeriod() {
    CalendarRig rig;
    // Of the two tasks from yesterday the completed one is dropped, so with the one in June the
    // count is 2.
    rig.setItems({calRow(u"task-1"_s, u"2025-03-11"_s), calRow(u"task-2"_s, u"2025-03-11"_s, {{"status", "completed"}}),
                  calRow(u"task-4"_s, u"2025-06-12"_s)});
    CalendarScreen *screen = rig.make(1300);
    screen->chooseMode(u"agenda"_s);
    rig.env.settle();
    QCOMPARE(rig.find<MvTextLabel>(u"calendar-agenda-count"_s)->text(), u"2 tasks in this selection"_s);
    QVERIFY(rig.find<DragTarget>(u"calendar-drop-agenda-2025-03-11"_s));
    QVERIFY(rig.find(u"calendar-row-task-1-overdue"_s));
    QVERIFY(!rig.find(u"calendar-row-task-2-completed"_s));
    QVERIFY(rig.find(u"calendar-status-chip-task-1"_s));
    // The agenda's titles and scope chips, and the period row's navigation and grouping switch,
    // stand at either end of their rows.
    const auto rightEdgeIn = [&rig](const QString &name, QWidget *row) {
        // The right edge measured in the row's own coordinates. A missing widget gives -1, so a
        // wrong name fails the comparison instead of crashing.
        QWidget *widget = rig.find(name);
        return widget ? widget->mapTo(row, QPoint(widget->width(), 0)).x() : -1;
    };
    QWidget *agenda = rig.find(u"calendar-agenda"_s);
    // The scope chips end 14 short of the agenda's edge, while the period row's switch below ends
    // exactly at its own.
    QCOMPARE(rightEdgeIn(u"calendar-scope-undated"_s, agenda), agenda->width() - 14);
    QWidget *period = rig.find(u"calendar-period-row"_s);
    QCOMPARE(rightEdgeIn(u"calendar-grouping"_s, period), period->width());
    screen->setScope(u"undated"_s);
    rig.env.settle();
    // An empty selection still shows its count, together with the empty block.
    QCOMPARE(rig.find<MvTextLabel>(u"calendar-agenda-count"_s)->text(), u"0 tasks in this selection"_s);
    QVERIFY(rig.find(u"calendar-agenda-empty"_s));
    // "Next month" from 31 January; "Next week" from 28 December.
    screen->chooseMode(u"month"_s);
    // selectWeekDay is used in month mode because it moves the month as well, here back to
    // January.
    screen->selectWeekDay(QDate(2025, 1, 31));
    rig.env.settle();
    rig.find<MvPressable>(u"calendar-next"_s)->activate();
    rig.env.settle();
    // February has no 31st. Going on chooses the first of the next month, so no day has to be cut
    // short and no month is skipped.
    QCOMPARE(screen->month(), QDate(2025, 2, 1));
    QCOMPARE(screen->selectedDay(), QDate(2025, 2, 1));
    QCOMPARE(rig.find<MvTextLabel>(u"calendar-period-title"_s)->text(), u"February 2025"_s);
    screen->chooseMode(u"week"_s);
    // 28 December 2025 is a Sunday, so its week ends in the old year and the next one crosses into
    // the new.
    screen->selectWeekDay(QDate(2025, 12, 28));
    rig.env.settle();
    rig.find<MvPressable>(u"calendar-next"_s)->activate();
    rig.env.settle();
    // In week mode the step is seven days and the weekday stays: Sunday to Sunday. The month
    // follows the chosen day into January.
    QCOMPARE(screen->selectedDay(), QDate(2026, 1, 4));
    QCOMPARE(screen->month(), QDate(2026, 1, 1));
    // The title gives one year, that of the week's Sunday, although the week begins in 2025.
    QCOMPARE(rig.find<MvTextLabel>(u"calendar-period-title"_s)->text(), u"Dec 29 – Jan 4, 2026"_s);
    rig.find<MvPressable>(u"calendar-today"_s)->activate();
    QCOMPARE(screen->selectedDay(), kToday);
}

// When the choice to group by assignee cannot be stored, a message appears and the setting stays
// off; the next successful try removes the message.
void TestCalendarScreen::groupingFailure() {
    CalendarRig rig;
    rig.setItems({});
    CalendarScreen *screen = rig.make(1300);
    // With nobody signed in the choice cannot be stored.
    const std::optional<ZidurezUser> user = rig.controller.m_session.user;
    rig.controller.m_session.user.reset();
    // Nothing waits for the result here; settle() gives the work time to finish before the checks.
    detach(screen->chooseGrouping(true));
    rig.env.settle();
    QCOMPARE(screen->viewMessage().value_or(QString()), u"Couldn't save the view."_s);
    QVERIFY(rig.find(u"calendar-view-message"_s));
    // A choice that was not saved must not look as if it were in force.
    QVERIFY(!rig.controller.calendarGroupByAssignee());
    // The same user is put back, so the second try differs from the first in nothing else.
    rig.controller.m_session.user = user;
    detach(screen->chooseGrouping(true));
    rig.env.settle();
    QVERIFY(!screen->viewMessage());
    QVERIFY(!rig.find(u"calendar-view-message"_s));
    QVERIFY(rig.controller.calendarGroupByAssignee());
}

// A teammate's change of a task redoes the days that show it, in the month and in the day panel,
// and nothing when no day on screen shows it; the day chosen, the keyboard on it and the page's
// scroll stay; what is shown then is what a whole build shows.
void TestCalendarScreen::teammatesChangesRedoOnlyTheirDays() {
    // The tasks go in through setTasks, because teammateChanges looks each one up in the
    // controller's task list.
    CalendarRig rig;
    rig.setTasks({calRow(u"a"_s, u"2025-03-10"_s), calRow(u"b"_s, u"2025-03-13"_s), calRow(u"c"_s, u"2025-03-13"_s),
                  calRow(u"far"_s, u"2025-07-01"_s)});
    CalendarScreen *screen = rig.make(1300);
    // A real click both chooses the day and gives its cell the keyboard focus, the two things the
    // updates must not disturb.
    rig.click(rig.cell(u"2025-03-13"_s));
    QCOMPARE(screen->selectedDay(), QDate(2025, 3, 13));
    QVERIFY(rig.cell(u"2025-03-13"_s)->hasFocus());
    // A lower screen makes the page scroll, which the check of the scroll position needs.
    screen->setGeometry(0, 0, 1300, 420);
    rig.env.settle();
    auto *bar = rig.find<QScrollArea>(u"calendar-scroll"_s)->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // Halfway down, so that a jump to the top or to the bottom would both be noticed.
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    // The number is kept and compared, since making the screen has already counted several builds.
    const int builds = screen->builds();
    // A QPointer turns null when its widget is deleted, so one that is still set proves that the
    // cell was kept and not made again.
    const QPointer<CalendarMonthCell> tenth = rig.cell(u"2025-03-10"_s);
    const QPointer<CalendarMonthCell> thirteenth = rig.cell(u"2025-03-13"_s);

    // A task of July: nothing on screen shows it.
    rig.teammateChanges(u"far"_s, {{"title", "Moved on"}});
    QCOMPARE(screen->builds(), builds);
    // Not even a partial update may run for a task that is nowhere on screen.
    QCOMPARE(screen->patches(), 0);
    QVERIFY(tenth && thirteenth);

    // A task of the chosen day: its cell and the day panel.
    rig.teammateChanges(u"b"_s, {{"title", "Renamed by Ben"}});
    QCOMPARE(screen->builds(), builds);
    // The change counts as a patch of the days concerned while builds() stands still.
    QCOMPARE(screen->patches(), 1);
    QCOMPARE(screen->lastPatchedDays(), QStringList{u"2025-03-13"_s});
    // The cell of the 10th has no part in this change and must be the same widget as before.
    QVERIFY(tenth);
    QVERIFY(rig.find<CalendarMonthChip>(u"calendar-month-chip-b"_s)->tooltipText().startsWith(u"Renamed by Ben"_s));
    // The cell is looked up by name again, so the check holds for the one now on screen, whether
    // it was kept or replaced.
    QVERIFY(rig.cell(u"2025-03-13"_s)->hasFocus());
    QCOMPARE(screen->selectedDay(), QDate(2025, 3, 13));
    QCOMPARE(bar->value(), scrolled);
    // Makes the panel's remaining rows, so that the search for the new title does not depend on
    // which ones were already built.
    screen->buildAllRows();
    bool inPanel = false;
    for (QWidget *w : rig.find(u"calendar-day-panel"_s)->findChildren<QWidget *>())
        if (auto *label = qobject_cast<MvTextLabel *>(w); label && label->text() == u"Renamed by Ben"_s) inPanel = true;
    QVERIFY(inPanel);

    // A task moved from one day to another: both days.
    rig.teammateChanges(u"a"_s, {{"dueDate", "2025-03-11"}});
    QCOMPARE(screen->builds(), builds);
    // Both the day left and the day entered are redone; without the first, the chip would stay
    // behind on the 10th.
    QCOMPARE(screen->lastPatchedDays(), (QStringList{u"2025-03-10"_s, u"2025-03-11"_s}));
    QVERIFY(rig.cell(u"2025-03-11"_s)->findChild<CalendarMonthChip *>(u"calendar-month-chip-a"_s));
    QVERIFY(!rig.cell(u"2025-03-10"_s)->findChild<CalendarMonthChip *>(u"calendar-month-chip-a"_s));

    // What the patches left behind is recorded and compared with a full build of the same data, so
    // a patch that drifts from the real content is caught.
    const QStringList patched = rig.monthContent();
    screen->rebuild();
    rig.env.settle();
    QCOMPARE(rig.monthContent(), patched);
}

// Takes twelve pictures, three modes in two languages and two palettes. Beyond the helpers' own
// results it makes no comparison, so a change in looks has to be seen in the pictures.
void TestCalendarScreen::gallery() {
    Json dez = {{"id", "dez"}, {"name", "Dez Ruiz"}, {"email", "dez@corp.io"}};
    for (const QString &language : {u"en"_s, u"es"_s}) {
        Localization localization({language});
        // Applied before the rig is made, so that every text on the screen is built in this
        // language.
        localization.apply();
        for (const QString &theme : {u"light"_s, u"dark"_s}) {
            CalendarRig rig;
            rig.env.env.setPalette(zidurezPaletteOrDark(theme));
            // The frame paints the page's background behind the screen.
            QPalette backdrop = rig.env.root->palette();
            backdrop.setColor(QPalette::Window, zidurezPaletteOrDark(theme).background);
            rig.env.root->setPalette(backdrop);
            // The palette fades in: the pictures are taken once it is in place.
            rig.env.advanceMs(800);
            rig.setItems({calRow(u"task-1"_s, u"2025-03-12"_s, {{"groupId", "group-1"}, {"title", "Revisar propuesta"}}),
                          calRow(u"task-2"_s, u"2025-03-12"_s, {{"groupId", "group-1"}, {"status", "in_progress"},
                                                                {"title", "Preparar entrega"}, {"dueTime", "10:30"},
                                                                {"assigneeUserIds", Json::array({"demo-user", "dez"})},
                                                                {"assignees", Json::array({dez})}}),
                          calRow(u"task-3"_s, u"2025-03-07"_s, {{"status", "completed"}, {"title", "Organizar notas"}}),
                          calRow(u"task-4"_s, u"2025-03-10"_s, {{"title", "Acordar alcance"}}),
                          calRow(u"task-5"_s, u"2025-03-18"_s, {{"title", "Planear semana"}}),
                          calRow(u"x1"_s, u"2025-03-18"_s, {{"title", "Llamar a cliente"}}),
                          calRow(u"x2"_s, u"2025-03-18"_s, {{"title", "Enviar factura"}}),
                          calRow(u"x3"_s, u"2025-03-18"_s, {{"title", "Cerrar sprint"}})});
            // One screen serves all three modes; the rig itself is made anew for each palette.
            CalendarScreen *screen = rig.make(1300);
            for (const QString &mode : {u"month"_s, u"week"_s, u"agenda"_s}) {
                screen->chooseMode(mode);
                rig.env.settle();
                // Without this a picture could show a list whose later rows are still to be made.
                screen->buildAllRows();
                rig.env.settle();
                saveToGallery(screen, u"calendar-%1-%2-%3"_s.arg(mode, language, theme));
            }
        }
    }
    // Puts English back for whatever runs next, as the last language of the loop was Spanish.
    Localization english({u"en"_s});
    english.apply();
}

// The demo as a user meets it: the Calendar link of the frame shows the screen, which keeps the
// chosen mode when the user comes back; a group's board in its calendar layout embeds it. Each
// theme with each language, for the gallery.
void TestCalendarScreen::demoReach() {
    // One run covers one theme in one language, and both also go into the names of the pictures.
    QFETCH(QString, theme);
    QFETCH(QString, language);
    ShellRig rig;
    // The language is chosen before the app is built, so that its first texts are already in it.
    rig.context->localePrefs()->setLanguage(language == u"es" ? AppLanguage::spanish : AppLanguage::english);
    ZidurezController &controller = rig.demo();
    // The pages are registered before the app exists, which lets its frame find the calendar when
    // the view is chosen.
    installViewPages(rig.context.get());
    ZidurezApp app(rig.context.get(), &controller, true, nullptr);
    app.resize(1200, 800);
    auto *frame = enterDemo(rig, app, theme);
    QVERIFY(frame);
    // The theme fades in on the wall clock.
    QTRY_VERIFY(rig.context->environment().palette() == zidurezPaletteOrDark(theme));
    const QString suffix = u"%1-1200-%2"_s.arg(language, theme);
    frame->setCurrentView(WorkspaceView::calendar);
    // The rig's clock is moved on by hand to carry the page change through; no real time is waited
    // for.
    rig.advance(std::chrono::milliseconds(600));
    // The cast gives null if the frame shows another kind of page, which the next check reports.
    auto *screen = qobject_cast<CalendarScreen *>(frame->page());
    QVERIFY(screen);
    QVERIFY(!screen->embedded());
    // The demo has no Google account: no events loader, no Google section or notice.
    QVERIFY(!screen->googleEvents());
    QVERIFY(screen->findChildren<GoogleEventsSection *>().isEmpty());
    // The page's header starts below the floating top bar, not under it.
    const double inset = MvTopInset::of(screen);
    QVERIFY(inset > 0);
    // The header keeps 28 of space below the bar's inset; at a smaller y it would slide towards
    // the bar.
    QVERIFY(screen->findChild<QWidget *>(u"calendar-header"_s)->mapTo(screen, QPoint()).y() >= inset + 28);
    saveToGallery(&app, u"calendar-demo-"_s + suffix);
    // Leaves the month, the default mode, so that the return from the canvas can show whether the
    // choice was kept.
    screen->chooseMode(u"week"_s);
    frame->setCurrentView(WorkspaceView::canvas);
    rig.advance(std::chrono::milliseconds(300));
    frame->setCurrentView(WorkspaceView::calendar);
    rig.advance(std::chrono::milliseconds(600));
    // The page is fetched again, because the frame may have made a new screen in the meantime.
    screen = qobject_cast<CalendarScreen *>(frame->page());
    QVERIFY(screen);
    QCOMPARE(screen->mode(), u"week"_s);
    // The focus board of the demo's first group, in its calendar layout.
    frame->tabs().openFocus(u"group-1"_s);
    // The layout and the scope are written straight into the view's state, which is why the board
    // is told to rebuild below.
    frame->tabs().view().focusLayout = 2;
    frame->tabs().view().focusDateScope = FocusDateScope::undated;
    rig.advance(std::chrono::milliseconds(600));
    auto *board = app.findChild<FocusBoard *>();
    QVERIFY(board);
    board->rebuild();
    rig.advance(std::chrono::milliseconds(300));
    auto *embedded = board->findChild<CalendarScreen *>(u"focus-calendar"_s);
    QVERIFY(embedded);
    QVERIFY(embedded->embedded());
    // The undated scope shows the agenda whatever the mode.
    QCOMPARE(embedded->effectiveMode(), u"agenda"_s);
    // The picture is of the whole app, so it shows the board's own parts around the embedded
    // calendar too.
    saveToGallery(&app, u"calendar-focus-demo-"_s + suffix);
    // The board around it: its summary in the screen's language, the search field at the kit's
    // height beside the wrapped filters, and each part of the page right below the one before, the
    // header, the toolbar and the calendar at their own heights.
    auto *summary = board->findChild<MvTextLabel *>(u"focus-side-summary"_s);
    QVERIFY(summary);
    QCOMPARE(summary->text(), language == u"es" ? u"3 tareas · 2 personas"_s : u"3 tasks · 2 people"_s);
    auto *search = board->findChild<MvTextField *>(u"focus-search"_s);
    QVERIFY(search);
    QCOMPARE(search->height(), int(MvTokens::hMd(search)));
    auto *toolbar = board->findChild<QWidget *>(u"focus-toolbar"_s);
    // The field stays at the very top of the toolbar even when the filters beside it wrap onto
    // more lines.
    QCOMPARE(search->mapTo(toolbar, QPoint()).y(), 0);
    auto *column = qobject_cast<QVBoxLayout *>(toolbar->parentWidget()->layout());
    QVERIFY(column);
    QWidget *previous = nullptr;
    QStringList measured;
    // Walks down the page's column and measures two things: that no part above the calendar is
    // stretched beyond its own height, and that no gap is larger than the layout's spacing.
    for (int i = 0; i < column->count(); ++i) {
        QWidget *part = column->itemAt(i)->widget();
        // Spacers have no widget, and hidden or empty parts take no room, so neither may count as
        // the part before.
        if (!part || !part->isVisible() || part->height() == 0) continue;
        // The calendar takes what is left below; every part above it stands at its own height.
        if (part != embedded) {
            // A part that wraps gets its height from its width, so the size hint alone could be
            // too small; the larger of the two is taken.
            const int own = part->hasHeightForWidth()
                                ? std::max(part->heightForWidth(part->width()), part->sizeHint().height())
                                : part->sizeHint().height();
            QVERIFY2(part->height() <= own, qPrintable(u"%1 is %2 high, its own %3"_s.arg(part->objectName())
                                                           .arg(part->height()).arg(own)));
            measured << part->objectName();
        }
        if (previous) {
            // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A part from
            // 0 with height 100 ends at 99; if the next starts at 108, the gap is 108 - 99 - 1 =
            // 8.
            const int gap = part->geometry().top() - previous->geometry().bottom() - 1;
            QVERIFY2(gap <= column->spacing(),
                     qPrintable(u"%1 gap after %2: %3"_s.arg(part->objectName(), previous->objectName()).arg(gap)));
        }
        // Set at the end, so that the skipped items above never become the neighbour of the next
        // part.
        previous = part;
    }
    // The calendar must be the last visible part, since it is the one that takes the remaining
    // height.
    QVERIFY(previous == embedded);
    // Shows that the loop really measured something: had all the parts been skipped, the checks
    // inside it would have passed unnoticed.
    QVERIFY2(measured.contains(u"focus-toolbar"_s), qPrintable(measured.join(u", "_s)));
}

QTEST_MAIN(TestCalendarScreen)
#include "tst_calendar_screen.moc"
