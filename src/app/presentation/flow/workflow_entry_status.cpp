/*
 * Shows and changes the status of one Flow item, and takes a completed item out of the Flow with
 * an undo. refresh() runs on controller changes and on changes to the frame's set of leaving
 * items; it picks a kind of control and rebuilds the widget only when the present one no longer
 * fits. A chosen status goes to one of two coroutines, for tasks or for other entities, which take
 * a snapshot, write the status, pause, remove the item and offer the undo. The undo coroutines
 * work from that snapshot, so it has to be taken before the first write. Frame and controller are
 * held as guarded pointers and tested again after suspensions, since either can go away meanwhile.
 */
#include "app/presentation/flow/workflow_entry_status.h"

#include "app/core/clock.h"
#include "app/core/detach.h"
#include "app/presentation/flow/workflow_model.h"
#include "app/presentation/task_tools/task_status_button.h"
#include "app/presentation/task_tools/task_status_visuals.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/entity_state.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/flow/workflow_order.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_ai_effects.h"
#include "app/ui/mv_motion.h"
#include "app/ui/mv_toast.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QHash>
#include <QHBoxLayout>
#include <QPainter>

namespace zidurez {

namespace {

// Gives the free functions here a tr() whose translation context is "WorkflowEntryStatus", so
// their texts are looked up under that name.
struct WorkflowStatusTexts {
    Q_DECLARE_TR_FUNCTIONS(WorkflowEntryStatus)
};

// Every status control on the Flow page looks its entity up on each change of the controller: the
// lists' own indexes keep that from growing with the square of the Flow's length.
template <typename T>
std::optional<T> wfsById(const SharedList<T> &list, const QString &id)
{
    // The entry is copied out, so a coroutine can keep the result across a suspension while the
    // list itself changes.
    if (const T *entry = list.findById(id)) return *entry;
    return std::nullopt;
}

std::optional<TaskItem> wfsLoadedTask(const ZidurezController &controller, const QString &id)
{
    return wfsById<TaskItem>(controller.tasks(), id);
}

// The index counts the items of all sections together, starting at 0: the third item of the Flow
// gives 2 whichever section it stands in. An item that is not in the Flow gives -1, which
// wfsReaddToFlow() turns into the first place.
int wfsPositionInFlow(const ZidurezController &controller, const WorkflowRef &ref)
{
    int index = 0;
    for (const WorkflowItem &item : controller.workflowItems()) {
        if (item.workflowType() == ref.type() && item.id() == ref.itemId()) return index;
        ++index;
    }
    return -1;
}

// An item that is not in the Flow counts as "focus". Undo then stops after adding it, because only
// "watch" calls for the second move.
QString wfsSectionInFlow(const ZidurezController &controller, const WorkflowRef &ref)
{
    for (const WorkflowItem &item : controller.workflowItems())
        if (item.workflowType() == ref.type() && item.id() == ref.itemId()) return item.section();
    return QStringLiteral("focus");
}

// A missing text and an empty one both give the fallback, so a toast is not left blank when the
// controller has no message.
QString wfsTextOr(const std::optional<QString> &text, const QString &fallback)
{
    return text && !text->isEmpty() ? *text : fallback;
}

// A null context shows nothing, so callers can hand over a guarded pointer that has been cleared.
// The action label and callback are optional and stay empty for plain messages.
void wfsToast(QWidget *context, const QString &message, MvTone tone, QString actionLabel = {},
           std::function<void()> onAction = {})
{
    if (!context) return;
    MvToastOptions options;
    options.tone = tone;
    options.actionLabel = std::move(actionLabel);
    options.onAction = std::move(onAction);
    MvToast::show(context, message, options);
}

// A type outside the four known ones still gets a message, worded for an "item".
QString wfsCompletedText(const QString &type)
{
    if (type == u"task") return WorkflowStatusTexts::tr("Task completed and removed from Flow");
    if (type == u"sprint") return WorkflowStatusTexts::tr("Sprint completed and removed from Flow");
    if (type == u"group") return WorkflowStatusTexts::tr("Group completed and removed from Flow");
    if (type == u"document") return WorkflowStatusTexts::tr("Document completed and removed from Flow");
    return WorkflowStatusTexts::tr("Item completed and removed from Flow");
}

QString wfsUndoLabel() { return WorkflowStatusTexts::tr("Undo"); }
QString wfsUndoFailed() { return WorkflowStatusTexts::tr("Couldn’t undo."); }
QString wfsRemovalFailed() { return WorkflowStatusTexts::tr("Couldn’t remove the item from Flow."); }
QString wfsStatusFailed() { return WorkflowStatusTexts::tr("Couldn’t change the status."); }

// The item comes back where it was: into the Flow at its old place and, when it stood "On the
// radar", back into that section. An added entry always lands in the work order, so the section is
// put back with a second change: beside its nearest neighbour of that section when there is one,
// which keeps its order among them, else by moving it into the section.
QCoro::Task<bool> wfsReaddToFlow(QPointer<ZidurezController> controller, WorkflowUndoSnapshot snapshot)
{
    // Answers true only when the adding and, where one is needed, the move into the section both
    // succeeded. A controller that goes away during the adding counts as failure.
    if (!controller) co_return false;
    WorkflowChange change;
    change.item = snapshot.ref;
    // A position of -1 means the item was not found when the snapshot was taken; it goes in at 0,
    // the top.
    change.position = snapshot.position < 0 ? 0 : snapshot.position;
    QCoro::Task<bool> add = controller->_workflowAction(QStringLiteral("add"), change);
    const bool added = co_await std::move(add);
    if (!added || !controller) co_return false;
    if (snapshot.section != u"watch" || !controller->workflowWatchSupported()) co_return true;

    // Read after the adding, so the list holds the item again and `at` is an index into this same
    // list.
    const std::vector<WorkflowItem> items = controller->workflowItems().toVector();
    const int at = wfsPositionInFlow(*controller, snapshot.ref);
    std::optional<WorkflowRef> target;
    bool after = false;
    // Earlier places are searched first and win even when a later neighbour is closer. With B
    // (watch), A (focus), X, C (watch) and X just added at 2, the first loop passes A and finds B,
    // so X goes after B. Without B the second loop finds C and X goes before it, as `after` stays
    // false.
    if (at >= 0) {
        for (int i = at - 1; i >= 0 && !target; --i) {
            if (items[std::size_t(i)].section() != u"watch") continue;
            target = workflowRef(items[std::size_t(i)]);
            after = true;
        }
        for (int i = at + 1; i < int(items.size()) && !target; ++i) {
            if (items[std::size_t(i)].section() == u"watch") target = workflowRef(items[std::size_t(i)]);
        }
    }
    if (target) {
        QCoro::Task<bool> move = controller->moveWorkflow({snapshot.ref}, *target, after);
        co_return co_await std::move(move);
    }
    // Reached when no other item stands in "watch", or when the added item is not found in the
    // list.
    QCoro::Task<bool> move = controller->moveWorkflowToSection({snapshot.ref}, QStringLiteral("watch"));
    co_return co_await std::move(move);
}

// The task's status icon at 15 in the 28 × 28 box of the Flow, drawn from the palette in force.
class WfsStatusGlyph : public QWidget {
public:
    WfsStatusGlyph(QPointer<ZidurezController> controller, TaskItem task, QWidget *parent)
        : QWidget(parent), m_controller(std::move(controller)), m_task(std::move(task))
    {
        setFixedSize(28, 28);
    }
    // The task is replaced even when no repaint follows, so the next paint for any other reason
    // draws from the newest copy.
    void setTask(TaskItem task)
    {
        m_task = std::move(task);
        // Every change of the workspace hands the glyph its task again: it repaints when its icon
        // or colour would change.
        if (!m_painted || *m_painted != visual()) update();
    }
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const std::pair<QString, QColor> visual = this->visual();
        // Records what is drawn now; setTask() compares against it to decide about a repaint.
        m_painted = visual;
        QPainter painter(this);
        const double ratio = devicePixelRatioF();
        // Rendered in device pixels and then marked with the ratio: at ratio 2 the image is 30 ×
        // 30 pixels and still covers 15 × 15 logical units. In the 28 wide box it starts at (28 -
        // 15) / 2 = 6.5.
        QImage image = ZidurezIcon::render(visual.first, QSize(15, 15) * ratio, visual.second);
        image.setDevicePixelRatio(ratio);
        painter.drawImage(QPointF((width() - 15) / 2.0, (height() - 15) / 2.0), image);
    }

private:
    // With the controller gone, icon and colour come from the status category alone. The palette
    // is read at each call, so a changed palette also makes setTask() see a difference.
    std::pair<QString, QColor> visual() const
    {
        const ZidurezPalette palette = ZidurezPalette::of(this);
        return m_controller ? taskStatusVisual(palette, *m_controller, m_task)
                            : std::pair<QString, QColor>{taskStatusCategoryIcon(m_task.status()),
                                                         taskStatusCategoryColor(palette, m_task.status())};
    }

