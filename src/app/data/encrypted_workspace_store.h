#pragma once

#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/core/secret_bytes.h"
#include "app/data/workspace_store.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zidurez {

class SecureSecretStore;

// A sealed slot file did not open: it was changed, sealed with another key, or belongs to another
// slot or scope. Nothing of its content is given out.
class CipherAuthenticationError : public FormatError {
public:
    CipherAuthenticationError() : FormatError(QStringLiteral("Autenticación de datos locales fallida")) {}
};

// Everything kept on disk for one account goes through this store: named JSON objects ("slots"),
// one file per slot, sealed with AES-256-GCM under a 32-byte key per account scope that lives in
// the secure key-value store. Writes replace the file atomically; all operations of one store run
// one after another. Writes are sealed and written on a background worker, and the "snapshot"
// slot is also opened there.
//
// Create it with std::make_shared when operations may outlive the caller's reference: a running
// operation then keeps the store alive. Otherwise the owner must keep it until every operation has
// finished.
class EncryptedWorkspaceStore : public WorkspaceStore,
                                public std::enable_shared_from_this<EncryptedWorkspaceStore> {
public:
    EncryptedWorkspaceStore(QString folder, std::shared_ptr<SecureSecretStore> secureStore);
    ~EncryptedWorkspaceStore() override;

    QCoro::Task<void> writeAtomic(WorkspaceScope scope, QString slot, Json object) override;
    // Seals the text as it is: no JSON value is built or written again on the way.
    QCoro::Task<void> writeAtomicText(WorkspaceScope scope, QString slot, QByteArray jsonText) override;
    // Makes the text on the worker that seals it.
    QCoro::Task<void> writeAtomicFrom(WorkspaceScope scope, QString slot, std::function<QByteArray()> makeText) override;
    // The check reads the sealed bytes opened again with the key, on the worker, before the new
    // file replaces the old one.
    QCoro::Task<void> writeAtomicChecked(WorkspaceScope scope, QString slot, QByteArray jsonText, ReadBackCheck check) override;
    // Renames the slot's file to "set-aside-<digest>-<slot>-<UTC time>.json" in the folder: no slot
    // file, temporary file or scope file has that form, so nothing of the store reads or removes it.
    QCoro::Task<std::optional<QString>> setAside(WorkspaceScope scope, QString slot) override;
    QCoro::Task<std::optional<Json>> read(WorkspaceScope scope, QString slot) override;
    QCoro::Task<void> purge(WorkspaceScope scope) override;

    const QString &folder() const { return m_folder; }

    // The pure sealing and opening steps. `aad` is the associated data ("<digest>:<slot>").
    // Sealing gives the slot file's text; opening throws FormatError for a file that is not a slot
    // file (also one that names a key twice), "Versión local desconocida" for another version and
    // CipherAuthenticationError when the content does not authenticate. The bytes forms seal and
    // open plaintext bytes as they are; the JSON forms seal an object's compact text and open to
    // an object ("Contenido local inválido" when the plaintext is not one).
    static QByteArray sealBytes(QByteArrayView plaintext, QByteArrayView key, const QString &aad);
    static SecretBytes openBytes(QByteArrayView sealedText, QByteArrayView key, const QString &aad);
    static QByteArray sealSnapshot(const Json &object, QByteArrayView key, const QString &aad);
    static Json openSealed(const QByteArray &sealedText, QByteArrayView key, const QString &aad);

    // The secure-store entry that holds a scope's key.
    static QString keyEntryName(const QString &digest);
    // Slot names: a lower-case letter, then at most 31 lower-case letters, digits, "_" or "-".
    static bool isValidSlotName(const QString &slot);
    // Lower-case hexadecimal SHA-256 of the UTF-8 bytes of the text.
    static QString digestText(const QString &text);
    // The scope's digest; throws ArgumentError "Ámbito de almacenamiento inválido" for an invalid
    // scope.
    static QString scopeDigest(const WorkspaceScope &scope);

    // The names of the temporary files this store writes for the scope's slots
    // ("<digest>-<slot>.json.<24 hexadecimal digits>.tmp").
    static QRegularExpression temporaryNamePattern(const QString &digest);

protected:
    // Asked on the worker once a new slot file is complete on disk, just before it replaces the old one. False
    // stops there as a crash would: the temporary file stays and the write fails with IoError.
    // Throwing fails the write and removes the temporary file. Tests use it to simulate both.
    virtual bool replaceMayProceed(const QString &temporaryPath);

private:
    struct Location {
        QString digest;
        QString path;
    };
    class Chain;

    Location _location(const WorkspaceScope &scope, const QString &slot) const;
    QCoro::Task<std::shared_ptr<SecretBytes>> _key(QString digest, bool create);
    bool hasScopeFiles(const QString &digest) const;

    QCoro::Task<std::shared_ptr<SecretBytes>> writeKey(QString digest);
    void replaceSlotFile(const QString &path, const QByteArray &sealed);
    // Removes the temporary files a crash left behind, the first time this store opens the scope.
    void removeStaleTemporaries(const QString &digest);
    QCoro::Task<void> writeStep(WorkspaceScope scope, QString slot, Json object);
    QCoro::Task<void> writeTextStep(WorkspaceScope scope, QString slot, QByteArray jsonText);
    // Seals the slot's new contents with the scope's key and replaces its file.
    using Sealer = std::function<QByteArray(QByteArrayView key, const QString &aad)>;
    QCoro::Task<void> writeSealed(WorkspaceScope scope, QString slot, Sealer seal, ReadBackCheck check = {});
    QCoro::Task<std::optional<QString>> setAsideStep(WorkspaceScope scope, QString slot);
    QCoro::Task<std::optional<Json>> readStep(WorkspaceScope scope, QString slot);
    QCoro::Task<void> readInto(std::shared_ptr<std::optional<Json>> out, WorkspaceScope scope, QString slot);
    QCoro::Task<void> purgeStep(WorkspaceScope scope);

    QString m_folder;
    std::shared_ptr<SecureSecretStore> m_secureStore;
    std::unique_ptr<Chain> m_chain;
    QSet<QString> m_openedScopes;
};

} // namespace zidurez
