// The workspace tab bar: slots, the window test, reordering by half a tab width, dragging a tab out of
// the window, closing and the tab menu, all driven by mouse events.

#include "app/presentation/task_tools/workspace_tab_bar.h"
#include "app/ui/drag/drag_kit.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_popup.h"
#include "app/state/entity_open.h"

#include "../ui/ui_test_env.h"

#include <QLabel>
#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// A window 1,078 wide whose bar leaves exactly 1,000 to the strip (78 go to the window's buttons).
struct BarRig {
    UiTestEnv ui{QSize(1078, 400)};
    WorkspaceTabBar* bar = nullptr;
    // The rig's own copy of the tab order. The bar reports a reorder, and the rig changes this
    // list and hands it back.
    QList<WorkspaceTabBarItem> items;
    // The lists below record the callbacks in the order they arrive, so a test can check both the
    // arguments and how often each one ran.
    QList<QPair<int, int>> reorders;
    QList<int> closed;
    QList<int> detached;
    QList<int> selected;
    QList<int> opened;

    explicit BarRig(int tabs, bool windows = true) {
        bar = new WorkspaceTabBar(ui.root.get());
        bar->setGeometry(0, 0, 1078, WorkspaceTabBar::kHeight);
        items << WorkspaceTabBarItem{1, QStringLiteral("Home"), TabBarIcon::home, false};
        // Uids start as index + 1, so tab 2 sits at index 1. After a reorder the two differ, which
        // is why the helpers take uids and the reorders hold indexes.
        for (int i = 1; i < tabs; ++i)
            items << WorkspaceTabBarItem{i + 1, QStringLiteral("Tab %1").arg(i + 1), TabBarIcon::task, true};
        WorkspaceTabBar::Actions actions;
        // The callbacks capture this, so a BarRig has to stay where it was constructed.
        actions.onSelect = [this](int uid) { selected << uid; };
        actions.onClose = [this](int uid) { closed << uid; };
        // As the frame's tabs do: move the item and hand the bar the new order.
        actions.onReorder = [this](int from, int to) {
            reorders << qMakePair(from, to);
            // The lower bound 1 keeps Home at index 0. std::clamp needs a low bound no greater
            // than the high one, so a reorder requires at least two items.
            items.move(from, std::clamp(to, 1, int(items.size()) - 1));
            // Runs while the bar is still inside its drag, so setItems has to accept a new order
            // without ending the drag.
            bar->setItems(items, bar->activeUid());
        };
        // Without view windows both callbacks stay empty, and that is what tells the bar not to
        // offer detaching or the window entry in the menu.
        if (windows) {
            actions.onDetach = [this](int uid) { detached << uid; };
            actions.onOpenInWindow = [this](int uid) { opened << uid; };
        }
        bar->setActions(std::move(actions));
        bar->setItems(items, 1);
    }

    // Looks the tab up by uid, so the result stays the same tab after a reorder.
    QWidget* tab(int uid) const { return bar->tab(uid); }
    QWidget* hint() const { return bar->findChild<QWidget*>(QStringLiteral("workspace-tab-drop-hint")); }
    int indexOf(int uid) const {
        for (int i = 0; i < items.size(); ++i)
            if (items[i].uid == uid)
                return i;
        return -1;
    }
    // Presses on a tab; the first move goes to the pressed tab (it starts the drag), later ones to the
    // window, relative to where the press was.
    QPoint pressedAt;
    void press(int uid) {
        QTest::mousePress(tab(uid), Qt::LeftButton, {}, QPoint(20, 10));
        // Kept in root coordinates because the tab moves under the pointer during the drag, so its
        // own coordinates would shift.
        pressedAt = tab(uid)->mapTo(ui.root.get(), QPoint(20, 10));
    }
    // dx counts from the press at x 20 inside the tab: startBy(2, 103) moves to x 123.
    void startBy(int uid, int dx) { QTest::mouseMove(tab(uid), QPoint(20 + dx, 10)); }
    // The distance is from the press, not from the last move: moveBy(104) and then moveBy(312)
    // ends 312 away.
    void moveBy(int dx, int dy = 0) { moveTo(pressedAt + QPoint(dx, dy)); }
    void moveTo(QPoint inRoot) { QTest::mouseMove(ui.root.get(), inRoot); }
    void release(QPoint inRoot) { QTest::mouseRelease(ui.root.get(), Qt::LeftButton, {}, inRoot); }
};

} // namespace

