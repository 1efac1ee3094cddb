#include "host/host.h"

#include "host/main_host_window.h"
#include "host/updater_bridge.h"
#include "host/view_windows.h"
#include "host/window_life.h"

#include "engine/engine.h"
#include "engine/engine_view.h"
#include "engine/multi_window_service.h"

#include <QApplication>
#include <QEventLoop>
#include <QSessionManager>
#include <QShortcut>
#include <QTimer>

namespace zidurez::host {

namespace {

// Waits for the engine's pending work, then lets quitting go on (unless the time limit did first).
QCoro::Task<> flushThen(QPointer<zengine::Engine> engine, std::shared_ptr<OnceGuard> next)
{
    if (engine) {
        QCoro::Task<> flush = engine->flushPendingWork();
        co_await std::move(flush);
    }
    next->trigger();
}

} // namespace

Host::Host(const QString &appDirectory, HostOptions options)
    : m_library(appDirectory), m_options(std::move(options))
{
    if (!m_options.exit) {
        m_options.exit = []() { QCoreApplication::exit(0); };
    }
}

Host::~Host()
{
    // Everything goes before what it uses: the host's channels and task-window controllers before
    // the windows and messengers they talk to, the main window (the application's widgets and the
    // dialogs laid over them, which reach the controller as they go) before the engine that owns
    // the controller and the application context, the engine before the service it names.
    if (m_engine) {
        m_engine->shutdown();
    }
    m_webAuth.reset();
    m_views.reset();
    m_updater.reset();
    m_life.reset();
    m_chrome.reset();
    delete m_window.data();
    delete m_engine.data();
    delete m_multiWindow.data();
}

bool Host::start()
{
    if (m_engine) {
        return true;
    }
    if (!m_library.load()) {
        m_error = m_library.errorString();
        return false;
    }
    setUpMainWindow(m_library.entryPoint());
    return true;
}

bool Host::start(zengine::EntryPoint entry)
{
    if (!m_engine) {
        setUpMainWindow(entry);
    }
    return true;
}

void Host::setUpMainWindow(zengine::EntryPoint entry)
{
    m_multiWindow = new zengine::MultiWindowService(entry);
    m_engine = new zengine::Engine(zengine::Engine::Options{{}, {}, m_multiWindow});
    // The engine shows further views of the application in windows of their own, unless the
    // program was asked for one view per window.
    m_engine->setMultiViewEnabled(!m_options.singleWindow);
    const bool multiView = m_engine->isMultiViewEnabled();
    m_window = new MainHostWindow();
    m_window->setUpMainWindow(m_engine);
    m_engine->run(entry);

    zengine::BinaryMessenger *messenger = m_engine->hostMessenger();
    m_chrome = std::make_unique<WindowChrome>(m_window, messenger, m_options.chrome);
    m_life = std::make_unique<WindowLife>(m_options.timings, m_options.chrome);
    m_views = std::make_unique<ViewWindows>(m_engine, m_window, m_chrome.get(), multiView, m_options.timings);
    m_window->setFrameAutosave(m_options.settingsFile);
    m_webAuth = std::make_unique<WebAuth>(messenger, m_options.chrome.openLink ? m_options.chrome.openLink : defaultLinkOpener(),
                                          m_options.webAuthSessions, m_options.timings);
    m_updater = std::make_unique<UpdaterBridge>(makePlatformUpdaterBackend());
    m_updater->attachUpdaterChannel(messenger);
    m_life->openMainChannel(messenger, m_window);
    m_window->setCloseNegotiation(m_life.get(), m_views.get());

    connect(m_updater.get(), &UpdaterBridge::activationRequested, this, &Host::reopen);
    connect(m_views.get(), &ViewWindows::quitRequested, this, &Host::requestQuit);
    connect(m_life.get(), &WindowLife::quitConfirmed, this, [this]() {
        m_lossAccepted = true;
        requestQuit();
    });
    connect(m_views.get(), &ViewWindows::viewWindowSetUp, this, &Host::installQuitShortcut);
    connect(m_life.get(), &WindowLife::taskWindowAdded, this, [this](TaskWindow *taskWindow) {
        installQuitShortcut(taskWindow->window());
        m_views->installWindowShortcuts(taskWindow->window());
    });
    m_multiWindow->setWindowCreatedCallback([self = QPointer<Host>(this)](zengine::Engine *engine) {
        if (self) {
            self->onTaskWindowCreated(engine);
        }
    });
    installQuitShortcut(m_window);

    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Closing the last window quits, through the same questions as every other quit.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        connect(app, &QGuiApplication::lastWindowClosed, this, &Host::requestQuit);
        connect(app, &QGuiApplication::commitDataRequest, this, &Host::sessionEnds);
    }
    m_window->show();
}

