/*
 * Normalises the loaded account data on construction and makes copies that another thread can
 * read. The copying starts from a plain copy of the fields, then rebuilds records from field sets
 * of their own, because copied records still point at the same data.
 */
#include "app/models/workspace.h"

namespace zidurez {

Workspace::Workspace(Fields f) : m_f(std::move(f)) {
    // The first of each repeated id stays, so b, a, b becomes b, a.
    m_f.hiddenDeckIds.removeDuplicates();
    if (!m_f.settingsConfig.is_object()) m_f.settingsConfig = nullptr;
}

namespace {

// The list object and the strings in it of its own; the characters stay shared.
QStringList ownList(const QStringList &list) {
    QStringList out = list;
    // Without this, the copy would still share the list's string objects with the original until
    // one of them was modified.
    out.detach();
    return out;
}

std::optional<QStringList> ownList(const std::optional<QStringList> &list) {
    return list ? std::optional<QStringList>(ownList(*list)) : std::nullopt;
}

// The fields of a task or calendar row, with its assignee and tag lists of their own.
template <typename Record>
typename Record::Fields ownAssignedFields(const Record &record) {
    typename Record::Fields own = record.fields();
    own.assigneeUserIds = ownList(own.assigneeUserIds);
    own.tagIds = ownList(own.tagIds);
    return own;
}

} // namespace

Workspace Workspace::unshared() const {
    Fields f = m_f;
    for (TaskItem &task : f.tasks) {
        TaskItem::Fields own = ownAssignedFields(task);
        own.allowedStatuses = ownList(own.allowedStatuses);
        task = TaskItem(std::move(own));
    }
    for (CalendarItem &item : f.calendarItems) item = CalendarItem(ownAssignedFields(item));
    // The explicit Fields copy matters: assigning the item itself would only share its data again.
    for (WorkflowItem &item : f.workflowItems) item = WorkflowItem(WorkflowItem::Fields(item.fields()));
    for (TaskGroup &group : f.groups) {
        TaskGroup::Fields own = group.fields();
        own.taskIds = ownList(own.taskIds);
        group = TaskGroup(std::move(own));
    }
    for (TaskDocument &document : f.documents) {
        TaskDocument::Fields own = document.fields();
        own.linkedGroupIds = ownList(own.linkedGroupIds);
        own.tagIds = ownList(own.tagIds);
        own.linkedTaskIds = ownList(own.linkedTaskIds);
        document = TaskDocument(std::move(own));
    }
    f.hiddenDeckIds = ownList(f.hiddenDeckIds);
    // Filled directly, since the fields come from a workspace that is already normalised.
    Workspace out;
    out.m_f = std::move(f);
    return out;
}

} // namespace zidurez
