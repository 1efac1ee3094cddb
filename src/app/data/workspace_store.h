#pragma once

#include "app/core/json.h"

#include <QString>
#include <QByteArray>
#include <QByteArrayView>
#include <QUrl>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zidurez {

// The local data of one account on one server. The controller makes it for its current server and
// signed-in user; stores key their files by it, so several accounts can share one folder.
struct WorkspaceScope {
    QUrl origin;    // only the origin (scheme, host, port) matters
    QString userId; // the signed-in user's id

    // scheme "://" host, plus ":" port when the address names a port that is not the scheme's
    // default. Empty when the address has no host.
    QString originText() const;
    // A host in the address and a non-empty account key.
    bool isValid() const;
};

// The slot store through which the durable queue and the caches keep named JSON objects.
// Implementations run their operations one after another; a failure goes only to its own caller.
class WorkspaceStore {
public:
    virtual ~WorkspaceStore() = default;

    // Completes once the object is durably stored under the slot of the scope.
    virtual QCoro::Task<void> writeAtomic(WorkspaceScope scope, QString slot, Json object) = 0;
    // Same, for an object already in its compact JSON text (the caller vouches that it is one), so a
    // writer that keeps its parts as text need not build a JSON value. This default reads the text
    // and stores the object; stores that can keep the text as it is do so.
    virtual QCoro::Task<void> writeAtomicText(WorkspaceScope scope, QString slot, QByteArray jsonText);
    // Same, for the text `makeText` gives when the store comes to write it. A store that writes on
    // a worker makes the text there, so a large one costs the caller's thread nothing: `makeText`
    // must own what it reads. This default makes the text at once and writes it as above.
    virtual QCoro::Task<void> writeAtomicFrom(WorkspaceScope scope, QString slot, std::function<QByteArray()> makeText);
    // As writeAtomicText, but `check` first reads the text as it would be read back (a store that
    // seals its files opens the sealed bytes again): a check that throws fails the write, and the
    // slot keeps what it held. `check` may run on the store's worker, so it must own what it reads.
    // This default checks the text as given.
    using ReadBackCheck = std::function<void(QByteArrayView text)>;
    virtual QCoro::Task<void> writeAtomicChecked(WorkspaceScope scope, QString slot, QByteArray jsonText, ReadBackCheck check);
    // Moves the slot's file aside under a name of its own in the store's folder, where it stays
    // (nothing of the store removes it, a purge of the scope included), and gives that name; the
    // slot then reads as never written. None when the slot holds nothing. Stores without files
    // of their own throw StateError.
    virtual QCoro::Task<std::optional<QString>> setAside(WorkspaceScope scope, QString slot);
    // The stored object, or nothing when the slot was never written.
    virtual QCoro::Task<std::optional<Json>> read(WorkspaceScope scope, QString slot) = 0;
    // Removes every slot of the scope and what protects them.
    virtual QCoro::Task<void> purge(WorkspaceScope scope) = 0;
};

} // namespace zidurez
