#pragma once

#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/core/secret_bytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMutex>
#include <QString>
#include <exception>
#include <memory>
#include <qcoro/qcorotask.h>
#include <string>

namespace zidurez {

// The failure of the vault's cryptography. Codes: "invalid" (malformed parameters, box, salt or
// cost) and "wrong_key" (the key does not open the box). Never carries key material.
class CrmCryptoException : public CodedError {
public:
    explicit CrmCryptoException(QString code) : CodedError(QStringLiteral("CrmCryptoException"), std::move(code)) {}
};

// Overwrites every byte with 0; does nothing for null.
void wipeBytes(QByteArray *bytes);
void wipeBytes(SecretBytes *bytes);

// Texts that hold a secret (a password, a recovery code, a key in base64) are wiped as bytes are.
// A copy of `text` in a buffer of its own, so that wiping it later leaves the caller's text alone.
QString secretTextCopy(const QString &text);
// Overwrites the characters with 0 in place (the size stays). Every copy sharing the buffer sees
// the zeros: only for a text whose every copy is done with. A literal's buffer is left alone.
void wipeText(QString *text);
// Overwrites the characters with 0 when `text` holds the last reference to its buffer, so that
// the buffer is never freed with the secret in it while copies elsewhere keep using it. True when
// it did.
bool wipeTextIfLast(QString *text);

// Records every internal key buffer right after it was wiped, so that tests can prove that no exit
// path leaves key material behind. Thread-safe: the password derivation wipes on a worker thread.
class CrmWipeLog {
public:
    struct Entry {
        QString what;      // "password", "worker-password", "kek", "cipher-key", "dek", "recovery-key"
        QByteArray after;  // the buffer's bytes after the wipe
        qsizetype size = 0;
    };
    void record(const QString &what, QByteArrayView after);
    QList<Entry> entries() const;
    // True when at least one entry named `what` exists and every recorded buffer is all zeros.
    bool wiped(const QString &what) const;
    bool allZero() const;

private:
    mutable QMutex m_mutex;
    QList<Entry> m_entries;
};
using CrmWipeLogPtr = std::shared_ptr<CrmWipeLog>;

// One AES-256-GCM box: base64 of the 12-byte nonce, and base64 of the ciphertext followed by the
// 16-byte tag.
struct CrmBox {
    QString iv;
    QString ct;

    // "iv" and "ct" must be texts; their content is checked when the box is opened.
    static CrmBox fromJson(const Json &json);
    Json toJson() const;
};

// Argon2id cost: memory in KiB, iterations, lanes.
struct CrmKdfParams {
    qint64 m = 65536;
    qint64 t = 3;
    qint64 p = 1;

    // The cost of every new wrap.
    static CrmKdfParams defaults() { return {}; }
    // The bounds that parameters read from the server must respect before anything is derived.
    bool withinBounds() const;
};

// The data key wrapped under the password key.
struct CrmWrappedDekPwd {
    CrmKdfParams kdf;
    QString salt;
    CrmBox box;

    static CrmWrappedDekPwd fromJson(const Json &json);
    // {"kdf": "argon2id", "m", "t", "p", "salt", "iv", "ct"}
    Json toJson() const;
};

// The data key wrapped under the recovery key.
struct CrmWrappedDekRecovery {
    QString salt;
    CrmBox box;

    static CrmWrappedDekRecovery fromJson(const Json &json);
    // {"kdf": "hkdf-sha256", "salt", "iv", "ct"}
    Json toJson() const;
};

// The vault parameters as the server keeps them. The data-key check box must be present and well
// formed, but it is not kept.
struct CrmVaultParams {
    qint64 keyVersion = 1;
    CrmWrappedDekPwd wrappedDekPwd;
    CrmWrappedDekRecovery wrappedDekRecovery;

    static CrmVaultParams fromJson(const Json &json);
};

// A freshly created vault: its two keys (owned until wipe()) and the creation map
// {"wrappedDekPwd", "wrappedDekRecovery", "dekCheck"} that goes to the server.
struct CrmNewVault {
    SecretBytes dek;
    SecretBytes recoveryKey;
    Json params;

