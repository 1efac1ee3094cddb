/*
 * Picks out the reads that get the long time budget and splits the calendar period into
 * back-to-back request windows.
 */
#include "app/data/read_timeouts.h"

namespace zidurez {

bool isLargeRead(QStringView method, QStringView path) {
    if (method != u"GET")
        return false;
    const qsizetype q = path.indexOf(u'?');
    const QStringView base = q < 0 ? path : path.left(q);
    // The match is exact: "/api/tasks?x=1" counts, but "/api/tasks/5" does not.
    return base == u"/api/tasks" || base == u"/api/documents" || base == u"/api/calendar" ||
           base == u"/api/flashcards" || base == u"/api/notes";
}

QString civilDate(const QDate &date) {
    const int y = date.year();
    // Padding the absolute value keeps the sign in front: year -5 gives "-0005".
    QString year = QString::number(qAbs(y)).rightJustified(4, u'0');
    if (y < 0)
        year.prepend(u'-');
    return QStringLiteral("%1-%2-%3")
        .arg(year)
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

std::vector<CalendarWindow> calendarWindowRanges(const DateTime &now) {
    // Whole days on the calendar date itself: no daylight-saving shift can move a bound.
    const QDate today = now.toLocal().date();
    const QDate end = today.addDays(120);
    QDate start = today.addDays(-45);
    std::vector<CalendarWindow> windows;
    while (start <= end) {
        // Both ends count, so adding 92 gives 93 days. The 166 days become windows of 93 and 73.
        QDate chunkEnd = start.addDays(92);
        if (chunkEnd > end)
            chunkEnd = end;
        windows.push_back({civilDate(start), civilDate(chunkEnd)});
        start = chunkEnd.addDays(1);
    }
    return windows;
}

} // namespace zidurez
