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
        const int id = notificationId(key);
        if (m_service) {
            m_service->show(id, title, body);
            m_keys.insert(id, key);
        }
    } catch (...) {
    }
    co_return;
}

void LocalAiSignalNotifications::withdraw(const QString &key) {
    const int id = notificationId(key);
    // An id now showing another key's alert stays.
    if (!m_service || m_keys.value(id) != key) return;
    m_keys.remove(id);
    m_service->cancel(id);
}

void LocalAiSignalNotifications::onActivated(QObject *context, std::function<void(const QString &key)> handler) {
    if (!m_service || !handler) return;
    // The service outlives these alerts: the id is looked up in them only while they live.
    std::weak_ptr<bool> alive = m_alive;
    m_service->onActivated(context, [this, alive, handler = std::move(handler)](int id) {
        if (alive.expired()) return;
        const auto key = m_keys.constFind(id);
        if (key != m_keys.cend()) handler(*key);
    });
}

} // namespace zidurez
