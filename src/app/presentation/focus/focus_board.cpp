/*
 * Builds a page that shows one task group as status columns, a list or a calendar, with a toolbar,
 * sidebar or drawer, selection bar and floating timer pill around it. User choices are written to
 * the host's shared view state, and rebuild() then derives the page from that state and the
 * controller's data. Within a build, applyFilters() settles the group and its filtered tasks
 * first, because the later steps read them. Controller changes and resizes go through
 * scheduleRebuild(), which merges them into one build. buildBody() keeps the existing body while
 * its signature is unchanged and refreshes just the data in it.
 */
#include "app/presentation/focus/focus_board.h"

#include "app/core/clock.h"
#include "app/core/detach.h"
#include "app/l10n/app_localizations.h"
#include "app/presentation/focus/focus_card.h"
#include "app/presentation/focus/focus_column.h"
#include "app/presentation/focus/focus_options_dialog.h"
#include "app/presentation/focus/focus_scroll.h"
#include "app/presentation/focus/focus_sidebar.h"
#include "app/presentation/focus/focus_timer_bar.h"
#include "app/presentation/focus/focus_toolbar.h"
#include "app/presentation/focus/focus_widgets.h"
#include "app/presentation/task_tools/task_drag.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/presentation/calendar/calendar_screen.h"
#include "app/presentation/zidurez_app/shared_views.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/state/sprint_order.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/handedness.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_page.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/mv_zoom_dock.h"
#include "app/ui/zidurez_palette.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {

// Where the keys were among the cards, by task. A build moves a card whose status changed to
// another column and makes a changed card's parts again: the card of the same task, in its new
// place, gets the keys back on the same part (its status button after a status was chosen in its
// menu), rather than whatever the focus chain handed them to when the old one went.
class CardFocusKeeper {
public:
    // Walks up from the focused widget to the nearest card and notes its task id. The part's
    // object name is noted too, but stays empty when the card itself has the keys. With the focus
    // outside the board no id is stored, and the destructor then does nothing.
    explicit CardFocusKeeper(QWidget *board) : m_board(board) {
        QWidget *focus = QApplication::focusWidget();
        if (!focus || !board->isAncestorOf(focus)) return;
        for (QWidget *w = focus; w && w != board; w = w->parentWidget()) {
            if (auto *card = qobject_cast<FocusCard *>(w)) {
                m_taskId = card->task().id();
                if (w != focus) m_part = focus->objectName();
                return;
            }
        }
    }
    // Runs when rebuild() returns, since the keeper is a local there, so the new cards already
    // stand when the keys are given back.
    ~CardFocusKeeper() {
        if (!m_board || m_taskId.isEmpty()) return;
        QWidget *focus = QApplication::focusWidget();
        FocusCard *card = nullptr;
        // Cards of a replaced body are still children of the board until their deferred deletion
        // runs. buildBody() has hidden that body, so the visibility test passes over them and
        // finds the new card.
        for (FocusCard *candidate : m_board->findChildren<FocusCard *>())
            if (candidate->task().id() == m_taskId && candidate->isVisible()) card = candidate;
        if (!card || (focus && (focus == card || card->isAncestorOf(focus)))) return;
        // Only the keys the build itself moved: gone, or handed to another part of the board.
        if (focus && !m_board->isAncestorOf(focus) && focus != m_board) return;
        // The part is looked up by object name, as the widget itself may have been made anew. A
        // part without a name, or one now hidden or unable to take the keys, falls back to the
        // card.
        QWidget *part = m_part.isEmpty() ? nullptr : card->findChild<QWidget *>(m_part);
        if (part && part->isVisible() && part->focusPolicy() != Qt::NoFocus) part->setFocus(Qt::OtherFocusReason);
        else card->setFocus(Qt::OtherFocusReason);
    }
    CardFocusKeeper(const CardFocusKeeper &) = delete;
    CardFocusKeeper &operator=(const CardFocusKeeper &) = delete;

private:
    // Guarded pointer: the destructor checks it before it searches the board for cards.
    QPointer<QWidget> m_board;
    QString m_taskId;
    QString m_part;
};

// Gives the code here a static tr(). The struct's name is the context under which translators'
// entries are looked up, so renaming it would detach the existing translations.
struct FocusBoardTexts {
    Q_DECLARE_TR_FUNCTIONS(FocusBoardTexts)
};

constexpr MvGlyph kInfoGlyph{0xE0F9};

// The button starts with an empty glyph, and the icon set as its child is what it shows. An empty
// onPressed is accepted here: the compact "New task" button passes one and gets its handler later,
// if creating is allowed.
MvIconButton *iconButton(const QString &icon, const QString &tooltip, std::function<void()> onPressed, QWidget *parent) {
    auto *button = new MvIconButton(MvGlyph{}, parent);
    button->setChild(new ZidurezIcon(icon, 18, std::nullopt, {}, button));
    button->setTooltip(tooltip);
    button->setOnPressed(std::move(onPressed));
    return button;
}

// The date comes from the environment's clock where there is one, so the board agrees with a clock
// that was replaced; otherwise the system date is used. The result has the ISO form, such as
// 2024-03-09.
QString todayText(const QWidget *context) {
    if (MvEnvironment *env = MvEnvironment::of(context)) return env->clock().now().toLocal().date().toString(Qt::ISODate);
    return QDate::currentDate().toString(Qt::ISODate);
}

// Tells focusKey() whether Escape should first leave a text field rather than close something.
bool isTextInput(const QWidget *widget) {
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget) ||
           qobject_cast<const QTextEdit *>(widget);
}

} // namespace

