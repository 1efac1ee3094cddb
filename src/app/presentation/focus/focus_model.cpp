/*
 * Derives plain values for the board from the controller's tasks, groups, statuses and sprints,
 * keeping no state of its own between calls. Columns come from one chain: focusExtended decides
 * whether a group is split by custom statuses, focusStatuses supplies them, focusCols builds the
 * list, and focusColHolds assigns tasks against that whole list. A drop is meant to ask
 * focusCanDrop first and then call focusDropStatus, which starts the write and returns at once.
 * focusMoveToSprint is the other writer; it awaits each update, and focusMoveMessage turns its
 * outcome into text. Ids are looked up again when needed, so a vanished task or sprint is an
 * ordinary case here.
 */
#include "app/presentation/focus/focus_model.h"

#include "app/core/date_time.h"
#include "app/core/detach.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/formatting.h"
#include "app/models/task_draft.h"
#include "app/models/workflow_item.h"
#include "app/models/workflow_note.h"
#include "app/presentation/task_tools/task_status_visuals.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {

// Gives the free functions below a tr() of their own. The struct name is the translation context,
// so renaming it detaches the existing translations.
struct FocusModelTexts {
    Q_DECLARE_TR_FUNCTIONS(FocusModelTexts)
};

// Returns a copy, so the caller's task stays valid when the controller's list changes, as it may
// while focusMoveToSprint is suspended.
std::optional<TaskItem> taskById(const ZidurezController &controller, const QString &id) {
    for (const TaskItem &task : controller.tasks()) {
        if (task.id() == id) return task;
    }
    return std::nullopt;
}

std::optional<TaskGroup> groupById(const ZidurezController &controller, const QString &id) {
    for (const TaskGroup &group : controller.groups()) {
        if (group.id() == id) return group;
    }
    return std::nullopt;
}

} // namespace

// ---- status columns -------------------------------------------------------------------------------

const QStringList &focusCategories() {
    // The order here is the left-to-right order in which focusCols lays out the categories.
    static const QStringList categories{QStringLiteral("pending"), QStringLiteral("in_progress"),
                                        QStringLiteral("completed")};
    return categories;
}

QString focusStatusLabel(const QString &category) {
    if (category == u"completed") return FocusModelTexts::tr("Completed");
    if (category == u"in_progress") return FocusModelTexts::tr("In progress");
    return FocusModelTexts::tr("Pending");
}

QColor focusCategoryColor(const ZidurezPalette &palette, const QString &category) {
    return taskStatusCategoryColor(palette, category);
}

QString focusCategoryIcon(const QString &category) {
    if (category == u"completed") return QStringLiteral("check-circle");
    if (category == u"in_progress") return QStringLiteral("rotate-cw");
    return QStringLiteral("circle");
}

bool focusExtended(const ZidurezController &controller, const TaskGroup &group) {
    // The group's own setting wins whenever it is present, even when it is false. Only a group
    // without one, and not shared with the user, falls through to the controller's shared config.
    if (group.focusSubcategoriesEnabled()) return *group.focusSubcategoriesEnabled();
    if (group.sharedWithMe()) return false;
    const Json &config = controller.sharedConfig();
    if (!config.is_object()) return false;
    const auto it = config.find("focusSubcategoriesEnabled");
    // The type is checked before get<bool>(), which throws on a value of another JSON type. A
    // missing key or a text such as "true" therefore counts as off.
    return it != config.end() && it->is_boolean() && it->get<bool>();
}

std::vector<CustomStatus> focusStatuses(const ZidurezController &controller, const TaskGroup &group,
                                        const QString &category) {
    std::vector<CustomStatus> out;
    for (const CustomStatus &status : controller.customStatuses()) {
        // Matches on the group's owner, not the current user, so a group shared by someone else
        // shows that owner's statuses.
        if (status.userId() == group.userId() && status.category() == category) out.push_back(status);
    }
    // Order decides first and name breaks ties; the stable sort leaves entries equal in both in
    // catalog order, so columns don't swap between builds.
    std::stable_sort(out.begin(), out.end(), [](const CustomStatus &a, const CustomStatus &b) {
        if (a.order() != b.order()) return a.order() < b.order();
        return a.name() < b.name();
    });
    return out;
}

