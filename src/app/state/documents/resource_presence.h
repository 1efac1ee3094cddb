#pragma once

#include "app/core/clock.h"
#include "app/features/presence_repository.h"
#include "app/state/controller/controller_services.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zengine {
class Engine;
enum class AppLifecycleState;
} // namespace zengine

namespace zidurez {

class ShareInvitation;
class ResourcePresenceController;

// A version-4 UUID in its 8-4-4-4-12 lower-case text form, from `random` (16 bytes per call) or,
// without one, from the secure random source.
QString randomUuidV4(const std::function<QByteArray(qsizetype)> &random = {});

// Whether presence applies to a resource: somebody else can see it. `shares` are the shares the
// signed-in user made (only active ones count).
bool resourceIsShared(const QString &resourceId, const std::optional<QString> &userId,
                      const QList<ShareInvitation> &shares, const QString &ownerId,
                      bool sharedWithMe, const QString &resourceType,
                      const std::optional<QString> &groupId = std::nullopt,
                      const QStringList &linkedGroupIds = {},
                      const std::optional<QString> &sprintId = std::nullopt);

namespace presence_detail {
// One presence session of one resource, shared by every handle that joined it.
struct Session {
    QString resourceType;
    QString resourceId;
    QString sessionId;
    int refCount = 0;
    int editingCount = 0;
    bool active = true;
    QString key() const { return presenceKey(resourceType, resourceId); }
};
} // namespace presence_detail

// One view's join of a resource. Leaving is explicit (a handle dropped without leave() keeps its
// session joined, as a view that forgot to leave would).
class PresenceHandle {
public:
    PresenceHandle(QPointer<ResourcePresenceController> controller,
                   std::shared_ptr<presence_detail::Session> session);

    void setEditing(bool value);
    // Ends this join; only the first call acts.
    void leave();

    bool editing() const { return m_editing; }
    bool hasLeft() const { return m_left; }
    const QString &sessionId() const { return m_session->sessionId; }

private:
    QPointer<ResourcePresenceController> m_controller;
    std::shared_ptr<presence_detail::Session> m_session;
    bool m_editing = false;
    bool m_left = false;
};

// Who is looking at the shared tasks, documents, groups and sprints this device has open. Keeps
// one session per resource however many views join it, tells the server with a heartbeat when a
// session starts, every 15 s, on every editing change and when it ends, and keeps the users each
// reply or "presence:updated" event names. Going to the background ends every session on the
// server (the sessions stay joined here) until the application returns.
class ResourcePresenceController : public QObject, public PresenceService {
    Q_OBJECT
public:
    // Answers the request function of the server client, or an empty function (demo mode, task
    // window): then nothing is ever sent.
    using RequestSource = std::function<PresenceRepository::Request()>;
    using UserIdSource = std::function<std::optional<QString>()>;
    using IdGenerator = std::function<QString()>;

    static constexpr std::chrono::seconds kHeartbeatInterval{15};

    // `clock` must outlive the controller. `lifecycle`: the engine whose lifecycle the controller
    // follows while it holds sessions (none: only didChangeAppLifecycleState moves it).
    ResourcePresenceController(RequestSource requests, UserIdSource currentUserId, Clock *clock,
                               zengine::Engine *lifecycle = nullptr, IdGenerator newId = {},
                               QObject *parent = nullptr);
    ~ResourcePresenceController() override;

    // None when disposed, for a type other than "task", "document", "group" or "sprint", for an
    // empty id and for a temporary ("tmp_") id the server does not know yet.
    std::unique_ptr<PresenceHandle> join(const QString &resourceType, const QString &resourceId);

    QList<PresenceUser> usersOf(const QString &resourceType, const QString &resourceId) const;
    // The users other than the signed-in one (all of them when nobody is signed in).
    QList<PresenceUser> others(const QString &resourceType, const QString &resourceId) const;

    void didChangeAppLifecycleState(zengine::AppLifecycleState state);
    void setBackground(bool value);

    // PresenceService
    void handleEvent(const ApiEvent &event) override;
    void reset() override;
    void dispose() override;

    bool isBackground() const { return m_background; }
    bool isObserving() const { return m_observing; }
    bool isDisposed() const { return m_disposed; }
    bool heartbeatRunning() const { return m_timer != nullptr; }
    int sessionCount() const { return int(m_sessions.size()); }

Q_SIGNALS:
    void changed();

private:
    friend class PresenceHandle;
    using SessionPtr = std::shared_ptr<presence_detail::Session>;

    QCoro::Task<> _send(SessionPtr session, bool leave);
    void _sendDetached(const SessionPtr &session, bool leave);
    bool _current(const SessionPtr &session, quint64 generation) const;
    void _set(const QString &key, const QList<PresenceUser> &users);
    void _heartbeatAll();
    void _ensureTimer();
    void _observe();
    void _unobserve();
    void _notify();
    void _release(const SessionPtr &session);
    void _setEditing(const SessionPtr &session, bool value, bool wasEditing);

    RequestSource m_requests;
    UserIdSource m_currentUserId;
    Clock *m_clock;
    QPointer<zengine::Engine> m_lifecycle;
    IdGenerator m_newId;
    QHash<QString, SessionPtr> m_sessions;
    QHash<QString, QList<PresenceUser>> m_users;
    std::unique_ptr<TimerHandle> m_timer;
    QMetaObject::Connection m_lifecycleConnection;
    bool m_background = false;
    bool m_observing = false;
    bool m_disposed = false;
    quint64 m_generation = 0;
};

} // namespace zidurez
