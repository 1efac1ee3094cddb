#pragma once

#include "engine/binary_messenger.h"
#include "engine/method_codec.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <type_traits>
#include <variant>

namespace zengine {

// A named channel of method calls over a messenger, with the standard method codec.
//
// A handler answers each call with a MethodResult, either at once or as a coroutine. A handler
// that throws answers an error with the code "error"; a call that cannot be decoded is answered
// with the code "malformed". The channel removes its handler when it is destroyed, unless
// another handler has been installed on the same name since.
class MethodChannel {
public:
    using SyncHandler = std::function<MethodResult(const MethodCall &call)>;
    using AsyncHandler = std::function<QCoro::Task<MethodResult>(MethodCall call)>;

    MethodChannel(BinaryMessenger *messenger, QString name);
    ~MethodChannel();
    MethodChannel(const MethodChannel &) = delete;
    MethodChannel &operator=(const MethodChannel &) = delete;

    const QString &name() const { return m_name; }
    BinaryMessenger *messenger() const { return m_messenger; }

    // Calls the method on the other side. Completes with its result; a reply that cannot be
    // decoded gives an error result with the code "malformed".
    QCoro::Task<MethodResult> invokeMethod(QString method,
                                           std::optional<Value> arguments = std::nullopt) const;

    // Accepts a SyncHandler-like or an AsyncHandler-like callable; an empty handler removes it.
    template <typename F> void setMethodCallHandler(F handler)
    {
        if constexpr (std::is_same_v<std::decay_t<F>, std::nullptr_t>) {
            clearMethodCallHandler();
        } else {
            using R = std::invoke_result_t<F &, MethodCall>;
            if constexpr (std::is_same_v<R, QCoro::Task<MethodResult>>) {
                install(AsyncHandler(std::move(handler)));
            } else {
                static_assert(std::is_convertible_v<R, MethodResult>,
                              "a method call handler answers a MethodResult");
                install(SyncHandler(std::move(handler)));
            }
        }
    }
    void clearMethodCallHandler();

    // The coroutine behind invokeMethod, usable without a channel object.
    static QCoro::Task<MethodResult> invoke(QPointer<BinaryMessenger> messenger, QString channel,
                                            QString method, std::optional<Value> arguments);

private:
    void install(std::variant<SyncHandler, AsyncHandler> handler);

    QPointer<BinaryMessenger> m_messenger;
    QString m_name;
    quint64 m_registration = 0;
};

} // namespace zengine
