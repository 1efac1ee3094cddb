/*
 * Shows the Flow as a scrolling page with header, body, zen controls and a selection bar. Change
 * signals from the controller, the WorkflowState, the frame and the zen preferences all end in
 * scheduleRefresh(), which folds them into one queued refresh(). That pass makes a fresh plan
 * first and then brings header, body and overlays up to date from it, reusing widgets whose
 * signature or mode is unchanged. User actions run the other way, through the hooks and
 * PageEntryHost or the move methods, into detached coroutines on the controller. Since the page
 * can go while those wait, they work with guarded pointers after each wait.
 */
#include "app/presentation/flow/workflow_page.h"

#include "app/core/detach.h"
#include "app/presentation/common/list_view_parts.h"
#include "app/presentation/flow/workflow_entry_actions.h"
#include "app/presentation/flow/workflow_entry_status.h"
#include "app/presentation/flow/workflow_row_details.h"
#include "app/presentation/flow/workflow_rows.h"
#include "app/presentation/flow/workflow_state.h"
#include "app/presentation/flow/workflow_toolbar.h"
#include "app/presentation/flow/workflow_zen.h"
#include "app/presentation/task_tools/task_context_menu.h"
#include "app/presentation/task_tools/task_drag.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/shared_views.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/signals/ai_effects.h"
#include "app/state/task_tools/workflow_zen_prefs.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/drag/drag_kit.h"
#include "app/ui/mv_ai_effects.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_page.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/mv_zoom_dock.h"
#include "app/ui/zidurez_palette.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace zidurez {

namespace {


constexpr MvGlyph kPageFlowGlyph{0xE425};
constexpr MvGlyph kPageWatchGlyph{0xE0BA};
constexpr MvGlyph kPageFocusGlyph{0xE180};


// The floating card of the selection. The widget is the card with its shadow's room around it, so
// the shadow fades out on the page instead of ending at the widget's edge.
class PageSelectionBar : public QWidget {
public:
    explicit PageSelectionBar(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("workflow-selection-bar")); }

    static QMargins shadowRoom() { return mvCardShadowRoom(); }
    // Reverses the marginsAdded() in placeOverlays(), so the painted box is exactly the card
    // placed there. Both sides must use shadowRoom().
    QRect cardRect() const { return rect().marginsRemoved(shadowRoom()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette pal = ZidurezPalette::of(this);
        const QRectF box(cardRect());
        // The shadows come first, so that the box painted next covers the part of them that lies
        // under the card.
        mvPaintShadows(p, box, 12, mvCardShadows(pal));
        mvPaintOutlinedBox(p, box, pal.border, pal.surface, 12);
    }
};

// What the item actions borrow from the page: its frame, selection and moves.
class PageEntryHost : public WorkflowEntryHost {
public:
    explicit PageEntryHost(WorkflowPage *page) : WorkflowEntryHost(page), m_page(page) {}

    WorkspaceFrame *workflowFrame() const override { return m_page->frame(); }
    bool workflowSelected(const WorkflowRef &ref) const override
    {
        // Without a state nothing counts as selected.
        return m_page->state() && m_page->state()->isSelected(ref);
    }
    void toggleWorkflowSelection(const WorkflowItem &item) override { m_page->toggleSelection(item); }
    void dropFromWorkflowSelection(const QList<WorkflowRef> &refs) override
    {
        WorkflowState *state = m_page->state();
        if (!state) return;
        // Notifies only if something was really taken out, so a removal of unselected items causes
        // no rebuild.
        if (state->selection.removeIf([&](const WorkflowRef &ref) { return refs.contains(ref); }) > 0) state->notify();
    }
    void moveWorkflowStep(const WorkflowItem &item, const QList<WorkflowItem> &items, int index, int delta) override
    {
        // The host interface speaks in QList and the page in std::vector, so the items are copied
        // over here; pageItemList() does the reverse.
        m_page->moveWorkflowStep(item, std::vector<WorkflowItem>(items.begin(), items.end()), index, delta);
    }
    std::vector<TaskMenuExtra> workflowSectionExtras(const WorkflowItem &item) override
    {
        return m_page->sectionExtras(item);
    }
    std::optional<TaskBulkSelection> workflowBulkSelection(const WorkflowItem &item) override
    {
        return m_page->bulkSelection(item);
    }

private:
    // A plain pointer, used without a check: the host must not be called once the page is gone.
    WorkflowPage *m_page;
};

QList<WorkflowItem> pageItemList(const std::vector<WorkflowItem> &items)
{
    return QList<WorkflowItem>(items.begin(), items.end());
}

// The "Move to" entry of the item menus; the selection goes along.
QCoro::Task<> pageSectionMove(QPointer<WorkflowPage> page, WorkflowRef ref, QString section)
{
    // The refs are worked out when the entry is picked, not when the menu was built. The move
    // itself runs detached, so this task ends before the controller has answered.
    if (page) page->moveWorkflowToSection(page->dragRefs(ref), section);
    co_return;
}

} // namespace

