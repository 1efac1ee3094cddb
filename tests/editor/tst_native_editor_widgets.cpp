// The native editor on screen (offscreen): the lazy rows, reveal and tap-below, the text field
// with input methods, the keyboard layer, task boxes, pop-up menus, the clipboard and notices.

#include "native_editor_rig.h"

#include "app/editor/native/ui/editor_clipboard.h"
#include "app/editor/native/ui/editor_keys.h"
#include "app/editor/native/ui/editor_menus.h"
#include "app/editor/native/ui/editor_selection.h"
#include "app/editor/editor_session.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QStyleHints>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Numbered from 0, so in a document made of this list alone the block at index i reads Paragraph
// i.
Blocks paragraphs(Build &b, int n) {
    Blocks out;
    for (int i = 0; i < n; ++i)
        out << b.p(QStringLiteral("Paragraph %1").arg(i));
    return out;
}

// A drag with the left button held, as the field that took the press receives it.
void dragTo(QWidget *grabber, QWidget *over, QPointF at) {
    // The point is given in the widget under the pointer but delivered in the coordinates of the
    // widget that took the press, since Qt keeps sending moves there until the button is released.
    const QPointF global = over->mapToGlobal(at);
    // A move changes no button, hence NoButton, while the held left button is told by the set of
    // buttons; without it the move would not count as a drag.
    QMouseEvent move(QEvent::MouseMove, grabber->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(grabber, &move);
}

// A null commit, the default, leaves the event a pure composition; the test is for null, so an
// empty but non-null string would still be set as a commit.
void sendPreedit(QWidget *target, const QString &preedit, const QString &commit = {}) {
    QList<QInputMethodEvent::Attribute> attrs;
    // Places the composition's cursor after its last letter; a length of 0 instead of 1 would hide
    // it.
    attrs << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, preedit.size(), 1);
    QInputMethodEvent event(preedit, attrs);
    if (!commit.isNull())
        event.setCommitString(commit);
    QApplication::sendEvent(target, &event);
}

// Types through the window, which hands each key to its focus widget.
void typeThrough(QWindow *window, const QString &text) {
    // Works for Latin-1 text only, as any other character turns into 0 on this path; composed text
    // goes through sendPreedit.
    for (const QChar ch : text)
        QTest::keyClick(window, ch.toLatin1());
}

} // namespace

// Rigs are locals of the tests, so documents and windows do not mix. The clipboard and the cursor
// flash time belong to the whole process, and tests that rely on them set them first.
class TstNativeEditorWidgets : public QObject {
    Q_OBJECT
private slots:
    void insetsCentreTheTextColumn() {
        // Both widths leave a text column of 648: 1000 less twice 176 and 680 less twice 16. Wider
        // views get more margin, not longer lines.
        QCOMPARE(NativeEditorSliver::insetsFor(1000, nullptr), std::make_pair(176.0, 176.0));
        QCOMPARE(NativeEditorSliver::insetsFor(680, nullptr), std::make_pair(16.0, 16.0));
        EditorRig rig;
        rig.open({rig.b.p("hello")});
        TextBlockField *field = rig.field(rig.id(0));
        QVERIFY(field);
        // Checks the same numbers on a laid out field, which needs the rig's default width of
        // 1000.
        QCOMPARE(field->mapTo(&rig.sliver(), QPoint(0, 0)).x(), 176);
        QCOMPARE(field->width(), 1000 - 2 * 176);
    }

    void buildsOnlyRowsNearTheViewportAndRevealsFarOnes() {
        // The numbers fit a content of 3400 + 600 = 4000: row 50 of 100 lies near 2000, and 1800
        // leaves 200 of the view above it. Row 0 is held at 0.
        QCOMPARE(NativeEditorSliver::revealOffset(0, 3400, 600, 50, 100), 1800.0);
        QCOMPARE(NativeEditorSliver::revealOffset(0, 3400, 600, 0, 100), 0.0);
        EditorRig rig;
        Blocks blocks;
        // Each paragraph wraps over several lines, so the document is many views tall and most
        // rows have no reason to exist at the start.
        for (int i = 0; i < 100; ++i)
            blocks << rig.b.p(QStringLiteral("Paragraph %1 ").arg(i) + QString("long words ").repeated(25));
        rig.open(blocks);
        const int built = rig.sliver().builtRows().size();
        // Only loose bounds, because the number of rows that fit depends on the font's metrics.
        QVERIFY2(built > 5 && built < 100, qPrintable(QString::number(built)));
        rig.sliver().reveal(50);
        rig.settle();
        QVERIFY(rig.sliver().rowOf(rig.id(50)));
        // rowTop counts from the top of the content, so the scroll value is taken off to get the
        // place in the view. A row starting up to 200 above the edge is accepted.
        const double top = rig.sliver().rowTop(50) - rig.bar()->value();
        QVERIFY2(top > -200 && top < rig.editor->scrollView().viewport()->height(), qPrintable(QString::number(top)));
        rig.sliver().reveal(0);
        // Checked without settling first: revealing the first row has to scroll at once.
        QCOMPARE(rig.bar()->value(), 0);
        // A focus request for a block far away scrolls to it and binds its field with the caret.
        rig.focus(rig.id(90), 4);
        rig.settle();
        QVERIFY(rig.field(rig.id(90)));
        QCOMPARE(rig.focused(), rig.field(rig.id(90)));
        // The requested caret offset must survive the detour of scrolling and building the row
        // before its field can take it.
        QCOMPARE(rig.ctrl->focusedText()->modelSelection(), TextSelection::collapsed(4));
    }

    void focusedRowSurvivesScrollingAway() {
        EditorRig rig;
        rig.open(paragraphs(rig.b, 200));
        rig.focus(rig.id(1), 3);
        TextBlockField *field = rig.focused();
        QVERIFY(field);
        rig.bar()->setValue(rig.bar()->maximum());
        rig.settle();
        // Row 2 is the direct neighbour of the focused row and is gone, so row 1 is kept for its
        // focus and not for being near.
        QVERIFY(!rig.sliver().rowOf(rig.id(2)));
        // It must be the same field object and not one built again, since the focus and the caret
        // live in it.
        QCOMPARE(rig.sliver().rowOf(rig.id(1))->field(), field);
        QCOMPARE(rig.focused(), field);
        rig.type("X");
        // The caret stayed at 3 while the row was out of view, so the X lands between Par and
        // agraph.
        QCOMPARE(rig.ctrl->document().blocks().at(1)->plainText(), QStringLiteral("ParXagraph 1"));
    }

