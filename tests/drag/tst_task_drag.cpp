// Dragging tasks and sprints with the mouse: sprint reordering by the half of the row dropped on, the
// task drop rules of a sprint row, a source rebuilt away mid-drag, and the boards' edge scrolling.

#include "app/presentation/task_tools/task_drag.h"
#include "app/state/sprint_order.h"
#include "app/ui/drag/drag_kit.h"

#include "state/structure_rig.h"
#include "ui/ui_test_env.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Goes through the JSON form of taskRow, so the group and sprint are read by TaskItem::fromJson
// like the other fields. Without a sprint id the sprintId key is left as taskRow made it.
TaskItem taskOf(const QString& id, const QString& groupId, const std::optional<QString>& sprintId = {}) {
    Json row = taskRow(id).toJson();
    row["groupId"] = groupId.toStdString();
    if (sprintId)
        row["sprintId"] = sprintId->toStdString();
    return TaskItem::fromJson(row);
}

// Group g with sprints s0, s1, s2 and a temporary one; group h with sprint hs. Tasks t1 (g, no
// sprint), t2 (g, in s1) and t3 (h). One sprint row per sprint, then one row per task.
struct Board {
    // The rig comes before ui, so it is destroyed after the window whose rows and draggables were
    // given *rig.c.
    StructureRig rig;
    UiTestEnv ui{QSize(600, 700)};
    // These maps hold plain pointers for lookup; the widgets belong to their Qt parents. Look up
    // ids that exist, since a missing key yields a null pointer.
    QHash<QString, SprintRowDrop*> rows;
    QHash<QString, SprintDragHandle*> handles;
    QHash<QString, TaskDraggable*> tasks;
    // One entry for each run of a row's move callback: the task id and whether the move succeeded.
    QList<QPair<QString, bool>> moved;
    QVBoxLayout* layout = nullptr;

    Board() {
        rig.activate();
        rig.showGroups({groupAt(QStringLiteral("g"), 0, 0), groupAt(QStringLiteral("h"), 0, 1)});
        // tmp_s is granted along with the others, so its refusal in taskDropRules has to come from
        // the id and not from a missing grant.
        rig.grant({QStringLiteral("g"), QStringLiteral("h")},
                  {QStringLiteral("s0"), QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("tmp_s"),
                   QStringLiteral("hs")});
        // Written straight into the container's data. The last argument rises from 0 to 3 within
        // g, which gives the starting order s0, s1, s2, tmp_s that the tests compare against.
        rig.c->m_data.sprints = std::vector<Sprint>{
            sprintIn(QStringLiteral("s0"), QStringLiteral("g"), 0), sprintIn(QStringLiteral("s1"), QStringLiteral("g"), 1),
            sprintIn(QStringLiteral("s2"), QStringLiteral("g"), 2), sprintIn(QStringLiteral("tmp_s"), QStringLiteral("g"), 3),
            sprintIn(QStringLiteral("hs"), QStringLiteral("h"), 0)};
        rig.c->m_data.tasks = std::vector<TaskItem>{taskOf(QStringLiteral("t1"), QStringLiteral("g")),
                                                    taskOf(QStringLiteral("t2"), QStringLiteral("g"), QStringLiteral("s1")),
                                                    taskOf(QStringLiteral("t3"), QStringLiteral("h"))};
        for (const char* id : {"t1", "t2", "t3"})
            rig.c->m_access.taskCapabilities.insert(QString::fromLatin1(id), Json{{"id", id}, {"canEdit", true}});

        layout = new QVBoxLayout(ui.root.get());
        // No gaps between rows, so moving from one to the next never crosses empty layout space.
        layout->setSpacing(0);
        for (const Sprint& sprint : rig.c->sprints()) {
            // Both callbacks capture this, so a Board has to stay at the address where it was
            // constructed.
            auto* row = new SprintRowDrop(
                *rig.c, sprint,
                [this, sprint](QWidget* parent, bool highlighted) {
                    auto* box = new QWidget(parent);
                    // A height of 40 puts the middle at 20, so the tests can use y 10 for the
                    // upper half and y 30 for the lower.
                    box->setFixedHeight(40);
                    // Records the flag the builder was called with, so a test can tell that the
                    // visible row was built highlighted and not just that the drop target says so.
                    box->setProperty("highlighted", highlighted);
                    auto* h = new QHBoxLayout(box);
                    h->setContentsMargins(0, 0, 0, 0);
                    auto* handle = new SprintDragHandle(sprint, box);
                    // The builder can run again when the highlight changes; insert replaces the
                    // entry, so the map points to the newest handle.
                    handles.insert(sprint.id(), handle);
                    h->addWidget(handle);
                    h->addWidget(new QLabel(sprint.name(), box), 1);
                    return box;
                },
                [this](const TaskItem& task, bool ok) { moved.append({task.id(), ok}); });
            rows.insert(sprint.id(), row);
            layout->addWidget(row);
        }
        for (const TaskItem& task : rig.c->tasks()) {
            auto* label = new QLabel(task.id());
            label->setFixedHeight(30);
            auto* draggable = new TaskDraggable(*rig.c, task, label);
            tasks.insert(task.id(), draggable);
            layout->addWidget(draggable);
        }
        // Takes the spare height so the rows keep theirs: 5 x 40 + 3 x 30 = 290 of the 700. That
        // leaves bare root below them, where the test that removes the source parks its pointer at
        // (300, 650).
        layout->addStretch(1);
    }

