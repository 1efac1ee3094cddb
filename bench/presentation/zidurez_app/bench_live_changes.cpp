// A workspace of 50,000 tasks (the benchmarks' generator, bench/support/bench_workspace.h) on the
// canvas of the demo build in a 1400 × 900 window: a task's status changed through the controller,
// timed until its card shows the new status, laid out and painted; and a change of the interface
// language, timed until the frame and the page shown are in the new language, laid out and painted.

#include "app/l10n/app_locale_prefs.h"
#include "app/presentation/canvas/canvas_view.h"
#include "app/presentation/canvas/group_card.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/startup.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_environment.h"

#include "support/bench_workspace.h"
#include "support/finish_task.h"
#include "support/offscreen_main.h"
#include "support/ratio_reporter.h"

#include "app/core/detach.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace zidurez;
using zidurez::bench::finish;

namespace {

// Both benchmarks share one Scene, built on first use and kept until main's report has run. Each
// starts a change, turns the event loop until the result can be seen on the card or signalled by
// the frame, settles, and hands the elapsed time to the library itself. The averages reach main
// through two globals that stay at -1 if a run fails or is left out.
constexpr int kTasks = 50000;

struct Scene {
    QTemporaryDir prefs;
    std::unique_ptr<AppContext> context;
    ZidurezController *controller = nullptr;
    std::unique_ptr<QWidget> window;
    WorkspaceFrame *frame = nullptr;
    QStringList groupIds;
    // Set by BM_StatusChangeAt50k when it picks its task, and read by shownStatus to find the card
    // again.
    QString changedGroup;

