#pragma once

#include "app/core/clock.h"
#include "app/core/json.h"
#include "app/models/workflow_ref.h"
#include "app/state/controller/controller_services.h"
#include "app/ui/mv_ai_effect_source.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace zidurez {

// The short-lived marks of what an AI agent just changed, by text key. The controller marks a key
// while it merges an agent's change; the widget showing that element takes the mark the next time
// it builds and plays it once. A mark lives 8 s. Note previews that are not listed yet wait for up
// to 90 s, and so does the memory of tasks an agent created, so that their later arrival in the
// Flow is still credited to the agent. One per controller; it knows nothing of screens.
class AiEffectRegistry : public AiEffectsService, public MvAiEffectSource {
public:
    static constexpr Duration markLife = std::chrono::seconds(8);
    static constexpr Duration rememberLife = std::chrono::seconds(90);

    using Counts = std::pair<int, int>; // (completed, total)

    explicit AiEffectRegistry(Clock &clock) : m_clock(clock) {}

    // The keys the controller marks and the widgets take.
    static QString noteKey(const QString &noteId);
    static QString notePreviewKey(const QString &type, const QString &id);
    static QString focusNoteKey(const QString &type, const QString &id);
    static QString workflowKey(const QString &type, const QString &id);
    static QString subtaskProgressKey(const QString &taskId);

    void mark(const QString &key, AiEffectKind kind);
    std::optional<AiEffectKind> take(const QString &key) override;
    void unmark(const QString &key) override;
    bool isEmpty() const override { return m_pending.isEmpty(); }

    // Waits for the preview of a note created at `createdAt` (an ISO text); an unreadable time
    // waits for nothing.
    void defer(const QString &key, const std::optional<QString> &createdAt) override;
    // Marks the note effect once the preview of the deferred note shows; false when it is another
    // note (the wait goes on), nothing waits, or the wait outlived 90 s (it is dropped).
    bool markIfDeferred(const QString &key, const std::optional<QString> &createdAt);
    void noteAgentTask(const QString &taskId) override;
    // `origin`: "agent", "human" or none. People's changes are never marked.
    void markWorkflowChange(const QList<WorkflowRef> &previous, const QList<WorkflowRef> &next,
                            const std::optional<QString> &origin) override;
    // The refs that had to move for `previous` to become `next`: those off one longest increasing
    // run of old positions (n log n).
    static QList<WorkflowRef> movedRefs(const QList<WorkflowRef> &previous, const QList<WorkflowRef> &next);
    // True when an agent's update changed the task's completed-subtask count.
    bool markSubtaskProgress(const Json &task, const std::optional<Json> &origin,
                             std::optional<Counts> previousCounts);
    static std::optional<Counts> subtaskCounts(const Json &subtasks);
    static std::optional<QString> kindOf(const std::optional<Json> &origin);
    static std::optional<QString> creationKind(const Json &record);
    void clear() override;

    // The controller's side of the service.
    void mark(const QString &key, const QString &kind) override;
    void markNoteEffectIfDeferred(const QString &key, const QString &createdAt) override;
    void markSubtaskProgress(const Json &data, const std::optional<Json> &origin, std::optional<int> completed,
                             std::optional<int> total) override;
    MvAiEffectSource *source() override { return this; }

private:
    struct Pending {
        AiEffectKind kind;
        DateTime at;
    };
    struct Deferred {
        DateTime createdAt;
        DateTime at;
    };
    DateTime now() const { return m_clock.now(); }

    Clock &m_clock;
    QHash<QString, Pending> m_pending;
    QHash<QString, DateTime> m_agentTasks;
    QHash<QString, Deferred> m_deferred;
};

} // namespace zidurez
