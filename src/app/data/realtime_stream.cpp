/*
 * Carries one WebSocket from connection to a single final report, through the states idle,
 * connecting, open and finished. start() copies the session's cookie, user id and generation, and
 * later handlers compare that generation with the repository's to notice a replaced session.
 * Events reach listeners once a "connected" frame has named the same user. Each ping arms a
 * silence timer that an incoming frame clears. finish() and the silent cancel() both set the
 * finished state before release() gives up the timers and the socket.
 */
#include "app/data/realtime_stream.h"

#include "app/data/http_connection.h"
#include "app/data/http_repository.h"
#include "app/data/zidurez_exception.h"

#include <QCoreApplication>
#include <QNetworkRequest>
#include <QWebSocket>

namespace zidurez {

RealtimeStream::RealtimeStream(HttpZidurezRepository *repository, Clock *clock)
    : m_repository(repository), m_clock(clock) {}

RealtimeStream::~RealtimeStream() { release(); }

bool RealtimeStream::sessionChanged() const {
    // A destroyed repository counts as a change, so code that has passed this check may use
    // m_repository.
    return !m_repository || m_repository->m_generation != m_generation;
}

void RealtimeStream::start() {
    // A stream runs once: after an end or a cancel() this returns without connecting again.
    if (m_state != State::idle)
        return;
    m_state = State::connecting;
    HttpZidurezRepository *repository = m_repository;
    if (!repository || !repository->m_cookie || !repository->m_userId) {
        finish(std::make_exception_ptr(ZidurezException(
            QCoreApplication::translate("HttpZidurezRepository", "Sign in again."), 401)));
        return;
    }
    m_cookie = *repository->m_cookie;
    m_userId = *repository->m_userId;
    m_generation = repository->m_generation;

    const QUrl base = repository->baseUri();
    QUrl address = base;
    // Only the scheme and path are replaced, so the port is kept: an https base on port 8443 gives
    // wss on port 8443 with path "/ws".
    address.setScheme(base.scheme() == u"https" ? QStringLiteral("wss") : QStringLiteral("ws"));
    address.setPath(QStringLiteral("/ws"));

    auto *socket = new QWebSocket(originText(base), QWebSocketProtocol::VersionLatest, this);
    m_socket = socket;
    connect(socket, &QWebSocket::connected, this, &RealtimeStream::onConnected);
    connect(socket, &QWebSocket::textMessageReceived, this, &RealtimeStream::onText);
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this] { onBinary(); });
    connect(socket, &QWebSocket::disconnected, this, &RealtimeStream::onDisconnected);
    connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError code) { onSocketError(static_cast<int>(code)); });

    // The guarded pointer covers a stream deleted before the timer fires, and the state test
    // covers one that has already opened or ended.
    QPointer<RealtimeStream> self(this);
    m_connectTimer = m_clock->singleShot(kConnectLimit, [self] {
        if (!self || self->m_state != State::connecting)
            return;
        self->finish(std::make_exception_ptr(
            HttpTimeoutError(QStringLiteral("Conexión en tiempo real sin respuesta"))));
    });

    QNetworkRequest request(address);
    request.setRawHeader("cookie", "token=" + m_cookie.toUtf8());
    socket->open(request);
}

void RealtimeStream::onConnected() {
    if (m_state != State::connecting)
        return;
    m_connectTimer.reset();
    // The session may have been replaced during the handshake. The socket still carries the old
    // cookie, so it must not become open.
    if (sessionChanged()) {
        finish(std::make_exception_ptr(ZidurezException(
            QCoreApplication::translate("HttpZidurezRepository", "Your session changed."), 409)));
        return;
    }
    m_state = State::open;
    // The repository keeps a list of open sockets; release() takes this one out again.
    m_repository->m_sockets.push_back(m_socket);
    QPointer<RealtimeStream> self(this);
    m_pingTimer = m_clock->periodic(kPingInterval, [self] {
        if (self)
            self->onPing();
    });
}

