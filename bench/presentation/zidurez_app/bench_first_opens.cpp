// The demo build over the benchmarks' own workspace (bench/support/bench_workspace.h) in a 1400 × 900
// window, each row timed from the press that asks for it to the first paint of what it opens:
// - a document of about 20 KB opened from the Docs grid at 1,000 and at 50,000 tasks, signed in to
//   the fake server and in the demo, and the ratio of the two (opening a document costs what the
//   document costs, not what the workspace does);
// - the first open of the calendar's month, of a group's focus board (from its card on the canvas)
//   and quick open's first character, at 20,000 and 50,000 tasks, each in a frame that never showed
//   it before;
// - one teammate's change of a task arriving while the calendar's month is on screen at 20,000
//   tasks, in CPU time of the event loop until it has nothing left to do (the median of the events),
//   with the content builds it caused.

#include "app/presentation/calendar/calendar_screen.h"
#include "app/editor/native/editor_flag.h"
#include "app/presentation/documents/document_reader.h"
#include "app/presentation/documents/documents_screen.h"
#include "app/presentation/focus/focus_board.h"
#include "app/presentation/forms/frame_forms.h"
#include "app/presentation/quick_open/quick_open.h"
#include "app/presentation/zidurez_app/views.h"

#include "app/core/detach.h"
#include "support/app_rig.h"
#include "support/bench_server.h"
#include "support/demo_frame_scene.h"
#include "support/offscreen_main.h"
#include "support/ratio_reporter.h"

#include <QKeyEvent>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace zidurez;
using Scene = zidurez::bench::DemoFrameScene;

namespace {

// The first paint of a widget inside one of type T (of the window `window`), from its construction.
template <typename T>
class FirstPaintIn : public QObject {
public:
    explicit FirstPaintIn(const QWidget *window) : m_window(window) { QCoreApplication::instance()->installEventFilter(this); }
    ~FirstPaintIn() override { QCoreApplication::instance()->removeEventFilter(this); }
    void wait(int timeoutMs = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_painted && clock.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_painted || event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->window() != m_window) return false;
        for (QObject *o = widget; o; o = o->parent())
            if (qobject_cast<T *>(o)) {
                m_painted = true;
                break;
            }
        return false;
    }

private:
    const QWidget *m_window;
    bool m_painted = false;
};

using zidurez::bench::threadCpuSeconds;

bench::DemoFrameScenes scenes;
Scene &scene(int tasks) { return scenes.of(tasks); }

// A frame that has shown none of its pages but the canvas yet.
void freshFrame(Scene &s)
{
    delete s.frame;
    Scene::settle();
    s.frame = new WorkspaceFrame(s.context.get(), s.controller, true, s.window.get());
    s.frame->resize(1400, 900);
    s.frame->show();
    s.show(WorkspaceView::canvas);
    Scene::idle(400);
}

std::map<std::string, double> firstPaints;
double figure(const char *row, int size)
{
    const auto it = firstPaints.find(std::string(row) + "/" + std::to_string(size));
    return it == firstPaints.end() ? -1 : it->second;
}

