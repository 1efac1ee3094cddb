#include "app/presentation/zidurez_app/workspace_frame.h"

#include "app/core/detach.h"
#include "app/platform/mac_updater.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/compact_nav.h"
#include "app/presentation/zidurez_app/frame_chrome.h"
#include "app/presentation/zidurez_app/top_bar.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/state/app_update_controller.h"
#include "app/state/external_actions.h"
#include "app/state/recent_items.h"
#include "app/state/shared_timer_share.h"
#include "app/state/zidurez_controller.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_motion.h"
#include "app/ui/mv_page.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/zidurez_palette.h"
#include "engine/engine.h"
#include "features/agents/agents_feature.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zidurez {

namespace {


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
        MvTopInset::attach(this, top, bottom);
        relayout();
    }

protected:
    void resizeEvent(QResizeEvent *) override { relayout(); }

private:
    void relayout()
    {
        const QMarginsF padding = MvPageBody::paddingFor(width(), m_top, m_bottom);
        const QSize hint = m_title->sizeHint();
        m_title->setGeometry(int(padding.left()), int(padding.top()), std::max(0, int(width() - padding.left() - padding.right())),
                             hint.height());
    }

    int m_view;
    double m_top = 0;
    double m_bottom = 0;
    MvTextLabel *m_title = nullptr;
};

} // namespace

// The content of the frame: the dot grid on the canvas, the page, the top overlay and the compact
// navigation, back to front.
class ViewStack : public QWidget {
public:
    explicit ViewStack(WorkspaceFrame *frame) : QWidget(frame), m_frame(frame)
    {
        setObjectName(QStringLiteral("view-stack"));
        m_enter.onStep = [this] { placePage(); };
    }

    QWidget *page() const { return m_page; }

    void showPage(int view, int tabUid)
    {
        const auto key = std::make_pair(view, tabUid);
        if (m_page && m_key == key) return;
        m_key = key;
        delete m_page;
        auto *page = new ViewPage(view, this);
        m_page = page;
        auto *effect = new QGraphicsOpacityEffect(page);
        page->setGraphicsEffect(effect);
        m_enter.jumpTo(0);
        m_enter.animateTo(1, MvMotion::d(this, std::chrono::milliseconds(220)), MvCurve::easeOutCubic);
        page->show();
        placePage();
    }

    void setInsets(double top, double bottom)
    {
        if (auto *page = static_cast<ViewPage *>(m_page.data())) page->setInsets(top, bottom);
    }

    void placePage()
    {
        if (!m_page) return;
        const double t = m_enter.value();
        m_page->setGeometry(0, int(std::lround((1 - t) * 8)), width(), height());
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_page->graphicsEffect())) {
            effect->setOpacity(t);
            effect->setEnabled(t < 1);
        }
    }

protected:
    void resizeEvent(QResizeEvent *) override { placePage(); }

    void paintEvent(QPaintEvent *) override
    {
        if (shownView(m_frame->currentView()) != WorkspaceView::canvas) return;
        // The canvas's dot grid.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ZidurezPalette::of(this).dot, 1.8, Qt::SolidLine, Qt::RoundCap));
        QVector<QPointF> points;
        for (double y = 11; y < height(); y += 22)
            for (double x = 11; x < width(); x += 22) points << QPointF(x, y);
        p.drawPoints(points.constData(), int(points.size()));
    }

private:
    WorkspaceFrame *m_frame;
    QPointer<QWidget> m_page;
    std::pair<int, int> m_key{-1, -1};
    MvValueAnim m_enter{this, 1};
};

// ---- WorkspaceFrame -----------------------------------------------------------------------------

