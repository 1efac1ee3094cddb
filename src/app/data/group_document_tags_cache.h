#pragma once

#include "app/core/json.h"
#include "app/core/serial_chain.h"
#include "app/data/workspace_store.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>
#include <utility>

namespace zidurez {

// The state shared by every group document tags cache made over one store: the transaction queue
// and, per account scope, the invalidation counters and listeners. Never persisted.
class GroupDocumentTagsCacheSerial {
public:
    using Callback = std::function<void(std::optional<QString> groupId)>;

private:
    friend class GroupDocumentTagsCache;
    SerialChain tail;
    QHash<QString, qint64> generations;
    qint64 counter = 0;
    QHash<QString, QHash<QString, qint64>> pending;
    // Per scope, in the order in which the owners first registered.
    QHash<QString, QList<std::pair<const void *, Callback>>> listeners;
};

// Gives one shared state per store object without keeping the store alive. The controller keeps
// one table per engine.
class GroupDocumentTagsCacheSerials {
public:
    std::shared_ptr<GroupDocumentTagsCacheSerial> forStore(const std::shared_ptr<WorkspaceStore> &store);

private:
    std::map<const WorkspaceStore *,
             std::pair<std::weak_ptr<WorkspaceStore>, std::shared_ptr<GroupDocumentTagsCacheSerial>>>
        m_serials;
};

// Access to the slot "group-doc-tags" of one account scope: read-modify-write transactions run one
// at a time per store, and the counters with which state holders tell a stale read from a current
// one. A small value; make one whenever needed.
class GroupDocumentTagsCache {
public:
    static const QString kSlot;

    GroupDocumentTagsCache(std::shared_ptr<WorkspaceStore> store, WorkspaceScope scope,
                           std::shared_ptr<GroupDocumentTagsCacheSerial> serial);

    // Runs `action` with the scope's slot object (a fresh {"version": 1, "actor", "origin",
    // "epoch": 0, "entries": {}} unless the stored one is of this version, account and server).
    // `action` is a callable taking std::shared_ptr<Json> and returning QCoro::Task<R>; nothing is
    // written unless it calls save().
    template <typename F>
    auto transact(F action) -> std::invoke_result_t<F &, std::shared_ptr<Json>> {
        using TaskType = std::invoke_result_t<F &, std::shared_ptr<Json>>;
        using R = typename TaskType::value_type;
        auto store = m_store;
        auto scope = m_scope;
        return m_serial->tail.run([store, scope, action]() mutable -> TaskType {
            return transactStep<R>(store, scope, std::function<TaskType(std::shared_ptr<Json>)>(action));
        });
    }

    // Writes `map` as the scope's slot; called inside a transaction with the object it was given.
    QCoro::Task<void> save(Json map) const;

    qint64 generation() const;
    // Raises the generation, records a pending invalidation of the group (none: all groups) and
    // tells every other listener of the scope. Returns the serial.
    qint64 invalidateGeneration(std::optional<QString> groupId, const void *owner);
    void completeInvalidation(std::optional<QString> groupId, qint64 serial);
    // While blocked, a group's cached entry must not be served.
    bool blocked(const QString &groupId) const;
    GroupDocumentTagsCacheSerial::Callback listen(const void *owner,
                                                  GroupDocumentTagsCacheSerial::Callback callback);
    std::optional<GroupDocumentTagsCacheSerial::Callback> unlisten(const void *owner);

    QString scopeKey() const;
    // The slot object of a scope with nothing cached.
    static Json freshSlot(const WorkspaceScope &scope);

private:
    template <typename R>
    static QCoro::Task<R> transactStep(std::shared_ptr<WorkspaceStore> store, WorkspaceScope scope,
                                       std::function<QCoro::Task<R>(std::shared_ptr<Json>)> action) {
        auto reading = store->read(scope, kSlot);
        std::optional<Json> stored = co_await std::move(reading);
        auto slot = std::make_shared<Json>(usable(stored, scope) ? std::move(*stored) : freshSlot(scope));
        stored.reset();
        auto acting = action(std::move(slot));
        if constexpr (std::is_void_v<R>) {
            co_await std::move(acting);
        } else {
            R result = co_await std::move(acting);
            co_return result;
        }
    }
    static bool usable(const std::optional<Json> &stored, const WorkspaceScope &scope);

    std::shared_ptr<WorkspaceStore> m_store;
    WorkspaceScope m_scope;
    std::shared_ptr<GroupDocumentTagsCacheSerial> m_serial;
};

} // namespace zidurez
