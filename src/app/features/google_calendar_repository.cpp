/*
 * Reads and changes the server's Google Calendar integration and works out on which local days an
 * event falls. Each repository method sends one request under the same base path, waits for the
 * JSON reply and turns it into records; a reply of the wrong overall shape throws, while a single
 * bad list entry is skipped. For the day view, span() finds the days an event covers, clip() cuts
 * them to the bounds and days() writes them as keys. An in-app connect runs in order with one
 * attempt object: create(), startMobileConnect(), parseReturn() on the browser's return address,
 * then completeMobileConnect().
 */
#include "app/features/google_calendar_repository.h"

#include "app/core/errors.h"
#include "app/core/secure_random.h"
#include "app/features/crm_records.h"
#include "app/features/feature_query.h"

#include "zidurez_build_config.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUrlQuery>

namespace zidurez {

using namespace crmread;

namespace {

const QString kBase = QStringLiteral("/api/integrations/google-calendar");

// Treats an empty text like a missing one, so that a caller's value_or fallback or presence test
// covers both.
std::optional<QString> nonEmpty(const Json &map, const char *key) {
    auto t = optionalText(map, key);
    if (t && t->isEmpty())
        return std::nullopt;
    return t;
}

// Shared by the requests that answer with a status. The object test is made here because fromJson
// would fill a status with defaults from other input.
GoogleCalendarStatus readStatus(const Json &reply) {
    if (!reply.is_object())
        throw FormatError(QStringLiteral("Estado inválido"));
    return GoogleCalendarStatus::fromJson(reply);
}

// Without padding, 32 bytes (256 bits at 6 bits a character) become 43 characters.
QString base64Url(const QByteArray &bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

Json calendarObject1(const char *key, Json value) {
    Json out = Json::object();
    out[key] = std::move(value);
    return out;
}

} // namespace

// ---- records -------------------------------------------------------------------------------------

GoogleCalendarStatus GoogleCalendarStatus::fromJson(const Json &map) {
    GoogleCalendarStatus s;
    s.configured = isTrue(map, "configured");
    s.connected = isTrue(map, "connected");
    s.syncing = isTrue(map, "syncing");
    s.email = nonEmpty(map, "email");
    s.calendarId = optionalText(map, "calendarId");
    s.error = nonEmpty(map, "error");
    s.lastSyncedAt = dateAt(map, "lastSyncedAt");
    s.readCalendarIds = strings(at(map, "readCalendarIds"));
    for (const Json &element : list(at(map, "conflicts"))) {
        // Only the entry without a text task id is dropped; the other conflicts are kept.
        if (!at(element, "taskId").is_string())
            continue;
        s.conflicts.append({crmread::text(element, "taskId"), optionalText(element, "title"),
                            optionalText(element, "message")});
    }
    // A reply without this number counts as 0, which means no in-app connect flow.
    s.mobileConnect = integer(map, "mobileConnect").value_or(0);
    return s;
}

// Gives none instead of throwing, so that events() can drop one unusable event and keep the rest
// of the list.
std::optional<GoogleCalendarEvent> GoogleCalendarEvent::tryParse(const Json &value) {
    if (!value.is_object())
        return std::nullopt;
    auto id = nonEmpty(value, "id");
    auto start = nonEmpty(value, "start");
    if (!id || !start)
        return std::nullopt;
    GoogleCalendarEvent e;
    e.id = *id;
    e.calendarId = nonEmpty(value, "calendarId").value_or(QString());
    e.title = nonEmpty(value, "title").value_or(QString());
    e.start = *start;
    // An event without an end ends where it starts; span() then still gives it one day.
    e.end = nonEmpty(value, "end").value_or(*start);
    e.allDay = isTrue(value, "allDay");
    e.location = nonEmpty(value, "location");
    e.description = nonEmpty(value, "description");
    e.htmlLink = nonEmpty(value, "htmlLink");
    e.calendarTitle = nonEmpty(value, "calendarTitle");
    e.color = nonEmpty(value, "color");
    return e;
}

QString googleDayKey(const QDate &date) {
    // The digit-by-digit path below has room for exactly four year digits, so years outside 0 to
    // 9999 take the general formatting.
    const int year = date.year();
    if (year < 0 || year > 9999)
        return QStringLiteral("%1-%2-%3")
            .arg(year, 4, 10, QLatin1Char('0'))
            .arg(date.month(), 2, 10, QLatin1Char('0'))
            .arg(date.day(), 2, 10, QLatin1Char('0'));
    // Calendars ask for many day keys at a time: written digit by digit.
    const auto digit = [](int n) { return QChar(u'0' + n); };
    const int month = date.month();
    const int day = date.day();
    // For 2024 the year digits come from 2024 / 1000 = 2, 20 % 10 = 0, 202 % 10 = 2 and 2024 % 10
    // = 4. Months and days below 10 get their leading zero the same way, which keeps text order
    // equal to date order.
    const QChar key[10] = {digit(year / 1000), digit(year / 100 % 10), digit(year / 10 % 10), digit(year % 10), u'-',
                           digit(month / 10), digit(month % 10), u'-', digit(day / 10), digit(day % 10)};
    // The length must be given, because the array has no terminating null.
    return QString(key, 10);
}

std::optional<QDate> googleDayOf(const QString &text) {
    if (text.size() < 10)
        return std::nullopt;
    // The usual "YYYY-MM-DD" of an existing day is read digit by digit: a month grid asks for the
    // days of thousands of events, and a full date-time read of each costs a zone lookup.
    const auto digits = [&text](int from, int count) {
        // The result is -1 as soon as one character is not a digit, which the caller tells apart
        // from a real 0.
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = text[i].unicode();
            // Compares with the plain digits 0 to 9 only; QChar::isDigit would also accept digits
            // of other scripts.
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    // The length test at the top keeps these indexes in range. Text that fails here, or names a
    // day that does not exist such as "2024-02-30", goes on to the full read below.
    if (text[4] == u'-' && text[7] == u'-') {
        const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
        if (year > 0 && month >= 0 && day >= 0 && QDate::isValid(year, month, day))
            return QDate(year, month, day);
    }
    // Noon keeps the day whatever the offset of a daylight-saving change.
    const auto noon = DateTime::tryParse(QString(text.left(10) + QStringLiteral("T12:00:00")));
    if (!noon)
        return std::nullopt;
    const QDate date = noon->date();
    if (!date.isValid())
        return std::nullopt;
    return date;
}

const QStringList &googleCalendarEventHosts() {
    // Built on the first call and kept for the rest of the run. Entries are trimmed and lowercased
    // because safeLink() looks up a lowercased host, and empty parts, as after a trailing comma,
    // are left out.
    static const QStringList hosts = [] {
        QStringList out;
        for (const QString &host : QString::fromUtf8(build::kGoogleCalendarHosts).split(u','))
            if (!host.trimmed().isEmpty())
                out.append(host.trimmed().toLower());
        return out;
    }();
    return hosts;
}

std::optional<DateTime> GoogleCalendarEvent::startTime() const {
    // An all-day event has dates and no instant; converting one to local time could move it to a
    // neighbouring day.
    if (allDay)
        return std::nullopt;
    const auto t = DateTime::tryParse(start);
    return t ? std::optional<DateTime>(t->toLocal()) : std::nullopt;
}

std::optional<DateTime> GoogleCalendarEvent::endTime() const {
    if (allDay)
        return std::nullopt;
    const auto t = DateTime::tryParse(end);
    return t ? std::optional<DateTime>(t->toLocal()) : std::nullopt;
}

// Both kinds of event end up with an inclusive first and last day, although the end they carry is
// exclusive. An unreadable start gives none, while an unreadable end leaves the event on its first
// day.
std::optional<GoogleEventSpan> GoogleCalendarEvent::span() const {
    GoogleEventSpan out;
    if (allDay) {
        const auto first = googleDayOf(start);
        if (!first)
            return std::nullopt;
        out.first = *first;
        out.last = *first;
        // An all-day event from 2024-03-10 to 2024-03-12 covers the 10th and 11th.
        if (const auto after = googleDayOf(end))
            out.last = after->addDays(-1);
    } else {
        out.start = startTime();
        if (!out.start)
            return std::nullopt;
        out.first = out.start->date();
        out.last = out.first;
        // One millisecond decides the midnight case: an end at 00:00 on 12 March becomes
        // 23:59:59.999 on the 11th, while an end at 00:30 stays on the 12th.
        if (const auto finish = endTime())
            out.last = finish->subtract(std::chrono::milliseconds(1)).date();
    }
    // An end equal to the start can land a day early after the subtraction above, as for an
    // all-day event whose end was missing. The last day is then raised to the first, so a span has
    // at least one day.
    if (out.last < out.first)
        out.last = out.first;
    return out;
}

std::optional<std::pair<QDate, QDate>> GoogleCalendarEvent::clip(const GoogleEventSpan &span,
                                                                 std::optional<QDate> from,
                                                                 std::optional<QDate> toExclusive) {
    QDate first = span.first;
    QDate last = span.last;
    if (from && first < *from)
        first = *from;
    // The upper bound is exclusive: with 1 April as the bound, the last day kept is 31 March.
    if (toExclusive && !(last < *toExclusive))
        last = toExclusive->addDays(-1);
    // After clipping, a last day before the first means that the event lies wholly outside the
    // bounds.
    if (last < first)
        return std::nullopt;
    // Both ends count, so 93 days reach from the first day to 92 days later: from 1 January 2024
    // to 2 April. The limit comes after the lower bound, so an event that began long before the
    // window is still listed from the window's first day.
    if (first.daysTo(last) >= kMaxDays)
        last = first.addDays(kMaxDays - 1);
    return std::make_pair(first, last);
}

QStringList GoogleCalendarEvent::days(std::optional<QString> from,
                                      std::optional<QString> toExclusive) const {
    std::optional<QDate> lower;
    std::optional<QDate> upper;
    // The bound is parsed inside the condition. An unreadable bound ends with no days, whereas an
    // absent one leaves that side open.
    if (from && !(lower = googleDayOf(*from)))
        return {};
    if (toExclusive && !(upper = googleDayOf(*toExclusive)))
        return {};
    const auto covered = span();
    if (!covered)
        return {};
    const auto range = clip(*covered, lower, upper);
    if (!range)
        return {};
    QStringList out;
    for (QDate d = range->first; d <= range->second; d = d.addDays(1))
        out.append(googleDayKey(d));
    return out;
}

std::optional<QUrl> GoogleCalendarEvent::safeLink() const {
    if (!htmlLink)
        return std::nullopt;
    const QUrl url(*htmlLink, QUrl::StrictMode);
    // The host must equal a listed one in full, so a subdomain gives no link unless it is listed
    // itself.
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https") ||
        !googleCalendarEventHosts().contains(url.host().toLower()))
        return std::nullopt;
    return url;
}

GoogleCalendarMobileAttempt GoogleCalendarMobileAttempt::create() {
    GoogleCalendarMobileAttempt a;
    a.verifier = base64Url(secureRandomBytes(32));
    a.state = base64Url(secureRandomBytes(32));
    // The hash is taken over the verifier's text, not over the 32 bytes behind it, because S256 is
    // defined on the text that completeMobileConnect() later sends. That text is plain ASCII, so
    // toLatin1 loses nothing.
    a.challenge =
        base64Url(QCryptographicHash::hash(a.verifier.toLatin1(), QCryptographicHash::Sha256));
    return a;
}

QString GoogleCalendarMobileAttempt::parseReturn(const QUrl &address, const QString &scheme) const {
    // \z matches only at the very end, where $ would also let a trailing line break through.
    static const QRegularExpression kCode(QStringLiteral("^[A-Za-z0-9_-]{43}\\z"));
    const QUrlQuery query(address);
    // The whole address and the state are checked before the error or code is read, so a return
    // that belongs to another attempt ends as "invalid_response" whatever it carries. A port of -1
    // means that the address names none.
    const bool accepted = address.isValid() &&
                          address.scheme().toLower() == scheme.toLower() &&
                          address.host() == QLatin1String("integrations") &&
                          address.path() == QLatin1String("/google-calendar") &&
                          address.port() == -1 && address.userInfo().isEmpty() &&
                          query.hasQueryItem(QStringLiteral("state")) &&
                          query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) == state;
    if (accepted) {
        // An error in the return wins over a code that stands beside it.
        if (query.hasQueryItem(QStringLiteral("error")))
            throw GoogleCalendarConnectException(
                query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded));
        const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        if (query.hasQueryItem(QStringLiteral("code")) && kCode.match(code).hasMatch())
            return code;
    }
    throw GoogleCalendarConnectException(QStringLiteral("invalid_response"));
}

