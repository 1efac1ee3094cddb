// The canvas over a large demo workspace (150 groups in 6 columns holding 2,000 tasks, seeded through
// the demo repository's own writes before sign-in): one task's status changed through the controller
// until the canvas is laid out again, against building the canvas's view models alone and against
// building that task's card anew (its model and its widgets, laid out); how many cards that change
// built again; one step of the theme's fade over the shown canvas; and the first build of the whole
// canvas.

#include "app/core/detach.h"
#include "app/core/fake_clock.h"
#include "app/data/fixture_repository.h"
#include "app/presentation/canvas/canvas_columns.h"
#include "app/presentation/canvas/canvas_model.h"
#include "app/presentation/canvas/canvas_view.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/startup.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_environment.h"
#include "app/ui/zidurez_palette.h"

#include "support/offscreen_main.h"
#include "support/ratio_reporter.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <utility>
#include <memory>

using namespace zidurez;

namespace {

constexpr int kGroups = 150;
constexpr int kColumns = 6;
constexpr int kTasks = 2000;

template <typename T>
QCoro::Task<> finishInto(QCoro::Task<T> task, std::shared_ptr<bool> done)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
    *done = true;
}

struct Scene {
    QTemporaryDir prefs;
    FakeClock clock;
    std::unique_ptr<AppContext> context;
    ZidurezController *controller = nullptr;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    WorkspaceFrame *frame = nullptr;
    QString changedTask;

    Scene()
    {
        AppContext::Options options;
        options.prefsRoot = prefs.path();
        options.clock = &clock;
        options.systemLanguages = {QStringLiteral("en")};
        context = std::make_unique<AppContext>(nullptr, options);
        StartupOptions start;
        context->setController(take(createZidurezController(context.get(), start)), true);
        controller = context->controller();
        seed();
        drive(controller->login(QString(), QString()));
        installCanvasPage(context.get());
        context->environment().install(window.get());
        window->resize(1400, 900);
        window->show();
        frame = makeFrame();
        for (const TaskItem &task : controller->tasks())
            if (task.groupId() && groupTitle(*task.groupId()).startsWith(QLatin1String("Group "))) {
                changedTask = task.id();
                break;
            }
    }
    ~Scene()
    {
        delete frame;
        window.reset();
        settle();
    }

    // The groups and tasks go in through the demo repository's writes, as the demo's own screens
    // would have made them, before the controller loads the workspace.
    void seed()
    {
        FixtureZidurezRepository *repo = controller->repository().fixtureRepository();
        drive(repo->login(QString(), QString()));
        for (int i = 0; i < kGroups; ++i) {
            GroupDraft draft;
            draft.title = QStringLiteral("Group %1").arg(i);
            draft.columnIndex = i % kColumns;
            draft.positionInColumn = i / kColumns;
            drive(repo->mutateStructure(QStringLiteral("POST"), QStringLiteral("/api/groups"), draft.toJson()));
        }
        std::vector<QString> ids;
        const auto workspace = take(repo->loadWorkspace());
        for (const TaskGroup &group : workspace.groups())
            if (group.title().startsWith(QLatin1String("Group "))) ids.push_back(group.id());
        const char *statuses[] = {"pending", "in_progress", "completed"};
        for (int i = 0; i < kTasks; ++i) {
            TaskDraft task;
            task.title = QStringLiteral("Task number %1").arg(i);
            task.status = QString::fromLatin1(statuses[i % 3]);
            task.groupId = ids.at(size_t(i) % ids.size());
            drive(repo->createTask(std::move(task)));
        }
        drive(repo->logout());
    }

    WorkspaceFrame *makeFrame()
    {
        auto *made = new WorkspaceFrame(context.get(), controller, true, window.get());
        made->resize(1400, 900);
        made->show();
        settle();
        return made;
    }
    QString groupTitle(const QString &id) const
    {
        for (const TaskGroup &group : controller->groups())
            if (group.id() == id) return group.title();
        return {};
    }
    CanvasView *view() const { return qobject_cast<CanvasView *>(frame->page()); }

