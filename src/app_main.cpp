// Entry point of the application library: the engine runs it once, for the main window and for
// every task window.

#include "app/core/detach.h"
#include "app/data/bootstrap.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/startup.h"
#include "app/ui/mv_environment.h"

#include "engine/engine.h"
#include "engine/engine_view.h"
#include "engine/multi_window_service.h"

#include <QPalette>
#include <QWidget>

extern "C" Q_DECL_EXPORT void zidurez_app_main(zengine::Engine *engine)
{
    using namespace zidurez;
    MvEnvironment::loadFonts();
    const std::optional<TaskWindowArgs> taskWindow = parseTaskWindowArgs(engine->arguments());
    if (taskWindow) {
        // The task-window application and its link to the main window's hub are not part of this
        // application yet: the window shows an empty page for its task.
        auto *root = new QWidget();
        root->setObjectName(QStringLiteral("zidurezRoot"));
        root->setAutoFillBackground(true);
        root->setBackgroundRole(QPalette::Window);
        root->setProperty("taskId", taskWindow->taskId);
        engine->implicitView()->setContent(root);
        if (engine->multiWindow()) engine->multiWindow()->showWindow(taskWindow->windowId);
        return;
    }
    auto *context = new AppContext(engine);
    StartupOptions options;
    options.baseUrl = resolveApiBaseUrl();
    detach(runMainApplication(context, options));
}
