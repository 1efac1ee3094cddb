/*
 * Checks the block tree as a set of values: nodes come from factory calls that draw ids from a
 * BlockIdCounter, and edits such as withAttr and replaceAt return a result while the original
 * stays available for comparison. The counter a test uses to build its blocks is also the one it
 * passes to later edits, so new nodes continue the same id sequence. No test shares state with
 * another, and an id means nothing outside the counter that issued it.
 */
#include "app/editor/native/codec/opaque.h"
#include "app/editor/native/model/doc_model.h"

#include <QtTest>

using namespace zidurez;

class TestDocModel : public QObject {
    Q_OBJECT
private slots:
    void emptyDocumentHasOneParagraph();
    void defaultsAreNeverStored();
    void headingAndCodeConstructors();
    void inlinesMerge();
    void marksNormalise();
    void replaceAtKeepsAncestorIds();
    void sameContentIgnoresIds();
    void lengthsAndPlainText();
    void markEquality();
    void countersOfTwoEnginesStayApart();
};

void TestDocModel::emptyDocumentHasOneParagraph() {
    BlockIdCounter ids;
    // Passing an empty block list gives the same result as empty(): a document always holds at
    // least one block, here a bare paragraph.
    for (const EditorDocument &doc : {EditorDocument::empty(ids), EditorDocument(ids, {})}) {
        QCOMPARE(doc.blocks().size(), 1);
        QCOMPARE(doc.blocks().first()->type(), BlockType::paragraph);
        QVERIFY(doc.blocks().first()->attrs().isEmpty());
        QVERIFY(doc.blocks().first()->inlines().isEmpty());
    }
}

void TestDocModel::defaultsAreNeverStored() {
    BlockIdCounter ids;
    const BlockPtr p = BlockNode::paragraph(ids);
    QVERIFY(p->attrs().isEmpty());
    // Each value set here is one the attribute falls back to when absent, so withAttr drops it and
    // the attribute map stays empty.
    QVERIFY(p->withAttr(ids, "indent", qint64(0))->attrs().isEmpty());
    QVERIFY(p->withAttr(ids, "state", QStringLiteral("pending"))->attrs().isEmpty());
    QVERIFY(p->withAttr(ids, "start", qint64(1))->attrs().isEmpty());
    const BlockPtr indented = p->withAttr(ids, "indent", qint64(2));
    QCOMPARE(indented->indent(), 2);
    // An attribute edit keeps the id, so whoever holds the id still finds the block after the
    // change.
    QCOMPARE(indented->id(), p->id());
    // std::monostate stands for "no value": it removes the indent of 2 and leaves the map empty
    // again.
    QVERIFY(indented->withAttr(ids, "indent", std::monostate{})->attrs().isEmpty());
    QCOMPARE(p->taskState(), QStringLiteral("pending"));
    QCOMPARE(p->colspan(), 1);
}

void TestDocModel::headingAndCodeConstructors() {
    BlockIdCounter ids;
    const BlockPtr h = BlockNode::heading(ids, 1);
    // The level is stored even when it is 1, although level() also reports 1 for a heading made
    // without the attribute.
    QCOMPARE(h->attrs().intValue("level"), std::optional<qint64>(1));
    QCOMPARE(BlockNode::make(ids, BlockType::heading)->level(), 1);
    // Empty code gives no inlines at all rather than one empty text run, and no language attribute
    // is stored.
    const BlockPtr code = BlockNode::code(ids, QString());
    QVERIFY(code->inlines().isEmpty());
    QVERIFY(code->attrs().isEmpty());
    QCOMPARE(BlockNode::code(ids, "x", QStringLiteral("sql"))->language(), std::optional<QString>("sql"));
}

void TestDocModel::inlinesMerge() {
    BlockIdCounter ids;
    const Marks bold{Mark(MarkType::bold)};
    // The empty run in the middle is dropped, which makes the two bold runs neighbours; their
    // marks are equal, so they join into "ab".
    const BlockPtr merged = BlockNode::paragraph(
        ids, {TextInline::make("a", bold), TextInline::make(""), TextInline::make("b", bold)});
    QCOMPARE(merged->inlines().size(), 1);
    QCOMPARE(static_cast<const TextInline &>(*merged->inlines().first()).text(), QStringLiteral("ab"));
    // A hard break between runs with equal marks keeps them apart, so three inlines remain.
    const BlockPtr split = BlockNode::paragraph(
        ids, {TextInline::make("a", bold), HardBreakInline::make(), TextInline::make("b", bold)});
    QCOMPARE(split->inlines().size(), 3);
    // A list with nothing to merge is used as it is.
    const Inlines clean{TextInline::make("a"), TextInline::make("b", bold)};
    // QList is implicitly shared, so equal constData() addresses prove that the list was not
    // copied.
    QVERIFY(BlockNode::paragraph(ids, clean)->inlines().constData() == clean.constData());
}

void TestDocModel::marksNormalise() {
    const Mark italicOther(MarkType::italic, {{"x", "1"}});
    // Of two marks of one type the later one wins, and the result has a fixed order: three marks
    // go in, and bold followed by the italic with x=1 comes out.
    const Marks out = normalizeMarks({Mark(MarkType::italic), Mark(MarkType::bold), italicOther});
    QCOMPARE(out.size(), 2);
    QCOMPARE(out[0], Mark(MarkType::bold));
    QCOMPARE(out[1], italicOther);
    // make() normalises on its own, so callers may pass marks in any order; bold ends up ahead of
    // the link.
    QCOMPARE(TextInline::make("a", {Mark(MarkType::link, {}), Mark(MarkType::bold)})->marks().first().type(),
             MarkType::bold);
}

