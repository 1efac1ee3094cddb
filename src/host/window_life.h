#pragma once

#include "host/host_channels.h"
#include "host/window_chrome.h"

#include "engine/method_channel.h"

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zengine {
class Engine;
}

namespace zidurez::host {

class WindowLife;

// The host's side of one separate task window (a window with an engine of its own): its window
// chrome, its "window_life" channel, and the close question put to its engine before the window
// may go.
class TaskWindow : public QObject {
    Q_OBJECT

public:
    TaskWindow(QWidget *window, zengine::Engine *engine, WindowLife *owner, const ChromeOptions &chromeOptions);
    ~TaskWindow() override;

    QWidget *window() const { return m_window; }
    WindowChrome *chrome() const { return m_chrome.get(); }
    bool closeAllowed() const { return m_closeAllowed; }
    bool askingClose() const { return m_askingClose; }

    // The answer to a close of the window: yes when it may go now; otherwise the library is asked
    // (once at a time) and the window closes itself on its answer or after the time limit.
    bool windowShouldClose();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    zengine::MethodResult handleTaskWindowCall(const zengine::MethodCall &call);
    void settleClose(quint64 question, bool answer);
    void windowWillClose();

    QPointer<QWidget> m_window;
    QPointer<WindowLife> m_owner;
    std::unique_ptr<WindowChrome> m_chrome;
    std::unique_ptr<zengine::MethodChannel> m_life;
    bool m_closeAllowed = false;
    bool m_askingClose = false;
    // The number of the latest close question; a time limit of an older one settles nothing.
    quint64 m_question = 0;
    bool m_closed = false;
};

// The task windows of the process and the questions put to the main engine: "closeSecondaries"
// before the main window closes or the application quits while task windows are open, and
// "shouldQuit" before the program ends (a no: the library holds work it could not save and asks
// the user itself; "quitNow" from it then ends the program without asking again).
class WindowLife : public QObject {
    Q_OBJECT

public:
    explicit WindowLife(HostTimings timings, ChromeOptions chromeOptions, QObject *parent = nullptr);
    ~WindowLife() override;

    const HostTimings &timings() const { return m_timings; }

    // The main engine's "window_life" channel (on its host end), answered by `activateMain`.
    void openMainChannel(zengine::BinaryMessenger *messenger, QWidget *mainWindow);
    QWidget *mainWindow() const { return m_mainWindow; }

    // Sets up the host's side of a window the multi-window service created; null when the engine
    // shows no window of its own.
    TaskWindow *addTaskWindow(zengine::Engine *engine);
    QList<TaskWindow *> taskWindows() const;
    bool hasTaskWindows() const { return !m_taskWindows.empty(); }

    // Asks the main engine whether the task windows have been dealt with. Without task windows or a
    // main channel the answer is yes at once; while a question is out, later askers join it.
    void askCloseSecondaries(std::function<void(bool)> completion);
    bool closeSecondariesPending() const { return m_questions.contains(QStringLiteral("closeSecondaries")); }
    // Asks the main engine whether the program may end. Without a main channel the answer is yes
    // at once; while a question is out, later askers join it.
    void askShouldQuit(std::function<void(bool)> completion);
    // The answer the main window's close just had: the quit that follows does not ask again.
    void noteQuitAgreed() { m_quitAgreed = true; }

    // Places a new task window: the first from the main window's top-left corner, each further one
    // from the point the previous one returned.
    void cascade(QWidget *window);

signals:
    void taskWindowAdded(zidurez::host::TaskWindow *taskWindow);
    // The library had the user accept losing what it could not save: quit without asking it.
    void quitConfirmed();

private:
    friend class TaskWindow;
    void removeTaskWindow(TaskWindow *taskWindow);
    // One question of `method` to the main engine at a time; its reply or the time limit settles it.
    void ask(const QString &method, std::function<void(bool)> completion);
    void settle(const QString &method, quint64 question, bool answer);

    struct Question {
        quint64 number = 0;
        std::vector<std::function<void(bool)>> waiters;
    };

    HostTimings m_timings;
    ChromeOptions m_chromeOptions;
    QPointer<QWidget> m_mainWindow;
    std::unique_ptr<zengine::MethodChannel> m_mainLife;
    std::vector<std::unique_ptr<TaskWindow>> m_taskWindows;
    QHash<QString, Question> m_questions;
    quint64 m_questionCount = 0;
    bool m_quitAgreed = false;
    QPoint m_cascadePoint;
};

// Brings a window to the front and gives it the keyboard, showing it when hidden or minimised.
void bringToFront(QWidget *window);

} // namespace zidurez::host