    void closingRightAfterScrollingPastATable() {
        // The table's row is dropped by the scroll and waits for its deferred deletion when the
        // editor goes: its cells' fields must leave the field registry while it still exists.
        EditorRig rig;
        // The table comes first so that scrolling to the end puts it well out of reach of the
        // view.
        Blocks blocks{rig.b.table({{{"x"}, {"y"}}})};
        blocks << paragraphs(rig.b, 200);
        rig.open(blocks);
        QVERIFY(rig.sliver().rowOf(rig.id(0)));
        rig.bar()->setValue(rig.bar()->maximum());
        // Run outside an event loop, processEvents handles no deferred deletions, so the table's
        // widgets still exist when the editor is deleted below.
        QCoreApplication::processEvents();
        QVERIFY(!rig.sliver().rowOf(rig.id(0)));
        delete rig.editor;
        // Cleared so that nothing in the rig uses the deleted editor afterwards.
        rig.editor = nullptr;
        // The document belongs to the controller and outlives the editor that showed it.
        QVERIFY(!rig.ctrl->document().blocks().isEmpty());
    }

    void tapBelowTheLastRow() {
        EditorRig rig;
        rig.open({rig.b.p("a"), rig.b.table({{{"x"}, {"y"}}})});
        rig.editor->tapBelow();
        rig.settle();
        // A table offers no place for a caret after it, so the tap adds an empty paragraph and
        // puts the focus there: two blocks become three.
        QCOMPARE(rig.ctrl->document().blocks().size(), 3);
        QCOMPARE(rig.ctrl->document().blocks().last()->type(), BlockType::paragraph);
        QCOMPARE(rig.ctrl->focusedId(), std::optional<qint64>(rig.id(2)));
        QCOMPARE(rig.focused(), rig.field(rig.id(2)));

        EditorRig text;
        text.open({text.b.p("a"), text.b.p("bc")});
        // Clicks the strip below the rows this time, which has to lead to the same behaviour as
        // calling tapBelow directly.
        QTest::mouseClick(text.editor->findChild<QWidget *>("native-editor-below"), Qt::LeftButton);
        text.settle();
        // The last block is text already, so nothing is added and the caret goes to its end,
        // offset 2 in bc.
        QCOMPARE(text.ctrl->document().blocks().size(), 2);
        QCOMPARE(text.ctrl->focusedText()->modelSelection(), TextSelection::collapsed(2));

        EditorRig readOnly;
        readOnly.open({readOnly.b.table({{{"x"}}})}, false);
        readOnly.editor->tapBelow();
        // The same table at the end, but a read-only document must not grow by a tap.
        QCOMPARE(readOnly.ctrl->document().blocks().size(), 1);
    }

    void placeholderOnlyInASoleEmptyParagraph() {
        NativeEditorOptions options;
        options.placeholder = QStringLiteral("Write here");
        EditorRig rig;
        rig.open({rig.b.p()}, true, options);
        TextBlockField *field = rig.field(rig.id(0));
        // The placeholder belongs to an empty document, not to an empty line: with two empty
        // paragraphs, as below, neither shows it.
        QVERIFY(field->showsPlaceholder());
        rig.focus(rig.id(0), 0);
        rig.type("x");
        QVERIFY(!field->showsPlaceholder());

        EditorRig two;
        two.open({two.b.p(), two.b.p()}, true, options);
        QVERIFY(!two.field(two.id(0))->showsPlaceholder());
        QVERIFY(!two.field(two.id(1))->showsPlaceholder());
    }

    // While composing, the text passes through the document at each step, so the input rules have
    // to be held back and the steps joined for undo.
    void composingFiresNoInputRuleAndUndoesInOneStep() {
        EditorRig rig;
        rig.open({rig.b.p()});
        rig.focus(rig.id(0), 0);
        TextBlockField *field = rig.focused();
        QVERIFY(field);
        // Typed as keys at the start of a paragraph this would turn it into a bulleted list.
        sendPreedit(field, "- ");
        rig.settle();
        QCOMPARE(rig.shape(), R"(paragraph["- "])"); // no bulleted list while composing
        // A new preedit replaces the one before it instead of being added, so the composing range
        // is 0 to 2 and not 0 to 4.
        sendPreedit(field, "ni");
        rig.settle();
        QCOMPARE(rig.ctrl->focusedText()->value().composing, (TextRange{0, 2}));
        // An empty preedit with a commit ends the composition and leaves only the committed
        // character.
        sendPreedit(field, QString(), QString::fromUtf8("你"));
        rig.settle();
        QCOMPARE(rig.shape(), QString::fromUtf8(R"(paragraph["你"])"));
        QVERIFY(!rig.ctrl->focusedText()->value().composing.valid());
        // The engine took the text as it was given, so the input method's own state still fits and
        // must not be disturbed.
        QCOMPARE(field->inputMethodResets(), 0);
        rig.ctrl->undo();
        rig.settle();
        QCOMPARE(rig.shape(), R"(paragraph[])");
        // One undo goes from the committed character straight to the empty paragraph; none of the
        // preedits may have left a step of its own.
        QVERIFY(!rig.ctrl->canUndo());
    }

    void engineRewriteResetsTheInputMethod() {
        EditorRig rig;
        rig.open({rig.b.code("x")});
        rig.focus(rig.id(0), 1);
        TextBlockField *field = rig.focused();
        QVERIFY(field);
        // A code block takes no object characters: the engine hands back other text than composed.
        sendPreedit(field, QString(QChar(0xFFFC)) + "a");
        rig.settle();
        // The object character was dropped and the a kept, so the document no longer holds what
        // the input method believes it committed.
        QCOMPARE(rig.ctrl->document().blocks().first()->plainText(), QStringLiteral("xa"));
        // That mismatch is the reason for exactly one reset, which makes the input method start
        // again from the real text.
        QCOMPARE(field->inputMethodResets(), 1);
        // Leaving the field keeps the composed text as typed.
        sendPreedit(field, "b");
        rig.settle();
        field->clearFocus();
        rig.settle();
        // Losing the focus ends the composition: the b is no longer marked as composing but stays
        // in the text.
        QVERIFY(!rig.ctrl->textById(rig.id(0))->value().composing.valid());
        QCOMPARE(rig.ctrl->document().blocks().first()->plainText(), QStringLiteral("xab"));
    }

