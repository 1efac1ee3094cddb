#include "host/host.h"

#include "host/main_host_window.h"

#include "engine/engine.h"
#include "engine/engine_view.h"
#include "engine/multi_window_service.h"

namespace zidurez::host {

Host::Host(const QString &appDirectory) : m_library(appDirectory) {}

Host::~Host()
{
    if (m_engine) {
        m_engine->shutdown();
    }
    delete m_engine.data();
    delete m_multiWindow.data();
    delete m_window.data();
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
    m_multiWindow = new zengine::MultiWindowService(m_library.entryPoint());
    m_multiWindow->setWindowCreatedCallback(&Host::onTaskWindowCreated);
    m_engine = new zengine::Engine(zengine::Engine::Options{{}, {}, m_multiWindow});
    m_window = new MainHostWindow();
    m_window->setUpMainWindow(m_engine);
    m_engine->run(m_library.entryPoint());
    m_window->show();
    return true;
}

void Host::onTaskWindowCreated(zengine::Engine *engine)
{
    QWidget *window = engine->implicitView()->window();
    if (!window || window == engine->implicitView()) {
        return;
    }
    window->setMinimumSize(480, 400);
    window->resize(800, 860);
}

} // namespace zidurez::host
