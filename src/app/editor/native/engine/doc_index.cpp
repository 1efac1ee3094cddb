#include "app/editor/native/engine/doc_index.h"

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

void walkPaths(const Blocks &blocks, const BlockPath &prefix, QHash<qint64, BlockPath> &paths,
               QList<qint64> &textIds) {
    for (int i = 0; i < blocks.size(); ++i) {
        BlockPath p = prefix;
        p.append(i);
        if (!paths.contains(blocks[i]->id()))
            paths.insert(blocks[i]->id(), p);
        if (isTextblockType(blocks[i]->type()))
            textIds.append(blocks[i]->id());
        walkPaths(blocks[i]->children(), p, paths, textIds);
    }
}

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

ListMarker markerFor(const BlockNode &list, const BlockNode &item, int k) {
    switch (list.type()) {
    case BlockType::orderedList: return {int(list.start()) + k, BlockType::orderedList, 0, QString()};
    case BlockType::taskList: return {0, BlockType::taskList, item.id(), item.taskState()};
    default: return {0, BlockType::bulletList, 0, QString()};
    }
}

} // namespace

DocIndex DocIndex::build(const EditorDocument &doc) {
    DocIndex index;
    walkPaths(doc.blocks(), {}, index.m_paths, index.m_textIds);
    FlattenOptions options;
    options.topLevel = true;
    flattenInto(index.m_items, doc.blocks(), {}, options);
    return index;
}

void DocIndex::flattenInto(QList<FlatItem> &out, const Blocks &blocks, const BlockPath &prefix,
                           const FlattenOptions &options) {
    for (int i = 0; i < blocks.size(); ++i) {
        const BlockPtr &block = blocks[i];
        BlockPath path = prefix;
        path.append(i);
        const int topIndex = options.topLevel ? i : options.topIndex;
        QList<Gutter> g = options.gutters;
        if (block->indent() > 0 && (options.topLevel || isItemType(block->type())))
            g.append(Gutter::indentStep(int(block->indent()), block->type() == BlockType::taskItem));
        QList<UnitRefPtr> u = options.units;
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
            inner.atomic = true;
            inner.gutters = g;
            inner.gutters.append(Gutter::quote(false, false));
            inner.listDepth = options.listDepth;
            inner.taskState = options.taskState;
            inner.topIndex = topIndex;
            inner.units = u;
            flattenInto(out, block->children(), path, inner);
            const qsizetype at = g.size();
            for (qsizetype r = firstRow; r < out.size(); ++r)
                if (at < out[r].gutters.size())
                    out[r].gutters[at] = Gutter::quote(r == firstRow, r == out.size() - 1);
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
                inner.gutters.append(Gutter::list(block->type(), std::nullopt, options.listDepth));
                inner.listDepth = options.listDepth + 1;
                inner.taskState = block->type() == BlockType::taskList ? std::optional<QString>(item->taskState())
                                                                       : options.taskState;
                inner.topIndex = topIndex;
                inner.units = u;
                if (!options.atomic)
                    inner.units.append(
                        std::make_shared<const UnitRef>(UnitRef{item->id(), itemPath, int(f.size()), true}));
                const qsizetype itemFirst = out.size();
                flattenInto(out, item->children(), itemPath, inner);
                if (out.size() > itemFirst) {
                    if (f.size() < out[itemFirst].gutters.size())
                        out[itemFirst].gutters[f.size()] = Gutter::list(block->type(), marker, options.listDepth);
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
            flattenInto(out, block->children(), path, inner);
            break;
        }
        }
    }
}

const QHash<qint64, QPair<int, int>> &DocIndex::unitRows() const {
    if (!m_lazy->unitRows) {
        QHash<qint64, QPair<int, int>> rows;
        for (int r = 0; r < m_items.size(); ++r)
            for (const UnitRefPtr &u : m_items[r].units) {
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
        for (const FlatItem &item : m_items)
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
            rows.insert(m_items[i].block->id(), i);
        m_lazy->itemIndex = std::move(rows);
    }
    return *m_lazy->itemIndex;
}

std::optional<int> DocIndex::itemIndexOf(qint64 id) const {
    const auto it = itemIndex().find(id);
    if (it == itemIndex().end())
        return std::nullopt;
    return *it;
}

std::optional<int> DocIndex::itemIndexContaining(qint64 id) const {
    if (const auto row = itemIndexOf(id))
        return row;
    const auto p = m_paths.find(id);
    if (p == m_paths.end())
        return std::nullopt;
    for (int i = 0; i < m_items.size(); ++i) {
        const BlockPath &rowPath = m_items[i].path;
        if (rowPath.size() <= p->size() && std::equal(rowPath.begin(), rowPath.end(), p->begin()))
            return i;
    }
    return std::nullopt;
}

UnitRefPtr DocIndex::unitOf(qint64 id) const {
    const auto row = itemIndexContaining(id);
    if (!row || m_items[*row].units.isEmpty())
        return nullptr;
    return m_items[*row].units.last();
}

std::optional<qint64> DocIndex::textBefore(qint64 id) const {
    const auto it = orderIndex().find(id);
    if (it == orderIndex().end() || *it == 0)
        return std::nullopt;
    return m_textIds[*it - 1];
}

std::optional<qint64> DocIndex::textAfter(qint64 id) const {
    const auto it = orderIndex().find(id);
    if (it == orderIndex().end() || *it == m_textIds.size() - 1)
        return std::nullopt;
    return m_textIds[*it + 1];
}

std::optional<BlockPath> DocIndex::pathOf(qint64 id) const {
    const auto it = m_paths.find(id);
    if (it == m_paths.end())
        return std::nullopt;
    return *it;
}

} // namespace zidurez
