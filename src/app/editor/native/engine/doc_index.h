#pragma once

#include "app/editor/native/engine/structure_ops.h"

#include <QHash>

#include <memory>
#include <optional>

namespace zidurez {

struct ListMarker {
    int number = 0;
    BlockType listType = BlockType::bulletList;
    qint64 taskId = 0;
    QString state;
    bool operator==(const ListMarker &o) const {
        return number == o.number && listType == o.listType && taskId == o.taskId && state == o.state;
    }
};

enum class GutterKind { indent, list, quote };

// One gutter column left of a row.
struct Gutter {
    GutterKind kind = GutterKind::indent;
    // indent
    int indent = 0;
    bool task = false;
    // list
    BlockType listType = BlockType::bulletList;
    std::optional<ListMarker> marker;
    int listDepth = 0;
    // quote
    bool first = false;
    bool last = false;

    static Gutter indentStep(int indent, bool task);
    static Gutter list(BlockType listType, std::optional<ListMarker> marker, int listDepth);
    static Gutter quote(bool first, bool last);
    bool operator==(const Gutter &o) const;
};

// A block that drag, the block menu and the step commands move as a whole.
struct UnitRef {
    qint64 id = 0;
    BlockPath path;
    int level = 0;
    bool isItem = false;
};

using UnitRefPtr = std::shared_ptr<const UnitRef>;

// One row of the editor: a leaf block with its gutters and the units around it.
struct FlatItem {
    BlockPtr block;
    BlockPath path;
    QList<Gutter> gutters;
    double spaceBefore = 0;
    int topIndex = 0;
    std::optional<QString> taskState;
    QList<UnitRefPtr> units;

    FlatItem copyWith(std::optional<QList<Gutter>> gutters, std::optional<double> spaceBefore) const;
};

struct FlattenOptions {
    bool atomic = false;
    QList<Gutter> gutters;
    int listDepth = 0;
    std::optional<QString> taskState;
    int topIndex = 0;
    bool topLevel = false;
    QList<UnitRefPtr> units;
};

// The rows of a document and lookups from block ids to paths, rows, units and neighbouring text
// blocks. Immutable; the row, unit and order maps are built on first use.
class DocIndex {
public:
    static DocIndex build(const EditorDocument &doc);
    static void flattenInto(QList<FlatItem> &out, const Blocks &blocks, const BlockPath &prefix,
                            const FlattenOptions &options = {});

    const QList<FlatItem> &items() const { return m_items; }
    const QHash<qint64, BlockPath> &paths() const { return m_paths; }
    const QList<qint64> &textIds() const { return m_textIds; }
    const QHash<qint64, QPair<int, int>> &unitRows() const;
    const QHash<qint64, UnitRefPtr> &unitById() const;

    std::optional<int> itemIndexOf(qint64 id) const;
    std::optional<int> itemIndexContaining(qint64 id) const;
    UnitRefPtr unitOf(qint64 id) const;
    std::optional<qint64> textBefore(qint64 id) const;
    std::optional<qint64> textAfter(qint64 id) const;
    std::optional<BlockPath> pathOf(qint64 id) const;

private:
    struct Lazy {
        std::optional<QHash<qint64, QPair<int, int>>> unitRows;
        std::optional<QHash<qint64, UnitRefPtr>> unitById;
        std::optional<QHash<qint64, int>> orderIndex;
        std::optional<QHash<qint64, int>> itemIndex;
    };
    const QHash<qint64, int> &orderIndex() const;
    const QHash<qint64, int> &itemIndex() const;

    QList<FlatItem> m_items;
    QHash<qint64, BlockPath> m_paths;
    QList<qint64> m_textIds;
    // Shared by copies of one index, so a map is built once whichever copy asks first.
    std::shared_ptr<Lazy> m_lazy = std::make_shared<Lazy>();
};

} // namespace zidurez
