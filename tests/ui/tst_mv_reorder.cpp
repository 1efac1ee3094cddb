// FLIP reorder scope and items, animated lists with exit ghosts, the sliver list and the reveal,
// sampled on the fake clock.

#include "app/ui/mv_reorder.h"

#include "ui_test_env.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// With the default height and no spacing, the row at position n rests at y = 40 * n, which most
// expected positions here are built on. The label has no parent; the item or list that receives it
// places it.
QLabel* row(const QString& text, int height = 40) {
    auto* l = new QLabel(text);
    l->setObjectName(QStringLiteral("row-") + text);
    l->setFixedHeight(height);
    return l;
}

// Makes new labels on each call, even for keys a list already holds, so a test that needs the same
// widget back must keep its pointer.
QList<MvKeyedWidget> rows(const QStringList& keys) {
    QList<MvKeyedWidget> out;
    for (const QString& k : keys) out << MvKeyedWidget{k, row(k)};
    return out;
}

// The share of a 250 ms slide or life animation shown at `ms`.
double eased(MvCurve curve, int ms) { return mvCurve(curve, ms / 250.0); }

} // namespace

class TestMvReorder : public QObject {
    Q_OBJECT

    std::unique_ptr<UiTestEnv> t;

    // A scope over a plain column of items, reordered by hand as a screen would.
    struct Plain {
        // Plain pointers into the widget tree under the root: copying a Plain shares the same
        // widgets, and they must not be used once cleanup has run.
        MvReorderScope* scope;
        QWidget* box;
        QVBoxLayout* layout;
        QHash<QString, MvReorderItem*> items;
        // Deleting a QLayoutItem does not delete its widget, so the same items are put back in the
        // new order. Measuring has to come before the layout is emptied, because the slide starts
        // from the places recorded then.
        void order(const QStringList& ids) {
            scope->setItems(ids); // measure first
            while (QLayoutItem* i = layout->takeAt(0)) delete i;
            for (const QString& id : ids) layout->addWidget(items.value(id));
            // The old stretch was removed with the other layout items; without a new one the spare
            // height would be shared out among the rows.
            layout->addStretch(1);
        }
    };
    // Builds the items as not entering and orders them before the scope is shown, so they start at
    // rest in their places and the next order() is the first move.
    Plain plain(const QStringList& ids) {
        Plain p;
        p.box = new QWidget;
        p.layout = new QVBoxLayout(p.box);
        p.layout->setContentsMargins(0, 0, 0, 0);
        p.layout->setSpacing(0);
        p.scope = new MvReorderScope(p.box, t->root.get());
        p.scope->setGeometry(0, 0, 300, 400);
        for (const QString& id : ids) {
            auto* item = new MvReorderItem(id, row(id), false, p.box);
            p.items.insert(id, item);
        }
        p.order(ids);
        p.scope->show();
        t->settle();
        return p;
    }
    // This y is in the box's coordinates, not the item's: a row at rest in third place reads 80,
    // just as its item does. The item stands at the laid-out place and the row at the drawn one,
    // so they differ only during a slide.
    int rowY(const Plain& p, const QString& id) { return p.items.value(id)->row()->y(); }

    // Returns a column at rest: the 300 ms outlast a 250 ms animation, so what a test sees
    // afterwards comes from its own changes. Passing true gives the column its own scope; the
    // tests that pass false do without one or use an outer scope.
    MvAnimatedColumn* column(const QStringList& keys) {
        auto* c = new MvAnimatedColumn(true, t->root.get());
        c->setGeometry(0, 0, 300, 500);
        c->setChildren(rows(keys));
        c->show();
        t->advanceMs(300);
        return c;
    }
    // Works for ghosts as well, but the key must still be placed, as the item is used without a
    // null check.
    QWidget* rowOf(MvAnimatedChildren* list, const QString& key) { return list->itemFor(key)->row(); }

private slots:
    void init() {
        t = std::make_unique<UiTestEnv>(QSize(400, 600));
        QVERIFY(t->showRoot());
    }
    void cleanup() { t.reset(); }

