// Canvas column, group placement and sprint-order writes: what is queued, what is refused, and the
// drain that sends them and drops what depended on an action awaiting review.

#include "../structure_rig.h"

#include <QtTest>
#include <algorithm>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// The request path sits in the operation's base object under "path". The default passed to value()
// means an absent key fails the string comparison in a test instead of throwing.
QString pathOf(const PendingOperation &op) { return jsonString(op.base().value("path", Json(""))); }

// Renders the groups as id:column/position, sorted by column and then position, so one string
// compare checks the whole layout: a group g in column 1 at position 3 reads "g:1/3". A missing
// column or position counts as 0, and the stable sort keeps tied groups in the controller's own
// order.
QString shown(const ZidurezController &c) {
    QStringList out;
    std::vector<TaskGroup> groups = c.groups().toVector();
    std::stable_sort(groups.begin(), groups.end(), [](const TaskGroup &a, const TaskGroup &b) {
        return std::pair(a.columnIndex().value_or(0), a.positionInColumn().value_or(0)) <
               std::pair(b.columnIndex().value_or(0), b.positionInColumn().value_or(0));
    });
    for (const TaskGroup &g : groups)
        out << QStringLiteral("%1:%2/%3").arg(g.id()).arg(g.columnIndex().value_or(0)).arg(g.positionInColumn().value_or(0));
    return out.join(QLatin1Char(' '));
}

// Sets the confirmed list and the shown list to the same columns without queueing anything, so a
// later difference comes from the write under test. Indexes may have gaps. The title "Column
// <index>" and the absent description are relied on by the title test below.
void showColumns(StructureRig &rig, const std::vector<qint64> &indexes) {
    std::vector<CanvasColumn> columns;
    for (qint64 i : indexes) columns.emplace_back(QStringLiteral("c%1").arg(i), QStringLiteral("Column %1").arg(i), i);
    rig.c->m_columns.confirmedColumns = SharedList<CanvasColumn>(columns);
    rig.c->m_data.canvasColumns = rig.c->m_columns.confirmedColumns;
}

} // namespace

// Each test function builds its own StructureRig, so queue, shown state and server replies never
// carry over between tests or data rows.
class TestControllerColumnWrites : public QObject {
    Q_OBJECT
private slots:
    void deletingTheOnlyColumn_data();
    void deletingTheOnlyColumn();
    void deleteMovesGroupsToTheFirstOtherColumn();
    void moveGroup_data();
    void moveGroup();
    void updateColumnWithTheSameTitleQueuesNothing();
    void reorderSprintsOutOfRange();
    void reorderSprintsQueuesEveryChangedOrder();
    void uncertainReplyDiscardsLaterWrites_data();
    void uncertainReplyDiscardsLaterWrites();
    void aDrainOutlivedByItsSessionTouchesNothing_data();
    void aDrainOutlivedByItsSessionTouchesNothing();
};

// With one column left there is no other to name as the target, yet the path still carries a
// moveTo that differs from the deleted index: 1 when deleting 0, otherwise 0.
void TestControllerColumnWrites::deletingTheOnlyColumn_data() {
    QTest::addColumn<qint64>("index");
    QTest::addColumn<QString>("path");
    QTest::newRow("column 0") << qint64(0) << "/api/columns/0?moveTo=1";
    QTest::newRow("column 2") << qint64(2) << "/api/columns/2?moveTo=0";
}

void TestControllerColumnWrites::deletingTheOnlyColumn() {
    QFETCH(qint64, index);
    QFETCH(QString, path);
    StructureRig rig;
    rig.activate();
    showColumns(rig, {index});
    // Taken after activation, so only a drain started by the delete itself is counted.
    const int drains = rig.extensions->columnDrains;
    QVERIFY(waitResult(rig.c->deleteColumn(index)));
    QCOMPARE(rig.queued().size(), size_t(1));
    const PendingOperation op = rig.queued().front();
    QCOMPARE(op.resourceId(), QStringLiteral("column:%1").arg(index));
    QCOMPARE(pathOf(op), path);
    QVERIFY(rig.c->canvasColumns().empty()); // shown at once
    QCOMPARE(rig.extensions->columnDrains, drains + 1);

    // With a group of the user in it, the only column cannot go.
    StructureRig busy;
    busy.activate();
    showColumns(busy, {index});
    busy.showGroups({groupAt(QStringLiteral("g"), index, 0)});
    QVERIFY(!busy.c->canDeleteColumn(index));
    QVERIFY(!waitResult(busy.c->deleteColumn(index)));
    QVERIFY(busy.queued().empty());
}

