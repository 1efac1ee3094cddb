// Stored HTML of hostile shapes read through every entry point (the codec's decode with the
// documents strip's preview, the reader's safe content, both content gates) against as much text
// of flat paragraphs; deep nesting and the ways found past the nesting bound, against flat
// paragraphs too; and decoding and re-encoding a 1 MB stored document, against the HTML5 parser
// parsing the same text alone: the ratio tells what the codec costs on top of a plain parse. Six
// documents there: the writer's own output, three that hold text the fast parser leaves to the
// HTML5 parser (a named character reference it does not know in every section, CR LF line ends,
// one such reference in the last paragraph only), read by the fast parser with those text runs
// read by the HTML5 parser, and two the HTML5 parser reads whole (list items whose end tags are
// implied; in every section, SVG left by an HTML start tag, with a raw text element holding an
// image and its handler). The HTML5 parser runs in its worker process: every CPU time here is the
// reading thread's and the worker's together. And the worker's own rows: opening a 20 KB document
// only the HTML5 parser reads, and the previews of 200 such documents in one exchange, each against
// the same reading with the parse run in this process (less one round trip to the worker).

#include "app/editor/native/codec/html_parse_wire.h"
#include "app/editor/native/codec/html_parse_worker.h"
#include "app/editor/native/codec/html_tree.h"
#include "app/editor/native/codec/html_writer.h"
#include "app/editor/native/codec/task_content_gate.h"
#include "app/editor/native/codec/tiptap_html_codec.h"
#include "app/presentation/documents/rich_content.h"
#include "app/presentation/groups/group_documents_strip.h"
#include "app/editor/native/codec/html_arena.h"
#include "support/ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <chrono>
#include <iterator>
#include <ctime>

using namespace zidurez;

