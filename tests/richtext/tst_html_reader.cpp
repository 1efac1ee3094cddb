#include "app/core/errors.h"
#include "app/editor/native/codec/html_parse_worker.h"
#include "app/editor/native/codec/html_reader.h"
#include "app/editor/native/codec/html_tree.h"
#include "app/editor/native/codec/html_writer.h"
#include "app/editor/native/codec/task_content_gate.h"
#include "app/editor/native/codec/tiptap_html_codec.h"
#include "active_content.h"
#include "hostile_html.h"

#include <QtTest>

#include <functional>

#include <gumbo.h>

using namespace zidurez;
using zidurez::testing::forEachElement;
using zidurez::testing::moreActive;

namespace {

// The HTML5 parser's own tree of `html` read as a body fragment, namespaces included, as text.
QString gumboTree(const QString &html) {
    const QByteArray utf8 = html.toUtf8();
    GumboOptions options = kGumboDefaultOptions;
    options.fragment_context = GUMBO_TAG_BODY;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    GumboOutput *output = gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size()));
    static const char *const spaces[] = {"html", "svg", "math"};
    static const char *const attrSpaces[] = {"", "xlink:", "xml:", "xmlns:"};
    QString out;
    std::function<void(const GumboNode *, int)> dump = [&](const GumboNode *node, int level) {
        out += QString(level * 2, QLatin1Char(' '));
        if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
            const GumboElement &e = node->v.element;
            out += QStringLiteral("%1:%2").arg(QString::fromUtf8(spaces[e.tag_namespace]), zidurez::testing::gumboTagName(e));
            for (unsigned i = 0; i < e.attributes.length; ++i) {
                const auto *a = static_cast<const GumboAttribute *>(e.attributes.data[i]);
                out += QStringLiteral(" %1%2=\"%3\"").arg(QString::fromUtf8(attrSpaces[a->attr_namespace]), QString::fromUtf8(a->name),
                                                                   QString::fromUtf8(a->value));
            }
            out += QLatin1Char('\n');
            for (unsigned i = 0; i < e.children.length; ++i)
                dump(static_cast<const GumboNode *>(e.children.data[i]), level + 1);
        } else {
            out += (node->type == GUMBO_NODE_COMMENT ? QStringLiteral("<!--%1-->") : QStringLiteral("\"%1\""))
                       .arg(QString::fromUtf8(node->v.text.text)) +
                   QLatin1Char('\n');
        }
    };
    const GumboVector &top = output->root->v.element.children;
    for (unsigned i = 0; i < top.length; ++i)
        dump(static_cast<const GumboNode *>(top.data[i]), 0);
    gumbo_destroy_output(&options, output);
    return out;
}

} // namespace

class TestHtmlReader : public QObject {
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void readFailureIsACodecError();
    void sourceRecord();
    void readBackFromWhitespaceFreeSource_data();
    void readBackFromWhitespaceFreeSource();
    void readBackWithImpliedItemEnds_data();
    void readBackWithImpliedItemEnds();
    void readBackWithImpliedParagraphEnd_data();
    void readBackWithImpliedParagraphEnd();
    void largeFallbackDocument();
    void unknownElementsReadInOnePass_data();
    void unknownElementsReadInOnePass();
    void decodes_data();
    void decodes();
    void opaqueCommentWritesBack();
    void hugeSpansAreOpaque_data();
    void hugeSpansAreOpaque();
    void codeBlockOfLineBreaksSurvives_data();
    void codeBlockOfLineBreaksSurvives();
    void deepNestingIsKeptOpaque();
    void nestingPastTheBoundLeftOpenNeedsNoReadBack();
    void colourFormsOpenEditable_data();
    void colourFormsOpenEditable();
    void changedContentStaysReadOnly_data();
    void changedContentStaysReadOnly();
    void gateWebRules_data();
    void gateWebRules();
    void gateNativeRules();
    void writtenFormParsesAsStored_data();
    void writtenFormParsesAsStored();
    void writtenFormIsNoMoreActive_data();
    void writtenFormIsNoMoreActive();
    void everyWrittenLinkOpensApart_data();
    void everyWrittenLinkOpensApart();
    void writtenPastTheBoundDoesNotReadBack_data();
    void writtenPastTheBoundDoesNotReadBack();
};

