#pragma once

#include "app/models/task_item.h"

#include <QString>
#include <vector>

namespace zidurez {

// The progress figure of a group card: a task without subtasks is one unit, a task with subtasks
// counts each subtask; trashed tasks do not count.
struct CanvasGroupProgress {
    int total = 0;
    int percent = 0; // completed units out of 100, rounded half up; 0 without units

    friend bool operator==(const CanvasGroupProgress &, const CanvasGroupProgress &) = default;
};

CanvasGroupProgress canvasGroupProgress(const QString &groupId, const std::vector<TaskItem> &tasks);

} // namespace zidurez
