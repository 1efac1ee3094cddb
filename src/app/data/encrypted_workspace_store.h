#pragma once

#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/data/workspace_store.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zidurez {

class SecretBytes;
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
// one after another. The "snapshot" slot is sealed and opened on a background worker.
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
    QCoro::Task<std::optional<Json>> read(WorkspaceScope scope, QString slot) override;
    QCoro::Task<void> purge(WorkspaceScope scope) override;

    const QString &folder() const { return m_folder; }

    // The pure sealing and opening steps. `aad` is the associated data ("<digest>:<slot>").
    // sealSnapshot gives the slot file's JSON text; openSealed throws FormatError for a file that
    // is not a slot file, "Versión local desconocida" for another version and
    // CipherAuthenticationError when the content does not authenticate.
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

protected:
    // Replaces `to` by `from` in one step. Throws on failure. Tests override it to simulate a crash
    // between writing the temporary file and the rename.
    virtual void renameFile(const QString &from, const QString &to);

private:
    struct Location {
        QString digest;
        QString path;
    };
    class Chain;

    Location _location(const WorkspaceScope &scope, const QString &slot) const;
    QCoro::Task<std::shared_ptr<SecretBytes>> _key(QString digest, bool create);
    bool hasScopeFiles(const QString &digest) const;

    QCoro::Task<void> writeStep(WorkspaceScope scope, QString slot, Json object);
    QCoro::Task<std::optional<Json>> readStep(WorkspaceScope scope, QString slot);
    QCoro::Task<void> readInto(std::shared_ptr<std::optional<Json>> out, WorkspaceScope scope, QString slot);
    QCoro::Task<void> purgeStep(WorkspaceScope scope);

    QString m_folder;
    std::shared_ptr<SecureSecretStore> m_secureStore;
    std::unique_ptr<Chain> m_chain;
};

} // namespace zidurez
