// Roles and permission checks: local roles from received grants, the capability maps once loaded,
// plain ownership in the demo workspace, the states in which nobody may, and the capability load of
// one entity with its invalidation.

#include "app/data/fixture_repository.h"
#include "app/data/zidurez_exception.h"
#include "support/fake_http_server.h"
#include "../realtime_rig.h"
#include "support/clock_keeping_repository.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

ShareInvitation rolesGrant(const char *type, const char *resourceId, const char *role, Json extra = Json::object()) {
    Json row = {{"id", std::string("grant-") + resourceId}, {"ownerId", "u2"},     {"granteeEmail", "ana@example.com"},
                {"resourceType", type},                     {"resourceId", resourceId}, {"status", "active"},
                {"role", role}};
    // Extra fields go in last, so they replace a base field of the same name as well as adding new
    // ones such as editOwnTasksOnly.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        row[it.key()] = it.value();
    return ShareInvitation::fromJson(row);
}

// The id doubles as the title. The row has no updatedAt unless the caller passes one in extra,
// which matters to the tests of state changes.
TaskGroup group(const char *id, const char *owner, Json extra = Json::object()) {
    Json row = {{"id", id}, {"userId", owner}, {"title", id}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        row[it.key()] = it.value();
    return TaskGroup::fromJson(row);
}

// A sprint has its own owner apart from the owner of its group, so a test can tell rights on the
// sprint from rights that come through the group.
Sprint sprint(const char *id, const char *groupId, const char *owner, Json extra = Json::object()) {
    Json row = {{"id", id}, {"groupId", groupId}, {"name", id}, {"userId", owner}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        row[it.key()] = it.value();
    return Sprint::fromJson(row);
}

// The shape in which the fake server wraps a successful reply. The payload sits under "data",
// beside the success flag.
Json okEnvelope(const Json &data) { return Json{{"success", true}, {"data", data}}; }

// A controller against the scriptable HTTP server, signed in as u1.
struct HttpRolesRig {
    FakeHttpServer server;
    // Shared with the repository, which work still running at the end may hold past the rig.
    std::shared_ptr<FakeClock> sharedClock = std::make_shared<FakeClock>();
    // A reference into sharedClock, so it has to be declared after it: members are initialised in
    // the order of their declaration.
    FakeClock &clock = *sharedClock;
    std::shared_ptr<MemorySecureSecretStore> secrets = std::make_shared<MemorySecureSecretStore>();
    std::shared_ptr<HttpZidurezRepository> repo;
    // Declared last and therefore destroyed first, while the repository, the clock and the server
    // it was built on are still there.
    std::unique_ptr<LinkController> controller;

    HttpRolesRig() {
        if (!server.listen())
            throw std::runtime_error("no server");
        // The repository shares ownership of the clock, while the controller below gets a plain
        // pointer to the same one, so both see the same time.
        repo = repositoryKeepingClock(sharedClock, server.url().toString(), secrets, false, nullptr);
        ZidurezController::Options options;
        options.clock = &clock;
        controller = std::make_unique<LinkController>(repo, options);
        const Json user = {{"id", "u1"}, {"name", "Ana"}, {"email", "ana@example.com"}};
        // The reply has to be queued before login is called. It also sets the cookie the
        // repository receives at sign-in.
        server.enqueueFor("POST", "/api/auth/login",
                          FakeResponse::json(200, jsonBytes(okEnvelope(user))).withCookie("token=t; Path=/"));
        auto login = repo->login(QStringLiteral("ana@example.com"), QStringLiteral("pw"));
        waitResult(login);
        // Forgets the login request, so that requestCount() in a test starts at zero and counts
        // only what the controller sent.
        server.clearRequests();
        // The login went through the repository alone, so the user and the ready phase are put
        // into the controller's session by hand.
        controller->m_session.user = anaUser();
        controller->m_session.phase = ZidurezPhase::ready;
    }
    // The destructor body runs before any member is destroyed, so the controller is disposed while
    // its repository and server still exist.
    ~HttpRolesRig() { controller->dispose(); }
};

} // namespace

class TestControllerRoles : public QObject {
    Q_OBJECT

private slots:
    void strongestRole();
    void localRoles_data();
    void localRoles();
    void sprintScope();
    void editChecksFollowTheirSources();
    void entityState();
    void sprintChoicesOfOwnOnlyGrants();
    void accessManagement();
    void demoWorkspaceAsksOwnership();
    void entityCapabilityLoad();
};

// The position in the list doesn't matter: admin wins from the middle. Names that aren't known
// roles count for nothing, so "superuser" beside "none" stays none, and "root" doesn't outrank
// commenter.
void TestControllerRoles::strongestRole() {
    QCOMPARE(LinkController::_strongestRole({}), QStringLiteral("none"));
    QCOMPARE(LinkController::_strongestRole({"editor", "admin", "viewer"}), QStringLiteral("admin"));
    QCOMPARE(LinkController::_strongestRole({"superuser", "none"}), QStringLiteral("none"));
    QCOMPARE(LinkController::_strongestRole({"root", "commenter"}), QStringLiteral("commenter"));
}

// Each row describes one resource by type, id and owner, and how it hangs together with others:
// its own group, a linked group, or the kind of share it was seen through. An empty string stands
// for no such relation.
void TestControllerRoles::localRoles_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("groupId");
    QTest::addColumn<QString>("linkedGroup");
    QTest::addColumn<QString>("sharedVia");
    QTest::addColumn<QString>("expected");
    // Grants held: group ga as admin, group go editor limited to own tasks, document d1 as commenter,
    // sprint sp as editor; all shared by u2.
    QTest::newRow("own resource") << "group" << "x" << "u1" << "" << "" << "" << "owner";
    // The grant's ownerId is u2 and so is the resource's owner; the next row changes only the
    // owner to u3 and loses the role.
    QTest::newRow("direct group grant") << "group" << "ga" << "u2" << "" << "" << "" << "admin";
    QTest::newRow("grant of another owner") << "group" << "ga" << "u3" << "" << "" << "" << "none";
    // No grant names gx. Being visible through a shared sprint is enough to read the group, but
    // gives no more than viewer.
    QTest::newRow("group seen only through a sprint") << "group" << "gx" << "u2" << "" << "" << "sprint" << "viewer";
    // No grant names d9 itself. Being admin of the linked group ga doesn't carry over to the
    // document, which is only readable.
    QTest::newRow("document linked to an admin group") << "document" << "d9" << "u2" << "" << "ga" << "" << "viewer";
    QTest::newRow("direct document grant") << "document" << "d1" << "u2" << "" << "" << "" << "commenter";
    // The grant says editor, but limited to own tasks it doesn't allow changing the group itself,
    // so the role drops to viewer.
    QTest::newRow("own-only grant on the group") << "group" << "go" << "u2" << "" << "" << "" << "viewer";
    // The sprint has no grant of its own. It takes the role from group go, with the same reduction
    // to viewer.
    QTest::newRow("own-only grant on its sprint") << "sprint" << "s1" << "u2" << "go" << "" << "" << "viewer";
    // Belonging to a group passes the full role down, unlike the document link above: admin on ga
    // is admin on its sprint.
    QTest::newRow("sprint of an admin group") << "sprint" << "s2" << "u2" << "ga" << "" << "" << "admin";
    // No grant names t1 either. The role comes from the editor grant on sprint sp, which the test
    // sets as the task's sprint.
    QTest::newRow("task in a shared sprint") << "task" << "t1" << "u2" << "" << "" << "" << "editor";
    // An empty owner matches no grant, so the admin grant on ga doesn't help here.
    QTest::newRow("no owner") << "group" << "ga" << "" << "" << "" << "" << "none";
}

