/*
 * Carries out table, unit, task and paste operations on blocks addressed by id. Methods look the
 * id up in m_index, build a changed document with free functions, and hand it to commit(),
 * commitKeepingFocus() or setDocument(); paths and focus candidates are worked out before that, as
 * they describe the document being replaced. The setDocument() edits call pushUndo() first.
 * Selections that would point at the wrong place afterwards are cleared or rebuilt.
 */
#include "app/editor/native/engine/editor_controller.h"

#include "app/editor/native/engine/inline_ops.h"

#include <algorithm>

namespace zidurez {

namespace {

bool isHeaderToggle(TableOp op) {
    return op == TableOp::toggleHeaderRow || op == TableOp::toggleHeaderColumn || op == TableOp::toggleHeaderCell;
}

// A path also counts as starting with itself. The size test must come first, since std::equal
// would otherwise read beyond the shorter path.
bool startsWith(const BlockPath &path, const BlockPath &prefix) {
    return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

} // namespace

BlockPtr NativeEditorController::tableById(qint64 id) const {
    const auto path = m_index.pathOf(id);
    return path ? m_document.nodeAt(*path) : nullptr;
}

void NativeEditorController::selectTable(qint64 tableId, const TableRect &rect, const QString &kind) {
    m_tableSelection.setValue(TableSelection{tableId, rect, kind});
}

void NativeEditorController::clearTableSelection() {
    if (m_tableSelection.value())
        m_tableSelection.setValue(std::nullopt);
}

// Runs one operation on the table with the given id and returns false, in two cases with a notice,
// when it cannot.
bool NativeEditorController::tableAction(qint64 tableId, TableOp op, const TableRect &rect) {
    const auto path = m_index.pathOf(tableId);
    if (!m_editable || !path)
        return false;
    const BlockPtr table = m_document.nodeAt(*path);
    // Deleting or duplicating a whole table does not depend on its cell grid, so both stay
    // available for a malformed one.
    if (op != TableOp::deleteTable && op != TableOp::duplicateTable && !TableMap::of(*table).valid()) {
        notify(QStringLiteral("table-malformed"));
        return false;
    }
    const auto &cell = m_activeCell.value();
    const bool caretHere = cell && cell->tableId == tableId;
    TableOpFocus focus;
    // The focus details are filled in when the active cell lies in this table; otherwise the
    // operation gets a default TableOpFocus.
    if (caretHere) {
        focus.focusId = m_focusedId;
        const BlockTextController *text = focusedText();
        focus.caretOffset = text && text->value().selection.valid() ? text->value().selection.base : 0;
        focus.focusCol = cell->col;
        focus.focusRow = cell->row;
    }
    const OptEdit r = tableOpAt(m_ids, m_document, *path, rect, op, focus);
    if (!r) {
        notify(QStringLiteral("table-blocked"));
        return false;
    }
    // Header toggles leave the table selection in place, so several can be applied to it in turn.
    if (!isHeaderToggle(op))
        clearTableSelection();
    // Focus is kept where it is for a duplicate, and for a header toggle made while the caret is
    // outside this table or the editor lacks focus.
    if (op == TableOp::duplicateTable || (isHeaderToggle(op) && (!caretHere || !hasFocus())))
        commitKeepingFocus(r->document);
    else
        commit(r);
    return true;
}

bool NativeEditorController::moveTableRow(qint64 tableId, int from, int to) {
    return moveTableLine(tableId, from, to, true);
}

bool NativeEditorController::moveTableColumn(qint64 tableId, int from, int to) {
    return moveTableLine(tableId, from, to, false);
}

// Shared by row and column moves. The target is a gap counted before the move. Lines joined by
// merged cells travel together as one group, and a table whose lines all belong to one group has
// nowhere to move them.
bool NativeEditorController::moveTableLine(qint64 tableId, int from, int to, bool rows) {
    const auto path = m_index.pathOf(tableId);
    if (!m_editable || !path)
        return false;
    const BlockPtr table = m_document.nodeAt(*path);
    const TableMap map = TableMap::of(*table);
    if (!map.valid()) {
        notify(QStringLiteral("table-malformed"));
        return false;
    }
    const int total = rows ? map.height : map.width;
    if (from < 0 || from >= total)
        return false;
    const LineGroup group = rows ? rowGroup(*table, from) : columnGroup(*table, from);
    const int count = group.end - group.start + 1;
    if (count >= total) {
        notify(rows ? QStringLiteral("rows-all-merged") : QStringLiteral("cols-all-merged"));
        return false;
    }
    const BlockPtr moved = rows ? moveRow(m_ids, table, from, to) : moveColumn(m_ids, table, from, to);
    if (!moved)
        return false;
    if (count > 1)
        notify(rows ? QStringLiteral("rows-merged-moved") : QStringLiteral("cols-merged-moved"));
    // Taking the group out shifts later gaps down. Moving rows 1 to 2 to gap 4 gives 4 - 2 = 2, so
    // the group ends up in rows 2 and 3.
    if (to > group.end)
        to -= count;
    const std::optional<TableSelection> remembered = m_tableSelection.value();
    commitKeepingFocus(m_document.replaceAt(m_ids, *path, {moved}));
    if (remembered && remembered->tableId == tableId) {
        const TableMap after = TableMap::of(*moved);
        // Selects the moved lines at their new place across the full table; the far edges of the
        // rectangle are exclusive, unlike group.end.
        const TableRect rect = rows ? TableRect{0, to, after.width, to + count} : TableRect{to, 0, to + count, after.height};
        selectTable(tableId, rect, remembered->kind);
    }
    return true;
}

bool NativeEditorController::copyTable(qint64 tableId, bool cut) {
    const BlockPtr table = tableById(tableId);
    if (!table)
        return false;
    QStringList lines;
    for (const BlockPtr &row : table->children()) {
        QStringList cells;
        // Newlines inside a cell become spaces, so that in the plain-text form one line stays one
        // row and tabs separate its cells.
        for (const BlockPtr &cell : row->children())
            cells << cell->plainText().replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << cells.join(QLatin1Char('\t'));
    }
    m_env.copyToClipboard({table}, lines.join(QLatin1Char('\n')));
    if (!cut) {
        clearTableSelection();
        return true;
    }
    const TableMap map = TableMap::of(*table);
    // A malformed table has no usable map and passes an empty rectangle, which deleteTable accepts
    // because tableAction() skips the grid check for it.
    return tableAction(tableId, TableOp::deleteTable, map.valid() ? map.all() : TableRect{});
}

bool NativeEditorController::moveUnitTo(qint64 unitId, const DropTarget &target) {
    if (!m_editable)
        return false;
    const auto moved = moveUnit(m_ids, m_document, unitId, target);
    if (!moved)
        return false;
    // A block selection stores top-level positions, which could cover other blocks after the move.
    clearBlockSelection();
    commitKeepingFocus(*moved);
    return true;
}

bool NativeEditorController::stepUnit(qint64 unitId, bool up) {
    if (!m_editable)
        return false;
    const auto target = stepTarget(m_document, unitId, up);
    return target && moveUnitTo(unitId, *target);
}

bool NativeEditorController::moveActiveUnit(bool up) {
    const auto unit = m_activeUnit.value();
    return unit && stepUnit(*unit, up);
}

bool NativeEditorController::duplicateUnitById(qint64 unitId) {
    if (!m_editable || !m_index.contains(unitId))
        return false;
    commitKeepingFocus(duplicateUnit(m_ids, m_document, unitId));
    return true;
}

// Moves the caret only if it was inside the deleted unit: to the first text block after it, else
// the nearest one before it, else the first in the document.
bool NativeEditorController::deleteUnitById(qint64 unitId) {
    const auto unitPath = m_index.pathOf(unitId);
    if (!m_editable || !unitPath)
        return false;
    const auto focused = focusedPath();
    const bool inside = focused && startsWith(*focused, *unitPath);
    std::optional<qint64> chosen;
    if (inside) {
        QPair<int, int> rows;
        if (m_index.unitRows().contains(unitId)) {
            rows = m_index.unitRows().value(unitId);
        } else if (const auto row = m_index.itemIndexContaining(unitId)) {
            rows = {*row, *row};
        } else {
            // For a unit without known rows this empty span makes the forward search start at 0
            // and the backward one at the last item, so the whole document is searched.
            rows = {int(m_index.items().size()), -1};
        }
        const auto &items = m_index.items();
        for (int r = rows.second + 1; r < items.size() && !chosen; ++r)
            if (const BlockPtr t = firstTextblock(items[r].block))
                chosen = t->id();
        for (int r = std::min(rows.first, int(items.size())) - 1; r >= 0 && !chosen; --r)
            if (const BlockPtr t = lastTextblock(items[r].block))
                chosen = t->id();
    }
    clearBlockSelection();
    pushUndo();
    setDocument(deleteUnit(m_ids, m_document, unitId), true);
    if (!inside)
        return true;
    // The index is asked again after setDocument(), as the candidate may not have survived the
    // deletion.
    if (!chosen || !m_index.contains(*chosen))
        chosen = m_index.textIds().isEmpty() ? std::nullopt : std::optional<qint64>(m_index.textIds().first());
    if (chosen)
        focusBlock(*chosen, 0);
    return true;
}

void NativeEditorController::deleteSelectedBlocks() {
    const auto range = m_blockSelection.value();
    if (!range || !m_editable)
        return;
    pushUndo();
    Blocks blocks;
    for (int i = 0; i < m_document.blocks().size(); ++i)
        if (i < range->start || i > range->end)
            blocks.append(m_document.blocks()[i]);
    // cut is where the first block behind the removed range now sits: removing 1 to 2 of five
    // blocks leaves three, and cut is 1.
    const int cut = std::clamp(range->start, 0, int(blocks.size()));
    // The caret needs a text block at cut, so an empty paragraph is inserted when the document is
    // empty, the range reached the end, or a block such as a table follows.
    if (blocks.isEmpty() || cut >= blocks.size() || !isTextblockType(blocks[cut]->type()))
        blocks.insert(cut, emptyParagraph(m_ids));
    m_blockSelection.setValue(std::nullopt);
    setDocument(EditorDocument(m_ids, blocks), true);
    if (const BlockPtr t = firstTextblock(m_document.blocks().at(cut)))
        focusBlock(t->id(), 0);
}

void NativeEditorController::setTaskState(qint64 itemId, const QString &state) {
    const auto path = m_index.pathOf(itemId);
    if (!m_editable || !path)
        return;
    const BlockPtr item = m_document.nodeAt(*path);
    // An unchanged state returns early and so leaves no empty undo step.
    if (item->type() != BlockType::taskItem || item->taskState() == state)
        return;
    pushUndo();
    setDocument(m_document.replaceAt(m_ids, *path, {item->withAttr(m_ids, QStringLiteral("state"), state)}), true);
}

// Moves pending to in_progress and in_progress to completed; other states stay as they are.
// tableById() serves here as a plain lookup by id.
void NativeEditorController::advanceTask(qint64 itemId) {
    const BlockPtr item = tableById(itemId);
    if (!item)
        return;
    const QString state = item->taskState();
    if (state == QLatin1String("pending"))
        setTaskState(itemId, QStringLiteral("in_progress"));
    else if (state == QLatin1String("in_progress"))
        setTaskState(itemId, QStringLiteral("completed"));
}

// Chooses by destination: selected blocks are replaced, a code block takes plain text, a table
// cell takes paragraphs, and elsewhere the blocks go in whole.
void NativeEditorController::pasteBlocks(const Blocks &pasted) {
    if (!m_editable || pasted.isEmpty())
        return;
    // Pasted blocks may come from the same memory twice: fresh ids keep every id in the document unique.
    Blocks blocks;
    for (const BlockPtr &b : pasted)
        blocks.append(cloneFresh(m_ids, b));
    if (const auto range = m_blockSelection.value()) {
        pushUndo();
        Blocks top;
        for (int i = 0; i < m_document.blocks().size(); ++i) {
            if (i == range->start)
                top.append(blocks);
            if (i < range->start || i > range->end)
                top.append(m_document.blocks()[i]);
        }
        // The loop inserts when it reaches the start index, so a start beyond the last block is
        // handled by appending.
        if (range->start >= m_document.blocks().size())
            top.append(blocks);
        m_blockSelection.setValue(std::nullopt);
        setDocument(EditorDocument(m_ids, top), true);
        return;
    }
    const auto path = focusedPath();
    if (!path)
        return;
    const BlockPtr block = m_document.nodeAt(*path);
    const TextSelection s = sel();
    const qint64 start = std::min(s.start(), block->inlineLength());
    const BlockPtr trimmed =
        s.isCollapsed() ? block : withInlines(block, replaceInlines(block->inlines(), s.start(), s.end(), {}));
    // Holds the document with the selected text already removed. The path stays valid because one
    // block is swapped for one block.
    const EditorDocument doc2 = s.isCollapsed() ? m_document : m_document.replaceAt(m_ids, *path, {trimmed});

    if (block->type() == BlockType::codeBlock) {
        QStringList texts;
        for (const BlockPtr &b : blocks)
            texts << b->plainText();
        const QString text = texts.join(QLatin1Char('\n'));
        const QString current = trimmed->plainText();
        const QString joined = current.left(start) + text + current.mid(start);
        const BlockPtr code = withInlines(trimmed, joined.isEmpty() ? Inlines{} : Inlines{TextInline::make(joined)});
        // The caret goes behind the pasted text: 4 characters pasted at offset 3 put it at 7.
        commit(EditResult{doc2.replaceAt(m_ids, *path, {code}), block->id(), start + text.size()});
        return;
    }
    if (cellLocation(m_document, *path)) {
        Blocks paragraphs;
        for (const BlockPtr &b : blocks) {
            // A cell receives just the first text block of each pasted block, as a paragraph;
            // blocks containing none are skipped, and code becomes an unmarked text run.
            const BlockPtr t = firstTextblock(b);
            if (!t)
                continue;
            const Inlines inlines = t->type() == BlockType::codeBlock
                                        ? (t->plainText().isEmpty() ? Inlines{} : Inlines{TextInline::make(t->plainText())})
                                        : t->inlines();
            paragraphs.append(BlockNode::paragraph(m_ids, inlines));
        }
        commit(insertBlocksAt(m_ids, doc2, *path, start, paragraphs));
        return;
    }
    commit(insertBlocksAt(m_ids, doc2, *path, start, blocks));
}

} // namespace zidurez
