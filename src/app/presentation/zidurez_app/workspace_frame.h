#pragma once

// The workspace frame: what a window shows once the user is signed in. It lays out the page of the
// current view under the translucent top bar, the compact navigation of narrow windows, and carries
// out the actions the host hands in. The pages of the views belong to their own screens; a view
// whose screen is not part of the application yet shows an empty page with its title.

#include "app/presentation/zidurez_app/app_context.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zidurez {

class AppContext;
class CompactOverlay;
class ExternalActions;
class SharedTimerShare;
class TopOverlay;
class ViewStack;
class ZidurezController;

class WorkspaceFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWide = 1024;
    static constexpr double kTabsWide = 640;
    static constexpr double kCompactReserve = 90;

    WorkspaceFrame(AppContext *context, ZidurezController *controller, bool demo, QWidget *parent = nullptr);
    ~WorkspaceFrame() override;

    ZidurezController *controller() const;
    AppContext *context() const { return m_context; }
    bool demo() const { return m_demo; }

    // ---- view state
    int currentView() const { return m_currentView; }
    // Switches the view (and forgets the focus board's search text); rebuilds.
    void setCurrentView(int view);
    const std::optional<QString> &focusGroupId() const { return m_focusGroupId; }
    const std::optional<QString> &focusSprintId() const { return m_focusSprintId; }
    void setFocusSelection(std::optional<QString> groupId, std::optional<QString> sprintId);
    const QString &focusQuery() const { return m_focusQuery; }
    bool inlineFormBusy() const { return m_inlineFormBusy; }
    void setInlineFormBusy(bool busy);

    // ---- measures (of the last build)
    bool wide() const { return width() >= kWide; }
    // At least 640 wide.
    bool tabsEnabled() const { return width() >= kTabsWide; }
    bool tabBarVisible() const;
    bool zenActive() const { return false; }
    double topBarHeight() const { return m_topBarHeight; }
    double bottomReserve() const { return m_bottomReserve; }
    double pageBottomInset() const { return m_pageBottomInset; }
    // View windows are not offered by this application: links never open one.
    bool windowsEnabled() const { return false; }
    // Without view windows the one window is always the key window.
    bool isKeyWindow() const { return true; }
    // The title and view the window reports.
    QString windowTitleText() const;
    std::optional<int> reportedPage() const;

    // ---- actions
    // Starts the controller's refresh and returns at once.
    void syncNow();
    QCoro::Task<> openAccountMenu();

    // ---- quick open and external actions
    bool quickOpenShowing() const { return m_quickOpenShowing; }
    // How quick open and the task form are shown; the screens that own those dialogs set them. Without
    // one the request completes at once.
    using QuickOpenPresenter = std::function<QCoro::Task<>(WorkspaceFrame *, std::optional<QString>)>;
    using TaskFormPresenter = std::function<QCoro::Task<>(WorkspaceFrame *)>;
    void setQuickOpenPresenter(QuickOpenPresenter presenter) { m_quickOpen = std::move(presenter); }
    void setTaskFormPresenter(TaskFormPresenter presenter) { m_taskForm = std::move(presenter); }
    QCoro::Task<> openQuick(std::optional<QString> initialText = std::nullopt);
    QCoro::Task<> createTask();
    void scheduleDrain();
    void drainExternal();

    // Lays everything out again from the state and the width.
    void rebuild();

    QWidget *page() const;
    TopOverlay *topOverlay() const { return m_top; }
    CompactOverlay *compactOverlay() const { return m_compact; }
    SharedTimerShare *timerShare() const { return m_timerShare; }

signals:
    void rebuilt();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window's keyboard shortcuts; true when the key was used.
    bool handleKey(QKeyEvent *event);
    void keepFocusSelectionValid();
    void reconcileTempIds();
    static QCoro::Task<> askUpdater(std::shared_ptr<class MacUpdater> updater, QPointer<WorkspaceFrame> self);
    void onAgentsFeature();
    static QCoro::Task<> runQuick(QPointer<WorkspaceFrame> self, std::optional<QString> initialText);

    QPointer<AppContext> m_context;
    QPointer<ZidurezController> m_controller;
    bool m_demo = false;

    int m_currentView = 0;
    std::optional<QString> m_focusGroupId;
    std::optional<QString> m_focusSprintId;
    QString m_focusQuery;
    bool m_inlineFormBusy = false;
    bool m_quickOpenShowing = false;
    bool m_macUpdates = false;
    bool m_drainScheduled = false;
    double m_topBarHeight = 0;
    double m_bottomReserve = 0;
    double m_pageBottomInset = 0;

    QuickOpenPresenter m_quickOpen;
    TaskFormPresenter m_taskForm;
    SharedTimerShare *m_timerShare = nullptr;

    ViewStack *m_stack = nullptr;
    TopOverlay *m_top = nullptr;
    CompactOverlay *m_compact = nullptr;
};

} // namespace zidurez
