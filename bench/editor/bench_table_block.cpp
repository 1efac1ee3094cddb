// The editor's table block on a table of 20 rows and 30 columns, offscreen: building the block (its
// 600 cells, the column widths and the grid) and measuring the widths again after a cell's text
// changed. The reference is the same editor opened on a single paragraph. Each reports its median
// and p99 in milliseconds.

#include "support/offscreen_main.h"
#include "app/core/fake_clock.h"
#include "app/editor/native/engine/editor_controller.h"
#include "app/editor/native/ui/editor_shared.h"
#include "app/editor/native/ui/native_editor.h"
#include "app/editor/native/ui/table_block.h"
#include "app/ui/mv_environment.h"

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

struct Rig {
    FakeClock clock;
    MvEnvironment mv{clock};
    std::unique_ptr<QWidget> root = std::make_unique<QWidget>();
    BlockIdCounter ids;
    std::unique_ptr<WidgetEditorEnvironment> env;
    std::unique_ptr<NativeEditorController> ctrl;
    NativeEditor *editor = nullptr;

    explicit Rig(bool table) {
        root->resize(1200, 900);
        mv.install(root.get());
        env = std::make_unique<WidgetEditorEnvironment>(root.get());
        Blocks blocks{table ? bigTable(ids) : BlockNode::paragraph(ids, {TextInline::make(QStringLiteral("x"))})};
        ctrl = std::make_unique<NativeEditorController>(ids, clock, *env, EditorDocument(ids, blocks), true);
        root->show();
    }
    ~Rig() {
        delete editor;
        ctrl.reset();
    }
    void build() {
        editor = new NativeEditor(*ctrl, {}, {}, 72, root.get());
        editor->setGeometry(root->rect());
        editor->show();
        settle();
    }
    void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

double percentile(std::vector<double> ms, double at) {
    if (ms.empty())
        return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, size_t(double(ms.size()) * at))];
}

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
            rig.reset();
            state.ResumeTiming();
        }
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
        if (block->remeasures() != before + 1)
            state.SkipWithError("the widths were not measured again");
    }
    report(state, ms, "remeasure");
}

} // namespace

BENCHMARK(BM_TableBuild)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TableRemeasure)->Unit(benchmark::kMillisecond)->Iterations(60);

int main(int argc, char **argv) { return zidurez::bench::runOffscreen(argc, argv); }
