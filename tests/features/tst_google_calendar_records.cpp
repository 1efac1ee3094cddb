// The Google Calendar records as the server sends them, the days an event covers, the links that may
// be opened and the days a calendar view asks events for.

#include "app/features/google_calendar_repository.h"
#include "app/presentation/calendar/google_calendar_events.h"
#include "scripted_api_client.h"

#include <QtTest>

using namespace zidurez;
using zidurez::testing::j;

namespace {

// Builds the event through the same parser that reads server records, so a test sees what a real
// record would give. The result is dereferenced without a check, so start must never be empty
// here. An empty end leaves the key out altogether, and the parsed event then takes its start as
// its end.
GoogleCalendarEvent gcalEventOf(bool allDay, const QString &start, const QString &end) {
    Json json = {{"id", "e1"}, {"start", start.toStdString()}, {"allDay", allDay}};
    if (!end.isEmpty())
        json["end"] = end.toStdString();
    return *GoogleCalendarEvent::tryParse(json);
}

// The data tables hold plain strings, so an empty cell stands for a bound that is not given. A
// text that is no day, such as "later", is still passed on as a bound.
std::optional<QString> gcalBound(const QString &text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Starts with first itself, since i begins at 0: 93 keys from 2025-01-01 (31 + 28 + 31 = 90 days
// up to the end of March) end on 2025-04-03.
QStringList gcalDayRun(const QString &first, int count) {
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(shiftGoogleDayKey(first, i));
    return out;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data runs before the slot
// it is named after and fills the rows that QFETCH reads there, so column names and types must
// agree in both.
class TestGoogleCalendarRecords : public QObject {
    Q_OBJECT

private slots:
    void emptyStatus() {
        const GoogleCalendarStatus s = GoogleCalendarStatus::fromJson(Json::object());
        QVERIFY(!s.configured && !s.connected && !s.syncing);
        QVERIFY(!s.email && !s.calendarId && !s.error && !s.lastSyncedAt);
        QVERIFY(s.readCalendarIds.isEmpty() && s.conflicts.isEmpty());
        QCOMPARE(s.mobileConnect, qint64(0));
    }

    // Every key here holds a value of the wrong kind, or a mix of good and bad ones. A wrong value
    // falls back to its default or is dropped, and does not spoil the rest of the record.
    void statusKeepsOnlyWhatItsKeysMean() {
        const GoogleCalendarStatus s = GoogleCalendarStatus::fromJson(j(R"({"configured":"true","connected":1,
            "readCalendarIds":["a",3,null,"b",{"id":"c"}],"conflicts":[{"taskId":"t1","title":4},{"taskId":null},"x"],
            "email":"","calendarId":"","error":"","lastSyncedAt":"never","mobileConnect":true})"));
        QVERIFY(!s.configured && !s.connected);
        // Only the strings stay, in their order; the number, the null and the object are skipped.
        QCOMPARE(s.readCalendarIds, QStringList({"a", "b"}));
        // Only the entry with a text taskId is a conflict. Its title of 4 is the wrong type, yet
        // that does not cost it its place.
        QCOMPARE(s.conflicts.size(), qsizetype(1));
        QCOMPARE(s.conflicts.first().taskId, QStringLiteral("t1"));
        QVERIFY(!s.email && !s.error && !s.lastSyncedAt);
        // An empty calendarId remains a present, empty text, while an empty email or error counts
        // as none. Callers can therefore not treat the three alike.
        QCOMPARE(s.calendarId, std::optional<QString>(QString()));
        QCOMPARE(s.mobileConnect, qint64(0));
        // A fraction is refused and gives 0; it is not cut down to 1.
        QCOMPARE(GoogleCalendarStatus::fromJson(j(R"({"mobileConnect":1.5})")).mobileConnect, qint64(0));
        QCOMPARE(GoogleCalendarStatus::fromJson(j(R"({"mobileConnect":2})")).mobileConnect, qint64(2));
        const auto synced = GoogleCalendarStatus::fromJson(j(R"({"lastSyncedAt":"2025-03-04T10:00:00Z"})")).lastSyncedAt;
        // The server's UTC time comes back as local time, so it is compared by moment and not by
        // its fields, which depend on the machine's zone.
        QVERIFY(synced && !synced->isUtc());
        QVERIFY(synced->isAtSameMomentAs(DateTime::utc(2025, 3, 4, 10)));
    }

    // An event needs a non-empty id and a start, and has to be a JSON object; otherwise the parser
    // returns nothing, not a half-filled event.
    void eventsWithoutIdOrStartAreNotRead() {
        QVERIFY(!GoogleCalendarEvent::tryParse(j(R"({"id":"","start":"2025-03-10"})")));
        QVERIFY(!GoogleCalendarEvent::tryParse(j(R"({"id":"e"})")));
        QVERIFY(!GoogleCalendarEvent::tryParse(j(R"(["e"])")));
        // With no end sent, end repeats the text of start, so later code always finds one to read.
        const GoogleCalendarEvent open = gcalEventOf(false, "2025-03-10T10:00:00", QString());
        QCOMPARE(open.end, open.start);
    }

    void times() {
        // An end that cannot be read does not refuse the event: start still gives its time, and
        // only endTime is empty.
        const GoogleCalendarEvent timed = gcalEventOf(false, "2025-03-04T10:00:00Z", "not a time");
        QVERIFY(timed.startTime() && !timed.startTime()->isUtc());
        QVERIFY(timed.startTime()->isAtSameMomentAs(DateTime::utc(2025, 3, 4, 10)));
        QVERIFY(!timed.endTime());
        // An all-day event has days but no clock times, so both calls give nothing even though its
        // texts are readable dates.
        QVERIFY(!gcalEventOf(true, "2025-03-04", "2025-03-05").startTime());
        QVERIFY(!gcalEventOf(true, "2025-03-04", "2025-03-05").endTime());
    }

    // Each row gives one event, the optional bounds from (included) and to (excluded), and the day
    // keys expected in order. Empty from and to cells mean no bound.
    void days_data() {
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all day, end exclusive") << true << "2025-03-10" << "2025-03-12" << "" << "" << QStringList{"2025-03-10", "2025-03-11"};
        // Taken literally, an exclusive end equal to the start would cover no day at all; the
        // event still keeps its first day.
        QTest::newRow("all day, end equals start") << true << "2025-03-10" << "2025-03-10" << "" << "" << QStringList{"2025-03-10"};
        QTest::newRow("all day, no end") << true << "2025-03-10" << "" << "" << "" << QStringList{"2025-03-10"};
        QTest::newRow("all day, start not a day") << true << "soon" << "2025-03-12" << "" << "" << QStringList();
        QTest::newRow("timed over midnight") << false << "2025-03-10T23:00:00" << "2025-03-11T01:00:00" << "" << "" << QStringList{"2025-03-10", "2025-03-11"};
        // An end at exactly 00:00 does not touch the new day, whereas the 01:00 end in the row
        // above does.
        QTest::newRow("timed ending at midnight") << false << "2025-03-10T10:00:00" << "2025-03-11T00:00:00" << "" << "" << QStringList{"2025-03-10"};
        // An end before the start is treated like no end: the start day alone.
        QTest::newRow("timed ending before it starts") << false << "2025-03-10T10:00:00" << "2025-03-09T10:00:00" << "" << "" << QStringList{"2025-03-10"};
        QTest::newRow("timed unreadable start") << false << "2025-03-10 at ten" << "" << "" << "" << QStringList();
        // The event covers 365 days, but a single event yields at most 93 keys.
        QTest::newRow("a year from its first day") << true << "2025-01-01" << "2026-01-01" << "" << "" << gcalDayRun("2025-01-01", 93);
        // The 93 days are counted from the lower bound and not from the event's start. Otherwise
        // they would run out on 3 April and nothing would be left from June on.
        QTest::newRow("a year from the lower bound") << true << "2025-01-01" << "2026-01-01" << "2025-06-01" << "" << gcalDayRun("2025-06-01", 93);
        QTest::newRow("clipped both sides") << true << "2025-03-01" << "2025-03-31" << "2025-03-10" << "2025-03-12" << QStringList{"2025-03-10", "2025-03-11"};
        // The last day covered is 4 March, as the end is exclusive, so a from of 5 March leaves
        // nothing.
        QTest::newRow("entirely before from") << true << "2025-03-01" << "2025-03-05" << "2025-03-05" << "" << QStringList();
        QTest::newRow("starting on to") << false << "2025-03-12T08:00:00" << "2025-03-12T09:00:00" << "" << "2025-03-12" << QStringList();
        // An unreadable bound gives no days at all; it is not ignored as a missing one would be.
        QTest::newRow("to not a day") << true << "2025-03-10" << "" << "" << "later" << QStringList();
        QTest::newRow("across the year") << true << "2024-12-31" << "2025-01-02" << "" << "" << QStringList{"2024-12-31", "2025-01-01"};
    }
    void days() {
        QFETCH(bool, allDay);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, expected);
        QCOMPARE(gcalEventOf(allDay, start, end).days(gcalBound(from), gcalBound(to)), expected);
    }

    // The day of a text is read without a full date-time read where the text is a plain day; the
    // answer must be the one of reading it as that day's noon, whatever the text.
    void dayOf_data() {
        QTest::addColumn<QString>("text");
        // The texts mix real days, days no calendar has (29 February 2025, month 13, day 0), the
        // edges of the year range, ten-character texts with a wrong separator, a space, a sign or
        // other digits, and one that is too short. Both readings must refuse the same ones.
        for (const char *text : {"2025-03-10", "2025-03-10T23:30:00Z", "2024-02-29", "2025-02-29", "2025-02-30",
                                 "2025-13-01", "2025-00-10", "2025-04-31", "0001-01-01", "9999-12-31", "0000-01-01",
                                 "2025-3-10xx", "2025/03/10", "20250310T1", " 2025-03-10", "2025-03-1x", "+002025-03",
                                 "٢٠٢٥-٠٣-١٠", "2025-03"})
            QTest::newRow(text) << QString::fromUtf8(text);
    }
    // The expected value is worked out here by the full date-time read, so the rows carry no
    // answers of their own.
    void dayOf() {
        QFETCH(QString, text);
        std::optional<QDate> expected;
        if (text.size() >= 10) {
            // Only the first ten characters count, so "2025-03-10T23:30:00Z" is 10 March in any
            // zone: the hour and the Z are cut off before anything could shift the day.
            const auto noon = DateTime::tryParse(QString(text.left(10) + QStringLiteral("T12:00:00")));
            // The read can succeed and still give no day, since QDate has no year 0, so the date
            // is checked as well.
            if (noon && noon->date().isValid())
                expected = noon->date();
        }
        QCOMPARE(googleDayOf(text), expected);
    }

    // A link passes when its scheme is https and its host is google.com or a name under it, in any
    // letter case.
    void safeLink_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("safe");
        QTest::newRow("calendar host") << "https://calendar.google.com/calendar/event?eid=x" << true;
        QTest::newRow("www host") << "https://www.google.com/calendar/event?eid=x" << true;
        QTest::newRow("main domain") << "https://google.com/calendar" << true;
        QTest::newRow("capitals") << "HTTPS://Calendar.Google.com/x" << true;
        QTest::newRow("plain http") << "http://calendar.google.com/x" << false;
        QTest::newRow("other host") << "https://example.com/x" << false;
        // The host ends with the letters of the domain but has no dot before them, so comparing
        // the ending alone would let it through.
        QTest::newRow("only ends with the domain") << "https://evilgoogle.com/x" << false;
        QTest::newRow("subdomain of another host") << "https://calendar.google.com.example.com/x" << false;
        QTest::newRow("another scheme") << "javascript:alert(1)" << false;
        QTest::newRow("not a link") << "calendar.google.com" << false;
    }
    void safeLink() {
        QFETCH(QString, link);
        QFETCH(bool, safe);
        GoogleCalendarEvent event = gcalEventOf(true, "2025-03-10", "");
        event.htmlLink = link;
        QCOMPARE(event.safeLink().has_value(), safe);
        // An event without any link has none to open, whatever the row tested.
        event.htmlLink.reset();
        QVERIFY(!event.safeLink());
    }

    // The expected text is from and to joined by a bar, with to exclusive; an empty text means
    // that no events are asked for.
    void ranges_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QDate>("weekStart");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("expected");
        // Fills the date arguments that a row's mode should not look at.
        const QDate any(2025, 3, 12);
        // 1 March 2025 is a Saturday: the grid starts on Monday 24 February and holds 42 days.
        QTest::newRow("month, the grid") << "month" << "all" << QDate(2025, 3, 18) << any << any << "2025-02-24|2025-04-07";
        QTest::newRow("month starting on Monday") << "month" << "all" << QDate(2025, 9, 1) << any << any << "2025-09-01|2025-10-13";
        // 1 June 2025 is a Sunday, the longest lead-in: six days of May come first, and 42 days
        // from 26 May end before 7 July.
        QTest::newRow("month starting on Sunday") << "month" << "all" << QDate(2025, 6, 1) << any << any << "2025-05-26|2025-07-07";
        QTest::newRow("December into the next year") << "month" << "all" << QDate(2025, 12, 1) << any << any << "2025-12-01|2026-01-12";
        // The scope belongs to the agenda; "undated" does not stop the week view from asking for
        // its seven days.
        QTest::newRow("week") << "week" << "undated" << any << QDate(2025, 3, 10) << any << "2025-03-10|2025-03-17";
        // The agenda's week runs from today up to the next Monday, so a Sunday leaves one day and
        // a Monday all seven.
        QTest::newRow("agenda week on a Sunday") << "agenda" << "week" << any << any << QDate(2025, 3, 16) << "2025-03-16|2025-03-17";
        QTest::newRow("agenda week on a Monday") << "agenda" << "week" << any << any << QDate(2025, 3, 10) << "2025-03-10|2025-03-17";
        // From today to the same day two months on.
        QTest::newRow("agenda all") << "agenda" << "all" << any << any << QDate(2025, 3, 10) << "2025-03-10|2025-05-10";
        QTest::newRow("agenda undated") << "agenda" << "undated" << any << any << QDate(2025, 3, 10) << "";
    }
    void ranges() {
        QFETCH(QString, mode);
        QFETCH(QString, scope);
        QFETCH(QDate, month);
        QFETCH(QDate, weekStart);
        QFETCH(QDate, today);
        QFETCH(QString, expected);
        const auto range = _googleRange(mode, scope, month, weekStart, today);
        QCOMPARE(range ? range->from + u'|' + range->to : QString(), expected);
    }

    // The month grid's lists put each event on the days it covers, read in local time, around
    // midnights and across a daylight-saving change in a zone that has one.
    void byDayAcrossMidnightsAndAClockChange_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("Madrid") << QByteArray("Europe/Madrid");
        QTest::newRow("New York") << QByteArray("America/New_York");
        QTest::newRow("UTC") << QByteArray("UTC");
    }
    void byDayAcrossMidnightsAndAClockChange() {
        QFETCH(QByteArray, zone);
        // The zone is process-wide, so the old value is kept and put back for the tests and rows
        // that follow.
        const QByteArray saved = qgetenv("TZ");
        qputenv("TZ", zone);
        // Makes the C library take up the new TZ at once.
        tzset();
        QList<GoogleCalendarEvent> events;
        int n = 0;
        // Every half hour over the days of both changes of 2025, each an hour and a half long.
        for (const QDate &day : {QDate(2025, 3, 9), QDate(2025, 3, 30), QDate(2025, 11, 2)}) {
            // Slots -6 to 53 start events from 21:00 UTC on the day before to 02:30 UTC on the day
            // after, 60 for each date, which takes in the local midnight that opens the date in
            // each zone.
            for (int slot = -6; slot < 54; ++slot) {
                const DateTime at = DateTime::utc(day.year(), day.month(), day.day()).add(std::chrono::minutes(30 * slot));
                Json json = {{"id", "e" + std::to_string(n++)},
                             {"start", at.toIso8601String().toStdString()},
                             {"end", at.add(std::chrono::minutes(90)).toIso8601String().toStdString()}};
                events.append(*GoogleCalendarEvent::tryParse(json));
            }
        }
        // This event has the id "e1" like the second timed one. That one falls on 8 March in all
        // three zones, so the two never meet in one day's list.
        events.append(gcalEventOf(true, "2025-03-29", "2025-04-01"));
        const QString from = QStringLiteral("2025-03-01"), to = QStringLiteral("2025-11-30");
        // The expected lists ask each event on its own for its days; the grouped lists of
        // googleEventsByDay have to agree with them.
        QMap<QString, QStringList> expected;
        for (const GoogleCalendarEvent &event : events)
            for (const QString &day : event.days(from, to))
                expected[day].append(event.id);
        QMap<QString, QStringList> shown;
        const auto days = googleEventsByDay(events, from, to);
        for (auto it = days.cbegin(); it != days.cend(); ++it)
            for (const GoogleCalendarEvent &event : it.value())
                shown[it.key()].append(event.id);
        // Only which events a day holds is compared, not their order within the day, so both sides
        // are sorted.
        for (QStringList &ids : expected)
            ids.sort();
        for (QStringList &ids : shown)
            ids.sort();
        // The zone is restored before the comparison, because a failing QCOMPARE returns at once
        // and would leave the changed zone behind.
        if (saved.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", saved);
        tzset();
        QCOMPARE(shown, expected);
    }
};

// Nothing here needs widgets or a screen, so the tests run with a core application only.
QTEST_GUILESS_MAIN(TestGoogleCalendarRecords)
#include "tst_google_calendar_records.moc"
