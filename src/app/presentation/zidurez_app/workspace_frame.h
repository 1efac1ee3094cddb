#pragma once

// The workspace frame: what a window shows once the user is signed in. It lays out the strip of
// tabs, the page of the current view under the translucent top bar, the compact navigation of narrow
// windows, the floating buttons and the layer of task and document tabs, and carries out the actions
// the host hands in. The pages of the views belong to their own screens; a view whose screen is not
// part of the application yet shows an empty page with its title.

#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/floating_buttons.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/ui/mv_motion.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zidurez {

class AppContext;
class CompactOverlay;
class FrameWindow;
class MvFlag;
class MvNumber;
class ExternalActions;
class SharedTimerShare;
class TimerWidgetBridge;
class TopOverlay;
class ViewStack;
class ZidurezController;

// What the new-task form opens with: a title, a status and where the task goes. What is not given
// is left to the form (no group, no sprint).
struct NewTaskPreset {
    std::optional<QString> title;
    QString status = QStringLiteral("pending");
    std::optional<QString> customStatusId;
    std::optional<QString> groupId;
    std::optional<QString> sprintId;
};

class WorkspaceFrame : public QWidget, public TabFrameHost {
    Q_OBJECT
public:
    static constexpr double kWide = 1024;
    static constexpr double kTabsWide = 640;
    static constexpr double kCompactReserve = 90;
    // Between the floating buttons and the content that keeps their side free.
    static constexpr double kFloatingGap = 8;

    WorkspaceFrame(AppContext *context, ZidurezController *controller, bool demo, QWidget *parent = nullptr);
    ~WorkspaceFrame() override;

    ZidurezController *controller() const;
    AppContext *context() const { return m_context; }
    bool demo() const { return m_demo; }

    // ---- view state (kept by the tabs, which save and restore it per tab)
    WorkspaceTabNavigator &tabs() { return *m_nav; }
    int currentView() const { return m_nav->view().currentView; }
    // Switches the view (and forgets the focus board's search text); rebuilds.
    void setCurrentView(int view);
    const std::optional<QString> &focusGroupId() const { return m_nav->view().focusGroupId; }
    const std::optional<QString> &focusSprintId() const { return m_nav->view().focusSprintId; }
    void setFocusSelection(std::optional<QString> groupId, std::optional<QString> sprintId);
    const QString &focusQuery() const { return m_nav->view().focusQuery; }
    bool inlineFormBusy() const override { return m_inlineFormBusy; }
    void setInlineFormBusy(bool busy);

    // ---- measures (of the last build)
    bool wide() const { return width() >= kWide; }
    // At least 640 wide.
    bool tabsEnabled() const { return width() >= kTabsWide; }
    // At least 640 wide, two tabs or more, zen mode off.
    bool tabBarVisible() const;
    // Zen mode is in force: it is on, the Flow view is current and no task or document tab is active.
    bool zenActive() const;
    // The Flow's zen mode, off with every new frame and never stored; the Flow toolbar turns it on.
    bool zenMode() const { return m_zenMode; }
    void setZenMode(bool on);
    void exitZen() { setZenMode(false); }
    // What Escape does first in zen mode: clears the Flow's selection and answers whether there was
    // one. The Flow screen sets it.
    void setZenSelectionClearer(std::function<bool()> clear) { m_zenClearSelection = std::move(clear); }
    // A task or document tab is shown (tabs-wide only).
    bool entityTabShown() const { return m_entityShown; }
    double topBarHeight() const { return m_topBarHeight; }
    double bottomReserve() const { return m_bottomReserve; }
    double pageBottomInset() const { return m_pageBottomInset; }
    // The window this frame lives in; null in single-window mode.
    FrameWindow *frameWindow() const { return m_window; }
    // Tabs and views can move to new windows: a window that can open them, at least 640 wide.
    bool windowsEnabled() const;
    // Of several windows only the key window takes the keyboard shortcuts.
    bool isKeyWindow() const;
    // The title and view the window reports.
    QString windowTitleText() const;
    std::optional<int> reportedPage() const;

