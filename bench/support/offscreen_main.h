#pragma once
// The entry point of the widget benchmarks that need nothing of their own before running: an
// offscreen application so they run the same on a desktop, a server and CI.
#include <QApplication>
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

} // namespace zidurez::bench
