/*
 * Compares the HTML written for editor blocks and inlines with exact expected strings, and checks
 * the helpers for escaping, link targets and CSS colours. Small factories build a node tree,
 * encodeBlock or encodeDocument turns it into a string, and QCOMPARE matches it character by
 * character, so attribute order and spacing count as much as content. Most tests are table driven:
 * a data slot fills rows and its partner runs once for each row. The nodes share one id counter,
 * but the ids stay out of the expected HTML, so rows can be added or reordered freely.
 */
#include "app/editor/native/codec/css_color.h"
#include "app/editor/native/codec/html_writer.h"
#include "app/editor/native/codec/opaque.h"

#include <QtTest>

using namespace zidurez;

namespace {

// The node factories take this counter by reference, so it must outlive the rows that use it; file
// scope gives it that lifetime.
BlockIdCounter g_ids;

BlockPtr para(const Inlines &inlines = {}) { return BlockNode::paragraph(g_ids, inlines); }
InlinePtr text(const QString &t, const Marks &marks = {}) { return TextInline::make(t, marks); }
BlockPtr block(BlockType type, const BlockAttrs &attrs = {}, const Blocks &children = {}) {
    return BlockNode::make(g_ids, type, attrs, children);
}

} // namespace

// QtTest finds tests by their being private slots. A slot named X_data fills the table for slot X
// and does not run as a test itself, so the two names must keep matching.
class TestHtmlWriter : public QObject {
    Q_OBJECT
private slots:
    void blocks_data();
    void blocks();
    void inlineMarks_data();
    void inlineMarks();
    void mentions_data();
    void mentions();
    void escaping();
    void linkAllowList_data();
    void linkAllowList();
    void hugeColspanStaysBounded();
    void colours_data();
    void colours();
};

