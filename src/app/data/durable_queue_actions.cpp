// Server actions in the durable queue: the closed list of writes this client may queue, and the
// sending of one queued action with the settling of its outcome.

#include "app/data/durable_queue.h"

#include "app/core/date_time.h"
#include "app/core/errors.h"
#include "app/data/api_client.h"
#include "app/data/sync_merge.h"
#include "app/data/zidurez_exception.h"
#include "app/models/json_read.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrlQuery>
#include <algorithm>
#include <initializer_list>

namespace zidurez {

namespace {

QString refusedText() { return QStringLiteral("Acción no admitida"); }

// Shared by the allow-list row in matchesOtherRows and by sendAction, which takes success on this
// exact path as proof without comparing the reply. The two must stay the same text: if they
// drifted apart, a queued restore would be judged by _validActionReceipt, match no rule there and
// end as uncertain.
constexpr char kHistoryPath[] = "/api/collaboration/history";

QString needsReviewText() { return QCoreApplication::translate("DurableQueue", "This action needs review."); }

// Carries no status, so actionFailed cannot class it as a definite refusal. It serves three cases:
// a reply that failed its proof, an error that is not a ZidurezException, and an outcome that
// could not be written to the journal.
ZidurezException unconfirmed() {
    return ZidurezException(QCoreApplication::translate("DurableQueue", "Couldn't confirm the action. Refresh and review."),
                            std::nullopt, true, false);
}

// ---- shapes of the allow-list ---------------------------------------------------------------------

// The parts of an action that the rows look at.
struct Shape {
    QString key;
    QString method;
    // Rows that compare rawPath refuse any query without a separate test: "/api/notes?x=1" is
    // simply a different text from "/api/notes". Rows that match on path have to look at hasQuery
    // or onlyParameter themselves.
    QString rawPath;       // as given, query included
    QString path;          // the URI's path part, still percent-encoded
    bool hasQuery = false;
    QList<QPair<QString, QString>> query;
    // The body, the receipt and the account are references, so a Shape is only usable while the
    // arguments of actionAllowed are alive. It must not be stored or handed to a coroutine.
    const Json &body;
    const Json &receipt;   // null when none was given
    const QString &account;
};

// `pattern` is anchored at both ends (with \z: "$" would also take a path followed by a line
// break); "S" stands for one segment.
QRegularExpressionMatch matchPath(const QString &path, const char *pattern) {
    // Each capital S becomes a capture group of its own, so a pattern may not contain a literal
    // capital S, and groups are numbered from left to right together with the written ones.
    // "/api/(groups|sprints)/S/state" on "/api/groups/g1/state" gives "groups" as capture 1 and
    // "g1" as capture 2. An empty segment or one with "%" or "." does not match.
    QString expanded = QString::fromLatin1(pattern);
    expanded.replace(QLatin1String("S"), QLatin1String("([A-Za-z0-9_-]+)"));
    const QRegularExpression re(QLatin1Char('^') + expanded + QLatin1String("\\z"));
    return re.match(path);
}

// These tests take pointers so that the result of field() can go straight in: a null pointer
// stands for an absent key. isText fails on it, while isTextOrNull accepts both the absent key and
// a JSON null.
bool isText(const Json *v) { return v && v->is_string(); }
bool isNonEmptyText(const Json *v) { return isText(v) && !v->get_ref<const std::string &>().empty(); }
bool isTextOrNull(const Json *v) { return !v || v->is_null() || v->is_string(); }
// The unsigned test comes first because an unsigned value above the qint64 range would turn
// negative in the conversion. Zero passes; -1, 2.0 and "2" do not.
bool isCount(const Json *v) { return v && v->is_number_integer() && (v->is_number_unsigned() || v->get<qint64>() >= 0); }
bool textIs(const Json *v, std::initializer_list<const char *> allowed) {
    if (!isText(v)) return false;
    const std::string &s = v->get_ref<const std::string &>();
    for (const char *a : allowed) {
        if (s == a) return true;
    }
    return false;
}

const Json *field(const Json &object, std::string_view key) { return jsonread::find(object, key); }

// Only limits which keys may appear: an empty object passes, and callers test required keys
// separately. The value has to be an object, because key() throws when iterating an array;
// actionAllowed checks that for the body, and advancedPermissionsBody for each decision.
bool keysWithin(const Json &body, std::initializer_list<const char *> allowed) {
    for (auto it = body.begin(); it != body.end(); ++it) {
        bool known = false;
        for (const char *a : allowed) known = known || it.key() == a;
        if (!known) return false;
    }
    return true;
}

// Equal size plus the presence of each listed key proves the two sets equal, which holds only as
// long as the list names no key twice. Callers also rely on it before they use body["..."]: on a
// const Json that operator requires the key to exist.
bool exactlyKeys(const Json &body, std::initializer_list<const char *> keys) {
    if (body.size() != keys.size()) return false;
    for (const char *k : keys) {
        if (!body.contains(k)) return false;
    }
    return true;
}

// The query has exactly one parameter, with this name.
std::optional<QString> onlyParameter(const Shape &a, const char *name) {
    // A second parameter makes the match fail, even one with the same name. The value comes back
    // decoded and may be empty: "?expectedUpdatedAt=" yields an empty text, not an absent one, so
    // a caller that needs a certain form has to check it, as the "moveTo" row does.
    if (!a.hasQuery || a.query.size() != 1 || a.query.front().first != QLatin1String(name)) return std::nullopt;
    return a.query.front().second;
}

// "expectedUpdatedAt" stands in all three lists because it travels in the body beside the real
// fields. collectionProof skips it again when it compares the reply, so a field added here must
// also be one the server echoes, or the write will not be proven.
const char *const kGroupFields[] = {"title", "description", "color", "columnIndex", "positionInColumn", "dueDate",
                                    "archived", "archivedAt", "archiveStatus", "status", "completed", "completedAt",
                                    "focusSubcategoriesEnabled", "expectedUpdatedAt"};
const char *const kSprintFields[] = {"id", "groupId", "name", "icon", "expectedUpdatedAt"};
const char *const kDocumentFields[] = {"title", "status", "customStatusId", "urgency", "isFavorite",
                                       "skipWorkflowCheck", "isBlocked", "blockingReason", "tagIds",
                                       "linkedTaskIds", "linkedGroupIds", "expectedUpdatedAt"};

// Every key of the body is a field of the collection ("groups", "sprints" or "documents").
bool collectionFields(const QString &collection, const Json &body) {
    // A generic lambda, because the three arrays differ in length and so in type. The comparison
    // is between std::string and const char *, so it goes by text and not by address.
    auto within = [&](const auto &fields) {
        for (auto it = body.begin(); it != body.end(); ++it) {
            if (std::find(std::begin(fields), std::end(fields), it.key()) == std::end(fields)) return false;
        }
        return true;
    };
    if (collection == QLatin1String("groups")) return within(kGroupFields);
    if (collection == QLatin1String("sprints")) return within(kSprintFields);
    // Any collection name other than the first two is treated as "documents". The callers pass a
    // name captured from a pattern that admits just these three.
    return within(kDocumentFields);
}

// The prefix of an action key that names one object of the collection.
QString keyPrefix(const QString &collection) {
    // Gives "sprint:" for everything that is not "groups", so documents have to be excluded before
    // the call, as the web-state row does.
    return collection == QLatin1String("groups") ? QStringLiteral("group:") : QStringLiteral("sprint:");
}

// Only asks that an owner is named; whether the reply belongs to that owner is tested after
// sending, for example in stateProof. receiptOwnerIsAccount is the stricter form, for rows where
// the signed-in account itself must be the owner.
bool receiptOwner(const Shape &a) { return isText(field(a.receipt, "ownerId")); }
bool receiptOwnerIsAccount(const Shape &a) {
    const Json *owner = field(a.receipt, "ownerId");
    return isText(owner) && toQString(owner->get<std::string>()) == a.account;
}
bool receiptTask(const Shape &a, const QString &taskId) {
    const Json *task = field(a.receipt, "taskId");
    return isText(task) && toQString(task->get<std::string>()) == taskId;
}

bool stateBody(const Json &body, std::initializer_list<const char *> keys) {
    // The status is required and limited to three values; "customStatusId" may be absent, null or
    // text. Values under the other allowed keys are not looked at here, which is why the
    // ".../state" row tests "expectedUpdatedAt" on its own.
    return keysWithin(body, keys) && textIs(field(body, "status"), {"pending", "in_progress", "completed"})
           && isTextOrNull(field(body, "customStatusId"));
}

bool flashcardAction(const Shape &a) {
    if (a.method != QLatin1String("POST") || a.rawPath != QLatin1String("/api/flashcards")) return false;
    const Json *action = field(a.body, "action");
    if (!textIs(action, {"review", "create-deck", "update-deck", "set-deck-hidden", "create-cards", "update-card",
                         "delete-card", "delete-deck", "reorder"})) {
        return false;
    }
    // textIs has already shown that `action` is present and a string, so the dereference is valid.
    // A review must be queued under its card's id: {"action": "review", "cardId": "c1"} needs the
    // key "c1". The other flashcard actions are accepted under any key.
    if (action->get_ref<const std::string &>() != "review") return true;
    const Json *card = field(a.body, "cardId");
    return isText(card) && toQString(card->get<std::string>()) == a.key;
}

// Turning a group's advanced permissions on, or back to simple sharing with a decision per member.
bool advancedPermissionsBody(const Json &body) {
    const Json *action = field(body, "action");
    // With "action" known to be present, a size of 1 means that nothing else is sent along with
    // "enable".
    if (textIs(action, {"enable"})) return body.size() == 1;
    if (!textIs(action, {"simple"}) || !exactlyKeys(body, {"action", "confirm", "decisions"})) return false;
    // exactlyKeys above guarantees both keys, which the const operator[] needs. Comparing with
    // Json(true) admits only the boolean: 1 or "true" is refused.
    if (body["confirm"] != Json(true) || !body["decisions"].is_array()) return false;
    for (const Json &decision : body["decisions"]) {
        if (!decision.is_object() || !keysWithin(decision, {"key", "keep", "role"})) return false;
        // Each decision needs a text "key" and a boolean "keep". "role" may be left out, but once
        // present it has to be text, so a null role is refused.
        if (!isText(field(decision, "key")) || !field(decision, "keep") || !decision["keep"].is_boolean()) return false;
        if (decision.contains("role") && !decision["role"].is_string()) return false;
    }
    return true;
}

// sendAction sends no body with a DELETE, so anything placed in one would be lost without notice.
// The DELETE rows therefore ask for an empty object and take their parameters from the query.
bool emptyBody(const Shape &a) { return a.body.empty(); }

// Rows for one object of a collection, its state and its order (PUT, DELETE, POST .../state ...).
bool matchesCollectionRows(const Shape &a) {
    const QString &m = a.method;
    if (m == QLatin1String("POST") && !a.hasQuery) {
        if (const auto c = matchPath(a.path, "/api/(groups|sprints|documents)"); c.hasMatch()) {
            // A row that does not fit falls through to the next one instead of refusing the
            // action, because several rows may share a method and path. An empty body is refused
            // for a creation, although collectionFields would accept it.
            if (!a.body.empty() && collectionFields(c.captured(1), a.body)) return true;
        }
        if (const auto c = matchPath(a.path, "/api/(groups|sprints)/S/state"); c.hasMatch()) {
            if (stateBody(a.body, {"status", "customStatusId", "expectedUpdatedAt"})
                && isText(field(a.body, "expectedUpdatedAt")) && receiptOwner(a)) {
                return true;
            }
        }
        if (const auto c = matchPath(a.path, "/api/groups/S/advanced-permissions"); c.hasMatch()) {
            if (a.key == QLatin1String("group-advanced:") + c.captured(1) && advancedPermissionsBody(a.body)) return true;
        }
    }
    // Matched once for both PUT and DELETE. The pattern is anchored, so "/api/groups/g1/state"
    // does not match here.
    const auto one = matchPath(a.path, "/api/(groups|sprints|documents)/S");
    if (m == QLatin1String("PUT") && !a.hasQuery && one.hasMatch()) {
        const QString collection = one.captured(1);
        const QString id = one.captured(2);
        // The first of three ways to PUT an object: ordinary fields together with the
        // "expectedUpdatedAt" they were based on. The two rows below do without that stamp and ask
        // for a matching key and an owner in the receipt instead.
        if (collectionFields(collection, a.body) && isText(field(a.body, "expectedUpdatedAt"))) return true;
        if (collection != QLatin1String("documents") && a.key == keyPrefix(collection) + id
            && stateBody(a.body, {"status", "customStatusId", "completed", "completedAt"})
            && field(a.receipt, "webState") && a.receipt["webState"] == Json(true) && receiptOwner(a)) {
            return true;
        }
        // "order" is not among kSprintFields, so a sprint's position can only pass here, alone in
        // its body: key "sprint-order:s1" with {"order": 3}.
        if (collection == QLatin1String("sprints") && a.key == QLatin1String("sprint-order:") + id
            && exactlyKeys(a.body, {"order"}) && isCount(field(a.body, "order")) && receiptOwnerIsAccount(a)) {
            return true;
        }
    }
    if (m == QLatin1String("DELETE") && one.hasMatch() && emptyBody(a) && onlyParameter(a, "expectedUpdatedAt")) {
        return true;
    }
    return false;
}

bool matchesNoteRows(const Shape &a) {
    if (!a.key.startsWith(QLatin1String("notes:"))) return false;
    if (a.method == QLatin1String("POST") && a.rawPath == QLatin1String("/api/notes")) {
        // The owner named in the receipt is needed later: noteCreationProof compares it with the
        // "ownerId" of the reply, and a creation without it could never be proven.
        return keysWithin(a.body, {"resourceType", "resourceId", "content", "replyToNoteId", "contentHtml"})
               && isText(field(a.body, "resourceType")) && isText(field(a.body, "resourceId"))
               && isText(field(a.body, "content"))
               && (!a.body.contains("replyToNoteId") || a.body["replyToNoteId"].is_string())
               && (!a.body.contains("contentHtml") || a.body["contentHtml"].is_string()) && receiptOwner(a);
    }
    // Common to PATCH and DELETE, which differ in where the stamp goes: PATCH may carry
    // "expectedUpdatedAt" in its body, absent or null included, while DELETE needs it as the only
    // query parameter.
    if (!matchPath(a.path, "/api/notes/S").hasMatch()) return false;
    if (a.method == QLatin1String("PATCH") && !a.hasQuery) {
        return keysWithin(a.body, {"content", "contentHtml", "expectedUpdatedAt"}) && isText(field(a.body, "content"))
               && (!a.body.contains("contentHtml") || a.body["contentHtml"].is_string())
               && isTextOrNull(field(a.body, "expectedUpdatedAt"));
    }
    return a.method == QLatin1String("DELETE") && emptyBody(a) && onlyParameter(a, "expectedUpdatedAt");
}

bool matchesTaskRows(const Shape &a) {
    if (a.hasQuery) return false;
    if (const auto c = matchPath(a.path, "/api/tasks/S/schedule"); c.hasMatch() && a.method == QLatin1String("PUT")) {
        const QString taskId = c.captured(1);
        // What is demanded of the receipt is what later steps read: scheduleProof compares
        // "ownerId", and settleActionStep copies "taskId" and "formDraft" into the "schedule-ack"
        // record. The five body keys must all be there, and the duration has to be an integer.
        return a.key == QLatin1String("schedule:") + taskId
               && exactlyKeys(a.body, {"dueDate", "dueTime", "dueTimeZone", "calendarDurationMinutes", "expectedUpdatedAt"})
               && isText(field(a.body, "dueDate")) && isText(field(a.body, "dueTime"))
               && isText(field(a.body, "dueTimeZone")) && a.body["calendarDurationMinutes"].is_number_integer()
               && isText(field(a.body, "expectedUpdatedAt")) && receiptOwner(a) && receiptTask(a, taskId)
               && field(a.receipt, "formDraft") && a.receipt["formDraft"].is_object();
    }
    if (const auto c = matchPath(a.path, "/api/tasks/S/lifecycle"); c.hasMatch() && a.method == QLatin1String("POST")) {
        const QString taskId = c.captured(1);
        // May be a null pointer until textIs below has accepted it; the early return is what makes
        // the dereference further down valid.
        const Json *action = field(a.body, "action");
        if (a.key != QLatin1String("lifecycle:") + taskId || !keysWithin(a.body, {"action", "expectedUpdatedAt", "confirmed"})
            || !textIs(action, {"trash", "restore", "delete"}) || !isText(field(a.body, "expectedUpdatedAt"))) {
            return false;
        }
        // A permanent delete carries the user's confirmation; nothing else may carry one.
        const bool confirmedOk = action->get_ref<const std::string &>() == "delete"
                                     ? a.body.contains("confirmed") && a.body["confirmed"] == Json(true)
                                     : !a.body.contains("confirmed");
        // For trash and restore the mere presence of "confirmed" refuses the action, even with the
        // value false. For a delete only the boolean true will do.
        return confirmedOk && receiptOwner(a) && receiptTask(a, taskId);
    }
    return false;
}

bool matchesCanvasRows(const Shape &a) {
    if (const auto c = matchPath(a.path, "/api/columns/([0-9]{1,6})"); c.hasMatch()) {
        const qint64 column = c.captured(1).toLongLong();
        // The key is built from the number and not from the text of the path, so
        // "/api/columns/007" belongs to "column:7" and writes to one column share one key. Six
        // digits at most in the pattern keep the conversion within range.
        if (a.key != QStringLiteral("column:%1").arg(column)) return false;
        if (!receiptOwnerIsAccount(a) || !field(a.receipt, "expected") || !a.receipt["expected"].is_object()) return false;
        if (a.method == QLatin1String("PUT") && !a.hasQuery) {
            if (a.body.empty() || !keysWithin(a.body, {"title", "description"})) return false;
            for (const Json &value : a.body) {
                if (!value.is_string()) return false;
            }
            return true;
        }
        if (a.method == QLatin1String("DELETE") && emptyBody(a)) {
            // Deleting a column has to say where its contents go. At most 18 digits always fit a
            // qint64, and comparing numbers instead of texts means that "05" is recognised as
            // column 5 itself and refused.
            const std::optional<QString> moveTo = onlyParameter(a, "moveTo");
            static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}\\z"));
            return moveTo && digits.match(*moveTo).hasMatch() && moveTo->toLongLong() != column;
        }
        return false;
    }
    // Holds for both reorder rows below: PUT, no query, and the signed-in account as owner.
    if (a.method != QLatin1String("PUT") || a.hasQuery || !receiptOwnerIsAccount(a)) return false;
    if (a.rawPath == QLatin1String("/api/groups/reorder-columns")) {
        if (a.key != QLatin1String("groups:reorder") || !exactlyKeys(a.body, {"groups"})) return false;
        const Json &groups = a.body["groups"];
        if (!groups.is_array() || groups.empty()) return false;
        for (const Json &g : groups) {
            // Exactly the three values that _validReorderReply looks for in the reply, so a group
            // sent with more or less could not be fully confirmed. An empty list of groups is
            // refused above, whereas the task order below accepts an empty "taskIds".
            if (!g.is_object() || !exactlyKeys(g, {"id", "columnIndex", "positionInColumn"}) || !isText(field(g, "id"))
                || !isCount(field(g, "columnIndex")) || !isCount(field(g, "positionInColumn"))) {
                return false;
            }
        }
        return true;
    }
    if (const auto c = matchPath(a.path, "/api/groups/S/reorder"); c.hasMatch()) {
        if (a.key != QLatin1String("group-order:") + c.captured(1) || !exactlyKeys(a.body, {"taskIds"})) return false;
        if (!a.body["taskIds"].is_array()) return false;
        for (const Json &id : a.body["taskIds"]) {
            if (!isNonEmptyText(&id)) return false;
        }
        return true;
    }
    return false;
}

bool matchesShareRows(const Shape &a) {
    if (a.hasQuery) return false;
    if (a.method == QLatin1String("POST") && a.path == QLatin1String("/api/shares")) {
        const bool group = textIs(field(a.body, "resourceType"), {"group"});
        auto flag = [&](const char *key) {
            // The two "own tasks only" flags belong to group shares: there they may be absent,
            // null or boolean. For a task, document or sprint the key must be absent, so even a
            // null refuses the action.
            const Json *v = field(a.body, key);
            return !v || (group && (v->is_null() || v->is_boolean()));
        };
        return a.key == QLatin1String("share:create")
               && keysWithin(a.body, {"granteeEmail", "resourceType", "resourceId", "role", "viewOwnTasksOnly",
                                      "editOwnTasksOnly"})
               && isText(field(a.body, "granteeEmail"))
               && textIs(field(a.body, "resourceType"), {"task", "document", "group", "sprint"})
               && isText(field(a.body, "resourceId"))
               && textIs(field(a.body, "role"), {"viewer", "commenter", "editor", "admin"}) && flag("viewOwnTasksOnly")
               && flag("editOwnTasksOnly");
    }
    if (const auto c = matchPath(a.path, "/api/shares/S"); c.hasMatch()) {
        if (a.key != QLatin1String("share:") + c.captured(1)) return false;
        if (a.method == QLatin1String("PUT")) {
            // Values are not checked at this point; shareProof later requires the reply to show
            // each sent value unchanged.
            return !a.body.empty() && keysWithin(a.body, {"role", "viewOwnTasksOnly", "editOwnTasksOnly"});
        }
        return a.method == QLatin1String("DELETE") && emptyBody(a);
    }
    if (const auto c = matchPath(a.path, "/api/shares/S/respond"); c.hasMatch() && a.method == QLatin1String("POST")) {
        return a.key == QLatin1String("share:") + c.captured(1) && exactlyKeys(a.body, {"decision"})
               && textIs(field(a.body, "decision"), {"accept", "decline"});
    }
    return false;
}

bool matchesOtherRows(const Shape &a) {
    if (a.method == QLatin1String("POST") && a.rawPath == QLatin1String("/api/workflow/native")) {
        // The "items" in the receipt are the list the caller expects after the change.
        // _validActionReceipt compares the reply's items with them, since the body only describes
        // the step ("add", "move" and so on).
        if (a.key == QLatin1String("workflow") && isText(field(a.body, "token"))
            && textIs(field(a.body, "action"), {"add", "remove", "move", "clear"}) && field(a.receipt, "items")
            && a.receipt["items"].is_array()) {
            return true;
        }
    }
    if (a.method == QLatin1String("POST") && a.rawPath == QLatin1String("/api/tags")) {
        // The task id in the receipt is not sent to the server. settleActionStep writes it into
        // the "created-tag" record, by which createdTagReceipts finds the tag for its task.
        if (a.key == QLatin1String("create-tag") && exactlyKeys(a.body, {"name", "color"})
            && isNonEmptyText(field(a.body, "name")) && isNonEmptyText(field(a.body, "color"))
            && receiptOwnerIsAccount(a) && isNonEmptyText(field(a.receipt, "taskId"))) {
            return true;
        }
    }
    if (const auto c = matchPath(a.path, "/api/groups/S/configuration");
        c.hasMatch() && a.method == QLatin1String("PUT") && !a.hasQuery) {
        // The integer revision is required because the proof is arithmetic: the reply must show
        // the expected revision plus one.
        if (a.key == QLatin1String("group-config:") + c.captured(1)
            && exactlyKeys(a.body, {"expectedRevision", "credits", "defaults", "roles", "members", "statusEnabled",
                                    "statusMode"})
            && a.body["expectedRevision"].is_number_integer()) {
            return true;
        }
    }
    if (a.method == QLatin1String("POST") && a.rawPath == QLatin1String(kHistoryPath)) {
        // Bringing back an earlier version of a task's or document's content.
        const Json *type = field(a.body, "type");
        const Json *id = field(a.body, "id");
        // The order of the tests matters: `type` and `id` are dereferenced only after textIs and
        // isText have accepted them. The id must be one plain segment, so it can contain no ":"
        // and the key, such as "history:task:t1", splits in only one way.
        if (exactlyKeys(a.body, {"type", "id", "versionKey", "expectedUpdatedAt"}) && textIs(type, {"task", "document"})
            && isText(id) && matchPath(toQString(id->get<std::string>()), "S").hasMatch()
            && isNonEmptyText(field(a.body, "versionKey")) && isText(field(a.body, "expectedUpdatedAt"))
            && a.key == QStringLiteral("history:%1:%2").arg(toQString(type->get<std::string>()),
                                                              toQString(id->get<std::string>()))) {
            return true;
        }
    }
    // The last resort of every POST: a task creation, or a flashcard write.
    if (a.method == QLatin1String("POST") && a.rawPath == QLatin1String("/api/tasks") && a.key == QLatin1String("create-task")) {
        return true;
    }
    return flashcardAction(a);
}

} // namespace