void RealtimeStream::onPing() {
    if (m_state != State::open || !m_socket || sessionChanged() ||
        m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_socket->sendTextMessage(QStringLiteral("{\"event\":\"ping\"}"));
    QPointer<RealtimeStream> self(this);
    // Silence is measured from the ping: one sent at 15 s with no frame by 20 s ends the stream.
    // The limit is shorter than the ping interval, so it runs out before the next ping replaces
    // the timer.
    m_silenceTimer = m_clock->singleShot(kSilenceLimit, [self] {
        // Nothing came back: the connection is dead. Closing it ends the stream without error.
        if (self && self->m_socket)
            self->m_socket->abort();
        // abort() can emit disconnected at once, which ends the stream through onDisconnected(),
        // and a listener may then delete it. Both are therefore tested again.
        if (self && self->m_state == State::open)
            self->finish(nullptr);
    });
}

// The content of a binary frame is ignored, but its arrival shows that the connection is alive.
void RealtimeStream::onBinary() {
    if (m_state != State::open)
        return;
    if (sessionChanged()) {
        finish(nullptr);
        return;
    }
    m_silenceTimer.reset();
}

void RealtimeStream::onText(const QString &frame) {
    if (m_state != State::open)
        return;
    if (sessionChanged()) {
        finish(nullptr);
        return;
    }
    // Cleared before parsing, so even a malformed frame counts as a sign of life. Such a frame is
    // then dropped and the stream stays open.
    m_silenceTimer.reset();
    const Json decoded = tryParseJson(frame.toUtf8());
    if (decoded.is_discarded() || !decoded.is_object())
        return;
    const auto eventIt = decoded.find("event");
    if (eventIt == decoded.end() || !eventIt->is_string())
        return;
    const QString name = jsonString(*eventIt);
    const auto dataIt = decoded.find("data");
    if (name == u"connected") {
        // The order of the tests matters: the iterator must be valid before it is read, and
        // "userId" must exist before it is indexed in a const Json.
        const bool matches = dataIt != decoded.end() && dataIt->is_object() &&
                             dataIt->contains("userId") && (*dataIt)["userId"].is_string() &&
                             jsonString((*dataIt)["userId"]) == m_userId;
        if (!matches) {
            finish(std::make_exception_ptr(ZidurezException(QCoreApplication::translate(
                "HttpZidurezRepository", "Couldn't check the connection's account."))));
            return;
        }
        m_accepted = true;
        Q_EMIT eventReceived(ApiEvent{name, *dataIt, std::nullopt});
        return;
    }
    // Events that arrive before the account is confirmed are dropped, not kept for later. A "pong"
    // has done its work by clearing the silence timer.
    if (!m_accepted || name == u"pong")
        return;
    ApiEvent event{name, std::nullopt, std::nullopt};
    if (dataIt != decoded.end())
        event.data = *dataIt;
    if (const auto actorIt = decoded.find("actorOrigin");
        actorIt != decoded.end() && actorIt->is_object())
        event.actorOrigin = *actorIt;
    Q_EMIT eventReceived(event);
}

// The same signal is a refusal while connecting and a normal end once open.
void RealtimeStream::onDisconnected() {
    if (m_state == State::open) {
        finish(nullptr);
    } else if (m_state == State::connecting) {
        finish(std::make_exception_ptr(
            RealtimeConnectionError(QStringLiteral("Conexión en tiempo real rechazada"))));
    }
}

void RealtimeStream::onSocketError(int code) {
    if (m_state == State::connecting) {
        finish(std::make_exception_ptr(RealtimeConnectionError(
            QStringLiteral("Conexión en tiempo real fallida (%1)").arg(code))));
        return;
    }
    if (m_state != State::open)
        return;
    // A peer that simply drops the connection ends the stream like a close.
    if (code == QAbstractSocket::RemoteHostClosedError) {
        finish(nullptr);
        return;
    }
    finish(std::make_exception_ptr(
        RealtimeConnectionError(QStringLiteral("Conexión en tiempo real perdida (%1)").arg(code))));
}

void RealtimeStream::release() {
    m_connectTimer.reset();
    m_pingTimer.reset();
    m_silenceTimer.reset();
    // Must run while m_socket is still set, since the comparison needs it. Entries whose socket is
    // already gone are removed too.
    if (m_repository && m_socket) {
        auto &sockets = m_repository->m_sockets;
        sockets.erase(std::remove_if(sockets.begin(), sockets.end(),
                                     [this](const QPointer<QWebSocket> &s) {
                                         return !s || s == m_socket;
                                     }),
                      sockets.end());
    }
    if (QWebSocket *socket = m_socket) {
        m_socket = nullptr;
        // Disconnected before closing, so that close() or abort() cannot call back into
        // onDisconnected().
        socket->disconnect(this);
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->close();
        else
            socket->abort();
        // Without a parent the socket survives the stream's destruction, and deleteLater() lets it
        // finish a signal it may be emitting right now.
        socket->setParent(nullptr);
        socket->deleteLater();
    }
}

void RealtimeStream::finish(std::exception_ptr error) {
    if (m_state == State::finished)
        return;
    // Set first, so a call that comes back in from release() or a listener returns at once and no
    // second end is reported.
    m_state = State::finished;
    release();
    if (error) {
        // Stored before the signal, so a listener can already read failure().
        m_failure = error;
        Q_EMIT failed(error);
    } else {
        Q_EMIT done();
    }
}

void RealtimeStream::cancel() {
    if (m_state == State::finished)
        return;
    m_state = State::finished;
    release();
}

} // namespace zidurez
