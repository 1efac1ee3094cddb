/*
 * Keeps one JSON record per user in a secret store, as text under a key made from the user id.
 * Writing stores the record as given, while reading returns none for text that is not a version-1
 * object. Changing the key prefix would leave earlier records unreachable.
 */
#include "app/platform/crm_device_key_store.h"

#include "app/platform/secure_secret_store.h"

namespace zidurez {

SecureCrmDeviceKeyStore::SecureCrmDeviceKeyStore(std::shared_ptr<SecureSecretStore> secrets)
    : m_secrets(std::move(secrets)) {}

QString SecureCrmDeviceKeyStore::keyFor(const QString &userId) {
    return QStringLiteral("crm-vault-device-key:") + userId;
}

QCoro::Task<std::optional<Json>> SecureCrmDeviceKeyStore::read(QString userId) {
    // The coroutine's own reference keeps the store alive while it waits, even if this object
    // goes.
    std::shared_ptr<SecureSecretStore> secrets = m_secrets;
    auto stored = secrets->read(keyFor(userId));
    const std::optional<QString> text = co_await std::move(stored);
    if (!text)
        co_return std::nullopt;
    Json record = tryParseJson(text->toUtf8());
    if (record.is_discarded() || !record.is_object())
        co_return std::nullopt;
    const auto version = record.find("v");
    // The type is tested before get, which would throw on text: 1 passes, while "1", 1.0 and 2
    // give none.
    if (version == record.end() || !version->is_number_integer() || version->get<qint64>() != 1)
        co_return std::nullopt;
    co_return record;
}

QCoro::Task<> SecureCrmDeviceKeyStore::write(QString userId, Json record) {
    std::shared_ptr<SecureSecretStore> secrets = m_secrets;
    // Nothing is checked here: a record without "v": 1 is stored, but read will not return it.
    auto stored = secrets->write(keyFor(userId), jsonQText(record));
    co_await std::move(stored);
}

QCoro::Task<> SecureCrmDeviceKeyStore::remove(QString userId) {
    std::shared_ptr<SecureSecretStore> secrets = m_secrets;
    auto removed = secrets->remove(keyFor(userId));
    co_await std::move(removed);
}

std::shared_ptr<CrmDeviceKeyStore> crmDeviceKeyStore() {
    return std::make_shared<SecureCrmDeviceKeyStore>(platformSecureSecretStore());
}

} // namespace zidurez
