#pragma once

#include "app/presentation/task_tools/task_context_menu.h"

namespace zidurez {

class WorkspaceFrame;

// The task menu of a row or card that a frame shows: open the task's group board, open the task,
// and, as the window is when the menu opens, open it in a tab (wide windows only) or in a window of
// its own. Without a frame the menu keeps only the actions on the task itself.
TaskContextMenuRegion::Fields frameTaskMenuFields(WorkspaceFrame *frame, ZidurezController *controller);

} // namespace zidurez
