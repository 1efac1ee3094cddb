/*
 * Runs editor commands through the controller and checks what they leave behind: document, caret,
 * selection, notices and undo history. A test opens blocks in an EditorHarness, places the focus
 * or a selection, calls the command on ctrl, then compares compact text forms of the result. Paths
 * such as {1, 0} shift when blocks move, so tests that follow one block through several edits
 * fetch its id first. Where the structure changed, mountAll usually runs before the caret is read
 * or the focus is set again.
 */
#include "app/editor/native/engine/editor_notices.h"
#include "app/editor/native/engine/markdown_paste.h"
#include "editor_fixture.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;
using Cell = Build::Cell;

namespace {

// Counts every notice published, so a repeated code counts twice.
struct NoticeLog {
    QStringList codes;
    // The listener holds on to this log and the controller, so both must be alive whenever a
    // notice is published. One log may be attached to several controllers; columnMoves collects
    // from two.
    void attach(NativeEditorController &c) {
        c.notice().addListener([this, &c] { codes << c.notice().value()->code; });
    }
};

} // namespace

class TestEditorCommands : public QObject {
    Q_OBJECT
private slots:
    void rowMovesFollowTheSelection_data();
    void rowMovesFollowTheSelection();
    void columnMoves();
    void malformedTablesOnlyDeleteOrDuplicate();
    void tableActionsPlaceTheCaret();
    void copyAndCutTable();
    void deletingUnitsMovesTheCaret();
    void deletingTheBlockSelection();
    void unitMoves();
    void taskStates();
    void pasteMarkdown();
    void pasteIntoCodeAndCells();
    void pasteOverBlockSelection();
};

// "from" is a row index, but "to" is a boundary between rows: in a table of three rows, 0 is above
// the first and 3 below the last. In the expected order, cells are separated by spaces and rows by
// bars, and a(1x2) is a cell one column wide and two rows high.
void TestEditorCommands::rowMovesFollowTheSelection_data() {
    QTest::addColumn<QList<QList<Cell>>>("rows");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<TableRect>("selected");
    const QList<QList<Cell>> plain{{{"a"}}, {{"b"}}, {{"c"}}};
    // A TableRect is left, top, right, bottom with the end values excluded, so {0, 2, 1, 3} is the
    // third row of a one-column table, where "a" lands.
    QTest::newRow("first to end") << plain << 0 << 3 << true << "b | c | a" << QStringList{} << TableRect{0, 2, 1, 3};
    QTest::newRow("last to start") << plain << 2 << 0 << true << "c | a | b" << QStringList{} << TableRect{0, 0, 1, 1};
    // Boundary 1 is the lower edge of row 0, so the row would stay where it is: the call returns
    // false and publishes nothing.
    QTest::newRow("next to itself") << plain << 0 << 1 << false << "a | b | c" << QStringList{} << TableRect{0, 0, 1, 1};
    // "a" covers rows 0 and 1, so moving row 0 takes row 1 along. Both land below "d e", and the
    // selection grows from one row to rows 1 and 2.
    const QList<QList<Cell>> tied{{{"a", 1, 2}, {"b"}}, {{"c"}}, {{"d"}, {"e"}}};
    QTest::newRow("tied rows move together") << tied << 0 << 3 << true << "d e | a(1x2) b | c"
                                             << QStringList{"rows-merged-moved"} << TableRect{0, 1, 2, 3};
    // Boundary 1 cuts through "a", which covers rows 0 and 1, so row 2 can't be dropped there.
    QTest::newRow("drop inside a merged cell") << QList<QList<Cell>>{{{"x"}, {"a", 1, 2}}, {{"y"}}, {{"z"}, {"w"}}} << 2
                                               << 1 << false << "x a(1x2) | y | z w" << QStringList{}
                                               << TableRect{0, 2, 2, 3};
    // The tied group is the whole table, which leaves no other row to move past; unlike the two
    // refusals above, this one publishes a notice.
    QTest::newRow("all rows tied") << QList<QList<Cell>>{{{"a", 1, 2}, {"b"}}, {{"c"}}} << 0 << 2 << false
                                   << "a(1x2) b | c" << QStringList{"rows-all-merged"} << TableRect{0, 0, 2, 1};
}

