/*
 * Turns one flattened document item into a row widget: a text field, table or painted block in the
 * middle, gutter marks around it and, outside table cells, a drag handle. One geometry calculation
 * serves height, child placement and painting alike, so these must change together. A row never
 * edits the document itself: clicks, keys and menu entries go to the controller or the drag hub,
 * and the result comes back when the row is given its new item. The handle, the fading during a
 * drag and the menu tint follow values that all rows share through the hub, each row working out
 * its own part when one changes.
 */
#include "app/editor/native/ui/editor_rows.h"

#include "app/editor/native/engine/editor_controller.h"
#include "app/editor/native/engine/structure_ops.h"
#include "app/editor/native/ui/editor_menus.h"
#include "app/editor/native/ui/editor_selection.h"
#include "app/editor/native/ui/native_editor.h"
#include "app/editor/native/ui/native_editor_scope.h"
#include "app/editor/native/ui/table_block.h"
#include "app/editor/native/ui/text_block_field.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/mv_pressable.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace zidurez {

// Widths are in logical pixels and set where content starts, so the marker column, the text and
// the drag handle all shift with them. An indent of 2 takes 48, or 57.6 for task items. The quote
// width has to equal the 14 that geometryFor() adds for a quote, since the handle is placed from
// this function and the text from that one.
double gutterWidth(const Gutter &g) {
    switch (g.kind) {
    case GutterKind::list:
        return g.listType == BlockType::bulletList ? 21 : g.listType == BlockType::orderedList ? 23 : 26;
    case GutterKind::indent:
        return g.indent * (g.task ? 28.8 : 24);
    case GutterKind::quote:
        return 14;
    }
    return 0;
}

// Adds up the widths of the first `level` gutters, which is the x offset at which a unit of that
// nesting level begins. For a quote followed by a bullet list, level 1 gives 14 and level 2 gives
// 35. A level beyond the number of gutters stops at the last one.
double gutterPrefix(const FlatItem &item, int level) {
    double x = 0;
    for (int i = 0; i < std::min<int>(level, item.gutters.size()); ++i)
        x += gutterWidth(item.gutters[i]);
    return x;
}

QString listBullet(int depth) {
    // The remainder in C++ keeps the sign of its left side, so 3 is added and the remainder taken
    // again: depth -1 becomes 2 rather than an index below zero. Depth 3 starts the cycle over
    // with the first bullet.
    const int d = ((depth % 3) + 3) % 3;
    return d == 0 ? QString::fromUtf8("•") : d == 1 ? QString::fromUtf8("◦") : QString::fromUtf8("▪");
}

// Shared by the row's task control and the status menu, which is why the size comes from `r` and
// the painter's state is saved and restored. A state that matches none of the three names,
// "pending" included, gets the plain empty box.
void paintTaskBox(QPainter &p, const QRectF &r, const QString &state, const ZidurezPalette &palette) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double size = r.width();
    // Pulled in by half the 1.5 pen, so the outline stays within `r`.
    const QRectF box = r.adjusted(0.75, 0.75, -0.75, -0.75);
    QColor border = palette.textFaint;
    QColor fill = Qt::transparent;
    double radius = 5;
    QString glyph;
    QColor glyphColor;
    double glyphScale = 0.62;
    if (state == QLatin1String("in_progress")) {
        border = QColor::fromRgba(0xFFC98A1B);
        fill = mvWithOpacity(border, 0.14);
        // Larger than the box on purpose: the clamp before drawing brings it down to half the
        // size, which turns the square into a circle. At size 18 the radius ends up as 9.
        radius = size;
        glyph = QString::fromUtf8("▶");
        glyphColor = border;
        glyphScale = 0.42;
    } else if (state == QLatin1String("completed")) {
        border = QColor::fromRgba(0xFF3F9A6B);
        fill = border;
        glyph = QString::fromUtf8("✓");
        glyphColor = Qt::white;
    } else if (state == QLatin1String("cancelled")) {
        border = QColor::fromRgba(0xFFC4503F);
        fill = mvWithOpacity(border, 0.12);
        glyph = QString::fromUtf8("×");
        glyphColor = border;
    }
    p.setPen(QPen(border, 1.5));
    p.setBrush(fill);
    const double rr = std::min(radius, size / 2);
    p.drawRoundedRect(box, rr, rr);
    if (!glyph.isEmpty()) {
        QFont f = p.font();
        // A font's pixel size must be above zero, hence the floor of 1 for tiny boxes. At size 18
        // the check mark gets 11 (11.16 rounded) and the triangle 8 (7.56 rounded).
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(size * glyphScale))));
        f.setBold(true);
        p.setFont(f);
        p.setPen(glyphColor);
        p.drawText(r, Qt::AlignCenter, glyph);
    }
    p.restore();
}

