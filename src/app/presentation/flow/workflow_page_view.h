#pragma once

// What the Flow page's rows, cards and header ask of the page: what they read to draw themselves,
// and the moves, selection and zen they hand back to it. The rows and the toolbar know the page
// only through this face, so the page can include them without them including the page.

#include "app/models/task_item.h"
#include "app/models/workflow_item.h"
#include "app/models/workflow_ref.h"
#include "app/presentation/flow/workflow_model.h"

#include <QList>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zidurez {

class AppContext;
class WorkflowPageView;
class WorkflowState;
class WorkspaceFrame;
class ZidurezController;

// What rows and cards place from the item actions (status control, menus, removal, opening). Each
// answers null when it has nothing to place; the page fills them with the workspace's own actions.
struct WorkflowEntryHooks {
    std::function<QWidget *(WorkflowPageView &, const WorkflowItem &)> status;
    std::function<QWidget *(WorkflowPageView &, const WorkflowItem &, const std::vector<WorkflowItem> &, int)> menu;
    std::function<QWidget *(WorkflowPageView &, const WorkflowItem &, const std::vector<WorkflowItem> &, int)> mobileMenu;
    std::function<QWidget *(WorkflowPageView &, const WorkflowItem &)> removeButton;
    // Wraps a row or card in its secondary-click menu; answers the wrapper (or the child).
    std::function<QWidget *(WorkflowPageView &, const WorkflowItem &, const TaskItem *, QWidget *)> taskMenu;
    // A tap on a row or card: opens it, or toggles its selection with the selection modifier.
    std::function<void(WorkflowPageView &, const WorkflowItem &, const TaskItem *, Qt::KeyboardModifiers)> activate;
    // "Remove" of the selection bar.
    std::function<void(WorkflowPageView &, QList<WorkflowRef>)> remove;
};

class WorkflowPageView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual WorkspaceFrame *frame() const = 0;
    virtual ZidurezController *controller() const = 0;
    virtual WorkflowState *state() const = 0;
    // The engine's context: the frame's.
    virtual AppContext *appContext() const = 0;
    virtual const WorkflowPlan &plan() const = 0;
    virtual WorkflowEntryHooks &hooks() = 0;

    // ---- what rows and cards read
    virtual bool zen() const = 0;
    // The layout is "cards".
    virtual bool cards() const = 0;
    // `_workflowEnabled` of the moment.
    virtual bool enabled() const = 0;
    virtual int windowWidth() const = 0;
    virtual QSet<QString> hiddenColumns() const = 0;
    virtual bool isSelected(const WorkflowItem &item) const = 0;
    // The loaded task behind a task item, or null.
    virtual const TaskItem *task(const WorkflowItem &item) const = 0;
    virtual bool isLeaving(const WorkflowItem &item) const = 0;
    virtual bool subtasksSwitchOn() const = 0;
    virtual bool subtasksOpen(const QString &taskId) const = 0;
    virtual void toggleSubtasksFlip(const QString &taskId) = 0;
    virtual void toggleSubtasksSwitch() = 0;
    // A task drag, a canvas group drag or a Flow handle drag is running: lists hold their animations.
    virtual bool userDragging() const = 0;

    // ---- moves and selection
    virtual QList<WorkflowRef> dragRefs(const WorkflowRef &ref) const = 0;
    virtual void moveWorkflow(const WorkflowRef &ref, const WorkflowRef &target, bool after) = 0;
    virtual void moveWorkflowStep(const WorkflowItem &item, const std::vector<WorkflowItem> &items, int index, int delta) = 0;
    virtual void moveWorkflowToSection(const QList<WorkflowRef> &refs, const QString &section) = 0;
    virtual void longPress(const WorkflowItem &item, const TaskItem *task) = 0;
    // Wraps a row or card in the AI effect host of its Flow entry.
    virtual QWidget *aiHost(const WorkflowItem &item, QWidget *child, QPointF alignment, double radius = 0) = 0;

    // ---- header and zen
    virtual QCoro::Task<> confirmClearWorkflow() = 0;
    // Counts a row or card built, for the page's figure of them.
    virtual void countBuiltEntry() = 0;
};

} // namespace zidurez
