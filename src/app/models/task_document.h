/*
 * Holds a document as a value with private data, plus the bodies for creating one and for changing
 * its metadata. TaskDocument is read through accessors and replaced as a whole, by copying its
 * Fields, editing them and constructing a new one. DocumentPatch can be written to JSON and read
 * back, so a pending change can be stored or merged in that form. Its content text is not part of
 * a patch, which covers metadata alone.
 */
#pragma once

#include "app/core/json.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace zidurez {

// One rich-text document of the workspace with its organisation and state.
class TaskDocument {
public:
    // The open form of a document; the constructor takes it over without checking it.
    struct Fields {
        QString id;
        QString userId;
        QString title;
        QString content;
        qint64 contentRevision = 0;
        std::optional<QString> status;
        std::optional<QString> urgency;
        std::optional<QString> customStatusId;
        std::optional<QString> updatedAt;
        std::optional<QString> createdAt;
        // Look at this before trusting linkedGroupIds: while it is false, an empty list says
        // nothing about the groups. Anyone who fills the list by hand must set it to true, or
        // toJson leaves the links out.
        bool linkedGroupIdsKnown = false;
        QStringList linkedGroupIds;
        std::optional<QStringList> tagIds;
        std::optional<QStringList> linkedTaskIds;
        std::optional<bool> isFavorite;
        std::optional<bool> skipWorkflowCheck;
        std::optional<bool> isBlocked;
        std::optional<QString> blockingReason;
    };

    explicit TaskDocument(Fields f) : m_f(std::move(f)) {}

    static TaskDocument fromJson(const Json &map);
    // The document map; "linkedGroupIds" only when the group links are known.
    Json toJson() const;

    const QString &id() const { return m_f.id; }
    const QString &userId() const { return m_f.userId; }
    const QString &title() const { return m_f.title; }
    const QString &content() const { return m_f.content; }
    qint64 contentRevision() const { return m_f.contentRevision; }
    const std::optional<QString> &status() const { return m_f.status; }
    const std::optional<QString> &urgency() const { return m_f.urgency; }
    const std::optional<QString> &customStatusId() const { return m_f.customStatusId; }
    const std::optional<QString> &updatedAt() const { return m_f.updatedAt; }
    const std::optional<QString> &createdAt() const { return m_f.createdAt; }
    bool linkedGroupIdsKnown() const { return m_f.linkedGroupIdsKnown; }
    const QStringList &linkedGroupIds() const { return m_f.linkedGroupIds; }
    const std::optional<QStringList> &tagIds() const { return m_f.tagIds; }
    const std::optional<QStringList> &linkedTaskIds() const { return m_f.linkedTaskIds; }
    const std::optional<bool> &isFavorite() const { return m_f.isFavorite; }
    const std::optional<bool> &skipWorkflowCheck() const { return m_f.skipWorkflowCheck; }
    const std::optional<bool> &isBlocked() const { return m_f.isBlocked; }
    const std::optional<QString> &blockingReason() const { return m_f.blockingReason; }
    const Fields &fields() const { return m_f; }

    // Serializes both documents including their full content, so it is costly for long texts.
    // While linkedGroupIdsKnown is false on both sides, differing linkedGroupIds go unnoticed, as
    // toJson does not write them.
    friend bool operator==(const TaskDocument &a, const TaskDocument &b) {
        return jsonText(a.toJson()) == jsonText(b.toJson());
    }

private:
    Fields m_f;
};

// The body that creates a document.
struct DocumentDraft {
    // The plain fields are always sent, so title, status and urgency should be filled first; the
    // optionals are sent when set.
    QString title;
    QStringList linkedGroupIds;
    QStringList linkedTaskIds;
    QStringList tagIds;
    QString status;
    std::optional<QString> customStatusId;
    QString urgency;
    std::optional<bool> isFavorite;

    Json toJson() const;
};

// The metadata of a document that changes; none means unchanged.
struct DocumentPatch {
    // Asks to remove the custom status, which a none in customStatusId cannot express because that
    // means unchanged. When both are set, this flag wins.
    bool clearCustomStatus = false;
    std::optional<QString> title;
    std::optional<QString> status;
    std::optional<QString> customStatusId;
    std::optional<QString> urgency;
    // None leaves the links as they are, while an empty list is sent as [] and replaces them.
    std::optional<QStringList> linkedGroupIds;
    std::optional<QStringList> linkedTaskIds;
    std::optional<QStringList> tagIds;
    std::optional<bool> isFavorite;
    std::optional<bool> skipWorkflowCheck;
    std::optional<bool> isBlocked;
    std::optional<QString> blockingReason;

    // Reads a body written by toJson (or several merged): "customStatusId": null is a removal.
    static DocumentPatch fromJson(const Json &map);
    Json toJson() const;
    // Asks toJson, so a field added there is counted without a change here. A patch that only
    // clears the custom status is not empty, since it writes one key with null.
    bool isEmpty() const { return toJson().empty(); }
};

} // namespace zidurez
