/*
 * Sends method calls to the library and reads the loosely typed values that travel with them.
 * callChannel starts a coroutine that waits for the reply and then hands it to the caller's
 * callback. The readers answer a missing or mistyped value with a fixed default, so callers need
 * no error path.
 */
#include "host/host_channels.h"

#include "engine/method_channel.h"

#include <qcoro/qcorotask.h>

namespace zidurez::host {

using zengine::MethodCall;
using zengine::MethodResult;
using zengine::Value;
using zengine::ValueMap;

const Value *mapEntry(const Value &map, const char *key)
{
    if (!map.isMap()) {
        return nullptr;
    }
    return map.toMap().find(QString::fromLatin1(key));
}

qint64 viewIdArgument(const MethodCall &call)
{
    if (!call.arguments) {
        return 0;
    }
    const Value *id = mapEntry(*call.arguments, "viewId");
    return id && id->isInt() ? id->toInt() : 0;
}

Value frameValue(const QRect &frame)
{
    return Value(ValueMap{{Value("x"), Value(double(frame.x()))},
                          {Value("y"), Value(double(frame.y()))},
                          {Value("w"), Value(double(frame.width()))},
                          {Value("h"), Value(double(frame.height()))}});
}

bool readCloseAnswer(const MethodResult &result)
{
    // A success may carry no value, so value() is tested before it is dereferenced. Only a plain
    // false refuses the close.
    if (result.isSuccess() && result.value() && result.value()->isBool()) {
        return result.value()->toBool();
    }
    return true;
}

namespace {

// Parameters are taken by value because the coroutine outlives its caller: its frame holds them
// until the reply comes.
QCoro::Task<> runCall(QPointer<zengine::BinaryMessenger> messenger, QString channel, QString method,
                      std::optional<Value> arguments, std::function<void(MethodResult)> done)
{
    QCoro::Task<MethodResult> call = zengine::MethodChannel::invoke(messenger, channel, method, arguments);
    const MethodResult result = co_await std::move(call);
    if (!done) {
        co_return;
    }
    // Nobody awaits this task, so an exception from the callback is logged here.
    try {
        done(result);
    } catch (const std::exception &error) {
        qWarning("Zidurez host: handling the answer to %s failed: %s", qPrintable(method), error.what());
    }
}

} // namespace

void callChannel(QPointer<zengine::BinaryMessenger> messenger, QString channel, QString method,
                 std::optional<Value> arguments, std::function<void(MethodResult)> done)
{
    // The task frees itself when the reply has been handled.
    runCall(std::move(messenger), std::move(channel), std::move(method), std::move(arguments), std::move(done));
}

} // namespace zidurez::host
