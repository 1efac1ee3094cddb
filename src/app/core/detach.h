#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

namespace zidurez {

// Receives the exception that escaped a detached task.
using DetachedErrorHandler = std::function<void(std::exception_ptr)>;

// The default handler: a warning that names the exception's type only. Its message is not logged,
// because it may carry server text or user data.
void reportDetachedError(std::exception_ptr error);

// The name of the dynamic type of `error` ("zidurez::StateError"), or "unknown" for a non-class one.
QString exceptionTypeName(std::exception_ptr error);

namespace detail {
template <typename T>
QCoro::Task<> runDetached(QCoro::Task<T> task, DetachedErrorHandler onError) {
    try {
        co_await std::move(task);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!onError) {
            reportDetachedError(error);
            co_return;
        }
        try {
            onError(error);
        } catch (...) {
            reportDetachedError(std::current_exception());
        }
    }
}
} // namespace detail

// Lets a started task run to its end without anyone waiting for it: the work started "without
// waiting". The task is kept alive until it finishes; an exception escaping it goes to `onError`
// (default: reportDetachedError), so no failure is silently lost. Results are dropped.
template <typename T>
void detach(QCoro::Task<T> task, DetachedErrorHandler onError = {}) {
    // The wrapper owns the task and frees itself when it finishes.
    detail::runDetached(std::move(task), std::move(onError));
}

} // namespace zidurez
