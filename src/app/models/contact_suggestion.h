#pragma once

#include "app/core/json.h"

#include <QHash>
#include <QString>
#include <optional>

namespace zidurez {

// A person from the user's address book, offered while typing an e-mail address.
class ContactSuggestion {
public:
    ContactSuggestion(std::optional<QString> id, QString name, QString email,
                      std::optional<QString> avatarUrl = std::nullopt)
        : m_id(std::move(id)), m_name(std::move(name)), m_email(std::move(email)), m_avatarUrl(std::move(avatarUrl)) {}

    // Throws FormatError "Contacto sin correo" when the e-mail is missing, not text or blank.
    static ContactSuggestion fromJson(const Json &map);
    // {"id", "name", "email", "avatarUrl"}.
    Json toJson() const;
    // One or two upper-case letters from the name (or the e-mail's local part), or "?".
    QString initials() const;
    // "ContactSuggestion(<email>)".
    QString toString() const;

    const std::optional<QString> &id() const { return m_id; }
    const QString &name() const { return m_name; }
    const QString &email() const { return m_email; }
    const std::optional<QString> &avatarUrl() const { return m_avatarUrl; }

    friend bool operator==(const ContactSuggestion &a, const ContactSuggestion &b) {
        return a.m_id == b.m_id && a.m_name == b.m_name && a.m_email == b.m_email && a.m_avatarUrl == b.m_avatarUrl;
    }
    friend size_t qHash(const ContactSuggestion &c, size_t seed = 0) {
        return qHashMulti(seed, c.m_id.has_value(), c.m_id.value_or(QString()), c.m_name, c.m_email,
                          c.m_avatarUrl.has_value(), c.m_avatarUrl.value_or(QString()));
    }

private:
    std::optional<QString> m_id;
    QString m_name, m_email;
    std::optional<QString> m_avatarUrl;
};

// Whether `text`, without surrounding whitespace, looks like an address that can be invited.
bool isValidContactEmail(const QString &text);

} // namespace zidurez