void TestHtmlWriter::blocks_data() {
    // QFETCH looks a column up by name and checks its type, so both must agree with the fetches in
    // blocks().
    QTest::addColumn<BlockPtr>("block");
    QTest::addColumn<QString>("html");
    QTest::newRow("empty paragraph") << para() << "<p></p>";
    // The indent is capped: 7 is written as 5.
    QTest::newRow("indent 7") << para()->withAttr(g_ids, "indent", qint64(7)) << "<p data-indent=\"5\"></p>";
    // A negative indent drops the attribute altogether; it does not become data-indent="0".
    QTest::newRow("negative indent") << para()->withAttr(g_ids, "indent", qint64(-2)) << "<p></p>";
    // Level 5 ends up as h3, the deepest heading these rows expect.
    QTest::newRow("heading 5") << BlockNode::heading(g_ids, 5, {text("T")}) << "<h3>T</h3>";
    // Built with make and not heading(), so the node has no level attribute and the output falls
    // back to h1.
    QTest::newRow("heading without level") << BlockNode::make(g_ids, BlockType::heading) << "<h1></h1>";
    // The stored attribute text goes into the tag as it stands and brings its own leading space;
    // without that space it would run into the tag name.
    QTest::newRow("extra attributes") << para()->withAttr(g_ids, "htmlAttrs", QStringLiteral(" id=\"a\""))
                                      << "<p id=\"a\"></p>";
    // The list has no start attribute, so the tag stays bare.
    QTest::newRow("ordered from 1") << block(BlockType::orderedList, {}, {block(BlockType::listItem, {}, {para()})})
                                    << "<ol><li><p></p></li></ol>";
    QTest::newRow("ordered from 3") << block(BlockType::orderedList, {{"start", qint64(3)}, {"type", QStringLiteral("a")}})
                                    << "<ol start=\"3\" type=\"a\"></ol>";
    // An item without a state counts as pending. The label with the checkbox comes first and the
    // item's children go into the div after it.
    QTest::newRow("task pending")
        << block(BlockType::taskList, {{"indent", qint64(1)}}, {block(BlockType::taskItem, {}, {para({text("a")})})})
        << "<ul data-indent=\"1\" data-type=\"taskList\"><li data-checked=\"false\" data-state=\"pending\" "
           "data-type=\"taskItem\"><label><input type=\"checkbox\"><span></span></label><div><p>a</p></div></li></ul>";
    // Of the three states tested, this one alone gives data-checked="true" and a checked box. With
    // no children the div is still written, empty.
    QTest::newRow("task completed")
        << block(BlockType::taskItem, {{"state", QStringLiteral("completed")}})
        << "<li data-checked=\"true\" data-state=\"completed\" data-type=\"taskItem\"><label><input "
           "type=\"checkbox\" checked=\"checked\"><span></span></label><div></div></li>";
    // Cancelled keeps its own data-state but counts as unchecked.
    QTest::newRow("task cancelled") << block(BlockType::taskItem, {{"state", QStringLiteral("cancelled")}})
                                    << "<li data-checked=\"false\" data-state=\"cancelled\" data-type=\"taskItem\"><label><input "
                                       "type=\"checkbox\"><span></span></label><div></div></li>";
    // The first cell spans two columns with widths 100 and 10, and the header adds a third with
    // none. The col element raises 10 to 25, yet the table total uses the stored value: 100 + 10 +
    // 25 for the unsized column = 135. The colwidth attribute also keeps the stored 10.
    QTest::newRow("table widths")
        << block(BlockType::table, {},
                 {block(BlockType::tableRow, {},
                        {block(BlockType::tableCell, {{"colspan", qint64(2)}, {"colwidth", QList<qint64>{100, 10}}}, {para()}),
                         block(BlockType::tableHeader, {}, {para()})})})
        << "<table style=\"min-width: 135px;\"><colgroup><col style=\"width: 100px;\"><col style=\"width: 25px;\">"
           "<col style=\"min-width: 25px;\"></colgroup><tbody><tr><td colspan=\"2\" rowspan=\"1\" colwidth=\"100,10\">"
           "<p></p></td><th colspan=\"1\" rowspan=\"1\"><p></p></th></tr></tbody></table>";
    // With no columns the total is 0 and no column lacks a width, so the style says width here and
    // min-width in the row above.
    QTest::newRow("table without rows") << block(BlockType::table)
                                        << "<table style=\"width: 0px;\"><colgroup></colgroup><tbody></tbody></table>";
    QTest::newRow("code with language")
        << BlockNode::code(g_ids, "a < b\nc", QStringLiteral("sql"))
        << "<pre><code class=\"language-sql\">a &lt; b\nc</code></pre>";
    // Only the characters survive in a code block: the bold mark and the hard break both vanish.
    QTest::newRow("code drops marks")
        << BlockNode::make(g_ids, BlockType::codeBlock, {}, {}, {text("x", {Mark(MarkType::bold)}), HardBreakInline::make()})
        << "<pre><code>x</code></pre>";
    QTest::newRow("rule and quote") << block(BlockType::blockquote, {}, {BlockNode::rule(g_ids)})
                                    << "<blockquote><hr></blockquote>";
    // Opaque HTML is written back unescaped, comment signs included.
    QTest::newRow("opaque") << opaqueBlock(g_ids, "<!-- a -->") << "<!-- a -->";
}

void TestHtmlWriter::blocks() {
    QFETCH(BlockPtr, block);
    QFETCH(QString, html);
    QCOMPARE(encodeBlock(*block), html);
    // The same node goes in twice to show that a document is the plain concatenation of its
    // blocks, with no separator or wrapper.
    QCOMPARE(encodeDocument(EditorDocument(g_ids, {block, block})), html + html);
}

