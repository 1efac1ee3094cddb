// Demo note threads: listing, writing, replying, editing, deleting, read marks and unread counts.
#include "app/data/fixture_repository.h"
#include "app/data/fixture_repository_support.h"

#include "app/core/clock.h"

#include <QCoreApplication>

namespace zidurez {

using namespace fixture;

namespace {

QString noteGone() { return QCoreApplication::translate("FixtureZidurezRepository", "The note no longer exists."); }

// An empty parent id counts as no parent, so such a note is treated as the root of a thread.
bool isReply(const WorkflowNote &note) { return note.parentNoteId() && !note.parentNoteId()->isEmpty(); }

// The form of a note in the summary: no rich text, edit time or author address.
Json noteJson(const WorkflowNote &note) {
    Json out = Json::object();
    out["id"] = note.id();
    out["ownerId"] = note.ownerId();
    out["authorUserId"] = note.authorUserId();
    out["resourceType"] = note.resourceType();
    out["resourceId"] = note.resourceId();
    out["content"] = note.content();
    out["createdAt"] = note.createdAt() ? Json(*note.createdAt()) : Json();
    out["updatedAt"] = note.updatedAt() ? Json(*note.updatedAt()) : Json();
    out["author"] = Json{{"id", note.authorUserId()},
                         {"name", note.authorName() ? Json(*note.authorName()) : Json()}};
    Json origin = Json{{"kind", note.originKind()}};
    if (note.originChannel())
        origin["channel"] = *note.originChannel();
    out["creationOrigin"] = std::move(origin);
    if (note.parentNoteId())
        out["parentNoteId"] = *note.parentNoteId();
    if (note.parentAuthorUserId())
        out["parentAuthorUserId"] = *note.parentAuthorUserId();
    if (note.deletedAt())
        out["deletedAt"] = *note.deletedAt();
    return out;
}

} // namespace

std::vector<WorkflowNote> FixtureZidurezRepository::fixtureNotes(const QString &resourceType,
                                                                 const QString &resourceId) const {
    _check();
    std::vector<WorkflowNote> out;
    // Type and id must both match. The copies returned keep the list order and include the
    // placeholders left by deleteFixtureNote, which can be told by their deletedAt.
    for (const WorkflowNote &note : m_s.notes)
        if (note.resourceType() == resourceType && note.resourceId() == resourceId)
            out.push_back(note);
    return out;
}

WorkflowNote FixtureZidurezRepository::addFixtureNote(const QString &resourceType, const QString &resourceId,
                                                      const QString &content,
                                                      const std::optional<QString> &contentHtml,
                                                      const std::optional<QString> &replyToNoteId) {
    _check();
    // One clock reading gives both the note's times and the read mark, so the new note is not
    // later than the mark that follows it.
    const DateTime now = m_clock->nowUtc();
    const WorkflowNote *parent = nullptr;
    if (replyToNoteId) {
        parent = firstWithId(m_s.notes, *replyToNoteId);
        // Threads are one level deep: an answer to a reply joins the reply's root.
        if (parent && isReply(*parent))
            parent = firstWithId(m_s.notes, *parent->parentNoteId());
        // This catches an unknown id, a reply whose root is gone and a root that is already a
        // placeholder. The throw comes before the counter or the list changes.
        if (!parent || parent->deletedAt())
            refuse(404, noteGone());
    }
    WorkflowNote::Fields f;
    // The counter moves on with each note: with nextNote at 7 the id is demo-note-7 and the next
    // one will be demo-note-8.
    f.id = QStringLiteral("demo-note-") + QString::number(m_s.nextNote++);
    f.ownerId = QString::fromLatin1(kUserId);
    f.authorUserId = QString::fromLatin1(kUserId);
    f.resourceType = resourceType;
    f.resourceId = resourceId;
    f.content = content;
    f.contentHtml = contentHtml;
    f.createdAt = now.toIso8601String();
    f.updatedAt = f.createdAt;
    f.authorName = QString::fromLatin1(kUserName);
    f.originKind = QStringLiteral("human");
    if (parent) {
        // parent points into m_s.notes, so its ids are copied out here, before emplace_back can
        // move the elements and leave the pointer dangling. Answering reply B of root A stores A
        // and the author of A, not B.
        f.parentNoteId = parent->id();
        f.parentAuthorUserId = parent->authorUserId();
    }
    m_s.notes.emplace_back(std::move(f));
    // The writer has read their own note.
    fixtureMarkNotesRead(resourceType, resourceId, now);
    return m_s.notes.back();
}

WorkflowNote FixtureZidurezRepository::updateFixtureNote(const QString &id, const QString &content,
                                                         const std::optional<QString> &contentHtml) {
    _check();
    WorkflowNote *note = firstWithId(m_s.notes, id);
    if (!note)
        refuse(404, noteGone());
    if (note->authorUserId() != u"demo-user")
        refuse(403, QCoreApplication::translate("FixtureZidurezRepository", "Only the note's author can edit it."));
    // Starting from the note's own fields keeps its id, createdAt and thread links. As createdAt
    // decides what is unread, an edit does not make a read note new again.
    WorkflowNote::Fields f = note->fields();
    const QString now = nowText();
    f.content = content;
    // Assigned even when empty, so rich text from before the edit cannot stay beside the new plain
    // text.
    f.contentHtml = contentHtml;
    f.updatedAt = now;
    f.editedAt = now;
    *note = WorkflowNote(std::move(f));
    return *note;
}

void FixtureZidurezRepository::deleteFixtureNote(const QString &id) {
    _check();
    const WorkflowNote *note = firstWithId(m_s.notes, id);
    // An unknown id is no error here, so deleting a removed note again does nothing, while an edit
    // of it answers 404.
    if (!note)
        return;
    const auto hasReplies = [this](const QString &rootId) {
        return std::any_of(m_s.notes.begin(), m_s.notes.end(),
                           [&](const WorkflowNote &other) { return other.parentNoteId() == rootId; });
    };
    if (isReply(*note) || !hasReplies(id)) {
        // The parent id is copied because note points into the list and must not be used after the
        // removal. With root R already a placeholder and replies A and B, deleting A leaves R and
        // B; deleting B then removes R as well.
        const std::optional<QString> parentId = isReply(*note) ? note->parentNoteId() : std::nullopt;
        removeWithId(m_s.notes, id);
        // The placeholder of a deleted root goes with its last reply.
        if (parentId && !hasReplies(*parentId))
            if (const WorkflowNote *parent = firstWithId(m_s.notes, *parentId); parent && parent->deletedAt())
                removeWithId(m_s.notes, *parentId);
        return;
    }
    // A root with replies stays as an empty placeholder so that the thread keeps its head.
    const QString now = nowText();
    WorkflowNote::Fields old = note->fields();
    // Starting from empty fields drops the content, rich text and edit time; what is copied below
    // is what the placeholder keeps.
    WorkflowNote::Fields f;
    f.id = old.id;
    f.ownerId = old.ownerId;
    f.authorUserId = old.authorUserId;
    f.resourceType = old.resourceType;
    f.resourceId = old.resourceId;
    f.createdAt = old.createdAt;
    f.authorName = old.authorName;
    f.originKind = old.originKind;
    f.originChannel = old.originChannel;
    f.updatedAt = now;
    // This value marks the placeholder: addFixtureNote refuses answers to it, and the unread check
    // and the summary skip it.
    f.deletedAt = now;
    std::replace_if(m_s.notes.begin(), m_s.notes.end(), [&](const WorkflowNote &n) { return n.id() == id; },
                    WorkflowNote(std::move(f)));
}

void FixtureZidurezRepository::fixtureMarkNotesRead(const QString &resourceType, const QString &resourceId,
                                                    const DateTime &time) {
    const QString key = resourceKey(resourceType, resourceId);
    const auto existing = m_s.readMarks.constFind(key);
    // Marks only move forward. With a mark at 12:05, a call for 12:00 or 12:05 changes nothing and
    // one for 12:06 replaces it. The key holds no user, so there is one mark per resource.
    if (existing != m_s.readMarks.cend() && !existing->isBefore(time))
        return;
    m_s.readMarks.insert(key, time.toUtc());
}

bool FixtureZidurezRepository::_fixtureNoteIsNew(const WorkflowNote &note, const QString &userId,
                                                 bool countOwnAgentNotes) const {
    if (note.deletedAt() || !note.createdAt())
        return false;
    const std::optional<DateTime> created = DateTime::tryParse(*note.createdAt());
    // A time that cannot be parsed cannot be compared with a mark, so the note counts as read,
    // like one without a time.
    if (!created)
        return false;
    if (note.authorUserId() == userId && !(note.originKind() == u"agent" && countOwnAgentNotes))
        return false;
    const auto mark = m_s.readMarks.constFind(resourceKey(note.resourceType(), note.resourceId()));
    // Without a mark the note is new. Otherwise it must be strictly later: a mark at 12:00 covers
    // a note of 12:00, but not one of 12:01.
    return mark == m_s.readMarks.cend() || created->isAfter(*mark);
}

Json FixtureZidurezRepository::fixtureNoteSummary(const QString &userId, bool countOwnAgentNotes) const {
    _check();
    Json resources = Json::object();
    for (const WorkflowNote &note : m_s.notes) {
        // Skipped before the entry is made, so a resource left with nothing but placeholders does
        // not appear in the summary.
        if (note.deletedAt())
            continue;
        const QString key = resourceKey(note.resourceType(), note.resourceId());
        const std::string entryKey = key.toStdString();
        if (!resources.contains(entryKey)) {
            const auto mark = m_s.readMarks.constFind(key);
            resources[entryKey] = Json{{"total", 0},
                                       {"unread", 0},
                                       {"lastReadAt", mark == m_s.readMarks.cend()
                                                          ? Json()
                                                          : Json(mark->toUtc().toIso8601String())}};
        }
        Json &entry = resources[entryKey];
        entry["total"] = entry["total"].get<qint64>() + 1;
        if (_fixtureNoteIsNew(note, userId, countOwnAgentNotes))
            entry["unread"] = entry["unread"].get<qint64>() + 1;
        const std::optional<DateTime> created =
            note.createdAt() ? DateTime::tryParse(*note.createdAt()) : std::nullopt;
        // The note is already in the totals; without a usable time it just cannot become the
        // latest one.
        if (!created)
            continue;
        // The best time so far is read back from the entry. Notes of 12:00, 12:05 and 12:03 in
        // list order end with the second as latest.
        const std::optional<DateTime> last =
            entry.contains("lastNoteAt") ? DateTime::tryParse(jsonString(entry["lastNoteAt"])) : std::nullopt;
        // Among notes of the same instant the later one in the list wins.
        if (!last || !created->isBefore(*last)) {
            entry["lastNoteAt"] = *note.createdAt();
            entry["latest"] = noteJson(note);
        }
    }
    Json out = Json::object();
    out["countOwnAgentNotes"] = countOwnAgentNotes;
    out["resources"] = std::move(resources);
    return out;
}

std::vector<WorkflowNote> FixtureZidurezRepository::fixtureUnreadReplies(const QString &userId,
                                                                         bool countOwnAgentNotes) const {
    std::vector<WorkflowNote> out;
    for (const WorkflowNote &note : m_s.notes) {
        if (!isReply(note) || note.parentAuthorUserId() != userId)
            continue;
        // The user's own agent replies pass this test and are left to _fixtureNoteIsNew, which can
        // accept them when countOwnAgentNotes is set.
        if (note.authorUserId() == userId && note.originKind() != u"agent")
            continue;
        if (_fixtureNoteIsNew(note, userId, countOwnAgentNotes))
            out.push_back(note);
    }
    return out;
}

} // namespace zidurez
