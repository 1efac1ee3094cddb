// The built-in content of a fresh demo workspace, the demo people, and the Flow fixture brought in at
// the first sign-in.
#include "app/data/fixture_repository.h"
#include "app/data/fixture_repository_support.h"

#include "app/core/errors.h"
#include "app/data/zidurez_exception.h"

#include <QCoreApplication>

namespace zidurez {

namespace fixture {

// demoUser, assignablePeople, seedShare and _loadWorkflowFixture take the demo user's address from
// here, so it is the same in users, assignees, shares and notes.
QString userEmail() { return QStringLiteral("bruno@example.com"); }
QString rocioEmail() { return QStringLiteral("rocio.paredes@example.com"); }
QString mateoEmail() { return QStringLiteral("mateo.ibarra@example.com"); }
QString sofiaEmail() { return QStringLiteral("sofia.reyes@example.com"); }
QString guestEmail() { return QStringLiteral("invitado@example.com"); }
QString inviteeEmail() { return QStringLiteral("pendiente@example.com"); }

ShareOwner rocioOwner() {
    return ShareOwner(QStringLiteral("demo-rocio"), QStringLiteral("Rocio Paredes"), rocioEmail());
}

ShareOwner mateoOwner() {
    return ShareOwner(QStringLiteral("demo-mateo"), QStringLiteral("Mateo Ibarra"), mateoEmail());
}

std::vector<FocusAssignee> assignablePeople() {
    return {FocusAssignee(QString::fromLatin1(kUserId), QString::fromLatin1(kUserName), userEmail()),
            FocusAssignee(QStringLiteral("demo-rocio"), QStringLiteral("Rocio Paredes"), rocioEmail()),
            FocusAssignee(QStringLiteral("demo-mateo"), QStringLiteral("Mateo Ibarra"), mateoEmail())};
}

std::vector<FocusAssignee> assigneesAmong(const QStringList &ids) {
    std::vector<FocusAssignee> out;
    // The loop runs over the people, not the ids, so the result follows the order of
    // assignablePeople, unknown ids are dropped and a repeated id gives one person. The ids
    // demo-mateo, x, demo-rocio give Rocio, then Mateo. Moving out is fine because the list is a
    // fresh one that lives until the loop ends.
    for (FocusAssignee &person : assignablePeople())
        if (ids.contains(person.id()))
            out.push_back(std::move(person));
    return out;
}

// The last entry has no id and an empty name, so users of the list must cope with a contact that
// is just an address.
std::vector<ContactSuggestion> contacts() {
    return {ContactSuggestion(QStringLiteral("demo-rocio"), QStringLiteral("Rocio Paredes"), rocioEmail()),
            ContactSuggestion(QStringLiteral("demo-mateo"), QStringLiteral("Mateo Ibarra"), mateoEmail()),
            ContactSuggestion(QStringLiteral("demo-sofia"), QStringLiteral("Sofia Reyes"), sofiaEmail()),
            ContactSuggestion(std::nullopt, QString(), guestEmail())};
}

// Never returns. Callers such as addFixtureNote rely on this and use the pointer they tested right
// after the call, without a return of their own.
void refuse(int status, const QString &message, std::optional<QString> code) {
    throw ZidurezException(message, status, false, false, std::move(code));
}

void malformed() {
    throw FormatError(QCoreApplication::translate("FixtureZidurezRepository",
                                                  "The request is not valid."));
}

} // namespace fixture

namespace {

using namespace fixture;

// Update time of the seeded tasks and both times of the fixture document. The notes in the text
// below spell out the same instant, so a change here does not reach them.
const QString kSeedTime = QStringLiteral("2026-10-26T12:00:00.000Z");

// Read at the first sign-in of an instance: the Flow order with the statuses of its entries, the
// notes on four of them and the planning document they name.
constexpr const char *kWorkflowFixture = R"({
  "items": [
    {"type": "task", "itemId": "task-2", "status": "in_progress"},
    {"type": "document", "itemId": "doc-1", "status": "pending"},
    {"type": "sprint", "itemId": "sprint-1", "status": "pending"},
    {"type": "group", "itemId": "group-1", "status": "pending"},
    {"type": "task", "itemId": "task-1", "status": "pending"}
  ],
  "notes": [
    {"id": "note-task", "resourceType": "task", "resourceId": "task-2", "content": "Nota sintética de tarea",
     "creationOrigin": {"kind": "human"}, "createdAt": "2026-10-26T12:00:00.000Z", "updatedAt": "2026-10-26T12:00:00.000Z"},
    {"id": "note-document", "resourceType": "document", "resourceId": "doc-1", "content": "Nota sintética de documento",
     "creationOrigin": {"kind": "human"}, "createdAt": "2026-10-26T12:00:00.000Z", "updatedAt": "2026-10-26T12:00:00.000Z"},
    {"id": "note-sprint", "resourceType": "sprint", "resourceId": "sprint-1", "content": "Nota sintética de sprint",
     "creationOrigin": {"kind": "human"}, "createdAt": "2026-10-26T12:00:00.000Z", "updatedAt": "2026-10-26T12:00:00.000Z"},
    {"id": "note-group", "resourceType": "group", "resourceId": "group-1", "content": "Nota sintética de grupo",
     "creationOrigin": {"kind": "human"}, "createdAt": "2026-10-26T12:00:00.000Z", "updatedAt": "2026-10-26T12:00:00.000Z"}
  ],
  "document": {"id": "doc-1", "title": "Notas de planificación",
               "content": "<p>Organizar los próximos pasos del proyecto.</p>", "contentRevision": 0,
               "status": "pending", "urgency": "low", "linkedGroupIds": ["group-1"], "tagIds": [],
               "linkedTaskIds": [], "isFavorite": false}
})";

