#include "app/editor/native/codec/html_tree.h"
#include "app/editor/native/codec/html_nesting.h"
#include "app/editor/native/codec/tiptap_html_codec.h"
#include "hostile_html.h"
#include "html_shape.h"

#include <QtTest>

using namespace zidurez;

namespace {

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

} // namespace
using zidurez::testing::shape;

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
    void readAsABrowserReads_data();
    void readAsABrowserReads();
    void accessorsAndSerialisation();
    void deepTreesDoNotRecurse();
    void nestingIsBoundedBeforeTheParser_data();
    void nestingIsBoundedBeforeTheParser();
    void deepStoredHtmlIsReadFlattened();
    void boundHoldsWhateverComesFirst_data();
    void boundHoldsWhateverComesFirst();
};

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
    QTest::newRow("pre and carriage return") << "<pre>\r\nx</pre>";
    QTest::newRow("carriage return in table structure") << "<table>\r\n<tbody><tr><td>x</td></tr></tbody></table>";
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
    QTest::newRow("nul") << QString("a") + QChar(0) + "b";
    QTest::newRow("runs among elements")
        << QString::fromUtf8("<ul><li><p>x&frac12;<b>y&zz;</b>\r\n</p></li></ul><p>\xC3\xB1&nbsp;&hellip;</p>");
}

void TestHtmlTree::fallbackMatchesFastParser() {
    QFETCH(QString, html);
    const auto fast = parseFastHtml(html);
    QVERIFY(fast);
    QCOMPARE(shape(parseStandardHtml(html, true).nodes), shape(fast->nodes));
    // And as a browser reads the text as its page's body.
    QCOMPARE(shape(parseHtmlAsBrowser(html, true).nodes), shape(fast->nodes));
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
    QTest::newRow("empty elements add no depth") << "<div><div><br><img src=x><hr/>y</div></div>" << "";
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
        text += node->kind() == HNodeKind::element ? static_cast<const HElement *>(node.get())->textContent() : QString();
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
}

void TestHtmlTree::boundHoldsWhateverComesFirst() {
    QFETCH(QString, prefix);
    QFETCH(QString, unit);
    const QString html = prefix + unit.repeated(10000) + QStringLiteral("x");
    const int deepest = deepestLevel(parseStandardHtml(html, false));
    QVERIFY2(deepest <= kMaxHtmlNesting, qPrintable(QString::number(deepest)));
}

QTEST_GUILESS_MAIN(TestHtmlTree)
#include "tst_html_tree.moc"
