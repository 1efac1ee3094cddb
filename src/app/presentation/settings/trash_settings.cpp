/*
 * Lists the tasks in the controller's trash and carries out the restore and delete actions on
 * them. Drawing happens in refresh, which reads the controller's current state, shows the status
 * line or the rows, and keeps the row widget of a task that is still listed. A button hands a copy
 * of its task to restore or remove on the panel; these coroutines await the controller and then
 * report the outcome in a toast. They don't edit the rows themselves, so a row disappears with a
 * later refresh. The first showing of the panel schedules the load of the trash.
 */
#include "app/presentation/settings/trash_settings.h"

#include "app/core/detach.h"
#include "app/models/structure.h"
#include "app/models/task_item.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_reorder.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_wrap_layout.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace zidurez {

namespace {

} // namespace

// One trashed task: its title, its group's name and the two actions.
class TrashRow : public SettingsListRow {
public:
    // Creates the widgets once per task id and leaves title, group and callbacks to bind. A row is
    // therefore incomplete until bind has run, which refresh does before it hands the row to the
    // animated column.
    TrashRow(TrashSettingsPanel *panel, const QString &id) {
        setObjectName(QStringLiteral("trash-row-") + id);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        auto *buttons = new QWidget();
        auto *wrap = new MvWrapLayout(buttons, 6, 6);
        m_restore = new MvButton(QCoreApplication::translate("TrashSettings", "Restore"), buttons);
        m_restore->setObjectName(QStringLiteral("trash-restore-") + id);
        m_restore->setVariant(MvButtonVariant::secondary);
        m_restore->setSize(MvButtonSize::sm);
        m_restore->setIcon(MvGlyph{0xE144});
        m_delete = new MvButton(QCoreApplication::translate("TrashSettings", "Delete permanently"), buttons);
        m_delete->setObjectName(QStringLiteral("trash-delete-") + id);
        m_delete->setVariant(MvButtonVariant::danger);
        m_delete->setSize(MvButtonSize::sm);
        m_delete->setIcon(MvGlyphs::trash);
        wrap->addWidget(m_restore);
        wrap->addWidget(m_delete);
        m_row = new SettingsRow(QString(), std::nullopt, buttons, this);
        column->addWidget(m_row);
        m_panel = panel;
    }

    // Runs on each refresh, for new and reused rows alike, so it sets everything that can change.
    // An action that isn't allowed now gets an empty function, which also clears the callback a
    // previous call left.
    void bind(const TaskItem &task, std::optional<QString> group, bool canRestore, bool canDelete, bool first) {
        m_row->setLabel(task.title());
        m_row->setDescription(group);
        QPointer<TrashSettingsPanel> panel = m_panel;
        // The callbacks hold a copy because `task` refers into the controller's list, which may
        // have changed by the time a button is pressed.
        const TaskItem copy = task;
        m_restore->setOnPressed(canRestore ? std::function<void()>([panel, copy] { if (panel) detach(panel->restore(copy)); })
                                           : std::function<void()>());
        m_delete->setOnPressed(canDelete ? std::function<void()>([panel, copy] { if (panel) detach(panel->remove(copy)); })
                                         : std::function<void()>());
        setFirst(first);
    }

private:
    QPointer<TrashSettingsPanel> m_panel;
    SettingsRow *m_row;
    MvButton *m_restore;
    MvButton *m_delete;
};

TrashSettingsPanel::TrashSettingsPanel(ZidurezController *controller, QWidget *parent)
    : SettingsPanel(parent), m_controller(controller) {
    setObjectName(QStringLiteral("settings-trash"));
    auto *column = settingsColumn(this);
    column->addWidget(new SettingsHeading(QCoreApplication::translate("TrashSettings", "Trash"), QCoreApplication::translate("TrashSettings", "Tasks sent to the trash can be restored or deleted forever."), this));
    auto *card = new SettingsCard(QCoreApplication::translate("TrashSettings", "Tasks in the trash"), std::nullopt, this);
    card->setObjectName(QStringLiteral("trash-card"));
    m_status = new SettingsText(QString(), MvText::small(QColor()), SettingsInk::secondary, 0);
    m_status->setObjectName(QStringLiteral("trash-status"));
    m_status->setContentsMargins(0, 14, 0, 14);
    card->addChild(m_status);
    m_rows = new MvAnimatedColumn(false);
    m_rows->setObjectName(QStringLiteral("trash-rows"));
    card->addChild(m_rows);
    column->addWidget(card);
    column->addStretch(1);
    refresh();
}

void TrashSettingsPanel::showEvent(QShowEvent *event) {
    SettingsPanel::showEvent(event);
    // Showing the panel again, after a switch of section for instance, doesn't schedule another
    // load.
    if (m_loadAsked) return;
    m_loadAsked = true;
    // After the first frame, so that opening the section is not held up by the request.
    QPointer<TrashSettingsPanel> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_controller && self->isVisible()) detach(self->m_controller->loadTrash());
    });
}