// The space above the header: the top bar's height, or 28 in zen mode, moving over 300 ms.
class WorkflowPage::TopSpace : public QWidget {
public:
    explicit TopSpace(QWidget *parent) : QWidget(parent), m_height(this, 0)
    {
        setObjectName(QStringLiteral("workflow-top-space"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Each animation step sets a fixed height, and the layout moves everything below along
        // with it.
        m_height.onStep = [this] { setFixedHeight(int(std::lround(m_height.value()))); };
    }
    void setTarget(double target, bool jump)
    {
        // An animation starts only for a new target. Refreshes come often, and restarting a
        // running one with the same target would keep it from finishing on time.
        if (jump) m_height.jumpTo(target);
        else if (m_height.target() != target) m_height.animateTo(target, MvMotion::d(this, std::chrono::milliseconds(300)), MvCurve::easeInOut);
        // Applies the current value at once, so a jump takes effect without waiting for a step.
        setFixedHeight(int(std::lround(m_height.value())));
    }

private:
    MvValueAnim m_height;
};

// The page can be built without a frame or controller: the connections below are guarded and
// refresh() returns early, which leaves the widgets in place but unfilled.
WorkflowPage::WorkflowPage(WorkspaceFrame *frame, QWidget *parent)
    : WorkflowPageView(parent), m_frame(frame), m_controller(frame ? frame->controller() : nullptr),
      m_state(WorkflowState::of(frame))
{
    setObjectName(QStringLiteral("workflow-page"));
    setFocusPolicy(Qt::StrongFocus);
    // One host serves all hooks. The hooks capture it by pointer, so it has to live as long as
    // rows and cards can call them.
    auto *host = new PageEntryHost(this);
    // The task is copied into an optional because the pointer leads into the controller's list,
    // which may change while the action still runs.
    m_hooks.activate = [host](WorkflowPageView &, const WorkflowItem &item, const TaskItem *task, Qt::KeyboardModifiers modifiers) {
        activateWorkflowEntry(host, item, task ? std::optional<TaskItem>(*task) : std::nullopt, modifiers);
    };
    // The removal is a coroutine, so it is detached here and the caller does not wait for it.
    m_hooks.remove = [host](WorkflowPageView &, QList<WorkflowRef> refs) { detach(removeWorkflow(host, std::move(refs))); };
    m_hooks.status = [](WorkflowPageView &page, const WorkflowItem &item) { return workflowEntryStatus(page.frame(), item); };
    m_hooks.menu = [host](WorkflowPageView &, const WorkflowItem &item, const std::vector<WorkflowItem> &items, int index) {
        return workflowMenu(host, item, pageItemList(items), index);
    };
    m_hooks.mobileMenu = [host](WorkflowPageView &, const WorkflowItem &item, const std::vector<WorkflowItem> &items, int index) {
        return workflowMobileMenu(host, item, pageItemList(items), index);
    };
    m_hooks.removeButton = [host](WorkflowPageView &, const WorkflowItem &item) { return workflowRemoveButton(host, item); };
    m_hooks.taskMenu = [host](WorkflowPageView &, const WorkflowItem &item, const TaskItem *task, QWidget *child) {
        return workflowTaskMenu(host, item, task ? std::optional<TaskItem>(*task) : std::nullopt, child);
    };

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("workflow-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *canvas = new QWidget;
    canvas->setAutoFillBackground(false);
    auto *centre = new QHBoxLayout(canvas);
    centre->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(canvas);
    m_content->setObjectName(QStringLiteral("workflow-column"));
    // The side stretches take no space of their own. The column is centred by the margins that
    // applyInsets() sets on this layout.
    centre->addStretch(0);
    centre->addWidget(m_content, 1);
    centre->addStretch(0);
    // The scroll area takes ownership of the canvas, which is why it was made without a parent.
    m_scroll->setWidget(canvas);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_top = new TopSpace(m_content);
    m_column->addWidget(m_top);
    m_headerBox = new QWidget;
    auto *headerLayout = new QVBoxLayout(m_headerBox);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    m_headerChrome = new ZenChrome(m_headerBox, false, true, {}, m_content);
    m_headerChrome->setObjectName(QStringLiteral("workflow-header-chrome"));
    m_column->addWidget(m_headerChrome);
    // The button handlers below may be pressed after the frame has gone, so they hold a guarded
    // pointer to it.
    QPointer<WorkspaceFrame> owner(frame);
    {
        auto *review = new MvButton(QCoreApplication::translate("WorkflowPage", "Review pending Flow change"), m_content);
        review->setObjectName(QStringLiteral("workflow-review"));
        review->setVariant(MvButtonVariant::ghost);
        review->setSize(MvButtonSize::md);
        review->setOnPressed([owner] {
            if (owner) owner->tabs().reviewActions();
        });
        // Shown by refresh() only while an uncertain Flow action waits for review.
        m_review = review;
        m_column->addWidget(review, 0, Qt::AlignLeft);
    }
    // For an error while items are still there to show. Without items, rebuildBody() fills the
    // body with an ErrorView instead.
    m_errorLine = new QWidget(m_content);
    m_errorLine->setObjectName(QStringLiteral("workflow-error-line"));
    {
        auto *row = new QHBoxLayout(m_errorLine);
        row->setContentsMargins(0, 0, 0, 12);
        auto *text = new MvTextLabel({}, m_errorLine);
        text->setObjectName(QStringLiteral("workflow-error-text"));
        text->setStyle(MvText::small(QColor(0xFFC98A1B)));
        text->setMaxLines(3);
        row->addWidget(text, 1);
        auto *retry = new MvButton(QCoreApplication::translate("WorkflowPage", "Retry"), m_errorLine);
        retry->setObjectName(QStringLiteral("workflow-error-retry"));
        retry->setVariant(MvButtonVariant::ghost);
        retry->setSize(MvButtonSize::sm);
        retry->setOnPressed([owner] {
            if (owner) owner->syncNow();
        });
        row->addWidget(retry);
    }
    m_column->addWidget(m_errorLine);
    m_bodyBox = new QWidget(m_content);
    m_body = new QVBoxLayout(m_bodyBox);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    m_column->addWidget(m_bodyBox);
    // The stretch at the end keeps short content at the top of the page.
    m_column->addStretch(1);

    // None of these signals rebuilds directly. A single user action can fire several of them, and
    // scheduleRefresh() turns them into one build.
    if (m_controller) connect(m_controller, &ZidurezController::changed, this, &WorkflowPage::scheduleRefresh);
    if (m_state) connect(m_state, &WorkflowState::changed, this, &WorkflowPage::scheduleRefresh);
    if (frame) {
        connect(frame, &WorkspaceFrame::rebuilt, this, &WorkflowPage::scheduleRefresh);
        connect(frame, &WorkspaceFrame::workflowLeavingChanged, this, &WorkflowPage::scheduleRefresh);
        // The function handed to the frame captures the guarded state and not the page, so it does
        // not depend on how long the page lives.
        QPointer<WorkflowState> state(m_state);
        // In zen the frame's Escape first empties the selection.
        frame->setZenSelectionClearer([state] { return state && state->clearSelection(); });
    }
    if (AppContext *context = appContext()) {
        connect(&context->workflowZen(), &WorkflowZenPrefs::changed, this, &WorkflowPage::scheduleRefresh);
    }
    // Called directly, not queued, so the page has its content before it is first shown.
    refresh();
}

WorkflowPage::~WorkflowPage()
{
    // Rows and cards reach back to the page as they go (a handle dragged at that moment hands the
    // engine's drag flag back): they go first, while the page they ask is still whole.
    mvDeleteChildWidgets(this);
}

WorkspaceFrame *WorkflowPage::frame() const { return m_frame; }
ZidurezController *WorkflowPage::controller() const { return m_controller; }
WorkflowState *WorkflowPage::state() const { return m_state; }
// Without a frame the context is looked up from the widget itself, and it may still be null;
// callers check.
AppContext *WorkflowPage::appContext() const { return m_frame ? m_frame->context() : AppContext::of(this); }

void WorkflowPage::scheduleRefresh()
{
    // Several notifications of one turn make one build.
    if (m_refreshScheduled) return;
    m_refreshScheduled = true;
    QPointer<WorkflowPage> self(this);
    // Queued, so the build runs after the current handler has returned. A row whose click caused
    // the change is then not replaced in the middle of its own event.
    QMetaObject::invokeMethod(this, [self] {
        if (!self) return;
        // Cleared before the build, so a change signalled during refresh() queues another pass
        // instead of being lost.
        self->m_refreshScheduled = false;
        self->refresh();
    }, Qt::QueuedConnection);
}

bool WorkflowPage::zen() const { return m_frame && m_frame->zenMode(); }

// Cards are the layout when there is no controller to ask.
bool WorkflowPage::cards() const { return !m_controller || m_controller->workflowLayout() == u"cards"; }

// True also implies that m_controller is set; the move methods rely on that when they use it
// afterwards.
bool WorkflowPage::enabled() const { return m_controller && workflowChangeable(*m_controller); }

// The window's width, not the page's, decides between wide and narrow forms.
int WorkflowPage::windowWidth() const { return window() ? window()->width() : width(); }

QSet<QString> WorkflowPage::hiddenColumns() const { return m_controller ? m_controller->workflowHiddenColumns() : QSet<QString>(); }

bool WorkflowPage::isSelected(const WorkflowItem &item) const { return m_state && m_state->isSelected(workflowRef(item)); }

bool WorkflowPage::isLeaving(const WorkflowItem &item) const
{
    // Goes by the leave key, which must have the same form as the one used to fill the frame's
    // set.
    return m_frame && m_frame->workflowLeaving().contains(workflowLeaveKey(item));
}

const TaskItem *WorkflowPage::task(const WorkflowItem &item) const
{
    if (!m_controller || item.workflowType() != u"task") return nullptr;
    return m_controller->tasks().findById(item.id());
}

QString WorkflowPage::subtasksView() const
{
    // Zen comes before the layout: in zen mode the cards and list settings for subtasks are left
    // alone, and each of the three views has its own switch and flips.
    if (zen()) return QStringLiteral("zen");
    return cards() ? QStringLiteral("cards") : QStringLiteral("list");
}

bool WorkflowPage::subtasksSwitchOn() const
{
    AppContext *context = appContext();
    if (!context) return false;
    const WorkflowZenPrefs &prefs = context->workflowZen();
    const QString view = subtasksView();
    if (view == u"zen") return prefs.showSubtasks();
    return view == u"cards" ? prefs.cardsSubtasks() : prefs.listSubtasks();
}

// The view's switch gives the default and a flip reverses it for one task: switch on and flipped
// means closed, switch off and flipped means open.
bool WorkflowPage::subtasksOpen(const QString &taskId) const
{
    const bool flipped = m_state && m_state->subtasksFlipped.value(subtasksView()).contains(taskId);
    return subtasksSwitchOn() != flipped;
}

void WorkflowPage::toggleSubtasksFlip(const QString &taskId)
{
    if (!m_state) return;
    QSet<QString> &flipped = m_state->subtasksFlipped[subtasksView()];
    // remove() returns false when the id was not in the set, so one call both tests and clears,
    // and a second click undoes the first.
    if (!flipped.remove(taskId)) flipped.insert(taskId);
    m_state->notify();
}

void WorkflowPage::toggleSubtasksSwitch()
{
    AppContext *context = appContext();
    if (!context || !m_state) return;
    WorkflowZenPrefs &prefs = context->workflowZen();
    const QString view = subtasksView();
    // Read before anything changes, so the new value is the opposite of what the user sees.
    const bool next = !subtasksSwitchOn();
    // Every list of the view follows the switch again.
    m_state->subtasksFlipped[view].clear();
    if (view == u"zen") prefs.setShowSubtasks(next);
    else if (view == u"cards") prefs.setCardsSubtasks(next);
    else prefs.setListSubtasks(next);
    // Needed for the cleared flips, which no preference reports. If the preference signals too,
    // scheduleRefresh() still makes one build.
    m_state->notify();
}

// Drags have three sources here, and each is asked on its own: the task drag, the Flow's own drag
// flag and the drag kit.
bool WorkflowPage::userDragging() const
{
    if (TaskDrag::of(this).active()) return true;
    if (WorkflowDragFlag *flag = WorkflowDragFlag::of(appContext()); flag && flag->active()) return true;
    // A canvas group drag runs through the engine's drag kit too.
    DragSession *session = DragKit::of(this).current();
    return session && session->isActive();
}

// ---- moves ---------------------------------------------------------------------------------------

QList<WorkflowRef> WorkflowPage::dragRefs(const WorkflowRef &ref) const
{
    // Without a state there is no selection to take along, so the ref travels alone.
    if (!m_controller || !m_state) return {ref};
    return workflowDragRefs(m_controller->workflowItems(), m_state->selection, ref);
}

void WorkflowPage::moveWorkflow(const WorkflowRef &ref, const WorkflowRef &target, bool after)
{
    if (!enabled()) return;
    // Worked out here, before the coroutine starts, so a later change of the selection does not
    // alter what is moved.
    const QList<WorkflowRef> moved = dragRefs(ref);
    // Dropped on itself, or a selected item on another selected one: nothing to do.
    if (moved.contains(target)) return;
    detach(runMove(this, moved, target, after));
}

// The page is read only before the wait. Afterwards the code uses guarded locals, and it checks
// the frame and controller but not the page, so a failed move is still reported when the page
// itself has gone.
QCoro::Task<> WorkflowPage::runMove(QPointer<WorkflowPage> self, QList<WorkflowRef> moved, WorkflowRef target, bool after)
{
    // Taken while the page exists, because the toast may be needed after it has gone.
    const PageToast toast = PageToast::of(self);
    QPointer<ZidurezController> controller = self->m_controller;
    QPointer<WorkflowState> state = self->m_state;
    QPointer<WorkspaceFrame> frame = self->m_frame;
    auto move = controller->moveWorkflow(std::move(moved), std::move(target), after);
    const bool ok = co_await std::move(move);
    if (!frame || !controller) co_return;
    if (ok) {
        // The selection is cleared on success only. After a failure it stays, so the same move can
        // be tried again.
        if (state) state->clearSelection();
        co_return;
    }
    // The action's own error is the most exact one, then the Flow's general error, then a fixed
    // text.
    const std::optional<QString> error = controller->workflowActionError() ? controller->workflowActionError() : controller->workflowError();
    toast.show(error.value_or(QCoreApplication::translate("WorkflowPage", "Couldn’t reorder Flow.")), MvTone::danger);
}

// `index` and `delta` refer to the `items` given, the table as it is shown. At the end of the
// table there is no target and nothing happens.
void WorkflowPage::moveWorkflowStep(const WorkflowItem &item, const std::vector<WorkflowItem> &items, int index, int delta)
{
    if (!m_state) return;
    const std::optional<int> c = workflowStepTarget(items, index, delta, m_state->selection);
    if (!c) return;
    // Going down places the item after its target, going up before it. In A, B, C a step of A down
    // gives B, A, C, and a step of C up gives A, C, B.
    moveWorkflow(workflowRef(item), workflowRef(items[std::size_t(*c)]), delta > 0);
}

void WorkflowPage::moveWorkflowToSection(const QList<WorkflowRef> &refs, const QString &section)
{
    // enabled() stands first because it also checks m_controller, which the next condition
    // dereferences.
    if (!enabled() || !m_controller->workflowWatchSupported() || refs.isEmpty()) return;
    detach(runSectionMove(this, refs, section));
}

QCoro::Task<> WorkflowPage::runSectionMove(QPointer<WorkflowPage> self, QList<WorkflowRef> refs, QString section)
{
    // Same pattern as runMove(): everything from the page is fetched before the wait, and guarded
    // pointers are used after it.
    const PageToast toast = PageToast::of(self);
    QPointer<ZidurezController> controller = self->m_controller;
    QPointer<WorkflowState> state = self->m_state;
    QPointer<WorkspaceFrame> frame = self->m_frame;
    auto move = controller->moveWorkflowToSection(std::move(refs), std::move(section));
    const bool ok = co_await std::move(move);
    if (!frame || !controller) co_return;
    if (ok) {
        if (state) state->clearSelection();
        co_return;
    }
    // If radar support went away during the wait, there is no section left to move to, and the
    // failure is passed over without a toast.
    if (!controller->workflowWatchSupported()) co_return;
    const std::optional<QString> error = controller->workflowActionError() ? controller->workflowActionError() : controller->workflowError();
    toast.show(error.value_or(QCoreApplication::translate("WorkflowPage", "Couldn’t move the item in Flow.")), MvTone::danger);
}

void WorkflowPage::toggleSelection(const WorkflowItem &item)
{
    if (m_state) m_state->toggleSelection(workflowRef(item));
}

std::optional<TaskBulkSelection> WorkflowPage::bulkSelection(const WorkflowItem &item)
{
    if (!m_state || !m_controller) return std::nullopt;
    const QList<WorkflowRef> &selection = m_state->selection;
    // A bulk needs at least two selected items with this one among them. Otherwise there is none,
    // and longPress() decides between the item's own menu and a selection change.
    if (selection.size() <= 1 || !selection.contains(workflowRef(item))) return std::nullopt;
    TaskBulkSelection bulk;
    // Goes through the Flow, so the tasks come in Flow order whatever order they were selected in.
    for (const WorkflowItem &entry : m_controller->workflowItems()) {
        if (entry.workflowType() != u"task" || !selection.contains(workflowRef(entry))) continue;
        if (const TaskItem *task = workflowTask(*m_controller, entry)) bulk.tasks.push_back(*task);
    }
    // Whatever is selected but not a loaded task: with 5 selected and 3 of them loaded tasks this
    // is 2. A task item whose task isn't loaded counts here too.
    bulk.others = int(selection.size()) - int(bulk.tasks.size());
    bulk.extras = sectionExtras(item);
    QPointer<WorkflowState> state(m_state);
    bulk.onTrashed = [state](const QSet<QString> &ids) {
        if (!state) return;
        // The type is compared along with the id, so a document or group that happens to share an
        // id with a trashed task stays selected.
        state->selection.removeIf([&](const WorkflowRef &ref) { return ref.type() == u"task" && ids.contains(ref.itemId()); });
        state->notify();
    };
    return bulk;
}

std::vector<TaskMenuExtra> WorkflowPage::sectionExtras(const WorkflowItem &item)
{
    // With a single section there is nowhere to move to, so the menus get no extra entry.
    if (!m_controller || !m_controller->workflowWatchSupported()) return {};
    const QString other = workflowOtherSection(item.section());
    TaskMenuExtra extra;
    extra.label = QCoreApplication::translate("WorkflowPage", "Move to %1").arg(workflowSectionTitle(other));
    extra.icon = other == WorkflowSection::watch() ? kPageWatchGlyph : kPageFocusGlyph;
    // The state when the menu is built. moveWorkflowToSection() asks again when the entry is
    // picked, as a Flow change may have started in between.
    extra.enabled = enabled();
    QPointer<WorkflowPage> self(this);
    const WorkflowRef ref = workflowRef(item);
    // Captures the ref and the section by value and the page as a guarded pointer, since a menu
    // can stay open while the page is rebuilt or goes.
    extra.onSelected = [self, ref, other] { return pageSectionMove(self, ref, other); };
    return {extra};
}

// A loaded task opens its menu if nothing is selected or if it is part of a selection of two or
// more. In all other cases the press changes the selection: with two other items selected,
// pressing an unselected task adds it as the third.
void WorkflowPage::longPress(const WorkflowItem &item, const TaskItem *task)
{
    if (!m_state || !m_controller || !m_frame) return;
    if (task) {
        std::optional<TaskBulkSelection> bulk = bulkSelection(item);
        if (bulk || m_state->selection.isEmpty()) {
            QPointer<WorkflowPage> self(this);
            TaskContextMenuOptions options;
            options.bulk = std::move(bulk);
            options.extras = sectionExtras(item);
            QPointer<WorkspaceFrame> frame(m_frame);
            options.onOpenFocus = [frame](QString groupId) {
                if (frame) frame->tabs().openFocus(groupId);
            };
            options.onOpenInTab = m_frame->tabs().taskTabAction(*task);
            options.onOpenInWindow = m_frame->tabs().taskWindowAction(*task);
            options.tabNeedsAlt = true;
            options.globalPosition = QCursor::pos();
            // A copy, because the reference may belong to a row that is replaced while the menu is
            // open.
            const WorkflowItem captured = item;
            detach(showTaskContextMenu(this, m_controller, [self, captured] {
                if (self) self->toggleSelection(captured);
            }, *task, std::move(options)));
            return;
        }
    }
    toggleSelection(item);
}

QWidget *WorkflowPage::aiHost(const WorkflowItem &item, QWidget *child, QPointF alignment, double radius)
{
    MvAiEffectSource *source = m_controller ? workflowEffects(*m_controller) : nullptr;
    // The effect is found by type and id, so it carries on when a row or card for the same item is
    // built anew.
    auto *host = new MvAiEffectHost(source, AiEffectRegistry::workflowKey(item.workflowType(), item.id()), child);
    host->setRadius(radius);
    host->setSparkleAlignment(alignment);
    return host;
}

// ---- header actions ------------------------------------------------------------------------------

QCoro::Task<> WorkflowPage::confirmClearWorkflow()
{
    if (!m_controller) co_return;
    // This is a member coroutine, so after each wait `this` may be gone; `self` has to be checked
    // before any member is touched.
    QPointer<WorkflowPage> self(this);
    QPointer<ZidurezController> controller = m_controller;
    QPointer<WorkflowState> state = m_state;
    // Remembered before the dialog opens, so that the answer can be matched to the user who was
    // asked.
    const std::optional<QString> userId = controller->user() ? std::optional<QString>(controller->user()->id()) : std::nullopt;
    const PageToast toast = PageToast::of(this);
    MvConfirmOptions options;
    options.destructive = true;
    auto ask = showMvConfirm(this, [] {
        return MvConfirmTexts{QCoreApplication::translate("WorkflowPage", "Clear Flow?"),
                              QCoreApplication::translate("WorkflowPage", "All links in your Flow will be removed, including ones that aren’t shown. Your tasks, "
                                                                          "documents, groups, and sprints will be kept."),
                              QCoreApplication::translate("WorkflowPage", "Clear Flow"),
                              QCoreApplication::translate("WorkflowPage", "Cancel")};
    }, options);
    const bool confirmed = co_await std::move(ask);
    if (!confirmed || !self || !controller) co_return;
    // Only for the same signed-in user, and only while the Flow may change.
    const std::optional<QString> now = controller->user() ? std::optional<QString>(controller->user()->id()) : std::nullopt;
    // The check for a known user is needed on its own: two absent ids would compare equal and let
    // the clearing go ahead with nobody signed in.
    if (!userId || userId->isEmpty() || now != userId || !workflowChangeable(*controller)) co_return;
    auto clear = controller->clearWorkflow();
    const bool ok = co_await std::move(clear);
    // Unlike the moves, this ends silently if the page has gone in the meantime.
    if (!self || !controller) co_return;
    if (ok) {
        if (state) state->clearSelection();
        co_return;
    }
    const std::optional<QString> error = controller->workflowActionError() ? controller->workflowActionError() : controller->workflowError();
    toast.show(error.value_or(QCoreApplication::translate("WorkflowPage", "Couldn’t clear Flow.")), MvTone::danger);
}

void WorkflowPage::setZenLimit(int limit)
{
    if (AppContext *context = appContext()) context->workflowZen().setLimit(limit);
    // Queues a build even if there is no context or the preference sends no signal; together with
    // a signal it still makes one build.
    scheduleRefresh();
}

void WorkflowPage::exitZen()
{
    if (m_frame) m_frame->exitZen();
}

void WorkflowPage::clearSelection()
{
    if (m_state) m_state->clearSelection();
}

// ---- building ------------------------------------------------------------------------------------

void WorkflowPage::applyInsets()
{
    // Runs at the start of refresh() and again when the selection bar comes or goes, because the
    // bottom padding depends on the bar.
    const double top = MvTopInset::of(this);
    // While the selection bar shows, the page ends above it (placeOverlays): it no longer reaches
    // down to the floating buttons, and no row scrolls under the bar.
    const double bottom = m_selectionBar ? 0.0 : MvTopInset::bottomOf(this);
    const QMarginsF padding = MvPageBody::padding(this, 0.0, bottom);
    // The column, header and toolbar included, is as wide in both layouts; only the cards keep to a
    // narrower middle. So switching Cards and List moves nothing under the pointer (the switch
    // itself, and the toolbar beside it, stay where they were clicked). It keeps out of the
    // floating buttons' room beside it.
    const QMargins sides = MvTopInset::centredSides(this, 960.0, padding.left());
    // What is left between the sides, at least 0 on a very narrow page.
    const double column = std::max(0.0, double(width() - sides.left() - sides.right()));
    // The cast relies on the constructor having given the canvas a QHBoxLayout.
    auto *centre = static_cast<QHBoxLayout *>(m_scroll->widget()->layout());
    centre->setContentsMargins(sides.left(), int(padding.top()), sides.right(), int(padding.bottom()));
    // Centres the cards at about 720 inside the column: a column of 960 gives (960 - 720) / 2 =
    // 120 on each side, and one of 600 gives 0. In the list layout the rows use the full column.
    const int cardsInset = cards() ? int(std::max(0.0, (column - 720) / 2)) : 0;
    m_body->setContentsMargins(cardsInset, 0, cardsInset, 0);
    // A page that isn't visible jumps to its height, so it does not slide into place when it first
    // appears. Entering or leaving zen on a visible page animates.
    m_top->setTarget(zen() ? 28 : top, !isVisible());
}

void WorkflowPage::refresh()
{
    // All three are needed from here on; the rebuild methods below use them without checking
    // again.
    if (!m_controller || !m_state || !m_frame) return;
    const int limit = appContext() ? appContext()->workflowZen().limit() : 3;
    // Must come first. It prunes the selection that the overlays count, and header, body and zen
    // controls all read m_plan.
    m_plan = planWorkflowPage(*m_controller, *m_state, zen(), limit);
    applyInsets();
    m_headerChrome->setHidden(zen());
    rebuildHeader();
    m_review->setVisible(workflowReviewPending(*m_controller));
    const bool hasItems = !m_controller->workflowItems().empty();
    // The unfiltered Flow decides about the error line, so it also shows above an empty result of
    // the filter.
    const std::optional<QString> error = m_controller->workflowError();
    m_errorLine->setVisible(error && hasItems);
    if (error && hasItems) {
        if (auto *text = m_errorLine->findChild<MvTextLabel *>(QStringLiteral("workflow-error-text"))) text->setText(*error);
    }
    // A rebuilt row takes its focused widget along; Qt would then hand the focus to the next widget in
    // the chain and the scroll area would jump to it. Park the focus on the page and give it back to
    // the widget of the same name (a moved item's handle) when there is one.
    QWidget *focused = QApplication::focusWidget();
    const bool parked = focused && m_content->isAncestorOf(focused);
    const QString focusName = parked ? focused->objectName() : QString();
    // Has to happen before rebuildBody(), while the focused widget still exists; its name was
    // taken above for the search afterwards.
    if (parked) setFocus(Qt::OtherFocusReason);
    rebuildBody();
    rebuildOverlays();
    if (parked && !focusName.isEmpty()) {
        // Rows are laid out and shown after this pass; look for the new widget once they are.
        QPointer<WorkflowPage> self(this);
        QMetaObject::invokeMethod(this, [self, focusName] {
            // If the focus has moved on from the page in the meantime, it is left where it is.
            if (!self || !self->hasFocus()) return;
            const QList<QWidget *> same = self->m_content->findChildren<QWidget *>(focusName);
            // Only a single match is taken. If several widgets share the name, there is no telling
            // which one had the focus, and it stays on the page.
            if (same.size() == 1 && same.first()->isVisible()) same.first()->setFocus(Qt::OtherFocusReason);
        }, Qt::QueuedConnection);
    }
}

void WorkflowPage::rebuildHeader()
{
    // Made once, then brought up to date in place.
    if (!m_header) {
        m_header = new WorkflowHeader(*this, m_headerBox);
        m_headerBox->layout()->addWidget(m_header);
        m_headerChrome->updateGeometry();
        return;
    }
    // Updating in place keeps the header's widgets, and with them any hover or focus, through a
    // refresh.
    m_header->sync();
}

void WorkflowPage::rebuildBody()
{
    // Picks one of four modes, drops what the new mode doesn't use, then fills the layout. Tables
    // and section blocks are kept between builds and only get new items.
    const WorkflowPlan &plan = m_plan;
    const bool hasItems = !m_controller->workflowItems().empty();
    const std::optional<QString> error = m_controller->workflowError();
    QString mode;
    // The error view appears only when there is nothing else to show. A Flow that has items, none
    // of which pass the filter, counts as "empty".
    if (error && !hasItems) mode = QStringLiteral("error");
    else if (plan.focus.empty() && plan.watch.empty()) mode = QStringLiteral("empty");
    else mode = plan.watchSupported ? QStringLiteral("sections") : QStringLiteral("flat");
    // Error text and palette are part of this because a state view gets them when it is made. A
    // different error or theme therefore needs a new view, while an equal signature keeps the old
    // one.
    const QString signature = mode + u'|' + error.value_or(QString()) + u'|' + ZidurezPalette::of(this).id;

    // Empty the layout without deleting what stays.
    while (QLayoutItem *item = m_body->takeAt(0)) delete item;
    if (signature.section(u'|', 0, 0) != m_bodySignature.section(u'|', 0, 0) || signature != m_bodySignature) {
        if (m_stateView) {
            m_stateView->hide();
            m_stateView->deleteLater();
            m_stateView = nullptr;
        }
    }
    if (mode != u"sections") {
        // The blocks belong to the sections mode alone. The hash is emptied with them, so that no
        // entry points to a block about to be deleted.
        for (WorkflowSectionBlock *block : std::as_const(m_blocks)) block->deleteLater();
        m_blocks.clear();
        if (m_gap) {
            m_gap->deleteLater();
            m_gap = nullptr;
        }
    }
    // The single table is used only without radar support; when support arrives, the section
    // blocks take its place.
    if (mode != u"flat" && m_flatTable) {
        m_flatTable->deleteLater();
        m_flatTable = nullptr;
    }
    m_bodySignature = signature;

    if (mode == u"error") {
        if (!m_stateView) {
            QPointer<WorkspaceFrame> frame(m_frame);
            m_stateView = new ErrorView(error, [frame] {
                if (frame) frame->syncNow();
            }, m_bodyBox);
            m_stateView->setObjectName(QStringLiteral("workflow-error-view"));
        }
        m_body->addWidget(m_stateView);
        return;
    }
    if (mode == u"empty") {
        if (!m_stateView) {
            m_stateView = new EmptyView(kPageFlowGlyph, QCoreApplication::translate("WorkflowPage", "There are no items in your Flow."), m_bodyBox);
            m_stateView->setObjectName(QStringLiteral("workflow-empty-view"));
        }
        m_body->addWidget(m_stateView);
        return;
    }
    if (mode == u"flat") {
        // A table is either cards or list from its construction on, so switching the layout needs
        // a new one. Deleting a null pointer does nothing, which covers the first build.
        if (!m_flatTable || m_flatTable->isCards() != cards()) {
            delete m_flatTable;
            m_flatTable = new WorkflowTable(this, cards(), m_bodyBox);
        }
        m_flatTable->setItems(plan.focus, false);
        m_body->addWidget(m_flatTable);
        return;
    }
    // Fetches the section's block or makes it on first use, so a block survives refreshes for as
    // long as its section is shown.
    auto block = [this](const QString &section) {
        WorkflowSectionBlock *b = m_blocks.value(section);
        if (!b) {
            b = new WorkflowSectionBlock(this, section, m_bodyBox);
            m_blocks.insert(section, b);
        }
        return b;
    };
    const bool collapsedWatch = m_controller->workflowCollapsedSections().contains(WorkflowSection::watch());
    // An empty radar gets a block only if "In progress" is hidden. Otherwise it would take up room
    // with nothing in it, and the focus block is told about it below instead.
    const bool watchShown = plan.watchVisible && (!plan.watch.empty() || !plan.focusVisible);
    if (watchShown) {
        WorkflowSectionBlock *watch = block(WorkflowSection::watch());
        watch->setItems(plan.watch, int(plan.watch.size()), false);
        m_body->addWidget(watch);
        // A child made after its parent is visible starts hidden in Qt, so it has to be shown
        // explicitly.
        watch->show();
    } else if (WorkflowSectionBlock *gone = m_blocks.take(WorkflowSection::watch())) {
        // take() has already removed the block from the hash, so a later build makes a new one
        // instead of finding this one.
        gone->deleteLater();
    }
    // The gap stands between two shown sections, so it needs both of them. It shrinks from 24 to
    // 12 when the radar above is collapsed.
    if (plan.watchVisible && !plan.watch.empty() && plan.focusVisible) {
        if (!m_gap) m_gap = new QWidget(m_bodyBox);
        m_gap->setFixedHeight(collapsedWatch ? 12 : 24);
        m_body->addWidget(m_gap);
        m_gap->show();
    } else if (m_gap) {
        m_gap->hide();
    }
    if (plan.focusVisible) {
        WorkflowSectionBlock *focus = block(WorkflowSection::focus());
        // Gets the full filtered count next to the shown items, which zen may have cut. The last
        // argument is true when the radar is switched on but empty, the case in which it has no
        // block of its own.
        focus->setItems(plan.focus, plan.focusCount, plan.watchVisible && plan.watch.empty());
        m_body->addWidget(focus);
        focus->show();
    } else if (WorkflowSectionBlock *gone = m_blocks.take(WorkflowSection::focus())) {
        gone->deleteLater();
    }
}

void WorkflowPage::rebuildOverlays()
{
    // Zen controls.
    AppContext *context = appContext();
    // The timer counts as on when there is no context to ask.
    const bool showTimer = !context || context->workflowZen().showTimer();
    // Holds every value the controls are built from. A new option that depends on changing data
    // must be added here, or the controls would keep showing the old value.
    const QString zenSignature = QStringLiteral("%1|%2|%3|%4|%5|%6")
                                     .arg(m_plan.shownLimit)
                                     .arg(m_plan.focusCount)
                                     .arg(int(showTimer))
                                     .arg(int(subtasksSwitchOn()))
                                     .arg(subtasksView())
                                     .arg(ZidurezPalette::of(this).id);
    if (zenSignature != m_zenSignature) {
        m_zenSignature = zenSignature;
        QPointer<WorkflowPage> self(this);
        ZenControlsOptions options;
        options.shownLimit = m_plan.shownLimit;
        options.focusCount = m_plan.focusCount;
        options.showTimer = showTimer;
        options.subtasksSwitch = workflowSubtasksSwitch(subtasksSwitchOn(), true, [self] {
            if (self) self->toggleSubtasksSwitch();
        });
        options.setLimit = [self](int n) {
            if (self) self->setZenLimit(n);
        };
        options.toggleTimer = [self] {
            if (!self) return;
            // Reads the setting at the moment of the click, not the value the controls were built
            // with.
            if (AppContext *c = self->appContext()) c->workflowZen().setShowTimer(!c->workflowZen().showTimer());
        };
        options.exit = [self] {
            if (self) self->exitZen();
        };
        // Built outside zen mode too, with the chrome hidden, so that it can fade in when zen
        // begins.
        QWidget *controls = workflowZenControls(options);
        if (!m_zenChrome) {
            m_zenChrome = new ZenChrome(controls, !zen(), false, {}, this);
            m_zenChrome->setObjectName(QStringLiteral("workflow-zen-chrome"));
            m_zenChrome->show();
        } else {
            // The chrome keeps its fade; only what it holds is new.
            m_zenChrome->setChild(controls);
        }
    }
    // m_zenChrome exists by now: the signature is never empty, so the first pass differs from the
    // initial one and has created it.
    m_zenChrome->setHidden(!zen());

    // Selection bar.
    const int count = m_state ? int(m_state->selection.size()) : 0;
    // The width enters only as "at least 600 or not", so resizing the window does not rebuild the
    // bar until that border is crossed.
    const QString selectionSignature = QStringLiteral("%1|%2|%3|%4").arg(count).arg(int(enabled())).arg(int(windowWidth() >= 600)).arg(ZidurezPalette::of(this).id);
    if (selectionSignature != m_selectionSignature) {
        m_selectionSignature = selectionSignature;
        if (m_selectionBar) {
            m_selectionBar->hide();
            m_selectionBar->deleteLater();
            m_selectionBar = nullptr;
        }
        // With nothing selected the old bar is only taken down and m_selectionBar stays null,
        // which the placing code reads as "no bar".
        if (count > 0) {
            auto *bar = new PageSelectionBar(this);
            auto *row = new QHBoxLayout(bar);
            const QMargins room = PageSelectionBar::shadowRoom();
            // The widget is larger than the visible card by the shadow's room, so the padding of
            // 16 and 8 has to be added on top of that room.
            row->setContentsMargins(room.left() + 16, room.top() + 8, room.right() + 16, room.bottom() + 8);
            row->setSpacing(0);
            const ZidurezPalette pal = ZidurezPalette::of(this);
            auto *countLabel = new MvTextLabel(count == 1 ? QCoreApplication::translate("WorkflowPage", "1 selected") : QCoreApplication::translate("WorkflowPage", "%1 selected").arg(count), bar);
            countLabel->setObjectName(QStringLiteral("workflow-selection-count"));
            countLabel->setStyle(MvText::label(pal.text));
            countLabel->setMaxLines(1);
            // Count and hint stand on the buttons' middle line, not at the top of the row they make.
            row->addWidget(countLabel, 0, Qt::AlignVCenter);
            if (windowWidth() >= 600) {
                row->addSpacing(12);
                auto *hint = new MvTextLabel(QCoreApplication::translate("WorkflowPage", "Drag the handle to move them together"), bar);
                hint->setStyle(MvText::caption(pal.textSecondary));
                hint->setMaxLines(1);
                row->addWidget(hint, 1, Qt::AlignVCenter);
            } else {
                row->addStretch(1);
            }
            row->addSpacing(12);
            QPointer<WorkflowPage> self(this);
            auto *remove = new MvButton(QCoreApplication::translate("WorkflowPage", "Remove"), bar);
            remove->setObjectName(QStringLiteral("workflow-selection-remove"));
            remove->setVariant(MvButtonVariant::danger);
            remove->setSize(MvButtonSize::sm);
            remove->setActionEnabled(enabled());
            remove->setOnPressed([self] {
                // Uses the selection as it is when the button is pressed. Members of the page are
                // reached through `self`, checked first.
                if (self && self->m_state && self->m_hooks.remove) self->m_hooks.remove(*self, self->m_state->selection);
            });
            row->addWidget(remove);
            row->addSpacing(6);
            auto *cancel = new MvButton(QCoreApplication::translate("WorkflowPage", "Cancel"), bar);
            cancel->setObjectName(QStringLiteral("workflow-selection-cancel"));
            cancel->setVariant(MvButtonVariant::ghost);
            cancel->setSize(MvButtonSize::sm);
            cancel->setOnPressed([self] {
                if (self) self->clearSelection();
            });
            row->addWidget(cancel);
            m_selectionBar = bar;
            bar->show();
        }
        // Repeated because the bar has just come or gone, and the padding set at the start of the
        // refresh was based on the bar before.
        applyInsets();
    }
    placeOverlays();
}

// Places everything that is not in a layout: the selection bar, the scroll area and the zen
// controls. The bar comes first, because its top edge decides where the scroll area ends.
void WorkflowPage::placeOverlays()
{
    int pageBottom = height();
    if (m_selectionBar) {
        // The card stands 16 above the bars' own inset, not above the floating buttons' room: that
        // room is kept beside it instead, as the rows keep it, so the buttons cover neither. The
        // zoom pill's reserve stays free on both sides; the shadow's room lies around the card,
        // over the page.
        const QMargins room = PageSelectionBar::shadowRoom();
        // The hint includes the shadow's room; the card alone is measured here, and the room is
        // added back when the geometry is set.
        const QSize hint = m_selectionBar->sizeHint().shrunkBy(room);
        const double side = std::max(16.0, UiZoomDock::reserve(this));
        // Asks for a card at least 360 wide, or wider if its content needs it, with at least 16
        // free at each side.
        const QMargins sides = MvTopInset::centredSides(this, std::max(360, hint.width()), side);
        const int cardWidth = std::max(0, width() - sides.left() - sides.right());
        const double barsInset = m_frame ? m_frame->bottomReserve() : MvTopInset::bottomOf(this);
        // With a page 800 high and no inset the card ends at 784. If it is 48 high, its top is at
        // 736 and the scroll area ends 8 above that, at 728.
        const int bottom = height() - int(std::lround(barsInset)) - 16;
        const QRect card(sides.left(), bottom - hint.height(), cardWidth, hint.height());
        m_selectionBar->setGeometry(card.marginsAdded(room));
        pageBottom = std::max(0, card.top() - 8);
    }
    m_scroll->setGeometry(0, 0, width(), pageBottom);
    // Raised because the scroll area is a sibling and would otherwise be able to cover the bar and
    // its shadow.
    if (m_selectionBar) m_selectionBar->raise();
    if (m_zenChrome) {
        const QSize hint = m_zenChrome->child() ? m_zenChrome->child()->sizeHint() : QSize();
        // Top right corner, 16 from the right edge and 12 from the top, in the size the controls
        // ask for.
        m_zenChrome->setGeometry(width() - 16 - hint.width(), 12, hint.width(), hint.height());
        m_zenChrome->raise();
    }
}

void WorkflowPage::resizeEvent(QResizeEvent *)
{
    // The overlays follow the new size at once, while the costlier rebuild is queued, so a drag of
    // the window edge doesn't rebuild for each step.
    placeOverlays();
    scheduleRefresh();
}

bool WorkflowPage::backRequested()
{
    // False tells the caller that the request was not used here and should take its normal course.
    if (!zen()) return false;
    // The page stays; zen mode ends, so the next back request leaves normally.
    exitZen();
    return true;
}

void WorkflowPage::keyPressEvent(QKeyEvent *event)
{
    // Left out in zen mode, where the frame handles Escape through the clearer set in the
    // constructor.
    if (event->key() == Qt::Key_Escape && !zen() && m_state && !m_state->selection.isEmpty()) {
        m_state->clearSelection();
        event->accept();
        return;
    }
    // backRequested() leaves zen mode as a side effect, so it must stay behind the key test; the
    // same goes for the mouse button below.
    if (event->key() == Qt::Key_Back && backRequested()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WorkflowPage::mousePressEvent(QMouseEvent *event)
{
    // The mouse's back button behaves like the back key. Outside zen the press goes on to the
    // default handling.
    if (event->button() == Qt::BackButton && backRequested()) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

bool WorkflowPage::event(QEvent *event)
{
    if (event->type() == QEvent::Show) {
        // The page takes the keyboard focus when it is shown, so Escape reaches it.
        QPointer<WorkflowPage> self(this);
        QMetaObject::invokeMethod(this, [self] {
            // A child that already holds the page's focus keeps it.
            if (self && self->isVisible() && !self->focusWidget()) self->setFocus(Qt::OtherFocusReason);
        }, Qt::QueuedConnection);
        if (MvTopInset *inset = MvTopInset::find(this)) {
            // Show events come each time the page is shown; the unique connection keeps the signal
            // from being connected once more each time.
            connect(inset, &MvTopInset::changed, this, &WorkflowPage::scheduleRefresh, Qt::UniqueConnection);
        }
        scheduleRefresh();
    }
    return QWidget::event(event);
}

void WorkflowPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The palette's id is part of the body, zen and selection signatures, so the refresh rebuilds
    // those whose colours were fixed when they were made.
    if (event->type() == QEvent::PaletteChange) scheduleRefresh();
}

QWidget *makeWorkflowPage(WorkspaceFrame *frame, QWidget *parent)
{
    // Callers must be ready for null: without a frame or controller no page is made.
    if (!frame || !frame->controller()) return nullptr;
    return new WorkflowPage(frame, parent);
}

} // namespace zidurez
