#include "app/editor/native/codec/html_arena.h"
#include "app/editor/native/codec/html_nesting.h"
#include "app/editor/native/codec/html_parse_wire.h"
#include "app/editor/native/codec/html_parse_worker.h"
#include "app/editor/native/codec/html_tree.h"
#include "app/editor/native/codec/task_content_gate.h"
#include "app/editor/native/codec/html_writer.h"
#include "app/editor/native/codec/tiptap_html_codec.h"
#include "app/presentation/documents/rich_content.h"
#include "app/presentation/groups/group_documents_strip.h"
#include "active_content.h"
#include "hostile_html.h"
#include "html_shape.h"

#include <QRandomGenerator>
#include <QtTest>

#include <gumbo.h>

#include <algorithm>
#include <cmath>
#include <ctime>

using namespace zidurez;

namespace {

// How many element levels the parser built below `root` (its children are level 1).
int depthBelow(const GumboNode *root) { return zidurez::testing::gumboDepthBelow(root); }

// The ways the application has the parser read stored HTML: a fragment in a body (the codec, the
// reader, the tiles), in a div (the task content gate), a whole document (the documents strip).
const QStringList &parseContexts() {
    static const QStringList contexts{QStringLiteral("body"), QStringLiteral("div"), QString()};
    return contexts;
}

// What the bound alone hands the parser, parsed there with nothing after it to hold the bound (the
// parser's worker reads it as it stands); -1 when the parser cannot read it.
int depthAfterBoundAlone(const QString &html, const QString &context, int maxDepth = kMaxHtmlNesting) {
    const HtmlParseMode mode = context.isEmpty() ? HtmlParseMode::document : HtmlParseMode::fragment;
    const auto tree = StoredHtmlTree::asItStands(boundHtmlNesting(html, maxDepth, mode).html.toUtf8(), context);
    return tree->unreadable() ? -1 : depthBelow(tree->output()->root);
}

// The stored text as a browser reads it in the way `context` names (a fragment in its element, or
// a whole document for none): the judge's reading, null when the parser cannot read it.
std::unique_ptr<StoredHtmlTree> browserTree(const QString &html, const QString &context) {
    return zidurez::testing::browserReading(html, context.isEmpty() ? zidurez::testing::kWholeDocument : context);
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// How many elements deep the parser's tree goes.
int deepestLevel(const HFragment &fragment) {
    int deepest = 0;
    std::vector<std::pair<const HNodes *, int>> pending{{&fragment.nodes, 1}};
    while (!pending.empty()) {
        const auto [nodes, level] = pending.back();
        pending.pop_back();
        for (const auto &node : *nodes) {
            if (node->kind() != HNodeKind::element)
                continue;
            deepest = std::max(deepest, level);
            pending.push_back({&static_cast<const HElement *>(node.get())->nodes, level + 1});
        }
    }
    return deepest;
}

// Every element below `root` but the document's own (html, head, body), as its namespace, name and
// attributes: what the tree holds as markup.
QSet<QString> elementsBelow(const GumboNode *root) {
    static const char *const spaces[] = {"html", "svg", "math"};
    QSet<QString> out;
    zidurez::testing::forEachGumboNode(root, [&](const GumboNode *node) {
        if (node == root || !zidurez::testing::gumboElement(node))
            return;
        const GumboElement &e = node->v.element;
        if (e.tag_namespace == GUMBO_NAMESPACE_HTML && (e.tag == GUMBO_TAG_HTML || e.tag == GUMBO_TAG_HEAD || e.tag == GUMBO_TAG_BODY))
            return;
        QString element = QString::fromLatin1(spaces[e.tag_namespace]) + u':' + zidurez::testing::gumboTagName(e);
        for (unsigned i = 0; i < e.attributes.length; ++i) {
            const auto *a = static_cast<const GumboAttribute *>(e.attributes.data[i]);
            element += u' ' + QString::fromUtf8(a->name) + u'=' + QString::fromUtf8(a->value);
        }
        out.insert(element);
    });
    return out;
}

// The text below `root`, in document order.
QString textBelow(const GumboNode *root) {
    QString out;
    zidurez::testing::forEachGumboNode(root, [&out](const GumboNode *node) {
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA)
            out += QString::fromUtf8(node->v.text.text);
    });
    return out;
}

// How many "<" the text below `root` holds.
qsizetype lessThansBelow(const GumboNode *root) { return textBelow(root).count(u'<'); }

} // namespace
using zidurez::testing::shape;
using zidurez::testing::shapeWithNamespaces;

class TestHtmlTree : public QObject {
    Q_OBJECT
private slots:
    void fastParses_data();
    void fastParses();
    void fastGivesUp_data();
    void fastGivesUp();
    void exactOffsets();
    void fallbackOffsetsAreUtf16();
    void fallbackMatchesFastParser_data();
    void fallbackMatchesFastParser();
    void fastReadsBeyondTheDialectAsTheParser_data();
    void fastReadsBeyondTheDialectAsTheParser();
    void fastAgreesWithTheParserOnShortTexts();
    void fastDropsEndTagsAsTheParserDrops();
    void readAsABrowserReads_data();
    void readAsABrowserReads();
    void accessorsAndSerialisation();
    void deepTreesDoNotRecurse();
    void nestingIsBoundedBeforeTheParser_data();
    void nestingIsBoundedBeforeTheParser();
    void deepStoredHtmlIsReadFlattened();
    void boundHoldsWhateverComesFirst_data();
    void boundHoldsWhateverComesFirst();
    void treeHoldsTheBoundOnGeneratedHtml();
    void cdataNeverStopsTheParser_data();
    void cdataNeverStopsTheParser();
    void textLessThanStaysText_data();
    void textLessThanStaysText();
    void repeatedAttributesKeepTheirNames_data();
    void repeatedAttributesKeepTheirNames();
    void firstFramesetStaysPastTheBound();
    void nothingOpensAfterADroppedTag_data();
    void nothingOpensAfterADroppedTag();
    void judgeReadsTheStoredTextAsTheParserDoes_data();
    void judgeReadsTheStoredTextAsTheParserDoes();
    void namesFoldAsTheTokenizerFolds_data();
    void namesFoldAsTheTokenizerFolds();
    void pastTheCutAnEndTagClosesWhatTheParserCloses_data();
    void pastTheCutAnEndTagClosesWhatTheParserCloses();
    void readingHandsOverWhatItFinished_data();
    void readingHandsOverWhatItFinished();
    void treeTooDeepKeepsItsText();
    void parseRunningLongFallsBackToText();
};

// What a reading handed over, in order, as the shape of its nodes; cleared when it starts again.
struct RecordingSink final : HNodeSink {
    QString taken;
    int takes = 0;
    int restarts = 0;
    void take(const HNodes &nodes) override {
        taken += zidurez::testing::shapeWithNamespaces(nodes);
        ++takes;
    }
    void restart() override {
        taken.clear();
        takes = 0;
        ++restarts;
    }
};

void TestHtmlTree::readingHandsOverWhatItFinished_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("handsOver"); // something went to the sink in the reading that stood
    QTest::addColumn<bool>("restarts");  // a reading that handed over was given up for another
    QTest::newRow("paragraphs") << QStringLiteral("<p>a</p><p>b <b>c</b></p><h2>d</h2>") << true << false;
    QTest::newRow("paragraphs left open") << QStringLiteral("<p><kbd>k</kbd> <p><kbd>k</kbd> <p>x") << true << true;
    QTest::newRow("text and comments between")
        << QStringLiteral("a<p>b</p>c<!--d-->e<p>f</p>g") << true << false;
    QTest::newRow("a reference only the parser decodes")
        << QStringLiteral("<p>a</p><p>&frac12;</p><p>b</p><p>c</p>") << true << false;
    QTest::newRow("given up late") << QStringLiteral("<p>a</p><h4>b</h4><?x?><p>c</p>") << false << true;
    QTest::newRow("svg in a fragment") << QStringLiteral("<svg><b></svg>").repeated(3) << true << true;
    QTest::newRow("nested past the bound")
        << QStringLiteral("<p>a</p>") + QStringLiteral("<div>").repeated(300) + QStringLiteral("x") << true << true;
    // The last node stays with the fragment: nothing follows that could finish with it first.
    QTest::newRow("one element") << QStringLiteral("<p>a</p>") << false << false;
    QTest::newRow("text alone") << QStringLiteral("just text") << false << false;
}

// A reading that hands its finished top-level nodes to a sink gives, with what it keeps, the
// reading that keeps them all; it hands over nothing the reading it settles on does not read.
void TestHtmlTree::readingHandsOverWhatItFinished() {
    QFETCH(QString, html);
    QFETCH(bool, handsOver);
    QFETCH(bool, restarts);
    for (const QString &context : {QStringLiteral("body"), QStringLiteral("div")}) {
        const HFragment whole = parseStoredHtml(html, context);
        RecordingSink sink;
        const HFragment rest = parseStoredHtml(html, context, &sink);
        QCOMPARE(sink.taken + shapeWithNamespaces(rest.nodes), shapeWithNamespaces(whole.nodes));
        QCOMPARE(rest.flattened, whole.flattened);
        QCOMPARE(rest.unreadable, whole.unreadable);
        QCOMPARE(sink.takes > 0, handsOver);
        QCOMPARE(sink.restarts > 0, restarts);
    }
}

