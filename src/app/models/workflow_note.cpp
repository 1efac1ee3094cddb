/*
 * Builds a note from the server's JSON, applies partial changes to a copy and decides whether the
 * note counts as edited. Times are kept as the texts received and parsed only in edited(), so an
 * unreadable time does not stop a note from loading.
 */
#include "app/models/workflow_note.h"

#include "app/core/date_time.h"
#include "app/models/json_read.h"

namespace zidurez {

using namespace jsonread;

WorkflowNote WorkflowNote::fromJson(const Json &map) {
    // Stands in for a missing author or origin, so the same readers run either way and yield none,
    // or "human" for the origin kind.
    static const Json empty = Json::object();
    const Json *author = objectIfObject(map, "author");
    const Json *origin = objectIfObject(map, "creationOrigin");
    Fields f;
    f.id = requiredText(map, "id");
    f.ownerId = requiredText(map, "ownerId");
    f.authorUserId = requiredText(map, "authorUserId");
    f.resourceType = requiredText(map, "resourceType");
    f.resourceId = requiredText(map, "resourceId");
    f.content = textOr(map, "content", QString());
    f.createdAt = optionalText(map, "createdAt");
    f.updatedAt = optionalText(map, "updatedAt");
    f.authorName = optionalText(author ? *author : empty, "name");
    f.authorEmail = optionalText(author ? *author : empty, "email");
    f.contentHtml = nonEmptyText(map, "contentHtml");
    f.editedAt = optionalText(map, "editedAt");
    f.originKind = textOr(origin ? *origin : empty, "kind", QStringLiteral("human"));
    f.originChannel = optionalText(origin ? *origin : empty, "channel");
    f.parentNoteId = nonEmptyText(map, "parentNoteId");
    f.parentAuthorUserId = nonEmptyText(map, "parentAuthorUserId");
    f.deletedAt = optionalText(map, "deletedAt");
    return WorkflowNote(std::move(f));
}

WorkflowNote WorkflowNote::copyWith(const Changes &changes) const {
    Fields f = m_f;
    // The outer optional says whether a change was given, the inner one holds its value. Only
    // contentHtml is assigned without testing the inner one, which is how none clears it.
    if (changes.content && *changes.content) f.content = **changes.content;
    if (changes.contentHtml) f.contentHtml = *changes.contentHtml;
    if (changes.editedAt && *changes.editedAt) f.editedAt = *changes.editedAt;
    if (changes.updatedAt && *changes.updatedAt) f.updatedAt = *changes.updatedAt;
    return WorkflowNote(std::move(f));
}

bool WorkflowNote::edited() const {
    if (m_f.editedAt) return true;
    if (!m_f.createdAt || !m_f.updatedAt) return false;
    const auto created = DateTime::tryParse(*m_f.createdAt);
    const auto updated = DateTime::tryParse(*m_f.updatedAt);
    if (!created || !updated) return false;
    // Whole milliseconds, truncated towards zero.
    const qint64 ms = updated->difference(*created).count() / 1000;
    // Strictly more than a second: a gap of 1,000,999 microseconds truncates to 1000 and is not an
    // edit, 1,001,000 gives 1001 and is. An update before the creation is negative, so not an edit
    // either.
    return ms > 1000;
}

} // namespace zidurez