    // A column inside a layout grows its place there as a row grows in (a card showing one more task).
    void columnGrowsItsPlaceInTheParentLayout() {
        auto* box = new QWidget(t->root.get());
        box->setGeometry(0, 0, 300, 500);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* c = new MvAnimatedColumn(false);
        layout->addWidget(c);
        // Takes up the rest of the 500 pixels, so the column's height is that of its rows alone.
        layout->addStretch(1);
        c->setChildren(rows({"a", "b"}));
        box->show();
        t->advanceMs(400);
        QCOMPARE(c->height(), 80);
        c->setChildren(rows({"a", "b", "c"}));
        t->advanceMs(400);
        QCOMPARE(c->height(), 120);
        // QRect::bottom() is y + height - 1, so one is added: the third row covers 80 to 119 and
        // ends at 120.
        QCOMPARE(rowOf(c, "c")->geometry().bottom() + 1, 120);
    }

    void swapSlidesFromOldPlaces() {
        Plain p = plain({"a", "b", "c"});
        QCOMPARE(rowY(p, "a"), 0);
        QCOMPARE(rowY(p, "c"), 80);
        // c goes from 80 to 0 and a from 0 to 80, while b keeps its place at 40 and so has nothing
        // to slide.
        p.order({"c", "b", "a"});
        t->settle();
        // Laid out at the new places, drawn at the old ones.
        QCOMPARE(p.items["c"]->y(), 0);
        QCOMPARE(rowY(p, "c"), 80);
        QCOMPARE(rowY(p, "a"), 0);
        QCOMPARE(rowY(p, "b"), 40); // did not move
        QVERIFY(!p.items["b"]->isSliding());
        t->advanceMs(96); // a frame of the 16 ms animation clock
        // Of c's 80 pixel offset, the part not yet covered at 96 / 250 = 0.384 of the slide. The
        // drawn rows get a tolerance of a whole pixel because widget positions are integers, while
        // the translation is fractional.
        const double expectedC = 80 * (1 - eased(MvCurve::easeInOutCubic, 96));
        QVERIFY(std::abs(p.items["c"]->translation().y() - expectedC) < 0.5);
        QVERIFY(std::abs(rowY(p, "c") - expectedC) <= 1);
        // a makes the mirrored move, so its y is what c's offset lacks of 80.
        QVERIFY(std::abs(rowY(p, "a") - (80 - expectedC)) <= 1);
        // The pointer finds each row where it is drawn.
        QCOMPARE(p.box->childAt(10, rowY(p, "c") + 5), p.items["c"]->row());
        // Brings the slide to 256 ms, just past its 250.
        t->advanceMs(160);
        QCOMPARE(rowY(p, "c"), 0);
        QCOMPARE(rowY(p, "a"), 80);
    }

    void reorderDuringSlideStartsWhereSeen() {
        Plain p = plain({"a", "b", "c"});
        p.order({"c", "b", "a"});
        // About halfway, so c is drawn between its old place at 80 and its new one at 0.
        t->advanceMs(128);
        const int seen = rowY(p, "c");
        QVERIFY(seen > 0 && seen < 80);
        // c's laid-out place changes from 0 to 40 in the middle of its slide. The new slide has to
        // start at the drawn position, not at either laid-out place, or the row would jump.
        p.order({"b", "c", "a"});
        t->settle();
        QCOMPARE(p.items["c"]->y(), 40);
        QCOMPARE(rowY(p, "c"), seen); // no jump
        // The second slide gets the full 250 ms again instead of the remainder of the first.
        t->advanceMs(260);
        QCOMPARE(rowY(p, "c"), 40);
    }

    void farMovesJump() {
        auto* box = new QWidget;
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* scope = new MvReorderScope(box, t->root.get());
        scope->setGeometry(0, 0, 300, 3200);
        QHash<QString, MvReorderItem*> items;
        // The tall row makes the distance: swapping the short rows around it moves each by 40 +
        // 3000 = 3040 pixels. The first element names the pair type that the two bare braces after
        // it convert to.
        for (const auto& [id, h] : {std::pair{QString("a"), 40}, {QString("tall"), 3000}, {QString("b"), 40}}) {
            items.insert(id, new MvReorderItem(id, row(id, h), false, box));
            layout->addWidget(items.value(id));
        }
        layout->addStretch(1);
        scope->setItems({"a", "tall", "b"});
        scope->show();
        t->settle();
        // As in Plain::order, the ids go to the scope while the old layout still stands.
        scope->setItems({"b", "tall", "a"});
        while (QLayoutItem* i = layout->takeAt(0)) delete i;
        for (const char* id : {"b", "tall", "a"}) layout->addWidget(items.value(QString::fromLatin1(id)));
        layout->addStretch(1);
        t->settle();
        QCOMPARE(items["b"]->row()->y(), 0);
        QCOMPARE(items["a"]->row()->y(), 3040);
        QVERIFY(!items["a"]->isSliding() && !items["b"]->isSliding()); // 3040 pixels: no slide
    }

