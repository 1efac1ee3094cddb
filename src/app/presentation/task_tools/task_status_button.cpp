/*
 * Draws a task's status as a pressable icon and turns taps, long presses and right clicks into a
 * requested status. A tap runs through cycle and a menu choice through runMenu; both end in
 * select, which passes the status to the owner's callback. The button itself does not write the
 * task: applyTaskStatus does that for a caller, checking permission, awaiting the controller and
 * reporting a refusal or failure by toast. The coroutines can outlive the widget, so they test
 * guarded pointers after a wait. refresh brings tooltip, enabled state and icon in line with the
 * task.
 */
#include "app/presentation/task_tools/task_status_button.h"

#include "app/core/detach.h"
#include "app/presentation/task_tools/secondary_click.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_toast.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMouseEvent>

namespace zidurez {

namespace {

// The macro supplies a static tr() with this struct as translation context, which the free
// functions below need because they belong to no QObject class.
struct TaskStatusButtonTexts {
    Q_DECLARE_TR_FUNCTIONS(TaskStatusButtonTexts)
};

} // namespace

QCoro::Task<std::optional<TaskStatusValue>> showTaskStatusMenu(QWidget *context, ZidurezController *controller,
                                                               TaskItem task) {
    if (!context || !controller)
        co_return std::nullopt;
    MvMenuOptions options;
    options.width = 220;
    options.maxHeight = 420;
    // This value and the items' values both reduce a default custom status to "no id", so the
    // present status can compare equal to its entry.
    options.selected = QVariant::fromValue(taskStatusMenuSelection(*controller, task));
    QList<MvMenuItem> items = taskStatusMenuItems(ZidurezPalette::of(context), *controller, task);
    auto menu = showMvMenu<TaskStatusValue>(context, std::move(items), std::move(options));
    co_return co_await std::move(menu);
}

QCoro::Task<bool> applyTaskStatus(QWidget *context, ZidurezController *controller, TaskItem task, QString status,
                                  std::optional<QString> customStatusId) {
    // Taken before the first suspension, because either object may be destroyed while the update
    // runs and a raw pointer would not show it.
    const QPointer<QWidget> mounted(context);
    const QPointer<ZidurezController> owner(controller);
    if (!context || !controller)
        co_return false;
    if (!controller->canEditTask(task) || !task.allows(status, customStatusId)) {
        MvToastOptions toast;
        toast.tone = MvTone::neutral;
        MvToast::show(context, TaskStatusButtonTexts::tr("This status change isn’t allowed."), toast);
        co_return false;
    }
    auto update = controller->updateStatus(task, status, customStatusId);
    const bool done = co_await std::move(update);
    if (!mounted || !owner)
        co_return false;
    if (!done) {
        MvToastOptions toast;
        toast.tone = MvTone::danger;
        // An absent or empty controller message falls back to the general text, so the toast is
        // not blank.
        const std::optional<QString> &error = owner->errorMessage();
        MvToast::show(mounted, error && !error->isEmpty() ? *error : TaskStatusButtonTexts::tr("Couldn’t change the status."),
                      toast);
    }
    co_return done;
}

TaskStatusButton::TaskStatusButton(TaskItem task, Options options, QWidget *parent)
    : MvPressable(parent), m_task(std::move(task)), m_options(std::move(options)) {
    setObjectName(QStringLiteral("task-status-button"));
    setPressedScale(0.92);
    // A supplied child is reparented, so the button owns it, and made transparent to the mouse, so
    // presses on it reach the button. m_ownChild stays false, which keeps refresh from replacing
    // it while it exists.
    if (m_options.child) {
        m_child = m_options.child;
        m_child->setParent(this);
        m_child->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_child->show();
        m_options.child = nullptr;
    }
    setOnTap([this] { cycle(); });
    setOnLongPress([this] { openMenu(); });
    refresh();
}

void TaskStatusButton::setTask(TaskItem task) {
    m_task = std::move(task);
    refresh();
}

void TaskStatusButton::setEnabledState(bool enabled) {
    m_options.enabled = enabled;
    refresh();
}

QString TaskStatusButton::nextStatus(const QString &status) {
    if (status == QLatin1String("pending"))
        return QStringLiteral("in_progress");
    if (status == QLatin1String("in_progress"))
        return QStringLiteral("completed");
    // "completed" and unknown values both land here, which closes the cycle.
    return QStringLiteral("pending");
}

void TaskStatusButton::refresh() {
    QString label;
    if (m_options.tooltip)
        label = *m_options.tooltip;
    else if (m_options.controller)
        label = TaskStatusButtonTexts::tr("Status: ") + taskStatusName(*m_options.controller, m_task);
    // A controller change refreshes every status button on screen; the child paints its own icon, so
    // the button repaints only when what it shows of itself changed.
    bool changed = m_shown != std::pair<QString, bool>(label, m_options.enabled);
    // m_shown starts empty, and an empty optional differs from any pair, so the first refresh
    // counts as a change.
    m_shown = std::pair<QString, bool>(label, m_options.enabled);
    setToolTip(label);
    setSemanticsLabel(label);
    if (changed || actionEnabled() != m_options.enabled) setActionEnabled(m_options.enabled);
    // Its own menu answers a secondary click; a disabled button leaves it to the row's.
    setAnswersSecondaryClick(this, m_options.enabled && m_options.controller);
    // Also true when a supplied child has been destroyed elsewhere: the QPointer is then null and
    // the button builds an icon of its own.
    if (m_ownChild || !m_child) {
        changed = true;
        // The button's own icon follows the task's status.
        if (m_child)
            m_child->deleteLater();
        const ZidurezPalette palette = ZidurezPalette::of(this);
        const std::pair<QString, QColor> visual =
            m_options.controller ? taskStatusVisual(palette, *m_options.controller, m_task)
                                 : std::pair<QString, QColor>{taskStatusCategoryIcon(m_task.status()),
                                                              taskStatusCategoryColor(palette, m_task.status())};
        auto *icon = new ZidurezIcon(visual.first, 18, visual.second, QString(), this);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        icon->show();
        m_child = icon;
        m_ownChild = true;
        // A null event means "only place the child". The new icon needs its geometry now, as no
        // resize event comes while the button keeps its size.
        resizeEvent(nullptr);
    }
    if (changed) update();
}

QSize TaskStatusButton::sizeHint() const {
    if (m_child)
        return m_child->sizeHint().expandedTo(QSize(24, 24));
    return {24, 24};
}

void TaskStatusButton::resizeEvent(QResizeEvent *event) {
    if (event)
        MvPressable::resizeEvent(event);
    if (!m_child)
        return;
    // An 18 × 18 hint in a 24 × 24 button is placed at (3, 3); a larger hint is cut to the
    // button's size.
    const QSize hint = m_child->sizeHint().boundedTo(size());
    m_child->setGeometry(QRect(QPoint((width() - hint.width()) / 2, (height() - hint.height()) / 2), hint));
}

void TaskStatusButton::cycle() {
    if (!m_options.enabled)
        return;
    // No custom id is sent, so a task on a custom in_progress status asks for plain completed.
    detach(select(QPointer<TaskStatusButton>(this), nextStatus(m_task.status()), std::nullopt));
}

void TaskStatusButton::openMenu() {
    if (!m_options.enabled || !m_options.controller)
        return;
    detach(runMenu(QPointer<TaskStatusButton>(this)));
}

void TaskStatusButton::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        openMenu();
        return;
    }
    MvPressable::mousePressEvent(event);
}

void TaskStatusButton::contextMenuEvent(QContextMenuEvent *event) {
    // Secondary clicks are taken at the press already.
    event->accept();
}

// Static, with the guarded pointer kept in the coroutine frame instead of `this`. The first line
// reads `self` unchecked, so the caller must pass a live button.
QCoro::Task<> TaskStatusButton::runMenu(QPointer<TaskStatusButton> self) {
    auto menu = showTaskStatusMenu(self, self->m_options.controller, self->m_task);
    const std::optional<TaskStatusValue> chosen = co_await std::move(menu);
    if (!self || !chosen)
        co_return;
    auto step = select(self, chosen->status, chosen->customStatusId);
    co_await std::move(step);
}

QCoro::Task<> TaskStatusButton::select(QPointer<TaskStatusButton> self, QString status,
                                       std::optional<QString> customStatusId) {
    if (!self || !self->m_options.onSelected)
        co_return;
    // The copy keeps the callback and its captures alive until its task ends, even if the button
    // and its options are destroyed meanwhile.
    OnSelected onSelected = self->m_options.onSelected;
    auto run = onSelected(std::move(status), std::move(customStatusId));
    co_await std::move(run);
}

} // namespace zidurez
