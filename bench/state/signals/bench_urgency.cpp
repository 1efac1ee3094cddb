// The urgent-task computation and the focus board filter over a 10,000-task workspace, each against
// the least its own work costs: for the urgent tasks one pass reading each task's status and due day
// and a sort of the dated ones by day; for the filter one pass per group over the tasks' groups.

#include "app/state/focus_filtering.h"
#include "app/state/signals/urgent_tasks.h"
#include "support/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace zidurez;

namespace {

constexpr int kTasks = 10000;

// The fixed `now` keeps the split between past and coming due days the same on whatever date the
// benchmark runs. The sprints stay empty.
struct Workload {
    std::vector<TaskItem> tasks;
    std::vector<TaskGroup> groups;
    std::vector<Sprint> sprints;
    std::vector<ShareInvitation> shares;
    std::vector<WorkflowItem> flow;
    DateTime now = DateTime::local(2026, 6, 10, 9);

    Workload() {
        for (int g = 0; g < 20; ++g) {
            TaskGroup::Fields f;
            f.id = QStringLiteral("g%1").arg(g);
            f.userId = g % 5 == 0 ? QStringLiteral("u2") : QStringLiteral("u1");
            f.title = f.id;
            f.sharedWithMe = g % 5 == 0;
            groups.emplace_back(std::move(f));
        }
        for (int g = 1; g < 20; g += 4) {
            ShareInvitation::Fields s;
            s.id = QStringLiteral("s%1").arg(g);
            s.ownerId = QStringLiteral("u1");
            s.resourceType = QStringLiteral("group");
            s.resourceId = QStringLiteral("g%1").arg(g);
            s.status = QStringLiteral("active");
            s.granteeUserId = QStringLiteral("u3");
            shares.emplace_back(std::move(s));
        }
        // Pending is listed twice among five entries, so 4,000 of the 10,000 tasks are pending and
        // 2,000 each are in progress, completed and in the trash. Groups repeat every 20 tasks, a
        // multiple of five, so the tasks of one group all share a status: g3 holds only pending
        // ones (3, 23, 43 and so on), g4 only trashed ones.
        static const char *const statuses[] = {"pending", "in_progress", "completed", "pending", "trash"};
        for (int i = 0; i < kTasks; ++i) {
            Json assignees = Json::array();
            // Task 21 gets both assignees, task 3 only u1, task 7 only u4 and task 1 none.
            if (i % 3 == 0) assignees.push_back("u1");
            if (i % 7 == 0) assignees.push_back("u4");
            Json map = {{"id", QStringLiteral("task-%1").arg(i).toStdString()},
                        {"userId", i % 11 == 0 ? "u2" : "u1"},
                        {"title", QStringLiteral("Task number %1").arg(i).toStdString()},
                        {"status", statuses[i % 5]},
                        {"groupId", QStringLiteral("g%1").arg(i % 20).toStdString()},
                        {"assigneeUserIds", assignees},
                        {"tagIds", Json::array({QStringLiteral("tag%1").arg(i % 9).toStdString()})}};
            // Three tasks in four get a due day, from June 2 to July 10: task-43 is due 43 % 40 =
            // 3 days after June 1, on 2026-06-04. Groups g0, g4, g8, g12 and g16 have no dated
            // task, as their task numbers are multiples of four.
            if (i % 4 != 0)
                map["dueDate"] = DateTime::local(2026, 6, 1).addCalendarDays(i % 40).toIso8601String().left(10).toStdString();
            tasks.push_back(TaskItem::fromJson(map));
            // The 1,000 tasks picked here all lie in g0 and g10, because groups repeat every 20
            // tasks.
            if (i % 10 == 0)
                flow.push_back(WorkflowItem::fromJson(Json{{"workflowType", "task"}, {"id", map["id"]}, {"title", "x"}}));
        }
    }
};

const Workload &workload() {
    // Built on the first call. Each benchmark calls workload() before its loop, so the building is
    // not timed.
    static const Workload w;
    return w;
}

void BM_PassAndSortByDueDay(benchmark::State &state) {
    const Workload &w = workload();
    for (auto _ : state) {
        std::vector<std::pair<QStringView, const TaskItem *>> dated;
        for (const TaskItem &task : w.tasks) {
            if (task.status() == u"trash" || task.status() == u"completed" || !task.dueDate()) continue;
            // The first ten characters of an ISO date, such as 2026-06-04, sort as text in date
            // order, so no date has to be parsed. 4,500 tasks get this far: nine of every 20 are
            // dated and neither completed nor trashed.
            dated.emplace_back(QStringView(*task.dueDate()).left(10), &task);
        }
        std::stable_sort(dated.begin(), dated.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        std::vector<TaskItem> out;
        out.reserve(dated.size());
        // Copying whole tasks out makes the baseline pay for a list of results as well as for the
        // order.
        for (const auto &d : dated) out.push_back(*d.second);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PassAndSortByDueDay)->Unit(benchmark::kMicrosecond);

void BM_OnePass(benchmark::State &state) {
    const Workload &w = workload();
    for (auto _ : state) {
        std::size_t inGroup = 0;
        // Each match adds 1, so the sum is 500, g3's share of the tasks.
        for (const TaskItem &task : w.tasks) inGroup += task.groupId() == u"g3";
        benchmark::DoNotOptimize(inGroup);
    }
}
BENCHMARK(BM_OnePass)->Unit(benchmark::kMicrosecond);

void BM_ComputeUrgentTasks(benchmark::State &state) {
    const Workload &w = workload();
    for (auto _ : state) {
        UrgentTasks urgent = computeUrgentTasks(7, w.shares, w.groups, w.now, w.sprints, w.tasks, QStringLiteral("u1"));
        benchmark::DoNotOptimize(urgent.overdue.data());
    }
}
BENCHMARK(BM_ComputeUrgentTasks)->Unit(benchmark::kMicrosecond);

// The filter of every group in turn, as a board switching through them would, against one pass per
// group over the tasks' groups, in the same iterations (run one after the other, their ratio moved by
// a third from run to run).
double filterRatio = -1;

// With 20 groups and 10,000 tasks this makes 200,000 comparisons and returns 10,000, as each task
// belongs to exactly one group.
std::size_t passPerGroup(const Workload &w) {
    std::size_t inGroup = 0;
    for (const TaskGroup &group : w.groups)
        for (const TaskItem &task : w.tasks) inGroup += task.groupId() == group.id();
    return inGroup;
}

std::size_t filterEveryGroup(const Workload &w, const FocusFilters &filters) {
    std::size_t shown = 0;
    for (const TaskGroup &group : w.groups)
        shown += filterFocusTasks(filters, group.id(), w.tasks, QStringLiteral("u1"), true, w.flow).size();
    return shown;
}

void BM_FilterFocusTasksVsPassPerGroup(benchmark::State &state) {
    const Workload &w = workload();
    FocusFilters filters;
    filters.taskScope = FocusTaskScope::assigned;
    filters.dateScope = FocusDateScope::dated;
    filters.workflowScope = FocusWorkflowScope::excluded;
    // Tasks carry one tag each, from tag0 to tag8, so these three cover about a third of them. The
    // query below is a word found in every title, so it has to be searched for but rules no title
    // out.
    filters.tagIds = {QStringLiteral("tag1"), QStringLiteral("tag2"), QStringLiteral("tag4")};
    filters.query = QStringLiteral("number");
    // The measured ratio leaves through filterRatio, which main prints; it stays at -1 if this
    // benchmark does not run.
    filterRatio = zidurez::bench::timeAgainst(
        state, "filter", [&] { benchmark::DoNotOptimize(filterEveryGroup(w, filters)); }, "pass",
        [&] { benchmark::DoNotOptimize(passPerGroup(w)); });
}
BENCHMARK(BM_FilterFocusTasksVsPassPerGroup)->Unit(benchmark::kMicrosecond);

void BM_FilterFocusTasksOneGroup(benchmark::State &state) {
    const Workload &w = workload();
    // The filters keep their defaults here, and the group is the one BM_OnePass counts, so the two
    // can be compared.
    FocusFilters filters;
    for (auto _ : state) {
        auto shown = filterFocusTasks(filters, QStringLiteral("g3"), w.tasks, QStringLiteral("u1"), true, w.flow);
        benchmark::DoNotOptimize(shown.data());
    }
}
BENCHMARK(BM_FilterFocusTasksOneGroup)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    return zidurez::bench::runReporting(argc, argv, [](const zidurez::bench::RatioReporter &reporter) {
        using zidurez::bench::printRatio;
        printRatio(reporter.times, "ratio", "BM_ComputeUrgentTasks", "BM_PassAndSortByDueDay", 3);
        zidurez::bench::printFigure("focus filter of every group / one pass per group", filterRatio, "", 3);
        printRatio(reporter.times, "ratio", "BM_FilterFocusTasksOneGroup", "BM_OnePass", 3);
    });
}
