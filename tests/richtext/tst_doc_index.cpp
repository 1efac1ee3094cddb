/*
 * Tests the flat row index of a document and the block moves built on it. The first tests check
 * small documents by hand: row spacing, gutters, units, drop boundaries and the targets found
 * there, then the trees that moveUnit() and its companions return. The last two are random:
 * RandomEdits changes a document step by step while one index is carried along with
 * DocIndex::update(), and firstDifference() compares it with a fresh build after each step. The
 * edits return new documents, so a test can start several moves from the same one.
 */
#include "app/editor/native/engine/block_move.h"
#include "app/editor/native/engine/doc_index.h"
#include "edit_fixture.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace zidurez;
using zidurez::test::Build;

namespace {

// Strips the four characters before the blocks and the one after them: a document with one empty
// paragraph prints as "paragraph[]".
QString docIndexShape(const EditorDocument &doc) {
    QString s = doc.debugText();
    return s.mid(4, s.size() - 5);
}

QList<double> spaces(const DocIndex &index) {
    QList<double> out;
    for (const FlatItem &item : index.items())
        out << item.spaceBefore;
    return out;
}

// Targets as "in <parent text|doc> before <text|end> [sink]", naming blocks by their plain text.
QString describe(const EditorDocument &doc, const DropTarget &t) {
    // A container is named by the texts inside it, with newlines turned into slashes, so a list of
    // a and b is called "a/b". An id that is not in the document gives "?".
    auto name = [&](qint64 id) {
        const auto p = pathOf(doc, id);
        return p ? doc.nodeAt(*p)->plainText().replace('\n', '/') : QStringLiteral("?");
    };
    // An absent parent means the top level of the document, and an absent before means the end of
    // the parent.
    QString s = QStringLiteral("in ") + (t.parent ? name(*t.parent) : QStringLiteral("doc")) +
                QStringLiteral(" before ") + (t.before ? name(*t.before) : QStringLiteral("end"));
    if (t.sink)
        s += QStringLiteral(" sink");
    return s + QStringLiteral(" lv") + QString::number(t.level);
}

QStringList describeAll(const EditorDocument &doc, const QList<DropTarget> &targets) {
    QStringList out;
    for (const DropTarget &t : targets)
        out << describe(doc, t);
    return out;
}

// ---- the incremental index against a full rebuild ----

void collectIds(const Blocks &blocks, QList<qint64> &out) {
    // Parents come before their children. A block that occurs twice is listed twice, so the list
    // also shows repeated ids.
    for (const BlockPtr &b : blocks) {
        out.append(b->id());
        collectIds(b->children(), out);
    }
}

QList<qint64> idsOf(const EditorDocument &doc) {
    QList<qint64> out;
    collectIds(doc.blocks(), out);
    return out;
}

QString unitText(const UnitRefPtr &u) {
    if (!u)
        return QStringLiteral("none");
    QStringList path;
    for (int i : u->path)
        path << QString::number(i);
    return QStringLiteral("%1@%2/%3%4").arg(u->id).arg(path.join('.')).arg(u->level).arg(u->isItem ? "i" : "");
}

bool sameRow(const FlatItem &a, const FlatItem &b) {
    // Compares just the number of units. Their contents are left to rowDifference(), which can
    // index both lists safely once the sizes are known to match.
    return a.block == b.block && a.path == b.path && a.gutters == b.gutters && a.spaceBefore == b.spaceBefore &&
           a.topIndex == b.topIndex && a.taskState == b.taskState && a.units.size() == b.units.size();
}

QString rowDifference(qsizetype r, const FlatItem &a, const FlatItem &b) {
    if (!sameRow(a, b))
        return QStringLiteral("row %1").arg(r);
    for (qsizetype k = 0; k < a.units.size(); ++k)
        if (unitText(a.units[k]) != unitText(b.units[k]))
            return QStringLiteral("row %1 unit %2: %3 vs %4").arg(r).arg(k).arg(unitText(a.units[k]), unitText(b.units[k]));
    return {};
}

// The first way the lookups of `got` differ from `want` (both indexes of `doc`), or an empty text.
QString lookupDifference(const EditorDocument &doc, const DocIndex &got, const DocIndex &want) {
    QList<qint64> ids = idsOf(doc);
    // An id the document does not hold, so the lookups are also checked for a block that is
    // missing.
    ids << 424242;
    for (qint64 id : std::as_const(ids)) {
        const QString at = QStringLiteral(" of %1").arg(id);
        // The paths are checked against the free pathOf(), which works from the document, and not
        // against the other index.
        if (got.contains(id) != (id != 424242) || got.pathOf(id) != pathOf(doc, id))
            return QStringLiteral("path") + at;
        // A block without a row of its own, such as a paragraph in a table cell, has no
        // itemIndexOf() but may still have an itemIndexContaining().
        if (got.itemIndexOf(id) != want.itemIndexOf(id) || got.itemIndexContaining(id) != want.itemIndexContaining(id))
            return QStringLiteral("row") + at;
        if (unitText(got.unitOf(id)) != unitText(want.unitOf(id)))
            return QStringLiteral("unit") + at;
        if (got.textBefore(id) != want.textBefore(id) || got.textAfter(id) != want.textAfter(id))
            return QStringLiteral("neighbouring text") + at;
        const auto rows = want.unitRows().constFind(id);
        // unitRowsOf() can say that there is no entry, whereas value() on the map gives a default
        // pair. The absent case is therefore spelled out as nullopt.
        const auto wantRows = rows == want.unitRows().constEnd() ? std::nullopt : std::optional<QPair<int, int>>(*rows);
        if (got.unitRowsOf(id) != wantRows || got.unitRows().value(id) != want.unitRows().value(id))
            return QStringLiteral("unit rows") + at;
        if (unitText(got.unitRef(id)) != unitText(want.unitById().value(id)))
            return QStringLiteral("unit ref") + at;
    }
    // A loop of its own, so that in this call the unitById() map of got is first read after
    // unitRef() has answered for all the ids.
    for (qint64 id : std::as_const(ids))
        if (unitText(got.unitById().value(id)) != unitText(want.unitById().value(id)))
            return QStringLiteral("unit by id of %1").arg(id);
    return {};
}

// The first way `got` differs from `want` (both indexes of `doc`), or an empty text. Rows after an
// edit are brought to their place when read, so each way of reading starts from its own copy.
QString firstDifference(const EditorDocument &doc, const DocIndex &got, const DocIndex &want) {
    // Checked first, because the loops below index both lists with the same row numbers. It reads
    // rowCount() and not items(), which would already bring the rows to their place.
    if (got.rowCount() != want.items().size())
        return QStringLiteral("row count %1 vs %2").arg(got.rowCount()).arg(want.items().size());
    {
        // Single rows, from the last one back.
        const DocIndex copy = got;
        // Going backwards asks for a late row before the rows in front of it have been read, which
        // a forward loop would not test.
        for (int r = copy.rowCount() - 1; r >= 0; --r)
            if (const QString diff = rowDifference(r, copy.item(r), want.items()[r]); !diff.isEmpty())
                return QStringLiteral("single ") + diff;
    }
    {
        // A fresh copy again: here the lookups come first, before a row has been read from this
        // copy.
        const DocIndex copy = got;
        if (const QString diff = lookupDifference(doc, copy, want); !diff.isEmpty())
            return diff;
    }
    for (qsizetype r = 0; r < got.items().size(); ++r)
        if (const QString diff = rowDifference(r, got.items()[r], want.items()[r]); !diff.isEmpty())
            return diff;
    if (got.textIds() != want.textIds())
        return QStringLiteral("text ids");
    if (got.blockCount() != want.blockCount() || got.hasDuplicateIds() != want.hasDuplicateIds())
        return QStringLiteral("block count or repeated ids");
    // The same lookups once more, now on an index whose full row list has already been read above.
    return lookupDifference(doc, got, want);
}

// Makes random documents and random edits of them, repeatable from the seed as long as the calls
// are the same. New blocks draw their ids from the Build passed in, which must outlive this
// object.
class RandomEdits {
public:
    RandomEdits(Build &b, quint32 seed) : m_b(b), m_rng(seed) {}

