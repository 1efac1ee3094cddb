// Host start to first frame against a minimal Qt Widgets window shown in the same run: how much the
// host (engines, channels, window chrome, the application library's start-up) adds to a bare window.

#include "host/host.h"
#include "host/main_host_window.h"

#include "engine/engine.h"
#include "support/first_paint.h"
#include "support/ratio_reporter.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace zidurez::host;
using zidurez::bench::BM_MinimalWindow;
using zidurez::bench::FirstPaint;

namespace {

BENCHMARK(BM_MinimalWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_HostStart(benchmark::State &state)
{
    QTemporaryDir settings;
    HostOptions options;
    options.settingsFile = settings.filePath(QStringLiteral("settings.ini"));
    options.exit = []() {};
    for (auto _ : state) {
        auto host = std::make_unique<Host>(QStringLiteral(ZID_APP_DIR), options);
        if (!host->start()) {
            state.SkipWithError(qPrintable(host->errorString()));
            break;
        }
        FirstPaint watch(host->mainWindow());
        watch.wait();
        state.PauseTiming();
        host.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HostStart)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    return zidurez::bench::runStartupBenchmarks(argc, argv, [] {}, [](const zidurez::bench::RatioReporter &reporter) {
        // The host's first frame is the demo's start in a window of the host's own: at most the demo's
        // own allowance (three bare windows to its first frame), plus one bare window for the host's
        // window with its frame, engine and channels.
        zidurez::bench::printRatio(reporter.times, "ratio", "BM_HostStart/iterations:20", "BM_MinimalWindow/iterations:20", 4);
    });
}