void TestHtmlReader::reads_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("debug");
    QTest::newRow("empty") << "" << "doc[paragraph[]]";
    QTest::newRow("top-level text") << "a <b>b</b>" << "doc[paragraph[\"a \", \"b\"[bold]]]";
    QTest::newRow("whitespace between blocks") << "<p>a</p>   <p>b</p>" << "doc[paragraph[\"a\"], paragraph[\"b\"]]";
    QTest::newRow("spaces around") << "<p>  a <b>b</b>  </p>" << "doc[paragraph[\"a \", \"b\"[bold]]]";
    QTest::newRow("space after br") << "<p>a<br> b</p>" << "doc[paragraph[\"a\", <br>, \"b\"]]";
    QTest::newRow("space at bold start") << "<p>a <b> b</b> c</p>" << "doc[paragraph[\"a \", \"b\"[bold], \" c\"]]";
    QTest::newRow("code in strong") << "<p><strong>a<code>c</code></strong></p>"
                                    << "doc[paragraph[\"a\"[bold], opaque(<code>c</code>)]]";
    QTest::newRow("strong in code") << "<p><code>a<strong>b</strong></code></p>"
                                    << "doc[paragraph[\"a\"[code], opaque(<strong>b</strong>)]]";
    QTest::newRow("colour in code") << "<p><code><span style=\"color: red\">x</span></code></p>"
                                    << "doc[paragraph[\"x\"[code]]]";
    QTest::newRow("colour span") << "<p><span style=\"color: 'Red';\">x</span></p>"
                                 << "doc[paragraph[\"x\"[textStyle{color: Red}]]]";
    QTest::newRow("two declarations") << "<p><span style=\"color: red; font-size: 2px\">x</span></p>"
                                      << "doc[paragraph[opaque(<span style=\"color: red; font-size: 2px\">x</span>)]]";
    QTest::newRow("comment between paragraphs") << "<p>a</p><!-- keep -->" << "doc[paragraph[\"a\"], opaque{html: <!-- keep -->}[]]";
    QTest::newRow("div wrapper") << "<div><p>a</p></div>" << "doc[paragraph[\"a\"]]";
    QTest::newRow("div with class") << "<div class=\"x\"><p>a</p></div>"
                                    << "doc[opaque{html: <div class=\"x\"><p>a</p></div>}[]]";
    QTest::newRow("indent 7") << "<p data-indent=\"7\">a</p>" << "doc[paragraph{indent: 5}[\"a\"]]";
    QTest::newRow("indent -2") << "<p data-indent=\"-2\">a</p>" << "doc[paragraph[\"a\"]]";
    QTest::newRow("indent with unit") << "<p data-indent=\"2px\">a</p>" << "doc[paragraph{indent: 2}[\"a\"]]";
    QTest::newRow("indent without integer") << "<p data-indent=\"x\">a</p>" << "doc[paragraph[\"a\"]]";
    QTest::newRow("unknown attribute kept") << "<p id=\"a&quot;\" data-indent=\"1\">a</p>"
                                            << "doc[paragraph{indent: 1, htmlAttrs:  id=\"a&quot;\"}[\"a\"]]";
    QTest::newRow("empty data-checked")
        << "<ul data-type=\"taskList\"><li data-type=\"taskItem\" data-checked=\"\"><p>a</p></li></ul>"
        << "doc[taskList[taskItem{state: completed}[paragraph[\"a\"]]]]";
    QTest::newRow("unknown data-checked")
        << "<ul data-type=\"taskList\"><li data-type=\"taskItem\" data-checked=\"yes\"><p>a</p></li></ul>"
        << "doc[opaque{html: <ul data-type=\"taskList\"><li data-type=\"taskItem\" data-checked=\"yes\"><p>a</p></li></ul>}[]]";
    QTest::newRow("colspan 0")
        << "<table><tbody><tr><td colspan=\"0\">a</td></tr></tbody></table>"
        << "doc[opaque{html: <table><tbody><tr><td colspan=\"0\">a</td></tr></tbody></table>}[]]";
    QTest::newRow("table with style and thead")
        << "<table style=\"width: 9px\"><tbody><tr><td>b</td></tr></tbody><thead><tr><th>a</th></tr></thead></table>"
        << "doc[table[tableRow[tableCell[paragraph[\"b\"]]], tableRow[tableHeader[paragraph[\"a\"]]]]]";
    QTest::newRow("column group widths")
        << "<table><colgroup><col width=\"10\"><col width=\"20px\"></colgroup><tbody><tr><td>a</td><td>b</td><th>c</th></tr>"
           "</tbody></table>"
        << "doc[table[tableRow[tableCell[paragraph[\"a\"]], tableCell{colwidth: [20]}[paragraph[\"b\"]], "
           "tableHeader[paragraph[\"c\"]]]]]";
    QTest::newRow("code language") << "<pre><code class=\"language-sql\">a\r\nb</code></pre>"
                                   << "doc[codeBlock{language: sql}[\"a\nb\"]]";
    QTest::newRow("pre with element") << "<pre>a<b>b</b></pre>" << "doc[opaque{html: <pre>a<b>b</b></pre>}[]]";
    QTest::newRow("data link") << "<p><a href=\"data:text/html,x\">x</a></p>"
                               << "doc[paragraph[opaque(<a href=\"data:text/html,x\" target=\"_blank\" rel=\"noopener noreferrer nofollow\">x</a>)]]";
    QTest::newRow("link with id") << "<p>a <a id=\"i\" href=\"https://x\">x</a></p>"
                                  << "doc[paragraph[\"a \", opaque(<a id=\"i\" href=\"https://x\" target=\"_blank\" rel=\"noopener noreferrer nofollow\">x</a>)]]";
    QTest::newRow("link") << "<p><a href=\"https://x\" rel=\"r\">x</a></p>"
                          << "doc[paragraph[\"x\"[link{href: https://x, target: _blank, rel: noopener noreferrer nofollow}]]]";
    QTest::newRow("mention") << "<p><span class=\"mention-chip\" data-id=\"d1\" data-label=\"Doc\">x</span></p>"
                             << "doc[paragraph[@document:d1]]";
    QTest::newRow("mention with other id")
        << "<p><span class=\"mention-chip\" data-id=\"d1\" data-mention-id=\"d2\" data-label=\"Doc\">x</span></p>"
        << "doc[paragraph[opaque(<span class=\"mention-chip\" data-id=\"d1\" data-mention-id=\"d2\" data-label=\"Doc\">x</span>)]]";
    QTest::newRow("formatting text nodes")
        << "<ul>\n  <li><p>a</p></li>\n   </ul>\n<p>b</p>"
        << "doc[bulletList[listItem[paragraph[\"a\"]]], paragraph[\"b\"]]";
    QTest::newRow("top-level opaque run") << "<sup>1</sup> <sub>2</sub>"
                                          << "doc[opaque{html: <sup>1</sup>}[], opaque{html: <sub>2</sub>}[]]";
    QTest::newRow("list item first block") << "<ul><li><hr></li></ul>" << "doc[opaque{html: <ul><li><hr></li></ul>}[]]";
    QTest::newRow("carriage return") << "<p>a\rb</p><h4>h</h4>" << "doc[paragraph[\"a b\"], opaque{html: <h4>h</h4>}[]]";
    QTest::newRow("fallback parser") << "<h4>h</h4><p>a\rb" << "doc[opaque{html: <h4>h</h4>}[], paragraph[\"a b\"]]";
    QTest::newRow("fallback serialises unknown spans") << "<p>a<font>b" << "doc[paragraph[\"a\", opaque(<font>b</font>)]]";
}

void TestHtmlReader::reads() {
    QFETCH(QString, html);
    QFETCH(QString, debug);
    BlockIdCounter ids;
    QCOMPARE(HtmlReader::strict(html, ids).read().debugText(), debug);
}

void TestHtmlReader::readFailureIsACodecError() {
    BlockIdCounter ids;
    const QString html = "<p data-indent=\"1234567890123456789012345\">a</p>";
    QVERIFY_THROWS_EXCEPTION(FormatError, HtmlReader::strict(html, ids).read());
    const CodecDecodeResult r = TiptapHtmlCodec().decode(ids, html);
    QCOMPARE(r.issues, QStringList{"codec:error:FormatError"});
    QCOMPARE(r.document.debugText(), QStringLiteral("doc[paragraph[]]"));
    QVERIFY(!r.blockHtml);
    QVERIFY(!r.html());
}