namespace {

// The path part of a stored or given path, without its query.
QString pathPart(const QString &path) {
    // Stored DELETE paths still carry their query, which the anchored patterns would reject:
    // "/api/notes/n1?expectedUpdatedAt=..." has to be cut to "/api/notes/n1" before it is matched.
    const qsizetype query = path.indexOf(QLatin1Char('?'));
    return query < 0 ? path : path.left(query);
}

// A registration is recognised by its base and not by its path or key; a null "focusGroupId"
// counts as none. claimActionStep, settleActionStep and actionFailed all treat these actions
// specially, so the test must give the same answer throughout an action's life.
bool isFocusTime(const PendingOperation &op) {
    const Json *group = field(op.base(), "focusGroupId");
    return op.isAction() && group && !group->is_null();
}

QString methodOf(const PendingOperation &op) {
    const Json *method = field(op.base(), "method");
    return isText(method) ? toQString(method->get<std::string>()) : QStringLiteral("POST");
}

// An operation without a path gives an empty text, which matches none of the path rules.
QString pathOf(const PendingOperation &op) {
    const Json *path = field(op.base(), "path");
    return isText(path) ? toQString(path->get<std::string>()) : QString();
}

} // namespace

bool DurableQueue::actionAllowed(const QString &key, const QString &path, const Json &body,
                                 const ActionOptions &options) const {
    static const QStringList methods{QStringLiteral("POST"), QStringLiteral("PUT"), QStringLiteral("PATCH"),
                                     QStringLiteral("DELETE")};
    // The object test has to come before the rows, because their helpers iterate the body by key.
    if (!methods.contains(options.method) || !body.is_object()) return false;
    if ((options.receipt && !options.receipt->is_object()) || (options.meta && !options.meta->is_object())) return false;
    // An absolute path under "/api/" with an optional query. Ids are matched as written, so an
    // encoded or foreign character in a path matches no row.
    if (!path.startsWith(QLatin1String("/api/")) || path.contains(QLatin1Char('#'))) return false;
    const qsizetype queryAt = path.indexOf(QLatin1Char('?'));
    // Has to live as long as `a`, which holds a reference to it. Being null, it makes the owner
    // and task tests on the receipt fail when the caller gave none.
    const Json noReceipt;
    Shape a{key,
            options.method,
            path,
            pathPart(path),
            queryAt >= 0,
            queryAt >= 0 ? QUrlQuery(path.mid(queryAt + 1)).queryItems(QUrl::FullyDecoded)
                         : QList<QPair<QString, QString>>(),
            body,
            options.receipt ? *options.receipt : noReceipt,
            m_scope.userId};
    // The rows only read, so their order does not affect the result. A new row needs a matching
    // rule in _validActionReceipt: without one the reply falls through to flashcardProof, fails
    // there, and an action the server did apply ends as uncertain.
    return matchesCollectionRows(a) || matchesNoteRows(a) || matchesTaskRows(a) || matchesCanvasRows(a)
           || matchesShareRows(a) || matchesOtherRows(a);
}

