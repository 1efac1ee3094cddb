/*
 * Ties a task tool to one task and to the controller session that was running at construction,
 * whose key is compared again on each query. The controller is held weakly, so it may go away
 * first.
 */
#include "app/state/task_tools/task_tool_holder.h"

#include "app/state/controller/zidurez_controller.h"

namespace zidurez {

TaskToolHolder::TaskToolHolder(ZidurezController *controller, QString taskId, QObject *parent)
    : QObject(parent), m_controller(controller), m_taskId(std::move(taskId)),
      m_sessionKey(controller ? controller->sessionKey() : QString()) {
    // A null controller is accepted: the key stays empty, nothing is connected and current()
    // answers false.
    if (controller)
        m_listening = connect(controller, &ZidurezController::changed, this, [this] {
            if (!m_disposed)
                controllerChanged();
        });
}

// Cut here because the lambda reads m_disposed, while QObject's own destructor would disconnect
// only after the members are gone.
TaskToolHolder::~TaskToolHolder() { disconnect(m_listening); }

bool TaskToolHolder::current() const {
    return !m_disposed && m_controller && !m_controller->disposed() && m_controller->sessionKey() == m_sessionKey &&
           m_controller->user().has_value();
}

std::optional<TaskItem> TaskToolHolder::task() const {
    if (!current())
        return std::nullopt;
    for (const TaskItem &t : m_controller->tasks()) {
        if (t.id() == m_taskId)
            return t;
    }
    return std::nullopt;
}

bool TaskToolHolder::taskWindow() const { return m_controller && m_controller->isTaskWindow(); }

void TaskToolHolder::dispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    disconnect(m_listening);
}

void TaskToolHolder::notifyListeners() {
    if (!m_disposed)
        emit changed();
}

} // namespace zidurez
