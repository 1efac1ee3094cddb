/*
 * Answers HTTP/1.1 requests over real sockets with scripted responses, driven entirely by the
 * event loop. Bytes from each accepted socket gather in its Connection's buffer, are parsed into a
 * RecordedRequest, recorded and announced, and then matched to a FakeResponse, whose head and body
 * may each be delayed by a timer. A connection works on one request at a time, so further bytes
 * wait in the buffer until the current answer is complete. WebSocket upgrades can leave for the
 * FakeWebSocketServer before a byte is consumed. Call listen() before url(), because the port is
 * chosen only then.
 */
#include "support/fake_http_server.h"
#include "support/fake_web_socket_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace zidurez::test {

namespace {

// Used when a response sets no reason of its own. An unlisted status still gets a phrase, so 418
// goes out as "418 Status".
QByteArray standardReason(int status) {
    switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Payload Too Large";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

// Also tells sendHead which headers the test scripted itself, so that it does not add its own
// version of them.
bool hasHeaderIn(const HeaderList &headers, const QByteArray &name) {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// After incomplete the bytes stay buffered and parsing starts over when more arrive; malformed
// ends the connection with a 400.
enum class Parse { incomplete, done, malformed };

// Decodes a chunked body starting at `from`; on success sets `body` and `end` (one past the last
// byte of the message).
Parse parseChunked(const QByteArray &buffer, qsizetype from, QByteArray &body, qsizetype &end) {
    // Collected apart from `body`, so the outputs stay untouched unless the whole message is
    // there. Example: "4\r\nWiki\r\n0\r\n\r\n" from 0 reads size 4, takes bytes 3 to 6, finds the
    // zero chunk at 9 and its empty line at 12, and ends with `end` at 14.
    QByteArray out;
    qsizetype pos = from;
    for (;;) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return Parse::incomplete;
        QByteArray sizeText = buffer.mid(pos, lineEnd - pos);
        // A chunk extension after the semicolon is ignored: "1a;x=y" becomes "1a", which is 26
        // bytes.
        if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0)
            sizeText.truncate(semi);
        bool ok = false;
        const qlonglong size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return Parse::malformed;
        pos = lineEnd + 2;
        if (size == 0) {
            // Trailers (ignored) end with an empty line.
            for (;;) {
                const qsizetype trailerEnd = buffer.indexOf("\r\n", pos);
                if (trailerEnd < 0)
                    return Parse::incomplete;
                // A line break right at `pos` is the empty line that ends the message; a trailer
                // line would put text before it.
                const bool empty = trailerEnd == pos;
                pos = trailerEnd + 2;
                if (empty) {
                    body = out;
                    end = pos;
                    return Parse::done;
                }
            }
        }
        // Wait for the data and its closing line break together, so the check below never sees
        // half of it.
        if (buffer.size() < pos + size + 2)
            return Parse::incomplete;
        out += buffer.mid(pos, size);
        if (buffer.mid(pos + size, 2) != "\r\n")
            return Parse::malformed;
        pos += size + 2;
    }
}

} // namespace

