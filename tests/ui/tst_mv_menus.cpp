// Menus, selects, menu buttons and the time and choice pickers; the placement maths of the kit's
// pop-ups near every window edge.

#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_pickers.h"
#include "app/ui/mv_popup.h"
#include "app/ui/mv_select.h"

#include "ui_test_env.h"

#include <QLabel>
#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Checks the menu, select, menu button and picker widgets in two ways: pure placement and step
// functions run against tables of numbers, and real widgets are driven with simulated clicks and
// keys. The small builders here make menu items and translate whole menus to and from short
// strings, so that a divider rule reads as "iD" becoming "i-D". The widget tests share one
// environment, which owns the root window and a clock that moves only when a test advances it.
// They open a pop-up, let time pass, find it again by object name under the root, act on it and
// then look at the captured answer.
MvMenuItem item(int value, const QString& label, MvTone tone = MvTone::neutral, bool enabled = true) {
    MvMenuItem i = MvMenuItem::of(value, label);
    i.tone = tone;
    i.enabled = enabled;
    return i;
}

// Writes one character per entry: "-" divider, "h" heading, "D" danger item and "i" for an item of
// another tone. Kind is tested before tone, so a heading or divider keeps its own letter whatever
// its tone is.
QString shape(const QList<MvMenuItem>& items) {
    QStringList out;
    for (const MvMenuItem& i : items) {
        if (i.kind == MvMenuKind::divider) out << "-";
        else if (i.kind == MvMenuKind::heading) out << "h";
        else out << (i.tone == MvTone::danger ? "D" : "i");
    }
    return out.join(QString());
}

// The reverse of shape(). Only real items use up a number, so "h-iD" gives the two items the
// values 0 and 1. A letter other than "h", "-" or "D" becomes a neutral item.
QList<MvMenuItem> fromShape(const QString& s) {
    QList<MvMenuItem> out;
    int n = 0;
    for (QChar c : s) {
        if (c == 'h') out << MvMenuItem::heading("Heading");
        else if (c == '-') out << mvMenuDivider();
        else out << item(n++, "Item", c == 'D' ? MvTone::danger : MvTone::neutral);
    }
    return out;
}

} // namespace

// Qt Test calls init() before a test function and cleanup() after it, for each data row too, so a
// test can resize the root or leave a menu open without affecting the next. Widgets parented to
// the root are destroyed with it.
class TestMvMenus : public QObject {
    Q_OBJECT

    std::unique_ptr<UiTestEnv> t;

    // Null when no menu is open. The route stays in the tree while it closes, so tests look it up
    // afresh after advancing the clock instead of keeping a pointer to it.
    MvPopupRoute* route() { return t->root->findChild<MvPopupRoute*>("mv-popup-barrier"); }
    MvDialogRoute* dialogRoute() { return t->root->findChild<MvDialogRoute*>("mv-dialog-barrier"); }
    // Headings and dividers are not MvMenuRow widgets, so an index here counts selectable entries
    // only and can differ from the index in the item list.
    QList<MvMenuRow*> rows() { return route() ? route()->findChildren<MvMenuRow*>() : QList<MvMenuRow*>(); }

    // The root owns the anchor, so a test need not delete it. The geometry is in root coordinates,
    // the same ones the expected panel positions use.
    QWidget* anchorAt(QRect geometry) {
        auto* anchor = new QLabel("anchor", t->root.get());
        anchor->setGeometry(geometry);
        anchor->show();
        return anchor;
    }

    // The menu answers long after this function has returned, so the result sits in shared storage
    // that both the capture and the test hold. It starts empty and gets a value once a row is
    // chosen. The 200 ms let the menu finish opening before the caller inspects it.
    std::shared_ptr<std::optional<int>> openMenu(QWidget* anchor, QList<MvMenuItem> items, MvMenuOptions o = {}) {
        auto out = std::make_shared<std::optional<int>>();
        captureInto(showMvMenu<int>(anchor, std::move(items), o), out);
        t->advanceMs(200);
        return out;
    }

private slots:
    void init() {
        // A window 800 wide is above the sheet limit of 600, so menus open next to their anchor
        // unless a test narrows the root.
        t = std::make_unique<UiTestEnv>(QSize(800, 600));
        QVERIFY(t->showRoot());
    }
    void cleanup() { t.reset(); }

