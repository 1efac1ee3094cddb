/*
 * Sends JSON requests to one server over pooled HTTP and keeps the signed-in session: cookie,
 * profile and epoch in memory, with a copy in the secret store. A call passes from request through
 * _request, which checks the target and takes a snapshot of the session, to _send, which does the
 * exchange, maps failures and applies cookies. Sign-in, sign-out, restoring and a lost session
 * raise m_generation, so coroutines still waiting under the old number fail or do nothing when
 * they resume. Because the repository can be destroyed during a wait, resumed code tests a
 * QPointer before it touches members. Sign-in only fills the cookie and epoch; me() adds the
 * profile, without which no record is stored.
 */
#include "app/data/http_repository.h"

#include "app/core/secure_random.h"
#include "app/data/http_connection.h"
#include "app/data/read_timeouts.h"
#include "app/platform/secure_secret_store.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QWebSocket>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

namespace zidurez {


namespace {

using std::chrono::seconds;

// Bodies from this size on are parsed on a worker; smaller ones cost less than the hop.
constexpr qsizetype kParseOnWorkerFrom = 64 * 1024;

// A response body read as JSON: `notText` when it is not UTF-8, else the value (discarded when it
// is no JSON). Reads only the bytes it is given.
struct ParsedBody {
    bool notText = false;
    Json value;
};

// Touches no repository state, so the same function can run on a worker thread or in place. The
// UTF-8 check comes first, which lets the caller tell undecodable bytes from text that merely is
// not JSON.
ParsedBody parseBody(const QByteArray &bytes) {
    ParsedBody parsed;
    try {
        (void)decodeUtf8Body(bytes);
    } catch (const FormatError &) {
        parsed.notText = true;
        return parsed;
    }
    parsed.value = tryParseJson(bytes);
    return parsed;
}

// Carries status 409, which restoreSession passes on to its caller instead of falling back to the
// stored profile. The flag is set when a write may have taken effect although its caller gets no
// result.
ZidurezException sessionChanged(bool outcomeUnknown = false) {
    return ZidurezException(
        QCoreApplication::translate("HttpZidurezRepository", "Your session changed."), 409,
        outcomeUnknown);
}

// Has no HTTP status, because it also covers cases where no response arrived. It is used once a
// write may have reached the server, so that the caller refreshes before repeating it.
ZidurezException uncertainFailure() {
    return ZidurezException(
        QCoreApplication::translate("HttpZidurezRepository",
                                    "Couldn't confirm the change. Refresh the list and check the "
                                    "status before trying again."),
        std::nullopt, true, false);
}

ZidurezException unexpectedResponse(int status) {
    return ZidurezException(QCoreApplication::translate("HttpZidurezRepository",
                                                        "Unexpected response from the server."),
                            status);
}

ZidurezException invalidApiPath() {
    return ZidurezException(QStringLiteral("Ruta de API inválida."), 400);
}

// Caps a limit at 30 s: 50 s becomes 30 s, while 20 s stays 20 s.
Duration shorter(Duration d) { return std::min<Duration>(d, seconds(30)); }
// Raises a limit to at least 90 s: 40 s becomes 90 s, while 120 s stays 120 s.
Duration longer(Duration d) { return std::max<Duration>(d, seconds(90)); }
// Turns an overspent budget into a zero wait: 5 s left of a budget stays 5 s, but -3 s becomes 0.
Duration notNegative(Duration d) { return std::max<Duration>(d, Duration::zero()); }

// The method must be one of the five, and the path must stay under "/api/": no fragment,
// authority or scheme, and no segment that is "." or ".." or holds a backslash once decoded.
void checkTarget(const QString &method, const QString &path) {
    // The comparison is case-sensitive, so "get" is refused. Later code relies on the exact
    // spelling when it compares the method with "GET".
    if (method != u"GET" && method != u"POST" && method != u"PUT" && method != u"PATCH" &&
        method != u"DELETE")
        throw invalidApiPath();
    if (!path.startsWith(u"/api/") || path.startsWith(u"//") || path.contains(u'\\'))
        throw invalidApiPath();
    const QUrl reference(path, QUrl::StrictMode);
    if (!reference.isValid())
        throw FormatError(QStringLiteral("Ruta no legible"));
    if (reference.hasFragment() || path.contains(u'#') || !reference.authority().isEmpty() ||
        !reference.scheme().isEmpty())
        throw invalidApiPath();
    // Only the part before the query is split into segments, so "/api/list?dir=.." is not refused
    // for the dots in its query.
    const qsizetype q = path.indexOf(u'?');
    const QString rawPath = q < 0 ? path : path.left(q);
    for (const QString &segment : rawPath.split(u'/')) {
        // Segments are compared after decoding, since "/api/%2e%2e/x" holds no literal ".." yet
        // its second segment decodes to one and would climb out of "/api/" when resolved.
        const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
        if (decoded == u"." || decoded == u".." || decoded.contains(u'\\') ||
            segment.contains(u'\\'))
            throw invalidApiPath();
    }
}

// One "token" cookie of a response: its value and whether it asks to be removed.
struct TokenCookie {
    QString value;
    bool clears = false;
};

// Reads the "Set-Cookie" lines of a response by hand and keeps those named "token", in order.
std::vector<TokenCookie> tokenCookies(const QByteArray &header) {
    std::vector<TokenCookie> out;
    for (const QByteArray &line : header.split('\n')) {
        const QList<QByteArray> parts = line.split(';');
        const QByteArray pair = parts.value(0).trimmed();
        const qsizetype eq = pair.indexOf('=');
        // Skips lines without "=" as well as those with an empty name, such as "=abc".
        if (eq <= 0)
            continue;
        if (pair.left(eq).trimmed() != "token")
            continue;
        TokenCookie cookie;
        cookie.value = QString::fromUtf8(pair.mid(eq + 1).trimmed());
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QByteArray attribute = parts[i].trimmed();
            const qsizetype aeq = attribute.indexOf('=');
            const QByteArray name = (aeq < 0 ? attribute : attribute.left(aeq)).trimmed().toLower();
            if (name == "max-age" && aeq > 0) {
                bool ok = false;
                const qlonglong maxAge = attribute.mid(aeq + 1).trimmed().toLongLong(&ok);
                if (ok && maxAge == 0)
                    cookie.clears = true;
            }
        }
        // An empty value counts as a removal too, so applyCookies does not store an empty token as
        // if it were a session.
        if (cookie.value.isEmpty())
            cookie.clears = true;
        out.push_back(std::move(cookie));
    }
    return out;
}

// Joins the values with line feeds, the separator tokenCookies splits on. A comma would not do,
// because the Expires attribute of a cookie contains one. Latin-1 maps each byte to one character,
// so converting back with toLatin1 restores the same bytes.
QString setCookieHeader(QNetworkReply *reply) {
    if (!reply)
        return {};
    QByteArray joined;
    for (const auto &[name, value] : reply->rawHeaderPairs()) {
        if (name.toLower() != "set-cookie")
            continue;
        if (!joined.isEmpty())
            joined += '\n';
        joined += value;
    }
    return QString::fromLatin1(joined);
}

} // namespace

