#pragma once

#include "app/core/json.h"

#include <QString>
#include <optional>

namespace zidurez {

// A tag that tasks and documents carry.
class FocusTag {
public:
    FocusTag(QString id, QString name, QString color, std::optional<QString> userId = std::nullopt)
        : m_id(std::move(id)), m_name(std::move(name)), m_color(std::move(color)),
          m_userId(std::move(userId)) {}

    // "id", "name", "color" required text; "userId" optional text.
    static FocusTag fromJson(const Json &map);
    // {"id", "name", "color"} and "userId" only when set.
    Json toJson() const;

    const QString &id() const { return m_id; }
    const QString &name() const { return m_name; }
    const QString &color() const { return m_color; }
    const std::optional<QString> &userId() const { return m_userId; }

    friend bool operator==(const FocusTag &a, const FocusTag &b) {
        return jsonText(a.toJson()) == jsonText(b.toJson());
    }

private:
    QString m_id, m_name, m_color;
    std::optional<QString> m_userId;
};

// A person a task can be assigned to.
class FocusAssignee {
public:
    FocusAssignee(QString id, QString name = {}, QString email = {},
                  std::optional<QString> avatar = std::nullopt)
        : m_id(std::move(id)), m_name(std::move(name)), m_email(std::move(email)),
          m_avatar(std::move(avatar)) {}

    // "id" required text; "name", "email" optional text (none gives ""); "avatar" optional text.
    static FocusAssignee fromJson(const Json &map);
    // {"id", "name", "email"} and "avatar" only when set.
    Json toJson() const;
    // The most keys that map has.
    static constexpr std::size_t kMapKeys = 4;
    // Writes that map's keys into `fields` (jsonread::MapFields, or TextFields for its text).
    template <typename Sink>
    void writeFields(Sink &fields) const;

    const QString &id() const { return m_id; }
    const QString &name() const { return m_name; }
    const QString &email() const { return m_email; }
    const std::optional<QString> &avatar() const { return m_avatar; }

    friend bool operator==(const FocusAssignee &a, const FocusAssignee &b) {
        return jsonText(a.toJson()) == jsonText(b.toJson());
    }

private:
    QString m_id, m_name, m_email;
    std::optional<QString> m_avatar;
};

} // namespace zidurez
