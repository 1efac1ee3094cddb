// The snapshot codec on the whole path a stored snapshot takes (text -> parse -> decode, then the
// text written again record by record, as the snapshot is stored) against the plain JSON part of
// that path (parse + dump) on the same text. The figure
// that matters is the "ratio" counter of BM_SnapshotPathVsParseDump: both are timed in the same
// iterations, so machine load affects them alike.
#include "app/data/workspace_codec.h"
#include "support/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace zidurez;

namespace {

std::string syntheticSnapshot() {
    Workspace::Fields f;
    for (int g = 0; g < 500; ++g) {
        Json m = Json::object();
        m["id"] = "group-" + std::to_string(g);
        m["userId"] = "user-1";
        m["title"] = "Group " + std::to_string(g);
        m["color"] = "blue";
        m["columnIndex"] = g % 5;
        m["positionInColumn"] = g / 5;
        m["owner"] = {{"id", "user-1"}, {"name", "Owner"}};
        f.groups.push_back(TaskGroup::fromJson(m));
    }
    for (int t = 0; t < 10000; ++t) {
        Json m = Json::object();
        m["id"] = "task-" + std::to_string(t);
        m["userId"] = "user-1";
        m["title"] = "Task number " + std::to_string(t) + " with a title of ordinary length";
        m["status"] = t % 3 == 0 ? "completed" : "pending";
        m["completedAt"] = "2024-02-27T13:27:00.000Z";
        m["groupId"] = "group-" + std::to_string(t % 500);
        m["description"] = "A short description of the work to be done.";
        m["content"] = "<p>Some <strong>rich</strong> content for task " + std::to_string(t) + "</p>";
        m["urgency"] = "medium";
        m["dueDate"] = "2024-03-01";
        m["updatedAt"] = "2024-02-27T13:27:00.000Z";
        m["recurrence"] = {{"interval", 1 + t % 7}, {"unit", "week"}, {"resetSubtasks", false}};
        m["subtasks"] = Json::array({{{"id", "s1-" + std::to_string(t)}, {"title", "First"}, {"order", 0}},
                                     {{"id", "s2-" + std::to_string(t)}, {"title", "Second"}, {"order", 1}}});
        m["assigneeUserIds"] = Json::array({"user-2"});
        m["assignees"] = Json::array({{{"id", "user-2"}, {"name", "Ann"}, {"email", "ann@example.com"}}});
        m["tagIds"] = Json::array({"tag-1", "tag-" + std::to_string(t % 20)});
        m["timerElapsed"] = t * 1000;
        f.tasks.push_back(TaskItem::fromJson(m));
    }
    for (int d = 0; d < 1000; ++d) {
        Json m = Json::object();
        m["id"] = "doc-" + std::to_string(d);
        m["userId"] = "user-1";
        m["title"] = "Document " + std::to_string(d);
        m["content"] = "<h1>Heading</h1><p>" + std::string(400, 'x') + "</p>";
        m["contentRevision"] = d;
        m["linkedGroupIds"] = Json::array({"group-" + std::to_string(d % 500)});
        m["tagIds"] = Json::array({"tag-1"});
        m["updatedAt"] = "2024-02-27T13:27:00.000Z";
        f.documents.push_back(TaskDocument::fromJson(m));
    }
    return jsonText(encodeWorkspace(Workspace(std::move(f))));
}

const std::string &snapshotText() {
    static const std::string text = syntheticSnapshot();
    return text;
}

const QByteArray &snapshotBytes() {
    static const QByteArray bytes = QByteArray::fromStdString(snapshotText());
    return bytes;
}

using BenchClock = std::chrono::steady_clock;

double pathRatio = -1;

// text -> parse -> dump: what any JSON round trip of the text costs.
std::string parseDump(const QByteArray &text) { return jsonText(parseJson(text)); }

// text -> parse -> decode -> text: what reading and writing a stored snapshot costs.
QByteArray fullPath(const QByteArray &text) {
    const Workspace workspace = decodeWorkspace(parseJson(text));
    return encodeWorkspaceText(workspace);
}

void BM_SnapshotPathVsParseDump(benchmark::State &state) {
    const QByteArray &text = snapshotBytes();
    // 1 when the codec gives the stored text back unchanged.
    state.counters["same_text"] = fullPath(text).toStdString() == parseDump(text) ? 1 : 0;
    double codec = 0;
    double plain = 0;
    for (auto _ : state) {
        const auto t0 = BenchClock::now();
        benchmark::DoNotOptimize(fullPath(text));
        const auto t1 = BenchClock::now();
        benchmark::DoNotOptimize(parseDump(text));
        const auto t2 = BenchClock::now();
        codec += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["path_ms"] = 1000 * codec / double(state.iterations());
    state.counters["parse_dump_ms"] = 1000 * plain / double(state.iterations());
    state.counters["ratio"] = plain > 0 ? codec / plain : 0;
    pathRatio = plain > 0 ? codec / plain : -1;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

} // namespace

// An iteration takes about half a second: runs of one or two moved the ratio by a third from run to
// run.
BENCHMARK(BM_SnapshotPathVsParseDump)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    zidurez::bench::printFigure("snapshot path / parse and dump", pathRatio, "", 2);
    benchmark::Shutdown();
    return 0;
}
