#pragma once

// The row of the Flow list: side cells centred on the row, and, while the body's subtask list
// opens, moved in step to sit level with the body's first text line. Two markers inside the body
// tell the row where that line is (ZenRowLine) and which part of the body is the opening list
// (ZenRowGap).

#include <QHash>
#include <QLayout>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace zidurez {

class ZenAnchoredRow;

// The row data of one cell: whether it is the body, and how much of a side cell's height is
// centred on the title line (absent: all of it).
struct ZenRowCell {
    bool body = false;
    std::optional<double> anchorHeight;
    friend bool operator==(const ZenRowCell &, const ZenRowCell &) = default;
};

// A pass-through box that registers with the nearest row up the parent chain while it is shown.
class ZenRowMarker : public QWidget {
    Q_OBJECT
public:
    ~ZenRowMarker() override;
    QWidget *child() const { return m_child; }
    ZenAnchoredRow *row() const { return m_row; }
    // Its own height at its latest layout; none before that.
    std::optional<double> measuredHeight() const { return m_measured; }
    // What it asks for at its current width (for a row measuring before it lays out).
    double wantedHeight() const;

protected:
    ZenRowMarker(QWidget *child, QWidget *parent);
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void attach();
    void detach();
    void relayoutRow();

private:
    QPointer<QWidget> m_child;
    QPointer<ZenAnchoredRow> m_row;
    std::optional<double> m_measured;
};

// Marks the body's first text line; `lineHeight` is the height of one line of the title.
class ZenRowLine : public ZenRowMarker {
    Q_OBJECT
public:
    ZenRowLine(QWidget *child, double lineHeight, QWidget *parent = nullptr);
    double lineHeight() const { return m_lineHeight; }
    void setLineHeight(double height);

private:
    double m_lineHeight;
};

// Marks the opening part of the body; `progress` (0 to 1) is its open animation.
class ZenRowGap : public ZenRowMarker {
    Q_OBJECT
public:
    explicit ZenRowGap(QWidget *child, double progress = 1, QWidget *parent = nullptr);
    double progress() const { return m_progress; }
    void setProgress(double progress);

private:
    double m_progress;
};

// The row's layout. Cells are laid out left to right at their natural widths, `spacing()` apart
// inside the contents margins; the body takes the rest of the width.
class ZenAnchoredRow : public QLayout {
    Q_OBJECT
public:
    explicit ZenAnchoredRow(QWidget *parent = nullptr);
    ~ZenAnchoredRow() override;

    void addWidget(QWidget *widget, ZenRowCell cell = {});
    // Lays the row out again only when the cell's data changed.
    void setCell(QWidget *widget, ZenRowCell cell);
    ZenRowCell cell(const QWidget *widget) const;

    // Markers register themselves; the last one of each kind attached is used.
    void _register(ZenRowMarker *marker);
    void _unregister(ZenRowMarker *marker);
    ZenRowLine *lineMarker() const { return m_line; }
    ZenRowGap *gapMarker() const { return m_gap; }

    // Where the latest layout put the cell, before rounding to pixels.
    QPointF offsetOf(const QWidget *widget) const { return m_offsets.value(widget); }

    void addItem(QLayoutItem *item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    void invalidate() override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    struct Item {
        QLayoutItem *item = nullptr;
        ZenRowCell cell;
    };
    struct Placed {
        QLayoutItem *item = nullptr;
        QPointF offset;
        QSizeF size;
    };
    struct Plan {
        QList<Placed> cells;
        double width = 0;
        double height = 0;
    };
    // `measuring`: before the body was laid out at this width, so the markers' heights are what
    // they ask for rather than what they got.
    Plan plan(double width, double maxHeight, bool measuring) const;
    QWidget *bodyWidget() const;
    bool inside(const ZenRowMarker *marker, const QWidget *body) const;

    QList<Item> m_items;
    // Heights asked for by width since the row last changed or was laid out: a long list asks each
    // row several times per pass, and every plan measures the whole body.
    mutable QList<std::pair<int, int>> m_heights;
    QPointer<ZenRowLine> m_line;
    QPointer<ZenRowGap> m_gap;
    QHash<const QWidget *, QPointF> m_offsets;
};

} // namespace zidurez