void TestHtmlTree::fastParses_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("shape");
    QTest::newRow("less-than and space") << "<p>a < b</p>" << "p(\"a < b\")";
    QTest::newRow("less-than at end") << "a <" << "\"a <\"";
    QTest::newRow("named reference") << "&copy;&ntilde;" << QString::fromUtf8("\"\xC2\xA9\xC3\xB1\"");
    QTest::newRow("numeric references") << "&#x41;&#65;&#X1F600;" << QString::fromUtf8("\"AA\xF0\x9F\x98\x80\"");
    QTest::newRow("ampersand and space") << "a & b" << "\"a & b\"";
    QTest::newRow("br forms") << "a<br>b<br/>c<BR >" << "\"a\"br()\"b\"br()\"c\"br()";
    QTest::newRow("input attributes") << "<label><input type=checkbox checked></label>"
                                      << "label(input type=checkbox checked=())";
    QTest::newRow("repeated attribute") << "<p class=\"a\" CLASS='b'>x</p>" << "p class=a(\"x\")";
    QTest::newRow("attribute reference") << "<a href=\"?a=1&amp;b=2\">x</a>" << "a href=?a=1&b=2(\"x\")";
    QTest::newRow("comment") << "<!--x-->" << "!x";
    QTest::newRow("element of no special name") << "<x>a<Y>b</y></X>" << "x(\"a\"y(\"b\"))";
    QTest::newRow("empty svg and math") << "<p><svg></svg><math/></p>" << "p(svg()math())";
    QTest::newRow("capitals") << "<P>x</P>" << "p(\"x\")";
    QTest::newRow("cr between attributes") << "<p\rclass=\"a\">x</p>" << "p class=a(\"x\")";
    QTest::newRow("table") << "<table><colgroup><col></colgroup><tbody>\n<tr><td>x</td></tr></tbody></table>"
                           << "table(colgroup(col())tbody(\"\n\"tr(td(\"x\"))))";
}

void TestHtmlTree::fastParses() {
    QFETCH(QString, html);
    QFETCH(QString, shape);
    const auto fragment = parseFastHtml(html);
    QVERIFY(fragment);
    QCOMPARE(::shape(fragment->nodes), shape);
}

void TestHtmlTree::fastGivesUp_data() {
    QTest::addColumn<QString>("html");
    QTest::newRow("carriage return in value") << "<p class=\"a\rb\">x</p>";
    QTest::newRow("unknown reference in value") << "<a href=\"?a&frac12;\">x</a>";
    QTest::newRow("only nul in text") << QString("<p>") + QChar(0) + "</p>";
    QTest::newRow("nul in a comment") << QString("<p>a</p><!--x") + QChar(0) + "y-->";
    QTest::newRow("pre and carriage return") << "<pre>\r\nx</pre>";
    QTest::newRow("unclosed p") << "<p>x";
    QTest::newRow("self-closing p") << "<p/>";
    QTest::newRow("end tag of br") << "</br>";
    QTest::newRow("p in p") << "<p><p></p></p>";
    QTest::newRow("div in p") << "<p><div></div></p>";
    QTest::newRow("li in li") << "<ul><li><li></li></li></ul>";
    QTest::newRow("a in a") << "<a><a></a></a>";
    QTest::newRow("tr in table") << "<table><tr><td></td></tr></table>";
    QTest::newRow("text in tr") << "<table><tbody><tr>x</tr></tbody></table>";
    QTest::newRow("pre and line feed") << "<pre>\nx</pre>";
    QTest::newRow("doctype") << "<!DOCTYPE html>";
    QTest::newRow("font") << "<font>x</font>";
    QTest::newRow("misnested") << "<b><i>x</b></i>";
    QTest::newRow("tag name with hyphen") << "<br-x>";
    QTest::newRow("bad comment") << "<!--->";
    QTest::newRow("question mark") << "<?x?>";
    QTest::newRow("td outside table") << "<td>x</td>";
    QTest::newRow("heading in heading") << "<h1><h2></h2></h1>";
    QTest::newRow("name with rules of its own") << "<search>x</search>";
    QTest::newRow("svg end tag with a space") << "<svg></svg >";
    // Foreign content and raw text, which a browser reads by rules of their own, never take the
    // fast path.
    for (const auto &[name, html] : zidurez::testing::hostileStoredHtml())
        QTest::newRow(qPrintable(name)) << html;
}

void TestHtmlTree::fastGivesUp() {
    QFETCH(QString, html);
    QVERIFY(!parseFastHtml(html));
}

void TestHtmlTree::exactOffsets() {
    const QString html = QString::fromUtf8("<p>\xF0\x9F\x98\x80<b>x</b></p><hr><!--c-->");
    const auto f = parseFastHtml(html);
    QVERIFY(f);
    const auto *p = static_cast<const HElement *>(f->nodes[0].get());
    QVERIFY(p->exact);
    QCOMPARE(html.mid(p->start, p->end - p->start), QString::fromUtf8("<p>\xF0\x9F\x98\x80<b>x</b></p>"));
    const auto *b = p->children().first();
    QCOMPARE(html.mid(b->start, b->end - b->start), QStringLiteral("<b>x</b>"));
    const auto *hr = static_cast<const HElement *>(f->nodes[1].get());
    QCOMPARE(html.mid(hr->start, hr->end - hr->start), QStringLiteral("<hr>"));
    const auto *c = static_cast<const HComment *>(f->nodes[2].get());
    QCOMPARE(html.mid(c->start, c->end - c->start), QStringLiteral("<!--c-->"));
}

void TestHtmlTree::fallbackOffsetsAreUtf16() {
    const QString html = QString::fromUtf8("<p>\xC3\xA9\xF0\x9F\x98\x80<font>x</font><br></p><p>y<!--\xE2\x82\xAC-->");
    const HFragment f = parseStandardHtml(html, true);
    QCOMPARE(f.nodes.size(), size_t(2));
    const auto *p = static_cast<const HElement *>(f.nodes[0].get());
    QVERIFY(!p->exact);
    QCOMPARE(html.mid(p->start, p->end - p->start), QString::fromUtf8("<p>\xC3\xA9\xF0\x9F\x98\x80<font>x</font><br></p>"));
    const auto *font = p->children().at(0);
    QCOMPARE(html.mid(font->start, font->end - font->start), QStringLiteral("<font>x</font>"));
    const auto *br = p->children().at(1);
    QCOMPARE(html.mid(br->start, br->end - br->start), QStringLiteral("<br>"));
    // The second paragraph has no end tag but children: its end is unknown.
    const auto *second = static_cast<const HElement *>(f.nodes[1].get());
    QCOMPARE(second->start, -1);
    QCOMPARE(second->end, -1);
    const auto *comment = static_cast<const HComment *>(second->nodes[1].get());
    QCOMPARE(html.mid(comment->start, comment->end - comment->start), QString::fromUtf8("<!--\xE2\x82\xAC-->"));
    // Without spans nothing is known.
    const HFragment plain = parseStandardHtml(html, false);
    QCOMPARE(static_cast<const HElement *>(plain.nodes[0].get())->start, -1);
}

void TestHtmlTree::fallbackMatchesFastParser_data() {
    QTest::addColumn<QString>("html");
    QTest::newRow("writer output")
        << "<h1>T</h1><p data-indent=\"2\">a <strong>b<em>c</em></strong> &amp; &lt;</p><ul data-type=\"taskList\"><li "
           "data-checked=\"true\" data-state=\"completed\" data-type=\"taskItem\"><label><input type=\"checkbox\" "
           "checked=\"checked\"><span></span></label><div><p>x</p></div></li></ul><table style=\"width: 0px;\"><colgroup>"
           "<col style=\"width: 30px;\"></colgroup><tbody><tr><td colspan=\"1\" rowspan=\"1\"><p>c</p></td></tr></tbody>"
           "</table><pre><code class=\"language-js\">a\nb</code></pre><!--k--><hr>";
    QTest::newRow("whitespace between blocks") << "<p>a</p>\n  <p>b</p>\n<ul>\n  <li>x</li>\n</ul>";
    QTest::newRow("references") << "<p title=\"&quot;q&quot;\">&nbsp;&euro;&#x263A;</p>";
    // Text the fast parser leaves to the HTML5 parser run by run: the tree is still the same.
    QTest::newRow("reference 0") << "&#0;";
    QTest::newRow("reference 128") << "<p>&#128;</p>";
    QTest::newRow("reference 13") << "&#13;";
    QTest::newRow("eight digits") << "&#00000065;";
    QTest::newRow("amp without semicolon") << "a &amp b";
    QTest::newRow("unknown name") << "Q&A;";
    QTest::newRow("letters without semicolon") << "<p>Q&A</p>";
    QTest::newRow("legacy reference") << "<p>&frac12 &fracxyz; &notin &notit;</p>";
    QTest::newRow("carriage returns") << "<h2>a</h2>\r\n<p>b\rc\r\nd</p>\r";
    QTest::newRow("carriage return in table structure") << "<table>\r\n<tbody><tr><td>x</td></tr></tbody></table>";
    QTest::newRow("nul") << QString("a") + QChar(0) + "b";
    QTest::newRow("runs among elements")
        << QString::fromUtf8("<ul><li><p>x&frac12;<b>y&zz;</b>\r\n</p></li></ul><p>\xC3\xB1&nbsp;&hellip;</p>");
}

void TestHtmlTree::fallbackMatchesFastParser() {
    QFETCH(QString, html);
    const auto fast = parseFastHtml(html);
    QVERIFY(fast);
    QCOMPARE(shape(parseStandardHtml(html, true, QStringLiteral("body"), FastPath::never).nodes), shape(fast->nodes));
    // And as a browser reads the text as its page's body.
    QCOMPARE(shape(parseHtmlAsBrowser(html, true, {}, FastPath::never).nodes), shape(fast->nodes));
}

