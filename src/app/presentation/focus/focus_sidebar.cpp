/*
 * Fills the focus board's side panel, shows the same panel as a sliding drawer, and runs the
 * sprint actions that start from it. A refresh throws away the rows and builds them again from the
 * controller and the board, apart from the AI alerts, which are made once and put back. Taps go to
 * the board, while menu choices and forms run as detached coroutines that wait for a dialog and
 * then write through the controller. Since the board, the sidebar or the controller can go away
 * during such a wait, callbacks and coroutines hold guarded pointers and test them before use.
 */
#include "app/presentation/focus/focus_sidebar.h"

#include "app/presentation/signals/ai_signal_views.h"
#include "app/state/signals/task_signals.h"

#include "app/core/detach.h"
#include "app/data/zidurez_exception.h"
#include "app/l10n/app_localizations.h"
#include "app/models/workflow_ref.h"
#include "app/presentation/focus/focus_board.h"
#include "app/presentation/focus/focus_model.h"
#include "app/presentation/focus/focus_widgets.h"
#include "app/presentation/forms/entity_form.h"
#include "app/presentation/task_tools/task_drag.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/state/sprint_order.h"
#include "app/presentation/flow/workflow_entry_actions.h"
#include "app/state/flow/workflow_order.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/taskwindow/task_window_mirror.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_pickers.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <memory>

namespace zidurez {

namespace {

struct FocusSidebarTexts {
    Q_DECLARE_TR_FUNCTIONS(FocusSidebarTexts)
};

// The button gets an empty glyph because the ZidurezIcon child does the drawing. `parent` may be
// null, as in sprintMenu(), where the menu button receives the result.
MvIconButton *smallIconButton(const QString &icon, const QString &tooltip, QWidget *parent) {
    auto *button = new MvIconButton(MvGlyph{}, parent);
    button->setChild(new ZidurezIcon(icon, 16, std::nullopt, {}, button));
    button->setButtonSize(28);
    button->setTooltip(tooltip);
    return button;
}

// Returns a copy, so the result stays valid when the controller's list changes. An unknown id
// gives no value.
std::optional<Sprint> sprintById(const ZidurezController &controller, const QString &id) {
    for (const Sprint &sprint : controller.sprints()) {
        if (sprint.id() == id) return sprint;
    }
    return std::nullopt;
}

std::optional<TaskGroup> focusSidebarGroupById(const ZidurezController &controller, const QString &id) {
    for (const TaskGroup &group : controller.groups()) {
        if (group.id() == id) return group;
    }
    return std::nullopt;
}

// Flow items of other types are in the same list, so the type is compared as well as the id.
bool sprintInFlow(const ZidurezController &controller, const QString &sprintId) {
    for (const WorkflowItem &item : controller.workflowItems()) {
        if (item.workflowType() == u"sprint" && item.id() == sprintId) return true;
    }
    return false;
}

// A failed write's toast: the controller's message or the fixed text; with actions awaiting review
// it offers "Review" and stays 8 seconds.
void failureToast(FocusBoard *board, const QString &fallback) {
    if (!board) return;
    ZidurezController &controller = board->controller();
    MvToastOptions options;
    options.tone = MvTone::neutral;
    if (!controller.uncertainActions().empty()) {
        options.actionLabel = FocusSidebarTexts::tr("Review");
        // The toast's action can be pressed after the board has gone.
        QPointer<FocusBoard> guard(board);
        options.onAction = [guard] {
            if (guard) guard->host().reviewActions();
        };
        options.duration = MvToast::longDuration;
    }
    const std::optional<QString> &error = controller.errorMessage();
    MvToast::show(board, error && !error->isEmpty() ? *error : fallback, options);
}

// Finds the label by its object name, anywhere below the dialog. Without such a label the title
// silently stays as it was.
void setDialogTitle(MvDialog *dialog, const QString &title) {
    if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("mv-dialog-title"))) label->setText(title);
}

} // namespace

// ---- side row -----------------------------------------------------------------------------------

