// A bulk status change of 200 tasks through the signed-in account's encrypted durable queue (every
// change sealed and journalled before it shows), against one single-task status change on the same
// queue. The run also prints the wall time of one bulk change, which must stay within 2 s.

#include "app/state/task_tools/task_bulk.h"
#include "state/struct_rig.h"
#include "support/ratio_reporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace zidurez;
using namespace zidurez::test;

namespace {

constexpr int kTasks = 200;
constexpr int kWaitMs = 120000;

TaskItem benchTask(int i) {
    return TaskItem::fromJson(Json{{"id", QStringLiteral("t%1").arg(i)},
                                   {"userId", "u1"},
                                   {"title", QStringLiteral("Task %1").arg(i)},
                                   {"status", "pending"},
                                   {"updatedAt", "2026-01-01T00:00:00.000Z"}});
}

// A signed-in account with its encrypted store and queue, showing 200 of its own tasks. Offline:
// every change stays sealed in the queue, so the run measures the client alone.
struct Setup : StructRig {
    Setup() {
        activate();
        controller->m_sync.offline = true;
        controller->m_access.capabilitiesLoaded = true;
        std::vector<TaskItem> tasks;
        for (int i = 0; i < kTasks; ++i) {
            tasks.push_back(benchTask(i));
            controller->m_access.taskCapabilities.insert(tasks.back().id(), Json{{"canEdit", true}});
        }
        controller->m_data.tasks = tasks;
    }
};

// Each run starts from a fresh account store and an empty queue, so no task waits on an earlier write.
void BM_SingleStatus(benchmark::State &state) {
    Setup s;
    int next = 0;
    for (auto _ : state) {
        const TaskItem task = s.controller->tasks()[size_t(next++ % kTasks)];
        auto write = s.controller->updateStatus(task, QStringLiteral("completed"));
        waitResult(write, kWaitMs);
    }
}
BENCHMARK(BM_SingleStatus)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_BulkStatus200(benchmark::State &state) {
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Setup>();
        TaskBulkActions bulk(s->controller.get());
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        auto run = bulk.setStatus(s->controller->tasks().toVector(), QStringLiteral("completed"));
        const TaskBulkResult result = waitResult(run, kWaitMs);
        worst = std::max(worst, timer.elapsed() / 1000.0);
        state.PauseTiming();
        if (result.done != kTasks) {
            const std::string why = "written " + std::to_string(result.done) + ", skipped " +
                                    std::to_string(result.skipped) + ", failed " + std::to_string(result.failed.size());
            state.SkipWithError(why.c_str());
        }
        s.reset();
        state.ResumeTiming();
    }
    state.counters["worst_s"] = worst;
}
BENCHMARK(BM_BulkStatus200)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zidurez::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char *bulk = "BM_BulkStatus200/iterations:3";
    zidurez::bench::printRatio(reporter.times, "ratio (200 tasks)", bulk, "BM_SingleStatus/iterations:50");
    zidurez::bench::printFigure("bulk status of 200 tasks",
                                reporter.times.count(bulk) ? reporter.times.at(bulk) / 1000.0 : -1, "s", 2);
    benchmark::Shutdown();
    return 0;
}
