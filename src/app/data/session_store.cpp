/*
 * Checks server addresses, reduces them to an origin text, and converts the stored session to and
 * from JSON. Equality of two servers and the name of a server's stored credential both go through
 * originText, so the two cannot disagree on what counts as the same server. Encoding and decoding
 * share one record layout, marked version 1.
 */
#include "app/data/session_store.h"

#include "app/core/errors.h"

#include <QCryptographicHash>

namespace zidurez {

namespace {

int defaultPort(const QString &scheme) {
    if (scheme == u"https" || scheme == u"wss")
        return 443;
    if (scheme == u"http" || scheme == u"ws")
        return 80;
    // An unknown scheme gets -1, which no explicit port equals, so originText keeps the port for
    // it.
    return -1;
}

} // namespace

QUrl validateServerBaseUrl(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    const auto invalid = [] { return ArgumentError(QStringLiteral("URL de API inválida")); };
    if (!url.isValid() || url.isRelative())
        throw invalid();
    const QString scheme = url.scheme();
    const QString host = url.host();
    // hasQuery and hasFragment are true even for a bare "?" or "#" with nothing after it.
    if (host.isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        throw invalid();
    const QString path = url.path(QUrl::FullyEncoded);
    if (!path.isEmpty() && path != u"/")
        throw invalid();
    if (scheme == u"https")
        return url;
    if (scheme == u"http" &&
        (host == u"localhost" || host == u"127.0.0.1" || host == u"::1"))
        return url;
    throw invalid();
}

QString originText(const QUrl &url) {
    QString host = url.host(QUrl::FullyEncoded);
    // QUrl gives an IPv6 host without its brackets; without them the port could not be told from
    // the address.
    if (host.contains(u':'))
        host = u'[' + host + u']';
    QString out = url.scheme() + QStringLiteral("://") + host;
    const int port = url.port();
    // Port 443 is dropped for https but kept for http, and an absent port is -1, so both spellings
    // of a default port give one text.
    if (port >= 0 && port != defaultPort(url.scheme()))
        out += u':' + QString::number(port);
    return out;
}

bool sameOrigin(const QUrl &a, const QUrl &b) { return originText(a) == originText(b); }

// Any change to what originText returns changes the digest, and sessions stored earlier would no
// longer be found.
QString sessionCredentialKey(const QUrl &baseUri) {
    const QByteArray digest =
        QCryptographicHash::hash(originText(baseUri).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("zidurez-session-") + QString::fromLatin1(digest.toHex());
}

QString encodeStoredSession(const StoredSession &session) {
    Json record = Json::object();
    record["version"] = 1;
    record["token"] = session.token;
    record["epoch"] = session.epoch;
    record["profile"] = session.profile.toStoredJson();
    return jsonQText(record);
}

std::optional<StoredSession> decodeStoredSession(const QString &text) {
    const Json record = parseJson(text);
    if (!record.is_object())
        throw FormatError(QStringLiteral("Sesión local inválida"));
    const auto version = record.find("version");
    // The integer test comes first, so a version written as 1.0 or "1" gives none and get is not
    // called on another type.
    if (version == record.end() || !version->is_number_integer() || version->get<qint64>() != 1)
        return std::nullopt;
    const auto token = record.find("token");
    const auto epoch = record.find("epoch");
    const auto profile = record.find("profile");
    if (token == record.end() || !token->is_string() || epoch == record.end() ||
        !epoch->is_string() || profile == record.end() || !profile->is_object())
        return std::nullopt;
    const QString tokenText = jsonString(*token);
    // A line break would end a header line and ";" would split a cookie value.
    if (tokenText.isEmpty() || tokenText.contains(u'\r') || tokenText.contains(u'\n') ||
        tokenText.contains(u';'))
        return std::nullopt;
    StoredSession out;
    out.token = tokenText;
    out.epoch = jsonString(*epoch);
    out.profile = ZidurezUser::fromJson(*profile);
    return out;
}

} // namespace zidurez
