/*
 * Splits a user's open tasks into overdue and due soon, and words a due date relative to today.
 * computeUrgentTasks turns the given time into a local day, has urgentTaskScope build one
 * predicate from groups, shares and sprints, then filters the tasks and sorts both lists by day.
 * Days are compared as zero-padded text, so text order is date order. The lists hold copies of the
 * tasks: when sameUrgencyInputs finds an edit neutral, replaceUrgentCopies can refresh those
 * copies in place, relying on the day order left by the sort.
 */
#include "app/state/signals/urgent_tasks.h"

#include "app/l10n/app_localizations.h"
#include "app/state/signals/blocker_filters.h"

#include <QCoreApplication>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {

QDate localDay(const DateTime &now) { return now.toLocal().date(); }

// The padding is what lets keys be compared as text: "2025-03-09" sorts before "2025-03-10", while
// an unpadded "2025-3-9" would sort after "2025-3-10".
QString dayKey(const QDate &date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

} // namespace

int urgencyDaysFrom(const Json &sharedConfig) {
    qint64 days = 7;
    if (sharedConfig.is_object()) {
        const auto it = sharedConfig.find("urgencyDaysThreshold");
        if (it != sharedConfig.end() && it->is_number()) {
            const double value = it->get<double>();
            // The clamp comes before the cast because converting a double outside the integer's
            // range is undefined. A fraction is cut toward zero, so 12.9 gives 12; infinity and
            // NaN give 7.
            days = std::isfinite(value) ? qint64(std::clamp(std::trunc(value), -1.0e9, 1.0e9)) : 7;
        }
    }
    // A threshold of 0 or below ends as 1, and 45 ends as 30.
    return int(std::clamp<qint64>(days, 1, 30));
}

// The returned predicate holds its own copies of the sets and the user id, so it stays usable
// after the argument lists are gone.
std::function<bool(const TaskItem &)> urgentTaskScope(const std::vector<ShareInvitation> &shares,
                                                      const std::vector<TaskGroup> &groups,
                                                      const std::vector<Sprint> &sprints,
                                                      const std::vector<TaskItem> &tasks, const QString &userId) {
    // Each group's owner is kept so that a share can be matched against it below.
    QHash<QString, QString> groupOwners;
    QSet<QString> sharedWithMe;
    for (const TaskGroup &group : groups) {
        groupOwners.insert(group.id(), group.userId());
        if (group.sharedWithMe()) sharedWithMe.insert(group.id());
    }
    QSet<QString> shared = sharedWithMe;
    // The group of a shared sprint or task is looked up in an index of them, made the first time a
    // share of that kind is met: most shares name a group, and indexing every task for them would
    // cost more than the whole computation.
    QHash<QString, QString> sprintGroups;
    QHash<QString, QString> taskGroups;
    bool sprintsIndexed = false;
    bool tasksIndexed = false;
    for (const ShareInvitation &share : shares) {
        const std::optional<QString> &grantee = share.granteeUserId();
        // A share counts only when it is active and names a user other than its owner; otherwise
        // nobody else takes part through it.
        if (share.status() != u"active" || !grantee || grantee->isEmpty() || *grantee == share.ownerId()) continue;
        QString groupId;
        if (share.resourceType() == u"group") {
            groupId = share.resourceId();
        } else if (share.resourceType() == u"sprint") {
            if (!sprintsIndexed) {
                for (const Sprint &sprint : sprints) sprintGroups.insert(sprint.id(), sprint.groupId());
                sprintsIndexed = true;
            }
            groupId = sprintGroups.value(share.resourceId());
        } else if (share.resourceType() == u"task") {
            if (!tasksIndexed) {
                for (const TaskItem &task : tasks) {
                    // A task without a group stays out of the index, so sharing it marks no group
                    // as shared.
                    if (task.groupId()) taskGroups.insert(task.id(), *task.groupId());
                }
                tasksIndexed = true;
            }
            groupId = taskGroups.value(share.resourceId());
        }
        // Empty here means an unknown resource type, or a sprint or task that is not in the lists
        // or has no group.
        if (groupId.isEmpty()) continue;
        const auto owner = groupOwners.constFind(groupId);
        // Sharing a single sprint or task marks its whole group as shared, but only if the share
        // comes from the group's owner.
        if (owner != groupOwners.cend() && *owner == share.ownerId()) shared.insert(groupId);
    }
    // The checks run from the task outward: its own sharing flag, its owner, then its group. A
    // user's own unassigned task passes in a private group and fails in a shared one; a task with
    // an empty owner is treated like the user's own.
    return [shared, sharedWithMe, userId](const TaskItem &task) {
        if (userId.isEmpty()) return false;
        const bool assigned = task.assigneeUserIds().contains(userId);
        if (task.sharedWithMe()) return assigned;
        if (!task.userId().isEmpty() && task.userId() != userId) return assigned;
        if (task.groupId() && (shared.contains(*task.groupId()) || sharedWithMe.contains(*task.groupId())))
            return assigned;
        return true;
    };
}