// ---- construction ----------------------------------------------------------------------------------

HttpZidurezRepository::HttpZidurezRepository(const QString &baseUrl,
                                             std::shared_ptr<SecureSecretStore> store,
                                             bool nativeAppleAvailable,
                                             std::shared_ptr<ServerOAuth> serverOAuth,
                                             Clock *clock, QObject *parent)
    : QObject(parent),
      m_baseUri(validateServerBaseUrl(baseUrl)),
      m_store(std::move(store)),
      m_nativeAppleAvailable(nativeAppleAvailable),
      m_serverOAuth(std::move(serverOAuth)),
      m_clock(clock) {
    // Server-side sign-in must share the origin of the API; a mismatch fails construction rather
    // than a later sign-in.
    if (m_serverOAuth && !sameOrigin(m_serverOAuth->baseUri(), m_baseUri))
        throw ArgumentError(QStringLiteral("El acceso por el servidor apunta a otro origen."));
}

// Closes the sockets while the members are still alive; destroying the members alone would not go
// through closeSockets.
HttpZidurezRepository::~HttpZidurezRepository() { closeSockets(); }

// Creates the pooled client on first use and keeps it for later requests. The repository owns it,
// so callers must not delete the returned pointer.
QNetworkAccessManager *HttpZidurezRepository::client() {
    if (!m_client)
        m_client = newPooledHttpClient();
    return m_client.get();
}

