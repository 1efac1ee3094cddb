#pragma once

#include "app/core/shared_completion.h"
#include "app/models/focus_filters.h"
#include "app/presentation/task_tools/workspace_tab_bar.h"
#include "app/state/workspace_tabs.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QWidget;

namespace zidurez {

class EntityTabLayer;
class RecentItems;
class TaskDocument;
class TabWorkspace;
class TaskItem;
class ZidurezController;

// Extra windows of the engine: view windows seeded with one entity and separate task windows. Null
// while the application runs without them.
class EntityWindows {
public:
    virtual ~EntityWindows() = default;
    // Whether the windows root gave this frame its open-window callback.
    virtual bool hasViewWindows() const = 0;
    // Whether a view window can be opened now (signed in, below the window limit, ...).
    virtual bool canOpenViewWindow() const = 0;
    // Opens a view window showing one entity; false when the manager refused.
    virtual QCoro::Task<bool> openViewWindow(WorkspaceTabKind kind, QString id, bool atMouse) = 0;
    // A separate task window with its own engine; false when refused or when it failed.
    virtual QCoro::Task<bool> openTaskWindow(QString taskId) = 0;
    // Opens a view window on one view of the home tab; false when refused.
    virtual QCoro::Task<bool> openPageWindow(int page);
    // No further view window may open: the layout holds as many as it can.
    virtual bool atWindowLimit() const { return false; }
};

// What the workspace frame tells its tabs.
class TabFrameHost {
public:
    virtual ~TabFrameHost() = default;
    virtual bool isMounted() const = 0;
    // Logical pixels; a width that is not a number counts as narrow.
    virtual double windowWidth() const = 0;
    // The canvas's inline group form holds typed, restored or submitting input.
    virtual bool inlineFormBusy() const = 0;
    // A dialog or sheet covers the workspace.
    virtual bool workspaceCovered() const = 0;
    // An extra view window rather than the main window.
    virtual bool isViewWindow() const = 0;
    // The active tab or the view state changed: lay out the view stack, the layer and the strip.
    virtual void rebuild() = 0;
    virtual RecentItems *recentItems() = 0;
    virtual EntityWindows *windows() = 0;
    // Flushes pending inline text saves before a tab leaves for another window.
    virtual QCoro::Task<> flushAutosavers() = 0;
};

// Whether an entity tab may close now. A new guard always agrees; the task detail and the document
// reader install their own test of work in progress that closing would lose.
struct EntityTabGuard {
    static bool _always() { return true; }
    std::function<bool()> canClose = _always;
    // What holds the tab is a draft that can no longer be saved (waiting cannot help): none, or
    // false, while the tab only waits for its changes to be stored.
    std::function<bool()> strandedDraft;
    bool holdsStrandedDraft() const { return strandedDraft && strandedDraft(); }
    // The screen holds typing that is not on the server yet (its editor, or the write queue, has
    // it), which the tab may let go of while its entity is there, but which would be lost with a
    // screen replaced because the entity left the workspace.
    std::function<bool()> unsentDraft;
    bool holdsUnsentDraft() const { return unsentDraft && unsentDraft(); }
    // Whether a screen whose entity left the workspace must stay: it still has typing to offer.
    bool keepsScreen() const { return (canClose && !canClose()) || holdsStrandedDraft() || holdsUnsentDraft(); }
};

// The view state of the frame that tab switching saves and restores: the current view and the
// focus board's fields.
struct WorkspaceViewState {
    int currentView = 0;
    // The view the home tab showed when it was last left.
    int homeView = 0;
    // Where the focus board's back action returns to.
    int focusReturnView = 0;
    std::optional<QString> focusGroupId;
    std::optional<QString> focusSprintId;
    QString focusQuery;
    QSet<QString> focusPeople;
    QSet<QString> focusTags;
    FocusDateScope focusDateScope = FocusDateScope::all;
    FocusWorkflowScope focusFlowScope = FocusWorkflowScope::all;
    // 0 Board, 1 List, 2 Calendar.
    int focusLayout = 0;
    QSet<QString> focusSelection;
    bool focusDrawerOpen = false;
};

// The focus board state of one tab while another tab is loaded.
struct ViewSnapshot {
    std::optional<QString> group;
    std::optional<QString> sprint;
    QString search;
    QSet<QString> people;
    QSet<QString> tags;
    FocusDateScope dateScope = FocusDateScope::all;
    FocusWorkflowScope flowScope = FocusWorkflowScope::all;
    int layout = 0;
};

// The workspace frame's tabs: opening tasks, documents and focus boards in the window, in a tab or
// in another window; switching tabs with the focus board state of each; the layer of task and
// document tabs; closing tabs through their guards; the tab keys. One per frame.
struct TabKeyContext;

class WorkspaceTabNavigator : public QObject {
    Q_OBJECT
public:
    static constexpr double kTabsMinWidth = 640;
    static constexpr int kFocusView = 2;

