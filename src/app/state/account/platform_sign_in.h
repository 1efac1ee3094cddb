#pragma once

#include "app/platform/web_authenticator.h"
#include "app/state/controller/controller_services.h"

#include <memory>
#include <optional>

namespace zidurez {

// How a native Sign in with Apple request ended, before it is turned into what the controller
// shows.
struct AppleSignInOutcome {
    enum class Kind {
        credential,          // the system answered a credential (possibly without a token)
        canceled,            // the user closed the sheet
        authorizationError,  // any other authorisation error
        unsupported,         // the system offers no Sign in with Apple
        other,               // anything else went wrong
    };
    Kind kind = Kind::other;
    AppleCredential credential;
};

// The controller's view of an outcome: a credential without an identity token is a failure, the
// user's own cancellation shows nothing, every other failure carries a message for the user.
AppleAuthorization appleAuthorizationFor(const AppleSignInOutcome &outcome);

// Native Sign in with Apple. This desktop has no system sheet for it: the authorizer reports itself
// unavailable, so the controller signs in with Apple through the browser, and a direct call
// answers the "not available" failure.
class PlatformAppleAuthorizer final : public AppleAuthorizer {
public:
    bool available() const override { return false; }
    QCoro::Task<AppleAuthorization> authorize(QString nonceHash) override;
};

// The address on which a browser sign-in comes back: the application's URL scheme, which the
// desktop entry registers and the single-instance host forwards to the running program.
class PlatformBrowserReturn final : public BrowserReturn {
public:
    static constexpr const char *kScheme = "zid.urazavuvuz.ezoduvi";

    explicit PlatformBrowserReturn(std::shared_ptr<WebAuthenticator> authenticator)
        : m_authenticator(std::move(authenticator)) {}

    QCoro::Task<QString> scheme() const;
    const std::shared_ptr<WebAuthenticator> &authenticator() const { return m_authenticator; }

private:
    std::shared_ptr<WebAuthenticator> m_authenticator;
};

} // namespace zidurez