// Gives every category at least one column and exactly one default, which focusColHolds relies on
// to place tasks without a usable custom status. A null group, or one that is not extended, gives
// the three plain categories.
std::vector<FocusCol> focusCols(const ZidurezController &controller, const ZidurezPalette &palette,
                                const std::optional<TaskGroup> &group) {
    const bool extended = group && focusExtended(controller, *group);
    std::vector<FocusCol> out;
    for (const QString &category : focusCategories()) {
        const QColor categoryColor = focusCategoryColor(palette, category);
        const std::vector<CustomStatus> statuses =
            extended ? focusStatuses(controller, *group, category) : std::vector<CustomStatus>{};
        // Also reached in an extended group when the owner has no status in this category: the
        // category keeps one whole column, without a customStatusId, so its tasks stay visible.
        if (statuses.empty()) {
            out.push_back({category, category, focusStatusLabel(category), focusCategoryIcon(category), categoryColor,
                           std::nullopt, true});
            continue;
        }
        // When no status is flagged as default, the first in sorted order takes the role. With
        // "Review" (order 1) and "Blocked" (order 2), both unflagged, the "Review" column collects
        // the category's unassigned tasks.
        auto defaultIt = std::find_if(statuses.begin(), statuses.end(),
                                      [](const CustomStatus &s) { return s.isDefault(); });
        const QString defaultId = defaultIt != statuses.end() ? defaultIt->id() : statuses.front().id();
        for (const CustomStatus &status : statuses) {
            QColor color = categoryColor;
            // A default status keeps the category colour even if it has one of its own. For the
            // others, no colour means the category colour, while a colour that can't be read
            // becomes violet.
            if (!status.isDefault() && status.color() && !status.color()->isEmpty()) {
                color = statusHexColor(*status.color()).value_or(MvToneColors::color(MvTone::violet));
            }
            const QString icon =
                status.icon() && !status.icon()->isEmpty() ? *status.icon() : focusCategoryIcon(category);
            out.push_back({status.id(), category, status.name(), icon, color, status.id(), status.id() == defaultId});
        }
    }
    return out;
}

// The checks run from certain to fallback: category, whole column, exact status, then default
// column. A task in "trash" matches no category and so appears in no column.
bool focusColHolds(const std::vector<FocusCol> &columns, const FocusCol &column, const TaskItem &task) {
    if (task.status() != column.category) return false;
    if (!column.customStatusId) return true;
    if (task.customStatusId() == column.customStatusId) return true;
    if (!column.isDefault) return false;
    if (!task.customStatusId()) return true;
    // The task carries a status id that isn't this column's. If a sibling column of the same
    // category owns it, the task belongs there; if none does, for example after the status was
    // deleted, the default column takes it so that it doesn't vanish from the board.
    for (const FocusCol &other : columns) {
        if (other.category == column.category && other.customStatusId == task.customStatusId()) return false;
    }
    return true;
}

std::vector<TaskItem> focusColTasks(const std::vector<FocusCol> &columns, const FocusCol &column,
                                    const std::vector<TaskItem> &tasks) {
    std::vector<TaskItem> out;
    for (const TaskItem &task : tasks) {
        if (focusColHolds(columns, column, task)) out.push_back(task);
    }
    return out;
}

std::optional<QString> focusColStatusId(const ZidurezController &controller, const FocusCol &column) {
    if (!column.customStatusId) return std::nullopt;
    for (const CustomStatus &status : controller.customStatuses()) {
        if (status.id() == *column.customStatusId) {
            // The status's own flag decides here, not column.isDefault. A column that is default
            // only because it sorts first still sends its real id, while a flagged default is sent
            // as no custom status.
            if (status.isDefault()) return std::nullopt;
            return status.id();
        }
    }
    return std::nullopt;
}

bool focusCanDrop(const ZidurezController &controller, const std::optional<QString> &focusedGroupId,
                  const QString &taskId, const FocusCol &column) {
    const std::optional<TaskItem> task = taskById(controller, taskId);
    // The test for a focused group must stand by itself: without it, a task with no group would
    // compare equal to an absent focused group and pass.
    if (!task || !focusedGroupId || task->groupId() != focusedGroupId) return false;
    // A task window's mirror answers true only for the window's own task with the right to edit it.
    if (!controller.canEditTask(*task)) return false;
    // Refuses a second change while an earlier write of the same task is still pending.
    if (controller.pendingTaskWrites().contains(task->id())) return false;
    return task->allows(column.category, focusColStatusId(controller, column));
}

