#pragma once

#include "app/core/json.h"
#include "app/core/serial_chain.h"
#include "app/core/shared_completion.h"
#include "app/models/recurrence_rule.h"
#include "app/state/task_tools/task_tool_holder.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zidurez {

// Edits the repeat rule of one task: a change shows at once, is kept as a "task-recurrence" form
// draft and is then queued as a task write; changes go out strictly in the order they were made.
class TaskRecurrenceController : public TaskToolHolder {
    Q_OBJECT
public:
    TaskRecurrenceController(ZidurezController *controller, QString taskId, QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<RecurrenceRule> &recurrence() const { return m_recurrence; }

    // The task exists, its repeat rule is known and it may be edited here.
    bool canEdit() const;

    QCoro::Task<bool> load();
    // None stops the task repeating. True when the change was queued (or, without a server,
    // written) and the holder is still current.
    QCoro::Task<bool> enqueue(std::optional<RecurrenceRule> rule);

protected:
    void controllerChanged() override;

private:
    static QCoro::Task<> _storeDraft(Guard g, QString taskId, Json draft, SharedCompletion<bool> stored);
    static QCoro::Task<bool> _write(Guard g, SharedCompletion<bool> stored, Json draft, QString ownerId);

    bool m_loading = false;
    bool m_loaded = false;
    std::optional<QString> m_error;
    std::optional<RecurrenceRule> m_recurrence;
    SerialChain m_writeChain;
};

} // namespace zidurez
