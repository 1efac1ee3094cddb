// Server actions in the durable queue: which writes may be queued, what proves them applied, how a
// send is settled, and the receipts that outlive it.

#include "store_queue_support.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// What a caught error said, kept as plain values so that it can be compared after the catch block
// has ended.
struct Failure {
    QString message;
    std::optional<int> status;
    bool unknown = false;
    bool notDelivered = false;
    // Adds only the parts that are set, which lets one string check message, status and flags at
    // once: "lost" with status 503 and an unknown outcome reads "lost 503 unknown".
    QString text() const {
        return message + (status ? QStringLiteral(" %1").arg(*status) : QString()) + (unknown ? QStringLiteral(" unknown") : QString())
               + (notDelivered ? QStringLiteral(" not-delivered") : QString());
    }
};

// Runs the callable and turns what it throws into a Failure. A ZidurezException brings status and
// flags, a ZidurezError only its message, and other exception types pass through. A normal end
// gives "<no error>", so a call that should have failed can't match an expected message.
template <typename F>
Failure queueFailureOf(F &&run) {
    try {
        run();
    } catch (const ZidurezException &e) {
        return {e.message(), e.status(), e.outcomeUnknown(), e.notDelivered()};
    } catch (const ZidurezError &e) {
        return {e.message()};
    }
    return {QStringLiteral("<no error>")};
}

// Empty text gives a null value instead of a parse error, because the data rows write an absent
// receipt as "".
Json json(const QString &text) { return text.isEmpty() ? Json() : parseJson(text); }

// One action of each kind the send outcomes depend on, with a reply that proves it.
struct Sample {
    // The key is the resource id under which the queue files the action; method and path make up
    // the request, and joined by a space they are also the name under which the test client looks
    // up its scripted reply.
    QString key, method, path;
    // The receipt holds what the caller knew when it queued the action and what the reply is later
    // checked against, such as the owner. A null receipt or meta means that the option is not set
    // at all.
    Json body, receipt, meta, proof;
};

// The braces fill Sample by position: key, method, path, body, receipt, meta, proof. Several
// members share a type, so two swapped values would still compile.
Sample sample(const QString &kind) {
    const Json noReceipt;
    if (kind == "note") {
        // The note lies on a task owned by u2 but is written by u1, the account of these tests.
        // The proof therefore has to name both: the owner from the receipt and the account as
        // author.
        return {"notes:task:t1", "POST", "/api/notes", Json{{"resourceType", "task"}, {"resourceId", "t1"}, {"content", "hi"}},
                Json{{"ownerId", "u2"}}, noReceipt,
                Json{{"id", "n1"}, {"ownerId", "u2"}, {"authorUserId", "u1"}, {"resourceType", "task"}, {"resourceId", "t1"},
                     {"content", "hi"}, {"creationOrigin", {{"kind", "human"}}}}};
    }
    if (kind == "create-task") {
        // The new task has no id when it is queued. The meta carries the temporary one, and the
        // proof brings the real id together with the owner.
        return {"create-task", "POST", "/api/tasks", Json{{"title", "T"}}, noReceipt, Json{{"tmpId", "tmp_1"}},
                Json{{"id", "t9"}, {"userId", "u1"}, {"title", "T"}}};
    }
    if (kind == "share") {
        return {"share:s1", "PUT", "/api/shares/s1", Json{{"role", "editor"}}, noReceipt, noReceipt,
                Json{{"id", "s1"}, {"role", "editor"}}};
    }
    if (kind == "column") {
        return {"column:3", "PUT", "/api/columns/3", Json{{"title", "Doing"}},
                Json{{"ownerId", "u1"}, {"expected", {{"title", "Doing"}}}}, noReceipt, Json{{"index", 3}, {"title", "Doing"}}};
    }
    if (kind == "lifecycle") {
        // The proof is the task inside a "task" object with the status the action leads to, here
        // "trash".
        return {"lifecycle:t1", "POST", "/api/tasks/t1/lifecycle",
                Json{{"action", "trash"}, {"expectedUpdatedAt", "2024-01-01T00:00:00Z"}}, Json{{"ownerId", "u1"}, {"taskId", "t1"}},
                noReceipt, Json{{"task", {{"id", "t1"}, {"status", "trash"}}}}};
    }
    if (kind == "workflow") {
        // The reply carries a new token, k2 instead of k. The proof rests on the items named in
        // the receipt, not on an unchanged token.
        return {"workflow", "POST", "/api/workflow/native", Json{{"token", "k"}, {"action", "add"}}, Json{{"items", Json::array()}},
                noReceipt, Json{{"token", "k2"}, {"items", Json::array()}}};
    }
    if (kind == "state") {
        // The proof repeats the owner u2 and the status, and its updatedAt is a day after the
        // expected one; a time before the expected one would not prove the change.
        return {"group:g1", "POST", "/api/groups/g1/state",
                Json{{"status", "completed"}, {"expectedUpdatedAt", "2024-01-01T00:00:00Z"}}, Json{{"ownerId", "u2"}}, noReceipt,
                Json{{"id", "g1"}, {"userId", "u2"}, {"status", "completed"}, {"customStatusId", nullptr},
                     {"updatedAt", "2024-01-02T00:00:00Z"}, {"completed", true}, {"completedAt", "2024-01-02T00:00:00Z"}}};
    }
    if (kind == "schedule") {
        // The receipt also keeps the form draft, which ends up in the record that a proven save
        // leaves behind. The proof writes its time with +00:00 instead of Z, which the schedule
        // rule accepts.
        return {"schedule:t1", "PUT", "/api/tasks/t1/schedule",
                Json{{"dueDate", "2024-05-01"}, {"dueTime", "09:00"}, {"dueTimeZone", "UTC"}, {"calendarDurationMinutes", 30},
                     {"expectedUpdatedAt", "2024-01-01T00:00:00Z"}},
                Json{{"ownerId", "u2"}, {"taskId", "t1"}, {"formDraft", {{"fields", {{"dueDate", "2024-05-01"}}}, {"base", Json::object()}}}},
                noReceipt,
                Json{{"id", "t1"}, {"userId", "u2"}, {"updatedAt", "2024-01-02T00:00:00+00:00"}, {"dueDate", "2024-05-01"},
                     {"dueTime", "09:00"}, {"dueTimeZone", "UTC"}, {"calendarDurationMinutes", 30}}};
    }
    if (kind == "tag") {
        // Here the receipt's owner must be the account itself, u1. Its taskId is not part of the
        // request; createdTagReceipts later finds the record of the new tag by it.
        return {"create-tag", "POST", "/api/tags", Json{{"name", "red"}, {"color", "#f00"}}, Json{{"ownerId", "u1"}, {"taskId", "t1"}},
                noReceipt, Json{{"id", "tag1"}, {"userId", "u1"}, {"name", "red"}, {"color", "#f00"}}};
    }
    if (kind == "group") {
        // The proof repeats the title that was sent. expectedUpdatedAt is a condition of the
        // request and need not come back.
        return {"group:g1", "PUT", "/api/groups/g1", Json{{"title", "G"}, {"expectedUpdatedAt", "2024-01-01T00:00:00Z"}}, noReceipt,
                noReceipt, Json{{"id", "g1"}, {"title", "G"}}};
    }
    // Ends the whole run, so a misspelt kind can't go on as an empty sample. As qFatal doesn't
    // return, no return statement is needed after it.
    qFatal("unknown sample %s", qPrintable(kind));
}

} // namespace

