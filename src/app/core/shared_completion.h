#pragma once

#include "app/core/errors.h"

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace zidurez {

// A result that several coroutines can wait for, completed once with a value or an error (a
// QCoro::Task can be awaited only once). Copies share one state:
//
//   SharedCompletion<Json> loaded;              // held by the owner
//   Json a = co_await loaded;                   // in any number of coroutines
//   loaded.complete(json);                      // resumes every waiter, in the order they began
//
// Waiters are resumed inside complete(), as a finishing QCoro::Task resumes its awaiter; waiting on
// a completed one continues at once. Each waiter gets its own copy of the value or a rethrow of the
// error. T must be copyable, or void.
template <typename T>
class SharedCompletion {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct State {
        std::optional<Stored> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
        bool done() const { return value.has_value() || error != nullptr; }
    };

public:
    SharedCompletion() : m_state(std::make_shared<State>()) {}

    bool isCompleted() const { return m_state->done(); }
    bool hasError() const { return m_state->error != nullptr; }
    // Whether two handles share one state.
    bool sameAs(const SharedCompletion &other) const { return m_state == other.m_state; }

    // Completing twice is a programming error: StateError, and the first result stays.
    template <typename U = T>
        requires(!std::is_void_v<U>)
    void complete(U value) {
        ensureOpen();
        m_state->value.emplace(std::move(value));
        release();
    }
    template <typename U = T>
        requires std::is_void_v<U>
    void complete() {
        ensureOpen();
        m_state->value.emplace();
        release();
    }
    void completeError(std::exception_ptr error) {
        ensureOpen();
        if (!error)
            throw ArgumentError(QStringLiteral("A completion error must be an exception"));
        m_state->error = std::move(error);
        release();
    }
    template <typename E>
    void completeWith(E exception) {
        completeError(std::make_exception_ptr(std::move(exception)));
    }

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        bool await_ready() const noexcept { return m_state->done(); }
        void await_suspend(std::coroutine_handle<> waiting) { m_state->waiters.push_back(waiting); }
        T await_resume() const {
            if (m_state->error)
                std::rethrow_exception(m_state->error);
            if constexpr (!std::is_void_v<T>)
                return *m_state->value;
        }

    private:
        std::shared_ptr<State> m_state;
    };

    Awaiter operator co_await() const { return Awaiter(m_state); }

    // The same wait as a task, for APIs that take one.
    QCoro::Task<T> wait() const { return waitOn(m_state); }

private:
    static QCoro::Task<T> waitOn(std::shared_ptr<State> state) {
        Awaiter awaiter(std::move(state));
        co_return co_await std::move(awaiter);
    }
    void ensureOpen() const {
        if (m_state->done())
            throw StateError(QStringLiteral("The completion has already completed"));
    }
    void release() {
        // A waiter may drop the last other handle; keep the state alive through the loop.
        auto state = m_state;
        auto waiters = std::exchange(state->waiters, {});
        for (auto waiter : waiters)
            waiter.resume();
    }

    std::shared_ptr<State> m_state;
};

} // namespace zidurez
