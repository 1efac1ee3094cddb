#pragma once

#include "app/core/shared_completion.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zidurez {

// At most one run of an asynchronous operation at a time: a call made while one runs joins it
// and gets the same result or exception; a call made after it ended starts a new run.
//
//   SingleFlight<Workspace> refresh;
//   Workspace w = co_await refresh.run([this] { return loadWorkspace(); });
template <typename T>
class SingleFlight {
public:
    SingleFlight() : m_state(std::make_shared<State>()) {}

    template <typename F>
    QCoro::Task<T> run(F start) {
        if (m_state->inFlight)
            return m_state->inFlight->wait();
        SharedCompletion<T> completion;
        m_state->inFlight = completion;
        drive(m_state, completion, std::function<QCoro::Task<T>()>(std::move(start)));
        return completion.wait();
    }

    bool isRunning() const { return m_state->inFlight.has_value(); }

private:
    struct State {
        std::optional<SharedCompletion<T>> inFlight;
    };

    static QCoro::Task<> drive(std::shared_ptr<State> state, SharedCompletion<T> completion,
                               std::function<QCoro::Task<T>()> start) {
        std::exception_ptr error;
        std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
        try {
            if constexpr (std::is_void_v<T>) {
                auto starting = start();
                co_await std::move(starting);
                value = true;
            } else {
                auto starting = start();
                value.emplace(co_await std::move(starting));
            }
        } catch (...) {
            error = std::current_exception();
        }
        // Cleared before the waiters resume, so one of them can start the next run.
        state->inFlight.reset();
        if (error) {
            completion.completeError(error);
        } else if constexpr (std::is_void_v<T>) {
            completion.complete();
        } else {
            completion.complete(std::move(*value));
        }
    }

    std::shared_ptr<State> m_state;
};

} // namespace zidurez