    QPointer<ZidurezController> m_controller;
    TaskItem m_task;
    // Empty until the first paint; until then setTask() asks for an update each time.
    std::optional<std::pair<QString, QColor>> m_painted;
};

} // namespace

// Answers the state to go back to on undo. An entity that is not loaded counts as "pending"
// without a custom status. Types other than "group" and "sprint" are looked up among the
// documents.
WorkflowStatusChoice workflowEntityState(const ZidurezController &controller, const QString &type, const QString &id)
{
    if (type == u"group") {
        const std::optional<TaskGroup> group = wfsById<TaskGroup>(controller.groups(), id);
        if (!group) return {QStringLiteral("pending"), std::nullopt};
        // A group's own status comes first; only without one does its completed flag decide, and a
        // missing flag counts as not completed.
        const QString status = group->status().value_or(group->completed().value_or(false) ? QStringLiteral("completed")
                                                                                          : QStringLiteral("pending"));
        return {status, group->customStatusId()};
    }
    if (type == u"sprint") {
        const std::optional<Sprint> sprint = wfsById<Sprint>(controller.sprints(), id);
        if (!sprint) return {QStringLiteral("pending"), std::nullopt};
        return {sprint->status().value_or(QStringLiteral("pending")), sprint->customStatusId()};
    }
    const std::optional<TaskDocument> document = wfsById<TaskDocument>(controller.documents(), id);
    if (!document) return {QStringLiteral("pending"), std::nullopt};
    return {document->status().value_or(QStringLiteral("pending")), document->customStatusId()};
}

