/*
 * Checks the basic controls one by one: buttons, chips, check marks, switches, segments, text
 * fields, labels, page parts and list rows, and the painting of text and glyphs under them.
 * Widgets are put under the root of a fresh environment, driven with synthetic events, and read
 * back through their own getters. Animations follow the environment's clock, which tests advance
 * by hand; only the repaint test waits in real time. Looks are also checked without a widget,
 * through static functions that take a palette and state flags. Text and glyphs are painted into
 * images and compared with what QPainter::drawText gives.
 */
#include "app/editor/native/ui/mention_card.h"
#include "app/l10n/localization.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_list.h"
#include "app/ui/mv_page.h"
#include "app/ui/mv_segmented.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_toggle.h"

#include "ui_test_env.h"

#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

class TestMvControls : public QObject {
    Q_OBJECT

    std::unique_ptr<UiTestEnv> t;

    // Hands the widget to the root, which deletes it in cleanup(). The order matters: setParent()
    // hides a widget, so show() comes last. The size is taken as the widget is now, so a test that
    // later sets something which changes the size calls adjustSize() again.
    template <typename W>
    W* add(W* widget, const QString& name) {
        widget->setObjectName(name);
        widget->setParent(t->root.get());
        widget->adjustSize();
        widget->show();
        return widget;
    }
    // Finds a widget by the name add() gave it, or returns null if there is none of that type.
    template <typename W>
    W* find(const QString& name) {
        return t->root->findChild<W*>(name);
    }

private slots:
    void init() {
        t = std::make_unique<UiTestEnv>();
        QVERIFY(t->showRoot());
    }
    void cleanup() { t.reset(); }

    void buttonKeyboardAndDisabledRules_data() {
        QTest::addColumn<bool>("hasAction");
        QTest::addColumn<bool>("busy");
        QTest::newRow("enabled") << true << false;
        QTest::newRow("no action") << false << false;
        QTest::newRow("busy") << true << true;
    }
    void buttonKeyboardAndDisabledRules() {
        QFETCH(bool, hasAction);
        QFETCH(bool, busy);
        int presses = 0;
        auto* button = add(new MvButton("Save"), "save");
        if (hasAction) button->setOnPressed([&] { ++presses; });
        button->setBusy(busy);
        // A button needs both an action and rest: without a callback, or while busy, it takes no
        // focus, shows the plain arrow and ignores every press below.
        const bool enabled = hasAction && !busy;
        QCOMPARE(button->isButtonEnabled(), enabled);
        QCOMPARE(button->focusPolicy() != Qt::NoFocus, enabled);
        QCOMPARE(button->cursor().shape(), enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);

        auto* w = find<MvButton>("save");
        w->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w, Qt::Key_Return);
        // The keypad modifier comes with the Enter key of the number pad and does not count as a
        // modifier that blocks.
        QTest::keyClick(w, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(w, Qt::Key_Space);
        QTest::keyClick(w, Qt::Key_Space, Qt::ControlModifier); // modifiers do not activate
        QTest::keyPress(w, Qt::Key_Space);
        QTest::keyEvent(QTest::Press, w, Qt::Key_Space, Qt::NoModifier, 0); // held: a key repeat
        // An auto-repeat press is built by hand, with the last argument set.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QCoreApplication::sendEvent(w, &repeat);
        QTest::mouseClick(w, Qt::LeftButton);
        // Return, Enter, Space, the two single presses, the repeat and the click make 7.
        // Ctrl+Space adds nothing. Keys act on the press, so the presses without a release count
        // too.
        QCOMPARE(presses, enabled ? 7 : 0);

        if (!enabled) {
            const ZidurezPalette p = ZidurezPalette::of(w);
            // The three flags are hovered, pressed and enabled, in that order; here all are off,
            // which is the disabled look.
            const auto look = MvButton::look(MvButtonVariant::primary, p, false, false, false);
            // The fill has half the alpha of the text colour. The tolerance of 1 allows for
            // rounding: 255 / 2 is 127 in integers, and 128 is as good.
            QVERIFY(std::abs(look.fill.alpha() - p.text.alpha() / 2) <= 1);
            QVERIFY(std::abs(look.label.alphaF() - 0.4) < 0.01);
        }
    }

    void buttonLooks() {
        const ZidurezPalette& p = zidurezPaletteOrDark(u"light");
        // A touch press (pressed, not hovered) changes colour only for the filled looks.
        for (auto v : {MvButtonVariant::secondary, MvButtonVariant::soft, MvButtonVariant::ghost,
                       MvButtonVariant::dangerSoft}) {
            QCOMPARE(MvButton::look(v, p, false, true, true).fill, MvButton::look(v, p, false, false, true).fill);
        }
        for (auto v : {MvButtonVariant::primary, MvButtonVariant::danger, MvButtonVariant::green}) {
            QVERIFY(MvButton::look(v, p, false, true, true).fill != MvButton::look(v, p, false, false, true).fill);
        }
        QCOMPARE(MvButton::look(MvButtonVariant::ghost, p, false, false, true).label, p.textSecondary);
        // Hovering lifts the ghost label from the secondary text colour to the full one.
        QCOMPARE(MvButton::look(MvButtonVariant::ghost, p, true, false, true).label, p.text);
        QCOMPARE(MvButton::look(MvButtonVariant::primary, p, false, false, true).label, p.inverseText());
        QCOMPARE(MvButton::look(MvButtonVariant::danger, p, true, false, true).fill.rgba(), QRgb(0xFFB8382F));
        QCOMPARE(mvButtonVariantName(MvButtonVariant::dangerSoft), QStringLiteral("MvButtonVariant.dangerSoft"));

        // Every variant of one size has the same outer size.
        QSet<int> heights;
        // Walks the enum by number, so it relies on the values running without gaps from 0 to
        // green as the last one.
        for (int v = 0; v <= int(MvButtonVariant::green); ++v) {
            // Lives on the stack with the root as its parent; it leaves the root's children again
            // when the loop body ends.
            MvButton b("Same", t->root.get());
            b.setVariant(MvButtonVariant(v));
            b.setSize(MvButtonSize::lg);
            heights.insert(b.sizeHint().height());
        }
        // A set with a single element shows both that the heights are equal and what they are.
        QCOMPARE(heights, QSet<int>{38}); // the 800 px window is compact
    }