TaskGroup seedGroup(const char *id, const char *title, const char *color, qint64 column, qint64 position) {
    TaskGroup::Fields f;
    f.id = QString::fromUtf8(id);
    f.userId = QString::fromLatin1(kUserId);
    // Titles are read as UTF-8 because they hold accented letters, as in Campaña; the Latin-1
    // conversion used for the color would garble them.
    f.title = QString::fromUtf8(title);
    f.color = QString::fromLatin1(color);
    f.columnIndex = column;
    f.positionInColumn = position;
    f.status = QStringLiteral("pending");
    f.completed = false;
    f.archived = false;
    return TaskGroup(std::move(f));
}

Sprint seedSprint(const char *id, const char *groupId, const char *name, const char *icon, qint64 order) {
    Sprint::Fields f;
    f.id = QString::fromLatin1(id);
    f.groupId = QString::fromLatin1(groupId);
    f.name = QString::fromUtf8(name);
    f.icon = QString::fromLatin1(icon);
    f.order = order;
    f.userId = QString::fromLatin1(kUserId);
    f.status = QStringLiteral("pending");
    return Sprint(std::move(f));
}

// Returns the fields and not a finished task, so that seedTasks can add to them or override the
// owner before it builds the TaskItem.
TaskItem::Fields seedTask(const char *id, const char *title, const char *status, const char *groupId,
                          std::optional<QString> urgency) {
    TaskItem::Fields f;
    f.id = QString::fromLatin1(id);
    f.userId = QString::fromLatin1(kUserId);
    f.title = QString::fromUtf8(title);
    f.status = QString::fromLatin1(status);
    f.groupId = QString::fromLatin1(groupId);
    f.urgency = std::move(urgency);
    f.updatedAt = kSeedTime;
    // The three flags are set for every seeded task, also for those without a due date or tags,
    // such as task-3.
    f.recurrenceKnown = true;
    f.dueDateKnown = true;
    f.tagIdsKnown = true;
    f.subtasks = std::vector<Subtask>{};
    return f;
}