void TestControllerColumnWrites::deleteMovesGroupsToTheFirstOtherColumn() {
    StructureRig rig;
    rig.activate();
    // The gap at index 2 matters: it gives the refused delete below a target that lies between
    // existing columns but is not one of them.
    showColumns(rig, {0, 1, 3});
    rig.showGroups({groupAt(QStringLiteral("a"), 0, 0), groupAt(QStringLiteral("b"), 1, 0),
                    groupAt(QStringLiteral("x"), 1, 1, QStringLiteral("u2"))});
    // A target that is not a column is refused before anything is queued.
    QVERIFY(!waitResult(rig.c->deleteColumn(1, 2)));
    QCOMPARE(rig.c->errorMessage(),
             std::optional<QString>(QStringLiteral("Permission or data for this action hasn't been confirmed.")));
    QVERIFY(rig.queued().empty());

    // With no target given, the first other column is chosen, here 0. Group a already holds 0/0
    // there, so b is appended at 0/1, while x stays at 1/1 although its column is gone from view.
    QVERIFY(waitResult(rig.c->deleteColumn(1)));
    const PendingOperation op = rig.queued().front();
    QCOMPARE(pathOf(op), QStringLiteral("/api/columns/1?moveTo=0"));
    // Only the user's own group moves; another owner's group keeps its column.
    QCOMPARE(shown(*rig.c), QStringLiteral("a:0/0 b:0/1 x:1/1"));
}

// An empty "sent" means the move succeeds but queues nothing and leaves the layout alone; "after"
// is then not read.
void TestControllerColumnWrites::moveGroup_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<qint64>("column");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("after");
    // Column 0 holds A, g, B, C; column 1 holds D, E, F; column 2 holds X (another user's), Z and Y
    // (another user's, at position 5).
    const QString rest = QStringLiteral("X:2/0 Z:2/1 Y:2/5");
    // The position counts slots with the moving group still in place. Slot 3 of A, g, B, C is just
    // before C; once g is lifted out, that slot becomes 2, and B closes up to 1. C keeps 3, so it
    // is not sent.
    QTest::newRow("down within the column") << "g" << qint64(0) << qint64(3) << "B:0/1 g:0/2"
                                            << "A:0/0 B:0/1 g:0/2 C:0/3 D:1/0 E:1/1 F:1/2 " + rest;
    QTest::newRow("to where it is") << "g" << qint64(0) << qint64(1) << "" << "";
    // Position 9 is clamped to the end of D, E, F, which is 3. The column left behind closes its
    // gap, so B goes from 2 to 1 and C from 3 to 2.
    QTest::newRow("past the end of another column") << "g" << qint64(1) << qint64(9) << "g:1/3 B:0/1 C:0/2"
                                                    << "A:0/0 B:0/1 C:0/2 D:1/0 E:1/1 F:1/2 g:1/3 " + rest;
    // Y would close the gap, but it is not the user's to move.
    QTest::newRow("only another user's group would move") << "Z" << qint64(2) << qint64(1) << "" << "";
}

void TestControllerColumnWrites::moveGroup() {
    QFETCH(QString, group);
    QFETCH(qint64, column);
    QFETCH(qint64, position);
    QFETCH(QString, sent);
    QFETCH(QString, after);
    StructureRig rig;
    rig.activate();
    rig.showGroups({groupAt(QStringLiteral("A"), 0, 0), groupAt(QStringLiteral("g"), 0, 1), groupAt(QStringLiteral("B"), 0, 2),
                    groupAt(QStringLiteral("C"), 0, 3), groupAt(QStringLiteral("D"), 1, 0), groupAt(QStringLiteral("E"), 1, 1),
                    groupAt(QStringLiteral("F"), 1, 2), groupAt(QStringLiteral("X"), 2, 0, QStringLiteral("u2")),
                    groupAt(QStringLiteral("Z"), 2, 1), groupAt(QStringLiteral("Y"), 2, 5, QStringLiteral("u2"))});
    // X and Y, the two groups created for u2, are left out of the grant.
    rig.grant({"A", "g", "B", "C", "D", "E", "F", "Z"});
    // moveGroup takes a group object, so the controller's current copy is looked up by id.
    std::optional<TaskGroup> moving;
    for (const TaskGroup &g : rig.c->groups())
        if (g.id() == group) moving = g;
    QVERIFY(moving);
    const QString before = shown(*rig.c);

    QVERIFY(waitResult(rig.c->moveGroup(*moving, column, position)));
    if (sent.isEmpty()) {
        QVERIFY(rig.queued().empty());
        QCOMPARE(shown(*rig.c), before);
        return;
    }
    QCOMPARE(rig.queued().size(), size_t(1));
    // One operation carries all the placements, and their order is checked too: changed groups of
    // the destination column come first, then those of the column left behind. Groups whose place
    // is unchanged are absent.
    QStringList placements;
    for (const Json &entry : rig.queued().front().patch()["groups"])
        placements << QStringLiteral("%1:%2/%3").arg(jsonString(entry["id"])).arg(entry["columnIndex"].get<qint64>())
                          .arg(entry["positionInColumn"].get<qint64>());
    QCOMPARE(placements.join(QLatin1Char(' ')), sent);
    QCOMPARE(shown(*rig.c), after);
}