void TestHtmlReader::sourceRecord() {
    BlockIdCounter ids;
    const QString html = "<div><p>a</p></div><p>b</p>";
    HtmlReader reader = HtmlReader::strict(html, ids);
    const EditorDocument doc = reader.read();
    QCOMPARE(reader.sourceOf(*doc.blocks()[0]), std::optional<QString>("<div><p>a</p></div>"));
    QCOMPARE(reader.sourceOf(*doc.blocks()[1]), std::optional<QString>("<p>b</p>"));
    HtmlReader fallback = HtmlReader::strict("<p>a</p><p>b<font>c</font></p>", ids); // font: read by the HTML5 parser
    const EditorDocument fdoc = fallback.read();
    QCOMPARE(fallback.sourceOf(*fdoc.blocks()[0]), std::nullopt);
    // Opaque blocks read from exactly their text keep it as their source, each its own, and read
    // back from it where they stand; one with formatting white space dropped inside does not.
    const QString opaque = "<svg></svg><math></math><p>c</p><svg><g></g></svg><svg>\n<g></g></svg>";
    HtmlReader opaqueReader = HtmlReader::strict(opaque, ids);
    const EditorDocument odoc = opaqueReader.read();
    QCOMPARE(odoc.blocks().size(), 5);
    const QStringList sources{"<svg></svg>", "<math></math>", "<p>c</p>", "<svg><g></g></svg>"};
    for (qsizetype i = 0; i < sources.size(); ++i) {
        QCOMPARE(opaqueReader.sourceOf(*odoc.blocks()[i]), std::optional<QString>(sources[i]));
        QVERIFY(opaqueReader.readFrom(*odoc.blocks()[i], sources[i]));
        QVERIFY(!opaqueReader.readFrom(*odoc.blocks()[i], "<svg></svg> "));
    }
    QCOMPARE(opaqueReader.wholeSpanOf(*odoc.blocks()[0]), std::nullopt);
    QCOMPARE(opaqueReader.sourceOf(*odoc.blocks()[4]), std::optional<QString>("<svg>\n<g></g></svg>"));
    QVERIFY(!opaqueReader.readFrom(*odoc.blocks()[4], "<svg>\n<g></g></svg>"));
    // Asked out of turn, the records still answer.
    QCOMPARE(opaqueReader.sourceOf(*odoc.blocks()[1]), std::optional<QString>(sources[1]));
    QCOMPARE(opaqueReader.sourceOf(*odoc.blocks()[0]), std::optional<QString>(sources[0]));
}

// A block read from its source with formatting white space between tags dropped is known to read
// back from that source without the white space, when that is its written form; whichever parser
// read it, and whatever line ends the white space had. Opaque content keeps its own source, so it
// is not taken on that ground.
void TestHtmlReader::readBackFromWhitespaceFreeSource_data() {
    QTest::addColumn<QString>("padding");
    QTest::addColumn<QString>("trailer");
    QTest::addColumn<bool>("opaque");
    QTest::addColumn<bool>("known");
    const QString fallback = QStringLiteral("<p>&frac12;"); // not closed: read by the HTML5 parser
    QTest::newRow("fast parser, LF") << "\n" << "" << false << true;
    QTest::newRow("fallback, LF") << "\n" << fallback << false << true;
    QTest::newRow("fallback, CR LF") << "\r\n" << fallback << false << true;
    QTest::newRow("fallback, LF and two spaces") << "\n  " << fallback << false << true;
    QTest::newRow("opaque content, CR LF") << "\r\n" << fallback << true << false;
    QTest::newRow("opaque content, LF") << "\n" << "" << true << false;
}

void TestHtmlReader::readBackFromWhitespaceFreeSource() {
    QFETCH(QString, padding);
    QFETCH(QString, trailer);
    QFETCH(bool, opaque);
    QFETCH(bool, known);
    BlockIdCounter ids;
    // A table whose cells end in a line break before their end tag, as hand-written HTML has it.
    const QString cell = opaque ? QStringLiteral("<td><p>x</p><video></video></td>") : QStringLiteral("<td><p>x</p></td>");
    const QString source = QStringLiteral("<table><tbody><tr>") + cell + cell + QStringLiteral("</tr></tbody></table>");
    HtmlReader first = HtmlReader::strict(source, ids);
    const QString written = encodeBlock(*first.read().blocks()[0]);
    QString padded = written;
    padded.replace(QStringLiteral("</td>"), padding + QStringLiteral("</td>"));
    if (!opaque)
        QCOMPARE(parseFastHtml(padded + trailer).has_value(), trailer.isEmpty());
    HtmlReader reader = HtmlReader::strict(padded + trailer, ids);
    const EditorDocument doc = reader.read();
    const BlockPtr table = doc.blocks()[0];
    QCOMPARE(encodeBlock(*table), written);
    QCOMPARE(reader.readFrom(*table, written), known);
    QVERIFY(!reader.readFrom(*table, QString(written).replace(QStringLiteral(">x<"), QStringLiteral(">y<"))));
    // Checked or known, the document decodes cleanly to the same written form.
    const CodecDecodeResult decoded = TiptapHtmlCodec().decode(ids, padded + trailer);
    QCOMPARE(decoded.issues, QStringList());
    QCOMPARE(decoded.blockHtml->first(), written);
}

// A list whose items' end tags the HTML5 parser implied (closed by the next item or the list's
// end) is known to read back from its written form, which writes those end tags in; anything else
// implied inside it, or opaque content, leaves the block to the read-back check.
void TestHtmlReader::readBackWithImpliedItemEnds_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("known");
    QTest::newRow("next item and list end") << "<ul><li><p>a</p><li><p>b</p></ul>" << true;
    QTest::newRow("numbered") << "<ol start=\"3\"><li><p>a</p><li><p>b</p></ol>" << true;
    QTest::newRow("nested lists") << "<ul><li><p>a</p><ul><li><p>b</p><li><p>c</p></ul><li><p>d</p></ul>" << true;
    BlockIdCounter ids;
    Blocks items;
    for (const char *text : {"a", "b"})
        items << BlockNode::make(ids, BlockType::taskItem, {{"state", QStringLiteral("completed")}},
                                 {BlockNode::paragraph(ids, {TextInline::make(QString::fromLatin1(text))})});
    const QString tasks = encodeBlock(*BlockNode::make(ids, BlockType::taskList, {}, items));
    QTest::newRow("tasks, line breaks between")
        << QString(tasks).remove(QStringLiteral("</li>")).replace(QStringLiteral("<li"), QStringLiteral("\n<li"))
               .replace(QStringLiteral("</ul>"), QStringLiteral("\n</ul>"))
        << true;
    QTest::newRow("paragraph end implied too") << "<ul><li><p>a<li><p>b</p></li></ul>" << false;
    QTest::newRow("list end implied") << "<ul><li><p>a</p><li><p>b</p>" << false;
    QTest::newRow("opaque content") << "<ul><li><p>a</p><video></video><li><p>b</p></ul>" << false;
}

