#pragma once

#include "app/core/date_time.h"
#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/data/api_client.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>

namespace zidurez {

// A task whose schedule changed here and in the calendar at the same time.
struct GoogleCalendarConflict {
    QString taskId;
    std::optional<QString> title;
    std::optional<QString> message;
};

// The connection state of the signed-in user's Google Calendar integration.
struct GoogleCalendarStatus {
    bool configured = false;
    bool connected = false;
    bool syncing = false;
    std::optional<QString> email;
    // The integration's own calendar, left out of the calendar list.
    std::optional<QString> calendarId;
    std::optional<QString> error;
    std::optional<DateTime> lastSyncedAt;
    QStringList readCalendarIds;
    QList<GoogleCalendarConflict> conflicts;
    // Above 0 when the server offers the in-app connect flow.
    qint64 mobileConnect = 0;

    // Never fails on shape.
    static GoogleCalendarStatus fromJson(const Json &map);
};

// One calendar of the connected account.
struct GoogleCalendarEntry {
    QString id;
    QString summary;
    std::optional<QString> backgroundColor;
    bool primary = false;
};

// One event of a chosen calendar.
struct GoogleCalendarEvent {
    QString id;
    QString calendarId;
    QString title;
    QString start;
    QString end;
    bool allDay = false;
    std::optional<QString> location;
    std::optional<QString> description;
    std::optional<QString> htmlLink;
    std::optional<QString> calendarTitle;
    std::optional<QString> color;

    // None unless the value is an object with a non-empty text "id" and "start".
    static std::optional<GoogleCalendarEvent> tryParse(const Json &value);
};

struct GoogleCalendarEvents {
    QList<GoogleCalendarEvent> events;
    bool truncated = false; // the server cut the list short
};

// The failure of an in-app connect attempt, with its error code ("invalid_response",
// "oauth_cancelled", "access_denied", "invalid_state", ...).
class GoogleCalendarConnectException : public CodedError {
public:
    explicit GoogleCalendarConnectException(QString code) : CodedError(QStringLiteral("GoogleCalendarConnectException"), std::move(code)) {}
};

// One in-app connect attempt: the PKCE verifier and its S256 challenge, and the state value.
struct GoogleCalendarMobileAttempt {
    QString verifier;
    QString state;
    QString challenge;

    // Fresh secure random verifier and state (32 bytes each, base64url without padding).
    static GoogleCalendarMobileAttempt create();
    // The authorisation code of a browser return "<scheme>://integrations/google-calendar?...";
    // throws GoogleCalendarConnectException with the return's "error", or "invalid_response".
    QString parseReturn(const QUrl &address, const QString &scheme) const;
};

// The client of the server's Google Calendar integration. Holds nothing but its client.
class GoogleCalendarRepository {
public:
    // The host an authorisation address must carry before it is opened.
    static const QString kAuthorisationHost;

    explicit GoogleCalendarRepository(std::shared_ptr<ZidurezApiClient> client);

    // Format errors: "Estado inválido".
    QCoro::Task<GoogleCalendarStatus> status() const;
    // Format errors: "Calendarios inválidos".
    QCoro::Task<QList<GoogleCalendarEntry>> calendars(std::optional<QString> leaveOut) const;
    // Days as "YYYY-MM-DD". Format errors: "Eventos inválidos".
    QCoro::Task<GoogleCalendarEvents> events(QString from, QString to) const;
    QCoro::Task<GoogleCalendarStatus> savePreferences(QStringList calendarIds) const;
    QCoro::Task<GoogleCalendarStatus> sync() const;
    QCoro::Task<void> disconnect() const;
    // The authorisation address, only when it is https on the authorisation host.
    QCoro::Task<QUrl> startMobileConnect(GoogleCalendarMobileAttempt attempt,
                                         std::optional<QString> appScheme) const;
    QCoro::Task<GoogleCalendarStatus> completeMobileConnect(QString code,
                                                            GoogleCalendarMobileAttempt attempt) const;

private:
    std::shared_ptr<ZidurezApiClient> m_client;
};

} // namespace zidurez
