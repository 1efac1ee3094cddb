/*
 * Turns key presses into editor actions. handle() offers each press to a fixed series of layers:
 * the open menu, the table selection, moving the active unit, the block selection, then Ctrl
 * chords or plain keys. The first three selection and menu layers report through goOn whether
 * their answer is final or the next layer should look. A false result from handle() means the
 * press was not used here. commandFor() is the single table of formatting chords, shared by
 * binds(), which only tells whether a chord belongs to the editor, and by commandKeys(), which
 * runs it.
 */
#include "app/editor/native/ui/editor_keys.h"

#include "app/core/detach.h"
#include "app/editor/native/engine/editor_controller.h"
#include "app/editor/native/engine/table_map.h"
#include "app/editor/native/ui/editor_clipboard.h"
#include "app/editor/native/ui/editor_menus.h"
#include "app/editor/native/ui/native_editor_scope.h"
#include "app/editor/native/ui/text_block_field.h"

#include <QKeyEvent>

namespace zidurez {

namespace {

// `command` follows Qt's ControlModifier, which is the Command key on macOS by default.
struct Mods {
    bool command = false;
    bool shift = false;
    bool option = false;
};

Mods modsOf(const QKeyEvent *event) {
    const Qt::KeyboardModifiers m = event->modifiers();
    return {bool(m & Qt::ControlModifier), bool(m & Qt::ShiftModifier), bool(m & Qt::AltModifier)};
}

// Qt reports Shift+Tab as Key_Backtab. Folding it into Key_Tab lets the callers test one key and
// read Shift from the modifiers, which is how indent and outdent are told apart.
int keyOf(const QKeyEvent *event) { return event->key() == Qt::Key_Backtab ? int(Qt::Key_Tab) : event->key(); }

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

// Both parameters are taken by value because the coroutine outlives the call that started it.
QCoro::Task<> runEditLink(QPointer<NativeEditorController> controller, AskLink ask) {
    const std::optional<QString> current = controller->currentLink();
    QCoro::Task<std::optional<QString>> pending = ask(current);
    const std::optional<QString> answer = co_await std::move(pending);
    // The controller can be destroyed while the question is open, so it is checked again after the
    // wait. No answer leaves the link as it was; an empty answer still runs the command, with an
    // empty href.
    if (!controller || !answer)
        co_return;
    QVariantMap args;
    args.insert(QStringLiteral("href"), answer->trimmed());
    controller->run(QStringLiteral("link"), args);
}

} // namespace

NativeEditorKeys::NativeEditorKeys(NativeEditorController &controller, FieldRegistry &fields, QWidget *context,
                                   AskLink askLink)
    : m_controller(&controller), m_fields(&fields), m_context(context), m_askLink(std::move(askLink)) {}

// Gives the number row digit of a press, but only those some chord uses: 0 to 3 and 7 to 9. Keypad
// digits never count.
std::optional<int> NativeEditorKeys::digitOf(const QKeyEvent *event) {
    if (event->modifiers() & Qt::KeypadModifier)
        return std::nullopt;
    std::optional<int> digit;
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        digit = key - Qt::Key_0;
    } else {
        // With Shift the key reports its shifted symbol; the physical key is what counts.
        const quint32 scan = event->nativeScanCode();
        // Codes 10 to 18 stand for 1 to 9 and code 19 for 0, so code 17 gives 8 whatever symbol
        // the layout puts on it.
        if (scan >= 10 && scan <= 19) {
            digit = scan == 19 ? 0 : int(scan) - 9;
        } else {
            // Each symbol's position is its digit: '*' sits at index 8. Keys from 0x80 up are
            // ruled out first, since they can't match and need not fit a QChar.
            static const QString shifted = QStringLiteral(")!@#$%^&*(");
            const qsizetype i = key < 0x80 ? shifted.indexOf(QChar(key)) : -1;
            if (i >= 0)
                digit = int(i);
        }
    }
    static const QList<int> mapped{0, 1, 2, 3, 7, 8, 9};
    if (digit && mapped.contains(*digit))
        return digit;
    return std::nullopt;
}