    Scene()
    {
        AppContext::Options options;
        options.prefsRoot = prefs.path();
        // Fixed here instead of taken from the machine; the language benchmark makes its first
        // switch to Spanish.
        options.systemLanguages = {QStringLiteral("en")};
        context = std::make_unique<AppContext>(nullptr, options);
        // The generator's "today" comes from the context's clock, so the context has to be made
        // first.
        const bench::BenchWorkspace made = bench::makeBenchWorkspace(
            {.tasks = kTasks, .userId = FixtureZidurezRepository::demoUser().id(), .today = context->clock().now().toLocal().date()});
        for (const Json &group : made.rows.groups) groupIds << jsonString(group["id"]);
        StartupOptions start;
        start.demoRepository = std::make_shared<bench::BenchWorkspaceRepository>(&context->clock(), made.workspace());
        context->setController(finish(createZidurezController(context.get(), start)), true);
        controller = context->controller();
        finish(controller->login(QString(), QString()));
        installViewPages(context.get());
        window = std::make_unique<QWidget>();
        context->environment().install(window.get());
        window->resize(1400, 900);
        window->show();
        frame = new WorkspaceFrame(context.get(), controller, true, window.get());
        frame->resize(1400, 900);
        frame->show();
        // Lets the work of the first opening run out before anything is timed. It is a fixed wait,
        // not a check that the canvas is ready.
        idle(2000);
    }
    ~Scene()
    {
        // The frame is a child of the window: deleted first, it leaves its parent's list and isn't
        // deleted twice. The context is a member and still alive while the last events run below.
        delete frame;
        window.reset();
        idle(200);
    }
    static void idle(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        settle();
    }
    static void settle()
    {
        // Handling one event can post others, hence several rounds. Deferred deletes are asked for
        // by type because a plain processEvents can leave objects given to deleteLater waiting.
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Null when the page shown is not a canvas, which callers have to check.
    CanvasView *canvas() const { return qobject_cast<CanvasView *>(frame->page()); }
};

std::unique_ptr<Scene> current;
Scene &scene()
{
    if (!current) current = std::make_unique<Scene>();
    return *current;
}

double statusChangeMs = -1;
double languageChangeMs = -1;

// The status of the task in the row of its card, as the card shows it.
std::optional<QString> shownStatus(Scene &s, const QString &taskId)
{
    // Reads the row's own task and not the controller's, so it tells what the card holds. A
    // missing card or row gives nullopt, which compares unequal to every status and keeps the
    // waiting loop going.
    GroupCard *card = s.canvas() ? s.canvas()->card(s.changedGroup) : nullptr;
    if (!card) return std::nullopt;
    for (CanvasTaskRow *row : card->rows())
        if (row->task().id() == taskId) return row->task().status();
    return std::nullopt;
}

void BM_StatusChangeAt50k(benchmark::State &state)
{
    Scene &s = scene();
    QString taskId;
    // A task in the rows of a card on screen that the user may change (the demo asks the calendar).
    if (CanvasView *view = s.canvas())
        for (const QString &groupId : s.groupIds) {
            GroupCard *card = view->card(groupId);
            if (!card || !card->isVisible()) continue;
            for (CanvasTaskRow *row : card->rows())
                if (taskId.isEmpty() && s.controller->canEditTask(row->task())) {
                    // The first editable row wins; once taskId is filled, the test above turns
                    // down the remaining rows.
                    taskId = row->task().id();
                    s.changedGroup = groupId;
                }
            if (!taskId.isEmpty()) break;
        }
    if (taskId.isEmpty()) {
        state.SkipWithError("no card on screen shows a task that may be changed");
        return;
    }
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        // Looked up afresh each round, since the previous update may have changed the list the
        // pointer leads into.
        const TaskItem *task = s.controller->tasks().findById(taskId);
        if (!task) {
            state.SkipWithError("the task left the workspace");
            return;
        }
        const QString next = task->status() == u"completed" ? QStringLiteral("pending") : QStringLiteral("completed");
        // A copy, so that the argument doesn't depend on a list entry the update may replace.
        const TaskItem copy = *task;
        QElapsedTimer timer;
        timer.start();
        detach(s.controller->updateStatus(copy, next));
        while (shownStatus(s, taskId) != next && timer.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Inside the timed span on purpose: layout and paint events that follow the new status
        // count too.
        Scene::settle();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        // The library takes seconds: 45 ms is passed as 0.045. With manual time, the idle at the
        // end of the round is not counted.
        state.SetIterationTime(ms / 1000);
        // Catches the 20-second limit running out, and a status that was shown but did not last
        // through settling.
        if (shownStatus(s, taskId) != next) {
            state.SkipWithError("the card did not show the status");
            return;
        }
        total += ms;
        ++n;
        Scene::idle(100);
    }
    if (n) statusChangeMs = total / n;
}
BENCHMARK(BM_StatusChangeAt50k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LanguageChangeAt50k(benchmark::State &state)
{
    Scene &s = scene();
    AppLocalePrefs &prefs = *s.context->localePrefs();
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        // Even rounds go to Spanish and odd ones to English, so every round is a real switch and
        // six rounds end in English.
        const AppLanguage next = n % 2 ? AppLanguage::english : AppLanguage::spanish;
        bool done = false;
        // Connected before the language is set, as the signal could come during that call.
        const QMetaObject::Connection watch = QObject::connect(s.frame, &WorkspaceFrame::retranslated, [&done] { done = true; });
        QElapsedTimer timer;
        timer.start();
        prefs.setLanguage(next);
        while (!done && timer.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents);
        Scene::settle();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        // The lambda refers to this round's local flag, so the connection must end before the
        // round does, also on the error path.
        QObject::disconnect(watch);
        state.SetIterationTime(ms / 1000);
        if (!done) {
            state.SkipWithError("the frame was not put in the new language");
            return;
        }
        total += ms;
        ++n;
        Scene::idle(300);
    }
    if (n) languageChangeMs = total / n;
}
BENCHMARK(BM_LanguageChangeAt50k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace

int main(int argc, char **argv)
{
    // Set before any scene exists, so standard paths resolve to Qt's test locations and not the
    // user's own.
    QStandardPaths::setTestModeEnabled(true);
    return zidurez::bench::runOffscreenReporting(argc, argv, [](const zidurez::bench::RatioReporter &) {
        using zidurez::bench::printFigure;
        printFigure("status change at 50k, to its card shown", statusChangeMs, "ms", 100);
        printFigure("language change at 50k, to the frame and canvas in the new language", languageChangeMs, "ms", 200);
        if (current) std::printf("groups %zu, tasks %zu\n", current->controller->groups().size(), current->controller->tasks().size());
        // Destroyed here because a static left to the end of the program would delete its widgets
        // after main has returned.
        current.reset();
    });
}