FocusSideRow::FocusSideRow(const QString &icon, const QString &label, const QString &count, bool selected, bool hot,
                           QWidget *leading, QList<QWidget *> trailing, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_selected(selected), m_hot(hot), m_onTap(std::move(onTap)) {
    setFixedHeight(32);
    setFocusPolicy(Qt::StrongFocus);
    // The colours of the icon and the labels are fixed here, while paintEvent() looks the palette
    // up at each paint. A row shows a new selection or text colour by being built again.
    const ZidurezPalette palette = ZidurezPalette::of(parent);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(6);
    // Callers may hand over the leading and trailing widgets without a parent. Taking them as
    // children makes the row their owner.
    if (leading) {
        leading->setParent(this);
        row->addWidget(leading);
    }
    row->addWidget(new ZidurezIcon(icon, 15, selected ? palette.accent : palette.textSecondary, {}, this));
    auto *text = new MvTextLabel(label, this);
    text->setObjectName(QStringLiteral("focus-side-label"));
    text->setStyle(MvText::small(palette.text, selected ? 500 : 400));
    text->setMaxLines(1);
    // A text label draws from its top: at its own height, in the middle of the row's highlight.
    row->addWidget(text, 1, Qt::AlignVCenter);
    auto *counter = new MvTextLabel(count, this);
    counter->setObjectName(QStringLiteral("focus-side-count"));
    counter->setStyle(MvText::caption(palette.textSecondary));
    row->addWidget(counter, 0, Qt::AlignVCenter);
    for (QWidget *w : trailing) {
        // Null entries are allowed and skipped.
        if (!w) continue;
        w->setParent(this);
        row->addWidget(w);
    }
}

void FocusSideRow::tap() {
    if (m_onTap) m_onTap();
}

void FocusSideRow::mouseReleaseEvent(QMouseEvent *event) {
    // A left button released outside the row does not count, so a press can be called off by
    // moving away first.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void FocusSideRow::enterEvent(QEnterEvent *event) {
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void FocusSideRow::leaveEvent(QEvent *event) {
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void FocusSideRow::paintEvent(QPaintEvent *) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px outline on pixel centres and keeps it inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The states are ranked: a row that is hot gets the accent look even if it is also selected,
    // and selection hides the weaker hover tint.
    if (m_hot) {
        p.setPen(QPen(palette.accent, 1));
        p.setBrush(palette.accentSoft());
    } else if (m_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette.hover);
    } else if (m_hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(mvWithOpacity(palette.hover, 0.6));
    } else {
        return;
    }
    p.drawRoundedRect(box, 8, 8);
    if (hasFocus()) mvFocusRing(p, box, 8, true);
}

// ---- sidebar ------------------------------------------------------------------------------------

FocusSidebar::FocusSidebar(FocusBoard &board, bool drawer, QWidget *parent)
    : QWidget(parent), m_board(board), m_drawer(drawer) {
    // The docked panel and the drawer's panel are the same class, told apart by this name and by
    // m_drawer, which also decides what the header button does.
    setObjectName(drawer ? QStringLiteral("focus-drawer-sidebar") : QStringLiteral("focus-sidebar"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_list = new QWidget();
    m_list->setAutoFillBackground(false);
    // The layout installs itself on m_list and must be there before setWidget(). refresh() later
    // casts m_list's layout back to this type, so the two have to agree. The list stays empty
    // until refresh() runs.
    new QVBoxLayout(m_list);
    scroll->setWidget(m_list);
    outer->addWidget(scroll);
}

void FocusSidebar::paintEvent(QPaintEvent *) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette.border, 1));
    p.setBrush(palette.surface);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

// Does nothing in the docked sidebar, so handlers shared by both places can call it without asking
// where they are.
void FocusSidebar::closeDrawer() {
    if (m_drawer) m_board.setDrawerOpen(false);
}

// Rebuilds the column from top to bottom: header, group picker, progress, AI alerts, "All tasks",
// the sprint heading and the sprint rows. The order of the addWidget() calls is the order on
// screen.
void FocusSidebar::refresh() {
    auto *column = static_cast<QVBoxLayout *>(m_list->layout());
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    while (QLayoutItem *item = column->takeAt(0)) {
        // The AI alerts stay: the user may have closed them, and a refresh keeps that.
        if (item->widget() && item->widget() != m_signals) {
            // deleteLater() leaves the widget alive until the event loop runs, so it is hidden now
            // or it would show through the new rows.
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        // Deletes the layout item alone. For the AI alerts this takes them out of the layout but
        // leaves the widget, which is added again further down.
        delete item;
    }
    ZidurezController &controller = m_board.controller();
    const std::optional<TaskGroup> group = m_board.focusedGroup();
    const std::vector<TaskItem> &tasks = m_board.groupTasks();
    // A set counts each assignee once: two tasks that share one person, with a second person on
    // one of them, give 2.
    QSet<QString> people;
    for (const TaskItem &task : tasks) {
        for (const QString &id : task.assigneeUserIds()) people.insert(id);
    }
    const FocusProgress progressValue = focusProgress(group ? std::optional<QString>(group->id()) : std::nullopt, tasks);
    column->addWidget(header(group, int(tasks.size()), int(people.size())));
    column->addWidget(groupPicker(group));
    column->addWidget(progress(progressValue));

    // The AI alerts of the tasks this workspace holds: made once, open at first, and kept with
    // whatever the user made of them across every refresh of the sidebar.
    if (!m_signals) {
        // The closures below live as long as the alerts section, across many refreshes, so they
        // hold guards instead of the references of this call.
        QPointer<ZidurezController> owner(&controller);
        QPointer<FocusSidebar> board(this);
        const AiTaskTitleLookup taskTitle = aiSignalTaskTitles(&controller);
        const AiSubtaskTitleLookup subtaskTitle = aiSignalSubtaskTitles(&controller);
        // Looks the task up by id at the moment it is opened, so the current version is used. An
        // id the controller no longer holds opens nothing.
        auto open = [owner, board](const QString &taskId) {
            if (!owner || !board) return;
            for (const TaskItem &task : owner->tasks()) {
                if (task.id() != taskId) continue;
                // A copy, because opening the task could change the list being walked. The return
                // right after it ends the walk.
                const TaskItem found = task;
                board->m_board.host().openTask(found);
                return;
            }
        };
        auto *signals_ = new QWidget(m_list);
        signals_->setObjectName(QStringLiteral("focus-ai-signals"));
        auto *slot = new QVBoxLayout(signals_);
        slot->setContentsMargins(0, 0, 0, 0);
        auto *section = new MvAiSignalsSection(TaskSignalsController::of(&controller), taskTitle, subtaskTitle, open, true,
                                               signals_);
        slot->addWidget(section);
        // An empty section would still take up spacing in the column, so the container is hidden
        // until there are items.
        signals_->setVisible(section->itemCount() > 0);
        QPointer<QWidget> slotGuard(signals_);
        QPointer<MvAiSignalsSection> sectionGuard(section);
        if (TaskSignalsController *signalTable = TaskSignalsController::of(&controller)) {
            // The container is the context object, so the connection ends with it. As the section
            // is made once, refreshes do not pile up connections.
            connect(signalTable, &TaskSignalsController::changed, signals_, [slotGuard, sectionGuard] {
                if (slotGuard && sectionGuard) slotGuard->setVisible(sectionGuard->itemCount() > 0);
            });
        }
        m_signals = signals_;
        m_signalsSection = section;
    }
    // Put back at its place on every refresh, whether it was just made or kept from before.
    column->addWidget(m_signals);

    const std::optional<QString> selectedSprint = m_board.host().focusState().focusSprintId;
    QPointer<FocusSidebar> self(this);
    // Counts as selected when no sprint is chosen, and tapping it clears the sprint filter.
    auto *all = new FocusSideRow(QStringLiteral("layers"), FocusSidebarTexts::tr("All tasks"), QString::number(tasks.size()),
                                 !selectedSprint, false, nullptr, {}, [self] {
                                     if (self) self->m_board.selectSprint(std::nullopt);
                                 },
                                 m_list);
    all->setObjectName(QStringLiteral("focus-all-tasks"));
    column->addWidget(all);

    auto *heading = new QWidget(m_list);
    auto *headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(0, 4, 0, 0);
    auto *sprintsLabel = new MvTextLabel(FocusSidebarTexts::tr("Sprints"), heading);
    sprintsLabel->setStyle(MvText::overline(ZidurezPalette::of(this).textSecondary));
    headingRow->addWidget(sprintsLabel, 1, Qt::AlignVCenter);
    auto *create = smallIconButton(QStringLiteral("plus"), FocusSidebarTexts::tr("Create sprint"), heading);
    create->setObjectName(QStringLiteral("focus-create-sprint"));
    // A null result means the controller is not a mirror. For a mirror the right to edit comes
    // from its "editGroup" capability, otherwise from canEditGroup().
    auto *mirror = qobject_cast<TaskWindowMirror *>(&controller);
    // A new sprint needs a focused group, both rights, no guarded action running and no action
    // awaiting review. With "All groups" chosen the button is therefore disabled.
    const bool canCreate = group && (mirror ? mirror->_cap(QStringLiteral("editGroup")) : controller.canEditGroup(group->id())) &&
                           controller.canCreateGroup() && !controller.guardedActionRunning() &&
                           controller.uncertainActions().empty();
    create->setActionEnabled(canCreate);
    if (canCreate) {
        // Copied for the closure, since `group` is a local of this refresh.
        const TaskGroup target = *group;
        create->setOnPressed([self, target] {
            if (!self) return;
            // The drawer is closed before the form is started, so the form does not open over it.
            self->closeDrawer();
            detach(focusSprintForm(QPointer<FocusBoard>(&self->m_board), target, std::nullopt));
        });
    }
    headingRow->addWidget(create);
    column->addWidget(heading);

    // Sprints are listed for one group at a time; without a focused group the heading stands
    // alone. The number of siblings is passed along because it decides whether a row gets a drag
    // handle.
    if (group) {
        const std::vector<Sprint> sprints = sprintsOf(controller, group->id());
        for (const Sprint &sprint : sprints) column->addWidget(sprintRow(*group, sprint, int(sprints.size())));
    }
    // Takes the spare height so the rows keep to the top. The next refresh removes it with the
    // other items.
    column->addStretch(1);
}

QWidget *FocusSidebar::header(const std::optional<TaskGroup> &group, int tasks, int people) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    auto *box = new QWidget(m_list);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The pill is made without text and gets its icon through itemAt(0) on the next line. That
    // cast holds as long as the pill is the first item of the row.
    row->addWidget(new FocusPill(QString(), palette.accent, palette.accentSoft(), box));
    static_cast<FocusPill *>(row->itemAt(0)->widget())->setIconName(QStringLiteral("folder"));
    auto *texts = new QVBoxLayout();
    texts->setSpacing(0);
    auto *title = new MvTextLabel(group ? group->title() : FocusSidebarTexts::tr("Project"), box);
    title->setObjectName(QStringLiteral("focus-side-title"));
    title->setStyle(MvText::label(palette.text));
    title->setMaxLines(1);
    texts->addWidget(title);
    auto *summary = new MvTextLabel(focusL10n(this)->workspaceFocusTasksPeople(tasks, people), box);
    summary->setObjectName(QStringLiteral("focus-side-summary"));
    summary->setStyle(MvText::caption(palette.textSecondary));
    // Beside the state control and the collapse button the line can be wider than its room: it
    // wraps rather than losing the people count.
    summary->setMaxLines(2);
    texts->addWidget(summary);
    row->addLayout(texts, 1);
    if (group) {
        // The host may return no control for this group, in which case the row goes without one.
        if (QWidget *state = m_board.host().entityStateControl(QStringLiteral("group"), group->id(), group->title(), true))
            row->addWidget(state);
    }
    QPointer<FocusSidebar> self(this);
    MvIconButton *button = m_drawer ? smallIconButton(QStringLiteral("x"), FocusSidebarTexts::tr("Close panel"), box)
                                    : smallIconButton(QStringLiteral("panel-left"), FocusSidebarTexts::tr("Collapse sidebar"), box);
    button->setObjectName(m_drawer ? QStringLiteral("focus-close-drawer") : QStringLiteral("focus-collapse-sidebar"));
    button->setOnPressed([self] {
        if (!self) return;
        // In the drawer the button closes the drawer. In the docked panel it hides the sidebar
        // through the board.
        if (self->m_drawer) {
            self->closeDrawer();
        } else {
            self->m_board.setSidebarHidden(true);
        }
    });
    row->addWidget(button);
    return box;
}

// The empty id stands for "All groups" in both directions: it is the value set when no group is
// focused, and what chooseGroup() receives when that entry is picked.
QWidget *FocusSidebar::groupPicker(const std::optional<TaskGroup> &group) {
    QList<MvMenuItem> items;
    items << MvMenuItem::of<QString>(QString(), FocusSidebarTexts::tr("All groups"));
    for (const TaskGroup &g : m_board.controller().groups()) items << MvMenuItem::of<QString>(g.id(), g.title());
    auto *select = new MvSelect(items, m_list);
    select->setObjectName(QStringLiteral("focus-group-picker"));
    select->setLabel(FocusSidebarTexts::tr("Group"));
    // The folder glyph, as for groups everywhere (not the document's).
    select->setIcon(MvGlyph{0xE0D7});
    select->setValue(QVariant::fromValue(group ? group->id() : QString()));
    QPointer<FocusSidebar> self(this);
    select->setOnChanged([self](const QVariant &value) {
        if (self) self->m_board.chooseGroup(value.toString());
    });
    return select;
}

// The percentage, the bar and the sentence all come from the one FocusProgress value, so they are
// drawn from the same count of tasks.
QWidget *FocusSidebar::progress(const FocusProgress &value) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    auto *box = new QWidget(m_list);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *line = new QHBoxLayout();
    auto *label = new MvTextLabel(FocusSidebarTexts::tr("Project progress"), box);
    label->setStyle(MvText::small(palette.text, 500));
    line->addWidget(label, 1);
    auto *percent = new MvTextLabel(QString::number(value.percent()) + QStringLiteral("%"), box);
    percent->setObjectName(QStringLiteral("focus-side-percent"));
    percent->setStyle(MvText::small(palette.accent, 600));
    line->addWidget(percent);
    column->addLayout(line);
    auto *bar = new FocusProgressBar(value.ratio(), box);
    bar->setObjectName(QStringLiteral("focus-side-bar"));
    column->addWidget(bar);
    auto *done = new MvTextLabel(FocusSidebarTexts::tr("%1 of %2 tasks completed").arg(value.completed).arg(value.total), box);
    done->setObjectName(QStringLiteral("focus-side-completed"));
    done->setStyle(MvText::caption(palette.textSecondary));
    column->addWidget(done);
    return box;
}

