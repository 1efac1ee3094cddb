#include "app/platform/local_notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace zidurez {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
} // namespace

TimerNotificationDetails timerNotificationDetails(const std::optional<QString> &soundBaseName) {
    if (!soundBaseName || soundBaseName->isEmpty())
        return {};
    return {true, *soundBaseName + QStringLiteral(".wav")};
}

FreedesktopNotifications::FreedesktopNotifications(Clock *clock, QString appName, QObject *parent)
    : QObject(parent), m_clock(clock), m_appName(std::move(appName)) {}

FreedesktopNotifications::~FreedesktopNotifications() = default;

void FreedesktopNotifications::show(int id, const QString &title, const QString &body,
                                    const TimerNotificationDetails &details) {
    m_scheduled.remove(id);
    post(id, title, body, details);
}

void FreedesktopNotifications::post(int id, QString title, QString body,
                                    TimerNotificationDetails details) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QVariantMap hints;
    if (details.playSound && details.soundFile)
        hints.insert(QStringLiteral("sound-name"), *details.soundFile);
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("Notify"));
    call << m_appName << m_shown.value(id, 0u) << QString() << title << body << QStringList()
         << hints << qint32(-1);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id](QDBusPendingCallWatcher *w) {
        QDBusPendingReply<quint32> reply = *w;
        if (!reply.isError())
            m_shown.insert(id, reply.value());
        w->deleteLater();
    });
}

void FreedesktopNotifications::schedule(int id, DateTime when, const QString &title,
                                        const QString &body, const TimerNotificationDetails &details) {
    const Duration delay = when.toUtc() - m_clock->nowUtc();
    std::shared_ptr<TimerHandle> timer =
        m_clock->singleShot(delay, [this, id, title, body, details] {
            post(id, title, body, details);
            m_scheduled.remove(id);
        });
    m_scheduled.insert(id, std::move(timer));
}

void FreedesktopNotifications::cancel(int id) {
    m_scheduled.remove(id);
    const auto shown = m_shown.find(id);
    if (shown == m_shown.end())
        return;
    const quint32 serverId = *shown;
    m_shown.erase(shown);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("CloseNotification"));
    call << serverId;
    bus.asyncCall(call);
}

void FreedesktopNotifications::cancelAll() {
    m_scheduled.clear();
    const QList<int> ids = m_shown.keys();
    for (int id : ids)
        cancel(id);
}

} // namespace zidurez