namespace {

// About 1 MB (or `size` characters) of the writer's own dialect: paragraphs with marks, lists,
// task lists and tables.
QString documentHtml(qsizetype size = 1024 * 1024) {
    BlockIdCounter ids;
    const Marks bold{Mark(MarkType::bold)};
    const Marks link{Mark::link("https://example.com/page?a=1&b=2")};
    Blocks blocks;
    QString html;
    int i = 0;
    while (html.size() < size) {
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

enum Sample { writerOutput, namedEntity, crLf, lateEntity, impliedEnds, foreignContent };

// A named reference the fast parser does not know, in one paragraph of every section.
QString withNamedEntities(const QString &html) {
    return QString(html).replace(QStringLiteral("Plain text with"), QStringLiteral("Plain text&nbsp;&frac12; with"));
}

// Line ends written as CR LF between the blocks of every section and inside one paragraph.
QString withCrLf(const QString &html) {
    return QString(html)
        .replace(QStringLiteral("</h2>"), QStringLiteral("</h2>\r\n"))
        .replace(QStringLiteral("</p></td>"), QStringLiteral("</p>\r\n</td>"))
        .replace(QStringLiteral("an ampersand, "), QStringLiteral("an\r\nampersand, "));
}

const QString &sample(Sample which) {
    static const QString html = documentHtml();
    static const QString entities = withNamedEntities(html);
    static const QString crlf = withCrLf(html);
    static const QString late = html + QStringLiteral("<p>One &frac12; at the end</p>");
    static const QString implied = QString(html).replace(QStringLiteral("</li>"), QString());
    static const QString foreign = QString(html).replace(
        QStringLiteral("</h2>"), QStringLiteral("</h2><svg><p><style></p><img src=x onerror=alert(1)></style></p></svg>"));
    switch (which) {
    case writerOutput: return html;
    case namedEntity: return entities;
    case crLf: return crlf;
    case lateEntity: return late;
    case impliedEnds: return implied;
    case foreignContent: return foreign;
    }
    return html;
}

const char *sampleName(Sample which) {
    switch (which) {
    case writerOutput: return "writer output";
    case namedEntity: return "named entity";
    case crLf: return "CR LF";
    case lateEntity: return "late entity";
    case impliedEnds: return "implied end tags (whole fallback)";
    case foreignContent: return "foreign content left by HTML (whole fallback)";
    }
    return "";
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
    const QByteArray utf8 = sample(Sample(state.range(0))).toUtf8();
    state.SetLabel(sampleName(Sample(state.range(0))));
    for (auto _ : state)
        gumboParse(utf8);
    state.SetBytesProcessed(int64_t(state.iterations()) * utf8.size());
}

void BM_DecodeAndEncode(benchmark::State &state) {
    const QString &html = sample(Sample(state.range(0)));
    state.SetLabel(sampleName(Sample(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeEncode(html));
    state.SetBytesProcessed(int64_t(state.iterations()) * html.toUtf8().size());
}

// The CPU time of the calling thread and of the HTML5 parser's worker: on a shared machine wall
// time mostly measures the other processes.
double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9 + HtmlParseWorker::shared().cpuSeconds();
}

// Both measured in the same run, alternating, so machine load affects them alike. The ratio is of
// thread CPU time; the wall-time ratio is reported beside it.
void BM_DecodeEncodeOverGumboRatio(benchmark::State &state) {
    const Sample which = Sample(state.range(0));
    const QString &html = sample(which);
    state.SetLabel(sampleName(which));
    // The samples must take the path they are named for, and decode cleanly.
    if (parseFastHtml(html).has_value() != (which < impliedEnds)) {
        state.SkipWithError("the sample does not take the intended parser");
        return;
    }
    BlockIdCounter ids;
    if (!TiptapHtmlCodec().decode(ids, html).issues.isEmpty()) {
        state.SkipWithError("the sample does not decode cleanly");
        return;
    }
    const QByteArray utf8 = html.toUtf8();
    double codec = 0, gumbo = 0, codecWall = 0, gumboWall = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const double c0 = threadCpuSeconds();
        benchmark::DoNotOptimize(decodeEncode(html));
        const double c1 = threadCpuSeconds();
        const auto t1 = Clock::now();
        gumboParse(utf8);
        const double c2 = threadCpuSeconds();
        const auto t2 = Clock::now();
        codec += c1 - c0;
        gumbo += c2 - c1;
        codecWall += std::chrono::duration<double>(t1 - t0).count();
        gumboWall += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["codec_ms"] = 1000 * codec / double(state.iterations());
    state.counters["gumbo_ms"] = 1000 * gumbo / double(state.iterations());
    state.counters["ratio"] = gumbo > 0 ? codec / gumbo : 0;
    state.counters["wall_ratio"] = gumboWall > 0 ? codecWall / gumboWall : 0;
}

// About 1 MB of <div> nested as deep as it goes, around one word, after `prefix`.
QString nestedDivs(const QString &prefix = QString()) {
    const int depth = 1024 * 1024 / 11;
    QString html = prefix;
    html.reserve(depth * 11 + 1 + prefix.size());
    for (int i = 0; i < depth; ++i)
        html += QStringLiteral("<div>");
    html += QLatin1Char('x');
    for (int i = 0; i < depth; ++i)
        html += QStringLiteral("</div>");
    return html;
}

// About 1 MB (or `size` characters) of flat paragraphs.
QString flatParagraphs(qsizetype size = 1024 * 1024) {
    QString html;
    for (int i = 0; html.size() < size; ++i)
        html += QStringLiteral("<p>Paragraph %1 of plain text.</p>").arg(i);
    return html;
}

// `run` on `hard` and on `flat` in turn, in the same iterations: their thread CPU times (`counter`
// and flat_ms) and their ratio.
template <typename Run>
void measureAgainstFlat(benchmark::State &state, const QString &hard, const QString &flat, const Run &run,
                        const std::string &counter) {
    double hardCpu = 0, flatCpu = 0;
    for (auto _ : state) {
        const double c0 = threadCpuSeconds();
        run(hard);
        const double c1 = threadCpuSeconds();
        run(flat);
        const double c2 = threadCpuSeconds();
        hardCpu += c1 - c0;
        flatCpu += c2 - c1;
    }
    state.counters[counter] = 1000 * hardCpu / double(state.iterations());
    state.counters["flat_ms"] = 1000 * flatCpu / double(state.iterations());
    state.counters["ratio"] = flatCpu > 0 ? hardCpu / flatCpu : 0;
}

// Stored HTML nested deep costs about what the same amount of flat paragraphs costs: the nesting is
// bounded before the HTML5 parser sees it. Range 0 decodes with the codec, range 1 makes the
// documents strip's preview, range 2 decodes nesting that follows markup the parser reads its own
// way (an empty comment, SVG whose title holds markup). Both measured alternating in the same run;
// the ratio is of thread CPU time (goal: at most 3).
void BM_NestedOverFlatRatio(benchmark::State &state) {
    static const QString plain = nestedDivs();
    static const QString prefixed = nestedDivs(QStringLiteral("<!--><svg><title>"));
    static const QString flat = flatParagraphs();
    const bool preview = state.range(0) == 1;
    const QString &nested = state.range(0) == 2 ? prefixed : plain;
    state.SetLabel(preview ? "documents strip preview" : state.range(0) == 2 ? "codec decode, prefixed" : "codec decode");
    const auto run = [preview](const QString &html) {
        if (preview) {
            benchmark::DoNotOptimize(documentPreview(html));
        } else {
            BlockIdCounter ids;
            benchmark::DoNotOptimize(TiptapHtmlCodec().decode(ids, html));
        }
    };
    measureAgainstFlat(state, nested, flat, run, "nested_ms");
}

// Stored HTML written to get past the nesting bound, one row per way found: end tags in SVG and
// MathML with more than their name, an end tag the parser honours only past ordinary elements, a
// template holding body content, an annotation whose encoding is HTML only once decoded, HTML that
// leaves SVG in a whole document (which only the documents strip reads), end tags of names the
// parser does not know. About 1 MB each.
struct HostileSample {
    const char *label;
    const char *prefix;
    const char *unit;
    bool codec; // decoded by the codec as well as made into a preview
};
constexpr HostileSample kHostile[] = {
    {"svg end tag with a space", "", "<svg></svg >", true},
    {"noscript past a div", "", "<noscript><div></noscript>", true},
    {"template holding body content", "<template>", "<sub><th>", true},
    {"encoding with a reference", "<math><annotation-xml encoding=\"text&#47;html\">", "<div><style></div></style>", true},
    {"svg left for formatting, documents strip", "", "<svg><b></svg>", false},
    {"unknown end tags", "", "<clippath><tt><circle></clippath>", true},
};

QString hostileHtml(const HostileSample &sample) {
    const QString unit = QString::fromLatin1(sample.unit);
    return QString::fromLatin1(sample.prefix) + unit.repeated(1024 * 1024 / int(unit.size())) + QLatin1Char('x');
}

// Each of those costs about what the same amount of flat paragraphs costs, decoded by the codec
// and made into the documents strip's preview (goal: at most 3, thread CPU time).
void BM_HostileOverFlatRatio(benchmark::State &state) {
    const HostileSample &sample = kHostile[state.range(0)];
    const QString hostile = hostileHtml(sample);
    static const QString flat = flatParagraphs();
    state.SetLabel(sample.label);
    const auto run = [&sample](const QString &html) {
        if (sample.codec) {
            BlockIdCounter ids;
            benchmark::DoNotOptimize(TiptapHtmlCodec().decode(ids, html));
        }
        benchmark::DoNotOptimize(documentPreview(html));
    };
    measureAgainstFlat(state, hostile, flat, run, "hostile_ms");
}

// The entry points through which stored HTML is read.
enum Entry { decodeAndPreview, safeContent, nativeGate, webGate, kEntries };

const char *entryName(int entry) {
    switch (entry) {
    case decodeAndPreview: return "codec decode and documents strip preview";
    case safeContent: return "reader's safe content";
    case nativeGate: return "native content gate";
    case webGate: return "web content gate";
    }
    return "";
}

void readThrough(int entry, const QString &html) {
    BlockIdCounter ids;
    switch (entry) {
    case decodeAndPreview:
        benchmark::DoNotOptimize(TiptapHtmlCodec().decode(ids, html));
        benchmark::DoNotOptimize(documentPreview(html));
        break;
    case safeContent: benchmark::DoNotOptimize(SafeRichContent::fromHtml(html)); break;
    case nativeGate: benchmark::DoNotOptimize(inspectTaskContent(html, true, ids)); break;
    case webGate: benchmark::DoNotOptimize(inspectTaskContent(html, false, ids)); break;
    }
}

// Stored HTML of shapes that once cost far more than their size, in every entry point, against
// as much text of flat paragraphs: a text "<" before a tag the bound drops; many sibling SVG or
// MathML elements, alone or between formatting elements; SVG left open for formatting; CDATA in
// MathML text beside tables; and ten thousand text areas that close nothing after SVG left for a
// paragraph. About 1 MB each but the last.
struct Family {
    const char *label;
    const char *prefix;
    const char *unit;
    int units; // 0: repeated to about 1 MB
};
constexpr Family kFamilies[] = {
    {"text < before a dropped tag", "", "<<c>u>", 0},
    {"sibling svg", "", "<svg></svg>", 0},
    {"sibling math", "", "<math></math>", 0},
    {"svg between formatting", "", "<svg></svg><b></b>", 0},
    {"svg left for formatting", "", "<svg><b></svg>", 0},
    {"cdata in math text beside a table", "", "<math><mi><![CDATA[<p>]]><table>", 0},
    {"svg left for a paragraph, text areas", "<svg><p>", "<div><textarea></div></textarea>", 10000},
    // Names only Unicode case folding matches (U+212A KELVIN SIGN, U+017F LONG S): read as the
    // tokenizer reads them, they nest.
    {"start tags named with a Kelvin sign", "", "<lin\xE2\x84\xAA>", 0},
    {"end tags named with a Kelvin sign", "", "<blockquote></bloc\xE2\x84\xAAquote>", 0},
    {"nesting after a script escape with a long s", "<script><!--<\xC5\xBF" "cript></script>", "<div>", 0},
    // Elements the model has no place for, each kept as its source once it reads back.
    {"unknown elements", "", "<x></x>", 0},
    {"keyboard keys in paragraphs left open", "", "<p><kbd>k</kbd> ", 0},
};

QString familyHtml(const Family &family) {
    const QString unit = QString::fromUtf8(family.unit);
    const int units = family.units > 0 ? family.units : 1024 * 1024 / int(unit.size());
    return QString::fromUtf8(family.prefix) + unit.repeated(units) + QLatin1Char('x');
}

// Each family read through each entry point costs at most three times what as much text of flat
// paragraphs costs there (thread CPU time, both measured alternating in the same run).
void BM_FamilyOverReferenceRatio(benchmark::State &state) {
    const Family &family = kFamilies[state.range(0)];
    const int entry = int(state.range(1));
    const QString html = familyHtml(family);
    const QString reference = flatParagraphs(html.size());
    state.SetLabel(std::string(family.label) + ", " + entryName(entry));
    measureAgainstFlat(state, html, reference, [entry](const QString &text) { readThrough(entry, text); }, "family_ms");
}

void familyArguments(benchmark::internal::Benchmark *b) {
    for (int family = 0; family < int(std::size(kFamilies)); ++family)
        for (int entry = 0; entry < kEntries; ++entry)
            b->Args({family, entry});
}

// The wall time of `run` with the parses in the worker against the same with them run in this
// process, alternating in the same iterations, and the wall time of one round trip to the worker
// (an empty text): the ratio of the worker's reading less one round trip to the reading here.
template <typename Run>
void measureWorkerAgainstHere(benchmark::State &state, const Run &run) {
    HtmlParseWorker &worker = HtmlParseWorker::shared();
    using Clock = std::chrono::steady_clock;
    double inWorker = 0, here = 0, trip = 0;
    const quint64 exchanges = worker.stats().exchanges;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        run();
        const auto t1 = Clock::now();
        worker.setParseHereForBenchmarks(true);
        run();
        worker.setParseHereForBenchmarks(false);
        const auto t2 = Clock::now();
        HNodeArena arena(0);
        parsewire::Request empty;
        empty.context = 0;
        empty.budgetSeconds = 1;
        benchmark::DoNotOptimize(parseInWorker({empty}, arena));
        const auto t3 = Clock::now();
        inWorker += std::chrono::duration<double>(t1 - t0).count();
        here += std::chrono::duration<double>(t2 - t1).count();
        trip += std::chrono::duration<double>(t3 - t2).count();
    }
    const double n = double(state.iterations());
    state.counters["worker_ms"] = 1000 * inWorker / n;
    state.counters["here_ms"] = 1000 * here / n;
    state.counters["round_trip_ms"] = 1000 * trip / n;
    // Exchanges of the worker's reading, the round trips not counted.
    state.counters["exchanges"] = (double(worker.stats().exchanges - exchanges) - n) / n;
    state.counters["ratio"] = here > 0 ? (inWorker - trip) / here : 0;
}

// Opening a 20 KB document written elsewhere (list items whose end tags are implied: only the
// HTML5 parser reads it), as the native editor and the content gate open it.
void BM_WorkerDocumentOverHere(benchmark::State &state) {
    const QString html = documentHtml(20 * 1024).replace(QStringLiteral("</li>"), QString());
    if (parseFastHtml(html)) {
        state.SkipWithError("the sample does not need the HTML5 parser");
        return;
    }
    measureWorkerAgainstHere(state, [&html] {
        BlockIdCounter ids;
        benchmark::DoNotOptimize(TiptapHtmlCodec().decode(ids, html));
    });
}

// The documents strip's previews of 200 documents written elsewhere, worked out together.
void BM_WorkerPreviewsOverHere(benchmark::State &state) {
    QStringList htmls;
    for (int i = 0; i < 200; ++i)
        htmls << QStringLiteral("<p>Note %1 <font color=red>in red</font> and the rest of a sentence.</p><ul><li>one<li>two</ul>").arg(i);
    measureWorkerAgainstHere(state, [&htmls] { benchmark::DoNotOptimize(readablePreviews(htmls)); });
}

} // namespace

BENCHMARK(BM_WorkerDocumentOverHere)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WorkerPreviewsOverHere)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FamilyOverReferenceRatio)->Apply(familyArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedOverFlatRatio)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileOverFlatRatio)->DenseRange(0, int(std::size(kHostile)) - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GumboParseAlone)->DenseRange(writerOutput, foreignContent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndEncode)->DenseRange(writerOutput, foreignContent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeEncodeOverGumboRatio)->DenseRange(writerOutput, foreignContent)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    return zidurez::bench::runReporting(argc, argv, [](const zidurez::bench::RatioReporter &reporter) {
        using zidurez::bench::printFigure;
        printFigure("nested / flat, codec decode", reporter.counter("BM_NestedOverFlatRatio/0", "ratio"), "", 3);
        printFigure("nested / flat, documents strip preview", reporter.counter("BM_NestedOverFlatRatio/1", "ratio"), "", 3);
        printFigure("nested / flat, codec decode after a comment and SVG title",
                    reporter.counter("BM_NestedOverFlatRatio/2", "ratio"), "", 3);
        for (size_t row = 0; row < std::size(kHostile); ++row) {
            const std::string label = std::string("hostile / flat, ") + kHostile[row].label;
            printFigure(label.c_str(), reporter.counter("BM_HostileOverFlatRatio/" + std::to_string(row), "ratio"), "", 3);
        }
        for (int family = 0; family < int(std::size(kFamilies)); ++family) {
            for (int entry = 0; entry < kEntries; ++entry) {
                const std::string label = std::string("family / reference, ") + kFamilies[family].label + ", " + entryName(entry);
                printFigure(label.c_str(),
                            reporter.counter("BM_FamilyOverReferenceRatio/" + std::to_string(family) + "/" + std::to_string(entry), "ratio"),
                            "", 3);
            }
        }
        printFigure("opening a 20 KB document written elsewhere, parsed in the worker less one round trip / parsed here",
                    reporter.counter("BM_WorkerDocumentOverHere", "ratio"), "", 1.5);
        printFigure("previews of 200 documents written elsewhere, in the worker less one round trip / parsed here",
                    reporter.counter("BM_WorkerPreviewsOverHere", "ratio"), "", 1.5);
        printFigure("exchanges with the worker for the previews of 200 documents written elsewhere",
                    reporter.counter("BM_WorkerPreviewsOverHere", "exchanges"), "", 1);
        std::printf("one round trip to the worker: %.3f ms; a 20 KB document: %.2f ms in the worker, %.2f ms here\n",
                    reporter.counter("BM_WorkerDocumentOverHere", "round_trip_ms"),
                    reporter.counter("BM_WorkerDocumentOverHere", "worker_ms"), reporter.counter("BM_WorkerDocumentOverHere", "here_ms"));
        for (int sample = writerOutput; sample <= foreignContent; ++sample) {
            const std::string label = std::string("decode and encode / HTML5 parse, ") + sampleName(Sample(sample));
            printFigure(label.c_str(), reporter.counter("BM_DecodeEncodeOverGumboRatio/" + std::to_string(sample), "ratio"),
                        "", 4);
        }
    });
}
