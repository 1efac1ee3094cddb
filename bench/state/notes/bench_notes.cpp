// The notes panel's model and the composer's stored draft:
// - threads, their stable order and day sections over 2,000 notes, against sorting the same notes
//   by their creation time (goal: at most 3 times);
// - 200 back-to-back saveDraft calls until they settle, against 200 writeAtomic of the same record
//   (goal: at most 2.5 times).

#include "app/core/fake_clock.h"
#include "app/data/encrypted_workspace_store.h"
#include "app/data/fixture_repository.h"
#include "app/platform/secure_secret_store.h"
#include "app/state/notes/note_threads.h"
#include "app/state/notes/notes_controller.h"
#include "app/state/controller/zidurez_controller.h"
#include "support/ratio_reporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>

using namespace zidurez;

namespace {

constexpr int kNotes = 2000;
constexpr int kDrafts = 200;

// The minute offset wraps at 5000, so list order is not time order: n135 lands at minute 4995 and
// n136 at 5032 % 5000 = 32, before n1 at 37. As 37 and 5000 share no factor, the 2,000 times all
// differ. A reply can even be older than the note it answers: n271 falls at minute 27, its parent
// n268 at 4916.
std::vector<WorkflowNote> makeNotes() {
    std::vector<WorkflowNote> notes;
    const DateTime start = DateTime::utc(2026, 1, 1, 8);
    for (int i = 0; i < kNotes; ++i) {
        WorkflowNote::Fields f;
        f.id = QStringLiteral("n%1").arg(i);
        f.ownerId = QStringLiteral("u1");
        f.authorUserId = i % 3 ? QStringLiteral("u2") : QStringLiteral("u1");
        f.resourceType = QStringLiteral("task");
        f.resourceId = QStringLiteral("t1");
        f.content = QStringLiteral("Note %1").arg(i);
        // Every fourth note starts a thread; the others reply to the thread before them.
        f.createdAt = start.add(std::chrono::minutes((i * 37) % 5000)).toIso8601String();
        // The parent is the nearest lower multiple of four, so n7 replies to 7 - 3 = n4, and such
        // a note has no parent itself. That gives 500 threads of four notes, one level deep.
        if (i % 4) f.parentNoteId = QStringLiteral("n%1").arg(i - i % 4);
        notes.emplace_back(std::move(f));
    }
    return notes;
}

const std::vector<WorkflowNote> &notes() {
    static const std::vector<WorkflowNote> n = makeNotes();
    return n;
}

void BM_SortNotesByTime(benchmark::State &state) {
    for (auto _ : state) {
        // Sorting pairs of time and pointer moves no note, which keeps the baseline to parsing the
        // times and ordering them.
        std::vector<std::pair<qint64, const WorkflowNote *>> timed;
        timed.reserve(notes().size());
        for (const WorkflowNote &note : notes()) {
            const std::optional<DateTime> time = DateTime::tryParse(*note.createdAt());
            // A time that does not parse counts as 0 and would sort first. The dereference above
            // relies on makeNotes() giving each note a time.
            timed.emplace_back(time ? time->microsecondsSinceEpoch() : 0, &note);
        }
        std::stable_sort(timed.begin(), timed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        benchmark::DoNotOptimize(timed.data());
    }
}
BENCHMARK(BM_SortNotesByTime)->Unit(benchmark::kMicrosecond);

void BM_ThreadsOrderAndDays(benchmark::State &state) {
    for (auto _ : state) {
        // A new order object for each iteration, so nothing apply() may keep in it carries over to
        // the next.
        NoteThreadOrder order;
        const std::vector<NoteThread> ordered = order.apply(buildNoteThreads(notes()));
        const std::vector<NoteDaySection> sections = noteDaySections(ordered, order);
        benchmark::DoNotOptimize(sections.data());
    }
}
BENCHMARK(BM_ThreadsOrderAndDays)->Unit(benchmark::kMicrosecond);

// A controller over the demo workspace with an encrypted store, so drafts go to the store.
struct DraftRig {
    // Members are destroyed in reverse order: the clock, whose address the repository and the
    // controller's options are given, has to stay ahead of both, and the folder ahead of the store
    // that is given its path.
    FakeClock clock;
    QTemporaryDir folder;
    std::shared_ptr<MemorySecureSecretStore> secrets = std::make_shared<MemorySecureSecretStore>();
    std::shared_ptr<EncryptedWorkspaceStore> store;
    std::shared_ptr<FixtureZidurezRepository> repo = std::make_shared<FixtureZidurezRepository>(&clock);
    std::unique_ptr<ZidurezController> controller;
    std::shared_ptr<NotesController> notes;
    QString taskId;

    DraftRig() {
        store = std::make_shared<EncryptedWorkspaceStore>(folder.path(), secrets);
        ZidurezController::Options options;
        options.clock = &clock;
        options.workspaceStore = store;
        options.workspaceOrigin = QUrl(QStringLiteral("http://127.0.0.1:9"));
        controller = std::make_unique<ZidurezController>(repo, options);
        // The login has to finish before the tasks are read; the line after it needs the demo
        // workspace to hold at least one.
        wait(controller->login(QStringLiteral("demo"), QStringLiteral("demo")));
        taskId = controller->tasks().begin()->id();
        notes = NotesController::make(controller.get(), QStringLiteral("task"), taskId);
        wait(notes->load());
    }
    ~DraftRig() {
        // The notes go first because they were made from a plain pointer to the controller.
        notes->dispose();
        notes.reset();
        controller->dispose();
        // The writes the disposal started finish before the store goes.
        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    template <typename T> static void wait(QCoro::Task<T> task) {
        while (!task.isReady()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    WorkspaceScope scope() const { return WorkspaceScope{*controller->workspaceOrigin(), controller->user()->id()}; }
};

// Made and ended by main, inside the application's lifetime.
DraftRig *g_draftRig = nullptr;

DraftRig &draftRig() { return *g_draftRig; }

// The parameters are copies because the coroutine must keep the store and the key across its
// suspensions. Each write is awaited before the next one starts, so the 200 run strictly one after
// another.
QCoro::Task<> writeRecords(std::shared_ptr<EncryptedWorkspaceStore> store, WorkspaceScope scope, QString key) {
    for (int i = 0; i < kDrafts; ++i) {
        auto write = store->writeAtomic(scope, QStringLiteral("note-drafts"),
                                        Json{{"drafts", {{toStdString(key), toStdString(QStringLiteral("Draft %1").arg(i))}}}});
        co_await std::move(write);
    }
}

void BM_WriteAtomicRecords(benchmark::State &state) {
    DraftRig &rig = draftRig();
    for (auto _ : state) DraftRig::wait(writeRecords(rig.store, rig.scope(), QStringLiteral("task:") + rig.taskId));
}
BENCHMARK(BM_WriteAtomicRecords)->Unit(benchmark::kMillisecond);

// QCoro tasks start running when called, so all 200 saves have been started before the first is
// awaited. That is the difference from writeRecords(): a later draft can reach the controller
// while earlier ones are still unsettled. The iteration ends once each of them has settled.
QCoro::Task<> saveDrafts(std::shared_ptr<NotesController> notes) {
    std::vector<QCoro::Task<bool>> saves;
    saves.reserve(kDrafts);
    for (int i = 0; i < kDrafts; ++i) saves.push_back(notes->saveDraft(QStringLiteral("Draft %1").arg(i)));
    for (QCoro::Task<bool> &save : saves) co_await std::move(save);
}

void BM_SaveDraftsBackToBack(benchmark::State &state) {
    DraftRig &rig = draftRig();
    for (auto _ : state) DraftRig::wait(saveDrafts(rig.notes));
}
BENCHMARK(BM_SaveDraftsBackToBack)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zidurez::bench::RatioReporter reporter;
    auto rig = std::make_unique<DraftRig>();
    g_draftRig = rig.get();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The rig's destructor runs the event loop, so it has to go while the application object still
    // exists.
    rig.reset();
    using zidurez::bench::printRatio;
    // The times are picked by benchmark name, so renaming a function above means changing its name
    // here too.
    printRatio(reporter.times, "ratio", "BM_ThreadsOrderAndDays", "BM_SortNotesByTime", 3);
    printRatio(reporter.times, "ratio", "BM_SaveDraftsBackToBack", "BM_WriteAtomicRecords", 2.5);
    benchmark::Shutdown();
    return 0;
}