    void pressScaleAndFocusRing() {
        auto* button = add(new MvButton("Go"), "go");
        button->setOnPressed([] {});
        QTest::mousePress(button, Qt::LeftButton);
        // Long enough for the press animation to reach its end value, which is then compared
        // exactly.
        t->advanceMs(200);
        QCOMPARE(button->currentScale(), 0.97);
        QVERIFY(!button->pressState().focusVisible); // focused by the pointer: no ring
        QTest::mouseRelease(button, Qt::LeftButton);
        t->advanceMs(200);
        QCOMPARE(button->currentScale(), 1.0);
        // The click has left the focus here, and setFocus() on a widget that has it already sends
        // no new focus event. It must lose the focus first for the Tab reason to take effect.
        button->clearFocus();
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->pressState().focusVisible);

        t->env.setReducedMotion(true);
        // The clock is not advanced after this press, so the scale can be right only if it jumped.
        QTest::mousePress(button, Qt::LeftButton);
        QCOMPARE(button->currentScale(), 0.97); // instant under reduced motion
        QTest::mouseRelease(button, Qt::LeftButton);
    }

    void iconButton() {
        auto* b = add(new MvIconButton(MvGlyphs::close), "icon");
        b->setTooltip("Close");
        QCOMPARE(b->toolTip(), QStringLiteral("Close"));
        // The tooltip doubles as the label read out, as the button has no text of its own.
        QCOMPARE(b->semanticsLabel(), QStringLiteral("Close"));
        // It has no action yet, so it is not active and cannot take the focus.
        QVERIFY(!b->isActive());
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        const ZidurezPalette& p = zidurezPaletteOrDark(u"light");
        auto neutral = MvIconButton::look(MvTone::neutral, p, false, true, true);
        QCOMPARE(neutral.fill, p.text);
        QCOMPARE(neutral.glyph, p.inverseText());
        QCOMPARE(MvIconButton::look(MvTone::danger, p, false, true, true).fill.rgba(), QRgb(0xFFD0443A));
        // Only the first flag differs from the call above, and it makes the red darker, from
        // 0xD0443A to 0xB8382F.
        QCOMPARE(MvIconButton::look(MvTone::danger, p, true, true, true).fill.rgba(), QRgb(0xFFB8382F));
        QCOMPARE(b->sizeHint(), QSize(32, 32));
    }

    // A control that draws around a child widget (an icon button's icon, a button's or a chip's
    // leading icon) is painted for its first frame and then left alone: placing the child as it paints
    // must not ask for another paint.
    void controlsAroundAChildSettle_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("icon button") << 0;
        QTest::newRow("button with a leading icon") << 1;
        QTest::newRow("chip with a leading icon") << 2;
    }
    void controlsAroundAChildSettle() {
        QFETCH(int, kind);
        auto* icon = new QWidget;
        // A plain widget has no size hint, so the fixed size is what the control can go by.
        icon->setFixedSize(14, 14);
        MvPressable* control = nullptr;
        if (kind == 0) {
            auto* b = new MvIconButton(MvGlyphs::close);
            b->setChild(icon);
            control = b;
        } else if (kind == 1) {
            auto* b = new MvButton(QStringLiteral("Share"));
            b->setLeading(icon);
            control = b;
        } else {
            auto* c = new MvChip(QStringLiteral("Design"));
            c->setLeading(icon);
            control = c;
        }
        add(control, "control");
        struct PaintCount : QObject {
            int paints = 0;
            // Only counts paint events. Returning false lets each event go on to the widget, so
            // the painting itself is unchanged.
            bool eventFilter(QObject*, QEvent* e) override {
                paints += e->type() == QEvent::Paint;
                return false;
            }
        } count, iconCount;
        control->installEventFilter(&count);
        icon->installEventFilter(&iconCount);
        // Waits in real time with the event loop running, as paint events come from there and not
        // from the test clock.
        QTRY_VERIFY(count.paints > 0);
        QVERIFY(icon->isVisible());
        // Leaves time for paints that still belong to the first frames, so the counts taken next
        // are those of a control at rest.
        QTest::qWait(50);
        const int settled = count.paints;
        const int iconSettled = iconCount.paints;
        // A control that asked for a new paint each time it placed its child would keep counting
        // up during this wait.
        QTest::qWait(200);
        QCOMPARE(count.paints, settled);
        QCOMPARE(iconCount.paints, iconSettled);
        // A change of look still repaints the child.
        control->setEnabled(false);
        QTRY_VERIFY(iconCount.paints > iconSettled);
    }

    void chipTintAndRemove() {
        int taps = 0, removes = 0;
        auto* token = add(new MvChip("Ana"), "token");
        token->setOnRemove([&] { ++removes; });
        // The remove handler brings a button with it, so the chip needs more room than add() gave
        // it.
        token->adjustSize();
        // A chip that can be removed but not tapped is tinted, and it is not active itself: it
        // keeps the arrow cursor and only its remove button reacts.
        QVERIFY(token->isTinted());
        QVERIFY(!token->isActive());
        QCOMPARE(token->cursor().shape(), Qt::ArrowCursor);
        // 4 px from the left edge, far from the remove button.
        QTest::mouseClick(token, Qt::LeftButton, {}, QPoint(4, token->height() / 2));
        QCOMPARE(removes, 0);
        QTest::mouseClick(token->removeButton(), Qt::LeftButton);
        QCOMPARE(removes, 1);

        auto* inert = add(new MvChip("Tag"), "inert");
        QVERIFY(!inert->isTinted());
        // Being selected is the other way to the tint.
        inert->setSelected(true);
        QVERIFY(inert->isTinted());
        const ZidurezPalette p = ZidurezPalette::of(inert);
        QCOMPARE(inert->labelColor(), MvToneColors::color(MvTone::violet)); // light palette

        auto* tappable = add(new MvChip("Open"), "tappable");
        tappable->setOnTap([&] { ++taps; });
        tappable->setOnRemove([&] { ++removes; });
        // With a tap action the chip can be removed as well, yet stays untinted until it is
        // selected.
        QVERIFY(!tappable->isTinted());
        // Ends any hover that the pointer's place may have caused, so that the resting fill is
        // compared.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(tappable, &leave);
        QCOMPARE(tappable->fillColor(), p.surfaceAlt);
        QTest::mouseClick(tappable->removeButton(), Qt::LeftButton);
        QCOMPARE(taps, 0); // the remove button does not tap the chip
        // One removal from the first chip and one from this one.
        QCOMPARE(removes, 2);
        QTest::mouseClick(tappable, Qt::LeftButton, {}, QPoint(4, tappable->height() / 2));
        QCOMPARE(taps, 1);
    }

    void checkboxAndSwitch() {
        auto* box = add(new MvCheckbox(false), "box");
        QCOMPARE(box->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(box->value(), false); // no callback: shows its value only
        // The box does not change by itself; its owner sets the new value from the callback.
        // Before this line a click left it as it was.
        box->setOnChanged([box](bool v) { box->setValue(v); });
        box->setText("Remember");
        box->adjustSize();
        // 3 px from the right edge is on the text, which has to toggle the box just as the mark
        // does.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 3, box->height() / 2)); // on the label
        QCOMPARE(box->value(), true);
        // Just after the start, the mark must still be small; the next step runs the animation to
        // its end.
        t->advanceMs(1);
        QVERIFY(box->markScale() < 0.9); // pops from 0.6
        t->advanceMs(300);
        QCOMPARE(box->markOpacity(), 1.0);
        QCOMPARE(box->markScale(), 1.0);
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_Space);
        QCOMPARE(box->value(), false);
        t->advanceMs(300);
        QCOMPARE(box->markOpacity(), 0.0);
        t->env.setReducedMotion(true);
        // Back to true, and at full opacity with no time passed, as motion is reduced now.
        QTest::keyClick(box, Qt::Key_Space);
        QCOMPARE(box->markOpacity(), 1.0);

        auto* sw = add(new MvSwitch(false), "switch");
        QCOMPARE(sw->sizeHint().width(), 32);
        sw->setOnChanged([sw](bool v) { sw->setValue(v); });
        QCOMPARE(sw->knobOffset(), 2.0);
        // Reduced motion is still on from the checkbox part, so the knob is at its end without an
        // advance of the clock.
        QTest::mouseClick(sw, Qt::LeftButton);
        QVERIFY(sw->value());
        // The knob starts at 2 and ends at 16; with its width of 14 it reaches 30, which leaves 2
        // px on the right of the 32 px track.
        QCOMPARE(sw->knobOffset(), 2.0 + 14); // compact: knob 14 travels 14 px
        // Below the compact width the knob grows to 18 and travels only 10: 2 + 10 + 18 is 30
        // again, so the margin at both ends stays at 2.
        t->root->resize(700, 600);
        // Switched off and on again, so that the knob takes its place anew at the changed size.
        sw->setValue(false);
        sw->setValue(true);
        QCOMPARE(sw->knobDiameter(), 18.0);
        QCOMPARE(sw->knobOffset(), 2.0 + 10);
        QCOMPARE(sw->sizeHint(), QSize(32, 22));
    }

    void segmented() {
        QList<int> changes;
        auto* seg = add(new MvSegmented<int>(), "seg");
        seg->setSegments({{1, "Day", std::nullopt}, {7, "Week", std::nullopt}, {30, "Month", std::nullopt}});
        seg->setSelected(7);
        seg->setOnChanged([&](const int& v) { changes << v; });
        seg->adjustSize();
        // The selection is given by value; 7 is the value of the second segment.
        QCOMPARE(seg->selectedIndex(), 1);
        QTest::mouseClick(seg->segmentAt(1), Qt::LeftButton); // the selected one reports again
        QTest::mouseClick(seg->segmentAt(2), Qt::LeftButton);
        QCOMPARE(changes, (QList<int>{7, 30}));
        // A value no segment has is kept without complaint: the index is -1 and no segment looks
        // selected.
        seg->setSelected(99);
        QCOMPARE(seg->selectedIndex(), -1);
        for (int i = 0; i < seg->segmentCount(); ++i) QVERIFY(!seg->segmentAt(i)->isSelected());

        auto* text = add(new MvSegmented<QString>(), "seg-text");
        text->setSegments({{"a", "A", std::nullopt}, {"b", "B", MvGlyphs::check}});
        text->setSelected("b");
        QCOMPARE(text->selectedIndex(), 1);
        QCOMPARE(text->segmentAt(0)->sizeHint().height(), 24); // hSm (28) minus 4
    }

    void textFieldErrorHoverFocus() {
        MvTextFieldOptions o;
        o.label = "Name";
        o.helpText = "Shown to others";
        auto* field = add(new MvTextField(o), "name");
        const ZidurezPalette p = ZidurezPalette::of(field);
        QCOMPARE(field->messageLabel()->text(), QStringLiteral("Shown to others"));
        QCOMPARE(field->borderColor(), p.border);
        // Sent by hand to the box, since it is the box that tracks the pointer, not the whole
        // field.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(field->box(), &enter);
        QCOMPARE(field->borderColor(), p.borderStrong());
        field->editor()->setFocus(Qt::TabFocusReason);
        QVERIFY(field->hasFieldFocus());
        // The pointer is still over the box, so the focus colour wins over the hover colour.
        QCOMPARE(field->borderColor(), p.accent);
        QCOMPARE(field->glowColor(), p.accentSoft());
        // An error takes the place of the help text in the same label, and its red wins over the
        // focus colour.
        field->setError(QStringLiteral("Required"));
        QCOMPARE(field->messageLabel()->text(), QStringLiteral("Required"));
        QCOMPARE(field->borderColor().rgba(), QRgb(0xFFD0443A));
        QCOMPARE(field->glowColor(), mvWithOpacity(QColor::fromRgba(0xFFD0443A), 0.14));
        field->editor()->clearFocus();
        QCOMPARE(field->borderColor().rgba(), QRgb(0xFFD0443A)); // red also unfocused
        // The glow belongs to the focus: without it the border stays red but nothing glows.
        QCOMPARE(field->glowColor().alpha(), 0);
    }

    void textFieldInputs() {
        QStringList changed, submitted;
        MvTextFieldOptions o;
        o.onChanged = [&](const QString& v) { changed << v; };
        o.onSubmitted = [&](const QString& v) { submitted << v; };
        // Each formatter gets the whole text and returns what may stay; this one keeps digits
        // only.
        o.inputFormatters = {[](const QString& v) { QString d = v; d.remove(QRegularExpression("[^0-9]")); return d; }};
        auto* field = add(new MvTextField(o), "digits");
        field->editor()->setFocus();
        QTest::keyClicks(field->lineEdit(), "1a2");
        QCOMPARE(field->text(), QStringLiteral("12"));
        // Three keys but two reports: "a" is taken out again, the text is still "1", and an
        // unchanged text is not reported.
        QCOMPARE(changed, (QStringList{"1", "12"}));
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QCOMPARE(submitted, QStringList{"12"});

        MvTextFieldOptions disabled;
        disabled.enabled = false;
        disabled.initialValue = "fixed";
        auto* off = add(new MvTextField(disabled), "off");
        QTest::keyClicks(off->lineEdit(), "x");
        QCOMPARE(off->text(), QStringLiteral("fixed"));
        QCOMPARE(off->fillColor(), mvWithOpacity(ZidurezPalette::of(off).surfaceAlt, 0.6));
        // Clicked, it takes the keys to select its text, but looks read-only: no hover, no focus.
        off->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(off->window()));
        // The pointer events go to the window in its own coordinates, so the usual hit test has to
        // find the field, as with a real click.
        const QPoint inside = off->lineEdit()->mapTo(off->window(), off->lineEdit()->rect().center());
        QTest::mouseMove(off->window()->windowHandle(), inside);
        QTest::mouseClick(off->window()->windowHandle(), Qt::LeftButton, {}, inside);
        // The disabled field does take the focus, but the key typed next must not change its text.
        QVERIFY(off->hasFieldFocus());
        QTest::keyClick(off->window()->windowHandle(), Qt::Key_Y);
        QCOMPARE(off->text(), QStringLiteral("fixed"));
        QEnterEvent hover(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(off->box(), &hover);
        // Focused and hovered at once, and still drawn with the plain border and no glow.
        QCOMPARE(off->borderColor(), ZidurezPalette::of(off).border);
        QCOMPARE(off->glowColor().alpha(), 0);

        MvTextFieldOptions secret;
        secret.obscure = true;
        // Hidden text is always one line, so obscure wins over maxLines, and the keyboard hints
        // follow it.
        secret.maxLines = 4;
        auto* password = add(new MvTextField(secret), "password");
        QVERIFY(!password->isMultiLine());
        QCOMPARE(password->lineEdit()->echoMode(), QLineEdit::Password);
        QVERIFY(password->effectiveKeyboard() & Qt::ImhHiddenText);
        QVERIFY(!(password->effectiveKeyboard() & Qt::ImhMultiLine));

        MvTextFieldOptions multi;
        multi.maxLines = 3;
        auto* notes = add(new MvTextField(multi), "notes");
        QVERIFY(notes->isMultiLine());
        QVERIFY(notes->textEdit());
        // A field of several lines is not held to a control's height; its padding of 10 above
        // gives the room instead.
        QCOMPARE(notes->box()->minimumHeight(), 0);
        QCOMPARE(notes->box()->layout()->contentsMargins().top(), 10);

        MvTextFieldOptions seeded;
        seeded.initialValue = "first";
        auto* keep = add(new MvTextField(seeded), "keep");
        QTest::keyClicks(keep->lineEdit(), "!");
        // After the user has typed, a new initial value must not replace the text.
        keep->setInitialValue(QStringLiteral("second"));
        QCOMPARE(keep->text(), QStringLiteral("first!"));

        MvTextController controller("shared");
        MvTextFieldOptions bound;
        bound.controller = &controller;
        bound.bare = true;
        auto* bare = add(new MvTextField(bound), "bare");
        // A bare field has no box, so code that styles or sends events to box() has to expect
        // null.
        QVERIFY(!bare->box());
        QCOMPARE(bare->text(), QStringLiteral("shared"));
        // The binding works both ways: a change by the caller shows in the field, and typing
        // reaches the caller's controller.
        controller.setText("from caller");
        QCOMPARE(bare->text(), QStringLiteral("from caller"));
        QTest::keyClicks(bare->lineEdit(), "!");
        QCOMPARE(controller.text(), QStringLiteral("from caller!"));
        // The controller is on this slot's stack, while the root would delete the field only in
        // cleanup(), so the field has to go first.
        delete bare; // the caller's controller stays
        QCOMPARE(controller.text(), QStringLiteral("from caller!"));
    }

    // The lines a label shows around the width its text needs: whole when it fits, wrapped or cut
    // with an ellipsis when it does not, the same whichever widths were asked before.
    void textLabelLinesAroundItsNaturalWidth_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        // Pixels added to the width the text needs; a negative number makes the label too narrow.
        QTest::addColumn<int>("extra");
        // An empty list stands for a cut line. Where the cut falls depends on the font, so only
        // the ellipsis is checked then.
        QTest::addColumn<QStringList>("lines");
        const QString words = QStringLiteral("Organize your tasks");
        QTest::newRow("one line, fits") << words << 1 << 2 << QStringList{words};
        QTest::newRow("one line, inner spaces folded") << QStringLiteral(" Organize   your tasks ") << 1 << 2 << QStringList{words};
        QTest::newRow("one line, cut") << words << 1 << -20 << QStringList{};
        QTest::newRow("wrapping, fits") << words << 3 << 2 << QStringList{words};
        QTest::newRow("wrapping, breaks") << words << 3 << -20 << QStringList{QStringLiteral("Organize your"), QStringLiteral("tasks")};
        // With one line allowed, the line break becomes a space, and the rest is not lost even
        // though there is room.
        QTest::newRow("hard break") << QStringLiteral("Organize\nyour tasks") << 1 << 200 << QStringList{words};
    }
    void textLabelLinesAroundItsNaturalWidth() {
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        QFETCH(int, extra);
        QFETCH(QStringList, lines);
        auto* label = add(new MvTextLabel(text), "label");
        label->setMaxLines(maxLines);
        // The hint is taken as 1 px more than the text needs, so an extra of 2 is 1 px above the
        // hint and one of -20 is 21 px below it.
        const int natural = label->sizeHint().width() - 1;
        const int width = std::max(1, natural + extra);
        // Wider than most of the widths asked next, so the height for the width under test is
        // first computed while the label has another size.
        label->setFixedWidth(width + 400);
        // Widths asked before, kept and then pushed out by later ones, change nothing.
        const int height = label->heightForWidth(width);
        for (const int other : {200, 300, 400})
            (void)label->heightForWidth(width + other);
        QCOMPARE(label->heightForWidth(width), height);
        // With the three before, seven other widths have been asked by now. The height must be the
        // same whether it was kept or is worked out again.
        for (const int other : {100, 500, 250, 350})
            (void)label->heightForWidth(width + other);
        label->setFixedWidth(width);
        // Read only after the label has its real width, as the lines depend on the size it has and
        // not on the widths asked.
        const QStringList shown = label->visibleLines();
        QCOMPARE(label->heightForWidth(width), height);
        if (lines.isEmpty()) {
            QCOMPARE(shown.size(), 1);
            // The ellipsis is the single character U+2026, not three dots.
            QVERIFY(shown.first().endsWith(QChar(0x2026)));
        } else {
            QCOMPARE(shown, lines);
        }
    }

    // A text its box cannot hold (a row that gives the label one line's height, a line narrower
    // than the text) is cut with an ellipsis on the last line shown, never mid-line by the box's
    // edge, and shows whole in the tooltip; a text that fits has none, and the owner's stays.
    void textLabelCutShowsWholeInTooltip_data() {
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<int>("heightLines");
        // A share of the width the whole text needs on one line.
        QTest::addColumn<double>("widthShare");
        QTest::addColumn<bool>("cut");
        QTest::newRow("wraps within its room") << 3 << 3 << 0.5 << false;
        // Three lines are allowed and needed, but the box is one line high, so the height decides
        // and the first line carries the ellipsis.
        QTest::newRow("room for one of three lines") << 3 << 1 << 0.5 << true;
        // At 0.3 of the width the text needs at least four lines. The box has room for them, but
        // maxLines stops at two.
        QTest::newRow("more lines than allowed") << 2 << 4 << 0.3 << true;
        QTest::newRow("one line, narrow") << 1 << 1 << 0.5 << true;
        QTest::newRow("one line, fits") << 1 << 1 << 1.05 << false;
    }
    void textLabelCutShowsWholeInTooltip() {
        QFETCH(int, maxLines);
        QFETCH(int, heightLines);
        QFETCH(double, widthShare);
        QFETCH(bool, cut);
        const QString text = QStringLiteral("Couldn't create: Refresh before retrying: the group changed on the server");
        auto* label = add(new MvTextLabel(text), "label");
        label->setMaxLines(maxLines);
        // Read before any size is set: the hint gives the height of one line and the full width on
        // one line, which the next line scales.
        const int line = label->sizeHint().height();
        label->setFixedSize(int(label->sizeHint().width() * widthShare), line * heightLines);
        t->settle();
        const QStringList shown = label->shownLines();
        QVERIFY(!shown.isEmpty());
        // Whichever is smaller, the lines allowed or the lines with room, limits what is shown.
        QVERIFY(shown.size() <= std::min(maxLines, heightLines));
        QCOMPARE(label->isCut(), cut);
        QCOMPARE(shown.last().endsWith(QChar(0x2026)), cut);
        // The tooltip holds the text before the cut, and is empty when nothing is hidden.
        QCOMPARE(label->toolTip(), cut ? text : QString());
        // The label's own choice of tooltip is left alone.
        label->setToolTip(QStringLiteral("Own"));
        // One pixel less makes the label lay out its text again, which is when it would write a
        // tooltip of its own.
        label->setFixedSize(label->width() - 1, label->height());
        t->settle();
        QCOMPARE(label->toolTip(), QStringLiteral("Own"));
    }

    // A leading widget that only fixed its size (no hint of its own) stands before the title,
    // not under it.
    void listRowLeadingOfFixedSizeBeforeTheTitle() {
        auto* leading = new QWidget;
        // A QWidget without a layout has an invalid size hint, so a row that asked only for the
        // hint would keep no room for it.
        leading->setFixedSize(17, 17);
        auto* row = add(new MvListRow(QStringLiteral("Quarterly planning"), leading), "row");
        row->resize(400, row->heightForWidth(400));
        t->settle();
        QCOMPARE(leading->geometry().left(), 14);
        // The widget starts at 14 and is 17 wide, so its right() is 14 + 17 - 1 = 30, and the
        // title has to start at 31 or later.
        QVERIFY2(row->titleLabel()->geometry().left() > leading->geometry().right(),
                 qPrintable(QStringLiteral("title at %1, leading to %2").arg(row->titleLabel()->x()).arg(leading->geometry().right())));
    }

    // A run measures and paints its text as the font metrics and drawText do, pixel for pixel:
    // boxes that fit and boxes that cut it, each alignment, fractional places, and texts it hands
    // to drawText (white space at an end, a tab).
    void textRunMatchesDrawText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<double>("scale");
        const QString words = QStringLiteral("Enter the demo");
        // Kept as an int, like the int() casts below, because a value streamed into a row must
        // have exactly the type of its column.
        const int vcenter = Qt::AlignVCenter;
        QTest::newRow("left, roomy") << words << 13 << QRectF(3, 2, 160, 30) << (vcenter | Qt::AlignLeft) << 1.0;
        QTest::newRow("centre, fractional") << words << 13 << QRectF(2.5, 1.25, 151.3, 27.6) << int(Qt::AlignCenter) << 1.0;
        QTest::newRow("right") << QStringLiteral("100 %") << 12 << QRectF(0, 0, 48, 32) << (vcenter | Qt::AlignRight) << 1.0;
        // The box is 9 high for a 15 px font, so the letters have to be clipped at its lower edge.
        QTest::newRow("top, short box cuts") << QStringLiteral("Organize your tasks") << 15 << QRectF(1, 3, 200, 9) << int(Qt::AlignTop) << 1.0;
        QTest::newRow("narrow box cuts") << QStringLiteral("Organize your tasks") << 15 << QRectF(1, 3, 40, 24) << (vcenter | Qt::AlignLeft) << 1.0;
        QTest::newRow("centre, cut at both sides") << words << 16 << QRectF(10.5, 4, 50, 20) << int(Qt::AlignCenter) << 1.0;
        QTest::newRow("bottom") << words << 14 << QRectF(0, 0, 200, 38) << int(Qt::AlignBottom | Qt::AlignHCenter) << 1.0;
        QTest::newRow("accents") << QStringLiteral("Explora Zidurez · ¿Qué tal?") << 17 << QRectF(0, 0, 260, 28) << int(Qt::AlignCenter) << 1.0;
        // A space at the end is one of the cases the run leaves to drawText.
        QTest::newRow("trailing space") << QStringLiteral("Zoom ") << 13 << QRectF(0, 0, 80, 20) << int(Qt::AlignCenter) << 1.0;
        QTest::newRow("twice the scale") << words << 13 << QRectF(2.5, 1.25, 151.3, 27.6) << int(Qt::AlignCenter) << 2.0;
        QTest::newRow("one and a half, cut") << QStringLiteral("Organize your tasks") << 15 << QRectF(1, 3, 40, 24) << (vcenter | Qt::AlignLeft) << 1.5;
        // 89 characters, above the 80 a run draws itself, so this line goes to drawText as well.
        QTest::newRow("long text") << QStringLiteral("Revisar la propuesta del cliente antes del viernes y enviar las notas al equipo de diseño")
                                   << 11 << QRectF(0, 0, 280, 30) << (vcenter | Qt::AlignLeft) << 1.0;
        QTest::newRow("tab") << QStringLiteral("a\tb") << 13 << QRectF(0, 0, 120, 20) << (vcenter | Qt::AlignRight) << 1.0;
    }
    void textRunMatchesDrawText() {
        QFETCH(QString, text);
        QFETCH(int, pixelSize);
        QFETCH(QRectF, box);
        QFETCH(int, alignment);
        QFETCH(double, scale);
        QFont font = t->root->font();
        font.setPixelSize(pixelSize);
        MvTextRun run;
        // Compared exactly, so a run can replace the font metrics in a layout without moving
        // anything.
        QCOMPARE(run.set(text, font).width(), QFontMetricsF(font).horizontalAdvance(text));
        // The rule for when the run draws the line itself: no tab, no space at the end, and at
        // most 80 characters. In the other cases draw() must still give the same picture.
        QCOMPARE(run.drawable(), !text.contains(QLatin1Char('\t')) && !text.endsWith(QLatin1Char(' ')) && text.size() <= 80);
        // Paints the same box with the same font, pen and hints in both ways; only the last call
        // differs.
        const auto paint = [&](bool withRun) {
            QImage image(int(280 * scale), int(40 * scale), QImage::Format_ARGB32_Premultiplied);
            // With the ratio set, the painter keeps working in unscaled coordinates. At 1.5 the
            // image has 420 by 60 pixels for the same 280 by 40 area.
            image.setDevicePixelRatio(scale);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.setFont(font);
            p.setPen(QColor(20, 30, 40));
            if (withRun) run.draw(p, box, Qt::Alignment(alignment));
            else p.drawText(box, alignment, text);
            return image;
        };
        const QImage expected = paint(false);
        QImage blank(expected.size(), expected.format());
        blank.fill(Qt::white);
        // Two empty images would be equal too, so the reference must show something first.
        QVERIFY(expected != blank);
        QCOMPARE(paint(true), expected);
        // Painted twice, the same: after a paint the line is laid out again from the text.
        QCOMPARE(paint(true), expected);
        // The same run is used for a second text and must measure it anew instead of keeping the
        // first width.
        QCOMPARE(run.set(text + QStringLiteral("x"), font).width(),
                 QFontMetricsF(font).horizontalAdvance(text + QStringLiteral("x")));
    }

    // Lines are shaped once for every run, until the fonts change: a face added after a line was
    // shaped gives the runs made after it that face's advance, not the one kept.
    void textRunsFollowAddedFonts() {
        QFont font(QStringLiteral("Geist"));
        font.setPixelSize(22);
        font.setWeight(QFont::Bold);
        const QString text = QStringLiteral("Weekly review");
        MvTextRun first;
        // The bold face is not added yet, so this is the width with whatever face the font system
        // picks in its place.
        const double before = first.set(text, font).width();
        QCOMPARE(before, QFontMetricsF(font).horizontalAdvance(text));
        MvTextRun again;
        // A second run for the same text and font agrees with the first, whether or not the line
        // was shaped again.
        QCOMPARE(again.set(text, font).width(), before);

        const int bold = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Geist-Bold.ttf"));
        // addApplicationFont() returns -1 when it cannot load the font.
        QVERIFY(bold >= 0);
        const double after = QFontMetricsF(font).horizontalAdvance(text);
        // If both faces had the same advance, the check below could not tell a kept line from a
        // new one.
        QVERIFY(after != before);
        MvTextRun later;
        QCOMPARE(later.set(text, font).width(), after);
        // Taking a face away is a change of fonts too, so a run made after it must again agree
        // with the metrics.
        QVERIFY(QFontDatabase::removeApplicationFont(bold));
        MvTextRun removed;
        QCOMPARE(removed.set(text, font).width(), QFontMetricsF(font).horizontalAdvance(text));
    }

    // An icon glyph is painted as drawText paints it, pixel for pixel: sizes, boxes that fit and
    // boxes that cut it, fractional places and scales, and a character the icon font does not have.
    void glyphMatchesDrawText_data() {
        QTest::addColumn<uint>("codePoint");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<double>("scale");
        QTest::newRow("zoom out, pill button") << uint(0xE1B7) << 15 << QRectF(1, 1, 34, 32) << 1.0;
        QTest::newRow("close, small") << uint(MvGlyphs::close.codePoint) << 12 << QRectF(3.5, 2.25, 14, 14) << 1.0;
        QTest::newRow("check, large") << uint(MvGlyphs::check.codePoint) << 20 << QRectF(0, 0, 30, 30) << 1.0;
        // An 18 px glyph in a box of 10 by 9 sticks out, so this row compares how the two ways
        // treat the overflow.
        QTest::newRow("box smaller than the glyph") << uint(0xE1B6) << 18 << QRectF(4, 4, 10, 9) << 1.0;
        QTest::newRow("twice the scale") << uint(0xE1B7) << 15 << QRectF(1, 1, 34, 32) << 2.0;
        QTest::newRow("one and a half, fractional") << uint(MvGlyphs::close.codePoint) << 13 << QRectF(2.5, 3.25, 16, 16) << 1.5;
        // The letter A, which the icon font has no glyph for.
        QTest::newRow("not in the font") << uint(0x41) << 16 << QRectF(0, 0, 24, 24) << 1.0;
    }
    void glyphMatchesDrawText() {
        QFETCH(uint, codePoint);
        QFETCH(int, pixelSize);
        QFETCH(QRectF, box);
        QFETCH(double, scale);
        const MvGlyph glyph{char32_t(codePoint)};
        const auto paint = [&](bool direct) {
            QImage image(int(40 * scale), int(40 * scale), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(scale);
            image.fill(Qt::white);
            QPainter p(&image);
            // The font and pen are set on the painter before either call, so both ways start from
            // the same state.
            p.setFont(mvIconFont(pixelSize));
            p.setPen(QColor(20, 30, 40));
            if (direct) mvDrawGlyph(p, box, glyph);
            else p.drawText(box, Qt::AlignCenter, glyph.text());
            return image;
        };
        const QImage expected = paint(false);
        QImage blank(expected.size(), expected.format());
        blank.fill(Qt::white);
        // A character the icon font lacks shows nothing either way.
        QCOMPARE(expected != blank, codePoint != 0x41);
        QCOMPARE(paint(true), expected);
    }

    void pagePadding() {
        // 640 is the narrowest width with the wide padding; one pixel less, further down, gives
        // the narrow one.
        t->root->resize(640, 500);
        MvTopInset::attach(t->root.get(), 40, 10);
        auto* page = add(new QWidget, "page");
        // Margins are left, top, right, bottom. The attached insets of 40 and 10 are added to the
        // page's own: 40 + 28 = 68 above and 10 + 32 = 42 below.
        QCOMPARE(MvPageBody::padding(page), QMarginsF(24, 68, 24, 42));
        t->root->resize(639, 500);
        // Narrow: 16 at the sides, 40 + 24 = 64 above and 10 + 24 = 34 below.
        QCOMPARE(MvPageBody::padding(page), QMarginsF(16, 64, 16, 34));
        // Insets passed in replace the attached ones, so with zeros only the page's own 24 remains
        // above and below.
        QCOMPARE(MvPageBody::padding(page, 0.0, 0.0), QMarginsF(16, 24, 16, 24));
        QWidget lone;
        // A widget with no inset attached above it gets 0.
        QCOMPARE(MvTopInset::of(&lone), 0.0);
        QSignalSpy spy(MvTopInset::find(page), &MvTopInset::changed);
        // Attaching again with the same numbers updates the existing inset and must not signal a
        // change.
        MvTopInset::attach(t->root.get(), 40, 10);
        QCOMPARE(spy.count(), 0);
        // NaN is not equal to the 40 from before, so this counts as one change.
        MvTopInset::attach(t->root.get(), std::nan(""), 10);
        QCOMPARE(spy.count(), 1);
    }

    void pageHeaderAndList() {
        auto* header = add(new MvPageHeader("Flow"), "header");
        header->setActions({new MvButton("New")});
        QVERIFY(!header->isNarrowLayout());
        QCOMPARE(header->titleLabel()->style().size, 24.0);
        // Only the root is resized. The header follows the width of the window, not its own, and
        // drops its title from 24 to 18.
        t->root->resize(500, 600);
        QVERIFY(header->isNarrowLayout());
        QCOMPARE(header->titleLabel()->style().size, 18.0);

        auto makeRows = [](int n) {
            QList<QWidget*> rows;
            for (int i = 0; i < n; ++i) rows << new MvListRow(QStringLiteral("Row %1").arg(i), new MvColorDot(Qt::red));
            return rows;
        };
        auto* one = add(new MvListSection("One", "1", makeRows(1)), "one");
        auto* three = add(new MvListSection("Three", "3", makeRows(3)), "three");
        // Dividers stand between rows only: none for one row, two for three.
        QCOMPARE(one->dividerCount(), 0);
        QCOMPARE(three->dividerCount(), 2);

        auto* plain = add(new MvListRow("Plain", new MvColorDot(Qt::blue)), "plain");
        QCOMPARE(plain->focusPolicy(), Qt::NoFocus);
        QVERIFY(!plain->isTappable());
        int taps = 0;
        auto* row = add(new MvListRow("Tap", new MvColorDot(Qt::blue)), "tap");
        row->setOnTapAction([&] { ++taps; });
        row->setTrailing({new MvChip("x")});
        // A row's height depends on its width, so it is asked for the width about to be set.
        row->resize(400, row->heightForWidth(400));
        QVERIFY(row->isNarrowLayout());
        // 14 of padding plus an indent of 30 puts the trailing widgets at 44.
        QCOMPARE(row->trailingBox()->x(), 14 + 30); // narrow: below the text, indented
        QVERIFY(row->trailingBox()->y() > row->titleLabel()->geometry().bottom());
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(taps, 1);
    }

    // What a screen reader hears beside a row that does nothing and a mention card is in the
    // language in force, and follows a change of language on screen.
    void descriptionsReadOutFollowTheLanguage() {
        // Local to this slot; the choice takes effect only with apply(), which is why each
        // setChoice() is followed by one.
        Localization l10n({QStringLiteral("en")});
        l10n.setChoice(LanguageChoice::spanish);
        QVERIFY(l10n.apply());
        auto* still = add(new MvListRow("Plain", new MvColorDot(Qt::blue)), "still");
        // An empty action is the same as none, so the row stays one that does nothing.
        still->setOnTapAction({});
        auto* card = add(new MentionCard({"task", "Plan", std::nullopt, std::nullopt, true}, QFont()), "card");
        t->settle();
        QCOMPARE(still->accessibleDescription(), QStringLiteral("estático"));
        QCOMPARE(card->accessibleDescription(), QStringLiteral("enlace"));
        l10n.setChoice(LanguageChoice::english);
        QVERIFY(l10n.apply());
        // The widgets take up the new language while events are processed, so the descriptions are
        // read after this.
        t->settle();
        QCOMPARE(still->accessibleDescription(), QStringLiteral("static"));
        QCOMPARE(card->accessibleDescription(), QStringLiteral("link"));
        // A row that becomes tappable is announced as a button, with nothing added.
        still->setOnTapAction([] {});
        QVERIFY(still->accessibleDescription().isEmpty());
    }
};

// The .moc include must stay in this .cpp, since the test class with Q_OBJECT is declared here and
// not in a header.
QTEST_MAIN(TestMvControls)
#include "tst_mv_controls.moc"