    // An empty range gives 0 without using up a random number, so a caller can pass the size of an
    // empty list.
    int pick(int n) { return n <= 0 ? 0 : int(m_rng.bounded(n)); }

    BlockPtr block(int depth) {
        const QString text = QStringLiteral("t%1").arg(m_rng.bounded(1000));
        // Past depth 2 only the three leaf kinds remain, so nesting that starts at 0 stops at
        // depth 3. Texts such as "t17" may repeat within a document; tests tell blocks apart by
        // id.
        switch (depth > 2 ? pick(3) : pick(10)) {
        case 0: return m_b.p(text);
        case 1: return m_b.h(1 + pick(3), text);
        case 2: return m_b.p();
        case 3: return m_b.ul({m_b.li(text), item(depth)});
        case 4: return m_b.ol({item(depth), m_b.li(text)}, {{"start", qint64(1 + pick(5))}});
        case 5: return m_b.tl({m_b.ti(text), m_b.ti(text, QStringLiteral("completed"))});
        case 6: return m_b.quote({block(depth + 1), m_b.p(text)});
        case 7: return m_b.table({{{text}, {"b"}}, {{"c"}, {"d"}}});
        case 8: return pick(2) ? m_b.rule() : m_b.code(text);
        default: return m_b.node(BlockType::paragraph, {}, {{"indent", qint64(1 + pick(2))}});
        }
    }
    // A paragraph followed by a random block, so an item can cover several rows or hold a nested
    // list, quote or table.
    BlockPtr item(int depth) { return m_b.node(BlockType::listItem, {m_b.p("i"), block(depth + 1)}); }

