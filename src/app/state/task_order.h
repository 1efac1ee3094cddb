#pragma once

// The hand-arranged order of a group's tasks: listing them in their saved order and working out
// where a dropped task lands. Pure functions: no state, no clock, no writes.

#include "app/models/structure.h"
#include "app/models/task_item.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zidurez {

// The tasks in saved order: those the ids name come first, by their (last) position in `ids`;
// the others follow in the order given. Fewer than two tasks or no ids: the list as it is.
std::vector<TaskItem> orderTasksByIds(const std::vector<TaskItem> &tasks, const std::optional<QStringList> &ids);
// The same order for tasks held elsewhere, by pointer: nothing is copied.
std::vector<const TaskItem *> orderTasksByIds(std::vector<const TaskItem *> tasks, const std::optional<QStringList> &ids);

// `order` with `id` moved to `index` (clamped to the list, so -1 is first and past the end is last),
// followed by the `known` ids it lacks, temporary ones ("tmp_…") left out.
QStringList placeInOrder(const QStringList &order, const QString &id, int index, const QStringList &known);

// Where a task dropped on `targetId` goes among `tasks` without the dragged one: the target's index
// (plus one when `after`), or the end when the target is not among them.
int dropIndex(const std::vector<TaskItem> &tasks, const QString &draggedId, const QString &targetId, bool after);

// The sprints of `groupId` in display order: by `order` ascending, a sprint without one counting as
// 2^30, equal values in their order in `sprints`. A new list; `sprints` is not changed.
std::vector<Sprint> orderedSprints(const std::vector<Sprint> &sprints, const QString &groupId);

} // namespace zidurez
