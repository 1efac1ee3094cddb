/*
 * Sends HTTP requests through a Qt network client and lets coroutines wait for their progress.
 * Requests are configured first, then sent with a body that can be read once, and the reply is
 * wrapped in an exchange. The exchange turns the reply's signals into flags, a body buffer and a
 * chunk count, and emits changed() so that waitFor can test its condition again. Reading a body
 * alternates between taking the buffered bytes and waiting for more. Failures are only recorded in
 * the signal handlers and are thrown later, in the reading coroutine, by throwTransportError.
 */
#include "app/data/http_connection.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkRequest>
#include <QStringDecoder>

#include <cstring>
#include <qcoro/qcorosignal.h>

namespace zidurez {

namespace {

// Keeps no cookies: the session cookie is sent and read by hand.
class NoCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

// True when `code` only restates the HTTP status of a received head: 201..299 are content errors,
// 401..499 server errors, and a 400 status is reported as an invalid protocol operation.
bool isHttpStatusError(QNetworkReply::NetworkError code, int status) {
    // A 404 reply, for example, arrives as ContentNotFoundError (203) and a 500 as
    // InternalServerError (401). The ranges do not look at `status`, so callers must first know
    // that a head was received.
    const int c = static_cast<int>(code);
    if (code == QNetworkReply::ProtocolInvalidOperationError)
        return status == 400;
    return (c >= 201 && c <= 299) || (c >= 401 && c <= 499);
}

// A request body that can be read once and never rewound.
class OneShotBody final : public QIODevice {
public:
    explicit OneShotBody(QByteArray bytes) : m_bytes(std::move(bytes)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override {
        // The base class adds what it has already pulled into its own buffer. If all 10 bytes of a
        // body were pulled and 4 handed out, this gives 0 + 6.
        return (m_bytes.size() - m_position) + QIODevice::bytesAvailable();
    }
    bool atEnd() const override { return bytesAvailable() == 0; }

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        const qint64 n = std::min<qint64>(maxSize, m_bytes.size() - m_position);
        // -1 marks the end of the body, while 0 answers a request for no bytes when some are still
        // left.
        if (n <= 0)
            return m_position >= m_bytes.size() ? -1 : 0;
        std::memcpy(data, m_bytes.constData() + m_position, size_t(n));
        m_position += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_position = 0;
};

} // namespace

QNetworkReply *sendOnce(QNetworkAccessManager *client, QNetworkRequest request,
                        const QByteArray &verb, const QByteArray &payload) {
    // Without this attribute Qt would copy a sequential body into a buffer of its own, which it
    // could rewind. An unbuffered sequential body needs its length stated, hence the header below.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, payload.size());
    auto *body = new OneShotBody(payload);
    QNetworkReply *reply = client->sendCustomRequest(request, verb, body);
    // The reply reads from the body while it sends, so the body must live as long as the reply and
    // is deleted with it.
    body->setParent(reply);
    return reply;
}

std::unique_ptr<QNetworkAccessManager> newPooledHttpClient() {
    auto client = std::make_unique<QNetworkAccessManager>();
    client->setCookieJar(new NoCookieJar(client.get()));
    client->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // Replies are deleted by their HttpExchange or by discardExchange, so the client must not
    // delete them on finishing.
    client->setAutoDeleteReplies(false);
    client->setStrictTransportSecurityEnabled(false);
    return client;
}

void preparePooledRequest(QNetworkRequest &request) {
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // One request per connection at a time over HTTP/1.1, so "sent" is known for each request.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, false);
    request.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute,
                         kIdleConnectionSeconds);
    // Zero turns off Qt's own transfer time-out; the limits come from the Clock timers in
    // HttpExchange instead.
    request.setTransferTimeout(0);
}

// ---- HttpExchange ---------------------------------------------------------------------------------

HttpExchange::HttpExchange(QNetworkReply *reply, Clock *clock, QObject *parent)
    : QObject(parent), m_reply(reply), m_clock(clock) {
    // A request that reuses an open connection gets no connecting signal, so no connect timer is
    // started for it.
    connect(reply, &QNetworkReply::socketStartedConnecting, this, &HttpExchange::onConnecting);
    connect(reply, &QNetworkReply::requestSent, this, [this] {
        if (m_aborted)
            return;
        m_sent = true;
        m_connectTimer.reset();
        Q_EMIT changed();
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, &HttpExchange::onMetaData);
    connect(reply, &QNetworkReply::readyRead, this, &HttpExchange::onReadyRead);
    connect(reply, &QNetworkReply::errorOccurred, this, &HttpExchange::onError);
    connect(reply, &QNetworkReply::finished, this, &HttpExchange::onFinished);
}

HttpExchange::~HttpExchange() {
    m_connectTimer.reset();
    if (m_reply) {
        // Disconnecting comes first because abort() emits error and finished signals at once,
        // which would otherwise run the handlers of an object being destroyed.
        m_reply->disconnect(this);
        if (m_reply->isRunning())
            m_reply->abort();
        m_reply->deleteLater();
    }
}

void HttpExchange::onConnecting() {
    if (m_aborted || m_sent)
        return;
    m_connecting = true;
    std::weak_ptr<int> alive = m_alive;
    HttpExchange *self = this;
    // The limit covers the time until the request is sent. The callback tests the weak pointer
    // before it touches `self`, since the exchange may be gone by then.
    m_connectTimer = m_clock->singleShot(kConnectTimeout, [alive, self] {
        if (alive.expired() || self->m_sent || self->m_ended)
            return;
        self->m_connectTimedOut = true;
        self->m_transportError = QNetworkReply::TimeoutError;
        self->abort();
        // abort() neither marks the end nor emits changed(), so both are done here; otherwise a
        // waiting coroutine would not learn of the time-out.
        self->m_ended = true;
        Q_EMIT self->changed();
    });
    Q_EMIT changed();
}

void HttpExchange::onMetaData() {
    if (m_aborted || !m_reply)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Runs its body once per exchange, although the other handlers call this method too whenever
    // they find no head yet.
    if (status.isValid() && !m_head) {
        m_head = true;
        m_status = status.toInt();
        // A head can only follow a request that was written out.
        m_sent = true;
        m_connectTimer.reset();
        Q_EMIT changed();
    }
}

void HttpExchange::onReadyRead() {
    if (m_aborted || !m_reply)
        return;
    // Makes the status known before any body bytes are counted, whichever signal came first.
    if (!m_head)
        onMetaData();
    const QByteArray data = m_reply->readAll();
    if (data.isEmpty())
        return;
    m_buffer += data;
    // Counts deliveries, not bytes, and is not reset by takeBody, so a waiter can detect new data
    // by comparing counts. Empty reads return above and do not count as progress.
    ++m_chunks;
    Q_EMIT changed();
}

// Records the failure without ending the exchange; onFinished does that. An HTTP error status with
// a head is an ordinary response whose body is still read.
void HttpExchange::onError(QNetworkReply::NetworkError code) {
    if (m_aborted || code == QNetworkReply::NoError || code == QNetworkReply::OperationCanceledError)
        return;
    if (!m_head)
        onMetaData();
    if (m_head && isHttpStatusError(code, m_status))
        return;
    // The first failure is kept, as later ones may only follow from it.
    if (m_transportError == QNetworkReply::NoError)
        m_transportError = code;
}

void HttpExchange::onFinished() {
    if (m_aborted || !m_reply)
        return;
    if (!m_head)
        onMetaData();
    // Collects the remaining bytes before m_ended is set, so a reader that sees the end can take
    // the complete body.
    const QByteArray rest = m_reply->readAll();
    if (!rest.isEmpty()) {
        m_buffer += rest;
        ++m_chunks;
    }
    const auto code = m_reply->error();
    if (m_transportError == QNetworkReply::NoError && code != QNetworkReply::NoError &&
        code != QNetworkReply::OperationCanceledError &&
        !(m_head && isHttpStatusError(code, m_status)))
        m_transportError = code;
    // A reply that ends with neither a head nor an error counts as malformed, so an end reported
    // here means either a head or a transport error.
    if (!m_head && m_transportError == QNetworkReply::NoError)
        m_transportError = QNetworkReply::ProtocolFailure;
    m_ended = true;
    m_connectTimer.reset();
    Q_EMIT changed();
}

QByteArray HttpExchange::takeBody() {
    m_bodyStarted = true;
    QByteArray out;
    out.swap(m_buffer);
    return out;
}

void HttpExchange::poke() { Q_EMIT changed(); }

// Can be called repeatedly. A coroutine already suspended in waitFor is not woken by this; it
// continues at its time limit or on a poke().
void HttpExchange::abort() {
    if (m_aborted)
        return;
    m_aborted = true;
    m_connectTimer.reset();
    if (m_reply) {
        m_reply->disconnect(this);
        if (m_reply->isRunning())
            m_reply->abort();
    }
}

void HttpExchange::throwTransportError() const {
    // Tested first because a connect time-out also sets TimeoutError, which would give the general
    // text below.
    if (m_connectTimedOut)
        throw HttpTimeoutError(QStringLiteral("Conexión sin respuesta"));
    const int code = static_cast<int>(m_transportError);
    if (m_transportError == QNetworkReply::NoError)
        return;
    const QString text = QStringLiteral("Network error %1").arg(code);
    switch (m_transportError) {
    case QNetworkReply::TimeoutError:
        throw HttpTimeoutError(text);
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::InsecureRedirectError:
        // HttpTlsError does not derive from HttpTransportError, so a handler for the latter does
        // not catch it.
        throw HttpTlsError(QStringLiteral("TLS failure %1").arg(code));
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::UnknownContentError:
        throw HttpProtocolError(text);
    default:
        throw HttpSocketError(text);
    }
}

namespace {

// Resumes the waiting coroutine on a later turn of the event loop after the exchange's next
// change, never inside the signal: the resumed code may release the exchange.
struct NextChange {
    HttpExchange *exchange;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        // The single-shot connection matters: two changes in a row would otherwise queue two
        // resumes of the same coroutine. A change that falls between the signal and the resume is
        // not lost, because the loop in waitFor tests its condition again.
        QObject::connect(
            exchange, &HttpExchange::changed, exchange,
            [waiting] {
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [waiting] { waiting.resume(); },
                    Qt::QueuedConnection);
            },
            Qt::SingleShotConnection);
    }
    void await_resume() const noexcept {}
};

// The state a wait shares with its timer callback; lives in the waiting coroutine's frame.
struct WaitFlag {
    bool timedOut = false;
};

} // namespace