QWidget *FocusSidebar::sprintRow(const TaskGroup &group, const Sprint &sprint, int sprintCount) {
    ZidurezController &controller = m_board.controller();
    int count = 0;
    // Counts over all tasks of the controller, not the board's groupTasks(), by sprint id alone.
    // If 2 of 5 tasks carry this sprint's id the row shows 2.
    for (const TaskItem &task : controller.tasks()) {
        if (task.sprintId() == sprint.id()) ++count;
    }
    const bool selected = m_board.host().focusState().focusSprintId == sprint.id();
    // Reordering needs a second sprint, so a lone one gets no handle even when the user may edit
    // it.
    const bool handle = focusCanEditSprintAccess(controller, sprint.id()) && sprintCount >= 2;
    QPointer<FocusSidebar> self(this);
    const TaskGroup rowGroup = group;
    // Makes a row for a given `hot` state. The handle, the state control and the menu are created
    // inside, because each row becomes the owner of its own set and widgets shared between two
    // rows would be lost with the first.
    auto builder = [self, sprint, count, selected, handle, rowGroup](QWidget *parent, bool hot) -> QWidget * {
        // The caller is given an empty widget rather than null when the sidebar is gone.
        if (!self) return new QWidget(parent);
        QList<QWidget *> trailing;
        if (QWidget *state = self->m_board.host().entityStateControl(QStringLiteral("sprint"), sprint.id(), sprint.name(), true))
            trailing << state;
        trailing << self->sprintMenu(rowGroup, sprint);
        auto *row = new FocusSideRow(QStringLiteral("zap"), sprint.name(), QString::number(count), selected, hot,
                                     handle ? new SprintDragHandle(sprint) : nullptr, trailing, [self, sprint] {
                                         if (self) self->m_board.selectSprint(sprint.id());
                                     },
                                     parent);
        row->setObjectName(QStringLiteral("focus-sprint-row"));
        return row;
    };
    // Reports a task dropped on this sprint. After a failure the controller's message is shown if
    // it has one, otherwise the fixed text.
    auto onMoved = [self, sprint](const TaskItem &, bool success) {
        if (!self) return;
        MvToastOptions options;
        if (success) {
            options.tone = MvTone::success;
            MvToast::show(self, FocusSidebarTexts::tr("Moved to %1").arg(sprint.name()), options);
            return;
        }
        options.tone = MvTone::danger;
        const std::optional<QString> &error = self->m_board.controller().errorMessage();
        MvToast::show(self, error && !error->isEmpty() ? *error : FocusSidebarTexts::tr("Couldn’t move the task"), options);
    };
    auto *drop = new SprintRowDrop(controller, sprint, builder, onMoved, m_list);
    // The drop area's name carries the sprint id and so tells the rows apart, while the rows
    // inside share one name.
    drop->setObjectName(QStringLiteral("focus-sprint-") + sprint.id());
    return drop;
}

