#pragma once

#include "app/core/json.h"
#include "app/data/server_oauth.h"
#include "app/models/zidurez_user.h"
#include "app/platform/web_authenticator.h"

#include <QString>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zidurez {

// The outcome of creating an account.
struct RegistrationResult {
    bool verificationEmailSent = false;
    QString message;
};

// How a deletion of the account ended: deleted on the server, or the session ended (the server
// refused the session) before the deletion was confirmed. The device's data is erased in both.
enum class AccountDeletionOutcome { deleted, sessionEnded };

// A group shared with the account, as the deletion summary lists it.
struct SharedGroupSummary {
    QString title;
    qint64 collaborators = 0;
};

// What deleting the account would remove, from GET "/api/account/delete".
struct AccountDeletionSummary {
    QString email;
    bool canDelete = true;
    bool requiresPassword = true;
    QString confirmationPhrase;
    qint64 tasks = 0;
    qint64 groups = 0;
    qint64 documents = 0;
    qint64 sharedWithMe = 0;
    std::vector<SharedGroupSummary> sharedGroups;

    // Missing or malformed values take their defaults; never fails on an object.
    static AccountDeletionSummary fromJson(const Json &map);
};

// Account operations that exist only against the server.
class AccountApi {
public:
    virtual ~AccountApi() = default;
    // The caller passes the e-mail trimmed and in lower case and the name trimmed.
    virtual QCoro::Task<RegistrationResult> registerAccount(QString email, QString name,
                                                            QString password) = 0;
    // The text to show.
    virtual QCoro::Task<QString> resendVerification(QString email) = 0;
    virtual QCoro::Task<> requestPasswordReset(QString email) = 0;
    virtual QCoro::Task<AccountDeletionSummary> accountDeletionSummary() = 0;
    // `password` is sent only when present and not empty.
    virtual QCoro::Task<> deleteAccount(QString confirmation, std::optional<QString> password) = 0;
};

// Sign-in through the browser with the server's OAuth (Google, or Apple without native sign-in).
class ServerOAuthRepository {
public:
    virtual ~ServerOAuthRepository() = default;
    virtual bool supportsServerOAuth(const QString &provider) const = 0;
    virtual QCoro::Task<MobileGrant> authorizeWithServer(QString provider) = 0;
    virtual QCoro::Task<> cancelServerOAuth() = 0;
    virtual QCoro::Task<ZidurezUser> exchangeMobileGrant(MobileGrant grant) = 0;
};

class GoogleSessionRepository {
public:
    virtual ~GoogleSessionRepository() = default;
    // Native Google sign-in; not offered on this platform (always fails).
    virtual QCoro::Task<> startGoogle() = 0;
};

class AppleSessionRepository {
public:
    virtual ~AppleSessionRepository() = default;
    virtual bool nativeAppleAvailable() const = 0;
    virtual QCoro::Task<ZidurezUser> loginWithApple(AppleCredential credential,
                                                    QString nonce) = 0;
};

// The text an account screen shows for a failure of these operations.
QString accountErrorMessage(std::exception_ptr error);

} // namespace zidurez
