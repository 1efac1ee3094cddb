// Reading rules and the smaller records: recurrence, structure, documents, calendar rows, Flow,
// signals, focus sessions, shares, contacts and flashcards.
#include "app/core/errors.h"
#include "app/models/advanced_permissions.h"
#include "app/models/contact_suggestion.h"
#include "app/models/focus_session.h"
#include "app/models/group_document_tags.h"
#include "app/models/json_read.h"
#include "app/models/models.h"
#include "app/models/task_signal.h"
#include "app/models/workflow_note.h"
#include "app/models/workflow_ref.h"

#include <QTest>
#include <qcoro/qcorotask.h>

using namespace zidurez;

namespace {

// Raw JSON literals become values here, so a test can state its input exactly as it would arrive,
// wrong types and foreign elements included.
Json J(const char *text) { return Json::parse(text); }
// Tests compare this written text rather than the JSON values, so member order, explicit nulls and
// left-out members all count as part of the expected result.
std::string T(const Json &j) { return jsonText(j); }

// Runs f and hands back the message of the FormatError it raises, so a test can check the wording
// and not only the type. An exception of another type is not caught here and fails the calling
// test. When f returns normally, the marker text comes back, which differs from the messages
// compared below, so a missing error shows up as a mismatch.
template <typename F>
QString formatErrorOf(F &&f) {
    try {
        f();
    } catch (const FormatError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

// Qt Test runs the private slots one after another. A slot whose name ends in _data is not a test
// itself: it fills the table for the slot of the same name, which then runs once per row. The
// class has no fields, so each test builds its records from its own literals. The usual pattern is
// to read loose JSON, compare the exact text written back, then read that text again and expect an
// equal record.
class TestRecords : public QObject {
    Q_OBJECT

private slots:
    // --- the shared reading rules -------------------------------------------------------------
    void readingRules_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("expected"); // "throws" or the JSON of the result (null for none)

        // The rows separate two outcomes for bad input: an exception and a null result. A required
        // text throws when the key is missing, null or of another type. An optional text throws
        // only for the wrong type, and it keeps an empty text as a value distinct from none.
        QTest::newRow("required text") << "required" << R"({"k":"a"})" << R"("a")";
        QTest::newRow("required missing") << "required" << R"({})" << "throws";
        QTest::newRow("required null") << "required" << R"({"k":null})" << "throws";
        QTest::newRow("required number") << "required" << R"({"k":1})" << "throws";
        QTest::newRow("optional missing") << "optional" << R"({})" << "null";
        QTest::newRow("optional null") << "optional" << R"({"k":null})" << "null";
        QTest::newRow("optional empty kept") << "optional" << R"({"k":""})" << R"("")";
        QTest::newRow("optional wrong type") << "optional" << R"({"k":true})" << "throws";
        // The non-empty and non-blank rules are lenient: a number or a list gives none instead of
        // an exception. They differ on white space. Two spaces count as content for non-empty,
        // while a space and a tab count as nothing for non-blank. Neither rule trims what it
        // returns, so a padded letter keeps its padding.
        QTest::newRow("non-empty empty") << "nonEmpty" << R"({"k":""})" << "null";
        QTest::newRow("non-empty blank kept") << "nonEmpty" << R"({"k":"  "})" << R"("  ")";
        QTest::newRow("non-empty number") << "nonEmpty" << R"({"k":3})" << "null";
        QTest::newRow("non-blank blank") << "nonBlank" << R"({"k":" \t"})" << "null";
        QTest::newRow("non-blank untrimmed") << "nonBlank" << R"({"k":" a "})" << R"(" a ")";
        QTest::newRow("non-blank list") << "nonBlank" << R"({"k":["a"]})" << "null";
        // Only the JSON value true counts. The text true, the number 1 and a missing key give
        // false, without an exception and without a third, unknown state.
        QTest::newRow("true only true") << "trueOnly" << R"({"k":true})" << "true";
        QTest::newRow("true only text") << "trueOnly" << R"({"k":"true"})" << "false";
        QTest::newRow("true only one") << "trueOnly" << R"({"k":1})" << "false";
        QTest::newRow("true only missing") << "trueOnly" << R"({})" << "false";
        // The fraction is cut towards zero, so -2.9 gives -2 where rounding down would give -3.
        QTest::newRow("integer part fraction") << "intPart" << R"({"k":2.9})" << "2";
        QTest::newRow("integer part negative") << "intPart" << R"({"k":-2.9})" << "-2";
        QTest::newRow("integer part text") << "intPart" << R"({"k":"2"})" << "throws";
        // Numbers that do not fit a signed 64-bit integer are refused instead of converted. 1e300
        // is far out of range, and the next row is 2^64 - 1, which parses as a valid unsigned
        // number but would wrap to -1 in a plain cast.
        QTest::newRow("integer part too large") << "intPart" << R"({"k":1e300})" << "throws";
        QTest::newRow("integer part huge unsigned") << "intPart" << R"({"k":18446744073709551615})" << "throws";
        QTest::newRow("integer part null") << "intPart" << R"({"k":null})" << "null";
        // This rule looks at how the number was written: 30 is an integer, while 30.0 is parsed as
        // floating point and gives none, although the values are equal. Compare the integer part
        // rule above, which takes fractions but throws on text, where this one gives none.
        QTest::newRow("integer only 30") << "intOnly" << R"({"k":30})" << "30";
        QTest::newRow("integer only 30.0") << "intOnly" << R"({"k":30.0})" << "null";
        QTest::newRow("integer only text") << "intOnly" << R"({"k":"30"})" << "null";
        // Elements that are not text are dropped one by one and the rest keep their order, so one
        // foreign element does not cost the whole list. A value that is present but not a list
        // throws, and null means no list.
        QTest::newRow("id list foreign elements") << "idList" << R"({"k":["a",1,null,"b",{}]})" << R"(["a","b"])";
        QTest::newRow("id list null") << "idList" << R"({"k":null})" << "null";
        QTest::newRow("id list text") << "idList" << R"({"k":"a"})" << "throws";
    }
    void readingRules() {
        QFETCH(QString, rule);
        QFETCH(QString, map);
        QFETCH(QString, expected);
        const Json m = Json::parse(map.toStdString());
        using namespace jsonread;
        // The declared return type turns every branch into the same JSON value, with an empty
        // optional shown as null. Keeping the call inside a lambda also delays it until the
        // exception check or the comparison below runs it. A mistyped rule name reaches the last
        // return, which matches neither a throws row nor an expected value in the table.
        auto run = [&]() -> Json {
            if (rule == "required") return requiredText(m, "k");
            if (rule == "optional") return textOrNull(optionalText(m, "k"));
            if (rule == "nonEmpty") return textOrNull(nonEmptyText(m, "k"));
            if (rule == "nonBlank") return textOrNull(nonBlankText(m, "k"));
            if (rule == "trueOnly") return trueOnly(m, "k");
            if (rule == "intPart") return intOrNull(optionalIntegerPart(m, "k"));
            if (rule == "intOnly") return intOrNull(integerIfInteger(m, "k"));
            if (rule == "idList") return textListOrNull(optionalIdList(m, "k"));
            return "unknown rule";
        };
        // The bare word throws cannot be confused with a result, because a text result is written
        // as JSON and so carries quotation marks.
        if (expected == "throws") {
            QVERIFY_THROWS_EXCEPTION(FormatError, run());
        } else {
            QCOMPARE(QString::fromStdString(T(run())), expected);
        }
    }

    // --- recurrence -----------------------------------------------------------------------------
    void recurrenceParse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // The interval runs from 1 to 365 with both ends included. These two rows sit on the
        // limits, and 0 and 366 further down sit just outside them.
        QTest::newRow("1 day") << R"({"interval":1,"unit":"day","resetSubtasks":false})" << true;
        QTest::newRow("365 month") << R"({"interval":365,"unit":"month","resetSubtasks":true})" << true;
        QTest::newRow("keys in other order") << R"({"unit":"week","resetSubtasks":true,"interval":2})" << true;
        QTest::newRow("0") << R"({"interval":0,"unit":"day","resetSubtasks":false})" << false;
        QTest::newRow("366") << R"({"interval":366,"unit":"day","resetSubtasks":false})" << false;
        QTest::newRow("-1") << R"({"interval":-1,"unit":"day","resetSubtasks":false})" << false;
        // Whole values written as 3.0 or 3e0 are refused, because both parse as floating point.
        // The interval must be an integer in the JSON itself, not merely a number without a
        // fraction.
        QTest::newRow("3.0") << R"({"interval":3.0,"unit":"day","resetSubtasks":false})" << false;
        QTest::newRow("exponent") << R"({"interval":3e0,"unit":"day","resetSubtasks":false})" << false;
        QTest::newRow("text 3") << R"({"interval":"3","unit":"day","resetSubtasks":false})" << false;
        QTest::newRow("huge") << R"({"interval":18446744073709551615,"unit":"day","resetSubtasks":false})" << false;
        // Units are compared exactly: capitals, plurals, the empty text and year are all refused.
        QTest::newRow("Week") << R"({"interval":1,"unit":"Week","resetSubtasks":false})" << false;
        QTest::newRow("weeks") << R"({"interval":1,"unit":"weeks","resetSubtasks":false})" << false;
        QTest::newRow("year") << R"({"interval":1,"unit":"year","resetSubtasks":false})" << false;
        QTest::newRow("empty unit") << R"({"interval":1,"unit":"","resetSubtasks":false})" << false;
        // The flag must be a real JSON boolean. Text, 0 and null are not read as true or false,
        // unlike the lenient flags elsewhere in these tests.
        QTest::newRow("reset text") << R"({"interval":1,"unit":"day","resetSubtasks":"true"})" << false;
        QTest::newRow("reset 0") << R"({"interval":1,"unit":"day","resetSubtasks":0})" << false;
        QTest::newRow("reset null") << R"({"interval":1,"unit":"day","resetSubtasks":null})" << false;
        // The object must have exactly the three known keys. One extra key refuses the whole rule,
        // even when its name is empty, and so does one missing key.
        QTest::newRow("fourth key") << R"({"interval":1,"unit":"day","resetSubtasks":false,"id":"x"})" << false;
        QTest::newRow("empty key") << R"({"interval":1,"unit":"day","resetSubtasks":false,"":1})" << false;
        QTest::newRow("missing reset") << R"({"interval":1,"unit":"day"})" << false;
        QTest::newRow("list") << R"([1,"day",false])" << false;
        QTest::newRow("null") << "null" << false;
    }
    void recurrenceParse() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // Invalid input yields an empty optional, not an exception, for a list and a null as well
        // as for a bad member. The rule may therefore be dereferenced only on the valid path
        // below.
        const auto rule = RecurrenceRule::parse(Json::parse(text.toStdString()));
        QCOMPARE(rule.has_value(), valid);
        if (valid) {
            // Always written back with the three members in their fixed order.
            const Json written = rule->toJson();
            // Writing must be stable: reading the written rule and writing it again gives the same
            // JSON. The check on the first key matters most for the row whose input starts with
            // unit, since it shows that the input order is not carried over.
            QCOMPARE(RecurrenceRule::parse(written)->toJson(), written);
            QCOMPARE(written.begin().key(), std::string("interval"));
        }
    }
    void recurrenceWriter() {
        QCOMPARE(T(RecurrenceRule(2, "week", false).toJson()), R"({"interval":2,"unit":"week","resetSubtasks":false})");
        // The constructor accepts any values, and a bad interval or unit is noticed only when
        // isValid is asked. Code that builds a rule directly, without parse, has to make that
        // check itself.
        QVERIFY(!RecurrenceRule(0, "day", false).isValid());
        QVERIFY(!RecurrenceRule(2, "Day", false).isValid());
        QVERIFY(RecurrenceRule(2, "day", true).isValid());
    }

