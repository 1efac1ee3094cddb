#pragma once

#include "app/core/clock.h"

#include <QString>
#include <QUrl>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zidurez {

class WebAuthenticator;

// How a browser session limited in time ended: the limit passed (the session was then asked to
// close, without waiting for it), the browser failed, the user closed it (no link) or a link came back.
struct TimedWebAuth {
    bool timedOut = false;
    std::exception_ptr error;
    std::optional<QUrl> link;
};

// Runs `authenticator` on `url` for at most `timeout` of `clock`'s time; never fails itself.
// `clock` must outlive the wait.
QCoro::Task<TimedWebAuth> authenticateWithin(std::shared_ptr<WebAuthenticator> authenticator, QUrl url,
                                             QString callbackScheme, Clock *clock, Duration timeout);

} // namespace zidurez
