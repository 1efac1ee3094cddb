// The Google events of the calendar: the loader over the scriptable server (real sockets, delayed
// replies), the day lists it hands out, the time labels, and the section, rows and details dialog.

#include "../shell_rig.h"
#include "state/struct_rig.h"

#include "app/core/detach.h"
#include "app/features/google_calendar_repository.h"
#include "app/presentation/calendar/google_calendar_events.h"
#include "app/presentation/settings/settings_sections.h"
#include "app/state/calendar/google_calendar.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "support/gallery_output.h"

#include <QSignalSpy>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// A connected load asks the status path first and the events path after it, so a test that scripts
// replies one by one queues both before it triggers the load.
const QByteArray kGcalStatusPath = "/api/integrations/google-calendar/status";
const QByteArray kGcalEventsPath = "/api/integrations/google-calendar/events";

// The calendar id is fixed to "cal", and row object names such as "gcal-event-cal-e2" build on it.
// An all-day event takes plain dates with an exclusive end: "2025-03-10" to "2025-03-11" covers
// the 10th alone.
Json gcalEventJson(const char *id, const char *start, const char *end, bool allDay = false, const char *title = "Meeting") {
    return Json{{"id", id}, {"calendarId", "cal"}, {"title", title}, {"start", start}, {"end", end}, {"allDay", allDay}};
}

GoogleCalendarEvent gcalEvent(const char *id, const char *start, const char *end, bool allDay = false,
                          const char *title = "Meeting") {
    // The parse result is dereferenced unchecked, so callers must pass values that tryParse
    // accepts. Widget tests use this to get an event without a server.
    return *GoogleCalendarEvent::tryParse(gcalEventJson(id, start, end, allDay, title));
}

FakeResponse gcalConnectedStatus(int delayMs = 0) {
    FakeResponse r = ok(Json{{"configured", true}, {"connected", true}});
    // The delay holds back the head of the reply, which keeps the request open while the test does
    // something else.
    r.headDelayMs = delayMs;
    return r;
}

FakeResponse gcalEventsReply(Json events, bool truncated = false, int delayMs = 0) {
    FakeResponse r = ok(Json{{"events", std::move(events)}, {"truncated", truncated}});
    r.headDelayMs = delayMs;
    return r;
}

// A signed-in account on the scriptable server with one loader on the rig's change counter.
struct GcalLoaderRig {
    // The order of these members matters: the loader is destroyed first, before the change counter
    // whose address it holds and the rig that supplied its repository.
    StructRig rig;
    // Raising this makes the loader fetch its present range again, without another call to ensure.
    GoogleCalendarChanges changes;
    std::unique_ptr<GoogleCalendarEventsLoader> loader;

    GcalLoaderRig() {
        rig.signIn();
        loader = std::make_unique<GoogleCalendarEventsLoader>(rig.controller->googleCalendarRepository(), &changes);
    }
    // Counts requests over the whole life of the rig, so a second load is expected to give 2, and
    // a load that stops at the status leaves the number as it was.
    QList<RecordedRequest> eventRequests() const { return rig.requestsTo("GET", kGcalEventsPath); }
    // Loads March 2025 with one all-day event on the 10th, the reply marked as cut off.
    void loadCutOffMarch(QSignalSpy &changed) {
        // The replies are queued before ensure starts the load. The caller's spy must already
        // watch this loader's changed signal, as the wait below depends on it.
        rig.server.enqueueFor("GET", kGcalStatusPath, gcalConnectedStatus());
        rig.server.enqueueFor("GET", kGcalEventsPath, gcalEventsReply(Json::array({gcalEventJson("e1", "2025-03-10", "2025-03-11", true)}), true));
        loader->ensure("2025-03-01", "2025-04-01");
        QVERIFY(changed.wait());
    }
};

// Keeps the order of the list, so comparing the ids checks the sorting as well as the content.
QStringList gcalIds(const QList<GoogleCalendarEvent> &events) {
    QStringList out;
    for (const auto &e : events) out.append(e.id);
    return out;
}

} // namespace

