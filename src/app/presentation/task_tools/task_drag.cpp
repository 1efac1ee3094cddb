#include "app/presentation/task_tools/task_drag.h"

#include "app/core/detach.h"
#include "app/data/durable_queue.h"
#include "app/models/task_draft.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/state/sprint_order.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/drag/drag_kit.h"
#include "app/ui/drag/edge_scroll.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_event_target.h"
#include "app/ui/zidurez_palette.h"

#include <QAbstractScrollArea>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zidurez {

namespace {

constexpr int kTaskCardWidth = 240;
constexpr int kSprintCardWidth = 200;
constexpr Duration kEdgeTick = std::chrono::milliseconds(16);

Clock* clockOf(const QWidget* context) {
    MvEnvironment* env = MvEnvironment::of(context);
    return env ? &env->clock() : nullptr;
}

const TaskItem* currentTask(const ZidurezController& controller, const QString& id) {
    for (const TaskItem& task : controller.tasks()) {
        if (task.id() == id)
            return &task;
    }
    return nullptr;
}

// Shows a widget faded in its place while it is dragged, without disturbing an effect it has of its
// own.
class InPlaceFade {
public:
    void apply(QWidget* widget) {
        if (!widget || widget->graphicsEffect())
            return;
        auto* effect = new QGraphicsOpacityEffect(widget);
        effect->setOpacity(0.4);
        widget->setGraphicsEffect(effect);
        m_widget = widget;
        m_effect = effect;
    }
    void restore() {
        if (m_widget && m_effect && m_widget->graphicsEffect() == m_effect)
            m_widget->setGraphicsEffect(nullptr);
        m_widget = nullptr;
        m_effect = nullptr;
    }

private:
    QPointer<QWidget> m_widget;
    QPointer<QGraphicsOpacityEffect> m_effect;
};

// Makes `widget` drag a task: the task becomes the engine's active task drag, a card with its title
// follows the pointer (held at its top-left corner), and `inPlace` fades while the drag runs.
class TaskDragSource : public QObject {
public:
    // `widget` is the drag's source; the gesture is read on `pressed`, the widget the user presses.
    TaskDragSource(QWidget* widget, QWidget* pressed, QWidget* inPlace, TaskItem task)
        : QObject(widget), m_widget(widget), m_inPlace(inPlace), m_task(std::move(task)) {
        m_gesture = new DragGesture(pressed);
        auto* gesture = m_gesture.data();
        gesture->setObjectName(QStringLiteral("task-drag-gesture"));
        // The row's parts take the press themselves (a row opens its task on a click, a card is a
        // pressable surface): the drag is read wherever on the row the press lands.
        gesture->watchDescendants();
        gesture->start = [this](QPoint press, QPoint) { return start(press); };
    }
    ~TaskDragSource() override {
        m_fade.restore();
        delete m_gesture.data();
    }

    bool dragging() const { return m_dragging; }

private:
    DragSession* start(QPoint press) {
        TaskDrag& drag = TaskDrag::of(m_widget);
        DragPreview preview{dragCardPicture(m_widget, m_task.title(), kTaskCardWidth, 2), QPoint(0, 0)};
        drag.setActive(m_task);
        DragSession* session = DragKit::of(m_widget).begin(
            m_widget, {QString::fromLatin1(kTaskDragKind), m_task.id()}, press, std::move(preview));
        m_dragging = true;
        m_fade.apply(m_inPlace);
        QPointer<DragSession> guard(session);
        // Bound to the engine's drag state rather than to this source, which may go mid-drag.
        QObject::connect(session, &DragSession::moved, &drag, [&drag, guard](QPoint global) {
            if (guard && !guard->sourceRemoved())
                drag.setPointer(global);
        });
        QObject::connect(session, &DragSession::sourceRemovedChanged, &drag, [&drag] { drag.clearAfterFrame(); });
        QObject::connect(session, &DragSession::finished, &drag, [&drag] { drag.clear(); });
        QObject::connect(session, &DragSession::finished, this, [this] {
            m_dragging = false;
            m_fade.restore();
        });
        drag.setPointer(press);
        return session;
    }

    QWidget* m_widget;
    QPointer<DragGesture> m_gesture;
    QPointer<QWidget> m_inPlace;
    TaskItem m_task;
    InPlaceFade m_fade;
    bool m_dragging = false;
};

bool sourceDragging(QObject* source) {
    auto* s = static_cast<TaskDragSource*>(source);
    return s && s->dragging();
}

QCoro::Task<> moveIntoSprint(QPointer<ZidurezController> controller, TaskItem task, QString sprintId,
                             SprintRowDrop::Moved onMoved) {
    if (!controller)
        co_return;
    TaskPatch patch(Json{{"sprintId", sprintId.toStdString()}});
    QCoro::Task<bool> update = controller->updateTask(task, patch);
    const bool ok = co_await std::move(update);
    if (onMoved)
        onMoved(task, ok);
}

} // namespace

