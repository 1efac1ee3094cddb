// The canvas replay function: every column operation against one small canvas, as a table.

#include "app/data/pending_operation.h"
#include "app/state/column_ops.h"

#include <QtTest>

using namespace zidurez;

namespace {

// The column and position go through as given, so an absent value stays different from 0. No text
// helper prints the title or colour, so a change to either would pass unnoticed.
TaskGroup columnOpsGroup(const QString &id, const QString &owner, std::optional<qint64> column, std::optional<qint64> position) {
    TaskGroup::Fields f;
    f.id = id;
    f.userId = owner;
    f.title = id.toUpper();
    f.color = QStringLiteral("#112233");
    f.columnIndex = column;
    f.positionInColumn = position;
    return TaskGroup(std::move(f));
}

// Column 0: a@0, b@3 (both u1). Column 2: c@1 (u1), d@0 (u1), x@0 (u2). e has no placement (column 0,
// position 0 on the canvas). Columns 0 "Todo" and 2 "Later" (with a description).
ColumnState fixture() {
    // The order of this list matters: groupsText prints it as it stands. c comes before d although
    // d has the lower position, which lets the delete rows tell list order from position order.
    // The gap at column 1 leaves room for a new column in the middle.
    return ColumnState{
        {columnOpsGroup("a", "u1", 0, 0), columnOpsGroup("b", "u1", 0, 3), columnOpsGroup("c", "u1", 2, 1), columnOpsGroup("d", "u1", 2, 0),
         columnOpsGroup("x", "u2", 2, 0), columnOpsGroup("e", "u1", std::nullopt, std::nullopt)},
        {CanvasColumn("col-0", "Todo", 0), CanvasColumn("col-2", "Later", 2, QStringLiteral("someday"))}};
}

// The request is split: the body becomes the patch, while path and method go into the base.
PendingOperation action(const QString &key, const QString &method, const QString &path, const Json &body) {
    PendingOperation::Fields f;
    f.id = QStringLiteral("op-") + key;
    f.resourceId = key;
    f.kind = PendingKind::action;
    f.patch = body;
    f.base = Json{{"path", path}, {"method", method}};
    return PendingOperation(std::move(f));
}

// "a:0/0 b:0/3 ..." with "-" for an absent value, and the task order when set.
QString groupsText(const ColumnState &s) {
    QStringList out;
    for (const TaskGroup &g : s.groups) {
        auto n = [](const std::optional<qint64> &v) { return v ? QString::number(*v) : QStringLiteral("-"); };
        QString t = g.id() + QLatin1Char(':') + n(g.columnIndex()) + QLatin1Char('/') + n(g.positionInColumn());
        // An empty task list prints as "[]" and an unset one as nothing, so the two can't be
        // confused.
        if (g.taskIds()) t += QLatin1Char('[') + g.taskIds()->join(QLatin1Char(',')) + QLatin1Char(']');
        out << t;
    }
    return out.join(QLatin1Char(' '));
}

// A description that is present but empty would still print its "|", which is how a row can tell a
// removed description from an emptied one.
QString columnsText(const ColumnState &s) {
    QStringList out;
    for (const CanvasColumn &c : s.columns)
        out << QStringLiteral("%1=%2:%3%4").arg(c.index()).arg(c.id(), c.title(),
                                                 c.description() ? QLatin1Char('|') + *c.description() : QString());
    return out.join(QLatin1Char(' '));
}

// Both strings must match what the helpers print for fixture(); a change to the fixture means
// changing them and the rows that spell out their own text.
const QString kGroups = QStringLiteral("a:0/0 b:0/3 c:2/1 d:2/0 x:2/0 e:-/-");
const QString kColumns = QStringLiteral("0=col-0:Todo 2=col-2:Later|someday");

} // namespace

class TestColumnOps : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs this with applies by name and runs applies once for each row.
    void applies_data();
    void applies();
    void replayingAnAppliedOperationChangesNothing();
    void leavesTheGivenStateAlone();
};

