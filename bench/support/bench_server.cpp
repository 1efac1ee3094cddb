/*
 * Serves a prepared workspace to the application over HTTP and WebSocket from a thread of its own,
 * so that the serving does not count in the GUI thread's CPU time. A front socket takes every
 * connection on one port and relays it to one of two fake servers; Side owns all three and answers
 * from the workspace's rows. The public methods run on the caller's thread: they post work to
 * Side's thread, or take m_lock for the request counts, the unknown paths and the account
 * language. The rows are read there without a lock, so the workspace must not change while the
 * server runs.
 */
#include "support/bench_server.h"

#include "support/fake_http_server.h"
#include "support/fake_web_socket_server.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <cstdio>

namespace zidurez::bench {

using test::FakeHttpServer;
using test::FakeResponse;
using test::FakeWebSocketServer;
using test::RecordedRequest;

namespace {

// One port for both fakes: a connection whose first request asks for "/ws" goes to the WebSocket
// server, every other one to the HTTP server; bytes are passed on unchanged both ways.
class Front : public QObject {
public:
    // Both fakes must be listening already, since their port numbers are fixed here.
    Front(quint16 httpPort, quint16 wsPort) : m_httpPort(httpPort), m_wsPort(wsPort)
    {
        // Port 0 lets the system pick a free one, which port() then reports.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *in = m_server.nextPendingConnection()) accept(in);
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    // The target is chosen once, from the first bytes, and holds for the life of the connection:
    // later requests on a kept-alive connection go the same way without another look.
    void accept(QTcpSocket *in)
    {
        in->setParent(this);
        connect(in, &QTcpSocket::readyRead, this, [this, in] {
            if (in->property("routed").toBool()) return;
            // "GET /ws" is seven characters, so eight bytes are enough to tell "GET /ws " from
            // "GET /api". With fewer, nothing is marked or read, and the next readyRead tries
            // again.
            if (in->bytesAvailable() < 8) return;
            in->setProperty("routed", true);
            // Peeking leaves the bytes in the socket's buffer, so the chosen server still receives
            // the request from its first byte.
            const bool link = in->peek(8).startsWith("GET /ws");
            auto *out = new QTcpSocket(this);
            // Either socket may be deleted while the other still has events to come, so the
            // handlers hold guarded pointers and test them.
            QPointer<QTcpSocket> inside(in), outside(out);
            // What arrived while the outgoing connection was being made is still waiting in `in`
            // and is sent now.
            connect(out, &QTcpSocket::connected, this, [inside, outside] {
                if (inside && outside) outside->write(inside->readAll());
            });
            // Until the outgoing side is connected nothing is read here, so early bytes stay
            // buffered for the connected handler above instead of being lost.
            connect(in, &QTcpSocket::readyRead, this, [inside, outside] {
                if (inside && outside && outside->state() == QAbstractSocket::ConnectedState) outside->write(inside->readAll());
            });
            connect(out, &QTcpSocket::readyRead, this, [inside, outside] {
                if (inside && outside) inside->write(outside->readAll());
            });
            // A close on one side is passed to the other, and each socket is deleted after its own
            // disconnect. disconnectFromHost() first sends what is still waiting to be written.
            connect(in, &QTcpSocket::disconnected, this, [inside, outside] {
                if (outside) outside->disconnectFromHost();
                if (inside) inside->deleteLater();
            });
            connect(out, &QTcpSocket::disconnected, this, [inside, outside] {
                if (inside) inside->disconnectFromHost();
                if (outside) outside->deleteLater();
            });
            out->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            // Small answers leave at once; otherwise Nagle's algorithm could hold them back and
            // add waiting time to the measured loads.
            in->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            out->connectToHost(QHostAddress::LocalHost, link ? m_wsPort : m_httpPort);
        });
    }

    QTcpServer m_server;
    quint16 m_httpPort;
    quint16 m_wsPort;
};

// `data` must already be JSON text, as it is pasted in unparsed: "[]" becomes
// {"success":true,"data":[]}.
QByteArray envelope(const QByteArray &data) { return R"({"success":true,"data":)" + data + "}"; }

// `kind` is the singular name. A document gets just the common rights, while tasks, groups and
// sprints get further ones of their own; no right is ever refused.
Json ownerCapabilities(const QString &kind, const Json &id)
{
    Json row{{"id", id},           {"canRead", true},      {"canEdit", true},       {"canDelete", true},
             {"canComment", true}, {"canReadNotes", true}, {"canChangeState", true}, {"role", "owner"}};
    if (kind == u"task") {
        row["canAssign"] = true;
        row["lifecycleCapabilities"] = Json{{"canTrash", true}, {"canRestore", true}, {"canPermanentlyDelete", true}};
    }
    if (kind == u"group" || kind == u"sprint") row["canCreateTask"] = true;
    if (kind == u"group") {
        row["canManage"] = true;
        row["canConfigure"] = true;
        row["canAssign"] = true;
        row["canDelegateLifecycle"] = true;
    }
    return row;
}

Json features()
{
    return Json{{"entityMutationVersion", 1}, {"entityStateMutationVersion", 1}, {"focusTimeRegistrationVersion", 1},
                {"workflowMutationVersion", 1}, {"notesMutationVersion", 1},      {"notesEditVersion", 1},
                {"notesRichVersion", 1}};
}

} // namespace


// What lives on the server's thread.
class BenchServer::Side : public QObject {
public:
    // Must run on the server's thread, because the sockets and the timer belong to the thread that
    // creates them.
    explicit Side(BenchServer *owner) : m_owner(owner), m_workspace(owner->m_workspace)
    {
        m_http.listen();
        m_ws.listen();
        m_ws.setAnswerPings(true);
        m_ws.setGreeting(QString::fromStdString(
            jsonText(Json{{"event", "connected"}, {"data", Json{{"userId", m_workspace.shape.userId.toStdString()}}}})));
        QObject::connect(&m_ws, &FakeWebSocketServer::connected, this, [this](int) { m_owner->m_linkOpen = true; });
        // One link may close while another is open, so the flag follows the number left and not
        // the single event.
        QObject::connect(&m_ws, &FakeWebSocketServer::disconnected, this,
                         [this](int) { m_owner->m_linkOpen = m_ws.openConnectionCount() > 0; });
        m_http.setDefaultHandler([this](const RecordedRequest &request) { return answer(request); });
        // Made last: it needs both ports, and by the time clients can connect through it the
        // greeting and the request handler are set.
        m_front = std::make_unique<Front>(m_http.port(), m_ws.port());
        // The default coarse timer may be off by up to five percent, which would shift the event
        // rate.
        m_stream.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_stream, &QTimer::timeout, this, [this] {
            // The maker gets 0, 1, 2 and so on, counted from the start of the current stream.
            const BenchEvent event = m_make(m_streamed++);
            send(event.name, event.data);
        });
    }
    quint16 port() const { return m_front->port(); }

