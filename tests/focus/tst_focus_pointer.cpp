// A group's focus board in the demo under a person's mouse and keyboard, every event delivered to
// the window at its coordinates: a card dragged in small steps onto another status column, a long
// press that opens the card's menu, Ctrl+clicks that select cards without moving the next one, and
// Ctrl+W closing the board's tab with the pointer over it.

#include "presentation/demo_window.h"
#include "presentation/window_pointer.h"

#include "app/presentation/focus/focus_board.h"
#include "app/presentation/focus/focus_card.h"
#include "app/presentation/focus/focus_column.h"
#include "app/presentation/task_tools/task_drag.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/state/workspace_tabs.h"
#include "app/ui/drag/drag_kit.h"
#include "app/ui/mv_text_label.h"

#include <QApplication>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

struct BoardWalk : DemoWindow {
    BoardWalk()
    {
        if (!frame) return;
        // The group with tasks in the most columns.
        QHash<QString, QSet<QString>> statuses;
        for (const TaskItem &task : controller.tasks())
            if (task.groupId() && controller.canEditTask(task)) statuses[*task.groupId()].insert(task.status());
        for (auto it = statuses.begin(); it != statuses.end(); ++it)
            if (groupId.isEmpty() || it.value().size() > statuses.value(groupId).size()) groupId = it.key();
        frame->tabs().openFocus(groupId);
        rig.advance(std::chrono::milliseconds(600));
        for (FocusBoard *shown : app->findChildren<FocusBoard *>())
            if (shown->isVisible()) board = shown;
    }

    // The shown cards, left to right and top to bottom.
    QList<FocusCard *> cards() const
    {
        QList<FocusCard *> shown;
        for (FocusCard *card : board->findChildren<FocusCard *>())
            if (card->isVisible() && !card->visibleRegion().isEmpty()) shown << card;
        std::sort(shown.begin(), shown.end(), [](FocusCard *a, FocusCard *b) {
            const QPoint pa = a->mapToGlobal(QPoint()), pb = b->mapToGlobal(QPoint());
            return pa.x() != pb.x() ? pa.x() < pb.x() : pa.y() < pb.y();
        });
        return shown;
    }
    FocusColumn *columnOf(const QWidget *card) const
    {
        for (const QWidget *w = card; w; w = w->parentWidget())
            if (auto *column = qobject_cast<FocusColumn *>(const_cast<QWidget *>(w))) return column;
        return nullptr;
    }

    QString groupId;
    FocusBoard *board = nullptr;
};

} // namespace

