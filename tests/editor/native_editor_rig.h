/*
 * Puts a native editor into a test window and drives it with key events. open() builds the
 * environment, the controller on top of it and the widget on top of both, so it has to run before
 * the other helpers. The helpers that act settle afterwards, so a test can read the document
 * straight away. press() and type() go through the widget that has focus, while offer() hands the
 * event directly to the keyboard layer.
 */
#pragma once

// A native editor on screen, offscreen: a window with the design environment, the editor widget
// with its own scroll view, and the engine behind it on the environment's fake clock.

#include "../richtext/edit_fixture.h"
#include "../ui/ui_test_env.h"
#include "app/editor/native/engine/editor_controller.h"
#include "app/editor/native/ui/editor_rows.h"
#include "app/editor/native/ui/editor_shared.h"
#include "app/editor/native/ui/native_editor.h"
#include "app/editor/native/ui/text_block_field.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace zidurez::test {

struct EditorRig {
    explicit EditorRig(QSize size = {1000, 700}, const QString &palette = QStringLiteral("light")) : ui(size, palette) {}
    // The editor refers to the controller and the controller to the environment, so they go in
    // that order; env and ui follow as members. Deleting the editor here also takes it out of the
    // root's children, so the root does not delete it again. Without open() both are null and this
    // does nothing.
    ~EditorRig() {
        delete editor;
        ctrl.reset();
    }

    void open(const Blocks &blocks, bool editable = true, NativeEditorOptions options = {}) {
        env = std::make_unique<WidgetEditorEnvironment>(ui.root.get());
        ctrl = std::make_unique<NativeEditorController>(b.ids, ui.clock, *env, b.doc(blocks), editable);
        editor = new NativeEditor(*ctrl, std::move(options), {}, 72, ui.root.get());
        editor->setGeometry(ui.root->rect());
        QVERIFY(ui.showRoot());
        ui.root->activateWindow();
        // Without an active window QApplication::focusWidget() is null, and press() and type()
        // would have no target.
        QVERIFY(QTest::qWaitForWindowActive(ui.root.get()));
        settle();
    }

    void settle() { ui.settle(); }
    NativeEditorSliver &sliver() const { return editor->sliver(); }
    QScrollBar *bar() const { return editor->scrollView().verticalScrollBar(); }
    TextBlockField *field(qint64 id) const { return sliver().fields().fieldOf(id); }
    qint64 id(int top) const { return ctrl->document().blocks().at(top)->id(); }
    // Null when nothing has focus or when the focused widget is not a text field.
    TextBlockField *focused() const { return qobject_cast<TextBlockField *>(QApplication::focusWidget()); }

    void focus(qint64 blockId, qint64 offset) {
        ctrl->focusBlock(blockId, offset);
        settle();
    }
    // Presses a key on the focused field, as the user would.
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = {}) {
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key(key), mods);
        Q_UNUSED(text);
        settle();
    }
    void type(const QString &text) {
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClicks(target, text);
        settle();
    }
    // Offers one key to the keyboard layer; true when it handled the key.
    bool offer(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = {},
               quint32 scanCode = 0) {
        QKeyEvent event(QEvent::KeyPress, key, mods, scanCode, 0, 0, text);
        const bool handled = sliver().keys().handle(&event);
        settle();
        return handled;
    }
    QString shape() const {
        const QString s = ctrl->document().debugText();
        // Cuts the first four characters and the last one: of ten characters, the five from index
        // 4 to 8 remain.
        return s.mid(4, s.size() - 5);
    }

    UiTestEnv ui;
    Build b;
    std::unique_ptr<WidgetEditorEnvironment> env;
    std::unique_ptr<NativeEditorController> ctrl;
    NativeEditor *editor = nullptr;
};

} // namespace zidurez::test