    // ---- window guards
    // The window may close: no inline form is busy and every tab agrees; else a warning toast.
    bool canCloseWindow();
    // The window menu's close command: true when it closed a tab rather than the window.
    bool closeActiveTabFromMenu();

    // ---- floating buttons
    FloatingButtons *floatingButtons() const { return m_floating; }
    FloatingSlot floatingSlotNow() const;
    // The room the floating column takes now; the page's bottom inset is at least that.
    double floatingReserveNow() const;
    bool aiFabShown() const { return m_aiFabShown; }
    // Shown, or still fading out after its last signal.
    bool aiFabOnScreen() const;
    bool urgentShown() const { return m_urgentShown; }
    bool contentScrolling() const { return m_contentScrolling; }
    int openTimerSignal() const { return m_openTimerSignal; }
    // The timer widget of the platform asks the shared-timer button to open its panel.
    void requestOpenTimer();
    // The AI signals button opens a signal's task: only a task the controller holds under exactly
    // that id, as a click would open it. False when there is none.
    bool openSignalTask(const QString &taskId);
    // A page reports its scrolling; the AI signals button makes room while the content moves on.
    void onContentScroll(const ContentScrollNotice &notice);
    // Follows the vertical scrolling of a page's scroll area.
    void watchContentScroll(class QAbstractScrollArea *area);

    // ---- entity state
    // The status control of a group, sprint or document ("group", "sprint", "document"); `onChoose`
    // takes the chosen status in place of the controller's change.
    QWidget *entityStateControl(const QString &type, const QString &id, const QString &title, bool compact = false,
                                std::function<void(const QString &, const std::optional<QString> &)> onChoose = {});
    // The read-only compact status glyph of a base status.
    QWidget *workflowStatusBadge(const QString &status);
    // "<type>:<id>" of the entities whose status Flow is changing now; their controls stay disabled.
    const QSet<QString> &workflowLeaving() const { return m_workflowLeaving; }
    void setWorkflowLeaving(const QString &key, bool leaving);

    // ---- actions
    // Starts the controller's refresh and returns at once.
    void syncNow();
    // A task window asked the main window to show its task: the window comes to the front and the
    // task opens in its dialog.
    void openFromTaskWindow(const QString &taskId);
    QCoro::Task<> openAccountMenu();
    // Signs out once nothing is left that only memory holds, or the user chose to lose it; asks at
    // most once at a time.
    QCoro::Task<> signOut();

    // ---- quick open and external actions
    bool quickOpenShowing() const { return m_quickOpenShowing; }
    // How quick open and the task form are shown; the screens that own those dialogs set them. Without
    // one the request completes at once.
    using QuickOpenPresenter = std::function<QCoro::Task<>(WorkspaceFrame *, std::optional<QString>)>;
    using TaskFormPresenter = std::function<QCoro::Task<>(WorkspaceFrame *, NewTaskPreset)>;
    void setQuickOpenPresenter(QuickOpenPresenter presenter) { m_quickOpen = std::move(presenter); }
    void setTaskFormPresenter(TaskFormPresenter presenter) { m_taskForm = std::move(presenter); }
    QCoro::Task<> openQuick(std::optional<QString> initialText = std::nullopt);
    // Opens the new-task form with `preset` and completes when it closes.
    QCoro::Task<> createTask(NewTaskPreset preset = {});
    void scheduleDrain();
    void drainExternal();

    // Lays everything out again from the state and the width.
    void rebuild() override;
    // Makes the bars and the page again, in the language of the moment.
    void retranslate();

    QWidget *page() const;
    TopOverlay *topOverlay() const { return m_top; }
    CompactOverlay *compactOverlay() const { return m_compact; }
    SharedTimerShare *timerShare() const { return m_timerShare; }
    // The bridge to the system's timer widget, made with the frame and disposed with it.
    std::shared_ptr<const TimerWidgetBridge> timerWidget() const { return m_timerWidget; }