void TestHtmlWriter::inlineMarks_data() {
    QTest::addColumn<Inlines>("inlines");
    QTest::addColumn<QString>("html");
    const Mark bold(MarkType::bold), italic(MarkType::italic);
    // The bold mark shared by "a" and "b" opens once and stays open; only em opens and closes
    // around "b". Writing each text on its own would give two strong elements.
    QTest::newRow("shared outer mark") << Inlines{text("a", {bold}), text("b", {bold, italic}), text("c")}
                                       << "<p><strong>a<em>b</em></strong>c</p>";
    // Marks of one type with different attributes are not shared: the first link closes before the
    // second opens.
    QTest::newRow("two links") << Inlines{text("a", {Mark::link("https://a")}), text("b", {Mark::link("https://b")})}
                               << "<p><a target=\"_blank\" rel=\"noopener noreferrer nofollow\" href=\"https://a\">a</a>"
                                  "<a target=\"_blank\" rel=\"noopener noreferrer nofollow\" href=\"https://b\">b</a></p>";
    // Nesting follows the mark type, not the order of the list. Here the link comes last and still
    // ends up outermost, while in the first row bold comes first and is also the outer one.
    QTest::newRow("nesting order")
        << Inlines{text("x", {Mark(MarkType::underline), Mark(MarkType::strike), italic, Mark(MarkType::code), bold,
                              Mark::color("#F00"), Mark::link("#t")})}
        << "<p><a target=\"_blank\" rel=\"noopener noreferrer nofollow\" href=\"#t\"><span style=\"color: rgb(255, 0, 0);\">"
           "<strong><code><em><s><u>x</u></s></em></code></strong></span></a></p>";
    // A colour that cannot be converted leaves an empty style attribute, whereas the next row,
    // with no colour at all, has no style attribute.
    QTest::newRow("unsupported colour") << Inlines{text("x", {Mark::color("nope")})} << "<p><span style=\"\">x</span></p>";
    QTest::newRow("style without colour") << Inlines{text("x", {Mark(MarkType::textStyle)})} << "<p><span>x</span></p>";
    // A refused target empties href but keeps the anchor and its text, so no content is lost.
    QTest::newRow("refused link") << Inlines{text("x", {Mark::link("file:///etc/passwd")})}
                                  << "<p><a target=\"_blank\" rel=\"noopener noreferrer nofollow\" href=\"\">x</a></p>";
    // A target or rel that came with the mark never reaches the stored text.
    QTest::newRow("link target and rel are fixed")
        << Inlines{text("x", {Mark(MarkType::link, {{"href", "https://a"}, {"target", "zidurez-main"}, {"rel", "opener"}})})}
        << "<p><a target=\"_blank\" rel=\"noopener noreferrer nofollow\" href=\"https://a\">x</a></p>";
    // With no href in the mark the attribute is left out, unlike the refused link above, which
    // keeps an empty one. Class and title pass through.
    QTest::newRow("link parts")
        << Inlines{text("x", {Mark(MarkType::link, {{"title", "T"}, {"class", "c"}}), bold})}
        << "<p><a target=\"_blank\" rel=\"noopener noreferrer nofollow\" class=\"c\" title=\"T\"><strong>x</strong></a></p>";
    // Breaks and opaque inlines carry marks as text does, so both sit inside a single strong
    // element.
    QTest::newRow("break and opaque") << Inlines{text("a"), HardBreakInline::make({bold}), opaqueInline("<sup>1</sup>", {bold})}
                                      << "<p>a<strong><br><sup>1</sup></strong></p>";
}

void TestHtmlWriter::inlineMarks() {
    QFETCH(Inlines, inlines);
    QFETCH(QString, html);
    QCOMPARE(encodeBlock(*para(inlines)), html);
}

void TestHtmlWriter::mentions_data() {
    QTest::addColumn<InlinePtr>("mention");
    QTest::addColumn<QString>("html");
    // The mention's own status is written among the first data attributes and again in the class
    // name. The group follows the label in the visible text.
    QTest::newRow("task with status")
        << MentionInline::make("t1", "Fix login", "task", QStringLiteral("completed"), QStringLiteral("Web"))
        << QString::fromUtf8(
               "<span data-id=\"t1\" data-label=\"Fix login\" data-mention-suggestion-char=\"@\" data-mention-type=\"task\" "
               "data-mention-status=\"completed\" data-mention-group=\"Web\" class=\"mention-chip mention-status-completed\" "
               "data-mention-id=\"t1\" role=\"link\" tabindex=\"0\" aria-label=\"Abrir tarea: Fix login\">"
               "\xE2\x97\x8F Fix login \xC2\xB7 Web</span>");
    // A null status shows as pending, but the attribute now comes after data-mention-id, since it
    // is filled in and not taken from the mention. The marker before the label changes too.
    QTest::newRow("task without status")
        << MentionInline::make("t1", "Fix login", "task", QString(), QStringLiteral("Web"))
        << QString::fromUtf8(
               "<span data-id=\"t1\" data-label=\"Fix login\" data-mention-suggestion-char=\"@\" data-mention-type=\"task\" "
               "data-mention-group=\"Web\" class=\"mention-chip mention-status-pending\" data-mention-id=\"t1\" "
               "data-mention-status=\"pending\" role=\"link\" tabindex=\"0\" aria-label=\"Abrir tarea: Fix login\">"
               "\xE2\x97\x8B Fix login \xC2\xB7 Web</span>");
    // An empty type is treated as a document. The label is escaped in all three places it appears:
    // data-label, aria-label and the visible text.
    QTest::newRow("document without type")
        << MentionInline::make("d", "Plan & <go>", "")
        << QString::fromUtf8(
               "<span data-id=\"d\" data-label=\"Plan &amp; &lt;go&gt;\" data-mention-suggestion-char=\"@\" "
               "data-mention-type=\"document\" class=\"mention-chip\" data-mention-id=\"d\" role=\"link\" tabindex=\"0\" "
               "aria-label=\"Abrir documento: Plan &amp; &lt;go&gt;\">\xF0\x9F\x93\x84 Plan &amp; &lt;go&gt;</span>");
    // A group name given to a mention that is not a task leaves no trace in the output.
    QTest::newRow("group") << MentionInline::make("g", "G", "group", std::nullopt, QStringLiteral("ignored"))
                           << QString::fromUtf8(
                                  "<span data-id=\"g\" data-label=\"G\" data-mention-suggestion-char=\"@\" data-mention-type=\"group\" "
                                  "class=\"mention-chip\" data-mention-id=\"g\" role=\"link\" tabindex=\"0\" "
                                  "aria-label=\"Abrir grupo de tareas: G\">\xF0\x9F\x93\x81 G</span>");
}

