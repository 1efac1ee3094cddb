/*
 * Checks how note text and HTML are turned into each other: a draft becomes plain text plus
 * optional HTML, HTML is reduced to text, and a stored note yields HTML for display or editing.
 * Rich HTML is kept only where plain paragraphs would lose something. Display also converts
 * Markdown of agent notes, through a cache and an id counter that the caller owns and passes to
 * each call.
 */
#include "app/editor/native/model/doc_model.h"
#include "app/models/note_body.h"
#include "app/models/workflow_note.h"

#include <QtTest>

using namespace zidurez;

namespace {

// The defaults describe a live note written by a human without stored HTML; a deletedAt value
// marks it as deleted.
WorkflowNote note(const QString &content, const QString &origin = "human", std::optional<QString> html = std::nullopt,
                  std::optional<QString> deletedAt = std::nullopt) {
    WorkflowNote::Fields f;
    f.id = "n1";
    f.content = content;
    f.originKind = origin;
    f.contentHtml = std::move(html);
    f.deletedAt = std::move(deletedAt);
    return WorkflowNote(f);
}

} // namespace

class TestNoteBody : public QObject {
    Q_OBJECT
private slots:
    void fromDraft_data();
    void fromDraft();
    void plainHtmlKeepsBlankLines();
    void textFromHtml_data();
    void textFromHtml();
    void references_data();
    void references();
    void paragraphsFromPlainText();
    void draftHtml();
    void displayHtmlAndCache();
    void deletedRichNote();
    void unclosedCellsStayLinear();
};

void TestNoteBody::fromDraft_data() {
    QTest::addColumn<QString>("draft");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html"); // "-" for none
    QTest::newRow("plain words") << "  hello there \n" << "hello there" << "-";
    // Bare paragraphs say no more than the text does, so no HTML is kept for them. In the rows
    // below, a tag such as strong or a single attribute on the paragraph is enough to keep it.
    QTest::newRow("plain paragraph") << "<p>hello</p>" << "hello" << "-";
    QTest::newRow("bold") << " <p>a <strong>b</strong></p> " << "a b" << "<p>a <strong>b</strong></p>";
    QTest::newRow("paragraph with class") << "<p class=\"x\">a</p>" << "a" << "<p class=\"x\">a</p>";
    // "link" begins with "li", so tag names have to be compared whole; otherwise a list marker
    // would appear in the text.
    QTest::newRow("link tag is not li") << "<p>a</p><link>" << "a" << "<p>a</p><link>";
    QTest::newRow("empty") << "   " << "" << "-";
}

void TestNoteBody::fromDraft() {
    QFETCH(QString, draft);
    QFETCH(QString, text);
    QFETCH(QString, html);
    const NoteBody body = noteBodyFromDraft(draft);
    QCOMPARE(body.text, text);
    // The marker "-" stands for no HTML at all, which differs from an empty string.
    QCOMPARE(body.html, html == "-" ? std::nullopt : std::optional<QString>(html));
    QCOMPARE(body.isEmpty(), text.isEmpty());
}

// The same HTML gives two texts: the editor's route turns the two empty paragraphs into one blank
// line, while the general conversion drops them.
void TestNoteBody::plainHtmlKeepsBlankLines() {
    const QString html = "<p>one</p><p></p><p></p><p>two</p>";
    QCOMPARE(noteBodyFromEditorHtml(html).text, QStringLiteral("one\n\ntwo"));
    QCOMPARE(noteTextFromHtml(html), QStringLiteral("one\ntwo"));
}

void TestNoteBody::textFromHtml_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "" << "";
    // The mark comes from data-checked on the item; the label and its checkbox input add nothing
    // to the text.
    QTest::newRow("task list")
        << "<ul data-type=\"taskList\"><li data-checked=\"true\" data-type=\"taskItem\"><label><input type=\"checkbox\">"
           "<span></span></label><div><p>done</p></div></li><li data-checked=\"false\" data-type=\"taskItem\"><div><p>open</p>"
           "</div></li></ul>"
        << "[x] done\n[ ] open";
    QTest::newRow("bullets") << "<ul>\n  <li><p>a</p></li>\n  <li><p>b</p></li>\n</ul>" << "- a\n- b";
    // Inside a cell, paragraphs and line breaks become spaces so that a row stays on one line. The
    // capital TH is matched like th.
    QTest::newRow("table row") << "<table><tbody><tr><td><p>a</p><p>b</p></td><td>c<br>d</td></tr><tr><TH>e</TH></tr></tbody></table>"
                               << "a b | c d\ne";
    QTest::newRow("rule and heading") << "<h1>T</h1><hr><p>x&nbsp; </p>" << "T\n---\nx";
    // A cell without its end tag is not treated as a cell, and its content simply runs together.
    QTest::newRow("unclosed cell") << "<td>a<p>b</p>" << "ab";
}

void TestNoteBody::textFromHtml() {
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(noteTextFromHtml(html), text);
}