// ---- TaskDrag --------------------------------------------------------------------------------------

TaskDrag::TaskDrag(QObject* owner) : QObject(owner) { setObjectName(QStringLiteral("task-drag")); }

TaskDrag::~TaskDrag() = default;

TaskDrag& TaskDrag::of(const QWidget* context) {
    QObject* owner = dragStateOwner(context);
    if (auto* drag = owner->findChild<TaskDrag*>(QString(), Qt::FindDirectChildrenOnly))
        return *drag;
    auto* drag = new TaskDrag(owner);
    if (auto* env = qobject_cast<MvEnvironment*>(owner))
        drag->m_clock = &env->clock();
    return *drag;
}

bool TaskDrag::desktop() const {
    auto* env = qobject_cast<MvEnvironment*>(parent());
    return !env || env->desktopPlatform();
}

void TaskDrag::setActive(std::optional<TaskItem> task) {
    const bool same = m_active.has_value() == task.has_value() && (!task || m_active->id() == task->id());
    m_active = std::move(task);
    if (!same)
        emit activeChanged();
}

void TaskDrag::setPointer(std::optional<QPoint> pointer) {
    if (m_pointer == pointer)
        return;
    m_pointer = pointer;
    emit pointerChanged();
}

void TaskDrag::clear() {
    m_pendingClear.reset();
    setActive(std::nullopt);
    setPointer(std::nullopt);
}

void TaskDrag::clearAfterFrame() {
    if (!m_clock) {
        QMetaObject::invokeMethod(this, [this] { clear(); }, Qt::QueuedConnection);
        return;
    }
    m_pendingClear = m_clock->singleShot(Duration{0}, [this] { clear(); });
}

bool taskDragHandleVisible(const QWidget* context, const ZidurezController& controller, const TaskItem& task) {
    return taskDragHandleVisible(TaskDrag::of(context), controller, task);
}

bool taskDragHandleVisible(const TaskDrag& drag, const ZidurezController& controller, const TaskItem& task) {
    if (drag.desktop())
        return false;
    return controller.canEditTask(task);
}

// ---- TaskDraggable ---------------------------------------------------------------------------------

TaskDraggable::TaskDraggable(ZidurezController& controller, TaskItem task, QWidget* child, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_task(std::move(task)), m_child(child) {
    setObjectName(QStringLiteral("task-draggable-") + m_task.id());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    // Whether the row drags follows its task and the rights: a change of other tasks alone keeps it.
    connect(&controller, &ZidurezController::changed, this, [this] {
        if (m_controller.lastChange().touchesTask(m_task.id())) refresh();
    });
}

bool TaskDraggable::dragging() const { return sourceDragging(m_source); }

void TaskDraggable::setTask(TaskItem task) {
    m_task = std::move(task);
    // A running drag keeps the copy it started with; otherwise the source is made anew with this one.
    if (m_source && !sourceDragging(m_source)) {
        delete m_source;
        m_source = nullptr;
        m_draggable = false;
    }
    refresh();
}

void TaskDraggable::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown again, perhaps under another window.
    m_drag = &TaskDrag::of(this);
    refresh();
}

void TaskDraggable::refresh() {
    if (!m_child)
        return;
    // Desktop rows drag as a whole; touch layouts use the handle instead.
    if (!m_drag)
        m_drag = &TaskDrag::of(this);
    const bool draggable = m_drag->desktop() && m_controller.canEditTask(m_task);
    if (draggable == m_draggable)
        return;
    if (m_source && sourceDragging(m_source))
        return; // never pull the source from under a running drag
    m_draggable = draggable;
    delete m_source;
    m_source = draggable ? new TaskDragSource(this, m_child, m_child, m_task) : nullptr;
}

// ---- TaskDragHandle --------------------------------------------------------------------------------

TaskDragHandle::TaskDragHandle(ZidurezController& controller, TaskItem task, int width, int height, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_task(std::move(task)), m_width(width), m_height(height) {
    setObjectName(QStringLiteral("task-drag-handle-") + m_task.id());
    setAccessibleName(tr("Drag task"));
    setFixedSize(0, 0);
    connect(&controller, &ZidurezController::changed, this, [this] {
        if (m_controller.lastChange().touchesTask(m_task.id())) refresh();
    });
}

bool TaskDragHandle::dragging() const { return sourceDragging(m_source); }

void TaskDragHandle::setTask(TaskItem task) {
    m_task = std::move(task);
    if (m_source && !sourceDragging(m_source)) {
        delete m_source;
        m_source = nullptr;
        m_shown = false;
    }
    refresh();
}

QSize TaskDragHandle::sizeHint() const { return m_shown ? QSize(m_width, m_height) : QSize(0, 0); }

void TaskDragHandle::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_drag = &TaskDrag::of(this);
    refresh();
}