namespace {

// The numbers of an ordered list line up on their digits: the toolkit cannot switch a font's
// tabular figures on, so every digit takes a cell as wide as the widest one. Right-aligned in `r`
// and centred on its height.
void drawTabularFigures(QPainter &p, const QRectF &r, const QString &text) {
    const QFontMetricsF fm(p.font());
    double cell = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        cell = std::max(cell, fm.horizontalAdvance(QLatin1Char(digit)));
    const auto advance = [&](QChar ch) { return ch.isDigit() ? cell : fm.horizontalAdvance(ch); };
    // The first pass only measures, walking back from the right edge to find the start; the second
    // draws from there. With cells of 8 and a dot of 3, "12." starts 19 left of the edge.
    double x = r.right();
    for (const QChar ch : text)
        x -= advance(ch);
    const double baseline = r.center().y() + (fm.ascent() - fm.descent()) / 2;
    for (const QChar ch : text) {
        // A digit narrower than its cell is centred in it, so a "1" has equal space on both sides.
        // Other characters have a cell of their own width and are not shifted.
        const double own = fm.horizontalAdvance(ch);
        p.drawText(QPointF(x + (advance(ch) - own) / 2, baseline), QString(ch));
        x += advance(ch);
    }
}

// The types edited through a TextBlockField. Tables get a TableBlock, and whatever is left is
// painted by StaticBlock.
bool isTextType(BlockType t) {
    return t == BlockType::paragraph || t == BlockType::heading || t == BlockType::codeBlock;
}

// Decides whether text in a cell takes the header look. It looks the path up in the controller's
// current document, so the item's path has to belong to that same document. A path shorter than 2
// cannot lie inside a cell and is turned away first.
bool isHeaderCell(const NativeEditorController &c, const FlatItem &item) {
    if (item.path.size() < 2)
        return false;
    const auto cell = ancestorPath(c.document(), item.path, [](const BlockNode &b) {
        return b.type() == BlockType::tableCell || b.type() == BlockType::tableHeader;
    });
    return cell && c.document().nodeAt(*cell)->type() == BlockType::tableHeader;
}

// Names a card after the first tag of its HTML, allowing white space before it: "  <iframe src=…>"
// is shown as <iframe>. Plain text or a comment at the start does not match, because a letter,
// digit or hyphen must follow the bracket, and the name becomes "?".
QString opaqueLabel(const BlockNode &block) {
    const QString html = block.attrs().textValue(QStringLiteral("html")).value_or(QString());
    static const QRegularExpression tag(QStringLiteral("^[ \\t\\n\\r\\f]*<([A-Za-z0-9-]+)"));
    const auto m = tag.match(html);
    const QString name = m.hasMatch() ? m.captured(1) : QStringLiteral("?");
    return QStringLiteral("<") + name + QStringLiteral("> · ") + QString::number(html.size()) + QStringLiteral(" B");
}

// A horizontal rule or a card of kept HTML: painted, never edited in place.
class StaticBlock : public QWidget {
public:
    StaticBlock(const NativeEditorScope &scope, BlockPtr block, QWidget *parent)
        : QWidget(parent), m_scope(&scope), m_block(std::move(block)) {
        setObjectName(QStringLiteral("native-block-") + QString::number(m_block->id()));
    }
    // Takes another block of the same type; when the type changes, the row builds a new widget
    // instead.
    void setBlock(BlockPtr block) {
        m_block = std::move(block);
        update();
    }
    // contentHeight() uses this as it stands, whatever the width, since neither form wraps.
    double preferredHeight() const { return m_block->type() == BlockType::horizontalRule ? 15 : 40; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const ZidurezPalette &pal = m_scope->theme.palette();
        if (m_block->type() == BlockType::horizontalRule) {
            // One pixel at y 7 is the middle of the 15 pixel height: 7 above it and 7 below.
            p.fillRect(QRectF(0, 7, width(), 1), pal.border);
            return;
        }
        p.setRenderHint(QPainter::Antialiasing);
        // The half pixel puts the 1 pixel outline on whole pixels; the other 2 above and below
        // leave a gap to the neighbouring rows.
        const QRectF card = QRectF(rect()).adjusted(0.5, 2.5, -0.5, -2.5);
        p.setPen(QPen(m_scope->theme.line(), 1));
        p.setBrush(pal.surfaceAlt);
        p.drawRoundedRect(card, 8, 8);
        p.setPen(pal.textFaint);
        p.setFont(mvIconFont(16));
        mvDrawGlyph(p, QRectF(card.left() + 12, card.top(), 16, card.height()), MvGlyph{0xE29C});
        EditorTextStyle s = m_scope->theme.body();
        s.size = 12.5;
        const QFont f = s.font();
        p.setFont(f);
        // Padding of 12, the 16 wide icon and a gap of 8 put the label 36 from the card's edge.
        // The right side keeps 12 free, and a longer label is cut with an ellipsis.
        const double left = card.left() + 12 + 16 + 8;
        const double room = card.right() - 12 - left;
        p.drawText(QRectF(left, card.top(), room, card.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(f).elidedText(opaqueLabel(*m_block), Qt::ElideRight, room));
    }
    // Selects by the row's topIndex, the same number the row compares when it paints the
    // selection. The event is accepted in read-only mode too, so the press does not travel on to
    // the row behind.
    void mousePressEvent(QMouseEvent *event) override {
        NativeEditorController &c = *m_scope->controller;
        auto *row = qobject_cast<EditorRow *>(parentWidget());
        if (c.editable() && row && event->button() == Qt::LeftButton)
            c.selectBlocks(row->item().topIndex, row->item().topIndex);
        event->accept();
    }

private:
    const NativeEditorScope *m_scope;
    BlockPtr m_block;
};

// The grip of a unit's drag handle: a button named "Move block". A click, Enter or Space opens the
// unit's block menu; a drag moves the unit; with the grip focused, Ctrl+Shift+Up and Down (the
// editor's own keys for moving a block) step the unit and the focus stays on its grip; Escape
// cancels a drag.
class HandleGrip : public QAbstractButton {
public:
    HandleGrip(const NativeEditorScope &scope, qint64 unitId, QWidget *parent)
        : QAbstractButton(parent), m_scope(&scope), m_unit(unitId) {
        setUnit(unitId);
        setCursor(Qt::OpenHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(editorText(this, "Move block", "Mover bloque"));
        // Enter, Space and a screen reader's press come here; the mouse is handled below.
        connect(this, &QAbstractButton::clicked, this, [this] { openMenu(); });
    }
    // placeHandle() reuses one grip for whichever unit the row shows, so this can run while the
    // grip has the focus. The hub's keyboardUnit is then moved along with it; otherwise it would
    // still name the old unit and this handle would lose its reason to stay visible.
    void setUnit(qint64 unitId) {
        if (m_unit != unitId && hasFocus() && m_scope->hub)
            m_scope->hub->keyboardUnit.setValue(unitId);
        m_unit = unitId;
        setObjectName(QStringLiteral("native-block-handle-") + QString::number(unitId));
    }
    void setActive(bool active) {
        if (active != m_active) {
            m_active = active;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette &pal = m_scope->theme.palette();
        const QRectF grip = gripRect();
        if (m_active || hasFocus()) {
            p.setPen(Qt::NoPen);
            p.setBrush(pal.hover);
            p.drawRoundedRect(grip, 4, 4);
        }
        // Two columns at 5.5 and 10.5 and three rows at 6, 11 and 16 centre the dots in the 16 by
        // 22 grip.
        p.setPen(Qt::NoPen);
        p.setBrush(m_active || hasFocus() ? pal.text : pal.textFaint);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                p.drawEllipse(QPointF(grip.left() + 5.5 + c * 5, grip.top() + 6 + r * 5), 1.2, 1.2);
        if (hasFocus()) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(pal.accent, 1.5));
            p.drawRoundedRect(grip.adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
        }
    }
    // The base class is not called here or in the move and release handlers, so a mouse click does
    // not also emit clicked() and open the menu twice. The position is kept in global coordinates
    // because the row may move under the pointer during a drag.
    void mousePressEvent(QMouseEvent *event) override {
        m_press = event->globalPosition();
        m_dragging = false;
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override {
        if (!(event->buttons() & Qt::LeftButton) || !m_press)
            return;
        // Horizontal and vertical distance are added, so 2 right and 2 down already start a drag,
        // while 3 in one direction is still a click. The hub is told the original press point
        // first and then the current position. It needs no null check here, as a grip is only made
        // when there is a hub.
        if (!m_dragging && (event->globalPosition() - *m_press).manhattanLength() >= 4) {
            m_dragging = true;
            m_scope->hub->start(m_unit, *m_press);
        }
        if (m_dragging)
            m_scope->hub->update(event->globalPosition());
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        // The drag state is cleared before the hub or the menu is called, so the grip is already
        // idle if either leads back to it.
        const bool dragged = m_dragging;
        m_dragging = false;
        m_press.reset();
        if (dragged)
            m_scope->hub->end();
        else if (event->button() == Qt::LeftButton)
            openMenu();
        event->accept();
    }
    void keyPressEvent(QKeyEvent *event) override {
        // Masking the modifiers drops flags such as the keypad one, so Enter on the number pad
        // counts as unmodified.
        const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        const int key = event->key();
        if (key == Qt::Key_Escape && m_dragging) {
            // The mouse button is still down at this point. Clearing m_press as well keeps the
            // next move from starting the drag again.
            m_dragging = false;
            m_press.reset();
            m_scope->hub->cancel();
        } else if ((key == Qt::Key_Up || key == Qt::Key_Down) && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
            step(key == Qt::Key_Up);
        } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier) {
            openMenu();
        } else {
            // Space takes this path: the base class turns it into clicked(), which the constructor
            // connects to the menu.
            QAbstractButton::keyPressEvent(event);
            return;
        }
        event->accept();
    }
    void focusInEvent(QFocusEvent *event) override {
        QAbstractButton::focusInEvent(event);
        // The handle stays on screen while its grip holds the keyboard focus.
        if (m_scope->hub)
            m_scope->hub->keyboardUnit.setValue(m_unit);
    }
    void focusOutEvent(QFocusEvent *event) override {
        QAbstractButton::focusOutEvent(event);
        BlockDragHub *hub = m_scope->hub;
        // Another grip may have claimed keyboardUnit already, so only this grip's own value is
        // cleared. During a step it is kept, because the handle may lose the focus while the rows
        // are rearranged and the unit still has to show a handle afterwards.
        if (hub && hub->keyboardUnit.value() == m_unit && !m_stepping)
            hub->keyboardUnit.setValue(std::nullopt);
    }
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    // The grip fills the right 16 pixels of the widget, next to the text, and is centred on its
    // height.
    QRectF gripRect() const { return QRectF(width() - 16, (height() - 22) / 2.0, 16, 22); }
    void openMenu() {
        if (!m_scope->hub)
            return;
        const QRectF anchor(mapToGlobal(gripRect().topLeft()), gripRect().size());
        m_scope->hub->openMenu(this, m_unit, anchor);
    }
    // Moves the unit one step; its handle moves to the unit's new first row, and the focus with it.
    void step(bool up) {
        // Copied because placeHandle() can give this grip another unit while the step runs, and
        // the search below must look for the unit that moved.
        const qint64 unit = m_unit;
        QPointer<QWidget> editor = window();
        m_stepping = true;
        const bool moved = m_scope->controller->stepUnit(unit, up);
        m_stepping = false;
        if (!moved || !editor)
            return;
        const QString name = QStringLiteral("native-block-handle-") + QString::number(unit);
        // Captures the window and the name but not the grip, since the handle to focus may belong
        // to another row by the time this runs.
        const auto refocus = [editor, name] {
            if (!editor)
                return false;
            // Several grips can carry the same name: a row that loses its handle hides the grip
            // without renaming it. Only a visible one is the unit's current handle.
            for (QAbstractButton *grip : editor->findChildren<QAbstractButton *>(name))
                if (grip->isVisible()) {
                    if (!grip->hasFocus())
                        grip->setFocus(Qt::OtherFocusReason);
                    return true;
                }
            return false;
        };
        // The rows take the moved document at once or after the frame; the grip is found either way.
        if (!refocus())
            QTimer::singleShot(0, editor, refocus);
    }

    const NativeEditorScope *m_scope;
    qint64 m_unit;
    bool m_active = false;
    // Global position of the press; empty when no press is being followed, which makes move events
    // do nothing.
    std::optional<QPointF> m_press;
    bool m_dragging = false;
    // True only while the controller moves the unit; focusOutEvent() reads it.
    bool m_stepping = false;
};

} // namespace

// ---- task state control -----------------------------------------------------------------------

namespace {

// A screen reader hears the task box as a checkable button named by the item's state; "press" does
// what a click does, and only while the editor may edit.
class TaskStateAccessible : public QAccessibleWidget {
public:
    explicit TaskStateAccessible(TaskStateControl *control) : QAccessibleWidget(control, QAccessible::Button) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return control()->accessibleName();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        // Only "completed" counts as checked. In progress and cancelled both report unchecked and
        // are told apart by the name.
        s.checked = control()->state() == QLatin1String("completed");
        return s;
    }
    QStringList actionNames() const override {
        return control()->editable() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString &name) override {
        if (name == pressAction())
            control()->advance();
    }
    // The box is painted as a whole, so it has no parts to offer.
    int childCount() const override { return 0; }

private:
    // The cast holds because the factory makes this interface for a TaskStateControl and nothing
    // else.
    TaskStateControl *control() const { return static_cast<TaskStateControl *>(widget()); }
};

QAccessibleInterface *taskStateAccessibleFactory(const QString &, QObject *object) {
    if (auto *control = qobject_cast<TaskStateControl *>(object))
        return new TaskStateAccessible(control);
    // Null tells Qt that this factory does not handle the object, and the search for an interface
    // goes on elsewhere.
    return nullptr;
}

// Runs from the constructor of every task control, so a property on the application object records
// that the factory is in place. Without an application nothing is recorded, and a later control
// tries again.
void installTaskStateAccessibility() {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->property("zidurezTaskStateAccessibility").toBool())
        return;
    app->setProperty("zidurezTaskStateAccessibility", true);
    QAccessible::installFactory(taskStateAccessibleFactory);
}

} // namespace