// Beyond the writer's dialect the fast parser reads what the HTML5 parser reads by simple rules
// (elements of no special name, SVG and MathML without HTML inside, text areas, a "<" that starts no
// tag, paragraphs closed by the next block, elements left open at the end, inside open elements) as
// that parser reads it, as a document and as a fragment, and gives up on the rest.
void TestHtmlTree::fastReadsBeyondTheDialectAsTheParser_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("context");
    QTest::addColumn<bool>("fast");
    // Read in the fast parser as a fragment too (where that differs from a document).
    QTest::addColumn<bool>("asFragment");
    QTest::newRow("unknown elements") << "<x></x><y>a<z>b</z></y><p>a <X>b</X> c</p>" << QStringList() << true << true;
    QTest::newRow("unknown in a list item") << "<ul><li><x>a</x><li>" << QStringList() << false << false;
    QTest::newRow("empty svg and math") << "<svg></svg><math></math><SVG/><p>a<svg></svg>b</p>" << QStringList() << true << true;
    QTest::newRow("svg content") << "<svg viewbox=\"0 0 1 1\"><g><clippath><path d=x/></clippath>t</g></svg>"
                                 << QStringList() << true << true;
    QTest::newRow("math content") << "<math definitionurl=u><mrow><msup/></mrow></math>" << QStringList() << true << true;
    QTest::newRow("svg script and style") << "<svg><style>a{}</style><script>s()</script><text>b</text></svg>c"
                                          << QStringList() << true << true;
    QTest::newRow("svg left for formatting") << "<svg><b></svg><svg><b></svg>x" << QStringList() << true << true;
    QTest::newRow("end tag closing an outer svg element") << "<svg><g><rect></g>a</svg>b" << QStringList() << true << true;
    QTest::newRow("svg end tag in html") << "<b>a</svg>b</b>" << QStringList() << true << true;
    QTest::newRow("text area") << "<p>a<textarea>\n</p>&amp;<b></textarea>b</p>" << QStringList() << true << true;
    QTest::newRow("svg left for a paragraph, text areas")
        << QStringLiteral("<svg><p>") + QStringLiteral("<div><textarea></div></textarea>").repeated(3) + "x"
        << QStringList() << true << true;
    // A text area's end tag reaching HTML content closes nothing there, however it stands.
    QTest::newRow("text areas nested, after svg left for a paragraph")
        << "<svg><p><div><div><textarea></div></textarea></div></textarea></textarea>x" << QStringList() << true << true;
    QTest::newRow("text area left open after svg left for a paragraph") << "<svg><p><div><textarea></div>a<textarea>b"
                                                                       << QStringList() << false << true;
    QTest::newRow("text areas with attributes and text")
        << "<svg><p>a<div class=d>b<textarea rows=2>c&amp;</div>d</TEXTAREA>e</textarea>f" << QStringList() << true
        << true;
    QTest::newRow("text area end tag below formatting") << "<b><svg><g></textarea>x</g></svg>y</b>" << QStringList()
                                                        << true << true;
    QTest::newRow("end tags of other names from svg") << "<div><svg></label></SPAN></time>x</svg></div>" << QStringList()
                                                      << true << true;
    QTest::newRow("text area end tag from svg in a list item") << "<svg></textarea>x" << QStringList{"ul", "li"} << true
                                                               << true;
    QTest::newRow("text less-than first") << "<<c>u><<c>u>x" << QStringList() << true << true;
    QTest::newRow("less-than at the very end") << "a<" << QStringList() << true << true;
    QTest::newRow("paragraphs left open") << "<p><kbd>k</kbd> <p>b<hr><p>c<ul><li>d</li></ul><p>e<h2>f</h2>"
                                          << QStringList() << true << true;
    QTest::newRow("open at the end") << "<div><p>a<x>b" << QStringList() << true << true;
    QTest::newRow("inside a paragraph of a list item") << "a <x>b</x> <svg></svg>" << QStringList{"ul", "li", "p"}
                                                       << true << true;
    QTest::newRow("inside a cell") << "<p>a<p>b" << QStringList{"table", "tbody", "tr", "td"} << true << true;
    // Left to the HTML5 parser.
    QTest::newRow("paragraph closed from inside formatting") << "<p><b>x<p>y" << QStringList() << false << false;
    QTest::newRow("table in a paragraph") << "<p>a<table></table>" << QStringList() << false << false;
    QTest::newRow("svg end tag with a space") << "<svg></svg >b" << QStringList() << false << false;
    QTest::newRow("html inside svg title") << "<svg><title><p>x</p></title></svg>" << QStringList() << false << false;
    QTest::newRow("xlink attribute") << "<svg><a xlink:href=x></a></svg>" << QStringList() << false << false;
    QTest::newRow("end tag of html from svg") << "<div><svg><g></div>" << QStringList() << false << false;
    QTest::newRow("end tag from svg closing an html element") << "<span><svg></span>x" << QStringList() << false << false;
    QTest::newRow("end tag from svg of an unknown name") << "<svg><p></x>y" << QStringList() << false << false;
    QTest::newRow("text area never closed") << "<textarea></p>x" << QStringList() << false << false;
    QTest::newRow("text area end tag with a space") << "<textarea>a</textarea >" << QStringList() << false << false;
    QTest::newRow("a name with rules of its own") << "<search>x</search><image>" << QStringList() << false << false;
    QTest::newRow("closes its context") << "x</p>y" << QStringList{"p"} << false << true;
    QTest::newRow("a paragraph in a context paragraph") << "a<p>b" << QStringList{"p"} << false << true;
    QTest::newRow("bogus comment") << "<?x>" << QStringList() << false << false;
    QTest::newRow("style after leaving svg") << "<svg><p><style></p><img src=x onerror=alert(1)>" << QStringList() << false << true;
}

void TestHtmlTree::fastReadsBeyondTheDialectAsTheParser() {
    QFETCH(QString, html);
    QFETCH(QStringList, context);
    QFETCH(bool, fast);
    QFETCH(bool, asFragment);
    const auto read = parseFastHtmlWithImpliedEnds(html, kMaxHtmlNesting, true, context);
    QCOMPARE(read.has_value(), fast);
    const QString expected =
        shapeWithNamespaces(parseStandardHtml(html, false, QStringLiteral("body"), FastPath::never).nodes);
    if (context.isEmpty()) {
        const auto fragment = parseFastHtmlWithImpliedEnds(html, kMaxHtmlNesting, false);
        QCOMPARE(fragment.has_value(), asFragment);
        if (fragment) {
            QCOMPARE(shapeWithNamespaces(fragment->nodes), expected);
            // Read as a fragment, in every way the application reads it so, the text never goes to
            // the worker.
            const quint64 exchanges = HtmlParseWorker::shared().stats().exchanges;
            QCOMPARE(shapeWithNamespaces(parseStandardHtml(html, true).nodes), expected);
            QCOMPARE(shapeWithNamespaces(parseStoredHtml(html, QStringLiteral("div")).nodes), expected);
            QCOMPARE(HtmlParseWorker::shared().stats().exchanges, exchanges);
        }
    }
    if (!fast || (context.isEmpty() && !asFragment))
        return;
    const HFragment parsed = parseHtmlAsBrowser(html, true, context, FastPath::never);
    QCOMPARE(shapeWithNamespaces(read->nodes), shapeWithNamespaces(parsed.nodes));
    // The strip's preview: the text of the parser's reading of the whole document.
    const StoredHtmlTree asDocument(html, QString());
    const std::string bodyText = parsewire::bodyText(asDocument.output());
    const QString preview = QString::fromUtf8(bodyText.data(), qsizetype(bodyText.size())).simplified();
    const quint64 exchanges = HtmlParseWorker::shared().stats().exchanges;
    // Read so, in every way the application reads it, the text never goes to the worker.
    QCOMPARE(shapeWithNamespaces(parseHtmlAsBrowser(html, true, context).nodes), shapeWithNamespaces(parsed.nodes));
    if (context.isEmpty())
        QCOMPARE(documentPreview(html), preview);
    QCOMPARE(HtmlParseWorker::shared().stats().exchanges, exchanges);
}

// Every text of up to three of these pieces, and a fixed sample of longer ones, that the fast
// parser reads, it reads as the HTML5 parser does, as a document and as a fragment.
void TestHtmlTree::fastAgreesWithTheParserOnShortTexts() {
    const QStringList pieces = {"<svg>", "</svg>", "<math>", "<b>", "</b>", "<p>", "</p>", "<div>", "</div>",
                                "<x>", "</x>", "<textarea>", "</textarea>", "<g/>", "</g>", "<hr>", "<font color=x>",
                                "t", "<"};
    QStringList texts;
    for (qsizetype n = 0; n < pieces.size() * pieces.size() * pieces.size(); ++n) {
        QString html;
        for (qsizetype rest = n, k = 0; k < 3; ++k, rest /= pieces.size())
            html += pieces[rest % pieces.size()];
        texts << html;
    }
    QRandomGenerator random(110);
    for (int n = 0; n < 6000; ++n) {
        QString html;
        for (int k = 0, length = 4 + int(random.bounded(4)); k < length; ++k)
            html += pieces[random.bounded(int(pieces.size()))];
        texts << html;
    }
    int read = 0;
    for (const QString &html : texts) {
        for (const bool document : {true, false}) {
            const auto fast = parseFastHtmlWithImpliedEnds(html, kMaxHtmlNesting, document);
            if (!fast)
                continue;
            ++read;
            const HFragment parsed = document ? parseHtmlAsBrowser(html, false, {}, FastPath::never)
                                              : parseStandardHtml(html, false, QStringLiteral("body"), FastPath::never);
            QVERIFY2(shapeWithNamespaces(fast->nodes) == shapeWithNamespaces(parsed.nodes),
                     qPrintable(QStringLiteral("%1 (%2): %3 against %4")
                                    .arg(html, document ? "document" : "fragment", shapeWithNamespaces(fast->nodes),
                                         shapeWithNamespaces(parsed.nodes))));
        }
    }
    QVERIFY(read > 0);
}

