#pragma once
// The entry point of the widget benchmarks that need nothing of their own before running: an
// offscreen application so they run the same on a desktop, a server and CI.
#include "app/ui/mv_environment.h"
#include "support/ratio_reporter.h"

#include <QApplication>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

namespace zidurez::bench {

inline int runOffscreen(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}

// The same with the application fonts loaded and the run's timings kept: `report` prints the figures
// that compare them once every benchmark has run, while the application still exists.
template <typename Report>
int runOffscreenReporting(int argc, char **argv, Report report) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MvEnvironment::loadFonts();
    ::benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    ::benchmark::RunSpecifiedBenchmarks(&reporter);
    report(reporter);
    ::benchmark::Shutdown();
    return 0;
}

// The same for benchmarks over one workspace rig made once the application exists: the rig is
// reachable through `current` while the benchmarks run, with test-mode paths and no quitting when a
// benchmark's last window closes.
template <typename Rig, typename Report>
int runOffscreenWithRig(int argc, char **argv, Rig *&current, Report report) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QStandardPaths::setTestModeEnabled(true);
    MvEnvironment::loadFonts();
    Rig rig;
    current = &rig;
    ::benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    ::benchmark::RunSpecifiedBenchmarks(&reporter);
    report(reporter);
    ::benchmark::Shutdown();
    current = nullptr;
    return 0;
}

} // namespace zidurez::bench