void TestControllerRoles::localRoles() {
    QFETCH(QString, type);
    QFETCH(QString, id);
    QFETCH(QString, owner);
    QFETCH(QString, groupId);
    QFETCH(QString, linkedGroup);
    QFETCH(QString, sharedVia);
    QFETCH(QString, expected);
    LinkRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    // The grants are set after signing in and directly on the controller, the same four for every
    // row, so the rows differ only in the resource they ask about.
    c.m_access.receivedGrants = std::vector<ShareInvitation>{
        rolesGrant("group", "ga", "admin"), rolesGrant("group", "go", "editor", Json{{"editOwnTasksOnly", true}}),
        rolesGrant("document", "d1", "commenter"), rolesGrant("sprint", "sp", "editor")};
    LinkController::LocalRoleScope scope;
    scope.groupId = groupId;
    if (!linkedGroup.isEmpty())
        scope.linkedGroupIds << linkedGroup;
    scope.sharedVia = sharedVia;
    // The table has no sprint column. Its only task row is the one that is meant to lie in the
    // shared sprint sp.
    if (type == u"task")
        scope.sprintId = QStringLiteral("sp");
    QCOMPARE(c._localRole(type, id, owner, scope), expected);
}

// Checks whether a sprint falls within a grant limited to own tasks. A default scope admits
// nothing, "all" admits a sprint it has never heard of, and "selected" goes by its list.
void TestControllerRoles::sprintScope() {
    LinkController::OwnOnlyScope none;
    LinkController::OwnOnlyScope all;
    all.mode = QStringLiteral("all");
    LinkController::OwnOnlyScope selected;
    selected.mode = QStringLiteral("selected");
    selected.sprintIds = {QStringLiteral("s1")};
    QVERIFY(!LinkController::_inSprintScope(none, std::nullopt));
    QVERIFY(LinkController::_inSprintScope(all, QStringLiteral("s9")));
    // A missing sprint id passes under "selected", although the list names only s1. Under the
    // default scope the same missing id was refused.
    QVERIFY(LinkController::_inSprintScope(selected, std::nullopt));
    QVERIFY(LinkController::_inSprintScope(selected, QStringLiteral("s1")));
    QVERIFY(!LinkController::_inSprintScope(selected, QStringLiteral("s2")));
}

