/*
 * Turns window requests into method calls on one named channel and turns the host's replies back
 * into plain results. Outgoing calls go through a shared coroutine that reduces a failed or empty
 * reply to a null Value, so the callers need only one fallback path. Calls from the host take the
 * opposite way, through a channel object that exists only while a handler is set. Outgoing calls
 * do not use that object, so they work without a handler.
 */
#include "app/windows/window_platform.h"

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

namespace zidurez {

namespace {

using zengine::Value;
using zengine::ValueMap;

// The host's answer, or null when no host handles the channel or the host failed the call.
QCoro::Task<Value> invokeWindows(QPointer<zengine::BinaryMessenger> messenger, QString method,
                                 std::optional<Value> arguments)
{
    QCoro::Task<zengine::MethodResult> call = zengine::MethodChannel::invoke(
        messenger, QString::fromLatin1(ChannelWindowPlatform::kChannel), method, std::move(arguments));
    const zengine::MethodResult result = co_await std::move(call);
    if (!result.isSuccess() || !result.value()) co_return Value();
    Value value = *result.value();
    co_return value;
}

// The handler is taken by value, so the coroutine's own copy stays alive across the wait even if
// setHandler() replaces the installed one meanwhile.
QCoro::Task<zengine::MethodResult> answerHost(WindowPlatform::Handler handler, zengine::MethodCall call)
{
    const ValueMap arguments = call.argumentMap();
    QCoro::Task<Value> answer = handler(call.method, arguments);
    const Value value = co_await std::move(answer);
    co_return zengine::MethodResult::success(value);
}

} // namespace

ChannelWindowPlatform::ChannelWindowPlatform(zengine::BinaryMessenger *messenger) : m_messenger(messenger) {}

// Defined here because the header only declares MethodChannel, and the unique_ptr needs the full
// type to delete it.
ChannelWindowPlatform::~ChannelWindowPlatform() = default;

QCoro::Task<bool> ChannelWindowPlatform::multiViewSupported()
{
    QCoro::Task<Value> call = invokeWindows(m_messenger, QStringLiteral("capabilities"), std::nullopt);
    const Value reply = co_await std::move(call);
    // The pointer leads into the reply's map, so the reply must stay a local until the end. A
    // reply of {"multiView": true} gives true; a missing key or the integer 1 gives false.
    const Value *multiView = reply.isMap() ? reply.toMap().find(QStringLiteral("multiView")) : nullptr;
    co_return multiView && multiView->isBool() && multiView->toBool();
}

QCoro::Task<std::optional<WindowFrame>> ChannelWindowPlatform::setup(qint64 viewId, bool activate, bool atMouse,
                                                                     std::optional<WindowFrame> frame)
{
    ValueMap arguments{{Value("viewId"), Value(viewId)}};
    // Without a frame the key is left out rather than sent as null.
    if (frame) arguments.insert(Value("frame"), frame->toValue());
    arguments.insert(Value("atMouse"), Value(atMouse));
    arguments.insert(Value("activate"), Value(activate));
    QCoro::Task<Value> call = invokeWindows(m_messenger, QStringLiteral("setup"), Value(std::move(arguments)));
    const Value reply = co_await std::move(call);
    co_return WindowFrame::fromValue(reply);
}

QCoro::Task<> ChannelWindowPlatform::activate(qint64 viewId)
{
    QCoro::Task<Value> call =
        invokeWindows(m_messenger, QStringLiteral("activate"), Value(ValueMap{{Value("viewId"), Value(viewId)}}));
    co_await std::move(call);
}

QCoro::Task<> ChannelWindowPlatform::closeMain()
{
    QCoro::Task<Value> call = invokeWindows(m_messenger, QStringLiteral("closeMain"), Value(ValueMap{}));
    co_await std::move(call);
}

void ChannelWindowPlatform::setHandler(Handler handler)
{
    if (!handler) {
        m_channel.reset();
        return;
    }
    // With the messenger gone there is nothing to listen on, and the new handler is dropped.
    if (!m_messenger) return;
    // A later handler reuses the channel made for the first one.
    if (!m_channel) m_channel = std::make_unique<zengine::MethodChannel>(m_messenger, QString::fromLatin1(kChannel));
    m_channel->setMethodCallHandler(
        [handler = std::move(handler)](zengine::MethodCall call) { return answerHost(handler, std::move(call)); });
}

} // namespace zidurez
