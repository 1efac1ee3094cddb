#include "app/presentation/zidurez_app/workspace_frame.h"

#include "app/presentation/zidurez_app/quit_guard.h"

#include "app/presentation/documents/document_reader.h"
#include "app/presentation/account/account_menu.h"
#include "app/presentation/account/app_update_view.h"
#include "app/presentation/notes/note_replies.h"

#include "app/presentation/task_detail/task_detail.h"

#include "app/presentation/canvas/canvas_state.h"
#include "app/presentation/flow/workflow_zen.h"

#include "app/core/detach.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization.h"
#include "app/platform/mac_updater.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/compact_nav.h"
#include "app/presentation/zidurez_app/entity_state.h"
#include "app/presentation/zidurez_app/frame_chrome.h"
#include "app/presentation/zidurez_app/frame_window.h"
#include "app/presentation/zidurez_app/tab_layer.h"
#include "app/presentation/zidurez_app/top_bar.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/platform/ai_signal_notifications.h"
#include "app/presentation/signals/ai_signal_views.h"
#include "app/presentation/signals/ai_signals_fab.h"
#include "app/presentation/timers/shared_timer_views.h"
#include "app/presentation/signals/urgent_tasks_fab.h"
#include "app/state/signals/task_signals.h"
#include "app/state/signals/ai_signal_alerts.h"
#include "app/state/signals/ai_signal_prefs.h"
#include "app/state/account/app_update_controller.h"
#include "app/state/external_actions.h"
#include "app/state/recent_items.h"
#include "app/platform/local_timer_notifications.h"
#include "app/state/timers/shared_timer_controller.h"
#include "app/state/timers/shared_timer_share.h"
#include "app/state/timers/timer_platform_bridges.h"
#include "app/state/timers/timer_sound_prefs.h"
#include "app/state/task_tools/workflow_zen_prefs.h"
#include "app/state/workspace_tab_store.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/taskwindow/task_window_app.h"
#include "app/taskwindow/task_window_hub.h"
#include "app/ui/handedness.h"
#include "app/ui/mv_dot_grid.h"
#include "app/ui/mv_event_target.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/mv_autosave.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_mac_title_strip.h"
#include "app/ui/mv_zoom_dock.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_route.h"
#include "app/ui/mv_motion.h"
#include "app/ui/mv_page.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/ui_scale.h"
#include "app/ui/zidurez_palette.h"
#include "engine/engine.h"
#include "features/agents/agents_feature.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QAbstractScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zidurez {

namespace {

// Makes the controller's shared timer: against its server when it has one, on the device otherwise,
// with its device record in the encrypted store of the signed-in account when there is one.
SharedTimerShares::Factory frameSharedTimerFactory(AppContext *context, ZidurezController *controller)
{
    QPointer<AppContext> ctx(context);
    QPointer<ZidurezController> owner(controller);
    return [ctx, owner]() -> std::unique_ptr<SharedTimerService> {
        if (!ctx || !owner) return nullptr;
        SharedTimerController::Options options;
        options.request = owner->sharedTimerRequest();
        options.clock = &ctx->clock();
        options.notifications = std::make_shared<LocalTimerNotifications>(ctx->notifications());
        if (owner->workspaceStore() && owner->workspaceOrigin() && owner->user())
            options.store = WorkspaceSharedTimerStore(owner->workspaceStore(),
                                                      WorkspaceScope{*owner->workspaceOrigin(), owner->user()->id()});
        options.player = std::make_shared<AudioTimerSoundPlayer>();
        options.soundPrefs = &ctx->timerSoundPrefs();
        options.language = [ctx] { return ctx ? ctx->localization().language() : Language::english; };
        return std::make_unique<SharedTimerController>(std::move(options));
    };
}

// The page of a view whose screen is not part of the application yet: its title under the top bar.
class ViewPage : public QWidget {
public:
    ViewPage(int view, QWidget *parent) : QWidget(parent), m_view(view)
    {
        setObjectName(QStringLiteral("view-page-%1").arg(view));
        m_title = new MvTextLabel(navLabel(view), this);
        m_title->setObjectName(QStringLiteral("view-page-title"));
        m_title->setStyle(MvText::heading(ZidurezPalette::of(parent).text));
    }
    int view() const { return m_view; }
    void setInsets(double top, double bottom)
    {
        m_top = top;
        m_bottom = bottom;
        MvTopInset *inset = MvTopInset::attach(this, top, bottom);
        // The floating buttons' side room comes after the insets, and changes with the buttons.
        if (!std::exchange(m_insetWatched, true)) connect(inset, &MvTopInset::changed, this, [this] { relayout(); });
        relayout();
    }

protected:
    void resizeEvent(QResizeEvent *) override { relayout(); }
    void changeEvent(QEvent *event) override
    {
        // A theme switch: the title takes the new text colour.
        if (event->type() == QEvent::PaletteChange) m_title->setStyle(MvText::heading(ZidurezPalette::of(this).text));
        QWidget::changeEvent(event);
    }

private:
    void relayout()
    {
        const QMarginsF padding = MvTopInset::clearOfSides(this, MvPageBody::paddingFor(width(), m_top, m_bottom));
        const QSize hint = m_title->sizeHint();
        m_title->setGeometry(int(padding.left()), int(padding.top()), std::max(0, int(width() - padding.left() - padding.right())),
                             hint.height());
    }

    int m_view;
    double m_top = 0;
    double m_bottom = 0;
    bool m_insetWatched = false;
    MvTextLabel *m_title = nullptr;
};

} // namespace

// The content of the frame: the dot grid on the canvas, the page, the top overlay and the compact
// navigation, back to front. The page of a view or tab left for another is put aside when its maker
// marked it as kept while away, and shown again when the user comes back; any other is deleted.
class ViewStack : public QWidget {
public:
    // Pages put aside at most: the oldest goes when another one is put aside.
    static constexpr int kAsideLimit = 6;

    explicit ViewStack(WorkspaceFrame *frame) : QWidget(frame), m_frame(frame)
    {
        setObjectName(QStringLiteral("view-stack"));
        m_cover = new PageCover(this);
        m_enter.onStep = [this] { placePage(); };
    }
    bool canvasShown() const { return shownView(m_frame->currentView()) == WorkspaceView::canvas; }

    QWidget *page() const { return m_page; }
    // The pages `forget` names are made again: the shown one at the next showPage, even for the same
    // view, those put aside now.
    void forgetPages(const std::function<bool(const QWidget *)> &forget)
    {
        if (m_page && forget(m_page)) m_forgetShown = true;
        for (auto it = m_aside.begin(); it != m_aside.end();) {
            if (!it->second || forget(it->second)) {
                delete it->second.data();
                it = m_aside.erase(it);
            } else {
                ++it;
            }
        }
    }