    // ---- what the tabs ask of their frame
    bool isMounted() const override { return m_mounted; }
    double windowWidth() const override { return width(); }
    bool workspaceCovered() const override;
    bool isViewWindow() const override;
    RecentItems *recentItems() override;
    EntityWindows *windows() override;
    QCoro::Task<> flushAutosavers() override;

signals:
    void rebuilt();
    void retranslated();
    void aiFabShownChanged(bool shown);
    void urgentShownChanged(bool shown);
    void contentScrollingChanged(bool scrolling);
    void openTimerSignalChanged(int value);
    void workflowLeavingChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window's keyboard shortcuts; true when the key was used.
    bool handleKey(QKeyEvent *event);
    // Whether handleKey would take the key (asked before the window's shortcuts), without acting.
    bool takesKey(const QKeyEvent &event) const;
    static bool quickOpenKey(const QKeyEvent &event);
    bool onZenEscape(const QKeyEvent &event);
    void keepFocusSelectionValid();
    void reconcileTempIds();
    void syncEmbeddedBar();
    void syncZoomLift();
    void scheduleRetranslate();
    static QCoro::Task<> retranslateAfterSaving(QPointer<WorkspaceFrame> self);
    void syncFabFlags();
    void layoutChildren();
    // The height of the top bar outside zen mode and the focus board.
    double topBarRoom() const;
    void reportWindow();
    static QCoro::Task<> askUpdater(std::shared_ptr<class MacUpdater> updater, QPointer<WorkspaceFrame> self);
    void onAgentsFeature();
    static QCoro::Task<> runQuick(QPointer<WorkspaceFrame> self, std::optional<QString> initialText);

    QPointer<AppContext> m_context;
    QPointer<ZidurezController> m_controller;
    bool m_demo = false;

    FrameWindow *m_window = nullptr;
    // What opens task windows when there is no frame window (single-window mode).
    std::unique_ptr<EntityWindows> m_taskWindows;
    WorkspaceTabNavigator *m_nav = nullptr;
    bool m_mounted = false;
    bool m_inlineFormBusy = false;
    bool m_signingOut = false;
    bool m_zenMode = false;
    std::function<bool()> m_zenClearSelection;
    bool m_entityShown = false;
    bool m_homeScheduled = false;
    bool m_reportScheduled = false;
    std::optional<QString> m_reportedTitle;
    std::optional<int> m_reportedPage;
    bool m_aiFabShown = false;
    bool m_urgentShown = false;
    bool m_contentScrolling = false;
    int m_openTimerSignal = 0;
    QSet<QString> m_workflowLeaving;
    bool m_quickOpenShowing = false;
    bool m_macUpdates = false;
    bool m_drainScheduled = false;
    double m_topBarHeight = 0;
    double m_bottomReserve = 0;
    double m_pageBottomInset = 0;

    QuickOpenPresenter m_quickOpen;
    TaskFormPresenter m_taskForm;
    SharedTimerShare *m_timerShare = nullptr;
    std::shared_ptr<TimerWidgetBridge> m_timerWidget;

    QWidget *m_stripBox = nullptr;
    MvValueAnim m_stripHeight{this, 0};
    // Zen mode's bars: 1 shown, 0 faded out; they ignore the pointer from the moment zen starts.
    MvValueAnim m_zenBars{this, 1};
    bool m_zenBarsHidden = false;
    FloatingButtons *m_floating = nullptr;
    ViewStack *m_stack = nullptr;
    TopOverlay *m_top = nullptr;
    CompactOverlay *m_compact = nullptr;
    // The window's "the page draws its own bar in the title area" flag: the tab strip does.
    QPointer<MvFlag> m_embeddedBar;
    bool m_embeddedBarScheduled = false;
    // How far the zoom pill of this view rises above the compact navigation.
    QPointer<MvNumber> m_zoomLift;
    bool m_zoomLiftScheduled = false;
    bool m_retranslateScheduled = false;
    // The language the bars and the page were made in.
    int m_shownLanguage = -1;
    // What the bars showed of the sync state and the error at the last rebuild: a change of a few
    // tasks (a status written and then sent) may move those and nothing else the frame shows.
    QString barsState() const;
    QString m_barsShown;
};

} // namespace zidurez
