/*
 * Works out which cell covers each slot of a table grid when cells span several rows or columns,
 * and answers questions about that grid. A cell is known by a packed position, row index and cell
 * index in one int, and the map stores that number in every slot the cell covers, row by row, with
 * -1 for a gap. TableMap::of builds the map through compute on first use and keeps it on the table
 * node. The free functions below fetch or receive such a map and compare neighbouring slots to
 * find header lines, clean cuts and rows or columns tied together by spans.
 */
#include "app/editor/native/engine/table_map.h"

#include <QSet>

#include <stdexcept>

namespace zidurez {

QString TableRect::debugText() const {
    return QStringLiteral("rect(%1,%2 → %3,%4)").arg(left).arg(top).arg(right).arg(bottom);
}

size_t qHash(const TableRect &rect, size_t seed) {
    return qHashMulti(seed, rect.left, rect.top, rect.right, rect.bottom);
}

bool isTableCellType(BlockType type) { return type == BlockType::tableCell || type == BlockType::tableHeader; }

namespace {

// Each cell adds its colspan to its own row and to the rows its rowspan reaches, and the widest
// row gives the width. With A (rowspan 2) and B in row 0 and C in row 1, the widths are 2 and 2.
int findWidth(const BlockNode &table) {
    const Blocks &rows = table.children();
    QList<int> widths(rows.size(), 0);
    for (qsizetype j = 0; j < rows.size(); ++j)
        for (const BlockPtr &cell : rows[j]->children()) {
            const int colspan = int(std::max<qint64>(1, cell->colspan()));
            const qsizetype rowspan = std::max<qint64>(1, cell->rowspan());
            // A rowspan running past the last row is cut off here; compute reports it as a
            // problem.
            for (qsizetype i = j; i < rows.size() && i < j + rowspan; ++i)
                widths[i] += colspan;
        }
    int width = 0;
    for (int w : widths)
        width = std::max(width, w);
    return width;
}

[[noreturn]] void noCell(int pos) {
    throw std::out_of_range(("No hay celda " + QString::number(pos)).toStdString());
}

} // namespace

// The map stays on the node once stored and is not worked out again here, so rows and spans must
// not change after the first call.
TableMap TableMap::of(const BlockNode &table) {
    std::shared_ptr<const TableMap> known = table.m_tableMap.load(std::memory_order_acquire);
    if (!known) {
        auto made = std::make_shared<const TableMap>(compute(table));
        // Worked out on two threads at once, the first one kept is the map every caller gets.
        std::shared_ptr<const TableMap> kept;
        // The exchange succeeds only while the node holds no map, because kept starts null; on
        // failure it loads the stored map into kept.
        if (table.m_tableMap.compare_exchange_strong(kept, made, std::memory_order_acq_rel))
            known = std::move(made);
        else
            known = std::move(kept);
    }
    return *known;
}

// Cells take the next free slot in reading order. With A (rowspan 2) and B above C, the map
// becomes 0, 1, 0, 65536: A fills slots 0 and 2, so C, at row 1 and cell 0, lands in slot 3.
TableMap TableMap::compute(const BlockNode &table) {
    TableMap m;
    const Blocks &rows = table.children();
    m.height = int(rows.size());
    m.width = findWidth(table);
    const qsizetype size = qsizetype(m.width) * m.height;
    m.map = QList<int>(size, -1);
    // Runs on through the whole grid and is not reset per row; the steps after each row's cells
    // bring it to the next row.
    qsizetype cursor = 0;
    for (int i = 0; i < m.height; ++i) {
        const Blocks &cells = rows[i]->children();
        for (int j = 0; j < cells.size(); ++j) {
            while (cursor < size && m.map[cursor] != -1)
                ++cursor;
            // Spans below one never come from the reader; counting them as one keeps the cursor moving.
            const qint64 colspan = std::max<qint64>(1, cells[j]->colspan());
            const qint64 rowspan = std::max<qint64>(1, cells[j]->rowspan());
            const int pos = cellPosition(i, j);
            for (qint64 l = 0; l < rowspan; ++l) {
                if (i + l >= m.height) {
                    m.problems << QStringLiteral("overlong_rowspan");
                    break;
                }
                for (qint64 c = 0; c < colspan; ++c) {
                    const qsizetype slot = cursor + l * m.width + c;
                    // A slot already taken keeps its first cell, and the later one only records a
                    // problem.
                    if (slot >= 0 && slot < size && m.map[slot] == -1)
                        m.map[slot] = pos;
                    else
                        m.problems << QStringLiteral("collision");
                }
            }
            cursor += colspan;
        }
        // Slots filled by cells from rows above are not gaps, so they are passed before the rest
        // of the row is counted.
        while (cursor < size && m.map[cursor] != -1)
            ++cursor;
        const qsizetype rowEnd = qsizetype(i + 1) * m.width;
        int missing = 0;
        while (cursor < rowEnd && cursor < size) {
            if (m.map[cursor] == -1)
                ++missing;
            ++cursor;
        }
        if (missing > 0)
            m.problems << QStringLiteral("missing");
    }
    if (m.width == 0 || m.height == 0)
        m.problems << QStringLiteral("zero_sized");
    return m;
}

// The first slot in reading order is the cell's top left corner; the edges grow from there while
// the position repeats. Right and bottom are exclusive, so a cell at the origin with rowspan 2
// gives 0, 0, 1, 2. An unknown position throws.
TableRect TableMap::findCell(int pos) const {
    const qsizetype first = map.indexOf(pos);
    if (first < 0 || width == 0)
        noCell(pos);
    const int left = int(first % width);
    const int top = int(first / width);
    int right = left + 1;
    while (right < width && map[top * width + right] == pos)
        ++right;
    int bottom = top + 1;
    while (bottom < height && map[bottom * width + left] == pos)
        ++bottom;
    return {left, top, right, bottom};
}

// Returns the left column of the cell, not a number of columns, and throws for an unknown
// position.
int TableMap::colCount(int pos) const {
    const qsizetype first = map.indexOf(pos);
    if (first < 0 || width == 0)
        noCell(pos);
    return int(first % width);
}

// Gives an index into the row's own cell list. Cells hanging down from a higher row are skipped,
// as they are not in that list; if none is left, the cell count comes back, which is the index for
// appending.
int TableMap::positionAt(const BlockNode &table, int row, int col) const {
    const int cells = row < table.children().size() ? int(table.children()[row]->children().size()) : 0;
    for (int c = col; c < width; ++c) {
        const int pos = at(row, c);
        if (pos != -1 && positionRow(pos) == row)
            return positionCell(pos);
    }
    return cells;
}

// Lists each cell once, in reading order, leaving out gaps and cells that reach in across the left
// or top edge.
QList<int> TableMap::cellsInRect(const TableRect &rect) const {
    QList<int> out;
    QSet<int> seen;
    for (int row = rect.top; row < rect.bottom; ++row)
        for (int col = rect.left; col < rect.right; ++col) {
            const int pos = at(row, col);
            if (pos == -1 || seen.contains(pos))
                continue;
            // Marked before the edge tests, so a cell rejected at the edge is not accepted at a
            // slot further inside.
            seen.insert(pos);
            if (col == rect.left && col > 0 && at(row, col - 1) == pos)
                continue;
            if (row == rect.top && row > 0 && at(row - 1, col) == pos)
                continue;
            out.append(pos);
        }
    return out;
}

// The position must come from a map of this same table and must not be -1, since it is unpacked
// straight into list indexes.
BlockPtr TableMap::cellOf(const BlockNode &table, int pos) {
    return table.children().at(positionRow(pos))->children().at(positionCell(pos));
}

// True when the rectangle yields no cells, unlike isHeader, which answers false then.
bool allHeaders(const BlockNode &table, const TableMap &map, const TableRect &rect) {
    for (int pos : map.cellsInRect(rect))
        if (TableMap::cellOf(table, pos)->type() != BlockType::tableHeader)
            return false;
    return true;
}

bool isHeader(const BlockNode &table, const TableRect &rect) {
    const TableMap map = TableMap::of(table);
    const QList<int> cells = map.cellsInRect(rect);
    if (cells.isEmpty())
        return false;
    for (int pos : cells)
        if (TableMap::cellOf(table, pos)->type() != BlockType::tableHeader)
            return false;
    return true;
}

bool headerRowEnabled(const BlockNode &table) {
    const TableMap map = TableMap::of(table);
    return map.valid() && allHeaders(table, map, {0, 0, map.width, 1});
}

bool headerColumnEnabled(const BlockNode &table) {
    const TableMap map = TableMap::of(table);
    return map.valid() && allHeaders(table, map, {0, 0, 1, map.height});
}

// Looks at every slot, so a cell hanging down from above counts too, and a gap makes the answer
// false.
bool rowIsHeader(const TableMap &map, const BlockNode &table, int row) {
    if (row < 0 || row >= map.height)
        return false;
    for (int c = 0; c < map.width; ++c) {
        const int pos = map.at(row, c);
        if (pos == -1 || TableMap::cellOf(table, pos)->type() != BlockType::tableHeader)
            return false;
    }
    return true;
}

bool columnIsHeader(const TableMap &map, const BlockNode &table, int col) {
    if (col < 0 || col >= map.width)
        return false;
    for (int r = 0; r < map.height; ++r) {
        const int pos = map.at(r, col);
        if (pos == -1 || TableMap::cellOf(table, pos)->type() != BlockType::tableHeader)
            return false;
    }
    return true;
}

// A line between rows counts only if no cell crosses it. When a cell in a two-row table spans both
// rows, the result is 0 and 2, without 1.
QList<int> rowBoundaries(const BlockNode &table) {
    const TableMap map = TableMap::of(table);
    QList<int> out{0};
    for (int r = 1; r < map.height; ++r) {
        bool cut = true;
        for (int c = 0; c < map.width && cut; ++c)
            cut = map.at(r, c) != map.at(r - 1, c);
        if (cut)
            out.append(r);
    }
    if (map.height > 0)
        out.append(map.height);
    return out;
}

QList<int> columnBoundaries(const BlockNode &table) {
    const TableMap map = TableMap::of(table);
    QList<int> out{0};
    for (int c = 1; c < map.width; ++c) {
        bool cut = true;
        for (int r = 0; r < map.height && cut; ++r)
            cut = map.at(r, c) != map.at(r, c - 1);
        if (cut)
            out.append(c);
    }
    if (map.width > 0)
        out.append(map.width);
    return out;
}

namespace {

// Widens the range until no cell in it reaches outside; both ends are inclusive. If one cell
// covers rows 0 and 1 and another rows 1 and 2, starting at row 0 gives 0 to 2.
LineGroup lineGroup(const BlockNode &table, int line, bool rows) {
    const TableMap map = TableMap::of(table);
    LineGroup g{line, line};
    bool changed = true;
    // The inner loop picks up a larger end by itself, but lines added before the start need
    // another pass.
    while (changed) {
        changed = false;
        for (int a = g.start; a <= g.end; ++a) {
            const int across = rows ? map.width : map.height;
            for (int b = 0; b < across; ++b) {
                const int pos = rows ? map.at(a, b) : map.at(b, a);
                if (pos == -1)
                    continue;
                const TableRect r = map.findCell(pos);
                const int lo = rows ? r.top : r.left;
                const int hi = (rows ? r.bottom : r.right) - 1;
                if (lo < g.start) {
                    g.start = lo;
                    changed = true;
                }
                if (hi > g.end) {
                    g.end = hi;
                    changed = true;
                }
            }
        }
    }
    return g;
}

} // namespace

LineGroup rowGroup(const BlockNode &table, int row) { return lineGroup(table, row, true); }
LineGroup columnGroup(const BlockNode &table, int col) { return lineGroup(table, col, false); }

} // namespace zidurez