    bool show() { return ui.showRoot(); }

    // Reads the order from the container's state. The row widgets are laid out once and are not
    // moved by a reorder.
    QStringList order(const QString& group = QStringLiteral("g")) const {
        QStringList ids;
        for (const Sprint& s : sprintsOf(*rig.c, group))
            ids << s.id();
        return ids;
    }

    // Presses on `from`, moves far enough to start a drag and then onto `to` at `at`.
    void dragOnto(QWidget* from, QWidget* to, QPoint at) {
        QTest::mousePress(from, Qt::LeftButton, {}, QPoint(5, 5));
        // Ten pixels right and ten down from the press, enough to count as a drag and still on the
        // source. The next move is given in the coordinates of the target.
        QTest::mouseMove(from, QPoint(15, 15));
        QTest::mouseMove(to, at);
    }
    // Sent to the widget under the pointer, not to the one that was pressed, with the position in
    // that widget's coordinates.
    void release(QWidget* on, QPoint at) { QTest::mouseRelease(on, Qt::LeftButton, {}, at); }

    QWidget* dropLine(const QString& sprintId) const {
        return rows[sprintId]->findChild<QWidget*>(QStringLiteral("sprint-drop-line"));
    }
    TaskDrag& drag() { return TaskDrag::of(ui.root.get()); }
};

} // namespace