    // --- owner, tag, assignee -------------------------------------------------------------------
    void ownerTagAssignee() {
        // A tag without userId is written without that member, not with a null. The second tag
        // shows that the written order is fixed, whatever order the input had. Colour is required,
        // so leaving it out throws.
        QCOMPARE(T(FocusTag::fromJson(J(R"({"id":"t","name":"N","color":"#fff"})")).toJson()),
                 R"({"id":"t","name":"N","color":"#fff"})");
        QCOMPARE(T(FocusTag::fromJson(J(R"({"color":"c","userId":"u","name":"n","id":"t"})")).toJson()),
                 R"({"id":"t","name":"n","color":"c","userId":"u"})");
        QVERIFY_THROWS_EXCEPTION(FormatError, FocusTag::fromJson(J(R"({"id":"t","name":"n"})")));
        // A missing name or e-mail becomes an empty text, while a missing avatar is left out of
        // the result. Only the id is given in the first case.
        QCOMPARE(T(FocusAssignee::fromJson(J(R"({"id":"a"})")).toJson()), R"({"id":"a","name":"","email":""})");
        QCOMPARE(T(FocusAssignee::fromJson(J(R"({"id":"a","avatar":"x","email":"e"})")).toJson()),
                 R"({"id":"a","name":"","email":"e","avatar":"x"})");
        // An owner has two ways to fail. An id that is not text, or a value that is not an object,
        // gives an empty optional. Once the id is good, a name of the wrong type throws, so a
        // caller of tryParse still has to expect a FormatError.
        const auto owner = ShareOwner::tryParse(J(R"({"id":"o","name":"N","email":"e","avatar":"a"})"));
        QVERIFY(owner);
        QCOMPARE(T(owner->toJson()), R"({"id":"o","name":"N","email":"e","avatar":"a"})");
        QCOMPARE(*ShareOwner::tryParse(owner->toJson()), *owner);
        QVERIFY(!ShareOwner::tryParse(J(R"({"id":3})")));
        QVERIFY(!ShareOwner::tryParse(J(R"("o")")));
        QVERIFY_THROWS_EXCEPTION(FormatError, ShareOwner::tryParse(J(R"({"id":"o","name":4})")));
    }

    // --- structure ------------------------------------------------------------------------------
    void groupGolden() {
        // The input mixes clean values with ones that must be converted: columnIndex 2.9 becomes 2
        // and the number among the task ids is dropped. In the written text, plain fields that
        // were not given appear as null, and the owner gains null entries for e-mail and avatar.
        const Json map = J(R"({"id":"g1","userId":"u1","title":"Plan","color":"blue","columnIndex":2.9,
            "positionInColumn":1,"sharedWithMe":true,"sharedVia":"sprint","taskIds":["t1",2,"t2"],
            "advancedPermissions":false,"completed":null,"owner":{"id":"o1","name":"Olga"}})");
        const TaskGroup g = TaskGroup::fromJson(map);
        QCOMPARE(*g.columnIndex(), 2);
        QCOMPARE(T(g.toJson()),
                 R"({"id":"g1","userId":"u1","taskIds":["t1","t2"],"advancedPermissions":false,"updatedAt":null,)"
                 R"("title":"Plan","urgency":null,"status":null,"customStatusId":null,"completed":null,)"
                 R"("completedAt":null,"archived":null,"archiveStatus":null,"dueDate":null,"color":"blue",)"
                 R"("description":null,"columnIndex":2,"positionInColumn":1,"sharedWithMe":true,)"
                 R"("owner":{"id":"o1","name":"Olga","email":null,"avatar":null},"sharedVia":"sprint"})");
        QCOMPARE(TaskGroup::fromJson(g.toJson()), g);
    }
    void groupEdges() {
        // A group accepts only certain sharedVia values, so document is read as none, and the text
        // true is not a boolean and leaves advancedPermissions unknown. Unknown members are left
        // out when written, so reading the text again still finds them unknown.
        const TaskGroup g = TaskGroup::fromJson(J(R"({"id":"g","userId":"u","sharedVia":"document","advancedPermissions":"true"})"));
        QVERIFY(!g.sharedVia());
        QVERIFY(!g.advancedPermissions());
        QVERIFY(!g.toJson().contains("advancedPermissions"));
        QVERIFY(!g.toJson().contains("taskIds"));
        QVERIFY(!TaskGroup::fromJson(g.toJson()).taskIds());
        // An empty list is a known value and differs from no list at all. It is written as an
        // empty list and survives the round trip, whereas the group above had no taskIds member.
        const TaskGroup empty = TaskGroup::fromJson(J(R"({"id":"g","userId":"u","taskIds":[]})"));
        QCOMPARE(T(TaskGroup::fromJson(empty.toJson()).toJson()["taskIds"]), "[]");
        // copyWith cannot clear a field.
        const TaskGroup withIds = empty.copyWith(std::nullopt, 3, std::nullopt, QStringList{"x"});
        QCOMPARE(*withIds.taskIds(), QStringList{"x"});
        QCOMPARE(*withIds.copyWith().taskIds(), QStringList{"x"});
        QCOMPARE(*withIds.columnIndex(), 3);
        // A present value of the wrong type throws instead of turning into none, and an error
        // inside the nested owner travels out through the group.
        QVERIFY_THROWS_EXCEPTION(FormatError, TaskGroup::fromJson(J(R"({"id":"g","userId":"u","columnIndex":"2"})")));
        QVERIFY_THROWS_EXCEPTION(FormatError, TaskGroup::fromJson(J(R"({"id":"g","userId":"u","owner":{"id":"o","name":4}})")));
    }
    void sprintColumnStatus() {
        // Unlike a group, a sprint keeps any sharedVia text it is given. A null name becomes an
        // empty text and order 3.7 is cut to 3.
        const Sprint s = Sprint::fromJson(J(R"({"id":"s","groupId":"g","order":3.7,"sharedVia":"anything","name":null})"));
        QCOMPARE(*s.order(), 3);
        QCOMPARE(*s.sharedVia(), QString("anything"));
        QCOMPARE(T(s.toJson()), R"({"id":"s","groupId":"g","name":"","icon":null,"order":3,"userId":null,"updatedAt":null,)"
                                R"("urgency":null,"status":null,"customStatusId":null,"completedAt":null,"sharedWithMe":false,"sharedVia":"anything"})");
        // The snapshot holds the same members as toJson in a different order. Both orders are
        // compared as text, so moving a member in either writer breaks this test. The same
        // fromJson reads both forms.
        QCOMPARE(T(s.toSnapshotJson()), R"({"id":"s","groupId":"g","sharedWithMe":false,"sharedVia":"anything","userId":null,)"
                                        R"("updatedAt":null,"name":"","urgency":null,"status":null,"customStatusId":null,"completedAt":null,"icon":null,"order":3})");
        QCOMPARE(Sprint::fromJson(s.toSnapshotJson()), s);

        QCOMPARE(T(CanvasColumn::fromJson(J(R"({"id":"c","index":2.9})")).toJson()), R"({"id":"c","index":2,"title":"","description":null})");
        // A column cannot exist without its index, while a missing title or description is filled
        // in above.
        QVERIFY_THROWS_EXCEPTION(FormatError, CanvasColumn::fromJson(J(R"({"id":"c"})")));

        // The number 1 does not make a status the default, since only true does, and a missing
        // order is read as 0.
        const CustomStatus cs = CustomStatus::fromJson(J(R"({"id":"x","userId":"u","name":"Doing","category":"in_progress","isDefault":1})"));
        QCOMPARE(cs.order(), 0);
        QVERIFY(!cs.isDefault());
        QCOMPARE(T(cs.toJson()), R"({"id":"x","userId":"u","name":"Doing","category":"in_progress","isDefault":false,"color":null,"icon":null,"order":0})");
    }
    void writeBodies() {
        // A patch writes only the fields that were set, so an untouched one gives an empty object.
        // Being set is what counts, not the value: false in the next check is still written.
        QCOMPARE(T(GroupPatch{}.toJson()), "{}");
        QCOMPARE(T(GroupPatch{"T", std::nullopt, "red", false}.toJson()), R"({"title":"T","color":"red","focusSubcategoriesEnabled":false})");
        // The draft is filled by position with the column index first, but the text starts with
        // the title. Changing the order of its fields would silently move values in initialisers
        // like this one.
        QCOMPARE(T(GroupDraft{1, std::nullopt, "G", std::nullopt, "c"}.toJson()), R"({"title":"G","columnIndex":1,"color":"c"})");
        // The draft itself holds no id; the caller supplies one at the moment of writing.
        QCOMPARE(T(SprintDraft{"g", "S"}.toJson("client-1")), R"({"id":"client-1","groupId":"g","name":"S"})");
        QCOMPARE(T(SprintPatch{std::nullopt, "star"}.toJson()), R"({"icon":"star"})");
    }

    // --- documents and calendar rows --------------------------------------------------------------
    void documentGolden() {
        // A revision written as 4.0 is accepted as 4, and the number among the linked groups is
        // dropped. The expected text also shows that missing task links are written as null.
        const TaskDocument d = TaskDocument::fromJson(J(R"({"id":"d","userId":"u","contentRevision":4.0,"linkedGroupIds":["g",1],
            "tagIds":["t"],"isFavorite":true})"));
        QCOMPARE(d.contentRevision(), 4);
        QVERIFY(d.linkedGroupIdsKnown());
        QCOMPARE(T(d.toJson()), R"({"id":"d","userId":"u","title":"","content":"","contentRevision":4,"updatedAt":null,)"
                                R"("createdAt":null,"status":null,"urgency":null,"linkedGroupIds":["g"],"linkedTaskIds":null,)"
                                R"("tagIds":["t"],"customStatusId":null,"isFavorite":true,"skipWorkflowCheck":null,"isBlocked":null,"blockingReason":null})");
        // Not knowing the linked groups is different from knowing that there are none. Without the
        // key the flag is off and the member is left out when written, so the state survives a
        // round trip. An empty list, checked below, turns the flag on.
        const TaskDocument unknown = TaskDocument::fromJson(J(R"({"id":"d","userId":"u"})"));
        QVERIFY(!unknown.linkedGroupIdsKnown());
        QVERIFY(!unknown.toJson().contains("linkedGroupIds"));
        QVERIFY(!TaskDocument::fromJson(unknown.toJson()).linkedGroupIdsKnown());
        QVERIFY(!unknown.tagIds());
        QVERIFY(TaskDocument::fromJson(J(R"({"id":"d","userId":"u","linkedGroupIds":[]})")).linkedGroupIdsKnown());
        QVERIFY_THROWS_EXCEPTION(FormatError, TaskDocument::fromJson(J(R"({"id":"d","userId":"u","tagIds":"t"})")));
        QVERIFY_THROWS_EXCEPTION(FormatError, TaskDocument::fromJson(J(R"({"id":"d","userId":"u","isBlocked":"yes"})")));
    }
    void documentBodies() {
        // Empty lists are written, because the draft states them outright, but the empty optional
        // in the sixth place leaves customStatusId out.
        DocumentDraft draft{"T", {"g"}, {}, {"t"}, "pending", std::nullopt, "low", false};
        QCOMPARE(T(draft.toJson()), R"({"title":"T","linkedGroupIds":["g"],"linkedTaskIds":[],"tagIds":["t"],"status":"pending","urgency":"low","isFavorite":false})");

        // The clear flag wins over an id set on the same patch: cs is ignored and null is written.
        // Reading that null sets the flag again and leaves the id empty. The patch can thus tell
        // three cases apart: leave the status alone, remove it, or set it.
        DocumentPatch clear;
        clear.clearCustomStatus = true;
        clear.customStatusId = "cs";
        clear.title = "New";
        QCOMPARE(T(clear.toJson()), R"({"customStatusId":null,"title":"New"})");
        const DocumentPatch back = DocumentPatch::fromJson(clear.toJson());
        QVERIFY(back.clearCustomStatus);
        QVERIFY(!back.customStatusId);
        QCOMPARE(T(back.toJson()), T(clear.toJson()));

        DocumentPatch set;
        set.customStatusId = "cs";
        set.tagIds = QStringList{"a"};
        set.isBlocked = true;
        QCOMPARE(T(set.toJson()), R"({"tagIds":["a"],"customStatusId":"cs","isBlocked":true})");
        QCOMPARE(T(DocumentPatch::fromJson(set.toJson()).toJson()), T(set.toJson()));
        QVERIFY(DocumentPatch{}.isEmpty());
        // A patch is stricter than a document: one foreign element in the tag list throws here,
        // while reading a document drops such elements from its linked groups.
        QVERIFY_THROWS_EXCEPTION(FormatError, DocumentPatch::fromJson(J(R"({"tagIds":["a",1]})")));
    }
    void calendarRow() {
        // This row arrives in a loose shape and is brought into one form. The null customStatusId
        // is taken from the embedded status, which in turn receives the user id of the row. The
        // single assignee and its id become lists of one, null tags become an empty list, and a
        // missing status becomes pending.
        const CalendarItem c = CalendarItem::fromJson(J(R"({"id":"t","userId":"u","customStatusId":null,
            "customStatus":{"id":"cs","name":"Doing","category":"in_progress","order":5},"calendarDurationMinutes":30.0,
            "assigneeUserId":"a","assignee":{"id":"a","name":"Ann"},"tagIds":null,"canEdit":"yes"})"));
        QCOMPARE(*c.customStatusId(), QString("cs"));
        QCOMPARE(c.customStatus()->userId(), QString("u"));
        // The order 5 of the embedded status is not taken over, and the written form below has no
        // order at all, so the round trip at the end still gives an equal row.
        QCOMPARE(c.customStatus()->order(), 0);
        // The duration 30.0 counts as none because only a JSON integer is taken, and the text yes
        // does not grant editing.
        QVERIFY(!c.calendarDurationMinutes());
        QVERIFY(!c.canEdit());
        QCOMPARE(T(c.toJson()), R"({"id":"t","userId":"u","title":"","status":"pending","dueDate":null,"dueTime":null,)"
                                R"("dueTimeZone":null,"updatedAt":null,"calendarDurationMinutes":null,"groupId":null,"sprintId":null,)"
                                R"("customStatusId":"cs","customStatus":{"id":"cs","userId":"u","name":"Doing","category":"in_progress",)"
                                R"("color":null,"icon":null,"isDefault":false},"assigneeUserIds":["a"],"assignees":[{"id":"a","name":"Ann","email":""}],)"
                                R"("tagIds":[],"canEdit":false})");
        QCOMPARE(CalendarItem::fromJson(c.toJson()), c);
        // An embedded status without a category supplies its id but no status.
        const CalendarItem partial = CalendarItem::fromJson(J(R"({"id":"t","userId":"u","customStatus":{"id":"cs","name":"n"}})"));
        QCOMPARE(*partial.customStatusId(), QString("cs"));
        QVERIFY(!partial.customStatus());
        QVERIFY(!partial.toJson().contains("customStatus"));
        // With id, name and category all present the embedded status is read in full, so a colour
        // of the wrong type throws instead of being dropped.
        QVERIFY_THROWS_EXCEPTION(FormatError, CalendarItem::fromJson(J(R"({"id":"t","userId":"u","customStatus":{"id":"c","name":"n","category":"x","color":1}})")));
    }

    // --- Flow --------------------------------------------------------------------------------------
    void workflowItem() {
        const WorkflowItem item = WorkflowItem::fromJson(J(R"({"workflowType":"task","id":"t","title":"T","section":"watch",
            "noteCreationOrigin":{"kind":"agent","channel":"mcp"}})"));
        QCOMPARE(T(item.toJson()), R"({"workflowType":"task","id":"t","title":"T","groupId":null,"groupTitle":null,"sprintTitle":null,)"
                                   R"("status":null,"noteText":null,"noteAuthor":null,"noteCreatedAt":null,"section":"watch",)"
                                   R"("noteCreationOrigin":{"kind":"agent","channel":"mcp"}})");
        // Each entry is a JSON fragment pasted into the object, so the first is a quoted text and
        // the others are a number and a null. All three fall back to focus, as the section is
        // matched by exact case.
        for (const char *section : {R"("WATCH")", "3", "null"}) {
            const Json map = J((std::string(R"({"workflowType":"task","id":"t","title":"T","section":)") + section + "}").c_str());
            QCOMPARE(WorkflowItem::fromJson(map).section(), QString("focus"));
        }
        // hasSection asks only whether the key is present, so a null still counts. That keeps
        // apart a section that was sent from one filled in by the fallback.
        QVERIFY(WorkflowItem::hasSection(J(R"({"section":null})")));
        QVERIFY_THROWS_EXCEPTION(FormatError, WorkflowItem::fromJson(J(R"({"workflowType":"task","id":"t","title":"T","noteCreationOrigin":"agent"})")));
        // A channel without a kind is not written, so it does not survive a round trip.
        const WorkflowItem channelOnly = WorkflowItem::fromJson(J(R"({"workflowType":"task","id":"t","title":"T","noteCreationOrigin":{"channel":"mcp"}})"));
        QVERIFY(!WorkflowItem::fromJson(channelOnly.toJson()).noteOriginChannel());

        // Setting the section an item already has gives the same item. Moving it to focus and back
        // restores an equal one, so withSection changes nothing else.
        QVERIFY(item.withSection("watch").isSameAs(item));
        const WorkflowItem moved = item.withSection("focus");
        QVERIFY(!moved.isSameAs(item));
        QCOMPARE(moved.section(), QString("focus"));
        QCOMPARE(moved.withSection("watch"), item);
        // Empty arguments here erase the note fields, the opposite of copyWith on a group, where
        // they mean keep. The title is not part of the preview and stays.
        const WorkflowItem cleared = item.withNotePreview(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        QVERIFY(!cleared.toJson().contains("noteCreationOrigin"));
        QCOMPARE(cleared.title(), item.title());
        QCOMPARE(item.withLive("completed", "New").title(), QString("New"));
        QCOMPARE(*item.withPlacement("g", "G", std::nullopt).groupTitle(), QString("G"));
    }
    void workflowRef_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("sprint") << R"({"type":"sprint","itemId":"x"})" << true;
        QTest::newRow("empty id") << R"({"type":"task","itemId":""})" << false;
        QTest::newRow("capital type") << R"({"type":"Task","itemId":"x"})" << false;
        QTest::newRow("other type") << R"({"type":"note","itemId":"x"})" << false;
        QTest::newRow("numeric id") << R"({"type":"task","itemId":1})" << false;
    }
    void workflowRef() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const Json map = Json::parse(text.toStdString());
        if (valid) {
            const WorkflowRef ref = WorkflowRef::fromJson(map);
            QCOMPARE(ref.toJson(), map);
            // The hash is compared with one fixed reference, sprint and x. It shows that equal
            // references hash alike, and it also means that a new valid row has to use this same
            // identity.
            QCOMPARE(qHash(ref), qHash(WorkflowRef("sprint", "x")));
        } else {
            // Every invalid row gives the same message, whether the type or the id is wrong.
            QCOMPARE(formatErrorOf([&] { WorkflowRef::fromJson(map); }), QString("Identidad de Workflow inválida"));
        }
    }
    void workflowNote() {
        // Several present but unusable values are read as absent: empty texts for contentHtml and
        // parentNoteId, an author given as plain text and an origin given as a list. The origin
        // then falls back to human, and the missing content becomes an empty text.
        const WorkflowNote note = WorkflowNote::fromJson(J(R"({"id":"n","ownerId":"o","authorUserId":"a","resourceType":"task",
            "resourceId":"t","contentHtml":"","parentNoteId":"","author":"Ann","creationOrigin":["agent"]})"));
        QVERIFY(!note.contentHtml());
        QVERIFY(!note.isRich());
        QVERIFY(!note.parentNoteId());
        QVERIFY(!note.authorName());
        QCOMPARE(note.originKind(), QString("human"));
        QCOMPARE(note.content(), QString());
        // An author that is an object is read member by member, so a numeric name throws, although
        // a plain text in its place was ignored above.
        QVERIFY_THROWS_EXCEPTION(FormatError, WorkflowNote::fromJson(J(R"({"id":"n","ownerId":"o","authorUserId":"a","resourceType":"task","resourceId":"t","author":{"name":3}})")));

        const WorkflowNote rich = note.copyWith({.content = std::optional<QString>("hi"), .contentHtml = std::optional<QString>("<p>hi</p>")});
        QVERIFY(rich.isRich());
        // An empty optional means different things for the two fields. For content it keeps hi,
        // while for contentHtml it removes the HTML and the note stops being rich. Leaving
        // contentHtml out altogether, as in the last check, keeps it.
        QCOMPARE(rich.copyWith({.content = std::optional<QString>()}).content(), QString("hi"));
        QVERIFY(!rich.copyWith({.contentHtml = std::optional<QString>()}).isRich());
        QVERIFY(rich.copyWith({}).isRich());
    }
    void workflowNoteEdited_data() {
        QTest::addColumn<QString>("created");
        QTest::addColumn<QString>("updated");
        QTest::addColumn<QString>("editedAt");
        QTest::addColumn<bool>("edited");
        // A note counts as edited when the update is more than one second after the creation.
        // Exactly 1000 ms is still unedited, 1001 ms is edited, and an update before the creation
        // is not.
        QTest::newRow("1000 ms") << "2024-01-01T00:00:00.000Z" << "2024-01-01T00:00:01.000Z" << "" << false;
        QTest::newRow("1001 ms") << "2024-01-01T00:00:00.000Z" << "2024-01-01T00:00:01.001Z" << "" << true;
        QTest::newRow("earlier") << "2024-01-01T00:00:05.000Z" << "2024-01-01T00:00:00.000Z" << "" << false;
        // The presence of editedAt decides on its own, even when no date here can be parsed.
        // Without it, a creation date that cannot be parsed gives unedited, as the next row shows.
        QTest::newRow("edited at, unparsable") << "x" << "y" << "z" << true;
        QTest::newRow("unparsable") << "x" << "2024-01-01T00:00:00Z" << "" << false;
    }
    void workflowNoteEdited() {
        QFETCH(QString, created);
        QFETCH(QString, updated);
        QFETCH(QString, editedAt);
        QFETCH(bool, edited);
        Json map = J(R"({"id":"n","ownerId":"o","authorUserId":"a","resourceType":"task","resourceId":"t"})");
        map["createdAt"] = created;
        map["updatedAt"] = updated;
        // The empty text in the table stands for no key, so the rows that depend on the two dates
        // are tested with editedAt really absent.
        if (!editedAt.isEmpty()) map["editedAt"] = editedAt;
        QCOMPARE(WorkflowNote::fromJson(map).edited(), edited);
    }

    // --- task signals ------------------------------------------------------------------------------
    void signalParse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // The kind must match its written form exactly, so the camel-case and upper-case spellings
        // are refused. Ids need at least one character, but a single space is enough because they
        // are not trimmed for this check.
        QTest::newRow("ok") << R"({"id":"s","taskId":"t","kind":"needs_review"})" << true;
        QTest::newRow("no kind") << R"({"id":"s","taskId":"t"})" << false;
        QTest::newRow("enum name") << R"({"id":"s","taskId":"t","kind":"needsReview"})" << false;
        QTest::newRow("upper case") << R"({"id":"s","taskId":"t","kind":"NEEDS_REVIEW"})" << false;
        QTest::newRow("blank ids accepted") << R"({"id":" ","taskId":" ","kind":"working"})" << true;
        QTest::newRow("empty id") << R"({"id":"","taskId":"t","kind":"working"})" << false;
        QTest::newRow("not an object") << R"(["s"])" << false;
    }
    void signalParse() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(TaskSignal::tryParse(Json::parse(text.toStdString())).has_value(), valid);
    }
    void signalFields() {
        // The ids and kind are valid, so problems in the other fields do not reject the signal:
        // the title is trimmed, the blank address becomes none, the numeric message becomes empty
        // and Human, with its capital, becomes agent. The expiry is converted to UTC, 10:00 at
        // +02:00 giving 08:00, with its microseconds kept.
        const auto s = TaskSignal::tryParse(J(R"({"id":"s","taskId":"t","kind":"waiting_reply","subtaskId":"st",
            "subtaskTitle":"  Draft  ","sourceUrl":"   ","message":3,"createdBy":"Human",
            "expiresAt":"2024-05-01T10:00:00.000123+02:00","createdAt":"c"})"));
        QVERIFY(s);
        QCOMPARE(*s->subtaskTitle(), QString("Draft"));
        QVERIFY(!s->sourceUrl());
        QCOMPARE(s->message(), QString());
        QCOMPARE(s->createdBy(), QString("agent"));
        QCOMPARE(s->versionKey(), QString("s|c"));
        QCOMPARE(T(s->toJson()), R"({"id":"s","taskId":"t","subtaskId":"st","subtaskTitle":"Draft","kind":"waiting_reply",)"
                                 R"("message":"","sourceLabel":"","sourceUrl":null,"createdBy":"agent",)"
                                 R"("expiresAt":"2024-05-01T08:00:00.000123Z","createdAt":"c","updatedAt":null})");
        QCOMPARE(*TaskSignal::tryParse(s->toJson()), *s);
        // The expiry moment itself already counts as expired, and the smallest step before it does
        // not.
        const DateTime expiry = *s->expiresAt();
        QVERIFY(s->isExpired(expiry));
        QVERIFY(!s->isExpired(expiry - Duration(1)));

        // An expiry that cannot be parsed is treated as none, and a signal without one does not
        // expire even in the year 9999. With no dates to use, the version key ends right after its
        // separator.
        const auto plain = TaskSignal::tryParse(J(R"({"id":"s","taskId":"t","kind":"working","expiresAt":"soon"})"));
        QVERIFY(!plain->expiresAt());
        QVERIFY(!plain->isExpired(DateTime::utc(9999)));
        QCOMPARE(plain->versionKey(), QString("s|"));

        // Asking for the subtask a signal already has changes nothing. Moving it to task level
        // drops the id and the title together, but another subtask id keeps the old title, so the
        // caller must supply a new one where the title matters.
        QVERIFY(s->forSubtask(QString("st")).isSameAs(*s));
        const TaskSignal taskLevel = s->forSubtask(std::nullopt);
        QVERIFY(!taskLevel.subtaskId());
        QVERIFY(!taskLevel.subtaskTitle());
        QCOMPARE(*s->forSubtask(QString("other")).subtaskTitle(), QString("Draft"));
    }
    void signalTexts() {
        // With no message and a blank source label, the body is the label alone, without dangling
        // separators.
        const auto bare = TaskSignal::tryParse(J(R"({"id":"s","taskId":"t","kind":"done_fyi","sourceLabel":"  "})"));
        QCOMPARE(bare->notificationBody(), QString("Done"));
        const auto sub = TaskSignal::tryParse(J(R"({"id":"s","taskId":"t","kind":"waiting_reply","subtaskId":"x","subtaskTitle":"Old","message":" Which one? "})"));
        // The title passed in takes precedence over the stored one, which serves as the fallback
        // in the next check. The message is trimmed before it is joined on.
        QCOMPARE(sub->notificationBody(QString("Draft")), QString("Needs you \u00B7 reply \u00B7 Draft: Which one?"));
        QCOMPARE(sub->notificationBody(), QString("Needs you \u00B7 reply \u00B7 Old: Which one?"));
        QCOMPARE(TaskSignalKind(TaskSignalKind::doneFyi).toString(), QString("TaskSignalKind.doneFyi"));
        // Labels in a given language, whatever catalogue is installed.
        const Localization english(QStringList{"en-GB"});
        const Localization spanish(QStringList{"es-ES"});
        QCOMPARE(TaskSignalKind(TaskSignalKind::needsReview).labelOf(english), QString("Needs you \u00B7 review"));
        QCOMPARE(TaskSignalKind(TaskSignalKind::needsReview).labelOf(spanish), QString("Te necesita \u00B7 revisar"));
        QCOMPARE(TaskSignalKind(TaskSignalKind::waitingReply).shortLabelOf(spanish), QString("Responder"));
        QCOMPARE(TaskSignalGroup(TaskSignalGroup::done).labelOf(spanish), QString("Listo"));
        QCOMPARE(TaskSignalGroup(TaskSignalGroup::needsYou).kinds().size(), size_t(2));

        std::vector<TaskSignal> list;
        // The kind doubles as the id, so the checks below can tell which signal landed where. The
        // finished one is put in first on purpose: the groups come back in their own order, with
        // those needing attention ahead, while the signals inside a group keep the order of the
        // list.
        for (const char *kind : {"done_fyi", "needs_review", "waiting_reply"}) {
            Json m = J(R"({"taskId":"t"})");
            m["id"] = kind;
            m["kind"] = kind;
            list.push_back(*TaskSignal::tryParse(m));
        }
        const auto groups = TaskSignalGroup::split(list);
        QCOMPARE(groups.size(), size_t(2));
        QCOMPARE(groups[0].first, TaskSignalGroup::needsYou);
        QCOMPARE(groups[0].second[0].id(), QString("needs_review"));
        QCOMPARE(groups[0].second[1].id(), QString("waiting_reply"));
        QCOMPARE(groups[1].first, TaskSignalGroup::done);
        QVERIFY(TaskSignalGroup::split({}).empty());
    }

