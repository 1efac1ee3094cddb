#pragma once

// The application of a task window's engine: it stays hidden until the mirror has its first
// snapshot, then shows the window with the task's page; it answers the close questions of the
// host and of the main window.

#include "app/core/shared_completion.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zengine {
class Engine;
class MethodChannel;
} // namespace zengine

namespace zidurez {

class AppContext;
class TaskDetail;
class TaskWindowMirror;
struct TaskWindowArgs;

// The library's side of the window-lifecycle channel. Without a host handler "closeNow" hides the
// engine's window through the multi-window service; platform errors are ignored.
QCoro::Task<> closeCurrentWindowNow(QPointer<zengine::Engine> engine);
QCoro::Task<> activateCurrentWindow(QPointer<zengine::Engine> engine);
QCoro::Task<> setCurrentWindowTitle(QPointer<zengine::Engine> engine, QString title);
// Task windows start hidden: this shows the engine's window.
void showCurrentTaskWindow(zengine::Engine *engine);
// Answers the host's "shouldClose" with `check`; every other method with nothing. The channel
// lives as long as the returned object.
std::unique_ptr<zengine::MethodChannel> bindTaskWindowClose(zengine::Engine *engine,
                                                            std::function<QCoro::Task<bool>()> check);

// The task's page in its window: the task detail of the window's own task. It refuses
// to close while one of the window's writes is still on its way to the main window.
class TaskWindowPage : public QWidget {
    Q_OBJECT

public:
    TaskWindowPage(TaskWindowMirror *mirror, QString taskId, QWidget *parent = nullptr);

    // Closes the page the way a back action would; false while a write is still being saved.
    bool requestClose();

    TaskDetail *detail() const { return m_detail; }

signals:
    void closed();

private:
    QPointer<TaskWindowMirror> m_mirror;
    QString m_taskId;
    TaskDetail *m_detail = nullptr; // a child of the page
};

class AppRootLook;

class TaskWindowApp : public QWidget {
    Q_OBJECT

public:
    TaskWindowApp(AppContext *context, TaskWindowMirror *mirror, QWidget *parent = nullptr);
    ~TaskWindowApp() override;

    // The close check: true when the window may close (its work saved and the hub told), false
    // while a change is still being saved. A check asked while another runs waits for its answer.
    QCoro::Task<bool> prepareClose();

    bool shown() const { return m_shown; }
    bool closing() const { return m_closing; }
    TaskWindowPage *page() const { return m_page; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _maybeShowDetail();
    void _openPage();
    void _pageClosed();
    // A change of language makes the page again, once typing in it is saved.
    void _scheduleRetranslate();
    static QCoro::Task<> _retranslate(QPointer<TaskWindowApp> self);
    QCoro::Task<> _finish();
    QCoro::Task<bool> _runCloseCheck();
    void applyTheme();

    QPointer<AppContext> m_context;
    QPointer<TaskWindowMirror> m_mirror;
    QPointer<zengine::Engine> m_engine;
    QWidget *m_home = nullptr;
    QPointer<TaskWindowPage> m_page;
    std::unique_ptr<zengine::MethodChannel> m_closeChannel;
    std::unique_ptr<AppRootLook> m_look;
    std::optional<SharedCompletion<bool>> m_runningCheck;
    bool m_decided = false;
    bool m_shown = false;
    bool m_detailClosed = false;
    bool m_closing = false;
    bool m_finishing = false;
    bool m_retranslating = false;
    // The language the page was made in.
    int m_shownLanguage = -1;
};

// A task window's start: its context, the mirror and its link to the hub, and the application.
// When the mirror cannot reach the hub, the window closes without being shown.
QCoro::Task<> runTaskWindowApplication(AppContext *context, TaskWindowArgs args);

} // namespace zidurez
