#pragma once

// The task filter of a group's focus board and the tag and people options of its filter menus.
// Pure functions over the lists the caller passes.

#include "app/models/focus_filters.h"
#include "app/models/focus_records.h"
#include "app/models/task_item.h"
#include "app/models/workflow_item.h"
#include "app/models/zidurez_user.h"

#include <optional>
#include <vector>

namespace zidurez {

// The group's tasks (not trashed) that pass every filter, in the given order. With the Flow not
// available, a Flow scope other than `all` passes nothing.
std::vector<TaskItem> filterFocusTasks(const FocusFilters &filters, const QString &groupId,
                                       const std::vector<TaskItem> &tasks, const QString &userId,
                                       bool workflowAvailable, const std::vector<WorkflowItem> &workflowItems);

// The workspace tags, in their order, that some non-trashed task of the group carries.
std::vector<FocusTag> focusTagOptions(const QString &groupId, const std::vector<FocusTag> &tags,
                                      const std::vector<TaskItem> &tasks);

// The people assigned in the group: the signed-in user first (under their own name), then by name.
std::vector<FocusAssignee> focusAssigneeOptions(const std::optional<ZidurezUser> &user, const QString &groupId,
                                                const std::vector<TaskItem> &tasks);

} // namespace zidurez
