// Group configuration, group performance and entity state changes against the scriptable server and
// in the demo workspace.

#include "../sharing_rig.h"

#include <ctime>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Two different refusals end in this text: saving a configuration that was not read first, and
// asking for a state that doesn't exist.
const QString kConfigDenied = QStringLiteral("Permission or data for this action hasn't been confirmed.");

// A complete save body in which the revision alone varies. The controller compares
// expectedRevision with the revision of its own copy before it sends anything.
Json configBody(qint64 revision) {
    return Json{{"expectedRevision", revision}, {"credits", Json::object()}, {"defaults", Json::object()},
                {"roles", Json::array()},       {"members", Json::array()},  {"statusEnabled", false},
                {"statusMode", "simple"}};
}

// Owner and category are parameters because they decide whether a status may be used on a group;
// the name plays no part in these tests.
CustomStatus statusRow(const QString &id, const QString &userId, const QString &category) {
    return CustomStatus::fromJson(Json{{"id", id}, {"userId", userId}, {"name", "Custom"}, {"category", category}});
}

} // namespace

class TestControllerConfig : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void configurationSaveRules();
    void performanceQuery_data();
    void performanceQuery();
    void demoConfiguration();
    void stateWithLocalPermissions();
    void stateWithCapabilities();
    void customStatusMustFit();
    void notFoundRevokesThenExplains();
    void aStateChangeIsToldAsThatGroupAlone_data();
    void aStateChangeIsToldAsThatGroupAlone();
};

void TestControllerConfig::initTestCase() {
    // East of UTC, so local midnight falls on the previous UTC day.
    qputenv("TZ", "Asia/Tokyo");
    // The C library takes up a changed TZ when tzset() runs. Qt Test calls initTestCase() once
    // before the other tests, so the zone is in place for the dates in performanceQuery().
    tzset();
}

// Follows one group's configuration copy through its life: absent, read, saved, not manageable,
// and kept after a failed read. The steps build on the copy left by the one before, so they can't
// be reordered freely.
void TestControllerConfig::configurationSaveRules() {
    SharingRig rig;
    rig.activate();
    auto &c = *rig.controller;
    c.m_data.groups = std::vector<TaskGroup>{groupRow("g1")};

    // Nothing read yet: no copy to compare the revision with.
    QVERIFY(!waitResult(c.updateGroupConfiguration(QStringLiteral("g1"), configBody(3))));
    QCOMPARE(c.errorMessage(), kConfigDenied);
    QCOMPARE(rig.server.requestCount(), 0);

    // The revision and the canManage flag in this answer are what the next saves are judged by.
    rig.server.enqueueFor("GET", "/api/groups/g1/configuration", ok(Json{{"canManage", true}, {"revision", 3}}));
    const auto read = waitResult(c.getGroupConfiguration(QStringLiteral("g1")));
    QVERIFY(read);
    QCOMPARE((*read)["revision"], Json(3));
    QVERIFY(c.groupConfigurations().contains(QStringLiteral("g1")));

    // Another revision than the copy's: refused without a request.
    rig.server.clearRequests();
    QVERIFY(!waitResult(c.updateGroupConfiguration(QStringLiteral("g1"), configBody(2))));
    QCOMPARE(rig.server.requestCount(), 0);

    // A save sends the body as given and reads the new revision back.
    rig.server.enqueueFor("PUT", "/api/groups/g1/configuration", ok(Json{{"groupId", "g1"}, {"revision", 4}}));
    rig.server.enqueueFor("GET", "/api/groups/g1/configuration", ok(Json{{"canManage", true}, {"revision", 4}}));
    // Revision 3 matches the copy, so this save goes out. Afterwards the copy stands at 4, and a
    // body with 3 would now be refused like the one with 2 above.
    QVERIFY(waitResult(c.updateGroupConfiguration(QStringLiteral("g1"), configBody(3))));
    QCOMPARE(bodyOf(rig.requestsTo("PUT", "/api/groups/g1/configuration").front()), configBody(3));
    QCOMPARE(c.groupConfigurations().value(QStringLiteral("g1"))["revision"], Json(4));

    // A copy that does not let the user manage the group refuses; a failed read keeps the copy.
    rig.server.enqueueFor("GET", "/api/groups/g1/configuration", ok(Json{{"canManage", false}, {"revision", 4}}));
    waitResult(c.getGroupConfiguration(QStringLiteral("g1")));
    rig.server.clearRequests();
    // The revision matches this time, so it is canManage alone that refuses the save.
    QVERIFY(!waitResult(c.updateGroupConfiguration(QStringLiteral("g1"), configBody(4))));
    QCOMPARE(rig.server.requestCount(), 0);
    // The server's own message reaches errorMessage, and the copy with revision 4 survives the
    // failure.
    rig.server.enqueueFor("GET", "/api/groups/g1/configuration", failure(500, QStringLiteral("Boom")));
    QVERIFY(!waitResult(c.getGroupConfiguration(QStringLiteral("g1"))));
    QCOMPARE(c.errorMessage(), QStringLiteral("Boom"));
    QCOMPARE(c.groupConfigurations().value(QStringLiteral("g1"))["revision"], Json(4));
}