// Each row states the whole canvas afterwards, so it also checks that nothing else moved. An empty
// "result" stands for no server reply.
void TestColumnOps::applies_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("groups");
    QTest::addColumn<QString>("columns");

    // b ends at 1/1 from its second entry, not 2/7 from its first. The column 1.9 given for e is
    // cut to 1, not rounded to 2. Column 1 need not be listed, and moving groups there does not
    // create it.
    QTest::newRow("move groups: later entry wins, non-maps skipped, unknown ids ignored, order kept")
        << "PUT" << "/api/groups/reorder-columns"
        << R"({"groups":[{"id":"b","columnIndex":2,"positionInColumn":7},5,{"id":"zz","columnIndex":1,"positionInColumn":0},
              {"id":"e","columnIndex":1.9,"positionInColumn":0},{"id":"b","columnIndex":1,"positionInColumn":1}]})"
        << "" << "a:0/0 b:1/1 c:2/1 d:2/0 x:2/0 e:1/0" << kColumns;
    QTest::newRow("task order of one group") << "PUT" << "/api/groups/c/reorder" << R"({"taskIds":["t2",7,"t1"]})"
                                             << "" << "a:0/0 b:0/3 c:2/1[t2,t1] d:2/0 x:2/0 e:-/-" << kColumns;
    QTest::newRow("task order of an unknown group") << "PUT" << "/api/groups/nope/reorder" << R"({"taskIds":["t1"]})"
                                                    << "" << kGroups << kColumns;
    // The id is built from the number in the path, and the column lands between 0 and 2, in index
    // order.
    QTest::newRow("new column shows a local id until acknowledged")
        << "PUT" << "/api/columns/1" << R"({"title":"Doing"})" << "" << kGroups
        << "0=col-0:Todo 1=column-1:Doing 2=col-2:Later|someday";
    QTest::newRow("acknowledged new column takes the server id")
        << "PUT" << "/api/columns/1" << R"({"title":"Doing"})" << R"({"id":"srv-1","index":1})" << kGroups
        << "0=col-0:Todo 1=srv-1:Doing 2=col-2:Later|someday";
    QTest::newRow("rename keeps id and description") << "PUT" << "/api/columns/2" << R"({"title":"Soon"})" << ""
                                                     << kGroups << "0=col-0:Todo 2=col-2:Soon|someday";
    // A key missing from the body leaves its value alone; only one sent empty clears it.
    QTest::newRow("empty description removes it, title kept") << "PUT" << "/api/columns/2" << R"({"description":""})"
                                                              << "" << kGroups << "0=col-0:Todo 2=col-2:Later";
    QTest::newRow("a result without a text id keeps the known id")
        << "PUT" << "/api/columns/0" << R"({"description":"now"})" << R"({"id":5})" << kGroups
        << "0=col-0:Todo|now 2=col-2:Later|someday";
    // The last position in column 0 is b's 3, so numbering goes on from 4. Groups move by their
    // old position: d (0) gets 4 and c (1) gets 5. x belongs to u2 and keeps column 2 even though
    // that column is gone.
    QTest::newRow("delete moving the user's groups after the target's last position")
        << "DELETE" << "/api/columns/2?moveTo=0" << "{}" << "" << "a:0/0 b:0/3 c:0/5 d:0/4 x:2/0 e:-/-"
        << "0=col-0:Todo";
    QTest::newRow("delete into an empty column starts at position 0")
        << "DELETE" << "/api/columns/2?moveTo=4" << "{}" << "" << "a:0/0 b:0/3 c:4/1 d:4/0 x:2/0 e:-/-"
        << "0=col-0:Todo";
    // Column 2 ends at c's 1, so numbering starts at 2. The unplaced e counts as position 0 and
    // ties with a, which stands first: a gets 2, e gets 3, and b, from position 3, gets 4.
    QTest::newRow("delete of column 0 counts unplaced groups in it")
        << "DELETE" << "/api/columns/0?moveTo=2" << "{}" << "" << "a:2/2 b:2/4 c:2/1 d:2/0 x:2/0 e:2/3"
        << "2=col-2:Later|someday";
    QTest::newRow("delete without a target only removes the column")
        << "DELETE" << "/api/columns/2" << "{}" << "" << kGroups << "0=col-0:Todo";
    // An unreadable target acts like a missing one: the column still goes, and c and d keep their
    // column number.
    QTest::newRow("delete with a target that is not a number") << "DELETE" << "/api/columns/2?moveTo=left" << "{}"
                                                               << "" << kGroups << "0=col-0:Todo";
    QTest::newRow("sprint order leaves the canvas") << "PUT" << "/api/sprints/s1" << R"({"order":3})" << ""
                                                    << kGroups << kColumns;
    // The number doesn't fit in 64 bits, so the operation changes nothing instead of landing on
    // some other column.
    QTest::newRow("column number beyond range") << "PUT" << "/api/columns/99999999999999999999"
                                                << R"({"title":"x"})" << "" << kGroups << kColumns;
}

