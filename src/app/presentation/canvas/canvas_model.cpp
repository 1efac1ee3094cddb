/*
 * Turns groups, tasks, documents and flow into the data the canvas shows, and tells by comparison
 * what changed between two states. buildCanvasTables indexes the lists by group;
 * buildGroupCardModel then reads those tables with the controller's rights and the view context to
 * make the model of one card. The canvasSame functions tell whether two models differ not at all
 * or only in a known part, such as counts, rights or group state. The rest are small rules for
 * columns, page dots, drop slots, labels and positions. Nothing here keeps state between calls,
 * and in placing groups a missing column or position counts as 0.
 */
#include "app/presentation/canvas/canvas_model.h"

#include "app/core/date_time.h"
#include "app/state/task_order.h"
#include "app/state/controller/zidurez_controller.h"

#include <QCoreApplication>

#include <algorithm>
#include <tuple>
#include <set>

namespace zidurez {

CanvasTables buildCanvasTables(const std::vector<TaskGroup> &groups, const std::vector<TaskItem> &tasks,
                               const std::vector<TaskDocument> &documents, const std::vector<WorkflowItem> &flow)
{
    CanvasTables tables;
    for (const TaskGroup &group : groups) {
        // Archived groups enter neither list, and a missing flag counts as not archived. Their
        // tasks and documents are still indexed below, because those loops do not look at the
        // flag.
        if (group.archived().value_or(false)) continue;
        (group.sharedWithMe() ? tables.shared : tables.own).push_back(group);
    }
    for (const TaskItem &task : tasks) {
        if (task.groupId()) tables.tasksByGroup[*task.groupId()].push_back(task);
    }
    // Must follow the loop above, which fills the lists reordered here. A group without a list of
    // task ids keeps its tasks in the order they came in.
    for (const TaskGroup &group : groups) {
        if (!group.taskIds()) continue;
        // Uses find rather than operator[], which would add an empty entry for a group that has no
        // tasks.
        auto it = tables.tasksByGroup.find(group.id());
        if (it != tables.tasksByGroup.end()) *it = orderTasksByIds(*it, group.taskIds());
    }
    for (const TaskDocument &document : documents) {
        // A document linked to several groups is listed under each of them.
        for (const QString &groupId : document.linkedGroupIds()) tables.documentsByGroup[groupId].push_back(document);
    }
    tables.groupsInFlow = canvasGroupsInFlow(flow);
    return tables;
}

QSet<QString> canvasGroupsInFlow(const std::vector<WorkflowItem> &flow)
{
    QSet<QString> groups;
    for (const WorkflowItem &item : flow) {
        if (item.workflowType() == QLatin1String("group")) groups.insert(item.id());
    }
    return groups;
}

QList<qint64> canvasColumnList(const std::vector<CanvasColumn> &columns, const std::vector<TaskGroup> &own)
{
    // The set both sorts and removes duplicates: columns 2 and 0 with groups in 0 and 5 give 0, 2,
    // 5. Gaps are kept, so indexes are not places in the list.
    std::set<qint64> indexes;
    for (const CanvasColumn &column : columns) indexes.insert(column.index());
    for (const TaskGroup &group : own) indexes.insert(group.columnIndex().value_or(0));
    // The canvas has at least one column, even with no columns stored and no groups.
    if (indexes.empty()) return {0};
    return QList<qint64>(indexes.begin(), indexes.end());
}

std::vector<TaskGroup> canvasGroupsOfColumn(const std::vector<TaskGroup> &own, qint64 column)
{
    std::vector<TaskGroup> out;
    for (const TaskGroup &group : own)
        if (group.columnIndex().value_or(0) == column) out.push_back(group);
    // Stable, so that groups with the same position, such as several with none stored, keep their
    // incoming order instead of changing places between rebuilds.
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
    // Keeps the page in the middle of the seven dots except near the ends. With 12 pages, page 6
    // starts at 3, page 0 at 0 and page 11 at 5 (8 cut down to 12 - 7). The upper bound is at
    // least 1 here, since counts up to 7 have returned.
    dots.start = std::clamp(page - 3, 0, count - 7);
    return dots;
}

int CanvasDots::targetOf(int dot, int count) const
{
    // An outer dot jumps to the very first or last page when pages are hidden beyond it. With 12
    // pages and start 3, dot 0 goes to page 0, dot 6 to page 11, and dot 2 to page 5 as usual.
    if (dot == 0 && start > 0) return 0;
    if (dot == shown - 1 && start + shown < count) return count - 1;
    return start + dot;
}

double canvasDotDiameter(int distance)
{
    // Pages before and after the current one look alike at the same distance.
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
    // Must come before the clamp, whose upper bound would be -1 and thus below the lower one,
    // which std::clamp does not allow. Otherwise a page kept from a longer canvas falls back to
    // the last one: stored 5 of 3 pages gives 2.
    if (count <= 0) return 0;
    return std::clamp(stored, 0, count - 1);
}

int canvasDropSlot(const std::vector<std::optional<double>> &midpoints, double pointerY)
{
    // The slot is the index of the first card whose midpoint lies below the pointer. Entries
    // without a midpoint are passed over but keep their index: for 50, none, 150 a pointer at 40
    // gives 0, at 100 gives 2, and at 150 gives 3, the end.
    for (std::size_t i = 0; i < midpoints.size(); ++i)
        if (midpoints[i] && pointerY < *midpoints[i]) return int(i);
    return int(midpoints.size());
}

bool canvasDropBarShown(int slot, std::optional<int> from)
{
    // The slots just before and just after the dragged card both leave it where it is: from 2,
    // slots 2 and 3 show no bar. Without `from` the bar is shown for any slot.
    return !(from && (slot == *from || slot == *from + 1));
}

bool canvasTaskOverdue(const TaskItem &task, const QString &today)
{
    if (task.status() == QLatin1String("completed")) return false;
    const QString due = task.dueDate().value_or(QString());
    // A missing due date becomes an empty string and ends here too, so it is never overdue.
    if (due.size() < 10) return false;
    // Compares text, which follows date order only while both sides are written year, month, day
    // with leading zeros. The cut drops any time part, and a task due today is not yet overdue.
    return due.left(10) < today;
}

QString canvasStatusLabel(const QString &status)
{
    if (status == QLatin1String("completed")) return QCoreApplication::translate("CanvasCard", "Completed");
    // Both spellings of this status are accepted.
    if (status == QLatin1String("in_progress") || status == QLatin1String("in-progress"))
        return QCoreApplication::translate("CanvasCard", "In progress");
    if (status == QLatin1String("blocked")) return QCoreApplication::translate("CanvasCard", "Blocked");
    // Any other status, an empty one included, is shown as pending.
    return QCoreApplication::translate("CanvasCard", "Pending");
}

CanvasCreateTarget canvasRelativeTarget(const std::vector<TaskGroup> &groups, const TaskGroup &group,
                                        const QString &where)
{
    CanvasCreateTarget target;
    // Only "right" moves to the next column; any other value stays in the group's own column.
    target.column = group.columnIndex().value_or(0) + (where == QLatin1String("right") ? 1 : 0);
    std::optional<qint64> largest;
    // Finds the highest position in the target column so the new group goes after it: positions 0,
    // 3 and none give 4. Shared groups are skipped, but archived ones still count. It stays empty
    // for a column without groups, which then starts at 0.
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
    // Takes the name, then the email, then a general phrase. Text made only of spaces counts as
    // missing, so the label is not left blank.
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
    // Searches the whole list and returns a copy, so the result stays usable after the
    // controller's list changes.
    for (const TaskGroup &group : controller->groups())
        if (group.id() == id) return group;
    return std::nullopt;
}

bool canvasCanDeleteGroup(const ZidurezController &controller, const TaskGroup &group, bool demo)
{
    if (!controller.canDeleteGroup(group.id())) return false;
    // The right alone is not enough outside the demo: the last update must also be present and
    // parse.
    return demo || (group.updatedAt() && DateTime::tryParse(*group.updatedAt()).has_value());
}

namespace {

bool sameJson(const Json &a, const Json &b)
{
    // A null equals only another null and is never compared through its text.
    if (a.is_null() || b.is_null()) return a.is_null() && b.is_null();
    return jsonText(a) == jsonText(b);
}

template <typename T, typename Same>
bool sameList(const std::vector<T> &a, const std::vector<T> &b, Same same)
{
    // The size check also keeps b[i] within range in the loop. Order matters: the same items in
    // another order are different lists.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i])) return false;
    return true;
}

template <typename T, typename Same>
bool sameOptional(const std::optional<T> &a, const std::optional<T> &b, Same same)
{
    // Absent equals only absent, so a missing list differs from an empty one.
    if (!a || !b) return !a && !b;
    return same(*a, *b);
}

bool sameSubtask(const Subtask &a, const Subtask &b)
{
    return a.id() == b.id() && a.title() == b.title() && a.status() == b.status() &&
           a.parentTaskId() == b.parentTaskId() && a.description() == b.description() && a.urgency() == b.urgency() &&
           a.dueDate() == b.dueDate() && sameJson(a.order(), b.order());
}

bool sameAssignee(const FocusAssignee &a, const FocusAssignee &b)
{
    return a.id() == b.id() && a.name() == b.name() && a.email() == b.email() && a.avatar() == b.avatar();
}

bool sameRule(const RecurrenceRule &a, const RecurrenceRule &b)
{
    return a.interval() == b.interval() && a.unit() == b.unit() && a.resetSubtasks() == b.resetSubtasks();
}

bool sameOwner(const ShareOwner &a, const ShareOwner &b)
{
    return a.id() == b.id() && a.name() == b.name() && a.email() == b.email() && a.avatar() == b.avatar();
}

} // namespace

// Both the card comparison and the status-only comparison rest on this list of fields. A field
// left out of it can change without either of them noticing.
bool canvasSameTask(const TaskItem &x, const TaskItem &y)
{
    const TaskItem::Fields &a = x.fields();
    const TaskItem::Fields &b = y.fields();
    // Copies of one task share their fields: most of a list compared with the one before it.
    if (&a == &b) return true;
    // The fields that change most often come first.
    return a.id == b.id && a.status == b.status && a.updatedAt == b.updatedAt && a.title == b.title &&
           a.customStatusId == b.customStatusId && a.completedAt == b.completedAt && a.dueDate == b.dueDate &&
           a.groupId == b.groupId && a.userId == b.userId && a.sprintId == b.sprintId &&
           a.description == b.description && a.content == b.content && a.urgency == b.urgency &&
           a.dueTime == b.dueTime && a.dueTimeZone == b.dueTimeZone && a.recurrenceNextAt == b.recurrenceNextAt &&
           a.calendarDurationMinutes == b.calendarDurationMinutes && a.recurrenceKnown == b.recurrenceKnown &&
           a.dueDateKnown == b.dueDateKnown && a.isBlocked == b.isBlocked && a.blockingReason == b.blockingReason &&
           a.assigneeUserIds == b.assigneeUserIds && a.tagIds == b.tagIds && a.tagIdsKnown == b.tagIdsKnown &&
           a.stateCapabilitiesEnabled == b.stateCapabilitiesEnabled && a.allowedStatuses == b.allowedStatuses &&
           a.sharedWithMe == b.sharedWithMe && a.sharedVia == b.sharedVia &&
           sameOptional(a.recurrence, b.recurrence, sameRule) && sameList(a.assignees, b.assignees, sameAssignee) &&
           sameOptional(a.subtasks, b.subtasks,
                        [](const std::vector<Subtask> &l, const std::vector<Subtask> &r) { return sameList(l, r, sameSubtask); }) &&
           sameOptional(a.recurrenceHistory, b.recurrenceHistory,
                        [](const std::vector<Json> &l, const std::vector<Json> &r) { return sameList(l, r, sameJson); }) &&
           sameJson(a.timerElapsed, b.timerElapsed) && sameJson(a.lifecycleCapabilities, b.lifecycleCapabilities);
}

bool canvasSameTaskButStatus(const TaskItem &a, const TaskItem &b)
{
    if (a.id() != b.id()) return false;
    // Gives a copy of `a` the status fields of `b` and compares the rest in full, so any other
    // difference still yields false. Two tasks that are wholly the same yield true as well.
    TaskItem::Fields f = a.fields();
    f.status = b.status();
    f.customStatusId = b.customStatusId();
    f.completedAt = b.completedAt();
    f.updatedAt = b.updatedAt();
    return canvasSameTask(TaskItem(std::move(f)), b);
}

bool canvasSameGroup(const TaskGroup &x, const TaskGroup &y)
{
    const TaskGroup::Fields &a = x.fields();
    const TaskGroup::Fields &b = y.fields();
    // Optional values are compared as stored: a group with no column and one with column 0 differ
    // here, although both are laid out in column 0. The task ids are compared in order, so a
    // reordering counts as a change.
    return a.id == b.id && a.updatedAt == b.updatedAt && a.title == b.title && a.userId == b.userId &&
           a.color == b.color && a.description == b.description && a.urgency == b.urgency && a.status == b.status &&
           a.customStatusId == b.customStatusId && a.completedAt == b.completedAt && a.dueDate == b.dueDate &&
           a.archiveStatus == b.archiveStatus && a.sharedVia == b.sharedVia && a.completed == b.completed &&
           a.archived == b.archived && a.focusSubcategoriesEnabled == b.focusSubcategoriesEnabled &&
           a.advancedPermissions == b.advancedPermissions && a.columnIndex == b.columnIndex &&
           a.positionInColumn == b.positionInColumn && a.sharedWithMe == b.sharedWithMe &&
           sameOptional(a.owner, b.owner, sameOwner) && a.taskIds == b.taskIds;
}

namespace {

// Ties the simple fields into a tuple of references, which is valid only as long as the model it
// was made from. The group, tasks and create failures are left out and compared separately. A new
// simple field of the model belongs here, or the card comparisons will miss its changes.
auto cardScalars(const GroupCardModel &m)
{
    return std::tie(m.completed, m.blocked, m.progress, m.documentCount, m.documentsFailed, m.inFlow, m.mayChangeFlow,
                    m.mayOpenForm, m.mayEdit, m.mayCreateRelative, m.relativeEnabled, m.mayDelete, m.mayAddTask,
                    m.mayMove, m.expanded, m.documentsShown, m.inlineEdit, m.locked, m.today, m.language);
}

} // namespace

bool canvasSameCardChrome(const GroupCardModel &a, const GroupCardModel &b)
{
    // Tasks are compared only by their number; a change within a task does not show here and is
    // left to operator==.
    return cardScalars(a) == cardScalars(b) && a.tasks.size() == b.tasks.size() && canvasSameGroup(a.group, b.group) &&
           a.createFailures == b.createFailures;
}

bool canvasSameCardButCounts(const GroupCardModel &a, const GroupCardModel &b)
{
    // Progress that appears or goes away is more than a changed count: a total going from 0 to 3
    // yields false, while 3 to 4 may still pass.
    if ((a.progress.total > 0) != (b.progress.total > 0)) return false;
    GroupCardModel relaxed = a;
    relaxed.completed = b.completed;
    relaxed.blocked = b.blocked;
    relaxed.progress = b.progress;
    return canvasSameCardChrome(relaxed, b);
}

bool canvasSameCardButRights(const GroupCardModel &a, const GroupCardModel &b)
{
    // Levels just these two rights and then uses the full comparison, tasks included. A change in
    // any other right, such as mayEdit, yields false.
    GroupCardModel relaxed = a;
    relaxed.mayChangeFlow = b.mayChangeFlow;
    relaxed.mayDelete = b.mayDelete;
    return relaxed == b;
}

bool canvasSameCardButGroupState(const GroupCardModel &a, const GroupCardModel &b)
{
    const TaskGroup::Fields &x = a.group.fields();
    const TaskGroup::Fields &y = b.group.fields();
    // Unlike its siblings, this asks for a real change of state: two equal models, or two that
    // differ only in updatedAt, yield false.
    if (x.status == y.status && x.customStatusId == y.customStatusId && x.completedAt == y.completedAt &&
        x.completed == y.completed)
        return false;
    TaskGroup::Fields moved = x;
    moved.status = y.status;
    moved.customStatusId = y.customStatusId;
    moved.completedAt = y.completedAt;
    moved.completed = y.completed;
    // The update time is carried along so that a new stamp coming with the state change does not
    // count as another difference.
    moved.updatedAt = y.updatedAt;
    GroupCardModel relaxed = a;
    relaxed.group = TaskGroup(std::move(moved));
    return relaxed == b;
}

bool operator==(const GroupCardModel &a, const GroupCardModel &b)
{
    // The cheaper comparison runs first, so the tasks are gone through only when the rest of the
    // card matches.
    return canvasSameCardChrome(a, b) && sameList(a.tasks, b.tasks, canvasSameTask);
}

GroupCardModel buildGroupCardModel(const ZidurezController &controller, const CanvasTables &tables,
                                   const CanvasCardContext &context, const TaskGroup &group)
{
    GroupCardModel model;
    model.group = group;
    model.tasks = tables.tasksByGroup.value(group.id());
    // The two counts are independent: a completed task that is also blocked adds to both.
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
    // This depends on the group itself, whereas relativeEnabled below depends only on what the
    // canvas is doing at the moment.
    model.mayCreateRelative = !archived && model.mayEdit;
    model.relativeEnabled = context.canCreateGroup && !context.relativeInFlight && !context.inlineBusy && !context.busy;
    model.mayDelete = canvasCanDeleteGroup(controller, group, context.demo);
    model.mayAddTask = controller.canCreateTaskIn(group.id());
    model.mayMove = controller.canMoveGroup(group);
    model.expanded = context.expanded.contains(group.id());
    model.documentsShown = context.documentsShown.contains(group.id());
    if (context.inlineGroupId == group.id()) model.inlineEdit = context.inlineDescription;
    // Must follow the line above, since while inlineBusy holds, a card is locked unless it has
    // inlineEdit set.
    model.locked = context.inlineBusy && !model.inlineEdit;
    // The day and the language are part of the model so that a change of either makes it unequal
    // to the previous one, even when the group's data is the same.
    model.today = context.today;
    model.language = context.language;
    const QHash<QString, QString> &failures = controller.createFailures();
    // Copies only the failures of this group and its tasks, so a failure on another card leaves
    // this model equal to the one before.
    if (!failures.isEmpty()) {
        const auto note = [&](const QString &id) {
            const auto failure = failures.constFind(id);
            if (failure != failures.constEnd()) model.createFailures.insert(id, *failure);
        };
        note(group.id());
        for (const TaskItem &task : model.tasks) note(task.id());
    }
    return model;
}

QStringList canvasReorderKeys(const QList<qint64> &columns, const CanvasTables &tables)
{
    QStringList keys;
    const auto add = [&](const TaskGroup &group) {
        // The prefixes keep a group and a task with the same id apart. Group g1 with tasks t1 and
        // t2 gives canvas-item-g1, canvas-row-t1, canvas-row-t2.
        keys << QStringLiteral("canvas-item-") + group.id();
        const auto tasks = tables.tasksByGroup.constFind(group.id());
        if (tasks == tables.tasksByGroup.constEnd()) return;
        for (const TaskItem &task : *tasks) keys << QStringLiteral("canvas-row-") + task.id();
    };
    // Keys follow the order of `columns`, then position within each column, with shared groups
    // last. An own group whose column is not in the list gets no key.
    for (const qint64 column : columns)
        for (const TaskGroup &group : canvasGroupsOfColumn(tables.own, column)) add(group);
    for (const TaskGroup &group : tables.shared) add(group);
    return keys;
}

} // namespace zidurez