// End tags that meet HTML content where nothing of their name is open below an element that stops
// the search, after every pair of openers, read as a document and as a fragment: whatever the fast
// parser reads, it reads as the HTML5 parser does; it reads the plain cases.
void TestHtmlTree::fastDropsEndTagsAsTheParserDrops() {
    const QStringList openers = {"<svg>", "<math>", "<svg><g>", "<p>", "<div>", "<b>", "<span>", "<label>", "<x>",
                                 "<ul><li>", "<table><tr><td>", "<main>", "<section>", "<textarea>"};
    const QStringList ends = {"</textarea>", "</TextArea>", "</span>", "</label>", "</sub>", "</sup>", "</mark>",
                              "</kbd>", "</abbr>", "</cite>", "</q>", "</time>", "</x>", "</main>", "</b>", "</p>"};
    int read = 0;
    for (const QString &outer : openers)
        for (const QString &inner : openers)
            for (const QString &end : ends) {
                const QString html = outer + inner + end + "t" + end;
                for (const bool document : {true, false}) {
                    const auto fast = parseFastHtmlWithImpliedEnds(html, kMaxHtmlNesting, document);
                    if (!fast)
                        continue;
                    ++read;
                    const HFragment parsed = document ? parseHtmlAsBrowser(html, false, {}, FastPath::never)
                                                      : parseStandardHtml(html, false, QStringLiteral("body"), FastPath::never);
                    QVERIFY2(shapeWithNamespaces(fast->nodes) == shapeWithNamespaces(parsed.nodes),
                             qPrintable(QStringLiteral("%1 (%2): %3 against %4")
                                            .arg(html, document ? "document" : "fragment", shapeWithNamespaces(fast->nodes),
                                                 shapeWithNamespaces(parsed.nodes))));
                }
            }
    for (const QString &html : {"<svg><p></textarea>x", "<div><svg></span>x", "<b><svg><g></TIME>x"})
        for (const bool document : {true, false})
            QVERIFY2(parseFastHtmlWithImpliedEnds(html, kMaxHtmlNesting, document), qPrintable(html));
    QVERIFY(read > 0);
    // An element kept as its source elsewhere must read there as here: one holding a dropped end
    // tag is not its exact source (inside a span, that "</span>" would close the span).
    const auto held = parseFastHtmlWithImpliedEnds("<div><x>a</span>b</x></div><x>c</x>", kMaxHtmlNesting, true);
    QVERIFY(held);
    QCOMPARE(held->nodes.size(), size_t(2));
    const auto *div = static_cast<const HElement *>(held->nodes[0].get());
    QVERIFY(!div->exact);
    QVERIFY(!static_cast<const HElement *>(div->nodes[0].get())->exact);
    QVERIFY(static_cast<const HElement *>(held->nodes[1].get())->exact);
}

void TestHtmlTree::readAsABrowserReads_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("context");
    QTest::addColumn<QString>("shape");
    QTest::newRow("html start tag leaves svg") << "<svg><p><style></p><img>" << QStringList() << "svg()p(style(\"</p><img>\"))";
    QTest::newRow("and math") << "<math><b>x" << QStringList() << "math()b(\"x\")";
    QTest::newRow("svg title takes html") << "<svg><title><p>x</p></title></svg>" << QStringList() << "svg(title(p(\"x\")))";
    QTest::newRow("frameset at the start") << "<frameset><p>x</p>" << QStringList() << "p(\"x\")";
    QTest::newRow("comments after the body and the document")
        << "<p>a</p></body><!--b--></html><!--c-->" << QStringList() << "p(\"a\")!b!c";
    QTest::newRow("body tag") << "<body class=x><p>a</p>" << QStringList() << "p(\"a\")";
    QTest::newRow("inside a cell") << "<svg><p>x" << QStringList{"table", "tbody", "tr", "td"} << "svg()p(\"x\")";
    // What closes the open elements or leaves them did not read back in place.
    QTest::newRow("closes its context") << "x</p>y" << QStringList{"p"} << "";
    QTest::newRow("fostered out of a table") << "x" << QStringList{"table", "tbody"} << "";
}

void TestHtmlTree::readAsABrowserReads() {
    QFETCH(QString, html);
    QFETCH(QStringList, context);
    QFETCH(QString, shape);
    QCOMPARE(zidurez::testing::shape(parseHtmlAsBrowser(html, true, context).nodes), shape);
}

void TestHtmlTree::accessorsAndSerialisation() {
    const auto f = parseFastHtml(QString::fromUtf8(
        "<div class=\" mention-chip  x\" title=\"a&quot;b\">a\xC2\xA0<b>&lt;b&gt;</b><table><colgroup><col width=\"5\">"
        "</colgroup></table></div>"));
    QVERIFY(f);
    const auto *div = static_cast<const HElement *>(f->nodes[0].get());
    QCOMPARE(div->classes(), QStringList({"mention-chip", "x"}));
    QVERIFY(div->hasClass("mention-chip"));
    QVERIFY(!div->hasClass("mention"));
    QCOMPARE(div->attr("title"), std::optional<QString>("a\"b"));
    QCOMPARE(div->textContent(), QString::fromUtf8("a\xC2\xA0<b>"));
    QCOMPARE(div->colgroupCols().size(), 1);
    QCOMPARE(div->outerHtml(),
             QStringLiteral("<div class=\" mention-chip  x\" title=\"a&quot;b\">a&nbsp;<b>&lt;b&gt;</b><table><colgroup>"
                            "<col width=\"5\"></colgroup></table></div>"));
}

void TestHtmlTree::deepTreesDoNotRecurse() {
    const int depth = 100000;
    QString html;
    for (int i = 0; i < depth; ++i)
        html += "<span>";
    html += "x";
    for (int i = 0; i < depth; ++i)
        html += "</span>";
    auto f = parseFastHtml(html);
    QVERIFY(f);
    const auto *outer = static_cast<const HElement *>(f->nodes[0].get());
    QCOMPARE(outer->textContent(), QStringLiteral("x"));
    QCOMPARE(outer->outerHtml(), html);
}

void TestHtmlTree::nestingIsBoundedBeforeTheParser_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("bounded"); // empty: unchanged
    QTest::newRow("deeper elements lose their tags") << "<div><div><div>x</div></div></div>" << "<div><div> x </div></div>";
    QTest::newRow("inline tags leave no space") << "<p><b><i>x</i>y</b></p>" << "<p><b>xy</b></p>";
    QTest::newRow("a quoted > is no tag end") << "<div title=\"a>b\"><div><div>x</div></div></div>"
                                             << "<div title=\"a>b\"><div> x </div></div>";
    QTest::newRow("comments hold no tags") << "<div><!-- <div><div> --><div>x</div></div>" << "";
    QTest::newRow("script text is no markup") << "<div><script>'<div><div><div>'</script><div>x</div></div>" << "";
    QTest::newRow("a deeper script goes whole") << "<div><div><script>a<b</script>x</div></div>" << "<div><div>x</div></div>";
    QTest::newRow("a deeper text area keeps its text") << "<div><div><textarea>t<u></textarea></div></div>"
                                                       << "<div><div>t&lt;u></div></div>";
    QTest::newRow("paragraphs close each other") << "<div><p>a<p>b<p>c<p>d</div>" << "";
    QTest::newRow("empty elements are a level of their own") << "<div><br><img src=x><hr/>y<div><br>z</div></div>"
                                                             << "<div><br><img src=x><hr/>y<div>z</div></div>";
    QTest::newRow("stray end tags") << "</p></div><div></span><div>x</div></div>" << "";
    QTest::newRow("a lone < is text") << "<div>a < b <div>c<3 <div>x</div></div></div>" << "<div>a < b <div>c<3  x </div></div>";
}

void TestHtmlTree::nestingIsBoundedBeforeTheParser() {
    QFETCH(QString, html);
    QFETCH(QString, bounded);
    const BoundedHtml out = boundHtmlNesting(html, 2);
    QCOMPARE(out.flattened, !bounded.isEmpty());
    QCOMPARE(out.html, bounded.isEmpty() ? html : bounded);
}

