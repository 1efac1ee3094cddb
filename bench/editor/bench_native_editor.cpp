// The native editor on a 5,000-block document with lists, quotes and tables, offscreen: typing a
// character mid-document (against a bare relayout and repaint of that row), Enter and a Backspace
// join, opening to the first painted frame, and scrolling. Each reports its p99 in milliseconds.

#include "support/editor_rig.h"
#include "support/offscreen_main.h"
#include "app/editor/native/ui/editor_rows.h"
#include "app/editor/native/ui/text_block_field.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

using namespace zidurez;

namespace {


// The editor on the sample document, with the steps the benchmarks share.
struct Rig : bench::EditorRig {
    // Only the size and the block maker are handed over here. The build waits for show(), which
    // lets the opening benchmark keep construction out of its sample.
    Rig() : bench::EditorRig(QSize(1000, 800), bench::sampleEditorBlocks) {}
    void show() { build(); }
    // The paragraph of the section in the middle of the document.
    qint64 middleParagraph() const {
        const Blocks &blocks = ctrl->document().blocks();
        // Walks forward from the middle, since the block there may be a list, quote or table: with
        // 5,000 blocks the search starts at index 2500. Needs a document with at least one block.
        for (int i = int(blocks.size()) / 2; i < blocks.size(); ++i)
            if (blocks[i]->type() == BlockType::paragraph)
                return blocks[i]->id();
        // Reached when the second half holds no top-level paragraph.
        return blocks.first()->id();
    }
    // Delivers the key synchronously and then settles the editor, so a caller's timer around this
    // call covers the edit and the work that follows from it.
    void key(int key, const QString &text = {}) {
        QWidget *target = QApplication::focusWidget();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        // Keys go to the focused widget, which is why the benchmarks call focusBlock and settle
        // first; the editor itself takes the key if nothing has focus.
        QApplication::sendEvent(target ? target : editor, &press);
        settle();
    }
};

using bench::percentile;

double p99(const std::vector<double> &ms) { return percentile(ms, 0.99); }

// Main looks this counter up by its name, so the two strings must stay equal.
void report(benchmark::State &state, const std::vector<double> &ms) { state.counters["p99_ms"] = p99(ms); }

// CPU time of the calling thread in milliseconds: on a shared machine the wall time of one step
// also holds the time other processes ran.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Seconds and nanoseconds are both brought to milliseconds: 2 s and 500,000 ns give 2000.5.
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

// All passes type into the same paragraph of one rig, so its text grows by a character per sample.
void BM_TypeMidDocument(benchmark::State &state) {
    Rig rig;
    rig.show();
    rig.ctrl->focusBlock(rig.middleParagraph(), 10);
    rig.settle();
    std::vector<double> ms;
    std::vector<double> cpu;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        const double c0 = threadCpuMs();
        rig.key(Qt::Key_X, QStringLiteral("x"));
        cpu.push_back(threadCpuMs() - c0);
        ms.push_back(t.nsecsElapsed() / 1e6);
        // The clock moves on after both samples are stored, so whatever falls due in these 50 ms
        // is counted in neither.
        rig.clock.advance(std::chrono::milliseconds(50));
    }
    report(state, ms);
    state.counters["cpu_p99_ms"] = p99(cpu);
    state.counters["cpu_p50_ms"] = percentile(cpu, 0.5);
}

void BM_RelayoutRowReference(benchmark::State &state) {
    Rig rig;
    rig.show();
    const qint64 id = rig.middleParagraph();
    rig.ctrl->focusBlock(id, 10);
    rig.settle();
    // Looked up once, after the focus has settled, and reused in every pass; no key is sent here,
    // so the row is laid out again with unchanged text.
    TextBlockField *field = rig.editor->sliver().fields().fieldOf(id);
    std::vector<double> ms;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        field->restyle();
        rig.settle();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    report(state, ms);
}

