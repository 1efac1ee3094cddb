// Lost access: revoked shares, and structure writes refused with 403 (marked) or 404 (removed here,
// from the confirmed copy and from the stored snapshot).

#include "../sharing_rig.h"

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Every grant comes from u2, the owner named in the revocation events, so rows differ just in
// share id, type and resource.
ShareInvitation grant(const QString &id, const QString &type, const QString &resourceId) {
    return ShareInvitation::fromJson(shareJson(id, "u2", "ana@example.com", type, resourceId));
}

// Without a sprint the field is left out of the row altogether, so the task belongs to its group
// alone.
TaskItem sharedTask(const QString &id, const QString &groupId, const std::optional<QString> &sprintId = std::nullopt) {
    Json row{{"id", id},          {"userId", "u2"},  {"title", "Task"}, {"status", "pending"},
             {"groupId", groupId}, {"updatedAt", "2026-01-01T00:00:00.000Z"}};
    if (sprintId) row["sprintId"] = *sprintId;
    return TaskItem::fromJson(row);
}

WorkflowItem revocationFlowItem(const QString &type, const QString &id) {
    return WorkflowItem::fromJson(Json{{"workflowType", type}, {"id", id}, {"title", "Item"}});
}

// Works for the controller's lists and for plain vectors alike. It keeps their order, so the
// comparisons below check order as well as content.
QStringList idList(const auto &list) {
    QStringList ids;
    for (const auto &item : list) ids << item.id();
    return ids;
}

// Two groups of u2: g1 shared as a group, g2 visible only through its sprints s2 and s3.
void seedShared(SharingController &c, std::vector<ShareInvitation> grants) {
    const std::vector<TaskGroup> groups{groupRow("g1", "u2", "Shared"),
                                        groupRow("g2", "u2", "Sprints only", Json{{"sharedVia", "sprint"}})};
    // The shown groups and the confirmed copy start out equal, so a removal that reaches just one
    // of them is caught by the separate checks.
    c.m_data.groups = groups;
    c.m_columns.confirmedGroups = groups;
    c.m_data.sprints = std::vector<Sprint>{sprintRow("s1", "g1", "u2"), sprintRow("s2", "g2", "u2"),
                                           sprintRow("s3", "g2", "u2")};
    // t1 and t2 hang on g1 directly, while t3 sits in sprint s2 of g2. Losing g1 therefore
    // threatens the first two, and losing s2 the third.
    c.m_data.tasks = std::vector<TaskItem>{sharedTask("t1", "g1"), sharedTask("t2", "g1"),
                                           sharedTask("t3", "g2", QStringLiteral("s2"))};
    c.m_access.receivedShares = std::move(grants);
}

// A store whose reads give a snapshot and whose writes fail.
class BrokenStore : public WorkspaceStore {
public:
    // The co_return after the throw is never reached, but it makes this function a coroutine. The
    // error is then held in the task and appears when it is awaited, as with a real failed write,
    // instead of escaping from the call itself.
    QCoro::Task<void> writeAtomic(WorkspaceScope, QString, Json) override {
        throw IoError(QStringLiteral("disk full"));
        co_return;
    }
    // The snapshot contains g1, so removing that group has something to change and gets as far as
    // the failing write.
    QCoro::Task<std::optional<Json>> read(WorkspaceScope, QString) override {
        co_return Json{{"groups", Json::array({Json{{"id", "g1"}}})}};
    }
    QCoro::Task<void> purge(WorkspaceScope) override { co_return; }
};

} // namespace

class TestControllerRevocation : public QObject {
    Q_OBJECT

private slots:
    void revocationTable();
    void forbiddenMarksNotFoundRemoves();
    void removedDocumentStaysOutOfLaterSnapshots();
    void failedSnapshotEditIsShown();
};