    void showPage(int view, int tabUid)
    {
        const auto key = std::make_pair(view, tabUid);
        // Making a page can notify the frame, which asks for its page again: the last ask is served
        // once this page is made, so no page is made twice or left behind.
        if (m_making) {
            m_asked = key;
            return;
        }
        if (m_page && m_key == key && !m_forgetShown) return;
        leavePage();
        m_key = key;
        QWidget *page = takeAside(key);
        if (!page) {
            m_making = true;
            m_asked.reset();
            if (ViewPages *pages = ViewPages::of(m_frame->context())) page = pages->make(view, m_frame, this);
            m_making = false;
            if (!page) page = new ViewPage(view, this);
        }
        m_page = page;
        // The page learns the bars' insets before it is shown, so a page that reads them when shown
        // pads its content from the start.
        if (m_insets) setInsets(m_insets->first, m_insets->second);
        m_enter.jumpTo(0);
        m_enter.animateTo(1, MvMotion::d(this, std::chrono::milliseconds(220)), MvCurve::easeOutCubic);
        // Placed before it shows: a page built as it shows is built once, at its own size, not at
        // a default one and again when placed. A page taken back catches up with what changed
        // while it was aside as it shows.
        placePage();
        page->show();
        if (m_asked && *m_asked != m_key) {
            const auto asked = *std::exchange(m_asked, std::nullopt);
            showPage(asked.first, asked.second);
        }
        m_asked.reset();
    }

    // The insets the page shown next starts with; the page leaving keeps its own.
    void expectInsets(double top, double bottom) { m_insets = std::make_pair(top, bottom); }
    void setInsets(double top, double bottom)
    {
        m_insets = std::make_pair(top, bottom);
        if (auto *page = dynamic_cast<ViewPage *>(m_page.data())) page->setInsets(top, bottom);
        else if (m_page) MvTopInset::attach(m_page, top, bottom);
        applySides();
    }
    // The room the floating buttons keep free along the page's left and right edges.
    void setSides(double left, double right)
    {
        m_sides = std::make_pair(left, right);
        applySides();
    }

    void placePage()
    {
        if (!m_page) return;
        const double t = m_enter.value();
        m_page->setGeometry(0, int(std::lround((1 - t) * 8)), width(), height());
        // The page fades in under a cover of what the stack shows behind it, fading out: the same
        // picture as the page drawn at rising opacity, without rendering the whole page apart at
        // every step.
        m_cover->setGeometry(rect());
        m_cover->setOpacity(1 - t);
        m_cover->setVisible(t < 1);
        if (t < 1) m_cover->raise();
    }

protected:
    void resizeEvent(QResizeEvent *) override { placePage(); }

    void paintEvent(QPaintEvent *) override
    {
        if (!canvasShown()) return;
        // The canvas's dot grid.
        QPainter p(this);
        mvPaintDotGrid(p, rect(), ZidurezPalette::of(this).dot, 1.8);
    }

private:
    void applySides()
    {
        if (!m_page) return;
        if (MvTopInset *inset = m_page->findChild<MvTopInset *>(QString(), Qt::FindDirectChildrenOnly))
            inset->setSides(m_sides.first, m_sides.second);
    }
    using Key = std::pair<int, int>;

    // The shown page goes aside when it is kept while away and its tab is still open; else it goes.
    void leavePage()
    {
        QWidget *leaving = m_page;
        m_page = nullptr;
        if (!leaving) return;
        const bool forget = std::exchange(m_forgetShown, false);
        if (forget || !mvKeptWhileAway(leaving) || !tabOpen(m_key.second)) {
            delete leaving;
            return;
        }
        mvSetPageAside(leaving, true);
        leaving->hide();
        m_aside.push_back({m_key, leaving});
        while (int(m_aside.size()) > kAsideLimit) {
            delete m_aside.front().second.data();
            m_aside.erase(m_aside.begin());
        }
    }
    // The page put aside for `key`, taken back; null when there is none. Pages of tabs closed
    // meanwhile go.
    QWidget *takeAside(const Key &key)
    {
        QWidget *found = nullptr;
        for (auto it = m_aside.begin(); it != m_aside.end();) {
            if (it->second && it->first == key && !found) {
                found = it->second;
                it = m_aside.erase(it);
            } else if (!it->second || !tabOpen(it->first.second)) {
                delete it->second.data();
                it = m_aside.erase(it);
            } else {
                ++it;
            }
        }
        if (found) mvSetPageAside(found, false);
        return found;
    }
    bool tabOpen(int uid) const { return uid == 0 || m_frame->tabs().tabs().byUid(uid).has_value(); }

    // What the frame and the stack paint behind a page, over the page entering.
    class PageCover : public QWidget {
    public:
        explicit PageCover(ViewStack *stack) : QWidget(stack), m_stack(stack)
        {
            setObjectName(QStringLiteral("view-page-cover"));
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setFocusPolicy(Qt::NoFocus);
            hide();
        }
        void setOpacity(double opacity)
        {
            if (opacity == m_opacity) return;
            m_opacity = opacity;
            update();
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setOpacity(m_opacity);
            const ZidurezPalette palette = ZidurezPalette::of(this);
            p.fillRect(rect(), palette.background);
            if (m_stack->canvasShown()) mvPaintDotGrid(p, rect(), palette.dot, 1.8);
        }

    private:
        ViewStack *m_stack;
        double m_opacity = 0;
    };

    WorkspaceFrame *m_frame;
    PageCover *m_cover = nullptr;
    QPointer<QWidget> m_page;
    Key m_key{-1, -1};
    bool m_forgetShown = false;
    // Oldest first.
    std::vector<std::pair<Key, QPointer<QWidget>>> m_aside;
    bool m_making = false;
    std::optional<std::pair<int, int>> m_asked;
    std::optional<std::pair<double, double>> m_insets;
    std::pair<double, double> m_sides{0, 0};
    MvValueAnim m_enter{this, 1};
};

// ---- single-window mode --------------------------------------------------------------------------

namespace {

// Without view windows a task opened "in a window" gets a task window of its own, run by the
// engine's task-window hub.
class TaskWindowsOnly final : public EntityWindows {
public:
    explicit TaskWindowsOnly(zengine::Engine *engine) : m_engine(engine) {}
    bool hasViewWindows() const override { return false; }
    bool canOpenViewWindow() const override { return false; }
    QCoro::Task<bool> openViewWindow(WorkspaceTabKind, QString, bool) override { co_return false; }
    QCoro::Task<bool> openTaskWindow(QString taskId) override { return zidurez::openTaskWindow(m_engine, std::move(taskId)); }

private:
    QPointer<zengine::Engine> m_engine;
};

} // namespace

// ---- WorkspaceFrame -----------------------------------------------------------------------------

