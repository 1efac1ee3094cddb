#pragma once

#include "app/editor/native/model/doc_model.h"

#include <QStringList>

namespace zidurez {

// Grid slots: left and top inclusive, right and bottom exclusive.
struct TableRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const TableRect &o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const TableRect &o) const { return !(*this == o); }
    QString debugText() const;
};

size_t qHash(const TableRect &rect, size_t seed = 0);

// A run of lines, both ends inclusive.
struct LineGroup {
    int start = 0;
    int end = 0;
    bool operator==(const LineGroup &o) const { return start == o.start && end == o.end; }
};

// Cell positions: the row index shifted left by 16 bits, OR-ed with the cell's index in its row.
inline constexpr int cellPosition(int row, int cell) { return (row << 16) | cell; }
inline constexpr int positionRow(int pos) { return pos >> 16; }
inline constexpr int positionCell(int pos) { return pos & 0xFFFF; }

// Which cell covers each grid slot of a table block, and what makes the table malformed.
class TableMap {
public:
    // The map of this block object: worked out on its first call and kept with the block, so every
    // build, layout and command of a table reads the same map. Another block object, even one with
    // the same content, has its own.
    static TableMap of(const BlockNode &table);

    int width = 0;
    int height = 0;
    QList<int> map;       // width * height slots, row-major; -1 where no cell covers the slot
    QStringList problems; // "overlong_rowspan", "collision", "missing", "zero_sized", in the order found

    bool valid() const { return problems.isEmpty() && width >= 1 && height >= 1; }
    TableRect all() const { return {0, 0, width, height}; }
    TableRect colRect(int col) const { return {col, 0, col + 1, height}; }
    TableRect rowRect(int row) const { return {0, row, width, row + 1}; }
    int at(int row, int col) const { return map.at(row * width + col); }

    // Throws std::out_of_range for a position no slot holds.
    TableRect findCell(int pos) const;
    int colCount(int pos) const;
    int positionAt(const BlockNode &table, int row, int col) const;
    QList<int> cellsInRect(const TableRect &rect) const;
    static BlockPtr cellOf(const BlockNode &table, int pos);

private:
    static TableMap compute(const BlockNode &table);
};

bool isTableCellType(BlockType type);

bool isHeader(const BlockNode &table, const TableRect &rect);
bool headerRowEnabled(const BlockNode &table);
bool headerColumnEnabled(const BlockNode &table);
bool rowIsHeader(const TableMap &map, const BlockNode &table, int row);
bool columnIsHeader(const TableMap &map, const BlockNode &table, int col);
bool allHeaders(const BlockNode &table, const TableMap &map, const TableRect &rect);

QList<int> rowBoundaries(const BlockNode &table);
QList<int> columnBoundaries(const BlockNode &table);
LineGroup rowGroup(const BlockNode &table, int row);
LineGroup columnGroup(const BlockNode &table, int col);

} // namespace zidurez
