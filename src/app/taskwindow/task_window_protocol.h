#pragma once

// The conversation between the main window and its task windows: the channel names, the replies
// and their texts, the deep comparison of JSON values and the close time limit. Each task window
// runs an engine of its own, so everything crosses as JSON text over the multi-window service's
// channels.

#include "app/core/date_time.h"
#include "app/core/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zengine {
class BinaryMessenger;
class MethodResult;
} // namespace zengine

namespace zidurez {

class Clock;

// The window-lifecycle channel shared with the host: "closeSecondaries" and "shouldClose" come
// from the host; "closeNow", "activate" and "setTitle" go to it.
inline constexpr char kWindowLifeChannelName[] = "zid.urazavuvuz.ezoduvi/window_life";
// The main engine's hub handles this channel; every task window calls it.
inline constexpr char kTaskWindowHubChannel[] = "zidurez/window-hub";
// "zidurez/task-window/" followed by the window id: handled by that window's mirror.
QString taskWindowChannel(const QString &windowId);

inline constexpr Duration kTaskWindowPushDelay = std::chrono::milliseconds(40);
inline constexpr Duration kTaskWindowCloseLimit = std::chrono::seconds(8);
inline constexpr int kTaskWindowHelloAttempts = 20;
inline constexpr Duration kTaskWindowHelloPause = std::chrono::milliseconds(100);
inline constexpr Duration kTaskWindowQuiesceLimit = std::chrono::seconds(6);

// Maps equal when they hold the same keys (in any order) with deeply equal values; lists equal
// element by element; anything else by plain equality (a map never equals a list).
bool jsonDeepEquals(const Json &a, const Json &b);

// The answer, or true when it fails or takes longer than `limit` on `clock`: a silent window
// agrees to close.
QCoro::Task<bool> withCloseTimeout(Clock &clock, QCoro::Task<bool> answer, Duration limit = kTaskWindowCloseLimit);

// The hub's replies, with texts in the language of the moment.
namespace taskwindow {
Json unknownWindowReply();
Json staleSessionReply();
Json conflictReply();
Json goneReply();
Json refusedReply(const QString &text);
Json failedReply(const std::optional<QString> &error);
QString otherTaskText();
QString unknownMessageText();
QString actionRefusedText();
QString readRefusedText();
QString applyFailedText();
QString mainNotRespondingText();
QString couldNotSaveText();
QString couldNotReadText();
QString mainWindowOnlyText();
QString stillSavingText();
// The reply map's "ok" is exactly true.
bool replyOk(const Json &reply);
// The reply's "error" when it is a text.
std::optional<QString> replyError(const Json &reply);
// The JSON map a channel argument carries as text: an empty map for anything else.
Json decodeMessageText(const std::optional<QString> &text);
} // namespace taskwindow

// The task window's end of the hub channel and its own window channel, over the service's channel
// messenger. Calls are answered asynchronously; a missing, undecodable or non-map answer of the hub
// raises FormatError.
class PluginTaskWindowLink {
public:
    using Handler = std::function<QCoro::Task<std::optional<bool>>(QString method, Json body)>;

    PluginTaskWindowLink(zengine::BinaryMessenger *messenger, QString windowId);
    ~PluginTaskWindowLink();
    PluginTaskWindowLink(const PluginTaskWindowLink &) = delete;
    PluginTaskWindowLink &operator=(const PluginTaskWindowLink &) = delete;

    const QString &windowId() const { return m_windowId; }
    // Installs (or, given none, removes) the handler of calls arriving on the window channel.
    void setHandler(Handler handler);
    QCoro::Task<Json> callHub(QString method, Json message);

private:
    struct State;
    std::unique_ptr<State> m_state;
    QString m_windowId;
};

} // namespace zidurez
