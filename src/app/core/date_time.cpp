/*
 * Converts between microseconds since 1970 and calendar fields, and reads and writes ISO-8601
 * text. Field input from the factories, the parser and the calendar arithmetic goes through build,
 * which normalises it with wallMicros, resolves local time with localWallToInstant and checks the
 * range; its nullopt becomes an exception in the throwing callers. The way back is fields, which
 * the getters, weekday and the formatter share. UTC values use the integer day arithmetic here,
 * while local ones rely on QDateTime for the zone offset.
 */
#include "app/core/date_time.h"

#include "app/core/errors.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace zidurez {
namespace {

constexpr qint64 kMicrosPerSecond = 1'000'000;
constexpr qint64 kMicrosPerDay = 86'400 * kMicrosPerSecond;

// Rounds towards minus infinity, where the built-in division truncates towards zero. Instants
// before 1970 need this: -1 / 1000 is 0, but floorDiv(-1, 1000) is -1, and floorMod then gives 999
// rather than a negative remainder.
qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
qint64 floorMod(qint64 a, qint64 b) { return a - floorDiv(a, b) * b; }

// Days since 1970-01-01 of a proleptic Gregorian date (astronomical years: year 0 exists).
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d) {
    // Years are counted from March, so a leap day falls at the end of its year and needs no
    // special case. 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306 and doe 135080; 4 *
    // 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of daysFromCivil. Day 0 gives doe 135080, yoe 369, doy 306 and mp 10, which is January;
// months 1 and 2 add the year back, so the result is 1970-01-01.
void civilFromDays(qint64 z, int &year, int &month, int &day) {
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2));
}

// Qt numbers years without a year 0 (-1 is 1 BCE); the arithmetic here uses astronomical years.
int toQtYear(int y) { return y <= 0 ? y - 1 : y; }
int fromQtYear(int y) { return y < 0 ? y + 1 : y; }

bool inRange(qint64 us) { return us >= -DateTime::kMaxMicroseconds && us <= DateTime::kMaxMicroseconds; }

// Wall-clock fields (possibly out of their usual ranges) to microseconds as if they were UTC.
// Returns nullopt on overflow.
std::optional<qint64> wallMicros(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute,
                                 qint64 second, qint64 ms, qint64 us) {
    // Carries months into years before any day is counted: month 13 of 2023 gives 24288 months, so
    // year 2024 and month 1.
    const qint64 totalMonths = year * 12 + (month - 1);
    const qint64 y = floorDiv(totalMonths, 12);
    const qint64 m = floorMod(totalMonths, 12) + 1;
    // Bounds the year first, so the 64-bit day arithmetic cannot overflow.
    if (y > 400000 || y < -400000) return std::nullopt;
    // The day is an offset from the first of the month, so day 0, negative days and day 32 carry
    // over by themselves. The sum is 128 bits wide because a large int day count, once in
    // microseconds, exceeds 64 bits.
    __int128 total = daysFromCivil(y, m, 1) + (day - 1);
    total = ((total * 24 + hour) * 60 + minute) * 60 + second;
    total = total * kMicrosPerSecond + __int128(ms) * 1000 + us;
    // One day of slack is left because this is wall time: the zone offset may still bring it into
    // range. build checks the final instant.
    if (total > DateTime::kMaxMicroseconds + kMicrosPerDay || total < -DateTime::kMaxMicroseconds - kMicrosPerDay)
        return std::nullopt;
    return qint64(total);
}

// The instant at which local wall-clock time reads `wall` (microseconds as if UTC).
qint64 localWallToInstant(qint64 wall) {
    const qint64 days = floorDiv(wall, kMicrosPerDay);
    const qint64 microOfDay = floorMod(wall, kMicrosPerDay);
    int y, m, d;
    civilFromDays(days, y, m, d);
    const qint64 msOfDay = microOfDay / 1000;
    // QTime stops at milliseconds, so the last three digits are left out here and added back on
    // return.
    const QTime t = QTime::fromMSecsSinceStartOfDay(int(msOfDay));
    const QDateTime local(QDate(toQtYear(y), m, d), t, Qt::LocalTime);
    if (!local.isValid()) {
        // A wall time inside a forward DST gap: take the offset in force just before it.
        const QDateTime before(QDate(toQtYear(y), m, d).addDays(-1), t, Qt::LocalTime);
        const qint64 offset = before.isValid() ? before.offsetFromUtc() : 0;
        // With clocks going from 02:00 (+1 h) to 03:00, a wall time of 02:30 becomes 01:30 UTC,
        // which reads as 03:30 local.
        return wall - offset * kMicrosPerSecond;
    }
    return local.toMSecsSinceEpoch() * 1000 + (microOfDay % 1000);
}

