#pragma once

#include "app/editor/native/engine/table_map.h"

#include <QColor>
#include <QHash>
#include <QMarginsF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace zidurez {

// The kinds of child a table grid holds, in the order they are hit last to first.
enum class GridSlot { cell, rowHandle, colHandle, corner, addRow, addColumn };

QString gridSlotName(GridSlot slot);

// Where a child of the grid goes: a cell's top-left slot and spans, or a gutter child.
struct GridPlacement {
    GridSlot slot = GridSlot::cell;
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    std::optional<QColor> fill;

    bool operator==(const GridPlacement &o) const {
        return slot == o.slot && row == o.row && column == o.column && rowSpan == o.rowSpan &&
               columnSpan == o.columnSpan && fill == o.fill;
    }
};

// What the grid paints over its cells.
struct GridDecor {
    QColor line;
    QColor accent;
    QColor selectionFill;
    QColor bandFill;
    std::optional<TableRect> selection;
    std::optional<TableRect> band;
    std::optional<int> dropRow;
    std::optional<int> dropColumn;

    bool operator==(const GridDecor &o) const {
        return line == o.line && accent == o.accent && selectionFill == o.selectionFill && bandFill == o.bandFill &&
               selection == o.selection && band == o.band && dropRow == o.dropRow && dropColumn == o.dropColumn;
    }
    bool operator!=(const GridDecor &o) const { return !(*this == o); }
};

// Line positions of a laid-out grid, in the grid's coordinates: one entry more than columns or rows.
struct GridLines {
    std::vector<double> x;
    std::vector<double> y;
};

// Column and row positions for cells of known heights: every row is as high as its tallest single-row
// cell; a cell spanning rows that needs more than its rows give grows the last of them, narrower spans
// first. `heightOf(i, width)` answers the height of cell `i` laid out at `width`.
GridLines measureGrid(const std::vector<double> &widths, int rows, const QMarginsF &gutter,
                      const std::vector<GridPlacement> &cells, const std::function<double(size_t, double)> &heightOf);

// Where a gutter child of size `size` goes next to the active row and column, inside a grid box of
// `box` size.
QPointF gutterChildPosition(GridSlot slot, QSizeF size, const GridLines &lines, const QMarginsF &gutter,
                            std::optional<int> activeRow, std::optional<int> activeCol, QSizeF box);

// Lays out and paints one table: cells placed in slots with their spans, gutter children next to the
// active row and column, the rounded frame, grid lines, header fills, and the selection, the band of
// dragged lines and the drop line from its decoration.
//
// A cell hidden on purpose is a stand-in: the grid paints it through the stand-in painter and hands it
// the pointer over its place (an enter when the pointer comes over it, and its presses, the moves and
// the release that follow them, and its context menu), so a cell with nothing but text to show costs
// no widget of its own on screen until it is used.
class GridTable : public QWidget {
    Q_OBJECT
public:
    // Paints a stand-in in the cell's coordinates; `dirty` is the part of the cell to paint.
    using StandInPainter = std::function<void(QPainter &painter, QWidget *cell, const QRect &dirty)>;

    explicit GridTable(QWidget *parent = nullptr);

    void setStandInPainter(StandInPainter painter) { m_standInPainter = std::move(painter); }

    void setWidths(const std::vector<double> &widths);
    void setRows(int rows);
    void setGutter(const QMarginsF &gutter);
    void setDecor(const GridDecor &decor);
    void setActive(std::optional<int> row, std::optional<int> column);
    // Adds or moves a child; cells keep the order they were added in, gutter children come after. A
    // child comes up with the grid, unless it was hidden on purpose.
    void place(QWidget *child, const GridPlacement &placement);
    void remove(QWidget *child);

    const std::vector<double> &widths() const { return m_widths; }
    int rows() const { return m_rows; }
    const QMarginsF &gutter() const { return m_gutter; }
    const GridDecor &decor() const { return m_decor; }
    const GridLines &lines() const { return m_lines; }
    std::optional<int> activeRow() const { return m_activeRow; }
    std::optional<int> activeCol() const { return m_activeCol; }
    bool laidOut() const { return !m_lines.y.empty(); }
    // How often the decoration asked for a repaint (a decoration equal to the current one does not).
    int decorRepaints() const { return m_decorRepaints; }

    double gridWidth() const;
    QRectF gridRect() const;
    QRectF rectOf(const TableRect &rect) const;
    int colAt(double x) const;
    int rowAt(double y) const;
    // The size the grid takes with the cells' heights for their widths now.
    QSizeF measuredSize() const;

    // Lays the children out again (a cell's height changed).
    void relayout();
    // Whether a change waits for the next layout.
    bool layoutPending() const { return m_posted || m_lines.y.empty(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void sizeChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Child {
        QPointer<QWidget> widget;
        GridPlacement placement;
    };
    class Overlay;

    Child *childOf(const QWidget *child);
    GridLines measure() const;
    QSizeF sizeFor(const GridLines &lines) const;
    QRectF slotRect(const GridPlacement &p) const;
    void markDirty();
    // Puts the overlay and the gutter children back over the cells.
    void restack();
    QWidget *standInAt(QPoint position) const;
    // Hands a pointer event over a stand-in (or following a press on one) to it; false when the
    // event is not one of theirs.
    bool routePointer(QEvent *event);
    void sendToStandIn(QWidget *standIn, QEvent *event);
    void paintOverlay(QPainter &painter, const QRect &area) const;

    std::vector<double> m_widths;
    int m_rows = 0;
    QMarginsF m_gutter;
    GridDecor m_decor;
    std::optional<int> m_activeRow;
    std::optional<int> m_activeCol;
    // Cells in the order they were added, then the gutter children; cells are found by widget.
    std::vector<Child> m_cells;
    std::vector<Child> m_gutterChildren;
    QHash<const QWidget *, size_t> m_cellIndex;
    GridLines m_lines;
    Overlay *m_overlay = nullptr;
    bool m_posted = false;
    bool m_placesChanged = false;
    bool m_restack = false;
    StandInPainter m_standInPainter;
    QPointer<QWidget> m_pointerTarget; // the stand-in that took the press the pointer is in
    bool m_routing = false;
    bool m_inLayout = false;
    int m_decorRepaints = 0;
};

} // namespace zidurez
