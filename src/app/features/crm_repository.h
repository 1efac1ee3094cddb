#pragma once

#include "app/core/json.h"
#include "app/core/secret_bytes.h"
#include "app/data/api_client.h"
#include "app/data/crm_crypto.h"
#include "app/features/crm_records.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zidurez {

// The client of the server's people endpoints under "/api/crm/": contacts, circles, items,
// meetings, profiles, the vault, search, who-knows and meeting preparation. Holds nothing but its
// client; cheap to make per use. Every operation lets failures reach the caller, after mapping the
// vault's errors to CrmVaultClosed and CrmInvalidVaultKey.
//
// Ids placed into paths are percent-encoded; an empty id or a dot segment ("." or "..") is refused
// with ArgumentError before anything is sent, since it would address another resource.
class CrmRepository {
public:
    explicit CrmRepository(std::shared_ptr<ZidurezApiClient> client);

    // ---- contacts, circles, items, meetings
    QCoro::Task<QList<CrmContact>> contacts() const;
    QCoro::Task<CrmContact> createContact(CrmContactDraft draft) const;
    QCoro::Task<CrmContact> updateContact(QString contactId, CrmContactDraft draft) const;
    QCoro::Task<void> deleteContact(QString contactId) const;
    QCoro::Task<CrmProfile> profile(QString contactId, bool includeSensitive) const;

    QCoro::Task<QList<CrmCircle>> circles() const;
    QCoro::Task<CrmCircle> createCircle(QString name) const;
    QCoro::Task<CrmCircle> updateCircle(QString circleId, Json fields) const;
    QCoro::Task<CrmCircle> renameCircle(QString circleId, QString name) const;
    QCoro::Task<CrmCircle> approveCircle(QString circleId) const;
    QCoro::Task<void> deleteCircle(QString circleId) const;

    QCoro::Task<CrmItem> createItem(Json fields) const;
    QCoro::Task<CrmItem> updateItem(QString itemId, Json fields) const;
    QCoro::Task<CrmItem> setSensitivity(QString itemId, QString sensitivity) const;
    QCoro::Task<void> deleteItem(QString itemId) const;

    QCoro::Task<CrmMeeting> interaction(QString interactionId) const;
    QCoro::Task<CrmAttendance> setAttendance(QString attendanceId) const;
    QCoro::Task<void> rejectAttendance(QString attendanceId) const;

    // ---- vault. The data key is only read (its base64 text is made before the call returns);
    // the caller owns and wipes it.
    QCoro::Task<CrmVaultStatus> vaultStatus() const;
    QCoro::Task<CrmVaultStatus> openVault(const SecretBytes &dek) const;
    QCoro::Task<void> closeVault() const;
    QCoro::Task<void> createVault(Json params) const;
    // Fails with CrmCryptoException "invalid" when the reply lacks the parameters.
    QCoro::Task<CrmVaultParams> recoverParams() const;
    QCoro::Task<void> rewrap(Json wrappedDekPwd) const;
    QCoro::Task<CrmVaultStatus> setAutoLock(qint64 minutes) const;
    // None when the server does not offer sensitive access.
    QCoro::Task<std::optional<CrmSensitiveAccess>> sensitiveAccess() const;
    // `dek` is required when enabling; throws ArgumentError when it is missing.
    QCoro::Task<CrmSensitiveAccess> setSensitiveAccess(bool enabled,
                                                       const SecretBytes *dek = nullptr) const;

    // ---- search, who-knows, meeting preparation
    QCoro::Task<CrmSearchPage> search(QString query, bool includeSensitive,
                                      std::optional<QString> kind = std::nullopt) const;
    QCoro::Task<QList<CrmWhoKnowsPerson>> whoKnows(QString topic) const;
    QCoro::Task<CrmMeetingPrep> meetingPrep(QStringList contactIds,
                                            std::optional<QString> interactionId) const;

    // The path form of an id (see the class comment).
    static QString pathId(const QString &id);

private:
    std::shared_ptr<ZidurezApiClient> m_client;
};

} // namespace zidurez
