// The Google Calendar connection controller against the scriptable server (real sockets) with a
// scripted browser session: loads, the in-app and the web connection, the actions and the change
// counter the calendars listen to.

#include "state/google_calendar_rig.h"

#include <QSignalSpy>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Both connection routes end in this text: the web test expects it after a resume and the
// return-link test after an accepted link.
const QString kGcalConnectedNotice = QStringLiteral(
    "Connected. Choose the calendars you want to see; your assigned tasks will sync to Zidurez.");
// Expected for nearly every refused return link, and also when the server refuses to start a
// connection without giving a message.
const QString kGcalFinishFailure = QStringLiteral("Couldn't finish connecting Google Calendar.");

// Keeps the order of the controller's list, so comparing with the result checks the order of the
// calendars as well as which ones are there.
QStringList gcalCalendarIds(const GoogleCalendarController &c) {
    QStringList out;
    for (const auto &entry : c.calendars()) out.append(entry.id);
    return out;
}

} // namespace

// Each test builds its own rig, so server answers, selection and change counter start fresh and
// the tests can run in any order. Slots ending in _data supply the rows for the slot of the same
// name.
class TestGoogleCalendarController : public QObject {
    Q_OBJECT

private slots:
    // Follows one selection through load, local edit, reload, save and a failed load. The steps
    // build on each other, so their order matters.
    void loadReadsStatusAndCalendars() {
        GoogleCalendarRig s;
        s.connectOnServer();
        // The id is repeated on purpose: the selection read below must hold "work" once, not
        // twice.
        s.status["readCalendarIds"] = Json::array({"work", "work"});
        waitResult(s.controller->load());
        QVERIFY(!s.controller->loading() && !s.controller->loadFailed());
        QVERIFY(s.controller->status()->connected);
        // The integration's own calendar is left out.
        QCOMPARE(gcalCalendarIds(*s.controller), (QStringList{"work", "home"}));
        QCOMPARE(s.controller->selection(), QStringList{"work"});
        QVERIFY(!s.controller->selectionChanged());

        // The local choice survives a reload; saving replaces it with the server's.
        s.controller->toggleCalendar("home", true);
        // The selection goes from {work} through {work, home} to {home}, which differs from the
        // server's {work} and so counts as changed.
        s.controller->toggleCalendar("work", false);
        QVERIFY(s.controller->selectionChanged());
        // Nothing has been saved yet, so this load brings {work} again. It must not overwrite the
        // pending {home}.
        waitResult(s.controller->load());
        QCOMPARE(s.controller->selection(), QStringList{"home"});
        QVERIFY(waitResult(s.controller->saveCalendars()));
        // Comparing the whole dumped body shows that the save sends the selected ids and no other
        // field.
        QCOMPARE(QString::fromStdString(bodyOf(s.requests("PUT", "/preferences").last()).dump()),
                 QStringLiteral(R"({"readCalendarIds":["home"]})"));
        QVERIFY(!s.controller->selectionChanged() && !s.controller->selectionEdited());
        QCOMPARE(s.controller->notice().value_or(QString()), QStringLiteral("Visible calendars saved."));
        // Toggling a calendar off and on again is no change.
        s.controller->toggleCalendar("home", false);
        // The saved selection is {home}. Off gives {} and on gives {home} again, so the comparison
        // has to be with the saved ids and not with whether a toggle took place.
        s.controller->toggleCalendar("home", true);
        QVERIFY(!s.controller->selectionChanged());

        // A failed status load keeps what was known.
        s.rig.server.enqueueFor("GET", "/api/integrations/google-calendar/status", failure(503, "down"));
        // This load meets the queued 503. The flag and the old status are checked together,
        // because a controller that dropped the status on failure would show a connected account
        // as unknown.
        waitResult(s.controller->load());
        QVERIFY(s.controller->loadFailed());
        QVERIFY(s.controller->status()->connected);
    }

