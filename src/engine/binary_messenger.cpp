#include "engine/binary_messenger.h"

#include <QMetaObject>
#include <QPointer>

namespace zengine {

BinaryMessenger::BinaryMessenger(QObject *parent) : QObject(parent) {}

BinaryMessenger::~BinaryMessenger() = default;

quint64 BinaryMessenger::setMessageHandler(const QString &channel, Handler handler)
{
    if (!handler) {
        m_handlers.remove(channel);
        return 0;
    }
    const quint64 id = m_nextId++;
    m_handlers.insert(channel, Registration{id, std::move(handler)});
    return id;
}

void BinaryMessenger::removeMessageHandler(const QString &channel, quint64 id)
{
    const auto it = m_handlers.constFind(channel);
    if (it != m_handlers.constEnd() && it->id == id) {
        m_handlers.erase(it);
    }
}

bool BinaryMessenger::hasMessageHandler(const QString &channel) const
{
    return m_handlers.contains(channel);
}

void BinaryMessenger::deliver(const QString &channel, const QByteArray &message, ReplySender reply)
{
    const auto it = m_handlers.constFind(channel);
    if (it == m_handlers.constEnd()) {
        reply(std::nullopt);
        return;
    }
    // A copy, so the handler may replace or remove itself while it runs.
    const Handler handler = it->handler;
    handler(message, reply);
}

void BinaryMessenger::pair(BinaryMessenger *a, BinaryMessenger *b)
{
    if (!a || !b || a == b || a->m_paired || b->m_paired) {
        return;
    }
    a->m_peer = b;
    b->m_peer = a;
    a->m_paired = b->m_paired = true;
}

BinaryMessenger *BinaryMessenger::receiver()
{
    // A paired end whose peer is gone has nobody to talk to.
    return m_paired ? m_peer.data() : this;
}

QCoro::Task<std::optional<QByteArray>> BinaryMessenger::send(QString channel, QByteArray message)
{
    auto pending = PendingReply::create();
    ReplySender reply(pending);
    // If the receiving end is gone before the delivery runs, the queued call is dropped with its
    // reply sender, which answers "no reply".
    if (BinaryMessenger *target = receiver()) {
        QMetaObject::invokeMethod(
            target, [target, channel, message, reply]() { target->deliver(channel, message, reply); },
            Qt::QueuedConnection);
    }
    reply = ReplySender();
    PendingReply::Awaiter awaiter(std::move(pending));
    co_return co_await std::move(awaiter);
}

void BinaryMessenger::post(const QString &channel, const QByteArray &message)
{
    BinaryMessenger *target = receiver();
    if (!target) {
        return;
    }
    QMetaObject::invokeMethod(
        target,
        [target, channel, message]() { target->deliver(channel, message, ReplySender(PendingReply::create())); },
        Qt::QueuedConnection);
}

} // namespace zengine
