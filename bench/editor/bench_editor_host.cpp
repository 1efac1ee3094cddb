// Encoding a 5,000-block document after one typed character through the native host's incremental
// encoder, against writing every block again (encodeBlock of each) in the same run. The ratio tells
// what a save costs on top of nothing; the goal is at most 5 %.

#include "support/editor_rig.h"
#include "app/editor/native/codec/html_writer.h"
#include "app/editor/native/ui/native_editor_host.h"
#include "support/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace zidurez;

namespace {


double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_TypedCharacterIncrementalVsFull(benchmark::State &state) {
    BlockIdCounter ids;
    Blocks blocks = bench::sampleEditorBlocks(ids);
    IncrementalHtmlEncoder encoder;
    encoder.encode(EditorDocument(ids, blocks));
    double incremental = 0;
    double full = 0;
    int typed = 0;
    for (auto _ : state) {
        // One character typed into a paragraph in the middle: a new block object for that block.
        blocks[2501] = BlockNode::paragraph(ids, {TextInline::make("typed " + QString(++typed, u'x'))});
        const EditorDocument document(ids, blocks);
        const auto a = std::chrono::steady_clock::now();
        const QString html = encoder.encode(document);
        const auto b = std::chrono::steady_clock::now();
        QString reference;
        for (const BlockPtr &block : document.blocks()) reference += encodeBlock(*block);
        const auto c = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(html);
        benchmark::DoNotOptimize(reference);
        if (html != reference) state.SkipWithError("the encoders disagree");
        incremental += seconds(b - a);
        full += seconds(c - b);
    }
    state.counters["incremental_ms"] = 1000 * incremental / double(state.iterations());
    state.counters["full_ms"] = 1000 * full / double(state.iterations());
    state.counters["ratio"] = full > 0 ? incremental / full : 0;
}

} // namespace

BENCHMARK(BM_TypedCharacterIncrementalVsFull)->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char **argv) {
    return zidurez::bench::runReporting(argc, argv, [](const zidurez::bench::RatioReporter &reporter) {
        const double ratio = reporter.counter("BM_TypedCharacterIncrementalVsFull", "ratio");
        zidurez::bench::printFigure("encoder share of a typed character (incremental / every block)",
                                    ratio < 0 ? -1 : 100 * ratio, "%", 5);
    });
}
