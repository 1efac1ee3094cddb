#pragma once

#include "app/core/json.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

namespace zidurez {

// One person who has a shared resource open.
struct PresenceUser {
    QString userId;
    QString name; // trimmed; empty when missing or blank
    std::optional<quint32> color; // ARGB, always opaque
    bool editing = false;

    // None unless the value is an object with a non-empty text "userId".
    static std::optional<PresenceUser> tryParse(const Json &value);
    // Up to two letters from the first two words of the name, upper case; "?" when none.
    QString initials() const;

    friend bool operator==(const PresenceUser &, const PresenceUser &) = default;
};

// The users of a list, one per user id in first-seen order (a later entry's values win).
QList<PresenceUser> parsePresenceUsers(const Json &value);
// "#rgb" or "#rrggbb" (trimmed) as an opaque ARGB colour; none for anything else.
std::optional<quint32> parseHexColor(const Json &value);
// The resource key and users of a "presence:updated" event; none for a malformed one.
std::optional<std::pair<QString, QList<PresenceUser>>> parsePresenceEvent(const Json &data);
// "type:id", the id unchanged.
QString presenceKey(const QString &resourceType, const QString &resourceId);

struct PresenceHeartbeat {
    QString sessionId;
    QString resourceType;
    QString resourceId;
    bool editing = false;
    bool leave = false;
};

// Sends presence heartbeats. Made per heartbeat over the server client's request function.
class PresenceRepository {
public:
    using Request =
        std::function<QCoro::Task<Json>(QString method, QString path, std::optional<Json> body)>;

    explicit PresenceRepository(Request request);

    // POST "/api/presence"; the users now present (empty for a reply of another shape).
    QCoro::Task<QList<PresenceUser>> heartbeat(PresenceHeartbeat beat) const;

private:
    Request m_request;
};

} // namespace zidurez
