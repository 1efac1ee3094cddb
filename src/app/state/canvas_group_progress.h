#pragma once

#include "app/models/task_item.h"

#include <QString>
#include <optional>
#include <vector>

namespace zidurez {

// The progress figure of a group, the one every screen shows (canvas card, focus board, Flow): a
// task without subtasks is one unit, a task with subtasks counts each subtask; trashed tasks do
// not count.
struct CanvasGroupProgress {
    int total = 0;
    int percent = 0; // completed units out of 100, rounded half up; 0 without units
    int done = 0;    // completed units

    double ratio() const { return total == 0 ? 0.0 : double(done) / double(total); }

    friend bool operator==(const CanvasGroupProgress &, const CanvasGroupProgress &) = default;
};

// Over the tasks whose group is `groupId` (those without a group when none).
CanvasGroupProgress canvasGroupProgress(const std::optional<QString> &groupId, const std::vector<TaskItem> &tasks);

} // namespace zidurez
