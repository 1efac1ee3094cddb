#pragma once

#include "app/editor/native/engine/editor_controller.h"
#include "app/editor/native/ui/editor_keys.h"
#include "app/editor/native/ui/native_editor_scope.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QAbstractScrollArea;
class QScrollBar;
class QScrollArea;

namespace zidurez {

class EditorRow;
class EditorSelectionArea;
class MenuLayer;

// What the editor host gives an editor besides its controller.
struct NativeEditorOptions {
    // Raised whenever mention lookups may answer differently; chips redraw on it.
    ValueNotifier<int> *lookupTick = nullptr;
    // For read-only text: a tap on a text block, with its path and the offset under the pointer.
    std::function<void(const QList<int> &path, qint64 offset)> onTapText;
    std::optional<QString> placeholder;
    MentionLookup lookup;
    MentionOpener onOpenMention;
    AskLink askLink;
};

// The editor's rows as a lazily built list inside the caller's scroll area: only the rows within
// the visible band and 900 px around it are built (the focused row stays built wherever it is).
// Heights of rows never built are estimated; a running sum places every row, and corrections to
// heights keep the first visible row where it is.
class NativeEditorSliver : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCacheExtent = 900;

    NativeEditorSliver(NativeEditorController &controller, NativeEditorOptions options, QWidget *parent = nullptr);
    ~NativeEditorSliver() override;

    NativeEditorController &controller() const { return *m_scope.controller; }
    void setController(NativeEditorController &controller);
    void setOptions(NativeEditorOptions options);
    const NativeEditorScope &scope() const { return m_scope; }
    FieldRegistry &fields() { return m_fields; }
    NativeEditorKeys &keys() { return *m_keys; }
    BlockDragHub &hub() { return *m_hub; }
    MenuLayer &menuLayer() { return *m_menuLayer; }

    // Side insets of the rows for a width: centred text columns of at most 648 px, unless an
    // enclosing NativeEditorInsets sets them.
    static std::pair<double, double> insetsFor(double width, const NativeEditorInsets *insets);
    std::pair<double, double> insets() const;

    EditorRow *rowOf(qint64 blockId) const { return m_rows.value(blockId); }
    QList<EditorRow *> builtRows() const;
    double rowTop(int index) const;
    int rowCount() const { return static_cast<int>(m_blocks.size()); }

    // Scrolls so that row `index` is built, about a third of the viewport below the top. Rows far
    // away are not built, so the place is estimated as the row's share of the whole content.
    void reveal(int index);
    static double revealOffset(double minExtent, double maxExtent, double viewport, int index, int count);
    // Builds, drops and places rows for the current scroll position.
    void relayout();
    void fieldFocusChanged(TextBlockField *field);

    // Whether read-only text may be selected across blocks (and copied); it takes effect only while
    // the controller is read-only and no tap callback is given.
    void setSelectionArea(bool wanted);
    EditorSelectionArea *selectionArea() const { return m_scope.selection; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void attach();
    void detachController();
    void rebuild();
    void refreshTheme(bool force);
    void followEnvironment();
    void listenToLookupTick();
    void showNotice();
    void updateSelectionArea();
    QAbstractScrollArea *scrollArea() const;
    void watchScrollArea();
    double estimate(const FlatItem &item, double width, std::pair<double, double> insets) const;
    void computeOffsets();
    // The measured height of a row, else its estimate.
    double heightOf(int index, double width, std::pair<double, double> insets);
    int indexAt(double y) const;
    EditorRow *makeRow(int index);
    // Gives every built row its place from the offsets and heights.
    void placeRows(int width);
    void dropRows(const QList<EditorRow *> &rows);

    NativeEditorScope m_scope;
    NativeEditorOptions m_options;
    FieldRegistry m_fields;
    std::unique_ptr<BlockDragHub> m_hub;
    std::unique_ptr<NativeEditorKeys> m_keys;
    MenuLayer *m_menuLayer = nullptr;
    EditorSelectionArea *m_selection = nullptr;
    bool m_selectionWanted = false;

    // The engine's rows, read from its index; the blocks of the rows at the last rebuild, and the
    // index revision they came from (rows are read only while it is current).
    const DocIndex &docIndex() const;
    std::vector<BlockPtr> m_blocks;
    std::optional<quint64> m_revision;
    bool m_repeatedIds = false;
    // The row number of each built row.
    QHash<qint64, int> m_rowIndex;
    std::vector<double> m_heights;
    std::vector<double> m_offsets;
    QHash<qint64, double> m_measured;
    QHash<qint64, double> m_estimates;
    double m_measuredWidth = -1;
    bool m_heightsValid = false;
    QHash<qint64, EditorRow *> m_rows;

    // The enclosing scroll view, held by the parts it is read through: it may be half torn down
    // when its last events arrive.
    QAbstractScrollArea *m_area = nullptr;
    QPointer<QWidget> m_viewport;
    QPointer<QScrollBar> m_bar;
    QPointer<QWidget> m_areaContent;
    QPointer<QObject> m_environment;
    QList<QMetaObject::Connection> m_areaConnections;
    QList<int> m_listeners;
    QMetaObject::Connection m_changedConnection;
    int m_tickListener = 0;
    bool m_inLayout = false;
    bool m_again = false;
    std::optional<EditorNotice> m_lastNotice;
};

// A complete editor with its own scroll view: the leading widgets, the rows, and a tap area below
// the last row that puts the caret at the end of the document.
class NativeEditor : public QWidget {
    Q_OBJECT
public:
    NativeEditor(NativeEditorController &controller, NativeEditorOptions options, QList<QWidget *> leading = {},
                 double bottomSpace = 72, QWidget *parent = nullptr);

    ~NativeEditor() override;

    NativeEditorSliver &sliver() const { return *m_sliver; }
    QScrollArea &scrollView() const { return *m_scroll; }
    // What a click below the last row does.
    void tapBelow();

private:
    QScrollArea *m_scroll = nullptr;
    NativeEditorSliver *m_sliver = nullptr;
};

} // namespace zidurez
