/*
 * Holds a share and its owner as value types that are filled once, through a constructor or from
 * JSON, and then only read. The invitation keeps its data in one plain struct, which fromJson
 * fills field by field and hands over whole. Both types compare by the text of their JSON, so
 * whatever toJson writes or leaves out also defines equality.
 */
#pragma once

#include "app/core/json.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace zidurez {

// The owner of a shared group or of a share.
class ShareOwner {
public:
    // Not explicit and with defaults after the first argument, so a lone QString converts to an
    // owner with just an id.
    ShareOwner(QString id, std::optional<QString> name = std::nullopt,
               std::optional<QString> email = std::nullopt, std::optional<QString> avatar = std::nullopt)
        : m_id(std::move(id)), m_name(std::move(name)), m_email(std::move(email)),
          m_avatar(std::move(avatar)) {}

    // None unless `value` is an object with a text "id"; then "name", "email", "avatar" are optional
    // text and a present value of another type throws.
    static std::optional<ShareOwner> tryParse(const Json &value);
    // {"id", "name", "email", "avatar"}, none as null.
    Json toJson() const;

    const QString &id() const { return m_id; }
    const std::optional<QString> &name() const { return m_name; }
    const std::optional<QString> &email() const { return m_email; }
    const std::optional<QString> &avatar() const { return m_avatar; }

    friend bool operator==(const ShareOwner &a, const ShareOwner &b) {
        return jsonText(a.toJson()) == jsonText(b.toJson());
    }

private:
    QString m_id;
    std::optional<QString> m_name, m_email, m_avatar;
};

// One share of a resource with one person.
class ShareInvitation {
public:
    // To change a held invitation, copy this struct from fields(), edit it and build a new
    // ShareInvitation. The defaults for status and role match the fallbacks in fromJson; keep the
    // two in step.
    struct Fields {
        QString id;
        QString ownerId;
        QString granteeEmail;
        QString resourceType;
        QString resourceId;
        QString status = QStringLiteral("pending");
        QString role = QStringLiteral("viewer");
        std::optional<QString> granteeUserId;
        std::optional<QString> resourceTitle;
        std::optional<QString> updatedAt;
        std::optional<ShareOwner> owner;
        bool viewOwnTasksOnly = false;
        bool editOwnTasksOnly = false;
        // Three states: true, false and not given. toJson writes the key for the first two only.
        std::optional<bool> createTasks;
        // From JSON this is "all", "selected" or none; the constructor takes any text unchecked.
        std::optional<QString> sprintScopeMode;
        QStringList sprintIds;
    };

    explicit ShareInvitation(Fields f) : m_f(std::move(f)) {}

    static ShareInvitation fromJson(const Json &map);
    Json toJson() const;

    // The getters that return references point into this object, so they must not outlive it.
    const QString &id() const { return m_f.id; }
    const QString &ownerId() const { return m_f.ownerId; }
    const QString &granteeEmail() const { return m_f.granteeEmail; }
    const QString &resourceType() const { return m_f.resourceType; }
    const QString &resourceId() const { return m_f.resourceId; }
    const QString &status() const { return m_f.status; }
    const QString &role() const { return m_f.role; }
    const std::optional<QString> &granteeUserId() const { return m_f.granteeUserId; }
    const std::optional<QString> &resourceTitle() const { return m_f.resourceTitle; }
    const std::optional<QString> &updatedAt() const { return m_f.updatedAt; }
    const std::optional<ShareOwner> &owner() const { return m_f.owner; }
    bool viewOwnTasksOnly() const { return m_f.viewOwnTasksOnly; }
    bool editOwnTasksOnly() const { return m_f.editOwnTasksOnly; }
    const std::optional<bool> &createTasks() const { return m_f.createTasks; }
    const std::optional<QString> &sprintScopeMode() const { return m_f.sprintScopeMode; }
    const QStringList &sprintIds() const { return m_f.sprintIds; }
    const Fields &fields() const { return m_f; }

    bool isPending() const { return m_f.status == QLatin1String("pending"); }

    // A new field must be added to toJson too, or two invitations that differ only there compare
    // equal.
    friend bool operator==(const ShareInvitation &a, const ShareInvitation &b) {
        return jsonText(a.toJson()) == jsonText(b.toJson());
    }

private:
    Fields m_f;
};

} // namespace zidurez
