#pragma once

// Dragging tasks and sprints in the home canvas and the focus board: the engine's task-drag state,
// the wrappers that make a task row draggable, the auto-scroller of the boards and the sprint row
// that takes a dragged sprint (to reorder) or a dragged task (to move it into the sprint).

#include "app/models/structure.h"
#include "app/models/task_item.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractScrollArea;

namespace zidurez {

class DragSession;
class Clock;
class TimerHandle;
class ZidurezController;

// Payload kinds of the drag kit used here; the payload's value is the entity's id.
inline constexpr const char* kTaskDragKind = "task";
inline constexpr const char* kSprintDragKind = "sprint";

// The state of the running task drag, once per engine, read by every drop target.
class TaskDrag : public QObject {
    Q_OBJECT
public:
    static TaskDrag& of(const QWidget* context);

    // The task being dragged; none when no task drag runs.
    const std::optional<TaskItem>& active() const { return m_active; }
    // The global pointer position of the running task drag; none otherwise.
    const std::optional<QPoint>& pointer() const { return m_pointer; }
    // Whether rows drag as a whole (desktop) rather than by a handle (touch layouts).
    bool desktop() const;

    void setActive(std::optional<TaskItem> task);
    void setPointer(std::optional<QPoint> pointer);
    // Forgets the task, then the pointer.
    void clear();
    // clear() once the current frame is over (a source rebuilt away mid-drag).
    void clearAfterFrame();

    ~TaskDrag() override;

signals:
    void activeChanged();
    void pointerChanged();

private:
    explicit TaskDrag(QObject* owner);

    Clock* m_clock = nullptr;
    std::unique_ptr<TimerHandle> m_pendingClear;
    std::optional<TaskItem> m_active;
    std::optional<QPoint> m_pointer;
};

// False on desktop (rows drag as a whole there); elsewhere whether the user may edit the task.
bool taskDragHandleVisible(const QWidget* context, const ZidurezController& controller, const TaskItem& task);
bool taskDragHandleVisible(const TaskDrag& drag, const ZidurezController& controller, const TaskItem& task);

// A task row that drags as a whole on desktop when the user may edit the task; the row stays in
// place at 40 % opacity while it is dragged. Elsewhere the row is shown unchanged.
class TaskDraggable : public QWidget {
    Q_OBJECT
public:
    TaskDraggable(ZidurezController& controller, TaskItem task, QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    bool isDraggable() const { return m_draggable; }
    // True while this row's drag runs.
    bool dragging() const;
    // A newer copy of the row's task (the row kept in place): a drag started from now on carries it.
    void setTask(TaskItem task);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    ZidurezController& m_controller;
    TaskItem m_task;
    // The drag state of the row's engine, found again when the row is shown: every change of the
    // workspace refreshes every row, and finding it walks up the whole widget tree.
    QPointer<TaskDrag> m_drag;
    QPointer<QWidget> m_child;
    QObject* m_source = nullptr;
    bool m_draggable = false;
};

// The handle of a task row on touch layouts: the drag-handle icon in a box `width` wide, or nothing
// when taskDragHandleVisible is false.
class TaskDragHandle : public QWidget {
    Q_OBJECT
public:
    TaskDragHandle(ZidurezController& controller, TaskItem task, int width = 24, int height = 32,
                   QWidget* parent = nullptr);

    bool isShown() const { return m_shown; }
    bool dragging() const;
    // As TaskDraggable::setTask.
    void setTask(TaskItem task);
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    ZidurezController& m_controller;
    TaskItem m_task;
    QPointer<TaskDrag> m_drag; // as TaskDraggable's
    int m_width;
    int m_height;
    bool m_shown = false;
    QObject* m_source = nullptr;
};

// Scrolls a board's list while a task is dragged near its top or bottom edge: every 16 ms, 14 pixels
// towards the edge (edgeNudge), for as long as a task drag's pointer is present and lies across the
// view. Lives as a child of the scroll area.
class TaskDragEdgeScroll : public QObject {
    Q_OBJECT
public:
    explicit TaskDragEdgeScroll(QAbstractScrollArea* area);
    ~TaskDragEdgeScroll() override;

    bool isRunning() const { return m_timer != nullptr; }
    void tick();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void attach();
    void pointerChanged();
    // The area while it is one: null once it is gone, and while it is being destroyed (its filters
    // still see events then, when it is only the widget it derives from).
    QAbstractScrollArea* area() const;

    QPointer<QObject> m_area;
    QPointer<TaskDrag> m_drag;
    std::unique_ptr<TimerHandle> m_timer;
};

// The grip that drags a sprint in the focus board's sprint list.
class SprintDragHandle : public QWidget {
    Q_OBJECT
public:
    explicit SprintDragHandle(Sprint sprint, QWidget* parent = nullptr);

    const Sprint& sprint() const { return m_sprint; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Sprint m_sprint;
};

// One sprint of the focus board's sprint list: takes a dragged sprint of the same group to reorder
// the sprints, and a dragged task to move it into this sprint.
class SprintRowDrop : public QWidget {
    Q_OBJECT
public:
    // Builds the row; called again whenever the highlight changes.
    using RowBuilder = std::function<QWidget*(QWidget* parent, bool highlighted)>;
    using Moved = std::function<void(const TaskItem& task, bool success)>;

    SprintRowDrop(ZidurezController& controller, Sprint sprint, RowBuilder row, Moved onMoved,
                  QWidget* parent = nullptr);

    const Sprint& sprint() const { return m_sprint; }
    // Where a hovering sprint would land: true after this row, false before it, none when none hovers.
    std::optional<bool> dropSide() const { return m_side; }
    bool highlighted() const { return m_highlighted; }
    QWidget* row() const { return m_row; }
    // The inner part that takes tasks.
    QWidget* taskArea() const { return m_inner; }

    // Whether a dragged sprint or task would be taken.
    bool acceptsSprint(const QString& sprintId) const;
    bool acceptsTask(const QString& taskId) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setSide(std::optional<bool> side);
    void setHighlighted(bool highlighted);
    void dropSprint(const QString& sprintId);
    void dropTask(const QString& taskId);
    void layoutLine();

    ZidurezController& m_controller;
    Sprint m_sprint;
    RowBuilder m_builder;
    Moved m_onMoved;
    QWidget* m_inner = nullptr;
    QPointer<QWidget> m_row;
    QWidget* m_line = nullptr;
    std::optional<bool> m_side;
    bool m_highlighted = false;
};

} // namespace zidurez
