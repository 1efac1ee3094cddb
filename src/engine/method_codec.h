#pragma once

#include "engine/encodable_value.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

namespace zengine {

// One call of a method channel: the method name and its argument, which may be absent.
struct MethodCall {
    QString method;
    std::optional<Value> arguments;

    // The argument map, or an empty map when the argument is absent or not a map.
    const ValueMap &argumentMap() const;
};

// The outcome of a method call: a success with an optional value, an error with a code, an optional
// message and optional details, or "not implemented" (no handler, or the handler does not know the
// method).
class MethodResult {
public:
    enum class Kind { Success, Error, NotImplemented };

    static MethodResult success(std::optional<Value> value = std::nullopt);
    static MethodResult error(QString code, std::optional<QString> message = std::nullopt,
                              std::optional<Value> details = std::nullopt);
    static MethodResult notImplemented();

    Kind kind() const { return m_kind; }
    bool isSuccess() const { return m_kind == Kind::Success; }
    bool isError() const { return m_kind == Kind::Error; }
    bool isNotImplemented() const { return m_kind == Kind::NotImplemented; }

    // The success value (absent for a success without a value and for the other kinds).
    const std::optional<Value> &value() const { return m_value; }
    const QString &errorCode() const { return m_code; }
    const std::optional<QString> &errorMessage() const { return m_message; }
    const std::optional<Value> &errorDetails() const { return m_details; }

    // The success value, null when absent; throws PlatformError or NotImplementedError otherwise.
    Value valueOrThrow() const;

    QString debugText() const;

private:
    Kind m_kind = Kind::NotImplemented;
    std::optional<Value> m_value;
    QString m_code;
    std::optional<QString> m_message;
    std::optional<Value> m_details;
};

// An error answer of the other side of a channel.
class PlatformError : public std::runtime_error {
public:
    PlatformError(QString code, std::optional<QString> message, std::optional<Value> details);
    const QString &code() const noexcept { return m_code; }
    const std::optional<QString> &message() const noexcept { return m_message; }
    const std::optional<Value> &details() const noexcept { return m_details; }

private:
    QString m_code;
    std::optional<QString> m_message;
    std::optional<Value> m_details;
};

// The other side has no handler for the channel, or its handler does not know the method.
class NotImplementedError : public std::runtime_error {
public:
    explicit NotImplementedError(const QString &method);
};

// Method calls and their results over the standard message codec.
//
// A call is the method name followed by the argument when there is one. A result is empty for
// "not implemented"; otherwise a leading 0 is a success followed by its value when there is one,
// and a leading 1 an error followed by the code, the message (or null) and the details when given.
class StandardMethodCodec {
public:
    static QByteArray encodeMethodCall(const MethodCall &call);
    static MethodCall decodeMethodCall(QByteArrayView bytes);

    static QByteArray encodeResult(const MethodResult &result);
    // An absent reply reads as "not implemented".
    static MethodResult decodeResult(const std::optional<QByteArray> &reply);
};

} // namespace zengine
