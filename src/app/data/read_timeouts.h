#pragma once

#include "app/core/date_time.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <vector>

namespace zidurez {

// The reads that share the long 90-second budget: GET of the task, document, calendar, flashcard
// and note lists (the path before any "?").
bool isLargeRead(QStringView method, QStringView path);

// One request window of the calendar: both ends included, written as year-month-day.
struct CalendarWindow {
    QString from;
    QString to;
    friend bool operator==(const CalendarWindow &, const CalendarWindow &) = default;
};

// The calendar period around the local date of `now` (45 days back to 120 days ahead), cut into
// windows of at most 93 days.
std::vector<CalendarWindow> calendarWindowRanges(const DateTime &now);

// The date as "YYYY-MM-DD" (year padded to four digits).
QString civilDate(const QDate &date);

} // namespace zidurez
