#pragma once

#include "app/core/json.h"

#include <QString>
#include <optional>

namespace zidurez {

// The signed-in account. Immutable.
class ZidurezUser {
public:
    ZidurezUser() = default;
    ZidurezUser(QString id, QString name, QString email, std::optional<QString> createdAt = {})
        : m_id(std::move(id)), m_name(std::move(name)), m_email(std::move(email)),
          m_createdAt(std::move(createdAt)) {}

    // "id" must be text; "name" and "email" text or null (null gives the empty text);
    // "createdAt" is kept only when it is non-empty text. Throws FormatError otherwise.
    static ZidurezUser fromJson(const Json &map);
    // {"id", "name", "email", "createdAt"}; "createdAt" is null when absent.
    Json toJson() const;
    // {"id", "name", "email"} and "createdAt" only when present: the stored-session form.
    Json toStoredJson() const;

    const QString &id() const { return m_id; }
    const QString &name() const { return m_name; }
    const QString &email() const { return m_email; }
    const std::optional<QString> &createdAt() const { return m_createdAt; }

    friend bool operator==(const ZidurezUser &a, const ZidurezUser &b) {
        return a.m_id == b.m_id && a.m_name == b.m_name && a.m_email == b.m_email &&
               a.m_createdAt == b.m_createdAt;
    }

private:
    QString m_id;
    QString m_name;
    QString m_email;
    std::optional<QString> m_createdAt;
};

} // namespace zidurez
