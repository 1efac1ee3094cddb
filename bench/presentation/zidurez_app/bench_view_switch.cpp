// A workspace of 5,000 and of 20,000 tasks (the benchmarks' generator, bench/support/bench_workspace.h) in a 1400 × 900 window
// of the demo build: going back to the canvas (from Docs, and from a group's board in its tab), to the
// Docs tab, to the calendar's month and to a group's focus board, each timed from the press on its
// link, tab or button to the first paint of the window; and a keystroke in the Docs search over the 1,000 documents of the larger workspace, in
// CPU time until the grid has settled, with the tiles it built against the tiles on screen.

#include "app/editor/native/codec/html_parse_worker.h"
#include "app/presentation/documents/documents_screen.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/startup.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_environment.h"

#include "support/demo_frame_scene.h"
#include "support/finish_task.h"
#include "support/first_paint.h"
#include "support/offscreen_main.h"
#include "support/ratio_reporter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

using namespace zidurez;
using zidurez::bench::finish;

namespace {

using Scene = bench::DemoFrameScene;

bench::DemoFrameScenes scenes;
Scene &scene(int tasks) { return scenes.of(tasks); }

// "<row>/<size>" → mean milliseconds to first paint, and the figures of the Docs keystroke.
std::map<std::string, double> firstPaints;
double keystrokeTilesBuilt = -1;
double docsExchanges = -1;
double keystrokeTilesVisible = -1;

// The group's focus button on the first card.
QWidget *focusButton(Scene &s)
{
    QWidget *card = s.named(QStringLiteral("canvas-card-") + s.groupIds.front());
    return card ? card->findChild<QWidget *>(QStringLiteral("canvas-card-focus")) : nullptr;
}

// Goes away (`leave`: to the view `from` on the home tab unless given), then back to the view `to`
// through its link (or the control `press` finds), timed.
void switchBack(benchmark::State &state, const char *row, int from, int to, std::function<QWidget *(Scene &)> press = {},
                std::function<void(Scene &)> leave = {})
{
    Scene &s = scene(int(state.range(0)));
    const auto target = [&s, &press, to] { return press ? press(s) : s.navLink(to); };
    const auto away = [&s, &leave, from] {
        if (leave) leave(s);
        else s.show(from);
    };
    // Once there and away first: the row is about coming back.
    away();
    s.click(target());
    s.idle(300);
    double total = 0;
    for (auto _ : state) {
        away();
        QWidget *pressed = target();
        if (!pressed) {
            state.SkipWithError("nothing to press");
            return;
        }
        const double seconds = s.pressToFirstPaint(pressed);
        state.SetIterationTime(seconds);
        total += seconds;
        if (s.frame->currentView() != to) {
            state.SkipWithError("the press did not switch the view");
            return;
        }
        s.idle(300);
    }
    firstPaints[std::string(row) + "/" + std::to_string(state.range(0))] = total * 1000 / double(state.iterations());
}

void BM_BackToCanvas(benchmark::State &state)
{
    switchBack(state, "canvas", WorkspaceView::documents, WorkspaceView::canvas);
}
void BM_BackToDocs(benchmark::State &state)
{
    switchBack(state, "docs", WorkspaceView::canvas, WorkspaceView::documents);
}
void BM_BackToCalendarMonth(benchmark::State &state)
{
    switchBack(state, "calendar", WorkspaceView::canvas, WorkspaceView::calendar);
}
void BM_BackToFocusBoard(benchmark::State &state)
{
    switchBack(state, "focus", WorkspaceView::canvas, WorkspaceView::focus, focusButton);
}
// Away on a group's board in its own tab, back through the home tab's strip item.
void BM_HomeTabFromFocus(benchmark::State &state)
{
    switchBack(state, "home", WorkspaceView::focus, WorkspaceView::canvas,
               [](Scene &s) { return s.named(QStringLiteral("workspace-tab-0")); },
               [](Scene &s) {
                   s.show(WorkspaceView::canvas);
                   s.click(focusButton(s));
                   s.idle(300);
               });
}

// Counts the document tiles made, shown or moved while it watches.
class TileWatch : public QObject {
public:
    TileWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~TileWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    QSet<const QObject *> touched;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Polish || type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) &&
            qobject_cast<DocumentTile *>(watched))
            touched.insert(watched);
        return QObject::eventFilter(watched, event);
    }
};

