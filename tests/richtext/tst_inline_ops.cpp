/*
 * Tests the editing operations on a list of inlines: cutting and replacing ranges, adding,
 * removing and querying marks, turning typed text into inlines, and diffing two strings. All of
 * them address content by one kind of offset, counted in UTF-16 units, where a mention or a line
 * break takes up one. Most tests build a short list with a mention in the middle and compare a
 * debug string or the flattened text with the expected result.
 */
#include "app/editor/native/engine/inline_ops.h"
#include "edit_fixture.h"

#include <QtTest>

using namespace zidurez;
using zidurez::test::Build;

namespace {

// Prints each inline separately, so a comparison also notices how the text is split into nodes,
// not just its characters.
QString dbg(const Inlines &inlines) {
    QStringList parts;
    for (const InlinePtr &in : inlines)
        parts << in->debugText();
    return parts.join(QLatin1Char(' '));
}

const Mark kBold(MarkType::bold);

} // namespace

class TestInlineOps : public QObject {
    Q_OBJECT
private slots:
    void sliceAndReplace_data();
    void sliceAndReplace();
    void fieldTextCountsChipsAsOne();
    void marksLandOnTextOnlyExceptColour();
    void rangeHasMarkIgnoresChips();
    void marksAtCaret_data();
    void marksAtCaret();
    void markInRangeLooksBesideTheCaret();
    void typedText();
    void diff_data();
    void diff();
};

// Inlines: "ab", a mention, "cd" (length 5).
void TestInlineOps::sliceAndReplace_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("slice");
    // "ab" covers 0 to 2, the mention 2 to 3 and "cd" 3 to 5, so 2..3 is exactly the mention.
    QTest::newRow("mention alone") << 2 << 3 << "@task:m1";
    QTest::newRow("around the mention") << 1 << 4 << "\"b\" @task:m1 \"c\"";
    QTest::newRow("start beyond the end") << 40 << 50 << "";
    // An empty range inside a text gives one empty text node, while the next row, between two
    // inlines, gives an empty list.
    QTest::newRow("collapsed inside text") << 1 << 1 << "\"\"";
    QTest::newRow("collapsed at a boundary") << 2 << 2 << "";
    QTest::newRow("end clamped") << 3 << 99 << "\"cd\"";
}

void TestInlineOps::sliceAndReplace() {
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, slice);
    Build b;
    const Inlines in{b.t("ab"), b.mention(), b.t("cd")};
    QCOMPARE(dbg(sliceInlines(in, start, end)), slice);
    // Replacing the same range by "X" always leaves the text around it.
    const Inlines replaced = replaceInlines(in, start, end, {b.t("X")});
    const QString text = inlineText(in);
    // The expected text is worked out on the flat string with the same clamping. For 40..50 both
    // ends become 5, so the X is appended; for 2..3 it takes the mention's place.
    const int s = std::clamp(start, 0, int(text.size()));
    // Using s as the lower bound keeps the range from running backwards, and s is at most the
    // size, as std::clamp requires.
    const int e = std::clamp(end, s, int(text.size()));
    QCOMPARE(inlineText(replaced), text.left(s) + "X" + text.mid(e));
}

void TestInlineOps::fieldTextCountsChipsAsOne() {
    Build b;
    const Inlines in{b.t("ab"), b.mention(), HardBreakInline::make(), b.t(QString::fromUtf8("😀"))};
    // Two letters, one mention, one break and an emoji that takes two UTF-16 units: 2 + 1 + 1 + 2
    // = 6.
    QCOMPARE(inlinesLength(in), 6);
    QCOMPARE(inlineText(in), QStringLiteral("ab") + QChar(0xFFFC) + "\n" + QString::fromUtf8("😀"));
    QVERIFY(sliceInlines(in, 0) == in); // the whole range is the list itself
}

void TestInlineOps::marksLandOnTextOnlyExceptColour() {
    Build b;
    const Inlines in{b.t("ab"), b.mention(), b.t("cd")};
    // The range spans the mention, yet bold lands only on the texts either side.
    QCOMPARE(dbg(addMark(in, 0, 5, kBold)), "\"ab\"[bold] @task:m1 \"cd\"[bold]");
    const Inlines coloured = addMark(in, 0, 5, Mark::color("red"));
    // Colour is the exception: index 1 is the mention, and it now carries the mark.
    QCOMPARE(coloured[1]->marks().size(), 1);
    // A second link replaces the first; removing a colour takes it off chips too.
    const Inlines linked = addMark(addMark(in, 0, 2, Mark::link("a")), 0, 2, Mark::link("b"));
    QCOMPARE(linked.first()->marks(), Marks{Mark::link("b")});
    QVERIFY(removeMark(coloured, 0, 5, MarkType::textStyle)[1]->marks().isEmpty());
}