// Both path() and query() split at the first "?", so a later one stays in the query: "/a?b?c"
// gives "/a" and "b?c".
QByteArray RecordedRequest::path() const {
    const qsizetype q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

QByteArray RecordedRequest::query() const {
    const qsizetype q = target.indexOf('?');
    return q < 0 ? QByteArray() : target.mid(q + 1);
}

// An empty result may also mean a header sent with an empty value; hasHeader() tells the two
// apart.
QByteArray RecordedRequest::header(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

// One entry per header line, in the order received; a comma-separated value is not split.
QList<QByteArray> RecordedRequest::headerValues(const QByteArray &name) const {
    QList<QByteArray> values;
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            values << h.second;
    return values;
}

bool RecordedRequest::hasHeader(const QByteArray &name) const { return hasHeaderIn(headers, name); }

FakeResponse FakeResponse::json(int status, const QByteArray &body) {
    FakeResponse r;
    r.status = status;
    r.body = body;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
    return r;
}

FakeResponse FakeResponse::text(int status, const QByteArray &body) {
    FakeResponse r;
    r.status = status;
    r.body = body;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain; charset=utf-8")));
    return r;
}

// The default status of 200 is never sent, because respond() checks this flag before it writes the
// head. A headDelayMs set on the result still delays the close.
FakeResponse FakeResponse::dropConnection() {
    FakeResponse r;
    r.closeWithoutAnswer = true;
    return r;
}

// Appends and never replaces, so a repeated name becomes a second header line.
FakeResponse &FakeResponse::withHeader(const QByteArray &name, const QByteArray &value) {
    headers.append(qMakePair(name, value));
    return *this;
}

FakeResponse &FakeResponse::withCookie(const QByteArray &setCookieValue) {
    return withHeader("Set-Cookie", setCookieValue);
}

// One accepted connection: reads requests one after another and answers each in turn.
class FakeHttpServer::Connection : public QObject {
public:
    // The connection is a child of the server and the socket a child of the connection, so
    // destroying the server frees both.
    Connection(FakeHttpServer *server, QTcpSocket *socket, int id)
        : QObject(server), m_server(server), m_socket(socket), m_id(id) {
        socket->setParent(this);
        // The head and the body of an answer go out as two writes: with Nagle's algorithm on, the
        // body would wait for the client's delayed acknowledgement of the head (40 ms on Linux),
        // which no real server makes its clients pay.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // The upgrade check has to come before readAll(), since it needs the handshake still
        // waiting in the socket.
        connect(socket, &QTcpSocket::readyRead, this, [this] {
            if (handedOver()) return;
            m_buffer += m_socket->readAll();
            processNext();
        });
        // Deletion is deferred because the signal comes from the socket, which this object owns
        // and would destroy while it is still emitting.
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            m_closed = true;
            deleteLater();
        });
    }

    // Marked closed before the socket is aborted, so whatever the abort triggers already sees a
    // closed connection. The disconnected handler may call deleteLater() as well, which Qt allows.
    void abort() {
        m_closed = true;
        m_socket->abort();
        deleteLater();
    }
    bool isOpen() const { return !m_closed; }

private:
    // An upgrade to a WebSocket on a fresh connection goes to the server's WebSocket server, its
    // handshake still unread. True once handed over, or while its head is still arriving.
    bool handedOver() {
        // A non-empty buffer means that bytes have already been taken from the socket, so the
        // handshake could no longer be passed on whole.
        if (!m_server->m_webSocket || m_served || !m_buffer.isEmpty()) return false;
        // Peeking leaves the bytes in place for the WebSocket server to read.
        const QByteArray head = m_socket->peek(64 * 1024);
        const qsizetype end = head.indexOf("\r\n\r\n");
        if (end < 0) return head.size() < 64 * 1024 && head.startsWith("GET ");
        // The leading line break ties the match to the start of a header line. A complete head
        // without it sets m_served, and this connection is not checked again.
        if (!head.left(end).toLower().contains("\nupgrade: websocket")) {
            m_served = true;
            return false;
        }
        // Cut the signals and the parent link before giving the socket away: otherwise this object
        // would keep reading from it, and its own deletion would destroy it. Setting m_closed
        // keeps closeAllConnections() from aborting a socket that now belongs elsewhere.
        disconnect(m_socket, nullptr, this, nullptr);
        m_socket->setParent(nullptr);
        QTcpSocket *socket = m_socket;
        m_closed = true;
        m_server->m_webSocket->adopt(socket);
        deleteLater();
        return true;
    }

    // Answers buffered requests in order. The loop stops while an answer is pending, and respond()
    // calls back here once it is sent.
    void processNext() {
        while (!m_busy && !m_closed) {
            RecordedRequest request;
            const Parse result = parse(request);
            if (result == Parse::incomplete)
                return;
            if (result == Parse::malformed) {
                // Stays set, so bytes that arrive while the socket closes are not parsed.
                // disconnectFromHost() still sends the pending 400 first.
                m_busy = true;
                m_socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                m_socket->disconnectFromHost();
                return;
            }
            respond(request);
        }
    }

    // Takes one message off the front of the buffer, and removes bytes only when it is complete.
    // Until then each call starts again at the first byte, with the fresh request processNext()
    // passes in.
    Parse parse(RecordedRequest &request) {
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return m_buffer.size() > 64 * 1024 ? Parse::malformed : Parse::incomplete;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes.
        const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1."))
            return Parse::malformed;
        request.method = requestLine[0];
        request.target = requestLine[1];
        request.connection = m_id;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                return Parse::malformed;
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        const qsizetype bodyStart = headEnd + 4;
        qsizetype end = bodyStart;
        // Chunked encoding wins over a Content-Length. With neither, the body is empty and the
        // message ends with its head.
        if (request.header("transfer-encoding").toLower().contains("chunked")) {
            const Parse chunked = parseChunked(m_buffer, bodyStart, request.body, end);
            if (chunked != Parse::done)
                return chunked;
        } else if (request.hasHeader("content-length")) {
            bool ok = false;
            const qlonglong length = request.header("content-length").toLongLong(&ok);
            if (!ok || length < 0)
                return Parse::malformed;
            if (m_buffer.size() < bodyStart + length)
                return Parse::incomplete;
            request.body = m_buffer.mid(bodyStart, length);
            end = bodyStart + length;
        }
        // Bytes of a following request move to the front for the next call.
        m_buffer.remove(0, end);
        return Parse::done;
    }

    // The request is recorded before the signal, and the response is chosen after it, so a
    // directly connected slot can find the request in requests() and still queue its answer.
    // Setting m_busy first keeps a slot that spins the event loop from starting this connection's
    // next request.
    void respond(const RecordedRequest &request) {
        m_busy = true;
        m_server->m_requests.append(request);
        emit m_server->requestReceived(request);
        const FakeResponse response = m_server->responseFor(request);
        const bool closeAfter = response.closeAfter
            || request.header("connection").toLower() == "close";
        const bool head = request.method == "HEAD";
        later(response.headDelayMs, [this, response, closeAfter, head] {
            if (response.closeWithoutAnswer) {
                m_socket->disconnectFromHost();
                return;
            }
            sendHead(response, closeAfter);
            later(response.bodyDelayMs, [this, response, closeAfter, head] {
                // A HEAD request gets the headers only, so stallAfter has no effect on it. After a
                // stall m_busy stays true and later requests remain in the buffer.
                if (!head && !sendBody(response))
                    return;  // stalled: this connection answers nothing more
                m_busy = false;
                if (closeAfter)
                    m_socket->disconnectFromHost();
                else
                    processNext();
            });
        });
    }

    void sendHead(const FakeResponse &response, bool closeAfter) {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
            + (response.reason.isEmpty() ? standardReason(response.status) : response.reason) + "\r\n";
        for (const auto &h : response.headers)
            head += h.first + ": " + h.second + "\r\n";
        const bool noBody = response.status == 204 || response.status == 304 || response.status < 200;
        // A scripted length or encoding is kept as given. Otherwise the full body size is
        // announced even for a stall: 10 bytes with stallAfter 4 announce 10 and send 4, so the
        // client keeps waiting for 6.
        if (!noBody && !hasHeaderIn(response.headers, "content-length")
            && !hasHeaderIn(response.headers, "transfer-encoding")) {
            head += response.chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                                     : "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        }
        if (closeAfter && !hasHeaderIn(response.headers, "connection"))
            head += "Connection: close\r\n";
        m_socket->write(head + "\r\n");
    }

    // False when the response stalls.
    bool sendBody(const FakeResponse &response) {
        // Zero is a valid stall: the head goes out and no body byte follows.
        const bool stall = response.stallAfter >= 0;
        const QByteArray part = stall ? response.body.left(response.stallAfter) : response.body;
        if (response.chunked) {
            // The part travels as a single chunk with its size in hexadecimal, 26 bytes as "1a".
            // An empty part is skipped because a chunk of size zero would end the body.
            if (!part.isEmpty())
                m_socket->write(QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n");
            if (!stall)
                m_socket->write("0\r\n\r\n");
        } else {
            m_socket->write(part);
        }
        m_socket->flush();
        return !stall;
    }

    // Without a delay `f` runs at once, so an undelayed answer is written before respond()
    // returns. With one, the timer is dropped if this object is deleted, and m_closed covers the
    // time between closing and deletion.
    template <typename F>
    void later(int ms, F f) {
        if (ms <= 0) {
            f();
            return;
        }
        QTimer::singleShot(ms, this, [this, f] {
            if (!m_closed)
                f();
        });
    }

    FakeHttpServer *m_server;
    QTcpSocket *m_socket;
    int m_id;
    // Bytes read from the socket and not yet consumed by parse().
    QByteArray m_buffer;
    bool m_served = false;
    // True from taking a request until its answer is complete; stalled, dropped and malformed
    // exchanges leave it true.
    bool m_busy = false;
    bool m_closed = false;
};

FakeHttpServer::FakeHttpServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &FakeHttpServer::onNewConnection);
}

