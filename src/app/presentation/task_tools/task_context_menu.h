#pragma once

#include "app/core/clock.h"
#include "app/models/task_item.h"
#include "app/presentation/task_tools/task_status_visuals.h"
#include "app/state/task_tools/task_bulk.h"
#include "app/ui/mv_menu.h"

#include <QCoreApplication>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zidurez {

class ZidurezController;

// ---- the anchor of menus opened at a pointer position --------------------------------------------

// Where a menu opens: an invisible 1×1 box in the window at the pointer, or the caller's own widget.
// It owns the box and removes it when destroyed, so every path out of a menu (errors included)
// leaves nothing behind.
class TaskMenuAnchor {
public:
    TaskMenuAnchor() = default;
    TaskMenuAnchor(QWidget *context, QWidget *entry)
        : m_context(context), m_entry(entry), m_hadEntry(entry != nullptr) {}
    TaskMenuAnchor(TaskMenuAnchor &&other) noexcept;
    TaskMenuAnchor &operator=(TaskMenuAnchor &&other) noexcept;
    TaskMenuAnchor(const TaskMenuAnchor &) = delete;
    TaskMenuAnchor &operator=(const TaskMenuAnchor &) = delete;
    ~TaskMenuAnchor() { remove(); }

    // The widget the menus open at: the box while it exists, else the given context.
    QWidget *context() const { return m_entry ? m_entry.data() : m_context.data(); }
    // The box in the window, or null when the menus open at the given context.
    QWidget *entry() const { return m_entry; }
    // The menus can still open here (a box that went away with its window counts as gone).
    bool mounted() const { return m_hadEntry ? !m_entry.isNull() : !m_context.isNull(); }
    // The widget a submenu opens at, or null once the anchor is gone.
    QPointer<QWidget> target() const { return mounted() ? context() : nullptr; }
    void remove();

private:
    QPointer<QWidget> m_context;
    QPointer<QWidget> m_entry;
    bool m_hadEntry = false;
};

// Puts the anchor box at `globalPosition` in the window of `context` and waits one turn of the loop,
// so the box is laid out before a menu measures it. Without a position, or without a shown window
// that carries the design kit, the menus open at `context`.
QCoro::Task<TaskMenuAnchor> taskMenuAnchor(QWidget *context, std::optional<QPoint> globalPosition);

// ---- urgency, trash, notes -----------------------------------------------------------------------

struct TaskUrgencyOption {
    QString value;
    QString label;
};
// "low", "medium", "high", "critical" with their names in the active language.
std::vector<TaskUrgencyOption> taskUrgencyOptions();

// Moves the task to the trash and tells the user in a toast, with "Undo" on success.
QCoro::Task<> trashTaskWithUndo(QWidget *context, ZidurezController *controller, TaskItem task);

// Opens the task's notes thread.
QCoro::Task<> showTaskNotes(QWidget *context, ZidurezController *controller, TaskItem task);

// ---- the context menu of one task ------------------------------------------------------------------

// What the screen that opens the menu offers besides the task itself.
struct TaskContextMenuOptions {
    // The screen's multi-selection that holds the task: the bulk menu opens instead.
    std::optional<TaskBulkSelection> bulk;
    std::vector<TaskMenuExtra> extras;
    std::optional<QPoint> globalPosition;
    std::function<void(QString groupId)> onOpenFocus;
    std::function<void()> onOpenInTab;
    std::function<void()> onOpenInWindow;
    std::function<void(TaskItem)> onOpenTask;
    bool selected = false;
    bool tabNeedsAlt = false;
};

// The actions of the task menus. Extra entries carry `extra` plus their index.
enum class TaskMenuAct {
    openTab,
    openWindow,
    complete,
    reopen,
    status,
    urgency,
    date,
    duplicate,
    position,
    focus,
    note,
    ai,
    select,
    trash,
    moveFirst,
    moveLast,
    createAbove,
    createBelow,
    extra = 1000,
};

// What the menu of one task knows about it, worked out once when it opens.
struct TaskMenuFacts {
    bool busy = false;
    bool editable = false;
    std::optional<TaskGroup> group;
    int orderedCount = 0;
    int index = -1;
    bool positionable = false;
    bool canCreate = false;
};
TaskMenuFacts taskMenuFacts(const ZidurezController &controller, const TaskItem &task);