// Goes through the sources of an edit right in turn on one controller: local roles, loaded
// capabilities, an invalidated group and a pending access change. Each step builds on the state
// the previous one left, so their order matters.
void TestControllerRoles::editChecksFollowTheirSources() {
    LinkRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    c.m_data.groups = std::vector<TaskGroup>{group("mine", "u1"), group("ga", "u2"), group("gv", "u2")};
    // Neither sprint has a grant of its own. s1 lies in ga, shared as editor, and s2 in gv, shared
    // as viewer, so the group decides.
    c.m_data.sprints = std::vector<Sprint>{sprint("s1", "ga", "u2"), sprint("s2", "gv", "u2")};
    c.m_access.receivedGrants = std::vector<ShareInvitation>{rolesGrant("group", "ga", "editor"), rolesGrant("group", "gv", "viewer")};

    // Server client without capabilities: the local roles decide.
    QVERIFY(c.canEditGroup(QStringLiteral("mine")));
    QVERIFY(c.canEditGroup(QStringLiteral("ga")));
    QVERIFY(!c.canEditGroup(QStringLiteral("gv")));
    QVERIFY(c._canEditSprintAccess(QStringLiteral("s1")));
    QVERIFY(!c._canEditSprintAccess(QStringLiteral("s2")));

    // Capabilities loaded: their "canEdit" decides; a missing object is no.
    c.m_access.capabilitiesLoaded = true;
    // This turns both answers round: gv was only a viewer's group and now may be edited, while
    // "mine" has no entry and may not, even though the user owns it.
    c.m_access.groupCapabilities.insert(QStringLiteral("gv"), Json{{"id", "gv"}, {"canRead", true}, {"canEdit", true}});
    QVERIFY(!c.canEditGroup(QStringLiteral("mine")));
    QVERIFY(c.canEditGroup(QStringLiteral("gv")));
    QVERIFY(!c._canEditSprintAccess(QStringLiteral("s1")));

    // Invalidated: no until the next load, whatever the capability says.
    int notified = 0;
    // Counts the change signals, because one invalidation has to notify the listeners exactly
    // once.
    QObject::connect(&c, &ZidurezController::changed, [&] { ++notified; });
    c.invalidateGroupCapability(QStringLiteral("gv"));
    QCOMPARE(notified, 1);
    QVERIFY(!c.canEditGroup(QStringLiteral("gv")));
    QVERIFY(!c.groupCapabilities().contains(QStringLiteral("gv")));
    // Putting the entry back isn't enough. The group's id stays among the revoked ones, and that
    // outweighs a capability with canEdit true.
    c.m_access.groupCapabilities.insert(QStringLiteral("gv"), Json{{"id", "gv"}, {"canEdit", true}});
    QVERIFY(!c.canEditGroup(QStringLiteral("gv")));

    // A pending access change: every check answers no and selections are kept.
    c.m_access.revokedGroupIds.clear();
    c.m_access.sprintCapabilities.insert(QStringLiteral("s2"), Json{{"id", "s2"}, {"canEdit", true}});
    // Establishes that both checks say yes first, so the two refusals that follow can only come
    // from the pending change.
    QVERIFY(c.canEditGroup(QStringLiteral("gv")) && c._canEditSprintAccess(QStringLiteral("s2")));
    c.m_realtime.accessChangePending = true;
    QVERIFY(!c.canEditGroup(QStringLiteral("gv")));
    QVERIFY(!c._canEditSprintAccess(QStringLiteral("s2")));
    // "gone" is in neither the groups nor the sprints. While access is being worked out its
    // selection is kept all the same, since the item may come back.
    QVERIFY(c.keepsGroupSelection(QStringLiteral("gone")));
    QVERIFY(c.keepsSprintSelection(QStringLiteral("gone")));
    c.m_realtime.accessChangePending = false;
    QVERIFY(!c.keepsGroupSelection(QStringLiteral("gone")));
    // Once nothing is pending, a remembered title keeps the selection of a lost group. It does
    // nothing for a sprint with the same id.
    c.m_access.lostGroupTitles.insert(QStringLiteral("gone"), QStringLiteral("Gone"));
    QVERIFY(c.keepsGroupSelection(QStringLiteral("gone")));
    QVERIFY(!c.keepsSprintSelection(QStringLiteral("gone")));
}

