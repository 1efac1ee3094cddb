#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>

#include <deque>
#include <functional>
#include <optional>

class QTcpServer;

namespace zidurez::test {

class FakeWebSocketServer;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as the fake server read it.
struct RecordedRequest {
    QByteArray method;        // "GET", "POST", ...
    QByteArray target;        // path with query, as sent: "/api/tasks?limit=5"
    HeaderList headers;       // in order, names as sent
    QByteArray body;          // decoded (chunked bodies are joined)
    int connection = 0;       // 1 for the first connection the server accepted, 2 for the next ...

    QByteArray path() const;  // target without the query
    QByteArray query() const; // after "?", empty when none
    // The first value of a header, names compared case-insensitively; empty when absent.
    QByteArray header(const QByteArray &name) const;
    QList<QByteArray> headerValues(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

// What the server answers to one request.
struct FakeResponse {
    int status = 200;
    QByteArray reason;           // default: the standard phrase of the status
    HeaderList headers;          // sent in order; repeat a name (Set-Cookie) to send it several times
    QByteArray body;
    int headDelayMs = 0;         // wait this long before sending anything
    int bodyDelayMs = 0;         // after the head, wait this long before the body
    qsizetype stallAfter = -1;   // send only this many body bytes, then nothing more (>= 0)
    bool closeWithoutAnswer = false;  // close the connection instead of answering
    bool chunked = false;        // send the body with chunked transfer encoding
    bool closeAfter = false;     // "Connection: close" and close once the response is sent

    static FakeResponse json(int status, const QByteArray &body);
    static FakeResponse text(int status, const QByteArray &body);
    static FakeResponse dropConnection();
    FakeResponse &withHeader(const QByteArray &name, const QByteArray &value);
    // A "Set-Cookie" header; call again for more cookies.
    FakeResponse &withCookie(const QByteArray &setCookieValue);
};

// A scriptable HTTP/1.1 server on 127.0.0.1 for testing the client over real sockets. Each
// request gets, in this order of preference: the next response queued for its method and path
// (enqueueFor), the next response of the general queue (enqueue), the default handler's answer,
// or 404 {"error":"Not found"}. Connections are kept alive unless a side asks to close; request
// bodies may use Content-Length or chunked encoding. Every request is recorded.
//
//   FakeHttpServer server;
//   QVERIFY(server.listen());
//   server.enqueue(FakeResponse::json(200, R"({"success":true,"data":{}})")
//                      .withCookie("token=abc; HttpOnly; Path=/"));
//   server.enqueueFor("GET", "/api/me", FakeResponse::dropConnection());
//   server.setDefaultHandler([](const RecordedRequest &r) { return FakeResponse::json(500, "{}"); });
//   ... run the client against server.url() ...
//   QCOMPARE(server.requests().at(0).header("cookie"), "token=abc");
class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<FakeResponse(const RecordedRequest &)>;

    explicit FakeHttpServer(QObject *parent = nullptr);
    ~FakeHttpServer() override;

    // Listens on 127.0.0.1 on a free port.
    bool listen();
    quint16 port() const;
    // "http://127.0.0.1:<port>" followed by `path`.
    QUrl url(const QString &path = QString()) const;

    void enqueue(FakeResponse response);
    void enqueueFor(const QByteArray &method, const QByteArray &path, FakeResponse response);
    void setDefaultHandler(Handler handler);
    // Hands every WebSocket upgrade request to `ws`, so one origin serves both the HTTP interface
    // and the realtime link (the request is then neither recorded nor answered here).
    void setWebSocketServer(FakeWebSocketServer *ws);

    const QList<RecordedRequest> &requests() const { return m_requests; }
    int requestCount() const { return int(m_requests.size()); }
    void clearRequests() { m_requests.clear(); }
    // Spins the event loop until `count` requests have arrived; false on time-out.
    bool waitForRequests(int count, int timeoutMs = 5000);
    // Connections accepted so far (a client that keeps connections alive opens fewer).
    int connectionsAccepted() const { return m_connectionsAccepted; }
    int openConnections() const;
    // Aborts every open connection, including stalled responses.
    void closeAllConnections();
    // Stops accepting connections (a client then cannot connect at all) until resume() listens
    // again on the same port.
    void pause();
    bool resume();

signals:
    void requestReceived(const zidurez::test::RecordedRequest &request);

private:
    class Connection;
    friend class Connection;
    quint16 m_pausedPort = 0;
    FakeResponse responseFor(const RecordedRequest &request);
    void onNewConnection();

    QTcpServer *m_server;
    QList<RecordedRequest> m_requests;
    std::deque<FakeResponse> m_queue;
    QList<QPair<QPair<QByteArray, QByteArray>, FakeResponse>> m_routes;
    Handler m_defaultHandler;
    QPointer<FakeWebSocketServer> m_webSocket;
    int m_connectionsAccepted = 0;
    QList<QPointer<Connection>> m_connections;
};

} // namespace zidurez::test
