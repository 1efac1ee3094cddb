#pragma once

#include "app/core/json.h"
#include "app/models/zidurez_user.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace zidurez {

// The server a session belongs to.
struct SessionContext {
    QUrl baseUri;
};

// A session brought back at start-up: its server, the account, and whether the server has just
// confirmed it (false when it comes from the stored copy only).
struct RestoredSession {
    SessionContext context;
    ZidurezUser profile;
    bool verified = false;
};

// The last problem saving or clearing the stored session, as a localised text, or none.
class SessionPersistenceHealth {
public:
    virtual ~SessionPersistenceHealth() = default;
    virtual std::optional<QString> persistenceNotice() const = 0;
};

// The stored credential: {"version": 1, "token", "epoch", "profile"}.
struct StoredSession {
    QString token;
    QString epoch;
    ZidurezUser profile;
};

// Accepts an https address, or http to "localhost", "127.0.0.1" or "::1", with a non-empty host,
// an optional port, no user information, query or fragment, and an empty path or "/".
// Throws ArgumentError("URL de API inválida") otherwise.
QUrl validateServerBaseUrl(const QString &url);

// The origin text: scheme, "://", host and, when not the scheme's default, ":" and the port.
QString originText(const QUrl &url);
// Whether two addresses share scheme, host and port.
bool sameOrigin(const QUrl &a, const QUrl &b);

// The secure-store entry of the stored session for a server: "zidurez-session-" and the
// lower-case hexadecimal SHA-256 of the origin text.
QString sessionCredentialKey(const QUrl &baseUri);

// The JSON text of a stored session.
QString encodeStoredSession(const StoredSession &session);

// Reads a stored session. Gives none when the text is JSON of the wrong shape (version not 1,
// token or epoch not text, profile not an object, an empty token, or a token holding a carriage
// return, line feed or ";"). Throws FormatError when the text is not a JSON object, or the profile
// is not a readable user.
std::optional<StoredSession> decodeStoredSession(const QString &text);

} // namespace zidurez
