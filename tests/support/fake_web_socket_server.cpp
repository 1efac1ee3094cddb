/*
 * Accepts WebSocket connections, either on its own port or through adopt(), and keeps a Peer for
 * each with its handshake, its received texts and whether it is open. Socket signals update the
 * peer and are passed on as signals carrying the connection's number. Sending, closing and
 * dropping go through forEach(), which reaches open peers only. The wait functions spin the event
 * loop until the recorded state satisfies them.
 */
#include "support/fake_web_socket_server.h"

#include <QTcpSocket>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QWebSocket>
#include <QWebSocketServer>

namespace zidurez::test {

QByteArray RecordedHandshake::header(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

FakeWebSocketServer::FakeWebSocketServer(QObject *parent)
    : QObject(parent),
      m_server(new QWebSocketServer(QStringLiteral("fake"), QWebSocketServer::NonSecureMode, this)) {
    connect(m_server, &QWebSocketServer::newConnection, this, &FakeWebSocketServer::onNewConnection);
}

// Signals are cut first, because aborting a socket may emit disconnected, and its handler would
// then run on an object being destroyed.
FakeWebSocketServer::~FakeWebSocketServer() {
    for (auto &peer : m_connections) {
        if (peer.socket) {
            peer.socket->disconnect(this);
            peer.socket->abort();
        }
    }
}

bool FakeWebSocketServer::listen() { return m_server->listen(QHostAddress::LocalHost, 0); }

quint16 FakeWebSocketServer::port() const { return m_server->serverPort(); }

QUrl FakeWebSocketServer::url(const QString &path) const {
    return QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(port()).arg(path));
}

void FakeWebSocketServer::adopt(QTcpSocket *socket) {
    m_server->handleConnection(socket);
    // The handshake arrived before the server listened to the socket: tell it again.
    if (socket->bytesAvailable() > 0) emit socket->readyRead();
}

void FakeWebSocketServer::onNewConnection() {
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        // The handlers capture this number and not a reference, since appending may move the peers
        // in memory. Peers are never removed, so the number stays valid.
        const int index = int(m_connections.size());
        Peer peer;
        peer.socket = socket;
        peer.open = true;
        const QNetworkRequest request = socket->request();
        peer.handshake.url = request.url();
        for (const QByteArray &name : request.rawHeaderList())
            peer.handshake.headers.append({name, request.rawHeader(name)});
        // Stored before any handler is connected or signal emitted, so a slot can already look up
        // this connection.
        m_connections.append(peer);

        connect(socket, &QWebSocket::textMessageReceived, this, [this, index](const QString &text) {
            m_connections[index].texts.append(text);
            emit textReceived(index, text);
            // The pong follows textReceived, so anything a directly connected slot sends goes out
            // ahead of it.
            if (m_answerPings) {
                const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
                if (frame.value(QStringLiteral("event")).toString() == QLatin1String("ping"))
                    sendText(QStringLiteral("{\"event\":\"pong\"}"), index);
            }
        });
        connect(socket, &QWebSocket::disconnected, this, [this, index] {
            // drop() has already cleared the flag and reports the loss itself; without this check
            // the signal would come twice.
            if (!m_connections[index].open)
                return;
            m_connections[index].open = false;
            emit disconnected(index);
        });
        // Sent before connected is emitted, so the greeting precedes any text a slot sends.
        if (!m_greeting.isEmpty())
            socket->sendTextMessage(m_greeting);
        emit connected(index);
    }
}

// A negative number selects every open peer. An unknown or closed one matches nothing, so the
// callers then do nothing.
template <typename F>
void FakeWebSocketServer::forEach(int connection, F f) {
    for (int i = 0; i < m_connections.size(); ++i) {
        if ((connection < 0 || connection == i) && m_connections[i].open)
            f(m_connections[i], i);
    }
}

int FakeWebSocketServer::openConnectionCount() const {
    int open = 0;
    for (const auto &peer : m_connections)
        open += peer.open ? 1 : 0;
    return open;
}

bool FakeWebSocketServer::isOpen(int connection) const {
    return connection >= 0 && connection < m_connections.size() && m_connections[connection].open;
}

void FakeWebSocketServer::sendText(const QString &text, int connection) {
    forEach(connection, [&](Peer &peer, int) {
        peer.socket->sendTextMessage(text);
        peer.socket->flush();
    });
}

// This only starts the closing: the peer counts as open until its socket reports disconnected,
// which waitForClosed() can await.
void FakeWebSocketServer::close(int connection, int code) {
    forEach(connection, [&](Peer &peer, int) { peer.socket->close(QWebSocketProtocol::CloseCode(code)); });
}

void FakeWebSocketServer::drop(int connection) {
    forEach(connection, [&](Peer &peer, int index) {
        // Cleared before the abort, so the socket's own disconnected handler stays silent and the
        // signal below is the only one.
        peer.open = false;
        peer.socket->abort();
        emit disconnected(index);
    });
}

// Each round waits at most 20 ms, so the deadline is checked even when no events arrive. The last
// check counts a condition met in the final round.
template <typename P>
bool FakeWebSocketServer::waitUntil(P predicate, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!predicate() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return predicate();
}

bool FakeWebSocketServer::waitForConnections(int count, int timeoutMs) {
    return waitUntil([&] { return connectionCount() >= count; }, timeoutMs);
}

// `count` is the total since the connection was accepted, not the number of new texts.
bool FakeWebSocketServer::waitForTexts(int connection, int count, int timeoutMs) {
    return waitUntil([&] {
        return connection < m_connections.size() && m_connections[connection].texts.size() >= count;
    }, timeoutMs);
}

// A connection not yet accepted does not count as closed, so the wait goes on.
bool FakeWebSocketServer::waitForClosed(int connection, int timeoutMs) {
    return waitUntil([&] { return connection < m_connections.size() && !m_connections[connection].open; },
                     timeoutMs);
}

} // namespace zidurez::test