// Checks only that the task exists and would really change column. Rights, pending writes and
// allowed transitions are left to focusCanDrop, so call that first.
bool focusDropStatus(ZidurezController &controller, const std::optional<QString> &focusedGroupId,
                     const QString &taskId, const FocusCol &column) {
    const std::optional<TaskItem> task = taskById(controller, taskId);
    if (!task) return false;
    std::optional<TaskGroup> group;
    if (focusedGroupId) group = groupById(controller, *focusedGroupId);
    // The columns are rebuilt from the controller: the board's copy may be a frame old.
    const std::vector<FocusCol> columns = focusCols(controller, ZidurezPalette{}, group);
    // Compares by key, since the passed column may come from an older build. The default palette
    // used for the rebuild is enough, because colours play no part in the match.
    for (const FocusCol &current : columns) {
        if (current.key == column.key && focusColHolds(columns, current, *task)) return false;
    }
    // The write runs on by itself, so the true returned below means sent, not accepted.
    detach(controller.updateStatus(*task, column.category, focusColStatusId(controller, column)));
    return true;
}

// ---- board width --------------------------------------------------------------------------------

FocusBoardGeometry focusBoardGeometry(int columns, double available, double windowWidth) {
    FocusBoardGeometry out;
    // Treats zero columns as one, which keeps the division by n below valid.
    const int n = std::max(columns, 1);
    const double minimum = windowWidth >= 1280 ? 200 : 280;
    // Compares the minimum widths plus the gaps between them with the space. In a window 1000 wide
    // with 960 available, three columns need 3 * 280 + 2 * 14 = 868 and fit, each (960 - 28) / 3 =
    // 310.67 wide.
    if (n * minimum + (n - 1) * kFocusGap <= available) {
        out.fits = true;
        out.columnWidth = (available - (n - 1) * kFocusGap) / n;
        out.inView = n;
        out.step = out.columnWidth + kFocusGap;
        return out;
    }
    out.fits = false;
    // Five columns in the same 960 need 1456, so the board scrolls: floor(974 / 314) = 3 in view,
    // each 310.67 wide with a step of 324.67. As 314 exceeds the largest minimum plus gap (294), a
    // scrolling board of two or more columns shows fewer than it has. The lower bound of 1 covers
    // very narrow space and keeps the next division valid.
    out.inView = std::max(1, int(std::floor((available + kFocusGap) / 314.0)));
    out.columnWidth = (available - (out.inView - 1) * kFocusGap) / out.inView;
    out.step = out.columnWidth + kFocusGap;
    return out;
}

double focusSideMargin(double windowWidth) { return windowWidth < kFocusCompactWidth ? 12 : 20; }

bool focusToolbarNarrow(double windowWidth, bool sidebarShown) {
    if (windowWidth < kFocusCompactWidth) return true;
    // A window 1180 wide leaves 1140 without the sidebar, which is wide, but 1140 - 260 = 880 with
    // it, which is narrow.
    double content = windowWidth - 2 * focusSideMargin(windowWidth);
    if (sidebarShown) content -= kFocusSidebarWidth + 20;
    return content < 900;
}

// ---- header and progress ------------------------------------------------------------------------

FocusProgress focusProgress(const std::optional<QString> &groupId, const std::vector<TaskItem> &tasks) {
    FocusProgress out;
    for (const TaskItem &task : tasks) {
        // Compares optionals, so an absent groupId selects the tasks that have no group.
        if (task.groupId() != groupId || task.status() == u"trash") continue;
        ++out.total;
        if (task.status() == u"completed") ++out.completed;
    }
    // Computed separately from the two counts above, so the percentage shown need not equal
    // completed divided by total.
    out.units = canvasGroupProgress(groupId, tasks);
    return out;
}

std::vector<TaskItem> focusGroupTasks(const ZidurezController &controller, const std::optional<QString> &groupId) {
    std::vector<TaskItem> out;
    for (const TaskItem &task : controller.tasks()) {
        if (task.groupId() == groupId) out.push_back(task);
    }
    return out;
}

QString focusHeaderLine(const ZidurezController &controller, const std::optional<TaskGroup> &group,
                        const std::optional<QString> &sprintId, const std::vector<TaskItem> &groupTasks) {
    // Each part is added only if it has text, so no stray separator appears; an unknown sprint id
    // simply adds nothing. A full line reads like "Website · Sprint 4 · 3 of 8 completed".
    QStringList parts;
    if (group && !group->title().isEmpty()) parts << group->title();
    if (sprintId) {
        for (const Sprint &sprint : controller.sprints()) {
            if (sprint.id() == *sprintId) {
                if (!sprint.name().isEmpty()) parts << sprint.name();
                break;
            }
        }
    }
    if (group) {
        const FocusProgress progress = focusProgress(group->id(), groupTasks);
        parts << FocusModelTexts::tr("%1 of %2 completed").arg(progress.completed).arg(progress.total);
    }
    return parts.join(QStringLiteral(" · "));
}

