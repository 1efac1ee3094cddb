/*
 * Tests how pasted text is recognised as Markdown and turned into editor blocks. looksLikeMarkdown
 * decides on a few clear signs, and markdownToBlocks either parses the text or keeps each line as
 * a plain paragraph. Block structure is compared through debug strings, inline marks through the
 * HTML the writer makes of them. A last test feeds in extreme input and limits the total time.
 */
#include "app/editor/native/codec/html_writer.h"
#include "app/editor/native/engine/markdown_paste.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace zidurez;

namespace {

// The bar marks the boundary between top-level blocks, which separates one list from two in the
// expected strings.
QString debug(const Blocks &blocks) {
    QStringList parts;
    for (const BlockPtr &b : blocks)
        parts << b->debugText();
    return parts.join(" | ");
}

} // namespace

class TestMarkdownPaste : public QObject {
    Q_OBJECT
private slots:
    void detects_data();
    void detects();
    void converts_data();
    void converts();
    void inlines_data();
    void inlines();
    void pathologicalInputStaysFast();
};

void TestMarkdownPaste::detects_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("markdown");
    QTest::newRow("plain") << "just words\nmore words" << false;
    QTest::newRow("heading") << "# Title" << true;
    // Markers count even when the line is indented.
    QTest::newRow("bullet") << "  - item" << true;
    QTest::newRow("ordered") << "3) item" << true;
    QTest::newRow("quote") << "> said" << true;
    QTest::newRow("fence") << "```" << true;
    QTest::newRow("table separator") << "|---|:--:|" << true;
    QTest::newRow("bold") << "a **b** c" << true;
    QTest::newRow("code") << "run `ls`" << true;
    QTest::newRow("link") << "see [x](y)" << true;
    // Three dashes also match the table separator pattern, so they count.
    QTest::newRow("dashes alone") << "---" << true;
    QTest::newRow("stars rule alone") << "***" << false;
    QTest::newRow("pipe row alone") << "| a | b |" << false;
    // Single stars, underscores and tildes are too common in ordinary text to count on their own.
    // They are still converted once another sign makes the text Markdown, as the inline rows show.
    QTest::newRow("italic alone") << "an *em* word" << false;
    QTest::newRow("underscore bold alone") << "__b__" << false;
    QTest::newRow("strike alone") << "~~s~~" << false;
    // There must be something between the stars for bold to count.
    QTest::newRow("empty bold") << "****" << false;
}

void TestMarkdownPaste::detects() {
    QFETCH(QString, text);
    QFETCH(bool, markdown);
    QCOMPARE(looksLikeMarkdown(text), markdown);
}

void TestMarkdownPaste::converts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("blocks");
    // Empty input still gives one empty paragraph and not an empty list.
    QTest::newRow("empty") << "" << "paragraph[]";
    // Nothing here counts as Markdown, so leading spaces, stars and the blank line are all kept.
    QTest::newRow("plain lines kept as typed") << "  a *b*\n\nc" << "paragraph[\"  a *b*\"] | paragraph[] | paragraph[\"c\"]";
    // The bold text turns the whole paste into Markdown: the blank line disappears, the stars
    // become a mark and \r\n ends a line like \n.
    QTest::newRow("bold makes markdown") << "x\n\n**y**\r\nz" << "paragraph[\"x\"] | paragraph[\"y\"[bold]] | paragraph[\"z\"]";
    // Seven signs are too many for a heading, so the line stays text. Four, in the next row, still
    // make one, capped at level 3.
    QTest::newRow("seven signs") << "####### a\n**b**" << "paragraph[\"####### a\"] | paragraph[\"b\"[bold]]";
    QTest::newRow("four signs") << "#### a" << "heading{level: 3}[\"a\"]";
    QTest::newRow("rule in markdown") << "# h\n---" << "heading{level: 1}[\"h\"] | horizontalRule[]";
    QTest::newRow("dashes alone") << "---" << "horizontalRule[]";
    // Not recognised as Markdown, so the stars are kept as text, while the dashes above become a
    // rule.
    QTest::newRow("stars rule alone") << "***" << "paragraph[\"***\"]";
    // The widest row has three cells and sets the column count; the header and the last row are
    // filled up with empty cells.
    QTest::newRow("ragged table")
        << "| a | b |\n|---|---|\n| 1 | 2 | 3 |\n| x |"
        << "table[tableRow[tableHeader[paragraph[\"a\"]], tableHeader[paragraph[\"b\"]], tableHeader[paragraph[]]], "
           "tableRow[tableCell[paragraph[\"1\"]], tableCell[paragraph[\"2\"]], tableCell[paragraph[\"3\"]]], "
           "tableRow[tableCell[paragraph[\"x\"]], tableCell[paragraph[]], tableCell[paragraph[]]]]";
    // Without a separator line below it, a row of pipes is only text.
    QTest::newRow("pipe row without separator") << "| a |\n# h" << "paragraph[\"| a |\"] | heading{level: 1}[\"h\"]";
    QTest::newRow("ordered from 1") << "1. a\n2. b" << "orderedList[listItem[paragraph[\"a\"]], listItem[paragraph[\"b\"]]]";
    // The start number is stored only when it is not 1, as the row before shows.
    QTest::newRow("ordered from 3") << "3. a\n4. b" << "orderedList{start: 3}[listItem[paragraph[\"a\"]], listItem[paragraph[\"b\"]]]";
    QTest::newRow("nested bullets")
        << "- a\n  - b\n- c"
        << "bulletList[listItem[paragraph[\"a\"], bulletList[listItem[paragraph[\"b\"]]]], listItem[paragraph[\"c\"]]]";
    // A checkbox item cannot join a bullet list, so the list ends and a task list begins.
    QTest::newRow("bullet then task")
        << "- a\n- [x] b" << "bulletList[listItem[paragraph[\"a\"]]] | taskList[taskItem{state: completed}[paragraph[\"b\"]]]";
    // The blank line inside the quote survives as an empty paragraph, unlike the one in the bold
    // row above.
    QTest::newRow("plain quote") << "> a\n>\n> b" << "blockquote[paragraph[\"a\"], paragraph[], paragraph[\"b\"]]";
    QTest::newRow("quote with list") << "> - a\n> - b" << "blockquote[bulletList[listItem[paragraph[\"a\"]], listItem[paragraph[\"b\"]]]]";
    // The blank line inside the fence belongs to the code, and normal parsing resumes after the
    // closing fence.
    QTest::newRow("fence with language") << "```sql\nselect 1\n\nfrom x\n```\nafter **b**"
                                         << "codeBlock{language: sql}[\"select 1\n\nfrom x\"] | paragraph[\"after \", \"b\"[bold]]";
    // A fence that is never closed runs to the end of the text.
    QTest::newRow("fence without language") << "```\ncode" << "codeBlock[\"code\"]";
    QTest::newRow("blank lines only") << "**x**\n" << "paragraph[\"x\"[bold]]";
}

