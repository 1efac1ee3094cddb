/*
 * Creates and opens the key vault: a random data key (DEK) is sealed with AES-256-GCM under
 * key-encryption keys (KEKs), one derived from the password with Argon2id and one from a recovery
 * key with HKDF-SHA256. createVault makes both wraps and a check box, and the unwrap methods
 * derive the same KEK again and unseal the DEK. Each box is bound through its associated data to a
 * scope, a purpose label and a key version, so these must match on opening. Buffers under a
 * WipeGuard are wiped on every exit, and an optional CrmWipeLog records what remained in them.
 */
#include "app/data/crm_crypto.h"


#include <QMutexLocker>
#include <QtConcurrent/QtConcurrentRun>
#include <argon2.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <qcoro/qcorofuture.h>

namespace zidurez {

namespace {

// Fixed texts of the vault format. Changing any of them makes every existing vault unreadable.
const QByteArray kVaultLabel = QByteArrayLiteral("zidurez-crm");            // 11
const QByteArray kAadSeparator = QByteArrayLiteral("|");                     // 1
// The HKDF info text ties the derived key to this one use; the same recovery key with another info
// text would give an unrelated KEK.
const QByteArray kRecoveryInfo = QByteArrayLiteral("zidurez-crm-recovery-v1"); // 23
// The known plaintext that createDekCheck seals directly under the DEK.
const QByteArray kDekCheckText = QByteArrayLiteral("zidurez-crm-dek-check-v1"); // 24

// The size of the DEK, the recovery key and both KEKs, and the key length AES-256 demands.
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
// The full GCM tag, stored directly behind the ciphertext in CrmBox::ct.
constexpr int kTagBytes = 16;
constexpr int kSaltBytes = 16;

// "invalid" stands for malformed or out-of-range input, while "wrong_key" comes solely from a
// failed tag check in unseal. Being noreturn, both helpers can end a branch that would otherwise
// have to return a value.
[[noreturn]] void invalid() { throw CrmCryptoException(QStringLiteral("invalid")); }
[[noreturn]] void wrongKey() { throw CrmCryptoException(QStringLiteral("wrong_key")); }

// The wipe happens with or without a log. The record is taken afterwards, so it shows what the
// wipe left behind.
void wipeLogged(SecretBytes &bytes, const char *what, const CrmWipeLogPtr &log) {
    wipeBytes(&bytes);
    if (log)
        log->record(QString::fromLatin1(what), bytes.view());
}

// Wipes a buffer when the scope ends, whatever the exit path.
class WipeGuard {
public:
    // The guard keeps a reference, so it must be declared after its buffer; it is then destroyed
    // first and the buffer still exists when it is wiped.
    WipeGuard(SecretBytes &bytes, const char *what, CrmWipeLogPtr log)
        : m_bytes(bytes), m_what(what), m_log(std::move(log)) {}
    ~WipeGuard() {
        if (m_armed)
            wipeLogged(m_bytes, m_what, m_log);
    }
    // Called once the buffer is about to be handed to the caller, who then has the duty to wipe
    // it.
    void release() { m_armed = false; }
    WipeGuard(const WipeGuard &) = delete;
    WipeGuard &operator=(const WipeGuard &) = delete;

private:
    SecretBytes &m_bytes;
    // Stored as a bare pointer, so the name must outlive the guard; the callers pass string
    // literals.
    const char *m_what;
    CrmWipeLogPtr m_log;
    bool m_armed = true;
};

// The allocation may fail and leave ctx null. Users must test it before the first call; freeing a
// null context does nothing.
struct CipherCtx {
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

// Only the standard alphabet is accepted, and an illegal character is an error, not skipped. An
// empty text decodes to no bytes, so callers must check the length themselves.
QByteArray decodeBase64(const QString &text) {
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(),
                                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!result || text.contains(QLatin1Char('-')) || text.contains(QLatin1Char('_')))
        invalid();
    return *result;
}

QString encodeBase64(QByteArrayView bytes) {
    return QString::fromLatin1(bytes.toByteArray().toBase64());
}

SecretBytes copySecret(QByteArrayView bytes) { return SecretBytes::copyOf(bytes); }

// A value such as 3.0 is refused because JSON holds it as a floating-point number. No range is
// checked here; for the Argon2 costs passwordKek does that later.
qint64 requiredInteger(const Json &json, const char *key) {
    if (!json.is_object())
        invalid();
    auto it = json.find(key);
    if (it == json.end() || !it->is_number_integer())
        invalid();
    return it->get<qint64>();
}

// An empty string passes. For salts, nonces and ciphertexts it is the later length check that
// refuses it.
QString cryptoRequiredText(const Json &json, const char *key) {
    if (!json.is_object())
        invalid();
    auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        invalid();
    return toQString(it->get<std::string>());
}

} // namespace

// ---- errors and wiping ---------------------------------------------------------------------------

void wipeBytes(QByteArray *bytes) {
    if (!bytes || bytes->isEmpty())
        return;
    // OPENSSL_cleanse is used because a plain memset on a buffer that is not read again may be
    // optimized away.
    OPENSSL_cleanse(bytes->data(), size_t(bytes->size()));
}

void wipeBytes(SecretBytes *bytes) {
    if (!bytes)
        return;
    bytes->wipe();
}

QString secretTextCopy(const QString &text) {
    // The pointer-and-length constructor allocates a buffer of its own. An ordinary QString copy
    // would share the original's, and wiping one would then zero both.
    return text.isEmpty() ? QString() : QString(text.constData(), text.size());
}

void wipeText(QString *text) {
    // A text without an owned buffer, such as a QStringLiteral, is left alone because its
    // characters may lie in read-only memory.
    if (!text || text->isEmpty() || !text->data_ptr().isMutable())
        return;
    // What lies past the end (left by a removal that shortened the text) goes too.
    const qsizetype length = text->size() + text->data_ptr().freeSpaceAtEnd();
    // constData with a cast avoids the detach that data() would do on a shared text, which would
    // wipe a fresh copy and leave the original. Every QString sharing this buffer therefore sees
    // zeros, and the size stays as it was.
    OPENSSL_cleanse(const_cast<QChar *>(text->constData()), size_t(length) * sizeof(QChar));
}

// While another QString still shares the buffer, the text is left untouched, since wipeText would
// blank that one too. True means that wipeText was called on it.
bool wipeTextIfLast(QString *text) {
    if (!text || text->isEmpty() || text->data_ptr().isShared())
        return false;
    wipeText(text);
    return true;
}

void CrmWipeLog::record(const QString &what, QByteArrayView after) {
    // The lock is needed because argon2Worker records from a pool thread while other wipes may be
    // recorded elsewhere.
    QMutexLocker lock(&m_mutex);
    m_entries.append({what, after.toByteArray(), after.size()});
}

QList<CrmWipeLog::Entry> CrmWipeLog::entries() const {
    QMutexLocker lock(&m_mutex);
    return m_entries;
}

// True needs at least one entry of this name and nothing but zero bytes in every such entry. A
// name that was never recorded gives false, so a forgotten wipe does not pass for a done one.
bool CrmWipeLog::wiped(const QString &what) const {
    QMutexLocker lock(&m_mutex);
    bool found = false;
    for (const Entry &e : m_entries) {
        if (e.what != what)
            continue;
        found = true;
        if (e.after.count('\0') != e.after.size())
            return false;
    }
    return found;
}

// Unlike wiped, an empty log gives true here, because there is no entry that contradicts it.
bool CrmWipeLog::allZero() const {
    QMutexLocker lock(&m_mutex);
    for (const Entry &e : m_entries) {
        if (e.after.count('\0') != e.after.size())
            return false;
    }
    return true;
}

// ---- JSON forms ----------------------------------------------------------------------------------

CrmBox CrmBox::fromJson(const Json &json) {
    // The two fields stay Base64 text; their encoding and lengths are checked when unseal opens
    // the box.
    return {cryptoRequiredText(json, "iv"), cryptoRequiredText(json, "ct")};
}

Json CrmBox::toJson() const { return Json{{"iv", iv}, {"ct", ct}}; }

bool CrmKdfParams::withinBounds() const {
    // Argon2 counts memory in KiB, so m runs from 19 MiB (19456 / 1024) to 1 GiB; t is the number
    // of passes and p the number of lanes. The limits also make the casts to uint32_t in
    // argon2Worker lossless.
    return m >= 19456 && m <= 1048576 && t >= 2 && t <= 10 && p >= 1 && p <= 4;
}

CrmWrappedDekPwd CrmWrappedDekPwd::fromJson(const Json &json) {
    if (cryptoRequiredText(json, "kdf") != QLatin1String("argon2id"))
        invalid();
    CrmWrappedDekPwd out;
    out.kdf = {requiredInteger(json, "m"), requiredInteger(json, "t"), requiredInteger(json, "p")};
    out.salt = cryptoRequiredText(json, "salt");
    // The iv and ct fields lie in the same object as the cost and salt, not in a nested one, so
    // the box is read from json itself; toJson writes the same flat form.
    out.box = CrmBox::fromJson(json);
    return out;
}

Json CrmWrappedDekPwd::toJson() const {
    Json j = Json::object();
    j["kdf"] = "argon2id";
    j["m"] = kdf.m;
    j["t"] = kdf.t;
    j["p"] = kdf.p;
    j["salt"] = salt;
    j["iv"] = box.iv;
    j["ct"] = box.ct;
    return j;
}

// There are no cost fields here: the recovery key made by createVault is 32 random bytes, so it
// needs no slow derivation as a password does.
CrmWrappedDekRecovery CrmWrappedDekRecovery::fromJson(const Json &json) {
    if (cryptoRequiredText(json, "kdf") != QLatin1String("hkdf-sha256"))
        invalid();
    CrmWrappedDekRecovery out;
    out.salt = cryptoRequiredText(json, "salt");
    out.box = CrmBox::fromJson(json);
    return out;
}

Json CrmWrappedDekRecovery::toJson() const {
    Json j = Json::object();
    j["kdf"] = "hkdf-sha256";
    j["salt"] = salt;
    j["iv"] = box.iv;
    j["ct"] = box.ct;
    return j;
}

CrmVaultParams CrmVaultParams::fromJson(const Json &json) {
    CrmVaultParams out;
    // This read comes first for a reason: it also proves that json is an object, which the lookups
    // below rely on.
    out.keyVersion = requiredInteger(json, "keyVersion");
    // Returns a reference into json, so that the nested objects are parsed without being copied.
    auto object = [&](const char *key) -> const Json & {
        auto it = json.find(key);
        if (it == json.end() || !it->is_object())
            invalid();
        return *it;
    };
    out.wrappedDekPwd = CrmWrappedDekPwd::fromJson(object("wrappedDekPwd"));
    out.wrappedDekRecovery = CrmWrappedDekRecovery::fromJson(object("wrappedDekRecovery"));
    // Parsed for validation alone: a missing or malformed dekCheck rejects the whole vault, but
    // the box is not kept in the result.
    CrmBox::fromJson(object("dekCheck"));
    return out;
}

// The params need no wiping, since they hold the DEK only in sealed form next to salts, nonces and
// costs.
void CrmNewVault::wipe() {
    wipeBytes(&dek);
    wipeBytes(&recoveryKey);
}

// ---- primitives ----------------------------------------------------------------------------------

const QByteArray CrmCrypto::kPasswordWrapLabel = QByteArrayLiteral("wrap-dek-passwd");     // 15
// Each purpose has its own label, so a box sealed for one purpose fails the tag check when opened
// as another, even under the same key.
const QByteArray CrmCrypto::kRecoveryWrapLabel = QByteArrayLiteral("wrap-dek-recoverykey"); // 20
const QByteArray CrmCrypto::kDekCheckLabel = QByteArrayLiteral("dek-check");               // 9

SecretBytes CrmCrypto::randomBytes(qsizetype n) { return SecretBytes::random(n); }

// Scope "org7" with the label "dek-check" and version 1 gives "org7zidurez-crmdek-check|1", which
// is 4 + 11 + 9 + 1 + 1 = 26 bytes. Sealing and opening must build exactly the same bytes, so a
// change here locks existing boxes.
QByteArray CrmCrypto::wrapAad(const QString &scope, const QByteArray &label, qint64 keyVersion) {
    return scope.toUtf8() + kVaultLabel + label + kAadSeparator + QByteArray::number(keyVersion);
}

CrmBox CrmCrypto::seal(const SecretBytes &key, QByteArrayView plaintext, const QByteArray &aad,
                       const CrmWipeLogPtr &log) {
    // Each call draws a new nonce, because GCM loses both secrecy and authenticity when a nonce
    // repeats under one key. Whoever calls sealWithNonce directly takes over that duty.
    SecretBytes nonce = randomBytes(kNonceBytes);
    return sealWithNonce(key, plaintext, aad, nonce.toByteArrayCopy(), log);
}

CrmBox CrmCrypto::sealWithNonce(const SecretBytes &key, QByteArrayView plaintext,
                                const QByteArray &aad, const QByteArray &nonce,
                                const CrmWipeLogPtr &log) {
    // The OpenSSL calls below take key and nonce as bare pointers without a length, so a shorter
    // buffer would be read past its end.
    if (key.size() != kKeyBytes || nonce.size() != kNonceBytes)
        invalid();
    SecretBytes keyCopy = copySecret(key.view());
    WipeGuard guard(keyCopy, "cipher-key", log);

    CipherCtx c;
    if (!c.ctx)
        throw std::bad_alloc();
    // Holds the ciphertext, as long as the plaintext, and then the tag: a 32-byte DEK gives 48
    // bytes, which become 64 Base64 characters.
    QByteArray out(plaintext.size() + kTagBytes, '\0');
    int len = 0;
    int total = 0;
    const auto *k = reinterpret_cast<const unsigned char *>(keyCopy.data());
    const auto *iv = reinterpret_cast<const unsigned char *>(nonce.constData());
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    // The order matters: the cipher is chosen first, then the nonce length, then key and nonce are
    // set. The associated data goes in with a null output before the plaintext.
    if (EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, k, iv) != 1 ||
        EVP_EncryptUpdate(c.ctx, nullptr, &len,
                          reinterpret_cast<const unsigned char *>(aad.constData()),
                          int(aad.size())) != 1 ||
        EVP_EncryptUpdate(c.ctx, o, &len,
                          reinterpret_cast<const unsigned char *>(plaintext.data()),
                          int(plaintext.size())) != 1)
        throw std::runtime_error("AES-GCM encryption failed");
    total = len;
    // GCM adds no bytes in this step, but the tag can be read only after it.
    if (EVP_EncryptFinal_ex(c.ctx, o + total, &len) != 1)
        throw std::runtime_error("AES-GCM encryption failed");
    total += len;
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, o + total) != 1)
        throw std::runtime_error("AES-GCM encryption failed");
    return {encodeBase64(nonce), encodeBase64(out)};
}

