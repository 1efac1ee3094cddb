/*
 * Carries JSON messages between a task window and the hub in the main window, and holds the reply
 * shapes and texts both ends share. Outgoing messages travel as JSON text through callHub, which
 * hands back the hub's reply map or throws. Incoming calls arrive on a channel named after the
 * window id, are decoded to a JSON object and go to the handler given to setHandler, whose
 * optional bool becomes the answer. The remaining helpers compare JSON values, read reply maps and
 * put a time limit on a window's answer to a close request.
 */
#include "app/taskwindow/task_window_protocol.h"

#include "app/core/clock.h"
#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/shared_completion.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

#include <QCoreApplication>

namespace zidurez {

namespace {

// Passes the window's answer on to the shared completion. The timer in withCloseTimeout may have
// completed it first, hence the check before completing; a late answer is then dropped.
QCoro::Task<> settleClose(QCoro::Task<bool> answer, SharedCompletion<bool> done)
{
    bool agreed = true;
    try {
        agreed = co_await std::move(answer);
    } catch (...) {
        // A failed answer counts as consent, so an error in the call can't keep the window open.
        agreed = true;
    }
    if (!done.isCompleted()) done.complete(agreed);
}

} // namespace

QString taskWindowChannel(const QString &windowId) { return QStringLiteral("zidurez/task-window/") + windowId; }

// Key order in objects doesn't matter, but element order in arrays does: {"a":1,"b":2} equals
// {"b":2,"a":1}, while [1,2] differs from [2,1]. With equal sizes, finding each key of a in b also
// proves that b has no extra key.
bool jsonDeepEquals(const Json &a, const Json &b)
{
    if (a.is_object() || b.is_object()) {
        if (!a.is_object() || !b.is_object() || a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !jsonDeepEquals(it.value(), *other)) return false;
        }
        return true;
    }
    if (a.is_array() || b.is_array()) {
        if (!a.is_array() || !b.is_array() || a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!jsonDeepEquals(a[i], b[i])) return false;
        }
        return true;
    }
    return a == b;
}

// Races the answer against the limit: whichever completes `done` first decides, and running out of
// time gives true. The answer isn't cancelled at the limit; it runs on detached and its result is
// ignored.
QCoro::Task<bool> withCloseTimeout(Clock &clock, QCoro::Task<bool> answer, Duration limit)
{
    SharedCompletion<bool> done;
    // The handle stays in this coroutine's frame until `done` is settled. The lambda holds its own
    // copy of the completion, which shares its state with the one awaited below.
    std::unique_ptr<TimerHandle> timer = clock.singleShot(limit, [done]() mutable {
        if (!done.isCompleted()) done.complete(true);
    });
    detach(settleClose(std::move(answer), done));
    const bool agreed = co_await done;
    co_return agreed;
}

namespace taskwindow {

Json unknownWindowReply() { return Json{{"ok", false}, {"unknownWindow", true}}; }

Json staleSessionReply()
{
    return Json{{"ok", false},
                {"staleSession", true},
                {"error", QCoreApplication::translate("TaskWindow", "Your session changed. Reopen the task.").toStdString()}};
}

Json conflictReply()
{
    return Json{{"ok", false},
                {"conflict", true},
                {"error", QCoreApplication::translate("TaskWindow", "The task changed in another window. Check the value and try again.").toStdString()}};
}

Json goneReply()
{
    return Json{{"ok", false}, {"gone", true}, {"error", QCoreApplication::translate("TaskWindow", "This task is no longer available.").toStdString()}};
}

Json refusedReply(const QString &message) { return Json{{"ok", false}, {"error", message.toStdString()}}; }

// Without an error the key is still present, as null, and replyError reads that back as no text.
Json failedReply(const std::optional<QString> &error)
{
    return Json{{"ok", false}, {"error", error ? Json(error->toStdString()) : Json(nullptr)}};
}

QString otherTaskText() { return QCoreApplication::translate("TaskWindow", "This window can’t modify another task."); }
QString unknownMessageText() { return QCoreApplication::translate("TaskWindow", "Operation not available in this window."); }
QString actionRefusedText() { return QCoreApplication::translate("TaskWindow", "Action not available in this window."); }
QString readRefusedText() { return QCoreApplication::translate("TaskWindow", "Read not available in this window."); }
QString applyFailedText() { return QCoreApplication::translate("TaskWindow", "Couldn’t apply the change."); }
QString mainNotRespondingText() { return QCoreApplication::translate("TaskWindow", "The main window isn’t responding. The change wasn’t saved."); }
QString couldNotSaveText() { return QCoreApplication::translate("TaskWindow", "Couldn’t save."); }
QString couldNotReadText() { return QCoreApplication::translate("TaskWindow", "Couldn’t read the data."); }
QString mainWindowOnlyText() { return QCoreApplication::translate("TaskWindow", "This action is done from the main window."); }
QString stillSavingText() { return QCoreApplication::translate("TaskWindow", "A change is still being saved. Wait a moment."); }

// Strict on type: {"ok":1}, {"ok":"true"} and a missing key all read as false.
bool replyOk(const Json &reply)
{
    if (!reply.is_object()) return false;
    const auto ok = reply.find("ok");
    return ok != reply.end() && ok->is_boolean() && ok->get<bool>();
}

std::optional<QString> replyError(const Json &reply)
{
    if (!reply.is_object()) return std::nullopt;
    const auto error = reply.find("error");
    if (error == reply.end() || !error->is_string()) return std::nullopt;
    return toQString(error->get<std::string>());
}

// Absent text, malformed JSON and non-object JSON such as [1] all become an empty object, so
// handlers can look up keys without checking the type first.
Json decodeMessageText(const std::optional<QString> &messageText)
{
    if (!messageText) return Json::object();
    const QByteArray bytes = messageText->toUtf8();
    Json value = tryParseJson(bytes);
    if (value.is_discarded() || !value.is_object()) return Json::object();
    return value;
}

} // namespace taskwindow

