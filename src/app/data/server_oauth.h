#pragma once

#include "app/core/clock.h"
#include "app/data/zidurez_exception.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace zidurez {

class WebAuthenticator;

// The one-time code of a browser sign-in and the proof key that belongs to it.
struct MobileGrant {
    QString code;
    QString verifier;
};

// Sign-in with Google or Apple through the browser: opens the server's OAuth start page in the
// operating system's web authentication session with a PKCE S256 challenge and a state, waits at
// most `timeout` for the return on the application's URL scheme and checks it.
class ServerOAuth {
public:
    static constexpr const char *kCallbackScheme = "zid.urazavuvuz.ezoduvi";
    static constexpr Duration kDefaultTimeout = std::chrono::seconds(180);

    // `random` gives `n` bytes from a secure source; `clock` must outlive the flow.
    using RandomSource = std::function<QByteArray(qsizetype n)>;

    ServerOAuth(QUrl baseUri, std::shared_ptr<WebAuthenticator> authenticator, RandomSource random,
                Clock *clock, Duration timeout = kDefaultTimeout);

    const QUrl &baseUri() const { return m_baseUri; }
    WebAuthenticator *authenticator() const { return m_authenticator.get(); }
    Duration timeout() const { return m_timeout; }

    // "Apple" for "apple", "Google" for anything else.
    static QString displayName(const QString &provider);

    // Runs the browser sign-in for "google" or "apple" and gives the grant to exchange.
    // Fails with ZidurezException (unknown provider) or GoogleSignInException.
    QCoro::Task<MobileGrant> authorize(QString provider);
    // The browser's start page for a provider, challenge and state.
    QUrl startAddress(const QString &provider, const QString &challenge,
                      const QString &state) const;
    // Checks the return address; gives the grant or throws GoogleSignInException.
    static MobileGrant parseCallback(const QUrl &uri, const QString &provider,
                                     const QString &state, const QString &verifier);
    // The exception for a server error code of the return.
    static GoogleSignInException serverError(const QString &error, const QString &provider);
    // base64url (no padding) of the SHA-256 of the verifier's ASCII bytes.
    static QString challengeFor(const QString &verifier);
    // 32 secure random bytes as base64url without padding: 43 characters.
    QString token() const;

private:
    QUrl m_baseUri;
    std::shared_ptr<WebAuthenticator> m_authenticator;
    RandomSource m_random;
    Clock *m_clock;
    Duration m_timeout;
};

} // namespace zidurez