void TaskDragHandle::refresh() {
    if (!m_drag)
        m_drag = &TaskDrag::of(this);
    const bool shown = taskDragHandleVisible(*m_drag, m_controller, m_task);
    if (shown == m_shown || (m_source && sourceDragging(m_source)))
        return;
    m_shown = shown;
    setFixedSize(sizeHint());
    delete m_source;
    m_source = shown ? new TaskDragSource(this, this, this, m_task) : nullptr;
    update();
}

void TaskDragHandle::paintEvent(QPaintEvent*) {
    if (!m_shown)
        return;
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    const QImage icon = ZidurezIcon::render(QStringLiteral("grip-vertical"), QSize(16, 16) * ratio,
                                            ZidurezPalette::of(this).textSecondary);
    painter.drawImage(QRectF((width() - 16) / 2.0, (height() - 16) / 2.0, 16, 16), icon);
}

// ---- TaskDragEdgeScroll ----------------------------------------------------------------------------

TaskDragEdgeScroll::TaskDragEdgeScroll(QAbstractScrollArea* area) : QObject(area), m_area(area) {
    setObjectName(QStringLiteral("task-drag-edge-scroll"));
    area->installEventFilter(this);
    attach();
}

TaskDragEdgeScroll::~TaskDragEdgeScroll() { m_timer.reset(); }

QAbstractScrollArea* TaskDragEdgeScroll::area() const { return objectAs<QAbstractScrollArea>(m_area.data()); }

bool TaskDragEdgeScroll::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_area.data() && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange))
        attach();
    return false;
}

void TaskDragEdgeScroll::attach() {
    // The engine is known once the area sits in one of its windows.
    QAbstractScrollArea* scrollArea = area();
    if (m_drag || !scrollArea || !MvEnvironment::of(scrollArea))
        return;
    m_drag = &TaskDrag::of(scrollArea);
    connect(m_drag.data(), &TaskDrag::pointerChanged, this, &TaskDragEdgeScroll::pointerChanged);
    pointerChanged();
}

void TaskDragEdgeScroll::pointerChanged() {
    if (!m_drag || !m_drag->pointer()) {
        m_timer.reset();
        return;
    }
    if (m_timer)
        return;
    QAbstractScrollArea* scrollArea = area();
    Clock* clock = scrollArea ? clockOf(scrollArea) : nullptr;
    if (!clock)
        return;
    m_timer = clock->periodic(kEdgeTick, [this] { tick(); });
}

void TaskDragEdgeScroll::tick() {
    QAbstractScrollArea* scrollArea = area();
    if (!m_drag || !scrollArea || !m_drag->pointer() || !scrollArea->isVisible() || scrollArea->width() <= 0 ||
        scrollArea->height() <= 0)
        return;
    const QPoint pointer = *m_drag->pointer();
    const int left = scrollArea->mapToGlobal(QPoint(0, 0)).x();
    if (pointer.x() < left || pointer.x() > left + scrollArea->width())
        return;
    edgeNudge(scrollArea, scrollArea->verticalScrollBar(), pointer, false);
}

// ---- SprintDragHandle ------------------------------------------------------------------------------

SprintDragHandle::SprintDragHandle(Sprint sprint, QWidget* parent) : QWidget(parent), m_sprint(std::move(sprint)) {
    setObjectName(QStringLiteral("sprint-drag-handle-") + m_sprint.id());
    setAccessibleName(tr("Sort %1").arg(m_sprint.name()));
    setCursor(Qt::OpenHandCursor);
    setFixedSize(sizeHint());
    auto* gesture = new DragGesture(this);
    gesture->start = [this](QPoint press, QPoint) {
        DragPreview preview{dragCardPicture(this, m_sprint.name(), kSprintCardWidth, 1), QPoint(0, 0)};
        return DragKit::of(this).begin(this, {QString::fromLatin1(kSprintDragKind), m_sprint.id()}, press,
                                       std::move(preview));
    };
}

QSize SprintDragHandle::sizeHint() const { return {20, 32}; }

void SprintDragHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    const QImage icon = ZidurezIcon::render(QStringLiteral("grip-vertical"), QSize(14, 14) * ratio,
                                            ZidurezPalette::of(this).textSecondary);
    painter.drawImage(QRectF((width() - 14) / 2.0, (height() - 14) / 2.0, 14, 14), icon);
}

// ---- SprintRowDrop ---------------------------------------------------------------------------------

namespace {
// The line that shows where a dragged sprint lands.
class DropLine : public QWidget {
public:
    explicit DropLine(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("sprint-drop-line"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ZidurezPalette::of(this).accent); }
};
} // namespace

