// Cold start of the demo workspace to its first painted frame (application context, controller,
// device preferences, the root with its sign-in screen) against a bare Qt Widgets window shown in
// the same run.

#include "app/core/detach.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/startup.h"
#include "app/presentation/zidurez_app/zidurez_app.h"
#include "app/ui/mv_environment.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace zidurez;

namespace {

// Notes the first paint of any widget of the watched top-level window, or of any window at all
// while none is named yet.
class FirstPaint : public QObject {
public:
    // Set once and never cleared, so each measurement needs a new object.
    bool painted = false;

protected:
    // Installed on the application, the filter sees events for every object, and the type check
    // leaves out paints sent to non-widgets such as QWindow. It passes the result of the base
    // class on, so the widget still paints.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// Something must already be shown or about to be, since the loop ends only on a paint.
void waitForPaint(FirstPaint &watch)
{
    QCoreApplication::instance()->installEventFilter(&watch);
    while (!watch.painted) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::instance()->removeEventFilter(&watch);
}

void BM_MinimalWindow(benchmark::State &state)
{
    for (auto _ : state) {
        auto window = std::make_unique<QWidget>();
        window->resize(1280, 820);
        FirstPaint watch;
        window->show();
        waitForPaint(watch);
        // Teardown is left out of the time; its events are handled here so they do not spill into
        // the next pass.
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MinimalWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DemoColdStart(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // A new folder for each pass means no start finds preferences saved by an earlier one.
        QTemporaryDir prefs;
        state.ResumeTiming();
        AppContext::Options options;
        options.prefsRoot = prefs.path();
        auto context = std::make_unique<AppContext>(nullptr, options);
        FirstPaint watch;
        // Installed before the start because the application creates its own window, which is not
        // known here.
        QCoreApplication::instance()->installEventFilter(&watch);
        StartupOptions start;
        detach(runMainApplication(context.get(), start));
        while (!watch.painted) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::instance()->removeEventFilter(&watch);
        state.PauseTiming();
        // The root window is found by type, as no pointer to it is held. topLevelWidgets returns a
        // list of its own, so deleting while looping is fine. The window goes before the context
        // it was started with.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<ZidurezApp *>(top)) delete top;
        context.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DemoColdStart)->Unit(benchmark::kMillisecond)->Iterations(20);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // Stored under the full name, including the iterations suffix. The base call below keeps
        // the usual console table.
        for (const Run &run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Each pass closes its last window, which would otherwise ask the application to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    // Keeps standard paths away from the user's real settings.
    QStandardPaths::setTestModeEnabled(true);
    // Loaded before any benchmark, so neither side pays for the fonts.
    MvEnvironment::loadFonts();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    const char *demo = "BM_DemoColdStart/iterations:20";
    const char *bare = "BM_MinimalWindow/iterations:20";
    // A filtered run may lack either entry, and then no ratio is printed. With 240 ms against 80
    // ms it prints 3.00.
    if (t.count(demo) && t.count(bare) && t.at(bare) > 0)
        std::printf("ratio %s / %s = %.2f (goal: at most 3)\n", demo, bare, t.at(demo) / t.at(bare));
    benchmark::Shutdown();
    return 0;
}
