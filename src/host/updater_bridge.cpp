/*
 * Answers method calls on the updater channel from the backend's state and pushes the backend's
 * reports back as "event" messages. The four report methods funnel into sendUpdaterEvent, which
 * keeps the report and sends it to the attached messengers, so a status call made later still
 * carries it. With no backend, as on this platform, status says so and the commands answer false.
 */
#include "host/updater_bridge.h"

#include "host/host_channels.h"

namespace zidurez::host {

using zengine::MethodCall;
using zengine::MethodResult;
using zengine::Value;
using zengine::ValueMap;

std::unique_ptr<UpdaterBackend> makePlatformUpdaterBackend()
{
    // Updates come through the system's package manager here.
    return nullptr;
}

UpdaterBridge::UpdaterBridge(std::unique_ptr<UpdaterBackend> backend, QObject *parent)
    : QObject(parent), m_backend(std::move(backend))
{
}

UpdaterBridge::~UpdaterBridge() = default;

void UpdaterBridge::attachUpdaterChannel(zengine::BinaryMessenger *messenger)
{
    auto channel = std::make_unique<zengine::MethodChannel>(messenger, kUpdaterChannel);
    // A call that arrives after the bridge is gone finds a null pointer here and gets an empty
    // success.
    QPointer<UpdaterBridge> self = this;
    channel->setMethodCallHandler([self](const MethodCall &call) {
        return self ? self->handleUpdaterCall(call) : MethodResult::success(Value());
    });
    m_channels.push_back(std::move(channel));
}

Value UpdaterBridge::updaterStatus() const
{
    ValueMap status;
    status.insert(Value("available"), Value(m_backend != nullptr));
    // Without a backend the map holds just "available": false.
    if (!m_backend) {
        return Value(status);
    }
    const UpdaterProperties p = m_backend->properties();
    status.insert(Value("canCheck"), Value(p.canCheck));
    status.insert(Value("sessionInProgress"), Value(p.sessionInProgress));
    status.insert(Value("automaticChecks"), Value(p.automaticChecks));
    status.insert(Value("automaticDownloads"), Value(p.automaticDownloads));
    // An unset time or feed address leaves its key out of the map, rather than sending null.
    if (p.lastCheckMs) {
        status.insert(Value("lastCheck"), Value(std::int64_t(*p.lastCheckMs)));
    }
    if (p.feedUrl) {
        status.insert(Value("feedUrl"), Value(*p.feedUrl));
    }
    // After updateFound("2.1"), for example, status also holds "result": "found" and "version":
    // "2.1".
    for (const auto &[key, value] : m_lastResult) {
        status.insert(key, value);
    }
    return Value(status);
}

void UpdaterBridge::sendUpdaterEvent(ValueMap event)
{
    // Replaced whole, so the version of an earlier "found" does not linger beside a later
    // "upToDate". It is kept even when no channel is attached yet.
    m_lastResult = event;
    for (const auto &channel : m_channels) {
        callChannel(channel->messenger(), kUpdaterChannel, QStringLiteral("event"), Value(event));
    }
}

void UpdaterBridge::updateFound(const QString &version)
{
    sendUpdaterEvent(ValueMap{{Value("result"), Value("found")}, {Value("version"), Value(version)}});
}

void UpdaterBridge::noUpdateFound()
{
    sendUpdaterEvent(ValueMap{{Value("result"), Value("upToDate")}});
}

void UpdaterBridge::updateAborted(const QString &message)
{
    sendUpdaterEvent(ValueMap{{Value("result"), Value("error")}, {Value("message"), Value(message)}});
}

void UpdaterBridge::updateReadyOnQuit(const QString &version)
{
    sendUpdaterEvent(ValueMap{{Value("result"), Value("readyOnQuit")}, {Value("version"), Value(version)}});
}

MethodResult UpdaterBridge::handleUpdaterCall(const MethodCall &call)
{
    if (call.method == QLatin1String("status")) {
        return MethodResult::success(updaterStatus());
    }
    if (call.method == QLatin1String("checkForUpdates")) {
        if (!m_backend) {
            return MethodResult::success(Value(false));
        }
        // Emitted before the backend starts, so directly connected slots have run before its
        // windows can open.
        emit activationRequested();
        m_backend->checkForUpdates();
        return MethodResult::success(Value(true));
    }
    if (call.method == QLatin1String("setAutomaticallyDownloadsUpdates")) {
        // A missing or non-boolean argument leaves the setting untouched.
        if (!m_backend || !call.arguments || !call.arguments->isBool()) {
            return MethodResult::success(Value(false));
        }
        m_backend->setAutomaticallyDownloadsUpdates(call.arguments->toBool());
        return MethodResult::success(Value(true));
    }
    return MethodResult::notImplemented();
}

} // namespace zidurez::host
