// Structure writes of groups and sprints against the scriptable server: the compare-and-set forms,
// refusals before anything is sent, relative creation, the merge of rows and local removals.

#include "../structure_rig.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Serves as the updatedAt of rows and as the expected token in requests. It contains colons, so it
// also shows whether the token is encoded when it goes into a URL.
const QString kAt = QStringLiteral("2024-05-01T10:00:00.000Z");

// Keeps the list's sequence, so a comparison checks the order as well as which groups remain.
QStringList groupIds(const SharedList<TaskGroup> &groups) {
    QStringList out;
    for (const TaskGroup &g : groups) out << g.id();
    return out;
}

} // namespace

// The tests prepare a rig with visible groups and granted permissions, run one write and look at
// the outcome from several sides: the result, the error text, the server's requests, the durable
// queue and both group lists, visible and confirmed. Creations end up in the queue with nothing
// sent, whereas updates and deletes go straight to the server with the row's updatedAt as a token.
// Permissions must be granted first, so that a refusal can be put down to the condition under
// test.
class TestControllerStructure : public QObject {
    Q_OBJECT
private slots:
    void putWithoutUpdatedAtSendsNothing();
    void putCarriesTheTokenAndMergesTheReply();
    void deleteCarriesTheEncodedToken();
    void changesOfAQueuedCreationAreRefused();
    void changesWaitForTheServersMutationVersion();
    void relativeCreation_data();
    void relativeCreation();
    void groupRowMerges_data();
    void groupRowMerges();
    void localRemovalsRaiseTheRevision();
    void notFoundRevokesThenExplains();
};

// The group has no updatedAt, so there is no token to compare against. The update is refused up
// front and must not be queued for later either.
void TestControllerStructure::putWithoutUpdatedAtSendsNothing() {
    StructureRig rig;
    rig.activate();
    rig.showGroups({TaskGroup::fromJson(Json{{"id", "g1"}, {"userId", "u1"}, {"title", "G"}})});
    rig.grant({QStringLiteral("g1")});
    const bool ok = waitResult(rig.c->updateGroup(rig.c->groups().items().front(), GroupPatch{QStringLiteral("New")}));
    QVERIFY(!ok);
    QCOMPARE(rig.c->errorMessage(), std::optional<QString>(QStringLiteral("Refresh the resource before continuing.")));
    QCOMPARE(rig.server.requestCount(), 0);
    QVERIFY(rig.queued().empty());
}

// The PUT names the version it was based on, letting the server detect a change made in between.
// The reply's row then has to reach the visible list and the confirmed one.
void TestControllerStructure::putCarriesTheTokenAndMergesTheReply() {
    StructureRig rig;
    rig.activate();
    const TaskGroup g1 = groupAt(QStringLiteral("g1"), 0, 0, QStringLiteral("u1"), Json{{"updatedAt", kAt}});
    rig.showGroups({g1});
    rig.grant({QStringLiteral("g1")});
    rig.server.setDefaultHandler([&](const RecordedRequest &r) { return echoRow(r, g1.toJson()); });
    const qint64 revision = rig.c->localRevision();
    // Planted so that the check for no error at the end proves a successful write clears an
    // earlier message.
    rig.c->m_session.errorMessage = QStringLiteral("old");

    QVERIFY(waitResult(rig.c->updateGroup(g1, GroupPatch{QStringLiteral("Renamed")})));
    const auto puts = rig.requestsTo("PUT", "/api/groups/g1");
    QCOMPARE(puts.size(), 1);
    // The changed field and the token, nothing else. The group's column and position are not
    // repeated.
    QCOMPARE(bodyOf(puts.front()), Json({{"title", "Renamed"}, {"expectedUpdatedAt", toStdString(kAt)}}));
    QCOMPARE(rig.c->groups().items().front().title(), QStringLiteral("Renamed"));
    QCOMPARE(rig.c->m_columns.confirmedGroups.items().front().title(), QStringLiteral("Renamed"));
    QVERIFY(rig.c->localRevision() > revision);
    QVERIFY(!rig.c->errorMessage());
    QVERIFY(!rig.c->guardedActionRunning());
}

