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

QCoro::Task<std::optional<QByteArray>> BinaryMessenger::send(QString channel, QByteArray message)
{
    auto pending = PendingReply::create();
    // If this messenger is gone before the delivery runs, the queued call is dropped with its
    // reply sender, which answers "no reply".
    QMetaObject::invokeMethod(
        this,
        [this, channel, message, reply = ReplySender(pending)]() { deliver(channel, message, reply); },
        Qt::QueuedConnection);
    co_return co_await PendingReply::Awaiter(std::move(pending));
}

void BinaryMessenger::post(const QString &channel, const QByteArray &message)
{
    QMetaObject::invokeMethod(
        this,
        [this, channel, message]() { deliver(channel, message, ReplySender(PendingReply::create())); },
        Qt::QueuedConnection);
}

} // namespace zengine
