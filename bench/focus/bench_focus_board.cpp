// One group of 2,000 tasks on the focus board: a keystroke in the search field until the board is
// laid out again, against filtering the same tasks alone in the same run; and how many cards the
// board made against how many reach into the view or one screen below it.

#include "focus_bench_host.h"
#include "app/core/fake_clock.h"
#include "app/data/fixture_repository.h"
#include "app/presentation/focus/focus_board.h"
#include "app/presentation/focus/focus_column.h"
#include "app/presentation/focus/focus_toolbar.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_text_field.h"

#include "support/offscreen_main.h"
#include "support/ratio_reporter.h"

#include <QApplication>
#include <QScrollArea>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace zidurez;

namespace {

using bench::BenchController;
using bench::Host;

// Measures a search on a crowded focus board and checks how many cards the board has made. One
// scene, holding the controller, the window and the board, is created on first use and shared by
// both benchmarks and main. The keystroke benchmark drives the search field and waits for the
// board to settle, while the filter benchmark asks the controller directly with the same queries.
// The keystroke run must leave the field empty, because main counts the cards afterwards and then
// deletes the scene.
struct Scene {
    FakeClock clock;
    MvEnvironment env{clock};
    std::unique_ptr<BenchController> controller;
    Host host;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    FocusBoard *board = nullptr;

    Scene() {
        ZidurezController::Options options;
        options.clock = &clock;
        controller = std::make_unique<BenchController>(std::make_shared<FixtureZidurezRepository>(&clock), options);
        controller->m_session.user = ZidurezUser(QStringLiteral("u1"), QStringLiteral("Ana"), QStringLiteral("ana@x.io"));
        controller->m_data.groups = std::vector<TaskGroup>{TaskGroup::fromJson(
            Json{{"id", "g"}, {"userId", "u1"}, {"title", "Launch"}, {"updatedAt", "2026-01-01T00:00:00.000Z"}})};
        std::vector<TaskItem> tasks;
        const char *statuses[] = {"pending", "in_progress", "completed"};
        for (int i = 0; i < 2000; ++i) {
            // Statuses take turns, so the tasks split almost evenly: 667 pending, 667 in progress
            // and 666 completed. All share one group and one due date.
            tasks.push_back(TaskItem::fromJson(Json{{"id", QStringLiteral("t%1").arg(i).toStdString()},
                                                    {"userId", "u1"},
                                                    {"groupId", "g"},
                                                    {"title", "Task number " + std::to_string(i)},
                                                    {"status", statuses[i % 3]},
                                                    {"dueDate", "2026-03-10"},
                                                    {"updatedAt", "2026-01-01T00:00:00.000Z"}}));
        }
        controller->m_data.tasks = tasks;
        host.state.focusGroupId = QStringLiteral("g");
        window->resize(1400, 900);
        env.install(window.get());
        board = new FocusBoard(*controller, host, window.get());
        board->resize(1400, 900);
        window->show();
        // Settled once here, so neither the first keystroke nor the card counts meet a board that
        // is still being laid out.
        settle();
    }
    ~Scene() {
        // The board uses the controller and the host, so it is deleted before the controller is
        // disposed of and before the members go.
        delete board;
        controller->dispose();
    }
    void settle() { bench::settleBoard(); }
    int builtCards() const {
        int n = 0;
        for (const FocusCol &col : board->columns()) {
            // A column listed by the board may have no widget; it then adds nothing to the count.
            if (FocusColumn *column = board->column(col.key)) n += column->builtCards();
        }
        return n;
    }
    // The cards the columns need for their views and one screen below, measured on the laid-out cards.
    int reach() const {
        int n = 0;
        for (const FocusCol &col : board->columns()) {
            if (FocusColumn *column = board->column(col.key)) n += column->cardsInReach();
        }
        return n;
    }
};

Scene *scene() {
    // Created on the first call, from inside a benchmark or main's callback, rather than during
    // static initialisation, when no widgets could be made yet.
    static Scene *shared = new Scene();
    return shared;
}

void BM_SearchKeystroke(benchmark::State &state) {
    Scene &s = *scene();
    MvTextField *field = s.board->toolbar()->searchField();
    int step = 0;
    for (auto _ : state) {
        // The text differs from the previous pass each time, so every sample is a real change.
        // "number 12" occurs in 111 of the titles (12, 120 to 129, 1200 to 1299) and "number 1" in
        // 1,111, so the board keeps shrinking and growing.
        field->setText(step % 2 ? QStringLiteral("number 1") : QStringLiteral("number 12"));
        s.settle();
        ++step;
    }
    // Clears the search outside the timed loop, so that the cards are later counted with all 2,000
    // tasks on the board.
    field->setText(QString());
    s.settle();
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_FilterOnly(benchmark::State &state) {
    Scene &s = *scene();
    FocusFilters filters;
    int step = 0;
    for (auto _ : state) {
        // Alternates in the same order as the keystroke benchmark, so both filter for the same mix
        // of queries.
        filters.query = step % 2 ? QStringLiteral("number 1") : QStringLiteral("number 12");
        benchmark::DoNotOptimize(s.controller->filterFocusTasks(QStringLiteral("g"), filters));
        ++step;
    }
}
BENCHMARK(BM_FilterOnly)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char **argv) {
    const int result = zidurez::bench::runOffscreenReporting(argc, argv, [](const zidurez::bench::RatioReporter &reporter) {
        const auto &t = reporter.times;
        const char *keystroke = "BM_SearchKeystroke/iterations:200";
        const char *filter = "BM_FilterOnly/iterations:200";
        zidurez::bench::printRatio(t, "ratio", keystroke, filter);
        // A benchmark left out by a filter has no entry, and at() would throw for it; -1 is passed
        // instead.
        zidurez::bench::printFigure("search keystroke to settled layout", t.count(keystroke) ? t.at(keystroke) : -1, "us",
                                    16000);
        // The cards reaching into the view or one screen below it.
        zidurez::bench::printFigure("cards built of 2000 tasks", scene()->builtCards(), "cards", scene()->reach());
        // Must stay last: the lines above still read the scene, and the static pointer is not
        // reset.
        delete scene();
    });
    return result;
}
