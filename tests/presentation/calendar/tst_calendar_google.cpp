// The workspace calendar with a connected Google Calendar on the scriptable server (real sockets):
// the range each mode asks for, the events under the day panel and the agenda days, the notices of
// a cut-off or failed fetch, and the calendars that show no events at all.

#include "state/struct_rig.h"
#include "support/gallery_output.h"
#include "app/ui/mv_plain_label.h"
#include "support/theme_check.h"
#include "ui/ui_test_env.h"

#include "app/l10n/localization.h"
#include "app/presentation/calendar/google_calendar_events.h"
#include "app/presentation/calendar/calendar_parts.h"
#include "app/presentation/calendar/calendar_screen.h"
#include "app/ui/mv_text_label.h"

#include <QSignalSpy>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;
using namespace Qt::StringLiterals;

namespace {

const QByteArray kCalGcalStatus = "/api/integrations/google-calendar/status";
const QByteArray kCalGcalEvents = "/api/integrations/google-calendar/events";

Json calGcalEvent(const char *id, const char *start, const char *end, bool allDay, const char *title) {
    return Json{{"id", id}, {"calendarId", "cal"}, {"title", title}, {"start", start}, {"end", end}, {"allDay", allDay}};
}

QStringList calGcalIds(const GoogleEventsSection *section) {
    QStringList out;
    if (section)
        for (const GoogleCalendarEvent &e : section->events()) out << e.id;
    return out;
}

// Ana's calendar on Wednesday 12 March 2025 against a server whose Google account is connected and
// answers every events request with `events` (or `eventsReply` when set).
struct CalendarGoogleRig {
    StructRig rig;
    UiTestEnv env{QSize(1300, 1000)};
    Json events = Json::array({calGcalEvent("feb", "2025-02-26", "2025-02-27", true, "Offsite"),
                               calGcalEvent("standup", "2025-03-12T09:30:00Z", "2025-03-12T10:00:00Z", false, "Standup"),
                               calGcalEvent("allday", "2025-03-12", "2025-03-13", true, "Holiday"),
                               calGcalEvent("fri", "2025-03-14T15:00:00Z", "2025-03-14T16:00:00Z", false, "Review"),
                               calGcalEvent("apr", "2025-04-06T08:00:00Z", "2025-04-06T09:00:00Z", false, "Brunch")});
    std::optional<FakeResponse> eventsReply;
    bool truncated = false;
    QPointer<CalendarScreen> screen;

    CalendarGoogleRig() {
        rig.signIn();
        rig.clock.setNow(DateTime::local(2025, 3, 12, 9));
        rig.server.setDefaultHandler([this](const RecordedRequest &r) {
            if (r.path() == kCalGcalStatus) return ok(Json{{"configured", true}, {"connected", true}});
            if (r.path() == kCalGcalEvents) {
                if (eventsReply) return *eventsReply;
                return ok(Json{{"events", events}, {"truncated", truncated}});
            }
            return FakeResponse::json(404, R"({"success":false,"error":"Not found"})");
        });
        env.showRoot();
    }
    ~CalendarGoogleRig() { delete screen.data(); }

    CalendarScreen *make(CalendarScreen::Inputs in = {}) {
        in.controller = rig.controller.get();
        screen = new CalendarScreen(std::move(in), env.root.get());
        screen->setGeometry(0, 0, 1300, 1000);
        screen->show();
        return screen;
    }
    // Waits until the loader answered the latest range and the screen was built with it.
    bool loaded() {
        GoogleCalendarEventsLoader *loader = screen ? screen->googleEvents() : nullptr;
        if (!loader) return false;
        QSignalSpy changed(loader, &GoogleCalendarEventsLoader::changed);
        if (!changed.wait(5000)) return false;
        env.settle();
        return true;
    }
    QByteArray lastEventsQuery() const {
        const auto asked = rig.requestsTo("GET", kCalGcalEvents);
        return asked.isEmpty() ? QByteArray() : asked.last().query();
    }
    GoogleEventsSection *panelEvents() const {
        auto *panel = screen->findChild<QWidget *>(u"calendar-day-panel-body"_s);
        return panel ? panel->findChild<GoogleEventsSection *>() : nullptr;
    }
    GoogleEventsSection *agendaEvents(const QString &day) const {
        auto *section = screen->findChild<QWidget *>(u"calendar-agenda-day-"_s + day);
        return section ? section->findChild<GoogleEventsSection *>() : nullptr;
    }
    QString notice(const QString &name) const {
        auto *label = screen->findChild<MvTextLabel *>(name);
        return label ? label->text() : QString();
    }
};

} // namespace

