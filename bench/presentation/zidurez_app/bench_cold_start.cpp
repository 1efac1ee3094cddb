// Cold start of the demo workspace to its first painted frame (application context, controller,
// device preferences, the root with its sign-in screen) against a bare Qt Widgets window shown in
// the same run.

#include "app/core/detach.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/startup.h"
#include "app/presentation/zidurez_app/zidurez_app.h"
#include "app/ui/mv_environment.h"
#include "support/first_paint.h"
#include "support/ratio_reporter.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace zidurez;
using zidurez::bench::BM_MinimalWindow;
using zidurez::bench::FirstPaint;

namespace {

BENCHMARK(BM_MinimalWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DemoColdStart(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto prefs = std::make_unique<QTemporaryDir>();
        state.ResumeTiming();
        AppContext::Options options;
        options.prefsRoot = prefs->path();
        auto context = std::make_unique<AppContext>(nullptr, options);
        {
            // The start-up makes its own window: the first paint of any window ends the run.
            FirstPaint watch;
            StartupOptions start;
            detach(runMainApplication(context.get(), start));
            watch.wait();
        }
        state.PauseTiming();
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<ZidurezApp *>(top)) delete top;
        context.reset();
        QCoreApplication::processEvents();
        // The run's folder goes with the rest of its teardown: removing it is no part of a start.
        prefs.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DemoColdStart)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    return zidurez::bench::runStartupBenchmarks(argc, argv, [] { MvEnvironment::loadFonts(); },
                                                [](const zidurez::bench::RatioReporter &reporter) {
        using zidurez::bench::printRatio;
        printRatio(reporter.times, "ratio", "BM_DemoColdStart/iterations:20", "BM_MinimalWindow/iterations:20", 3);
        printRatio(reporter.cpu, "cpu ratio", "BM_DemoColdStart/iterations:20", "BM_MinimalWindow/iterations:20", 3);
    });
}