WorkspaceFrame::WorkspaceFrame(AppContext *context, ZidurezController *controller, bool demo, QWidget *parent)
    : QWidget(parent), m_context(context), m_controller(controller), m_demo(demo)
{
    setObjectName(QStringLiteral("workspace-frame"));
    setFocusPolicy(Qt::StrongFocus);
    m_stack = new ViewStack(this);
    m_top = new TopOverlay(this, this);
    m_compact = new CompactOverlay(this, this);

    if (context) connect(&context->agents(), &AgentsFeature::changed, this, &WorkspaceFrame::onAgentsFeature);

    // The account menu offers the update check only once the host's updater says it is there.
    if (context && context->engine()) {
        std::shared_ptr<MacUpdater> updater = macUpdaterForCurrentPlatform(context->engine()->messenger());
        if (updater) {
            detach(askUpdater(std::move(updater), QPointer<WorkspaceFrame>(this)));
        }
    }

    // The shared team timer of this controller; the timer's own screens are not in the application
    // yet, so the share holds no timer, but frames still count their reference.
    if (context && controller) m_timerShare = context->timerShares().acquire(*controller, {});

    if (controller) {
        connect(controller, &ZidurezController::changed, this, &WorkspaceFrame::reconcileTempIds);
        connect(controller, &ZidurezController::changed, this, &WorkspaceFrame::rebuild);
    }

    if (context) {
        connect(&context->externalActions(), &ExternalActions::changed, this, &WorkspaceFrame::scheduleDrain);
        scheduleDrain();
        detach(context->recentItems().load());
    }

    if (controller) {
        const Json &config = controller->sharedConfig();
        std::optional<QString> defaultView;
        if (config.is_object() && config.contains("defaultView") && config["defaultView"].is_string())
            defaultView = QString::fromStdString(config["defaultView"].get<std::string>());
        m_currentView = viewForDefaultSetting(defaultView);
    }
    qApp->installEventFilter(this);
    rebuild();
}

WorkspaceFrame::~WorkspaceFrame()
{
    qApp->removeEventFilter(this);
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
    m_currentView = view;
    m_focusQuery.clear();
    rebuild();
}

void WorkspaceFrame::setFocusSelection(std::optional<QString> groupId, std::optional<QString> sprintId)
{
    m_focusGroupId = std::move(groupId);
    m_focusSprintId = std::move(sprintId);
    rebuild();
}

void WorkspaceFrame::setInlineFormBusy(bool busy)
{
    if (m_inlineFormBusy == busy) return;
    m_inlineFormBusy = busy;
    rebuild();
}

bool WorkspaceFrame::tabBarVisible() const { return false; }

QWidget *WorkspaceFrame::page() const { return m_stack->page(); }

QString WorkspaceFrame::windowTitleText() const { return navLabel(m_currentView == WorkspaceView::focus ? WorkspaceView::canvas : m_currentView); }

std::optional<int> WorkspaceFrame::reportedPage() const { return m_currentView; }

void WorkspaceFrame::keepFocusSelectionValid()
{
    if (!m_controller) return;
    if (m_focusGroupId && !m_controller->keepsGroupSelection(*m_focusGroupId)) {
        m_focusGroupId.reset();
        m_focusSprintId.reset();
    }
    if (m_focusSprintId) {
        const Sprint *found = nullptr;
        for (const Sprint &sprint : m_controller->sprints())
            if (sprint.id() == *m_focusSprintId) found = &sprint;
        if (found) {
            if (m_focusGroupId && found->groupId() != *m_focusGroupId) m_focusSprintId.reset();
        } else if (!m_controller->keepsSprintSelection(*m_focusSprintId)) {
            m_focusSprintId.reset();
        }
    }
}

void WorkspaceFrame::reconcileTempIds()
{
    if (!m_controller) return;
    // Only ids are compared; nothing is rebuilt unless a tracked id has a server id now.
    bool changed = false;
    if (m_focusGroupId) {
        const QString resolved = m_controller->resolveId(*m_focusGroupId);
        if (resolved != *m_focusGroupId) {
            m_focusGroupId = resolved;
            changed = true;
        }
    }
    if (m_focusSprintId) {
        const QString resolved = m_controller->resolveId(*m_focusSprintId);
        if (resolved != *m_focusSprintId) {
            m_focusSprintId = resolved;
            changed = true;
        }
    }
    if (changed) rebuild();
}