    // Until nothing is left to do: one pass of the offscreen event loop may leave posted events
    // (queued calls, layout requests) for a later pass, which an application running its loop makes
    // at once.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            clock.runDue();
        }
    }
    template <typename T>
    void drive(QCoro::Task<T> task)
    {
        auto done = std::make_shared<bool>(false);
        detach(finishInto(std::move(task), done));
        // A task that completes at once (the demo's writes) still leaves the page's work to the loop.
        settle();
        for (int i = 0; i < 10000 && !*done; ++i) {
            clock.advance(std::chrono::milliseconds(10));
            settle();
        }
    }
    template <typename T>
    T take(QCoro::Task<T> task)
    {
        std::optional<T> out;
        auto done = std::make_shared<bool>(false);
        auto keep = [](QCoro::Task<T> t, std::optional<T> *into, std::shared_ptr<bool> flag) -> QCoro::Task<> {
            *into = co_await std::move(t);
            *flag = true;
        };
        detach(keep(std::move(task), &out, done));
        for (int i = 0; i < 10000 && !*done; ++i) {
            clock.advance(std::chrono::milliseconds(10));
            settle();
        }
        return std::move(*out);
    }
};

Scene *scene()
{
    static Scene *shared = new Scene();
    return shared;
}

double statusChangeBuilds = -1;
double statusChangeNotifications = -1;

// Whether the canvas is on screen as a user sees it: a page whose columns are hidden lays out and
// paints nothing, and its figures would mean nothing.
bool canvasShown(Scene &s)
{
    CanvasView *view = s.view();
    return view && view->mode() == CanvasView::Mode::wide && view->newColumnSlot() && view->newColumnSlot()->isVisible();
}

void BM_StatusChange(benchmark::State &state)
{
    Scene &s = *scene();
    if (!canvasShown(s)) {
        state.SkipWithError("the canvas is not on screen");
        return;
    }
    int step = 0;
    const int buildsBefore = s.view() ? s.view()->cardBuilds() : 0;
    int notified = 0;
    const QMetaObject::Connection counting = QObject::connect(s.controller, &ZidurezController::changed, [&notified] { ++notified; });
    for (auto _ : state) {
        std::optional<TaskItem> task;
        for (const TaskItem &t : s.controller->tasks())
            if (t.id() == s.changedTask) task = t;
        if (!task) {
            state.SkipWithError("the changed task is not in the workspace");
            break;
        }
        s.drive(s.controller->updateStatus(*task, step % 2 ? QStringLiteral("pending") : QStringLiteral("completed")));
        ++step;
    }
    // Every refresh of every change counts: a change may reach the page in more than one turn.
    if (CanvasView *view = s.view(); view && step > 0) statusChangeBuilds = double(view->cardBuilds() - buildsBefore) / step;
    QObject::disconnect(counting);
    if (step > 0) statusChangeNotifications = double(notified) / step;
}
BENCHMARK(BM_StatusChange)->Unit(benchmark::kMillisecond)->Iterations(40);

