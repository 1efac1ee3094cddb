#pragma once

#include "app/core/date_time.h"
#include "app/l10n/localization.h"

#include <QDate>
#include <QString>

#include <optional>
#include <utility>

namespace zidurez {

class AppLocalizations;

// Dates, times and counts as the screens show them, in English or Spanish. Dates are formatted in
// the zone they are handed over in (local or UTC) unless a function says it converts to local time.
// Times never contain a narrow no-break space: English puts a plain space before AM or PM.

QString formatShortDate(const DateTime &t, Language language, bool year = false); // Jan 16 / 16 ene
QString formatLongDate(const DateTime &t, Language language);          // January 16, 2026 / 16 de enero de 2026
QString formatFullDate(const DateTime &t, Language language);          // Friday, January 16, 2026 / Viernes, 16 de …
QString formatMonthYear(const DateTime &t, Language language);         // January 2026 / Enero de 2026
QString formatTime(const DateTime &t, Language language);              // 3:05 PM / 15:05
QString formatWeekdayDayMonth(const DateTime &t, Language language);   // Fri, Jan 16 / vie 16 de ene
QString formatDayMonthLong(const DateTime &t, Language language);      // January 16 / 16 de enero
QString formatDayMonth(const DateTime &t, Language language);          // Jan 16 / 16 de ene
QString formatDayMonthTime(const DateTime &t, Language language);      // Jan 16, 3:05 PM / 16 de ene, 15:05
QString formatCount(qint64 n, Language language);                      // 1,234,567 / 1.234.567

// The stand-alone weekday name, capitalised; the number is taken modulo 7 (0 and 7 Sunday, 1 Monday).
QString weekdayName(int number, Language language);
// `t` in local time: the full date, ", " and the time.
QString formatNoteFullDate(const DateTime &t, Language language);

// How long ago `t` was, in whole units cut toward zero: "now" under a minute (and for the future),
// "5 min ago" under an hour, "3 h ago" up to 23 h, then "2 d ago".
QString formatRelativeShort(const DateTime &t, const DateTime &now, const AppLocalizations &l10n);

// The day label of a note: "Today" or "Yesterday" with the weekday date as secondary text, else the
// weekday date (this year) or the short date with year, without a secondary text. Days are counted
// on the calendar, so a night of 23 or 25 hours does not matter. `t` is taken as it is (its own
// zone); `today` is the local date.
struct NoteDay {
    QString label;
    std::optional<QString> secondary;
    int daysAgo = 0;
};
NoteDay formatNoteDay(const DateTime &t, QDate today, const AppLocalizations &l10n);
// `t` in local time: the day label ("today", "yesterday" in lower case), ", " and the time.
QString formatNoteMoment(const DateTime &t, QDate today, const AppLocalizations &l10n);

// A name from the server or the user (a task's, a document's title) for the middle of a sentence:
// control characters and line breaks folded into one space each run, the name's own directional
// embeddings and isolates closed, and the whole inside a first-strong isolate, so whatever the
// name holds it neither breaks the sentence nor moves the words and the full stop around it.
QString isolatedName(const QString &name);

// The plain day form "YYYY-MM-DD" at the start of a text (anything may follow): local midnight of
// that day. None for any other text and for a day the calendar does not have (2026-02-30).
std::optional<DateTime> parseIsoDay(const QString &text);
// formatShortDate of the day, or none when the text is not a day.
std::optional<QString> formatIsoDay(const QString &text, Language language, bool year = false);

} // namespace zidurez
