// The drag kit: the pointer session driven by mouse events, the innermost accepting target, a
// source that disappears mid-drag, and both edge-scroll laws.

#include "app/ui/drag/drag_kit.h"
#include "app/ui/drag/edge_scroll.h"

#include "../ui/ui_test_env.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// A window with a source at the top and an outer target holding an inner one.
struct DragRig {
    // The widgets below are children of this environment's root, directly or through `outer`, so
    // the raw pointers stay valid only while it lives.
    UiTestEnv ui{QSize(400, 400)};
    QWidget* source = nullptr;
    QWidget* outer = nullptr;
    QWidget* inner = nullptr;
    DragTarget* outerTarget = nullptr;
    DragTarget* innerTarget = nullptr;
    DragGesture* gesture = nullptr;
    // Target callbacks in the order they ran, which lets a test compare the whole course of a
    // drag.
    QStringList log;
    // Read when a drag starts, not when the rig is built, so a test can change it any time before
    // `startDrag()`.
    QString kind = QStringLiteral("a");

    // In root coordinates `outer` spans x 10 to 310 and y 100 to 300, and `inner` spans x 60 to
    // 160 and y 150 to 200. Only `outer` takes both kinds, so a "b" over `inner` has to fall
    // through to it.
    DragRig() {
        source = new QWidget(ui.root.get());
        source->setGeometry(10, 10, 100, 30);
        outer = new QWidget(ui.root.get());
        outer->setGeometry(10, 100, 300, 200);
        inner = new QWidget(outer);
        inner->setGeometry(50, 50, 100, 50);
        outerTarget = target(outer, QStringLiteral("outer"), {QStringLiteral("a"), QStringLiteral("b")});
        innerTarget = target(inner, QStringLiteral("inner"), {QStringLiteral("a")});
        gesture = new DragGesture(source);
        // The callback captures `this`, so the rig must stay at its address while the gesture can
        // fire.
        gesture->start = [this](QPoint press, QPoint) {
            return DragKit::of(source).begin(source, {kind, QVariant(42)}, press);
        };
    }

    // Acceptance looks only at the payload's kind; the position is ignored, so which target wins
    // depends on the widgets' nesting alone.
    DragTarget* target(QWidget* widget, QString name, QStringList kinds) {
        auto* t = new DragTarget(widget);
        t->accepts = [kinds](const DragPayload& p, QPoint) { return kinds.contains(p.kind); };
        t->onMove = [this, name](const DragPayload&, QPoint) {
            // Repeated moves over one target collapse into one entry, so the log doesn't depend on
            // how many mouse moves arrive. A move after a leave is logged again, since only the
            // last entry is compared.
            if (log.isEmpty() || log.last() != QStringLiteral("move ") + name)
                log << QStringLiteral("move ") + name;
        };
        t->onLeave = [this, name](const DragPayload&) { log << QStringLiteral("leave ") + name; };
        t->onDrop = [this, name](const DragPayload& p, QPoint) {
            log << QStringLiteral("drop ") + name + QLatin1Char(' ') + p.value.toString();
        };
        return t;
    }

    // Presses on the source and moves far enough to start a drag.
    DragSession* startDrag() {
        // The pointer travels 20 pixels, from x 20 to x 40; `clickIsNotADrag` travels 2 and stays
        // a click. The result is null when no drag began, so callers check it before use.
        QTest::mousePress(source, Qt::LeftButton, {}, QPoint(20, 15));
        QTest::mouseMove(source, QPoint(40, 15));
        return DragKit::of(source).current();
    }
    // Moves the held pointer to a point of `widget`.
    void moveTo(QWidget* widget, QPoint at) { QTest::mouseMove(widget, at); }
    void releaseOn(QWidget* widget, QPoint at) { QTest::mouseRelease(widget, Qt::LeftButton, {}, at); }
};

