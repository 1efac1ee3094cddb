#pragma once

#include "app/core/clock.h"
#include "app/core/errors.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace zidurez {

// Transport failures of one exchange. The request layer maps them to user-facing errors; their
// messages are internal and never hold a header, cookie or body.
class HttpTransportError : public ZidurezError {
public:
    using ZidurezError::ZidurezError;
};
// A wait ran out (opening, the head or the body).
class HttpTimeoutError : public HttpTransportError {
public:
    using HttpTransportError::HttpTransportError;
};
// The connection could not be made or broke off.
class HttpSocketError : public HttpTransportError {
public:
    using HttpTransportError::HttpTransportError;
};
// The exchange was malformed at the HTTP level.
class HttpProtocolError : public HttpTransportError {
public:
    using HttpTransportError::HttpTransportError;
};
// The secure channel could not be set up or verified. Passed on unchanged by the request layer.
class HttpTlsError : public ZidurezError {
public:
    using ZidurezError::ZidurezError;
};

// The pooled client: at most 6 connections per host (HTTP/1.1 only), idle connections closed after
// 15 s, no cookie jar of its own and no automatic redirects (both are applied per request by
// prepareRequest). The connection time-out of 10 s is enforced per exchange by HttpExchange.
std::unique_ptr<QNetworkAccessManager> newPooledHttpClient();

// Applies the pooled client's per-request settings to `request`.
void preparePooledRequest(QNetworkRequest &request);

// Sends `payload` with `verb` so that the client can write it out only once: the body comes from
// a device that cannot be rewound, so a connection that breaks after the request was written ends
// the reply with an error instead of a quiet second delivery on a new connection.
QNetworkReply *sendOnce(QNetworkAccessManager *client, QNetworkRequest request,
                        const QByteArray &verb, const QByteArray &payload);

inline constexpr Duration kConnectTimeout = std::chrono::seconds(10);
inline constexpr int kIdleConnectionSeconds = 15;

// One request/response over the pooled client, seen as phases: connecting, sent (request head and
// body handed to the connection), head received, body chunks, end. Every change emits changed().
// Owns its reply; destroying the exchange aborts a reply still running.
class HttpExchange : public QObject {
    Q_OBJECT
public:
    // `clock` times the connect limit and must outlive the exchange.
    HttpExchange(QNetworkReply *reply, Clock *clock, QObject *parent = nullptr);
    ~HttpExchange() override;

    QNetworkReply *reply() const { return m_reply; }
    // A new connection is being made for this exchange.
    bool connecting() const { return m_connecting; }
    // The request has been written to the connection: from here on a write counts as sent.
    bool sent() const { return m_sent; }
    // The status line and headers have arrived.
    bool headReceived() const { return m_head; }
    // The reply ended, with or without a transport failure.
    bool ended() const { return m_ended; }
    // A transport failure (not an HTTP error status), if any.
    bool transportFailed() const { return m_transportError != QNetworkReply::NoError; }
    QNetworkReply::NetworkError transportError() const { return m_transportError; }
    int status() const { return m_status; }
    // Body bytes received so far and not yet taken; the count of chunks seen.
    QByteArray takeBody();
    quint64 chunks() const { return m_chunks; }
    // Started reading the body (takeBody was called at least once).
    bool bodyStarted() const { return m_bodyStarted; }

    // Throws the transport failure as HttpSocketError, HttpProtocolError, HttpTlsError or
    // HttpTimeoutError. Does nothing without one.
    void throwTransportError() const;
    // Stops the exchange; errors of the abort are ignored and no further changes are reported.
    void abort();

    // `exchange` must outlive the wait. Waits on `clock` until `ready()` holds or `limit` passes (a limit of zero or less only
    // checks). Gives false on time-out. A new connection that is not ready to send within 10 s
    // ends the exchange with a time-out (see throwTransportError).
    static QCoro::Task<bool> waitFor(HttpExchange *exchange, Clock *clock, Duration limit,
                                     std::function<bool()> ready);

public Q_SLOTS:
    void poke();

Q_SIGNALS:
    void changed();

private:
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void onError(QNetworkReply::NetworkError code);

    void onConnecting();

    QPointer<QNetworkReply> m_reply;
    // Expires with the exchange; timer callbacks check it before touching the exchange.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    Clock *m_clock;
    std::unique_ptr<TimerHandle> m_connectTimer;
    bool m_connectTimedOut = false;
    bool m_connecting = false;
    bool m_sent = false;
    bool m_head = false;
    bool m_ended = false;
    bool m_bodyStarted = false;
    bool m_aborted = false;
    int m_status = 0;
    quint64 m_chunks = 0;
    QByteArray m_buffer;
    QNetworkReply::NetworkError m_transportError = QNetworkReply::NoError;
};

// Reads the whole body of `exchange`: at most `total` in all and, when `idle` is given, at most
// `idle` without new data (restarted at every chunk). A total time-out fails with
// HttpTimeoutError("Respuesta incompleta"), an idle one with HttpTimeoutError("Sin datos de la
// respuesta"); a transport failure fails with its error; invalid UTF-8 fails with FormatError.
// On failure the exchange is aborted. `clockAlive`, when given, is asked after every wait, before
// the clock is read again: once it says the clock's owner went, the read fails with
// HttpSocketError("Exchange released").
QCoro::Task<QString> readResponseBody(HttpExchange *exchange, Clock *clock,
                                      std::optional<Duration> idle, Duration total,
                                      std::function<bool()> clockAlive = {});
// The same read giving the body's bytes as they came, for a caller that decodes them elsewhere
// (see decodeUtf8Body): it fails as readResponseBody does, but for invalid UTF-8.
QCoro::Task<QByteArray> readResponseBytes(HttpExchange *exchange, Clock *clock,
                                          std::optional<Duration> idle, Duration total,
                                          std::function<bool()> clockAlive = {});
// The body as text; FormatError("Respuesta con UTF-8 inválido") when it is not UTF-8.
QString decodeUtf8Body(const QByteArray &bytes);

// Releases a failed exchange: aborts the request, its errors ignored, and drops whatever of the
// response was not read.
void discardExchange(HttpExchange *exchange);

} // namespace zidurez
