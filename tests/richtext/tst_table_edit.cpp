/*
 * Checks the grid that TableMap derives from a table block and the row, column and header edits
 * that work on it. The map has one entry for each slot, holding row * 65536 + index of the cell
 * within its row, so a spanning cell appears in several slots. Edits return a new table block and
 * leave the given one as it was, or return null when they refuse. Results are mostly compared
 * through tableText, where "*" marks a header, "_" an empty cell, "|" a new row and "(2x1)" a cell
 * two columns wide.
 */
#include "app/editor/native/engine/table_ops.h"
#include "edit_fixture.h"

#include <QtTest>

using namespace zidurez;
using zidurez::test::Build;
using zidurez::test::tableText;
using Cell = Build::Cell;

class TestTableEdit : public QObject {
    Q_OBJECT
private slots:
    void mapProblems_data();
    void mapProblems();
    void mapOfSpans();
    void mapIsKeptPerBlock();
    void rectsAndPositions();
    void addRowTakesNeighbourTypes();
    void addRowAndColumnWidenSpanningCells();
    void removeRowKeepsSpanningCells();
    void removeColumnTrimsWidths();
    void deleteRowsRefusesAll();
    void toggleHeaders();
    void moveLines();
    void cloneGivesNewIds();
};

// A Cell is given as text, colspan, rowspan. The problems are compared in the order in which the
// map reports them.
void TestTableEdit::mapProblems_data() {
    QTest::addColumn<QList<QList<Cell>>>("rows");
    QTest::addColumn<QStringList>("problems");
    QTest::addColumn<int>("width");
    QTest::newRow("2x2") << QList<QList<Cell>>{{{"a"}, {"b"}}, {{"c"}, {"d"}}} << QStringList{} << 2;
    QTest::newRow("overlong rowspan") << QList<QList<Cell>>{{{"a", 1, 3}, {"b"}}, {{"c"}}}
                                      << QStringList{"overlong_rowspan"} << 2;
    // The last two rows lack two slots each, yet there is one "missing" for each row, not for each
    // slot.
    QTest::newRow("unequal rows") << QList<QList<Cell>>{{{"a"}, {"b"}, {"c"}}, {{"d"}}, {{"e"}}}
                                  << QStringList{"missing", "missing"} << 3;
    // "b" reaches down into slot (1, 1), which "c" with its two columns also wants. Row 1 counts 2
    // + 1 = 3 columns, so the width is 3 and both rows end one slot short.
    QTest::newRow("collision") << QList<QList<Cell>>{{{"a"}, {"b", 1, 2}}, {{"c", 2, 1}}}
                               << QStringList{"missing", "collision", "missing"} << 3;
    QTest::newRow("no rows") << QList<QList<Cell>>{} << QStringList{"zero_sized"} << 0;
    QTest::newRow("rows without cells") << QList<QList<Cell>>{{}, {}} << QStringList{"zero_sized"} << 0;
}

void TestTableEdit::mapProblems() {
    QFETCH(QList<QList<Cell>>, rows);
    QFETCH(QStringList, problems);
    QFETCH(int, width);
    Build b;
    const TableMap map = TableMap::of(*b.table(rows));
    QCOMPARE(map.problems, problems);
    QCOMPARE(map.width, width);
    QCOMPARE(map.valid(), problems.isEmpty());
    // Only the 2x2 row gets this far. 65537 is row 1, cell 1: 1 * 65536 + 1.
    if (rows.size() == 2 && problems.isEmpty())
        QCOMPARE(map.map, (QList<int>{0, 1, 65536, 65537}));
}