    EditorDocument document() {
        Blocks blocks;
        // The count, 3 to 14, is drawn once in the loop header and not again on each pass.
        for (int i = 0, n = 3 + pick(12); i < n; ++i)
            blocks << block(0);
        return m_b.doc(blocks);
    }

    // One random edit of the kinds the engine makes; the document may come back unchanged.
    EditorDocument edit(const EditorDocument &doc) {
        // Built just to choose a text block, nested ones included. It is separate from the index
        // under test, which therefore gets no reads from here.
        const DocIndex index = DocIndex::build(doc);
        const QList<qint64> &texts = index.textIds();
        const qint64 textId = texts.isEmpty() ? 0 : texts[pick(int(texts.size()))];
        const auto textPath = pathOf(doc, textId);
        Blocks blocks = doc.blocks();
        const int top = pick(int(blocks.size()));
        // Stays empty when the chosen operation does not apply or declines; the document is then
        // returned unchanged at the end.
        OptEdit r;
        switch (pick(12)) {
        case 0:
            // The + 1 lets the split fall at the end as well: a text of length 5 gives offsets 0
            // to 5.
            if (textPath)
                r = splitTextblock(m_b.ids, doc, *textPath, pick(int(doc.nodeAt(*textPath)->inlineLength()) + 1));
            break;
        case 1:
            if (textPath)
                r = joinBackward(m_b.ids, doc, *textPath);
            break;
        case 2: // typing replaces one text block
            // The replacement is built as a paragraph, so a heading or code block chosen here also
            // changes its type.
            if (textPath)
                return doc.replaceAt(m_b.ids, *textPath, {m_b.p(QStringLiteral("typed"))});
            break;
        case 3:
            blocks.insert(pick(int(blocks.size()) + 1), block(0));
            return m_b.doc(blocks);
        case 4:
            blocks.removeAt(top);
            return m_b.doc(blocks);
        case 5:
            if (textPath)
                r = pick(2) ? toggleList(m_b.ids, doc, *textPath, BlockType::bulletList, 0)
                            : toggleBlockquote(m_b.ids, doc, *textPath, 0);
            break;
        case 6:
            if (textPath)
                r = indentAt(m_b.ids, doc, *textPath, 0, pick(2) == 1);
            break;
        case 7: { // the same top-level block elsewhere
            const BlockPtr moved = blocks.takeAt(top);
            // The size is taken after the removal, so the + 1 allows the end and no more. The
            // block may also land where it was.
            blocks.insert(pick(int(blocks.size()) + 1), moved);
            return m_b.doc(blocks);
        }
        case 8: { // ids swapped between two blocks
            // Containers and nested blocks are in the list too, and both draws may hit the same
            // block.
            const QList<qint64> all = idsOf(doc);
            return swapBlockIds(m_b.ids, doc, all[pick(int(all.size()))], all[pick(int(all.size()))], pick(2) == 1);
        }
        case 9: // a list with no rows, first or anywhere
            // The empty list takes up a place among the top-level blocks without adding a row, so
            // row numbers and top-level numbers drift apart.
            blocks.insert(pick(2) ? 0 : pick(int(blocks.size()) + 1), m_b.ul({}));
            return m_b.doc(blocks);
        case 10: // rarely: one block twice, so its ids repeat
            // Inserted without being taken out, so the same block and its whole subtree stand in
            // two places. The repeated ids stay in the following steps until an edit removes one
            // of the copies.
            if (pick(4) == 0)
                blocks.insert(pick(int(blocks.size()) + 1), blocks[top]);
            return m_b.doc(blocks);
        default:
            // Seven times in eight the same document comes back, so the update must also cope with
            // no change. Otherwise it is replaced as a whole, which leaves nothing to carry over.
            return pick(8) == 0 ? document() : doc;
        }
        return r ? r->document : doc;
    }

private:
    Build &m_b;
    QRandomGenerator m_rng;
};

} // namespace