    // A key meets the open menu first, then a block selection, then the commands. The answer of
    // offer tells whether this layer took the key or leaves it to the field.
    void keysRunInTheirDecisionOrder() {
        EditorRig rig;
        rig.open({rig.b.p("one"), rig.b.ul({rig.b.li("a"), rig.b.li("b")}), rig.b.p("three")});
        // The item count below is asked for in English, so the menu has to be built in the same
        // language.
        NativeEditorShared::of(rig.ui.root.get()).english = true;
        // Slash menu: the arrows wrap, Enter picks.
        rig.focus(rig.id(0), 3);
        rig.type(" /");
        QVERIFY(rig.ctrl->menu().value());
        const int n = slashItems(QString(), true).size();
        QVERIFY(rig.offer(Qt::Key_Up));
        // Up from the first entry wraps to the last, and Down from there returns to 0. The count
        // comes from slashItems, so new entries do not break this.
        QCOMPARE(rig.ctrl->menu().value()->index, n - 1);
        QVERIFY(rig.offer(Qt::Key_Down));
        QCOMPARE(rig.ctrl->menu().value()->index, 0);
        QVERIFY(rig.offer(Qt::Key_Escape));
        QVERIFY(!rig.ctrl->menu().value());
        // With no matching item Enter closes the menu and then splits the block.
        rig.type(" /zzz");
        QVERIFY(rig.ctrl->menu().value());
        QVERIFY(rig.offer(Qt::Key_Return));
        QVERIFY(!rig.ctrl->menu().value());
        QCOMPARE(rig.ctrl->document().blocks().size(), 4);
        // Takes back the split, so that the list is at index 1 and the last paragraph at index 2
        // again for the steps below.
        rig.ctrl->undo();
        rig.settle();

        // Block selection: Ctrl+C copies the blocks; a plain letter clears it and goes on.
        rig.ctrl->selectBlocks(0, 0);
        QVERIFY(rig.offer(Qt::Key_C, Qt::ControlModifier, "c"));
        QCOMPARE(QGuiApplication::clipboard()->text(), rig.ctrl->document().blocks().first()->plainText());
        // Copying leaves the block selection in place.
        QVERIFY(rig.ctrl->blockSelection().value());
        // The selection is cleared but the key is not used up, so the letter still goes to the
        // field.
        QVERIFY(!rig.offer(Qt::Key_B, Qt::NoModifier, "b"));
        QVERIFY(!rig.ctrl->blockSelection().value());

        // Commands by chord; digits by physical key, so Shift does not change them.
        rig.focus(rig.id(2), 0);
        QVERIFY(rig.offer(Qt::Key_1, Qt::ControlModifier | Qt::AltModifier, "1"));
        QCOMPARE(rig.ctrl->document().blocks().at(2)->type(), BlockType::heading);
        // On a US layout Shift turns the 7 key into an ampersand, which is what arrives as the
        // key; the command must still be found.
        QVERIFY(rig.offer(Qt::Key_Ampersand, Qt::ControlModifier | Qt::ShiftModifier, "&"));
        QCOMPARE(rig.ctrl->document().blocks().at(2)->type(), BlockType::orderedList);
        QVERIFY(!rig.offer(Qt::Key_4, Qt::ControlModifier | Qt::AltModifier, "4"));
        QVERIFY(!rig.offer(Qt::Key_Y, Qt::ControlModifier, "y"));
        QKeyEvent altFour(QEvent::ShortcutOverride, Qt::Key_4, Qt::ControlModifier | Qt::AltModifier, "4");
        // Qt sends ShortcutOverride before it tries application shortcuts. Only chords the editor
        // really uses may be claimed there, or other shortcuts would stop working.
        QVERIFY(!rig.sliver().keys().binds(&altFour));
        QKeyEvent bold(QEvent::ShortcutOverride, Qt::Key_B, Qt::ControlModifier, "b");
        QVERIFY(rig.sliver().keys().binds(&bold));

        // Tab indents the list item (through the field, not the focus chain).
        const qint64 second = rig.ctrl->document().blocks().at(1)->children().at(1)->children().first()->id();
        rig.focus(second, 0);
        // Goes through the real key path, where an unhandled Tab would move the focus to another
        // widget.
        rig.press(Qt::Key_Tab);
        QCOMPARE(rig.focused(), rig.field(second));
        // The second item now sits below the first, so the list itself has a single child left.
        QCOMPARE(rig.ctrl->document().blocks().at(1)->children().size(), 1);
    }

    void enterSubmitsOnlyInATopParagraph() {
        EditorRig rig;
        rig.open({rig.b.p("note"), rig.b.ul({rig.b.li("item")})});
        int submitted = 0;
        // Returning true tells the editor that Enter has been dealt with, so the block count below
        // stays 2.
        rig.ctrl->onSubmit = [&submitted] {
            ++submitted;
            return true;
        };
        rig.focus(rig.id(0), 4);
        QVERIFY(rig.offer(Qt::Key_Return));
        QCOMPARE(submitted, 1);
        QCOMPARE(rig.ctrl->document().blocks().size(), 2);
        QVERIFY(rig.offer(Qt::Key_Return, Qt::ShiftModifier));
        // Enter with Shift is used by the editor itself and must not submit.
        QCOMPARE(submitted, 1);
        const qint64 item = rig.ctrl->document().blocks().at(1)->children().first()->children().first()->id();
        rig.focus(item, 4);
        QVERIFY(rig.offer(Qt::Key_Return));
        QCOMPARE(submitted, 1);
        // Inside a list Enter splits the item, even at the top level of the document, and the
        // submit hook is not asked.
        QCOMPARE(rig.ctrl->document().blocks().at(1)->children().size(), 2);
    }

    void arrowDownLeavesOnlyFromTheLastLine() {
        // A narrow window, so that the sixty words wrap and there are inner lines to move through.
        EditorRig rig(QSize(400, 600));
        const QString longText = QString("word ").repeated(60).trimmed();
        rig.open({rig.b.p(longText), rig.b.p("next")});
        TextBlockField *field = rig.field(rig.id(0));
        QVERIFY(field->lineCount() > 2);
        rig.focus(rig.id(0), 2);
        QVERIFY(!rig.offer(Qt::Key_Down)); // an inner line: the field moves the caret itself
        rig.press(Qt::Key_Down);
        QCOMPARE(rig.ctrl->focusedId(), std::optional<qint64>(rig.id(0)));
        // Two characters before the end the caret is on the last line, where the same key leaves
        // the block.
        rig.focus(rig.id(0), longText.size() - 2);
        QVERIFY(rig.offer(Qt::Key_Down));
        QCOMPARE(rig.ctrl->focusedId(), std::optional<qint64>(rig.id(1)));
        rig.focus(rig.id(1), 1);
        QVERIFY(!rig.offer(Qt::Key_Down)); // the last text block: nowhere further
    }

