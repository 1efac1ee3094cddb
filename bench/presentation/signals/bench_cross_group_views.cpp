// The Blockers and Archive pages over a workspace of 5,000 tasks (400 blocked, 3,000 completed) in
// 20 groups. Blockers: one task changes and the page settles, against grouping and filtering the
// same tasks alone (goal: at most 3), with the tiles made per change counted (goal: one). Archive:
// how many rows the page makes on opening, against the rows of one screen.

#include "app/core/detach.h"
#include "app/presentation/signals/archive_screen.h"
#include "app/presentation/signals/blockers_screen.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/startup.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_environment.h"
#include "support/finish_task.h"
#include "support/offscreen_main.h"
#include "support/ratio_reporter.h"

#include <QApplication>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>

using namespace zidurez;
using zidurez::bench::finish;

namespace {

// One shared rig, a signed-in controller over generated tasks and a shown window, serves all three
// benchmarks through the viewsBench pointer, so it has to be in place before a benchmark body
// runs. BM_GroupBlockersAlone and BM_BlockersOneChange both go through changeOne, which puts the
// cost of replacing the list and notifying on both sides of the ratio. The tile count travels to
// main's report in tilesMadePerChange, while the archive benchmark prints its row counts itself.
constexpr int kTasks = 5000;
constexpr int kBlocked = 400;
constexpr int kCompleted = 3000;
constexpr int kGroups = 20;


// Replaces the controller's lists as a full load would.
struct WorkspacePeek : ZidurezController {
    static void setTasks(ZidurezController &c, std::vector<TaskItem> tasks) { (c.*(&WorkspacePeek::m_data)).tasks = std::move(tasks); }
    static void setGroups(ZidurezController &c, std::vector<TaskGroup> groups) {
        (c.*(&WorkspacePeek::m_data)).groups = std::move(groups);
    }
};

// Apart from the title and user, the whole task follows from its index, so rebuilding an index
// with a new title changes nothing else. Task 4999 is pending, in g19, with a completion day of 1
// + 4999 % 28 = 16; the modulus keeps days within February. Pending tasks carry a completedAt too.
TaskItem benchTask(int i, const QString &userId, const QString &title) {
    Json row = {{"id", QStringLiteral("t%1").arg(i).toStdString()},
                {"userId", userId.toStdString()},
                {"title", title.toStdString()},
                {"status", i < kCompleted ? "completed" : "pending"},
                {"groupId", QStringLiteral("g%1").arg(i % kGroups).toStdString()},
                {"updatedAt", "2026-03-01T10:00:00Z"},
                {"completedAt", QStringLiteral("2026-02-%1T10:00:00Z").arg(1 + i % 28, 2, 10, QLatin1Char('0')).toStdString()}};
    // Blocked tasks are the tail, 4600 to 4999, and completed ones the head, 0 to 2999, so the two
    // sets don't overlap while kCompleted + kBlocked stays within kTasks. Each group gets 20
    // blocked tasks.
    if (i >= kTasks - kBlocked) {
        row["isBlocked"] = true;
        row["blockingReason"] = "Waiting for the review";
        row["dueDate"] = "2026-03-05";
    }
    return TaskItem::fromJson(row);
}

struct ViewsBench {
    // Members are destroyed in reverse order: the window goes before the context, and the
    // preferences folder outlives both.
    QTemporaryDir prefs;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::vector<TaskItem> tasks;
    int flip = 0;

