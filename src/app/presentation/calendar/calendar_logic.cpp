/*
 * Plain functions that turn calendar items, dates and filter state into the lists and labels the
 * calendar shows. Days travel as year-month-day text keys with padded digits, so for four-digit
 * years comparing or sorting the text compares the dates. Items are narrowed by the filter state
 * first; the resulting list can then be cut down to an agenda, split into day keys and grouped by
 * assignee. Nothing is remembered between calls, so a result depends on the arguments alone,
 * including the current day and the current user's id.
 */
#include "app/presentation/calendar/calendar_logic.h"

#include "app/l10n/formatting.h"
#include "app/state/signals/blocker_filters.h"

#include <QRegularExpression>

#include <algorithm>

namespace zidurez {

QString calendarKeyFor(QDate day) {
    const int y = day.year();
    // The quick path below writes exactly four year digits, so years that do not fit, such as
    // 10000 or a negative one, take the general formatting.
    if (y < 0 || y > 9999)
        return QStringLiteral("%1-%2-%3")
            .arg(y, 4, 10, QLatin1Char('0'))
            .arg(day.month(), 2, 10, QLatin1Char('0'))
            .arg(day.day(), 2, 10, QLatin1Char('0'));
    // Written by hand: every chip, cell and filter pass asks for keys.
    const int m = day.month();
    const int d = day.day();
    // Peels off one digit at a time: for 2024-03-07, y / 1000 is 2, y / 100 % 10 is 0, then 2 and
    // 4, and the month gives 0 and 3. An invalid QDate has zero for its three fields and becomes
    // "0000-00-00".
    const QChar key[10] = {QChar(u'0' + y / 1000), QChar(u'0' + y / 100 % 10), QChar(u'0' + y / 10 % 10), QChar(u'0' + y % 10),
                           QChar(u'-'), QChar(u'0' + m / 10), QChar(u'0' + m % 10), QChar(u'-'), QChar(u'0' + d / 10),
                           QChar(u'0' + d % 10)};
    return QString(key, 10);
}

// Cuts off a time part by keeping the first ten characters, and checks the length but not the
// content. "2024-02-30T10:00" gives "2024-02-30" here, while calendarValidDate rejects it.
std::optional<QString> calendarDateOf(const std::optional<QString> &dueDate) {
    if (!dueDate || dueDate->size() < 10) return std::nullopt;
    return dueDate->left(10);
}

std::optional<QString> calendarValidDate(const std::optional<QString> &dueDate) {
    if (!dueDate) return std::nullopt;
    const std::optional<std::array<int, 3>> parts = leadingDayFields(*dueDate);
    // A day the calendar lacks (February 30, month 00, year 0000) is no date.
    if (!parts || !QDate((*parts)[0], (*parts)[1], (*parts)[2]).isValid()) return std::nullopt;
    return dueDate->left(10);
}

// Reads the fields at fixed positions, which is possible because calendarValidDate has accepted
// the text first. Text it rejects gives an invalid QDate, so callers can test isValid().
QDate calendarDateFromKey(const QString &key) {
    const std::optional<QString> day = calendarValidDate(key);
    if (!day) return {};
    return QDate(day->left(4).toInt(), day->mid(5, 2).toInt(), day->mid(8, 2).toInt());
}

// The order of the tests decides. A completed item is not overdue however old its date, and a late
// item in progress counts as overdue, not as in progress. The date test is strict: with today
// 2024-05-02, an item due on 2024-05-01 is overdue and one due on 2024-05-02 is not.
QString calendarDerivedState(const CalendarItem &item, const QString &todayKey) {
    if (item.status() == QLatin1String("completed")) return QStringLiteral("completed");
    const std::optional<QString> day = calendarValidDate(item.dueDate());
    if (day && *day < todayKey) return QStringLiteral("overdue");
    if (item.status() == QLatin1String("in_progress")) return QStringLiteral("in_progress");
    return QStringLiteral("pending");
}

std::vector<QDate> calendarMonthDays(QDate month) {
    const QDate first(month.year(), month.month(), 1);
    const int w = first.dayOfWeek();
    std::vector<QDate> days;
    days.reserve(42);
    // Fills six weeks starting on the Monday on or before the 1st. May 1, 2024 is a Wednesday, so
    // w is 3 and the grid runs from April 29 to June 9. Six rows fit the worst case: 31 days
    // starting on a Sunday need 37 cells, more than five rows hold.
    for (int i = 0; i < 42; ++i) days.push_back(first.addDays(1 - w + i));
    return days;
}

std::vector<QDate> calendarWeekDays(QDate day) {
    // dayOfWeek() counts from Monday as 1 to Sunday as 7, so a Sunday goes back six days and
    // belongs to the week that ends with it.
    const QDate monday = day.addDays(1 - day.dayOfWeek());
    std::vector<QDate> days;
    for (int i = 0; i < 7; ++i) days.push_back(monday.addDays(i));
    return days;
}

QString calendarPeriodTitle(bool monthMode, QDate month, const std::vector<QDate> &weekDays, Language language) {
    const auto at = [](QDate d) { return DateTime::local(d.year(), d.month(), d.day()); };
    // An empty week falls back to the month title, which also keeps front() and back() below from
    // being called on an empty list.
    if (monthMode || weekDays.empty()) return formatMonthYear(at(QDate(month.year(), month.month(), 1)), language);
    return formatShortDate(at(weekDays.front()), language) + QStringLiteral(" – ") +
           formatShortDate(at(weekDays.back()), language, true);
}

QString calendarInitials(const QString &label) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QString trimmed = label.trimmed();
    const QStringList words = trimmed.split(spaces, Qt::SkipEmptyParts);
    // Two or more words give the first letters of the first two, so "ab cd ef" becomes "AC". A
    // single word gives its first two characters, and a blank label gives an empty text.
    if (words.size() >= 2) return (words[0].left(1) + words[1].left(1)).toUpper();
    return trimmed.left(2).toUpper();
}

