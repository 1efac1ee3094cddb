#pragma once
// Runs a task to its end on the event loop, for benchmarks that set up a workspace before measuring.

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

namespace zidurez::bench {

template <typename T>
QCoro::Task<> keepResult(QCoro::Task<T> task, std::optional<T> *out) {
    out->emplace(co_await std::move(task));
}

inline QCoro::Task<> keepDone(QCoro::Task<> task) { co_await std::move(task); }

inline void finish(QCoro::Task<> task) {
    QCoro::Task<> run = keepDone(std::move(task));
    while (!run.isReady()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

template <typename T>
T finish(QCoro::Task<T> task) {
    std::optional<T> out;
    QCoro::Task<> run = keepResult(std::move(task), &out);
    while (!run.isReady()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return std::move(*out);
}

} // namespace zidurez::bench
