// Host start to first frame against a minimal Qt Widgets window shown in the same run: how much the
// host (engines, channels, window chrome, the application library's start-up) adds to a bare window.

#include "host/host.h"
#include "host/main_host_window.h"

#include "engine/engine.h"
#include "support/ratio_reporter.h"

#include <QApplication>
#include <QEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace zidurez::host;

namespace {

// Notes the first paint of anything in the window it watches (its content may cover it whole).
class FirstPaint : public QObject {
public:
    QWidget *window = nullptr;
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == window) {
            painted = true;
        }
        return QObject::eventFilter(watched, event);
    }
};

void waitForPaint(QWidget *window, FirstPaint &watch)
{
    watch.window = window;
    QCoreApplication::instance()->installEventFilter(&watch);
    while (!watch.painted) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::instance()->removeEventFilter(&watch);
}

void BM_MinimalWindow(benchmark::State &state)
{
    for (auto _ : state) {
        auto window = std::make_unique<QWidget>();
        window->resize(1280, 820);
        FirstPaint watch;
        window->show();
        waitForPaint(window.get(), watch);
    }
}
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
        FirstPaint watch;
        waitForPaint(host->mainWindow(), watch);
        state.PauseTiming();
        host.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HostStart)->Unit(benchmark::kMillisecond)->Iterations(20);

// Keeps each run's time so the ratio can be printed at the end.
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // The application's start-up must not touch the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    zidurez::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    zidurez::bench::printRatio(reporter.times, "ratio", "BM_HostStart/iterations:20", "BM_MinimalWindow/iterations:20");
    benchmark::Shutdown();
    return 0;
}