std::optional<DateTime> build(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute,
                              qint64 second, qint64 ms, qint64 us, bool utc) {
    const auto wall = wallMicros(year, month, day, hour, minute, second, ms, us);
    if (!wall) return std::nullopt;
    const qint64 instant = utc ? *wall : localWallToInstant(*wall);
    if (!inRange(instant)) return std::nullopt;
    return DateTime::fromMicrosecondsSinceEpoch(instant, utc);
}

// Drops the sign; a caller that may pass a negative number writes it separately.
QString digits(qint64 n, int width) {
    QString s = QString::number(n < 0 ? -n : n);
    if (s.size() < width) s.prepend(QString(width - s.size(), QLatin1Char('0')));
    return s;
}

} // namespace

DateTime DateTime::fromMicrosecondsSinceEpoch(qint64 us, bool isUtc) {
    if (!inRange(us)) throw ArgumentError(QStringLiteral("The time is outside the supported range."));
    return DateTime(us, isUtc);
}

DateTime DateTime::fromMillisecondsSinceEpoch(qint64 ms, bool isUtc) {
    // Compares against the divided limit, since multiplying first could overflow.
    if (ms > kMaxMicroseconds / 1000 || ms < -kMaxMicroseconds / 1000)
        throw ArgumentError(QStringLiteral("The time is outside the supported range."));
    return DateTime(ms * 1000, isUtc);
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second, int ms, int us) {
    auto v = build(year, month, day, hour, minute, second, ms, us, true);
    if (!v) throw ArgumentError(QStringLiteral("The time is outside the supported range."));
    return *v;
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second, int ms, int us) {
    auto v = build(year, month, day, hour, minute, second, ms, us, false);
    if (!v) throw ArgumentError(QStringLiteral("The time is outside the supported range."));
    return *v;
}

DateTime DateTime::fromQDateTime(const QDateTime &dt) {
    // Only Qt::UTC sets the flag; a value with another time spec keeps its instant but is read in
    // local time.
    return fromMillisecondsSinceEpoch(dt.toMSecsSinceEpoch(), dt.timeSpec() == Qt::UTC);
}

DateTime DateTime::systemNow() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return DateTime(std::chrono::duration_cast<std::chrono::microseconds>(now).count(), false);
}

// Floors, so -1 microsecond belongs to millisecond -1, not 0.
qint64 DateTime::millisecondsSinceEpoch() const { return floorDiv(m_us, 1000); }

DateTime::Fields DateTime::fields() const {
    Fields f{};
    const int microOfMs = int(floorMod(m_us, 1000));
    if (m_utc) {
        const qint64 days = floorDiv(m_us, kMicrosPerDay);
        const qint64 microOfDay = floorMod(m_us, kMicrosPerDay);
        civilFromDays(days, f.year, f.month, f.day);
        const qint64 secs = microOfDay / kMicrosPerSecond;
        f.hour = int(secs / 3600);
        f.minute = int(secs / 60 % 60);
        f.second = int(secs % 60);
        f.microOfSecond = int(microOfDay % kMicrosPerSecond);
        return f;
    }
    // QDateTime carries only milliseconds, so the remaining microseconds come from m_us. The floor
    // here must match the floorMod above, or instants before 1970 would be off by a millisecond.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(floorDiv(m_us, 1000), Qt::LocalTime);
    const QDate d = local.date();
    const QTime t = local.time();
    f.year = fromQtYear(d.year());
    f.month = d.month();
    f.day = d.day();
    f.hour = t.hour();
    f.minute = t.minute();
    f.second = t.second();
    f.microOfSecond = t.msec() * 1000 + microOfMs;
    return f;
}

int DateTime::weekday() const {
    const Fields f = fields();
    const qint64 days = daysFromCivil(f.year, f.month, f.day);
    // Day 0 was a Thursday: (0 + 3) mod 7 + 1 is 4.
    return int(floorMod(days + 3, 7)) + 1;
}

QDate DateTime::date() const {
    const Fields f = fields();
    return QDate(toQtYear(f.year), f.month, f.day);
}

QDateTime DateTime::toQDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), m_utc ? Qt::UTC : Qt::LocalTime);
}

