#include "app/platform/ai_signal_notifications.h"

#include "app/platform/local_notifications.h"

namespace zidurez {

QCoro::Task<> NoAiSignalNotifications::show(QString, QString, QString) { co_return; }

LocalAiSignalNotifications::LocalAiSignalNotifications(LocalNotifications *service) : m_service(service) {}

quint32 LocalAiSignalNotifications::textHash(const QString &text) {
    quint32 h = 0;
    for (const QChar c : text) {
        h += c.unicode();
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    h &= 0x3FFFFFFFu;
    return h == 0 ? 1 : h;
}

int LocalAiSignalNotifications::notificationId(const QString &key) {
    return kFirstId + int((textHash(key) & 0x7FFFFFFFu) % kIdCount);
}

bool LocalAiSignalNotifications::init() {
    m_initialized = true;
    return true;
}

QCoro::Task<> LocalAiSignalNotifications::requestPermission() {
    init();
    co_return;
}

QCoro::Task<> LocalAiSignalNotifications::show(QString title, QString body, QString key) {
    init();
    // Failures of the desktop's service are its own; an alert that cannot be shown is dropped.
    try {
        if (m_service) m_service->show(notificationId(key), title, body);
    } catch (...) {
    }
    co_return;
}

} // namespace zidurez
