// Group and sprint operations: their refusals, the bodies they send and the sprint name limit.

#include "../demo_controller_rig.h"
#include "../structure_rig.h"
#include "../task_peek.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Runs group and sprint operations and checks whether each is refused locally, queued or sent, and
// with which body. Most tests use StructureRig: they activate it, show groups, grant rights on
// them, and then call the controller and look at its queue or the recorded requests. The last one
// runs a bulk completion on the demo repository with scripted answers for its writes. Refusals for
// missing rights and for unusable input share the message kept here, so the tests vary one
// condition at a time to show which of them caused it.
const QString kDenied = QStringLiteral("Permission or data for this action hasn't been confirmed.");

} // namespace

class TestControllerGroups : public QObject {
    Q_OBJECT
private slots:
    void sprintNames_data();
    void sprintNames();
    void archiveRefusals();
    void groupMenuBodies_data();
    void groupMenuBodies();
    void createGroupNowAnswersTheTemporaryGroup();
    void deletingNeedsAConnectionEvenForTheOwner();
    void completeAllCountsOnlyTasksWritten();
    void completeAllCountsTheWritesAnswers_data();
    void completeAllCountsTheWritesAnswers();
};

// The limit is inclusive: 100 characters pass and 101 do not. A name needs something besides
// spaces, but spaces around it are allowed.
void TestControllerGroups::sprintNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("100 characters") << QString(100, QLatin1Char('n')) << true;
    QTest::newRow("101 characters") << QString(101, QLatin1Char('n')) << false;
    QTest::newRow("only spaces") << "   " << false;
    QTest::newRow("spaces around") << "  Sprint  " << true;
}

// A refused name must leave nothing in the queue. An accepted one is queued, and the sprint
// appears in the local list under the same id that the queued body carries.
void TestControllerGroups::sprintNames() {
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    StructureRig rig;
    rig.activate();
    rig.showGroups({groupAt(QStringLiteral("g1"), 0, 0)});
    rig.grant({QStringLiteral("g1")});
    QCOMPARE(waitResult(rig.c->_createSprint(SprintDraft{QStringLiteral("g1"), name}, QStringLiteral("k1"))), accepted);
    if (!accepted) {
        QCOMPARE(rig.c->errorMessage(), std::optional<QString>(kDenied));
        QVERIFY(rig.queued().empty());
        return;
    }
    // Queued under the client's key, with the name as typed.
    QCOMPARE(rig.queued().size(), size_t(1));
    QCOMPARE(rig.queued().front().patch(), Json({{"id", "k1"}, {"groupId", "g1"}, {"name", toStdString(name)}}));
    QCOMPARE(rig.c->sprints().items().back().id(), QStringLiteral("k1"));

    // Without a key the client makes one: 12 lower-case hexadecimal digits.
    QVERIFY(waitResult(rig.c->_createSprint(SprintDraft{QStringLiteral("g1"), QStringLiteral("Other")})));
    // A new sprint goes to the end of the list, so the last item is the one just created.
    const QString key = rig.c->sprints().items().back().id();
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{12}$")).match(key).hasMatch(), qPrintable(key));
}

// Rights are granted on both groups, so the refusals come from the groups' state or the argument:
// g2 is already archived, "done" is not an archive status, and g1 has nothing to undo. Nothing may
// reach the server.
void TestControllerGroups::archiveRefusals() {
    StructureRig rig;
    rig.activate();
    const TaskGroup open = groupAt(QStringLiteral("g1"), 0, 0);
    const TaskGroup archived = groupAt(QStringLiteral("g2"), 0, 1, QStringLiteral("u1"), Json{{"archived", true}});
    rig.showGroups({open, archived});
    rig.grant({QStringLiteral("g1"), QStringLiteral("g2")});
    QVERIFY(!waitResult(rig.c->archiveGroup(archived, QStringLiteral("paused"))));
    QVERIFY(!waitResult(rig.c->archiveGroup(open, QStringLiteral("done"))));
    QVERIFY(!waitResult(rig.c->unarchiveGroup(open)));
    QCOMPARE(rig.c->errorMessage(), std::optional<QString>(kDenied));
    QCOMPARE(rig.server.requestCount(), 0);
}

