// The controller's two heavy local steps against decoding the same snapshot alone:
// - `_apply` of a 2,000-task load over a shown 2,000-task workspace with 20 queued task edits (goal:
//   at most 4 times);
// - a restore from a 10,000-task snapshot to the ready phase (read, unseal, decode, apply; goal: at
//   most 5 times).

#include "app/core/fake_clock.h"
#include "app/data/api_client.h"
#include "app/data/durable_queue.h"
#include "app/data/encrypted_workspace_store.h"
#include "app/data/http_repository.h"
#include "app/data/session_store.h"
#include "app/data/workspace_codec.h"
#include "app/platform/secure_secret_store.h"
#include "app/state/controller/zidurez_controller.h"
#include "support/ratio_reporter.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <map>

using namespace zidurez;

namespace {

// Builds synthetic workspaces and times the controller's apply and restore next to plain decodes
// of snapshots of the same size. Each reference and its measured counterpart get their data from
// snapshotOf with the same task count, so their ratio compares work on equal input. The apply
// benchmark sets up a signed-in controller and its queue by hand, while the restore benchmark goes
// through restoreSession with a stored session and snapshot. This origin is part of the store
// scopes, the credential key and the controller options, which have to agree for the stored data
// to be found. main runs the benchmarks first and prints the ratios from the collected times.
const QUrl kOrigin(QStringLiteral("http://127.0.0.1:9"));

// Opens up the protected parts of the controller the apply benchmark needs, so _apply can be timed
// by itself, without a sign-in or a load around it.
class BenchController : public ZidurezController {
public:
    using ZidurezController::ZidurezController;
    using ZidurezController::_apply;
    // Writes the user and the ready phase straight into the session state; no request is made and
    // no credential is read.
    void signInAs(const QString &userId) {
        m_session.user = ZidurezUser(userId, QStringLiteral("Bench"), QStringLiteral("bench@example.com"));
        m_session.phase = ZidurezPhase::ready;
    }
    void useQueue(std::shared_ptr<DurableQueue> queue) { m_sync.queue = std::move(queue); }
};

class NoClient : public ZidurezApiClient {
public:
    // The co_return after the throw is never reached but makes this function a coroutine: the
    // exception is then stored in the returned task and surfaces when that task is awaited,
    // instead of escaping from the call itself.
    QCoro::Task<Json> request(QString, QString, std::optional<Json>) override {
        throw ZidurezException(QStringLiteral("offline"));
        co_return Json();
    }
};

// A snapshot map of `count` tasks in 20 groups, with documents and columns of a usual size.
Json snapshotOf(int count) {
    Workspace::Fields fields;
    // Spreads the groups over four columns, five deep: g7 gets column 3 (7 % 4) and position 1 (7
    // / 4).
    for (int g = 0; g < 20; ++g)
        fields.groups.push_back(TaskGroup::fromJson(Json{{"id", toStdString(QStringLiteral("g%1").arg(g))},
                                                         {"userId", "u1"},
                                                         {"title", toStdString(QStringLiteral("Group %1").arg(g))},
                                                         {"columnIndex", g % 4},
                                                         {"positionInColumn", g / 4}}));
    // Tasks go round the groups in turn, so 2,000 tasks put 100 in each group and 10,000 put 500.
    // Every third task, starting with task-0, is in progress.
    for (int i = 0; i < count; ++i) {
        fields.tasks.push_back(TaskItem::fromJson(Json{
            {"id", toStdString(QStringLiteral("task-%1").arg(i))},
            {"userId", "u1"},
            {"title", toStdString(QStringLiteral("Task number %1 with a realistic title").arg(i))},
            {"description", toStdString(QString(120, QLatin1Char('d')))},
            {"status", i % 3 ? "pending" : "in_progress"},
            {"groupId", toStdString(QStringLiteral("g%1").arg(i % 20))},
            {"tagIds", {"tag-a", "tag-b"}},
            {"updatedAt", "2024-05-01T10:00:00.000Z"}}));
    }
    for (int c = 0; c < 4; ++c)
        fields.columns.emplace_back(QStringLiteral("col%1").arg(c), QStringLiteral("Column %1").arg(c), c);
    return encodeWorkspace(Workspace(std::move(fields)));
}

// Declared first in each benchmark that uses it, so it is destroyed last: the repository and
// controller hold a plain pointer to its clock, and the store works in its temporary folder.
struct Fixture {
    QTemporaryDir folder;
    std::shared_ptr<MemorySecureSecretStore> secrets = std::make_shared<MemorySecureSecretStore>();
    // Uses folder and secrets in its initializer, so it must stay declared after both.
    std::shared_ptr<EncryptedWorkspaceStore> store = std::make_shared<EncryptedWorkspaceStore>(folder.path(), secrets);
    FakeClock clock;
};

// Reference for the apply: decoding the 2,000-task snapshot map.
void BM_DecodeWorkspace2000(benchmark::State &state) {
    // Built before the loop so that only decoding is timed.
    const Json map = snapshotOf(2000);
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeWorkspace(map));
}
BENCHMARK(BM_DecodeWorkspace2000)->Unit(benchmark::kMillisecond);