// m_scroll starts on the board's own position and may later point to one the host keeps. It reads
// m_ownScroll here, so m_ownScroll has to be declared before it in the class: members are
// initialised in declaration order.
FocusBoard::FocusBoard(ZidurezController &controller, FocusBoardHost &host, QWidget *parent)
    : QWidget(parent), m_controller(&controller), m_host(host), m_ownScroll(std::make_unique<FocusBoardScrollController>()),
      m_scroll(m_ownScroll.get()) {
    setObjectName(QStringLiteral("focus-board-page"));
    setFocusPolicy(Qt::StrongFocus);
    m_root = new QVBoxLayout(this);
    m_root->setSpacing(12);

    m_topBar = new QWidget(this);
    m_topBar->setObjectName(QStringLiteral("focus-top-bar"));
    // The layout is made once and stays; buildTopBar() casts it back to QHBoxLayout and refills it
    // on each build.
    new QHBoxLayout(m_topBar);
    m_root->addWidget(m_topBar);

    auto *row = new QHBoxLayout();
    row->setSpacing(20);
    m_sidebarSlot = new QWidget(this);
    auto *slotLayout = new QVBoxLayout(m_sidebarSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_sidebarSlot);

    m_pageArea = new QScrollArea(this);
    m_pageArea->setObjectName(QStringLiteral("focus-page-scroll"));
    m_pageArea->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width. Its height can exceed the viewport through the
    // minimum height that buildBody() sets, and that is what makes the page scroll.
    m_pageArea->setWidgetResizable(true);
    m_pageArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pageArea->viewport()->setAutoFillBackground(false);
    new TaskDragEdgeScroll(m_pageArea);
    m_content = new QWidget();
    m_content->setAutoFillBackground(false);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(12);
    m_pageArea->setWidget(m_content);
    row->addWidget(m_pageArea, 1);
    m_root->addLayout(row, 1);

    m_header = new MvPageHeader(FocusBoardTexts::tr("Project view"), m_content);
    m_contentLayout->addWidget(m_header);
    m_progress = new FocusProgressBar(0, m_content);
    m_progress->setObjectName(QStringLiteral("focus-progress"));
    m_contentLayout->addWidget(m_progress);

    // Most of these callbacks write to the host's view state and rebuild at once, so the choice
    // outlives this widget.
    FocusToolbarActions actions;
    actions.onSearch = [this](const QString &text) {
        m_host.focusState().focusQuery = text;
        rebuild();
    };
    actions.onFlowScope = [this](FocusWorkflowScope scope) {
        m_host.focusState().focusFlowScope = scope;
        rebuild();
    };
    actions.onDateScope = [this](FocusDateScope scope) {
        m_host.focusState().focusDateScope = scope;
        rebuild();
    };
    // The task scope is held by the controller, not by the view state. This callback therefore
    // starts the controller's task and doesn't rebuild itself; the board follows the controller's
    // changed signal.
    actions.onTaskScope = [this](FocusTaskScope scope) {
        if (m_controller) detach(m_controller->setFocusScope(scope));
    };
    actions.onTags = [this] { detach(selectOptions(false)); };
    actions.onPeople = [this] { detach(selectOptions(true)); };
    actions.onLayout = [this](int layout) {
        // The layouts are 0 for columns, 1 for the list and 2 for the calendar. A value outside
        // that range is pulled to the nearest end, so 5 becomes 2.
        m_host.focusState().focusLayout = std::clamp(layout, 0, 2);
        rebuild();
    };
    m_toolbar = new FocusToolbar(std::move(actions), m_content);
    m_contentLayout->addWidget(m_toolbar);
    // Escape pressed in the search field has to reach focusKey(). The filter sits on the field and
    // on its inner line edit, because the key event is delivered to whichever of them has the
    // focus.
    m_toolbar->searchField()->installEventFilter(this);
    if (QLineEdit *line = m_toolbar->searchField()->lineEdit()) line->installEventFilter(this);

    m_notices = new QWidget(m_content);
    new QVBoxLayout(m_notices);
    m_notices->layout()->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->addWidget(m_notices);
    m_selectionBar = new QWidget(m_content);
    m_selectionBar->setObjectName(QStringLiteral("focus-selection-bar"));
    m_contentLayout->addWidget(m_selectionBar);
    m_body = new QWidget(m_content);
    m_contentLayout->addWidget(m_body, 1);
    // Below a body shorter than the page, the rest of the page stays blank here instead of being
    // shared out among the header and the toolbar above it.
    m_contentLayout->addStretch(0);

    // The group's focus timer bar and the sprint drawer lie over the page.
    m_timerSlot = new QWidget(this);
    // Hidden until placeTimerBar() finds a group and a window wide enough for the pill.
    m_timerSlot->hide();
    m_drawer = new FocusDrawer(*this, this);

    // Changes are scheduled rather than built directly, so several signals in a row cost one
    // build.
    connect(&controller, &ZidurezController::changed, this, &FocusBoard::scheduleRebuild);
    // The first build fills the bars, slots and body created empty above.
    rebuild();
}

FocusBoard::~FocusBoard() {
    // A position the host keeps lets go of this board's scroll bar and remembers where it was.
    if (m_scroll && m_boardArea) m_scroll->detachBar(m_boardArea->horizontalScrollBar());
}

FocusBoardScrollController *FocusBoard::scrollController() const { return m_scroll.data(); }

// The width bands are measured on the host's window, not on this widget, so showing or hiding the
// sidebar doesn't switch the band.
bool FocusBoard::compact() const { return m_host.windowWidth() < kFocusCompactWidth; }

bool FocusBoard::wide() const { return m_host.windowWidth() >= kFocusWideWidth; }

bool FocusBoard::sidebarShown() const { return wide() && !m_sidebarHidden; }

double FocusBoard::sidebarWidth() const { return MvTokens::px(this, kFocusSidebarWidth); }

// Null for an unknown key, and also for a column that exists in m_cols but is scrolled too far
// away to have a widget.
FocusColumn *FocusBoard::column(const QString &key) const { return m_columns.value(key); }

// Two flags work together: m_scheduled says that a timer is pending, m_rebuildWanted that a build
// is still owed. Three calls in one event loop turn start one timer and give one build. If
// rebuild() is called directly before the timer fires, it clears m_rebuildWanted and the timer
// does nothing.
void FocusBoard::scheduleRebuild() {
    m_rebuildWanted = true;
    if (m_scheduled) return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        // A build that ran meanwhile read everything the one asked for would.
        if (m_rebuildWanted) rebuild();
    });
}

// The index is stored as given; rebuild() brings it into the range of the existing columns before
// compactBody() uses it.
void FocusBoard::setCompactColumn(int index) {
    m_compactColumn = index;
    rebuild();
}

void FocusBoard::setSidebarHidden(bool hidden) {
    m_sidebarHidden = hidden;
    rebuild();
}

bool FocusBoard::drawerOpen() const { return m_host.focusState().focusDrawerOpen; }

// A wide window has no drawer, so a request to open it there is turned into closing. rebuild()
// applies the same rule when the window grows wide while the drawer is open.
void FocusBoard::setDrawerOpen(bool open) {
    if (open && wide()) open = false;
    m_host.focusState().focusDrawerOpen = open;
    rebuild();
}

// Picking a sprint also closes the drawer it may have been picked in. An empty optional is stored
// as it is and reaches the filters as no sprint.
void FocusBoard::selectSprint(std::optional<QString> sprintId) {
    m_host.focusState().focusSprintId = std::move(sprintId);
    m_host.focusState().focusDrawerOpen = false;
    rebuild();
}

// An empty id means no group, and in that case the host's tab is not retargeted. The sprint, tags,
// people and selection belong to the group being left, so they are dropped; the search text, date
// scope, flow scope and layout stay.
void FocusBoard::chooseGroup(const QString &groupId) {
    WorkspaceViewState &state = m_host.focusState();
    state.focusGroupId = groupId.isEmpty() ? std::nullopt : std::optional<QString>(groupId);
    if (!groupId.isEmpty()) m_host.retargetFocusTab(groupId);
    state.focusSprintId.reset();
    state.focusTags.clear();
    state.focusPeople.clear();
    m_selection.clear();
    state.focusSelection.clear();
    rebuild();
}

// ---- selection ----------------------------------------------------------------------------------

void FocusBoard::toggleSelection(const TaskItem &task) {
    // m_selection is a list and keeps the order in which cards were picked, while the host's copy
    // is a set without order. Both are updated before the rebuild, because syncSelection()
    // compares them.
    if (m_selection.contains(task.id())) {
        m_selection.removeAll(task.id());
    } else {
        m_selection << task.id();
    }
    m_host.focusState().focusSelection = QSet<QString>(m_selection.begin(), m_selection.end());
    rebuild();
}

// Both copies have to be emptied. An id left in the shared set would be taken back into
// m_selection by syncSelection() during the rebuild.
void FocusBoard::clearSelection() {
    m_selection.clear();
    m_host.focusState().focusSelection.clear();
    rebuild();
}

void FocusBoard::syncSelection() {
    // The tabs clear the shared set when another tab's view is loaded; ids added elsewhere join at the end.
    const QSet<QString> &shared = m_host.focusState().focusSelection;
    // Order is kept for ids that are still shared. For example, with [a, b, c] here and {c, a, d}
    // shared, b leaves and d joins at the end, giving [a, c, d]; if d belongs to another group,
    // the result is [a, c].
    QStringList next;
    for (const QString &id : m_selection) {
        if (shared.contains(id)) next << id;
    }
    for (const QString &id : shared) {
        if (!next.contains(id)) next << id;
    }
    // Ids that no longer name a task of the focused group leave.
    QSet<QString> groupTasks;
    // Needs the m_group that applyFilters() has just set. Without a group the set stays empty and
    // the whole selection is dropped. The call is written with this-> because the local set hides
    // the method of the same name.
    if (m_group && m_controller && !next.isEmpty())
        for (const TaskItem &task : this->groupTasks()) groupTasks.insert(task.id());
    next.erase(std::remove_if(next.begin(), next.end(), [&](const QString &id) { return !groupTasks.contains(id); }),
               next.end());
    m_selection = next;
    // The cleaned list is written back, so the host's set and m_selection hold the same ids after
    // each build.
    m_host.focusState().focusSelection = QSet<QString>(next.begin(), next.end());
}