void WorkspaceFrame::onAgentsFeature()
{
    if (m_currentView == WorkspaceView::agents || m_currentView == WorkspaceView::graph) m_currentView = WorkspaceView::canvas;
    rebuild();
}

void WorkspaceFrame::rebuild()
{
    keepFocusSelectionValid();
    const double w = width();
    const bool isWide = w >= kWide;
    const bool tabsWide = w >= kTabsWide;
    const bool focusBoard = m_currentView == WorkspaceView::focus;
    m_topBarHeight = (focusBoard || zenActive()) ? 0 : (isWide ? 68 : 60);
    m_bottomReserve = (tabsWide || focusBoard || zenActive()) ? 0 : kCompactReserve;
    m_pageBottomInset = m_bottomReserve;

    m_stack->setGeometry(rect());
    m_stack->showPage(shownView(m_currentView), 0);
    m_stack->setInsets(m_topBarHeight, m_pageBottomInset);
    m_stack->update();

    m_top->setVisible(!focusBoard);
    if (!focusBoard) {
        m_top->refresh();
        m_top->setGeometry(0, 0, width(), std::max(m_top->overlayHeight(), int(m_topBarHeight) + 12));
        m_top->raise();
    }
    const bool compact = !tabsWide && !focusBoard;
    m_compact->setVisible(compact);
    if (compact) {
        const int h = 120;
        m_compact->setGeometry(0, height() - h, width(), h);
        m_compact->refresh();
        m_compact->raise();
    }
    emit rebuilt();
}

void WorkspaceFrame::resizeEvent(QResizeEvent *) { rebuild(); }

void WorkspaceFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ZidurezPalette::of(this).background);
}

bool WorkspaceFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == window() && isVisible()) {
        if (handleKey(static_cast<QKeyEvent *>(event))) return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool WorkspaceFrame::handleKey(QKeyEvent *event)
{
    if (!isKeyWindow()) return false;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool command = mods.testFlag(Qt::ControlModifier) || mods.testFlag(Qt::MetaModifier);
    if (command && !mods.testFlag(Qt::AltModifier) && event->key() == Qt::Key_O) {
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

QCoro::Task<> WorkspaceFrame::openAccountMenu()
{
    if (!m_controller) co_return;
    QList<MvMenuItem> items;
    if (m_controller->user()) {
        const ZidurezUser &user = *m_controller->user();
        items << MvMenuItem::heading(user.name().isEmpty() ? user.email() : user.name());
    }
    if (m_macUpdates) items << MvMenuItem::of(QStringLiteral("checkUpdates"), QCoreApplication::translate("WorkspaceFrame", "Check for updates…"), MvGlyph{0xE145});
    items << MvMenuItem::of(QStringLiteral("logout"), QCoreApplication::translate("WorkspaceFrame", "Sign out"), MvGlyph{0xE10E});
    QPointer<WorkspaceFrame> self(this);
    QPointer<QWidget> anchor = m_top->bar()->avatar();
    auto menu = showMvMenu<QString>(anchor.data(), std::move(items));
    const std::optional<QString> chosen = co_await std::move(menu);
    if (!self || !chosen || !self->m_controller) co_return;
    if (*chosen == QLatin1String("logout")) {
        detach(self->m_controller->logout());
    } else if (*chosen == QLatin1String("checkUpdates") && self->m_context && self->m_context->engine()) {
        std::shared_ptr<MacUpdater> updater = macUpdaterForCurrentPlatform(self->m_context->engine()->messenger());
        if (updater) {
            auto check = updater->checkForUpdates();
            co_await std::move(check);
        }
    }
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

QCoro::Task<> WorkspaceFrame::createTask()
{
    if (!m_taskForm) co_return;
    auto show = m_taskForm(this);
    co_await std::move(show);
}

void WorkspaceFrame::scheduleDrain()
{
    if (m_drainScheduled) return;
    m_drainScheduled = true;
    afterFrame(this, [this] {
        m_drainScheduled = false;
        drainExternal();
    });
}

void WorkspaceFrame::drainExternal()
{
    if (!m_context || !m_controller || !m_controller->user()) return;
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
