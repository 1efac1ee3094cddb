/*
 * Builds the action menus for a group and carries out the chosen action. Menu items are computed
 * from the host, the controller's permissions and the group when the menu opens, and each carries
 * a string value that decides where a choice goes: the card handles some values itself, and
 * runGroupMenu runs the rest. Those actions are coroutines that may ask the user first, then write
 * through the controller and report in a toast. After waiting for the user, they test the host and
 * controller again before writing.
 */
#include "app/presentation/groups/canvas_group_menu.h"

#include "app/core/date_time.h"
#include "app/core/detach.h"
#include "app/presentation/groups/group_dialogs.h"
#include "app/presentation/groups/group_glyphs.h"
#include "app/presentation/groups/group_host.h"
#include "app/presentation/groups/group_settings.h"
#include "app/presentation/task_tools/task_date_picker.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_pickers.h"
#include "app/ui/mv_toast.h"

#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QHBoxLayout>

namespace zidurez {

namespace {

MvMenuItem item(const QString &value, const QString &label, MvGlyph icon, MvTone tone = MvTone::neutral) {
    MvMenuItem entry = MvMenuItem::of(value, label, icon);
    entry.tone = tone;
    return entry;
}

// A group without the flag counts as not archived.
bool archived(const TaskGroup &group) { return group.archived().value_or(false); }

bool inFlow(const ZidurezController &controller, const QString &groupId) {
    for (const WorkflowItem &entry : controller.workflowItems()) {
        // The type is compared as well as the id, since the workflow list holds entries of more
        // than one type.
        if (entry.workflowType() == u"group" && entry.id() == groupId)
            return true;
    }
    return false;
}

// True while some action's outcome is still uncertain; groupCardMenuItems then leaves out the Flow
// entry.
bool reviewWaiting(const ZidurezController &controller) { return !controller.uncertainActions().empty(); }

// The tasks of the group a "complete all" (or "clear") run would still have to write.
int workLeft(const ZidurezController &controller, const QString &groupId, bool complete) {
    int left = 0;
    for (const TaskItem &task : controller.tasks()) {
        // Tasks the user can't edit are left out, because a run could not write them and would
        // otherwise look unfinished. With 5 tasks in the group, 1 not editable, 2 completed and 2
        // open (no status limits), the result is 2 for "complete" and 4 for "clear".
        if (task.groupId() != groupId || !controller.canEditTask(task))
            continue;
        if (complete) {
            if (task.status() == u"completed")
                continue;
            // Where a task restricts its statuses, a missing list or one without "completed" means
            // it can't be completed, so it is not counted as work left.
            if (task.stateCapabilitiesEnabled() &&
                !(task.allowedStatuses() && task.allowedStatuses()->contains(QStringLiteral("completed"))))
                continue;
        }
        ++left;
    }
    return left;
}

// Runs "complete all" or "clear" and tells a finished run from one that stopped or was refused.
QCoro::Task<GroupBulkOutcome> runBulk(QPointer<ZidurezController> controller, TaskGroup group, bool complete) {
    GroupBulkOutcome outcome;
    if (!controller)
        co_return outcome;
    // Both values must be read before the run starts: afterwards the message may come from this
    // run, and the flag would no longer tell whether another run was in the way.
    const std::optional<QString> before = controller->errorMessage();
    const bool busy = controller->groupBulkActionRunning();
    auto run = complete ? controller->completeAllInGroup(group) : controller->clearGroup(group);
    outcome.count = co_await std::move(run);
    if (!controller)
        co_return outcome;
    // Success is judged by what remains and not by the returned count. If 3 of 5 open tasks were
    // completed, 2 are left, so the outcome is a failure with a count of 3, which groupBulkToast
    // words as a run that stopped.
    outcome.failed = busy || workLeft(*controller, group.id(), complete) > 0;
    if (outcome.failed) {
        const std::optional<QString> after = controller->errorMessage();
        // A message that was already there before the run may belong to something else, so only a
        // changed one is quoted. With no message set, groupBulkToast gives a general reason.
        if (after && after != before)
            outcome.message = *after;
        else if (busy)
            outcome.message = QCoreApplication::translate("GroupMenu", "Another group action is running.");
    }
    co_return outcome;
}

// A dialog over the screen showing `dialog` (made by `make`) with a Close button.
template <typename Make>
QCoro::Task<> showClosable(std::shared_ptr<GroupHost> host, Make make) {
    QWidget *context = host->context();
    if (!context)
        co_return;
    // `make` is called when the route is built and not here, so no dialog exists until one is
    // shown. It is captured by value because the builder is handed over and must not refer back to
    // this call.
    MvDialogRoute::Builder builder = [make](MvDialogRoute &route) -> QWidget * {
        MvDialog *dialog = make();
        dialog->setParent(&route);
        QPointer<MvDialogRoute> r = &route;
        auto *close = new MvButton(QCoreApplication::translate("GroupMenu", "Close"));
        close->setVariant(MvButtonVariant::secondary);
        // The button holds the route through a guarded pointer, so a press that arrives after the
        // route has gone does nothing.
        close->setOnPressed([r] {
            if (r)
                r->pop();
        });
        dialog->setActions({close});
        return dialog;
    };
    auto dialog = showMvDialog<bool>(context, std::move(builder), true);
    co_await std::move(dialog);
}

QString quoted(const QString &title) { return QLatin1Char('"') + title + QLatin1Char('"'); }

} // namespace

// The first field is the status passed to archiveGroup and must stay as it is; the label next to
// it is translated and only shown. Hence "cancelled" as the value beside "Canceled" as the label.
QList<ArchiveChoice> archiveChoices() {
    return {{QStringLiteral("completed"), QCoreApplication::translate("GroupMenu", "Completed"), GroupGlyphs::completed},
            {QStringLiteral("paused"), QCoreApplication::translate("GroupMenu", "Paused"), GroupGlyphs::paused},
            {QStringLiteral("cancelled"), QCoreApplication::translate("GroupMenu", "Canceled"), GroupGlyphs::cancelled},
            {QStringLiteral("postponed"), QCoreApplication::translate("GroupMenu", "Postponed"), GroupGlyphs::postponed}};
}

// Settings, performance and the copy for AI are listed for any group, even without a controller.
// The other entries need edit rights, and those that change the content or dates also need a group
// that is not archived; an archived one gets Unarchive instead.
QList<MvMenuItem> groupExtraItems(const GroupHost &host, const TaskGroup &group) {
    QList<MvMenuItem> items;
    const ZidurezController *controller = host.controller();
    items << item(QStringLiteral("config"), QCoreApplication::translate("GroupMenu", "Group settings"), GroupGlyphs::settings)
          << item(QStringLiteral("performance"), QCoreApplication::translate("GroupMenu", "Performance"), GroupGlyphs::performance);
    const bool enabled = controller && controller->canEditGroupMenu(group);
    const bool open = enabled && !archived(group);
    if (open) {
        items << item(QStringLiteral("due"), QCoreApplication::translate("GroupMenu", "Edit due date"), GroupGlyphs::due);
        // A usable due date starts with a ten-character YYYY-MM-DD part, so anything shorter
        // counts as no date and there is nothing to remove.
        if (group.dueDate().value_or(QString()).size() >= 10)
            items << item(QStringLiteral("clear-due"), QCoreApplication::translate("GroupMenu", "Remove due date"), GroupGlyphs::clearDue);
    }
    // Duplicating makes a new group, so it takes the right to create one besides the right to edit
    // this one, and it is not offered for a group shared by someone else.
    if (enabled && !group.sharedWithMe() && controller->canCreateGroup())
        items << item(QStringLiteral("duplicate"), QCoreApplication::translate("GroupMenu", "Duplicate"), GroupGlyphs::duplicate);
    items << item(QStringLiteral("ai"), QCoreApplication::translate("GroupMenu", "Copy for AI"), GroupGlyphs::ai);
    if (open) {
        items << item(QStringLiteral("complete"), QCoreApplication::translate("GroupMenu", "Complete all"), GroupGlyphs::complete)
              << item(QStringLiteral("clear"), QCoreApplication::translate("GroupMenu", "Clear"), GroupGlyphs::clear)
              << item(QStringLiteral("archive"), QCoreApplication::translate("GroupMenu", "Archive as..."), GroupGlyphs::archive);
    }
    if (enabled && archived(group))
        items << item(QStringLiteral("unarchive"), QCoreApplication::translate("GroupMenu", "Unarchive"), GroupGlyphs::unarchive);
    return items;
}

// Puts the card's own entries around those of groupExtraItems. Their values must agree with
// groupMenuValueForCard, which decides whether the card or runGroupMenu receives a choice.
QList<MvMenuItem> groupCardMenuItems(const GroupHost &host, const TaskGroup &group) {
    QList<MvMenuItem> items;
    const ZidurezController *controller = host.controller();
    items << item(QStringLiteral("focus"), QCoreApplication::translate("GroupMenu", "Focus mode"), GroupGlyphs::focus);
    // The Flow entry is left out, not greyed, while the workflow is busy or an uncertain action
    // awaits review. Its label depends on membership at the time the menu is built, but the value
    // is "flow" in both cases.
    if (controller && controller->canMutateWorkflow() && !controller->workflowBusy() && !reviewWaiting(*controller)) {
        items << item(QStringLiteral("flow"),
                      inFlow(*controller, group.id()) ? QCoreApplication::translate("GroupMenu", "Remove group from Flow") : QCoreApplication::translate("GroupMenu", "Add group to Flow"),
                      GroupGlyphs::flow);
    }
    items << item(QStringLiteral("notes"), QCoreApplication::translate("GroupMenu", "Notes"), GroupGlyphs::notes);
    items << groupExtraItems(host, group);
    if (canOpenGroupForm(host, group)) {
        items << mvMenuDivider() << item(QStringLiteral("title"), QCoreApplication::translate("GroupMenu", "Edit title"), GroupGlyphs::edit)
              << item(QStringLiteral("description"), QCoreApplication::translate("GroupMenu", "Edit description"), GroupGlyphs::description);
    }
    if (canEditGroupMetadata(host, group))
        items << item(QStringLiteral("color"), QStringLiteral("Color"), GroupGlyphs::color);
    // Deleting is offered only when the group's last update time is present and can be parsed; a
    // demo host is exempt from this.
    const bool dated = host.demo() || (group.updatedAt() && DateTime::tryParse(*group.updatedAt()));
    if (controller && controller->canDeleteGroup(group.id()) && dated)
        items << item(QStringLiteral("delete"), QCoreApplication::translate("GroupMenu", "Delete group"), GroupGlyphs::remove, MvTone::danger);
    return mvMenuWithDangerDivider(items);
}

// Lists the values the card must handle itself. A new menu value has to be added either here or as
// a branch in runGroupMenu, where an unknown value ends without any effect or message.
bool groupMenuValueForCard(const QString &value) {
    static const QStringList card = {QStringLiteral("focus"), QStringLiteral("flow"),        QStringLiteral("notes"),
                                     QStringLiteral("title"), QStringLiteral("description"), QStringLiteral("color"),
                                     QStringLiteral("delete")};
    return card.contains(value);
}

void groupToast(const GroupHost &host, const QString &message, MvTone tone) {
    // Actions finish after waits during which the user may have left the screen, so a toast
    // without a visible host is dropped.
    if (!host.shown() || !host.context())
        return;
    MvToastOptions options;
    options.tone = tone;
    MvToast::show(host.context(), message, options);
}

// Turns a bulk outcome into text and tone. A failure with no count says the action couldn't be
// done, a failure with a count says how far it got, and a finished run with nothing to do is
// neutral, not a success.
std::pair<QString, MvTone> groupBulkToast(const GroupBulkOutcome &outcome, bool complete) {
    const int n = outcome.count;
    if (outcome.failed) {
        const QString reason = outcome.message.isEmpty() ? QCoreApplication::translate("GroupMenu", "The action was refused.") : outcome.message;
        if (n == 0)
            return {(complete ? QCoreApplication::translate("GroupMenu", "Couldn't complete the tasks: %1") : QCoreApplication::translate("GroupMenu", "Couldn't clear the tasks: %1")).arg(reason),
                    MvTone::danger};
        // For several tasks the first arg() fills %1 with the number and leaves %2 for the reason:
        // 3 and "offline" give "3 tasks completed, then it stopped: offline". The text for one
        // task has no number, so its reason is %1.
        if (complete)
            return {(n == 1 ? QCoreApplication::translate("GroupMenu", "1 task completed, then it stopped: %1")
                            : QCoreApplication::translate("GroupMenu", "%1 tasks completed, then it stopped: %2").arg(n))
                        .arg(reason),
                    MvTone::danger};
        return {(n == 1 ? QCoreApplication::translate("GroupMenu", "1 task cleared, then it stopped: %1") : QCoreApplication::translate("GroupMenu", "%1 tasks cleared, then it stopped: %2").arg(n))
                    .arg(reason),
                MvTone::danger};
    }
    if (n == 0)
        return {complete ? QCoreApplication::translate("GroupMenu", "There were no tasks to complete") : QCoreApplication::translate("GroupMenu", "There were no tasks to clear"), MvTone::neutral};
    if (complete)
        return {n == 1 ? QCoreApplication::translate("GroupMenu", "1 task completed") : QCoreApplication::translate("GroupMenu", "%1 tasks completed").arg(n), MvTone::success};
    return {n == 1 ? QCoreApplication::translate("GroupMenu", "1 task cleared") : QCoreApplication::translate("GroupMenu", "%1 tasks cleared").arg(n), MvTone::success};
}

// The arguments are taken by value because the coroutine outlives the call that started it; the
// shared pointer keeps the host alive through every wait. The controller is held only by a guarded
// pointer and can vanish, hence the repeated tests below.
QCoro::Task<> runGroupMenu(std::shared_ptr<GroupHost> host, QString value, TaskGroup group) {
    QWidget *context = host->context();
    QPointer<ZidurezController> controller = host->controller();
    if (!context || !controller)
        co_return;
    const auto report = [host](bool ok, const QString &success, const QString &failure) {
        groupToast(*host, ok ? success : failure, ok ? MvTone::success : MvTone::danger);
    };

    if (value == u"config") {
        auto show = showGroupConfiguration(host, group);
        co_await std::move(show);
    } else if (value == u"performance") {
        auto show = showGroupPerformance(host, group);
        co_await std::move(show);
    } else if (value == u"due") {
        const QString due = group.dueDate().value_or(QString());
        std::optional<QString> initial;
        // The picker gets just the day part of the stored text, or no initial day when the text is
        // too short to contain one.
        if (due.size() >= 10)
            initial = due.left(10);
        auto pick = showTaskDatePicker(context, initial);
        const std::optional<QString> chosen = co_await std::move(pick);
        // An empty result means the picker was dismissed. The other two tests cover a screen or
        // controller that went away while it was open.
        if (!chosen || !host->shown() || !controller)
            co_return;
        const QDate day = QDate::fromString(*chosen, Qt::ISODate);
        if (!day.isValid())
            co_return;
        // Built from year, month and day as a UTC value, so the local time zone can't move the due
        // date to a neighbouring day.
        auto write = controller->setGroupDueDate(group, DateTime::utc(day.year(), day.month(), day.day()));
        const bool ok = co_await std::move(write);
        report(ok, QCoreApplication::translate("GroupMenu", "Due date updated"), QCoreApplication::translate("GroupMenu", "Couldn't change the date"));
    } else if (value == u"clear-due") {
        auto write = controller->clearGroupDueDate(group);
        const bool ok = co_await std::move(write);
        report(ok, QCoreApplication::translate("GroupMenu", "Due date removed"), QCoreApplication::translate("GroupMenu", "Couldn't remove the due date"));
    } else if (value == u"duplicate") {
        auto write = controller->duplicateGroup(group);
        const bool ok = co_await std::move(write);
        report(ok, QCoreApplication::translate("GroupMenu", "Group duplicated"), QCoreApplication::translate("GroupMenu", "Couldn't duplicate the group"));
    } else if (value == u"ai") {
        // Runs without a wait and writes nothing to the group, so it has no failure message.
        QGuiApplication::clipboard()->setText(controller->groupAiCopy(group));
        groupToast(*host, QCoreApplication::translate("GroupMenu", "Copied for AI"), MvTone::success);
    } else if (value == u"complete" || value == u"clear") {
        const bool complete = value == u"complete";
        MvConfirmOptions options;
        // Only clearing is marked destructive, in line with its text, which says it can't be
        // undone.
        options.destructive = !complete;
        const QString name = quoted(group.title());
        auto ask = showMvConfirm(context, [complete, name] {
            return complete ? MvConfirmTexts{QCoreApplication::translate("GroupMenuConfirm", "Complete all"),
                                             QCoreApplication::translate("GroupMenu", "All pending tasks in %1 will be marked as completed.").arg(name),
                                             QCoreApplication::translate("GroupMenuConfirm", "Complete all")}
                            : MvConfirmTexts{QCoreApplication::translate("GroupMenuConfirm", "Clear"),
                                             QCoreApplication::translate("GroupMenu", "The tasks in %1 will be cleared. This can't be undone.").arg(name),
                                             QCoreApplication::translate("GroupMenuConfirm", "Clear group")};
        }, options);
        const bool confirmed = co_await std::move(ask);
        if (!confirmed || !host->shown() || !controller)
            co_return;
        // The guarded pointer is passed on as it is, so runBulk can notice for itself if the
        // controller disappears during the run.
        auto run = runBulk(controller, group, complete);
        const GroupBulkOutcome outcome = co_await std::move(run);
        const auto [toastText, tone] = groupBulkToast(outcome, complete);
        groupToast(*host, toastText, tone);
    } else if (value == u"archive") {
        const auto choices = [] {
            QList<MvMenuItem> items;
            for (const ArchiveChoice &choice : archiveChoices())
                items << MvMenuItem::of(choice.value, choice.label, choice.icon);
            return items;
        };
        // The dialog yields the chosen entry's value and not its label, and that value goes to
        // archiveGroup below as the status.
        auto pick = showMvChoiceDialog<QString>(context, choices, [] { return QCoreApplication::translate("GroupMenu", "Archive as..."); });
        const std::optional<QString> status = co_await std::move(pick);
        if (!status || !host->shown() || !controller)
            co_return;
        auto write = controller->archiveGroup(group, *status);
        const bool ok = co_await std::move(write);
        report(ok, QCoreApplication::translate("GroupMenu", "Group archived"), QCoreApplication::translate("GroupMenu", "Couldn't archive the group"));
    } else if (value == u"unarchive") {
        auto write = controller->unarchiveGroup(group);
        const bool ok = co_await std::move(write);
        report(ok, QCoreApplication::translate("GroupMenu", "Group unarchived"), QCoreApplication::translate("GroupMenu", "Couldn't unarchive the group"));
    }
}

QCoro::Task<> showGroupConfiguration(std::shared_ptr<GroupHost> host, TaskGroup group) {
    ZidurezController *controller = host->controller();
    auto show = showClosable(host, [controller, group] { return new GroupConfigDialog(controller, group); });
    co_await std::move(show);
}

QCoro::Task<> showGroupPerformance(std::shared_ptr<GroupHost> host, TaskGroup group) {
    ZidurezController *controller = host->controller();
    auto show = showClosable(host, [controller, group] { return new GroupPerformanceDialog(controller, group); });
    co_await std::move(show);
}

QCoro::Task<> showGroupShare(std::shared_ptr<GroupHost> host, TaskGroup group) {
    ZidurezController *controller = host->controller();
    const QString id = group.id();
    const QString title = group.title();
    auto show = showClosable(host, [controller, id, title] {
        // Needs only the id and title, so the group itself is not captured. The "group" argument
        // tells the dialog which kind of resource it is sharing.
        return new GroupShareDialog(controller, QStringLiteral("group"), id, title);
    });
    co_await std::move(show);
}

MvMenuButton *groupIconMenu(QWidget *owner, MvGlyph glyph, const QString &name, const QString &tooltip,
                            std::function<void()> open, std::function<void(const QString &)> choose,
                            std::optional<double> side, std::optional<double> iconSide) {
    // Installs a layout on `owner`, which therefore must not have one yet. Adding the menu to that
    // layout makes it a child of `owner`, so the returned pointer is valid no longer than `owner`
    // lives.
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    // The trigger opens through `open`, so the items can be built at the moment the menu opens.
    auto *menu = new MvMenuButton({}, [glyph, name, tooltip, open, side, iconSide](std::function<void()>) -> QWidget * {
        auto *button = new MvIconButton(glyph);
        button->setObjectName(name);
        if (side) button->setButtonSize(side);
        if (iconSide) button->setIconSize(*iconSide);
        button->setTooltip(tooltip);
        button->setOnPressed(open);
        return button;
    });
    // The chosen value arrives as a QVariant and is passed on as the string the items were created
    // with.
    menu->setOnSelected([choose](const QVariant &value) { choose(value.toString()); });
    menu->setTakesRoom(true);
    layout->addWidget(menu);
    return menu;
}

// ---- the card's options button ----------------------------------------------------------------------

GroupMenuButton::GroupMenuButton(std::shared_ptr<GroupHost> host, TaskGroup group,
                                 std::function<void(const QString &)> onCardAction, QWidget *parent)
    : QWidget(parent), m_host(std::move(host)), m_group(std::move(group)), m_onCardAction(std::move(onCardAction)) {
    // Reads m_group because the `group` parameter has already been moved from.
    setObjectName(QStringLiteral("group-menu-") + m_group.id());
    // As small as the card header's other anchors.
    m_menu = groupIconMenuFor(this, GroupGlyphs::more, QStringLiteral("group-menu-button"),
                              QCoreApplication::translate("GroupMenu", "Group actions"), 24, 15);
}

// Nothing is redrawn here, since open() builds the items from m_group each time.
void GroupMenuButton::setGroup(TaskGroup group) { m_group = std::move(group); }

QList<MvMenuItem> GroupMenuButton::items() const { return groupCardMenuItems(*m_host, m_group); }

void GroupMenuButton::open() {
    // Items are set just before opening, so permissions, archive state and Flow membership are
    // those of this moment.
    m_menu->setItems(items());
    m_menu->open();
}

void GroupMenuButton::choose(const QString &value) {
    // A choice made while an inline edit is busy is dropped, not queued.
    if (m_host->inlineBusy())
        return;
    if (groupMenuValueForCard(value)) {
        if (m_onCardAction)
            m_onCardAction(value);
        return;
    }
    // Started without waiting, as this is a plain click handler. The coroutine gets its own copy
    // of the group, so a later setGroup() does not affect an action already under way.
    detach(runGroupMenu(m_host, value, m_group));
}

QSize GroupMenuButton::sizeHint() const { return m_menu->sizeHint(); }

} // namespace zidurez
