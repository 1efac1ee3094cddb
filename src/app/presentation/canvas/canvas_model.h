#pragma once

// What the canvas computes from the controller on every change, apart from any widget: the groups
// split into own and shared, the per-group lookup tables, the columns, the navigation dots of the
// narrow pager, the slots of a group drag and the per-card view models that decide which cards are
// built again.

#include "app/models/structure.h"
#include "app/models/task_document.h"
#include "app/models/task_item.h"
#include "app/models/workflow_item.h"
#include "app/l10n/localization.h"
#include "app/state/canvas_group_progress.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace zidurez {

class ZidurezController;

// The canvas's lookup tables of one build.
struct CanvasTables {
    // Not archived, not shared with the user / not archived and shared; the controller's order.
    std::vector<TaskGroup> own;
    std::vector<TaskGroup> shared;
    // The group's tasks in the controller's order, then in the group's stored order.
    QHash<QString, std::vector<TaskItem>> tasksByGroup;
    QHash<QString, std::vector<TaskDocument>> documentsByGroup;
    QSet<QString> groupsInFlow;
};

CanvasTables buildCanvasTables(const std::vector<TaskGroup> &groups, const std::vector<TaskItem> &tasks,
                               const std::vector<TaskDocument> &documents, const std::vector<WorkflowItem> &flow);
// The ids of the groups in the Flow.
QSet<QString> canvasGroupsInFlow(const std::vector<WorkflowItem> &flow);

// The column indexes shown: those of the column records and of the own groups, ascending; the
// single column 0 when there are none.
QList<qint64> canvasColumnList(const std::vector<CanvasColumn> &columns, const std::vector<TaskGroup> &own);
// The own groups of a column, by position (an absent column or position counts as 0).
std::vector<TaskGroup> canvasGroupsOfColumn(const std::vector<TaskGroup> &own, qint64 column);

// The narrow pager's dots for `count` pages on page `page`: the pages shown and where each dot leads.
struct CanvasDots {
    int start = 0;
    int shown = 0;
    // The page a tap on dot i (0-based within the shown window) moves to.
    int targetOf(int dot, int count) const;
};
CanvasDots canvasDots(int count, int page);
// Diameter and opacity of a dot `distance` pages away from the current one.
double canvasDotDiameter(int distance);
double canvasDotOpacity(int distance);
// A stored page at or beyond the page count opens on the last page.
int canvasClampPage(int stored, int count);

// Wide layout from 768 on.
inline constexpr int kCanvasWideFrom = 768;
inline constexpr int kCanvasColumnWidth = 320;

// The drop slot of a pointer at global y over cards whose global vertical midpoints are given in
// display order (none: a card without a laid-out box): the first card below the pointer, else the end.
int canvasDropSlot(const std::vector<std::optional<double>> &midpoints, double pointerY);
// Whether the drop bar shows at `slot` while a group from index `from` of this column (none: from
// elsewhere) hovers: never at its own place or just under it.
bool canvasDropBarShown(int slot, std::optional<int> from);

// Overdue: not completed, and the first ten characters of the due date sort before `today`
// ("YYYY-MM-DD").
bool canvasTaskOverdue(const TaskItem &task, const QString &today);
// "Completed", "In progress", "Blocked", else "Pending", in the current language.
QString canvasStatusLabel(const QString &status);

// Where a group created next to `group` goes: the column to the right (`where` "right") or its own
// column ("below"), after the largest position among the user's own groups there.
struct CanvasCreateTarget {
    qint64 column = 0;
    qint64 position = 0;
};
CanvasCreateTarget canvasRelativeTarget(const std::vector<TaskGroup> &groups, const TaskGroup &group,
                                        const QString &where);

// "another user" unless the owner has a name or an e-mail (trimmed).
QString canvasOwnerLabel(const std::optional<ShareOwner> &owner);