// Each test makes its own Build, so none depends on another having run. Qt Test runs
// incrementalMatchesRebuild once for each row that its _data slot adds.
class TestDocIndex : public QObject {
    Q_OBJECT
private slots:
    void singleParagraph();
    void spacing();
    void listsAndMarkers();
    void quotesAreOneUnit();
    void tasksAndTables();
    void indentGutters();
    void boundariesAndTargets();
    void nestedTargets();
    void dropRules();
    void movesKeepListsWellFormed();
    void sinkAndRetype();
    void steps();
    void duplicateAndDelete();
    void incrementalMatchesRebuild_data();
    void incrementalMatchesRebuild();
    void swapInTopBlocksMatchesWholeSwap();
};

void TestDocIndex::singleParagraph() {
    Build b;
    const DocIndex index = DocIndex::build(EditorDocument::empty(b.ids));
    QCOMPARE(index.items().size(), 1);
    // Even an empty document has one row, and its paragraph is its own unit. The checks below also
    // fix that an unknown id gives an empty answer.
    const FlatItem &row = index.items().first();
    QVERIFY(row.gutters.isEmpty());
    QCOMPARE(row.spaceBefore, 0.0);
    QCOMPARE(row.topIndex, 0);
    QCOMPARE(row.units.size(), 1);
    QCOMPARE(row.units.first()->id, row.block->id());
    QVERIFY(!row.taskState);
    QVERIFY(!index.textBefore(row.block->id()));
    QVERIFY(!index.textAfter(row.block->id()));
    QVERIFY(!index.unitOf(424242));
    QVERIFY(!index.itemIndexContaining(424242));
}

void TestDocIndex::spacing() {
    Build b;
    // Five blocks, five rows: the table counts as one row although its cell holds a paragraph. The
    // first row has no space before it, and the heading has the largest.
    QCOMPARE(spaces(DocIndex::build(b.doc({b.p("a"), b.p("b"), b.h(1, "c"), b.table({{{"x"}}}), b.code("y")}))),
             (QList<double>{0, 6, 14, 8, 8}));
}

void TestDocIndex::listsAndMarkers() {
    Build b;
    const BlockPtr twoParas = b.node(BlockType::listItem, {b.p("b1"), b.p("b2")});
    const EditorDocument doc =
        b.doc({b.p("x"), b.ol({b.li("a"), twoParas, b.li("c")}, {{"start", qint64(3)}})});
    const DocIndex index = DocIndex::build(doc);
    // The rows are x, a, b1, b2 and c. Neighbouring items are 2 apart, while b2, a second
    // paragraph within one item, gets the 6 of ordinary paragraphs.
    QCOMPARE(spaces(index), (QList<double>{0, 6, 2, 6, 2}));
    QList<int> numbers;
    for (const FlatItem &row : index.items())
        for (const Gutter &g : row.gutters)
            if (g.kind == GutterKind::list)
                numbers << (g.marker ? g.marker->number : -1);
    // Counting starts at 3. The -1 is b2: it keeps the list gutter but has no marker, as its item
    // was already numbered on the row of b1, and c goes on with 5.
    QCOMPARE(numbers, (QList<int>{3, 4, -1, 5}));
    // Both ends are included: the item covers rows 2 and 3.
    QCOMPARE(index.unitRows().value(twoParas->id()), (QPair<int, int>(2, 3)));
    QCOMPARE(index.unitOf(twoParas->children()[1]->id())->id, twoParas->id());
    QCOMPARE(index.unitById().value(twoParas->id())->level, 0);
    QVERIFY(!index.unitById().contains(doc.blocks()[1]->id())); // a top-level list is not a unit
}

void TestDocIndex::quotesAreOneUnit() {
    Build b;
    // The list inside the quote would have item units of its own elsewhere. Here its row must name
    // just the quote, so the whole quote moves as one.
    const BlockPtr q = b.quote({b.p("a"), b.ul({b.li("b")}), b.p("c")});
    const DocIndex index = DocIndex::build(b.doc({q}));
    QCOMPARE(index.items().size(), 3);
    QList<QPair<bool, bool>> flags;
    for (const FlatItem &row : index.items()) {
        QCOMPARE(row.units.size(), 1);
        QCOMPARE(row.units.first()->id, q->id());
        QCOMPARE(row.gutters.first().kind, GutterKind::quote);
        flags << QPair<bool, bool>(row.gutters.first().first, row.gutters.first().last);
    }
    // The first and last flags mark the ends of the quote, so the middle row has neither.
    QCOMPARE(flags, (QList<QPair<bool, bool>>{{true, false}, {false, false}, {false, true}}));
}

