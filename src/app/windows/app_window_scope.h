#pragma once

// The window around one application of the main engine: it tells the workspace frame inside which
// window it lives (its slot and view id) and opens entities in further view windows.

#include "app/presentation/zidurez_app/frame_window.h"
#include "app/presentation/zidurez_app/tab_navigator.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace zidurez {

class AppWindowManager;
struct AppWindowSlot;

// Opens a view window on one entity, the id taken in its confirmed form; false when the manager
// refused or is gone.
QCoro::Task<bool> openEntityWindow(QPointer<AppWindowManager> manager, WorkspaceTabKind kind, QString id,
                                   bool atMouse);

class AppWindowScope : public QWidget, public FrameWindow, public EntityWindows {
    Q_OBJECT
public:
    AppWindowScope(AppWindowManager *manager, std::shared_ptr<AppWindowSlot> slot, qint64 viewId,
                   QWidget *parent = nullptr);
    ~AppWindowScope() override;

    // The nearest scope around `context`, or null in single-window mode.
    static AppWindowScope *peek(const QWidget *context);

    const std::shared_ptr<AppWindowSlot> &slot() const { return m_slot; }
    // Shows `child` filling the scope.
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

    // FrameWindow
    int viewId() const override { return int(m_viewId); }
    bool isViewWindow() const override;
    bool isKey() const override;
    std::shared_ptr<WorkspaceTabsStore> tabsStore() override;
    std::optional<int> seedPage() const override;
    EntityWindows *entityWindows() override { return this; }
    void reportTitle(const QString &title) override;
    void reportPage(int page) override;
    void installCloseHooks(const void *owner, CloseGuard canClose, CloseGuard closeActiveTab) override;
    void removeCloseHooks(const void *owner) override;

    // EntityWindows
    bool hasViewWindows() const override { return m_manager != nullptr; }
    bool canOpenViewWindow() const override;
    QCoro::Task<bool> openViewWindow(WorkspaceTabKind kind, QString id, bool atMouse) override;
    // A separate task window through the engine's task-window hub.
    QCoro::Task<bool> openTaskWindow(QString taskId) override;
    QCoro::Task<bool> openPageWindow(int page) override;
    bool atWindowLimit() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<AppWindowManager> m_manager;
    std::shared_ptr<AppWindowSlot> m_slot;
    qint64 m_viewId = 0;
    const void *m_hookOwner = nullptr;
    QPointer<QWidget> m_child;
};

} // namespace zidurez