// The entries of the menu of one task (values: int of TaskMenuAct) and of its position submenu.
QList<MvMenuItem> taskContextMenuItems(const ZidurezController &controller, const TaskItem &task,
                                       const TaskMenuFacts &facts, const TaskContextMenuOptions &options,
                                       bool canToggleSelect);
QList<MvMenuItem> taskPositionMenuItems(const TaskMenuFacts &facts);
// The entries of a screen's extras, valued `extra` plus their index.
QList<MvMenuItem> taskMenuExtraItems(const std::vector<TaskMenuExtra> &extras);

// The glyph a submenu entry shows at its end.
inline constexpr char32_t kTaskSubmenuGlyph = 57455;

// ---- what the menu of one task and the bulk menu share --------------------------------------------

// One entry of the task menus, valued by its action; a submenu entry shows the submenu glyph.
MvMenuItem taskMenuEntry(TaskMenuAct act, const QString &label, char32_t icon, bool enabled,
                         MvTone tone = MvTone::neutral, bool submenu = false);

// The task menus' pop-ups: the main menu (int values) and the urgency and status submenus. Each
// opens at `anchor` (TaskMenuAnchor::target) and answers none when that is gone or nothing was chosen.
QCoro::Task<std::optional<int>> openTaskMenuAt(QPointer<QWidget> anchor, QList<MvMenuItem> items, double width,
                                               QVariant selected = QVariant());
// The urgency submenu (width 200) with `selected` marked; the chosen value, or none.
QCoro::Task<std::optional<QString>> chooseTaskUrgency(QPointer<QWidget> anchor, QVariant selected);
// The status submenu (width 220) of the entries given; the chosen value, or none.
QCoro::Task<std::optional<TaskStatusValue>> chooseTaskStatus(QPointer<QWidget> anchor, QList<MvMenuItem> items);
// Runs the extra entry `chosen` names; false when it names none.
QCoro::Task<bool> runTaskMenuExtra(std::vector<TaskMenuExtra> extras, int chosen);

// Shows the actions on one task (or the bulk menu when `options.bulk` is given) and completes when
// the chosen action is done.
QCoro::Task<> showTaskContextMenu(QWidget *context, ZidurezController *controller,
                                  std::function<void()> onToggleSelect, TaskItem task,
                                  TaskContextMenuOptions options = {});

// Wraps a task row or card: a secondary click or a long press anywhere on it opens the task's menu
// at the pointer, while the row itself still receives the same events.
class TaskContextMenuRegion : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        QPointer<ZidurezController> controller;
        std::function<void(QString groupId)> onOpenFocus;
        std::function<void(TaskItem)> onOpenTask;
        std::function<void()> onToggleSelect;
        bool selected = false;
        std::function<void()> onOpenInTab;
        std::function<void()> onOpenInWindow;
        bool tabNeedsAlt = false;
        // The screen's multi-selection at the moment the menu opens, or none.
        std::function<std::optional<TaskBulkSelection>()> bulk;
        std::vector<TaskMenuExtra> extras;
        // Called as the menu opens, so that what depends on the window (its width) is current then.
        std::function<void(Fields &, const TaskItem &)> resolve;
        // Off where the child answers a long press itself (the Flow's rows and cards), so that one
        // press opens one menu.
        bool longPress = true;
    };

    TaskContextMenuRegion(TaskItem task, QWidget *child, Fields fields, QWidget *parent = nullptr);

    const TaskItem &task() const { return m_task; }
    void setTask(TaskItem task) { m_task = std::move(task); }
    Fields &fields() { return m_fields; }
    QWidget *child() const { return m_child; }

    // Opens the menu at a global position (what a secondary click and a long press do).
    void openAt(QPoint globalPosition);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *object);
    void cancelLongPress();

    TaskItem m_task;
    Fields m_fields;
    QPointer<QWidget> m_child;
    std::unique_ptr<TimerHandle> m_longPress;
    QPoint m_pressAt;
    // The press last acted on: a press the widget under the pointer leaves unaccepted travels up
    // through its parents (as a copy with the same time stamp), each of which this region watches
    // too; it must open one menu, not one per ancestor.
    quint64 m_seenPressTime = 0;
    QPointF m_seenPressAt;
    // The long press opened the menu: the release that ends it is no click on the row.
    bool m_longPressOpened = false;
    bool m_sendingCancel = false;
};

} // namespace zidurez