// Archiving as completed also completes the group, with the same moment in archivedAt and
// completedAt; archiving as paused leaves the group's status out of the body.
void TestControllerGroups::groupMenuBodies_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("body");
    // The test sets the clock to 89 ms and 123 µs; the body keeps the milliseconds, as .089, and
    // cuts the rest.
    const QString now = QStringLiteral("2026-03-04T05:06:07.089Z");
    QTest::newRow("archive paused")
        << "paused" << QStringLiteral(R"({"archived":true,"archiveStatus":"paused","archivedAt":"%1"})").arg(now);
    QTest::newRow("archive completed")
        << "completed"
        << QStringLiteral(R"({"archived":true,"archiveStatus":"completed","archivedAt":"%1","status":"completed",)"
                          R"("completed":true,"completedAt":"%1"})")
               .arg(now);
    // A due date is sent as midnight UTC of the local calendar day. The test picks 23:30 on 9
    // July, which would become 10 July in zones west of UTC if the moment itself were converted.
    QTest::newRow("due date") << "due" << QStringLiteral(R"({"dueDate":"2026-07-09T00:00:00.000Z"})");
    QTest::newRow("clear due date") << "clear" << QStringLiteral(R"({"dueDate":""})");
}

void TestControllerGroups::groupMenuBodies() {
    QFETCH(QString, operation);
    QFETCH(QString, body);
    StructureRig rig;
    rig.activate();
    rig.clock.setNow(DateTime::utc(2026, 3, 4, 5, 6, 7, 89, 123));
    const TaskGroup g1 = groupAt(QStringLiteral("g1"), 0, 0);
    rig.showGroups({g1});
    rig.grant({QStringLiteral("g1")});
    // The server answers each write with the group's row, built from g1, so the controller gets a
    // complete group back.
    rig.server.setDefaultHandler([&](const RecordedRequest &r) { return echoRow(r, g1.toJson()); });

    // "due" and "clear" select the date calls; other operation names are passed on as the archive
    // status.
    QCoro::Task<bool> write = operation == u"due"     ? rig.c->setGroupDueDate(g1, DateTime::local(2026, 7, 9, 23, 30))
                              : operation == u"clear" ? rig.c->clearGroupDueDate(g1)
                                                      : rig.c->archiveGroup(g1, operation);
    QVERIFY(waitResult(write));
    const auto puts = rig.requestsTo("PUT", "/api/groups/g1");
    QCOMPARE(puts.size(), 1);
    Json expected = parseJson(body);
    // Each body also carries the updatedAt that the client last saw, so the server can notice a
    // change made in between. It is added here because it is the same in every row.
    expected["expectedUpdatedAt"] = "2026-01-01T00:00:00.000Z";
    QCOMPARE(bodyOf(puts.front()), expected);
}

// The caller gets the group before the server has given it an id, so it carries a temporary one
// that later code has to recognise.
void TestControllerGroups::createGroupNowAnswersTheTemporaryGroup() {
    StructureRig rig;
    rig.activate();
    rig.showGroups({groupAt(QStringLiteral("g1"), 0, 0)});
    GroupDraft draft;
    draft.title = QStringLiteral("Fresh");
    const std::optional<TaskGroup> made = waitResult(rig.c->createGroupNow(draft));
    QVERIFY(made);
    QVERIFY(DurableQueue::isTempId(made->id()));
    QCOMPARE(made->title(), QStringLiteral("Fresh"));
    // g1 holds position 0 in the column, so the new group takes the next one.
    QCOMPARE(made->positionInColumn(), std::optional<qint64>(1));

    draft.title = QStringLiteral("   ");
    QVERIFY(!waitResult(rig.c->createGroupNow(draft)));
    QCOMPARE(rig.c->errorMessage(), std::optional<QString>(kDenied));
}

