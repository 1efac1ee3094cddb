/*
 * Reads the signed-in account from JSON and writes it in two forms that differ only when there is
 * no creation time.
 */
#include "app/models/zidurez_user.h"

#include "app/core/errors.h"
#include "app/models/json_read.h"

namespace zidurez {

ZidurezUser ZidurezUser::fromJson(const Json &map) {
    // Checked before any key is read, so a list or null fails with this message.
    if (!map.is_object())
        throw FormatError(QStringLiteral("Usuario inválido"));
    ZidurezUser user;
    user.m_id = jsonread::requiredText(map, "id");
    user.m_name = jsonread::optionalText(map, "name").value_or(QString());
    user.m_email = jsonread::optionalText(map, "email").value_or(QString());
    user.m_createdAt = jsonread::nonEmptyText(map, "createdAt");
    return user;
}

Json ZidurezUser::toJson() const {
    Json out = Json::object();
    out["id"] = m_id;
    out["name"] = m_name;
    out["email"] = m_email;
    out["createdAt"] = m_createdAt ? Json(*m_createdAt) : Json();
    return out;
}

Json ZidurezUser::toStoredJson() const {
    Json out = Json::object();
    out["id"] = m_id;
    out["name"] = m_name;
    out["email"] = m_email;
    // Reading treats an absent key like null, so both written forms load as the same user.
    if (m_createdAt)
        out["createdAt"] = *m_createdAt;
    return out;
}

} // namespace zidurez