// ---- PluginTaskWindowLink ---------------------------------------------------------------------------

struct PluginTaskWindowLink::State {
    // Turns null when the messenger is destroyed; setHandler then installs nothing.
    QPointer<zengine::BinaryMessenger> messenger;
    // Exists only while a handler is set.
    std::unique_ptr<zengine::MethodChannel> window;
};

namespace {

// The handler is taken by value so that the coroutine owns a copy across its suspension, even if
// setHandler drops the channel's one meanwhile.
QCoro::Task<zengine::MethodResult> answerWindowCall(PluginTaskWindowLink::Handler handler, zengine::MethodCall call)
{
    std::optional<QString> argument;
    if (call.arguments && call.arguments->isString()) argument = call.arguments->toString();
    const Json body = taskwindow::decodeMessageText(argument);
    auto handle = handler(call.method, body);
    const std::optional<bool> answer = co_await std::move(handle);
    // No answer is sent as a success without a value, which keeps it distinct from an explicit
    // false.
    if (!answer) co_return zengine::MethodResult::success();
    co_return zengine::MethodResult::success(zengine::Value(*answer));
}

} // namespace

PluginTaskWindowLink::PluginTaskWindowLink(zengine::BinaryMessenger *messenger, QString windowId)
    : m_state(std::make_unique<State>()), m_windowId(std::move(windowId))
{
    m_state->messenger = messenger;
}

// Defined here because State is complete only in this file, and unique_ptr needs the full type to
// delete it.
PluginTaskWindowLink::~PluginTaskWindowLink() = default;

// An empty handler removes the channel. Later handlers reuse the existing channel, so the window
// keeps one per link.
void PluginTaskWindowLink::setHandler(Handler handler)
{
    if (!handler) {
        m_state->window.reset();
        return;
    }
    if (!m_state->messenger) return;
    if (!m_state->window)
        m_state->window = std::make_unique<zengine::MethodChannel>(m_state->messenger, taskWindowChannel(m_windowId));
    m_state->window->setMethodCallHandler(
        [handler = std::move(handler)](zengine::MethodCall call) { return answerWindowCall(handler, std::move(call)); });
}

// Throws FormatError when the call fails or the reply isn't text holding a JSON object. A refusal
// such as {"ok":false} is a valid reply and is returned, so callers must still check it with
// replyOk.
QCoro::Task<Json> PluginTaskWindowLink::callHub(QString method, Json message)
{
    const zengine::Value argument(jsonQText(message));
    auto call = zengine::MethodChannel::invoke(m_state->messenger, QString::fromLatin1(kTaskWindowHubChannel),
                                               std::move(method), argument);
    const zengine::MethodResult result = co_await std::move(call);
    if (!result.isSuccess() || !result.value() || !result.value()->isString())
        throw FormatError(QStringLiteral("The main window gave no answer"));
    Json reply = tryParseJson(result.value()->toString().toUtf8());
    if (reply.is_discarded() || !reply.is_object()) throw FormatError(QStringLiteral("The main window's answer is not a map"));
    co_return reply;
}

} // namespace zidurez