// ---- repository ----------------------------------------------------------------------------------

const QString GoogleCalendarRepository::kAuthorisationHost = QStringLiteral("accounts.google.com");

GoogleCalendarRepository::GoogleCalendarRepository(std::shared_ptr<ZidurezApiClient> client)
    : m_client(std::move(client)) {}

QCoro::Task<GoogleCalendarStatus> GoogleCalendarRepository::status() const {
    // The local copy keeps the client alive while the coroutine is suspended, even if the
    // repository is destroyed meanwhile. The other requests here do the same.
    auto client = m_client;
    auto sent = client->request(QStringLiteral("GET"), kBase + QStringLiteral("/status"));
    const Json reply = co_await std::move(sent);
    co_return readStatus(reply);
}

QCoro::Task<QList<GoogleCalendarEntry>> GoogleCalendarRepository::calendars(
    std::optional<QString> leaveOut) const {
    auto client = m_client;
    auto sent = client->request(QStringLiteral("GET"), kBase + QStringLiteral("/calendars"));
    const Json reply = co_await std::move(sent);
    const Json &items = at(reply, "calendars");
    // A missing list is an error, so it cannot be mistaken for an account with no calendars; an
    // empty array gives an empty list.
    if (!reply.is_object() || !items.is_array())
        throw FormatError(QStringLiteral("Calendarios inválidos"));
    QList<GoogleCalendarEntry> out;
    for (const Json &element : items) {
        if (!element.is_object() || !at(element, "id").is_string())
            continue;
        const QString id = crmread::text(element, "id");
        // Callers can pass the status's calendarId here to hide the integration's own calendar.
        if (leaveOut && id == *leaveOut)
            continue;
        out.append({id, crmread::text(element, "summary"), optionalText(element, "backgroundColor"),
                    isTrue(element, "primary")});
    }
    co_return out;
}

