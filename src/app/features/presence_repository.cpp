/*
 * Turns presence JSON into user lists, whether it comes as the reply to a heartbeat or as an
 * event. Both paths end in the same list parser, so they skip unreadable entries and merge
 * repeated users alike. An event also gives the key of its resource, built from type and id. A
 * heartbeat goes out through the request function handed over at construction.
 */
#include "app/features/presence_repository.h"

#include "app/features/crm_records.h"

#include <QHash>
#include <QRegularExpression>

namespace zidurez {

using namespace crmread;

std::optional<PresenceUser> PresenceUser::tryParse(const Json &value) {
    if (!value.is_object())
        return std::nullopt;
    const QString userId = crmread::text(value, "userId");
    if (userId.isEmpty())
        return std::nullopt;
    // A bad or missing colour does not reject the user: parseHexColor gives none and the other
    // values are kept.
    return PresenceUser{userId, crmread::text(value, "name").trimmed(),
                        parseHexColor(at(value, "color")), isTrue(value, "editing")};
}

QString PresenceUser::initials() const {
    static const QRegularExpression kSpace(QStringLiteral("\\s+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    const QStringList parts = name.split(kSpace, Qt::SkipEmptyParts);
    QString out;
    for (qsizetype i = 0; i < parts.size() && i < 2; ++i) {
        const QString &part = parts.at(i);
        // A character outside the basic plane takes two QChars; cutting after the first would
        // leave half a character, so the pair counts as one initial.
        const bool pair = part.size() >= 2 && part.at(0).isHighSurrogate() &&
                          part.at(1).isLowSurrogate();
        out += part.left(pair ? 2 : 1);
    }
    out = out.toUpper();
    return out.isEmpty() ? QStringLiteral("?") : out;
}

QList<PresenceUser> parsePresenceUsers(const Json &value) {
    QList<PresenceUser> users;
    if (!value.is_array())
        return users;
    QHash<QString, qsizetype> position;
    for (const Json &element : value) {
        auto user = PresenceUser::tryParse(element);
        if (!user)
            continue;
        // A repeated id overwrites its entry in place: ids a, b, a give a with its second values,
        // then b. Stored positions stay valid because nothing is removed from the list.
        if (auto it = position.constFind(user->userId); it != position.constEnd()) {
            users[*it] = *user;
        } else {
            position.insert(user->userId, users.size());
            users.append(*user);
        }
    }
    return users;
}

std::optional<quint32> parseHexColor(const Json &value) {
    if (!value.is_string())
        return std::nullopt;
    const QString text = toQString(value.get<std::string>()).trimmed();
    if (!text.startsWith(QLatin1Char('#')))
        return std::nullopt;
    QString rest = text.mid(1);
    // Each digit is doubled before the check below, so "#1af" becomes "11aaff" and "#xyz" still
    // fails as "xxyyzz".
    if (rest.size() == 3) {
        QString doubled;
        for (QChar c : rest)
            doubled += QString(2, c);
        rest = doubled;
    }
    static const QRegularExpression kHex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    if (!kHex.match(rest).hasMatch())
        return std::nullopt;
    // Six hex digits fill the low 24 bits, leaving the top byte for full alpha: "#1af" gives
    // 0xFF11AAFF.
    return 0xFF000000u | rest.toUInt(nullptr, 16);
}

std::optional<std::pair<QString, QList<PresenceUser>>> parsePresenceEvent(const Json &data) {
    if (!data.is_object() || !at(data, "resourceType").is_string())
        return std::nullopt;
    const QString resourceId = crmread::text(data, "resourceId");
    if (resourceId.isEmpty())
        return std::nullopt;
    return std::make_pair(presenceKey(crmread::text(data, "resourceType"), resourceId),
                          parsePresenceUsers(at(data, "users")));
}

QString presenceKey(const QString &resourceType, const QString &resourceId) {
    return resourceType + QLatin1Char(':') + resourceId;
}

PresenceRepository::PresenceRepository(Request request) : m_request(std::move(request)) {}

QCoro::Task<QList<PresenceUser>> PresenceRepository::heartbeat(PresenceHeartbeat beat) const {
    Json body = Json::object();
    body["sessionId"] = beat.sessionId;
    body["resourceType"] = beat.resourceType;
    body["resourceId"] = beat.resourceId;
    body["editing"] = beat.editing;
    body["leave"] = beat.leave;
    auto task = m_request(QStringLiteral("POST"), QStringLiteral("/api/presence"), std::move(body));
    const Json reply = co_await std::move(task);
    if (!reply.is_object())
        co_return QList<PresenceUser>{};
    co_return parsePresenceUsers(at(reply, "users"));
}

} // namespace zidurez