// Twenty thousand nested elements took the HTML5 parser seconds and gigabytes; past 256 levels
// the markup goes before it parses, the text stays, and the codec tells the copy is lossy.
void TestHtmlTree::deepStoredHtmlIsReadFlattened() {
    const int depth = 2000;
    QString html;
    for (int i = 0; i < depth; ++i)
        html += QStringLiteral("<div>w%1 ").arg(i);
    html += QStringLiteral("<script>hidden()</script><b>end</b>");
    for (int i = 0; i < depth; ++i)
        html += QStringLiteral("</div>");
    html += QStringLiteral("<p>after</p>");

    BlockIdCounter ids;
    QVERIFY(TiptapHtmlCodec().decode(ids, html).issues.contains(QStringLiteral("depth:flattened")));

    const HFragment fragment = parseStandardHtml(html, true);
    QVERIFY(fragment.flattened);
    QString text;
    const int deepest = deepestLevel(fragment);
    QVERIFY2(deepest <= kMaxHtmlNesting, qPrintable(QString::number(deepest)));
    for (const auto &node : fragment.nodes)
        text += node->kind() == HNodeKind::element ? static_cast<const HElement *>(node.get())->textContent()
                : node->kind() == HNodeKind::text  ? static_cast<const HText *>(node.get())->text
                                                   : QString();
    QVERIFY(text.contains(QStringLiteral("w0 w1 ")));
    QVERIFY(text.contains(QStringLiteral("w1999 ")));
    QVERIFY(text.contains(QStringLiteral("end")));
    QVERIFY(text.contains(QStringLiteral("after")));
    QVERIFY(!text.contains(QStringLiteral("hidden")));
}

// Whatever stands in front or is repeated, the parser never builds more than the bound: the scan
// reads comments, SVG and MathML, ruby, tables, scripts and misnested end tags as the parser does.
void TestHtmlTree::boundHoldsWhateverComesFirst_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("unit"); // repeated ten thousand times, then the text
    const QString div = QStringLiteral("<div>");
    QTest::newRow("empty comment") << "<!-->" << div;
    QTest::newRow("comment of one dash") << "<!--->" << div;
    QTest::newRow("comment ended by --!>") << "<!-- x --!>" << div;
    QTest::newRow("svg title holds markup") << "<svg><title>" << div;
    QTest::newRow("svg style holds markup") << "<svg><style>" << div;
    QTest::newRow("rt outside a ruby") << "" << "<rt>";
    QTest::newRow("rp outside a ruby") << "" << "<rp>";
    QTest::newRow("rb outside a ruby") << "" << "<rb>";
    QTest::newRow("cells in svg") << "<svg>" << "<td>";
    QTest::newRow("self-closing html") << "" << "<div/>";
    QTest::newRow("bogus end tag") << "" << "<div></ </div>";
    QTest::newRow("escaped script") << "" << "<div><script><!--<script></script></div>--></script>";
    QTest::newRow("end tag past a cell") << "" << "<div><table><td></div>";
    QTest::newRow("formatting end past a block") << "" << "<b><div></b>";
    QTest::newRow("implied table parts") << "" << "<table><td>";
    // End tags in SVG and MathML match the start tag's name against the end tag's whole text.
    QTest::newRow("svg end tag with a space") << "" << "<svg></svg >";
    QTest::newRow("svg end tag with a slash") << "<svg>" << "<g></g/>";
    QTest::newRow("svg end tag with a tab") << "<svg>" << "<g></g\t>";
    QTest::newRow("svg end tag with an attribute") << "<svg>" << "<g></g x>";
    QTest::newRow("math end tag with an attribute") << "" << "<math></math x>";
    QTest::newRow("noscript ends only past ordinary elements") << "" << "<noscript><div></noscript>";
    QTest::newRow("template holding body content") << "<template>" << "<sub><th>";
    QTest::newRow("first of two encodings") << "<math><annotation-xml encoding=\"x\" encoding=\"text/html\"><style>"
                                            << div;
    QTest::newRow("encoding with a reference")
        << "<math><annotation-xml encoding=\"text&#47;html\">" << "<div><style></div></style>";
    QTest::newRow("svg left for formatting") << "" << "<svg><b></svg>";
    QTest::newRow("svg left for a paragraph") << "<svg><p>" << "<div><textarea></div></textarea>";
    QTest::newRow("unknown end tag closes another unknown element") << "" << "<clippath><tt><circle></clippath>";
    QTest::newRow("math image and figure") << "" << "<math></small><image></math x><figure>";
}

// In every way the application parses, the bound alone holds: these are rules it knows.
void TestHtmlTree::boundHoldsWhateverComesFirst() {
    QFETCH(QString, prefix);
    QFETCH(QString, unit);
    const QString html = prefix + unit.repeated(10000) + QStringLiteral("x");
    const int deepest = deepestLevel(parseStandardHtml(html, false));
    QVERIFY2(deepest <= kMaxHtmlNesting, qPrintable(QString::number(deepest)));
    for (const QString &context : parseContexts()) {
        const int bound = depthAfterBoundAlone(html, context);
        QVERIFY2(bound >= 0 && bound <= kMaxHtmlNesting, qPrintable(context + QStringLiteral(": ") + QString::number(bound)));
    }
}