void TestControllerRevocation::revocationTable() {
    struct Case {
        const char *name;
        Json event;
        std::vector<ShareInvitation> grants;
        // Ids expected to remain after the event. The last list is different: it names the groups
        // whose title is kept because they were lost.
        QStringList groups, confirmed, sprints, tasks, lost;
    };
    const QStringList allGroups{"g1", "g2"};
    const QStringList allSprints{"s1", "s2", "s3"};
    const QStringList allTasks{"t1", "t2", "t3"};
    // The basic event is u2 revoking share r1. Keys in extra overwrite it, so passing ownerId u1
    // turns it into a revocation made by the user.
    auto event = [](const char *type, const char *resource, Json extra = Json::object()) {
        Json e{{"id", "r1"}, {"ownerId", "u2"}, {"resourceType", type}, {"resourceId", resource}};
        for (auto it = extra.begin(); it != extra.end(); ++it) e[it.key()] = it.value();
        return e;
    };
    // In the second row r1 goes and takes g1, its sprint s1 and task t1 with it. Task t2 stays
    // through its own share r5, and t3 stays because r6 still covers s2. In the fifth row s2 and
    // its task t3 go, but r7 still covers s3, so g2 remains and no group counts as lost.
    const std::vector<Case> cases{
        {"still covered by another group share",
         event("group", "g1"),
         {grant("r1", "group", "g1"), grant("r9", "group", "g1")},
         allGroups, allGroups, allSprints, allTasks, {}},
        {"group share: group, its sprints and uncovered tasks go",
         event("group", "g1"),
         {grant("r1", "group", "g1"), grant("r5", "task", "t2"), grant("r6", "sprint", "s2"), grant("r7", "sprint", "s3")},
         {"g2"}, {"g2"}, {"s2", "s3"}, {"t2", "t3"}, {"g1"}},
        {"the user revoked a share of their own",
         event("group", "g1", Json{{"ownerId", "u1"}}),
         {grant("r1", "group", "g1")},
         allGroups, allGroups, allSprints, allTasks, {}},
        {"the grantee is someone else",
         event("group", "g1", Json{{"granteeUserId", "u3"}}),
         {grant("r1", "group", "g1")},
         allGroups, allGroups, allSprints, allTasks, {}},
        {"another sprint of the group is still shared",
         event("sprint", "s2"),
         {grant("r1", "sprint", "s2"), grant("r7", "sprint", "s3")},
         allGroups, allGroups, {"s1", "s3"}, {"t1", "t2"}, {}},
        {"last sprint share of a group seen only through sprints",
         event("sprint", "s3"),
         {grant("r1", "sprint", "s3")},
         {"g1"}, {"g1"}, {"s1"}, allTasks, {"g2"}},
        {"not an object", Json::array(), {grant("r1", "group", "g1")}, allGroups, allGroups, allSprints, allTasks, {}},
    };
    for (const Case &k : cases) {
        // A new rig for each row, since a revocation removes data that the next row expects to
        // find.
        SharingRig rig;
        rig.activate();
        auto &c = *rig.controller;
        // The last-sprint case starts with s2 already gone, so s3 is the group's last sprint.
        seedShared(c, k.grants);
        if (QByteArray(k.name).startsWith("last sprint"))
            c.m_data.sprints = std::vector<Sprint>{sprintRow("s1", "g1", "u2"), sprintRow("s3", "g2", "u2")};
        c._applyRevokedGrant(k.event);
        // The results are read straight after the call, with nothing awaited: the lists change
        // before it returns. QVERIFY2 is used so that a failure names its row.
        QVERIFY2(idList(c.groups()) == k.groups, k.name);
        QVERIFY2(idList(c.m_columns.confirmedGroups) == k.confirmed, k.name);
        QVERIFY2(idList(c.sprints()) == k.sprints, k.name);
        QVERIFY2(idList(c.tasks()) == k.tasks, k.name);
        QStringList lost = c.m_access.lostGroupTitles.keys();
        // Sorted so that the comparison does not depend on the order in which the map gives its
        // keys.
        lost.sort();
        QVERIFY2(lost == k.lost, k.name);
    }
}