void TestHtmlWriter::mentions() {
    QFETCH(InlinePtr, mention);
    QFETCH(QString, html);
    QCOMPARE(encodeBlock(*para({mention})), "<p>" + html + "</p>");
}

void TestHtmlWriter::escaping() {
    const QString plain = QStringLiteral("nothing to escape 'here'");
    // Equal data pointers prove that text with nothing to escape comes back as the same shared
    // QString buffer, without a copy. Single quotes therefore count as plain text.
    QVERIFY(escapeText(plain).constData() == plain.constData());
    // Double quotes stay as they are in text and become &quot; only in attributes; the no-break
    // space is written as an entity in both.
    QCOMPARE(escapeText(QString::fromUtf8("a<b & \"c\"\xC2\xA0>")), QString::fromUtf8("a&lt;b &amp; \"c\"&nbsp;&gt;"));
    QCOMPARE(escapeAttr(QString::fromUtf8("a<b & \"c\"\xC2\xA0>")), QString::fromUtf8("a&lt;b &amp; &quot;c&quot;&nbsp;&gt;"));
}

void TestHtmlWriter::linkAllowList_data() {
    QTest::addColumn<QString>("uri");
    QTest::addColumn<bool>("allowed");
    // An empty target is accepted, but the last row shows that one made only of spaces is not.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("https") << "https://x.test/a" << true;
    QTest::newRow("upper case scheme") << "MAILTO:a@b" << true;
    QTest::newRow("xmpp") << "xmpp:a@b" << true;
    QTest::newRow("file") << "file:///etc" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    // A tab inside the scheme name must not hide it from the check.
    QTest::newRow("javascript hidden by spaces") << "java\tscript:alert(1)" << false;
    QTest::newRow("data") << "data:text/html,x" << false;
    QTest::newRow("bare host") << "example.com" << true;
    // A slash after a leading word is refused, though the bare host, a path starting with a slash
    // and a word followed by a query are accepted.
    QTest::newRow("host and path") << "example.com/a" << false;
    QTest::newRow("relative path") << "/a/b" << true;
    QTest::newRow("fragment") << "#top" << true;
    // A URI scheme must start with a letter, so "1x:" is not one and the text passes as relative.
    QTest::newRow("digit first") << "1x:y" << true;
    QTest::newRow("letters then query") << "abc?x=1" << true;
    QTest::newRow("only spaces") << "  " << false;
}

void TestHtmlWriter::linkAllowList() {
    QFETCH(QString, uri);
    QFETCH(bool, allowed);
    QCOMPARE(isAllowedLinkUri(uri), allowed);
}

void TestHtmlWriter::hugeColspanStaysBounded() {
    // A span from elsewhere must not make the writer emit billions of columns.
    const BlockPtr table = block(
        BlockType::table, {},
        {block(BlockType::tableRow, {},
               {block(BlockType::tableCell, {{"colspan", qint64(1) << 40}, {"colwidth", QList<qint64>{(qint64(1) << 62), (qint64(1) << 62)}}}, {para()})})});
    const QString html = encodeBlock(*table);
    // The space in the pattern keeps colgroup from being counted. The cell's 2^40 columns are cut
    // to exactly kMaxColspan.
    QCOMPARE(html.count(QStringLiteral("<col ")), kMaxColspan);
    QVERIFY(html.size() < 100000);
}