void TestHtmlReader::readBackWithImpliedItemEnds() {
    QFETCH(QString, source);
    QFETCH(bool, known);
    BlockIdCounter ids;
    QVERIFY(!parseFastHtml(source).has_value());
    HtmlReader reader = HtmlReader::strict(source, ids);
    const EditorDocument doc = reader.read();
    QCOMPARE(doc.blocks().size(), 1);
    const BlockPtr list = doc.blocks()[0];
    const QString written = encodeBlock(*list);
    QCOMPARE(reader.readFrom(*list, written), known);
    QCOMPARE(reader.wholeSpanOf(*list), std::nullopt);
    QVERIFY(!reader.readFrom(*list, QString(written).replace(QStringLiteral(">b<"), QStringLiteral(">x<"))));
    QVERIFY(!reader.readFrom(*list, QString(written).replace(QStringLiteral("</li>"), QString())));
    // Known or checked, the written form reads back to the same block.
    const CodecDecodeResult decoded = TiptapHtmlCodec().decode(ids, source);
    QCOMPARE(decoded.issues, QStringList());
    QCOMPARE(decoded.blockHtml->first(), written);
    QVERIFY(HtmlReader::strict(written, ids).read().blocks()[0]->sameContent(*list));
}

// A paragraph left open while it was the current element (closed by the next block's start tag,
// or by the end of the text) is known to read back from its own text with its end tag written in
// and the white space ending it dropped, when that is its written form. Anything else (formatting
// white space dropped inside it, a link rewritten, text the writer escapes, markup the fast parser
// leaves to the HTML5 parser) leaves it to the read-back check.
void TestHtmlReader::readBackWithImpliedParagraphEnd_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("known");
    QTest::newRow("keys, next paragraph") << "<p><kbd>k</kbd> <p>x" << true;
    QTest::newRow("text and white space, next paragraph") << "<p>a <em>b</em> \t <p>x" << true;
    QTest::newRow("closed by a list") << "<p><kbd>Ctrl</kbd> <ul><li><p>b</p></li></ul>" << true;
    QTest::newRow("left open at the end") << "<p><kbd>k</kbd> x " << true;
    QTest::newRow("reference, next paragraph") << "<p>&amp; <p>x" << true;
    QTest::newRow("line break before the next paragraph") << "<p><kbd>k</kbd>\n<p>x" << false;
    QTest::newRow("link rewritten") << "<p><a href=\"https://e.com/\" target=\"_self\">a</a> <p>x" << false;
    QTest::newRow("text the writer escapes") << "<p>a > b <p>x" << false;
    QTest::newRow("formatting left open") << "<p><b>a <p>x" << false;
}

void TestHtmlReader::readBackWithImpliedParagraphEnd() {
    QFETCH(QString, source);
    QFETCH(bool, known);
    BlockIdCounter ids;
    QVERIFY(!parseFastHtml(source).has_value());
    HtmlReader reader = HtmlReader::strict(source, ids);
    const EditorDocument doc = reader.read();
    QVERIFY(!doc.blocks().isEmpty());
    const BlockPtr first = doc.blocks()[0];
    const QString written = encodeBlock(*first);
    QVERIFY(written.endsWith(QStringLiteral("</p>")));
    QCOMPARE(reader.readFrom(*first, written), known);
    QCOMPARE(reader.sourceOf(*first), std::nullopt);
    QCOMPARE(reader.wholeSpanOf(*first), std::nullopt);
    QVERIFY(!reader.readFrom(*first, QString(written).chopped(4)));
    QVERIFY(!reader.readFrom(*first, QString(written).insert(written.size() - 4, QLatin1Char(' '))));
    QVERIFY(!reader.readFrom(*first, QString(written).insert(3, QLatin1Char('y'))));
    // Known or checked, the written form reads back to the same block, and decodes cleanly.
    const CodecDecodeResult decoded = TiptapHtmlCodec().decode(ids, source);
    QCOMPARE(decoded.issues, QStringList());
    QCOMPARE(decoded.blockHtml->first(), written);
    const EditorDocument again = HtmlReader::strict(written, ids).read();
    QCOMPARE(again.blocks().size(), 1);
    QVERIFY(again.blocks()[0]->sameContent(*first));
}

// The fallback parser's memory is handed out in blocks; a document whose lists outgrow them
// (thousands of top-level blocks) reads as the fast parser reads the same content.
void TestHtmlReader::largeFallbackDocument() {
    BlockIdCounter ids;
    QString fast;
    for (int i = 0; i < 4000; ++i)
        fast += QStringLiteral("<p>Paragraph %1 with <strong>bold</strong> words</p>").arg(i);
    const QString slow = fast + QStringLiteral("<p>&frac12;"); // not closed: read by the HTML5 parser
    QVERIFY(parseFastHtml(fast).has_value());
    QVERIFY(!parseFastHtml(slow).has_value());
    const CodecDecodeResult a = TiptapHtmlCodec().decode(ids, fast);
    const CodecDecodeResult b = TiptapHtmlCodec().decode(ids, slow);
    QCOMPARE(b.issues, QStringList());
    QCOMPARE(b.blockHtml->size(), a.blockHtml->size() + 1);
    QCOMPARE(b.blockHtml->mid(0, a.blockHtml->size()), *a.blockHtml);
    QCOMPARE(b.blockHtml->last(), QStringLiteral("<p>\u00bd</p>"));
}

// Elements the model has no place for are kept as their source once that reads back as them: for
// all of them together, in a few parses, however many there are (each checked on its own, a page of
// them took seconds to open and to tell editable). Also when the written form is read again.
void TestHtmlReader::unknownElementsReadInOnePass_data() {
    QTest::addColumn<QString>("unit");
    QTest::newRow("unknown elements") << "<x></x>";
    QTest::newRow("keyboard keys in paragraphs left open") << "<p><kbd>k</kbd> ";
    QTest::newRow("unknown elements with text in a quote") << "<blockquote><y a=1>t</y> u</blockquote>";
}

