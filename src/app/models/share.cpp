/*
 * Reads share records from JSON and writes them back. An invitation needs its identifying texts,
 * while the other fields fall back to a default or to none, and a nested owner goes through
 * ShareOwner's own parse. Writing gives most missing values as null but leaves out the two
 * optional permission parts when they are unset, and equality in the header compares this written
 * form.
 */
#include "app/models/share.h"

#include "app/models/json_read.h"

namespace zidurez {

using namespace jsonread;

std::optional<ShareOwner> ShareOwner::tryParse(const Json &value) {
    if (!value.is_object()) return std::nullopt;
    const Json *id = find(value, "id");
    if (!id || !id->is_string()) return std::nullopt;
    return ShareOwner(toText(*id), optionalText(value, "name"), optionalText(value, "email"),
                      optionalText(value, "avatar"));
}

Json ShareOwner::toJson() const {
    Json out = Json::object();
    out["id"] = m_id;
    out["name"] = textOrNull(m_name);
    out["email"] = textOrNull(m_email);
    out["avatar"] = textOrNull(m_avatar);
    return out;
}

ShareInvitation ShareInvitation::fromJson(const Json &map) {
    Fields f;
    f.id = requiredText(map, "id");
    f.ownerId = requiredText(map, "ownerId");
    f.granteeEmail = textOr(map, "granteeEmail", QString());
    f.resourceType = requiredText(map, "resourceType");
    f.resourceId = requiredText(map, "resourceId");
    f.status = textOr(map, "status", QStringLiteral("pending"));
    f.role = textOr(map, "role", QStringLiteral("viewer"));
    f.granteeUserId = optionalText(map, "granteeUserId");
    f.resourceTitle = optionalText(map, "resourceTitle");
    f.updatedAt = optionalText(map, "updatedAt");
    // An owner without a usable "id" leaves the field empty and does not reject the invitation.
    if (const Json *owner = find(map, "owner")) f.owner = ShareOwner::tryParse(*owner);
    f.viewOwnTasksOnly = trueOnly(map, "viewOwnTasksOnly");
    f.editOwnTasksOnly = trueOnly(map, "editOwnTasksOnly");
    f.createTasks = boolIfBool(map, "createTasks");
    if (const Json *scope = objectIfObject(map, "sprintScope")) {
        const Json *mode = find(*scope, "mode");
        if (mode && mode->is_string()) {
            const auto &m = mode->get_ref<const std::string &>();
            // Another mode text leaves the mode unset, and the ids below are still read.
            if (m == "all" || m == "selected") f.sprintScopeMode = toQString(m);
        }
        if (const Json *ids = find(*scope, "sprintIds")) f.sprintIds = textElements(*ids);
    }
    return ShareInvitation(std::move(f));
}

Json ShareInvitation::toJson() const {
    Json out = Json::object();
    out["id"] = m_f.id;
    out["ownerId"] = m_f.ownerId;
    out["granteeEmail"] = m_f.granteeEmail;
    out["granteeUserId"] = textOrNull(m_f.granteeUserId);
    out["resourceType"] = m_f.resourceType;
    out["resourceId"] = m_f.resourceId;
    out["resourceTitle"] = textOrNull(m_f.resourceTitle);
    out["status"] = m_f.status;
    out["role"] = m_f.role;
    out["updatedAt"] = textOrNull(m_f.updatedAt);
    out["owner"] = m_f.owner ? m_f.owner->toJson() : Json(nullptr);
    out["viewOwnTasksOnly"] = m_f.viewOwnTasksOnly;
    out["editOwnTasksOnly"] = m_f.editOwnTasksOnly;
    // Left out, not written as null, so an unset value stays distinct from false.
    if (m_f.createTasks) out["createTasks"] = *m_f.createTasks;
    // The mode decides whether the scope is written at all: ids held without a mode do not appear
    // in the output, and so do not count in operator== either.
    if (m_f.sprintScopeMode) {
        Json scope = Json::object();
        scope["mode"] = *m_f.sprintScopeMode;
        scope["sprintIds"] = textList(m_f.sprintIds);
        out["sprintScope"] = std::move(scope);
    }
    return out;
}

} // namespace zidurez