// Gathers the regions a widget repaints.
struct PaintWatch : QObject {
    // `painted` is held by reference and must outlive the watch. Regions add up until the caller
    // resets it.
    PaintWatch(QWidget* widget, QRegion& painted) : m_painted(painted) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            m_painted += static_cast<QPaintEvent*>(event)->region();
        // Letting the event through keeps the widget painting as usual.
        return false;
    }
    QRegion& m_painted;
};

} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus `_data`. The drag tests
// each build their own environment, so no running drag or log carries over between slots or rows.
class TestDragKit : public QObject {
    Q_OBJECT

private slots:
    // The expected log is complete, so an extra callback fails the row. For "a", `outer` is left
    // before `inner` gets its move, and a drop is not followed by a leave. For "b", `outer` stays
    // the target over `inner`, so there is no leave and the second move collapses into the first.
    void innermostAcceptingTargetTakesTheDrop_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("inner takes its kind")
            << "a" << QStringList{"move outer", "leave outer", "move inner", "drop inner 42"};
        QTest::newRow("outer takes what the inner refuses")
            << "b" << QStringList{"move outer", "drop outer 42"};
    }
    void innermostAcceptingTargetTakesTheDrop() {
        QFETCH(QString, kind);
        QFETCH(QStringList, log);
        DragRig rig;
        rig.kind = kind;
        QVERIFY(rig.ui.showRoot());
        DragSession* session = rig.startDrag();
        QVERIFY(session);
        QCOMPARE(session->payload().kind, kind);
        QVERIFY(session->overlay() && session->overlay()->isVisible());
        QSignalSpy finished(session, &DragSession::finished);
        // The point (5, 5) of `outer` lies outside `inner`, which starts at (50, 50), so `outer`
        // becomes the target first even for a kind that `inner` accepts.
        rig.moveTo(rig.outer, QPoint(5, 5));
        QCOMPARE(session->target(), rig.outerTarget);
        rig.moveTo(rig.inner, QPoint(10, 10));
        rig.releaseOn(rig.inner, QPoint(10, 10));
        QCOMPARE(rig.log, log);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).value<DragEnd>(), DragEnd::dropped);
        QVERIFY(!DragKit::of(rig.source).current());
    }

    void releaseOutsideAndEscapeEndWithoutDrop() {
        DragRig rig;
        QVERIFY(rig.ui.showRoot());
        DragSession* session = rig.startDrag();
        QVERIFY(session);
        QSignalSpy finished(session, &DragSession::finished);
        rig.moveTo(rig.inner, QPoint(10, 10));
        // The button is still held here. Cancelling must end the session once and tell the current
        // target that the drag has left it.
        QTest::keyClick(rig.ui.root.get(), Qt::Key_Escape);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).value<DragEnd>(), DragEnd::cancelled);
        QCOMPARE(rig.log.last(), QStringLiteral("leave inner"));

        // A new drag released over no target.
        session = rig.startDrag();
        // The kit accepts a new drag right after a cancelled one, even though no mouse release
        // came in between.
        QSignalSpy finished2(session, &DragSession::finished);
        rig.moveTo(rig.ui.root.get(), QPoint(380, 380));
        rig.releaseOn(rig.ui.root.get(), QPoint(380, 380));
        QCOMPARE(finished2.size(), 1);
        QCOMPARE(finished2.at(0).at(0).value<DragEnd>(), DragEnd::released);
        // The log still holds the first drag's entries, so this checks only that the second drag
        // added no drop at its end.
        QVERIFY(!rig.log.last().startsWith(QStringLiteral("drop")));
    }

    void clickIsNotADrag() {
        DragRig rig;
        QVERIFY(rig.ui.showRoot());
        int clicks = 0;
        rig.gesture->onClick = [&] { ++clicks; };
        QTest::mousePress(rig.source, Qt::LeftButton, {}, QPoint(20, 15));
        // Two pixels are too little to start a drag, so the release is reported through `onClick`.
        QTest::mouseMove(rig.source, QPoint(22, 15));
        QTest::mouseRelease(rig.source, Qt::LeftButton, {}, QPoint(22, 15));
        QCOMPARE(clicks, 1);
        QVERIFY(!DragKit::of(rig.source).current());
    }

    void sourceRemovedMidDragLivesUntilTheEnd() {
        DragRig rig;
        QVERIFY(rig.ui.showRoot());
        DragSession* session = rig.startDrag();
        QVERIFY(session);
        QSignalSpy removed(session, &DragSession::sourceRemovedChanged);
        // A `QPointer` turns null when the widget is destroyed, which is how the test tells a
        // delayed deletion from a finished one.
        QPointer<QWidget> source = rig.source;
        source->hide();
        source->deleteLater();
        rig.ui.settle();
        QCOMPARE(removed.size(), 1);
        QVERIFY(session->sourceRemoved());
        QVERIFY(source); // held back while the drag runs
        // The drag goes on without its source and still drops.
        rig.moveTo(rig.inner, QPoint(10, 10));
        rig.releaseOn(rig.inner, QPoint(10, 10));
        QCOMPARE(rig.log.last(), QStringLiteral("drop inner 42"));
        rig.ui.settle();
        // The pending deletion goes through once the drag has ended. From here `rig.source`
        // dangles and must not be used.
        QVERIFY(!source);
    }

    void decorationRefreshRepaintsWhereItWasAndIs() {
        DragRig rig;
        QVERIFY(rig.ui.showRoot());
        DragSession* session = rig.startDrag();
        QVERIFY(session && session->overlay());
        QRegion painted;
        PaintWatch watch(session->overlay(), painted);
        QRectF box(10, 10, 20, 3);
        const auto paint = [&box](QPainter& p) { p.fillRect(box, Qt::red); };
        // Both callbacks capture `box` by reference: moving it changes what is painted and which
        // area is reported, with no new call to `setDecoration`.
        session->setDecoration(paint, [&box] { return paintedArea(box); });
        QCoreApplication::processEvents();
        // Taken before the box moves, because afterwards the old area can no longer be derived
        // from it.
        const QRect before = paintedArea(box);
        // The box goes from y 10 to 13 to y 60.5 to 63.5. The two areas don't overlap, and the new
        // edges fall inside pixels, which `paintedArea` has to cover.
        box.moveTop(60.5);
        painted = QRegion();
        session->refreshOverlay();
        QCoreApplication::processEvents();
        // Equality checks both directions: a missing old area would leave a trail, and a larger
        // region would mean needless repainting.
        QCOMPARE(painted, QRegion(before) + paintedArea(box));

        // Without bounds the whole overlay is repainted.
        session->setDecoration(paint);
        QCoreApplication::processEvents();
        // Reset only after the events are processed, so that repaints caused by setting the
        // decoration aren't counted as the refresh.
        painted = QRegion();
        session->refreshOverlay();
        QCoreApplication::processEvents();
        QCOMPARE(painted, QRegion(session->overlay()->rect()));
        // Ends the drag while `box` still exists, since the paint callback refers to it.
        session->cancel();
    }

    void aDragReachesAnotherWindowOfTheSameKit() {
        // As in the application, the kit sits on a workspace inside each window, not on the window.
        UiTestEnv ui(QSize(300, 300));
        // Takes the kit off the root so that `home` is the widget carrying it in this window.
        ui.env.uninstall(ui.root.get());
        auto* home = new QWidget(ui.root.get());
        home->setGeometry(ui.root->rect());
        ui.env.install(home);
        auto* source = new QWidget(home);
        source->setGeometry(10, 10, 100, 30);
        QWidget other;
        other.setGeometry(400, 0, 300, 300);
        auto* away = new QWidget(&other);
        away->setGeometry(other.rect());
        ui.env.install(away);
        auto* spot = new QWidget(away);
        spot->setGeometry(50, 50, 100, 100);
        auto* target = new DragTarget(spot);
        target->accepts = [](const DragPayload&, QPoint) { return true; };
        QVERIFY(ui.showRoot());
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        // The session is started directly, without a `DragGesture`. Both `begin` and `move` take
        // global positions, which is what lets one drag span two windows.
        DragSession* session = DragKit::of(source).begin(source, {QStringLiteral("a"), QVariant(1)}, source->mapToGlobal(QPoint(5, 5)));
        session->move(spot->mapToGlobal(QPoint(10, 10)));
        QCOMPARE(session->target(), target);
        // A window without the kit takes nothing.
        ui.env.uninstall(away);
        session->move(spot->mapToGlobal(QPoint(12, 12)));
        // The pointer is still inside `spot` and its target still exists, so the target is lost
        // only because `away` no longer has a kit.
        QVERIFY(!session->target());
        session->cancel();
    }

    void twoEnginesKeepTheirOwnKit() {
        UiTestEnv first;
        UiTestEnv second;
        auto* a = new QWidget(first.root.get());
        auto* b = new QWidget(second.root.get());
        QVERIFY(&DragKit::of(a) != &DragKit::of(b));
        // A child widget finds the same kit as the root it sits in, so callers can pass whichever
        // widget they have at hand.
        QCOMPARE(&DragKit::of(a), &DragKit::of(first.root.get()));
    }

    // ---- edge scrolling ------------------------------------------------------------------------

    void edgeNudgeSteps_data() {
        QTest::addColumn<QRect>("box");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("step");
        const QRect tall(0, 100, 200, 400); // top 100, bottom 500
        // The bottom of 500 is top plus height. `QRect::bottom()` returns 499, and measuring from
        // it would put y 556 at 57 below and fail that row. The outer limit of 56 is inclusive,
        // while 56 inside the top is already outside the band.
        QTest::newRow("30 above the top") << tall << 70 << -14;
        QTest::newRow("60 above the top") << tall << 40 << 0;
        QTest::newRow("56 above the top") << tall << 44 << -14;
        QTest::newRow("55 inside the top") << tall << 155 << -14;
        QTest::newRow("56 inside the top") << tall << 156 << 0;
        QTest::newRow("middle") << tall << 300 << 0;
        QTest::newRow("30 below the bottom") << tall << 530 << 14;
        QTest::newRow("56 below the bottom") << tall << 556 << 14;
        QTest::newRow("57 below the bottom") << tall << 557 << 0;
        // With edges at 100 and 200, y 150 is 50 inside both, so both bands apply and the result
        // has to be +14.
        QTest::newRow("end edge wins in a short box") << QRect(0, 100, 200, 100) << 150 << 14;
    }
    // Each row is checked twice, the second time with the axes swapped: the box (0, 100, 200, 400)
    // with y 70 becomes (100, 0, 400, 200) with x 70.
    void edgeNudgeSteps() {
        QFETCH(QRect, box);
        QFETCH(int, y);
        QFETCH(int, step);
        QCOMPARE(edgeNudgeStep(box, QPoint(50, y)), step);
        // The same law across, on the horizontal axis.
        QCOMPARE(edgeNudgeStep(QRect(box.top(), box.left(), box.height(), box.width()), QPoint(y, 50), true), step);
    }

    void edgeNudgeScrollsUntilTheMinimum() {
        UiTestEnv ui(QSize(300, 400));
        auto* area = new QScrollArea(ui.root.get());
        area->setGeometry(0, 100, 300, 200);
        auto* content = new QWidget;
        content->setFixedSize(280, 2000);
        area->setWidget(content);
        // Showing comes before `setValue`: the bar needs its range from the layout, or the value
        // would be clamped.
        QVERIFY(ui.showRoot());
        QScrollBar* bar = area->verticalScrollBar();
        bar->setValue(30);
        const QPoint thirtyAbove = area->mapToGlobal(QPoint(50, -30));
        QCOMPARE(edgeNudge(area, bar, thirtyAbove), -14);
        QCOMPARE(edgeNudge(area, bar, thirtyAbove), -14);
        // The return value is the distance really moved, not the step asked for: the bar goes 30,
        // 16, 2, 0, so the third call yields -2 and the next one 0.
        QCOMPARE(edgeNudge(area, bar, thirtyAbove), -2);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(edgeNudge(area, bar, thirtyAbove), 0);
        // Away from the minimum, the zeros that follow can only come from the distance and from
        // the hidden area, not from a bar with nowhere to go.
        bar->setValue(100);
        QCOMPARE(edgeNudge(area, bar, area->mapToGlobal(QPoint(50, -60))), 0);
        area->hide();
        QCOMPARE(edgeNudge(area, bar, thirtyAbove), 0); // not laid out
    }

    // Speed grows with the square of the depth into a 72 pixel band: 36 inside gives 1100 ×
    // (36/72)² = 275. Past the edge it stays at 1100 however far the pointer is, unlike the nudge,
    // which stops beyond 56.
    void edgeSpeeds_data() {
        QTest::addColumn<int>("y");
        QTest::addColumn<double>("speed");
        // Viewport from 100 to 500.
        QTest::newRow("at the top edge") << 100 << -1100.0;
        QTest::newRow("36 inside the top") << 136 << -275.0;
        QTest::newRow("72 inside the top") << 172 << 0.0;
        QTest::newRow("above the viewport") << 20 << -1100.0;
        QTest::newRow("middle") << 300 << 0.0;
        QTest::newRow("36 inside the bottom") << 464 << 275.0;
        QTest::newRow("below the viewport") << 900 << 1100.0;
    }
    void edgeSpeeds() {
        QFETCH(int, y);
        QFETCH(double, speed);
        QCOMPARE(edgeScrollVelocity(QRect(0, 100, 300, 400), QPoint(10, y)), speed);
        QCOMPARE(edgeScrollVelocity(QRect(100, 0, 400, 300), QPoint(y, 10), Qt::Horizontal), speed);
    }

    void edgeScrollerFollowsElapsedTime() {
        FakeClock clock;
        QScrollBar bar(Qt::Vertical);
        bar.setRange(0, 1000);
        bar.setValue(500);
        EdgeScroller scroller(clock);
        int steps = 0;
        scroller.callback = [&] { ++steps; };
        scroller.setPosition(&bar);
        scroller.setViewport([] { return QRect(0, 100, 300, 400); });
        scroller.setPointer(QPoint(10, 100)); // at the top edge: 1100 px/s
        scroller.start();
        clock.advance(std::chrono::milliseconds(16));
        QCOMPARE(bar.value(), 500 - 18); // the first frame counts as 1/60 s
        clock.advance(std::chrono::milliseconds(48));
        QCOMPARE(bar.value(), 500 - 71); // 18.33 + 3 × 17.6
        // The callback runs once per 16 ms frame: one frame in the first advance and three in the
        // second.
        QCOMPARE(steps, 4);
        // Slow speeds still move a whole-pixel bar over several frames.
        scroller.setPointer(QPoint(10, 164)); // 8 inside the band: 1100 × (1/9)² ≈ 13.6 px/s
        clock.advance(std::chrono::milliseconds(160));
        // Ten frames add about 0.22 px each, so 71.13 becomes 73.3. The scroller has to carry the
        // fractions itself, because the bar stores whole numbers and would lose every such step.
        QCOMPARE(bar.value(), 500 - 73);
        scroller.setPointer(QPoint(10, 300));
        clock.advance(std::chrono::milliseconds(160));
        // In the middle the speed is zero, so time passes without movement although the scroller
        // hasn't been stopped.
        QCOMPARE(bar.value(), 500 - 73);
        scroller.setPointer(QPoint(10, 0));
        // The bar is moved from outside while the scroller runs. It must continue from 10, not
        // from its own earlier position near 427: two frames of 17.6 px reach the minimum only
        // from the new value.
        bar.setValue(10);
        clock.advance(std::chrono::milliseconds(32));
        QCOMPARE(bar.value(), 0); // clamped to the extent
        scroller.stop();
        QVERIFY(!scroller.isRunning());
        // A stopped scroller leaves no frame timer behind on the clock.
        QCOMPARE(clock.pendingTimers(), 0);
    }
};

QTEST_MAIN(TestDragKit)
#include "tst_drag_kit.moc"
