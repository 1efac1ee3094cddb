#pragma once

#include "app/core/date_time.h"
#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/data/api_client.h"

#include <QDate>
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

// "YYYY-MM-DD" of a local date: day keys compare as text in date order.
QString googleDayKey(const QDate &date);
// The local date of the first ten characters of a text read at noon ("2024-03-10T23:00:00+05:00"
// gives 10 March); none when the text is shorter or does not read as a day.
std::optional<QDate> googleDayOf(const QString &text);
// The calendar provider's hosts whose https event pages may be opened (a setting of the build).
const QStringList &googleCalendarEventHosts();

// The days an event covers before any bounds, and its start instant for a timed event.
struct GoogleEventSpan {
    QDate first;
    QDate last;
    std::optional<DateTime> start;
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

    // The most days one event is listed on.
    static constexpr int kMaxDays = 93;

    // None unless the value is an object with a non-empty text "id" and "start".
    static std::optional<GoogleCalendarEvent> tryParse(const Json &value);

    // A timed event's start or end in local time; none for an all-day event or a text that does
    // not read as a date and time.
    std::optional<DateTime> startTime() const;
    std::optional<DateTime> endTime() const;
    // First and last day covered (the end is exclusive: an all-day end names the day after, a timed
    // end at midnight does not reach that day); none when the start cannot be read.
    std::optional<GoogleEventSpan> span() const;
    // The day keys covered, clipped to [from, toExclusive), at most kMaxDays of them. A bound that
    // is not a day gives no days.
    QStringList days(std::optional<QString> from = std::nullopt,
                     std::optional<QString> toExclusive = std::nullopt) const;
    // The first and last day of span() clipped to the bounds (either may be absent); none when
    // nothing is left. The last day is already limited to kMaxDays from the first.
    static std::optional<std::pair<QDate, QDate>> clip(const GoogleEventSpan &span,
                                                       std::optional<QDate> from,
                                                       std::optional<QDate> toExclusive);
    // The page at the calendar provider, only when it is https on one of its own hosts.
    std::optional<QUrl> safeLink() const;

    friend bool operator==(const GoogleCalendarEvent &, const GoogleCalendarEvent &) = default;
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
