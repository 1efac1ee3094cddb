#pragma once

#include <QByteArray>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace zengine {

// The answer to one message, awaited by one coroutine. It is settled once; settling resumes the
// waiting coroutine from the event loop (never from inside the code that settled it).
class PendingReply : public std::enable_shared_from_this<PendingReply> {
public:
    static std::shared_ptr<PendingReply> create() { return std::make_shared<PendingReply>(); }

    bool isSettled() const { return m_settled; }
    // Later calls after the first are ignored.
    void settle(std::optional<QByteArray> reply);

    // co_await gives the reply (absent when the other side sent none).
    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<PendingReply> pending) : m_pending(std::move(pending)) {}
        Awaiter(Awaiter &&other) noexcept
            : m_pending(std::move(other.m_pending)), m_waiter(std::exchange(other.m_waiter, {}))
        {
        }
        Awaiter(const Awaiter &) = delete;
        Awaiter &operator=(const Awaiter &) = delete;
        Awaiter &operator=(Awaiter &&) = delete;
        ~Awaiter();

        bool await_ready() const noexcept { return m_pending->m_settled; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept;
        std::optional<QByteArray> await_resume() { return std::move(m_pending->m_reply); }

    private:
        std::shared_ptr<PendingReply> m_pending;
        std::coroutine_handle<> m_waiter;
    };

private:
    bool m_settled = false;
    std::optional<QByteArray> m_reply;
    std::coroutine_handle<> m_waiter;
};

// The right to answer one message, handed to a handler. Copies share that right; the first call
// answers. When the last copy goes away unanswered (the handler dropped it, or its engine was
// destroyed), the message is answered with no reply, so a caller never waits forever.
class ReplySender {
public:
    ReplySender() = default;
    explicit ReplySender(std::shared_ptr<PendingReply> pending);

    void operator()(std::optional<QByteArray> reply) const;
    bool isAnswered() const;

private:
    struct Guard;
    std::shared_ptr<Guard> m_guard;
};

} // namespace zengine
