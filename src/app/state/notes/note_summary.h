#pragma once

// How many notes each task, document, group and sprint has and how many of them are new to the
// signed-in user, kept per resource key ("type:id") and updated from realtime events without asking
// the server; and the one rule that decides whether a note counts as new.

#include "app/core/date_time.h"
#include "app/core/json.h"
#include "app/models/workflow_note.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zidurez {

// The note figures of one resource.
struct NoteCounts {
    int total = 0;
    int unread = 0;
    std::optional<DateTime> lastNoteAt; // UTC
    std::optional<DateTime> lastReadAt; // UTC: notes created at or before it are read
    std::optional<WorkflowNote> latest;

    // One entry of the server's summary. Bad numbers read 0, bad times and a bad latest note read
    // absent; nothing here fails.
    static NoteCounts fromJson(const Json &map);

    struct Changes {
        std::optional<int> total;
        std::optional<int> unread;
        std::optional<DateTime> lastNoteAt;
        std::optional<DateTime> lastReadAt;
        std::optional<WorkflowNote> latest;
        bool clearLatest = false;
    };
    NoteCounts copyWith(const Changes &changes) const;

    // The latest note takes part by id and text only, so an edit of its text is a change.
    bool operator==(const NoteCounts &other) const;
    bool operator!=(const NoteCounts &other) const { return !(*this == other); }
    // "NoteCounts(unread/total)".
    QString toString() const;
};

// Whether `note` is new to the user: live, sent, timed, not the user's own handwriting (the user's
// own agent counts only when `countOwnAgentNotes`), and created strictly after `since` and after
// the resource's read mark.
bool noteCountsAsNew(const WorkflowNote &note, bool countOwnAgentNotes, const std::optional<DateTime> &lastReadAt,
                     const std::optional<QString> &userId, const std::optional<DateTime> &since);
// The same with the note's creation time already read (`created`: none when it has none).
bool noteCountsAsNew(const WorkflowNote &note, const std::optional<DateTime> &created, bool countOwnAgentNotes,
                     const std::optional<DateTime> &lastReadAt, const std::optional<QString> &userId,
                     const std::optional<DateTime> &since);

// The figures of one resource that a screen shows; pushed into whenever they change.
class NoteCountsHolder : public QObject {
    Q_OBJECT
public:
    explicit NoteCountsHolder(NoteCounts value, QObject *parent = nullptr) : QObject(parent), m_value(std::move(value)) {}
    const NoteCounts &value() const { return m_value; }
    void setValue(const NoteCounts &value);

signals:
    void changed();

private:
    NoteCounts m_value;
};

// A realtime deletion as the store reads it.
struct NoteDeletion {
    QString noteId;
    QString resourceType;
    QString resourceId;
    std::optional<QString> authorUserId;
    std::optional<QString> createdAt;
    std::optional<QString> originKind;
    std::optional<QString> parentNoteId;
    // The deleted root stays visible because it has replies.
    bool tombstone = false;
};

class NoteSummaryStore : public QObject {
    Q_OBJECT
public:
    static constexpr int kCountedLimit = 600;

    explicit NoteSummaryStore(QObject *parent = nullptr) : QObject(parent) {}

    NoteCounts of(const QString &type, const QString &id) const;
    // The resource's holder, made on first request; the same holder for every later request.
    NoteCountsHolder *listen(const QString &type, const QString &id);

    // A read mark; true when some counted notes may still be unread and only the server can say.
    bool read(const QString &type, const QString &id, const DateTime &time);
    // Replaces every figure; resources missing from `counts` drop to the empty counts.
    void replaceAll(const std::vector<std::pair<QString, NoteCounts>> &counts,
                    const std::optional<DateTime> &since = std::nullopt,
                    const std::optional<bool> &countOwnAgentNotes = std::nullopt, bool countsOnly = false);
    // Counts a new note once; true when it counted as unread.
    bool noteCreated(const WorkflowNote &note, const std::optional<QString> &userId, bool isOpen);
    void noteUpdated(const WorkflowNote &note);
    // Uncounts a deleted note; true when it was the resource's latest (the summary must be reloaded).
    bool noteDeleted(const NoteDeletion &deletion, const std::optional<QString> &userId);
    // A deletion made here that its source does not know yet (still in its undo window, or on its
    // way): the note leaves the figures at once, and comes back when the deletion is undone or
    // refused. A later `replaceAll` speaks for the source again and ends every such withdrawal.
    void noteWithdrawn(const WorkflowNote &note, const std::optional<QString> &userId);
    void noteRestored(const WorkflowNote &note, const std::optional<QString> &userId);
    // The source confirms a deletion made here: true when its withdrawal still stands (the figures
    // already follow it), and the withdrawal is done with either way.
    bool settleWithdrawal(const QString &noteId) { return m_withdrawn.remove(noteId); }
    void clear();

    const std::optional<DateTime> &since() const { return m_since; }
    bool countOwnAgentNotes() const { return m_countOwnAgentNotes; }
    bool countsOnly() const { return m_countsOnly; }
    qint64 revision() const { return m_revision; }

signals:
    void revisionChanged();

private:
    NoteCounts current(const QString &key) const;
    // Stores one entry; false when it equals what is stored.
    bool set(const QString &key, const NoteCounts &counts);
    void raiseRevision();

    std::optional<DateTime> m_since;
    bool m_countOwnAgentNotes = true;
    bool m_countsOnly = false;
    QHash<QString, NoteCounts> m_counts;
    QHash<QString, NoteCountsHolder *> m_notifiers; // children of the store
    QSet<QString> m_counted;
    QSet<QString> m_withdrawn;
    std::deque<QString> m_countedOrder;
    QSet<QString> m_tombstones;
    std::optional<QString> m_lastDeletedParent;
    qint64 m_revision = 0;
};

} // namespace zidurez
