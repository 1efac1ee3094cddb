/*
 * Keeps one set-aside copy of editor HTML per task or document, all in a single JSON slot of the
 * workspace store, each with a version number so that a discard removes only the copy its caller
 * means. The public calls hand their step to a SerialChain; a step loads and checks the slot, and
 * a save or discard changes it in memory and writes it back whole. Interleaved steps could lose
 * each other's changes, so stores over one WorkspaceStore must share the chain that
 * EditorQuarantineChains gives out. Access is checked again after each wait, because it can end
 * meanwhile.
 */
#include "app/data/editor_quarantine.h"

#include "app/core/errors.h"

#include <limits>

namespace zidurez {

namespace {

// Gives "task:42" or "document:42", so equal ids of the two types stay apart.
std::string quarantineResourceKey(const QString &type, const QString &id) {
    return (type + QLatin1Char(':') + id).toStdString();
}

// Never returns, and the callers rely on that: they go on to use iterators and values that the
// failed test has just ruled out.
[[noreturn]] void invalidQuarantine() {
    throw FormatError(QStringLiteral("Cuarentena inválida"));
}

// The slot as the operations work on it: {"version": 1, "records", "versions"}, empty when it was
// never written. The checks run here rather than in the coroutines, so no parsed value lives in a
// coroutine frame longer than needed.
Json checkedSlot(const std::optional<Json> &stored) {
    Json slot = Json::object();
    slot["version"] = 1;
    slot["records"] = Json::object();
    slot["versions"] = Json::object();
    if (!stored)
        return slot;
    const Json &s = *stored;
    // A malformed slot throws instead of counting as empty. Otherwise the next save would
    // overwrite the copies it still holds.
    if (!s.is_object())
        invalidQuarantine();
    auto version = s.find("version");
    auto records = s.find("records");
    auto versions = s.find("versions");
    // Each iterator is compared with end() before it is dereferenced. The version must be the
    // integer 1: both 1.0 and "1" are refused.
    if (version == s.end() || !version->is_number_integer() || version->get<qint64>() != 1 ||
        records == s.end() || !records->is_object() || versions == s.end() ||
        !versions->is_object())
        invalidQuarantine();
    // Only these two members are carried over, so anything else at the top level of the slot
    // disappears with the next write.
    slot["records"] = *records;
    slot["versions"] = *versions;
    return slot;
}

// A key without a record gives nullopt, while a damaged record throws, so "no copy" and
// "unreadable copy" stay distinct for the caller.
std::optional<EditorQuarantine> recordIn(const Json &slot, const std::string &key) {
    const Json &records = slot.at("records");
    auto record = records.find(key);
    if (record == records.end())
        return std::nullopt;
    if (!record->is_object())
        invalidQuarantine();
    auto html = record->find("html");
    auto version = record->find("version");
    if (html == record->end() || !html->is_string() || version == record->end() ||
        !version->is_number_integer() || version->get<qint64>() < 1)
        invalidQuarantine();
    // The record's version must equal the one listed for its key. putRecord sets both together, so
    // a difference means the slot is damaged.
    const Json &versions = slot.at("versions");
    auto listed = versions.find(key);
    if (listed == versions.end() || !listed->is_number_integer() ||
        listed->get<qint64>() != version->get<qint64>())
        invalidQuarantine();
    return EditorQuarantine{toQString(html->get<std::string>()),
                            version->get<qint64>()};
}

// Stores `html` under the next version number of the key and gives that number.
qint64 putRecord(Json &slot, const std::string &key, const QString &html) {
    Json &versions = slot["versions"];
    // Stays 0 for a key never saved before, which makes the first version 1, the lowest that
    // recordIn accepts.
    qint64 current = 0;
    auto listed = versions.find(key);
    if (listed != versions.end()) {
        // The largest value is refused because adding 1 to it would overflow a signed integer,
        // which is undefined in C++.
        if (!listed->is_number_integer() || listed->get<qint64>() < 0 ||
            listed->get<qint64>() == std::numeric_limits<qint64>::max())
            throw FormatError(QStringLiteral("Versión inválida"));
        current = listed->get<qint64>();
    }
    const qint64 next = current + 1;
    versions[key] = next;
    Json record = Json::object();
    record["html"] = html;
    record["version"] = next;
    // Replaces any earlier copy of the key; only the latest HTML is held.
    slot["records"][key] = std::move(record);
    return next;
}

// Removes the record when it holds exactly `version`; its entry in "versions" stays so a later
// copy gets a higher number.
bool removeRecord(Json &slot, const std::string &key, qint64 version) {
    Json &records = slot["records"];
    auto record = records.find(key);
    if (record == records.end() || !record->is_object())
        return false;
    auto stored = record->find("version");
    // With version 3 stored, a discard of version 2 gives false and the newer copy stays.
    if (stored == record->end() || !stored->is_number_integer() || stored->get<qint64>() != version)
        return false;
    records.erase(key);
    return true;
}

} // namespace

const QString EditorQuarantineStore::kSlot = QStringLiteral("editor-quarantine");

std::shared_ptr<SerialChain> EditorQuarantineChains::forStore(
    const std::shared_ptr<WorkspaceStore> &store) {
    // Chains are keyed by address, and a new store can get the address of a destroyed one. Expired
    // entries are removed first so that it does not inherit the old chain. The map holds stores
    // weakly and does not keep them alive.
    for (auto it = m_chains.begin(); it != m_chains.end();) {
        if (it->second.first.expired())
            it = m_chains.erase(it);
        else
            ++it;
    }
    auto &entry = m_chains[store.get()];
    if (!entry.second) {
        entry.first = store;
        entry.second = std::make_shared<SerialChain>();
    }
    return entry.second;
}

// Checks nothing itself: guard refuses empty callbacks later, but `chain` must not be null, since
// each public call dereferences it.
EditorQuarantineStore::EditorQuarantineStore(std::shared_ptr<WorkspaceStore> store,
                                             WorkspaceScope scope, IsCurrent isCurrent,
                                             CanAccess canAccess, std::shared_ptr<SerialChain> chain)
    : m_context{std::move(store), std::move(scope), std::move(isCurrent), std::move(canAccess)},
      m_chain(std::move(chain)) {}

// Throws unless every condition holds; a missing callback counts as a refusal. canAccess is asked
// last, so it only sees a known type and a non-empty id, and only while the context is current.
void EditorQuarantineStore::guard(const Context &context, const QString &type, const QString &id) {
    const bool typeOk = type == QLatin1String("task") || type == QLatin1String("document");
    if (!context.isCurrent || !context.isCurrent() || !typeOk || id.isEmpty() ||
        !context.canAccess || !context.canAccess(type, id))
        throw StateError(QStringLiteral("Acceso a borrador no disponible"));
}

QCoro::Task<Json> EditorQuarantineStore::loadSlot(Context context, QString type, QString id) {
    guard(context, type, id);
    auto reading = context.store->read(context.scope, kSlot);
    std::optional<Json> stored = co_await std::move(reading);
    // Access may have ended during the read. The slot is then neither parsed nor returned.
    guard(context, type, id);
    Json slot = checkedSlot(stored);
    co_return slot;
}

QCoro::Task<std::optional<EditorQuarantine>> EditorQuarantineStore::readStep(Context context,
                                                                             QString type,
                                                                             QString id) {
    auto loading = loadSlot(context, type, id);
    const Json slot = co_await std::move(loading);
    std::optional<EditorQuarantine> found = recordIn(slot, quarantineResourceKey(type, id));
    // Asked once more just before the HTML is handed out. Without a record there is no content to
    // withhold.
    if (found)
        guard(context, type, id);
    co_return found;
}

QCoro::Task<qint64> EditorQuarantineStore::saveStep(Context context, QString type, QString id,
                                                    QString html) {
    auto loading = loadSlot(context, type, id);
    Json slot = co_await std::move(loading);
    const qint64 next = putRecord(slot, quarantineResourceKey(type, id), html);
    guard(context, type, id);
    auto writing = context.store->writeAtomic(context.scope, kSlot, std::move(slot));
    co_await std::move(writing);
    // Throwing here does not undo the write: the copy is stored, but the caller does not learn its
    // version.
    guard(context, type, id);
    co_return next;
}

QCoro::Task<bool> EditorQuarantineStore::discardStep(Context context, QString type, QString id,
                                                     qint64 version) {
    auto loading = loadSlot(context, type, id);
    Json slot = co_await std::move(loading);
    // No match means no write, so a late or repeated discard leaves the slot as it was.
    if (!removeRecord(slot, quarantineResourceKey(type, id), version))
        co_return false;
    guard(context, type, id);
    auto writing = context.store->writeAtomic(context.scope, kSlot, std::move(slot));
    co_await std::move(writing);
    guard(context, type, id);
    co_return true;
}

QCoro::Task<std::optional<EditorQuarantine>> EditorQuarantineStore::read(QString type,
                                                                         QString id) const {
    // A local copy, because naming m_context inside the lambda would capture `this`, and the step
    // may run after this object is gone.
    Context context = m_context;
    return m_chain->run([context, type, id]() { return readStep(context, type, id); });
}

QCoro::Task<qint64> EditorQuarantineStore::save(QString type, QString id, QString html) const {
    Context context = m_context;
    return m_chain->run([context, type, id, html]() { return saveStep(context, type, id, html); });
}

// `version` is the number that save returned or read reported; the result tells whether that very
// copy was removed.
QCoro::Task<bool> EditorQuarantineStore::discard(QString type, QString id, qint64 version) const {
    Context context = m_context;
    return m_chain->run(
        [context, type, id, version]() { return discardStep(context, type, id, version); });
}

} // namespace zidurez
