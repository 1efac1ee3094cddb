/*
 * Finishes, places and tracks the engine's extra windows, and talks with the library over the
 * windows channel in both directions. The library creates a view and calls "setup", which records
 * its window in m_extras; from then on the event filter reports its moves and resizes until the
 * engine says the view is removed. View id 0 stands for the main window throughout and is not kept
 * in m_extras. Questions to the library before closing or quitting are paired with a timer, so a
 * missing reply does not block them.
 */
#include "host/view_windows.h"

#include "host/window_chrome.h"
#include "host/window_life.h"
#include "host/window_placement.h"

#include "engine/engine.h"
#include "engine/engine_view.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

#include <memory>

namespace zidurez::host {

using zengine::MethodCall;
using zengine::MethodResult;
using zengine::Value;
using zengine::ValueMap;

namespace {

// Dynamic property that marks a window as already having its shortcuts.
const char kShortcutsProperty[] = "zidurezWindowShortcuts";

} // namespace

ViewWindows::ViewWindows(zengine::Engine *engine, QWidget *mainWindow, WindowChrome *chrome, bool supported,
                         HostTimings timings, QObject *parent)
    : QObject(parent), m_engine(engine),
      m_channel(std::make_unique<zengine::MethodChannel>(engine->hostMessenger(), kWindowsChannel)),
      m_chrome(chrome), m_main(mainWindow), m_supported(supported), m_timings(timings)
{
    QPointer<ViewWindows> self = this;
    m_channel->setMethodCallHandler([self](const MethodCall &call) {
        return self ? self->handleWindowsCall(call) : MethodResult::success(Value());
    });
    connect(engine, &zengine::Engine::viewFocusChanged, this, &ViewWindows::onWindowBecameKey);
    connect(engine, &zengine::Engine::viewRemoved, this, &ViewWindows::onViewRemoved);
    // The main window is prepared here because setup() refuses view id 0.
    if (mainWindow) {
        mainWindow->installEventFilter(this);
        installWindowShortcuts(mainWindow);
    }
}

ViewWindows::~ViewWindows() = default;

std::optional<qint64> ViewWindows::viewIdOfWindow(const QWidget *window) const
{
    if (!window) {
        return std::nullopt;
    }
    if (window == m_main) {
        return 0;
    }
    if (!m_engine) {
        return std::nullopt;
    }
    // Asks the engine rather than m_extras, so a view window is recognised even before its setup.
    // A window that holds no view, such as a dialog, gives none.
    for (zengine::EngineView *view : m_engine->views()) {
        if (view->window() == window) {
            return view->viewId();
        }
    }
    return std::nullopt;
}

QWidget *ViewWindows::windowForView(qint64 viewId) const
{
    if (viewId == 0) {
        return m_main;
    }
    // The entry is a QPointer: once its window is destroyed it reads as null and the lookup goes
    // on to the engine.
    if (QWidget *window = m_extras.value(viewId)) {
        return window;
    }
    zengine::EngineView *view = m_engine ? m_engine->view(viewId) : nullptr;
    // A view that is its own top-level widget has not been put into a window, so there is nothing
    // to return.
    if (!view || view->window() == view) {
        return nullptr;
    }
    return view->window();
}

QList<QWidget *> ViewWindows::liveViewWindows() const
{
    // Hidden windows count as live here; only destroyed ones are skipped. The main window is not
    // part of the list.
    QList<QWidget *> live;
    for (const QPointer<QWidget> &window : m_extras) {
        if (window) {
            live.append(window);
        }
    }
    return live;
}

void ViewWindows::send(const QString &method, std::optional<Value> arguments, std::function<void(MethodResult)> done)
{
    callChannel(m_channel->messenger(), kWindowsChannel, method, std::move(arguments), std::move(done));
}

MethodResult ViewWindows::handleWindowsCall(const MethodCall &call)
{
    const qint64 viewId = viewIdArgument(call);
    if (call.method == QLatin1String("capabilities")) {
        return MethodResult::success(Value(ValueMap{{Value("multiView"), Value(m_supported)},
                                                    {Value("keyViewId"), m_lastKey ? Value(*m_lastKey) : Value()}}));
    }
    if (call.method == QLatin1String("setup")) {
        return setup(viewId, call);
    }
    if (call.method == QLatin1String("frame")) {
        QWidget *window = windowForView(viewId);
        return MethodResult::success(window ? frameValue(window->geometry()) : Value());
    }
    if (call.method == QLatin1String("activate")) {
        QWidget *window = windowForView(viewId);
        if (!window) {
            return MethodResult::success(Value(false));
        }
        bringToFront(window);
        return MethodResult::success(Value(true));
    }
    if (call.method == QLatin1String("showMain")) {
        bringToFront(m_main);
        return MethodResult::success(Value(true));
    }
    if (call.method == QLatin1String("closeMain")) {
        if (m_main) {
            // While view windows remain, the main window is only hidden, which sends it no close
            // event. With none left it is closed the ordinary way, through its close event.
            if (!liveViewWindows().isEmpty()) {
                m_main->hide();
            } else {
                m_main->close();
            }
        }
        return MethodResult::success(Value(true));
    }
    return MethodResult::notImplemented();
}

MethodResult ViewWindows::setup(qint64 viewId, const MethodCall &call)
{
    // Id 0 and ids without a window are answered with false before anything is changed.
    QWidget *window = viewId != 0 ? windowForView(viewId) : nullptr;
    if (!window) {
        return MethodResult::success(Value(false));
    }
    m_extras.insert(viewId, window);
    if (m_chrome) {
        m_chrome->attachChrome(window, viewId);
    }
    // Qt enlarges a window that is below its new minimum, so 300x500 becomes 480x500 here. This
    // comes before the placement below, which starts from the window's current size.
    window->setMinimumSize(480, 400);
    window->installEventFilter(this);
    installWindowShortcuts(window);
    // Directly connected slots run at this point, before the frame is chosen and the window is
    // shown.
    emit viewWindowSetUp(window);

    const Value arguments = call.arguments.value_or(Value());
    const QList<ScreenArea> screens = currentScreens();
    const std::optional<QRectF> saved = parseFrameArgument(mapEntry(arguments, "frame"));
    const Value *atMouse = mapEntry(arguments, "atMouse");
    QRectF frame;
    // A saved frame wins only if it passes the screen check; one from a monitor that is gone falls
    // through to the mouse position, if asked for, or to the cascade.
    if (saved && frameOnSomeScreen(*saved, screens)) {
        frame = placeViewWindow(*saved, screens);
    } else if (atMouse && atMouse->isBool() && atMouse->toBool()) {
        frame = frameAtMouse(QPointF(QCursor::pos()), QSizeF(window->size()), screens);
    } else {
        frame = cascadeFor(window);
    }
    window->setGeometry(toWindowRect(frame));

    const Value *activate = mapEntry(arguments, "activate");
    // Only an explicit false keeps the window in the background; a missing or non-boolean value
    // activates it.
    if (activate && activate->isBool() && !activate->toBool()) {
        // Restoring windows at start: shown, but the main window keeps the keyboard.
        window->setAttribute(Qt::WA_ShowWithoutActivating, true);
        window->show();
        window->raise();
        // Cleared again so that later shows of this window activate it as usual.
        window->setAttribute(Qt::WA_ShowWithoutActivating, false);
        if (m_main && m_main->isVisible()) {
            m_main->raise();
            m_main->activateWindow();
        }
    } else {
        bringToFront(window);
    }
    // Read back from the window, so the library learns the geometry it really has, not the one
    // requested.
    return MethodResult::success(frameValue(window->geometry()));
}

QRectF ViewWindows::cascadeFor(QWidget *window) const
{
    // The window to cascade from is the active one if it belongs to the engine, else the first
    // visible view window, else the main window, even a hidden one. QMap iterates by key, so with
    // views 3 and 5 visible while 7 is being placed, 3 is chosen.
    QWidget *reference = nullptr;
    QWidget *key = QApplication::activeWindow();
    if (key && key != window && viewIdOfWindow(key)) {
        reference = key;
    }
    if (!reference) {
        for (QWidget *other : liveViewWindows()) {
            if (other != window && other->isVisible()) {
                reference = other;
                break;
            }
        }
    }
    if (!reference && m_main && m_main != window) {
        reference = m_main;
    }
    QList<QRectF> occupied;
    for (QWidget *other : QApplication::topLevelWidgets()) {
        // Comparing the type with Qt::Window leaves out dialogs, tool windows, popups and
        // tooltips, whose types differ.
        if (other != window && other->isVisible() && other->windowType() == Qt::Window) {
            occupied.append(QRectF(other->geometry()));
        }
    }
    std::optional<QRectF> shiftArea;
    if (QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        shiftArea = QRectF(screen->availableGeometry());
    }
    return cascadeFrame(QRectF(window->geometry()),
                        reference ? std::optional<QRectF>(QRectF(reference->geometry())) : std::nullopt, occupied,
                        shiftArea, currentScreens());
}

bool ViewWindows::eventFilter(QObject *watched, QEvent *event)
{
    // The filter only observes: the event still goes on to the window.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        if (auto *window = qobject_cast<QWidget *>(watched); window && window->isWindow()) {
            onWindowMovedOrResized(window);
        }
    }
    return QObject::eventFilter(watched, event);
}

