/*
 * These tests drive the editor controller through an in-memory harness: it opens a document,
 * focuses a block, types with a controllable clock, and compares the outcome as text. Block trees
 * are compared as printed shapes, and carets as the focused block's text, an "@" and the offset,
 * so "ab@2" is the end of "ab". The slots share no state, since each one builds its own harness,
 * often several. After an edit that splits or restores blocks, the tests call mountAll before
 * relying on the fields, and work put off to the next frame happens only when a test calls
 * env.frame().
 */
#include "editor_fixture.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

// Qt Test runs each private slot as a test. A slot ending in _data is not a test itself: it fills
// the table for the slot of the same name, which then runs once per row.
class TestEditorController : public QObject {
    Q_OBJECT
private slots:
    void typingJoinsKeystrokesWithin900ms();
    void typingInAnotherBlockStartsAnEntry();
    void undoAcrossAFieldKeptThroughASplit();
    void historyIsBounded();
    void readOnlyRefusesEdits();
    void inputRules_data();
    void inputRules();
    void inputRuleIsUndoneWithoutTheSpace();
    void codeBlockTyping();
    void fieldEdits();
    void marksAndStoredMarks();
    void links();
    void headingsAndBlockSelection();
    void menus();
    void pickingAMention();
    void selectAllAndToolbar();
    void pendingFocusRevealsTheRow();
    void removedFieldsAreDisposedAfterAFrame();
    void blockEdges();
};

// Checks both sides of the typing pause: quick keys share one undo entry, while a key after the
// pause gets its own.
void TestEditorController::typingJoinsKeystrokesWithin900ms() {
    EditorHarness h;
    h.open({h.b.p()});
    h.focus({0}, 0);
    h.type("ab", 100);
    h.type("c", 100);
    QCOMPARE(h.textAt({0}), "abc");
    h.ctrl->undo();
    QCOMPARE(h.textAt({0}), "");
    // One undo took back all three keys, including those from two separate type calls, so there is
    // nothing left to undo.
    QVERIFY(!h.ctrl->canUndo());

    EditorHarness p;
    p.open({p.b.p()});
    p.focus({0}, 0);
    p.type("ab", 100);
    p.clock.advance(std::chrono::milliseconds(900)); // the pause counts from the previous key
    p.type("c");
    p.ctrl->undo();
    QCOMPARE(p.textAt({0}), "ab");
    QCOMPARE(p.caret(), "ab@2");
    p.ctrl->redo();
    QCOMPARE(p.textAt({0}), "abc");
    // A keystroke after an undo starts a new entry and empties redo.
    p.ctrl->undo();
    p.type("x");
    QVERIFY(!p.ctrl->canRedo());
    p.ctrl->undo();
    QCOMPARE(p.textAt({0}), "ab");
}

// The two keys are close enough in time to be joined, so the change of block alone must separate
// them. The first undo removes only the "2", leaving "A1" and "B".
void TestEditorController::typingInAnotherBlockStartsAnEntry() {
    EditorHarness h;
    h.open({h.b.p("A"), h.b.p("B")});
    h.focus({0}, 1);
    h.type("1", 10);
    h.focus({1}, 1);
    h.type("2", 10);
    h.ctrl->undo();
    QCOMPARE(h.textAt({0}) + h.textAt({1}), "A1B");
    h.ctrl->undo();
    QCOMPARE(h.textAt({0}) + h.textAt({1}), "AB");
}

