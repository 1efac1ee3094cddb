#pragma once

#include "app/core/json.h"
#include "app/models/focus_records.h"
#include "app/models/structure.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace zidurez {

// The calendar row of a task.
class CalendarItem {
public:
    struct Fields {
        QString id;
        QString userId;
        QString title;
        QString status = QStringLiteral("pending");
        std::optional<QString> dueDate;
        std::optional<QString> dueTime;
        std::optional<QString> dueTimeZone;
        std::optional<QString> groupId;
        std::optional<QString> sprintId;
        std::optional<QString> updatedAt;
        std::optional<QString> customStatusId;
        std::optional<CustomStatus> customStatus;
        std::optional<qint64> calendarDurationMinutes;
        QStringList assigneeUserIds;
        std::vector<FocusAssignee> assignees;
        QStringList tagIds;
        bool canEdit = false;
    };

    // The fields are shared between copies: a calendar list copied to change one row copies pointers.
    explicit CalendarItem(Fields f) : m_f(std::make_shared<const Fields>(std::move(f))) {}

    static CalendarItem fromJson(const Json &map);
    // Reads a row this program wrote, its assignees as they stand (see TaskItem::fromStoredJson).
    static CalendarItem fromStoredJson(const Json &map);
    // The calendar row map; "customStatusId" and "customStatus" (without its order) only when set.
    Json toJson() const;

    const QString &id() const { return m_f->id; }
    const QString &userId() const { return m_f->userId; }
    const QString &title() const { return m_f->title; }
    const QString &status() const { return m_f->status; }
    const std::optional<QString> &dueDate() const { return m_f->dueDate; }
    const std::optional<QString> &dueTime() const { return m_f->dueTime; }
    const std::optional<QString> &dueTimeZone() const { return m_f->dueTimeZone; }
    const std::optional<QString> &groupId() const { return m_f->groupId; }
    const std::optional<QString> &sprintId() const { return m_f->sprintId; }
    const std::optional<QString> &updatedAt() const { return m_f->updatedAt; }
    const std::optional<QString> &customStatusId() const { return m_f->customStatusId; }
    const std::optional<CustomStatus> &customStatus() const { return m_f->customStatus; }
    const std::optional<qint64> &calendarDurationMinutes() const { return m_f->calendarDurationMinutes; }
    const QStringList &assigneeUserIds() const { return m_f->assigneeUserIds; }
    const std::vector<FocusAssignee> &assignees() const { return m_f->assignees; }
    const QStringList &tagIds() const { return m_f->tagIds; }
    bool canEdit() const { return m_f->canEdit; }
    const Fields &fields() const { return *m_f; }

    friend bool operator==(const CalendarItem &a, const CalendarItem &b) {
        return a.m_f == b.m_f || jsonText(a.toJson()) == jsonText(b.toJson());
    }

private:
    static CalendarItem read(const Json &map, bool limitAssignees);

    std::shared_ptr<const Fields> m_f;
};

// The custom status a calendar row embeds, owned by the row's user when it names none.
std::optional<CustomStatus> calendarCustomStatus(const Json &rowMap);

} // namespace zidurez