class TestCalendarGoogle : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        qputenv("TZ", "UTC");
        MvEnvironment::loadFonts();
        Localization english({u"en"_s});
        english.apply();
    }

    // Fault: the month view asked for its own month only, so a grey day of the next or previous
    // month showed no events in its panel. It asks for the grid's six weeks.
    void monthAsksForTheGridsDays() {
        CalendarGoogleRig s;
        s.make();
        QVERIFY(s.loaded());
        // 24 February to 6 April, widened by a day on each side.
        QCOMPARE(s.lastEventsQuery(), QByteArray("from=2025-02-23&to=2025-04-08&timeZone=UTC"));
        // Today's panel: the all-day event first, then the timed one.
        QCOMPARE(calGcalIds(s.panelEvents()), (QStringList{"allday", "standup"}));
        QCOMPARE(s.panelEvents()->heading(), u"Google Calendar · 2 events"_s);

        const int asked = int(s.rig.requestsTo("GET", kCalGcalEvents).size());
        s.screen->selectMonthDay(QDate(2025, 2, 26));
        s.env.settle();
        QCOMPARE(s.screen->month(), QDate(2025, 3, 1));
        QCOMPARE(calGcalIds(s.panelEvents()), QStringList{"feb"});
        s.screen->selectMonthDay(QDate(2025, 4, 6));
        s.env.settle();
        QCOMPARE(calGcalIds(s.panelEvents()), QStringList{"apr"});
        // Same grid, same range: no new request.
        QCOMPARE(int(s.rig.requestsTo("GET", kCalGcalEvents).size()), asked);
        // A day without events has no section.
        s.screen->selectMonthDay(QDate(2025, 3, 13));
        s.env.settle();
        QVERIFY(!s.panelEvents());

        // The search narrows the events by title, in any case.
        s.screen->selectMonthDay(QDate(2025, 3, 12));
        s.screen->setQuery(u"  HOLI "_s);
        s.env.settle();
        QCOMPARE(calGcalIds(s.panelEvents()), QStringList{"allday"});
    }

    void weekAndAgendaPlaceTheirDays() {
        CalendarGoogleRig s;
        CalendarScreen::Inputs in;
        in.initialMode = u"week"_s;
        s.make(std::move(in));
        QVERIFY(s.loaded());
        QCOMPARE(s.lastEventsQuery(), QByteArray("from=2025-03-09&to=2025-03-18&timeZone=UTC"));
        QCOMPARE(calGcalIds(s.panelEvents()), (QStringList{"allday", "standup"}));

        // The agenda lists a day that has events and no task, under its own date.
        s.screen->chooseMode(u"agenda"_s);
        QVERIFY(s.loaded());
        QCOMPARE(s.lastEventsQuery(), QByteArray("from=2025-03-11&to=2025-05-13&timeZone=UTC"));
        QCOMPARE(calGcalIds(s.agendaEvents(u"2025-03-14"_s)), QStringList{"fri"});
        QCOMPARE(calGcalIds(s.agendaEvents(u"2025-04-06"_s)), QStringList{"apr"});
        // Before today: not in the agenda's period.
        QVERIFY(!s.screen->findChild<QWidget *>(u"calendar-agenda-day-2025-02-26"_s));

        // This week only: today to Sunday.
        s.screen->setScope(u"week"_s);
        QVERIFY(s.loaded());
        QCOMPARE(s.lastEventsQuery(), QByteArray("from=2025-03-11&to=2025-03-18&timeZone=UTC"));
        QVERIFY(s.agendaEvents(u"2025-03-14"_s));
        QVERIFY(!s.screen->findChild<QWidget *>(u"calendar-agenda-day-2025-04-06"_s));

        // Tasks without a date have no period: the loader forgets its range and no event shows.
        const int asked = int(s.rig.requestsTo("GET", kCalGcalEvents).size());
        s.screen->setScope(u"undated"_s);
        s.env.settle();
        QVERIFY(!s.screen->googleEvents()->rangeKey());
        QVERIFY(s.screen->findChildren<GoogleEventsSection *>().isEmpty());
        QCOMPARE(int(s.rig.requestsTo("GET", kCalGcalEvents).size()), asked);
    }

    void cutOffAndFailedFetchesWarn() {
        CalendarGoogleRig s;
        s.truncated = true;
        s.make();
        QVERIFY(s.loaded());
        QCOMPARE(s.notice(u"calendar-gcal-truncated"_s),
                 u"There are too many Google events in this period; showing the first ones."_s);
        QVERIFY(s.panelEvents());

        // A failed fetch warns, keeps the tasks and shows no events (nor the old cut-off warning).
        s.eventsReply = failure(502, u"bad gateway"_s);
        s.screen->next();
        QVERIFY(s.loaded());
        QCOMPARE(s.notice(u"calendar-gcal-error"_s), u"Check the Google Calendar connection and try again."_s);
        QVERIFY(s.notice(u"calendar-gcal-truncated"_s).isEmpty());
        QVERIFY(s.screen->findChild<QWidget *>(u"calendar-month-grid"_s));
        QVERIFY(s.screen->findChildren<GoogleEventsSection *>().isEmpty());
    }

    // A group's calendar and a disconnected account show no Google events.
    void noEventsWithoutAConnection() {
        CalendarGoogleRig s;
        CalendarScreen::Inputs in;
        in.groupId = u"group-1"_s;
        in.focusFilters = FocusFilters();
        s.make(std::move(in));
        s.env.settle();
        QVERIFY(!s.screen->googleEvents());
        QVERIFY(s.rig.requestsTo("GET", kCalGcalStatus).isEmpty());
        delete s.screen.data();

        s.rig.server.enqueueFor("GET", kCalGcalStatus, ok(Json{{"configured", true}, {"connected", false}}));
        s.make();
        QVERIFY(s.loaded());
        QVERIFY(!s.screen->googleEvents()->connected());
        QVERIFY(s.rig.requestsTo("GET", kCalGcalEvents).isEmpty());
        QVERIFY(s.screen->findChildren<GoogleEventsSection *>().isEmpty());
    }

    // Today's panel of the month and the agenda with their Google events, per language and palette.
    void gallery() {
        for (const QString &language : {u"en"_s, u"es"_s}) {
            Localization localization({language});
            localization.apply();
            for (const QString &theme : {u"light"_s, u"dark"_s}) {
                CalendarGoogleRig s;
                s.env.env.setPalette(zidurezPaletteOrDark(theme));
                // The frame paints the page's background behind the screen.
                mvFollowFill(s.env.root.get(), [](const ZidurezPalette &p) { return p.background; });
                s.env.advanceMs(800);
                s.events.push_back(calGcalEvent("lunch", "2025-03-12T12:30:00Z", "2025-03-12T13:30:00Z", false, "Lunch with Dez"));
                s.make();
                QVERIFY(s.loaded());
                saveToGallery(s.screen, u"calendar-gcal-month-%1-%2"_s.arg(language, theme));
                if (theme == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(s.screen, s.env.env, [&](int ms) { s.env.advanceMs(ms); }, u"calendar-gcal-month-%1-%2"_s.arg(language, theme));
                s.screen->chooseMode(u"agenda"_s);
                QVERIFY(s.loaded());
                saveToGallery(s.screen, u"calendar-gcal-agenda-%1-%2"_s.arg(language, theme));
                if (theme == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(s.screen, s.env.env, [&](int ms) { s.env.advanceMs(ms); }, u"calendar-gcal-agenda-%1-%2"_s.arg(language, theme));
            }
        }
        Localization english({u"en"_s});
        english.apply();
    }
};

QTEST_MAIN(TestCalendarGoogle)
#include "tst_calendar_google.moc"
