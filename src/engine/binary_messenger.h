#pragma once

#include "engine/pending_reply.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zengine {

// Carries binary messages on named channels. Every delivery is queued on the event loop: a handler
// never runs inside send(), and a reply never resumes the sender inside the handler. A message to
// a channel without a handler is answered with no reply.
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

private:
    void deliver(const QString &channel, const QByteArray &message, ReplySender reply);

    struct Registration {
        quint64 id = 0;
        Handler handler;
    };
    QHash<QString, Registration> m_handlers;
    quint64 m_nextId = 1;
};

} // namespace zengine
