// Flow and the calendar of the demo under a person's mouse, every event delivered to the window at
// its coordinates: switching Flow between Cards and List keeps the toolbar where it was clicked, a
// selection made with Ctrl-clicks brings its bar to the window's foot beside the floating buttons, and
// a task row's grip dragged slowly across the month grid onto another day opens its schedule
// dialog for that day, however the workspace changes while the button is held.

#include "demo_window.h"
#include "window_pointer.h"

#include "app/presentation/calendar/calendar_logic.h"
#include "app/presentation/calendar/calendar_screen.h"
#include "app/presentation/flow/workflow_page.h"
#include "app/presentation/flow/workflow_rows.h"
#include "app/presentation/flow/workflow_state.h"
#include "app/presentation/task_tools/task_schedule_dialog.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/ui/drag/drag_kit.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_segmented.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_field.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

struct PointerViewWalk : DemoWindow {
    explicit PointerViewWalk(int view, QSize size = {1400, 900}, double scale = 1.0)
        : DemoWindow(size, {QStringLiteral("en")}, scale)
    {
        if (!frame) return;
        frame->setCurrentView(view);
        rig.advance(std::chrono::milliseconds(600));
    }
    template <typename W = QWidget>
    W *find(const QString &name) const
    {
        for (W *w : app->findChildren<W *>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
};

} // namespace

class TestPointerViews : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { MvEnvironment::loadFonts(); }

    // A click on the other layout, then one where the first layout's segment was: the second click
    // lands on that segment again (not on "Zen mode", which stood there once the toolbar had moved).
    void flowLayoutSwitchMovesNothingUnderThePointer()
    {
        PointerViewWalk walk(WorkspaceView::flow);
        QVERIFY(walk.frame);
        auto *layout = walk.find<MvSegmentedBase>(QStringLiteral("workflow-layout"));
        QVERIFY(layout);
        WindowPointer mouse(walk.rig, *walk.app);
        const QString first = walk.controller.workflowLayout();
        const int firstIndex = first == QLatin1String("cards") ? 0 : 1;
        const QPoint back = mouse.centre(layout->segmentAt(firstIndex));
        const QPoint zen = mouse.centre(walk.find(QStringLiteral("zen-enter")));

        mouse.click(mouse.centre(layout->segmentAt(1 - firstIndex)));
        walk.rig.advance(std::chrono::milliseconds(500));
        QVERIFY(walk.controller.workflowLayout() != first);
        QCOMPARE(mouse.centre(layout->segmentAt(firstIndex)), back);
        QCOMPARE(mouse.centre(walk.find(QStringLiteral("zen-enter"))), zen);

        mouse.click(back);
        walk.rig.advance(std::chrono::milliseconds(500));
        QCOMPARE(walk.controller.workflowLayout(), first);
        QVERIFY(!walk.frame->zenMode());
    }

