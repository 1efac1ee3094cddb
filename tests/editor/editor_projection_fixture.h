#pragma once

// An editor projection over records written as the server's rows: {"tasks": [...], "documents":
// [...], "taskGroups": [...], "sprints": [...]} (each list optional). What is offered first is
// what was edited last: the rows' "updatedAt".

#include "app/editor/resource_editor.h"

#include <vector>

namespace zidurez::test {

inline EditorProjection projectionOf(const Json &rows) {
    const auto list = [&rows](const char *key) {
        const auto found = rows.find(key);
        return found != rows.end() && found->is_array() ? *found : Json::array();
    };
    const auto owned = [](Json row) {
        if (!row.contains("userId")) row["userId"] = "u1";
        return row;
    };
    std::vector<TaskItem> tasks;
    for (const Json &row : list("tasks")) {
        Json task = owned(row);
        if (!task.contains("status")) task["status"] = "pending";
        tasks.push_back(TaskItem::fromJson(task));
    }
    std::vector<TaskDocument> documents;
    for (const Json &row : list("documents")) documents.push_back(TaskDocument::fromJson(owned(row)));
    std::vector<TaskGroup> groups;
    for (const Json &row : list("taskGroups")) groups.push_back(TaskGroup::fromJson(owned(row)));
    std::vector<Sprint> sprints;
    for (const Json &row : list("sprints")) sprints.push_back(Sprint::fromJson(owned(row)));
    EditorProjectionInputs in;
    in.tasks = std::move(tasks);
    in.documents = std::move(documents);
    in.groups = std::move(groups);
    in.sprints = std::move(sprints);
    return editorProjection(in);
}

} // namespace zidurez::test