QString DateTime::toIso8601String() const {
    const Fields f = fields();
    QString y;
    // Year -44 is written as -0044, while 12345 becomes +012345.
    if (f.year >= -9999 && f.year <= 9999) {
        y = (f.year < 0 ? QStringLiteral("-") : QString()) + digits(f.year, 4);
    } else {
        y = (f.year < 0 ? QStringLiteral("-") : QStringLiteral("+")) + digits(f.year, 6);
    }
    QString out = y + QLatin1Char('-') + digits(f.month, 2) + QLatin1Char('-') + digits(f.day, 2) +
                  QLatin1Char('T') + digits(f.hour, 2) + QLatin1Char(':') + digits(f.minute, 2) +
                  QLatin1Char(':') + digits(f.second, 2) + QLatin1Char('.') +
                  digits(f.microOfSecond / 1000, 3);
    if (f.microOfSecond % 1000 != 0) out += digits(f.microOfSecond % 1000, 3);
    if (m_utc) out += QLatin1Char('Z');
    return out;
}

DateTime DateTime::addCalendarDays(int days) const {
    const Fields f = fields();
    // Adds to the day field and rebuilds, so January 30 plus 3 is day 33, or February 2. For local
    // values the zone offset is looked up afresh for the new date.
    auto v = build(f.year, f.month, qint64(f.day) + days, f.hour, f.minute, f.second,
                   f.microOfSecond / 1000, f.microOfSecond % 1000, m_utc);
    if (!v) throw ArgumentError(QStringLiteral("The time is outside the supported range."));
    return *v;
}

DateTime DateTime::startOfDay() const {
    const Fields f = fields();
    auto v = build(f.year, f.month, f.day, 0, 0, 0, 0, 0, m_utc);
    if (!v) throw ArgumentError(QStringLiteral("The time is outside the supported range."));
    return *v;
}

std::optional<DateTime> DateTime::tryParse(QStringView text) {
    // Digits are ASCII only; the text ends where the stamp does ("$" would let a line break after it
    // through).
    static const QRegularExpression re(QStringLiteral(
        "^([+-]?[0-9]{4,6})-?([0-9][0-9])-?([0-9][0-9])"
        "(?:[ T]([0-9][0-9])(?::?([0-9][0-9])(?::?([0-9][0-9])(?:[.,]([0-9]+))?)?)?"
        "( ?[zZ]| ?([-+])([0-9][0-9])(?::?([0-9][0-9]))?)?)?\\z"));
    const QString owned = text.toString();
    // The year group first takes up to six digits and then backs off: in "20240227" it ends at
    // 2024, leaving 02 and 27 for month and day.
    const auto m = re.match(owned);
    if (!m.hasMatch()) return std::nullopt;
    auto num = [&](int i) -> qint64 {
        const auto cap = m.capturedView(i);
        // Groups that did not take part in the match are empty and count as 0, so a bare date
        // means midnight.
        return cap.isEmpty() ? 0 : cap.toLongLong();
    };
    const qint64 year = num(1);
    const qint64 month = num(2);
    const qint64 day = num(3);
    const qint64 hour = num(4);
    qint64 minute = num(5);
    const qint64 second = num(6);
    qint64 ms = 0, us = 0;
    const auto frac = m.capturedView(7);
    if (!frac.isEmpty()) {
        qint64 v = 0;
        // Pads or cuts the fraction to six digits: "5" gives 500000, and "1234567" gives 123456.
        for (int i = 0; i < 6; ++i) v = v * 10 + (i < frac.size() ? frac[i].unicode() - '0' : 0);
        ms = v / 1000;
        us = v % 1000;
    }
    bool utc = false;
    if (m.capturedLength(8) > 0) {
        utc = true;
        if (m.capturedLength(9) > 0) {
            const int sign = m.capturedView(9) == u"-" ? -1 : 1;
            // Subtracts the offset to reach UTC and lets build carry the result: 14:00+02:30
            // leaves minute -150, which is 11:30.
            minute -= sign * (num(10) * 60 + num(11));
        }
    }
    // The pattern checks only the number of digits, so "2024-13-01" carries over to 2025-01-01.
    return build(year, month, day, hour, minute, second, ms, us, utc);
}

DateTime DateTime::parse(QStringView text) {
    auto v = tryParse(text);
    if (!v) throw FormatError(QStringLiteral("The text is not a date and time."));
    return *v;
}

qint64 daysBetween(const QDate &a, const QDate &b) { return a.daysTo(b); }

QDate addDays(const QDate &date, qint64 days) { return date.addDays(days); }

} // namespace zidurez
