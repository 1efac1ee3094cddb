#pragma once

#include "app/editor/native/engine/doc_index.h"
#include "app/editor/native/engine/editor_notifier.h"
#include "app/editor/native/engine/table_map.h"
#include "app/editor/native/ui/table_grid.h"
#include "app/editor/native/ui/text_block_field.h"
#include "app/ui/drag/drag_kit.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QMarginsF>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QScrollBar;

namespace zidurez {


class EdgeScroller;
class EditorRow;
class TimerHandle;
struct NativeEditorScope;

// Where each cell of a table sits in its grid. A malformed table places its cells left to right by
// their column spans, which are then drawn as 1, so the slots they would cover stay empty.
struct TableLayout {
    int columns = 0;
    int rows = 0;
    bool valid = false;
    // cell position (row index << 16 | index in the row) -> (grid row, grid column) of its top-left slot
    QHash<int, QPoint> origins;

    std::optional<QPoint> slotOf(int position) const {
        const auto it = origins.constFind(position);
        return it == origins.constEnd() ? std::nullopt : std::optional<QPoint>(*it);
    }
};

TableLayout tableLayoutOf(const BlockNode &table);

// The spans a cell is drawn with: its own, cut at the grid's edge, or 1 in a malformed table.
QPoint tableCellSpan(const BlockNode &cell, const TableLayout &layout, QPoint slot); // x: columns, y: rows

// Every column is at least this wide; a cell's text asks for its widest word and this padding.
constexpr double kTableColumnFloor = 112;
constexpr double kTableCellPadding = 22;

// The widest line and the widest word of a cell's text (its plain text), for a header cell or a plain one.
// A word that fits the narrowest column decides no width, so for a text whose widest line is no wider
// than kTableColumnFloor - kTableCellPadding the line's width may stand for its widest word.
using TableTextMeasure = std::function<std::pair<double, double>(const BlockPtr &cell, bool header)>;

// Column widths for `available` pixels (the grid's two border pixels included): stored widths win,
// text sets minimum and preferred widths, spanning cells share what they need over their columns; a
// table that fits is scaled to fill the width, one whose minimums do not fit overflows.
std::vector<double> tableColumnWidths(const BlockNode &table, const TableLayout &layout, double available,
                                      const TableTextMeasure &measure);

// One cell of a table: the editor rows of its blocks, stacked with the cell's padding. A cell of
// plain paragraphs rests until it is needed: it stays hidden, a stand-in that its grid paints (the
// paragraphs' text as their fields would paint it) and hands the pointer to, and it makes its rows
// (their text fields) and shows once the caret, the pointer or a caller comes to it. A large table so
// costs one hidden widget per cell instead of three shown ones. A cell once woken stays awake.
class TableCellView : public QWidget {
    Q_OBJECT
public:
    TableCellView(const NativeEditorScope &scope, QWidget *parent = nullptr);
    ~TableCellView() override;

    // The widest line of a cell's text as its table measured it, and the font it measured in.
    struct MeasuredLine {
        double width = 0;
        QFont font;
    };
    // `widest`: the table's measure of this very cell, when it has one.
    void setCell(const BlockPtr &cell, const BlockPath &path, std::optional<MeasuredLine> widest);
    const BlockPtr &cell() const { return m_cell; }
    QList<EditorRow *> rows() const { return m_rows; }
    bool resting() const { return m_resting; }
    // Makes the cell's rows; nothing when it has them already.
    void wake();
    // Lays its text out again in the editor's current look.
    void restyle();
    // Paints a resting cell's text, in the cell's coordinates; `dirty` is the part to paint.
    void paintResting(QPainter &painter, const QRect &dirty) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void heightChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // A paragraph of a resting cell, laid out as its field would lay it out.
    struct RestingText {
        FlatItem item;
        TextBlockLayout text;
        // Whether it is one run of unmarked text without line breaks; read once, the block never changes.
        std::optional<bool> plainLine;
        // The space its row leaves above it.
        double space() const;
    };
    // The look of a resting cell's paragraphs (the same for all of them) and its font, made once until
    // the cell's kind or the editor's look changes.
    struct RestingLook {
        EditorTextStyle style;
        QFont font;
    };