// Opens what sealWithNonce made. Malformed input fails as "invalid" before any decryption starts.
SecretBytes CrmCrypto::unseal(const SecretBytes &key, const CrmBox &box, const QByteArray &aad,
                              const CrmWipeLogPtr &log) {
    const QByteArray nonce = decodeBase64(box.iv);
    const QByteArray ct = decodeBase64(box.ct);
    // Exactly 16 bytes are allowed: that is a bare tag, the sealed form of an empty plaintext.
    if (nonce.size() != kNonceBytes || ct.size() < kTagBytes)
        invalid();
    if (key.size() != kKeyBytes)
        invalid();
    // A wrapped DEK of 48 bytes splits into 32 bytes of ciphertext and the 16-byte tag.
    const qsizetype bodySize = ct.size() - kTagBytes;
    QByteArray tag = ct.right(kTagBytes);

    SecretBytes keyCopy = copySecret(key.view());
    WipeGuard guard(keyCopy, "cipher-key", log);

    CipherCtx c;
    if (!c.ctx)
        throw std::bad_alloc();
    SecretBytes plain(bodySize);
    int len = 0;
    const auto *k = reinterpret_cast<const unsigned char *>(keyCopy.data());
    const auto *iv = reinterpret_cast<const unsigned char *>(nonce.constData());
    auto *o = reinterpret_cast<unsigned char *>(plain.data());
    if (EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, k, iv) != 1 ||
        EVP_DecryptUpdate(c.ctx, nullptr, &len,
                          reinterpret_cast<const unsigned char *>(aad.constData()),
                          int(aad.size())) != 1 ||
        EVP_DecryptUpdate(c.ctx, o, &len, reinterpret_cast<const unsigned char *>(ct.constData()),
                          int(bodySize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1)
        throw std::runtime_error("AES-GCM decryption failed");
    int finalLen = 0;
    // The tag is compared here, after the plaintext has already been written to plain, so the
    // unverified bytes must be wiped before the throw. A wrong key, altered data and a different
    // scope, label or version all end here and cannot be told apart.
    if (EVP_DecryptFinal_ex(c.ctx, o + len, &finalLen) != 1) {
        plain.wipe();
        wrongKey();
    }
    return plain;
}

QByteArray CrmCrypto::decodeSalt(const QString &text) {
    QByteArray salt = decodeBase64(text);
    // New salts have kSaltBytes, 16, and so sit at the lower limit.
    if (salt.size() < 16 || salt.size() > 64)
        invalid();
    return salt;
}

// ---- key derivation ------------------------------------------------------------------------------

SecretBytes CrmCrypto::argon2Worker(SecretBytes password, QByteArray salt, CrmKdfParams cost,
                                    CrmWipeLogPtr log) {
    // The password buffer is the worker's own, taken by value, so this guard clears it on the pool
    // thread even when the bounds check or the hash fails.
    WipeGuard guard(password, "worker-password", log);
    if (!cost.withinBounds())
        invalid();
    SecretBytes out(kKeyBytes);
    // The library takes passes, memory and lanes in that order, while CrmKdfParams lists memory
    // first.
    const int rc = argon2id_hash_raw(uint32_t(cost.t), uint32_t(cost.m), uint32_t(cost.p),
                                     password.data(), size_t(password.size()),
                                     salt.constData(), size_t(salt.size()), out.data(),
                                     size_t(out.size()));
    if (rc != ARGON2_OK) {
        out.wipe();
        // Lack of memory stays distinguishable from bad parameters, because it says nothing about
        // the vault or the password.
        if (rc == ARGON2_MEMORY_ALLOCATION_ERROR)
            throw std::bad_alloc();
        invalid();
    }
    return out;
}

QCoro::Task<SecretBytes> CrmCrypto::passwordKek(QString password, QByteArray salt,
                                                CrmKdfParams cost, CrmWipeLogPtr log) {
    // Parameters come from the server: refuse an excessive cost before anything is allocated.
    if (!cost.withinBounds())
        invalid();
    QByteArray utf8 = password.toUtf8();
    SecretBytes passwordBytes = SecretBytes::takeFrom(utf8);
    WipeGuard guard(passwordBytes, "password", log);
    // The worker gets a separate copy, so the wipe of passwordBytes here and the worker's own wipe
    // do not depend on each other.
    auto workerInput = std::make_shared<SecretBytes>(
        copySecret(passwordBytes.view()));
    // The worker hands back either the key or its failure, so the caller sees the original error.
    struct Outcome {
        // Held by pointer, so copies of an Outcome share one key buffer instead of duplicating the
        // secret.
        std::shared_ptr<SecretBytes> key;
        std::exception_ptr failure;
    };
    // Argon2 runs on a pool thread because it is slow by design. The lambda captures by value, so
    // it needs nothing from this coroutine's frame, and it may run just once because it moves the
    // password out.
    QFuture<Outcome> future = QtConcurrent::run([workerInput, salt, cost, log]() {
        try {
            return Outcome{std::make_shared<SecretBytes>(
                               argon2Worker(std::move(*workerInput), salt, cost, log)),
                           nullptr};
        } catch (...) {
            return Outcome{nullptr, std::current_exception()};
        }
    });
    Outcome outcome = co_await future;
    // The stored exception is thrown again in the awaiting coroutine with its original type, for
    // example std::bad_alloc.
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    co_return std::move(*outcome.key);
}

QCoro::Task<SecretBytes> CrmCrypto::passwordKekFor(CrmVaultParams params, QString password,
                                                   CrmWipeLogPtr log) {
    // Decoding the salt first makes a malformed one fail before the costly derivation. The
    // returned KEK can be passed to unwrapWithKek later without running Argon2 again, and the
    // caller must wipe it.
    QByteArray salt = decodeSalt(params.wrappedDekPwd.salt);
    auto deriving = passwordKek(std::move(password), salt, params.wrappedDekPwd.kdf, log);
    SecretBytes kek = co_await std::move(deriving);
    co_return std::move(kek);
}

SecretBytes CrmCrypto::recoveryKek(const SecretBytes &recoveryKey, const QByteArray &salt) {
    SecretBytes out(kKeyBytes);
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr);
    if (!ctx)
        throw std::bad_alloc();
    // Passed in as the buffer's capacity and set by EVP_PKEY_derive to the bytes written, which is
    // why it is compared with 32 at the end.
    size_t outLen = size_t(out.size());
    // The chain stops at the first failure, and the init call must come before the setters.
    const bool ok =
        EVP_PKEY_derive_init(ctx) == 1 && EVP_PKEY_CTX_set_hkdf_md(ctx, EVP_sha256()) == 1 &&
        EVP_PKEY_CTX_set1_hkdf_salt(ctx, reinterpret_cast<const unsigned char *>(salt.constData()),
                                    int(salt.size())) == 1 &&
        EVP_PKEY_CTX_set1_hkdf_key(ctx,
                                   reinterpret_cast<const unsigned char *>(recoveryKey.data()),
                                   int(recoveryKey.size())) == 1 &&
        EVP_PKEY_CTX_add1_hkdf_info(
            ctx, reinterpret_cast<const unsigned char *>(kRecoveryInfo.constData()),
            int(kRecoveryInfo.size())) == 1 &&
        EVP_PKEY_derive(ctx, reinterpret_cast<unsigned char *>(out.data()), &outLen) == 1 &&
        outLen == size_t(kKeyBytes);
    // Freed before the result is tested, so that success and failure both release the context.
    EVP_PKEY_CTX_free(ctx);
    if (!ok) {
        out.wipe();
        throw std::runtime_error("HKDF derivation failed");
    }
    return out;
}

