/*
 * Runs the structural edits of the editor engine (Enter, Backspace, Delete, indent, lists, quotes,
 * paste, rules, tables) on small documents made by Build. A block is addressed by its child
 * indices from the root, so {0, 1, 0} is the first child of the second child of the first block.
 * Results are compared as the debug text of the tree and, where the caret matters, as the focused
 * block's text with the offset. An edit that does not apply returns an empty result, so an
 * optional result must be known to be set before it is dereferenced.
 */
#include "app/editor/native/engine/inline_ops.h"
#include "app/editor/native/engine/structure_ops.h"
#include "edit_fixture.h"

#include <QtTest>

using namespace zidurez;
using zidurez::test::Build;

namespace {

// Four characters go in front and one at the end, hence the length minus five: the 16 characters
// of doc[paragraph[]] leave the 11 of paragraph[].
QString structureShape(const EditorDocument &doc) {
    QString s = doc.debugText();
    return s.mid(4, s.size() - 5); // without "doc[" and "]"
}

// The focus of a result as "<text of the focused block>@<offset>".
QString focusOf(const EditResult &r) {
    // The focus is an id, not a path, so it is looked up in the result's own document. A stale id
    // then reads as "missing" in the failure message.
    const auto path = pathOf(r.document, r.focusId);
    if (!path)
        return QStringLiteral("missing");
    return r.document.nodeAt(*path)->plainText() + QLatin1Char('@') + QString::number(r.offset);
}

BlockAttrs indent(qint64 n) { return {{"indent", n}}; }

// The data rows name a document so that it can be built with the Build of the running test. An
// unknown name falls through to the empty document at the end.
EditorDocument fixture(Build &b, const QString &name) {
    if (name == "heading")
        return b.doc({b.h(1, "abcd")});
    if (name == "paras")
        return b.doc({b.p("ab"), b.p("cd")});
    if (name == "indented")
        return b.doc({b.p("a"), BlockNode::make(b.ids, BlockType::paragraph, indent(2), {}, {b.t("b")})});
    if (name == "rule")
        return b.doc({b.p("a"), b.rule(), b.p("b")});
    if (name == "tableEmpty")
        return b.doc({b.table({{{"x"}, {"y"}}}), b.p()});
    if (name == "tableText")
        return b.doc({b.table({{{"x"}, {"y"}}}), b.p("b")});
    if (name == "list")
        return b.doc({b.ul({b.li("a"), b.li("b")}), b.p("c")});
    if (name == "code")
        return b.doc({b.code("x"), b.p("y")});
    if (name == "quote")
        return b.doc({b.quote({b.p("a"), b.p(), b.p("b")})});
    if (name == "emptyTask")
        return b.doc({b.tl({b.ti("")})});
    if (name == "task")
        return b.doc({b.tl({b.ti("ab", "completed")})});
    if (name == "nested")
        return b.doc({b.ul({b.li("a"), b.node(BlockType::listItem, {b.p("b"), b.ul({b.li("c")})})})});
    if (name == "cells")
        return b.doc({b.table({{{"x"}, {"y"}}}), b.p("z")});
    return b.doc({});
}

} // namespace

class TestStructureOps : public QObject {
    Q_OBJECT
private slots:
    void edges_data();
    void edges();
    void sinkAndLift();
    void indentLimits();
    void toggleLists();
    void quotes();
    void blockTypes();
    void removalNormalises();
    void pasteBlocks();
    void rulesAndTables();
    void cellsAndTableOps();
    void swapIds();
};

