/*
 * Drives one application instance from construction to teardown: it pairs two messengers, makes
 * the views and their windows, runs the entry point and signals changes of lifecycle state and
 * focused view. Window events caught by the event filter, and signals from the GUI application,
 * queue a single lifecycle pass that recomputes the state from the live views. Post-frame
 * callbacks are batched in the same way through one queued frame. Views and windows are held by
 * guarded pointers, since other code may delete them first.
 */
#include "engine/engine.h"

#include "engine/engine_view.h"
#include "engine/pending_reply.h"
#include "engine/view_window.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <exception>

namespace zengine {

// Rethrowing recovers the type behind the stored exception, so that what() can be printed. A
// report without an exception skips that step, as rethrowing a null pointer is undefined, and
// prints its context alone.
void presentErrorReport(const ErrorReport &report)
{
    const QByteArray context = report.context.toUtf8();
    try {
        if (report.exception) {
            std::rethrow_exception(report.exception);
        }
        qWarning("zengine: %s.", context.constData());
    } catch (const std::exception &error) {
        qWarning("zengine: %s: %s", context.constData(), error.what());
    } catch (...) {
        qWarning("zengine: %s.", context.constData());
    }
}

// Makes the engine's own windows: regular ones on their own, dialog ones over their opener's window.
class Engine::DefaultWindowingOwner final : public WindowingOwner {
public:
    explicit DefaultWindowingOwner(Engine *engine) : m_engine(engine) {}

    ViewWindow *createRegularWindow(const QSize &preferredSize, const QString &title) override
    {
        return m_engine ? m_engine->makeViewWindow(preferredSize, title, nullptr) : nullptr;
    }

    ViewWindow *createDialogWindow(QWidget *opener, const QSize &preferredSize, const QString &title) override
    {
        return m_engine && opener ? m_engine->makeViewWindow(preferredSize, title, opener) : nullptr;
    }

private:
    // Guarded, because windowingOwner() hands out shared ownership and a holder may keep this
    // object longer than the engine; both methods then return null.
    QPointer<Engine> m_engine;
};

Engine::Engine(QObject *parent) : Engine(Options{}, parent) {}

Engine::Engine(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_messenger(new BinaryMessenger(this)),
      m_hostMessenger(new BinaryMessenger(this))
{
    BinaryMessenger::pair(m_messenger, m_hostMessenger);
    m_defaultWindowingOwner = std::make_shared<DefaultWindowingOwner>(this);
    m_windowingOwner = m_defaultWindowingOwner;
    // Id 0 is taken here and m_nextViewId starts at 1, so view windows never share it.
    m_implicitView = makeView(0, nullptr);
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, &Engine::scheduleLifecycleUpdate);
        connect(app, &QGuiApplication::focusWindowChanged, this, &Engine::onFocusWindowChanged);
    }
}

Engine::~Engine()
{
    // The application hears of the shutdown while its views, objects and messengers still exist.
    // Setting m_destroying afterwards keeps the deletions below from emitting viewRemoved or
    // queuing further passes.
    shutdown();
    m_destroying = true;
    // The views (and the application's widgets in them) go first: they may use what the
    // application hung on the engine.
    for (const QPointer<ViewWindow> &window : std::as_const(m_viewWindows)) {
        delete window.data();
    }
    // A copy, because deleting a view removes its entry from m_views through the destroyed
    // connection in makeView().
    const QList<QPointer<EngineView>> views = m_views.values();
    for (const QPointer<EngineView> &view : views) {
        delete view.data();
    }
    // Then the application's objects, while the messenger they may talk to still exists.
    QList<QPointer<QObject>> owned;
    // Collected first as guarded pointers: each delete changes children(), and one object's
    // destructor may delete another in the list.
    for (QObject *child : children()) {
        if (child != m_messenger && child != m_hostMessenger) {
            owned.append(child);
        }
    }
    for (const QPointer<QObject> &child : std::as_const(owned)) {
        delete child.data();
    }
    delete m_messenger;
    m_messenger = nullptr;
    delete m_hostMessenger;
    m_hostMessenger = nullptr;
}

bool Engine::run(EntryPoint entry)
{
    if (!entry || m_hasRun || m_shutDown) {
        return false;
    }
    // Set before the call, so an entry point that calls run() again gets false. It stays set if
    // the entry point throws, and this call still returns true.
    m_hasRun = true;
    scheduleLifecycleUpdate();
    try {
        entry(this);
    } catch (...) {
        reportError({std::current_exception(), QStringLiteral("the application's entry point failed")});
    }
    return true;
}

void Engine::shutdown()
{
    if (m_shutDown) {
        return;
    }
    // Set before the signal, so a slot that calls shutdown() returns at once. The update runs
    // directly because a queued one would be lost when the destructor is the caller.
    m_shutDown = true;
    emit aboutToShutdown();
    updateLifecycle();
}

