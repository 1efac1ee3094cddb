#pragma once

#include "app/editor/native/engine/table_map.h"
#include "app/editor/native/engine/table_ops.h"

#include <functional>
#include <optional>

namespace zidurez {

// Child indexes from the top-level list; the empty path is the document itself.
using BlockPath = QList<int>;

// A new document and where the caret goes.
struct EditResult {
    EditorDocument document;
    qint64 focusId = 0;
    qint64 offset = 0;
};

using OptEdit = std::optional<EditResult>;

struct CellLocation {
    int cellIndex = 0; // position of the cell in its row
    int rowIndex = 0;  // index of its row in the table
    BlockPath tablePath;
};

struct CaretCell {
    int col = 0; // the cell's left column
    int pos = 0; // row index << 16 | cell index
    int row = 0; // its top row
};

bool isTextblockType(BlockType type);
bool isListType(BlockType type);
bool isItemType(BlockType type);

// ---- navigation and upkeep ----
Blocks childrenAt(const EditorDocument &doc, const BlockPath &path);
BlockPath parentOf(const BlockPath &path);
BlockPtr parentNode(const EditorDocument &doc, const BlockPath &path);
std::optional<BlockPath> pathOf(const EditorDocument &doc, qint64 id);
std::optional<BlockPath> ancestorPath(const EditorDocument &doc, const BlockPath &path,
                                      const std::function<bool(const BlockNode &)> &test);
std::optional<CellLocation> cellLocation(const EditorDocument &doc, const BlockPath &path);
std::optional<CaretCell> caretCell(const EditorDocument &doc, const BlockPath &path);
BlockPtr firstTextblock(const BlockPtr &block);
BlockPtr lastTextblock(const BlockPtr &block);
EditorDocument setChildren(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path,
                           const Blocks &blocks);
EditorDocument removeAt(BlockIdCounter &ids, EditorDocument doc, const BlockPath &path);
// Removes containers left empty upward from `path`; a cell gets an empty paragraph instead, and a
// list item is made to start with a paragraph again.
EditorDocument normalizeUp(BlockIdCounter &ids, EditorDocument doc, BlockPath path);
BlockPtr emptyParagraph(BlockIdCounter &ids);
// The block with `id` takes `other`; with `swap`, the block with `other` takes `id`.
EditorDocument swapBlockIds(BlockIdCounter &ids, const EditorDocument &doc, qint64 id, qint64 other, bool swap);
// The same when the two ids occur only inside the top-level blocks `tops`: only those are rebuilt.
EditorDocument swapBlockIds(BlockIdCounter &ids, EditorDocument doc, qint64 id, qint64 other, bool swap,
                            const QList<int> &tops);
// An item of the kind a list of `listType` holds; a changed kind loses its task state.
BlockPtr retypeItem(BlockIdCounter &ids, const BlockPtr &item, BlockType listType);

// ---- lists, indentation, quotes, block types ----
OptEdit indentAt(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path, qint64 caret, bool outdent);
OptEdit changeIndent(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path, int delta,
                     qint64 caret);
OptEdit sinkListItem(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &itemPath, qint64 focusId,
                     qint64 caret);
OptEdit liftListItem(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &itemPath, qint64 focusId,
                     qint64 caret = 0);
OptEdit toggleList(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path, BlockType kind,
                   qint64 caret);
OptEdit toggleBlockquote(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path, qint64 caret);
OptEdit setTextblockType(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path, BlockType kind,
                         qint64 level = 1, qint64 offset = 0);

// ---- splitting, joining, inserting; rules and tables ----
OptEdit splitTextblock(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path, qint64 caret);
OptEdit joinBackward(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path);
OptEdit joinForward(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path);
OptEdit insertBlocksAt(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path, qint64 caret,
                       const Blocks &blocks);
OptEdit insertRule(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path, qint64 caret);
BlockPtr newTable(BlockIdCounter &ids);
OptEdit insertTable(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path);
OptEdit moveCell(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path, bool backward);
OptEdit tableOp(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path, TableOp op);

struct TableOpFocus {
    std::optional<qint64> focusId;
    qint64 caretOffset = 0;
    std::optional<int> focusCol;
    std::optional<int> focusRow;
};

OptEdit tableOpAt(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &tablePath, const TableRect &rect,
                  TableOp op, const TableOpFocus &focus = {});
OptEdit deleteTableAt(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &tablePath);

} // namespace zidurez
