/*
 * Reads one Flow row from JSON, writes it back and derives changed rows from existing ones. An
 * item keeps its fields behind a shared pointer to const data, so the with... methods copy the
 * whole field set, change that copy and wrap it in a new item, leaving other holders of the old
 * data untouched. The output of toJson also decides equality, because operator== compares the text
 * of both maps: a field not written there would not count as a difference.
 */
#include "app/models/workflow_item.h"

#include "app/models/json_read.h"

namespace zidurez {

using namespace jsonread;

const QString &WorkflowSection::focus() {
    static const QString value = QStringLiteral("focus");
    return value;
}

const QString &WorkflowSection::watch() {
    static const QString value = QStringLiteral("watch");
    return value;
}

QString WorkflowSection::parse(const Json &value) {
    // The type test has to come first, as get_ref throws on a value that is not a string. The
    // match is case-sensitive: "Watch", null and 5 all give focus.
    if (value.is_string() && value.get_ref<const std::string &>() == "watch") return watch();
    return focus();
}

WorkflowItem WorkflowItem::fromJson(const Json &map) {
    Fields f;
    f.workflowType = requiredText(map, "workflowType");
    f.id = requiredText(map, "id");
    f.title = requiredText(map, "title");
    f.groupId = optionalText(map, "groupId");
    f.groupTitle = optionalText(map, "groupTitle");
    f.sprintTitle = optionalText(map, "sprintTitle");
    f.status = optionalText(map, "status");
    f.noteText = optionalText(map, "noteText");
    f.noteAuthor = optionalText(map, "noteAuthor");
    f.noteCreatedAt = optionalText(map, "noteCreatedAt");
    if (const Json *origin = optionalObject(map, "noteCreationOrigin")) {
        f.noteOriginKind = optionalText(*origin, "kind");
        f.noteOriginChannel = optionalText(*origin, "channel");
    }
    // An absent section and an unknown one both end as focus, and the item does not record which
    // it was; hasSection looks at the map itself for that.
    const Json *section = find(map, "section");
    f.section = section ? WorkflowSection::parse(*section) : WorkflowSection::focus();
    return WorkflowItem(std::move(f));
}

bool WorkflowItem::hasSection(const Json &map) { return has(map, "section"); }

Json WorkflowItem::toJson() const {
    Json out = Json::object();
    out["workflowType"] = m_d->workflowType;
    out["id"] = m_d->id;
    out["title"] = m_d->title;
    out["groupId"] = textOrNull(m_d->groupId);
    out["groupTitle"] = textOrNull(m_d->groupTitle);
    out["sprintTitle"] = textOrNull(m_d->sprintTitle);
    out["status"] = textOrNull(m_d->status);
    out["noteText"] = textOrNull(m_d->noteText);
    out["noteAuthor"] = textOrNull(m_d->noteAuthor);
    out["noteCreatedAt"] = textOrNull(m_d->noteCreatedAt);
    out["section"] = m_d->section;
    // The kind decides whether there is an origin at all, so two items that differ only in a
    // channel without a kind compare equal.
    if (m_d->noteOriginKind) {
        Json origin = Json::object();
        origin["kind"] = *m_d->noteOriginKind;
        if (m_d->noteOriginChannel) origin["channel"] = *m_d->noteOriginChannel;
        out["noteCreationOrigin"] = std::move(origin);
    }
    return out;
}

// All three values are replaced together; passing none clears a value rather than keeping the old
// one.
WorkflowItem WorkflowItem::withPlacement(std::optional<QString> groupId, std::optional<QString> groupTitle,
                                         std::optional<QString> sprintTitle) const {
    Fields f = *m_d;
    f.groupId = std::move(groupId);
    f.groupTitle = std::move(groupTitle);
    f.sprintTitle = std::move(sprintTitle);
    return WorkflowItem(std::move(f));
}

WorkflowItem WorkflowItem::withLive(std::optional<QString> status, QString title) const {
    Fields f = *m_d;
    f.status = std::move(status);
    f.title = std::move(title);
    return WorkflowItem(std::move(f));
}

// The five note fields change as one unit, so the text of one note is never left beside the
// author, time or origin of another.
WorkflowItem WorkflowItem::withNotePreview(std::optional<QString> noteText, std::optional<QString> noteAuthor,
                                           std::optional<QString> noteCreatedAt,
                                           std::optional<QString> noteOriginKind,
                                           std::optional<QString> noteOriginChannel) const {
    Fields f = *m_d;
    f.noteText = std::move(noteText);
    f.noteAuthor = std::move(noteAuthor);
    f.noteCreatedAt = std::move(noteCreatedAt);
    f.noteOriginKind = std::move(noteOriginKind);
    f.noteOriginChannel = std::move(noteOriginChannel);
    return WorkflowItem(std::move(f));
}

WorkflowItem WorkflowItem::withSection(const QString &section) const {
    // Returning the same shared data lets a caller detect "nothing changed" with isSameAs, without
    // comparing fields.
    if (section == m_d->section) return *this;
    Fields f = *m_d;
    f.section = section;
    return WorkflowItem(std::move(f));
}

} // namespace zidurez
