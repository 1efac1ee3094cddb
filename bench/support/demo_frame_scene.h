#pragma once
// The demo build over the benchmarks' own workspace (bench_workspace.h): a 1400 × 900 window with a
// workspace frame on a demo controller that loads a generated workspace of N tasks, signed in as the
// demo user, and the pointer's and the loop's helpers the screen benchmarks time with.

#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/startup.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_environment.h"

#include "support/bench_workspace.h"
#include "support/finish_task.h"
#include "support/first_paint.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <memory>

namespace zidurez::bench {

struct DemoFrameScene {
    int size;
    QTemporaryDir prefs;
    std::unique_ptr<AppContext> context;
    ZidurezController *controller = nullptr;
    std::unique_ptr<QWidget> window;
    WorkspaceFrame *frame = nullptr;
    QStringList groupIds;

    explicit DemoFrameScene(int tasks) : size(tasks)
    {
        AppContext::Options options;
        options.prefsRoot = prefs.path();
        options.systemLanguages = {QStringLiteral("en")};
        context = std::make_unique<AppContext>(nullptr, options);
        const bench::BenchWorkspace made = makeBenchWorkspace(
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

    // A press and a release at the middle of `target`, as a pointer makes them.
    void click(QWidget *pressed) const
    {
        if (!pressed) return;
        // The event goes to the innermost widget under the pointer, as the window hands it on.
        const QPoint middle = pressed->rect().center();
        QWidget *target = pressed->childAt(middle);
        if (!target) target = pressed;
        const QPointF local = target->mapFrom(pressed, QPointF(middle));
        const QPointF global = target->mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }
    QWidget *named(const QString &name) const
    {
        for (QWidget *w : window->findChildren<QWidget *>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    QWidget *navLink(int view) const { return named(QStringLiteral("nav-link-%1").arg(view)); }
    // Seconds from the press on `target` to the first paint of the window.
    double pressToFirstPaint(QWidget *target) const
    {
        FirstPaint watch(window.get());
        QElapsedTimer timer;
        timer.start();
        click(target);
        watch.wait();
        return double(timer.nsecsElapsed()) / 1e9;
    }
    // The view on the home tab (a focus board opens in a tab of its own in a window this wide).
    void show(int view)
    {
        WorkspaceTabs &tabs = frame->tabs().tabs();
        if (!tabs.active().isHome()) frame->tabs().selectTab(tabs.home().uid);
        if (frame->currentView() != view) frame->setCurrentView(view);
        idle(300);
    }
};

// One scene at a time (a workspace of 50,000 tasks takes a few hundred megabytes): the one of
// that size, made when the last one asked for had another.
class DemoFrameScenes {
public:
    DemoFrameScene &of(int tasks)
    {
        if (!m_current || m_current->size != tasks) {
            m_current.reset();
            m_current = std::make_unique<DemoFrameScene>(tasks);
        }
        return *m_current;
    }
    void reset() { m_current.reset(); }

private:
    std::unique_ptr<DemoFrameScene> m_current;
};

} // namespace zidurez::bench
