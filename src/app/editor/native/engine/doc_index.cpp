/*
 * Flattens a block tree into a list of rows with gutters, spacing and units, and answers lookups
 * by block id: row, path, unit, and neighbouring text block. Rows and text ids are grouped into
 * one segment per top-level block, with running totals marking where each segment starts. An
 * update compares top-level blocks by pointer, keeps the equal ones at both ends, and remakes or
 * moves only what lies between. Blocks that merely shifted keep stale top positions until a reader
 * settles them. A document with repeated ids is rebuilt on each update and answered from
 * whole-document maps instead of per-segment searches.
 */
#include "app/editor/native/engine/doc_index.h"

#include <algorithm>

namespace zidurez {

Gutter Gutter::indentStep(int indent, bool task) {
    Gutter g;
    g.kind = GutterKind::indent;
    g.indent = indent;
    g.task = task;
    return g;
}

Gutter Gutter::list(BlockType listType, std::optional<ListMarker> marker, int listDepth) {
    Gutter g;
    g.kind = GutterKind::list;
    g.listType = listType;
    g.marker = std::move(marker);
    g.listDepth = listDepth;
    return g;
}

Gutter Gutter::quote(bool first, bool last) {
    Gutter g;
    g.kind = GutterKind::quote;
    g.first = first;
    g.last = last;
    return g;
}

// Compares only the fields that the kind uses, so a difference in a field belonging to another
// kind does not make two gutters unequal. A new field needs adding to its kind's case here, or
// changes to it will go unnoticed.
bool Gutter::operator==(const Gutter &o) const {
    if (kind != o.kind)
        return false;
    switch (kind) {
    case GutterKind::indent: return indent == o.indent && task == o.task;
    case GutterKind::list: return listType == o.listType && marker == o.marker && listDepth == o.listDepth;
    case GutterKind::quote: return first == o.first && last == o.last;
    }
    return false;
}

FlatItem FlatItem::copyWith(std::optional<QList<Gutter>> newGutters, std::optional<double> newSpace) const {
    FlatItem f = *this;
    if (newGutters)
        f.gutters = *newGutters;
    if (newSpace)
        f.spaceBefore = *newSpace;
    return f;
}

namespace {

// Visits parents before children and siblings in order, and keeps the first path found for an id.
// It descends even below a repeated id, so the blocks under it are recorded too.
void walkPaths(const Blocks &blocks, const BlockPath &prefix, QHash<qint64, BlockPath> &paths) {
    for (int i = 0; i < blocks.size(); ++i) {
        BlockPath p = prefix;
        p.append(i);
        if (!paths.contains(blocks[i]->id()))
            paths.insert(blocks[i]->id(), p);
        walkPaths(blocks[i]->children(), p, paths);
    }
}

// Collects text blocks in document order at any depth, including those below a block that gets a
// single row, such as a table. A segment's text count can therefore differ from its row count.
void appendTextIds(const BlockPtr &block, QList<qint64> &out) {
    if (isTextblockType(block->type()))
        out.append(block->id());
    for (const BlockPtr &child : block->children())
        appendTextIds(child, out);
}

// The index is the block's position among its siblings, so the first child of any parent gets 0.
// The rows are consulted only for being empty, which is why callers can let one dummy row stand
// for everything above.
double spaceOf(const BlockNode &block, int index, const QList<FlatItem> &out) {
    if (out.isEmpty() || index == 0)
        return 0;
    switch (block.type()) {
    case BlockType::heading:
    case BlockType::horizontalRule: return 14;
    case BlockType::table:
    case BlockType::blockquote:
    case BlockType::codeBlock: return 8;
    default: return 6;
    }
}

// An ordered item's number is the list's start plus the item's position: a list starting at 3
// gives its third item (k = 2) the number 5. Only a task marker carries the item's id and state.
ListMarker markerFor(const BlockNode &list, const BlockNode &item, int k) {
    switch (list.type()) {
    case BlockType::orderedList: return {int(list.start()) + k, BlockType::orderedList, 0, QString()};
    case BlockType::taskList: return {0, BlockType::taskList, item.id(), item.taskState()};
    default: return {0, BlockType::bulletList, 0, QString()};
    }
}

// The rows of `block`, child `i` of the blocks at `prefix`, appended to `out`.
void flattenOne(QList<FlatItem> &out, const BlockPtr &block, int i, const BlockPath &prefix,
                const FlattenOptions &options) {
    BlockPath path = prefix;
    path.append(i);
    // At the top level the child position is itself the top index; deeper down the index is
    // inherited, so every row produced below a top-level block carries that block's position.
    const int topIndex = options.topLevel ? i : options.topIndex;
    QList<Gutter> g = options.gutters;
    // Indent is shown for top-level blocks and for items only; an indent stored on, say, a
    // paragraph inside a quote adds no gutter.
    if (block->indent() > 0 && (options.topLevel || isItemType(block->type())))
        g.append(Gutter::indentStep(int(block->indent()), block->type() == BlockType::taskItem));
    QList<UnitRefPtr> u = options.units;
    // A list gets no unit of its own because each of its items becomes one further down. Any other
    // top-level block is a unit, recorded with the number of gutters that precede its content.
    if (options.topLevel && !options.atomic && !isListType(block->type()))
        u.append(std::make_shared<const UnitRef>(UnitRef{block->id(), path, int(g.size()), false}));
    const qsizetype firstRow = out.size();
    switch (block->type()) {
    case BlockType::paragraph:
    case BlockType::heading:
    case BlockType::codeBlock:
    case BlockType::horizontalRule:
    case BlockType::table:
    case BlockType::opaque: {
        const double space = spaceOf(*block, i, out);
        out.append(FlatItem{block, path, g, space, topIndex, options.taskState, u});
        break;
    }
    case BlockType::blockquote: {
        FlattenOptions inner;
        // Atomic is passed on through nested lists, so nothing inside the quote adds a unit: all
        // its rows carry the quote's own unit and are treated as one.
        inner.atomic = true;
        inner.gutters = g;
        inner.gutters.append(Gutter::quote(false, false));
        inner.listDepth = options.listDepth;
        inner.taskState = options.taskState;
        inner.topIndex = topIndex;
        inner.units = u;
        DocIndex::flattenInto(out, block->children(), path, inner);
        // The quote gutter sits right after the inherited gutters, and its ends can be set only
        // once the rows exist. For a quote that made rows 4 to 6, row 4 gets first and row 6 gets
        // last; a quote of one row gets both.
        const qsizetype at = g.size();
        for (qsizetype r = firstRow; r < out.size(); ++r)
            if (at < out[r].gutters.size())
                out[r].gutters[at] = Gutter::quote(r == firstRow, r == out.size() - 1);
        // The first child computed its spacing as child 0 and got 0, so the quote's own spacing
        // has to be written over it afterwards.
        if (out.size() > firstRow)
            out[firstRow].spaceBefore = spaceOf(*block, i, out);
        break;
    }
    case BlockType::bulletList:
    case BlockType::orderedList:
    case BlockType::taskList: {
        const Blocks &items = block->children();
        for (int k = 0; k < items.size(); ++k) {
            const BlockPtr &item = items[k];
            const ListMarker marker = markerFor(*block, *item, k);
            QList<Gutter> f = g;
            if (item->indent() > 0)
                f.append(Gutter::indentStep(int(item->indent()), block->type() == BlockType::taskList));
            BlockPath itemPath = path;
            itemPath.append(k);
            FlattenOptions inner;
            inner.atomic = options.atomic;
            inner.gutters = f;
            // Every row of the item starts with a list gutter that has no marker; the marker is
            // filled in below on the item's first row only, so later paragraphs of the same item
            // line up without repeating it.
            inner.gutters.append(Gutter::list(block->type(), std::nullopt, options.listDepth));
            inner.listDepth = options.listDepth + 1;
            // Rows in a task list take the state of their nearest task item; a bullet or ordered
            // list nested in it passes the outer state on.
            inner.taskState = block->type() == BlockType::taskList ? std::optional<QString>(item->taskState())
                                                                   : options.taskState;
            inner.topIndex = topIndex;
            inner.units = u;
            if (!options.atomic)
                inner.units.append(
                    std::make_shared<const UnitRef>(UnitRef{item->id(), itemPath, int(f.size()), true}));
            const qsizetype itemFirst = out.size();
            DocIndex::flattenInto(out, item->children(), itemPath, inner);
            // An item without rows has nowhere to show its marker, but it still uses up its
            // number, since numbering follows k and not the rows made.
            if (out.size() > itemFirst) {
                if (f.size() < out[itemFirst].gutters.size())
                    out[itemFirst].gutters[f.size()] = Gutter::list(block->type(), marker, options.listDepth);
                // Items after the first are 2 apart. With nested lists the outer level writes last
                // and so decides the spacing of a shared first row; below, the list as a whole
                // does the same to its own first row.
                out[itemFirst].spaceBefore = k == 0 ? 0 : 2;
            }
        }
        if (out.size() > firstRow)
            out[firstRow].spaceBefore = spaceOf(*block, i, out);
        break;
    }
    case BlockType::listItem:
    case BlockType::taskItem:
    case BlockType::tableRow:
    case BlockType::tableCell:
    case BlockType::tableHeader: {
        FlattenOptions inner = options;
        inner.topLevel = false;
        inner.gutters = g;
        inner.topIndex = topIndex;
        DocIndex::flattenInto(out, block->children(), path, inner);
        break;
    }
    }
}

// Moves rows [from, from + count) of one top-level block by `delta` places: their top index, paths
// and units. Rows of one block share their unit objects, and so do the moved rows.
void shiftRows(QList<FlatItem> &rows, int from, int count, int delta) {
    if (delta == 0)
        return;
    std::vector<std::pair<const UnitRef *, UnitRefPtr>> moved;
    // Units are const and may be shared with rows of another copy of the index, so a moved unit is
    // a new object and the old one is left alone. Remembering the pairs keeps rows that shared a
    // unit sharing the new one. The search runs from the end because neighbouring rows tend to
    // share recent units.
    auto movedUnit = [&moved, delta](const UnitRefPtr &unit) {
        for (auto it = moved.rbegin(); it != moved.rend(); ++it)
            if (it->first == unit.get())
                return it->second;
        UnitRef copy = *unit;
        copy.path[0] += delta;
        auto next = std::make_shared<const UnitRef>(std::move(copy));
        moved.emplace_back(unit.get(), next);
        return UnitRefPtr(next);
    };
    for (int r = from; r < from + count; ++r) {
        FlatItem &item = rows[r];
        item.path[0] += delta;
        item.topIndex += delta;
        for (UnitRefPtr &unit : item.units)
            unit = movedUnit(unit);
    }
}

// Replaces elements [from, to) of `list` with those of `with` from `skip` on; the elements after
// move once.
template <typename T>
void splice(QList<T> &list, qsizetype from, qsizetype to, QList<T> &with, qsizetype skip = 0) {
    // Overwrites the overlap first, then inserts or removes only the difference. Replacing 2
    // elements by 5 overwrites 2, opens a gap of 3 and fills it. The elements of the replacing
    // list are moved out, so the caller must not read them afterwards.
    const qsizetype had = to - from;
    const qsizetype add = with.size() - skip;
    const qsizetype common = std::min(had, add);
    for (qsizetype i = 0; i < common; ++i)
        list[from + i] = std::move(with[skip + i]);
    if (add > had) {
        list.insert(from + common, add - had, T{});
        for (qsizetype i = common; i < add; ++i)
            list[from + i] = std::move(with[skip + i]);
    } else if (had > add) {
        list.remove(from + common, had - add);
    }
}

} // namespace

void DocIndex::flattenInto(QList<FlatItem> &out, const Blocks &blocks, const BlockPath &prefix,
                           const FlattenOptions &options) {
    for (int i = 0; i < blocks.size(); ++i)
        flattenOne(out, blocks[i], i, prefix, options);
}

void DocIndex::appendSegment(const BlockPtr &block, int top) {
    // Besides its counts, a segment remembers the conditions its spacing was computed under,
    // namely being the first block and having no rows before it, and the position its rows were
    // made for. An update relies on these to decide whether the rows can be reused and how far to
    // shift them.
    Segment seg{block, 0, 0, top == 0, m_items.isEmpty(), top};
    const qsizetype rows = m_items.size();
    const qsizetype texts = m_textIds.size();
    FlattenOptions options;
    options.topLevel = true;
    flattenOne(m_items, block, top, {}, options);
    seg.rows = int(m_items.size() - rows);
    appendTextIds(block, m_textIds);
    seg.texts = int(m_textIds.size() - texts);
    m_segments.append(seg);
}

namespace {

// Records where each block of a top-level block is; false when an id is already recorded.
bool placeBelow(QHash<qint64, DocIndex::Place> &places, qint64 top, const BlockPtr &block, BlockPath &below) {
    bool unique = true;
    if (!places.contains(block->id()))
        places.insert(block->id(), DocIndex::Place{top, below});
    else
        unique = false;
    const Blocks &children = block->children();
    for (int k = 0; k < children.size(); ++k) {
        below.append(k);
        // The recursive call comes before the && so that it runs even after a repeat was found;
        // the other order would skip the remaining children.
        unique = placeBelow(places, top, children[k], below) && unique;
        below.removeLast();
    }
    return unique;
}

void forgetBelow(QHash<qint64, DocIndex::Place> &places, const BlockPtr &block) {
    places.remove(block->id());
    for (const BlockPtr &child : block->children())
        forgetBelow(places, child);
}

} // namespace

bool DocIndex::placeIds(const BlockPtr &block) {
    BlockPath below;
    return placeBelow(m_places, block->id(), block, below);
}

// Turns the per-segment counts into start offsets with one extra entry for the end: segments of 2,
// 0 and 3 rows give 0, 2, 2, 5, so segment k covers the rows from entry k up to entry k + 1. It
// must run after any change to the segments' counts. The lazy maps are replaced by a new object,
// not emptied, because a copied index may still share the old one.
void DocIndex::finish() {
    m_rowStart.assign(size_t(m_segments.size()) + 1, 0);
    m_textStart.assign(size_t(m_segments.size()) + 1, 0);
    for (qsizetype k = 0; k < m_segments.size(); ++k) {
        m_rowStart[size_t(k) + 1] = m_rowStart[size_t(k)] + m_segments[k].rows;
        m_textStart[size_t(k) + 1] = m_textStart[size_t(k)] + m_segments[k].texts;
    }
    m_lazy = std::make_shared<Lazy>();
}

DocIndex DocIndex::build(const EditorDocument &doc) {
    DocIndex index;
    const Blocks &blocks = doc.blocks();
    index.m_segments.reserve(blocks.size());
    index.m_tops.reserve(blocks.size());
    for (int i = 0; i < blocks.size(); ++i) {
        index.appendSegment(blocks[i], i);
        // Placing must be the left operand so that it runs for every block. A repeated id anywhere
        // in the tree switches the whole index to the duplicate mode, and the first top-level
        // block with an id keeps the entry.
        if (!index.placeIds(blocks[i]) || index.m_tops.contains(blocks[i]->id()))
            index.m_duplicates = true;
        if (!index.m_tops.contains(blocks[i]->id()))
            index.m_tops.insert(blocks[i]->id(), i);
    }
    if (index.m_duplicates) {
        // Places by top-level id cannot tell repeated ids apart: keep whole paths, first one wins.
        QHash<qint64, BlockPath> paths;
        walkPaths(blocks, {}, paths);
        index.m_dupPaths = std::move(paths);
    }
    index.finish();
    return index;
}

// Makes the recorded positions exact again, which lets topIndexOf find each block at its first
// probe.
void DocIndex::recordTops() {
    m_tops.clear();
    m_tops.reserve(m_segments.size());
    for (int i = 0; i < m_segments.size(); ++i) {
        const qint64 id = std::as_const(m_segments)[i].block->id();
        if (!m_tops.contains(id))
            m_tops.insert(id, i);
    }
    m_topDrift = 0;
}

// Takes the old index by value and edits that copy, so a caller that moves its index in avoids
// copying the rows. If no top-level block changed, the index comes back with its revision
// unchanged. A rebuild advances the revision but starts without recorded changes, so
// unchangedRowsSince has no answer for earlier revisions.
DocIndex DocIndex::update(DocIndex previous, const EditorDocument &doc) {
    const quint64 revision = previous.m_revision + 1;
    auto rebuilt = [&] {
        DocIndex built = build(doc);
        built.m_revision = revision;
        return built;
    };
    if (previous.m_duplicates)
        return rebuilt();
    DocIndex &x = previous;
    const Blocks &blocks = doc.blocks();
    const QList<Segment> &old = std::as_const(x.m_segments);
    const int n = int(blocks.size());
    const int m = int(old.size());
    int p = 0;
    // Blocks count as unchanged only when they are the same object; an equal but newly made block
    // is treated as changed. The suffix scan below stops at the prefix, so no block is counted in
    // both.
    while (p < n && p < m && blocks[p] == old[p].block)
        ++p;
    int s = 0;
    while (s < n - p && s < m - p && blocks[n - 1 - s] == old[m - 1 - s].block)
        ++s;
    if (p == n && p == m)
        return previous;

    // Old top-level blocks in the changed stretch that the new document still holds, by identity.
    QHash<const BlockNode *, int> oldMiddle;
    oldMiddle.reserve(m - s - p);
    for (int k = p; k < m - s; ++k)
        oldMiddle.insert(old[k].block.get(), k);
    std::vector<int> source(size_t(n - s - p), -1); // old index of each new block in the stretch, or -1
    std::vector<char> kept(size_t(m - s - p), 0);
    for (int j = p; j < n - s; ++j) {
        int k = -1;
        if (const auto it = oldMiddle.constFind(blocks[j].get()); it != oldMiddle.constEnd()) {
            k = *it;
            if (kept[size_t(k - p)])
                k = -1; // the same block twice: its ids repeat, placed below
            else
                kept[size_t(k - p)] = 1;
        }
        source[size_t(j - p)] = k;
    }

    // Forget the blocks that left before placing the new ones: an id may move between them. The
    // blocks at the end only move along, which the recorded top-level places allow for.
    for (int k = p; k < m - s; ++k)
        if (!kept[size_t(k - p)]) {
            forgetBelow(x.m_places, old[k].block);
            x.m_tops.remove(old[k].block->id());
        }
    for (int j = p; j < n - s; ++j) {
        const int k = source[size_t(j - p)];
        // A failure here means an id of the new block also exists elsewhere in the document. The
        // half-edited index is abandoned, as the rebuild reads only the document.
        if (k < 0 && !x.placeIds(blocks[j]))
            return rebuilt();
        if (k != j)
            x.m_tops.insert(blocks[j]->id(), j);
    }
    // Blocks after the stretch shift by the difference in block count while their recorded
    // positions stay, so the greatest possible error grows by that amount.
    x.m_topDrift += std::abs(n - m);

    // With the same number of blocks, rows and texts, the start offsets stay valid, so they can be
    // read right after the replacement and finish() is not needed.
    if (n == m && x.replaceInPlace(blocks, p, n - s, source)) {
        x.m_revision = revision;
        x.m_changes.push_back({revision, x.m_rowStart[size_t(p)], int(x.m_items.size()) - x.m_rowStart[size_t(n - s)]});
    } else {
        // The rows of the changed stretch: rows of blocks that only moved are taken along, the
        // others are made. A dummy first row stands for the rows before, which the spacing reads.
        const int rowFrom = x.m_rowStart[size_t(p)];
        const int textFrom = x.m_textStart[size_t(p)];
        QList<FlatItem> rows;
        QList<qint64> texts;
        QList<Segment> segments;
        const qsizetype dummy = rowFrom > 0 ? 1 : 0;
        if (dummy)
            rows.append(FlatItem{});
        // Rows can be reused only if their spacing would come out the same: the block must still
        // be, or still not be, the first block, and still have, or still lack, rows before it.
        auto reusable = [&](int k, int j) { return old[k].first == (j == 0) && old[k].noRows == rows.isEmpty(); };
        // Moves the old rows out and shifts them from the position they were made for, which may
        // differ from their old index if they were never settled. The start offsets still describe
        // the old layout here, so finish() must wait until the splices are done.
        auto take = [&](int k, int j) {
            const Segment &o = old[k];
            const qsizetype at = rows.size();
            for (int r = x.m_rowStart[size_t(k)], end = r + o.rows; r < end; ++r)
                rows.append(std::move(x.m_items[r]));
            shiftRows(rows, int(at), o.rows, j - o.madeAt);
            for (int t = x.m_textStart[size_t(k)], end = t + o.texts; t < end; ++t)
                texts.append(x.m_textIds[t]);
            Segment seg = o;
            seg.madeAt = j;
            segments.append(std::move(seg));
        };
        auto make = [&](int j) {
            Segment seg{blocks[j], 0, 0, j == 0, rows.isEmpty(), j};
            const qsizetype rowsBefore = rows.size();
            const qsizetype textsBefore = texts.size();
            FlattenOptions options;
            options.topLevel = true;
            flattenOne(rows, blocks[j], j, {}, options);
            appendTextIds(blocks[j], texts);
            seg.rows = int(rows.size() - rowsBefore);
            seg.texts = int(texts.size() - textsBefore);
            segments.append(std::move(seg));
        };
        for (int j = p; j < n - s; ++j) {
            const int k = source[size_t(j - p)];
            if (k >= 0 && reusable(k, j))
                take(k, j);
            else
                make(j);
        }
        // The blocks at the end keep their rows where they are, unless the spacing of a first row
        // changes with them: blocks are looked at up to the first one with rows that keeps it, and
        // every later one keeps it too.
        int keepFrom = n - s;
        // Deleting the first of three paragraphs shows the need: the second becomes block 0 and is
        // remade with spacing 0, while the third still has a row before it and is not first, so
        // the loop stops there and leaves its row in place.
        while (keepFrom < n) {
            const int k = keepFrom - n + m;
            if (!reusable(k, keepFrom))
                make(keepFrom);
            else if (old[k].rows > 0)
                break;
            else
                take(k, keepFrom);
            ++keepFrom;
        }
        const int oldKeep = keepFrom - n + m;
        const int rowTo = x.m_rowStart[size_t(oldKeep)];
        const int textTo = x.m_textStart[size_t(oldKeep)];
        splice(x.m_items, rowFrom, rowTo, rows, dummy);
        splice(x.m_textIds, textFrom, textTo, texts);
        splice(x.m_segments, p, oldKeep, segments);
        // The blocks kept at the end now have another top index than their rows record. Correcting
        // them is put off until they are read, which keeps an edit near the top of a long document
        // from touching every row below it.
        if (n != m && keepFrom < n)
            x.m_unsettled = true;
        x.finish();
        x.m_revision = revision;
        x.m_changes.push_back({revision, rowFrom, int(x.m_items.size()) - x.m_rowStart[size_t(keepFrom)]});
    }
    if (x.m_changes.size() > size_t(kKeptChanges))
        x.m_changes.erase(x.m_changes.begin());
    // topIndexOf probes up to the drift on both sides, so an unlimited drift would make lookups
    // slower and slower.
    if (x.m_topDrift > kMaxTopDrift)
        x.recordTops();
    return previous;
}

// Top-level blocks [from, to) replaced by new ones with as many rows and text ids each (the common
// case of an edit inside one block, or ids swapped between two): their rows and text ids are
// overwritten where they are, and nothing else is copied.
bool DocIndex::replaceInPlace(const Blocks &blocks, int from, int to, const std::vector<int> &source) {
    struct Made {
        QList<FlatItem> rows;
        QList<qint64> texts;
    };
    std::vector<Made> made;
    made.reserve(size_t(to - from));
    for (int j = from; j < to; ++j) {
        if (source[size_t(j - from)] >= 0)
            return false;
        const int firstRow = m_rowStart[size_t(j)];
        Made one;
        // The spacing of a first row depends on whether any row comes before it.
        if (firstRow > 0)
            one.rows.append(FlatItem{});
        FlattenOptions options;
        options.topLevel = true;
        flattenOne(one.rows, blocks[j], j, {}, options);
        if (firstRow > 0)
            one.rows.removeFirst();
        appendTextIds(blocks[j], one.texts);
        const Segment &old = std::as_const(m_segments)[j];
        if (one.rows.size() != old.rows || one.texts.size() != old.texts)
            return false;
        made.push_back(std::move(one));
    }
    for (int j = from; j < to; ++j) {
        Made &one = made[size_t(j - from)];
        const int firstRow = m_rowStart[size_t(j)];
        for (qsizetype r = 0; r < one.rows.size(); ++r)
            m_items[firstRow + r] = std::move(one.rows[r]);
        const int firstText = m_textStart[size_t(j)];
        for (qsizetype t = 0; t < one.texts.size(); ++t)
            m_textIds[firstText + t] = one.texts[t];
        m_segments[j].block = blocks[j];
        m_segments[j].madeAt = j;
    }
    m_lazy = std::make_shared<Lazy>();
    return true;
}

// Returns how many rows at the start and at the end have stayed the same since a revision, as the
// smallest prefix and suffix over the later changes. Changes leaving 10 and 4 rows at the start
// and 3 and 8 at the end give 4 and 3. With nothing changed, all rows count as prefix and the
// suffix is 0. No value means the history does not reach back far enough, or the revision is newer
// than this index.
std::optional<std::pair<int, int>> DocIndex::unchangedRowsSince(quint64 revision) const {
    if (revision > m_revision)
        return std::nullopt;
    if (revision == m_revision)
        return std::pair<int, int>{rowCount(), 0};
    // One change is kept per revision; the oldest one needed must still be there.
    if (m_changes.empty() || m_changes.front().revision > revision + 1 || m_changes.back().revision != m_revision)
        return std::nullopt;
    std::pair<int, int> out{rowCount(), rowCount()};
    for (const Change &c : m_changes)
        if (c.revision > revision) {
            out.first = std::min(out.first, c.prefix);
            out.second = std::min(out.second, c.suffix);
        }
    return out;
}

// Brings one segment's rows in line with its present position: rows made at 7 for a block now at 5
// shift by -2. Although const, it rewrites stored rows, and recording the new position makes a
// second call do nothing.
void DocIndex::settle(int top) const {
    Segment &seg = m_segments[top];
    if (seg.madeAt == top)
        return;
    shiftRows(m_items, m_rowStart[size_t(top)], seg.rows, top - seg.madeAt);
    seg.madeAt = top;
}

// Settles every segment, whereas item() settles just the one it reads; prefer item() when only a
// few rows are needed after an edit.
const QList<FlatItem> &DocIndex::items() const {
    if (m_unsettled) {
        for (int k = 0; k < m_segments.size(); ++k)
            settle(k);
        m_unsettled = false;
    }
    return m_items;
}

int DocIndex::segmentOfRow(int row) const {
    // Looking for the first start beyond the row skips segments without rows. With starts 0, 2, 2,
    // 5, row 2 belongs to segment 2, because segment 1 is empty.
    const auto it = std::upper_bound(m_rowStart.begin(), m_rowStart.end(), row);
    return int(it - m_rowStart.begin()) - 1;
}

const FlatItem &DocIndex::item(int row) const {
    if (m_unsettled)
        settle(segmentOfRow(row));
    return std::as_const(m_items)[row];
}

int DocIndex::topIndexOf(qint64 topId) const {
    const auto it = m_tops.constFind(topId);
    if (it == m_tops.constEnd())
        return -1;
    const QList<Segment> &segments = std::as_const(m_segments);
    const int n = int(segments.size());
    const int hint = *it;
    // Probes outward from the recorded position, so a hint of 5 with a drift of 2 tries 5, 4, 6,
    // 3, 7. This finds the block only as long as the drift is at least the real error, which every
    // update must preserve.
    for (int d = 0; d <= m_topDrift; ++d) {
        if (const int a = hint - d; a >= 0 && a < n && segments[a].block->id() == topId)
            return a;
        if (const int b = hint + d; d > 0 && b >= 0 && b < n && segments[b].block->id() == topId)
            return b;
    }
    return -1;
}

// Sets top only on success. The returned pointer refers into the table of places, so it must not
// be kept across a change to the index.
const DocIndex::Place *DocIndex::placeOf(qint64 id, int &top) const {
    const auto it = m_places.constFind(id);
    if (it == m_places.constEnd())
        return nullptr;
    const int t = topIndexOf(it->top);
    if (t < 0)
        return nullptr;
    top = t;
    return &*it;
}

const QHash<qint64, QPair<int, int>> &DocIndex::unitRows() const {
    if (!m_lazy->unitRows) {
        QHash<qint64, QPair<int, int>> rows;
        // Reads the rows without settling them, as ids and row numbers do not depend on the top
        // positions. The map holds the first and last row of each unit, both inclusive.
        const QList<FlatItem> &items = std::as_const(m_items);
        for (int r = 0; r < items.size(); ++r)
            for (const UnitRefPtr &u : items[r].units) {
                auto it = rows.find(u->id);
                if (it == rows.end())
                    rows.insert(u->id, {r, r});
                else
                    it->second = r;
            }
        m_lazy->unitRows = std::move(rows);
    }
    return *m_lazy->unitRows;
}

const QHash<qint64, UnitRefPtr> &DocIndex::unitById() const {
    if (!m_lazy->unitById) {
        QHash<qint64, UnitRefPtr> byId;
        // Goes through items() because units contain paths, which must be settled before the
        // objects are stored in the map.
        for (const FlatItem &item : items())
            for (const UnitRefPtr &u : item.units)
                byId.insert(u->id, u);
        m_lazy->unitById = std::move(byId);
    }
    return *m_lazy->unitById;
}

const QHash<qint64, int> &DocIndex::orderIndex() const {
    if (!m_lazy->orderIndex) {
        QHash<qint64, int> order;
        for (int i = 0; i < m_textIds.size(); ++i)
            order.insert(m_textIds[i], i);
        m_lazy->orderIndex = std::move(order);
    }
    return *m_lazy->orderIndex;
}

const QHash<qint64, int> &DocIndex::itemIndex() const {
    if (!m_lazy->itemIndex) {
        QHash<qint64, int> rows;
        for (int i = 0; i < m_items.size(); ++i)
            rows.insert(blockAt(i)->id(), i);
        m_lazy->itemIndex = std::move(rows);
    }
    return *m_lazy->itemIndex;
}

std::optional<QPair<int, int>> DocIndex::unitRowsOf(qint64 id) const {
    int top = 0;
    if (m_duplicates || !placeOf(id, top)) {
        const auto &rows = unitRows();
        const auto it = rows.constFind(id);
        return it == rows.constEnd() ? std::nullopt : std::optional<QPair<int, int>>(*it);
    }
    std::optional<QPair<int, int>> out;
    for (int r = m_rowStart[size_t(top)]; r < m_rowStart[size_t(top) + 1]; ++r)
        for (const UnitRefPtr &u : std::as_const(m_items)[r].units)
            if (u->id == id) {
                if (!out)
                    out = QPair<int, int>{r, r};
                else
                    out->second = r;
            }
    return out;
}

UnitRefPtr DocIndex::unitRef(qint64 id) const {
    int top = 0;
    // Without repeated ids a unit's rows all lie in one segment, so settling and searching that
    // segment is enough, and the map of the whole document need not be built.
    if (m_duplicates || !placeOf(id, top))
        return unitById().value(id);
    // The map keeps the last row's object for an id; rows of one unit share it.
    settle(top);
    for (int r = m_rowStart[size_t(top) + 1] - 1; r >= m_rowStart[size_t(top)]; --r)
        for (const UnitRefPtr &u : std::as_const(m_items)[r].units)
            if (u->id == id)
                return u;
    return nullptr;
}

std::optional<int> DocIndex::itemIndexOf(qint64 id) const {
    int top = 0;
    if (m_duplicates) {
        const auto it = itemIndex().find(id);
        if (it == itemIndex().end())
            return std::nullopt;
        return *it;
    }
    if (!placeOf(id, top))
        return std::nullopt;
    for (int r = m_rowStart[size_t(top)]; r < m_rowStart[size_t(top) + 1]; ++r)
        if (blockAt(r)->id() == id)
            return r;
    return std::nullopt;
}

// Falls back to the row that holds the block inside it: a paragraph at path 3, 0, 1, 0 in a table
// is found through the table's row at path 3. The search goes upwards only, so a list, which has
// no row itself, yields nothing.
std::optional<int> DocIndex::itemIndexContaining(qint64 id) const {
    if (const auto row = itemIndexOf(id))
        return row;
    const auto p = pathOf(id);
    if (!p)
        return std::nullopt;
    // Rows of other top-level blocks cannot hold it; with repeated ids every row is looked at.
    int from = 0;
    int to = int(m_items.size());
    if (!m_duplicates && p->first() < int(m_segments.size())) {
        // Row paths are compared with a path built from the present top index, so stale rows have
        // to be settled first or the first element would not match.
        settle(p->first());
        from = m_rowStart[size_t(p->first())];
        to = m_rowStart[size_t(p->first()) + 1];
    }
    for (int i = from; i < to; ++i) {
        const BlockPath &rowPath = std::as_const(m_items)[i].path;
        if (rowPath.size() <= p->size() && std::equal(rowPath.begin(), rowPath.end(), p->begin()))
            return i;
    }
    return std::nullopt;
}

UnitRefPtr DocIndex::unitOf(qint64 id) const {
    const auto row = itemIndexContaining(id);
    if (!row || item(*row).units.isEmpty())
        return nullptr;
    // Outer units are appended before inner ones, so the last is the innermost, such as the nested
    // item and not the item around it.
    return item(*row).units.last();
}

namespace {

std::optional<int> positionIn(const QList<qint64> &ids, int from, int to, qint64 id) {
    for (int i = from; i < to; ++i)
        if (ids[i] == id)
            return i;
    return std::nullopt;
}

} // namespace

// Gives the position among all text blocks in document order, which textBefore and textAfter step
// from. Blocks that are not text blocks have no position, so those two return nothing for them, as
// they do at either end of the document.
std::optional<int> DocIndex::textPosition(qint64 id) const {
    if (m_duplicates) {
        const auto it = orderIndex().find(id);
        return it == orderIndex().end() ? std::nullopt : std::optional<int>(*it);
    }
    int top = 0;
    if (!placeOf(id, top))
        return std::nullopt;
    return positionIn(m_textIds, m_textStart[size_t(top)], m_textStart[size_t(top) + 1], id);
}

std::optional<qint64> DocIndex::textBefore(qint64 id) const {
    const auto at = textPosition(id);
    if (!at || *at == 0)
        return std::nullopt;
    return m_textIds[*at - 1];
}

std::optional<qint64> DocIndex::textAfter(qint64 id) const {
    const auto at = textPosition(id);
    if (!at || *at == m_textIds.size() - 1)
        return std::nullopt;
    return m_textIds[*at + 1];
}

// Joins the block's current top index with its stored path below, so the result is right even
// while rows are unsettled. With repeated ids it gives the path of the first occurrence.
std::optional<BlockPath> DocIndex::pathOf(qint64 id) const {
    if (m_duplicates) {
        const auto it = m_dupPaths.find(id);
        if (it == m_dupPaths.end())
            return std::nullopt;
        return *it;
    }
    int top = 0;
    const Place *place = placeOf(id, top);
    if (!place)
        return std::nullopt;
    BlockPath path;
    path.reserve(place->below.size() + 1);
    path.append(top);
    path.append(place->below);
    return path;
}

} // namespace zidurez
