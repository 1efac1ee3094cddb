/*
 * Fills the task menu's callbacks so that they act on the tabs of the frame that shows the row.
 * The callbacks hold a guarded pointer, so one that outlives its frame does nothing.
 */
#include "app/presentation/zidurez_app/frame_task_menu.h"

#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/controller/zidurez_controller.h"

namespace zidurez {

TaskContextMenuRegion::Fields frameTaskMenuFields(WorkspaceFrame *frame, ZidurezController *controller)
{
    TaskContextMenuRegion::Fields fields;
    fields.controller = controller;
    if (!frame) return fields;
    QPointer<WorkspaceFrame> host(frame);
    fields.onOpenFocus = [host](const QString &groupId) {
        if (host) host->tabs().openFocus(groupId);
    };
    fields.onOpenTask = [host](const TaskItem &task) {
        if (host) host->tabs().openTask(task);
    };
    fields.resolve = [host](TaskContextMenuRegion::Fields &into, const TaskItem &task) {
        // Both fields are written on each call, so actions left from an earlier call are cleared
        // once the frame is gone.
        into.onOpenInTab = host ? host->tabs().taskTabAction(task) : std::function<void()>();
        into.onOpenInWindow = host ? host->tabs().taskWindowAction(task) : std::function<void()>();
    };
    return fields;
}

} // namespace zidurez
