/*
 * Carries method calls over a named binary channel in both directions, using the standard method
 * codec. For incoming calls, install() registers a closure that decodes the message, runs a
 * synchronous or asynchronous handler and encodes its result as the reply. For outgoing calls,
 * invoke() encodes the call, awaits the reply and decodes it. Exceptions thrown by a handler
 * travel back as results rather than escaping into the messenger.
 */
#include "engine/method_channel.h"

#include "engine/standard_message_codec.h"

#include <QDebug>

#include <exception>

namespace zengine {

namespace {

// The first matching catch wins, so the specific types must stay ahead of std::exception to keep
// their own code, message and details or the not-implemented answer.
MethodResult failureResult(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const PlatformError &error) {
        return MethodResult::error(error.code(), error.message(), error.details());
    } catch (const NotImplementedError &) {
        return MethodResult::notImplemented();
    } catch (const std::exception &error) {
        return MethodResult::error(QStringLiteral("error"), QString::fromUtf8(error.what()));
    } catch (...) {
        return MethodResult::error(QStringLiteral("error"), QStringLiteral("Unknown failure."));
    }
}

void answer(const ReplySender &reply, const MethodResult &result)
{
    reply(StandardMethodCodec::encodeResult(result));
}

// Runs an asynchronous handler to its end and answers with its result. Everything it needs is
// held by value in the coroutine frame.
QCoro::Task<> runAsyncHandler(MethodChannel::AsyncHandler handler, MethodCall call, ReplySender reply)
{
    MethodResult result;
    std::exception_ptr failure;
    try {
        auto handling = handler(std::move(call));
        result = co_await std::move(handling);
    } catch (...) {
        failure = std::current_exception();
    }
    // Answering outside the try block means that a throw while encoding or sending cannot lead to
    // a second reply.
    answer(reply, failure ? failureResult(failure) : result);
}

} // namespace

MethodChannel::MethodChannel(BinaryMessenger *messenger, QString name)
    : m_messenger(messenger), m_name(std::move(name))
{
}

MethodChannel::~MethodChannel()
{
    clearMethodCallHandler();
}

void MethodChannel::clearMethodCallHandler()
{
    // A registration of 0 means that no handler is installed, so calling this repeatedly, or from
    // the destructor after an explicit clear, does nothing.
    if (m_messenger && m_registration != 0) {
        m_messenger->removeMessageHandler(m_name, m_registration);
    }
    m_registration = 0;
}

void MethodChannel::install(std::variant<SyncHandler, AsyncHandler> handler)
{
    // The old handler goes first, so installing an empty one amounts to clearing the channel.
    clearMethodCallHandler();
    if (!m_messenger) {
        return;
    }
    const bool empty = std::visit([](const auto &h) { return !h; }, handler);
    if (empty) {
        return;
    }
    // The closure owns the handler and does not capture the channel object, so a call in progress
    // does not depend on that object's lifetime.
    m_registration = m_messenger->setMessageHandler(
        m_name, [handler = std::move(handler)](const QByteArray &message, ReplySender reply) {
            MethodCall call;
            try {
                call = StandardMethodCodec::decodeMethodCall(message);
            } catch (const CodecError &error) {
                // A message that cannot be decoded is still answered, and the handler never sees
                // it.
                answer(reply, MethodResult::error(QStringLiteral("malformed"), error.message()));
                return;
            }
            if (const auto *sync = std::get_if<SyncHandler>(&handler)) {
                MethodResult result;
                try {
                    result = (*sync)(call);
                } catch (...) {
                    result = failureResult(std::current_exception());
                }
                answer(reply, result);
                return;
            }
            // The task finishes on its own; its frame owns copies of all it uses.
            runAsyncHandler(std::get<AsyncHandler>(handler), std::move(call), std::move(reply));
        });
}

QCoro::Task<MethodResult> MethodChannel::invokeMethod(QString method,
                                                      std::optional<Value> arguments) const
{
    return invoke(m_messenger, m_name, std::move(method), std::move(arguments));
}

// Takes everything by value and uses no channel object, because the coroutine may still be
// suspended after the MethodChannel that started it is gone. Without a messenger the caller gets
// the not-implemented result instead of an exception.
QCoro::Task<MethodResult> MethodChannel::invoke(QPointer<BinaryMessenger> messenger, QString channel,
                                                QString method, std::optional<Value> arguments)
{
    if (!messenger) {
        co_return MethodResult::notImplemented();
    }
    const QByteArray message = StandardMethodCodec::encodeMethodCall(MethodCall{method, std::move(arguments)});
    auto sending = messenger->send(channel, message);
    const std::optional<QByteArray> reply = co_await std::move(sending);
    try {
        co_return StandardMethodCodec::decodeResult(reply);
    } catch (const CodecError &error) {
        co_return MethodResult::error(QStringLiteral("malformed"), error.message());
    }
}

} // namespace zengine
