/*
 * Turns the end of an Apple sign-in request into the result and message the controller shows, and
 * supplies the scheme for browser sign-in. The authorizer makes no system request: it feeds a
 * fixed unsupported outcome through the same mapping, so a direct call gets an ordinary failure
 * with its text.
 */
#include "app/state/account/platform_sign_in.h"

#include <QCoreApplication>

namespace zidurez {

AppleAuthorization appleAuthorizationFor(const AppleSignInOutcome &outcome) {
    using Kind = AppleSignInOutcome::Kind;
    AppleAuthorization result;
    switch (outcome.kind) {
    case Kind::credential:
        // The credential is not copied into the result here, so a caller finds one only next to
        // Result::authorized.
        if (outcome.credential.identityToken.isEmpty()) {
            result.result = AppleAuthorization::Result::failed;
            result.message = QCoreApplication::translate("AppleAuthorizer", "Apple didn’t return a valid credential.");
        } else {
            result.result = AppleAuthorization::Result::authorized;
            result.credential = outcome.credential;
        }
        return result;
    case Kind::canceled:
        result.result = AppleAuthorization::Result::cancelled;
        return result;
    case Kind::authorizationError:
        result.result = AppleAuthorization::Result::failed;
        result.message = QCoreApplication::translate("AppleAuthorizer", "Apple couldn’t complete sign-in. Try again.");
        return result;
    case Kind::unsupported:
        result.result = AppleAuthorization::Result::failed;
        result.message = QCoreApplication::translate("AppleAuthorizer", "Sign in with Apple isn't available on this device.");
        return result;
    case Kind::other:
        // Leaves the switch for the general failure below, which also catches a value outside the
        // enumerators, so the function returns a result on every path.
        break;
    }
    result.result = AppleAuthorization::Result::failed;
    result.message = QCoreApplication::translate("AppleAuthorizer", "Couldn’t open Sign in with Apple.");
    return result;
}

QCoro::Task<AppleAuthorization> PlatformAppleAuthorizer::authorize(QString nonceHash) {
    Q_UNUSED(nonceHash);
    co_return appleAuthorizationFor({AppleSignInOutcome::Kind::unsupported, {}});
}

QCoro::Task<QString> PlatformBrowserReturn::scheme() const {
    co_return QString::fromLatin1(kScheme);
}

} // namespace zidurez