Subtask seedSubtask(const char *id, const char *title, const char *status) {
    Subtask::Fields f;
    f.id = QString::fromLatin1(id);
    f.title = QString::fromUtf8(title);
    f.status = QString::fromLatin1(status);
    // The parent is fixed, so these subtasks fit task-1 and no other task.
    f.parentTaskId = QStringLiteral("task-1");
    return Subtask(std::move(f));
}

std::vector<TaskItem> seedTasks() {
    std::vector<TaskItem> tasks;

    TaskItem::Fields shared = seedTask("task-shared-1", "Definir mensaje principal", "in_progress",
                                       "group-shared-1", QStringLiteral("medium"));
    // Replaces the demo user set by seedTask. Owner, sharedWithMe and sharedVia agree with those
    // that seed gives to group-shared-1, the group of this task.
    shared.userId = QStringLiteral("demo-rocio");
    shared.sharedWithMe = true;
    shared.sharedVia = QStringLiteral("group");
    tasks.emplace_back(std::move(shared));

    TaskItem::Fields first = seedTask("task-1", "Revisar propuesta", "pending", "group-1", QStringLiteral("high"));
    // sprint-1 belongs to group-1, the group of this task; task-5 and sprint-2 pair up in group-2
    // in the same way.
    first.sprintId = QStringLiteral("sprint-1");
    first.dueDate = QStringLiteral("2026-11-03T12:00:00.000Z");
    first.subtasks = std::vector<Subtask>{seedSubtask("sub-1", "Preparar borrador", "completed"),
                                          seedSubtask("sub-2", "Revisar contenido", "pending")};
    first.isBlocked = true;
    first.blockingReason = QStringLiteral("Pendiente de aprobación");
    first.assigneeUserIds = {QString::fromLatin1(kUserId), QStringLiteral("demo-rocio")};
    // Built from the ids set just above, so the order of these two lines matters: with the list
    // still empty nobody would be assigned. The result is the demo user, then Rocio.
    first.assignees = assigneesAmong(first.assigneeUserIds);
    first.tagIds = {QStringLiteral("tag-1")};
    tasks.emplace_back(std::move(first));

    TaskItem::Fields second = seedTask("task-2", "Preparar entrega", "in_progress", "group-1", QStringLiteral("medium"));
    // The custom status is stored beside the plain status, which stays in_progress.
    second.customStatusId = QStringLiteral("status-demo-review");
    second.tagIds = {QStringLiteral("tag-2")};
    tasks.emplace_back(std::move(second));

    tasks.emplace_back(seedTask("task-3", "Organizar notas", "completed", "group-2", std::nullopt));

    TaskItem::Fields fourth = seedTask("task-4", "Acordar alcance", "completed", "group-1", QStringLiteral("low"));
    // seedTask sets no completion time. task-3 is completed without one, so code that reads the
    // tasks meets both cases.
    fourth.completedAt = QStringLiteral("2026-10-27T15:30:00.000Z");
    tasks.emplace_back(std::move(fourth));

    TaskItem::Fields fifth = seedTask("task-5", "Planear semana", "pending", "group-2", QStringLiteral("critical"));
    fifth.customStatusId = QStringLiteral("status-demo-waiting");
    fifth.sprintId = QStringLiteral("sprint-2");
    tasks.emplace_back(std::move(fifth));
    return tasks;
}

ShareInvitation seedShare(const char *id, ShareOwner owner, std::optional<QString> granteeUserId,
                          const char *groupId, const char *status, const char *role, const char *title) {
    ShareInvitation::Fields f;
    f.id = QString::fromLatin1(id);
    // The id is read here because owner is moved away at the end of the function.
    f.ownerId = owner.id();
    f.granteeEmail = userEmail();
    f.granteeUserId = std::move(granteeUserId);
    f.resourceType = QStringLiteral("group");
    f.resourceId = QString::fromLatin1(groupId);
    f.status = QString::fromLatin1(status);
    f.role = QString::fromLatin1(role);
    f.resourceTitle = QString::fromUtf8(title);
    f.owner = std::move(owner);
    return ShareInvitation(std::move(f));
}