// QueueRig supplies the store, the scripted client, the session flag and the queue that the cases
// share; init() renews them before each case and data row. QObject has to be the first base,
// because moc requires it. The signed-in account is u1, so u2 in a row means somebody else.
class QueueActionsTest : public QObject, protected QueueRig {
    Q_OBJECT

    std::shared_ptr<TestQueue> makeQueue() { return queueWith({}); }
    // Queues a sample and returns the id of the operation. A null receipt or meta stays unset,
    // which matters because the stored base then has no such key.
    QString enqueue(const Sample &s) {
        DurableQueue::ActionOptions options;
        options.method = s.method;
        if (!s.receipt.is_null()) options.receipt = s.receipt;
        if (!s.meta.is_null()) options.meta = s.meta;
        return test::waitResult(m_queue->enqueueAction(s.key, s.path, s.body, options));
    }
    // Looks at the operations the queue holds now. "removed" is not a phase but stands for no
    // match, so a settled action and an id that was never queued read alike.
    QString phaseOf(const QString &id) const {
        for (const auto &op : m_queue->operations()) {
            if (op.id() == id) return pendingPhaseName(op.phase());
        }
        return QStringLiteral("removed");
    }
    Json send(const QString &id) { return test::waitResult(m_queue->sendAction(id)); }
    // Reads the records from the store's journal, not from the queue's memory, so it sees what
    // would outlive a restart. The journal is held in a local while the loop copies from it.
    std::vector<Json> receipts() const {
        std::vector<Json> out;
        const Json journal = m_store->journal();
        for (const Json &r : journal["receipts"]) out.push_back(r);
        return out;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so a row starts
    // with a fresh rig and a queue that has already been restored.
    void init() {
        resetRig();
        m_queue = makeQueue();
        test::waitResult(m_queue->restore());
    }

    // ---- the allow-list -------------------------------------------------------------------------

    void allowList_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("receipt");
        // The numbers in the row names group the rows by rule. A refused row mostly differs from
        // an accepted neighbour in one detail, so the pair marks where the rule draws its line.
        QTest::addColumn<bool>("accepted");
        // Spliced into bodies that need it; rows that leave it out test that its absence is
        // noticed.
        const QString at = R"("expectedUpdatedAt":"2024-01-01T00:00:00Z")";
        auto row = [](const char *name, const char *key, const char *method, const QString &path, const QString &body,
                      const QString &receipt, bool accepted) {
            QTest::newRow(name) << QString::fromUtf8(key) << QString::fromUtf8(method) << path << body << receipt << accepted;
        };
        // 1: creations of groups, sprints and documents
        row("1 create group", "create-group", "POST", "/api/groups", R"({"title":"G","columnIndex":0})", "", true);
        // A sprint brings its own id in the body, and receipt rule 5 then wants the reply under
        // that same id.
        row("1 create sprint", "create-sprint", "POST", "/api/sprints", R"({"id":"s1","groupId":"g1","name":"S"})", "", true);
        row("1 empty body", "create-group", "POST", "/api/groups", "{}", "", false);
        // Creation goes to the collection path; a POST to a single group's path is refused
        // although key and body fit.
        row("1 post to one group", "create-group", "POST", "/api/groups/g1", R"({"title":"G"})", "", false);
        // 2: metadata updates
        row("2 group update", "anything", "PUT", "/api/groups/g1", "{\"title\":\"x\"," + at + "}", "", true);
        // The row above is accepted with the key "anything", so the key isn't tied to the path
        // here. What a metadata update can't do without is expectedUpdatedAt.
        row("2 no expectedUpdatedAt", "group:g1", "PUT", "/api/groups/g1", R"({"title":"x"})", "", false);
        // The permitted fields depend on the type: an icon is refused on a group and accepted on a
        // sprint.
        row("2 icon on a group", "group:g1", "PUT", "/api/groups/g1", "{\"icon\":\"x\"," + at + "}", "", false);
        row("2 icon on a sprint", "sprint:s1", "PUT", "/api/sprints/s1", "{\"icon\":\"x\"," + at + "}", "", true);
        // A dot or a percent sign in the id is enough for a refusal, even where the percent sign
        // belongs to correct URL encoding.
        row("2 dot in the id", "group:g.1", "PUT", "/api/groups/g.1", "{\"title\":\"x\"," + at + "}", "", false);
        row("2 encoded id", "group:g 1", "PUT", "/api/groups/g%201", "{\"title\":\"x\"," + at + "}", "", false);
        // A path that begins with two slashes names a host when it is resolved as a URL, so it is
        // refused although the rest matches.
        row("2 another host", "group:g1", "PUT", "//evil.example/api/groups/g1", "{\"title\":\"x\"," + at + "}", "", false);
        // In Perl-style patterns a closing $ also matches just before a final line break. This row
        // holds the path check to the very end of the text.
        row("2 line break after the id", "group:g1", "PUT", "/api/groups/g1\n", "{\"title\":\"x\"," + at + "}", "", false);
        // 3: deletions
        row("3 delete", "document:d1", "DELETE", "/api/documents/d1?expectedUpdatedAt=2024", "{}", "", true);
        // A deletion takes exactly one query parameter, expectedUpdatedAt. A second one is
        // refused, and so is a path without a query.
        row("3 second parameter", "document:d1", "DELETE", "/api/documents/d1?expectedUpdatedAt=2024&x=1", "{}", "", false);
        row("3 no query", "document:d1", "DELETE", "/api/documents/d1", "{}", "", false);
        // 4: a state change as a plain update
        row("4 web state", "group:g1", "PUT", "/api/groups/g1", R"({"status":"completed","completed":true})",
            R"({"webState":true,"ownerId":"u2"})", true);
        // The webState receipt lets a status through as a plain update without expectedUpdatedAt.
        // In return the key must name the group in the path: group:g2 for g1 is refused, where an
        // ordinary update takes any key.
        row("4 key of another group", "group:g2", "PUT", "/api/groups/g1", R"({"status":"completed"})",
            R"({"webState":true,"ownerId":"u2"})", false);
        // 5: the state endpoint
        row("5 state", "sprint:s1", "POST", "/api/sprints/s1/state", "{\"status\":\"in_progress\"," + at + "}",
            R"({"ownerId":"u2"})", true);
        // The status must be one the queue knows: "in_progress" passes above, "done" does not.
        row("5 unknown state", "sprint:s1", "POST", "/api/sprints/s1/state", "{\"status\":\"done\"," + at + "}",
            R"({"ownerId":"u2"})", false);
        // 6: Flow
        row("6 flow", "workflow", "POST", "/api/workflow/native", R"({"token":"t","action":"add","item":{}})", R"({"items":[]})", true);
        // The receipt is the same as in the accepted row, so the refusal rests on the body with
        // its action "sort".
        row("6 unknown flow action", "workflow", "POST", "/api/workflow/native", R"({"token":"t","action":"sort"})",
            R"({"items":[]})", false);
        // 7 to 9: notes
        row("7 note", "notes:task:t1", "POST", "/api/notes", R"({"resourceType":"task","resourceId":"t1","content":"hi"})",
            R"({"ownerId":"u2"})", true);
        // A note without HTML leaves contentHtml out; an explicit null is refused.
        row("7 null html", "notes:task:t1", "POST", "/api/notes",
            R"({"resourceType":"task","resourceId":"t1","content":"hi","contentHtml":null})", R"({"ownerId":"u2"})", false);
        // Here null is accepted for expectedUpdatedAt, unlike in the history rows further down,
        // where it must be text.
        row("8 note edit", "notes:n1", "PATCH", "/api/notes/n1", R"({"content":"x","expectedUpdatedAt":null})", "", true);
        // A key outside the permitted set refuses the whole edit; it is not dropped silently.
        row("8 extra key", "notes:n1", "PATCH", "/api/notes/n1", R"({"content":"x","pinned":true})", "", false);
        row("9 note delete", "notes:n1", "DELETE", "/api/notes/n1?expectedUpdatedAt=x", "{}", "", true);
        // The key must begin with "notes:"; the missing s is the only difference from the row
        // above.
        row("9 key outside notes", "note:n1", "DELETE", "/api/notes/n1?expectedUpdatedAt=x", "{}", "", false);
        // 10: schedules
        const QString schedule = R"({"dueDate":"2024-05-01","dueTime":"09:00","dueTimeZone":"UTC","calendarDurationMinutes":30,)" + at + "}";
        // A schedule needs all three parts in its receipt: the owner, the task of the path and the
        // form draft, even an empty one.
        const QString scheduleReceipt = R"({"ownerId":"u2","taskId":"t1","formDraft":{}})";
        row("10 schedule", "schedule:t1", "PUT", "/api/tasks/t1/schedule", schedule, scheduleReceipt, true);
        // replace() edits in place, so it works on a copy and leaves the text for the rows below.
        // "30" occurs once in it, as the duration, which turns into null.
        row("10 null duration", "schedule:t1", "PUT", "/api/tasks/t1/schedule",
            QString(schedule).replace("30", "null"), scheduleReceipt, false);
        row("10 receipt of another task", "schedule:t1", "PUT", "/api/tasks/t1/schedule", schedule,
            R"({"ownerId":"u2","taskId":"t2","formDraft":{}})", false);
        // 11: lifecycle
        const QString lifecycleReceipt = R"({"ownerId":"u1","taskId":"t1"})";
        // Deleting needs "confirmed": true in the body, and the next row shows that leaving it out
        // is refused. Trashing must not carry the key at all, not even as false.
        row("11 confirmed delete", "lifecycle:t1", "POST", "/api/tasks/t1/lifecycle", "{\"action\":\"delete\",\"confirmed\":true," + at + "}",
            lifecycleReceipt, true);
        row("11 delete unconfirmed", "lifecycle:t1", "POST", "/api/tasks/t1/lifecycle", "{\"action\":\"delete\"," + at + "}",
            lifecycleReceipt, false);
        row("11 trash carrying confirmed", "lifecycle:t1", "POST", "/api/tasks/t1/lifecycle",
            "{\"action\":\"trash\",\"confirmed\":false," + at + "}", lifecycleReceipt, false);
        // 12: tags
        row("12 blank tag name", "create-tag", "POST", "/api/tags", "{\"name\":\" \",\"color\":\"#fff\"}", R"({"ownerId":"u1","taskId":"t1"})", true);
        // The name is tested for being empty, not for being blank: a single space passes in the
        // row above.
        row("12 empty tag name", "create-tag", "POST", "/api/tags", "{\"name\":\"\",\"color\":\"#fff\"}", R"({"ownerId":"u1","taskId":"t1"})", false);
        // The tag will belong to the account, so a receipt that names u2 as owner is refused,
        // while a note's receipt may name another owner.
        row("12 owner not the account", "create-tag", "POST", "/api/tags", R"({"name":"a","color":"#fff"})",
            R"({"ownerId":"u2","taskId":"t1"})", false);
        // 13, 14: canvas columns
        const QString columnReceipt = R"({"ownerId":"u1","expected":{}})";
        // The key is built from the column's number, not from its text in the path:
        // /api/columns/007 belongs to "column:7", and "column:007" is refused.
        row("13 column 007", "column:7", "PUT", "/api/columns/007", R"({"title":"Doing"})", columnReceipt, true);
        row("13 key with zeros", "column:007", "PUT", "/api/columns/007", R"({"title":"Doing"})", columnReceipt, false);
        // The length of the number is limited as well: seven digits are refused although key and
        // path agree.
        row("13 seven digits", "column:1234567", "PUT", "/api/columns/1234567", R"({"title":"Doing"})", columnReceipt, false);
        row("14 move to 0", "column:3", "DELETE", "/api/columns/3?moveTo=0", "{}", columnReceipt, true);
        // The cards of a removed column need another column to go to. 0 is a valid target; the
        // column itself and a negative number are not.
        row("14 move to itself", "column:3", "DELETE", "/api/columns/3?moveTo=3", "{}", columnReceipt, false);
        row("14 negative move", "column:3", "DELETE", "/api/columns/3?moveTo=-1", "{}", columnReceipt, false);
        // %0A decodes to a line break, so the target would read as 0 followed by one. It has to be
        // refused like the bare line break after a group id.
        row("14 line break after the target", "column:3", "DELETE", "/api/columns/3?moveTo=0%0A", "{}", columnReceipt, false);
        // 15 to 17: canvas order
        const QString account = R"({"ownerId":"u1"})";
        row("15 reorder columns", "groups:reorder", "PUT", "/api/groups/reorder-columns",
            R"({"groups":[{"id":"g1","columnIndex":0,"positionInColumn":2}]})", account, true);
        // JSON tells 1.0 from 1: the parser reads it as a floating-point value, and an index must
        // be an integer even if the two are equal.
        row("15 fractional index", "groups:reorder", "PUT", "/api/groups/reorder-columns",
            R"({"groups":[{"id":"g1","columnIndex":1.0,"positionInColumn":2}]})", account, false);
        row("15 no groups", "groups:reorder", "PUT", "/api/groups/reorder-columns", R"({"groups":[]})", account, false);
        // An empty task order is a valid state of a group, whereas a column reorder without
        // groups, just above, says nothing and is refused. An empty id inside the list is refused
        // too.
        row("16 empty task order", "group-order:g1", "PUT", "/api/groups/g1/reorder", R"({"taskIds":[]})", account, true);
        row("16 empty task id", "group-order:g1", "PUT", "/api/groups/g1/reorder", R"({"taskIds":[""]})", account, false);
        // Uses the same path as a sprint's metadata update but has no expectedUpdatedAt. The key
        // sprint-order:s1 and the receipt with the account as owner stand in its place.
        row("17 sprint order", "sprint-order:s1", "PUT", "/api/sprints/s1", R"({"order":2})", account, true);
        row("17 negative order", "sprint-order:s1", "PUT", "/api/sprints/s1", R"({"order":-1})", account, false);
        // 18 to 21: shares
        row("18 group share", "share:create", "POST", "/api/shares",
            R"({"granteeEmail":"a@b.c","resourceType":"group","resourceId":"g1","role":"editor","viewOwnTasksOnly":true})", "", true);
        // viewOwnTasksOnly belongs to group shares, as in the row above; on a task share the same
        // flag refuses the request.
        row("18 task share with group flags", "share:create", "POST", "/api/shares",
            R"({"granteeEmail":"a@b.c","resourceType":"task","resourceId":"t1","role":"editor","viewOwnTasksOnly":true})", "", false);
        row("19 share change", "share:s1", "PUT", "/api/shares/s1", R"({"role":"viewer"})", "", true);
        // A change has to change something: a body without any field is refused, while the DELETE
        // in the next row is accepted with just such an empty body.
        row("19 empty change", "share:s1", "PUT", "/api/shares/s1", "{}", "", false);
        row("20 revoke", "share:s1", "DELETE", "/api/shares/s1", "{}", "", true);
        row("20 key of another share", "share:s2", "DELETE", "/api/shares/s1", "{}", "", false);
        row("21 respond", "share:s1", "POST", "/api/shares/s1/respond", R"({"decision":"accept"})", "", true);
        row("21 unknown decision", "share:s1", "POST", "/api/shares/s1/respond", R"({"decision":"maybe"})", "", false);
        // 22: group configuration
        const QString config = R"({"expectedRevision":4,"credits":{},"defaults":{},"roles":[],"members":[],"statusEnabled":true,"statusMode":"x"})";
        row("22 configuration", "group-config:g1", "PUT", "/api/groups/g1/configuration", config, "", true);
        // The 4 occurs once in the text, as the revision, so the replacement turns exactly that
        // number into a string. Revisions must be numbers.
        row("22 text revision", "group-config:g1", "PUT", "/api/groups/g1/configuration",
            QString(config).replace("4", "\"4\""), "", false);
        // advanced permissions, which the group settings send
        row("advanced enable", "group-advanced:g1", "POST", "/api/groups/g1/advanced-permissions", R"({"action":"enable"})", "", true);
        // Going back to simple needs a confirmation and decisions on members. A kept member gets a
        // role, as m1 does, and a dropped one such as m2 is sent without.
        row("advanced back to simple", "group-advanced:g1", "POST", "/api/groups/g1/advanced-permissions",
            R"({"action":"simple","confirm":true,"decisions":[{"key":"m1","keep":true,"role":"viewer"},{"key":"m2","keep":false}]})", "",
            true);
        row("advanced unknown action", "group-advanced:g1", "POST", "/api/groups/g1/advanced-permissions", R"({"action":"disable"})", "",
            false);
        row("advanced key of another group", "group-advanced:g2", "POST", "/api/groups/g1/advanced-permissions",
            R"({"action":"enable"})", "", false);
        // 23, 24: the last resort of a POST
        row("23 task creation", "create-task", "POST", "/api/tasks", R"({"title":"x"})", "", true);
        // The key must be exactly "create-task"; one more letter and the same request is refused.
        row("23 other key", "create-tasks", "POST", "/api/tasks", R"({"title":"x"})", "", false);
        // A review is filed under the bare card id, c1. The longer key in the next row, which
        // looks like those of other flashcard actions, is refused.
        row("24 review", "c1", "POST", "/api/flashcards", R"({"action":"review","cardId":"c1","grade":3})", "", true);
        row("24 review under another key", "flashcards:review:c1", "POST", "/api/flashcards",
            R"({"action":"review","cardId":"c1","grade":3})", "", false);
        row("24 archive", "flashcards:archive:d1", "POST", "/api/flashcards", R"({"action":"archive"})", "", false);
        // restoring an earlier version of a task's or document's content
        const QString history = QStringLiteral("/api/collaboration/history");
        // The common tail of the history bodies. Rows that test the version key or the time write
        // their body out in full instead.
        const QString restore = R"("versionKey":"v3","expectedUpdatedAt":"2025-03-02T00:00:00.000Z")";
        row("history task", "history:task:t1", "POST", history, R"({"type":"task","id":"t1",)" + restore + "}", "", true);
        // Dashes and underscores are allowed in an id; the slash further down is not, although key
        // and body agree on it there.
        row("history document", "history:document:d-1_x", "POST", history,
            R"({"type":"document","id":"d-1_x",)" + restore + "}", "", true);
        // The key has to repeat type and id from the body, so a restore can't be filed under
        // another item.
        row("history key of another item", "history:task:t2", "POST", history,
            R"({"type":"task","id":"t1",)" + restore + "}", "", false);
        row("history group", "history:group:g1", "POST", history, R"({"type":"group","id":"g1",)" + restore + "}", "", false);
        row("history id not an id", "history:task:t/1", "POST", history, R"({"type":"task","id":"t/1",)" + restore + "}", "",
            false);
        row("history empty version", "history:task:t1", "POST", history,
            R"({"type":"task","id":"t1","versionKey":"","expectedUpdatedAt":"x"})", "", false);
        row("history without update time", "history:task:t1", "POST", history,
            R"({"type":"task","id":"t1","versionKey":"v3"})", "", false);
        row("history update time not text", "history:task:t1", "POST", history,
            R"({"type":"task","id":"t1","versionKey":"v3","expectedUpdatedAt":null})", "", false);
        // The body is limited to its four keys; a further one refuses the request even when those
        // four are right.
        row("history extra key", "history:task:t1", "POST", history,
            R"({"type":"task","id":"t1","title":"x",)" + restore + "}", "", false);
        row("history PUT", "history:task:t1", "PUT", history, R"({"type":"task","id":"t1",)" + restore + "}", "", false);
        // The path has to match exactly, so a query that only repeats the type is refused as well.
        row("history with a query", "history:task:t1", "POST", history + "?type=task",
            R"({"type":"task","id":"t1",)" + restore + "}", "", false);
        // nothing else
        row("GET", "group:g1", "GET", "/api/groups/g1", "{\"title\":\"x\"," + at + "}", "", false);
        row("other path under a group", "group:g1", "POST", "/api/groups/g1/archive", R"({"title":"x"})", "", false);
    }
    // A refused row must throw and leave no trace, and an accepted one must store the request
    // unchanged. No request is sent here, so the rows say nothing about the server's answer.
    void allowList() {
        QFETCH(QString, key);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(QString, receipt);
        QFETCH(bool, accepted);
        DurableQueue::ActionOptions options;
        options.method = method;
        if (!receipt.isEmpty()) options.receipt = json(receipt);
        // Taken before the attempt, so that the refusal can be shown to have written nothing; the
        // rig's own setup may already have written.
        const int writes = m_store->writes;
        if (!accepted) {
            // Refused before a task exists: the call itself throws.
            QVERIFY_THROWS_EXCEPTION(ArgumentError, (void)m_queue->enqueueAction(key, path, json(body), options));
            // Runs the refused call a second time, since the check before it proves the
            // exception's type but not its message.
            QCOMPARE(queueFailureOf([&] { (void)m_queue->enqueueAction(key, path, json(body), options); }).message,
                     QStringLiteral("Acción no admitida"));
            QCOMPARE(m_store->writes, writes);
            QVERIFY(m_queue->operations().empty());
            return;
        }
        const QString id = test::waitResult(m_queue->enqueueAction(key, path, json(body), options));
        const PendingOperation op = m_queue->operations().front();
        QCOMPARE(op.id(), id);
        QCOMPARE(op.resourceId(), key);
        QVERIFY(op.isAction());
        QCOMPARE(text(op.patch()), text(json(body)));
        // Built in the order path, method, receipt, because the comparison is between texts and
        // the order of keys counts. A row without a receipt expects no such key at all.
        Json base = {{"path", path}, {"method", method}};
        if (!receipt.isEmpty()) base["receipt"] = json(receipt);
        QCOMPARE(text(op.base()), text(base));
        // The hash only has to be present; its value is not checked here.
        QVERIFY(op.payloadHash().has_value());
    }