void Host::onTaskWindowCreated(zengine::Engine *engine)
{
    if (m_life) {
        m_life->addTaskWindow(engine);
    }
}

void Host::installQuitShortcut(QWidget *window)
{
    if (!window || window->property("zidurezQuitShortcut").toBool()) {
        return;
    }
    window->setProperty("zidurezQuitShortcut", true);
    auto *quit = new QShortcut(QKeySequence::Quit, window);
    connect(quit, &QShortcut::activated, this, &Host::requestQuit);
}

void Host::requestQuit()
{
    if (m_quitting || m_exiting) {
        return;
    }
    m_quitting = true;
    if (!m_window) {
        finishQuit(true);
        return;
    }
    QPointer<Host> self = this;
    if (m_views) {
        m_views->askWillQuit([self]() {
            if (self) {
                self->quitAfterWillQuit();
            }
        });
    } else {
        quitAfterWillQuit();
    }
}

void Host::quitAfterWillQuit()
{
    // The library is asked whether anything would be lost; when it says no it asks the user
    // itself, and a "quitNow" from it comes back here without this question.
    if (m_window && m_life && !m_lossAccepted) {
        QPointer<Host> self = this;
        m_life->askShouldQuit([self](bool agreed) {
            if (!self) {
                return;
            }
            if (agreed) {
                self->quitAfterShouldQuit();
            } else {
                self->finishQuit(false);
            }
        });
        return;
    }
    quitAfterShouldQuit();
}

void Host::quitAfterShouldQuit()
{
    if (m_window && m_life && m_life->hasTaskWindows()) {
        QPointer<Host> self = this;
        m_life->askCloseSecondaries([self](bool agreed) {
            if (self) {
                self->finishQuit(agreed);
            }
        });
        return;
    }
    finishQuit(true);
}

void Host::finishQuit(bool agreed)
{
    if (!m_quitting) {
        return;
    }
    m_quitting = false;
    if (!agreed) {
        m_lossAccepted = false;
        emit quitCancelled();
        return;
    }
    m_exiting = true;
    emit exiting();
    if (m_window) {
        m_window->saveFrame();
    }
    // Text typed a moment ago is saved before the engines go down.
    QPointer<Host> self = this;
    auto exit = std::make_shared<OnceGuard>([self]() {
        if (self) {
            self->m_options.exit();
        }
    });
    QTimer::singleShot(m_options.timings.flush, this, [exit]() { exit->trigger(); });
    flushThen(m_engine, exit);
}

void Host::sessionEnds(QSessionManager &manager)
{
    if (!manager.allowsInteraction()) {
        requestQuit();
        return;
    }
    // The session manager waits for this answer: the quit is carried through here, and when the
    // library keeps the program open (work it could not save, which it now asks about) the end of
    // the session is called off.
    QEventLoop loop;
    bool cancelled = false;
    const QMetaObject::Connection onCancel = connect(this, &Host::quitCancelled, &loop, [&loop, &cancelled]() {
        cancelled = true;
        loop.quit();
    });
    const QMetaObject::Connection onExit = connect(this, &Host::exiting, &loop, &QEventLoop::quit);
    requestQuit();
    if (m_quitting) {
        loop.exec();
    }
    disconnect(onCancel);
    disconnect(onExit);
    if (cancelled) {
        manager.cancel();
    }
    manager.release();
}

void Host::handleUrls(const QStringList &urls)
{
    QStringList unconsumed;
    for (const QString &url : urls) {
        if (m_webAuth && isSignInReturn(url)) {
            if (m_webAuth->hasPending()) {
                // Handed on exactly as it came: the sign-in flow checks its state value itself.
                m_webAuth->finishAttempt(zengine::MethodResult::success(zengine::Value(url)),
                                         QStringLiteral("retorno por el esquema propio"));
                reopen();
                continue;
            }
            logWebAuth(QStringLiteral("retorno sin acceso en curso; se ignora"));
        }
        unconsumed.append(url);
    }
    if (!unconsumed.isEmpty()) {
        emit urlsForPlugins(unconsumed);
    }
}

void Host::reopen()
{
    bringToFront(m_window);
}

} // namespace zidurez::host
