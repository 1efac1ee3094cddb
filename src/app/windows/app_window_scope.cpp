/*
 * Ties the widget tree of one application window to the window manager and to the slot both sides
 * share. Widgets inside find their scope by walking up the parents with peek. Titles, pages and
 * close guards go from the frame through the scope into the slot, while requests for further
 * windows go to the manager. The manager is held weakly, so calls that need it answer with a
 * default once it is gone.
 */
#include "app/windows/app_window_scope.h"

#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_mac_title_strip.h"
#include "app/taskwindow/task_window_hub.h"
#include "app/windows/app_window_manager.h"
#include "engine/engine.h"

#include <QVariant>

namespace zidurez {

namespace {
constexpr const char *kScopeProperty = "zidurezAppWindowScope";
// A finished task for callers that are not coroutines themselves.
QCoro::Task<bool> runFalse() { co_return false; }
}

QCoro::Task<bool> openEntityWindow(QPointer<AppWindowManager> manager, WorkspaceTabKind kind, QString id, bool atMouse)
{
    // The weak pointer is a copy in the coroutine's own frame. The manager is not touched here
    // after the await below.
    if (!manager) co_return false;
    ZidurezController *controller = manager->controller();
    // Without a controller the id is used as given.
    const QString resolved = controller ? controller->resolveTaskId(id) : id;
    QCoro::Task<bool> open = manager->open(WindowSeed::entity(kind, resolved), atMouse);
    const bool opened = co_await std::move(open);
    co_return opened;
}

AppWindowScope::AppWindowScope(AppWindowManager *manager, std::shared_ptr<AppWindowSlot> slot, qint64 viewId,
                               QWidget *parent)
    : QWidget(parent), m_manager(manager), m_slot(std::move(slot)), m_viewId(viewId)
{
    setObjectName(m_slot && m_slot->key ? QStringLiteral("app-window-") + *m_slot->key : QStringLiteral("app-window-main"));
    // Stored as a plain QObject pointer, which peek casts back to the scope.
    setProperty(kScopeProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    MvMacWindow::setViewId(this, viewId);
    FrameWindow::attach(this, this);
}

AppWindowScope::~AppWindowScope()
{
    // The frame inside still talks to this window while it goes, so it goes first.
    delete m_child.data();
    // Detached only after the child is deleted, since the child may still look up its frame window
    // while it is destroyed.
    FrameWindow::attach(this, nullptr);
}

AppWindowScope *AppWindowScope::peek(const QWidget *context)
{
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        const QVariant value = w->property(kScopeProperty);
        // The first widget carrying the property ends the walk, so with nested scopes the
        // innermost one answers.
        if (value.isValid()) return qobject_cast<AppWindowScope *>(value.value<QObject *>());
    }
    return nullptr;
}

void AppWindowScope::setChild(QWidget *child)
{
    // Setting the same child again must return here, or the next line would delete the widget
    // about to be shown.
    if (m_child == child) return;
    delete m_child.data();
    m_child = child;
    if (!child) return;
    child->setParent(this);
    child->setGeometry(rect());
    child->show();
}

void AppWindowScope::resizeEvent(QResizeEvent *)
{
    if (m_child) m_child->setGeometry(rect());
}

// The main window's slot has no key, which is what tells it from a view window.
bool AppWindowScope::isViewWindow() const { return m_slot && m_slot->key.has_value(); }

// Without a manager there is no other window to compare with, so this one counts as key.
bool AppWindowScope::isKey() const { return !m_manager || m_manager->isKey(m_viewId); }

std::shared_ptr<WorkspaceTabsStore> AppWindowScope::tabsStore() { return m_slot ? m_slot->tabsStore : nullptr; }

std::optional<int> AppWindowScope::seedPage() const { return m_slot ? m_slot->seed.page : std::nullopt; }

void AppWindowScope::reportTitle(const QString &title)
{
    if (m_slot && m_slot->onTitle) m_slot->onTitle(title);
}

void AppWindowScope::reportPage(int page)
{
    if (m_slot && m_slot->onPage) m_slot->onPage(page);
}

void AppWindowScope::installCloseHooks(const void *owner, CloseGuard canClose, CloseGuard closeActiveTab)
{
    if (!m_slot) return;
    // Remembers who installed the hooks, so that only this owner can take them away.
    m_hookOwner = owner;
    // An empty guard becomes the default, so the slot's functions stay callable without a check:
    // closing is allowed and no tab is closed.
    m_slot->canClose = canClose ? std::move(canClose) : CloseGuard(AppWindowSlot::_yes);
    m_slot->closeActiveTab = closeActiveTab ? std::move(closeActiveTab) : CloseGuard(AppWindowSlot::_no);
}

void AppWindowScope::removeCloseHooks(const void *owner)
{
    // When frame B installs its hooks before the old frame A removes its own, A's late call no
    // longer matches the owner and B's hooks stay.
    if (!m_slot || owner != m_hookOwner) return;
    m_hookOwner = nullptr;
    m_slot->canClose = AppWindowSlot::_yes;
    m_slot->closeActiveTab = AppWindowSlot::_no;
}

bool AppWindowScope::canOpenViewWindow() const { return m_manager && m_manager->canOpen(); }

QCoro::Task<bool> AppWindowScope::openViewWindow(WorkspaceTabKind kind, QString id, bool atMouse)
{
    return openEntityWindow(m_manager, kind, std::move(id), atMouse);
}

QCoro::Task<bool> AppWindowScope::openPageWindow(int page)
{
    if (!m_manager) return runFalse();
    return m_manager->open(WindowSeed::view(page), false);
}

bool AppWindowScope::atWindowLimit() const { return m_manager && m_manager->atWindowLimit(); }

QCoro::Task<bool> AppWindowScope::openTaskWindow(QString taskId)
{
    // Every window of the engine shares the engine's one task-window hub.
    return zidurez::openTaskWindow(zengine::Engine::of(this), std::move(taskId));
}

} // namespace zidurez
