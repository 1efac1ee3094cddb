#pragma once

// The view windows of the main engine: further windows over the one controller, each a whole
// workspace with its own tabs and page, remembered per account and reopened at the next start.

#include "app/core/clock.h"
#include "app/windows/app_windows.h"
#include "engine/encodable_value.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zengine {
class Engine;
}

namespace zidurez {

class AppContext;
class AppNativeWindow;
class AppNativeWindowFactory;
class WindowPlatform;
class WorkspaceTabsStore;
class ZidurezController;

// What the manager and the workspace frame of one window agree on. The frame replaces `canClose`
// and `closeActiveTab` while it lives.
struct AppWindowSlot {
    std::optional<QString> key; // none for the main window
    WindowSeed seed;
    std::shared_ptr<WorkspaceTabsStore> tabsStore; // none for the main window
    std::function<void(std::optional<int> page)> onPage = [](std::optional<int>) {};
    std::function<void(const QString &title)> onTitle = [](const QString &) {};
    std::function<bool()> canClose = _yes;
    std::function<bool()> closeActiveTab = _no;

    static bool _yes() { return true; }
    static bool _no() { return false; }
};

struct LiveAppWindow {
    QString key;
    std::shared_ptr<AppNativeWindow> window;
    std::shared_ptr<AppWindowSlot> slot;
    // Tells this window from a later one under the same key.
    quint64 serial = 0;
};

class AppWindowManager : public QObject {
    Q_OBJECT
public:
    struct Parts {
        ZidurezController *controller = nullptr;
        std::shared_ptr<WindowPlatform> platform;
        std::shared_ptr<AppNativeWindowFactory> windowFactory;
        std::shared_ptr<AppWindowsStore> store;
        Clock *clock = nullptr;
        // Writes typing not yet saved before a window closes; failures are ignored.
        std::function<QCoro::Task<>()> flushEdits;
        // Runs the action after the next frame; without it, on the next turn of the event loop.
        std::function<void(std::function<void()>)> afterFrame;
        Duration saveDelay = std::chrono::milliseconds(400);
    };

    static constexpr int kDefaultWidth = 1180;
    static constexpr int kDefaultHeight = 820;

    explicit AppWindowManager(Parts parts, QObject *parent = nullptr);
    ~AppWindowManager() override;

    ZidurezController *controller() const { return m_controllerAlive ? m_parts.controller : nullptr; }
    AppWindowsState &state() { return m_state; }
    const std::shared_ptr<AppWindowSlot> &mainSlot() const { return m_mainSlot; }
    std::optional<qint64> keyView() const { return m_keyView; }
    const std::optional<QString> &userId() const { return m_userId; }
    bool loading() const { return m_loading; }
    bool disposed() const { return m_disposed; }
    bool savePending() const { return m_saveTimer && m_saveTimer->isActive(); }

    bool canOpen() const;
    // The layout holds as many windows as it may.
    bool atWindowLimit() const;
    QCoro::Task<bool> open(WindowSeed seed, bool atMouse = false);
    QCoro::Task<bool> requestClose(QString key);
    // The window menu's Close Window for the window of `viewId` (none or 0: the main window).
    QCoro::Task<bool> closeShortcut(std::optional<qint64> viewId);
    QCoro::Task<> flushSave();

    bool isKey(qint64 viewId) const;
    const LiveAppWindow *liveByViewId(std::optional<qint64> viewId) const;
    const LiveAppWindow *liveByKey(const QString &key) const;
    // The live windows in the order of the layout's records.
    std::vector<LiveAppWindow> liveWindows() const;

    void dispose();

signals:
    // A live window was added or left.
    void changed();
    void keyViewChanged();

private:
    static QCoro::Task<bool> closeWindow(QPointer<AppWindowManager> self, QString key);
    static QCoro::Task<bool> mainMayClose(QPointer<AppWindowManager> self);
    static QCoro::Task<bool> closeByShortcut(QPointer<AppWindowManager> self, std::optional<qint64> viewId);
    static QCoro::Task<zengine::Value> answerPlatform(QPointer<AppWindowManager> self, QString method,
                                                      zengine::ValueMap arguments);
    void setKeyView(qint64 viewId);
    void onController();
    void scheduleSave();
    QCoro::Task<> save(QString userId);
    static QCoro::Task<> restore(QPointer<AppWindowManager> self, QString userId);
    bool spawn(const WindowRecord &record, bool activate, bool atMouse);
    static QCoro::Task<> place(QPointer<AppWindowManager> self, QString key, quint64 serial, bool activate,
                               bool atMouse, std::optional<WindowFrame> frame, int generation);
    void retire(const QString &key);
    void onDestroyed(const QString &key, quint64 serial);
    void closeAllLive();
    void removeLive(const QString &key);
    void afterFrame(std::function<void()> action);
    QCoro::Task<> flushEdits();

    Parts m_parts;
    QPointer<QObject> m_controllerAlive;
    AppWindowsState m_state;
    std::optional<qint64> m_keyView;
    std::shared_ptr<AppWindowSlot> m_mainSlot;
    std::vector<LiveAppWindow> m_live;
    QSet<QString> m_closing;
    std::optional<QString> m_userId;
    bool m_restored = false;
    bool m_loading = false;
    bool m_disposed = false;
    int m_generation = 0;
    quint64 m_serial = 0;
    std::unique_ptr<TimerHandle> m_saveTimer;
};

// Switches the engine's windowing to view windows, with dialogs kept inside their window; false
// (with a debug line) when it cannot.
bool enableViewWindowing(zengine::Engine *engine);
// Keeps the engine's refusals of dialog windows out of its error reports; every other report goes
// to the handler set before. Installing it again changes nothing.
void installInWindowDialogErrorFilter(zengine::Engine *engine);

// The one manager of the context's engine, parented to the context, when the host runs several
// views and windowing could be switched on; else none and the application runs in one window.
QCoro::Task<AppWindowManager *> installAppWindows(AppContext *context);

} // namespace zidurez