// Deleting is not left to the queue: owner and rights stay the same, and going offline alone takes
// the permission away.
void TestControllerGroups::deletingNeedsAConnectionEvenForTheOwner() {
    StructureRig rig;
    rig.activate();
    rig.showGroups({groupAt(QStringLiteral("g1"), 0, 0)});
    rig.c->m_data.sprints = std::vector<Sprint>{sprintIn(QStringLiteral("s1"), QStringLiteral("g1"))};
    rig.grant({QStringLiteral("g1")}, {QStringLiteral("s1")});
    // Both must be allowed first, or the refusals after going offline would prove nothing.
    QVERIFY(rig.c->canDeleteGroup(QStringLiteral("g1")));
    QVERIFY(rig.c->canDeleteSprint(QStringLiteral("s1")));
    rig.c->m_sync.offline = true;
    QVERIFY(!rig.c->canDeleteGroup(QStringLiteral("g1")));
    QVERIFY(!rig.c->canDeleteSprint(QStringLiteral("s1")));
    QVERIFY(!waitResult(rig.c->deleteGroup(rig.c->groups().items().front())));
    QCOMPARE(rig.server.requestCount(), 0);
}

// Of the three tasks t3 is already completed and t2 may not be edited, so one write is made and
// the answer is 1, not the size of the group.
void TestControllerGroups::completeAllCountsOnlyTasksWritten() {
    StructureRig rig;
    rig.activate();
    rig.showGroups({groupAt(QStringLiteral("g1"), 0, 0)});
    rig.grant({QStringLiteral("g1")});
    auto task = [](const char *id, const char *status) {
        return TaskItem::fromJson(
            Json{{"id", id}, {"userId", "u1"}, {"title", id}, {"status", status}, {"groupId", "g1"},
                 {"updatedAt", "2026-05-01T10:00:00.000Z"}});
    };
    rig.c->m_data.tasks = std::vector<TaskItem>{task("t1", "pending"), task("t2", "pending"), task("t3", "completed")};
    // t2 may not be edited: its completion is refused and must not be counted.
    rig.c->m_access.taskCapabilities.insert(QStringLiteral("t1"), Json{{"id", "t1"}, {"canEdit", true}, {"canAssign", true}});
    rig.c->m_access.taskCapabilities.insert(QStringLiteral("t2"), Json{{"id", "t2"}, {"canEdit", false}});
    QCOMPARE(waitResult(rig.c->completeAllInGroup(groupAt(QStringLiteral("g1"), 0, 0))), 1);
    QCOMPARE(rig.c->tasks().items().at(0).status(), QStringLiteral("completed"));
    QCOMPARE(rig.c->tasks().items().at(1).status(), QStringLiteral("pending"));
    // The running flag has to be cleared even though one of the writes was refused.
    QVERIFY(!rig.c->groupBulkActionRunning());
}

// The count follows what each write answered, not the status the task shows afterwards. Two
// successful writes count 2 although the tasks now show in_progress; two refused ones count 0
// although the tasks show completed.
void TestControllerGroups::completeAllCountsTheWritesAnswers_data() {
    QTest::addColumn<bool>("made");
    QTest::addColumn<QString>("shows");
    QTest::addColumn<int>("count");
    // The demo's group-1 has two open tasks; another change lands while each write runs.
    QTest::newRow("made, then moved on by another") << true << "in_progress" << 2;
    QTest::newRow("refused silently while another completed them") << false << "completed" << 0;
}

void TestControllerGroups::completeAllCountsTheWritesAnswers() {
    QFETCH(bool, made);
    QFETCH(QString, shows);
    QFETCH(int, count);
    DemoControllerRigOf<ScriptedStatusController> rig;
    TaskPeek::apply(*rig.controller, waitResult(rig.repo->loadWorkspace()));
    // One entry for each of the two open tasks: what the write answers and the status left
    // showing. The script must be used up at the end, which shows that both writes were tried.
    rig.controller->script = {{made, shows}, {made, shows}};
    // Set beforehand so that a bulk action which cleared or replaced the message would be noticed.
    rig.controller->m_session.errorMessage = QStringLiteral("Earlier message.");
    const TaskGroup group = rig.controller->groups().items().front();
    QCOMPARE(group.id(), QStringLiteral("group-1"));
    QCOMPARE(waitResult(rig.controller->completeAllInGroup(group)), count);
    QVERIFY(rig.controller->script.isEmpty());
    // A refusal that says nothing leaves the earlier message as it was.
    QCOMPARE(rig.controller->errorMessage(), std::optional<QString>(QStringLiteral("Earlier message.")));
}

QTEST_GUILESS_MAIN(TestControllerGroups)
#include "tst_controller_groups.moc"
