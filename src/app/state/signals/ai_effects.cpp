/*
 * Records under text keys which elements should play an AI effect, and hands each mark out once
 * through take(). Three tables carry the state, their entries stamped with the clock's time:
 * pending marks, notes awaiting their preview, and tasks an agent created. defer() and
 * noteAgentTask() fill the last two; markIfDeferred() and markWorkflowChange() later turn them
 * into pending marks. An insertion first sweeps its own table, and lookups check the age again
 * because nothing sweeps between insertions. The rest reads origins and subtask counts from JSON
 * and works out which refs changed order.
 */
#include "app/state/signals/ai_effects.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace zidurez {

namespace {

// Drops the entries recorded more than `life` before `now`.
template <typename Map, typename At> void dropOlderEntries(Map &map, const DateTime &now, Duration life, At at) {
    // erase() returns the next entry, so the iterator advances only when nothing was erased. An
    // entry exactly `life` old stays.
    for (auto it = map.begin(); it != map.end();) {
        if (now.difference(at(*it)) > life)
            it = map.erase(it);
        else
            ++it;
    }
}

} // namespace

QString AiEffectRegistry::noteKey(const QString &noteId) { return QStringLiteral("note:") + noteId; }

QString AiEffectRegistry::notePreviewKey(const QString &type, const QString &id) {
    return QStringLiteral("wfnote:") + type + QLatin1Char(':') + id;
}

QString AiEffectRegistry::focusNoteKey(const QString &type, const QString &id) {
    return QStringLiteral("focusnote:") + type + QLatin1Char(':') + id;
}

QString AiEffectRegistry::workflowKey(const QString &type, const QString &id) {
    return QStringLiteral("wf:") + type + QLatin1Char(':') + id;
}

QString AiEffectRegistry::subtaskProgressKey(const QString &taskId) { return QStringLiteral("subtasks:task:") + taskId; }

void AiEffectRegistry::mark(const QString &key, AiEffectKind kind) {
    const DateTime at = now();
    // Marks that no widget takes would otherwise pile up. The insertion below replaces an older
    // mark of the same key and restarts its time.
    dropOlderEntries(m_pending, at, markLife, [](const Pending &entry) { return entry.at; });
    m_pending.insert(key, Pending{kind, at});
}

void AiEffectRegistry::mark(const QString &key, const QString &kind) {
    // A kind name that is not known leaves the table untouched.
    if (const std::optional<AiEffectKind> known = aiEffectKindNamed(kind))
        mark(key, *known);
}

std::optional<AiEffectKind> AiEffectRegistry::take(const QString &key) {
    if (m_pending.isEmpty())
        return std::nullopt;
    const auto it = m_pending.constFind(key);
    if (it == m_pending.constEnd())
        return std::nullopt;
    // Copied out because erasing ends the iterator's life. The mark is removed before its age is
    // checked, so an expired one is gone as well.
    const Pending entry = *it;
    m_pending.erase(it);
    if (now().difference(entry.at) > markLife)
        return std::nullopt;
    return entry.kind;
}

void AiEffectRegistry::unmark(const QString &key) { m_pending.remove(key); }

void AiEffectRegistry::defer(const QString &key, const std::optional<QString> &createdAt) {
    const std::optional<DateTime> created = DateTime::tryParse(createdAt.value_or(QString()));
    if (!created)
        return;
    const DateTime at = now();
    dropOlderEntries(m_deferred, at, rememberLife, [](const Deferred &entry) { return entry.at; });
    m_deferred.insert(key, Deferred{*created, at});
}

bool AiEffectRegistry::markIfDeferred(const QString &key, const std::optional<QString> &createdAt) {
    if (m_deferred.isEmpty())
        return false;
    const auto it = m_deferred.constFind(key);
    if (it == m_deferred.constEnd())
        return false;
    const std::optional<DateTime> created = DateTime::tryParse(createdAt.value_or(QString()));
    // Compared as moments, not as texts. A mismatch returns before the erase, so the entry goes on
    // waiting for its own note.
    if (!created || !created->isAtSameMomentAs(it->createdAt))
        return false;
    const Deferred entry = *it;
    m_deferred.erase(it);
    if (now().difference(entry.at) > rememberLife)
        return false;
    mark(key, AiEffectKind::note);
    return true;
}

void AiEffectRegistry::markNoteEffectIfDeferred(const QString &key, const QString &createdAt) {
    markIfDeferred(key, createdAt);
}

void AiEffectRegistry::noteAgentTask(const QString &taskId) {
    const DateTime at = now();
    dropOlderEntries(m_agentTasks, at, rememberLife, [](const DateTime &entry) { return entry; });
    m_agentTasks.insert(taskId, at);
}