// ---- card ---------------------------------------------------------------------------------------

FocusCardValues focusCardValues(const ZidurezController &controller, const TaskItem &task,
                                const std::optional<QString> &sprintFilter, const QString &today) {
    FocusCardValues out;
    out.completed = task.status() == u"completed";
    // Keeps the task's own tag order and drops ids missing from the catalog before counting. Five
    // ids with one unknown give four known tags: three shown and moreTags 1.
    std::vector<FocusTag> known;
    for (const QString &id : task.tagIds()) {
        for (const FocusTag &tag : controller.tags()) {
            if (tag.id() == id) {
                known.push_back(tag);
                break;
            }
        }
    }
    const std::size_t shown = std::min<std::size_t>(known.size(), 3);
    out.shownTags.assign(known.begin(), known.begin() + std::ptrdiff_t(shown));
    out.moreTags = int(known.size() - shown);
    for (const WorkflowItem &item : controller.workflowItems()) {
        if (item.workflowType() == u"task" && item.id() == task.id()) {
            out.inFlow = true;
            break;
        }
    }
    // The chip is filled only while no sprint filter is set.
    if (!sprintFilter && task.sprintId()) {
        for (const Sprint &sprint : controller.sprints()) {
            if (sprint.id() == *task.sprintId()) {
                out.sprintChip = sprint.name();
                break;
            }
        }
    }
    // A text comparison, which follows date order because year, month and day are written largest
    // first with fixed widths. A task due today is not overdue, nor is a completed one.
    out.overdue = !out.completed && task.dueDate() && *task.dueDate() < today;
    out.urgent = task.urgency() == u"critical" || task.urgency() == u"high";
    if (!task.assignees().empty()) out.firstAssignee = task.assignees().front();
    if (task.subtasks()) {
        out.subtasksTotal = int(task.subtasks()->size());
        for (const Subtask &subtask : *task.subtasks()) {
            if (subtask.status() == u"completed") ++out.subtasksDone;
        }
    }
    return out;
}

QString focusAssigneeInitial(const FocusAssignee &assignee) {
    const QString source = !assignee.name().isEmpty() ? assignee.name() : assignee.email();
    if (source.isEmpty()) return QStringLiteral("?");
    return source.left(1).toUpper();
}

QString focusNoteDate(const QString &text, const AppLocalizations &l10n) {
    const std::optional<DateTime> parsed = DateTime::tryParse(text);
    if (!parsed) return {};
    // Converts to local time before taking the day, so a note written near midnight UTC can show
    // the neighbouring date.
    return formatDayMonth(parsed->toLocal(), l10n.language());
}

std::optional<FocusNotePreview> focusNotePreview(const ZidurezController &controller, const TaskItem &task,
                                                 const AppLocalizations &l10n) {
    const std::optional<WorkflowNote> note = controller.latestNote(QStringLiteral("task"), task.id());
    std::optional<WorkflowItem> item;
    // The workflow entry is consulted only when there is no note at all. A latest note with blank
    // text therefore gives no preview instead of falling back to the entry's text.
    if (!note) item = controller.workflowEntry(QStringLiteral("task"), task.id());
    const QString text = note ? note->content() : item ? item->noteText().value_or(QString()) : QString();
    if (text.trimmed().isEmpty()) return std::nullopt;
    FocusNotePreview out;
    out.text = text.trimmed();
    out.agent = note ? note->originKind() == u"agent" : item && item->noteOriginKind() == u"agent";
    // An agent's text from a workflow entry is always signed "AI", even if the entry names an
    // author. An agent's note shows its author name or e-mail first and "AI" only when both are
    // missing.
    if (out.agent && !note) {
        out.author = FocusModelTexts::tr("AI");
    } else if (note && note->authorName() && !note->authorName()->isEmpty()) {
        out.author = *note->authorName();
    } else if (note && note->authorEmail() && !note->authorEmail()->isEmpty()) {
        out.author = *note->authorEmail();
    } else if (out.agent) {
        out.author = FocusModelTexts::tr("AI");
    } else if (item && item->noteAuthor() && !item->noteAuthor()->isEmpty()) {
        out.author = *item->noteAuthor();
    } else {
        out.author = FocusModelTexts::tr("User");
    }
    const std::optional<QString> created = note ? note->createdAt() : item ? item->noteCreatedAt() : std::nullopt;
    if (created) out.date = focusNoteDate(*created, l10n);
    return out;
}