// Only "split" is given the caret column. The two joins take no caret, so there the value just
// tells the reader which end of the block is meant. "none" stands for an edit that must return
// nothing, and the focus column is then not read.
void TestStructureOps::edges_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QList<int>>("path");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("focus");

    using P = QList<int>;
    // Enter
    QTest::newRow("split heading middle") << "split" << "heading" << P{0} << 2
        << R"(heading{level: 1}["ab"], heading{level: 1}["cd"])" << "cd@0";
    QTest::newRow("split heading end") << "split" << "heading" << P{0} << 4
        << R"(heading{level: 1}["abcd"], paragraph[])" << "@0";
    // At offset 0 the text keeps its heading and the empty paragraph goes in front, the mirror of
    // the row above. The caret stays with the text.
    QTest::newRow("split heading start") << "split" << "heading" << P{0} << 0
        << R"(paragraph[], heading{level: 1}["abcd"])" << "abcd@0";
    QTest::newRow("split empty only task item") << "split" << "emptyTask" << P{0, 0, 0} << 0
        << "paragraph[]" << "@0";
    // The completed state stays with the first half; the second half starts without a state.
    QTest::newRow("split task item") << "split" << "task" << P{0, 0, 0} << 1
        << R"(taskList[taskItem{state: completed}[paragraph["a"]], taskItem[paragraph["b"]]])" << "b@0";
    // The empty line leaves the quote and cuts it in two, one quote for "a" and one for "b".
    QTest::newRow("split empty line in quote") << "split" << "quote" << P{0, 1} << 0
        << R"(blockquote[paragraph["a"]], paragraph[], blockquote[paragraph["b"]])" << "@0";
    // Backspace at the start
    QTest::newRow("back first block") << "back" << "paras" << P{0} << 0 << "none" << "";
    // An indented block first loses one level, 2 to 1 here, and is not joined with the block
    // before it.
    QTest::newRow("back indented") << "back" << "indented" << P{1} << 0
        << R"(paragraph["a"], paragraph{indent: 1}["b"])" << "b@0";
    QTest::newRow("back after rule") << "back" << "rule" << P{2} << 0
        << R"(paragraph["a"], paragraph["b"])" << "b@0";
    // Nothing is merged into a table. An empty paragraph after it is dropped and the caret goes to
    // the end of the last cell; in the next row the paragraph has text, so only the caret moves.
    QTest::newRow("back empty after table") << "back" << "tableEmpty" << P{1} << 0
        << R"(table[tableRow[tableCell[paragraph["x"]], tableCell[paragraph["y"]]]])" << "y@1";
    QTest::newRow("back text after table") << "back" << "tableText" << P{1} << 0
        << R"(table[tableRow[tableCell[paragraph["x"]], tableCell[paragraph["y"]]]], paragraph["b"])" << "y@1";
    // The paragraph joins the last item of the list. The caret lands on the seam, offset 1, the
    // length of "b".
    QTest::newRow("back after list") << "back" << "list" << P{1} << 0
        << R"(bulletList[listItem[paragraph["a"]], listItem[paragraph["bc"]]])" << "bc@1";
    QTest::newRow("back after code") << "back" << "code" << P{1} << 0 << R"(codeBlock["xy"])" << "xy@1";
    QTest::newRow("back heading") << "back" << "heading" << P{0} << 0 << R"(paragraph["abcd"])" << "abcd@0";
    QTest::newRow("back first in quote") << "back" << "quote" << P{0, 0} << 0
        << R"(paragraph["a"], blockquote[paragraph[], paragraph["b"]])" << "a@0";
    // A later item leaves its list rather than joining the item before it, and it does not run
    // into paragraph "c" either.
    QTest::newRow("back second item") << "back" << "list" << P{0, 1, 0} << 0
        << R"(bulletList[listItem[paragraph["a"]]], paragraph["b"], paragraph["c"])" << "b@0";
    // The edge of a cell stops both joins: "y" must not flow into "x", nor, further down, take in
    // the paragraph after the table.
    QTest::newRow("back first in cell") << "back" << "cells" << P{0, 0, 1, 0} << 0 << "none" << "";
    // Delete at the end
    QTest::newRow("forward before table") << "forward" << "tableText" << P{1} << 0 << "none" << "";
    QTest::newRow("forward last in cell") << "forward" << "cells" << P{0, 0, 1, 0} << 1 << "none" << "";
    QTest::newRow("forward over rule") << "forward" << "rule" << P{0} << 1
        << R"(paragraph["a"], paragraph["b"])" << "a@1";
    // Item "b" is used up: its text goes to "a", and its sub-list moves under the first item so
    // that "c" is not lost.
    QTest::newRow("forward into next item with sub-list") << "forward" << "nested" << P{0, 0, 0} << 1
        << R"(bulletList[listItem[paragraph["ab"], bulletList[listItem[paragraph["c"]]]]])" << "ab@1";
    QTest::newRow("forward out of list") << "forward" << "list" << P{0, 1, 0} << 1
        << R"(bulletList[listItem[paragraph["a"]], listItem[paragraph["bc"]]])" << "bc@1";
    QTest::newRow("forward last block") << "forward" << "paras" << P{1} << 2 << "none" << "";
    QTest::newRow("forward code takes text") << "forward" << "code" << P{0} << 1 << R"(codeBlock["xy"])" << "xy@1";
}

