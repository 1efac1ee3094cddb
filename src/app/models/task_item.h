#pragma once

#include "app/core/date_time.h"
#include "app/core/json.h"
#include "app/models/focus_records.h"
#include "app/models/recurrence_rule.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace zidurez {

// One entry of a task's checklist.
class Subtask {
public:
    struct Fields {
        QString id;
        QString title;
        QString status = QStringLiteral("pending");
        std::optional<QString> parentTaskId;
        std::optional<QString> description;
        std::optional<QString> urgency;
        std::optional<QString> dueDate;
        Json order; // null, or the number as written (integer or fraction)
    };

    explicit Subtask(Fields f) : m_f(std::move(f)) {}

    // Throws FormatError for a missing or non-text "id" and for a wrong-typed value under any key.
    static Subtask fromJson(const Json &map);
    // {"id", "title", "status"}, then "parentTaskId", "description", "urgency", "dueDate", "order"
    // each only when set.
    Json toJson() const;
    // The most keys that map has.
    static constexpr std::size_t kMapKeys = 8;
    // Writes the map's keys into `fields` (jsonread::MapFields, or TextFields for its text).
    template <typename Sink>
    void writeFields(Sink &fields) const;

    const QString &id() const { return m_f.id; }
    const QString &title() const { return m_f.title; }
    const QString &status() const { return m_f.status; }
    const std::optional<QString> &parentTaskId() const { return m_f.parentTaskId; }
    const std::optional<QString> &description() const { return m_f.description; }
    const std::optional<QString> &urgency() const { return m_f.urgency; }
    const std::optional<QString> &dueDate() const { return m_f.dueDate; }
    const Json &order() const { return m_f.order; }
    const Fields &fields() const { return m_f; }

    friend bool operator==(const Subtask &a, const Subtask &b) {
        return jsonText(a.toJson()) == jsonText(b.toJson());
    }

private:
    Fields m_f;
};

// One task, as the server, the snapshot and the task windows describe it. The task map (toJson) is
// the one form in which a task is changed: write the map, change keys, read it back.
class TaskItem {
public:
    struct Fields {
        QString id;
        QString userId;
        QString title;
        QString status = QStringLiteral("pending");
        std::optional<QString> customStatusId;
        std::optional<QString> groupId;
        std::optional<QString> sprintId;
        std::optional<QString> description;
        std::optional<QString> content;
        std::optional<QString> urgency;
        std::optional<QString> dueDate;
        std::optional<QString> dueTime;
        std::optional<QString> dueTimeZone;
        std::optional<QString> updatedAt;
        std::optional<QString> recurrenceNextAt;
        std::optional<QString> completedAt;
        std::optional<qint64> calendarDurationMinutes;
        std::optional<RecurrenceRule> recurrence;
        bool recurrenceKnown = false;
        bool dueDateKnown = false;
        std::optional<std::vector<Json>> recurrenceHistory; // string-keyed maps, carried unchanged
        Json timerElapsed;                                   // null or a number (milliseconds)
        std::optional<std::vector<Subtask>> subtasks;        // none: the map carried no checklist
        bool isBlocked = false;
        std::optional<QString> blockingReason;
        QStringList assigneeUserIds;
        std::vector<FocusAssignee> assignees;
        QStringList tagIds;
        bool tagIdsKnown = false;
        bool stateCapabilitiesEnabled = false;
        std::optional<QStringList> allowedStatuses;
        bool sharedWithMe = false;
        std::optional<QString> sharedVia;
        Json lifecycleCapabilities; // null or an object, carried unchanged
    };

    // A task never changes once made, so copies share one set of fields.
    explicit TaskItem(Fields f) : m_f(std::make_shared<const Fields>(std::move(f))) {}

    // Reads the task map. Throws FormatError when "id" or "userId" is not text, or when a strictly
    // typed key holds a value of another type.
    static TaskItem fromJson(const Json &map);
    // Reads a task map this program wrote (the snapshot): its assignees are the ones that were
    // shown, already limited when the server's map asked for it, so they are taken as they stand.
    // Limiting them again by the stored id list would drop those a server map without an id list
    // kept, and the task would read back other than it was shown.
    static TaskItem fromStoredJson(const Json &map);
    // The task map, keys in their fixed order.
    Json toJson() const;
    // The most keys that map has.
    static constexpr std::size_t kMapKeys = 33;
    // Writes the task map's keys into `fields` (jsonread::MapFields, or TextFields for its text).
    template <typename Sink>
    void writeFields(Sink &fields) const;

