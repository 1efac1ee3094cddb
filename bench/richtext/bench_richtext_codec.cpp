// Decoding and re-encoding a 1 MB stored document, against the HTML5 parser parsing the same text
// alone: the ratio tells what the codec costs on top of a plain parse.

#include "app/editor/native/codec/html_writer.h"
#include "app/editor/native/codec/tiptap_html_codec.h"

#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <chrono>

using namespace zidurez;

namespace {

// About 1 MB of the writer's own dialect: paragraphs with marks, lists, task lists and tables.
QString documentHtml() {
    BlockIdCounter ids;
    const Marks bold{Mark(MarkType::bold)};
    const Marks link{Mark::link("https://example.com/page?a=1&b=2")};
    Blocks blocks;
    QString html;
    int i = 0;
    while (html.size() < 1024 * 1024) {
        const QString n = QString::number(i++);
        Blocks chunk;
        chunk.append(BlockNode::heading(ids, 2, {TextInline::make("Section " + n)}));
        chunk.append(BlockNode::paragraph(ids, {TextInline::make("Plain text with a < sign & an ampersand, "),
                                               TextInline::make("bold words", bold), TextInline::make(" and "),
                                               TextInline::make("a link", link), TextInline::make(".")}));
        Blocks items;
        for (int k = 0; k < 3; ++k)
            items.append(BlockNode::make(ids, BlockType::taskItem, {{"state", QStringLiteral("completed")}},
                                         {BlockNode::paragraph(ids, {TextInline::make("Task " + n)})}));
        chunk.append(BlockNode::make(ids, BlockType::taskList, {}, items));
        Blocks cells;
        for (int k = 0; k < 3; ++k)
            cells.append(BlockNode::make(ids, BlockType::tableCell, {{"colwidth", QList<qint64>{120}}},
                                         {BlockNode::paragraph(ids, {TextInline::make("cell " + n)})}));
        chunk.append(BlockNode::make(ids, BlockType::table, {}, {BlockNode::make(ids, BlockType::tableRow, {}, cells)}));
        chunk.append(BlockNode::code(ids, "for (int i = 0; i < n; ++i)\n  sum += i;", QStringLiteral("cpp")));
        html += encodeDocument(EditorDocument(ids, chunk));
    }
    return html;
}

const QString &sample() {
    static const QString html = documentHtml();
    return html;
}

void gumboParse(const QByteArray &utf8) {
    GumboOptions options = kGumboDefaultOptions;
    options.fragment_context = GUMBO_TAG_BODY;
    options.max_errors = 0;
    GumboOutput *out = gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size()));
    benchmark::DoNotOptimize(out);
    gumbo_destroy_output(&options, out);
}

QString decodeEncode(const QString &html) {
    BlockIdCounter ids;
    const CodecDecodeResult r = TiptapHtmlCodec().decode(ids, html);
    return encodeDocument(r.document);
}

void BM_GumboParseAlone(benchmark::State &state) {
    const QByteArray utf8 = sample().toUtf8();
    for (auto _ : state)
        gumboParse(utf8);
    state.SetBytesProcessed(int64_t(state.iterations()) * utf8.size());
}

void BM_DecodeAndEncode(benchmark::State &state) {
    const QString &html = sample();
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeEncode(html));
    state.SetBytesProcessed(int64_t(state.iterations()) * html.toUtf8().size());
}

// Both measured in the same run, alternating, so machine load affects them alike.
void BM_DecodeEncodeOverGumboRatio(benchmark::State &state) {
    const QString &html = sample();
    const QByteArray utf8 = html.toUtf8();
    double codec = 0, gumbo = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(decodeEncode(html));
        const auto t1 = Clock::now();
        gumboParse(utf8);
        const auto t2 = Clock::now();
        codec += std::chrono::duration<double>(t1 - t0).count();
        gumbo += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["codec_ms"] = 1000 * codec / double(state.iterations());
    state.counters["gumbo_ms"] = 1000 * gumbo / double(state.iterations());
    state.counters["ratio"] = gumbo > 0 ? codec / gumbo : 0;
}

} // namespace

BENCHMARK(BM_GumboParseAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeEncodeOverGumboRatio)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