// Each test, and each data row of a test, builds its own fixture, so no drag state or recorded
// move carries over to the next.
class TestTaskDrag : public QObject {
    Q_OBJECT

private slots:
    void sprintDropSide_data() {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("onto");
        QTest::addColumn<bool>("lowerHalf");
        QTest::addColumn<QStringList>("order");
        const QStringList unchanged{"s0", "s1", "s2", "tmp_s"};
        // The lower half means "after this row": s0 leaves the front and lands behind s1.
        QTest::newRow("lower half of the next row") << "s0" << "s1" << true << QStringList{"s1", "s0", "s2", "tmp_s"};
        // The upper half means "before this row", and s0 already stands right before s1, so
        // nothing changes.
        QTest::newRow("upper half of the next row") << "s0" << "s1" << false << unchanged;
        QTest::newRow("upper half of the first row") << "s2" << "s0" << false << QStringList{"s2", "s0", "s1", "tmp_s"};
        QTest::newRow("onto itself") << "s1" << "s1" << true << unchanged;
    }
    void sprintDropSide() {
        QFETCH(QString, dragged);
        QFETCH(QString, onto);
        QFETCH(bool, lowerHalf);
        QFETCH(QStringList, order);
        Board board;
        QVERIFY(board.show());
        SprintRowDrop* row = board.rows[onto];
        const QPoint at(100, lowerHalf ? 30 : 10);
        board.dragOnto(board.handles[dragged], row, at);
        // The optional has three states: true for the lower half, false for the upper, empty for
        // no sprint over the row. Comparing whole optionals keeps false apart from empty. The side
        // is also reported when a sprint hovers over its own row.
        QCOMPARE(row->dropSide(), std::optional<bool>(lowerHalf));
        QWidget* line = board.dropLine(onto);
        QVERIFY(line->isVisible());
        // The line is 2 high and lies inside the row: at the top edge for the upper half, at
        // height - 2 for the lower, which is y 38 in a row 40 high.
        QCOMPARE(line->geometry(), QRect(0, lowerHalf ? row->height() - 2 : 0, row->width(), 2));
        QVERIFY(!board.drag().active()); // a sprint drag leaves the task drag alone
        board.release(row, at);
        // The side and the line are cleared by the release itself, before any events are
        // processed.
        QVERIFY(!row->dropSide());
        QVERIFY(!line->isVisible());
        board.ui.settle();
        QTRY_COMPARE(board.order(), order);
        // A drop that leaves the order as it was must not queue a change either; comparing the
        // order alone would miss a needless write.
        if (order == QStringList{"s0", "s1", "s2", "tmp_s"})
            QVERIFY(board.rig.queued().empty());
    }

    void sprintOfAnotherGroupIsRefused() {
        Board board;
        QVERIFY(board.show());
        // The same spot that is accepted for a sprint of g, so the group is the one thing that
        // differs.
        board.dragOnto(board.handles[QStringLiteral("hs")], board.rows[QStringLiteral("s1")], QPoint(100, 30));
        QVERIFY(!board.rows[QStringLiteral("s1")]->dropSide());
        QVERIFY(!board.dropLine(QStringLiteral("s1"))->isVisible());
        board.release(board.rows[QStringLiteral("s1")], QPoint(100, 30));
        board.ui.settle();
        QVERIFY(board.rig.queued().empty());
    }

    void taskDropRules_data() {
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("sprint");
        QTest::addColumn<bool>("accepted");
        // t1 is in g without a sprint and s1 is in g, so this is the accepted case. Each row below
        // breaks one rule: the same sprint, a different group, a temporary sprint id.
        QTest::newRow("a task of the group") << "t1" << "s1" << true;
        QTest::newRow("already in the sprint") << "t2" << "s1" << false;
        QTest::newRow("another group's task") << "t3" << "s1" << false;
        QTest::newRow("a sprint with a temporary id") << "t1" << "tmp_s" << false;
    }
    void taskDropRules() {
        QFETCH(QString, task);
        QFETCH(QString, sprint);
        QFETCH(bool, accepted);
        Board board;
        QVERIFY(board.show());
        SprintRowDrop* row = board.rows[sprint];
        // The press lands on the label inside the draggable, as a user's would, so the drag has to
        // start from a child's mouse events.
        board.dragOnto(board.tasks[task]->child(), row, QPoint(100, 20));
        // The drag is active whether or not the row accepts the task; a refusal shows in the row's
        // highlight alone.
        QVERIFY(board.drag().active());
        QCOMPARE(board.drag().active()->id(), task);
        QVERIFY(board.tasks[task]->dragging());
        QCOMPARE(row->highlighted(), accepted);
        QCOMPARE(row->row()->property("highlighted").toBool(), accepted);
        QVERIFY(!row->dropSide()); // a task never shows the sprint line
        board.release(row, QPoint(100, 20));
        QVERIFY(!board.drag().active());
        // The pointer is cleared together with the active task, which edge scrolling relies on to
        // stop.
        QVERIFY(!board.drag().pointer());
        QVERIFY(!row->highlighted());
        QVERIFY(!board.tasks[task]->dragging());
        if (!accepted) {
            // Pending events run first, so a move reported late would be caught by the check
            // below.
            board.ui.settle();
            QVERIFY(board.moved.isEmpty());
            return;
        }
        // The move is reported after the release returns, so the test polls for it. A size of
        // exactly 1 also rules out a second report.
        QTRY_COMPARE(board.moved.size(), 1);
        QCOMPARE(board.moved.front(), qMakePair(task, true));
        // Checks the container as well as the callback: the task must now carry the sprint it was
        // dropped on.
        for (const TaskItem& t : board.rig.c->tasks()) {
            if (t.id() == task)
                QCOMPARE(t.sprintId(), std::optional<QString>(sprint));
        }
    }

