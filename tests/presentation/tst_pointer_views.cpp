// Flow and the calendar of the demo under a person's mouse, every event delivered to the window at
// its coordinates: switching Flow between Cards and List keeps the toolbar where it was clicked, and
// a task row's grip dragged slowly across the month grid onto another day opens its schedule
// dialog for that day, however the workspace changes while the button is held.

#include "demo_window.h"
#include "window_pointer.h"

#include "app/presentation/calendar/calendar_logic.h"
#include "app/presentation/calendar/calendar_screen.h"
#include "app/presentation/task_tools/task_schedule_dialog.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/ui/drag/drag_kit.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_segmented.h"
#include "app/ui/mv_text_field.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

struct PointerViewWalk : DemoWindow {
    explicit PointerViewWalk(int view, QSize size = {1400, 900}) : DemoWindow(size)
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
