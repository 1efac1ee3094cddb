#pragma once

namespace zidurez {

class WorkspaceFrame;

// Makes the frame show the quick-open palette and the new-task form as its dialogs.
void installFrameForms(WorkspaceFrame *frame);

} // namespace zidurez
