/*
 * Lists, creates and revokes MCP access tokens over "/api/mcp-tokens", and converts between the
 * server's JSON and the types used here. Replies are read through small helpers that treat a
 * missing key, a wrong type and a non-object alike, so an odd reply gives defaults instead of a
 * type error. Creation first builds the request body from the fixed scope catalogue, then checks
 * the name, sends, and separates the secret from the connection data. Each request method copies
 * the shared client into its coroutine frame before it suspends, so a request under way does not
 * depend on the API object staying alive.
 */
#include "app/data/mcp_tokens_api.h"

#include "app/data/zidurez_exception.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace zidurez {

namespace {

// Returns a reference into the given map, or to one static null that outlives every call. The map
// must therefore outlive the result: do not pass a temporary and keep the reference.
const Json &tokenValueAt(const Json &map, const char *key) {
    static const Json kNull; // immutable
    if (!map.is_object())
        return kNull;
    auto it = map.find(key);
    return it == map.end() ? kNull : *it;
}

std::optional<QString> tokenTextAt(const Json &map, const char *key) {
    const Json &v = tokenValueAt(map, key);
    if (!v.is_string())
        return std::nullopt;
    return toQString(v.get<std::string>());
}

// Absent, non-text and unparsable dates all come back as none. A parsed date is converted to local
// time.
std::optional<DateTime> tokenDateAt(const Json &map, const char *key) {
    const auto text = tokenTextAt(map, key);
    if (!text)
        return std::nullopt;
    auto parsed = DateTime::tryParse(*text);
    if (!parsed)
        return std::nullopt;
    return parsed->toLocal();
}

// Ids that are not text keep their JSON form, so the number 42 becomes "42". Null gives an empty
// id.
QString idText(const Json &value) {
    if (value.is_string())
        return toQString(value.get<std::string>());
    if (value.is_null())
        return {};
    return toQString(value.dump());
}

} // namespace

McpConnection McpConnection::fromJson(const Json &map) {
    McpConnection c;
    const Json &id = tokenValueAt(map, "id");
    // "_id" is consulted only when "id" is missing or null.
    c.id = idText(id.is_null() ? tokenValueAt(map, "_id") : id);
    c.name = tokenTextAt(map, "name").value_or(QCoreApplication::translate("McpTokensApi", "Connection"));
    c.prefix = tokenTextAt(map, "prefix").value_or(QString());
    const Json &scopes = tokenValueAt(map, "scopes");
    if (scopes.is_array()) {
        for (const Json &s : scopes) {
            // Entries that are not text are skipped one by one; the remaining scopes keep the
            // server's order.
            if (s.is_string())
                c.scopes.append(toQString(s.get<std::string>()));
        }
    }
    c.createdAt = tokenDateAt(map, "createdAt");
    c.lastUsedAt = tokenDateAt(map, "lastUsedAt");
    c.expiresAt = tokenDateAt(map, "expiresAt");
    c.revokedAt = tokenDateAt(map, "revokedAt");
    return c;
}

// Revocation is tested first and wins over a later expiry. Without an expiry date the connection
// stays active until it is revoked.
bool McpConnection::isActive(const DateTime &now) const {
    if (revokedAt)
        return false;
    if (!expiresAt)
        return true;
    return expiresAt->isAfter(now);
}

bool McpConnection::isOAuth() const {
    // The prefix includes the middle dot and the space after it, so a name that is just "OAuth"
    // does not match.
    return name.startsWith(QStringLiteral("OAuth \u00B7 "));
}

QString CreatedMcpToken::toString() const {
    return QStringLiteral("CreatedMcpToken(") + connection.id + QStringLiteral(", token: [oculto])");
}

const QStringList &mcpScopeCatalogue() {
    static const QStringList kCatalogue = {
        QStringLiteral("read"),           QStringLiteral("tasks:write"),
        QStringLiteral("documents:write"), QStringLiteral("groups:write"),
        QStringLiteral("cards:write"),    QStringLiteral("sprints:write"),
        QStringLiteral("roadmaps:write"), QStringLiteral("portals:write"),
        QStringLiteral("memory:write"),   QStringLiteral("notes:write"),
        QStringLiteral("admin:delete")};
    return kCatalogue;
}

QList<McpExpiryOption> mcpExpiryOptionsFor() {
    // A value of 0 days means no expiry: mcpCreateTokenBody then leaves "expiresAt" out of the
    // request.
    return {{0, QCoreApplication::translate("McpTokensApi", "No expiration")},
            {30, QCoreApplication::translate("McpTokensApi", "30 days")},
            {90, QCoreApplication::translate("McpTokensApi", "90 days")},
            {365, QCoreApplication::translate("McpTokensApi", "1 year")}};
}

