#pragma once

#include "app/core/date_time.h"
#include "app/core/json.h"
#include "app/models/structure.h"
#include "app/models/task_item.h"

#include <QString>
#include <optional>
#include <vector>

namespace zidurez {

// Plain-text checklists of groups and tasks that the user copies into an AI assistant, and the
// request bodies and date texts of the group menu's writes. Pure functions: the caller passes "now".

// "# title", the description when set, then the tasks' lines ("- [ ] No tasks recorded" without tasks).
QString groupAiCopyText(const TaskGroup &group, const std::vector<TaskItem> &tasks);
// The group's heading (when given), then the task's lines.
QString taskAiCopyText(const TaskItem &task, const std::optional<TaskGroup> &group = std::nullopt);
// The tasks in blocks by group (in order of first appearance), blocks separated by a blank line; tasks
// whose group is not among `groups` share one block without a heading.
QString tasksAiCopyText(const std::vector<TaskItem> &tasks, const std::vector<TaskGroup> &groups);

// {"archived": true, "archiveStatus", "archivedAt"}, plus "status", "completed" and "completedAt"
// for "completed".
Json archiveGroupBody(const QString &archiveStatus, const DateTime &now);
// {"archived": false, "completed": false, "status": "pending"}.
Json unarchiveGroupBody();
// The date's own calendar day at midnight UTC: "YYYY-MM-DDT00:00:00.000Z".
QString apiDueDate(const DateTime &date);
// The instant in UTC, cut to whole milliseconds: "YYYY-MM-DDTHH:mm:ss.mmmZ".
QString apiTimestamp(const DateTime &instant);

} // namespace zidurez