void TestStructureOps::edges() {
    QFETCH(QString, op);
    QFETCH(QString, fixture);
    QFETCH(QList<int>, path);
    QFETCH(int, caret);
    QFETCH(QString, expected);
    QFETCH(QString, focus);
    Build b;
    // The fetched QString named fixture hides the function of that name, so the call needs the
    // leading "::".
    const EditorDocument doc = ::fixture(b, fixture);
    OptEdit r;
    if (op == "split")
        r = splitTextblock(b.ids, doc, path, caret);
    else if (op == "back")
        r = joinBackward(b.ids, doc, path);
    else
        r = joinForward(b.ids, doc, path);
    if (expected == "none") {
        QVERIFY(!r);
        return;
    }
    QVERIFY(r);
    QCOMPARE(structureShape(r->document), expected);
    QCOMPARE(focusOf(*r), focus);
}

void TestStructureOps::sinkAndLift() {
    Build b;
    const BlockPtr list = b.ul({b.li("a"), b.li("b"), b.li("c")});
    const EditorDocument doc = b.doc({list});
    // An item sinks under the item before it, so the first one has nowhere to go.
    QVERIFY(!indentAt(b.ids, doc, {0, 0, 0}, 0, false));
    const OptEdit one = indentAt(b.ids, doc, {0, 1, 0}, 0, false);
    QCOMPARE(structureShape(one->document),
             R"(bulletList[listItem[paragraph["a"], bulletList[listItem[paragraph["b"]]]], listItem[paragraph["c"]]])");
    // After the first step "c" has moved up to index 1, so the same path names another item now.
    // It joins the nested list already there instead of starting a second one.
    const OptEdit two = indentAt(b.ids, one->document, {0, 1, 0}, 0, false);
    QCOMPARE(structureShape(two->document),
             R"(bulletList[listItem[paragraph["a"], bulletList[listItem[paragraph["b"]], listItem[paragraph["c"]]]]])");
    // Lifting b out of the nested list: it follows its former parent and takes c along nested.
    const OptEdit lifted = indentAt(b.ids, two->document, {0, 0, 1, 0, 0}, 3, true);
    QCOMPARE(structureShape(lifted->document),
             R"(bulletList[listItem[paragraph["a"]], listItem[paragraph["b"], bulletList[listItem[paragraph["c"]]]]])");
    QCOMPARE(focusOf(*lifted), "b@3");

    // Shift-Tab in a top-level list: a paragraph between the halves; only the first half keeps the id.
    const OptEdit out = indentAt(b.ids, doc, {0, 1, 0}, 0, true);
    QCOMPARE(structureShape(out->document),
             R"(bulletList[listItem[paragraph["a"]]], paragraph["b"], bulletList[listItem[paragraph["c"]]])");
    QCOMPARE(out->document.blocks()[0]->id(), list->id());
    QVERIFY(out->document.blocks()[2]->id() != list->id());

    // A task item lifted into a bullet list becomes a plain item.
    const EditorDocument mixed =
        b.doc({b.ul({b.node(BlockType::listItem, {b.p("a"), b.tl({b.ti("t", "completed")})})})});
    QCOMPARE(structureShape(liftListItem(b.ids, mixed, {0, 0, 1, 0}, 0)->document),
             R"(bulletList[listItem[paragraph["a"]], listItem[paragraph["t"]]])");
    // An item with indent 1 outdents by lowering the indent first.
    const EditorDocument indented = b.doc({b.ul({b.li("a"), b.node(BlockType::listItem, {b.p("b")}, indent(1))})});
    QCOMPARE(structureShape(indentAt(b.ids, indented, {0, 1, 0}, 0, true)->document),
             R"(bulletList[listItem[paragraph["a"]], listItem[paragraph["b"]]])");
}

