/*
 * Fills a set of model lists from a small fixed-seed number generator, building each record as
 * JSON and passing it through its model's own fromJson. Records refer to each other by ids made
 * from their loop numbers, so tags, statuses and groups are laid down before the tasks and
 * documents that point at them. Each dated task also yields a calendar row, and the workflow rows
 * are read back from the finished tasks. The lists are then moved into one workspace, which the
 * repository keeps and hands out as a copy on each load.
 */
#pragma once
// A large workspace for the screen benchmarks, handed to the demo controller by its repository's
// load: N tasks in N/50 groups over 6 columns, a tenth of them with subtasks, tags and custom
// statuses, due dates over a year around today, N/20 documents of 2 to 21 KB of rich text and a
// 200-row Flow. The same seed always makes the same workspace.

#include "app/data/fixture_repository.h"
#include "app/models/calendar_item.h"
#include "app/models/workspace.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace zidurez::bench {

// groupIds follows creation order, so entry g is "grp_g" and a caller can pick a group without
// searching the workspace.
struct ScreenWorkspace {
    Workspace workspace;
    QStringList groupIds;
};

// The date comes in as an argument instead of from the clock, so due dates repeat exactly for the
// same arguments.
inline ScreenWorkspace makeScreenWorkspace(int taskCount, const QString &userId, QDate today)
{
    // Every draw advances this one state, so adding, removing or reordering a call to next changes
    // the values drawn after it.
    std::uint32_t state = 0x2545F491u;
    const auto next = [&state](std::uint32_t below) {
        state = state * 1664525u + 1013904223u;
        // The shift drops the low bits, which repeat with short periods in a generator that wraps
        // at a power of two. A bound of 0 gives 0 instead of dividing by zero, yet still advances
        // the state.
        return below ? (state >> 8) % below : 0u;
    };
    const std::string user = userId.toStdString();
    const auto day = [&today](int offset) { return today.addDays(offset).toString(Qt::ISODate).toStdString(); };
    const char *words[] = {"plan", "budget", "review", "launch", "notes", "design", "report", "client",
                           "roadmap", "hiring", "research", "support", "release", "audit", "training", "metrics"};
    const char *colors[] = {"#1a73e8", "#f29900", "#188038", "#a142f4", "#d93025", "#12b5cb"};
    Workspace::Fields w;

    // Tasks and documents pick tags with next(12), so this count and those bounds must change
    // together.
    for (int i = 0; i < 12; ++i)
        w.tags.push_back(FocusTag::fromJson(Json{{"id", "tag_" + std::to_string(i)},
                                                 {"userId", user},
                                                 {"name", std::string(words[i]) + " tag"},
                                                 {"color", colors[i % 6]}}));
    // One entry per status made below; two stages share the in_progress category.
    const char *categories[] = {"pending", "in_progress", "in_progress", "completed"};
    for (int i = 0; i < 4; ++i)
        w.statuses.push_back(CustomStatus::fromJson(Json{{"id", "st_" + std::to_string(i)},
                                                         {"userId", user},
                                                         {"name", std::string("Stage ") + std::to_string(i)},
                                                         {"category", categories[i]},
                                                         {"color", colors[i]},
                                                         {"order", i}}));
    for (int c = 0; c < 6; ++c)
        w.columns.push_back(CanvasColumn::fromJson(Json{{"id", "col_" + std::to_string(c)},
                                                        {"index", c},
                                                        {"title", "Column " + std::to_string(c + 1)}}));
    // At least one group, even below 50 tasks, because the task loop takes a remainder by this
    // count. 120 tasks give 2 groups of 60.
    const int groupCount = std::max(1, taskCount / 50);
    ScreenWorkspace out;
    for (int g = 0; g < groupCount; ++g) {
        const std::string id = "grp_" + std::to_string(g);
        out.groupIds << QString::fromStdString(id);
        // Groups are dealt across the columns row by row: group 13 lands in column 1 at position
        // 2.
        w.groups.push_back(TaskGroup::fromJson(Json{{"id", id},
                                                    {"userId", user},
                                                    {"title", std::string(words[g % 16]) + " group " + std::to_string(g)},
                                                    {"color", colors[g % 6]},
                                                    {"columnIndex", g % 6},
                                                    {"positionInColumn", g / 6},
                                                    {"status", "in_progress"},
                                                    {"updatedAt", "2026-01-05T10:00:00.000Z"}}));
        // One sprint per group under the same number, so a task can form its sprint's id from its
        // group's number alone.
        w.sprints.push_back(Sprint::fromJson(Json{{"id", "spr_" + std::to_string(g)},
                                                  {"groupId", id},
                                                  {"userId", user},
                                                  {"name", "Sprint " + std::to_string(g)},
                                                  {"order", 0},
                                                  {"status", "pending"}}));
    }
    const char *statuses[] = {"pending", "in_progress", "completed"};
    for (int i = 0; i < taskCount; ++i) {
        const int g = i % groupCount;
        // Tasks go round the groups in turn, and order counts the completed rounds, so it runs 0,
        // 1, 2 without gaps inside a group. With 20 groups, task 47 is in group 7 with order 2.
        Json task = {{"id", "task_" + std::to_string(i)},
                     {"userId", user},
                     {"title", std::string(words[next(16)]) + " " + words[next(16)] + " " + std::to_string(i)},
                     {"status", statuses[next(3)]},
                     {"groupId", "grp_" + std::to_string(g)},
                     {"urgency", next(4) == 0 ? "high" : "low"},
                     {"order", i / groupCount},
                     {"updatedAt", "2026-01-05T10:00:00.000Z"}};
        // The sprint belongs to the task's own group; about one task in three has one.
        if (next(3) == 0) task["sprintId"] = "spr_" + std::to_string(g);
        // The status number is drawn only when the first test passes, so tasks use up differing
        // numbers of draws.
        if (next(5) == 0) task["customStatusId"] = "st_" + std::to_string(next(4));
        // The cast comes before the subtraction because an unsigned result would wrap below zero.
        // Offsets run from -180 to 184 days, for about three tasks in four.
        if (next(4) != 0) task["dueDate"] = day(int(next(365)) - 180);
        Json tags = Json::array();
        // The count is drawn once, in the initialiser, and gives zero to two tags.
        for (std::uint32_t t = next(3); t > 0; --t) tags.push_back("tag_" + std::to_string(next(12)));
        task["tagIds"] = tags;
        Json subtasks = Json::array();
        if (i % 10 == 0)
            for (int s = 0; s < 3; ++s)
                subtasks.push_back(Json{{"id", "sub_" + std::to_string(i) + "_" + std::to_string(s)},
                                        {"title", std::string("Step ") + std::to_string(s + 1)},
                                        {"status", s == 0 ? "completed" : "pending"},
                                        {"parentTaskId", "task_" + std::to_string(i)},
                                        {"order", s}});
        task["subtasks"] = subtasks;
        const TaskItem item = TaskItem::fromJson(task);
        // Asks the parsed item, not the JSON, so a calendar row exists only where the model holds
        // a due date. The row repeats the task's own values, so both describe the same thing.
        if (item.dueDate()) {
            Json row = {{"id", task["id"]},       {"userId", user},       {"title", task["title"]},
                        {"status", task["status"]}, {"dueDate", task["dueDate"]}, {"groupId", task["groupId"]},
                        {"tagIds", tags},         {"canEdit", true}};
            // Copied only when present, so the row lacks the key just as its task does.
            if (task.contains("customStatusId")) row["customStatusId"] = task["customStatusId"];
            w.calendarItems.push_back(CalendarItem::fromJson(row));
        }
        w.tasks.push_back(item);
    }
    // Fewer than 20 tasks give no documents at all.
    const int documentCount = taskCount / 20;
    for (int d = 0; d < documentCount; ++d) {
        std::string html;
        // A target of 2048 to 21503 bytes. Whole paragraphs are appended until it is reached, so
        // the text can run over by less than one paragraph and its markup is never cut. Each
        // paragraph takes two draws, so the size also decides how far the generator moves on.
        const std::size_t size = 2048 + next(19 * 1024);
        while (html.size() < size) {
            html += "<p>The ";
            html += words[next(16)];
            html += " of the quarter needs <strong>";
            html += words[next(16)];
            html += "</strong> and a short list of what comes next for the team.</p>";
        }
        Json tags = Json::array();
        for (std::uint32_t t = next(3); t > 0; --t) tags.push_back("tag_" + std::to_string(next(12)));
        // The linked group is drawn below groupCount and so exists. The day in updatedAt runs from
        // 10 to 27, which keeps it two digits and inside January: document 20 gets the 12th.
        w.documents.push_back(TaskDocument::fromJson(Json{
            {"id", "doc_" + std::to_string(d)},
            {"userId", user},
            {"title", std::string(words[next(16)]) + " " + words[next(16)] + " " + std::to_string(d)},
            {"content", html},
            {"status", "pending"},
            {"urgency", "low"},
            {"linkedGroupIds", Json::array({"grp_" + std::to_string(next(groupCount))})},
            {"linkedTaskIds", Json::array()},
            {"tagIds", tags},
            {"isFavorite", next(10) == 0},
            {"updatedAt", "2026-01-" + std::to_string(10 + d % 18) + "T10:00:00.000Z"}}));
    }
    // Spreads the rows over the tasks: 1000 tasks give a step of 5 and tasks 0, 5, up to 995,
    // while 350 give a step of 1 and the first 200. With no tasks the body never runs, so the
    // remainder is never taken by zero.
    for (int f = 0; f < 200 && f < taskCount; ++f) {
        const TaskItem &task = w.tasks[std::size_t(f * (taskCount / 200 > 0 ? taskCount / 200 : 1)) % w.tasks.size()];
        // groupId is dereferenced without a test, which relies on the task loop giving every task
        // a group.
        w.workflowItems.push_back(WorkflowItem::fromJson(Json{{"workflowType", "task"},
                                                              {"id", task.id().toStdString()},
                                                              {"title", task.title().toStdString()},
                                                              {"groupId", task.groupId()->toStdString()},
                                                              {"status", task.status().toStdString()}}));
    }
    out.workspace = Workspace(std::move(w));
    return out;
}

// The demo repository whose load answers the generated workspace.
class ScreenWorkspaceRepository : public FixtureZidurezRepository {
public:
    ScreenWorkspaceRepository(Clock *clock, Workspace workspace)
        : FixtureZidurezRepository(clock), m_workspace(std::move(workspace)) {}
    QCoro::Task<Workspace> loadWorkspace() override
    {
        // The member is copied, not moved from, so a later load still finds the full workspace.
        Workspace copy = m_workspace;
        co_return copy;
    }

private:
    Workspace m_workspace;
};

} // namespace zidurez::bench
