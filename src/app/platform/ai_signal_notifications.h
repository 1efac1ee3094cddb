#pragma once

// Device notifications of AI signals that need the user.

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace zidurez {

class LocalNotifications;

class AiSignalNotifications {
public:
    virtual ~AiSignalNotifications() = default;
    // `title`: the task's title or "AI alert"; `key`: the task id, or task id "|" subtask id.
    virtual QCoro::Task<> show(QString title, QString body, QString key) = 0;
    // Takes back the alert of `key`, when one is shown: its signal is gone.
    virtual void withdraw(const QString &key) = 0;
    // Calls `handler` with the key of an alert the user clicks, for as long as `context` lives.
    virtual void onActivated(QObject *context, std::function<void(const QString &key)> handler) = 0;
};

// Shows nothing: what a controller has until the main window installs the real ones.
class NoAiSignalNotifications final : public AiSignalNotifications {
public:
    QCoro::Task<> show(QString title, QString body, QString key) override;
    void withdraw(const QString &) override {}
    void onActivated(QObject *, std::function<void(const QString &)>) override {}
};

// Alerts through the process's local notifications, ids 8100 … 8999 by the key, so that a newer
// alert of one task or subtask replaces the older one.
class LocalAiSignalNotifications final : public AiSignalNotifications {
public:
    static constexpr int kFirstId = 8100;
    static constexpr int kIdCount = 900;

    // `service`: the engine's notification service (it outlives the alerts); null shows nothing.
    explicit LocalAiSignalNotifications(LocalNotifications *service);

    QCoro::Task<> show(QString title, QString body, QString key) override;
    void withdraw(const QString &key) override;
    void onActivated(QObject *context, std::function<void(const QString &key)> handler) override;
    // The desktop asks no permission of its own; the first alert initialises the service.
    QCoro::Task<> requestPermission();

    // The 30-bit text hash of the key's UTF-16 code units (never 0).
    static quint32 textHash(const QString &text);
    static int notificationId(const QString &key);

private:
    bool init();

    LocalNotifications *m_service;
    bool m_initialized = false;
    // The key each shown id stands for now (different keys may share an id: the latest one).
    QHash<int, QString> m_keys;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zidurez