// ---- the control -----------------------------------------------------------------------------------

WorkflowEntryStatus::WorkflowEntryStatus(WorkspaceFrame *frame, WorkflowItem item, QWidget *parent)
    : QWidget(parent), m_frame(frame), m_controller(frame ? frame->controller() : nullptr), m_item(std::move(item))
{
    setObjectName(QStringLiteral("workflow-entry-status"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // `this` is the receiver in both connections, so they end with the widget. Changes of the
    // leaving set need their own connection because refresh() disables the task button from that
    // set.
    if (m_controller) connect(m_controller, &ZidurezController::changed, this, &WorkflowEntryStatus::refresh);
    if (m_frame) connect(m_frame, &WorkspaceFrame::workflowLeavingChanged, this, &WorkflowEntryStatus::refresh);
    // Builds the first control: m_drawIn is still null, which makes refresh() rebuild whatever the
    // kind is.
    refresh();
}

TaskStatusButton *WorkflowEntryStatus::taskButton() const { return m_taskButton; }
QWidget *WorkflowEntryStatus::control() const { return m_control; }

void WorkflowEntryStatus::setItem(WorkflowItem item)
{
    m_item = std::move(item);
    refresh();
}

// Groups and sprints get the entity control even when they are not loaded, a document only when it
// is. A task or document that is not loaded, like any other type, falls through to a plain badge,
// or to nothing when the item carries no status. `task` must not be null; it is filled for type
// "task" only.
WorkflowEntryStatus::Kind WorkflowEntryStatus::kindNow(std::optional<TaskItem> *task) const
{
    if (!m_controller) return Kind::none;
    const QString &type = m_item.workflowType();
    if (type == u"group" || type == u"sprint") return Kind::entity;
    if (type == u"document" && wfsById<TaskDocument>(m_controller->documents(), m_item.id())) return Kind::entity;
    if (type == u"task") {
        *task = wfsLoadedTask(*m_controller, m_item.id());
        if (*task) return Kind::task;
    }
    return m_item.status() ? Kind::badge : Kind::none;
}

// Updates the control in place where it can, because the controller reports changes often and a
// rebuild would replace the button under the user's hands.
void WorkflowEntryStatus::refresh()
{
    std::optional<TaskItem> task;
    const Kind kind = kindNow(&task);
    // A badge is made for one fixed status, so a different status needs a new badge. For the other
    // kinds this is true at once and the item's status does not force a rebuild.
    const bool sameBadge = kind != Kind::badge || m_badgeStatus == m_item.status().value_or(QString());
    if (kind != m_kind || !sameBadge || !m_drawIn) rebuild(kind, task);
    if (kind == Kind::task && m_taskButton && m_controller && task) {
        const ZidurezController &controller = *m_controller;
        const QSet<QString> leaving = m_frame ? m_frame->workflowLeaving() : QSet<QString>();
        // The button is off while a write of this task is pending or uncertain, while a guarded
        // action runs, and while the task is leaving the Flow. The leaving set holds keys with the
        // type in front: task 7 is found as "task:7".
        m_taskEnabled = controller.canEditTask(*task) && !controller.pendingTaskWrites().contains(task->id()) &&
                        !controller.uncertainTaskWrites().contains(task->id()) && !controller.guardedActionRunning() &&
                        !leaving.contains(QStringLiteral("task:") + task->id());
        m_taskButton->setTask(*task);
        m_taskButton->setEnabledState(m_taskEnabled);
        if (m_glyph) static_cast<WfsStatusGlyph *>(m_glyph.data())->setTask(*task);
    } else {
        m_taskEnabled = false;
    }
    if (kind == Kind::entity && m_control) {
        if (auto *entity = qobject_cast<EntityStateControl *>(m_control.data())) entity->setTitle(m_item.title());
    }
}

// Replaces the whole control. The old wrapper is deleted at once, not later, so the layout never
// holds two, and the pointers to its parts are cleared before the new ones are set.
void WorkflowEntryStatus::rebuild(Kind kind, const std::optional<TaskItem> &task)
{
    if (m_drawIn) delete m_drawIn.data();
    m_kind = kind;
    m_badgeStatus = m_item.status().value_or(QString());
    m_control = nullptr;
    m_taskButton = nullptr;
    m_glyph = nullptr;
    QWidget *control = nullptr;
    if (kind == Kind::entity && m_frame) {
        // The callback gets its own copies of the frame pointer and the item, not `this`, since
        // the control may be rebuilt or deleted before the status change is through.
        QPointer<WorkspaceFrame> frame = m_frame;
        const WorkflowItem item = m_item;
        control = m_frame->entityStateControl(
            m_item.workflowType(), m_item.id(), m_item.title(), true,
            [frame, item](const QString &status, const std::optional<QString> &customStatusId) {
                detach(setWorkflowEntityStatus(frame, item, status, customStatusId));
            });
    } else if (kind == Kind::task && task) {
        TaskStatusButton::Options options;
        options.controller = m_controller;
        // Starts disabled; refresh() works out the real state right after the rebuild.
        options.enabled = false;
        options.child = new WfsStatusGlyph(m_controller, *task, nullptr);
        options.child->setObjectName(QStringLiteral("workflow-status-glyph"));
        m_glyph = options.child;
        QPointer<WorkspaceFrame> frame = m_frame;
        QPointer<ZidurezController> controller = m_controller;
        // Used when the task is no longer loaded at the time of the choice; its id also serves to
        // look up the newer copy.
        const TaskItem captured = *task;
        options.onSelected = [frame, controller, captured](QString status,
                                                           std::optional<QString> customStatusId) -> QCoro::Task<> {
            // The copy of the moment, when the task is still there.
            const std::optional<TaskItem> current = controller ? wfsLoadedTask(*controller, captured.id()) : std::nullopt;
            return setWorkflowTaskStatus(frame, current.value_or(captured), std::move(status), std::move(customStatusId));
        };
        auto *button = new TaskStatusButton(*task, std::move(options));
        button->setObjectName(QStringLiteral("workflow-status-") + m_item.id());
        button->setFixedSize(28, 28);
        m_taskButton = button;
        control = button;
    } else if (kind == Kind::badge && m_frame) {
        control = m_frame->workflowStatusBadge(m_badgeStatus);
    }
    m_control = control;
    // The wrapper is made even when there is no control. Otherwise refresh() would find m_drawIn
    // null and rebuild on each change; at 0 × 0 the empty one takes no room.
    m_drawIn = new MvAiDrawIn(control, this);
    layout()->addWidget(m_drawIn);
    if (!control) m_drawIn->setFixedSize(0, 0);
    updateGeometry();
}

QWidget *workflowEntryStatus(WorkspaceFrame *frame, const WorkflowItem &item, QWidget *parent)
{
    return new WorkflowEntryStatus(frame, item, parent);
}

// ---- a task's status -------------------------------------------------------------------------------

QCoro::Task<> setWorkflowTaskStatus(QPointer<WorkspaceFrame> frame, TaskItem task, QString status,
                                    std::optional<QString> customStatusId)
{
    // Changes a task's status and, when that completes it, takes it out of the Flow. The first
    // part, up to the status write, runs without a suspension, so permission, snapshot and leaving
    // mark all describe the same moment.
    if (!frame || !frame->controller() || !frame->context()) co_return;
    QPointer<ZidurezController> controller = frame->controller();
    if (!controller->canEditTask(task) || !task.allows(status, customStatusId)) {
        wfsToast(frame, WorkflowStatusTexts::tr("This status change isn’t allowed."), MvTone::neutral);
        co_return;
    }
    // Position and section are read while the task is still in the Flow; after the removal they
    // would come out as -1 and "focus".
    WorkflowUndoSnapshot snapshot{WorkflowRef(QStringLiteral("task"), task.id()),
                                  {task.status(), task.customStatusId()},
                                  wfsPositionInFlow(*controller, WorkflowRef(QStringLiteral("task"), task.id())),
                                  wfsSectionInFlow(*controller, WorkflowRef(QStringLiteral("task"), task.id()))};
    const QString key = workflowLeaveKey(snapshot.ref);
    // Where the Flow may not be changed, "completed" is an ordinary status change: no leaving
    // mark, no removal and no undo.
    const bool completes = status == u"completed" && workflowChangeable(*controller);
    Clock *clock = &frame->context()->clock();
    const bool reduced = MvMotion::reduced(frame);
    if (completes) frame->setWorkflowLeaving(key, true);

    QCoro::Task<bool> update = controller->updateStatus(task, status, customStatusId);
    co_await std::move(update);
    if (!frame || !controller) co_return;
    const std::optional<TaskItem> now = wfsLoadedTask(*controller, task.id());
    // Success is judged by the task as it is now loaded, not by the answer of updateStatus().
    // Status and custom status must both match, and a task that is no longer loaded counts as
    // failed.
    const bool took = now && now->status() == status && now->customStatusId() == customStatusId;
    if (took && !completes) co_return;
    if (!took) {
        frame->setWorkflowLeaving(key, false);
        wfsToast(frame, wfsTextOr(controller->errorMessage(), wfsStatusFailed()), MvTone::danger);
        co_return;
    }

    // Leaves the row its time to play the completion before the item disappears; with reduced
    // motion the removal follows at once.
    if (!reduced) {
        ClockDelay pause(*clock, kWorkflowCompletionDelay);
        co_await std::move(pause);
    }
    if (!frame || !controller) co_return;
    WorkflowChange change;
    change.items = {snapshot.ref};
    QCoro::Task<bool> remove = controller->_workflowAction(QStringLiteral("remove"), change);
    const bool removed = co_await std::move(remove);
    if (!removed && controller) {
        // The task stays in the Flow, so it is not left completed there: its status goes back.
        if (const std::optional<TaskItem> current = wfsLoadedTask(*controller, task.id())) {
            QCoro::Task<bool> restore =
                controller->updateStatus(*current, snapshot.previous.status, snapshot.previous.customStatusId);
            co_await std::move(restore);
        }
    }
    if (!frame || !controller) co_return;
    // The mark is lifted only after the removal, or after the status was put back, so the button
    // stays disabled through the whole sequence.
    frame->setWorkflowLeaving(key, false);
    if (removed) {
        wfsToast(frame, WorkflowStatusTexts::tr("Completed and removed from Flow"), MvTone::neutral, wfsUndoLabel(),
              [frame, snapshot] { detach(undoWorkflowTaskCompletion(frame, snapshot)); });
    } else {
        wfsToast(frame, wfsTextOr(controller->workflowActionError(), wfsRemovalFailed()), MvTone::danger);
    }
}

// Puts the task back into the Flow first and restores its status second. The second step is tried
// even when the first failed, and one toast at most reports the outcome.
QCoro::Task<> undoWorkflowTaskCompletion(QPointer<WorkspaceFrame> frame, WorkflowUndoSnapshot snapshot)
{
    if (!frame || !frame->controller()) co_return;
    QPointer<ZidurezController> controller = frame->controller();
    const std::optional<TaskItem> task = wfsLoadedTask(*controller, snapshot.ref.itemId());
    QCoro::Task<bool> readd = wfsReaddToFlow(controller, snapshot);
    const bool readded = co_await std::move(readd);
    if (!controller) co_return;
    // Kept before the status write, so the message shown later belongs to the re-adding.
    const std::optional<QString> flowError = controller->workflowActionError();
    // Stays true when the task was not loaded at the start: there was no status to restore, so
    // nothing is reported for it.
    bool restored = true;
    if (task) {
        const std::optional<TaskItem> current = wfsLoadedTask(*controller, task->id());
        QCoro::Task<bool> restore =
            controller->updateStatus(current.value_or(*task), snapshot.previous.status, snapshot.previous.customStatusId);
        co_await std::move(restore);
        if (!controller) co_return;
        const std::optional<TaskItem> after = wfsLoadedTask(*controller, task->id());
        restored = after && after->status() == snapshot.previous.status &&
                   after->customStatusId() == snapshot.previous.customStatusId;
    }
    if (!frame || !controller) co_return;
    // A failed return to the Flow is reported before a failed status, even when both went wrong.
    if (!readded) wfsToast(frame, wfsTextOr(flowError, wfsUndoFailed()), MvTone::danger);
    else if (!restored) wfsToast(frame, wfsTextOr(controller->errorMessage(), wfsUndoFailed()), MvTone::danger);
}

// ---- a document's, group's or sprint's status --------------------------------------------------------

QCoro::Task<> setWorkflowEntityStatus(QPointer<WorkspaceFrame> frame, WorkflowItem item, QString status,
                                      std::optional<QString> customStatusId)
{
    // Does for documents, groups and sprints what setWorkflowTaskStatus() does for tasks, but
    // relies on the answer of mutateEntityState() to tell whether the change was accepted.
    if (!frame || !frame->controller() || !frame->context()) co_return;
    QPointer<ZidurezController> controller = frame->controller();
    const WorkflowRef ref = workflowRef(item);
    WorkflowUndoSnapshot snapshot{ref, workflowEntityState(*controller, item.workflowType(), item.id()),
                                  wfsPositionInFlow(*controller, ref), wfsSectionInFlow(*controller, ref)};
    const QString key = workflowLeaveKey(ref);
    const bool completes = status == u"completed" && workflowChangeable(*controller);
    Clock *clock = &frame->context()->clock();
    const bool reduced = MvMotion::reduced(frame);
    if (completes) frame->setWorkflowLeaving(key, true);

    QCoro::Task<bool> mutate = controller->mutateEntityState(item.workflowType(), item.id(), status, customStatusId);
    const bool accepted = co_await std::move(mutate);
    if (!frame || !controller) co_return;
    if (!accepted) {
        frame->setWorkflowLeaving(key, false);
        // When actions with an uncertain outcome are waiting, the toast offers "Review", which
        // opens them through the frame's tabs. The callback tests the frame again because the
        // toast can be pressed much later.
        if (!controller->uncertainActions().empty()) {
            wfsToast(frame, wfsTextOr(controller->errorMessage(), wfsStatusFailed()), MvTone::danger,
                  WorkflowStatusTexts::tr("Review"), [frame] {
                      if (frame) frame->tabs().reviewActions();
                  });
        } else {
            wfsToast(frame, wfsTextOr(controller->errorMessage(), wfsStatusFailed()), MvTone::danger);
        }
        co_return;
    }
    if (!completes) co_return;

    // From here on the removal, and putting the status back when it fails, are asked for even when
    // the frame goes away meanwhile; only the messages need it.
    if (!reduced) {
        ClockDelay pause(*clock, kWorkflowCompletionDelay);
        co_await std::move(pause);
    }
    // Only the controller is tested here, so the removal goes on without a frame.
    if (!controller) co_return;
    WorkflowChange change;
    change.items = {ref};
    QCoro::Task<bool> remove = controller->_workflowAction(QStringLiteral("remove"), change);
    const bool removed = co_await std::move(remove);
    if (!controller) co_return;
    // Read before the status is put back, so the toast names the reason the removal failed and not
    // something from the revert.
    const std::optional<QString> flowError = controller->workflowActionError();
    if (!removed) {
        QCoro::Task<bool> revert = controller->mutateEntityState(item.workflowType(), item.id(), snapshot.previous.status,
                                                                 snapshot.previous.customStatusId);
        co_await std::move(revert);
    }
    if (!frame) co_return;
    frame->setWorkflowLeaving(key, false);
    if (removed) {
        wfsToast(frame, wfsCompletedText(item.workflowType()), MvTone::neutral, wfsUndoLabel(),
              [frame, snapshot] { detach(undoWorkflowEntityCompletion(frame, snapshot)); });
    } else {
        wfsToast(frame, wfsTextOr(flowError, wfsRemovalFailed()), MvTone::danger);
    }
}

// The reverse order of the task's undo: the status is restored first, and the item returns to the
// Flow only when that was accepted, so it does not come back still completed.
QCoro::Task<> undoWorkflowEntityCompletion(QPointer<WorkspaceFrame> frame, WorkflowUndoSnapshot snapshot)
{
    if (!frame || !frame->controller()) co_return;
    QPointer<ZidurezController> controller = frame->controller();
    QCoro::Task<bool> mutate = controller->mutateEntityState(snapshot.ref.type(), snapshot.ref.itemId(),
                                                             snapshot.previous.status, snapshot.previous.customStatusId);
    const bool restored = co_await std::move(mutate);
    if (!controller) co_return;
    bool readded = false;
    if (restored) {
        QCoro::Task<bool> readd = wfsReaddToFlow(controller, snapshot);
        readded = co_await std::move(readd);
        if (!controller) co_return;
    }
    if (restored && readded) co_return;
    if (!frame) co_return;
    // `restored` tells which step failed: when true it was the re-adding, whose error is kept
    // apart as the workflow action error; otherwise it was the status change.
    const std::optional<QString> message = restored ? controller->workflowActionError() : controller->errorMessage();
    wfsToast(frame, wfsTextOr(message, wfsUndoFailed()), MvTone::danger);
}

} // namespace zidurez
