/*
 * Edits a table block without changing it: each operation reads the TableMap of its input, decides
 * per grid slot what happens to the covering cell, and builds a new block. Adding, removing and
 * header toggling gather their changes in a TableEdits and hand them to applyEdits, which rebuilds
 * the touched rows. Moves instead spread the cells over a grid, shift whole lines there and fold
 * the grid back into rows. Positions are those of the map they were read from, so gathered edits
 * fit just that table, and each step of a multi-line deletion maps the previous result anew.
 */
#include "app/editor/native/engine/table_ops.h"

#include <QMap>
#include <QSet>

#include <algorithm>

namespace zidurez {

QString tableOpName(TableOp op) {
    switch (op) {
    case TableOp::addRowBefore: return QStringLiteral("addRowBefore");
    case TableOp::addRowAfter: return QStringLiteral("addRowAfter");
    case TableOp::addColumnBefore: return QStringLiteral("addColumnBefore");
    case TableOp::addColumnAfter: return QStringLiteral("addColumnAfter");
    case TableOp::deleteRow: return QStringLiteral("deleteRow");
    case TableOp::deleteColumn: return QStringLiteral("deleteColumn");
    case TableOp::toggleHeaderRow: return QStringLiteral("toggleHeaderRow");
    case TableOp::toggleHeaderColumn: return QStringLiteral("toggleHeaderColumn");
    case TableOp::toggleHeaderCell: return QStringLiteral("toggleHeaderCell");
    case TableOp::deleteTable: return QStringLiteral("deleteTable");
    case TableOp::duplicateTable: return QStringLiteral("duplicateTable");
    }
    return {};
}

std::optional<TableOp> tableOpFromName(const QString &name) {
    // The bound relies on duplicateTable being the last enumerator and on the values running from
    // 0 without gaps; an operation declared after it would not be found by name.
    for (int i = 0; i <= int(TableOp::duplicateTable); ++i)
        if (tableOpName(TableOp(i)) == name)
            return TableOp(i);
    return std::nullopt;
}

namespace {

// Pending changes to the cells of one table row, applied together.
struct RowEdits {
    // Keys here and in `remove` are cell indices in the row as it was before any edit, not grid
    // columns.
    QMap<int, BlockPtr> replace;
    // Each cell goes in front of the old cell with that index; an index equal to the number of old
    // cells appends it. Cells with the same index keep their list order.
    QList<QPair<int, BlockPtr>> insert;
    QSet<int> remove;
};

using TableEdits = QMap<int, RowEdits>;

// A new cell starts with one empty paragraph, so it has a block to hold text.
BlockPtr newCell(BlockIdCounter &ids, BlockType type) {
    return BlockNode::make(ids, type, {}, {BlockNode::paragraph(ids)});
}

BlockPtr tableWithChildren(BlockIdCounter &ids, const BlockPtr &block, const Blocks &children) {
    BlockNode::Parts parts;
    parts.children = children;
    return block->copyWith(ids, parts);
}

BlockPtr withType(BlockIdCounter &ids, const BlockPtr &block, BlockType type) {
    if (block->type() == type)
        return block;
    BlockNode::Parts parts;
    parts.type = type;
    return block->copyWith(ids, parts);
}

// Rebuilds the rows that have edits; the other rows go into the new table as the same block
// objects. Row keys outside the table are skipped.
BlockPtr applyEdits(BlockIdCounter &ids, const BlockPtr &table, const TableEdits &edits) {
    // With nothing to change the caller gets the very same block back, not a copy.
    if (edits.isEmpty())
        return table;
    Blocks rows = table->children();
    for (auto it = edits.begin(); it != edits.end(); ++it) {
        if (it.key() < 0 || it.key() >= rows.size())
            continue;
        const RowEdits &e = it.value();
        const Blocks &cells = rows[it.key()]->children();
        Blocks out;
        // Runs one step past the last cell so that inserts at the end of the row get their turn.
        // With cells A and B, an insert of X at 1 and a removal of 0, step 0 drops A, step 1
        // appends X and then B, and step 2 adds nothing.
        for (int j = 0; j <= cells.size(); ++j) {
            for (const auto &[index, cell] : e.insert)
                if (index == j)
                    out.append(cell);
            // Tested after the inserts, so a cell can be inserted at the index of a removed one.
            if (j == cells.size() || e.remove.contains(j))
                continue;
            out.append(e.replace.value(j, cells[j]));
        }
        rows[it.key()] = tableWithChildren(ids, rows[it.key()], out);
    }
    return tableWithChildren(ids, table, rows);
}

// `index` is the offset of the new column inside the cell, not a grid column. A colwidth list gets
// a 0 there to stay in step with the span: [100, 200] with index 1 becomes [100, 0, 200].
BlockPtr addColSpan(BlockIdCounter &ids, const BlockPtr &cell, qint64 index) {
    BlockAttrs attrs = cell->attrs();
    attrs.set(QStringLiteral("colspan"), cell->colspan() + 1);
    if (auto widths = cell->colwidth()) {
        widths->insert(std::clamp<qint64>(index, 0, widths->size()), 0);
        attrs.set(QStringLiteral("colwidth"), *widths);
    }
    BlockNode::Parts parts;
    parts.attrs = attrs;
    return cell->copyWith(ids, parts);
}

BlockPtr removeColSpan(BlockIdCounter &ids, const BlockPtr &cell, qint64 index) {
    BlockAttrs attrs = cell->attrs();
    // A span of 2 becomes 1, which BlockNode::make then drops from the attributes as the default.
    attrs.set(QStringLiteral("colspan"), cell->colspan() - 1);
    if (auto widths = cell->colwidth()) {
        if (index >= 0 && index < widths->size())
            widths->removeAt(index);
        // A list without a positive width carries nothing, so the attribute goes: [0, 120] without
        // index 1 leaves [0] and is removed.
        if (std::any_of(widths->begin(), widths->end(), [](qint64 w) { return w > 0; }))
            attrs.set(QStringLiteral("colwidth"), *widths);
        else
            attrs.remove(QStringLiteral("colwidth"));
    }
    BlockNode::Parts parts;
    parts.attrs = attrs;
    return cell->copyWith(ids, parts);
}

// A second call for the same position overwrites the first, so callers must visit a merged cell
// once or its span changes would not add up.
void replaceCell(TableEdits &edits, int pos, const BlockPtr &cell) {
    edits[positionRow(pos)].replace[positionCell(pos)] = cell;
}

using Grid = QList<QList<BlockPtr>>;

// Puts each cell into its top-left slot alone. The other slots of a merged cell, and slots without
// a cell, hold null, which keeps the columns aligned while lines are moved.
Grid grid(const BlockNode &table, const TableMap &map) {
    Grid g;
    for (int r = 0; r < map.height; ++r) {
        QList<BlockPtr> row;
        for (int c = 0; c < map.width; ++c) {
            const int pos = map.at(r, c);
            // A slot whose left or upper neighbour has the same position is a continuation of that
            // cell.
            if (pos == -1 || (c > 0 && map.at(r, c - 1) == pos) || (r > 0 && map.at(r - 1, c) == pos))
                row.append(nullptr);
            else
                row.append(TableMap::cellOf(table, pos));
        }
        g.append(row);
    }
    return g;
}

// Folds a rearranged grid back into rows. `map` is still the map from before the move, and it
// decides the type of whatever now starts in each slot.
BlockPtr fromGrid(BlockIdCounter &ids, const BlockPtr &table, const TableMap &map, const Grid &g) {
    Blocks rows;
    for (int r = 0; r < g.size(); ++r) {
        Blocks cells;
        for (int c = 0; c < g[r].size(); ++c) {
            if (!g[r][c])
                continue;
            // Cell types belong to the place, not to the moved content. If row 2 moves above a
            // header row, its cells become headers and the former header cells take the types of
            // old row 1.
            const int oldPos = map.at(r, c);
            BlockPtr cell = g[r][c];
            if (oldPos != -1)
                cell = withType(ids, cell, TableMap::cellOf(*table, oldPos)->type());
            cells.append(cell);
        }
        // Row blocks stay where they are and only exchange cells, so attributes of a row do not
        // travel with a move.
        rows.append(tableWithChildren(ids, table->children().at(r), cells));
    }
    return tableWithChildren(ids, table, rows);
}

BlockPtr moveLine(BlockIdCounter &ids, const BlockPtr &table, int from, int to, bool rows) {
    const TableMap map = TableMap::of(*table);
    if (!map.valid())
        return nullptr;
    if (from < 0 || from >= (rows ? map.height : map.width))
        return nullptr;
    // Lines joined by a merged cell must travel together, or the cell would be torn apart.
    const LineGroup group = rows ? rowGroup(*table, from) : columnGroup(*table, from);
    // Such a target would put the group into itself or back where it already is.
    if (group.start <= to && to <= group.end + 1)
        return nullptr;
    if (!(rows ? rowBoundaries(*table) : columnBoundaries(*table)).contains(to))
        return nullptr;
    const int count = group.end - group.start + 1;
    const int insertAt = to > group.end ? to - count : to;
    Grid g = grid(*table, map);
    if (rows) {
        const Grid cut = g.mid(group.start, count);
        g.remove(group.start, count);
        for (int i = 0; i < cut.size(); ++i)
            g.insert(insertAt + i, cut[i]);
    } else {
        for (auto &row : g) {
            const QList<BlockPtr> cut = row.mid(group.start, count);
            row.remove(group.start, count);
            for (int i = 0; i < cut.size(); ++i)
                row.insert(insertAt + i, cut[i]);
        }
    }
    return fromGrid(ids, table, map, g);
}

} // namespace

// Inserts a row so that it ends up at index `row`. Cells that cross the insertion line grow by
// one, and the remaining columns get new cells.
BlockPtr addRow(BlockIdCounter &ids, const BlockPtr &table, int row) {
    const TableMap map = TableMap::of(*table);
    if (map.height == 0)
        return nullptr;
    row = std::clamp(row, 0, map.height);
    // New cells take the type of the row they are added next to; beside a header row at the table's
    // edge they stay plain.
    int ref = row > 0 ? -1 : 0;
    bool typed = true;
    // Next to a header row inside the table, the types are read from the row at `row`, below the
    // new one, so adding a row under the header does not create a second header row.
    if (rowIsHeader(map, *table, row + ref)) {
        typed = row != 0 && row != map.height;
        ref = 0;
    }
    TableEdits edits;
    Blocks cells;
    for (int c = 0; c < map.width; ++c) {
        const int slot = row * map.width + c;
        // The same position above and below the line means a merged cell runs across it, so it is
        // stretched and not cut.
        if (row > 0 && row < map.height && map.map[slot - map.width] == map.map[slot]) {
            const int pos = map.map[slot];
            const BlockPtr cell = TableMap::cellOf(*table, pos);
            replaceCell(edits, pos, cell->withAttr(ids, QStringLiteral("rowspan"), cell->rowspan() + 1));
            // Skips the other columns of this cell so its rowspan grows once; the loop's own
            // increment supplies the last step. The minimum of 1 keeps `c` from going backwards.
            c += int(std::max<qint64>(1, cell->colspan())) - 1;
            continue;
        }
        BlockType type = BlockType::tableCell;
        if (typed) {
            const int pos = map.at(row + ref, c);
            if (pos != -1)
                type = TableMap::cellOf(*table, pos)->type();
        }
        cells.append(newCell(ids, type));
    }
    // The span changes are keyed by old row indices, so they must be applied before the new row
    // shifts the rows below it.
    const BlockPtr edited = applyEdits(ids, table, edits);
    Blocks rows = edited->children();
    rows.insert(std::clamp<qsizetype>(row, 0, rows.size()), BlockNode::make(ids, BlockType::tableRow, {}, cells));
    return tableWithChildren(ids, edited, rows);
}

// The column counterpart of addRow, with one difference: a new column has no block of its own, so
// its cells are inserted into the existing rows as edits.
BlockPtr addColumn(BlockIdCounter &ids, const BlockPtr &table, int col) {
    const TableMap map = TableMap::of(*table);
    if (map.width == 0)
        return nullptr;
    col = std::clamp(col, 0, map.width);
    int ref = col > 0 ? -1 : 0;
    bool typed = true;
    if (columnIsHeader(map, *table, col + ref)) {
        typed = col != 0 && col != map.width;
        ref = 0;
    }
    TableEdits edits;
    for (int r = 0; r < map.height; ++r) {
        const int slot = r * map.width + col;
        if (col > 0 && col < map.width && map.map[slot - 1] == map.map[slot]) {
            const int pos = map.map[slot];
            const BlockPtr cell = TableMap::cellOf(*table, pos);
            // The difference is the offset inside the cell: for a cell starting in column 2 and a
            // new column at 3, the width entry goes in at 1.
            replaceCell(edits, pos, addColSpan(ids, cell, col - map.colCount(pos)));
            r += int(std::max<qint64>(1, cell->rowspan())) - 1;
            continue;
        }
        BlockType type = BlockType::tableCell;
        if (typed) {
            const int pos = map.at(r, col + ref);
            if (pos != -1)
                type = TableMap::cellOf(*table, pos)->type();
        }
        // applyEdits compares this number with the cell indices of row r, so it has to be an index
        // within that row and not a grid column.
        edits[r].insert.append({map.positionAt(*table, r, col), newCell(ids, type)});
    }
    return applyEdits(ids, table, edits);
}

// Takes a row out while keeping merged cells that reach beyond it. A cell from above loses one
// rowspan, a cell that starts here and reaches down is handed to the next row, and a cell confined
// to this row disappears with it.
BlockPtr removeRow(BlockIdCounter &ids, const BlockPtr &table, int row) {
    const TableMap map = TableMap::of(*table);
    if (row < 0 || row >= map.height)
        return nullptr;
    TableEdits edits;
    // A cell confined to this row but several columns wide shows up in several slots; the set lets
    // it be handled once.
    QSet<int> seen;
    for (int c = 0; c < map.width; ++c) {
        const int slot = row * map.width + c;
        const int pos = map.map[slot];
        if (pos == -1 || seen.contains(pos))
            continue;
        seen.insert(pos);
        const BlockPtr cell = TableMap::cellOf(*table, pos);
        const int span = int(std::max<qint64>(1, cell->colspan()));
        if (row > 0 && map.map[slot - map.width] == pos) {
            replaceCell(edits, pos, cell->withAttr(ids, QStringLiteral("rowspan"), cell->rowspan() - 1));
            c += span - 1;
        } else if (row < map.height - 1 && map.map[slot + map.width] == pos) {
            // The index is still the old one, since the row goes only after the edits. A cell with
            // rowspan 3 starting in row 1 is put into row 2 with rowspan 2, and that row then
            // becomes row 1.
            edits[row + 1].insert.append(
                {map.positionAt(*table, row + 1, c),
                 cell->withAttr(ids, QStringLiteral("rowspan"), cell->rowspan() - 1)});
            c += span - 1;
        }
    }
    const BlockPtr edited = applyEdits(ids, table, edits);
    Blocks rows = edited->children();
    if (row >= 0 && row < rows.size())
        rows.removeAt(row);
    return tableWithChildren(ids, edited, rows);
}

BlockPtr removeColumn(BlockIdCounter &ids, const BlockPtr &table, int col) {
    const TableMap map = TableMap::of(*table);
    if (col < 0 || col >= map.width)
        return nullptr;
    TableEdits edits;
    for (int r = 0; r < map.height;) {
        const int pos = map.at(r, col);
        if (pos == -1) {
            ++r;
            continue;
        }
        const BlockPtr cell = TableMap::cellOf(*table, pos);
        // A cell that also covers the column to the left or right is narrowed; one that lies in
        // this column alone is removed.
        const bool wide = (col > 0 && map.at(r, col - 1) == pos) || (col < map.width - 1 && map.at(r, col + 1) == pos);
        if (wide)
            replaceCell(edits, pos, removeColSpan(ids, cell, col - map.colCount(pos)));
        else
            edits[positionRow(pos)].remove.insert(positionCell(pos));
        // Steps over all rows the cell covers so it is edited once; the minimum of 1 keeps the
        // loop advancing.
        r += int(std::max<qint64>(1, cell->rowspan()));
    }
    return applyEdits(ids, table, edits);
}

BlockPtr deleteRows(BlockIdCounter &ids, const BlockPtr &table, const TableRect &rect) {
    const TableMap map = TableMap::of(*table);
    if (rect.top <= 0 && rect.bottom >= map.height)
        return nullptr;
    BlockPtr t = table;
    // Goes from the bottom up so that the indices still to be removed stay valid: top 1 and bottom
    // 3 remove row 2, then row 1. A refused step yields null and ends the loop.
    for (int r = std::min(rect.bottom, map.height) - 1; r >= std::max(rect.top, 0) && t; --r)
        t = removeRow(ids, t, r);
    return t;
}

BlockPtr deleteColumns(BlockIdCounter &ids, const BlockPtr &table, const TableRect &rect) {
    const TableMap map = TableMap::of(*table);
    if (rect.left <= 0 && rect.right >= map.width)
        return nullptr;
    BlockPtr t = table;
    // Right to left for the same reason; each removeColumn sees the spans already reduced by the
    // one before.
    for (int c = std::min(rect.right, map.width) - 1; c >= std::max(rect.left, 0) && t; --c)
        t = removeColumn(ids, t, c);
    return t;
}

BlockPtr toggleHeader(BlockIdCounter &ids, const BlockPtr &table, const TableRect &rect, HeaderKind kind) {
    const TableMap map = TableMap::of(*table);
    TableEdits edits;
    // Records real changes only, so a toggle that alters nothing returns the input block.
    auto setType = [&](int pos, BlockType type) {
        const BlockPtr cell = TableMap::cellOf(*table, pos);
        if (cell->type() != type)
            replaceCell(edits, pos, withType(ids, cell, type));
    };
    if (kind == HeaderKind::cell) {
        const QList<int> cells = map.cellsInRect(rect);
        // One header among the cells is enough to turn them all plain; they become headers only
        // when none is one yet.
        const bool anyHeader = std::any_of(cells.begin(), cells.end(), [&](int pos) {
            return TableMap::cellOf(*table, pos)->type() == BlockType::tableHeader;
        });
        for (int pos : cells)
            setType(pos, anyHeader ? BlockType::tableCell : BlockType::tableHeader);
    } else {
        const bool rowOn = allHeaders(*table, map, {0, 0, map.width, 1});
        const bool colOn = allHeaders(*table, map, {0, 0, 1, map.height});
        // The corner cell belongs to both lines. With the header row on, toggling the column
        // starts at row 1 and leaves the corner to the row; the row toggle spares column 0
        // likewise.
        const TableRect target = kind == HeaderKind::column ? TableRect{0, rowOn ? 1 : 0, 1, map.height}
                                                            : TableRect{colOn ? 1 : 0, 0, map.width, 1};
        const bool on = kind == HeaderKind::column ? colOn : rowOn;
        for (int pos : map.cellsInRect(target))
            setType(pos, on ? BlockType::tableCell : BlockType::tableHeader);
    }
    return applyEdits(ids, table, edits);
}

BlockPtr moveRow(BlockIdCounter &ids, const BlockPtr &table, int from, int to) {
    return moveLine(ids, table, from, to, true);
}

BlockPtr moveColumn(BlockIdCounter &ids, const BlockPtr &table, int from, int to) {
    return moveLine(ids, table, from, to, false);
}

// Recurses first, so descendants draw their ids before the block itself. Passing no id to make is
// what gives each block a new one.
BlockPtr cloneFresh(BlockIdCounter &ids, const BlockPtr &block) {
    Blocks children;
    for (const BlockPtr &c : block->children())
        children.append(cloneFresh(ids, c));
    return BlockNode::make(ids, block->type(), block->attrs(), children, block->inlines());
}

} // namespace zidurez