void TestEditorCommands::rowMovesFollowTheSelection() {
    QFETCH(QList<QList<Cell>>, rows);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, moved);
    QFETCH(QString, order);
    QFETCH(QStringList, notices);
    QFETCH(TableRect, selected);
    EditorHarness h;
    h.open({h.b.p("x"), h.b.table(rows)});
    NoticeLog log;
    log.attach(*h.ctrl);
    const qint64 table = h.idAt({1});
    const TableMap map = TableMap::of(*h.ctrl->tableById(table));
    // A successful move starts with just the dragged row selected across the full map width. A
    // refused one starts with the expected rectangle itself, because it must come out unchanged.
    h.ctrl->selectTable(table, moved ? TableRect{0, from, map.width, from + 1} : selected, "row");
    // Focus goes to the paragraph outside the table after the selection is made, so the caret
    // check below shows that the move doesn't pull the caret into the table.
    h.focus({0}, 1);
    const int before = h.ctrl->docTick().value();
    QCOMPARE(h.ctrl->moveTableRow(table, from, to), moved);
    QCOMPARE(tableText(*h.ctrl->tableById(table)), order);
    QCOMPARE(log.codes, notices);
    // The tick must not advance on a refused move, which shows that the document was left alone.
    QCOMPARE(h.ctrl->docTick().value() > before, moved);
    QCOMPARE(h.ctrl->tableSelection().value()->rect, selected);
    QCOMPARE(h.caret(), "x@1"); // a line move keeps the caret where it was
    if (moved) {
        // One undo restores the whole table, including rows that moved only because they were
        // tied.
        h.ctrl->undo();
        QCOMPARE(tableText(*h.ctrl->tableById(table)), tableText(*h.b.table(rows)));
    }
}

void TestEditorCommands::columnMoves() {
    EditorHarness h;
    // The "H:" prefix makes a header cell, which tableText marks with a star.
    h.open({h.b.table({{{"H:a"}, {"b"}, {"c"}}, {{"H:d"}, {"e"}, {"f"}}})});
    NoticeLog log;
    log.attach(*h.ctrl);
    const qint64 table = h.idAt({0});
    h.ctrl->selectTable(table, {0, 0, 1, 2}, "col");
    QVERIFY(h.ctrl->moveTableColumn(table, 0, 3));
    // The header role stays with the first column while the content moves: "b" and "e" become
    // headers, and "a" and "d" lose the star at the end.
    QCOMPARE(tableText(*h.ctrl->tableById(table)), "b* c a | e* f d");
    QCOMPARE(h.ctrl->tableSelection().value()->rect, (TableRect{2, 0, 3, 2}));
    QVERIFY(log.codes.isEmpty());

    EditorHarness w;
    // "a" is two columns wide, so moving column 1 also takes column 0, and "c" and "d" end up to
    // the right of "e".
    w.open({w.b.table({{{"a", 2}, {"b"}}, {{"c"}, {"d"}, {"e"}}})});
    log.codes.clear();
    log.attach(*w.ctrl);
    QVERIFY(w.ctrl->moveTableColumn(w.idAt({0}), 1, 3));
    QCOMPARE(tableText(*w.ctrl->tableById(w.idAt({0}))), "b a(2x1) | e c d");
    QCOMPARE(log.codes, QStringList{"cols-merged-moved"});
    QVERIFY(!w.ctrl->moveTableColumn(w.idAt({0}), 1, 9)); // not a boundary: silent
    QCOMPARE(log.codes.size(), 1);
    QCOMPARE(editorNoticeText("cols-merged-moved"), "Columns joined by a merged cell were moved together.");
    // An unknown code gets a general sentence, so a notice always has text to show.
    QCOMPARE(editorNoticeText("something-else"), "That can’t be done on this table.");
}