    QList<FlatItem> flatItems() const;
    bool canRest(const QList<FlatItem> &items) const;
    void buildRows(QList<FlatItem> items);
    void rest(QList<FlatItem> items);
    const RestingLook &restingLook() const;
    // The height of a resting paragraph's row for the cell's inner width. Laid out at that width only
    // when `layOut` asks (to paint it) or when its lines cannot be told without laying it out.
    int restingRowHeight(RestingText &text, int inner, bool layOut) const;
    // Whether the paragraph surely takes one line at `width`: plain text the table measured narrower.
    bool restsOnOneLine(RestingText &text, double width) const;
    void releaseActivators();
    // Asks for the resting text to be painted again, where the grid paints it.
    void repaintRest();
    void placeRows();
    // Hands a pointer event that woke the cell to the row or field under it.
    bool forward(QMouseEvent *event);

    const NativeEditorScope *m_scope;
    BlockPtr m_cell;
    BlockPath m_path;
    QList<EditorRow *> m_rows;
    bool m_resting = false;
    mutable std::vector<RestingText> m_rest;
    mutable std::optional<RestingLook> m_look;
    std::optional<MeasuredLine> m_widest;
    QPointer<QWidget> m_pressTarget;
};

// A running move of table rows or columns by their handle.
struct TableLineDrag {
    bool isRow = false;
    int index = 0;
    LineGroup group;
    QPointF start;
    QPointF current;
    std::optional<int> target;
    QRectF band;
    QPointF gridOrigin;
};

// The boundary a dragged group of lines lands on for a pointer at `coordinate` (grid coordinates):
// the nearest boundary outside the group, none where the group already is.
std::optional<int> tableLineTarget(const QList<int> &boundaries, const std::vector<double> &positions,
                                   const LineGroup &group, double coordinate);

// One table block of the editor: its cells in a grid with computed column widths, sideways scrolling
// with faded edges when the columns cannot fit, and, with handles, the gutter with the row, column and
// table handles and the two plus buttons; the handles' menus and the line drags that move rows and
// columns (with every line a merged cell ties to them).
class TableBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr double kFade = 32;
    static constexpr int kRemeasureMs = 250;

    TableBlock(const NativeEditorScope &scope, FlatItem item, double leading, double trailing, bool withHandles,
               QWidget *parent = nullptr);
    ~TableBlock() override;

    void setItem(FlatItem item, double leading, double trailing, bool withHandles);
    // Takes the editor's new look: cell text, header fills and lines, widths measured again.
    void restyle();
    qint64 tableId() const { return m_item.block->id(); }
    bool withHandles() const { return m_handles; }
    QMarginsF gutter() const;
    // The width the columns may take in a block of `width` pixels.
    double avail(double width) const;
    const std::vector<double> &lastWidths() const { return m_lastWidths; }
    const TableLayout &layout() const { return m_layout; }
    GridTable *grid() const { return m_grid; }
    bool overflows() const { return m_overflow; }
    QScrollBar *scrollBar() const { return m_bar; }
    double fadeLeft() const { return m_fadeLeft; }
    double fadeRight() const { return m_fadeRight; }
    std::optional<QPoint> hoverCell() const { return m_hover; } // x: column, y: row
    const std::optional<TableLineDrag> &lineDrag() const { return m_lineDrag; }
    // How often the column widths were measured again after the text changed.
    int remeasures() const { return m_remeasures; }
    TableCellView *cellView(qint64 cellId) const { return m_cells.value(cellId); }
    QWidget *handle(GridSlot slot) const;
    // Scrolls an overflowing grid sideways so that a rectangle (global coordinates, the caret's) is
    // clear of the faded edges.
    void revealRect(const QRectF &globalRect);

