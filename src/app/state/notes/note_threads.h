#pragma once

// The flat notes of a resource as threads (a root and its replies), the order of threads that a
// notes panel keeps stable while it is open, and the day sections the ordered threads fall into.

#include "app/core/date_time.h"
#include "app/models/workflow_note.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace zidurez {

// The creation times of notes, each read from its text once. A panel asks for every note's time at
// each refresh (its thread, whether it is new, the read mark), and reading a time is the dearest
// part of that; a note whose time text changes is read again.
class NoteTimes {
public:
    std::optional<DateTime> createdAt(const WorkflowNote &note) const;
    // Forgets the notes not in `notes` once they outnumber those in it.
    void trimTo(const std::vector<WorkflowNote> &notes);

private:
    struct Entry {
        QString text;
        std::optional<DateTime> time;
    };
    mutable QHash<QString, Entry> m_byId;
};

class NoteThread {
public:
    // `lastActivity` as worked out from the notes' times (below).
    NoteThread(WorkflowNote root, std::vector<WorkflowNote> replies, std::optional<DateTime> lastActivity)
        : m_d(std::make_shared<const Data>(Data{std::move(root), std::move(replies), std::move(lastActivity)})) {}

    // A thread moved from keeps its notes: nothing reads an empty thread by mistake.
    NoteThread(const NoteThread &) = default;
    NoteThread(NoteThread &&other) noexcept : m_d(other.m_d) {}
    NoteThread &operator=(const NoteThread &) = default;
    NoteThread &operator=(NoteThread &&other) noexcept {
        m_d = other.m_d;
        return *this;
    }

    const WorkflowNote &root() const { return m_d->root; }
    // Oldest first; replies without a readable time keep their place among equals.
    const std::vector<WorkflowNote> &replies() const { return m_d->replies; }
    // The root followed by the replies.
    std::vector<WorkflowNote> all() const;
    // The newest reply time, or the live root's time when later; a deleted root with no timed
    // reply falls back to its own creation time. None when nothing has a time.
    const std::optional<DateTime> &lastActivity() const { return m_d->lastActivity; }

private:
    // A thread never changes once built; orders and day sections pass it around by copy, so the
    // copies share it.
    struct Data {
        WorkflowNote root;
        std::vector<WorkflowNote> replies;
        std::optional<DateTime> lastActivity;
    };
    std::shared_ptr<const Data> m_d;
};

struct NoteDaySection {
    std::optional<DateTime> day; // local midnight
    std::vector<NoteThread> threads;
};

// The order in which a notes panel shows threads: a thread keeps its place once shown, new ones go
// on top, and each keeps the day on which it was first placed.
class NoteThreadOrder {
public:
    std::vector<NoteThread> apply(std::vector<NoteThread> threads);
    void reset();
    // The activity the thread had when first placed (none when it had none or was never placed).
    std::optional<DateTime> firstActivity(const QString &rootId) const;
    bool placed(const QString &rootId) const { return m_firstActivity.contains(rootId); }

private:
    QStringList m_ids;
    QHash<QString, std::optional<DateTime>> m_firstActivity;
};

// Threads in the order of first appearance of their roots, then one thread for each parent id that
// replies name but no root carries (a synthetic deleted root). Deleted roots without replies vanish.
// Times are read through `times` when given.
std::vector<NoteThread> buildNoteThreads(const std::vector<WorkflowNote> &notes, const NoteTimes *times = nullptr);

// Runs of neighbouring threads that fall on the same local day.
std::vector<NoteDaySection> noteDaySections(std::vector<NoteThread> threads, const NoteThreadOrder &order);

} // namespace zidurez
