/*
 * Structural edits on a document that is a tree of blocks: lists, indentation, quotes, text block
 * types, splitting, joining, inserting and tables. A caller names a block by its path, a list of
 * child indexes from the top level down, and the edits hand back a new document together with the
 * id of the block to focus and a caret offset; an empty result means the edit does not apply
 * there. Changed blocks are rebuilt as copies and put in place with replaceAt, so the input
 * document stays as it was. Paths go stale once a sibling is added or removed, so code that needs
 * a block after such a change finds it again by id through pathOf. Edits that can leave a
 * container empty finish in normalizeUp, which keeps a paragraph at the start of list items and
 * inside table cells.
 */
#include "app/editor/native/engine/structure_ops.h"

#include "app/editor/native/engine/inline_ops.h"

#include <algorithm>

namespace zidurez {

namespace {

const QString kIndent = QStringLiteral("indent");
const QString kLevel = QStringLiteral("level");
const QString kStart = QStringLiteral("start");
const QString kState = QStringLiteral("state");
const QString kHtmlAttrs = QStringLiteral("htmlAttrs");

// Sets nothing but the children and relies on copyWith carrying over the type and attributes. Pass
// keepId = false for the second half when one container is split in two, because both halves would
// otherwise claim the same id.
BlockPtr structureWithChildren(BlockIdCounter &ids, const BlockPtr &block, const Blocks &children, bool keepId = true) {
    BlockNode::Parts parts;
    parts.children = children;
    parts.keepId = keepId;
    return block->copyWith(ids, parts);
}

BlockPtr withInlines(BlockIdCounter &ids, const BlockPtr &block, const Inlines &inlines) {
    BlockNode::Parts parts;
    parts.inlines = inlines;
    return block->copyWith(ids, parts);
}

// Attributes for a block that takes over another's place: the indent is carried, while everything
// else, such as a heading level or a task state, is dropped. An indent of 0 is left unset.
BlockAttrs indentOnly(const BlockNode &block) {
    BlockAttrs attrs;
    if (block.indent() > 0)
        attrs.set(kIndent, block.indent());
    return attrs;
}

bool isCellType(BlockType type) { return type == BlockType::tableCell || type == BlockType::tableHeader; }

bool isItemNode(const BlockPtr &b) { return b && isItemType(b->type()); }

Inlines concat(const Inlines &a, const Inlines &b) {
    Inlines out = a;
    out.append(b);
    return out;
}

// Empty text gives an empty list rather than a text inline of length zero, so isEmpty() checks on
// a block's inlines still tell whether it has content.
Inlines codeTextInlines(const QString &text) {
    if (text.isEmpty())
        return {};
    return {TextInline::make(text)};
}

BlockPath childPath(const BlockPath &path, int index) {
    BlockPath p = path;
    p.append(index);
    return p;
}

// Depth-first search that uses `path` as its stack. On success the indexes pushed so far are left
// in place and form the answer; on failure each pushed index is popped again, so the caller gets
// `path` back unchanged.
bool findPath(const Blocks &blocks, qint64 id, BlockPath &path) {
    for (int i = 0; i < blocks.size(); ++i) {
        path.append(i);
        if (blocks[i]->id() == id || findPath(blocks[i]->children(), id, path))
            return true;
        path.removeLast();
    }
    return false;
}

// Rewrites ids through a whole subtree. With a = 5 and b = 9, swap = true turns 5 into 9 and 9
// into 5, while swap = false turns 5 into 9 and leaves an existing 9 alone. An untouched subtree
// comes back as the same pointer, which is how the callers and the recursion detect a change.
BlockPtr swapIn(BlockIdCounter &ids, const BlockPtr &block, qint64 a, qint64 b, bool swap) {
    Blocks children;
    bool changed = false;
    for (const BlockPtr &c : block->children()) {
        BlockPtr n = swapIn(ids, c, a, b, swap);
        changed = changed || n != c;
        children.append(n);
    }
    qint64 id = block->id();
    if (id == a)
        id = b;
    else if (swap && id == b)
        id = a;
    // Returning the original node keeps the pointer comparison in the callers meaningful; a
    // rebuilt but equal node would count as a change all the way up.
    if (!changed && id == block->id())
        return block;
    return BlockNode::make(ids, block->type(), block->attrs(), children, block->inlines(), id);
}

// The text blocks of a scope in document order, tables skipped whole.
void collectText(const Blocks &blocks, const BlockPath &prefix, QList<QPair<BlockPtr, BlockPath>> &out) {
    for (int i = 0; i < blocks.size(); ++i) {
        const BlockPtr &b = blocks[i];
        const BlockPath p = childPath(prefix, i);
        if (b->type() == BlockType::table)
            continue;
        if (isTextblockType(b->type()))
            out.append({b, p});
        else
            collectText(b->children(), p, out);
    }
}

BlockPtr firstTextIn(const Blocks &blocks) {
    for (const BlockPtr &b : blocks)
        if (BlockPtr t = firstTextblock(b))
            return t;
    return nullptr;
}

} // namespace

bool isTextblockType(BlockType type) {
    return type == BlockType::paragraph || type == BlockType::heading || type == BlockType::codeBlock;
}

bool isListType(BlockType type) {
    return type == BlockType::bulletList || type == BlockType::orderedList || type == BlockType::taskList;
}

bool isItemType(BlockType type) { return type == BlockType::listItem || type == BlockType::taskItem; }

// ---- navigation and upkeep ---------------------------------------------------------------------

Blocks childrenAt(const EditorDocument &doc, const BlockPath &path) {
    // The empty path stands for the document itself, so top-level blocks and nested children can
    // be handled by the same code.
    return path.isEmpty() ? doc.blocks() : doc.nodeAt(path)->children();
}

BlockPath parentOf(const BlockPath &path) { return path.isEmpty() ? path : path.first(path.size() - 1); }

// Null for a top-level block, whose container is the document and not a node. Callers test the
// result before looking at its type.
BlockPtr parentNode(const EditorDocument &doc, const BlockPath &path) {
    if (path.size() < 2)
        return nullptr;
    return doc.nodeAt(parentOf(path));
}

// Walks the tree in document order until the id turns up, so the cost grows with the document. It
// is the way to find a block again after an edit has shifted its path.
std::optional<BlockPath> pathOf(const EditorDocument &doc, qint64 id) {
    BlockPath path;
    if (findPath(doc.blocks(), id, path))
        return path;
    return std::nullopt;
}

// Nearest ancestor first, without testing the block itself or the document. For path {2, 0, 1} the
// test sees {2, 0} and then {2}.
std::optional<BlockPath> ancestorPath(const EditorDocument &doc, const BlockPath &path,
                                      const std::function<bool(const BlockNode &)> &test) {
    for (qsizetype len = path.size() - 1; len >= 1; --len) {
        const BlockPath p = path.first(len);
        if (test(*doc.nodeAt(p)))
            return p;
    }
    return std::nullopt;
}

// Finds the nearest enclosing cell and reads the table position off its path. For a paragraph at
// {4, 1, 2, 0} the cell is {4, 1, 2}: cell 2 of row 1 in the table at {4}.
std::optional<CellLocation> cellLocation(const EditorDocument &doc, const BlockPath &path) {
    const auto cell = ancestorPath(doc, path, [](const BlockNode &b) { return isCellType(b.type()); });
    // A cell sits below a row and a table, so its path needs at least three indexes for the
    // lookups on the next line.
    if (!cell || cell->size() < 3)
        return std::nullopt;
    return CellLocation{cell->last(), cell->at(cell->size() - 2), cell->first(cell->size() - 2)};
}

// Turns the child indexes from cellLocation into grid coordinates. The two can differ when a cell
// spans several columns or rows, so the column has to come from the table map and not from the
// cell's index in its row.
std::optional<CaretCell> caretCell(const EditorDocument &doc, const BlockPath &path) {
    const auto loc = cellLocation(doc, path);
    if (!loc)
        return std::nullopt;
    const BlockPtr table = doc.nodeAt(loc->tablePath);
    const TableMap map = TableMap::of(*table);
    if (!map.valid())
        return std::nullopt;
    const int pos = cellPosition(loc->rowIndex, loc->cellIndex);
    // The position has to be present in the map before findCell is asked for its rectangle.
    if (!map.map.contains(pos))
        return std::nullopt;
    const TableRect r = map.findCell(pos);
    return CaretCell{r.left, pos, r.top};
}

BlockPtr firstTextblock(const BlockPtr &block) {
    if (!block)
        return nullptr;
    if (isTextblockType(block->type()))
        return block;
    return firstTextIn(block->children());
}

// Searches the children from the end backwards and passes over those without text, such as a rule,
// so the result can lie before the last child. Null when the subtree holds no text block.
BlockPtr lastTextblock(const BlockPtr &block) {
    if (!block)
        return nullptr;
    if (isTextblockType(block->type()))
        return block;
    const Blocks &children = block->children();
    for (qsizetype i = children.size() - 1; i >= 0; --i)
        if (BlockPtr t = lastTextblock(children[i]))
            return t;
    return nullptr;
}

// For the empty path a new document is built from `blocks`; otherwise the node at `path` is
// rebuilt with them and keeps its id. Emptied containers are not repaired here; that is the work
// of normalizeUp.
EditorDocument setChildren(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path,
                           const Blocks &blocks) {
    if (path.isEmpty())
        return EditorDocument(ids, blocks);
    return doc.replaceAt(ids, path, {structureWithChildren(ids, doc.nodeAt(path), blocks)});
}

// Repairs the containers from `path` upwards after something below was removed. An empty cell gets
// a paragraph, any other empty container is removed and its parent is looked at next, and the
// first container that still has children ends the walk. Removing the sole item {3, 0} of a list
// therefore also removes the list at {3}.
EditorDocument normalizeUp(BlockIdCounter &ids, EditorDocument doc, BlockPath path) {
    while (!path.isEmpty()) {
        const BlockPtr b = doc.nodeAt(path);
        if (!b->children().isEmpty()) {
            // A list item has to begin with a paragraph. If its first paragraph was removed and a
            // nested list now comes first, an empty paragraph is put in front of it.
            if (isItemType(b->type()) && b->children().first()->type() != BlockType::paragraph) {
                Blocks children = b->children();
                children.prepend(emptyParagraph(ids));
                doc = std::move(doc).replaceAt(ids, path, {structureWithChildren(ids, b, children)});
            }
            return doc;
        }
        // A cell is refilled instead of removed, because dropping it would change the shape of the
        // table's row.
        if (isCellType(b->type()))
            return std::move(doc).replaceAt(ids, path, {structureWithChildren(ids, b, {emptyParagraph(ids)})});
        doc = std::move(doc).replaceAt(ids, path, {});
        path = parentOf(path);
    }
    return doc;
}

EditorDocument removeAt(BlockIdCounter &ids, EditorDocument doc, const BlockPath &path) {
    EditorDocument removed = std::move(doc).replaceAt(ids, path, {});
    // A top-level block has no parent node that could need repair.
    if (path.size() < 2)
        return removed;
    return normalizeUp(ids, std::move(removed), parentOf(path));
}

BlockPtr emptyParagraph(BlockIdCounter &ids) { return BlockNode::paragraph(ids); }

// Changes ids just inside the top-level blocks listed in `tops`, which must be valid indexes. Each
// block is replaced one for one, so the remaining indexes stay correct during the loop.
EditorDocument swapBlockIds(BlockIdCounter &ids, EditorDocument doc, qint64 id, qint64 other, bool swap,
                            const QList<int> &tops) {
    for (qsizetype i = 0; i < tops.size(); ++i) {
        const int t = tops[i];
        if (tops.first(i).contains(t))
            continue; // a second pass would swap back
        const BlockPtr &was = doc.blocks()[t];
        BlockPtr n = swapIn(ids, was, id, other, swap);
        if (n != was)
            doc = std::move(doc).replaceAt(ids, {t}, {n});
    }
    return doc;
}

// Covers the whole document. When neither id leads to a change, the given document is returned
// instead of a rebuilt one.
EditorDocument swapBlockIds(BlockIdCounter &ids, const EditorDocument &doc, qint64 id, qint64 other, bool swap) {
    Blocks blocks;
    bool changed = false;
    for (const BlockPtr &b : doc.blocks()) {
        BlockPtr n = swapIn(ids, b, id, other, swap);
        changed = changed || n != b;
        blocks.append(n);
    }
    return changed ? EditorDocument(ids, blocks) : doc;
}

// Fits an item to the kind of list it will live in. An item that already has the wanted type comes
// back untouched, including its state; otherwise the state is removed, so a converted item starts
// without one.
BlockPtr retypeItem(BlockIdCounter &ids, const BlockPtr &item, BlockType listType) {
    const BlockType wanted = listType == BlockType::taskList ? BlockType::taskItem : BlockType::listItem;
    if (item->type() == wanted)
        return item;
    BlockAttrs attrs = item->attrs();
    attrs.remove(kState);
    BlockNode::Parts parts;
    parts.type = wanted;
    parts.attrs = attrs;
    return item->copyWith(ids, parts);
}

// ---- lists, indentation, quotes, block types ----------------------------------------------------

OptEdit changeIndent(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path, int delta,
                     qint64 caret) {
    const BlockPtr top = doc.blocks().at(path.first());
    // Indent is held within 0 to 5. At 5 a further step gives 6, is clamped back to 5, equals the
    // current value and so reports that nothing is to be done.
    const qint64 indent = std::clamp<qint64>(top->indent() + delta, 0, 5);
    if (indent == top->indent())
        return std::nullopt;
    const qint64 focus = doc.nodeAt(path)->id();
    return EditResult{doc.replaceAt(ids, {path.first()}, {top->withAttr(ids, kIndent, indent)}), focus, caret};
}

// In a list item, indenting nests the item and outdenting first uses up the item's own indent
// before lifting it out. The item test comes before the cell test, so lists inside a table cell
// can still be nested; other text in a cell is refused.
OptEdit indentAt(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path, qint64 caret,
                 bool outdent) {
    const BlockPtr block = doc.nodeAt(path);
    const BlockPtr parent = parentNode(doc, path);
    if (isItemNode(parent)) {
        const BlockPath itemPath = parentOf(path);
        if (!outdent)
            return sinkListItem(ids, doc, itemPath, block->id(), caret);
        if (parent->indent() < 1)
            return liftListItem(ids, doc, itemPath, block->id(), caret);
        return EditResult{doc.replaceAt(ids, itemPath, {parent->withAttr(ids, kIndent, parent->indent() - 1)}),
                          block->id(), caret};
    }
    if (cellLocation(doc, path))
        return std::nullopt;
    return changeIndent(ids, doc, path, outdent ? -1 : 1, caret);
}

// Makes the item a child of the item before it. The first item has no such neighbour and cannot be
// nested.
OptEdit sinkListItem(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &itemPath, qint64 focusId,
                     qint64 caret) {
    const int index = itemPath.last();
    if (index == 0)
        return std::nullopt;
    const BlockPath listPath = parentOf(itemPath);
    const BlockPtr list = doc.nodeAt(listPath);
    const BlockPtr prev = list->children().at(index - 1);
    const BlockPtr item = list->children().at(index);
    Blocks prevChildren = prev->children();
    // If the previous item already ends with a list of the same type, the item joins that list; a
    // second list directly below it would look like one list but be two. Otherwise a new nested
    // list is made without attributes, so a start number of the outer list is not repeated.
    if (!prevChildren.isEmpty() && prevChildren.last()->type() == list->type()) {
        Blocks nested = prevChildren.last()->children();
        nested.append(item);
        prevChildren.last() = structureWithChildren(ids, prevChildren.last(), nested);
    } else {
        prevChildren.append(BlockNode::make(ids, list->type(), {}, {item}));
    }
    // The previous item is stored first and the moved item removed second. Removal shifts just the
    // entries from `index` on, so index - 1 stays correct.
    Blocks items = list->children();
    items[index - 1] = structureWithChildren(ids, prev, prevChildren);
    items.removeAt(index);
    return EditResult{setChildren(ids, doc, listPath, items), focusId, caret};
}

// Moves an item one level out. Inside another item it becomes the next sibling of that item; in an
// outermost list the item dissolves and its children take its place, splitting the list around
// them. Both paths return a result.
OptEdit liftListItem(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &itemPath, qint64 focusId,
                     qint64 caret) {
    const BlockPath listPath = parentOf(itemPath);
    const BlockPtr list = doc.nodeAt(listPath);
    const int index = itemPath.last();
    const BlockPtr item = list->children().at(index);
    const Blocks before = list->children().first(index);
    const Blocks after = list->children().sliced(index + 1);
    const BlockPtr container = parentNode(doc, listPath);
    if (isItemNode(container)) {
        const BlockPath parentItemPath = parentOf(listPath);
        const BlockPath outerListPath = parentOf(parentItemPath);
        const BlockPtr outerList = doc.nodeAt(outerListPath);
        Blocks parentChildren = container->children();
        // A nested list with no items left before the lifted one is dropped, since an empty list
        // must not remain in the parent item.
        if (before.isEmpty())
            parentChildren.removeAt(listPath.last());
        else
            parentChildren[listPath.last()] = structureWithChildren(ids, list, before);
        const BlockPtr parentItem = structureWithChildren(ids, container, parentChildren);
        BlockPtr lifted = item;
        // Items that followed the lifted one become its own nested list, so they stay below it.
        // With nested items a, b, c under P, lifting b leaves P with a, and b with c. The new list
        // is made without passing an id, as the old list may live on in P.
        if (!after.isEmpty()) {
            Blocks liftedChildren = item->children();
            liftedChildren.append(BlockNode::make(ids, list->type(), list->attrs(), after));
            lifted = structureWithChildren(ids, item, liftedChildren);
        }
        // The outer list can be of another kind, for example a bullet item nested in a task list,
        // so the item takes the type its new list needs.
        lifted = retypeItem(ids, lifted, outerList->type());
        return EditResult{doc.replaceAt(ids, parentItemPath, {parentItem, lifted}), focusId, caret};
    }
    Blocks replacement;
    if (!before.isEmpty())
        replacement.append(structureWithChildren(ids, list, before));
    replacement.append(item->children());
    // The part after keeps the list's id only if there is no part before; when both exist, the
    // first one has it.
    if (!after.isEmpty())
        replacement.append(structureWithChildren(ids, list, after, before.isEmpty()));
    return EditResult{doc.replaceAt(ids, listPath, replacement), focusId, caret};
}

namespace {

// Merges the list at `path` with its neighbours of the same type and indent. The path must point
// at a list, because the check compares types alone. The earlier list of each pair survives with
// its id and attributes.
EditorDocument joinAdjacentLists(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path) {
    const BlockPath parentPath = parentOf(path);
    Blocks siblings = childrenAt(doc, parentPath);
    int i = path.last();
    auto joins = [&](int a, int b) {
        return a >= 0 && b < siblings.size() && siblings[a]->type() == siblings[b]->type() &&
               siblings[a]->indent() == siblings[b]->indent();
    };
    bool changed = false;
    if (joins(i - 1, i)) {
        Blocks items = siblings[i - 1]->children();
        items.append(siblings[i]->children());
        siblings[i - 1] = structureWithChildren(ids, siblings[i - 1], items);
        siblings.removeAt(i);
        // The merged list now sits one place earlier. Without this step the check for the next
        // neighbour would look at the wrong pair.
        --i;
        changed = true;
    }
    if (joins(i, i + 1)) {
        Blocks items = siblings[i]->children();
        items.append(siblings[i + 1]->children());
        siblings[i] = structureWithChildren(ids, siblings[i], items);
        siblings.removeAt(i + 1);
        changed = true;
    }
    return changed ? setChildren(ids, doc, parentPath, siblings) : doc;
}

} // namespace

// Three cases: text outside a list is wrapped in a new one, a list of the same kind lets go of the
// item with the caret, and a list of another kind is converted as a whole. The nearest enclosing
// list decides.
OptEdit toggleList(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path, BlockType kind,
                   qint64 caret) {
    const BlockPtr block = doc.nodeAt(path);
    const auto listPath = ancestorPath(doc, path, [](const BlockNode &b) { return isListType(b.type()); });
    if (!listPath) {
        // A paragraph's indent moves to the new list, while the paragraph inside is stripped of
        // attributes; otherwise the text would be indented twice.
        const qint64 indent = block->type() == BlockType::paragraph ? block->indent() : 0;
        BlockNode::Parts parts;
        parts.type = BlockType::paragraph;
        parts.attrs = BlockAttrs{};
        const BlockPtr para = block->copyWith(ids, parts);
        const BlockPtr item = BlockNode::make(
            ids, kind == BlockType::taskList ? BlockType::taskItem : BlockType::listItem, {}, {para});
        BlockAttrs listAttrs;
        if (indent > 0)
            listAttrs.set(kIndent, indent);
        const BlockPtr list = BlockNode::make(ids, kind, listAttrs, {item});
        // The new list takes exactly the place of the block, so `path` now points at the list, as
        // joinAdjacentLists requires.
        return EditResult{joinAdjacentLists(ids, doc.replaceAt(ids, path, {list}), path), block->id(), caret};
    }
    const BlockPtr list = doc.nodeAt(*listPath);
    // One index more than the list's path gives the item that holds the caret: list {1} and path
    // {1, 2, 0} give item {1, 2}.
    if (list->type() == kind)
        return liftListItem(ids, doc, path.first(listPath->size() + 1), block->id(), caret);
    // Attributes are rebuilt from nothing, so what belongs to the old kind does not linger: indent
    // is carried over, and a start number just when the result is an ordered list.
    BlockAttrs attrs;
    if (list->indent() > 0)
        attrs.set(kIndent, list->indent());
    if (kind == BlockType::orderedList)
        if (const auto start = list->attrs().intValue(kStart))
            attrs.set(kStart, *start);
    Blocks items;
    for (const BlockPtr &item : list->children())
        items.append(isItemType(item->type()) ? retypeItem(ids, item, kind) : item);
    BlockNode::Parts parts;
    parts.type = kind;
    parts.attrs = attrs;
    parts.children = items;
    return EditResult{doc.replaceAt(ids, *listPath, {list->copyWith(ids, parts)}), block->id(), caret};
}

// Inside a quote, the nearest one is replaced by its children, all of them and not just the block
// with the caret. Elsewhere the block is wrapped in a new quote.
OptEdit toggleBlockquote(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path, qint64 caret) {
    const BlockPtr block = doc.nodeAt(path);
    const auto quotePath =
        ancestorPath(doc, path, [](const BlockNode &b) { return b.type() == BlockType::blockquote; });
    if (quotePath)
        return EditResult{doc.replaceAt(ids, *quotePath, doc.nodeAt(*quotePath)->children()), block->id(), caret};
    BlockPath wrapPath = path;
    // Searching from the top down finds the outermost list. It is wrapped whole, because a quote
    // put around the first paragraph of an item would leave that item without a leading paragraph.
    for (qsizetype len = 1; len < path.size(); ++len)
        if (isListType(doc.nodeAt(path.first(len))->type())) {
            wrapPath = path.first(len);
            break;
        }
    const BlockPtr wrapped = doc.nodeAt(wrapPath);
    // The indent moves from the wrapped block to the quote, so it is applied once.
    BlockAttrs attrs;
    if (wrapped->indent() > 0)
        attrs.set(kIndent, wrapped->indent());
    const BlockPtr quote = BlockNode::make(ids, BlockType::blockquote, attrs,
                                           {wrapped->withAttr(ids, kIndent, std::monostate{})});
    return EditResult{doc.replaceAt(ids, wrapPath, {quote}), block->id(), caret};
}

OptEdit setTextblockType(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path, BlockType kind,
                         qint64 level, qint64 offset) {
    const BlockPtr block = doc.nodeAt(path);
    // An item must start with a paragraph, so a heading or code block cannot take its first place.
    // The item is lifted one level and the function calls itself again, which repeats for deeper
    // nesting until the block has left the lists.
    if (kind != BlockType::paragraph && isItemNode(parentNode(doc, path)) && path.last() == 0) {
        // liftListItem returns a result on both of its paths, so `lifted` is used without a test.
        // The lift changes the block's path, which is why it is looked up again by id.
        const OptEdit lifted = liftListItem(ids, doc, parentOf(path), block->id(), offset);
        const auto again = pathOf(lifted->document, block->id());
        if (!again)
            return lifted;
        return setTextblockType(ids, lifted->document, *again, kind, level, offset);
    }
    Inlines inlines = block->inlines();
    // Code holds plain text: marks are dropped and U+2028, the Unicode line separator, becomes a
    // newline. Going the other way, inlinesFromTyped builds inlines without marks from the text.
    if (kind == BlockType::codeBlock && block->type() != BlockType::codeBlock) {
        QString text = block->plainText();
        text.replace(QChar(0x2028), QLatin1Char('\n'));
        inlines = codeTextInlines(text);
    } else if (block->type() == BlockType::codeBlock && kind != BlockType::codeBlock) {
        inlines = inlinesFromTyped(block->plainText(), {});
    }
    // Attributes of the old type are discarded apart from the indent. `level` is read for headings
    // and ignored for the other types.
    BlockAttrs attrs = indentOnly(*block);
    if (kind == BlockType::heading)
        attrs.set(kLevel, level);
    BlockNode::Parts parts;
    parts.type = kind;
    parts.attrs = attrs;
    parts.inlines = inlines;
    const BlockPtr rebuilt = block->copyWith(ids, parts);
    // Converting between code and text can change the length, so the caret is limited to what the
    // rebuilt block holds.
    return EditResult{doc.replaceAt(ids, path, {rebuilt}), block->id(),
                      std::clamp<qint64>(offset, 0, rebuilt->inlineLength())};
}

// ---- splitting, joining, inserting ---------------------------------------------------------------

namespace {

// Splits a quote at the empty block at `path`. A quote of a, empty, b becomes a quote with a, a
// plain paragraph and a quote with b. The paragraph keeps the block's id, so the caret stays in
// it.
OptEdit liftFromQuote(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path) {
    const BlockPath quotePath = parentOf(path);
    const BlockPtr quote = doc.nodeAt(quotePath);
    const BlockPtr block = doc.nodeAt(path);
    const Blocks before = quote->children().first(path.last());
    const Blocks after = quote->children().sliced(path.last() + 1);
    Blocks replacement;
    if (!before.isEmpty())
        replacement.append(structureWithChildren(ids, quote, before));
    replacement.append(BlockNode::make(ids, BlockType::paragraph, {}, {}, {}, block->id()));
    if (!after.isEmpty())
        replacement.append(structureWithChildren(ids, quote, after, before.isEmpty()));
    return EditResult{doc.replaceAt(ids, quotePath, replacement), block->id(), 0};
}

// Where lastTextblock(block) is, for the block at `path`.
std::optional<BlockPath> lastTextblockPath(const BlockPtr &block, const BlockPath &path) {
    if (isTextblockType(block->type()))
        return path;
    const Blocks &children = block->children();
    for (qsizetype i = children.size() - 1; i >= 0; --i)
        if (auto found = lastTextblockPath(children[i], childPath(path, int(i))))
            return found;
    return std::nullopt;
}

// Joins the block at `path` into an earlier text block. `merged` is the target with the joined
// content, `target` the block as it was before, whose length marks the seam where the caret goes.
EditResult mergeInto(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path, const BlockPath &targetPath,
                     const BlockPtr &target, const BlockPtr &merged) {
    // The target is swapped one for one, so `path` is still right afterwards. Removing first could
    // shift or drop containers and make `targetPath` wrong.
    EditorDocument replaced = doc.replaceAt(ids, targetPath, {merged});
    return EditResult{removeAt(ids, std::move(replaced), path), target->id(), target->inlineLength()};
}

} // namespace

// The result depends on the surroundings: an item is split into two items, an empty block leaves
// its list or quote, and other blocks are cut in two at the caret.
OptEdit splitTextblock(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path, qint64 caret) {
    const BlockPtr block = doc.nodeAt(path);
    const Inlines before = sliceInlines(block->inlines(), 0, caret);
    const Inlines after = sliceInlines(block->inlines(), caret);
    const bool empty = block->inlines().isEmpty();
    const BlockPtr parent = parentNode(doc, path);
    if (isItemNode(parent) && path.last() == 0) {
        // Splitting an item that consists of one empty block lifts it out of the list instead of
        // adding another empty item.
        if (empty && parent->children().size() == 1)
            return liftListItem(ids, doc, parentOf(path), block->id(), 0);
        // The old item keeps just the text before the caret. Its further children, such as a
        // nested list, go with the new item, so they stay below the text after the caret.
        const BlockPtr kept = structureWithChildren(ids, parent, {withInlines(ids, block, before)});
        const BlockPtr para = BlockNode::paragraph(ids, after);
        Blocks children{para};
        children.append(parent->children().sliced(1));
        // indentOnly leaves out the state, so a new task item does not copy it from the one it was
        // split from.
        const BlockPtr item = BlockNode::make(ids, parent->type(), indentOnly(*parent), children);
        return EditResult{doc.replaceAt(ids, parentOf(path), {kept, item}), para->id(), 0};
    }
    if (empty && parent && parent->type() == BlockType::blockquote)
        return liftFromQuote(ids, doc, path);
    // For a heading "Title", caret 2 gives the headings "Ti" and "tle", and caret 5 gives the
    // heading followed by an empty paragraph, because nothing is left after the caret. The second
    // part of a code block becomes a paragraph too.
    if (caret > 0 || empty || block->type() == BlockType::codeBlock) {
        BlockPtr second;
        if (block->type() == BlockType::heading && !after.isEmpty()) {
            second = BlockNode::make(ids, BlockType::heading, block->attrs(), {}, after);
        } else {
            BlockAttrs attrs = indentOnly(*block);
            if (const auto html = block->attrs().textValue(kHtmlAttrs))
                attrs.set(kHtmlAttrs, *html);
            second = BlockNode::make(ids, BlockType::paragraph, attrs, {}, after);
        }
        return EditResult{doc.replaceAt(ids, path, {withInlines(ids, block, before), second}), second->id(), 0};
    }
    // Caret at the start of a non-empty block: an empty paragraph goes above and the block itself
    // moves down unchanged. Splitting it instead would leave the heading style and the id on an
    // empty block.
    const BlockPtr above = BlockNode::make(ids, BlockType::paragraph, indentOnly(*block));
    return EditResult{doc.replaceAt(ids, path, {above, block}), block->id(), 0};
}

// Takes off one layer at a time before any text is merged: list item, heading or code type,
// top-level indent, then quote. The first case that applies ends the call, so a heading in a quote
// first becomes a paragraph and leaves the quote on the next call.
OptEdit joinBackward(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path) {
    const BlockPtr block = doc.nodeAt(path);
    const BlockPtr parent = parentNode(doc, path);
    const int index = path.last();
    if (isItemNode(parent) && index == 0)
        return liftListItem(ids, doc, parentOf(path), block->id(), 0);
    if (block->type() == BlockType::heading || block->type() == BlockType::codeBlock)
        return setTextblockType(ids, doc, path, BlockType::paragraph, 1, 0);
    if (path.size() == 1 && block->type() == BlockType::paragraph && block->indent() > 0)
        return EditResult{doc.replaceAt(ids, path, {block->withAttr(ids, kIndent, block->indent() - 1)}),
                          block->id(), 0};
    // The first block of a quote moves out in front of it. The quote stays for the remaining
    // children and disappears if there are none.
    if (parent && parent->type() == BlockType::blockquote && index == 0) {
        Blocks replacement{block};
        if (parent->children().size() > 1)
            replacement.append(structureWithChildren(ids, parent, parent->children().sliced(1)));
        return EditResult{doc.replaceAt(ids, parentOf(path), replacement), block->id(), 0};
    }
    // Nothing comes before the block in its container, for instance at the start of the document
    // or of a table cell, so text is not merged across that border.
    if (index == 0)
        return std::nullopt;
    const BlockPath prevPath = childPath(parentOf(path), index - 1);
    const BlockPtr prev = doc.nodeAt(prevPath);
    if (prev->type() == BlockType::horizontalRule)
        return EditResult{doc.replaceAt(ids, prevPath, {}), block->id(), 0};
    // Text is not merged into a table. The caret moves to the end of its last text block, and the
    // block it came from is removed if it was empty.
    if (prev->type() == BlockType::table) {
        const BlockPtr last = lastTextblock(prev);
        if (!last)
            return std::nullopt;
        const EditorDocument next = block->inlines().isEmpty() ? removeAt(ids, doc, path) : doc;
        return EditResult{next, last->id(), last->inlineLength()};
    }
    const auto targetPath = lastTextblockPath(prev, prevPath);
    if (!targetPath)
        return std::nullopt;
    const BlockPtr target = doc.nodeAt(*targetPath);
    // A code block takes over plain text, so marks from the joined block do not end up inside
    // code. Other targets keep the inlines as they are.
    const Inlines joined = target->type() == BlockType::codeBlock
                               ? concat(target->inlines(), codeTextInlines(block->plainText()))
                               : concat(target->inlines(), block->inlines());
    return mergeInto(ids, doc, path, *targetPath, target, withInlines(ids, target, joined));
}

// Merges the next text block in document order into this one. The next one may be at another
// depth, so the candidates are collected as a flat list instead of looking at siblings alone.
OptEdit joinForward(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path) {
    const BlockPtr block = doc.nodeAt(path);
    const auto cellPath = ancestorPath(doc, path, [](const BlockNode &b) { return isCellType(b.type()); });
    QList<QPair<BlockPtr, BlockPath>> texts;
    // Inside a cell the search is limited to that cell, so content of the next cell is not pulled
    // in. Passing the cell's path as prefix makes the collected paths count from the document's
    // top level, as the comparison with `path` needs.
    collectText(cellPath ? doc.nodeAt(*cellPath)->children() : doc.blocks(), cellPath.value_or(BlockPath{}), texts);
    qsizetype k = -1;
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (texts[i].second == path)
            k = i;
    if (k < 0)
        return std::nullopt;
    const Blocks siblings = childrenAt(doc, parentOf(path));
    // Rules and tables are missing from `texts`, so the direct sibling is checked first. A rule is
    // deleted, and a table stops the join, which would otherwise reach past it to the text behind.
    if (path.last() + 1 < siblings.size()) {
        const BlockPtr next = siblings[path.last() + 1];
        if (next->type() == BlockType::horizontalRule)
            return EditResult{doc.replaceAt(ids, childPath(parentOf(path), path.last() + 1), {}), block->id(),
                              block->inlineLength()};
        if (next->type() == BlockType::table)
            return std::nullopt;
    }
    if (k == texts.size() - 1)
        return std::nullopt;
    const BlockPtr next = texts[k + 1].first;
    const BlockPath nextPath = texts[k + 1].second;
    const Inlines joined = block->type() == BlockType::codeBlock
                               ? concat(block->inlines(), codeTextInlines(next->plainText()))
                               : concat(block->inlines(), next->inlines());
    const BlockPtr block2 = withInlines(ids, block, joined);
    // The replacement is one for one, so `nextPath`, taken from the old document, is valid in
    // `replaced` as well.
    const EditorDocument replaced = doc.replaceAt(ids, path, {block2});
    const BlockPtr nextParent = parentNode(doc, nextPath);
    // The next block opens an item that has further children. Removing just that block would leave
    // an item without its text, so the whole item goes and its remaining children are placed near
    // the joined block.
    if (isItemNode(nextParent) && nextPath.last() == 0 && nextParent->children().size() > 1) {
        const Blocks further = nextParent->children().sliced(1);
        const BlockPath itemPath = parentOf(nextPath);
        EditorDocument d = normalizeUp(ids, replaced.replaceAt(ids, itemPath, {}), parentOf(itemPath));
        // Clearing up after the removed item may have changed the tree, so the joined block is
        // located by id.
        const auto blockPath = pathOf(d, block->id());
        if (blockPath) {
            const BlockPtr holder = parentNode(d, *blockPath);
            // If the joined block sits in an item, the leftover children are added at the end of
            // that item; otherwise they follow the block directly.
            if (isItemNode(holder)) {
                Blocks children = holder->children();
                children.append(further);
                d = d.replaceAt(ids, parentOf(*blockPath), {structureWithChildren(ids, holder, children)});
            } else {
                Blocks seq{d.nodeAt(*blockPath)};
                for (const BlockPtr &b : further)
                    if (!isItemType(b->type()))
                        seq.append(b);
                d = d.replaceAt(ids, *blockPath, seq);
            }
        }
        return EditResult{d, block->id(), block->inlineLength()};
    }
    return EditResult{removeAt(ids, replaced, nextPath), block->id(), block->inlineLength()};
}

// Inserts blocks at the caret. A single paragraph is merged into the text; with more, the block is
// cut at the caret and the ends are joined to the first and last paragraph. Pasting X, Y, Z into
// "abcd" at 2 gives "abX", "Y", "Zcd" with the caret after Z.
OptEdit insertBlocksAt(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path, qint64 caretIn,
                       const Blocks &blocks) {
    const BlockPtr block = doc.nodeAt(path);
    const qint64 caret = std::clamp<qint64>(caretIn, 0, block->inlineLength());
    if (blocks.isEmpty())
        return EditResult{doc, block->id(), caret};
    if (blocks.size() == 1 && blocks.first()->type() == BlockType::paragraph) {
        const Inlines pasted = blocks.first()->inlines();
        const Inlines inlines = replaceInlines(block->inlines(), caret, caret, pasted);
        return EditResult{doc.replaceAt(ids, path, {withInlines(ids, block, inlines)}), block->id(),
                          caret + inlinesLength(pasted)};
    }
    const Inlines before = sliceInlines(block->inlines(), 0, caret);
    const Inlines after = sliceInlines(block->inlines(), caret);
    Blocks remaining = blocks;
    Blocks seq;
    // A code block does not take in the first paragraph, since that could bring marks into code;
    // its own part before the caret stays as a separate block.
    if (remaining.first()->type() == BlockType::paragraph && block->type() != BlockType::codeBlock) {
        seq.append(withInlines(ids, block, concat(before, remaining.first()->inlines())));
        // Here the first inserted block is not merged. The part before the caret is kept if it has
        // text, or if the block is a heading or code block; an empty paragraph is simply replaced.
        remaining.removeFirst();
    } else if (!before.isEmpty() || block->type() != BlockType::paragraph) {
        seq.append(withInlines(ids, block, before));
    }
    BlockPtr tail;
    if (!remaining.isEmpty() && remaining.last()->type() == BlockType::paragraph) {
        tail = withInlines(ids, remaining.last(), concat(remaining.last()->inlines(), after));
        remaining.removeLast();
    } else {
        // Without a closing paragraph to join, the text after the caret gets a new one, possibly
        // empty, so the caret has a place to go after a table or a rule.
        tail = BlockNode::paragraph(ids, after);
    }
    seq.append(remaining);
    seq.append(tail);
    // The caret belongs at the end of the inserted content. In the example the tail "Zcd" has
    // length 3 and the text after the caret 2, which gives offset 1.
    return EditResult{doc.replaceAt(ids, path, seq), tail->id(), tail->inlineLength() - inlinesLength(after)};
}

OptEdit insertRule(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path, qint64 caret) {
    const BlockPtr block = doc.nodeAt(path);
    const Inlines before = sliceInlines(block->inlines(), 0, caret);
    const Inlines after = sliceInlines(block->inlines(), caret);
    Blocks seq;
    // An empty part before the caret is left out, except at the start of a list item, where the
    // rule would otherwise become the item's first child.
    if (!before.isEmpty() || (isItemNode(parentNode(doc, path)) && path.last() == 0))
        seq.append(withInlines(ids, block, before));
    seq.append(BlockNode::rule(ids));
    // A paragraph follows the rule even when no text is left for it, because the rule itself
    // cannot hold the caret.
    const BlockPtr para = BlockNode::paragraph(ids, after);
    seq.append(para);
    return EditResult{doc.replaceAt(ids, path, seq), para->id(), 0};
}

// Three rows of three cells, the first row as headers. Each cell gets an empty paragraph, so
// firstTextblock finds a place for the caret, which insertTable relies on.
BlockPtr newTable(BlockIdCounter &ids) {
    Blocks rows;
    for (int r = 0; r < 3; ++r) {
        Blocks cells;
        for (int c = 0; c < 3; ++c)
            cells.append(BlockNode::make(ids, r == 0 ? BlockType::tableHeader : BlockType::tableCell, {},
                                         {emptyParagraph(ids)}));
        rows.append(BlockNode::make(ids, BlockType::tableRow, {}, cells));
    }
    return BlockNode::make(ids, BlockType::table, {}, rows);
}

// Works at the top level whatever the depth of the caret: from {3, 1, 0} the table goes after
// top-level block 3, not inside it.
OptEdit insertTable(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path) {
    const int top = path.first();
    const BlockPtr topBlock = doc.blocks().at(top);
    const bool emptyTop = topBlock->type() == BlockType::paragraph && topBlock->inlines().isEmpty();
    const BlockPtr table = newTable(ids);
    Blocks seq;
    if (!emptyTop)
        seq.append(topBlock);
    seq.append(table);
    // An empty paragraph is replaced by the table and put back below it. A table that would end
    // the document also gets one, so there is text to move to behind it.
    if (emptyTop || top == doc.blocks().size() - 1)
        seq.append(emptyParagraph(ids));
    return EditResult{doc.replaceAt(ids, {top}, seq), firstTextblock(table)->id(), 0};
}

// Steps through cells in the order they are stored in the rows, wrapping at row ends. Going back
// from the first cell is refused; going forward from the last one adds a row. In plain moves the
// document is returned unchanged.
OptEdit moveCell(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path, bool backward) {
    const auto loc = cellLocation(doc, path);
    if (!loc)
        return std::nullopt;
    const BlockPtr table = doc.nodeAt(loc->tablePath);
    const Blocks &rows = table->children();
    int row = loc->rowIndex;
    int pos = loc->cellIndex + (backward ? -1 : 1);
    if (pos >= rows[row]->children().size()) {
        ++row;
        pos = 0;
    } else if (pos < 0) {
        --row;
        if (row < 0)
            return std::nullopt;
        pos = int(rows[row]->children().size()) - 1;
    }
    if (row < rows.size()) {
        const Blocks &cells = rows[row]->children();
        if (cells.isEmpty())
            return std::nullopt;
        // Moving back lands at the end of the last text in the cell, moving forward at the start
        // of the first.
        const BlockPtr cell = cells[std::clamp<qsizetype>(pos, 0, cells.size() - 1)];
        const BlockPtr target = backward ? lastTextblock(cell) : firstTextblock(cell);
        if (!target)
            return std::nullopt;
        return EditResult{doc, target->id(), backward ? target->inlineLength() : 0};
    }
    const TableMap map = TableMap::of(*table);
    if (!map.valid())
        return std::nullopt;
    const BlockPtr table2 = addRow(ids, table, map.height);
    if (!table2)
        return std::nullopt;
    const TableMap map2 = TableMap::of(*table2);
    // Focus goes to the cell covering the first column of the last row. It is looked up in a new
    // map, because positions in `map` describe the table before the row was added.
    const int slot = map2.at(map2.height - 1, 0);
    if (slot == -1)
        return std::nullopt;
    const BlockPtr target = firstTextblock(TableMap::cellOf(*table2, slot));
    if (!target)
        return std::nullopt;
    return EditResult{doc.replaceAt(ids, loc->tablePath, {table2}), target->id(), 0};
}

// Derives the target rectangle from the cell with the caret and leaves the work to tableOpAt.
// Deleting or duplicating a table does not depend on its grid, so these also go ahead when no
// valid map can be made.
OptEdit tableOp(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &path, TableOp op) {
    const auto loc = cellLocation(doc, path);
    if (!loc)
        return std::nullopt;
    const BlockPtr table = doc.nodeAt(loc->tablePath);
    const TableMap map = TableMap::of(*table);
    TableRect rect;
    if (op == TableOp::deleteTable || op == TableOp::duplicateTable) {
        rect = map.valid() ? map.all() : TableRect{};
    } else {
        if (!map.valid())
            return std::nullopt;
        const int pos = cellPosition(loc->rowIndex, loc->cellIndex);
        if (!map.map.contains(pos))
            return std::nullopt;
        rect = map.findCell(pos);
    }
    TableOpFocus focus;
    focus.focusId = doc.nodeAt(path)->id();
    return tableOpAt(ids, doc, loc->tablePath, rect, op, focus);
}

OptEdit tableOpAt(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &tablePath, const TableRect &rect,
                  TableOp op, const TableOpFocus &focus) {
    const BlockPtr table = doc.nodeAt(tablePath);
    if (table->type() != BlockType::table)
        return std::nullopt;
    if (op == TableOp::deleteTable)
        return deleteTableAt(ids, doc, tablePath);
    // Order of choice for the focus: the block the caller named, the first text in the given
    // table, the first text in the document, and as a last resort the table's own id.
    auto fallbackFocus = [&](const EditorDocument &d, const BlockPtr &inTable) -> qint64 {
        if (focus.focusId)
            return *focus.focusId;
        if (BlockPtr t = firstTextblock(inTable))
            return t->id();
        BlockPtr t = firstTextIn(d.blocks());
        return t ? t->id() : inTable->id();
    };
    if (op == TableOp::duplicateTable) {
        // The copy stands next to the original in the same document, so it needs ids of its own.
        const BlockPtr copy = cloneFresh(ids, table);
        const EditorDocument d = doc.replaceAt(ids, tablePath, {table, copy});
        return EditResult{d, fallbackFocus(d, copy), focus.caretOffset};
    }
    const TableMap map = TableMap::of(*table);
    if (!map.valid())
        return std::nullopt;
    // The wanted grid position may be absent or outside the table. It defaults to the corner of
    // `rect` and is clamped to the current grid.
    const int fc = std::clamp(focus.focusCol.value_or(rect.left), 0, map.width - 1);
    const int fr = std::clamp(focus.focusRow.value_or(rect.top), 0, map.height - 1);
    BlockPtr table2;
    // Left unset by the header toggles, which keep the rows and columns in place; the caret then
    // stays with the fallback focus and its given offset.
    std::optional<QPair<int, int>> gridFocus; // (col, row)
    switch (op) {
    case TableOp::addRowBefore:
        table2 = addRow(ids, table, rect.top);
        gridFocus = QPair<int, int>(fc, rect.top);
        break;
    case TableOp::addRowAfter:
        // `bottom` and `right` lie one past the rectangle, so the new line gets exactly that
        // index. For a cell in row 1, top is 1 and bottom is 2: before inserts at 1, after at 2.
        table2 = addRow(ids, table, rect.bottom);
        gridFocus = QPair<int, int>(fc, rect.bottom);
        break;
    case TableOp::addColumnBefore:
        table2 = addColumn(ids, table, rect.left);
        gridFocus = QPair<int, int>(rect.left, fr);
        break;
    case TableOp::addColumnAfter:
        table2 = addColumn(ids, table, rect.right);
        gridFocus = QPair<int, int>(rect.right, fr);
        break;
    case TableOp::deleteRow:
        table2 = deleteRows(ids, table, rect);
        // No table is left to show when deletion returns null, so the table block itself is taken
        // out.
        if (!table2)
            return deleteTableAt(ids, doc, tablePath);
        // After the deletion this index belongs to the row that moved up. If the last rows were
        // removed it is past the end, and the clamp below brings it back: deleting row 2 of 3
        // leaves height 2, so the focus goes to row 1.
        gridFocus = QPair<int, int>(fc, rect.top);
        break;
    case TableOp::deleteColumn:
        table2 = deleteColumns(ids, table, rect);
        if (!table2)
            return deleteTableAt(ids, doc, tablePath);
        gridFocus = QPair<int, int>(rect.left, fr);
        break;
    case TableOp::toggleHeaderRow: table2 = toggleHeader(ids, table, rect, HeaderKind::row); break;
    case TableOp::toggleHeaderColumn: table2 = toggleHeader(ids, table, rect, HeaderKind::column); break;
    case TableOp::toggleHeaderCell: table2 = toggleHeader(ids, table, rect, HeaderKind::cell); break;
    // Both were handled before the switch; they are listed so that it names all operations it can
    // be given.
    case TableOp::deleteTable:
    case TableOp::duplicateTable: break;
    }
    if (!table2)
        return std::nullopt;
    const TableMap map2 = TableMap::of(*table2);
    if (!map2.valid())
        return std::nullopt;
    const EditorDocument d = doc.replaceAt(ids, tablePath, {table2});
    if (gridFocus) {
        const int col = std::clamp(gridFocus->first, 0, map2.width - 1);
        const int row = std::clamp(gridFocus->second, 0, map2.height - 1);
        if (const BlockPtr t = firstTextblock(TableMap::cellOf(*table2, map2.at(row, col))))
            return EditResult{d, t->id(), 0};
        return EditResult{d, fallbackFocus(d, table2), 0};
    }
    return EditResult{d, fallbackFocus(d, table2), focus.caretOffset};
}

// Removes the table and looks for a new place for the caret: the start of the next text among its
// siblings, then the end of the previous one, then its container, and finally the top level.
OptEdit deleteTableAt(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &tablePath) {
    const BlockPath containerPath = parentOf(tablePath);
    const Blocks siblings = childrenAt(doc, containerPath);
    const int index = tablePath.last();
    // Both neighbours are looked up before the removal and remembered as blocks. Their ids remain
    // usable when the indexes shift.
    BlockPtr following;
    for (qsizetype i = index + 1; i < siblings.size() && !following; ++i)
        following = firstTextblock(siblings[i]);
    BlockPtr preceding;
    for (qsizetype i = index - 1; i >= 0 && !preceding; --i)
        preceding = lastTextblock(siblings[i]);
    EditorDocument d = doc.replaceAt(ids, tablePath, {});
    // A table can be the sole content of its container. An emptied cell then gets a paragraph, and
    // an emptied quote is removed.
    if (tablePath.size() > 1)
        d = normalizeUp(ids, d, containerPath);
    if (following)
        return EditResult{d, following->id(), 0};
    if (preceding)
        return EditResult{d, preceding->id(), preceding->inlineLength()};
    // Reached when no sibling has text. The container may have been refilled or removed by
    // normalizeUp, so it is searched by id; a cell that held just this table now offers its new
    // paragraph.
    if (!containerPath.isEmpty()) {
        if (const auto p = pathOf(d, doc.nodeAt(containerPath)->id()))
            if (const BlockPtr t = firstTextblock(d.nodeAt(*p)))
                return EditResult{d, t->id(), 0};
    }
    // With the container gone or without text, the top-level block now at the table's old index is
    // tried, clamped because the removal may have shortened the list.
    const int top = std::clamp<int>(tablePath.first(), 0, int(d.blocks().size()) - 1);
    if (const BlockPtr t = firstTextblock(d.blocks().at(top)))
        return EditResult{d, t->id(), 0};
    if (const BlockPtr t = firstTextblock(d.blocks().first()))
        return EditResult{d, t->id(), 0};
    // Neither of the blocks tried holds text, for example when just rules remain. A new paragraph
    // at the table's old place gives the caret somewhere to be.
    const BlockPtr para = emptyParagraph(ids);
    Blocks blocks = d.blocks();
    blocks.insert(std::clamp<qsizetype>(tablePath.first(), 0, blocks.size()), para);
    return EditResult{EditorDocument(ids, blocks), para->id(), 0};
}

} // namespace zidurez
