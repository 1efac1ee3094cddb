/*
 * Carries browser sign-in requests to the host over a method channel and turns its replies into a
 * link, no link or a localised exception. authenticate passes failures on to its caller, while
 * cancel and nativeAppleAvailable absorb theirs, so callers need no error handling for those two.
 */
#include "app/platform/web_authenticator.h"

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

#include <QCoreApplication>

namespace zidurez {

using zengine::MethodChannel;
using zengine::MethodResult;
using zengine::Value;
using zengine::ValueMap;

PlatformWebAuthenticator::PlatformWebAuthenticator(zengine::BinaryMessenger *messenger)
    : m_messenger(messenger) {}

QCoro::Task<std::optional<QUrl>> PlatformWebAuthenticator::authenticate(QUrl url,
                                                                        QString callbackScheme) {
    ValueMap args;
    // Sent percent-encoded, so a space in the address travels as %20 and the host gets plain
    // ASCII.
    args.insert(Value("url"), Value(url.toString(QUrl::FullyEncoded)));
    args.insert(Value("callbackScheme"), Value(callbackScheme));
    auto answer = MethodChannel::invoke(m_messenger, QString::fromLatin1(kChannel),
                                        QStringLiteral("authenticate"), Value(args));
    const MethodResult result = co_await std::move(answer);
    if (result.isNotImplemented())
        throw WebAuthException(QCoreApplication::translate(
            "WebAuthenticator", "Browser sign-in isn’t available on this device."));
    if (result.isError()) {
        // The one error code with a message of its own; the others share the general one below.
        if (result.errorCode() == u"busy")
            throw WebAuthException(QCoreApplication::translate(
                "WebAuthenticator",
                "A sign-in is already in progress. Finish or close it before trying again."));
        throw WebAuthException(QCoreApplication::translate(
            "WebAuthenticator", "Couldn’t open the sign-in window. Try again."));
    }
    if (!result.value() || result.value()->isNull())
        co_return std::nullopt;
    // A reply that is not text becomes an empty address, which is invalid and so ends in the same
    // error as malformed text.
    const QUrl returned = result.value()->isString()
                              ? QUrl(result.value()->toString(), QUrl::StrictMode)
                              : QUrl();
    if (!returned.isValid() || returned.isRelative())
        throw WebAuthException(QCoreApplication::translate(
            "WebAuthenticator", "The sign-in response isn’t valid."));
    co_return returned;
}

QCoro::Task<> PlatformWebAuthenticator::cancel() {
    try {
        auto answer = MethodChannel::invoke(m_messenger, QString::fromLatin1(kChannel),
                                            QStringLiteral("cancel"), std::nullopt);
        co_await std::move(answer);
    } catch (...) {
        // Giving up on a sign-in must always be possible; the host's answer does not matter.
    }
}

QCoro::Task<bool> PlatformWebAuthenticator::nativeAppleAvailable(
    QPointer<zengine::BinaryMessenger> messenger) {
    try {
        auto answer = MethodChannel::invoke(messenger, QString::fromLatin1(kChannel),
                                            QStringLiteral("nativeAppleAvailable"), std::nullopt);
        const MethodResult result = co_await std::move(answer);
        // The type is checked before the value is read, so a successful reply holding the text
        // "true" still gives false.
        if (!result.isSuccess() || !result.value() || !result.value()->isBool())
            co_return false;
        co_return result.value()->toBool();
    } catch (...) {
        co_return false;
    }
}

} // namespace zidurez
