/*
 * Prepares the workspace data an editor needs for its mentions. mentionKeysIn() reads the chips
 * out of stored HTML as "<type>:<id>" keys, and editorPageProjection() looks such keys up in a
 * projection and writes the items it finds as JSON, together with the custom statuses and workflow
 * items. EditorProjectionMemo sits before this step: it compares the controller's lists with those
 * of its last call and makes a new projection only when they differ.
 */
#include "app/editor/resource_editor.h"

#include "app/core/date_time.h"

#include <QRegularExpression>
#include <QStringList>

namespace zidurez {

namespace {

// An absent value leaves the key out altogether; no null is written.
void put(Json &entry, const char *key, const std::optional<QString> &value) {
    if (value) entry[key] = *value;
}

} // namespace

qint64 editedAtOf(const std::optional<QString> &time) {
    if (!time) return 0;
    const std::optional<DateTime> parsed = DateTime::tryParse(*time);
    return parsed ? parsed->millisecondsSinceEpoch() : 0;
}

// Each call makes a new object, even for equal lists; keeping one object for unchanged lists is
// the work of EditorProjectionMemo::of().
EditorProjection editorProjection(const EditorProjectionInputs &in) {
    return std::make_shared<const EditorProjectionInputs>(in);
}

QSet<QString> mentionKeysIn(const QString &html) {
    QSet<QString> keys;
    // Chips are spans; a text without the word has none, and most texts have none.
    if (!html.contains(QLatin1String("mention"))) return keys;
    // Both patterns are static, so they are compiled once and not for every text.
    static const QRegularExpression tag(QStringLiteral("<span\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    // The leading white space makes the name match from its start, so "x-data-id" is not taken for
    // "data-id". Only double-quoted values are read.
    static const QRegularExpression attribute(QStringLiteral("\\s(data-type|class|data-mention-type|data-mention-id|data-id)=\"([^\"]*)\""));
    for (auto tags = tag.globalMatch(html); tags.hasNext();) {
        const QString open = tags.next().captured(0);
        // This cheap test spares ordinary styled spans the attribute scan; whether the span really
        // is a chip is decided below.
        if (!open.contains(QLatin1String("mention"))) continue;
        QString kind, type, mentionId, dataId;
        bool chip = false;
        for (auto attrs = attribute.globalMatch(open); attrs.hasNext();) {
            const QRegularExpressionMatch a = attrs.next();
            const QString name = a.captured(1);
            const QString value = a.captured(2);
            // Either mark is enough: data-type equal to "mention", or "mention-chip" as a whole
            // word of the class list. Attributes can come in any order, so the verdict waits until
            // all are read.
            if (name == QLatin1String("data-type")) chip = chip || value == QLatin1String("mention");
            else if (name == QLatin1String("class")) chip = chip || value.split(u' ').contains(QStringLiteral("mention-chip"));
            else if (name == QLatin1String("data-mention-type")) type = value;
            else if (name == QLatin1String("data-mention-id")) mentionId = value;
            else dataId = value;
        }
        // data-mention-id wins over data-id wherever each stands in the tag.
        const QString id = mentionId.isEmpty() ? dataId : mentionId;
        if (!chip || id.isEmpty()) continue;
        // A chip without a type counts as a document: data-type="mention" with data-id="7" gives
        // "document:7". The set keeps one key for an item mentioned several times.
        keys.insert((type.isEmpty() ? QStringLiteral("document") : type) + u':' + id);
    }
    return keys;
}

Json editorPageProjection(const EditorProjection &projection, const QSet<QString> &mentioned) {
    Json p = Json::object();
    Json tasks = Json::array();
    Json documents = Json::array();
    Json groups = Json::array();
    Json sprints = Json::array();
    Json statuses = Json::array();
    Json flow = Json::array();
    Json flowTaskIds = Json::array();
    // Without a projection all seven keys are still written, each with an empty array.
    if (projection) {
        const EditorProjectionInputs &in = *projection;
        // Sorted, so the same chips give the same text and the host sends nothing new for them.
        QStringList keys(mentioned.begin(), mentioned.end());
        keys.sort();
        for (const QString &key : std::as_const(keys)) {
            // Splits at the first colon, so an id may hold colons itself: "task:a:b" gives type
            // "task" and id "a:b". A key with no colon (-1) or with an empty type (0) is skipped.
            const qsizetype colon = key.indexOf(u':');
            if (colon <= 0) continue;
            const QString type = key.left(colon);
            const QString id = key.mid(colon + 1);
            if (type == QLatin1String("task")) {
                const TaskItem *task = in.tasks.findById(id);
                // A task that is missing or in the trash gets no entry at all, just as the other
                // types skip an id they cannot find.
                if (!task || task->status() == QLatin1String("trash")) continue;
                Json e = Json::object();
                e["id"] = task->id();
                e["userId"] = task->userId();
                e["title"] = task->title();
                e["status"] = task->status();
                put(e, "customStatusId", task->customStatusId());
                put(e, "groupId", task->groupId());
                put(e, "dueDate", task->dueDate());
                Json assignees = Json::array();
                for (const QString &user : task->assigneeUserIds()) assignees.push_back(user);
                // Written even when empty, unlike the optional fields above, which are left out.
                e["assigneeUserIds"] = std::move(assignees);
                e["isBlocked"] = task->isBlocked();
                e["editedAt"] = editedAtOf(task->updatedAt());
                tasks.push_back(std::move(e));
            } else if (type == QLatin1String("document")) {
                const TaskDocument *document = in.documents.findById(id);
                if (!document) continue;
                Json e = Json::object();
                e["id"] = document->id();
                e["title"] = document->title();
                // A document that has no update time is dated by its creation.
                e["editedAt"] = editedAtOf(document->updatedAt() ? document->updatedAt() : document->createdAt());
                documents.push_back(std::move(e));
            } else if (type == QLatin1String("group")) {
                const TaskGroup *group = in.groups.findById(id);
                if (!group) continue;
                Json e = Json::object();
                e["id"] = group->id();
                e["title"] = group->title();
                e["archived"] = group->archived().value_or(false);
                e["editedAt"] = editedAtOf(group->updatedAt());
                groups.push_back(std::move(e));
            } else if (type == QLatin1String("sprint")) {
                const Sprint *sprint = in.sprints.findById(id);
                if (!sprint) continue;
                Json e = Json::object();
                e["id"] = sprint->id();
                e["name"] = sprint->name();
                e["groupId"] = sprint->groupId();
                sprints.push_back(std::move(e));
            }
        }
        for (const CustomStatus &status : in.customStatuses) {
            Json e = Json::object();
            e["id"] = status.id();
            e["userId"] = status.userId();
            e["name"] = status.name();
            e["category"] = status.category();
            put(e, "color", status.color());
            put(e, "icon", status.icon());
            statuses.push_back(std::move(e));
        }
        for (const WorkflowItem &item : in.workflowItems) {
            flow.push_back(Json{{"type", item.workflowType()}, {"itemId", item.id()}});
            // Repeats the ids of the task entries in the same order: task a, document b, task c
            // give three workflow items and the ids a and c.
            if (item.workflowType() == QLatin1String("task")) flowTaskIds.push_back(item.id());
        }
    }
    p["tasks"] = std::move(tasks);
    p["documents"] = std::move(documents);
    p["taskGroups"] = std::move(groups);
    p["sprints"] = std::move(sprints);
    p["customStatuses"] = std::move(statuses);
    p["workflowItems"] = std::move(flow);
    p["workflowTaskIds"] = std::move(flowTaskIds);
    return p;
}

EditorProjection EditorProjectionMemo::of(const EditorProjectionInputs &in) {
    Key key{in.tasks, in.groups, in.sprints, in.customStatuses, in.workflowItems, {}};
    // Documents are compared by these four fields in list order, so a replaced list whose
    // documents differ only in content still matches. The projection returned then keeps the
    // earlier document list. A changed order counts as a difference.
    key.documents.reserve(in.documents.size());
    for (const TaskDocument &d : in.documents)
        key.documents.push_back(DocumentKey{d.id(), d.title(), d.updatedAt(), d.createdAt()});
    if (m_value && m_key && m_key->tasks.sameAs(key.tasks) && m_key->groups.sameAs(key.groups) &&
        m_key->sprints.sameAs(key.sprints) && m_key->customStatuses.sameAs(key.customStatuses) &&
        m_key->workflowItems.sameAs(key.workflowItems) && m_key->documents == key.documents)
        return m_value;
    // Key and value are replaced together, so the stored key describes the lists of the projection
    // being handed out.
    m_key = std::move(key);
    m_value = editorProjection(in);
    return m_value;
}

} // namespace zidurez
