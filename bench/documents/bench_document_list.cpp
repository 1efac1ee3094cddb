// The documents library's "Not in Flow" filter over 5,000 documents of 20 KB, the preview and
// mention scans over inputs that stall a backtracking matcher, and the back-references scan over
// 2,000 documents and 5,000 tasks of 20 KB, each against one QString::indexOf pass over the same
// texts (the least any scan of them costs).

#include "app/state/documents/back_references.h"
#include "app/state/documents/document_list.h"
#include "support/ratio_reporter.h"

#include <benchmark/benchmark.h>

using namespace zidurez;
using namespace zidurez::document_list;

namespace {

// At 20,480 characters or more each, these come to over 102 million characters, so raising the
// count raises both set-up time and memory for the whole run.
constexpr int kDocuments = 5000;

// The result's full length is reserved first, so the 100,000 appends for the script text never
// regrow the buffer. Zero times gives an empty string.
QString repeat(const QString &piece, int times) {
    QString out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out.append(piece);
    return out;
}

struct Workload {
    std::vector<TaskDocument> documents;
    // Task ids counted as being in the flow. Document i mentions only task t&lt;i&gt;, so
    // membership here settles how the filter sees that document.
    QSet<QString> flow;
    // 1,048,576 opening brackets and no closing one. A matcher that looked for the close from each
    // bracket anew would take about n²/2 steps, some 550 billion, where one pass takes a million.
    QString lessThans = QString(1 << 20, u'<');
    // 800,000 characters of script openings that are never closed. Searching for the end tag
    // afresh from each of the 100,000 openings would read 400,000 characters on average, about 40
    // billion in all.
    QString scripts = repeat(QStringLiteral("<script>"), 100000);
    // One span tag of 1,050,006 characters that never ends and has no data-mention-id, so a scan
    // meets the type attribute 42,000 times without completing a mention. Adding an id or a
    // closing bracket would remove that case.
    QString mentionTag = QStringLiteral("<span ") + repeat(QStringLiteral(R"(data-mention-type="task" )"), 42000);