// Counts only entries that still point to a socket; null entries remain in the list but add
// nothing.
int HttpZidurezRepository::openSocketCount() const {
    int n = 0;
    for (const auto &socket : m_sockets)
        n += socket ? 1 : 0;
    return n;
}

// ---- the request -----------------------------------------------------------------------------------

QCoro::Task<Json> HttpZidurezRepository::request(QString method, QString path,
                                                 std::optional<Json> body) {
    // The public entry is always authenticated. Sign-in calls _request directly with false, so it
    // neither sends a cookie nor has a 401 handled as a lost session.
    auto pending = _request(std::move(method), std::move(path), std::move(body), true);
    co_return co_await std::move(pending);
}

QCoro::Task<Json> HttpZidurezRepository::_request(QString method, QString path,
                                                  std::optional<Json> body, bool authenticated) {
    // Runs before anything is sent. As this is a coroutine, a refused target reaches the caller as
    // an exception when the task is awaited.
    checkTarget(method, path);
    // Generation and cookie are captured together before the first wait. _send later compares both
    // with the members to learn whether the response still belongs to the current session.
    const quint64 generation = m_generation;
    const std::optional<QString> sentCookie = m_cookie;
    const qsizetype q = path.indexOf(u'?');
    const QString pathOnly = q < 0 ? path : path.left(q);
    // Marks requests whose repetition could do harm. Sign-in calls and the client-capabilities
    // call are left out, so their failures are reported as plain connection errors and not as an
    // unknown outcome.
    const bool write =
        authenticated && method != u"GET" && pathOnly != u"/api/client-capabilities";
    const bool large = !write && isLargeRead(method, path);
    auto sent = _send(std::move(method), std::move(path), std::move(body), authenticated,
                      generation, sentCookie, write, large);
    co_return co_await std::move(sent);
}