    // The handles' operations.
    void tableMenu();
    void rowMenu(int row);
    void colMenu(int column);
    void append(bool row);
    void startLine(int index, QPointF globalPosition, bool row);
    void moveLine(QPointF globalPosition);
    void endLine(bool commit);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void heightChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    class FadeStrip;

    BlockPtr currentTable() const;
    std::vector<double> widthsFor(const BlockPtr &table, const TableLayout &layout, double width);
    std::pair<double, double> measureText(const QString &text, bool header);
    // The widest line of a cell as the present widths measured it; none for a cell not measured yet.
    std::optional<TableCellView::MeasuredLine> measuredLine(const BlockNode &cell) const;
    void sync(bool remeasure);
    void syncCells(const BlockNode &table);
    void listenTick();
    void textChanged();
    void remeasure();
    void placeView();
    void updateFade();
    // Puts the fade strips over the edges that fade; `changed`: the fades themselves changed.
    void placeFades(bool changed);
    void decorate();
    void onHover(QPointF globalPosition);
    void ensureCaret(int row, int column);
    qint64 tableUnit() const;
    void updateLine();
    void lineMenu(int index, bool row);
    void startLineSession();
    void moveLineSession(QPointF globalPosition);
    void endLineSession();
    void paintLinePreview(QPainter &painter) const;
    // Where the moved band's preview sits on the drag overlay; empty while there is none.
    QRectF linePreviewBox() const;
    QColor headerFill() const;
    double gridHeight() const;

    const NativeEditorScope *m_scope;
    FlatItem m_item;
    double m_leading = 0;
    double m_trailing = 0;
    bool m_handles = false;

    QWidget *m_view = nullptr;
    GridTable *m_grid = nullptr;
    QScrollBar *m_bar = nullptr;
    FadeStrip *m_fades[2] = {}; // left, right
    QHash<qint64, TableCellView *> m_cells;
    QHash<int, QPointer<QWidget>> m_gutterChildren; // by GridSlot

    // The table the cells and the grid were last made for.
    BlockPtr m_synced;
    TableLayout m_layout;
    // Each cell's type, spans and stored widths, for telling a change of shape from one of text.
    std::vector<qint64> m_shape;
    std::vector<double> m_lastWidths;
    double m_widthsFor = -1;
    QHash<QString, std::pair<double, double>> m_measureCache;
    // The last measures by cell, which keeps those cells: an unchanged cell is not read again.
    QHash<const BlockNode *, std::pair<BlockPtr, std::pair<double, double>>> m_cellMeasures;
    // The widths of the last two tables or rooms asked for, newest first.
    struct KeptWidths {
        BlockPtr table;
        double room = -1;
        std::vector<double> widths;
    };
    KeptWidths m_keptWidths[2];
    std::optional<std::pair<QFont, QFontMetricsF>> m_metrics[2]; // plain, header
    QHash<QString, double> m_wordWidths[2];                       // plain, header
    QStringList m_metricsFamilies[2];                             // what each of m_metrics was made for
    QString m_measuredFamily;
    bool m_overflow = false;
    int m_lastGridHeight = 0;
    double m_fadeLeft = 0;
    double m_fadeRight = 0;
    std::optional<QPoint> m_hover;
    std::optional<TableLineDrag> m_lineDrag;
    QPointer<DragSession> m_lineSession;
    QPixmap m_lineImage;
    std::unique_ptr<EdgeScroller> m_scroller;

    ValueNotifier<int> *m_tick = nullptr;
    int m_tickListener = 0;
    std::unique_ptr<TimerHandle> m_debounce;
    QList<int> m_decorListeners;
    int m_remeasures = 0;
    bool m_syncing = false;
    bool m_cellResized = false;
    bool m_disposed = false;
};

} // namespace zidurez