// Dates are sent as UTC days. Local midnight of 1 May in Tokyo is 15:00 UTC on 30 April, so the
// range from 1 May to 31 May becomes 2024-04-30 to 2024-05-30.
void TestControllerConfig::performanceQuery_data() {
    QTest::addColumn<QStringList>("people");
    QTest::addColumn<QString>("sprint");
    QTest::addColumn<QByteArray>("query");
    QTest::newRow("no people") << QStringList() << QString() << QByteArray("start=2024-04-30&end=2024-05-30");
    // People are joined with a comma and then form-encoded: "u1,u 2" becomes "u1%2Cu+2", with the
    // space as a plus sign.
    QTest::newRow("two people") << QStringList{"u1", "u 2"} << QString()
                                << QByteArray("start=2024-04-30&end=2024-05-30&people=u1%2Cu+2");
    // The slash in the id is escaped, so "s/1" travels as "s%2F1".
    QTest::newRow("sprint") << QStringList() << QStringLiteral("s/1")
                            << QByteArray("start=2024-04-30&end=2024-05-30&sprintId=s%2F1");
}

void TestControllerConfig::performanceQuery() {
    QFETCH(QStringList, people);
    QFETCH(QString, sprint);
    QFETCH(QByteArray, query);
    SharingRig rig;
    rig.activate();
    auto &c = *rig.controller;
    c.m_data.groups = std::vector<TaskGroup>{groupRow("g1")};
    rig.server.enqueueFor("GET", "/api/groups/g1/performance", ok(Json{{"groupId", "g1"}, {"people", Json::array()}}));
    // The list of people is passed as a present value even when it is empty, so the first row
    // proves that an empty list adds no people parameter. An empty sprint is turned into no value
    // at all.
    const auto reply = waitResult(c.getGroupPerformance(
        QStringLiteral("g1"), DateTime::local(2024, 5, 1), DateTime::local(2024, 5, 31),
        std::optional<QStringList>(people),
        sprint.isEmpty() ? std::nullopt : std::optional<QString>(sprint)));
    QVERIFY(reply);
    QCOMPARE(rig.server.requests().back().query(), query);
    // A group that is not in the controller's list gives no result. No answer was scripted for it.
    QVERIFY(!waitResult(c.getGroupPerformance(QStringLiteral("nope"), DateTime::local(2024, 5, 1),
                                              DateTime::local(2024, 5, 31))));
}

void TestControllerConfig::demoConfiguration() {
    SharingDemoRig rig;
    auto &c = *rig.controller;
    // One of the demo user's own groups, which the user manages.
    std::optional<TaskGroup> own;
    // Keeps the first match; the check on own stops later groups from replacing it.
    for (const TaskGroup &g : c.groups().items())
        if (!own && g.userId() == c.user()->id()) own = g;
    QVERIFY(own);
    const TaskGroup group = *own;
    const auto config = waitResult(c.getGroupConfiguration(group.id()));
    QVERIFY(config);
    // The keys are compared as an ordered list, so a key that is added, dropped or moved in the
    // demo configuration fails the test.
    QStringList keys;
    for (auto it = config->begin(); it != config->end(); ++it) keys << QString::fromStdString(it.key());
    QCOMPARE(keys, QStringList({"advancedPermissions", "groupId", "groupTitle", "canManage", "canDelegateLifecycle",
                                "ownerId", "revision", "credits"}));
    QCOMPARE((*config)["credits"], (Json{{"enabled", false}, {"defaultValue", 0}, {"timeZone", "America/Bogota"}}));
    QCOMPARE((*config)["canManage"], Json(true));

    // A demo save answers true and changes nothing.
    QVERIFY(waitResult(c.updateGroupConfiguration(group.id(), configBody(0))));
    // The whole configuration is compared with the first read, so a save that altered a single
    // field would show here.
    QCOMPARE(waitResult(c.getGroupConfiguration(group.id())), config);
    const auto performance = waitResult(c.getGroupPerformance(group.id(), DateTime::utc(2024, 5, 1),
                                                               DateTime::utc(2024, 5, 2)));
    QCOMPARE(performance, (Json{{"groupId", group.id()}, {"people", Json::array()}}));
}