QCoro::Task<Json> HttpZidurezRepository::_send(QString method, QString path,
                                               std::optional<Json> body, bool authenticated,
                                               quint64 generation,
                                               std::optional<QString> sentCookie, bool write,
                                               bool large) {
    // The clock pointer is copied to a local so that the lambdas need not go through this, but it
    // does not keep the clock alive. Code resuming from a wait has to test self before it calls
    // elapsed().
    QPointer<HttpZidurezRepository> self(this);
    Clock *clock = m_clock;
    const Duration started = clock->monotonic();
    const auto elapsed = [clock, started] { return clock->monotonic() - started; };

    QNetworkRequest request(m_baseUri.resolved(QUrl(path, QUrl::StrictMode)));
    preparePooledRequest(request);
    request.setRawHeader("accept", "application/json");
    request.setRawHeader("D-Idozadi-Dadura", "macos");
    // Uses the captured cookie, not m_cookie, so that what was sent is exactly what the later
    // comparisons with sentCookie refer to.
    if (authenticated && sentCookie)
        request.setRawHeader("Cookie", "token=" + sentCookie->toUtf8());
    const QByteArray origin = originText(m_baseUri).toUtf8();
    QByteArray payload;
    bool sendsPayload = false;
    // A body brings a JSON content type, and methods other than GET also carry the Origin header.
    // Without a body, those methods declare a length of zero explicitly; a bare GET gets none of
    // these headers.
    if (body) {
        request.setRawHeader("Content-Type", "application/json; charset=utf-8");
        if (method != u"GET")
            request.setRawHeader("Origin", origin);
        payload = jsonBytes(*body);
        sendsPayload = true;
    } else if (method != u"GET") {
        request.setRawHeader("Content-Type", "application/json; charset=utf-8");
        request.setRawHeader("Origin", origin);
        request.setHeader(QNetworkRequest::ContentLengthHeader, 0);
        sendsPayload = true;
    }
    // A write is handed to the connection once: the client never delivers it a second time.
    QNetworkReply *reply = write          ? sendOnce(client(), request, method.toLatin1(), payload)
                           : sendsPayload ? client()->sendCustomRequest(request, method.toLatin1(),
                                                                        payload)
                                          : client()->get(request);
    // Released on a later turn of the event loop: the exchange may still be emitting the signal
    // that resumed this coroutine.
    std::unique_ptr<HttpExchange, void (*)(HttpExchange *)> exchange(
        new HttpExchange(reply, clock), [](HttpExchange *e) {
            e->abort();
            e->deleteLater();
        });
    HttpExchange *ex = exchange.get();

    // Maps a transport failure: once a write was sent its outcome is unknown; before that, or for
    // a read, the connection failed and a write certainly did not arrive.
    const auto transportFailure = [write](const HttpTransportError &error, bool sent) {
        if (write && sent)
            return uncertainFailure();
        if (dynamic_cast<const HttpTimeoutError *>(&error))
            return ZidurezException(QCoreApplication::translate("HttpZidurezRepository",
                                                                "The connection took too long."),
                                    std::nullopt, false, write);
        return ZidurezException(
            QCoreApplication::translate("HttpZidurezRepository", "Couldn't connect to Zidurez."),
            std::nullopt, false, write);
    };

    // Stays 0 until the response head has arrived; the checks below the try block run only after
    // it was set.
    int status = 0;
    try {
        // The connection (including a wait for a free pooled one) and the request written out.
        const Duration openLimit = write ? kWriteTimeout : longer(2 * kConnectTimeout);
        auto opened = HttpExchange::waitFor(ex, clock, openLimit,
                                            [ex] { return ex->sent() || ex->ended(); });
        if (!co_await std::move(opened))
            throw HttpTimeoutError(QStringLiteral("Conexión sin respuesta"));
        // An exchange that ended with its head received is not a failure here: a short response
        // can be complete before this coroutine resumes.
        if (ex && ex->ended() && !ex->headReceived())
            ex->throwTransportError();
        // The repository may have been released while this resumption waited for its turn, and the
        // clock may have gone with it.
        if (!self)
            throw sessionChanged();
        // The response head.
        const Duration headLimit = write   ? kWriteTimeout
                                   : large ? shorter(notNegative(kLargeReadBudget - elapsed()))
                                           : kConnectTimeout;
        // For a large read the limit is what remains of the whole budget, capped at 30 s: with 50
        // s left it waits 30 s, with 20 s left 20 s, and with the budget spent 0 s.
        auto headed = HttpExchange::waitFor(
                ex, clock, headLimit, [ex] { return ex->headReceived() || ex->ended(); });
        if (!co_await std::move(headed))
            throw HttpTimeoutError(QStringLiteral("Cabecera sin respuesta"));
        if (!ex || !ex->headReceived()) {
            if (ex)
                ex->throwTransportError();
            throw HttpSocketError(QStringLiteral("Sin respuesta"));
        }
        status = ex->status();
    } catch (const HttpTransportError &error) {
        // Read before the exchange is discarded, because it decides whether a failed write is
        // reported as unknown or as not delivered.
        const bool sent = ex && ex->sent();
        discardExchange(ex);
        throw transportFailure(error, sent);
    } catch (...) {
        discardExchange(ex);
        throw;
    }

    // Must come before the 401 handling below: a late refusal for an old session would otherwise
    // sign out the new one.
    if (!self || self->m_generation != generation) {
        discardExchange(ex);
        throw sessionChanged();
    }

    // A 401 on any authenticated request means the session is gone. A 403 means so only for the
    // profile call; elsewhere it is an ordinary error, such as a missing permission, and is
    // reported with the server's message.
    if (authenticated && (status == 401 || (status == 403 && path == u"/api/auth/me"))) {
        discardExchange(ex);
        // The refusal counts against the session only if the refused cookie is still the current
        // one. If another response has replaced it meanwhile, the session stays and this request
        // alone fails with 409.
        if (m_cookie == sentCookie) {
            clearSession();
            m_epoch.reset();
            // Raised before the removal, which must carry the new number: deleteCredentialNow
            // skips a request whose generation is no longer current.
            const quint64 lost = ++m_generation;
            closeSockets();
            try {
                auto removed = deleteCredential(lost);
                co_await std::move(removed);
            } catch (const std::exception &) {
                // A failed removal is only noted, so that the caller still receives the sign-in
                // error below.
                if (self)
                    self->m_persistenceNotice = QCoreApplication::translate(
                        "HttpZidurezRepository", "Couldn't clear the saved session.");
            }
            throw ZidurezException(
                QCoreApplication::translate("HttpZidurezRepository",
                                            "Your session is no longer available. Sign in again."),
                status);
        }
        throw ZidurezException(
            QCoreApplication::translate("HttpZidurezRepository",
                                        "Your session changed during the request."),
            409, write);
    }

    QByteArray responseBytes;
    try {
        // Large reads get a limit on silence between chunks besides the total. Other requests have
        // just the total, with a fresh allowance for the body.
        const std::optional<Duration> idle =
            large ? std::optional<Duration>(kLargeReadIdle) : std::nullopt;
        const Duration total = write   ? kWriteTimeout
                               : large ? notNegative(kLargeReadBudget - elapsed())
                                       : kConnectTimeout;
        // The clock may go with the repository between two chunks, as before the response head.
        auto reading = readResponseBytes(ex, clock, idle, total, [self] { return !self.isNull(); });
        responseBytes = co_await std::move(reading);
    } catch (const HttpTransportError &error) {
        discardExchange(ex);
        if (!self)
            throw sessionChanged();
        // The head has already arrived, so the request was delivered; a write that breaks off here
        // therefore has an unknown outcome.
        throw transportFailure(error, true);
    } catch (...) {
        discardExchange(ex);
        if (!self)
            throw sessionChanged();
        throw;
    }
    // Taken before the exchange is released in the next step, since the headers are reached
    // through its reply.
    const QByteArray cookies = ex ? setCookieHeader(ex->reply()).toLatin1() : QByteArray();
    exchange.reset();

    if (!self || self->m_generation != generation)
        throw sessionChanged();

    // After a 5xx the server may have applied the change before failing, so a write is reported as
    // uncertain whatever its body says.
    if (write && status >= 500)
        throw uncertainFailure();

    const bool success2xx = status >= 200 && status < 300;
    // A large body (a workspace's tasks, say) is checked and parsed on a worker, so the window
    // keeps answering meanwhile; the worker gets a copy of its own.
    ParsedBody parsed;
    if (responseBytes.size() >= kParseOnWorkerFrom) {
        QByteArray copy(responseBytes.constData(), responseBytes.size());
        responseBytes.clear();
        QFuture<ParsedBody> parsing = QtConcurrent::run(&parseBody, std::move(copy));
        parsed = co_await std::move(parsing);
        // Parsing on the worker was another suspension, so the session is checked again before the
        // result can change cookies.
        if (!self || self->m_generation != generation)
            throw sessionChanged();
    } else {
        parsed = parseBody(responseBytes);
    }
    if (parsed.notText)
        throw FormatError(QStringLiteral("Respuesta con UTF-8 inválido"));
    const Json decoded = std::move(parsed.value);
    if (decoded.is_discarded()) {
        // A 2xx status suggests the change was made even though the body cannot be read as JSON,
        // so a write must not look like a plain failure. With a 404, for example, the status is
        // reported instead.
        if (write && success2xx)
            throw uncertainFailure();
        throw unexpectedResponse(status);
    }
    if (!decoded.is_object()) {
        if (write && success2xx)
            throw uncertainFailure();
        throw unexpectedResponse(status);
    }

    const auto successIt = decoded.find("success");
    // Both the status and a boolean true are required: a 200 with {"success": false} is an error,
    // and so is one where the field is missing or holds the string "true".
    const bool succeeded = success2xx && successIt != decoded.end() && successIt->is_boolean() &&
                           successIt->get<bool>();
    if (!succeeded) {
        const auto errorIt = decoded.find("error");
        // A missing or null error gets a general text, while any other type than a string breaks
        // the format. The code is optional, so one of the wrong type is ignored.
        QString message;
        if (errorIt == decoded.end() || errorIt->is_null())
            message = QCoreApplication::translate("HttpZidurezRepository",
                                                  "The request couldn't be completed.");
        else if (errorIt->is_string())
            message = jsonString(*errorIt);
        else
            throw FormatError(QStringLiteral("Texto de error inválido"));
        std::optional<QString> code;
        if (const auto codeIt = decoded.find("code");
            codeIt != decoded.end() && codeIt->is_string())
            code = jsonString(*codeIt);
        throw ZidurezException(message, status, false, false, code, decoded);
    }

    // Reached only by successful responses, so error replies do not change the cookie. It precedes
    // the save so that the stored record holds a renewed token.
    applyCookies(cookies, authenticated, sentCookie);
    // Without a profile there is no complete record to store. The interval limits how often
    // ordinary requests write to the store; me() saves regardless of it.
    if (authenticated && m_profile && credentialSaveDue()) {
        auto saved = saveCredentialNoted(generation);
        co_await std::move(saved);
    }
    // The save may have waited while the session changed. The flag is then set for a write,
    // because its caller gets this error although the server accepted the request.
    if (!self || self->m_generation != generation)
        throw sessionChanged(write);
    const auto dataIt = decoded.find("data");
    // A reply without "data" yields a null value, which callers that need an object must check
    // for, as me() does.
    co_return dataIt == decoded.end() ? Json() : *dataIt;
}

