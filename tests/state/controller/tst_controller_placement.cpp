// Dropping tasks into groups: the index rules, the writes a move makes and their order, the drop
// rules, the saved order of hidden and temporary tasks, and the demo road.

#include "../task_write_rig.h"

#include "../demo_controller_rig.h"

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Skipping empty parts makes an empty text an empty list instead of a list with one empty id.
QStringList ids(const char *text) { return QString::fromLatin1(text).split(QLatin1Char(','), Qt::SkipEmptyParts); }

// Groups g1 (a, b, c), g2 (d) of the user and g3 of someone else; writes stay queued.
void placementPrepare(StructRig &rig, const QStringList &g1Order = ids("a,b,c")) {
    rig.activate();
    auto &c = *rig.controller;
    // Being offline keeps the writes in the queue, where writes() can read them after a move has
    // finished.
    c.m_sync.offline = true;
    const std::vector<TaskGroup> groups = {taskGroupRow(QStringLiteral("g1"), QStringLiteral("u1"), g1Order),
                                           taskGroupRow(QStringLiteral("g2"), QStringLiteral("u1"), ids("d")),
                                           taskGroupRow(QStringLiteral("g3"), QStringLiteral("u2"))};
    c.m_data.groups = groups;
    // The same rows serve as the shown and the confirmed groups, so both start out equal and a
    // difference can only come from the move under test.
    c.m_columns.confirmedGroups = groups;
    c.m_data.tasks = std::vector<TaskItem>{taskIn(QStringLiteral("a"), QStringLiteral("g1")), taskIn(QStringLiteral("b"), QStringLiteral("g1")),
                                           taskIn(QStringLiteral("c"), QStringLiteral("g1")), taskIn(QStringLiteral("d"), QStringLiteral("g2"))};
}

// The queued writes as "key=value": a task patch by its fields, an order by its ids.
QStringList writes(const OpenController &c) {
    // Keeps the sequence of the queue, so comparing the result checks the order of the writes as
    // well as their content.
    QStringList out;
    for (const PendingOperation &op : c.queue()->operations()) {
        if (op.isTask()) {
            out << op.resourceId() + QLatin1Char('=') + jt(op.patch());
            continue;
        }
        // Whatever is not a task write is read as a group order: its taskIds are joined with
        // commas, giving for example "group-order:g1=b,c,a".
        QStringList order;
        for (const Json &id : DurableQueue::fieldValue(op.patch(), "taskIds"))
            order << jsonString(id);
        out << op.resourceId() + QLatin1Char('=') + order.join(QLatin1Char(','));
    }
    return out;
}

// Returns an empty list both for an unknown group and for one without a saved order, so an empty
// result does not tell the two apart.
QStringList storedOrder(const OpenController &c, const QString &groupId) {
    for (const TaskGroup &g : c.groups()) {
        if (g.id() == groupId)
            return g.taskIds().value_or(QStringList());
    }
    return {};
}

} // namespace

// Each test sets up its own rig. The first ones inspect queued writes offline, while the last lets
// the demo repository answer.
class TestControllerPlacement : public QObject {
    Q_OBJECT
private slots:
    void withinGroup_data() {
        QTest::addColumn<QString>("task");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("expected");
        // Index 10 is clamped: taking a out of a,b,c leaves b,c, and a goes behind them.
        QTest::newRow("past the end goes last") << "a" << 10 << "a,b,c" << QStringList{"group-order:g1=b,c,a"};
        QTest::newRow("negative goes first") << "c" << -3 << "a,b,c" << QStringList{"group-order:g1=c,a,b"};
        // Placing b at index 1, where it already is, still succeeds but queues no order write.
        QTest::newRow("same place writes nothing") << "b" << 1 << "a,b,c" << QStringList{};
        // No listed task has the id z. The visible tasks are ordered first, giving b,c,a, then z
        // is kept behind them, and the temporary id is left out of what is written.
        QTest::newRow("hidden ids stay, temporary ones go")
            << "a" << 9 << "a,b,z,c,tmp_0011223344556677" << QStringList{"group-order:g1=b,c,a,z"};
    }
    void withinGroup() {
        QFETCH(QString, task);
        QFETCH(int, index);
        QFETCH(QString, stored);
        QFETCH(QStringList, expected);
        StructRig rig;
        placementPrepare(rig, stored.split(QLatin1Char(',')));
        auto &c = *rig.controller;
        auto place = c.placeTask(*findTask(c.tasks(), task), QStringLiteral("g1"), index);
        // The call must report success in every row, including the one that writes nothing.
        QVERIFY(waitResult(place));
        QCOMPARE(writes(c), expected);
        QVERIFY(!c.errorMessage());
    }