bool calendarItemIsMine(const CalendarItem &item, const QString &me) {
    if (item.assigneeUserIds().contains(me)) return true;
    return item.assigneeUserIds().isEmpty() && item.userId() == me;
}

std::vector<CalendarItem> calendarFilterItems(const std::vector<CalendarItem> &items, const CalendarFilterState &state,
                                              const QString &me, const QString &todayKey) {
    std::vector<CalendarItem> out;
    // Runs the pointer version and copies its hits, so both versions follow the same rules.
    for (const CalendarItem *item : calendarFilterItemRefs(items, state, me, todayKey)) out.push_back(*item);
    return out;
}

// The pointers refer into items, so they hold just as long as the caller keeps that vector alive
// and unchanged. An item has to pass each filter that is set; empty sets, the "all" status and a
// blank query restrict nothing.
std::vector<const CalendarItem *> calendarFilterItemRefs(const std::vector<CalendarItem> &items,
                                                         const CalendarFilterState &state, const QString &me,
                                                         const QString &todayKey) {
    const QString query = state.query.trimmed().toLower();
    std::vector<const CalendarItem *> out;
    out.reserve(items.size());
    for (const CalendarItem &item : items) {
        if (item.status() == QLatin1String("trash")) continue;
        if (state.mineOnly && !calendarItemIsMine(item, me)) continue;
        if (!state.groups.isEmpty() && !state.groups.contains(item.groupId().value_or(QStringLiteral("ungrouped"))))
            continue;
        if (!state.people.isEmpty()) {
            const QStringList &ids = item.assigneeUserIds();
            bool pass = std::any_of(ids.begin(), ids.end(), [&](const QString &id) { return state.people.contains(id); });
            if (!pass && ids.isEmpty() && state.people.contains(QStringLiteral("unassigned"))) pass = true;
            // "other_assignees" means assigned, but not to me. With me as a, an item of b passes,
            // while one shared by a and b does not unless a or b is picked by id.
            if (!pass && !ids.isEmpty() && !ids.contains(me) && state.people.contains(QStringLiteral("other_assignees")))
                pass = true;
            if (!pass) continue;
        }
        if (state.statusFilter != QLatin1String("all")) {
            const QString derived = calendarDerivedState(item, todayKey);
            // The derived state alone would move late items out of their stored status. An item
            // stored as pending but past its date is therefore found under both "pending" and
            // "overdue"; a late one in progress is found under "in_progress" too, but just in
            // agenda mode.
            const bool pass = derived == state.statusFilter ||
                              (state.statusFilter == QLatin1String("pending") && item.status() == QLatin1String("pending")) ||
                              (state.statusFilter == QLatin1String("in_progress") && state.mode == QLatin1String("agenda") &&
                               item.status() == QLatin1String("in_progress"));
            if (!pass) continue;
        }
        if (!query.isEmpty() && !item.title().toLower().contains(query)) continue;
        out.push_back(&item);
    }
    return out;
}