FlashcardItem seedCard(const char *id, const char *front, const char *back, qint64 position) {
    FlashcardItem::Fields f;
    f.id = QString::fromLatin1(id);
    // Group and deck are fixed to the one seeded deck, so the ids here and in seed must stay
    // equal.
    f.groupId = QStringLiteral("group-1");
    f.deckId = QStringLiteral("deck-1");
    f.front = QString::fromUtf8(front);
    f.back = QString::fromUtf8(back);
    f.due = true;
    f.revision = 0;
    f.position = position;
    return FlashcardItem(std::move(f));
}

} // namespace

ZidurezUser FixtureZidurezRepository::demoUser() {
    return ZidurezUser(QString::fromLatin1(kUserId), QString::fromLatin1(kUserName), userEmail());
}

// Fills a fresh State and uses no member data of the repository. The Flow order, its statuses, the
// planning document and the notes that go with them are added by _loadWorkflowFixture. Records
// point at each other by id text, and nothing here checks that a named group, sprint or tag
// exists.
FixtureZidurezRepository::State FixtureZidurezRepository::seed() {
    State s;
    s.theme = QStringLiteral("dark");
    s.sharedConfig = Json::object();
    s.sharedConfig["defaultView"] = "canvas";
    s.sharedConfig["defaultCalendarViewMode"] = "calendar";
    s.sharedConfig["urgencyDaysThreshold"] = 7;

    s.tasks = seedTasks();

    s.groups.push_back(seedGroup("group-1", "Proyecto ejemplo", "#7c3aed", 0, 0));
    s.groups.push_back(seedGroup("group-2", "Personal", "#10b981", 1, 0));
    // The last two arguments are column and position, so this group comes in column 1 after
    // group-2, which has position 0 there. seedGroup makes it the demo user's own; the lines below
    // hand it to Rocio.
    TaskGroup::Fields shared = seedGroup("group-shared-1", "Campaña de lanzamiento", "#f59e0b", 1, 1).fields();
    shared.userId = QStringLiteral("demo-rocio");
    shared.status = QStringLiteral("in_progress");
    shared.description = QStringLiteral("Grupo compartido por Rocio Paredes.");
    shared.dueDate = QStringLiteral("2026-12-15T00:00:00.000Z");
    shared.sharedWithMe = true;
    shared.sharedVia = QStringLiteral("group");
    shared.owner = rocioOwner();
    s.groups.emplace_back(std::move(shared));

    s.sprints.push_back(seedSprint("sprint-1", "group-1", "Semana actual", "zap", 0));
    s.sprints.push_back(seedSprint("sprint-2", "group-2", "Plan personal", "target", 1));

    s.tags.emplace_back(QStringLiteral("tag-1"), QStringLiteral("Desarrollo"), QStringLiteral("#7c3aed"),
                        QString::fromLatin1(kUserId));
    s.tags.emplace_back(QStringLiteral("tag-2"), QStringLiteral("Planeación"), QStringLiteral("#10b981"),
                        QString::fromLatin1(kUserId));

    // The two columns answer to the column indexes 0 and 1 of the seeded groups; a group with
    // another index would have no column here.
    s.columns.emplace_back(QStringLiteral("column-0"), QStringLiteral("Proyectos"), 0);
    s.columns.emplace_back(QStringLiteral("column-1"), QStringLiteral("Personal"), 1);

    WorkflowNote::Fields note;
    note.id = QStringLiteral("demo-note-shared-1");
    note.ownerId = QStringLiteral("demo-rocio");
    // seed sets no read mark, so this note by another person counts as new for the demo user until
    // the group is marked read.
    note.authorUserId = QStringLiteral("demo-rocio");
    note.authorName = QStringLiteral("Rocio Paredes");
    note.resourceType = QStringLiteral("group");
    note.resourceId = QStringLiteral("group-shared-1");
    note.content = QStringLiteral("Revisemos el calendario de lanzamiento el viernes.");
    note.createdAt = QStringLiteral("2026-11-05T15:00:00.000Z");
    note.updatedAt = note.createdAt;
    s.notes.emplace_back(std::move(note));

    s.receivedShares.push_back(seedShare("share-1", rocioOwner(), QString::fromLatin1(kUserId), "group-shared-1",
                                         "active", "editor", "Campaña de lanzamiento"));
    // The pending share has no grantee id, just the address, and names a group that is not among
    // the seeded ones, so its title has to come from the share itself.
    s.receivedShares.push_back(seedShare("share-2", mateoOwner(), std::nullopt, "group-shared-2", "pending",
                                         "viewer", "Rediseño del sitio web"));

    FlashcardDeck::Fields deck;
    deck.id = QStringLiteral("deck-1");
    deck.groupId = QStringLiteral("group-1");
    deck.title = QStringLiteral("Conceptos clave");
    deck.revision = 0;
    deck.collaborative = false;
    s.decks.emplace_back(std::move(deck));
    s.cards.push_back(seedCard("card-1", "¿Qué es Zidurez?", "Un espacio para organizar proyectos y tareas.", 0));
    s.cards.push_back(seedCard("card-2", "¿Qué contiene un sprint?", "Un conjunto de tareas del proyecto.", 1));
    return s;
}

