// `placeTask` in a group of 2,000 tasks (the demo road: order computed, queued as a column write,
// replayed over the groups, applied by the in-memory server) against the least of that work: a
// placement sends the group's whole order, so the least is putting the 2,000 tasks in their order,
// writing that order as the request's JSON id list and reading the list back once, as the server
// does.

#include "app/core/fake_clock.h"
#include "app/data/fixture_repository.h"
#include "app/models/json_read.h"
#include "app/state/controller/zidurez_controller.h"
#include "support/ratio_reporter.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <map>

using namespace zidurez;

namespace {

constexpr int kTasks = 2000;

class BenchController : public ZidurezController {
public:
    using ZidurezController::ZidurezController;
    void show(const ZidurezUser &user, const Workspace &workspace) {
        m_session.user = user;
        m_session.phase = ZidurezPhase::ready;
        m_data.tasks = workspace.tasks();
        m_data.groups = workspace.groups();
        m_columns.confirmedGroups = workspace.groups();
    }
};

template <typename T> T finish(QCoro::Task<T> &task) {
    while (!task.isReady())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    std::optional<T> value;
    auto take = [](QCoro::Task<T> *t, std::optional<T> *out) -> QCoro::Task<> { *out = co_await std::move(*t); };
    auto taking = take(&task, &value);
    while (!taking.isReady())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return *value;
}

struct Setup {
    FakeClock clock;
    std::shared_ptr<FixtureZidurezRepository> repo = std::make_shared<FixtureZidurezRepository>(&clock);
    std::unique_ptr<BenchController> controller;

    Setup() {
        auto login = repo->login(QStringLiteral("demo"), QStringLiteral("demo"));
        const ZidurezUser user = finish(login);
        for (int i = 0; i < kTasks; ++i) {
            TaskDraft draft;
            draft.title = QStringLiteral("Task %1").arg(i);
            draft.groupId = QStringLiteral("group-1");
            auto create = repo->createTask(draft);
            finish(create);
        }
        auto load = repo->loadWorkspace();
        const Workspace workspace = finish(load);
        ZidurezController::Options options;
        options.clock = &clock;
        controller = std::make_unique<BenchController>(repo, options);
        controller->show(user, workspace);
    }
    ~Setup() { controller->dispose(); }
};

Setup &setup() {
    static Setup instance;
    return instance;
}

void BM_OrderAndWriteGroup2000(benchmark::State &state) {
    Setup &s = setup();
    for (auto _ : state) {
        const std::vector<TaskItem> ordered = s.controller->orderedTasksOf(QStringLiteral("group-1"));
        Json ids = Json::array();
        for (const TaskItem &task : ordered)
            ids.push_back(toStdString(task.id()));
        const Json body = {{"taskIds", std::move(ids)}};
        const QStringList read = jsonread::textElements(body["taskIds"]);
        benchmark::DoNotOptimize(read.size());
    }
}
BENCHMARK(BM_OrderAndWriteGroup2000)->Unit(benchmark::kMicrosecond);

void BM_PlaceTask2000(benchmark::State &state) {
    Setup &s = setup();
    int round = 0;
    for (auto _ : state) {
        // The first task of the group's order goes to the end: every call writes a new order.
        const std::vector<TaskItem> ordered = s.controller->orderedTasksOf(QStringLiteral("group-1"));
        auto place = s.controller->placeTask(ordered.front(), QStringLiteral("group-1"), kTasks + round++);
        if (!finish(place))
            state.SkipWithError("the placement was refused");
    }
}
BENCHMARK(BM_PlaceTask2000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zidurez::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    zidurez::bench::printRatio(reporter.times, "ratio", "BM_PlaceTask2000", "BM_OrderAndWriteGroup2000", 3);
    benchmark::Shutdown();
    return 0;
}
