#pragma once

#include "engine/pending_reply.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zengine {

// Carries binary messages on named channels. Every delivery is queued on the event loop: a handler
// never runs inside send(), and a reply never resumes the sender inside the handler. A message to
// a channel without a handler is answered with no reply.
//
// A messenger is one end of a pair or stands alone. Paired ends (an engine's application end and
// its host end) deliver what one sends to the handlers installed on the other, so both sides can
// handle calls on the same channel name; a messenger that stands alone delivers to its own handlers.
class BinaryMessenger : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const QByteArray &message, ReplySender reply)>;

    explicit BinaryMessenger(QObject *parent = nullptr);
    ~BinaryMessenger() override;

    // Installs the channel's handler (replacing any earlier one; an empty handler removes it) and
    // returns the registration's id.
    quint64 setMessageHandler(const QString &channel, Handler handler);
    // Removes the handler only while it is the registration `id`, so an owner never removes a
    // handler that someone else installed after it.
    void removeMessageHandler(const QString &channel, quint64 id);
    bool hasMessageHandler(const QString &channel) const;

    // Sends the message and completes with the reply (absent when there is no handler or the
    // handler answered nothing).
    QCoro::Task<std::optional<QByteArray>> send(QString channel, QByteArray message);
    // Sends the message; its reply is dropped.
    void post(const QString &channel, const QByteArray &message);

    // Joins two messengers as the two ends of one set of channels (each end must be unpaired).
    // Destroying either end unpairs the other, whose later messages then go unanswered.
    static void pair(BinaryMessenger *a, BinaryMessenger *b);
    // The other end, or null when this messenger stands alone or its peer is gone.
    BinaryMessenger *peer() const { return m_peer; }

private:
    // The messenger whose handlers receive what this one sends.
    BinaryMessenger *receiver();
    void deliver(const QString &channel, const QByteArray &message, ReplySender reply);

    struct Registration {
        quint64 id = 0;
        Handler handler;
    };
    QHash<QString, Registration> m_handlers;
    quint64 m_nextId = 1;
    QPointer<BinaryMessenger> m_peer;
    bool m_paired = false;
};

} // namespace zengine