void BM_Apply2000With20Queued(benchmark::State &state) {
    Fixture fixture;
    const Json map = snapshotOf(2000);
    const Workspace load = decodeWorkspace(map);
    auto repository =
        std::make_shared<HttpZidurezRepository>(kOrigin.toString(), nullptr, false, nullptr, &fixture.clock);
    ZidurezControllerOptions options;
    options.workspaceStore = fixture.store;
    options.workspaceOrigin = kOrigin;
    options.clock = &fixture.clock;
    BenchController controller(repository, std::move(options));
    controller.signInAs(QStringLiteral("u1"));
    auto queue = std::make_shared<DurableQueue>(std::make_shared<NoClient>(), [] { return true; },
                                                WorkspaceScope{kOrigin, QStringLiteral("u1")}, fixture.store);
    QCoro::waitFor(queue->restore());
    // The stride of 97 gives 20 different tasks, the last being task-1843, so each edit matches a
    // task of the 2,000-task load. It also puts one edit in each group: task-97 is in g17,
    // task-194 in g14.
    for (int i = 0; i < 20; ++i) {
        QCoro::waitFor(queue->enqueueTask(QStringLiteral("task-%1").arg(i * 97), Json{{"title", "Edited here"}},
                                          Json{{"title", "Task"}}));
    }
    controller.useQueue(queue);
    // Done once outside the timing, so that the first timed pass also replaces a shown workspace
    // instead of filling an empty controller.
    controller._apply(load); // the shown workspace
    for (auto _ : state)
        benchmark::DoNotOptimize(controller._apply(load));
}
BENCHMARK(BM_Apply2000With20Queued)->Unit(benchmark::kMillisecond);

// Reference for the restore: decoding the 10,000-task snapshot map.
void BM_DecodeWorkspace10000(benchmark::State &state) {
    const Json map = snapshotOf(10000);
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeWorkspace(map));
}
BENCHMARK(BM_DecodeWorkspace10000)->Unit(benchmark::kMillisecond);

// From the start-up call to the ready phase on the cached copy; the server is unreachable, so the
// session goes on offline (as on a train).
void BM_RestoreFrom10000(benchmark::State &state) {
    Fixture fixture;
    const WorkspaceScope scope{kOrigin, QStringLiteral("u1")};
    // Stored once, before the timing. The scope's user id must equal the profile id in the
    // credential below, since that profile is the only source of the user in this benchmark.
    QCoro::waitFor(fixture.store->writeAtomic(scope, QStringLiteral("snapshot"), snapshotOf(10000)));
    fixture.secrets->setValue(
        sessionCredentialKey(kOrigin),
        QStringLiteral(R"({"version":1,"token":"bench","epoch":"e1","profile":{"id":"u1","name":"B","email":"b@x"}})"));
    // The repository and controller are new in each pass, so every restore starts with nothing
    // loaded; their construction and destruction are part of the measured time.
    for (auto _ : state) {
        auto repository =
            std::make_shared<HttpZidurezRepository>(kOrigin.toString(), fixture.secrets, false, nullptr, &fixture.clock);
        ZidurezControllerOptions options;
        options.workspaceStore = fixture.store;
        options.workspaceOrigin = kOrigin;
        options.clock = &fixture.clock;
        BenchController controller(repository, std::move(options));
        QCoro::waitFor(controller.restoreSession());
        // The task count is checked along with the phase, so a session that became ready without
        // the stored snapshot is reported as an error and not taken for a quick restore.
        if (controller.phase() != ZidurezPhase::ready || controller.tasks().size() != 10000)
            state.SkipWithError("the restore did not reach the cached copy");
    }
}
BENCHMARK(BM_RestoreFrom10000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) {
    // Must exist before the benchmarks run, because QCoro::waitFor spins a Qt event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zidurez::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    using zidurez::bench::printRatio;
    printRatio(reporter.times, "ratio", "BM_Apply2000With20Queued", "BM_DecodeWorkspace2000", 4);
    // The library appends "/iterations:5" to the name of a benchmark with a fixed iteration count,
    // so this key has to change together with the Iterations(5) of the registration.
    printRatio(reporter.times, "ratio", "BM_RestoreFrom10000/iterations:5", "BM_DecodeWorkspace10000", 5);
    benchmark::Shutdown();
    return 0;
}
