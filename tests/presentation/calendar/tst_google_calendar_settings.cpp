// The "External calendar" card of the Connections section over a controller talking to the
// scriptable server (real sockets), without a controller in the demo, and its pictures.

#include "../shell_rig.h"
#include "state/google_calendar_rig.h"

#include "app/core/detach.h"
#include "app/presentation/calendar/google_calendar_settings.h"
#include "app/presentation/settings/settings_catalog.h"
#include "app/presentation/settings/settings_screen.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_toggle.h"
#include "engine/app_lifecycle.h"
#include "support/gallery_output.h"
#include "support/theme_check.h"

#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// The card over the rig's controller, in a window of the engine's kit.
struct GcalCardRig {
    // Members are destroyed in reverse order, so the window goes first and takes the card with it,
    // then the calendar controller the card points to, and the shell last. Moving `window` above
    // `gcal` would leave the card alive after its controller.
    ShellRig shell;
    GoogleCalendarRig gcal;
    QWidget window;
    // Owned by `window` as its Qt parent and null until open() runs, so settings the card should
    // start with go in before that call.
    GoogleCalendarSettingsCard *card = nullptr;

    // `inApp` is handed to the calendar rig. With true the connect button starts the connection
    // from the application, with false it sends the user to the web, as connectButtonAndCancel()
    // shows.
    explicit GcalCardRig(QStringList languages = {QStringLiteral("en")}, bool inApp = true)
        : shell(std::move(languages)), gcal(inApp) {
        shell.context->environment().install(&window);
        window.resize(760, 1100);
        window.show();
    }
    // Kept apart from the constructor so that a test can first set `gcal.status` or queue an
    // answer. The first check is over when this returns, and the card already shows its result.
    void open() {
        card = new GoogleCalendarSettingsCard(gcal.controller.get(), &window);
        card->resize(720, 1000);
        card->show();
        settleLoad();
    }
    // The extra 20 ms let the event loop deliver what follows the end of the load. A failed
    // QVERIFY here leaves only this helper: the test is marked as failed, but its next lines still
    // run.
    void settleLoad() {
        QVERIFY(spinUntil([&] { return !gcal.controller->loading(); }));
        spinFor(20);
    }
    template <typename T> T *find(const QString &name) const { return window.findChild<T *>(name); }
    MvButton *button(const char *key) const { return find<MvButton>(QString::fromLatin1(key)); }
    // Asks whether the widget would show if the card did, so a hidden container between the two
    // counts as well. A name that is not found also gives false, so a negative check does not tell
    // "hidden" from "not there".
    bool shown(const char *key) const {
        QWidget *w = find<QWidget>(QString::fromLatin1(key));
        return w && w->isVisibleTo(card);
    }
    // The result of the search is used without a check, so the key must name a SettingsText that
    // exists in the window, shown or not.
    QString text(const char *key) const { return find<SettingsText>(QString::fromLatin1(key))->text(); }
};

} // namespace

// Each test builds its own shell and rig, so nothing set on one server or controller reaches the
// next test or the next data row.
class TestGoogleCalendarSettings : public QObject {
    Q_OBJECT

private slots:
    void withoutAControllerOnlyTheNote() {
        ShellRig shell;
        QWidget window;
        shell.context->environment().install(&window);
        // With a null controller there is no request to wait for, so the texts are checked right
        // after the window is shown.
        auto *card = new GoogleCalendarSettingsCard(nullptr, &window);
        window.show();
        QCOMPARE(card->statusText(), QStringLiteral("Available when you sign in with your account."));
        QVERIFY(window.findChild<QWidget *>("gcal-closing")->isVisibleTo(card));
        QVERIFY(!window.findChild<QWidget *>("gcal-buttons")->isVisibleTo(card));
        QVERIFY(!window.findChild<QWidget *>("gcal-connection")->isVisibleTo(card));
    }

