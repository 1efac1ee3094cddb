/*
 * Finds or makes the canvas's two long-lived objects, each a direct child of its owner:
 * CanvasState under the workspace frame, CanvasGroupDrag under the object dragStateOwner picks.
 * The lookup goes by type, so later callers get the object the first one made. canvasDragUnderWay
 * joins the group drag with TaskDrag's.
 */
#include "app/presentation/canvas/canvas_state.h"

#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/presentation/task_tools/task_drag.h"
#include "app/ui/drag/drag_kit.h"

namespace zidurez {

CanvasState *CanvasState::of(WorkspaceFrame *frame)
{
    if (!frame) return nullptr;
    if (auto *found = frame->findChild<CanvasState *>(QString(), Qt::FindDirectChildrenOnly)) return found;
    return new CanvasState(frame);
}

QSet<QString> CanvasState::shownDocuments() const
{
    QSet<QString> shown = documentsOpened;
    shown.subtract(documentsCollapsed);
    return shown;
}

CanvasGroupDrag &CanvasGroupDrag::of(const QWidget *context)
{
    QObject *owner = dragStateOwner(context);
    if (auto *found = owner->findChild<CanvasGroupDrag *>(QString(), Qt::FindDirectChildrenOnly)) return *found;
    return *new CanvasGroupDrag(owner);
}

void CanvasGroupDrag::setActive(std::optional<TaskGroup> group)
{
    // Compared by id: a newer copy of the group already dragged is stored without a signal.
    const bool same = (!group && !m_active) || (group && m_active && group->id() == m_active->id());
    m_active = std::move(group);
    if (!same) emit activeChanged();
}

bool canvasDragUnderWay(const QWidget *context)
{
    return context && (TaskDrag::of(context).active().has_value() || CanvasGroupDrag::of(context).active().has_value());
}

} // namespace zidurez
