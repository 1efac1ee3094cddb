#pragma once

#include "engine/app_lifecycle.h"
#include "engine/binary_messenger.h"
#include "engine/engine_view.h"
#include "engine/view_window.h"
#include "engine/windowing_owner.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace zengine {

class Engine;
class MultiWindowService;

// The application library's entry point, run once per engine with that engine as its context.
using EntryPoint = void (*)(Engine *engine);

// The exported name of the entry point in the application library.
inline constexpr char EntryPointSymbol[] = "zidurez_app_main";

// One engine: runs the application library's entry point once and is the context the application
// hangs everything "one per engine" on. It owns a messenger for its channels, its views (the
// implicit view and those of its view windows), the post-frame callbacks and the lifecycle state.
// Engines share nothing; values travel between them only as messages.
//
// Objects the application parents to the engine are deleted when the engine is destroyed, after
// the views and before the messenger.
class Engine : public QObject {
    Q_OBJECT

public:
    struct Options {
        QStringList arguments;
        // The multi-window service's id of the window this engine runs in; empty for the main engine.
        QString windowId;
        MultiWindowService *multiWindow = nullptr;
    };

    explicit Engine(QObject *parent = nullptr);
    explicit Engine(Options options, QObject *parent = nullptr);
    ~Engine() override;

    // The application's end of the engine's channels.
    BinaryMessenger *messenger() const { return m_messenger; }
    // The host's end: what the application sends on messenger() reaches the handlers set here, and
    // the other way round.
    BinaryMessenger *hostMessenger() const { return m_hostMessenger; }
    const QStringList &arguments() const { return m_options.arguments; }
    const QString &windowId() const { return m_options.windowId; }
    MultiWindowService *multiWindow() const { return m_options.multiWindow; }

    // Runs the entry point, once; false when it has already run, the engine is shut down or there
    // is no entry point. A failure thrown by the entry point is reported and the engine stays up.
    bool run(EntryPoint entry);
    bool hasRun() const { return m_hasRun; }
    // Detaches the application: emits aboutToShutdown() and moves to the detached state. The
    // destructor does this too.
    void shutdown();
    bool isShutDown() const { return m_shutDown; }

    // Views. The implicit view exists from construction; whoever shows the engine puts it in a window.
    EngineView *implicitView() const { return m_implicitView; }
    EngineView *view(qint64 viewId) const;
    QList<EngineView *> views() const;

    // View windows exist only while multi-view is switched on.
    void setMultiViewEnabled(bool enabled) { m_multiView = enabled; }
    bool isMultiViewEnabled() const { return m_multiView; }
    // A new hidden regular window with a view of its own, made by the windowing owner; null when
    // multi-view is off or the owner makes none.
    ViewWindow *createViewWindow(const QSize &preferredSize, const QString &title);
    // A new hidden dialog window over the window of `opener`, made by the windowing owner; null
    // when multi-view is off or the owner refuses (its refusal goes to the error reports), and the
    // dialog is then drawn inside the opener's window.
    ViewWindow *createDialogWindow(QWidget *opener, const QSize &preferredSize, const QString &title);
    // Who makes the windows; setting none brings back the engine's default owner.
    const std::shared_ptr<WindowingOwner> &windowingOwner() const { return m_windowingOwner; }
    void setWindowingOwner(std::shared_ptr<WindowingOwner> owner);

    // Failures nobody waits for (the entry point's, a flush handler's, a refused window) go to the
    // error handler, or to the console while none is set.
    const ErrorHandler &errorHandler() const { return m_errorHandler; }
    void setErrorHandler(ErrorHandler handler) { m_errorHandler = std::move(handler); }
    void reportError(ErrorReport report) const;

    AppLifecycleState lifecycleState() const { return m_lifecycle; }

    // Work the application must finish before the engine is shut down on quitting (text typed
    // into fields that save a moment after the last key, open editors). The handler is dropped
    // when `owner` is destroyed.
    using FlushHandler = std::function<QCoro::Task<>()>;
    void addFlushHandler(QObject *owner, FlushHandler handler);
    // Runs the flush handlers one after another, in the order they were added; a handler that
    // fails is reported and the others still run.
    QCoro::Task<> flushPendingWork();

    // Runs `callback` once, after the next frame (pending layouts done). Callbacks added while the
    // frame's callbacks run wait for the frame after it.
    void addPostFrameCallback(std::function<void()> callback);
    void scheduleFrame();
    // Completes after the next frame.
    QCoro::Task<> endOfFrame();

    // The engine of the view that holds `widget`, or null. A dialog or panel laid over a whole
    // window sits beside the window's view rather than inside it: it belongs to that view's engine.
    static Engine *of(const QWidget *widget);

signals:
    void lifecycleStateChanged(zengine::AppLifecycleState state);
    void viewFocusChanged(qint64 viewId);
    void viewAdded(qint64 viewId);
    void viewRemoved(qint64 viewId);
    void aboutToShutdown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class DefaultWindowingOwner;
    EngineView *makeView(qint64 viewId, QWidget *parent);
    ViewWindow *makeViewWindow(const QSize &preferredSize, const QString &title, QWidget *opener);
    void watchWindowOf(EngineView *view);
    void scheduleLifecycleUpdate();
    void updateLifecycle();
    void runFrame();
    void onFocusWindowChanged();

    Options m_options;
    BinaryMessenger *m_messenger = nullptr;
    BinaryMessenger *m_hostMessenger = nullptr;
    struct Flush {
        QPointer<QObject> owner;
        FlushHandler handler;
    };
    std::vector<Flush> m_flushHandlers;
    QPointer<EngineView> m_implicitView;
    QMap<qint64, QPointer<EngineView>> m_views;
    QList<QPointer<ViewWindow>> m_viewWindows;
    std::shared_ptr<WindowingOwner> m_defaultWindowingOwner;
    std::shared_ptr<WindowingOwner> m_windowingOwner;
    ErrorHandler m_errorHandler;
    QList<QPointer<QWidget>> m_watchedWindows;
    qint64 m_nextViewId = 1;
    bool m_multiView = false;
    bool m_hasRun = false;
    bool m_shutDown = false;
    bool m_destroying = false;
    bool m_lifecycleUpdateQueued = false;
    AppLifecycleState m_lifecycle = AppLifecycleState::Detached;
    std::vector<std::function<void()>> m_postFrame;
    bool m_frameScheduled = false;
    qint64 m_focusedView = -1;
};

} // namespace zengine