SprintRowDrop::SprintRowDrop(ZidurezController& controller, Sprint sprint, RowBuilder row, Moved onMoved,
                             QWidget* parent)
    : QWidget(parent), m_controller(controller), m_sprint(std::move(sprint)), m_builder(std::move(row)),
      m_onMoved(std::move(onMoved)) {
    setObjectName(QStringLiteral("sprint-row-drop-") + m_sprint.id());
    m_inner = new QWidget(this);
    m_inner->setObjectName(QStringLiteral("sprint-row-task-drop"));
    auto* innerLayout = new QVBoxLayout(m_inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_inner);
    m_line = new DropLine(this);

    auto* sprints = new DragTarget(this);
    sprints->accepts = [this](const DragPayload& p, QPoint) {
        return p.kind == QLatin1String(kSprintDragKind) && acceptsSprint(p.value.toString());
    };
    sprints->onMove = [this](const DragPayload&, QPoint local) { setSide(local.y() > height() / 2.0); };
    sprints->onLeave = [this](const DragPayload&) { setSide(std::nullopt); };
    sprints->onDrop = [this](const DragPayload& p, QPoint) { dropSprint(p.value.toString()); };

    auto* tasks = new DragTarget(m_inner);
    tasks->accepts = [this](const DragPayload& p, QPoint) {
        return p.kind == QLatin1String(kTaskDragKind) && acceptsTask(p.value.toString());
    };
    tasks->onMove = [this](const DragPayload&, QPoint) { setHighlighted(true); };
    tasks->onLeave = [this](const DragPayload&) { setHighlighted(false); };
    tasks->onDrop = [this](const DragPayload& p, QPoint) {
        setHighlighted(false);
        dropTask(p.value.toString());
    };

    m_row = m_builder ? m_builder(m_inner, false) : nullptr;
    if (m_row)
        innerLayout->addWidget(m_row);
}

bool SprintRowDrop::acceptsSprint(const QString& sprintId) const {
    const Sprint* dragged = nullptr;
    for (const Sprint& sprint : m_controller.sprints()) {
        if (sprint.id() == sprintId)
            dragged = &sprint;
    }
    return dragged && dragged->groupId() == m_sprint.groupId() && m_controller.canEditGroup(m_sprint.groupId()) &&
           m_controller.canEditSprintAccess(sprintId);
}

bool SprintRowDrop::acceptsTask(const QString& taskId) const {
    const TaskItem* task = currentTask(m_controller, taskId);
    return task && task->groupId() == m_sprint.groupId() && task->sprintId() != m_sprint.id() &&
           !DurableQueue::isTempId(m_sprint.id()) && m_controller.canEditTask(*task) &&
           m_controller.canPlaceTaskInSprint(*task, m_sprint.id());
}

void SprintRowDrop::setSide(std::optional<bool> side) {
    if (side == m_side)
        return;
    m_side = side;
    layoutLine();
}

void SprintRowDrop::layoutLine() {
    m_line->setVisible(m_side.has_value());
    if (!m_side)
        return;
    m_line->setGeometry(0, *m_side ? height() - 2 : 0, width(), 2);
    m_line->raise();
}

void SprintRowDrop::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutLine();
}

void SprintRowDrop::setHighlighted(bool highlighted) {
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    if (!m_builder)
        return;
    QWidget* next = m_builder(m_inner, highlighted);
    if (!next)
        return;
    if (m_row) {
        m_inner->layout()->replaceWidget(m_row, next);
        m_row->hide();
        m_row->deleteLater();
    } else {
        m_inner->layout()->addWidget(next);
    }
    m_row = next;
    m_row->show();
}

void SprintRowDrop::dropSprint(const QString& sprintId) {
    const bool after = m_side.value_or(false);
    setSide(std::nullopt);
    if (sprintId == m_sprint.id())
        return;
    const std::vector<Sprint> sprints = sprintsOf(m_controller, m_sprint.groupId());
    qint64 from = -1;
    qint64 to = -1;
    for (qint64 i = 0; i < qint64(sprints.size()); ++i) {
        if (sprints[size_t(i)].id() == sprintId)
            from = i;
        if (sprints[size_t(i)].id() == m_sprint.id())
            to = i;
    }
    if (from < 0 || to < 0)
        return;
    if (after)
        ++to;
    if (from < to)
        --to;
    detach(m_controller.reorderSprints(m_sprint.groupId(), from, to));
}

void SprintRowDrop::dropTask(const QString& taskId) {
    TaskDrag::of(this).clear();
    // The dragged copy may be stale: the current task decides.
    const TaskItem* task = currentTask(m_controller, taskId);
    if (!task)
        return;
    detach(moveIntoSprint(&m_controller, *task, m_sprint.id(), m_onMoved));
}

} // namespace zidurez
