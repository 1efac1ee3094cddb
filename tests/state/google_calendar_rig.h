/*
 * Runs a GoogleCalendarController against a scripted HTTP server, with a scripted browser standing
 * in for a real one. The constructor signs in, makes answer() the server's default handler and
 * gives the controller its options; answer() then picks a reply by path and edits the shared
 * status JSON. A connection passes through /connect, whose address carries the state the app sent,
 * then googleReturn(), which echoes that state in the return link, then /mobile/complete, which
 * marks the status connected. Tests can change status, calendars and browserOpens between steps,
 * since each is read when a request or link arrives.
 */
#pragma once

// A Google Calendar controller of a signed-in account against the scriptable server (real sockets),
// which plays the server's side of the integration, and a browser session the test scripts.

#include "state/struct_rig.h"
#include "support/scripted_web_authenticator.h"

#include "app/platform/web_authenticator.h"
#include "app/state/calendar/google_calendar.h"
#include "app/state/account/platform_sign_in.h"

#include <QUrlQuery>
#include <qcoro/qcorosignal.h>

namespace zidurez::test {

inline const QString kGoogleCode = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123-_9"); // 43

using ScriptedCalendarBrowser = ScriptedWebAuthenticator;

// The return link for the state the server put into the authorisation address.
inline QUrl googleReturn(const QUrl &authorisation, const QString &tail,
                         const QString &head = QStringLiteral("zid.urazavuvuz.ezoduvi://integrations/google-calendar")) {
    // The state is read back out of the address, so the link matches whatever value the controller
    // sent as mobile_state. An address without a state gives an empty string, and the link then
    // reads "?state=" followed directly by the tail.
    const QString state = QUrlQuery(authorisation).queryItemValue(QStringLiteral("state"));
    return QUrl(head + QStringLiteral("?state=") + state + tail);
}

// Wraps a plain bool in the task type that openLink has to return; the value is taken by copy, so
// the coroutine frame owns it.
inline QCoro::Task<bool> answerLater(bool value) { co_return value; }

struct GoogleCalendarRig {
    StructRig rig;
    GoogleCalendarChanges changes;
    std::shared_ptr<ScriptedCalendarBrowser> browser = std::make_shared<ScriptedCalendarBrowser>();
    // Its options point at changes and rig.clock, so it is declared after both: members are
    // destroyed in reverse order and the controller goes first.
    std::unique_ptr<GoogleCalendarController> controller;
    QList<QUrl> opened;
    bool browserOpens = true;
    // The server's side: its status and calendars; the mobile completion connects, the
    // preferences store the ids, a disconnection ends the connection.
    Json status = Json{{"configured", true}, {"connected", false}, {"mobileConnect", 1}};
    Json calendars = Json::array({Json{{"id", "own"}}, Json{{"id", "work"}, {"summary", "Work"}, {"primary", true}},
                                  Json{{"id", "home"}, {"summary", "Home"}, {"backgroundColor", "#ff0000"}}});

    explicit GoogleCalendarRig(bool inApp = true, std::optional<QUrl> origin = QUrl(QStringLiteral("https://zidurez.example"))) {
        rig.signIn();
        rig.server.setDefaultHandler([this](const RecordedRequest &r) { return answer(r); });
        GoogleCalendarController::Options options;
        if (inApp) options.browserReturn = std::make_shared<PlatformBrowserReturn>(browser);
        options.workspaceOrigin = origin;
        options.changes = &changes;
        options.clock = &rig.clock;
        options.openLink = [this](QUrl url) {
            opened.append(url);
            return answerLater(browserOpens);
        };
        controller = std::make_unique<GoogleCalendarController>(rig.controller->googleCalendarRepository(), options);
    }

    FakeResponse answer(const RecordedRequest &r) {
        const QByteArray path = r.path();
        const QByteArray base = "/api/integrations/google-calendar";
        if (path == base + "/status") return ok(status);
        if (path == base + "/calendars") return ok(Json{{"calendars", calendars}});
        if (path == base + "/connect") {
            // A body without mobile_state yields an address with an empty state instead of an
            // exception.
            const Json body = bodyOf(r);
            return ok(Json{{"url", "https://accounts.google.com/o/oauth2?state=" + body.value("mobile_state", std::string())}});
        }
        if (path == base + "/mobile/complete") {
            status["connected"] = true;
            status["calendarId"] = "own";
            status["email"] = "ana@example.com";
            return ok(status);
        }
        if (path == base + "/preferences") {
            // The ids are stored as sent, so a later /status repeats the choice the app made.
            status["readCalendarIds"] = bodyOf(r)["readCalendarIds"];
            return ok(status);
        }
        if (path == base + "/sync") return ok(status);
        if (path == base + "/disconnect") {
            // Only the flag falls: calendarId, email and readCalendarIds stay in the status, so a
            // second connection starts from them.
            status["connected"] = false;
            return ok(Json::object());
        }
        return FakeResponse::json(404, R"({"success":false,"error":"Not found"})");
    }

    // Puts the account in the connected state without the browser steps. Unlike the completion
    // route it sets no email.
    void connectOnServer() {
        status["connected"] = true;
        status["calendarId"] = "own";
    }
    QList<RecordedRequest> requests(const QByteArray &method, const QByteArray &tail) const {
        return rig.requestsTo(method, "/api/integrations/google-calendar" + tail);
    }
};

} // namespace zidurez::test