    // Two equal creations are two tasks, so the queue must neither merge them nor let the later
    // one replace the earlier. The stored base also shows where the meta goes: behind path and
    // method.
    void actionsWithOneKeyAreKeptApartInOrder() {
        const Sample s = sample("create-task");
        const QString first = enqueue(s);
        const QString second = enqueue(s);
        const auto ops = m_queue->operations();
        QCOMPARE(ops.size(), size_t(2));
        QCOMPARE(ops[0].id(), first);
        QCOMPARE(ops[1].id(), second);
        QCOMPARE(text(ops[1].base()), QStringLiteral(R"({"path":"/api/tasks","method":"POST","meta":{"tmpId":"tmp_1"}})"));
        // The common enqueue still refuses what is empty, after the list admitted it.
        QCOMPARE(queueFailureOf([&] { test::waitResult(m_queue->enqueueAction("create-task", "/api/tasks", Json::object())); }).message,
                 QStringLiteral("Operación CAS inválida"));
    }

    // ---- receipt rules --------------------------------------------------------------------------

    void receiptRules_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("patch");
        // Further members of the stored base; receiptRules adds path and method. The patch is the
        // request body as it was queued.
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("proven");
        auto row = [](const char *name, const char *key, const char *method, const char *path, const QString &patch,
                      const QString &base, const QString &reply, bool proven) {
            QTest::newRow(name) << QString::fromUtf8(key) << QString::fromUtf8(method) << QString::fromUtf8(path) << patch << base
                                << reply << proven;
        };
        const QString at = R"("expectedUpdatedAt":"2024-01-01T00:00:00Z")";
        row("1 trash", "lifecycle:t1", "POST", "/api/tasks/t1/lifecycle", R"({"action":"trash"})", "",
            R"({"task":{"id":"t1","status":"trash"}})", true);
        // For a restore any reply that still shows the trash status proves nothing, even if it is
        // about the right task.
        row("1 restore still in trash", "lifecycle:t1", "POST", "/api/tasks/t1/lifecycle", R"({"action":"restore"})", "",
            R"({"task":{"id":"t1","status":"trash"}})", false);
        // After a deletion there is no task to return, so "deleted": true together with the id
        // takes the place of the task object.
        row("1 delete", "lifecycle:t1", "POST", "/api/tasks/t1/lifecycle", R"({"action":"delete","confirmed":true})", "",
            R"({"deleted":true,"id":"t1"})", true);
        row("2 task order", "group-order:g1", "PUT", "/api/groups/g1/reorder", R"({"taskIds":["a","b"]})", "",
            R"({"id":"g1","taskIds":["a","b"]})", true);
        // The same ids in another order are not a proof, because the order is what was asked for.
        row("2 other order", "group-order:g1", "PUT", "/api/groups/g1/reorder", R"({"taskIds":["a","b"]})", "",
            R"({"id":"g1","taskIds":["b","a"]})", false);
        // An empty description that comes back as null counts as cleared.
        row("3 cleared description", "column:3", "PUT", "/api/columns/3", R"({"title":"A","description":""})", "",
            R"({"index":3,"title":"A","description":null})", true);
        // The owner is optional in a column's reply, as the row above shows, but if it is there it
        // must be the account.
        row("3 column of another user", "column:3", "PUT", "/api/columns/3", R"({"title":"A"})", "",
            R"({"index":3,"title":"A","userId":"u2"})", false);
        row("4 web state", "group:g1", "PUT", "/api/groups/g1", R"({"status":"completed"})", R"({"receipt":{"webState":true,"ownerId":"u2"}})",
            R"({"id":"g1","status":"completed","customStatusId":null,"completed":true,"userId":"u2"})", true);
        // Status and flag have to agree: "completed" with "completed": false does not prove a
        // finished group.
        row("4 web state not completed", "group:g1", "PUT", "/api/groups/g1", R"({"status":"completed"})",
            R"({"receipt":{"webState":true,"ownerId":"u2"}})", R"({"id":"g1","status":"completed","completed":false})", false);
        // The sprint's id was chosen by the caller, so the reply must repeat it; s2 for s1 is
        // refused below. An owner other than the account does no harm here, but does for a group.
        row("5 sprint creation", "create-sprint", "POST", "/api/sprints", R"({"id":"s1","name":"S"})", "",
            R"({"id":"s1","name":"S","userId":"u9"})", true);
        row("5 sprint under another id", "create-sprint", "POST", "/api/sprints", R"({"id":"s1","name":"S"})", "",
            R"({"id":"s2","name":"S"})", false);
        row("5 group of another user", "create-group", "POST", "/api/groups", R"({"title":"G"})", "",
            R"({"id":"g1","title":"G","userId":"u2"})", false);
        // A field that was sent must come back. The right id alone doesn't show that the title was
        // saved.
        row("5 document field missing", "document:d1", "PUT", "/api/documents/d1", "{\"title\":\"D\"," + at + "}", "", R"({"id":"d1"})",
            false);
        // Numbers are compared by value, so 5.0 answers 5. That is looser than the allow-list,
        // which refuses 1.0 as an index.
        row("6 task update of focus time", "focus-time:g1:t1", "PUT", "/api/tasks/t1", R"({"timerElapsed":5})",
            R"({"focusWeb":true,"focusGroupId":"g1","focusTaskId":"t1","ownerId":"u2"})", R"({"id":"t1","userId":"u2","timerElapsed":5.0})",
            true);
        row("6 other total", "focus-time:g1:t1", "PUT", "/api/tasks/t1", R"({"timerElapsed":5})",
            R"({"focusWeb":true,"focusGroupId":"g1","focusTaskId":"t1","ownerId":"u2"})", R"({"id":"t1","userId":"u2","timerElapsed":4})",
            false);
        // Matching operation, task, group and delta with the status "applied" are not enough by
        // themselves to prove this action.
        row("7 protocol receipt without its receipt", "focus-time:g1:t1", "POST", "/api/tasks/t1/time", R"({"deltaMs":5})",
            R"({"focusProtocol":1,"focusGroupId":"g1","focusTaskId":"t1","deltaMs":5})",
            R"({"operationId":"op","taskId":"t1","groupId":"g1","deltaMs":5,"status":"applied"})", false);
        // A complete state reply with the time left open; the rows fill %1 to place it at, after
        // or before the expected time.
        const QString state = R"({"id":"g1","userId":"u2","status":"completed","customStatusId":null,"updatedAt":"%1","completed":true,"completedAt":"2024-01-02T00:00:00Z"})";
        // The time may equal the expected one; it must not be earlier, as the row with 2023-12-31
        // shows.
        row("8 state at the expected time", "group:g1", "POST", "/api/groups/g1/state", "{\"status\":\"completed\"," + at + "}",
            R"({"receipt":{"ownerId":"u2"}})", state.arg("2024-01-01T00:00:00Z"), true);
        // A day later than expected, yet refused: the state rule does not accept a time with an
        // offset, while the schedule rule below does.
        row("8 state with an offset", "group:g1", "POST", "/api/groups/g1/state", "{\"status\":\"completed\"," + at + "}",
            R"({"receipt":{"ownerId":"u2"}})", state.arg("2024-01-02T00:00:00+00:00"), false);
        row("8 state earlier", "group:g1", "POST", "/api/groups/g1/state", "{\"status\":\"completed\"," + at + "}",
            R"({"receipt":{"ownerId":"u2"}})", state.arg("2023-12-31T00:00:00Z"), false);
        row("9 flow", "workflow", "POST", "/api/workflow/native", R"({"token":"k","action":"add"})",
            R"({"receipt":{"items":[{"itemId":"a"}]}})", R"({"token":"k2","items":[{"itemId":"a"}]})", true);
        // The items named in the receipt must appear in the reply. An empty list therefore leaves
        // the action unproven, even with a new token.
        row("9 flow without the item", "workflow", "POST", "/api/workflow/native", R"({"token":"k","action":"add"})",
            R"({"receipt":{"items":[{"itemId":"a"}]}})", R"({"token":"k2","items":[]})", false);
        const QString note = R"({"id":"n1","ownerId":"u2","authorUserId":"u1","resourceType":"task","resourceId":"t1","content":"hi","creationOrigin":{"kind":"%1"}})";
        const QString noteBody = R"({"resourceType":"task","resourceId":"t1","content":"hi"})";
        row("10 note", "notes:t1", "POST", "/api/notes", noteBody, R"({"receipt":{"ownerId":"u2"}})", note.arg("human"), true);
        // Owner, author, target and text all match; only the origin differs. A note whose origin
        // is not "human" can't prove one that was sent from here.
        row("10 note written by an agent", "notes:t1", "POST", "/api/notes", noteBody, R"({"receipt":{"ownerId":"u2"}})",
            note.arg("agent"), false);
        row("11 note deleted", "notes:n1", "DELETE", "/api/notes/n1?expectedUpdatedAt=x", "{}", "", R"({"id":"n1"})", true);
        row("11 other note deleted", "notes:n1", "DELETE", "/api/notes/n1?expectedUpdatedAt=x", "{}", "", R"({"id":"n2"})", false);
        // The reply may wrap the note in a "note" object. Once HTML was sent, neither text nor
        // HTML is compared, so different values still prove the edit; id and author are given and
        // match.
        row("12 html edit", "notes:n1", "PATCH", "/api/notes/n1", R"({"content":"a","contentHtml":"<p>a</p>"})", "",
            R"({"note":{"id":"n1","authorUserId":"u1","content":"other","contentHtml":"<p>b</p>"}})", true);
        row("12 edit by someone else", "notes:n1", "PATCH", "/api/notes/n1", R"({"content":"a"})", "",
            R"({"id":"n1","authorUserId":"u2","content":"a"})", false);
        const QString schedule = "{\"dueDate\":\"2024-05-01\",\"dueTime\":null,\"dueTimeZone\":null,\"calendarDurationMinutes\":30," + at + "}";
        const QString scheduled = R"({"id":"t1","userId":"u2","updatedAt":"%1","dueDate":"2024-05-01","dueTime":null,"dueTimeZone":null,"calendarDurationMinutes":30})";
        // Times are compared as instants: 02:00 at +02:00 is 00:00 UTC, exactly the expected time,
        // so the save is proven.
        row("13 schedule with an offset", "schedule:t1", "PUT", "/api/tasks/t1/schedule", schedule, R"({"receipt":{"ownerId":"u2"}})",
            scheduled.arg("2024-01-01T02:00:00+02:00"), true);
        // The same clock time at +03:00 is 23:00 UTC on the day before, an hour too early, and
        // proves nothing.
        row("13 schedule earlier", "schedule:t1", "PUT", "/api/tasks/t1/schedule", schedule, R"({"receipt":{"ownerId":"u2"}})",
            scheduled.arg("2024-01-01T02:00:00+03:00"), false);
        row("14 tag", "create-tag", "POST", "/api/tags", R"({"name":"a","color":"b"})", "", R"({"id":"x","userId":"u1","name":"a","color":"b"})",
            true);
        row("14 tag of another user", "create-tag", "POST", "/api/tags", R"({"name":"a","color":"b"})", "",
            R"({"id":"x","userId":"u2","name":"a","color":"b"})", false);
        row("15 configuration", "group-config:g1", "PUT", "/api/groups/g1/configuration", R"({"expectedRevision":4})", "",
            R"({"groupId":"g1","revision":5})", true);
        // The revision has to move on from the expected 4; a reply that still says 4 shows that
        // nothing was saved.
        row("15 unchanged revision", "group-config:g1", "PUT", "/api/groups/g1/configuration", R"({"expectedRevision":4})", "",
            R"({"groupId":"g1","revision":4})", false);
        row("advanced enabled", "group-advanced:g1", "POST", "/api/groups/g1/advanced-permissions", R"({"action":"enable"})", "",
            R"({"groupId":"g1","enabled":true})", true);
        row("advanced still simple", "group-advanced:g1", "POST", "/api/groups/g1/advanced-permissions", R"({"action":"enable"})", "",
            R"({"enabled":false})", false);
        // The address is compared without the blanks around it and without regard to case, as the
        // reply carries it in a tidied form.
        row("16 share by a typed address", "share:create", "POST", "/api/shares",
            R"({"granteeEmail":"  Ana@Example.COM ","resourceType":"group","resourceId":"g1","role":"editor"})", "",
            R"({"id":"s1","granteeEmail":"ana@example.com","resourceType":"group","resourceId":"g1","role":"editor"})", true);
        row("16 declined answered active", "share:s1", "POST", "/api/shares/s1/respond", R"({"decision":"decline"})", "",
            R"({"id":"s1","status":"active"})", false);
        // A revoked share need not be described: the flag is enough, without an id.
        row("16 revoked", "share:s1", "DELETE", "/api/shares/s1", "{}", "", R"({"revoked":true})", true);
        // A created task is proven by an id and the account as owner. The title may come back
        // changed, but a missing owner leaves the creation unproven.
        row("17 task creation", "create-task", "POST", "/api/tasks", R"({"title":"T"})", "", R"({"id":"t1","userId":"u1","title":"Other"})",
            true);
        row("17 task without owner", "create-task", "POST", "/api/tasks", R"({"title":"T"})", "", R"({"id":"t1","title":"T"})", false);
        row("18 review", "c1", "POST", "/api/flashcards", R"({"action":"review","cardId":"c1","grade":3})", "",
            R"({"cardId":"c1","grade":3,"dueAt":"2024"})", true);
        // Two cards were sent and the count says 2, but only one is listed; count and list have to
        // agree.
        row("18 cards short of the count", "flashcards:create-cards:d1", "POST", "/api/flashcards",
            R"({"action":"create-cards","cards":[{},{}]})", "", R"({"deckId":"d1","created":[{"id":"a"}],"count":2})", false);
        row("18 archive", "flashcards:archive:d1", "POST", "/api/flashcards", R"({"action":"archive"})", "", R"({"id":"d1"})", false);
        // The reply may hold groups that weren't sent, in any position: g1 is found behind g2 by
        // its id. A null owner is accepted, another user's is not.
        row("reorder columns", "groups:reorder", "PUT", "/api/groups/reorder-columns",
            R"({"groups":[{"id":"g1","columnIndex":0,"positionInColumn":1}]})", "",
            R"([{"id":"g2"},{"id":"g1","columnIndex":0,"positionInColumn":1,"userId":null}])", true);
        row("reorder columns of another user", "groups:reorder", "PUT", "/api/groups/reorder-columns",
            R"({"groups":[{"id":"g1","columnIndex":0,"positionInColumn":1}]})", "",
            R"([{"id":"g1","columnIndex":0,"positionInColumn":1,"userId":"u2"}])", false);
    }
    // Builds the operation by hand instead of queuing it, so the rules can also be tried on
    // actions that the allow-list refuses, such as archiving a deck. Nothing is stored or sent.
    void receiptRules() {
        QFETCH(QString, key);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, patch);
        QFETCH(QString, base);
        QFETCH(QString, reply);
        QFETCH(bool, proven);
        Json fullBase = {{"path", path}, {"method", method}};
        const Json extra = json(base.isEmpty() ? "{}" : base);
        // Lays the row's members over path and method. A row without a base gives an empty object,
        // so the loop has nothing to add.
        for (auto it = extra.begin(); it != extra.end(); ++it) fullBase[it.key()] = it.value();
        // Completes the focus-time rows, two of which leave the delta out; the third already
        // carries the same 5.
        if (fullBase.contains("focusGroupId")) fullBase["deltaMs"] = 5;
        PendingOperation::Fields f;
        f.id = QStringLiteral("op");
        f.resourceId = key;
        f.kind = PendingKind::action;
        f.patch = json(patch);
        f.base = fullBase;
        const PendingOperation op(std::move(f));
        const Json answer = json(reply);
        // A column reorder is answered with a list and has its own check, so the path decides
        // which of the two is asked.
        const bool got = path.endsWith("reorder-columns") ? m_queue->_validReorderReply(op, answer)
                                                          : m_queue->_validActionReceipt(op, answer);
        QCOMPARE(got, proven);
    }

    // ---- sending and outcomes -------------------------------------------------------------------

    void sendOutcomes_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status"); // -1 proven reply, -2 unproven reply, 0 no status
        QTest::addColumn<bool>("unknown");
        QTest::addColumn<bool>("notDelivered");
        // The phase after the attempt as phaseOf reports it, so "removed" means that the queue no
        // longer holds the action.
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("error");
        const QString unconfirmed = QStringLiteral("Couldn't confirm the action. Refresh and review. unknown");
        QTest::newRow("proven") << "note" << -1 << false << false << "removed" << "";
        // A reply that proves nothing does not mean that nothing happened, so the action stays for
        // review instead of being dropped or sent again.
        QTest::newRow("not proven") << "note" << -2 << false << false << "uncertain" << unconfirmed;
        // An action that surely never left may simply wait for another attempt. This holds for
        // creations of tasks, columns and lifecycle changes, but not for notes.
        QTest::newRow("creation not delivered") << "create-task" << 0 << false << true << "queued" << "lost not-delivered";
        QTest::newRow("column not delivered") << "column" << 0 << false << true << "queued" << "lost not-delivered";
        QTest::newRow("lifecycle not delivered") << "lifecycle" << 0 << false << true << "queued" << "lost not-delivered";
        // Never reached the server and its caller hears so: nothing is left to review.
        QTest::newRow("note not delivered") << "note" << 0 << false << true << "removed" << "lost not-delivered";
        // The request may have arrived, so going back to "queued" could create the task twice. It
        // becomes "uncertain" instead.
        QTest::newRow("outcome unknown") << "create-task" << 0 << true << false << "uncertain" << "lost unknown";
        // The client reports no unknown outcome in this row or the next two; the queue adds that
        // itself. A 5xx, a 408 or a redirect doesn't tell whether the write took effect.
        QTest::newRow("503") << "note" << 503 << false << false << "uncertain" << "lost 503 unknown";
        QTest::newRow("408") << "share" << 408 << false << false << "uncertain" << "lost 408 unknown";
        QTest::newRow("302") << "note" << 302 << false << false << "uncertain" << "lost 302 unknown";
        // A 409 on a change to something that exists is kept as a conflict for the user to settle.
        // The same status on a note creation, three rows down, only removes the action.
        QTest::newRow("409 on a PUT") << "share" << 409 << false << false << "conflict" << "lost 409";
        QTest::newRow("409 on Flow") << "workflow" << 409 << false << false << "conflict" << "lost 409";
        QTest::newRow("409 on a state change") << "state" << 409 << false << false << "conflict" << "lost 409";
        QTest::newRow("409 on a note creation") << "note" << 409 << false << false << "removed" << "lost 409";
        // An unknown outcome outweighs the status: what would be a conflict becomes "uncertain".
        QTest::newRow("409 marked unknown") << "share" << 409 << true << false << "uncertain" << "lost 409 unknown";
        // This and the next two are plain refusals: the server did not apply the write, so the
        // action goes and the caller gets the error.
        QTest::newRow("429") << "note" << 429 << false << false << "removed" << "lost 429";
        QTest::newRow("422") << "create-task" << 422 << false << false << "removed" << "lost 422";
        QTest::newRow("403") << "share" << 403 << false << false << "removed" << "lost 403";
        // A creation met by an ended session is kept for review instead of vanishing with it.
        QTest::newRow("401 on a creation") << "create-task" << 401 << false << false << "uncertain" << "lost 401";
    }
    // Queues one sample, scripts a single reply or failure for it and sends it. What the caller
    // hears and what the queue keeps are checked separately, because the two can differ.
    void sendOutcomes() {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(bool, unknown);
        QFETCH(bool, notDelivered);
        QFETCH(QString, after);
        QFETCH(QString, error);
        const Sample s = sample(kind);
        const QString id = enqueue(s);
        const QString key = s.method + ' ' + s.path;
        if (status == -1) {
            m_client->answer(key, s.proof);
        } else if (status == -2) {
            // Has the right form but lacks owner, author and content, so it can't prove the note.
            m_client->answer(key, Json{{"id", "n1"}});
        } else {
            // A status of 0 in the row means none, which the exception expresses as nullopt, not
            // as the number 0.
            m_client->fail(key, ZidurezException(QStringLiteral("lost"), status > 0 ? std::optional<int>(status) : std::nullopt,
                                                 unknown, notDelivered));
        }
        // A failed QCOMPARE in the lambda returns from the lambda alone; Qt Test still records the
        // failure, and the checks below run on.
        const Failure failure = queueFailureOf([&] { QCOMPARE(text(send(id)), text(s.proof)); });
        QCOMPARE(failure.text(), error.isEmpty() ? QStringLiteral("<no error>") : error);
        QCOMPARE(phaseOf(id), after);
        // Refusals leave no receipt and no sync log entry.
        QVERIFY(receipts().empty());
        QVERIFY(m_queue->syncLog().empty());
        // Only a queued action is ever sent: nothing goes out twice.
        if (after != "queued") {
            // The refusal is the same whether the action is gone or waits for review, and it comes
            // before the client is asked.
            QCOMPARE(queueFailureOf([&] { send(id); }).text(), QStringLiteral("This action needs review. 409"));
        }
        // One request in total, including the second attempt just made, which therefore never
        // reached the client.
        QCOMPARE(m_client->log.size(), 1);
    }

    void theSessionChangingWhileSendingLeavesTheActionSending() {
        const Sample s = sample("note");
        const QString id = enqueue(s);
        // The session ends while the request is under way, and the reply that follows would be a
        // full proof. Only the session check can stop it from being settled.
        m_client->script.push_back({"POST /api/notes", [this, s](const Json &) {
                                        m_active = false;
                                        return s.proof;
                                    }});
        QCOMPARE(queueFailureOf([&] { send(id); }).text(), QStringLiteral("Your session changed. 409"));
        QCOMPARE(phaseOf(id), QStringLiteral("sending"));
        // The next start of the same account reviews it.
        m_active = true;
        auto restarted = makeQueue();
        test::waitResult(restarted->restore());
        // A restored queue can't know how far a "sending" action got, so it holds it for review
        // and doesn't send it again.
        QCOMPARE(restarted->operations().front().phase(), PendingPhase::uncertain);
    }

    void requestsFollowTheStoredAction() {
        // A DELETE carries no body.
        DurableQueue::ActionOptions options;
        options.method = QStringLiteral("DELETE");
        const QString del = test::waitResult(m_queue->enqueueAction("share:s1", "/api/shares/s1", Json::object(), options));
        m_client->answer("DELETE /api/shares/s1", Json{{"revoked", true}});
        send(del);
        // The action was queued with an empty object, yet the client gets null, meaning no body.
        QVERIFY(m_client->bodies.back().is_null());

        // The reorder of canvas columns is proven by a list, anything else by an object.
        options.method = QStringLiteral("PUT");
        // The options are reused from the deletion above, so both the method and the receipt have
        // to be set anew for the reorder.
        options.receipt = Json{{"ownerId", "u1"}};
        const Json groups = {{"groups", {{{"id", "g1"}, {"columnIndex", 0}, {"positionInColumn", 0}}}}};
        const QString reorder = test::waitResult(m_queue->enqueueAction("groups:reorder", "/api/groups/reorder-columns", groups, options));
        // The fields are right, but they come as a single object where a list is expected, so the
        // action ends as uncertain.
        m_client->answer("PUT /api/groups/reorder-columns", Json{{"id", "g1"}, {"columnIndex", 0}, {"positionInColumn", 0}});
        QVERIFY(queueFailureOf([&] { send(reorder); }).unknown);
        QCOMPARE(phaseOf(reorder), QStringLiteral("uncertain"));
        // The uncertain action still holds the same key. It doesn't stand in the way of a new one,
        // which is sent and settled on its own.
        const QString again = test::waitResult(m_queue->enqueueAction("groups:reorder", "/api/groups/reorder-columns", groups, options));
        m_client->answer("PUT /api/groups/reorder-columns", Json::array({groups["groups"][0]}));
        QVERIFY(send(again).is_array());
        QCOMPARE(phaseOf(again), QStringLiteral("removed"));
        const Sample note = sample("note");
        const QString listed = enqueue(note);
        // The reverse case: a full proof of the note, wrapped in a list, is not accepted.
        m_client->answer("POST /api/notes", Json::array({note.proof}));
        QVERIFY(queueFailureOf([&] { send(listed); }).unknown);
        QCOMPARE(phaseOf(listed), QStringLiteral("uncertain"));
    }

    // ---- acknowledgement records ----------------------------------------------------------------

    void provenActionsLeaveTheirRecords() {
        const Sample schedule = sample("schedule");
        const QString scheduleId = enqueue(schedule);
        m_client->answer("PUT /api/tasks/t1/schedule", schedule.proof);
        send(scheduleId);
        const Sample tag = sample("tag");
        const QString tagId = enqueue(tag);
        m_client->answer("POST /api/tags", tag.proof);
        send(tagId);
        const Sample group = sample("group");
        const QString groupId = enqueue(group);
        m_client->answer("PUT /api/groups/g1", group.proof);
        send(groupId);

        // Three proven actions but two records: a schedule save and a new tag leave one for the
        // tool that started them, an ordinary group update leaves none.
        const auto records = receipts();
        QCOMPARE(records.size(), size_t(2));
        // The record takes taskId and formDraft from the receipt and keeps the reply whole. Its
        // resourceId is "schedule-ack", not the action's key. arg() with two values fills both
        // places in one pass, so a percent sign in the reply can't be taken for a placeholder.
        QCOMPARE(text(records[0]), QStringLiteral(R"({"opId":"%1","resourceId":"schedule-ack","taskId":"t1","formDraft":)"
                                                  R"({"fields":{"dueDate":"2024-05-01"},"base":{}},"serverReceipt":%2})")
                                       .arg(scheduleId, text(schedule.proof)));
        QCOMPARE(text(records[1]["serverReceipt"]), text(tag.proof));
        QCOMPARE(records[1]["resourceId"], Json("created-tag"));
        // The time itself varies from run to run, so only the closing Z, the mark of UTC, is
        // checked.
        QVERIFY(records[1]["resolvedAt"].get<std::string>().back() == 'Z');
    }

    void tagAndScheduleRecordsAreTakenUpByTheirTools() {
        const Sample tag = sample("tag");
        QStringList tagOps;
        // Both tags have the same content and the same reply, so the records can be told apart by
        // opId alone.
        for (int i = 0; i < 2; ++i) {
            tagOps << enqueue(tag);
            m_client->answer("POST /api/tags", tag.proof);
            send(tagOps.back());
        }
        const Sample schedule = sample("schedule");
        const QString scheduleOp = enqueue(schedule);
        m_client->answer("PUT /api/tasks/t1/schedule", schedule.proof);
        send(scheduleOp);

        // Records outlive a restart until consumed, and callers get copies.
        m_queue = makeQueue();
        test::waitResult(m_queue->restore());
        auto tags = m_queue->createdTagReceipts("t1");
        QCOMPARE(tags.size(), size_t(2));
        QCOMPARE(tags[0]["opId"], Json(tagOps[0].toStdString()));
        QCOMPARE(tags[1]["opId"], Json(tagOps[1].toStdString()));
        // Had the call handed out the queue's own records, this change would make one of them
        // belong to another task, and the next lookup would find only one.
        tags[0]["taskId"] = "changed";
        QCOMPARE(m_queue->createdTagReceipts("t1").size(), size_t(2));
        QVERIFY(m_queue->createdTagReceipts("t2").empty());
        QCOMPARE(m_queue->scheduleReceipts("t1").size(), size_t(1));

        // Consuming a schedule record by the id of a tag record removes nothing.
        test::waitResult(m_queue->consumeScheduleReceipt(tagOps[0]));
        QCOMPARE(m_queue->createdTagReceipts("t1").size(), size_t(2));
        // Takes away the record with this opId and leaves its twin, although the two agree in
        // everything else that the tool sends.
        test::waitResult(m_queue->consumeCreatedTagReceipt(tagOps[0]));
        QCOMPARE(m_queue->createdTagReceipts("t1").size(), size_t(1));
        QCOMPARE(m_queue->createdTagReceipts("t1")[0]["opId"], Json(tagOps[1].toStdString()));
        test::waitResult(m_queue->consumeScheduleReceipt(scheduleOp));
        QVERIFY(m_queue->scheduleReceipts("t1").empty());
    }

    void scheduleSavesUnderReviewCanBeArchived() {
        const Sample schedule = sample("schedule");
        const QString inConflict = enqueue(schedule);
        m_client->fail("PUT /api/tasks/t1/schedule", ZidurezException(QStringLiteral("stale"), 409));
        // The failure is expected and thrown away; the phase check that follows shows that it led
        // to a conflict.
        queueFailureOf([&] { send(inConflict); });
        QCOMPARE(phaseOf(inConflict), QStringLiteral("conflict"));
        const QString inFlight = enqueue(schedule);
        // Puts the action into the sending phase without a request, so its state can be tested
        // while a reply would still be due.
        test::waitResult(m_queue->_setPhase(inFlight, PendingPhase::sending));

        const QString unavailable = QStringLiteral("Revisión no disponible.");
        // Three refusals with one message: an action that is being sent, a conflict asked for
        // under the wrong task, and, below, a parked action.
        QCOMPARE(queueFailureOf([&] { test::waitResult(m_queue->archiveScheduleAction(inFlight, "t1")); }).message, unavailable);
        QCOMPARE(queueFailureOf([&] { test::waitResult(m_queue->archiveScheduleAction(inConflict, "t2")); }).message, unavailable);
        test::waitResult(m_queue->_setPhase(inFlight, PendingPhase::parked));
        QCOMPARE(queueFailureOf([&] { test::waitResult(m_queue->archiveScheduleAction(inFlight, "t1")); }).message, unavailable);

        // The conflict under its own task can be archived, which removes it from the queue.
        test::waitResult(m_queue->archiveScheduleAction(inConflict, "t1"));
        QCOMPARE(phaseOf(inConflict), QStringLiteral("removed"));
        const Json record = receipts().back();
        // The record keeps the values the user entered and the path they were meant for, so they
        // are not lost when the action leaves the queue.
        QCOMPARE(record["decision"], Json("archived-private"));
        QCOMPARE(record["resourceId"], Json("schedule:t1"));
        QCOMPARE(text(record["patch"]), text(schedule.body));
        QCOMPARE(record["base"]["path"], Json("/api/tasks/t1/schedule"));
    }
};

// Runs without a GUI application. The moc include below must stay in this file, since it needs the
// class definition above it.
QTEST_GUILESS_MAIN(QueueActionsTest)
#include "tst_queue_actions.moc"
