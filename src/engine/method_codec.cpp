#include "engine/method_codec.h"

#include "engine/standard_message_codec.h"

namespace zengine {

namespace {

constexpr quint8 SuccessMark = 0;
constexpr quint8 ErrorMark = 1;

} // namespace

const ValueMap &MethodCall::argumentMap() const
{
    static const ValueMap empty;
    return arguments ? arguments->toMap() : empty;
}

MethodResult MethodResult::success(std::optional<Value> value)
{
    MethodResult result;
    result.m_kind = Kind::Success;
    result.m_value = std::move(value);
    return result;
}

MethodResult MethodResult::error(QString code, std::optional<QString> message,
                                 std::optional<Value> details)
{
    MethodResult result;
    result.m_kind = Kind::Error;
    result.m_code = std::move(code);
    result.m_message = std::move(message);
    result.m_details = std::move(details);
    return result;
}

MethodResult MethodResult::notImplemented()
{
    return MethodResult();
}

Value MethodResult::valueOrThrow() const
{
    switch (m_kind) {
    case Kind::Success:
        if (m_value) {
            return *m_value;
        }
        return Value();
    case Kind::Error:
        throw PlatformError(m_code, m_message, m_details);
    case Kind::NotImplemented:
        break;
    }
    throw NotImplementedError(QString());
}

QString MethodResult::debugText() const
{
    switch (m_kind) {
    case Kind::Success:
        return QStringLiteral("success(%1)").arg(m_value ? m_value->debugText() : QStringLiteral("absent"));
    case Kind::Error:
        return QStringLiteral("error(%1, %2, %3)")
            .arg(m_code, m_message.value_or(QStringLiteral("null")),
                 m_details ? m_details->debugText() : QStringLiteral("absent"));
    case Kind::NotImplemented:
        break;
    }
    return QStringLiteral("notImplemented");
}

PlatformError::PlatformError(QString code, std::optional<QString> message, std::optional<Value> details)
    : std::runtime_error((code + QStringLiteral(": ") + message.value_or(QString())).toStdString()),
      m_code(std::move(code)), m_message(std::move(message)), m_details(std::move(details))
{
}

NotImplementedError::NotImplementedError(const QString &method)
    : std::runtime_error(method.isEmpty() ? std::string("Method not implemented.")
                                          : ("Method not implemented: " + method.toStdString()))
{
}

QByteArray StandardMethodCodec::encodeMethodCall(const MethodCall &call)
{
    QByteArray out = StandardMessageCodec::encode(Value(call.method));
    if (call.arguments) {
        StandardMessageCodec::encodeTo(out, *call.arguments);
    }
    return out;
}

MethodCall StandardMethodCodec::decodeMethodCall(QByteArrayView bytes)
{
    ValueReader reader(bytes);
    const Value name = reader.readValue();
    if (!name.isString()) {
        throw CodecError(QStringLiteral("Malformed method call: the method name is not a string."));
    }
    MethodCall call{name.toString(), std::nullopt};
    if (!reader.atEnd()) {
        call.arguments = reader.readValue();
        reader.expectEnd();
    }
    return call;
}

QByteArray StandardMethodCodec::encodeResult(const MethodResult &result)
{
    QByteArray out;
    switch (result.kind()) {
    case MethodResult::Kind::NotImplemented:
        return out;
    case MethodResult::Kind::Success:
        out.append(static_cast<char>(SuccessMark));
        if (result.value()) {
            StandardMessageCodec::encodeTo(out, *result.value());
        }
        return out;
    case MethodResult::Kind::Error:
        out.append(static_cast<char>(ErrorMark));
        StandardMessageCodec::encodeTo(out, Value(result.errorCode()));
        StandardMessageCodec::encodeTo(out, result.errorMessage() ? Value(*result.errorMessage()) : Value());
        if (result.errorDetails()) {
            StandardMessageCodec::encodeTo(out, *result.errorDetails());
        }
        return out;
    }
    return out;
}

MethodResult StandardMethodCodec::decodeResult(const std::optional<QByteArray> &reply)
{
    if (!reply || reply->isEmpty()) {
        return MethodResult::notImplemented();
    }
    ValueReader reader(*reply);
    const quint8 mark = reader.readByte();
    if (mark == SuccessMark) {
        if (reader.atEnd()) {
            return MethodResult::success();
        }
        Value value = reader.readValue();
        reader.expectEnd();
        return MethodResult::success(std::move(value));
    }
    if (mark != ErrorMark) {
        throw CodecError(QStringLiteral("Malformed method result: unknown result kind %1.").arg(mark));
    }
    const Value code = reader.readValue();
    const Value message = reader.readValue();
    if (!code.isString() || !(message.isString() || message.isNull())) {
        throw CodecError(QStringLiteral("Malformed method result: the error code or message is not text."));
    }
    std::optional<Value> details;
    if (!reader.atEnd()) {
        details = reader.readValue();
        reader.expectEnd();
    }
    return MethodResult::error(code.toString(),
                               message.isNull() ? std::nullopt : std::optional<QString>(message.toString()),
                               std::move(details));
}

} // namespace zengine