// Times `open` (a press) to the first paint inside a T, `prepare` and `leave` untimed around it.
template <typename T>
void timeOpens(benchmark::State &state, const char *row, const std::function<void(Scene &)> &prepare,
               const std::function<QWidget *(Scene &)> &target, const std::function<void(Scene &)> &leave)
{
    Scene &s = scene(int(state.range(0)));
    double total = 0;
    for (auto _ : state) {
        prepare(s);
        QWidget *pressed = target(s);
        if (!pressed) {
            state.SkipWithError("nothing to press");
            return;
        }
        FirstPaintIn<T> watch(s.window.get());
        QElapsedTimer timer;
        timer.start();
        s.click(pressed);
        watch.wait();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (!watch.painted()) {
            state.SkipWithError("what the press opens never painted");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        Scene::idle(300);
        leave(s);
    }
    firstPaints[std::string(row) + "/" + std::to_string(state.range(0))] = total * 1000 / double(state.iterations());
}

// The tile on screen whose document is nearest to 20 KB of stored text.
QWidget *documentTile(Scene &s)
{
    DocumentTile *best = nullptr;
    for (DocumentTile *tile : s.window->findChildren<DocumentTile *>()) {
        if (!tile->isVisible() || tile->visibleRegion().isEmpty()) continue;
        const auto distance = [](const DocumentTile *t) { return std::abs(t->document().content().size() - 20000); };
        if (!best || distance(tile) < distance(best)) best = tile;
    }
    return best;
}

void escape(Scene &s)
{
    QWidget *focused = QApplication::focusWidget();
    QWidget *target = focused ? focused : s.window.get();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    Scene::idle(400);
}

void BM_OpenDocument(benchmark::State &state)
{
    timeOpens<DocumentReader>(
        state, "document", [](Scene &s) { s.show(WorkspaceView::documents); }, documentTile,
        [](Scene &s) {
            escape(s);
            // Whatever the reader left open goes with the page it sat on.
            while (s.window->findChild<DocumentReader *>()) {
                escape(s);
                if (s.window->findChild<DocumentReader *>()) {
                    delete s.window->findChild<DocumentReader *>();
                    Scene::settle();
                }
            }
        });
}

// The whole program signed in to the fake server of a generated workspace, with the native editor:
// a document opens as it does there, its text shown by the editor's host until a tap edits it.
void BM_OpenDocumentSignedIn(benchmark::State &state)
{
    const int tasks = int(state.range(0));
    scenes.reset();
    bench::BenchShape shape;
    shape.tasks = tasks;
    const bench::BenchWorkspace ws = bench::makeBenchWorkspace(shape);
    bench::BenchServer server(ws);
    bench::AppRig rig(server.origin(), ws.shape.today);
    rig.signIn(ws.shape.userEmail);
    if (!rig.settleUntil([&rig] { return rig.canvasSettled(); }, 50)) {
        state.SkipWithError("the canvas did not settle");
        return;
    }
    // The native editor, as the development and store builds have it: the text shows through its
    // host, with live chips from the projection, and a tap edits it in place.
    detach(rig.context()->editorFlag().set(true));
    Scene::idle(200);
    QWidget *window = rig.host().mainWindow();
    WorkspaceFrame *frame = rig.frame();
    double total = 0, cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        frame->setCurrentView(WorkspaceView::documents);
        Scene::idle(300);
        DocumentTile *best = nullptr;
        for (DocumentTile *tile : window->findChildren<DocumentTile *>()) {
            if (!tile->isVisible() || tile->visibleRegion().isEmpty()) continue;
            const auto distance = [](const DocumentTile *t) { return std::abs(t->document().content().size() - 20000); };
            if (!best || distance(tile) < distance(best)) best = tile;
        }
        if (!best) {
            state.SkipWithError("no document tile on screen");
            return;
        }
        const QString id = best->document().id();
        state.ResumeTiming();
        FirstPaintIn<DocumentReader> watch(window);
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuSeconds();
        // A press and a release at the tile's middle.
        const QPointF local(best->rect().center());
        const QPointF global = best->mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(best, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(best, &release);
        watch.wait();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        cpu += threadCpuSeconds() - cpuStart;
        if (!watch.painted()) {
            state.SkipWithError("the reader never painted");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        state.PauseTiming();
        Scene::idle(300);
        for (int i = 0; i < 3 && window->findChild<DocumentReader *>(); ++i) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : window, &key);
            Scene::idle(300);
        }
        state.ResumeTiming();
    }
    firstPaints["editor/" + std::to_string(tasks)] = total * 1000 / double(state.iterations());
    firstPaints["editor-cpu/" + std::to_string(tasks)] = cpu * 1000 / double(state.iterations());
}

void BM_FirstCalendarMonth(benchmark::State &state)
{
    timeOpens<CalendarScreen>(
        state, "calendar", [](Scene &s) { freshFrame(s); }, [](Scene &s) { return s.navLink(WorkspaceView::calendar); },
        [](Scene &) {});
}

void BM_FirstFocusBoard(benchmark::State &state)
{
    timeOpens<FocusBoard>(
        state, "focus", [](Scene &s) { freshFrame(s); },
        [](Scene &s) -> QWidget * {
            QWidget *card = s.named(QStringLiteral("canvas-card-") + s.groupIds.front());
            return card ? card->findChild<QWidget *>(QStringLiteral("canvas-card-focus")) : nullptr;
        },
        [](Scene &) {});
}

// Ctrl+O opens the palette (untimed); the first character typed into it is timed.
void BM_QuickOpenFirstCharacter(benchmark::State &state)
{
    Scene &s = scene(int(state.range(0)));
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.show(WorkspaceView::canvas);
        // What Ctrl+O runs, with the palette the application gives its frames.
        installFrameForms(s.frame);
        detach(s.frame->openQuick());
        Scene::idle(400);
        auto *palette = s.window->findChild<QuickOpen *>();
        if (!palette || !palette->input()) {
            state.SkipWithError("quick open did not open");
            return;
        }
        state.ResumeTiming();
        FirstPaintIn<QuickOpen> watch(s.window.get());
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, QStringLiteral("e"));
        QApplication::sendEvent(palette->input(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_E, Qt::NoModifier, QStringLiteral("e"));
        QApplication::sendEvent(palette->input(), &release);
        watch.wait();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;
        state.PauseTiming();
        palette->closePalette();
        Scene::idle(400);
        state.ResumeTiming();
    }
    firstPaints["quick/" + std::to_string(state.range(0))] = total * 1000 / double(state.iterations());
}

// The controller's realtime entry, as the link hands it an event.
struct RealtimePeek : ZidurezController {
    static void deliver(ZidurezController &c, const ApiEvent &event)
    {
        (c.*(&RealtimePeek::_onRealtimeEvent))(event, c.sessionEpoch());
    }
};

