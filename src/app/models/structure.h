/*
 * Declares the value types behind the home canvas (groups, columns, sprints, custom statuses) and
 * the small bodies that create or change groups and sprints. The value types keep their data
 * private and offer no setters: a value comes from fromJson or a constructor, is read through
 * accessors, and is changed by building another one. Their operator== compares the serialized text
 * of both sides, so equality follows what toJson writes. Drafts and patches are open structs that
 * the caller fills in and then turns into JSON.
 */
#pragma once

#include "app/core/json.h"
#include "app/models/share.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace zidurez {

// A group: one card of the home canvas.
class TaskGroup {
public:
    // The open form of a group, filled step by step and then moved into the constructor. An
    // optional that is none means the value was not given, which is kept apart from an empty text,
    // false or 0.
    struct Fields {
        QString id;
        QString userId;
        QString title;
        std::optional<QString> color;
        std::optional<QString> description;
        std::optional<QString> updatedAt;
        std::optional<QString> urgency;
        std::optional<QString> status;
        std::optional<QString> customStatusId;
        std::optional<QString> completedAt;
        std::optional<QString> dueDate;
        std::optional<QString> archiveStatus;
        std::optional<QString> sharedVia; // "group", "sprint" or "task"
        // Three states: true, false and not given. Test has_value() or compare with a value; a
        // bare if on the optional is also true when it holds false.
        std::optional<bool> completed;
        std::optional<bool> archived;
        std::optional<bool> focusSubcategoriesEnabled;
        std::optional<bool> advancedPermissions;
        // Place on the canvas: the column, then the position inside it. Either can be none, so
        // check before using it as a number.
        std::optional<qint64> columnIndex;
        std::optional<qint64> positionInColumn;
        // A plain bool: a group whose JSON does not state it counts as not shared.
        bool sharedWithMe = false;
        std::optional<ShareOwner> owner;
        // None means the task list was not given; an empty list means the group is stated to have
        // no tasks.
        std::optional<QStringList> taskIds;
    };

    // Takes the record as it is, without any check; the sharedVia filter, for example, is applied
    // only in fromJson.
    explicit TaskGroup(Fields f) : m_f(std::move(f)) {}

    static TaskGroup fromJson(const Json &map);
    Json toJson() const;
    // A copy with the given values; none keeps the current value, so a field cannot be cleared here.
    TaskGroup copyWith(std::optional<bool> advancedPermissions = std::nullopt,
                       std::optional<qint64> columnIndex = std::nullopt,
                       std::optional<qint64> positionInColumn = std::nullopt,
                       std::optional<QStringList> taskIds = std::nullopt) const;

    // The accessors return references into this object, so they must not outlive it; copy the
    // value when the group may be a temporary.
    const QString &id() const { return m_f.id; }
    const QString &userId() const { return m_f.userId; }
    const QString &title() const { return m_f.title; }
    const std::optional<QString> &color() const { return m_f.color; }
    const std::optional<QString> &description() const { return m_f.description; }
    const std::optional<QString> &updatedAt() const { return m_f.updatedAt; }
    const std::optional<QString> &urgency() const { return m_f.urgency; }
    const std::optional<QString> &status() const { return m_f.status; }
    const std::optional<QString> &customStatusId() const { return m_f.customStatusId; }
    const std::optional<QString> &completedAt() const { return m_f.completedAt; }
    const std::optional<QString> &dueDate() const { return m_f.dueDate; }
    const std::optional<QString> &archiveStatus() const { return m_f.archiveStatus; }
    const std::optional<QString> &sharedVia() const { return m_f.sharedVia; }
    const std::optional<bool> &completed() const { return m_f.completed; }
    const std::optional<bool> &archived() const { return m_f.archived; }
    const std::optional<bool> &focusSubcategoriesEnabled() const { return m_f.focusSubcategoriesEnabled; }
    const std::optional<bool> &advancedPermissions() const { return m_f.advancedPermissions; }
    const std::optional<qint64> &columnIndex() const { return m_f.columnIndex; }
    const std::optional<qint64> &positionInColumn() const { return m_f.positionInColumn; }
    bool sharedWithMe() const { return m_f.sharedWithMe; }
    const std::optional<ShareOwner> &owner() const { return m_f.owner; }
    const std::optional<QStringList> &taskIds() const { return m_f.taskIds; }
    // The whole record, for changes copyWith has no parameter for: copy it, edit the copy and
    // build a new TaskGroup from it. This is also the way to clear an optional field.
    const Fields &fields() const { return m_f; }

    // Builds and compares two JSON texts on each call, which costs far more than comparing ids;
    // keep that in mind in loops over many groups.
    friend bool operator==(const TaskGroup &a, const TaskGroup &b) {
        return jsonText(a.toJson()) == jsonText(b.toJson());
    }

private:
    Fields m_f;
};

// A column of the home canvas.
class CanvasColumn {
public:
    // The index comes before the description here, while toJson writes the description last as
    // well but puts the index before the title.
    CanvasColumn(QString id, QString title, qint64 index, std::optional<QString> description = std::nullopt)
        : m_id(std::move(id)), m_title(std::move(title)), m_index(index), m_description(std::move(description)) {}

    // Requires "id" and "index"; a missing title becomes empty and a missing description none.
    static CanvasColumn fromJson(const Json &map);
    // {"id", "index", "title", "description"}.
    Json toJson() const;

    const QString &id() const { return m_id; }
    const QString &title() const { return m_title; }
    qint64 index() const { return m_index; }
    const std::optional<QString> &description() const { return m_description; }