std::vector<CalendarItem> calendarAgendaItems(const std::vector<CalendarItem> &scoped, const QString &scope,
                                              bool embedded, QDate today) {
    const QString todayKey = calendarKeyFor(today);
    // The last day of the current week: a Wednesday adds 4 days, and a Sunday adds none.
    const QString sunday = calendarKeyFor(today.addDays(7 - today.dayOfWeek()));
    std::vector<CalendarItem> out;
    for (const CalendarItem &item : scoped) {
        const std::optional<QString> day = calendarDateOf(item);
        // An embedded agenda keeps the items as given and just sorts them; scope is not looked at.
        if (!embedded) {
            if (scope == QLatin1String("undated")) {
                if (day) continue;
            } else {
                if (!day) continue;
                // Just the end of the week is a limit, so unfinished items from earlier days stay
                // in the "week" scope. The next test drops past ones that are completed.
                if (scope == QLatin1String("week") && *day > sunday) continue;
                if (*day < todayKey && item.status() == QLatin1String("completed")) continue;
            }
        }
        out.push_back(item);
    }
    // Items without a day compare as empty text and come first. The stable sort keeps the incoming
    // order within one day.
    std::stable_sort(out.begin(), out.end(), [](const CalendarItem &a, const CalendarItem &b) {
        return calendarDateOf(a).value_or(QString()) < calendarDateOf(b).value_or(QString());
    });
    return out;
}

QStringList calendarAgendaDayKeys(const std::vector<CalendarItem> &agendaItems, const QStringList &eventDays,
                                  bool embedded) {
    QSet<QString> keys;
    // Undated items are collected under the empty key, which sorts ahead of the real days. The set
    // removes repeats but has no order, hence the sort below.
    for (const CalendarItem &item : agendaItems) keys.insert(calendarDateOf(item).value_or(QString()));
    if (!embedded)
        for (const QString &day : eventDays) keys.insert(day);
    QStringList out(keys.begin(), keys.end());
    std::sort(out.begin(), out.end());
    return out;
}

std::map<QString, FocusAssignee> calendarPeopleDirectory(const std::vector<CalendarItem> &scoped) {
    std::vector<const CalendarItem *> refs;
    refs.reserve(scoped.size());
    for (const CalendarItem &item : scoped) refs.push_back(&item);
    return calendarPeopleDirectory(refs);
}

std::map<QString, FocusAssignee> calendarPeopleDirectory(const std::vector<const CalendarItem *> &scoped) {
    // From the last record back, so the later record of a person is the one kept, copied once.
    std::map<QString, FocusAssignee> directory;
    for (auto item = scoped.rbegin(); item != scoped.rend(); ++item) {
        const std::vector<FocusAssignee> &people = (*item)->assignees();
        // try_emplace leaves an existing entry alone, so walking backwards, through an item's
        // people as well, lets the last record win.
        for (auto person = people.rbegin(); person != people.rend(); ++person) directory.try_emplace(person->id(), *person);
    }
    return directory;
}