void TestColumnOps::applies() {
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, body);
    QFETCH(QString, result);
    QFETCH(QString, groups);
    QFETCH(QString, columns);
    // Every row uses the same key, "k", so the column or group acted on has to come from the path.
    const auto op = action(QStringLiteral("k"), method, path, parseJson(body));
    // Only an empty text means no reply; "{}" would count as a reply without an id.
    const std::optional<Json> reply = result.isEmpty() ? std::nullopt : std::optional<Json>(parseJson(result));
    const ColumnState next = applyColumnOperation(fixture(), op, QStringLiteral("u1"), reply);
    QCOMPARE(groupsText(next), groups);
    QCOMPARE(columnsText(next), columns);
}

void TestColumnOps::replayingAnAppliedOperationChangesNothing() {
    const std::vector<PendingOperation> ops = {
        action(QStringLiteral("groups:reorder"), QStringLiteral("PUT"), QStringLiteral("/api/groups/reorder-columns"),
               Json{{"groups", Json::array({Json{{"id", "a"}, {"columnIndex", 2}, {"positionInColumn", 9}}})}}),
        action(QStringLiteral("column:2"), QStringLiteral("DELETE"), QStringLiteral("/api/columns/2?moveTo=0"),
               Json::object()),
        action(QStringLiteral("column:3"), QStringLiteral("PUT"), QStringLiteral("/api/columns/3"),
               Json{{"title", "New"}, {"description", "d"}}),
    };
    // Each operation starts from a fresh fixture, so none depends on another. The delete is the
    // telling one: the first pass puts d at 4 and c at 5, and the second finds only u2's x in
    // column 2 and must not number them again.
    for (const auto &op : ops) {
        const ColumnState once = applyColumnOperation(fixture(), op, QStringLiteral("u1"));
        const ColumnState twice = applyColumnOperation(once, op, QStringLiteral("u1"));
        QCOMPARE(groupsText(twice), groupsText(once));
        QCOMPARE(columnsText(twice), columnsText(once));
    }
}

void TestColumnOps::leavesTheGivenStateAlone() {
    const ColumnState before = fixture();
    // The result is dropped on purpose. This delete would renumber a, b and e and remove a column,
    // so any write reaching the input would show in both texts.
    applyColumnOperation(before, action(QStringLiteral("column:0"), QStringLiteral("DELETE"),
                                        QStringLiteral("/api/columns/0?moveTo=2"), Json::object()),
                         QStringLiteral("u1"));
    QCOMPARE(groupsText(before), kGroups);
    QCOMPARE(columnsText(before), kColumns);
}

QTEST_GUILESS_MAIN(TestColumnOps)
#include "tst_column_ops.moc"