    // ---- placement maths ----

    void anchoredMenuPlacement_data() {
        QTest::addColumn<QRectF>("anchor");
        QTest::addColumn<QSizeF>("panel");
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<QPointF>("expected");
        const QSizeF w(800, 600);
        // The panel starts 6 px under the anchor: 100 + 30 + 6 = 136. Its left edge follows the
        // anchor's.
        QTest::newRow("room below") << QRectF(100, 100, 80, 30) << QSizeF(200, 150) << w << QPointF(100, 136);
        QTest::newRow("left edge") << QRectF(2, 100, 80, 30) << QSizeF(200, 150) << w << QPointF(8, 136);
        // The panel must end 8 px before the window edge, so x = 800 - 8 - 200 = 592 instead of
        // 700.
        QTest::newRow("right edge") << QRectF(700, 100, 80, 30) << QSizeF(200, 150) << w << QPointF(592, 136);
        // A panel of 790 cannot keep both 8 px margins in 800. The left margin wins and the
        // overflow goes to the right.
        QTest::newRow("wider than window") << QRectF(300, 100, 80, 30) << QSizeF(790, 150) << w << QPointF(8, 136);
        // Below, 536 + 150 would pass the limit of 592, so the panel goes above the anchor with
        // the same gap: 500 - 6 - 150 = 344.
        QTest::newRow("bottom edge opens above") << QRectF(100, 500, 80, 30) << QSizeF(200, 150) << w
                                                 << QPointF(100, 344);
        // The limit is inclusive: 336 + 256 = 592 = 600 - 8 still opens below. With 257 in the
        // next row the panel flips to 300 - 6 - 257 = 37.
        QTest::newRow("just fits below") << QRectF(100, 300, 80, 30) << QSizeF(200, 256) << w << QPointF(100, 336);
        QTest::newRow("one more pixel goes above") << QRectF(100, 300, 80, 30) << QSizeF(200, 257) << w
                                                   << QPointF(100, 37);
        // Neither side can hold 500: below ends at 736 and above would start at 200 - 6 - 500 =
        // -306. The top is then held at the 8 px margin.
        QTest::newRow("no room above either") << QRectF(100, 200, 80, 30) << QSizeF(200, 500) << w
                                              << QPointF(100, 8);
        QTest::newRow("top edge") << QRectF(100, 0, 80, 30) << QSizeF(200, 150) << w << QPointF(100, 36);
    }
    void anchoredMenuPlacement() {
        QFETCH(QRectF, anchor);
        QFETCH(QSizeF, panel);
        QFETCH(QSizeF, window);
        QFETCH(QPointF, expected);
        QCOMPARE(mvMenuAnchoredRect(anchor, panel, window).topLeft(), expected);
    }

    // The limits behind the placement: 8 px of margin on each side, floored at zero for tiny
    // windows, where 10 - 16 would be negative.
    void menuPanelLimits() {
        QCOMPARE(mvMenuPanelLimit(QSizeF(800, 600)), QSizeF(784, 584));
        QCOMPARE(mvMenuPanelLimit(QSizeF(10, 10)), QSizeF(0, 0));
        // The sheet is centred and rests 8 px above the bottom: x = (599 - 520) / 2 = 39.5 and y =
        // 700 - 8 - 200 = 492.
        QCOMPARE(mvMenuSheetRect(QSizeF(520, 200), QSizeF(599, 700)), QRectF(39.5, 492, 520, 200));
        const MvMenuPanelBox anchored = mvMenuPanelBox(false, std::nullopt, std::nullopt, QSizeF(800, 600));
        QCOMPARE(anchored.minWidth, 150.0);
        QCOMPARE(anchored.maxWidth, 280.0);
        QCOMPARE(anchored.maxHeight, 360.0);
        // A sheet ignores the requested width of 300 and may use the window less its margins, 400
        // - 16 = 384.
        QCOMPARE(mvMenuPanelBox(true, 300.0, std::nullopt, QSizeF(400, 600)).maxWidth, 384.0);
        QCOMPARE(mvMenuPanelBox(true, std::nullopt, std::nullopt, QSizeF(1000, 600)).maxHeight, 480.0);
        // A requested height is honoured only up to a share of the window: 1000 is cut to 0.85 *
        // 600 = 510.
        QCOMPARE(mvMenuPanelBox(false, 90.0, 1000.0, QSizeF(800, 600)).maxHeight, 510.0); // 85 %
        // An explicit width replaces the default range, so 90 holds even though it is under the
        // usual minimum of 150.
        QCOMPARE(mvMenuPanelBox(false, 90.0, 100.0, QSizeF(800, 600)).maxWidth, 90.0);
        // 600 is the first width that gets an anchored menu. The first argument, matching the
        // anchor's width, rules out the sheet however narrow the window is.
        QVERIFY(mvMenuIsSheet(false, 599));
        QVERIFY(!mvMenuIsSheet(false, 600));
        QVERIFY(!mvMenuIsSheet(true, 300));
    }