    ViewsBench() {
        AppContext::Options options;
        options.prefsRoot = prefs.path();
        context = std::make_unique<AppContext>(nullptr, options);
        context->setController(finish(createZidurezController(context.get(), StartupOptions{})), true);
        ZidurezController &controller = *context->controller();
        finish(controller.login(QString(), QString()));
        // The id exists only after the login, and every group and task below is made with it.
        const QString user = controller.user()->id();
        std::vector<TaskGroup> groups;
        // Four columns of five groups: group 13 lands in column 1 at position 3.
        for (int g = 0; g < kGroups; ++g)
            groups.push_back(TaskGroup::fromJson(Json{{"id", QStringLiteral("g%1").arg(g).toStdString()},
                                                      {"userId", user.toStdString()},
                                                      {"title", QStringLiteral("Group %1").arg(g).toStdString()},
                                                      {"columnIndex", g % 4},
                                                      {"positionInColumn", g / 4}}));
        for (int i = 0; i < kTasks; ++i) tasks.push_back(benchTask(i, user, QStringLiteral("Task %1").arg(i)));
        WorkspacePeek::setGroups(controller, groups);
        WorkspacePeek::setTasks(controller, tasks);
        // Notified once, after both lists are in, so listeners don't see tasks whose groups are
        // still absent.
        controller.notifyListeners();
        context->environment().install(window.get());
        window->resize(1200, 900);
        window->show();
        QCoreApplication::processEvents();
    }
    ZidurezController &controller() { return *context->controller(); }
    // One blocked task gets a new title: what a remote edit of one task does.
    void changeOne() {
        // The last index is inside the blocked tail, so the change concerns a task the Blockers
        // page deals with.
        const int i = kTasks - 1;
        // The growing counter gives each call a title not used before, so no change is a repeat of
        // the last.
        tasks[i] = benchTask(i, controller().user()->id(), QStringLiteral("Task %1 (%2)").arg(i).arg(++flip));
        // This copies the whole list of 5,000 tasks, inside the timed part of both benchmarks that
        // call it.
        WorkspacePeek::setTasks(controller(), tasks);
        controller().notifyListeners();
    }
};

ViewsBench *viewsBench = nullptr;

void BM_GroupBlockersAlone(benchmark::State &state) {
    ZidurezController &c = viewsBench->controller();
    for (auto _ : state) {
        viewsBench->changeOne();
        const BlockerFilters filters = c.blockerFiltersFor();
        const DateTime now = c.clock().now();
        std::vector<TaskItem> shown;
        for (const TaskItem &task : c.tasks())
            if (isBlockerTask(task) && matchesBlockerFilters(task, filters, now, c.user()->id())) shown.push_back(task);
        const auto sections = groupBlockers(shown, c.groups().items(), blockerTaskOrderFrom(c.sharedConfig()));
        benchmark::DoNotOptimize(sections.size());
    }
}
// The fixed count becomes part of the reported name, "/iterations:20", by which main finds the
// row; change both together.
BENCHMARK(BM_GroupBlockersAlone)->Unit(benchmark::kMillisecond)->Iterations(20);

// Stays at -1 when the benchmark that measures it has not run.
double tilesMadePerChange = -1;

void BM_BlockersOneChange(benchmark::State &state) {
    auto *screen = new BlockersScreen(&viewsBench->controller(), {}, {}, {}, viewsBench->window.get());
    screen->setGeometry(0, 0, 1200, 900);
    screen->show();
    QCoreApplication::processEvents();
    // Read after the page has settled, so the tiles made on opening are left out of the count per
    // change.
    const int before = screen->tilesMade();
    for (auto _ : state) {
        viewsBench->changeOne();
        QCoreApplication::processEvents();
    }
    tilesMadePerChange = double(screen->tilesMade() - before) / double(state.iterations());
    // The window is the parent and would keep the page alive, still listening, through later
    // benchmarks.
    delete screen;
}
BENCHMARK(BM_BlockersOneChange)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ArchiveOpen(benchmark::State &state) {
    for (auto _ : state) {
        auto *screen = new ArchiveScreen(&viewsBench->controller(), {}, {}, viewsBench->window.get());
        screen->setGeometry(0, 0, 1200, 900);
        screen->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        // Whole rows of 56 pixels plus one for a row cut off at the edge: a viewport 900 high
        // gives 16 + 1 = 17.
        const int screenRows = screen->scrollArea()->viewport()->height() / 56 + 1;
        std::printf("archive rows made on opening: %d of %d completed (one screen holds about %d)\n", screen->rowsBuilt(),
                    kCompleted, screenRows);
        delete screen;
        // Events left by the teardown run while the clock is paused, so the next opening doesn't
        // pay for them.
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ArchiveOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) {
    return zidurez::bench::runOffscreenWithRig(argc, argv, viewsBench, [](const zidurez::bench::RatioReporter &reporter) {
        zidurez::bench::printRatio(reporter.times, "ratio", "BM_BlockersOneChange/iterations:20",
                                   "BM_GroupBlockersAlone/iterations:20", 3);
        zidurez::bench::printFigure("tiles made per change", tilesMadePerChange, "tiles", 1);
    });
}
