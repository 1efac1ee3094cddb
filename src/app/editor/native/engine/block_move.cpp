/*
 * Lists the places where a block can be dropped, checks them, and rebuilds the document with the
 * block moved there. For a drag, a row boundary is turned into candidate targets, which the
 * permission and no-op checks can filter before the move is applied; the move repeats both checks
 * itself. Keyboard-like single steps build the same kind of target from the tree instead of from
 * rows. Targets name blocks by id because taking the unit out shifts paths, so ids are looked up
 * again in the document without it. Edits return a new document and leave the given one alone.
 */
#include "app/editor/native/engine/block_move.h"

namespace zidurez {

namespace {

// A path is also a prefix of itself: {1,0} covers {1,0} and {1,0,2}, but not {1,2}.
bool isPrefix(const BlockPath &prefix, const BlockPath &path) {
    return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

// A top-level path has a single index and gives none, the same value a target uses for the top
// level.
std::optional<qint64> parentIdOf(const EditorDocument &doc, const BlockPath &path) {
    if (path.size() < 2)
        return std::nullopt;
    return doc.nodeAt(parentOf(path))->id();
}

// None for the last child, which in a target means the end of the parent, so "after this block"
// needs no separate form.
std::optional<qint64> nextSiblingId(const EditorDocument &doc, const BlockPath &path) {
    const Blocks siblings = childrenAt(doc, parentOf(path));
    if (path.last() + 1 < siblings.size())
        return siblings[path.last() + 1]->id();
    return std::nullopt;
}

DropTarget targetFor(const EditorDocument &doc, const UnitRef &u, std::optional<qint64> before) {
    DropTarget t;
    if (u.path.size() >= 2) {
        const BlockPtr parent = doc.nodeAt(parentOf(u.path));
        t.parent = parent->id();
        t.inList = isListType(parent->type());
    }
    t.before = before;
    t.level = u.level;
    return t;
}

// The first target for a spot wins. Between siblings A and B, "after A" and "before B" are the
// same spot, so the one added first, anchored to A's row, stays.
void addTarget(QList<DropTarget> &out, const DropTarget &t) {
    for (const DropTarget &o : out)
        if (o.sameSpot(t))
            return;
    out.append(t);
}

// Passing keepId as false is for the case where the original id already stays on another copy.
BlockPtr withChildren(BlockIdCounter &ids, const BlockPtr &block, const Blocks &children, bool keepId = true) {
    BlockNode::Parts parts;
    parts.children = children;
    parts.keepId = keepId;
    return block->copyWith(ids, parts);
}

// Only lists of the same kind, indent and stored HTML attributes may merge, as the merged list has
// room for one set of them.
bool listsJoin(const BlockNode &a, const BlockNode &b) {
    return a.type() == b.type() && isListType(a.type()) && a.indent() == b.indent() &&
           a.attrs().textValue(QStringLiteral("htmlAttrs")) == b.attrs().textValue(QStringLiteral("htmlAttrs"));
}

// Merges the list at the index with its left neighbour, then with its right one. With lists X,
// new, Y and index 1, new goes into X, the index drops to 0, and the second test then joins Y to X
// as well. The leftmost list is the one that is kept; without a merge the document comes back
// unchanged.
EditorDocument joinLists(BlockIdCounter &ids, const EditorDocument &doc, const BlockPath &parentPath, int index) {
    Blocks siblings = childrenAt(doc, parentPath);
    bool changed = false;
    if (index > 0 && index < siblings.size() && listsJoin(*siblings[index - 1], *siblings[index])) {
        Blocks items = siblings[index - 1]->children();
        items.append(siblings[index]->children());
        siblings[index - 1] = withChildren(ids, siblings[index - 1], items);
        siblings.removeAt(index);
        --index;
        changed = true;
    }
    if (index >= 0 && index + 1 < siblings.size() && listsJoin(*siblings[index], *siblings[index + 1])) {
        Blocks items = siblings[index]->children();
        items.append(siblings[index + 1]->children());
        siblings[index] = withChildren(ids, siblings[index], items);
        siblings.removeAt(index + 1);
        changed = true;
    }
    return changed ? setChildren(ids, doc, parentPath, siblings) : doc;
}

} // namespace

QString DropTarget::debugText() const {
    QString s = QStringLiteral("drop(in ") + (parent ? QString::number(*parent) : QStringLiteral("doc")) +
                QStringLiteral(" before ") + (before ? QString::number(*before) : QStringLiteral("end"));
    if (sink)
        s += QStringLiteral(" sink ") + QString::number(*sink);
    return s + QStringLiteral(" @row ") + QString::number(row) + QStringLiteral(" lv ") + QString::number(level) +
           QLatin1Char(')');
}

// Rows that share their last unit get no boundary between them. Rows whose last units are A, A, B
// give 0, 2 and 3; an empty index gives just 0. A row without units is separated from both
// neighbours.
QList<int> dropBoundaries(const DocIndex &index) {
    const QList<FlatItem> &items = index.items();
    QList<int> out{0};
    for (int i = 1; i < items.size(); ++i) {
        const auto &a = items[i - 1].units;
        const auto &b = items[i].units;
        if (a.isEmpty() || b.isEmpty() || a.last()->id != b.last()->id)
            out.append(i);
    }
    if (!items.isEmpty())
        out.append(int(items.size()));
    return out;
}

// Collects up to three kinds of target for the gap above the row: after units that end on the row
// above, before units that start on this row, and nested under an item of the row above. The row
// may equal the row count, which is the gap below the last row.
QList<DropTarget> dropTargetsAt(const EditorDocument &doc, const DocIndex &index, int row) {
    QList<DropTarget> out;
    const QList<FlatItem> &items = index.items();
    const auto &unitRows = index.unitRows();
    if (row >= 1 && row - 1 < items.size()) {
        const auto &units = items[row - 1].units;
        for (qsizetype k = units.size() - 1; k >= 0; --k) {
            const UnitRef &u = *units[k];
            // A unit that continues below this gap cannot be followed by a drop here, and the walk
            // stops at it.
            if (unitRows.value(u.id).second != row - 1)
                break;
            DropTarget t = targetFor(doc, u, nextSiblingId(doc, u.path));
            t.row = row;
            t.anchorRow = row - 1;
            addTarget(out, t);
        }
    }
    if (row >= 0 && row < items.size()) {
        const auto &units = items[row].units;
        for (qsizetype k = units.size() - 1; k >= 0; --k) {
            const UnitRef &u = *units[k];
            if (unitRows.value(u.id).first != row)
                continue;
            // Going in front of a unit means naming the unit itself as the following sibling.
            DropTarget t = targetFor(doc, u, u.id);
            t.row = row;
            t.anchorRow = row;
            addTarget(out, t);
        }
    }
    // Only the first item met from the end of the row above is offered for nesting, one level
    // deeper than that item.
    if (row >= 1 && row - 1 < items.size()) {
        const auto &units = items[row - 1].units;
        for (qsizetype k = units.size() - 1; k >= 0; --k) {
            const UnitRef &w = *units[k];
            if (!w.isItem)
                continue;
            DropTarget t;
            t.parent = w.id;
            t.sink = w.id;
            t.row = row;
            t.level = w.level + 1;
            t.anchorRow = row - 1;
            t.inList = true;
            addTarget(out, t);
            break;
        }
    }
    return out;
}

// Refuses a move that would put the unit inside itself. A parent or sink id that is not in the
// document passes here; the move finds it missing later and gives up.
bool canDrop(const EditorDocument &doc, qint64 unitId, const DropTarget &target) {
    const auto path = pathOf(doc, unitId);
    if (!path)
        return false;
    for (const auto &id : {target.parent, target.sink}) {
        if (!id)
            continue;
        if (*id == unitId)
            return false;
        if (const auto p = pathOf(doc, *id); p && isPrefix(*path, *p))
            return false;
    }
    // Nesting under an item works by adding to its sub-list, so just list items qualify.
    if (target.sink && !isItemType(doc.nodeAt(*path)->type()))
        return false;
    return true;
}

// A missing unit counts as a no-op, so nothing is attempted for it.
bool isNoopDrop(const EditorDocument &doc, qint64 unitId, const DropTarget &target) {
    const auto path = pathOf(doc, unitId);
    if (!path)
        return true;
    if (target.sink)
        return false;
    if (target.parent != parentIdOf(doc, *path))
        return false;
    // With siblings A, B, C, dropping B before B or before C leaves the order as it is. For C the
    // next sibling is none, which matches a drop at the end.
    return target.before == std::optional<qint64>(unitId) || target.before == nextSiblingId(doc, *path);
}

// Gives none when the drop is refused, changes nothing, or names a block that cannot be found once
// the unit is out.
std::optional<EditorDocument> moveUnit(BlockIdCounter &ids, const EditorDocument &doc, qint64 unitId,
                                       const DropTarget &target) {
    if (!canDrop(doc, unitId, target) || isNoopDrop(doc, unitId, target))
        return std::nullopt;
    const BlockPath path = *pathOf(doc, unitId);
    const BlockPtr block = doc.nodeAt(path);
    const bool item = isItemType(block->type());
    // Taken before the removal, because the item's old list supplies the kind and attributes of a
    // new list further down.
    const BlockPtr oldList = item ? parentNode(doc, path) : nullptr;
    const EditorDocument removed = removeAt(ids, doc, path);
    if (target.sink) {
        const auto sinkPath = pathOf(removed, *target.sink);
        if (!sinkPath)
            return std::nullopt;
        const BlockPtr sinkItem = removed.nodeAt(*sinkPath);
        const BlockPtr holder = parentNode(removed, *sinkPath);
        Blocks children = sinkItem->children();
        // An item that already ends in a sub-list takes the unit as that list's last entry, so no
        // second list is started beside it.
        if (!children.isEmpty() && isListType(children.last()->type())) {
            Blocks sub = children.last()->children();
            sub.append(retypeItem(ids, block, children.last()->type()));
            children.last() = withChildren(ids, children.last(), sub);
        } else {
            // A new sub-list copies the kind of the list around the sink item, with a bullet list
            // when there is none.
            const BlockType type = holder && isListType(holder->type()) ? holder->type() : BlockType::bulletList;
            children.append(BlockNode::make(ids, type, {}, {retypeItem(ids, block, type)}));
        }
        return removed.replaceAt(ids, *sinkPath, {withChildren(ids, sinkItem, children)});
    }
    BlockPath parentPath;
    if (target.parent) {
        const auto p = pathOf(removed, *target.parent);
        if (!p)
            return std::nullopt;
        parentPath = *p;
    }
    Blocks children = childrenAt(removed, parentPath);
    int index = int(children.size());
    if (target.before) {
        // Minus one marks a sibling not found under this parent; the move is then dropped instead
        // of landing at a guessed place.
        index = -1;
        for (int i = 0; i < children.size(); ++i)
            if (children[i]->id() == *target.before)
                index = i;
        if (index < 0)
            return std::nullopt;
    }
    const BlockPtr parent = parentPath.isEmpty() ? nullptr : removed.nodeAt(parentPath);
    if (parent && isListType(parent->type())) {
        if (item) {
            children.insert(index, retypeItem(ids, block, parent->type()));
            return setChildren(ids, removed, parentPath, children);
        }
        // A block that is no item cannot stand directly in a list, so the list is split around it.
        // Dropped before C in A, B, C, the index is 2 and the result is a list of A and B, the
        // block, and a list of C.
        const Blocks first = children.first(index);
        const Blocks second = children.sliced(index);
        Blocks replacement;
        if (!first.isEmpty())
            replacement.append(withChildren(ids, parent, first));
        replacement.append(block);
        // The second part keeps the list's id only if there is no first part, so the two halves
        // never share one id.
        if (!second.isEmpty())
            replacement.append(withChildren(ids, parent, second, first.isEmpty()));
        return removed.replaceAt(ids, parentPath, replacement);
    }
    if (!item) {
        children.insert(index, block);
        return setChildren(ids, removed, parentPath, children);
    }
    // An item dropped outside a list needs a new one around it, which takes over the old list's
    // kind, indent and "type" attribute.
    BlockAttrs attrs;
    if (oldList->indent() > 0)
        attrs.set(QStringLiteral("indent"), oldList->indent());
    if (const auto type = oldList->attrs().textValue(QStringLiteral("type")))
        attrs.set(QStringLiteral("type"), *type);
    children.insert(index, BlockNode::make(ids, oldList->type(), attrs, {retypeItem(ids, block, oldList->type())}));
    // Joining afterwards lets an item dropped next to a matching list become part of it.
    return joinLists(ids, setChildren(ids, removed, parentPath, children), parentPath, index);
}

// Moves past one sibling if there is one; at the edge, only an item can go on, by leaving its
// list. Just the parent and following sibling are set, while the row fields keep their defaults.
std::optional<DropTarget> stepTarget(const EditorDocument &doc, qint64 unitId, bool up) {
    const auto path = pathOf(doc, unitId);
    if (!path)
        return std::nullopt;
    const Blocks siblings = childrenAt(doc, parentOf(*path));
    const int k = path->last();
    const int n = int(siblings.size());
    DropTarget t;
    t.parent = parentIdOf(doc, *path);
    if (up && k > 0) {
        t.before = siblings[k - 1]->id();
        return t;
    }
    if (!up && k < n - 1) {
        // Moving down means going before the sibling after next. In A, B, C, A goes before C; for
        // B, 1 + 2 reaches the count, so the target stays at the end.
        if (k + 2 < n)
            t.before = siblings[k + 2]->id();
        return t;
    }
    if (!isItemType(doc.nodeAt(*path)->type()))
        return std::nullopt;
    const BlockPath listPath = parentOf(*path);
    const BlockPtr holder = parentNode(doc, listPath);
    // An item of a nested list moves out beside the item that holds the list: in front of it going
    // up, after it going down.
    if (holder && isItemType(holder->type())) {
        const BlockPath holderPath = parentOf(listPath);
        DropTarget out;
        out.parent = parentIdOf(doc, holderPath);
        if (up)
            out.before = holder->id();
        else
            out.before = nextSiblingId(doc, holderPath);
        return out;
    }
    // An item of any other list jumps over the block next to the list. If the list is first going
    // up, or last going down, there is no step.
    const Blocks around = childrenAt(doc, parentOf(listPath));
    const int m = listPath.last();
    DropTarget out;
    out.parent = parentIdOf(doc, listPath);
    if (up) {
        if (m == 0)
            return std::nullopt;
        out.before = around[m - 1]->id();
        return out;
    }
    if (m >= around.size() - 1)
        return std::nullopt;
    if (m + 2 < around.size())
        out.before = around[m + 2]->id();
    return out;
}

EditorDocument deleteUnit(BlockIdCounter &ids, const EditorDocument &doc, qint64 unitId) {
    const auto path = pathOf(doc, unitId);
    if (!path)
        return doc;
    return removeAt(ids, doc, *path);
}

EditorDocument duplicateUnit(BlockIdCounter &ids, const EditorDocument &doc, qint64 unitId) {
    const auto path = pathOf(doc, unitId);
    if (!path)
        return doc;
    const BlockPtr block = doc.nodeAt(*path);
    // The original keeps its place and the clone follows it directly.
    return doc.replaceAt(ids, *path, {block, cloneFresh(ids, block)});
}

} // namespace zidurez