void Engine::addFlushHandler(QObject *owner, FlushHandler handler)
{
    if (owner && handler) {
        m_flushHandlers.push_back(Flush{owner, std::move(handler)});
    }
}

QCoro::Task<> Engine::flushPendingWork()
{
    // The engine may be destroyed while a handler is awaited, so after each resumption this guard
    // is checked before any member is used.
    QPointer<Engine> self = this;
    // A copy: handlers may add or drop others while they run.
    const std::vector<Flush> handlers = m_flushHandlers;
    for (const Flush &flush : handlers) {
        if (!self) {
            co_return;
        }
        if (!flush.owner) {
            continue;
        }
        try {
            QCoro::Task<> work = flush.handler();
            co_await std::move(work);
        } catch (...) {
            if (self) {
                self->reportError({std::current_exception(), QStringLiteral("flushing pending work failed")});
            }
        }
    }
    if (self) {
        // Prunes the member list rather than the copy, so handlers added during the run are kept
        // for the next flush.
        std::erase_if(self->m_flushHandlers, [](const Flush &flush) { return !flush.owner; });
    }
}

EngineView *Engine::makeView(qint64 viewId, QWidget *parent)
{
    auto *view = new EngineView(this, viewId, parent);
    m_views.insert(viewId, view);
    view->installEventFilter(this);
    // The id is captured because destroyed is emitted from the QObject destructor, when the
    // EngineView part is already gone.
    connect(view, &QObject::destroyed, this, [this, viewId]() {
        m_views.remove(viewId);
        if (!m_destroying) {
            emit viewRemoved(viewId);
            scheduleLifecycleUpdate();
        }
    });
    watchWindowOf(view);
    return view;
}

EngineView *Engine::view(qint64 viewId) const
{
    return m_views.value(viewId);
}

QList<EngineView *> Engine::views() const
{
    QList<EngineView *> result;
    for (const QPointer<EngineView> &view : m_views) {
        if (view) {
            result.append(view);
        }
    }
    return result;
}

ViewWindow *Engine::createViewWindow(const QSize &preferredSize, const QString &title)
{
    if (!m_multiView || m_shutDown) {
        return nullptr;
    }
    // A copy: the owner may install another while it works.
    const std::shared_ptr<WindowingOwner> owner = m_windowingOwner;
    try {
        return owner->createRegularWindow(preferredSize, title);
    } catch (...) {
        reportError({std::current_exception(), QStringLiteral("a window could not be made")});
    }
    return nullptr;
}

ViewWindow *Engine::createDialogWindow(QWidget *opener, const QSize &preferredSize, const QString &title)
{
    if (!m_multiView || m_shutDown) {
        return nullptr;
    }
    const std::shared_ptr<WindowingOwner> owner = m_windowingOwner;
    try {
        return owner->createDialogWindow(opener, preferredSize, title);
    } catch (...) {
        reportError({std::current_exception(), QStringLiteral("a dialog window could not be made")});
    }
    return nullptr;
}

void Engine::setWindowingOwner(std::shared_ptr<WindowingOwner> owner)
{
    // Falls back to the default, so m_windowingOwner is not left null and the create methods call
    // it without a check.
    m_windowingOwner = owner ? std::move(owner) : m_defaultWindowingOwner;
}

void Engine::reportError(ErrorReport report) const
{
    if (!m_errorHandler) {
        presentErrorReport(report);
        return;
    }
    // A copy: the handler may replace itself while it runs.
    const ErrorHandler handler = m_errorHandler;
    try {
        handler(report);
    } catch (...) {
        // Both the original report and the handler's own failure go to the console; passing them
        // to the handler again could recurse without end.
        presentErrorReport(report);
        presentErrorReport({std::current_exception(), QStringLiteral("the error handler failed")});
    }
}

ViewWindow *Engine::makeViewWindow(const QSize &preferredSize, const QString &title, QWidget *opener)
{
    // Checked here too, since a caller holding the owner can arrive without passing through
    // createViewWindow() or createDialogWindow().
    if (!m_multiView || m_shutDown) {
        return nullptr;
    }
    const qint64 viewId = m_nextViewId++;
    EngineView *view = makeView(viewId, nullptr);
    auto *window = new ViewWindow(view, preferredSize, title, opener ? opener->window() : nullptr);
    m_viewWindows.append(window);
    // makeView() watched the view as its own window; this looks again now that a ViewWindow has
    // been given it. The signal comes last, when view(viewId) already finds the view.
    watchWindowOf(view);
    emit viewAdded(viewId);
    return window;
}