// Both refusals hit the same group in turn, so the second part also shows that a group already
// marked by a 403 can still be removed by a 404.
void TestControllerRevocation::forbiddenMarksNotFoundRemoves() {
    SharingRig rig;
    rig.activate();
    auto &c = *rig.controller;
    const std::vector<TaskGroup> groups{groupRow("g1", "u2", "Shared"), groupRow("g2")};
    rig.setGroups(groups);
    // Two Flow items share the id g1 but differ in type. Removing the group must match on both, or
    // the task's item would disappear too.
    c.m_data.workflowItems = std::vector<WorkflowItem>{revocationFlowItem("group", "g1"), revocationFlowItem("task", "g1")};
    c.m_access.groupCapabilities.insert(QStringLiteral("g1"), Json{{"canEdit", true}});
    // The stored copy, and a snapshot of an older load still waiting to be written.
    Workspace::Fields fields;
    fields.groups = groups;
    fields.workflowItems = c.workflowItems().toVector();
    const Workspace loaded{fields};
    rig.storeSnapshot(loaded);
    // This copy still lists g1 and has not been written. The removal has to reach it as well, or a
    // later write would put the group back into the store.
    c._scheduleSnapshot(loaded, c.sessionEpoch(), std::nullopt);

    // 403: marked, still visible, every edit check answers no.
    waitResult(c._revokeStructureAccess(QStringLiteral("group"), QStringLiteral("g1"), c.sessionEpoch(), false));
    QCOMPARE(idList(c.groups()), QStringList({"g1", "g2"}));
    QVERIFY(c.m_access.revokedGroupIds.contains(QStringLiteral("g1")));
    // The cached canEdit answer is dropped along with the marking, so it can't keep granting
    // edits.
    QVERIFY(!c.m_access.groupCapabilities.contains(QStringLiteral("g1")));
    // No title is recorded yet: a title is kept for a group that has gone, and this one is still
    // shown.
    QVERIFY(!c.lostGroupTitle(QStringLiteral("g1")));

    // 404: gone from the workspace, the confirmed copy, the Flow and the stored copy; its title kept.
    const qint64 revision = c.localRevision();
    waitResult(c._revokeStructureAccess(QStringLiteral("group"), QStringLiteral("g1"), c.sessionEpoch(), true));
    QCOMPARE(idList(c.groups()), QStringList({"g2"}));
    QCOMPARE(idList(c.m_columns.confirmedGroups), QStringList({"g2"}));
    QCOMPARE(c.lostGroupTitle(QStringLiteral("g1")), QStringLiteral("Shared"));
    QCOMPARE(c.workflowItems().size(), std::size_t(1));
    QCOMPARE(c.workflowItems().items().front().workflowType(), QStringLiteral("task"));
    // The removal counts as a local change, so the revision has to move forward.
    QVERIFY(c.localRevision() > revision);
    const std::optional<Json> stored = rig.storedSnapshot();
    QVERIFY(stored);
    QCOMPARE((*stored)["groups"].size(), std::size_t(1));
    QCOMPARE((*stored)["groups"][0]["id"], Json("g2"));
    QCOMPARE((*stored)["workflowItems"].size(), std::size_t(1));
    QCOMPARE((*stored)["workflowItems"][0]["workflowType"], Json("task"));

    // A later replay of the canvas does not bring it back.
    c._replayColumns();
    QCOMPARE(idList(c.groups()), QStringList({"g2"}));
    // The stored copy was updated, so no error is shown. The failing store in the last test gives
    // the opposite result.
    QVERIFY(!c.syncError());
}

void TestControllerRevocation::removedDocumentStaysOutOfLaterSnapshots() {
    SharingRig rig;
    rig.activate();
    auto &c = *rig.controller;
    const std::vector<TaskDocument> documents{
        TaskDocument::fromJson(Json{{"id", "d1"}, {"userId", "u2"}, {"title", "Gone"}}),
        TaskDocument::fromJson(Json{{"id", "d2"}, {"userId", "u1"}, {"title", "Kept"}})};
    Workspace::Fields fields;
    fields.documents = documents;
    // Written out first so that the store holds a good document list for the later, failed load to
    // fall back on.
    c._scheduleSnapshot(Workspace(fields), c.sessionEpoch(), std::nullopt);
    waitResult(c.flushSnapshot());
    // The shown list and the server's list are kept separately, and the removal below must clean
    // both.
    c.m_data.documents = documents;
    c.m_data.serverDocuments = documents;

    waitResult(c._revokeStructureAccess(QStringLiteral("document"), QStringLiteral("d1"), c.sessionEpoch(), true));
    QCOMPARE(idList(c.documents()), QStringList({"d2"}));
    QCOMPARE(idList(c.serverDocuments()), QStringList({"d2"}));
    QVERIFY(c.m_access.revokedDocumentIds.contains(QStringLiteral("d1")));

    // The next load fails to get the documents: its snapshot keeps the last good list, without d1.
    Workspace::Fields failed;
    // The list is empty here because loading failed, not because there are no documents. The error
    // text is what tells the two apart.
    failed.documentsError = QStringLiteral("Couldn't load documents.");
    c._scheduleSnapshot(Workspace(failed), c.sessionEpoch(), std::nullopt);
    waitResult(c.flushSnapshot());
    const std::optional<Json> stored = rig.storedSnapshot();
    QVERIFY(stored);
    // One document is the telling number: two would mean d1 came back with the old list, and none
    // would mean the failed load had overwritten it.
    QCOMPARE((*stored)["documents"].size(), std::size_t(1));
    QCOMPARE((*stored)["documents"][0]["id"], Json("d2"));
}

void TestControllerRevocation::failedSnapshotEditIsShown() {
    SharingRig rig;
    rig.activate();
    auto &c = *rig.controller;
    // Swapped in after activation, so the rig starts normally and just the snapshot edit meets the
    // failing store.
    c.m_workspaceStore = std::make_shared<BrokenStore>();
    c.m_data.groups = std::vector<TaskGroup>{groupRow("g1", "u2")};
    waitResult(c._revokeStructureAccess(QStringLiteral("group"), QStringLiteral("g1"), c.sessionEpoch(), true));
    // The removal here stands; the message tells the stored copy could not follow.
    QVERIFY(c.groups().empty());
    QCOMPARE(c.syncError(), QStringLiteral("Couldn't update the local copy after the access was revoked."));
}

QTEST_GUILESS_MAIN(TestControllerRevocation)
#include "tst_controller_revocation.moc"
