/*
 * Keeps one counted session per open resource and turns joins, editing changes, timer ticks and
 * lifecycle changes into heartbeats to the server. The users named by replies and by pushed events
 * both end in one map, and a change to it raises the changed signal. Replies arrive later than the
 * state they were asked in, so each is checked against the session, a generation counter and the
 * background flag before it is stored. Going to the background silences the sessions without
 * dropping them, while a reset drops them and leaves old handles without effect.
 */
#include "app/state/documents/resource_presence.h"

#include "app/core/detach.h"
#include "app/core/secure_random.h"
#include "app/models/share.h"
#include "engine/app_lifecycle.h"
#include "engine/engine.h"

#include <QMetaObject>

namespace zidurez {

using presence_detail::Session;

namespace {

bool joinableType(const QString &type) {
    return type == u"task" || type == u"document" || type == u"group" || type == u"sprint";
}

} // namespace

// The source may return fewer or more than 16 bytes: the array is padded with zeros or cut, so the
// fixed indexes below stay in range. The top four bits of byte 6 become the version and the top
// two of byte 8 the variant; a byte 0xFF turns into 0x4F and 0xBF respectively.
QString randomUuidV4(const std::function<QByteArray(qsizetype)> &random) {
    QByteArray bytes = random ? random(16) : secureRandomBytes(16);
    bytes.resize(16, '\0');
    bytes[6] = char((quint8(bytes[6]) & 0x0F) | 0x40);
    bytes[8] = char((quint8(bytes[8]) & 0x3F) | 0x80);
    const QString hex = QString::fromLatin1(bytes.toHex());
    return hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) +
           u'-' + hex.mid(20, 12);
}

// The cheap answers come first: nobody signed in means not shared, and a resource of another owner
// is shared by the mere fact that this user has it open. Only the user's own resources go on to
// the list of shares.
bool resourceIsShared(const QString &resourceId, const std::optional<QString> &userId,
                      const QList<ShareInvitation> &shares, const QString &ownerId,
                      bool sharedWithMe, const QString &resourceType,
                      const std::optional<QString> &groupId, const QStringList &linkedGroupIds,
                      const std::optional<QString> &sprintId) {
    if (!userId)
        return false;
    if (sharedWithMe)
        return true;
    if (ownerId != *userId)
        return true;
    QStringList groups;
    if (groupId)
        groups.append(*groupId);
    groups.append(linkedGroupIds);
    // A group is left out here because a share of the group itself already matches by type and id;
    // this covers what lies inside a shared group, through its own group or a linked one.
    const bool inGroup = resourceType == u"task" || resourceType == u"document" ||
                         resourceType == u"sprint";
    for (const ShareInvitation &share : shares) {
        if (share.status() != u"active" || share.ownerId() != *userId)
            continue;
        if (share.resourceType() == resourceType && share.resourceId() == resourceId)
            return true;
        if (share.resourceType() == u"group" && inGroup && groups.contains(share.resourceId()))
            return true;
        if (share.resourceType() == u"sprint" && resourceType == u"task" && sprintId &&
            share.resourceId() == *sprintId)
            return true;
    }
    return false;
}

// ---- handle ------------------------------------------------------------------------------------

PresenceHandle::PresenceHandle(QPointer<ResourcePresenceController> controller,
                               std::shared_ptr<Session> session)
    : m_controller(std::move(controller)), m_session(std::move(session)) {}

// The count is per session, not per handle. With two handles editing, one stopping takes it from 2
// to 1, and the beat sent still reports editing. Repeating the same value changes nothing, which
// keeps the count balanced.
void PresenceHandle::setEditing(bool value) {
    if (m_left || value == m_editing)
        return;
    m_editing = value;
    m_session->editingCount += value ? 1 : -1;
    if (m_controller && m_session->active && !m_controller->m_background)
        m_controller->_sendDetached(m_session, false);
}

void PresenceHandle::leave() {
    if (m_left)
        return;
    m_left = true;
    const bool wasEditing = m_editing;
    m_editing = false;
    if (wasEditing)
        m_session->editingCount -= 1;
    if (!m_controller)
        return;
    // The release comes before the check below: if this was the last handle, the session is now
    // inactive and its leave beat has replaced the editing update. The extra beat is only for
    // views that remain when the last editor goes.
    m_controller->_release(m_session);
    if (wasEditing && m_session->active && m_session->editingCount < 1 &&
        !m_controller->m_background)
        m_controller->_sendDetached(m_session, false);
}

