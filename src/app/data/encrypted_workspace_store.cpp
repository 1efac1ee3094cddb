#include "app/data/encrypted_workspace_store.h"

#include "app/core/secret_bytes.h"
#include "app/core/secure_random.h"
#include "app/core/serial_chain.h"
#include "app/platform/secure_secret_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zidurez {

namespace {

constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
const char *const kSnapshotSlot = "snapshot";

QString invalidScopeText() { return QStringLiteral("Ámbito de almacenamiento inválido"); }
QString missingKeyText() { return QStringLiteral("No se encuentra la clave del almacenamiento local"); }

[[noreturn]] void fileError(const QString &what, const QString &path, int err) {
    throw IoError(QStringLiteral("%1 %2: %3")
                         .arg(what, QFileInfo(path).fileName(), QString::fromLocal8Bit(std::strerror(err))));
}

struct CipherContext {
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
    CipherContext() {
        if (!ctx) throw std::bad_alloc();
    }
};

QByteArray base64Field(const Json &file, const char *key) {
    const auto it = file.find(key);
    if (it == file.end() || !it->is_string()) {
        throw FormatError(QStringLiteral("Archivo local inválido: %1").arg(QLatin1String(key)));
    }
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(it->get<std::string>()),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw FormatError(QStringLiteral("Archivo local inválido: %1").arg(QLatin1String(key)));
    return *decoded;
}

// The result of a background step, carried back to the caller's thread.
template <typename T>
struct WorkerResult {
    std::optional<T> value;
    std::exception_ptr error;
};

// The key is shared with the worker, never copied into an ordinary buffer; the last holder wipes it.
WorkerResult<QByteArray> sealOnWorker(Json object, std::shared_ptr<SecretBytes> key, QString aad) {
    WorkerResult<QByteArray> out;
    try {
        out.value = EncryptedWorkspaceStore::sealSnapshot(object, key->view(), aad);
    } catch (...) {
        out.error = std::current_exception();
    }
    return out;
}

WorkerResult<Json> readAndOpenOnWorker(QString path, std::shared_ptr<SecretBytes> key, QString aad) {
    WorkerResult<Json> out;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) fileError(QStringLiteral("No se pudo leer"), path, errno);
        out.value = EncryptedWorkspaceStore::openSealed(file.readAll(), key->view(), aad);
    } catch (...) {
        out.error = std::current_exception();
    }
    return out;
}

// Creates (or empties) the file, writes all of `bytes`, flushes them to disk and closes it; the
// file is closed also when writing failed.
void writeSyncedFile(const QString &path, const QByteArray &bytes) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) fileError(QStringLiteral("No se pudo crear"), path, errno);
    int error = 0;
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0 && error == 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno != EINTR) error = errno;
            continue;
        }
        p += n;
        left -= n;
    }
    while (error == 0 && ::fsync(fd) != 0) {
        if (errno != EINTR) error = errno;
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) fileError(QStringLiteral("No se pudo escribir"), path, error);
}

// The rename is durable only once the folder entry is on disk. Some file systems cannot sync a
// folder; the rename has happened all the same.
void syncFolder(const QString &folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    while (::fsync(fd) != 0 && errno == EINTR) {
    }
    ::close(fd);
}

} // namespace

// One chain per store: each operation starts after the previous one finished, however it ended.
class EncryptedWorkspaceStore::Chain : public SerialChain {};

EncryptedWorkspaceStore::EncryptedWorkspaceStore(QString folder, std::shared_ptr<SecureSecretStore> secureStore)
    : m_folder(std::move(folder)), m_secureStore(std::move(secureStore)), m_chain(std::make_unique<Chain>()) {}

EncryptedWorkspaceStore::~EncryptedWorkspaceStore() = default;

QString EncryptedWorkspaceStore::keyEntryName(const QString &digest) {
    return QStringLiteral("zidurez-workspace-") + digest;
}

bool EncryptedWorkspaceStore::isValidSlotName(const QString &slot) {
    // Anchored with \A…\z: a plain $ would also accept a name ending in a line break.
    static const QRegularExpression rx(QRegularExpression::anchoredPattern(QStringLiteral("[a-z][a-z0-9_-]{0,31}")));
    return rx.match(slot).hasMatch();
}

