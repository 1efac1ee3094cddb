// The canvas of the demo under a person's mouse and keyboard, every event delivered to the window at
// its coordinates: a task row dragged in small steps onto another group's card or row (the floating
// card follows the pointer, the task moves), a long press that opens the task's menu instead, and
// the "Create Task Group" card that turns into its form, takes a typed name and makes the group on
// Enter.

#include "presentation/demo_window.h"
#include "presentation/window_pointer.h"

#include "app/presentation/canvas/canvas_view.h"
#include "app/presentation/canvas/group_card.h"
#include "app/presentation/task_tools/task_drag.h"
#include "app/ui/drag/drag_kit.h"
#include "app/ui/mv_dialog.h"

#include <QLineEdit>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

struct CanvasWalk : DemoWindow {
    CanvasWalk() { view = frame ? qobject_cast<CanvasView *>(frame->page()) : nullptr; }

    QStringList groupOrder(const QString &groupId) const
    {
        QStringList ids;
        for (const TaskItem &t : controller.orderedTasksOf(groupId)) ids << t.id();
        return ids;
    }
    // Two cards of groups the user owns, each with at least two task rows, the source left of the other.
    std::pair<GroupCard *, GroupCard *> twoCards() const
    {
        QList<GroupCard *> cards;
        for (GroupCard *card : app->findChildren<GroupCard *>())
            if (card->isVisible() && card->model().mayMove && card->rows().size() >= 2) cards << card;
        std::sort(cards.begin(), cards.end(), [](GroupCard *a, GroupCard *b) {
            return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
        });
        for (GroupCard *other : cards)
            if (other->mapToGlobal(QPoint()).x() > cards.first()->mapToGlobal(QPoint()).x() + 100)
                return {cards.first(), other};
        return {nullptr, nullptr};
    }

    CanvasView *view = nullptr;
};

} // namespace