QCoro::Task<GoogleCalendarEvents> GoogleCalendarRepository::events(QString from, QString to) const {
    auto client = m_client;
    // All three entries always go out, so none may be empty.
    const QString query = QStringLiteral("?from=") + formEncode(from) + QStringLiteral("&to=") +
                          formEncode(to) + QStringLiteral("&timeZone=UTC");
    auto sent = client->request(QStringLiteral("GET"), kBase + QStringLiteral("/events") + query);
    const Json reply = co_await std::move(sent);
    const Json &items = at(reply, "events");
    if (!reply.is_object() || !items.is_array())
        throw FormatError(QStringLiteral("Eventos inválidos"));
    GoogleCalendarEvents out;
    for (const Json &element : items) {
        if (auto event = GoogleCalendarEvent::tryParse(element))
            out.events.append(*event);
    }
    out.truncated = isTrue(reply, "truncated");
    co_return out;
}

QCoro::Task<GoogleCalendarStatus> GoogleCalendarRepository::savePreferences(
    QStringList calendarIds) const {
    auto client = m_client;
    // Keeps the first of each repeated id in its place: a, b, a is sent as a, b. An empty choice
    // goes out as an empty array.
    calendarIds.removeDuplicates();
    Json ids = Json::array();
    for (const QString &id : calendarIds)
        ids.push_back(id.toStdString());
    auto sent = client->request(QStringLiteral("PUT"), kBase + QStringLiteral("/preferences"),
                                calendarObject1("readCalendarIds", std::move(ids)));
    const Json reply = co_await std::move(sent);
    co_return readStatus(reply);
}

