// One "task:signal" event over 2,000 titled focus cards of which 300 carry signals, until the
// layout has settled, against the same event with only the affected card present.

#include "app/core/fake_clock.h"
#include "app/presentation/features/ai_signal_views.h"
#include "app/state/task_signals.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_text_label.h"

#include "support/offscreen_main.h"
#include "support/ratio_reporter.h"

#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace zidurez;

namespace {

Json signalJson(int task, const char *kind, const std::string &version) {
    return Json{{"id", "s" + std::to_string(task)},
                {"taskId", "t" + std::to_string(task)},
                {"kind", kind},
                {"message", "Please review"},
                {"updatedAt", version}};
}

Json event(const Json &signal) { return Json{{"taskId", signal["taskId"]}, {"signal", signal}}; }

struct Scene {
    FakeClock clock;
    MvEnvironment env{clock};
    TaskSignalsController signals_{{}, {}, &clock};
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    int version = 0;

    explicit Scene(int cards, int withSignals, int affected) {
        window->resize(1400, 900);
        env.install(window.get());
        new MvAiSignalScope(&signals_, {}, {}, window.get());
        auto *scroll = new QScrollArea(window.get());
        scroll->setWidgetResizable(true);
        scroll->resize(1400, 900);
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        const int first = affected - cards / 2 < 0 ? 0 : affected - cards / 2;
        for (int i = 0; i < cards; ++i) {
            const int task = cards == 1 ? affected : first + i;
            auto *card = new QWidget(column);
            auto *row = new QVBoxLayout(card);
            auto *title = new MvTextLabel(QStringLiteral("Task number %1").arg(task));
            title->setMaxLines(3);
            row->addWidget(new MvAiSignalTitle(QStringLiteral("t%1").arg(task), title, card));
            layout->addWidget(card);
        }
        scroll->setWidget(column);
        for (int i = 0; i < withSignals; ++i)
            signals_.applyEvent(event(signalJson(i * 2000 / withSignals, i % 2 ? "working" : "blocked", "v0")));
        window->show();
        settle();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // A new version of the affected card's signal, with another kind every other time.
    void signalOnce(int affected) {
        ++version;
        signals_.applyEvent(event(signalJson(affected, version % 2 ? "needs_review" : "blocked", "v" + std::to_string(version))));
        settle();
    }
};

constexpr int kAffected = 1000;

Scene *full() {
    static Scene *scene = new Scene(2000, 300, kAffected);
    return scene;
}

Scene *alone() {
    static Scene *scene = new Scene(1, 1, kAffected);
    return scene;
}

void BM_SignalEventAllCards(benchmark::State &state) {
    Scene &s = *full();
    for (auto _ : state) s.signalOnce(kAffected);
}
BENCHMARK(BM_SignalEventAllCards)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_SignalEventOneCard(benchmark::State &state) {
    Scene &s = *alone();
    for (auto _ : state) s.signalOnce(kAffected);
}
BENCHMARK(BM_SignalEventOneCard)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char **argv) {
    return zidurez::bench::runOffscreenReporting(argc, argv, [](const zidurez::bench::RatioReporter &reporter) {
        zidurez::bench::printRatio(reporter.times, "ratio", "BM_SignalEventAllCards/iterations:200",
                                   "BM_SignalEventOneCard/iterations:200", 3);
        delete full();
        delete alone();
    });
}
