#pragma once

// A workspace store that hands every call to another one: the base of the tests' stores that count
// or fail some of the calls. Writes of a journal text come through writeAtomic (the default of
// writeAtomicText), so an override of writeAtomic sees every write.

#include "app/data/workspace_store.h"

#include <memory>

namespace zidurez::test {

class ForwardingWorkspaceStore : public WorkspaceStore {
public:
    explicit ForwardingWorkspaceStore(std::shared_ptr<WorkspaceStore> inner) : m_inner(std::move(inner)) {}

    QCoro::Task<void> writeAtomic(WorkspaceScope scope, QString slot, Json object) override {
        auto write = m_inner->writeAtomic(std::move(scope), std::move(slot), std::move(object));
        co_await std::move(write);
    }
    QCoro::Task<std::optional<Json>> read(WorkspaceScope scope, QString slot) override {
        auto read = m_inner->read(std::move(scope), std::move(slot));
        co_return co_await std::move(read);
    }
    QCoro::Task<void> purge(WorkspaceScope scope) override {
        auto purge = m_inner->purge(std::move(scope));
        co_await std::move(purge);
    }

private:
    std::shared_ptr<WorkspaceStore> m_inner;
};

} // namespace zidurez::test
