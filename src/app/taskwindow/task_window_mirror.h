#pragma once

// The controller of a task window. Its state comes only from the hub's snapshots; every write,
// read and request goes to the main window, which carries it out on the main controller.

#include "app/core/shared_completion.h"
#include "app/state/controller/zidurez_controller.h"

#include <QHash>

#include <functional>
#include <memory>

namespace zidurez {

class AppLocalePrefs;
class PluginTaskWindowLink;

class TaskWindowMirror final : public ZidurezController {
    Q_OBJECT

public:
    struct Parts {
        bool demo = false;
        std::shared_ptr<PluginTaskWindowLink> link;
        QString taskId;
        QString windowId;
        Clock *clock = nullptr;
        // The window's language choice, which follows the main window's; may be null.
        std::shared_ptr<AppLocalePrefs> localePrefs;
    };

    explicit TaskWindowMirror(Parts parts, QObject *parent = nullptr);
    ~TaskWindowMirror() override;

    const QString &taskId() const { return m_taskId; }
    const QString &windowId() const { return m_windowId; }
    qint64 hubEpoch() const { return m_epoch; }
    bool ready() const { return m_ready; }
    int callsInFlight() const { return m_inFlight; }
    // True only when the last snapshot's capability map holds exactly true under `name`.
    bool _cap(const QString &name) const;

    // Says hello to the hub until it answers with a snapshot; false when it never does.
    QCoro::Task<bool> connect();
    void applySnapshot(const Json &snapshot);
    // Waits (at most 6 s) until no call to the hub is in flight.
    QCoro::Task<> quiesce();
    // "bye" to the hub; failures are ignored.
    QCoro::Task<> sayGoodbye();

    void setOnSessionEnded(std::function<void()> action) { m_onSessionEnded = std::move(action); }
    void setOnRequestClose(std::function<QCoro::Task<bool>()> action) { m_onRequestClose = std::move(action); }

    // The relay of every task edit made in the window.
    QCoro::Task<bool> _sendTaskUpdate(TaskItem task, TaskPatch patch, bool merge = false);

    // ---- overrides ----
    void dispose() override;
    bool canEditTask(const TaskItem &task) const override;
    bool canAssignTask(const TaskItem &task) const override;
    bool canEditTaskTags(const TaskItem &task) const override;
    bool canWriteTaskTags(const TaskItem &task) const override;
    bool canTrashTask(const TaskItem &task) const override;
    bool canEditGroup(const QString &groupId) const override;
    bool canMutateWorkflow() const override;
    bool scheduleTaskBlocked(const QString &taskId) const override;
    QCoro::Task<bool> updateTask(TaskItem task, TaskPatch patch) override;
    QCoro::Task<bool> updateTaskText(QString taskId, Json fields) override;
    QCoro::Task<bool> updateStatus(TaskItem task, QString status,
                                   std::optional<QString> customStatusId = std::nullopt) override;
    QCoro::Task<bool> updateSubtaskStatus(TaskItem task, Subtask subtask, QString status) override;
    QCoro::Task<bool> trashTask(TaskItem task) override;
    QCoro::Task<Json> performGuardedAction(QString resourceId, QString path, Json body,
                                           QString method = QStringLiteral("POST"),
                                           std::optional<Json> receipt = std::nullopt) override;
    QCoro::Task<> refresh() override;
    QCoro::Task<bool> saveEntityFormDraft(QString kind, QString key, Json fields, Json base) override;
    QCoro::Task<std::optional<Json>> getEntityFormDraftOrThrow(QString kind, QString key) override;
    QCoro::Task<bool> discardEntityFormDraft(QString kind, QString key) override;
    QCoro::Task<bool> compareAndSaveEntityFormDraft(QString taskId, Json base, std::optional<Json> expected,
                                                    Json fields) override;
    QCoro::Task<> clearScheduleDraftReceipt(QString taskId, std::optional<Json> draft) override;
    QCoro::Task<> clearRecurrenceDraftReceipt(QString taskId, Json draft) override;
    // Only the window's own task goes into the Flow (first) or out of it, and a sprint only in the
    // task's group: the main window carries them out. False on refusal, with the text in
    // workflowActionError() or errorMessage().
    QCoro::Task<bool> _workflowAction(QString action, WorkflowChange change = {}) override;
    QCoro::Task<bool> _createSprint(SprintDraft draft, std::optional<QString> clientKey = std::nullopt) override;
    // Ask the main window to show this window's task there, or another task in its own task window.
    // Nothing is written, so a failure only answers false.
    QCoro::Task<bool> openInMain();
    QCoro::Task<bool> openTaskWindowFor(QString targetTaskId);

    // One message to the main window with the window's envelope, answered with the hub's reply map;
    // a failed call reads as {"ok": false} with the main window not responding. The task's page sends
    // "openInMain" {} and "openTaskWindow" {"targetTaskId"} this way.
    QCoro::Task<Json> _rpc(QString method, Json body);
    // Reads relayed to the hub: its data, or a ZidurezException with the hub's text.
    QCoro::Task<Json> _relayGet(QString path);

protected:
    bool _isTaskWindow() const override { return true; }

private:
    TaskWindowMirror(Parts parts, std::shared_ptr<QPointer<TaskWindowMirror>> owner, QObject *parent);
    static QCoro::Task<std::optional<bool>> _answerFrom(QPointer<TaskWindowMirror> mirror, QString method, Json body);
    Json _envelope(Json body) const;
    // The hub's reply, or none when the call failed.
    QCoro::Task<std::optional<Json>> _call(QString method, Json body);
    QCoro::Task<bool> _write(QString method, Json body);
    QCoro::Task<bool> _workflowWrite(QString method);
    QCoro::Task<std::optional<bool>> _answerHub(QString method, Json body);
    void _leaveCall();

    std::shared_ptr<PluginTaskWindowLink> m_link;
    QString m_taskId;
    QString m_windowId;
    std::shared_ptr<AppLocalePrefs> m_localePrefs;
    qint64 m_epoch = 0;
    Json m_caps = Json::object();
    bool m_ready = false;
    bool m_mirrorDisposed = false;
    int m_inFlight = 0;
    std::optional<SharedCompletion<void>> m_idle;
    QHash<QString, Json> m_formDrafts;
    std::function<void()> m_onSessionEnded;
    std::function<QCoro::Task<bool>()> m_onRequestClose;
};

} // namespace zidurez