std::optional<QString> TrashSettingsPanel::statusLine() const {
    // The order matters: rows win over everything, so a reload or an error with tasks still listed
    // shows no status. With an empty list, loading hides an error left from an earlier attempt.
    if (!m_controller || !m_controller->trashedTasks().empty()) return std::nullopt;
    if (m_controller->trashLoading()) return QCoreApplication::translate("TrashSettings", "Loading…");
    if (m_controller->trashError()) return *m_controller->trashError();
    return QCoreApplication::translate("TrashSettings", "The trash is empty.");
}

void TrashSettingsPanel::refresh() {
    if (!m_controller) return;
    const std::optional<QString> status = statusLine();
    m_status->setVisible(status.has_value());
    m_status->setTextIfChanged(status.value_or(QString()));
    // Repeats the precedence of statusLine, so the danger ink goes with the error text and not
    // with "Loading…" or the empty message.
    const bool failed = status && !m_controller->trashLoading() && m_controller->trashError();
    m_status->setInk(failed ? SettingsInk::danger : SettingsInk::secondary);

    QHash<QString, QString> groupNames;
    for (const TaskGroup &group : m_controller->groups()) groupNames.insert(group.id(), group.title());
    QList<MvKeyedWidget> children;
    QHash<QString, QPointer<TrashRow>> kept;
    bool first = true;
    for (const TaskItem &task : m_controller->trashedTasks()) {
        // Gives null both for an id not seen before and for a row widget destroyed meanwhile,
        // since the hash holds QPointers; either way a new row is made.
        TrashRow *row = m_rowWidgets.value(task.id());
        if (!row) row = new TrashRow(this, task.id());
        kept.insert(task.id(), row);
        std::optional<QString> group;
        // A task whose group is no longer among the controller's groups gets no description.
        if (task.groupId() && groupNames.contains(*task.groupId())) group = groupNames.value(*task.groupId());
        row->bind(task, group, m_controller->canRestoreTrashed(task), m_controller->canDeleteTrashed(task), first);
        first = false;
        children << MvKeyedWidget{task.id(), row};
    }
    // Replacing the map forgets the ids that left the trash. With rows A, B, C and a trash of A
    // and C, B's entry is dropped while A and C keep their widgets.
    m_rowWidgets = kept;
    m_rows->setChildren(children);
    m_rows->setVisible(!children.isEmpty());
}

// Takes the task by value, as the coroutine goes on after the pressed button's callback has
// returned.
QCoro::Task<> TrashSettingsPanel::restore(TaskItem task) {
    QPointer<TrashSettingsPanel> self(this);
    QPointer<ZidurezController> controller = m_controller;
    if (!controller) co_return;
    auto run = controller->restoreTask(task);
    const bool ok = co_await std::move(run);
    // The settings may have been closed during the wait; then there is nothing to show the toast
    // on and no controller to ask for its message.
    if (!self || !controller) co_return;
    MvToastOptions options;
    options.tone = ok ? MvTone::success : MvTone::danger;
    MvToast::show(self, ok ? QCoreApplication::translate("TrashSettings", "Task restored") : controller->errorMessage().value_or(QCoreApplication::translate("TrashSettings", "Couldn't restore the task")), options);
}

QCoro::Task<> TrashSettingsPanel::remove(TaskItem task) {
    QPointer<TrashSettingsPanel> self(this);
    QPointer<ZidurezController> controller = m_controller;
    if (!controller) co_return;
    MvConfirmOptions confirm;
    confirm.destructive = true;
    const QString quoted = QLatin1Char('"') + task.title() + QLatin1Char('"');
    auto ask = showMvConfirm(this, [quoted] {
        return MvConfirmTexts{QCoreApplication::translate("TrashSettings", "Delete permanently"),
                              QCoreApplication::translate("TrashSettings", "%1 will be deleted forever. This can't be undone.").arg(quoted),
                              QCoreApplication::translate("TrashSettings", "Delete permanently")};
    }, confirm);
    const bool confirmed = co_await std::move(ask);
    // Covers a refusal as well as a panel or controller that went away while the question was
    // open; nothing is deleted in these cases.
    if (!confirmed || !self || !controller) co_return;
    auto run = controller->deleteTaskForever(task);
    const bool ok = co_await std::move(run);
    if (!self || !controller) co_return;
    MvToastOptions options;
    options.tone = ok ? MvTone::neutral : MvTone::danger;
    MvToast::show(self, ok ? QCoreApplication::translate("TrashSettings", "Task deleted permanently") : controller->errorMessage().value_or(QCoreApplication::translate("TrashSettings", "Couldn't delete the task")),
                  options);
}

} // namespace zidurez