class TestFocusPointer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { MvEnvironment::loadFonts(); }

    // Pressed, moved 200 px and more in small steps with the button held, released over another
    // status column: the drag runs from the first moves with its card under the pointer, and the
    // task takes that column's status. A press held still opens the card's menu instead.
    void aCardDragsOntoAnotherColumn()
    {
        BoardWalk walk;
        QVERIFY(walk.board);
        const QList<FocusCard *> cards = walk.cards();
        QVERIFY(!cards.isEmpty());
        FocusCard *card = cards.first();
        FocusColumn *from = walk.columnOf(card);
        FocusColumn *to = nullptr;
        for (const FocusCol &col : walk.board->columns()) {
            FocusColumn *column = walk.board->column(col.key);
            if (column && column != from && column->isVisible() && column->accepts(card->task().id())
                && column->mapToGlobal(QPoint()).x() - from->mapToGlobal(QPoint()).x() >= 200) {
                to = column;
                break;
            }
        }
        QVERIFY(from && to);
        const QString taskId = card->task().id();
        const QString status = walk.task(taskId)->status();
        WindowPointer mouse(walk.rig, *walk.app);

        const QPoint start = mouse.at(card, QPoint(30, 20));
        mouse.press(start);
        mouse.moveTo(start + QPoint(8, 0), 4);
        DragSession *session = DragKit::of(card).current();
        QVERIFY2(session, "a press moved with the button held starts no drag");
        QCOMPARE(session->payload().value.toString(), taskId);
        QVERIFY(!session->preview().picture.isNull());
        mouse.moveTo(mouse.at(to, QPoint(to->width() / 2, to->height() / 2)));
        QCOMPARE(session->target() ? session->target()->widget() : nullptr, static_cast<QWidget *>(to));
        QVERIFY(to->hot());
        walk.rig.advance(std::chrono::milliseconds(700));
        QCOMPARE(walk.openMenuRows(), 0);
        mouse.release();
        walk.rig.advance(std::chrono::milliseconds(400));

        QVERIFY(!DragKit::of(walk.app.get()).current());
        QVERIFY(!TaskDrag::of(walk.app.get()).active());
        QVERIFY(walk.task(taskId)->status() != status);
        QVERIFY(walk.board->column(to->column().key)->card(taskId));

        FocusCard *still = walk.cards().first();
        mouse.press(mouse.at(still, QPoint(30, 20)));
        walk.rig.advance(std::chrono::milliseconds(700));
        QVERIFY(walk.openMenuRows() > 0);
        QVERIFY(!DragKit::of(walk.app.get()).current());
        mouse.release();
    }

    // A status chosen in a card's menu moves the card to that status's column: the keys go back to
    // the card's status button there, not to another card, so the next key reaches the same task.
    void aCardsMenuGivesTheKeysBackToItsCard()
    {
        BoardWalk walk;
        QVERIFY(walk.board);
        const QList<FocusCard *> cards = walk.cards();
        QVERIFY(cards.size() >= 2);
        WindowPointer mouse(walk.rig, *walk.app);
        const QString taskId = cards.at(1)->task().id();
        const QString button = QStringLiteral("focus-status-") + taskId;
        const auto statusButton = [&]() -> QWidget * {
            for (FocusCard *card : walk.board->findChildren<FocusCard *>())
                if (card->isVisible() && card->task().id() == taskId) return card->findChild<QWidget *>(button);
            return nullptr;
        };
        QWidget *status = statusButton();
        QVERIFY(status);
        mouse.click(mouse.centre(status));
        walk.rig.advance(std::chrono::milliseconds(400));
        MvMenuRow *completed = nullptr;
        for (MvMenuRow *row : walk.app->findChildren<MvMenuRow *>())
            if (row->isVisible() && row->item().label == u"Completed") completed = row;
        QVERIFY(completed);
        mouse.click(mouse.centre(completed));
        walk.rig.advance(std::chrono::milliseconds(600));
        QCOMPARE(walk.task(taskId)->status(), QStringLiteral("completed"));
        QVERIFY(statusButton());
        QCOMPARE(QApplication::focusWidget(), statusButton());

        // The next key is the same card's: Space opens its status menu again.
        mouse.key(Qt::Key_Space);
        walk.rig.advance(std::chrono::milliseconds(400));
        QVERIFY(walk.openMenuRows() > 0);
        mouse.key(Qt::Key_Escape);
        walk.rig.advance(std::chrono::milliseconds(400));
        QCOMPARE(QApplication::focusWidget(), statusButton());
    }

    // Ctrl+click selects; the selection bar that comes with the first one moves no card, so the
    // second Ctrl+click, made where the next card was, selects that card.
    void ctrlClicksSelectWithoutMovingTheCards()
    {
        BoardWalk walk;
        QVERIFY(walk.board);
        const QList<FocusCard *> cards = walk.cards();
        QVERIFY(cards.size() >= 2);
        WindowPointer mouse(walk.rig, *walk.app);
        const QString first = cards.at(0)->task().id();
        const QString second = cards.at(1)->task().id();
        const QPoint firstAt = mouse.at(cards.at(0), QPoint(30, 20));
        const QPoint secondAt = mouse.at(cards.at(1), QPoint(30, 20));

        mouse.click(firstAt, Qt::ControlModifier);
        walk.rig.advance(std::chrono::milliseconds(300));
        QCOMPARE(walk.board->selection(), QStringList{first});
        auto *count = walk.board->findChild<MvTextLabel *>(QStringLiteral("focus-selection-count"));
        QVERIFY(count && count->isVisible());
        mouse.click(secondAt, Qt::ControlModifier);
        walk.rig.advance(std::chrono::milliseconds(300));
        QCOMPARE(walk.board->selection(), (QStringList{first, second}));
        QCOMPARE(walk.board->findChild<MvTextLabel *>(QStringLiteral("focus-selection-count"))->text(), QStringLiteral("2 selected"));
    }

    // Ctrl+W, with the pointer resting on the board, closes its tab and takes the board down cleanly
    // (the sanitizer build stops the process at any call through a board part being destroyed).
    void ctrlWClosesTheBoardUnderThePointer()
    {
        BoardWalk walk;
        QVERIFY(walk.board);
        WindowPointer mouse(walk.rig, *walk.app);
        const int tabs = int(walk.frame->tabs().tabs().tabs().size());
        QPointer<FocusBoard> board = walk.board;
        const QList<FocusCard *> cards = walk.cards();
        QVERIFY(!cards.isEmpty());
        QTest::mouseMove(walk.app->windowHandle(), mouse.at(cards.first(), QPoint(30, 20)));
        walk.rig.advance(std::chrono::milliseconds(100));
        mouse.key(Qt::Key_W, Qt::ControlModifier);
        walk.rig.advance(std::chrono::milliseconds(600));
        QCOMPARE(int(walk.frame->tabs().tabs().tabs().size()), tabs - 1);
        QVERIFY(!board || !board->isVisible());
    }
};

QTEST_MAIN(TestFocusPointer)
#include "tst_focus_pointer.moc"
