/*
 * Keeps one set of note figures per resource key and adjusts it as notes are read, created,
 * edited, deleted, withdrawn or restored. Such a call copies the stored figures, changes the copy
 * and hands it to `set`, which refuses equal figures, updates the map and pushes to the resource's
 * holder; the revision is raised after that. `replaceAll` loads fresh figures together with the
 * settings by which later events are judged. Sets of note ids remember what was already counted or
 * taken out, so that repeated or overlapping events do not shift the figures again.
 */
#include "app/state/notes/note_summary.h"

#include "app/models/json_read.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zidurez {

namespace {

// The map, the holders and the keys handed to `replaceAll` must share this form: type "task" with
// id "42" gives "task:42".
QString keyOf(const QString &type, const QString &id) { return type + QLatin1Char(':') + id; }

int countOf(const Json &map, std::string_view key) {
    const Json *value = jsonread::find(map, key);
    if (!value || !value->is_number())
        return 0;
    const double number = value->get<double>();
    // Written as a negated test so that NaN, which fails the comparison, reads 0 along with the
    // negatives.
    if (!(number >= 0))
        return 0;
    // Casting a double beyond the int range is undefined, so large values are capped first: 3e9
    // becomes 2147483647, while 2.9 goes on and is cut to 2.
    if (number >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(std::trunc(number));
}

std::optional<DateTime> timeOf(const Json &map, std::string_view key) {
    const Json *value = jsonread::find(map, key);
    if (!value || !value->is_string())
        return std::nullopt;
    const std::optional<DateTime> parsed = DateTime::tryParse(jsonread::toText(*value));
    return parsed ? std::optional<DateTime>(parsed->toUtc()) : std::nullopt;
}

std::optional<DateTime> createdTime(const WorkflowNote &note) {
    if (!note.createdAt())
        return std::nullopt;
    const std::optional<DateTime> parsed = DateTime::tryParse(*note.createdAt());
    return parsed ? std::optional<DateTime>(parsed->toUtc()) : std::nullopt;
}

bool deleted(const WorkflowNote &note) { return note.deletedAt() && !note.deletedAt()->isEmpty(); }

bool sameLatest(const std::optional<WorkflowNote> &a, const std::optional<WorkflowNote> &b) {
    if (!a || !b)
        return !a && !b;
    return a->id() == b->id() && a->content() == b->content();
}

} // namespace

// ---- NoteCounts ---------------------------------------------------------------------------------

NoteCounts NoteCounts::fromJson(const Json &map) {
    NoteCounts counts;
    if (!map.is_object())
        return counts;
    counts.total = countOf(map, "total");
    counts.unread = countOf(map, "unread");
    counts.lastNoteAt = timeOf(map, "lastNoteAt");
    counts.lastReadAt = timeOf(map, "lastReadAt");
    if (const Json *latest = jsonread::find(map, "latest"); latest && latest->is_object()) {
        try {
            counts.latest = WorkflowNote::fromJson(*latest);
        } catch (const std::exception &) {
            // A malformed latest note leaves the figures standing.
        }
    }
    return counts;
}

NoteCounts NoteCounts::copyWith(const Changes &changes) const {
    NoteCounts next = *this;
    if (changes.total)
        next.total = *changes.total;
    if (changes.unread)
        next.unread = *changes.unread;
    if (changes.lastNoteAt)
        next.lastNoteAt = changes.lastNoteAt;
    if (changes.lastReadAt)
        next.lastReadAt = changes.lastReadAt;
    if (changes.latest)
        next.latest = changes.latest;
    // Runs last, so `clearLatest` wins over a `latest` given in the same change. An absent field
    // means "keep", hence the separate flag.
    if (changes.clearLatest)
        next.latest.reset();
    return next;
}

bool NoteCounts::operator==(const NoteCounts &other) const {
    return total == other.total && unread == other.unread && lastNoteAt == other.lastNoteAt &&
           lastReadAt == other.lastReadAt && sameLatest(latest, other.latest);
}

QString NoteCounts::toString() const {
    return QStringLiteral("NoteCounts(%1/%2)").arg(unread).arg(total);
}

bool noteCountsAsNew(const WorkflowNote &note, bool countOwnAgentNotes, const std::optional<DateTime> &lastReadAt,
                     const std::optional<QString> &userId, const std::optional<DateTime> &since) {
    if (deleted(note) || note.id().startsWith(QLatin1String("pending-")))
        return false;
    return noteCountsAsNew(note, createdTime(note), countOwnAgentNotes, lastReadAt, userId, since);
}

bool noteCountsAsNew(const WorkflowNote &note, const std::optional<DateTime> &created, bool countOwnAgentNotes,
                     const std::optional<DateTime> &lastReadAt, const std::optional<QString> &userId,
                     const std::optional<DateTime> &since) {
    if (deleted(note) || note.id().startsWith(QLatin1String("pending-")))
        return false;
    if (!created)
        return false;
    // Being the author is not enough to refuse the note: the user's own agent note goes on to the
    // time tests when `countOwnAgentNotes` is set. Without a `userId` no note is taken as own.
    if (userId && note.authorUserId() == *userId &&
        !(note.originKind() == QLatin1String("agent") && countOwnAgentNotes))
        return false;
    if (since && !created->isAfter(*since))
        return false;
    if (lastReadAt && !created->isAfter(*lastReadAt))
        return false;
    return true;
}

// Signals without comparing, as `set` has already refused equal figures. The signal carries no
// value; slots read `value()`, which is new by then.
void NoteCountsHolder::setValue(const NoteCounts &value) {
    m_value = value;
    emit changed();
}

// ---- NoteSummaryStore ---------------------------------------------------------------------------

NoteCounts NoteSummaryStore::current(const QString &key) const { return m_counts.value(key, NoteCounts{}); }

NoteCounts NoteSummaryStore::of(const QString &type, const QString &id) const { return current(keyOf(type, id)); }

// The store is the holder's parent and keeps its pointer, so callers must not delete it. A
// resource without figures gets a holder showing zeros, which follows once figures arrive.
NoteCountsHolder *NoteSummaryStore::listen(const QString &type, const QString &id) {
    const QString key = keyOf(type, id);
    if (NoteCountsHolder *holder = m_notifiers.value(key, nullptr))
        return holder;
    auto *holder = new NoteCountsHolder(current(key), this);
    m_notifiers.insert(key, holder);
    return holder;
}

bool NoteSummaryStore::set(const QString &key, const NoteCounts &counts) {
    if (counts == current(key))
        return false;
    // Without notes and without a read mark the entry is dropped. A read mark alone keeps it,
    // because a note event arriving later must still be compared with that mark.
    if (counts.total > 0 || counts.lastReadAt)
        m_counts.insert(key, counts);
    else
        m_counts.remove(key);
    if (NoteCountsHolder *holder = m_notifiers.value(key, nullptr))
        holder->setValue(counts);
    return true;
}

void NoteSummaryStore::raiseRevision() {
    ++m_revision;
    emit revisionChanged();
}

bool NoteSummaryStore::read(const QString &type, const QString &id, const DateTime &time) {
    const QString key = keyOf(type, id);
    const NoteCounts counts = current(key);
    const DateTime mark = time.toUtc();
    if (counts.lastReadAt && !mark.isAfter(*counts.lastReadAt))
        return false;
    // With the newest note at 10:05, a mark at 10:05 or later clears the unread figure. A mark at
    // 10:02 leaves, say, 3 standing and returns true, since the times of the single notes are not
    // kept here.
    const bool coversNewest = !counts.lastNoteAt || !mark.isBefore(*counts.lastNoteAt);
    NoteCounts next = counts;
    next.lastReadAt = mark;
    if (coversNewest)
        next.unread = 0;
    if (set(key, next))
        raiseRevision();
    return !coversNewest && counts.unread > 0;
}

void NoteSummaryStore::replaceAll(const std::vector<std::pair<QString, NoteCounts>> &counts,
                                  const std::optional<DateTime> &since, const std::optional<bool> &countOwnAgentNotes,
                                  bool countsOnly) {
    m_withdrawn.clear();
    // An absent `since` or `countOwnAgentNotes` keeps the earlier setting, whereas `countsOnly` is
    // overwritten by each call.
    if (since)
        m_since = since->toUtc();
    if (countOwnAgentNotes)
        m_countOwnAgentNotes = *countOwnAgentNotes;
    m_countsOnly = countsOnly;
    m_counted.clear();
    m_countedOrder.clear();
    // For a repeated key the last value wins. The final loop reads from this table, not from its
    // own pair, so a holder is not shown the earlier value first.
    QHash<QString, NoteCounts> incoming;
    incoming.reserve(qsizetype(counts.size()));
    for (const auto &[key, value] : counts)
        incoming.insert(key, value);
    // The keys are copied because `set` with empty counts removes entries from m_counts, which
    // must not happen while iterating over it.
    const QStringList stored = m_counts.keys();
    for (const QString &key : stored) {
        if (!incoming.contains(key))
            set(key, NoteCounts{});
    }
    for (const auto &[key, value] : counts)
        set(key, incoming.value(key));
    raiseRevision();
}

bool NoteSummaryStore::noteCreated(const WorkflowNote &note, const std::optional<QString> &userId, bool isOpen) {
    if (deleted(note) || note.id().startsWith(QLatin1String("pending-")))
        return false;
    const QString key = keyOf(note.resourceType(), note.resourceId());
    const NoteCounts counts = current(key);
    // Catches an event for a note that loaded figures already include as their latest; m_counted
    // knows only notes that came in as events.
    if (counts.latest && counts.latest->id() == note.id())
        return false;
    if (m_counted.contains(note.id()))
        return false;
    m_counted.insert(note.id());
    m_countedOrder.push_back(note.id());
    // The deque keeps the order of arrival so that the oldest id can be forgotten: the 601st id
    // pushes out the first. Set and deque must hold the same ids.
    if (m_countedOrder.size() > std::size_t(kCountedLimit)) {
        m_counted.remove(m_countedOrder.front());
        m_countedOrder.pop_front();
    }
    const std::optional<DateTime> created = createdTime(note);
    const bool isNew =
        !isOpen && !m_countsOnly && noteCountsAsNew(note, m_countOwnAgentNotes, counts.lastReadAt, userId, m_since);
    // A tie with lastNoteAt goes to the note arriving now. A note without a time becomes the
    // latest only while no newest time is known, and lastNoteAt then stays absent.
    const bool newest = !counts.lastNoteAt || (created && !created->isBefore(*counts.lastNoteAt));
    const bool ownHandwritten =
        userId && note.authorUserId() == *userId && note.originKind() != QLatin1String("agent");
    NoteCounts next = counts;
    next.total = counts.total + 1;
    if (isNew)
        next.unread = counts.unread + 1;
    if (newest) {
        next.lastNoteAt = created ? created : counts.lastNoteAt;
        next.latest = note;
    }
    if (ownHandwritten && created && (!counts.lastReadAt || created->isAfter(*counts.lastReadAt)))
        next.lastReadAt = created;
    if (set(key, next))
        raiseRevision();
    return isNew;
}

void NoteSummaryStore::noteUpdated(const WorkflowNote &note) {
    const QString key = keyOf(note.resourceType(), note.resourceId());
    const NoteCounts counts = current(key);
    if (!counts.latest || counts.latest->id() != note.id())
        return;
    NoteCounts next = counts;
    next.latest = note;
    if (set(key, next))
        raiseRevision();
}

bool NoteSummaryStore::noteDeleted(const NoteDeletion &deletion, const std::optional<QString> &userId) {
    const QString key = keyOf(deletion.resourceType, deletion.resourceId);
    const bool known = m_counts.contains(key);
    const NoteCounts counts = current(key);
    if (m_counted.remove(deletion.noteId)) {
        const auto it = std::find(m_countedOrder.begin(), m_countedOrder.end(), deletion.noteId);
        if (it != m_countedOrder.end())
            m_countedOrder.erase(it);
    }
    // Exchanged before any return, so the next deletion sees the parent named by the one directly
    // before it, whatever became of that one.
    const std::optional<QString> previousParent = std::exchange(m_lastDeletedParent, deletion.parentNoteId);
    const bool root = !deletion.parentNoteId || deletion.parentNoteId->isEmpty();
    if (deletion.tombstone) {
        // The tombstone itself is still uncounted below; its id is kept so that the root's final
        // removal does not subtract again. With a root and one reply, the total goes from 2 to 1
        // at the tombstone and to 0 at the reply, and the root's removal then returns early.
        m_tombstones.insert(deletion.noteId);
    } else if (root) {
        // Already uncounted when it became a tombstone, or gone together with its last reply.
        if (m_tombstones.remove(deletion.noteId))
            return false;
        if (previousParent && *previousParent == deletion.noteId)
            return false;
    }
    if (!known)
        return false;
    bool wasUnread = false;
    // Rebuilds just enough of the note for the shared rule to judge it. Without an author or a
    // readable time it cannot be shown to be unread, and the unread figure stays.
    if (!m_countsOnly && deletion.authorUserId && deletion.createdAt && DateTime::tryParse(*deletion.createdAt)) {
        WorkflowNote::Fields fields;
        fields.id = deletion.noteId;
        fields.authorUserId = *deletion.authorUserId;
        fields.resourceType = deletion.resourceType;
        fields.resourceId = deletion.resourceId;
        fields.createdAt = deletion.createdAt;
        fields.originKind = deletion.originKind.value_or(QStringLiteral("human"));
        wasUnread = noteCountsAsNew(WorkflowNote(std::move(fields)), m_countOwnAgentNotes, counts.lastReadAt, userId,
                                    m_since);
    }
    const bool wasLatest = counts.latest && counts.latest->id() == deletion.noteId;
    NoteCounts next = counts;
    next.total = std::max(0, counts.total - 1);
    if (wasUnread && counts.unread > 0)
        next.unread = counts.unread - 1;
    // lastNoteAt stays as it was. The next older note is not known here, which is why the caller
    // is told through the result.
    if (wasLatest)
        next.latest.reset();
    if (set(key, next))
        raiseRevision();
    return wasLatest;
}

void NoteSummaryStore::noteWithdrawn(const WorkflowNote &note, const std::optional<QString> &userId) {
    const QString key = keyOf(note.resourceType(), note.resourceId());
    // A second withdrawal of the same id stops here before it can subtract twice. For an unknown
    // resource nothing is recorded, so a later restore does nothing either.
    if (!m_counts.contains(key) || m_withdrawn.contains(note.id()))
        return;
    m_withdrawn.insert(note.id());
    const NoteCounts counts = current(key);
    NoteCounts next = counts;
    next.total = std::max(0, counts.total - 1);
    if (!m_countsOnly && counts.unread > 0 && noteCountsAsNew(note, m_countOwnAgentNotes, counts.lastReadAt, userId, m_since))
        next.unread = counts.unread - 1;
    if (counts.latest && counts.latest->id() == note.id())
        next.latest.reset();
    if (set(key, next))
        raiseRevision();
}

void NoteSummaryStore::noteRestored(const WorkflowNote &note, const std::optional<QString> &userId) {
    const QString key = keyOf(note.resourceType(), note.resourceId());
    // The withdrawal is used up first, whatever the second test says. A repeated restore, or one
    // after `replaceAll` or `clear`, finds no record and adds nothing.
    if (!m_withdrawn.remove(note.id()) || !m_counts.contains(key))
        return;
    const NoteCounts counts = current(key);
    NoteCounts next = counts;
    next.total = counts.total + 1;
    if (!m_countsOnly && noteCountsAsNew(note, m_countOwnAgentNotes, counts.lastReadAt, userId, m_since))
        next.unread = counts.unread + 1;
    const std::optional<DateTime> created = createdTime(note);
    // `noteWithdrawn` left lastNoteAt alone, so a note that was newest ties with it and becomes
    // the latest again. If one from 10:07 arrived meanwhile, a note from 10:05 does not displace
    // it.
    if (!counts.lastNoteAt || (created && !created->isBefore(*counts.lastNoteAt)))
        next.latest = note;
    if (set(key, next))
        raiseRevision();
}

void NoteSummaryStore::clear() {
    m_withdrawn.clear();
    m_since.reset();
    m_countsOnly = false;
    m_counted.clear();
    m_countedOrder.clear();
    const QStringList keys = m_counts.keys();
    // Holders are emptied, not deleted, because pointers handed out by `listen` may still be in
    // use.
    for (const QString &key : keys) {
        if (NoteCountsHolder *holder = m_notifiers.value(key, nullptr))
            holder->setValue(NoteCounts{});
    }
    m_counts.clear();
    raiseRevision();
}

} // namespace zidurez
