/*
 * Finds or makes the objects that outlive a Flow page: the state of a workspace frame and the drag
 * flag of an engine context. Both lookups search only the owner's direct children and parent a new
 * object to that owner, so later calls find the same one and it dies with the owner. Changes are
 * announced by signals, save in resolveGroupIds(), which replaces ids silently.
 */
#include "app/presentation/flow/workflow_state.h"

#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/controller/zidurez_controller.h"

namespace zidurez {

WorkflowState *WorkflowState::of(WorkspaceFrame *frame)
{
    if (!frame) return nullptr;
    if (auto *found = frame->findChild<WorkflowState *>(QString(), Qt::FindDirectChildrenOnly)) return found;
    auto *state = new WorkflowState(frame);
    // Temporary group ids of the filter follow the server's ids once confirmed.
    if (ZidurezController *controller = frame->controller()) {
        // With `state` as the receiver, the connection ends when the state is destroyed.
        connect(controller, &ZidurezController::changed, state, [state, controller] { state->resolveGroupIds(*controller); });
    }
    return state;
}

void WorkflowState::toggleSelection(const WorkflowRef &ref)
{
    if (!selection.removeOne(ref)) selection.append(ref);
    emit changed();
}

bool WorkflowState::clearSelection()
{
    if (selection.isEmpty()) return false;
    selection.clear();
    emit changed();
    return true;
}

void WorkflowState::resolveGroupIds(const ZidurezController &controller)
{
    QSet<QString> resolved;
    // Being a set, two ids that resolve to the same group become one entry.
    for (const QString &id : std::as_const(groups)) resolved.insert(controller.resolveId(id));
    if (resolved != groups) groups = std::move(resolved);
}

WorkflowDragFlag *WorkflowDragFlag::of(AppContext *context)
{
    if (!context) return nullptr;
    if (auto *found = context->findChild<WorkflowDragFlag *>(QString(), Qt::FindDirectChildrenOnly)) return found;
    return new WorkflowDragFlag(context);
}

WorkflowDragFlag *WorkflowDragFlag::of(const QWidget *context) { return of(AppContext::of(context)); }

void WorkflowDragFlag::setActive(bool active)
{
    if (m_active == active) return;
    m_active = active;
    emit activeChanged(active);
}

} // namespace zidurez