// The entries are worked out when the row is built, so they show the rights and the sprint order
// of the last refresh. The choice is handled in focusSprintMenuChoice(), which looks the order up
// again.
QWidget *FocusSidebar::sprintMenu(const TaskGroup &group, const Sprint &sprint) {
    const QList<MvMenuItem> items = focusSprintMenuItems(m_board.controller(), sprint);
    const QString tooltip = FocusSidebarTexts::tr("Options for %1").arg(sprint.name());
    auto *menu = new MvMenuButton(items, [tooltip](std::function<void()> open) {
        auto *button = smallIconButton(QStringLiteral("more-vertical"), tooltip, nullptr);
        button->setObjectName(QStringLiteral("focus-sprint-menu"));
        // The menu button supplies `open`; pressing the three-dot button calls it.
        button->setOnPressed(std::move(open));
        return button;
    });
    QPointer<FocusSidebar> self(this);
    menu->setOnSelected([self, group, sprint](const QVariant &value) {
        if (!self) return;
        // Closed for every choice, including those that open no dialog.
        self->closeDrawer();
        detach(focusSprintMenuChoice(QPointer<FocusBoard>(&self->m_board), group, sprint, value.toString()));
    });
    return menu;
}

// ---- sprint menu and its actions ----------------------------------------------------------------

