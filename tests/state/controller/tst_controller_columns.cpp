// The visible canvas replayed by the controller from its confirmed copy, the acknowledgement window
// and the column operations still queued.

#include "../struct_rig.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Placement is set on both fields because placements() dereferences columnIndex and
// positionInColumn without checking them.
TaskGroup columnsGroup(const QString &id, qint64 column, qint64 position) {
    return TaskGroup::fromJson(Json{{"id", id}, {"userId", "u1"}, {"columnIndex", column}, {"positionInColumn", position}});
}

// Builds an operation in its stored journal form: the request's method and path sit in base, its
// body in patch. moveOp() builds the same kind of reorder as an object in memory, for
// acknowledgements.
Json columnsAction(const QString &id, const QString &key, const QString &phase, const QString &method, const QString &path,
            Json body) {
    return Json{{"id", id}, {"resourceId", key}, {"kind", "action"}, {"phase", phase}, {"patch", body},
                {"base", Json{{"path", path}, {"method", method}}}};
}

// Body of a reorder request for one group. move("a", 1, 0) puts group a at the top of column 1 and
// says nothing about other groups.
Json move(const QString &id, qint64 column, qint64 position) {
    return Json{{"groups", Json::array({Json{{"id", id}, {"columnIndex", column}, {"positionInColumn", position}}})}};
}

QString placements(const ZidurezController &c) {
    QStringList out;
    for (const TaskGroup &g : c.groups())
        out << QStringLiteral("%1:%2/%3").arg(g.id()).arg(*g.columnIndex()).arg(*g.positionInColumn());
    for (const CanvasColumn &col : c.canvasColumns()) out << QStringLiteral("[%1 %2]").arg(col.index()).arg(col.title());
    return out.join(QLatin1Char(' '));
}

// Sets the confirmed base alone, with both groups in column 0. The shown lists don't follow until
// _replayColumns() runs, so a test must call that before it reads placements().
void confirm(OpenController &c) {
    c.m_columns.confirmedGroups = std::vector<TaskGroup>{columnsGroup(QStringLiteral("a"), 0, 0), columnsGroup(QStringLiteral("b"), 0, 1)};
    c.m_columns.confirmedColumns = std::vector<CanvasColumn>{CanvasColumn(QStringLiteral("c0"), QStringLiteral("Todo"), 0)};
}

PendingOperation moveOp(const QString &id, int column) {
    // The counter is static, so operations keep distinct ids across the tests of one run although
    // they share a resourceId.
    static int n = 0;
    PendingOperation::Fields f;
    f.id = QStringLiteral("ack-%1").arg(++n);
    f.resourceId = QStringLiteral("groups:reorder");
    f.kind = PendingKind::action;
    f.patch = move(id, column, 0);
    f.base = Json{{"path", "/api/groups/reorder-columns"}, {"method", "PUT"}};
    return PendingOperation(std::move(f));
}

} // namespace

class TestControllerColumns : public QObject {
    Q_OBJECT
private slots:
    void withNothingPendingTheConfirmedListsAreShown();
    void anUncertainOperationHidesItselfAndWhatFollows();
    void theWindowFoldsItsOldestAcknowledgement();
    void queuedSprintOrdersOutliveAReload();
};

void TestControllerColumns::withNothingPendingTheConfirmedListsAreShown() {
    StructRig rig;
    rig.activate();
    auto &c = *rig.controller;
    confirm(c);
    c._replayColumns();
    QVERIFY(c.groups().sameAs(c.m_columns.confirmedGroups));
    QVERIFY(c.canvasColumns().sameAs(c.m_columns.confirmedColumns));
}