void TestTableEdit::mapOfSpans() {
    Build b;
    const BlockPtr t = b.table({{{"a", 2}}, {{"b"}, {"c"}}});
    const TableMap map = TableMap::of(*t);
    QCOMPARE(map.map, (QList<int>{0, 0, 65536, 65537}));
    // The rectangle is left, top, right, bottom, with right and bottom exclusive.
    QCOMPARE(map.findCell(0), (TableRect{0, 0, 2, 1}));
    // "a" lies across the line between the two columns, so 1 is no boundary and both columns form
    // one group, given by its first and last column.
    QCOMPARE(columnBoundaries(*t), (QList<int>{0, 2}));
    QCOMPARE(columnGroup(*t, 1), (LineGroup{0, 1}));
    QCOMPARE(rowBoundaries(*t), (QList<int>{0, 1, 2}));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, map.findCell(5));
    // A collision keeps the first claim of the slot.
    const TableMap clash = TableMap::of(*b.table({{{"a"}, {"b", 1, 2}}, {{"c", 2, 1}}}));
    QCOMPARE(clash.at(1, 1), 1);
    QCOMPARE(clash.at(1, 0), 65536);
}

// One map per table block object: every call on the block reads the same map, an edit (a new block)
// gets its own map of the new grid, and so does a copy with the same content.
void TestTableEdit::mapIsKeptPerBlock() {
    Build b;
    const BlockPtr t = b.table({{{"a"}, {"b"}}, {{"c"}, {"d"}}});
    const TableMap first = TableMap::of(*t);
    // Equal data addresses mean the same shared list. The variable first keeps that list alive, so
    // its address cannot be reused by a later map.
    QCOMPARE(TableMap::of(*t).map.constData(), first.map.constData());
    const BlockPtr wider = addColumn(b.ids, t, 2);
    const TableMap next = TableMap::of(*wider);
    QCOMPARE(next.width, 3);
    QVERIFY(next.map.constData() != first.map.constData());
    QCOMPARE(TableMap::of(*t).width, 2);
    const BlockNode copy(*t);
    QCOMPARE(TableMap::of(copy).map, first.map);
    QVERIFY(TableMap::of(copy).map.constData() != first.map.constData());
    // A block given other content by assignment forgets the old grid.
    BlockNode reused(*t);
    QCOMPARE(TableMap::of(reused).width, 2);
    reused = *wider;
    QCOMPARE(TableMap::of(reused).width, 3);
}

void TestTableEdit::rectsAndPositions() {
    Build b;
    // "a" spans two rows; row 1 holds only "d" right of it.
    const BlockPtr t = b.table({{{"H:a", 1, 2}, {"b"}}, {{"d"}}});
    const TableMap map = TableMap::of(*t);
    QVERIFY(map.valid());
    // "a" reaches into row 1 but starts above it, so only "d" counts. Its value is 65536 although
    // it stands in column 1, because the index counts cells and not columns.
    QCOMPARE(map.cellsInRect(map.rowRect(1)), QList<int>{65536});
    QCOMPARE(map.cellsInRect(map.all()), (QList<int>{0, 1, 65536}));
    // This is the index at which a cell for that column would go into the row. Row 1 has no cell
    // of its own in column 0, so both columns give 0.
    QCOMPARE(map.positionAt(*t, 1, 0), 0);
    QCOMPARE(map.positionAt(*t, 1, 2 - 1), 0);
    QCOMPARE(rowGroup(*t, 1), (LineGroup{0, 1}));
    // Slot (1, 0) is covered from above by a header: the column counts as header there.
    QVERIFY(columnIsHeader(map, *t, 0));
    QVERIFY(headerColumnEnabled(*t) == true);
    QVERIFY(!headerRowEnabled(*t));
    const BlockPtr right = b.table({{{"a", 1, 2}}, {}});
    QCOMPARE(TableMap::of(*right).positionAt(*right, 1, 0), 0); // no cell to the right: append
}