// Splitting hands the old id to the second half, so the focused field and its focus survive while
// the caret moves to the new line. Undo has to follow the id back: first the typing goes, then the
// split, and the joined block has the same id it started with.
void TestEditorController::undoAcrossAFieldKeptThroughASplit() {
    EditorHarness h;
    h.open({h.b.p("ab")});
    const qint64 id = h.idAt({0});
    h.focus({0}, 1);
    QVERIFY(h.ctrl->hasFocus());
    // Kept to compare after the split: the same controller object must still be the focused one,
    // not a new one with equal content.
    BlockTextController *field = h.ctrl->focusedText();
    QVERIFY(h.ctrl->enter(false));
    h.mountAll();
    // The caret moved into the new block, and that block took over the focused field's id.
    QCOMPARE(h.shape(), R"(paragraph["a"], paragraph["b"])");
    QCOMPARE(h.idAt({1}), id);
    QCOMPARE(h.ctrl->focusedId(), std::optional<qint64>(id));
    QCOMPARE(h.ctrl->focusedText(), field);
    QCOMPARE(h.caret(), "b@0");
    QVERIFY(h.ctrl->hasFocus());
    h.type("xy", 50);
    QCOMPARE(h.shape(), R"(paragraph["a"], paragraph["xyb"])");
    h.ctrl->undo();
    h.mountAll();
    QCOMPARE(h.shape(), R"(paragraph["a"], paragraph["b"])");
    QCOMPARE(h.caret(), "b@0");
    h.ctrl->undo();
    h.mountAll();
    QCOMPARE(h.shape(), R"(paragraph["ab"])");
    QCOMPARE(h.caret(), "ab@1");
    QCOMPARE(h.idAt({0}), id);
}

// With "0" opened and 301 replacements there are 302 states. Only 300 steps are kept, so the
// oldest is dropped and undoing everything ends at "1", not "0".
void TestEditorController::historyIsBounded() {
    EditorHarness h;
    h.open({h.b.p("0")});
    for (int i = 1; i <= 301; ++i)
        h.ctrl->replaceDocument(h.b.doc({h.b.p(QString::number(i))}));
    int steps = 0;
    while (h.ctrl->canUndo()) {
        h.ctrl->undo();
        ++steps;
    }
    QCOMPARE(steps, 300);
    QCOMPARE(h.textAt({0}), "1");
}

// A refused edit must leave both the document and the field's own text unchanged, or the two would
// drift apart.
void TestEditorController::readOnlyRefusesEdits() {
    EditorHarness h;
    h.open({h.b.p("ab")}, false);
    h.focus({0}, 2);
    h.type("x");
    QCOMPARE(h.textAt({0}), "ab");
    QCOMPARE(h.ctrl->focusedText()->modelText(), "ab"); // the field kept its value
    QVERIFY(!h.ctrl->run("bold"));
    QVERIFY(!h.ctrl->enter(false));
    QVERIFY(h.ctrl->moveAcross(false) == false);
    h.ctrl->undo();
    // The tick is still at its start value, so neither the refused edits nor the undo counted as a
    // change.
    QCOMPARE(h.ctrl->docTick().value(), 0);
}

// Each row types its text in front of "rest", in a plain paragraph or in a bullet list item. The
// final space triggers the rule and the typed marker is removed, so "### " gives a level 3 heading
// holding just "rest".
void TestEditorController::inputRules_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("inList");
    QTest::addColumn<QString>("expected");
    QTest::newRow("heading") << "# " << false << R"(heading{level: 1}["rest"])";
    QTest::newRow("heading 3") << "### " << false << R"(heading{level: 3}["rest"])";
    QTest::newRow("four hashes stay text") << "#### " << false << R"(paragraph["#### rest"])";
    QTest::newRow("bullet") << "- " << false << R"(bulletList[listItem[paragraph["rest"]]])";
    // Inside a list the bullet marker stays as text, whereas the checkbox marker below still turns
    // the surrounding list into a task list.
    QTest::newRow("bullet in list stays") << "- " << true << R"(bulletList[listItem[paragraph["- rest"]]])";
    QTest::newRow("ordered") << "1. " << false << R"(orderedList[listItem[paragraph["rest"]]])";
    QTest::newRow("task") << "[ ] " << false << R"(taskList[taskItem[paragraph["rest"]]])";
    QTest::newRow("done task") << "[x] " << false << R"(taskList[taskItem{state: completed}[paragraph["rest"]]])";
    QTest::newRow("done task in list") << "[x] " << true << R"(taskList[taskItem{state: completed}[paragraph["rest"]]])";
    QTest::newRow("quote") << "> " << false << R"(blockquote[paragraph["rest"]])";
    QTest::newRow("code") << "``` " << false << R"(codeBlock["rest"])";
    // A horizontal rule needs the paragraph to hold nothing but the dashes; the next test shows
    // "--- " working in an empty one.
    QTest::newRow("rule before text stays") << "--- " << false << R"(paragraph["--- rest"])";
    QTest::newRow("no rule mid-text") << "ab " << false << R"(paragraph["ab rest"])";
}