    // Fault: a calendar list that loads again used to keep "Couldn't load the calendar list.".
    void aGoodListClearsItsOwnErrorOnly() {
        GoogleCalendarRig s;
        s.connectOnServer();
        // Only the list request fails while the status request succeeds, so the load ends half
        // done: connected, with no calendars and an error about the list.
        s.rig.server.enqueueFor("GET", "/api/integrations/google-calendar/calendars", failure(500, "boom"));
        waitResult(s.controller->load());
        QCOMPARE(s.controller->error().value_or(QString()), QStringLiteral("Couldn't load the calendar list."));
        QVERIFY(s.controller->calendars().isEmpty());
        QVERIFY(s.controller->status()->connected);
        // The queued failure was used up by the first load, so this one gets the rig's normal list
        // and the error has no reason to stay.
        waitResult(s.controller->load());
        QVERIFY(!s.controller->error());
        QCOMPARE(gcalCalendarIds(*s.controller), (QStringList{"work", "home"}));

        // An action's error stays through later loads.
        s.rig.server.enqueueFor("POST", "/api/integrations/google-calendar/sync", failure(422, "Quota reached"));
        QVERIFY(!waitResult(s.controller->sync()));
        waitResult(s.controller->load());
        // The load before this succeeded, list included. It may clear only the error that a list
        // load set, or the user would lose the reason why the sync failed.
        QCOMPARE(s.controller->error().value_or(QString()), QStringLiteral("Quota reached"));
    }

    // Two loads are in flight at once. The earlier one answers first and must change nothing,
    // because a newer one has been started.
    void overlappingLoadsLetTheLatestDecide() {
        GoogleCalendarRig s;
        // The first answer is held too, so that it cannot land before the second load starts.
        FakeResponse held = ok(Json{{"configured", true}, {"connected", false}, {"email", "first@example.com"}});
        // With 300 ms here and 600 ms for the second answer, there is a gap in which the first
        // load is finished and the second is not. The checks between the two waits need that gap.
        held.headDelayMs = 300;
        FakeResponse slow = ok(Json{{"configured", true}, {"connected", false}, {"email", "second@example.com"}});
        slow.headDelayMs = 600;
        s.rig.server.enqueueFor("GET", "/api/integrations/google-calendar/status", held);
        s.rig.server.enqueueFor("GET", "/api/integrations/google-calendar/status", slow);
        auto first = s.controller->load();
        // The second load starts only after the first request has reached the server, so that the
        // first load gets the first queued answer.
        QVERIFY(s.rig.server.waitForRequests(1));
        auto second = s.controller->load();
        waitResult(first);
        QVERIFY(s.controller->loading());
        QVERIFY(!s.controller->status());
        waitResult(second);
        QVERIFY(!s.controller->loading());
        QCOMPARE(s.controller->status()->email.value_or(QString()), QStringLiteral("second@example.com"));
    }

