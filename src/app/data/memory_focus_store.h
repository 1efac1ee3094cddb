#pragma once

#include "app/data/workspace_store.h"

#include <QHash>

namespace zidurez {

// The demo workspace's journal store: the synthetic focus-time queue keeps its journal here, in
// memory, for as long as the workspace controller lives. Nothing is encrypted or written to disk.
// Only the scope enters the key ("<origin>:<account>:journal"): the queue only ever uses its
// journal slot, so every slot name reads and writes that one entry.
class MemoryFocusStore : public WorkspaceStore {
public:
    QCoro::Task<void> writeAtomic(WorkspaceScope scope, QString slot, Json object) override;
    QCoro::Task<std::optional<Json>> read(WorkspaceScope scope, QString slot) override;
    QCoro::Task<void> purge(WorkspaceScope scope) override;

    static QString keyOf(const WorkspaceScope &scope);

private:
    QHash<QString, Json> m_journals;
};

} // namespace zidurez