    // The event names the workspace's other user as its actor, so it reads as a change made by
    // someone other than the signed-in user. The count goes up with each call, whether or not a
    // link is open.
    void send(const QString &name, const Json &data)
    {
        m_ws.sendText(QString::fromStdString(jsonText(Json{{"event", name.toStdString()}, {"data", data},
                                                           {"actorOrigin", Json{{"kind", "human"},
                                                                                {"userId", m_workspace.shape.otherId.toStdString()}}}})));
        ++m_owner->m_eventsSent;
    }
    void stream(int perSecond, std::function<BenchEvent(int)> make)
    {
        m_make = std::move(make);
        m_streamed = 0;
        // The interval is in whole milliseconds: 30 a second gives 33 ms, slightly more than
        // asked. Zero or less is taken as one a second, and above 1000 the interval becomes 0,
        // which fires as fast as the loop allows.
        m_stream.start(1000 / std::max(1, perSecond));
    }
    void stopStream() { m_stream.stop(); }

private:
    FakeResponse answer(const RecordedRequest &request);
    // Keeps the serialized body of the first call for a key and ignores `data` afterwards, so it
    // suits only answers that never vary with the query. Callers still build `data` on each call;
    // what is saved is turning it into text. Only the server's thread comes here, so the table
    // needs no lock.
    QByteArray cached(const char *key, const Json &data)
    {
        auto it = m_bodies.find(key);
        if (it == m_bodies.end()) it = m_bodies.insert(key, envelope(jsonBytes(data)));
        return it.value();
    }

