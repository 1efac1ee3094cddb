/*
 * Connects real QWebSocket clients to the fake WebSocket server and checks the recorded handshake,
 * the greeting, the opt-in ping answers and the ways a connection ends. Client and server live in
 * one thread, so the tests wait through spies or the server's waitFor calls, which let both sides
 * make progress. Connections are addressed by an index in the order they were accepted, starting
 * at 0. A new server is made for each test, so that index starts over.
 */
#include "support/fake_web_socket_server.h"

#include <QNetworkRequest>
#include <QSignalSpy>
#include <QWebSocket>
#include <QtTest>

#include <memory>

using namespace zidurez::test;

class TestFakeWebSocketServer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void recordsTheHandshakeAndGreets();
    void staysSilentUnlessAskedToAnswerPings();
    void sendsClosesAndDrops();

private:
    std::unique_ptr<QWebSocket> connectClient(const QString &path = QStringLiteral("/ws"));
    std::unique_ptr<FakeWebSocketServer> server;
};

void TestFakeWebSocketServer::init() {
    server = std::make_unique<FakeWebSocketServer>();
    QVERIFY(server->listen());
}

void TestFakeWebSocketServer::cleanup() { server.reset(); }

// Opening is asynchronous, and the wait on the signal runs the event loop that the server also
// needs to answer the handshake. After five seconds the client is returned even if it is not
// connected, so callers check its state or the server's connection count. Waiting here also fixes
// the order of indexes when clients are made one after another.
std::unique_ptr<QWebSocket> TestFakeWebSocketServer::connectClient(const QString &path) {
    auto client = std::make_unique<QWebSocket>();
    QNetworkRequest request(server->url(path));
    request.setRawHeader("Origin", "http://127.0.0.1");
    request.setRawHeader("cookie", "token=abc");
    client->open(request);
    QSignalSpy connected(client.get(), &QWebSocket::connected);
    if (client->state() != QAbstractSocket::ConnectedState)
        connected.wait(5000);
    return client;
}

void TestFakeWebSocketServer::recordsTheHandshakeAndGreets() {
    server->setGreeting(R"({"event":"connected","data":{"userId":"u1"}})");
    QStringList received;
    // The client is built by hand because connectClient() returns after the connection is up, and
    // the greeting could already have arrived by then with no listener attached.
    auto client = std::make_unique<QWebSocket>();
    connect(client.get(), &QWebSocket::textMessageReceived, this, [&](const QString &t) { received << t; });
    QNetworkRequest request(server->url(QStringLiteral("/ws?v=1")));
    request.setRawHeader("Origin", "http://127.0.0.1");
    request.setRawHeader("cookie", "token=abc");
    client->open(request);
    QVERIFY(server->waitForConnections(1));
    QCOMPARE(server->handshake(0).url.path(), QStringLiteral("/ws"));
    QCOMPARE(server->handshake(0).url.query(), QStringLiteral("v=1"));
    // Header lookups ignore case: "cookie" was sent and "Cookie" is asked for, and the reverse for
    // "Origin".
    QCOMPARE(server->handshake(0).header("Cookie"), QByteArray("token=abc"));
    QCOMPARE(server->handshake(0).header("origin"), QByteArray("http://127.0.0.1"));
    QTRY_COMPARE(received, QStringList{R"({"event":"connected","data":{"userId":"u1"}})"});
    QCOMPARE(server->openConnectionCount(), 1);
}

void TestFakeWebSocketServer::staysSilentUnlessAskedToAnswerPings() {
    auto client = connectClient();
    QCOMPARE(client->state(), QAbstractSocket::ConnectedState);
    QSignalSpy replies(client.get(), &QWebSocket::textMessageReceived);
    client->sendTextMessage(R"({"event":"ping"})");
    // Waiting until the server has the text makes the silence below meaningful: the ping did
    // arrive and was left unanswered for 150 ms.
    QVERIFY(server->waitForTexts(0, 1));
    QCOMPARE(server->receivedTexts(0), QStringList{R"({"event":"ping"})"});
    QTest::qWait(150);
    QCOMPARE(replies.count(), 0);

    // The switch takes effect on a connection that is already open, without reconnecting.
    server->setAnswerPings(true);
    client->sendTextMessage(R"({"event":"ping"})");
    QTRY_COMPARE(replies.count(), 1);
    QCOMPARE(replies.first().first().toString(), QStringLiteral(R"({"event":"pong"})"));
}

void TestFakeWebSocketServer::sendsClosesAndDrops() {
    auto first = connectClient();
    auto second = connectClient();
    QVERIFY(server->waitForConnections(2));
    QSignalSpy firstTexts(first.get(), &QWebSocket::textMessageReceived);
    QSignalSpy secondTexts(second.get(), &QWebSocket::textMessageReceived);
    // Without an index the text goes to both connections, with index 1 only to the second, so the
    // clients end up with one and two texts.
    server->sendText(QStringLiteral("all"));
    server->sendText(QStringLiteral("only second"), 1);
    QTRY_COMPARE(secondTexts.count(), 2);
    QTRY_COMPARE(firstTexts.count(), 1);

    QSignalSpy firstGone(first.get(), &QWebSocket::disconnected);
    // Codes from 4000 to 4999 are left to applications by the WebSocket protocol, so 4001 can be
    // sent and must reach the client unchanged.
    server->close(0, 4001);
    QTRY_COMPARE(firstGone.count(), 1);
    QCOMPARE(int(first->closeCode()), 4001);
    QVERIFY(server->waitForClosed(0));

    QSignalSpy secondGone(second.get(), &QWebSocket::disconnected);
    server->dropAll();
    QTRY_COMPARE(secondGone.count(), 1);
    // The second connection is still index 1 after the first has closed, so indexes do not move up
    // when a connection ends.
    QVERIFY(!server->isOpen(1));
    QCOMPARE(server->openConnectionCount(), 0);
    server->sendText(QStringLiteral("nobody"));  // no open connection: nothing happens
}

QTEST_GUILESS_MAIN(TestFakeWebSocketServer)
#include "tst_fake_web_socket_server.moc"