QCoro::Task<QString> DurableQueue::enqueueAction(QString key, QString path, Json body, ActionOptions options) {
    // Refused before anything is stored: a refusal marks a fault of the calling code.
    if (!actionAllowed(key, path, body, options)) throw ArgumentError(refusedText());
    // These names are the stored form of an action: pathOf and methodOf read "path" and "method"
    // back when it is sent, and the proofs read "receipt". The key becomes the operation's
    // resource id and the body its patch. Renaming one would strand actions already in a journal.
    Json base = Json::object();
    base["path"] = path;
    base["method"] = options.method;
    if (options.receipt) base["receipt"] = *options.receipt;
    if (options.meta) base["meta"] = *options.meta;
    return _enqueue(PendingKind::action, std::move(key), std::move(body), std::move(base));
}

// ---- receipt rules ------------------------------------------------------------------------------------

namespace {

// The same JSON value; numbers compare by value.
bool same(const Json &a, const Json &b) { return a == b; }

// Returns a copy, and null for an absent key. With same() this means that a field absent on one
// side equals a null on the other, and that two absent fields are equal; a rule that needs a real
// value must test for it as well.
Json valueAt(const Json &object, std::string_view key) { return DurableQueue::fieldValue(object, key); }

bool textEquals(const Json &value, const QString &text) {
    return value.is_string() && toQString(value.get<std::string>()) == text;
}

std::optional<DateTime> instantOf(const Json &value) {
    if (!value.is_string()) return std::nullopt;
    return DateTime::tryParse(toQString(value.get<std::string>()));
}

// An ISO 8601 date and time with a zone designator; with `zulu`, written with "Z".
bool utcStamp(const Json &value, bool zulu) {
    // With `zulu`, a stamp ending in "+00:00" is refused although it names the same instant.
    // back() is reached only after the text has parsed as a date.
    const std::optional<DateTime> at = instantOf(value);
    if (!at || !at->isUtc()) return false;
    return !zulu || value.get_ref<const std::string &>().back() == 'Z';
}

// The reply's instant is not before the one the action was based on (which must parse).
bool notEarlier(const Json &replyValue, const Json &patch) {
    const std::optional<DateTime> reply = instantOf(replyValue);
    const std::optional<DateTime> based = instantOf(valueAt(patch, "expectedUpdatedAt"));
    // Equal instants pass. If either stamp is absent or does not parse, the answer is false, so an
    // action queued without a usable "expectedUpdatedAt" cannot be proven by this test.
    return reply && based && !reply->isBefore(*based);
}

bool confirmed(const Json &reply, const Json &expected, std::initializer_list<const char *> keys) {
    for (const char *key : keys) {
        if (!taskFieldConfirmed(key, valueAt(reply, key), valueAt(expected, key))) return false;
    }
    return true;
}

bool trueAt(const Json &object, const char *key) { return valueAt(object, key) == Json(true); }
bool nullOrAbsent(const Json &object, const char *key) { return valueAt(object, key).is_null(); }

bool lifecycleProof(const Json &reply, const Json &patch, const QString &taskId) {
    const Json action = valueAt(patch, "action");
    // The two kinds of reply differ in shape: a permanent delete answers with "deleted" and "id"
    // at the top level, while trash and restore answer with the task itself under "task".
    if (action == Json("delete")) return trueAt(reply, "deleted") && textEquals(valueAt(reply, "id"), taskId);
    const Json task = valueAt(reply, "task");
    if (!task.is_object() || !textEquals(valueAt(task, "id"), taskId)) return false;
    // A restore needs the task out of the trash; a trash needs it in.
    return (valueAt(task, "status") == Json("trash")) == (action == Json("trash"));
}

bool groupOrderProof(const Json &reply, const Json &patch, const QString &groupId) {
    const Json got = valueAt(reply, "taskIds");
    const Json sent = valueAt(patch, "taskIds");
    if (!textEquals(valueAt(reply, "id"), groupId) || !got.is_array() || !sent.is_array()) return false;
    // Equal sizes keep both indexes in range below. The order is what was saved, so it is compared
    // place by place: [a, b] sent and [b, a] returned is no proof.
    if (got.size() != sent.size()) return false;
    for (size_t i = 0; i < got.size(); ++i) {
        if (!same(got[i], sent[i])) return false;
    }
    return true;
}

bool columnProof(const Json &reply, const Json &patch, const QString &method, qint64 column, const QString &account) {
    if (method == QLatin1String("DELETE")) return trueAt(reply, "deleted");
    const Json index = valueAt(reply, "index");
    // The column number comes from the path, so a reply about another column fails even when its
    // texts match. An absent "userId" is accepted afterwards, but one that names a different
    // account is not.
    if (!index.is_number() || !same(index, Json(column))) return false;
    const Json user = valueAt(reply, "userId");
    if (!user.is_null() && !textEquals(user, account)) return false;
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        const Json got = valueAt(reply, it.key());
        if (it.value() == Json("")) {
            // Clearing a field: the server may answer with nothing at all.
            if (!got.is_null() && got != Json("")) return false;
        } else if (!same(got, it.value())) {
            return false;
        }
    }
    return true;
}

