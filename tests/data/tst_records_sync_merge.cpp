// Field comparison, subtask equivalence, the three-way subtask merge and the patch rebase.
#include "app/data/sync_merge.h"

#include <QTest>

using namespace zidurez;

namespace {

// Json::parse throws on malformed text, so a typo in a literal ends the test with an exception and
// not with a misleading comparison.
Json J(const char *text) { return Json::parse(text); }
// Results are compared as text, which makes the order of the keys and the spelling of numbers part
// of what is expected, not only the values.
std::string T(const Json &j) { return jsonText(j); }
// The ids of a merged list, in order.
QString ids(const Json &list) {
    // Needs a list whose elements all carry a text id, since get throws on any other type. An
    // empty list gives an empty string, which is what the row "removed on both sides" expects.
    QStringList out;
    for (const auto &e : list) out << QString::fromStdString(e["id"].get<std::string>());
    return out.join(',');
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot of the same name without the ending, which then runs once per row and fetches the
// columns by their names.
class TestSyncMerge : public QObject {
    Q_OBJECT

private slots:
    void fieldEquality_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("2 and 2.0") << "timerElapsed" << "2" << "2.0" << true;
        QTest::newRow("2.5 and 2") << "timerElapsed" << "2.5" << "2" << false;
        QTest::newRow("content null and empty") << "content" << "null" << R"("")" << true;
        // Whether null and empty text are the same depends on the key. They are for content,
        // dueDate, description and blockingReason, but a title of null is different from an empty
        // one.
        QTest::newRow("title null and empty") << "title" << "null" << R"("")" << false;
        QTest::newRow("dueDate empty and null") << "dueDate" << R"("")" << "null" << true;
        QTest::newRow("description empty and null") << "description" << R"("")" << "null" << true;
        QTest::newRow("blockingReason empty and null") << "blockingReason" << R"("")" << "null" << true;
        QTest::newRow("dueDate midnight UTC") << "dueDate" << R"("2024-03-05T00:00:00.000Z")" << R"("2024-03-05")" << true;
        // The day is taken in UTC: 23:30 at two hours behind UTC is 01:30 on the 6th, so the
        // stored day is 2024-03-06 although the text begins with the 5th.
        QTest::newRow("dueDate offset") << "dueDate" << R"("2024-03-05T23:30:00-02:00")" << R"("2024-03-06")" << true;
        QTest::newRow("dueDate other day") << "dueDate" << R"("2024-03-05T00:00:00Z")" << R"("2024-03-04")" << false;
        QTest::newRow("dueDate unparsable kept") << "dueDate" << R"("soon")" << R"("soon")" << true;
        QTest::newRow("tagIds order") << "tagIds" << R"(["b","a"])" << R"(["a","b"])" << true;
        QTest::newRow("assignees order") << "assigneeUserIds" << R"(["b","a"])" << R"(["a","b"])" << true;
        // Only tagIds and assigneeUserIds are compared without regard to order. The same two lists
        // under another key count as different.
        QTest::newRow("other list order") << "allowed" << R"(["b","a"])" << R"(["a","b"])" << false;
        // Three rules meet in this row: updatedAt and _id inside an object are ignored, the order
        // of its keys does not matter, and 2 equals 2.0 inside it as it does at the top.
        QTest::newRow("object bookkeeping") << "recurrence" << R"({"interval":2,"unit":"day","updatedAt":"x","_id":1})"
                                             << R"({"unit":"day","interval":2.0})" << true;
        QTest::newRow("object null entry") << "recurrence" << R"({"a":1,"b":null})" << R"({"a":1})" << true;
        QTest::newRow("object differs") << "recurrence" << R"({"a":1})" << R"({"a":2})" << false;
        QTest::newRow("bool vs text") << "isBlocked" << "true" << R"("true")" << false;
    }
    void fieldEquality() {
        QFETCH(QString, key);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        const std::string k = key.toStdString();
        QCOMPARE(fieldEquals(k, Json::parse(a.toStdString()), Json::parse(b.toStdString())), equal);
        // The arguments are swapped, as a row states one answer for both directions.
        QCOMPARE(fieldEquals(k, Json::parse(b.toStdString()), Json::parse(a.toStdString())), equal);
    }
    void equivalence_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("equivalent");
        QTest::newRow("null, empty list") << "null" << "[]" << true;
        // Unlike fieldEquals, this comparison has a direction. A server without subtasks satisfies
        // an expected empty list, but a server that holds an empty list does not satisfy an
        // expected null.
        QTest::newRow("empty list, null") << "[]" << "null" << false;
        QTest::newRow("null, null") << "null" << "null" << true;
        QTest::newRow("server text") << R"("x")" << "[]" << false;
        // Elements are matched by id and not by position. The parents t and other do not count,
        // nor do updatedAt and extra, and an expected description of null matches a server item
        // that has none.
        QTest::newRow("same values, other order, extra server keys")
            << R"([{"id":"b","title":"B","updatedAt":"z"},{"id":"a","title":"A","parentTaskId":"t","extra":1}])"
            << R"([{"id":"a","title":"A","parentTaskId":"other","description":null},{"id":"b","title":"B"}])" << true;
        QTest::newRow("order compared") << R"([{"id":"a","order":1}])" << R"([{"id":"a","order":2}])" << false;
        QTest::newRow("order 1 vs 1.0") << R"([{"id":"a","order":1}])" << R"([{"id":"a","order":1.0}])" << true;
        QTest::newRow("missing on server") << R"([{"id":"a"}])" << R"([{"id":"a"},{"id":"b"}])" << false;
        QTest::newRow("extra on server") << R"([{"id":"a"},{"id":"b"}])" << R"([{"id":"a"}])" << false;
        QTest::newRow("expected element without id") << R"([{"id":"a"}])" << R"([{"id":"a"},{"title":"x"}])" << false;
        // An expected element without an id can never be found on the server, so it makes the
        // lists differ. This row shows it even where no other element could be the cause.
        QTest::newRow("expected element without id only") << "[]" << R"([{"title":"x"}])" << false;
    }
    void equivalence() {
        QFETCH(QString, server);
        QFETCH(QString, expected);
        QFETCH(bool, equivalent);
        QCOMPARE(subtasksEquivalent(Json::parse(server.toStdString()), Json::parse(expected.toStdString())), equivalent);
        // The confirmation of a whole task field must follow the same rules for subtasks,
        // direction included, so both functions share one expected column.
        QCOMPARE(taskFieldConfirmed("subtasks", Json::parse(server.toStdString()), Json::parse(expected.toStdString())), equivalent);
    }
    void mergeOrder_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("ids");
        const char *abc = R"([{"id":"a"},{"id":"b"},{"id":"c"}])";
        QTest::newRow("unchanged") << abc << abc << abc << "a,b,c";
        QTest::newRow("both add") << abc << R"([{"id":"a"},{"id":"b"},{"id":"c"},{"id":"l"}])"
                                  << R"([{"id":"a"},{"id":"b"},{"id":"c"},{"id":"s"}])" << "a,b,c,s,l";
        QTest::newRow("local addition after its neighbour, after server additions there")
            << abc << R"([{"id":"a"},{"id":"l"},{"id":"b"},{"id":"c"}])"
            << R"([{"id":"a"},{"id":"s"},{"id":"b"},{"id":"c"}])" << "a,s,l,b,c";
        QTest::newRow("local addition at the start") << abc << R"([{"id":"l"},{"id":"a"},{"id":"b"},{"id":"c"}])" << abc << "l,a,b,c";
        QTest::newRow("removed on server, edited locally")
            << abc << R"([{"id":"a"},{"id":"b","title":"edited"},{"id":"c"}])" << R"([{"id":"a"},{"id":"c"}])" << "a,c";
        QTest::newRow("removed locally") << abc << R"([{"id":"a"},{"id":"c"}])" << abc << "a,c";
        // The local list keeps only a and the server keeps only c. A removal on either side is
        // final, so a falls to the server, c to the local list and b to both, which leaves
        // nothing.
        QTest::newRow("removed on both sides") << abc << R"([{"id":"a"}])" << R"([{"id":"c"}])" << "";
        QTest::newRow("server reorder wins without a local one")
            << abc << abc << R"([{"id":"c"},{"id":"a"},{"id":"b"}])" << "c,a,b";
        QTest::newRow("local reorder is the skeleton; server addition follows its neighbour")
            << abc << R"([{"id":"c"},{"id":"b"},{"id":"a"}])" << R"([{"id":"a"},{"id":"s"},{"id":"b"},{"id":"c"}])" << "c,b,a,s";
        // The list positions are the same on both sides and only the order values differ. Local
        // order 5 puts a behind b, which counts as a local reorder, so b,a is the skeleton; s came
        // after b on the server and is placed right behind it.
        QTest::newRow("reorder by order keys")
            << R"([{"id":"a","order":0},{"id":"b","order":1}])" << R"([{"id":"a","order":5},{"id":"b","order":1}])"
            << R"([{"id":"a","order":0},{"id":"b","order":1},{"id":"s","order":2}])" << "b,s,a";
        // Both sides dropped b. The local c,a reverses the base, so it leads; s has no neighbour
        // before it on the server and goes to the front, while the local addition l stays behind
        // a.
        QTest::newRow("reorder and removal both sides")
            << abc << R"([{"id":"c"},{"id":"a"},{"id":"l"}])" << R"([{"id":"s"},{"id":"a"},{"id":"c"}])" << "s,c,a,l";
        // A plain text and an element whose id is a number are left out of the merge without an
        // error. With a base of null both a and b count as additions, and the server's comes
        // first.
        QTest::newRow("foreign elements skipped") << "null" << R"([{"id":"a"},"x",{"id":3}])" << R"([{"id":"b"}])" << "b,a";
    }
    void mergeOrder() {
        QFETCH(QString, base);
        QFETCH(QString, local);
        QFETCH(QString, server);
        QFETCH(QString, ids);
        const Json merged = mergeSubtasks(Json::parse(base.toStdString()), Json::parse(local.toStdString()),
                                          Json::parse(server.toStdString()), "t");
        // The column variable ids hides the helper of the same name, hence the leading colons.
        QCOMPARE(::ids(merged), ids);
    }
    void mergeFields() {
        const Json base = J(R"([{"id":"a","title":"Old","status":"pending","description":"d","order":0}])");
        const Json local = J(R"([{"id":"a","title":"New","status":"pending","order":0}])");
        // The parent p stays although the merge is called with t: the argument only fills in a
        // parent where the item has none, as in the second merge below. There the missing order is
        // filled in as well, with 0.
        const Json server = J(R"([{"id":"a","title":"Old","status":"completed","description":"d","urgency":"high","order":0,"extra":1,"parentTaskId":"p"}])");
        // Title changed locally and status on the server: both survive; the local removal of the
        // description wins; keys outside the subtask form are dropped.
        QCOMPARE(T(mergeSubtasks(base, local, server, "t")),
                 R"([{"id":"a","title":"New","status":"completed","urgency":"high","parentTaskId":"p","order":0}])");
        // Without a base item every local field wins, absent ones included.
        QCOMPARE(T(mergeSubtasks(J("[]"), J(R"([{"id":"a","title":"L"}])"), J(R"([{"id":"a","title":"S","status":"completed"}])"), "t")),
                 R"([{"id":"a","title":"L","parentTaskId":"t","order":0}])");
    }
    void mergeOrderRepair() {
        // Active orders 0, 0, 1 are renumbered; a trashed item keeps its own.
        const Json local = J(R"([{"id":"a","order":0},{"id":"b","order":0,"status":"trash"},{"id":"c","order":0},{"id":"d","order":1}])");
        // The active items a, c and d had 0, 0 and 1 and now have 0, 1 and 2. The trashed b holds
        // its place in the list, but it neither uses up a number nor gets a new one.
        QCOMPARE(T(mergeSubtasks(J("null"), local, J("null"), "t")),
                 R"([{"id":"a","order":0,"parentTaskId":"t"},{"id":"b","status":"trash","order":0,"parentTaskId":"t"},)"
                 R"({"id":"c","order":1,"parentTaskId":"t"},{"id":"d","order":2,"parentTaskId":"t"}])");
        // Strictly increasing orders are left alone, fractions included.
        QCOMPARE(T(mergeSubtasks(J("null"), J(R"([{"id":"a","order":0.5},{"id":"b","order":7}])"), J("null"), "t")),
                 R"([{"id":"a","order":0.5,"parentTaskId":"t"},{"id":"b","order":7,"parentTaskId":"t"}])");
    }
    void rebase() {
        const Json server = J(R"({"id":"t","title":"Server","description":"","dueDate":"2024-01-02T00:00:00Z","tagIds":["b","a"],"status":"pending"})");
        // What the server already holds is dropped.
        auto r = rebaseTaskPatch(J(R"({"title":"Old"})"), J(R"({"dueDate":"2024-01-02","tagIds":["a","b"],"description":null})"), server, "t");
        // Each of the three fields equals the server's under the rules of fieldEquals: the same
        // UTC day, the same tags in another order, and null against an empty text.
        QCOMPARE(T(r.patch), "{}");
        // A key that the patch does not mention stays in the base as it was, even though the
        // server's title is now a different one.
        QCOMPARE(T(r.base), R"({"title":"Old"})");
        // A field the edit did not change keeps the server's value; a real change expects the
        // server's value next time.
        r = rebaseTaskPatch(J(R"({"title":"Old","status":"pending","urgency":"low","extra":1})"),
                            J(R"({"title":"Old","status":"completed","urgency":"high"})"), server, "t");
        // The title is Old in both base and patch, so it is no edit and must not overwrite the
        // server's title. Status and urgency differ from the base and from the server, so both are
        // still to be sent.
        QCOMPARE(T(r.patch), R"({"status":"completed","urgency":"high"})");
        // The title left the base together with the patch. Status now expects the server's
        // pending, and urgency expects null because the server has none. The unrelated key extra
        // is kept, and comes first in the text.
        QCOMPARE(T(r.base), R"({"extra":1,"status":"pending","urgency":null})");
    }
    void rebaseSubtasks() {
        const Json base = J(R"({"subtasks":[{"id":"a","title":"A"}]})");
        const Json server = J(R"({"subtasks":[{"id":"a","title":"A","parentTaskId":"t","order":0},{"id":"s","title":"S","parentTaskId":"t","order":1}]})");
        auto r = rebaseTaskPatch(base, J(R"({"subtasks":[{"id":"a","title":"A2"}]})"), server, "t");
        // Subtasks are merged and not replaced: a takes the new title and keeps the server's
        // parent and order, and s, which the edit never saw, must be in the list or sending the
        // patch would delete it.
        QCOMPARE(T(r.patch), R"({"subtasks":[{"id":"a","title":"A2","parentTaskId":"t","order":0},{"id":"s","title":"S","parentTaskId":"t","order":1}]})");
        // The next rebase has to start from what the server holds now, so the base becomes the
        // server's whole list and not the merged one.
        QCOMPARE(T(r.base["subtasks"]), T(server["subtasks"]));
        // The server already holds the merge: nothing left to send.
        r = rebaseTaskPatch(base, J(R"({"subtasks":[{"id":"a","title":"A"}]})"), server, "t");
        QCOMPARE(T(r.patch), "{}");
        // A server without subtasks is expected as an empty list.
        r = rebaseTaskPatch(J("{}"), J(R"({"subtasks":[{"id":"n","title":"N"}]})"), J("{}"), "t");
        QCOMPARE(T(r.base), R"({"subtasks":[]})");
    }
    void inputsUnchanged() {
        const Json base = J(R"({"subtasks":[{"id":"a","order":0}]})");
        // Both items have order 0, so the merge has to renumber b. That work must happen on a
        // copy, as the caller's patch is compared with its earlier text below.
        const Json patch = J(R"({"subtasks":[{"id":"a","order":0},{"id":"b","order":0}]})");
        const Json server = J(R"({"subtasks":[{"id":"a","order":0}]})");
        const std::string before = T(base) + T(patch) + T(server);
        rebaseTaskPatch(base, patch, server, "t");
        QCOMPARE(T(base) + T(patch) + T(server), before);
    }
};

// Generates a main with a QCoreApplication, so no display is needed. The moc output is included
// after it because a class with Q_OBJECT that is defined in a source file needs its generated code
// in the same file.
QTEST_GUILESS_MAIN(TestSyncMerge)
#include "tst_records_sync_merge.moc"