// Hands over a guarded pointer, which the coroutine keeps in its own frame. The move can then
// outlast the board and notice that it has gone.
QCoro::Task<> FocusBoard::moveSelectedToSprint(std::optional<QString> sprintId) {
    return runMove(QPointer<FocusBoard>(this), std::move(sprintId));
}

// Works through self and not through this, because the board may be destroyed while the move is
// awaited.
QCoro::Task<> FocusBoard::runMove(QPointer<FocusBoard> self, std::optional<QString> sprintId) {
    if (!self || !self->m_controller) co_return;
    QPointer<ZidurezController> controller = self->m_controller;
    // A copy, since the callback below takes ids out of m_selection while the move may still be
    // working through them.
    const QStringList ids = self->m_selection;
    // Takes one id out of both copies of the selection. An id it isn't called for stays selected,
    // so the user can try that task again.
    const auto unselect = [self](const QString &id) {
        if (!self) return;
        self->m_selection.removeAll(id);
        self->m_host.focusState().focusSelection.remove(id);
    };
    QCoro::Task<FocusMoveOutcome> move = focusMoveToSprint(controller, ids, sprintId, unselect);
    const FocusMoveOutcome outcome = co_await std::move(move);
    // Either object may have gone during the await, so both are checked again before the rebuild
    // and the message.
    if (!self || !controller) co_return;
    self->rebuild();
    MvToastOptions options;
    // A single failed task is enough to give the message the danger tone, even when the others
    // were moved.
    options.tone = outcome.failed.isEmpty() ? MvTone::success : MvTone::danger;
    MvToast::show(self, focusMoveMessage(*controller, outcome, sprintId, *focusL10n(self)), options);
}

// ---- keys ---------------------------------------------------------------------------------------

bool FocusBoard::focusKey(QKeyEvent *event) {
    // Handles just the press of Escape; other keys return false and go on their normal way.
    if (event->type() != QEvent::KeyPress || event->key() != Qt::Key_Escape) return false;
    QWidget *focused = QApplication::focusWidget();
    // Escape works in steps. In a text field of the board it first moves the keys from the field
    // to the board; the next press closes an open drawer, and with no drawer open it leaves the
    // board.
    if (focused && isTextInput(focused) && isAncestorOf(focused)) {
        focused->clearFocus();
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    focusBack();
    return true;
}

// Receives keys that the focused child didn't accept, as Qt passes those on to the parent, as well
// as keys pressed while the board itself has the focus.
void FocusBoard::keyPressEvent(QKeyEvent *event) {
    if (focusKey(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Serves the search field, its line edit and the viewport of the scrolling board. Returning true
// keeps the event from the watched widget.
bool FocusBoard::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) return focusKey(key);
    }
    if (event->type() == QEvent::Wheel && m_boardArea && watched == m_boardArea->viewport()) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // A plain mouse wheel reports angles and no pixel distance. Devices that do report pixels
        // fall through, and the scroll area handles their finer movement itself.
        if (wheel->pixelDelta().isNull() && !wheel->angleDelta().isNull()) {
            const QPoint angle = wheel->angleDelta();
            // The board moves sideways, so an ordinary vertical wheel is used when the event has
            // no horizontal part.
            const int steps = angle.x() != 0 ? angle.x() : angle.y();
            // One notch of a usual wheel is 120 units and becomes 100 pixels with the sign turned:
            // an angle of -120 gives +100, and a half step of 60 gives -50.
            if (m_scroll) m_scroll->pointerScroll(-steps / 120.0 * 100.0);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Shared by the back button and Escape, so both close an open drawer before they leave the board.
void FocusBoard::focusBack() {
    if (drawerOpen()) {
        setDrawerOpen(false);
        return;
    }
    m_host.leaveBoard();
}

// The first showing needs no build here, since the constructor asked for one. On later showings a
// build that has already run while visible leaves m_builtShown set, which avoids a second one.
// Taking the focus lets Escape reach the board without a click.
void FocusBoard::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Shown again after its page was put aside: the frame's choices made meanwhile (another group,
    // the filters of the tab now loaded) are read again, as a new board would read them.
    if (m_shownBefore && !event->spontaneous() && !m_builtShown) rebuild();
    m_shownBefore = true;
    setFocus(Qt::OtherFocusReason);
}

// A spontaneous hide comes from the window system, such as minimising, and leaves the build valid.
// Any other hide means the page was put aside, so the next showing has to read the state again.
void FocusBoard::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) m_builtShown = false;
}

// Scheduled, so a window edge being dragged doesn't force a complete build inside each resize
// event.
void FocusBoard::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    scheduleRebuild();
}

// ---- filters ------------------------------------------------------------------------------------

QCoro::Task<> FocusBoard::selectOptions(bool people) { return runOptions(QPointer<FocusBoard>(this), people); }

// Like runMove(), it works through a guarded pointer, because the dialog can stay open longer than
// the board exists. Without a group there are no options to offer and it ends at once.
QCoro::Task<> FocusBoard::runOptions(QPointer<FocusBoard> self, bool people) {
    if (!self || !self->m_group || !self->m_controller) co_return;
    QList<FocusOption> options;
    // One dialog serves both filters. People without a name are listed under their email address,
    // and tags have no second line.
    if (people) {
        for (const FocusAssignee &a : self->m_controller->focusAssigneeOptions(self->m_group->id()))
            options << FocusOption{a.id(), !a.name().isEmpty() ? a.name() : a.email(), a.email()};
    } else {
        for (const FocusTag &tag : self->m_controller->focusTagOptions(self->m_group->id()))
            options << FocusOption{tag.id(), tag.name(), QString()};
    }
    FocusOptionsAccess access;
    // The dialog reads the choice from the view state each time it asks, instead of holding a
    // copy. If the board has gone it gets an empty set.
    access.selected = [self, people]() -> QSet<QString> {
        if (!self) return {};
        return people ? self->m_host.focusState().focusPeople : self->m_host.focusState().focusTags;
    };
    // Stores the new set and rebuilds straight away, so a choice reported while the dialog is open
    // already filters the board behind it.
    access.setSelected = [self, people](const QSet<QString> &ids) {
        if (!self) return;
        (people ? self->m_host.focusState().focusPeople : self->m_host.focusState().focusTags) = ids;
        self->rebuild();
    };
    QCoro::Task<> dialog = showFocusOptions(QPointer<QWidget>(self.data()), people, options, access);
    co_await std::move(dialog);
}

// ---- build --------------------------------------------------------------------------------------

void FocusBoard::applyFilters() {
    // Cleared first, so each early return below leaves the board without a group and without tasks
    // instead of with those of the last build.
    m_group.reset();
    m_filtered.clear();
    const WorkspaceViewState &state = m_host.focusState();
    if (!m_controller || !state.focusGroupId) return;
    // A chosen id that isn't among the controller's groups leaves m_group empty although
    // focusGroupId is set. emptyState() uses that difference to tell a missing group from no
    // choice at all.
    for (const TaskGroup &group : m_controller->groups()) {
        if (group.id() == *state.focusGroupId) {
            m_group = group;
            break;
        }
    }
    if (!m_group) return;
    FocusFilters filters;
    filters.taskScope = m_controller->focusTaskScope();
    filters.dateScope = state.focusDateScope;
    filters.workflowScope = state.focusFlowScope;
    filters.assigneeIds = QStringList(state.focusPeople.begin(), state.focusPeople.end());
    filters.tagIds = QStringList(state.focusTags.begin(), state.focusTags.end());
    filters.sprintId = state.focusSprintId;
    filters.query = state.focusQuery;
    // Kept beside the filtered tasks because the calendar is given the filters themselves and not
    // the resulting list.
    m_filters = filters;
    m_filtered = m_controller->filterFocusTasks(m_group->id(), filters);
}