    void comboPopupPlacement_data() {
        QTest::addColumn<QRectF>("anchor");
        QTest::addColumn<QSizeF>("available");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("maxHeight");
        QTest::addColumn<QPointF>("position");
        // Content height 200 for the position.
        QTest::newRow("narrow anchor") << QRectF(100, 100, 100, 32) << QSizeF(800, 600) << 240.0 << 454.0
                                       << QPointF(100, 138);
        QTest::newRow("wide anchor") << QRectF(100, 100, 500, 32) << QSizeF(800, 600) << 360.0 << 454.0
                                     << QPointF(100, 138);
        // The window overrides the 240 minimum: 250 - 16 = 234. At that width x = 8 is the only
        // place that keeps both margins, so the popup moves left of its anchor at 10.
        QTest::newRow("narrow window") << QRectF(10, 100, 100, 32) << QSizeF(250, 600) << 234.0 << 454.0
                                       << QPointF(8, 138);
        QTest::newRow("right edge") << QRectF(700, 100, 100, 32) << QSizeF(800, 600) << 240.0 << 454.0
                                    << QPointF(552, 138);
        // Only 600 - 532 - 14 = 54 is left below, so the side above is used: 500 - 14 = 486 high
        // at most. The bottom of the 200 px content stays 6 px over the anchor, at y = 500 - 6 -
        // 200 = 294.
        QTest::newRow("near bottom opens above") << QRectF(100, 500, 100, 32) << QSizeF(800, 600) << 240.0
                                                 << 486.0 << QPointF(100, 294);
        // The available height of 350 stands for a window partly covered from below. That leaves 4
        // px under the anchor and 300 - 14 = 286 over it.
        QTest::newRow("above a keyboard") << QRectF(100, 300, 100, 32) << QSizeF(800, 350) << 240.0 << 286.0
                                          << QPointF(100, 94);
        // There is 64 px below and 26 above, both under the floor of 120. The floor wins, so the
        // popup may cover its anchor, and its top is held at 8.
        QTest::newRow("never below 120") << QRectF(100, 40, 100, 32) << QSizeF(800, 150) << 240.0 << 120.0
                                         << QPointF(100, 8);
    }
    void comboPopupPlacement() {
        QFETCH(QRectF, anchor);
        QFETCH(QSizeF, available);
        QFETCH(double, width);
        QFETCH(double, maxHeight);
        QFETCH(QPointF, position);
        // Two steps: the popup width comes from the anchor alone, then the constraints fit it to
        // the available space. The position below uses the fitted width, which matters for the
        // narrow window row.
        const MvComboConstraints c = mvComboConstraints(anchor, available, mvComboPopupWidth(anchor.width()));
        QCOMPARE(c.width, width);
        QCOMPARE(c.maxHeight, maxHeight);
        QCOMPARE(mvComboPosition(anchor, QSizeF(c.width, 200), available), position);
    }

