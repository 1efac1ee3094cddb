#pragma once

// Which open tasks are overdue or due soon for the signed-in user, and their relative due labels.
// Pure functions: the caller passes the current time. Days are calendar days, so a night of 23 or 25
// hours around a daylight-saving change counts as one day.

#include "app/core/date_time.h"
#include "app/core/json.h"
#include "app/models/share.h"
#include "app/models/structure.h"
#include "app/models/task_item.h"

#include <functional>
#include <optional>
#include <vector>

namespace zidurez {

class AppLocalizations;

struct UrgentTasks {
    std::vector<TaskItem> overdue;
    std::vector<TaskItem> dueSoon;
    std::size_t count() const { return overdue.size() + dueSoon.size(); }
    bool isEmpty() const { return count() == 0; }
};

// The horizon in days from the shared settings' "urgencyDaysThreshold": its whole part, else 7;
// always 1 to 30.
int urgencyDaysFrom(const Json &sharedConfig);

// Own unshared work counts whole; in shared work only the tasks assigned to the user count.
std::function<bool(const TaskItem &)> urgentTaskScope(const std::vector<ShareInvitation> &shares,
                                                      const std::vector<TaskGroup> &groups,
                                                      const std::vector<Sprint> &sprints,
                                                      const std::vector<TaskItem> &tasks, const QString &userId);

UrgentTasks computeUrgentTasks(int horizonDays, const std::vector<ShareInvitation> &shares,
                               const std::vector<TaskGroup> &groups, const DateTime &now,
                               const std::vector<Sprint> &sprints, const std::vector<TaskItem> &tasks,
                               const QString &userId);

// Whether the two copies of a task are urgent alike: the same of everything computeUrgentTasks reads
// of a task (status, due date, owner, group, sharing, assignees). A change that keeps them leaves
// the urgent lists as they were, but for the copies they hold.
bool sameUrgencyInputs(const TaskItem &a, const TaskItem &b);
// The lists with every copy of a task in `tasks` replaced by that one (matched by id).
void replaceUrgentCopies(UrgentTasks &urgent, const std::vector<TaskItem> &tasks);

// Calendar days from `now`'s local day to the task's due day (negative when past), or none.
std::optional<int> daysUntilDue(const TaskItem &task, const DateTime &now);
// "Today", "Tomorrow", "In 3 days", "Yesterday", "3 days ago" or "No date".
QString urgentDueLabel(const TaskItem &task, const DateTime &now, const AppLocalizations &l10n);

} // namespace zidurez
