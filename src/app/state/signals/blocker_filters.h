#pragma once

// The filters of the Blockers screen and the day keys that the urgency code shares with them. Pure
// functions: the caller passes the current time.

#include "app/core/date_time.h"
#include "app/l10n/localization.h"
#include "app/models/task_item.h"

#include <QHash>
#include <QString>
#include <array>
#include <optional>

namespace zidurez {

class AppLocalizations;

enum class BlockerPersonScope { all, mine, unassigned, person };
enum class BlockerDateScope { all, upcoming, overdue, undated };

struct BlockerFilters {
    QString query;
    std::optional<QString> groupId;
    std::optional<QString> sprintId;
    BlockerPersonScope person = BlockerPersonScope::all;
    std::optional<QString> personId;
    BlockerDateScope date = BlockerDateScope::all;

    // What `copyWith` changes: an absent member keeps the old value; for the optional ids an
    // engaged empty value clears them.
    struct Changes {
        std::optional<QString> query;
        std::optional<std::optional<QString>> groupId;
        std::optional<std::optional<QString>> sprintId;
        std::optional<BlockerPersonScope> person;
        std::optional<std::optional<QString>> personId;
        std::optional<BlockerDateScope> date;
    };
    BlockerFilters copyWith(const Changes &changes) const;

    // Some filter narrows the list (a person id alone does not).
    bool active() const;

    friend bool operator==(const BlockerFilters &, const BlockerFilters &) = default;
    // A hidden friend, found only for this type: a namespace-level overload would hide Qt's own
    // qHash overloads from every other unqualified call in this namespace.
    friend size_t qHash(const BlockerFilters &filters, size_t seed = 0) { return filters.hash(seed); }

private:
    size_t hash(size_t seed) const;
};

// The year, month and day written at the start of `text` as "YYYY-MM-DD" in ASCII digits, as
// written (not checked against the calendar); none when the text does not start that way.
std::optional<std::array<int, 3>> leadingDayFields(QStringView text);
// The "YYYY-MM-DD" day at the start of a due-date text, when the month and day are in range.
std::optional<QString> taskDueDay(const std::optional<QString> &text);
// The day of the value's own calendar fields (local time for a local value).
QString localDayKey(const DateTime &time);
// A short localised date of the day text, or the text itself when it is not a day.
QString shortDayLabel(const QString &day, Language language);

bool matchesBlockerFilters(const TaskItem &task, const BlockerFilters &filters, const DateTime &now,
                           const QString &userId);

} // namespace zidurez
