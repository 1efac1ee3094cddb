/*
 * Keeps the cached document tags of one account scope from being served stale, using a stored slot
 * plus in-memory counters shared by caches built with the same serial object. The shared state
 * comes from forStore and is handed to each cache. A change begins with invalidateGeneration,
 * which blocks the affected groups and informs the listeners, and ends with completeInvalidation,
 * which needs the serial returned by the first call. Until then blocked() holds for those groups.
 */
#include "app/data/group_document_tags_cache.h"

namespace zidurez {

namespace {
// The group key of "all groups".
const QString kAllGroups = QString(QChar(0));

QString groupKey(const std::optional<QString> &groupId) { return groupId.value_or(kAllGroups); }
} // namespace

const QString GroupDocumentTagsCache::kSlot = QStringLiteral("group-doc-tags");

std::shared_ptr<GroupDocumentTagsCacheSerial> GroupDocumentTagsCacheSerials::forStore(
    const std::shared_ptr<WorkspaceStore> &store) {
    // Forget stores that are gone, so a new store at a reused address starts afresh.
    for (auto it = m_serials.begin(); it != m_serials.end();) {
        if (it->second.first.expired())
            it = m_serials.erase(it);
        else
            ++it;
    }
    // Creates an empty entry for an unknown store, recognised below by its null state.
    auto &entry = m_serials[store.get()];
    if (!entry.second) {
        entry.first = store;
        entry.second = std::make_shared<GroupDocumentTagsCacheSerial>();
    }
    return entry.second;
}

GroupDocumentTagsCache::GroupDocumentTagsCache(std::shared_ptr<WorkspaceStore> store,
                                               WorkspaceScope scope,
                                               std::shared_ptr<GroupDocumentTagsCacheSerial> serial)
    : m_store(std::move(store)), m_scope(std::move(scope)), m_serial(std::move(serial)) {}

QString GroupDocumentTagsCache::scopeKey() const {
    // The null character keeps the parts apart: without it, origin "a" with user "bc" and origin
    // "ab" with user "c" would both give "abc".
    return m_scope.originText() + QChar(0) + m_scope.userId;
}

Json GroupDocumentTagsCache::freshSlot(const WorkspaceScope &scope) {
    Json slot = Json::object();
    slot["version"] = 1;
    slot["actor"] = scope.userId;
    slot["origin"] = scope.originText();
    slot["epoch"] = 0;
    slot["entries"] = Json::object();
    return slot;
}

// Each type is checked before get(), which throws on a mismatch. A slot that fails here is
// replaced by freshSlot in the transaction, so the fields tested must match the ones written
// there.
bool GroupDocumentTagsCache::usable(const std::optional<Json> &stored, const WorkspaceScope &scope) {
    if (!stored || !stored->is_object())
        return false;
    const Json &s = *stored;
    auto version = s.find("version");
    auto actor = s.find("actor");
    auto origin = s.find("origin");
    return version != s.end() && version->is_number_integer() && version->get<qint64>() == 1 &&
           actor != s.end() && actor->is_string() &&
           toQString(actor->get<std::string>()) == scope.userId &&
           origin != s.end() && origin->is_string() &&
           toQString(origin->get<std::string>()) == scope.originText();
}

QCoro::Task<void> GroupDocumentTagsCache::save(Json map) const {
    auto store = m_store;
    auto writing = store->writeAtomic(m_scope, kSlot, std::move(map));
    co_await std::move(writing);
}

qint64 GroupDocumentTagsCache::generation() const {
    return m_serial->generations.value(scopeKey(), 0);
}

// The generation counts per scope, so invalidating one group also changes the number seen by the
// scope's other groups. The serial comes from one counter for all scopes.
qint64 GroupDocumentTagsCache::invalidateGeneration(std::optional<QString> groupId,
                                                    const void *owner) {
    const QString key = scopeKey();
    m_serial->generations[key] = m_serial->generations.value(key, 0) + 1;
    const qint64 serial = ++m_serial->counter;
    // Recorded before the callbacks run, so a listener that asks blocked() already sees it. A
    // newer invalidation of the same group overwrites the older serial.
    m_serial->pending[key].insert(groupKey(groupId), serial);
    // A copy: a callback may register or remove listeners.
    const auto listeners = m_serial->listeners.value(key);
    for (const auto &[listener, callback] : listeners) {
        if (listener != owner && callback)
            callback(groupId);
    }
    return serial;
}

void GroupDocumentTagsCache::completeInvalidation(std::optional<QString> groupId, qint64 serial) {
    auto it = m_serial->pending.find(scopeKey());
    if (it == m_serial->pending.end())
        return;
    const QString group = groupKey(groupId);
    auto entry = it->constFind(group);
    // If serials 4 and 5 were issued for one group, completing 4 leaves it blocked and completing
    // 5 frees it.
    if (entry != it->constEnd() && *entry == serial)
        it->remove(group);
}

bool GroupDocumentTagsCache::blocked(const QString &groupId) const {
    auto it = m_serial->pending.constFind(scopeKey());
    if (it == m_serial->pending.constEnd())
        return false;
    // An all-groups entry blocks every group, and completing a single group does not lift it.
    return it->contains(kAllGroups) || it->contains(groupId);
}

GroupDocumentTagsCacheSerial::Callback GroupDocumentTagsCache::listen(
    const void *owner, GroupDocumentTagsCacheSerial::Callback callback) {
    auto &list = m_serial->listeners[scopeKey()];
    for (auto &entry : list) {
        if (entry.first == owner) {
            // Registering an owner again swaps its callback in place, so its position in the call
            // order stays.
            entry.second = callback;
            return callback;
        }
    }
    list.append({owner, callback});
    return callback;
}

std::optional<GroupDocumentTagsCacheSerial::Callback> GroupDocumentTagsCache::unlisten(
    const void *owner) {
    auto &list = m_serial->listeners[scopeKey()];
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).first == owner) {
            auto callback = list.takeAt(i).second;
            return callback;
        }
    }
    return std::nullopt;
}

} // namespace zidurez
