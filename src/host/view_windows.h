#pragma once

#include "host/host_channels.h"

#include "engine/method_channel.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zengine {
class Engine;
}

namespace zidurez::host {

class WindowChrome;

// The main engine's extra view windows: the host finishes each window the library creates (chrome,
// minimum size, place on the screens), tracks which of the engine's windows has the keyboard,
// reports moves and resizes, offers the "new window" and "close window" commands, and asks the
// library to save its window layout before quitting. It answers the "windows" channel.
class ViewWindows : public QObject {
    Q_OBJECT

public:
    ViewWindows(zengine::Engine *engine, QWidget *mainWindow, WindowChrome *chrome, bool supported,
                HostTimings timings, QObject *parent = nullptr);
    ~ViewWindows() override;

    bool supported() const { return m_supported; }
    std::optional<qint64> lastKey() const { return m_lastKey; }

    // The view id of one of the engine's windows (the main window is 0), or none.
    std::optional<qint64> viewIdOfWindow(const QWidget *window) const;
    QWidget *windowForView(qint64 viewId) const;
    QList<QWidget *> liveViewWindows() const;

    // The "willQuit" step of quitting: `next` runs once, on the library's reply or after the limit.
    void askWillQuit(std::function<void()> next);
    // Whether the main window may close now: with multi-view the library is asked (its workspace
    // may hold work in progress, and it writes what was typed first); `done` runs once with the
    // answer, or with yes after the time limit. Without multi-view the answer is yes at once.
    void askMainMayClose(std::function<void(bool)> done);

    // The window commands, as the menu items would run them.
    void newWindow();
    void closeWindow();
    // Gives a window the keyboard shortcuts of the window commands (with multi-view only). The
    // focused widget sees a key first and may keep it (ShortcutOverride).
    void installWindowShortcuts(QWidget *window);

signals:
    // No view window is left and the main window was put away: the application should quit.
    void quitRequested();
    // A view window has been set up (chrome, size and place).
    void viewWindowSetUp(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    zengine::MethodResult handleWindowsCall(const zengine::MethodCall &call);
    zengine::MethodResult setup(qint64 viewId, const zengine::MethodCall &call);
    QRectF cascadeFor(QWidget *window) const;
    void onWindowBecameKey(qint64 viewId);
    void onWindowMovedOrResized(QWidget *window);
    void onViewRemoved(qint64 viewId);
    void quitIfNothingShown();
    void send(const QString &method, std::optional<zengine::Value> arguments,
              std::function<void(zengine::MethodResult)> done = {});

    QPointer<zengine::Engine> m_engine;
    std::unique_ptr<zengine::MethodChannel> m_channel;
    QPointer<WindowChrome> m_chrome;
    QPointer<QWidget> m_main;
    bool m_supported = false;
    HostTimings m_timings;
    QMap<qint64, QPointer<QWidget>> m_extras;
    std::optional<qint64> m_lastKey;
};

} // namespace zidurez::host