void TestDocIndex::tasksAndTables() {
    Build b;
    const BlockPtr task = b.node(BlockType::taskItem, {b.p("t"), b.ul({b.li("n")})});
    const BlockPtr table = b.table({{{"x"}}});
    // From the table down through row and cell to the paragraph.
    const BlockPtr inCell = table->children()[0]->children()[0]->children()[0];
    const EditorDocument doc = b.doc({b.tl({task}), table});
    const DocIndex index = DocIndex::build(doc);
    QCOMPARE(index.items()[0].gutters.last().marker->state, "pending");
    // Row 1 is the bullet nested in the task, so it carries the state of the task around it.
    QCOMPARE(index.items()[1].taskState, std::optional<QString>("pending"));
    // The rows are t, n and the table. The cell's paragraph has no row of its own but lies in row
    // 2, and the unit to move is the table.
    QVERIFY(!index.itemIndexOf(inCell->id()));
    QCOMPARE(index.itemIndexContaining(inCell->id()), std::optional<int>(2));
    QCOMPARE(index.unitOf(inCell->id())->id, table->id());
    QVERIFY(index.textIds().contains(inCell->id()));
    // textIds() holds t, n and the cell's paragraph in that order, so stepping on from n enters
    // the table.
    QCOMPARE(index.textAfter(index.textIds()[1]), std::optional<qint64>(inCell->id()));
    QVERIFY(!index.itemIndexContaining(task->id())); // a container has no row of its own
}

void TestDocIndex::indentGutters() {
    Build b;
    const BlockPtr second = b.node(BlockType::listItem, {b.p("b")}, {{"indent", qint64(1)}});
    const DocIndex index = DocIndex::build(b.doc({b.ul({b.li("a"), second}, {{"indent", qint64(2)}})}));
    QCOMPARE(index.items()[0].gutters.first(), Gutter::indentStep(2, false));
    const QList<Gutter> &g = index.items()[1].gutters;
    // Outermost first: the list's indent, then the item's own indent, then the list gutter.
    QCOMPARE(g.size(), 3);
    QCOMPARE(g[1], Gutter::indentStep(1, false));
    QCOMPARE(g[2].kind, GutterKind::list);
    QCOMPARE(index.unitById().value(second->id())->level, 2);
}

void TestDocIndex::boundariesAndTargets() {
    Build b;
    const EditorDocument doc = b.doc({b.p("p"), b.ul({b.li("a"), b.li("b")}), b.p("q")});
    const DocIndex index = DocIndex::build(doc);
    // Four rows have five edges, and each is a boundary here. The quote below has three rows but
    // is one unit, so a drop is possible just before and after it.
    QCOMPARE(dropBoundaries(index), (QList<int>{0, 1, 2, 3, 4}));
    QCOMPARE(dropBoundaries(DocIndex::build(b.doc({b.quote({b.p("1"), b.p("2"), b.p("3")})}))), (QList<int>{0, 3}));
    // Between a and b there are two choices: a place in the list before b, or one level deeper
    // inside a.
    QCOMPARE(describeAll(doc, dropTargetsAt(doc, index, 2)),
             (QStringList{"in a/b before b lv0", "in a before end sink lv1"}));
    // After the last item the list can also be left, which adds the place in the document before
    // q.
    QCOMPARE(describeAll(doc, dropTargetsAt(doc, index, 3)),
             (QStringList{"in a/b before end lv0", "in doc before q lv0", "in b before end sink lv1"}));
}

void TestDocIndex::nestedTargets() {
    Build b;
    const BlockPtr i1 = b.node(BlockType::listItem, {b.p("i1"), b.ul({b.li("j1")})});
    const EditorDocument doc = b.doc({b.ul({i1, b.li("i2")})});
    const DocIndex index = DocIndex::build(doc);
    // Two of the targets read "in j1" but mean different blocks: the first is the inner list,
    // whose whole text is j1, and the last is the item itself, marked by sink and by the deeper
    // level.
    QCOMPARE(describeAll(doc, dropTargetsAt(doc, index, 2)),
             (QStringList{"in j1 before end lv1", "in i1/j1/i2 before i2 lv0", "in j1 before end sink lv2"}));
}

