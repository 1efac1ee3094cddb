#pragma once

#include "app/editor/native/engine/doc_index.h"
#include "app/ui/zidurez_palette.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace zidurez {

class BlockDragHub;
class EditorRow;
class TextBlockField;
struct NativeEditorScope;

// Text in table cells is a little smaller than the document's.
constexpr double kCellScale = 13.5 / 14;

// Width of one gutter column left of a row.
double gutterWidth(const Gutter &gutter);
// The x offset, from the row's left inset, of the column of a unit at `level`.
double gutterPrefix(const FlatItem &item, int level);

// The bullet of a bulleted list at a nesting depth: •, ◦, ▪, then again from the start.
QString listBullet(int depth);

// Paints the box of a task state ("pending" for anything unknown) in a square of `rect`.
void paintTaskBox(QPainter &painter, const QRectF &rect, const QString &state, const ZidurezPalette &palette);

// The box of a task item: a click advances the state, a right click or a long press opens the
// state menu. Inert while the editor is read-only.
class TaskStateControl : public QWidget {
    Q_OBJECT
public:
    TaskStateControl(const NativeEditorScope &scope, qint64 itemId, QString state, QWidget *parent = nullptr);
    void setState(qint64 itemId, const QString &state);
    qint64 itemId() const { return m_itemId; }
    const QString &state() const { return m_state; }
    bool editable() const;
    // What a click does: the next state (pending, in progress, completed), while the editor may edit.
    void advance();
    // The state menu ("Status"): the four states, the current one marked.
    void openMenu();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    const NativeEditorScope *m_scope;
    qint64 m_itemId;
    QString m_state;
    qint64 m_pressedAt = -1;
};

// The row chrome: which unit's handle a row shows, whether the row is dimmed (its unit is dragged)
// or tinted (its unit's block menu is open). It follows the hub and the engine's active unit.
class RowChrome : public QObject {
    Q_OBJECT
public:
    RowChrome(EditorRow &row, const NativeEditorScope &scope, bool handleAllowed);
    ~RowChrome() override;

    std::optional<qint64> handleUnit() const { return m_handleUnit; }
    bool dragging() const { return m_dragging; }
    bool menuOpen() const { return m_menuOpen; }
    // Recomputes the handle, dimming and tint; true when one of them changed.
    bool recompute();
    // After the row's item or size changed: recomputes, and puts a handle that stays where the
    // unit's first row now has it (an indent, an outdent or a new width moves the unit's column).
    void relayout();
    void reRegister(qint64 oldId, qint64 newId);
    // The rectangle of the row's content in the row's coordinates.
    QRectF contentRect() const;
    QWidget *grip() const { return m_grip; }
    void hover(bool entered);

private:
    void placeHandle();
    void changed();

    EditorRow *m_row;
    const NativeEditorScope *m_scope;
    bool m_handleAllowed;
    std::optional<qint64> m_handleUnit;
    bool m_dragging = false;
    bool m_menuOpen = false;
    QPointer<QWidget> m_grip;
    QList<int> m_listeners;
    qint64 m_registeredId = 0;
};

// One editor row: the block (text field, table, rule or kept-HTML card), its gutters (list markers
// and task boxes, indentation, quote bars), the space above it, the block-selection highlight and
// the row chrome.
class EditorRow : public QWidget {
    Q_OBJECT
public:
    EditorRow(const NativeEditorScope &scope, FlatItem item, double left, double right, bool inCell,
              QWidget *parent = nullptr);
    ~EditorRow() override;

    const FlatItem &item() const { return m_item; }
    qint64 blockId() const { return m_item.block->id(); }
    double leftInset() const { return m_left; }
    double rightInset() const { return m_right; }
    bool inCell() const { return m_inCell; }
    // Takes the row's new item; false when the row looks the same as before (nothing to measure or
    // repaint).
    bool setItem(FlatItem item, double left, double right);
    // Stops listening to the engine; the row is about to go away.
    void detach();
    // Lays its text (a table's cells included) out again in the editor's current look.
    void restyle();

    TextBlockField *field() const;
    QWidget *content() const { return m_content; }
    TaskStateControl *taskControl() const { return m_task; }
    RowChrome *chrome() const { return m_chrome; }
    bool keepAlive() const;
    bool topLevelTable() const;
    // Where a table row's table goes: its leading and trailing offsets and whether it has handles.
    struct TablePlace {
        double leading = 0;
        double trailing = 0;
        bool handles = false;
    };
    TablePlace tablePlace() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // The quote box, marker and content rectangles for a width.
    struct Geometry {
        double height = 0;
        QRectF content;     // the block's own box (code box or card included)
        QRectF inner;       // where the field or widget goes
        QRectF marker;      // the list marker column on an item's first row
        const Gutter *markerGutter = nullptr;
        struct Quote {
            QRectF box;
            bool first = false;
            bool last = false;
        };
        QList<Quote> quotes;
    };
    Geometry geometryFor(double width) const;

signals:
    void heightChanged(EditorRow *row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void buildContent();
    void placeChildren();
    double contentHeight(double width) const;

    const NativeEditorScope *m_scope;
    FlatItem m_item;
    double m_left;
    double m_right;
    bool m_inCell;
    QPointer<QWidget> m_content;
    QPointer<TaskStateControl> m_task;
    RowChrome *m_chrome = nullptr;
    bool m_detached = false;
};

} // namespace zidurez