    void taskGoneBeforeTheDropMovesNothing() {
        Board board;
        QVERIFY(board.show());
        SprintRowDrop* row = board.rows[QStringLiteral("s1")];
        board.dragOnto(board.tasks[QStringLiteral("t1")]->child(), row, QPoint(100, 20));
        QVERIFY(row->highlighted());
        // The task leaves the workspace while it is dragged.
        board.rig.c->m_data.tasks = std::vector<TaskItem>{taskOf(QStringLiteral("t2"), QStringLiteral("g"), QStringLiteral("s1"))};
        // The drag still carries t1 and the row accepted it while hovering, but the task is no
        // longer in the container at the drop, so no move may be reported, not even a failed one.
        board.release(row, QPoint(100, 20));
        board.ui.settle();
        QVERIFY(board.moved.isEmpty());
        QVERIFY(!board.drag().active());
    }

    void sourceRemovedMidDragClearsTheDragState() {
        Board board;
        QVERIFY(board.show());
        // A QPointer turns null when the widget is destroyed, which lets the checks below tell a
        // hidden row from a deleted one.
        QPointer<TaskDraggable> source = board.tasks[QStringLiteral("t1")];
        board.dragOnto(source->child(), board.ui.root.get(), QPoint(300, 650));
        QVERIFY(board.drag().active());
        // The shared pointer position is kept in global coordinates, so other widgets can map it
        // to their own.
        QCOMPARE(board.drag().pointer(), std::optional<QPoint>(board.ui.root->mapToGlobal(QPoint(300, 650))));
        // The row is rebuilt away, as a list refresh does.
        board.layout->removeWidget(source);
        source->hide();
        source->deleteLater();
        board.ui.settle();
        QVERIFY(!board.drag().active());
        QVERIFY(!board.drag().pointer());
        // Still alive although deleteLater was called and events were processed: the task state is
        // cleared at once, while the widget has to outlive the running drag.
        QVERIFY(source);
        // The pointer goes on without reviving the state; the row goes once the drag ends.
        QTest::mouseMove(board.ui.root.get(), QPoint(300, 600));
        QVERIFY(!board.drag().pointer());
        board.release(board.ui.root.get(), QPoint(300, 600));
        board.ui.settle();
        QVERIFY(!source);
        QVERIFY(!DragKit::of(board.ui.root.get()).current());
    }