// ---- controller --------------------------------------------------------------------------------

ResourcePresenceController::ResourcePresenceController(RequestSource requests,
                                                       UserIdSource currentUserId, Clock *clock,
                                                       zengine::Engine *lifecycle, IdGenerator newId,
                                                       QObject *parent)
    : QObject(parent), m_requests(std::move(requests)), m_currentUserId(std::move(currentUserId)),
      m_clock(clock), m_lifecycle(lifecycle), m_newId(std::move(newId)) {
    if (!m_newId)
        m_newId = [] { return randomUuidV4(); };
}

ResourcePresenceController::~ResourcePresenceController() {
    if (!m_disposed)
        dispose();
}

std::unique_ptr<PresenceHandle> ResourcePresenceController::join(const QString &resourceType,
                                                                 const QString &resourceId) {
    if (m_disposed || !joinableType(resourceType) || resourceId.isEmpty() ||
        resourceId.startsWith(QLatin1String("tmp_")))
        return nullptr;
    const QString key = presenceKey(resourceType, resourceId);
    SessionPtr session = m_sessions.value(key);
    if (!session) {
        session = std::make_shared<Session>();
        session->resourceType = resourceType;
        session->resourceId = resourceId;
        session->sessionId = m_newId();
        m_sessions.insert(key, session);
    }
    // True only for a session made just above, since one whose count falls to zero is removed from
    // the map. A second view therefore raises the count to 2 and sends nothing.
    if (session->refCount++ == 0) {
        _observe();
        _ensureTimer();
        if (!m_background)
            _sendDetached(session, false);
    }
    return std::make_unique<PresenceHandle>(QPointer<ResourcePresenceController>(this), session);
}

void ResourcePresenceController::_release(const SessionPtr &session) {
    // After a reset the old handles still hold their session; this stops them from touching a
    // newer session under the same key.
    if (!session->active)
        return;
    if (--session->refCount > 0)
        return;
    // Cleared before the leave beat goes out, so a reply to an earlier beat can't put the users
    // back.
    session->active = false;
    const QString key = session->key();
    if (m_sessions.value(key) == session)
        m_sessions.remove(key);
    const bool removedUsers = m_users.remove(key) > 0;
    if (!m_background)
        _sendDetached(session, true);
    if (m_sessions.isEmpty()) {
        m_timer.reset();
        _unobserve();
    }
    if (removedUsers) {
        // A view may leave while it is being rebuilt; its listeners hear of it afterwards.
        QMetaObject::invokeMethod(this, [this] { _notify(); }, Qt::QueuedConnection);
    }
}

QList<PresenceUser> ResourcePresenceController::usersOf(const QString &resourceType,
                                                        const QString &resourceId) const {
    return m_users.value(presenceKey(resourceType, resourceId));
}

QList<PresenceUser> ResourcePresenceController::others(const QString &resourceType,
                                                       const QString &resourceId) const {
    const std::optional<QString> me = m_currentUserId ? m_currentUserId() : std::nullopt;
    QList<PresenceUser> out;
    for (const PresenceUser &user : usersOf(resourceType, resourceId)) {
        if (!me || user.userId != *me)
            out.append(user);
    }
    return out;
}

void ResourcePresenceController::_sendDetached(const SessionPtr &session, bool leave) {
    detach(_send(session, leave));
}

// The session is taken by value so that the coroutine owns a share of it while it waits; a
// reference could dangle by then.
QCoro::Task<> ResourcePresenceController::_send(SessionPtr session, bool leave) {
    PresenceRepository::Request request = m_requests ? m_requests() : PresenceRepository::Request();
    if (!request)
        co_return;
    // The controller may be destroyed or reset during the wait, so a guarded pointer and the
    // generation are captured first and tested before any member is used.
    QPointer<ResourcePresenceController> self(this);
    const quint64 generation = m_generation;
    const QString key = session->key();
    PresenceRepository repository(std::move(request));
    PresenceHeartbeat beat{session->sessionId, session->resourceType, session->resourceId,
                           session->editingCount > 0, leave};
    QList<PresenceUser> users;
    bool failed = false;
    try {
        auto heartbeat = repository.heartbeat(std::move(beat));
        users = co_await std::move(heartbeat);
    } catch (...) {
        failed = true;
    }
    if (leave || !self || !self->_current(session, generation))
        co_return;
    // A failed beat shows nobody until the next one succeeds.
    _set(key, failed ? QList<PresenceUser>{} : users);
}

