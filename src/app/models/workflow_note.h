#pragma once

#include "app/core/json.h"

#include <QString>
#include <optional>

namespace zidurez {

// One note on a task, a document or a group, as the server sends it. Notes travel to the server as
// bodies of their own, so there is no writer for a whole note.
class WorkflowNote {
public:
    struct Fields {
        QString id;
        QString ownerId;
        QString authorUserId;
        QString resourceType;
        QString resourceId;
        QString content;
        std::optional<QString> createdAt;
        std::optional<QString> updatedAt;
        std::optional<QString> authorName;
        std::optional<QString> authorEmail;
        std::optional<QString> contentHtml;
        std::optional<QString> editedAt;
        QString originKind = QStringLiteral("human");
        std::optional<QString> originChannel;
        std::optional<QString> parentNoteId;
        std::optional<QString> parentAuthorUserId;
        std::optional<QString> deletedAt;

        bool operator==(const Fields &) const = default;
    };

    explicit WorkflowNote(Fields f) : m_f(std::move(f)) {}

    // Throws FormatError for a missing required text or an optional key of another type.
    static WorkflowNote fromJson(const Json &map);

    // Not given: keep. `content`, `editedAt`, `updatedAt` given as none also keep; `contentHtml`
    // given as none clears the rich form.
    struct Changes {
        std::optional<std::optional<QString>> content;
        std::optional<std::optional<QString>> contentHtml;
        std::optional<std::optional<QString>> editedAt;
        std::optional<std::optional<QString>> updatedAt;
    };
    WorkflowNote copyWith(const Changes &changes) const;

    bool isRich() const { return m_f.contentHtml && !m_f.contentHtml->isEmpty(); }
    // Edited when it says so, or when it was updated more than a second after it was created.
    bool edited() const;

    const QString &id() const { return m_f.id; }
    const QString &ownerId() const { return m_f.ownerId; }
    const QString &authorUserId() const { return m_f.authorUserId; }
    const QString &resourceType() const { return m_f.resourceType; }
    const QString &resourceId() const { return m_f.resourceId; }
    const QString &content() const { return m_f.content; }
    const std::optional<QString> &createdAt() const { return m_f.createdAt; }
    const std::optional<QString> &updatedAt() const { return m_f.updatedAt; }
    const std::optional<QString> &authorName() const { return m_f.authorName; }
    const std::optional<QString> &authorEmail() const { return m_f.authorEmail; }
    const std::optional<QString> &contentHtml() const { return m_f.contentHtml; }
    const std::optional<QString> &editedAt() const { return m_f.editedAt; }
    const QString &originKind() const { return m_f.originKind; }
    const std::optional<QString> &originChannel() const { return m_f.originChannel; }
    const std::optional<QString> &parentNoteId() const { return m_f.parentNoteId; }
    const std::optional<QString> &parentAuthorUserId() const { return m_f.parentAuthorUserId; }
    const std::optional<QString> &deletedAt() const { return m_f.deletedAt; }
    const Fields &fields() const { return m_f; }

private:
    Fields m_f;
};

} // namespace zidurez