void TestEditorCommands::malformedTablesOnlyDeleteOrDuplicate() {
    EditorHarness h;
    // The second row has one cell where the first has two, so the rows don't fill a regular grid.
    h.open({h.b.table({{{"a"}, {"b"}}, {{"c"}}}), h.b.p("after")});
    NoticeLog log;
    log.attach(*h.ctrl);
    const qint64 table = h.idAt({0});
    for (TableOp op : {TableOp::addRowAfter, TableOp::deleteColumn, TableOp::toggleHeaderRow})
        QVERIFY(!h.ctrl->tableAction(table, op, {0, 0, 1, 1}));
    QVERIFY(!h.ctrl->moveTableRow(table, 0, 2));
    QCOMPARE(log.codes, QStringList(4, "table-malformed")); // the same code notifies every time
    // seq goes up with each notice, which tells four notices with the same code apart.
    QCOMPARE(h.ctrl->notice().value()->seq, 4);
    // Copying or deleting a table whole needs no grid, so both still work here. The copy makes
    // three blocks, and deleting the original by id leaves the copy and the paragraph.
    QVERIFY(h.ctrl->tableAction(table, TableOp::duplicateTable, {}));
    QCOMPARE(h.ctrl->document().blocks().size(), 3);
    QVERIFY(h.ctrl->tableAction(table, TableOp::deleteTable, {}));
    QCOMPARE(h.ctrl->document().blocks().size(), 2);
    QVERIFY(!h.ctrl->tableAction(table, TableOp::deleteTable, {})); // gone: no notice
    QCOMPARE(log.codes.size(), 4);
}

void TestEditorCommands::tableActionsPlaceTheCaret() {
    EditorHarness h;
    h.open({h.b.p("x"), h.b.table({{{"a"}, {"b"}}, {{"c"}, {"d"}}})});
    const qint64 table = h.idAt({1});
    // The path reads table, row 1, cell 1, first paragraph.
    h.focus({1, 1, 1, 0}, 1); // in "d"
    QCOMPARE(h.ctrl->activeCell().value(), std::optional<ActiveCell>(ActiveCell{1, 1, table}));
    QVERIFY(h.ctrl->toolbar().value().inTable);
    // A table can't be inserted while the caret is inside another one.
    QVERIFY(!h.ctrl->run("table"));
    h.ctrl->selectTable(table, {0, 1, 2, 2}, "row");
    // The rectangle covers the second row, which holds the caret, so the caret has to find a new
    // cell.
    QVERIFY(h.ctrl->tableAction(table, TableOp::deleteRow, {0, 1, 2, 2}));
    h.mountAll();
    QCOMPARE(tableText(*h.ctrl->tableById(table)), "a b");
    QCOMPARE(h.caret(), "b@0"); // where the operation puts it
    QVERIFY(!h.ctrl->tableSelection().value());

    // A header toggle with the caret in the table keeps the operation's target; from outside, the caret stays.
    h.ctrl->selectTable(table, {0, 0, 2, 1}, "row");
    QVERIFY(h.ctrl->tableAction(table, TableOp::toggleHeaderRow, {0, 0, 2, 1}));
    QCOMPARE(tableText(*h.ctrl->tableById(table)), "a* b*");
    QVERIFY(h.ctrl->tableSelection().value()); // header toggles keep the selection
    h.focus({0}, 1);
    QVERIFY(h.ctrl->tableAction(table, TableOp::toggleHeaderRow, {0, 0, 2, 1}));
    QCOMPARE(h.caret(), "x@1");
    // The rectangle is the cell "b" alone, so the new empty column, shown as an underscore, goes
    // to its right.
    QVERIFY(h.ctrl->tableAction(table, TableOp::addColumnAfter, {1, 0, 2, 1}));
    // In a one-row table the corner is also the whole first column, so it stays a header.
    QCOMPARE(tableText(*h.ctrl->tableById(table)), "a* b _");

    // The cell commands of the toolbar act on the caret's cell; Tab at the end adds a row.
    h.focus({1, 0, 2, 0}, 0);
    QVERIFY(h.ctrl->run("indent"));
    h.mountAll();
    QCOMPARE(tableText(*h.ctrl->tableById(table)), "a* b _ | _* _ _"); // new cells take the types above
    // The caret moves on into the added row.
    QCOMPARE(h.ctrl->activeCell().value()->row, 1);
    QVERIFY(h.ctrl->run("deleteTable"));
    h.mountAll();
    QCOMPARE(h.shape(), R"(paragraph["x"])");
    // With the table gone and nothing after it, the caret goes to the end of the paragraph before.
    QCOMPARE(h.caret(), "x@1");
}