void TestInlineOps::rangeHasMarkIgnoresChips() {
    Build b;
    const Inlines in{b.t("ab", {kBold}), b.t("cd"), b.mention()};
    // One unmarked text is enough for a no: "cd" lies in the range without bold.
    QVERIFY(!rangeHasMark(in, 0, 4, MarkType::bold));
    QVERIFY(rangeHasMark(in, 0, 2, MarkType::bold));
    // A range without any text answers false; "all text is bold" does not hold by default.
    QVERIFY(!rangeHasMark(in, 4, 5, MarkType::bold)); // only a mention
    QVERIFY(rangeHasMark(in, 1, 1, MarkType::bold));  // a caret asks marksAt
}

void TestInlineOps::marksAtCaret_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("marks");
    // "ab" linked, "cd" bold, a mention, "ef" bold
    QTest::newRow("inside the link") << 1 << "link";
    // Typing at the end of a link must not extend it, so the mark is dropped. Nor does the bold
    // text to the right lend its marks.
    QTest::newRow("end of the link") << 2 << "";
    QTest::newRow("start of the link") << 0 << "";
    // Offset 4 is the end of "cd": bold carries on from the text to the left, unlike a link.
    QTest::newRow("bold continues") << 4 << "bold";
    // The bold text after the mention does not count, because the mention sits directly to the
    // left.
    QTest::newRow("after a mention") << 5 << "";
    // 99 is cut to the length 7, the end of the bold "ef".
    QTest::newRow("clamped") << 99 << "bold";
}

void TestInlineOps::marksAtCaret() {
    QFETCH(int, offset);
    QFETCH(QString, marks);
    Build b;
    const Inlines in{b.t("ab", {Mark::link("x")}), b.t("cd", {kBold}), b.mention(), b.t("ef", {kBold})};
    QStringList names;
    for (const Mark &m : marksAt(in, offset))
        names << markTypeName(m.type());
    QCOMPARE(names.join(','), marks);
    QVERIFY(marksAt({}, 0).isEmpty());
}

void TestInlineOps::markInRangeLooksBesideTheCaret() {
    Build b;
    const Inlines in{b.t("ab", {Mark::link("x")}), b.t("cd")};
    // The caret stands at the end of the link, where marksAt gives no link but markInRange still
    // finds it.
    QCOMPARE(markInRange(in, 2, 2), std::optional<Mark>(Mark::link("x")));
    QCOMPARE(markInRange(in, 3, 4), std::nullopt);
}

void TestInlineOps::typedText() {
    // U+FFFC is what inlineText puts in place of a mention, so a typed one is dropped to avoid
    // confusion with a real chip. The newline becomes a break without marks.
    const Inlines in = inlinesFromTyped(QStringLiteral("a\nb") + QChar(0xFFFC), {kBold});
    QCOMPARE(dbg(in), "\"a\"[bold] <br> \"b\"[bold]");
    QVERIFY(in[1]->marks().isEmpty());
    QVERIFY(inlinesFromTyped(QString(QChar(0xFFFC)), {}).isEmpty());
}

void TestInlineOps::diff_data() {
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("inserted");
    // The prefix "ab" and the suffix "c" are shared, leaving an empty old range at 2 and "X" to
    // insert.
    QTest::newRow("insert before last") << "abc" << "abXc" << 2 << 2 << "X";
    // Any of the three letters could be the deleted one. Matching the prefix first uses up both
    // new letters, so the change falls on the last, 2..3.
    QTest::newRow("delete, prefix first") << "aaa" << "aa" << 2 << 3 << "";
    QTest::newRow("replace all") << "abc" << "xyz" << 0 << 3 << "xyz";
    const QString e1 = QString::fromUtf8("😀");
    const QString e2 = QString::fromUtf8("😁");
    // The first emoji fills offsets 0 to 2, so the insertion point is 2 and not 1.
    QTest::newRow("emoji after emoji") << e1 << e1 + e2 << 2 << 2 << e2;
    // Both emoji share their high surrogate: the change must start before it.
    QTest::newRow("emoji swapped") << "a" + e1 << "a" + e2 << 1 << 3 << e2;
    // The common prefix ends inside a pair and the common suffix starts inside one: both step back.
    QTest::newRow("emoji typed before emoji") << e1 << QString::fromUtf8("🐀") + e1 << 0 << 2
                                              << QString::fromUtf8("🐀") + e1;
}

void TestInlineOps::diff() {
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, inserted);
    const TextDiff d = diffText(oldText, newText);
    QCOMPARE(d.start, start);
    QCOMPARE(d.oldEnd, end);
    QCOMPARE(d.inserted, inserted);
    // Whatever range the diff picks, replacing start..oldEnd of the old text with the inserted
    // part must rebuild the new text.
    QCOMPARE(oldText.left(d.start) + d.inserted + oldText.mid(d.oldEnd), newText);
}

QTEST_GUILESS_MAIN(TestInlineOps)
#include "tst_inline_ops.moc"
