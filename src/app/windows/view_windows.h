#pragma once

// The native windows of view windows: what the manager needs of one (its view, its title, its
// content, destroying it) and who makes them.

#include "app/core/errors.h"
#include "engine/windowing_owner.h"

#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace zengine {
class Engine;
class ViewWindow;
} // namespace zengine

namespace zidurez {

class AppNativeWindow {
public:
    virtual ~AppNativeWindow() = default;
    virtual qint64 viewId() const = 0;
    // Ignored once destroyed.
    virtual void setTitle(const QString &title) = 0;
    // Shows `content` filling the window, which takes it over (deleting earlier content).
    virtual void setContent(QWidget *content) = 0;
    virtual QWidget *content() const = 0;
    // Only the first call acts; the close-request action is forgotten and the window goes.
    virtual void destroy() = 0;
};

class AppNativeWindowFactory {
public:
    virtual ~AppNativeWindowFactory() = default;
    // A new window, not yet shown, or null when none can be made. `onCloseRequested` runs when the
    // user closes the window (the window stays until destroyed); `onDestroyed` runs once when it
    // is gone, however that happened.
    virtual std::shared_ptr<AppNativeWindow> create(std::function<void()> onCloseRequested,
                                                    std::function<void()> onDestroyed, QSize size, QString title) = 0;
};

// One view window of the engine.
class ViewWindowHandle final : public AppNativeWindow {
public:
    // Null when the engine runs without multi-view.
    static std::shared_ptr<ViewWindowHandle> create(zengine::Engine *engine, std::function<void()> onCloseRequested,
                                                    std::function<void()> onDestroyed, QSize size);
    ~ViewWindowHandle() override;

    qint64 viewId() const override;
    void setTitle(const QString &title) override;
    void setContent(QWidget *content) override;
    QWidget *content() const override;
    void destroy() override;
    bool destroyed() const { return m_destroyed; }
    zengine::ViewWindow *controller() const;

    static constexpr const char *kTitle = "Zidurez";

private:
    struct Delegate;
    ViewWindowHandle() = default;

    QPointer<zengine::ViewWindow> m_controller;
    std::shared_ptr<Delegate> m_delegate;
    qint64 m_viewId = 0;
    bool m_destroyed = false;
};

// The refusal of a separate dialog window while view windows are on.
class InWindowDialogsOnly : public StateError {
public:
    InWindowDialogsOnly();
};

// The engine's windowing owner while view windows are on: regular windows come from the owner it
// keeps, always titled "Zidurez"; a dialog window is refused with InWindowDialogsOnly, so every
// dialog is drawn inside the window that opens it.
class InWindowDialogsOwner final : public zengine::WindowingOwner {
public:
    explicit InWindowDialogsOwner(std::shared_ptr<zengine::WindowingOwner> kept);
    zengine::ViewWindow *createRegularWindow(const QSize &preferredSize, const QString &title) override;
    zengine::ViewWindow *createDialogWindow(QWidget *opener, const QSize &preferredSize, const QString &title) override;
    const std::shared_ptr<zengine::WindowingOwner> &kept() const { return m_kept; }

private:
    std::shared_ptr<zengine::WindowingOwner> m_kept;
};

// Makes the engine's view windows.
class EngineWindowFactory final : public AppNativeWindowFactory {
public:
    explicit EngineWindowFactory(zengine::Engine *engine);
    std::shared_ptr<AppNativeWindow> create(std::function<void()> onCloseRequested, std::function<void()> onDestroyed,
                                            QSize size, QString title) override;

private:
    QPointer<zengine::Engine> m_engine;
};

} // namespace zidurez
