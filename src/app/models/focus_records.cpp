#include "app/models/focus_records.h"

#include "app/models/json_read.h"

namespace zidurez {

using namespace jsonread;

FocusTag FocusTag::fromJson(const Json &map) {
    return FocusTag(requiredText(map, "id"), requiredText(map, "name"), requiredText(map, "color"),
                    optionalText(map, "userId"));
}

Json FocusTag::toJson() const {
    Json out = Json::object();
    out["id"] = m_id;
    out["name"] = m_name;
    out["color"] = m_color;
    if (m_userId) out["userId"] = *m_userId;
    return out;
}

FocusAssignee FocusAssignee::fromJson(const Json &map) {
    return FocusAssignee(requiredText(map, "id"), textOr(map, "name", QString()),
                         textOr(map, "email", QString()), optionalText(map, "avatar"));
}

Json FocusAssignee::toJson() const {
    Json out = Json::object();
    out["id"] = m_id;
    out["name"] = m_name;
    out["email"] = m_email;
    if (m_avatar) out["avatar"] = *m_avatar;
    return out;
}

} // namespace zidurez
