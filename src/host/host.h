#pragma once

#include "engine/app_library.h"
#include "engine/engine.h"
#include "engine/multi_window_service.h"
#include "host/main_host_window.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace zidurez::host {

// The host program's runtime: loads the application library from the given folder, opens the main
// window, starts the main engine in it and serves the multi-window service. Destroying it shuts
// the engines down before the windows they show.
class Host {
public:
    explicit Host(const QString &appDirectory);
    ~Host();
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;

    // Loads the application library, starts the main engine and shows the main window; false with
    // errorString() when the library cannot be loaded.
    bool start();
    QString errorString() const { return m_error; }

    MainHostWindow *mainWindow() const { return m_window; }
    zengine::Engine *mainEngine() const { return m_engine; }
    zengine::MultiWindowService *multiWindow() const { return m_multiWindow; }

private:
    static void onTaskWindowCreated(zengine::Engine *engine);

    zengine::AppLibrary m_library;
    QString m_error;
    QPointer<zengine::MultiWindowService> m_multiWindow;
    QPointer<zengine::Engine> m_engine;
    QPointer<MainHostWindow> m_window;
};

} // namespace zidurez::host
