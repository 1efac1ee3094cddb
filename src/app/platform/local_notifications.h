#pragma once

#include "app/core/clock.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zidurez {

// How one timer alert is presented: a sound plays exactly when a cue is given.
struct TimerNotificationDetails {
    bool playSound = false;
    std::optional<QString> soundFile; // "<cue>.wav"
    // A readable copy of that file on disk, which the desktop's service plays.
    std::optional<QString> soundPath;

    friend bool operator==(const TimerNotificationDetails &, const TimerNotificationDetails &) = default;
};

// The settings of a scheduled timer alert for the sound cue's file base name (none: silent).
TimerNotificationDetails timerNotificationDetails(const std::optional<QString> &soundBaseName);

// Local notifications of the application, addressed by the application's own ids.
class LocalNotifications {
public:
    virtual ~LocalNotifications() = default;
    // Shows (or replaces) the notification `id` now.
    virtual void show(int id, const QString &title, const QString &body,
                      const TimerNotificationDetails &details = {}) = 0;
    // Shows it at `when` (now or in the past: at once), replacing an earlier schedule of `id`.
    virtual void schedule(int id, DateTime when, const QString &title, const QString &body,
                          const TimerNotificationDetails &details = {}) = 0;
    // Withdraws a scheduled or shown notification.
    virtual void cancel(int id) = 0;
    // Drops `id` when it is still waiting for its time; once shown it stays.
    virtual void unschedule(int id) = 0;
    // Withdraws every scheduled and shown notification of the application.
    virtual void cancelAll() = 0;

    // Calls `handler` with the id of a notification the user clicks, for as long as `context` lives.
    void onActivated(QObject *context, std::function<void(int id)> handler);
    // The user clicked the notification `id` (the desktop's report, or a test's).
    void reportActivated(int id);

private:
    std::vector<std::pair<QPointer<QObject>, std::function<void(int)>>> m_activationHandlers;
};

// Notifications through the desktop's freedesktop notification service on the session bus.
// Scheduled ones wait on in-process timers of `clock`, so they are shown only while the
// application runs. Without a session bus or a notification service, nothing is shown and the
// schedules still run (and are cancelled) in process.
class FreedesktopNotifications final : public QObject, public LocalNotifications {
    Q_OBJECT
public:
    // `clock` must outlive the service.
    explicit FreedesktopNotifications(Clock *clock, QString appName = QStringLiteral("Zidurez"),
                                      QObject *parent = nullptr);
    ~FreedesktopNotifications() override;

    void show(int id, const QString &title, const QString &body,
              const TimerNotificationDetails &details = {}) override;
    void schedule(int id, DateTime when, const QString &title, const QString &body,
                  const TimerNotificationDetails &details = {}) override;
    void cancel(int id) override;
    void unschedule(int id) override;
    void cancelAll() override;

    int scheduledCount() const { return int(m_scheduled.size()); }

    // The body as the desktop service shows it: with "body-markup" the service reads the body as
    // markup, so its "&", "<" and ">" are escaped and texts from elsewhere stay plain text.
    static QString bodyFor(const QString &body, bool markup);

private slots:
    // The desktop service's report of a click on one of its notifications.
    void actionInvoked(uint serviceId, const QString &actionKey);

private:
    struct Pending {
        int id;
        QString title;
        QString body;
        TimerNotificationDetails details;
    };
    void post(int id, QString title, QString body, TimerNotificationDetails details);
    void send(const Pending &pending);
    void askCapabilities();

    Clock *m_clock;
    QString m_appName;
    QHash<int, std::shared_ptr<TimerHandle>> m_scheduled;
    QHash<int, quint32> m_shown; // our id → the service's id
    // Whether the service reads bodies as markup; asked once, before the first notification.
    std::optional<bool> m_bodyMarkup;
    bool m_askingCapabilities = false;
    QList<Pending> m_waiting;
};

} // namespace zidurez
