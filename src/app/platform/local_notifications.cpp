/*
 * Shows, schedules and withdraws desktop notifications over D-Bus, keyed by the application's own
 * ids. show posts at once and schedule posts from a timer; post then sends the notification or,
 * until it is known whether the service reads markup, queues it in m_waiting. A successful reply
 * puts the service's id in m_shown, which is later used to replace, close or recognise that
 * notification. Clicks come back through actionInvoked to the registered handlers. Method calls to
 * the service are asynchronous, so their results arrive in later callbacks.
 */
#include "app/platform/local_notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <utility>

namespace zidurez {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
} // namespace

TimerNotificationDetails timerNotificationDetails(const std::optional<QString> &soundBaseName) {
    // An empty name counts as no cue, so sound is on only together with a file name: "bell" gives
    // "bell.wav". soundPath is left for the caller to fill.
    if (!soundBaseName || soundBaseName->isEmpty())
        return {};
    return {true, *soundBaseName + QStringLiteral(".wav")};
}

void LocalNotifications::onActivated(QObject *context, std::function<void(int id)> handler) {
    // Entries whose context is gone are dropped at each registration, so dead handlers do not pile
    // up.
    std::erase_if(m_activationHandlers, [](const auto &entry) { return !entry.first; });
    m_activationHandlers.emplace_back(context, std::move(handler));
}

void LocalNotifications::reportActivated(int id) {
    // A handler may add another while it runs: the list is walked as it was.
    const auto handlers = m_activationHandlers;
    // context is a QPointer, so testing it just before the call also catches one deleted by an
    // earlier handler.
    for (const auto &[context, handler] : handlers)
        if (context && handler) handler(id);
}

FreedesktopNotifications::FreedesktopNotifications(Clock *clock, QString appName, QObject *parent)
    : QObject(parent), m_clock(clock), m_appName(std::move(appName)) {
    // Clicks come back as a signal of the service; any sender may emit it, so only ids this
    // object showed count.
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The slot is matched by its text at run time: after renaming actionInvoked or changing its
    // parameters this would still compile, but clicks would no longer arrive.
    if (bus.isConnected())
        bus.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                    SLOT(actionInvoked(uint, QString)));
}

void FreedesktopNotifications::actionInvoked(uint serviceId, const QString &actionKey) {
    if (actionKey != QLatin1String("default"))
        return;
    // The hash is keyed by our id, so the service's id is searched among the values: with 7305
    // stored as 12, a click on 12 reports 7305.
    for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it) {
        if (it.value() == serviceId) {
            reportActivated(it.key());
            // Handlers may show or cancel notifications, which changes m_shown and can invalidate
            // the iterator, so the loop must not go on.
            return;
        }
    }
}

FreedesktopNotifications::~FreedesktopNotifications() = default;

void FreedesktopNotifications::show(int id, const QString &title, const QString &body,
                                    const TimerNotificationDetails &details) {
    // An earlier schedule of this id would otherwise post it again later.
    m_scheduled.remove(id);
    post(id, title, body, details);
}

QString FreedesktopNotifications::bodyFor(const QString &body, bool markup) {
    if (!markup)
        return body;
    // A single pass over the characters keeps the "&" of an inserted entity from being escaped
    // again: "a<b" becomes "a&lt;b".
    QString out;
    out.reserve(body.size());
    for (const QChar c : body) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

void FreedesktopNotifications::post(int id, QString title, QString body,
                                    TimerNotificationDetails details) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    Pending pending{id, std::move(title), std::move(body), std::move(details)};
    // This asks whether the answer is known, not what it is: a known false also sends at once.
    if (m_bodyMarkup) {
        send(pending);
        return;
    }
    m_waiting.append(std::move(pending));
    askCapabilities();
}

void FreedesktopNotifications::askCapabilities() {
    if (m_askingCapabilities)
        return;
    m_askingCapabilities = true;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("GetCapabilities"));
    auto *watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        QDBusPendingReply<QStringList> reply = *w;
        // A service that does not answer is taken to show bodies as they are.
        m_bodyMarkup = !reply.isError() && reply.value().contains(QStringLiteral("body-markup"));
        m_askingCapabilities = false;
        w->deleteLater();
        // The queue is emptied before sending, so no entry goes out twice. m_bodyMarkup is already
        // set by now, because send reads it to format the body.
        const QList<Pending> waiting = std::exchange(m_waiting, {});
        for (const Pending &pending : waiting)
            send(pending);
    });
}

void FreedesktopNotifications::send(const Pending &pending) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Copied because the reply arrives after the Pending behind the reference may be gone.
    const int id = pending.id;
    QVariantMap hints;
    // "sound-name" takes only names of the desktop's sound theme: a cue of ours travels as a file.
    if (!pending.details.playSound)
        hints.insert(QStringLiteral("suppress-sound"), true);
    else if (pending.details.soundPath)
        hints.insert(QStringLiteral("sound-file"), *pending.details.soundPath);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("Notify"));
    // Notify takes its arguments in this order and with these exact types, hence 0u and qint32.
    // The second is the id to replace, where 0 asks for a new notification; the closing -1 leaves
    // the display time to the service.
    call << m_appName << m_shown.value(id, 0u) << QString() << pending.title
         << bodyFor(pending.body, m_bodyMarkup.value_or(false))
         // A click on the notification itself is its "default" action.
         << QStringList{QStringLiteral("default"), tr("Open")} << hints << qint32(-1);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id](QDBusPendingCallWatcher *w) {
        QDBusPendingReply<quint32> reply = *w;
        // After a failed call an earlier service id stays in place.
        if (!reply.isError())
            m_shown.insert(id, reply.value());
        w->deleteLater();
    });
}

void FreedesktopNotifications::schedule(int id, DateTime when, const QString &title,
                                        const QString &body, const TimerNotificationDetails &details) {
    const Duration delay = when.toUtc() - m_clock->nowUtc();
    // The texts are captured by value, as the caller's references may be gone when the timer
    // fires. Storing the handle under the id drops that of an earlier schedule.
    std::shared_ptr<TimerHandle> timer =
        m_clock->singleShot(delay, [this, id, title, body, details] {
            post(id, title, body, details);
            m_scheduled.remove(id);
        });
    m_scheduled.insert(id, std::move(timer));
}

// An id can be in three places: waiting for its time, waiting for the capabilities answer, or
// shown. All three are cleared, and only a shown one needs a call to the service.
void FreedesktopNotifications::cancel(int id) {
    m_scheduled.remove(id);
    m_waiting.removeIf([id](const Pending &pending) { return pending.id == id; });
    const auto shown = m_shown.find(id);
    if (shown == m_shown.end())
        return;
    // Read before the erase, which invalidates the iterator. The entry goes even without a bus, so
    // a later show of this id asks for a new notification.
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

// An entry in m_waiting has already reached its time, so it is left to appear.
void FreedesktopNotifications::unschedule(int id) { m_scheduled.remove(id); }

void FreedesktopNotifications::cancelAll() {
    m_scheduled.clear();
    m_waiting.clear();
    // cancel erases from m_shown, so the loop walks a copy of the keys.
    const QList<int> ids = m_shown.keys();
    for (int id : ids)
        cancel(id);
}

} // namespace zidurez