    void taskBoxAdvancesAndOffersTheStates() {
        EditorRig rig;
        rig.open({rig.b.tl({rig.b.ti("task")})});
        const qint64 item = rig.ctrl->document().blocks().first()->children().first()->id();
        // State and box are asked for anew each time, so the checks follow the document as it is
        // after the last change and not an older block or widget.
        auto state = [&] { return rig.ctrl->document().blocks().first()->children().first()->taskState(); };
        auto box = [&] {
            return rig.editor->findChild<TaskStateControl *>(QStringLiteral("task-control-%1").arg(item));
        };
        QVERIFY(box());
        // A screen reader hears a checkable button named by the state, checked once completed.
        QAccessibleInterface *said = QAccessible::queryAccessibleInterface(box());
        QVERIFY(said);
        QCOMPARE(said->role(), QAccessible::Button);
        QVERIFY(said->state().checkable && !said->state().checked);
        // The test does not set a language, so the name is accepted in English and in Spanish.
        QVERIFY(said->text(QAccessible::Name) == QLatin1String("Pending") || said->text(QAccessible::Name) == QLatin1String("Pendiente"));
        // The third click finds a completed task and leaves it so: clicking only goes forward and
        // does not wrap round to pending.
        for (const char *expected : {"in_progress", "completed", "completed"}) {
            QTest::mouseClick(box(), Qt::LeftButton, {}, QPoint(9, 11));
            rig.settle();
            QCOMPARE(state(), QString::fromLatin1(expected));
        }
        said = QAccessible::queryAccessibleInterface(box());
        QVERIFY(said->state().checked);
        QVERIFY(said->text(QAccessible::Name) == QLatin1String("Completed") || said->text(QAccessible::Name) == QLatin1String("Completado"));
        box()->openMenu();
        auto *menu = NativeEditorShared::of(rig.ui.root.get()).openMenu.data();
        QVERIFY(menu);
        QCOMPARE(menu->items().size(), 4);
        // The menu marks the current state; the entry at index 2 is the completed one.
        QVERIFY(menu->items().at(2).selected);
        // The menu reaches every state directly, including going back, which a click on the box
        // does not do.
        QVERIFY(menu->pick("task-pending"));
        rig.settle();
        QCOMPARE(state(), QStringLiteral("pending"));
        said = QAccessible::queryAccessibleInterface(box());
        QVERIFY(said->actionInterface());
        // A screen reader's press has to do the same as a click: one step on from pending.
        said->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        rig.settle();
        QCOMPARE(state(), QStringLiteral("in_progress"));

        EditorRig readOnly;
        readOnly.open({readOnly.b.tl({readOnly.b.ti("task")})}, false);
        auto *roBox = readOnly.editor->findChild<TaskStateControl *>();
        QTest::mouseClick(roBox, Qt::LeftButton, {}, QPoint(9, 11));
        QAccessibleInterface *roSaid = QAccessible::queryAccessibleInterface(roBox);
        QVERIFY(roSaid->actionInterface());
        QVERIFY(roSaid->actionInterface()->actionNames().isEmpty());
        // Called although no action is offered, as an assistive tool might still do; neither this
        // nor the click nor openMenu may change a read-only task.
        roSaid->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        roBox->openMenu();
        readOnly.settle();
        QCOMPARE(readOnly.ctrl->document().blocks().first()->children().first()->taskState(), QStringLiteral("pending"));
        QVERIFY(!NativeEditorShared::of(readOnly.ui.root.get()).openMenu);
    }

