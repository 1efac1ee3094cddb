// A workspace of 50,000 tasks (the benchmarks' generator, bench/support/bench_workspace.h) on the
// canvas of the demo build in a 1400 × 900 window: a task's status and a group's status changed
// through the controller, each timed until its card shows the new status, laid out and painted; and
// a change of the interface language, timed until the frame and the page shown are in the new
// language, laid out and painted.

#include "app/l10n/app_locale_prefs.h"
#include "app/presentation/canvas/canvas_view.h"
#include "app/presentation/canvas/group_card.h"
#include "app/presentation/zidurez_app/entity_state.h"
#include "app/presentation/zidurez_app/workspace_frame.h"

#include "support/demo_frame_scene.h"
#include "support/offscreen_main.h"
#include "support/ratio_reporter.h"

#include "app/core/detach.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace zidurez;

namespace {

constexpr int kTasks = 50000;

// The demo frame over the workspace, and the card whose task the status change picks.
struct Scene : bench::DemoFrameScene {
    QString changedGroup;

    Scene() : DemoFrameScene(kTasks) {}
    CanvasView *canvas() const { return qobject_cast<CanvasView *>(frame->page()); }
};

std::unique_ptr<Scene> current;
Scene &scene()
{
    if (!current) current = std::make_unique<Scene>();
    return *current;
}

double statusChangeMs = -1;
double groupStatusChangeMs = -1;
double languageChangeMs = -1;

// The status of the task in the row of its card, as the card shows it.
std::optional<QString> shownStatus(Scene &s, const QString &taskId)
{
    GroupCard *card = s.canvas() ? s.canvas()->card(s.changedGroup) : nullptr;
    if (!card) return std::nullopt;
    for (CanvasTaskRow *row : card->rows())
        if (row->task().id() == taskId) return row->task().status();
    return std::nullopt;
}

// Each iteration starts a change (`change` returns how to tell it is shown, or nothing when it
// cannot start) and is timed until it shows, laid out and painted; the mean in milliseconds, or -1.
double timeChanges(benchmark::State &state, const std::function<std::function<bool()>()> &change)
{
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const std::function<bool()> shown = change();
        if (!shown) {
            state.SkipWithError("the changed record left the workspace");
            return -1;
        }
        while (!shown() && timer.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents);
        Scene::settle();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        if (!shown()) {
            state.SkipWithError("the card did not show the status");
            return -1;
        }
        total += ms;
        ++n;
        Scene::idle(100);
    }
    return n ? total / n : -1;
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
                    taskId = row->task().id();
                    s.changedGroup = groupId;
                }
            if (!taskId.isEmpty()) break;
        }
    if (taskId.isEmpty()) {
        state.SkipWithError("no card on screen shows a task that may be changed");
        return;
    }
    statusChangeMs = timeChanges(state, [&s, &taskId]() -> std::function<bool()> {
        const TaskItem *task = s.controller->tasks().findById(taskId);
        if (!task) return {};
        const QString next = task->status() == u"completed" ? QStringLiteral("pending") : QStringLiteral("completed");
        const TaskItem copy = *task;
        detach(s.controller->updateStatus(copy, next));
        return [&s, taskId, next] { return shownStatus(s, taskId) == next; };
    });
}
BENCHMARK(BM_StatusChangeAt50k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The status a group's card shows in its own status control.
std::optional<QString> shownGroupStatus(Scene &s, const QString &groupId)
{
    GroupCard *card = s.canvas() ? s.canvas()->card(groupId) : nullptr;
    auto *control = card ? card->findChild<EntityStateControl *>() : nullptr;
    if (!control || !control->model()) return std::nullopt;
    return control->model()->status;
}

// A status picked for a group on screen, as its card's control picks it, timed until that card
// shows it, laid out and painted.
void BM_GroupStatusChangeAt50k(benchmark::State &state)
{
    Scene &s = scene();
    QString groupId;
    if (CanvasView *view = s.canvas())
        for (const QString &id : s.groupIds) {
            GroupCard *card = view->card(id);
            if (groupId.isEmpty() && card && card->isVisible() && s.controller->canChangeEntityState(QStringLiteral("group"), id) &&
                shownGroupStatus(s, id))
                groupId = id;
        }
    if (groupId.isEmpty()) {
        state.SkipWithError("no card on screen shows a group whose state may be changed");
        return;
    }
    groupStatusChangeMs = timeChanges(state, [&s, &groupId]() -> std::function<bool()> {
        const QString next = shownGroupStatus(s, groupId) == u"completed" ? QStringLiteral("pending") : QStringLiteral("completed");
        detach(s.controller->mutateEntityState(QStringLiteral("group"), groupId, next));
        return [&s, groupId, next] { return shownGroupStatus(s, groupId) == next; };
    });
}
BENCHMARK(BM_GroupStatusChangeAt50k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LanguageChangeAt50k(benchmark::State &state)
{
    Scene &s = scene();
    AppLocalePrefs &prefs = *s.context->localePrefs();
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        const AppLanguage next = n % 2 ? AppLanguage::english : AppLanguage::spanish;
        bool done = false;
        const QMetaObject::Connection watch = QObject::connect(s.frame, &WorkspaceFrame::retranslated, [&done] { done = true; });
        QElapsedTimer timer;
        timer.start();
        prefs.setLanguage(next);
        while (!done && timer.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents);
        Scene::settle();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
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
    QStandardPaths::setTestModeEnabled(true);
    return zidurez::bench::runOffscreenReporting(argc, argv, [](const zidurez::bench::RatioReporter &) {
        using zidurez::bench::printFigure;
        printFigure("status change at 50k, to its card shown", statusChangeMs, "ms", 100);
        printFigure("group status change at 50k, to its card shown", groupStatusChangeMs, "ms", 100);
        printFigure("language change at 50k, to the frame and canvas in the new language", languageChangeMs, "ms", 200);
        if (current) std::printf("groups %zu, tasks %zu\n", current->controller->groups().size(), current->controller->tasks().size());
        current.reset();
    });
}