// Maps a chord to the name the controller runs. Ctrl is required, and Shift together with Alt
// matches nothing. Chords that need more than a name, such as the link, clipboard and arrow ones,
// are handled elsewhere.
std::optional<QString> NativeEditorKeys::commandFor(const QKeyEvent *event) {
    const Mods m = modsOf(event);
    if (!m.command || (m.shift && m.option))
        return std::nullopt;
    const int key = event->key();
    const std::optional<int> digit = digitOf(event);
    if (!m.shift && !m.option) {
        switch (key) {
        case Qt::Key_B: return QStringLiteral("bold");
        case Qt::Key_I: return QStringLiteral("italic");
        case Qt::Key_U: return QStringLiteral("underline");
        case Qt::Key_E: return QStringLiteral("inlineCode");
        case Qt::Key_Z: return QStringLiteral("undo");
        case Qt::Key_A: return QStringLiteral("selectAll");
        default: return std::nullopt;
        }
    }
    if (m.shift) {
        switch (key) {
        case Qt::Key_Z: return QStringLiteral("redo");
        case Qt::Key_S:
        case Qt::Key_X: return QStringLiteral("strike");
        case Qt::Key_B: return QStringLiteral("quote");
        default: break;
        }
        // An empty optional never equals a number, so these tests, and the one for 0 below, need
        // no separate check that a digit was found.
        if (digit == 7)
            return QStringLiteral("ol");
        if (digit == 8)
            return QStringLiteral("ul");
        if (digit == 9)
            return QStringLiteral("task");
        return std::nullopt;
    }
    if (key == Qt::Key_C)
        return QStringLiteral("code");
    if (digit == 0)
        return QStringLiteral("paragraph");
    // Only Alt chords get this far: Ctrl+Alt+2 gives "h2", while 7 to 9 with Alt give nothing.
    if (digit && *digit >= 1 && *digit <= 3)
        return QStringLiteral("h") + QString::number(*digit);
    return std::nullopt;
}

// Judges the chord alone, not the editor's state. Ctrl+C is bound even with nothing selected,
// though handle() then returns false. A chord added to one of the handlers outside commandFor()
// has to be added here too.
bool NativeEditorKeys::binds(const QKeyEvent *event) const {
    const Mods m = modsOf(event);
    const int key = keyOf(event);
    if (key == Qt::Key_Tab && !m.option)
        return true;
    if (!m.command)
        return false;
    if (commandFor(event))
        return true;
    if (!m.shift && !m.option && (key == Qt::Key_K || key == Qt::Key_C || key == Qt::Key_X || key == Qt::Key_V))
        return true;
    if (m.shift && (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right))
        return true;
    return false;
}

// The order of the layers decides who wins a key that several could use: Ctrl+Shift+Up moves a
// selected table row before it is considered for the whole unit, and Escape closes an open menu
// before it clears a selection.
bool NativeEditorKeys::handle(QKeyEvent *event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    NativeEditorController &c = *m_controller;
    // Keys of an input method's composition belong to the input method.
    if (const BlockTextController *text = c.focusedText(); text && c.hasFocus() && text->value().composing.valid())
        return false;
    bool goOn = false;
    if (c.menu().value()) {
        const bool handled = menuKeys(event, goOn);
        if (!goOn)
            return handled;
    }
    goOn = false;
    if (c.tableSelection().value()) {
        const bool handled = tableKeys(event, goOn);
        if (!goOn)
            return handled;
    }
    const Mods m = modsOf(event);
    const int key = keyOf(event);
    // Placed before the block selection so that those keys move the unit even while blocks are
    // selected. The press counts as used whether or not the unit could move.
    if (m.command && m.shift && !m.option && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        c.moveActiveUnit(key == Qt::Key_Up);
        return true;
    }
    goOn = false;
    if (c.blockSelection().value()) {
        const bool handled = blockSelectionKeys(event, goOn);
        if (!goOn)
            return handled;
    }
    if (m.command)
        return commandKeys(event);
    return plainKeys(event);
}

// Needs an open menu, which handle() has checked. Keys it does not use go on with the menu still
// open, so typing continues beneath it.
bool NativeEditorKeys::menuKeys(QKeyEvent *event, bool &goOn) {
    NativeEditorController &c = *m_controller;
    auto &menu = c.menu().editableValue();
    const NativeEditorShared &shared = NativeEditorShared::of(m_context);
    const int n = menuCountFor(*menu, shared);
    const int key = keyOf(event);
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        // The choice wraps around: with 3 entries, Down from 2 gives 0 and Up from 0 gives (0 + 3
        // - 1) % 3 = 2. The test for 0 avoids a division by zero in an empty menu.
        menu->index = n == 0 ? 0 : (key == Qt::Key_Down ? (menu->index + 1) % n : (menu->index + n - 1) % n);
        c.menu().notify();
        return true;
    }
    if (isEnter(key) || key == Qt::Key_Tab) {
        if (n > 0) {
            // A copy, so the pick keeps a valid state even if the controller's menu changes during
            // it.
            const EditorMenuState state = *menu;
            menuPickSelected(c, state, shared);
            return true;
        }
        // With nothing to pick the menu closes and the same Enter or Tab does its ordinary work in
        // the text.
        c.closeMenu();
        goOn = true;
        return false;
    }
    if (key == Qt::Key_Escape) {
        c.closeMenu();
        return true;
    }
    goOn = true;
    return false;
}

