#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace zidurez::test {

// QCoro::waitFor never returns when the awaited task throws. These read a task's outcome instead:
//
//   auto task = repository.loadWorkspace();
//   clock.advance(5s);
//   Workspace w = takeResult(task);                        // the task must have finished
//   QVERIFY_THROWS_EXCEPTION(ZidurezException, waitResult(other, 3000));  // spins the event loop
namespace detail {
template <typename T>
QCoro::Task<> capture(QCoro::Task<T> *task, std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> *value,
                      std::exception_ptr *error) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(*task);
            value->emplace(true);
        } else {
            value->emplace(co_await std::move(*task));
        }
    } catch (...) {
        *error = std::current_exception();
    }
}
} // namespace detail

// The value of a finished task, or its exception rethrown. Throws std::logic_error when the task
// has not finished. The task is consumed.
template <typename T>
T takeResult(QCoro::Task<T> &task) {
    if (!task.isReady())
        throw std::logic_error("the task has not finished");
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    detail::capture(&task, &value, &error);
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

// Runs the event loop until the task finishes (at most `timeoutMs`), then takeResult().
template <typename T>
T waitResult(QCoro::Task<T> &task, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!task.isReady() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return takeResult(task);
}

// Same, for a task handed over by value (straight from the call that starts it).
template <typename T>
T waitResult(QCoro::Task<T> &&task, int timeoutMs = 5000) {
    return waitResult(task, timeoutMs);
}

} // namespace zidurez::test
