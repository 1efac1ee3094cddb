/*
 * Builds the JSON body that creates a task, with null for an absent description or urgency and no
 * key at all for the other unset fields.
 */
#include "app/models/task_draft.h"

namespace zidurez {

namespace {

Json draftTextOrNull(const std::optional<QString> &value) {
    return value ? Json(*value) : Json();
}

} // namespace

Json TaskDraft::toJson() const {
    Json out = Json::object();
    out["title"] = title;
    out["description"] = draftTextOrNull(description);
    out["urgency"] = draftTextOrNull(urgency);
    out["status"] = status;
    if (customStatusId)
        out["customStatusId"] = *customStatusId;
    if (dueDate)
        out["dueDate"] = *dueDate;
    if (groupId)
        out["groupId"] = *groupId;
    if (sprintId)
        out["sprintId"] = *sprintId;
    // An empty list leaves the key out, and the display records in `assignees` are not read here.
    if (!assigneeUserIds.isEmpty()) {
        Json ids = Json::array();
        for (const QString &id : assigneeUserIds)
            ids.push_back(id);
        out["assigneeUserIds"] = std::move(ids);
    }
    return out;
}

} // namespace zidurez