void TestControllerRoles::entityState() {
    LinkRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    // All three rows name the same instant and get the same capability below, so a different
    // answer has to come from the row: how its time is written, or its archived flag.
    c.m_data.groups = std::vector<TaskGroup>{group("z", "u2", Json{{"updatedAt", "2026-01-01T00:00:00.000Z"}}),
                                             group("offset", "u2", Json{{"updatedAt", "2026-01-01T00:00:00+00:00"}}),
                                             group("archived", "u2", Json{{"updatedAt", "2026-01-01T00:00:00Z"}, {"archived", true}})};
    c.m_access.capabilitiesLoaded = true;
    c.m_access.entityStateMutationSupported = true;
    for (const char *id : {"z", "offset", "archived"})
        c.m_access.groupCapabilities.insert(QString::fromLatin1(id), Json{{"id", id}, {"canChangeState", true}});
    QVERIFY(c.canChangeEntityState(QStringLiteral("group"), QStringLiteral("z")));
    QVERIFY(!c.canChangeEntityState(QStringLiteral("group"), QStringLiteral("offset")));
    QVERIFY(!c.canChangeEntityState(QStringLiteral("group"), QStringLiteral("archived")));
    // The id is that of a group that passes, so the refusal is due to the type alone.
    QVERIFY(!c.canChangeEntityState(QStringLiteral("column"), QStringLiteral("z")));
    // From here one condition at a time is switched against the change and then restored, so that
    // each refusal has a single cause.
    c.m_access.entityStateMutationSupported = false;
    QVERIFY(!c.canChangeEntityState(QStringLiteral("group"), QStringLiteral("z")));
    c.m_access.entityStateMutationSupported = true;
    c.m_sync.refreshing = true;
    QVERIFY(!c.canChangeEntityState(QStringLiteral("group"), QStringLiteral("z")));
    c.m_sync.refreshing = false;
    c.m_realtime.accessChangePending = true;
    QVERIFY(!c.canChangeEntityState(QStringLiteral("group"), QStringLiteral("z")));
}