class TestCanvasPointer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { MvEnvironment::loadFonts(); }

    void aTaskRowDragsOntoAnotherGroup_data()
    {
        QTest::addColumn<QString>("onto");
        QTest::newRow("the card's header") << "card";
        QTest::newRow("the lower half of its first row") << "row";
    }
    // Pressed on its title, moved 200 px and more in small steps with the button held, released over
    // the other group: a drag from the first moves, its card under the pointer, the task placed there.
    void aTaskRowDragsOntoAnotherGroup()
    {
        QFETCH(QString, onto);
        CanvasWalk walk;
        QVERIFY(walk.view);
        const auto [from, to] = walk.twoCards();
        QVERIFY(from && to);
        CanvasTaskRow *row = from->rows().at(0);
        const QString taskId = row->task().id();
        const QString target = to->groupId();
        const QString firstThere = to->rows().at(0)->task().id();
        WindowPointer mouse(walk.rig, *walk.app);

        mouse.press(mouse.at(row, QPoint(40, row->height() / 2)));
        const QPoint drop = onto == QLatin1String("card") ? mouse.at(to, QPoint(to->width() / 2, 14))
                                                          : mouse.at(to->rows().at(0), QPoint(60, to->rows().at(0)->height() - 6));
        QVERIFY((drop - mouse.at(row, QPoint(40, row->height() / 2))).manhattanLength() >= 200);
        mouse.moveTo(mouse.at(row, QPoint(48, row->height() / 2)), 4);
        DragSession *session = DragKit::of(row).current();
        QVERIFY2(session, "a press moved with the button held starts no drag");
        QCOMPARE(session->payload().value.toString(), taskId);
        QVERIFY(!session->preview().picture.isNull());
        QCOMPARE(TaskDrag::of(row).active() ? TaskDrag::of(row).active()->id() : QString(), taskId);
        mouse.moveTo(drop);
        QCOMPARE(session->pointer(), walk.app->mapToGlobal(drop));
        QVERIFY(session->target());
        mouse.release();
        walk.rig.advance(std::chrono::milliseconds(300));

        QVERIFY(!DragKit::of(walk.app.get()).current());
        QVERIFY(!TaskDrag::of(walk.app.get()).active());
        QCOMPARE(walk.task(taskId)->groupId(), std::optional<QString>(target));
        const QStringList order = walk.groupOrder(target);
        if (onto == QLatin1String("card")) {
            QCOMPARE(order.last(), taskId);
        } else {
            QCOMPARE(order.indexOf(taskId), order.indexOf(firstThere) + 1);
        }
        // The drag was no click: no task opened.
        QCOMPARE(walk.openMenuRows(), 0);
        QVERIFY(qobject_cast<CanvasView *>(walk.frame->page()));
    }

    // A press held still opens the task's menu; one that becomes a drag never does, even once the
    // time of a long press has passed.
    void aLongPressOpensTheMenuADragDoesNot()
    {
        CanvasWalk walk;
        QVERIFY(walk.view);
        const auto [from, to] = walk.twoCards();
        QVERIFY(from && to);
        CanvasTaskRow *row = from->rows().at(0);
        WindowPointer mouse(walk.rig, *walk.app);

        mouse.press(mouse.at(row, QPoint(40, row->height() / 2)));
        mouse.moveTo(mouse.at(row, QPoint(52, row->height() / 2)), 6);
        QVERIFY(DragKit::of(row).current());
        walk.rig.advance(std::chrono::milliseconds(800));
        QCOMPARE(walk.openMenuRows(), 0);
        mouse.key(Qt::Key_Escape);
        QVERIFY(!DragKit::of(walk.app.get()).current());
        // Released after Escape, over the row it started from: no click, nothing opens.
        mouse.release();
        walk.rig.advance(std::chrono::milliseconds(300));
        QCOMPARE(walk.openMenuRows(), 0);
        QVERIFY(walk.app->findChildren<MvDialogRoute *>().isEmpty());

        row = walk.twoCards().first->rows().at(0);
        const int tabs = walk.frame->tabs().tabs().count();
        mouse.press(mouse.at(row, QPoint(40, row->height() / 2)));
        walk.rig.advance(std::chrono::milliseconds(1000));
        QVERIFY(walk.openMenuRows() > 0);
        QVERIFY(!DragKit::of(walk.app.get()).current());
        // The release ends the long press: the menu stays, nothing opens over it or behind it.
        mouse.release();
        walk.rig.advance(std::chrono::milliseconds(500));
        QVERIFY(walk.openMenuRows() > 0);
        QVERIFY(walk.app->findChildren<MvDialogRoute *>().isEmpty());
        QCOMPARE(walk.frame->tabs().tabs().count(), tabs);
        QVERIFY(qobject_cast<CanvasView *>(walk.frame->page()));
        mouse.key(Qt::Key_Escape);
        QCOMPARE(walk.openMenuRows(), 0);
    }

    // A click on "Create Task Group" shows the form in its place, with the focus in the name; the
    // typed name and Enter make the group, and the card is back for the next one.
    void theCreateCardBecomesItsForm()
    {
        CanvasWalk walk;
        QVERIFY(walk.view);
        WindowPointer mouse(walk.rig, *walk.app);
        const auto button = [&] { return walk.view->findChild<CanvasBigButton *>(QStringLiteral("canvas-create-group-button")); };
        QVERIFY(button() && button()->isVisible() && button()->isButtonEnabled());
        const std::size_t before = walk.controller.groups().size();

        mouse.click(mouse.centre(button()));
        walk.rig.advance(std::chrono::milliseconds(400));
        QLineEdit *name = nullptr;
        for (QLineEdit *line : walk.view->findChildren<QLineEdit *>())
            if (line->isVisible() && line->window() == walk.app.get() && line->hasFocus()) name = line;
        QVERIFY2(name, "no form with the focus in its name field after the click");
        QVERIFY(walk.view->createControl()->isAncestorOf(name));

        mouse.type(QStringLiteral("Launch plan"));
        QCOMPARE(name->text(), QStringLiteral("Launch plan"));
        mouse.key(Qt::Key_Return);
        walk.rig.advance(std::chrono::milliseconds(800));

        QCOMPARE(walk.controller.groups().size(), before + 1);
        bool made = false;
        for (const TaskGroup &group : walk.controller.groups()) made = made || group.title() == QLatin1String("Launch plan");
        QVERIFY(made);
        QVERIFY(button() && button()->isVisible());

        // And again, for as long as the session lasts: Escape in the form gives the card back.
        mouse.click(mouse.centre(button()));
        walk.rig.advance(std::chrono::milliseconds(400));
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused && walk.view->createControl()->isAncestorOf(focused));
        mouse.key(Qt::Key_Escape);
        walk.rig.advance(std::chrono::milliseconds(400));
        QVERIFY(button() && button()->isVisible());
        QCOMPARE(walk.controller.groups().size(), before + 1);
    }
};

QTEST_MAIN(TestCanvasPointer)
#include "tst_canvas_pointer.moc"
