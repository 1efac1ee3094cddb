/*
 * Converts tags and assignees between JSON and their value classes. An assignee's fields are
 * listed once, in writeFields(), and the sink passed in decides what form they take; toJson() uses
 * it with a map sink.
 */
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

template <typename Sink>
void FocusAssignee::writeFields(Sink &out) const {
    out.text("id", m_id);
    out.text("name", m_name);
    out.text("email", m_email);
    if (m_avatar) out.text("avatar", *m_avatar);
}
// The template's body is visible only here, so each sink type used from elsewhere needs an
// instantiation in this list, or linking fails.
template void FocusAssignee::writeFields(jsonread::MapFields &) const;
template void FocusAssignee::writeFields(jsonread::TextFields &) const;

Json FocusAssignee::toJson() const {
    jsonread::MapFields out(kMapKeys);
    writeFields(out);
    return out.take();
}

} // namespace zidurez
