// The settings dialog open at Statuses with 60 statuses: building it cold against refreshing it in
// place on a notification of the controller, measured in the same run.

#include "app/core/detach.h"
#include "app/presentation/settings/settings_screen.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/startup.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_environment.h"
#include "support/finish_task.h"
#include "support/offscreen_main.h"
#include "support/ratio_reporter.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

using namespace zidurez;
using zidurez::bench::finish;

namespace {

// Times SettingsScreen at its Statuses section: opening it anew each round against refreshing one
// that stays open when the controller emits changed(). The constructor creates the context and
// controller, logs in and adds 60 statuses before any screen exists, waiting for each asynchronous
// call through finish(). Both benchmarks use this one rig through the workspace pointer, which
// must be set before they run.
struct SettingsBench {
    // Declared first so that it is destroyed last: the directory stays until the context that
    // keeps its preferences there is gone.
    QTemporaryDir prefs;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

    SettingsBench() {
        AppContext::Options options;
        options.prefsRoot = prefs.path();
        context = std::make_unique<AppContext>(nullptr, options);
        context->setController(finish(createZidurezController(context.get(), StartupOptions{})), true);
        ZidurezController &controller = *context->controller();
        finish(controller.login(QString(), QString()));
        // Each status is finished before the next is requested, so no creation is still running
        // when the timing starts.
        for (int i = 0; i < 60; ++i)
            finish(controller.createCustomStatus(QStringLiteral("pending"), QStringLiteral("#7C3AED"), QStringLiteral("circle"),
                                                 QStringLiteral("Status %1").arg(i)));
        context->environment().install(window.get());
        window->resize(1100, 800);
        window->show();
        QCoreApplication::processEvents();
    }
    SettingsScreen *open() {
        auto *screen = new SettingsScreen(context->controller(), true, SettingsScreen::kStatuses, context.get(), window.get());
        screen->setGeometry(30, 30, 1040, 736);
        screen->show();
        QCoreApplication::processEvents();
        return screen;
    }
};

SettingsBench *workspace = nullptr;

void BM_OpenStatusesCold(benchmark::State &state) {
    for (auto _ : state) {
        SettingsScreen *screen = workspace->open();
        // Only opening is timed; deleting the screen and handling what follows is left out.
        state.PauseTiming();
        delete screen;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenStatusesCold)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_RefreshStatuses(benchmark::State &state) {
    SettingsScreen *screen = workspace->open();
    for (auto _ : state) {
        // Emitted directly with no data changed, so the time is that of a refresh which finds the
        // same 60 statuses.
        emit workspace->context->controller()->changed();
        QCoreApplication::processEvents();
    }
    delete screen;
}
BENCHMARK(BM_RefreshStatuses)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv) {
    return zidurez::bench::runOffscreenWithRig(argc, argv, workspace, [](const zidurez::bench::RatioReporter &reporter) {
        // The names include the iteration counts set above and must change with them. The goal is
        // a refresh in at most a quarter of the opening time.
        zidurez::bench::printRatio(reporter.times, "ratio", "BM_RefreshStatuses/iterations:20",
                                   "BM_OpenStatusesCold/iterations:20", 0.25);
    });
}