    BenchServer *m_owner;
    const BenchWorkspace &m_workspace;
    FakeHttpServer m_http;
    FakeWebSocketServer m_ws;
    std::unique_ptr<Front> m_front;
    QHash<QByteArray, QByteArray> m_bodies;
    QTimer m_stream;
    std::function<BenchEvent(int)> m_make;
    int m_streamed = 0;
};

BenchServer::BenchServer(const BenchWorkspace &workspace) : m_workspace(workspace)
{
    m_thread.setObjectName(QStringLiteral("bench-server"));
    // A target for the calls into the thread, needed because Side cannot exist until it is created
    // over there.
    m_anchor = new QObject;
    m_anchor->moveToThread(&m_thread);
    m_thread.start();
    // Blocks until Side is listening, so m_port is set and origin() is usable as soon as the
    // constructor returns.
    QMetaObject::invokeMethod(
        m_anchor,
        [this] {
            m_side = new Side(this);
            m_port = m_side->port();
        },
        Qt::BlockingQueuedConnection);
}

BenchServer::~BenchServer()
{
    // Side goes on its own thread, where its sockets and timer live. This has to come before
    // quit(), because a blocking call needs the thread's loop still running.
    QMetaObject::invokeMethod(
        m_anchor,
        [this] {
            delete m_side;
            delete m_anchor;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

// The preferences answer is built anew for each request, so a change shows at the next one.
void BenchServer::setAccountLanguage(const QString &language)
{
    QMutexLocker hold(&m_lock);
    m_accountLanguage = language;
}

QString BenchServer::origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

// Counts a path without its query and over all methods: GET and POST of /api/client-capabilities
// add up. A path never asked for gives 0.
int BenchServer::requestsTo(const QByteArray &path) const
{
    QMutexLocker locked(&m_lock);
    return m_counts.value(path);
}

QSet<QByteArray> BenchServer::unknownPaths() const
{
    QMutexLocker locked(&m_lock);
    return m_unknown;
}

// Returns before the event is sent; calls from one thread are carried out in the order they were
// made.
void BenchServer::sendEvent(const QString &name, const Json &data)
{
    Side *side = m_side;
    QMetaObject::invokeMethod(side, [side, name, data] { side->send(name, data); }, Qt::QueuedConnection);
}

// `make` is called on the server's thread, so whatever it captures must be readable from there
// until the stream is stopped.
void BenchServer::startEventStream(int perSecond, std::function<BenchEvent(int)> make)
{
    Side *side = m_side;
    QMetaObject::invokeMethod(side, [side, perSecond, make] { side->stream(perSecond, make); }, Qt::QueuedConnection);
}

// Waits for the server's thread, so after the return `make` is not called again until a new stream
// starts.
void BenchServer::stopEventStream()
{
    Side *side = m_side;
    QMetaObject::invokeMethod(side, [side] { side->stopStream(); }, Qt::BlockingQueuedConnection);
}

FakeResponse BenchServer::Side::answer(const RecordedRequest &request)
{
    const QByteArray path = request.path();
    const QByteArray method = request.method;
    {
        // The lock covers the count alone and is released at the end of the block: the preferences
        // route and the fallback take it again, and a QMutex locked twice by one thread deadlocks.
        QMutexLocker locked(&m_owner->m_lock);
        ++m_owner->m_counts[path];
    }
    const BenchWorkspace &ws = m_workspace;
    const BenchShape &shape = ws.shape;
    const QUrlQuery query(QString::fromUtf8(request.query()));
    const auto ok = [](const QByteArray &body) {
        FakeResponse response = FakeResponse::json(200, body);
        return response;
    };
    const Json user{{"id", shape.userId.toStdString()}, {"name", shape.userName.toStdString()},
                    {"email", shape.userEmail.toStdString()}, {"createdAt", benchStamp(shape.today.addDays(-400), 0).toStdString()}};
    // The login does not look at the email or password, nor the next route at the cookie, as there
    // is just one user to answer for.
    if (path == "/api/auth/login" && method == "POST")
        return ok(envelope(jsonBytes(user))).withCookie("token=tok1_" + shape.userId.toUtf8() + "; HttpOnly; Path=/");
    if (path == "/api/auth/me") return ok(envelope(jsonBytes(user)));
    if (method == "GET") {
        if (path == "/api/tasks") return ok(cached("tasks", ws.rows.tasks));
        if (path == "/api/groups") return ok(cached("groups", ws.rows.groups));
        if (path == "/api/sprints") return ok(cached("sprints", ws.rows.sprints));
        if (path == "/api/custom-statuses") return ok(cached("statuses", ws.rows.statuses));
        if (path == "/api/tags") {
            if (query.hasQueryItem(QStringLiteral("groupId"))) {
                // The tags of the group's documents.
                const std::string group = query.queryItemValue(QStringLiteral("groupId")).toStdString();
                QSet<QString> ids;
                // Only a document's first linked group counts: one linked to g2 and g5 gives its
                // tags to g2. The set drops repeats, and the loop below restores the order of the
                // tag rows.
                for (const Json &d : ws.rows.documents)
                    if (d["linkedGroupIds"].is_array() && !d["linkedGroupIds"].empty() && d["linkedGroupIds"][0] == group)
                        for (const Json &t : d["tagIds"]) ids.insert(jsonString(t));
                Json tags = Json::array();
                for (const Json &t : ws.rows.tags)
                    if (ids.contains(jsonString(t["id"]))) tags.push_back(t);
                return ok(envelope(jsonBytes(tags)));
            }
            return ok(cached("tags", ws.rows.tags));
        }
        if (path == "/api/config") return ok(cached("config", ws.rows.config));
        if (path == "/api/flashcards")
            return ok(cached("flashcards", Json{{"decks", Json::array()}, {"cards", Json::array()},
                                                {"hiddenDeckIds", Json::array()}, {"hasMore", false}}));
        if (path == "/api/documents") return ok(cached("documents", ws.rows.documents));
        // The answer depends on the asked range, so it is built per request and not kept under a
        // key.
        if (path == "/api/calendar")
            return ok(envelope(jsonBytes(ws.calendar(query.queryItemValue(QStringLiteral("from")),
                                                     query.queryItemValue(QStringLiteral("to"))))));
        if (path == "/api/columns") return ok(cached("columns", ws.rows.columns));
        if (path == "/api/workflow/widget") return ok(cached("widget", ws.flowWidget()));
        if (path == "/api/workflow") return ok(cached("workflow", ws.flowRefs()));
        if (path == "/api/workflow/native")
            return ok(envelope(jsonBytes(Json{{"token", "wf-" + shape.userId.toStdString() + "-1"}, {"items", ws.rows.flow}})));
        if (path == "/api/notes") {
            // Only groups have notes here; any other resource gets an empty list and not an error.
            if (query.queryItemValue(QStringLiteral("resourceType")) == u"group")
                return ok(envelope(jsonBytes(ws.groupNotes(query.queryItemValue(QStringLiteral("resourceId"))))));
            return ok(envelope("[]"));
        }
        if (path == "/api/notes/summary") return ok(cached("summary", ws.noteSummary()));
        if (path == "/api/notes/replies") return ok(envelope(R"({"items":[]})"));
        if (path == "/api/shares") {
            Json owned = Json::array();
            for (const Json &s : ws.rows.shares) {
                Json row = s;
                // Looks up the group's title for the share; a share whose resource is no group in
                // the rows goes out without one.
                for (const Json &g : ws.rows.groups)
                    if (g["id"] == s["resourceId"]) row["resourceTitle"] = g["title"];
                row["owner"] = Json{{"id", user["id"]}, {"name", user["name"]}, {"email", user["email"]}, {"avatar", Json()}};
                owned.push_back(std::move(row));
            }
            return ok(cached("shares", Json{{"owned", owned}, {"received", Json::array()}}));
        }
        if (path == "/api/me/preferences") {
            QString language;
            {
                QMutexLocker hold(&m_owner->m_lock);
                language = m_owner->m_accountLanguage;
            }
            return ok(envelope(jsonBytes(Json{{"preferredLanguage", language.toStdString()}})));
        }
        if (path == "/api/client-capabilities")
            return ok(envelope(jsonBytes(Json{{"notesEditVersion", 1}, {"notesRichVersion", 1}})));
        if (path == "/api/task-signals") return ok(envelope(R"({"signals":[]})"));
        if (path == "/api/tasks/trash") return ok(envelope(R"({"items":[]})"));
        // The time given as the server's comes from the workspace's day and not from the machine's
        // clock, so it is the same in each run.
        if (path == "/api/timer")
            return ok(envelope(R"({"timer":{"version":0,"state":"idle"},"serverNow":")" +
                               benchStamp(shape.today, 0).toUtf8() + "\"}"));
    }
    if (path == "/api/client-capabilities" && method == "POST") {
        const Json body = tryParseJson(request.body);
        Json out = features();
        // All four lists are in the answer even if the request leaves some out or its body does
        // not parse: {"tasks":["a"]} gives one task row and three empty lists. Dropping the last
        // letter turns "tasks" into the kind "task".
        for (const char *key : {"tasks", "documents", "groups", "sprints"}) {
            Json list = Json::array();
            const QString kind = QString::fromLatin1(key).chopped(1);
            if (body.is_object() && body.contains(key) && body[key].is_array())
                for (const Json &id : body[key]) list.push_back(ownerCapabilities(kind, id));
            out[key] = std::move(list);
        }
        return ok(envelope(jsonBytes(out)));
    }
    if (path == "/api/presence" && method == "POST") return ok(envelope(R"({"ok":true})"));
    // Whatever no route above returned for ends here. Each method and path is printed once, so a
    // client that keeps retrying does not flood the output, and unknownPaths() can report it after
    // the run.
    QMutexLocker locked(&m_owner->m_lock);
    if (!m_owner->m_unknown.contains(method + ' ' + path)) {
        m_owner->m_unknown.insert(method + ' ' + path);
        std::fprintf(stderr, "bench server: no answer for %s %s\n", method.constData(), path.constData());
    }
    return FakeResponse::json(404, R"({"success":false,"error":"Not found.","code":"not_found"})");
}

} // namespace zidurez::bench
