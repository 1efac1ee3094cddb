#pragma once

// The personal focus timer of one group: a free stopwatch or 25/5-minute pomodoro phases, the task the
// worked time belongs to, and the registration of that time on the task. The session lives only in
// memory and in the durable queue's journal of this device (versioned, so two timers of one group
// never overwrite each other); only a registration reaches the server, sent by the timer itself and
// reviewed against the server's receipt when its outcome is in doubt.

#include "app/core/json.h"
#include "app/data/pending_operation.h"
#include "app/models/focus_session.h"
#include "app/models/task_item.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <qcoro/qcorotask.h>

namespace zidurez {

class DurableQueue;
class MemoryFocusStore;
class ZidurezApiClient;
class ZidurezController;
class ZidurezRepository;

// The demo workspace's answer to a registration: the one PUT of a task's accumulated time, checked
// against the value the caller saw, written into the demo repository. Every other request is refused.
std::shared_ptr<ZidurezApiClient> makeFixtureFocusApi(std::weak_ptr<ZidurezRepository> repository);

// The in-memory focus queues of demo workspaces, one per workspace controller, held once per engine
// (by its application context) and dropped with their controller. All timers of one controller built
// under the same session key share one queue, so leaving a focus board and coming back keeps the
// session and any registration still queued.
class FocusDemoQueues : public QObject {
    Q_OBJECT
public:
    explicit FocusDemoQueues(QObject *parent = nullptr);
    ~FocusDemoQueues() override;

    // The restored demo queue of the controller's present session; built (and restored) on first
    // use. Fails when the journal cannot be restored.
    QCoro::Task<std::shared_ptr<DurableQueue>> queueFor(ZidurezController &controller);
    int size() const { return int(m_entries.size()); }

private:
    struct Holder;
    struct Entry {
        std::shared_ptr<MemoryFocusStore> store;
        std::shared_ptr<Holder> holder;
    };
    QHash<const ZidurezController *, Entry> m_entries;
};

class FocusTimerController : public QObject {
    Q_OBJECT
public:
    // `demoQueues` gives the demo workspace its queue; without one a demo timer has no storage.
    FocusTimerController(ZidurezController &controller, QString groupId, FocusDemoQueues *demoQueues = nullptr,
                         QObject *parent = nullptr);
    ~FocusTimerController() override;

    // ---- the session -------------------------------------------------------------------------------
    // Finds the queue and the stored session, and sends a registration still queued.
    QCoro::Task<> load();
    // Advances a running session in memory (the bar calls it every second); saves at a phase end.
    void tick();
    QCoro::Task<bool> toggle();
    QCoro::Task<bool> reset(bool force);
    QCoro::Task<bool> setMode(QString mode);
    QCoro::Task<bool> setTask(QString taskId);
    // Saves the session advanced to now.
    QCoro::Task<bool> flush();

    // ---- registration and review -------------------------------------------------------------------
    // Registers the worked time on the selected task (the time leaves the session in the same write).
    QCoro::Task<bool> registerTime();
    // Refreshes and reads the server's view of the pending registration.
    QCoro::Task<bool> review();
    // After a review: takes the registration back and returns its time to the session.
    QCoro::Task<bool> resolve();
    bool canRegister() const;
    // Sends the group's registration still queued on this device (the dialog's "Send now").
    QCoro::Task<bool> sendNow();
    // A queued registration that can go now: online, registration available, its task editable.
    bool canSendNow() const;
    // The group's pending registration when its task can be reviewed here.
    std::optional<PendingOperation> pendingOperation() const;
    bool reviewReady() const;

    void dispose();
    // Where a demo workspace's timer finds its queue; taken by the next load.
    void setDemoQueues(FocusDemoQueues *queues) { m_demoQueues = queues; }

    // ---- what the screens read ---------------------------------------------------------------------
    ZidurezController *controller() const { return m_controller.data(); }
    const QString &groupId() const { return m_groupId; }
    const FocusSession &session() const { return m_session; }
    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    bool disposed() const { return m_disposed; }
    bool dirty() const { return m_dirty; }
    bool saveFailed() const { return m_saveFailed; }
    const std::optional<QString> &message() const { return m_message; }
    const std::optional<QString> &receiptStatus() const { return m_receiptStatus; }
    const std::optional<Json> &remoteTimerElapsed() const { return m_remoteTimerElapsed; }
    bool hasQueue() const { return m_queue != nullptr; }
    // Signed in under the same session, and the group is still in the workspace.
    bool visible() const { return _visible(); }
    std::optional<TaskItem> selectedTask() const;
    bool invalidTaskTotal() const;
    bool hasPendingRecord() const { return _pendingOperation().has_value(); }
    // Whether the worked time may be logged to the task from here (in a task window: only its own
    // task, with the edit capability).
    bool editableForTimer(const TaskItem &task) const;
    // The group's tasks that the timer may log to, in workspace order.
    std::vector<TaskItem> choosableTasks() const;
    static bool validBase(const Json &timerElapsed);
    static FocusSession defaultSession();

signals:
    void changed();

private:
    bool _current() const;
    bool _visible() const;
    bool _demo() const;
    std::optional<PendingOperation> _pendingOperation() const;
    std::optional<TaskItem> _groupTask(const QString &taskId) const;
    qint64 _now() const;
    QCoro::Task<std::shared_ptr<DurableQueue>> _resolveQueue();
    QCoro::Task<bool> _save(FocusSession next);
    QCoro::Task<> _dispatchQueued();
    // The stored session, when the journal's copy moved on from the one in memory.
    bool _adoptStoredSession();
    // Adopts the stored copy when it moved on, unless a save of ours is under way.
    bool _followStored();
    void _workspaceChanged();
    void _notifyIfVisible();
    // Drops the failed send's message once its registration is settled (sent on reconnect,
    // closed by a review or by the private review, or its time returned).
    void _dropSettledLogMessage();
    std::optional<int> _dropAccessAfter(std::exception_ptr error, const QString &taskId);

    QPointer<ZidurezController> m_controller;
    QString m_groupId;
    QPointer<FocusDemoQueues> m_demoQueues;
    QString m_sessionKey;
    std::shared_ptr<DurableQueue> m_queue;
    FocusSession m_session;
    bool m_loading = false;
    bool m_busy = false;
    bool m_disposed = false;
    bool m_dirty = false;
    bool m_saveFailed = false;
    bool m_wasVisible = false;
    bool m_loadedOnce = false;
    std::optional<QString> m_message;
    // The registration a send's failure message speaks of, and that message.
    std::optional<std::pair<QString, QString>> m_pendingLogMessage;
    bool m_reviewed = false;
    std::optional<QString> m_receiptStatus;
    std::optional<Json> m_remoteTimerElapsed;
    qint64 m_reviewRemoteRevision = -1;
    qint64 m_reviewLocalRevision = -1;
};

} // namespace zidurez