std::vector<CalendarAssigneeGroupData> calendarGroupByAssignee(const std::vector<CalendarItem> &dayItems,
                                                               const std::map<QString, FocusAssignee> &directory,
                                                               const QString &ownId, const CalendarGroupNames &names) {
    std::map<QString, std::vector<CalendarItem>> byKey;
    QStringList order;
    for (const CalendarItem &item : dayItems) {
        // A copy, so removing duplicates does not touch the item. An item assigned to a and b
        // lands in both groups, one listing a twice lands there once, and one with nobody goes
        // under the empty key.
        QStringList keys = item.assigneeUserIds();
        keys.removeDuplicates();
        if (keys.isEmpty()) keys << QString();
        for (const QString &key : keys) {
            if (!byKey.count(key)) order << key;
            byKey[key].push_back(item);
        }
    }
    std::vector<CalendarAssigneeGroupData> groups;
    for (const QString &key : order) {
        CalendarAssigneeGroupData group;
        group.key = key;
        const auto known = directory.find(key);
        if (!key.isEmpty() && known != directory.end()) group.person = known->second;
        // The name falls back step by step: the person's name, their email, "you" for the own id,
        // and a general word for someone the directory does not know.
        if (key.isEmpty()) group.name = names.unassigned;
        else if (group.person && !group.person->name().isEmpty()) group.name = group.person->name();
        else if (group.person && !group.person->email().isEmpty()) group.name = group.person->email();
        else if (key == ownId) group.name = names.you;
        else group.name = names.assignee;
        group.items = byKey[key];
        std::stable_sort(group.items.begin(), group.items.end(), [](const CalendarItem &a, const CalendarItem &b) {
            return a.title().toLower() < b.title().toLower();
        });
        groups.push_back(std::move(group));
    }
    // Puts the user's own group first, other people next by name, and the unassigned group last.
    // Groups with equal names are ordered by key, so their order does not depend on the order of
    // the items.
    auto rank = [&](const QString &key) { return key == ownId ? 0 : key.isEmpty() ? 2 : 1; };
    std::stable_sort(groups.begin(), groups.end(), [&](const CalendarAssigneeGroupData &a, const CalendarAssigneeGroupData &b) {
        if (rank(a.key) != rank(b.key)) return rank(a.key) < rank(b.key);
        const QString an = a.name.toLower(), bn = b.name.toLower();
        if (an != bn) return an < bn;
        return a.key < b.key;
    });
    return groups;
}

QString calendarCollapseKey(const QString &ownId, const QString &calendar, const QString &dayKey, const QString &groupKey) {
    // The null character between the parts keeps different combinations apart: without it, "a"
    // with "bc" and "ab" with "c" would give the same key.
    return ownId + QChar(0) + calendar + QChar(0) + dayKey + QChar(0) + groupKey;
}

std::vector<CalendarFilterOption> calendarVisibleOptions(const std::vector<CalendarFilterOption> &options,
                                                         const QString &query, bool people) {
    const QString q = query.trimmed().toLower();
    std::vector<CalendarFilterOption> out;
    for (const CalendarFilterOption &option : options) {
        // The two fixed people entries stay in the list whatever is typed. In the group filter, by
        // contrast, "ungrouped" is searched like the rest.
        if (people && (option.key == QLatin1String("unassigned") || option.key == QLatin1String("other_assignees"))) {
            out.push_back(option);
            continue;
        }
        // Label and detail are searched as one text, so a person is found by name or email. A
        // blank query is contained in any text and lets the whole list through.
        if ((option.label + QLatin1Char(' ') + option.detail).toLower().contains(q)) out.push_back(option);
    }
    return out;
}

int calendarFilterListHeight(const std::vector<CalendarFilterOption> &visible) {
    int height = 0;
    // Must use the same row heights as CalendarMultiFilter::FilterRow. Two plain rows and one with
    // a detail give 40 + 40 + 52 = 132; seven plain rows would be 280 and are held at 260, where
    // the list starts to scroll.
    for (const CalendarFilterOption &option : visible) height += option.detail.isEmpty() ? 40 : 52;
    return std::clamp(height, 0, 260);
}

} // namespace zidurez