void TestControllerColumns::anUncertainOperationHidesItselfAndWhatFollows() {
    StructRig rig;
    // The journal has to be stored before activate(), so that the controller starts with these
    // four operations already pending.
    auto write = rig.store->writeAtomic(
        rig.scope(), QStringLiteral("journal"),
        Json{{"version", 1},
             {"operations", Json::array({
                                columnsAction("1", "column:1", "queued", "PUT", "/api/columns/1", Json{{"title", "Doing"}}),
                                columnsAction("2", "groups:reorder", "queued", "PUT", "/api/groups/reorder-columns", move("a", 1, 0)),
                                columnsAction("3", "column:2", "uncertain", "PUT", "/api/columns/2", Json{{"title", "Later"}}),
                                columnsAction("4", "groups:reorder", "queued", "PUT", "/api/groups/reorder-columns", move("b", 2, 0)),
                            })},
             {"receipts", Json::array()}, {"confirmedDocumentRevisions", Json::object()},
             {"focusSessions", Json::object()}, {"syncLog", Json::array()}});
    waitResult(write);
    rig.activate();
    auto &c = *rig.controller;
    confirm(c);
    c._replayColumns();
    // Operation 1 brings column 1 and operation 2 moves a into it. Operation 3 is uncertain, so no
    // "Later" column appears, and operation 4 is held back behind it although it is queued: b
    // stays at 0/1.
    QCOMPARE(placements(c), QStringLiteral("a:1/0 b:0/1 [0 Todo] [1 Doing]"));
}

void TestControllerColumns::theWindowFoldsItsOldestAcknowledgement() {
    StructRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    confirm(c);
    // Fifty acknowledgements fill the window exactly. They all move a, so the last one decides
    // where it is shown, while the confirmed copy still has it in column 0.
    for (int n = 1; n <= 50; ++n) c._recordAck(moveOp(QStringLiteral("a"), n), std::nullopt);
    c._replayColumns();
    QCOMPARE(placements(c), QStringLiteral("a:50/0 b:0/1 [0 Todo]"));
    QCOMPARE(*c.m_columns.confirmedGroups[0].columnIndex(), qint64(0));

    c._recordAck(moveOp(QStringLiteral("b"), 7), Json(true)); // a result that is no object is kept as none
    // The 51st acknowledgement pushes out the one with seq 1, so the window stays at 50 and now
    // starts at seq 2.
    QCOMPARE(c.m_columns.ackedColumnOps.size(), size_t(50));
    QCOMPARE(c.m_columns.ackedColumnOps.front().seq, qint64(2));
    QVERIFY(!c.m_columns.ackedColumnOps.back().result);
    QCOMPARE(*c.m_columns.confirmedGroups[0].columnIndex(), qint64(1)); // the first move is now confirmed
    c._replayColumns();
    // Group a still shows 50, because the moves left in the window are replayed over its confirmed
    // column 1. The newest one puts b at 7/0.
    QCOMPARE(placements(c), QStringLiteral("a:50/0 b:7/0 [0 Todo]"));
}

void TestControllerColumns::queuedSprintOrdersOutliveAReload() {
    StructRig rig;
    rig.activate();
    auto &c = *rig.controller;
    auto queued = c.queue()->enqueueAction(QStringLiteral("sprint-order:s1"), QStringLiteral("/api/sprints/s1"),
                                           Json{{"order", 4}},
                                           {QStringLiteral("PUT"), Json{{"ownerId", "u1"}}, std::nullopt});
    waitResult(queued);
    // A reload brought the older order.
    c.m_data.sprints = std::vector<Sprint>{Sprint::fromJson(Json{{"id", "s1"}, {"groupId", "g"}, {"name", "A"}, {"order", 1}}),
                                           Sprint::fromJson(Json{{"id", "s2"}, {"groupId", "g"}, {"name", "B"}, {"order", 2}})};
    // Copied before the overlay: s2 has no queued order, so it must come out equal to this.
    const Sprint other = c.sprints()[1];
    c._overlaySprintOrders();
    // The queued order 4 wins over the 1 that the reload brought.
    QCOMPARE(c.sprints()[0].order(), std::optional<qint64>(4));
    QCOMPARE(c.sprints()[1], other);
}

QTEST_GUILESS_MAIN(TestControllerColumns)
#include "tst_controller_columns.moc"
