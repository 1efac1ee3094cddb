#pragma once

// The top of the Flow page: the page header with the count, the suggestions button and "Clear
// Flow", the toolbar (layout, subtasks switch, zen mode, group filter, sprint, sections, columns),
// the notice about hidden documents, and the group filter dialog.

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace zidurez {

class WorkflowPage;

// The header block of the page as it is now.
QWidget *workflowHeaderBlock(WorkflowPage &page);
// The text of the group filter button.
QString workflowGroupFilterText(int checked, bool exclude);
// Opens the group filter at `anchor` (a popover from 800 wide, a dialog below).
QCoro::Task<> workflowGroupFilter(QPointer<WorkflowPage> page, QPointer<QWidget> anchor);

} // namespace zidurez
