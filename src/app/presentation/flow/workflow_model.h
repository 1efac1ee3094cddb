#pragma once

// The Flow page's reading of the controller, apart from any widget: which items pass the group and
// sprint filters, how they split into "In progress" and "On the radar", what the zen limit leaves,
// the keys and refs of the items, the moves a drop or a keyboard step asks for, and the texts and
// colours that rows and cards share.

#include "app/models/workflow_item.h"
#include "app/models/workflow_ref.h"

#include <QColor>
#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zidurez {

class TaskItem;
class WorkflowState;
class ZidurezController;
struct ZidurezPalette;

// What one build of the page shows.
struct WorkflowPlan {
    // "In progress" as shown (limited in zen mode) and its whole filtered count.
    std::vector<WorkflowItem> focus;
    int focusCount = 0;
    std::vector<WorkflowItem> watch;
    bool watchSupported = false;
    bool focusVisible = true;
    bool watchVisible = false;
    // A document item was dropped for want of its groups.
    bool hiddenDocuments = false;
    // The header's count: shown focus items of a visible "In progress" plus a visible radar's.
    int headerCount = 0;
    // The zen controls' value: the smaller of the stored limit and the focus count.
    int shownLimit = 0;
};

// Prunes the state (checked groups once the workspace is ready, the sprint choice, the selection),
// then filters, splits and limits the controller's Flow. Changes the state without notifying.
WorkflowPlan planWorkflowPage(const ZidurezController &controller, WorkflowState &state, bool zen, int zenLimit);

// Whether one item passes the group filter; sets `hiddenDocument` when a document is dropped for
// want of group data.
bool workflowPassesFilter(const ZidurezController &controller, const WorkflowState &state, const WorkflowItem &item,
                          bool &hiddenDocument);

// The Flow may be changed from the page now: allowed, no Flow change running, nothing uncertain.
bool workflowChangeable(const ZidurezController &controller);
// An uncertain queued action belongs to the Flow.
bool workflowReviewPending(const ZidurezController &controller);

WorkflowRef workflowRef(const WorkflowItem &item);
// "wf-<type>:<id>": the identity of a row or card in the animated lists.
QString workflowKey(const WorkflowItem &item);
QStringList workflowKeys(const std::vector<WorkflowItem> &items);
// "<type>:<id>": the key of the leaving set.
QString workflowLeaveKey(const WorkflowItem &item);
QString workflowLeaveKey(const WorkflowRef &ref);
// The loaded task behind a task item, or null.
const TaskItem *workflowTask(const ZidurezController &controller, const WorkflowItem &item);

// What a drag or a menu move of `ref` carries: the ref alone unless it is selected, else every
// selected item in Flow order.
QList<WorkflowRef> workflowDragRefs(const std::vector<WorkflowItem> &flow, const QList<WorkflowRef> &selection,
                                    const WorkflowRef &ref);
// Where a keyboard step of the item at `index` lands: the index of the first unselected neighbour
// in the direction of `delta`, or none at the table's end.
std::optional<int> workflowStepTarget(const std::vector<WorkflowItem> &items, int index, int delta,
                                      const QList<WorkflowRef> &selection);
// Before (false) or after (true) a box of `height`, for a preview corner at `y` inside it.
inline bool workflowDropAfter(double y, double height) { return y >= height / 2; }

// ---- texts ---------------------------------------------------------------------------------------
QString workflowSectionTitle(const QString &section);
QString workflowOtherSection(const QString &section);
// "a" or "a of b".
QString workflowSectionCount(int shown, int total);
QString workflowSectionLabel(const QString &section, int shown, int total);
QString workflowTypeName(const QString &type);
QString workflowHeaderCount(int count);
QString workflowUnavailableMessage(const QString &type);

// ---- colours -------------------------------------------------------------------------------------
QColor workflowUrgencyColor(const std::optional<QString> &urgency, const ZidurezPalette &palette);
QColor workflowTypeColor(const ZidurezController &controller, const WorkflowItem &item, const TaskItem *task,
                         const ZidurezPalette &palette);
QString workflowTypeIcon(const QString &type);

// ---- deadline ------------------------------------------------------------------------------------
struct WorkflowDeadline {
    int days = 0;
    QString text;
    QString icon;
    QColor color;
    QColor fill;
};
// The chip of a due date text against today's date; none for a missing, short or impossible date.
std::optional<WorkflowDeadline> workflowDeadline(const std::optional<QString> &due, const QDate &today,
                                                 const ZidurezPalette &palette);

// ---- progress ------------------------------------------------------------------------------------
// What the bar shows: a task's visible subtasks; a group's progress units (the figure every screen
// shows for a group); a sprint's tasks. `tasksDone`/`tasksTotal` count a group's or sprint's tasks
// for the texts that name tasks.
struct WorkflowProgressCounts {
    int done = 0;
    int total = 0;
    int tasksDone = 0;
    int tasksTotal = 0;
};
WorkflowProgressCounts workflowProgressCounts(const ZidurezController &controller, const WorkflowItem &item,
                                              const TaskItem *task);
// A task item whose task is loaded and has a visible subtask.
bool workflowHasSubtasks(const WorkflowItem &item, const TaskItem *task);

} // namespace zidurez