    // --- focus sessions -----------------------------------------------------------------------------
    void focusSessionAdvance() {
        // Work time 10, last tick 1000 and two rounds are fixed, so the elapsed time in each case
        // below is the given moment minus 1000.
        const auto session = [](const char *mode, const char *phase, qint64 remaining, bool running = true) {
            FocusSession::Fields f;
            f.mode = mode;
            f.phase = phase;
            f.taskId = "t";
            f.running = running;
            f.remainingMs = remaining;
            f.workMs = 10;
            f.lastTickMs = 1000;
            f.rounds = 2;
            return FocusSession(f);
        };
        // 5000 ms have passed but only 1000 remained, so the work time grows by 1000, from 10 to
        // 1010, and the other 4000 are not charged to the break. The session stops with a full
        // break of 300000 ms, five minutes, ready to start, and the round is counted here.
        const FocusSession ended = advanceFocusSession(session("pomodoro", "work", 1000), 6000);
        QCOMPARE(ended.workMs(), 1010);
        QVERIFY(!ended.running());
        QCOMPARE(ended.phase(), QString("break"));
        QCOMPARE(ended.remainingMs(), 300000);
        QCOMPARE(ended.rounds(), 3);
        QCOMPARE(ended.lastTickMs(), 6000);

        // The end of a break prepares a work phase of 1500000 ms, 25 minutes. Time spent on the
        // break adds no work, and the round count stays at 2 because it rises only when work ends.
        const FocusSession afterBreak = advanceFocusSession(session("pomodoro", "break", 10), 2000);
        QCOMPARE(afterBreak.phase(), QString("work"));
        QCOMPARE(afterBreak.remainingMs(), 1500000);
        QCOMPARE(afterBreak.workMs(), 10);
        QCOMPARE(afterBreak.rounds(), 2);

        // With nothing remaining, the phase ends even though no time has passed since the last
        // tick.
        QVERIFY(!advanceFocusSession(session("pomodoro", "work", 0), 1000).running());
        // When the clock has gone backwards, no time is taken or given. The last tick still moves
        // to 500, so the next step measures from the new clock.
        const FocusSession back = advanceFocusSession(session("pomodoro", "work", 5000), 500);
        QCOMPARE(back.lastTickMs(), 500);
        QCOMPARE(back.remainingMs(), 5000);
        // Free mode has no limit: the remaining 5 ms are ignored, a full hour is added to the 10
        // already there, and the session goes on running.
        const FocusSession free = advanceFocusSession(session("free", "work", 5), 1000 + 3600000);
        QCOMPARE(free.workMs(), 3600010);
        QVERIFY(free.running());
        // A stopped session is returned unchanged, last tick included.
        const FocusSession stopped = session("pomodoro", "work", 5, false);
        QCOMPARE(advanceFocusSession(stopped, 99999), stopped);

        QCOMPARE(T(ended.toJson()), R"({"mode":"pomodoro","phase":"break","running":false,"remainingMs":300000,"workMs":1010,"lastTickMs":6000,"taskId":"t","rounds":3,"version":0})");
        QCOMPARE(FocusSession::fromJson(ended.toJson()), ended);
        QCOMPARE(ended.copy(std::nullopt, std::nullopt, std::nullopt, std::nullopt, true).mode(), QString("pomodoro"));

        // A total of zero counts as complete, which avoids a division by zero. Otherwise the
        // result is the third value over the second, 50 of 100 giving 0.5, and it is capped at 1
        // when the third is larger.
        QCOMPARE((PomodoroPosition{0, 0, 5}.progress()), 1.0);
        QCOMPARE((PomodoroPosition{0, 100, 50}.progress()), 0.5);
        QCOMPARE((PomodoroPosition{0, 100, 500}.progress()), 1.0);
    }
    void focusSessionRejects_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // JSON, or "missing"
        // Each row spoils a single key of a valid session. Stored sessions are read strictly:
        // 1500.0 is refused for being floating point, a null task is refused although an empty one
        // is accepted, and the version cannot be left out.
        QTest::newRow("fraction") << "remainingMs" << "1500.0";
        QTest::newRow("negative rounds") << "rounds" << "-1";
        QTest::newRow("running text") << "running" << R"("true")";
        QTest::newRow("no version") << "version" << "missing";
        QTest::newRow("null task") << "taskId" << "null";
        QTest::newRow("mode") << "mode" << R"("Free")";
    }
    void focusSessionRejects() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        Json map = J(R"({"mode":"free","phase":"work","running":true,"remainingMs":1,"workMs":2,"lastTickMs":3,"taskId":"","rounds":0,"version":1})");
        // The untouched session must be readable first, otherwise a fault in the base text would
        // make every row pass for the wrong reason.
        QVERIFY(FocusSession::fromJson(map).running());
        // Removing the key is kept apart from setting it to null, which the null task row does
        // through the other branch.
        if (value == "missing") map.erase(key.toStdString());
        else map[key.toStdString()] = Json::parse(value.toStdString());
        QCOMPARE(formatErrorOf([&] { FocusSession::fromJson(map); }), QString("Sesión de enfoque inválida"));
    }

    // --- shares, permissions, contacts, flashcards --------------------------------------------------
    void shareInvitation() {
        // A missing status means pending and a missing role means viewer. The text true switches
        // on neither flag, but the effects differ: viewOwnTasksOnly is written as false, while
        // createTasks is unknown and left out. The scope mode some is not accepted, so no scope is
        // written, although its sprint ids can still be read.
        const ShareInvitation s = ShareInvitation::fromJson(J(R"({"id":"s","ownerId":"o","resourceType":"group","resourceId":"g",
            "viewOwnTasksOnly":"true","createTasks":"true","sprintScope":{"mode":"some","sprintIds":["a",2]}})"));
        QVERIFY(s.isPending());
        QCOMPARE(s.role(), QString("viewer"));
        QVERIFY(!s.viewOwnTasksOnly());
        QVERIFY(!s.createTasks());
        QVERIFY(!s.sprintScopeMode());
        QCOMPARE(s.sprintIds(), QStringList{"a"});
        QCOMPARE(T(s.toJson()), R"({"id":"s","ownerId":"o","granteeEmail":"","granteeUserId":null,"resourceType":"group",)"
                                R"("resourceId":"g","resourceTitle":null,"status":"pending","role":"viewer","updatedAt":null,)"
                                R"("owner":null,"viewOwnTasksOnly":false,"editOwnTasksOnly":false})");
        const ShareInvitation full = ShareInvitation::fromJson(J(R"({"id":"s","ownerId":"o","resourceType":"group","resourceId":"g",
            "status":"active","createTasks":false,"sprintScope":{"mode":"selected","sprintIds":["a"]}})"));
        // The comparison starts at createTasks because the optional members are written last. If
        // that member were missing, the search would find nothing and substr would throw instead
        // of reporting a mismatch.
        QCOMPARE(T(full.toJson()).substr(T(full.toJson()).find("\"createTasks\"")), R"("createTasks":false,"sprintScope":{"mode":"selected","sprintIds":["a"]}})");
        QCOMPARE(ShareInvitation::fromJson(full.toJson()), full);
    }
    void advancedPermissions() {
        // The group id comes from the second argument because the JSON has none. The number among
        // the members is skipped, and the numeric key 7 is turned into text. A blank name makes
        // the label fall back to the e-mail, yet the name is written back with its two spaces.
        const auto state = AdvancedPermissionsState::fromJson(J(R"({"enabled":true,"simple":{"members":[{"key":7,"email":"e@x.io","name":"  "},3]}})"), "g1");
        QCOMPARE(state->groupId(), QString("g1"));
        QCOMPARE(state->simpleMembers()->size(), size_t(1));
        const SimpleShareMember &m = state->simpleMembers()->front();
        QCOMPARE(m.key(), QString("7"));
        QCOMPARE(m.label(), QString("e@x.io"));
        QCOMPARE(T(state->toJson()), R"({"groupId":"g1","enabled":true,"frozen":false,"editable":false,"isOwner":false,"canEnable":false,)"
                                     R"("simple":{"members":[{"key":"7","kind":"member","email":"e@x.io","name":"  ","currentRole":"viewer","before":"","after":"","widens":false}]}})");
        // A simple part of the wrong shape costs only the member list, while a value that is not
        // an object gives no state at all. A groupId of the wrong type throws instead of falling
        // back to the argument.
        QVERIFY(!AdvancedPermissionsState::fromJson(J(R"({"simple":[]})"), "g")->simpleMembers());
        QVERIFY(!AdvancedPermissionsState::fromJson(J("[]"), "g"));
        QVERIFY_THROWS_EXCEPTION(FormatError, AdvancedPermissionsState::fromJson(J(R"({"groupId":5})"), "g"));
        // The key is made from whatever JSON value is there, so a member without one gets the text
        // null and not an empty key.
        QCOMPARE(SimpleShareMember::fromJson(J("{}")).key(), QString("null"));
    }
    void contactSuggestion() {
        // The e-mail and the name are trimmed and a blank id becomes none. Three words still give
        // two initials, taken from the first two.
        const ContactSuggestion c = ContactSuggestion::fromJson(J(R"({"email":"  ann@x.io ","id":"  ","name":" Ann Lee Moe "})"));
        QCOMPARE(c.email(), QString("ann@x.io"));
        QVERIFY(!c.id());
        QCOMPARE(c.initials(), QString("AL"));
        QCOMPARE(c.toString(), QString("ContactSuggestion(ann@x.io)"));
        QCOMPARE(T(c.toJson()), R"({"id":null,"name":"Ann Lee Moe","email":"ann@x.io","avatarUrl":null})");
        QCOMPARE(formatErrorOf([] { ContactSuggestion::fromJson(J(R"({"email":"   "})")); }), QString("Contacto sin correo"));
        // A name of spaces gives the question mark without consulting the e-mail. Only an empty
        // name, as in the next check, falls back to the part before the at sign, which is split at
        // its dot.
        QCOMPARE(ContactSuggestion(std::nullopt, "   ", "x@y.z").initials(), QString("?"));
        QCOMPARE(ContactSuggestion(std::nullopt, "", "john.smith@y.z").initials(), QString("JS"));
        QCOMPARE(qHash(c), qHash(ContactSuggestion::fromJson(c.toJson())));
    }
    // Each initial is one whole character, never half of a surrogate pair or a letter without
    // its accent.
    void contactInitials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("initials");
        QTest::newRow("emoji") << QStringLiteral("😀 Ann") << "x@y.z" << QStringLiteral("😀A");
        // Each of these letters takes two UTF-16 units, so upper-casing unit by unit would leave
        // them unchanged. The accent row below needs the letter and its mark taken together, and
        // the flag row needs a pair of code points, four units, kept as one initial.
        QTest::newRow("non-BMP letters, upper-cased") << QStringLiteral("𐐨ob 𐐩x") << "x@y.z" << QStringLiteral("𐐀𐐁");
        QTest::newRow("combining accent") << QStringLiteral("e\u0301va lu") << "x@y.z" << QStringLiteral("E\u0301L");
        QTest::newRow("flag in the e-mail") << "" << QStringLiteral("🇪🇸.b@y.z") << QStringLiteral("🇪🇸B");
    }
    void contactInitials() {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, initials);
        QCOMPARE(ContactSuggestion(std::nullopt, name, email).initials(), initials);
    }
    void contactEmail_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // The last part of the host needs at least two letters, so io passes while a final single
        // letter or a trailing dot fails. Spaces around the address are ignored, but one inside it
        // is not.
        QTest::newRow("two letters") << "a@b.io" << true;
        QTest::newRow("spaces around") << "  a@b.io  " << true;
        QTest::newRow("dotted host") << "a@mail.b.io" << true;
        QTest::newRow("single letter end") << "a@b.io.x" << false;
        QTest::newRow("trailing dot") << "a@b.io." << false;
        QTest::newRow("no dot") << "a@bio" << false;
        QTest::newRow("space inside") << "a b@c.io" << false;
        QTest::newRow("two ats") << "a@b@c.io" << false;
        // The whole text has to match. A check that stopped at the end of the first line would
        // accept this one.
        QTest::newRow("newline before end") << "a@b.io\nx" << false;
    }
    void contactEmail() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(isValidContactEmail(text), valid);
    }
    void flashcards() {
        // Revision 3.9 is cut to 3, and the text yes is read as not due.
        const FlashcardItem card = FlashcardItem::fromJson(J(R"({"id":"c","groupId":"g","deckId":"d","front":"F","back":"B","revision":3.9,"due":"yes"})"));
        QCOMPARE(*card.revision(), 3);
        QVERIFY(!card.due());
        QCOMPARE(T(card.toJson()), R"({"id":"c","groupId":"g","deckId":"d","front":"F","back":"B","hint":null,"dueAt":null,"due":false,"revision":3,"position":null})");
        QVERIFY_THROWS_EXCEPTION(FormatError, FlashcardItem::fromJson(J(R"({"id":"c","groupId":"g","deckId":"d","front":"F","back":"B","revision":"3"})")));
        const FlashcardDeck deck = FlashcardDeck::fromJson(J(R"({"id":"d","groupId":"g","title":"T","collaborative":true})"));
        QCOMPARE(T(deck.toJson()), R"({"id":"d","groupId":"g","title":"T","description":null,"revision":null,"collaborative":true})");
        // The collaborative flag is strict, so a text throws here, while the due flag of a card
        // quietly becomes false.
        QVERIFY_THROWS_EXCEPTION(FormatError, FlashcardDeck::fromJson(J(R"({"id":"d","groupId":"g","title":"T","collaborative":"no"})")));
    }
    void documentTagsHash() {
        // The reference is taken from a full document, so the known flags come from the real
        // reading rules. The linked groups are given out of order to show that the reference sorts
        // them, as it does the tags.
        const auto doc = [](const char *id, const char *tags) {
            Json m = J(R"({"userId":"u","linkedGroupIds":["g2","g1"],"contentRevision":2})");
            m["id"] = id;
            m["tagIds"] = Json::parse(tags);
            return GroupDocumentTagRef::fromDocument(TaskDocument::fromJson(m));
        };
        const GroupDocumentTagRef a = doc("a", R"(["t2","t1"])");
        const GroupDocumentTagRef b = doc("b", "[]");
        QCOMPARE(T(a.toJson()), R"({"id":"a","ownerId":"u","updatedAt":null,"revision":2,"linksKnown":true,"groups":["g1","g2"],"tagsKnown":true,"tags":["t1","t2"]})");
        // The hash is computed in a coroutine, and waitFor blocks this test until the result is
        // there. A SHA-256 digest has 32 bytes, hence 64 hexadecimal characters.
        const QString h1 = QCoro::waitFor(groupDocumentTagsHash("g", "u", {a, b}));
        QCOMPARE(h1.size(), 64);
        // The order in which documents are passed must not change the fingerprint, but another
        // owner or a changed tag must, as the next two checks show.
        QCOMPARE(QCoro::waitFor(groupDocumentTagsHash("g", "u", {b, a})), h1);
        QVERIFY(QCoro::waitFor(groupDocumentTagsHash("g", "v", {a, b})) != h1);
        QVERIFY(QCoro::waitFor(groupDocumentTagsHash("g", "u", {a, doc("b", R"(["t"])")})) != h1);
        // The fingerprint is the SHA-256 of the compact text [groupId, owner, refs].
        const QByteArray text = QByteArray("[\"g\",\"u\",[") + jsonBytes(a.toJson()) + "," + jsonBytes(b.toJson()) + "]]";
        QCOMPARE(h1, QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex()));
    }
};

// Runs with a core application and an event loop but no window system, so no display is needed.
// The include below brings in the generated meta-object code, which a Q_OBJECT class declared in a
// source file needs in order to link.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