    void theDemoShowsTheCardWithoutAController() {
        ShellRig shell;
        ZidurezController &controller = shell.demo();
        shell.run(controller.login(QString(), QString()));
        QWidget window;
        shell.context->environment().install(&window);
        window.resize(1000, 900);
        window.show();
        // Detached rather than run to its end, so that the test can go on and inspect the screen
        // while it is open. The 400 ms that follow give it time to appear.
        detach(showSettingsScreen(&window, &controller, true, SettingsScreen::kConnections, shell.context.get()));
        shell.advance(std::chrono::milliseconds(400));
        auto *panel = window.findChild<ConnectionsSettingsPanel *>();
        QVERIFY(panel);
        // The panel and its card exist in the demo, only the controller is absent. The card must
        // then read just as it does when it is built with a null controller.
        QVERIFY(!panel->googleCalendar());
        QCOMPARE(panel->googleCalendarCard()->statusText(), QStringLiteral("Available when you sign in with your account."));
    }

    void theSignedInPanelOwnsAController() {
        GcalCardRig s;
        // The panel gets the signed-in main controller and makes a calendar controller itself. The
        // one in `s.gcal` is not involved, and open() is not called, so the only card here is the
        // panel's.
        auto *panel = new ConnectionsSettingsPanel(s.gcal.rig.controller.get(), s.shell.context.get(), &s.window);
        panel->show();
        QVERIFY(panel->googleCalendar());
        // Both sides are pointers, so this compares addresses: the panel has to use the very
        // counter of the context, not one with an equal value.
        QCOMPARE(panel->googleCalendar()->changesCounter(), &s.shell.context->googleCalendarChanges());
        QVERIFY(spinUntil([&] { return panel->googleCalendar()->status().has_value(); }));
        QCOMPARE(panel->googleCalendarCard()->controller(), panel->googleCalendar());
    }

    // Each row gives the server's answer, the status line expected for it and the visible buttons.
    // The buttons must be listed in the order in which statusLines() walks its keys, because the
    // lists are compared with their order.
    void statusLines_data() {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("not set up") << QByteArray(R"({"configured":false})")
                                    << "Google Calendar is not set up on this server." << QStringList{"gcal-refresh"};
        QTest::newRow("not connected, in app") << QByteArray(R"({"configured":true,"mobileConnect":1})") << QString()
                                               << QStringList{"gcal-connect", "gcal-refresh"};
        QTest::newRow("connected") << QByteArray(R"({"configured":true,"connected":true,"calendarId":"own"})") << QString()
                                   << QStringList{"gcal-save", "gcal-sync", "gcal-disconnect", "gcal-refresh"};
    }
    void statusLines() {
        QFETCH(QByteArray, status);
        QFETCH(QString, line);
        QFETCH(QStringList, buttons);
        GcalCardRig s;
        // Replaces the whole scripted status before open(), so the first check already reads the
        // row's answer.
        s.gcal.status = parseJson(status);
        s.open();
        QCOMPARE(s.card->statusText(), line);
        QStringList visible;
        // "gcal-cancel" is looked for although no row expects it, which proves that it stays
        // hidden while no connection is being made.
        for (const char *key : {"gcal-connect", "gcal-cancel", "gcal-save", "gcal-sync", "gcal-disconnect", "gcal-refresh"})
            if (s.shown(key)) visible.append(QString::fromLatin1(key));
        QCOMPARE(visible, buttons);
        // The expectation is read from the raw text of the row, so the JSON must be written
        // without spaces around the colon. In the "not set up" row neither search matches, and
        // both the calendars and the connection row must be hidden.
        const bool connected = status.contains("\"connected\":true");
        QCOMPARE(s.shown("gcal-calendars"), connected);
        QCOMPARE(s.find<SettingsRow>("gcal-connection")->isVisibleTo(s.card), status.contains("\"configured\":true"));
    }

    void aFailedFirstCheck() {
        GcalCardRig s;
        // Queued before open(), because the card's first status request has to meet this 503
        // instead of the scripted status.
        s.gcal.rig.server.enqueueFor("GET", "/api/integrations/google-calendar/status", failure(503, "down"));
        s.open();
        QCOMPARE(s.card->statusText(), QStringLiteral("Couldn't check Google Calendar."));
        QCOMPARE(s.find<SettingsText>("gcal-status")->ink(), SettingsInk::danger);
    }