void HttpZidurezRepository::applyCookies(const QByteArray &header, bool authenticated,
                                         const std::optional<QString> &sentCookie) {
    for (const TokenCookie &cookie : tokenCookies(header)) {
        // Keeps a response to a request with an older cookie from overwriting a newer one.
        // Unauthenticated calls skip the comparison, since signing in is meant to set a new
        // cookie.
        if (authenticated && m_cookie != sentCookie)
            continue;
        if (cookie.clears) {
            m_cookie.reset();
            closeSockets();
        } else {
            m_cookie = cookie.value;
        }
    }
}

// ---- stored credential -------------------------------------------------------------------------------

QCoro::Task<> HttpZidurezRepository::withSecret(std::function<QCoro::Task<>()> operation) {
    // Writes and removals both pass through this one chain. An operation may start later than it
    // was requested, which is why the steps check the generation themselves when they run.
    auto step = m_credentialChain.run(std::move(operation));
    co_await std::move(step);
}

// True when there is no recorded save or the interval has passed. A failed write leaves the time
// unchanged, so a due save is tried again after the next successful request.
bool HttpZidurezRepository::credentialSaveDue() const {
    return !m_lastCredentialSave ||
           m_clock->monotonic() - *m_lastCredentialSave >= kCredentialSaveInterval;
}

