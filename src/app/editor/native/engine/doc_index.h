#pragma once

#include "app/editor/native/engine/structure_ops.h"

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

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

// One top-level block of an index: its rows and text ids, what its first row's spacing was made
// from, and the top-level index its rows were made for.
struct DocSegment {
    BlockPtr block;
    int rows = 0;
    int texts = 0;
    bool first = false;  // it was the first top-level block
    bool noRows = false; // no row came before it
    int madeAt = 0;
};

} // namespace zidurez

// Rows and segments are moved as bytes when rows are inserted or removed in the middle.
Q_DECLARE_TYPEINFO(zidurez::FlatItem, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(zidurez::DocSegment, Q_RELOCATABLE_TYPE);

namespace zidurez {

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
// blocks. Immutable to its readers; the row, unit and order maps are built on first use.
//
// The index is kept per top-level block: `update` reuses the rows and places of every top-level
// block the new document shares (by identity) with the indexed one, and only flattens the blocks
// that changed, so a structural edit costs the changed blocks, not a rebuild. The rows after the
// edit are not even touched: a top-level block's rows remember the place they were made for, and
// their paths, top index and units are moved to the block's present place when they are read.
class DocIndex {
public:
    static DocIndex build(const EditorDocument &doc);
    // The index of `doc`, reusing `previous` for the top-level blocks both documents share. Gives
    // exactly what `build(doc)` gives.
    static DocIndex update(DocIndex previous, const EditorDocument &doc);
    static void flattenInto(QList<FlatItem> &out, const Blocks &blocks, const BlockPath &prefix,
                            const FlattenOptions &options = {});

    // Every row; this brings all rows up to date, so readers of a few rows use `item`.
    const QList<FlatItem> &items() const;
    int rowCount() const { return int(m_items.size()); }
    const FlatItem &item(int row) const;
    // The block of a row, without bringing the row up to date.
    const BlockPtr &blockAt(int row) const { return m_items[row].block; }
    // Grows with every update that changes the rows: a holder of row numbers can tell they are stale.
    quint64 revision() const { return m_revision; }
    // How many rows at the start and at the end are the same as at `revision` (same blocks, gutters
    // and spacing; only their place in the document may differ); none when that is not known.
    std::optional<std::pair<int, int>> unchangedRowsSince(quint64 revision) const;
    const QList<qint64> &textIds() const { return m_textIds; }
    bool contains(qint64 id) const { return m_places.contains(id); }
    // How many distinct block ids the document holds.
    qsizetype blockCount() const { return m_places.size(); }
    // Some block id occurs more than once; lookups then answer for its first occurrence.
    bool hasDuplicateIds() const { return m_duplicates; }
    const QHash<qint64, QPair<int, int>> &unitRows() const;
    const QHash<qint64, UnitRefPtr> &unitById() const;
    // First and last row that carry the unit; the same as unitRows().value(id) but without the map.
    std::optional<QPair<int, int>> unitRowsOf(qint64 id) const;
    UnitRefPtr unitRef(qint64 id) const;

    std::optional<int> itemIndexOf(qint64 id) const;
    std::optional<int> itemIndexContaining(qint64 id) const;
    UnitRefPtr unitOf(qint64 id) const;
    std::optional<qint64> textBefore(qint64 id) const;
    std::optional<qint64> textAfter(qint64 id) const;
    std::optional<BlockPath> pathOf(qint64 id) const;

    // Where a block id is: the top-level block holding it (by id) and the path below that block.
    struct Place {
        qint64 top = 0;
        BlockPath below;
    };

    using Segment = DocSegment;

private:
    struct Lazy {
        std::optional<QHash<qint64, QPair<int, int>>> unitRows;
        std::optional<QHash<qint64, UnitRefPtr>> unitById;
        std::optional<QHash<qint64, int>> orderIndex;
        std::optional<QHash<qint64, int>> itemIndex;
    };
    // Rows moved by an update, as rows unchanged at both ends, for holders of older row numbers.
    struct Change {
        quint64 revision = 0;
        int prefix = 0;
        int suffix = 0;
    };
    static constexpr int kKeptChanges = 16;
    // How far the recorded top-level places may drift before they are all recorded again.
    static constexpr int kMaxTopDrift = 48;

    const QHash<qint64, int> &orderIndex() const;
    const QHash<qint64, int> &itemIndex() const;
    void appendSegment(const BlockPtr &block, int top);
    bool placeIds(const BlockPtr &block);
    void finish();
    void recordTops();
    bool replaceInPlace(const Blocks &blocks, int from, int to, const std::vector<int> &source);
    // Brings the rows of top-level block `top` to its present place.
    void settle(int top) const;
    int segmentOfRow(int row) const;
    // Top-level index of the block holding `id`, and its place.
    const Place *placeOf(qint64 id, int &top) const;
    int topIndexOf(qint64 topId) const;
    // Where a text block is in textIds().
    std::optional<int> textPosition(qint64 id) const;

    mutable QList<FlatItem> m_items;
    QList<qint64> m_textIds;
    mutable QList<Segment> m_segments;
    mutable bool m_unsettled = false;
    // Prefix sums over the segments: first row and first text id of each, one past the end last.
    std::vector<int> m_rowStart;
    std::vector<int> m_textStart;
    QHash<qint64, Place> m_places;
    // Top-level block id -> its index when recorded; the present index is at most m_topDrift away.
    QHash<qint64, int> m_tops;
    int m_topDrift = 0;
    bool m_duplicates = false;
    quint64 m_revision = 0;
    std::vector<Change> m_changes;
    // Only with repeated ids: the path of each id's first occurrence.
    QHash<qint64, BlockPath> m_dupPaths;
    // Shared by copies of one index, so a map is built once whichever copy asks first.
    std::shared_ptr<Lazy> m_lazy = std::make_shared<Lazy>();
};

} // namespace zidurez