void TestControllerColumnWrites::updateColumnWithTheSameTitleQueuesNothing() {
    StructureRig rig;
    rig.activate();
    showColumns(rig, {0});
    // The title is trimmed before it is compared, so this equals "Column 0". An update that
    // changes nothing still reports success.
    QVERIFY(waitResult(rig.c->updateColumn(0, QStringLiteral("  Column 0 "))));
    QVERIFY(rig.queued().empty());
    QVERIFY(waitResult(rig.c->updateColumn(0, QStringLiteral("Doing"), QStringLiteral(""))));
    QCOMPARE(rig.queued().size(), size_t(1));
    // An empty description equals the missing one: only the title changes.
    QCOMPARE(rig.queued().front().patch(), Json({{"title", "Doing"}}));
    QCOMPARE(rig.c->canvasColumns().items().front().title(), QStringLiteral("Doing"));
}

void TestControllerColumnWrites::reorderSprintsOutOfRange() {
    StructureRig rig;
    rig.activate();
    rig.showGroups({groupAt(QStringLiteral("g"), 0, 0)});
    // Three sprints make 0 to 2 the valid indexes, so 3 is the first one out of range. That call
    // returns false without setting an error message, whereas moving a sprint onto its own index
    // succeeds and queues nothing.
    rig.c->m_data.sprints = std::vector<Sprint>{sprintIn(QStringLiteral("s0"), QStringLiteral("g"), 0),
                                                sprintIn(QStringLiteral("s1"), QStringLiteral("g"), 1),
                                                sprintIn(QStringLiteral("s2"), QStringLiteral("g"), 2)};
    QVERIFY(!waitResult(rig.c->reorderSprints(QStringLiteral("g"), 3, 0)));
    QVERIFY(!rig.c->errorMessage());
    QVERIFY(waitResult(rig.c->reorderSprints(QStringLiteral("g"), 1, 1)));
    QVERIFY(rig.queued().empty());
}

void TestControllerColumnWrites::reorderSprintsQueuesEveryChangedOrder() {
    StructureRig rig;
    rig.activate();
    rig.showGroups({groupAt(QStringLiteral("g"), 0, 0)});
    rig.grant({QStringLiteral("g")}, {QStringLiteral("s0"), QStringLiteral("s1"), QStringLiteral("s2")});
    // Shown by order, the unordered one last.
    rig.c->m_data.sprints = std::vector<Sprint>{sprintIn(QStringLiteral("s2"), QStringLiteral("g")),
                                                sprintIn(QStringLiteral("s1"), QStringLiteral("g"), 1),
                                                sprintIn(QStringLiteral("s0"), QStringLiteral("g"), 0)};
    // Indexes refer to the shown order s0, s1, s2, not to the stored order, which is reversed
    // here. Moving index 2 to 0 gives s2, s0, s1, so all three orders change, and each sprint gets
    // its own operation, unlike a group move.
    QVERIFY(waitResult(rig.c->reorderSprints(QStringLiteral("g"), 2, 0)));
    QStringList keys;
    for (const PendingOperation &op : rig.queued())
        keys << op.resourceId() + QLatin1Char('=') + QString::number(op.patch()["order"].get<qint64>());
    QCOMPARE(keys, (QStringList{"sprint-order:s2=0", "sprint-order:s0=1", "sprint-order:s1=2"}));
    QCOMPARE(pathOf(rig.queued().front()), QStringLiteral("/api/sprints/s2"));
    // The stored sequence stays s2, s1, s0; only the order values are rewritten. The fallback -1
    // keeps a sprint without an order distinct from one at 0.
    QStringList orders;
    for (const Sprint &s : rig.c->sprints()) orders << s.id() + QLatin1Char('=') + QString::number(s.order().value_or(-1));
    QCOMPARE(orders, (QStringList{"s2=0", "s1=2", "s0=1"}));
}

