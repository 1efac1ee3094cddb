/*
 * Converts tasks and subtasks between JSON maps and records. Reading a task goes through one
 * routine that derives some fields from several keys, such as the completion time, the assignees
 * and the "known" flags. Writing goes through one template per type that feeds either a JSON map
 * or its text, so both outputs carry the same keys in the same order. The free functions hold the
 * rules on map contents, and the reader uses several of them. A new key has to be added to both
 * the reader and the writer, or it is lost when a task is written and read back.
 */
#include "app/models/task_item.h"

#include "app/models/json_read.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>

namespace zidurez {

using namespace jsonread;

Subtask Subtask::fromJson(const Json &map) {
    Fields f;
    f.id = requiredText(map, "id");
    f.title = textOr(map, "title", QString());
    // A missing status becomes "pending" here and is then written out like a stated one.
    f.status = textOr(map, "status", QStringLiteral("pending"));
    f.parentTaskId = optionalText(map, "parentTaskId");
    f.description = optionalText(map, "description");
    f.urgency = optionalText(map, "urgency");
    f.dueDate = optionalText(map, "dueDate");
    f.order = optionalNumber(map, "order");
    return Subtask(std::move(f));
}

// Unset keys are skipped, never written as null. At most eight keys come out, which is the count
// in kMapKeys, so a key added here raises that constant too. Equality compares the resulting text,
// so a field left out here would also be ignored by operator==.
template <typename Sink>
void Subtask::writeFields(Sink &out) const {
    out.text("id", m_f.id);
    out.text("title", m_f.title);
    out.text("status", m_f.status);
    if (m_f.parentTaskId) out.text("parentTaskId", *m_f.parentTaskId);
    if (m_f.description) out.text("description", *m_f.description);
    if (m_f.urgency) out.text("urgency", *m_f.urgency);
    if (m_f.dueDate) out.text("dueDate", *m_f.dueDate);
    if (!m_f.order.is_null()) out.value("order", m_f.order);
}
// The template's body is visible in this file alone, so each sink used elsewhere needs its own
// instantiation here or the program does not link.
template void Subtask::writeFields(MapFields &) const;
template void Subtask::writeFields(TextFields &) const;

Json Subtask::toJson() const {
    MapFields out(kMapKeys);
    writeFields(out);
    return out.take();
}

// Collects candidates first and merges them by id afterwards. With "assignees" [A, B] and an
// "assignee" that is a newer A, the result is [newer A, B]: the single object comes last, so its
// values win, while A keeps its place. If the id list is ["B"] and the limit is on, only B stays.
std::vector<FocusAssignee> readAssignees(const Json &map, bool limitToIdList) {
    // These point into `map`, so no entry is copied before it is known to be usable.
    std::vector<const Json *> candidates;
    if (const Json *list = find(map, "assignees"); list && list->is_array()) {
        for (const auto &e : *list)
            if (e.is_object()) candidates.push_back(&e);
    }
    if (const Json *single = objectIfObject(map, "assignee")) candidates.push_back(single);

    std::vector<FocusAssignee> out;
    for (const Json *c : candidates) {
        const Json *id = find(*c, "id");
        // Entries are matched by id, so one without a text id is passed over and the rest are
        // still read.
        if (!id || !id->is_string()) continue;
        FocusAssignee a = FocusAssignee::fromJson(*c);
        auto same = std::find_if(out.begin(), out.end(), [&](const FocusAssignee &x) { return x.id() == a.id(); });
        if (same != out.end()) *same = std::move(a);
        else out.push_back(std::move(a));
    }
    // A missing or non-list key leaves all assignees in place, but an empty list removes every
    // one.
    if (const Json *ids = find(map, "assigneeUserIds"); limitToIdList && ids && ids->is_array()) {
        const QStringList allowed = textElements(*ids);
        std::erase_if(out, [&](const FocusAssignee &a) { return !allowed.contains(a.id()); });
    }
    return out;
}

// A list wins even when it is empty; the single id is looked at only when "assigneeUserIds" is
// absent or not a list.
QStringList readAssigneeUserIds(const Json &map) {
    if (const Json *ids = find(map, "assigneeUserIds"); ids && ids->is_array()) return textElements(*ids);
    if (auto single = textIfText(map, "assigneeUserId")) return {*single};
    return {};
}

// An empty list is valid, while ["a", "a"] and [""] are not.
bool validTagIds(const Json &value) {
    if (!value.is_array()) return false;
    // A task carries a few tags: those are compared in turn; a long list is hashed.
    constexpr std::size_t kCompared = 8;
    // Holds up to eight ids without a heap allocation. Eight ids take at most 28 comparisons; from
    // nine on the set is used.
    QVarLengthArray<QString, kCompared> few;
    QSet<QString> many;
    const bool compared = value.size() <= kCompared;
    for (const auto &e : value) {
        // The type test has to come first, because get_ref needs a value that really is a string.
        if (!e.is_string() || e.get_ref<const std::string &>().empty()) return false;
        QString id = toText(e);
        if (compared) {
            if (std::find(few.cbegin(), few.cend(), id) != few.cend()) return false;
            few.push_back(std::move(id));
        } else {
            if (many.contains(id)) return false;
            many.insert(std::move(id));
        }
    }
    return true;
}

// The status is checked before any time is read, so a "completedAt" left over on a reopened task
// is not reported.
std::optional<QString> taskCompletedAt(const Json &taskMap) {
    const Json *status = find(taskMap, "status");
    if (!status || !status->is_string() || status->get_ref<const std::string &>() != "completed")
        return std::nullopt;
    if (auto at = nonEmptyText(taskMap, "completedAt")) return at;
    if (const Json *completion = objectIfObject(taskMap, "completion")) return nonEmptyText(*completion, "at");
    return std::nullopt;
}

// A task that moves from "pending" to "completed" gets `now`, even if the map already carries a
// time. One that was completed before keeps its stated time, and gets `now` only if it has none.
// Any other status sets "completedAt" to null, which clears an earlier completion.
Json stampTaskCompletion(const Json &taskMap, const DateTime &now, const QString &previousStatus) {
    const Json *status = find(taskMap, "status");
    const bool completed = status && status->is_string() && status->get_ref<const std::string &>() == "completed";
    if (completed && previousStatus == QLatin1String("completed") && taskCompletedAt(taskMap)) return taskMap;
    Json out = taskMap.is_object() ? taskMap : Json::object();
    if (completed) out["completedAt"] = now.toUtc().toIso8601String();
    else out["completedAt"] = nullptr;
    return out;
}

// The fallback is used only when `first` is absent. If `first` is present but cannot be parsed,
// the result is 0 even with a valid fallback.
qint64 quickOpenEditedAt(const std::optional<QString> &first, const std::optional<QString> &fallback) {
    const std::optional<QString> &text = first ? first : fallback;
    if (!text) return 0;
    const auto parsed = DateTime::tryParse(*text);
    return parsed ? parsed->millisecondsSinceEpoch() : 0;
}

TaskItem TaskItem::fromJson(const Json &map) { return read(map, true); }

TaskItem TaskItem::fromStoredJson(const Json &map) { return read(map, false); }

TaskItem TaskItem::read(const Json &map, bool limitAssignees) {
    Fields f;
    f.id = requiredText(map, "id");
    f.userId = requiredText(map, "userId");
    f.title = textOr(map, "title", QString());
    f.status = textOr(map, "status", QStringLiteral("pending"));
    f.customStatusId = optionalText(map, "customStatusId");
    f.groupId = optionalText(map, "groupId");
    f.sprintId = optionalText(map, "sprintId");
    f.description = optionalText(map, "description");
    f.content = optionalText(map, "content");
    f.urgency = optionalText(map, "urgency");
    f.dueDate = optionalText(map, "dueDate");
    f.dueTime = optionalText(map, "dueTime");
    f.dueTimeZone = optionalText(map, "dueTimeZone");
    f.updatedAt = optionalText(map, "updatedAt");
    f.recurrenceNextAt = optionalText(map, "recurrenceNextAt");
    f.blockingReason = optionalText(map, "blockingReason");
    f.sharedVia = optionalText(map, "sharedVia");

    // A stated flag overrides the presence of "dueDate", and any value but true counts as false.
    if (const Json *known = find(map, "dueDateKnown")) f.dueDateKnown = known->is_boolean() && known->get<bool>();
    else f.dueDateKnown = has(map, "dueDate");

    f.completedAt = taskCompletedAt(map);
    f.calendarDurationMinutes = integerIfInteger(map, "calendarDurationMinutes");

    const Json *recurrence = find(map, "recurrence");
    if (recurrence) f.recurrence = RecurrenceRule::parse(*recurrence);
    bool recurrenceCondition;
    // Without a stated flag, the presence of the key decides: {"recurrence": null} means known to
    // have no rule, while a map without the key says nothing about recurrence.
    if (const Json *known = find(map, "recurrenceKnown")) recurrenceCondition = known->is_boolean() && known->get<bool>();
    else recurrenceCondition = recurrence != nullptr;
    // A rule that is present but could not be parsed makes the recurrence unknown, even if the
    // flag says true. Otherwise the task would claim to have no rule, and writing it would put
    // null in place of the rule.
    f.recurrenceKnown = recurrenceCondition && !(recurrence && !recurrence->is_null() && !f.recurrence);

    // Entries that are not objects are dropped. A list left with no entries stays an empty list,
    // distinct from an absent history.
    if (const Json *history = find(map, "recurrenceHistory"); history && history->is_array()) {
        std::vector<Json> entries;
        for (const auto &e : *history)
            if (e.is_object()) entries.push_back(e);
        f.recurrenceHistory = std::move(entries);
    }
    f.timerElapsed = optionalNumber(map, "timerElapsed");

    // Null and absent both mean no checklist. Unlike the history above, one wrong entry fails the
    // whole task instead of being dropped.
    if (const Json *subtasks = find(map, "subtasks"); subtasks && !subtasks->is_null()) {
        if (!subtasks->is_array()) typeError("subtasks");
        std::vector<Subtask> list;
        list.reserve(subtasks->size());
        for (const auto &e : *subtasks) {
            if (!e.is_object()) typeError("subtasks");
            list.push_back(Subtask::fromJson(e));
        }
        f.subtasks = std::move(list);
    }
    f.isBlocked = trueOnly(map, "isBlocked");
    f.assigneeUserIds = readAssigneeUserIds(map);
    f.assignees = readAssignees(map, limitAssignees);

    const Json *tagIds = find(map, "tagIds");
    if (tagIds) f.tagIds = textElements(*tagIds);
    const Json *tagIdsKnown = find(map, "tagIdsKnown");
    // The stated flag can only take knowledge away: true does not help when the list is missing or
    // invalid. It matters on reading back, since the writer outputs "tagIds" even when the tags
    // are unknown, and an empty list alone would pass as valid.
    f.tagIdsKnown = tagIds && validTagIds(*tagIds) &&
                    (!tagIdsKnown || (tagIdsKnown->is_boolean() && tagIdsKnown->get<bool>()));

    if (const Json *caps = optionalObject(map, "stateCapabilities")) {
        f.stateCapabilitiesEnabled = trueOnly(*caps, "enabled");
        f.allowedStatuses = optionalIdList(*caps, "allowed");
    }
    f.sharedWithMe = trueOnly(map, "sharedWithMe");
    if (const Json *lc = objectIfObject(map, "lifecycleCapabilities")) f.lifecycleCapabilities = *lc;
    return TaskItem(std::move(f));
}

// Writes up to 33 keys, matching kMapKeys; "completedAt", "recurrence" and "lifecycleCapabilities"
// are the ones that can be left out. Their order is part of the result, as equality compares the
// written text.
template <typename Sink>
void TaskItem::writeFields(Sink &out) const {
    out.text("id", m_f->id);
    out.text("userId", m_f->userId);
    out.text("title", m_f->title);
    out.text("status", m_f->status);
    out.text("customStatusId", m_f->customStatusId);
    out.text("groupId", m_f->groupId);
    out.text("sprintId", m_f->sprintId);
    out.text("description", m_f->description);
    out.text("content", m_f->content);
    out.text("urgency", m_f->urgency);
    out.text("dueDate", m_f->dueDate);
    out.flag("dueDateKnown", m_f->dueDateKnown);
    out.text("dueTime", m_f->dueTime);
    out.text("dueTimeZone", m_f->dueTimeZone);
    out.text("updatedAt", m_f->updatedAt);
    if (m_f->completedAt) out.text("completedAt", *m_f->completedAt);
    out.value("calendarDurationMinutes", intOrNull(m_f->calendarDurationMinutes));
    // An unknown recurrence writes no key, only the false flag after it, so it stays unknown when
    // read back; a known absence writes null.
    if (m_f->recurrenceKnown) out.value("recurrence", m_f->recurrence ? m_f->recurrence->toJson() : Json(nullptr));
    out.flag("recurrenceKnown", m_f->recurrenceKnown);
    out.text("recurrenceNextAt", m_f->recurrenceNextAt);
    if (m_f->recurrenceHistory) out.values("recurrenceHistory", *m_f->recurrenceHistory);
    else out.value("recurrenceHistory", nullptr);
    out.value("timerElapsed", m_f->timerElapsed);
    if (m_f->subtasks) out.records("subtasks", *m_f->subtasks);
    else out.value("subtasks", nullptr);
    out.flag("isBlocked", m_f->isBlocked);
    out.text("blockingReason", m_f->blockingReason);
    out.texts("assigneeUserIds", m_f->assigneeUserIds);
    out.records("assignees", m_f->assignees);
    out.texts("tagIds", m_f->tagIds);
    out.flag("tagIdsKnown", m_f->tagIdsKnown);
    out.object("stateCapabilities", 2, [this](auto &caps) {
        caps.flag("enabled", m_f->stateCapabilitiesEnabled);
        caps.texts("allowed", m_f->allowedStatuses);
    });
    out.flag("sharedWithMe", m_f->sharedWithMe);
    out.text("sharedVia", m_f->sharedVia);
    if (!m_f->lifecycleCapabilities.is_null()) out.value("lifecycleCapabilities", m_f->lifecycleCapabilities);
}
template void TaskItem::writeFields(MapFields &) const;
template void TaskItem::writeFields(TextFields &) const;

Json TaskItem::toJson() const {
    MapFields out(kMapKeys);
    writeFields(out);
    return out.take();
}

// Without enabled capabilities every move is allowed; enabled ones without a list refuse every
// move. A custom status is checked in place of `status`: with ["completed"] allowed, "completed"
// passes alone but fails together with custom status "c1".
bool TaskItem::allows(const QString &status, const std::optional<QString> &customStatusId) const {
    if (!m_f->stateCapabilitiesEnabled) return true;
    if (!m_f->allowedStatuses) return false;
    return m_f->allowedStatuses->contains(customStatusId ? *customStatusId : status);
}

} // namespace zidurez