// Random openings from the parser's odd corners, then a random unit repeated into hundreds of
// elements: in every way the application parses, the tree stays within the bound, and for some
// of them, repeated into thousands, is built in time linear in the text. The bound is set low
// for the search (what it misses it misses at any depth) so that many documents fit in a few
// seconds. Fixed seed.
void TestHtmlTree::treeHoldsTheBoundOnGeneratedHtml() {
    const QStringList openings{
        QString(), "<svg>", "<math>", "<svg><foreignObject>", "<svg><desc>", "<svg><title>", "<math><mi>",
        "<math><mtext>", "<math><annotation-xml encoding=\"text/html\">",
        "<math><annotation-xml encoding=\"x\" encoding=\"text/html\">",
        "<math><annotation-xml encoding=\"text&#47;html\">", "<math><annotation-xml encoding=\"TEXT/HTML\">",
        "<template>", "<template>", "<template>", "<template><template>", "<table>", "<table><tr>", "<table><caption>", "<table><b>", "<select>",
        "<frameset>", "<noscript>", "<!-->", "<!--->", "<!-- a --!>", "<?x>", "<!x>", "</>", "<b><i>", "<p>",
        "<ul><li>", "<svg><p>", "<svg><b>", "<textarea>a</textarea>", "<style>a</style>", "<xmp></xmp>",
        "<script><!--<script></script>--></script>", "<head>", "<body>", "<html>", "<a><p>", "<nobr>", "<object>"};
    const QStringList elements{"svg", "svg", "math", "math", "g", "mi", "div", "p", "b", "tt", "sub", "span", "noscript",
                               "clippath", "circle", "template", "table", "td", "th", "tr", "li", "select",
                               "option", "a", "font", "object", "figure", "foreignObject", "annotation-xml"};
    const QStringList attributes{QString(), QString(), QString(), " x", " color=x", " encoding=\"text/html\""};
    const QStringList inner{"<div>", "<b>", "<tt>", "<p>", "<th>", "<td>", "<tr>", "<image>", "<circle>",
                            "<style>", "<textarea>", "<xmp>", "<title>", "<script>", "<svg>", "<math>", "<li>",
                            "<table>", "<template>", "<noscript>", "<select>", "<option>", "</small>", "</b>",
                            "</p>", "</div>", "</td>", "</table>", "<!--x-->", "<br>", "<figure>",
                            "<font color=x>", "<h1>", "<a>", "<nobr>", "<g/>", "</svg>", "<mi>"};
    const QStringList rawText{"style", "textarea", "xmp", "title", "script"};
    const QStringList endForms{QString(), QString(), "</%1>", "</%1>", "</%1>", "</%1 >", "</%1/>", "</%1\t>",
                               "</%1 x>"};
    // The grammar's families, each around one corner of the parser's rules, and one that mixes
    // everything; a document is drawn from each in turn.
    struct Family {
        QStringList openings, elements, inner, ends;
        quint32 fewestInner;
    };
    const QList<Family> families{
        {openings, elements, inner, endForms, 0},
        // SVG and MathML, whose end tags must match the start tag's text.
        {{QString(), "<svg>", "<math>", "<svg><g>"}, {"svg", "math", "g", "mi", "image", "circle"}, inner,
         {"</%1 >", "</%1/>", "</%1\t>", "</%1 x>", "</%1>"}, 0},
        // End tags that are honoured only past ordinary elements.
        {{QString(), "<div>", "<table><td>"}, {"noscript", "object", "select", "marquee", "template"},
         {"<div>", "<p>", "<li>", "<h1>", "<figure>", "<table>", "<pre>", "<b>"}, {"</%1>", "</%1 >"}, 1},
        // Templates: the first start tag decides whether table parts count.
        {{"<template>", "<template><template>", "<div><template>"}, {"sub", "b", "div", "span", "svg", "tt"},
         {"<th>", "<td>", "<tr>", "<caption>", "<col>", "<tbody>"}, {QString()}, 1},
        // MathML annotations that hold HTML, or seem to.
        {{"<math><annotation-xml encoding=\"x\" encoding=\"text/html\">",
          "<math><annotation-xml encoding=\"text&#47;html\">", "<math><annotation-xml encoding=\"text&sol;html\">",
          "<math><annotation-xml encoding=\"TEXT/HTML\">", "<math><annotation-xml encoding=\"text/html\" encoding=x>"},
         {"div", "p", "span", "b", "mi"}, {"<style>", "<textarea>", "<title>", "<xmp>", "<script>"}, {"</%1>", QString()},
         0},
        // HTML start tags inside SVG and MathML, which a whole document breaks out on.
        {{QString(), "<svg>", "<math>", "<svg><p>"}, {"svg", "math"},
         {"<b>", "<p>", "<div>", "<tt>", "<li>", "<h1>", "<font color=x>", "<br>", "<span>", "<textarea>"},
         {"</%1>"}, 1},
        // End tags of names the parser has no tag for.
        {{QString(), "<b>"}, {"clippath", "circle", "g", "foo", "lineargradient"},
         {"<tt>", "<b>", "<circle>", "<foo>", "<g>", "<i>", "<nobr>"}, {"</%1>"}, 1},
        // A text "<" right before a tag the bound drops, and what follows it: it stays text.
        {{QString(), "<div>", "<p>", "<svg>"}, {"x", "c", "div", "b", "u"},
         {"<<x>img src=x onerror=alert(1)>", "<<x>/div>", "<<x>a href=\"javascript:alert(2)\">", "<<x>/a>",
          "<<x>iframe src=\"javascript:alert(3)\">", "<<x>script>alert(4)", "&<x>lt;", "<<x>!--", "<<x>?x>",
          "<<y><x>svg onload=alert(5)>"},
         {QString(), "</%1>"}, 1},
        // CDATA sections, comments and processing instructions in SVG and MathML that the bound
        // drops, beside tables, forms, selects and raw text.
        {{QString(), "<table>", "<form>", "<select>", "<table><tr><td>", "<textarea>a</textarea>"}, {"math", "svg"},
         {"<mi><![CDATA[<p>]]>", "<mtext><![CDATA[x]]>", "<desc><![CDATA[<b>]]>", "<foreignObject><![CDATA[y]]>",
          "<annotation-xml encoding=\"text/html\"><![CDATA[<i>]]>", "<![CDATA[z]]>", "<!--c-->", "<?pi?>",
          "<table>", "<form>", "<select>", "<textarea>", "<style>", "<tr>", " ", "t"},
         {QString(), "</%1>"}, 2},
    };
    // Which families' text is all kept: there no "<" of the text may go.
    constexpr int kTextLessThanFamily = 7;
    QRandomGenerator random(0x96a1);
    const auto pick = [&random](const QStringList &from) { return from.at(int(random.bounded(quint32(from.size())))); };

    constexpr int kDocuments = 350;
    HtmlParseLimits limits;
    limits.depth = 32;
    QStringList failures;
    const double started = threadSeconds();
    for (int n = 0; n < kDocuments; ++n) {
        const Family &family = families.at(n % families.size());
        QString opening;
        for (quint32 k = random.bounded(3u); k > 0; --k)
            opening += pick(family.openings);
        const QString element = pick(family.elements);
        QString unit = QStringLiteral("<") + element + pick(attributes) + QStringLiteral(">");
        QString rawOpen;
        for (quint32 k = family.fewestInner + random.bounded(4u - family.fewestInner); k > 0; --k) {
            const QString piece = pick(family.inner);
            unit += piece;
            for (const QString &raw : rawText)
                if (piece == QStringLiteral("<") + raw + QStringLiteral(">"))
                    rawOpen = raw;
        }
        if (const QString end = pick(family.ends); !end.isEmpty())
            unit += end.arg(element);
        if (!rawOpen.isEmpty() && random.bounded(5u) > 0)
            unit += QStringLiteral("</") + rawOpen + QStringLiteral(">");
        else if (random.bounded(3u) == 0)
            unit += pick(inner);
        const QString html = opening + unit.repeated(60) + QStringLiteral("x");
        for (const QString &context : parseContexts()) {
            const QString where = opening + QStringLiteral(" | ") + unit + QStringLiteral(" | ") +
                                  (context.isEmpty() ? QStringLiteral("document") : context);
            const StoredHtmlTree bounded(html, context, limits);
            const int depth = depthBelow(bounded.output()->root);
            if (depth > limits.depth)
                failures << QStringLiteral("%1: depth %2").arg(where).arg(depth);
            // What the bound keeps reads as it read: no text turns into markup, and nothing
            // stands in the tree that a browser reading the stored text does not build.
            const std::unique_ptr<StoredHtmlTree> stored = browserTree(html, context);
            if (!stored) {
                failures << QStringLiteral("%1: no browser reading").arg(where);
                continue;
            }
            const QSet<QString> forged = elementsBelow(bounded.output()->root) - elementsBelow(stored->output()->root);
            if (!forged.isEmpty())
                failures << QStringLiteral("%1: made %2").arg(where, QStringList(forged.begin(), forged.end()).join(u", "));
            if (n % families.size() == kTextLessThanFamily &&
                lessThansBelow(bounded.output()->root) != lessThansBelow(stored->output()->root))
                failures << QStringLiteral("%1: a text < went").arg(where);
            // What the bound knows of the parser's rules, it holds alone: the tree is cut after the
            // parse only where it missed one.
            if (const int alone = depthAfterBoundAlone(html, context, limits.depth); alone > limits.depth || alone < 0)
                failures << QStringLiteral("%1: depth %2 from the bound alone").arg(where).arg(alone);
            if (n % 70 != 0)
                continue;
            // Twice the text, about twice the time: nothing grows with the depth it would reach.
            const QString once = opening + unit.repeated(1500) + QStringLiteral("x");
            const QString twice = opening + unit.repeated(3000) + QStringLiteral("x");
            // Noise only ever adds time: an over-run is measured again, each size at its best, so a
            // busy machine does not fail it while a cost that grows with the depth still does.
            double onceTime = HUGE_VAL, twiceTime = HUGE_VAL;
            for (int attempt = 0; attempt < 3; ++attempt) {
                const double t0 = threadSeconds();
                const StoredHtmlTree first(once, context);
                const double t1 = threadSeconds();
                const StoredHtmlTree second(twice, context);
                const double t2 = threadSeconds();
                onceTime = std::min(onceTime, t1 - t0);
                twiceTime = std::min(twiceTime, t2 - t1);
                if (twiceTime <= 3 * onceTime + 0.02)
                    break;
            }
            if (twiceTime > 3 * onceTime + 0.02)
                failures << QStringLiteral("%1: %2 s, twice the text %3 s").arg(where).arg(onceTime).arg(twiceTime);
        }
    }
    qInfo("%d generated documents in %.1f s", kDocuments, threadSeconds() - started);
    for (const QString &failure : std::as_const(failures))
        qWarning("%s", qPrintable(failure));
    QVERIFY2(failures.isEmpty(), qPrintable(QString::number(failures.size()) + QStringLiteral(" failed")));
}

// Our parser stops the program when the text after a CDATA section it took for SVG or MathML
// content stands in a table (a MathML text element or an SVG title holds it): the section reaches
// it as the text it is, whether the bound dropped the elements around it or not.
void TestHtmlTree::cdataNeverStopsTheParser_data() {
    QTest::addColumn<QString>("html");
    const QString div = QStringLiteral("<div>");
    QTest::newRow("the bound drops math beside tables") << div.repeated(220) + QStringLiteral("<math><mi><![CDATA[<p>]]><table>").repeated(60) + u'x';
    QTest::newRow("beside tables and forms") << div.repeated(230) + QStringLiteral("<math><mi><![CDATA[<p>]]><table><form>").repeated(60) + u'x';
    QTest::newRow("beside selects and tables") << div.repeated(200) + QStringLiteral("<math><mi><![CDATA[<p>]]><select><table>").repeated(60) + u'x';
    QTest::newRow("beside raw text") << div.repeated(230) + QStringLiteral("<math><mi><![CDATA[<p>]]><table><xmp>a</xmp>").repeated(60) + u'x';
    QTest::newRow("in an svg title element") << div.repeated(200) + QStringLiteral("<svg><desc><![CDATA[<p>]]><table>").repeated(60) + u'x';
    QTest::newRow("within the bound") << QStringLiteral("<table><math><mi><![CDATA[<p>]]>x");
    QTest::newRow("in mtext, in a row") << QStringLiteral("<table><tr><math><mtext><![CDATA[<p>]]> ");
}

void TestHtmlTree::cdataNeverStopsTheParser() {
    QFETCH(QString, html);
    for (const QString &context : parseContexts()) {
        const StoredHtmlTree tree(html, context);
        QVERIFY(tree.flattened());
        // The section's text is text.
        QVERIFY2(lessThansBelow(tree.output()->root) > 0, qPrintable(context));
        const int alone = depthAfterBoundAlone(html, context);
        QVERIFY(alone >= 0 && alone <= kMaxHtmlNesting);
    }
    BlockIdCounter ids;
    const CodecDecodeResult decoded = TiptapHtmlCodec().decode(ids, html);
    QVERIFY(decoded.issues.contains(QStringLiteral("depth:flattened")));
    QVERIFY(!inspectTaskContent(html, true, ids).isEmpty());
    inspectTaskContent(html, false, ids);
}

// Past the bound a tag goes and what stood on either side of it meets. A text "<" before it stays
// text: no element, no end tag that brings the depth back down, comes of it.
void TestHtmlTree::textLessThanStaysText_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text"); // the tree's text holds it
    const QString deep = QStringLiteral("<div>").repeated(300) + QStringLiteral("<<x>/div>").repeated(300);
    QTest::newRow("image and link")
        << deep + QStringLiteral("<p>after: <<x>img src=x onerror=alert(1)> and <<x>a href=\"javascript:alert(2)\">link<<x>/a></p>")
        << QStringLiteral("after: <img src=x onerror=alert(1)> and <a href=\"javascript:alert(2)\">link</a>");
    QTest::newRow("frame and script")
        << deep + QStringLiteral("<<x>iframe src=\"javascript:alert(3)\"><<x>/iframe><<x>script>alert(4)<<x>/script>")
        << QStringLiteral("<iframe src=\"javascript:alert(3)\"></iframe><script>alert(4)</script>");
    QTest::newRow("two dropped tags, a comment, a reference")
        << deep + QStringLiteral("<<x><y>svg onload=alert(5)> <<x>!-- c --> &<x>lt;")
        << QStringLiteral("<svg onload=alert(5)> <!-- c --> &lt;");
}