WorkspaceFrame::WorkspaceFrame(AppContext *context, ZidurezController *controller, bool demo, QWidget *parent)
    : QWidget(parent), m_context(context), m_controller(controller), m_demo(demo)
{
    setObjectName(QStringLiteral("workspace-frame"));
    setFocusPolicy(Qt::StrongFocus);
    // The window is read once: a frame never moves between windows.
    m_window = FrameWindow::of(parent);
    if (!m_window && context) m_taskWindows = std::make_unique<TaskWindowsOnly>(context->engine());
    std::shared_ptr<WorkspaceTabsStore> store = m_window ? m_window->tabsStore() : nullptr;
    if (!store && context) store = std::make_shared<FileWorkspaceTabsStore>(context->prefsFolder());
    // The tabs hold the view state, so they come first; their own account sync waits until the
    // frame is mounted (below).
    m_nav = controller ? new WorkspaceTabNavigator(this, *controller, *this, std::move(store)) : nullptr;
    m_stack = new ViewStack(this);
    m_top = new TopOverlay(this, this);
    m_compact = new CompactOverlay(this, this);
    m_floating = new FloatingButtons(this);
    installNoteReplyToasts(this, controller);
    m_stripBox = new QWidget(this);
    m_stripBox->setObjectName(QStringLiteral("tab-strip-box"));
    m_stripHeight.onStep = [this] { layoutChildren(); };
    m_zenBars.onStep = [this] { layoutChildren(); };
    if (m_nav) {
        m_nav->tabBar()->setParent(m_stripBox);
        m_nav->entityLayer()->hide();
        QPointer<WorkspaceFrame> self(this);
        m_nav->setTaskPages(
            [self](QWidget *parent, const TaskItem &task, std::function<void()> close, EntityTabGuard *guard) -> QWidget * {
                TaskDetail::Options options;
                options.close = std::move(close);
                options.guard = guard;
                if (self && self->m_nav) {
                    QPointer<WorkspaceTabNavigator> nav(self->m_nav);
                    options.openInTab = [nav](TaskItem target) {
                        if (nav) nav->openTaskTab(target);
                    };
                }
                return new TaskDetail(task, self ? self->m_controller.data() : nullptr, options, parent);
            },
            [self](const TaskItem &task, std::function<void(TaskItem)> openInTab) {
                if (self && self->m_controller)
                    detach(showTaskDetailDialog(self, self->m_controller, task, std::move(openInTab)));
            });
        // Documents open in the reader; a task it links to opens the way a click on it would.
        const auto openTask = [self](TaskItem task) {
            if (self && self->m_nav) self->m_nav->openTask(task);
        };
        m_nav->setDocumentPages(
            [self, openTask](QWidget *parent, const TaskDocument &document, std::function<void()> close,
                             EntityTabGuard *guard) -> QWidget * {
                DocumentReader::Options options;
                options.onOpenTask = openTask;
                options.onClose = std::move(close);
                options.tabGuard = guard;
                return new DocumentReader(document, self ? self->m_controller.data() : nullptr, options, parent);
            },
            [self, openTask](const TaskDocument &document, std::function<void(TaskDocument)> openInTab) {
                if (self && self->m_controller)
                    detach(showDocumentReaderDialog(self, self->m_controller, document, openTask, std::move(openInTab)));
            });
    }
    if (m_window) {
        QPointer<WorkspaceFrame> self(this);
        m_window->installCloseHooks(
            this, [self] { return !self || self->canCloseWindow(); },
            [self] { return self && self->closeActiveTabFromMenu(); });
    }

    if (context) connect(&context->agents(), &AgentsFeature::changed, this, &WorkspaceFrame::onAgentsFeature);
    // Texts are put in the language of the moment when they are made: a change of language makes
    // the chrome and the page again.
    if (context) {
        m_shownLanguage = int(context->localization().language());
        connect(&context->localization(), &Localization::changed, this, &WorkspaceFrame::scheduleRetranslate);
    }
    // The zen timer preference moves the floating column.
    if (context) connect(&context->workflowZen(), &WorkflowZenPrefs::changed, this, &WorkspaceFrame::rebuild);
    // A zoom lays the bars, the page's insets and the floating column out again at the new size,
    // once the scale scope has taken the new factor.
    if (context) connect(&context->uiScale(), &MvInterfaceScale::changed, this, &WorkspaceFrame::rebuild, Qt::QueuedConnection);
    // A change of hand moves the floating column (and the room pages keep for it) to the other
    // side, once the handedness scope has taken it.
    if (context) connect(&context->handedness(), &HandednessPrefs::changed, this, &WorkspaceFrame::rebuild, Qt::QueuedConnection);

    // The account menu offers the update check only once the host's updater says it is there.
    if (context && context->engine()) {
        std::shared_ptr<MacUpdater> updater = macUpdaterForCurrentPlatform(context->engine()->messenger());
        if (updater) {
            detach(askUpdater(std::move(updater), QPointer<WorkspaceFrame>(this)));
        }
    }

    // The shared team timer of this controller: the first frame makes it, every frame counts its
    // reference. The sound preferences are read once per engine.
    if (context && controller) {
        m_timerShare = context->timerShares().acquire(*controller, frameSharedTimerFactory(context, controller));
        detach(context->timerSoundPrefs().load());
    }
    if (auto *timer = m_timerShare ? dynamic_cast<SharedTimerController *>(m_timerShare->timer()) : nullptr) {
        QPointer<ZidurezController> owner(controller);
        QPointer<WorkspaceFrame> self(this);
        SharedTimerViewInputs inputs;
        inputs.tasks = [owner] { return owner ? owner->tasks().toVector() : std::vector<TaskItem>(); };
        inputs.statuses = [owner] { return owner ? owner->customStatuses().toVector() : std::vector<CustomStatus>(); };
        inputs.groups = [owner] { return owner ? owner->groups().toVector() : std::vector<TaskGroup>(); };
        inputs.onOpenTask = [self](const TaskItem &task) {
            if (self && self->m_nav) self->m_nav->openTask(task);
        };
        auto *button = new SharedTimerButton(timer, std::move(inputs), this);
        m_floating->setButton(FloatingButtons::Button::timer, button);
        connect(button, &SharedTimerButton::geometryWanted, this, &WorkspaceFrame::layoutChildren);
    }

    // The system's timer widget follows the main window's shared timer; a request from it opens the
    // timer's panel. Where the system has no such widget the bridge stays off and attaches nothing.
    m_timerWidget = std::make_shared<TimerWidgetBridge>();
    if (!isViewWindow()) {
        QPointer<ZidurezController> owner(controller);
        QPointer<WorkspaceFrame> self(this);
        m_timerWidget->attach(
            m_timerShare ? dynamic_cast<SharedTimerController *>(m_timerShare->timer()) : nullptr,
            [self] {
                if (self) self->requestOpenTimer();
            },
            [owner](const QString &taskId) -> std::optional<QString> {
                if (owner)
                    for (const TaskItem &task : owner->tasks())
                        if (task.id() == taskId) return task.title();
                return std::nullopt;
            });
    }

    if (controller) {
        connectBesideTasks(controller, this, &WorkspaceFrame::reconcileTempIds);
        connect(controller, &ZidurezController::changed, this, &WorkspaceFrame::syncFabFlags);
        // The frame's bars and the page shown follow neither tasks nor a group's state; a tab of a
        // task shows its title, a group's board its group.
        connect(controller, &ZidurezController::changed, this, [this, controller] {
            const ZidurezChange &change = controller->lastChange();
            if (change.whole() || barsState() != m_barsShown) {
                rebuild();
                return;
            }
            if (!m_nav) return;
            const QList<WorkspaceTab> tabs = m_nav->tabs().tabs();
            if (std::any_of(tabs.begin(), tabs.end(), [&change](const WorkspaceTab &tab) {
                    return (tab.kind == WorkspaceTabKind::task && change.touchesTask(tab.entityId)) ||
                           (tab.kind == WorkspaceTabKind::focus && change.touchesGroup(tab.entityId));
                }))
                m_nav->refreshTabBar();
        });
    }

    // Only the main window raises device alerts for new AI signals; other windows stay silent.
    if (context && controller && !isViewWindow()) {
        auto alerts = std::make_shared<LocalAiSignalNotifications>(context->notifications().get());
        // A click on an alert brings this window forward with the alert's task open.
        QPointer<WorkspaceFrame> self(this);
        alerts->onActivated(this, [self](const QString &key) {
            if (self) self->openFromTaskWindow(key.section(u'|', 0, 0));
        });
        setAiSignalNotifications(*controller, std::move(alerts));
        setAiSignalPrefs(*controller, &context->aiSignalPrefs());
        detach(context->aiSignalPrefs().load());
    }

    // Every title, chip and panel of AI signals in this workspace reads them through one scope; the
    // floating button shows while a signal names a task the workspace holds.
    if (controller) {
        MvAiSignalScope::install(controller, this);
        if (TaskSignalsController *signalTable = TaskSignalsController::of(controller)) {
            QPointer<WorkspaceFrame> self(this);
            AiSignalsFab::Options fab;
            fab.controller = signalTable;
            fab.taskTitleById = aiSignalTaskTitles(controller);
            fab.subtaskTitleById = aiSignalSubtaskTitles(controller);
            fab.onOpenTask = [self](const QString &taskId) {
                if (self) self->openSignalTask(taskId);
            };
            fab.shrink = [self] { return self && self->m_contentScrolling; };
            fab.now = [self] { return self && self->m_context ? self->m_context->clock().now() : DateTime::systemNow(); };
            auto *button = new AiSignalsFab(std::move(fab));
            m_floating->setButton(FloatingButtons::Button::aiSignals, button);
            connect(signalTable, &TaskSignalsController::changed, this, &WorkspaceFrame::syncFabFlags);
            connect(this, &WorkspaceFrame::contentScrollingChanged, button, &AiSignalsFab::shrinkChanged);
            connect(button, &AiSignalsFab::geometryWanted, this, &WorkspaceFrame::layoutChildren);
        }
    }

    // Above them, the urgent tasks of the user's scope; the button counts them again at midnight.
    if (controller) {
        QPointer<WorkspaceFrame> self(this);
        UrgentTasksFab::Options urgentOptions;
        urgentOptions.controller = controller;
        urgentOptions.onOpenTask = [self](const TaskItem &task) {
            if (self && self->m_nav) self->m_nav->clickTask(task);
        };
        auto *urgentButton = new UrgentTasksFab(std::move(urgentOptions));
        m_floating->setButton(FloatingButtons::Button::urgent, urgentButton);
        connect(urgentButton, &UrgentTasksFab::recounted, this, &WorkspaceFrame::syncFabFlags);
        connect(urgentButton, &UrgentTasksFab::geometryWanted, this, &WorkspaceFrame::layoutChildren);
    }

    // The main window continues here what a task window asks it to show.
    if (context && !isViewWindow()) {
        if (TaskWindowHub *hub = TaskWindowHub::of(context->engine())) {
            QPointer<WorkspaceFrame> self(this);
            hub->setOpenInMain([self](const QString &taskId) {
                if (self) self->openFromTaskWindow(taskId);
            });
        }
    }

    if (context) {
        // Actions from outside (a second launch, the dock) are carried out by the main window
        // alone: a view window taking one would open quick open where the user did not look.
        if (!isViewWindow()) {
            connect(&context->externalActions(), &ExternalActions::changed, this, &WorkspaceFrame::scheduleDrain);
            scheduleDrain();
        }
        detach(context->recentItems().load());
    }

    if (m_nav) {
        std::optional<int> initial;
        if (m_window) initial = m_window->seedPage();
        if (!initial && controller) {
            const Json &config = controller->sharedConfig();
            std::optional<QString> defaultView;
            if (config.is_object() && config.contains("defaultView") && config["defaultView"].is_string())
                defaultView = toQString(config["defaultView"].get<std::string>());
            initial = viewForDefaultSetting(defaultView);
        }
        m_nav->view().currentView = *initial;
        m_nav->view().homeView = *initial;
    }
    syncFabFlags();
    qApp->installEventFilter(this);
    m_mounted = true;
    if (m_nav) m_nav->syncTabsAccount();
    rebuild();
}