    // The drag handle's grip is a button a screen reader names "Move block" and presses to open the
    // block menu; with the grip focused, Enter opens the menu and Ctrl+Shift+Down/Up step the block,
    // the focus following its grip to the block's new place.
    void handleGripIsAButtonThatMovesItsBlock() {
        EditorRig rig;
        rig.open({rig.b.p("one"), rig.b.p("two"), rig.b.p("three")});
        const qint64 one = rig.id(0), two = rig.id(1), three = rig.id(2);
        // Reads the ids in document order, so a move is seen as a change of places and not as new
        // blocks.
        const auto order = [&] {
            QList<qint64> ids;
            for (const BlockPtr &block : rig.ctrl->document().blocks()) ids << block->id();
            return ids;
        };
        // The handle belongs to the block with the caret, so the focus has to be set before its
        // grip can be found visible.
        rig.focus(one, 0);
        // The grip's name carries the block's id and not its position, which is how it can be
        // recognised after a move.
        const QString name = QStringLiteral("native-block-handle-%1").arg(one);
        QPointer<QAbstractButton> grip = rig.editor->findChild<QAbstractButton *>(name);
        QVERIFY(grip && grip->isVisible());
        QAccessibleInterface *said = QAccessible::queryAccessibleInterface(grip);
        QVERIFY(said);
        QCOMPARE(said->role(), QAccessible::Button);
        QVERIFY(said->text(QAccessible::Name) == QLatin1String("Move block") || said->text(QAccessible::Name) == QStringLiteral("Mover bloque"));

        // A screen reader's press opens the unit's block menu.
        QVERIFY(said->actionInterface());
        said->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QPointer<PopMenu> menu;
        // The press may open the menu only after more events have run, so the assignment is
        // repeated until it gives a menu.
        QTRY_VERIFY((menu = NativeEditorShared::of(rig.ui.root.get()).openMenu.data()));
        QCOMPARE(rig.sliver().hub().menuUnit.value(), std::optional<qint64>(one));
        // An open menu would take the keys that are meant for the grip next.
        menu->close();
        rig.settle();

        grip->setFocus(Qt::TabFocusReason);
        rig.settle();
        QVERIFY(grip->hasFocus());
        rig.press(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(order(), (QList<qint64>{two, one, three}));
        rig.press(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(order(), (QList<qint64>{two, three, one}));
        // Looked up again through the application, because after a move the focus may be on
        // another widget with the same name.
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused && focused->objectName() == name && focused->isVisible());
        // At the end nothing moves; Up comes back.
        rig.press(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(order(), (QList<qint64>{two, three, one}));
        // The step past the end was a plain no-op, so a single Up moves the block back by one
        // place.
        rig.press(Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(order(), (QList<qint64>{two, one, three}));
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), name);

        rig.press(Qt::Key_Return);
        QVERIFY(NativeEditorShared::of(rig.ui.root.get()).openMenu);
        QCOMPARE(rig.sliver().hub().menuUnit.value(), std::optional<qint64>(one));
    }

    void bulletsByDepth() {
        QCOMPARE(listBullet(0), QString::fromUtf8("•"));
        QCOMPARE(listBullet(1), QString::fromUtf8("◦"));
        QCOMPARE(listBullet(2), QString::fromUtf8("▪"));
        // Three signs take turns by depth, so depth 3 begins again with the sign of depth 0.
        QCOMPARE(listBullet(3), QString::fromUtf8("•"));
    }

    void secondPopMenuClosesTheFirstOnce() {
        EditorRig rig;
        rig.open({rig.b.p("x")});
        QWidget *context = rig.field(rig.id(0));
        int firstClosed = 0;
        int secondClosed = 0;
        // The second item has no action, which is what makes it disabled.
        QList<PopItem> items{{"a", 0, "A", [] {}}, {"b", 0, "B"}};
        QPointer<PopMenu> first = PopMenu::show(context, QRectF(100, 100, 10, 10), items, {}, [&] { ++firstClosed; });
        // pick reports false and the menu stays open, so a slip on a disabled row costs nothing.
        QVERIFY(!first->pick("b")); // disabled: nothing, the menu stays
        QVERIFY(!first->isClosed());
        QPointer<PopMenu> second = PopMenu::show(context, QRectF(100, 100, 10, 10), items, {}, [&] { ++secondClosed; });
        // Opening a second menu closes the first by itself, and its closing callback has run by
        // then.
        QCOMPARE(firstClosed, 1);
        QVERIFY(first->isClosed());
        // Closing a closed menu must not call back again, since the owner may have moved on to the
        // next menu.
        first->close();
        QCOMPARE(firstClosed, 1);
        PopMenu::closeAll(context);
        QCOMPARE(secondClosed, 1);
        // Closed menus are deleted later and not at once, so the pointers are null only after
        // events have been handled.
        rig.settle();
        QVERIFY(!first && !second);
    }

    void clipboardKeepsRichTextForTheSameText() {
        EditorRig rig;
        const Marks bold{Mark(MarkType::bold)};
        rig.open({rig.b.p({rig.b.t("Hello ", bold), rig.b.t("world", {Mark::link("https://x.y")})}), rig.b.p("target")});
        rig.focus(rig.id(0), 0);
        // Hello with its blank takes 6 characters and world 5, so 0 to 11 is the whole paragraph,
        // both marks included.
        rig.ctrl->focusedText()->setModelSelection({0, 11});
        QVERIFY(copySelection(*rig.ctrl, rig.editor, false));
        // The system clipboard is checked for the plain text alone; the marks have to come back
        // through the paste below.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Hello world"));
        rig.focus(rig.id(1), 6);
        pasteFromClipboard(*rig.ctrl, rig.editor);
        rig.settle();
        // Joins all blocks after the first, because a paste may add blocks as well as change the
        // target paragraph.
        auto target = [&] {
            QString text;
            for (int i = 1; i < rig.ctrl->document().blocks().size(); ++i)
                text += rig.ctrl->document().blocks().at(i)->debugText();
            return text;
        };
        QVERIFY2(target().contains("bold") && target().contains("https://x.y"), qPrintable(target()));
        rig.ctrl->undo();
        rig.settle();
        // Text changed elsewhere is no longer the copy: it is read as markdown.
        QGuiApplication::clipboard()->setText(QStringLiteral("Hello worlD"));
        // Only the case of one letter differs from the copied text, and that is enough: the
        // remembered blocks are used for an exact match alone.
        rig.focus(rig.id(1), 6);
        pasteFromClipboard(*rig.ctrl, rig.editor);
        rig.settle();
        QVERIFY2(target().contains("Hello worlD") && !target().contains("bold"), qPrintable(target()));
        // A collapsed caret copies nothing and hands the key on.
        rig.ctrl->focusedText()->setModelSelection(TextSelection::collapsed(1));
        QVERIFY(!copySelection(*rig.ctrl, rig.editor, false));
    }

    void cutInAReadOnlyEditorOnlyCopies() {
        EditorRig rig;
        rig.open({rig.b.p("keep me")}, false);
        rig.focus(rig.id(0), 0);
        rig.ctrl->focusedText()->setModelSelection({0, 4});
        // The last argument asks for a cut. The key counts as handled although nothing is removed,
        // or it would go on to the field.
        QVERIFY(copySelection(*rig.ctrl, rig.editor, true));
        rig.settle();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("keep"));
        QCOMPARE(rig.shape(), R"(paragraph["keep me"])");
    }

