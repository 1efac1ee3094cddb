#pragma once

#include "app/editor/native/engine/table_map.h"

namespace zidurez {

enum class TableOp {
    addRowBefore,
    addRowAfter,
    addColumnBefore,
    addColumnAfter,
    deleteRow,
    deleteColumn,
    toggleHeaderRow,
    toggleHeaderColumn,
    toggleHeaderCell,
    deleteTable,
    duplicateTable,
};

QString tableOpName(TableOp op);
std::optional<TableOp> tableOpFromName(const QString &name);

enum class HeaderKind { row, column, cell };

// Pure edits of a table block: each returns a new table block, or null when it refuses. The
// caller checks that the input map is valid and that the result's map still is.
BlockPtr addRow(BlockIdCounter &ids, const BlockPtr &table, int row);
BlockPtr addColumn(BlockIdCounter &ids, const BlockPtr &table, int col);
BlockPtr removeRow(BlockIdCounter &ids, const BlockPtr &table, int row);
BlockPtr removeColumn(BlockIdCounter &ids, const BlockPtr &table, int col);
// Null when the rectangle covers every row (column): the caller deletes the table instead.
BlockPtr deleteRows(BlockIdCounter &ids, const BlockPtr &table, const TableRect &rect);
BlockPtr deleteColumns(BlockIdCounter &ids, const BlockPtr &table, const TableRect &rect);
BlockPtr toggleHeader(BlockIdCounter &ids, const BlockPtr &table, const TableRect &rect, HeaderKind kind);
// Moves the group of lines that merged cells tie to `from` to the boundary `to` (counted before
// the move). Null for an invalid map, a target inside or next to the group, or one that cuts a cell.
BlockPtr moveRow(BlockIdCounter &ids, const BlockPtr &table, int from, int to);
BlockPtr moveColumn(BlockIdCounter &ids, const BlockPtr &table, int from, int to);
// A deep copy with new ids for the block and every descendant.
BlockPtr cloneFresh(BlockIdCounter &ids, const BlockPtr &block);

} // namespace zidurez