bool webStateProof(const Json &reply, const Json &patch, const Json &receipt, bool group, const QString &id) {
    if (!textEquals(valueAt(reply, "id"), id)) return false;
    if (!same(valueAt(reply, "status"), valueAt(patch, "status"))) return false;
    if (!same(valueAt(reply, "customStatusId"), valueAt(patch, "customStatusId"))) return false;
    const Json user = valueAt(reply, "userId");
    if (!user.is_null() && !same(user, valueAt(receipt, "ownerId"))) return false;
    // For a group the reply's "completed" has to agree with the status that was sent: true for
    // "completed", false for "pending" or "in_progress", and an absent value fails. For a sprint
    // the status fields checked above are enough.
    return !group || valueAt(reply, "completed") == Json(valueAt(patch, "status") == Json("completed"));
}

bool collectionProof(const Json &reply, const Json &patch, const QString &method, const QString &collection,
                     const QString &id, const QString &account) {
    if (method == QLatin1String("DELETE")) return trueAt(reply, "deleted");
    const Json replyId = valueAt(reply, "id");
    if (!replyId.is_string() || replyId.get_ref<const std::string &>().empty()) return false;
    const bool post = method == QLatin1String("POST");
    // A creation has no id in its path, so any non-empty id will do, unless the client chose one
    // in the body; then the reply must return that one.
    if (!post && !textEquals(replyId, id)) return false;
    if (post && patch.contains("id") && !same(replyId, patch["id"])) return false;
    // The owner is compared only for new groups and documents; a sprint's reply is not tested for
    // "userId".
    if (post && collection != QLatin1String("sprints") && !textEquals(valueAt(reply, "userId"), account)) return false;
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        if (it.key() == "expectedUpdatedAt") continue;
        // The reply must contain each sent key, even one sent as null; this is stricter than
        // same() with valueAt, where an absent key equals null. "expectedUpdatedAt" is skipped
        // because it is a condition of the write and not a stored field.
        if (!reply.contains(it.key()) || !taskFieldConfirmed(it.key(), reply[it.key()], it.value())) return false;
    }
    return true;
}