void TestHtmlReader::unknownElementsReadInOnePass() {
    QFETCH(QString, unit);
    const auto cost = [&unit](int units) {
        const QString html = unit.repeated(units);
        const HtmlParseWorker::Stats before = HtmlParseWorker::shared().stats();
        timespec t0{}, t1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
        BlockIdCounter ids;
        const CodecDecodeResult decoded = TiptapHtmlCodec().decode(ids, html);
        const QStringList gate = inspectTaskContent(html, true, ids);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
        if (!decoded.issues.isEmpty() || !gate.isEmpty() || decoded.document.blocks().isEmpty())
            return std::pair<quint64, double>{0, -1};
        const quint64 parses = HtmlParseWorker::shared().stats().exchanges - before.exchanges;
        return std::pair<quint64, double>{parses, double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) * 1e-9};
    };
    const auto [parses, seconds] = cost(500);
    const auto [parsesFour, secondsFour] = cost(2000);
    QVERIFY(seconds >= 0 && secondsFour >= 0);
    // Two decodes, each reading its text and then its written form, in batches that double.
    QVERIFY2(parses <= 40, qPrintable(QString::number(parses)));
    QVERIFY2(parsesFour <= parses + 12, qPrintable(QStringLiteral("%1, four times as many %2").arg(parses).arg(parsesFour)));
    QVERIFY2(secondsFour < 6 * seconds + 0.05, qPrintable(QStringLiteral("%1 s, four times as many %2 s").arg(seconds).arg(secondsFour)));
}

void TestHtmlReader::decodes_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("issues");
    QTest::addColumn<QString>("written");
    QTest::newRow("empty") << "" << QStringList() << "<p></p>";
    QTest::newRow("writer output") << "<p>a</p><h2>b</h2>" << QStringList() << "<p>a</p><h2>b</h2>";
    QTest::newRow("legacy b") << "<p><b>a</b></p>" << QStringList() << "<p><strong>a</strong></p>";
    QTest::newRow("carriage return") << "<p>a\r\nb</p>" << QStringList() << "<p>a b</p>";
    QTest::newRow("fallback") << "<p>a\r\nb" << QStringList() << "<p>a b</p>";
    QTest::newRow("opaque kept") << "<h4>x</h4><p>y<font>z</font></p>" << QStringList() << "<h4>x</h4><p>y<font>z</font></p>";
    QTest::newRow("div wrapper") << "<div><p>a</p></div>" << QStringList() << "<p>a</p>";
    // Elements written alike share what is kept of them, each with its own marks.
    QTest::newRow("alike keys, one bold") << "<p><kbd>k</kbd> <b><kbd>k</kbd></b> <kbd>k</kbd></p><p><i><kbd>k</kbd></i></p>"
                                          << QStringList()
                                          << "<p><kbd>k</kbd> <strong><kbd>k</kbd></strong> <kbd>k</kbd></p><p><em><kbd>k</kbd></em></p>";
    QTest::newRow("keys of other text between") << "<p><kbd>k</kbd> <kbd>j</kbd> <kbd>k</kbd><kbd>k</kbd></p>" << QStringList()
                                                << "<p><kbd>k</kbd> <kbd>j</kbd> <kbd>k</kbd><kbd>k</kbd></p>";
    // A stored link opens apart from every viewer's window once written, whatever it said.
    const QString safeLink = "<p><a target=\"_blank\" rel=\"noopener noreferrer nofollow\" href=\"https://a\">x</a></p>";
    QTest::newRow("link rel opener") << "<p><a target=\"_blank\" rel=\"opener\" href=\"https://a\">x</a></p>"
                                     << QStringList() << safeLink;
    QTest::newRow("link without noopener") << "<p><a target=\"_blank\" href=\"https://a\">x</a></p>" << QStringList()
                                           << safeLink;
    QTest::newRow("link to a named window") << "<p><a target=\"zidurez-main\" rel=\"noopener\" href=\"https://a\">x</a></p>"
                                            << QStringList() << safeLink;
}

void TestHtmlReader::decodes() {
    QFETCH(QString, html);
    QFETCH(QStringList, issues);
    QFETCH(QString, written);
    BlockIdCounter ids;
    const CodecDecodeResult r = TiptapHtmlCodec().decode(ids, html);
    QCOMPARE(r.issues, issues);
    QCOMPARE(r.html(), std::optional<QString>(written));
    QCOMPARE(r.blockHtml->size(), r.document.blocks().size());
}

void TestHtmlReader::opaqueCommentWritesBack() {
    BlockIdCounter ids;
    const QString html = "<p>a</p><!--  kept  --><p>b</p>";
    const CodecDecodeResult r = TiptapHtmlCodec().decode(ids, html);
    QVERIFY(r.issues.isEmpty());
    QCOMPARE(r.document.blocks()[1]->type(), BlockType::opaque);
    QCOMPARE(*r.html(), html);
}

void TestHtmlReader::hugeSpansAreOpaque_data() {
    QTest::addColumn<QString>("cellAttrs");
    QTest::newRow("colspan beyond the cap") << "colspan=\"1001\"";
    QTest::newRow("colspan of a billion") << "colspan=\"1000000000\"";
    QTest::newRow("colspan beyond 64 bits") << "colspan=\"99999999999999999999999\"";
    QTest::newRow("rowspan beyond the cap") << "rowspan=\"70000\"";
}

void TestHtmlReader::hugeSpansAreOpaque() {
    QFETCH(QString, cellAttrs);
    BlockIdCounter ids;
    const QString html = "<table><tbody><tr><td " + cellAttrs + "><p>a</p></td></tr></tbody></table>";
    const CodecDecodeResult r = TiptapHtmlCodec().decode(ids, html);
    QVERIFY(r.issues.isEmpty());
    QCOMPARE(r.document.blocks().first()->type(), BlockType::opaque);
    QCOMPARE(*r.html(), html);
    // At the cap the table is still a table.
    const CodecDecodeResult atCap =
        TiptapHtmlCodec().decode(ids, "<table><tbody><tr><td colspan=\"1000\"><p>a</p></td></tr></tbody></table>");
    QCOMPARE(atCap.document.blocks().first()->type(), BlockType::table);
    QCOMPARE(atCap.document.blocks().first()->children()[0]->children()[0]->colspan(), 1000);
}

void TestHtmlReader::codeBlockOfLineBreaksSurvives_data() {
    QTest::addColumn<QString>("code");
    QTest::newRow("one line feed") << "\n";
    QTest::newRow("line feed and two spaces") << "\n  ";
    QTest::newRow("two line feeds") << "\n\n";
}