void TestDocModel::replaceAtKeepsAncestorIds() {
    BlockIdCounter ids;
    const BlockPtr leaf = BlockNode::paragraph(ids, {TextInline::make("x")});
    const BlockPtr item = BlockNode::make(ids, BlockType::listItem, {}, {leaf});
    const BlockPtr list = BlockNode::make(ids, BlockType::bulletList, {}, {item});
    const EditorDocument doc(ids, {list, BlockNode::paragraph(ids)});
    // The path walks list, item, leaf. The list and the item hold new content afterwards but keep
    // their ids.
    const EditorDocument changed = doc.replaceAt(ids, {0, 0, 0}, {BlockNode::paragraph(ids, {TextInline::make("y")})});
    QCOMPARE(changed.nodeAt({0})->id(), list->id());
    QCOMPARE(changed.nodeAt({0, 0})->id(), item->id());
    QCOMPARE(changed.nodeAt({0, 0, 0})->plainText(), QStringLiteral("y"));
    // Compares the pointers: the untouched sibling is shared between both documents, not rebuilt.
    QVERIFY(changed.blocks().at(1) == doc.blocks().at(1));

    const EditorDocument removed = doc.replaceAt(ids, {1}, {});
    QCOMPARE(removed.blocks().size(), 1);
    const EditorDocument single(ids, {leaf});
    // An empty replacement list deletes the block. When it was the only one, an empty paragraph
    // takes its place.
    const EditorDocument none = single.replaceAt(ids, {0}, {});
    QCOMPARE(none.blocks().size(), 1);
    QVERIFY(none.blocks().first()->inlines().isEmpty());
}

void TestDocModel::sameContentIgnoresIds() {
    BlockIdCounter ids;
    // Every call draws fresh ids for the table, row, cell and paragraph, so the two results differ
    // in nothing but ids.
    auto build = [&] {
        return BlockNode::make(ids, BlockType::table, {},
                               {BlockNode::make(ids, BlockType::tableRow, {},
                                                {BlockNode::make(ids, BlockType::tableCell,
                                                                 {{"colwidth", QList<qint64>{100}}},
                                                                 {BlockNode::paragraph(ids, {TextInline::make("a")})})})});
    };
    const BlockPtr a = build(), b = build();
    QVERIFY(a->id() != b->id());
    QVERIFY(a->sameContent(*b));
    QVERIFY(!a->sameContent(*a->withAttr(ids, "indent", qint64(1))));
    QVERIFY(opaqueInline("<x>")->sameContent(*opaqueInline("<x>")));
    QVERIFY(!opaqueInline("<x>")->sameContent(*opaqueInline("<x>", {Mark(MarkType::bold)})));
}

void TestDocModel::lengthsAndPlainText() {
    BlockIdCounter ids;
    const BlockPtr p = BlockNode::paragraph(
        ids, {TextInline::make(QString::fromUtf8("\xF0\x9F\x98\x80")), MentionInline::make("1", "Doc", "document"),
              opaqueInline("<sup>x</sup>"), HardBreakInline::make(), TextInline::make("z")});
    // Lengths count UTF-16 units: the emoji takes 2, and the mention, the opaque inline, the break
    // and "z" take 1 each, which makes 6.
    QCOMPARE(p->inlineLength(), 6);
    // The mention contributes its label and the break a newline, while the opaque inline adds
    // nothing, so plain text offsets and inline offsets can differ.
    QCOMPARE(p->plainText(), QString::fromUtf8("\xF0\x9F\x98\x80") + "Doc\nz");
    auto cell = [&](const char *t) {
        return BlockNode::make(ids, BlockType::tableCell, {}, {BlockNode::paragraph(ids, {TextInline::make(t)})});
    };
    const BlockPtr table = BlockNode::make(
        ids, BlockType::table, {},
        {BlockNode::make(ids, BlockType::tableRow, {}, {cell("a"), cell("b")}),
         BlockNode::make(ids, BlockType::tableRow, {}, {cell("c")})});
    // Cells and rows are both separated by a single newline, so the row structure can't be read
    // back from this text.
    QCOMPARE(table->plainText(), QStringLiteral("a\nb\nc"));
    QCOMPARE(opaqueBlockHtml(*opaqueBlock(ids, "<!--c-->")), std::optional<QString>("<!--c-->"));
    QCOMPARE(opaqueBlockHtml(*p), std::nullopt);
    QCOMPARE(opaqueBlock(ids, "<hr>")->debugText(), QStringLiteral("opaque{html: <hr>}[]"));
}

void TestDocModel::markEquality() {
    QCOMPARE(Mark::link("x"), Mark::link("x"));
    // Mark::link also sets rel and target, so a link mark with href alone is a different mark.
    QVERIFY(Mark::link("x") != Mark(MarkType::link, {{"href", "x"}}));
    const Mark reordered(MarkType::link, {{"rel", "noopener noreferrer nofollow"}, {"target", "_blank"}, {"href", "x"}});
    QCOMPARE(Mark::link("x"), reordered);
    // Equality ignores attribute order, so the hash must too, or a hashed container would miss an
    // equal mark.
    QCOMPARE(qHash(Mark::link("x")), qHash(reordered));
}

// Both counters start at the same value, so the first paragraph of each gets the same id; ids are
// unique within one counter only.
void TestDocModel::countersOfTwoEnginesStayApart() {
    BlockIdCounter first, second;
    const qint64 a = BlockNode::paragraph(first)->id();
    const qint64 b = BlockNode::paragraph(first)->id();
    QCOMPARE(b, a + 1);
    QCOMPARE(BlockNode::paragraph(second)->id(), a);
}

QTEST_GUILESS_MAIN(TestDocModel)
#include "tst_doc_model.moc"