QCoro::Task<bool> HttpExchange::waitFor(HttpExchange *exchange, Clock *clock,
                                        Duration limit, std::function<bool()> ready) {
    if (ready())
        co_return true;
    // An ended exchange reports no further progress, so the condition's present answer is final.
    if (!exchange || exchange->m_ended)
        co_return ready();
    if (limit <= Duration::zero())
        co_return false;
    auto flag = std::make_shared<WaitFlag>();
    std::weak_ptr<int> alive = exchange->m_alive;
    HttpExchange *target = exchange;
    // The timer only sets the flag and pokes the exchange; the coroutine itself then decides the
    // result.
    auto timer = clock->singleShot(limit, [flag, alive, target] {
        flag->timedOut = true;
        if (!alive.expired())
            target->poke();
    });
    // Any change wakes the wait, so the condition is tested each time. It comes before the
    // time-out flag, so data that arrives just as the limit passes still counts as success.
    while (!ready()) {
        if (flag->timedOut)
            co_return false;
        if (!exchange || exchange->m_ended)
            co_return ready();
        NextChange next{exchange};
        co_await next;
    }
    co_return true;
}

QCoro::Task<QString> readResponseBody(HttpExchange *exchange, Clock *clock,
                                      std::optional<Duration> idle, Duration total,
                                      std::function<bool()> clockAlive) {
    auto read = readResponseBytes(exchange, clock, idle, total, std::move(clockAlive));
    // Decoding waits for the whole body, since a chunk may end in the middle of a multi-byte
    // character.
    const QByteArray bytes = co_await std::move(read);
    co_return decodeUtf8Body(bytes);
}