void TestMarkdownPaste::converts() {
    QFETCH(QString, text);
    QFETCH(QString, blocks);
    BlockIdCounter ids;
    QCOMPARE(debug(markdownToBlocks(ids, text)), blocks);
}

void TestMarkdownPaste::inlines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    // The target ends at the first closing bracket, so the second one is left over as text. The
    // refused link leaves its label without any anchor.
    QTest::newRow("script link keeps label") << "[x](javascript:alert(1)) **b**" << "<p>x) <strong>b</strong></p>";
    QTest::newRow("fragment link") << "[top](#top)"
                                   << "<p><a target=\"_blank\" rel=\"noopener noreferrer nofollow\" href=\"#top\">top</a></p>";
    QTest::newRow("mailto in capitals") << "[m](MAILTO:a@b)"
                                        << "<p><a target=\"_blank\" rel=\"noopener noreferrer nofollow\" href=\"MAILTO:a@b\">m</a></p>";
    // Underscores inside a word are not emphasis, but stars are, as the next row shows. The bold
    // word is there so that the text counts as Markdown.
    QTest::newRow("snake case") << "a snake_case_word **b**" << "<p>a snake_case_word <strong>b</strong></p>";
    QTest::newRow("bold inside word") << "ab**cd**ef" << "<p>ab<strong>cd</strong>ef</p>";
    QTest::newRow("nested marks") << "**a *b* ~~c~~ `d`**"
                                  << "<p><strong>a <em>b</em> <s>c</s> <code>d</code></strong></p>";
    QTest::newRow("underscore italic") << "_i_ and __b__ `x`" << "<p><em>i</em> and <strong>b</strong> <code>x</code></p>";
    // Markers without a closing partner stay as typed.
    QTest::newRow("unclosed") << "**a `b [c](d" << "<p>**a `b [c](d</p>";
}

void TestMarkdownPaste::inlines() {
    QFETCH(QString, text);
    QFETCH(QString, html);
    BlockIdCounter ids;
    QCOMPARE(encodeDocument(EditorDocument(ids, markdownToBlocks(ids, text))), html);
}

void TestMarkdownPaste::pathologicalInputStaysFast() {
    BlockIdCounter ids;
    QElapsedTimer timer;
    timer.start();
    // No bracket is ever closed. Scanning to the end from each of the 200000 would cost about 2 ×
    // 10^10 steps. The bold at the end makes sure the text is parsed at all.
    const QString openers = QString("[").repeated(200000) + "**x**";
    QCOMPARE(markdownToBlocks(ids, openers).size(), 1);
    const QString stars = QString("*a").repeated(100000) + " `x`";
    QCOMPARE(markdownToBlocks(ids, stars).size(), 1);
    // 5000 nested quote levels test depth, not length: one recursive call per level could exhaust
    // the stack.
    QString deepQuote = QString(">").repeated(5000) + " **x**";
    QVERIFY(!markdownToBlocks(ids, deepQuote).isEmpty());
    QString staircase;
    // Line i is indented by i spaces, so each item is deeper than the one before, about 4.5
    // million spaces in total. The outcome must still be a single top-level block.
    for (int i = 0; i < 3000; ++i)
        staircase += QString(i, ' ') + "- x\n";
    QCOMPARE(markdownToBlocks(ids, staircase).size(), 1);
    // One timer covers all four inputs. The limit is loose enough for slow machines but still
    // catches quadratic growth, and a failure prints the milliseconds.
    QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
}

QTEST_GUILESS_MAIN(TestMarkdownPaste)
#include "tst_markdown_paste.moc"