void TestNoteBody::references_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    // The last character lies above U+FFFF, so it takes two QChars in a QString.
    QTest::newRow("decimal and hex") << "<b>&#65;&#x263a;&#x1F600;</b>" << QString::fromUtf8("A\xE2\x98\xBA\xF0\x9F\x98\x80");
    QTest::newRow("AMP in capitals") << "<b>a &AMP; b</b>" << "a & b";
    QTest::newRow("upper-case X stays") << "<b>&#X41;</b>" << "&#X41;";
    QTest::newRow("zero stays") << "<b>&#0;</b>" << "&#0;";
    // The number overflows any integer type, so the reference is left as written and not wrapped
    // to some other character.
    QTest::newRow("too long stays") << "<b>&#99999999999999999999999;</b>" << "&#99999999999999999999999;";
    QTest::newRow("unknown name stays") << "<b>&copy;</b>" << "&copy;";
    QTest::newRow("nbsp is a space") << "<b>a&nbsp;b</b>" << "a b";
}

void TestNoteBody::references() {
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(noteTextFromHtml(html), text);
}

void TestNoteBody::paragraphsFromPlainText() {
    QCOMPARE(plainTextToNoteHtml(""), QString());
    // Each newline starts a paragraph, so an empty line becomes an empty one. Angle brackets and
    // double quotes are escaped; the single quote and the carriage return pass unchanged.
    QCOMPARE(plainTextToNoteHtml("a < \"b\" 'c'\n\nthird\r"), QStringLiteral("<p>a &lt; &quot;b&quot; 'c'</p><p></p><p>third\r</p>"));
}

void TestNoteBody::draftHtml() {
    // A draft that already is HTML comes back untouched, even its leading spaces; other text is
    // escaped and wrapped.
    QCOMPARE(noteDraftToHtml("  <p>x</p>"), QStringLiteral("  <p>x</p>"));
    QCOMPARE(noteDraftToHtml("a&b"), QStringLiteral("<p>a&amp;b</p>"));
}

void TestNoteBody::displayHtmlAndCache() {
    BlockIdCounter ids;
    NoteMarkdownCache cache;
    const QString markdown = "  **Plan**\n- one\n- two  ";
    const auto html = noteDisplayHtml(note(markdown, "agent"), cache, ids);
    QCOMPARE(html, std::optional<QString>("<p><strong>Plan</strong></p><ul><li><p>one</p></li><li><p>two</p></li></ul>"));
    QCOMPARE(cache.size(), 1);
    // The key is the content as it stands, with its outer spaces, although the HTML is made
    // without them.
    QCOMPARE(cache.find(markdown), html);
    const qint64 idsBefore = ids.peek();
    QCOMPARE(noteDisplayHtml(note(markdown, "agent"), cache, ids), html);
    QCOMPARE(ids.peek(), idsBefore); // served from the cache, not converted again
    // The origin decides before the cache does: this very text is cached, yet a human's note is
    // not shown as Markdown.
    QCOMPARE(noteDisplayHtml(note(markdown, "human"), cache, ids), std::nullopt);
    QCOMPARE(noteDisplayHtml(note("plain words", "agent"), cache, ids), std::nullopt);
    QCOMPARE(noteDisplayHtml(note("x", "human", QStringLiteral("<p>rich</p>")), cache, ids),
             std::optional<QString>("<p>rich</p>"));

    for (int i = 0; i < 200; ++i)
        noteDisplayHtml(note("**n" + QString::number(i) + "**", "agent"), cache, ids);
    // The first text plus 200 new ones. The calls that returned nothing or stored HTML have added
    // no entry.
    QCOMPARE(cache.size(), 201);
    // One more text finds the cache over its limit of 200 and empties it first, so only the new
    // entry is left.
    noteDisplayHtml(note("**fresh**", "agent"), cache, ids);
    QCOMPARE(cache.size(), 1);
    QVERIFY(!cache.find(markdown));
}

void TestNoteBody::deletedRichNote() {
    BlockIdCounter ids;
    NoteMarkdownCache cache;
    const WorkflowNote deleted = note("gone\n<now>", "human", QStringLiteral("<p><b>gone</b></p>"), QStringLiteral("2026-01-01"));
    // Deletion hides the stored HTML. Editing then starts from the plain content, one escaped
    // paragraph per line.
    QCOMPARE(noteDisplayHtml(deleted, cache, ids), std::nullopt);
    QCOMPARE(noteHtmlForEditing(deleted, cache, ids), QStringLiteral("<p>gone</p><p>&lt;now&gt;</p>"));
}

void TestNoteBody::unclosedCellsStayLinear() {
    QElapsedTimer timer;
    timer.start();
    // Searching the rest of the text for an end tag at each of the 100000 cells would read about
    // 25 billion characters here. The generous time limit catches that growth without depending on
    // the machine's speed.
    const QString html = QString("<td>x").repeated(100000) + "<th>y";
    QVERIFY(!noteTextFromHtml(html).isEmpty());
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
}

QTEST_GUILESS_MAIN(TestNoteBody)
#include "tst_note_body.moc"
