/*
 * Attaches the notification channel and the preferences for AI signal alerts to a controller from
 * outside its class. Both live in a child object of the controller, found by its object name and
 * created by whichever function asks first. An alert checks the preference, then is shown in a
 * detached coroutine.
 */
#include "app/state/ai_signal_alerts.h"

#include "app/core/detach.h"
#include "app/platform/ai_signal_notifications.h"
#include "app/state/ai_signal_prefs.h"
#include "app/state/zidurez_controller.h"

#include <QPointer>

namespace zidurez {

namespace {

// Lives as a child of its controller, so it goes with it.
class AiSignalAlerts : public QObject {
public:
    explicit AiSignalAlerts(QObject *parent) : QObject(parent) {
        setObjectName(QStringLiteral("ai-signal-alerts"));
    }
    // Never null: the setter replaces a null argument with the same default, so showing an alert
    // needs no check.
    std::shared_ptr<AiSignalNotifications> notifications = std::make_shared<NoAiSignalNotifications>();
    QPointer<AiSignalPrefs> prefs;

    // The object name is the identity the cast relies on, so no other child of the controller may
    // carry it.
    static AiSignalAlerts &of(ZidurezController &controller) {
        for (QObject *child : controller.children())
            if (child->objectName() == u"ai-signal-alerts") return *static_cast<AiSignalAlerts *>(child);
        return *new AiSignalAlerts(&controller);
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
    // Without preferences, or once they have been destroyed and the QPointer is null, the alert is
    // shown.
    if (alerts.prefs && !alerts.prefs->notify()) return;
    std::shared_ptr<AiSignalNotifications> notifications = alerts.notifications;
    // The lambda captures nothing on purpose: parameters are kept in the coroutine frame, while
    // captures would end with the temporary lambda at the first suspension.
    detach([](std::shared_ptr<AiSignalNotifications> n, QString t, QString b, QString k) -> QCoro::Task<> {
        co_await n->show(std::move(t), std::move(b), std::move(k));
    }(std::move(notifications), title, body, key));
}

} // namespace zidurez