void TestHtmlReader::codeBlockOfLineBreaksSurvives() {
    QFETCH(QString, code);
    BlockIdCounter ids;
    const EditorDocument doc(ids, {BlockNode::code(ids, code)});
    const QString html = encodeDocument(doc);
    const CodecDecodeResult r = TiptapHtmlCodec().decode(ids, html);
    QVERIFY2(r.issues.isEmpty(), qPrintable(r.issues.join(',')));
    QVERIFY(r.document.sameContent(doc));
    QCOMPARE(*r.html(), html);
}

void TestHtmlReader::colourFormsOpenEditable_data() {
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("written");
    QTest::newRow("short hex") << "#abc" << "rgb(170, 187, 204)";
    QTest::newRow("upper-case hex") << "#ABCDEF" << "rgb(171, 205, 239)";
    QTest::newRow("palette hex") << "#958DF1" << "rgb(149, 141, 241)";
    QTest::newRow("rgb without spaces") << "rgb(1,2,3)" << "rgb(1, 2, 3)";
    QTest::newRow("rgb with extra spaces") << "rgb( 1 ,  2 , 3 )" << "rgb(1, 2, 3)";
    QTest::newRow("named, capitalised") << "Red" << "red";
}

// The writer's own colour form must not make a document read-only; it is what the document is
// saved with.
void TestHtmlReader::colourFormsOpenEditable() {
    QFETCH(QString, colour);
    QFETCH(QString, written);
    BlockIdCounter ids;
    for (const QString &html :
         {"<p>a <span style=\"color: " + colour + ";\">x</span>  b</p>",
          // The fallback parser records no source, so every block goes through the check.
          "<p>a\r\n<span style=\"color: " + colour + "\">x</span> b</p><ul><li><p>c</p></li></ul>"}) {
        const CodecDecodeResult r = TiptapHtmlCodec().decode(ids, html);
        QVERIFY2(r.issues.isEmpty(), qPrintable(html + " -> " + r.issues.join(',')));
        QVERIFY2(r.html()->startsWith("<p>a <span style=\"color: " + written + ";\">x</span> b</p>"),
                 qPrintable(*r.html()));
    }
}

void TestHtmlReader::changedContentStaysReadOnly_data() {
    QTest::addColumn<QString>("written");
    QTest::addColumn<BlockPtr>("block"); // what `written` claims to be the written form of
    QTest::addColumn<bool>("stable");
    static BlockIdCounter ids;
    const BlockPtr a = BlockNode::paragraph(ids, {TextInline::make("a")});
    const BlockPtr coloured = BlockNode::paragraph(ids, {TextInline::make("a", {Mark::color("#abc")})});
    QTest::newRow("other text") << "<p>b</p>" << a << false;
    QTest::newRow("lost mark") << "<p>a</p>"
                               << BlockNode::paragraph(ids, {TextInline::make("a", {Mark(MarkType::bold)})})
                               << false;
    QTest::newRow("other colour") << "<p><span style=\"color: rgb(1, 2, 3);\">a</span></p>" << coloured << false;
    QTest::newRow("code spacing") << "<pre><code>a b</code></pre>" << BlockNode::code(ids, "a  b") << false;
    QTest::newRow("other link") << "<p><a target=\"_blank\" rel=\"noopener noreferrer nofollow\" href=\"https://b.example\">a</a></p>"
                                << BlockNode::paragraph(ids, {TextInline::make("a", {Mark::link("https://a.example")})})
                                << false;
    QTest::newRow("extra block") << "<p>a</p><p>a</p>" << a << false;
    QTest::newRow("not read at all") << "<p data-indent=\"1234567890123456789012345\">a</p>" << a << false;
    QTest::newRow("same colour, written form")
        << "<p><span style=\"color: rgb(170, 187, 204);\">a</span></p>" << coloured << true;
    QTest::newRow("collapsed spaces") << "<p>a b</p>" << BlockNode::paragraph(ids, {TextInline::make("a  b ")}) << true;
}

void TestHtmlReader::changedContentStaysReadOnly() {
    QFETCH(QString, written);
    QFETCH(BlockPtr, block);
    QFETCH(bool, stable);
    BlockIdCounter ids(1000);
    QCOMPARE(TiptapHtmlCodec::stable(ids, written, {block}), stable);
}

void TestHtmlReader::deepNestingIsKeptOpaque() {
    QString html = "<p>";
    for (int i = 0; i < 5000; ++i)
        html += "<em>";
    html += "x";
    for (int i = 0; i < 5000; ++i)
        html += "</em>";
    html += "</p>";
    BlockIdCounter ids;
    const CodecDecodeResult r = TiptapHtmlCodec().decode(ids, html);
    QVERIFY(r.issues.isEmpty());
    QCOMPARE(r.document.blocks().first()->type(), BlockType::opaque);
    QCOMPARE(*r.html(), html);
    // Deep inline content outside any block still reads, as opaque inline content.
    const QString bare = html.mid(3, html.size() - 7);
    const CodecDecodeResult top = TiptapHtmlCodec().decode(ids, bare);
    QCOMPARE(top.document.blocks().size(), 1);
    // Blocks too deep make the top-level block around them opaque, as it was stored.
    const QString blocks = QStringLiteral("<p>a</p>") + QStringLiteral("<div>").repeated(250) + QStringLiteral("<p>b</p>") +
                           QStringLiteral("</div>").repeated(250);
    const CodecDecodeResult deep = TiptapHtmlCodec().decode(ids, blocks);
    QVERIFY(deep.issues.isEmpty());
    QCOMPARE(deep.document.blocks().size(), 2);
    QCOMPARE(deep.document.blocks().at(1)->type(), BlockType::opaque);
    QCOMPARE(*deep.html(), blocks);
}

// Elements left open past the nesting bound (a text "<" before each): the document is read from
// its bounded copy, is for reading only and, no written form of it reading back, is kept as it was
// stored. Whether a form reads back is told without parsing it: nested that deep, none can.
void TestHtmlReader::nestingPastTheBoundLeftOpenNeedsNoReadBack() {
    const QString html = QStringLiteral("<<c>u>").repeated(3000) + QLatin1Char('x');
    const quint64 before = HtmlParseWorker::shared().stats().exchanges;
    BlockIdCounter ids;
    const CodecDecodeResult r = TiptapHtmlCodec().decode(ids, html);
    QCOMPARE(HtmlParseWorker::shared().stats().exchanges, before);
    QCOMPARE(r.issues, (QStringList{QStringLiteral("depth:flattened"), QStringLiteral("roundtrip:semantic-difference")}));
    QCOMPARE(r.document.blocks().size(), 1);
    QCOMPARE(r.document.blocks().first()->type(), BlockType::opaque);
    QCOMPARE(*r.html(), html);
}