    // Every block selected with the caret's row among them: the keys that drop or rewrite the rows
    // take the focused field away while the editor is still matching its rows.
    void keysOnEveryBlockSelected_data() {
        // Each row gives the key with its modifiers, the document expected afterwards and the
        // clipboard text, which is empty where nothing may be copied.
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("mods");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("clipboard");
        const QString empty = QStringLiteral("paragraph[]");
        const QString typed = QStringLiteral("one\ntwo more");
        const QString struck = R"(paragraph["one"[strike]], paragraph["two more"[strike]])";
        const QString kept = R"(paragraph["one"], paragraph["two more"])";
        QTest::newRow("cut") << int(Qt::Key_X) << Qt::KeyboardModifiers(Qt::ControlModifier) << empty << typed;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << Qt::KeyboardModifiers() << empty << QString();
        QTest::newRow("delete") << int(Qt::Key_Delete) << Qt::KeyboardModifiers() << empty << QString();
        // With Shift the X chord strikes the text through; taking it for the plain cut would empty
        // the document.
        QTest::newRow("strike") << int(Qt::Key_X) << (Qt::ControlModifier | Qt::ShiftModifier) << struck << QString();
        QTest::newRow("shift copy is no copy")
            << int(Qt::Key_C) << (Qt::ControlModifier | Qt::ShiftModifier) << kept << QString();
    }
    void keysOnEveryBlockSelected() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, mods);
        QFETCH(QString, shape);
        QFETCH(QString, clipboard);
        // The clipboard outlives a data row, so without this the text from the cut would fail the
        // rows that expect it to be empty.
        QGuiApplication::clipboard()->setText(QString());
        EditorRig rig;
        rig.open({rig.b.p("one"), rig.b.p("two")});
        rig.focus(rig.id(1), 3);
        // Keys enter at the window and are handed to whichever widget has the focus, so the test
        // notices when a key leaves no widget focused.
        QWindow *window = rig.ui.root->windowHandle();
        typeThrough(window, " more");
        // Pressed twice to get from the text of one block to the selection of every block, which
        // is checked below before the key under test.
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        rig.settle();
        QVERIFY((rig.ctrl->blockSelection().value() == BlockRange{0, 1}));
        QTest::keyClick(window, Qt::Key(key), mods);
        rig.settle();
        QCOMPARE(rig.shape(), shape);
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
        // The editor is still there to type into.
        QVERIFY(rig.focused());
        // After cut or delete the old field is gone, so typing works only if the empty paragraph
        // left behind has taken the focus.
        typeThrough(window, "z");
        rig.settle();
        QVERIFY2(rig.shape().contains('z'), qPrintable(rig.shape()));
    }

    void readOnlyTextSelectsAcrossBlocks() {
        EditorRig rig;
        Build &b = rig.b;
        // Title, paragraph with a mention, rule and last line are the rows 0 to 3; the rule is
        // there as a row without text.
        rig.open({b.h(2, "Title"), b.p({b.t("Ask "), b.mention("Ana"), b.t(" today")}), b.rule(), b.p("last line")},
                 false);
        EditorSelectionArea *area = rig.sliver().selectionArea();
        QVERIFY(area);
        TextBlockField *title = rig.field(rig.id(0));
        TextBlockField *last = rig.field(rig.id(3));
        // Pressing at offset 2 leaves out the letters Ti, which is why each selection below begins
        // with tle.
        QTest::mousePress(title, Qt::LeftButton, {}, title->caretRect(2).center().toPoint());
        // Dragging over the rule keeps the end of the text before it; over text it follows the pointer.
        dragTo(title, rig.sliver().rowOf(rig.id(2)), QPointF(400, 2));
        // The pointer is over the rule, so the end stays after today and no line is added for the
        // rule.
        QCOMPARE(area->selectedText(), QStringLiteral("tle\nAsk Ana today"));
        dragTo(title, last, last->caretRect(4).center());
        QTest::mouseRelease(title, Qt::LeftButton, {}, title->caretRect(2).center().toPoint());
        QCOMPARE(area->selectedText(), QStringLiteral("tle\nAsk Ana today\nlast"));
        // Ranges count model positions: 4 for Ask with its blank, 1 for the mention and 6 for the
        // rest make 11, although the copied text spells out the three letters of Ana.
        QCOMPARE(area->rangeIn(rig.id(1)), std::make_optional(std::make_pair(qint64(0), qint64(11))));
        QCOMPARE(area->rangeIn(rig.id(3)), std::make_optional(std::make_pair(qint64(0), qint64(4))));
        // The picture is for looking at by eye; no check depends on it.
        rig.ui.root->grab().save(QDir::temp().filePath("native-editor-selection.png"));
        // Backwards gives the same text; Ctrl+C puts it on the clipboard as plain text.
        area->select({rig.id(3), 4}, {rig.id(0), 2});
        QCOMPARE(area->selectedText(), QStringLiteral("tle\nAsk Ana today\nlast"));
        QTest::keyClick(title, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("tle\nAsk Ana today\nlast"));
        QTest::keyClick(title, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(area->selectedText(), QStringLiteral("Title\nAsk Ana today\nlast line"));

        // An editable editor, or one with a tap callback, has no selection across blocks.
        EditorRig editable;
        // Here the fields handle selection themselves, so no area may exist beside them.
        editable.open({editable.b.p("x")});
        QVERIFY(!editable.sliver().selectionArea());
        NativeEditorOptions tap;
        // The callback does nothing; that it is set is enough to switch off selecting, as a tap
        // already has a meaning then.
        tap.onTapText = [](const QList<int> &, qint64) {};
        EditorRig tapped;
        tapped.open({tapped.b.p("x")}, false, tap);
        QVERIFY(!tapped.sliver().selectionArea());
    }

    void caretBlinksWithTheFlashTimeWhileFocused() {
        QStyleHints *hints = QGuiApplication::styleHints();
        // The flash time is a setting of the whole application, so it is kept here and put back at
        // the end for the tests that follow.
        const int before = hints->cursorFlashTime();
        // The value covers a full cycle, so the caret is shown for 500 ms and hidden for the next
        // 500.
        hints->setCursorFlashTime(1000);
        EditorRig rig;
        rig.open({rig.b.p("blink"), rig.b.p("other")});
        rig.focus(rig.id(0), 2);
        TextBlockField *field = rig.focused();
        QVERIFY(field);
        QVERIFY(field->caretShown());
        rig.ui.advanceMs(500);
        QVERIFY(!field->caretShown());
        rig.ui.advanceMs(500);
        QVERIFY(field->caretShown());
        // Brings the caret into its hidden phase, so that the typing that follows has to make it
        // visible again.
        rig.ui.advanceMs(500);
        rig.type("x"); // typing shows the caret and starts the cycle again
        QVERIFY(field->caretShown());
        rig.ui.advanceMs(400);
        QVERIFY(field->caretShown());
        // 400 and 100 ms make up half a cycle counted from the keystroke; counted from the focus
        // the phases would fall elsewhere.
        rig.ui.advanceMs(100);
        QVERIFY(!field->caretShown());
        // Without the focus it stays in its visible phase and no longer blinks.
        rig.focus(rig.id(1), 0);
        // The field lost the focus in its hidden phase and must not stay that way, so leaving it
        // shows the caret again.
        QVERIFY(field->caretShown());
        rig.ui.advanceMs(500);
        QVERIFY(field->caretShown());
        // A flash time of zero is a steady caret.
        hints->setCursorFlashTime(0);
        // The focus comes back after the flash time was changed, so the field starts with the new
        // value.
        rig.focus(rig.id(0), 0);
        rig.ui.advanceMs(1500);
        QVERIFY(field->caretShown());
        hints->setCursorFlashTime(before);
    }

    void typingKeepsRoomBelowTheCaret() {
        EditorRig rig;
        rig.open(paragraphs(rig.b, 120));
        rig.focus(rig.id(40), 3);
        TextBlockField *field = rig.focused();
        QWidget *viewport = rig.editor->scrollView().viewport();
        // Scroll so that the caret's line sits just above the bottom edge.
        const auto caretBottom = [&] { return field->mapTo(viewport, field->caretRect(3).bottomLeft()).y(); };
        // Scrolls by the distance that puts the caret's bottom 10 above the lower edge of the
        // view.
        rig.bar()->setValue(rig.bar()->value() + static_cast<int>(caretBottom()) - viewport->height() + 10);
        rig.settle();
        // Makes sure the start is really inside the margin of 96; otherwise typing would have
        // nothing to correct.
        QVERIFY(caretBottom() > viewport->height() - 96);
        rig.type("x");
        // Measured at offset 3, the caret's place before the x, which is on the same line; the
        // extra 1 allows for rounding.
        QVERIFY2(caretBottom() <= viewport->height() - 96 + 1, qPrintable(QString::number(caretBottom())));
        // A caret above the top edge is brought back with 20 of room.
        const double lineTop = field->mapTo(viewport, field->caretRect(4).topLeft()).y();
        rig.bar()->setValue(rig.bar()->value() + static_cast<int>(lineTop) + 300);
        rig.settle();
        rig.type("y");
        const double top = field->mapTo(viewport, field->caretRect(5).topLeft()).y();
        // The room at the top is 20, with 1 either way for rounding to whole scroll steps.
        QVERIFY2(top >= 19 && top <= 21, qPrintable(QString::number(top)));
    }

    void rowsMovedByAnEditShowAsIfPaintedAgain() {
        // Rows below an edit that changes heights are shifted on screen rather than painted again:
        // what the window shows must stay what a fresh paint gives.
        EditorRig rig;
        Blocks blocks{rig.b.p("Top"), rig.b.p("Edited here")};
        // Six rounds of list, quote, table and paragraph put rows of different kinds and heights
        // below the edited one.
        for (int i = 0; i < 6; ++i)
            blocks << rig.b.ul({rig.b.li(QStringLiteral("item %1").arg(i))}) << rig.b.quote({rig.b.p("quoted")})
                   << rig.b.table({{{"a"}, {"b"}}}) << rig.b.p(QStringLiteral("Paragraph %1").arg(i));
        rig.open(blocks);
        rig.focus(rig.id(1), 6);
        // Returns an empty string when the pictures agree and the step's name when not, so a
        // failed comparison says which edit caused it.
        const auto matches = [&rig](const char *step) {
            rig.settle();
            QWidget *window = rig.ui.root.get();
            // grabWindow reads what the window shows now, while grab on the widget paints
            // everything anew. Both are brought to one format, so only pixels can differ.
            const QImage shown = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
            const QImage fresh = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
            if (shown != fresh) {
                shown.save(QDir::temp().filePath(QStringLiteral("moved-rows-shown.png")));
                fresh.save(QDir::temp().filePath(QStringLiteral("moved-rows-fresh.png")));
            }
            return shown == fresh ? QString() : QString::fromLatin1(step);
        };
        QCOMPARE(matches("opened"), QString());
        // With the caret after Edited, Enter splits the paragraph and pushes the rows down; the
        // Backspace after it joins the parts and pulls them up.
        rig.press(Qt::Key_Return);
        QCOMPARE(matches("enter"), QString());
        rig.press(Qt::Key_Backspace);
        QCOMPARE(matches("join"), QString());
        // Eight times fifteen characters make the paragraph wrap, so the height changes within one
        // row instead of by a new one.
        rig.type(QString(" and more words").repeated(8));
        QCOMPARE(matches("wrapping"), QString());
        // Takes off 40 of the 120 added characters, one key at a time, so that lines can go away
        // again.
        for (int i = 0; i < 40; ++i)
            rig.press(Qt::Key_Backspace);
        QCOMPARE(matches("unwrapping"), QString());
        // Repeats the split with the page scrolled, where a shift reckoned from the top of the
        // content would miss.
        rig.bar()->setValue(rig.bar()->value() + 120);
        rig.press(Qt::Key_Return);
        QCOMPARE(matches("enter scrolled"), QString());
    }

    void popMenuFadesInAndRowsFadeTheirFill() {
        EditorRig rig;
        rig.open({rig.b.p("x")});
        QWidget *context = rig.field(rig.id(0));
        QList<PopItem> items{{"a", 0, "A", [] {}}, {"b", 0, "B", [] {}}};
        QPointer<PopMenu> menu = PopMenu::show(context, QRectF(100, 100, 10, 10), items);
        // The fade starts from nothing and is moved on only by the test clock, so the value is
        // exactly 0 here.
        QCOMPARE(menu->appearance(), 0.0);
        rig.ui.advanceMs(64);
        // Half way only a range is asked for, which leaves the curve of the fade open.
        QVERIFY2(menu->appearance() > 0.3 && menu->appearance() < 1, qPrintable(QString::number(menu->appearance())));
        rig.ui.advanceMs(100);
        QCOMPARE(menu->appearance(), 1.0);
        const ZidurezPalette &pal = rig.ui.env.palette();
        QCOMPARE(menu->itemFill(0).alpha(), 0);
        // A height of 21 lies well inside the first row, away from its edges.
        const QPointF row(40, 4 + 17);
        QMouseEvent move(QEvent::MouseMove, row, menu->mapToGlobal(row), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(menu, &move);
        rig.ui.advanceMs(32);
        // Shortly after the pointer arrives the fill is on its way: no longer clear, not yet the
        // full hover colour.
        QVERIFY(menu->itemFill(0).alpha() > 0 && menu->itemFill(0).alpha() < pal.hover.alpha());
        rig.ui.advanceMs(80);
        QCOMPARE(menu->itemFill(0), pal.hover);
        menu->close();
        // Reduced motion shows the menu whole at once.
        rig.ui.env.setReducedMotion(true);
        QPointer<PopMenu> still = PopMenu::show(context, QRectF(100, 100, 10, 10), items);
        // The same check right after showing gave 0 above; with reduced motion no time has to
        // pass.
        QCOMPARE(still->appearance(), 1.0);
        still->close();
        rig.ui.env.setReducedMotion(false);
    }

    void copyMemoryEndsWithTheAccountSession() {
        EditorRig rig;
        rig.open({rig.b.p("x")});
        // The memory of the last copy sits in the shared state and not in a session, so it can
        // serve the next document.
        NativeEditorShared &shared = NativeEditorShared::of(rig.editor);
        const Blocks copied{rig.b.p("copied")};
        bool current = true;
        // current is captured by reference, so a session can be built while it is true and find it
        // false when it is disposed.
        const auto session = [&] {
            EditorSession::Callbacks callbacks;
            callbacks.isCurrent = [&current](qint64) { return current; };
            auto made = std::make_unique<EditorSession>(QStringLiteral("doc"), 1, 0, QString(), std::move(callbacks));
            made->attachNativeEditor(rig.editor);
            return made;
        };
        shared.remember(copied, QStringLiteral("copied"));
        // Closing a document while signed in keeps the copy for the next document.
        session()->dispose();
        // The session was disposed while still current, so the remembered blocks have to be there.
        QVERIFY(shared.match(QStringLiteral("copied")));
        // A session that ends with its account forgets it.
        auto ending = session();
        // Set before dispose, since the answer at that moment tells an ended account from a
        // document that was merely closed.
        current = false;
        ending->dispose();
        QVERIFY(!shared.match(QStringLiteral("copied")));
    }

    void noticesShowOneToastAtATime() {
        EditorRig rig;
        rig.open({rig.b.p("x")});
        rig.ctrl->notify(QStringLiteral("rows-merged-moved"));
        rig.settle();
        QWidget *toast = EditorToast::current(rig.editor);
        QVERIFY(toast);
        QCOMPARE(toast->objectName(), QStringLiteral("native-editor-notice"));
        rig.ui.advanceMs(2000);
        rig.ctrl->notify(QStringLiteral("table-blocked"));
        rig.settle();
        // The second notice has to replace the first, not reuse it with the first one's remaining
        // time.
        QVERIFY(EditorToast::current(rig.editor) != toast);
        // 4000 ms after the first notice and 2000 after the second: a timer left over from the
        // first would have ended at 2800 and taken the toast away.
        rig.ui.advanceMs(2000);
        QVERIFY(EditorToast::current(rig.editor)); // the second one got a full 2.8 s
        // 2900 ms after the second notice, just past its 2800.
        rig.ui.advanceMs(900);
        QVERIFY(!EditorToast::current(rig.editor));
    }

    void looksRightOnScreen() {
        EditorRig rig(QSize(900, 640));
        Build &b = rig.b;
        const Marks bold{Mark(MarkType::bold)};
        // One block of nearly every kind, with nested items and all four task states, so that the
        // saved picture shows them together.
        rig.open({b.h(1, "Weekly plan"),
                  b.p({b.t("Some "), b.t("bold", bold), b.t(" text with a "),
                       MentionInline::make("7", "Launch", "task", QStringLiteral("completed"), QStringLiteral("Ops")),
                       b.t(" chip and "), b.t("code", {Mark(MarkType::code)})}),
                  b.ul({b.li("first"), b.node(BlockType::listItem, {b.p("second"), b.ul({b.li("nested")})})}),
                  b.ol({b.li("one"), b.li("two")}),
                  b.tl({b.ti("todo"), b.ti("doing", "in_progress"), b.ti("done", "completed"),
                        b.ti("dropped", "cancelled")}),
                  b.quote({b.p("A quote"), b.p("in two paragraphs")}), b.code("int x = 1;\nreturn x;"), b.rule(),
                  b.table({{{"H:Name"}, {"H:State"}}, {{"a"}, {"b"}}})});
        rig.focus(rig.id(1), 4);
        rig.settle();
        const QImage shot = rig.ui.root->grab().toImage();
        QVERIFY(!shot.isNull());
        shot.save(QDir::temp().filePath("native-editor.png"));

        // What the picture shows: the heading and the paragraph in ink on the page, nothing right of
        // the text column, and the code block on a ground of its own.
        const QColor page = shot.pixelColor(shot.width() / 2, shot.height() - 3);
        // Adds up the differences of the three channels and asks for more than 96, so faint tints
        // and smoothed edges do not count as ink.
        const auto far = [&page](const QColor &c) {
            return std::abs(c.red() - page.red()) + std::abs(c.green() - page.green()) + std::abs(c.blue() - page.blue()) > 96;
        };
        const auto inked = [&](const QRect &area) {
            int n = 0;
            // Clipped to the picture, because a field may reach beyond the window and pixels
            // outside cannot be read.
            const QRect r = area.intersected(shot.rect());
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) n += far(shot.pixelColor(x, y)) ? 1 : 0;
            return n;
        };
        // Turns a widget's place into coordinates of the root, which are those of the picture,
        // since the root is what was grabbed.
        const auto area = [&rig](QWidget *w) { return QRect(w->mapTo(rig.ui.root.get(), QPoint(0, 0)), w->size()); };
        TextBlockField *heading = rig.field(rig.id(0));
        TextBlockField *paragraph = rig.field(rig.id(1));
        QVERIFY(heading && paragraph);
        QVERIFY2(inked(area(heading)) > 150, "the heading is drawn");
        QVERIFY2(inked(area(paragraph)) > 150, "the paragraph is drawn");
        const QRect headingArea = area(heading);
        // Starts 24 right of the column and ends 24 before the picture's edge, so neither the
        // text's end nor something at the border is counted.
        const QRect rightOfColumn(headingArea.right() + 24, headingArea.top(), shot.width() - headingArea.right() - 48,
                                  headingArea.height());
        // Without enough width the next check would count no ink for want of pixels and prove
        // nothing.
        QVERIFY(rightOfColumn.width() > 40);
        QCOMPARE(inked(rightOfColumn), 0);
        // The code block's ground, sampled beside its text's first letter.
        TextBlockField *code = rig.field(rig.id(6));
        QVERIFY(code);
        const QRect codeArea = area(code);
        QVERIFY(codeArea.intersects(shot.rect()));
        // Taken 4 inside the field's right edge at half its height, where the two short lines of
        // code do not reach.
        const QColor ground = shot.pixelColor(codeArea.right() - 4, codeArea.center().y());
        // Any difference from the page is enough here; the ground is a soft tint that need not
        // pass the limit used for ink.
        QVERIFY2(ground != page, qPrintable(ground.name()));
    }
};

QTEST_MAIN(TstNativeEditorWidgets)
#include "tst_native_editor_widgets.moc"
