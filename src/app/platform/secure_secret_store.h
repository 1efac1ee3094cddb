#pragma once

#include "app/core/clock.h"
#include "app/core/errors.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zidurez {

// A secure-store operation failed (locked keychain, refused access, no backend ...). The message
// names the operation and the backend's reason; it never holds the stored value.
class SecureStoreError : public ZidurezError {
public:
    using ZidurezError::ZidurezError;
};

// The keychain-backed secure key-value store: read, write and delete a text under a name.
// The HTTP repository keeps the stored session in it, the encrypted workspace store the
// per-account keys and the people vault its remembered device key.
class SecureSecretStore {
public:
    virtual ~SecureSecretStore() = default;

    // The text stored under `name`, or none when there is no such entry.
    virtual QCoro::Task<std::optional<QString>> read(QString name) = 0;
    // Creates or replaces the entry.
    virtual QCoro::Task<> write(QString name, QString value) = 0;
    // Deletes the entry; deleting a missing entry succeeds.
    virtual QCoro::Task<> remove(QString name) = 0;
};

// The platform adapter over QtKeychain (Secret Service on Linux, Keychain on macOS) with the
// backend's default options and no plain-text fallback.
class PlatformSecureSecretStore final : public SecureSecretStore {
public:
    explicit PlatformSecureSecretStore(QString service = QStringLiteral("Zidurez"));

    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<> write(QString name, QString value) override;
    QCoro::Task<> remove(QString name) override;

    const QString &service() const { return m_service; }

private:
    QString m_service;
};

// A new platform adapter.
std::shared_ptr<PlatformSecureSecretStore> platformSecureSecretStore();

// Checks that `store` answers: gives it back, or null when a probe read fails or gets no answer
// within `timeout` (no secret service running: the application then runs without secure storage).
// `clock` must outlive the call.
QCoro::Task<std::shared_ptr<SecureSecretStore>>
openSecureSecretStore(std::shared_ptr<SecureSecretStore> store, Clock *clock,
                      Duration timeout = std::chrono::seconds(5));

// An in-memory store: it keeps the session of a run without a secret service, and stands in for the
// platform's in tests. Operations complete on a later turn of the event loop, like the platform's; a
// test may hold them back, make them fail and count them.
class MemorySecureSecretStore final : public QObject, public SecureSecretStore {
    Q_OBJECT
public:
    enum class Operation { read, write, remove };

    MemorySecureSecretStore();
    ~MemorySecureSecretStore() override;

    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<> write(QString name, QString value) override;
    QCoro::Task<> remove(QString name) override;

    // Direct access for test set-up and checks (no event loop, not counted).
    std::optional<QString> value(const QString &name) const;
    void setValue(const QString &name, const QString &value);
    void clear();
    QStringList names() const;

    // Failing operations throw SecureStoreError.
    void setFailing(Operation op, bool failing);
    // While held, started operations wait; releasing lets them finish in the order started.
    void setHeld(bool held);
    bool isHeld() const { return m_held; }
    // How many operations of this kind finished (successfully or not).
    int count(Operation op) const;
    // How many operations are waiting because the store is held.
    int pending() const { return m_pending; }

Q_SIGNALS:
    void released();

private:
    QCoro::Task<> gate(Operation op);

    QHash<QString, QString> m_values;
    bool m_failRead = false, m_failWrite = false, m_failRemove = false;
    bool m_held = false;
    int m_pending = 0;
    int m_reads = 0, m_writes = 0, m_removes = 0;
};

} // namespace zidurez