WorkspaceFrame::~WorkspaceFrame()
{
    m_mounted = false;
    // The page of the view goes while the frame it asks is still whole.
    ViewStack *stack = m_stack;
    m_stack = nullptr;
    delete stack;
    if (m_context && !isViewWindow()) {
        if (TaskWindowHub *hub = TaskWindowHub::of(m_context->engine())) hub->setOpenInMain({});
    }
    if (m_window) m_window->removeCloseHooks(this);
    // The window's title strip comes back once no tab strip stands in its place.
    if (m_embeddedBar) m_embeddedBar->setValue(false);
    // The pill comes down once this frame is gone: told later, since the dock that listens may be
    // the one being taken apart around this frame.
    if (m_zoomLift) {
        QPointer<MvNumber> lift = m_zoomLift;
        QMetaObject::invokeMethod(lift.data(), [lift] { if (lift) lift->setValue(0); }, Qt::QueuedConnection);
    }
    qApp->removeEventFilter(this);
    // The tab widgets and the tabs go while the frame they ask is still whole.
    delete m_stripBox;
    m_stripBox = nullptr;
    if (m_nav) delete m_nav->entityLayer();
    delete m_nav;
    m_nav = nullptr;
    if (m_timerWidget) m_timerWidget->dispose();
    if (m_timerShare) m_timerShare->release();
    m_timerShare = nullptr;
}

QCoro::Task<> WorkspaceFrame::askUpdater(std::shared_ptr<MacUpdater> updater, QPointer<WorkspaceFrame> self)
{
    bool available = false;
    try {
        auto ask = updater->isAvailable();
        available = co_await std::move(ask);
    } catch (...) {
        // No updater answer: the account menu keeps offering no update check.
    }
    if (self && available) self->m_macUpdates = true;
}

