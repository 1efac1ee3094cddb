/*
 * Reduces documents to the facts their tags depend on and hashes them into one fingerprint. Lists
 * are sorted when a ref is made and refs when they are hashed, so the order of the input does not
 * matter. The JSON form is part of the result: another key, key order or value form changes the
 * fingerprints.
 */
#include "app/models/group_document_tags.h"

#include "app/models/json_read.h"

#include <QCryptographicHash>
#include <algorithm>

namespace zidurez {

using namespace jsonread;

GroupDocumentTagRef GroupDocumentTagRef::fromDocument(const TaskDocument &document) {
    GroupDocumentTagRef ref;
    ref.id = document.id();
    ref.ownerId = document.userId();
    ref.updatedAt = document.updatedAt();
    ref.revision = document.contentRevision();
    ref.linksKnown = document.linkedGroupIdsKnown();
    ref.groups = document.linkedGroupIds();
    ref.groups.sort();
    // Unknown tags and no tags both give an empty list; this flag keeps their fingerprints apart.
    ref.tagsKnown = document.tagIds().has_value();
    ref.tags = document.tagIds().value_or(QStringList());
    ref.tags.sort();
    return ref;
}

Json GroupDocumentTagRef::toJson() const {
    Json out = Json::object();
    out["id"] = id;
    out["ownerId"] = ownerId;
    out["updatedAt"] = textOrNull(updatedAt);
    out["revision"] = revision;
    out["linksKnown"] = linksKnown;
    out["groups"] = textList(groups);
    out["tagsKnown"] = tagsKnown;
    out["tags"] = textList(tags);
    return out;
}

QCoro::Task<QString> groupDocumentTagsHash(QString groupId, QString ownerUserId, std::vector<GroupDocumentTagRef> refs) {
    // Code-unit order of the ids, as the fingerprint is compared across runs and devices.
    std::stable_sort(refs.begin(), refs.end(),
                     [](const GroupDocumentTagRef &a, const GroupDocumentTagRef &b) { return QString::compare(a.id, b.id) < 0; });
    Json maps = Json::array();
    for (const auto &ref : refs) maps.push_back(ref.toJson());
    Json all = Json::array();
    // The ids are separate JSON strings, so their borders count: "ab", "c" hashes differently from
    // "a", "bc".
    all.push_back(groupId.toStdString());
    all.push_back(ownerUserId.toStdString());
    all.push_back(std::move(maps));
    const QByteArray digest = QCryptographicHash::hash(jsonBytes(all), QCryptographicHash::Sha256);
    co_return QString::fromLatin1(digest.toHex());
}

} // namespace zidurez
