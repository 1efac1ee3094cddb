// The notes panel showing 1,000 notes of a demo task: building it against rebuilding it after one
// new note arrives, measured in the same run. Entries are kept by key, so the rebuild makes at most
// the new entry and moves the others (goal: at most a fifth of the first build).

#include "app/core/fake_clock.h"
#include "app/data/fixture_repository.h"
#include "app/presentation/notes/notes_panel.h"
#include "app/state/notes/notes_controller.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_environment.h"
#include "support/ratio_reporter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <memory>

using namespace zidurez;

namespace {

// Times NotesPanel on a task with 1,000 notes: making its controller and panel until the notes are
// loaded, then reloading an open panel after one note is added. The rig logs in, picks the first
// task and fills it through the fixture repository; each benchmark then makes its own
// NotesController for that task. Loading is asynchronous, so both pump the event loop until it is
// done and then settle the panel. The second also compares the panel's count of built entries, so
// a needless rebuild fails the run even if it is fast.
constexpr int kPanelNotes = 1000;

struct NotesPanelBenchRig {
    FakeClock clock;
    std::shared_ptr<FixtureZidurezRepository> repo = std::make_shared<FixtureZidurezRepository>(&clock);
    std::unique_ptr<ZidurezController> controller;
    QString taskId;

    NotesPanelBenchRig() {
        ZidurezController::Options options;
        options.clock = &clock;
        controller = std::make_unique<ZidurezController>(repo, options);
        // The login has to finish before the next line, which takes the first of the controller's
        // tasks.
        wait(controller->login(QStringLiteral("demo"), QStringLiteral("demo")));
        taskId = controller->tasks().begin()->id();
        std::optional<QString> root;
        for (int i = 0; i < kPanelNotes; ++i) {
            // Every fourth note starts a thread; the others answer it.
            const WorkflowNote note = repo->addFixtureNote(QStringLiteral("task"), taskId, QStringLiteral("Note %1").arg(i),
                                                           std::nullopt, i % 4 ? root : std::nullopt);
            // Notes 0, 4, 8 and so on become roots and the three after each answer it: notes 5, 6
            // and 7 answer note 4. That makes 250 threads of four.
            if (i % 4 == 0) root = note.id();
        }
    }
    ~NotesPanelBenchRig() { controller->dispose(); }

    // Blocks until the task is ready by handling events for up to 5 ms at a time, and drops its
    // result. Without the pumping, a task that waits on the event loop would never finish.
    template <typename T> static void wait(QCoro::Task<T> task) {
        while (!task.isReady()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
};

NotesPanelBenchRig *g_notesPanelRig = nullptr;

void BM_NotesPanelFirstBuild(benchmark::State &state) {
    NotesPanelBenchRig &rig = *g_notesPanelRig;
    for (auto _ : state) {
        auto notes = NotesController::make(rig.controller.get(), QStringLiteral("task"), rig.taskId);
        auto panel = std::make_unique<NotesPanel>(notes, false, std::nullopt);
        panel->resize(548, 720);
        while (!notes->loaded()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        NotesPanelBenchRig::settle();
        state.PauseTiming();
        // The panel goes before the controller it shows is disposed. Deferred deletes are flushed
        // while the clock is paused, so they do not run into the next round's time.
        panel.reset();
        notes->dispose();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NotesPanelFirstBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NotesPanelOneNewNote(benchmark::State &state) {
    NotesPanelBenchRig &rig = *g_notesPanelRig;
    auto notes = NotesController::make(rig.controller.get(), QStringLiteral("task"), rig.taskId);
    auto panel = std::make_unique<NotesPanel>(notes, false, std::nullopt);
    panel->resize(548, 720);
    while (!notes->loaded()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    NotesPanelBenchRig::settle();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Added with timing paused, so only the reload and the panel's update count. The notes
        // stay in the repository, so the list grows by one each round.
        rig.repo->addFixtureNote(QStringLiteral("task"), rig.taskId, QStringLiteral("New %1").arg(++n), std::nullopt,
                                 std::nullopt);
        const int before = panel->entriesBuilt();
        state.ResumeTiming();
        NotesPanelBenchRig::wait(notes->load());
        NotesPanelBenchRig::settle();
        // With 1,000 entries built before the reload, 1,001 passes and 1,002 stops the benchmark
        // with an error.
        if (panel->entriesBuilt() > before + 1) state.SkipWithError("the rebuild made more than the new entry");
    }
    panel.reset();
    notes->dispose();
}
BENCHMARK(BM_NotesPanelOneNewNote)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MvEnvironment::loadFonts();
    benchmark::Initialize(&argc, argv);
    zidurez::bench::RatioReporter reporter;
    auto rig = std::make_unique<NotesPanelBenchRig>();
    g_notesPanelRig = rig.get();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The rig goes while the application still exists; g_notesPanelRig must not be used from here
    // on.
    rig.reset();
    zidurez::bench::printRatio(reporter.times, "ratio", "BM_NotesPanelOneNewNote", "BM_NotesPanelFirstBuild", 0.2);
    benchmark::Shutdown();
    return 0;
}