// Without a controller nothing is touched and the last build stays as it was.
void FocusBoard::rebuild() {
    if (!m_controller) return;
    // Put aside while the user is on another view or tab: the board is built when it shows again.
    if (mvDeferWhileAside(this, [this] { rebuild(); })) return;
    ++m_builds;
    // Must be created before any card is moved or deleted, and lives until the end of the function
    // so that its destructor sees the finished page.
    const CardFocusKeeper keys(this);
    // Cleared at the start of the work, so a change that arrives during the build sets it again
    // and gets a build of its own.
    m_rebuildWanted = false;
    m_builtShown = isVisible();
    if (wide()) m_host.focusState().focusDrawerOpen = false;
    applyFilters();
    // The columns come from the group just found; without one the list is empty and the body
    // becomes the empty state.
    m_cols = m_group ? focusCols(*m_controller, ZidurezPalette::of(this), m_group) : std::vector<FocusCol>{};
    // With three columns an index of 4 becomes 2. An empty list is left out because std::clamp
    // requires its upper bound, which would be -1, not to lie below the lower one.
    if (!m_cols.empty()) m_compactColumn = std::clamp(m_compactColumn, 0, int(m_cols.size()) - 1);
    syncSelection();

    const double margin = focusSideMargin(m_host.windowWidth());
    // Under the frame's translucent top bar the page starts below it.
    if (MvTopInset *inset = MvTopInset::find(this); inset && !m_insetWatched) {
        // An inset may be found only in a later build, so the search is repeated until it
        // succeeds. The flag then prevents a second connection, which would ask for a rebuild
        // twice per change.
        m_insetWatched = true;
        connect(inset, &MvTopInset::changed, this, &FocusBoard::scheduleRebuild);
    }
    // The timer pill keeps to the user's hand: a change of hand places it again.
    if (HandednessScope *scope = m_handWatched ? nullptr : HandednessScope::of(this)) {
        m_handWatched = true;
        connect(scope, &HandednessScope::handednessChanged, this, &FocusBoard::scheduleRebuild);
    }
    // Clear of the floating buttons beside the board too: its last column's cards stay in reach.
    const QMarginsF padding = MvTopInset::clearOfSides(this, QMarginsF(margin, 12 + MvTopInset::of(this), margin, 0));
    m_root->setContentsMargins(int(std::lround(padding.left())), int(padding.top()), int(std::lround(padding.right())), 0);
    buildTopBar();
    // The sidebar zooms with its rows, so that their names keep the room they have at 100 %.
    m_sidebarSlot->setFixedWidth(int(std::lround(sidebarWidth())));
    m_sidebarSlot->setVisible(sidebarShown());
    if (sidebarShown()) {
        // Made the first time it is shown and kept afterwards. While hidden it isn't refreshed, so
        // the refresh below also brings it up to date when it returns.
        if (!m_sidebar) {
            m_sidebar = new FocusSidebar(*this, false, m_sidebarSlot);
            m_sidebarSlot->layout()->addWidget(m_sidebar);
        }
        m_sidebar->refresh();
    }
    buildHeader();
    buildNotices();
    buildSelectionBar();
    // The pill is placed first: the body keeps the room it takes free below the columns, and so
    // does the sidebar when the pill stands on its side.
    placeTimerBar();
    // Remembered for two uses: bodySignature() makes a new body when the room differs, and the
    // pill's size handler compares against it.
    m_builtTimerRoom = timerRoom();
    m_sidebarSlot->layout()->setContentsMargins(0, 0, 0, Handedness::of(this).isLeftHanded() ? m_builtTimerRoom : 0);
    buildBody();
    m_drawer->refresh();
    ensureNotes();
}

// The bar belongs to one group: another group gets a new bar with its own timer. Below the compact
// width it stays alive (its session keeps ticking) but shows nothing.
void FocusBoard::placeTimerBar() {
    const QString groupId = m_group ? m_group->id() : QString();
    // Without a group the id is empty, so the bar of the group just left is removed here as well,
    // before the return below.
    if (m_timerBar && m_timerBar->groupId() != groupId) {
        delete m_timerBar;
        m_timerBar = nullptr;
    }
    if (!m_group || !m_controller) {
        m_timerSlot->setObjectName(QString());
        m_timerSlot->hide();
        return;
    }
    m_timerSlot->setObjectName(QStringLiteral("focus-timer-") + groupId);
    if (!m_timerBar) {
        m_timerBar = new FocusTimerBar(*m_controller, groupId, m_host.appContext(), m_timerSlot);
        // Places the pill at its new size straight away. A rebuild is asked for just when the room
        // has really changed; that build stores the new room, so the comparison then matches and
        // no further builds follow.
        connect(m_timerBar, &FocusTimerBar::sizeWanted, this, [this] {
            placeTimerBar();
            // A pill grown taller (its texts took a new interface scale) needs more room below the
            // columns than they were built with.
            if (timerRoom() != m_builtTimerRoom) scheduleRebuild();
        });
        m_timerBar->show();
    }
    const bool shown = !compact() && m_timerBar->shownAt(m_host.windowWidth());
    m_timerSlot->setVisible(shown);
    if (!shown) return;
    // The pill stands 8 beyond the page's side margin from the bottom and from the side of the
    // user's hand; on that side the margin widens to the floating buttons' room, so the pill keeps
    // beside them. Its shadow's room around it reaches past those edges.
    const QMargins room = FocusTimerBar::shadowRoom();
    // The size hint includes the space for the shadow. All placing is done with the bare pill, and
    // the shadow's room is added back for the slot's geometry.
    const QSize pill = m_timerBar->sizeHint().shrunkBy(room);
    const double margin = focusSideMargin(m_host.windowWidth());
    const QMarginsF sides = MvTopInset::clearOfSides(this, QMarginsF(margin, 0, margin, 0));
    const bool left = Handedness::of(this).isLeftHanded();
    // Left-handed users get the pill on the left. On the right, a board 1200 wide with a side
    // margin of 24 and a pill of 300 gives 1200 - 32 - 300 = 868.
    const int x = left ? int(std::lround(sides.left() + 8)) : width() - int(std::lround(sides.right() + 8)) - pill.width();
    // The bottom uses the plain page margin: in a board 800 high, a pill of 48 with a margin of 24
    // has its top at 800 - 48 - 32 = 720.
    QRect card(x, height() - pill.height() - int(std::lround(margin + 8)), pill.width(), pill.height());
    // The zoom pill sits in a bottom corner too, unzoomed: the timer pill keeps 8 away from it,
    // towards the middle of the page.
    if (const QRect zoom = zoomPillRect(); !zoom.isEmpty() && card.intersects(zoom.adjusted(-8, -8, 8, 8)))
        card.moveLeft(zoom.center().x() < card.center().x() ? zoom.right() + 9 : zoom.left() - 8 - card.width());
    const QRect slot = card.marginsAdded(room);
    m_timerSlot->setGeometry(slot);
    m_timerBar->setGeometry(0, 0, slot.width(), slot.height());
    // The order matters: the slot is raised over the page, and then the drawer over the slot, so
    // an open drawer covers the pill.
    m_timerSlot->raise();
    m_drawer->raise();
}