// ---- unwrapping ----------------------------------------------------------------------------------

SecretBytes CrmCrypto::unwrapWithKek(const QString &scope, const CrmVaultParams &params,
                                     const SecretBytes &kek, const CrmWipeLogPtr &log) {
    // The version from the params enters the associated data, so changed params fail with
    // "wrong_key" even when the KEK is right.
    return unseal(kek, params.wrappedDekPwd.box,
                  wrapAad(scope, kPasswordWrapLabel, params.keyVersion), log);
}

QCoro::Task<SecretBytes> CrmCrypto::unwrapWithPassword(QString scope, CrmVaultParams params,
                                                       QString password, CrmWipeLogPtr log) {
    QByteArray salt = decodeSalt(params.wrappedDekPwd.salt);
    auto deriving = passwordKek(std::move(password), salt, params.wrappedDekPwd.kdf, log);
    SecretBytes kek = co_await std::move(deriving);
    // The guard can start only once the derivation has delivered the key. The DEK is unsealed
    // before the guard wipes the KEK, and a wrong password leaves by the same path.
    WipeGuard guard(kek, "kek", log);
    co_return unwrapWithKek(scope, params, kek, log);
}

SecretBytes CrmCrypto::unwrapWithRecovery(const QString &scope, const CrmVaultParams &params,
                                          const SecretBytes &recoveryKey,
                                          const CrmWipeLogPtr &log) {
    const QByteArray salt = decodeSalt(params.wrappedDekRecovery.salt);
    SecretBytes kek = recoveryKek(recoveryKey, salt);
    WipeGuard guard(kek, "kek", log);
    // Same shape as the password path, but with the recovery box and its own label; HKDF is fast,
    // so nothing is awaited.
    return unseal(kek, params.wrappedDekRecovery.box,
                  wrapAad(scope, kRecoveryWrapLabel, params.keyVersion), log);
}