QString decodeUtf8Body(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing the result as a QString performs the conversion, which has to happen before
    // hasError() is asked.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw FormatError(QStringLiteral("Respuesta con UTF-8 inválido"));
    return text;
}

QCoro::Task<QByteArray> readResponseBytes(HttpExchange *exchange, Clock *clock,
                                          std::optional<Duration> idle, Duration total,
                                          std::function<bool()> clockAlive) {
    QByteArray bytes;
    const Duration start = clock->monotonic();
    try {
        while (true) {
            if (!exchange)
                throw HttpSocketError(QStringLiteral("Exchange released"));
            // Taken before the end is tested, so bytes that came with the finish are included. On
            // a transport failure the partial body is dropped by the throw.
            bytes += exchange->takeBody();
            if (exchange->ended()) {
                exchange->throwTransportError();
                break;
            }
            const Duration left = total - (clock->monotonic() - start);
            if (left <= Duration::zero())
                throw HttpTimeoutError(QStringLiteral("Respuesta incompleta"));
            // The shorter limit applies and decides the error text. With a total of 60 s and an
            // idle limit of 10 s, the wait is 10 s after 20 s have passed, but only 5 s after 55
            // s.
            const bool idleBound = idle && *idle < left;
            const Duration limit = idleBound ? *idle : left;
            // Nothing suspends between takeBody() and this snapshot, so no chunk can slip in
            // uncounted.
            const quint64 seen = exchange->chunks();
            HttpExchange *ex = exchange;
            auto progress = HttpExchange::waitFor(
                exchange, clock, limit, [ex, seen] { return ex->chunks() != seen || ex->ended(); });
            const bool progressed = co_await std::move(progress);
            if (clockAlive && !clockAlive())
                throw HttpSocketError(QStringLiteral("Exchange released"));
            if (!progressed) {
                if (idleBound)
                    throw HttpTimeoutError(QStringLiteral("Sin datos de la respuesta"));
                throw HttpTimeoutError(QStringLiteral("Respuesta incompleta"));
            }
        }
    } catch (...) {
        if (exchange)
            exchange->abort();
        throw;
    }
    co_return bytes;
}

void discardExchange(HttpExchange *exchange) {
    if (!exchange)
        return;
    exchange->abort();
    // abort() only stops the reply, so it is scheduled for deletion here. The exchange itself is
    // not deleted, and its guarded pointer turns null once the reply is gone.
    if (QNetworkReply *reply = exchange->reply())
        reply->deleteLater();
}

} // namespace zidurez