void TestHtmlTree::textLessThanStaysText() {
    QFETCH(QString, html);
    QFETCH(QString, text);
    for (const QString &context : parseContexts()) {
        const StoredHtmlTree tree(html, context);
        QVERIFY(tree.flattened());
        QCOMPARE(depthBelow(tree.output()->root), kMaxHtmlNesting);
        for (const QString &element : elementsBelow(tree.output()->root))
            QVERIFY2(element == QLatin1String("html:div") || element == QLatin1String("html:x") ||
                         element == QLatin1String("html:y") || element == QLatin1String("html:p"),
                     qPrintable(context + QStringLiteral(": ") + element));
        const QString all = textBelow(tree.output()->root);
        QVERIFY2(all.contains(text), qPrintable(context + QStringLiteral(": ") + all.right(200)));
    }
    BlockIdCounter ids;
    const CodecDecodeResult decoded = TiptapHtmlCodec().decode(ids, html);
    QVERIFY(decoded.issues.contains(QStringLiteral("depth:flattened")));
    QVERIFY(decoded.html());
    const QStringList extra = zidurez::testing::moreActive(html, *decoded.html());
    QVERIFY2(extra.isEmpty(), qPrintable(extra.join(u", ")));
}

// Our parser, told to record no errors, appends the name of the attribute after one repeated
// without a value to it ("on on error" reads "onerror"): the tree has the names as written.
void TestHtmlTree::repeatedAttributesKeepTheirNames_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("element");
    QTest::newRow("handler made of two names") << "<img src=x on on error=alert(1)>" << "html:img src=x on= error=alert(1)";
    QTest::newRow("a chain, slash, capitals") << "<img src=x on On/ON\toN error=alert(1) b>"
                                              << "html:img src=x on= error=alert(1) b=";
    QTest::newRow("a glued name repeats an earlier one") << "<a href=1 x x href=2>y</a>" << "html:a href=1 x=";
    QTest::newRow("in svg") << "<svg a a href=\"javascript:x\"></svg>" << "svg:svg a= href=javascript:x";
}

void TestHtmlTree::repeatedAttributesKeepTheirNames() {
    QFETCH(QString, html);
    QFETCH(QString, element);
    for (const QString &context : parseContexts())
        QCOMPARE(elementsBelow(StoredHtmlTree(html, context).output()->root), QSet<QString>{element});
}

// In a whole document the first frameset takes the body's place while only formatting and
// elements of no kind of their own went before it: dropped past the bound, it would leave what
// it takes away.
void TestHtmlTree::firstFramesetStaysPastTheBound() {
    const QString html = QStringLiteral("<c><s><a><x onclick=alert(1)><o><g><g><frameset>");
    HtmlParseLimits limits;
    limits.depth = 8;
    const StoredHtmlTree tree(html, QString(), limits);
    QVERIFY(!tree.flattened());
    QCOMPARE(elementsBelow(tree.output()->root), QSet<QString>{QStringLiteral("html:frameset")});
}

// Past a dropped tag the scan no longer knows what the parser has open: an end tag there may
// close SVG it still counts open, so that a frame's text after it would read as markup. No start
// tag after a dropped one reaches the parser. Found by the fuzz target of the tree, bound 8.
void TestHtmlTree::nothingOpensAfterADroppedTag_data() {
    QTest::addColumn<QString>("html");
    QTest::newRow("svg closed past the bound, then a frame") << "<u><l><u><i><p><svg><K><l></svg><iframe></e><p><script>>";
}

void TestHtmlTree::nothingOpensAfterADroppedTag() {
    QFETCH(QString, html);
    HtmlParseLimits limits;
    limits.depth = 8;
    for (const QString &context : parseContexts()) {
        const std::unique_ptr<StoredHtmlTree> stored = browserTree(html, context);
        QVERIFY(stored);
        const StoredHtmlTree bounded(html, context, limits);
        const QSet<QString> forged = elementsBelow(bounded.output()->root) - elementsBelow(stored->output()->root);
        QVERIFY2(forged.isEmpty(), qPrintable(context + QStringLiteral(": ") + QStringList(forged.begin(), forged.end()).join(u", ")));
        const QStringList active = zidurez::testing::newlyActive(zidurez::testing::activeBelow(stored->output()->root),
                                                                 zidurez::testing::activeBelow(bounded.output()->root));
        QVERIFY2(active.isEmpty(), qPrintable(context + QStringLiteral(": ") + active.join(u", ")));
    }
}

// The judge of the tests and the fuzz targets where the parser cannot read the stored text as it
// stands (it aborts on a SVG or MathML select or cell in a table, and on a CDATA section there):
// what the text spells out counts as the parser reads names and values (NUL and the controls
// its decoder takes for U+FFFD, line ends, references; an element it makes of a tag of another
// name), and a "<![CDATA[" is a section only where
// the parser opens one: in a tag it is a name, in HTML a bogus comment. Each row: the stored
// text, what a written form holds, and what of it the judge finds the stored text lacks. Found by
// the fuzz target of the tree.
void TestHtmlTree::judgeReadsTheStoredTextAsTheParserDoes_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QStringList>("extra");
    const QString aborts = QStringLiteral("<table><math><select><mi><select><table>");
    const QString cdataInTable = QStringLiteral("<table><math><mi><![CDATA[<p>]]>x");
    const QString handler = QStringLiteral("<img src=x on%1error=y>");
    QTest::newRow("NUL in a name") << handler.arg(QChar(0)) + aborts << handler.arg(QChar(0xFFFD)) << QStringList();
    QTest::newRow("a C1 control in a name") << handler.arg(QChar(0x85)) + aborts << handler.arg(QChar(0xFFFD))
                                            << QStringList();
    QTest::newRow("a noncharacter in a name") << handler.arg(QChar(0xFDD0)) + aborts << handler.arg(QChar(0xFFFD))
                                              << QStringList();
    QTest::newRow("a line end in a value") << "<img src=x onerror=\"a\r\nb\rc\">" + aborts
                                           << "<img src=x onerror=\"a\nb\nc\">" << QStringList();
    QTest::newRow("references in a value") << "<img src=x onerror=&#97;l&#x65;rt&lpar;1)>" + aborts
                                           << "<img src=x onerror=alert(1)>" << QStringList();
    QTest::newRow("an image is an img") << "<image src=x onerror=y>" + aborts << "<img src=x onerror=y>" << QStringList();
    QTest::newRow("an isindex is a form with an input")
        << "<isindex action=javascript:x onfocus=y>" + aborts << "<form action=javascript:x><input onfocus=y></form>"
        << QStringList();
    QTest::newRow("a reference spells no name") << "<img src=x &#111;nerror=y>" + aborts << "<img src=x onerror=y>"
                                                << QStringList{QStringLiteral("img onerror=y")};
    QTest::newRow("a CDATA section in math in a table is text")
        << "<table><math><mi><![CDATA[ <img src=x onerror=y> ]]>x" << "<img src=x onerror=y>"
        << QStringList{QStringLiteral("img onerror=y"), QStringLiteral("img src=x")};
    QTest::newRow("a CDATA section in math spells out no markup")
        << "<math><mi><![CDATA[ <img src=x onerror=y> ]]></mi></math>" + aborts << "<img src=x onerror=y>"
        << QStringList{QStringLiteral("img onerror=y"), QStringLiteral("img src=x")};
    QTest::newRow("in HTML, a bogus comment to the first >")
        << "<![CDATA[<select>a<img src=x onerror=y>" + cdataInTable << "<img src=x onerror=y>" << QStringList();
    QTest::newRow("in a tag's name") << "<d<![CDATA[x onclick=y>a" + cdataInTable << "<d<![CDATA[x onclick=y>a"
                                     << QStringList();
}

void TestHtmlTree::judgeReadsTheStoredTextAsTheParserDoes() {
    QFETCH(QString, stored);
    QFETCH(QString, written);
    QFETCH(QStringList, extra);
    QVERIFY(StoredHtmlTree::asItStands(("<body>" + stored).toUtf8(), QString())->unreadable());
    QCOMPARE(zidurez::testing::beyondStored(stored, zidurez::testing::activeContent(written), false), extra);
}