bool stateProof(const Json &reply, const Json &patch, const Json &receipt, bool group, const QString &id) {
    const Json owner = valueAt(receipt, "ownerId");
    if (!receipt.is_object() || !owner.is_string() || !same(valueAt(reply, "userId"), owner)) return false;
    if (!textEquals(valueAt(reply, "id"), id)) return false;
    if (!same(valueAt(reply, "status"), valueAt(patch, "status"))) return false;
    if (!same(valueAt(reply, "customStatusId"), valueAt(patch, "customStatusId"))) return false;
    // Besides showing the right status, the reply must not be older than the row the change was
    // based on. Otherwise a stale row that happened to have that status would pass as proof.
    if (!utcStamp(valueAt(reply, "updatedAt"), true) || !notEarlier(valueAt(reply, "updatedAt"), patch)) return false;
    const bool completed = valueAt(patch, "status") == Json("completed");
    if (group && valueAt(reply, "completed") != Json(completed)) return false;
    // Sending "completed" needs a completion time written with "Z"; sending "pending" or
    // "in_progress" needs "completedAt" to be null or absent.
    return completed ? utcStamp(valueAt(reply, "completedAt"), true) : nullOrAbsent(reply, "completedAt");
}

bool noteCreationProof(const Json &reply, const Json &patch, const Json &receipt, const QString &account) {
    const Json owner = valueAt(receipt, "ownerId");
    if (!owner.is_string() || !same(valueAt(reply, "ownerId"), owner)) return false;
    const Json id = valueAt(reply, "id");
    if (!id.is_string() || id.get_ref<const std::string &>().empty()) return false;
    if (!textEquals(valueAt(reply, "authorUserId"), account)) return false;
    if (!same(valueAt(reply, "resourceType"), valueAt(patch, "resourceType"))) return false;
    if (!same(valueAt(reply, "resourceId"), valueAt(patch, "resourceId"))) return false;
    // For a reply to a note it is enough that "parentNoteId" is a text; it is not compared with
    // the "replyToNoteId" that was sent.
    if (!valueAt(patch, "replyToNoteId").is_null() && !valueAt(reply, "parentNoteId").is_string()) return false;
    const Json origin = valueAt(reply, "creationOrigin");
    return origin.is_object() && valueAt(origin, "kind") == Json("human");
}

bool scheduleProof(const Json &reply, const Json &patch, const Json &receipt, const QString &taskId) {
    if (!receipt.is_object() || !textEquals(valueAt(reply, "id"), taskId)) return false;
    // The null test is needed because two absent owners would compare as equal.
    if (!same(valueAt(reply, "userId"), valueAt(receipt, "ownerId")) || valueAt(receipt, "ownerId").is_null()) return false;
    const Json updated = valueAt(reply, "updatedAt");
    // Unlike stateProof, a zero offset written without "Z" is accepted here. The four schedule
    // fields go through taskFieldConfirmed instead of plain equality.
    return utcStamp(updated, false) && notEarlier(updated, patch)
           && confirmed(reply, patch, {"dueDate", "dueTime", "dueTimeZone", "calendarDurationMinutes"});
}