// A DELETE has no body here, so the token moves into the query string. Its colons become %3A,
// while the hyphens and the dot stay as they are.
void TestControllerStructure::deleteCarriesTheEncodedToken() {
    StructureRig rig;
    rig.activate();
    rig.showGroups({groupAt(QStringLiteral("g1"), 0, 0)});
    rig.c->m_data.sprints = std::vector<Sprint>{sprintIn(QStringLiteral("s1"), QStringLiteral("g1"), 0, kAt),
                                                sprintIn(QStringLiteral("s2"), QStringLiteral("g1"), 1)};
    // The second list grants sprints. Just "s1" gets a capability, which must be gone once the
    // sprint is deleted.
    rig.grant({QStringLiteral("g1")}, {QStringLiteral("s1")});
    rig.server.enqueueFor("DELETE", "/api/sprints/s1", ok(Json{{"deleted", true}}));
    const qint64 revision = rig.c->localRevision();

    QVERIFY(waitResult(rig.c->deleteSprint(rig.c->sprints().items().front())));
    QCOMPARE(rig.server.requestCount(), 1);
    const RecordedRequest sent = rig.server.requests().front();
    QCOMPARE(sent.method, QByteArray("DELETE"));
    QCOMPARE(sent.target, QByteArray("/api/sprints/s1?expectedUpdatedAt=2024-05-01T10%3A00%3A00.000Z"));
    QVERIFY(sent.body.isEmpty());
    // The id read back from the path (with its query) removes the sprint.
    QCOMPARE(rig.c->sprints().size(), size_t(1));
    QCOMPARE(rig.c->sprints().items().front().id(), QStringLiteral("s2"));
    QVERIFY(!rig.c->sprintCapabilities().contains(QStringLiteral("s1")));
    QVERIFY(rig.c->localRevision() > revision);
}

// createGroup returns true as soon as the creation is queued, and the group appears at once under
// a temporary id. The server doesn't know that id yet, so a change addressed to it has to be
// refused.
void TestControllerStructure::changesOfAQueuedCreationAreRefused() {
    StructureRig rig;
    rig.activate();
    rig.showGroups({groupAt(QStringLiteral("g1"), 0, 0)});
    rig.grant({QStringLiteral("g1")});
    GroupDraft draft;
    draft.title = QStringLiteral("New");
    QVERIFY(waitResult(rig.c->createGroup(draft, QStringLiteral("create"))));
    QCOMPARE(rig.c->groups().size(), size_t(2));
    TaskGroup created = rig.c->groups().items().back();
    QVERIFY(DurableQueue::isTempId(created.id()));

    // Calls the lower-level action with an explicit token. Through updateGroup, a missing
    // updatedAt could be the reason for the refusal instead.
    QVERIFY(!waitResult(rig.c->_structureAction(QStringLiteral("group:") + created.id(), QStringLiteral("PUT"),
                                                QStringLiteral("/api/groups/") + created.id(), Json{{"title", "X"}},
                                                StructureActionOptions{{}, false, {}, kAt})));
    QCOMPARE(rig.c->errorMessage(),
             std::optional<QString>(QStringLiteral("Wait for it to finish being created before changing it.")));
    // Creating is never held back by a creation still queued.
    draft.title = QStringLiteral("Another");
    QVERIFY(waitResult(rig.c->createGroup(draft, QStringLiteral("create"))));
    QCOMPARE(rig.c->groups().size(), size_t(3));
    QCOMPARE(rig.server.requestCount(), 0);
}

// With entityMutationSupported off, PUT and DELETE are held back with a message and no request,
// but a creation still succeeds because it goes to the queue.
void TestControllerStructure::changesWaitForTheServersMutationVersion() {
    StructureRig rig;
    rig.activate();
    rig.showGroups({groupAt(QStringLiteral("g1"), 0, 0)});
    rig.grant({QStringLiteral("g1")});
    rig.c->m_access.entityMutationSupported = false;
    for (const QString &method : {QStringLiteral("PUT"), QStringLiteral("DELETE")}) {
        // Cleared in each round, otherwise the message left by PUT would satisfy the check for
        // DELETE.
        rig.c->m_session.errorMessage.reset();
        QVERIFY(!waitResult(rig.c->_structureAction(QStringLiteral("group:g1"), method, QStringLiteral("/api/groups/g1"),
                                                    Json::object(), StructureActionOptions{{}, false, {}, kAt})));
        QCOMPARE(rig.c->errorMessage(), std::optional<QString>(QStringLiteral("Wait for or review the pending actions.")));
    }
    GroupDraft draft;
    draft.title = QStringLiteral("Still allowed");
    QVERIFY(waitResult(rig.c->createGroup(draft, QStringLiteral("create"))));
    QCOMPARE(rig.server.requestCount(), 0);
}

