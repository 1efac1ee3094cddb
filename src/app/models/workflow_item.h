#pragma once

#include "app/core/json.h"

#include <QString>
#include <memory>
#include <optional>

namespace zidurez {

// The two sections of the Flow: "focus" (the default) and "watch".
class WorkflowSection {
public:
    static const QString &focus();
    static const QString &watch();
    // "watch" only for the exact text "watch"; "focus" for anything else. Never fails.
    static QString parse(const Json &value);
};

// One row of the user's Flow.
class WorkflowItem {
public:
    struct Fields {
        QString workflowType;
        QString id;
        QString title;
        std::optional<QString> groupId;
        std::optional<QString> groupTitle;
        std::optional<QString> sprintTitle;
        std::optional<QString> status;
        std::optional<QString> noteText;
        std::optional<QString> noteAuthor;
        std::optional<QString> noteCreatedAt;
        std::optional<QString> noteOriginKind;
        std::optional<QString> noteOriginChannel;
        QString section = QStringLiteral("focus");
    };

    explicit WorkflowItem(Fields f) : m_d(std::make_shared<const Fields>(std::move(f))) {}

    // Throws FormatError for a missing required text, an optional key of another type, or a
    // "noteCreationOrigin" that is neither an object nor null.
    static WorkflowItem fromJson(const Json &map);
    static bool hasSection(const Json &map);
    // The Flow item map. "noteCreationOrigin" only when there is an origin kind; a channel without a
    // kind is not written.
    Json toJson() const;

    WorkflowItem withPlacement(std::optional<QString> groupId, std::optional<QString> groupTitle,
                               std::optional<QString> sprintTitle) const;
    WorkflowItem withLive(std::optional<QString> status, QString title) const;
    WorkflowItem withNotePreview(std::optional<QString> noteText, std::optional<QString> noteAuthor,
                                 std::optional<QString> noteCreatedAt, std::optional<QString> noteOriginKind,
                                 std::optional<QString> noteOriginChannel) const;
    // The same item (sharing its data, see isSameAs) when the section does not change.
    WorkflowItem withSection(const QString &section) const;
    // Whether both values are the one item rather than equal copies.
    bool isSameAs(const WorkflowItem &other) const { return m_d == other.m_d; }

    const QString &workflowType() const { return m_d->workflowType; }
    const QString &id() const { return m_d->id; }
    const QString &title() const { return m_d->title; }
    const std::optional<QString> &groupId() const { return m_d->groupId; }
    const std::optional<QString> &groupTitle() const { return m_d->groupTitle; }
    const std::optional<QString> &sprintTitle() const { return m_d->sprintTitle; }
    const std::optional<QString> &status() const { return m_d->status; }
    const std::optional<QString> &noteText() const { return m_d->noteText; }
    const std::optional<QString> &noteAuthor() const { return m_d->noteAuthor; }
    const std::optional<QString> &noteCreatedAt() const { return m_d->noteCreatedAt; }
    const std::optional<QString> &noteOriginKind() const { return m_d->noteOriginKind; }
    const std::optional<QString> &noteOriginChannel() const { return m_d->noteOriginChannel; }
    const QString &section() const { return m_d->section; }
    const Fields &fields() const { return *m_d; }

    friend bool operator==(const WorkflowItem &a, const WorkflowItem &b) {
        return jsonText(a.toJson()) == jsonText(b.toJson());
    }

private:
    std::shared_ptr<const Fields> m_d;
};

} // namespace zidurez