// ---- wrapping ------------------------------------------------------------------------------------

QCoro::Task<CrmPasswordWrap> CrmCrypto::wrapWithPasswordKeepingKek(QString scope, SecretBytes dek,
                                                                   QString password,
                                                                   qint64 keyVersion,
                                                                   CrmWipeLogPtr log) {
    // The DEK parameter is this coroutine's own buffer and is wiped at the end, so a caller who
    // still needs the key must pass a copy.
    WipeGuard dekGuard(dek, "dek", log);
    SecretBytes saltBytes = randomBytes(kSaltBytes);
    // A plain byte array is enough, because the salt is stored openly in the wrap.
    const QByteArray salt = saltBytes.toByteArrayCopy();
    const CrmKdfParams cost = CrmKdfParams::defaults();
    auto deriving = passwordKek(std::move(password), salt, cost, log);
    SecretBytes kek = co_await std::move(deriving);
    WipeGuard kekGuard(kek, "kek", log);
    CrmWrappedDekPwd wrapped;
    wrapped.kdf = cost;
    wrapped.salt = encodeBase64(salt);
    wrapped.box = seal(kek, dek.view(),
                       wrapAad(scope, kPasswordWrapLabel, keyVersion), log);
    // The KEK now moves to the caller, who must wipe it. Up to this line the guard covers a
    // failing seal; left armed, it would act on the moved-from buffer and log a wipe of a key that
    // still lives.
    kekGuard.release();
    CrmPasswordWrap pair{std::move(kek), std::move(wrapped)};
    co_return std::move(pair);
}

