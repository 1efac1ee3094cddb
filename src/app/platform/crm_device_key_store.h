#pragma once

#include "app/core/json.h"

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zidurez {

class SecureSecretStore;

// Where the people vault keeps, per account, the record that reopens it on this device without
// its password (the remembered vault key). Failures reach the caller.
class CrmDeviceKeyStore {
public:
    virtual ~CrmDeviceKeyStore() = default;
    // The stored record as a JSON object, or none when nothing is stored or the entry is not a
    // version-1 record ({"v": 1, ...}).
    virtual QCoro::Task<std::optional<Json>> read(QString userId) = 0;
    // Stores the record's JSON form, replacing an earlier one.
    virtual QCoro::Task<> write(QString userId, Json record) = 0;
    virtual QCoro::Task<> remove(QString userId) = 0;
};

// The record in the keychain under "crm-vault-device-key:<user id>".
class SecureCrmDeviceKeyStore final : public CrmDeviceKeyStore {
public:
    explicit SecureCrmDeviceKeyStore(std::shared_ptr<SecureSecretStore> secrets);

    static QString keyFor(const QString &userId);

    QCoro::Task<std::optional<Json>> read(QString userId) override;
    QCoro::Task<> write(QString userId, Json record) override;
    QCoro::Task<> remove(QString userId) override;

private:
    std::shared_ptr<SecureSecretStore> m_secrets;
};

// The store the people vault is given: the record in the platform keychain.
std::shared_ptr<CrmDeviceKeyStore> crmDeviceKeyStore();

} // namespace zidurez
