/*
 * Reduces the controller's Flow to what one build of the page shows, and works out the keys,
 * moves, texts, colours and counts for its items. planWorkflowPage() first prunes the caller's
 * WorkflowState, then sends each item through workflowPassesFilter() and sorts the survivors into
 * the two sections. The other functions keep no changing state and work from their arguments
 * alone. Pointers from workflowTask() lead into the controller's task list, so use them at once
 * and don't keep them across a change of the tasks.
 */
#include "app/presentation/flow/workflow_model.h"

#include "app/presentation/flow/workflow_state.h"
#include "app/presentation/flow/workflow_zen_subtasks.h"
#include "app/presentation/zidurez_app/entity_state.h"
#include "app/state/canvas_group_progress.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>

namespace zidurez {

namespace {


const QString &modelWatchSection() { return WorkflowSection::watch(); }

} // namespace

// ---- filtering -----------------------------------------------------------------------------------

bool workflowPassesFilter(const ZidurezController &controller, const WorkflowState &state, const WorkflowItem &item,
                          bool &hiddenDocument)
{
    // With no group checked there is no filter, in exclude mode too.
    if (state.groups.isEmpty()) return true;
    QStringList groups;
    const QString &type = item.workflowType();
    if (type == u"document") {
        // A document can be linked to several groups, while the other types contribute one at
        // most. After a load error the list isn't searched, so the document counts as unknown.
        const TaskDocument *document = nullptr;
        if (!controller.documentsError()) {
            for (const TaskDocument &candidate : controller.documents()) {
                if (candidate.id() == item.id()) {
                    document = &candidate;
                    break;
                }
            }
        }
        // With its groups unknown, a document is dropped in both modes: in exclude mode it might
        // belong to an excluded group. The flag lets the page tell that something was held back.
        if (!document || !document->linkedGroupIdsKnown()) {
            hiddenDocument = true;
            return false;
        }
        groups = document->linkedGroupIds();
    } else if (type == u"group") {
        groups << item.id();
    } else if (item.groupId()) {
        // An item without a group leaves the list empty, so it fails when groups are allowed and
        // passes when they are excluded.
        groups << *item.groupId();
    }
    // One shared group is enough. With A checked, a document linked to A and B is shown in allowed
    // mode and hidden in exclude mode.
    const bool matches = std::any_of(groups.begin(), groups.end(), [&](const QString &id) { return state.groups.contains(id); });
    if (state.excludeGroups) return !matches;
    if (!matches) return false;
    if (!state.sprintId) return true;
    if (type == u"sprint") return item.id() == *state.sprintId;
    // A task whose data isn't loaded can't prove its sprint and is left out.
    if (type == u"task") {
        const TaskItem *task = workflowTask(controller, item);
        return task && task->sprintId() == state.sprintId;
    }
    // While a sprint is chosen, groups and documents don't pass, even those of the checked group.
    return false;
}

// The pruning has to come before the filtering, and in this order: if step 1 removes the last
// checked group, step 2 sees no single group left and drops the sprint in the same pass.
WorkflowPlan planWorkflowPage(const ZidurezController &controller, WorkflowState &state, bool zen, int zenLimit)
{
    // 1. Checked groups that are gone leave the filter, but only while the workspace is settled: a
    // refresh that has not brought the groups back yet must not empty the filter.
    if (controller.phase() == ZidurezPhase::ready && !controller.refreshing() && !controller.accessChangePending()) {
        QSet<QString> known;
        for (const TaskGroup &group : controller.groups()) known.insert(group.id());
        state.groups.intersect(known);
    }
    // 2. A sprint choice needs allowed mode, exactly one group and a sprint of that group.
    if (state.sprintId) {
        bool keep = !state.excludeGroups && state.groups.size() == 1;
        if (keep) {
            // The size check above guarantees that begin() has an element.
            const QString group = *state.groups.begin();
            keep = std::any_of(controller.sprints().begin(), controller.sprints().end(), [&](const Sprint &sprint) {
                return sprint.id() == *state.sprintId && sprint.groupId() == group;
            });
        }
        if (!keep) state.sprintId.reset();
    }
    // 3. Selected refs whose items left the Flow drop out.
    const std::vector<WorkflowItem> &flow = controller.workflowItems();
    // Built from the whole Flow, not the filtered part, so a selected item that the filter hides
    // stays selected.
    QSet<WorkflowRef> present;
    for (const WorkflowItem &item : flow) present.insert(workflowRef(item));
    state.selection.removeIf([&](const WorkflowRef &ref) { return !present.contains(ref); });

    WorkflowPlan plan;
    plan.watchSupported = controller.workflowWatchSupported();
    std::vector<WorkflowItem> focus;
    // Without radar support an item marked for the radar goes to the focus list instead of
    // vanishing.
    for (const WorkflowItem &item : flow) {
        if (!workflowPassesFilter(controller, state, item, plan.hiddenDocuments)) continue;
        if (plan.watchSupported && item.section() == modelWatchSection()) plan.watch.push_back(item);
        else focus.push_back(item);
    }
    // Hidden sections count only with radar support. Otherwise "In progress" is the one section
    // there is and stays visible.
    const QSet<QString> hidden = plan.watchSupported ? controller.workflowHiddenSections() : QSet<QString>();
    plan.focusVisible = !hidden.contains(WorkflowSection::focus());
    plan.watchVisible = plan.watchSupported && !hidden.contains(modelWatchSection());
    // Taken before the zen cut below, so the page can still say how many items there are in all.
    plan.focusCount = int(focus.size());
    // The limit is at least 1 but not more than the items there are: limit 0 with 5 items gives 1,
    // limit 3 with 2 items gives 2, and an empty list gives 0.
    plan.shownLimit = std::min(std::max(1, zenLimit), plan.focusCount);
    if (zen && int(focus.size()) > plan.shownLimit) focus.erase(focus.begin() + plan.shownLimit, focus.end());
    plan.focus = std::move(focus);
    // Counts what is on screen: in zen with limit 3, 8 focus items and a visible radar of 2 give 3
    // + 2 = 5.
    plan.headerCount = (plan.focusVisible ? int(plan.focus.size()) : 0) + (plan.watchVisible ? int(plan.watch.size()) : 0);
    return plan;
}

// An uncertain action on any resource blocks changes here, so this can be false while
// workflowReviewPending(), which looks at Flow actions alone, is false as well.
bool workflowChangeable(const ZidurezController &controller)
{
    return controller.canMutateWorkflow() && !controller.workflowBusy() && controller.uncertainActions().empty();
}

bool workflowReviewPending(const ZidurezController &controller)
{
    // Held in a local so that begin() and end() belong to the same container.
    const auto uncertain = controller.uncertainActions();
    return std::any_of(uncertain.begin(), uncertain.end(),
                       [](const PendingOperation &op) { return op.resourceId() == u"workflow"; });
}

// ---- identities ----------------------------------------------------------------------------------

WorkflowRef workflowRef(const WorkflowItem &item) { return WorkflowRef(item.workflowType(), item.id()); }

// The leave key with "wf-" in front: task 7 has the row key "wf-task:7" and the leave key
// "task:7". The type is part of it because two types may use the same id.
QString workflowKey(const WorkflowItem &item) { return QStringLiteral("wf-") + item.workflowType() + u':' + item.id(); }

QStringList workflowKeys(const std::vector<WorkflowItem> &items)
{
    QStringList keys;
    keys.reserve(qsizetype(items.size()));
    for (const WorkflowItem &item : items) keys << workflowKey(item);
    return keys;
}

// Both overloads must build the same text, or an entry made from a ref would not be found through
// its item.
QString workflowLeaveKey(const WorkflowItem &item) { return item.workflowType() + u':' + item.id(); }
QString workflowLeaveKey(const WorkflowRef &ref) { return ref.type() + u':' + ref.itemId(); }

const TaskItem *workflowTask(const ZidurezController &controller, const WorkflowItem &item)
{
    if (item.workflowType() != u"task") return nullptr;
    for (const TaskItem &task : controller.tasks()) {
        if (task.id() == item.id()) return &task;
    }
    return nullptr;
}

// Walking the Flow, not the selection, gives the order. With Flow A, B, C and C selected before A,
// dragging C carries A, C. Selected refs that are no longer in the Flow fall out.
QList<WorkflowRef> workflowDragRefs(const std::vector<WorkflowItem> &flow, const QList<WorkflowRef> &selection,
                                    const WorkflowRef &ref)
{
    if (!selection.contains(ref)) return {ref};
    QList<WorkflowRef> moved;
    for (const WorkflowItem &item : flow) {
        WorkflowRef candidate = workflowRef(item);
        if (selection.contains(candidate)) moved << std::move(candidate);
    }
    return moved;
}

// Selected neighbours are stepped over because a selected item's move takes them along. In A, B,
// C, D with B and C selected, a step of B by +1 passes C and lands on index 3. `delta` must not be
// 0, as the loop advances by it.
std::optional<int> workflowStepTarget(const std::vector<WorkflowItem> &items, int index, int delta,
                                      const QList<WorkflowRef> &selection)
{
    const int count = int(items.size());
    int c = index + delta;
    while (c >= 0 && c < count && selection.contains(workflowRef(items[std::size_t(c)]))) c += delta;
    if (c < 0 || c >= count) return std::nullopt;
    return c;
}

// ---- texts ---------------------------------------------------------------------------------------

QString workflowSectionTitle(const QString &section)
{
    // Any section other than the radar reads as "In progress".
    return section == modelWatchSection() ? QCoreApplication::translate("WorkflowPage", "On the radar") : QCoreApplication::translate("WorkflowPage", "In progress");
}

QString workflowOtherSection(const QString &section)
{
    return section == modelWatchSection() ? WorkflowSection::focus() : modelWatchSection();
}

QString workflowSectionCount(int shown, int total)
{
    if (shown < total) return QCoreApplication::translate("WorkflowPage", "%1 of %2").arg(shown).arg(total);
    return QString::number(shown);
}

QString workflowSectionLabel(const QString &section, int shown, int total)
{
    // The noun follows the last number named: "In progress, 0 of 1 item", but "In progress, 2 of 5
    // items" and "In progress, 1 item".
    const QString title = workflowSectionTitle(section);
    if (shown < total) {
        return QCoreApplication::translate("WorkflowPage", "%1, %2 of %3 %4").arg(title).arg(shown).arg(total).arg(total == 1 ? QCoreApplication::translate("WorkflowPage", "item") : QCoreApplication::translate("WorkflowPage", "items"));
    }
    return QCoreApplication::translate("WorkflowPage", "%1, %2 %3").arg(title).arg(shown).arg(shown == 1 ? QCoreApplication::translate("WorkflowPage", "item") : QCoreApplication::translate("WorkflowPage", "items"));
}

QString workflowTypeName(const QString &type)
{
    if (type == u"document") return QCoreApplication::translate("WorkflowPage", "Document");
    if (type == u"group") return QCoreApplication::translate("WorkflowPage", "Group");
    if (type == u"sprint") return QCoreApplication::translate("WorkflowPage", "Sprint");
    // Unknown types also read "Task", whereas workflowTypeIcon() gives them a neutral circle.
    return QCoreApplication::translate("WorkflowPage", "Task");
}

QString workflowHeaderCount(int count)
{
    if (count == 1) return QCoreApplication::translate("WorkflowPage", "1 item in order");
    return QCoreApplication::translate("WorkflowPage", "%1 items in order").arg(count);
}

QString workflowUnavailableMessage(const QString &type)
{
    if (type == u"sprint") return QCoreApplication::translate("WorkflowPage", "This sprint is no longer available or you don’t have permission.");
    if (type == u"group") return QCoreApplication::translate("WorkflowPage", "This group is no longer available or you don’t have permission.");
    if (type == u"document") return QCoreApplication::translate("WorkflowPage", "This document is no longer available or you don’t have permission.");
    return QCoreApplication::translate("WorkflowPage", "This item is no longer available or you don’t have permission.");
}

// ---- colours -------------------------------------------------------------------------------------

QColor workflowUrgencyColor(const std::optional<QString> &urgency, const ZidurezPalette &palette)
{
    // A missing urgency equals none of these texts and ends at the faint colour, like an unknown
    // one.
    if (urgency == u"critical") return QColor(0xFFD0443A);
    if (urgency == u"high") return QColor(0xFFC98A1B);
    if (urgency == u"medium") return palette.accent;
    return palette.textFaint;
}

QColor workflowTypeColor(const ZidurezController &controller, const WorkflowItem &item, const TaskItem *task,
                         const ZidurezPalette &palette)
{
    const QString &type = item.workflowType();
    // A task that isn't loaded is coloured as if it had no urgency.
    if (type == u"task") return workflowUrgencyColor(task ? task->urgency() : std::nullopt, palette);
    if (type == u"document") return palette.textSecondary;
    if (type == u"sprint") return QColor(0xFF2F8F5B);
    if (type == u"group") {
        for (const TaskGroup &group : controller.groups()) {
            // A blank colour counts as none, so the loop runs on and the default below applies.
            if (group.id() == item.id() && group.color() && !group.color()->trimmed().isEmpty()) return parseColor(group.color());
        }
        return QColor(QStringLiteral("#f59e0b"));
    }
    return QColor(0xFF5B4BD6);
}

QString workflowTypeIcon(const QString &type)
{
    if (type == u"task") return QStringLiteral("check-square");
    if (type == u"document") return QStringLiteral("file-text");
    if (type == u"sprint") return QStringLiteral("zap");
    if (type == u"group") return QStringLiteral("package");
    return QStringLiteral("circle");
}

// ---- deadline ------------------------------------------------------------------------------------

std::optional<WorkflowDeadline> workflowDeadline(const std::optional<QString> &due, const QDate &today,
                                                 const ZidurezPalette &palette)
{
    // The first ten characters are the day, so a text with a time behind it works too.
    if (!due || due->size() < 10) return std::nullopt;
    const QString day = due->left(10);
    // Checked before parsing, so only plain digits in the full form reach the calendar check.
    static const QRegularExpression shape(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (!shape.match(day).hasMatch()) return std::nullopt;
    const QDate date = QDate::fromString(day, Qt::ISODate);
    // A day the calendar does not have (the 30th of February) gives no chip.
    if (!date.isValid() || date.toString(Qt::ISODate) != day) return std::nullopt;
    WorkflowDeadline chip;
    // Negative for past days: due two days ago gives -2 and the text "2 days ago".
    chip.days = int(today.daysTo(date));
    const int d = chip.days;
    if (d == -1) chip.text = QCoreApplication::translate("WorkflowPage", "Yesterday");
    else if (d < -1) chip.text = QCoreApplication::translate("WorkflowPage", "%1 days ago").arg(-d);
    else if (d == 0) chip.text = QCoreApplication::translate("WorkflowPage", "Today");
    else if (d == 1) chip.text = QCoreApplication::translate("WorkflowPage", "Tomorrow");
    else chip.text = QCoreApplication::translate("WorkflowPage", "In %1 days").arg(d);
    // Colour and icon have different steps. Day 0 is red with a circle, day 3 amber with a
    // triangle, day 7 amber with a clock, day 8 grey with a calendar.
    if (d <= 0) chip.color = QColor(0xFFD0443A);
    else if (d <= 7) chip.color = QColor(0xFFC98A1B);
    else chip.color = palette.textSecondary;
    if (d > 7) {
        chip.fill = palette.hover;
    } else {
        // Near and overdue chips get their own colour at 13 % as background; later ones get the
        // neutral hover fill.
        chip.fill = chip.color;
        chip.fill.setAlphaF(0.13);
    }
    if (d <= 0) chip.icon = QStringLiteral("alert-circle");
    else if (d <= 3) chip.icon = QStringLiteral("alert-triangle");
    else if (d <= 7) chip.icon = QStringLiteral("clock");
    else chip.icon = QStringLiteral("calendar");
    return chip;
}

// ---- progress ------------------------------------------------------------------------------------

WorkflowProgressCounts workflowProgressCounts(const ZidurezController &controller, const WorkflowItem &item,
                                              const TaskItem *task)
{
    WorkflowProgressCounts counts;
    const QString &type = item.workflowType();
    if (type == u"task") {
        // A task that isn't loaded reports 0 of 0.
        if (!task) return counts;
        for (const Subtask &subtask : zenVisibleSubtasks(*task)) {
            ++counts.total;
            if (subtask.status() == u"completed") ++counts.done;
        }
        return counts;
    }
    if (type != u"group" && type != u"sprint") return counts;
    const bool group = type == u"group";
    for (const TaskItem &candidate : controller.tasks()) {
        const std::optional<QString> &owner = group ? candidate.groupId() : candidate.sprintId();
        // An absent owner equals no id and is skipped. Trashed tasks are left out of a group's
        // count but stay in a sprint's.
        if (owner != item.id() || (group && candidate.status() == u"trash")) continue;
        ++counts.tasksTotal;
        if (candidate.status() == u"completed") ++counts.tasksDone;
    }
    if (group) {
        // A group's bar follows its progress units, so done and total may differ from tasksDone
        // and tasksTotal. For a sprint the two pairs are equal.
        const CanvasGroupProgress units = canvasGroupProgress(item.id(), controller.tasks());
        counts.done = units.done;
        counts.total = units.total;
    } else {
        counts.done = counts.tasksDone;
        counts.total = counts.tasksTotal;
    }
    return counts;
}

bool workflowHasSubtasks(const WorkflowItem &item, const TaskItem *task)
{
    // The null check comes before the dereference, so callers may pass the result of
    // workflowTask() unchecked.
    return item.workflowType() == u"task" && task && !zenVisibleSubtasks(*task).empty();
}

} // namespace zidurez