FakeHttpServer::~FakeHttpServer() = default;

// Port 0 lets the system pick a free port, so tests running side by side do not collide.
bool FakeHttpServer::listen() { return m_server->listen(QHostAddress::LocalHost, 0); }

// While paused this reports the remembered port, so url() stays the same for the client.
quint16 FakeHttpServer::port() const { return m_server->isListening() ? m_server->serverPort() : m_pausedPort; }

// The port is saved before closing, when it can still be read from the server. Closing the
// listener leaves accepted sockets alive, so they are aborted separately; kept-alive clients would
// otherwise still be answered.
void FakeHttpServer::pause() {
    m_pausedPort = port();
    m_server->close();
    closeAllConnections();
}

// False when the port cannot be bound again, for instance because another process has taken it.
bool FakeHttpServer::resume() { return m_server->listen(QHostAddress::LocalHost, m_pausedPort); }

QUrl FakeHttpServer::url(const QString &path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void FakeHttpServer::enqueue(FakeResponse response) { m_queue.push_back(std::move(response)); }

// Give `path` without a query, since it is compared with RecordedRequest::path(). Several
// responses for one route are used in the order they were added.
void FakeHttpServer::enqueueFor(const QByteArray &method, const QByteArray &path, FakeResponse response) {
    m_routes.append({{method, path}, std::move(response)});
}

void FakeHttpServer::setDefaultHandler(Handler handler) { m_defaultHandler = std::move(handler); }

void FakeHttpServer::setWebSocketServer(FakeWebSocketServer *ws) { m_webSocket = ws; }

// Queued responses are removed as they are used, so each answers one request, while the default
// handler stays in place. A route for "/api/tasks" also matches "/api/tasks?limit=5"; the method
// must match in case.
FakeResponse FakeHttpServer::responseFor(const RecordedRequest &request) {
    for (qsizetype i = 0; i < m_routes.size(); ++i) {
        if (m_routes[i].first.first == request.method && m_routes[i].first.second == request.path())
            return m_routes.takeAt(i).second;
    }
    if (!m_queue.empty()) {
        FakeResponse next = std::move(m_queue.front());
        m_queue.pop_front();
        return next;
    }
    if (m_defaultHandler)
        return m_defaultHandler(request);
    return FakeResponse::json(404, R"({"error":"Not found"})");
}

// One signal may stand for several waiting connections, so the queue is drained. The counter is
// raised before use, which makes the first id 1.
void FakeHttpServer::onNewConnection() {
    while (QTcpSocket *socket = m_server->nextPendingConnection())
        m_connections.append(new Connection(this, socket, ++m_connectionsAccepted));
}

// Counts what is in requests(), so requests that arrived before the call count too and
// clearRequests() starts again from zero.
bool FakeHttpServer::waitForRequests(int count, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (requestCount() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return requestCount() >= count;
}

// Entries are not removed from the list: a deleted connection leaves a null pointer, and one
// awaiting deletion reports itself closed.
int FakeHttpServer::openConnections() const {
    int open = 0;
    for (const auto &c : m_connections)
        open += c && c->isOpen() ? 1 : 0;
    return open;
}

// abort() defers deletion, so the connections remain valid throughout the loop.
void FakeHttpServer::closeAllConnections() {
    for (const auto &c : m_connections)
        if (c && c->isOpen())
            c->abort();
}

} // namespace zidurez::test