Json mcpCreateTokenBody(int days, const QString &name, const QSet<QString> &scopes,
                        const DateTime &now) {
    Json body = Json::object();
    body["name"] = name.trimmed();
    Json list = Json::array();
    // Walks the catalogue instead of the given set, which fixes the order and drops unknown
    // scopes. The set {"tasks:write", "other"} gives ["read", "tasks:write"], and an empty set
    // gives ["read"].
    for (const QString &scope : mcpScopeCatalogue()) {
        if (scope == QLatin1String("read") || scopes.contains(scope))
            list.push_back(scope.toStdString());
    }
    body["scopes"] = std::move(list);
    if (days > 0) {
        // Each day counts as exactly 24 hours, so 30 days adds 720 hours, whatever clock changes
        // the local time zone has in between.
        const DateTime expires = now.toUtc().add(std::chrono::hours(24) * days);
        body["expiresAt"] = expires.toIso8601String();
    }
    return body;
}

McpTokensApi::McpTokensApi(std::shared_ptr<ZidurezApiClient> client,
                           std::shared_ptr<const Clock> clock)
    : m_client(std::move(client)), m_clock(std::move(clock)) {}

bool McpTokensApi::isTokenId(const QString &id) {
    // Anchored with \z: "$" would also accept the text followed by one line break.
    static const QRegularExpression kTokenId(QStringLiteral("^[a-f0-9]{16}\\z"));
    return kTokenId.match(id).hasMatch();
}

QCoro::Task<QList<McpConnection>> McpTokensApi::list() const {
    auto client = m_client;
    auto clock = m_clock;
    auto sent = client->request(QStringLiteral("GET"), QStringLiteral("/api/mcp-tokens"));
    const Json reply = co_await std::move(sent);
    // Accepts a bare array or an object with the array under "tokens". The pointer refers into
    // reply, which lives in the coroutine frame until the loop is done.
    const Json *items = nullptr;
    if (reply.is_array())
        items = &reply;
    else if (tokenValueAt(reply, "tokens").is_array())
        items = &tokenValueAt(reply, "tokens");
    QList<McpConnection> out;
    if (!items)
        co_return out;
    // Read once, after the reply has arrived, so that every connection is judged against the same
    // instant.
    const DateTime now = clock->now();
    for (const Json &element : *items) {
        if (!element.is_object())
            continue;
        McpConnection c = McpConnection::fromJson(element);
        if (c.isActive(now))
            out.append(std::move(c));
    }
    co_return out;
}

QCoro::Task<CreatedMcpToken> McpTokensApi::create(int days, QString name,
                                                  QSet<QString> scopes) const {
    auto client = m_client;
    Json body = mcpCreateTokenBody(days, name, scopes, m_clock->now());
    const QString trimmed = name.trimmed();
    // Checked before the request is made, so a bad name sends nothing. The size counts UTF-16
    // units after trimming: a character outside the basic plane, such as most emoji, counts as two
    // of the 80.
    if (trimmed.isEmpty() || trimmed.size() > 80)
        throw ZidurezException(
            QCoreApplication::translate("McpTokensApi", "Enter a name of up to 80 characters."));
    auto sent = client->request(QStringLiteral("POST"), QStringLiteral("/api/mcp-tokens"),
                                std::move(body));
    const Json reply = co_await std::move(sent);
    const Json &token = tokenValueAt(reply, "token");
    // The request has already been answered at this point, so the connection may exist on the
    // server even though its secret did not arrive. That is why the message asks for a refresh and
    // not for another try.
    if (!token.is_string() || token.get<std::string>().empty())
        throw ZidurezException(QCoreApplication::translate(
            "McpTokensApi",
            "The server didn't return the token. Refresh the list and check your connections."));
    // The token is erased from a copy, so the connection is parsed without the secret. Erasing it
    // from reply itself would leave the token reference above dangling before it is read below.
    Json rest = reply;
    rest.erase("token");
    CreatedMcpToken created;
    created.connection = McpConnection::fromJson(rest);
    created.token = toQString(token.get<std::string>());
    co_return created;
}

QCoro::Task<void> McpTokensApi::revoke(QString connectionId) const {
    // The id is appended to the request path as it stands, so its form has to be checked before
    // the path is built.
    if (!isTokenId(connectionId))
        throw ZidurezException(QCoreApplication::translate("McpTokensApi", "Invalid connection."),
                               400);
    auto client = m_client;
    auto sent = client->request(QStringLiteral("DELETE"),
                                QStringLiteral("/api/mcp-tokens/") + connectionId);
    co_await std::move(sent);
}

} // namespace zidurez