void TestStructureOps::indentLimits() {
    Build b;
    EditorDocument doc = b.doc({b.quote({b.p("a")})});
    // These steps change an attribute and not the tree, so the path {0, 0} stays right throughout
    // the loop.
    for (int i = 1; i <= 5; ++i)
        doc = indentAt(b.ids, doc, {0, 0}, 0, false)->document;
    QCOMPARE(doc.blocks()[0]->indent(), 5); // the quote carries it, not the paragraph
    // A sixth step is refused. The next two checks cover the floor at 0 and a paragraph in a table
    // cell, which takes no indent.
    QVERIFY(!indentAt(b.ids, doc, {0, 0}, 0, false));
    QVERIFY(!indentAt(b.ids, b.doc({b.p("a")}), {0}, 0, true));
    QVERIFY(!indentAt(b.ids, b.doc({b.table({{{"a"}}})}), {0, 0, 0, 0}, 0, false));
}

void TestStructureOps::toggleLists() {
    Build b;
    const EditorDocument between = b.doc({b.ul({b.li("a")}), b.p("b"), b.ul({b.li("c")})});
    const OptEdit merged = toggleList(b.ids, between, {1}, BlockType::bulletList, 0);
    QCOMPARE(structureShape(merged->document),
             R"(bulletList[listItem[paragraph["a"]], listItem[paragraph["b"]], listItem[paragraph["c"]]])");
    // The merged list goes on under the id of the list in front.
    QCOMPARE(merged->document.blocks()[0]->id(), between.blocks()[0]->id());
    // Lists with different indents stay apart: 1 in front and 0 for the new one leave two blocks.
    const EditorDocument unequal = b.doc({b.ul({b.li("a")}, indent(1)), b.p("b")});
    QCOMPARE(toggleList(b.ids, unequal, {1}, BlockType::bulletList, 0)->document.blocks().size(), 2);

    const EditorDocument nested = b.doc({b.ul({b.node(BlockType::listItem, {b.p("a"), b.ul({b.li("c")})})})});
    // The toggle works on the innermost list around the caret, so the outer list stays a bullet
    // list.
    QCOMPARE(structureShape(toggleList(b.ids, nested, {0, 0, 1, 0, 0}, BlockType::orderedList, 0)->document),
             R"(bulletList[listItem[paragraph["a"], orderedList[listItem[paragraph["c"]]]]])");
    // Asking for the type the list already has takes the item out by one level, here into the
    // outer list.
    QCOMPARE(structureShape(toggleList(b.ids, nested, {0, 0, 1, 0, 0}, BlockType::bulletList, 0)->document),
             R"(bulletList[listItem[paragraph["a"]], listItem[paragraph["c"]]])");
    // Into a task list: plain items become pending task items; back to ordered keeps "start".
    const EditorDocument ordered = b.doc({b.ol({b.li("a")}, {{"start", qint64(3)}})});
    const OptEdit tasks = toggleList(b.ids, ordered, {0, 0, 0}, BlockType::taskList, 0);
    QCOMPARE(structureShape(tasks->document), R"(taskList[taskItem[paragraph["a"]]])");
}