    void connectedDetails() {
        GcalCardRig s;
        s.gcal.connectOnServer();
        s.gcal.status["lastSyncedAt"] = "2025-03-04T10:00:00Z";
        s.gcal.status["error"] = "token expired";
        s.gcal.status["conflicts"] = Json::array({Json{{"taskId", "t1"}}});
        // The first calendar has an empty name and a colour that cannot be read, so it falls back
        // to "Calendar" and 0xFF0E7490. The second has both: "#00ff00" becomes the opaque
        // 0xFF00FF00, and being primary gives it a chip.
        s.gcal.calendars = Json::array({Json{{"id", "a"}, {"summary", ""}, {"backgroundColor", "zz"}},
                                        Json{{"id", "b"}, {"summary", "Team"}, {"primary", true}, {"backgroundColor", "#00ff00"}}});
        s.open();
        QVERIFY(s.card->statusText().isEmpty());
        // The expected text comes from the same function, given the same UTC moment, so the check
        // holds in any time zone. The exact wording is checked on the next line with a local time,
        // which does not depend on the zone either.
        QCOMPARE(s.text("gcal-last-sync"), googleLastSyncLabel(DateTime::utc(2025, 3, 4, 10), Language::english));
        QCOMPARE(googleLastSyncLabel(DateTime::local(2025, 3, 4, 10), Language::english), QStringLiteral("Mar 4, 2025, 10:00 AM"));
        QCOMPARE(googleLastSyncLabel(std::nullopt, Language::english), QStringLiteral("—"));
        QVERIFY(s.shown("gcal-sync-problem"));
        QCOMPARE(s.text("gcal-conflicts"), QStringLiteral("1 task has a simultaneous schedule change. Review it on the web."));
        auto *first = s.find<MvCheckbox>("gcal-calendar-a");
        QCOMPARE(first->findChild<SettingsText *>("gcal-calendar-name")->text(), QStringLiteral("Calendar"));
        QCOMPARE(first->findChild<MvColorDot *>()->color(), QColor::fromRgba(0xFF0E7490));
        QVERIFY(!first->findChild<MvChip *>());
        auto *second = s.find<MvCheckbox>("gcal-calendar-b");
        QCOMPARE(second->findChild<MvColorDot *>()->color(), QColor::fromRgba(0xFF00FF00));
        QVERIFY(second->findChild<MvChip *>());
        // The connection row: no email reads "Google account".
        auto *row = s.find<SettingsRow>("gcal-connection");
        // The texts are gathered from the whole row and searched, so the check does not depend on
        // their order or on other texts beside them.
        QStringList rowTexts;
        for (auto *t : row->findChildren<SettingsText *>()) rowTexts.append(t->text());
        QVERIFY(rowTexts.contains("Connected"));
        QVERIFY(rowTexts.contains("Google account"));

        // One conflict gave the singular sentence above, three must give the plural with the
        // count. Erasing the error has to hide the problem line again, so the reload must also
        // clear what an earlier answer had shown.
        s.gcal.status["conflicts"] = Json::array({Json{{"taskId", "t1"}}, Json{{"taskId", "t2"}}, Json{{"taskId", "t3"}}});
        s.gcal.status.erase("error");
        // A QCoro task starts as soon as it is called, so the load is already under way when
        // settleLoad() begins to watch it.
        detach(s.gcal.controller->load());
        s.settleLoad();
        QCOMPARE(s.text("gcal-conflicts"), QStringLiteral("3 tasks have a simultaneous schedule change. Review them on the web."));
        QVERIFY(!s.shown("gcal-sync-problem"));
    }