// Covers the path used when the server's capabilities are not loaded: the state goes out as a PUT
// on the entity itself. stateWithCapabilities() covers the dedicated state request.
void TestControllerConfig::stateWithLocalPermissions() {
    SharingRig rig;
    rig.activate();
    auto &c = *rig.controller;
    // With the clock held still, the completion time in the request body can be compared as an
    // exact text.
    rig.clock.setNow(DateTime::utc(2026, 3, 4, 5, 6, 7));
    rig.setGroups({groupRow("g1"), groupRow("g2", "u1", "Done", Json{{"completedAt", "2025-12-31T10:00:00.000Z"}})});

    // Without the server's capabilities the group is written whole; its completion time is now...
    rig.server.enqueueFor("PUT", "/api/groups/g1", ok(Json{{"id", "g1"}, {"userId", "u1"}, {"title", "Group"},
                                                           {"status", "completed"}, {"completed", true},
                                                           {"updatedAt", "2026-03-04T05:06:08.000Z"}}));
    QVERIFY(waitResult(c.mutateEntityState(QStringLiteral("group"), QStringLiteral("g1"), QStringLiteral("completed"))));
    // The custom status is sent as an explicit null, not left out. The completion time is the
    // controller's clock at 05:06:07, not the 05:06:08 that the server answers with.
    QCOMPARE(bodyOf(rig.requestsTo("PUT", "/api/groups/g1").front()),
             (Json{{"status", "completed"}, {"customStatusId", nullptr}, {"completed", true},
                   {"completedAt", "2026-03-04T05:06:07.000Z"}}));
    // ...unless it has one already.
    rig.server.enqueueFor("PUT", "/api/groups/g2", ok(Json{{"id", "g2"}, {"userId", "u1"}, {"title", "Done"},
                                                           {"status", "completed"}, {"completed", true},
                                                           {"updatedAt", "2026-03-04T05:06:08.000Z"}}));
    QVERIFY(waitResult(c.mutateEntityState(QStringLiteral("group"), QStringLiteral("g2"), QStringLiteral("completed"))));
    // The group was completed in December already, so completing it again must not move that date
    // to the clock's 4 March.
    QCOMPARE(bodyOf(rig.requestsTo("PUT", "/api/groups/g2").front())["completedAt"], Json("2025-12-31T10:00:00.000Z"));

    // Another state sends neither the completion time nor, for a sprint, the completed flag.
    c.m_data.sprints = std::vector<Sprint>{sprintRow("s1", "g1")};
    rig.server.enqueueFor("PUT", "/api/sprints/s1", ok(Json{{"id", "s1"}, {"groupId", "g1"}, {"name", "Sprint"},
                                                            {"userId", "u1"}, {"status", "in_progress"},
                                                            {"updatedAt", "2026-03-04T05:06:09.000Z"}}));
    QVERIFY(waitResult(c.mutateEntityState(QStringLiteral("sprint"), QStringLiteral("s1"), QStringLiteral("in_progress"))));
    // The whole body is compared, which is what proves that completed and completedAt are absent.
    QCOMPARE(bodyOf(rig.requestsTo("PUT", "/api/sprints/s1").front()),
             (Json{{"status", "in_progress"}, {"customStatusId", nullptr}}));

    // An unknown state is refused before anything is sent.
    rig.server.clearRequests();
    // The state is called "completed"; "done" is not accepted as another word for it.
    QVERIFY(!waitResult(c.mutateEntityState(QStringLiteral("group"), QStringLiteral("g1"), QStringLiteral("done"))));
    QCOMPARE(c.errorMessage(), kConfigDenied);
    QCOMPARE(rig.server.requestCount(), 0);
}