QCoro::Task<CrmWrappedDekPwd> CrmCrypto::wrapWithPassword(QString scope, SecretBytes dek,
                                                          QString password, qint64 keyVersion,
                                                          CrmWipeLogPtr log) {
    auto wrapping = wrapWithPasswordKeepingKek(std::move(scope), std::move(dek),
                                               std::move(password), keyVersion, log);
    CrmPasswordWrap pair = co_await std::move(wrapping);
    // Only the wrapped form is wanted here, so the KEK that the shared routine kept is wiped at
    // once.
    wipeLogged(pair.kek, "kek", log);
    co_return std::move(pair.wrapped);
}

CrmWrappedDekRecovery CrmCrypto::wrapWithRecovery(const QString &scope, const SecretBytes &dek,
                                                  const SecretBytes &recoveryKey,
                                                  const CrmWipeLogPtr &log) {
    // A new salt for each wrap gives a new KEK, even when the recovery key stays the same.
    SecretBytes saltBytes = randomBytes(kSaltBytes);
    const QByteArray salt = saltBytes.toByteArrayCopy();
    SecretBytes kek = recoveryKek(recoveryKey, salt);
    WipeGuard guard(kek, "kek", log);
    CrmWrappedDekRecovery out;
    out.salt = encodeBase64(salt);
    out.box = seal(kek, dek.view(),
                   wrapAad(scope, kRecoveryWrapLabel, 1), log);
    return out;
}