void TestControllerRoles::sprintChoicesOfOwnOnlyGrants() {
    LinkRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    // The group belongs to u2, so whatever the user may do in it comes from the share below,
    // limited to own tasks and to sprint s1.
    c.m_data.groups = std::vector<TaskGroup>{group("g", "u2")};
    c.m_data.sprints = std::vector<Sprint>{sprint("s1", "g", "u2"), sprint("s2", "g", "u2"), sprint("s3", "other", "u2")};
    c.m_access.receivedShares = std::vector<ShareInvitation>{rolesGrant(
        "group", "g", "editor",
        Json{{"editOwnTasksOnly", true}, {"sprintScope", Json{{"mode", "selected"}, {"sprintIds", Json::array({"s1"})}}}})};
    // Every task made here has the id "t", so they all fall under the one capability inserted
    // below. They differ only in owner and sprint.
    auto task = [](const char *owner, std::optional<const char *> sprintId) {
        Json row = {{"id", "t"}, {"userId", owner}, {"title", "T"}, {"status", "pending"}, {"groupId", "g"}};
        // Without a sprint the key is left out of the row altogether instead of being set to null.
        if (sprintId)
            row["sprintId"] = *sprintId;
        return TaskItem::fromJson(row);
    };
    // The server lets the user edit the task (for instance one assigned to them) but not assign it.
    c.m_access.capabilitiesLoaded = true;
    c.m_access.taskCapabilities.insert(QStringLiteral("t"), Json{{"id", "t"}, {"canEdit", true}, {"canAssign", false}});
    // For the user's own task there is no list at all, which isn't the same as the empty list at
    // the end of this test.
    QVERIFY(!c.taskSprintChoices(task("u1", std::nullopt)));
    // Of the three sprints only s1 remains: s2 is in the group but not in the selected scope, and
    // s3 belongs to another group.
    const auto inScope = c.taskSprintChoices(task("u2", "s1"));
    QVERIFY(inScope);
    QCOMPARE(*inScope, QStringList{QStringLiteral("s1")});
    QVERIFY(c.canPlaceTaskInSprint(task("u2", "s1"), QStringLiteral("s1")));
    QVERIFY(!c.canPlaceTaskInSprint(task("u2", "s1"), QStringLiteral("s2")));
    // The task already lies outside the scope. There is a list this time, but nothing in it to
    // choose from.
    const auto outside = c.taskSprintChoices(task("u2", "s2"));
    QVERIFY(outside && outside->isEmpty());
}

void TestControllerRoles::accessManagement() {
    LinkRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    c.m_data.groups = std::vector<TaskGroup>{group("mine", "u1"), group("ga", "u2")};
    c.m_data.documents = std::vector<TaskDocument>{
        TaskDocument::fromJson(Json{{"id", "dm"}, {"userId", "u1"}, {"title", "Mine"}, {"content", ""}}),
        TaskDocument::fromJson(Json{{"id", "dt"}, {"userId", "u2"}, {"title", "Theirs"}, {"content", ""}})};
    // These go into receivedShares and not receivedGrants. The checks read one or the other
    // depending on whether capabilities are loaded, so the same share changes nothing at first.
    c.m_access.receivedShares = std::vector<ShareInvitation>{rolesGrant("group", "ga", "admin"), rolesGrant("document", "dt", "admin")};
    QVERIFY(c.canManageGroupAccess(QStringLiteral("mine")));
    QVERIFY(!c.canManageGroupAccess(QStringLiteral("unknown")));
    // Without server capabilities the local role decides, from the received grants only.
    QVERIFY(!c.canManageGroupAccess(QStringLiteral("ga")));
    // The same admin grant, now in the list that local roles are worked out from, turns the answer
    // to yes.
    c.m_access.receivedGrants = std::vector<ShareInvitation>{rolesGrant("group", "ga", "admin")};
    QVERIFY(c.canManageGroupAccess(QStringLiteral("ga")));
    // With capabilities loaded an active admin share decides for a group; only the owner manages a
    // document's sharing.
    c.m_access.receivedGrants = SharedList<ShareInvitation>();
    c.m_access.capabilitiesLoaded = true;
    QVERIFY(c.canManageGroupAccess(QStringLiteral("ga")));
    QVERIFY(c.canManageDocumentAccess(QStringLiteral("dm")));
    // The user holds an active admin share on dt, yet that isn't enough for a document. The same
    // kind of share was enough for group ga.
    QVERIFY(!c.canManageDocumentAccess(QStringLiteral("dt")));
    // Without a signed-in user even an owned group can't be managed, as there is nobody to compare
    // the owner with.
    c.m_session.user.reset();
    QVERIFY(!c.canManageGroupAccess(QStringLiteral("mine")));
}

