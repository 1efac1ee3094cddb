// Sanitising and segmenting a 1 MB stored document for the read-only renderer, against parsing the
// same text alone with the HTML5 parser (the least any reading of it costs).

#include "app/editor/native/codec/html_tree.h"
#include "app/presentation/documents/rich_content.h"
#include "support/ratio_reporter.h"

#include <benchmark/benchmark.h>

using namespace zidurez;

namespace {

// Times two readings of one generated HTML text and compares them. The text is built on the first
// call and kept in a static, so both benchmarks read exactly the same characters. One only parses
// it; the other sanitises it and passes the resulting HTML on to be cut into segments. Main then
// sets their times against each other by benchmark name.
const QString &document() {
    static const QString html = [] {
        QString out;
        int i = 0;
        // The size is tested before a section is added, so the text ends slightly over the mark.
        // QString counts UTF-16 units, so the bound is 1,048,576 characters rather than bytes.
        while (out.size() < 1024 * 1024) {
            // One arg() call replaces every %1: for i = 7 the heading, the mention id and the step
            // read "Section 7", "t7" and "Step 7".
            out += QStringLiteral("<h2>Section %1</h2><p>Plan of the quarter with <strong>bold</strong>, <em>italic</em> "
                                  "and <a href=\"https://example.com\">a link</a>; "
                                  "<span data-type=\"mention\" data-mention-type=\"task\" data-mention-id=\"t%1\">@Task</span>."
                                  "</p><ul data-type=\"taskList\"><li data-type=\"taskItem\" data-state=\"in_progress\">"
                                  "<label><input type=\"checkbox\"></label><div><p>Step %1</p></div></li></ul>")
                       .arg(i);
            // Sections 0, 10, 20 and so on get a table as well, so even the first one carries one.
            if (i % 10 == 0)
                out += QStringLiteral("<table data-indent=\"1\"><colgroup><col></colgroup><tbody><tr><th>A</th><th>B</th>"
                                      "</tr><tr><td colspan=\"2\">cell %1</td></tr></tbody></table>")
                           .arg(i);
            ++i;
        }
        return out;
    }();
    return html;
}

void BM_ParseAlone(benchmark::State &state) {
    for (auto _ : state) {
        HFragment fragment = parseStandardHtml(document(), false);
        benchmark::DoNotOptimize(fragment.nodes.size());
    }
}
BENCHMARK(BM_ParseAlone)->Unit(benchmark::kMillisecond);

void BM_SanitiseAndSegment(benchmark::State &state) {
    for (auto _ : state) {
        const SafeRichContent safe = SafeRichContent::fromHtml(document());
        benchmark::DoNotOptimize(richSegments(safe.html).size());
    }
}
BENCHMARK(BM_SanitiseAndSegment)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return zidurez::bench::runReporting(argc, argv, [](const zidurez::bench::RatioReporter &reporter) {
        zidurez::bench::printRatio(reporter.times, "ratio", "BM_SanitiseAndSegment", "BM_ParseAlone", 3);
    });
}
