/*
 * Counts the units of one group in a single pass over the tasks and turns the completed share into
 * a rounded percentage.
 */
#include "app/state/canvas_group_progress.h"

#include <cmath>

namespace zidurez {

CanvasGroupProgress canvasGroupProgress(const std::optional<QString> &groupId, const std::vector<TaskItem> &tasks) {
    qint64 total = 0;
    qint64 done = 0;
    for (const TaskItem &task : tasks) {
        // Two empty optionals compare equal, so an empty groupId selects exactly the tasks without
        // a group.
        if (task.groupId() != groupId || task.status() == u"trash")
            continue;
        const auto &subtasks = task.subtasks();
        if (!subtasks || subtasks->empty()) {
            ++total;
            done += task.status() == u"completed" ? 1 : 0;
            continue;
        }
        // Once a task has subtasks its own status no longer counts.
        total += qint64(subtasks->size());
        for (const Subtask &subtask : *subtasks)
            done += subtask.status() == u"completed" ? 1 : 0;
    }
    CanvasGroupProgress progress;
    progress.total = int(total);
    progress.done = int(done);
    // Adding 0.5 before the floor rounds halves up: 1 of 8 is 12.5 and gives 13. The zero case is
    // taken out first to avoid dividing by zero.
    progress.percent = total == 0 ? 0 : int(std::floor(double(done) * 100.0 / double(total) + 0.5));
    return progress;
}

} // namespace zidurez