QString EncryptedWorkspaceStore::digestText(const QString &text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString EncryptedWorkspaceStore::scopeDigest(const WorkspaceScope &scope) {
    if (!scope.isValid()) throw ArgumentError(invalidScopeText());
    return digestText(scope.originText() + QChar(u'\0') + scope.userId);
}

EncryptedWorkspaceStore::Location EncryptedWorkspaceStore::_location(const WorkspaceScope &scope,
                                                                     const QString &slot) const {
    if (!isValidSlotName(slot) || !scope.isValid()) throw ArgumentError(invalidScopeText());
    const QString digest = scopeDigest(scope);
    return {digest, m_folder + QLatin1Char('/') + digest + QLatin1Char('-') + slot + QStringLiteral(".json")};
}

QByteArray EncryptedWorkspaceStore::sealSnapshot(const Json &object, QByteArrayView key, const QString &aad) {
    if (key.size() != kKeyBytes) throw StateError(QStringLiteral("Clave local inválida"));
    const QByteArray plain = jsonBytes(object);
    const QByteArray nonce = secureRandomBytes(kNonceBytes);
    const QByteArray ad = aad.toUtf8();
    QByteArray cipher(plain.size(), Qt::Uninitialized);
    QByteArray tag(kTagBytes, '\0');
    CipherContext c;
    int len = 0;
    bool ok = EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
              && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1
              && EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                                    reinterpret_cast<const unsigned char *>(nonce.constData())) == 1
              && EVP_EncryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char *>(ad.constData()),
                                   static_cast<int>(ad.size())) == 1
              && EVP_EncryptUpdate(c.ctx, reinterpret_cast<unsigned char *>(cipher.data()), &len,
                                   reinterpret_cast<const unsigned char *>(plain.constData()),
                                   static_cast<int>(plain.size())) == 1;
    int total = len;
    ok = ok && EVP_EncryptFinal_ex(c.ctx, reinterpret_cast<unsigned char *>(cipher.data()) + total, &len) == 1;
    total += len;
    ok = ok && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) == 1;
    if (!ok) throw StateError(QStringLiteral("No se pudo cifrar el almacenamiento local"));
    cipher.truncate(total);
    Json file = Json::object();
    file["version"] = 1;
    file["nonce"] = nonce.toBase64().toStdString();
    file["mac"] = tag.toBase64().toStdString();
    file["ciphertext"] = cipher.toBase64().toStdString();
    return jsonBytes(file);
}

Json EncryptedWorkspaceStore::openSealed(const QByteArray &sealedText, QByteArrayView key, const QString &aad) {
    if (key.size() != kKeyBytes) throw StateError(QStringLiteral("Clave local inválida"));
    const Json file = parseJson(sealedText);
    if (!file.is_object()) throw FormatError(QStringLiteral("Archivo local inválido"));
    const auto version = file.find("version");
    if (version == file.end() || !version->is_number_integer() || version->get<qint64>() != 1) {
        throw FormatError(QStringLiteral("Versión local desconocida"));
    }
    const QByteArray cipher = base64Field(file, "ciphertext");
    const QByteArray nonce = base64Field(file, "nonce");
    const QByteArray tag = base64Field(file, "mac");
    // A nonce or tag of another length cannot have been sealed here.
    if (nonce.size() != kNonceBytes || tag.size() != kTagBytes) throw CipherAuthenticationError();
    const QByteArray ad = aad.toUtf8();
    SecretBytes plain(cipher.size());
    CipherContext c;
    int len = 0;
    bool ok = EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
              && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1
              && EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                                    reinterpret_cast<const unsigned char *>(nonce.constData())) == 1
              && EVP_DecryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char *>(ad.constData()),
                                   static_cast<int>(ad.size())) == 1
              && EVP_DecryptUpdate(c.ctx, plain.data(), &len,
                                   reinterpret_cast<const unsigned char *>(cipher.constData()),
                                   static_cast<int>(cipher.size())) == 1;
    int total = len;
    ok = ok && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, const_cast<char *>(tag.constData())) == 1;
    ok = ok && EVP_DecryptFinal_ex(c.ctx, plain.data() + total, &len) == 1;
    if (!ok) throw CipherAuthenticationError();
    total += len;
    const Json object = Json::parse(plain.data(), plain.data() + total, nullptr, false);
    if (object.is_discarded() || !object.is_object()) {
        throw FormatError(QStringLiteral("Contenido local inválido"));
    }
    return object;
}

QCoro::Task<std::shared_ptr<SecretBytes>> EncryptedWorkspaceStore::_key(QString digest, bool create) {
    const QString name = keyEntryName(digest);
    std::optional<QString> stored = co_await m_secureStore->read(name);
    if (!stored && create) {
        auto fresh = std::make_shared<SecretBytes>(SecretBytes::random(kKeyBytes));
        QByteArray encoded = fresh->toByteArrayCopy().toBase64();
        QString text = QString::fromLatin1(encoded);
        OPENSSL_cleanse(encoded.data(), static_cast<size_t>(encoded.size()));
        co_await m_secureStore->write(name, std::move(text));
        co_return fresh;
    }
    if (!stored) co_return std::shared_ptr<SecretBytes>();
    QByteArray encoded = stored->toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    OPENSSL_cleanse(encoded.data(), static_cast<size_t>(encoded.size()));
    if (!decoded) throw StateError(QStringLiteral("Clave local inválida"));
    auto key = std::make_shared<SecretBytes>(SecretBytes::takeFrom(*decoded));
    if (key->size() != kKeyBytes) throw StateError(QStringLiteral("Clave local inválida"));
    co_return key;
}