    void wipe();
};

// The password key together with the wrap it made, for callers that remember the key.
struct CrmPasswordWrap {
    SecretBytes kek;
    CrmWrappedDekPwd wrapped;
};

// Key creation, wrapping and unwrapping of the people vault. Every box is AES-256-GCM with
// associated data that binds it to the account, its purpose and the key version. Holds no state.
// The optional wipe log only observes; production code passes none.
class CrmCrypto {
public:
    // Purpose labels of the associated data.
    static const QByteArray kPasswordWrapLabel;
    static const QByteArray kRecoveryWrapLabel;
    static const QByteArray kDekCheckLabel;

    static SecretBytes randomBytes(qsizetype n);

    // UTF-8 of scope + vault label + purpose label + separator + key version in decimal.
    static QByteArray wrapAad(const QString &scope, const QByteArray &label, qint64 keyVersion);

    static CrmBox seal(const SecretBytes &key, QByteArrayView plaintext, const QByteArray &aad,
                       const CrmWipeLogPtr &log = {});
    // The same with a given 12-byte nonce; seal() calls it with fresh random bytes.
    static CrmBox sealWithNonce(const SecretBytes &key, QByteArrayView plaintext,
                                const QByteArray &aad, const QByteArray &nonce,
                                const CrmWipeLogPtr &log = {});
    static SecretBytes unseal(const SecretBytes &key, const CrmBox &box, const QByteArray &aad,
                              const CrmWipeLogPtr &log = {});

    // Argon2id of the password over the salt, on a background worker. Refuses a cost outside the
    // bounds with "invalid" before any work. The password bytes are wiped on both sides.
    static QCoro::Task<SecretBytes> passwordKek(QString password, QByteArray salt, CrmKdfParams cost,
                                                CrmWipeLogPtr log = {});
    static QCoro::Task<SecretBytes> passwordKekFor(CrmVaultParams params, QString password,
                                                   CrmWipeLogPtr log = {});

    // HKDF-SHA256 of the recovery key with the salt and the fixed info text, 32 bytes.
    static SecretBytes recoveryKek(const SecretBytes &recoveryKey, const QByteArray &salt);

    // The caller keeps and wipes the key.
    static SecretBytes unwrapWithKek(const QString &scope, const CrmVaultParams &params,
                                     const SecretBytes &kek, const CrmWipeLogPtr &log = {});
    static QCoro::Task<SecretBytes> unwrapWithPassword(QString scope, CrmVaultParams params,
                                                       QString password, CrmWipeLogPtr log = {});
    static SecretBytes unwrapWithRecovery(const QString &scope, const CrmVaultParams &params,
                                          const SecretBytes &recoveryKey,
                                          const CrmWipeLogPtr &log = {});

    // `dek` is copied before the first wait, so the caller may wipe its own buffer afterwards.
    static QCoro::Task<CrmWrappedDekPwd> wrapWithPassword(QString scope, SecretBytes dek,
                                                          QString password, qint64 keyVersion = 1,
                                                          CrmWipeLogPtr log = {});
    static QCoro::Task<CrmPasswordWrap> wrapWithPasswordKeepingKek(QString scope, SecretBytes dek,
                                                                   QString password,
                                                                   qint64 keyVersion = 1,
                                                                   CrmWipeLogPtr log = {});
    static CrmWrappedDekRecovery wrapWithRecovery(const QString &scope, const SecretBytes &dek,
                                                  const SecretBytes &recoveryKey,
                                                  const CrmWipeLogPtr &log = {});
    static CrmBox createDekCheck(const SecretBytes &dek, const QString &scope,
                                 const CrmWipeLogPtr &log = {});

    static QCoro::Task<CrmNewVault> createVault(QString scope, QString password,
                                                CrmWipeLogPtr log = {});

    // The synchronous Argon2id step run by the worker: [password, salt, m, t, p] -> 32 bytes.
    // Wipes `password` before returning, also on failure.
    static SecretBytes argon2Worker(SecretBytes password, QByteArray salt, CrmKdfParams cost,
                                    CrmWipeLogPtr log = {});

    // Base64-decodes a salt of 16 to 64 bytes; anything else is "invalid".
    static QByteArray decodeSalt(const QString &text);
};

} // namespace zidurez
