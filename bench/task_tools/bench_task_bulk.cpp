// A bulk status change of 200 tasks through the signed-in account's encrypted durable queue (every
// change sealed and journalled before it shows), against one single-task status change on the same
// queue. The run also prints the wall time of one bulk change, which must stay within 2 s.

#include "app/core/fake_clock.h"
#include "app/data/durable_queue.h"
#include "app/data/encrypted_workspace_store.h"
#include "app/data/http_repository.h"
#include "app/platform/secure_secret_store.h"
#include "app/state/task_tools/task_bulk.h"
#include "app/state/zidurez_controller.h"
#include "support/fake_http_server.h"
#include "support/ratio_reporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace zidurez;
using zidurez::test::FakeHttpServer;
using zidurez::test::FakeResponse;

namespace {

constexpr int kTasks = 200;

class BenchController : public ZidurezController {
public:
    using ZidurezController::ZidurezController;
    using ZidurezController::_activateQueue;
    using ZidurezController::m_access;
    using ZidurezController::m_data;
    using ZidurezController::m_session;
    using ZidurezController::m_sync;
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

// Waits for a task whose value is not needed (the status write answers nothing or a flag).
template <typename T> void finishVoid(QCoro::Task<T> &task) {
    while (!task.isReady())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QByteArray envelope(const Json &data) { return jsonBytes(Json{{"success", true}, {"data", data}}); }

TaskItem taskRow(int i) {
    return TaskItem::fromJson(Json{{"id", QStringLiteral("t%1").arg(i)},
                                   {"userId", "u1"},
                                   {"title", QStringLiteral("Task %1").arg(i)},
                                   {"status", "pending"},
                                   {"updatedAt", "2026-01-01T00:00:00.000Z"}});
}

struct Setup {
    FakeHttpServer server;
    FakeClock clock;
    QTemporaryDir folder;
    std::shared_ptr<MemorySecureSecretStore> secrets = std::make_shared<MemorySecureSecretStore>();
    std::shared_ptr<EncryptedWorkspaceStore> store;
    std::shared_ptr<HttpZidurezRepository> repo;
    std::unique_ptr<BenchController> controller;

    Setup() {
        if (!server.listen() || !folder.isValid())
            throw std::runtime_error("set-up failed");
        repo = std::make_shared<HttpZidurezRepository>(server.url().toString(), secrets, false, nullptr, &clock);
        store = std::make_shared<EncryptedWorkspaceStore>(folder.path(), secrets);
        ZidurezController::Options options;
        options.workspaceStore = store;
        options.workspaceOrigin = server.url();
        options.clock = &clock;
        controller = std::make_unique<BenchController>(repo, options);
        const Json user = {{"id", "u1"}, {"name", "Ana"}, {"email", "ana@example.com"}};
        server.enqueueFor("POST", "/api/auth/login", FakeResponse::json(200, envelope(user)).withCookie("token=t-1; HttpOnly; Path=/"));
        server.enqueueFor("GET", "/api/auth/me", FakeResponse::json(200, envelope(user)));
        auto login = repo->login(QStringLiteral("ana@example.com"), QStringLiteral("pw"));
        finish(login);
        auto me = repo->me();
        finish(me);
        controller->m_session.user = ZidurezUser::fromJson(user);
        controller->m_session.phase = ZidurezPhase::ready;
        auto activate = controller->_activateQueue(controller->sessionEpoch());
        finishVoid(activate);
        if (!controller->queue())
            throw std::runtime_error("the queue did not open");
        // Offline: every change stays sealed in the queue, so the run measures the client alone.
        controller->m_sync.offline = true;
        std::vector<TaskItem> tasks;
        controller->m_access.capabilitiesLoaded = true;
        for (int i = 0; i < kTasks; ++i) {
            tasks.push_back(taskRow(i));
            controller->m_access.taskCapabilities.insert(tasks.back().id(), Json{{"canEdit", true}});
        }
        controller->m_data.tasks = tasks;
    }
    ~Setup() { controller->dispose(); }
};

// Each run starts from a fresh account store and an empty queue, so no task waits on an earlier write.
void BM_SingleStatus(benchmark::State &state) {
    Setup s;
    int next = 0;
    for (auto _ : state) {
        const TaskItem task = s.controller->tasks()[size_t(next++ % kTasks)];
        auto write = s.controller->updateStatus(task, QStringLiteral("completed"));
        finishVoid(write);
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
        const TaskBulkResult result = finish(run);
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
    if (reporter.times.count(bulk))
        std::printf("bulk status of 200 tasks: %.3f s (limit 2 s)\n", reporter.times.at(bulk) / 1000.0);
    benchmark::Shutdown();
    return 0;
}