// One keystroke in the search of the Docs tab (typing "pla" and taking it back, in turn), in CPU
// time until the grid has settled and painted.
void BM_DocsKeystroke(benchmark::State &state)
{
    Scene &s = scene(int(state.range(0)));
    // The workspace's documents are all in the application's own dialect: the Docs tab reads them
    // without one exchange with the HTML5 parser's worker.
    const quint64 exchanges = HtmlParseWorker::shared().stats().exchanges;
    s.show(WorkspaceView::canvas);
    s.show(WorkspaceView::documents);
    QWidget *field = s.named(QStringLiteral("documents-search"));
    QLineEdit *line = field ? field->findChild<QLineEdit *>() : nullptr;
    auto *screen = s.window->findChild<DocumentsScreen *>();
    if (!line || !screen) {
        state.SkipWithError("the Docs search is not on screen");
        return;
    }
    line->setFocus(Qt::OtherFocusReason);
    s.settle();
    const QList<QPair<int, QString>> keys = {{Qt::Key_P, QStringLiteral("p")}, {Qt::Key_L, QStringLiteral("l")},
                                             {Qt::Key_A, QStringLiteral("a")}, {Qt::Key_Backspace, QString()},
                                             {Qt::Key_Backspace, QString()}, {Qt::Key_Backspace, QString()}};
    QScrollArea *area = screen->findChild<QScrollArea *>(QStringLiteral("documents-scroll"));
    int step = 0;
    double built = 0, visible = 0;
    for (auto _ : state) {
        const auto &[key, text] = keys[step++ % keys.size()];
        TileWatch watch;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(line, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(line, &release);
        s.settle();
        state.PauseTiming();
        built += watch.touched.size();
        // The tiles that show a part of themselves in the scroll area's viewport.
        int onScreen = 0;
        if (area)
            for (DocumentTile *tile : screen->findChildren<DocumentTile *>())
                if (tile->isVisible() &&
                    QRect(tile->mapTo(area->viewport(), QPoint()), tile->size()).intersects(area->viewport()->rect()))
                    ++onScreen;
        visible += onScreen;
        state.ResumeTiming();
    }
    if (step > 0) {
        keystrokeTilesBuilt = built / step;
        keystrokeTilesVisible = visible / step;
    }
    docsExchanges = double(HtmlParseWorker::shared().stats().exchanges - exchanges);
    state.counters["documents"] = double(s.controller->documents().size());
}
// One workspace at a time: every figure of the smaller one, then every figure of the larger one.
void registerAll()
{
    for (const int size : {5000, 20000}) {
        for (const auto &[name, run] : std::initializer_list<std::pair<const char *, void (*)(benchmark::State &)>>{
                 {"BM_BackToCanvas", BM_BackToCanvas},
                 {"BM_BackToDocs", BM_BackToDocs},
                 {"BM_BackToCalendarMonth", BM_BackToCalendarMonth},
                 {"BM_BackToFocusBoard", BM_BackToFocusBoard},
                 {"BM_HomeTabFromFocus", BM_HomeTabFromFocus}})
            benchmark::RegisterBenchmark(name, run)->Arg(size)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
        if (size == 20000)
            benchmark::RegisterBenchmark("BM_DocsKeystroke", BM_DocsKeystroke)->Arg(size)->Unit(benchmark::kMillisecond)->Iterations(12);
    }
}

double figure(const char *row, int size)
{
    const auto it = firstPaints.find(std::string(row) + "/" + std::to_string(size));
    return it == firstPaints.end() ? -1 : it->second;
}

} // namespace

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    registerAll();
    return zidurez::bench::runOffscreenReporting(argc, argv, [](const zidurez::bench::RatioReporter &reporter) {
        using zidurez::bench::printFigure;
        const auto cpu = reporter.cpu.find("BM_DocsKeystroke/20000");
        printFigure("Docs search keystroke at 1,000 documents, CPU to the settled grid",
                    cpu == reporter.cpu.end() ? -1 : cpu->second, "ms", 16);
        printFigure("exchanges with the HTML parser's worker while the Docs tab shows and searches 1,000 documents",
                    docsExchanges, "", 0);
        printFigure("Docs tiles built per keystroke / tiles on screen",
                    keystrokeTilesBuilt >= 0 && keystrokeTilesVisible > 0 ? keystrokeTilesBuilt / keystrokeTilesVisible : -1, "",
                    1);
        std::printf("Docs tiles built per keystroke %.1f, on screen %.1f\n", keystrokeTilesBuilt, keystrokeTilesVisible);
        printFigure("back to the canvas at 20k, to first paint", figure("canvas", 20000), "ms", 100);
        printFigure("back to the Docs tab at 20k, to first paint", figure("docs", 20000), "ms", 100);
        printFigure("back to the canvas from a board's tab at 20k, to first paint", figure("home", 20000), "ms", 100);
        printFigure("back to the calendar month at 20k, to first paint", figure("calendar", 20000), "ms", 100);
        printFigure("back to a focus board at 20k, to first paint", figure("focus", 20000), "ms", 100);
        for (const char *row : {"canvas", "home", "docs", "calendar", "focus"})
            std::printf("%s at 5k, to first paint: %.1f ms\n", row, figure(row, 5000));
        scenes.reset();
    });
}
