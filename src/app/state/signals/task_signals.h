#pragma once

// The table of AI signals raised on the account's tasks and subtasks: loaded from the server on
// every connection of the realtime link, kept current by "task:signal" events, pruned when signals
// expire, and dismissed by the user. Every AI-signal widget reads it.

#include "app/core/clock.h"
#include "app/core/json.h"
#include "app/models/task_signal.h"
#include "app/state/controller/controller_services.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zidurez {

class ZidurezController;

// One signal slot: a task holds at most one task-level signal and one per subtask.
struct SignalKey {
    QString taskId;
    std::optional<QString> subtaskId;

    // An empty subtask id names the task-level slot.
    static SignalKey normalized(const QString &taskId, const std::optional<QString> &subtaskId);
    friend bool operator==(const SignalKey &, const SignalKey &) = default;
    friend size_t qHash(const SignalKey &key, size_t seed = 0) {
        return qHashMulti(seed, key.taskId, key.subtaskId.has_value(), key.subtaskId.value_or(QString()));
    }
};

class TaskSignalsController final : public QObject, public TaskSignalsService {
    Q_OBJECT
public:
    using Request = std::function<QCoro::Task<Json>(QString, QString, std::optional<Json>)>;
    // The server's request operation, or an empty function when there is no server to ask (the
    // demo workspace, task windows): loads then do nothing and dismissals stay local.
    using RequestSource = std::function<Request()>;

    static constexpr Duration kFreshFor = std::chrono::seconds(8);
    static constexpr Duration kExpiryGrace = std::chrono::milliseconds(50);

    TaskSignalsController(std::function<void(const TaskSignal &)> onSignal, RequestSource client, Clock *clock,
                          QObject *parent = nullptr);
    ~TaskSignalsController() override;

    // The signals controller of `controller`, created on first use; null when it has none.
    static TaskSignalsController *of(ZidurezController *controller);
    // The one wired into a controller's services.
    static std::unique_ptr<TaskSignalsService> makeFor(ZidurezController &controller);

    std::vector<TaskSignal> signalList() const;
    std::optional<TaskSignal> signalFor(const QString &taskId) const;
    std::optional<TaskSignal> subtaskSignal(const QString &taskId, const std::optional<QString> &subtaskId) const;
    std::vector<TaskSignal> signalsForTask(const QString &taskId) const;
    bool hasSignals(const QString &taskId) const { return m_byTask.contains(taskId); }
    int count() const { return int(m_order.size()); }

    // True once per arrival within 8 seconds of it; the call consumes the arrival.
    bool takeFresh(const QString &taskId, const std::optional<QString> &subtaskId = std::nullopt);
    std::optional<SignalKey> takeFreshRowKey(const QString &taskId);
    std::optional<QString> dismissError(const QString &taskId, const std::optional<QString> &subtaskId) const;
    static QString dismissFailed();
    static QString taskPath(const QString &taskId, const std::optional<QString> &subtaskId);

    // True when the signal is gone for good; false when nothing was held, a dismissal of the key
    // is already running, or the server refused (the signal is back with its dismissError).
    QCoro::Task<bool> dismiss(QString taskId, std::optional<QString> subtaskId = std::nullopt);
    void pruneExpired();

    // TaskSignalsService
    void load() override;
    void applyEvent(const Json &data) override;
    void clear() override;
    void dispose() override;

    QCoro::Task<> loadNow();
    bool loading() const { return m_loading; }
    bool expiryTimerRunning() const { return m_expiryTimer != nullptr; }

    // Newest-first within kind rank, task-level before subtask-level.
    static bool compare(const TaskSignal &a, const TaskSignal &b);

signals:
    void changed();

private:
    static QCoro::Task<> runLoad(QPointer<TaskSignalsController> self, Request request, int generation);
    static QCoro::Task<bool> runDismiss(QPointer<TaskSignalsController> self, Request request, SignalKey key,
                                        TaskSignal held, int clears);

    void put(const SignalKey &key, const TaskSignal &signal);
    bool take(const SignalKey &key);
    void scheduleExpiry();
    void dropOrphans();
    void remove(const SignalKey &key);
    void notify();
    std::vector<TaskSignal> sorted(std::vector<TaskSignal> list) const;
    DateTime now() const { return m_clock->now(); }

    std::function<void(const TaskSignal &)> m_onSignal;
    RequestSource m_client;
    Clock *m_clock;
    QList<SignalKey> m_order;
    QHash<SignalKey, TaskSignal> m_table;
    // The keys of each task, so that a title finds its own signals without scanning the table.
    QHash<QString, QList<SignalKey>> m_byTask;
    QHash<SignalKey, DateTime> m_firstSeen;
    QHash<QString, std::pair<DateTime, SignalKey>> m_freshRows;
    QHash<SignalKey, QString> m_dismissErrors;
    QSet<QString> m_seenVersions;
    QSet<SignalKey> m_dismissing;
    QSet<SignalKey> m_touchedDuringLoad;
    int m_loadGeneration = 0;
    int m_clears = 0;
    bool m_loading = false;
    bool m_disposed = false;
    std::unique_ptr<TimerHandle> m_expiryTimer;
};

} // namespace zidurez