bool shareProof(const Json &reply, const Json &patch, const QString &method, const QString &shareId, bool respond) {
    if (method == QLatin1String("DELETE")) return trueAt(reply, "revoked");
    // An empty shareId means that the path was "/api/shares", a creation. Otherwise the answer to
    // an invitation is judged by the resulting status: "accept" must give "active", and any other
    // decision "declined".
    if (!shareId.isEmpty() && respond) {
        const char *status = valueAt(patch, "decision") == Json("accept") ? "active" : "declined";
        return textEquals(valueAt(reply, "id"), shareId) && valueAt(reply, "status") == Json(status);
    }
    if (!shareId.isEmpty()) {
        if (!textEquals(valueAt(reply, "id"), shareId)) return false;
        for (auto it = patch.begin(); it != patch.end(); ++it) {
            if (!same(valueAt(reply, it.key()), it.value())) return false;
        }
        return true;
    }
    const Json id = valueAt(reply, "id");
    if (!id.is_string() || id.get_ref<const std::string &>().empty()) return false;
    // The server keeps addresses in lower case; what was typed may have capitals and blanks.
    const Json email = valueAt(reply, "granteeEmail");
    const Json sent = valueAt(patch, "granteeEmail");
    if (!email.is_string() || !sent.is_string()) return false;
    if (toQString(email.get<std::string>()).toLower()
        != toQString(sent.get<std::string>()).trimmed().toLower()) {
        return false;
    }
    return same(valueAt(reply, "resourceType"), valueAt(patch, "resourceType"))
           && same(valueAt(reply, "resourceId"), valueAt(patch, "resourceId"))
           && same(valueAt(reply, "role"), valueAt(patch, "role"));
}

bool isRevision(const Json &value) { return value.is_number_integer(); }

bool flashcardProof(const Json &reply, const Json &patch) {
    const Json action = valueAt(patch, "action");
    if (!action.is_string()) return false;
    const std::string &a = action.get_ref<const std::string &>();
    // The keys are given apart because the names differ between reply and request: a deck's own id
    // comes back as "id" but was sent as "deckId".
    auto eq = [&](const char *replyKey, const char *patchKey) {
        return same(valueAt(reply, replyKey), valueAt(patch, patchKey));
    };
    if (a == "review") return eq("cardId", "cardId") && eq("grade", "grade") && valueAt(reply, "dueAt").is_string();
    if (a == "create-deck") {
        return valueAt(reply, "id").is_string() && eq("groupId", "groupId") && isRevision(valueAt(reply, "revision"));
    }
    if (a == "update-deck") return eq("id", "deckId") && isRevision(valueAt(reply, "revision"));
    if (a == "set-deck-hidden") return eq("deckId", "deckId") && eq("hidden", "hidden");
    if (a == "create-cards") {
        const Json created = valueAt(reply, "created");
        const Json cards = valueAt(patch, "cards");
        const Json count = valueAt(reply, "count");
        if (!valueAt(reply, "deckId").is_string() || !created.is_array() || !cards.is_array()) return false;
        // Three cards sent must give a count of 3 and three created entries; a partial creation is
        // not taken as proof.
        if (!count.is_number_integer() || count != Json(cards.size()) || created.size() != cards.size()) return false;
        return std::all_of(created.begin(), created.end(),
                           [](const Json &c) { return c.is_object() && valueAt(c, "id").is_string(); });
    }
    if (a == "update-card") return eq("id", "cardId") && isRevision(valueAt(reply, "revision"));
    if (a == "delete-card") return eq("id", "cardId") && trueAt(reply, "deleted");
    if (a == "delete-deck") return eq("id", "deckId") && trueAt(reply, "deleted");
    if (a == "reorder") {
        return eq("deckId", "deckId") && isRevision(valueAt(reply, "revision")) && valueAt(reply, "cardIds").is_array();
    }
    // _validActionReceipt ends with this function for every path without a rule of its own, so
    // false is also the answer for a reply nobody knows how to judge.
    return false;
}

} // namespace

bool DurableQueue::_sameNoteBody(const Json &reply, const Json &sent) {
    const Json html = valueAt(sent, "contentHtml");
    // Without HTML the plain text has to come back exactly as sent. With HTML, a non-empty
    // "contentHtml" in the reply is enough and its text is not compared, so a server that returns
    // the markup in another form still confirms the note.
    if (!html.is_string()) return same(valueAt(reply, "content"), valueAt(sent, "content"));
    const Json got = valueAt(reply, "contentHtml");
    return got.is_string() && !got.get_ref<const std::string &>().empty();
}

bool DurableQueue::_validReorderReply(const PendingOperation &op, const Json &reply) const {
    const Json groups = valueAt(op.patch(), "groups");
    if (!groups.is_array() || !reply.is_array()) return false;
    for (const Json &sent : groups) {
        if (!sent.is_object()) return false;
        // The reply may list the groups in another order and may hold more of them; only the sent
        // ones are looked for. A single sent group that is absent or in another place makes the
        // whole reorder unproven.
        const bool found = std::any_of(reply.begin(), reply.end(), [&](const Json &got) {
            if (!got.is_object()) return false;
            const Json user = valueAt(got, "userId");
            return same(valueAt(got, "id"), valueAt(sent, "id"))
                   && same(valueAt(got, "columnIndex"), valueAt(sent, "columnIndex"))
                   && same(valueAt(got, "positionInColumn"), valueAt(sent, "positionInColumn"))
                   && (user.is_null() || textEquals(user, m_scope.userId));
        });
        if (!found) return false;
    }
    return true;
}