QList<MvMenuItem> focusSprintMenuItems(const ZidurezController &controller, const Sprint &sprint) {
    // The value of each entry is the key that focusSprintMenuChoice() compares, so a new entry
    // needs a branch there or choosing it does nothing. "Notes" is offered without any check; the
    // others depend on rights.
    QList<MvMenuItem> items;
    items << MvMenuItem::of<QString>(QStringLiteral("notes"), FocusSidebarTexts::tr("Notes"));
    auto *mirror = qobject_cast<const TaskWindowMirror *>(&controller);
    // A mirror answers through its "workflow" capability. In both cases the entry is left out
    // while the workflow is busy or an action awaits review.
    const bool canFlow = (mirror ? mirror->_cap(QStringLiteral("workflow")) : controller.canMutateWorkflow()) &&
                         !controller.workflowBusy() && controller.uncertainActions().empty();
    if (canFlow) {
        // One key serves both directions, since the action is a toggle. Just the label depends on
        // whether the sprint is already in Flow.
        items << MvMenuItem::of<QString>(QStringLiteral("workflow"), sprintInFlow(controller, sprint.id())
                                                                          ? FocusSidebarTexts::tr("Remove from Flow")
                                                                          : FocusSidebarTexts::tr("Add to Flow"));
    }
    if (focusCanOpenSprintForm(controller, sprint)) items << MvMenuItem::of<QString>(QStringLiteral("edit"), FocusSidebarTexts::tr("Edit sprint"));
    const bool canEdit = focusCanEditSprint(controller, sprint);
    if (canEdit) items << MvMenuItem::of<QString>(QStringLiteral("icon"), FocusSidebarTexts::tr("Change icon"));
    const bool access = focusCanEditSprintAccess(controller, sprint.id());
    // The divider separates editing from moving, so it is added when both kinds are present.
    if (access && canEdit) items << mvMenuDivider();
    if (access) {
        const std::vector<Sprint> siblings = sprintsOf(controller, sprint.groupId());
        // In the order A, B, C, A cannot move up and C cannot move down. A lone sprint is both
        // first and last, so both entries are disabled.
        const bool first = !siblings.empty() && siblings.front().id() == sprint.id();
        const bool last = !siblings.empty() && siblings.back().id() == sprint.id();
        MvMenuItem up = MvMenuItem::of<QString>(QStringLiteral("up"), FocusSidebarTexts::tr("Move sprint up"));
        up.enabled = !first;
        MvMenuItem down = MvMenuItem::of<QString>(QStringLiteral("down"), FocusSidebarTexts::tr("Move sprint down"));
        down.enabled = !last;
        items << up << down;
    }
    if (focusCanDeleteSprint(controller, sprint)) {
        MvMenuItem remove = MvMenuItem::of<QString>(QStringLiteral("delete"), FocusSidebarTexts::tr("Delete sprint"));
        remove.tone = MvTone::danger;
        items << remove;
    }
    return items;
}