void TestControllerRoles::demoWorkspaceAsksOwnership() {
    FakeClock clock;
    auto repo = std::make_shared<FixtureZidurezRepository>(&clock);
    ZidurezController::Options options;
    options.clock = &clock;
    LinkController c(repo, options);
    c.m_session.user = anaUser();
    c.m_session.phase = ZidurezPhase::ready;
    // "mine" has an updatedAt that isn't a time at all, and still its state may be changed below.
    // Here only ownership is asked, not the form of the timestamp.
    c.m_data.groups = std::vector<TaskGroup>{group("mine", "u1", Json{{"updatedAt", "x"}}), group("theirs", "u2")};
    // Both sprints belong to u2, so neither could be edited by its own owner field; only the owner
    // of the group sets them apart.
    c.m_data.sprints = std::vector<Sprint>{sprint("s1", "mine", "u2"), sprint("s2", "theirs", "u2")};
    QVERIFY(c.canEditGroup(QStringLiteral("mine")));
    QVERIFY(!c.canEditGroup(QStringLiteral("theirs")));
    QVERIFY(c._canEditSprintAccess(QStringLiteral("s1"))); // through its group
    QVERIFY(!c._canEditSprintAccess(QStringLiteral("s2")));
    QVERIFY(c.canChangeEntityState(QStringLiteral("group"), QStringLiteral("mine")));
    QVERIFY(!c.canChangeEntityState(QStringLiteral("group"), QStringLiteral("theirs")));
    // No rig owns this controller, so the test disposes it itself before it goes out of scope.
    c.dispose();
}

void TestControllerRoles::entityCapabilityLoad() {
    HttpRolesRig rig;
    auto &c = *rig.controller;
    // Without loaded capabilities there is nothing to add to: true without a request.
    {
        // The caller passes the session epoch it started from. The load uses it to notice that the
        // session has changed in the meantime.
        auto load = c._loadEntityCapabilities(QStringLiteral("groups"), QStringLiteral("g1"), c.sessionEpoch());
        QVERIFY(waitResult(load));
        QCOMPARE(rig.server.requestCount(), 0);
    }
    c.m_access.capabilitiesLoaded = true;
    rig.server.enqueueFor("POST", "/api/client-capabilities",
                          FakeResponse::json(200, jsonBytes(okEnvelope(Json{{"groups", Json::array({Json{
                                                                              {"id", "g/1"}, {"canRead", true}, {"canEdit", true}}})}}))));
    {
        // The id contains a slash on purpose. It travels in the JSON body and has to arrive there
        // unaltered, and the reply has to be stored under the same id.
        auto load = c._loadEntityCapabilities(QStringLiteral("groups"), QStringLiteral("g/1"), c.sessionEpoch());
        QVERIFY(waitResult(load));
        QCOMPARE(jsonText(parseJson(rig.server.requests().last().body)), jsonText(Json{{"groups", Json::array({"g/1"})}}));
        QVERIFY(c.canEditGroup(QStringLiteral("g/1")));
    }
    // An entry that may not be read adds nothing; a malformed reply or a failure answers false.
    const QList<FakeResponse> answers = {
        FakeResponse::json(200, jsonBytes(okEnvelope(Json{{"sprints", Json::array({Json{{"id", "s1"}, {"canRead", false}}})}}))),
        FakeResponse::json(200, jsonBytes(okEnvelope(Json{{"sprints", "s1"}}))),
        FakeResponse::json(500, R"({"success":false,"error":"Down"})")};
    // All three replies have to end in false and leave no entry behind, including the one that
    // succeeds but marks the sprint as not readable.
    for (const FakeResponse &answer : answers) {
        rig.server.enqueueFor("POST", "/api/client-capabilities", answer);
        auto load = c._loadEntityCapabilities(QStringLiteral("sprints"), QStringLiteral("s1"), c.sessionEpoch());
        QVERIFY(!waitResult(load));
        QVERIFY(!c.sprintCapabilities().contains(QStringLiteral("s1")));
    }
    // A reply that arrives after the session changed is dropped, and the caller is not held back.
    FakeResponse slow = FakeResponse::json(200, jsonBytes(okEnvelope(Json{{"tasks", Json::array({Json{{"id", "t1"}, {"canRead", true}}})}})));
    // The delay leaves time to raise the epoch below while the reply is still on its way.
    slow.headDelayMs = 100;
    rig.server.enqueueFor("POST", "/api/client-capabilities", slow);
    auto late = c._loadEntityCapabilities(QStringLiteral("tasks"), QStringLiteral("t1"), c.sessionEpoch());
    // The load was started with the old epoch, so from here on its reply belongs to a session that
    // is over.
    ++c.m_session.sessionEpoch;
    // True therefore doesn't prove that an entry was added; the caller has to look into the
    // capabilities, as the next line does.
    QVERIFY(waitResult(late));
    QVERIFY(!c.taskCapabilities().contains(QStringLiteral("t1")));
}

// Runs the slots with a QCoreApplication and no GUI. The moc output is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestControllerRoles)
#include "tst_controller_roles.moc"