    void onlyEditableTasksDragAndHandlesShowOffDesktop() {
        Board board;
        // Replaces the entry Board inserted. The draggable for t1 exists by now, so the capability
        // must be honoured when it changes after construction.
        board.rig.c->m_access.taskCapabilities.insert(QStringLiteral("t1"), Json{{"id", "t1"}, {"canEdit", false}});
        auto* handle = new TaskDragHandle(*board.rig.c, board.rig.c->tasks()[0], 24, 40);
        board.layout->addWidget(handle);
        QVERIFY(board.show());
        QVERIFY(!board.tasks[QStringLiteral("t1")]->isDraggable());
        QVERIFY(board.tasks[QStringLiteral("t2")]->isDraggable());
        // Moves 35 pixels to the right, well past what starts a drag elsewhere in these tests, so
        // the missing drag is due to the capability.
        QTest::mousePress(board.tasks[QStringLiteral("t1")]->child(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(board.tasks[QStringLiteral("t1")]->child(), QPoint(40, 15));
        QVERIFY(!DragKit::of(board.ui.root.get()).current());
        QTest::mouseRelease(board.tasks[QStringLiteral("t1")]->child(), Qt::LeftButton, {}, QPoint(40, 15));
        // Desktop: no handle. Off desktop the handle shows only for a task the user may edit.
        QVERIFY(!handle->isShown());
        // A hidden handle also gives up its 24 x 40, so it leaves no gap in the row.
        QCOMPARE(handle->size(), QSize(0, 0));
        // The handles below are built after the switch; the first one is not checked again.
        board.ui.env.setDesktopPlatform(false);
        // tasks()[1] is t2, which may be edited; tasks()[0] is t1, which was locked above.
        auto* editable = new TaskDragHandle(*board.rig.c, board.rig.c->tasks()[1], 24, 40);
        board.layout->addWidget(editable);
        auto* locked = new TaskDragHandle(*board.rig.c, board.rig.c->tasks()[0], 24, 40);
        board.layout->addWidget(locked);
        board.ui.settle();
        QVERIFY(editable->isShown());
        QCOMPARE(editable->size(), QSize(24, 40));
        QCOMPARE(editable->accessibleName(), QStringLiteral("Drag task"));
        QVERIFY(!locked->isShown());
        // The handle drags its task.
        QTest::mousePress(editable, Qt::LeftButton, {}, QPoint(12, 20));
        QTest::mouseMove(editable, QPoint(30, 30));
        QVERIFY(board.drag().active());
        QCOMPARE(board.drag().active()->id(), QStringLiteral("t2"));
        QTest::mouseRelease(editable, Qt::LeftButton, {}, QPoint(30, 30));
        QVERIFY(!board.drag().active());
    }

    void edgeScrollFollowsTheTaskPointer() {
        UiTestEnv ui(QSize(400, 600));
        auto* area = new QScrollArea(ui.root.get());
        // The view covers y 200 to 500 of a 400 x 600 window, so points above it and to its right
        // still lie inside the window.
        area->setGeometry(0, 200, 300, 300);
        auto* content = new QWidget;
        content->setFixedSize(280, 3000);
        area->setWidget(content);
        auto* scroll = new TaskDragEdgeScroll(area);
        QVERIFY(ui.showRoot());
        QScrollBar* bar = area->verticalScrollBar();
        bar->setValue(40);
        TaskDrag& drag = TaskDrag::of(ui.root.get());
        QVERIFY(!scroll->isRunning());
        drag.setActive(taskOf(QStringLiteral("t1"), QStringLiteral("g")));
        drag.setPointer(area->mapToGlobal(QPoint(50, -30))); // 30 above the top
        QVERIFY(scroll->isRunning());
        ui.advanceMs(32);
        // The speed is 14 per 16 ms, so 32 ms gives two steps: 40 - 28 = 12. The next 64 ms would
        // take off 56 and stop at 0.
        QCOMPARE(bar->value(), 40 - 28);
        ui.advanceMs(64);
        QCOMPARE(bar->value(), 0); // clamped at the minimum extent
        bar->setValue(100);
        // 30 above the top scrolls and 60 above does not, so the zone outside the view has a
        // limit.
        drag.setPointer(area->mapToGlobal(QPoint(50, -60))); // too far above
        ui.advanceMs(64);
        QCOMPARE(bar->value(), 100);
        drag.setPointer(area->mapToGlobal(QPoint(320, 310))); // beside the view, near its bottom
        ui.advanceMs(64);
        QCOMPARE(bar->value(), 100);
        // x 300 equals the view's width and still counts, while 320 did not. y 310 is 10 below the
        // bottom edge, so one 16 ms step scrolls down from 100 to 114.
        drag.setPointer(area->mapToGlobal(QPoint(300, 310))); // on its right edge
        ui.advanceMs(16);
        QCOMPARE(bar->value(), 114);
        // Clearing the drag stops the scrolling at once; the 64 ms after it must not move the bar.
        drag.clear();
        QVERIFY(!scroll->isRunning());
        ui.advanceMs(64);
        QCOMPARE(bar->value(), 114);
    }
};

QTEST_MAIN(TestTaskDrag)
#include "tst_task_drag.moc"