void TestEditorController::inputRules() {
    QFETCH(QString, typed);
    QFETCH(bool, inList);
    QFETCH(QString, expected);
    EditorHarness h;
    h.open({inList ? h.b.ul({h.b.li("rest")}) : h.b.p("rest")});
    // The path goes from list to item to paragraph, hence three indexes in a list and one for a
    // top-level block.
    h.focus(inList ? BlockPath{0, 0, 0} : BlockPath{0}, 0);
    h.type(typed);
    QCOMPARE(h.shape(), expected);
}

// The conversion is an undo entry of its own, and the state it returns to has the marker but not
// the space that triggered it. If the space came back, the text would differ from what these
// checks expect: "---" and "#x".
void TestEditorController::inputRuleIsUndoneWithoutTheSpace() {
    EditorHarness h;
    h.open({h.b.p()});
    h.focus({0}, 0);
    h.type("--- ");
    QCOMPARE(h.shape(), R"(horizontalRule[], paragraph[])");
    QCOMPARE(h.caret(), "@0");
    h.ctrl->undo();
    QCOMPARE(h.shape(), R"(paragraph["---"])");

    EditorHarness g;
    g.open({g.b.p("x")});
    g.focus({0}, 0);
    // The keys are only 10 ms apart, yet undo brings back "#x" and not "x": a conversion never
    // joins the typing before it.
    g.type("#", 10);
    g.type(" ", 10);
    QCOMPARE(g.shape(), R"(heading{level: 1}["x"])");
    QCOMPARE(g.caret(), "x@0");
    g.ctrl->undo();
    QCOMPARE(g.shape(), R"(paragraph["#x"])");
}

// Code blocks differ from paragraphs in three ways tested here: keystrokes are not joined in
// history, line feeds stay in the text, and a third line feed in a row at the end leaves the
// block.
void TestEditorController::codeBlockTyping() {
    EditorHarness h;
    h.open({h.b.code("a\n")});
    h.focus({0}, 2);
    h.type("b", 10);
    h.type("c", 10);
    h.ctrl->undo();
    QCOMPARE(h.textAt({0}), "a\nb"); // one entry per keystroke in code
    h.mountAll();
    h.focus({0}, 3);
    h.type("\n\n", 10);
    QCOMPARE(h.textAt({0}), "a\nb\n\n");
    // Leaving the block also strips the two empty lines typed before, so the code goes back to "a"
    // and "b" on two lines with an empty paragraph after it.
    h.type("\n");
    QCOMPARE(h.shape(), "codeBlock[\"a\nb\"], paragraph[]");
    QCOMPARE(h.caret(), "@0");
    // A chip character pasted into code is dropped.
    h.focus({0}, 3);
    h.type(QString(QChar(0xFFFC)));
    QCOMPARE(h.textAt({0}), "a\nb");
    QCOMPARE(h.caret(), "a\nb@3");
    QVERIFY(!h.ctrl->enter(false)); // the field inserts the line feed itself
}

void TestEditorController::fieldEdits() {
    EditorHarness h;
    h.open({h.b.p({h.b.t("ab"), h.b.mention(), h.b.t("cd", {Mark(MarkType::bold)})})});
    // A mention counts as one position, so offset 3 is just after the chip and the "x" typed there
    // lands between it and the bold text.
    h.focus({0}, 3);
    h.type("x");
    QCOMPARE(h.shape(), R"(paragraph["ab", @task:m1, "x", "cd"[bold]])");
    // Typing over a bold selection keeps it bold; after bold text it continues bold.
    h.focus({0}, 4, 6);
    h.type("Z");
    QCOMPARE(h.shape(), R"(paragraph["ab", @task:m1, "x", "Z"[bold]])");
    h.type("Y");
    QCOMPARE(h.shape(), R"(paragraph["ab", @task:m1, "x", "ZY"[bold]])");

    // Several lines at once become paragraphs at the caret; one line feed splits.
    EditorHarness m;
    m.open({m.b.p("abcd")});
    m.focus({0}, 2);
    BlockTextController *field = m.ctrl->focusedText();
    // Stands for a paste of "1", "2" and "3" on separate lines into the middle of "abcd". Offset 7
    // in the whole value is just after the "3", which becomes offset 1 of the last paragraph once
    // the lines are split.
    field->setValue({"ab1\n2\n3cd", TextSelection::collapsed(7), {}});
    m.mountAll();
    QCOMPARE(m.shape(), R"(paragraph["ab1"], paragraph["2"], paragraph["3cd"])");
    QCOMPARE(m.caret(), "3cd@1");
    m.ctrl->focusedText()->setValue({"3\ncd", TextSelection::collapsed(2), {}});
    m.mountAll();
    QCOMPARE(m.shape(), R"(paragraph["ab1"], paragraph["2"], paragraph["3"], paragraph["cd"])");
}

// Covers marks on a selection and marks stored at a bare caret for the next typed text.
void TestEditorController::marksAndStoredMarks() {
    EditorHarness h;
    h.open({h.b.p({h.b.t("ab", {Mark(MarkType::bold)}), h.b.t("cd")})});
    h.focus({0}, 0, 4);
    // The selection is only half bold, so the first toggle makes all of it bold; only a fully bold
    // selection loses the mark.
    QVERIFY(h.ctrl->run("bold"));
    QCOMPARE(h.shape(), R"(paragraph["abcd"[bold]])");
    QVERIFY(h.ctrl->run("bold"));
    QCOMPARE(h.shape(), R"(paragraph["abcd"])");
    QVERIFY(h.ctrl->run("inlineCode"));
    QVERIFY(!h.ctrl->run("italic")); // code takes no other formatting
    QCOMPARE(h.shape(), R"(paragraph["abcd"[code]])");

    EditorHarness c;
    c.open({c.b.p({c.b.t("ab", {Mark(MarkType::bold), Mark::link("x"), Mark::color("red")})})});
    c.focus({0}, 0, 2);
    // An empty colour removes the colour mark and leaves the other two, bold and the link.
    QVERIFY(c.ctrl->run("color", {{"color", ""}}));
    QCOMPARE(c.ctrl->document().blocks()[0]->inlines()[0]->marks().size(), 2);
    QVERIFY(c.ctrl->run("inlineCode")); // code drops every other mark
    QCOMPARE(c.shape(), R"(paragraph["ab"[code]])");

    EditorHarness s;
    s.open({s.b.p("ab")});
    s.focus({0}, 2);
    // With no selection the text stays as it is and bold is held for the next keys; the toolbar
    // already shows it as active.
    QVERIFY(s.ctrl->run("bold"));
    QCOMPARE(s.shape(), R"(paragraph["ab"])");
    QVERIFY(s.ctrl->toolbar().value().active.contains("bold"));
    s.type("xy");
    QCOMPARE(s.shape(), R"(paragraph["ab", "xy"[bold]])");
    // This turns the stored bold off after "xy". Since moving the caret drops that choice, the "z"
    // takes its bold from the text before it again.
    QVERIFY(s.ctrl->run("bold"));
    s.focus({0}, 1); // moving the caret forgets the stored marks
    s.focus({0}, 4);
    s.type("z");
    QCOMPARE(s.shape(), R"(paragraph["ab", "xyz"[bold]])");
    QVERIFY(s.ctrl->run("inlineCode"));
    s.type("c");
    QCOMPARE(s.shape(), R"(paragraph["ab", "xyz"[bold], "c"[code]])");
}

void TestEditorController::links() {
    EditorHarness h;
    h.open({h.b.p({h.b.t("ab"), h.b.t("cd", {Mark::link("x")}), h.b.t("ef", {Mark::link("y")})})});
    // Offset 4 is where the two links meet, and the one ending there is chosen: 2 to 4, not 4 to
    // 6.
    QCOMPARE(h.ctrl->linkRangeAt(*h.ctrl->document().blocks()[0], 4), (QPair<qint64, qint64>(2, 4)));
    h.focus({0}, 3);
    QCOMPARE(h.ctrl->currentLink(), std::optional<QString>("x"));
    // A bare caret inside a link changes the whole link, not just the text around the caret.
    QVERIFY(h.ctrl->run("link", {{"href", "z"}}));
    QCOMPARE(h.ctrl->document().blocks()[0]->inlines()[1]->marks(), Marks{Mark::link("z")});
    // An empty address removes the link, after which "cd" has the same marks as "ab" and the two
    // runs join.
    QVERIFY(h.ctrl->run("link", {{"href", ""}}));
    QCOMPARE(h.shape(), R"(paragraph["abcd", "ef"[link{href: y, target: _blank, rel: noopener noreferrer nofollow}]])");
    h.focus({0}, 1);
    QVERIFY(!h.ctrl->run("link", {{"href", ""}}));
    // With neither a selection nor a link at the caret, the address itself is inserted as the
    // linked text, so "u" appears after "a".
    QVERIFY(h.ctrl->run("link", {{"href", "u"}}));
    QCOMPARE(h.textAt({0}), "aubcdef");
    QVERIFY(!h.ctrl->run("color", {{"color", "red"}})); // a colour needs a selection
}

void TestEditorController::headingsAndBlockSelection() {
    EditorHarness h;
    h.open({h.b.p("a"), h.b.code("c"), h.b.p("b")});
    h.focus({0}, 0);
    QStringList levels;
    for (int i = 0; i < 4; ++i) {
        // The plain heading command steps through the levels and returns to a paragraph after
        // level 3, while "h2" below toggles: a second run undoes it.
        QVERIFY(h.ctrl->run("heading"));
        levels << QString::number(h.ctrl->toolbar().value().heading);
    }
    QCOMPARE(levels.join(','), "1,2,3,0");
    QVERIFY(h.ctrl->run("h2"));
    QVERIFY(h.ctrl->run("h2"));
    QCOMPARE(h.ctrl->document().blocks()[0]->type(), BlockType::paragraph);

    // The ends are given in reverse and stored in order. Marks then apply to every selected block
    // that can hold them, passing over the code block, but a heading command is refused for a
    // block selection.
    h.ctrl->selectBlocks(2, 0);
    QCOMPARE(h.ctrl->blockSelection().value(), std::optional<BlockRange>(BlockRange{0, 2}));
    QVERIFY(h.ctrl->run("bold"));
    QCOMPARE(h.shape(), R"(paragraph["a"[bold]], codeBlock["c"], paragraph["b"[bold]])");
    QVERIFY(h.ctrl->run("bold"));
    QCOMPARE(h.shape(), R"(paragraph["a"], codeBlock["c"], paragraph["b"])");
    QVERIFY(!h.ctrl->run("h1"));
}

// The anchor is the offset of the trigger character and the query is what follows it up to the
// caret. A slash or mention menu stays open only while the trigger exists, the caret is past it
// and the query is acceptable.
void TestEditorController::menus() {
    EditorHarness h;
    h.open({h.b.p("ab")});
    h.focus({0}, 2);
    h.type("/");
    QVERIFY(!h.ctrl->menu().value()); // right after a letter
    h.backspace();
    h.type(" /");
    QVERIFY(h.ctrl->menu().value());
    QCOMPARE(h.ctrl->menu().value()->anchor, 3);
    h.type("he");
    QCOMPARE(h.ctrl->menu().value()->query, "he");
    h.type(" ");
    QVERIFY(!h.ctrl->menu().value()); // a space ends a slash query

    EditorHarness m;
    m.open({m.b.p()});
    m.focus({0}, 0);
    // Unlike a slash query, a mention query may contain spaces, so that full names can be
    // searched.
    m.type("@ann lee");
    QCOMPARE(m.ctrl->menu().value()->kind, "mention");
    QCOMPARE(m.ctrl->menu().value()->query, "ann lee");
    // Brings the query to 67 characters, 7 from "ann lee" plus 60.
    m.type(QString(60, QLatin1Char('x')));
    QVERIFY(!m.ctrl->menu().value()); // longer than 60

    EditorHarness c;
    c.open({c.b.p()});
    c.focus({0}, 0);
    c.type("/");
    QVERIFY(c.ctrl->menu().value());
    // While a menu is open the controller does not take Enter as a paragraph split.
    QVERIFY(!c.ctrl->enter(false));
    c.backspace();
    QVERIFY(!c.ctrl->menu().value()); // the trigger is gone
    c.type("/x");
    c.focus({0}, 0);
    QVERIFY(!c.ctrl->menu().value()); // the caret moved before the trigger

    // The toolbar's "slash" after a letter puts a space first and anchors at the "/".
    EditorHarness t;
    t.open({t.b.p("ab")});
    t.focus({0}, 2);
    QVERIFY(t.ctrl->run("slash"));
    QCOMPARE(t.textAt({0}), "ab /");
    QCOMPARE(t.ctrl->menu().value()->anchor, 3);
    // Picking removes the "/" at once, but the command itself runs on a later frame. That is why
    // the block is still a paragraph here and a heading only after env.frame().
    t.ctrl->pickMenu(QStringLiteral("h1"));
    QCOMPARE(t.shape(), R"(paragraph["ab "])");
    t.mountAll();
    t.env.frame();
    QCOMPARE(t.shape(), R"(heading{level: 1}["ab "])");
}

void TestEditorController::pickingAMention() {
    EditorHarness h;
    h.open({h.b.p("abc")});
    h.focus({0}, 3);
    h.type(" @jo");
    QCOMPARE(h.ctrl->menu().value()->anchor, 4);
    // The chip replaces "@jo" and a space follows it: four characters, one for the chip and one
    // for the space put the caret at 6.
    h.ctrl->pickMenu(std::nullopt, MentionInline::make("t1", "Joan", "task", QStringLiteral("pending")));
    QCOMPARE(h.shape(), R"(paragraph["abc ", @task:t1, " "])");
    QCOMPARE(h.caret(), QStringLiteral("abc ") + QChar(0xFFFC) + " @6");
    QVERIFY(!h.ctrl->menu().value());
}

void TestEditorController::selectAllAndToolbar() {
    EditorHarness h;
    h.open({h.b.p("ab"), h.b.p()});
    h.ctrl->replaceDocument(h.ctrl->document()); // a change with no block focused
    const EditorToolbarState idle = h.ctrl->toolbar().value();
    QVERIFY(!idle.focused);
    // These need a focused block, except "redo", which is off because nothing has been undone.
    for (const char *name : {"heading", "ul", "quote", "table", "slash", "link", "bold", "inlineCode", "redo"})
        QVERIFY2(idle.disabled.contains(name), name);
    for (const char *name : {"paragraph", "h1", "hr", "hardBreak", "color"})
        QVERIFY2(!idle.disabled.contains(name), name);
    // "hr" is not listed as disabled, but running it still fails while no block has the focus.
    QVERIFY(!h.ctrl->run("hr"));

    h.focus({0}, 1);
    // Selecting all works in two stages: first the text of the focused block, then, once that is
    // fully selected, all blocks. The first stage must not leave a block selection behind.
    QVERIFY(h.ctrl->selectAll());
    QCOMPARE(h.caret(), "ab@0");
    QCOMPARE(h.ctrl->focusedText()->modelSelection().extent, 2);
    QVERIFY(!h.ctrl->blockSelection().value());
    QVERIFY(h.ctrl->selectAll());
    QCOMPARE(h.ctrl->blockSelection().value(), std::optional<BlockRange>(BlockRange{0, 1}));
    h.ctrl->focusFor(h.idAt({1})).requestFocus(); // a click into another block
    QCOMPARE(h.ctrl->focusedId(), std::optional<qint64>(h.idAt({1})));
    QVERIFY(!h.ctrl->blockSelection().value());
    QVERIFY(h.ctrl->selectAll());              // an empty block selects all blocks at once
    QVERIFY(h.ctrl->blockSelection().value());
}

void TestEditorController::pendingFocusRevealsTheRow() {
    EditorHarness h;
    // The controller is made directly and no field is mounted before h.mount below, so the focus
    // request has to wait. Meanwhile the next frame asks for the row to be scrolled into view,
    // which is what gets its field built.
    h.ctrl = std::make_unique<NativeEditorController>(h.b.ids, h.clock, h.env, h.b.doc({h.b.p("a"), h.b.p("b")}), true);
    QList<int> revealed;
    h.ctrl->revealRow = [&](int row) { revealed << row; };
    const qint64 id = h.idAt({1});
    h.ctrl->focusBlock(id, 1);
    QCOMPARE(h.ctrl->pendingFocus()->id, id);
    h.env.frame();
    QCOMPARE(revealed, QList<int>{1});
    h.mount(id); // the field is built and completes the request
    QVERIFY(h.ctrl->hasFocus());
    QCOMPARE(h.caret(), "b@1");
    QVERIFY(!h.ctrl->pendingFocus());
}

void TestEditorController::removedFieldsAreDisposedAfterAFrame() {
    EditorHarness h;
    h.open({h.b.p("a"), h.b.p("b")});
    h.focus({1}, 1);
    const qint64 kept = h.idAt({1});
    // Backspace at the start merges into the block above; the focused field lives on under its id.
    h.focus({1}, 0);
    // The merged block takes the id of the lower, focused block, not of the one above, so the
    // field being typed in survives. The caret sits at the join, after the "a".
    QVERIFY(h.ctrl->backspaceAtStart());
    QCOMPARE(h.shape(), R"(paragraph["ab"])");
    QCOMPARE(h.idAt({0}), kept);
    QCOMPARE(h.caret(), "ab@1");

    h.ctrl->replaceDocument(h.b.doc({h.ctrl->document().blocks()[0], h.b.p("c")}));
    h.mountAll();
    const qint64 other = h.idAt({1});
    const QString label = QStringLiteral("block-%1").arg(other);
    QVERIFY(h.ctrl->deleteUnitById(other));
    // The lookup by id fails straight away even though disposal waits for the frame, so nothing
    // can reach the removed field in between.
    QVERIFY(!h.ctrl->textById(other));
    QVERIFY(!h.env.focus.disposed.contains(label)); // its field may still be on screen in this frame
    h.env.frame();
    QVERIFY(h.env.focus.disposed.contains(label));
    QCOMPARE(h.caret(), "ab@1"); // the caret was elsewhere and stays
}

// Covers what happens at the borders between blocks: joining, crossing and splitting. Each call
// returns false when it does not apply, as backspaceAtStart does with the caret at offset 1.
void TestEditorController::blockEdges() {
    EditorHarness h;
    h.open({h.b.p("ab"), h.b.p("cd")});
    h.focus({1}, 1);
    QVERIFY(!h.ctrl->backspaceAtStart());
    QVERIFY(h.ctrl->moveAcross(false));
    QCOMPARE(h.caret(), "ab@2");
    QVERIFY(h.ctrl->deleteAtEnd());
    QCOMPARE(h.shape(), R"(paragraph["abcd"])");
    // The merge left a single block, so there is none below to move to.
    QVERIFY(!h.ctrl->moveAcross(true));
    QVERIFY(h.ctrl->enter(true));
    QCOMPARE(h.shape(), R"(paragraph["ab", <br>, "cd"])");
    // A line break counts as one position, so 1 to 4 covers "b", the break and "c". Enter deletes
    // the selection before splitting, leaving "a" and "d".
    h.focus({0}, 1, 4);
    QVERIFY(h.ctrl->enter(false));
    h.mountAll();
    QCOMPARE(h.shape(), R"(paragraph["a"], paragraph["d"])");
    QVERIFY(h.ctrl->caretInTopParagraph());
}

// Runs the tests with a QCoreApplication only, so nothing in them may need a window or a GUI
// application.
QTEST_GUILESS_MAIN(TestEditorController)
#include "tst_editor_controller.moc"
