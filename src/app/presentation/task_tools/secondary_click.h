#pragma once

class QWidget;

namespace zidurez {

// Marks a control inside a task's menu region (TaskContextMenuRegion) that answers a secondary click
// with a menu of its own, such as a status button: a secondary click on it opens that menu alone,
// not the task's menu as well.
void setAnswersSecondaryClick(QWidget *control, bool answers);

} // namespace zidurez