void TestDocIndex::dropRules() {
    Build b;
    const BlockPtr i1 = b.node(BlockType::listItem, {b.p("i1"), b.ul({b.li("j1")})});
    const BlockPtr para = b.p("p");
    const EditorDocument doc = b.doc({b.ul({i1, b.li("i2")}), para});
    DropTarget insideItself;
    // The inner list of i1. Moving i1 there would put it inside its own subtree.
    insideItself.parent = i1->children()[1]->id();
    QVERIFY(!canDrop(doc, i1->id(), insideItself));
    // A sink names the item both as parent and as sink. The paragraph is refused because it is not
    // a list item.
    DropTarget sink;
    sink.parent = i1->id();
    sink.sink = i1->id();
    QVERIFY(!canDrop(doc, para->id(), sink));
    DropTarget beforeSelf;
    beforeSelf.before = para->id();
    QVERIFY(isNoopDrop(doc, para->id(), beforeSelf));
    // With neither parent nor before set, the target is the end of the document, where the
    // paragraph already stands. moveUnit() then returns nothing instead of an equal document.
    DropTarget atEnd;
    QVERIFY(isNoopDrop(doc, para->id(), atEnd)); // right before its next sibling: the end
    QVERIFY(!moveUnit(b.ids, doc, para->id(), atEnd));
    const BlockPtr i2 = doc.blocks()[0]->children()[1];
    DropTarget sinkI1;
    sinkI1.parent = i1->id();
    sinkI1.sink = i1->id();
    // i2 already comes right after i1, but sinking nests it one level deeper, so this is a real
    // change.
    QVERIFY(!isNoopDrop(doc, i2->id(), sinkI1));
}

void TestDocIndex::movesKeepListsWellFormed() {
    Build b;
    const BlockPtr list = b.ul({b.li("1"), b.li("2"), b.li("3"), b.li("4")});
    const BlockPtr para = b.p("p");
    const EditorDocument doc = b.doc({para, list});
    // Before the third item, so the paragraph has to split the list in two.
    DropTarget between;
    between.parent = list->id();
    between.before = list->children()[2]->id();
    const auto split = moveUnit(b.ids, doc, para->id(), between);
    QCOMPARE(docIndexShape(*split), R"(bulletList[listItem[paragraph["1"]], listItem[paragraph["2"]]], paragraph["p"], )"
                            R"(bulletList[listItem[paragraph["3"]], listItem[paragraph["4"]]])");
    // The first half keeps the list's id and the second gets a new one; sharing it would leave two
    // blocks with one id.
    QCOMPARE(split->blocks()[0]->id(), list->id());
    QVERIFY(split->blocks()[2]->id() != list->id());

    // An item moved to the top level is wrapped in a list of its old kind with its attributes.
    const BlockPtr ordered = b.ol({b.li("a"), b.li("b")}, {{"type", QStringLiteral("i")}, {"indent", qint64(1)}});
    const EditorDocument two = b.doc({b.p("x"), b.p("y"), ordered});
    DropTarget top;
    top.before = two.blocks()[1]->id();
    // The text also fixes the order of the attributes: the list made for the moved item prints
    // indent before type, while the list left behind prints them as built. A change of order fails
    // here even if the values are equal.
    QCOMPARE(docIndexShape(*moveUnit(b.ids, two, ordered->children()[0]->id(), top)),
             R"(paragraph["x"], orderedList{indent: 1, type: i}[listItem[paragraph["a"]]], paragraph["y"], )"
             R"(orderedList{type: i, indent: 1}[listItem[paragraph["b"]]])");
    // Next to a list of the same type and indent it joins.
    const BlockPtr other = b.ol({b.li("c")}, {{"indent", qint64(1)}});
    // Here the first list has the same indent but no "type" attribute. The item still joins it, as
    // the expected text shows, and that list's attributes stay as they were.
    const EditorDocument joined = b.doc({other, b.p("y"), ordered});
    DropTarget after;
    after.before = joined.blocks()[1]->id();
    QCOMPARE(docIndexShape(*moveUnit(b.ids, joined, ordered->children()[1]->id(), after)),
             R"(orderedList{indent: 1}[listItem[paragraph["c"]], listItem[paragraph["b"]]], paragraph["y"], )"
             R"(orderedList{type: i, indent: 1}[listItem[paragraph["a"]]])");
}