bool ResourcePresenceController::_current(const SessionPtr &session, quint64 generation) const {
    return !m_disposed && generation == m_generation && session->active && !m_background &&
           m_sessions.value(session->key()) == session;
}

// Listeners hear only of a real difference. The first list for a key is stored and announced even
// when it is empty.
void ResourcePresenceController::_set(const QString &key, const QList<PresenceUser> &users) {
    auto it = m_users.constFind(key);
    if (it != m_users.constEnd() && *it == users)
        return;
    m_users.insert(key, users);
    _notify();
}

void ResourcePresenceController::_heartbeatAll() {
    // A copy of the sessions, so the loop doesn't depend on the map staying unchanged while beats
    // are sent.
    const QList<SessionPtr> sessions = m_sessions.values();
    for (const SessionPtr &session : sessions)
        _sendDetached(session, false);
}

void ResourcePresenceController::_ensureTimer() {
    if (m_timer || m_background || m_disposed)
        return;
    m_timer = m_clock->periodic(kHeartbeatInterval, [this] { _heartbeatAll(); });
}

void ResourcePresenceController::_observe() {
    if (m_observing || !m_lifecycle)
        return;
    m_observing = true;
    m_lifecycleConnection =
        connect(m_lifecycle, &zengine::Engine::lifecycleStateChanged, this,
                [this](zengine::AppLifecycleState state) { didChangeAppLifecycleState(state); });
}

void ResourcePresenceController::_unobserve() {
    if (!m_observing)
        return;
    m_observing = false;
    disconnect(m_lifecycleConnection);
}

void ResourcePresenceController::_notify() {
    if (!m_disposed)
        Q_EMIT changed();
}

void ResourcePresenceController::handleEvent(const ApiEvent &event) {
    if (m_disposed)
        return;
    // A new connection gets a beat for each session at once instead of waiting for the next tick.
    if (event.event == u"connected") {
        if (!m_background)
            _heartbeatAll();
        return;
    }
    if (event.event != u"presence:updated" || !event.data)
        return;
    const auto parsed = parsePresenceEvent(*event.data);
    // Events for resources nobody here has joined are dropped, so the map holds no users that a
    // release would never remove.
    if (!parsed || m_background || !m_sessions.contains(parsed->first))
        return;
    _set(parsed->first, parsed->second);
}

void ResourcePresenceController::didChangeAppLifecycleState(zengine::AppLifecycleState state) {
    using zengine::AppLifecycleState;
    switch (state) {
    case AppLifecycleState::Paused:
    case AppLifecycleState::Hidden:
        setBackground(true);
        break;
    case AppLifecycleState::Resumed:
        setBackground(false);
        break;
    // These states leave the current mode as it is: a window that merely loses focus stays
    // present.
    case AppLifecycleState::Inactive:
    case AppLifecycleState::Detached:
        break;
    }
}

void ResourcePresenceController::setBackground(bool value) {
    if (m_disposed || value == m_background)
        return;
    // Set before the leave beats and the clearing, so that late replies fail the check in _current
    // and the emptied map stays empty. Sessions keep their counts and ids, and the return resumes
    // them with the timer and an immediate beat.
    m_background = value;
    if (value) {
        m_timer.reset();
        const QList<SessionPtr> sessions = m_sessions.values();
        for (const SessionPtr &session : sessions)
            _sendDetached(session, true);
        if (!m_users.isEmpty()) {
            m_users.clear();
            _notify();
        }
        return;
    }
    if (!m_sessions.isEmpty()) {
        _ensureTimer();
        _heartbeatAll();
    }
}

void ResourcePresenceController::reset() {
    // Makes replies still under way stale, even if the same resource is joined again before they
    // arrive. No leave beat is sent from here.
    ++m_generation;
    for (const SessionPtr &session : std::as_const(m_sessions))
        session->active = false;
    m_sessions.clear();
    m_timer.reset();
    m_background = false;
    _unobserve();
    if (!m_users.isEmpty()) {
        m_users.clear();
        _notify();
    }
}

void ResourcePresenceController::dispose() {
    if (m_disposed)
        return;
    // Runs before the flag is set because _notify is silent once disposed; this way listeners
    // still learn that the users were cleared.
    reset();
    m_disposed = true;
}

} // namespace zidurez