// With capabilities loaded, the change goes to the group's own state address by POST instead of a
// PUT on the group.
void TestControllerConfig::stateWithCapabilities() {
    SharingRig rig;
    rig.activate();
    auto &c = *rig.controller;
    rig.setGroups({groupRow("g1")});
    // This status meets both conditions that customStatusMustFit() breaks one by one: it belongs
    // to the group's owner and its category equals the requested state.
    c.m_data.customStatuses = std::vector<CustomStatus>{statusRow("cs1", "u1", "in_progress")};
    // Three things are set for this path: capabilities are loaded, the server supports state
    // changes, and this group's entry allows them.
    c.m_access.capabilitiesLoaded = true;
    c.m_access.entityStateMutationSupported = true;
    c.m_access.groupCapabilities.insert(QStringLiteral("g1"), Json{{"id", "g1"}, {"canChangeState", true}});
    rig.server.enqueueFor("POST", "/api/groups/g1/state", ok(Json{{"id", "g1"}, {"userId", "u1"}, {"title", "Group"},
                                                                  {"status", "in_progress"}, {"customStatusId", "cs1"},
                                                                  {"completed", false},
                                                                  {"updatedAt", "2026-03-04T05:06:08.000Z"}}));
    QVERIFY(waitResult(c.mutateEntityState(QStringLiteral("group"), QStringLiteral("g1"), QStringLiteral("in_progress"),
                                           QStringLiteral("cs1"))));
    // No completed flag or completion time is sent here. The body carries expectedUpdatedAt
    // instead, the time of the copy being changed; it lies before the time in the answer, so it
    // can't have been taken from there.
    QCOMPARE(bodyOf(rig.requestsTo("POST", "/api/groups/g1/state").front()),
             (Json{{"status", "in_progress"}, {"customStatusId", "cs1"},
                   {"expectedUpdatedAt", "2026-01-01T00:00:00.000Z"}}));
}

void TestControllerConfig::customStatusMustFit() {
    SharingRig rig;
    rig.activate();
    auto &c = *rig.controller;
    c.m_data.groups = std::vector<TaskGroup>{groupRow("g1")};
    c.m_data.customStatuses = std::vector<CustomStatus>{statusRow("mine", "u1", "pending"),
                                                        statusRow("theirs", "u2", "completed")};
    const QString message = QStringLiteral("The status isn't in the owner's catalog or its category doesn't match.");
    // One condition fails per pass. "theirs" has the right category but another owner, "mine" has
    // the right owner but the category pending, and "unknown" is in no catalog.
    for (const char *status : {"theirs", "mine", "unknown"}) {
        // Cleared on each pass, so that the message checked below must come from this call and not
        // from the one before.
        c.m_session.errorMessage.reset();
        QVERIFY(!waitResult(c.mutateEntityState(QStringLiteral("group"), QStringLiteral("g1"),
                                                QStringLiteral("completed"), QString::fromLatin1(status))));
        QCOMPARE(c.errorMessage(), message);
    }
    QCOMPARE(rig.server.requestCount(), 0);
}

