/*
 * Sends window requests to the host over a method channel and hands the host's notices to one
 * installed handler, converted to QVariant. Drag and zoom drop their task and ignore the answer,
 * while the full-screen query awaits it and maps it to a value, to none or to an exception. The
 * fake at the end keeps the same interface in memory: it records calls, answers as scripted and
 * calls the handler directly.
 */
#include "app/platform/window_bridge.h"

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

#include <QVariantMap>

namespace zidurez {

namespace {

// The arguments are taken by value because the callers drop the task at once: the coroutine frame
// has to own what it uses while it is suspended.
QCoro::Task<> sendRequest(QPointer<zengine::BinaryMessenger> messenger, QString method, qint64 viewId) {
    const zengine::Value arguments(zengine::ValueMap{{zengine::Value("viewId"), zengine::Value(viewId)}});
    QCoro::Task<zengine::MethodResult> call = zengine::MethodChannel::invoke(
        messenger, QString::fromLatin1(ChannelWindowBridge::kChannel), method, arguments);
    // Moving and zooming are conveniences: whatever the host answers, there is nothing to do.
    co_await std::move(call);
}

} // namespace

ChannelWindowBridge::ChannelWindowBridge(zengine::BinaryMessenger* messenger) : m_messenger(messenger) {}

ChannelWindowBridge::~ChannelWindowBridge() = default;

void ChannelWindowBridge::startDrag(qint64 viewId) {
    sendRequest(m_messenger, QStringLiteral("startDrag"), viewId);
}

void ChannelWindowBridge::zoom(qint64 viewId) { sendRequest(m_messenger, QStringLiteral("zoom"), viewId); }

QCoro::Task<std::optional<bool>> ChannelWindowBridge::isFullScreen(qint64 viewId) {
    const zengine::Value arguments(zengine::ValueMap{{zengine::Value("viewId"), zengine::Value(viewId)}});
    QCoro::Task<zengine::MethodResult> call = zengine::MethodChannel::invoke(
        m_messenger, QString::fromLatin1(kChannel), QStringLiteral("isFullScreen"), arguments);
    // Nothing after this await reads a member, only the result held in the coroutine frame.
    const zengine::MethodResult result = co_await std::move(call);
    if (result.isNotImplemented()) throw WindowBridgeMissing();
    if (result.isError()) throw WindowBridgePlatformError(result.errorCode().toStdString());
    // An answer that is absent or not a boolean counts as none, not as false.
    if (!result.value() || !result.value()->isBool()) co_return std::nullopt;
    co_return result.value()->toBool();
}

void ChannelWindowBridge::setHandler(Handler handler) {
    if (!handler) {
        m_channel.reset();
        return;
    }
    // A second handler reuses the channel object and only replaces the callback.
    if (!m_channel) m_channel = std::make_unique<zengine::MethodChannel>(m_messenger, QString::fromLatin1(kChannel));
    m_channel->setMethodCallHandler([handler = std::move(handler)](const zengine::MethodCall& call) {
        handler(call.method, call.arguments ? toVariant(*call.arguments) : QVariant());
        return zengine::MethodResult::success();
    });
}

QVariant ChannelWindowBridge::toVariant(const zengine::Value& value) {
    switch (value.type()) {
    case zengine::Value::Type::Null: return {};
    case zengine::Value::Type::Bool: return value.toBool();
    // Both integer widths come out as qlonglong, so a handler sees one integer type.
    case zengine::Value::Type::Int32:
    case zengine::Value::Type::Int64: return QVariant::fromValue<qlonglong>(value.toInt());
    case zengine::Value::Type::Double: return value.toDouble();
    case zengine::Value::Type::String: return value.toString();
    case zengine::Value::Type::Bytes: return value.toBytes();
    case zengine::Value::Type::List: {
        QVariantList list;
        for (const zengine::Value& item : value.toList()) list.append(toVariant(item));
        return list;
    }
    case zengine::Value::Type::Map: {
        QVariantMap map;
        // Entries whose key is not text are dropped, since QVariantMap has only string keys;
        // values convert recursively.
        for (const auto& [key, item] : value.toMap())
            if (key.isString()) map.insert(key.toString(), toVariant(item));
        return map;
    }
    }
    return {};
}

void FakeWindowBridge::startDrag(qint64 viewId) { calls.append({QStringLiteral("startDrag"), viewId}); }

void FakeWindowBridge::zoom(qint64 viewId) { calls.append({QStringLiteral("zoom"), viewId}); }

QCoro::Task<std::optional<bool>> FakeWindowBridge::isFullScreen(qint64 viewId) {
    // Recorded before answering, so a query scripted to throw is counted too.
    calls.append({QStringLiteral("isFullScreen"), viewId});
    switch (m_answer) {
    case Answer::value: co_return m_value;
    case Answer::none: co_return std::nullopt;
    case Answer::missing: throw WindowBridgeMissing();
    case Answer::platformError: throw WindowBridgePlatformError("refused");
    case Answer::otherError: throw std::logic_error("unexpected");
    }
    co_return std::nullopt;
}

void FakeWindowBridge::setHandler(Handler handler) {
    // Removing the handler does not count as an install.
    if (handler) ++m_installs;
    m_handler = std::move(handler);
}

void FakeWindowBridge::setFullScreenAnswer(Answer answer, bool value) {
    m_answer = answer;
    m_value = value;
}

bool FakeWindowBridge::deliver(const QString& method, const QVariant& arguments) {
    if (!m_handler) return false;
    m_handler(method, arguments);
    return true;
}

} // namespace zidurez
