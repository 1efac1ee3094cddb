#include "app/presentation/canvas/canvas_model.h"

#include "app/core/date_time.h"
#include "app/state/task_order.h"
#include "app/state/zidurez_controller.h"

#include <QCoreApplication>

#include <algorithm>
#include <set>

namespace zidurez {

CanvasTables buildCanvasTables(const std::vector<TaskGroup> &groups, const std::vector<TaskItem> &tasks,
                               const std::vector<TaskDocument> &documents, const std::vector<WorkflowItem> &flow)
{
    CanvasTables tables;
    for (const TaskGroup &group : groups) {
        if (group.archived().value_or(false)) continue;
        (group.sharedWithMe() ? tables.shared : tables.own).push_back(group);
    }
    for (const TaskItem &task : tasks) {
        if (task.groupId()) tables.tasksByGroup[*task.groupId()].push_back(task);
    }
    for (const TaskGroup &group : groups) {
        if (!group.taskIds()) continue;
        auto it = tables.tasksByGroup.find(group.id());
        if (it != tables.tasksByGroup.end()) *it = orderTasksByIds(*it, group.taskIds());
    }
    for (const TaskDocument &document : documents) {
        for (const QString &groupId : document.linkedGroupIds()) tables.documentsByGroup[groupId].push_back(document);
    }
    for (const WorkflowItem &item : flow) {
        if (item.workflowType() == QLatin1String("group")) tables.groupsInFlow.insert(item.id());
    }
    return tables;
}

QList<qint64> canvasColumnList(const std::vector<CanvasColumn> &columns, const std::vector<TaskGroup> &own)
{
    std::set<qint64> indexes;
    for (const CanvasColumn &column : columns) indexes.insert(column.index());
    for (const TaskGroup &group : own) indexes.insert(group.columnIndex().value_or(0));
    if (indexes.empty()) return {0};
    return QList<qint64>(indexes.begin(), indexes.end());
}

std::vector<TaskGroup> canvasGroupsOfColumn(const std::vector<TaskGroup> &own, qint64 column)
{
    std::vector<TaskGroup> out;
    for (const TaskGroup &group : own)
        if (group.columnIndex().value_or(0) == column) out.push_back(group);
    std::stable_sort(out.begin(), out.end(), [](const TaskGroup &a, const TaskGroup &b) {
        return a.positionInColumn().value_or(0) < b.positionInColumn().value_or(0);
    });
    return out;
}

CanvasDots canvasDots(int count, int page)
{
    CanvasDots dots;
    if (count <= 0) return dots;
    if (count <= 7) {
        dots.shown = count;
        return dots;
    }
    dots.shown = 7;
    dots.start = std::clamp(page - 3, 0, count - 7);
    return dots;
}

int CanvasDots::targetOf(int dot, int count) const
{
    if (dot == 0 && start > 0) return 0;
    if (dot == shown - 1 && start + shown < count) return count - 1;
    return start + dot;
}

double canvasDotDiameter(int distance)
{
    distance = std::abs(distance);
    return distance == 0 ? 12 : distance == 1 ? 8 : 6;
}

double canvasDotOpacity(int distance)
{
    distance = std::abs(distance);
    return distance == 0 ? 1.0 : distance == 1 ? 0.6 : distance == 2 ? 0.4 : 0.3;
}

int canvasClampPage(int stored, int count)
{
    if (count <= 0) return 0;
    return std::clamp(stored, 0, count - 1);
}

int canvasDropSlot(const std::vector<std::optional<double>> &midpoints, double pointerY)
{
    for (std::size_t i = 0; i < midpoints.size(); ++i)
        if (midpoints[i] && pointerY < *midpoints[i]) return int(i);
    return int(midpoints.size());
}

bool canvasDropBarShown(int slot, std::optional<int> from)
{
    return !(from && (slot == *from || slot == *from + 1));
}

bool canvasTaskOverdue(const TaskItem &task, const QString &today)
{
    if (task.status() == QLatin1String("completed")) return false;
    const QString due = task.dueDate().value_or(QString());
    if (due.size() < 10) return false;
    return due.left(10) < today;
}

QString canvasStatusLabel(const QString &status)
{
    if (status == QLatin1String("completed")) return QCoreApplication::translate("CanvasCard", "Completed");
    if (status == QLatin1String("in_progress") || status == QLatin1String("in-progress"))
        return QCoreApplication::translate("CanvasCard", "In progress");
    if (status == QLatin1String("blocked")) return QCoreApplication::translate("CanvasCard", "Blocked");
    return QCoreApplication::translate("CanvasCard", "Pending");
}

CanvasCreateTarget canvasRelativeTarget(const std::vector<TaskGroup> &groups, const TaskGroup &group,
                                        const QString &where)
{
    CanvasCreateTarget target;
    target.column = group.columnIndex().value_or(0) + (where == QLatin1String("right") ? 1 : 0);
    std::optional<qint64> largest;
    for (const TaskGroup &other : groups) {
        if (other.sharedWithMe() || other.columnIndex().value_or(0) != target.column) continue;
        const qint64 at = other.positionInColumn().value_or(0);
        largest = std::max(largest.value_or(at), at);
    }
    target.position = largest ? *largest + 1 : 0;
    return target;
}

QString canvasOwnerLabel(const std::optional<ShareOwner> &owner)
{
    if (owner) {
        const QString name = owner->name().value_or(QString()).trimmed();
        if (!name.isEmpty()) return name;
        const QString email = owner->email().value_or(QString()).trimmed();
        if (!email.isEmpty()) return email;
    }
    return QCoreApplication::translate("CanvasCard", "another user");
}

std::optional<TaskGroup> canvasGroupById(const ZidurezController *controller, const QString &id)
{
    if (!controller) return std::nullopt;
    for (const TaskGroup &group : controller->groups())
        if (group.id() == id) return group;
    return std::nullopt;
}

bool canvasCanDeleteGroup(const ZidurezController &controller, const TaskGroup &group, bool demo)
{
    if (!controller.canDeleteGroup(group.id())) return false;
    return demo || (group.updatedAt() && DateTime::tryParse(*group.updatedAt()).has_value());
}

GroupCardModel buildGroupCardModel(const ZidurezController &controller, const CanvasTables &tables,
                                   const CanvasCardContext &context, const TaskGroup &group)
{
    GroupCardModel model;
    model.group = group;
    model.tasks = tables.tasksByGroup.value(group.id());
    for (const TaskItem &task : model.tasks) {
        if (task.status() == QLatin1String("completed")) ++model.completed;
        if (task.isBlocked()) ++model.blocked;
    }
    model.progress = canvasGroupProgress(group.id(), model.tasks);
    model.documentCount = int(tables.documentsByGroup.value(group.id()).size());
    model.documentsFailed = context.documentsFailed;
    model.inFlow = tables.groupsInFlow.contains(group.id());
    model.mayChangeFlow = context.canMutateFlow && !context.flowBusy && !context.busy;
    const bool archived = group.archived().value_or(false);
    model.mayEdit = controller.canEditGroup(group.id());
    // Metadata: the user may edit and, outside the demo, the last update parses (writes carry it);
    // the canvas refines it with the group form's own rule.
    model.mayOpenForm = model.mayEdit && !archived &&
                        (context.demo || (group.updatedAt() && DateTime::tryParse(*group.updatedAt()).has_value()));
    model.mayCreateRelative = !archived && model.mayEdit;
    model.relativeEnabled = context.canCreateGroup && !context.relativeInFlight && !context.inlineBusy && !context.busy;
    model.mayDelete = canvasCanDeleteGroup(controller, group, context.demo);
    model.mayAddTask = controller.canCreateTaskIn(group.id());
    model.mayMove = controller.canMoveGroup(group);
    model.expanded = context.expanded.contains(group.id());
    model.documentsShown = context.documentsShown.contains(group.id());
    if (context.inlineGroupId == group.id()) model.inlineEdit = context.inlineDescription;
    model.locked = context.inlineBusy && !model.inlineEdit;
    model.today = context.today;
    model.language = context.language;
    return model;
}

} // namespace zidurez
