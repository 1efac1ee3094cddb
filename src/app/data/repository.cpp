/*
 * Checks task drafts and patches before they are sent, builds request bodies and paths, and reads
 * suggestion lists. The functions keep no state, and the task checks report refused input by
 * throwing. In taskPatchBody() one table of the task's current values does two jobs: its keys say
 * which fields may be patched, and its values fill "expectedFields".
 */
#include "app/data/repository.h"

#include "app/core/errors.h"
#include "app/data/zidurez_exception.h"
#include "app/models/recurrence_rule.h"

#include <QCoreApplication>
#include <QSet>
#include <QUrl>

namespace zidurez {

namespace {

// An absent value becomes JSON null instead of a missing key, so the field can still be patched.
Json repositoryTextOrNull(const std::optional<QString> &value) { return value ? Json(*value) : Json(); }

Json idList(const QStringList &ids) {
    Json out = Json::array();
    for (const QString &id : ids)
        out.push_back(id);
    return out;
}

ZidurezException refusal(const QString &message, int status = 400) {
    return ZidurezException(message, status);
}

// A list of distinct non-empty texts, at most `limit` long when a limit is given.
bool validIdList(const Json &value, std::optional<qsizetype> limit) {
    if (!value.is_array())
        return false;
    if (limit && static_cast<qsizetype>(value.size()) > *limit)
        return false;
    // ["a","b"] and an empty array pass; ["a","a"] and [""] do not.
    QSet<QString> seen;
    for (const Json &element : value) {
        if (!element.is_string())
            return false;
        const QString id = jsonString(element);
        if (id.isEmpty() || seen.contains(id))
            return false;
        seen.insert(id);
    }
    return true;
}

} // namespace

void validateTaskDraft(const TaskDraft &draft) {
    if (draft.title.trimmed().isEmpty())
        throw refusal(QCoreApplication::translate("ZidurezRepository", "The task needs a title."));
    if (draft.status != u"pending" && draft.status != u"in_progress" &&
        draft.status != u"completed")
        throw refusal(QCoreApplication::translate("ZidurezRepository", "Invalid task status."));
}

Json taskPatchBody(const TaskItem &task, const TaskPatch &patch) {
    Json current = Json::object();
    current["title"] = task.title();
    current["description"] = repositoryTextOrNull(task.description());
    current["urgency"] = repositoryTextOrNull(task.urgency());
    // An unknown value leaves its key out, so a patch of that key is refused below. Writing null
    // would claim that the task has no due date.
    if (task.dueDateKnown())
        current["dueDate"] = repositoryTextOrNull(task.dueDate());
    if (task.recurrenceKnown())
        current["recurrence"] = task.recurrence() ? task.recurrence()->toJson() : Json();
    current["timerElapsed"] = task.timerElapsed();
    current["groupId"] = repositoryTextOrNull(task.groupId());
    current["sprintId"] = repositoryTextOrNull(task.sprintId());
    current["isBlocked"] = task.isBlocked();
    current["blockingReason"] = repositoryTextOrNull(task.blockingReason());
    current["assigneeUserIds"] = idList(task.assigneeUserIds());
    if (task.tagIdsKnown())
        current["tagIds"] = idList(task.tagIds());
    if (task.subtasks()) {
        Json list = Json::array();
        for (const Subtask &subtask : *task.subtasks())
            list.push_back(subtask.toJson());
        current["subtasks"] = std::move(list);
    } else {
        // Subtasks that were not loaded still get a key. The patch then passes the key check and
        // reaches the 409 that asks for a reload, not the general 400.
        current["subtasks"] = Json();
    }

    const Json &fields = patch.fields();
    const auto invalidFields = [] {
        return refusal(QCoreApplication::translate("ZidurezRepository", "Invalid task fields."));
    };
    if (fields.empty())
        throw invalidFields();
    // Keys are all checked before the first value, so an unknown field is reported ahead of a bad
    // value.
    for (const auto &[key, value] : fields.items()) {
        (void)value;
        if (!current.contains(key))
            throw invalidFields();
    }
    for (const auto &[key, value] : fields.items()) {
        if (key == "assigneeUserIds") {
            if (!validIdList(value, 100))
                throw refusal(
                    QCoreApplication::translate("ZidurezRepository", "Invalid assignees."));
        } else if (key == "tagIds") {
            if (!validIdList(value, std::nullopt))
                throw refusal(QCoreApplication::translate("ZidurezRepository", "Invalid tags."));
        } else if (key == "recurrence") {
            // null is accepted here, whereas a due date must be a string.
            if (!value.is_null() && !RecurrenceRule::parse(value))
                throw refusal(
                    QCoreApplication::translate("ZidurezRepository", "Invalid recurrence."));
        } else if (key == "dueDate") {
            // Only the type is tested; the text is not parsed as a date.
            if (!value.is_string())
                throw refusal(
                    QCoreApplication::translate("ZidurezRepository", "Pick a valid date."));
        } else if (key == "subtasks") {
            // Loaded means that the list is there and each subtask in it knows its parent. An
            // empty list passes.
            bool loaded = task.subtasks().has_value();
            if (loaded) {
                for (const Subtask &subtask : *task.subtasks())
                    loaded = loaded && subtask.parentTaskId().has_value();
            }
            if (!loaded)
                throw refusal(QCoreApplication::translate(
                                  "ZidurezRepository", "Reload the subtasks before editing them."),
                              409);
        }
    }

    Json body = fields;
    Json expected = Json::object();
    for (const auto &[key, value] : fields.items()) {
        (void)value;
        // With the title "A" and the patch {"title":"B"}, the body is
        // {"title":"B","expectedFields":{"title":"A"}}. The added key cannot overwrite a patched
        // one, because "expectedFields" is not in the table and would have been refused.
        expected[key] = current[key];
    }
    body["expectedFields"] = std::move(expected);
    return body;
}

QString encodeUriComponent(const QString &text) {
    // "/" is encoded as well, so an id such as "a/b c" becomes "a%2Fb%20c" and stays one path
    // segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!~*'()")));
}

QString contactSuggestionsPath(const QString &query, int limit) {
    const int clamped = std::clamp(limit, 1, 20);
    // Spaces are left as they are and then turned into "+". A plus in the query is already "%2B"
    // by then, so the two stay distinct: "a+b c" gives "a%2Bb+c".
    QByteArray encoded = QUrl::toPercentEncoding(query, QByteArrayLiteral(" "));
    encoded.replace(' ', '+');
    return QStringLiteral("/api/contacts/suggestions?q=") + QString::fromLatin1(encoded) +
           QStringLiteral("&limit=") + QString::number(clamped);
}

std::vector<ContactSuggestion> contactSuggestionsFromJson(const Json &value) {
    std::vector<ContactSuggestion> out;
    if (!value.is_array())
        return out;
    for (const Json &element : value) {
        if (!element.is_object())
            continue;
        // One unreadable element costs only itself. An exception of another type still leaves the
        // function.
        try {
            out.push_back(ContactSuggestion::fromJson(element));
        } catch (const FormatError &) {
        }
    }
    return out;
}

QString taskPath(const QString &taskId) {
    return QStringLiteral("/api/tasks/") + encodeUriComponent(taskId);
}

} // namespace zidurez
