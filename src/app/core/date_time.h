#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <chrono>
#include <compare>
#include <optional>

namespace zidurez {

using Duration = std::chrono::microseconds;

// An instant with microsecond precision and a flag that says whether its fields are read in UTC or
// in the local time zone. Two values are equal when both the instant and the flag are equal; use
// isAtSameMomentAs to compare instants only.
class DateTime {
public:
    // The Unix epoch, in UTC.
    DateTime() = default;

    static DateTime fromMicrosecondsSinceEpoch(qint64 us, bool isUtc = false);
    static DateTime fromMillisecondsSinceEpoch(qint64 ms, bool isUtc = false);
    // Builds from calendar fields; values outside their usual range carry over (month 13 is January
    // of the next year). Throws ArgumentError when the result is outside the supported range.
    static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                        int second = 0, int millisecond = 0, int microsecond = 0);
    static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                          int second = 0, int millisecond = 0, int microsecond = 0);
    static DateTime fromQDateTime(const QDateTime &dt);
    // The operating system's current time; only the production clock calls this.
    static DateTime systemNow();

    // Reads the ISO-8601 forms: "2024-02-27", "2024-02-27 13:27:00", "20240227T132700",
    // "2024-02-27T13:27:00.123456Z", "2024-02-27T14+00:00", "-123450-01-01 00:00:00 Z" ...
    // A zone designator makes the result UTC; none makes it local time. Digits past the sixth of a
    // fraction are ignored.
    static std::optional<DateTime> tryParse(QStringView text);
    // Same; throws FormatError when the text is not such a form or is out of range.
    static DateTime parse(QStringView text);

    qint64 microsecondsSinceEpoch() const { return m_us; }
    qint64 millisecondsSinceEpoch() const;
    bool isUtc() const { return m_utc; }
    DateTime toUtc() const { return fromMicrosecondsSinceEpoch(m_us, true); }
    DateTime toLocal() const { return fromMicrosecondsSinceEpoch(m_us, false); }

    int year() const { return fields().year; }
    int month() const { return fields().month; }
    int day() const { return fields().day; }
    int hour() const { return fields().hour; }
    int minute() const { return fields().minute; }
    int second() const { return fields().second; }
    int millisecond() const { return fields().microOfSecond / 1000; }
    int microsecond() const { return fields().microOfSecond % 1000; }
    // 1 = Monday ... 7 = Sunday.
    int weekday() const;
    // The calendar date of this value's fields (UTC or local as the flag says).
    QDate date() const;
    QDateTime toQDateTime() const;

    // "YYYY-MM-DDTHH:mm:ss.mmm", then three more digits only when the microseconds are not zero,
    // then "Z" for UTC (no zone for local time). Years outside 0..9999 use a sign and six digits.
    QString toIso8601String() const;

    DateTime add(Duration d) const { return fromMicrosecondsSinceEpoch(m_us + d.count(), m_utc); }
    DateTime subtract(Duration d) const { return add(-d); }
    // The same wall-clock time n calendar days later (never n x 24 hours across a DST change).
    DateTime addCalendarDays(int days) const;
    // Midnight at the start of this value's calendar day, keeping the flag.
    DateTime startOfDay() const;
    Duration difference(const DateTime &other) const { return Duration(m_us - other.m_us); }

    bool isBefore(const DateTime &o) const { return m_us < o.m_us; }
    bool isAfter(const DateTime &o) const { return m_us > o.m_us; }
    bool isAtSameMomentAs(const DateTime &o) const { return m_us == o.m_us; }
    int compareTo(const DateTime &o) const { return m_us < o.m_us ? -1 : (m_us > o.m_us ? 1 : 0); }

    friend bool operator==(const DateTime &a, const DateTime &b) {
        return a.m_us == b.m_us && a.m_utc == b.m_utc;
    }
    friend DateTime operator+(const DateTime &a, Duration d) { return a.add(d); }
    friend DateTime operator-(const DateTime &a, Duration d) { return a.subtract(d); }
    friend Duration operator-(const DateTime &a, const DateTime &b) { return a.difference(b); }

    // Microseconds since the epoch that lie inside the supported range (+-8.64e15 ms).
    static constexpr qint64 kMaxMicroseconds = 8'640'000'000'000'000'000LL;

private:
    struct Fields {
        int year, month, day, hour, minute, second, microOfSecond;
    };
    DateTime(qint64 us, bool utc) : m_us(us), m_utc(utc) {}
    Fields fields() const;

    qint64 m_us = 0;
    bool m_utc = true;
};

// Calendar-day helpers: whole days between two dates (b - a), and the date n days on.
qint64 daysBetween(const QDate &a, const QDate &b);
QDate addDays(const QDate &date, qint64 days);

} // namespace zidurez
