// Demo workspace tags, tags created from a task's picker, and the user's Flow order and sections.
#include "app/data/fixture_repository.h"
#include "app/data/fixture_repository_support.h"

#include "app/models/json_read.h"

namespace zidurez {

using namespace fixture;

FocusTag FixtureZidurezRepository::createFixtureTag(const QString &name, const QString &color, const QString &key) {
    _check();
    // The number only grows and skips ids in use: tasks keep the ids of deleted tags, so a new tag
    // must never take one of them over.
    QString id;
    do {
        id = QStringLiteral("tag-demo-") + QString::number(m_s.nextTag++);
    } while (firstWithId(m_s.tags, id));
    FocusTag tag(id, name, color, QString::fromLatin1(kUserId));
    m_s.tags.push_back(tag);
    m_s.pendingTags.insert(key, tag);
    return tag;
}

std::optional<FocusTag> FixtureZidurezRepository::pendingFixtureTag(const QString &key) const {
    const auto it = m_s.pendingTags.constFind(key);
    return it == m_s.pendingTags.cend() ? std::nullopt : std::optional<FocusTag>(*it);
}

std::optional<FocusTag> FixtureZidurezRepository::consumeFixtureTag(const QString &key) {
    const auto it = m_s.pendingTags.find(key);
    if (it == m_s.pendingTags.end())
        return std::nullopt;
    FocusTag tag = *it;
    m_s.pendingTags.erase(it);
    return tag;
}

void FixtureZidurezRepository::replaceFixtureTags(std::vector<FocusTag> tags) {
    _check();
    m_s.tags = std::move(tags);
    QSet<QString> known;
    for (const FocusTag &tag : m_s.tags)
        known.insert(tag.id());
    for (TaskDocument &document : m_s.documents) {
        if (!document.tagIds())
            continue;
        QStringList kept;
        for (const QString &id : *document.tagIds())
            if (known.contains(id))
                kept.push_back(id);
        if (kept.size() == document.tagIds()->size())
            continue;
        Json map = document.toJson();
        map["tagIds"] = jsonread::textList(kept);
        if (!map.contains("linkedGroupIds"))
            map["linkedGroupIds"] = Json::array();
        document = TaskDocument::fromJson(map);
    }
}

void FixtureZidurezRepository::setFixtureWorkflow(std::vector<WorkflowRef> order) {
    _check();
    m_s.workflow = std::move(order);
}

void FixtureZidurezRepository::setFixtureWorkflowSections(QHash<WorkflowRef, QString> sections) {
    _check();
    m_s.workflowSections = std::move(sections);
}

} // namespace zidurez
