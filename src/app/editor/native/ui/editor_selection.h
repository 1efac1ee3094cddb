#pragma once

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <optional>
#include <utility>

class QWidget;

namespace zidurez {

class NativeEditorSliver;
class TextBlockField;

// A selection of read-only text that runs across blocks: from a point in one text block to a point
// in another, in the document's text order. Pressing in a field starts it, dragging extends it into
// whatever text block lies under the pointer, and copying puts the selected text on the clipboard as
// plain text, one line per block.
class EditorSelectionArea : public QObject {
    Q_OBJECT
public:
    struct Point {
        qint64 blockId = 0;
        qint64 offset = 0;
        bool operator==(const Point &o) const = default;
    };

    explicit EditorSelectionArea(NativeEditorSliver &sliver);

    const std::optional<Point> &anchor() const { return m_anchor; }
    const std::optional<Point> &extent() const { return m_extent; }
    bool hasSelection() const;

    // A press in `field` at a local point; with `extend` the selection keeps its anchor.
    void press(TextBlockField &field, QPointF local, bool extend);
    // The pointer moved to a point on screen while the button is held.
    void dragTo(QPointF global);
    // Selects the word around a local point of `field`.
    void selectWord(TextBlockField &field, QPointF local);
    void select(Point anchor, Point extent);
    void selectAll();
    void clear();

    // The part of block `blockId` that is selected, [start, end), or none.
    std::optional<std::pair<qint64, qint64>> rangeIn(qint64 blockId) const;
    // The selected text: each block's selected part as plain text, joined with line feeds.
    QString selectedText() const;
    // Puts the selected text on the clipboard; false when nothing is selected.
    bool copy() const;

    // The document changed: points in blocks that are gone are dropped.
    void documentChanged();

signals:
    void changed();

private:
    // Position of a text block in the document's text order, or -1.
    int orderOf(qint64 blockId) const;
    std::optional<Point> pointAt(QPointF global) const;
    std::pair<Point, Point> ordered() const;
    qint64 lengthOf(qint64 blockId) const;

    NativeEditorSliver *m_sliver;
    std::optional<Point> m_anchor;
    std::optional<Point> m_extent;
    mutable QHash<qint64, int> m_order;
    mutable bool m_orderValid = false;
};

} // namespace zidurez