void ViewWindows::onWindowBecameKey(qint64 viewId)
{
    // Stored before sending, so a "capabilities" call made in response already reports this view
    // as the key one.
    m_lastKey = viewId;
    send(QStringLiteral("keyWindow"), Value(ValueMap{{Value("viewId"), Value(viewId)}}));
}

void ViewWindows::onWindowMovedOrResized(QWidget *window)
{
    const std::optional<qint64> viewId = viewIdOfWindow(window);
    if (!viewId) {
        return;
    }
    send(QStringLiteral("frameChanged"),
         Value(ValueMap{{Value("viewId"), Value(*viewId)}, {Value("frame"), frameValue(window->geometry())}}));
}

void ViewWindows::onViewRemoved(qint64 viewId)
{
    if (viewId == 0) {
        return;
    }
    m_extras.remove(viewId);
    if (m_chrome) {
        m_chrome->forgetChromeView(viewId);
    }
    // Queued, so the check runs from the event loop after the engine's removal signal has
    // returned, not in the middle of it.
    QMetaObject::invokeMethod(this, &ViewWindows::quitIfNothingShown, Qt::QueuedConnection);
}

void ViewWindows::quitIfNothingShown()
{
    // A minimized main window still counts as in use, and so does a hidden view window; either
    // keeps the program running.
    if (liveViewWindows().isEmpty() && m_main && !m_main->isVisible() && !m_main->isMinimized()) {
        emit quitRequested();
    }
}

