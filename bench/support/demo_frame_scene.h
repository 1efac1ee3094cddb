#pragma once
// The demo build's workspace frame over a generated workspace (bench_workspace.h) of N tasks, in a
// 1400 × 900 window of its own, signed in and settled: what the screen benchmarks start from.
//
//   bench::DemoFrameScene s(50000);
//   s.controller->updateStatus(...);  s.settle();

#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/startup.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_environment.h"

#include "support/bench_workspace.h"
#include "support/finish_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace zidurez::bench {

struct DemoFrameScene {
    QTemporaryDir prefs;
    std::unique_ptr<AppContext> context;
    ZidurezController *controller = nullptr;
    std::unique_ptr<QWidget> window;
    WorkspaceFrame *frame = nullptr;
    QStringList groupIds; // in the generated workspace's order

    explicit DemoFrameScene(int tasks)
    {
        AppContext::Options options;
        options.prefsRoot = prefs.path();
        options.systemLanguages = {QStringLiteral("en")};
        context = std::make_unique<AppContext>(nullptr, options);
        const BenchWorkspace made = makeBenchWorkspace(
            {.tasks = tasks, .userId = FixtureZidurezRepository::demoUser().id(), .today = context->clock().now().toLocal().date()});
        for (const Json &group : made.rows.groups) groupIds << jsonString(group["id"]);
        StartupOptions start;
        start.demoRepository = std::make_shared<BenchWorkspaceRepository>(&context->clock(), made.workspace());
        context->setController(finish(createZidurezController(context.get(), start)), true);
        controller = context->controller();
        finish(controller->login(QString(), QString()));
        installViewPages(context.get());
        window = std::make_unique<QWidget>();
        context->environment().install(window.get());
        window->resize(1400, 900);
        window->show();
        frame = new WorkspaceFrame(context.get(), controller, true, window.get());
        frame->resize(1400, 900);
        frame->show();
        idle(2000);
    }
    ~DemoFrameScene()
    {
        delete frame;
        window.reset();
        idle(200);
    }
    DemoFrameScene(const DemoFrameScene &) = delete;
    DemoFrameScene &operator=(const DemoFrameScene &) = delete;

    // Runs the loop for at least `ms` of real time (the page's entry fades over 220 ms), then until
    // nothing is left to do.
    static void idle(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        settle();
    }
    // Until nothing is left to do, without waiting for anything.
    static void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

} // namespace zidurez::bench
