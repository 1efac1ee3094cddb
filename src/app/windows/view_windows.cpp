/*
 * Wraps one engine window in a handle and passes the window's close request and destruction on to
 * two callbacks. The callbacks sit in a delegate shared by the handle and the window's signal
 * connections, so they still run after the handle has been dropped. The handle watches the window
 * through a QPointer and stops reaching for it once it is gone. A factory makes such handles for
 * an engine, while a separate windowing owner passes regular windows on and refuses dialogs.
 */
#include "app/windows/view_windows.h"

#include "engine/engine.h"
#include "engine/engine_view.h"
#include "engine/view_window.h"

namespace zidurez {

// The receiver of the window's events; it outlives the handle as long as the window does.
struct ViewWindowHandle::Delegate {
    // Emptied by destroy(); while it is empty, a close request destroys the window directly.
    std::function<void()> onCloseRequested;
    std::function<void()> onDestroyed;
};

std::shared_ptr<ViewWindowHandle> ViewWindowHandle::create(zengine::Engine *engine,
                                                           std::function<void()> onCloseRequested,
                                                           std::function<void()> onDestroyed, QSize size)
{
    zengine::ViewWindow *window = engine ? engine->createViewWindow(size, QString::fromLatin1(kTitle)) : nullptr;
    if (!window) return nullptr;
    std::shared_ptr<ViewWindowHandle> handle(new ViewWindowHandle());
    handle->m_controller = window;
    handle->m_viewId = window->viewId();
    auto delegate = std::make_shared<Delegate>();
    delegate->onCloseRequested = std::move(onCloseRequested);
    delegate->onDestroyed = std::move(onDestroyed);
    handle->m_delegate = delegate;
    QPointer<zengine::ViewWindow> guarded = window;
    QObject::connect(window, &zengine::ViewWindow::closeRequested, window, [delegate, guarded] {
        if (delegate->onCloseRequested) delegate->onCloseRequested();
        else if (guarded) guarded->destroyWindow();
    });
    QObject::connect(window, &QObject::destroyed, [delegate] {
        // Taking the callback out before calling it leaves the slot empty, so it cannot run a
        // second time.
        if (auto done = std::exchange(delegate->onDestroyed, {})) done();
    });
    return handle;
}

// Dropping the handle does not destroy the window; destroy() does that.
ViewWindowHandle::~ViewWindowHandle() = default;

qint64 ViewWindowHandle::viewId() const { return m_viewId; }

zengine::ViewWindow *ViewWindowHandle::controller() const { return m_controller; }

void ViewWindowHandle::setTitle(const QString &title)
{
    if (!m_destroyed && m_controller) m_controller->setWindowTitle(title);
}

void ViewWindowHandle::setContent(QWidget *content)
{
    if (m_controller && m_controller->view()) m_controller->view()->setContent(content);
}

QWidget *ViewWindowHandle::content() const
{
    return m_controller && m_controller->view() ? m_controller->view()->content() : nullptr;
}

void ViewWindowHandle::destroy()
{
    if (m_destroyed) return;
    // Set before the window goes, so a destroy() called again from a callback returns at once.
    m_destroyed = true;
    // onDestroyed stays in place, since the window's end still has to be reported.
    m_delegate->onCloseRequested = {};
    if (m_controller) m_controller->destroyWindow();
}

InWindowDialogsOnly::InWindowDialogsOnly()
    : StateError(QStringLiteral("Dialogs open inside their window while view windows are on."))
{
}

InWindowDialogsOwner::InWindowDialogsOwner(std::shared_ptr<zengine::WindowingOwner> kept) : m_kept(std::move(kept)) {}

zengine::ViewWindow *InWindowDialogsOwner::createRegularWindow(const QSize &preferredSize, const QString &)
{
    // The caller's title is ignored in favour of the fixed one.
    return m_kept ? m_kept->createRegularWindow(preferredSize, QString::fromLatin1(ViewWindowHandle::kTitle)) : nullptr;
}

zengine::ViewWindow *InWindowDialogsOwner::createDialogWindow(QWidget *, const QSize &, const QString &)
{
    throw InWindowDialogsOnly();
}

EngineWindowFactory::EngineWindowFactory(zengine::Engine *engine) : m_engine(engine) {}

std::shared_ptr<AppNativeWindow> EngineWindowFactory::create(std::function<void()> onCloseRequested,
                                                             std::function<void()> onDestroyed, QSize size, QString title)
{
    std::shared_ptr<ViewWindowHandle> handle =
        ViewWindowHandle::create(m_engine, std::move(onCloseRequested), std::move(onDestroyed), size);
    // The window was created with the fixed title; the caller's replaces it here.
    if (handle) handle->setTitle(title);
    return handle;
}

} // namespace zidurez