void TestDocIndex::sinkAndRetype() {
    Build b;
    const BlockPtr task = b.ti("t", "completed");
    const BlockPtr bullets = b.ul({b.li("a")});
    const EditorDocument doc = b.doc({bullets, b.tl({task})});
    DropTarget intoBullets;
    intoBullets.parent = bullets->id();
    // The task becomes a plain item and loses its state, and the task list it leaves empty
    // disappears.
    QCOMPARE(docIndexShape(*moveUnit(b.ids, doc, task->id(), intoBullets)),
             R"(bulletList[listItem[paragraph["a"]], listItem[paragraph["t"]]])");
    DropTarget intoTasks;
    intoTasks.parent = doc.blocks()[1]->id();
    // The other way round, the bullet becomes a task item with no state attribute. Both moves
    // start from the same doc, which the first one left unchanged.
    QCOMPARE(docIndexShape(*moveUnit(b.ids, doc, bullets->children()[0]->id(), intoTasks)),
             R"(taskList[taskItem{state: completed}[paragraph["t"]], taskItem[paragraph["a"]]])");

    const BlockPtr host = b.node(BlockType::listItem, {b.p("h"), b.ol({b.li("o")})});
    const BlockPtr plain = b.li("x");
    const EditorDocument sinkDoc = b.doc({b.ul({host, b.li("bare"), plain})});
    DropTarget sink;
    sink.parent = host->id();
    sink.sink = host->id();
    // The host already has a nested list, so x is added at its end and takes on its numbered kind,
    // not the bullets it came from.
    QCOMPARE(docIndexShape(*moveUnit(b.ids, sinkDoc, plain->id(), sink)),
             R"(bulletList[listItem[paragraph["h"], orderedList[listItem[paragraph["o"]], listItem[paragraph["x"]]]], )"
             R"(listItem[paragraph["bare"]]])");
    const BlockPtr bare = sinkDoc.blocks()[0]->children()[1];
    // This item has no nested list, so one is made for x, of the bullet kind x came from.
    sink.parent = sink.sink = bare->id();
    QCOMPARE(docIndexShape(*moveUnit(b.ids, sinkDoc, plain->id(), sink)),
             R"(bulletList[listItem[paragraph["h"], orderedList[listItem[paragraph["o"]]]], )"
             R"(listItem[paragraph["bare"], bulletList[listItem[paragraph["x"]]]]])");
}

void TestDocIndex::steps() {
    Build b;
    const BlockPtr list = b.ul({b.li("a"), b.li("b")});
    const EditorDocument doc = b.doc({b.p("p"), list});
    // The step up from the first item leads out of the list. The item lands above the paragraph in
    // a list of its own, not loose at the top level.
    const auto up = stepTarget(doc, list->children()[0]->id(), true);
    QVERIFY(up);
    QCOMPARE(docIndexShape(*moveUnit(b.ids, doc, list->children()[0]->id(), *up)),
             R"(bulletList[listItem[paragraph["a"]]], paragraph["p"], bulletList[listItem[paragraph["b"]]])");
    // The first block has nowhere to go up, and the last item of the last list has nowhere to go
    // down.
    QVERIFY(!stepTarget(doc, doc.blocks()[0]->id(), true));
    QVERIFY(!stepTarget(doc, list->children()[1]->id(), false));

    const BlockPtr nested = b.node(BlockType::listItem, {b.p("i1"), b.ul({b.li("j1"), b.li("j2")})});
    const EditorDocument ndoc = b.doc({b.ul({nested, b.li("i2")})});
    const qint64 j2 = nested->children()[1]->children()[1]->id();
    // j2 is the last of the inner list, so its step down goes out to the outer list, between i1
    // and i2.
    const auto down = stepTarget(ndoc, j2, false);
    QCOMPARE(docIndexShape(*moveUnit(b.ids, ndoc, j2, *down)),
             R"(bulletList[listItem[paragraph["i1"], bulletList[listItem[paragraph["j1"]]]], )"
             R"(listItem[paragraph["j2"]], listItem[paragraph["i2"]]])");
}

void TestDocIndex::duplicateAndDelete() {
    Build b;
    const BlockPtr table = b.table({{{"a"}, {"b"}}});
    const EditorDocument doc = b.doc({table});
    const EditorDocument dup = duplicateUnit(b.ids, doc, table->id());
    QCOMPARE(dup.blocks().size(), 2);
    QVERIFY(dup.blocks()[1]->sameContent(*table));
    const DocIndex index = DocIndex::build(dup);
    // Each table has six blocks: the table, one row, two cells and a paragraph in each cell.
    QCOMPARE(index.blockCount(), 2 * 6); // no id is shared between the copies
    // An unknown id leaves the blocks as they are. Deleting the last block, checked next, leaves
    // an empty paragraph in its place.
    QVERIFY(deleteUnit(b.ids, doc, 424242).blocks() == doc.blocks());
    QCOMPARE(docIndexShape(deleteUnit(b.ids, doc, table->id())), "paragraph[]");
}