CrmBox CrmCrypto::createDekCheck(const SecretBytes &dek, const QString &scope,
                                 const CrmWipeLogPtr &log) {
    // Unsealing this box with a candidate key shows whether it is the vault's DEK, without
    // touching any real data.
    return seal(dek, kDekCheckText, wrapAad(scope, kDekCheckLabel, 1), log);
}

QCoro::Task<CrmNewVault> CrmCrypto::createVault(QString scope, QString password,
                                                CrmWipeLogPtr log) {
    CrmNewVault vault{randomBytes(kKeyBytes), randomBytes(kKeyBytes), Json::object()};
    // From here on, a failure in any wrapping step wipes both keys while the exception leaves.
    WipeGuard dekGuard(vault.dek, "dek", log);
    WipeGuard recoveryGuard(vault.recoveryKey, "recovery-key", log);
    // The wrapping routine consumes and wipes the DEK it receives, so it gets a copy; vault.dek is
    // still needed for the recovery wrap and the check box.
    auto wrapping = wrapWithPassword(scope, copySecret(vault.dek.view()), std::move(password), 1, log);
    CrmWrappedDekPwd pwd = co_await std::move(wrapping);
    CrmWrappedDekRecovery recovery = wrapWithRecovery(scope, vault.dek, vault.recoveryKey, log);
    CrmBox check = createDekCheck(vault.dek, scope, log);
    // The JSON holds the three boxes but no keyVersion, which CrmVaultParams::fromJson requires.
    // All three are sealed under version 1, so they open only with that number.
    vault.params = Json::object();
    vault.params["wrappedDekPwd"] = pwd.toJson();
    vault.params["wrappedDekRecovery"] = recovery.toJson();
    vault.params["dekCheck"] = check.toJson();
    // The guards are released last, when nothing that can fail remains but the return. The caller
    // now holds both keys in the clear and clears them with CrmNewVault::wipe.
    dekGuard.release();
    recoveryGuard.release();
    co_return std::move(vault);
}

} // namespace zidurez