QCoro::Task<GoogleCalendarStatus> GoogleCalendarRepository::sync() const {
    auto client = m_client;
    auto sent = client->request(QStringLiteral("POST"), kBase + QStringLiteral("/sync"),
                                Json::object());
    const Json reply = co_await std::move(sent);
    co_return readStatus(reply);
}

QCoro::Task<void> GoogleCalendarRepository::disconnect() const {
    auto client = m_client;
    auto sent = client->request(QStringLiteral("DELETE"), kBase + QStringLiteral("/disconnect"));
    // The reply is dropped; a failed request reaches the caller as the client's exception.
    co_await std::move(sent);
}

QCoro::Task<QUrl> GoogleCalendarRepository::startMobileConnect(
    GoogleCalendarMobileAttempt attempt, std::optional<QString> appScheme) const {
    auto client = m_client;
    Json body = Json::object();
    // Only the challenge and the state go out at this step. The verifier stays with the attempt
    // until completeMobileConnect(), so the caller must keep the attempt until the browser
    // returns.
    body["mobile_challenge"] = attempt.challenge;
    body["mobile_state"] = attempt.state;
    if (appScheme)
        body["mobile_app"] = *appScheme;
    auto sent = client->request(QStringLiteral("POST"), kBase + QStringLiteral("/connect"),
                                std::move(body));
    const Json reply = co_await std::move(sent);
    const Json &url = at(reply, "url");
    if (url.is_string()) {
        const QUrl address(toQString(url.get<std::string>()), QUrl::StrictMode);
        // An address that fails one of these tests is treated like a missing one and ends in the
        // exception below.
        if (address.isValid() && address.scheme().toLower() == QLatin1String("https") &&
            address.host().toLower() == kAuthorisationHost)
            co_return address;
    }
    throw GoogleCalendarConnectException(QStringLiteral("invalid_response"));
}

QCoro::Task<GoogleCalendarStatus> GoogleCalendarRepository::completeMobileConnect(
    QString code, GoogleCalendarMobileAttempt attempt) const {
    auto client = m_client;
    Json body = Json::object();
    body["code"] = code;
    // This must be the verifier of the attempt given to startMobileConnect(), since its hash has
    // to match the challenge sent there.
    body["verifier"] = attempt.verifier;
    auto sent = client->request(QStringLiteral("POST"), kBase + QStringLiteral("/mobile/complete"),
                                std::move(body));
    const Json reply = co_await std::move(sent);
    co_return readStatus(reply);
}

} // namespace zidurez
