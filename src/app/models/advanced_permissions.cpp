/*
 * Reads the sharing members and permission state of a group from JSON and writes them back. The
 * state's fromJson() calls the member's for the entries of its list, and the two toJson() methods
 * mirror that nesting. Equality of both classes compares the text of toJson(), so a field left out
 * of a writer would also stop counting in comparisons.
 */
#include "app/models/advanced_permissions.h"

#include "app/models/json_read.h"

namespace zidurez {

using namespace jsonread;

SimpleShareMember SimpleShareMember::fromJson(const Json &map) {
    Fields f;
    const Json *key = find(map, "key");
    // The key ends up as text whatever its JSON type: missing or null gives the text "null", and
    // the number 7 gives "7". A null key is therefore written back by toJson() as a string, not as
    // a JSON null.
    if (!key || key->is_null()) f.key = QStringLiteral("null");
    else if (key->is_string()) f.key = toText(*key);
    else f.key = toQString(jsonText(*key));
    f.kind = textOr(map, "kind", QStringLiteral("member"));
    f.email = textOr(map, "email", QString());
    f.userId = optionalText(map, "userId");
    f.name = optionalText(map, "name");
    f.currentRole = textOr(map, "currentRole", QStringLiteral("viewer"));
    f.before = textOr(map, "before", QString());
    f.after = textOr(map, "after", QString());
    f.widens = trueOnly(map, "widens");
    return SimpleShareMember(std::move(f));
}

Json SimpleShareMember::toJson() const {
    Json out = Json::object();
    out["key"] = m_f.key;
    out["kind"] = m_f.kind;
    out["email"] = m_f.email;
    if (m_f.userId) out["userId"] = *m_f.userId;
    if (m_f.name) out["name"] = *m_f.name;
    out["currentRole"] = m_f.currentRole;
    out["before"] = m_f.before;
    out["after"] = m_f.after;
    out["widens"] = m_f.widens;
    return out;
}

QString SimpleShareMember::label() const {
    // A missing name and one made only of spaces take the same path, since both trim to empty
    // text.
    const QString trimmed = m_f.name.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? m_f.email : trimmed;
}

std::optional<AdvancedPermissionsState> AdvancedPermissionsState::fromJson(const Json &value, const QString &groupId) {
    if (!value.is_object()) return std::nullopt;
    Fields f;
    f.groupId = textOr(value, "groupId", groupId);
    f.enabled = trueOnly(value, "enabled");
    f.frozen = trueOnly(value, "frozen");
    f.editable = trueOnly(value, "editable");
    f.isOwner = trueOnly(value, "isOwner");
    f.canEnable = trueOnly(value, "canEnable");
    if (const Json *simple = objectIfObject(value, "simple")) {
        // The list stays unset unless "simple" is an object holding an array; an empty array gives
        // a list that is set but empty.
        if (const Json *members = find(*simple, "members"); members && members->is_array()) {
            std::vector<SimpleShareMember> list;
            // Entries that are not objects are skipped, so the list can be shorter than the array.
            for (const auto &e : *members)
                if (e.is_object()) list.push_back(SimpleShareMember::fromJson(e));
            f.simpleMembers = std::move(list);
        }
    }
    return AdvancedPermissionsState(std::move(f));
}

Json AdvancedPermissionsState::toJson() const {
    Json out = Json::object();
    out["groupId"] = m_f.groupId;
    out["enabled"] = m_f.enabled;
    out["frozen"] = m_f.frozen;
    out["editable"] = m_f.editable;
    out["isOwner"] = m_f.isOwner;
    out["canEnable"] = m_f.canEnable;
    // Keeps unset apart from empty: an unset list writes no "simple" key, an empty one writes
    // {"members": []}.
    if (m_f.simpleMembers) {
        Json members = Json::array();
        for (const auto &m : *m_f.simpleMembers) members.push_back(m.toJson());
        Json simple = Json::object();
        simple["members"] = std::move(members);
        out["simple"] = std::move(simple);
    }
    return out;
}

} // namespace zidurez