void TestStructureOps::quotes() {
    Build b;
    const EditorDocument doc = b.doc({b.ul({b.node(BlockType::listItem, {b.p("a"), b.ul({b.li("c")})})}, indent(2))});
    // The quote goes around the outermost list, not the nested one with the caret, and takes over
    // its indent of 2. Unwrapping below drops that indent with the quote.
    const OptEdit wrapped = toggleBlockquote(b.ids, doc, {0, 0, 1, 0, 0}, 1);
    QCOMPARE(structureShape(wrapped->document),
             R"(blockquote{indent: 2}[bulletList[listItem[paragraph["a"], bulletList[listItem[paragraph["c"]]]]]])");
    // The quote adds a level on top, so the path to "c" has one more leading index.
    const OptEdit unwrapped = toggleBlockquote(b.ids, wrapped->document, {0, 0, 0, 1, 0, 0}, 1);
    QCOMPARE(structureShape(unwrapped->document),
             R"(bulletList[listItem[paragraph["a"], bulletList[listItem[paragraph["c"]]]]])");
    QCOMPARE(focusOf(*unwrapped), "c@1");
}

void TestStructureOps::blockTypes() {
    Build b;
    const EditorDocument doc = b.doc({b.ul({b.node(BlockType::listItem, {b.p("a"), b.p("b")})})});
    // A heading cannot be the first block of an item, so the item is dissolved and its content
    // leaves the list. In second place, as in the next check, the heading stays in the item.
    QCOMPARE(structureShape(setTextblockType(b.ids, doc, {0, 0, 0}, BlockType::heading, 2)->document),
             R"(heading{level: 2}["a"], paragraph["b"])");
    QCOMPARE(structureShape(setTextblockType(b.ids, doc, {0, 0, 1}, BlockType::heading, 2)->document),
             R"(bulletList[listItem[paragraph["a"], heading{level: 2}["b"]]])");

    const EditorDocument mixed = b.doc({b.p({b.t("a", {Mark(MarkType::bold)}), b.mention("Bob"), HardBreakInline::make(),
                                             b.t("c")})});
    // A code block holds bare text: the bold mark goes, the mention becomes its label and the hard
    // break a newline. That makes six characters, so the caret asked for at 99 is cut back to 6.
    const OptEdit code = setTextblockType(b.ids, mixed, {0}, BlockType::codeBlock, 1, 99);
    QCOMPARE(structureShape(code->document), "codeBlock[\"aBob\nc\"]");
    QCOMPARE(code->offset, 6);
    // The newline turns into a hard break again, but the mention does not come back: "aBob" is one
    // plain run.
    QCOMPARE(structureShape(setTextblockType(b.ids, code->document, {0}, BlockType::paragraph)->document),
             R"(paragraph["aBob", <br>, "c"])");
}

void TestStructureOps::removalNormalises() {
    Build b;
    const EditorDocument doc = b.doc({b.ul({b.li("a")}), b.table({{{"x"}}})});
    // The paragraph was all its item held, and the item all its list held, so the removal climbs
    // up and takes both along.
    QCOMPARE(structureShape(removeAt(b.ids, doc, {0, 0, 0})), R"(table[tableRow[tableCell[paragraph["x"]]]])");
    // A cell that loses its last block is kept and filled with an empty paragraph; dropping it
    // would leave a hole in the grid.
    QCOMPARE(structureShape(removeAt(b.ids, doc, {1, 0, 0, 0})), R"(bulletList[listItem[paragraph["a"]]], table[tableRow[tableCell[paragraph[]]]])");
    // An item that loses its leading paragraph gets an empty one back.
    const EditorDocument nested = b.doc({b.ul({b.node(BlockType::listItem, {b.p("a"), b.ul({b.li("c")})})})});
    QCOMPARE(structureShape(removeAt(b.ids, nested, {0, 0, 0})),
             R"(bulletList[listItem[paragraph[], bulletList[listItem[paragraph["c"]]]]])");
    // A document keeps at least one block, so the caret has a place to go.
    QCOMPARE(structureShape(removeAt(b.ids, b.doc({b.p("a")}), {0})), "paragraph[]");
}

