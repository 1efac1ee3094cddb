// The editor's table block (column widths, the grid's layout, spans, the handles with their menus and
// the line moves, the re-measure after typing) and block drag (scored drop places, the drop line, the
// preview's pictures).

#include "native_editor_rig.h"

#include "app/editor/native/engine/table_map.h"
#include "app/editor/native/ui/block_drag.h"
#include "app/editor/native/ui/editor_menus.h"
#include "app/ui/drag/drag_kit.h"
#include "app/editor/native/ui/table_block.h"
#include "app/editor/native/ui/table_grid.h"

#include <QScreen>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Ten pixels per character for a line, for a word the longest word's length.
std::pair<double, double> fakeMeasure(const QString &text, bool header) {
    // The longest word is the narrowest the text can get without breaking inside a word. Empty
    // text has no parts after the split, so it measures 0 for the word and 0 for the line, or 5 in
    // a header.
    double word = 0;
    for (const QString &w : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        word = std::max<double>(word, w.size() * 10);
    // The header's extra 5 goes on the line and not on the word, so a header cell differs from a
    // plain one in its preferred width while its minimum stays the same.
    return {text.size() * 10.0 + (header ? 5 : 0), word};
}

// Builds a cell with stored column widths, one entry for each column it covers. An entry of 0
// leaves that column unfixed, as in {50, 0} with a colspan of 2, where the first column alone is
// fixed.
BlockPtr withColwidth(Build &b, const QString &text, QList<qint64> widths, qint64 colspan = 1) {
    BlockAttrs attrs;
    // The colspan attribute is left out when it is 1, so a plain cell carries nothing but its
    // widths.
    if (colspan != 1)
        attrs.set(QStringLiteral("colspan"), colspan);
    attrs.set(QStringLiteral("colwidth"), widths);
    return b.node(BlockType::tableCell, {b.p(text)}, attrs);
}

// Runs the real width calculation with the fake measure, so expected widths follow from character
// counts and not from a font. The available width includes the frame's two pixels: 602 leaves 600
// for the columns.
std::vector<double> widthsOf(const BlockPtr &table, double available) {
    return tableColumnWidths(*table, tableLayoutOf(*table), available,
                             [](const BlockPtr &cell, bool header) { return fakeMeasure(cell->plainText(), header); });
}

// Compares with a small tolerance, since shares and scale factors are fractions. A failed check
// returns from this helper alone: the calling test is marked as failed but runs on to its next
// line.
void compareWidths(const std::vector<double> &actual, const std::vector<double> &expected) {
    // The sizes are compared first because the loop below indexes both vectors by the length of
    // the first.
    QCOMPARE(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        QVERIFY2(std::abs(actual[i] - expected[i]) < 1e-6,
                 qPrintable(QStringLiteral("column %1: %2 != %3").arg(i).arg(actual[i]).arg(expected[i])));
}

// A plain child of a fixed height, standing in for a cell.
class FixedCell : public QWidget {
public:
    // The height is given once and does not depend on the width, so row positions in the grid
    // tests can be worked out by hand.
    explicit FixedCell(int h) : m_h(h) {}
    // Tells a layout to ask heightForWidth, which is where the fixed height is given out.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return m_h; }

private:
    int m_h;
};

// Finds an entry by its id in the menu now open, searching all widgets because a popup need not be
// a child of the table block. The result is null both when no menu is open and when the open one
// lacks the entry, and tests use it for either. An entry that is shown but cannot be chosen is
// found and has an empty action.
const PopItem *itemOf(const QString &id) {
    const PopMenu *menu = nullptr;
    // A closed menu can still be among the application's widgets, hence the isClosed check. Were
    // several open, the last one met would win, and allWidgets promises no order, so tests close
    // one menu before they open the next.
    for (QWidget *w : QApplication::allWidgets())
        if (auto *m = qobject_cast<PopMenu *>(w); m && !m->isClosed())
            menu = m;
    if (!menu)
        return nullptr;
    for (const PopItem &item : menu->items())
        if (item.id == id)
            return &item;
    return nullptr;
}

} // namespace

// QtTest runs each private slot as a test of its own. The class has no fields: every test makes
// its own builder, rig or grid, so the tests can run alone or in another order.
class TstNativeTableBlock : public QObject {
    Q_OBJECT

private slots:
    void widthsScaleToFillAndFixedColumnsScaleToo() {
        // Both tables that fill their space lose 2 pixels to the frame first. In the second, 306
        // leaves 304 for columns of 40 and 112, together 152, so both double to 80 and 224: a
        // fixed width sets a proportion here, not a final size.
        Build b;
        // Two short columns both start at 112 and share the width equally.
        compareWidths(widthsOf(b.table({{{"a"}, {"b"}}}), 602), {300, 300});
        // A stored width of 30 becomes 40 and is scaled like the others.
        const BlockPtr fixed = b.node(BlockType::table, {b.node(BlockType::tableRow, {withColwidth(b, "x", {30}), b.cell({"y"})})});
        compareWidths(widthsOf(fixed, 306), {80, 224});
        // A header cell is measured bolder, here wide enough to set its column.
        compareWidths(widthsOf(b.table({{{"H:" + QString(10, 'w')}, {"b"}}}), 0), {151, 112});
    }

    void widthsBetweenMinimumAndPreferredAndOverflowCap() {
        Build b;
        // Minimums fit, preferred widths do not: each column gets its minimum plus an equal share.
        const QString longLine = QStringLiteral("aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa"); // 59 chars
        // The long line has 59 characters, so 590 + 46 = 636 preferred. Its longest word is only
        // two characters, which leaves the minimum at the floor of 112. The available 402 becomes
        // 400 without the frame.
        const BlockPtr t = b.table({{{longLine}, {"b"}}});
        // min 112 + 112, preferred 636 + 112; A = 400 -> 112 + 524 * (400-224)/(748-224)
        compareWidths(widthsOf(t, 402), {112 + 524 * 176.0 / 524, 112});
        // Minimums beyond the width: at least the minimum, at most 240 unless the minimum is larger.
        const BlockPtr wide = b.table({{{QString(30, 'w')}, {longLine}, {"c"}}});
        // The single word of 30 letters needs 300 + 22 = 322 and keeps it although that is above
        // 240. The long line would like 636 and is cut to 240, and the short cell stays at 112.
        compareWidths(widthsOf(wide, 300), {322, 240, 112});
    }

    void spanningCellWidensItsColumnsByHalfTheDifference() {
        Build b;
        const QString text(40, 'x'); // line 400 + 46 = 446 preferred, word 400 + 22 = 422 minimum
        const BlockPtr t = b.table({{{text, 2}}, {{"a"}, {"b"}}});
        // Minimum: (422 - 224) / 2 = 99 more each; preferred: (446 - 224) / 2 = 111 more each.
        // Available 300 < M = 422: overflow, each column = max(min 211, min(pref 223, 240)) = 223.
        compareWidths(widthsOf(t, 300), {223, 223});
        // A fixed column keeps its width; the other takes only its half.
        const BlockPtr mixed = b.node(BlockType::table, {b.node(BlockType::tableRow, {withColwidth(b, text, {50, 0}, 2)}),
                                                         b.node(BlockType::tableRow, {b.cell({"a"}), b.cell({"b"})})});
        // The spanning cell needs 422 where its columns have 50 + 112 = 162. Half of the missing
        // 260 would go to each, but the fixed column does not take its 130 and the other does not
        // take it over, so the two end narrower than the cell's minimum.
        const auto w = widthsOf(mixed, 100);
        QCOMPARE(w.size(), size_t(2));
        QCOMPARE(w[0], 50.0);
        // This is 112 + 130 = 242. The preferred width, 112 + 142 = 254, would be cut to 240 in an
        // overflowing table, so the larger minimum decides.
        QCOMPARE(w[1], 112 + (422 - 162) / 2.0); // overflowing: its minimum
    }

    void malformedTableDrawsSpansAsOne() {
        Build b;
        // Row 0 covers three slots, row 1 one: the map is not valid.
        const BlockPtr t = b.table({{{"a", 2}, {"b"}}, {{"c"}}});
        QVERIFY(!TableMap::of(*t).valid());
        // The layout is made even though the map is not valid, because a table that cannot be
        // edited by lines must still be drawn.
        const TableLayout layout = tableLayoutOf(*t);
        QCOMPARE(layout.columns, 3);
        QCOMPARE(layout.rows, 2);
        // A slot is written as column, then row. The second cell sits in column 2, since the first
        // still claims two columns when places are handed out, although the next check shows it
        // drawn one column wide.
        QCOMPARE(layout.slotOf(cellPosition(0, 1)), std::optional<QPoint>(QPoint(2, 0)));
        QCOMPARE(tableCellSpan(*t->children()[0]->children()[0], layout, QPoint(0, 0)), QPoint(1, 1));
        // Nonsense spans still give a drawable grid.
        const BlockPtr bad = b.table({{{"a", -4}, {"b", 5000}}, {{"c"}}});
        // A colspan of -4 counts as 1, which puts the second cell in column 1. The 5000 is cut as
        // well: one column for the first cell and at most 1000 for the second gives the bound of
        // 1001 below, so a bad document cannot make a huge grid.
        const TableLayout badLayout = tableLayoutOf(*bad);
        QCOMPARE(badLayout.slotOf(cellPosition(0, 1)), std::optional<QPoint>(QPoint(1, 0)));
        QVERIFY(badLayout.columns <= 1001);

        // The same table is now opened in an editor, to check that the widgets are placed by the
        // rules the layout calculation gave.
        EditorRig rig;
        rig.open({t});
        auto *block = rig.sliver().findChild<TableBlock *>();
        QVERIFY(block);
        QWidget *a = block->cellView(t->children()[0]->children()[0]->id());
        QWidget *bCell = block->cellView(t->children()[0]->children()[1]->id());
        const auto &x = block->grid()->lines().x;
        // Three columns have four boundaries, the right edge of the last one included.
        QCOMPARE(x.size(), size_t(4));
        QCOMPARE(a->x(), int(std::lround(x[0])));
        // The width is the difference of two rounded edges and not a rounded width, so neighbours
        // meet without a gap. With edges at 10.4 and 20.6 the cell is 21 - 10 = 11 wide, where
        // rounding 10.2 would give 10.
        QCOMPARE(a->width(), int(std::lround(x[1])) - int(std::lround(x[0])));
        QCOMPARE(bCell->x(), int(std::lround(x[2]))); // slot (0, 1) stays empty
    }

    // Drives the grid alone, without an editor. No event loop turns here, so the test calls
    // relayout itself after placing children and after changing the active line, before it reads
    // any position.
    void twoByTwoGridPositionsAndGutterChildren() {
        GridTable grid;
        grid.setWidths({100, 100});
        grid.setRows(2);
        grid.setGutter(QMarginsF(16, 20, 16, 16));
        auto *handle = new QWidget;
        handle->setFixedSize(24, 30);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                grid.place(new FixedCell(40), {GridSlot::cell, r, c, 1, 1, std::nullopt});
        grid.place(handle, {GridSlot::rowHandle, 0, 0, 1, 1, std::nullopt});
        grid.relayout();
        // The first boundary is the left gutter of 16 plus one pixel of frame, and then each
        // column adds its 100. The rows begin likewise at 20 + 1.
        QCOMPARE(grid.lines().x, (std::vector<double>{17, 117, 217}));
        QCOMPARE(grid.lines().y, (std::vector<double>{21, 61, 101}));
        // The columns' 200 plus one pixel of frame on each side. The gutter is not part of it, but
        // it is part of the measured size below: 16 + 202 + 16 = 234.
        QCOMPARE(grid.gridWidth(), 202.0);
        QCOMPARE(grid.gridRect(), QRectF(16, 20, 202, 82));
        QCOMPARE(grid.measuredSize(), QSizeF(234, 20 + 80 + 2 + 16));
        // No active row: the row handle sits by row 0, overlapping the frame by 8.
        QCOMPARE(handle->pos(), QPoint(0, 26));
        // Positions outside the grid go to the nearest column, so a pointer in the gutter or far
        // to the right still names one. A position exactly on a boundary, here 117, belongs to the
        // column on its right.
        QCOMPARE(grid.colAt(0), 0);
        QCOMPARE(grid.colAt(117), 1);
        QCOMPARE(grid.colAt(1000), 1);
        grid.setActive(1, 1);
        grid.relayout();
        // Row 1 runs from 61 to 101, so its middle is 81 and the handle's top is 81 - 15 = 66. The
        // handle was placed with row 0, but the active row decides where it sits.
        QCOMPARE(handle->pos(), QPoint(0, 66));
        // An equal decoration asks for no repaint.
        GridDecor decor;
        decor.dropRow = 1;
        grid.setDecor(decor);
        // The count is taken after the first call, so the check is about the second, equal
        // decoration and does not depend on how many repaints the first one asked for.
        const int repaints = grid.decorRepaints();
        grid.setDecor(decor);
        QCOMPARE(grid.decorRepaints(), repaints);
    }

    void rowSpansGrowTheLastRowNarrowestFirst() {
        const auto height = [](std::vector<double> heights) {
            // The inner function keeps its own copy of the heights, since the outer parameter is
            // gone by the time measureGrid calls it. It picks a height by the placement's index
            // and ignores the width.
            return [heights](size_t i, double) { return heights[i]; };
        };
        // Rows of 20 and 30 and a cell spanning both that needs 80: the second row becomes 60.
        std::vector<GridPlacement> cells{{GridSlot::cell, 0, 0, 1, 1, {}}, {GridSlot::cell, 1, 0, 1, 1, {}},
                                         {GridSlot::cell, 0, 1, 2, 1, {}}};
        // A placement gives row, column, row span and column span. The spanning cell finds 20 + 30
        // = 50 and lacks 30, which goes wholly to the last row it covers. Without a gutter the
        // lines begin at 1, just inside the frame.
        GridLines lines = measureGrid({50, 50}, 2, {}, cells, height({20, 30, 80}));
        QCOMPARE(lines.y, (std::vector<double>{1, 21, 81}));
        // Spans of 3 and 2 overlapping: the span-2 cell settles first, the span-3 then finds enough room.
        cells = {{GridSlot::cell, 0, 0, 3, 1, {}}, {GridSlot::cell, 0, 1, 2, 1, {}}, {GridSlot::cell, 2, 1, 1, 1, {}}};
        // The order matters. Row 2 is 30 from its own cell, the span of two makes row 1 60 tall,
        // and the span of three then finds its 90. Taken first, the span of three would have made
        // row 2 90 tall, and the table would end at 150 instead of 90.
        lines = measureGrid({50, 50}, 3, {}, cells, height({90, 60, 30}));
        QCOMPARE(lines.y, (std::vector<double>{1, 1, 61, 91}));
        // A span past the grid is cut at its edge.
        cells = {{GridSlot::cell, 0, 0, 5, 1, {}}};
        // The span of 5 is cut to the two rows there are, and the last of them takes all 40. Row 0
        // has no cell of its own and stays at height 0, so its two boundaries are both 1.
        lines = measureGrid({50}, 2, {}, cells, height({40}));
        QCOMPARE(lines.y, (std::vector<double>{1, 1, 41}));
    }

    // The same growth with real text: four paragraphs in a cell over two rows, beside cells of one
    // line each, so the rows are too low for it until the second one grows.
    void rowspanContentTallerThanItsRowsOnScreen() {
        EditorRig rig;
        Build &b = rig.b;
        const BlockPtr tall = b.node(BlockType::tableCell, {b.p("one"), b.p("two"), b.p("three"), b.p("four")},
                                     {{QStringLiteral("rowspan"), qint64(2)}});
        const BlockPtr t = b.node(BlockType::table, {b.node(BlockType::tableRow, {tall, b.cell({"a"})}),
                                                     b.node(BlockType::tableRow, {b.cell({"b"})})});
        rig.open({t});
        auto *block = rig.sliver().findChild<TableBlock *>();
        QVERIFY(block);
        const auto &y = block->grid()->lines().y;
        QCOMPARE(y.size(), size_t(3));
        QWidget *tallView = block->cellView(tall->id());
        // The cell may be one pixel short of the height it asks for, because its top and bottom
        // come from rounded grid lines.
        QVERIFY(tallView->height() >= tallView->heightForWidth(tallView->width()) - 1);
        QVERIFY(y[2] - y[1] > y[1] - y[0]); // the second row took the extra height
        QCOMPARE(block->cellView(t->children()[1]->children()[0]->id())->height(), int(std::lround(y[2] - y[1])));
    }

    void typingReMeasuresOnceAfterThePause() {
        EditorRig rig;
        const BlockPtr t = rig.b.table({{{"a"}, {"b"}}});
        rig.open({t});
        auto *block = rig.sliver().findChild<TableBlock *>();
        // The path goes from the table to its row, cell and paragraph. The caret is placed by the
        // paragraph's id, since that is the block that holds text.
        const qint64 firstText = t->children()[0]->children()[0]->children()[0]->id();
        rig.focus(firstText, 1);
        // A copy of the widths, so it still holds the old values after the table has been measured
        // again.
        const std::vector<double> before = block->lastWidths();
        rig.type(QStringLiteral(" a much longer text than before"));
        rig.ui.advanceMs(100);
        // The 100 ms are still within the pause, so nothing is measured yet and the columns do not
        // shift while the user types.
        QCOMPARE(block->remeasures(), 0);
        QCOMPARE(block->lastWidths(), before);
        rig.ui.advanceMs(TableBlock::kRemeasureMs);
        // All the typed text together costs one measure, however many characters it has.
        QCOMPARE(block->remeasures(), 1);
        QVERIFY(block->lastWidths()[0] > before[0]);
        QCOMPARE(rig.focused(), rig.field(firstText)); // the caret stayed in its cell
    }

    void handlesFollowTheCaretAndMenusSelect() {
        EditorRig rig;
        // The menu labels are compared as English text below, so the language must not come from
        // the machine the test runs on.
        rig.ui.root->setLocale(QLocale(QLocale::English));
        const BlockPtr t = rig.b.table({{{"a"}, {"b"}, {"c"}}, {{"d"}, {"e"}, {"f"}}, {{"g"}, {"h"}, {"i"}}});
        rig.open({t});
        auto *block = rig.sliver().findChild<TableBlock *>();
        const qint64 id = t->id();
        // Before the caret enters the table the handle may not exist yet, or may exist hidden.
        // Either is accepted, so the test does not tie the block to making its handles at a
        // certain time.
        QVERIFY(!block->handle(GridSlot::rowHandle) || !block->handle(GridSlot::rowHandle)->isVisible());
        const qint64 e = t->children()[1]->children()[1]->children()[0]->id();
        rig.focus(e, 0);
        // Going into the paragraph of the middle cell is enough to set the active row and column,
        // and the handles are placed by these.
        QCOMPARE(block->grid()->activeRow(), std::optional<int>(1));
        QCOMPARE(block->grid()->activeCol(), std::optional<int>(1));
        QVERIFY(block->handle(GridSlot::addRow)->isVisible());
        QCOMPARE(block->handle(GridSlot::rowHandle)->objectName(), QStringLiteral("table-row-handle-%1").arg(id));

        block->tableMenu();
        rig.settle();
        QVERIFY(itemOf(QStringLiteral("table-copy")));
        // An open menu selects what it acts on, here the whole table. Closing it takes the
        // selection away again, which is checked once the events have settled.
        QCOMPARE(rig.ctrl->tableSelection().value()->kind, QStringLiteral("all"));
        PopMenu::closeAll(block);
        rig.settle();
        QVERIFY(!rig.ctrl->tableSelection().value());

        block->colMenu(2);
        rig.settle();
        // The rectangle is left, top, right and bottom, with the last two exclusive: {2, 0, 3, 3}
        // is column 2 over all three rows.
        QCOMPARE(rig.ctrl->tableSelection().value()->rect, (TableRect{2, 0, 3, 3}));
        QCOMPARE(itemOf(QStringLiteral("col-header"))->label, QStringLiteral("Mark as header"));
        // An impossible move stays in the menu without an action. Column 2 is the last of three,
        // so it can go left but not right.
        QVERIFY(!itemOf(QStringLiteral("col-move-right"))->action);
        QVERIFY(itemOf(QStringLiteral("col-move-left"))->action);
        PopMenu::closeAll(block);
        // With true the block appends a row: the table's children are its rows, and their number
        // goes from 3 to 4.
        block->append(true);
        rig.settle();
        QCOMPARE(rig.ctrl->document().blocks().first()->children().size(), 4);
    }

    void tiedColumnsMoveTogether() {
        EditorRig rig;
        // The first cell of row 0 covers columns 0 and 1. Moving one of them alone would tear that
        // cell apart, so the two form one group, and moves are worked out for the group.
        const BlockPtr t = rig.b.table({{{"ab", 2}, {"c"}}, {{"a"}, {"b"}, {"c2"}}});
        rig.open({t});
        auto *block = rig.sliver().findChild<TableBlock *>();
        rig.focus(t->children()[0]->children()[1]->children()[0]->id(), 0);
        block->colMenu(0);
        rig.settle();
        QVERIFY(!itemOf(QStringLiteral("col-move-left"))->action);
        // The group can go right because column 2 lies beyond it. It cannot go left, since it
        // already begins at column 0.
        QVERIFY(itemOf(QStringLiteral("col-move-right"))->action);
        PopMenu::closeAll(block);
        rig.settle();
        // Dragging column 1 past column 2 moves both tied columns.
        GridTable *grid = block->grid();
        // The line drag takes global positions, so points worked out from the grid's own lines are
        // mapped first. This one is in the middle of column 1.
        const QPointF start = grid->mapToGlobal(QPointF((grid->lines().x[1] + grid->lines().x[2]) / 2, 30));
        // The drag starts on column 1, with false for columns and true for rows. The group and the
        // band then begin at column 0, which shows that grabbing either tied column takes both.
        block->startLine(1, start, false);
        QVERIFY(block->lineDrag());
        QCOMPARE(block->lineDrag()->group, (LineGroup{0, 1}));
        QCOMPARE(grid->decor().band, std::optional<TableRect>(TableRect{0, 0, 2, 2}));
        block->moveLine(grid->mapToGlobal(QPointF(grid->lines().x[3] + 2, 30)));
        // A target is the number of a boundary and not of a column: with three columns, 3 is the
        // right edge of the last.
        QCOMPARE(block->lineDrag()->target, std::optional<int>(3));
        QCOMPARE(grid->decor().dropColumn, std::optional<int>(3));
        block->endLine(true);
        rig.settle();
        // Both rows change in step: c and c2 come first, and the spanning cell still lies above
        // the two cells it covered.
        QCOMPARE(tableText(*rig.ctrl->document().blocks().first()), QStringLiteral("c ab(2x1) | c2 a b"));
        // The drag state must be gone after the drop, so that the next drag starts afresh.
        QVERIFY(!block->lineDrag());
    }

    void droppingALineNextToItselfMovesNothing() {
        EditorRig rig;
        const BlockPtr t = rig.b.table({{{"a"}}, {{"b"}}, {{"c"}}});
        rig.open({t});
        auto *block = rig.sliver().findChild<TableBlock *>();
        GridTable *grid = block->grid();
        const QString before = tableText(*t);
        // The pointer starts 5 pixels below the top of row 1, and the true says that a row is
        // dragged.
        block->startLine(1, grid->mapToGlobal(QPointF(30, grid->lines().y[1] + 5)), true);
        // One pixel above boundary 2 is nearest to the row's own bottom edge. A drop there would
        // leave the order a, b, c as it is, so there is no target and no drop line.
        block->moveLine(grid->mapToGlobal(QPointF(30, grid->lines().y[2] - 1)));
        QCOMPARE(block->lineDrag()->target, std::nullopt); // its own bottom boundary
        QCOMPARE(grid->decor().dropRow, std::nullopt);
        // The drop is confirmed, but without a target it changes nothing, and it must not leave
        // the row selected either.
        block->endLine(true);
        rig.settle();
        QCOMPARE(tableText(*rig.ctrl->document().blocks().first()), before);
        QVERIFY(!rig.ctrl->tableSelection().value());
        // A cancelled drag moves nothing either.
        block->startLine(0, grid->mapToGlobal(QPointF(30, grid->lines().y[0] + 5)), true);
        block->moveLine(grid->mapToGlobal(QPointF(30, grid->lines().y[3])));
        // A real target is needed before the cancel. Without one, the unchanged text below would
        // not show that cancelling is what kept the row in place.
        QCOMPARE(block->lineDrag()->target, std::optional<int>(3));
        // With false the drag ends without its move, although the drop line was showing at the
        // bottom of the table.
        block->endLine(false);
        rig.settle();
        QCOMPARE(tableText(*rig.ctrl->document().blocks().first()), before);
        QVERIFY(!rig.ctrl->tableSelection().value());
    }

    void oneRowTableAndAllRowsMerged() {
        EditorRig rig;
        rig.ui.root->setLocale(QLocale(QLocale::English));
        const BlockPtr one = rig.b.table({{{"a"}, {"b"}}});
        // The first cell covers both rows, which ties them into one group. With no row outside the
        // group, there is nowhere to move it.
        const BlockPtr merged = rig.b.table({{{"m", 1, 2}, {"x"}}, {{"y"}}});
        rig.open({one, rig.b.p("between"), merged});
        const auto blocks = rig.sliver().findChildren<TableBlock *>();
        QCOMPARE(blocks.size(), 2);
        for (TableBlock *block : blocks) {
            block->startLine(0, block->grid()->mapToGlobal(QPointF(30, 30)), true);
            rig.settle();
            // For both tables the drag is refused at its start with a notice: one has a single
            // row, the other a single group, and neither has a second place to drop.
            QVERIFY(!block->lineDrag());
            QCOMPARE(rig.ctrl->notice().value()->code, QStringLiteral("rows-all-merged"));
        }
        // The order in which findChildren returns the blocks is not relied on: the one-row table
        // is picked by its id.
        TableBlock *oneBlock = blocks[0]->tableId() == one->id() ? blocks[0] : blocks[1];
        oneBlock->rowMenu(0);
        rig.settle();
        // The only row is both first and last, so both moves are shown without an action.
        QVERIFY(!itemOf(QStringLiteral("row-up"))->action);
        QVERIFY(!itemOf(QStringLiteral("row-down"))->action);
        QCOMPARE(itemOf(QStringLiteral("row-header"))->label, QStringLiteral("Header row"));
        PopMenu::closeAll(oneBlock);
    }

    void malformedTableRefusesLineWorkButOpensItsMenu() {
        EditorRig rig;
        const BlockPtr t = rig.b.table({{{"a", 2}, {"b"}}, {{"c"}}});
        rig.open({t});
        auto *block = rig.sliver().findChild<TableBlock *>();
        block->colMenu(0);
        rig.settle();
        QCOMPARE(rig.ctrl->notice().value()->code, QStringLiteral("table-malformed"));
        // No column menu opens for a malformed table, so the entry is not found at all. This
        // differs from an entry that is shown but cannot be used, as in the table menu below.
        QVERIFY(!itemOf(QStringLiteral("col-left")));
        block->tableMenu();
        rig.settle();
        // The table menu still opens. Its header row entry depends on a valid grid and has no
        // action, while deleting works, so the user can always get rid of such a table.
        QVERIFY(!itemOf(QStringLiteral("table-header-row"))->action);
        QVERIFY(itemOf(QStringLiteral("table-delete"))->action);
        PopMenu::closeAll(block);
    }

    void overflowScrollsAndFadesTheSideThatCanScroll() {
        // Dark, where the frame's line stands out from what lies behind it.
        EditorRig rig({700, 600}, QStringLiteral("dark"));
        // Each name is one long word without spaces, so no column can get narrower than its word,
        // and eight of them do not fit a window 700 wide.
        QList<Build::Cell> row;
        for (int i = 0; i < 8; ++i)
            row << Build::Cell{QStringLiteral("column%1withalongword").arg(i)};
        rig.open({rig.b.p(QStringLiteral("Before the table")), rig.b.table({row})});
        auto *block = rig.sliver().findChild<TableBlock *>();
        QVERIFY(block->overflows());
        QVERIFY(block->scrollBar()->isVisible());
        QCOMPARE(block->fadeLeft(), 0.0);
        QCOMPARE(block->fadeRight(), TableBlock::kFade);
        const int x0 = block->grid()->x();
        block->scrollBar()->setValue(10);
        // The left fade is as wide as the distance scrolled, here 10, so it comes in gradually
        // instead of appearing at full width. The grid moves left by the same 10.
        QCOMPARE(block->fadeLeft(), 10.0);
        QCOMPARE(block->grid()->x(), x0 - 10);
        // The right edge fades out over what lies behind the table (here the row's selection tint): the
        // frame's top line shows in full away from the edge, about half at mid-fade and hardly at the
        // edge, where the tint shows instead. Both the window's own painting and a grab of it.
        rig.ctrl->selectBlocks(1, 1);
        // The selection's tint has to be painted before the pictures are taken, since the check at
        // the right edge compares against it.
        QCoreApplication::processEvents();
        for (const QImage &shot : {QGuiApplication::primaryScreen()->grabWindow(block->window()->winId()).toImage(),
                                   block->window()->grab().toImage()}) {
            // The frame's top line is found in the window's coordinates, because both pictures
            // show the whole window. They are used directly as pixel positions, which holds at a
            // device pixel ratio of 1.
            const QPoint line = block->mapTo(block->window(), QPoint(0, int(block->grid()->gridRect().top())));
            // A row of pixels near the block's top, above the frame, shows what lies behind the
            // table without any line on it.
            const int above = block->mapTo(block->window(), QPoint(0, 2)).y();
            const auto apart = [](const QColor &a, const QColor &b) {
                return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
            };
            // Compares the line with the background in the same column of pixels, so a tint behind
            // both does not count as part of the line.
            const auto ink = [&](int x) {
                return apart(shot.pixelColor(line.x() + x, line.y()), shot.pixelColor(line.x() + x, above));
            };
            // The full strength is read 64 pixels from the edge, outside the fade. It must be
            // above 150, or the fractions of it checked next would mean little.
            const int full = ink(block->width() - 64);
            QVERIFY2(full > 150, qPrintable(QString::number(full)));
            QVERIFY2(ink(block->width() - 16) < full * 3 / 4 && ink(block->width() - 16) > full / 4,
                     qPrintable(QString::number(ink(block->width() - 16))));
            // The tint is compared with the bottom row of the window, where there is none. If it
            // could not be told from the plain background, the last check would prove nothing
            // about what shows through at the edge.
            const int tinted = apart(shot.pixelColor(line.x() + block->width() - 1, above),
                                     shot.pixelColor(line.x() + block->width() - 1, shot.height() - 1));
            QVERIFY2(tinted > 20, qPrintable(QString::number(tinted)));
            QVERIFY2(ink(block->width() - 1) * 2 < tinted, qPrintable(QString::number(ink(block->width() - 1))));
        }
        rig.ctrl->clearBlockSelection();
        // At the far end nothing is left to scroll to on the right, so that fade goes away.
        block->scrollBar()->setValue(block->scrollBar()->maximum());
        QCOMPARE(block->fadeRight(), 0.0);
        // The grid's height is rounded up so that no part of a pixel is cut off, and an
        // overflowing block is 10 taller than that.
        QCOMPARE(block->height(), int(std::ceil(block->grid()->measuredSize().height())) + 10);
    }

    void cellTextKeepsItsLinesAtAnyWidthThatHoldsThemAndWrapsWhenNarrower() {
        EditorRig rig;
        const BlockPtr t = rig.b.table({{Build::Cell{QStringLiteral("several short words")}}});
        rig.open({t});
        // The cell must be woken first, since a resting cell of plain text has no field to ask for
        // heights.
        rig.sliver().findChild<TableBlock *>()->cellView(t->children()[0]->children()[0]->id())->wake();
        TextBlockField *f = rig.field(t->children()[0]->children()[0]->children()[0]->id());
        QVERIFY(f);
        // The widths are asked in this order on purpose: wide, slightly narrower, two narrow ones
        // that wrap, then wide again. An answer kept from one width must not be given for another
        // that breaks the lines differently.
        const int oneLine = f->heightForWidth(400);
        QCOMPARE(f->heightForWidth(399), oneLine);
        QVERIFY(f->heightForWidth(40) > oneLine);
        QVERIFY(f->heightForWidth(41) > oneLine);
        QCOMPARE(f->heightForWidth(400), oneLine);
    }

    // A resting cell tells its height from the table's measure of its text without laying the text
    // out, but only for the very text measured: a cell given new text (here by the whole document
    // being replaced, with its ids kept) is laid out again and wraps, and its height is the one its
    // field then has. Typing into a cell of an overflowing table widens its column after the pause.
    void restingCellHeightsFollowNewTextAndWidthsFollowTyping() {
        EditorRig rig;
        QList<Build::Cell> cells;
        // Twelve columns of at least 112 come to 1344, more than the editor offers, so the table
        // overflows. Its columns then follow their text and are not stretched to fill the space,
        // which makes a widening measurable.
        for (int c = 0; c < 12; ++c)
            cells << Build::Cell{QStringLiteral("word")};
        const BlockPtr t = rig.b.table({cells, cells});
        rig.open({t});
        auto *block = rig.sliver().findChild<TableBlock *>();
        QVERIFY(block->overflows());
        const BlockPtr cell = t->children()[0]->children()[3];
        TableCellView *view = block->cellView(cell->id());
        QVERIFY(view->resting());
        const int oneLine = view->height();
        // Copied before any change, to compare column 5 with after the typing.
        const std::vector<double> widths = block->lastWidths();

        const BlockPtr paragraph = cell->children()[0];
        const QString longText = QStringLiteral("many more words than one line of the column can hold at all");
        BlockNode::Parts parts;
        parts.inlines = Inlines{TextInline::make(longText)};
        // The path {0, 0, 3, 0} leads through the table, row 0 and cell 3 to its paragraph. Only
        // that paragraph is exchanged, and the view fetched earlier goes on serving the same cell.
        rig.ctrl->replaceDocument(
            rig.ctrl->document().replaceAt(rig.b.ids, {0, 0, 3, 0}, {paragraph->copyWith(rig.b.ids, parts)}));
        rig.settle();
        // The cell took the new text without waking, so its height was worked out with no field
        // there to lay the text out.
        QVERIFY(view->resting());
        QVERIFY(view->height() > oneLine);
        const int resting = view->height();
        view->wake();
        rig.settle();
        // Waking must not change the height, or the rows below would jump when the pointer passes
        // over a cell.
        QCOMPARE(view->height(), resting);

        // Read from the present document, because the one the test opened has been replaced.
        // Offset 4 below is the end of "word".
        const BlockPtr other = rig.ctrl->document().blocks().first()->children()[1]->children()[5];
        rig.focus(other->children()[0]->id(), 4);
        rig.type(QStringLiteral(" and a great deal more"));
        rig.ui.advanceMs(TableBlock::kRemeasureMs + 10);
        QVERIFY(block->lastWidths()[5] > widths[5]);
        QCOMPARE(rig.focused(), rig.field(other->children()[0]->id()));
    }

    // Cells of plain paragraphs rest without rows or fields and paint what their fields would paint; a
    // cell holding anything else is awake from the start.
    void restingCellsPaintWhatTheirFieldsWould() {
        EditorRig rig({900, 500}, QStringLiteral("dark"));
        Build &b = rig.b;
        // Bold, a link and a mention in one paragraph: a resting cell has to paint formatted text
        // too, not just plain letters.
        const BlockPtr rich = b.node(BlockType::tableCell, {b.p({b.t("bold ", {Mark(MarkType::bold)}),
                                                                 b.t("and a link ", {Mark::link("https://x.y")}), b.mention()})});
        const BlockPtr two = b.node(BlockType::tableCell, {b.p("first"), b.p("a second paragraph long enough to wrap in its column")});
        // A list is not a plain paragraph, so this cell needs its rows at once and serves as the
        // opposite case.
        const BlockPtr list = b.node(BlockType::tableCell, {b.ul({b.li("item")})});
        const BlockPtr t = b.node(BlockType::table, {b.node(BlockType::tableRow, {b.cell({"H:Header"}), b.cell({"H:Other"}), b.cell({"H:x"})}),
                                                     b.node(BlockType::tableRow, {rich, two, list})});
        rig.open({t});
        // The editor's look changes while the cells rest: they, and the fields made later, take the new one.
        rig.ui.env.setPalette(zidurezPaletteOrDark(QStringLiteral("light")));
        rig.ui.advanceMs(400);
        auto *block = rig.sliver().findChild<TableBlock *>();
        QVERIFY(block->cellView(rich->id())->resting());
        // Neither rows nor fields have been made, so the picture taken below can only come from
        // the resting cells' own painting.
        QVERIFY(block->cellView(rich->id())->rows().isEmpty());
        QVERIFY(block->cellView(two->id())->resting());
        QVERIFY(!rig.field(two->children()[1]->id()));
        QVERIFY(!block->cellView(list->id())->resting());
        // The lines are copied and the picture is taken before any cell is woken, as the state to
        // compare with.
        const GridLines lines = block->grid()->lines();
        const QImage resting = block->grab().toImage();
        for (const BlockPtr &row : t->children())
            for (const BlockPtr &cell : row->children())
                block->cellView(cell->id())->wake();
        rig.settle();
        QVERIFY(!block->cellView(two->id())->resting());
        QVERIFY(rig.field(two->children()[1]->id()));
        // The lines are compared before the pictures, so that a shifted layout is reported as such
        // and not as a difference in painting.
        QCOMPARE(block->grid()->lines().x, lines.x);
        QCOMPARE(block->grid()->lines().y, lines.y);
        // The pictures must match pixel for pixel. A difference of one pixel would be seen as a
        // flicker each time a cell wakes.
        QCOMPARE(block->grab().toImage(), resting);
    }

    // A resting cell wakes where it is used: the pointer passing over it, a click (the caret lands where
    // it was clicked), a drag that selects, the caret sent into it after its row moved.
    void aRestingCellWakesWhereItIsUsed() {
        EditorRig rig;
        const BlockPtr t = rig.b.table({{{"alpha"}, {"beta"}, {"gamma"}}, {{"delta"}, {"epsilon"}, {"zeta"}}});
        rig.open({t});
        auto *block = rig.sliver().findChild<TableBlock *>();
        // This looks cells up in the table as it was opened and is used for ids, which stay with a
        // cell when it moves. textAt below reads the present document by position. After a row is
        // added the two differ, and the end of the test relies on that.
        const auto cellAt = [&](int r, int c) { return t->children()[r]->children()[c]; };
        const auto textOf = [&](int r, int c) { return cellAt(r, c)->children()[0]->id(); };
        const auto textAt = [&](int r, int c) {
            return rig.ctrl->document().blocks().first()->children()[r]->children()[c]->plainText();
        };

        // A click between "al" and "pha".
        TableCellView *alpha = block->cellView(cellAt(0, 0)->id());
        QVERIFY(alpha->resting());
        // The cell's own text style and scale are measured, so the click falls between the same
        // two letters whatever font the machine has.
        QFontMetricsF metrics(textBlockStyle(rig.sliver().scope().theme, *cellAt(0, 0)->children()[0], kCellScale, false,
                                             std::nullopt, false).font());
        const QPoint click(10 + int(std::lround(metrics.horizontalAdvance(QStringLiteral("al")))), 6 + 10);
        // The click is sent to the cell itself. How it gets there through the grid is tested in
        // theGridHandsAStandInThePointerOverIt.
        QTest::mouseClick(alpha, Qt::LeftButton, {}, click);
        rig.settle();
        QVERIFY(!alpha->resting());
        QCOMPARE(rig.focused(), rig.field(textOf(0, 0)));
        rig.type(QStringLiteral("X"));
        // The position of the X shows where the caret was: after two letters, and not at the start
        // or the end of the text.
        QCOMPARE(textAt(0, 0), QStringLiteral("alXpha"));

        // Pressing at the start of "epsilon" and dragging past its end selects it all.
        TableCellView *epsilon = block->cellView(cellAt(1, 1)->id());
        QVERIFY(epsilon->resting());
        // The press lands on a cell that has no field yet. The cell must wake and hand the rest of
        // the same gesture to its new field, or the drag would select nothing.
        QTest::mousePress(epsilon, Qt::LeftButton, {}, QPoint(10, 16));
        QTest::mouseMove(epsilon, QPoint(epsilon->width() - 12, 16));
        QTest::mouseRelease(epsilon, Qt::LeftButton, {}, QPoint(epsilon->width() - 12, 16));
        rig.settle();
        TextBlockField *field = rig.field(textOf(1, 1));
        QVERIFY(field);
        QCOMPARE(rig.focused(), field);
        const TextSelection sel = field->textController()->value().selection;
        QCOMPARE(sel.start(), qint64(0));
        // The whole of "epsilon" is 7 characters, so the selection runs from 0 to 7.
        QCOMPARE(sel.end(), qint64(7));

        // The pointer passing over a cell wakes it.
        TableCellView *zeta = block->cellView(cellAt(1, 2)->id());
        QVERIFY(zeta->resting());
        // A move without a button is enough to wake the cell, so its field is there before a click
        // comes.
        QTest::mouseMove(zeta, QPoint(20, 10));
        rig.settle();
        QVERIFY(!zeta->resting());

        // A row added above moves the resting "gamma" down: the caret sent there edits it in its new place.
        QVERIFY(block->cellView(cellAt(0, 2)->id())->resting());
        rig.ctrl->tableAction(t->id(), TableOp::addRowBefore, TableRect{0, 0, 3, 1});
        rig.settle();
        // Moving down a row neither woke the cell nor lost its view, which is still found by the
        // old id.
        QVERIFY(block->cellView(cellAt(0, 2)->id())->resting());
        rig.focus(textOf(0, 2), 5);
        QCOMPARE(rig.focused(), rig.field(textOf(0, 2)));
        rig.type(QStringLiteral("!"));
        // The text is now in row 1, and the cell above it in the new row is empty. An edit that
        // used the old position would have put the mark there.
        QCOMPARE(textAt(1, 2), QStringLiteral("gamma!"));
        QCOMPARE(textAt(0, 2), QString());
    }

    // A resting cell is hidden, so the window hands the pointer over it to the grid, which passes it on:
    // a click there puts the caret where it was clicked, a drag from there selects, a right click opens
    // the text's menu.
    void theGridHandsAStandInThePointerOverIt() {
        EditorRig rig;
        const BlockPtr t = rig.b.table({{{"alpha"}, {"beta"}, {"gamma"}}});
        rig.open({t});
        auto *block = rig.sliver().findChild<TableBlock *>();
        GridTable *grid = block->grid();
        const auto cellAt = [&](int c) { return t->children()[0]->children()[c]; };
        const auto textOf = [&](int c) { return cellAt(c)->children()[0]->id(); };
        const auto viewAt = [&](int c) { return block->cellView(cellAt(c)->id()); };
        for (int c = 0; c < 3; ++c) {
            QVERIFY(viewAt(c)->resting());
            // Hidden and resting go together here, and the hiding is what makes the window give
            // the pointer to the grid.
            QVERIFY(viewAt(c)->isHidden());
        }

        QFontMetricsF metrics(textBlockStyle(rig.sliver().scope().theme, *cellAt(0)->children()[0], kCellScale, false,
                                             std::nullopt, false).font());
        const QPoint click = viewAt(0)->pos() + QPoint(10 + int(std::lround(metrics.horizontalAdvance(QStringLiteral("al")))), 16);
        // childAt passes over hidden widgets, so nothing is found under the pointer. This confirms
        // that a real click would reach the grid, as the simulated one does.
        QCOMPARE(grid->childAt(click), nullptr);
        QTest::mouseClick(grid, Qt::LeftButton, {}, click);
        rig.settle();
        QVERIFY(!viewAt(0)->resting());
        QVERIFY(viewAt(0)->isVisible());
        QCOMPARE(rig.focused(), rig.field(textOf(0)));
        rig.type(QStringLiteral("X"));
        QCOMPARE(rig.ctrl->document().blocks().first()->children()[0]->children()[0]->plainText(), QStringLiteral("alXpha"));

        TableCellView *beta = viewAt(1);
        // The end point is worked out in the grid's coordinates, since press, move and release all
        // go to the grid, even once the cell has woken.
        const QPoint end = beta->pos() + QPoint(beta->width() - 12, 16);
        QTest::mousePress(grid, Qt::LeftButton, {}, beta->pos() + QPoint(10, 16));
        QTest::mouseMove(grid, end);
        QTest::mouseRelease(grid, Qt::LeftButton, {}, end);
        rig.settle();
        QCOMPARE(rig.focused(), rig.field(textOf(1)));
        const TextSelection sel = rig.field(textOf(1))->textController()->value().selection;
        QCOMPARE(sel.start(), qint64(0));
        QCOMPARE(sel.end(), qint64(4));

        const QPoint onGamma = viewAt(2)->pos() + QPoint(12, 16);
        // The event is built by hand with its place both in the grid and on the screen.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, onGamma, grid->mapToGlobal(onGamma));
        QApplication::sendEvent(grid, &menu);
        rig.settle();
        QVERIFY(!viewAt(2)->resting());
        QCOMPARE(rig.focused(), rig.field(textOf(2)));
        // The paste entry shows that the text's own menu opened. The cell had to wake and take the
        // focus first, so that the menu has a field to act on.
        QVERIFY(itemOf(QStringLiteral("paste")));
        PopMenu::closeAll(block);
    }

    void caretScrollsAnOverflowingTableToItsCell() {
        EditorRig rig({700, 600});
        QList<Build::Cell> row;
        for (int i = 0; i < 8; ++i)
            row << Build::Cell{QStringLiteral("column%1withalongword").arg(i)};
        const BlockPtr t = rig.b.table({row});
        rig.open({t});
        auto *block = rig.sliver().findChild<TableBlock *>();
        QVERIFY(block->overflows());
        QCOMPARE(block->scrollBar()->value(), 0);
        // The grid's parent is the window it scrolls in, so positions measured in it tell what is
        // in view, whatever the scroll bar's value.
        QWidget *view = block->grid()->parentWidget();
        const auto textOf = [&](int column) { return t->children()[0]->children()[column]->children()[0]->id(); };
        // The caret's place is taken from its field through screen coordinates into that view, so
        // the scrolled grid in between needs no separate correction.
        const auto caretX = [&] {
            TextBlockField *f = rig.focused();
            return view->mapFromGlobal(f->mapToGlobal(f->caretRect(f->textController()->value().selection.extent).topLeft())).x();
        };
        // Into the last cell, at the end of its text: the grid scrolls so the caret is clear of the fade.
        rig.focus(textOf(7), 21);
        QCOMPARE(rig.focused(), rig.field(textOf(7)));
        QVERIFY(block->scrollBar()->value() > 0);
        QVERIFY2(caretX() <= view->width() - TableBlock::kFade, qPrintable(QString::number(caretX())));
        // The caret has to be clear of the left fade as well, so scrolling too far would also
        // fail.
        QVERIFY(caretX() >= TableBlock::kFade);
        // Typing at the right edge keeps the caret in view; going back to the first cell scrolls back.
        rig.type(QStringLiteral("xyz"));
        QVERIFY(caretX() <= view->width() - TableBlock::kFade);
        rig.focus(textOf(0), 0);
        // Back at the first cell the grid scrolls to its very start and does not stop as soon as
        // the caret is clear of the fade.
        QCOMPARE(block->scrollBar()->value(), 0);
        // A cell already in view does not move the grid.
        rig.focus(textOf(1), 0);
        QCOMPARE(block->scrollBar()->value(), 0);
    }

    void blockDropScoringPicksTheLevelBySidewaysMove() {
        EditorRig rig;
        Build &b = rig.b;
        const BlockPtr first = b.ul({b.li("a1"), b.li("a2")});
        const BlockPtr second = b.ul({b.li("b1"), b.li("b2")});
        const BlockPtr after = b.p("after");
        rig.open({first, second, after});
        // The driver must be set on the hub before the drag starts, since the hub passes start,
        // update and end on to it.
        auto driver = std::make_shared<BlockDrag>(rig.sliver().hub(), rig.sliver());
        rig.sliver().hub().setDriver(driver);
        BlockDragHub &hub = rig.sliver().hub();
        const qint64 unit = first->children()[0]->id();
        EditorRow *afterRow = rig.sliver().rowOf(after->id());
        // One pixel inside the top of the last row is the place where three drops meet: the end of
        // the second list, inside that list's last item, and before the paragraph.
        const QPointF boundary = afterRow->mapToGlobal(QPointF(200, 1));
        const qint64 lastItem = second->children()[1]->id();
        struct Case {
            double dx;
            const char *expected;
        };
        hub.start(unit, boundary);
        QVERIFY(driver->active());
        // The offsets count from where the drag began, so a pointer 200 pixels into the row still
        // starts at the list's end. The limits are exact: 14 stays and 15 sinks, -15 stays and -16
        // leaves the list. Going from -16 back to -15 must return to the end, so the choice
        // depends on the present offset and not on the last target.
        for (const Case &c : {Case{0, "end"}, Case{15, "sink"}, Case{-16, "before"}, Case{-15, "end"}, Case{14, "end"}}) {
            hub.update(boundary + QPointF(c.dx, 0));
            QVERIFY2(driver->target(), c.expected);
            const DropTarget &t = *driver->target();
            const QString where = QString::fromLatin1(c.expected);
            if (where == QLatin1String("sink"))
                QCOMPARE(t.sink, std::optional<qint64>(lastItem));
            else if (where == QLatin1String("before"))
                QCOMPARE(t.before, std::optional<qint64>(after->id()));
            else
                QVERIFY2(t.parent == std::optional<qint64>(second->id()) && !t.before && !t.sink, c.expected);
            // Each of the three places must also show its line, so the user sees the level before
            // letting go.
            QVERIFY(driver->line());
        }
        // Releasing drops the unit where the line was: at the end of the second list.
        hub.end();
        rig.settle();
        // The first list still has "a2" and so stays as block 0, which leaves the second list at
        // 1.
        QCOMPARE(rig.ctrl->document().blocks().at(1)->children().last()->id(), unit);
        QVERIFY(!hub.dragging());
    }

    void dropThatChangesNothingShowsNoLine() {
        EditorRig rig;
        const Blocks blocks{rig.b.p("one"), rig.b.p("two"), rig.b.p("three")};
        rig.open(blocks);
        auto driver = std::make_shared<BlockDrag>(rig.sliver().hub(), rig.sliver());
        rig.sliver().hub().setDriver(driver);
        EditorRow *two = rig.sliver().rowOf(blocks[1]->id());
        EditorRow *three = rig.sliver().rowOf(blocks[2]->id());
        rig.sliver().hub().start(blocks[1]->id(), two->mapToGlobal(QPointF(200, 2)));
        QVERIFY(driver->active());
        // The drag is running although there is no line yet: a drop that would change nothing
        // hides the line but does not end the session.
        QVERIFY(driver->session());
        QVERIFY(!driver->line());        // just above itself
        rig.sliver().hub().update(three->mapToGlobal(QPointF(200, 2)));
        QVERIFY(!driver->line());        // just above its next sibling
        rig.sliver().hub().update(three->mapToGlobal(QPointF(200, three->height() - 1)));
        QVERIFY(driver->line());         // after the last block
        QVERIFY(driver->target());
        // Back to its own place before the release. Dropped at the last position instead, the
        // block would have moved behind "three".
        rig.sliver().hub().update(two->mapToGlobal(QPointF(200, 2)));
        rig.sliver().hub().end();
        rig.settle();
        QCOMPARE(rig.shape(), QStringLiteral(R"(paragraph["one"], paragraph["two"], paragraph["three"])"));
        QVERIFY(!driver->active());
        // The shared drag session must end as well, not just the block driver's own state.
        QVERIFY(!DragKit::of(&rig.sliver()).current());
    }

    void previewTakesAtMostEightRows() {
        EditorRig rig;
        Blocks inner;
        // Forty paragraphs in one quote are far more than the limit, so the count below shows the
        // limit at work and not the number of rows there happen to be.
        for (int i = 0; i < 40; ++i)
            inner << rig.b.p(QStringLiteral("line %1").arg(i));
        const BlockPtr quote = rig.b.quote(inner);
        rig.open({quote, rig.b.p("after")});
        auto driver = std::make_shared<BlockDrag>(rig.sliver().hub(), rig.sliver());
        rig.sliver().hub().setDriver(driver);
        // The pointer is on the first paragraph inside the quote while the quote is what gets
        // dragged: the unit comes from the id and not from the place.
        const QPointF at = rig.sliver().rowOf(inner[0]->id())->mapToGlobal(QPointF(100, 5));
        rig.sliver().hub().start(quote->id(), at);
        QCOMPARE(driver->pictureCount(), BlockDrag::kMaxPictures);
        QCOMPARE(rig.sliver().hub().draggedUnit.value(), std::optional<qint64>(quote->id()));
        rig.sliver().hub().cancel();
        // Cancelling gives up the pictures and clears the dragged unit, so nothing of the preview
        // stays behind.
        QCOMPARE(driver->pictureCount(), 0);
        QCOMPARE(rig.sliver().hub().draggedUnit.value(), std::nullopt);
    }

    void bestDropTargetTiesKeepTheFirst() {
        // The targets stand in the order of preference for ties: the list's end, then a place
        // outside any list, then inside an item.
        DropTarget end;
        end.inList = true;
        DropTarget before;
        DropTarget sink;
        sink.inList = true;
        sink.sink = 7;
        const QList<DropTarget> targets{end, before, sink};
        const QList<double> xs{0, -20, 21};
        // A target is recognised by its address, which works because bestDropTarget is expected to
        // pass references to the list's own elements. For a copy this would return 0.0 and the
        // results below would change.
        const auto xOf = [&](const DropTarget &t) {
            for (int i = 0; i < targets.size(); ++i)
                if (&targets[i] == &t)
                    return xs[i];
            return 0.0;
        };
        QCOMPARE(bestDropTarget(targets, xOf, 0, true), std::optional<int>(0));
        QCOMPARE(bestDropTarget(targets, xOf, 15, true), std::optional<int>(2));
        QCOMPARE(bestDropTarget(targets, xOf, -16, true), std::optional<int>(1));
        // At -15 the second target is 5 away and the first 15, yet the first wins, and one pixel
        // further left it loses. Distance alone is therefore not the score, and where the scores
        // meet the earlier entry is kept.
        QCOMPARE(bestDropTarget(targets, xOf, -15, true), std::optional<int>(0));
        // Without targets there is no result, and no index that a caller could use by mistake.
        QCOMPARE(bestDropTarget({}, xOf, 0, true), std::nullopt);
    }
};

// Supplies a main function that creates the application and runs the private slots. The moc output
// is included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TstNativeTableBlock)
#include "tst_native_table_block.moc"
