#pragma once

#include "app/core/json.h"
#include "app/models/focus_records.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zidurez {

// The fields of a task to create.
struct TaskDraft {
    QString title;
    std::optional<QString> description;
    std::optional<QString> urgency;
    QString status = QStringLiteral("pending");
    std::optional<QString> dueDate;
    std::optional<QString> groupId;
    std::optional<QString> sprintId;
    std::optional<QString> customStatusId;
    QStringList assigneeUserIds;
    // Display records of the same assignees, for the local copy of the new task only; never sent.
    std::vector<FocusAssignee> assignees;

    // The body of a creation: "title", "description", "urgency", "status" (absent ones as null),
    // then "customStatusId", "dueDate", "groupId", "sprintId" when present, then
    // "assigneeUserIds" when not empty.
    Json toJson() const;
};

// A change to an existing task: the changed keys of the task map and their new values, in the
// order given. Holds its own copy of the map.
class TaskPatch {
public:
    TaskPatch() : m_fields(Json::object()) {}
    // `fields` must be a JSON object; anything else gives an empty patch.
    explicit TaskPatch(Json fields) : m_fields(fields.is_object() ? std::move(fields) : Json::object()) {}

    const Json &fields() const { return m_fields; }
    bool isEmpty() const { return m_fields.empty(); }

private:
    Json m_fields;
};

} // namespace zidurez