TaskStateControl::TaskStateControl(const NativeEditorScope &scope, qint64 itemId, QString state, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_itemId(itemId), m_state(std::move(state)) {
    installTaskStateAccessibility();
    setState(itemId, m_state);
}

bool TaskStateControl::editable() const { return m_scope->controller->editable(); }

void TaskStateControl::advance() {
    if (editable())
        m_scope->controller->advanceTask(m_itemId);
}

// Also used by the constructor, so the object name, accessible name and cursor are set in one
// place. The row calls it to reuse the control for another item or state.
void TaskStateControl::setState(qint64 itemId, const QString &state) {
    m_itemId = itemId;
    m_state = state;
    setObjectName(QStringLiteral("task-control-") + QString::number(itemId));
    const bool english = editorEnglish(this);
    setAccessibleName(taskStateLabel(state, english));
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        // In a state change event the flag says which property changed, not its new value. The
        // reader then asks state() for the value, so m_state has to be updated before the event is
        // sent.
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    setCursor(m_scope->controller->editable() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void TaskStateControl::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // An 18 pixel box with 2 above it is centred in the 22 pixel height that placeChildren() gives
    // the control.
    paintTaskBox(p, QRectF(0, 2, 18, 18), m_state, m_scope->theme.palette());
}

void TaskStateControl::mousePressEvent(QMouseEvent *event) {
    event->accept();
    // Time of the left press in milliseconds; -1 means there is none to answer, so a release that
    // follows another button is ignored.
    m_pressedAt = event->button() == Qt::LeftButton ? event->timestamp() : -1;
}

void TaskStateControl::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    NativeEditorController &c = *m_scope->controller;
    if (event->button() != Qt::LeftButton || m_pressedAt < 0 || !c.editable())
        return;
    // The length is judged on release, so the menu of a long press opens when the button is let
    // go. Press at 1000 and release at 1480 advances the task; release at 1500 opens the menu.
    const bool longPress = qint64(event->timestamp()) - m_pressedAt >= 500;
    m_pressedAt = -1;
    if (longPress)
        openMenu();
    else
        advance();
}

void TaskStateControl::contextMenuEvent(QContextMenuEvent *event) {
    event->accept();
    openMenu();
}

void TaskStateControl::openMenu() {
    NativeEditorController &c = *m_scope->controller;
    if (!c.editable() || !isVisible())
        return;
    const bool english = editorEnglish(this);
    QList<PopItem> items;
    // The menu entries hold a guarded pointer and a copy of the id. An entry chosen after the
    // controller is gone does nothing, and one chosen after the control was reused still changes
    // the item the menu was opened for.
    QPointer<NativeEditorController> controller(&c);
    const qint64 id = m_itemId;
    const ZidurezPalette palette = m_scope->theme.palette();
    for (const char *state : {"pending", "in_progress", "completed", "cancelled"}) {
        const QString s = QString::fromLatin1(state);
        PopItem item{QStringLiteral("task-") + s, 0, taskStateLabel(s, english)};
        item.action = [controller, id, s] {
            if (controller)
                controller->setTaskState(id, s);
        };
        item.leading = [s, palette](QPainter &p, const QRectF &r) {
            paintTaskBox(p, QRectF(r.center().x() - 8, r.center().y() - 8, 16, 16), s, palette);
        };
        // An unknown state is treated as "pending", matching the empty box that paintTaskBox()
        // draws for it, so one entry is marked as current in every case.
        const QString current = m_state == QLatin1String("in_progress") || m_state == QLatin1String("completed") ||
                                        m_state == QLatin1String("cancelled")
                                    ? m_state
                                    : QStringLiteral("pending");
        item.selected = current == s;
        items.append(item);
    }
    const QRectF anchor(mapToGlobal(QPointF(0, 0)), QSizeF(size()));
    PopMenu::show(this, anchor, items, editorText(english, "Status", "Estado"));
}

// ---- row chrome -------------------------------------------------------------------------------

RowChrome::RowChrome(EditorRow &row, const NativeEditorScope &scope, bool handleAllowed)
    : QObject(&row), m_row(&row), m_scope(&scope), m_handleAllowed(handleAllowed) {
    // The same listener is added to five values, and the destructor removes them by position, so
    // both lists must keep the same order: active, hovered, dragged, menu, keyboard. Without a hub
    // nothing is added and the list stays empty.
    QPointer<RowChrome> self(this);
    auto listener = [self] {
        if (self)
            self->changed();
    };
    if (BlockDragHub *hub = scope.hub) {
        m_listeners << scope.controller->activeUnit().addListener(listener) << hub->hoveredUnit.addListener(listener)
                    << hub->draggedUnit.addListener(listener) << hub->menuUnit.addListener(listener)
                    << hub->keyboardUnit.addListener(listener);
        m_registeredId = row.blockId();
        hub->rows.insert(m_registeredId, this);
    }
    // The shared values may already concern this row when it is created, in the middle of a drag
    // for instance, so it does not wait for the next change.
    recompute();
}

RowChrome::~RowChrome() {
    if (BlockDragHub *hub = m_scope->hub; hub && m_listeners.size() == 5) {
        m_scope->controller->activeUnit().removeListener(m_listeners[0]);
        hub->hoveredUnit.removeListener(m_listeners[1]);
        hub->draggedUnit.removeListener(m_listeners[2]);
        hub->menuUnit.removeListener(m_listeners[3]);
        hub->keyboardUnit.removeListener(m_listeners[4]);
        // A newer row may have registered under the same block id in the meantime. Its entry is
        // left alone.
        if (hub->rows.value(m_registeredId) == this)
            hub->rows.remove(m_registeredId);
    }
}

// Moves the hub's entry when the row takes another block. The old id is removed only if it still
// points here, because another row may already have taken it over.
void RowChrome::reRegister(qint64 oldId, qint64 newId) {
    BlockDragHub *hub = m_scope->hub;
    if (!hub)
        return;
    if (hub->rows.value(oldId) == this)
        hub->rows.remove(oldId);
    m_registeredId = newId;
    hub->rows.insert(newId, this);
}

// Works out the handle, the fading and the menu tint from the shared values, and touches the
// widgets only if one of the three differs from last time. The result says whether that happened,
// so relayout() knows if the handle has been placed already.
bool RowChrome::recompute() {
    BlockDragHub *hub = m_scope->hub;
    NativeEditorController &c = *m_scope->controller;
    const FlatItem &item = m_row->item();
    QList<qint64> units;
    for (const UnitRefPtr &u : item.units)
        units << u->id;
    std::optional<qint64> handle;
    bool dragging = false;
    bool menuOpen = false;
    if (hub) {
        // Order is priority: the dragged unit, then the one with the open menu, the keyboard's,
        // the one with the caret, and last the hovered one. The first that belongs to this row and
        // starts on it gets the handle.
        QList<std::optional<qint64>> candidates{hub->draggedUnit.value(), hub->menuUnit.value(), hub->keyboardUnit.value(),
                                                c.activeUnit().value()};
        // During a drag the pointer passes over other rows, which should not show handles of their
        // own.
        if (!hub->dragging())
            candidates << hub->hoveredUnit.value();
        if (m_handleAllowed && c.editable() && !units.isEmpty()) {
            const auto myRow = c.index().itemIndexOf(item.block->id());
            for (const auto &candidate : candidates) {
                if (!candidate || !units.contains(*candidate))
                    continue;
                // A unit can cover several rows, and only the first shows its handle. If a list
                // item fills rows 4 and 5, both list it in their units, but only row 4 matches
                // rows->first.
                const auto rows = c.index().unitRowsOf(*candidate);
                if (rows && myRow && rows->first == *myRow) {
                    handle = candidate;
                    break;
                }
            }
        }
        // Unlike the handle, fading and tint apply to every row of the unit, so there is no test
        // for the first row here.
        dragging = hub->draggedUnit.value() && units.contains(*hub->draggedUnit.value());
        menuOpen = hub->menuUnit.value() && units.contains(*hub->menuUnit.value());
    }
    if (handle == m_handleUnit && dragging == m_dragging && menuOpen == m_menuOpen)
        return false;
    m_handleUnit = handle;
    m_dragging = dragging;
    m_menuOpen = menuOpen;
    placeHandle();
    // The effect is created once and kept while the drag lasts, even if recompute() finds another
    // change meanwhile. Setting a null effect makes the widget delete the old one.
    if (m_dragging && !m_row->graphicsEffect()) {
        auto *effect = new QGraphicsOpacityEffect(m_row);
        effect->setOpacity(0.32);
        m_row->setGraphicsEffect(effect);
    } else if (!m_dragging && m_row->graphicsEffect()) {
        m_row->setGraphicsEffect(nullptr);
    }
    m_row->update();
    return true;
}

void RowChrome::changed() { recompute(); }

// For when the row's size or item changed. The handle may need a new position though the shared
// values are the same; if recompute() changed something, it has placed the handle already.
void RowChrome::relayout() {
    if (!recompute() && m_handleUnit)
        placeHandle();
}

// The row without its leading space and insets, 4 pixels wider on each side. With insets of 40 and
// 20 in a row 700 wide it runs from 36 to 684. A row with no size yet gives an empty rectangle.
QRectF RowChrome::contentRect() const {
    if (m_row->width() <= 0 || m_row->height() <= 0)
        return {};
    const double top = std::min(m_row->item().spaceBefore, double(m_row->height()));
    return QRectF(QPointF(m_row->leftInset() - 4, top), QPointF(m_row->width() - m_row->rightInset() + 4, m_row->height()));
}

void RowChrome::placeHandle() {
    // The remembered unit may have left the index after an edit; the handle is then hidden but
    // kept for reuse.
    const UnitRefPtr unit = m_handleUnit ? m_scope->controller->index().unitRef(*m_handleUnit) : nullptr;
    if (!unit) {
        if (m_grip)
            m_grip->hide();
        return;
    }
    const FlatItem &item = m_row->item();
    const BlockNode &b = *item.block;
    // Height of the content's first line, on which the handle is centred: 22.4 for body text, 27
    // for a level 1 heading. These figures stand apart from the theme and the field, so a change
    // of text size there has to be made here as well.
    double first = 14 * 1.6;
    switch (b.type()) {
    case BlockType::heading:
        first = (b.level() == 1 ? 20 : b.level() == 2 ? 17 : 15) * 1.35;
        break;
    case BlockType::codeBlock:
        first = 40;
        break;
    case BlockType::horizontalRule:
        first = 15;
        break;
    case BlockType::opaque:
        first = 38;
        break;
    default:
        break;
    }
    const bool firstOfQuote = std::any_of(item.gutters.begin(), item.gutters.end(), [](const Gutter &g) {
        return g.kind == GutterKind::quote && g.first;
    });
    // The handle is at least 24 high. For a paragraph with 6 of space before it, the top is 6 +
    // 11.2 - 12 = 5.2, slightly above the line so that the centres meet. The extra 6 for the first
    // row of a quote is the padding geometryFor() adds.
    const double c = std::max(first, 24.0);
    const double top = item.spaceBefore + (firstOfQuote ? 6 : 0) + (b.type() == BlockType::codeBlock ? 2 : 0) +
                       first / 2 - c / 2;
    // The right edge sits 2 pixels before the unit's own start, so nested units have their handles
    // further in. With an inset of 40 at level 0, x is 38 and the handle covers 16 to 38. Where
    // the inset is too small, it begins at 0 and keeps a width of at least 10.
    const double x = m_row->leftInset() + gutterPrefix(item, unit->level) - 2;
    const double left = std::max(0.0, x - 22);
    const double width = std::max(10.0, x - left);
    auto *grip = static_cast<HandleGrip *>(m_grip.data());
    if (!grip) {
        grip = new HandleGrip(*m_scope, unit->id, m_row);
        m_grip = grip;
    }
    grip->setUnit(unit->id);
    grip->setActive(m_menuOpen || m_dragging);
    grip->setGeometry(QRectF(left, top, width, c).toAlignedRect());
    grip->show();
    // Content or a task box built after the grip would otherwise lie on top of it and take its
    // clicks.
    grip->raise();
}

void RowChrome::hover(bool entered) {
    BlockDragHub *hub = m_scope->hub;
    const FlatItem &item = m_row->item();
    if (!hub || hub->dragging() || item.units.isEmpty())
        return;
    // A row may belong to several nested units; hovering names the last in its list. On leaving,
    // the value is cleared only if it is still this one, so a row entered in the meantime keeps
    // its own.
    const qint64 unit = item.units.last()->id;
    if (entered)
        hub->hoveredUnit.setValue(unit);
    else if (hub->hoveredUnit.value() == unit)
        hub->hoveredUnit.setValue(std::nullopt);
}

// ---- the row ----------------------------------------------------------------------------------

EditorRow::EditorRow(const NativeEditorScope &scope, FlatItem item, double left, double right, bool inCell,
                     QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_item(std::move(item)), m_left(left), m_right(right), m_inCell(inCell) {
    setObjectName(QStringLiteral("native-row-") + QString::number(m_item.block->id()));
    // The height follows from the width, through heightForWidth(), so a layout has to ask again
    // whenever the width changes.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    buildContent();
    // Rows inside table cells have no chrome, and m_chrome is null for them everywhere. A
    // top-level table row has chrome but shows no handle through it.
    if (!m_inCell)
        m_chrome = new RowChrome(*this, scope, !topLevelTable());
}

EditorRow::~EditorRow() { detach(); }

// Can be called ahead of destruction, and the destructor calls it again, hence the flag. Deleting
// the chrome here takes the row out of the hub and stops its listeners at once instead of when the
// row's children are cleaned up.
void EditorRow::detach() {
    if (m_detached)
        return;
    m_detached = true;
    if (TextBlockField *f = field())
        f->unbind();
    delete m_chrome;
    m_chrome = nullptr;
}

// StaticBlock needs no call of its own because it reads the theme each time it paints.
void EditorRow::restyle() {
    if (TextBlockField *f = field())
        f->restyle();
    else if (auto *table = qobject_cast<TableBlock *>(m_content.data()))
        table->restyle();
    update();
}

// A top-level table spans the whole row and is told its insets, with 24 for each indent step: an
// inset of 40 and two steps give 88. Any other table has already been placed by geometryFor(), so
// it gets zeros.
EditorRow::TablePlace EditorRow::tablePlace() const {
    if (!topLevelTable())
        return {0, 0, !m_inCell};
    int steps = 0;
    for (const Gutter &g : m_item.gutters)
        steps += g.indent;
    const NativeEditorInsets *insets = NativeEditorInsets::maybeOf(this);
    return {m_left + 24.0 * steps, m_right, !insets || insets->showTableHandles()};
}

// Indents do not prevent this, but a single quote or list gutter does, since the table must then
// stay inside that gutter's box. With no gutters at all the test is true.
bool EditorRow::topLevelTable() const {
    return m_item.block->type() == BlockType::table && !m_inCell &&
           std::all_of(m_item.gutters.begin(), m_item.gutters.end(),
                       [](const Gutter &g) { return g.kind == GutterKind::indent; });
}

TextBlockField *EditorRow::field() const { return qobject_cast<TextBlockField *>(m_content.data()); }

bool EditorRow::keepAlive() const {
    const TextBlockField *f = field();
    return f && f->wantKeepAlive();
}

// Creates the content widget, and a task control if the item carries a task marker. It does not
// remove earlier ones, so setItem() clears both pointers before calling it again.
void EditorRow::buildContent() {
    const BlockPtr &block = m_item.block;
    const double scale = m_inCell ? kCellScale : 1;
    if (isTextType(block->type())) {
        auto *f = new TextBlockField(*m_scope, block, m_item.taskState, scale,
                                     m_inCell && isHeaderCell(*m_scope->controller, m_item), this);
        const bool quoted = std::any_of(m_item.gutters.begin(), m_item.gutters.end(),
                                        [](const Gutter &g) { return g.kind == GutterKind::quote; });
        // Set before restyle() runs, so the property is in place by then; setItem() keeps the same
        // order with setBlock().
        f->setProperty("quoted", quoted);
        f->restyle();
        connect(f, &TextBlockField::heightChanged, this, [this] { emit heightChanged(this); });
        m_content = f;
    } else if (block->type() == BlockType::table) {
        const TablePlace place = tablePlace();
        auto *table = new TableBlock(*m_scope, m_item, place.leading, place.trailing, place.handles, this);
        connect(table, &TableBlock::heightChanged, this, [this] { emit heightChanged(this); });
        m_content = table;
    } else {
        m_content = new StaticBlock(*m_scope, block, this);
    }
    // Content made before its row shows comes up with the row; showing it by hand would first size it
    // to its hint at a width it never gets, a text layout thrown away.
    if (isVisible())
        m_content->show();
    for (const Gutter &g : m_item.gutters) {
        if (g.kind == GutterKind::list && g.marker && g.listType == BlockType::taskList) {
            m_task = new TaskStateControl(*m_scope, g.marker->taskId, g.marker->state, this);
            m_task->show();
        }
    }
}

// Returns true when the row may have a new height or look, false when only its position in the
// document changed. Rows in cells do not take the short way, because their header look depends on
// the path, which this comparison leaves out.
bool EditorRow::setItem(FlatItem item, double left, double right) {
    // After an edit elsewhere most rows keep their block and look: only their place in the document
    // (path, top index, units) moved, which needs no new geometry and no repaint.
    if (!m_inCell && item.block == m_item.block && left == m_left && right == m_right &&
        item.spaceBefore == m_item.spaceBefore && item.taskState == m_item.taskState && item.gutters == m_item.gutters) {
        const bool moved = item.topIndex != m_item.topIndex;
        m_item = std::move(item);
        // The table is handed the item even here, as its path may have changed along with the
        // row's.
        if (auto *t = qobject_cast<TableBlock *>(m_content.data())) {
            const TablePlace place = tablePlace();
            t->setItem(m_item, place.leading, place.trailing, place.handles);
        }
        if (m_chrome)
            m_chrome->relayout();
        // The block-selection highlight follows the top index.
        if (moved && m_scope->controller->blockSelection().value())
            update();
        return false;
    }
    const qint64 oldId = m_item.block->id();
    const BlockType oldType = m_item.block->type();
    // Read before m_item is replaced, because topLevelTable() looks at the current item.
    const bool oldTable = topLevelTable();
    m_item = std::move(item);
    m_left = left;
    m_right = right;
    const BlockPtr &block = m_item.block;
    // A paragraph that becomes a heading is rebuilt too, although both use a text field. A table
    // that moves into or out of a quote or list keeps its type but needs the other way of placing
    // itself.
    if (block->type() != oldType || topLevelTable() != oldTable) {
        // The old widgets may be inside their own event handler (the edit that changed the block).
        if (TextBlockField *f = field())
            f->unbind();
        for (QWidget *old : {m_content.data(), static_cast<QWidget *>(m_task.data())}) {
            if (old) {
                old->hide();
                old->deleteLater();
            }
        }
        m_content = nullptr;
        m_task = nullptr;
        buildContent();
    } else if (TextBlockField *f = field()) {
        const bool quoted = std::any_of(m_item.gutters.begin(), m_item.gutters.end(),
                                        [](const Gutter &g) { return g.kind == GutterKind::quote; });
        f->setProperty("quoted", quoted);
        f->setBlock(block, m_item.taskState, m_inCell && isHeaderCell(*m_scope->controller, m_item));
    } else if (auto *s = dynamic_cast<StaticBlock *>(m_content.data())) {
        // StaticBlock has no meta-object of its own, so the cast above it is a dynamic_cast rather
        // than a qobject_cast.
        s->setBlock(block);
    } else if (auto *t = qobject_cast<TableBlock *>(m_content.data())) {
        const TablePlace place = tablePlace();
        t->setItem(m_item, place.leading, place.trailing, place.handles);
    }
    // The control is kept if the item still has a task marker, created if it gained one and
    // dropped if it lost it. After a rebuild it exists already and is only updated.
    std::optional<ListMarker> task;
    for (const Gutter &g : m_item.gutters)
        if (g.kind == GutterKind::list && g.marker && g.listType == BlockType::taskList)
            task = g.marker;
    if (task && m_task) {
        m_task->setState(task->taskId, task->state);
    } else if (task) {
        m_task = new TaskStateControl(*m_scope, task->taskId, task->state, this);
        m_task->show();
    } else if (m_task) {
        m_task->hide();
        m_task->deleteLater();
        m_task = nullptr;
    }
    if (m_chrome) {
        if (oldId != block->id())
            m_chrome->reRegister(oldId, block->id());
        m_chrome->relayout();
    }
    if (oldId != block->id())
        setObjectName(QStringLiteral("native-row-") + QString::number(block->id()));
    // If the row's size stays the same there will be no resize event, so changed gutters or insets
    // have to be applied here.
    placeChildren();
    update();
    return true;
}

// Height of the content with its own padding but without gutters or the space before. What is
// added here must equal what geometryFor() takes off again for the inner rectangle.
double EditorRow::contentHeight(double width) const {
    const BlockType t = m_item.block->type();
    if (auto *f = field()) {
        // A code block keeps 13 free on every side. At width 600 its text is laid out at 574, and
        // a text 40 high makes the block 66 high.
        const double fw = t == BlockType::codeBlock ? width - 26 : width;
        const double h = f->heightForWidth(static_cast<int>(std::max(1.0, fw)));
        if (t == BlockType::codeBlock)
            return h + 2 * (2 + 1 + 10);
        return h + (t == BlockType::heading ? 4 : 0);
    }
    if (auto *s = dynamic_cast<StaticBlock *>(m_content.data()))
        return s->preferredHeight();
    if (m_content && m_content->hasHeightForWidth())
        return m_content->heightForWidth(static_cast<int>(width));
    return m_content ? m_content->sizeHint().height() : 0;
}

// The single source of positions in the row, calculated again on each call. The result holds
// pointers into m_item's gutters, so it must not be kept past a change of the item.
EditorRow::Geometry EditorRow::geometryFor(double width) const {
    Geometry g;
    const FlatItem &item = m_item;
    if (topLevelTable()) {
        // The table places itself inside the whole row, using the insets for its gutter.
        const double top = std::max(0.0, item.spaceBefore - 6);
        // With 10 of space before and a table 100 high, the table starts at 4 and the row is 108
        // high.
        const double h = contentHeight(width);
        g.content = g.inner = QRectF(0, top, width, h);
        g.height = top + h + 4;
        return g;
    }
    const bool firstOfQuote = std::any_of(item.gutters.begin(), item.gutters.end(), [](const Gutter &gt) {
        return gt.kind == GutterKind::quote && gt.first;
    });
    // The space before the first row of a quote lies outside its box; in later rows it lies
    // inside. That way the background runs on without gaps from row to row.
    const double outer = firstOfQuote && item.spaceBefore > 0 ? item.spaceBefore : 0;
    const double inner = !firstOfQuote && item.spaceBefore > 0 ? item.spaceBefore : 0;
    double x = m_inCell ? 0 : m_left;
    double right = width - (m_inCell ? 0 : m_right);
    double topPads = 0;
    QList<std::pair<double, double>> quoteX; // left, right of each quote box
    QList<const Gutter *> quoteGutters;
    // Each gutter narrows what is left. In a row 700 wide with insets 40 and 20, a quote holding a
    // bullet item gives a box from 40 to 680, a marker at 54 and text from 75 to 668.
    for (const Gutter &gt : item.gutters) {
        switch (gt.kind) {
        case GutterKind::quote:
            quoteX.append({x, right});
            quoteGutters.append(&gt);
            topPads += gt.first ? 6 : 0;
            x += 14;
            right -= 12;
            break;
        case GutterKind::indent:
            x += gutterWidth(gt);
            break;
        case GutterKind::list:
            if (gt.marker) {
                // Only x and width are known yet; top and height follow once the padding above is
                // summed. If several gutters carry a marker, the last one is used.
                g.marker = QRectF(x, 0, gutterWidth(gt), 0);
                g.markerGutter = &gt;
            }
            x += gutterWidth(gt);
            break;
        }
    }
    double bottomPads = 0;
    for (const Gutter *q : quoteGutters)
        bottomPads += q->last ? 6 : 0;
    const double contentTop = outer + topPads + inner;
    // Kept at 1 or more, so deep nesting in a narrow row cannot ask for a layout at zero or
    // negative width.
    const double cw = std::max(1.0, right - x);
    const double ch = contentHeight(cw);
    g.height = contentTop + ch + bottomPads;
    g.content = QRectF(x, contentTop, cw, ch);
    const BlockType t = item.block->type();
    if (t == BlockType::codeBlock)
        g.inner = g.content.adjusted(13, 13, -13, -13);
    else if (t == BlockType::heading)
        g.inner = g.content.adjusted(0, 0, 0, -4);
    else
        g.inner = g.content;
    if (g.markerGutter) {
        const double s = m_inCell ? kCellScale : 1;
        g.marker.setTop(contentTop);
        // One body line, whatever the content type, so the marker lines up with the first line and
        // not with the whole block. The top is set first because moving it alters the height.
        g.marker.setHeight(14 * s * 1.6);
    }
    double topSoFar = outer;
    double bottomSoFar = 0;
    for (int i = 0; i < quoteGutters.size(); ++i) {
        const Gutter *q = quoteGutters[i];
        Geometry::Quote box;
        box.first = q->first;
        box.last = q->last;
        // Boxes go from the outermost inwards, each starting below the padding of those around it.
        // Two quotes that both begin and end in this row, with 8 of space before, give tops of 8
        // and 14, and the inner one ends 6 higher.
        box.box = QRectF(QPointF(quoteX[i].first, topSoFar), QPointF(quoteX[i].second, g.height - bottomSoFar));
        topSoFar += q->first ? 6 : 0;
        bottomSoFar += q->last ? 6 : 0;
        g.quotes.append(box);
    }
    return g;
}

// Rounded up, so a fractional height does not cut off the last line.
int EditorRow::heightForWidth(int width) const { return static_cast<int>(std::ceil(geometryFor(width).height)); }

QSize EditorRow::sizeHint() const {
    // Before the first layout there is no width, and 680 serves for the estimate.
    const int w = width() > 0 ? width() : 680;
    return {w, heightForWidth(w)};
}

void EditorRow::resizeEvent(QResizeEvent *) { placeChildren(); }

void EditorRow::placeChildren() {
    if (width() <= 0)
        return;
    // The child widgets get the inner rectangle, while the card of a code block is painted around
    // them on the full content rectangle.
    const Geometry g = geometryFor(width());
    if (m_content)
        m_content->setGeometry(g.inner.toAlignedRect());
    if (m_task && g.markerGutter) {
        // Centred on the marker line: with a line of 22.4 the control sits 0.2 below its top.
        m_task->setGeometry(QRectF(g.marker.left(), g.marker.top() + (g.marker.height() - 22) / 2, 24, 22).toAlignedRect());
        m_task->show();
    } else if (m_task) {
        m_task->hide();
    }
    if (m_chrome)
        m_chrome->relayout();
}

void EditorRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const NativeEditorTheme &theme = m_scope->theme;
    const ZidurezPalette &pal = theme.palette();
    NativeEditorController &c = *m_scope->controller;
    if (!m_inCell) {
        const auto &sel = c.blockSelection().value();
        // The selection includes both ends, so a single selected block has the same start and end.
        if (sel && m_item.topIndex >= sel->start && m_item.topIndex <= sel->end)
            p.fillRect(rect(), theme.blockSelected());
        if (m_chrome && m_chrome->menuOpen())
            p.fillRect(rect(), pal.accentSoft());
    }
    const Geometry g = geometryFor(width());
    for (const Geometry::Quote &q : g.quotes) {
        QPainterPath path;
        const QRectF r = q.box;
        // Only the right corners are rounded, at the top in the quote's first row and at the
        // bottom in its last. Rows in between stay square so the boxes join, and the left side
        // stays straight for the 2 pixel bar.
        const double tr = q.first ? 8 : 0;
        const double br = q.last ? 8 : 0;
        path.moveTo(r.topLeft());
        path.lineTo(r.right() - tr, r.top());
        path.quadTo(r.topRight(), QPointF(r.right(), r.top() + tr));
        path.lineTo(r.right(), r.bottom() - br);
        path.quadTo(r.bottomRight(), QPointF(r.right() - br, r.bottom()));
        path.lineTo(r.bottomLeft());
        path.closeSubpath();
        p.fillPath(path, pal.surfaceAlt);
        p.fillRect(QRectF(r.left(), r.top(), 2, r.height()), pal.border);
    }
    if (m_item.block->type() == BlockType::codeBlock) {
        p.setPen(QPen(theme.line(), 1));
        p.setBrush(pal.surfaceAlt);
        p.drawRoundedRect(g.content.adjusted(0.5, 2.5, -0.5, -2.5), 8, 8);
    }
    // Task markers are left out because the TaskStateControl widget draws them.
    if (g.markerGutter && g.markerGutter->marker && g.markerGutter->listType != BlockType::taskList) {
        const ListMarker &m = *g.markerGutter->marker;
        const double s = m_inCell ? kCellScale : 1;
        EditorTextStyle style = theme.body();
        style.size = 14 * s;
        style.color = pal.textFaint;
        QFont f = style.font();
        p.setPen(pal.textFaint);
        if (g.markerGutter->listType == BlockType::orderedList) {
            p.setFont(f);
            // The number ends 5 pixels before the text. As it is aligned to the right, longer
            // numbers grow to the left, away from the text.
            drawTabularFigures(p, g.marker.adjusted(0, 0, -5, 0), QString::number(m.number) + QLatin1Char('.'));
        } else {
            const int depth = g.markerGutter->listDepth % 3;
            const QString bullet = listBullet(depth);
            // At scale 1 the first level's bullet gets 18 pixels (17.5 rounded) and the other two
            // 15 (14.7 rounded).
            f.setPixelSize(std::max(1, static_cast<int>(std::lround(style.size * (depth == 0 ? 1.25 : 1.05)))));
            p.setFont(f);
            p.drawText(g.marker, Qt::AlignCenter, bullet);
        }
    }
}

void EditorRow::mousePressEvent(QMouseEvent *event) {
    // A press beside the text (in the gutter or the insets) puts the caret in the field.
    if (TextBlockField *f = field(); f && event->button() == Qt::LeftButton) {
        const QPointF local = f->mapFrom(this, event->position());
        // The point is moved to the nearest one inside the field: a press in the left gutter lands
        // at x 0 on the same height, and one below the text lands on the last pixel row.
        const QPointF clamped(std::clamp(local.x(), 0.0, double(f->width())),
                              std::clamp(local.y(), 0.0, double(std::max(0, f->height() - 1))));
        if (EditorSelectionArea *area = m_scope->selection) {
            f->setFocus(Qt::MouseFocusReason);
            // With a selection area, Shift is passed on with the press. Without one, the
            // controller is given the block and the text offset directly.
            area->press(*f, clamped, event->modifiers() & Qt::ShiftModifier);
        } else {
            m_scope->controller->focusBlock(blockId(), f->offsetAt(clamped));
        }
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void EditorRow::mouseMoveEvent(QMouseEvent *event) {
    if (EditorSelectionArea *area = m_scope->selection; area && (event->buttons() & Qt::LeftButton)) {
        // While the button is held, this row keeps getting the moves even when the pointer is over
        // another row, so the position is passed in global coordinates.
        area->dragTo(event->globalPosition());
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void EditorRow::enterEvent(QEnterEvent *) {
    // The chrome is null in table cells and after detach(), so hovering has no effect there.
    if (m_chrome)
        m_chrome->hover(true);
}

void EditorRow::leaveEvent(QEvent *) {
    if (m_chrome)
        m_chrome->hover(false);
}

} // namespace zidurez