    // A divider goes in front of a danger item only when a non-danger item comes directly before
    // it. At the start, or after a heading, a divider or another danger item, nothing is added.
    void dangerDivider_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("after an item") << "iD" << "i-D";
        QTest::newRow("first") << "Di" << "Di";
        QTest::newRow("after a heading") << "hD" << "hD";
        QTest::newRow("after a divider") << "i-D" << "i-D";
        QTest::newRow("after danger") << "iDD" << "i-DD";
        // The rule applies to each danger group, not just the first one, so two groups get two
        // dividers.
        QTest::newRow("twice") << "iDiD" << "i-Di-D";
        QTest::newRow("empty") << "" << "";
    }
    void dangerDivider() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(shape(mvMenuWithDangerDivider(fromShape(in))), out);
        // A divider must be neither enabled nor carry a value, so that it cannot be taken for a
        // choice.
        QVERIFY(!mvMenuDivider().enabled);
        QVERIFY(!mvMenuDivider().hasValue());
    }

    // ---- the menu ----

    void menuAnchoredOrSheet_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("match");
        QTest::addColumn<bool>("sheet");
        QTest::newRow("600 anchored") << 600 << false << false;
        QTest::newRow("599 sheet") << 599 << false << true;
        QTest::newRow("599 matching anchor") << 599 << true << false;
    }
    void menuAnchoredOrSheet() {
        QFETCH(int, windowWidth);
        QFETCH(bool, match);
        QFETCH(bool, sheet);
        t->root->resize(windowWidth, 700);
        QWidget* anchor = anchorAt(QRect(40, 40, 100, 30));
        MvMenuOptions o;
        o.matchAnchorWidth = match;
        auto out = openMenu(anchor, {item(1, "One"), item(2, "Two")}, o);
        QWidget* panel = route()->page();
        if (sheet) {
            // At 599 wide the margins would allow 583, so the cap of 520 decides.
            QCOMPARE(panel->width(), std::min(520, windowWidth - 16));
            // QRect::bottom() is y + height - 1, hence the + 1 to get the real lower edge.
            QCOMPARE(panel->geometry().bottom() + 1, 700 - 8);
            QVERIFY(route()->findChild<MvMenuRow*>()->height() >= 46);
        } else {
            // Anchor top 40 + height 30 + gap 6 = 76.
            QCOMPARE(panel->pos(), QPoint(40, 76));
            if (match) QCOMPARE(panel->width(), 100);
            else QVERIFY(panel->width() >= 150 && panel->width() <= 280);
        }
        QTest::mouseClick(rows().at(1), Qt::LeftButton);
        t->settle();
        // The answer is the item's value, not its row index: the row at index 1 carries the value
        // 2.
        QCOMPARE(*out, std::optional<int>(2));
        // The answer arrives before the closing time is over. Only after these 200 ms is the route
        // gone from the tree.
        t->advanceMs(200);
        QVERIFY(!route());
    }

    // 90 lies below the default minimum of 150 and 400 above the maximum of 280. Both must come
    // through unchanged, and the width option must lose as well.
    void matchAnchorWidthIgnoresLimits() {
        for (int w : {90, 400}) {
            QWidget* anchor = anchorAt(QRect(20, 20, w, 30));
            MvMenuOptions o;
            o.matchAnchorWidth = true;
            o.width = 200; // ignored
            auto out = openMenu(anchor, {item(1, "One")}, o);
            QCOMPARE(route()->page()->width(), w);
            QTest::keyClick(route(), Qt::Key_Escape);
            // The first menu has to be gone before the loop opens the next, as route() returns the
            // first match it finds.
            t->advanceMs(200);
            QVERIFY(!out->has_value());
            delete anchor;
        }
    }

    void closingAnswersNothing() {
        QWidget* anchor = anchorAt(QRect(20, 20, 100, 30));
        auto out = openMenu(anchor, {}); // an empty menu: only its margin
        QVERIFY(route()->page()->height() <= 12);
        QCOMPARE(route()->accessibleName(), QStringLiteral("Close menu"));
        // The panel sits near the anchor in the top left corner, so this point hits the barrier
        // around it, which closes the menu without a choice.
        QTest::mouseClick(route(), Qt::LeftButton, {}, QPoint(700, 500));
        t->settle();
        QVERIFY(!out->has_value());
    }

    void disabledRowsAndSelection() {
        QWidget* anchor = anchorAt(QRect(20, 20, 100, 30));
        MvMenuOptions o;
        o.selected = QVariant(1);
        QList<MvMenuItem> items{MvMenuItem::heading("Status"), item(1, "Open"), item(2, "Closed", MvTone::neutral, false),
                                item(1, "Open again")};
        auto out = openMenu(anchor, items, o);
        const QList<MvMenuRow*> r = rows();
        // Three rows for four entries, since the heading makes none. r[0] is "Open", r[1] the
        // disabled "Closed" and r[2] "Open again".
        QCOMPARE(r.size(), 3);
        QVERIFY(r[0]->isSelected());
        QVERIFY(!r[1]->isSelected());
        QVERIFY(r[2]->isSelected()); // equal values mark both
        QCOMPARE(r[0]->targetBackground(), ZidurezPalette::of(r[0]).surfaceAlt);
        // Mouse and keyboard are both tried on the disabled row. Neither may give an answer or
        // close the menu, which the keyboard step on r[2] further down relies on.
        QTest::mouseClick(r[1], Qt::LeftButton);
        r[1]->setFocus();
        QTest::keyClick(r[1], Qt::Key_Return);
        t->settle();
        QVERIFY(!out->has_value());
        QVERIFY(route() && !route()->isPopped());
        QVERIFY(route()->findChild<QWidget*>("mv-menu-heading"));
        // Keyboard activation of an enabled row.
        r[2]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(r[2], Qt::Key_Space);
        t->settle();
        QCOMPARE(*out, std::optional<int>(1));
    }

    void tallListScrollsWithinMaxHeight() {
        QWidget* anchor = anchorAt(QRect(20, 20, 100, 30));
        QList<MvMenuItem> items;
        for (int i = 0; i < 40; ++i) items << item(i, QStringLiteral("Row %1").arg(i));
        MvMenuOptions o;
        o.maxHeight = 200;
        auto out = openMenu(anchor, items, o);
        // Forty rows need far more than 200 px, so the panel stops at the requested maximum.
        QCOMPARE(route()->page()->height(), 200);
        QTest::keyClick(route(), Qt::Key_Escape);
        t->settle();
    }

    void dangerRowColours() {
        QWidget* anchor = anchorAt(QRect(20, 20, 100, 30));
        MvMenuItem del = item(9, "Delete", MvTone::danger);
        MvMenuItem ok = item(8, "Done", MvTone::success);
        auto out = openMenu(anchor, {item(1, "Edit"), ok, del});
        // The list holds no divider of its own, so the one found here was added when the menu
        // opened. In the notation of shape() the menu went from "iiD" to "ii-D", as the success
        // tone does not count as danger.
        QCOMPARE(route()->findChildren<QWidget*>("mv-menu-divider").size(), 1);
        const QList<MvMenuRow*> r = rows();
        QCOMPARE(r[2]->contentColor(), QColor::fromRgba(0xFFD0443A));
        QCOMPARE(r[1]->contentColor(), MvToneColors::color(MvTone::success));
        QCOMPARE(r[0]->contentColor(), ZidurezPalette::of(r[0]).text);
        QTest::keyClick(route(), Qt::Key_Escape);
        t->settle();
    }

    // ---- select and menu button ----

    void selectShowsCurrentEntry() {
        // Lives on the stack with the root as its parent. It is destroyed at the end of this
        // function, before cleanup() deletes the root, and takes itself off the root's child list,
        // so it is not deleted twice.
        MvSelect select({item(1, "One"), item(2, "Two"), item(2, "Two later", MvTone::danger)}, t->root.get());
        select.setValue(QVariant(2));
        // When two entries share a value, the field shows the last one, and the icon takes that
        // entry's tone.
        QCOMPARE(select.shownText(), QStringLiteral("Two later"));
        QCOMPARE(select.leadingIconColor(), QColor::fromRgba(0xFFD0443A));
        // No entry has the value 5, so the field falls back to its hint, "Select" until another is
        // set.
        select.setValue(QVariant(5));
        QVERIFY(select.showsHint());
        QCOMPARE(select.shownText(), QStringLiteral("Select"));
        select.setHint(QStringLiteral("Pick one"));
        QCOMPARE(select.shownText(), QStringLiteral("Pick one"));
    }

    void selectOpensAtFieldWidth() {
        t->root->resize(400, 600); // narrow: a plain menu would be a sheet
        auto* select = new MvSelect({item(1, "One"), item(2, "Two"), item(2, "Two again")}, t->root.get());
        select->setExpand(true);
        select->setGeometry(30, 30, 300, 40);
        select->setValue(QVariant(2));
        select->show();
        QList<QVariant> changes;
        // Inactive without onChanged.
        QTest::mouseClick(select->field(), Qt::LeftButton);
        t->advanceMs(200);
        QVERIFY(!route());
        select->setOnChanged([&](const QVariant& v) { changes << v; });
        QTest::mouseClick(select->field(), Qt::LeftButton);
        t->advanceMs(200);
        QVERIFY(route());
        // The menu matches the field, 300 wide at x = 30. A sheet in this window would have been
        // 400 - 16 = 384 wide at most.
        QCOMPARE(route()->page()->width(), 300);
        QCOMPARE(route()->page()->x(), 30);
        const QList<MvMenuRow*> r = rows();
        // The open list marks both entries with the value 2, though the closed field shows just
        // one of them.
        QVERIFY(r[1]->isSelected() && r[2]->isSelected() && !r[0]->isSelected());
        QTest::keyClick(route(), Qt::Key_Escape);
        t->advanceMs(200);
        // Escape closes the list without calling the handler, so the later comparison sees exactly
        // one change.
        QVERIFY(changes.isEmpty());
        QTest::mouseClick(select->field(), Qt::LeftButton);
        t->advanceMs(200);
        QTest::mouseClick(rows().at(0), Qt::LeftButton);
        t->settle();
        QCOMPARE(changes, QList<QVariant>{QVariant(1)});
        // The handler is still set here, so the field is inactive because of this switch alone.
        select->setEnabledField(false);
        QVERIFY(!select->field()->isActive());
    }

    void menuButtonReportsChoice() {
        QList<QVariant> chosen;
        // The builder receives the function that opens the menu and returns the visible trigger.
        // The trigger is created without a parent and ends up below the menu button, which is why
        // findChild() can reach it there.
        auto* button = new MvMenuButton({item(1, "One"), item(2, "Two")}, [](std::function<void()> open) {
            auto* b = new MvButton("More");
            b->setObjectName("trigger");
            b->setOnPressed(open);
            return b;
        }, t->root.get());
        button->setOnSelected([&](const QVariant& v) { chosen << v; });
        button->setGeometry(200, 100, 100, 32);
        button->show();
        QTest::mouseClick(button->findChild<MvButton*>("trigger"), Qt::LeftButton);
        t->advanceMs(200);
        // The menu button itself is the anchor: x = 200 and y = 100 + 32 + 6 = 138.
        QCOMPARE(route()->page()->pos(), QPoint(200, 138));
        QTest::mouseClick(route(), Qt::LeftButton, {}, QPoint(5, 590));
        t->advanceMs(200);
        QVERIFY(chosen.isEmpty());
        // Opening from code leads to the same menu and the same selection callback as pressing the
        // trigger.
        button->open();
        t->advanceMs(200);
        QTest::mouseClick(rows().at(1), Qt::LeftButton);
        t->settle();
        QCOMPARE(chosen, QList<QVariant>{QVariant(2)});
    }

    // ---- pickers ----

    void timeColumnSteps_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("expected");
        // Steps wrap around the count: 23 + 1 = 24 becomes 0. Going down from 0 has to give 23,
        // where a bare % in C++ would leave -1.
        QTest::newRow("hour 23 up") << 23 << 24 << 1 << true << 0;
        QTest::newRow("hour 0 down") << 0 << 24 << 1 << false << 23;
        // The step is added to the value as it is, without snapping to multiples of five: 58 + 5 =
        // 63 wraps to 3, and 7 goes to 12, not 10.
        QTest::newRow("minute 58 up") << 58 << 60 << 5 << true << 3;
        QTest::newRow("minute 2 down") << 2 << 60 << 5 << false << 57;
        QTest::newRow("minute 7 up") << 7 << 60 << 5 << true << 12;
        QTest::newRow("minute 57 up") << 57 << 60 << 5 << true << 2;
        QTest::newRow("minute 3 down") << 3 << 60 << 5 << false << 58;
    }
    void timeColumnSteps() {
        QFETCH(int, value);
        QFETCH(int, count);
        QFETCH(int, step);
        QFETCH(bool, up);
        QFETCH(int, expected);
        QCOMPARE(mvTimeColumnStep(value, count, step, up), expected);
    }

    void timePickerDialog() {
        auto out = std::make_shared<std::optional<QTime>>();
        captureInto(showMvTimePicker(t->root.get(), QTime(23, 58)), out);
        t->advanceMs(250);
        QVERIFY(dialogRoute());
        QCOMPARE(dialogRoute()->findChild<QLabel*>("mv-dialog-title")->text(), QStringLiteral("Time"));
        QTest::mouseClick(dialogRoute()->findChild<MvIconButton*>("mv-time-hour-up"), Qt::LeftButton);
        // The columns are independent. Minute 58 wraps to 3 without carrying into the hour, so the
        // result is 00:03 and not 01:03.
        QTest::mouseClick(dialogRoute()->findChild<MvIconButton*>("mv-time-minute-up"), Qt::LeftButton);
        QCOMPARE(dialogRoute()->findChild<QWidget*>("mv-time-hour-value")->accessibleName(), QStringLiteral("00"));
        QTest::mouseClick(dialogRoute()->findChild<MvButton*>("mv-time-ok"), Qt::LeftButton);
        t->settle();
        QCOMPARE(*out, std::optional<QTime>(QTime(0, 3)));
        // Lets the first dialog leave the tree, because dialogRoute() would otherwise find it
        // instead of the second one.
        t->advanceMs(250);

        // Starts with a value on purpose: an empty result at the end shows that cancelling really
        // delivered "nothing" and overwrote it.
        auto cancelled = std::make_shared<std::optional<QTime>>(QTime(1, 1));
        captureInto(showMvTimePicker(t->root.get(), QTime(8, 0), [] { return QStringLiteral("Notification time"); }), cancelled);
        t->advanceMs(250);
        QCOMPARE(dialogRoute()->findChild<QLabel*>("mv-dialog-title")->text(), QStringLiteral("Notification time"));
        // The corner lies outside the dialog's page, so the click lands on the barrier and
        // cancels.
        QTest::mouseClick(dialogRoute(), Qt::LeftButton, {}, QPoint(3, 3));
        t->settle();
        QVERIFY(!cancelled->has_value());
    }

    void choiceDialog() {
        auto out = std::make_shared<std::optional<int>>();
        QList<MvMenuItem> items{MvMenuItem::heading("Colours"), item(1, "Red", MvTone::danger), mvMenuDivider(),
                                item(2, "Grey", MvTone::neutral, false), item(3, "Blue")};
        // Items and title are passed as functions. The lambda copies the list, so it does not
        // depend on the local variable staying alive.
        captureInto(showMvChoiceDialog<int>(t->root.get(), [items] { return items; }, [] { return QStringLiteral("Group color"); }), out);
        t->advanceMs(250);
        const auto rowsShown = dialogRoute()->findChildren<MvChoiceRow*>();
        // Heading and divider make no choice row, so the indices 0, 1 and 2 are Red, Grey and
        // Blue.
        QCOMPARE(rowsShown.size(), 3);
        QVERIFY(!rowsShown[1]->isActive());
        // A click on the disabled row must leave the dialog open, as the next click uses the same
        // row pointers.
        QTest::mouseClick(rowsShown[1], Qt::LeftButton);
        t->settle();
        QVERIFY(!out->has_value());
        QTest::mouseClick(rowsShown[2], Qt::LeftButton);
        t->settle();
        QCOMPARE(*out, std::optional<int>(3));
        t->advanceMs(250);

        // The 7 is in none of the items. It has to be replaced by an empty result when the cancel
        // button is pressed.
        auto cancelled = std::make_shared<std::optional<int>>(7);
        captureInto(showMvChoiceDialog<int>(t->root.get(), [items] { return items; }, [] { return QStringLiteral("Group color"); }), cancelled);
        t->advanceMs(250);
        QTest::mouseClick(dialogRoute()->findChild<MvButton*>("mv-choice-cancel"), Qt::LeftButton);
        t->settle();
        QVERIFY(!cancelled->has_value());
    }
};

// Supplies main() with a QApplication and runs the private slots as tests, using those ending in
// _data as row sources. The moc include is needed because the Q_OBJECT class is defined in this
// .cpp and not in a header.
QTEST_MAIN(TestMvMenus)
#include "tst_mv_menus.moc"