// Each test builds its own rigs, so no server replies or loader state pass from one to the next. A
// slot ending in _data supplies the rows for the test of the same name.
class TestGoogleCalendarEvents : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other slots. The expected timeZone=UTC in the query and the day each
    // timed event falls on both rely on this zone.
    void initTestCase() { qputenv("TZ", "UTC"); }

    // ---- loader ----------------------------------------------------------------------------------

    void oneRequestPairPerRangeWidenedByADay() {
        GcalLoaderRig s;
        s.rig.server.enqueueFor("GET", kGcalStatusPath, gcalConnectedStatus());
        s.rig.server.enqueueFor("GET", kGcalEventsPath, gcalEventsReply(Json::array({gcalEventJson("e1", "2024-03-05", "2024-03-06", true)})));
        QSignalSpy changed(s.loader.get(), &GoogleCalendarEventsLoader::changed);
        s.loader->ensure("2024-03-01", "2024-04-01");
        // The same range asked for again while its load is still running must join that load. Only
        // one pair of replies is queued, and the counts below expect one request to each path.
        s.loader->ensure("2024-03-01", "2024-04-01");
        QVERIFY(changed.wait());
        // Leaves time for a surplus signal or request to turn up before the counts are checked.
        spinFor(50);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(s.rig.requestsTo("GET", kGcalStatusPath).size(), qsizetype(1));
        QCOMPARE(s.eventRequests().size(), qsizetype(1));
        // The range is widened by a day on both sides: March 1 goes back to February 29, as 2024
        // is a leap year, and the exclusive end April 1 moves on to April 2.
        QCOMPARE(s.eventRequests().first().query(), QByteArray("from=2024-02-29&to=2024-04-02&timeZone=UTC"));
        QVERIFY(s.loader->connected());
        QCOMPARE(gcalIds(s.loader->events()), QStringList{"e1"});
        // Only days that hold an event get a key. The end date March 6 is exclusive, so the 5th
        // stands alone.
        QCOMPARE(s.loader->byDay("2024-03-01", "2024-04-01").keys(), QStringList{"2024-03-05"});

        // A cleared range loads again when asked for once more.
        s.loader->clear();
        // Clearing drops the events but keeps the connection state, so the loader still reports
        // connected before the next status arrives.
        QVERIFY(s.loader->events().isEmpty());
        QVERIFY(s.loader->connected());
        s.rig.server.enqueueFor("GET", kGcalStatusPath, gcalConnectedStatus());
        s.rig.server.enqueueFor("GET", kGcalEventsPath, gcalEventsReply(Json::array()));
        s.loader->ensure("2024-03-01", "2024-04-01");
        QVERIFY(changed.wait());
        QCOMPARE(s.eventRequests().size(), qsizetype(2));
    }

    void aNewRangeDropsTheRunningLoad() {
        GcalLoaderRig s;
        // A handler that picks its answer from the query is used here instead of a queue, because
        // two loads overlap and each must get its own reply whatever the order of arrival.
        s.rig.server.setDefaultHandler([](const RecordedRequest &r) {
            if (r.path() == kGcalStatusPath) return gcalConnectedStatus();
            // The March range is recognised by its widened start, one day before March 1.
            const bool march = r.query().startsWith("from=2025-02-28");
            // The first range answers late, after the second one.
            return gcalEventsReply(Json::array({gcalEventJson(march ? "old" : "new", "2025-04-10", "2025-04-11", true)}), false,
                               march ? 400 : 0);
        });
        QSignalSpy changed(s.loader.get(), &GoogleCalendarEventsLoader::changed);
        s.loader->ensure("2025-03-01", "2025-04-01");
        // Two requests mean that the March status was answered and its events request is now
        // waiting on the delayed reply. The new range therefore interrupts a load that is truly
        // under way.
        QVERIFY(s.rig.server.waitForRequests(2));
        s.loader->ensure("2025-04-01", "2025-05-01");
        QVERIFY(changed.wait());
        // Longer than the 400 ms delay, so the March reply has had its chance to arrive. It must
        // neither raise a second signal nor replace "new".
        spinFor(600);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(gcalIds(s.loader->events()), QStringList{"new"});
        // The key joins the dates as they were passed to ensure, not the widened ones sent to the
        // server.
        QCOMPARE(*s.loader->rangeKey(), QStringLiteral("2025-04-01|2025-05-01"));

        // Results that come after disposal are dropped without a word.
        s.loader->ensure("2025-03-01", "2025-04-01");
        s.loader->dispose();
        spinFor(600);
        QCOMPARE(changed.count(), 1);
        // The April events outlast both the request for another range and the disposal, as no
        // finished load has replaced them.
        QCOMPARE(gcalIds(s.loader->events()), QStringList{"new"});
    }

    void aFailedFetchTakesItsTruncationAlong() {
        GcalLoaderRig s;
        QSignalSpy changed(s.loader.get(), &GoogleCalendarEventsLoader::changed);
        s.loadCutOffMarch(changed);
        QVERIFY(s.loader->truncated());

        s.rig.server.enqueueFor("GET", kGcalStatusPath, gcalConnectedStatus());
        // The status succeeds and only the events request fails, which is the case that sets an
        // error while the account counts as connected.
        s.rig.server.enqueueFor("GET", kGcalEventsPath, failure(500, "boom"));
        s.changes.raise();
        QVERIFY(changed.wait());
        QVERIFY(s.loader->events().isEmpty());
        QVERIFY(!s.loader->truncated());
        // The text is the loader's own and not the server's "boom". The fallback to an empty
        // string turns a missing error into a failed comparison instead of a read of an empty
        // optional.
        QCOMPARE(s.loader->error().value_or(QString()), QStringLiteral("Check the Google Calendar connection and try again."));

        // The next good fetch clears the error.
        s.rig.server.enqueueFor("GET", kGcalStatusPath, gcalConnectedStatus());
        s.rig.server.enqueueFor("GET", kGcalEventsPath, gcalEventsReply(Json::array()));
        s.changes.raise();
        QVERIFY(changed.wait());
        QVERIFY(!s.loader->error());
    }

    void aDisconnectionEmptiesTheEvents() {
        GcalLoaderRig s;
        QSignalSpy changed(s.loader.get(), &GoogleCalendarEventsLoader::changed);
        s.loadCutOffMarch(changed);
        // No events reply is queued, because a disconnected status ends the load. The request
        // count below stays at the 1 made by the March load.
        s.rig.server.enqueueFor("GET", kGcalStatusPath, ok(Json{{"configured", true}, {"connected", false}}));
        s.changes.raise();
        QVERIFY(changed.wait());
        QVERIFY(!s.loader->connected());
        QVERIFY(s.loader->events().isEmpty() && !s.loader->truncated());
        QCOMPARE(s.eventRequests().size(), qsizetype(1));

        // A status that cannot be read counts as not connected and shows nothing.
        s.rig.server.enqueueFor("GET", kGcalStatusPath, failure(503, "down"));
        s.changes.raise();
        QVERIFY(changed.wait());
        QVERIFY(!s.loader->connected() && !s.loader->error());
    }

    void daysListAllDayFirstThenByInstant() {
        GcalLoaderRig s;
        s.rig.server.enqueueFor("GET", kGcalStatusPath, gcalConnectedStatus());
        // The set covers the edges of day placement: an offset time, an all-day event that begins
        // before the range, one that runs past midnight, one that ends exactly at midnight, and
        // one with unreadable times.
        s.rig.server.enqueueFor("GET", kGcalEventsPath, gcalEventsReply(Json::array({
            gcalEventJson("late-utc", "2025-03-10T06:00:00Z", "2025-03-10T07:00:00Z"),
            // 05:00 UTC: earlier, although its text sorts after the one above.
            gcalEventJson("early-offset", "2025-03-10T10:00:00+05:00", "2025-03-10T11:00:00+05:00"),
            gcalEventJson("all-day", "2025-03-09", "2025-03-12", true, "Trip"),
            gcalEventJson("night", "2025-03-10T23:30:00Z", "2025-03-11T00:30:00Z"),
            gcalEventJson("midnight", "2025-03-11T10:00:00Z", "2025-03-12T00:00:00Z"),
            gcalEventJson("untitled", "2025-03-11T09:00:00Z", "2025-03-11T09:30:00Z", false, ""),
            gcalEventJson("unreadable", "sometime", "later"),
        })));
        QSignalSpy changed(s.loader.get(), &GoogleCalendarEventsLoader::changed);
        s.loader->ensure("2025-03-10", "2025-03-17");
        QVERIFY(changed.wait());
        const auto days = s.loader->byDay("2025-03-10", "2025-03-17");
        // "all-day" also covers March 9, but days before the range are cut off. "midnight" ends at
        // 00:00 on the 12th and so adds no entry there, and "unreadable" lands on no day at all.
        QCOMPARE(days.keys(), (QStringList{"2025-03-10", "2025-03-11"}));
        QCOMPARE(gcalIds(days.value("2025-03-10")), (QStringList{"all-day", "early-offset", "late-utc", "night"}));
        // "night" began at 23:30 the day before, so it comes ahead of "untitled" at 09:00 and
        // "midnight" at 10:00. The order follows the full start instant, not the time of day.
        QCOMPARE(gcalIds(days.value("2025-03-11")), (QStringList{"all-day", "night", "untitled", "midnight"}));
        // A query in capitals finds a title in small letters; an untitled event never matches.
        QCOMPARE(gcalIds(s.loader->byDay("2025-03-10", "2025-03-17", "  TRIP ").value("2025-03-11")), QStringList{"all-day"});
        // "Busy" is only what a row displays for an empty title, so the search does not find it.
        // Days without a match are left out of the result altogether.
        QVERIFY(s.loader->byDay("2025-03-10", "2025-03-17", "busy").isEmpty());
    }

    // ---- texts and widgets -----------------------------------------------------------------------

    void timeLabels_data() {
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("label");
        QTest::newRow("one day") << true << "2025-03-05" << "2025-03-06" << "All day";
        // The exclusive end March 8 is shown as the last covered day, March 7.
        QTest::newRow("three days") << true << "2025-03-05" << "2025-03-08" << "All day · Mar 5 – Mar 7";
        // The span is cut at 93 days counting the first: 31 in January, 28 in February, 31 in
        // March and 3 in April give April 3.
        QTest::newRow("longer than the cap") << true << "2025-01-01" << "2026-01-01" << "All day · Jan 1 – Apr 3";
        // A timed label carries no dates, even when the end falls on the next day.
        QTest::newRow("over midnight") << false << "2025-03-05T23:30:00" << "2025-03-06T00:30:00" << "11:30 PM – 12:30 AM";
        // An unreadable end drops the dash along with the end time, while an unreadable start in
        // the next row gives up the whole label although its end is fine.
        QTest::newRow("no readable end") << false << "2025-03-05T09:05:00" << "soon" << "9:05 AM";
        QTest::newRow("no readable start") << false << "early" << "2025-03-05T10:00:00" << "No time specified";
    }
    void timeLabels() {
        QFETCH(bool, allDay);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, label);
        // Title and calendar id are left out, and texts such as "early" still parse. Unreadable
        // times are thus dealt with when the label is made, not by rejecting the event.
        const auto e = *GoogleCalendarEvent::tryParse(Json{{"id", "e"}, {"start", start.toStdString()},
                                                           {"end", end.toStdString()}, {"allDay", allDay}});
        QCOMPARE(googleEventTimeLabel(e, Language::english), label);
    }

    void sectionAndRows() {
        ShellRig shell;
        QWidget window;
        shell.context->environment().install(&window);
        GoogleCalendarEvent untitled = gcalEvent("e2", "2025-03-05T09:00:00", "2025-03-05T10:00:00", false, "");
        untitled.calendarTitle = QStringLiteral("Work");
        // Four digits are read as one hexadecimal number and filled up with zeros on the left:
        // 12ab becomes red 00, green 12, blue AB at full opacity.
        untitled.color = QStringLiteral("#12ab");
        GoogleCalendarEvent plain = gcalEvent("e1", "2025-03-05", "2025-03-06", true);
        // Not a hexadecimal value, so the bar falls back to the default colour checked at the end.
        plain.color = QStringLiteral("teal");
        // The window owns the section as its parent, so nothing here deletes it. The window is
        // declared after the shell and is therefore destroyed before it.
        auto *section = new GoogleEventsSection({plain}, &window);
        window.resize(400, 300);
        window.show();
        QCOMPARE(section->heading(), QStringLiteral("Google Calendar · 1 event"));
        GoogleEventRow *first = section->rows().first();
        section->setEvents({plain, untitled});
        QCOMPARE(section->heading(), QStringLiteral("Google Calendar · 2 events"));
        // The same pointer shows that the row of an event still in the list is kept when the list
        // changes, not built anew.
        QCOMPARE(section->rows().first(), first);
        auto *row = window.findChild<GoogleEventRow *>("gcal-event-cal-e2");
        QVERIFY(row);
        QCOMPARE(row->title(), QStringLiteral("Busy"));
        // The calendar title is added to the visible line only; the accessible label below leaves
        // it out.
        QCOMPARE(row->detailLine(), QStringLiteral("9:00 AM – 10:00 AM · Work"));
        QCOMPARE(row->semanticsLabel(), QStringLiteral("Google Calendar event: Busy, 9:00 AM – 10:00 AM"));
        QCOMPARE(row->barColor(), QColor::fromRgba(0xFF0012AB));
        QCOMPARE(first->barColor(), QColor::fromRgba(0xFF0E7490));
        QCOMPARE(first->detailLine(), QStringLiteral("All day"));
    }

    void detailsOfferOnlySafeLinks_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("offered");
        // Scheme and host both count: the second row fails on http alone, the third on its host
        // alone.
        QTest::newRow("provider page") << "https://calendar.google.com/event?eid=1" << true;
        QTest::newRow("plain http") << "http://calendar.google.com/event?eid=1" << false;
        QTest::newRow("other host") << "https://example.com/event" << false;
    }
    void detailsOfferOnlySafeLinks() {
        QFETCH(QString, link);
        QFETCH(bool, offered);
        ShellRig shell;
        QWidget window;
        shell.context->environment().install(&window);
        window.resize(800, 600);
        window.show();
        GoogleCalendarEvent e = gcalEvent("e1", "2025-03-05T09:00:00", "2025-03-05T10:00:00");
        // The link is set on the finished event, past the parser, so the check exercised here is
        // the one made when the dialog is built.
        e.htmlLink = link;
        e.location = QStringLiteral("Room 4");
        e.description = QStringLiteral("<b>Agenda</b>");
        auto *section = new GoogleEventsSection({e}, &window);
        section->resize(400, 100);
        section->show();
        section->rows().first()->activate();
        shell.advance(std::chrono::milliseconds(400));
        auto *details = window.findChild<MvDialog *>("gcal-event-details");
        QVERIFY(details);
        // A refused link leaves no button at all, rather than a disabled one.
        QCOMPARE(window.findChild<MvButton *>("gcal-event-open") != nullptr, offered);
        QStringList texts;
        for (auto *t : details->findChildren<SettingsText *>()) texts.append(t->text());
        QVERIFY(texts.contains("9:00 AM – 10:00 AM"));
        QVERIFY(texts.contains("Room 4"));
        // The description keeps its tags as literal characters in the text.
        QVERIFY(texts.contains("<b>Agenda</b>"));
        window.findChild<MvButton *>("gcal-event-close")->activate();
        shell.advance(std::chrono::milliseconds(400));
        // The dialog must be gone from the window's children once the closing time has passed, not
        // merely hidden.
        QVERIFY(!window.findChild<MvDialog *>("gcal-event-details"));
    }

    void sectionShowsADayOfTheLoader() {
        GcalLoaderRig s;
        ShellRig shell;
        QWidget window;
        shell.context->environment().install(&window);
        s.rig.server.enqueueFor("GET", kGcalStatusPath, gcalConnectedStatus());
        s.rig.server.enqueueFor("GET", kGcalEventsPath, gcalEventsReply(Json::array({gcalEventJson("e1", "2025-03-10", "2025-03-12", true)})));
        QSignalSpy changed(s.loader.get(), &GoogleCalendarEventsLoader::changed);
        s.loader->ensure("2025-03-01", "2025-04-01");
        QVERIFY(changed.wait());
        auto *section = new GoogleEventsSection({}, &window);
        // The window is shown first because a child reports itself visible only when its parents
        // are.
        window.show();
        section->showDay(*s.loader, "2025-03-11");
        QVERIFY(section->isVisible());
        QCOMPARE(gcalIds(section->events()), QStringList{"e1"});
        // March 12 is the exclusive end of the event, so the day is empty and the section hides
        // itself.
        section->showDay(*s.loader, "2025-03-12");
        QVERIFY(!section->isVisible());
    }
};

// Supplies main with the application object that the widget tests need. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestGoogleCalendarEvents)
#include "tst_google_calendar_events.moc"
