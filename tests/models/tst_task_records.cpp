// The task map: reading rules, known flags, assignees, completion and the writer's exact text.
#include "app/core/errors.h"
#include "app/models/task_item.h"

#include <QTest>

using namespace zidurez;

namespace {

// Parses the literals used throughout the tests, so inputs can be written as the JSON text a
// caller would hold.
Json TaskJ(const char *text) { return Json::parse(text); }
// Going through text makes key order and number form part of a comparison, which comparing two
// parsed values could leave unnoticed.
std::string TaskT(const Json &j) { return jsonText(j); }
// Builds a record from the two ids that the reader demands plus the keys under test. The extra
// keys are laid over the base, so "{}" gives the smallest readable task and an extra "id" would
// replace "t1".
TaskItem task(const char *extra) {
    Json m = TaskJ(R"({"id":"t1","userId":"u1"})");
    m.update(TaskJ(extra));
    return TaskItem::fromJson(m);
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared. A slot ending in _data
// is not a test itself: it fills the table for the slot of the same name, which then runs once per
// row.
class TestTaskRecords : public QObject {
    Q_OBJECT

private slots:
    // A full map goes through the reader and the writer, with a few entries mixed in that must not
    // survive: the 3 in recurrenceHistory, the 1 in allowed, the key "unknown" and assignee a2,
    // whose id is not in assigneeUserIds.
    void golden() {
        const TaskItem t = TaskItem::fromJson(TaskJ(R"({
            "id":"t1","userId":"u1","title":"Write","status":"completed","completedAt":"2024-01-02T03:04:05.000Z",
            "groupId":"g1","dueDate":"2024-01-05","calendarDurationMinutes":45,
            "recurrence":{"interval":2,"unit":"week","resetSubtasks":true},"recurrenceNextAt":"n",
            "recurrenceHistory":[{"reopenedAt":"x"},3],"timerElapsed":1500.5,
            "subtasks":[{"id":"s1","title":"A","order":1.5},{"id":"s2","status":"completed","parentTaskId":"t1"}],
            "isBlocked":true,"blockingReason":"waiting","assigneeUserIds":["a1"],
            "assignees":[{"id":"a1","name":"Ann","avatar":"p"},{"id":"a2"}],"tagIds":["x","y"],
            "stateCapabilities":{"enabled":true,"allowed":["pending",1,"cs1"]},"sharedWithMe":true,"sharedVia":"group",
            "lifecycleCapabilities":{"canTrash":true},"unknown":"dropped"})"));
        // The writer has its own fixed key order and fills defaults, so subtask s1 gains status
        // "pending", s2 gains an empty title and Ann an empty email. The Known flags are absent
        // from the input and are derived from the keys that were present.
        QCOMPARE(TaskT(t.toJson()),
                 R"({"id":"t1","userId":"u1","title":"Write","status":"completed","customStatusId":null,"groupId":"g1",)"
                 R"("sprintId":null,"description":null,"content":null,"urgency":null,"dueDate":"2024-01-05","dueDateKnown":true,)"
                 R"("dueTime":null,"dueTimeZone":null,"updatedAt":null,"completedAt":"2024-01-02T03:04:05.000Z",)"
                 R"("calendarDurationMinutes":45,"recurrence":{"interval":2,"unit":"week","resetSubtasks":true},)"
                 R"("recurrenceKnown":true,"recurrenceNextAt":"n","recurrenceHistory":[{"reopenedAt":"x"}],"timerElapsed":1500.5,)"
                 R"("subtasks":[{"id":"s1","title":"A","status":"pending","order":1.5},{"id":"s2","title":"","status":"completed","parentTaskId":"t1"}],)"
                 R"("isBlocked":true,"blockingReason":"waiting","assigneeUserIds":["a1"],"assignees":[{"id":"a1","name":"Ann","email":"","avatar":"p"}],)"
                 R"("tagIds":["x","y"],"tagIdsKnown":true,"stateCapabilities":{"enabled":true,"allowed":["pending","cs1"]},)"
                 R"("sharedWithMe":true,"sharedVia":"group","lifecycleCapabilities":{"canTrash":true}})");
        // Reading the written form must give an equal record, so the defaults and derived flags
        // have to be stable after one pass.
        QCOMPARE(TaskItem::fromJson(t.toJson()), t);
        // With the rule enabled, either the status or the custom status id has to be in the
        // allowed list. "completed" is not listed, so it passes only together with "cs1".
        QVERIFY(t.allows("pending", std::nullopt));
        QVERIFY(t.allows("completed", QString("cs1")));
        QVERIFY(!t.allows("completed", std::nullopt));
    }
    // Most absent values are written as null, but completedAt, recurrence and
    // lifecycleCapabilities are left out altogether. A missing allowed list is written as null,
    // not as an empty list.
    void minimalWriter() {
        QCOMPARE(TaskT(task("{}").toJson()),
                 R"({"id":"t1","userId":"u1","title":"","status":"pending","customStatusId":null,"groupId":null,"sprintId":null,)"
                 R"("description":null,"content":null,"urgency":null,"dueDate":null,"dueDateKnown":false,"dueTime":null,)"
                 R"("dueTimeZone":null,"updatedAt":null,"calendarDurationMinutes":null,"recurrenceKnown":false,)"
                 R"("recurrenceNextAt":null,"recurrenceHistory":null,"timerElapsed":null,"subtasks":null,"isBlocked":false,)"
                 R"("blockingReason":null,"assigneeUserIds":[],"assignees":[],"tagIds":[],"tagIdsKnown":false,)"
                 R"("stateCapabilities":{"enabled":false,"allowed":null},"sharedWithMe":false,"sharedVia":null})");
    }
    // Each row breaks one key that the reader refuses to guess about: an id is missing or null, or
    // a value has the wrong type. A fault inside a nested subtask or assignee rejects the whole
    // task.
    void strictKeys_data() {
        QTest::addColumn<QString>("map");
        QTest::newRow("id missing") << R"({"userId":"u"})";
        QTest::newRow("id number") << R"({"id":1,"userId":"u"})";
        QTest::newRow("userId null") << R"({"id":"t","userId":null})";
        QTest::newRow("title number") << R"({"id":"t","userId":"u","title":1})";
        QTest::newRow("dueDate list") << R"({"id":"t","userId":"u","dueDate":[]})";
        QTest::newRow("timerElapsed text") << R"({"id":"t","userId":"u","timerElapsed":"5"})";
        QTest::newRow("subtasks object") << R"({"id":"t","userId":"u","subtasks":{}})";
        QTest::newRow("subtask not object") << R"({"id":"t","userId":"u","subtasks":["s"]})";
        QTest::newRow("subtask without id") << R"({"id":"t","userId":"u","subtasks":[{"title":"x"}]})";
        QTest::newRow("subtask order text") << R"({"id":"t","userId":"u","subtasks":[{"id":"s","order":"1"}]})";
        QTest::newRow("stateCapabilities list") << R"({"id":"t","userId":"u","stateCapabilities":[]})";
        QTest::newRow("allowed text") << R"({"id":"t","userId":"u","stateCapabilities":{"allowed":"x"}})";
        QTest::newRow("assignee name number") << R"({"id":"t","userId":"u","assignees":[{"id":"a","name":3}]})";
    }
    void strictKeys() {
        QFETCH(QString, map);
        // The exception type matters as well: a failure of another kind, such as a raw JSON type
        // error escaping from the reader, would fail the row.
        QVERIFY_THROWS_EXCEPTION(FormatError, TaskItem::fromJson(Json::parse(map.toStdString())));
    }
    void lenientKeys() {
        // Keys read by test never fail.
        const TaskItem t = task(R"({"isBlocked":"yes","tagIds":"x","calendarDurationMinutes":"30","recurrenceHistory":{},
            "lifecycleCapabilities":[1],"sharedWithMe":1,"assignees":[{"name":"no id"},5],"assignee":"a"})");
        QVERIFY(!t.isBlocked());
        QVERIFY(t.tagIds().isEmpty());
        QVERIFY(!t.calendarDurationMinutes());
        QVERIFY(!t.recurrenceHistory());
        QVERIFY(t.lifecycleCapabilities().is_null());
        QVERIFY(t.assignees().empty());
        // The duration must be written as a whole number. 30.0 is parsed as a floating-point
        // value, so it is dropped although it equals 30.
        QVERIFY(!task(R"({"calendarDurationMinutes":30.0})").calendarDurationMinutes());
    }
    // An absent list and an empty one are different states and must stay so through the writer:
    // null when nothing was said about subtasks, [] when there are none.
    void subtasksNullVsEmpty() {
        QVERIFY(!task("{}").subtasks());
        QCOMPARE(TaskT(task("{}").toJson()["subtasks"]), "null");
        QVERIFY(task(R"({"subtasks":[]})").subtasks()->empty());
        QCOMPARE(TaskT(task(R"({"subtasks":[]})").toJson()["subtasks"]), "[]");
    }
    // A flag tells a value that was never sent from one that was sent as empty. The presence of
    // the key decides, so an explicit null due date or recurrence counts as known.
    void knownFlags_data() {
        QTest::addColumn<QString>("map");
        QTest::addColumn<bool>("dueDateKnown");
        QTest::addColumn<bool>("recurrenceKnown");
        QTest::addColumn<bool>("tagIdsKnown");
        QTest::newRow("nothing") << "{}" << false << false << false;
        QTest::newRow("dueDate null present") << R"({"dueDate":null})" << true << false << false;
        // An explicit false wins over the presence of the value.
        QTest::newRow("dueDateKnown false") << R"({"dueDate":"2024-01-01","dueDateKnown":false})" << false << false << false;
        QTest::newRow("dueDateKnown text") << R"({"dueDateKnown":"true"})" << false << false << false;
        QTest::newRow("recurrence null") << R"({"recurrence":null})" << false << true << false;
        // An interval of 0 makes the recurrence invalid. An unreadable recurrence counts as not
        // known, and the next row shows that even an explicit true cannot override that.
        QTest::newRow("recurrence invalid") << R"({"recurrence":{"interval":0,"unit":"day","resetSubtasks":false}})" << false << false << false;
        QTest::newRow("recurrence invalid, known") << R"({"recurrence":"x","recurrenceKnown":true})" << false << false << false;
        QTest::newRow("recurrenceKnown without value") << R"({"recurrenceKnown":true})" << false << true << false;
        QTest::newRow("recurrenceKnown false") << R"({"recurrence":null,"recurrenceKnown":false})" << false << false << false;
        QTest::newRow("tags valid") << R"({"tagIds":["a","b"]})" << false << false << true;
        QTest::newRow("tags empty list") << R"({"tagIds":[]})" << false << false << true;
        // Tags are known only if the whole list is sound: one repeated, empty or non-text entry
        // clears the flag for all of them.
        QTest::newRow("tags duplicate") << R"({"tagIds":["a","a"]})" << false << false << false;
        QTest::newRow("tags empty text") << R"({"tagIds":["a",""]})" << false << false << false;
        QTest::newRow("tags number") << R"({"tagIds":["a",1]})" << false << false << false;
        QTest::newRow("tags known false") << R"({"tagIds":["a"],"tagIdsKnown":false})" << false << false << false;
        QTest::newRow("many tags") << R"({"tagIds":["a","b","c","d","e","f","g","h","i","j"]})" << false << false << true;
        // The repeat sits as far apart as the list allows, so a check that compares only
        // neighbours would miss it.
        QTest::newRow("many tags, the last repeats the first") << R"({"tagIds":["a","b","c","d","e","f","g","h","i","a"]})" << false << false << false;
    }
    void knownFlags() {
        QFETCH(QString, map);
        QFETCH(bool, dueDateKnown);
        QFETCH(bool, recurrenceKnown);
        QFETCH(bool, tagIdsKnown);
        // The temporary byte array lives until the end of this statement, so the pointer stays
        // valid while task() parses it.
        const TaskItem t = task(map.toUtf8().constData());
        QCOMPARE(t.dueDateKnown(), dueDateKnown);
        QCOMPARE(t.recurrenceKnown(), recurrenceKnown);
        QCOMPARE(t.tagIdsKnown(), tagIdsKnown);
        // The writer leaves "recurrence" out exactly when the record does not know it.
        QCOMPARE(t.toJson().contains("recurrence"), recurrenceKnown);
        // A record may know that there is no recurrence, but it must never hold one while claiming
        // not to know it.
        QVERIFY(!t.recurrence() || recurrenceKnown);
    }
    // Texts are written as their UTF-8 whatever they hold: plain ASCII, accents, signs, characters
    // beyond the basic plane and a lone surrogate (written as the replacement character).
    void writtenTextsAreTheirUtf8_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("ascii") << QStringLiteral("Task number 12 (2024-03-01)");
        QTest::newRow("accents") << QStringLiteral("Café con leche, año");
        QTest::newRow("signs and emoji") << QStringLiteral("Done ✓ 😀");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("x");
        QTest::newRow("ascii then not") << QStringLiteral("plain text, then ñ");
    }
    void writtenTextsAreTheirUtf8() {
        QFETCH(QString, text);
        QCOMPARE(utf8Text(text), text.toStdString());
        // The conversion from QString to Json has to give the same bytes as utf8Text.
        Json title = text;
        QCOMPARE(title.get<std::string>(), text.toStdString());
        // The text is encoded as a JSON string first, so quotes or control characters could not
        // break the map. The expected title also goes through UTF-8, because a lone surrogate
        // comes back as the replacement character and would no longer equal the original text.
        QCOMPARE(task(("{\"title\":" + jsonText(Json(text.toStdString())) + "}").c_str()).title(), QString::fromStdString(text.toStdString()));
    }
    // The list itself is more forgiving than tagIdsKnown: repeats and empty texts stay in place
    // and only the number is dropped.
    void duplicateTagsKept() {
        QCOMPARE(task(R"({"tagIds":["a","a",1,""]})").tagIds(), (QStringList{"a", "a", ""}));
    }
    void assignees() {
        // A repeated id keeps its first position but takes the later entry, so a, b, a reads as a
        // with the name "Second", followed by b.
        const TaskItem dup = task(R"({"assignees":[{"id":"a","name":"First"},{"id":"b"},{"id":"a","name":"Second"}]})");
        QCOMPARE(dup.assignees().size(), size_t(2));
        QCOMPARE(dup.assignees()[0].name(), QString("Second"));
        QCOMPARE(dup.assignees()[1].id(), QString("b"));
        // An id list that is present but empty still filters, so it removes every assignee.
        QVERIFY(task(R"({"assignees":[{"id":"a"}],"assigneeUserIds":[]})").assignees().empty());
        const TaskItem single = task(R"({"assigneeUserId":"a","assignee":{"id":"z"}})");
        QCOMPARE(single.assigneeUserIds(), QStringList{"a"});
        QCOMPARE(single.assignees().size(), size_t(1)); // only the list key filters
        // The list key takes precedence over the single one, so "b" is ignored. Repeated ids are
        // kept and the number is dropped.
        QCOMPARE(task(R"({"assigneeUserIds":["a","a",2],"assigneeUserId":"b"})").assigneeUserIds(), (QStringList{"a", "a"}));
    }
    // The completion time counts only while the status is "completed". completedAt is tried first
    // and completion.at is used when it is missing or empty. An empty expected text stands for no
    // time at all.
    void completion_data() {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in progress with time") << R"({"status":"in_progress","completedAt":"x"})" << "";
        QTest::newRow("completion object") << R"({"status":"completed","completion":{"at":"y"}})" << "y";
        QTest::newRow("empty completedAt falls through") << R"({"status":"completed","completedAt":"","completion":{"at":"y"}})" << "y";
        QTest::newRow("completion not object") << R"({"status":"completed","completion":"y"})" << "";
        QTest::newRow("completedAt wins") << R"({"status":"completed","completedAt":"x","completion":{"at":"y"}})" << "x";
    }
    void completion() {
        QFETCH(QString, map);
        QFETCH(QString, expected);
        const Json m = Json::parse(map.toStdString());
        // The function on the raw map and the record built from it must agree, so each row checks
        // both.
        QCOMPARE(taskCompletedAt(m).value_or(QString()), expected);
        QCOMPARE(task(map.toUtf8().constData()).completedAt().value_or(QString()), expected);
    }
    // The last argument is the status before the change. Only a move into "completed" takes a
    // fresh time, which replaces an older one.
    void stamping() {
        const DateTime now = DateTime::utc(2024, 3, 4, 5, 6, 7, 8);
        const Json fresh = stampTaskCompletion(TaskJ(R"({"status":"completed","completedAt":"old"})"), now, "pending");
        QCOMPARE(TaskT(fresh["completedAt"]), R"("2024-03-04T05:06:07.008Z")");
        const Json kept = TaskJ(R"({"status":"completed","completedAt":"old"})");
        // A task that was already completed keeps its time, so saving it again does not shift the
        // moment of completion.
        QCOMPARE(stampTaskCompletion(kept, now, "completed"), kept);
        // If the time is missing, it is filled in even though the status did not change.
        const Json none = stampTaskCompletion(TaskJ(R"({"status":"completed"})"), now, "completed");
        QCOMPARE(TaskT(none["completedAt"]), R"("2024-03-04T05:06:07.008Z")");
        const Json reopened = stampTaskCompletion(TaskJ(R"({"status":"pending","completedAt":"old"})"), now, "completed");
        // Reopening writes an explicit null instead of removing the key, and a missing key would
        // not show that.
        QVERIFY(reopened.contains("completedAt"));
        QVERIFY(reopened["completedAt"].is_null());
        // A local time is written in UTC.
        const Json local = stampTaskCompletion(TaskJ(R"({"status":"completed"})"), now.toLocal(), "pending");
        QCOMPARE(TaskT(local["completedAt"]), R"("2024-03-04T05:06:07.008Z")");
    }
    void quickOpen() {
        QCOMPARE(quickOpenEditedAt(std::nullopt, std::nullopt), 0);
        // The first text wins whenever it is present. If it can't be parsed the result is 0, and
        // the valid second text is not tried.
        QCOMPARE(quickOpenEditedAt(QString("garbage"), QString("2024-01-01T00:00:00Z")), 0);
        QCOMPARE(quickOpenEditedAt(std::nullopt, QString("1970-01-01T00:00:01.999Z")), 1999);
        // Half a millisecond before the epoch is -0.5 ms and must round down to -1. Cutting
        // towards zero would give 0, the value also used for no date.
        QCOMPARE(quickOpenEditedAt(QString("1969-12-31T23:59:59.9995Z"), std::nullopt), -1);
    }
    void allowsRules() {
        // Enabled without a list allows nothing, while a rule that is not enabled allows
        // everything, even with an empty list. The text "true" does not count as enabled.
        QVERIFY(!task(R"({"stateCapabilities":{"enabled":true}})").allows("pending", std::nullopt));
        QVERIFY(task(R"({"stateCapabilities":{"enabled":false,"allowed":[]}})").allows("pending", std::nullopt));
        QVERIFY(task(R"({"stateCapabilities":{"enabled":"true","allowed":[]}})").allows("x", std::nullopt));
    }
};

// Supplies a main with a core application only, so the tests need no display.
QTEST_GUILESS_MAIN(TestTaskRecords)
#include "tst_task_records.moc"