    // Whether the task may move to `status` with `customStatusId`.
    bool allows(const QString &status, const std::optional<QString> &customStatusId) const;

    const QString &id() const { return m_f->id; }
    const QString &userId() const { return m_f->userId; }
    const QString &title() const { return m_f->title; }
    const QString &status() const { return m_f->status; }
    const std::optional<QString> &customStatusId() const { return m_f->customStatusId; }
    const std::optional<QString> &groupId() const { return m_f->groupId; }
    const std::optional<QString> &sprintId() const { return m_f->sprintId; }
    const std::optional<QString> &description() const { return m_f->description; }
    const std::optional<QString> &content() const { return m_f->content; }
    const std::optional<QString> &urgency() const { return m_f->urgency; }
    const std::optional<QString> &dueDate() const { return m_f->dueDate; }
    const std::optional<QString> &dueTime() const { return m_f->dueTime; }
    const std::optional<QString> &dueTimeZone() const { return m_f->dueTimeZone; }
    const std::optional<QString> &updatedAt() const { return m_f->updatedAt; }
    const std::optional<QString> &recurrenceNextAt() const { return m_f->recurrenceNextAt; }
    const std::optional<QString> &completedAt() const { return m_f->completedAt; }
    const std::optional<qint64> &calendarDurationMinutes() const { return m_f->calendarDurationMinutes; }
    const std::optional<RecurrenceRule> &recurrence() const { return m_f->recurrence; }
    bool recurrenceKnown() const { return m_f->recurrenceKnown; }
    bool dueDateKnown() const { return m_f->dueDateKnown; }
    const std::optional<std::vector<Json>> &recurrenceHistory() const { return m_f->recurrenceHistory; }
    const Json &timerElapsed() const { return m_f->timerElapsed; }
    const std::optional<std::vector<Subtask>> &subtasks() const { return m_f->subtasks; }
    bool isBlocked() const { return m_f->isBlocked; }
    const std::optional<QString> &blockingReason() const { return m_f->blockingReason; }
    const QStringList &assigneeUserIds() const { return m_f->assigneeUserIds; }
    const std::vector<FocusAssignee> &assignees() const { return m_f->assignees; }
    const QStringList &tagIds() const { return m_f->tagIds; }
    bool tagIdsKnown() const { return m_f->tagIdsKnown; }
    bool stateCapabilitiesEnabled() const { return m_f->stateCapabilitiesEnabled; }
    const std::optional<QStringList> &allowedStatuses() const { return m_f->allowedStatuses; }
    bool sharedWithMe() const { return m_f->sharedWithMe; }
    const std::optional<QString> &sharedVia() const { return m_f->sharedVia; }
    const Json &lifecycleCapabilities() const { return m_f->lifecycleCapabilities; }
    const Fields &fields() const { return *m_f; }

    friend bool operator==(const TaskItem &a, const TaskItem &b) {
        return a.m_f == b.m_f || jsonText(a.toJson()) == jsonText(b.toJson());
    }

private:
    static TaskItem read(const Json &map, bool limitAssignees);

    std::shared_ptr<const Fields> m_f;
};

// The assignees a task or calendar map states: "assignees" objects then "assignee", deduplicated by
// id (a later one replaces the values and keeps the first position), limited to "assigneeUserIds"
// when that is a list and `limitToIdList` holds.
std::vector<FocusAssignee> readAssignees(const Json &map, bool limitToIdList = true);
// The assignee user ids a task or calendar map states ("assigneeUserIds", else "assigneeUserId").
QStringList readAssigneeUserIds(const Json &map);
// A list of non-empty, pairwise distinct texts.
bool validTagIds(const Json &value);

// The completion time a task map states: only for status "completed", from "completedAt" or
// "completion"."at" (non-empty text); null otherwise.
std::optional<QString> taskCompletedAt(const Json &taskMap);
// The task map with its completion time brought in line with its status.
Json stampTaskCompletion(const Json &taskMap, const DateTime &now, const QString &previousStatus);
// Milliseconds since the epoch of `first` (or of `fallback` when `first` is none); 0 when unparsable.
qint64 quickOpenEditedAt(const std::optional<QString> &first, const std::optional<QString> &fallback);

} // namespace zidurez
