/*
 * Checks how DateTime is written, read and calculated with, and how JSON values survive parsing
 * and writing. Tables of rows feed the writing, reading and rejecting tests, and the rest use
 * fixed dates. Besides its moment a value carries a mark for UTC or local time, which decides
 * whether its text ends in Z and also counts in equality.
 */
#include "app/core/date_time.h"
#include "app/core/errors.h"
#include "app/core/json.h"

#include <QtTest>

using namespace zidurez;

class TestDateTime : public QObject {
    Q_OBJECT
private slots:
    void writesIsoForms_data();
    void writesIsoForms();
    void readsIsoForms_data();
    void readsIsoForms();
    void rejectsMalformed_data();
    void rejectsMalformed();
    void localRoundTrip();
    void calendarDaysAreNotTwentyFourHours();
    void fieldsCarryOver();
    void jsonKeepsIntegerAndFraction();
};

void TestDateTime::writesIsoForms_data() {
    QTest::addColumn<qint64>("micros");
    QTest::addColumn<QString>("expected");
    QTest::newRow("epoch") << qint64(0) << "1970-01-01T00:00:00.000Z";
    // Three fraction digits are written when the microseconds are whole milliseconds, as here, and
    // six otherwise, as in the next row.
    QTest::newRow("millis") << qint64(1'700'000'000'123'000) << "2023-11-14T22:13:20.123Z";
    QTest::newRow("micros") << qint64(1'700'000'000'123'456) << "2023-11-14T22:13:20.123456Z";
    // One microsecond before the epoch belongs to the second before it, so the division into
    // fields has to round down and not towards zero.
    QTest::newRow("before epoch") << qint64(-1) << "1969-12-31T23:59:59.999999Z";
    // Years above 9999 are written with a sign and six digits.
    QTest::newRow("year 10000") << qint64(253'402'300'800'000'000) << "+010000-01-01T00:00:00.000Z";
}

void TestDateTime::writesIsoForms() {
    QFETCH(qint64, micros);
    QFETCH(QString, expected);
    QCOMPARE(DateTime::fromMicrosecondsSinceEpoch(micros, true).toIso8601String(), expected);
}

void TestDateTime::readsIsoForms_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("utcIso");
    QTest::newRow("zulu") << "2024-02-27T13:27:00Z" << "2024-02-27T13:27:00.000Z";
    QTest::newRow("lower z, space") << "2024-02-27 13:27:00.5z" << "2024-02-27T13:27:00.500Z";
    // The offset is taken away to reach UTC: 14:00 minus (-5 h) is 19:00. In the next row 14:00
    // minus 1 h 30 min is 12:30.
    QTest::newRow("offset") << "2002-02-27T14:00:00-0500" << "2002-02-27T19:00:00.000Z";
    QTest::newRow("offset with colon") << "2012-02-27T14+01:30" << "2012-02-27T12:30:00.000Z";
    QTest::newRow("compact") << "20120227T132700Z" << "2012-02-27T13:27:00.000Z";
    // Digits after the sixth are dropped, not rounded; rounding would give .123457.
    QTest::newRow("fraction truncated") << "2024-01-01T00:00:00.1234567899Z" << "2024-01-01T00:00:00.123456Z";
    QTest::newRow("comma fraction") << "2024-01-01T00:00:00,25Z" << "2024-01-01T00:00:00.250Z";
    QTest::newRow("six-digit year") << "-123450-01-01 00:00:00 Z" << "-123450-01-01T00:00:00.000Z";
}

void TestDateTime::readsIsoForms() {
    QFETCH(QString, text);
    QFETCH(QString, utcIso);
    const auto v = DateTime::tryParse(text);
    QVERIFY(v.has_value());
    // Each row names a zone or an offset, and both kinds give a UTC value; the offset itself is
    // not kept.
    QVERIFY(v->isUtc());
    QCOMPARE(v->toIso8601String(), utcIso);
}

void TestDateTime::rejectsMalformed_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("words") << "yesterday";
    QTest::newRow("short year") << "24-01-01";
    QTest::newRow("trailing") << "2024-01-01T00:00:00Zx";
    // A pattern that ends in $ can match before a final line break, so this row checks that the
    // whole text is matched.
    QTest::newRow("trailing line break") << "2024-01-01T00:00:00Z\n";
    // Only ASCII digits count, although Unicode classes these characters as digits too.
    QTest::newRow("arabic digits") << QString::fromUtf8("٢٠٢٤-01-01");
    // Refused although -123450 is read above, so six digits alone do not make a year acceptable.
    QTest::newRow("out of range") << "999999-01-01";
}

void TestDateTime::rejectsMalformed() {
    QFETCH(QString, text);
    QVERIFY(!DateTime::tryParse(text).has_value());
    QVERIFY_THROWS_EXCEPTION(FormatError, DateTime::parse(text));
}

void TestDateTime::localRoundTrip() {
    // Text without a zone is read as local time.
    const auto v = DateTime::parse(u"2024-03-05T06:07:08.009010");
    QVERIFY(!v.isUtc());
    QCOMPARE(v.year(), 2024);
    QCOMPARE(v.hour(), 6);
    // The fraction .009010 is 9 milliseconds and 10 microseconds; microsecond() gives only the
    // last part, not 9010.
    QCOMPARE(v.microsecond(), 10);
    QCOMPARE(v.toIso8601String(), QStringLiteral("2024-03-05T06:07:08.009010"));
    QCOMPARE(DateTime::parse(v.toIso8601String()), v);
    QVERIFY(v.toUtc().isAtSameMomentAs(v));
    // Equality also compares the UTC mark, so two values for the same moment can differ. Use
    // isAtSameMomentAs to compare moments alone.
    QVERIFY(!(v.toUtc() == v));
}

void TestDateTime::calendarDaysAreNotTwentyFourHours() {
    // The zone is a setting of the whole process, and tzset makes the C library read the changed
    // variable.
    qputenv("TZ", "Europe/Madrid");
    tzset();
    // 2024-03-31 is 23 hours long in Madrid.
    const auto before = DateTime::local(2024, 3, 30, 12);
    const auto after = before.addCalendarDays(1);
    QCOMPARE(after.day(), 31);
    QCOMPARE(after.hour(), 12);
    // Noon on the 30th is 11:00 UTC and noon on the 31st is 10:00 UTC, because the clocks went
    // forward between them. Adding a calendar day keeps the hour, not the elapsed time.
    QCOMPARE(after.difference(before), Duration(std::chrono::hours(23)));
    QCOMPARE(after.startOfDay().hour(), 0);
    QCOMPARE(DateTime::utc(2024, 3, 30, 12).addCalendarDays(1).difference(DateTime::utc(2024, 3, 30, 12)),
             Duration(std::chrono::hours(24)));
    qunsetenv("TZ");
    tzset();
}

void TestDateTime::fieldsCarryOver() {
    // Fields beyond their range carry over: month 13 is January of the next year, and day 0 of
    // March is the last day of February, the 29th in a leap year.
    QCOMPARE(DateTime::utc(2023, 13, 1).toIso8601String(), QStringLiteral("2024-01-01T00:00:00.000Z"));
    QCOMPARE(DateTime::utc(2024, 3, 0).toIso8601String(), QStringLiteral("2024-02-29T00:00:00.000Z"));
    // Weekdays count from Monday as 1, so the Thursday below gives 4.
    QCOMPARE(DateTime::utc(2024, 1, 1).weekday(), 1);
    QCOMPARE(DateTime::utc(1970, 1, 1).weekday(), 4);
}

void TestDateTime::jsonKeepsIntegerAndFraction() {
    const Json five = parseJson(QByteArray("[5, 5.0, null, \"\\u00e9\"]"));
    QCOMPARE(QString::fromStdString(jsonText(five)), QStringLiteral("[5,5.0,null,\"\u00e9\"]"));
    // 5 and 5.0 can be equal as numbers, so a difference in their text is enough to tell them
    // apart.
    QVERIFY(five[0] != five[1] || jsonText(five[0]) != jsonText(five[1]));
    QVERIFY_THROWS_EXCEPTION(FormatError, parseJson(QByteArray("{\"a\":")));
    Json obj;
    // b is added before a and has to come first in the text: members keep the order in which they
    // were added and are not sorted.
    obj["b"] = 1;
    obj["a"] = QStringLiteral("x");
    QCOMPARE(jsonQText(obj), QStringLiteral("{\"b\":1,\"a\":\"x\"}"));
}

QTEST_GUILESS_MAIN(TestDateTime)
#include "tst_date_time.moc"