    void actionsHoldEveryOtherControl() {
        GcalCardRig s;
        s.gcal.connectOnServer();
        // The saved choice is "work" alone. Ticking "home" makes the card differ from it and
        // enables Save; unticking brings the two together and disables Save again.
        s.gcal.status["readCalendarIds"] = Json::array({"work"});
        s.open();
        QVERIFY(!s.button("gcal-save")->isButtonEnabled());
        // A choice toggled back is no change.
        s.find<MvCheckbox>("gcal-calendar-home")->activate();
        QVERIFY(s.button("gcal-save")->isButtonEnabled());
        s.find<MvCheckbox>("gcal-calendar-home")->activate();
        QVERIFY(!s.button("gcal-save")->isButtonEnabled());
        QVERIFY(s.button("gcal-sync")->isButtonEnabled());

        FakeResponse slow = ok(s.gcal.status);
        // The answer is held back for 300 ms, so the checks that follow run while the action is
        // still waiting for the server.
        slow.headDelayMs = 300;
        s.gcal.rig.server.enqueueFor("POST", "/api/integrations/google-calendar/sync", slow);
        s.button("gcal-sync")->activate();
        // Read with no wait after the press: the action must be marked as busy before activate()
        // returns, or the optional would be empty here.
        QCOMPARE(*s.gcal.controller->busyAction(), QStringLiteral("sync"));
        QCOMPARE(s.button("gcal-sync")->label(), QStringLiteral("Syncing now…"));
        for (const char *key : {"gcal-save", "gcal-sync", "gcal-disconnect", "gcal-refresh"})
            QVERIFY2(!s.button(key)->isButtonEnabled(), key);
        // A press during the action must change neither the checkbox nor the controller's
        // selection, which is why both are checked.
        s.find<MvCheckbox>("gcal-calendar-home")->activate();
        QVERIFY(!s.find<MvCheckbox>("gcal-calendar-home")->value());
        QVERIFY(s.gcal.controller->selection() == QStringList{"work"});
        QVERIFY(spinUntil([&] { return !s.gcal.controller->busyAction(); }));
        QCOMPARE(s.text("gcal-notice"), QStringLiteral("Sync requested."));
        QCOMPARE(s.button("gcal-sync")->label(), QStringLiteral("Sync now"));

        // A reload while the status is known keeps it; only "Refresh" turns busy.
        FakeResponse slowStatus = ok(s.gcal.status);
        slowStatus.headDelayMs = 300;
        s.gcal.rig.server.enqueueFor("GET", "/api/integrations/google-calendar/status", slowStatus);
        s.button("gcal-refresh")->activate();
        // Unlike an action, a reload holds only its own button. The sync button stays enabled and
        // the calendars stay on the card while the delayed answer is awaited.
        QVERIFY(s.button("gcal-refresh")->isBusy());
        QVERIFY(s.button("gcal-sync")->isButtonEnabled());
        QVERIFY(s.shown("gcal-calendars"));
        s.settleLoad();
        QVERIFY(!s.button("gcal-refresh")->isBusy());
    }

    void connectButtonAndCancel() {
        GcalCardRig s;
        s.open();
        QCOMPARE(s.button("gcal-connect")->label(), QStringLiteral("Connect Google Calendar"));
        // Set before the press so that the browser step does not finish by itself; the
        // "Connecting…" state then lasts until Cancel is pressed.
        s.gcal.browser->hang = true;
        s.button("gcal-connect")->activate();
        QVERIFY(spinUntil([&] { return !s.gcal.browser->started.isEmpty(); }));
        QCOMPARE(s.button("gcal-connect")->label(), QStringLiteral("Connecting…"));
        QVERIFY(s.button("gcal-connect")->isBusy());
        QVERIFY(s.shown("gcal-cancel"));
        QVERIFY(s.button("gcal-cancel")->isButtonEnabled());
        QVERIFY(!s.button("gcal-refresh")->isButtonEnabled());
        s.button("gcal-cancel")->activate();
        QVERIFY(spinUntil([&] { return !s.gcal.controller->busyAction(); }));
        QVERIFY(!s.shown("gcal-cancel"));
        QCOMPARE(s.text("gcal-notice"), QStringLiteral("Connection cancelled."));

        GcalCardRig web({QStringLiteral("en")}, false);
        web.open();
        QCOMPARE(web.button("gcal-connect")->label(), QStringLiteral("Connect on the web"));
        web.button("gcal-connect")->activate();
        QVERIFY(spinUntil([&] { return !web.gcal.opened.isEmpty(); }));
        // Back in the application, the status is read again.
        const qsizetype reads = web.gcal.requests("GET", "/status").size();
        web.gcal.connectOnServer();
        // The lifecycle change is passed to the card directly. The new server state reaches the
        // card only through the status request that this sets off.
        web.card->lifecycleChanged(zengine::AppLifecycleState::Resumed);
        QVERIFY(spinUntil([&] { return web.gcal.requests("GET", "/status").size() > reads && !web.gcal.controller->loading(); }));
        QVERIFY(spinUntil([&] { return web.shown("gcal-disconnect"); }));
    }

