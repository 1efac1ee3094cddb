#pragma once

// The window a workspace frame lives in, as the frame sees it. A window that shows a workspace frame
// (the main window when the application runs with view windows, or an extra view window) attaches
// one to the widget that holds its `ZidurezApp`; the frame finds it through its parents once, when it
// is built. Without one the frame runs in single-window mode: view 0, the main window, always key,
// nothing reported, tabs kept in the per-account file.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace zidurez {

class EntityWindows;
class WorkspaceTabsStore;

class FrameWindow {
public:
    virtual ~FrameWindow() = default;

    // The id of the view that shows the frame.
    virtual int viewId() const = 0;
    // An extra view window (not the main window's slot).
    virtual bool isViewWindow() const = 0;
    // Whether this window is the key window now, so that of several windows only one takes keys.
    virtual bool isKey() const = 0;
    // The store of this window's tabs; null for the main window, which keeps them per account.
    virtual std::shared_ptr<WorkspaceTabsStore> tabsStore() = 0;
    // The view the window showed when it was opened or last reported; none for the configured default.
    virtual std::optional<int> seedPage() const = 0;
    // Opening entities in other windows; null while the application cannot open any.
    virtual EntityWindows *entityWindows() = 0;

    // The frame's reports, sent after a build when they changed: the window's title (a tab's title or
    // the current view's label) and its page (the view index, only for the home tab outside the focus
    // board).
    virtual void reportTitle(const QString &title) = 0;
    virtual void reportPage(int page) = 0;

    // The frame installs its close guard (may the window close now?) and the window menu's close
    // command (true when a tab was closed instead of the window) while it lives, and takes them back
    // when it goes; `owner` tells whose hooks are installed so that a later frame's are never removed.
    using CloseGuard = std::function<bool()>;
    virtual void installCloseHooks(const void *owner, CloseGuard canClose, CloseGuard closeActiveTab) = 0;
    virtual void removeCloseHooks(const void *owner) = 0;

    // Makes `window` the frame window of every frame built under `holder` (null removes it). The
    // window must outlive the frames under the holder or be removed first.
    static void attach(QWidget *holder, FrameWindow *window);
    // The nearest frame window among the widget's parents (the widget included), or null.
    static FrameWindow *of(const QWidget *widget);
};

} // namespace zidurez
