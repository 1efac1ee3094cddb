#pragma once

#include "app/editor/resource_editor.h"
#include "app/state/controller/zidurez_controller.h"

namespace zidurez {

// The controller's lists an editor projection is built from.
inline EditorProjectionInputs editorProjectionInputs(const ZidurezController &controller) {
    return EditorProjectionInputs{controller.tasks(),  controller.documents(),      controller.groups(),
                                  controller.sprints(), controller.customStatuses(), controller.workflowItems()};
}

} // namespace zidurez
