#pragma once

// The status control of one Flow item and what a change of status does from the Flow view: a task
// gets the task status button, a group, sprint or loaded document the workspace's entity status
// control, anything else a read-only badge. Completing an item from the Flow also takes it out of
// the Flow after the 220 ms leave animation, with a toast that offers to undo both steps.

#include "app/models/task_item.h"
#include "app/models/workflow_item.h"
#include "app/models/workflow_ref.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace zidurez {

class MvAiDrawIn;
class TaskStatusButton;
class WorkspaceFrame;
class ZidurezController;

// The wait between a completion's status change and the removal from the Flow; none under reduced
// motion.
inline constexpr std::chrono::milliseconds kWorkflowCompletionDelay{220};

// A base status ("pending", "in_progress", "completed") and the custom status refining it.
struct WorkflowStatusChoice {
    QString status;
    std::optional<QString> customStatusId;
    bool operator==(const WorkflowStatusChoice &) const = default;
};

// The status of a document, group or sprint as the controller holds it: a group without a status
// reads "completed" when its completed flag is set; anything not loaded reads ("pending", none).
WorkflowStatusChoice workflowEntityState(const ZidurezController &controller, const QString &type, const QString &id);

// What an undo of a completion puts back: the item, its status before, and where it stood in the
// whole Flow (-1 when it was not there) and in which section.
struct WorkflowUndoSnapshot {
    WorkflowRef ref;
    WorkflowStatusChoice previous;
    int position = -1;
    QString section;
};

// The status control of a row or card. It follows the controller and the frame's leaving set by
// itself; a reused row hands it the item's new copy with setItem().
class WorkflowEntryStatus : public QWidget {
    Q_OBJECT
public:
    enum class Kind { none, badge, task, entity };

    WorkflowEntryStatus(WorkspaceFrame *frame, WorkflowItem item, QWidget *parent = nullptr);

    void setItem(WorkflowItem item);
    const WorkflowItem &item() const { return m_item; }
    Kind kind() const { return m_kind; }
    // The task button while the item is a loaded task, else null.
    TaskStatusButton *taskButton() const;
    // The control inside the AI draw-in (button, entity control or badge), null when none.
    QWidget *control() const;
    // Whether the task button reacts now.
    bool taskEnabled() const { return m_taskEnabled; }

private:
    void refresh();
    Kind kindNow(std::optional<TaskItem> *task) const;
    void rebuild(Kind kind, const std::optional<TaskItem> &task);

    QPointer<WorkspaceFrame> m_frame;
    QPointer<ZidurezController> m_controller;
    WorkflowItem m_item;
    Kind m_kind = Kind::none;
    QString m_badgeStatus;
    bool m_taskEnabled = false;
    QPointer<MvAiDrawIn> m_drawIn;
    QPointer<QWidget> m_control;
    QPointer<TaskStatusButton> m_taskButton;
    QPointer<QWidget> m_glyph;
};

// The item's status control wrapped in the AI draw-in, as rows and cards place it.
QWidget *workflowEntryStatus(WorkspaceFrame *frame, const WorkflowItem &item, QWidget *parent = nullptr);

// Changes a task's status from the Flow view; completing it while the Flow may be changed also
// takes it out of the Flow, and a refused removal puts the previous status back.
QCoro::Task<> setWorkflowTaskStatus(QPointer<WorkspaceFrame> frame, TaskItem task, QString status,
                                    std::optional<QString> customStatusId = std::nullopt);
// The same for a document, group or sprint item.
QCoro::Task<> setWorkflowEntityStatus(QPointer<WorkspaceFrame> frame, WorkflowItem item, QString status,
                                      std::optional<QString> customStatusId = std::nullopt);

// The undo steps the completion toasts offer. Each reports a failed step with a danger toast.
QCoro::Task<> undoWorkflowTaskCompletion(QPointer<WorkspaceFrame> frame, WorkflowUndoSnapshot snapshot);
QCoro::Task<> undoWorkflowEntityCompletion(QPointer<WorkspaceFrame> frame, WorkflowUndoSnapshot snapshot);

} // namespace zidurez