void TestHtmlReader::gateWebRules_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("issues");
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("h4") << "<h4>x</h4>" << QStringList{"tag:h4"};
    QTest::newRow("font twice") << "<p><font>a</font><font>b</font></p>" << QStringList{"tag:font"};
    QTest::newRow("indented bullet list") << "<ul data-indent=\"1\"><li><p>a</p></li></ul>"
                                          << QStringList{"attribute:ul:data-indent"};
    QTest::newRow("refused link") << "<p><a href=\"\">x</a></p>" << QStringList{"link:unsupported"};
    QTest::newRow("ftp link") << "<p><a href=\"ftp://x\">x</a></p>" << QStringList{"link:unsupported"};
    QTest::newRow("empty style") << "<p><span style=\"\">x</span></p>" << QStringList{"style:unsupported"};
    QTest::newRow("rgba colour") << "<p><span style=\"color: rgba(0, 0, 0, 0.5);\">x</span></p>"
                                 << QStringList{"style:unsupported"};
    QTest::newRow("writer colours") << "<p><span style=\"color: rgb(1, 2, 3);\">x</span><span style=\"color: red\">y</span></p>"
                                    << QStringList();
    QTest::newRow("odd language") << "<pre><code class=\"language-c++\">x</code></pre>" << QStringList{"class:unknown"};
    QTest::newRow("div in task item")
        << "<ul data-type=\"taskList\"><li data-checked=\"false\" data-state=\"pending\" data-type=\"taskItem\"><label><input "
           "type=\"checkbox\"><span></span></label><div><p>a</p></div></li></ul>"
        << QStringList();
    QTest::newRow("top-level div") << "<div><p>a</p></div>" << QStringList{"wrapper:unknown"};
    QTest::newRow("mention without mention id")
        << "<p><span class=\"mention-chip\" data-id=\"a\" data-label=\"A\">x</span></p>"
        << QStringList{"mention:identity-unverified"};
    QTest::newRow("clean checkbox line") << "<p>[x] done</p>" << QStringList();
    QTest::newRow("checkbox line in quote") << "<blockquote><p>[x] done</p></blockquote>"
                                            << QStringList{"legacy:unsupported-structure"};
    QTest::newRow("checkbox line with two spaces") << "<p>[x]  done</p>" << QStringList{"legacy:unsupported-structure"};
    QTest::newRow("checkbox in bold") << "<p><strong>[x] done</strong></p>" << QStringList{"legacy:unsupported-structure"};
    // Read as they are finished with: issues of every paragraph, in order, once each, also where the
    // reading is given up late for the parser's.
    QTest::newRow("paragraphs left open") << "<p><kbd>k</kbd> <p>[x]  done<p><font>f</font><p><kbd>k</kbd>"
                                          << QStringList{"tag:kbd", "legacy:unsupported-structure", "tag:font"};
    QTest::newRow("given up late") << "<h4>x</h4><p><font>f</font></p><?pi?><h4>y</h4><p><kbd>k</kbd></p>"
                                   << QStringList{"tag:h4", "tag:font", "tag:kbd"};
    QTest::newRow("after a reference only the parser decodes")
        << "<h5>a</h5><p>&frac12;</p><div>b</div><h5>c</h5>" << QStringList{"tag:h5", "wrapper:unknown"};
    QTest::newRow("several problems")
        << "<p data-indent=\"9\" id=\"x\">a</p><li data-state=\"odd\">b</li>"
        << QStringList{"indent:unknown", "attribute:p:id", "attribute:li:data-state", "state:unknown"};
}

void TestHtmlReader::gateWebRules() {
    QFETCH(QString, html);
    QFETCH(QStringList, issues);
    BlockIdCounter ids;
    QCOMPARE(inspectTaskContent(html, false, ids), issues);
}

void TestHtmlReader::gateNativeRules() {
    BlockIdCounter ids;
    QCOMPARE(inspectTaskContent("", true, ids), QStringList());
    QCOMPARE(inspectTaskContent("<h4>x</h4><p><font>f</font> y</p>", true, ids), QStringList());
    QCOMPARE(inspectTaskContent("<p data-indent=\"99999999999999999999\">x</p>", true, ids),
             QStringList{"codec:error:FormatError"});
}

QTEST_GUILESS_MAIN(TestHtmlReader)
void TestHtmlReader::writtenFormParsesAsStored_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("readOnly");
    // None of these is closed, so the codec cannot keep a slice of the source and writes the tree.
    QTest::newRow("table in mtext fosters an HTML mglyph") << "<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>" << true;
    QTest::newRow("misnested table in mtext after text") << "<p>a</p><math><mtext><table><mglyph><style><img src=x onerror=alert(1)>" << true;
    QTest::newRow("svg style text") << "<svg><style>&lt;img src=x onerror=alert(1)&gt;</style>" << false;
    QTest::newRow("xlink href") << "<svg><a xlink:href=\"#t\" target=\"_blank\" rel=\"noopener noreferrer nofollow\"><text>t</text></a>" << false;
    QTest::newRow("xml and xmlns attributes") << "<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\" xml:lang=\"en\"><g>" << false;
    QTest::newRow("end tag text in textarea") << "<textarea>&lt;/textarea&gt;&lt;img src=x onerror=alert(1)&gt;" << false;
    QTest::newRow("end tag text in title") << "<title>&lt;/title&gt;&lt;img src=x onerror=alert(1)&gt;" << false;
    QTest::newRow("line feed opening a pre") << "<details><pre>\n\nx</pre>" << false;
    QTest::newRow("void name in svg") << "<svg><col></col><g>x</g>" << false;
}

void TestHtmlReader::writtenFormParsesAsStored() {
    QFETCH(QString, stored);
    QFETCH(bool, readOnly);
    BlockIdCounter ids(1);
    const CodecDecodeResult result = TiptapHtmlCodec().decode(ids, stored);
    QVERIFY(result.html());
    const QString written = *result.html();
    QCOMPARE(gumboTree(written), gumboTree(stored));
    QCOMPARE(!result.issues.isEmpty(), readOnly);
    // What has no faithful written form stays exactly as it was stored.
    if (readOnly)
        QCOMPARE(written, stored);
}