// Everything a group card shows; a card is built again only when its model changes.
struct GroupCardModel {
    TaskGroup group{TaskGroup::Fields{}};
    std::vector<TaskItem> tasks;
    int completed = 0;
    int blocked = 0;
    CanvasGroupProgress progress;
    int documentCount = 0;
    bool documentsFailed = false;
    bool inFlow = false;
    bool mayChangeFlow = false;
    bool mayOpenForm = false;
    bool mayEdit = false;
    bool mayCreateRelative = false;
    // The create-relative anchor reacts: groups may be created and nothing else is under way.
    bool relativeEnabled = false;
    bool mayDelete = false;
    bool mayAddTask = false;
    bool mayMove = false;
    bool expanded = false;
    bool documentsShown = false;
    // The inline form of this card: none, the title (false) or the description (true).
    std::optional<bool> inlineEdit;
    // Another card holds an inline form: this one ignores the pointer.
    bool locked = false;
    QString today;
    Language language = Language::spanish;
    // The failed creations of the group and of its tasks: id to the reason.
    QHash<QString, QString> createFailures;

    int open() const { return int(tasks.size()) - completed; }
    // Field by field: the tasks and the group through canvasSameTask and canvasSameGroup.
    friend bool operator==(const GroupCardModel &a, const GroupCardModel &b);
};

// Whether two models differ at most in their tasks, in a way the card shows only in its rows: the
// same group, counts, progress, rights and state, and as many tasks.
bool canvasSameCardChrome(const GroupCardModel &a, const GroupCardModel &b);
// Whether two models differ at most in their tasks and the counts made of them (completed, blocked,
// progress), in a way the card shows in its rows and in those counts' texts and bar: as many tasks,
// and a progress shown in both or in neither.
bool canvasSameCardButCounts(const GroupCardModel &a, const GroupCardModel &b);
// Whether two models differ at most in rights the card shows only in what a press does (changing
// the Flow, deleting the group: its menu reads them when it opens).
bool canvasSameCardButRights(const GroupCardModel &a, const GroupCardModel &b);
// Whether two models differ only in the group's state (its status, custom status, completion and
// the update time that came with them): the card shows that state only in the state control beside
// its title, which follows the group by itself, and its presses read the group by its id.
bool canvasSameCardButGroupState(const GroupCardModel &a, const GroupCardModel &b);

// Whether two tasks (groups) hold the same values, compared field by field. Every refresh compares
// each card's tasks, and this costs a fraction of comparing their JSON texts; it never calls two
// records the same whose texts differ (numbers in carried JSON compare by their text).
bool canvasSameTask(const TaskItem &a, const TaskItem &b);
// Whether two copies of a task differ at most in their status (with its custom status, completion
// time and last update): what a status change moves, and a task row shows in place.
bool canvasSameTaskButStatus(const TaskItem &a, const TaskItem &b);
bool canvasSameGroup(const TaskGroup &a, const TaskGroup &b);

// Shared facts of one build for every card.
struct CanvasCardContext {
    bool canCreateGroup = false;
    bool busy = false; // guarded action running or actions awaiting review
    bool flowBusy = false;
    bool canMutateFlow = false;
    bool inlineBusy = false;
    bool relativeInFlight = false;
    bool documentsFailed = false;
    bool demo = false;
    QString today;
    Language language = Language::spanish;
    std::optional<QString> inlineGroupId;
    bool inlineDescription = false;
    QSet<QString> expanded;
    QSet<QString> documentsShown;
    friend bool operator==(const CanvasCardContext &, const CanvasCardContext &) = default;
};

GroupCardModel buildGroupCardModel(const ZidurezController &controller, const CanvasTables &tables,
                                   const CanvasCardContext &context, const TaskGroup &group);

// The controller's group with this id, if it still has one.
std::optional<TaskGroup> canvasGroupById(const ZidurezController *controller, const QString &id);

// Whether a group may be deleted from its card: the controller allows it, and in a server workspace
// the group's last update parses (the delete carries it).
bool canvasCanDeleteGroup(const ZidurezController &controller, const TaskGroup &group, bool demo);

// The keys of everything on the canvas that slides when it changes place, in display order: for each
// shown column and each of its groups, "canvas-item-<group>" then "canvas-row-<task>" for every task
// of the group (shown or not); then the same for the shared groups.
QStringList canvasReorderKeys(const QList<qint64> &columns, const CanvasTables &tables);

} // namespace zidurez