class TestWorkspaceTabBar : public QObject {
    Q_OBJECT

private slots:
    void slotWidths_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("tabWidth");
        QTest::addColumn<double>("strip");
        // The numbers below fit one rule: the room less 32 and less Home's 92 is shared by the
        // other tabs, held between 112 and 208. With no other tab the width stays at 208 and the
        // strip is just Home.
        QTest::newRow("only Home") << 1 << 500.0 << 208.0 << 92.0;
        QTest::newRow("Home and one tab") << 2 << 332.0 << 208.0 << 300.0;
        // 400 - 32 - 92 = 276, shared by two tabs, gives 138 each; the strip is 92 + 276 = 368.
        QTest::newRow("three tabs share the room") << 3 << 400.0 << 138.0 << 368.0;
        // 876 shared by ten tabs would be 87.6 each, so the minimum of 112 applies and the strip
        // grows to 92 + 1,120 = 1,212, wider than its room.
        QTest::newRow("eleven tabs in 1,000") << 11 << 1000.0 << 112.0 << 1212.0;
        // Even without room the tabs keep their minimum: 92 + 2 x 112 = 316.
        QTest::newRow("no room at all") << 3 << 10.0 << 112.0 << 316.0;
    }
    void slotWidths() {
        QFETCH(int, count);
        QFETCH(double, available);
        QFETCH(double, tabWidth);
        QFETCH(double, strip);
        // Plain arithmetic that needs no widget, so the edge cases can be tested without a window.
        const WorkspaceTabSlots s = WorkspaceTabSlots::compute(count, available);
        QCOMPARE(s.tabWidth, tabWidth);
        QCOMPARE(s.stripWidth(), strip);
        QCOMPARE(s.x(0), 0.0);
        QCOMPARE(s.width(0), 92.0);
        // The third slot starts after Home and one tab: 92 + 138 = 230 in the case of three tabs.
        if (count > 2)
            QCOMPARE(s.x(2), 92.0 + tabWidth);
    }

    void elevenTabsScrollInTheirStrip() {
        BarRig rig(11);
        QVERIFY(rig.ui.showRoot());
        QCOMPARE(rig.bar->leftInset(), 78);
        QCOMPARE(rig.tab(1)->geometry(), QRect(0, 0, 92, 34));
        QCOMPARE(rig.tab(2)->geometry(), QRect(92, 0, 112, 34));
        QCOMPARE(rig.tab(11)->geometry(), QRect(92 + 9 * 112, 0, 112, 34));
        // The visible part of the strip is the 1,000 less the same 32 that the slot widths leave
        // out, and it starts after the left inset.
        QCOMPARE(rig.bar->stripRect(), QRect(78, 6, 968, 34));
        // The strip scrolls sideways to show the rest.
        QWheelEvent wheel(QPointF(500, 20), rig.bar->mapToGlobal(QPointF(500, 20)), QPoint(0, -400), QPoint(0, -400),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(rig.bar, &wheel);
        // The wheel asks for 400, but the strip overhangs by 1,212 - 968 = 244, so the offset
        // stops there.
        QCOMPARE(rig.bar->scrollOffset(), 1212.0 - 968.0);
        // At the end of the scroll the last tab's right edge meets the strip's: 78 + 1,100 - 244 +
        // 112 = 1,046.
        QCOMPARE(rig.tab(11)->mapTo(rig.bar, QPoint(0, 0)).x() + 112, 78 + 968);
    }

    void outsideWindow_data() {
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<bool>("outside");
        QTest::newRow("inside") << QPointF(10, 10) << false;
        QTest::newRow("top-left corner") << QPointF(0, 0) << false;
        // All four edges belong to the window, so a pointer resting exactly on one does not tear
        // the tab off.
        QTest::newRow("on the right edge") << QPointF(800, 300) << false;
        QTest::newRow("on the bottom edge") << QPointF(300, 600) << false;
        // Half a pixel is enough to be outside, so the position must not be rounded to whole
        // pixels first.
        QTest::newRow("left of it") << QPointF(-0.5, 10) << true;
        QTest::newRow("right of it") << QPointF(800.5, 10) << true;
        QTest::newRow("above it") << QPointF(10, -1) << true;
        QTest::newRow("below it") << QPointF(10, 601) << true;
    }
    void outsideWindow() {
        QFETCH(QPointF, position);
        QFETCH(bool, outside);
        QCOMPARE(isOutsideWindow(position, QSizeF(800, 600)), outside);
    }

    void clickSelectsAndReorderWaitsForHalfATab() {
        BarRig rig(4); // w = 208
        QVERIFY(rig.ui.showRoot());
        QTest::mouseClick(rig.tab(3), Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(rig.selected, QList<int>{3});
        rig.press(2);
        // One pixel short of half a width (104): the drag has started, but no slot has changed.
        rig.startBy(2, 103);
        QCOMPARE(rig.bar->dragUid(), std::optional<int>(2));
        QVERIFY(rig.reorders.isEmpty());
        rig.moveBy(104); // half a tab width: the next slot
        QCOMPARE(rig.reorders, (QList<QPair<int, int>>{{1, 2}}));
        rig.moveBy(312); // one and a half widths
        // The second reorder starts from index 2, where the first one left the tab, so each step
        // is reported from the current place.
        QCOMPARE(rig.reorders, (QList<QPair<int, int>>{{1, 2}, {2, 3}}));
        rig.moveTo(QPoint(1000, 20)); // never past the last slot
        QCOMPARE(rig.reorders.size(), 2);
        // The press was at root x 78 + 92 + 20 = 190, so the pointer has gone 810. The tab is held
        // at the last slot, 92 + 416 = 508, and since it is already there no third reorder is
        // reported.
        QCOMPARE(rig.bar->dragX(), 92.0 + 2 * 208);
        QCOMPARE(rig.tab(2)->x(), 92 + 2 * 208); // under the pointer, not sliding
        rig.release(QPoint(1000, 20));
        QVERIFY(!rig.bar->dragUid());
        QCOMPARE(rig.indexOf(2), 3);
        QVERIFY(rig.detached.isEmpty());
        QVERIFY(rig.selected == QList<int>{3}); // a drag is not a click
    }

    void homeTabStaysAndNothingPassesIt() {
        BarRig rig(4);
        QVERIFY(rig.ui.showRoot());
        rig.press(1);
        // 300 pixels would be more than enough for any other tab; Home does not start a drag at
        // all.
        rig.startBy(1, 300);
        QVERIFY(!rig.bar->dragUid());
        QVERIFY(!DragKit::of(rig.bar).current());
        QTest::mouseRelease(rig.tab(1), Qt::LeftButton, {}, QPoint(320, 10));
        // A tab dragged to the far left stops at the first slot after Home.
        rig.press(3);
        rig.startBy(3, -250); // still inside the window
        // Tab 3 starts at 92 + 208 = 300 and would go to 50. It stops at 92, right after Home, and
        // the reorder goes to index 1 and not 0.
        QCOMPARE(rig.bar->dragX(), 92.0);
        QCOMPARE(rig.reorders, (QList<QPair<int, int>>{{2, 1}}));
        rig.release(QPoint(100, 20));
        QCOMPARE(rig.items.first().uid, 1);
        // Home has no close button and ignores middle clicks.
        QVERIFY(!rig.bar->findChild<QWidget*>(QStringLiteral("workspace-tab-close-1")));
        QTest::mouseClick(rig.tab(1), Qt::MiddleButton, {}, QPoint(20, 10));
        QVERIFY(rig.closed.isEmpty());
        QTest::mouseClick(rig.tab(2), Qt::MiddleButton, {}, QPoint(20, 10));
        QCOMPARE(rig.closed, QList<int>{2});
    }

    void draggingOutShowsTheHintAndDetachesOnce() {
        BarRig rig(4);
        QVERIFY(rig.ui.showRoot());
        rig.press(2);
        rig.startBy(2, 10);
        QVERIFY(!rig.hint()->isVisible());
        // 400 is 210 to the right of the press at 190, past the 104 that would reorder inside the
        // window, so the empty list below is due to being outside.
        rig.moveTo(QPoint(400, -30)); // above the window, sideways past half a tab
        QVERIFY(rig.bar->outside());
        QVERIFY(rig.hint()->isVisible());
        // QRect::right() is x + width - 1, so the 1 gives the true edge: the hint ends 12 before
        // the bar's right edge.
        QCOMPARE(rig.hint()->geometry().right() + 1, rig.bar->width() - 12);
        QVERIFY(rig.reorders.isEmpty()); // no reordering while outside
        // Back inside: the hint goes and reordering resumes.
        rig.moveTo(QPoint(400, 20));
        QVERIFY(!rig.bar->outside());
        QVERIFY(!rig.hint()->isVisible());
        // The 210 is about one width of 208, so the tab takes one step, from index 1 to 2, as soon
        // as the pointer is back inside.
        QCOMPARE(rig.reorders, (QList<QPair<int, int>>{{1, 2}}));
        rig.moveTo(QPoint(400, -30));
        rig.release(QPoint(400, -30));
        // The release position decides: the tab is detached on release, not when it crosses the
        // edge.
        QCOMPARE(rig.detached, QList<int>{2});
        QVERIFY(!rig.bar->outside());
        QVERIFY(!rig.hint()->isVisible());
        QVERIFY(!rig.bar->dragUid());
        rig.ui.settle();
        // Checked again once pending events have run, so a second, delayed detach would show up
        // here.
        QCOMPARE(rig.detached.size(), 1);
    }

    void theDropHintKeepsItsMarginAtTheInterfaceScale() {
        BarRig rig(4);
        rig.bar->setInterfaceScale(1.5);
        QVERIFY(rig.ui.showRoot());
        rig.press(2);
        rig.startBy(2, 10);
        rig.moveTo(QPoint(400, -30));
        QVERIFY(rig.hint()->isVisible());
        // The margin scales along with the interface: 12 x 1.5 = 18.
        QCOMPARE(rig.hint()->geometry().right() + 1, rig.bar->width() - 18);
        rig.moveTo(QPoint(400, 20));
        // Ends the drag back inside the window, so this test does not detach a tab.
        rig.release(QPoint(400, 20));
    }

    void withoutWindowsATabDraggedOutOnlyReorders() {
        BarRig rig(4, false);
        QVERIFY(rig.ui.showRoot());
        rig.press(2);
        rig.startBy(2, 10);
        rig.moveTo(QPoint(400, -30));
        // The same point that counts as outside with view windows. Here the height is ignored and
        // the 210 sideways still moves the tab by one slot.
        QVERIFY(!rig.bar->outside());
        QVERIFY(!rig.hint()->isVisible());
        QCOMPARE(rig.reorders, (QList<QPair<int, int>>{{1, 2}}));
        rig.release(QPoint(400, -30));
        QVERIFY(rig.detached.isEmpty());
    }

    void tabMenu_data() {
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QStringList>("entries");
        // The order counts as well: the window entry comes first, and the click further down uses
        // the first row.
        QTest::newRow("with view windows") << true << QStringList{"window", "close"};
        QTest::newRow("without") << false << QStringList{"close"};
    }
    void tabMenu() {
        QFETCH(bool, windows);
        QFETCH(QStringList, entries);
        BarRig rig(3, windows);
        QVERIFY(rig.ui.showRoot());
        auto* close = rig.bar->findChild<QWidget*>(QStringLiteral("workspace-tab-close-2"));
        QVERIFY(close);
        // Built with the same shortcut helper as the app, so the expected text follows the
        // platform.
        QCOMPARE(close->toolTip(), QStringLiteral("Close tab (%1)").arg(entityShortcut(QStringLiteral("W"))));
        QTest::mousePress(rig.tab(1), Qt::RightButton, {}, QPoint(20, 10));
        rig.ui.advanceMs(200);
        QVERIFY(!rig.ui.root->findChild<MvMenuRow*>()); // Home has no menu
        QTest::mousePress(rig.tab(2), Qt::RightButton, {}, QPoint(20, 10));
        rig.ui.advanceMs(200);
        // The menu's rows are looked for under the root, since the menu opens over the window and
        // not inside the bar.
        QList<MvMenuRow*> rows = rig.ui.root->findChildren<MvMenuRow*>();
        QStringList values;
        for (MvMenuRow* row : rows)
            values << row->item().value.toString();
        QCOMPARE(values, entries);
        // The first row is the window entry in one data row and the close entry in the other, so
        // the two together cover both actions.
        QTest::mouseClick(rows.first(), Qt::LeftButton);
        rig.ui.advanceMs(300);
        if (windows)
            QCOMPARE(rig.opened, QList<int>{2});
        else
            QCOMPARE(rig.closed, QList<int>{2});
    }

    void emptyBarMovesAndZoomsTheWindow() {
        BarRig rig(2);
        QVERIFY(rig.ui.showRoot());
        auto* area = rig.bar->findChild<QWidget*>(QStringLiteral("workspace-tab-bar-drag"));
        QVERIFY(area);
        // With two tabs the strip is used up to 92 + 208 = 300, so x 900 is well clear of them.
        QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(900, 20));
        // A separate press and a move of 20 pixels, which must ask for a window move and not for
        // another zoom.
        QTest::mousePress(area, Qt::LeftButton, {}, QPoint(900, 20));
        QTest::mouseMove(area, QPoint(920, 20));
        QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(920, 20));
        QStringList calls;
        for (const auto& call : rig.ui.bridge.calls)
            calls << call.method;
        // Checks that the calls are among those recorded, so other bridge calls made on the way do
        // not matter.
        QVERIFY(calls.contains(QStringLiteral("zoom")));
        QVERIFY(calls.contains(QStringLiteral("startDrag")));
    }
};

QTEST_MAIN(TestWorkspaceTabBar)
#include "tst_workspace_tab_bar.moc"