void TestEditorCommands::copyAndCutTable() {
    EditorHarness h;
    // Two paragraphs in one cell show how the clipboard text handles a cell with several blocks.
    const BlockPtr cell = h.b.node(BlockType::tableCell, {h.b.p("b1"), h.b.p("b2")});
    const BlockPtr table = h.b.node(BlockType::table, {h.b.node(BlockType::tableRow, {h.b.cell({"a"}), cell}),
                                                       h.b.node(BlockType::tableRow, {h.b.cell({"c"}), h.b.cell({"d"})})});
    h.open({table, h.b.p("z")});
    h.ctrl->selectTable(table->id(), {0, 0, 2, 2}, "all");
    QVERIFY(h.ctrl->copyTable(table->id()));
    // Tabs separate cells and newlines separate rows, so paragraphs within a cell are joined by a
    // space; a newline there would read as another row.
    QCOMPARE(h.env.clipboardText, "a\tb1 b2\nc\td");
    QCOMPARE(h.env.clipboardBlocks.size(), 1);
    // Copying clears the table selection but leaves both blocks in the document.
    QVERIFY(!h.ctrl->tableSelection().value());
    QCOMPARE(h.ctrl->document().blocks().size(), 2);
    // The second argument turns the copy into a cut. Afterwards the id no longer leads to a table,
    // so the last call returns false.
    QVERIFY(h.ctrl->copyTable(table->id(), true));
    QCOMPARE(h.shape(), R"(paragraph["z"])");
    QVERIFY(!h.ctrl->copyTable(table->id()));
}

void TestEditorCommands::deletingUnitsMovesTheCaret() {
    EditorHarness h;
    h.open({h.b.p("a"), h.b.ul({h.b.li("i1"), h.b.li("i2")}), h.b.table({{{"t"}}}), h.b.p("z")});
    h.focus({1, 0, 0}, 1);
    // A list item is a unit of its own, so only "i1" goes and the caret lands at the start of the
    // next item.
    QVERIFY(h.ctrl->deleteUnitById(h.idAt({1, 0})));
    h.mountAll();
    QCOMPARE(h.caret(), "i2@0");
    // The list disappears with its last item. The blocks are then "a", the table and "z", which is
    // why path {2} means "z" below.
    QVERIFY(h.ctrl->deleteUnitById(h.idAt({1, 0})));
    h.mountAll();
    QCOMPARE(h.caret(), "t@0"); // the first text block inside the next row's table
    h.focus({2}, 1);
    QVERIFY(h.ctrl->deleteUnitById(h.idAt({2})));
    h.mountAll();
    QCOMPARE(h.caret(), "t@0"); // at the end of the document: the nearest text block before
    QVERIFY(!h.ctrl->deleteUnitById(424242));
}

