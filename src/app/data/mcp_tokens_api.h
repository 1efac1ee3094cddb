#pragma once

#include "app/core/clock.h"
#include "app/core/date_time.h"
#include "app/core/json.h"
#include "app/data/api_client.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zidurez {

// One personal access token of the server's MCP endpoint, as the server lists it.
struct McpConnection {
    QString id;
    QString name;
    QString prefix;
    QStringList scopes;
    std::optional<DateTime> createdAt;
    std::optional<DateTime> lastUsedAt;
    std::optional<DateTime> expiresAt;
    std::optional<DateTime> revokedAt;

    // Tolerant: every field has a default; the name's default is localised when read.
    static McpConnection fromJson(const Json &map);
    bool isActive(const DateTime &now) const;
    // Connections the server made through OAuth are named "OAuth · ...".
    bool isOAuth() const;
};

// A token just created: the connection and the secret, which the server returns only once.
// The caller shows the token once and keeps no copy; the text form never contains it.
struct CreatedMcpToken {
    McpConnection connection;
    QString token;

    QString toString() const;
};

struct McpExpiryOption {
    int days = 0;
    QString label;
};

// The scope catalogue in display order; "read" is always granted.
const QStringList &mcpScopeCatalogue();
// The expiry choices in the active language.
QList<McpExpiryOption> mcpExpiryOptionsFor();
// {"name" (trimmed), "scopes" (catalogue order, "read" always), "expiresAt" (only for days > 0:
// now in UTC plus the days)}.
Json mcpCreateTokenBody(int days, const QString &name, const QSet<QString> &scopes,
                        const DateTime &now);

// The client of "/api/mcp-tokens". Holds nothing but its client and clock.
class McpTokensApi {
public:
    McpTokensApi(std::shared_ptr<ZidurezApiClient> client, std::shared_ptr<const Clock> clock);

    // The active connections; an unexpected reply shape gives an empty list.
    QCoro::Task<QList<McpConnection>> list() const;
    QCoro::Task<CreatedMcpToken> create(int days, QString name, QSet<QString> scopes) const;
    // Refuses an id that is not 16 lower-case hexadecimal digits with 400, sending nothing.
    QCoro::Task<void> revoke(QString connectionId) const;

    static bool isTokenId(const QString &id);

private:
    std::shared_ptr<ZidurezApiClient> m_client;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace zidurez
