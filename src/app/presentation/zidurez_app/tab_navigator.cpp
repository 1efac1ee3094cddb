/*
 * Keeps the workspace's tabs, the frame's view state and the entity pages, windows and dialogs in
 * step. Opening, selecting or closing a tab first changes the list in m_tabs; applyActiveTab then
 * swaps the matching state into m_view, emits layerChanged for the entity layer and rebuilds the
 * frame if it is mounted. Home and focus tabs share the one m_view, so loadView saves the outgoing
 * tab's state in m_viewSnapshots before filling in the next; task and document tabs leave that
 * state alone. m_loadedTabUid tells whose state m_view holds: 0 for home, -1 once that tab has
 * been closed. Work that has to wait runs in detached coroutines, which check their QPointer and
 * the host again after a suspension.
 */
#include "app/presentation/zidurez_app/tab_navigator.h"

#include "app/core/detach.h"
#include "app/presentation/settings/settings_screen.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/tab_layer.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/entity_open.h"
#include "app/state/recent_items.h"
#include "app/state/tab_shortcuts.h"
#include "app/models/structure.h"
#include "app/models/task_document.h"
#include "app/models/task_item.h"
#include "app/presentation/zidurez_app/tab_workspace.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_toast.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

#include <cmath>

namespace zidurez {

namespace {

// Settings section that reviews pending and uncertain actions.
constexpr int kReviewSection = 7;

// A dialog over the frame with a title, an optional plain-text body and its buttons: the stand-in
// for the task detail, the document reader and the settings screen while those are not part of
// the application. `openInTab`, when given, is offered as "Open in new tab".
QCoro::Task<> showEntityDialog(QPointer<QWidget> frame, QString objectName, QString title, QString body,
                               std::function<void()> openInTab) {
    // The arguments are taken by value because the coroutine outlives the call that started it.
    // The frame is a QPointer, so one that is already gone ends the coroutine before a dialog is
    // built.
    if (!frame)
        co_return;
    MvDialogRoute::Builder builder = [objectName, title, body, openInTab](MvDialogRoute &route) -> QWidget * {
        auto *dialog = new MvDialog(title);
        dialog->setObjectName(objectName);
        if (!body.isEmpty())
            dialog->setBodyText(body);
        QList<QWidget *> actions;
        // The button callbacks hold the route through a QPointer, so a press after the route was
        // destroyed finds null and skips the pop.
        QPointer<MvDialogRoute> routeRef(&route);
        // An empty openInTab means tabs are not on offer, and the dialog then gets just its Close
        // button.
        if (openInTab) {
            auto *widget = new MvButton(QCoreApplication::translate("WorkspaceTabs", "Open in new tab"));
            widget->setVariant(MvButtonVariant::secondary);
            widget->setOnPressed([routeRef, openInTab] {
                if (routeRef)
                    routeRef->pop();
                openInTab();
            });
            actions.append(widget);
        }
        auto *close = new MvButton(QCoreApplication::translate("WorkspaceTabs", "Close"));
        close->setObjectName(QStringLiteral("dialog-close"));
        close->setOnPressed([routeRef] {
            if (routeRef)
                routeRef->pop();
        });
        actions.append(close);
        dialog->setActions(actions);
        return dialog;
    };
    auto shown = showMvDialog<bool>(frame, builder);
    co_await std::move(shown);
}

} // namespace

// The frame is the QObject parent, so Qt deletes the navigator together with it. The last
// statement syncs once by hand, because a user who is already signed in may cause no further
// change signal.
WorkspaceTabNavigator::WorkspaceTabNavigator(QWidget *frame, TabWorkspace &workspace, TabFrameHost &host,
                                             std::shared_ptr<WorkspaceTabsStore> store)
    : QObject(frame), m_frame(frame), m_workspace(workspace), m_host(host),
      m_tabs(new WorkspaceTabs(std::move(store), this)) {
    connect(m_tabs, &WorkspaceTabs::changed, this, [this] {
        if (m_host.isMounted())
            m_host.rebuild();
    });
    // The account is synced before layerChanged goes out, so the layer's sync reads the tab list
    // of the current account and not the one of the account just left.
    connect(&m_workspace, &TabWorkspace::changed, this, [this] {
        syncTabsAccount();
        emit layerChanged();
    });
    syncTabsAccount();
}

WorkspaceTabNavigator::~WorkspaceTabNavigator() = default;

// A NaN width counts as too narrow, while a width of exactly kTabsMinWidth is enough. The answer
// follows the window's size, so callers ask again whenever they act and do not store it.
bool WorkspaceTabNavigator::tabsEnabled() const {
    const double width = m_host.windowWidth();
    return !std::isnan(width) && width >= kTabsMinWidth;
}

// Returns a pointer into m_tabGuards itself, or null for a tab without a guard. Use it before
// entries are added or removed; closeTab, for one, removes the entry.
EntityTabGuard *WorkspaceTabNavigator::guard(int uid) {
    auto it = m_tabGuards.find(uid);
    return it == m_tabGuards.end() ? nullptr : &it.value();
}

// ---- account --------------------------------------------------------------------------------------

void WorkspaceTabNavigator::syncTabsAccount() {
    // Without a user nothing is touched: the list and its account key stay, so the same user
    // coming back does not count as a switch.
    const std::optional<QString> user = m_workspace.userId();
    if (!user)
        return;
    const QString id = *user;
    if (m_tabs->accountKey() != id) {
        // The old account's list was written on its last change, so switching loses nothing. A
        // focus board of the old account's group must not stay on screen as the home tab's view.
        if (m_loadedTabUid != 0)
            loadView(m_tabs->home());
        // Home has to be loaded before this line, while m_tabs still describes the old account.
        // The containers cleared below are keyed by uid, and a leftover entry would be applied to
        // a tab of the new account that has the same uid.
        m_tabs->switchAccount(id);
        // Restoring has two halves. The saved text is read at once, and restoreWhenRead awaits
        // this completion later, when the workspace has content. Both sides hold a copy of the
        // same completion, so it works whichever of them gets there first.
        SharedCompletion<std::optional<QString>> pending;
        m_pendingRead = pending;
        detach(readSaved(QPointer<WorkspaceTabs>(m_tabs), pending));
        m_mountedEntityTabs.clear();
        m_tabGuards.clear();
        m_viewSnapshots.clear();
        m_loadedTabUid = 0;
        m_restoreEpoch.reset();
    }
    const qint64 epoch = m_workspace.sessionEpoch();
    // The saved tabs are checked with tabEntityExists, which finds no task, document or group in
    // an empty workspace. The restore therefore waits until the workspace is ready and at least
    // one of the three lists has an entry.
    if (!m_tabs->isRestored() && m_pendingRead && m_restoreEpoch != epoch && m_workspace.isReady() &&
        (!m_workspace.tasks().empty() || !m_workspace.groups().empty() || !m_workspace.documents().empty())) {
        // Marks this session epoch as having a restore under way, so further change signals in the
        // same epoch do not start a second one. It is set before the coroutine starts, because
        // that coroutine may reset it.
        m_restoreEpoch = epoch;
        detach(restoreWhenRead(QPointer<WorkspaceTabNavigator>(this), epoch, *m_pendingRead));
    }
    // An entity's id can be replaced while its tab is open. Passing the tabs' ids through
    // resolveId on each workspace change keeps lookups by id matching.
    if (m_tabs->isRestored())
        m_tabs->remapIds([this](const QString &entityId) { return m_workspace.resolveId(entityId); });
}

// Completes done even when the tabs are already gone, then with an empty optional. Otherwise a
// coroutine awaiting it would stay suspended.
QCoro::Task<> WorkspaceTabNavigator::readSaved(QPointer<WorkspaceTabs> tabs,
                                               SharedCompletion<std::optional<QString>> done) {
    std::optional<QString> text;
    if (tabs) {
        auto read = tabs->readSaved();
        text = co_await std::move(read);
    }
    done.complete(text);
}

QCoro::Task<> WorkspaceTabNavigator::restoreWhenRead(QPointer<WorkspaceTabNavigator> self, qint64 epoch,
                                                     SharedCompletion<std::optional<QString>> pending) {
    const std::optional<QString> text = co_await pending;
    if (!self)
        co_return;
    // The session may have moved on during the wait. The mark is cleared only if it is still this
    // coroutine's own: if epoch 3 waits and a sync has meanwhile marked epoch 4, the late epoch 3
    // run leaves the 4 in place.
    if (!self->m_host.isMounted() || epoch != self->m_workspace.sessionEpoch() || self->m_tabs->isRestored()) {
        // A frame not yet (or no longer) on screen restores at a later notification instead.
        if (self->m_restoreEpoch == epoch)
            self->m_restoreEpoch.reset();
        co_return;
    }
    WorkspaceTabNavigator *nav = self;
    nav->m_tabs->restore(text, [nav](WorkspaceTabKind kind, const QString &id) { return nav->tabEntityExists(kind, id); });
    // The restored list may have another active tab than the one on screen, so its view is loaded
    // and the layer told.
    nav->applyActiveTab();
}

bool WorkspaceTabNavigator::tabEntityExists(WorkspaceTabKind kind, const QString &id) const {
    switch (kind) {
    case WorkspaceTabKind::home:
        return true;
    case WorkspaceTabKind::task:
        return findTask(id) != nullptr;
    case WorkspaceTabKind::document:
        return findDocument(id) != nullptr;
    case WorkspaceTabKind::focus:
        for (const TaskGroup &group : m_workspace.groups()) {
            if (group.id() == id)
                return true;
        }
        return false;
    }
    return false;
}

// Compares ids exactly and does not call resolveId. Null means the workspace holds no such task
// now, which callers treat as an ordinary case.
const TaskItem *WorkspaceTabNavigator::findTask(const QString &id) const {
    for (const TaskItem &task : m_workspace.tasks()) {
        if (task.id() == id)
            return &task;
    }
    return nullptr;
}

const TaskDocument *WorkspaceTabNavigator::findDocument(const QString &id) const {
    for (const TaskDocument &document : m_workspace.documents()) {
        if (document.id() == id)
            return &document;
    }
    return nullptr;
}

// ---- opening --------------------------------------------------------------------------------------

void WorkspaceTabNavigator::recordRecent(const QString &kind, const QString &id) {
    // A host may have no recent list; opening then goes on without a record.
    if (RecentItems *recent = m_host.recentItems())
        recent->add(kind, id);
}

// Modifiers passed in win over the keyboard's present state, which is queried only when none are
// given. The callbacks hold a copy of the task, so they do not depend on the caller's reference.
// Whether the tab action opens a tab or falls back to the dialog is decided when it runs.
void WorkspaceTabNavigator::clickTask(const TaskItem &task, std::function<void()> onSelect,
                                      std::optional<Qt::KeyboardModifiers> modifiers) {
    const TaskItem copy = task;
    dispatchEntityOpen(modifiers.value_or(QGuiApplication::queryKeyboardModifiers()), [this, copy] { openTask(copy); }, [this, copy] { openTaskWindow(copy); },
                       [this, copy] {
                           if (tabsEnabled())
                               openTaskTab(copy);
                           else
                               openTask(copy);
                       },
                       onSelect);
}

void WorkspaceTabNavigator::openTask(const TaskItem &task) {
    recordRecent(QStringLiteral("task"), task.id());
    showTaskDialog(task);
}

void WorkspaceTabNavigator::setTaskPages(TaskTabPageFactory tabPage, TaskDialogPresenter dialog) {
    m_taskTabPage = std::move(tabPage);
    m_taskDialog = std::move(dialog);
}

void WorkspaceTabNavigator::showTaskDialog(const TaskItem &task) {
    const TaskItem copy = task;
    // A presenter set through setTaskPages replaces the built-in dialog. It gets an empty
    // openInTab when the window is too narrow for tabs, and can tell from this that there is no
    // tab to offer.
    if (m_taskDialog) {
        std::function<void(TaskItem)> openInTab;
        if (tabsEnabled()) {
            QPointer<WorkspaceTabNavigator> self(this);
            openInTab = [self](TaskItem target) {
                if (self) self->openTaskTab(target);
            };
        }
        m_taskDialog(copy, std::move(openInTab));
        return;
    }
    showEntityDialogFor(QStringLiteral("task-dialog"), task.title(), task.description().value_or(QString()),
                        [copy](WorkspaceTabNavigator &nav) { nav.openTaskTab(copy); });
}

// The action takes the navigator as an argument instead of capturing it. The wrapper made here
// checks the QPointer first, so a dialog that outlives the navigator does nothing when its tab
// button is pressed.
void WorkspaceTabNavigator::showEntityDialogFor(const QString &name, const QString &title, const QString &body,
                                                std::function<void(WorkspaceTabNavigator &)> openInTab) {
    std::function<void()> inTab;
    if (tabsEnabled()) {
        QPointer<WorkspaceTabNavigator> self(this);
        inTab = [self, openInTab] {
            if (self)
                openInTab(*self);
        };
    }
    detach(showEntityDialog(m_frame, name, title, body, inTab));
}

// The recent list gets the id the task came with, while the tab is opened under the resolved one.
void WorkspaceTabNavigator::openTaskTab(const TaskItem &task) {
    recordRecent(QStringLiteral("task"), task.id());
    openTab(WorkspaceTabKind::task, m_workspace.resolveId(task.id()));
}

// With view windows the task goes through openWindowFor, where a refusal at most shows a toast.
// Without them the coroutine tries a task window and falls back to the dialog.
void WorkspaceTabNavigator::openTaskWindow(const TaskItem &task) {
    EntityWindows *windows = m_host.windows();
    if (windows && windows->hasViewWindows()) {
        openWindowFor(WorkspaceTabKind::task, m_workspace.resolveId(task.id()));
        return;
    }
    detach(taskWindowOrDialog(QPointer<WorkspaceTabNavigator>(this), task.id()));
}

QCoro::Task<> WorkspaceTabNavigator::taskWindowOrDialog(QPointer<WorkspaceTabNavigator> self, QString taskId) {
    bool opened = false;
    if (EntityWindows *windows = self->m_host.windows()) {
        auto open = windows->openTaskWindow(taskId);
        opened = co_await std::move(open);
    }
    // Without an EntityWindows object opened is still false here, so the dialog appears. The
    // navigator and the host are checked after the wait, since either may have gone in the
    // meantime.
    if (opened || !self || !self->m_host.isMounted())
        co_return;
    // The dialog shows the task as it is now; a task that went meanwhile opens nothing.
    if (const TaskItem *task = self->findTask(taskId))
        self->openTask(*task);
}

// The false is the atMouse argument, which moveTabToWindow sets to true for a tab that is dragged
// out. The opening is started here, and openInNewWindow awaits its result.
void WorkspaceTabNavigator::openWindowFor(WorkspaceTabKind kind, const QString &id) {
    EntityWindows *windows = m_host.windows();
    if (!windows)
        return;
    auto open = windows->openViewWindow(kind, id, false);
    detach(openInNewWindow(QPointer<WorkspaceTabNavigator>(this), std::move(open)));
}

// Needs tabs, view windows and a view from the set. View 3 passes the last test, for example,
// while view 2 is refused however wide the window is.
bool WorkspaceTabNavigator::canOpenViewInWindow(int view) const {
    static const QSet<int> windowViews = {0, 1, 3, 4, 5, 6, 7, 8, 9};
    EntityWindows *windows = m_host.windows();
    return tabsEnabled() && windows && windows->hasViewWindows() && windowViews.contains(view);
}

// This test also guarantees that m_host.windows() is not null for the call below.
void WorkspaceTabNavigator::openViewInWindow(int view) {
    if (!canOpenViewInWindow(view))
        return;
    auto open = m_host.windows()->openPageWindow(view);
    detach(openInNewWindow(QPointer<WorkspaceTabNavigator>(this), std::move(open)));
}

QCoro::Task<> WorkspaceTabNavigator::openInNewWindow(QPointer<WorkspaceTabNavigator> self, QCoro::Task<bool> open) {
    const bool opened = co_await std::move(open);
    if (opened || !self || !self->m_host.isMounted() || !self->m_frame)
        co_return;
    // Other refusals (signed out, the layout still loading) pass silently.
    EntityWindows *windows = self->m_host.windows();
    if (windows && windows->atWindowLimit())
        MvToast::show(self->m_frame, QCoreApplication::translate("WorkspaceTabs", "You can't open more windows."));
}

// Opens nothing and reports false, which openInNewWindow handles like any other refusal.
QCoro::Task<bool> EntityWindows::openPageWindow(int) { co_return false; }

void WorkspaceTabNavigator::clickDocument(const TaskDocument &document,
                                          std::optional<Qt::KeyboardModifiers> modifiers) {
    const TaskDocument copy = document;
    EntityWindows *windows = m_host.windows();
    // Stays empty when there are no view windows or the document's creation is still pending;
    // unlike a task, a document has no dialog fallback in its window action. The id is resolved
    // when the action runs, so an id replaced after the click is still followed.
    std::function<void()> window;
    if (windows && windows->hasViewWindows() && !m_workspace.isCreatePending(document.id()))
        window = [this, copy] { openWindowFor(WorkspaceTabKind::document, m_workspace.resolveId(copy.id())); };
    dispatchEntityOpen(modifiers.value_or(QGuiApplication::queryKeyboardModifiers()),
                       [this, copy] { showDocument(copy); }, window,
                       [this, copy] {
                           if (tabsEnabled())
                               openDocumentTab(copy);
                           else
                               showDocument(copy);
                       });
}

void WorkspaceTabNavigator::setDocumentPages(DocumentTabPageFactory tabPage, DocumentDialogPresenter dialog) {
    m_documentTabPage = std::move(tabPage);
    m_documentDialog = std::move(dialog);
}

void WorkspaceTabNavigator::showDocument(const TaskDocument &document) {
    recordRecent(QStringLiteral("document"), document.id());
    const TaskDocument copy = document;
    // Works as in showTaskDialog: the presenter comes first if one is set. The built-in dialog
    // gets an empty body, so it shows the title and the buttons alone.
    if (m_documentDialog) {
        std::function<void(TaskDocument)> openInTab;
        if (tabsEnabled()) {
            QPointer<WorkspaceTabNavigator> self(this);
            openInTab = [self](TaskDocument target) {
                if (self) self->openDocumentTab(target);
            };
        }
        m_documentDialog(copy, std::move(openInTab));
        return;
    }
    showEntityDialogFor(QStringLiteral("document-dialog"), document.title(), QString(),
                        [copy](WorkspaceTabNavigator &nav) { nav.openDocumentTab(copy); });
}

void WorkspaceTabNavigator::openDocumentTab(const TaskDocument &document) {
    recordRecent(QStringLiteral("document"), document.id());
    openTab(WorkspaceTabKind::document, m_workspace.resolveId(document.id()));
}

void WorkspaceTabNavigator::openFocus(const QString &groupId, std::optional<QString> sprint, bool resetView) {
    recordRecent(QStringLiteral("group"), groupId);
    if (m_host.inlineFormBusy())
        return;
    if (tabsEnabled()) {
        openTab(WorkspaceTabKind::focus, groupId);
        // The reset has to follow openTab, which may just have loaded the tab's saved filters into
        // m_view. The selection is cleared here as well, because loadView does not run when this
        // tab is already the loaded one. openTab rebuilt the frame before the reset, hence the
        // second rebuild.
        if (resetView) {
            resetFocusBoard(sprint);
            m_view.focusSelection.clear();
            m_host.rebuild();
        }
        return;
    }
    // Without tabs the board takes over the current view, and no snapshot is written. The return
    // view must be noted before currentView is overwritten.
    m_view.focusGroupId = groupId;
    resetFocusBoard(sprint);
    // From another group's board the back action keeps returning where it did before.
    if (m_view.currentView != kFocusView)
        m_view.focusReturnView = m_view.currentView;
    m_view.currentView = kFocusView;
    m_host.rebuild();
}

// Sets the sprint and puts search, people, tags, scopes and layout back to their defaults. Group,
// selection and drawer are left to the caller.
void WorkspaceTabNavigator::resetFocusBoard(const std::optional<QString> &sprint) {
    m_view.focusSprintId = sprint;
    m_view.focusQuery.clear();
    m_view.focusPeople.clear();
    m_view.focusTags.clear();
    m_view.focusDateScope = FocusDateScope::all;
    m_view.focusFlowScope = FocusWorkflowScope::all;
    m_view.focusLayout = 0;
}

QCoro::Task<> WorkspaceTabNavigator::openSettings(int initialSection) {
    // The frame's controller and demo flag; a navigator outside a frame uses its engine's.
    ZidurezController *controller = nullptr;
    bool demo = false;
    AppContext *context = AppContext::of(m_frame.data());
    if (auto *frame = qobject_cast<WorkspaceFrame *>(m_frame.data())) {
        controller = frame->controller();
        demo = frame->demo();
        // The frame's own context replaces the one found through AppContext::of only when it
        // exists. If neither a frame nor a context is found, the settings open with a null
        // controller and demo false.
        if (frame->context()) context = frame->context();
    } else if (context) {
        controller = context->controller();
        demo = context->demo();
    }
    auto shown = showSettingsScreen(m_frame, controller, demo, initialSection, context);
    co_await std::move(shown);
}

void WorkspaceTabNavigator::reviewActions() { detach(openSettings(kReviewSection)); }

std::optional<QString> WorkspaceTabNavigator::taskTitleById(const QString &id) const {
    if (const TaskItem *task = findTask(id))
        return task->title();
    return std::nullopt;
}

// An empty function tells the caller that tabs are off, so it can leave the entry out.
// taskWindowAction has no such case, because openTaskWindow can fall back to the dialog.
std::function<void()> WorkspaceTabNavigator::taskTabAction(const TaskItem &task) {
    if (!tabsEnabled())
        return {};
    QPointer<WorkspaceTabNavigator> self(this);
    const TaskItem copy = task;
    return [self, copy] {
        if (self)
            self->openTaskTab(copy);
    };
}

std::function<void()> WorkspaceTabNavigator::taskWindowAction(const TaskItem &task) {
    QPointer<WorkspaceTabNavigator> self(this);
    const TaskItem copy = task;
    return [self, copy] {
        if (self)
            self->openTaskWindow(copy);
    };
}

// ---- switching and closing ----------------------------------------------------------------------

void WorkspaceTabNavigator::openTab(WorkspaceTabKind kind, const QString &id) {
    // An inline form in use blocks the switch before the list or the view changes. applyActiveTab
    // does not test for this itself, so its callers must.
    if (m_host.inlineFormBusy())
        return;
    m_tabs->open(kind, id);
    applyActiveTab();
}

void WorkspaceTabNavigator::selectTab(int uid) {
    if (m_host.inlineFormBusy())
        return;
    m_tabs->activate(uid);
    applyActiveTab();
}

// Call this after a change of the active tab; m_tabs alone moves neither view nor layer. Say focus
// tab 3 is loaded and task tab 5 becomes active: nothing is loaded and m_loadedTabUid stays 3.
// Going back to 3 then finds its uid already loaded and keeps the board as it was, selection
// included.
void WorkspaceTabNavigator::applyActiveTab() {
    const WorkspaceTab active = m_tabs->active();
    std::optional<WorkspaceTab> load;
    if (active.isEntity()) {
        m_mountedEntityTabs.insert(active.uid);
        // An existing guard is kept, since replacing it on each activation would drop the canClose
        // callback set on it.
        if (!m_tabGuards.contains(active.uid))
            m_tabGuards.insert(active.uid, EntityTabGuard{});
        // The view stack under the layer keeps what it shows, unless its tab was closed.
        if (m_loadedTabUid == -1)
            load = m_tabs->home();
    } else if (active.uid != m_loadedTabUid) {
        load = active;
    }
    if (load)
        loadView(*load);
    emit layerChanged();
    if (m_host.isMounted())
        m_host.rebuild();
}

// Used for a tab without a saved snapshot: a focus tab starts on its own group with default
// filters, home without a group.
ViewSnapshot WorkspaceTabNavigator::defaultSnapshot(const WorkspaceTab &tab) const {
    ViewSnapshot snapshot;
    if (!tab.isHome())
        snapshot.group = tab.entityId;
    return snapshot;
}

void WorkspaceTabNavigator::loadView(const WorkspaceTab &tab) {
    // A value of -1 means the loaded tab was closed. Saving is skipped then, as it would bring
    // back the snapshot closeTab has just removed.
    if (m_loadedTabUid >= 0) {
        // ViewSnapshot has no field for the current view. Home is the one tab whose view varies,
        // so its view is remembered in homeView and put back below.
        if (m_loadedTabUid == 0)
            m_view.homeView = m_view.currentView;
        m_viewSnapshots.insert(m_loadedTabUid,
                               ViewSnapshot{m_view.focusGroupId, m_view.focusSprintId, m_view.focusQuery,
                                            m_view.focusPeople, m_view.focusTags, m_view.focusDateScope,
                                            m_view.focusFlowScope, m_view.focusLayout});
    }
    const ViewSnapshot snapshot = m_viewSnapshots.value(tab.uid, defaultSnapshot(tab));
    // A saved snapshot may have no group. A focus tab then falls back to its entity id, so its
    // board has a group to show; home stays without one.
    m_view.focusGroupId = snapshot.group ? snapshot.group
                                         : (tab.isHome() ? std::nullopt : std::optional<QString>(tab.entityId));
    m_view.focusSprintId = snapshot.sprint;
    m_view.focusQuery = snapshot.search;
    m_view.focusPeople = snapshot.people;
    m_view.focusTags = snapshot.tags;
    m_view.focusDateScope = snapshot.dateScope;
    m_view.focusFlowScope = snapshot.flowScope;
    m_view.focusLayout = snapshot.layout;
    // Selection and drawer are not part of a snapshot. Without this reset, items selected on one
    // group's board would still be selected on the next.
    m_view.focusSelection.clear();
    m_view.focusDrawerOpen = false;
    if (tab.isHome()) {
        m_view.currentView = m_view.homeView;
    } else {
        m_view.currentView = kFocusView;
        m_view.focusReturnView = m_view.homeView;
    }
    // Set last, because the saving step above needs the uid of the outgoing tab.
    m_loadedTabUid = tab.uid;
}

// A null guard gives the message about waiting, which also serves when an inline form and not the
// tab is what blocks.
void WorkspaceTabNavigator::warnUnsaved(const EntityTabGuard *tabGuard) {
    MvToastOptions options;
    options.tone = MvTone::warning;
    MvToast::show(m_frame,
                  tabGuard && tabGuard->holdsStrandedDraft()
                      ? QCoreApplication::translate("WorkspaceTabs", "This draft can no longer be saved. Copy it or discard it before closing the tab.")
                      : QCoreApplication::translate("WorkspaceTabs", "Wait for your changes to finish saving."),
                  options);
}

void WorkspaceTabNavigator::requestCloseTab(int uid) {
    if (m_host.inlineFormBusy())
        return;
    // A guard without a canClose callback has no objection. This is where the guard is asked;
    // closeTab closes without asking.
    if (EntityTabGuard *tabGuard = guard(uid); tabGuard && tabGuard->canClose && !tabGuard->canClose()) {
        warnUnsaved(tabGuard);
        return;
    }
    closeTab(uid);
}

void WorkspaceTabNavigator::closeTab(int uid) {
    // If the list refuses, for instance because the uid is unknown to it, the state kept for the
    // tab must stay too.
    if (!m_tabs->close(uid))
        return;
    m_mountedEntityTabs.remove(uid);
    m_tabGuards.remove(uid);
    m_viewSnapshots.remove(uid);
    // Say focus tab 3 is loaded and gets closed, and task tab 5 becomes active. The -1 makes
    // applyActiveTab load home beneath the layer, so the closed group's board does not remain
    // there, and m_loadedTabUid ends at 0.
    if (m_loadedTabUid == uid)
        m_loadedTabUid = -1;
    applyActiveTab();
}

// True means the menu command was used up by the tab, even if an unsaved draft kept it open. On
// false the caller may apply the command to something else, such as the window.
bool WorkspaceTabNavigator::closeActiveTabFromMenu() {
    if (!m_host.isMounted() || !tabsEnabled() || m_tabs->active().isHome())
        return false;
    requestCloseTab(m_tabs->activeUid());
    return true;
}

bool WorkspaceTabNavigator::canCloseWindow() {
    bool allowed = !m_host.inlineFormBusy();
    bool stranded = false;
    // The loop does not stop at the first objection, because a stranded draft in a later tab
    // changes the message. With one tab still saving and another stranded, the stranded text is
    // shown.
    for (auto it = m_tabGuards.cbegin(); it != m_tabGuards.cend(); ++it) {
        if (!it->canClose || it->canClose()) continue;
        allowed = false;
        stranded = stranded || it->holdsStrandedDraft();
    }
    if (!allowed) {
        MvToastOptions options;
        options.tone = MvTone::warning;
        // A draft that can no longer be saved is named first: waiting would never let the window go.
        MvToast::show(m_frame,
                      stranded ? QCoreApplication::translate("WorkspaceTabs", "A draft can no longer be saved. Copy it or discard it before closing the window.")
                               : QCoreApplication::translate("WorkspaceTabs", "Wait for your changes to finish saving before closing the window."),
                      options);
    }
    return allowed;
}

// Checks everything that can be known at once, then leaves the move to the coroutine. The tab is
// held as a value, so its kind and id do not depend on the list afterwards.
void WorkspaceTabNavigator::moveTabToWindow(int uid, bool atMouse) {
    const std::optional<WorkspaceTab> tab = m_tabs->byUid(uid);
    if (!tab || tab->isHome())
        return;
    EntityTabGuard *tabGuard = guard(uid);
    if (m_host.inlineFormBusy() || (tabGuard && tabGuard->canClose && !tabGuard->canClose())) {
        warnUnsaved(tabGuard);
        return;
    }
    EntityWindows *windows = m_host.windows();
    if (!windows || !windows->canOpenViewWindow())
        return;
    detach(moveToWindow(QPointer<WorkspaceTabNavigator>(this), uid, tab->kind,
                        m_workspace.resolveId(tab->entityId), atMouse));
}

QCoro::Task<> WorkspaceTabNavigator::moveToWindow(QPointer<WorkspaceTabNavigator> self, int uid,
                                                  WorkspaceTabKind kind, QString id, bool atMouse) {
    // Pending edits are flushed before the window is opened, so the entity is not shown there
    // while changes made here are still waiting to be saved.
    auto flushed = self->m_host.flushAutosavers();
    co_await std::move(flushed);
    if (!self || !self->m_host.isMounted())
        co_return;
    // Fetched after the flush and not carried over from moveTabToWindow, since the host may have
    // changed during the wait.
    EntityWindows *windows = self->m_host.windows();
    if (!windows)
        co_return;
    auto open = windows->openViewWindow(kind, id, atMouse);
    const bool opened = co_await std::move(open);
    // A refused window leaves the tab where it is. The uid is looked up again because the user may
    // have closed the tab while the window was opening.
    if (opened && self && self->m_host.isMounted() && self->m_tabs->byUid(uid))
        self->closeTab(uid);
}

// ---- keys and widgets -----------------------------------------------------------------------------

bool WorkspaceTabNavigator::takesTabKey(const QKeyEvent &event) const {
    // Uses the same decision as handleTabKey but carries nothing out, so both agree on which keys
    // belong to the tabs. A key that is taken without any effect counts as well.
    return decideTabKey(event, tabKeyContext()).action != TabKeyAction::notHandled;
}

TabKeyContext WorkspaceTabNavigator::tabKeyContext() const {
    TabKeyContext context;
    context.mounted = m_host.isMounted();
    context.windowWidth = m_host.windowWidth();
    context.tabCount = m_tabs->count();
    context.covered = m_host.workspaceCovered();
    context.homeActive = m_tabs->active().isHome();
    context.viewWindow = m_host.isViewWindow();
    context.inlineFormBusy = m_host.inlineFormBusy();
    return context;
}

bool WorkspaceTabNavigator::handleTabKey(const QKeyEvent &event) {
    const TabKeyDecision decision = decideTabKey(event, tabKeyContext());
    switch (decision.action) {
    case TabKeyAction::notHandled:
        return false;
    case TabKeyAction::handled:
        return true;
    // Returns directly because closeTab runs applyActiveTab itself, and a refused close changes
    // nothing. The cases below change just the list in m_tabs, so they break out to the shared
    // call.
    case TabKeyAction::closeActive:
        requestCloseTab(m_tabs->activeUid());
        return true;
    case TabKeyAction::cycleForward:
        m_tabs->cycle(1);
        break;
    case TabKeyAction::cycleBackward:
        m_tabs->cycle(-1);
        break;
    case TabKeyAction::activateIndex:
        m_tabs->activateIndex(decision.index);
        break;
    case TabKeyAction::activateLast:
        m_tabs->activateLast();
        break;
    }
    applyActiveTab();
    return true;
}

// An entity that cannot be found keeps its place in the bar under the label "Unavailable", so the
// tab can still be selected or closed.
WorkspaceTabBarItem WorkspaceTabNavigator::tabBarItem(const WorkspaceTab &tab) const {
    const QString unavailable = QCoreApplication::translate("WorkspaceTabs", "Unavailable");
    switch (tab.kind) {
    case WorkspaceTabKind::home:
        return {tab.uid, QCoreApplication::translate("WorkspaceTabs", "Home"), TabBarIcon::home, false};
    case WorkspaceTabKind::task: {
        const TaskItem *task = findTask(tab.entityId);
        return {tab.uid, task ? task->title() : unavailable, TabBarIcon::task, true};
    }
    case WorkspaceTabKind::document: {
        const TaskDocument *document = findDocument(m_workspace.resolveId(tab.entityId));
        return {tab.uid, document ? document->title() : unavailable, TabBarIcon::document, true};
    }
    case WorkspaceTabKind::focus:
        for (const TaskGroup &group : m_workspace.groups()) {
            if (group.id() == tab.entityId)
                return {tab.uid, group.title(), TabBarIcon::group, true};
        }
        return {tab.uid, unavailable, TabBarIcon::group, true};
    }
    return {};
}

QList<WorkspaceTabBarItem> WorkspaceTabNavigator::tabBarItems() const {
    QList<WorkspaceTabBarItem> items;
    for (const WorkspaceTab &tab : m_tabs->tabs())
        items.append(tabBarItem(tab));
    return items;
}

WorkspaceTabBar *WorkspaceTabNavigator::tabBar() {
    // The bar is made on first use and filled once by hand, as earlier change signals found no
    // bar. It is the context object of both connections, so Qt drops them when it is destroyed.
    if (!m_bar) {
        m_bar = new WorkspaceTabBar(m_frame);
        QPointer<WorkspaceTabNavigator> self(this);
        const auto refresh = [self] {
            if (self)
                self->refreshTabBar();
        };
        connect(m_tabs, &WorkspaceTabs::changed, m_bar.data(), refresh);
        connect(&m_workspace, &TabWorkspace::changed, m_bar.data(), refresh);
        refreshTabBar();
    }
    return m_bar;
}

void WorkspaceTabNavigator::refreshTabBar() {
    if (!m_bar)
        return;
    QPointer<WorkspaceTabNavigator> self(this);
    WorkspaceTabBar::Actions actions;
    actions.onSelect = [self](int uid) {
        if (self)
            self->selectTab(uid);
    };
    actions.onClose = [self](int uid) {
        if (self)
            self->requestCloseTab(uid);
    };
    // Reordering leaves the active tab as it is, so no applyActiveTab follows.
    actions.onReorder = [self](int from, int to) {
        if (self)
            self->m_tabs->reorder(from, to);
    };
    EntityWindows *windows = m_host.windows();
    // Tested at each refresh, since the width and the host's windows can change. When the test
    // fails both window actions stay empty. They differ in atMouse: true for a tab dragged out,
    // false for the command.
    if (tabsEnabled() && windows && windows->hasViewWindows()) {
        actions.onDetach = [self](int uid) {
            if (self)
                self->moveTabToWindow(uid, true);
        };
        actions.onOpenInWindow = [self](int uid) {
            if (self)
                self->moveTabToWindow(uid, false);
        };
    }
    m_bar->setActions(std::move(actions));
    m_bar->setItems(tabBarItems(), m_tabs->activeUid());
}

// Made on first use like the bar. The direct sync makes up for any layerChanged emitted before the
// layer was connected.
EntityTabLayer *WorkspaceTabNavigator::entityLayer() {
    if (!m_layer) {
        m_layer = new EntityTabLayer(*this, m_frame);
        connect(this, &WorkspaceTabNavigator::layerChanged, m_layer.data(), &EntityTabLayer::sync);
        m_layer->sync();
    }
    return m_layer;
}

} // namespace zidurez