// "later" is the number of writes queued behind the uncertain one; the two rows cover the singular
// and plural wording.
void TestControllerColumnWrites::uncertainReplyDiscardsLaterWrites_data() {
    QTest::addColumn<int>("later");
    QTest::addColumn<QString>("notice");
    QTest::newRow("one") << 1 << "1 Canvas change that depended on an action pending review was discarded.";
    QTest::newRow("two") << 2 << "2 Canvas changes that depended on an action pending review were discarded.";
}

void TestControllerColumnWrites::uncertainReplyDiscardsLaterWrites() {
    QFETCH(int, later);
    QFETCH(QString, notice);
    StructureRig rig;
    rig.activate();
    // Runs later + 1 times: the first column is the one that gets sent, the rest wait behind it.
    for (int i = 0; i <= later; ++i) QVERIFY(waitResult(rig.c->createColumn()));
    QCOMPARE(rig.queued().size(), size_t(later + 1));
    QCOMPARE(rig.c->canvasColumns().size(), size_t(later + 1));
    // The server answers the first column without the fields that prove it was written.
    rig.server.enqueueFor("PUT", "/api/columns/0", ok(Json{{"title", ""}}));

    // Switched on only now, so that the creations above pile up in the queue; the drain is then
    // started by hand with the current session epoch.
    rig.c->realColumnDrain = true;
    rig.c->_drainColumnOps(rig.c->sessionEpoch());
    QVERIFY(spinUntil([&] { return !rig.c->m_columns.columnDrainRunning; }));
    QCOMPARE(rig.c->syncError(),
             std::optional<QString>(QStringLiteral("An action is pending review; refresh before continuing.")));
    QVERIFY(rig.c->syncNotices().contains(notice));
    // The drain stops at the uncertain reply: the later writes are never sent. The uncertain
    // operation stays queued, and its column leaves the view along with the dropped ones.
    QCOMPARE(rig.server.requestCount(), 1);
    QCOMPARE(rig.queued().size(), size_t(1));
    QCOMPARE(rig.queued().front().phase(), PendingPhase::uncertain);
    QVERIFY(rig.c->canvasColumns().empty());

    // The dropped writes are recorded as discarded: nobody reviewed them.
    const std::optional<Json> journal = waitResult(rig.store->read(rig.scope(), QStringLiteral("journal")));
    QVERIFY(journal);
    // Comparisons add 0 or 1, and a receipt without a decision counts for neither. The total must
    // be exactly "later", so the uncertain operation itself has no discarded receipt.
    int discarded = 0, reviewed = 0;
    for (const Json &receipt : journal->value("receipts", Json::array())) {
        discarded += receipt.value("decision", Json()) == Json("discarded");
        reviewed += receipt.value("decision", Json()) == Json("reviewed");
    }
    QCOMPARE(discarded, later);
    QCOMPARE(reviewed, 0);
}

void TestControllerColumnWrites::aDrainOutlivedByItsSessionTouchesNothing_data() {
    QTest::addColumn<bool>("destroyed");
    QTest::newRow("next session's drain running") << false;
    QTest::newRow("controller destroyed") << true;
}

// The drain's answer comes after its session ended: a destroyed controller is not written to, and the
// flag of the next session's drain stays as that drain set it (else two drains could run at once).
void TestControllerColumnWrites::aDrainOutlivedByItsSessionTouchesNothing() {
    QFETCH(bool, destroyed);
    StructureRig rig;
    rig.activate();
    QVERIFY(waitResult(rig.c->createColumn()));
    FakeResponse slow = ok(Json{{"title", ""}});
    // Holds the reply back long enough for the session to end while the request is still open.
    // waitForRequests below makes sure the request has reached the server first.
    slow.headDelayMs = 150;
    rig.server.enqueueFor("PUT", "/api/columns/0", slow);
    rig.c->realColumnDrain = true;
    rig.c->_drainColumnOps(rig.c->sessionEpoch());
    QVERIFY(rig.server.waitForRequests(1));
    if (destroyed) {
        // rig.c is a plain pointer to the controller that reset() destroys, so it is cleared as
        // well. The 400 ms wait outlasts the 150 ms delay, and this row passes by getting through
        // the late reply without a crash.
        rig.controller.reset();
        rig.c = nullptr;
        spinFor(400);
        return;
    }
    // Raising the epoch imitates a new session, since the running drain was started with the old
    // value.
    ++rig.c->m_session.sessionEpoch;
    rig.c->m_columns.columnDrainRunning = true; // the next session's drain
    spinFor(400);
    // An old drain that cleared the flag on finishing, without comparing epochs, would leave it
    // false here.
    QVERIFY(rig.c->m_columns.columnDrainRunning);
}

QTEST_GUILESS_MAIN(TestControllerColumnWrites)
#include "tst_controller_column_writes.moc"