    void webConnectionWhenTheServerOffersNoInAppFlow() {
        GoogleCalendarRig s;
        // With this value in the status the controller has to choose the web route, which the
        // check after the load confirms.
        s.status["mobileConnect"] = 0;
        waitResult(s.controller->load());
        QVERIFY(!s.controller->connectsInApp());
        // A resume before the browser was opened does nothing.
        const int statusReads = int(s.requests("GET", "/status").size());
        // The load has already read the status, so the test compares counts before and after
        // instead of expecting none.
        waitResult(s.controller->onResumed());
        QCOMPARE(int(s.requests("GET", "/status").size()), statusReads);

        // On the web route, true means that the page was opened, not that the account is
        // connected. The action ends at once, so nothing stays busy while the user is in the
        // browser.
        QVERIFY(waitResult(s.controller->connect()));
        QCOMPARE(s.opened, QList<QUrl>{QUrl("https://zidurez.example/app/calendar")});
        QVERIFY(s.browser->started.isEmpty());
        QVERIFY(!s.controller->busyAction());
        QVERIFY(s.controller->notice()->startsWith("Connect Google Calendar on the web"));

        // Stands for the user finishing on the web: the server's state changes while the
        // controller still holds the old one, until a resume makes it look again.
        s.connectOnServer();
        QSignalSpy raised(&s.changes, &GoogleCalendarChanges::changed);
        waitResult(s.controller->onResumed());
        // The resume finds the account connected and tells the calendars once. It also ends the
        // wait for the web, which is why the second resume below leaves the count at 1.
        QCOMPARE(raised.count(), 1);
        QCOMPARE(s.controller->notice().value_or(QString()), kGcalConnectedNotice);
        QVERIFY(!s.controller->awaitingWebReturn());
        waitResult(s.controller->onResumed());
        QCOMPARE(raised.count(), 1);

        // From here the rig's opener reports failure, which has to come back as false with an
        // error.
        s.browserOpens = false;
        QVERIFY(!waitResult(s.controller->openWeb()));
        QCOMPARE(s.controller->error().value_or(QString()), QStringLiteral("Couldn't open the browser."));
    }

    void webConnectionNeedsAnOrigin() {
        // Without an origin there is no page to open, and the status offers no in-app route
        // either, so connecting can only tell the user where to go.
        GoogleCalendarRig s(false, std::nullopt);
        waitResult(s.controller->load());
        QVERIFY(!s.controller->connectsInApp());
        QVERIFY(!waitResult(s.controller->connect()));
        QCOMPARE(s.controller->error().value_or(QString()),
                 QStringLiteral("Open Zidurez on the web and go to Settings → Connections."));
        // The attempt fails before the opener is asked, so no incomplete address reaches the
        // browser.
        QVERIFY(s.opened.isEmpty());
    }