    Workload() {
        for (int i = 0; i < kDocuments; ++i) {
            QString html;
            while (html.size() < 20 * 1024) {
                html += QStringLiteral("<p>Paragraph of the plan with <strong>bold</strong> words and &amp; more text, "
                                       "notes about the quarter and its goals.</p>");
                // The paragraph is 121 characters, so the length first divides by 7 after seven of
                // them, at 847. A chip with a four-digit id adds 84, also a multiple of 7, so for
                // those documents another chip follows after each further seven paragraphs.
                if (html.size() % 7 == 0)
                    html += QStringLiteral(R"(<span data-type="mention" data-mention-type="task" data-mention-id="t%1">@t</span>)")
                                .arg(i);
            }
            // Guarantees a mention at the very end whatever the length test above did. It repeats
            // the same id, so a document holds duplicates but only one distinct task.
            html += QStringLiteral(R"(<p><span data-type="mention" data-mention-type="task" data-mention-id="t%1">@x</span></p>)")
                        .arg(i);
            Json map = {{"id", QStringLiteral("d%1").arg(i).toStdString()},
                        {"userId", "u1"},
                        {"title", QStringLiteral("Document %1").arg(i).toStdString()},
                        {"content", html.toStdString()},
                        {"updatedAt", "2026-03-01T10:00:00Z"}};
            documents.push_back(TaskDocument::fromJson(map));
            // Puts 1,667 of the 5,000 ids in the flow: document 3 mentions t3, which is in it,
            // while document 4 mentions t4, which is not.
            if (i % 3 == 0)
                flow.insert(QStringLiteral("t%1").arg(i));
        }
    }
};

// Built on the first call and kept until exit. Benchmarks that fetch it before their loop keep the
// building out of their timing.
const Workload &workload() {
    static const Workload w;
    return w;
}

// One search for a two-character needle that never occurs: a pass that reads every character.
qsizetype indexOfPass(const QString &text) { return text.indexOf(QStringLiteral("\u0001\u0002")); }

void BM_IndexOfDocuments(benchmark::State &state) {
    const Workload &w = workload();
    for (auto _ : state) {
        // Each search misses and returns -1, so the sum ends at -5,000. It exists to give the
        // optimizer a result it can't discard.
        qsizetype sum = 0;
        for (const TaskDocument &d : w.documents)
            sum += indexOfPass(d.content());
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_IndexOfDocuments)->Unit(benchmark::kMillisecond);

void BM_FilterNotInFlow(benchmark::State &state) {
    const Workload &w = workload();
    DocumentFilters filters;
    filters.notInFlowOnly = true;
    for (auto _ : state) {
        // The vector lives inside the iteration, so collecting the kept documents and destroying
        // them are both part of the measured time.
        const std::vector<TaskDocument> kept = filterDocuments(w.documents, filters, {}, {}, w.flow);
        benchmark::DoNotOptimize(kept.size());
    }
}
BENCHMARK(BM_FilterNotInFlow)->Unit(benchmark::kMillisecond);

// 2,000 documents and 5,000 tasks of 20 KB full of mention chips, none of the target.
struct ReferenceWorkload {
    SharedList<TaskDocument> documents;
    SharedList<TaskItem> tasks;
    // Must match no mention in the texts, whose ids all start with "task-". A hit would let a
    // search stop early and shorten the baseline.
    QString target = QStringLiteral("nowhere-1");

    ReferenceWorkload() {
        const auto text = [](int i) {
            QString html;
            // The loop can overshoot by less than one paragraph, which is at most 128 characters
            // with a four-digit i and a three-digit id, so the 256 spare characters avoid a
            // reallocation.
            html.reserve(20 * 1024 + 256);
            // The length before each append picks the id, so the first chip names task-0 and later
            // ones vary between task-0 and task-996.
            while (html.size() < 20 * 1024)
                html += QStringLiteral("<p>Paragraph %1 with <span data-type=\"mention\" data-mention-type=\"task\" "
                                       "data-mention-id=\"task-%2\">@Task</span> and words.</p>")
                            .arg(i)
                            .arg(html.size() % 997);
            return html.toStdString();
        };
        std::vector<TaskDocument> docs;
        for (int i = 0; i < 2000; ++i)
            docs.push_back(TaskDocument::fromJson(Json{{"id", QStringLiteral("doc-%1").arg(i).toStdString()},
                                                       {"userId", "u1"},
                                                       {"title", "Doc"},
                                                       {"content", text(i)}}));
        std::vector<TaskItem> items;
        for (int i = 0; i < 5000; ++i)
            items.push_back(TaskItem::fromJson(Json{{"id", QStringLiteral("task-x%1").arg(i).toStdString()},
                                                    {"userId", "u1"},
                                                    {"title", "Task"},
                                                    {"status", "pending"},
                                                    {"content", text(i)}}));
        documents = SharedList<TaskDocument>(std::move(docs));
        tasks = SharedList<TaskItem>(std::move(items));
    }
};

const ReferenceWorkload &referenceWorkload() {
    static const ReferenceWorkload w;
    return w;
}

void BM_IndexOfReferenceTexts(benchmark::State &state) {
    const ReferenceWorkload &w = referenceWorkload();
    // Unlike the two-character needle, this one shares its first 17 characters with each chip in
    // the texts and differs only at the id, so the baseline also pays for those near misses.
    const QString needle = QStringLiteral("data-mention-id=\"") + w.target + u'"';
    for (auto _ : state) {
        qsizetype sum = 0;
        for (const TaskDocument &d : w.documents)
            sum += d.content().indexOf(needle);
        // The dereference below relies on each task having content, which the workload's
        // constructor supplies for all 5,000.
        for (const TaskItem &t : w.tasks)
            sum += t.content()->indexOf(needle);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_IndexOfReferenceTexts)->Unit(benchmark::kMillisecond);

// With no reference to find, the result is empty and the time is that of scanning the texts, not
// of building results.
void BM_BackReferences(benchmark::State &state) {
    const ReferenceWorkload &w = referenceWorkload();
    for (auto _ : state)
        benchmark::DoNotOptimize(backReferencesTo(w.target, QStringLiteral("task"), w.documents, w.tasks).size());
}
BENCHMARK(BM_BackReferences)->Unit(benchmark::kMillisecond);

void BM_IndexOfLessThans(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(indexOfPass(workload().lessThans));
}
BENCHMARK(BM_IndexOfLessThans)->Unit(benchmark::kMicrosecond);

void BM_PreviewLessThans(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(documentPreview(workload().lessThans).size());
}
BENCHMARK(BM_PreviewLessThans)->Unit(benchmark::kMicrosecond);

void BM_IndexOfScripts(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(indexOfPass(workload().scripts));
}
BENCHMARK(BM_IndexOfScripts)->Unit(benchmark::kMicrosecond);

void BM_PreviewScripts(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(documentPreview(workload().scripts).size());
}
BENCHMARK(BM_PreviewScripts)->Unit(benchmark::kMicrosecond);

void BM_IndexOfMentionTag(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(indexOfPass(workload().mentionTag));
}
BENCHMARK(BM_IndexOfMentionTag)->Unit(benchmark::kMicrosecond);

void BM_MentionsMentionTag(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(mentionedTaskIds(workload().mentionTag).size());
}
BENCHMARK(BM_MentionsMentionTag)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    // The callback looks results up by registered name. These benchmarks set no arguments or
    // iteration counts, so the names carry no suffix; adding either would change the names needed
    // here.
    return zidurez::bench::runReporting(argc, argv, [](const zidurez::bench::RatioReporter &reporter) {
        using zidurez::bench::printRatio;
        // The last argument is the goal for the first time divided by the second: with a 40 ms
        // baseline, 3 allows 120 ms.
        printRatio(reporter.times, "ratio", "BM_FilterNotInFlow", "BM_IndexOfDocuments", 3);
        printRatio(reporter.times, "ratio", "BM_PreviewLessThans", "BM_IndexOfLessThans", 3);
        printRatio(reporter.times, "ratio", "BM_PreviewScripts", "BM_IndexOfScripts", 3);
        printRatio(reporter.times, "ratio", "BM_MentionsMentionTag", "BM_IndexOfMentionTag", 3);
        // The tighter goal goes with a baseline that already searches for the mention attribute
        // itself: 40 ms there allows 60 ms here.
        printRatio(reporter.times, "ratio", "BM_BackReferences", "BM_IndexOfReferenceTexts", 1.5);
    });
}