void TestDocIndex::incrementalMatchesRebuild_data() {
    QTest::addColumn<quint32>("seed");
    // One run for each seed, named after it, so a failure tells which run to repeat.
    for (quint32 seed : {1u, 7u, 42u, 1234u, 99991u, 31337u})
        QTest::newRow(qPrintable(QString::number(seed))) << seed;
}

void TestDocIndex::incrementalMatchesRebuild() {
    QFETCH(quint32, seed);
    Build b;
    RandomEdits edits(b, seed);
    EditorDocument doc = edits.document();
    // This one index goes through all 300 steps, so an error left by one update can still show up
    // in later ones.
    DocIndex index = DocIndex::build(doc);
    // The rows as they were some edits ago, and that revision: rows said to be unchanged since then
    // must be the same rows, moved along at most.
    QList<FlatItem> before = index.items();
    quint64 since = index.revision();
    for (int step = 0; step < 300; ++step) {
        doc = edits.edit(doc);
        // The old index is moved into the update and replaced by its result, so nothing may refer
        // to the old one afterwards.
        index = DocIndex::update(std::move(index), doc);
        const QString diff = firstDifference(doc, index, DocIndex::build(doc));
        if (!diff.isEmpty())
            QFAIL(qPrintable(QStringLiteral("step %1: %2 in %3").arg(step).arg(diff, doc.debugText())));
        const auto unchanged = index.unchangedRowsSince(since);
        const QList<FlatItem> &rows = index.items();
        if (unchanged) {
            const auto [prefix, suffix] = *unchanged;
            // The two counts must not overlap. With 10 rows before and 11 now, a prefix of 4 and a
            // suffix of 6 say that one row was inserted at row 4.
            QVERIFY(prefix + suffix <= std::min(rows.size(), before.size()));
            auto same = [](const FlatItem &a, const FlatItem &b) {
                // Path, topIndex and units are left out on purpose: an edit further up may shift
                // them although the row itself is the same.
                return a.block == b.block && a.gutters == b.gutters && a.spaceBefore == b.spaceBefore &&
                       a.taskState == b.taskState;
            };
            for (int r = 0; r < prefix; ++r)
                QVERIFY2(same(rows[r], before[r]), qPrintable(QStringLiteral("step %1 row %2").arg(step).arg(r)));
            // Counts from the end, with r = 1 for the last row, because the two lists may differ
            // in length.
            for (int r = 1; r <= suffix; ++r)
                QVERIFY2(same(rows[rows.size() - r], before[before.size() - r]),
                         qPrintable(QStringLiteral("step %1 row -%2").arg(step).arg(r)));
        }
        // Compare against the rows of a few edits ago every so often.
        if (step % 5 == 4 || !unchanged) {
            // The rows and the revision must be taken together, as the counts for that revision
            // are checked against these rows. Steps 4, 9, 14 and so on renew them, so up to five
            // edits are spanned; with no answer for the old revision they are renewed at once.
            before = rows;
            since = index.revision();
        }
    }
}

void TestDocIndex::swapInTopBlocksMatchesWholeSwap() {
    Build b;
    RandomEdits edits(b, 5);
    for (int round = 0; round < 40; ++round) {
        const EditorDocument doc = edits.document();
        const QList<qint64> all = idsOf(doc);
        // x and y are drawn separately and may be the same block, or one may lie inside the other.
        const qint64 x = all[edits.pick(int(all.size()))];
        const qint64 y = all[edits.pick(int(all.size()))];
        const bool swap = edits.pick(2) == 1;
        // The top-level positions of the two blocks, possibly the same number twice. Limiting the
        // swap to these must give the same result as going through the whole document.
        const QList<int> tops{pathOf(doc, x)->first(), pathOf(doc, y)->first()};
        const EditorDocument whole = swapBlockIds(b.ids, doc, x, y, swap);
        const EditorDocument limited = swapBlockIds(b.ids, doc, x, y, swap, tops);
        // The ids are compared in document order, apart from the content, so a swap that reached
        // the wrong block shows up even where the texts are equal.
        QCOMPARE(idsOf(limited), idsOf(whole));
        QVERIFY(limited.sameContent(whole));
    }
}

QTEST_GUILESS_MAIN(TestDocIndex)
#include "tst_doc_index.moc"
