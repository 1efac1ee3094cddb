#include "app/editor/resource_editor.h"

#include "app/core/date_time.h"

namespace zidurez {

namespace {

void put(Json &entry, const char *key, const std::optional<QString> &value) {
    if (value) entry[key] = *value;
}

} // namespace

qint64 editedAtOf(const std::optional<QString> &time) {
    if (!time) return 0;
    const std::optional<DateTime> parsed = DateTime::tryParse(*time);
    return parsed ? parsed->millisecondsSinceEpoch() : 0;
}

EditorProjection editorProjection(const EditorProjectionInputs &in) {
    Json tasks = Json::array();
    for (const TaskItem &task : in.tasks) {
        if (task.status() == QLatin1String("trash")) continue;
        Json e = Json::object();
        e["id"] = task.id();
        e["userId"] = task.userId();
        e["title"] = task.title();
        e["status"] = task.status();
        put(e, "customStatusId", task.customStatusId());
        put(e, "groupId", task.groupId());
        put(e, "dueDate", task.dueDate());
        Json assignees = Json::array();
        for (const QString &user : task.assigneeUserIds()) assignees.push_back(user);
        e["assigneeUserIds"] = std::move(assignees);
        e["isBlocked"] = task.isBlocked();
        e["editedAt"] = editedAtOf(task.updatedAt());
        tasks.push_back(std::move(e));
    }
    Json documents = Json::array();
    for (const TaskDocument &document : in.documents) {
        Json e = Json::object();
        e["id"] = document.id();
        e["title"] = document.title();
        e["editedAt"] = editedAtOf(document.updatedAt() ? document.updatedAt() : document.createdAt());
        documents.push_back(std::move(e));
    }
    Json groups = Json::array();
    for (const TaskGroup &group : in.groups) {
        Json e = Json::object();
        e["id"] = group.id();
        e["title"] = group.title();
        e["archived"] = group.archived().value_or(false);
        e["editedAt"] = editedAtOf(group.updatedAt());
        groups.push_back(std::move(e));
    }
    Json sprints = Json::array();
    for (const Sprint &sprint : in.sprints) {
        Json e = Json::object();
        e["id"] = sprint.id();
        e["name"] = sprint.name();
        e["groupId"] = sprint.groupId();
        sprints.push_back(std::move(e));
    }
    Json statuses = Json::array();
    for (const CustomStatus &status : in.customStatuses) {
        Json e = Json::object();
        e["id"] = status.id();
        e["userId"] = status.userId();
        e["name"] = status.name();
        e["category"] = status.category();
        put(e, "color", status.color());
        put(e, "icon", status.icon());
        statuses.push_back(std::move(e));
    }
    Json flow = Json::array();
    Json flowTaskIds = Json::array();
    for (const WorkflowItem &item : in.workflowItems) {
        flow.push_back(Json{{"type", item.workflowType()}, {"itemId", item.id()}});
        if (item.workflowType() == QLatin1String("task")) flowTaskIds.push_back(item.id());
    }
    auto projection = std::make_shared<Json>(Json::object());
    Json &p = *projection;
    p["tasks"] = std::move(tasks);
    p["documents"] = std::move(documents);
    p["taskGroups"] = std::move(groups);
    p["sprints"] = std::move(sprints);
    p["customStatuses"] = std::move(statuses);
    p["workflowItems"] = std::move(flow);
    p["workflowTaskIds"] = std::move(flowTaskIds);
    return projection;
}

EditorProjection EditorProjectionMemo::of(const EditorProjectionInputs &in) {
    Key key{in.tasks, in.groups, in.sprints, in.customStatuses, in.workflowItems, {}};
    key.documents.reserve(in.documents.size());
    for (const TaskDocument &d : in.documents)
        key.documents.push_back(DocumentKey{d.id(), d.title(), d.updatedAt(), d.createdAt()});
    if (m_value && m_key && m_key->tasks.sameAs(key.tasks) && m_key->groups.sameAs(key.groups) &&
        m_key->sprints.sameAs(key.sprints) && m_key->customStatuses.sameAs(key.customStatuses) &&
        m_key->workflowItems.sameAs(key.workflowItems) && m_key->documents == key.documents)
        return m_value;
    m_key = std::move(key);
    m_value = editorProjection(in);
    return m_value;
}

} // namespace zidurez
