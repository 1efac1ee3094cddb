/*
 * Raises desktop alerts for AI signals and takes them back when their signal or session ends. A
 * helper object, created on first use as a child of the controller, keeps the notifier, the
 * preferences and the keys on show. Showing an alert first hooks the helper to the change reports
 * of the controller and of the signal table; later changes then withdraw whatever is out of date.
 */
#include "app/state/signals/ai_signal_alerts.h"

#include "app/core/detach.h"
#include "app/platform/ai_signal_notifications.h"
#include "app/state/signals/ai_signal_prefs.h"
#include "app/state/signals/task_signals.h"
#include "app/state/controller/zidurez_controller.h"

#include <QPointer>
#include <QSet>

namespace zidurez {

namespace {

// Lives as a child of its controller, so it goes with it.
class AiSignalAlerts : public QObject {
public:
    explicit AiSignalAlerts(QObject *parent) : QObject(parent) {
        // of() finds the helper by this name and casts without a check, so no other child may
        // carry it.
        setObjectName(QStringLiteral("ai-signal-alerts"));
    }
    std::shared_ptr<AiSignalNotifications> notifications = std::make_shared<NoAiSignalNotifications>();
    // Turns null when the preferences are destroyed; alerts are then shown without asking.
    QPointer<AiSignalPrefs> prefs;
    // The keys of the alerts on the desktop, each taken back once its signal is no longer held
    // (dismissed, expired, or cleared with the session).
    QSet<QString> shown;
    QPointer<TaskSignalsController> watched;
    // The session the alerts on the desktop belong to; any end of it (a sign-out, a refused
    // identity check) takes them all back.
    qint64 epoch = 0;
    bool watchingSession = false;

    static AiSignalAlerts &of(ZidurezController &controller) {
        for (QObject *child : controller.children())
            if (child->objectName() == u"ai-signal-alerts") return *static_cast<AiSignalAlerts *>(child);
        return *new AiSignalAlerts(&controller);
    }

    void watch(ZidurezController &controller) {
        // Moves to the current session only while no alert is up, so a leftover alert still counts
        // as the old session's.
        if (shown.isEmpty()) epoch = controller.sessionEpoch();
        if (!watchingSession) {
            watchingSession = true;
            QPointer<ZidurezController> owner(&controller);
            connect(&controller, &ZidurezController::changed, this, [this, owner] {
                if (owner && owner->sessionEpoch() != epoch) withdrawAll();
            });
        }
        TaskSignalsController *table = TaskSignalsController::of(&controller);
        // Connecting again to the same table would run reconcile twice per change.
        if (!table || table == watched) return;
        watched = table;
        connect(table, &TaskSignalsController::changed, this, &AiSignalAlerts::reconcile);
    }

    void withdrawAll() {
        for (const QString &key : std::as_const(shown)) notifications->withdraw(key);
        shown.clear();
    }

    void reconcile() {
        for (auto it = shown.begin(); it != shown.end();) {
            // A key is a task id, or a task id and a subtask id joined by a bar: "t1|s2" looks up
            // subtask s2 of t1, and "t1" the task's own signal.
            const qsizetype bar = it->indexOf(u'|');
            const QString taskId = bar < 0 ? *it : it->left(bar);
            const std::optional<QString> subtaskId = bar < 0 ? std::nullopt : std::optional<QString>(it->mid(bar + 1));
            if (watched && watched->subtaskSignal(taskId, subtaskId)) {
                ++it;
                continue;
            }
            notifications->withdraw(*it);
            it = shown.erase(it);
        }
    }
};

} // namespace

void setAiSignalNotifications(ZidurezController &controller, std::shared_ptr<AiSignalNotifications> notifications) {
    AiSignalAlerts::of(controller).notifications =
        notifications ? std::move(notifications) : std::make_shared<NoAiSignalNotifications>();
}

void setAiSignalPrefs(ZidurezController &controller, AiSignalPrefs *prefs) { AiSignalAlerts::of(controller).prefs = prefs; }

std::shared_ptr<AiSignalNotifications> aiSignalNotifications(ZidurezController &controller) {
    return AiSignalAlerts::of(controller).notifications;
}

AiSignalPrefs *aiSignalPrefs(ZidurezController &controller) { return AiSignalAlerts::of(controller).prefs; }

void showAiSignalAlert(ZidurezController &controller, const QString &title, const QString &body, const QString &key) {
    AiSignalAlerts &alerts = AiSignalAlerts::of(controller);
    if (alerts.prefs && !alerts.prefs->notify()) return;
    // Comes before the insert, since the epoch is only taken while shown is empty.
    alerts.watch(controller);
    alerts.shown.insert(key);
    std::shared_ptr<AiSignalNotifications> notifications = alerts.notifications;
    // Everything goes in as parameters, which the coroutine frame keeps; captures would die with
    // this temporary lambda while the call is still suspended.
    detach([](std::shared_ptr<AiSignalNotifications> n, QString t, QString b, QString k) -> QCoro::Task<> {
        auto showing = n->show(std::move(t), std::move(b), std::move(k));
        co_await std::move(showing);
    }(std::move(notifications), title, body, key));
}

} // namespace zidurez
