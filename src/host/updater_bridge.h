#pragma once

#include "engine/method_channel.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zidurez::host {

// What an updater framework reports about itself.
struct UpdaterProperties {
    bool canCheck = false;
    bool sessionInProgress = false;
    bool automaticChecks = false;
    bool automaticDownloads = false;
    std::optional<qint64> lastCheckMs; // milliseconds since 1970-01-01 UTC
    std::optional<QString> feedUrl;
};

// A software-update framework the host can drive. This platform ships none; the bridge then reports
// that no updater is available.
class UpdaterBackend {
public:
    virtual ~UpdaterBackend() = default;
    virtual UpdaterProperties properties() const = 0;
    // Runs the framework's own user-initiated check and its windows.
    virtual void checkForUpdates() = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool enabled) = 0;
};

// The updater framework of this platform, or null when there is none.
std::unique_ptr<UpdaterBackend> makePlatformUpdaterBackend();

// The "updater" channel: status, a check on request, automatic downloads, and the results of the
// updater's sessions sent to the library as "event".
class UpdaterBridge : public QObject {
    Q_OBJECT

public:
    explicit UpdaterBridge(std::unique_ptr<UpdaterBackend> backend, QObject *parent = nullptr);
    ~UpdaterBridge() override;

    bool available() const { return m_backend != nullptr; }
    void attachUpdaterChannel(zengine::BinaryMessenger *messenger);

    zengine::Value updaterStatus() const;
    void sendUpdaterEvent(zengine::ValueMap event);

    // What the backend reports, as events.
    void updateFound(const QString &version);
    void noUpdateFound();
    void updateAborted(const QString &message);
    void updateReadyOnQuit(const QString &version);

signals:
    // A user-initiated check is starting: the application comes to the front for its windows.
    void activationRequested();

private:
    zengine::MethodResult handleUpdaterCall(const zengine::MethodCall &call);

    std::unique_ptr<UpdaterBackend> m_backend;
    std::vector<std::unique_ptr<zengine::MethodChannel>> m_channels;
    zengine::ValueMap m_lastResult;
};

} // namespace zidurez::host