    // Each row builds a return link from head, state and tail. ownState tells whether the link
    // carries the state of this attempt or a foreign one, and an empty error means that the
    // connection must succeed.
    void returnLinks_data() {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<bool>("ownState");
        QTest::addColumn<QString>("error");
        const QString head = QStringLiteral("zid.urazavuvuz.ezoduvi://integrations/google-calendar");
        const QString code = QStringLiteral("&code=") + kGoogleCode;
        QTest::newRow("accepted") << head << code << true << QString();
        // URL schemes ignore case, so this row must be accepted like the first one.
        QTest::newRow("scheme in capitals") << "ZID.URAZAVUVUZ.EZODUVI://integrations/google-calendar" << code << true << QString();
        // This row and the next keep scheme, host name and path right and add only a port or a
        // user, so comparing those three parts alone would let them through.
        QTest::newRow("port") << "zid.urazavuvuz.ezoduvi://integrations:8080/google-calendar" << code << true << kGcalFinishFailure;
        QTest::newRow("user") << "zid.urazavuvuz.ezoduvi://ana@integrations/google-calendar" << code << true << kGcalFinishFailure;
        QTest::newRow("other host") << "zid.urazavuvuz.ezoduvi://auth/google-calendar" << code << true << kGcalFinishFailure;
        QTest::newRow("other path") << "zid.urazavuvuz.ezoduvi://integrations/calendar" << code << true << kGcalFinishFailure;
        QTest::newRow("other scheme") << "zidurez://integrations/google-calendar" << code << true << kGcalFinishFailure;
        QTest::newRow("wrong state") << head << code << false << kGcalFinishFailure;
        // The state is judged before the error. Otherwise a link with a foreign state could end
        // the attempt as "Connection cancelled.".
        QTest::newRow("wrong state with an error") << head << "&error=access_denied" << false << kGcalFinishFailure;
        // The valid code has 43 characters, so this row and the next sit one below and one above
        // that length. The row with a dot has 42 + 1 = 43 characters and is refused for the
        // character alone.
        QTest::newRow("code of 42") << head << "&code=" + kGoogleCode.left(42) << true << kGcalFinishFailure;
        QTest::newRow("code of 44") << head << "&code=" + kGoogleCode + "x" << true << kGcalFinishFailure;
        QTest::newRow("code with a dot") << head << "&code=" + kGoogleCode.left(42) + "." << true << kGcalFinishFailure;
        QTest::newRow("no code") << head << QString() << true << kGcalFinishFailure;
        // A cancellation reported through the link is expected as an error, unlike closing the
        // browser sheet, which gives the same words as a notice.
        QTest::newRow("access denied") << head << "&error=access_denied" << true << "Connection cancelled.";
        QTest::newRow("cancelled at the provider") << head << "&error=oauth_cancelled" << true << "Connection cancelled.";
        QTest::newRow("state expired") << head << "&error=invalid_state" << true
                                       << "The authorization expired. Connect again from the app.";
        QTest::newRow("other error") << head << "&error=server_error" << true << kGcalFinishFailure;
    }
    void returnLinks() {
        QFETCH(QString, head);
        QFETCH(QString, tail);
        QFETCH(bool, ownState);
        QFETCH(QString, error);
        GoogleCalendarRig s;
        waitResult(s.controller->load());
        QVERIFY(s.controller->connectsInApp());
        // The lambda holds the row's values by reference. That works because they live until the
        // end of this function and the connection is awaited within it.
        s.browser->reply = [&](const QUrl &authorisation) {
            return ownState ? googleReturn(authorisation, tail, head)
                            : QUrl(head + QStringLiteral("?state=") + QString(43, u'x') + tail);
        };
        QSignalSpy raised(&s.changes, &GoogleCalendarChanges::changed);
        const bool connected = waitResult(s.controller->connect());
        QCOMPARE(connected, error.isEmpty());
        // A missing error becomes an empty string here, so the rows for accepted links can use the
        // same comparison.
        QCOMPARE(s.controller->error().value_or(QString()), error);
        QVERIFY(!s.controller->busyAction());
        QCOMPARE(s.browser->scheme, QStringLiteral("zid.urazavuvuz.ezoduvi"));
        // The application's scheme is the default one, so the server is not told of it.
        QVERIFY(!bodyOf(s.requests("POST", "/connect").first()).contains("mobile_app"));
        if (!connected) {
            // A refused link must stop on the device: no completion is sent and the calendars are
            // not told. The test returns here because there is no completion body to read.
            QVERIFY(s.requests("POST", "/mobile/complete").isEmpty());
            QCOMPARE(raised.count(), 0);
            return;
        }
        // The completion carries the code from the link unchanged, together with the 43-character
        // verifier.
        const Json completion = bodyOf(s.requests("POST", "/mobile/complete").first());
        QCOMPARE(QString::fromStdString(completion.at("code").get<std::string>()), kGoogleCode);
        QCOMPARE(completion.at("verifier").get<std::string>().size(), size_t(43));
        QVERIFY(s.controller->status()->connected);
        // The test made no further load, so connecting itself has to bring in the new status and
        // the calendars.
        QCOMPARE(gcalCalendarIds(*s.controller), (QStringList{"work", "home"}));
        QCOMPARE(s.controller->notice().value_or(QString()), kGcalConnectedNotice);
        QCOMPARE(raised.count(), 1);
    }