ZidurezController *WorkspaceFrame::controller() const { return m_controller.data(); }

void WorkspaceFrame::setCurrentView(int view)
{
    m_nav->view().currentView = view;
    m_nav->view().focusQuery.clear();
    rebuild();
}

void WorkspaceFrame::setFocusSelection(std::optional<QString> groupId, std::optional<QString> sprintId)
{
    m_nav->view().focusGroupId = std::move(groupId);
    m_nav->view().focusSprintId = std::move(sprintId);
    rebuild();
}

void WorkspaceFrame::setInlineFormBusy(bool busy)
{
    if (m_inlineFormBusy == busy) return;
    m_inlineFormBusy = busy;
    rebuild();
}

bool WorkspaceFrame::zenActive() const
{
    return m_zenMode && m_nav && currentView() == WorkspaceView::flow && !m_nav->tabs().active().isEntity();
}

void WorkspaceFrame::setZenMode(bool on)
{
    if (m_zenMode == on) return;
    m_zenMode = on;
    rebuild();
}

bool WorkspaceFrame::onZenEscape(const QKeyEvent &event)
{
    if (event.key() != Qt::Key_Escape || event.modifiers() != Qt::NoModifier) return false;
    if (!m_mounted || !zenActive() || workspaceCovered()) return false;
    if (m_zenClearSelection && m_zenClearSelection()) return true;
    exitZen();
    return true;
}

bool WorkspaceFrame::tabBarVisible() const { return tabsEnabled() && m_nav && m_nav->tabs().count() >= 2 && !zenActive(); }

void WorkspaceFrame::openFromTaskWindow(const QString &taskId)
{
    if (m_context) detach(activateCurrentWindow(m_context->engine()));
    if (!m_mounted || !m_nav || !m_controller) return;
    for (const TaskItem &task : static_cast<const std::vector<TaskItem> &>(m_controller->tasks())) {
        if (task.id() == taskId) {
            m_nav->openTask(task);
            return;
        }
    }
}

bool WorkspaceFrame::windowsEnabled() const
{
    if (!m_window || !tabsEnabled()) return false;
    EntityWindows *windows = m_window->entityWindows();
    return windows && windows->hasViewWindows();
}

bool WorkspaceFrame::isKeyWindow() const { return !m_window || m_window->isKey(); }

bool WorkspaceFrame::isViewWindow() const { return m_window && m_window->isViewWindow(); }

EntityWindows *WorkspaceFrame::windows() { return m_window ? m_window->entityWindows() : m_taskWindows.get(); }

RecentItems *WorkspaceFrame::recentItems() { return m_context ? &m_context->recentItems() : nullptr; }

bool WorkspaceFrame::workspaceCovered() const
{
    // Dialogs, sheets and menus are routes over the window, children of the window itself: asked on
    // every key, this must not walk the pages' widgets.
    for (const MvRouteBarrier *route : window()->findChildren<MvRouteBarrier *>(Qt::FindDirectChildrenOnly))
        if (route->isVisible()) return true;
    return false;
}

QCoro::Task<> WorkspaceFrame::flushAutosavers()
{
    if (!m_context) co_return;
    auto flush = m_context->environment().autosavers().flushAll();
    co_await std::move(flush);
}

QWidget *WorkspaceFrame::page() const { return m_stack ? m_stack->page() : nullptr; }

QString WorkspaceFrame::windowTitleText() const
{
    if (m_nav && m_entityShown) return m_nav->tabBarItem(m_nav->tabs().active()).title;
    if (m_nav && tabsEnabled() && !m_nav->tabs().active().isHome()) return m_nav->tabBarItem(m_nav->tabs().active()).title;
    return navLabel(currentView());
}

std::optional<int> WorkspaceFrame::reportedPage() const
{
    const bool homeActive = !m_nav || !tabsEnabled() || m_nav->tabs().active().isHome();
    if (!homeActive || currentView() == WorkspaceView::focus) return std::nullopt;
    return currentView();
}

void WorkspaceFrame::reportWindow()
{
    // Only an extra view window shows what it holds in its title and reopens on its page.
    if (!isViewWindow() || m_reportScheduled) return;
    m_reportScheduled = true;
    QPointer<WorkspaceFrame> self(this);
    afterFrame(this, [self] {
        if (!self) return;
        self->m_reportScheduled = false;
        if (!self->m_mounted || !self->m_window) return;
        const QString title = self->windowTitleText();
        const std::optional<int> page = self->reportedPage();
        if (self->m_reportedTitle != title) {
            self->m_reportedTitle = title;
            self->m_window->reportTitle(title);
        }
        if (page && self->m_reportedPage != page) {
            self->m_reportedPage = page;
            self->m_window->reportPage(*page);
        }
    });
}

bool WorkspaceFrame::canCloseWindow() { return !m_nav || m_nav->canCloseWindow(); }

bool WorkspaceFrame::closeActiveTabFromMenu() { return m_nav && m_nav->closeActiveTabFromMenu(); }

// ---- floating buttons -----------------------------------------------------------------------------

FloatingSlot WorkspaceFrame::floatingSlotNow() const
{
    // In zen mode the timer stays only when the zen preferences keep it.
    const bool zenTimer = !m_context || m_context->workflowZen().showTimer();
    return floatingSlot(tabsEnabled(), currentView(), zenActive(), zenTimer);
}

double WorkspaceFrame::floatingReserveNow() const
{
    // A button whose screen is not installed takes no room.
    const bool timer = m_floating->hasButton(FloatingButtons::Button::timer);
    const bool ai = aiFabOnScreen() && m_floating->hasButton(FloatingButtons::Button::aiSignals);
    const bool urgent = m_urgentShown && m_floating->hasButton(FloatingButtons::Button::urgent);
    if (!timer && !ai && !urgent) return 0;
    return floatingReserve(floatingSlotNow(), timer, ai, urgent, 0, MvTokens::interfaceScale(this));
}

bool WorkspaceFrame::aiFabOnScreen() const
{
    // After its last signal the button keeps its place until it has faded out.
    if (m_aiFabShown) return true;
    auto *fab = qobject_cast<AiSignalsFab *>(m_floating ? m_floating->button(FloatingButtons::Button::aiSignals) : nullptr);
    return fab && fab->visibility() > 0;
}