// The context reads create:relative:anchor:placement. The board has "a" in column 2 at position 0,
// and "b" and "c" in column 3 at positions 0 and 4. A draft is accepted just when its column and
// position are the ones that follow from this.
void TestControllerStructure::relativeCreation_data() {
    QTest::addColumn<QString>("context");
    QTest::addColumn<qint64>("column");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<bool>("storedDraft");
    QTest::addColumn<bool>("created");
    // Right of column 2 is column 3, whose last position is 4, so the new group belongs at 5. The
    // gap between 0 and 4 isn't filled, and the number of groups, 2, isn't used.
    QTest::newRow("right of column 2") << "create:relative:a:right" << qint64(3) << qint64(5) << false << true;
    QTest::newRow("below in column 2") << "create:relative:a:below" << qint64(2) << qint64(1) << false << true;
    // Position 4 is already taken by "c".
    QTest::newRow("not after the last") << "create:relative:a:right" << qint64(3) << qint64(4) << false << false;
    // Position 1 in column 2 is right for "below", but not for the "right" placement named in the
    // context.
    QTest::newRow("wrong column") << "create:relative:a:right" << qint64(2) << qint64(1) << false << false;
    QTest::newRow("unknown placement") << "create:relative:a:left" << qint64(1) << qint64(0) << false << false;
    QTest::newRow("unknown anchor") << "create:relative:zz:right" << qint64(3) << qint64(5) << false << false;
    QTest::newRow("no placement") << "create:relative:a" << qint64(3) << qint64(5) << false << false;
    // Same values as the accepted first row. The stored form draft alone turns it into a refusal.
    QTest::newRow("stored draft") << "create:relative:a:right" << qint64(3) << qint64(5) << true << false;
}

