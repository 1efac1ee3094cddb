#pragma once

#include "app/core/clock.h"
#include "app/core/errors.h"
#include "app/core/json.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <exception>
#include <memory>
#include <optional>

class QWebSocket;

namespace zidurez {

class HttpZidurezRepository;

// One realtime event: {event, data, actorOrigin}.
struct ApiEvent {
    QString event;
    std::optional<Json> data;        // the frame's "data", when present
    std::optional<Json> actorOrigin; // who made the change, when the frame holds an object
};

// The realtime event stream of one signed-in session over one WebSocket at the server's "/ws".
// Nothing happens until start(); connect the signals first. It yields "connected" (checked against
// the signed-in account) first, then every other event in arrival order, and ends with exactly one
// of done() or failed(), unless cancel() stopped it first (then it reports nothing).
class RealtimeStream : public QObject {
    Q_OBJECT
public:
    static constexpr Duration kConnectLimit = std::chrono::seconds(10);
    static constexpr Duration kPingInterval = std::chrono::seconds(15);
    static constexpr Duration kSilenceLimit = std::chrono::seconds(5);

    ~RealtimeStream() override;

    // Connects. May report failed() before it returns (no session).
    void start();
    // Stops the stream and releases the socket; no further signal is emitted.
    void cancel();

    bool isRunning() const { return m_state == State::connecting || m_state == State::open; }
    bool isAccepted() const { return m_accepted; }
    // The failure reported by failed(), for callers that look after the fact.
    std::exception_ptr failure() const { return m_failure; }

Q_SIGNALS:
    void eventReceived(const zidurez::ApiEvent &event);
    // The stream ended with an error (a ZidurezException, a time-out or a connection error).
    void failed(std::exception_ptr error);
    // The stream ended without error.
    void done();

private:
    friend class HttpZidurezRepository;
    RealtimeStream(HttpZidurezRepository *repository, Clock *clock);

    enum class State { idle, connecting, open, finished };

    void onConnected();
    void onText(const QString &text);
    void onBinary();
    void onDisconnected();
    void onSocketError(int code);
    void onPing();
    void finish(std::exception_ptr error);
    void release();
    // The session this stream belongs to is no longer the repository's.
    bool sessionChanged() const;

    QPointer<HttpZidurezRepository> m_repository;
    Clock *m_clock;
    State m_state = State::idle;
    QPointer<QWebSocket> m_socket;
    quint64 m_generation = 0;
    QString m_cookie;
    QString m_userId;
    bool m_accepted = false;
    std::unique_ptr<TimerHandle> m_connectTimer;
    std::unique_ptr<TimerHandle> m_pingTimer;
    std::unique_ptr<TimerHandle> m_silenceTimer;
    std::exception_ptr m_failure;
};

// A realtime connection that could not be made or broke off (not a time-out). Its message holds
// the socket's reason, never a header.
class RealtimeConnectionError : public ZidurezError {
public:
    using ZidurezError::ZidurezError;
};

} // namespace zidurez

Q_DECLARE_METATYPE(zidurez::ApiEvent)
