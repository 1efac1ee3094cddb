#pragma once

// What the user does with one Flow item besides changing its status: the actions menu of a row or
// card and its narrow variant, the task menu around a task's row, taking items out of the Flow,
// opening the object behind an item by click (modifier keys choose a tab, a window or the
// selection), the information dialog of an item that cannot be opened, and the Flow link toggle
// that the task detail, the canvas's group cards and the sprint menu share.

#include "app/models/task_item.h"
#include "app/models/workflow_item.h"
#include "app/models/workflow_ref.h"
#include "app/state/task_tools/task_bulk.h"
#include "app/ui/mv_menu.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace zidurez {

class MvIconButton;
class MvMenuButton;
class WorkspaceFrame;
class ZidurezController;

// What the Flow page lends the item actions: its frame, its selection and its moves. The page's Flow
// state implements it; the actions keep a guarded pointer to it and do nothing once it is gone.
class WorkflowEntryHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual WorkspaceFrame *workflowFrame() const = 0;
    virtual bool workflowSelected(const WorkflowRef &ref) const = 0;
    // Adds the item to the selection, or takes it out when it was there; rebuilds.
    virtual void toggleWorkflowSelection(const WorkflowItem &item) = 0;
    // Takes refs out of the selection after they left the Flow; rebuilds.
    virtual void dropFromWorkflowSelection(const QList<WorkflowRef> &refs) = 0;
    // One place up (-1) or down (+1) within the item's table, skipping selected neighbours.
    virtual void moveWorkflowStep(const WorkflowItem &item, const QList<WorkflowItem> &items, int index, int delta) = 0;
    // The "Move to …" entry of the item (none while the watch section is not offered).
    virtual std::vector<TaskMenuExtra> workflowSectionExtras(const WorkflowItem &item) = 0;
    // The selection as the bulk menu takes it, when it holds this item and more.
    virtual std::optional<TaskBulkSelection> workflowBulkSelection(const WorkflowItem &item) = 0;
};

// The warning toast for an object that is gone or not permitted.
void workflowUnavailable(QWidget *context, const QString &type);

// ---- menus ----------------------------------------------------------------------------------------

// The values of the menu entries.
enum class WorkflowMenuAct { notes, section, up, down, remove };

// The two move entries for the item at `index` of a table of `length` items.
QList<MvMenuItem> workflowMoveItems(bool enabled, int index, int length);
// The entries of the actions menu, or of the narrow menu (notes and the moves only), as they stand.
QList<MvMenuItem> workflowMenuItems(WorkflowEntryHost &host, const WorkflowItem &item, int index, int length,
                                    bool mobile);

// The actions trigger of a row or card ("Actions for <title>"): its entries are worked out when it
// is pressed. A reused row gives it the item's new place with setEntry().
class WorkflowEntryMenu : public QWidget {
    Q_OBJECT
public:
    WorkflowEntryMenu(WorkflowEntryHost *host, WorkflowItem item, QList<WorkflowItem> items, int index, bool mobile,
                      QWidget *parent = nullptr);

    void setEntry(WorkflowItem item, QList<WorkflowItem> items, int index);
    MvIconButton *trigger() const { return m_trigger; }
    // What pressing the trigger does.
    void open();
    // Carries out an entry as choosing it does.
    void choose(WorkflowMenuAct act);

private:
    QPointer<WorkflowEntryHost> m_host;
    WorkflowItem m_item;
    QList<WorkflowItem> m_items;
    int m_index;
    bool m_mobile;
    MvMenuButton *m_menu = nullptr;
    MvIconButton *m_trigger = nullptr;
};

QWidget *workflowMenu(WorkflowEntryHost *host, const WorkflowItem &item, const QList<WorkflowItem> &items, int index,
                      QWidget *parent = nullptr);
QWidget *workflowMobileMenu(WorkflowEntryHost *host, const WorkflowItem &item, const QList<WorkflowItem> &items,
                            int index, QWidget *parent = nullptr);

// The child wrapped in the task context menu region when the item's task is loaded (secondary click
// or long press), else the child itself.
QWidget *workflowTaskMenu(WorkflowEntryHost *host, const WorkflowItem &item, const std::optional<TaskItem> &task,
                          QWidget *child, QWidget *parent = nullptr);

// ---- removal --------------------------------------------------------------------------------------

// Takes the items out of the Flow while it may be changed; the removed refs leave the selection, a
// failure shows a danger toast.
QCoro::Task<> removeWorkflow(QPointer<WorkflowEntryHost> host, QList<WorkflowRef> refs);

// The "Remove from Flow" icon button of narrow rows and cards and of wide cards; it follows the
// controller's state by itself.
class WorkflowRemoveButton : public QWidget {
    Q_OBJECT
public:
    WorkflowRemoveButton(WorkflowEntryHost *host, WorkflowItem item, QWidget *parent = nullptr);
    void setItem(WorkflowItem item) { m_item = std::move(item); }
    MvIconButton *button() const { return m_button; }

private:
    void refresh();
    QPointer<WorkflowEntryHost> m_host;
    WorkflowItem m_item;
    MvIconButton *m_button = nullptr;
};
QWidget *workflowRemoveButton(WorkflowEntryHost *host, const WorkflowItem &item, QWidget *parent = nullptr);

// ---- opening --------------------------------------------------------------------------------------

// A click on a row or card: no Cmd/Ctrl opens, Cmd/Ctrl alone toggles the selection, with Shift a
// window, with Alt a tab. `modifiers` are those of the click; the keyboard is asked without them.
void activateWorkflowEntry(WorkflowEntryHost *host, const WorkflowItem &item, const std::optional<TaskItem> &task,
                           std::optional<Qt::KeyboardModifiers> modifiers = std::nullopt);
// Opens the object behind an item that is not a loaded task: a sprint's or group's focus board, a
// document (tab from 640 wide, else its dialog), the warning when it is gone, the information dialog
// for a task that is not loaded.
void openWorkflowEntity(WorkspaceFrame *frame, const WorkflowItem &item);
// The information dialog of an item; it follows the controller while open and completes when closed.
QCoro::Task<> openEntry(QPointer<WorkspaceFrame> frame, WorkflowItem item);

// ---- the Flow link --------------------------------------------------------------------------------

// Whether `controller` may change the Flow now (a task window: its "workflow" capability).
bool workflowLinkEnabled(const ZidurezController &controller);
// Takes the object out of the Flow when it is there, else puts it first; nothing while the Flow may
// not be changed. A failure shows a danger toast at `context` when it is still there. A task
// window's mirror relays its own task to the main window. Answers whether the Flow changed.
QCoro::Task<bool> toggleWorkflowLink(QPointer<QWidget> context, QPointer<ZidurezController> controller, WorkflowRef ref);

} // namespace zidurez
