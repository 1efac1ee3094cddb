// The zoom dock: keyboard shortcuts, the pill's visibility, place and controls, and the reserve.

#include "app/ui/mv_keyboard.h"
#include "app/ui/mv_mac_title_strip.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_zoom_dock.h"

#include "ui_test_env.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

// Drives the dock through key events, mouse clicks and its registry, then compares the interface
// scale and the pill's geometry with worked values. Qt Test calls init and cleanup around each
// test row, so a test starts with an 800 by 600 root and a fresh stepped scale. The tests build
// the dock with dock(), which covers the root and settles before it returns. Values read at
// construction, such as the root's size, therefore have to be set before that call.
class TestMvZoomDock : public QObject {
    Q_OBJECT

    std::unique_ptr<UiTestEnv> t;
    std::unique_ptr<MvSteppedInterfaceScale> scale;

    // The root becomes the parent and owns the dock, so tests don't delete what they get back. No
    // layout sizes the dock, hence the explicit geometry.
    UiZoomDock* dock(QWidget* content = nullptr) {
        auto* d = new UiZoomDock(content ? content : new QWidget, scale.get(), t->root.get());
        d->setGeometry(t->root->rect());
        d->show();
        t->settle();
        return d;
    }

private slots:
    void init() {
        t = std::make_unique<UiTestEnv>(QSize(800, 600));
        scale = std::make_unique<MvSteppedInterfaceScale>();
        QVERIFY(t->showRoot());
    }
    // The environment goes first: its root holds the dock, which was given a raw pointer to the
    // scale. Left to the member order, the scale would be destroyed before the dock.
    void cleanup() {
        t.reset();
        scale.reset();
    }