// ---- sprint rights --------------------------------------------------------------------------------

namespace {

bool updatedAtReadable(const ZidurezController &controller, const Sprint &sprint) {
    // The demo workspace is exempt from needing a readable update time.
    if (controller.demoMode()) return true;
    return sprint.updatedAt() && DateTime::tryParse(*sprint.updatedAt()).has_value();
}

} // namespace

bool focusCanEditSprintAccess(const ZidurezController &controller, const QString &sprintId) {
    return controller.canEditSprintAccess(sprintId);
}

bool focusCanEditSprint(const ZidurezController &controller, const Sprint &sprint) {
    return controller.canEditSprint(sprint.id()) && updatedAtReadable(controller, sprint);
}

bool focusCanDeleteSprint(const ZidurezController &controller, const Sprint &sprint) {
    return controller.canDeleteSprint(sprint.id()) && updatedAtReadable(controller, sprint);
}

bool focusCanOpenSprintForm(const ZidurezController &controller, const Sprint &sprint) {
    if (focusCanEditSprint(controller, sprint)) return true;
    // Offline, the form can still open on a local draft when direct editing is refused, so opening
    // it does not imply focusCanEditSprint.
    return controller.offline() && controller.entityDraftAllowed(QStringLiteral("sprint"), sprint.id());
}

bool focusDemo(const ZidurezController &controller) { return controller.demoMode(); }

// ---- selection and move to a sprint -------------------------------------------------------------

QCoro::Task<FocusMoveOutcome> focusMoveToSprint(QPointer<ZidurezController> controller, QStringList ids,
                                                std::optional<QString> target,
                                                std::function<void(const QString &)> unselect) {
    // The parameters are taken by value because the coroutine outlives the call that starts it;
    // references could dangle after the first suspension.
    FocusMoveOutcome outcome;
    for (const QString &id : ids) {
        // The controller may be destroyed while a write is awaited, so the pointer is tested on
        // each round. Once it is gone, the remaining ids are all reported as failed.
        if (!controller) {
            outcome.failed << id;
            continue;
        }
        // Looked up anew for each id, since earlier awaits may have let the list change. A task
        // that is gone or already in the target leaves the selection but counts neither as moved
        // nor as failed.
        const std::optional<TaskItem> task = taskById(*controller, id);
        if (!task || task->sprintId() == target) {
            if (unselect) unselect(id);
            continue;
        }
        Json fields = Json::object();
        // Sends an explicit null to take the task out of its sprint; the field is present in both
        // cases.
        fields["sprintId"] = target ? Json(target->toStdString()) : Json(nullptr);
        QCoro::Task<bool> write = controller->updateTask(*task, TaskPatch(fields));
        const bool ok = co_await std::move(write);
        if (ok) {
            ++outcome.moved;
            if (unselect) unselect(id);
        } else {
            // unselect is not called here, so failed tasks stay selected and can be tried again.
            outcome.failed << id;
        }
    }
    co_return outcome;
}

QString focusSelectedCount(int count) {
    if (count == 1) return FocusModelTexts::tr("1 selected");
    return FocusModelTexts::tr("%1 selected").arg(count);
}

QString focusMoveMessage(const ZidurezController &controller, const FocusMoveOutcome &outcome,
                         const std::optional<QString> &target, const AppLocalizations &l10n) {
    // Any failure takes precedence over the success text: two moved and one failed yields the
    // partial message with 2 and 1.
    if (!outcome.failed.isEmpty()) return l10n.workspaceFocusBatchPartial(outcome.moved, int(outcome.failed.size()));
    QString name;
    if (!target) {
        name = FocusModelTexts::tr("no sprint");
    } else {
        // Stands in when the target id is not found among the controller's sprints.
        name = FocusModelTexts::tr("the sprint");
        for (const Sprint &sprint : controller.sprints()) {
            if (sprint.id() == *target) {
                name = sprint.name();
                break;
            }
        }
    }
    const QString moved = outcome.moved == 1 ? FocusModelTexts::tr("1 task moved")
                                             : FocusModelTexts::tr("%1 tasks moved").arg(outcome.moved);
    // The two-argument arg() fills both places in one pass, so a sprint name that itself contains
    // "%1" is left intact.
    return FocusModelTexts::tr("%1 to %2").arg(moved, name);
}

} // namespace zidurez
