// The Flow page in the list layout: the first build of 500 items against that of 50 (rows are built
// as they come into view), and one task's status change on the 500 against the first build (rows are
// kept by key and only the changed one is made again).

#include "app/core/fake_clock.h"
#include "app/data/fixture_repository.h"
#include "app/presentation/flow/workflow_page.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_environment.h"

#include "support/offscreen_main.h"
#include "support/ratio_reporter.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace zidurez;

namespace {

// Times WorkflowPage building with 500 items, building with 50, and refreshing the large page
// after one task changes status. Scene assembles the context, controller, frame and window, and
// writes the tasks, flow items and list layout directly into controller fields that this subclass
// makes public. large() and small() keep their scenes between benchmarks, so the page left by the
// 500-item build also serves the status change. Each build or change ends in settle(), which puts
// the follow-up work inside the measured time. Once the runs are over, main's callback prints two
// ratios and deletes both scenes.
class BenchController : public ZidurezController {
public:
    using ZidurezController::ZidurezController;
    using ZidurezController::m_data;
    using ZidurezController::m_prefs;
    using ZidurezController::m_session;
};

void settle()
{
    // Several rounds are made because handling one event can post others. Deferred deletes are
    // sent explicitly, as processEvents does not carry them out when no event loop is running.
    for (int i = 0; i < 6; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TaskItem task(int i, const char *status)
{
    // The update time is the same for each call, so two versions of one task made here differ in
    // status alone.
    return TaskItem::fromJson(Json{{"id", "t" + std::to_string(i)},
                                   {"userId", "u1"},
                                   {"groupId", "g"},
                                   {"title", "Task number " + std::to_string(i)},
                                   {"status", status},
                                   {"urgency", i % 3 ? "high" : "low"},
                                   {"updatedAt", "2026-01-01T00:00:00.000Z"}});
}

struct Scene {
    QTemporaryDir dir;
    FakeClock clock;
    std::unique_ptr<AppContext> context;
    // Not owned here: the context owns the controller, and this pointer is valid until the context
    // is reset. The page and frame below are deleted by the destructor.
    BenchController *controller = nullptr;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    WorkspaceFrame *frame = nullptr;
    WorkflowPage *page = nullptr;
    int flips = 0;

    explicit Scene(int items)
    {
        AppContext::Options options;
        options.prefsRoot = dir.path();
        options.clock = &clock;
        options.systemLanguages = {QStringLiteral("en")};
        context = std::make_unique<AppContext>(nullptr, options);
        ZidurezController::Options controllerOptions;
        controllerOptions.clock = &clock;
        auto owned = std::make_unique<BenchController>(std::make_shared<FixtureZidurezRepository>(&clock), controllerOptions);
        controller = owned.get();
        context->setController(std::move(owned), true);
        controller->m_session.user = ZidurezUser(QStringLiteral("u1"), QStringLiteral("Ana"), QStringLiteral("ana@x.io"));
        controller->m_data.groups = std::vector<TaskGroup>{TaskGroup::fromJson(
            Json{{"id", "g"}, {"userId", "u1"}, {"title", "Launch"}, {"updatedAt", "2026-01-01T00:00:00.000Z"}})};
        std::vector<TaskItem> tasks;
        std::vector<WorkflowItem> flow;
        for (int i = 0; i < items; ++i) {
            tasks.push_back(task(i, "pending"));
            // Each flow item shares its id, title, group and status with the task made beside it,
            // so the two lists describe the same work.
            flow.push_back(WorkflowItem::fromJson(Json{{"workflowType", "task"},
                                                       {"id", "t" + std::to_string(i)},
                                                       {"title", "Task number " + std::to_string(i)},
                                                       {"groupId", "g"},
                                                       {"status", "pending"}}));
        }
        controller->m_data.tasks = tasks;
        controller->m_data.workflowItems = flow;
        controller->m_prefs.workflowLayout = QStringLiteral("list");
        installViewPages(context.get());
        window->resize(1200, 900);
        context->environment().install(window.get());
        // The frame shows a view without a page of its own, so only the measured page works.
        ViewPages::of(context.get())->set(WorkspaceView::flashcards, {});
        frame = new WorkspaceFrame(context.get(), controller, true, window.get());
        frame->resize(1200, 900);
        window->show();
        frame->setCurrentView(WorkspaceView::flashcards);
        settle();
    }
    ~Scene()
    {
        // The page was made with the frame, and the frame with the context and controller, so they
        // go in that order. Both must go before the window they were given as parent, which would
        // otherwise delete them first and leave these pointers dangling.
        delete page;
        delete frame;
        window.reset();
        context.reset();
    }
    // A page made and laid out from nothing.
    void build()
    {
        // Does nothing on the first call, when page is null. Later calls take the previous page
        // down here, within the time of the build.
        delete page;
        page = new WorkflowPage(frame, window.get());
        page->setGeometry(0, 0, 1200, 900);
        page->show();
        settle();
    }
    // One task's status changes; the page refreshes.
    void flip()
    {
        ++flips;
        std::vector<TaskItem> tasks = controller->m_data.tasks.toVector();
        // Odd flips set in_progress and even ones pending. The task starts as pending, so the
        // first flip and each one after it is a real change.
        tasks[0] = task(0, flips % 2 ? "in_progress" : "pending");
        controller->m_data.tasks = tasks;
        controller->notifyListeners();
        settle();
    }
};

Scene *large()
{
    // The static holds only a pointer, so nothing destroys the scene at exit. main's callback
    // deletes it, and it must not be used after that.
    static Scene *scene = new Scene(500);
    return scene;
}

Scene *small()
{
    static Scene *scene = new Scene(50);
    return scene;
}

void BM_FirstBuild500(benchmark::State &state)
{
    // Fetched ahead of the loop, so setting up the scene is not timed.
    Scene &s = *large();
    for (auto _ : state) s.build();
}
BENCHMARK(BM_FirstBuild500)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FirstBuild50(benchmark::State &state)
{
    Scene &s = *small();
    for (auto _ : state) s.build();
}
BENCHMARK(BM_FirstBuild50)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StatusChange500(benchmark::State &state)
{
    Scene &s = *large();
    // When a filter runs this benchmark alone, no earlier one has left a page, so it is built
    // here, outside the timed loop.
    if (!s.page) s.build();
    for (auto _ : state) s.flip();
}
BENCHMARK(BM_StatusChange500)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    return zidurez::bench::runOffscreenReporting(argc, argv, [](const zidurez::bench::RatioReporter &reporter) {
        zidurez::bench::printRatio(reporter.times, "status change / first build",
                                   "BM_StatusChange500/iterations:20", "BM_FirstBuild500/iterations:10", 0.2);
        // Ten times the items may take at most three times as long.
        zidurez::bench::printRatio(reporter.times, "first build 500 / 50", "BM_FirstBuild500/iterations:10",
                                   "BM_FirstBuild50/iterations:10", 3);
        delete large();
        delete small();
    });
}