    // A move between groups takes three writes: the task's new group, the order of the target with
    // the task in it, and the order of the source without it.
    void moveWritesGroupThenTargetThenSource() {
        StructRig rig;
        placementPrepare(rig);
        auto &c = *rig.controller;
        auto place = c.placeTask(*findTask(c.tasks(), QStringLiteral("a")), QStringLiteral("g2"), 0);
        QVERIFY(waitResult(place));
        QCOMPARE(writes(c), (QStringList{R"(a={"groupId":"g2"})", "group-order:g2=a,d", "group-order:g1=b,c"}));
        // The lists on screen already show the move although all three writes are still queued.
        QCOMPARE(findTask(c.tasks(), QStringLiteral("a"))->groupId().value_or(QString()), QStringLiteral("g2"));
        QCOMPARE(storedOrder(c, QStringLiteral("g2")), ids("a,d"));
        QCOMPARE(storedOrder(c, QStringLiteral("g1")), ids("b,c"));
        // Index 1 is the order of g2, as the list of writes above shows. A change in the sequence
        // of writes would make the following checks read another operation.
        const PendingOperation order = c.queue()->operations().at(1);
        QCOMPARE(jt(DurableQueue::fieldValue(order.base(), "path")), QStringLiteral("\"/api/groups/g2/reorder\""));
        QCOMPARE(jt(DurableQueue::fieldValue(order.base(), "method")), QStringLiteral("\"PUT\""));
        const Json meta = DurableQueue::fieldValue(order.base(), "meta");
        QCOMPARE(jsonString(meta["kind"]), QStringLiteral("group:order"));
        // The operation remembers the target's order from before the drop, d alone, while its
        // patch holds a,d. The version of the group is kept beside it under the same key.
        QCOMPARE(jt(meta["before"]), QStringLiteral(R"({"group:g2":["d"]})"));
        QCOMPARE(jt(meta["baseVersions"]), QStringLiteral(R"({"group:g2":"2026-01-01T00:00:00.000Z"})"));
    }