    void disconnectAsksFirst() {
        GcalCardRig s;
        s.gcal.connectOnServer();
        s.open();
        s.button("gcal-disconnect")->activate();
        s.shell.advance(std::chrono::milliseconds(400));
        MvButton *cancel = nullptr;
        MvButton *confirm = nullptr;
        // The dialog's buttons are found by label. The card has a "gcal-cancel" and a
        // "gcal-disconnect" of its own, so those are left out by object name; otherwise the test
        // could press the card's button instead of the dialog's.
        for (MvButton *b : s.window.findChildren<MvButton *>()) {
            if (b->label() == u"Cancel" && b->objectName() != u"gcal-cancel") cancel = b;
            if (b->label() == u"Disconnect" && b->objectName() != u"gcal-disconnect") confirm = b;
        }
        QVERIFY(cancel && confirm);
        cancel->activate();
        s.shell.advance(std::chrono::milliseconds(400));
        // The server is reached over real sockets, so moving the shell's clock is not enough.
        // These 50 ms let a request sent by mistake arrive before the list is checked to be empty.
        spinFor(50);
        QVERIFY(s.gcal.requests("DELETE", "/disconnect").isEmpty());

        s.button("gcal-disconnect")->activate();
        s.shell.advance(std::chrono::milliseconds(400));
        // The second press opens the question anew, so its button is looked up again; the earlier
        // pointer belongs to the dialog that was cancelled.
        for (MvButton *b : s.window.findChildren<MvButton *>())
            if (b->label() == u"Disconnect" && b->objectName() != u"gcal-disconnect") confirm = b;
        confirm->activate();
        s.shell.advance(std::chrono::milliseconds(400));
        // Waits for both the request and the end of the action, because the server sees the DELETE
        // before the controller has handled its answer.
        QVERIFY(spinUntil([&] { return !s.gcal.requests("DELETE", "/disconnect").isEmpty() && !s.gcal.controller->busyAction(); }));
        QVERIFY(spinUntil([&] { return s.shown("gcal-connect"); }));
        QCOMPARE(s.text("gcal-notice"), QStringLiteral("Account disconnected. Existing events were not deleted from Google."));
    }

    // ---- gallery ---------------------------------------------------------------------------------

    void gallery_data() { addGalleryRows(); }
    void gallery() {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        GcalCardRig s({language});
        paintAsFrame(s.shell, &s.window, theme);
        s.gcal.connectOnServer();
        s.gcal.status["email"] = "ana@example.com";
        s.gcal.status["lastSyncedAt"] = "2026-03-04T09:30:00";
        s.gcal.status["readCalendarIds"] = Json::array({"work"});
        s.gcal.status["conflicts"] = Json::array({Json{{"taskId", "t1"}}});
        s.window.resize(760, 760);
        s.open();
        // Leaves a choice that differs from the saved "work", so the picture shows the card with a
        // change to save.
        s.find<MvCheckbox>("gcal-calendar-home")->activate();
        s.shell.advance(std::chrono::milliseconds(300));
        // The card as tall as its content, as the settings column gives it.
        const int height = s.card->hasHeightForWidth() ? s.card->heightForWidth(720) : s.card->sizeHint().height();
        s.card->setGeometry(20, 20, 720, height);
        s.window.resize(760, height + 40);
        s.shell.advance(std::chrono::milliseconds(100));
        saveToGallery(&s.window, QStringLiteral("settings-gcal-%1-%2").arg(theme, language));
        // The theme switch is checked only in the dark rows, after the picture has been saved, so
        // the switch cannot alter that picture.
        if (theme == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(&s.window, s.shell.context->environment(), [&](int ms) { s.shell.advance(std::chrono::milliseconds(ms)); }, QStringLiteral("settings-gcal-%1-%2").arg(theme, language));
    }
};

// The test class with Q_OBJECT is defined in a .cpp, so its moc output has to be included after
// it; without that its meta-object would be undefined at link time.
QTEST_MAIN(TestGoogleCalendarSettings)
#include "tst_google_calendar_settings.moc"
