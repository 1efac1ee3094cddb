#pragma once

// The focus board as the page of the workspace frame's focus view: the frame answers what the board
// asks of its host.

class QWidget;

namespace zidurez {

class WorkspaceFrame;

// The page for view 2; null without a controller.
QWidget *makeFocusBoardPage(WorkspaceFrame *frame, QWidget *parent);

} // namespace zidurez
