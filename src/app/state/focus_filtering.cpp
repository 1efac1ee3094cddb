#include "app/state/focus_filtering.h"

#include "app/core/date_time.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace zidurez {

namespace {

bool inGroup(const TaskItem &task, const QString &groupId) {
    return task.groupId() && *task.groupId() == groupId && task.status() != u"trash";
}

bool dated(const TaskItem &task) { return task.dueDate() && DateTime::tryParse(*task.dueDate()).has_value(); }

bool anyOf(const QStringList &values, const QSet<QString> &wanted) {
    return std::any_of(values.begin(), values.end(), [&](const QString &v) { return wanted.contains(v); });
}

} // namespace

std::vector<TaskItem> filterFocusTasks(const FocusFilters &filters, const QString &groupId,
                                       const std::vector<TaskItem> &tasks, const QString &userId,
                                       bool workflowAvailable, const std::vector<WorkflowItem> &workflowItems) {
    if (!workflowAvailable && filters.workflowScope != FocusWorkflowScope::all) return {};
    QSet<QString> flowTaskIds;
    if (filters.workflowScope != FocusWorkflowScope::all) {
        for (const WorkflowItem &item : workflowItems) {
            if (item.workflowType() == u"task") flowTaskIds.insert(item.id());
        }
    }
    const QSet<QString> assignees(filters.assigneeIds.begin(), filters.assigneeIds.end());
    const QSet<QString> tags(filters.tagIds.begin(), filters.tagIds.end());
    const QString query = filters.query.trimmed().toLower();

    std::vector<TaskItem> out;
    for (const TaskItem &task : tasks) {
        if (!inGroup(task, groupId)) continue;
        if (filters.sprintId && task.sprintId() != filters.sprintId) continue;
        const QStringList &people = task.assigneeUserIds();
        switch (filters.taskScope) {
        case FocusTaskScope::all: break;
        case FocusTaskScope::mine:
            if (userId.isEmpty() || !people.contains(userId)) continue;
            break;
        case FocusTaskScope::unassigned:
            if (!people.isEmpty()) continue;
            break;
        case FocusTaskScope::assigned:
            if (people.isEmpty()) continue;
            break;
        }
        if (!assignees.isEmpty() && !anyOf(people, assignees)) continue;
        if (!tags.isEmpty() && !anyOf(task.tagIds(), tags)) continue;
        if (filters.dateScope == FocusDateScope::dated && !dated(task)) continue;
        if (filters.dateScope == FocusDateScope::undated && dated(task)) continue;
        if (filters.workflowScope == FocusWorkflowScope::included && !flowTaskIds.contains(task.id())) continue;
        if (filters.workflowScope == FocusWorkflowScope::excluded && flowTaskIds.contains(task.id())) continue;
        if (!query.isEmpty() && !task.title().toLower().contains(query)) continue;
        out.push_back(task);
    }
    return out;
}

std::vector<FocusTag> focusTagOptions(const QString &groupId, const std::vector<FocusTag> &tags,
                                      const std::vector<TaskItem> &tasks) {
    QSet<QString> used;
    for (const TaskItem &task : tasks) {
        if (!inGroup(task, groupId)) continue;
        for (const QString &id : task.tagIds()) used.insert(id);
    }
    std::vector<FocusTag> out;
    for (const FocusTag &tag : tags) {
        if (used.contains(tag.id())) out.push_back(tag);
    }
    return out;
}

std::vector<FocusAssignee> focusAssigneeOptions(const std::optional<ZidurezUser> &user, const QString &groupId,
                                                const std::vector<TaskItem> &tasks) {
    QStringList order;
    QSet<QString> seen;
    QHash<QString, FocusAssignee> records;
    for (const TaskItem &task : tasks) {
        if (!inGroup(task, groupId)) continue;
        const QStringList &ids = task.assigneeUserIds();
        for (const QString &id : ids) {
            if (!seen.contains(id)) {
                seen.insert(id);
                order << id;
            }
        }
        for (const FocusAssignee &record : task.assignees()) {
            if (ids.contains(record.id())) records.insert(record.id(), record);
        }
    }
    if (user && seen.contains(user->id())) records.insert(user->id(), FocusAssignee(user->id(), user->name(), user->email()));

    std::vector<FocusAssignee> out;
    for (const QString &id : order) {
        const auto it = records.constFind(id);
        if (it != records.cend()) out.push_back(*it);
    }
    const QString me = user ? user->id() : QString();
    auto label = [](const FocusAssignee &a) { return (a.name().isEmpty() ? a.email() : a.name()).toLower(); };
    std::sort(out.begin(), out.end(), [&](const FocusAssignee &a, const FocusAssignee &b) {
        const bool aMe = !me.isEmpty() && a.id() == me;
        const bool bMe = !me.isEmpty() && b.id() == me;
        if (aMe != bMe) return aMe;
        const int byName = QString::compare(label(a), label(b));
        if (byName != 0) return byName < 0;
        return a.id() < b.id();
    });
    return out;
}

} // namespace zidurez
