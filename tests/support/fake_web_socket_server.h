#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace zidurez::test {

// The opening handshake of one accepted connection.
struct RecordedHandshake {
    QUrl url;                                   // path and query as requested
    QList<QPair<QByteArray, QByteArray>> headers;
    // The first value of a header, names compared case-insensitively; empty when absent.
    QByteArray header(const QByteArray &name) const;
};

// A WebSocket server on 127.0.0.1 for testing the realtime client over a real socket. It accepts
// every connection, records the handshake headers and the text frames each client sends, and
// answers nothing at the application level unless told to (a client's {"event":"ping"} gets no
// "pong", so keep-alive time-outs can be tested). Connections are numbered from 0 in the order
// they were accepted.
//
//   FakeWebSocketServer ws;
//   QVERIFY(ws.listen());
//   ws.setGreeting(R"({"event":"connected","data":{"userId":"u1"}})");
//   client.connectTo(ws.url("/ws"));
//   QVERIFY(ws.waitForConnections(1));
//   QCOMPARE(ws.handshake(0).header("cookie"), "token=abc");
//   ws.sendText(R"({"event":"task:updated","data":{}})");
//   ws.dropAll();                               // abrupt loss, no close frame
//
// To refuse the upgrade itself (an HTTP status instead of a connection), point the client at a
// FakeHttpServer instead.
class FakeWebSocketServer : public QObject {
    Q_OBJECT
public:
    explicit FakeWebSocketServer(QObject *parent = nullptr);
    ~FakeWebSocketServer() override;

    bool listen();
    quint16 port() const;
    // "ws://127.0.0.1:<port>" followed by `path`.
    QUrl url(const QString &path = QStringLiteral("/ws")) const;

    // Takes over a connection whose opening handshake another server received but did not read
    // (a FakeHttpServer serving the same origin hands over its upgrades this way).
    void adopt(QTcpSocket *socket);

    // A text frame sent to each new connection as soon as it is accepted.
    void setGreeting(const QString &text) { m_greeting = text; }
    // When set, answers a text frame {"event":"ping"} with {"event":"pong"}. Off by default.
    void setAnswerPings(bool answer) { m_answerPings = answer; }

    int connectionCount() const { return int(m_connections.size()); }
    int openConnectionCount() const;
    bool isOpen(int connection) const;
    const RecordedHandshake &handshake(int connection) const { return m_connections.at(connection).handshake; }
    QStringList receivedTexts(int connection) const { return m_connections.at(connection).texts; }

    // Sends a text frame to one connection, or to every open one when `connection` is -1.
    void sendText(const QString &text, int connection = -1);
    // Closes one connection (or all) with a close frame and `code`.
    void close(int connection = -1, int code = 1000);
    // Drops one connection (or all) without a close frame, as a lost network would.
    void drop(int connection = -1);
    void dropAll() { drop(-1); }

    // Spin the event loop until the condition holds; false on time-out.
    bool waitForConnections(int count, int timeoutMs = 5000);
    bool waitForTexts(int connection, int count, int timeoutMs = 5000);
    bool waitForClosed(int connection, int timeoutMs = 5000);

signals:
    void connected(int connection);
    void textReceived(int connection, const QString &text);
    void disconnected(int connection);

private:
    struct Peer {
        QWebSocket *socket = nullptr;
        RecordedHandshake handshake;
        QStringList texts;
        bool open = false;
    };
    void onNewConnection();
    template <typename F>
    void forEach(int connection, F f);
    template <typename P>
    bool waitUntil(P predicate, int timeoutMs);

    QWebSocketServer *m_server;
    QList<Peer> m_connections;
    QString m_greeting;
    bool m_answerPings = false;
};

} // namespace zidurez::test
