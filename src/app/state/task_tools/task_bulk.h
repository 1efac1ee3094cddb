#pragma once

#include "app/models/task_draft.h"
#include "app/models/task_item.h"
#include "app/ui/mv_tokens.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zidurez {

class ZidurezController;

// An entry a screen adds to the task menus (the Flow's "Move to …").
struct TaskMenuExtra {
    QString label;
    MvGlyph icon;
    std::function<QCoro::Task<>()> onSelected;
    bool enabled = true;
};

// What one bulk change did. `undo` is there exactly when something was changed; the result of an
// undo never carries one.
struct TaskBulkResult {
    int done = 0;
    // Tasks that already had the wanted value; in the result of an undo, tasks changed since.
    int unchanged = 0;
    int skipped = 0;
    QStringList failed;
    std::function<QCoro::Task<TaskBulkResult>()> undo;
};

// What a screen with a multi-selection hands to the bulk menu.
struct TaskBulkSelection {
    std::vector<TaskItem> tasks;
    int others = 0;
    std::vector<TaskMenuExtra> extras;
    std::function<void(const QSet<QString> &)> onTrashed;
};

// The singular and plural past participle of a bulk change ("completed"/"completed").
using TaskBulkDoneWords = std::pair<QString, QString>;

// The one-line summary of a bulk result, parts joined by " · ".
QString taskBulkMessage(const TaskBulkDoneWords &done, const TaskBulkResult &result, bool changedLater = false,
                        int others = 0);

// Applies one change to a list of tasks, one task at a time, through the controller. Refusals are
// counted, never thrown. It keeps nothing between calls: a menu makes one per action.
class TaskBulkActions {
    Q_DECLARE_TR_FUNCTIONS(TaskBulkActions)
public:
    explicit TaskBulkActions(ZidurezController *controller) : m_controller(controller) {}

    QCoro::Task<TaskBulkResult> trash(std::vector<TaskItem> tasks);
    QCoro::Task<TaskBulkResult> duplicate(std::vector<TaskItem> tasks);
    QCoro::Task<TaskBulkResult> setDueDate(std::vector<TaskItem> tasks, QString dueDate);
    QCoro::Task<TaskBulkResult> setUrgency(std::vector<TaskItem> tasks, QString urgency);
    QCoro::Task<TaskBulkResult> setStatus(std::vector<TaskItem> tasks, QString status,
                                          std::optional<QString> customStatusId = std::nullopt,
                                          bool sameCategoryIsDone = false);
    QCoro::Task<TaskBulkResult> moveInGroups(std::vector<TaskItem> tasks, bool toTop);

    bool canEdit(const TaskItem &task) const;
    bool canTrash(const TaskItem &task) const;
    bool canDuplicate(const TaskItem &task) const;
    bool canSetDate(const TaskItem &task) const;
    bool canSetStatus(const TaskItem &task, const QString &status, const std::optional<QString> &customStatusId) const;
    bool canPosition(const TaskItem &task) const;

    // The draft of a copy of `task`: what both the bulk and the single-task duplicate create.
    static TaskDraft copyDraft(const TaskItem &task);

    // One undo step: true reverted, false failed, none when the item changed since and was left alone.
    using UndoStep = std::function<QCoro::Task<std::optional<bool>>()>;
    using UndoRecord = std::pair<QString, UndoStep>;

private:
    using Eligible = std::function<bool(const TaskItem &)>;
    using Apply = std::function<QCoro::Task<std::optional<UndoStep>>(TaskItem)>;
    using Unchanged = std::function<bool(const TaskItem &)>;

    std::optional<TaskItem> _live(const QString &id) const;
    bool _free(const TaskItem &task) const;
    QCoro::Task<TaskBulkResult> _each(std::vector<TaskItem> tasks, Eligible eligible, Apply apply,
                                      Unchanged unchanged = {});

    QPointer<ZidurezController> m_controller;
};

} // namespace zidurez