// Compares two refusals by the server. A 404 takes the group away everywhere but remembers its
// title, while a 403 leaves it in the list and marks it as revoked.
void TestControllerConfig::notFoundRevokesThenExplains() {
    SharingRig rig;
    rig.activate();
    auto &c = *rig.controller;
    const std::vector<TaskGroup> groups{groupRow("g1", "u1", "Gone"), groupRow("g2")};
    rig.setGroups(groups);
    // The same groups are stored as a snapshot first, so the test can see that the loss reaches
    // the disk copy too.
    Workspace::Fields fields;
    fields.groups = groups;
    rig.storeSnapshot(Workspace(fields));

    rig.server.enqueueFor("PUT", "/api/groups/g1", failure(404, QStringLiteral("Group not found")));
    QVERIFY(!waitResult(c.mutateEntityState(QStringLiteral("group"), QStringLiteral("g1"), QStringLiteral("pending"))));
    QCOMPARE(c.errorMessage(), QStringLiteral("Group not found"));
    QCOMPARE(c.groups().size(), std::size_t(1));
    // The confirmed list must lose the group as well: the shown groups are rebuilt from it, so a
    // copy left there would bring the group back at the next replay.
    QCOMPARE(c.m_columns.confirmedGroups.size(), std::size_t(1));
    QCOMPARE(c.lostGroupTitle(QStringLiteral("g1")), QStringLiteral("Gone"));
    const std::optional<Json> stored = rig.storedSnapshot();
    QVERIFY(stored);
    QCOMPARE((*stored)["groups"].size(), std::size_t(1));
    QCOMPARE((*stored)["groups"][0]["id"], Json("g2"));

    // 403 keeps the group, marked.
    rig.server.enqueueFor("PUT", "/api/groups/g2", failure(403, QStringLiteral("Not yours any more")));
    QVERIFY(!waitResult(c.mutateEntityState(QStringLiteral("group"), QStringLiteral("g2"), QStringLiteral("pending"))));
    QCOMPARE(c.groups().size(), std::size_t(1));
    // The size above stays at 1, so the mark in revokedGroupIds is what tells this group from one
    // the user may still change.
    QVERIFY(c.m_access.revokedGroupIds.contains(QStringLiteral("g2")));
    QCOMPARE(c.errorMessage(), QStringLiteral("Not yours any more"));
}

void TestControllerConfig::aStateChangeIsToldAsThatGroupAlone_data() {
    QTest::addColumn<QString>("answeredTitle"); // the title in the server's answer
    QTest::addColumn<bool>("narrow");
    // This answer repeats the group's present title. The completed flag and update time that it
    // also brings still count as part of the state, so the change stays narrow.
    QTest::newRow("its state alone") << "Group" << true;
    // What else the answer brings is not a state: every screen looks again.
    QTest::newRow("renamed meanwhile") << "Renamed elsewhere" << false;
}

// The screens hear of a group whose state alone changed as that group's change, with its copies
// before and after; the other groups, the tasks and the rest are as they were.
void TestControllerConfig::aStateChangeIsToldAsThatGroupAlone() {
    QFETCH(QString, answeredTitle);
    QFETCH(bool, narrow);
    SharingRig rig;
    rig.activate();
    auto &c = *rig.controller;
    rig.setGroups({groupRow("g1"), groupRow("g2")});
    // As a load leaves them: the groups shown are the confirmed ones, beside the confirmed columns.
    c.m_data.groups = c.m_columns.confirmedGroups;
    c.m_data.canvasColumns = c.m_columns.confirmedColumns;
    rig.server.enqueueFor("PUT", "/api/groups/g1",
                          ok(Json{{"id", "g1"}, {"userId", "u1"}, {"title", answeredTitle.toStdString()},
                                  {"status", "completed"}, {"completed", true},
                                  {"updatedAt", "2026-03-04T05:06:08.000Z"}}));
    // Stays empty unless the signal fires, so the check on it below also proves that the screens
    // were told. With several signals, the last one is kept.
    std::optional<ZidurezChange> last;
    connect(&c, &ZidurezController::changed, this, [&] { last = c.lastChange(); });
    QVERIFY(waitResult(c.mutateEntityState(QStringLiteral("group"), QStringLiteral("g1"), QStringLiteral("completed"))));

    QCOMPARE(c.groups().findById(QStringLiteral("g1"))->status(), std::optional<QString>(QStringLiteral("completed")));
    QCOMPARE(c.groups().findById(QStringLiteral("g1"))->title(), answeredTitle);
    QVERIFY(last);
    // A whole change tells every screen to look again. The renamed row must end there, and the
    // finer checks below have meaning for a narrow change alone.
    QCOMPARE(!last->whole(), narrow);
    if (!narrow) return;
    QVERIFY(!last->onlyTasks() && last->tasks().empty());
    QVERIFY(last->touchesGroup(QStringLiteral("g1")) && !last->touchesGroup(QStringLiteral("g2")));
    QVERIFY(!last->touchesTask(QStringLiteral("t1")));
    QCOMPARE(int(last->groups().size()), 1);
    // The change carries both copies, so a screen can compare them without having kept the old
    // one: no status before, completed after.
    QCOMPARE(last->groups().front().before.status(), std::optional<QString>());
    QCOMPARE(last->groups().front().after.status(), std::optional<QString>(QStringLiteral("completed")));
}

QTEST_GUILESS_MAIN(TestControllerConfig)
#include "tst_controller_config.moc"