// A status change against the changed task's card built anew from its model (its header, body,
// footer and the rows shown: another day in the model makes every part again), the task shown in
// one status and then the other, each laid out and painted, in turn in the same iterations so that
// the machine's load falls on both alike. The canvas is built again from the controller after each
// card built that way (not timed), so every status change starts from the controller's canvas.
double statusAgainstCard = -1;
void BM_StatusChangeAgainstCard(benchmark::State &state)
{
    Scene &s = *scene();
    const ZidurezController &c = *s.controller;
    const TaskItem *task = c.tasks().findById(s.changedTask);
    const TaskGroup *group = task && task->groupId() ? c.groups().findById(*task->groupId()) : nullptr;
    GroupCard *card = group && s.view() ? s.view()->card(group->id()) : nullptr;
    if (!card || !canvasShown(s)) {
        state.SkipWithError("the changed task's card is not on the canvas");
        return;
    }
    const TaskGroup shownGroup = *group;
    CanvasTables tables[2];
    tables[0] = buildCanvasTables(c.groups(), c.tasks(), c.documents(), c.workflowItems());
    tables[1] = tables[0];
    for (TaskItem &row : tables[1].tasksByGroup[shownGroup.id()])
        if (row.id() == s.changedTask) {
            TaskItem::Fields f = row.fields();
            f.status = f.status == u"completed" ? QStringLiteral("pending") : QStringLiteral("completed");
            row = TaskItem(std::move(f));
        }
    const CanvasCardContext context;
    int changes = 0, builds = 0;
    bool rebuilt = false;
    const auto change = [&] {
        const TaskItem *now = c.tasks().findById(s.changedTask);
        if (!now) return;
        s.drive(s.controller->updateStatus(*now, changes++ % 2 ? QStringLiteral("pending") : QStringLiteral("completed")));
    };
    const auto build = [&] {
        GroupCardModel model = buildGroupCardModel(c, tables[builds % 2], context, shownGroup);
        if (builds++ % 2) model.today = QStringLiteral("2000-01-01");
        card->setModel(model);
        s.settle();
        rebuilt = true;
    };
    const auto back = [&] {
        if (!std::exchange(rebuilt, false)) return;
        s.view()->refresh();
        s.settle();
    };
    statusAgainstCard = zidurez::bench::timeAgainst(state, "status_change", change, "card_built", build, back);
}
BENCHMARK(BM_StatusChangeAgainstCard)->Unit(benchmark::kMillisecond)->Iterations(40);

// One step of the theme's fade (dark to light over twelve steps) with the canvas shown, painted.
void BM_ThemeFadeStep(benchmark::State &state)
{
    Scene &s = *scene();
    const ZidurezPalette from = zidurezPaletteOrDark(QStringLiteral("dark"));
    const ZidurezPalette to = zidurezPaletteOrDark(QStringLiteral("light"));
    int step = 0;
    for (auto _ : state) {
        s.context->environment().setPalette(from.lerp(&to, (step++ % 12) / 12.0));
        s.settle();
    }
}
BENCHMARK(BM_ThemeFadeStep)->Unit(benchmark::kMillisecond)->Iterations(24);

void BM_ViewModelsOnly(benchmark::State &state)
{
    Scene &s = *scene();
    const ZidurezController &c = *s.controller;
    CanvasCardContext context;
    for (auto _ : state) {
        const CanvasTables tables = buildCanvasTables(c.groups(), c.tasks(), c.documents(), c.workflowItems());
        for (const TaskGroup &group : tables.own)
            benchmark::DoNotOptimize(buildGroupCardModel(c, tables, context, group));
    }
}
BENCHMARK(BM_ViewModelsOnly)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_ColdCanvas(benchmark::State &state)
{
    Scene &s = *scene();
    for (auto _ : state) {
        state.PauseTiming();
        delete s.frame;
        s.frame = nullptr;
        s.settle();
        state.ResumeTiming();
        s.frame = s.makeFrame();
        if (!canvasShown(s)) {
            state.SkipWithError("the canvas is not on screen");
            break;
        }
    }
}
BENCHMARK(BM_ColdCanvas)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    return zidurez::bench::runOffscreenReporting(argc, argv, [](const zidurez::bench::RatioReporter &reporter) {
        const auto &t = reporter.times;
        const char *change = "BM_StatusChange/iterations:40";
        zidurez::bench::printRatio(t, "ratio", change, "BM_ViewModelsOnly/iterations:40");
        zidurez::bench::printFigure("status change to settled canvas / that card built anew, in turn", statusAgainstCard, "", 1);
        zidurez::bench::printFigure("status change to settled canvas", t.count(change) ? t.at(change) : -1, "ms", 8);
        zidurez::bench::printFigure("cards built per status change", statusChangeBuilds, "cards", 1);
        std::printf("controller notifications per status change: %.2f\n", statusChangeNotifications);
        std::printf("groups %zu, tasks %zu\n", scene()->controller->groups().size(), scene()->controller->tasks().size());
        delete scene();
    });
}
