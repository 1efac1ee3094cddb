/*
 * Turns calendar rows into CalendarItem values and back. Both public readers go through read(),
 * which delegates the embedded status to calendarCustomStatus(), and toJson() writes a row in the
 * shape read() takes. The item holds its fields through a pointer to const, so they are filled in
 * completely before the constructor shares them.
 */
#include "app/models/calendar_item.h"

#include "app/models/json_read.h"
#include "app/models/task_item.h"

namespace zidurez {

using namespace jsonread;

std::optional<CustomStatus> calendarCustomStatus(const Json &rowMap) {
    const Json *embedded = objectIfObject(rowMap, "customStatus");
    if (!embedded) return std::nullopt;
    // All three texts are checked before any field is read, so a status lacking one is dropped as
    // a whole and the row goes on without it.
    for (const char *key : {"id", "name", "category"}) {
        const Json *v = find(*embedded, key);
        if (!v || !v->is_string()) return std::nullopt;
    }
    CustomStatus::Fields f;
    f.id = requiredText(*embedded, "id");
    f.name = requiredText(*embedded, "name");
    f.category = requiredText(*embedded, "category");
    // The status's own user wins, then the row's, and empty text is the last resort.
    if (auto owner = optionalText(*embedded, "userId")) f.userId = *owner;
    else f.userId = textOr(rowMap, "userId", QString());
    f.color = optionalText(*embedded, "color");
    f.icon = optionalText(*embedded, "icon");
    f.isDefault = trueOnly(*embedded, "isDefault");
    // A calendar row carries no order; toJson() writes none either, so the value plays no part in
    // comparing items.
    f.order = 0;
    return CustomStatus(std::move(f));
}

CalendarItem CalendarItem::fromJson(const Json &map) { return read(map, true); }

CalendarItem CalendarItem::fromStoredJson(const Json &map) { return read(map, false); }

// The flag reaches only readAssignees(); all other fields are read alike for both callers.
CalendarItem CalendarItem::read(const Json &map, bool limitAssignees) {
    Fields f;
    f.id = requiredText(map, "id");
    f.userId = requiredText(map, "userId");
    f.title = textOr(map, "title", QString());
    f.status = textOr(map, "status", QStringLiteral("pending"));
    f.dueDate = optionalText(map, "dueDate");
    f.dueTime = optionalText(map, "dueTime");
    f.dueTimeZone = optionalText(map, "dueTimeZone");
    f.updatedAt = optionalText(map, "updatedAt");
    f.groupId = optionalText(map, "groupId");
    f.sprintId = optionalText(map, "sprintId");
    f.calendarDurationMinutes = integerIfInteger(map, "calendarDurationMinutes");
    f.customStatusId = optionalText(map, "customStatusId");
    // The row's own id comes first, and the embedded one is only a fallback. It is taken without
    // the checks of calendarCustomStatus(), so {"customStatus": {"id": "s1"}} gives the id "s1"
    // while customStatus stays unset.
    if (!f.customStatusId) {
        if (const Json *embedded = objectIfObject(map, "customStatus")) f.customStatusId = optionalText(*embedded, "id");
    }
    f.customStatus = calendarCustomStatus(map);
    f.assigneeUserIds = readAssigneeUserIds(map);
    f.assignees = readAssignees(map, limitAssignees);
    // A row without a tag list gets an empty one, so the two cases look the same afterwards and
    // are both written as an empty array.
    f.tagIds = optionalIdList(map, "tagIds").value_or(QStringList());
    f.canEdit = trueOnly(map, "canEdit");
    return CalendarItem(std::move(f));
}

Json CalendarItem::toJson() const {
    Json out = Json::object();
    out["id"] = m_f->id;
    out["userId"] = m_f->userId;
    out["title"] = m_f->title;
    out["status"] = m_f->status;
    // Unset optional values of the row itself are written as null, which keeps their keys present;
    // only the two custom status keys below are left out.
    out["dueDate"] = textOrNull(m_f->dueDate);
    out["dueTime"] = textOrNull(m_f->dueTime);
    out["dueTimeZone"] = textOrNull(m_f->dueTimeZone);
    out["updatedAt"] = textOrNull(m_f->updatedAt);
    out["calendarDurationMinutes"] = intOrNull(m_f->calendarDurationMinutes);
    out["groupId"] = textOrNull(m_f->groupId);
    out["sprintId"] = textOrNull(m_f->sprintId);
    if (m_f->customStatusId) out["customStatusId"] = *m_f->customStatusId;
    if (m_f->customStatus) {
        const CustomStatus &s = *m_f->customStatus;
        Json status = Json::object();
        status["id"] = s.id();
        status["userId"] = s.userId();
        status["name"] = s.name();
        status["category"] = s.category();
        status["color"] = textOrNull(s.color());
        status["icon"] = textOrNull(s.icon());
        status["isDefault"] = s.isDefault();
        out["customStatus"] = std::move(status);
    }
    out["assigneeUserIds"] = textList(m_f->assigneeUserIds);
    Json assignees = Json::array();
    for (const auto &a : m_f->assignees) assignees.push_back(a.toJson());
    out["assignees"] = std::move(assignees);
    out["tagIds"] = textList(m_f->tagIds);
    out["canEdit"] = m_f->canEdit;
    return out;
}

} // namespace zidurez
