#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <coroutine>

namespace zidurez {

// Awaitable: resumes the waiting coroutine on a later turn of the event loop after `signal` fires,
// never inside the emission, because the resumed code may release the emitter.
template <typename Emitter, typename Signal> struct QueuedSignal {
    Emitter *emitter;
    Signal signal;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        QObject::connect(
            emitter, signal, emitter,
            [waiting] {
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [waiting] { waiting.resume(); },
                    Qt::QueuedConnection);
            },
            Qt::SingleShotConnection);
    }
    void await_resume() const noexcept {}
};

} // namespace zidurez
