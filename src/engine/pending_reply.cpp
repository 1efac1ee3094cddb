#include "engine/pending_reply.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

namespace zengine {

void PendingReply::settle(std::optional<QByteArray> reply)
{
    if (m_settled) {
        return;
    }
    m_settled = true;
    m_reply = std::move(reply);
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        return;
    }
    // Resume from a fresh turn of the event loop, keeping the state alive until then.
    QMetaObject::invokeMethod(
        app,
        [self = shared_from_this()]() {
            if (auto waiter = std::exchange(self->m_waiter, {})) {
                waiter.resume();
            }
        },
        Qt::QueuedConnection);
}

PendingReply::Awaiter::~Awaiter()
{
    // A coroutine frame destroyed while suspended here must never be resumed.
    if (m_pending && m_waiter && m_pending->m_waiter == m_waiter) {
        m_pending->m_waiter = {};
    }
}

void PendingReply::Awaiter::await_suspend(std::coroutine_handle<> waiter) noexcept
{
    m_waiter = waiter;
    m_pending->m_waiter = waiter;
}

struct ReplySender::Guard {
    std::shared_ptr<PendingReply> pending;
    bool answered = false;

    ~Guard()
    {
        if (!answered && pending) {
            pending->settle(std::nullopt);
        }
    }
};

ReplySender::ReplySender(std::shared_ptr<PendingReply> pending)
    : m_guard(std::make_shared<Guard>())
{
    m_guard->pending = std::move(pending);
}

void ReplySender::operator()(std::optional<QByteArray> reply) const
{
    if (!m_guard || m_guard->answered) {
        return;
    }
    m_guard->answered = true;
    m_guard->pending->settle(std::move(reply));
}

bool ReplySender::isAnswered() const
{
    return !m_guard || m_guard->answered;
}

} // namespace zengine
