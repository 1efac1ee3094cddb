/*
 * Converts documents between JSON and TaskDocument, and writes the bodies that create a document
 * or change its metadata. Reading keeps "not given" apart from "empty", and the writers carry that
 * difference on: a full document mostly uses null for a missing value, a patch leaves the key out.
 * In a patch, null has a meaning of its own for the custom status, where it removes the value.
 * DocumentPatch::fromJson and toJson therefore have to agree on that one key.
 */
#include "app/models/task_document.h"

#include "app/models/json_read.h"

namespace zidurez {

using namespace jsonread;

// Requires "id" and "userId"; a missing title or content becomes an empty text, and a missing
// revision becomes 0.
TaskDocument TaskDocument::fromJson(const Json &map) {
    Fields f;
    f.id = requiredText(map, "id");
    f.userId = requiredText(map, "userId");
    f.title = textOr(map, "title", QString());
    f.content = textOr(map, "content", QString());
    f.contentRevision = optionalIntegerPart(map, "contentRevision").value_or(0);
    f.status = optionalText(map, "status");
    f.urgency = optionalText(map, "urgency");
    f.updatedAt = optionalText(map, "updatedAt");
    f.createdAt = optionalText(map, "createdAt");
    f.customStatusId = optionalText(map, "customStatusId");
    f.blockingReason = optionalText(map, "blockingReason");
    // The flag records whether a list was read at all, because the list alone cannot tell "no
    // groups" from "not stated". With "linkedGroupIds": [] the flag is true and the list empty;
    // without the key the flag stays false.
    const auto groups = optionalIdList(map, "linkedGroupIds");
    f.linkedGroupIdsKnown = groups.has_value();
    if (groups) f.linkedGroupIds = *groups;
    f.tagIds = optionalIdList(map, "tagIds");
    f.linkedTaskIds = optionalIdList(map, "linkedTaskIds");
    f.isFavorite = optionalBool(map, "isFavorite");
    f.skipWorkflowCheck = optionalBool(map, "skipWorkflowCheck");
    f.isBlocked = optionalBool(map, "isBlocked");
    return TaskDocument(std::move(f));
}

Json TaskDocument::toJson() const {
    // 17 is the number of keys written below when the group links are known.
    Json out = objectWithRoom(17);
    out["id"] = m_f.id;
    out["userId"] = m_f.userId;
    out["title"] = m_f.title;
    out["content"] = m_f.content;
    out["contentRevision"] = m_f.contentRevision;
    out["updatedAt"] = textOrNull(m_f.updatedAt);
    out["createdAt"] = textOrNull(m_f.createdAt);
    out["status"] = textOrNull(m_f.status);
    out["urgency"] = textOrNull(m_f.urgency);
    // Unknown links are left out, not written as [], which would state that the document belongs
    // to no group. The task links and tags below use null for the same case.
    if (m_f.linkedGroupIdsKnown) out["linkedGroupIds"] = textList(m_f.linkedGroupIds);
    out["linkedTaskIds"] = textListOrNull(m_f.linkedTaskIds);
    out["tagIds"] = textListOrNull(m_f.tagIds);
    out["customStatusId"] = textOrNull(m_f.customStatusId);
    out["isFavorite"] = boolOrNull(m_f.isFavorite);
    out["skipWorkflowCheck"] = boolOrNull(m_f.skipWorkflowCheck);
    out["isBlocked"] = boolOrNull(m_f.isBlocked);
    out["blockingReason"] = textOrNull(m_f.blockingReason);
    return out;
}

// The three lists, the status and the urgency are sent even when empty; only the custom status and
// the favourite mark depend on being set.
Json DocumentDraft::toJson() const {
    Json out = Json::object();
    out["title"] = title;
    out["linkedGroupIds"] = textList(linkedGroupIds);
    out["linkedTaskIds"] = textList(linkedTaskIds);
    out["tagIds"] = textList(tagIds);
    out["status"] = status;
    if (customStatusId) out["customStatusId"] = *customStatusId;
    out["urgency"] = urgency;
    if (isFavorite) out["isFavorite"] = *isFavorite;
    return out;
}

namespace {

// Absent or null: none; otherwise a list of texts only.
std::optional<QStringList> strictIdList(const Json &map, std::string_view key) {
    const Json *v = find(map, key);
    if (!v || v->is_null()) return std::nullopt;
    // One wrong element rejects the whole key: ["a", 3] is a type error, not a list with just "a".
    if (!v->is_array()) typeError(key);
    for (const auto &e : *v)
        if (!e.is_string()) typeError(key);
    return textElements(*v);
}

} // namespace

DocumentPatch DocumentPatch::fromJson(const Json &map) {
    DocumentPatch p;
    // A null pointer means the key is absent, which leaves the status unchanged; a key present
    // with the value null asks for its removal. Both would look alike in customStatusId alone,
    // hence the flag.
    const Json *custom = find(map, "customStatusId");
    p.clearCustomStatus = custom && custom->is_null();
    p.title = optionalText(map, "title");
    p.status = optionalText(map, "status");
    p.customStatusId = optionalText(map, "customStatusId");
    p.urgency = optionalText(map, "urgency");
    p.blockingReason = optionalText(map, "blockingReason");
    p.isFavorite = optionalBool(map, "isFavorite");
    p.skipWorkflowCheck = optionalBool(map, "skipWorkflowCheck");
    p.isBlocked = optionalBool(map, "isBlocked");
    // For lists, null counts as unchanged; emptying one takes an explicit [].
    p.linkedGroupIds = strictIdList(map, "linkedGroupIds");
    p.linkedTaskIds = strictIdList(map, "linkedTaskIds");
    p.tagIds = strictIdList(map, "tagIds");
    return p;
}

Json DocumentPatch::toJson() const {
    Json out = Json::object();
    // Removal wins over a new value: with the flag set, the later customStatusId line is skipped,
    // so it cannot overwrite this null.
    if (clearCustomStatus) out["customStatusId"] = nullptr;
    if (title) out["title"] = *title;
    if (linkedGroupIds) out["linkedGroupIds"] = textList(*linkedGroupIds);
    if (linkedTaskIds) out["linkedTaskIds"] = textList(*linkedTaskIds);
    if (tagIds) out["tagIds"] = textList(*tagIds);
    if (status) out["status"] = *status;
    if (customStatusId && !clearCustomStatus) out["customStatusId"] = *customStatusId;
    if (urgency) out["urgency"] = *urgency;
    if (isFavorite) out["isFavorite"] = *isFavorite;
    if (skipWorkflowCheck) out["skipWorkflowCheck"] = *skipWorkflowCheck;
    if (isBlocked) out["isBlocked"] = *isBlocked;
    if (blockingReason) out["blockingReason"] = *blockingReason;
    return out;
}

} // namespace zidurez
