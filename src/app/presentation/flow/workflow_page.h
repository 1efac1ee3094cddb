#pragma once

// The Flow page: the user's own ordered queue of tasks, documents, groups and sprints in the
// sections "In progress" and "On the radar", as cards or a list, with its header and toolbar, zen
// mode, reordering by handle, drag or keyboard, and a selection that moves or removes items
// together. The page is made afresh whenever the frame shows the Flow; what outlives it is the
// frame's WorkflowState and the controller's Flow preferences.

#include "app/models/task_item.h"
#include "app/models/workflow_item.h"
#include "app/models/workflow_ref.h"
#include "app/presentation/flow/workflow_model.h"
#include "app/presentation/flow/workflow_page_view.h"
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

class WorkflowPage : public WorkflowPageView {
    Q_OBJECT
public:
    WorkflowPage(WorkspaceFrame *frame, QWidget *parent = nullptr);
    ~WorkflowPage() override;

    // Builds the page again from the frame's Flow state and the controller.
    void refresh();

    WorkspaceFrame *frame() const override;
    ZidurezController *controller() const override;
    WorkflowState *state() const override;
    // The engine's context: the frame's.
    AppContext *appContext() const override;
    const WorkflowPlan &plan() const override { return m_plan; }
    WorkflowEntryHooks &hooks() override { return m_hooks; }

    // ---- what rows and cards read
    bool zen() const override;
    // The layout is "cards".
    bool cards() const override;
    // `_workflowEnabled` of the moment.
    bool enabled() const override;
    int windowWidth() const override;
    QSet<QString> hiddenColumns() const override;
    bool isSelected(const WorkflowItem &item) const override;
    // The loaded task behind a task item, or null (looked up by id in the controller's current task
    // list, through its index).
    const TaskItem *task(const WorkflowItem &item) const override;
    bool isLeaving(const WorkflowItem &item) const override;
    // "zen", "cards" or "list".
    QString subtasksView() const;
    bool subtasksSwitchOn() const override;
    bool subtasksOpen(const QString &taskId) const override;
    void toggleSubtasksFlip(const QString &taskId) override;
    void toggleSubtasksSwitch() override;
    // A task drag, a canvas group drag or a Flow handle drag is running: lists hold their animations.
    bool userDragging() const override;

    // ---- moves and selection
    QList<WorkflowRef> dragRefs(const WorkflowRef &ref) const override;
    void moveWorkflow(const WorkflowRef &ref, const WorkflowRef &target, bool after) override;
    void moveWorkflowStep(const WorkflowItem &item, const std::vector<WorkflowItem> &items, int index, int delta) override;
    void moveWorkflowToSection(const QList<WorkflowRef> &refs, const QString &section) override;
    void toggleSelection(const WorkflowItem &item);
    void longPress(const WorkflowItem &item, const TaskItem *task) override;
    std::optional<TaskBulkSelection> bulkSelection(const WorkflowItem &item);
    std::vector<TaskMenuExtra> sectionExtras(const WorkflowItem &item);
    // Wraps a row or card in the AI effect host of its Flow entry.
    QWidget *aiHost(const WorkflowItem &item, QWidget *child, QPointF alignment, double radius = 0) override;

    // ---- header and zen
    QCoro::Task<> confirmClearWorkflow() override;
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
    void countBuiltEntry() override { ++m_entriesBuilt; }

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