void TestTableEdit::addRowTakesNeighbourTypes() {
    Build b;
    const BlockPtr t = b.table({{{"H:a"}, {"H:b"}}, {{"c"}, {"d"}}});
    // A new row is plain in all three places, even directly above or below the header row.
    QCOMPARE(tableText(*addRow(b.ids, t, 0)), "_ _ | a* b* | c d");
    QCOMPARE(tableText(*addRow(b.ids, t, 1)), "a* b* | _ _ | c d");
    QCOMPARE(tableText(*addRow(b.ids, t, 2)), "a* b* | c d | _ _");
    const BlockPtr headerCol = b.table({{{"H:a"}, {"b"}}, {{"H:c"}, {"d"}}});
    QCOMPARE(tableText(*addColumn(b.ids, headerCol, 0)), "_ a* b | _ c* d");
    QCOMPARE(tableText(*addColumn(b.ids, headerCol, 1)), "a* _ b | c* _ d");
}

void TestTableEdit::addRowAndColumnWidenSpanningCells() {
    Build b;
    const BlockPtr t = b.table({{{"a", 1, 2}, {"b"}}, {{"c"}}});
    // The new row cuts through "a", which grows from two rows to three and covers column 0. Only
    // column 1 needs a new cell.
    const BlockPtr rows = addRow(b.ids, t, 1);
    QCOMPARE(tableText(*rows), "a(1x3) b | _ | c");
    QVERIFY(TableMap::of(*rows).valid());
    QCOMPARE(rows->children()[0]->children()[0]->id(), t->children()[0]->children()[0]->id());

    BlockAttrs wide{{"colspan", qint64(2)}, {"colwidth", QList<qint64>{100, 50}}};
    const BlockPtr spanned = b.node(BlockType::table,
                                    {b.node(BlockType::tableRow, {b.node(BlockType::tableCell, {b.p("w")}, wide)}),
                                     b.node(BlockType::tableRow, {b.cell({"x"}), b.cell({"y"})})});
    const BlockPtr cols = addColumn(b.ids, spanned, 1);
    QCOMPARE(tableText(*cols), "w(3x1) | x _ y");
    // The widths must stay as many as the columns spanned, so the added column gets a 0 between
    // 100 and 50.
    QCOMPARE(cols->children()[0]->children()[0]->colwidth(), (QList<qint64>{100, 0, 50}));
}

void TestTableEdit::removeRowKeepsSpanningCells() {
    Build b;
    const BlockPtr t = b.table({{{"x"}, {"a", 1, 2}}, {{"y"}}, {{"z"}, {"w"}}});
    const qint64 spanId = t->children()[0]->children()[1]->id();
    // "a" starts in the removed row but reaches further, so it moves down into the next row,
    // behind "y", with its id and a rowspan of 1.
    const BlockPtr first = removeRow(b.ids, t, 0);
    QCOMPARE(tableText(*first), "y a | z w");
    QCOMPARE(first->children()[0]->children()[1]->id(), spanId);
    QVERIFY(TableMap::of(*first).valid());
    QCOMPARE(tableText(*removeRow(b.ids, t, 1)), "x a | z w");
}

void TestTableEdit::removeColumnTrimsWidths() {
    Build b;
    BlockAttrs wide{{"colspan", qint64(2)}, {"colwidth", QList<qint64>{100, 0}}};
    const BlockPtr t = b.node(BlockType::table,
                              {b.node(BlockType::tableRow, {b.node(BlockType::tableCell, {b.p("w")}, wide)}),
                               b.node(BlockType::tableRow, {b.cell({"x"}), b.cell({"y"})})});
    const BlockPtr noFirst = removeColumn(b.ids, t, 0);
    QCOMPARE(tableText(*noFirst), "w | y");
    // Only the width 0 is left of {100, 0}, and a list without a real width is dropped altogether.
    QVERIFY(!noFirst->children()[0]->children()[0]->colwidth());
    const BlockPtr noSecond = removeColumn(b.ids, t, 1);
    QCOMPARE(noSecond->children()[0]->children()[0]->colwidth(), QList<qint64>{100});
}