void AiEffectRegistry::markWorkflowChange(const QList<WorkflowRef> &previous, const QList<WorkflowRef> &next,
                                          const std::optional<QString> &origin) {
    // A change with no origin goes on: its new tasks can still be credited through m_agentTasks.
    if (origin == QStringLiteral("human"))
        return;
    const bool agent = origin == QStringLiteral("agent");
    QSet<WorkflowRef> before(previous.cbegin(), previous.cend());
    const DateTime at = now();
    for (const WorkflowRef &ref : next) {
        if (before.contains(ref))
            continue;
        bool credited = agent;
        // The remembered task is read, not removed, so it can be credited again in another change
        // until its 90 s are over.
        if (!credited && ref.type() == u"task") {
            const auto it = m_agentTasks.constFind(ref.itemId());
            credited = it != m_agentTasks.constEnd() && at.difference(*it) <= rememberLife;
        }
        if (credited)
            mark(workflowKey(ref.type(), ref.itemId()), AiEffectKind::appear);
    }
    if (!agent)
        return;
    // Moves are looked for among refs present in both lists, while the loop above marks only refs
    // absent from `previous`, so a ref gets one kind or the other.
    for (const WorkflowRef &ref : movedRefs(previous, next))
        mark(workflowKey(ref.type(), ref.itemId()), AiEffectKind::move);
}

namespace {

// The old positions of the refs of a Flow, for finding where each ref of the new order stood. An
// open-addressed table of positions with each ref's hash kept beside it: a lookup hashes once and
// compares texts only on a matching hash, and the table is two flat arrays (no node per ref).
class RefPositions {
public:
    explicit RefPositions(const QList<WorkflowRef> &refs) : m_refs(refs) {
        // A power of two at least twice the number of refs: 20 refs need 40, so 64 slots. The mask
        // can then stand in for a modulo, and with half the slots or more empty every probe ends.
        std::size_t capacity = 16;
        while (capacity < std::size_t(refs.size()) * 2) capacity *= 2;
        m_mask = capacity - 1;
        m_slots.assign(capacity, -1);
        m_hashes.resize(std::size_t(refs.size()));
        for (qsizetype i = 0; i < refs.size(); ++i) {
            const std::size_t hash = hashOf(refs.at(i));
            m_hashes[std::size_t(i)] = hash;
            std::size_t slot = hash & m_mask;
            // A repeated ref keeps its first place.
            while (m_slots[slot] >= 0 && !(m_hashes[std::size_t(m_slots[slot])] == hash && refs.at(m_slots[slot]) == refs.at(i)))
                slot = (slot + 1) & m_mask;
            if (m_slots[slot] < 0) m_slots[slot] = int(i);
        }
    }

    // The first position of `ref`, or −1.
    int find(const WorkflowRef &ref) const {
        const std::size_t hash = hashOf(ref);
        // Probing stops at the first empty slot; since entries are never removed, a ref stored
        // under this hash cannot lie beyond it.
        for (std::size_t slot = hash & m_mask; m_slots[slot] >= 0; slot = (slot + 1) & m_mask) {
            const int at = m_slots[slot];
            if (m_hashes[std::size_t(at)] == hash && m_refs.at(at) == ref) return at;
        }
        return -1;
    }

private:
    // Ids tell the items apart; the type only takes part in the comparison.
    static std::size_t hashOf(const WorkflowRef &ref) { return qHash(ref.itemId(), 0x9e3779b9u); }

    // A reference, not a copy: the list must outlive the table.
    const QList<WorkflowRef> &m_refs;
    std::size_t m_mask = 0;
    std::vector<int> m_slots;
    std::vector<std::size_t> m_hashes;
};

} // namespace

