#pragma once

#include "engine/binary_messenger.h"
#include "engine/method_codec.h"

#include <QPointer>
#include <QRect>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace zidurez::host {

// Channel names the host serves or calls; the library uses the same names.
inline const QString kWindowChannel = QStringLiteral("zid.urazavuvuz.ezoduvi/window");
inline const QString kLinksChannel = QStringLiteral("zid.urazavuvuz.ezoduvi/links");
inline const QString kWindowLifeChannel = QStringLiteral("zid.urazavuvuz.ezoduvi/window_life");
inline const QString kUpdaterChannel = QStringLiteral("zid.urazavuvuz.ezoduvi/updater");
inline const QString kWindowsChannel = QStringLiteral("zid.urazavuvuz.ezoduvi/windows");
inline const QString kWebAuthChannel = QStringLiteral("zid.urazavuvuz.ezoduvi/web_auth");
// The application's own URL scheme (also its bundle identifier) and the host of sign-in returns.
inline const QString kAppScheme = QStringLiteral("zid.urazavuvuz.ezoduvi");
inline const QString kAuthReturnHost = QStringLiteral("auth");

// How long the host waits for the library. Tests shorten them.
struct HostTimings {
    std::chrono::milliseconds closeQuestion{12000};
    std::chrono::milliseconds willQuit{1500};
    std::chrono::milliseconds flush{3000};
    std::chrono::milliseconds webAuthWatchdog{3000};
};

// The view a call acts on: "viewId" when the arguments are a map with an integer under that key,
// else view 0.
qint64 viewIdArgument(const zengine::MethodCall &call);
// The string-keyed entry `key` of a map value, or null.
const zengine::Value *mapEntry(const zengine::Value &map, const char *key);

// A frame as {"x", "y", "w", "h"} with floating-point numbers.
zengine::Value frameValue(const QRect &frame);

// A close question's reply: a boolean is the answer, anything else (null, an error, not
// implemented) counts as yes.
bool readCloseAnswer(const zengine::MethodResult &result);

// Calls `method` on the other end of `messenger` and hands the result to `done` (when given) from
// the event loop. A gone messenger answers not implemented.
void callChannel(QPointer<zengine::BinaryMessenger> messenger, QString channel, QString method,
                 std::optional<zengine::Value> arguments = std::nullopt,
                 std::function<void(zengine::MethodResult)> done = {});

// Runs the wrapped action the first time it is triggered, never again.
class OnceGuard {
public:
    explicit OnceGuard(std::function<void()> action) : m_action(std::move(action)) {}
    void trigger()
    {
        if (auto action = std::exchange(m_action, {})) {
            action();
        }
    }
    bool triggered() const { return !m_action; }

private:
    std::function<void()> m_action;
};

} // namespace zidurez::host