void TestHtmlReader::writtenFormIsNoMoreActive_data() {
    QTest::addColumn<QString>("stored");
    for (const auto &[name, html] : zidurez::testing::hostileStoredHtml())
        QTest::newRow(qPrintable(name)) << html;
    // Past the nesting bound.
    QTest::newRow("text < before tags the bound drops")
        << QStringLiteral("<div>").repeated(300) + QStringLiteral("<<x>/div>").repeated(300) +
               QStringLiteral("<p>after: <<x>img src=x onerror=alert(1)> and <<x>a href=\"javascript:alert(2)\">link<<x>/a></p>");
    QTest::newRow("cdata in math the bound drops, beside tables")
        << QStringLiteral("<div>").repeated(220) + QStringLiteral("<math><mi><![CDATA[<p>]]><table>").repeated(60) +
               QStringLiteral("<img src=x onerror=alert(1)>");
    // Found by the fuzz targets.
    QTest::newRow("inline element that closes the paragraph it is written in") << "b<a onclick=alert(1)><xmp>";
    QTest::newRow("table closing a paragraph, read without a doctype") << "<p><s onclick=alert(1)><table>o";
    QTest::newRow("attribute names glued after a repeated one") << "<p>a <a href=\"https://x\" on on error=alert(1)>y<b>z</a></p>";
    QTest::newRow("link leaving formatting for the parser to reopen")
        << "<p><a hrm=x>link</.a> <i onclick=y/<isindex>?<span>k</a> <i>@<p>nC<h2>S</h2>/p>";
}

// Read as a browser reads the stored text and the codec's written form of it, the written form
// runs, loads and embeds nothing the stored text did not.
void TestHtmlReader::writtenFormIsNoMoreActive() {
    QFETCH(QString, stored);
    BlockIdCounter ids(1);
    const CodecDecodeResult result = TiptapHtmlCodec().decode(ids, stored);
    QVERIFY(result.html());
    const QString written = *result.html();
    QVERIFY2(moreActive(stored, written).isEmpty(),
             qPrintable(QStringLiteral("%1 => %2: %3").arg(stored, written, moreActive(stored, written).join(u", "))));
    // And what the native editor saves after an edit elsewhere in the document.
    const QString saved = encodeDocument(result.document);
    QVERIFY2(moreActive(stored, saved).isEmpty(), qPrintable(saved));
}

void TestHtmlReader::everyWrittenLinkOpensApart_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("opaque link, named window, opener") << "<p><a id=\"i\" href=\"https://x\" target=\"zidurez-main\" rel=\"opener\">x</a></p>";
    QTest::newRow("relative link refused by the allow-list") << "<p><a href=\"docs/x.html\" target=\"_self\">x</a></p>";
    QTest::newRow("no target, no rel") << "<p>a <a href=\"docs/x.html\">x</a></p>";
    QTest::newRow("strict link") << "<p><a href=\"https://x\" target=\"_top\" rel=\"opener\">x</a></p>";
    QTest::newRow("twice the target") << "<p><a href=\"https://x\" target=\"_blank\" target=\"_top\" data-x=\"1\">x</a></p>";
    QTest::newRow("inside an opaque block") << "<div class=\"c\"><p><a href=\"https://x\" target=\"_parent\">y</a></p></div>";
    QTest::newRow("image map") << "<p><img usemap=\"#m\"><map name=\"m\"><area href=\"https://x\" target=\"_top\"></map></p>";
    QTest::newRow("svg link") << "<svg><a href=\"https://x\" target=\"_top\"><text>t</text></a></svg>";
    QTest::newRow("svg xlink") << "<svg><a xlink:href=\"https://x\" rel=\"opener\"><text>t</text></a></svg>";
}

// Whatever target or rel a stored link had, opaque or not, it is written to open apart, and the
// document still opens for editing.
void TestHtmlReader::everyWrittenLinkOpensApart() {
    QFETCH(QString, stored);
    BlockIdCounter ids(1);
    const CodecDecodeResult result = TiptapHtmlCodec().decode(ids, stored);
    QVERIFY(result.html());
    QCOMPARE(result.issues, QStringList());
    const QString written = *result.html();
    int links = 0;
    QStringList wrong;
    forEachElement(written, [&](const QString &tag, const HAttrs &attrs) {
        if (tag != QLatin1String("a") && tag != QLatin1String("area"))
            return;
        ++links;
        QStringList targets, rels;
        for (const auto &[name, value] : attrs) {
            if (name == QLatin1String("target")) targets << value;
            if (name == QLatin1String("rel")) rels << value;
        }
        if (targets != QStringList{"_blank"} || rels != QStringList{"noopener noreferrer nofollow"})
            wrong << targets.join(u'|') + u'/' + rels.join(u'|');
    });
    QCOMPARE(links, 1);
    QVERIFY2(wrong.isEmpty(), qPrintable(written));
    // Written twice, it stays as it is.
    BlockIdCounter again(1);
    QCOMPARE(TiptapHtmlCodec().decode(again, written).html(), std::optional<QString>(written));
}

// A task item's content stands a level further down in its written form than in the compact form
// others write. Nested lists of such items within the nesting bound can so be written past it:
// where the written form is one the HTML5 parser reads (a table cell keeps an attribute named
// "x<"), read back it would be flattened and read-only, even where its content reads alike. Such
// a written form does not read back, and the document is not decoded as one to save. Found by the
// fuzz target of the codec.
void TestHtmlReader::writtenPastTheBoundDoesNotReadBack_data() {
    QTest::addColumn<int>("levels");
    QTest::addColumn<QStringList>("issues");
    // In a header cell, four levels down: each level of items written as a list, its item and the
    // item's content, the deepest paragraph at 3 * levels + 5.
    QTest::newRow("the deepest items written past the bound") << 84 << QStringList{"roundtrip:semantic-difference"};
    QTest::newRow("written within the bound") << 83 << QStringList();
}

void TestHtmlReader::writtenPastTheBoundDoesNotReadBack() {
    QFETCH(int, levels);
    QFETCH(QStringList, issues);
    QString html = QStringLiteral("<table><tbody><tr><th x<>");
    for (int i = 1; i <= levels; ++i)
        html += QStringLiteral("<ul data-type=\"taskList\"><li data-type=\"taskItem\"><p>item %1</p>").arg(i);
    html += QStringLiteral("</li></ul>").repeated(levels) + QStringLiteral("</th></tr></tbody></table>");
    BlockIdCounter ids;
    const TiptapHtmlCodec codec;
    const CodecDecodeResult decoded = codec.decode(ids, html);
    QVERIFY(decoded.html());
    const QStringList again = codec.decode(ids, *decoded.html()).issues;
    QCOMPARE(decoded.issues, issues);
    QCOMPARE(again.contains(QStringLiteral("depth:flattened")), !issues.isEmpty());
}

#include "tst_html_reader.moc"
