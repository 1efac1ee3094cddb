#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zengine {
class BinaryMessenger;
class MethodChannel;
class Value;
} // namespace zengine

namespace zidurez {

// No host answers window requests (for example a platform without window chrome).
class WindowBridgeMissing : public std::runtime_error {
public:
    WindowBridgeMissing() : std::runtime_error("no window handler") {}
};

// The platform refused or failed a window request.
class WindowBridgePlatformError : public std::runtime_error {
public:
    explicit WindowBridgePlatformError(const std::string& what) : std::runtime_error(what) {}
};

// The window chrome of the views: drag and zoom requests, the full-screen query, and the notices the
// platform sends back ("fullScreen" with {"viewId", "value"}). Views are named by their integer id.
class WindowBridge {
public:
    // Receives notices from the platform: the method name and its arguments.
    using Handler = std::function<void(const QString& method, const QVariant& arguments)>;

    virtual ~WindowBridge() = default;

    // Fire-and-forget requests; they never throw.
    virtual void startDrag(qint64 viewId) = 0;
    virtual void zoom(qint64 viewId) = 0;
    // True or false for a known view; none when no window is registered for the id. Throws
    // WindowBridgeMissing or WindowBridgePlatformError.
    virtual QCoro::Task<std::optional<bool>> isFullScreen(qint64 viewId) = 0;
    // Installs (or, with an empty handler, removes) the receiver of notices.
    virtual void setHandler(Handler handler) = 0;
};

// The bridge over the host's "window" channel, on the engine's application end: requests go to
// the host, which owns the windows, and its notices come back on the same channel.
class ChannelWindowBridge : public WindowBridge {
public:
    static constexpr const char* kChannel = "zid.urazavuvuz.ezoduvi/window";

    explicit ChannelWindowBridge(zengine::BinaryMessenger* messenger);
    ~ChannelWindowBridge() override;

    void startDrag(qint64 viewId) override;
    void zoom(qint64 viewId) override;
    QCoro::Task<std::optional<bool>> isFullScreen(qint64 viewId) override;
    void setHandler(Handler handler) override;

    // A channel value as the notice handler receives it (maps with text keys, lists, numbers, text).
    static QVariant toVariant(const zengine::Value& value);

private:
    QPointer<zengine::BinaryMessenger> m_messenger;
    std::unique_ptr<zengine::MethodChannel> m_channel;
};

// A scripted bridge for tests: records requests, answers the query as told, delivers notices.
class FakeWindowBridge : public WindowBridge {
public:
    enum class Answer { value, none, missing, platformError, otherError };

    struct Call {
        QString method;
        qint64 viewId;
    };

    void startDrag(qint64 viewId) override;
    void zoom(qint64 viewId) override;
    QCoro::Task<std::optional<bool>> isFullScreen(qint64 viewId) override;
    void setHandler(Handler handler) override;

    // How the next queries are answered.
    void setFullScreenAnswer(Answer answer, bool value = false);
    bool hasHandler() const { return static_cast<bool>(m_handler); }
    int handlerInstallCount() const { return m_installs; }
    // Sends a notice as the platform would; false when no handler is installed.
    bool deliver(const QString& method, const QVariant& arguments);

    QList<Call> calls;

private:
    Answer m_answer = Answer::missing;
    bool m_value = false;
    Handler m_handler;
    int m_installs = 0;
};

} // namespace zidurez
