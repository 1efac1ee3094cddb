#pragma once

// The main engine's side of the task windows: it opens them, answers every message they send by
// carrying it out on the main controller, pushes fresh snapshots shortly after the controller
// changes, ends them with the session and asks them to close with the main window.

#include "app/core/clock.h"
#include "app/core/json.h"
#include "app/core/shared_completion.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zengine {
class Engine;
class MethodChannel;
class MultiWindowService;
} // namespace zengine

namespace zidurez {

class AppLocalePrefs;
class TaskItem;
class ZidurezController;

// What the hub needs of the multi-window service. The real one is PluginHost; tests script one.
class TaskWindowHost {
public:
    using HubHandler = std::function<QCoro::Task<Json>(QString method, Json message)>;
    // The outcome of a call on a window channel: whether it was answered, and its boolean answer.
    struct Answer {
        bool delivered = false;
        std::optional<bool> value;
    };

    virtual ~TaskWindowHost() = default;
    // Every message of every task window goes to `handler`; its reply goes back as the answer.
    virtual void setHubHandler(HubHandler handler) = 0;
    virtual QCoro::Task<Answer> call(QString windowId, QString method, Json body) = 0;
    // A new task window, hidden until it shows itself; answers its window id.
    virtual QCoro::Task<QString> create(QString taskId, bool demo) = 0;
    virtual void focus(const QString &windowId) = 0;
    // Called with the ids of the live windows whenever the service's list changes.
    virtual void setWindowsChanged(std::function<void(const QSet<QString> &)> listener) = 0;
};

// The hub's host over the multi-window service and its channel messenger.
class PluginHost final : public TaskWindowHost {
public:
    explicit PluginHost(zengine::MultiWindowService *service);
    ~PluginHost() override;

    void setHubHandler(HubHandler handler) override;
    QCoro::Task<Answer> call(QString windowId, QString method, Json body) override;
    QCoro::Task<QString> create(QString taskId, bool demo) override;
    void focus(const QString &windowId) override;
    void setWindowsChanged(std::function<void(const QSet<QString> &)> listener) override;

private:
    QPointer<zengine::MultiWindowService> m_service;
    std::unique_ptr<zengine::MethodChannel> m_hub;
    std::unique_ptr<QObject> m_watch;
};

// The launch argument text of a task window: {"kind": "task", "taskId", "demo"}.
QString taskWindowArgumentText(const QString &taskId, bool demo);

class TaskWindowHub : public QObject {
    Q_OBJECT

public:
    struct Options {
        Clock *clock = nullptr; // null: the system clock
        // The main window's language choice, which every snapshot carries; may be null.
        std::shared_ptr<AppLocalePrefs> localePrefs;
        // The answer to the host's "shouldQuit" on the same channel; none: yes.
        std::function<QCoro::Task<bool>()> shouldQuit;
    };

    TaskWindowHub(ZidurezController *controller, std::unique_ptr<TaskWindowHost> host, Options options,
                  QObject *parent = nullptr);
    ~TaskWindowHub() override;

    // The hub installed in this engine, or null.
    static TaskWindowHub *of(const zengine::Engine *engine);

    // Opens (or brings to the front) the window of the task; false while signed out, for a task
    // whose creation is not confirmed yet, or for a task not in the workspace.
    QCoro::Task<bool> open(QString taskId);
    // Asks every window to close; false when one of them refused.
    QCoro::Task<bool> closeAll();
    // What "openInMain" runs: the main window shows the task.
    void setOpenInMain(std::function<void(const QString &taskId)> action) { m_openInMain = std::move(action); }

    // One message of a window, answered with its reply map.
    QCoro::Task<Json> handle(QString method, Json message);
    // The snapshot of the window's task as it would be sent now.
    Json snapshotFor(const QString &taskId) const;

    QStringList windowIds() const;
    std::optional<QString> windowTask(const QString &windowId) const;

private:
    struct Window {
        QString windowId;
        QString taskId;
        std::optional<QString> lastSnapshot;
    };

    QCoro::Task<Json> _dispatch(QString method, Json message, QString windowId, QString taskId);
    QCoro::Task<Json> _dispatchTaskWrite(QString method, Json message, TaskItem task);
    QCoro::Task<bool> _create(QString taskId);
    static QCoro::Task<> _recoverSchedule(QPointer<ZidurezController> controller, QString taskId);
    void _confirmTagCatalog(const QString &taskId, const Json &data);
    QCoro::Task<> _sendSnapshot(QString windowId, QString text);
    void _push(const QString &windowId);
    void _pushAll();
    void _changed();
    void _endSession();
    void _reconcile(const QSet<QString> &live);
    std::optional<TaskItem> _task(const QString &taskId) const;
    std::optional<QString> _windowFor(const QString &taskId) const;
    bool _demo() const;

    QPointer<ZidurezController> m_controller;
    std::unique_ptr<TaskWindowHost> m_host;
    std::unique_ptr<Clock> m_ownClock;
    Clock *m_clock = nullptr;
    std::shared_ptr<AppLocalePrefs> m_localePrefs;
    QList<Window> m_windows;
    QHash<QString, SharedCompletion<bool>> m_opening;
    std::unique_ptr<TimerHandle> m_pushTimer;
    qint64 m_epoch = 0;
    std::function<void(const QString &)> m_openInMain;
    std::unique_ptr<zengine::MethodChannel> m_life;

    friend TaskWindowHub *installTaskWindowHub(zengine::Engine *, ZidurezController *, Options);
};

// Creates the engine's hub over its controller and answers the host's "closeSecondaries" on the
// window-lifecycle channel with closeAll, and its "shouldQuit" with the options' answer. Null
// without a multi-window service.
TaskWindowHub *installTaskWindowHub(zengine::Engine *engine, ZidurezController *controller,
                                    TaskWindowHub::Options options);

// Opens the task's window through the engine's hub; false without a hub or when opening failed.
QCoro::Task<bool> openTaskWindow(QPointer<zengine::Engine> engine, QString taskId);

} // namespace zidurez
