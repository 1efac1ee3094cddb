#pragma once

#include "host/host_channels.h"
#include "host/window_chrome.h"

#include "engine/method_channel.h"
#include "engine/pending_reply.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace zidurez::host {

// A web sign-in session of the operating system: shows the page and completes with the address
// the server finally sent the browser to, or with an error.
class WebAuthSession {
public:
    struct Outcome {
        std::optional<QString> callbackUrl;
        bool cancelledByUser = false;
        QString error;
    };
    using Completion = std::function<void(Outcome outcome)>;

    virtual ~WebAuthSession() = default;
    // False when the session cannot start. The completion runs at most once, on the event loop.
    virtual bool start(const QUrl &url, const QString &callbackScheme, Completion completion) = 0;
    virtual void cancel() = 0;
    // Whether the session has put something on screen (its watchdog's test).
    virtual bool shown() const = 0;
};

// Makes the platform's session; null when the platform has none (the browser is used at once).
using WebAuthSessionFactory = std::function<std::unique_ptr<WebAuthSession>()>;

// The "web_auth" channel: runs one sign-in attempt at a time, in the system's session when there
// is one, else (or when it fails or shows nothing in time) in the default browser, whose return
// comes back through the application's URL scheme.
class WebAuth : public QObject {
    Q_OBJECT

public:
    WebAuth(zengine::BinaryMessenger *messenger, LinkOpener openBrowser, WebAuthSessionFactory sessions,
            HostTimings timings, QObject *parent = nullptr);
    ~WebAuth() override;

    bool hasPending() const { return m_pending.has_value(); }
    bool inBrowser() const { return m_inBrowser; }
    qint64 attempt() const { return m_attempt; }

    // Ends the current attempt, answering the pending call (when there is one) with `result`.
    void finishAttempt(const zengine::MethodResult &result, const QString &reason);

private:
    static QCoro::Task<zengine::MethodResult> handle(QPointer<WebAuth> self, zengine::MethodCall call);
    static QCoro::Task<zengine::MethodResult> awaitOutcome(std::shared_ptr<zengine::PendingReply> pending);
    std::optional<std::shared_ptr<zengine::PendingReply>> startAttempt(const zengine::MethodCall &call);
    void onSessionCompleted(qint64 attempt, WebAuthSession::Outcome outcome);
    void checkPresented(qint64 attempt);
    void openInBrowser(qint64 attempt);

    std::unique_ptr<zengine::MethodChannel> m_channel;
    LinkOpener m_openBrowser;
    WebAuthSessionFactory m_sessions;
    HostTimings m_timings;
    std::unique_ptr<WebAuthSession> m_session;
    std::optional<zengine::ReplySender> m_pending;
    qint64 m_attempt = 0;
    std::optional<QUrl> m_url;
    bool m_inBrowser = false;
};

// Writes a sign-in event to the host's log. Addresses never go there: a returned address may carry
// a sign-in code.
void logWebAuth(const QString &text);

// Whether a URL text is a sign-in return: the application's scheme (in any case) and exactly the
// host "auth", judged on the text as it came, not on a normalised form.
bool isSignInReturn(const QString &text);

} // namespace zidurez::host
