/*
 * Groups a flat list of notes into threads, keeps their display order steady between refreshes and
 * splits them into days. buildNoteThreads() pairs roots with replies, NoteThreadOrder::apply()
 * places the threads, and noteDaySections() expects that ordered list together with the same order
 * object, whose remembered times it reads. The order object is the one piece of lasting state:
 * threads it already knows keep their places until they vanish or reset() is called. Notes with
 * missing or unreadable times are accepted throughout.
 */
#include "app/state/note_threads.h"

#include <QSet>

#include <algorithm>
#include <iterator>

namespace zidurez {

namespace {

// An empty text counts as not deleted, which is why syntheticRoot() must never leave deletedAt
// empty.
bool isDeleted(const WorkflowNote &note) { return note.deletedAt() && !note.deletedAt()->isEmpty(); }

bool isReply(const WorkflowNote &note) { return note.parentNoteId() && !note.parentNoteId()->isEmpty(); }

std::optional<DateTime> timeOf(const WorkflowNote &note) {
    return note.createdAt() ? DateTime::tryParse(*note.createdAt()) : std::nullopt;
}

// A stable merge sort that stays in bounds even when `less` is not a strict weak order: times that
// are missing compare equal to every other time, which the standard sorts do not allow.
template <typename T, typename Less> void mergeSort(std::vector<T> &items, Less less) {
    if (items.size() < 2)
        return;
    std::vector<T> buffer;
    buffer.reserve(items.size());
    // Merges neighbouring runs of 1, 2, 4 and so on until one run covers everything; five items
    // take three passes.
    for (std::size_t width = 1; width < items.size(); width *= 2) {
        buffer.clear();
        for (std::size_t start = 0; start < items.size(); start += 2 * width) {
            // Both bounds are clamped to the size. With five items and width 2, the last run
            // starts at 4 and its partner is empty, so the item is just carried over.
            const std::size_t middle = std::min(start + width, items.size());
            const std::size_t end = std::min(start + 2 * width, items.size());
            // On a tie std::merge takes from the left run first, which keeps the sort stable.
            // Elements are moved, so `less` must take its arguments by const reference or pointer.
            std::merge(std::make_move_iterator(items.begin() + std::ptrdiff_t(start)),
                       std::make_move_iterator(items.begin() + std::ptrdiff_t(middle)),
                       std::make_move_iterator(items.begin() + std::ptrdiff_t(middle)),
                       std::make_move_iterator(items.begin() + std::ptrdiff_t(end)), std::back_inserter(buffer), less);
        }
        items.swap(buffer);
    }
}

// Earlier first; a reply without a time is equal to every other.
std::vector<WorkflowNote> sortedByTime(std::vector<WorkflowNote> replies) {
    // Keeps the parsed time beside its note, so each text is parsed once and not at every
    // comparison.
    struct Timed {
        std::optional<DateTime> time;
        WorkflowNote note;
    };
    std::vector<Timed> timed;
    timed.reserve(replies.size());
    // Braces evaluate left to right, so the time is read before the note is moved from.
    for (WorkflowNote &note : replies)
        timed.push_back(Timed{timeOf(note), std::move(note)});
    mergeSort(timed, [](const Timed &a, const Timed &b) { return a.time && b.time && a.time->isBefore(*b.time); });
    std::vector<WorkflowNote> out;
    out.reserve(timed.size());
    for (Timed &entry : timed)
        out.push_back(std::move(entry.note));
    return out;
}

// The deleted root that replies to a missing parent hang from. It always reads as deleted: a live
// empty note would offer a reply to a note the server no longer has.
WorkflowNote syntheticRoot(const QString &parentId, const std::vector<WorkflowNote> &replies) {
    // `replies` must not be empty. The first reply in input order lends the root its owner,
    // resource and creation time.
    const WorkflowNote &first = replies.front();
    WorkflowNote::Fields fields;
    fields.id = parentId;
    fields.ownerId = first.ownerId();
    fields.authorUserId = first.parentAuthorUserId().value_or(QString());
    fields.resourceType = first.resourceType();
    fields.resourceId = first.resourceId();
    fields.createdAt = first.createdAt();
    fields.originKind = QStringLiteral("human");
    std::optional<QString> deletedAt = first.createdAt();
    // Looks for the first reply with a non-empty creation time; the fixed date below covers the
    // case where none has one.
    for (const WorkflowNote &reply : replies) {
        if (deletedAt && !deletedAt->isEmpty())
            break;
        deletedAt = reply.createdAt();
    }
    fields.deletedAt = deletedAt && !deletedAt->isEmpty() ? *deletedAt : QStringLiteral("1970-01-01T00:00:00.000Z");
    return WorkflowNote(std::move(fields));
}

} // namespace

// Computes the last activity once. A deleted root's own time is passed over while any reply has
// one: a root deleted but created at 12:00 with a reply from 9:00 gives 9:00. It is used only when
// no reply has a readable time.
NoteThread::NoteThread(WorkflowNote root, std::vector<WorkflowNote> replies)
    : m_root(std::move(root)), m_replies(std::move(replies)) {
    // Reads m_root, since the parameter `root` has already been moved from.
    const std::optional<DateTime> rootTime = timeOf(m_root);
    std::optional<DateTime> latest = isDeleted(m_root) ? std::nullopt : rootTime;
    for (const WorkflowNote &reply : m_replies) {
        const std::optional<DateTime> time = timeOf(reply);
        if (time && (!latest || time->isAfter(*latest)))
            latest = time;
    }
    m_lastActivity = latest ? latest : rootTime;
}

std::vector<WorkflowNote> NoteThread::all() const {
    std::vector<WorkflowNote> out;
    out.reserve(m_replies.size() + 1);
    out.push_back(m_root);
    out.insert(out.end(), m_replies.begin(), m_replies.end());
    return out;
}

std::vector<NoteThread> buildNoteThreads(const std::vector<WorkflowNote> &notes) {
    std::vector<WorkflowNote> roots;
    // The hashes store positions, not pointers, because the vectors reallocate as they grow.
    QHash<QString, std::size_t> rootIndex;
    std::vector<std::pair<QString, std::vector<WorkflowNote>>> replyLists;
    QHash<QString, std::size_t> replyIndex;
    for (const WorkflowNote &note : notes) {
        if (isReply(note)) {
            const QString &parent = *note.parentNoteId();
            const auto it = replyIndex.constFind(parent);
            if (it == replyIndex.cend()) {
                replyIndex.insert(parent, replyLists.size());
                replyLists.push_back({parent, {note}});
            } else {
                replyLists[it.value()].second.push_back(note);
            }
            continue;
        }
        const auto it = rootIndex.constFind(note.id());
        if (it == rootIndex.cend()) {
            rootIndex.insert(note.id(), roots.size());
            roots.push_back(note);
        } else {
            // A repeated root id replaces the earlier copy but keeps its place in the list.
            roots[it.value()] = note;
        }
    }
    std::vector<NoteThread> threads;
    threads.reserve(roots.size() + replyLists.size());
    std::vector<bool> taken(replyLists.size(), false);
    for (WorkflowNote &root : roots) {
        std::vector<WorkflowNote> replies;
        if (const auto it = replyIndex.constFind(root.id()); it != replyIndex.cend()) {
            // Marks the list as used, so the loop below makes synthetic roots only for the
            // remaining ones.
            taken[it.value()] = true;
            replies = std::move(replyLists[it.value()].second);
        }
        // A deleted root is kept only while replies hang from it.
        if (isDeleted(root) && replies.empty())
            continue;
        threads.emplace_back(std::move(root), sortedByTime(std::move(replies)));
    }
    for (std::size_t i = 0; i < replyLists.size(); ++i) {
        if (taken[i])
            continue;
        auto &[parent, replies] = replyLists[i];
        // Must run before the replies are moved into the sort, as it reads them.
        WorkflowNote root = syntheticRoot(parent, replies);
        threads.emplace_back(std::move(root), sortedByTime(std::move(replies)));
    }
    return threads;
}

// New threads go on top, newest activity first, and known ones keep their places even when a reply
// arrives. With B, A remembered and C (10:00) and D (11:00) new, the result is D, C, B, A.
std::vector<NoteThread> NoteThreadOrder::apply(const std::vector<NoteThread> &threads) {
    QHash<QString, std::size_t> index;
    index.reserve(qsizetype(threads.size()));
    for (std::size_t i = 0; i < threads.size(); ++i)
        index.insert(threads[i].root().id(), i);
    // Forgets threads that are gone, so one that returns later is placed as new and gets a fresh
    // time. It also ensures that every id left has an index for the final lookup.
    m_ids.removeIf([&](const QString &id) { return !index.contains(id); });
    const QSet<QString> known(m_ids.cbegin(), m_ids.cend());
    std::vector<const NoteThread *> fresh;
    QSet<QString> freshIds;
    for (std::size_t i = 0; i < threads.size(); ++i) {
        const QString &id = threads[i].root().id();
        // With duplicate roots the last thread wins, and it is placed once.
        if (known.contains(id) || freshIds.contains(id) || index.value(id) != i)
            continue;
        freshIds.insert(id);
        fresh.push_back(&threads[i]);
    }
    if (!fresh.empty()) {
        mergeSort(fresh, [](const NoteThread *a, const NoteThread *b) {
            return a->lastActivity() && b->lastActivity() && a->lastActivity()->isAfter(*b->lastActivity());
        });
        QStringList ids;
        ids.reserve(qsizetype(fresh.size()) + m_ids.size());
        for (const NoteThread *thread : fresh) {
            // Records the activity at the moment of placing; later replies do not change it.
            m_firstActivity.insert(thread->root().id(), thread->lastActivity());
            ids.push_back(thread->root().id());
        }
        ids.append(m_ids);
        m_ids = std::move(ids);
    }
    std::vector<NoteThread> ordered;
    ordered.reserve(std::size_t(m_ids.size()));
    for (const QString &id : std::as_const(m_ids))
        ordered.push_back(threads[index.value(id)]);
    return ordered;
}

// After this, the next apply() treats every thread as new and sorts them all by latest activity.
void NoteThreadOrder::reset() {
    m_ids.clear();
    m_firstActivity.clear();
}

std::optional<DateTime> NoteThreadOrder::firstActivity(const QString &rootId) const {
    return m_firstActivity.value(rootId, std::nullopt);
}

std::vector<NoteDaySection> noteDaySections(const std::vector<NoteThread> &threads, const NoteThreadOrder &order) {
    std::vector<NoteDaySection> sections;
    for (const NoteThread &thread : threads) {
        // Uses the time remembered at placing, so a new reply does not move a thread that stayed
        // in place under another day. The current activity serves only when no time was
        // remembered.
        std::optional<DateTime> time = order.firstActivity(thread.root().id());
        if (!time)
            time = thread.lastActivity();
        const std::optional<DateTime> day =
            time ? std::optional<DateTime>(time->toLocal().startOfDay()) : std::nullopt;
        // Only neighbours are joined, so the incoming order is preserved and a day can appear
        // again further down. Adjacent threads without a time share one section with no day.
        if (!sections.empty() && sections.back().day == day) {
            sections.back().threads.push_back(thread);
            continue;
        }
        sections.push_back(NoteDaySection{day, {thread}});
    }
    return sections;
}

} // namespace zidurez
