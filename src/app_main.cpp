// Entry point of the application library: the engine runs it once, for the main window and for
// every task window.

#include "app/core/detach.h"
#include "app/data/bootstrap.h"
#include "app/editor/synthetic_editor.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/startup.h"
#include "app/taskwindow/task_window_app.h"
#include "app/ui/mv_environment.h"

#include "engine/engine.h"
#include "engine/engine_view.h"

extern "C" Q_DECL_EXPORT void zidurez_app_main(zengine::Engine *engine)
{
    using namespace zidurez;
    MvEnvironment::loadFonts();
    // Before any web engine object: the web editor's page scheme.
    prepareWebEditorProcess();
    const std::optional<TaskWindowArgs> taskWindow = parseTaskWindowArgs(engine->arguments());
    if (taskWindow) {
        auto *context = new AppContext(engine);
        detach(runTaskWindowApplication(context, *taskWindow));
        return;
    }
    auto *context = new AppContext(engine);
    StartupOptions options;
    options.baseUrl = resolveApiBaseUrl();
    detach(runMainApplication(context, options));
}