    void rowRebuiltInAnotherColumnSlides() {
        // Two columns side by side under one scope; the card moves to the second column as a new item.
        auto* board = new QWidget;
        auto* left = new QWidget(board);
        auto* right = new QWidget(board);
        left->setGeometry(0, 0, 150, 400);
        right->setGeometry(200, 0, 150, 400);
        auto* leftLayout = new QVBoxLayout(left);
        auto* rightLayout = new QVBoxLayout(right);
        for (auto* l : {leftLayout, rightLayout}) {
            l->setContentsMargins(0, 0, 0, 0);
            l->setSpacing(0);
            // Keeps the rows at the top of each column with no stretch, including when a column
            // has only one row.
            l->setAlignment(Qt::AlignTop);
        }
        auto* scope = new MvReorderScope(board, t->root.get());
        scope->setGeometry(0, 0, 400, 400);
        auto* first = new MvReorderItem("x", row("x"), false, left);
        auto* card = new MvReorderItem("card", row("card"), false, left);
        leftLayout->addWidget(first);
        leftLayout->addWidget(card);
        scope->setItems({"x", "card"});
        scope->show();
        t->settle();
        QCOMPARE(card->row()->mapTo(board, QPoint(0, 0)), QPoint(0, 40));
        scope->setItems({"x", "card"}); // same ids: nothing measured
        // The order differs from the last call, so this one measures. It has to happen before the
        // card is deleted, since its old place can't be read afterwards.
        scope->setItems({"card", "x"});
        delete card;
        // The scope matches by id, so this item takes over the old card's place although the item,
        // the row and the parent are all new.
        auto* moved = new MvReorderItem("card", row("card2"), false, right);
        rightLayout->addWidget(moved);
        t->settle();
        QCOMPARE(moved->sizeFactor(), 1.0); // it moved rather than appeared
        QVERIFY(moved->isSliding());
        // Mapped to the board because the two columns have different origins. The item already
        // lies in the right column, yet its row is drawn 200 pixels to the left and 40 down.
        QCOMPARE(moved->row()->mapTo(board, QPoint(0, 0)), QPoint(0, 40)); // drawn where the old card was
        t->advanceMs(260);
        QCOMPARE(moved->row()->mapTo(board, QPoint(0, 0)), QPoint(200, 0));
    }

    void reducedMotionAndSuppressJumpToTheEnd() {
        Plain p = plain({"a", "b", "c"});
        t->env.setReducedMotion(true);
        p.order({"c", "b", "a"});
        t->settle();
        QCOMPARE(rowY(p, "c"), 0);
        QVERIFY(!p.items["c"]->isSliding());
        // Motion is allowed again before the next reorder, so only the suppress callback can be
        // what stops that slide.
        t->env.setReducedMotion(false);
        bool dragging = true;
        p.scope->setSuppress([&dragging] { return dragging; });
        p.order({"a", "b", "c"});
        t->settle();
        QCOMPARE(rowY(p, "c"), 80);
        QVERIFY(!p.items["c"]->isSliding());
    }

    // With no scope above them, the flag passed to the constructor decides alone: false starts at
    // full size, true grows in over 250 ms.
    void itemWithoutScope() {
        auto* box = new QWidget(t->root.get());
        auto* layout = new QVBoxLayout(box);
        auto* plainItem = new MvReorderItem("x", row("x"), false);
        auto* entering = new MvReorderItem("y", row("y"), true);
        layout->addWidget(plainItem);
        layout->addWidget(entering);
        box->show();
        t->settle();
        QCOMPARE(plainItem->sizeFactor(), 1.0);
        QVERIFY(entering->sizeFactor() < 1);
        t->advanceMs(260);
        QCOMPARE(entering->sizeFactor(), 1.0);
    }