void WorkspaceFrame::syncFabFlags()
{
    // The urgent button keeps its own count, which also follows the days as they pass.
    auto *urgentFab = qobject_cast<UrgentTasksFab *>(m_floating ? m_floating->button(FloatingButtons::Button::urgent) : nullptr);
    const bool urgent = m_controller && m_controller->user() &&
                        (urgentFab ? urgentFab->hasTasks() : !m_controller->urgentTasks().isEmpty());
    // A signal whose task arrives later shows once the workspace holds the task: the button checks
    // again on every change of the controller as well as of the signals. Tasks changed in their
    // places keep every task there was: only a signal of one of them can show something new.
    auto *fab = qobject_cast<AiSignalsFab *>(m_floating ? m_floating->button(FloatingButtons::Button::aiSignals) : nullptr);
    bool signalsMayChange = true;
    if (const ZidurezChange *change = m_controller ? &m_controller->lastChange() : nullptr; change && !change->whole()) {
        const TaskSignalsController *source = TaskSignalsController::of(m_controller);
        const std::vector<TaskSignal> list = source ? source->signalList() : std::vector<TaskSignal>{};
        signalsMayChange = std::any_of(list.begin(), list.end(),
                                       [change](const TaskSignal &signal) { return change->touchesTask(signal.taskId()); });
    }
    bool ai = m_aiFabShown;
    if (signalsMayChange) {
        if (fab) fab->refresh();
        ai = fab && m_controller && m_controller->user() &&
             !aiSignalsVisible(TaskSignalsController::of(m_controller), aiSignalTaskTitles(m_controller)).empty();
    }
    if (urgent != m_urgentShown) {
        m_urgentShown = urgent;
        emit urgentShownChanged(urgent);
    }
    if (ai != m_aiFabShown) {
        m_aiFabShown = ai;
        emit aiFabShownChanged(ai);
    }
}

void WorkspaceFrame::requestOpenTimer()
{
    ++m_openTimerSignal;
    emit openTimerSignalChanged(m_openTimerSignal);
}

bool WorkspaceFrame::openSignalTask(const QString &taskId)
{
    if (!m_controller || !m_nav) return false;
    for (const TaskItem &task : m_controller->tasks()) {
        if (task.id() != taskId) continue;
        // A copy: opening may replace the controller's list.
        const TaskItem found = task;
        m_nav->clickTask(found);
        return true;
    }
    return false;
}

void WorkspaceFrame::onContentScroll(const ContentScrollNotice &notice)
{
    const std::optional<bool> next = contentScrollingAfter(notice);
    if (!next || *next == m_contentScrolling) return;
    m_contentScrolling = *next;
    emit contentScrollingChanged(m_contentScrolling);
}

void WorkspaceFrame::watchContentScroll(QAbstractScrollArea *area)
{
    if (!area) return;
    QPointer<WorkspaceFrame> self(this);
    new ContentScrollWatcher(area, [self](const ContentScrollNotice &notice) {
        if (self) self->onContentScroll(notice);
    });
}

// ---- entity state ---------------------------------------------------------------------------------

QWidget *WorkspaceFrame::entityStateControl(const QString &type, const QString &id, const QString &title, bool compact,
                                            std::function<void(const QString &, const std::optional<QString> &)> onChoose)
{
    return new EntityStateControl(this, type, id, title, compact, std::move(onChoose));
}

QWidget *WorkspaceFrame::workflowStatusBadge(const QString &status)
{
    const std::shared_ptr<const AppLocalizations> l10n =
        m_context ? appLocalizationsOf(m_context->localization()) : appLocalizationsFor(Language::english);
    return zidurez::workflowStatusBadge(status, *l10n);
}

void WorkspaceFrame::setWorkflowLeaving(const QString &key, bool leaving)
{
    if (leaving == m_workflowLeaving.contains(key)) return;
    if (leaving)
        m_workflowLeaving.insert(key);
    else
        m_workflowLeaving.remove(key);
    emit workflowLeavingChanged();
}

void WorkspaceFrame::keepFocusSelectionValid()
{
    if (!m_controller || !m_nav) return;
    std::optional<QString> &group = m_nav->view().focusGroupId;
    std::optional<QString> &sprintId = m_nav->view().focusSprintId;
    if (group && !m_controller->keepsGroupSelection(*group)) {
        group.reset();
        sprintId.reset();
    }
    if (sprintId) {
        const Sprint *found = nullptr;
        for (const Sprint &sprint : m_controller->sprints())
            if (sprint.id() == *sprintId) found = &sprint;
        if (found) {
            if (group && found->groupId() != *group) sprintId.reset();
        } else if (!m_controller->keepsSprintSelection(*sprintId)) {
            sprintId.reset();
        }
    }
}

void WorkspaceFrame::reconcileTempIds()
{
    if (!m_controller || !m_nav) return;
    // Only ids are compared; nothing is rebuilt unless a tracked id has a server id now. The tabs
    // replace their own ids on the same notification.
    bool changed = false;
    for (std::optional<QString> *id : {&m_nav->view().focusGroupId, &m_nav->view().focusSprintId}) {
        if (!*id) continue;
        const QString resolved = m_controller->resolveId(**id);
        if (resolved != **id) {
            *id = resolved;
            changed = true;
        }
    }
    // The canvas's choices about a group made offline (opened, documents shown or folded, the
    // inline form) follow it to its server id.
    if (auto *canvas = findChild<CanvasState *>(QString(), Qt::FindDirectChildrenOnly)) {
        bool canvasChanged = false;
        for (QSet<QString> *ids : {&canvas->expanded, &canvas->documentsOpened, &canvas->documentsCollapsed}) {
            QSet<QString> remapped;
            for (const QString &id : std::as_const(*ids)) remapped.insert(m_controller->resolveId(id));
            if (remapped != *ids) {
                *ids = std::move(remapped);
                canvasChanged = true;
            }
        }
        if (canvas->inlineGroupId) {
            const QString resolved = m_controller->resolveId(*canvas->inlineGroupId);
            if (resolved != *canvas->inlineGroupId) {
                canvas->inlineGroupId = resolved;
                canvasChanged = true;
            }
        }
        if (canvasChanged) canvas->notify();
    }
    if (changed) rebuild();
}

void WorkspaceFrame::scheduleRetranslate()
{
    // A new choice that leaves the language as it was (automatic on an English system, then
    // English) changes no text.
    if (m_retranslateScheduled || !m_context || int(m_context->localization().language()) == m_shownLanguage) return;
    m_retranslateScheduled = true;
    detach(retranslateAfterSaving(QPointer<WorkspaceFrame>(this)));
}

QCoro::Task<> WorkspaceFrame::retranslateAfterSaving(QPointer<WorkspaceFrame> self)
{
    // Text typed a moment ago is saved before the page that holds it is made again.
    if (!self) co_return;
    auto flush = self->flushAutosavers();
    co_await std::move(flush);
    if (!self) co_return;
    self->m_retranslateScheduled = false;
    if (self->m_context) self->m_shownLanguage = int(self->m_context->localization().language());
    self->retranslate();
}

void WorkspaceFrame::retranslate()
{
    if (!m_stack) return;
    // The bars hold no state of their own: they are made again in the new language.
    delete m_top;
    m_top = new TopOverlay(this, this);
    delete m_compact;
    m_compact = new CompactOverlay(this, this);
    // The pages are made again, unless they put their own texts in the new language: those keep what
    // the user chose on them, the one shown and those put aside alike.
    m_stack->forgetPages([](const QWidget *page) { return !mvFollowsLanguage(page); });
    // The open task and document tabs too.
    if (m_nav) m_nav->entityLayer()->remakeAll();
    rebuild();
    emit retranslated();
}