// Each Enter is followed by a Backspace at the new caret position, which joins the blocks again,
// so later passes start from a document of the same shape instead of one that keeps growing.
void BM_EnterThenJoin(benchmark::State &state) {
    Rig rig;
    rig.show();
    rig.ctrl->focusBlock(rig.middleParagraph(), 10);
    rig.settle();
    std::vector<double> enter;
    std::vector<double> join;
    std::vector<double> enterCpu;
    std::vector<double> joinCpu;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        double c0 = threadCpuMs();
        rig.key(Qt::Key_Return);
        enterCpu.push_back(threadCpuMs() - c0);
        enter.push_back(t.nsecsElapsed() / 1e6);
        // Both timers start afresh, so the join's samples hold nothing of the Enter before it.
        t.start();
        c0 = threadCpuMs();
        rig.key(Qt::Key_Backspace);
        joinCpu.push_back(threadCpuMs() - c0);
        join.push_back(t.nsecsElapsed() / 1e6);
    }
    state.counters["enter_p99_ms"] = p99(enter);
    state.counters["join_p99_ms"] = p99(join);
    state.counters["enter_cpu_p99_ms"] = p99(enterCpu);
    state.counters["join_cpu_p99_ms"] = p99(joinCpu);
    state.counters["enter_cpu_p50_ms"] = percentile(enterCpu, 0.5);
    state.counters["join_cpu_p50_ms"] = percentile(joinCpu, 0.5);
}

void BM_OpenToFirstPaint(benchmark::State &state) {
    std::vector<double> ms;
    double built = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh rig for each pass, as only a first build counts as opening. It sits on the heap
        // so that its destruction, too, can happen while the benchmark's timing is paused.
        auto rig = std::make_unique<Rig>();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        rig->show();
        ms.push_back(t.nsecsElapsed() / 1e6);
        // Overwritten in each pass; the counter shows the rows built in the last one.
        built = rig->editor->sliver().builtRows().size();
        state.PauseTiming();
        rig.reset();
        state.ResumeTiming();
    }
    report(state, ms);
    state.counters["rows_built"] = built;
}

void BM_ScrollFrame(benchmark::State &state) {
    Rig rig;
    rig.show();
    QScrollBar *bar = rig.editor->scrollView().verticalScrollBar();
    std::vector<double> ms;
    QElapsedTimer t;
    int direction = 1;
    for (auto _ : state) {
        // Turns round 400 short of either end, more than one step of 240, so on a range longer
        // than 800 no step is cut off. With a maximum of 10,000, a step from 9,500 reaches 9,740
        // and the next one goes back.
        if (bar->value() >= bar->maximum() - 400)
            direction = -1;
        else if (bar->value() <= 400)
            direction = 1;
        t.start();
        bar->setValue(bar->value() + direction * 240);
        // repaint() paints before it returns, whereas update() would only queue the paint and
        // leave it out of the sample.
        rig.editor->repaint();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    report(state, ms);
}

} // namespace

BENCHMARK(BM_TypeMidDocument)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_RelayoutRowReference)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_EnterThenJoin)->Unit(benchmark::kMillisecond)->Iterations(100);
// Five passes give only five samples, so this p99 rests on the slowest of them.
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMicrosecond)->Iterations(300);

int main(int argc, char **argv) {
    return zidurez::bench::runOffscreenReporting(argc, argv, [](const zidurez::bench::RatioReporter &reporter) {
        using zidurez::bench::printFigure;
        // What the user feels within one frame of a 60 Hz screen.
        printFigure("typed character mid-document, CPU p99", reporter.counter("BM_TypeMidDocument", "cpu_p99_ms"), "ms", 16);
        // Key presses are judged by CPU time, scrolling and opening by wall time. The counter
        // names must match those the benchmarks set.
        printFigure("Enter, CPU p99", reporter.counter("BM_EnterThenJoin", "enter_cpu_p99_ms"), "ms", 16);
        printFigure("Backspace join, CPU p99", reporter.counter("BM_EnterThenJoin", "join_cpu_p99_ms"), "ms", 16);
        printFigure("scroll frame p99", reporter.counter("BM_ScrollFrame", "p99_ms"), "ms", 16);
        printFigure("5,000 blocks opened to the first frame, p99", reporter.counter("BM_OpenToFirstPaint", "p99_ms"), "ms",
                    500);
    });
}