void TestTableEdit::deleteRowsRefusesAll() {
    Build b;
    const BlockPtr t = b.table({{{"a"}}, {{"b"}}, {{"c"}}, {{"d"}}});
    // The rectangle covers all four rows. Deleting every line would leave no table, so the call
    // returns null; {0, 1, 1, 3} takes out rows 1 and 2.
    QVERIFY(!deleteRows(b.ids, t, {0, 0, 1, 4}));
    QCOMPARE(tableText(*deleteRows(b.ids, t, {0, 1, 1, 3})), "a | d");
    QVERIFY(!deleteColumns(b.ids, b.table({{{"a"}, {"b"}}}), {0, 0, 2, 1}));
}

void TestTableEdit::toggleHeaders() {
    Build b;
    const BlockPtr t = b.table({{{"H:a"}, {"H:b"}}, {{"c"}, {"d"}}});
    const BlockPtr col = toggleHeader(b.ids, t, {}, HeaderKind::column);
    QCOMPARE(tableText(*col), "a* b* | c* d");
    // With the column switched off "a" is still a header, because the header row is on.
    QCOMPARE(tableText(*toggleHeader(b.ids, col, {}, HeaderKind::column)), "a* b* | c d");
    // The corner stays a header while the column is on.
    QCOMPARE(tableText(*toggleHeader(b.ids, col, {}, HeaderKind::row)), "a* b | c* d");
    // The selection mixes header and plain cells and becomes plain. Row 1 alone holds only plain
    // cells and becomes all headers.
    QCOMPARE(tableText(*toggleHeader(b.ids, t, {0, 0, 2, 2}, HeaderKind::cell)), "a b | c d");
    QCOMPARE(tableText(*toggleHeader(b.ids, t, {0, 1, 2, 2}, HeaderKind::cell)), "a* b* | c* d*");
}

void TestTableEdit::moveLines() {
    Build b;
    const BlockPtr t = b.table({{{"H:a"}, {"b"}, {"c"}}, {{"H:d"}, {"e"}, {"f"}}});
    // The target is a line between columns, so 3 means behind the last one. Header types stay with
    // the position: "b" becomes a header and "a" a plain cell.
    const BlockPtr moved = moveColumn(b.ids, t, 0, 3);
    QCOMPARE(tableText(*moved), "b* c a | e* f d");
    QVERIFY(!moveColumn(b.ids, t, 0, 1)); // next to the group: nothing moves
    QVERIFY(!moveColumn(b.ids, t, 0, 0));

    const BlockPtr spans = b.table({{{"a", 1, 2}, {"b"}}, {{"c"}}, {{"d"}, {"e"}}});
    const qint64 row0 = spans->children()[0]->id();
    // Rows 0 and 1 are tied by "a", so moving row 1 takes both.
    const BlockPtr down = moveRow(b.ids, spans, 1, 3);
    QCOMPARE(tableText(*down), "d e | a(1x2) b | c");
    QCOMPARE(down->children()[0]->id(), row0); // row ids stay with their positions
    QVERIFY(!moveRow(b.ids, b.table({{{"x"}, {"a", 1, 2}}, {{"y"}}, {{"z"}, {"w"}}}), 2, 1)); // cuts a cell
    QVERIFY(!moveRow(b.ids, b.table({{{"a", 1, 2}}, {{"b"}}}), 0, 2)); // all rows tied
}

void TestTableEdit::cloneGivesNewIds() {
    Build b;
    const BlockPtr t = b.table({{{"a"}}});
    const BlockPtr c = cloneFresh(b.ids, t);
    // The content is equal while the ids differ at the top and at the innermost paragraph, so the
    // clone can stand next to its source.
    QVERIFY(c->sameContent(*t));
    QVERIFY(c->id() != t->id());
    QVERIFY(c->children()[0]->children()[0]->children()[0]->id() != t->children()[0]->children()[0]->children()[0]->id());
}

QTEST_GUILESS_MAIN(TestTableEdit)
#include "tst_table_edit.moc"