    void removingMiddleRowLeavesShrinkingGhost() {
        MvAnimatedColumn* list = column({"a", "b", "c"});
        QVERIFY(list->enteringKeys().isEmpty()); // the first filling animates nothing
        QCOMPARE(list->itemFor("a")->sizeFactor(), 1.0);
        list->setChildren(rows({"a", "c"}));
        t->settle();
        // placedKeys lists ghosts among the live rows, while ghostKeys has the ghosts alone. The
        // removed row holds its old position between its neighbours.
        QCOMPARE(list->placedKeys(), (QStringList{"a", "b", "c"}));
        QCOMPARE(list->ghostKeys(), QStringList{"b"});
        // A row on its way out must not take clicks.
        QVERIFY(list->itemFor("b")->row()->testAttribute(Qt::WA_TransparentForMouseEvents));
        t->advanceMs(128);
        // Exiting runs the curve backwards: at 128 of 250 ms the remaining share is 0.488, and the
        // ease of that gives both the size and the opacity.
        const double factor = mvCurve(MvCurve::easeInCubic, 1 - 128 / 250.0);
        QVERIFY(std::abs(list->itemFor("b")->sizeFactor() - factor) < 0.02);
        QVERIFY(std::abs(list->itemFor("b")->opacity() - factor) < 0.02);
        // The third row closes the gap as the ghost shrinks.
        QVERIFY(std::abs(rowOf(list, "c")->y() - (40 + 40 * factor)) <= 1.5);
        t->advanceMs(200);
        QCOMPARE(list->placedKeys(), (QStringList{"a", "c"}));
        QVERIFY(list->ghostKeys().isEmpty());
        QCOMPARE(rowOf(list, "c")->y(), 40);
    }