void WorkspaceFrame::onAgentsFeature()
{
    if (!m_nav) return;
    int &view = m_nav->view().currentView;
    if (view == WorkspaceView::agents || view == WorkspaceView::graph) view = WorkspaceView::canvas;
    rebuild();
}

void WorkspaceFrame::rebuild()
{
    if (!m_nav || !m_stack) return;
    keepFocusSelectionValid();
    const double w = width();
    const bool tabsWide = w >= kTabsWide;
    const int view = currentView();
    const bool focusBoard = view == WorkspaceView::focus;

    // Narrow windows always show the home tab; the other tabs stay open for a wider window.
    const WorkspaceTab active = tabsWide ? m_nav->tabs().active() : m_nav->tabs().home();
    // A frame not on screen yet has no width of its own: it waits for its first real size.
    if (!tabsWide && isVisible() && !m_nav->tabs().active().isHome() && !m_homeScheduled) {
        m_homeScheduled = true;
        QPointer<WorkspaceFrame> self(this);
        afterFrame(this, [self] {
            if (!self) return;
            self->m_homeScheduled = false;
            if (self->m_mounted && !self->tabsEnabled()) self->m_nav->selectTab(self->m_nav->tabs().home().uid);
        });
    }
    m_entityShown = tabsWide && active.isEntity();

    // The top bar zooms with the interface; the pages start below it.
    const bool zen = zenActive();
    m_topBarHeight = (focusBoard || zen) ? 0 : topBarRoom();
    m_bottomReserve = (tabsWide || focusBoard || zen) ? 0 : kCompactReserve;
    // The page takes the room at once; the bars fade out over it (and back in when zen ends).
    if (zen != m_zenBarsHidden) {
        m_zenBarsHidden = zen;
        m_zenBars.animateTo(zen ? 0 : 1, MvMotion::d(this, ZenChrome::duration), MvCurve::easeInOut);
    }
    m_pageBottomInset = std::max(m_bottomReserve, floatingReserveNow());

    const bool stripVisible = tabBarVisible();
    WorkspaceTabBar *bar = m_nav->tabBar();
    if (m_context) bar->setInterfaceScale(m_context->uiScale().interfaceScale());
    // The strip's box is as tall as the bar at its scale.
    m_stripHeight.resolve(stripVisible ? bar->barHeight() : 0, MvMotion::d(this, std::chrono::milliseconds(220)),
                          MvCurve::easeInOutCubic);
    m_nav->refreshTabBar();
    bar->setVisible(stripVisible);

    // A page shown again learns the insets of the view it is shown in before it shows: told the
    // insets of the page before it first, it would lay itself out twice.
    m_stack->expectInsets(m_topBarHeight, m_pageBottomInset);
    m_stack->showPage(shownView(view), m_nav->loadedTabUid());
    m_stack->setInsets(m_topBarHeight, m_pageBottomInset);
    m_stack->update();
    if (!focusBoard) m_top->refresh();
    if (!tabsWide && !focusBoard) m_compact->refresh();

    layoutChildren();
    reportWindow();
    syncEmbeddedBar();
    syncZoomLift();
    m_barsShown = barsState();
    emit rebuilt();
}

QString WorkspaceFrame::barsState() const
{
    if (!m_controller) return {};
    return QString::number(int(m_controller->syncState())) + QLatin1Char('\n') + m_controller->syncLabel() + QLatin1Char('\n')
           + (m_controller->errorMessage() ? QStringLiteral("!") + *m_controller->errorMessage() : QString());
}

void WorkspaceFrame::syncEmbeddedBar()
{
    // While the tab strip stands at the top of the window the title strip above it folds away; it
    // is told a frame later, and only when that changes.
    if (!m_embeddedBar) {
        MvEnvironment *environment = MvEnvironment::of(this);
        if (!environment) return;
        m_embeddedBar = environment->macWindow().embeddedBarOf(MvMacWindow::viewIdOf(this));
    }
    if (m_embeddedBarScheduled || m_embeddedBar->value() == tabBarVisible()) return;
    m_embeddedBarScheduled = true;
    QPointer<WorkspaceFrame> self(this);
    afterFrame(this, [self] {
        if (!self) return;
        self->m_embeddedBarScheduled = false;
        if (self->m_mounted && self->m_embeddedBar) self->m_embeddedBar->setValue(self->tabBarVisible());
    });
}

void WorkspaceFrame::syncZoomLift()
{
    // The zoom pill keeps above the compact navigation; it is told a frame later, and only when
    // the room changes.
    if (!m_zoomLift) {
        UiZoomDockRegistry *registry = UiZoomDock::registry(this);
        if (!registry) return;
        m_zoomLift = registry->liftOf(MvMacWindow::viewIdOf(this));
    }
    if (m_zoomLiftScheduled || m_zoomLift->value() == m_bottomReserve) return;
    m_zoomLiftScheduled = true;
    QPointer<WorkspaceFrame> self(this);
    afterFrame(this, [self] {
        if (!self) return;
        self->m_zoomLiftScheduled = false;
        if (self->m_mounted && self->m_zoomLift) self->m_zoomLift->setValue(self->m_bottomReserve);
    });
}

double WorkspaceFrame::topBarRoom() const { return (width() >= kWide ? 68 : 60) * MvTokens::interfaceScale(this); }

void WorkspaceFrame::layoutChildren()
{
    if (!m_nav || !m_stack) return;
    const bool tabsWide = width() >= kTabsWide;
    const bool focusBoard = currentView() == WorkspaceView::focus;
    const int stripHeight = int(std::lround(m_stripHeight.value()));
    m_stripBox->setGeometry(0, 0, width(), stripHeight);
    m_stripBox->setVisible(stripHeight > 0);
    // The bar fills its box and slides up with it as the box closes.
    WorkspaceTabBar *bar = m_nav->tabBar();
    bar->setGeometry(0, stripHeight - bar->barHeight(), width(), bar->barHeight());
    const QRect content(0, stripHeight, width(), std::max(0, height() - stripHeight));

    // The view stack stays built under a task or document tab, so its page keeps its state.
    m_stack->setGeometry(content);
    m_stack->setVisible(!m_entityShown);
    // In zen mode the bars fade out while moving 3 % of their height off the page's edge, the top
    // bar up and the compact one down; fully faded they are gone.
    const double zenShown = m_zenBars.value();
    const auto zenSlide = [zenShown](int h) { return int(std::lround(0.03 * h * (1 - zenShown))); };
    m_top->setVisible(!focusBoard && !m_entityShown && zenShown > 0);
    if (!focusBoard) {
        const int h = std::max(m_top->overlayHeight(), int(topBarRoom() + MvTokens::px(this, 12)));
        m_top->setGeometry(0, content.top() - zenSlide(h), width(), h);
        m_top->setFade(zenShown, m_zenBarsHidden);
        m_top->raise();
    }
    const bool compact = !tabsWide && !focusBoard;
    m_compact->setVisible(compact && !m_entityShown && zenShown > 0);
    if (compact) {
        const int h = 120;
        m_compact->setGeometry(0, height() - h + zenSlide(h), width(), h);
        m_compact->setFade(zenShown, m_zenBarsHidden);
        m_compact->raise();
    }
    if (m_entityShown) {
        m_floating->hide();
    } else {
        const FloatingSlot slot = floatingSlotNow();
        const bool left = Handedness::of(this).isLeftHanded();
        m_floating->place(slot, aiFabOnScreen(), m_urgentShown, left, content);
        // Pages keep the column's side free, with a gap beside it, so that it covers nothing.
        const double room = m_floating->isVisible() ? m_floating->width() + slot.side + kFloatingGap : 0;
        m_stack->setSides(left ? room : 0, left ? 0 : room);
    }
    EntityTabLayer *layer = m_nav->entityLayer();
    layer->setGeometry(content);
    layer->setVisible(m_entityShown);
    if (m_entityShown) layer->raise();
}

