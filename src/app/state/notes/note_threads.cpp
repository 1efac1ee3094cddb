/*
 * Turns a flat list of notes into threads, orders them and cuts them into local days.
 * `buildNoteThreads` groups notes by parent id, and `threadOf` sorts the replies of each group and
 * works out its last activity. `NoteThreadOrder::apply` uses that activity to place threads not
 * yet in its order and remembers it, and `noteDaySections` reads the remembered value back to
 * choose the day. Missing or unreadable times are accepted throughout and compare equal to all
 * others, which is why the sorting is done by hand.
 */
#include "app/state/notes/note_threads.h"

#include <QVarLengthArray>

#include <algorithm>
#include <iterator>
#include <map>

namespace zidurez {

namespace {

bool isDeleted(const WorkflowNote &note) { return note.deletedAt() && !note.deletedAt()->isEmpty(); }

// An empty parent id means the same as none: the note is a root.
bool isReply(const WorkflowNote &note) { return note.parentNoteId() && !note.parentNoteId()->isEmpty(); }

std::optional<DateTime> noteThreadsTimeOf(const WorkflowNote &note, const NoteTimes *times) {
    if (times)
        return times->createdAt(note);
    return note.createdAt() ? DateTime::tryParse(*note.createdAt()) : std::nullopt;
}

// A stable merge sort that stays in bounds even when `less` is not a strict weak order: times that
// are missing compare equal to every other time, which the standard sorts do not allow.
template <typename T, typename Less> void mergeSort(std::vector<T> &items, Less less) {
    if (items.size() < 2)
        return;
    std::vector<T> buffer;
    buffer.reserve(items.size());
    // Sorted runs double in length: five items are merged with widths 1, 2 and 4. A run without a
    // partner meets an empty second range and is carried over unchanged.
    for (std::size_t width = 1; width < items.size(); width *= 2) {
        buffer.clear();
        for (std::size_t start = 0; start < items.size(); start += 2 * width) {
            const std::size_t middle = std::min(start + width, items.size());
            const std::size_t end = std::min(start + 2 * width, items.size());
            // On a tie std::merge takes from the left run, which keeps equal items in their input
            // order.
            std::merge(std::make_move_iterator(items.begin() + std::ptrdiff_t(start)),
                       std::make_move_iterator(items.begin() + std::ptrdiff_t(middle)),
                       std::make_move_iterator(items.begin() + std::ptrdiff_t(middle)),
                       std::make_move_iterator(items.begin() + std::ptrdiff_t(end)), std::back_inserter(buffer), less);
        }
        items.swap(buffer);
    }
}

struct Timed {
    std::optional<DateTime> time;
    const WorkflowNote *note;
};

bool earlier(const std::optional<DateTime> &a, const std::optional<DateTime> &b) {
    return a && b && a->isBefore(*b);
}

// The thread of a root and its replies sorted earlier first (a reply without a time is equal to every
// other). Each time is read once; the replies are sorted as pointers and copied once, in order.
NoteThread threadOf(WorkflowNote root, const std::vector<const WorkflowNote *> &replies, const NoteTimes *times) {
    constexpr std::size_t kInPlace = 16;
    QVarLengthArray<Timed, kInPlace> timed;
    timed.reserve(qsizetype(replies.size()));
    for (const WorkflowNote *reply : replies)
        timed.push_back(Timed{noteThreadsTimeOf(*reply, times), reply});
    if (timed.size() <= qsizetype(kInPlace)) {
        // A stable insertion sort, bounded by its index whatever the comparisons say.
        for (qsizetype i = 1; i < timed.size(); ++i) {
            qsizetype j = i;
            // Walks left past later replies and stops at the first that is not later. For times 3,
            // 5, 4 the last stops at position 1, and the rotation gives 3, 4, 5.
            while (j > 0 && earlier(timed[i].time, timed[j - 1].time))
                --j;
            if (j != i)
                std::rotate(timed.begin() + j, timed.begin() + i, timed.begin() + i + 1);
        }
    } else {
        std::vector<Timed> sorted(timed.begin(), timed.end());
        mergeSort(sorted, [](const Timed &a, const Timed &b) { return earlier(a.time, b.time); });
        std::copy(sorted.begin(), sorted.end(), timed.begin());
    }
    std::optional<DateTime> latest;
    std::vector<WorkflowNote> ordered;
    ordered.reserve(replies.size());
    // The newest time is searched for, not taken from the last reply, because a reply without a
    // time blocks sorting across it: 5, none, 3 stays in that order, and the newest is 5.
    for (const Timed &reply : timed) {
        if (reply.time && (!latest || reply.time->isAfter(*latest)))
            latest = reply.time;
        ordered.push_back(*reply.note);
    }
    const std::optional<DateTime> rootTime = noteThreadsTimeOf(root, times);
    // A deleted root's time does not compete with the replies; it serves only when no reply has
    // one. It is read before `root` is moved into the thread.
    if (!isDeleted(root) && rootTime && (!latest || rootTime->isAfter(*latest)))
        latest = rootTime;
    return NoteThread(std::move(root), std::move(ordered), latest ? latest : rootTime);
}

// Local midnight of the day `time` falls on. Each local day met is converted once and kept as the
// span of instants it covers, so the threads of one day cost one lookup each.
class LocalDays {
public:
    DateTime dayOf(const DateTime &time) {
        const qint64 at = time.microsecondsSinceEpoch();
        // Finds the last known day starting at or before `at`. With Monday and Wednesday stored, a
        // Tuesday instant lands on Monday, fails the test against Monday's end, and Tuesday is
        // worked out and added.
        auto it = m_days.upper_bound(at);
        if (it != m_days.begin()) {
            --it;
            if (at < it->second.end)
                return it->second.start;
        }
        const DateTime start = time.toLocal().startOfDay();
        // Found by calendar, not by adding 24 hours, since a day with a clock change may last 23
        // or 25. The end itself belongs to the next day.
        const qint64 end = start.addCalendarDays(1).startOfDay().microsecondsSinceEpoch();
        m_days.insert_or_assign(start.microsecondsSinceEpoch(), Day{start, end});
        return start;
    }

private:
    struct Day {
        DateTime start;
        qint64 end = 0;
    };
    std::map<qint64, Day> m_days;
};

// The deleted root that replies to a missing parent hang from. It always reads as deleted: a live
// empty note would offer a reply to a note the server no longer has.
WorkflowNote syntheticRoot(const QString &parentId, const std::vector<const WorkflowNote *> &replies) {
    // `replies` must not be empty; `buildNoteThreads` starts each list with one note.
    const WorkflowNote &first = *replies.front();
    WorkflowNote::Fields fields;
    fields.id = parentId;
    fields.ownerId = first.ownerId();
    fields.authorUserId = first.parentAuthorUserId().value_or(QString());
    fields.resourceType = first.resourceType();
    fields.resourceId = first.resourceId();
    fields.createdAt = first.createdAt();
    fields.originKind = QStringLiteral("human");
    std::optional<QString> deletedAt = first.createdAt();
    // Takes the first creation text that is not empty. If no reply has one, the fixed date below
    // steps in, because an empty deletion text would make the root read as live.
    for (const WorkflowNote *reply : replies) {
        if (deletedAt && !deletedAt->isEmpty())
            break;
        deletedAt = reply->createdAt();
    }
    fields.deletedAt = deletedAt && !deletedAt->isEmpty() ? *deletedAt : QStringLiteral("1970-01-01T00:00:00.000Z");
    return WorkflowNote(std::move(fields));
}

} // namespace

std::optional<DateTime> NoteTimes::createdAt(const WorkflowNote &note) const {
    if (!note.createdAt())
        return std::nullopt;
    const QString &text = *note.createdAt();
    // A text that does not parse is stored too, with no time, so it is not tried again until the
    // text changes.
    auto it = m_byId.find(note.id());
    if (it == m_byId.end())
        it = m_byId.insert(note.id(), Entry{text, DateTime::tryParse(text)});
    else if (it->text != text)
        *it = Entry{text, DateTime::tryParse(text)};
    return it->time;
}

void NoteTimes::trimTo(const std::vector<WorkflowNote> &notes) {
    // The slack avoids a rebuild at each call: with 100 notes, up to 264 entries are left alone.
    if (std::size_t(m_byId.size()) <= 2 * notes.size() + 64)
        return;
    QHash<QString, Entry> kept;
    kept.reserve(qsizetype(notes.size()));
    for (const WorkflowNote &note : notes)
        if (const auto it = m_byId.constFind(note.id()); it != m_byId.cend())
            kept.insert(note.id(), it.value());
    m_byId = std::move(kept);
}

std::vector<WorkflowNote> NoteThread::all() const {
    std::vector<WorkflowNote> out;
    out.reserve(m_d->replies.size() + 1);
    out.push_back(m_d->root);
    out.insert(out.end(), m_d->replies.begin(), m_d->replies.end());
    return out;
}

std::vector<NoteThread> buildNoteThreads(const std::vector<WorkflowNote> &notes, const NoteTimes *times) {
    // The notes are gathered as pointers into `notes`; each is copied once, into its thread.
    std::vector<const WorkflowNote *> roots;
    QHash<QString, std::size_t> rootIndex;
    // The lists sit in a vector, with the hash holding only positions, so that parents without a
    // root come out in order of first appearance and not in hash order.
    std::vector<std::pair<QString, std::vector<const WorkflowNote *>>> replyLists;
    QHash<QString, std::size_t> replyIndex;
    for (const WorkflowNote &note : notes) {
        if (isReply(note)) {
            const QString &parent = *note.parentNoteId();
            const auto it = replyIndex.constFind(parent);
            if (it == replyIndex.cend()) {
                replyIndex.insert(parent, replyLists.size());
                replyLists.emplace_back(parent, std::vector<const WorkflowNote *>{&note});
            } else {
                replyLists[it.value()].second.push_back(&note);
            }
            continue;
        }
        const auto it = rootIndex.constFind(note.id());
        if (it == rootIndex.cend()) {
            rootIndex.insert(note.id(), roots.size());
            roots.push_back(&note);
        } else {
            // A later root with the same id replaces the earlier one but keeps its place.
            roots[it.value()] = &note;
        }
    }
    std::vector<NoteThread> threads;
    threads.reserve(roots.size() + replyLists.size());
    std::vector<bool> taken(replyLists.size(), false);
    const std::vector<const WorkflowNote *> none;
    for (const WorkflowNote *root : roots) {
        const std::vector<const WorkflowNote *> *replies = &none;
        if (const auto it = replyIndex.constFind(root->id()); it != replyIndex.cend()) {
            taken[it.value()] = true;
            replies = &replyLists[it.value()].second;
        }
        if (isDeleted(*root) && replies->empty())
            continue;
        threads.push_back(threadOf(*root, *replies, times));
    }
    for (std::size_t i = 0; i < replyLists.size(); ++i) {
        if (taken[i])
            continue;
        const auto &[parent, replies] = replyLists[i];
        threads.push_back(threadOf(syntheticRoot(parent, replies), replies, times));
    }
    return threads;
}

// With A and B in place and B, C, D coming in, A is dropped and B stays. C, active at 09:00, and
// D, at 10:00, go on top newest first, giving D, C, B.
std::vector<NoteThread> NoteThreadOrder::apply(std::vector<NoteThread> threads) {
    // With duplicate roots the last thread wins.
    QHash<QString, std::size_t> index;
    index.reserve(qsizetype(threads.size()));
    std::vector<bool> skip(threads.size(), false);
    for (std::size_t i = 0; i < threads.size(); ++i) {
        auto it = index.find(threads[i].root().id());
        if (it == index.end()) {
            index.insert(threads[i].root().id(), i);
            continue;
        }
        skip[it.value()] = true;
        it.value() = i;
    }
    // Does two jobs in one pass: ids whose thread is gone leave the order, and the threads of the
    // remaining ids are marked so that they are not taken as fresh below.
    m_ids.removeIf([&](const QString &id) {
        const auto it = index.constFind(id);
        if (it == index.cend())
            return true;
        skip[it.value()] = true; // known: it keeps its place
        return false;
    });
    std::vector<const NoteThread *> fresh;
    for (std::size_t i = 0; i < threads.size(); ++i)
        if (!skip[i])
            fresh.push_back(&threads[i]);
    if (!fresh.empty()) {
        mergeSort(fresh, [](const NoteThread *a, const NoteThread *b) {
            return a->lastActivity() && b->lastActivity() && a->lastActivity()->isAfter(*b->lastActivity());
        });
        QStringList ids;
        ids.reserve(qsizetype(fresh.size()) + m_ids.size());
        for (const NoteThread *thread : fresh) {
            m_firstActivity.insert(thread->root().id(), thread->lastActivity());
            ids.push_back(thread->root().id());
        }
        ids.append(m_ids);
        m_ids = std::move(ids);
    }
    std::vector<NoteThread> ordered;
    ordered.reserve(std::size_t(m_ids.size()));
    // Each id left here has an entry in `index`: the others were removed above, and the fresh ones
    // come from `threads`. Otherwise the lookup would fall back to position 0.
    for (const QString &id : std::as_const(m_ids))
        ordered.push_back(std::move(threads[index.value(id)]));
    return ordered;
}

// After this the next `apply` finds every thread fresh and sorts them all by last activity.
void NoteThreadOrder::reset() {
    m_ids.clear();
    m_firstActivity.clear();
}

std::optional<DateTime> NoteThreadOrder::firstActivity(const QString &rootId) const {
    return m_firstActivity.value(rootId, std::nullopt);
}

std::vector<NoteDaySection> noteDaySections(std::vector<NoteThread> threads, const NoteThreadOrder &order) {
    std::vector<NoteDaySection> sections;
    LocalDays days;
    for (NoteThread &thread : threads) {
        std::optional<DateTime> time = order.firstActivity(thread.root().id());
        // The first activity comes before the current one, so a new reply does not move a placed
        // thread to another day. The fallback serves threads never placed or placed without a
        // time.
        if (!time)
            time = thread.lastActivity();
        const std::optional<DateTime> day = time ? std::optional<DateTime>(days.dayOf(*time)) : std::nullopt;
        // Only the section just before is compared, so days Tuesday, Monday, Tuesday give three
        // sections. Neighbouring threads without a time compare equal and share a section without
        // a day.
        if (!sections.empty() && sections.back().day == day) {
            sections.back().threads.push_back(std::move(thread));
            continue;
        }
        sections.push_back(NoteDaySection{day, {}});
        sections.back().threads.push_back(std::move(thread));
    }
    return sections;
}

} // namespace zidurez
