/*
 * Turns JSON maps into groups, canvas columns, sprints and custom statuses and back, and builds
 * the bodies that create or change groups and sprints. A fromJson reads its keys through the
 * jsonread helpers into a Fields record, or straight into constructor arguments for a column, and
 * the matching toJson writes them out again. The full records mostly write an unset optional as
 * null, while drafts and patches leave the key out. The header's operator== compares the text of
 * toJson, so what is written here also decides when two values count as equal.
 */
#include "app/models/structure.h"

#include "app/models/json_read.h"

namespace zidurez {

using namespace jsonread;

// Reads "id" and "userId" as required texts and falls back to an empty title; the other keys are
// optional or have a default. A key added here needs its line in toJson too, or it is lost on a
// round trip and ignored by operator==.
TaskGroup TaskGroup::fromJson(const Json &map) {
    Fields f;
    f.id = requiredText(map, "id");
    f.userId = requiredText(map, "userId");
    f.title = textOr(map, "title", QString());
    f.color = optionalText(map, "color");
    f.description = optionalText(map, "description");
    f.updatedAt = optionalText(map, "updatedAt");
    f.urgency = optionalText(map, "urgency");
    f.status = optionalText(map, "status");
    f.customStatusId = optionalText(map, "customStatusId");
    f.completedAt = optionalText(map, "completedAt");
    f.dueDate = optionalText(map, "dueDate");
    f.archiveStatus = optionalText(map, "archiveStatus");
    f.columnIndex = optionalIntegerPart(map, "columnIndex");
    f.positionInColumn = optionalIntegerPart(map, "positionInColumn");
    f.completed = optionalBool(map, "completed");
    f.archived = optionalBool(map, "archived");
    f.focusSubcategoriesEnabled = optionalBool(map, "focusSubcategoriesEnabled");
    f.advancedPermissions = boolIfBool(map, "advancedPermissions");
    f.sharedWithMe = trueOnly(map, "sharedWithMe");
    // Without an "owner" key the field stays none, and toJson then writes null for it.
    if (const Json *owner = find(map, "owner")) f.owner = ShareOwner::tryParse(*owner);
    // Only the three known words are kept. With "sharedVia": "team" the field stays none, so
    // toJson writes null and the unknown word does not survive a round trip.
    if (auto via = textIfText(map, "sharedVia")) {
        if (*via == QLatin1String("group") || *via == QLatin1String("sprint") || *via == QLatin1String("task"))
            f.sharedVia = via;
    }
    // None and an empty list are different results: toJson leaves the key out for the first and
    // writes [] for the second.
    f.taskIds = idListIfList(map, "taskIds");
    return TaskGroup(std::move(f));
}

Json TaskGroup::toJson() const {
    // 22 is the number of keys written below when every optional one is present; keep it in step
    // when a key is added.
    Json out = objectWithRoom(22);
    out["id"] = m_f.id;
    out["userId"] = m_f.userId;
    // These three keys are left out when unset, unlike the optionals below, which become null. A
    // reader can thus tell "not stated" from a stated value.
    if (m_f.taskIds) out["taskIds"] = textList(*m_f.taskIds);
    if (m_f.focusSubcategoriesEnabled) out["focusSubcategoriesEnabled"] = *m_f.focusSubcategoriesEnabled;
    if (m_f.advancedPermissions) out["advancedPermissions"] = *m_f.advancedPermissions;
    out["updatedAt"] = textOrNull(m_f.updatedAt);
    out["title"] = m_f.title;
    out["urgency"] = textOrNull(m_f.urgency);
    out["status"] = textOrNull(m_f.status);
    out["customStatusId"] = textOrNull(m_f.customStatusId);
    out["completed"] = boolOrNull(m_f.completed);
    out["completedAt"] = textOrNull(m_f.completedAt);
    out["archived"] = boolOrNull(m_f.archived);
    out["archiveStatus"] = textOrNull(m_f.archiveStatus);
    out["dueDate"] = textOrNull(m_f.dueDate);
    out["color"] = textOrNull(m_f.color);
    out["description"] = textOrNull(m_f.description);
    out["columnIndex"] = intOrNull(m_f.columnIndex);
    out["positionInColumn"] = intOrNull(m_f.positionInColumn);
    out["sharedWithMe"] = m_f.sharedWithMe;
    out["owner"] = m_f.owner ? m_f.owner->toJson() : Json(nullptr);
    out["sharedVia"] = textOrNull(m_f.sharedVia);
    return out;
}

// Copies the whole record and replaces just the arguments that hold a value, so the fields that
// have no parameter are carried over as they are.
TaskGroup TaskGroup::copyWith(std::optional<bool> advancedPermissions, std::optional<qint64> columnIndex,
                              std::optional<qint64> positionInColumn, std::optional<QStringList> taskIds) const {
    Fields f = m_f;
    // The tests ask whether a value was given, not what it is: a given false, column 0 or empty
    // task list is applied. For example, copyWith(std::nullopt, 2, 0) moves the group to column 2,
    // position 0 and leaves its permissions and tasks alone.
    if (advancedPermissions) f.advancedPermissions = advancedPermissions;
    if (columnIndex) f.columnIndex = columnIndex;
    if (positionInColumn) f.positionInColumn = positionInColumn;
    if (taskIds) f.taskIds = std::move(taskIds);
    return TaskGroup(std::move(f));
}

// Unlike a group's "columnIndex", the "index" of a column is required, since m_index has no state
// for "unknown".
CanvasColumn CanvasColumn::fromJson(const Json &map) {
    return CanvasColumn(requiredText(map, "id"), textOr(map, "title", QString()),
                        requiredIntegerPart(map, "index"), optionalText(map, "description"));
}

Json CanvasColumn::toJson() const {
    Json out = Json::object();
    out["id"] = m_id;
    out["index"] = m_index;
    out["title"] = m_title;
    out["description"] = textOrNull(m_description);
    return out;
}

// Needs "id" and "groupId"; "userId" is optional here, though a group requires it. "sharedVia" is
// taken as any text, without the check against known words that a group makes.
Sprint Sprint::fromJson(const Json &map) {
    Fields f;
    f.id = requiredText(map, "id");
    f.groupId = requiredText(map, "groupId");
    f.name = textOr(map, "name", QString());
    f.icon = optionalText(map, "icon");
    f.userId = optionalText(map, "userId");
    f.updatedAt = optionalText(map, "updatedAt");
    f.urgency = optionalText(map, "urgency");
    f.status = optionalText(map, "status");
    f.customStatusId = optionalText(map, "customStatusId");
    f.completedAt = optionalText(map, "completedAt");
    f.sharedVia = optionalText(map, "sharedVia");
    f.order = optionalIntegerPart(map, "order");
    f.sharedWithMe = trueOnly(map, "sharedWithMe");
    return Sprint(std::move(f));
}

// Writes all 13 keys each time, with null for an unset optional, so the set of keys does not
// depend on the sprint.
Json Sprint::toJson() const {
    Json out = Json::object();
    out["id"] = m_f.id;
    out["groupId"] = m_f.groupId;
    out["name"] = m_f.name;
    out["icon"] = textOrNull(m_f.icon);
    out["order"] = intOrNull(m_f.order);
    out["userId"] = textOrNull(m_f.userId);
    out["updatedAt"] = textOrNull(m_f.updatedAt);
    out["urgency"] = textOrNull(m_f.urgency);
    out["status"] = textOrNull(m_f.status);
    out["customStatusId"] = textOrNull(m_f.customStatusId);
    out["completedAt"] = textOrNull(m_f.completedAt);
    out["sharedWithMe"] = m_f.sharedWithMe;
    out["sharedVia"] = textOrNull(m_f.sharedVia);
    return out;
}

// Repeats the 13 keys of toJson in another sequence, so a new field has to be added to both
// methods. The order of the assignments is the point of this method; do not sort them to match
// toJson.
Json Sprint::toSnapshotJson() const {
    Json out = Json::object();
    out["id"] = m_f.id;
    out["groupId"] = m_f.groupId;
    out["sharedWithMe"] = m_f.sharedWithMe;
    out["sharedVia"] = textOrNull(m_f.sharedVia);
    out["userId"] = textOrNull(m_f.userId);
    out["updatedAt"] = textOrNull(m_f.updatedAt);
    out["name"] = m_f.name;
    out["urgency"] = textOrNull(m_f.urgency);
    out["status"] = textOrNull(m_f.status);
    out["customStatusId"] = textOrNull(m_f.customStatusId);
    out["completedAt"] = textOrNull(m_f.completedAt);
    out["icon"] = textOrNull(m_f.icon);
    out["order"] = intOrNull(m_f.order);
    return out;
}

CustomStatus CustomStatus::fromJson(const Json &map) {
    Fields f;
    f.id = requiredText(map, "id");
    f.userId = requiredText(map, "userId");
    f.name = requiredText(map, "name");
    f.category = requiredText(map, "category");
    f.color = optionalText(map, "color");
    f.icon = optionalText(map, "icon");
    f.isDefault = trueOnly(map, "isDefault");
    // A status without an "order" gets 0, and toJson writes that 0 back, so a missing order and an
    // explicit 0 compare equal afterwards.
    f.order = optionalIntegerPart(map, "order").value_or(0);
    return CustomStatus(std::move(f));
}

Json CustomStatus::toJson() const {
    Json out = Json::object();
    out["id"] = m_f.id;
    out["userId"] = m_f.userId;
    out["name"] = m_f.name;
    out["category"] = m_f.category;
    out["isDefault"] = m_f.isDefault;
    out["color"] = textOrNull(m_f.color);
    out["icon"] = textOrNull(m_f.icon);
    out["order"] = m_f.order;
    return out;
}

// The title and column are sent even when left at their defaults; the optional keys appear only
// when set, never as null.
Json GroupDraft::toJson() const {
    Json out = Json::object();
    out["title"] = title;
    out["columnIndex"] = columnIndex;
    if (positionInColumn) out["positionInColumn"] = *positionInColumn;
    if (description) out["description"] = *description;
    if (color) out["color"] = *color;
    return out;
}

// Each set field becomes one key, so a patch with nothing set gives an empty object. An empty
// description that is set is still sent as an empty text, which differs from leaving it unset.
Json GroupPatch::toJson() const {
    Json out = Json::object();
    if (title) out["title"] = *title;
    if (description) out["description"] = *description;
    if (color) out["color"] = *color;
    if (focusSubcategoriesEnabled) out["focusSubcategoriesEnabled"] = *focusSubcategoriesEnabled;
    return out;
}

// The caller supplies the id of the new sprint; the draft itself does not hold one.
Json SprintDraft::toJson(const QString &clientId) const {
    Json out = Json::object();
    out["id"] = clientId;
    out["groupId"] = groupId;
    out["name"] = name;
    return out;
}

Json SprintPatch::toJson() const {
    Json out = Json::object();
    if (name) out["name"] = *name;
    if (icon) out["icon"] = *icon;
    return out;
}

} // namespace zidurez
