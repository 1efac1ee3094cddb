/*
 * Decides when windows may close by asking the library's side first, and brings windows forward on
 * request. A secondary window's close event is refused while its engine is asked; agreement, or
 * silence until the time limit, closes the window for real. WindowLife owns the secondary windows,
 * asks the main engine its own questions about quitting and closing the others, and passes a
 * single answer to everyone waiting on the same question. Questions are numbered so that a late
 * answer or timer cannot settle a newer one.
 */
#include "host/window_life.h"

#include "host/window_placement.h"

#include "engine/engine.h"
#include "engine/engine_view.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace zidurez::host {

using zengine::MethodCall;
using zengine::MethodResult;
using zengine::Value;

void bringToFront(QWidget *window)
{
    if (!window) {
        return;
    }
    if (window->isMinimized()) {
        // Clears only the minimised bit, so a window that was also maximised or full screen
        // returns to that state.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

// ---- TaskWindow ---------------------------------------------------------------------------------

TaskWindow::TaskWindow(QWidget *window, zengine::Engine *engine, WindowLife *owner,
                       const ChromeOptions &chromeOptions)
    : m_window(window), m_owner(owner),
      m_chrome(std::make_unique<WindowChrome>(window, engine->hostMessenger(), chromeOptions)),
      m_life(std::make_unique<zengine::MethodChannel>(engine->hostMessenger(), kWindowLifeChannel))
{
    window->setMinimumSize(480, 400);
    // The size must be set before cascade() runs, which uses it to work out the window's place.
    window->resize(800, 860);
    window->installEventFilter(this);
    if (owner) {
        owner->cascade(window);
    }
    QPointer<TaskWindow> self = this;
    m_life->setMethodCallHandler([self](const MethodCall &call) {
        return self ? self->handleTaskWindowCall(call) : MethodResult::success(Value());
    });
    // The service shuts the engine down when the window's close went through.
    connect(engine, &zengine::Engine::aboutToShutdown, this, &TaskWindow::windowWillClose);
    // The engine's shutdown and the window's destruction may both be reported, in either order;
    // windowWillClose acts on the first alone.
    connect(window, &QObject::destroyed, this, &TaskWindow::windowWillClose);
}

TaskWindow::~TaskWindow()
{
    if (m_window) {
        m_window->removeEventFilter(this);
    }
}

// Answers whether the close may go ahead now. The first attempt sends the question and returns
// false; further attempts while it is open also return false without asking again. Once closing is
// allowed, it returns true at once.
bool TaskWindow::windowShouldClose()
{
    if (m_closeAllowed) {
        return true;
    }
    if (m_askingClose || !m_owner) {
        return m_closeAllowed;
    }
    // Set before the question goes out, because settleClose ignores an answer while this is false.
    m_askingClose = true;
    const quint64 question = ++m_question;
    QPointer<TaskWindow> self = this;
    callChannel(m_life->messenger(), kWindowLifeChannel, QStringLiteral("shouldClose"), std::nullopt,
                [self, question](const MethodResult &result) {
                    if (self) {
                        self->settleClose(question, readCloseAnswer(result));
                    }
                });
    // Silence counts as consent, so an engine that does not respond cannot keep its window open.
    QTimer::singleShot(m_owner->timings().closeQuestion, this, [this, question]() { settleClose(question, true); });
    return false;
}

// Reached by both the answer and the timer, and the earlier one wins. If question 1 was refused
// and the person closes again, the number is 2, so the timer of question 1 finds no match.
void TaskWindow::settleClose(quint64 question, bool answer)
{
    if (!m_askingClose || question != m_question) {
        return;
    }
    // After a refusal, the next attempt to close asks afresh.
    m_askingClose = false;
    if (answer && m_window) {
        // Must precede close(), which sends a new close event through eventFilter; otherwise the
        // question would be asked again.
        m_closeAllowed = true;
        m_window->close();
    }
}

bool TaskWindow::eventFilter(QObject *watched, QEvent *event)
{
    // windowShouldClose comes last because calling it may send the question; other events must not
    // reach it.
    if (watched == m_window && event->type() == QEvent::Close && !windowShouldClose()) {
        // Ignoring the event makes close() report a refusal, and returning true keeps the window
        // from handling it.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

MethodResult TaskWindow::handleTaskWindowCall(const MethodCall &call)
{
    if (call.method == QLatin1String("closeNow")) {
        // Closes without a question: the library has already decided.
        m_closeAllowed = true;
        if (m_window) {
            m_window->close();
        }
        return MethodResult::success(Value());
    }
    if (call.method == QLatin1String("activate")) {
        bringToFront(m_window);
        return MethodResult::success(Value());
    }
    if (call.method == QLatin1String("setTitle")) {
        // An argument that is not a string leaves the title unchanged, yet the call still
        // succeeds.
        if (m_window && call.arguments && call.arguments->isString()) {
            m_window->setWindowTitle(call.arguments->toString());
        }
        return MethodResult::success(Value());
    }
    return MethodResult::notImplemented();
}

void TaskWindow::windowWillClose()
{
    if (m_closed) {
        return;
    }
    // Set before the owner is told, so a second signal does not ask for the removal again.
    m_closed = true;
    if (m_owner) {
        m_owner->removeTaskWindow(this);
    }
}

// ---- WindowLife ---------------------------------------------------------------------------------

WindowLife::WindowLife(HostTimings timings, ChromeOptions chromeOptions, QObject *parent)
    : QObject(parent), m_timings(timings), m_chromeOptions(std::move(chromeOptions))
{
}

WindowLife::~WindowLife()
{
    // Nobody is left to answer: the waiters hear "no".
    const QStringList methods = m_questions.keys();
    // Works on a copy of the keys because settle erases entries, and looks each one up again in
    // case a waiter has changed the table.
    for (const QString &method : methods) {
        if (const auto out = m_questions.find(method); out != m_questions.end()) {
            settle(method, out->number, false);
        }
    }
}

void WindowLife::openMainChannel(zengine::BinaryMessenger *messenger, QWidget *mainWindow)
{
    m_mainWindow = mainWindow;
    m_mainLife = std::make_unique<zengine::MethodChannel>(messenger, kWindowLifeChannel);
    QPointer<QWidget> window = mainWindow;
    QPointer<WindowLife> self = this;
    m_mainLife->setMethodCallHandler([window, self](const MethodCall &call) {
        // Once the main window is gone, every call is answered as not implemented.
        if (!window) {
            return MethodResult::notImplemented();
        }
        if (call.method == QLatin1String("activate")) {
            bringToFront(window);
            return MethodResult::success(Value());
        }
        if (call.method == QLatin1String("quitNow")) {
            // From the event loop: the quit may end the engine whose call this is.
            if (self) {
                QMetaObject::invokeMethod(self, &WindowLife::quitConfirmed, Qt::QueuedConnection);
            }
            return MethodResult::success(Value());
        }
        return MethodResult::notImplemented();
    });
}

TaskWindow *WindowLife::addTaskWindow(zengine::Engine *engine)
{
    if (!engine) {
        return nullptr;
    }
    QWidget *window = engine->implicitView()->window();
    // A view with no parent is its own window; only a view placed inside another widget is
    // accepted.
    if (!window || window == engine->implicitView()) {
        return nullptr;
    }
    m_taskWindows.push_back(std::make_unique<TaskWindow>(window, engine, this, m_chromeOptions));
    TaskWindow *taskWindow = m_taskWindows.back().get();
    // Sent after the entry is stored, so a listener already finds it in taskWindows().
    emit taskWindowAdded(taskWindow);
    return taskWindow;
}

QList<TaskWindow *> WindowLife::taskWindows() const
{
    // The pointers are borrowed: each object is deleted from the event loop after its window
    // closes, so the list should not be kept.
    QList<TaskWindow *> list;
    for (const auto &taskWindow : m_taskWindows) {
        list.append(taskWindow.get());
    }
    return list;
}

void WindowLife::removeTaskWindow(TaskWindow *taskWindow)
{
    const auto it = std::find_if(m_taskWindows.begin(), m_taskWindows.end(),
                                 [&](const auto &entry) { return entry.get() == taskWindow; });
    if (it == m_taskWindows.end()) {
        return;
    }
    // Released from the event loop: this runs inside the window's own close handling.
    TaskWindow *released = it->release();
    // The entry leaves the list at once, while the object itself lives until control returns to
    // the event loop.
    m_taskWindows.erase(it);
    released->deleteLater();
}

void WindowLife::askCloseSecondaries(std::function<void(bool)> completion)
{
    // With no secondary windows the answer is yes without asking. If a question is already out,
    // the caller joins it instead and hears the same answer as the rest.
    if (!m_questions.contains(QStringLiteral("closeSecondaries")) && m_taskWindows.empty()) {
        if (completion) {
            completion(true);
        }
        return;
    }
    ask(QStringLiteral("closeSecondaries"), std::move(completion));
}

void WindowLife::askShouldQuit(std::function<void(bool)> completion)
{
    // The agreement is spent by reading it: one call gets an immediate yes, and the next has to
    // ask again.
    if (std::exchange(m_quitAgreed, false) && !m_questions.contains(QStringLiteral("shouldQuit"))) {
        if (completion) {
            completion(true);
        }
        return;
    }
    ask(QStringLiteral("shouldQuit"), std::move(completion));
}

void WindowLife::ask(const QString &method, std::function<void(bool)> completion)
{
    // One question per method is open at a time; later callers share its answer and its original
    // time limit.
    if (const auto out = m_questions.find(method); out != m_questions.end()) {
        out->waiters.push_back(std::move(completion));
        return;
    }
    // With no main engine to object, the answer is yes.
    if (!m_mainLife || !m_mainLife->messenger()) {
        if (completion) {
            completion(true);
        }
        return;
    }
    // The counter is shared by both methods, so a number is not reused: closeSecondaries may be 1,
    // shouldQuit 2 and the next closeSecondaries 3.
    const quint64 number = ++m_questionCount;
    Question &question = m_questions[method];
    question.number = number;
    question.waiters.push_back(std::move(completion));
    QPointer<WindowLife> self = this;
    callChannel(m_mainLife->messenger(), kWindowLifeChannel, method, std::nullopt,
                [self, method, number](const MethodResult &result) {
                    if (self) {
                        self->settle(method, number, readCloseAnswer(result));
                    }
                });
    // As with a single window, silence until the limit counts as yes.
    QTimer::singleShot(m_timings.closeQuestion, this, [this, method, number]() { settle(method, number, true); });
}

void WindowLife::settle(const QString &method, quint64 question, bool answer)
{
    const auto out = m_questions.find(method);
    if (out == m_questions.end() || out->number != question) {
        return;
    }
    // The waiters are moved out and the entry erased before they run, so a waiter that asks again
    // opens a new question instead of adding to the list being walked.
    const std::vector<std::function<void(bool)>> waiters = std::move(out->waiters);
    m_questions.erase(out);
    for (const auto &waiter : waiters) {
        if (waiter) {
            waiter(answer);
        }
    }
}

void WindowLife::cascade(QWidget *window)
{
    // A null point, (0, 0), means no place has been chosen yet, and the cascade starts at the main
    // window's corner.
    if (m_cascadePoint.isNull() && m_mainWindow) {
        m_cascadePoint = m_mainWindow->geometry().topLeft();
    }
    const QList<ScreenArea> screens = currentScreens();
    if (!m_cascadePoint.isNull()) {
        // With the main window at (100, 80), the first window asks for that point; if it lands
        // there, the next asks for (122, 102). The step is taken from where the window ended up,
        // so a correction for the screens carries over.
        const QRectF placed = placeViewWindow(QRectF(QPointF(m_cascadePoint), QSizeF(window->size())), screens);
        window->move(toWindowRect(placed).topLeft());
    }
    // The next window lands a step lower and to the right.
    m_cascadePoint = window->geometry().topLeft() + QPoint(22, 22);
}

} // namespace zidurez::host