void TestHtmlWriter::colours_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("normal"); // empty: unsupported
    QTest::newRow("short hex with spaces") << " #FFF " << "rgb(255, 255, 255)";
    // Alpha 0x80 is 128 of 255, about 0.502. Two decimals are enough here, as 0.5 × 255 rounds
    // back to 128.
    QTest::newRow("hex with alpha") << "#0000ff80" << "rgba(0, 0, 255, 0.5)";
    // Each digit is doubled, so the alpha is 0x88 = 136. Here 0.53 × 255 rounds to 135, so a third
    // decimal is needed: 0.533.
    QTest::newRow("four digit hex") << "#f008" << "rgba(255, 0, 0, 0.533)";
    QTest::newRow("five digits") << "#12345" << "";
    QTest::newRow("bad hex digit") << "#ggg" << "";
    QTest::newRow("keyword in capitals") << "Red" << "red";
    QTest::newRow("currentColor") << "currentColor" << "currentcolor";
    QTest::newRow("transparent") << "transparent" << "transparent";
    // This row and the next are the alphabetical ends of the CSS colour names, where a lookup with
    // a wrong bound would miss.
    QTest::newRow("last keyword") << "YellowGreen" << "yellowgreen";
    QTest::newRow("first keyword") << "aliceblue" << "aliceblue";
    // Custom property names are case sensitive in CSS, so this value keeps its capitals while
    // keywords are lowered.
    QTest::newRow("custom property") << "var(--Accent)" << "var(--Accent)";
    QTest::newRow("space syntax with alpha") << "rgb(255 0 0 / 50%)" << "rgba(255, 0, 0, 0.5)";
    // Channels clamp to 0..255 and alpha to 0..1. Alpha 2 becomes 1, which is opaque, so the
    // result is written as rgb and not rgba.
    QTest::newRow("clamped") << "rgba(300, -5, 10, 2)" << "rgb(255, 0, 10)";
    // 50% of 255 is 127.5, rounded up to 128.
    QTest::newRow("percent channels") << "rgb(100%, 50%, 0%)" << "rgb(255, 128, 0)";
    QTest::newRow("two values") << "rgb(1, 2)" << "";
    QTest::newRow("five values") << "rgb(1, 2, 3, 4, 5)" << "";
    QTest::newRow("three slashes") << "rgb(1 2 3 / 4 / 5)" << "";
    QTest::newRow("hsl") << "hsl(120deg 100% 50%)" << "rgb(0, 255, 0)";
    // Hue wraps around the circle: -120 is the same as 240, which is blue.
    QTest::newRow("hsla negative hue") << "hsla(-120, 100%, 50%, 0.25)" << "rgba(0, 0, 255, 0.25)";
    QTest::newRow("hsl without percent") << "hsl(120 100 50)" << "";
    // The smallest alpha step is 1/255, about 0.004; two decimals would turn it into 0.
    QTest::newRow("alpha of one") << "rgba(0, 0, 0, 0.004)" << "rgba(0, 0, 0, 0.004)";
    QTest::newRow("alpha zero") << "rgba(0, 0, 0, 0)" << "rgba(0, 0, 0, 0)";
    QTest::newRow("exponent") << "rgb(1e2, 0, 0)" << "rgb(100, 0, 0)";
    // 1e400 is beyond the range of a double, yet it is clamped like any large number and not
    // refused.
    QTest::newRow("huge number") << "rgb(1e400, 0, 0)" << "rgb(255, 0, 0)";
    QTest::newRow("bad number") << "rgb(1x, 0, 0)" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blank") << "   " << "";
    QTest::newRow("word") << "blurple" << "";
}

void TestHtmlWriter::colours() {
    QFETCH(QString, value);
    QFETCH(QString, normal);
    const auto got = cssColorForStyle(value);
    if (normal.isEmpty()) {
        // isSupportedCssColor must agree with the conversion in both branches, or a colour could
        // be accepted and then written as an empty style.
        QCOMPARE(got, std::nullopt);
        QVERIFY(!isSupportedCssColor(value));
    } else {
        QCOMPARE(got.value_or("<none>"), normal);
        QVERIFY(isSupportedCssColor(value));
    }
}

// Runs on QCoreApplication, so no display is needed. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestHtmlWriter)
#include "tst_html_writer.moc"
