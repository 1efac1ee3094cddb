#pragma once

// The Flow page: the user's own ordered queue of tasks, documents, groups and sprints in the
// sections "In progress" and "On the radar", as cards or a list, with its header and toolbar, zen
// mode, reordering by handle, drag or keyboard, and a selection that moves or removes items
// together. The page is made afresh whenever the frame shows the Flow; what outlives it is the
// frame's WorkflowState and the controller's Flow preferences.

#include "app/models/task_item.h"
#include "app/models/workflow_item.h"
#include "app/models/workflow_ref.h"
#include "app/presentation/features/workflow_model.h"
#include "app/state/shared_list.h"
#include "app/state/task_tools/task_bulk.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace zidurez {

class AppContext;
class WorkflowHeader;
class WorkflowPage;
class WorkflowSectionBlock;
class WorkflowState;
class WorkspaceFrame;
class ZenChrome;
class ZidurezController;

// What rows and cards place from the item actions (status control, menus, removal, opening). Each
// answers null when it has nothing to place; the page fills them with the workspace's own actions.
struct WorkflowEntryHooks {
    std::function<QWidget *(WorkflowPage &, const WorkflowItem &)> status;
    std::function<QWidget *(WorkflowPage &, const WorkflowItem &, const std::vector<WorkflowItem> &, int)> menu;
    std::function<QWidget *(WorkflowPage &, const WorkflowItem &, const std::vector<WorkflowItem> &, int)> mobileMenu;
    std::function<QWidget *(WorkflowPage &, const WorkflowItem &)> removeButton;
    // Wraps a row or card in its secondary-click menu; answers the wrapper (or the child).
    std::function<QWidget *(WorkflowPage &, const WorkflowItem &, const TaskItem *, QWidget *)> taskMenu;
    // A tap on a row or card: opens it, or toggles its selection with the selection modifier.
    std::function<void(WorkflowPage &, const WorkflowItem &, const TaskItem *, Qt::KeyboardModifiers)> activate;
    // "Remove" of the selection bar.
    std::function<void(WorkflowPage &, QList<WorkflowRef>)> remove;
};

class WorkflowPage : public QWidget {
    Q_OBJECT
public:
    WorkflowPage(WorkspaceFrame *frame, QWidget *parent = nullptr);
    ~WorkflowPage() override;

    // Builds the page again from the frame's Flow state and the controller.
    void refresh();

    WorkspaceFrame *frame() const;
    ZidurezController *controller() const;
    WorkflowState *state() const;
    // The engine's context: the frame's.
    AppContext *appContext() const;
    const WorkflowPlan &plan() const { return m_plan; }
    WorkflowEntryHooks &hooks() { return m_hooks; }

    // ---- what rows and cards read
    bool zen() const;
    // The layout is "cards".
    bool cards() const;
    // `_workflowEnabled` of the moment.
    bool enabled() const;
    int windowWidth() const;
    QSet<QString> hiddenColumns() const;
    bool isSelected(const WorkflowItem &item) const;
    // The loaded task behind a task item, or null (looked up by id through an index of the
    // controller's current task list).
    const TaskItem *task(const WorkflowItem &item) const;
    bool isLeaving(const WorkflowItem &item) const;
    // "zen", "cards" or "list".
    QString subtasksView() const;
    bool subtasksSwitchOn() const;
    bool subtasksOpen(const QString &taskId) const;
    void toggleSubtasksFlip(const QString &taskId);
    void toggleSubtasksSwitch();
    // A task drag, a canvas group drag or a Flow handle drag is running: lists hold their animations.
    bool userDragging() const;

    // ---- moves and selection
    QList<WorkflowRef> dragRefs(const WorkflowRef &ref) const;
    void moveWorkflow(const WorkflowRef &ref, const WorkflowRef &target, bool after);
    void moveWorkflowStep(const WorkflowItem &item, const std::vector<WorkflowItem> &items, int index, int delta);
    void moveWorkflowToSection(const QList<WorkflowRef> &refs, const QString &section);
    void toggleSelection(const WorkflowItem &item);
    void longPress(const WorkflowItem &item, const TaskItem *task);
    std::optional<TaskBulkSelection> bulkSelection(const WorkflowItem &item);
    std::vector<TaskMenuExtra> sectionExtras(const WorkflowItem &item);
    // Wraps a row or card in the AI effect host of its Flow entry.
    QWidget *aiHost(const WorkflowItem &item, QWidget *child, QPointF alignment, double radius = 0);

    // ---- header and zen
    QCoro::Task<> confirmClearWorkflow();
    void setZenLimit(int limit);
    void exitZen();
    void clearSelection();

    // Shown pieces, for tests and the frame.
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *selectionBar() const { return m_selectionBar; }
    WorkflowSectionBlock *sectionBlock(const QString &section) const { return m_blocks.value(section); }
    WorkflowHeader *header() const { return m_header; }
    // How many rows and cards were built since the page was made.
    int entriesBuilt() const { return m_entriesBuilt; }
    void countBuiltEntry() { ++m_entriesBuilt; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    static QCoro::Task<> runMove(QPointer<WorkflowPage> self, QList<WorkflowRef> moved, WorkflowRef target, bool after);
    static QCoro::Task<> runSectionMove(QPointer<WorkflowPage> self, QList<WorkflowRef> refs, QString section);
    void scheduleRefresh();
    void rebuildHeader();
    void rebuildBody();
    void rebuildOverlays();
    void placeOverlays();
    void applyInsets();
    // Back navigation while in zen leaves zen instead of the page.
    bool backRequested();

    QPointer<WorkspaceFrame> m_frame;
    QPointer<ZidurezController> m_controller;
    QPointer<WorkflowState> m_state;
    WorkflowEntryHooks m_hooks;
    WorkflowPlan m_plan;
    mutable SharedList<TaskItem> m_indexedTasks;
    mutable bool m_taskIndexBuilt = false;
    mutable QHash<QString, const TaskItem *> m_taskIndex;
    bool m_refreshScheduled = false;
    int m_entriesBuilt = 0;

    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_topSpacer = nullptr;
    class TopSpace;
    TopSpace *m_top = nullptr;
    ZenChrome *m_headerChrome = nullptr;
    QWidget *m_headerBox = nullptr;
    WorkflowHeader *m_header = nullptr;
    QWidget *m_review = nullptr;
    QWidget *m_errorLine = nullptr;
    QWidget *m_bodyBox = nullptr;
    QVBoxLayout *m_body = nullptr;
    QString m_bodySignature;
    QWidget *m_stateView = nullptr;
    QWidget *m_gap = nullptr;
    QHash<QString, WorkflowSectionBlock *> m_blocks;
    class WorkflowTable *m_flatTable = nullptr;
    ZenChrome *m_zenChrome = nullptr;
    QString m_zenSignature;
    QWidget *m_selectionBar = nullptr;
    QString m_selectionSignature;
};

// The Flow page of a frame.
QWidget *makeWorkflowPage(WorkspaceFrame *frame, QWidget *parent);

} // namespace zidurez