    // Over the engine's controller; the frame's usual constructor.
    WorkspaceTabNavigator(QWidget *frame, ZidurezController &controller, TabFrameHost &host,
                          std::shared_ptr<WorkspaceTabsStore> store);
    WorkspaceTabNavigator(QWidget *frame, TabWorkspace &workspace, TabFrameHost &host,
                          std::shared_ptr<WorkspaceTabsStore> store);
    ~WorkspaceTabNavigator() override;

    WorkspaceTabs &tabs() { return *m_tabs; }
    TabWorkspace &workspace() { return m_workspace; }
    WorkspaceViewState &view() { return m_view; }
    const WorkspaceViewState &view() const { return m_view; }
    int loadedTabUid() const { return m_loadedTabUid; }
    QSet<int> mountedEntityTabs() const { return m_mountedEntityTabs; }
    // The guard of a shown entity tab, null for a tab that has not been shown.
    EntityTabGuard *guard(int uid);
    bool hasSnapshot(int uid) const { return m_viewSnapshots.contains(uid); }
    // Window at least 640 wide now.
    bool tabsEnabled() const;

    // Follows the signed-in account: switches and restores its tabs, and replaces confirmed
    // temporary ids. Runs at creation and on every controller notification.
    void syncTabsAccount();
    bool tabEntityExists(WorkspaceTabKind kind, const QString &id) const;

    // ---- opening ---------------------------------------------------------------------------------
    // A click on a task or document: the keys held choose between the dialog, a tab, a new window
    // and the list's selection. `modifiers` are those of the click; without them the keyboard is asked.
    void clickTask(const TaskItem &task, std::function<void()> onSelect = {},
                   std::optional<Qt::KeyboardModifiers> modifiers = std::nullopt);
    void openTask(const TaskItem &task);
    void openTaskTab(const TaskItem &task);
    void openTaskWindow(const TaskItem &task);
    void clickDocument(const TaskDocument &document, std::optional<Qt::KeyboardModifiers> modifiers = std::nullopt);
    void showDocument(const TaskDocument &document);
    void openDocumentTab(const TaskDocument &document);
    void openFocus(const QString &groupId, std::optional<QString> sprint = std::nullopt, bool resetView = false);
    // Completes when the settings dialog closes.
    QCoro::Task<> openSettings(int initialSection = 0);
    // The settings section that reviews pending and uncertain actions.
    void reviewActions();
    std::optional<QString> taskTitleById(const QString &id) const;
    // For task menus: open in a tab (none below 640 wide) and open in its own window.
    std::function<void()> taskTabAction(const TaskItem &task);
    std::function<void()> taskWindowAction(const TaskItem &task);

    // ---- switching and closing -------------------------------------------------------------------
    void openTab(WorkspaceTabKind kind, const QString &id);
    void selectTab(int uid);
    void applyActiveTab();
    void requestCloseTab(int uid);
    void closeTab(int uid);
    // The window menu's close command: true when this frame took it (a non-home tab was active).
    bool closeActiveTabFromMenu();
    // A window may close when no inline form is busy and every tab guard agrees.
    bool canCloseWindow();
    void moveTabToWindow(int uid, bool atMouse = false);
    // Whether a view can open in a window of its own now, and opening it there.
    bool canOpenViewInWindow(int view) const;
    void openViewInWindow(int view);

    // ---- keys and widgets ------------------------------------------------------------------------
    // The tab shortcuts; true when the key was consumed.
    bool handleTabKey(const QKeyEvent &event);
    // Whether handleTabKey would take the key, without acting on it.
    bool takesTabKey(const QKeyEvent &event) const;
    WorkspaceTabBarItem tabBarItem(const WorkspaceTab &tab) const;
    QList<WorkspaceTabBarItem> tabBarItems() const;
    // The frame's tab bar, made on first use; refreshTabBar() gives it the tabs and the actions that
    // apply now (moving a tab to a new window only while view windows exist and the window is wide).
    WorkspaceTabBar *tabBar();
    void refreshTabBar();
    EntityTabLayer *entityLayer();

