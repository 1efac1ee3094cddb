#pragma once

#include "app/editor/native/engine/doc_index.h"

namespace zidurez {

// One place a dragged unit can go.
struct DropTarget {
    std::optional<qint64> parent; // the block whose children receive the unit; none: the top level
    std::optional<qint64> before; // the sibling the unit goes in front of; none: after the last child
    std::optional<qint64> sink;   // a list item under which the unit nests as its sub-list's last item
    int row = 0;
    int level = 0;
    int anchorRow = 0;
    bool inList = false;

    bool sameSpot(const DropTarget &o) const { return parent == o.parent && before == o.before && sink == o.sink; }
    QString debugText() const;
};

QList<int> dropBoundaries(const DocIndex &index);
QList<DropTarget> dropTargetsAt(const EditorDocument &doc, const DocIndex &index, int row);
bool canDrop(const EditorDocument &doc, qint64 unitId, const DropTarget &target);
bool isNoopDrop(const EditorDocument &doc, qint64 unitId, const DropTarget &target);
std::optional<EditorDocument> moveUnit(BlockIdCounter &ids, const EditorDocument &doc, qint64 unitId,
                                       const DropTarget &target);
std::optional<DropTarget> stepTarget(const EditorDocument &doc, qint64 unitId, bool up);
EditorDocument deleteUnit(BlockIdCounter &ids, const EditorDocument &doc, qint64 unitId);
EditorDocument duplicateUnit(BlockIdCounter &ids, const EditorDocument &doc, qint64 unitId);

} // namespace zidurez