namespace {

// A task that is already finished, returned in place of a store operation when the repository is
// gone.
QCoro::Task<> readyTask() { co_return; }

} // namespace

// Turns a storage failure into a notice, so that a request that succeeded is not reported as
// failed. A later successful save removes the notice.
QCoro::Task<> HttpZidurezRepository::saveCredentialNoted(quint64 generation) {
    QPointer<HttpZidurezRepository> self(this);
    try {
        auto saved = saveCredential(generation);
        co_await std::move(saved);
        if (self)
            self->m_persistenceNotice.reset();
    } catch (const std::exception &) {
        if (self)
            self->m_persistenceNotice = QCoreApplication::translate(
                "HttpZidurezRepository", "Couldn't save the session securely.");
    }
}

QCoro::Task<> HttpZidurezRepository::saveCredential(quint64 generation) {
    if (!m_store)
        co_return;
    QPointer<HttpZidurezRepository> self(this);
    // The lambda is not a coroutine itself: it returns the task of a member function that takes
    // the generation by value. Its captures are therefore not needed after the call returns.
    auto step = withSecret([self, generation]() -> QCoro::Task<> {
        return self ? self->saveCredentialNow(generation) : readyTask();
    });
    co_await std::move(step);
}

QCoro::Task<> HttpZidurezRepository::deleteCredential(quint64 generation) {
    if (!m_store)
        co_return;
    QPointer<HttpZidurezRepository> self(this);
    auto step = withSecret([self, generation]() -> QCoro::Task<> {
        return self ? self->deleteCredentialNow(generation) : readyTask();
    });
    co_await std::move(step);
}

QCoro::Task<> HttpZidurezRepository::saveCredentialNow(quint64 generation) {
    // A record needs cookie, epoch and profile together. The generation is compared here, at the
    // moment of writing, so a save requested before a sign-out cannot bring the old session back.
    if (m_generation != generation || !m_cookie || !m_profile || !m_epoch)
        co_return;
    // The shared pointer copy keeps the store alive during the write even if the repository is
    // destroyed. The record is encoded before the wait, so later changes to the members do not
    // affect it.
    auto store = m_store;
    QPointer<HttpZidurezRepository> self(this);
    const QString record = encodeStoredSession(StoredSession{*m_cookie, *m_epoch, *m_profile});
    auto written = store->write(credentialKey(), record);
    co_await std::move(written);
    if (self)
        self->m_lastCredentialSave = self->m_clock->monotonic();
}

