#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>

namespace zengine {
class BinaryMessenger;
}

namespace zidurez {

// The failure of a browser sign-in attempt; its message is localised and shown as it stands.
class WebAuthException : public std::exception {
public:
    explicit WebAuthException(QString message)
        : m_message(std::move(message)), m_what(m_message.toStdString()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

// The result of native Sign in with Apple.
struct AppleCredential {
    QString identityToken;
    std::optional<QString> authorizationCode;
    std::optional<QString> givenName;
    std::optional<QString> familyName;
};

// Runs a sign-in in the operating system's browser session.
class WebAuthenticator {
public:
    virtual ~WebAuthenticator() = default;
    // Opens `url` and gives the address through which the browser came back on `callbackScheme`,
    // or none when the user closed the sign-in without finishing it. Fails with WebAuthException.
    virtual QCoro::Task<std::optional<QUrl>> authenticate(QUrl url, QString callbackScheme) = 0;
    // Ends a running attempt; never fails.
    virtual QCoro::Task<> cancel() = 0;
};

// The web authenticator over the host's web sign-in channel.
class PlatformWebAuthenticator final : public WebAuthenticator {
public:
    static constexpr const char *kChannel = "zid.urazavuvuz.ezoduvi/web_auth";

    explicit PlatformWebAuthenticator(zengine::BinaryMessenger *messenger);

    QCoro::Task<std::optional<QUrl>> authenticate(QUrl url, QString callbackScheme) override;
    QCoro::Task<> cancel() override;

    // Whether the host offers native Sign in with Apple; false when it answers nothing or fails.
    static QCoro::Task<bool> nativeAppleAvailable(QPointer<zengine::BinaryMessenger> messenger);

private:
    QPointer<zengine::BinaryMessenger> m_messenger;
};

} // namespace zidurez