    // Three endings run on one controller, so each step also shows that the message of the step
    // before has been replaced.
    void browserSessionEndings() {
        GoogleCalendarRig s;
        waitResult(s.controller->load());
        // Closing the browser sheet is a notice, not an error.
        QVERIFY(!waitResult(s.controller->connect()));
        QCOMPARE(s.controller->notice().value_or(QString()), QStringLiteral("Connection cancelled."));
        QVERIFY(!s.controller->error());
        // A failure of the browser session shows its own message.
        s.browser->failure = WebAuthException(QStringLiteral("Browser sign-in isn’t available on this device."));
        QVERIFY(!waitResult(s.controller->connect()));
        QCOMPARE(s.controller->error().value_or(QString()), QStringLiteral("Browser sign-in isn’t available on this device."));
        // The notice from the closed sheet must be gone, or the user would see a cancellation and
        // a failure together.
        QVERIFY(!s.controller->notice());
        // A refusal without a message falls back to the connection text.
        s.browser->failure.reset();
        // The session's own failure was reset first, so the text checked below can come only from
        // this refused request.
        s.rig.server.enqueueFor("POST", "/api/integrations/google-calendar/connect", failure(400, ""));
        QVERIFY(!waitResult(s.controller->connect()));
        QCOMPARE(s.controller->error().value_or(QString()), kGcalFinishFailure);
    }

    void connectTimesOutAfterFiveMinutes() {
        GoogleCalendarRig s;
        waitResult(s.controller->load());
        // The session never answers by itself, so only the timeout or a cancellation can end the
        // attempt.
        s.browser->hang = true;
        auto running = s.controller->connect();
        // The clock is moved only once the browser session is running, so the wait being measured
        // is the one for the user.
        QVERIFY(spinUntil([&] { return !s.browser->started.isEmpty(); }));
        QCOMPARE(*s.controller->busyAction(), QStringLiteral("connect"));
        // Every other action waits for it.
        QVERIFY(!waitResult(s.controller->sync()));
        // At 299 seconds the attempt must still be open, and one more second makes 300, the five
        // minutes. Spinning the event loop in between gives a timeout that fires too early the
        // chance to show.
        s.rig.clock.advance(std::chrono::seconds(299));
        spinFor(20);
        QVERIFY(!running.isReady());
        s.rig.clock.advance(std::chrono::seconds(1));
        QVERIFY(!waitResult(running));
        QCOMPARE(s.controller->error().value_or(QString()), QStringLiteral("Connecting to Google took too long. Try again."));
        // Timing out also has to close the browser session, and exactly once, so that no sheet is
        // left open behind the error.
        QCOMPARE(s.browser->cancels, 1);
        QVERIFY(!s.controller->busyAction());

        // Cancelling ends the session as the browser reports it: closed, so a notice.
        auto again = s.controller->connect();
        // The list of started sessions still holds the one that timed out, so the new attempt is
        // running when it reaches 2.
        QVERIFY(spinUntil([&] { return s.browser->started.size() == 2; }));
        waitResult(s.controller->cancelConnect());
        QVERIFY(!waitResult(again));
        QCOMPARE(s.controller->notice().value_or(QString()), QStringLiteral("Connection cancelled."));
        QVERIFY(!s.controller->error());
    }

    // One action runs at a time. A second one is turned away at once and is not queued behind the
    // first.
    void syncWhileSavingAnswersFalse() {
        GoogleCalendarRig s;
        s.connectOnServer();
        waitResult(s.controller->load());
        s.controller->toggleCalendar("home", true);
        FakeResponse slow = ok(Json{{"configured", true}, {"connected", true}, {"readCalendarIds", {"home"}}});
        // Keeps the save unanswered long enough for the sync to be tried while it runs.
        slow.headDelayMs = 300;
        s.rig.server.enqueueFor("PUT", "/api/integrations/google-calendar/preferences", slow);
        auto saving = s.controller->saveCalendars();
        // The action is marked busy before its answer arrives, and the refusal of the sync below
        // depends on that.
        QCOMPARE(*s.controller->busyAction(), QStringLiteral("preferences"));
        auto syncing = s.controller->sync();
        // The result is there without waiting for the save, so the refusal needs no answer from
        // the server.
        QVERIFY(syncing.isReady());
        QVERIFY(!waitResult(syncing));
        // Being turned away is not a failure: it leaves no error, and the save goes on to succeed.
        QVERIFY(!s.controller->error());
        QVERIFY(waitResult(saving));
        QVERIFY(s.requests("POST", "/sync").isEmpty());
        QCOMPARE(s.controller->selection(), QStringList{"home"});
    }

