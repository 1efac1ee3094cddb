#pragma once

#include "host/host_channels.h"
#include "host/main_host_window.h"
#include "host/window_chrome.h"
#include "host/web_auth.h"

#include "engine/app_library.h"
#include "engine/engine.h"
#include "engine/multi_window_service.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSessionManager;

namespace zidurez::host {

class UpdaterBridge;
class ViewWindows;
class WindowLife;

struct HostOptions {
    HostTimings timings;
    ChromeOptions chrome;
    // The platform's web sign-in session; none here, so sign-in opens the browser at once.
    WebAuthSessionFactory webAuthSessions;
    // Ends the event loop once quitting has been agreed; default QCoreApplication::exit(0).
    std::function<void()> exit;
    // Where the main window's frame is kept; empty for the user's default settings.
    QString settingsFile;
    // One view per window (the program's --single-window): the engine runs no view windows, so a
    // task opened in a window of its own gets a task window with an engine of its own.
    bool singleWindow = false;
};

// The host program's runtime and its application-level answers: it loads the application library,
// opens the main window with the main engine, serves the host channels, equips every task window,
// judges the URLs the program receives, brings the main window back on a later launch, and runs
// the one quit sequence (last window closed, Ctrl+Q, SIGTERM/SIGINT, session end) that asks the
// library before the engines are shut down.
class Host : public QObject {
    Q_OBJECT

public:
    explicit Host(const QString &appDirectory, HostOptions options = {});
    ~Host() override;
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;

    // Loads the application library, starts the main engine and shows the main window; false with
    // errorString() when the library cannot be loaded.
    bool start();
    // The same with a given entry point instead of the library's.
    bool start(zengine::EntryPoint entry);
    QString errorString() const { return m_error; }

    MainHostWindow *mainWindow() const { return m_window; }
    zengine::Engine *mainEngine() const { return m_engine; }
    zengine::MultiWindowService *multiWindow() const { return m_multiWindow; }
    WindowChrome *chrome() const { return m_chrome.get(); }
    ViewWindows *views() const { return m_views.get(); }
    WindowLife *life() const { return m_life.get(); }
    WebAuth *webAuth() const { return m_webAuth.get(); }
    UpdaterBridge *updater() const { return m_updater.get(); }

    // The quit sequence: "willQuit" (with multi-view, at most 1.5 s), then "shouldQuit" (at most
    // 12 s; a no ends the attempt: the library asks the user about what it could not save, and its
    // "quitNow" starts the sequence again without that question), then "closeSecondaries" while
    // task windows are open (at most 12 s), then the main engine's pending work is flushed and the
    // program ends. A request made while one is under way joins it.
    void requestQuit();
    bool quitPending() const { return m_quitting; }

    // URLs the program was opened with: sign-in returns end the attempt in progress; the rest go on
    // to urlsForPlugins().
    void handleUrls(const QStringList &urls);
    // A later launch asked for the program: the main window comes back to the front.
    void reopen();

signals:
    void urlsForPlugins(const QStringList &urls);
    // The library answered no: the program runs on.
    void quitCancelled();
    // Quitting was agreed: from here on the program only saves and ends.
    void exiting();

private:
    void setUpMainWindow(zengine::EntryPoint entry);
    void onTaskWindowCreated(zengine::Engine *engine);
    void installQuitShortcut(QWidget *window);
    void quitAfterWillQuit();
    void quitAfterShouldQuit();
    void finishQuit(bool agreed);
    // The desktop session ends: the same quit, and a no from the library calls the end off.
    void sessionEnds(QSessionManager &manager);

    zengine::AppLibrary m_library;
    HostOptions m_options;
    QString m_error;
    QPointer<zengine::MultiWindowService> m_multiWindow;
    QPointer<zengine::Engine> m_engine;
    QPointer<MainHostWindow> m_window;
    std::unique_ptr<WindowChrome> m_chrome;
    std::unique_ptr<WindowLife> m_life;
    std::unique_ptr<ViewWindows> m_views;
    std::unique_ptr<WebAuth> m_webAuth;
    std::unique_ptr<UpdaterBridge> m_updater;
    bool m_quitting = false;
    bool m_exiting = false;
    // The user agreed to lose what the library could not save.
    bool m_lossAccepted = false;
};

} // namespace zidurez::host