// Has to run once per state: the document and the notes are appended, so a second run would add
// doc-1 and the four notes again. The method does not test m_workflowFixtureLoaded itself.
void FixtureZidurezRepository::_loadWorkflowFixture() {
    const Json fixtureJson = parseJson(QByteArray(kWorkflowFixture));

    // The items are collected in locals, so an item that lacks its type or itemId throws before
    // the stored order changes.
    std::vector<WorkflowRef> order;
    QHash<WorkflowRef, QString> sections;
    QHash<QString, QString> statuses;
    for (const Json &item : fixtureJson.at("items")) {
        WorkflowRef ref(jsonString(item.at("type")), jsonString(item.at("itemId")));
        // No item in the fixture text has a section, so this map stays empty and the assignment
        // below clears the stored sections.
        if (item.contains("section") && item["section"] == "watch")
            sections.insert(ref, QStringLiteral("watch"));
        if (item.contains("status") && item["status"].is_string())
            statuses.insert(resourceKey(ref.type(), ref.itemId()), jsonString(item["status"]));
        order.push_back(std::move(ref));
    }
    m_s.workflow = std::move(order);
    m_s.workflowSections = std::move(sections);

    // A copy, as the owner and the times are not in the text and have to be added before fromJson
    // reads it.
    Json document = fixtureJson.at("document");
    document["userId"] = kUserId;
    document["createdAt"] = kSeedTime;
    document["updatedAt"] = kSeedTime;
    if (m_documentTags)
        document["tagIds"] = Json::array({"tag-1", "tag-2"});
    m_s.documents.push_back(TaskDocument::fromJson(document));

    // Merged, not assigned: a status already stored under another key stays, and one under the
    // same key is overwritten. The order and sections above are replaced as a whole.
    for (auto it = statuses.cbegin(); it != statuses.cend(); ++it)
        m_s.workflowStatuses.insert(it.key(), it.value());

    // Taken by value because owner and author are added to the note. Written by the demo user with
    // origin human, these notes do not count as unread for that user, even without a read mark.
    for (Json note : fixtureJson.at("notes")) {
        note["ownerId"] = kUserId;
        note["authorUserId"] = kUserId;
        note["author"] = Json{{"id", kUserId}, {"name", kUserName}, {"email", userEmail()}};
        m_s.notes.push_back(WorkflowNote::fromJson(note));
    }
    // Set last, so an exception above does not leave the fixture marked as loaded.
    m_workflowFixtureLoaded = true;
}

} // namespace zidurez