    // The rows differ in status code and message, and shown is the text the user must get for a
    // failed sync.
    void failureTexts_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // The fallback for an action differs from the one for connecting, which says that the
        // connection couldn't be finished.
        QTest::newRow("empty message") << 400 << "" << "Couldn't complete the operation. Check your connection and try again.";
        QTest::newRow("server message") << 422 << "Quota reached" << "Quota reached";
        // A write the server failed on may have happened: the client says so rather than the body.
        QTest::newRow("server fault") << 500 << "Quota reached"
                                      << "Couldn't confirm the change. Refresh the list and check the status before trying again.";
    }
    void failureTexts() {
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        GoogleCalendarRig s;
        s.connectOnServer();
        waitResult(s.controller->load());
        s.rig.server.enqueueFor("POST", "/api/integrations/google-calendar/sync", failure(code, message));
        QVERIFY(!waitResult(s.controller->sync()));
        QCOMPARE(s.controller->error().value_or(QString()), shown);
        QVERIFY(!s.controller->busyAction());
        // A failed action changes the message only. The account stays connected and the controller
        // is free for the next attempt.
        QVERIFY(s.controller->status()->connected);
    }

    // Counts through connect, sync, save and disconnect, each adding exactly one: 0, 1, 2, 3, 4.
    void everyChangeRaisesTheCounter() {
        GoogleCalendarRig s;
        waitResult(s.controller->load());
        s.browser->reply = [](const QUrl &authorisation) { return googleReturn(authorisation, "&code=" + kGoogleCode); };
        QCOMPARE(s.changes.value(), 0);
        QVERIFY(waitResult(s.controller->connect()));
        QCOMPARE(s.changes.value(), 1);
        QVERIFY(waitResult(s.controller->sync()));
        QCOMPARE(s.controller->notice().value_or(QString()), QStringLiteral("Sync requested."));
        QCOMPARE(s.changes.value(), 2);
        s.controller->toggleCalendar("work", true);
        // A toggle is only a local choice, so the counter stays at 2 until the save below takes it
        // to 3.
        QCOMPARE(s.changes.value(), 2);
        QVERIFY(waitResult(s.controller->saveCalendars()));
        QCOMPARE(s.changes.value(), 3);
        QVERIFY(waitResult(s.controller->disconnect()));
        QCOMPARE(s.changes.value(), 4);
        QVERIFY(!s.controller->status()->connected);
        // The calendars belong to the account, so disconnecting empties the list without another
        // load.
        QVERIFY(s.controller->calendars().isEmpty());
        QCOMPARE(s.controller->notice().value_or(QString()),
                 QStringLiteral("Account disconnected. Existing events were not deleted from Google."));
        // A load alone raises nothing.
        waitResult(s.controller->load());
        QCOMPARE(s.changes.value(), 4);
    }

    // The controller is disposed while a load is under way, so the answer arrives when nobody
    // should hear of it.
    void disposalSilencesTheController() {
        GoogleCalendarRig s;
        QSignalSpy changed(s.controller.get(), &GoogleCalendarController::changed);
        auto loading = s.controller->load();
        s.controller->dispose();
        // The count is taken after disposal, because starting the load may already have raised the
        // signal. Only later signals would break the rule.
        const int before = changed.count();
        // The load still has to finish after disposal, or whoever waits for it would hang. Its
        // answer is dropped, so the status stays empty.
        waitResult(loading);
        QCOMPARE(changed.count(), before);
        QVERIFY(!s.controller->status());
        // An action started after disposal answers false instead of running.
        QVERIFY(!waitResult(s.controller->sync()));
    }
};

// Runs the tests with an event loop but without a GUI. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestGoogleCalendarController)
#include "tst_google_calendar_controller.moc"
