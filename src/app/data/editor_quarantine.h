#pragma once

#include "app/core/json.h"
#include "app/core/serial_chain.h"
#include "app/data/workspace_store.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zidurez {

// One quarantined copy of an editor's text.
struct EditorQuarantine {
    QString html;
    qint64 version = 1;
};

// Gives one serial chain per store object without keeping the store alive, so every quarantine
// store made over one encrypted store runs its operations one after another.
class EditorQuarantineChains {
public:
    std::shared_ptr<SerialChain> forStore(const std::shared_ptr<WorkspaceStore> &store);

private:
    std::map<const WorkspaceStore *,
             std::pair<std::weak_ptr<WorkspaceStore>, std::shared_ptr<SerialChain>>>
        m_chains;
};

// Private copies of text an editor could not save, kept encrypted on the device in the slot
// "editor-quarantine", one record per resource ("task" or "document"), each with a version number
// that only grows. Every operation checks, before and after each wait, that the session is still
// current and the resource accessible ("Acceso a borrador no disponible").
class EditorQuarantineStore {
public:
    using IsCurrent = std::function<bool()>;
    using CanAccess = std::function<bool(const QString &type, const QString &id)>;

    static const QString kSlot;

    EditorQuarantineStore(std::shared_ptr<WorkspaceStore> store, WorkspaceScope scope,
                          IsCurrent isCurrent, CanAccess canAccess,
                          std::shared_ptr<SerialChain> chain);

    QCoro::Task<std::optional<EditorQuarantine>> read(QString type, QString id) const;
    // The new version number.
    QCoro::Task<qint64> save(QString type, QString id, QString html) const;
    // True when the copy with exactly that version was removed.
    QCoro::Task<bool> discard(QString type, QString id, qint64 version) const;

private:
    struct Context {
        std::shared_ptr<WorkspaceStore> store;
        WorkspaceScope scope;
        IsCurrent isCurrent;
        CanAccess canAccess;
    };
    static void guard(const Context &context, const QString &type, const QString &id);
    static QCoro::Task<Json> loadSlot(Context context, QString type, QString id);
    static QCoro::Task<std::optional<EditorQuarantine>> readStep(Context context, QString type,
                                                                 QString id);
    static QCoro::Task<qint64> saveStep(Context context, QString type, QString id, QString html);
    static QCoro::Task<bool> discardStep(Context context, QString type, QString id, qint64 version);

    Context m_context;
    std::shared_ptr<SerialChain> m_chain;
};

} // namespace zidurez