bool DurableQueue::_validActionReceipt(const PendingOperation &op, const Json &reply) const {
    if (!reply.is_object()) return false;
    const QString path = pathPart(pathOf(op));
    const QString method = methodOf(op);
    const Json &patch = op.patch();
    const Json receipt = valueAt(op.base(), "receipt");
    const QString &account = m_scope.userId;

    // Rules decided by the path alone.
    if (const auto c = matchPath(path, "/api/tasks/S/lifecycle"); c.hasMatch()) {
        return lifecycleProof(reply, patch, c.captured(1));
    }
    if (const auto c = matchPath(path, "/api/groups/S/reorder"); c.hasMatch()) {
        return groupOrderProof(reply, patch, c.captured(1));
    }
    if (const auto c = matchPath(path, "/api/columns/([0-9]+)"); c.hasMatch()) {
        bool ok = false;
        // The pattern here sets no limit on the digits, unlike the one in the allow-list, so `ok`
        // catches a number too large for a qint64.
        const qint64 column = c.captured(1).toLongLong(&ok);
        return ok && columnProof(reply, patch, method, column, account);
    }
    // Must stay ahead of the collection rule below, which matches the same path. collectionProof
    // would ask for "completed" and "completedAt" exactly as sent, while a web-state reply is
    // judged by its status.
    if (const auto c = matchPath(path, "/api/(groups|sprints)/S");
        c.hasMatch() && method == QLatin1String("PUT") && receipt.is_object() && trueAt(receipt, "webState")) {
        return webStateProof(reply, patch, receipt, c.captured(1) == QLatin1String("groups"), c.captured(2));
    }
    // The id part is optional, so capture 2 is empty for a creation. Longer paths such as
    // "/api/groups/g1/configuration" do not match and go on to the rules further down.
    if (const auto c = matchPath(path, "/api/(groups|sprints|documents)(?:/S)?"); c.hasMatch()) {
        return collectionProof(reply, patch, method, c.captured(1), c.captured(2), account);
    }

    // Focus time.
    if (valueAt(op.base(), "focusWeb") == Json(true)) {
        return same(valueAt(reply, "id"), valueAt(op.base(), "focusTaskId"))
               && same(valueAt(reply, "userId"), valueAt(op.base(), "ownerId"))
               && valueAt(reply, "timerElapsed").is_number()
               && same(valueAt(reply, "timerElapsed"), valueAt(patch, "timerElapsed"));
    }
    if (!valueAt(op.base(), "focusGroupId").is_null()) return _validAppliedFocusReceipt(op, reply);

    // Rules by path and method; a shape met with another method passes on.
    const bool post = method == QLatin1String("POST");
    if (const auto c = matchPath(path, "/api/(groups|sprints)/S/state"); c.hasMatch() && post) {
        return stateProof(reply, patch, receipt, c.captured(1) == QLatin1String("groups"), c.captured(2));
    }
    if (path == QLatin1String("/api/workflow/native")) {
        const Json expected = valueAt(receipt, "items");
        // The comparison is with the items the caller stored in the receipt, since the patch holds
        // only the step that was asked for.
        return valueAt(reply, "token").is_string() && valueAt(reply, "items").is_array() && receipt.is_object()
               && expected.is_array() && taskFieldConfirmed("items", valueAt(reply, "items"), expected);
    }
    if (path == QLatin1String("/api/notes") && post) return noteCreationProof(reply, patch, receipt, account) && _sameNoteBody(reply, patch);
    if (path.startsWith(QLatin1String("/api/notes/"))) {
        const QString noteId = path.section(QLatin1Char('/'), -1);
        if (method == QLatin1String("DELETE")) return textEquals(valueAt(reply, "id"), noteId);
        if (method == QLatin1String("PATCH")) {
            // The edited note may come wrapped under "note" or as the reply itself; both forms are
            // accepted.
            const Json note = valueAt(reply, "note").is_object() ? reply["note"] : reply;
            return textEquals(valueAt(note, "id"), noteId) && textEquals(valueAt(note, "authorUserId"), account)
                   && _sameNoteBody(note, patch);
        }
    }
    if (const auto c = matchPath(path, "/api/tasks/S/schedule"); c.hasMatch() && method == QLatin1String("PUT")) {
        return scheduleProof(reply, patch, receipt, c.captured(1));
    }
    if (path == QLatin1String("/api/tags") && post) {
        const Json id = valueAt(reply, "id");
        return id.is_string() && !id.get_ref<const std::string &>().empty() && textEquals(valueAt(reply, "userId"), account)
               && same(valueAt(reply, "name"), valueAt(patch, "name")) && same(valueAt(reply, "color"), valueAt(patch, "color"));
    }
    if (const auto c = matchPath(path, "/api/groups/S/configuration"); c.hasMatch() && method == QLatin1String("PUT")) {
        const Json expected = valueAt(patch, "expectedRevision");
        const Json revision = valueAt(reply, "revision");
        qint64 next = 0;
        // Proof that exactly this save was applied: sent with expectedRevision 7, the reply must
        // show 8. If adding one would overflow, the action counts as unproven.
        return textEquals(valueAt(reply, "groupId"), c.captured(1)) && expected.is_number_integer()
               && revision.is_number_integer() && !__builtin_add_overflow(expected.get<qint64>(), qint64(1), &next)
               && same(revision, Json(next));
    }
    if (const auto c = matchPath(path, "/api/groups/S/advanced-permissions"); c.hasMatch() && post) {
        // The reply is the group's advanced-permission state: on after "enable", off after "simple".
        const Json group = valueAt(reply, "groupId");
        const Json enabled = valueAt(reply, "enabled");
        return (group.is_null() || textEquals(group, c.captured(1))) && enabled.is_boolean()
               && enabled.get<bool>() == (valueAt(patch, "action") == Json("enable"));
    }
    if (const auto c = matchPath(path, "/api/shares(?:/S(/respond)?)?"); c.hasMatch()) {
        return shareProof(reply, patch, method, c.captured(1), !c.captured(2).isEmpty());
    }
    // Recognised by the action key and not by the path. It checks only that the reply is a task
    // with an id, an owner and a title.
    if (op.resourceId() == QLatin1String("create-task")) {
        return valueAt(reply, "id").is_string() && valueAt(reply, "userId").is_string() && valueAt(reply, "title").is_string();
    }
    return flashcardProof(reply, patch);
}

// ---- sending ------------------------------------------------------------------------------------------

namespace {

bool isStatePath(const QString &path) { return matchPath(pathPart(path), "/api/(groups|sprints)/S/state").hasMatch(); }

} // namespace

QCoro::Task<void> DurableQueue::claimActionStep(QString operationId,
                                               std::shared_ptr<std::optional<PendingOperation>> claimed) {
    const auto it = std::find_if(m_operations.begin(), m_operations.end(), [&](const PendingOperation &op) {
        // Only a queued action can be claimed. A second send of the same id finds it as `sending`
        // and gets the 409, so two callers cannot both send it.
        return op.id() == operationId && op.isAction() && op.phase() == PendingPhase::queued;
    });
    if (it == m_operations.end()) throw ZidurezException(needsReviewText(), 409);
    if (isFocusTime(*it) && fieldValue(it->base(), "focusProtocol") != Json(1)) {
        throw StateError(QStringLiteral("El registro anterior necesita revisión"));
    }
    std::vector<PendingOperation> next = m_operations;
    // next is a copy of m_operations, so the position found in one is valid in the other, and the
    // queue's own list stays unchanged until the commit succeeds.
    PendingOperation &target = next[static_cast<size_t>(std::distance(m_operations.begin(), it))];
    target = target.copy({.phase = PendingPhase::sending});
    // Taken before the list is moved into the commit. The caller receives it only once the
    // `sending` phase has been committed, so no request starts for an action that the journal
    // still shows as queued.
    const PendingOperation sending = target;
    auto commit = _commit(std::move(next));
    co_await std::move(commit);
    *claimed = sending;
}

QCoro::Task<void> DurableQueue::settleActionStep(PendingOperation operation, Json reply) {
    // Looked up again by id, because other serial steps may have changed the queue while the
    // request was under way. From here on the current entry is used, not the copy that was sent.
    const auto it = std::find_if(m_operations.begin(), m_operations.end(),
                                 [&](const PendingOperation &op) { return op.id() == operation.id(); });
    // Settled meanwhile by a review: the record exists already.
    if (it == m_operations.end()) co_return;
    const PendingOperation &op = *it;
    const QString path = pathOf(op);
    const Json receipt = fieldValue(op.base(), "receipt");
    std::optional<Json> record;
    // Three kinds of action leave a record of their own for something that still needs the result:
    // a schedule save, a created tag and a focus-time registration. Any other action disappears
    // from the queue with at most the acknowledged record made below.
    if (path.endsWith(QLatin1String("/schedule")) && op.resourceId().startsWith(QLatin1String("schedule:"))) {
        record = Json::object();
        (*record)["opId"] = op.id();
        (*record)["resourceId"] = "schedule-ack";
        (*record)["taskId"] = fieldValue(receipt, "taskId");
        (*record)["formDraft"] = fieldValue(receipt, "formDraft");
        (*record)["serverReceipt"] = reply;
    } else if (path == QLatin1String("/api/tags") && op.resourceId() == QLatin1String("create-tag")) {
        record = Json::object();
        (*record)["opId"] = op.id();
        (*record)["resourceId"] = "created-tag";
        (*record)["taskId"] = fieldValue(receipt, "taskId");
        (*record)["serverReceipt"] = reply;
        (*record)["resolvedAt"] = nowUtcText();
    } else if (isFocusTime(op)) {
        record = Json::object();
        (*record)["opId"] = op.id();
        (*record)["resourceId"] = op.resourceId();
        (*record)["decision"] = "applied";
        (*record)["serverReceipt"] = fieldValue(reply, "receipt");
        (*record)["resolvedAt"] = nowUtcText();
    }
    std::vector<PendingOperation> next;
    for (const PendingOperation &other : m_operations) {
        if (other.id() != operation.id()) next.push_back(other);
    }
    CommitParts parts;
    // A write of a task's or document's record is kept as acknowledged until a stored load has it,
    // in the same write as the action's removal.
    std::optional<std::vector<Json>> acknowledged = withAcknowledged(op, reply);
    if (record) {
        // Starts from the list that already holds the acknowledged record, if there is one.
        // Starting from m_receipts in that case would drop it, because the commit replaces the
        // whole list.
        std::vector<Json> receipts = acknowledged ? std::move(*acknowledged) : m_receipts;
        receipts.push_back(std::move(*record));
        parts.receipts = std::move(receipts);
    } else if (acknowledged) {
        parts.receipts = std::move(acknowledged);
    }
    // Removal and receipts go into one commit, so the journal cannot show the action gone without
    // its record, nor the record beside an action still waiting.
    auto commit = _commit(std::move(next), std::move(parts));
    co_await std::move(commit);
}

