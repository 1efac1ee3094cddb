// One "task:signal" event on a focus board of 2,000 titled cards, 300 of them with signals, until
// the board has settled, against the same event on a board that holds only the affected card.

#include "focus_bench_host.h"
#include "app/core/fake_clock.h"
#include "app/data/fixture_repository.h"
#include "app/presentation/signals/ai_signal_views.h"
#include "app/presentation/focus/focus_board.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/state/signals/task_signals.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_environment.h"

#include "support/offscreen_main.h"
#include "support/ratio_reporter.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace zidurez;

namespace {

using bench::BenchController;
using bench::Host;

// Measures one signal event from its arrival until the focus board has settled, on a crowded board
// and on one with a single card. A scene fills the controller with tasks and first signals before
// it creates and shows the board, so the samples contain updates and no set-up. Each sample
// changes the signal of card 0, which exists in both scenes. The scenes are made on first use,
// kept for the whole run and deleted by main's callback once the ratio is printed.
Json signalJson(int task, const char *kind, const std::string &version) {
    return Json{{"id", "s" + std::to_string(task)}, {"taskId", "t" + std::to_string(task)}, {"kind", kind},
                {"message", "Please review"}, {"updatedAt", version}};
}

// The clock is declared first and so destroyed last, after the environment and the controller that
// were given it. The board is a raw pointer because the window is its Qt parent.
struct Scene {
    FakeClock clock;
    MvEnvironment env{clock};
    std::unique_ptr<BenchController> controller;
    Host host;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    FocusBoard *board = nullptr;
    TaskSignalsController *signals_ = nullptr;
    int version = 0;

    Scene(int tasks, int withSignals) {
        ZidurezController::Options options;
        options.clock = &clock;
        // The factory has to be in the options before the controller is made from them; the
        // signals controller is fetched from that controller further down.
        options.services.makeTaskSignals = [](ZidurezController &c) { return TaskSignalsController::makeFor(c); };
        controller = std::make_unique<BenchController>(std::make_shared<FixtureZidurezRepository>(&clock), options);
        controller->m_session.user = ZidurezUser(QStringLiteral("u1"), QStringLiteral("Ana"), QStringLiteral("ana@x.io"));
        controller->m_data.groups = std::vector<TaskGroup>{TaskGroup::fromJson(
            Json{{"id", "g"}, {"userId", "u1"}, {"title", "Launch"}, {"updatedAt", "2026-01-01T00:00:00.000Z"}})};
        std::vector<TaskItem> list;
        for (int i = 0; i < tasks; ++i) {
            list.push_back(TaskItem::fromJson(Json{{"id", "t" + std::to_string(i)},
                                                   {"userId", "u1"},
                                                   {"groupId", "g"},
                                                   {"title", "Task number " + std::to_string(i)},
                                                   {"status", "pending"},
                                                   {"updatedAt", "2026-01-01T00:00:00.000Z"}}));
        }
        controller->m_data.tasks = list;
        signals_ = TaskSignalsController::of(controller.get());
        for (int i = 0; i < withSignals; ++i) {
            // Spreads the signals evenly over the tasks: with 2000 and 300, i = 1 gives task 6, i
            // = 2 gives 13 and i = 299 gives 1993. Task 0 gets the first one, "blocked" at "v0".
            const Json signal = signalJson(i * tasks / withSignals, i % 2 ? "working" : "blocked", "v0");
            signals_->applyEvent(Json{{"taskId", signal["taskId"]}, {"signal", signal}});
        }
        host.state.focusGroupId = QStringLiteral("g");
        window->resize(1400, 900);
        env.install(window.get());
        // Installed on the window before the board is created inside it.
        MvAiSignalScope::install(controller.get(), window.get());
        board = new FocusBoard(*controller, host, window.get());
        board->resize(1400, 900);
        window->show();
        settle();
    }
    ~Scene() {
        // The board refers to the controller and the host, so it goes first, while both are alive.
        // Deleting it also takes it out of the window, which then won't delete it again.
        delete board;
        controller->dispose();
    }
    void settle() { bench::settleBoard(); }
    // A new version of the first card's signal, of another kind every other time.
    void signalOnce() {
        // Both version and kind differ from the previous event: "v0" blocked is followed by "v1"
        // needs_review, then "v2" blocked, so no event repeats the state before it.
        ++version;
        const Json signal = signalJson(0, version % 2 ? "needs_review" : "blocked", "v" + std::to_string(version));
        signals_->applyEvent(Json{{"taskId", signal["taskId"]}, {"signal", signal}});
        settle();
    }
};

Scene *full() {
    static Scene *scene = new Scene(2000, 300);
    return scene;
}

Scene *alone() {
    static Scene *scene = new Scene(1, 1);
    return scene;
}

void BM_SignalEventAllCards(benchmark::State &state) {
    // Fetching the scene before the loop keeps its construction out of the measured time.
    Scene &s = *full();
    for (auto _ : state) s.signalOnce();
}
BENCHMARK(BM_SignalEventAllCards)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_SignalEventOneCard(benchmark::State &state) {
    Scene &s = *alone();
    for (auto _ : state) s.signalOnce();
}
BENCHMARK(BM_SignalEventOneCard)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char **argv) {
    return zidurez::bench::runOffscreenReporting(argc, argv, [](const zidurez::bench::RatioReporter &reporter) {
        // A fixed iteration count becomes part of the reported name, so these suffixes must change
        // along with Iterations(200).
        zidurez::bench::printRatio(reporter.times, "ratio", "BM_SignalEventAllCards/iterations:200",
                                   "BM_SignalEventOneCard/iterations:200", 3);
        // The static pointers keep their old addresses after this, so neither function may be used
        // again. If a benchmark was filtered out, its scene is built here just to be deleted.
        delete full();
        delete alone();
    });
}
