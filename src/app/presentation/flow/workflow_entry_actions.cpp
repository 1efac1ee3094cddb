/*
 * Offers the actions on an entry of the Flow: row menus, a remove button, opening by click, a
 * details dialog and a toggle that links an item to the Flow. Widgets hold a host, and through it
 * reach the frame and then the controller, which owns the lists and carries out the writes. Rights
 * are tested when a menu is built and again when a choice is acted on, since the Flow can change
 * in between. Writes are coroutines that check their guarded pointers again after waiting, and
 * report failure with a toast.
 */
#include "app/presentation/flow/workflow_entry_actions.h"

#include "app/core/detach.h"
#include "app/presentation/flow/workflow_entry_status.h"
#include "app/presentation/flow/workflow_model.h"
#include "app/presentation/task_tools/notes_thread.h"
#include "app/presentation/task_tools/task_context_menu.h"
#include "app/presentation/zidurez_app/frame_task_menu.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/entity_open.h"
#include "app/state/flow/workflow_order.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_toast.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>

namespace zidurez {

namespace {

// Gives the free functions here a tr() with the fixed context "WorkflowEntryActions". Renaming
// that context would detach the existing translations.
struct WorkflowActionTexts {
    Q_DECLARE_TR_FUNCTIONS(WorkflowEntryActions)
};

constexpr MvGlyph wfaKMoreGlyph{0xE0B6};
constexpr MvGlyph wfaKNotesGlyph{0xE117};
constexpr MvGlyph wfaKUpGlyph{0xE04A};
constexpr MvGlyph wfaKDownGlyph{0xE042};

// Linear search that returns a copy of the first match, so the result stays valid if the
// controller replaces its list later. An unknown id gives nullopt, which callers treat as the item
// no longer being available.
template <typename T>
std::optional<T> wfaById(const std::vector<T> &list, const QString &id)
{
    for (const T &entry : list)
        if (entry.id() == id) return entry;
    return std::nullopt;
}

// Compares type as well as id, because an id alone does not say which kind of item it belongs to.
bool wfaInFlow(const ZidurezController &controller, const WorkflowRef &ref)
{
    for (const WorkflowItem &item : controller.workflowItems())
        if (item.workflowType() == ref.type() && item.id() == ref.itemId()) return true;
    return false;
}

// A function and not a constant, so the text is translated at each call, in the language then in
// use.
QString wfaFlowUpdateFailed() { return WorkflowActionTexts::tr("Couldn’t update Flow."); }

// An empty message counts as no message: both give the fallback, so the toast is not left blank. A
// null context shows nothing.
void wfaDangerToast(QWidget *context, const std::optional<QString> &message, const QString &fallback)
{
    if (!context) return;
    MvToastOptions options;
    options.tone = MvTone::danger;
    MvToast::show(context, message && !message->isEmpty() ? *message : fallback, options);
}

// The act travels through the menu as an int and is cast back to WorkflowMenuAct in the selection
// handler of WorkflowEntryMenu, so both ends must keep the same type.
MvMenuItem wfaMenuEntry(WorkflowMenuAct act, const QString &label, std::optional<MvGlyph> icon, bool enabled,
                     MvTone tone = MvTone::neutral)
{
    MvMenuItem entry = MvMenuItem::of<int>(int(act), label, icon);
    entry.enabled = enabled;
    entry.tone = tone;
    return entry;
}

// Null at any step, host or frame, gives a null controller. Callers rely on this: a non-null
// result also proves that the host was not null.
ZidurezController *wfaControllerOf(const WorkflowEntryHost *host)
{
    WorkspaceFrame *frame = host ? host->workflowFrame() : nullptr;
    return frame ? frame->controller() : nullptr;
}

// The body lines of the information dialog, or none when the item has left the Flow.
struct WfaEntryFacts {
    QString title;
    QString body;
};

// Uses the shown item only as a key and reads the facts from the controller's current list, so an
// open dialog follows later changes. With no controller, no signed-in user or no match, it reports
// the item as unavailable. Group, sprint and note lines are added only when they have text.
WfaEntryFacts wfaEntryFacts(const ZidurezController *controller, const WorkflowItem &shown)
{
    std::optional<WorkflowItem> item;
    if (controller && controller->user()) {
        for (const WorkflowItem &entry : controller->workflowItems())
            if (entry.workflowType() == shown.workflowType() && entry.id() == shown.id()) item = entry;
    }
    const QString unavailable = WorkflowActionTexts::tr("Access unavailable");
    if (!item) return {unavailable, WorkflowActionTexts::tr("This item is no longer available.")};
    QStringList lines{workflowTypeName(item->workflowType())};
    if (item->groupTitle() && !item->groupTitle()->isEmpty())
        lines << WorkflowActionTexts::tr("Group: ") + *item->groupTitle();
    if (item->sprintTitle() && !item->sprintTitle()->isEmpty())
        lines << QStringLiteral("Sprint: ") + *item->sprintTitle();
    if (item->noteText() && !item->noteText()->isEmpty()) lines << *item->noteText();
    return {item->title().isEmpty() ? unavailable : item->title(), lines.join(QLatin1Char('\n'))};
}

} // namespace

void workflowUnavailable(QWidget *context, const QString &type)
{
    if (!context) return;
    MvToastOptions options;
    options.tone = MvTone::warning;
    MvToast::show(context, workflowUnavailableMessage(type), options);
}

// ---- menus ----------------------------------------------------------------------------------------

QList<MvMenuItem> workflowMoveItems(bool enabled, int index, int length)
{
    // The ends of the list switch off one direction each. With length 3, index 0 can only move
    // down, index 2 can only move up, and index 1 can do both; with length 1 both entries are
    // disabled.
    return {wfaMenuEntry(WorkflowMenuAct::up, WorkflowActionTexts::tr("Move up"), wfaKUpGlyph, enabled && index > 0),
            wfaMenuEntry(WorkflowMenuAct::down, WorkflowActionTexts::tr("Move down"), wfaKDownGlyph,
                      enabled && index < length - 1)};
}

// Notes stays enabled even when the Flow cannot be changed, since reading or writing notes does
// not alter the Flow; the other entries follow the enabled flag. The mobile menu leaves out the
// section entry and the removal.
QList<MvMenuItem> workflowMenuItems(WorkflowEntryHost &host, const WorkflowItem &item, int index, int length, bool mobile)
{
    const ZidurezController *controller = wfaControllerOf(&host);
    const bool enabled = controller && workflowChangeable(*controller);
    QList<MvMenuItem> items{wfaMenuEntry(WorkflowMenuAct::notes, WorkflowActionTexts::tr("Notes"), wfaKNotesGlyph, true),
                            mvMenuDivider()};
    if (!mobile) {
        const std::vector<TaskMenuExtra> extras = host.workflowSectionExtras(item);
        if (!extras.empty()) {
            // Only the first extra gets an entry. WorkflowEntryMenu::choose also runs the first
            // one, so the two must pick the same element.
            const TaskMenuExtra &extra = extras.front();
            items << wfaMenuEntry(WorkflowMenuAct::section, extra.label, extra.icon, enabled && extra.enabled);
        }
    }
    items << workflowMoveItems(enabled, index, length);
    if (!mobile)
        items << wfaMenuEntry(WorkflowMenuAct::remove, WorkflowActionTexts::tr("Remove from Flow"), MvGlyphs::trash, enabled,
                           MvTone::danger);
    return items;
}

// The closing setEntry call uses m_trigger without a null test, and m_trigger is set only inside
// the builder given to MvMenuButton. The builder must therefore have run before that call;
// creating the trigger lazily would break the constructor.
WorkflowEntryMenu::WorkflowEntryMenu(WorkflowEntryHost *host, WorkflowItem item, QList<WorkflowItem> items, int index,
                                     bool mobile, QWidget *parent)
    : QWidget(parent), m_host(host), m_item(std::move(item)), m_items(std::move(items)), m_index(index), m_mobile(mobile)
{
    setObjectName(mobile ? QStringLiteral("workflow-mobile-menu") : QStringLiteral("workflow-menu"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<WorkflowEntryMenu> self(this);
    m_menu = new MvMenuButton({}, [self](std::function<void()>) -> QWidget * {
        if (!self) return nullptr;
        auto *button = new MvIconButton(wfaKMoreGlyph);
        button->setObjectName(QStringLiteral("workflow-menu-trigger"));
        button->setButtonSize(28);
        // The press goes through open() and not through the callback the builder receives, so the
        // items are built afresh before the menu appears.
        button->setOnPressed([self] {
            if (self) self->open();
        });
        self->m_trigger = button;
        return button;
    }, this);
    m_menu->setOnSelected([self](const QVariant &value) {
        if (self) self->choose(WorkflowMenuAct(value.toInt()));
    });
    layout->addWidget(m_menu);
    setEntry(m_item, m_items, m_index);
}

// Replaces the entry, its neighbours and its position together, as index and list are only
// meaningful as a pair. Just the trigger's label is renewed here; the menu items wait for open().
void WorkflowEntryMenu::setEntry(WorkflowItem item, QList<WorkflowItem> items, int index)
{
    m_item = std::move(item);
    m_items = std::move(items);
    m_index = index;
    const QString label = WorkflowActionTexts::tr("Actions for %1").arg(m_item.title());
    m_trigger->setTooltip(label);
    m_trigger->setSemanticsLabel(label);
}

void WorkflowEntryMenu::open()
{
    if (!m_host) return;
    // Built at the press, so the enabled states and the section entry reflect the Flow at that
    // moment and not when the row was made.
    m_menu->setItems(workflowMenuItems(*m_host, m_item, m_index, int(m_items.size()), m_mobile));
    m_menu->open();
}

void WorkflowEntryMenu::choose(WorkflowMenuAct act)
{
    WorkflowEntryHost *host = m_host;
    ZidurezController *controller = wfaControllerOf(host);
    if (!host || !controller) return;
    // What was offered at the press is checked again: the Flow may have changed meanwhile.
    const bool enabled = workflowChangeable(*controller);
    switch (act) {
    case WorkflowMenuAct::notes:
        // Not tied to the enabled flag, in line with the menu, where Notes can always be chosen.
        detach(showNotesThread(host->workflowFrame(), controller, m_item.workflowType(), m_item.id()));
        return;
    case WorkflowMenuAct::section: {
        // The extras are fetched again, so the action run is the one the host offers now. An empty
        // list, a disabled extra or a missing callback does nothing.
        const std::vector<TaskMenuExtra> extras = host->workflowSectionExtras(m_item);
        if (enabled && !extras.empty() && extras.front().enabled && extras.front().onSelected)
            detach(extras.front().onSelected());
        return;
    }
    case WorkflowMenuAct::up:
    case WorkflowMenuAct::down: {
        const int delta = act == WorkflowMenuAct::up ? -1 : 1;
        const int target = m_index + delta;
        // Repeats the bounds test of the menu. At index 0, up gives target -1 and is dropped; at
        // index 1 of 3, down gives target 2 and is passed on.
        if (enabled && target >= 0 && target < int(m_items.size())) host->moveWorkflowStep(m_item, m_items, m_index, delta);
        return;
    }
    case WorkflowMenuAct::remove:
        // Needs no test of the enabled flag, because removeWorkflow checks for itself whether the
        // Flow can be changed.
        detach(removeWorkflow(QPointer<WorkflowEntryHost>(host), {workflowRef(m_item)}));
        return;
    }
}

QWidget *workflowMenu(WorkflowEntryHost *host, const WorkflowItem &item, const QList<WorkflowItem> &items, int index,
                      QWidget *parent)
{
    return new WorkflowEntryMenu(host, item, items, index, false, parent);
}

QWidget *workflowMobileMenu(WorkflowEntryHost *host, const WorkflowItem &item, const QList<WorkflowItem> &items,
                            int index, QWidget *parent)
{
    return new WorkflowEntryMenu(host, item, items, index, true, parent);
}

QWidget *workflowTaskMenu(WorkflowEntryHost *host, const WorkflowItem &item, const std::optional<TaskItem> &task,
                          QWidget *child, QWidget *parent)
{
    ZidurezController *controller = wfaControllerOf(host);
    // Without a task or a controller there is no task menu to offer, so the child is returned
    // unwrapped, moved under the parent if there is one. Callers must use the returned widget in
    // either case.
    if (!task || !controller) {
        if (child && parent) child->setParent(parent);
        return child;
    }
    TaskContextMenuRegion::Fields fields = frameTaskMenuFields(host->workflowFrame(), controller);
    QPointer<WorkflowEntryHost> owner(host);
    const WorkflowRef ref = workflowRef(item);
    fields.tabNeedsAlt = true;
    fields.longPress = false; // the row's own long press (selection, or this same menu) answers it
    // The callbacks hold the host through a QPointer and copy the item, since the region may
    // outlive both the host and the caller's reference.
    fields.onToggleSelect = [owner, item] {
        if (owner) owner->toggleWorkflowSelection(item);
    };
    fields.bulk = [owner, item]() -> std::optional<TaskBulkSelection> {
        return owner ? owner->workflowBulkSelection(item) : std::nullopt;
    };
    // The frame's part (tab and window as the window is now) and the Flow's part, both as the menu opens.
    auto frameResolve = fields.resolve;
    // The frame's resolver runs first and the Flow's values are written after it, so the Flow
    // decides the selected state and the extras. The earlier resolver is captured by value because
    // this assignment replaces it in fields.
    fields.resolve = [frameResolve, owner, item, ref](TaskContextMenuRegion::Fields &into, const TaskItem &shown) {
        if (frameResolve) frameResolve(into, shown);
        into.selected = owner && owner->workflowSelected(ref);
        into.extras = owner ? owner->workflowSectionExtras(item) : std::vector<TaskMenuExtra>{};
    };
    return new TaskContextMenuRegion(*task, child, std::move(fields), parent);
}

// ---- removal --------------------------------------------------------------------------------------

QCoro::Task<> removeWorkflow(QPointer<WorkflowEntryHost> host, QList<WorkflowRef> refs)
{
    // A null host yields a null controller, so the test below covers the host too, and it can be
    // dereferenced right after. An empty list of refs ends here without a write.
    QPointer<ZidurezController> controller = wfaControllerOf(host);
    if (!controller || refs.isEmpty() || !workflowChangeable(*controller)) co_return;
    QPointer<WorkspaceFrame> frame = host->workflowFrame();
    WorkflowChange change;
    change.items = refs;
    QCoro::Task<bool> remove = controller->_workflowAction(QStringLiteral("remove"), change);
    const bool removed = co_await std::move(remove);
    // The host, frame or controller may have been destroyed during the wait, so all three are
    // tested again before use. The write itself may still have succeeded by then.
    if (!host || !frame || !controller) co_return;
    // Entries leave the selection only after the removal succeeded; after a failure they stay
    // selected and can be tried again.
    if (removed) host->dropFromWorkflowSelection(refs);
    else wfaDangerToast(frame, controller->workflowActionError(), wfaFlowUpdateFailed());
}

WorkflowRemoveButton::WorkflowRemoveButton(WorkflowEntryHost *host, WorkflowItem item, QWidget *parent)
    : QWidget(parent), m_host(host), m_item(std::move(item))
{
    setObjectName(QStringLiteral("workflow-remove"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new MvIconButton(MvGlyphs::close, this);
    m_button->setObjectName(QStringLiteral("workflow-remove-button"));
    m_button->setButtonSize(28);
    layout->addWidget(m_button);
    // Follows the controller so that the button gains or loses its action as the right to change
    // the Flow does. With no controller, refresh() leaves it without a handler.
    if (ZidurezController *controller = wfaControllerOf(host))
        connect(controller, &ZidurezController::changed, this, &WorkflowRemoveButton::refresh);
    refresh();
}

void WorkflowRemoveButton::refresh()
{
    const QString label = WorkflowActionTexts::tr("Remove from Flow");
    m_button->setTooltip(label);
    m_button->setSemanticsLabel(label);
    ZidurezController *controller = wfaControllerOf(m_host);
    if (!controller || !workflowChangeable(*controller)) {
        // Withdrawing the handler keeps a press from starting a removal while the Flow cannot be
        // changed; a later refresh() puts it back.
        m_button->setOnPressed({});
        return;
    }
    QPointer<WorkflowRemoveButton> self(this);
    m_button->setOnPressed([self] {
        if (self) detach(removeWorkflow(self->m_host, {workflowRef(self->m_item)}));
    });
}

QWidget *workflowRemoveButton(WorkflowEntryHost *host, const WorkflowItem &item, QWidget *parent)
{
    return new WorkflowRemoveButton(host, item, parent);
}

// ---- opening --------------------------------------------------------------------------------------

void activateWorkflowEntry(WorkflowEntryHost *host, const WorkflowItem &item, const std::optional<TaskItem> &task,
                           std::optional<Qt::KeyboardModifiers> modifiers)
{
    WorkspaceFrame *frame = host ? host->workflowFrame() : nullptr;
    ZidurezController *controller = frame ? frame->controller() : nullptr;
    if (!frame || !controller) return;
    QPointer<WorkflowEntryHost> owner(host);
    const std::function<void()> select = [owner, item] {
        if (owner) owner->toggleWorkflowSelection(item);
    };
    // A task entry whose task record was not supplied does not stop here: it goes on as a plain
    // entity, and opening it ends in the details dialog.
    if (item.workflowType() == u"task" && task) {
        frame->tabs().clickTask(*task, select, modifiers);
        return;
    }
    QPointer<WorkspaceFrame> guarded(frame);
    const std::function<void()> open = [guarded, item] {
        if (guarded) openWorkflowEntity(guarded, item);
    };
    // Opening in a window falls back to a plain open. Only a document that is still in the
    // controller's list, in a frame with view windows, gets its own window action.
    std::function<void()> window = open;
    EntityWindows *windows = frame->windows();
    if (item.workflowType() == u"document" && windows && windows->hasViewWindows()) {
        if (const std::optional<TaskDocument> document = wfaById<TaskDocument>(controller->documents(), item.id())) {
            const TaskDocument copy = *document;
            window = [guarded, copy] {
                // The keys are passed as constants and not read from the keyboard, because
                // dispatchEntityOpen has already decided that the window action applies.
                if (guarded) guarded->tabs().clickDocument(copy, Qt::ControlModifier | Qt::ShiftModifier);
            };
        }
    }
    // Modifiers given by the caller win; otherwise the keyboard is queried now.
    dispatchEntityOpen(modifiers.value_or(QGuiApplication::queryKeyboardModifiers()), open, window, open, select);
}

void openWorkflowEntity(WorkspaceFrame *frame, const WorkflowItem &item)
{
    ZidurezController *controller = frame ? frame->controller() : nullptr;
    if (!controller) return;
    const QString &type = item.workflowType();
    if (type == u"sprint") {
        const std::optional<Sprint> sprint = wfaById<Sprint>(controller->sprints(), item.id());
        // Both the sprint and its group must still be listed, since the focus view is opened with
        // the ids of both.
        if (!sprint || !wfaById<TaskGroup>(controller->groups(), sprint->groupId())) {
            workflowUnavailable(frame, type);
            return;
        }
        frame->tabs().openFocus(sprint->groupId(), sprint->id(), true);
        return;
    }
    if (type == u"group") {
        if (!wfaById<TaskGroup>(controller->groups(), item.id())) {
            workflowUnavailable(frame, type);
            return;
        }
        frame->tabs().openFocus(item.id(), std::nullopt, true);
        return;
    }
    if (type == u"document") {
        const std::optional<TaskDocument> document = wfaById<TaskDocument>(controller->documents(), item.id());
        // A document that is still listed opens in a tab when the frame has tabs enabled, and is
        // otherwise shown without opening a new tab.
        if (!document) workflowUnavailable(frame, type);
        else if (frame->tabsEnabled()) frame->tabs().openDocumentTab(*document);
        else frame->tabs().showDocument(*document);
        return;
    }
    // Every type not handled above, tasks included, gets the details dialog. The coroutine is
    // detached, so it takes its own guarded frame and a copy of the item.
    detach(openEntry(QPointer<WorkspaceFrame>(frame), item));
}

QCoro::Task<> openEntry(QPointer<WorkspaceFrame> frame, WorkflowItem item)
{
    if (!frame) co_return;
    QPointer<ZidurezController> controller = frame->controller();
    MvDialogRoute::Builder builder = [controller, item](MvDialogRoute &route) -> QWidget * {
        auto *dialog = new MvDialog(QString());
        dialog->setObjectName(QStringLiteral("workflow-entry-dialog"));
        dialog->setTone(MvTone::violet);
        dialog->setMaxWidth(420);
        QPointer<MvDialog> shown(dialog);
        // Runs once directly and then on each controller change. A vanished controller is passed
        // on as null, which yields the unavailable text.
        const auto refresh = [shown, controller, item] {
            if (!shown) return;
            const WfaEntryFacts facts = wfaEntryFacts(controller.data(), item);
            shown->setTitle(facts.title);
            // The body is only made again when its text changed.
            if (shown->property("bodyText").toString() == facts.body && shown->body()) return;
            shown->setProperty("bodyText", facts.body);
            shown->setBodyText(facts.body);
        };
        refresh();
        // The dialog is the context object, so Qt drops the connection when the dialog is
        // destroyed.
        if (controller) QObject::connect(controller.data(), &ZidurezController::changed, dialog, refresh);
        QPointer<MvDialogRoute> routeRef(&route);
        auto *close = new MvButton(WorkflowActionTexts::tr("Close"));
        close->setObjectName(QStringLiteral("workflow-entry-close"));
        close->setVariant(MvButtonVariant::ghost);
        close->setOnPressed([routeRef] {
            if (routeRef) routeRef->pop();
        });
        dialog->setActions({close});
        return dialog;
    };
    QCoro::Task<std::optional<bool>> shown = showMvDialog<bool>(frame, builder);
    co_await std::move(shown);
}

// ---- the Flow link --------------------------------------------------------------------------------

bool workflowLinkEnabled(const ZidurezController &controller)
{
    // A task window's mirror answers canMutateWorkflow from its "workflow" capability.
    return workflowChangeable(controller);
}

QCoro::Task<bool> toggleWorkflowLink(QPointer<QWidget> context, QPointer<ZidurezController> controller, WorkflowRef ref)
{
    // False means either that nothing was attempted or that the write failed; only the second case
    // shows a toast.
    if (!controller || !workflowLinkEnabled(*controller)) co_return false;
    // The direction is read from the Flow at the time of the call, not passed in, so a caller with
    // an outdated view still toggles the actual state.
    const bool remove = wfaInFlow(*controller, ref);
    WorkflowChange change;
    // The two actions fill different fields: a removal uses the list, while an addition uses the
    // single item with position 0.
    if (remove) {
        change.items = {ref};
    } else {
        change.item = ref;
        change.position = 0;
    }
    QCoro::Task<bool> write = controller->_workflowAction(remove ? QStringLiteral("remove") : QStringLiteral("add"), change);
    const bool ok = co_await std::move(write);
    // The context only decides whether a toast can be shown; the result is returned even if the
    // widget has gone.
    if (!ok && context && controller) wfaDangerToast(context, controller->workflowActionError(), wfaFlowUpdateFailed());
    co_return ok;
}

} // namespace zidurez