QCoro::Task<> HttpZidurezRepository::deleteCredentialNow(quint64 generation) {
    // A removal that has been overtaken does nothing, otherwise it could erase the record of a
    // newer session.
    if (m_generation != generation)
        co_return;
    // Forgetting the time makes the next save due at once instead of after the rest of the
    // interval.
    m_lastCredentialSave.reset();
    auto store = m_store;
    auto removed = store->remove(credentialKey());
    co_await std::move(removed);
}

void HttpZidurezRepository::closeSockets() {
    // The list is moved to a local first, because closing a socket can emit signals whose handlers
    // may reach m_sockets while the loop runs.
    auto sockets = std::move(m_sockets);
    m_sockets.clear();
    for (const auto &socket : sockets) {
        if (socket)
            socket->close();
    }
}

// Leaves m_epoch and m_generation alone: sign-in replaces the epoch, while sign-out and a lost
// session reset it, and each caller raises the generation itself.
void HttpZidurezRepository::clearSession() {
    m_cookie.reset();
    m_userId.reset();
    m_profile.reset();
}

// Sets all four fields together without a wait in between, so no other code on this thread sees
// the token of one account with the profile of another.
void HttpZidurezRepository::adoptStoredSession(const StoredSession &stored) {
    m_cookie = stored.token;
    m_epoch = stored.epoch;
    m_profile = stored.profile;
    m_userId = stored.profile.id();
}

