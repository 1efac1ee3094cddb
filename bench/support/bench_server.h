#pragma once
// The server side of a generated workspace (bench_workspace.h) over real sockets, on a thread of its
// own as a server is another program: the project's fake HTTP server answers the account's requests
// the way a real server does for the same rows, and its fake WebSocket server carries
// the realtime link, both behind one origin (the client opens its link at the origin's "/ws").
//
//   BenchServer server(workspace);
//   StartupOptions start; start.baseUrl = server.origin();  // then sign in as the shape's e-mail
//   server.sendEvent("task:updated", workspace.updatedTask(7, {{"title", "New"}}, 1));
//   server.startEventStream(50, [&](int n) { return BenchEvent{...}; });  // 50 a second
//   server.requestsTo("/api/notes")                        // how many the client made

#include "support/bench_workspace.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace zidurez::bench {

struct BenchEvent {
    QString name;
    Json data;
};

class BenchServer {
public:
    explicit BenchServer(const BenchWorkspace &workspace);
    ~BenchServer();
    BenchServer(const BenchServer &) = delete;
    BenchServer &operator=(const BenchServer &) = delete;

    // "http://127.0.0.1:<port>": the address to give the client.
    QString origin() const;
    // Pushes one realtime event to every open link, made by the second person of the shape.
    void sendEvent(const QString &name, const Json &data);
    // Pushes `perSecond` events a second, the n-th (from 0) made by `make`, until stopped.
    void startEventStream(int perSecond, std::function<BenchEvent(int)> make);
    void stopEventStream();
    // The language the account keeps ("auto" unless set; set before the sign-in), which the client
    // adopts when the device has not chosen one of its own.
    void setAccountLanguage(const QString &language);
    int eventsSent() const { return m_eventsSent.load(); }
    bool linkOpen() const { return m_linkOpen.load(); }
    // Requests whose path (without the query) is `path`, since the start.
    int requestsTo(const QByteArray &path) const;
    // Paths the server knows no answer for (404): each once, for the benchmark's notes.
    QSet<QByteArray> unknownPaths() const;

private:
    class Side;
    friend class Side;
    const BenchWorkspace &m_workspace;
    QThread m_thread;
    QObject *m_anchor = nullptr; // lives on the thread: what the server's work is queued on
    Side *m_side = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_lock;
    QHash<QByteArray, int> m_counts;
    QSet<QByteArray> m_unknown;
    std::atomic<int> m_eventsSent{0};
    std::atomic<bool> m_linkOpen{false};
    QString m_accountLanguage = QStringLiteral("auto"); // under m_lock
};

} // namespace zidurez::bench