    void dropRules() {
        StructRig rig;
        placementPrepare(rig);
        auto &c = *rig.controller;
        const TaskItem a = *findTask(c.tasks(), QStringLiteral("a"));
        // Another owner's group takes no task of the user's, even when the user may edit it.
        c.m_access.capabilitiesLoaded = true;
        // All three groups are made editable, so the refusal for g3 can only rest on its owner,
        // u2.
        for (const char *g : {"g1", "g2", "g3"})
            c.m_access.groupCapabilities.insert(QString::fromLatin1(g), Json{{"canEdit", true}});
        c.m_access.taskCapabilities.insert(QStringLiteral("a"), Json{{"canEdit", true}});
        QVERIFY(c.canPlaceTask(a, QStringLiteral("g2")));
        auto refused = c.placeTask(a, QStringLiteral("g3"), 0);
        QVERIFY(!waitResult(refused));
        QCOMPARE(c.errorMessage().value_or(QString()), QStringLiteral("Permission to move this task hasn't been confirmed."));
        // A refused drop sets the error message and stops before anything is queued.
        QVERIFY(c.queue()->operations().empty());

        // A temporary task may be reordered in its group but not moved out of it.
        const TaskItem tmp = taskIn(QStringLiteral("tmp_0011223344556677"), QStringLiteral("g1"));
        // This task is neither in the list nor among the capabilities, yet reordering within its
        // own group is allowed.
        QVERIFY(c.canPlaceTask(tmp, QStringLiteral("g1")));
        QVERIFY(!c.canPlaceTask(tmp, QStringLiteral("g2")));
        // No temporary group accepts drops; nor does an archived one, nor any while a write of the
        // task is in flight.
        c.m_data.groups = std::vector<TaskGroup>{taskGroupRow(QStringLiteral("tmp_aa00aa00aa00aa00")),
                                                 TaskGroup::fromJson(Json{{"id", "old"}, {"userId", "u1"}, {"title", "Old"}, {"archived", true}}),
                                                 taskGroupRow(QStringLiteral("g1"))};
        QVERIFY(!c.canPlaceTask(a, QStringLiteral("tmp_aa00aa00aa00aa00")));
        QVERIFY(!c.canPlaceTask(a, QStringLiteral("old")));
        // With a write pending, a is refused even in its own group g1.
        c.m_sync.pendingTaskIds.insert(QStringLiteral("a"));
        QVERIFY(!c.canPlaceTask(a, QStringLiteral("g1")));

        // reorderGroupTasks refuses a group it may not write.
        auto denied = c.reorderGroupTasks(QStringLiteral("missing"), ids("a"));
        // No group has this id. The call fails with its own message, different from the one a
        // refused placeTask leaves.
        QVERIFY(!waitResult(denied));
        QCOMPARE(c.errorMessage().value_or(QString()), QStringLiteral("Permission or data for this action hasn't been confirmed."));
    }

    // The saved order c,a does not mention b, which still belongs to g1 through its groupId and is
    // put behind the saved ones: c,a,b. An unknown group gives an empty list.
    void orderedTasks() {
        StructRig rig;
        placementPrepare(rig, ids("c,a"));
        auto &c = *rig.controller;
        QCOMPARE(idsOf(SharedList<TaskItem>(c.orderedTasksOf(QStringLiteral("g1")))), ids("c,a,b"));
        QCOMPARE(idsOf(SharedList<TaskItem>(c.orderedTasksOf(QStringLiteral("nowhere")))), QStringList());
    }

    void demoPlacesTheConfirmedTask() {
        DemoControllerRig rig;
        auto &c = *rig.controller;
        TaskDraft draft;
        draft.title = QStringLiteral("New");
        draft.groupId = QStringLiteral("group-1");
        auto create = c.createTaskNow(draft);
        // The result carries a temporary id and is passed to placeTask as it is, so the move has
        // to find the confirmed task by itself.
        const std::optional<TaskItem> tmp = waitResult(create);
        QVERIFY(tmp);
        auto place = c.placeTask(*tmp, QStringLiteral("group-1"), 0);
        QVERIFY(waitResult(place));
        const QString confirmed = c.resolveTaskId(tmp->id());
        // Differing ids prove that the creation was confirmed by the time the move ended. The
        // saved order must then hold the confirmed id, not the temporary one the caller still has.
        QVERIFY(confirmed != tmp->id());
        QCOMPARE(storedOrder(c, QStringLiteral("group-1")).value(0), confirmed);
        QCOMPARE(idsOf(SharedList<TaskItem>(c.orderedTasksOf(QStringLiteral("group-1")))).value(0), confirmed);
        // The in-memory server holds the same order as the screen.
        const Workspace served = waitResult(rig.repo->loadWorkspace());
        const auto group = std::find_if(served.groups().begin(), served.groups().end(),
                                        [](const TaskGroup &g) { return g.id() == u"group-1"; });
        // QVERIFY leaves the test on failure, which keeps the end iterator from being dereferenced
        // below.
        QVERIFY(group != served.groups().end());
        QCOMPARE(group->taskIds().value_or(QStringList()), storedOrder(c, QStringLiteral("group-1")));
        c.dispose();
    }
};

QTEST_GUILESS_MAIN(TestControllerPlacement)
#include "tst_controller_placement.moc"
