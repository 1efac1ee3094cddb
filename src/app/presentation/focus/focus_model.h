#pragma once

// What the focus board works out from the controller on every build, kept apart from the widgets:
// the status columns and which tasks they hold, the drop rule of a dragged task, the arithmetic of
// the board's width, the header and progress texts, the values a card shows and the move of the
// selected tasks to a sprint.

#include "app/models/structure.h"
#include "app/models/task_item.h"
#include "app/state/canvas_group_progress.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>

namespace zidurez {

class AppLocalizations;
class ZidurezController;
struct ZidurezPalette;

// ---- status columns -------------------------------------------------------------------------------

struct FocusCol {
    // The custom status id, or the category for a whole-category column.
    QString key;
    QString category;
    QString label;
    QString icon;
    QColor color;
    std::optional<QString> customStatusId;
    // Also collects the category's tasks without a custom status of their own.
    bool isDefault = false;
};

// "pending", "in_progress", "completed".
const QStringList &focusCategories();
// "Pending", "In progress", "Completed" (any other value reads "Pending").
QString focusStatusLabel(const QString &category);
QColor focusCategoryColor(const ZidurezPalette &palette, const QString &category);
QString focusCategoryIcon(const QString &category);

// Whether the owner's custom statuses split this group's columns.
bool focusExtended(const ZidurezController &controller, const TaskGroup &group);
// The group owner's statuses of one category, by order then name.
std::vector<CustomStatus> focusStatuses(const ZidurezController &controller, const TaskGroup &group,
                                        const QString &category);
std::vector<FocusCol> focusCols(const ZidurezController &controller, const ZidurezPalette &palette,
                                const std::optional<TaskGroup> &group);
// The tasks of `column`, in the order of `tasks`.
std::vector<TaskItem> focusColTasks(const std::vector<FocusCol> &columns, const FocusCol &column,
                                    const std::vector<TaskItem> &tasks);
bool focusColHolds(const std::vector<FocusCol> &columns, const FocusCol &column, const TaskItem &task);
// The custom status id a drop on the column sends: none for a whole category, a status gone from the
// catalog or its category's default.
std::optional<QString> focusColStatusId(const ZidurezController &controller, const FocusCol &column);

// Whether the dragged task (by id) may be dropped on the column of the focused group.
bool focusCanDrop(const ZidurezController &controller, const std::optional<QString> &focusedGroupId,
                  const QString &taskId, const FocusCol &column);
// Sends the status change of a drop without waiting; false when nothing was sent (no task, or the
// column already holds it).
bool focusDropStatus(ZidurezController &controller, const std::optional<QString> &focusedGroupId,
                     const QString &taskId, const FocusCol &column);

// ---- board width --------------------------------------------------------------------------------

inline constexpr double kFocusGap = 14;
inline constexpr double kFocusCompactWidth = 640;
inline constexpr double kFocusWideWidth = 1024;
inline constexpr double kFocusSidebarWidth = 240;

struct FocusBoardGeometry {
    // All columns side by side at `columnWidth`.
    bool fits = true;
    double columnWidth = 0;
    // Scrolling board: columns in view and the distance from one column start to the next.
    int inView = 0;
    double step = 0;
};
FocusBoardGeometry focusBoardGeometry(int columns, double available, double windowWidth);

// The page's side margin: 20, 12 in compact windows.
double focusSideMargin(double windowWidth);
// The toolbar is narrow in compact windows or when the content is under 900 wide.
bool focusToolbarNarrow(double windowWidth, bool sidebarShown);

// ---- header and progress ------------------------------------------------------------------------

struct FocusProgress {
    int completed = 0; // tasks completed
    int total = 0;     // tasks of the group (every sprint, unfiltered), trash excluded
    // The figure and the bar: the group's progress as every other screen shows it.
    CanvasGroupProgress units;
    double ratio() const { return units.ratio(); }
    int percent() const { return units.percent; }
};
// The progress of the tasks of `groupId` (those with no group when none) among `tasks`.
FocusProgress focusProgress(const std::optional<QString> &groupId, const std::vector<TaskItem> &tasks);
// The tasks whose group is `groupId` (those with no group when none).
std::vector<TaskItem> focusGroupTasks(const ZidurezController &controller, const std::optional<QString> &groupId);
// Group title, sprint name and "N of M completed" (of `groupTasks`, the group's tasks), the present
// ones joined by " · ".
QString focusHeaderLine(const ZidurezController &controller, const std::optional<TaskGroup> &group,
                        const std::optional<QString> &sprintId, const std::vector<TaskItem> &groupTasks);

// ---- card ---------------------------------------------------------------------------------------

struct FocusCardValues {
    bool completed = false;
    std::vector<FocusTag> shownTags;
    // Further known tags beyond the three shown.
    int moreTags = 0;
    bool inFlow = false;
    std::optional<QString> sprintChip;
    bool overdue = false;
    bool urgent = false;
    std::optional<FocusAssignee> firstAssignee;
    int subtasksDone = 0;
    int subtasksTotal = 0;
};
// `today` is the local date written "YYYY-MM-DD"; `sprintFilter` the board's.
FocusCardValues focusCardValues(const ZidurezController &controller, const TaskItem &task,
                                const std::optional<QString> &sprintFilter, const QString &today);
// The first character of the name, else of the e-mail, upper-cased; "?" when both are empty.
QString focusAssigneeInitial(const FocusAssignee &assignee);

struct FocusNotePreview {
    QString text;
    bool agent = false;
    QString author;
    QString date;
};
std::optional<FocusNotePreview> focusNotePreview(const ZidurezController &controller, const TaskItem &task,
                                                 const AppLocalizations &l10n);
// Day and month of a date-time text in local time; "" when it does not parse.
QString focusNoteDate(const QString &text, const AppLocalizations &l10n);

// ---- sprint rights --------------------------------------------------------------------------------

// The user may change the sprint's placement and order (a task window's mirror answers from its map).
bool focusCanEditSprintAccess(const ZidurezController &controller, const QString &sprintId);
// Edit and delete need, outside the demo workspace, a readable last-update time to compare with.
bool focusCanEditSprint(const ZidurezController &controller, const Sprint &sprint);
bool focusCanDeleteSprint(const ZidurezController &controller, const Sprint &sprint);
// Edit, or offline a usable local draft of the sprint's form.
bool focusCanOpenSprintForm(const ZidurezController &controller, const Sprint &sprint);
bool focusDemo(const ZidurezController &controller);

// ---- selection and move to a sprint -------------------------------------------------------------

struct FocusMoveOutcome {
    int moved = 0;
    QStringList failed;
};
// Moves the tasks one after another; `unselect` is called for each id that leaves the selection
// (moved or already there). Updates go through the controller (a task window's mirror relays them).
QCoro::Task<FocusMoveOutcome> focusMoveToSprint(QPointer<ZidurezController> controller, QStringList ids,
                                                std::optional<QString> target,
                                                std::function<void(const QString &)> unselect);
QString focusSelectedCount(int count);
// The toast text after a move and whether it is the success tone.
QString focusMoveMessage(const ZidurezController &controller, const FocusMoveOutcome &outcome,
                         const std::optional<QString> &target, const AppLocalizations &l10n);

} // namespace zidurez