void TestEditorCommands::deletingTheBlockSelection() {
    EditorHarness h;
    h.open({h.b.p("a"), h.b.p("b")});
    // Both indexes are included, so this selects the whole document. An empty paragraph replaces
    // it and takes the caret.
    h.ctrl->selectBlocks(0, 1);
    h.ctrl->deleteSelectedBlocks();
    h.mountAll();
    QCOMPARE(h.shape(), "paragraph[]");
    QCOMPARE(h.caret(), "@0");

    EditorHarness t;
    t.open({t.b.p("a"), t.b.p("b"), t.b.table({{{"c"}}})});
    t.ctrl->selectBlocks(0, 1);
    t.ctrl->deleteSelectedBlocks();
    t.mountAll();
    // Although a table follows, the caret doesn't move into it: one empty paragraph replaces the
    // two deleted blocks and takes the caret.
    QCOMPARE(t.ctrl->document().blocks().size(), 2);
    QCOMPARE(t.shape().left(12), "paragraph[],");
    QCOMPARE(t.caret(), "@0");
    t.ctrl->undo();
    // One undo brings back both deleted paragraphs and removes the placeholder.
    QCOMPARE(t.ctrl->document().blocks().size(), 3);
}

void TestEditorCommands::unitMoves() {
    EditorHarness h;
    h.open({h.b.p("a"), h.b.p("b"), h.b.p("c")});
    h.focus({0}, 1);
    QCOMPARE(h.ctrl->activeUnit().value(), std::optional<qint64>(h.idAt({0})));
    // False means down. The caret travels with the moved unit and keeps its offset.
    QVERIFY(h.ctrl->moveActiveUnit(false));
    QCOMPARE(h.shape(), R"(paragraph["b"], paragraph["a"], paragraph["c"])");
    QCOMPARE(h.caret(), "a@1");
    QVERIFY(h.ctrl->stepUnit(h.idAt({1}), false));
    // "a" is already last after the step above, so it can't go further down.
    QVERIFY(!h.ctrl->stepUnit(h.idAt({2}), false));
    // The copy goes right after its source. That shifts "a" from index 2 to 3, yet the caret stays
    // in it.
    QVERIFY(h.ctrl->duplicateUnitById(h.idAt({0})));
    QCOMPARE(h.shape(), R"(paragraph["b"], paragraph["b"], paragraph["c"], paragraph["a"])");
    QCOMPARE(h.caret(), "a@1");
    DropTarget top;
    // A drop target names a neighbour by id, not by index: the unit lands directly in front of it.
    top.before = h.idAt({0});
    QVERIFY(h.ctrl->moveUnitTo(h.idAt({3}), top));
    QCOMPARE(h.textAt({0}), "a");
    h.ctrl->selectBlocks(1, 1);
    // While blocks are selected, the active unit comes from that selection and not from the caret,
    // which was in "a".
    QCOMPARE(h.ctrl->activeUnit().value(), std::optional<qint64>(h.idAt({1})));
}

void TestEditorCommands::taskStates() {
    EditorHarness h;
    h.open({h.b.tl({h.b.ti("t")})});
    const qint64 item = h.idAt({0, 0});
    h.ctrl->advanceTask(item);
    QCOMPARE(h.ctrl->document().nodeAt({0, 0})->taskState(), "in_progress");
    h.ctrl->advanceTask(item);
    QCOMPARE(h.ctrl->document().nodeAt({0, 0})->taskState(), "completed");
    const int tick = h.ctrl->docTick().value();
    // Advancing stops at completed instead of wrapping round to pending.
    h.ctrl->advanceTask(item);
    h.ctrl->setTaskState(item, "completed");
    QCOMPARE(h.ctrl->docTick().value(), tick); // no change, no undo entry
    h.ctrl->undo();
    // The undo reverts the step to completed. If either call without effect had recorded an entry,
    // the state would still be completed here.
    QCOMPARE(h.ctrl->document().nodeAt({0, 0})->taskState(), "in_progress");
    h.ctrl->setTaskState(h.idAt({0}), "completed"); // not a task item
    QCOMPARE(h.ctrl->document().nodeAt({0, 0})->taskState(), "in_progress");
}