    void flowSelectionBarStandsAtTheFoot_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("100 %") << 1.0;
        QTest::newRow("150 %") << 1.5;
    }
    // Two cards Ctrl-clicked where the pointer meets them: the selection bar's card stands 16 above
    // the window's foot (a wide window has no bottom bar), not above the floating buttons' room,
    // beside those buttons and the zoom pill rather than under them, and the list above it still
    // shows whole cards.
    void flowSelectionBarStandsAtTheFoot()
    {
        QFETCH(double, scale);
        PointerViewWalk walk(WorkspaceView::flow, {1400, 900}, scale);
        QVERIFY(walk.frame);
        QWidget &window = *walk.app;
        const auto box = [&window](const QWidget *w) { return QRect(w->mapTo(&window, QPoint()), w->size()); };
        const auto entries = [&walk] {
            QList<WorkflowEntry *> shown;
            for (WorkflowEntry *entry : walk.app->findChildren<WorkflowEntry *>())
                if (entry->isVisible()) shown << entry;
            std::sort(shown.begin(), shown.end(), [&walk](WorkflowEntry *a, WorkflowEntry *b) {
                return a->mapTo(walk.app.get(), QPoint()).y() < b->mapTo(walk.app.get(), QPoint()).y();
            });
            return shown;
        };
        WindowPointer mouse(walk.rig, window);
        auto *scroll = walk.find<QScrollArea>(QStringLiteral("workflow-scroll"));
        QVERIFY(scroll);
        for (int i = 0; i < 2; ++i) {
            // The next card not selected yet, brought into view first as a person scrolls to it.
            WorkflowEntry *entry = entries().value(i);
            QVERIFY(entry);
            scroll->ensureWidgetVisible(entry, 0, 0);
            walk.rig.settle();
            mouse.click(mouse.at(entry, QPoint(entry->width() * 3 / 4, 12)), Qt::ControlModifier);
            walk.rig.advance(std::chrono::milliseconds(400));
        }
        auto *page = walk.app->findChild<WorkflowPage *>();
        QVERIFY(page && page->state());
        QCOMPARE(int(page->state()->selection.size()), 2);
        QWidget *bar = page->selectionBar();
        QVERIFY(bar && bar->isVisible());
        const QRect card = box(bar).marginsRemoved(mvCardShadowRoom());
        QCOMPARE(walk.frame->bottomReserve(), 0.0);
        QCOMPARE(box(walk.frame).bottom() - card.bottom(), 16);

        QList<QRect> covers;
        for (QWidget *button : walk.find(QStringLiteral("floating-buttons"))->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (button->isVisible()) covers << box(button);
        QVERIFY(!covers.isEmpty());
        if (QWidget *pill = walk.find(QStringLiteral("ui-zoom-pill"))) covers << box(pill);
        for (const QRect &cover : std::as_const(covers))
            QVERIFY2(!card.intersects(cover), qPrintable(QStringLiteral("the bar at %1,%2 %3×%4 under a button at %5,%6 %7×%8")
                                                             .arg(card.x()).arg(card.y()).arg(card.width()).arg(card.height())
                                                             .arg(cover.x()).arg(cover.y()).arg(cover.width()).arg(cover.height())));

        // The list reaches down to the bar and shows at least one card whole, none of it under a
        // floating button.
        scroll->verticalScrollBar()->setValue(0);
        walk.rig.settle();
        const QRect view = box(scroll->viewport());
        QVERIFY(view.bottom() < card.top());
        QVERIFY2(card.top() - view.bottom() <= 12, qPrintable(QStringLiteral("%1 px between the list and the bar").arg(card.top() - view.bottom())));
        int whole = 0;
        for (WorkflowEntry *entry : entries()) {
            const QRect shown = box(entry).intersected(view);
            if (shown.isEmpty()) continue;
            whole += shown == box(entry);
            for (const QRect &cover : std::as_const(covers)) QVERIFY(!shown.intersects(cover));
        }
        QVERIFY2(whole >= 1, "no card shows whole above the bar");
    }

    void monthGridDragOpensTheScheduleDialog_data()
    {
        QTest::addColumn<int>("pause");
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("syncs");
        QTest::addColumn<QSize>("window");
        QTest::newRow("brisk") << 0 << 30 << false << QSize(1400, 900);
        QTest::newRow("slow, after a rest") << 700 << 160 << false << QSize(1400, 900);
        QTest::newRow("slow, while the workspace changes") << 300 << 160 << true << QSize(1400, 900);
        QTest::newRow("brisk, at 1280 x 800") << 0 << 30 << false << QSize(1280, 800);
    }
    // The grip of a task in the day panel, pressed, held, and moved slowly in small steps onto a
    // day of the grid two weeks on: the drag starts, the day takes it, and the drop opens the
    // schedule dialog with that day. A workspace change while the button is held (a sync) changes
    // none of that. The dialog shows its Save button without scrolling.
    void monthGridDragOpensTheScheduleDialog()
    {
        QFETCH(int, pause);
        QFETCH(int, steps);
        QFETCH(bool, syncs);
        QFETCH(QSize, window);
        PointerViewWalk walk(WorkspaceView::canvas, window);
        QVERIFY(walk.frame);
        // A task with a day, in the month the calendar opens on: the days of the demo's tasks.
        QString taskId;
        QDate day;
        for (const CalendarItem &item : walk.controller.calendarItems()) {
            if (!item.dueDate() || !item.canEdit()) continue;
            taskId = item.id();
            day = QDate::fromString(item.dueDate()->left(10), Qt::ISODate);
            break;
        }
        QVERIFY(!taskId.isEmpty() && day.isValid());
        walk.rig.clock.setNow(DateTime::local(day.year(), day.month(), day.day(), 9));
        walk.frame->setCurrentView(WorkspaceView::calendar);
        walk.rig.advance(std::chrono::milliseconds(600));
        auto *screen = walk.app->findChild<CalendarScreen *>();
        QVERIFY(screen);
        QCOMPARE(screen->month().month(), day.month());
        WindowPointer mouse(walk.rig, *walk.app);
        mouse.click(mouse.centre(walk.find(QStringLiteral("calendar-month-day-") + calendarKeyFor(day))));
        walk.rig.advance(std::chrono::milliseconds(400));
        QWidget *grip = walk.find(QStringLiteral("calendar-drag-") + taskId);
        QVERIFY(grip);
        const QDate target = day.addDays(day.day() > 15 ? -14 : 14);
        QWidget *cell = walk.find(QStringLiteral("calendar-month-day-") + calendarKeyFor(target));
        QVERIFY(cell);
        const QPoint drop = mouse.centre(cell);
        const QPoint gripAt = mouse.centre(grip);
        QVERIFY((drop - gripAt).manhattanLength() >= 200);

        mouse.press(gripAt);
        walk.rig.advance(std::chrono::milliseconds(pause));
        if (syncs) emit walk.controller.changed();
        walk.rig.advance(std::chrono::milliseconds(50));
        const QPoint start = gripAt + QPoint(-1, 0);
        for (int i = 1; i <= 6; ++i) {
            mouse.moveTo(start + QPoint(-i, 0), 1, std::chrono::milliseconds(30));
            if (syncs) emit walk.controller.changed();
        }
        DragSession *session = DragKit::of(screen).current();
        QVERIFY2(session, "the grip, pressed and moved, starts no drag");
        mouse.moveTo(drop, steps, std::chrono::milliseconds(30));
        if (syncs) emit walk.controller.changed();
        walk.rig.advance(std::chrono::milliseconds(50));
        QVERIFY(DragKit::of(screen).current());
        mouse.release();
        walk.rig.advance(std::chrono::milliseconds(600));

        auto *dialog = walk.app->findChild<TaskScheduleDialog *>();
        QVERIFY2(dialog, "the drop opened no schedule dialog");
        QCOMPARE(dialog->dateText()->text(), TaskScheduleDialog::shownDate(calendarKeyFor(target)));
        // A time brings the time zone and the duration: the card grows, Save stays in sight.
        QWidget *time = walk.find(QStringLiteral("task-schedule-time"));
        mouse.click(mouse.at(time, QPoint(time->width() / 3, time->height() - 14)));
        mouse.type(QStringLiteral("10:30"));
        walk.rig.advance(std::chrono::milliseconds(600));
        QVERIFY(walk.find(QStringLiteral("task-schedule-duration")));
        auto *save = walk.find<MvButton>(QStringLiteral("task-schedule-save"));
        QVERIFY(save);
        QCOMPARE(save->visibleRegion().boundingRect(), save->rect());
        QVERIFY(walk.app->rect().contains(QRect(save->mapTo(walk.app.get(), QPoint(0, 0)), QSize(save->width(), save->height()))));
        // With room in the window the fields are not scrolled: the card took their height.
        QVERIFY(!walk.find<QScrollArea>(QStringLiteral("task-schedule-body"))->verticalScrollBar()->isVisible());
    }
};

QTEST_MAIN(TestPointerViews)
#include "tst_pointer_views.moc"