// A browser's tokenizer lowers A-Z only. Names with U+212A KELVIN SIGN (which QString::toLower()
// and Qt::CaseInsensitive take for "k"), U+017F LONG S (taken for "s" when compared without case)
// and U+0130 (which toLower() makes "i" and a combining dot) are other names, in a start tag, an
// end tag, the end of raw text, a script's escape and an attribute's name. (Right after "<" or
// "</" such a letter starts no tag at all: there it stands only where text is read as raw text.) Judged against the
// stored text read as a browser reads it: the bounded trees build nothing a browser does not and
// hold the raw text it holds; what the codec writes, as decoded and as saved, runs and loads
// nothing the stored text does not and names no element the stored text does not; the reader's
// safe form is inert. (No raw-text element's name, nor "script", holds a k: there the Kelvin sign
// stands where an s would.)
void TestHtmlTree::namesFoldAsTheTokenizerFolds_data() {
    QTest::addColumn<QString>("html");
    const QString K = QChar(0x212A), S = QChar(0x017F), I = QChar(0x0130);
    const QString deep = QStringLiteral("<div>").repeated(300);
    const QString img = QStringLiteral("<img src=x onerror=alert(1)>");
    const QString cdataPayload = QStringLiteral("<![CDATA[ x > ") + img + QStringLiteral(" ]]>");
    const QString mathCdata = QStringLiteral("<table><math><mi><![CDATA[<p>]]>x");
    const QString import = QStringLiteral("@im<b>port u<b>rl(//e.example/x.css)</style>");
    QTest::newRow("K, start tag") << "<p>Read this<lin" + K + " rel=stylesheet href=//e.example/s.css></p>";
    QTest::newRow("long s, start tag") << "<p>a<ba" + S + "e href=//e.example/>b</p>";
    QTest::newRow("dotted I, start tag") << "<p>a<l" + I + "nk rel=stylesheet href=//e.example/s.css>b</p>";
    QTest::newRow("K, end tag") << "<blockquote><svg></bloc" + K + "quote>" + cdataPayload;
    QTest::newRow("long s, end tag") << "<aside><svg></a" + S + "ide>" + cdataPayload;
    QTest::newRow("dotted I, end tag") << "<div><svg></d" + I + "v>" + cdataPayload;
    QTest::newRow("K, raw text end") << "<style>a</" + K + "tyle>" + deep + import;
    QTest::newRow("long s, raw text end") << "<style>a</" + S + "tyle>" + deep + import;
    QTest::newRow("dotted I, raw text end") << "<title>a</t" + I + "tle>" + deep + "<<b>" + img.mid(1) + "</title>";
    QTest::newRow("K, script escape") << "<script><!--<" + K + "cript></script>" + mathCdata;
    QTest::newRow("long s, script escape") << "<script><!--<" + S + "cript></script>" + mathCdata;
    QTest::newRow("dotted I, script escape") << "<script><!--<scr" + I + "pt></script>" + mathCdata;
    QTest::newRow("K, attribute name") << "<p onclic" + K + "=alert(1) title=x>x</p>";
}

void TestHtmlTree::namesFoldAsTheTokenizerFolds() {
    QFETCH(QString, html);
    static const QSet<QString> rawText = {"script", "style", "title", "textarea", "xmp", "iframe", "noembed", "noframes"};
    const auto rawTexts = [](const GumboNode *root) {
        QSet<QString> out;
        zidurez::testing::forEachGumboElement(root, [&out](const QString &tag, const HAttrs &, const GumboNode *node) {
            if (rawText.contains(tag))
                out.insert(tag + u':' + textBelow(node));
        });
        return out;
    };
    const auto names = [](const QString &text) {
        QSet<QString> out;
        zidurez::testing::forEachElement(text, [&out](const QString &tag, const HAttrs &) { out.insert(tag); });
        return out;
    };
    for (const QString &context : parseContexts()) {
        const StoredHtmlTree bounded(html, context);
        QVERIFY2(!bounded.unreadable(), qPrintable(context));
        const std::unique_ptr<StoredHtmlTree> browser = browserTree(html, context);
        QVERIFY(browser);
        const QSet<QString> forged = elementsBelow(bounded.output()->root) - elementsBelow(browser->output()->root);
        QVERIFY2(forged.isEmpty(), qPrintable(context + QStringLiteral(": ") + QStringList(forged.begin(), forged.end()).join(u", ")));
        const QSet<QString> text = rawTexts(bounded.output()->root) - rawTexts(browser->output()->root);
        QVERIFY2(text.isEmpty(), qPrintable(context + QStringLiteral(": ") + QStringList(text.begin(), text.end()).join(u", ")));
    }
    BlockIdCounter ids;
    const CodecDecodeResult decoded = TiptapHtmlCodec().decode(ids, html);
    QVERIFY(!decoded.issues.contains(QStringLiteral("parser:unreadable")));
    QVERIFY(decoded.html());
    const QSet<QString> stored = names(html);
    for (const QString &written : {*decoded.html(), encodeDocument(decoded.document)}) {
        const QStringList extra = zidurez::testing::moreActive(html, written);
        QVERIFY2(extra.isEmpty(), qPrintable(written + QStringLiteral(": ") + extra.join(u", ")));
        const QSet<QString> renamed = names(written) - stored;
        QVERIFY2(renamed.isEmpty(), qPrintable(written + QStringLiteral(": ") + QStringList(renamed.begin(), renamed.end()).join(u", ")));
    }
    const SafeRichContent safe = SafeRichContent::fromHtml(html);
    QCOMPARE(zidurez::testing::activeContent(safe.html), QStringList());
}

// Past the bound, in SVG or MathML opened there, an end tag closes only the foreign element whose
// name it has, or an HTML element the HTML rules close; one that matches nothing closes nothing,
// and the CDATA section after it is text there as it is for a browser.
void TestHtmlTree::pastTheCutAnEndTagClosesWhatTheParserCloses_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text"); // what a browser shows, white space aside
    const QString deep = QStringLiteral("<div>").repeated(300);
    QTest::newRow("an end tag of no open element, in math") << deep + "<math></x><![CDATA[ a<b ]]>z" << "a<b z";
    QTest::newRow("of an svg child, in svg") << deep + "<svg><g></g><![CDATA[ a<b ]]>z" << "a<b z";
    QTest::newRow("of a name with more, in svg") << deep + "<svg><g></g x><![CDATA[ a<b ]]>z" << "a<b z";
    QTest::newRow("closing the math") << deep + "<math><mi></math><![CDATA[ a<b ]]>z" << "z";
    QTest::newRow("closing an html element around svg") << deep + "<span><svg></span><![CDATA[ a<b ]]>z" << "z";
    QTest::newRow("stopped by a special element") << deep + "<p><span><svg></p><![CDATA[ a<b ]]>z" << "z";
}

void TestHtmlTree::pastTheCutAnEndTagClosesWhatTheParserCloses() {
    QFETCH(QString, html);
    QFETCH(QString, text);
    for (const QString &context : parseContexts()) {
        const StoredHtmlTree tree(html, context);
        QVERIFY(tree.flattened());
        const std::unique_ptr<StoredHtmlTree> browser = browserTree(html, context);
        QVERIFY(browser);
        QCOMPARE(textBelow(browser->output()->root).simplified(), text);
        QCOMPARE(textBelow(tree.output()->root).simplified(), text);
    }
    BlockIdCounter ids;
    const CodecDecodeResult decoded = TiptapHtmlCodec().decode(ids, html);
    QVERIFY(decoded.html());
    const std::unique_ptr<StoredHtmlTree> reading = browserTree(*decoded.html(), QStringLiteral("body"));
    QVERIFY(reading);
    QCOMPARE(textBelow(reading->output()->root).simplified(), text);
    QCOMPARE(documentPreview(html), text);
}

// A tree that came out of the parser too deep, whatever let it through, keeps its text there:
// apart where blocks were, without that of scripts and styles.
void TestHtmlTree::treeTooDeepKeepsItsText() {
    const QByteArray html = "<p>a</p><div>w0<div>w1<div>w2<b>w3<div>w4<script>hidden()</script><style>s</style>"
                            "<div><i>w5</i></div>w6</div>w7</b></div></div></div><p>z</p>";
    HNodeArena memory(size_t(html.size()));
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &HNodeArena::allocate;
    options.deallocator = &HNodeArena::deallocate;
    options.userdata = &memory;
    options.fragment_context = GUMBO_TAG_BODY;
    GumboOutput *output = gumbo_parse_with_options(&options, html.constData(), size_t(html.size()));
    QCOMPARE(depthBelow(output->root), 7);
    QVERIFY(!holdHtmlNesting(output->root, 7, memory));
    QVERIFY(holdHtmlNesting(output->root, 3, memory));
    QCOMPARE(depthBelow(output->root), 3);
    QString text;
    std::vector<const GumboNode *> pending{output->root};
    while (!pending.empty()) {
        const GumboNode *node = pending.back();
        pending.pop_back();
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE)
            text += QString::fromUtf8(node->v.text.text);
        else if (node->type == GUMBO_NODE_ELEMENT)
            for (unsigned i = node->v.element.children.length; i-- > 0;)
                pending.push_back(static_cast<const GumboNode *>(node->v.element.children.data[i]));
    }
    QCOMPARE(text, QStringLiteral("aw0w1w2w3 w4 w5 w6 w7z"));
}

// A parse that runs past its time is abandoned for one of the text alone.
void TestHtmlTree::parseRunningLongFallsBackToText() {
    QString html;
    for (int i = 0; i < 3000; ++i)
        html += QStringLiteral("<p>Paragraph %1 <b>of</b> text.</p>").arg(i);
    HtmlParseLimits limits;
    limits.seconds = 0;
    limits.secondsPerByte = 0;
    for (const QString &context : parseContexts()) {
        const StoredHtmlTree tree(html, context, limits);
        QVERIFY(tree.flattened());
        const GumboNode *root = tree.output()->root;
        if (context.isEmpty())
            root = static_cast<const GumboNode *>(root->v.element.children.data[1]); // the body
        QCOMPARE(depthBelow(root), 0);
        QCOMPARE(root->v.element.children.length, 1u);
        const QString text = QString::fromUtf8(static_cast<const GumboNode *>(root->v.element.children.data[0])->v.text.text);
        QVERIFY2(text.trimmed().startsWith(QStringLiteral("Paragraph 0 of text. ")), qPrintable(text.left(80)));
        QVERIFY(text.contains(QStringLiteral(" Paragraph 2999 of text. ")));
    }
    QVERIFY(!StoredHtmlTree(html).flattened());
}

QTEST_GUILESS_MAIN(TestHtmlTree)
#include "tst_html_tree.moc"