bool NativeEditorKeys::tableKeys(QKeyEvent *event, bool &goOn) {
    NativeEditorController &c = *m_controller;
    // Copied because the actions below can clear or change the selection while its id and
    // rectangle are still in use.
    const TableSelection ts = *c.tableSelection().value();
    const int key = keyOf(event);
    const Mods m = modsOf(event);
    if (key == Qt::Key_Escape) {
        PopMenu::closeAll(m_context);
        c.clearTableSelection();
        return true;
    }
    // If the table can no longer be found, only Escape has an effect here; other keys go on to the
    // next layers.
    const BlockPtr table = c.tableById(ts.tableId);
    if (table) {
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            PopMenu::closeAll(m_context);
            // A kind other than "row" or "col" deletes the whole table.
            const TableOp op = ts.kind == QLatin1String("row")   ? TableOp::deleteRow
                               : ts.kind == QLatin1String("col") ? TableOp::deleteColumn
                                                                 : TableOp::deleteTable;
            c.tableAction(ts.tableId, op, ts.rect);
            return true;
        }
        if (ts.kind == QLatin1String("all") && m.command && (key == Qt::Key_C || key == Qt::Key_X)) {
            PopMenu::closeAll(m_context);
            c.copyTable(ts.tableId, key == Qt::Key_X);
            return true;
        }
        const bool rows = ts.kind == QLatin1String("row") && (key == Qt::Key_Up || key == Qt::Key_Down);
        const bool cols = ts.kind == QLatin1String("col") && (key == Qt::Key_Left || key == Qt::Key_Right);
        if (m.command && m.shift && (rows || cols)) {
            const int i = rows ? ts.rect.top : ts.rect.left;
            // A group is the run of lines, from start to end inclusive, that contains the selected
            // line and moves as one.
            const LineGroup group = rows ? rowGroup(*table, i) : columnGroup(*table, i);
            const QList<int> bounds = rows ? rowBoundaries(*table) : columnBoundaries(*table);
            const bool back = key == Qt::Key_Up || key == Qt::Key_Left;
            std::optional<int> target;
            // A boundary is the gap before the line of that number, and the lists are read in
            // ascending order: the last match is nearest going back, the first going forward. For
            // a group of just row 2 with a boundary at every row, Up targets 1 and Down targets 4,
            // since 2 and 3 would leave it in place.
            if (back) {
                for (int b : bounds)
                    if (b < group.start)
                        target = b;
            } else {
                for (int b : bounds)
                    if (b > group.end + 1) {
                        target = b;
                        break;
                    }
            }
            if (target) {
                if (rows)
                    c.moveTableRow(ts.tableId, i, *target);
                else
                    c.moveTableColumn(ts.tableId, i, *target);
            }
            // Used up even at the table's edge, where no target exists, so the chord does not fall
            // through and move the whole table instead.
            return true;
        }
    }
    goOn = true;
    return false;
}

// Needs a block selection, which handle() has checked.
bool NativeEditorKeys::blockSelectionKeys(QKeyEvent *event, bool &goOn) {
    NativeEditorController &c = *m_controller;
    const int key = keyOf(event);
    const Mods m = modsOf(event);
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        c.deleteSelectedBlocks();
        return true;
    }
    if (key == Qt::Key_Escape) {
        c.clearBlockSelection();
        return true;
    }
    // With Shift or Alt these chords are formatting (Ctrl+Shift+X strikes through), not the clipboard.
    if (m.command && !m.shift && !m.option && (key == Qt::Key_C || key == Qt::Key_X)) {
        // The blocks are gathered and stored before a cut deletes them. One line of plain text per
        // block joins into the clipboard text that later finds them again.
        const Blocks blocks = c.selectedBlocks();
        QStringList texts;
        for (const BlockPtr &b : blocks)
            texts << b->plainText();
        richClipboardCopy(m_context, blocks, texts.join(QLatin1Char('\n')));
        if (key == Qt::Key_X)
            c.deleteSelectedBlocks();
        return true;
    }
    if (m.command && key == Qt::Key_V) {
        pasteFromClipboard(c, m_context);
        return true;
    }
    // A modifier on its own is the start of a chord, which may still act on the blocks.
    if (!m.command && !isModifierKey(key) && !(key == Qt::Key_A && !m.shift && !m.option))
        c.clearBlockSelection();
    // A Ctrl chord arrives here with the selection still in place, so commandKeys() runs it while
    // the blocks are selected.
    goOn = true;
    return false;
}