    void shortcuts_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("expected");
        QTest::addColumn<bool>("handled");
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("= zooms in") << int(Qt::Key_Equal) << ctrl << 1.0 << 1.1 << true;
        QTest::newRow("+ with shift") << int(Qt::Key_Plus) << int(ctrl | Qt::ShiftModifier) << 1.0 << 1.1 << true;
        QTest::newRow("keypad plus") << int(Qt::Key_Plus) << int(ctrl | Qt::KeypadModifier) << 1.0 << 1.1 << true;
        QTest::newRow("meta works too") << int(Qt::Key_Equal) << int(Qt::MetaModifier) << 1.0 << 1.1 << true;
        // At a limit the key still counts as handled although the scale stays put, so the shortcut
        // doesn't fall through to the content.
        QTest::newRow("- at the minimum") << int(Qt::Key_Minus) << ctrl << 0.5 << 0.5 << true;
        QTest::newRow("- zooms out") << int(Qt::Key_Minus) << ctrl << 1.0 << 0.9 << true;
        QTest::newRow("keypad minus") << int(Qt::Key_Minus) << int(ctrl | Qt::KeypadModifier) << 1.0 << 0.9 << true;
        QTest::newRow("0 resets") << int(Qt::Key_0) << ctrl << 1.5 << 1.0 << true;
        QTest::newRow("= at the maximum") << int(Qt::Key_Equal) << ctrl << 2.0 << 2.0 << true;
        // Shift is accepted with plus but not with minus; this row must leave both the scale and
        // the event alone.
        QTest::newRow("shift and -") << int(Qt::Key_Minus) << int(ctrl | Qt::ShiftModifier) << 1.0 << 1.0 << false;
        QTest::newRow("option and =") << int(Qt::Key_Equal) << int(ctrl | Qt::AltModifier) << 1.0 << 1.0 << false;
        QTest::newRow("no command") << int(Qt::Key_Equal) << 0 << 1.0 << 1.0 << false;
        QTest::newRow("other key") << int(Qt::Key_A) << ctrl << 1.0 << 1.0 << false;
    }
    void shortcuts() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(double, start);
        QFETCH(double, expected);
        QFETCH(bool, handled);
        scale->setInterface(start);
        UiZoomDock* d = dock();
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(d->handleKey(&press), handled);
        QCOMPARE(scale->interfaceScale(), expected);
        // A release is refused even for a shortcut whose press was handled, so one keystroke zooms
        // once.
        QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers));
        QVERIFY(!d->handleKey(&release));
    }

    void shortcutIsConsumedOnlyInTheKeyWindow() {
        auto* field = new QLineEdit;
        UiZoomDock* d = dock(field);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(scale->interfaceScale(), 1.1);
        QVERIFY(field->text().isEmpty()); // consumed
        MvMacWindow::setViewId(t->root.get(), 4);
        t->root->hide();
        t->root->show(); // the dock reads its view again
        t->settle();
        QCOMPARE(d->viewId(), 4);
        // View 4 is now reported as not being the key window, so the same shortcut must leave the
        // scale at the 1.1 reached above.
        UiZoomDock::registry(d)->isKeyWindow = [](qint64 view) { return view != 4; };
        // Hiding the root took the focus away, so the field needs it again before it gets keys.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(scale->interfaceScale(), 1.1);
        QTest::keyClick(field, Qt::Key_A);
        // The exact text also shows that the refused shortcut typed nothing into the field.
        QCOMPARE(field->text(), QStringLiteral("a"));
    }

    void pillVisibilityAndReserve_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<double>("reserve");
        QTest::newRow("639") << 639 << 1.0 << false << 0.0;
        QTest::newRow("640") << 640 << 1.0 << true << 138.0;
        // The pill goes by the window's width, the reserve by that width divided by the scale: 960
        // / 1.5 = 640 is just wide enough, and 138 / 1.5 = 92. In the next row 900 / 1.5 = 600 is
        // too narrow, so the reserve is 0 while the pill still shows.
        QTest::newRow("800 at 150 %") << 960 << 1.5 << true << 92.0;
        QTest::newRow("content too narrow when zoomed") << 900 << 1.5 << true << 0.0;
    }
    void pillVisibilityAndReserve() {
        QFETCH(int, width);
        QFETCH(double, scale);
        QFETCH(bool, shown);
        QFETCH(double, reserve);
        // QFETCH declares a local named scale that hides the member, hence this->.
        this->scale->setInterface(scale);
        t->root->resize(width, 600);
        UiZoomDock* d = dock();
        QCOMPARE(d->pill()->isVisible(), shown);
        // An absolute tolerance is used because the fuzzy comparison QCOMPARE makes on doubles is
        // of no use around 0.
        QVERIFY(std::abs(UiZoomDock::reserve(d->child()) - reserve) < 0.01);
    }

    void pillPlacement() {
        const QSizeF window(800, 600);
        // The pill is 118 by 34 and keeps 12 from the edges: 800 - 118 - 12 = 670 and 600 - 34 -
        // 12 = 554.
        QCOMPARE(UiZoomDock::pillRect(window, {}, 0, 0, 0, 1.0, false), QRectF(670, 554, 118, 34));
        // The fourth argument grows with the scale while the gap of 12 does not: 166 × 1.25 + 12 =
        // 219.5.
        QCOMPARE(UiZoomDock::pillRect(window, {}, 0, 166, 0, 1.25, false).bottom(), 600 - 219.5);
        QCOMPARE(UiZoomDock::pillRect(window, {}, 0, 0, 0, 1.0, true).left(), 12.0);
        QCOMPARE(UiZoomDock::pillRect(QSizeF(800, 200), {}, 0, 500, 40, 1.0, false).top(), 8.0); // capped
        // The bottom margin of 30 adds nothing to the 100, whereas the 40 is added in full.
        QCOMPARE(UiZoomDock::pillRect(window, QMarginsF(0, 0, 0, 30), 100, 0, 40, 1.0, false).bottom(),
                 600 - (100 + 12 + 40.0));
        QVERIFY(UiZoomDock::pillRect(QSizeF(639, 600), {}, 0, 0, 0, 1.0, false).isEmpty());
    }

    void liftMovesThePill() {
        UiZoomDock* d = dock();
        QCOMPARE(d->currentPillRect(), QRectF(670, 554, 118, 34));
        QCOMPARE(d->pill()->geometry(), QRect(670, 554, 118, 34));
        UiZoomDock::registry(d)->liftOf(d->viewId())->setValue(100);
        t->advanceMs(112);
        const double y = d->currentPillRect().y();
        // Part of the way through, the pill must lie strictly between its old place and 554 - 100
        // = 454, which shows that it glides.
        QVERIFY(y < 554 && y > 454);
        t->advanceMs(120);
        QCOMPARE(d->currentPillRect().y(), 454.0);
        UiZoomDock::registry(d)->editorBarOf(d->viewId())->setValue(40);
        t->advanceMs(240);
        QCOMPARE(d->currentPillRect().y(), 414.0);
        d->setLeftHanded(true);
        t->advanceMs(240);
        QCOMPARE(d->pill()->x(), 12);
        // Reduced motion moves it at once.
        t->env.setReducedMotion(true);
        UiZoomDock::registry(d)->liftOf(d->viewId())->setValue(0);
        t->settle();
        // The editor bar's 40 still applies after the lift is gone: 554 - 40 = 514. No time is
        // advanced here, so an animation would fail this.
        QCOMPARE(d->currentPillRect().y(), 514.0);
    }

    void resizingTheWindowKeepsThePillInItsCorner() {
        UiZoomDock* d = dock();
        QCOMPARE(d->currentPillRect(), QRectF(670, 554, 118, 34));
        t->root->resize(1000, 700);
        // Nothing settles or advances between the resize and this check: the pill has to move
        // within the resize itself, not glide after the window.
        QCOMPARE(d->currentPillRect(), QRectF(870, 654, 118, 34));
        QCOMPARE(d->pill()->geometry(), QRect(870, 654, 118, 34));
        // Something the content puts on top of the dock goes under the pill again at the next place.
        auto* cover = new QWidget(d);
        cover->show();
        const QObjectList onTop = {d->findChild<QWidget*>("ui-zoom-pill-shadow"), d->pill()};
        QCOMPARE(d->children().constLast(), cover);
        t->root->resize(900, 700);
        // Later children are painted on top, so the shadow comes second to last and the pill last,
        // both above the cover.
        QCOMPARE(d->children().mid(d->children().size() - 2), onTop);
    }

    void pillControls() {
        UiZoomDock* d = dock();
        auto* out = d->pill()->findChild<MvPressable*>("ui-zoom-out");
        auto* reset = d->pill()->findChild<MvPressable*>("ui-zoom-reset");
        auto* in = d->pill()->findChild<MvPressable*>("ui-zoom-in");
        QCOMPARE(in->semanticsLabel(), QStringLiteral("Zoom in"));
        QCOMPARE(reset->semanticsLabel(), QStringLiteral("Reset zoom to 100%"));
        // Without a focus policy, a click on the pill leaves the keyboard focus in the content.
        for (MvPressable* b : {out, reset, in}) QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(in, Qt::LeftButton);
        QCOMPARE(scale->interfaceScale(), 1.1);
        QCOMPARE(MvInterfaceScale::label(scale->interfaceScale()), QStringLiteral("110 %"));
        QTest::mouseClick(reset, Qt::LeftButton);
        QCOMPARE(scale->interfaceScale(), 1.0);
        scale->setInterface(2.0);
        QVERIFY(!in->isActive());
        QVERIFY(out->isActive());
        QCOMPARE(in->focusPolicy(), Qt::NoFocus);
        scale->setInterface(0.5);
        QVERIFY(!out->isActive());
        // A click on the inactive button must not push the scale below 0.5.
        QTest::mouseClick(out, Qt::LeftButton);
        QCOMPARE(scale->interfaceScale(), 0.5);
    }

    void steppedScale() {
        // A start value between steps is kept as it is. Zooming then goes to the neighbouring
        // step: from 1.04 up to 1.1 or down to 1.0, not to 1.14 or 0.94.
        MvSteppedInterfaceScale s(1.04);
        QCOMPARE(s.interfaceScale(), 1.04);
        s.zoomIn();
        QCOMPARE(s.interfaceScale(), 1.1);
        s.setInterface(1.04);
        s.zoomOut();
        QCOMPARE(s.interfaceScale(), 1.0);
        s.setInterface(9);
        QCOMPARE(s.interfaceScale(), 2.0);
        QSignalSpy spy(&s, &MvInterfaceScale::changed);
        s.zoomIn();
        // A zoom that changes nothing at the maximum must not emit the signal.
        QCOMPARE(spy.count(), 0);
    }
};

QTEST_MAIN(TestMvZoomDock)
#include "tst_mv_zoom_dock.moc"