QCoro::Task<Json> DurableQueue::sendAction(QString operationId) {
    // Holds the queue alive across the suspensions below, since the coroutine uses `this` after
    // each of them.
    auto keep = weak_from_this().lock();
    auto claimed = std::make_shared<std::optional<PendingOperation>>();
    auto claim = _serial([this, operationId, claimed]() { return claimActionStep(operationId, claimed); });
    co_await std::move(claim);
    // The step either filled the holder or threw, and a throw has already left this function, so
    // there is a value here.
    const PendingOperation op = **claimed;

    // C++ does not allow co_await inside a catch handler, so the exception is stored and settled
    // after the try block.
    std::exception_ptr error;
    try {
        const QString method = methodOf(op);
        std::optional<Json> body;
        if (method != QLatin1String("DELETE")) body = op.patch();
        auto request = m_client->request(method, pathOf(op), std::move(body));
        Json reply = co_await std::move(request);
        // The session may have ended while the request was waiting. The exception goes to the
        // catch below, so a reply meant for one session is not settled under another.
        _guard();
        // A restore's reply carries nothing to compare: its success is the proof.
        const bool proven = pathOf(op) == QLatin1String(kHistoryPath) ? true
                            : pathOf(op) == QLatin1String("/api/groups/reorder-columns")
                                ? reply.is_array() && _validReorderReply(op, reply)
                                : reply.is_object() && _validActionReceipt(op, reply);
        if (proven) {
            // If this commit fails, its error also reaches the catch below: the write was applied,
            // but the caller does not get the reply as if it had been recorded.
            auto settle = _serial([this, op, reply]() { return settleActionStep(op, reply); });
            co_await std::move(settle);
            co_return reply;
        }
        auto uncertain = _setPhase(op.id(), PendingPhase::uncertain);
        co_await std::move(uncertain);
        // Caught right below like a failed request. With no status and no definite answer,
        // actionFailed leaves the action uncertain and raises the same kind of error again.
        throw unconfirmed();
    } catch (...) {
        error = std::current_exception();
    }
    // Settles the failure and raises what the caller is to hear.
    auto failed = actionFailed(op, error);
    co_await std::move(failed);
    // actionFailed ends each of its paths with a throw, so control does not normally get here; the
    // line closes the function without a return value. Whoever changes actionFailed has to keep it
    // throwing.
    std::rethrow_exception(error);
}

// Leaves no receipt behind, so it fits only actions whose end nothing else has to learn about. An
// unknown id commits the list unchanged.
QCoro::Task<void> DurableQueue::removeOperationStep(QString operationId) {
    std::vector<PendingOperation> next;
    for (const PendingOperation &other : m_operations) {
        if (other.id() != operationId) next.push_back(other);
    }
    auto commit = _commit(std::move(next));
    co_await std::move(commit);
}

// Settles a failed send, then raises the error its caller gets.
QCoro::Task<void> DurableQueue::actionFailed(PendingOperation op, std::exception_ptr error) {
    // Copied out of the handler because the decisions below include awaits, which a handler cannot
    // contain. Any other kind of exception leaves it empty.
    std::optional<ZidurezException> failure;
    try {
        std::rethrow_exception(error);
    } catch (const ZidurezException &e) {
        failure = e;
    } catch (...) {
    }

    if (!failure) {
        // A malformed reply or a failed store: the action waits for review.
        if (active()) {
            try {
                auto uncertain = _setPhase(op.id(), PendingPhase::uncertain);
                co_await std::move(uncertain);
            } catch (...) {
                // The caller hears that the outcome is unknown either way.
            }
        }
        throw unconfirmed();
    }

    const std::optional<int> status = failure->status();
    const bool unknown = failure->outcomeUnknown();
    const bool undelivered = failure->notDelivered() && !unknown;
    // A focus-time registration left the session when it was queued: it never leaves the queue
    // without a receipt, or the worked time would be lost.
    const bool focusTime = isFocusTime(op);
    const bool resendable =
        undelivered && (isColumnOperation(op) || isCreateOperation(op) || isLifecycleOperation(op) || focusTime);
    // Any other action is sent only while its caller waits, and that caller hears the failure: one
    // that never reached the server has nothing to review and would only hold back later actions.
    const bool neverSent = undelivered && !resendable;
    // A definite answer means that the server decided: 403, 409 and 422 count. A 408, a 302, a 500
    // or no status at all says nothing certain about whether the write was applied.
    const bool definite = !unknown && status && *status < 500 && *status != 408 && !(*status >= 300 && *status <= 399);
    // The caller hears the error as it came when it is definite or the write may simply be sent
    // again; otherwise as an outcome that is unknown.
    const bool keepOriginal = resendable || neverSent || definite;

    enum class After { queued, denied, conflict, removed, uncertain };
    After after = After::uncertain;
    // The branches go from the special to the general. A registration answered with 403 or 404
    // must be caught before the `definite` branch, which would make it a conflict, and 401 before
    // the same branch, which would remove most actions.
    if (resendable) {
        after = After::queued;
    } else if (neverSent) {
        after = After::removed;
    } else if (focusTime && status && (*status == 403 || *status == 404)) {
        after = After::denied;
    } else if (definite && *status == 401) {
        // The session ended before the server looked at the write: it was not applied, and it must
        // not vanish with the sign-out. It waits for review like an edit met by a 401.
        after = After::uncertain;
    } else if (definite) {
        // Any refusal of a registration keeps it for review, where its time can be returned.
        const bool conflict = focusTime
                              || (*status == 409
                                  && ((fieldValue(op.base(), "method").is_string() && methodOf(op) != QLatin1String("POST"))
                                      || pathOf(op) == QLatin1String("/api/workflow/native") || isStatePath(pathOf(op))));
        after = conflict ? After::conflict : After::removed;
    }

    // A refused note, reply or document title still holds what the user typed: it is kept, whatever
    // became of the screen that sent it. A creation keeps its text with the object it creates.
    const bool keepTyping = after == After::removed && definite && (*status == 403 || *status == 404) &&
                            !isCreateOperation(op) && !typedText(op).empty();
    // Once the session is no longer active the journal is left alone, and the operation keeps the
    // phase it was claimed with. The caller still gets the error.
    if (active()) {
        std::exception_ptr bookkeeping;
        try {
            if (keepTyping) {
                // The id and the status are copied into the step, since it may run only after
                // other steps have finished. removeAndKeepStep is used so that the text outlives
                // the operation that carried it.
                auto remove = _serial([this, id = op.id(), refusal = *status]() { return removeAndKeepStep(id, refusal); });
                co_await std::move(remove);
            } else if (after == After::removed) {
                auto remove = _serial([this, id = op.id()]() { return removeOperationStep(id); });
                co_await std::move(remove);
            } else {
                // `removed` has been handled above, so the last branch stands for `uncertain`
                // alone.
                const PendingPhase phase = after == After::queued     ? PendingPhase::queued
                                           : after == After::denied   ? PendingPhase::denied
                                           : after == After::conflict ? PendingPhase::conflict
                                                                      : PendingPhase::uncertain;
                auto change = _setPhase(op.id(), phase);
                co_await std::move(change);
            }
        } catch (...) {
            bookkeeping = std::current_exception();
        }
        // The outcome could not be recorded, so the journal may still show the action as sending.
        // Even a definite refusal is then reported as unconfirmed, because passing on the server's
        // error would suggest that the action had been settled.
        if (bookkeeping) throw unconfirmed();
    }
    // A 401 takes this way too: the caller hears the original error while the action stays in the
    // queue as uncertain.
    if (keepOriginal) std::rethrow_exception(error);
    // Reached, for example, by a 503 or a 408: message, status, code and body are kept, but the
    // error is marked as an unknown outcome, so the caller does not take it for a refusal.
    throw ZidurezException(failure->message(), status, true, false, failure->code(), failure->body());
}

} // namespace zidurez
