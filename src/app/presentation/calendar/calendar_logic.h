#pragma once

// The rules of the calendar screen that need no widget: day keys, the derived state of an item,
// the month and week days, the filters, the agenda's selection, the grouping by assignee, the week
// strip's summary and the filter popover's list. The screen (calendar_screen.h) calls them on
// every build; tests call them directly.

#include "app/l10n/localization.h"
#include "app/models/calendar_item.h"

#include <QColor>
#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace zidurez {

// "YYYY-MM-DD" of a date: the year to four digits, month and day to two.
QString calendarKeyFor(QDate day);
// The first ten characters of a due date, when it has that many.
std::optional<QString> calendarDateOf(const std::optional<QString> &dueDate);
inline std::optional<QString> calendarDateOf(const CalendarItem &item) { return calendarDateOf(item.dueDate()); }
// The due day when it is written "dddd-dd-dd" and names a day the calendar has.
std::optional<QString> calendarValidDate(const std::optional<QString> &dueDate);
// The date a key names; an invalid date for anything else.
QDate calendarDateFromKey(const QString &key);

// "completed", "overdue" (a valid day before today), "in_progress" or "pending".
QString calendarDerivedState(const CalendarItem &item, const QString &todayKey);

// The six weeks of the month grid: from the Monday on or before the 1st of `month`.
std::vector<QDate> calendarMonthDays(QDate month);
// Monday to Sunday of the week that holds `day`.
std::vector<QDate> calendarWeekDays(QDate day);
// The period row's title: the month and year in month mode, otherwise the week from its Monday's
// short month and day to its Sunday's short month, day and year ("Mar 10 – Mar 16, 2025").
QString calendarPeriodTitle(bool monthMode, QDate month, const std::vector<QDate> &weekDays, Language language);

// Initials of a label: the first letters of its first two words, else its first two characters.
QString calendarInitials(const QString &label);

// What the screen's own filters hold.
struct CalendarFilterState {
    bool mineOnly = true;
    QString query;
    QString statusFilter = QStringLiteral("all");
    QString mode = QStringLiteral("month");
    QSet<QString> groups;
    QSet<QString> people;
};

// The calendar items that pass the filters, in the controller's order. `me` is the signed-in
// user's id, empty with nobody signed in.
std::vector<CalendarItem> calendarFilterItems(const std::vector<CalendarItem> &items, const CalendarFilterState &state,
                                              const QString &me, const QString &todayKey);
// The same items, pointing into `items` (a build reads thousands of rows without copying them).
std::vector<const CalendarItem *> calendarFilterItemRefs(const std::vector<CalendarItem> &items,
                                                         const CalendarFilterState &state, const QString &me,
                                                         const QString &todayKey);
// Whether an item counts as the user's: assigned to them, or unassigned and theirs.
bool calendarItemIsMine(const CalendarItem &item, const QString &me);

// The agenda's items: all when embedded; otherwise dated ("all", "week") or undated ("undated"),
// a past day only when not completed, "week" up to this week's Sunday. Sorted by due day.
std::vector<CalendarItem> calendarAgendaItems(const std::vector<CalendarItem> &scoped, const QString &scope,
                                              bool embedded, QDate today);
// The day keys of the agenda: those of its items ("" for the undated) and, when not embedded,
// those with events; sorted as text.
QStringList calendarAgendaDayKeys(const std::vector<CalendarItem> &agendaItems, const QStringList &eventDays,
                                  bool embedded);

// The people the scoped items name: each item's assignee records by id, later ones replacing
// earlier ones.
std::map<QString, FocusAssignee> calendarPeopleDirectory(const std::vector<CalendarItem> &scoped);
std::map<QString, FocusAssignee> calendarPeopleDirectory(const std::vector<const CalendarItem *> &scoped);

// One group of a day grouped by assignee.
struct CalendarAssigneeGroupData {
    QString key;
    QString name;
    std::optional<FocusAssignee> person;
    std::vector<CalendarItem> items;
};
struct CalendarGroupNames {
    QString unassigned;
    QString you;
    QString assignee;
};
// The groups of a day: one per assignee (an item in each of its assignees' groups, "" for none),
// the own group first, "Unassigned" last, by name then key; inside a group by title.
std::vector<CalendarAssigneeGroupData> calendarGroupByAssignee(const std::vector<CalendarItem> &dayItems,
                                                               const std::map<QString, FocusAssignee> &directory,
                                                               const QString &ownId, const CalendarGroupNames &names);
// The fold key of a group: own id, calendar ("calendar" or the group's id), day and group key.
QString calendarCollapseKey(const QString &ownId, const QString &calendar, const QString &dayKey, const QString &groupKey);

// One bucket of the week strip's day summary.
struct CalendarDayBucket {
    QString key;
    QColor color;
    int count = 0;
    QString label;
};

// One option of a multi-select filter.
struct CalendarFilterOption {
    QString key;
    QString label;
    QString detail;
};
// The options the popover lists for a search text: label and detail match it; the people filter
// always lists "unassigned" and "other_assignees".
std::vector<CalendarFilterOption> calendarVisibleOptions(const std::vector<CalendarFilterOption> &options,
                                                         const QString &query, bool people);
// The list's height: 52 per option with a detail, 40 without, at most 260.
int calendarFilterListHeight(const std::vector<CalendarFilterOption> &visible);

} // namespace zidurez
