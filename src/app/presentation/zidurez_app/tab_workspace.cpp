/*
 * Adapts the engine's controller to the narrow interface the tabs read, and builds a navigator on
 * top of it. The calls forward to the controller when made and nothing is cached, so the
 * controller must outlive this object.
 */
#include "app/presentation/zidurez_app/tab_workspace.h"

#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/state/controller/zidurez_controller.h"

namespace zidurez {

ControllerTabWorkspace::ControllerTabWorkspace(ZidurezController &controller, QObject *parent)
    : TabWorkspace(parent), m_controller(controller) {
    // Signal to signal: listeners of the workspace hear of a controller change without knowing the
    // controller.
    connect(&m_controller, &ZidurezController::changed, this, &TabWorkspace::changed);
}

std::optional<QString> ControllerTabWorkspace::userId() const {
    const std::optional<ZidurezUser> &user = m_controller.user();
    return user ? std::optional<QString>(user->id()) : std::nullopt;
}

bool ControllerTabWorkspace::isReady() const { return m_controller.phase() == ZidurezPhase::ready; }
qint64 ControllerTabWorkspace::sessionEpoch() const { return m_controller.sessionEpoch(); }
const std::vector<TaskItem> &ControllerTabWorkspace::tasks() const { return m_controller.tasks().items(); }
const std::vector<TaskDocument> &ControllerTabWorkspace::documents() const { return m_controller.documents().items(); }
const std::vector<TaskGroup> &ControllerTabWorkspace::groups() const { return m_controller.groups().items(); }
QString ControllerTabWorkspace::resolveId(const QString &id) const { return m_controller.resolveTaskId(id); }
bool ControllerTabWorkspace::isCreatePending(const QString &id) const { return m_controller.isCreatePending(id); }

WorkspaceTabNavigator::WorkspaceTabNavigator(QWidget *frame, ZidurezController &controller, TabFrameHost &host,
                                             std::shared_ptr<WorkspaceTabsStore> store)
    : WorkspaceTabNavigator(frame, *new ControllerTabWorkspace(controller), host, std::move(store)) {
    // The adapter is created without a parent because this object is not yet constructed when the
    // delegated constructor's arguments are evaluated. Parenting it here hands over ownership, so
    // it is deleted with the navigator.
    m_workspace.setParent(this);
}

} // namespace zidurez
