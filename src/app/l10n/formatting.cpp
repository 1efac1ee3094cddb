/*
 * Builds display text for dates, times, counts and names from Qt's locale data and fixed English
 * or Spanish patterns. Small helpers supply month and weekday names, the short patterns are
 * assembled from them, and longer forms such as the note labels combine those results. The
 * language comes in as an argument or from the AppLocalizations passed in, so the output does not
 * depend on the system locale. No state is kept between calls apart from one compiled pattern for
 * ISO days. Separate from the rest, the last function wraps a name so that its directional
 * characters cannot affect the surrounding sentence.
 */
#include "app/l10n/formatting.h"

#include "app/l10n/app_localizations.h"

#include <QLocale>
#include <algorithm>
#include <vector>
#include <QRegularExpression>

namespace zidurez {

namespace {

// Units in microseconds, the unit in which the difference of two DateTime values is divided below.
constexpr qint64 kMinuteUs = 60'000'000LL;
constexpr qint64 kHourUs = 60 * kMinuteUs;
constexpr qint64 kDayUs = 24 * kHourUs;

bool english(Language language) { return language == Language::english; }

QLocale localeOf(Language language) {
    return english(language) ? QLocale(QLocale::English, QLocale::UnitedStates)
                             : QLocale(QLocale::Spanish, QLocale::Spain);
}

// The locale data's own names, without abbreviation dots where a pattern wants none.
QString monthShort(const DateTime &t, Language language) {
    return localeOf(language).monthName(t.month(), QLocale::ShortFormat);
}
QString monthLong(const DateTime &t, Language language) {
    return localeOf(language).monthName(t.month(), QLocale::LongFormat);
}
QString weekdayShort(const DateTime &t, Language language) {
    // QLocale numbers days from 1 for Monday to 7 for Sunday, so weekday() has to use the same
    // numbering.
    return localeOf(language).dayName(t.weekday(), QLocale::ShortFormat);
}
QString weekdayLong(const DateTime &t, Language language) {
    return localeOf(language).dayName(t.weekday(), QLocale::LongFormat);
}

// Raises only the first character and leaves the rest alone: "viernes, 16 de enero" becomes
// "Viernes, 16 de enero". Needed because Spanish locale data keeps month and weekday names in
// lower case.
QString capitalised(QString text, Language language) {
    if (text.isEmpty())
        return text;
    return localeOf(language).toUpper(text.left(1)) + text.mid(1);
}

QString num(int n) { return QString::number(n); }

} // namespace

QString formatShortDate(const DateTime &t, Language language, bool year) {
    if (english(language)) {
        QString out = monthShort(t, language) + QLatin1Char(' ') + num(t.day());
        return year ? out + QStringLiteral(", ") + num(t.year()) : out;
    }
    QString out = num(t.day()) + QLatin1Char(' ') + monthShort(t, language);
    return year ? out + QLatin1Char(' ') + num(t.year()) : out;
}

QString formatLongDate(const DateTime &t, Language language) {
    if (english(language))
        return monthLong(t, language) + QLatin1Char(' ') + num(t.day()) + QStringLiteral(", ") + num(t.year());
    return num(t.day()) + QStringLiteral(" de ") + monthLong(t, language) + QStringLiteral(" de ") + num(t.year());
}

QString formatFullDate(const DateTime &t, Language language) {
    return capitalised(weekdayLong(t, language) + QStringLiteral(", ") + formatLongDate(t, language), language);
}

QString formatMonthYear(const DateTime &t, Language language) {
    const QString separator = english(language) ? QStringLiteral(" ") : QStringLiteral(" de ");
    return capitalised(monthLong(t, language) + separator + num(t.year()), language);
}

QString formatTime(const DateTime &t, Language language) {
    const QString minutes = QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0'));
    if (!english(language))
        return num(t.hour()) + QLatin1Char(':') + minutes;
    // Midnight and noon both leave remainder 0 and must read 12: 0:05 gives "12:05 AM", 12:05
    // gives "12:05 PM", 15:05 gives "3:05 PM".
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return num(hour12) + QLatin1Char(':') + minutes + (t.hour() < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

QString formatWeekdayDayMonth(const DateTime &t, Language language) {
    QString out = english(language)
                      ? weekdayShort(t, language) + QStringLiteral(", ") + formatDayMonth(t, language)
                      : weekdayShort(t, language) + QLatin1Char(' ') + formatDayMonth(t, language);
    // Strips dots from the finished text, so an abbreviated month loses its dot as well as the
    // weekday. formatDayMonth called on its own keeps whatever dots the locale data has.
    return out.remove(QLatin1Char('.'));
}

QString formatDayMonthLong(const DateTime &t, Language language) {
    if (english(language))
        return monthLong(t, language) + QLatin1Char(' ') + num(t.day());
    return num(t.day()) + QStringLiteral(" de ") + monthLong(t, language);
}

QString formatDayMonth(const DateTime &t, Language language) {
    if (english(language))
        return monthShort(t, language) + QLatin1Char(' ') + num(t.day());
    return num(t.day()) + QStringLiteral(" de ") + monthShort(t, language);
}

QString formatDayMonthTime(const DateTime &t, Language language) {
    return formatDayMonth(t, language) + QStringLiteral(", ") + formatTime(t, language);
}

QString formatCount(qint64 n, Language language) {
    // Grouped by thousands throughout; the platform's Spanish data would leave "1234.567".
    const QString digits = QString::number(n < 0 ? -n : n);
    const QChar separator = english(language) ? QLatin1Char(',') : QLatin1Char('.');
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes in wherever the digits still to come form whole groups of three. For
        // 1234567 that is at i = 1 (6 left) and i = 4 (3 left), giving 1,234,567. The test i > 0
        // keeps 123456 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits.at(i);
    }
    return n < 0 ? QLatin1Char('-') + out : out;
}

QString weekdayName(int number, Language language) {
    // The second modulo lifts negative remainders into 0 to 6, since C++ keeps the sign: -1
    // becomes 6, Saturday.
    const int sundayFirst = ((number % 7) + 7) % 7;
    // Qt has no day 0; Sunday is 7 there.
    const int isoDay = sundayFirst == 0 ? 7 : sundayFirst;
    return capitalised(localeOf(language).standaloneDayName(isoDay, QLocale::LongFormat), language);
}

QString formatNoteFullDate(const DateTime &t, Language language) {
    const DateTime local = t.toLocal();
    return formatFullDate(local, language) + QStringLiteral(", ") + formatTime(local, language);
}

QString formatRelativeShort(const DateTime &t, const DateTime &now, const AppLocalizations &l10n) {
    const qint64 d = (now - t).count();
    // Division cuts toward zero, so 90 seconds count as 1 minute. A time in the future gives zero
    // or a negative number and falls into the "now" branch.
    const qint64 minutes = d / kMinuteUs;
    if (minutes < 1)
        return l10n.text("AppLocalizations", QT_TRANSLATE_NOOP("AppLocalizations", "now"));
    if (minutes < 60)
        return l10n.text("AppLocalizations", QT_TRANSLATE_NOOP("AppLocalizations", "%1 min ago")).arg(minutes);
    const qint64 hours = d / kHourUs;
    // 23 h 59 min still reads as 23 hours; from exactly 24 hours the text switches to days.
    if (hours > 23)
        return l10n.text("AppLocalizations", QT_TRANSLATE_NOOP("AppLocalizations", "%1 d ago")).arg(d / kDayUs);
    return l10n.text("AppLocalizations", QT_TRANSLATE_NOOP("AppLocalizations", "%1 h ago")).arg(hours);
}

NoteDay formatNoteDay(const DateTime &t, QDate today, const AppLocalizations &l10n) {
    const Language language = l10n.language();
    const QDate day = t.date();
    // Positive for past days, 1 for yesterday. A future day is negative and gets a dated label
    // like any older day.
    const qint64 days = day.daysTo(today);
    NoteDay out;
    out.daysAgo = int(days);
    if (days == 0 || days == 1) {
        out.label = days == 0 ? l10n.text("AppLocalizations", QT_TRANSLATE_NOOP("AppLocalizations", "Today"))
                              : l10n.text("AppLocalizations", QT_TRANSLATE_NOOP("AppLocalizations", "Yesterday"));
        out.secondary = formatWeekdayDayMonth(t, language);
        return out;
    }
    // The calendar year decides, not the distance: seen on January 2, 2026, a note of December 30,
    // 2025 is 3 days old but still shows its year.
    out.label = day.year() == today.year() ? formatWeekdayDayMonth(t, language) : formatShortDate(t, language, true);
    return out;
}

QString formatNoteMoment(const DateTime &t, QDate today, const AppLocalizations &l10n) {
    const Language language = l10n.language();
    // Converted once, before the day is counted, so that the label and the time describe the same
    // local moment and the day is comparable with the local `today`.
    const DateTime local = t.toLocal();
    const NoteDay day = formatNoteDay(local, today, l10n);
    // Only the words for today and yesterday are lowered; a dated label such as "Fri, Jan 16"
    // keeps its capitals.
    const QString label =
        day.daysAgo == 0 || day.daysAgo == 1 ? localeOf(language).toLower(day.label) : day.label;
    return label + QStringLiteral(", ") + formatTime(local, language);
}

std::optional<DateTime> parseIsoDay(const QString &text) {
    // Anchored at the start only, so "2026-01-16T23:30Z" yields January 16 with the time and zone
    // ignored. Static, so the pattern is compiled once.
    static const QRegularExpression form(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    // A day past the month's end is refused rather than rolled into the next month: the text
    // names a day the calendar does not have, and a due date must come back as it was written.
    if (!QDate::isValid(year, month, day))
        return std::nullopt;
    return DateTime::local(year, month, day);
}

std::optional<QString> formatIsoDay(const QString &text, Language language, bool year) {
    const std::optional<DateTime> day = parseIsoDay(text);
    if (!day)
        return std::nullopt;
    return formatShortDate(*day, language, year);
}

QString isolatedName(const QString &name) {
    constexpr char16_t kFirstStrongIsolate = 0x2068;
    constexpr char16_t kPopIsolate = 0x2069;
    constexpr char16_t kPopFormatting = 0x202C;
    const auto isolates = [](char16_t c) { return c == 0x2066 || c == 0x2067 || c == kFirstStrongIsolate; };
    QString out;
    out.reserve(name.size() + 2);
    out += QChar(kFirstStrongIsolate);
    // The name's own openers still open: embeddings and overrides, and isolates.
    std::vector<char16_t> open;
    bool folding = false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // The line and paragraph separators are tested by value because their Unicode category is
        // not control. A run counts as one space: "a\r\nb" becomes "a b". Directional characters
        // are format characters, so they pass on to the branches below.
        if (c.category() == QChar::Other_Control || u == 0x2028 || u == 0x2029) {
            if (!folding) out += QLatin1Char(' ');
            folding = true;
            continue;
        }
        folding = false;
        if (u == 0x202A || u == 0x202B || u == 0x202D || u == 0x202E || isolates(u)) {
            // Kept in order of opening, innermost last, which is what the closing branches and the
            // final loop rely on.
            open.push_back(u);
        } else if (u == kPopFormatting) {
            // Closes the innermost embedding, never across an isolate; a stray one is left out.
            if (open.empty() || isolates(open.back())) continue;
            open.pop_back();
        } else if (u == kPopIsolate) {
            // Closes the innermost isolate and whatever opened inside it; a stray one is left out.
            const auto isolate = std::find_if(open.rbegin(), open.rend(), isolates);
            // If copied, an unmatched closer would end the outer isolate early and leave the rest
            // of the name outside it.
            if (isolate == open.rend()) continue;
            // next(...).base() turns the reverse iterator into a forward one at the isolate
            // itself, so it goes along with everything after it. With an embedding, an isolate and
            // another embedding open, only the first embedding remains.
            open.erase(std::next(isolate).base(), open.end());
        }
        out += c;
    }
    // Closers are added innermost first, each matching its opener's kind. Only then can the last
    // character close the outer isolate opened at the start.
    for (auto it = open.rbegin(); it != open.rend(); ++it) out += QChar(isolates(*it) ? kPopIsolate : kPopFormatting);
    out += QChar(kPopIsolate);
    return out;
}

} // namespace zidurez
