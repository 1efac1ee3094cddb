#pragma once

#include "app/core/date_time.h"
#include "app/core/json.h"
#include "app/l10n/localization.h"

#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zidurez {

// What a task signal says about its task.
class TaskSignalKind {
public:
    enum Value { needsReview, waitingReply, working, blocked, doneFyi };

    constexpr TaskSignalKind(Value v) : m_v(v) {}
    constexpr operator Value() const { return m_v; }

    // All kinds, in their fixed order.
    static const std::array<TaskSignalKind, 5> &values();
    // The kind whose wire value equals `value` exactly; none for anything else.
    static std::optional<TaskSignalKind> parse(const Json &value);

    QString wireValue() const;
    // The long and short labels in the current language.
    QString label() const;
    QString shortLabel() const;
    // The labels in the language of `localization`.
    QString labelOf(const Localization &localization) const;
    QString shortLabelOf(const Localization &localization) const;
    // "TaskSignalKind.<name>".
    QString toString() const;

private:
    const char *labelSource() const;
    const char *shortLabelSource() const;

    Value m_v;
};

class TaskSignal;

// How signals are gathered for display, in display order.
class TaskSignalGroup {
public:
    enum Value { needsYou, blocked, working, done };

    constexpr TaskSignalGroup(Value v) : m_v(v) {}
    constexpr operator Value() const { return m_v; }

    static const std::array<TaskSignalGroup, 4> &values();
    static TaskSignalGroup of(TaskSignalKind kind);
    // The kinds of the group, in kind order.
    std::vector<TaskSignalKind> kinds() const;
    QString label() const;
    QString labelOf(const Localization &localization) const;
    QString toString() const;

    // One (group, signals) pair per group that received a signal, in display order; each list keeps
    // the input order.
    static std::vector<std::pair<TaskSignalGroup, std::vector<TaskSignal>>> split(const std::vector<TaskSignal> &list);

private:
    const char *labelSource() const;

    Value m_v;
};

// A short status message an assistant (or a person) attaches to a task or one of its subtasks.
class TaskSignal {
public:
    struct Fields {
        QString id;
        QString taskId;
        QString message;
        QString sourceLabel;
        std::optional<QString> subtaskId;
        std::optional<QString> subtaskTitle;
        TaskSignalKind kind = TaskSignalKind::working;
        std::optional<QString> sourceUrl;
        QString createdBy = QStringLiteral("agent");
        std::optional<DateTime> expiresAt;
        std::optional<QString> createdAt;
        std::optional<QString> updatedAt;
    };

    explicit TaskSignal(Fields f) : m_d(std::make_shared<const Fields>(std::move(f))) {}

    // None for anything that is not a well-formed signal; never throws.
    static std::optional<TaskSignal> tryParse(const Json &value);
    Json toJson() const;

    // The id, "|" and the latest time the signal states.
    QString versionKey() const;
    // Expired from the expiry instant on; a signal without expiry never expires.
    bool isExpired(const DateTime &now) const;
    // The same signal when already bound to `subtaskId`; otherwise a copy bound to it.
    TaskSignal forSubtask(const std::optional<QString> &subtaskId) const;
    // The body of the operating-system notification for this signal.
    QString notificationBody(const std::optional<QString> &subtaskTitle = std::nullopt) const;
    bool isSameAs(const TaskSignal &other) const { return m_d == other.m_d; }

    const QString &id() const { return m_d->id; }
    const QString &taskId() const { return m_d->taskId; }
    const QString &message() const { return m_d->message; }
    const QString &sourceLabel() const { return m_d->sourceLabel; }
    const std::optional<QString> &subtaskId() const { return m_d->subtaskId; }
    const std::optional<QString> &subtaskTitle() const { return m_d->subtaskTitle; }
    TaskSignalKind kind() const { return m_d->kind; }
    const std::optional<QString> &sourceUrl() const { return m_d->sourceUrl; }
    const QString &createdBy() const { return m_d->createdBy; }
    const std::optional<DateTime> &expiresAt() const { return m_d->expiresAt; }
    const std::optional<QString> &createdAt() const { return m_d->createdAt; }
    const std::optional<QString> &updatedAt() const { return m_d->updatedAt; }
    const Fields &fields() const { return *m_d; }

    friend bool operator==(const TaskSignal &a, const TaskSignal &b) {
        return jsonText(a.toJson()) == jsonText(b.toJson());
    }

private:
    std::shared_ptr<const Fields> m_d;
};

} // namespace zidurez
