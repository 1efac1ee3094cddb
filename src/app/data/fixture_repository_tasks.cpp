// Demo task operations: creation, edits and status changes with their conflict checks, contacts,
// assignee candidates, trash and the schedule write.
#include "app/data/fixture_repository.h"
#include "app/data/fixture_repository_support.h"

#include "app/core/clock.h"
#include "app/core/errors.h"
#include "app/models/json_read.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>

namespace zidurez {

using namespace fixture;

namespace {

QString taskChanged() { return QCoreApplication::translate("FixtureZidurezRepository", "The task changed."); }
QString taskNotFound() { return QCoreApplication::translate("FixtureZidurezRepository", "Task not found."); }
QString taskNotAvailable() {
    return QCoreApplication::translate("FixtureZidurezRepository", "Task not available.");
}

// An id that matches no assignable person gives no entry, so the result can be shorter than the
// list of ids.
Json assigneesJson(const QStringList &ids) {
    Json out = Json::array();
    for (const FocusAssignee &person : assigneesAmong(ids))
        out.push_back(person.toJson());
    return out;
}

// Reads a changed task map back. The map form keeps a completion time only for completed tasks,
// so the stored one is put back: a task in the trash still knows when it was done.
TaskItem readBack(const TaskItem &stored, const Json &map, const QString &invalidMessage) {
    // The callers assign the result to the stored task. When the map can't be read, refuse throws
    // before that assignment and the stored task keeps its old values.
    try {
        TaskItem::Fields f = TaskItem::fromJson(map).fields();
        if (!f.completedAt && f.status != u"completed")
            f.completedAt = stored.completedAt();
        return TaskItem(std::move(f));
    } catch (const FormatError &) {
        refuse(400, invalidMessage);
    }
}

} // namespace

// The reference points into the task list. It is valid until a task is added or removed, so don't
// hold it across either.
TaskItem &FixtureZidurezRepository::storedTask(const QString &taskId, const QString &missingMessage) {
    TaskItem *task = firstWithId(m_s.tasks, taskId);
    if (!task)
        refuse(404, missingMessage);
    return *task;
}

// Lower case comes first because the table lists small letters alone: "Rápido" becomes "rápido"
// and then "rapido". Letters outside the table, such as ñ, stay as they are.
QString FixtureZidurezRepository::_fold(const QString &text) {
    QString out = text.toLower();
    static constexpr struct {
        char16_t from;
        char16_t to;
    } kPlain[] = {{u'á', u'a'}, {u'à', u'a'}, {u'ä', u'a'}, {u'é', u'e'}, {u'è', u'e'}, {u'ë', u'e'},
                  {u'í', u'i'}, {u'ì', u'i'}, {u'ï', u'i'}, {u'ó', u'o'}, {u'ò', u'o'}, {u'ö', u'o'},
                  {u'ú', u'u'}, {u'ù', u'u'}, {u'ü', u'u'}};
    for (const auto &pair : kPlain)
        out.replace(QChar(pair.from), QChar(pair.to));
    return out;
}

QCoro::Task<std::vector<ContactSuggestion>> FixtureZidurezRepository::contactSuggestions(QString query,
                                                                                         int limit) {
    _check();
    const QString folded = _fold(query.trimmed());
    std::vector<ContactSuggestion> out;
    // An empty query has to stop here, since every word starts with an empty text and the whole
    // address book would match.
    if (folded.isEmpty())
        co_return out;
    // The limit is forced into 1 to 20: 0 becomes 1 and 50 becomes 20. Being at least 1, it is
    // sure to be met by the size check after an addition.
    const auto max = static_cast<std::size_t>(std::clamp(limit, 1, 20));
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    // The list is a temporary that lives as long as the loop, so its matching entries can be moved
    // out.
    for (ContactSuggestion &contact : contacts()) {
        // The address counts as one word and the name is split at white space. For a name "Equipo
        // Web", the query "web" matches but "equipo w" doesn't, as no single word of the name
        // starts with it.
        QStringList words{_fold(contact.email())};
        words += _fold(contact.name()).split(whiteSpace, Qt::SkipEmptyParts);
        const bool matches = std::any_of(words.begin(), words.end(),
                                         [&](const QString &word) { return word.startsWith(folded); });
        if (!matches)
            continue;
        out.push_back(std::move(contact));
        if (out.size() == max)
            break;
    }
    co_return out;
}

QCoro::Task<TaskItem> FixtureZidurezRepository::createTask(TaskDraft draft) {
    _check();
    // The draft is checked before the counter moves, so a draft that is refused uses up no task
    // number.
    validateTaskDraft(draft);
    TaskItem::Fields f;
    f.id = QStringLiteral("task-") + QString::number(m_s.nextTask++);
    f.userId = QString::fromLatin1(kUserId);
    f.title = draft.title;
    f.status = draft.status;
    f.customStatusId = draft.customStatusId;
    f.groupId = draft.groupId;
    f.sprintId = draft.sprintId;
    f.description = draft.description;
    f.urgency = draft.urgency;
    f.dueDate = draft.dueDate;
    f.updatedAt = nowText();
    // A task created as completed gets its update time as its completion time, so the two agree.
    if (draft.status == u"completed")
        f.completedAt = f.updatedAt;
    f.recurrenceKnown = true;
    f.dueDateKnown = true;
    f.tagIdsKnown = true;
    f.subtasks = std::vector<Subtask>{};
    f.assigneeUserIds = draft.assigneeUserIds;
    f.assignees = assigneesAmong(draft.assigneeUserIds);
    m_s.tasks.emplace_back(std::move(f));
    // Copied out, because a reference into the list would not survive the next task that makes it
    // grow.
    TaskItem created = m_s.tasks.back();
    co_return created;
}

QCoro::Task<TaskItem> FixtureZidurezRepository::updateTask(TaskItem task, TaskPatch patch) {
    _check();
    // The caller's body is checked before the task is looked up, as the server would.
    const Json callerBody = taskPatchBody(task, patch);
    TaskItem &stored = storedTask(task.id(), taskNotFound());
    // The same patch is laid over the stored task, so a difference between the two bodies comes
    // from the tasks and not from the edit.
    const Json storedBody = taskPatchBody(stored, patch);
    // Only the patched fields are compared: an edit of one field does not conflict with a change of
    // another one made since the caller's copy was taken.
    if (jsonText(callerBody["expectedFields"]) != jsonText(storedBody["expectedFields"]))
        refuse(409, taskChanged());

    // The edits go into a map, not into the stored task, so nothing changes until the whole map
    // has been read back.
    Json map = stored.toJson();
    for (const auto &[key, value] : patch.fields().items()) {
        // A null title or urgency is passed over and the stored value stays.
        if (key == "title" || key == "urgency") {
            if (!value.is_null())
                map[key] = value;
        } else if (key == "dueDate") {
            // An empty text becomes null, which clears the due date.
            map[key] = jsonString(value).isEmpty() ? Json() : value;
        } else if (key == "isBlocked") {
            map[key] = value.is_boolean() && value.get<bool>();
        } else if (key == "assigneeUserIds") {
            map[key] = value;
            // The people are rebuilt from the new ids, so that the two lists of the task don't
            // drift apart.
            map["assignees"] = assigneesJson(jsonread::textElements(value));
        } else {
            map[key] = value;
        }
    }
    // The sharing marks come from the stored task, not from the edit: a task shared with the user
    // stays shared after the user edits it.
    stored = readBack(stored, map,
                      QCoreApplication::translate("FixtureZidurezRepository", "Invalid task fields."));
    // A copy: the stored record stays in the list.
    TaskItem updated = stored;
    co_return updated;
}

QCoro::Task<TaskItem> FixtureZidurezRepository::updateStatus(TaskItem task, QString status,
                                                             std::optional<QString> customStatusId) {
    _check();
    if (!task.allows(status, customStatusId))
        refuse(403, QCoreApplication::translate("FixtureZidurezRepository", "This status change isn't allowed."));
    TaskItem &stored = storedTask(task.id(), taskNotFound());
    // Both status values must still be what the caller saw. If two callers hold a pending task and
    // one completes it, the other gets a 409 instead of overwriting that change.
    if (stored.status() != task.status() || stored.customStatusId() != task.customStatusId())
        refuse(409, taskChanged());

    TaskItem::Fields f = stored.fields();
    // Read before the new status is written. A task that was already completed keeps its first
    // completion time, and leaving completed clears it.
    const bool wasCompleted = f.status == u"completed";
    f.status = status;
    f.customStatusId = std::move(customStatusId);
    if (status == u"completed")
        f.completedAt = wasCompleted ? stored.completedAt() : std::optional<QString>(nowText());
    else
        f.completedAt.reset();
    stored = TaskItem(std::move(f));
    TaskItem updated = stored;
    co_return updated;
}

// The indexes rely on the fixed order of assignablePeople: 0 is the user and 1 is Rocio. group-1
// offers everyone, group-shared-1 offers Rocio and then the user, and any other group, or none,
// offers the user alone.
std::vector<FocusAssignee> FixtureZidurezRepository::fixtureGroupAssigneeCandidates(
    const std::optional<QString> &groupId) {
    std::vector<FocusAssignee> people = assignablePeople();
    if (groupId == u"group-1")
        return people;
    if (groupId == u"group-shared-1")
        return {people[1], people[0]};
    return {people[0]};
}

std::optional<TaskItem> FixtureZidurezRepository::fixtureLifecycle(const QString &action, const QString &taskId) {
    _check();
    TaskItem &stored = storedTask(taskId, taskNotAvailable());
    // Deleting for good requires the task to be in the trash already. The removal ends the life of
    // the record behind stored, so the function returns at once, with nothing to show for the
    // task.
    if (action == u"delete") {
        if (stored.status() != u"trash")
            refuse(400, QCoreApplication::translate("FixtureZidurezRepository", "Move it to the trash first."));
        removeWithId(m_s.tasks, taskId);
        return std::nullopt;
    }
    // Only the status moves; a restored task always comes back as pending.
    TaskItem::Fields f = stored.fields();
    // Any action other than "trash" that gets here restores the task. The other fields are copied
    // as they are, the completion time included.
    f.status = action == u"trash" ? QStringLiteral("trash") : QStringLiteral("pending");
    stored = TaskItem(std::move(f));
    return stored;
}

std::vector<TaskItem> FixtureZidurezRepository::fixtureTrashed() const {
    std::vector<TaskItem> out;
    std::copy_if(m_s.tasks.begin(), m_s.tasks.end(), std::back_inserter(out),
                 [](const TaskItem &task) { return task.status() == u"trash"; });
    return out;
}

TaskItem FixtureZidurezRepository::updateFixtureSchedule(const QString &taskId, const Json &body) {
    _check();
    if (!body.is_object())
        malformed();
    TaskItem &stored = storedTask(taskId, taskNotAvailable());
    // The caller sends back the update time it last saw; if the task has another one by now, the
    // write is refused.
    if (stored.updatedAt() != jsonread::textIfText(body, "expectedUpdatedAt"))
        refuse(409, taskChanged());

    Json map = stored.toJson();
    // The four values are written as a set. A key missing from the body becomes null, so a body
    // with a due date alone clears the time, the time zone and the duration.
    for (const char *key : {"dueDate", "dueTime", "dueTimeZone", "calendarDurationMinutes"})
        map[key] = body.contains(key) ? body[key] : Json();
    map["dueDateKnown"] = true;
    // One millisecond on from the stored time, so the next write must have seen this one.
    const auto previous = stored.updatedAt() ? DateTime::tryParse(*stored.updatedAt()) : std::nullopt;
    // The clock is used when the stored time is missing or can't be read. Otherwise 10:00:00.000
    // becomes 10:00:00.001, and a caller who still sends the former gets a 409.
    const DateTime base = previous ? *previous : m_clock->nowUtc();
    map["updatedAt"] = base.add(std::chrono::milliseconds(1)).toUtc().toIso8601String();
    stored = readBack(stored, map, QCoreApplication::translate("FixtureZidurezRepository", "Pick a valid date."));
    return stored;
}

} // namespace zidurez