UrgentTasks computeUrgentTasks(int horizonDays, const std::vector<ShareInvitation> &shares,
                               const std::vector<TaskGroup> &groups, const DateTime &now,
                               const std::vector<Sprint> &sprints, const std::vector<TaskItem> &tasks,
                               const QString &userId) {
    UrgentTasks result;
    if (userId.isEmpty()) return result;
    const QDate today = localDay(now);
    const QString todayKey = dayKey(today);
    // Calendar days, not 24-hour periods: a daylight-saving night must not move the horizon.
    const QString horizonKey = dayKey(today.addDays(horizonDays));
    const auto inScope = urgentTaskScope(shares, groups, sprints, tasks, userId);
    struct Entry {
        QString day;
        const TaskItem *task;
    };
    // The entries point into `tasks`, so sorting moves no tasks; copies are made only for the
    // final lists.
    std::vector<Entry> overdue, soon;
    for (const TaskItem &task : tasks) {
        if (task.status() == u"trash" || task.status() == u"completed") continue;
        const std::optional<QString> due = taskDueDay(task.dueDate());
        // Both ends are inclusive: with today 2025-03-10 and a horizon of 7, a task due on
        // 2025-03-17 is kept and one due on 2025-03-18 is not. There is no lower limit, so old
        // overdue tasks stay listed. Today itself goes to `soon`.
        if (!due || *due > horizonKey || !inScope(task)) continue;
        (*due < todayKey ? overdue : soon).push_back({*due, &task});
    }
    auto byDay = [](const Entry &a, const Entry &b) { return a.day < b.day; };
    // Stability keeps tasks of the same day in the order of `tasks`.
    std::stable_sort(overdue.begin(), overdue.end(), byDay);
    std::stable_sort(soon.begin(), soon.end(), byDay);
    result.overdue.reserve(overdue.size());
    for (const Entry &e : overdue) result.overdue.push_back(*e.task);
    result.dueSoon.reserve(soon.size());
    for (const Entry &e : soon) result.dueSoon.push_back(*e.task);
    return result;
}

bool sameUrgencyInputs(const TaskItem &a, const TaskItem &b) {
    // Ids are not compared, so the caller must pair copies of the same task. The same assignees in
    // another order count as a difference.
    return a.status() == b.status() && a.dueDate() == b.dueDate() && a.userId() == b.userId() &&
           a.groupId() == b.groupId() && a.sharedWithMe() == b.sharedWithMe() &&
           a.assigneeUserIds() == b.assigneeUserIds();
}

// Requires that the due day is unchanged: the search uses the new copy's day, so a task that moved
// to another day would not find its old entry.
void replaceUrgentCopies(UrgentTasks &urgent, const std::vector<TaskItem> &tasks) {
    // The lists are in due-day order: a task can only be among those of its own day.
    const auto dayOf = [](const TaskItem &task) { return taskDueDay(task.dueDate()).value_or(QString()); };
    for (const TaskItem &task : tasks) {
        const QString day = dayOf(task);
        if (day.isEmpty())
            continue;
        for (std::vector<TaskItem> *list : {&urgent.overdue, &urgent.dueSoon}) {
            // Binary search for the first entry of that day, then a scan through the run of equal
            // days. The replacement has the same day, so the list stays sorted for the next task.
            auto first = std::partition_point(list->begin(), list->end(),
                                              [&](const TaskItem &held) { return dayOf(held) < day; });
            for (auto it = first; it != list->end() && dayOf(*it) == day; ++it)
                if (it->id() == task.id())
                    *it = task;
        }
    }
}

std::optional<int> daysUntilDue(const TaskItem &task, const DateTime &now) {
    const std::optional<QString> due = taskDueDay(task.dueDate());
    if (!due) return std::nullopt;
    // taskDueDay admits day 31 of any month: such a day runs on into the next month.
    const QDate first = QDate(due->left(4).toInt(), due->mid(5, 2).toInt(), 1);
    // "2025-02-31" becomes 1 February plus 30 days, which is 3 March 2025.
    const QDate dueDate = first.addDays(due->mid(8, 2).toInt() - 1);
    return int(localDay(now).daysTo(dueDate));
}

QString urgentDueLabel(const TaskItem &task, const DateTime &now, const AppLocalizations &l10n) {
    const std::optional<int> days = daysUntilDue(task, now);
    if (!days) return l10n.text("UrgentTasks", QT_TRANSLATE_NOOP("UrgentTasks", "No date"));
    const int d = *days;
    if (d == -1) return l10n.text("UrgentTasks", QT_TRANSLATE_NOOP("UrgentTasks", "Yesterday"));
    if (d == 0) return l10n.text("UrgentTasks", QT_TRANSLATE_NOOP("UrgentTasks", "Today"));
    if (d == 1) return l10n.text("UrgentTasks", QT_TRANSLATE_NOOP("UrgentTasks", "Tomorrow"));
    // Yesterday and tomorrow are handled above, so the number put into either text is at least 2;
    // -3 reads "3 days ago".
    if (d < -1) return l10n.text("UrgentTasks", QT_TRANSLATE_NOOP("UrgentTasks", "%1 days ago")).arg(-d);
    return l10n.text("UrgentTasks", QT_TRANSLATE_NOOP("UrgentTasks", "In %1 days")).arg(d);
}

} // namespace zidurez
