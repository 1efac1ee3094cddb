/*
 * Lets a browser sign-in and a time limit race. Both run apart from the waiting flow and share one
 * AuthWait; the first to set its done flag settles the outcome and wakes the flow, and the other
 * then changes nothing.
 */
#include "app/platform/web_auth_wait.h"

#include "app/core/detach.h"
#include "app/core/queued_signal.h"
#include "app/platform/web_authenticator.h"

#include <QObject>
#include <QPointer>

namespace zidurez {

namespace {

// The outcome of the browser wait, shared with the time limit's callback.
struct AuthWait {
    bool done = false;
    TimedWebAuth outcome;
};

// Wakes the waiting flow when either the browser answers or the limit passes.
class AuthWaker : public QObject {
    Q_OBJECT
public:
    void wake() { Q_EMIT woken(); }
Q_SIGNALS:
    void woken();
};

// Runs detached, so it holds its own references: the authenticator and the shared state stay alive
// until the browser answers, while the waker may be gone by then.
QCoro::Task<> runAuthenticate(std::shared_ptr<WebAuthenticator> authenticator, QUrl url,
                              QString callbackScheme, std::shared_ptr<AuthWait> wait,
                              QPointer<AuthWaker> waker) {
    try {
        auto answer = authenticator->authenticate(url, callbackScheme);
        auto result = co_await std::move(answer);
        // An answer that arrives after the limit is dropped, so a timed-out outcome never also
        // carries a link or an error.
        if (!wait->done)
            wait->outcome.link = std::move(result);
    } catch (...) {
        if (!wait->done)
            wait->outcome.error = std::current_exception();
    }
    if (wait->done)
        co_return;
    wait->done = true;
    if (waker)
        waker->wake();
}

} // namespace

QCoro::Task<TimedWebAuth> authenticateWithin(std::shared_ptr<WebAuthenticator> authenticator, QUrl url,
                                             QString callbackScheme, Clock *clock, Duration timeout) {
    auto wait = std::make_shared<AuthWait>();
    auto waker = std::make_unique<AuthWaker>();
    QPointer<AuthWaker> wakerRef(waker.get());
    auto limit = clock->singleShot(timeout, [wait, wakerRef] {
        if (wait->done)
            return;
        wait->done = true;
        wait->outcome.timedOut = true;
        if (wakerRef)
            wakerRef->wake();
    });
    detach(runAuthenticate(authenticator, url, callbackScheme, wait, wakerRef));
    // An attempt that ended without suspending has already sent its wake-up, so waiting for it now
    // would never end.
    if (!wait->done) {
        QueuedSignal<AuthWaker, decltype(&AuthWaker::woken)> woken{waker.get(), &AuthWaker::woken};
        co_await woken;
    }
    limit.reset();
    if (wait->outcome.timedOut)
        // Close the browser session; the flow does not wait for it.
        detach(authenticator->cancel());
    TimedWebAuth outcome = wait->outcome;
    co_return outcome;
}

} // namespace zidurez

#include "web_auth_wait.moc"
