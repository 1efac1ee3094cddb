/*
 * Signs a user in through a web page and turns the link that comes back into a grant. authorize()
 * draws a verifier and a state, puts the verifier's hash and the state in the start address, and
 * waits for the callback link up to a time limit. parseCallback() checks the link's form and state
 * before it reads an error or a code, and serverError() turns error codes into messages. Despite
 * its name, GoogleSignInException reports these failures for Apple too, and its outcome tells a
 * cancel, a failure and a sent link apart.
 */
#include "app/data/server_oauth.h"

#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/queued_signal.h"
#include "app/platform/web_auth_wait.h"
#include "app/platform/web_authenticator.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QUrlQuery>
#include <qcoro/qcorosignal.h>

namespace zidurez {

namespace {

// The URL alphabet without "=" padding lets the text stand in a query unescaped; 32 bytes give 43
// characters.
QString base64Url(const QByteArray &bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

ServerOAuth::ServerOAuth(QUrl baseUri, std::shared_ptr<WebAuthenticator> authenticator,
                         RandomSource random, Clock *clock, Duration timeout)
    : m_baseUri(std::move(baseUri)), m_authenticator(std::move(authenticator)),
      m_random(std::move(random)), m_clock(clock), m_timeout(timeout) {}

QString ServerOAuth::displayName(const QString &provider) {
    return provider == u"apple" ? QStringLiteral("Apple") : QStringLiteral("Google");
}

QString ServerOAuth::token() const {
    const QByteArray bytes = m_random(32);
    // A source that returns another number of bytes stops the sign-in before an address is built.
    if (bytes.size() != 32)
        throw StateError(QStringLiteral("Fuente aleatoria inválida"));
    return base64Url(bytes);
}

QString ServerOAuth::challengeFor(const QString &verifier) {
    // The hash covers the verifier's 43 characters, not the 32 random bytes behind them. Whoever
    // compares the two must hash the same text.
    return base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}

QUrl ServerOAuth::startAddress(const QString &provider, const QString &challenge,
                               const QString &state) const {
    QUrl url = m_baseUri;
    // This replaces any path of the base address, and setQuery() below does the same to its query.
    url.setPath(QStringLiteral("/api/auth/oauth/") + provider);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("mobile_challenge"), challenge);
    query.addQueryItem(QStringLiteral("mobile_state"), state);
    url.setQuery(query);
    return url.adjusted(QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

// The provider is taken by value because the coroutine still needs it after the wait, when a
// caller's string could be gone.
QCoro::Task<MobileGrant> ServerOAuth::authorize(QString provider) {
    // Checked first because the name becomes part of the request path, and displayName() would
    // call any unknown provider Google.
    if (provider != u"google" && provider != u"apple")
        throw ZidurezException(
            QCoreApplication::translate("ServerOAuth", "Provider not available."));
    const QString name = displayName(provider);
    // Two separate draws: the state travels in the address and comes back in the link, while the
    // verifier stays here and only its hash is sent.
    const QString verifier = token();
    const QString state = token();
    const QUrl start = startAddress(provider, challengeFor(verifier), state);

    auto waited = authenticateWithin(m_authenticator, start, QString::fromLatin1(kCallbackScheme),
                                     m_clock, m_timeout);
    const TimedWebAuth outcome = co_await std::move(waited);

    // The results are told apart in order: time-out, then error, then no link. A missing link
    // means a cancel only after the first two are ruled out.
    if (outcome.timedOut) {
        throw GoogleSignInException(
            GoogleSignInOutcome::failed,
            QCoreApplication::translate("ServerOAuth", "Sign-in with %1 timed out. Tap “Retry”.")
                .arg(name));
    }
    if (outcome.error) {
        // Rethrowing is how the stored exception's type is found. Only a WebAuthException is
        // converted; another type passes to the caller unchanged.
        try {
            std::rethrow_exception(outcome.error);
        } catch (const WebAuthException &e) {
            throw GoogleSignInException(GoogleSignInOutcome::failed, e.message());
        }
    }
    if (!outcome.link)
        throw GoogleSignInException(
            GoogleSignInOutcome::cancelled,
            QCoreApplication::translate("ServerOAuth", "You cancelled sign-in with %1.").arg(name));
    co_return parseCallback(*outcome.link, provider, state, verifier);
}

MobileGrant ServerOAuth::parseCallback(const QUrl &uri, const QString &provider,
                                       const QString &state, const QString &verifier) {
    const QString name = displayName(provider);
    const auto invalid = [&name] {
        return GoogleSignInException(
            GoogleSignInOutcome::failed,
            QCoreApplication::translate("ServerOAuth",
                                        "The response from %1 isn’t valid. Sign in again.")
                .arg(name));
    };
    // For "google" the link must have the callback scheme, host "auth" and path "/google", with no
    // port or user info. An answer for the other provider fails on the path.
    if (!uri.isValid() || uri.scheme() != QLatin1String(kCallbackScheme) ||
        uri.host() != u"auth" || uri.path() != u'/' + provider || uri.port() != -1 ||
        !uri.userInfo().isEmpty())
        throw invalid();
    const QUrlQuery query(uri);
    // Every parameter is compared in its decoded form, and must be given once.
    const auto single = [&query](const QString &key) -> std::optional<QString> {
        const QStringList values = query.allQueryItemValues(key, QUrl::FullyDecoded);
        // A missing parameter and a repeated one both give no value, so "state=a&state=b" is
        // refused even if one of them is right.
        if (values.size() != 1)
            return std::nullopt;
        return values.first();
    };
    const auto returnedState = single(QStringLiteral("state"));
    // The state comes before the error and the code, so a link from another attempt can neither
    // end this one with its error nor supply a code.
    if (!returnedState || *returnedState != state)
        throw invalid();
    if (query.hasQueryItem(QStringLiteral("error"))) {
        // A repeated "error" has no single value and ends in the general failure message.
        const auto error = single(QStringLiteral("error"));
        throw serverError(error.value_or(QString()), provider);
    }
    // Anchored with \z: "$" would also accept the text followed by one line break.
    static const QRegularExpression codeForm(QStringLiteral("^[A-Za-z0-9_-]{43}\\z"));
    const auto code = single(QStringLiteral("code"));
    if (!code || !codeForm.match(*code).hasMatch())
        throw invalid();
    // The start address carried just the verifier's hash, so the verifier goes along with the code
    // for the next step.
    return MobileGrant{*code, verifier};
}

// Returns the exception for the caller to throw. Codes are compared exactly, including case.
GoogleSignInException ServerOAuth::serverError(const QString &error, const QString &provider) {
    const QString p = displayName(provider);
    using O = GoogleSignInOutcome;
    if (error == u"oauth_cancelled")
        return GoogleSignInException(
            O::cancelled,
            QCoreApplication::translate("ServerOAuth", "You cancelled sign-in with %1. You can try again.")
                .arg(p));
    // Both codes leave the user with the same step, confirming by email, so they share an outcome
    // of their own that callers can tell from a failure. The text names Google whatever the
    // provider is.
    if (error == u"link_sent" || error == u"link_wait")
        return GoogleSignInException(
            O::linkSent,
            QCoreApplication::translate("ServerOAuth",
                                        "Check your email to confirm linking your Google account, "
                                        "then tap Continue with Google again."));
    if (error == u"oauth_unavailable")
        return GoogleSignInException(
            O::failed, QCoreApplication::translate(
                           "ServerOAuth", "Sign-in with %1 isn’t available yet. Use your email and password.")
                           .arg(p));
    if (error == u"verify_existing_account")
        return GoogleSignInException(
            O::failed,
            QCoreApplication::translate(
                "ServerOAuth", "A Zidurez account with this email already exists but isn’t verified. "
                               "Verify the email or sign in with your password."));
    if (error == u"apple_email_missing")
        return GoogleSignInException(
            O::failed, QCoreApplication::translate(
                           "ServerOAuth", "Apple didn’t share an email address. Remove Zidurez from the "
                                          "apps using your Apple ID, then try again."));
    if (error == u"link_delivery_failed")
        return GoogleSignInException(
            O::failed, QCoreApplication::translate(
                           "ServerOAuth", "Couldn’t send the email to link Google. Try again later."));
    if (error == u"account_link_required")
        return GoogleSignInException(
            O::failed,
            QCoreApplication::translate("ServerOAuth", "This account needs its %1 link reviewed. Sign in "
                                                       "from Zidurez on the web first.")
                .arg(p));
    if (error == u"invalid_state")
        return GoogleSignInException(
            O::failed, QCoreApplication::translate(
                           "ServerOAuth", "Sign-in with %1 expired. Tap the button to try again.")
                           .arg(p));
    // An unknown code ends here too, and its raw text is not shown to the user.
    return GoogleSignInException(
        O::failed, QCoreApplication::translate(
                       "ServerOAuth", "%1 couldn’t complete sign-in. Check your account and try again.")
                       .arg(p));
}

} // namespace zidurez