    void ghostsKeepTheirOrder_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("placed");
        // Each ghost follows the row that stood before it, even when that row is a ghost too: 2
        // follows 1, 3 follows 2 and 4 follows 3.
        QTest::newRow("run of three") << QStringList{"1", "2", "3", "4", "5", "6"} << QStringList{"1", "5", "6"}
                                      << QStringList{"1", "2", "3", "4", "5", "6"};
        // A ghost with no row before it stays at the front.
        QTest::newRow("first row") << QStringList{"1", "2", "3"} << QStringList{"2", "3"}
                                   << QStringList{"1", "2", "3"};
        // Ghosts go where their predecessor goes: 1 has moved behind 4, so 2 and 3 come after it
        // there.
        QTest::newRow("removed and moved") << QStringList{"1", "2", "3", "4"} << QStringList{"4", "1"}
                                           << QStringList{"4", "1", "2", "3"};
    }
    void ghostsKeepTheirOrder() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QStringList, placed);
        MvAnimatedColumn* list = column(before);
        list->setChildren(rows(after));
        t->settle();
        QCOMPARE(list->placedKeys(), placed);
        t->advanceMs(300);
        QCOMPARE(list->placedKeys(), after);
    }

    // Ghosts run on their own clocks. 3 and 4 start at 0 ms and are gone by 270; 2 starts at 100
    // ms, is only 170 ms old at that point, and is gone by 290. The order has to hold while a
    // ghost follows another ghost and when they finish in a different order from the one they
    // stand in.
    void completedGhostHandsOnItsPlace() {
        MvAnimatedColumn* list = column({"1", "2", "3", "4", "5"});
        list->setChildren(rows({"1", "2", "5"})); // ghosts 3, 4 after 2
        t->advanceMs(100);
        list->setChildren(rows({"1", "5"}));        // ghost 2 after 1; 3 still follows 2
        t->settle();
        QCOMPARE(list->placedKeys(), (QStringList{"1", "2", "3", "4", "5"}));
        t->advanceMs(170); // 3 and 4 are done, 2 is not
        QCOMPARE(list->ghostKeys(), QStringList{"2"});
        QCOMPARE(list->placedKeys(), (QStringList{"1", "2", "5"}));
        t->advanceMs(120);
        QCOMPARE(list->placedKeys(), (QStringList{"1", "5"}));
    }

    void readdingDropsTheGhost() {
        MvAnimatedColumn* list = column({"a", "b", "c"});
        // Kept so that the very same label can be handed back; the ghost goes on showing it after
        // the removal.
        QWidget* b = rowOf(list, "b");
        list->setChildren(rows({"a", "c"}));
        t->advanceMs(100);
        const double shrunk = list->itemFor("b")->sizeFactor();
        // Null rows mark keys that are already in the list and bring no new widget. Only b brings
        // one, its own old label.
        list->setChildren({{"a", nullptr}, {"b", b}, {"c", nullptr}});
        t->settle();
        QVERIFY(list->ghostKeys().isEmpty());
        QVERIFY(!list->itemFor("b")->isExiting());
        QCOMPARE(rowOf(list, "b"), b);
        t->advanceMs(40);
        // Growth resumes from the size the ghost had reached instead of starting at nothing.
        QVERIFY(list->itemFor("b")->sizeFactor() > shrunk); // grows back from its size
        t->advanceMs(300);
        QCOMPARE(list->itemFor("b")->sizeFactor(), 1.0);
        QCOMPARE(list->placedKeys(), (QStringList{"a", "b", "c"}));
    }

    // A list emptied and at once filled with other rows: the first filling after empty animates
    // nothing new, but the rows that left still shrink away where they stood, ahead of the new ones.
    void emptiedAndRefilledKeepsTheGhostsShrinking() {
        MvAnimatedColumn* list = column({"a", "b"});
        // Emptying the list turns both rows into ghosts, with no live row left for them to follow.
        list->setChildren({});
        t->advanceMs(100);
        const double shrunk = list->itemFor("a")->sizeFactor();
        QVERIFY(shrunk < 1);
        list->setChildren(rows({"c"}));
        t->settle();
        QCOMPARE(list->ghostKeys(), (QStringList{"a", "b"}));
        QCOMPARE(list->placedKeys(), (QStringList{"a", "b", "c"}));
        // The list had no live rows, so c appears at full size at once, ghosts or not.
        QCOMPARE(list->itemFor("c")->sizeFactor(), 1.0);
        // The ghosts are 160 ms old here and still shrinking: the refill neither restarted nor
        // ended their exit.
        t->advanceMs(60);
        QVERIFY(list->itemFor("a")->sizeFactor() < shrunk);
        t->advanceMs(200);
        QVERIFY(list->ghostKeys().isEmpty());
        QCOMPARE(list->placedKeys(), QStringList{"c"});
    }

    void unrelatedListsAndLimits() {
        QStringList first, second;
        for (int i = 0; i < 40; ++i) {
            first << QStringLiteral("old%1").arg(i);
            second << QStringLiteral("new%1").arg(i);
        }
        // No key is shared, so all 40 old rows leave and all 40 new ones enter in one change. The
        // leaving rows are too many for ghosts, yet the entering ones still grow, unlike under an
        // outer scope, where 31 are already too many.
        MvAnimatedColumn* list = column(first);
        list->setChildren(rows(second));
        t->settle();
        QVERIFY(list->ghostKeys().isEmpty()); // 40 removed: they vanish at once
        t->advanceMs(50);
        QVERIFY(list->itemFor("new0")->sizeFactor() < 1); // the own scope counts all 40 as entering
        t->advanceMs(300);
    }

    void outerScopeLimitsEntering_data() {
        QTest::addColumn<int>("added");
        QTest::addColumn<bool>("grow");
        // The limit is inclusive: 30 new rows still grow in, and one more makes them all appear at
        // full size.
        QTest::newRow("30 grow") << 30 << true;
        QTest::newRow("31 do not") << 31 << false;
    }
    void outerScopeLimitsEntering() {
        QFETCH(int, added);
        QFETCH(bool, grow);
        auto* holder = new QWidget;
        auto* outer = new MvReorderScope(holder, t->root.get());
        outer->setGeometry(0, 0, 300, 2000);
        // None of the list's keys are known to the outer scope.
        outer->setItems({"unrelated"});
        auto* list = new MvAnimatedColumn(false, holder);
        list->setGeometry(0, 0, 300, 2000);
        outer->show();
        // Filled once with a single row first, because a first filling animates nothing. That row
        // stays in the next list, so exactly `added` rows enter there.
        list->setChildren(rows({"first"}));
        t->advanceMs(300);
        QStringList keys{"first"};
        for (int i = 0; i < added; ++i) keys << QStringLiteral("k%1").arg(i);
        list->setChildren(rows(keys));
        t->advanceMs(50);
        QCOMPARE(list->itemFor("k0")->sizeFactor() < 1, grow);
        t->advanceMs(300);
    }

    void reducedMotionLists() {
        MvAnimatedColumn* list = column({"a", "b", "c"});
        t->env.setReducedMotion(true);
        // One change covers both directions: b leaves without a ghost and d appears at full size.
        list->setChildren(rows({"a", "c", "d"}));
        t->settle();
        QVERIFY(list->ghostKeys().isEmpty());
        QCOMPARE(list->itemFor("d")->sizeFactor(), 1.0);
        // An item told to exit still shrinks over 250 ms.
        bool exited = false;
        MvReorderItem* item = list->itemFor("a");
        item->setOnExited([&exited] { exited = true; });
        // Goes to the item directly, past the list. Reduced motion is still on, so it is the list
        // that skips exits, not the item. The callback is set beforehand so the end of the exit
        // can't be missed.
        item->setExiting(true);
        t->advanceMs(200);
        QVERIFY(!exited);
        QVERIFY(item->sizeFactor() > 0);
        // 260 ms in all, just past the 250 ms exit.
        t->advanceMs(60);
        QVERIFY(exited);
    }

    void suppressClearsGhosts() {
        MvAnimatedColumn* list = column({"a", "b", "c"});
        bool dragging = true;
        list->setSuppress([&dragging] { return dragging; });
        // Removes b and swaps the other two, so both a ghost and a slide would show if the
        // callback were ignored.
        list->setChildren(rows({"c", "a"}));
        t->settle();
        QVERIFY(list->ghostKeys().isEmpty());
        QCOMPARE(rowOf(list, "c")->y(), 0);
        QVERIFY(!list->itemFor("c")->isSliding());
    }

    void sliverListBuildsOnDemand() {
        auto* scroll = new QScrollArea(t->root.get());
        scroll->setGeometry(0, 0, 300, 200);
        scroll->setWidgetResizable(true);
        int builds = 0;
        QStringList keys;
        for (int i = 0; i < 60; ++i) keys << QStringLiteral("r%1").arg(i);
        // The builder is called with an index when a row is needed, and the counter shows how many
        // rows were really made.
        auto* list = new MvAnimatedSliverList([&builds, &keys](int i) {
            ++builds;
            return row(keys.value(i));
        });
        // Matches the real row height: 60 rows come to 2400 pixels, of which the 200 pixel
        // viewport shows five.
        list->setEstimatedRowHeight(40);
        scroll->setWidget(list);
        scroll->show();
        list->setKeys(keys);
        t->advanceMs(50);
        QVERIFY(list->isBuilt("r0"));
        QVERIFY(!list->isBuilt("r59"));
        // Only an upper bound, so the list is free to build some rows beyond the visible ones.
        QVERIFY(builds < 60);
        // A row never built leaves no ghost; a built one does.
        QStringList fewer = keys;
        // r59 lies far below the viewport and was never built, while r1 was in view, so only r1
        // has a widget that can shrink away.
        fewer.removeAll("r59");
        fewer.removeAll("r1");
        list->setKeys(fewer);
        t->settle();
        QCOMPARE(list->ghostKeys(), QStringList{"r1"});
        t->advanceMs(300);
        QVERIFY(list->ghostKeys().isEmpty());
        // Scrolling builds the rows that come into view.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        // Moving the scroll bar alone isn't relied on to build anything; the last row, now r58, is
        // checked once things have settled.
        t->settle();
        QVERIFY(list->isBuilt(fewer.last()));
    }

    void sliverReveal_data() {
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("extent");
        QTest::addColumn<bool>("visible");
        // The body is 400 pixels high, so 0.5 shows 200. Factors above 1 are capped at the full
        // 400, and at 0 the body is hidden as well as clipped.
        QTest::newRow("half") << 0.5 << 200 << true;
        QTest::newRow("none") << 0.0 << 0 << false;
        QTest::newRow("all") << 1.0 << 400 << true;
        QTest::newRow("more than all") << 1.5 << 400 << true;
    }
    void sliverReveal() {
        QFETCH(double, factor);
        QFETCH(int, extent);
        QFETCH(bool, visible);
        auto* box = new QWidget(t->root.get());
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* reveal = new MvSliverReveal(row("body", 400), 1);
        layout->addWidget(reveal);
        layout->addStretch(1);
        // Taller than the body, so the extent is set by the factor and not by a lack of space.
        box->setGeometry(0, 0, 300, 600);
        box->show();
        // Set after show(), so this also covers changing the factor of a reveal that is already on
        // screen.
        reveal->setFactor(factor);
        t->settle();
        QCOMPARE(reveal->height(), extent);
        QCOMPARE(reveal->child()->height(), 400); // laid out whole, clipped by the reveal
        QCOMPARE(reveal->child()->isVisible(), visible);
    }
};

// QTEST_MAIN defines main(), so this test is built as a program of its own, apart from other files
// that use the macro.
QTEST_MAIN(TestMvReorder)
#include "tst_mv_reorder.moc"