double calendarEventCpuMs = -1;
double calendarEventWorstMs = -1;
double calendarBuildsPerEvent = -1;

void BM_CalendarRemoteEvent(benchmark::State &state)
{
    Scene &s = scene(int(state.range(0)));
    s.show(WorkspaceView::calendar);
    auto *screen = s.window->findChild<CalendarScreen *>();
    if (!screen || !screen->isVisible()) {
        state.SkipWithError("the calendar is not on screen");
        return;
    }
    const std::vector<TaskItem> tasks = s.controller->tasks().toVector();
    const int buildsBefore = screen->builds();
    std::vector<double> costs;
    int n = 0;
    for (auto _ : state) {
        // Any task of the workspace (a prime stride spreads them over its groups and its year).
        const TaskItem &task = tasks[size_t((qint64(n) * 7919 + 13) % qint64(tasks.size()))];
        Json row = task.toJson();
        row["title"] = QStringLiteral("Changed elsewhere %1").arg(n).toStdString();
        row["updatedAt"] = QStringLiteral("2030-01-01T00:00:%1.000Z").arg(n % 60, 2, 10, QLatin1Char('0')).toStdString();
        const double start = threadCpuSeconds();
        RealtimePeek::deliver(*s.controller, ApiEvent{QStringLiteral("task:updated"), row});
        Scene::settle();
        costs.push_back((threadCpuSeconds() - start) * 1000);
        ++n;
    }
    if (n) {
        std::sort(costs.begin(), costs.end());
        calendarEventCpuMs = costs[costs.size() / 2];
        calendarEventWorstMs = costs.back();
        calendarBuildsPerEvent = double(screen->builds() - buildsBefore) / n;
    }
}

void registerAll()
{
    // One workspace at a time, smallest first.
    benchmark::RegisterBenchmark("BM_OpenDocumentSignedIn", BM_OpenDocumentSignedIn)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
    benchmark::RegisterBenchmark("BM_OpenDocumentSignedIn", BM_OpenDocumentSignedIn)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
    benchmark::RegisterBenchmark("BM_OpenDocument", BM_OpenDocument)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
    benchmark::RegisterBenchmark("BM_CalendarRemoteEvent", BM_CalendarRemoteEvent)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(60);
    for (const int size : {20000, 50000}) {
        if (size == 50000)
            benchmark::RegisterBenchmark("BM_OpenDocument", BM_OpenDocument)->Arg(size)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
        benchmark::RegisterBenchmark("BM_FirstCalendarMonth", BM_FirstCalendarMonth)->Arg(size)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
        benchmark::RegisterBenchmark("BM_FirstFocusBoard", BM_FirstFocusBoard)->Arg(size)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
        benchmark::RegisterBenchmark("BM_QuickOpenFirstCharacter", BM_QuickOpenFirstCharacter)->Arg(size)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    registerAll();
    return zidurez::bench::runOffscreenReporting(argc, argv, [](const zidurez::bench::RatioReporter &) {
        using zidurez::bench::printFigure;
        const double small = figure("editor", 1000), large = figure("editor", 50000);
        const double smallCpu = figure("editor-cpu", 1000), largeCpu = figure("editor-cpu", 50000);
        std::printf("a document opened from the Docs grid, signed in: 1k %.1f ms (%.1f ms cpu), 50k %.1f ms (%.1f ms cpu)\n",
                    small, smallCpu, large, largeCpu);
        // The ratio of the GUI thread's CPU: on a shared machine the wall time also holds the waits
        // for a core, which the workspace's size does not make.
        printFigure("document opened signed in, cpu to first paint at 50k / at 1k",
                    smallCpu > 0 && largeCpu > 0 ? largeCpu / smallCpu : -1, "", 1.3);
        printFigure("document opened signed in at 50k, to first paint", large, "ms", 100);
        const double demoSmall = figure("document", 1000), demoLarge = figure("document", 50000);
        printFigure("document opened read-only (demo) at 50k / at 1k", demoSmall > 0 && demoLarge > 0 ? demoLarge / demoSmall : -1,
                    "", 1.3);
        printFigure("document opened read-only (demo) at 50k, to first paint", demoLarge, "ms", 100);
        printFigure("calendar month's first open at 50k, to first paint", figure("calendar", 50000), "ms", 100);
        printFigure("focus board's first open at 50k, to first paint", figure("focus", 50000), "ms", 100);
        printFigure("quick open's first character at 50k, to first paint", figure("quick", 50000), "ms", 100);
        std::printf("at 20k, to first paint: calendar %.1f ms, focus board %.1f ms, quick open %.1f ms\n",
                    figure("calendar", 20000), figure("focus", 20000), figure("quick", 20000));
        printFigure("one remote event on the calendar at 20k", calendarEventCpuMs, "ms cpu", 2);
        std::printf("remote events on the calendar at 20k: the slowest %.2f ms cpu, %.2f content builds per event\n",
                    calendarEventWorstMs, calendarBuildsPerEvent);
        scenes.reset();
    });
}
