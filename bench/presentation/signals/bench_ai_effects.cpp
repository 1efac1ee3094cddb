// What the AI effects cost when nothing plays, which is almost always: refreshing 2,000 rows
// wrapped in effect hosts over an empty registry against the same rows unwrapped (goal: at most
// 1.1), and finding the moved refs of a 10,000-item Flow against sorting 10,000 integers (goal: at
// most 3).

#include "app/core/fake_clock.h"
#include "app/state/signals/ai_effects.h"
#include "app/ui/mv_ai_effects.h"
#include "app/ui/mv_text_label.h"
#include "support/offscreen_main.h"

#include <QVBoxLayout>

#include <algorithm>
#include <random>

using namespace zidurez;

namespace {

constexpr int kRows = 2000;

struct Rows {
    FakeClock clock;
    AiEffectRegistry registry{clock};
    QWidget page;
    std::vector<MvTextLabel *> labels;
    std::vector<MvAiEffectHost *> hosts;

    explicit Rows(bool wrapped) {
        auto *column = new QVBoxLayout(&page);
        for (int i = 0; i < kRows; ++i) {
            auto *label = new MvTextLabel(QStringLiteral("Row %1 of the Flow").arg(i));
            labels.push_back(label);
            if (wrapped) {
                auto *host = new MvAiEffectHost(&registry, AiEffectRegistry::workflowKey(QStringLiteral("task"),
                                                                                      QString::number(i)),
                                                label);
                hosts.push_back(host);
                column->addWidget(host);
            } else {
                column->addWidget(label);
            }
        }
    }
    // What an owner does on each change of its data: give every row its values again.
    void refresh() {
        for (std::size_t i = 0; i < labels.size(); ++i) {
            if (!hosts.empty())
                hosts[i]->refresh();
            labels[i]->setText(QStringLiteral("Row %1 of the Flow").arg(i));
        }
    }
};

// The two sets of rows refreshed in the same iterations (run one after the other, their ratio moved
// by a fifth from run to run).
double hostedRatio = -1;

void BM_RefreshHostedVsPlainRows(benchmark::State &state) {
    Rows plain(false);
    Rows hosted(true);
    hostedRatio = zidurez::bench::timeAgainst(state, "hosted", [&] { hosted.refresh(); }, "plain", [&] { plain.refresh(); });
}
BENCHMARK(BM_RefreshHostedVsPlainRows)->Unit(benchmark::kMicrosecond);

constexpr int kRefs = 10000;

// A Flow of 10,000 items where an agent moved every fiftieth one elsewhere.
struct Flow {
    QList<WorkflowRef> before;
    QList<WorkflowRef> after;
    std::vector<int> numbers;
    Flow() {
        std::mt19937 random(7);
        for (int i = 0; i < kRefs; ++i)
            before << WorkflowRef(QStringLiteral("task"), QStringLiteral("task-%1").arg(i));
        after = before;
        for (int i = 0; i < kRefs; i += 50)
            after.move(i, static_cast<int>(random() % kRefs));
        for (int i = 0; i < kRefs; ++i)
            numbers.push_back(static_cast<int>(random()));
    }
};

const Flow &flow() {
    static const Flow f;
    return f;
}

void BM_SortIntegers(benchmark::State &state) {
    for (auto _ : state) {
        std::vector<int> copy = flow().numbers;
        std::sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_SortIntegers)->Unit(benchmark::kMicrosecond);

void BM_MovedRefs(benchmark::State &state) {
    for (auto _ : state) {
        QList<WorkflowRef> moved = AiEffectRegistry::movedRefs(flow().before, flow().after);
        benchmark::DoNotOptimize(moved.data());
    }
}
BENCHMARK(BM_MovedRefs)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    return zidurez::bench::runOffscreenReporting(argc, argv, [](const zidurez::bench::RatioReporter &reporter) {
        using zidurez::bench::printRatio;
        zidurez::bench::printFigure("hosted rows / plain rows", hostedRatio, "", 1.1);
        printRatio(reporter.times, "ratio", "BM_MovedRefs", "BM_SortIntegers", 3);
    });
}
