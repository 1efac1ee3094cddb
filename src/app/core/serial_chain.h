#pragma once

#include "app/core/shared_completion.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <type_traits>

namespace zidurez {

// Runs asynchronous steps one after another, in the order they were added. A step that fails
// does not break the chain: the next one still runs, and each caller gets its own step's result or
// exception.
//
//   SerialChain saves;
//   co_await saves.run([this, data] { return writeFile(data); });   // waits for earlier saves
//
// The step callable is kept alive until its task finishes, so a coroutine lambda's captures stay
// valid for the whole step. The chain's state outlives the SerialChain object while steps run.
class SerialChain {
public:
    SerialChain();

    // `step` is a callable returning QCoro::Task<R>; it is called once every earlier step ended.
    template <typename F>
    auto run(F step) -> std::invoke_result_t<F &> {
        using TaskType = std::invoke_result_t<F &>;
        using R = typename TaskType::value_type;
        SharedCompletion<void> previous = m_state->tail;
        SharedCompletion<void> mine;
        m_state->tail = mine;
        return runLink<R>(std::move(previous), std::move(mine), std::function<TaskType()>(std::move(step)));
    }

    // Completes once every step added so far has ended (successfully or not).
    QCoro::Task<> settled() const;
    // No step is waiting or running.
    bool isIdle() const { return m_state->tail.isCompleted(); }

private:
    struct State {
        SharedCompletion<void> tail;
    };

    struct LinkDone {
        SharedCompletion<void> completion;
        ~LinkDone() { completion.complete(); }
    };

    template <typename R>
    static QCoro::Task<R> runLink(SharedCompletion<void> previous, SharedCompletion<void> mine,
                                  std::function<QCoro::Task<R>()> step) {
        co_await previous;
        LinkDone done{std::move(mine)};
        auto task = step();
        co_return co_await std::move(task);
    }

    static QCoro::Task<> waitFor(SharedCompletion<void> tail);

    std::shared_ptr<State> m_state;
};

} // namespace zidurez