bool NativeEditorKeys::commandKeys(QKeyEvent *event) {
    NativeEditorController &c = *m_controller;
    const Mods m = modsOf(event);
    const int key = keyOf(event);
    if (!m.shift && !m.option) {
        if (key == Qt::Key_K) {
            editLink();
            return true;
        }
        // When copySelection() finds nothing to copy, the press falls through to the chord table,
        // which has no entry for it, and is reported as unused.
        if ((key == Qt::Key_C || key == Qt::Key_X) && copySelection(c, m_context, key == Qt::Key_X))
            return true;
        if (key == Qt::Key_V) {
            pasteFromClipboard(c, m_context);
            return true;
        }
    }
    if (const auto command = commandFor(event)) {
        c.run(*command);
        return true;
    }
    return false;
}

// Handles presses without Ctrl. Structural keys ask the controller and pass on its answer; the
// arrows only act where the caret would leave the block, and otherwise return false.
bool NativeEditorKeys::plainKeys(QKeyEvent *event) {
    NativeEditorController &c = *m_controller;
    const Mods m = modsOf(event);
    const int key = keyOf(event);
    if (key == Qt::Key_Tab && !m.option) {
        if (c.focusedId())
            c.run(m.shift ? QStringLiteral("outdent") : QStringLiteral("indent"));
        // Tab is used up even when no block has focus.
        return true;
    }
    if (isEnter(key) && !m.option) {
        // Submitting needs all three: no Shift, a handler set by the owner, and the caret in the
        // top paragraph. Shift+Enter always goes to enter().
        if (!m.shift && c.onSubmit && c.caretInTopParagraph()) {
            c.onSubmit();
            return true;
        }
        return c.enter(m.shift);
    }
    if (key == Qt::Key_Backspace && !m.option)
        return c.backspaceAtStart();
    if (key == Qt::Key_Delete && !m.option)
        return c.deleteAtEnd();
    if (m.shift || m.option || !c.hasFocus())
        return false;
    const BlockTextController *text = c.focusedText();
    if (!text)
        return false;
    const TextSelection sel = text->value().selection;
    // With text selected the arrow is left alone, since crossing to another block needs a single
    // caret position.
    if (!sel.valid() || !sel.isCollapsed())
        return false;
    const qint64 caret = sel.base;
    const qint64 length = text->modelText().size();
    switch (key) {
    case Qt::Key_Left:
        // moveAcross() runs only at the very start; anywhere else the arrow stays an ordinary
        // caret move.
        return caret == 0 && c.moveAcross(false);
    case Qt::Key_Right:
        return caret == length && c.moveAcross(true);
    case Qt::Key_Up: {
        if (caret == 0)
            return c.moveAcross(false);
        // Whether a line lies above depends on wrapping, so the laid out field is asked. Without
        // one the key is not used.
        const TextBlockField *field = c.focusedId() ? m_fields->renderOf(*c.focusedId()) : nullptr;
        if (!field)
            return false;
        // In a block of 30 characters wrapped into 0 to 18 and 18 to 30, a caret at 10 is on the
        // first line, so Up crosses; at 25 the line starts at 18 and Up stays inside.
        if (field->lineRangeAt(caret).first > 0)
            return false;
        return c.moveAcross(false);
    }
    case Qt::Key_Down: {
        if (caret == length)
            return c.moveAcross(true);
        const TextBlockField *field = c.focusedId() ? m_fields->renderOf(*c.focusedId()) : nullptr;
        if (!field)
            return false;
        // The mirror case: in that same block a caret at 10 has its line end at 18, below 30, so
        // Down stays inside.
        if (field->lineRangeAt(caret).second < length)
            return false;
        return c.moveAcross(true);
    }
    default:
        return false;
    }
}

// Returns before the link is answered; the detached task finishes on its own. Without an ask
// function it does nothing, yet Ctrl+K still counts as used.
void NativeEditorKeys::editLink() {
    if (!m_askLink)
        return;
    QCoro::Task<> task = runEditLink(QPointer<NativeEditorController>(m_controller), m_askLink);
    detach(std::move(task));
}

} // namespace zidurez