// Views in one window share one entry. A window its view has left stays listed while it lives; its
// events then only trigger a recomputation. A view that is its own window already got its filter
// in makeView().
void Engine::watchWindowOf(EngineView *view)
{
    QWidget *window = view->window();
    for (const QPointer<QWidget> &watched : std::as_const(m_watchedWindows)) {
        if (watched == window) {
            return;
        }
    }
    m_watchedWindows.removeAll(QPointer<QWidget>());
    m_watchedWindows.append(window);
    if (window != view) {
        window->installEventFilter(this);
    }
    scheduleLifecycleUpdate();
}

bool Engine::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        if (auto *view = qobject_cast<EngineView *>(watched)) {
            watchWindowOf(view);
        }
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        scheduleLifecycleUpdate();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// Requests are merged: when activation moves between two of the engine's windows, one pass can
// cover both the deactivate and the activate event, without reporting a brief loss in between.
void Engine::scheduleLifecycleUpdate()
{
    if (m_lifecycleUpdateQueued || m_destroying) {
        return;
    }
    m_lifecycleUpdateQueued = true;
    QMetaObject::invokeMethod(this, &Engine::updateLifecycle, Qt::QueuedConnection);
}

void Engine::updateLifecycle()
{
    // Cleared first, so that a change made by a slot below queues a new pass.
    m_lifecycleUpdateQueued = false;
    bool anyVisible = false;
    bool anyActive = false;
    for (const QPointer<EngineView> &view : std::as_const(m_views)) {
        if (!view) {
            continue;
        }
        const QWidget *window = view->window();
        // A minimized window counts as hidden. With one window minimized and another shown but
        // inactive, anyVisible ends true and anyActive false.
        if (view->isVisible() && !window->isMinimized()) {
            anyVisible = true;
            anyActive = anyActive || window->isActiveWindow();
        }
    }
    const Qt::ApplicationState appState = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                              ? QGuiApplication::applicationState()
                                              : Qt::ApplicationActive;
    const AppLifecycleState state =
        deriveLifecycleState(m_hasRun && !m_shutDown, appState, anyVisible, anyActive);
    if (state != m_lifecycle) {
        m_lifecycle = state;
        emit lifecycleStateChanged(state);
    }
}

void Engine::onFocusWindowChanged()
{
    scheduleLifecycleUpdate();
    const QWindow *focus = QGuiApplication::focusWindow();
    // Here -1 stands for no view of this engine. Losing focus emits nothing but is remembered, so
    // focus leaving view 2 and coming back gives 2, -1, 2 and a second signal. Where views share a
    // window the lowest id wins, as QMap iterates in key order.
    qint64 focused = -1;
    for (const QPointer<EngineView> &view : std::as_const(m_views)) {
        if (view && focus && view->window()->windowHandle() == focus) {
            focused = view->viewId();
            break;
        }
    }
    if (focused != m_focusedView) {
        m_focusedView = focused;
        if (focused >= 0) {
            emit viewFocusChanged(focused);
        }
    }
}

void Engine::addPostFrameCallback(std::function<void()> callback)
{
    if (!callback) {
        return;
    }
    m_postFrame.push_back(std::move(callback));
    scheduleFrame();
}

void Engine::scheduleFrame()
{
    if (m_frameScheduled || m_destroying) {
        return;
    }
    m_frameScheduled = true;
    QMetaObject::invokeMethod(this, &Engine::runFrame, Qt::QueuedConnection);
}

void Engine::runFrame()
{
    // Cleared before anything runs, so a callback that adds another schedules a new frame.
    m_frameScheduled = false;
    // The frame is done once pending layouts have been carried out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Taken out whole: later additions go to the emptied member, and the loop uses only this local
    // list, even if a callback deletes the engine.
    std::vector<std::function<void()>> callbacks = std::exchange(m_postFrame, {});
    for (auto &callback : callbacks) {
        try {
            callback();
        } catch (const std::exception &error) {
            qWarning("zengine: a post-frame callback failed: %s", error.what());
        } catch (...) {
            qWarning("zengine: a post-frame callback failed.");
        }
    }
}

QCoro::Task<> Engine::endOfFrame()
{
    auto pending = PendingReply::create();
    addPostFrameCallback([reply = ReplySender(pending)]() { reply(std::nullopt); });
    PendingReply::Awaiter awaiter(std::move(pending));
    co_await std::move(awaiter);
}

Engine *Engine::of(const QWidget *widget)
{
    if (EngineView *view = EngineView::of(widget)) {
        return view->engine();
    }
    // Fallback for overlays: only direct children of the window are searched, and the first view
    // found decides.
    if (const QWidget *window = widget ? widget->window() : nullptr) {
        for (const QObject *child : window->children()) {
            if (auto *view = qobject_cast<const EngineView *>(child)) {
                return view->engine();
            }
        }
    }
    return nullptr;
}

} // namespace zengine