void ViewWindows::askWillQuit(std::function<void()> next)
{
    if (!m_supported) {
        if (next) {
            next();
        }
        return;
    }
    // The reply and the timer share one guard, and whichever comes first runs `next`. Both lambdas
    // hold it, so it lives as long as either may still fire.
    auto guard = std::make_shared<OnceGuard>(std::move(next));
    send(QStringLiteral("willQuit"), std::nullopt, [guard](const MethodResult &) { guard->trigger(); });
    QTimer::singleShot(m_timings.willQuit, this, [guard]() { guard->trigger(); });
}

void ViewWindows::askMainMayClose(std::function<void(bool)> done)
{
    if (!m_supported) {
        if (done) {
            done(true);
        }
        return;
    }
    auto answer = std::make_shared<std::function<void(bool)>>(std::move(done));
    auto settle = [answer](bool value) {
        // Taking the function out before calling it makes the first answer final. If the library
        // says no and the timer fires later with yes, the timer finds an empty function and does
        // nothing.
        if (auto next = std::exchange(*answer, {})) {
            next(value);
        }
    };
    send(QStringLiteral("mainShouldClose"), std::nullopt,
         [settle](const MethodResult &result) { settle(readCloseAnswer(result)); });
    // A library that stays silent counts as agreeing, so it cannot hold the main window open.
    QTimer::singleShot(m_timings.closeQuestion, this, [settle]() { settle(true); });
}

void ViewWindows::newWindow()
{
    send(QStringLiteral("menu"), Value(ValueMap{{Value("action"), Value("newWindow")},
                                                {Value("viewId"), m_lastKey ? Value(*m_lastKey) : Value()}}));
}

void ViewWindows::closeWindow()
{
    QPointer<QWidget> key = QApplication::activeWindow();
    if (!key) {
        return;
    }
    const std::optional<qint64> viewId = viewIdOfWindow(key);
    // A window outside the engine, such as a dialog, is closed directly without asking the
    // library.
    if (!viewId) {
        key->close();
        return;
    }
    // The host closes the window itself only when the call failed or the answer is null. The
    // QPointer covers a window that was destroyed before the reply came.
    send(QStringLiteral("menu"),
         Value(ValueMap{{Value("action"), Value("closeWindow")}, {Value("viewId"), Value(*viewId)}}),
         [key](const MethodResult &result) {
             // A true or false answer means the library dealt with it.
             if (key && (!result.isSuccess() || !result.value() || result.value()->isNull())) {
                 key->close();
             }
         });
}

void ViewWindows::installWindowShortcuts(QWidget *window)
{
    // A repeated setup must not add a second pair: Qt treats two enabled shortcuts with the same
    // keys in one window as ambiguous and does not emit activated for them.
    if (!m_supported || !window || window->property(kShortcutsProperty).toBool()) {
        return;
    }
    window->setProperty(kShortcutsProperty, true);
    // Owned by the window and deleted with it. The default shortcut context makes it act only
    // while that window is active.
    auto *create = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), window);
    connect(create, &QShortcut::activated, this, &ViewWindows::newWindow);
    auto *close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), window);
    connect(close, &QShortcut::activated, this, &ViewWindows::closeWindow);
}

} // namespace zidurez::host
