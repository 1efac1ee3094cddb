/*
 * Runs the fake HTTP server in the test's own thread and drives it from the client side, checking
 * both what a client gets back and what the server recorded. Most tests queue answers or set a
 * default handler, send requests through a QNetworkAccessManager and compare the reply with the
 * recorded request. Raw TCP sockets are used where the exact bytes matter, as with pipelined,
 * chunked or malformed input. Client and server share one event loop, so a wait has to keep that
 * loop running or no answer is produced. A fresh server and client are made for each test, so
 * counters, queues and cookies start empty.
 */
#include "support/fake_http_server.h"
#include "support/fake_web_socket_server.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtTest>

#include <memory>

using namespace zidurez::test;

namespace {

// Takes ownership of the reply and waits until it finishes. The isFinished() check comes first
// because the signal of a reply that is already done would not come again, and the wait would run
// its full time-out. After a time-out the reply is returned unfinished, so the caller's own
// comparisons have to catch it.
std::unique_ptr<QNetworkReply> finished(QNetworkReply *reply, int timeoutMs = 5000) {
    std::unique_ptr<QNetworkReply> owned(reply);
    if (!reply->isFinished()) {
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(timeoutMs);
    }
    return owned;
}

// Reads from a raw socket until `count` complete responses with Content-Length bodies arrived;
// the event loop runs meanwhile so the server in this thread can answer.
QList<QByteArray> readResponses(QTcpSocket &socket, int count) {
    // Bytes that are not yet a whole response stay here between rounds. The buffer is local, so
    // bytes left over at return are lost to a later call on the same socket.
    QByteArray buffer;
    QList<QByteArray> out;
    QElapsedTimer timer;
    timer.start();
    // The five-second limit ends the loop when the server stays silent; the caller then gets fewer
    // responses than it asked for and has to check the size.
    while (out.size() < count && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        buffer += socket.readAll();
        for (;;) {
            const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                break;
            const QByteArray head = buffer.left(headEnd);
            const qsizetype lengthAt = head.toLower().indexOf("content-length: ");
            // The searched text is 16 characters long, so the value starts at lengthAt + 16 and
            // ends at the next carriage return: "Content-Length: 3\r\nX: y" gives 3. A head
            // without the field counts as having an empty body.
            const qsizetype length = lengthAt < 0 ? 0 : head.mid(lengthAt + 16).split('\r').first().toLongLong();
            // The 4 is the blank line's "\r\n\r\n". An incomplete body leaves the buffer untouched
            // until more bytes arrive.
            if (buffer.size() < headEnd + 4 + length)
                break;
            out << buffer.left(headEnd + 4 + length);
            // Cutting off the finished response puts the next head at the start, which is how
            // several pipelined responses from one read are told apart.
            buffer.remove(0, headEnd + 4 + length);
        }
        // Checked after parsing, so responses that arrived just before the connection closed still
        // count.
        if (socket.state() != QAbstractSocket::ConnectedState)
            break;
    }
    return out;
}

} // namespace

class TestFakeHttpServer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void answersAndRecords();
    void keepsConnectionsAlive();
    void readsPipelinedAndChunkedBodies();
    void picksRoutesThenQueueThenDefault();
    void delaysTheHead();
    void stallsInTheBody();
    void closesWithoutAnswering();
    void rejectsMalformedRequests();
    void handsUpgradesToItsWebSocketServer();

private:
    std::unique_ptr<FakeHttpServer> server;
    std::unique_ptr<QNetworkAccessManager> nam;
};

// QtTest calls this before each test function. If listening fails, QVERIFY marks the failure and
// the test function itself is not run.
void TestFakeHttpServer::init() {
    server = std::make_unique<FakeHttpServer>();
    QVERIFY(server->listen());
    nam = std::make_unique<QNetworkAccessManager>();
}

void TestFakeHttpServer::cleanup() {
    // The client goes first, so its kept-alive connections end while the server object still
    // exists.
    nam.reset();
    server.reset();
}