// Offers the stored session without asking the server, hence the false in its result. It does not
// raise the generation, and a missing, unreadable or outdated entry simply gives an empty result.
QCoro::Task<std::optional<RestoredSession>> HttpZidurezRepository::cachedSession() {
    const quint64 generation = m_generation;
    if (!m_store)
        co_return std::nullopt;
    QPointer<HttpZidurezRepository> self(this);
    try {
        auto store = m_store;
        auto reading = store->read(credentialKey());
        const std::optional<QString> entry = co_await std::move(reading);
        if (!self || self->m_generation != generation || !entry)
            co_return std::nullopt;
        const std::optional<StoredSession> stored = decodeStoredSession(*entry);
        if (!stored || stored->profile.id().isEmpty())
            co_return std::nullopt;
        adoptStoredSession(*stored);
        co_return RestoredSession{SessionContext{m_baseUri}, stored->profile, false};
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<RestoredSession>> HttpZidurezRepository::restoreSession() {
    // Raising the generation first makes requests still under way for the previous session fail
    // instead of changing the restored one.
    const quint64 generation = ++m_generation;
    closeSockets();
    if (!m_store)
        co_return std::nullopt;
    QPointer<HttpZidurezRepository> self(this);
    auto store = m_store;
    auto reading = store->read(credentialKey());
    const std::optional<QString> entry = co_await std::move(reading);
    if (!self || self->m_generation != generation)
        throw sessionChanged();
    if (!entry)
        co_return std::nullopt;
    const std::optional<StoredSession> stored = decodeStoredSession(*entry);
    // Unlike cachedSession, an entry that exists but cannot be decoded is an error here, so it can
    // be told apart from having no saved session.
    if (!stored)
        throw FormatError(QStringLiteral("Sesión local inválida"));
    adoptStoredSession(*stored);
    // The stored cookie has to be in place before this call, since me() sends it to have the
    // server confirm the account.
    try {
        auto confirming = me();
        const ZidurezUser user = co_await std::move(confirming);
        if (user.id() == stored->profile.id())
            co_return RestoredSession{SessionContext{m_baseUri}, user, true};
    } catch (const ZidurezException &error) {
        if (!self || self->m_generation != generation)
            throw;
        const auto status = error.status();
        // These statuses mean the session was refused or replaced. Other failures, such as a
        // timeout without a status or a 500, say nothing against it, so the stored profile is
        // returned as unconfirmed.
        if (status == 401 || status == 403 || status == 409)
            throw;
        co_return RestoredSession{SessionContext{m_baseUri}, stored->profile, false};
    }
    // The server confirmed another account.
    auto signedOut = logout();
    // By now me() has taken over the other account's profile and tried to save it, so both the
    // memory and the stored record have to be cleared before the error is thrown.
    co_await std::move(signedOut);
    throw ZidurezException(
        QCoreApplication::translate("HttpZidurezRepository", "The session's account changed."),
        401);
}

// ---- profile, sign-in and sign-out -----------------------------------------------------------------

QCoro::Task<ZidurezUser> HttpZidurezRepository::me() {
    const quint64 generation = m_generation;
    QPointer<HttpZidurezRepository> self(this);
    auto pending =
            _request(QStringLiteral("GET"), QStringLiteral("/api/auth/me"), std::nullopt, true);
    const Json reply = co_await std::move(pending);
    if (!reply.is_object())
        throw FormatError(QStringLiteral("Usuario inválido"));
    const ZidurezUser user = ZidurezUser::fromJson(reply);
    // Checked before the members are assigned, so a late reply cannot put the previous user's
    // profile into a new session.
    if (!self || self->m_generation != generation)
        throw sessionChanged();
    m_userId = user.id();
    m_profile = user;
    // This is where a fresh sign-in first gets stored: the cookie and epoch exist already, and the
    // profile was just set.
    auto saved = saveCredentialNoted(generation);
    co_await std::move(saved);
    if (!self || self->m_generation != generation)
        throw sessionChanged();
    co_return user;
}

// Clears the old session before new credentials are sent. The generation is raised first, so older
// replies are ignored, and the removal is awaited, so a failure to delete the old record stops the
// sign-in.
QCoro::Task<quint64> HttpZidurezRepository::signInPreamble() {
    const quint64 generation = ++m_generation;
    closeSockets();
    clearSession();
    // A new epoch for each sign-in; it is stored with the cookie and profile, and
    // saveCredentialNow refuses to write without it.
    m_epoch = secureRandomHex(16);
    QPointer<HttpZidurezRepository> self(this);
    if (m_store) {
        auto removed = deleteCredential(generation);
        co_await std::move(removed);
    }
    if (!self || self->m_generation != generation)
        throw sessionChanged();
    co_return generation;
}

QCoro::Task<ZidurezUser> HttpZidurezRepository::login(QString email, QString password) {
    auto preamble = signInPreamble();
    co_await std::move(preamble);
    Json body = Json::object();
    body["email"] = email;
    body["password"] = password;
    // Sent as unauthenticated: wrong credentials come back as an ordinary error with the server's
    // message, and the token cookie is accepted without comparison. The profile is left unset
    // until me() runs.
    auto pending = _request(QStringLiteral("POST"), QStringLiteral("/api/auth/login"),
                            std::move(body), false);
    const Json reply = co_await std::move(pending);
    if (!reply.is_object())
        throw FormatError(QStringLiteral("Usuario inválido"));
    co_return ZidurezUser::fromJson(reply);
}

// Follows the same steps as login, with the path and body supplied by the caller. The reply must
// be the user object itself, while the session arrives in the token cookie.
QCoro::Task<ZidurezUser> HttpZidurezRepository::cookieSignIn(QString path, Json body) {
    auto preamble = signInPreamble();
    co_await std::move(preamble);
    auto pending = _request(QStringLiteral("POST"), path, std::move(body), false);
    const Json reply = co_await std::move(pending);
    if (!reply.is_object())
        throw FormatError(QStringLiteral("Usuario inválido"));
    co_return ZidurezUser::fromJson(reply);
}

// Works on local state only. Memory is cleared before the first wait, so even if the removal fails
// and throws, the repository already holds no session.
QCoro::Task<> HttpZidurezRepository::logout() {
    const quint64 generation = ++m_generation;
    closeSockets();
    clearSession();
    m_epoch.reset();
    auto removed = deleteCredential(generation);
    co_await std::move(removed);
}

// ---- realtime ----------------------------------------------------------------------------------------

std::unique_ptr<RealtimeStream> HttpZidurezRepository::events() {
    // The caller owns the stream, while the repository and clock are handed over as plain pointers
    // that carry no ownership.
    return std::unique_ptr<RealtimeStream>(new RealtimeStream(this, m_clock));
}

} // namespace zidurez