void WorkspaceFrame::resizeEvent(QResizeEvent *) { rebuild(); }

void WorkspaceFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ZidurezPalette::of(this).background);
}

bool WorkspaceFrame::eventFilter(QObject *watched, QEvent *event)
{
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    QWidget *target = key ? widgetOrNull(watched) : nullptr;
    // A required update covers the window: its shortcuts wait for the update too.
    if (target && target->window() == window() && isVisible() && !AppUpdateHost::blocks(this)) {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        // The window's own shortcuts (the host's close and new-window keys) come before the key
        // press: a key the workspace takes is claimed here, so the press reaches it instead.
        if (event->type() == QEvent::ShortcutOverride) {
            if (takesKey(*keyEvent)) {
                event->accept();
                return true;
            }
        } else if (handleKey(keyEvent)) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool WorkspaceFrame::takesKey(const QKeyEvent &event) const
{
    if (!isKeyWindow()) return false;
    if (m_nav && m_nav->takesTabKey(event)) return true;
    return quickOpenKey(event);
}

bool WorkspaceFrame::quickOpenKey(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool command = mods.testFlag(Qt::ControlModifier) || mods.testFlag(Qt::MetaModifier);
    return command && !mods.testFlag(Qt::AltModifier) && event.key() == Qt::Key_O;
}

bool WorkspaceFrame::handleKey(QKeyEvent *event)
{
    if (!isKeyWindow()) return false;
    if (m_nav && m_nav->handleTabKey(*event)) return true;
    if (onZenEscape(*event)) return true;
    if (quickOpenKey(*event)) {
        if (m_quickOpenShowing || !m_controller || !m_controller->user()) return true;
        detach(openQuick());
        return true;
    }
    return false;
}

void WorkspaceFrame::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event)) QWidget::keyPressEvent(event);
}

void WorkspaceFrame::syncNow()
{
    if (!m_controller) return;
    detach(m_controller->refresh());
}

namespace {

// Keeps the updater client alive while the host looks for an update.
QCoro::Task<> accountMenuUpdaterCheck(std::shared_ptr<MacUpdater> updater)
{
    auto check = updater->checkForUpdates();
    co_await std::move(check);
}

} // namespace

QCoro::Task<> WorkspaceFrame::openAccountMenu()
{
    if (!m_controller) co_return;
    QPointer<WorkspaceFrame> self(this);
    QPointer<QWidget> anchor = m_top->bar()->avatar();
    auto menu = showAccountMenu(anchor.data(), m_controller->user(), m_demo, m_macUpdates);
    const std::optional<AccountMenuAction> chosen = co_await std::move(menu);
    if (!self || !chosen || !self->m_controller) co_return;
    switch (*chosen) {
    case AccountMenuAction::settings:
        if (self->m_nav) {
            auto settings = self->m_nav->openSettings();
            co_await std::move(settings);
        }
        break;
    case AccountMenuAction::logout: {
        auto signingOut = self->signOut();
        co_await std::move(signingOut);
        break;
    }
    case AccountMenuAction::checkUpdates:
        if (self->m_context && self->m_context->engine()) {
            // The host's updater shows its own window; nothing here waits for it.
            std::shared_ptr<MacUpdater> updater = macUpdaterForCurrentPlatform(self->m_context->engine()->messenger());
            if (updater) detach(accountMenuUpdaterCheck(updater));
        }
        break;
    }
}

QCoro::Task<> WorkspaceFrame::signOut()
{
    if (m_signingOut || !m_controller) co_return;
    QPointer<WorkspaceFrame> self(this);
    m_signingOut = true;
    auto asking = QuitGuard::confirmSignOut(m_context, QPointer<QWidget>(this));
    const bool go = co_await std::move(asking);
    if (!self) co_return;
    m_signingOut = false;
    if (go && m_controller) detach(m_controller->logout());
}

// ---- quick open, quick create and external actions ----------------------------------------------

QCoro::Task<> WorkspaceFrame::openQuick(std::optional<QString> initialText)
{
    auto run = runQuick(QPointer<WorkspaceFrame>(this), std::move(initialText));
    co_await std::move(run);
}

QCoro::Task<> WorkspaceFrame::runQuick(QPointer<WorkspaceFrame> self, std::optional<QString> initialText)
{
    self->m_quickOpenShowing = true;
    std::exception_ptr failure;
    if (self->m_quickOpen) {
        try {
            auto show = self->m_quickOpen(self.data(), std::move(initialText));
            co_await std::move(show);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (self) {
        self->m_quickOpenShowing = false;
        if (self->m_context && self->m_context->externalActions().hasPending()) self->scheduleDrain();
    }
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> WorkspaceFrame::createTask(NewTaskPreset preset)
{
    if (!m_taskForm) co_return;
    auto show = m_taskForm(this, std::move(preset));
    co_await std::move(show);
}

void WorkspaceFrame::scheduleDrain()
{
    if (m_drainScheduled || isViewWindow()) return;
    m_drainScheduled = true;
    afterFrame(this, [this] {
        m_drainScheduled = false;
        drainExternal();
    });
}

void WorkspaceFrame::drainExternal()
{
    if (!m_context || !m_controller || !m_controller->user() || isViewWindow()) return;
    ExternalActions &queue = m_context->externalActions();
    const std::optional<ExternalAction> action = queue.take();
    if (!action) return;
    if (m_quickOpenShowing) {
        queue.requeue(*action);
        return;
    }
    if (action->kind == ExternalActionKind::search) {
        detach(openQuick(action->text));
        return;
    }
    if (!action->text) {
        detach(createTask());
        return;
    }
    // A text from outside the process is never trusted (nobody vouches for the sender): the user
    // sees it in quick open and chooses what to create.
    detach(openQuick(action->text));
}

} // namespace zidurez