// The arguments are taken by value because the coroutine goes on after the menu callback that
// started it has returned.
QCoro::Task<> focusSprintMenuChoice(QPointer<FocusBoard> board, TaskGroup group, Sprint sprint, QString value) {
    if (!board) co_return;
    ZidurezController &controller = board->controller();
    if (value == u"edit") {
        QCoro::Task<> form = focusSprintForm(board, group, sprint);
        co_await std::move(form);
    } else if (value == u"icon") {
        QCoro::Task<> pick = focusPickSprintIcon(board, sprint);
        co_await std::move(pick);
    } else if (value == u"up" || value == u"down") {
        // The position is looked up now, not when the menu was built, as the order may have
        // changed in between.
        const std::vector<Sprint> sprints = sprintsOf(controller, group.id());
        qint64 index = -1;
        for (std::size_t i = 0; i < sprints.size(); ++i) {
            if (sprints[i].id() == sprint.id()) index = qint64(i);
        }
        // The sprint is no longer in this group, so there is nothing to move.
        if (index < 0) co_return;
        // In the order A, B, C, moving B down gives index 1 and target 2, and moving it up gives
        // target 0. The menu disables the moves beyond either end.
        const qint64 to = value == u"up" ? index - 1 : index + 1;
        QCoro::Task<bool> reorder = controller.reorderSprints(group.id(), index, to);
        co_await std::move(reorder);
    } else if (value == u"delete") {
        QCoro::Task<> remove = focusDeleteEntity(board, std::nullopt, sprint);
        co_await std::move(remove);
    } else if (value == u"notes") {
        board->host().showNotesThread(QStringLiteral("sprint"), sprint.id());
    } else if (value == u"workflow") {
        // The same call adds the link or removes it, which is why both menu labels lead here.
        QCoro::Task<bool> toggle = toggleWorkflowLink(QPointer<QWidget>(board.data()), QPointer<ZidurezController>(&controller),
                                                      WorkflowRef(QStringLiteral("sprint"), sprint.id()));
        co_await std::move(toggle);
    }
}

QCoro::Task<> focusPickSprintIcon(QPointer<FocusBoard> board, Sprint sprint) {
    if (!board) co_return;
    // A function instead of a finished list, so the labels are translated when the dialog asks for
    // them.
    const auto items = [] {
        // `value` is what gets stored in the sprint and `icon` is what the list draws. They can
        // differ: "flag" is drawn with "flame", and the empty value with "x".
        const struct {
            const char *value;
            QString label;
            const char *icon;
        } choices[] = {
            {"zap", FocusSidebarTexts::tr("Bolt"), "zap"},         {"target", FocusSidebarTexts::tr("Target"), "target"},
            {"flag", FocusSidebarTexts::tr("Flag"), "flame"},       {"star", FocusSidebarTexts::tr("Star"), "star"},
            {"calendar", FocusSidebarTexts::tr("Calendar"), "calendar"}, {"folder", FocusSidebarTexts::tr("Folder"), "folder"},
            {"", FocusSidebarTexts::tr("Remove icon"), "x"},
        };
        QList<MvMenuItem> list;
        for (const auto &choice : choices) {
            MvMenuItem item = MvMenuItem::of<QString>(QString::fromLatin1(choice.value), choice.label);
            const QString icon = QString::fromLatin1(choice.icon);
            item.leading = [icon] { return new ZidurezIcon(icon, 16); };
            list << item;
        }
        return list;
    };
    QCoro::Task<std::optional<QString>> dialog =
        showMvChoiceDialog<QString>(board, items, [] { return FocusSidebarTexts::tr("Change icon"); });
    const std::optional<QString> chosen = co_await std::move(dialog);
    // Dismissing the dialog gives no value and ends here, whereas "Remove icon" gives an empty
    // text and goes on. The board is tested again because it may have closed during the wait.
    if (!chosen || !board) co_return;
    SprintPatch patch;
    // An empty text removes the icon: it is sent as "", not left out.
    patch.icon = *chosen;
    QCoro::Task<bool> write = board->controller().updateSprint(sprint, patch);
    const bool ok = co_await std::move(write);
    // Without a board there is nowhere to show the toast, so the failure passes silently.
    if (!ok && board) failureToast(board, FocusSidebarTexts::tr("Couldn’t change the icon."));
}

