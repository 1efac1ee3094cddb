// The editor's table block on a table of 20 rows and 30 columns, offscreen: building the block (its
// 600 cells, the column widths and the grid) and measuring the widths again after a cell's text
// changed, and switching the window's theme with the table shown. The reference is the same editor
// opened on a single paragraph. Each reports its median and p99 in milliseconds. Stock widgets (the
// scroll bars) are drawn by the application's stock style, as in the application's windows.

#include "support/editor_rig.h"
#include "support/offscreen_main.h"
#include "app/editor/native/ui/table_block.h"
#include "app/presentation/zidurez_app/stock_style.h"
#include "app/ui/zidurez_palette.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace zidurez;

namespace {

constexpr int kRows = 20;
constexpr int kColumns = 30;

BlockPtr bigTable(BlockIdCounter &ids) {
    Blocks rows;
    for (int r = 0; r < kRows; ++r) {
        Blocks cells;
        for (int c = 0; c < kColumns; ++c)
            cells << BlockNode::make(ids, r == 0 ? BlockType::tableHeader : BlockType::tableCell, {},
                                     {BlockNode::paragraph(ids, {TextInline::make(QStringLiteral("cell %1.%2").arg(r).arg(c))})});
        rows << BlockNode::make(ids, BlockType::tableRow, {}, cells);
    }
    return BlockNode::make(ids, BlockType::table, {}, rows);
}

// The editor on the big table, or on a single paragraph for the reference, in a window already shown.
struct Rig : bench::EditorRig {
    explicit Rig(bool table)
        : bench::EditorRig(QSize(1200, 900), [table](BlockIdCounter &ids) {
              return Blocks{table ? bigTable(ids) : BlockNode::paragraph(ids, {TextInline::make(QStringLiteral("x"))})};
          }) {
        scope = std::make_unique<StockStyleScope>(root.get(), stockStyle());
        root->show();
    }
    // The rig's own: a scope left behind would stay among the application's event filters and slow
    // every later sample.
    std::unique_ptr<StockStyleScope> scope;
    // One for the run, going with the application, after every window.
    static StockStyle *stockStyle() {
        static StockStyle *style = [] {
            auto *s = new StockStyle;
            s->setParent(qApp);
            return s;
        }();
        return style;
    }
};

using bench::percentile;

void report(benchmark::State &state, const std::vector<double> &ms, const char *name) {
    state.counters[std::string(name) + "_p50_ms"] = percentile(ms, 0.5);
    state.counters[std::string(name) + "_p99_ms"] = percentile(ms, 0.99);
}

void BM_TableBuild(benchmark::State &state) {
    std::vector<double> table;
    std::vector<double> reference;
    for (auto _ : state) {
        for (bool withTable : {true, false}) {
            state.PauseTiming();
            auto rig = std::make_unique<Rig>(withTable);
            state.ResumeTiming();
            QElapsedTimer t;
            t.start();
            rig->build();
            (withTable ? table : reference).push_back(t.nsecsElapsed() / 1e6);
            state.PauseTiming();
            const bool built = !withTable || rig->editor->findChild<TableBlock *>();
            rig.reset();
            state.ResumeTiming();
            if (!built) {
                state.SkipWithError("the table block was not built");
                break;
            }
        }
        if (state.error_occurred())
            break;
    }
    report(state, table, "build");
    report(state, reference, "reference");
}

void BM_TableRemeasure(benchmark::State &state) {
    Rig rig(true);
    rig.build();
    const BlockPtr table = rig.ctrl->document().blocks().first();
    const qint64 text = table->children()[3]->children()[4]->children()[0]->id();
    rig.ctrl->focusBlock(text, 0);
    rig.settle();
    auto *block = rig.editor->findChild<TableBlock *>();
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, QStringLiteral("w"));
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        rig.settle();
        const int before = block->remeasures();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        rig.clock.advance(std::chrono::milliseconds(TableBlock::kRemeasureMs));
        rig.settle();
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (block->remeasures() != before + 1) {
            state.SkipWithError("the widths were not measured again");
            break;
        }
    }
    report(state, ms, "remeasure");
}

// The window's theme switched between light and dark, through its whole fade, with the table shown.
void BM_TableThemeSwitch(benchmark::State &state) {
    Rig rig(true);
    rig.build();
    std::vector<double> ms;
    bool dark = false;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        rig.mv.setPalette(zidurezPaletteOrDark(dark ? QStringLiteral("dark") : QStringLiteral("light")));
        rig.clock.advance(std::chrono::milliseconds(400));
        rig.settle();
        dark = !dark;
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    report(state, ms, "switch");
}

} // namespace

BENCHMARK(BM_TableBuild)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_TableRemeasure)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_TableThemeSwitch)->Unit(benchmark::kMillisecond)->Iterations(6);

int main(int argc, char **argv) {
    return zidurez::bench::runOffscreenReporting(argc, argv, [](const zidurez::bench::RatioReporter &reporter) {
        using zidurez::bench::printFigure;
        printFigure("20x30 table build p99", reporter.counter("BM_TableBuild", "build_p99_ms"), "ms", 30);
        printFigure("widths measured again after a typed character, p99",
                    reporter.counter("BM_TableRemeasure", "remeasure_p99_ms"), "ms", 16);
        printFigure("theme switch with the table shown, p99", reporter.counter("BM_TableThemeSwitch", "switch_p99_ms"),
                    "ms", 100);
    });
}