// Searches upwards for the nearest zoom dock and gives the rectangle its pill is meant to have,
// with the corner mapped from the window to the board. The result is empty without a dock, or when
// its pill is hidden or has no size.
QRect FocusBoard::zoomPillRect() const {
    for (const QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        auto *dock = qobject_cast<const UiZoomDock *>(w);
        if (!dock) continue;
        const QWidget *pill = dock->pill();
        const QRectF target = dock->targetPillRect();
        if (!pill || !pill->isVisibleTo(dock) || target.isEmpty()) return {};
        const QPoint at = mapFrom(window(), target.topLeft().toPoint());
        return QRect(at, target.size().toSize());
    }
    return {};
}

// Zero while no pill is shown. isVisibleTo() asks whether the slot would show if the board did, so
// the answer is also right while the board itself is hidden. With a height of 800 and the pill's
// top at 720 the room is 88.
int FocusBoard::timerRoom() const {
    if (!m_timerBar || !m_timerSlot->isVisibleTo(this)) return 0;
    // From the page's foot to the pill's top, and a gap: the last row of a column stays clear of it.
    const QRect card = m_timerSlot->geometry().marginsRemoved(FocusTimerBar::shadowRoom());
    return height() - card.top() + 8;
}

void FocusBoard::buildTopBar() {
    auto *row = static_cast<QHBoxLayout *>(m_topBar->layout());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // takeAt() hands over the layout item, which is deleted here. The widgets are deleted later,
    // because this build may have been started by a press on one of these very buttons.
    while (QLayoutItem *item = row->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const double width = m_host.windowWidth();
    const QString origin = m_host.originLabel();
    QWidget *back = nullptr;
    // From 400 wide the button names the place it leads back to. In a narrower window just the
    // arrow fits, and the name moves to the tooltip.
    if (width >= 400) {
        auto *button = new MvButton(origin, m_topBar);
        button->setVariant(MvButtonVariant::ghost);
        button->setLeading(new ZidurezIcon(QStringLiteral("arrow-left"), 16, std::nullopt, {}, button));
        button->setOnPressed([this] { focusBack(); });
        back = button;
    } else {
        back = iconButton(QStringLiteral("arrow-left"), origin, [this] { focusBack(); }, m_topBar);
    }
    back->setObjectName(QStringLiteral("focus-back"));
    row->addWidget(back);
    // Below the wide width this button opens the drawer. In a wide window a button appears just
    // when the sidebar was hidden, to bring it back.
    if (!wide()) {
        auto *drawer = iconButton(QStringLiteral("menu"), FocusBoardTexts::tr("Projects and sprints"),
                                  [this] { setDrawerOpen(true); }, m_topBar);
        drawer->setObjectName(QStringLiteral("focus-open-drawer"));
        row->addWidget(drawer);
    } else if (m_sidebarHidden) {
        auto *show = iconButton(QStringLiteral("panel-left"), FocusBoardTexts::tr("Show sidebar"),
                                [this] { setSidebarHidden(false); }, m_topBar);
        show->setObjectName(QStringLiteral("focus-show-sidebar"));
        row->addWidget(show);
    }
    row->addStretch(1);
    if (m_group && !compact()) {
        // A copy for the press handler, because m_group is replaced by every build.
        const TaskGroup group = *m_group;
        auto *share = iconButton(QStringLiteral("users"), FocusBoardTexts::tr("Share group"),
                                 [this, group] { m_host.shareGroup(group); }, m_topBar);
        share->setObjectName(QStringLiteral("focus-share"));
        row->addWidget(share);
    }
    // The host may have no such button to offer and then returns null, which adds nothing.
    if (QWidget *settings = m_host.groupSettingsButton(m_group, m_topBar)) row->addWidget(settings);
    // In a compact window the page header carries no actions, so syncing, the group's state and
    // creating a task stand up here instead.
    if (compact()) {
        if (m_group) {
            if (QWidget *state = m_host.entityStateControl(QStringLiteral("group"), m_group->id(), m_group->title(), false))
                row->addWidget(state);
        }
        row->addWidget(iconButton(QStringLiteral("rotate-cw"), FocusBoardTexts::tr("Sync data"), [this] { m_host.syncNow(); },
                                  m_topBar));
        // Creating needs a group, the right to add tasks to it in the chosen sprint, and no
        // guarded action in progress.
        const bool canCreate = m_group && m_controller->canCreateTaskIn(m_group->id(), m_host.focusState().focusSprintId) &&
                               !m_controller->guardedActionRunning();
        auto *create = iconButton(QStringLiteral("plus"), FocusBoardTexts::tr("New task"), {}, m_topBar);
        create->setObjectName(QStringLiteral("focus-new-task"));
        if (canCreate) {
            // Group and sprint are read when the button is pressed, not when it is made.
            create->setOnPressed([this] {
                m_host.createTask({m_group ? std::optional<QString>(m_group->id()) : std::nullopt,
                                   m_host.focusState().focusSprintId, std::nullopt, std::nullopt});
            });
        }
        create->setActionEnabled(canCreate);
        row->addWidget(create);
    }
}

// The list is made again when the controller's task list has another identity or the group
// differs; otherwise the stored one is returned. m_groupTasksMade tells a list never made from one
// made for no group. The reference points to a member, so its content changes when a later call
// makes the list again.
const std::vector<TaskItem> &FocusBoard::groupTasks() const {
    const std::optional<QString> group = m_group ? std::optional<QString>(m_group->id()) : std::nullopt;
    const SharedList<TaskItem> &tasks = m_controller->tasks();
    if (!m_groupTasksMade || !tasks.is(m_groupTasksFrom) || m_groupTasksOf != group) {
        m_groupTasks = focusGroupTasks(*m_controller, group);
        m_groupTasksFrom = tasks.identity();
        m_groupTasksOf = group;
        m_groupTasksMade = true;
    }
    return m_groupTasks;
}

void FocusBoard::buildHeader() {
    const std::optional<QString> sprint = m_host.focusState().focusSprintId;
    m_header->setOverline(m_group ? FocusBoardTexts::tr("Your whole project") : FocusBoardTexts::tr("Select a project"));
    const QString line = focusHeaderLine(*m_controller, m_group, sprint, groupTasks());
    // An empty line becomes no subtitle at all, rather than a subtitle with empty text.
    m_header->setSubtitle(line.isEmpty() ? std::nullopt : std::optional<QString>(line));
    QList<QWidget *> actions;
    if (!compact()) {
        actions << iconButton(QStringLiteral("rotate-cw"), FocusBoardTexts::tr("Sync data"), [this] { m_host.syncNow(); },
                              m_header);
        // The group's state control stands here just in the middle band of widths; compact windows
        // have it in the top bar.
        if (!wide() && m_group) {
            if (QWidget *state = m_host.entityStateControl(QStringLiteral("group"), m_group->id(), m_group->title(), false))
                actions << state;
        }
        auto *create = new MvButton(FocusBoardTexts::tr("New task"), m_header);
        create->setObjectName(QStringLiteral("focus-new-task"));
        create->setVariant(MvButtonVariant::primary);
        create->setLeading(new ZidurezIcon(QStringLiteral("plus"), 16, std::nullopt, {}, create));
        const bool canCreate = m_group && m_controller->canCreateTaskIn(m_group->id(), sprint) &&
                               !m_controller->guardedActionRunning();
        // The handler is attached only when creating is allowed, and the button is disabled in
        // step with that.
        if (canCreate) {
            create->setOnPressed([this] {
                m_host.createTask({m_group ? std::optional<QString>(m_group->id()) : std::nullopt,
                                   m_host.focusState().focusSprintId, std::nullopt, std::nullopt});
            });
        }
        create->setEnabled(canCreate);
        actions << create;
    }
    m_header->setActions(actions);

    // Progress counts the whole group's tasks, not the filtered ones, so searching or filtering
    // doesn't move the bar.
    const FocusProgress progress = m_group ? focusProgress(m_group->id(), groupTasks()) : FocusProgress{};
    static_cast<FocusProgressBar *>(m_progress)->setRatio(progress.ratio());
    m_progress->setVisible(compact() && m_group.has_value());

    const WorkspaceViewState &state = m_host.focusState();
    FocusToolbarState toolbar;
    toolbar.groupFocused = m_group.has_value();
    toolbar.compact = compact();
    // The sidebar takes width from the toolbar, so showing it can make the toolbar narrow in an
    // unchanged window.
    toolbar.narrow = focusToolbarNarrow(m_host.windowWidth(), sidebarShown(), sidebarWidth());
    toolbar.search = state.focusQuery;
    toolbar.tagCount = int(state.focusTags.size());
    toolbar.peopleCount = int(state.focusPeople.size());
    toolbar.flowScope = state.focusFlowScope;
    toolbar.taskScope = m_controller->focusTaskScope();
    toolbar.dateScope = state.focusDateScope;
    toolbar.layout = state.focusLayout;
    m_toolbar->refresh(toolbar);
}

void FocusBoard::buildNotices() {
    QLayout *box = m_notices->layout();
    while (QLayoutItem *item = box->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    QStringList notices;
    // A failed load is reported just when there are no tags to work with; tags that are already
    // there keep the notice away.
    if (m_controller->tagsError() && m_controller->tags().empty()) notices << FocusBoardTexts::tr("Tags unavailable");
    // Flow data matters here just for the flow filter, so its failure isn't mentioned while that
    // filter is set to all.
    if (m_controller->workflowError() && m_controller->workflowItems().empty() &&
        m_host.focusState().focusFlowScope != FocusWorkflowScope::all)
        notices << FocusBoardTexts::tr("Couldn’t load Flow");
    if (m_controller->focusScopeError()) notices << *m_controller->focusScopeError();
    const QColor warning = MvToneColors::color(MvTone::warning);
    for (const QString &text : notices) {
        auto *notice = new FocusPill(text, warning, mvWithOpacity(warning, 0.14), m_notices);
        notice->setObjectName(QStringLiteral("focus-notice"));
        notice->setIconName(QStringLiteral("alert-triangle"));
        box->addWidget(notice);
    }
    m_notices->setVisible(!notices.isEmpty());
}

void FocusBoard::buildSelectionBar() {
    // Qt doesn't let a widget take a second layout, so the old one has to go before the new row is
    // made. The children are deleted later, since the Clear button or a menu choice may be what
    // started this build.
    delete m_selectionBar->layout();
    for (QWidget *child : m_selectionBar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) child->deleteLater();
    // With a group focused the bar keeps its line also while nothing is selected, empty: the click
    // that selects the first card must not move the cards under the pointer.
    m_selectionBar->setVisible(bool(m_group));
    if (!m_group) return;
    const bool shown = !m_selection.isEmpty();
    const ZidurezPalette palette = ZidurezPalette::of(this);
    auto *row = new QHBoxLayout(m_selectionBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *count = new MvTextLabel(focusSelectedCount(int(m_selection.size())), m_selectionBar);
    count->setObjectName(QStringLiteral("focus-selection-count"));
    count->setStyle(MvText::label(palette.text));
    // On the buttons' middle line, not at the top of the row they make.
    row->addWidget(count, 0, Qt::AlignVCenter);

    QList<MvMenuItem> items;
    const std::vector<Sprint> sprints = sprintsOf(*m_controller, m_group->id());
    for (const Sprint &sprint : sprints) {
        MvMenuItem item = MvMenuItem::of<QString>(sprint.id(), sprint.name());
        // Sprints the user can't edit stay in the menu but can't be chosen.
        item.enabled = focusCanEditSprintAccess(*m_controller, sprint.id());
        items << item;
    }
    if (!sprints.empty()) items << mvMenuDivider();
    // The empty string stands for no sprint, and the selection handler below turns it back into an
    // empty optional.
    items << MvMenuItem::of<QString>(QString(), FocusBoardTexts::tr("No sprint"));
    auto *menu = new MvMenuButton(items, [this](std::function<void()> open) {
        auto *button = new MvButton(FocusBoardTexts::tr("Move to sprint…"), m_selectionBar);
        button->setObjectName(QStringLiteral("focus-move-to-sprint"));
        button->setSize(MvButtonSize::sm);
        button->setVariant(MvButtonVariant::secondary);
        button->setLeading(new ZidurezIcon(QStringLiteral("zap"), 14, std::nullopt, {}, button));
        button->setOnPressed(std::move(open));
        return button;
    }, m_selectionBar);
    menu->setOnSelected([this](const QVariant &value) {
        const QString id = value.toString();
        detach(moveSelectedToSprint(id.isEmpty() ? std::nullopt : std::optional<QString>(id)));
    });
    row->addWidget(menu);
    auto *clear = new MvButton(FocusBoardTexts::tr("Clear"), m_selectionBar);
    clear->setObjectName(QStringLiteral("focus-selection-clear"));
    clear->setSize(MvButtonSize::sm);
    clear->setVariant(MvButtonVariant::ghost);
    clear->setOnPressed([this] { clearSelection(); });
    row->addWidget(clear);
    row->addStretch(1);
    if (shown) return;
    // The hidden parts keep their size in the layout, which holds the bar's height. That is why
    // the whole row is built even when nothing is selected.
    for (QWidget *part : {static_cast<QWidget *>(count), static_cast<QWidget *>(menu), static_cast<QWidget *>(clear)}) {
        QSizePolicy policy = part->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        part->setSizePolicy(policy);
        part->hide();
    }
}

// Collects what the columns and their cards need for one build. It holds copies of the selection
// and the sprint as they are now, so it is made anew whenever columns are given data.
FocusColumnEnv FocusBoard::columnEnv() {
    FocusColumnEnv env;
    env.controller = m_controller;
    env.focusedGroupId = m_group ? std::optional<QString>(m_group->id()) : std::nullopt;
    const std::optional<QString> sprint = m_host.focusState().focusSprintId;
    env.canAdd = m_group && m_controller->canCreateTaskIn(m_group->id(), sprint);
    env.onAdd = [this, sprint](const FocusCol &col) {
        m_host.createTask({m_group ? std::optional<QString>(m_group->id()) : std::nullopt, sprint, col.category,
                           col.customStatusId});
    };
    FocusCardContext base;
    base.sprintFilter = sprint;
    base.selecting = !m_selection.isEmpty();
    base.today = todayText(this);
    QPointer<FocusBoard> self(this);
    // The host decides what a click means. It gets the selecting action as a callback and may run
    // it later, so the board is checked again inside.
    base.onClick = [self](const TaskItem &task, Qt::KeyboardModifiers modifiers) {
        if (!self) return;
        self->m_host.clickTask(task, [self, task] {
            if (self) self->toggleSelection(task);
        }, modifiers);
    };
    base.onToggle = [self](const TaskItem &task) {
        if (self) self->toggleSelection(task);
    };
    const QSet<QString> selected(m_selection.begin(), m_selection.end());
    // Each card gets the shared context with its own selected flag. The lookup uses a set copied
    // from m_selection, which avoids searching the list for each card.
    env.cardContext = [base, selected](const TaskItem &task) {
        FocusCardContext context = base;
        context.selected = selected.contains(task.id());
        return context;
    };
    // The scroll positions live in the board, so a column that is deleted and made again can
    // return to its place.
    env.scrollPositions = &m_columnScroll;
    env.menu = m_host.taskMenuFields(m_controller);
    env.menu.tabNeedsAlt = true;
    return env;
}

// Describes whatever requires new widgets for the body. Tasks aren't part of it, because
// refreshColumns() hands them to the columns that already stand.
QString FocusBoard::bodySignature(double available) const {
    QStringList parts;
    const int layout = m_host.focusState().focusLayout;
    parts << (m_group ? m_group->id() : QStringLiteral("-")) << QString::number(layout)
          << (compact() ? QStringLiteral("c") : QStringLiteral("w"));
    for (const FocusCol &col : m_cols) parts << col.key + col.label + col.icon + col.color.name();
    // While all columns fit, the layout stretches them and a new width needs no new body. Once
    // they scroll, the number in view and the column width count, as in "3/280".
    if (m_group && layout == 0 && !compact()) {
        const FocusBoardGeometry g = focusBoardGeometry(int(m_cols.size()), available, m_host.windowWidth());
        parts << (g.fits ? QStringLiteral("fits") : QString::number(g.inView) + QStringLiteral("/") + QString::number(g.columnWidth));
    }
    // Without a group the chosen id and a lost group's title are included, so the empty state is
    // made again when checking access ends in a loss.
    if (!m_group) {
        const std::optional<QString> id = m_host.focusState().focusGroupId;
        parts << id.value_or(QString()) << (id ? m_controller->lostGroupTitle(*id).value_or(QString()) : QString());
    }
    if (compact()) parts << QString::number(m_compactColumn);
    // The room kept free for the timer pill below the columns.
    parts << QString::number(m_builtTimerRoom);
    return parts.join(QChar(0x1F));
}

void FocusBoard::buildBody() {
    double available = m_pageArea->viewport()->width();
    // Before its first layout the viewport has no useful width, so it is worked out from the
    // window. A window of 1400 with sides of 24 and a sidebar of 260 leaves 1400 - 48 - 280 =
    // 1072, where 20 of the 280 is the row's spacing.
    if (available < 100) {
        const double margin = focusSideMargin(m_host.windowWidth());
        const QMarginsF sides = MvTopInset::clearOfSides(this, QMarginsF(margin, 0, margin, 0));
        available = m_host.windowWidth() - sides.left() - sides.right() - (sidebarShown() ? sidebarWidth() + 20 : 0);
    }
    const int layout = m_host.focusState().focusLayout;
    const bool boardLayout = m_group && layout == 0;
    // In the column layout the body is held to the page's height, so the page needs no vertical
    // bar; the list and the calendar scroll with the page.
    m_pageArea->setVerticalScrollBarPolicy(boardLayout ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    const QString signature = bodySignature(available);
    // Same structure as before: the widgets stay and just take new data. The content's height is
    // measured afterwards, since more or fewer tasks change it.
    if (signature == m_bodySignature && m_body) {
        refreshColumns();
        m_content->setMinimumHeight(boardLayout ? 0 : m_content->sizeHint().height());
        return;
    }
    m_bodySignature = signature;
    // The scroll position may belong to the host and outlive this body, so it has to let go of the
    // bar before the area is deleted. Clearing the pointer keeps the wheel filter and the
    // destructor from using the old area.
    if (m_boardArea) {
        if (m_scroll) m_scroll->detachBar(m_boardArea->horizontalScrollBar());
        m_boardArea = nullptr;
    }
    m_boardStrip = nullptr;
    const int index = m_contentLayout->indexOf(m_body);
    m_contentLayout->removeWidget(m_body);
    // Deletion waits for the event loop, so the old body is hidden now to keep it from showing
    // beside the new one.
    m_body->hide();
    m_body->deleteLater();
    // These pointers lead into the body that is going away; the new body registers its own
    // columns.
    m_columns.clear();
    if (boardLayout && m_content->minimumHeight() > 0) {
        // A page grown for the list layout would first lay the new columns out at its whole height
        // and have them make cards for it.
        m_content->setMinimumHeight(0);
        m_content->resize(m_content->width(), m_pageArea->viewport()->height());
    }
    QWidget *body = nullptr;
    // The order decides: no group comes before any layout, and the calendar and the list come
    // before the compact test, as only the column layout has a separate compact body.
    if (!m_group) {
        body = emptyState();
    } else if (layout == 2) {
        CalendarScreen::Inputs in;
        in.controller = m_controller;
        FocusBoardHost *host = &m_host;
        QPointer<FocusBoard> self(this);
        in.onOpenTask = [self, host](const TaskItem &task) {
            if (self) host->openTask(task);
        };
        in.groupId = m_group->id();
        in.focusFilters = m_filters;
        // The mode is kept by the board, so a calendar made anew opens in the mode the user last
        // chose.
        in.initialMode = m_calendarMode;
        in.onModeChanged = [self](const QString &mode) {
            if (self) self->m_calendarMode = mode;
        };
        body = new CalendarScreen(std::move(in), m_content);
        body->setObjectName(QStringLiteral("focus-calendar"));
    } else if (layout == 1) {
        body = listBody();
    } else if (compact()) {
        body = compactBody();
    } else {
        body = boardBody(available);
    }
    // Set before refreshColumns(), which looks at m_body to find out whether a calendar needs the
    // filters.
    m_body = body;
    m_contentLayout->insertWidget(index, m_body, boardLayout ? 1 : 0);
    if (!boardLayout) m_contentLayout->setStretch(index, 0);
    // The board's columns take the page's height; a list or a calendar keeps its own, and the
    // page's rest stays blank below it.
    m_contentLayout->setStretch(m_contentLayout->count() - 1, boardLayout ? 0 : 1);
    m_body->show();
    refreshColumns();
    // Outside the board layout the page scrolls over the whole height of its content.
    m_content->setMinimumHeight(boardLayout ? 0 : m_content->sizeHint().height());
}

QWidget *FocusBoard::emptyState() {
    const std::optional<QString> id = m_host.focusState().focusGroupId;
    QString text;
    QString key;
    // Three cases: a group known to be lost is named, a chosen group that can't be found yet is
    // reported as being checked, and without an id the user is asked to choose.
    if (id && m_controller->lostGroupTitle(*id)) {
        text = FocusBoardTexts::tr("“%1” is no longer available: it was deleted or you no longer have access. Ask whoever "
                                   "shared it for access, or go back.")
                   .arg(*m_controller->lostGroupTitle(*id));
        key = QStringLiteral("focus-group-lost");
    } else if (id) {
        text = FocusBoardTexts::tr("Checking your access to this group…");
        key = QStringLiteral("focus-group-checking");
    } else {
        text = FocusBoardTexts::tr("Choose a group to see its tasks.");
        key = QStringLiteral("focus-no-group");
    }
    auto *view = new EmptyView(kInfoGlyph, text, m_content);
    view->setObjectName(key);
    view->setProperty("message", text);
    return view;
}

// Makes an empty column and registers it under its key. The caller has to put it into a layout,
// which gives it a parent, and has to see that setData() follows.
FocusColumn *FocusBoard::columnFor(const FocusCol &col, bool listMode) {
    auto *column = new FocusColumn(col, listMode);
    m_columns.insert(col.key, column);
    return column;
}

// Gives new data to the columns that have widgets and skips the rest. The strip is placed
// afterwards, which may add columns that have come near or drop distant ones.
void FocusBoard::refreshColumns() {
    const FocusColumnEnv env = columnEnv();
    for (const FocusCol &col : m_cols) {
        if (FocusColumn *column = m_columns.value(col.key)) column->setData(env, col, focusColTasks(m_cols, col, m_filtered));
    }
    if (m_boardStrip) placeBoardColumns();
    if (auto *calendar = qobject_cast<CalendarScreen *>(m_body)) calendar->setFocusFilters(m_filters);
}

QWidget *FocusBoard::boardBody(double available) {
    m_geometry = focusBoardGeometry(int(m_cols.size()), available, m_host.windowWidth());
    if (!m_geometry.fits) return scrollingBoard(available, m_geometry);
    auto *body = new QWidget(m_content);
    body->setObjectName(QStringLiteral("focus-board-row"));
    auto *row = new QHBoxLayout(body);
    // At least 60 stays free below the columns. With the pill needing 88 it is 88, and without a
    // pill 60.
    row->setContentsMargins(0, 0, 0, std::max(60, timerRoom()));
    row->setSpacing(int(kFocusGap));
    // Equal stretch makes the columns share the width evenly.
    for (const FocusCol &col : m_cols) row->addWidget(columnFor(col, false), 1);
    return body;
}

QWidget *FocusBoard::scrollingBoard(double available, const FocusBoardGeometry &geometry) {
    // The group's position as the host keeps it: back on this group's board, the columns in view
    // are the ones the user left. The old position let go of its bar before the body was made again.
    FocusBoardScrollController *kept = m_group ? m_host.boardScroll(m_group->id()) : nullptr;
    // The host may keep no position for the group; the board's own one is used then.
    m_scroll = kept ? kept : m_ownScroll.get();
    auto *body = new QWidget(m_content);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, std::max(60, timerRoom()));
    column->setSpacing(10);
    std::vector<int> counts;
    for (const FocusCol &col : m_cols) counts.push_back(int(focusColTasks(m_cols, col, m_filtered).size()));
    const FocusColumnEnv env = columnEnv();
    const std::vector<FocusCol> cols = m_cols;
    QPointer<FocusBoard> self(this);
    // The chips are made by a function that can be called again as other columns come into view.
    // It therefore holds copies of the columns, counts and environment instead of references to
    // locals.
    auto *chips = new FocusVisibleColumns(
        m_scroll, int(cols.size()), geometry.step, geometry.columnWidth, available,
        [env, cols, counts, self, geometry](QWidget *parent, std::function<bool(int)> visible) -> QWidget * {
            return new FocusStatusChips(env, cols, counts, visible, [self, geometry](int index) {
                if (!self) return;
                // A column starts at its index times the step, so with a step of 300 the third
                // one, index 2, is at 600.
                self->m_scroll->animateTo(index * geometry.step, MvMotion::d(self));
            }, parent);
        },
        body);
    column->addWidget(chips);

    m_boardArea = new QScrollArea(body);
    m_boardArea->setObjectName(QStringLiteral("focus-board"));
    m_boardArea->setFrameShape(QFrame::NoFrame);
    m_boardArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_boardArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_boardArea->viewport()->setAutoFillBackground(false);
    // Wheel events over a scroll area arrive at its viewport, so the filter is installed there and
    // not on the area.
    m_boardArea->viewport()->installEventFilter(this);
    m_boardStrip = new QWidget();
    m_boardStrip->setAutoFillBackground(false);
    m_boardArea->setWidget(m_boardStrip);
    column->addWidget(m_boardArea, 1);
    m_scroll->attach(m_boardArea->horizontalScrollBar(), this);
    // The strip is the connection's context, so the connection ends when the strip is deleted.
    // Without that, a position kept by the host would go on calling for a body that is gone.
    connect(m_scroll, &FocusBoardScrollController::offsetChanged, m_boardStrip, [this] { placeBoardColumns(); });
    return body;
}

// Lays out the strip by hand and keeps widgets just for the columns near the visible part. It runs
// after each refresh and on each change of the scroll offset.
void FocusBoard::placeBoardColumns() {
    if (!m_boardArea || !m_boardStrip) return;
    const int n = int(m_cols.size());
    const double step = m_geometry.step;
    const int height = std::max(200, m_boardArea->viewport()->height());
    // The last column has no gap after it: five columns with a step of 300 and a gap of 20 make 5
    // * 300 - 20 = 1480.
    m_boardStrip->setFixedSize(int(std::ceil(n * step - kFocusGap)), height);
    const double offset = m_scroll ? m_scroll->offset() : 0.0;
    // A viewport that hasn't been laid out yet is too narrow to judge by, so the width of the
    // columns meant to be in view stands in for it.
    const double viewport = m_boardArea->viewport()->width() > 50 ? m_boardArea->viewport()->width()
                                                                  : m_geometry.inView * step;
    const FocusColumnEnv env = columnEnv();
    // With a step of 300, columns 280 wide, an offset of 600 and a viewport of 900, a column is
    // near if it ends beyond 300 and starts before 1800. Indexes 1 to 5 qualify, while index 0
    // ends at 280 and index 6 starts at 1800.
    for (int i = 0; i < n; ++i) {
        const FocusCol &col = m_cols[std::size_t(i)];
        const double start = i * step;
        // Built while within one step of the visible part; dropped once further away.
        const bool near = start + m_geometry.columnWidth > offset - step && start < offset + viewport + step;
        FocusColumn *existing = m_columns.value(col.key);
        if (!near) {
            if (existing) {
                // The parent is the slot made below, and deleting it takes the column along. The
                // key is removed at once, so nothing finds the column before the deletion happens.
                existing->parentWidget()->deleteLater();
                m_columns.remove(col.key);
            }
            continue;
        }
        if (!existing) {
            auto *slot = new QWidget(m_boardStrip);
            slot->setObjectName(QStringLiteral("focus-board-") + col.key);
            auto *slotLayout = new QVBoxLayout(slot);
            slotLayout->setContentsMargins(0, 0, 0, 0);
            existing = columnFor(col, false);
            slotLayout->addWidget(existing);
            // Scrolling calls this method without refreshColumns(), so a new column has to get its
            // tasks here or it would stay empty until the next build.
            existing->setData(env, col, focusColTasks(m_cols, col, m_filtered));
            slot->show();
        }
        existing->parentWidget()->setGeometry(int(start), 0, int(m_geometry.columnWidth), height);
    }
}

QWidget *FocusBoard::compactBody() {
    auto *body = new QWidget(m_content);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    std::vector<int> counts;
    for (const FocusCol &col : m_cols) counts.push_back(int(focusColTasks(m_cols, col, m_filtered).size()));
    const int active = m_compactColumn;
    QPointer<FocusBoard> self(this);
    column->addWidget(new FocusStatusChips(columnEnv(), m_cols, counts, [active](int i) { return i == active; },
                                           [self](int i) {
                                               if (self) self->setCompactColumn(i);
                                           },
                                           body));
    // rebuild() has already brought the index into range. Just this one column gets a widget;
    // choosing another chip changes the signature and leads to a new body.
    if (!m_cols.empty()) column->addWidget(columnFor(m_cols[std::size_t(m_compactColumn)], false), 1);
    return body;
}

QWidget *FocusBoard::listBody() {
    auto *body = new QWidget(m_content);
    body->setObjectName(QStringLiteral("focus-list"));
    auto *column = new QVBoxLayout(body);
    // A compact window shows no timer pill, so the room below follows the host's floating
    // controls, with at least 12. Otherwise it is the pill's room, with at least 72.
    column->setContentsMargins(0, 0, 0, compact() ? int(std::max(12.0, m_host.floatingReserve())) : std::max(72, timerRoom()));
    column->setSpacing(int(kFocusGap));
    for (const FocusCol &col : m_cols) column->addWidget(columnFor(col, true));
    return body;
}

void FocusBoard::ensureNotes() {
    // The calendar layout doesn't ask for the notes, and notes that are ready aren't asked for
    // again.
    if (!m_group || m_host.focusState().focusLayout == 2 || m_controller->latestNotesReady()) return;
    QPointer<FocusBoard> self(this);
    // Runs after the current build has finished. The conditions are tested again because the board
    // may by then be hidden or gone, or the notes may have arrived.
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible() && self->m_controller && !self->m_controller->latestNotesReady())
            self->m_controller->ensureLatestNotes();
    });
}

} // namespace zidurez