// Exactly one of `group` and `sprint` must be given; both or neither returns at once. The dialog
// yields true for "Delete", and the deletion itself is done after it has closed.
QCoro::Task<> focusDeleteEntity(QPointer<FocusBoard> board, std::optional<TaskGroup> group, std::optional<Sprint> sprint) {
    if (!board || group.has_value() == sprint.has_value()) co_return;
    QPointer<ZidurezController> controller(&board->controller());
    // The id and the name are copied for the dialog, so its text keeps the name from when it was
    // opened even if the entity is renamed meanwhile.
    const QString id = group ? group->id() : sprint->id();
    const bool isGroup = group.has_value();
    const QString name = group ? group->title() : sprint->name();
    MvDialogRoute::Builder builder = [controller, id, isGroup, name](MvDialogRoute &route) -> QWidget * {
        auto *dialog = new MvDialog(QString());
        dialog->setObjectName(QStringLiteral("focus-delete-dialog"));
        dialog->setTone(MvTone::violet);
        dialog->setMaxWidth(420);
        QPointer<MvDialogRoute> guard(&route);
        QPointer<MvDialog> self(dialog);
        // The content follows the live state: an entity deleted elsewhere turns it into "Access unavailable".
        auto fill = std::make_shared<std::function<void()>>();
        *fill = [controller, id, isGroup, name, guard, self] {
            if (!self) return;
            bool found = false;
            // A missing controller or user counts as not found, so signing out also turns the
            // dialog into "Access unavailable".
            if (controller && controller->user()) {
                if (isGroup) {
                    found = focusSidebarGroupById(*controller, id).has_value();
                } else {
                    found = sprintById(*controller, id).has_value();
                }
            }
            // Every run makes new buttons and hands them to setActions(). "Cancel" is there in
            // both states, so the dialog can be closed even when the entity is gone.
            QList<QWidget *> actions;
            auto *cancel = new MvButton(FocusSidebarTexts::tr("Cancel"));
            cancel->setObjectName(QStringLiteral("focus-delete-cancel"));
            cancel->setVariant(MvButtonVariant::secondary);
            cancel->setOnPressed([guard] {
                if (guard) guard->pop(QVariant(false));
            });
            actions << cancel;
            if (!found) {
                setDialogTitle(self, FocusSidebarTexts::tr("Access unavailable"));
                self->setBodyText(FocusSidebarTexts::tr("This resource is no longer available."));
            } else {
                setDialogTitle(self, isGroup ? FocusSidebarTexts::tr("Delete group") : FocusSidebarTexts::tr("Delete sprint"));
                self->setBodyText(isGroup ? FocusSidebarTexts::tr("The group “%1” and its roadmaps will be deleted, and it will "
                                                                  "be removed from portals.")
                                                .arg(name)
                                          : FocusSidebarTexts::tr("The sprint “%1” will be deleted.").arg(name));
                auto *remove = new MvButton(FocusSidebarTexts::tr("Delete"));
                remove->setObjectName(QStringLiteral("focus-delete-confirm"));
                remove->setVariant(MvButtonVariant::danger);
                // Checked on every change, so "Delete" is disabled as soon as the right is lost,
                // another guarded action starts or an action awaits review. The handler is
                // attached in the allowed case alone.
                const bool allowed = controller && (isGroup ? controller->canDeleteGroup(id) : controller->canDeleteSprint(id)) &&
                                     !controller->guardedActionRunning() && controller->uncertainActions().empty();
                remove->setEnabled(allowed);
                if (allowed) {
                    remove->setOnPressed([guard] {
                        if (guard) guard->pop(QVariant(true));
                    });
                }
                actions << remove;
            }
            self->setActions(actions);
        };
        (*fill)();
        // The connection's copy of `fill` keeps the function alive after the builder returns. With
        // the dialog as context the connection ends with it, and `fill` does not capture itself,
        // so it is then freed.
        if (controller) QObject::connect(controller, &ZidurezController::changed, dialog, [fill] { (*fill)(); });
        return dialog;
    };
    QCoro::Task<std::optional<bool>> dialog = showMvDialog<bool>(board, builder);
    const std::optional<bool> confirmed = co_await std::move(dialog);
    // Dismissing gives no value and "Cancel" gives false; neither deletes. The board and the
    // controller are tested again after the wait.
    if (!confirmed || !*confirmed || !board || !controller) co_return;
    QCoro::Task<bool> write = group ? controller->deleteGroup(*group) : controller->deleteSprint(*sprint);
    const bool ok = co_await std::move(write);
    if (!ok && board) failureToast(board, FocusSidebarTexts::tr("Couldn’t complete the action."));
}

// A new sprint goes to the controller (a task window's relays it to the main window); a new name
// carries the last update of the sprint the form started from.
static QCoro::Task<bool> saveSprintName(QPointer<ZidurezController> controller, QString groupId, bool create,
                                        QString name, Json base) {
    // Runs when the form is submitted, which can be long after it was opened, so the controller
    // may be gone. That reports failure.
    if (!controller) co_return false;
    // Creating uses the group id and the name, and `base` plays no part.
    if (create) {
        SprintDraft draft{groupId, name};
        QCoro::Task<bool> write = controller->_createSprint(draft);
        co_return co_await std::move(write);
    }
    // The patch sets the name and nothing else.
    SprintPatch patch;
    patch.name = name;
    QCoro::Task<bool> write = controller->updateSprint(Sprint::fromJson(base), patch);
    co_return co_await std::move(write);
}