void TestStructureOps::pasteBlocks() {
    Build b;
    const EditorDocument doc = b.doc({b.p("abcd")});
    // The target is cut into "ab" and "cd". The first pasted paragraph joins the head and the last
    // one the tail, with the caret behind the pasted text, at offset 1 in "Ycd".
    const OptEdit two = insertBlocksAt(b.ids, doc, {0}, 2, {b.p("X"), b.p("Y")});
    QCOMPARE(structureShape(two->document), R"(paragraph["abX"], paragraph["Ycd"])");
    QCOMPARE(focusOf(*two), "Ycd@1");
    QCOMPARE(two->document.blocks()[0]->id(), doc.blocks()[0]->id());
    // A single paragraph joins both head and tail, so no block is added and the caret stands at 2
    // + 1 = 3.
    const OptEdit one = insertBlocksAt(b.ids, doc, {0}, 2, {b.p("X")});
    QCOMPARE(structureShape(one->document), R"(paragraph["abXcd"])");
    QCOMPARE(one->offset, 3);
    // A list stays a block of its own. The paste is at the end of the text, and the empty tail
    // remains behind it as a paragraph.
    const OptEdit list = insertBlocksAt(b.ids, doc, {0}, 4, {b.ul({b.li("i")})});
    QCOMPARE(structureShape(list->document), R"(paragraph["abcd"], bulletList[listItem[paragraph["i"]]], paragraph[])");
    // At the start of a paragraph the empty head disappears.
    QCOMPARE(structureShape(insertBlocksAt(b.ids, doc, {0}, 0, {b.rule()})->document), R"(horizontalRule[], paragraph["abcd"])");
}

void TestStructureOps::rulesAndTables() {
    Build b;
    const OptEdit rule = insertRule(b.ids, b.doc({b.h(2, "abcd")}), {0}, 2);
    QCOMPARE(structureShape(rule->document), R"(heading{level: 2}["ab"], horizontalRule[], paragraph["cd"])");
    QCOMPARE(focusOf(*rule), "cd@0");
    // The empty head stays here, unlike in a paste at the start of a top-level paragraph, because
    // an item has to begin with a paragraph.
    const OptEdit inItem = insertRule(b.ids, b.doc({b.ul({b.li("ab")})}), {0, 0, 0}, 0);
    QCOMPARE(structureShape(inItem->document), R"(bulletList[listItem[paragraph[], horizontalRule[], paragraph["ab"]]])");

    // A table put in at the end of the document still has a paragraph behind it, so the caret can
    // get out below. In the later case "b" already follows and nothing is added.
    const OptEdit last = insertTable(b.ids, b.doc({b.p("a"), b.p()}), {1});
    QCOMPARE(last->document.blocks().size(), 3);
    QCOMPARE(last->document.blocks()[1]->type(), BlockType::table);
    QCOMPARE(last->document.blocks()[2]->type(), BlockType::paragraph);
    QCOMPARE(last->document.blocks()[1]->children()[0]->children()[0]->type(), BlockType::tableHeader);
    QCOMPARE(last->focusId, last->document.blocks()[1]->children()[0]->children()[0]->children()[0]->id());
    const OptEdit middle = insertTable(b.ids, b.doc({b.p("a"), b.p("b")}), {0});
    QCOMPARE(middle->document.blocks().size(), 3);
    QCOMPARE(middle->document.blocks()[2]->plainText(), "b");
}

