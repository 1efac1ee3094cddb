#pragma once

#include "app/editor/native/engine/doc_index.h"
#include "app/editor/native/engine/editor_notifier.h"
#include "app/editor/native/ui/editor_theme.h"

#include <QHash>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zidurez {

class EditorSelectionArea;
class NativeEditorController;
class NativeEditorKeys;
class NativeEditorSliver;
class RowChrome;
class TextBlockField;

// The mounted text fields of an editor by block id. A field removes its entry only while the entry
// is still its own, so a field that took over the id first keeps it.
class FieldRegistry {
public:
    void add(qint64 id, TextBlockField *field) { m_fields.insert(id, field); }
    void remove(qint64 id, const TextBlockField *field) {
        if (m_fields.value(id) == field)
            m_fields.remove(id);
    }
    TextBlockField *fieldOf(qint64 id) const { return m_fields.value(id); }
    // The laid-out field of a block (its caret and line geometry), or null.
    TextBlockField *renderOf(qint64 id) const;

private:
    QHash<qint64, TextBlockField *> m_fields;
};

// Moves units by dragging their handles; supplied by the block drag once it is installed.
class BlockDragDriver {
public:
    virtual ~BlockDragDriver() = default;
    virtual void start(qint64 unitId, QPointF globalPointer) = 0;
    virtual void update(QPointF globalPointer) = 0;
    virtual void end() = 0;
    virtual void cancel() = 0;
};

// The rows' shared view of the block drag and the block menu: which unit is hovered, dragged, has
// its menu open or its grip focused, and the row chromes by block id.
class BlockDragHub {
public:
    explicit BlockDragHub(NativeEditorController &controller);
    ~BlockDragHub();

    NativeEditorController &controller() const { return *m_controller; }
    ValueNotifier<std::optional<qint64>> hoveredUnit;
    ValueNotifier<std::optional<qint64>> draggedUnit;
    ValueNotifier<std::optional<qint64>> menuUnit;
    // The unit whose grip holds the keyboard focus.
    ValueNotifier<std::optional<qint64>> keyboardUnit;
    QHash<qint64, RowChrome *> rows;

    void setDriver(std::shared_ptr<BlockDragDriver> driver) { m_driver = std::move(driver); }
    bool dragging() const { return draggedUnit.value().has_value(); }
    void start(qint64 unitId, QPointF globalPointer);
    void update(QPointF globalPointer);
    void end();
    void cancel();
    // The block menu of a unit: move up, move down, duplicate, delete.
    void openMenu(QWidget *context, qint64 unitId, const QRectF &globalAnchor);
    void dispose();

private:
    NativeEditorController *m_controller;
    std::shared_ptr<BlockDragDriver> m_driver;
    bool m_disposed = false;
};

// Everything below an editor sliver reads: the engine, the look, the fields and the hub.
struct NativeEditorScope {
    NativeEditorController *controller = nullptr;
    NativeEditorTheme theme{ZidurezPalette{}, QString()};
    std::shared_ptr<const SpanBuilder> spans;
    FieldRegistry *fields = nullptr;
    BlockDragHub *hub = nullptr;
    NativeEditorKeys *keys = nullptr;
    NativeEditorSliver *sliver = nullptr;
    std::optional<QString> placeholder;
    std::function<void(const QList<int> &path, qint64 offset)> onTapText;
    // Read-only text selectable across blocks; null while the editor is editable, has a tap
    // callback, or nobody asked for it.
    EditorSelectionArea *selection = nullptr;

    // The scope of the editor that holds `widget`, or null.
    static const NativeEditorScope *of(const QWidget *widget);
};

// Lets an ancestor set the rows' side insets and hide the handles of top-level tables.
class NativeEditorInsets : public QWidget {
    Q_OBJECT
public:
    NativeEditorInsets(double left, double right, bool showTableHandles, QWidget *child, QWidget *parent = nullptr);
    static const NativeEditorInsets *maybeOf(const QWidget *widget);

    double left() const { return m_left; }
    double right() const { return m_right; }
    bool showTableHandles() const { return m_showTableHandles; }

private:
    double m_left;
    double m_right;
    bool m_showTableHandles;
};

} // namespace zidurez
