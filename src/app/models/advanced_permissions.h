#pragma once

#include "app/core/json.h"

#include <QString>
#include <optional>
#include <vector>

namespace zidurez {

// One person in the simple-sharing preview of a group.
class SimpleShareMember {
public:
    struct Fields {
        QString key;
        QString kind = QStringLiteral("member");
        QString email;
        std::optional<QString> userId;
        std::optional<QString> name;
        QString currentRole = QStringLiteral("viewer");
        QString before;
        QString after;
        bool widens = false;
    };

    explicit SimpleShareMember(Fields f) : m_f(std::move(f)) {}

    static SimpleShareMember fromJson(const Json &map);
    // "key", "kind", "email", then "userId" and "name" when set, "currentRole", "before", "after", "widens".
    Json toJson() const;
    // The trimmed name when it is not empty, else the e-mail.
    QString label() const;

    const QString &key() const { return m_f.key; }
    const QString &kind() const { return m_f.kind; }
    const QString &email() const { return m_f.email; }
    const std::optional<QString> &userId() const { return m_f.userId; }
    const std::optional<QString> &name() const { return m_f.name; }
    const QString &currentRole() const { return m_f.currentRole; }
    const QString &before() const { return m_f.before; }
    const QString &after() const { return m_f.after; }
    bool widens() const { return m_f.widens; }
    const Fields &fields() const { return m_f; }

    friend bool operator==(const SimpleShareMember &a, const SimpleShareMember &b) {
        return jsonText(a.toJson()) == jsonText(b.toJson());
    }

private:
    Fields m_f;
};

// The advanced-permission state of one group, with its simple-sharing preview.
class AdvancedPermissionsState {
public:
    struct Fields {
        QString groupId;
        bool enabled = false;
        bool frozen = false;
        bool editable = false;
        bool isOwner = false;
        bool canEnable = false;
        std::optional<std::vector<SimpleShareMember>> simpleMembers;
    };

    explicit AdvancedPermissionsState(Fields f) : m_f(std::move(f)) {}

    // None unless `value` is an object; `groupId` fills the group when the reply names none.
    static std::optional<AdvancedPermissionsState> fromJson(const Json &value, const QString &groupId);
    Json toJson() const;

    const QString &groupId() const { return m_f.groupId; }
    bool enabled() const { return m_f.enabled; }
    bool frozen() const { return m_f.frozen; }
    bool editable() const { return m_f.editable; }
    bool isOwner() const { return m_f.isOwner; }
    bool canEnable() const { return m_f.canEnable; }
    const std::optional<std::vector<SimpleShareMember>> &simpleMembers() const { return m_f.simpleMembers; }
    const Fields &fields() const { return m_f; }

    friend bool operator==(const AdvancedPermissionsState &a, const AdvancedPermissionsState &b) {
        return jsonText(a.toJson()) == jsonText(b.toJson());
    }

private:
    Fields m_f;
};

} // namespace zidurez