    // Covers all four members, so two columns with the same id but another title or index are
    // different.
    friend bool operator==(const CanvasColumn &a, const CanvasColumn &b) {
        return jsonText(a.toJson()) == jsonText(b.toJson());
    }

private:
    QString m_id, m_title;
    // Has no default, so a column cannot be built without an index.
    qint64 m_index;
    std::optional<QString> m_description;
};

// A sprint inside a group.
class Sprint {
public:
    // The open form of a sprint. The id, its group's id and the name are plain texts; the
    // optionals keep "not given" apart from an empty text or 0.
    struct Fields {
        QString id;
        QString groupId;
        QString name;
        std::optional<QString> icon;
        std::optional<QString> userId;
        std::optional<QString> updatedAt;
        std::optional<QString> urgency;
        std::optional<QString> status;
        std::optional<QString> customStatusId;
        std::optional<QString> completedAt;
        // Holds whatever text was read, so code that branches on it needs a case for unknown
        // words.
        std::optional<QString> sharedVia;
        // None when the sprint has no stated order, so sorting has to decide where such sprints
        // go.
        std::optional<qint64> order;
        bool sharedWithMe = false;
    };

    // Performs no check; a caller that fills Fields by hand is responsible for a usable id and
    // groupId.
    explicit Sprint(Fields f) : m_f(std::move(f)) {}

    static Sprint fromJson(const Json &map);
    // "id", "groupId", "name", "icon", "order", "userId", "updatedAt", "urgency", "status",
    // "customStatusId", "completedAt", "sharedWithMe", "sharedVia".
    Json toJson() const;
    // The same keys in the snapshot's order.
    Json toSnapshotJson() const;

    const QString &id() const { return m_f.id; }
    const QString &groupId() const { return m_f.groupId; }
    const QString &name() const { return m_f.name; }
    const std::optional<QString> &icon() const { return m_f.icon; }
    const std::optional<QString> &userId() const { return m_f.userId; }
    const std::optional<QString> &updatedAt() const { return m_f.updatedAt; }
    const std::optional<QString> &urgency() const { return m_f.urgency; }
    const std::optional<QString> &status() const { return m_f.status; }
    const std::optional<QString> &customStatusId() const { return m_f.customStatusId; }
    const std::optional<QString> &completedAt() const { return m_f.completedAt; }
    const std::optional<QString> &sharedVia() const { return m_f.sharedVia; }
    const std::optional<qint64> &order() const { return m_f.order; }
    bool sharedWithMe() const { return m_f.sharedWithMe; }
    // Sprint has no copyWith: to change one, copy this record, edit the copy and construct a new
    // Sprint.
    const Fields &fields() const { return m_f; }

    // Uses toJson, not toSnapshotJson; since both write the same values, the choice does not
    // affect the result.
    friend bool operator==(const Sprint &a, const Sprint &b) {
        return jsonText(a.toJson()) == jsonText(b.toJson());
    }

private:
    Fields m_f;
};

// One of the owner's custom statuses, refining a built-in state.
class CustomStatus {
public:
    // Name and category are plain texts and required when read from JSON; color and icon may be
    // none and are then written as null.
    struct Fields {
        QString id;
        QString userId;
        QString name;
        // Kept as free text: neither the constructor nor fromJson compares it with a list of known
        // categories.
        QString category;
        bool isDefault = false;
        std::optional<QString> color;
        std::optional<QString> icon;
        // Not optional, unlike a sprint's order: a status without one gets 0, so several statuses
        // can share the same number.
        qint64 order = 0;
    };

    explicit CustomStatus(Fields f) : m_f(std::move(f)) {}

    static CustomStatus fromJson(const Json &map);
    // {"id", "userId", "name", "category", "isDefault", "color", "icon", "order"}.
    Json toJson() const;

    const QString &id() const { return m_f.id; }
    const QString &userId() const { return m_f.userId; }
    const QString &name() const { return m_f.name; }
    const QString &category() const { return m_f.category; }
    bool isDefault() const { return m_f.isDefault; }
    const std::optional<QString> &color() const { return m_f.color; }
    const std::optional<QString> &icon() const { return m_f.icon; }
    qint64 order() const { return m_f.order; }
    const Fields &fields() const { return m_f; }

    // Includes color, icon and order, so a status that was only moved or recoloured is no longer
    // equal to its former value.
    friend bool operator==(const CustomStatus &a, const CustomStatus &b) {
        return jsonText(a.toJson()) == jsonText(b.toJson());
    }

private:
    Fields m_f;
};

// The body that creates a group.
struct GroupDraft {
    // Always sent, so a draft that does not set it asks for column 0.
    qint64 columnIndex = 0;
    // When none, the key is left out and the body states no position.
    std::optional<qint64> positionInColumn;
    QString title;
    std::optional<QString> description;
    std::optional<QString> color;

    // "title", "columnIndex", then "positionInColumn", "description", "color" when set.
    Json toJson() const;
};

// The fields of a group that change; none means unchanged.
struct GroupPatch {
    // A patch can set a text, including an empty one, but has no way to send null.
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> color;
    // Set to false it is sent as false; only none leaves it out.
    std::optional<bool> focusSubcategoriesEnabled;

    // Gives an empty object when nothing is set.
    Json toJson() const;
};

// The body that creates a sprint.
struct SprintDraft {
    // Has no default beyond an empty text and is written without a check, so fill it before
    // calling toJson.
    QString groupId;
    QString name;

    // {"id": clientId, "groupId", "name"}.
    Json toJson(const QString &clientId) const;
};

// The fields of a sprint that change; none means unchanged.
struct SprintPatch {
    // Name and icon are independent: setting one sends that key alone.
    std::optional<QString> name;
    std::optional<QString> icon;

    Json toJson() const;
};

} // namespace zidurez