void TestFakeHttpServer::answersAndRecords() {
    // Two cookies are added one after the other, and the jar must end up with both; a second one
    // replacing the first would leave one cookie in the count below.
    server->enqueue(FakeResponse::json(201, R"({"success":true,"data":{"id":"t1"}})")
                        .withCookie("token=abc; HttpOnly; Path=/")
                        .withCookie("theme=dark; Path=/")
                        .withHeader("X-Trace", "7"));
    // The query holds an escaped space on purpose: the recorded target and query are compared with
    // "%20" still in place, so the server must not decode them.
    QNetworkRequest request(server->url("/api/tasks?limit=5&q=a%20b"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setRawHeader("D-Test", "macos");
    auto reply = finished(nam->post(request, R"({"title":"Write"})"));

    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
    QCOMPARE(reply->readAll(), QByteArray(R"({"success":true,"data":{"id":"t1"}})"));
    QCOMPARE(reply->rawHeader("X-Trace"), QByteArray("7"));
    const auto cookies = nam->cookieJar()->cookiesForUrl(server->url("/"));
    QCOMPARE(cookies.size(), 2);

    QCOMPARE(server->requestCount(), 1);
    const RecordedRequest &r = server->requests().first();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.target, QByteArray("/api/tasks?limit=5&q=a%20b"));
    QCOMPARE(r.path(), QByteArray("/api/tasks"));
    QCOMPARE(r.query(), QByteArray("limit=5&q=a%20b"));
    // The lookups use another case than the header names were sent in, because HTTP header names
    // do not depend on case.
    QCOMPARE(r.header("d-test"), QByteArray("macos"));
    QCOMPARE(r.header("CONTENT-TYPE"), QByteArray("application/json"));
    QCOMPARE(r.body, QByteArray(R"({"title":"Write"})"));

    // The cookies go back on the next request.
    auto second = finished(nam->get(QNetworkRequest(server->url("/api/me"))));
    QVERIFY(server->requests().last().header("cookie").contains("token=abc"));
    // The one queued answer went to the POST, so this request falls through to the server's
    // default, which is 404 when no handler is set.
    QCOMPARE(second->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
}

// Each request is finished before the next starts. Requests sent together could make the access
// manager open several connections, and the count of one would no longer show reuse.
void TestFakeHttpServer::keepsConnectionsAlive() {
    for (int i = 0; i < 3; ++i) {
        server->enqueue(FakeResponse::text(200, "ok"));
        auto reply = finished(nam->get(QNetworkRequest(server->url("/ping"))));
        QCOMPARE(reply->readAll(), QByteArray("ok"));
    }
    QCOMPARE(server->requestCount(), 3);
    // Three requests but one accepted connection prove the reuse; connection numbers in the
    // records start at 1.
    QCOMPARE(server->connectionsAccepted(), 1);
    QCOMPARE(server->requests().last().connection, 1);

    FakeResponse closing = FakeResponse::text(200, "bye");
    closing.closeAfter = true;
    server->enqueue(closing);
    auto reply = finished(nam->get(QNetworkRequest(server->url("/bye"))));
    QCOMPARE(reply->readAll(), QByteArray("bye"));
    // The reply can be finished before the server has seen the connection end, so the count is
    // polled instead of read once.
    QTRY_COMPARE(server->openConnections(), 0);
    // The reply itself does not matter here: the request only forces a second connection, which
    // moves the accepted count from 1 to 2.
    auto again = finished(nam->get(QNetworkRequest(server->url("/again"))));
    QCOMPARE(server->connectionsAccepted(), 2);
}

void TestFakeHttpServer::readsPipelinedAndChunkedBodies() {
    // Echoing method, target and body lets each response show which request it belongs to and how
    // its body was read.
    server->setDefaultHandler([](const RecordedRequest &r) {
        return FakeResponse::text(200, r.method + " " + r.target + " " + r.body);
    });
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server->port());
    // This blocking wait needs no server code to run, since the system completes a TCP connection
    // for a listening socket on its own. Reading answers does need the event loop, hence
    // readResponses().
    QVERIFY(socket.waitForConnected(3000));
    // Three requests go out in one write. The chunks are 4 bytes "Wiki" and 6 bytes "pedia ", the
    // second with an extension after its size that must be ignored, so the first body is
    // "Wikipedia " with its trailing space. The server then has to find the PUT right behind the
    // final empty chunk.
    socket.write("POST /a HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                 "4\r\nWiki\r\n6;ext=1\r\npedia \r\n0\r\n\r\n"
                 "PUT /b?x=1 HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc"
                 "GET /c HTTP/1.1\r\nHost: x\r\n\r\n");
    const QList<QByteArray> responses = readResponses(socket, 3);
    QCOMPARE(responses.size(), 3);
    QVERIFY(responses[0].endsWith("POST /a Wikipedia "));
    QVERIFY(responses[1].endsWith("PUT /b?x=1 abc"));
    // A GET without a body ends in the blank that the handler puts before the body.
    QVERIFY(responses[2].endsWith("GET /c "));
    QCOMPARE(server->requests().at(0).body, QByteArray("Wikipedia "));

    // A body split over several writes is waited for.
    socket.write("POST /d HTTP/1.1\r\nContent-Length: 10\r\n\r\n01234");
    socket.flush();
    QTest::qWait(50);
    // Only 5 of the announced 10 bytes have arrived, so the request must not be recorded or
    // answered yet.
    QCOMPARE(server->requestCount(), 3);
    socket.write("56789");
    // value(0) yields an empty array when no response came, so the comparison fails instead of
    // indexing past the end. The last 15 characters are enough to cover the target and the whole
    // ten-digit body.
    QCOMPARE(readResponses(socket, 1).value(0).right(15), QByteArray("POST /d 0123456789").right(15));
}

// The generic answer is queued before the routed one, yet the first request gets "routed", so a
// matching route wins over the queue. The route matches despite the query "?x=1" and is used up by
// one request: the second request to the same path takes "queued", and the third finds both empty
// and gets the default.
void TestFakeHttpServer::picksRoutesThenQueueThenDefault() {
    server->enqueue(FakeResponse::text(200, "queued"));
    server->enqueueFor("GET", "/api/me", FakeResponse::text(200, "routed"));
    server->setDefaultHandler([](const RecordedRequest &) { return FakeResponse::text(503, "default"); });
    auto a = finished(nam->get(QNetworkRequest(server->url("/api/me?x=1"))));
    auto b = finished(nam->get(QNetworkRequest(server->url("/api/me"))));
    auto c = finished(nam->get(QNetworkRequest(server->url("/other"))));
    QCOMPARE(a->readAll(), QByteArray("routed"));
    QCOMPARE(b->readAll(), QByteArray("queued"));
    QCOMPARE(c->readAll(), QByteArray("default"));
    QCOMPARE(c->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 503);
}

void TestFakeHttpServer::delaysTheHead() {
    FakeResponse slow = FakeResponse::text(200, "late");
    slow.headDelayMs = 300;
    slow.bodyDelayMs = 100;
    server->enqueue(slow);
    QElapsedTimer timer;
    timer.start();
    auto reply = finished(nam->get(QNetworkRequest(server->url("/slow"))));
    // The head waits 300 ms and the body another 100 ms, so a full answer cannot take less than
    // 400 ms if the two delays add up.
    QVERIFY(timer.elapsed() >= 400);
    QCOMPARE(reply->readAll(), QByteArray("late"));

    // A client time-out shorter than the delay fires first.
    server->enqueue(slow);
    QNetworkRequest request(server->url("/slow"));
    // The limit of 100 ms runs out while the 300 ms head delay is still going on. Qt reports an
    // expired transfer time-out as a cancelled operation.
    request.setTransferTimeout(100);
    auto timedOut = finished(nam->get(request));
    QCOMPARE(timedOut->error(), QNetworkReply::OperationCanceledError);
}

void TestFakeHttpServer::stallsInTheBody() {
    FakeResponse stall = FakeResponse::json(200, R"({"success":true,"data":[1,2,3]})");
    // The body is 31 bytes long, so stalling after 5 leaves the reply incomplete until the client
    // gives up.
    stall.stallAfter = 5;
    server->enqueue(stall);
    QNetworkRequest request(server->url("/stall"));
    request.setTransferTimeout(300);
    // The reply is held directly because finished() would wait for its end, and the test has to
    // look at it while it is still pending.
    std::unique_ptr<QNetworkReply> reply(nam->get(request));
    QVERIFY(server->waitForRequests(1));
    // The 150 ms lie inside the 300 ms transfer limit, so the reply must still be open now and end
    // later by time-out, not through an early close by the server.
    QTest::qWait(150);
    QVERIFY(!reply->isFinished());
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);

    // Chunked, then stalled.
    stall.chunked = true;
    server->enqueue(stall);
    std::unique_ptr<QNetworkReply> chunked(nam->get(request));
    QTRY_VERIFY(chunked->isFinished());
    QCOMPARE(chunked->error(), QNetworkReply::OperationCanceledError);
    // Clears whatever the stalled exchanges left open, so the complete chunked answer below starts
    // from no connections.
    server->closeAllConnections();
    QTRY_COMPARE(server->openConnections(), 0);

    // Chunked and complete.
    FakeResponse whole = FakeResponse::json(200, R"({"ok":true})");
    whole.chunked = true;
    server->enqueue(whole);
    auto done = finished(nam->get(QNetworkRequest(server->url("/chunked"))));
    QCOMPARE(done->readAll(), QByteArray(R"({"ok":true})"));
}

