// One keystroke in the quick-open palette over 5,000 items (4,400 tasks, 400 documents, 200 groups):
// the search alone and the whole palette (search, entries and list), against a plain scan that
// lower-cases every title and looks for the text. The palette's keystroke should stay within 5 ms.

#include "app/presentation/quick_open/quick_open.h"
#include "state/demo_controller_rig.h"
#include "support/ratio_reporter.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Builds the same 5,000 records for each of three benchmarks and steps them through the same seven
// queries, so their times can be compared directly. Every title, id and date is worked out from a
// loop index, which keeps the data identical from run to run. The reference scan and the search
// index work on the source alone, while the palette benchmark puts the records into a demo
// controller and drives a real widget. main then fetches the times by benchmark name, so renaming
// a benchmark function means changing the strings there too.
constexpr int kTasks = 4400;
constexpr int kDocuments = 400;
constexpr int kGroups = 200;

// Days stay within 1 to 28, so the date is valid for any index from 0 up, and the zero padding
// keeps text order equal to time order. Index 100 gives 2026-01-17T04:40:00.000Z. The pattern
// repeats after 840 indices, so many records share a stamp.
QString stamp(int i) {
    return QStringLiteral("2026-01-%1T%2:%3:00.000Z")
        .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
        .arg(i % 24, 2, 10, QLatin1Char('0'))
        .arg(i % 60, 2, 10, QLatin1Char('0'));
}

QuickOpenSource makeSource() {
    static const char *words[] = {"plan", "review", "launch", "budget", "design", "call", "write", "ship"};
    std::vector<TaskGroup> groups;
    for (int i = 0; i < kGroups; ++i) {
        TaskGroup::Fields f;
        f.id = QStringLiteral("g-%1").arg(i);
        // Index 9 gives "Q2 review area 9".
        f.title = QStringLiteral("Q%1 %2 area %3").arg(1 + i % 4).arg(QLatin1String(words[i % 8])).arg(i);
        f.description = QStringLiteral("Work of team %1").arg(i % 13);
        f.updatedAt = stamp(i);
        groups.push_back(TaskGroup(f));
    }
    std::vector<TaskItem> tasks;
    for (int i = 0; i < kTasks; ++i) {
        TaskItem::Fields f;
        f.id = QStringLiteral("t-%1").arg(i);
        // The first word changes with each task and the second after every eight, giving 64 pairs.
        // Index 10 gives "launch the review item 10".
        f.title = QStringLiteral("%1 the %2 item %3").arg(QLatin1String(words[i % 8]), QLatin1String(words[(i / 8) % 8])).arg(i);
        f.description = QStringLiteral("Notes about step %1 of the project").arg(i % 97);
        f.status = i % 5 == 0 ? QStringLiteral("completed") : QStringLiteral("pending");
        // The modulo spreads the tasks evenly, 22 to a group, and only uses ids that the group
        // loop created.
        f.groupId = QStringLiteral("g-%1").arg(i % kGroups);
        f.updatedAt = stamp(i * 7);
        tasks.push_back(TaskItem(f));
    }
    std::vector<TaskDocument> documents;
    for (int i = 0; i < kDocuments; ++i) {
        documents.push_back(TaskDocument::fromJson(Json{{"id", toStdString(QStringLiteral("d-%1").arg(i))},
                                                        {"userId", "u1"},
                                                        {"title", toStdString(QStringLiteral("Doc %1 plan").arg(i))},
                                                        {"content", ""},
                                                        {"linkedGroupIds", Json::array({toStdString(QStringLiteral("g-%1").arg(i % kGroups))})},
                                                        {"updatedAt", toStdString(stamp(i * 3))}}));
    }
    QuickOpenSource source;
    source.tasks = tasks;
    source.documents = documents;
    source.groups = groups;
    return source;
}

// The text grows as if typed. The loops index this array with a literal 7, so its length and those
// modulos must change together. In the plain scan the last two queries match no title, yet all
// 5,000 titles are still lower-cased.
const QString kQueries[] = {QStringLiteral("p"), QStringLiteral("pl"), QStringLiteral("pla"), QStringLiteral("plan"),
                            QStringLiteral("plan "), QStringLiteral("plan q"), QStringLiteral("plan q3")};

// The reference: every title lower-cased and searched for the text, nothing else.
void BM_PlainScan(benchmark::State &state) {
    const QuickOpenSource source = makeSource();
    int q = 0;
    for (auto _ : state) {
        const QString query = kQueries[q++ % 7];
        int found = 0;
        for (const TaskItem &task : source.tasks)
            found += task.title().toLower().contains(query) ? 1 : 0;
        for (const TaskDocument &document : source.documents)
            found += document.title().toLower().contains(query) ? 1 : 0;
        for (const TaskGroup &group : source.groups)
            found += group.title().toLower().contains(query) ? 1 : 0;
        // Using the count keeps the optimiser from dropping the scan whose result nobody reads.
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PlainScan)->Unit(benchmark::kMicrosecond);

void BM_SearchKeystroke(benchmark::State &state) {
    const QuickOpenSource source = makeSource();
    QuickOpenIndex index;
    // This first update runs untimed, so the loop measures updates from an unchanged source plus
    // the query, not the first fill of the index.
    index.update(source, QStringLiteral("Untitled"));
    int q = 0;
    for (auto _ : state) {
        index.update(source, QStringLiteral("Untitled"));
        const QuickItems items = index.items(QuickTab::all, kQueries[q++ % 7]);
        benchmark::DoNotOptimize(items.items.size());
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond);

// The whole palette: the key's text change, the search, the entries and the list's rows.
void BM_PaletteKeystroke(benchmark::State &state) {
    DemoControllerRig rig;
    const QuickOpenSource source = makeSource();
    // The lists go in before the palette is created, so it starts with the full data.
    rig.controller->m_data.tasks = source.tasks;
    rig.controller->m_data.documents = source.documents;
    rig.controller->m_data.groups = source.groups;
    QWidget window;
    window.resize(1000, 800);
    QuickOpenOptions options;
    options.controller = rig.controller.get();
    // The window is the palette's parent and deletes it. Since the window is declared after the
    // rig, it goes first, while the controller is still alive.
    auto *palette = new QuickOpen(options, &window);
    palette->resize(window.size());
    window.show();
    // Handles the events from showing the window now, so that the first keystroke is not charged
    // for them.
    QCoreApplication::processEvents();
    int q = 0;
    for (auto _ : state) {
        palette->setInputText(kQueries[q++ % 7]);
        benchmark::DoNotOptimize(palette->total());
    }
}
BENCHMARK(BM_PaletteKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    // Must be set before QApplication is constructed, because that is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zidurez::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    zidurez::bench::printRatio(reporter.times, "search keystroke", "BM_SearchKeystroke", "BM_PlainScan");
    zidurez::bench::printRatio(reporter.times, "palette keystroke", "BM_PaletteKeystroke", "BM_PlainScan");
    const auto palette = reporter.times.find("BM_PaletteKeystroke");
    // The time is in microseconds, so 3200 becomes 3.2 ms. If a filter left the palette benchmark
    // out, -1 is passed instead.
    zidurez::bench::printFigure("palette keystroke over 5,000 items",
                                palette == reporter.times.end() ? -1 : palette->second / 1000.0, "ms", 5);
    benchmark::Shutdown();
    return 0;
}