void TestControllerStructure::relativeCreation() {
    QFETCH(QString, context);
    QFETCH(qint64, column);
    QFETCH(qint64, position);
    QFETCH(bool, storedDraft);
    QFETCH(bool, created);
    StructureRig rig;
    rig.activate();
    rig.showGroups({groupAt(QStringLiteral("a"), 2, 0), groupAt(QStringLiteral("b"), 3, 0),
                    groupAt(QStringLiteral("c"), 3, 4)});
    rig.grant({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Saved under the very context that createGroup is about to use, and it must exist before that
    // call.
    if (storedDraft)
        QVERIFY(waitResult(rig.c->saveEntityFormDraft(QStringLiteral("group"), context, Json{{"title", "Typed"}},
                                                      Json::object())));
    GroupDraft draft;
    draft.title = QStringLiteral("Next");
    draft.columnIndex = column;
    draft.positionInColumn = position;

    QCOMPARE(waitResult(rig.c->createGroup(draft, context)), created);
    if (!created) {
        QCOMPARE(rig.c->errorMessage(),
                 std::optional<QString>(QStringLiteral("Permission or data for this action hasn't been confirmed.")));
        // A refusal leaves no trace: no provisional group in the list and no entry in the queue.
        QCOMPARE(rig.c->groups().size(), size_t(3));
        QVERIFY(rig.queued().empty());
        return;
    }
    QCOMPARE(rig.c->groups().size(), size_t(4));
    const TaskGroup made = rig.c->groups().items().back();
    QCOMPARE(made.columnIndex(), std::optional<qint64>(column));
    QCOMPARE(made.positionInColumn(), std::optional<qint64>(position));
    QCOMPARE(rig.queued().size(), size_t(1));
    QCOMPARE(rig.queued().front().resourceId(), QStringLiteral("create-group"));
}

// The outcome and the change are separate questions. An older or identical row counts as applied
// although both lists stay as they are.
void TestControllerStructure::groupRowMerges_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("changes");
    const QString base = QStringLiteral(R"("userId":"u1","title":"Group g1","columnIndex":0,"positionInColumn":0)");
    QTest::newRow("older") << QStringLiteral(R"({"id":"g1",%1,"title":"Old","updatedAt":"2025-12-01T00:00:00.000Z"})").arg(base)
                           << int(MergeOutcome::applied) << false;
    QTest::newRow("identical") << QStringLiteral(R"({"id":"g1",%1,"updatedAt":"2026-01-01T00:00:00.000Z"})").arg(base)
                               << int(MergeOutcome::applied) << false;
    // A number isn't converted to an id, so the row is rejected as a whole.
    QTest::newRow("numeric id") << QStringLiteral(R"({"id":7,%1})").arg(base) << int(MergeOutcome::failed) << false;
    // A newer row may be partial: owner, column and position are missing here and it is still
    // applied.
    QTest::newRow("newer") << QStringLiteral(R"({"id":"g1","title":"New","updatedAt":"2026-03-01T00:00:00.000Z"})")
                           << int(MergeOutcome::applied) << true;
    // Has no updatedAt. For an unknown id there is no stored version to compare with, so the row
    // is added.
    QTest::newRow("new id") << QStringLiteral(R"({"id":"g2",%1})").arg(base) << int(MergeOutcome::added) << true;
}

void TestControllerStructure::groupRowMerges() {
    QFETCH(QString, row);
    QFETCH(int, outcome);
    QFETCH(bool, changes);
    StructureRig rig;
    rig.signIn();
    rig.showGroups({groupAt(QStringLiteral("g1"), 0, 0)});
    // Both lists are kept as they were before the merge, so sameAs can tell afterwards whether
    // either was replaced. That is stricter than comparing contents, as an equal but rebuilt list
    // would count as a change.
    const auto confirmed = rig.c->m_columns.confirmedGroups;
    const auto visible = rig.c->groups();
    const qint64 revision = rig.c->localRevision();

    QCOMPARE(int(rig.c->_mergeGroupJson(parseJson(row))), outcome);
    QCOMPARE(!confirmed.sameAs(rig.c->m_columns.confirmedGroups), changes);
    QCOMPARE(!visible.sameAs(rig.c->groups()), changes);
    // A merge that changes the lists is a local change: a load started before it must not land.
    QCOMPARE(rig.c->localRevision() > revision, changes);
}

// Removing a row locally must raise the revision just as a merge does. A group has to leave the
// visible and the confirmed list together.
void TestControllerStructure::localRemovalsRaiseTheRevision() {
    StructureRig rig;
    rig.signIn();
    rig.showGroups({groupAt(QStringLiteral("g1"), 0, 0), groupAt(QStringLiteral("g2"), 0, 1)});
    rig.c->m_data.sprints = std::vector<Sprint>{sprintIn(QStringLiteral("s1"), QStringLiteral("g1"))};
    qint64 revision = rig.c->localRevision();
    rig.c->_removeGroupLocal(QStringLiteral("g1"));
    QCOMPARE(groupIds(rig.c->groups()), QStringList{QStringLiteral("g2")});
    QCOMPARE(groupIds(rig.c->m_columns.confirmedGroups), QStringList{QStringLiteral("g2")});
    QVERIFY(rig.c->localRevision() > revision);
    // Read again so that the sprint's removal is judged alone and can't pass on the increase
    // caused by the group.
    revision = rig.c->localRevision();
    QCOMPARE(rig.c->sprints().size(), size_t(1)); // its sprints stay
    rig.c->_removeSprintLocal(QStringLiteral("s1"));
    QVERIFY(rig.c->sprints().empty());
    QVERIFY(rig.c->localRevision() > revision);
}

// A 404 on a change means the group no longer exists, so it is dropped from both lists while "g2"
// stays. The server's explanation must still be readable after that cleanup, and the guard must be
// released on this failure path too, or later actions would find it still running.
void TestControllerStructure::notFoundRevokesThenExplains() {
    StructureRig rig;
    rig.activate();
    const TaskGroup g1 = groupAt(QStringLiteral("g1"), 0, 0);
    rig.showGroups({g1, groupAt(QStringLiteral("g2"), 0, 1)});
    rig.grant({QStringLiteral("g1"), QStringLiteral("g2")});
    rig.server.enqueueFor("PUT", "/api/groups/g1", failure(404, QStringLiteral("That group is gone.")));

    QVERIFY(!waitResult(rig.c->updateGroup(g1, GroupPatch{QStringLiteral("Renamed")})));
    QCOMPARE(rig.c->errorMessage(), std::optional<QString>(QStringLiteral("That group is gone.")));
    QCOMPARE(groupIds(rig.c->groups()), QStringList{QStringLiteral("g2")});
    QCOMPARE(groupIds(rig.c->m_columns.confirmedGroups), QStringList{QStringLiteral("g2")});
    QVERIFY(!rig.c->guardedActionRunning());
}

QTEST_GUILESS_MAIN(TestControllerStructure)
#include "tst_controller_structure.moc"