void TestFakeHttpServer::closesWithoutAnswering() {
    // A default handler is used instead of the queue so that a repeated attempt is dropped as
    // well.
    server->setDefaultHandler([](const RecordedRequest &) { return FakeResponse::dropConnection(); });
    QNetworkRequest request(server->url("/api/tasks"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    auto reply = finished(nam->post(request, "{}"));
    QVERIFY(reply->error() != QNetworkReply::NoError);
    // The access manager may send a request again when its connection closes without an answer, so
    // the number of requests has only a lower bound. The first record still shows that the body
    // was read before the connection was dropped.
    QVERIFY(server->requestCount() >= 1);
    QCOMPARE(server->requests().first().body, QByteArray("{}"));
}

void TestFakeHttpServer::rejectsMalformedRequests() {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server->port());
    QVERIFY(socket.waitForConnected(3000));
    // Written on a raw socket because an access manager would not send a request line without a
    // target and version. The server answers 400 but does not record the request, so malformed
    // input does not disturb request counts.
    socket.write("NONSENSE\r\n\r\n");
    const QList<QByteArray> responses = readResponses(socket, 1);
    QVERIFY(!responses.isEmpty());
    QVERIFY(responses.first().startsWith("HTTP/1.1 400 "));
    QCOMPARE(server->requestCount(), 0);
}

// One origin serves the HTTP interface and the realtime link: an upgrade reaches the WebSocket
// server with its handshake whole, and plain requests on other connections are still answered.
void TestFakeHttpServer::handsUpgradesToItsWebSocketServer() {
    FakeWebSocketServer ws;
    QVERIFY(ws.listen());
    ws.setGreeting(QStringLiteral("hello"));
    server->setWebSocketServer(&ws);
    server->enqueue(FakeResponse::json(200, R"({"ok":true})"));
    QWebSocket client;
    QStringList received;
    // Connected before open(), so the greeting cannot arrive before anyone listens for it.
    connect(&client, &QWebSocket::textMessageReceived, this, [&](const QString &text) { received << text; });
    QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(server->port())));
    request.setRawHeader("Cookie", "token=abc");
    client.open(request);
    QVERIFY(ws.waitForConnections(1));
    QCOMPARE(ws.handshake(0).header("cookie"), QByteArray("token=abc"));
    QTRY_COMPARE(received, QStringList{QStringLiteral("hello")});
    // The upgrade was not recorded as an HTTP request, and the answer queued before it is still
    // there for the GET that follows.
    QCOMPARE(server->requestCount(), 0);
    auto reply = finished(nam->get(QNetworkRequest(server->url("/api/tasks"))));
    QCOMPARE(reply->readAll(), QByteArray(R"({"ok":true})"));
}

// Neither side needs a window system, so the test runs on a plain core application.
QTEST_GUILESS_MAIN(TestFakeHttpServer)
#include "tst_fake_http_server.moc"