// Turns the refs of `next` into their old positions and keeps one longest strictly increasing run
// of them; the refs outside that run are the moved ones. Refs missing from `previous` are new, not
// moved, and are left out.
QList<WorkflowRef> AiEffectRegistry::movedRefs(const QList<WorkflowRef> &previous, const QList<WorkflowRef> &next) {
    if (previous.size() < 2 || next.size() < 2)
        return {};
    const RefPositions positions(previous);
    std::vector<int> common; // the index in `next` of the k-th common ref
    std::vector<int> at;     // p(k): its position in `previous`
    common.reserve(std::size_t(next.size()));
    at.reserve(std::size_t(next.size()));
    for (qsizetype i = 0; i < next.size(); ++i) {
        const int position = positions.find(next.at(i));
        if (position < 0)
            continue;
        common.push_back(static_cast<int>(i));
        at.push_back(position);
    }
    const int n = static_cast<int>(common.size());
    // With fewer than two common refs there is no order to break. Past this point the piles cannot
    // be empty, which the walk back from tailAt.back() needs.
    if (n < 2)
        return {};
    // Patience sorting: the k-th pile's top is the smallest end of an increasing run of k + 1.
    std::vector<int> tails;
    // tailAt holds the index k behind each pile's top, and pred links each k to the one before it
    // in its run. Example: A B C D becoming D A B C gives positions 3, 0, 1, 2. The 0 replaces the
    // 3 on the first pile, 1 and 2 open new piles, and the walk back keeps A, B and C, so only D
    // moved.
    std::vector<int> tailAt;
    std::vector<int> pred(std::size_t(n), -1);
    for (int k = 0; k < n; ++k) {
        int lo = static_cast<int>(tails.size());
        // A Flow mostly keeps its order: most refs extend the longest run, with no search.
        if (lo > 0 && tails.back() >= at[k]) {
            // lower_bound finds the first top not below this position, so equal positions share a
            // pile: of a ref repeated in `next`, at most one copy is kept and the others count as
            // moved.
            lo = static_cast<int>(std::lower_bound(tails.begin(), tails.end(), at[k]) - tails.begin());
        }
        if (lo > 0)
            pred[k] = tailAt[lo - 1];
        if (lo == static_cast<int>(tails.size())) {
            tails.push_back(at[k]);
            tailAt.push_back(k);
        } else {
            // Same run length with a smaller end, which leaves more room for later refs to extend
            // it.
            tails[lo] = at[k];
            tailAt[lo] = k;
        }
    }
    std::vector<char> kept(std::size_t(n), 0);
    for (int k = tailAt.back(); k != -1; k = pred[k])
        kept[k] = 1;
    QList<WorkflowRef> moved;
    // Walking k upwards returns the moved refs in the order of `next`.
    for (int k = 0; k < n; ++k) {
        if (!kept[k])
            moved << next.at(common[k]);
    }
    return moved;
}

std::optional<AiEffectRegistry::Counts> AiEffectRegistry::subtaskCounts(const Json &subtasks) {
    if (!subtasks.is_array())
        return std::nullopt;
    int completed = 0;
    int total = 0;
    for (const Json &subtask : subtasks) {
        if (!subtask.is_object())
            continue;
        // A subtask without a status reads as null and counts as open. Statuses completed, trash
        // and none give (1, 2).
        const Json status = subtask.value("status", Json());
        if (status == Json("trash"))
            continue;
        ++total;
        if (status == Json("completed"))
            ++completed;
    }
    return Counts{completed, total};
}

bool AiEffectRegistry::markSubtaskProgress(const Json &task, const std::optional<Json> &origin,
                                           std::optional<Counts> previousCounts) {
    if (kindOf(origin) != QStringLiteral("agent") || !task.is_object())
        return false;
    const Json id = task.value("id", Json());
    if (!id.is_string())
        return false;
    const std::optional<Counts> counts = subtaskCounts(task.value("subtasks", Json()));
    // Only the completed counts are compared: going from (2, 5) to (2, 6) marks nothing. Without
    // earlier counts there is nothing to compare, so no mark either.
    if (!counts || !previousCounts || counts->first == previousCounts->first)
        return false;
    mark(subtaskProgressKey(jsonString(id)), AiEffectKind::subtaskProgress);
    return true;
}

void AiEffectRegistry::markSubtaskProgress(const Json &data, const std::optional<Json> &origin,
                                           std::optional<int> completed, std::optional<int> total) {
    std::optional<Counts> previous;
    // Both numbers are needed; with one missing, `previous` stays empty and the call below marks
    // nothing.
    if (completed && total)
        previous = Counts{*completed, *total};
    markSubtaskProgress(data, origin, previous);
}

std::optional<QString> AiEffectRegistry::kindOf(const std::optional<Json> &origin) {
    if (!origin || !origin->is_object())
        return std::nullopt;
    const Json kind = origin->value("kind", Json());
    // Any other kind, or a missing one, is reported as no origin at all.
    if (kind == Json("agent") || kind == Json("human"))
        return jsonString(kind);
    return std::nullopt;
}

std::optional<QString> AiEffectRegistry::creationKind(const Json &record) {
    if (!record.is_object())
        return std::nullopt;
    // A record without the field passes null on, which kindOf() answers with none because it is
    // not an object.
    return kindOf(record.value("creationOrigin", Json()));
}

void AiEffectRegistry::clear() {
    m_pending.clear();
    m_agentTasks.clear();
    m_deferred.clear();
}

} // namespace zidurez