// Serves both creating and renaming: without a sprint the form starts empty and creates one in
// `group`, with a sprint it starts from the current name. Completes when the form closes.
QCoro::Task<> focusSprintForm(QPointer<FocusBoard> board, TaskGroup group, std::optional<Sprint> sprint) {
    if (!board) co_return;
    QPointer<ZidurezController> controller(&board->controller());
    EntityFormOptions options;
    options.controller = controller;
    options.kind = QStringLiteral("sprint");
    // An existing sprint is keyed by its own id. A new one has none yet, so it is keyed by its
    // group: "g1" gives "create:g1", which keeps the new-sprint forms of two groups apart.
    options.entityKey = sprint ? sprint->id() : QStringLiteral("create:") + group.id();
    const bool editing = sprint.has_value();
    options.heading = [editing] { return editing ? FocusSidebarTexts::tr("Edit sprint") : FocusSidebarTexts::tr("New sprint"); };
    options.label = [] { return FocusSidebarTexts::tr("Sprint name"); };
    options.initialValue = sprint ? sprint->name() : QString();
    // The state the form starts from. saveSprintName() gets a base back on submit and builds the
    // sprint to update from it.
    if (sprint) options.base = sprint->toJson();
    const QString groupId = group.id();
    const bool create = !sprint;
    // Captures the group id and the mode by value, because the form calls this after the locals
    // here were set up for it and hands in its own name and base.
    options.onSubmit = [controller, groupId, create](QString name, Json base) {
        return saveSprintName(controller, groupId, create, std::move(name), std::move(base));
    };
    options.onReviewSync = [board] {
        if (board) board->host().reviewActions();
    };
    QCoro::Task<> dialog = showEntityFormDialog(board, std::move(options));
    co_await std::move(dialog);
}

// ---- drawer -------------------------------------------------------------------------------------

FocusDrawer::FocusDrawer(FocusBoard &board, QWidget *parent) : QWidget(parent), m_board(board), m_anim(this, 0) {
    // The animation value runs from 0 for closed to 1 for open, and place() turns it into geometry
    // on every step. The drawer starts hidden and is shown by place().
    setObjectName(QStringLiteral("focus-drawer"));
    m_anim.onStep = [this] { place(); };
    hide();
}

// In a narrow window the panel follows the window's width: 400 gives 360, and with the left inset
// of 8 that leaves 32 px of scrim to press for closing. Wider windows get a fixed 360.
double FocusDrawer::panelWidth(double windowWidth) { return windowWidth < kFocusCompactWidth ? windowWidth - 40 : 360; }

void FocusDrawer::refresh() {
    const bool open = m_board.drawerOpen();
    // The panel is made on the first opening and kept afterwards, so a workspace that never opens
    // the drawer does not pay for it, and the AI alerts keep their state between openings.
    if (open && !m_sidebar) {
        m_sidebar = new FocusSidebar(m_board, true, this);
    }
    if (m_sidebar) m_sidebar->refresh();
    // Animates when the state flips and not on other refreshes, so a refresh during the slide does
    // not restart it.
    if (open != m_open) {
        m_open = open;
        m_anim.animateTo(open ? 1 : 0, MvMotion::d(this), open ? MvCurve::easeOutCubic : MvCurve::easeInCubic);
    }
    place();
}

void FocusDrawer::place() {
    const double value = m_anim.value();
    // While closing, m_open is already false but the value is still above 0, so the drawer stays
    // until the slide has ended. While opening, the value starts at 0 and m_open keeps it shown.
    if (value <= 0 && !m_open) {
        hide();
        return;
    }
    // The drawer covers its whole parent, not just the panel, so the scrim dims everything and
    // catches presses beside the panel.
    if (QWidget *parent = parentWidget()) setGeometry(parent->rect());
    show();
    raise();
    if (m_sidebar) {
        const double width = panelWidth(m_board.host().windowWidth());
        // With a width of 360 the panel starts at 8 - 376 = -368, so its right edge is 8 px
        // outside the window. Halfway it is at -180, and open at 8.
        const double left = 8 - (width + 16) * (1 - value);
        // Leaves 8 px above and below; the maximum keeps the height from going negative in a very
        // low window.
        m_sidebar->setGeometry(int(left), 8, int(width), std::max(0, height() - 16));
        m_sidebar->show();
    }
    update();
}

void FocusDrawer::paintEvent(QPaintEvent *) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPainter p(this);
    QColor scrim(Qt::black);
    // The scrim fades with the slide: in the light theme it is at 0.15 halfway and 0.3 when open.
    scrim.setAlphaF(float((palette.isDark ? 0.5 : 0.3) * m_anim.value()));
    p.fillRect(rect(), scrim);
}

void FocusDrawer::mousePressEvent(QMouseEvent *event) {
    // Presses that the panel's widgets leave unhandled travel up to this parent, so the position
    // is tested to keep them from closing the drawer.
    if (m_sidebar && m_sidebar->geometry().contains(event->position().toPoint())) return;
    m_board.setDrawerOpen(false);
}

} // namespace zidurez