    // How a task is shown once the task detail is part of the application: as the body of a tab
    // (with the tab's close action and its guard, read only while the page is built) and in the
    // task dialog (with the open-in-tab action only while tabs are on). Without them the stand-in
    // pages are shown.
    using TaskTabPageFactory =
        std::function<QWidget *(QWidget *parent, const TaskItem &task, std::function<void()> close, EntityTabGuard *guard)>;
    using TaskDialogPresenter = std::function<void(const TaskItem &task, std::function<void(TaskItem)> openInTab)>;
    void setTaskPages(TaskTabPageFactory tabPage, TaskDialogPresenter dialog);
    const TaskTabPageFactory &taskTabPageFactory() const { return m_taskTabPage; }
    // The same for documents: the reader as a tab's body and in the document dialog.
    using DocumentTabPageFactory = std::function<QWidget *(QWidget *parent, const TaskDocument &document,
                                                           std::function<void()> close, EntityTabGuard *guard)>;
    using DocumentDialogPresenter =
        std::function<void(const TaskDocument &document, std::function<void(TaskDocument)> openInTab)>;
    void setDocumentPages(DocumentTabPageFactory tabPage, DocumentDialogPresenter dialog);
    const DocumentTabPageFactory &documentTabPageFactory() const { return m_documentTabPage; }

signals:
    // The layer's pages must follow the tabs (mounted set, active tab, controller lists).
    void layerChanged();

private:
    TabKeyContext tabKeyContext() const;
    static QCoro::Task<> restoreWhenRead(QPointer<WorkspaceTabNavigator> self, qint64 epoch,
                                         SharedCompletion<std::optional<QString>> pending);
    static QCoro::Task<> readSaved(QPointer<WorkspaceTabs> tabs, SharedCompletion<std::optional<QString>> done);
    static QCoro::Task<> taskWindowOrDialog(QPointer<WorkspaceTabNavigator> self, QString taskId);
    static QCoro::Task<> moveToWindow(QPointer<WorkspaceTabNavigator> self, int uid, WorkspaceTabKind kind,
                                      QString id, bool atMouse);
    void loadView(const WorkspaceTab &tab);
    ViewSnapshot defaultSnapshot(const WorkspaceTab &tab) const;
    void recordRecent(const QString &kind, const QString &id);
    void showTaskDialog(const TaskItem &task);
    // The stand-in dialog of a task or document, offering the tab from 640 wide.
    void showEntityDialogFor(const QString &name, const QString &title, const QString &body,
                             std::function<void(WorkspaceTabNavigator &)> openInTab);
    // A sprint and the default filters, search and layout of the focus board.
    void resetFocusBoard(const std::optional<QString> &sprint);
    void warnUnsaved(const EntityTabGuard *tabGuard);
    // Waits for a new window; when the window limit refused it, the user is told.
    static QCoro::Task<> openInNewWindow(QPointer<WorkspaceTabNavigator> self, QCoro::Task<bool> open);
    void openWindowFor(WorkspaceTabKind kind, const QString &id);
    const TaskItem *findTask(const QString &id) const;
    const TaskDocument *findDocument(const QString &id) const;

    QPointer<QWidget> m_frame;
    TabWorkspace &m_workspace;
    TabFrameHost &m_host;
    WorkspaceTabs *m_tabs;
    WorkspaceViewState m_view;
    int m_loadedTabUid = 0;
    QHash<int, ViewSnapshot> m_viewSnapshots;
    QSet<int> m_mountedEntityTabs;
    QHash<int, EntityTabGuard> m_tabGuards;
    std::optional<SharedCompletion<std::optional<QString>>> m_pendingRead;
    // The session epoch a restore waits on the pending read for, so notifications do not pile up
    // waiters.
    std::optional<qint64> m_restoreEpoch;
    QPointer<WorkspaceTabBar> m_bar;
    QPointer<EntityTabLayer> m_layer;
    TaskTabPageFactory m_taskTabPage;
    TaskDialogPresenter m_taskDialog;
    DocumentTabPageFactory m_documentTabPage;
    DocumentDialogPresenter m_documentDialog;
};

} // namespace zidurez