void TestEditorCommands::pasteMarkdown() {
    EditorHarness h;
    h.open({h.b.p("abcd")});
    h.focus({0}, 2);
    // The paragraph is split at the caret: "ab" stays in front, and "cd" joins the end of the last
    // pasted paragraph.
    h.ctrl->pasteBlocks(markdownToBlocks(h.b.ids, "# Title\n- one\n- two\n\ntail **bold**"));
    h.mountAll();
    QCOMPARE(h.shape(), R"(paragraph["ab"], heading{level: 1}["Title"], bulletList[listItem[paragraph["one"]], )"
                        R"(listItem[paragraph["two"]]], paragraph["tail ", "bold"[bold], "cd"])");
    // The caret sits after the pasted text and before the old tail: 5 characters of "tail " plus 4
    // of "bold" make 9.
    QCOMPARE(h.caret(), QStringLiteral("tail boldcd@9"));
    h.ctrl->undo();
    QCOMPARE(h.shape(), R"(paragraph["abcd"])");

    // A selection is replaced; one plain paragraph only splices text.
    h.mountAll();
    // Selects "bc", the characters from offset 1 up to 3, so "xy" goes between "a" and "d" without
    // a new block.
    h.focus({0}, 1, 3);
    h.ctrl->pasteBlocks(markdownToBlocks(h.b.ids, "xy"));
    QCOMPARE(h.shape(), R"(paragraph["axyd"])");
    // The same blocks pasted twice never share ids.
    const Blocks again = markdownToBlocks(h.b.ids, "p\n\nq");
    h.ctrl->pasteBlocks(again);
    h.ctrl->pasteBlocks(again);
    // All blocks here are top-level paragraphs, so the two counts match only if the second paste
    // gave its blocks new ids.
    QCOMPARE(h.ctrl->index().blockCount(), h.ctrl->document().blocks().size()); // one path per id
}

void TestEditorCommands::pasteIntoCodeAndCells() {
    EditorHarness h;
    h.open({h.b.code("ab"), h.b.table({{{"c"}}})});
    h.focus({0}, 1);
    h.ctrl->pasteBlocks({h.b.p("x"), h.b.p("y")});
    h.mountAll();
    // A code block takes text only, so the two paragraphs become lines joined by a newline; the
    // caret ends after "y", at offset 4.
    QCOMPARE(h.textAt({0}), "ax\nyb");
    QCOMPARE(h.caret(), "ax\nyb@4");

    h.focus({1, 0, 0, 0}, 1);
    h.ctrl->pasteBlocks({h.b.table({{{"t1"}, {"t2"}}}), h.b.ul({h.b.li("l1"), h.b.li("l2")})});
    h.mountAll();
    // A cell takes no nested table or list. Each pasted block is reduced to its first text: "t1"
    // continues the paragraph at the caret, "l1" becomes a paragraph of its own, and "t2" and "l2"
    // are not carried over.
    QCOMPARE(h.ctrl->document().nodeAt({1, 0, 0})->debugText(),
             R"(tableCell[paragraph["ct1"], paragraph["l1"]])");
}

void TestEditorCommands::pasteOverBlockSelection() {
    EditorHarness h;
    h.open({h.b.p("a"), h.b.p("b"), h.b.p("c")});
    // With a block selection, the paste replaces the selected block whole, so nothing is split or
    // joined, and the selection ends.
    h.ctrl->selectBlocks(1, 1);
    h.ctrl->pasteBlocks({h.b.h(2, "H"), h.b.rule()});
    QCOMPARE(h.shape(), R"(paragraph["a"], heading{level: 2}["H"], horizontalRule[], paragraph["c"])");
    QVERIFY(!h.ctrl->blockSelection().value());
}

QTEST_GUILESS_MAIN(TestEditorCommands)
#include "tst_editor_commands.moc"