void TestStructureOps::cellsAndTableOps() {
    Build b;
    const EditorDocument doc = b.doc({b.p("before"), b.table({{{"a"}, {"b"}}, {{"c"}, {"d"}}}), b.p("after")});
    // The last argument is the direction. Forward enters the next cell at its start, wrapping from
    // "b" to the next row; backward enters at the end, so "b" gives offset 1.
    QCOMPARE(focusOf(*moveCell(b.ids, doc, {1, 0, 1, 0}, false)), "c@0");
    QCOMPARE(focusOf(*moveCell(b.ids, doc, {1, 1, 0, 0}, true)), "b@1");
    QVERIFY(!moveCell(b.ids, doc, {1, 0, 0, 0}, true));
    // Forward from the last cell adds a row and goes to its first cell, while backward from the
    // first cell gives nothing.
    const OptEdit grown = moveCell(b.ids, doc, {1, 1, 1, 0}, false);
    QCOMPARE(grown->document.blocks()[1]->children().size(), 3);
    QCOMPARE(*pathOf(grown->document, grown->focusId), (QList<int>{1, 2, 0, 0}));
    QVERIFY(!moveCell(b.ids, doc, {0}, false));

    const OptEdit added = tableOp(b.ids, doc, {1, 1, 1, 0}, TableOp::addColumnAfter);
    QCOMPARE(*pathOf(added->document, added->focusId), (QList<int>{1, 1, 2, 0}));
    // The header switch acts on the first row although the caret is in the second, and the caret
    // keeps its place.
    const OptEdit header = tableOp(b.ids, doc, {1, 1, 1, 0}, TableOp::toggleHeaderRow);
    QCOMPARE(header->document.blocks()[1]->children()[0]->children()[0]->type(), BlockType::tableHeader);
    QCOMPARE(focusOf(*header), "d@0");

    // Deleting the only row deletes the table: the caret goes after it, else before it, else a new paragraph.
    const BlockPtr single = b.table({{{"x"}}});
    QCOMPARE(focusOf(*tableOp(b.ids, b.doc({b.p("p"), single, b.p("n")}), {1, 0, 0, 0}, TableOp::deleteRow)), "n@0");
    QCOMPARE(focusOf(*tableOp(b.ids, b.doc({b.p("p"), single}), {1, 0, 0, 0}, TableOp::deleteRow)), "p@1");
    const OptEdit alone = tableOp(b.ids, b.doc({single}), {0, 0, 0, 0}, TableOp::deleteRow);
    QCOMPARE(structureShape(alone->document), "paragraph[]");
    QCOMPARE(alone->focusId, alone->document.blocks()[0]->id());

    const OptEdit dup = tableOp(b.ids, doc, {1, 0, 0, 0}, TableOp::duplicateTable);
    QCOMPARE(dup->document.blocks().size(), 4);
    QCOMPARE(focusOf(*dup), "a@0");
    // The second row is one cell short. Adding a row depends on a complete grid and is refused;
    // deleting the whole table does not and still works.
    const EditorDocument broken = b.doc({b.table({{{"a"}, {"b"}}, {{"c"}}})});
    QVERIFY(!tableOp(b.ids, broken, {0, 0, 0, 0}, TableOp::addRowAfter));
    QVERIFY(tableOp(b.ids, broken, {0, 0, 0, 0}, TableOp::deleteTable));
}

void TestStructureOps::swapIds() {
    Build b;
    const EditorDocument doc = b.doc({b.p("a"), b.quote({b.p("b")})});
    const qint64 a = doc.blocks()[0]->id();
    const qint64 inner = doc.blocks()[1]->children()[0]->id();
    // The two blocks lie at different depths. Only their ids change places, and the quote around
    // the inner paragraph keeps its own id even though its child changed.
    const EditorDocument swapped = swapBlockIds(b.ids, doc, a, inner, true);
    QCOMPARE(swapped.blocks()[0]->id(), inner);
    QCOMPARE(swapped.blocks()[1]->children()[0]->id(), a);
    QCOMPARE(swapped.blocks()[1]->id(), doc.blocks()[1]->id());
    // This compares pointers: the first block comes back as the same object, not as a rebuilt
    // equal one.
    QVERIFY(swapBlockIds(b.ids, doc, 1, 2, true).blocks()[0] == doc.blocks()[0]);
}

QTEST_GUILESS_MAIN(TestStructureOps)
#include "tst_structure_ops.moc"