bool EncryptedWorkspaceStore::hasScopeFiles(const QString &digest) const {
    const QString prefix = digest + QLatin1Char('-');
    const QFileInfoList entries =
        QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &info : entries) {
        const QString name = info.fileName();
        if (name.startsWith(prefix) && name.endsWith(QLatin1String(".json"))) return true;
    }
    return false;
}

void EncryptedWorkspaceStore::renameFile(const QString &from, const QString &to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        fileError(QStringLiteral("No se pudo reemplazar"), to, errno);
    }
}

// Not coroutines themselves: the step owns copies of the arguments and a hold on the store.
QCoro::Task<void> EncryptedWorkspaceStore::writeAtomic(WorkspaceScope scope, QString slot, Json object) {
    return m_chain->run([this, keep = weak_from_this().lock(), scope, slot, object]() {
        return writeStep(scope, slot, object);
    });
}

QCoro::Task<std::optional<Json>> EncryptedWorkspaceStore::read(WorkspaceScope scope, QString slot) {
    return m_chain->run([this, keep = weak_from_this().lock(), scope, slot]() { return readStep(scope, slot); });
}

QCoro::Task<void> EncryptedWorkspaceStore::purge(WorkspaceScope scope) {
    return m_chain->run([this, keep = weak_from_this().lock(), scope]() { return purgeStep(scope); });
}

QCoro::Task<void> EncryptedWorkspaceStore::writeStep(WorkspaceScope scope, QString slot, Json object) {
    const Location loc = _location(scope, slot);
    if (!QDir().mkpath(m_folder)) fileError(QStringLiteral("No se pudo crear"), m_folder, errno);
    std::shared_ptr<SecretBytes> key = co_await _key(loc.digest, false);
    if (!key) {
        // A scope that already has files but lost its key must never get a new one: the old files
        // would become unreadable without anyone noticing.
        if (hasScopeFiles(loc.digest)) throw StateError(missingKeyText());
        key = co_await _key(loc.digest, true);
        if (!key) throw StateError(missingKeyText());
    }
    const QString aad = loc.digest + QLatin1Char(':') + slot;
    QByteArray sealed;
    if (slot == QLatin1String(kSnapshotSlot)) {
        WorkerResult<QByteArray> result = co_await QtConcurrent::run(&sealOnWorker, std::move(object), key, aad);
        if (result.error) std::rethrow_exception(result.error);
        sealed = std::move(*result.value);
    } else {
        sealed = sealSnapshot(object, key->view(), aad);
    }
    key.reset();

    const QString tmpPath = loc.path + QLatin1Char('.') + secureRandomHex(12) + QStringLiteral(".tmp");
    try {
        writeSyncedFile(tmpPath, sealed);
        renameFile(tmpPath, loc.path);
    } catch (...) {
        QFile::remove(tmpPath);
        throw;
    }
    if (QFile::exists(tmpPath)) QFile::remove(tmpPath);
    syncFolder(m_folder);
}

QCoro::Task<void> EncryptedWorkspaceStore::readInto(std::shared_ptr<std::optional<Json>> out, WorkspaceScope scope,
                                                    QString slot) {
    *out = co_await readStep(std::move(scope), std::move(slot));
}

QCoro::Task<std::optional<Json>> EncryptedWorkspaceStore::readStep(WorkspaceScope scope, QString slot) {
    const Location loc = _location(scope, slot);
    if (!QFileInfo::exists(loc.path)) co_return std::nullopt;
    std::shared_ptr<SecretBytes> key = co_await _key(loc.digest, false);
    if (!key) throw StateError(missingKeyText());
    const QString aad = loc.digest + QLatin1Char(':') + slot;
    if (slot == QLatin1String(kSnapshotSlot)) {
        WorkerResult<Json> result = co_await QtConcurrent::run(&readAndOpenOnWorker, loc.path, key, aad);
        if (result.error) std::rethrow_exception(result.error);
        co_return std::move(*result.value);
    }
    QFile file(loc.path);
    if (!file.open(QIODevice::ReadOnly)) fileError(QStringLiteral("No se pudo leer"), loc.path, errno);
    co_return openSealed(file.readAll(), key->view(), aad);
}

QCoro::Task<void> EncryptedWorkspaceStore::purgeStep(WorkspaceScope scope) {
    const Location loc = _location(scope, QString::fromLatin1(kSnapshotSlot));
    const QDir dir(m_folder);
    if (dir.exists()) {
        const QString prefix = loc.digest + QLatin1Char('-');
        const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
        for (const QFileInfo &info : entries) {
            if (!info.fileName().startsWith(prefix)) continue;
            if (!QFile::remove(info.absoluteFilePath())) {
                fileError(QStringLiteral("No se pudo borrar"), info.absoluteFilePath(), errno);
            }
        }
    }
    co_await m_secureStore->remove(keyEntryName(loc.digest));
}

} // namespace zidurez
