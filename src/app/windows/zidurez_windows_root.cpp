#include "app/windows/zidurez_windows_root.h"

#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/zidurez_app.h"
#include "app/state/account/app_update_controller.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_zoom_dock.h"
#include "app/windows/app_window_manager.h"
#include "app/windows/app_window_scope.h"
#include "app/windows/view_windows.h"
#include "engine/engine.h"
#include "engine/engine_view.h"

#include <QSet>

namespace zidurez {

ZidurezWindowsRoot::ZidurezWindowsRoot(AppContext *context, AppWindowManager *manager, ZidurezController *controller,
                                       bool demo, AppUpdateController *updateChecker, QObject *parent)
    : QObject(parent), m_context(context), m_manager(manager), m_controller(controller), m_demo(demo),
      m_updateChecker(updateChecker)
{
    m_main = new AppWindowScope(manager, manager->mainSlot(), 0);
    auto *app = new ZidurezApp(context, controller, demo, updateChecker, m_main);
    m_main->setChild(app);
    zengine::Engine *engine = context ? context->engine() : nullptr;
    if (engine) engine->implicitView()->setContent(m_main);
    else m_main->show();
    // Of several windows only the key one takes the zoom keys.
    if (UiZoomDockRegistry *registry = UiZoomDock::registry(app)) {
        QPointer<AppWindowManager> guarded = manager;
        registry->isKeyWindow = [guarded](qint64 viewId) { return !guarded || guarded->isKey(viewId); };
    }
    connect(manager, &AppWindowManager::changed, this, &ZidurezWindowsRoot::build);
    build();
}

ZidurezWindowsRoot::~ZidurezWindowsRoot()
{
    // Without an engine the main application is a window of its own, which the root owns.
    if (m_main && !m_main->parentWidget()) delete m_main.data();
}

AppWindowScope *ZidurezWindowsRoot::mainScope() const { return m_main; }

AppWindowScope *ZidurezWindowsRoot::scopeOf(const QString &key) const { return m_views.value(key).scope; }

void ZidurezWindowsRoot::build()
{
    if (!m_manager) return;
    QSet<QString> live;
    for (const LiveAppWindow &window : m_manager->liveWindows()) {
        live.insert(window.key);
        const View existing = m_views.value(window.key);
        if (existing.scope && existing.serial == window.serial) continue;
        // Each window keeps its own widgets whatever opens or closes around it.
        auto *scope = new AppWindowScope(m_manager, window.slot, window.window->viewId());
        scope->setChild(new ZidurezApp(m_context, m_controller, m_demo, m_updateChecker, scope));
        window.window->setContent(scope);
        m_views.insert(window.key, View{window.serial, scope});
    }
    for (auto it = m_views.begin(); it != m_views.end();) {
        if (live.contains(it.key())) {
            ++it;
            continue;
        }
        // The window itself goes a frame later; its application leaves now, from the event loop,
        // since the change may come from inside it.
        if (QPointer<AppWindowScope> scope = it->scope) {
            scope->hide();
            scope->deleteLater();
        }
        it = m_views.erase(it);
    }
}

} // namespace zidurez
