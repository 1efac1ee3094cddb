// Shares, invitations and advanced permissions against the scriptable server (and the demo
// workspace where its road differs).

#include "../sharing_rig.h"

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Expected for bad arguments and for shares the user may not touch. The not-ready refusal in
// writesRefusedWhileNotReady has its own text, so a test can tell which check stopped the call.
const QString kSharesDenied = QStringLiteral("Permission or data for this action hasn't been confirmed.");

// Building the argument from the same JSON the server replies with makes it match a loaded share.
// JSON that was never queued gives a share the controller does not know.
ShareInvitation shareOf(const Json &json) { return ShareInvitation::fromJson(json); }

} // namespace

// Every test builds its own rig, so no state passes from one to the next. Replies are queued per
// method and path before the call that uses them and are served in the order queued. A call that
// reloads the shares therefore needs a GET reply waiting as well.
class TestControllerShares : public QObject {
    Q_OBJECT

private slots:
    void loadsAndNotifiesOnlyOnChange();
    void loadJoinsTheRunningLoadWithOneRerun();
    void failedLoadKeepsTheLists();
    void permissionGrants();
    void createValidation_data();
    void createValidation();
    void createSendsTrimmedAddressAndListsAreCurrent();
    void updateAndRevoke();
    void writesRefusedWhileNotReady();
    void respondChecksTheInvitation();
    void contactSuggestions();
    void advancedPermissions();
    void simpleSharingOutcomes();
    void demoShares();
};

void TestControllerShares::loadsAndNotifiesOnlyOnChange() {
    SharingRig rig;
    rig.activate();
    auto &c = *rig.controller;
    const Json owned = Json::array({shareJson("s1", "u1", "bea@example.com", "group", "g1")});
    const Json received = Json::array({shareJson("s2", "u2", "ana@example.com", "task", "t1", "pending")});
    rig.server.enqueueFor("GET", "/api/shares", ok(sharesReply(owned, received)));
    // The second load must really ask the server, which the request count of 2 at the end proves.
    // The missing notification then comes from comparing the lists, not from skipping the load.
    rig.server.enqueueFor("GET", "/api/shares", ok(sharesReply(owned, received)));

    // The first load into empty lists shows it is loading and then the lists.
    rig.notifications = 0;
    waitResult(c.loadShares());
    QCOMPARE(c.ownedShares().size(), std::size_t(1));
    QCOMPARE(c.receivedShares().size(), std::size_t(1));
    QCOMPARE(c.pendingInvitations().size(), std::size_t(1));
    QVERIFY(!c.sharesLoading());
    // The count is exact: one notification for the start of loading and one for the finished
    // lists. Publishing the two lists or the end of loading separately would raise it.
    QCOMPARE(rig.notifications, 2);

    // The same lists again: nothing for the screens to redraw.
    const auto before = c.ownedShares();
    // The first load left the counter at 2, so it starts again from zero here.
    rig.notifications = 0;
    waitResult(c.loadShares());
    QCOMPARE(rig.notifications, 0);
    QVERIFY(c.ownedShares().sameAs(before));
    QCOMPARE(rig.requestsTo("GET", "/api/shares").size(), 2);
}

void TestControllerShares::loadJoinsTheRunningLoadWithOneRerun() {
    SharingRig rig;
    rig.activate();
    auto &c = *rig.controller;
    // The first answer is slow and old; whoever asked meanwhile must see the second one.
    FakeResponse slow = ok(sharesReply(Json::array()));
    // The delay keeps the first load running while the next two calls are made. Without it the
    // load could finish first, and there would be nothing to join.
    slow.headDelayMs = 300;
    rig.server.enqueueFor("GET", "/api/shares", slow);
    rig.server.enqueueFor("GET", "/api/shares",
                          ok(sharesReply(Json::array({shareJson("s1", "u1", "bea@example.com", "group", "g1")}))));

    auto first = c.loadShares();
    // Once the request has reached the server, the later calls surely fall inside a running load
    // and not before it.
    QVERIFY(rig.server.waitForRequests(1));
    auto second = c.loadShares();
    auto third = c.loadShares();
    // A joining call may not finish at once, because the lists it would show are still the old
    // ones.
    QVERIFY(!second.isReady());
    waitResult(second);
    // Checked before the other two futures are waited for. The first answer was empty, so one
    // share here means that the second future waited for the rerun and not just for the load it
    // joined.
    QCOMPARE(c.ownedShares().size(), std::size_t(1));
    waitResult(third);
    waitResult(first);
    // Two callers during one load record one rerun between them.
    QCOMPARE(rig.requestsTo("GET", "/api/shares").size(), 2);
    QVERIFY(!c.sharesLoading());
}

void TestControllerShares::failedLoadKeepsTheLists() {
    SharingRig rig;
    rig.activate();
    auto &c = *rig.controller;
    // The lists start with one share, so a failure that cleared them would show as size 0. The
    // cases below run one after another on this same controller, and the share must survive all of
    // them.
    rig.server.enqueueFor("GET", "/api/shares",
                          ok(sharesReply(Json::array({shareJson("s1", "u1", "bea@example.com", "group", "g1")}))));
    waitResult(c.loadShares());

    struct Case {
        // A plain C string, because QVERIFY2 takes its description in that form.
        const char *name;
        FakeResponse response;
        QString error;
    };
    // Expected when the request succeeds but the body cannot be used, since such a reply brings no
    // message of its own. A refusal shows the server's text instead.
    const QString fallback = QStringLiteral("Couldn't load shared items.");
    std::vector<Case> cases{
        {"server refusal", failure(500, QStringLiteral("Boom")), QStringLiteral("Boom")},
        {"not an object", ok(Json::array()), fallback},
        {"owned not a list", ok(Json{{"owned", "x"}, {"received", Json::array()}}), fallback},
        {"share without id", ok(sharesReply(Json::array({Json{{"ownerId", "u1"}}}))), fallback},
    };
    for (const Case &k : cases) {
        rig.server.enqueueFor("GET", "/api/shares", k.response);
        waitResult(c.loadShares());
        // QVERIFY2 names the case that failed, which a bare comparison inside the loop would not.
        QVERIFY2(c.sharesError() == k.error, k.name);
        QVERIFY2(c.ownedShares().size() == 1, k.name);
        // A failure has to end the loading state too, or the screens would go on showing a load
        // that is over.
        QVERIFY2(!c.sharesLoading(), k.name);
    }
    // A good load clears the message.
    rig.server.enqueueFor("GET", "/api/shares", ok(sharesReply(Json::array())));
    // This reply is empty on purpose: the owned list goes from one share to none, which tells a
    // real replacement from a list that was merely kept.
    waitResult(c.loadShares());
    QVERIFY(!c.sharesError());
    QVERIFY(c.ownedShares().empty());
}

void TestControllerShares::permissionGrants() {
    SharingRig rig;
    rig.activate();
    auto &c = *rig.controller;
    rig.server.enqueueFor("GET", "/api/shares",
                          ok(sharesReply(Json::array(), Json::array({shareJson("s2", "u2", "ana@example.com", "group", "g9")}))));
    // The grants are read from the same address as the share lists. The call takes the epoch of
    // the session it is made for, and the test passes the current one each time.
    waitResult(c._loadPermissionGrants(c.sessionEpoch()));
    QCOMPARE(c.receivedGrants().size(), std::size_t(1));

    // Any failure but 401 keeps the grants; 401 goes to the caller, which ends the session.
    rig.server.enqueueFor("GET", "/api/shares", failure(500, QStringLiteral("Boom")));
    waitResult(c._loadPermissionGrants(c.sessionEpoch()));
    QCOMPARE(c.receivedGrants().size(), std::size_t(1));
    rig.server.enqueueFor("GET", "/api/shares", failure(401, QStringLiteral("Sign in.")));
    // The call stands outside the macro because it must not throw itself. The exception comes out
    // when the result is waited for.
    auto expired = c._loadPermissionGrants(c.sessionEpoch());
    QVERIFY_THROWS_EXCEPTION(ZidurezException, waitResult(expired));
    QCOMPARE(c.receivedGrants().size(), std::size_t(1));

    // A reply without a received list means no grants.
    rig.server.enqueueFor("GET", "/api/shares", ok(Json{{"owned", Json::array()}}));
    // This is a successful reply, so it replaces the one grant with none, where the 500 and the
    // 401 above left it in place.
    waitResult(c._loadPermissionGrants(c.sessionEpoch()));
    QVERIFY(c.receivedGrants().empty());
}

// Each row spoils one argument and leaves the other three valid, so a refusal can be traced to
// that argument.
void TestControllerShares::createValidation_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("role");
    QTest::newRow("no at sign") << "bea.example.com" << "group" << "g1" << "viewer";
    // Three spaces are an empty address once trimmed.
    QTest::newRow("blank address") << "   " << "group" << "g1" << "viewer";
    QTest::newRow("unknown type") << "bea@example.com" << "folder" << "g1" << "viewer";
    QTest::newRow("empty resource") << "bea@example.com" << "group" << "" << "viewer";
    // A role the application knows but that cannot be granted through a share; updateShare refuses
    // it as well.
    QTest::newRow("owner role") << "bea@example.com" << "group" << "g1" << "owner";
    QTest::newRow("unknown role") << "bea@example.com" << "task" << "t1" << "boss";
}

void TestControllerShares::createValidation() {
    QFETCH(QString, email);
    QFETCH(QString, type);
    QFETCH(QString, resource);
    QFETCH(QString, role);
    SharingRig rig;
    rig.activate();
    auto &c = *rig.controller;
    QVERIFY(!waitResult(c.createShare(email, type, resource, role)));
    QCOMPARE(c.errorMessage(), kSharesDenied);
    // No reply is queued in this test, and the count of 0 shows that the arguments are checked
    // before anything is sent.
    QCOMPARE(rig.server.requestCount(), 0);
}

void TestControllerShares::createSendsTrimmedAddressAndListsAreCurrent() {
    SharingRig rig;
    rig.activate();
    auto &c = *rig.controller;
    const Json created = shareJson("s9", "u1", "Bea@Example.com", "group", "g1", "pending", "editor");
    rig.server.enqueueFor("POST", "/api/shares", ok(created));
    // The refresh's own share load reads the server first and slowly, before the new share shows.
    FakeResponse stale = ok(sharesReply(Json::array()));
    // The delay holds the refresh's load open, so createShare has to wait for a later one. The
    // first GET answers with no shares and the second with s9; settling for the first would leave
    // the list at size 0.
    stale.headDelayMs = 200;
    rig.server.enqueueFor("GET", "/api/shares", stale);
    rig.server.enqueueFor("GET", "/api/shares", ok(sharesReply(Json::array({created}))));

    // The last two arguments are optional. The absent one must not appear in the request, while
    // the true is sent as editOwnTasksOnly.
    QVERIFY(waitResult(c.createShare(QStringLiteral("  Bea@Example.com "), QStringLiteral("group"),
                                     QStringLiteral("g1"), QStringLiteral("editor"), std::nullopt, true)));
    QCOMPARE(c.ownedShares().size(), std::size_t(1));
    QCOMPARE(c.ownedShares().items().front().id(), QStringLiteral("s9"));
    QCOMPARE(c.refreshes, 1);
    const auto posts = rig.requestsTo("POST", "/api/shares");
    QCOMPARE(posts.size(), 1);
    // The whole body is compared, so an extra member would fail too. The blanks around the address
    // are gone, but its capitals are sent as typed.
    QCOMPARE(bodyOf(posts.front()),
             (Json{{"granteeEmail", "Bea@Example.com"}, {"resourceType", "group"}, {"resourceId", "g1"},
                   {"role", "editor"}, {"editOwnTasksOnly", true}}));
}

void TestControllerShares::updateAndRevoke() {
    SharingRig rig;
    rig.activate();
    auto &c = *rig.controller;
    const Json owned = shareJson("s1", "u1", "bea@example.com", "group", "g1");
    rig.server.enqueueFor("GET", "/api/shares", ok(sharesReply(Json::array({owned}))));
    waitResult(c.loadShares());
    // Drops the GET of the load above, so that the count of 0 further down speaks for the refused
    // calls alone.
    rig.server.clearRequests();
    const ShareInvitation share = shareOf(owned);

    // Nothing to change, a role that cannot be granted, or a share that is not the user's: refused.
    QVERIFY(!waitResult(c.updateShare(share)));
    QVERIFY(!waitResult(c.updateShare(share, QStringLiteral("owner"))));
    // Share x names the same owner u1 as the loaded s1 and is still refused. What counts is being
    // among the loaded owned shares, not the owner id in the argument.
    QVERIFY(!waitResult(c.updateShare(shareOf(shareJson("x", "u1", "a@b.c", "task", "t1")), QStringLiteral("editor"))));
    QVERIFY(!waitResult(c.revokeShare(shareOf(shareJson("x", "u1", "a@b.c", "task", "t1")))));
    // This is the message of the last refusal; the three before it are checked by their result
    // only.
    QCOMPARE(c.errorMessage(), kSharesDenied);
    QCOMPARE(rig.server.requestCount(), 0);

    // Only the given member is sent.
    Json changed = owned;
    changed["editOwnTasksOnly"] = false;
    rig.server.enqueueFor("PUT", "/api/shares/s1", ok(changed));
    rig.server.enqueueFor("GET", "/api/shares", ok(sharesReply(Json::array({owned}))));
    // A false is a given value and differs from an absent one: it has to be sent, while the two
    // members left as nullopt stay out of the body. With all three absent, as in the first call
    // above, there is nothing to send.
    const bool updated = waitResult(c.updateShare(share, std::nullopt, std::nullopt, false));
    // The controller's message is printed if the update fails, with a dash when there is none.
    QVERIFY2(updated, qPrintable(c.errorMessage().value_or(QStringLiteral("-"))));
    const auto puts = rig.requestsTo("PUT", "/api/shares/s1");
    QCOMPARE(puts.size(), 1);
    QCOMPARE(bodyOf(puts.front()), (Json{{"editOwnTasksOnly", false}}));

    rig.server.enqueueFor("DELETE", "/api/shares/s1", ok(Json{{"revoked", true}}));
    rig.server.enqueueFor("GET", "/api/shares", ok(sharesReply(Json::array())));
    QVERIFY(waitResult(c.revokeShare(share)));
    QVERIFY(c.ownedShares().empty());
    QCOMPARE(rig.requestsTo("DELETE", "/api/shares/s1").size(), 1);

    // A refusal of the server goes through the write failure: its message, false.
    rig.server.enqueueFor("GET", "/api/shares", ok(sharesReply(Json::array({owned}))));
    // The revoke above emptied the list. Without this reload the next revoke would be refused
    // locally with kSharesDenied and would never reach the server's 422.
    waitResult(c.loadShares());
    rig.server.enqueueFor("DELETE", "/api/shares/s1", failure(422, QStringLiteral("Not allowed here")));
    QVERIFY(!waitResult(c.revokeShare(share)));
    QCOMPARE(c.errorMessage(), QStringLiteral("Not allowed here"));
}

void TestControllerShares::writesRefusedWhileNotReady() {
    SharingRig rig;
    rig.activate();
    auto &c = *rig.controller;
    const QString wait = QStringLiteral("Wait for or review the pending actions.");
    // One state is raised per round and the other two are lowered: offline in round 0, refreshing
    // in round 1, a guarded action in round 2. Each must be enough on its own. The arguments are
    // valid, so the refusal cannot come from validation.
    for (int which = 0; which < 3; ++which) {
        c.m_sync.offline = which == 0;
        c.m_sync.refreshing = which == 1;
        c.m_sync.guardedActionRunning = which == 2;
        // Every round expects the same text, so a message left from the round before would let a
        // silent refusal pass.
        c.m_session.errorMessage.reset();
        QVERIFY(!waitResult(c.createShare(QStringLiteral("bea@example.com"), QStringLiteral("task"),
                                          QStringLiteral("t1"), QStringLiteral("viewer"))));
        QCOMPARE(c.errorMessage(), wait);
    }
    QCOMPARE(rig.server.requestCount(), 0);
}

void TestControllerShares::respondChecksTheInvitation() {
    SharingRig rig;
    rig.activate();
    auto &c = *rig.controller;
    // Of the three invitations only this one can be answered. The next differs in its address and
    // the third in its status, so each failing check has its own example.
    const Json mine = shareJson("s1", "u2", "ANA@Example.COM", "group", "g1", "pending");
    const Json other = shareJson("s2", "u2", "someone@example.com", "group", "g2", "pending");
    const Json answered = shareJson("s3", "u2", "ana@example.com", "group", "g3", "active");
    rig.server.enqueueFor("GET", "/api/shares", ok(sharesReply(Json::array(), Json::array({mine, other, answered}))));
    waitResult(c.loadShares());
    rig.server.clearRequests();

    // The address is compared without regard to case; another address, an answered invitation or
    // one that is not among the received shares cannot be answered.
    QVERIFY(c.canRespondToShare(shareOf(mine)));
    QVERIFY(!c.canRespondToShare(shareOf(other)));
    QVERIFY(!c.canRespondToShare(shareOf(answered)));
    // Right address and still pending, but s4 was never loaded, and that alone rules it out.
    QVERIFY(!c.canRespondToShare(shareOf(shareJson("s4", "u2", "ana@example.com", "group", "g4", "pending"))));
    // respondToShare repeats the check itself, so a caller that skipped canRespondToShare still
    // sends nothing.
    QVERIFY(!waitResult(c.respondToShare(shareOf(other), true)));
    QCOMPARE(rig.server.requestCount(), 0);

    // The answer holds just an id and a status, not a whole share, and that is enough for success.
    rig.server.enqueueFor("POST", "/api/shares/s1/respond", ok(Json{{"id", "s1"}, {"status", "declined"}}));
    rig.server.enqueueFor("GET", "/api/shares", ok(sharesReply(Json::array(), Json::array({other, answered}))));
    QVERIFY(waitResult(c.respondToShare(shareOf(mine), false)));
    const auto posts = rig.requestsTo("POST", "/api/shares/s1/respond");
    QCOMPARE(posts.size(), 1);
    QCOMPARE(bodyOf(posts.front()), (Json{{"decision", "decline"}}));
    // Three invitations were loaded and two remain, as in the reload queued behind the response.
    QCOMPARE(c.receivedShares().size(), std::size_t(2));
}

void TestControllerShares::contactSuggestions() {
    SharingRig rig;
    rig.activate();
    auto &c = *rig.controller;
    // A blank text gives an empty list without asking the server.
    QVERIFY(waitResult(c.contactSuggestions(QStringLiteral("   "))).empty());
    QCOMPARE(rig.server.requestCount(), 0);

    rig.server.enqueueFor("GET", "/api/contacts/suggestions",
                          ok(Json::array({Json{{"name", "Bea"}, {"email", "bea@example.com"}}})));
    const auto found = waitResult(c.contactSuggestions(QStringLiteral("  be ")));
    QCOMPARE(found.size(), std::size_t(1));
    // The caller passes only the text. It is trimmed from "  be " to "be", and the controller adds
    // the limit.
    QCOMPARE(rig.server.requests().back().query(), QByteArray("q=be&limit=8"));

    // A failed lookup is an empty list, never an error for the field.
    rig.server.enqueueFor("GET", "/api/contacts/suggestions", failure(500, QStringLiteral("Boom")));
    QVERIFY(waitResult(c.contactSuggestions(QStringLiteral("be"))).empty());
    QVERIFY(!c.errorMessage());
}

void TestControllerShares::advancedPermissions() {
    SharingRig rig;
    rig.activate();
    auto &c = *rig.controller;
    // The groups are put straight into the controller's state. The user owns g1, while g2 belongs
    // to u2 and serves for the owner check below.
    c.m_data.groups = std::vector<TaskGroup>{groupRow("g1"), groupRow("g2", "u2")};
    // Seeded so that its removal after the switch can be seen.
    c.m_access.groupConfigurations.insert(QStringLiteral("g1"), Json{{"revision", 1}});

    // Unknown groups are not asked for; the state read carries the simple-sharing preview.
    QVERIFY(!waitResult(c.loadAdvancedPermissions(QStringLiteral("nope"))));
    rig.server.enqueueFor("GET", "/api/groups/g1/advanced-permissions",
                          ok(Json{{"enabled", true}, {"isOwner", true},
                                  {"simple", {{"members", Json::array({Json{{"key", "m1"}, {"email", "bea@example.com"}}})}}}}));
    const auto state = waitResult(c.loadAdvancedPermissions(QStringLiteral("g1")));
    QVERIFY(state);
    // The reply carries no group id, so the state has to take it from the argument of the call.
    QCOMPARE(state->groupId(), QStringLiteral("g1"));
    QVERIFY(state->enabled());
    QCOMPARE(state->simpleMembers()->size(), std::size_t(1));
    QCOMPARE(rig.server.requests().back().query(), QByteArray("preview=simple"));
    QVERIFY(c.advancedPermissions().contains(QStringLiteral("g1")));

    rig.server.enqueueFor("GET", "/api/groups/g1/advanced-permissions", failure(500, QStringLiteral("Boom")));
    QVERIFY(!waitResult(c.loadAdvancedPermissions(QStringLiteral("g1"))));
    // This failure goes to the general message, whereas a failed loadShares reports through
    // sharesError.
    QCOMPARE(c.errorMessage(), QStringLiteral("Boom"));

    // Only the owner may switch; switching drops the cached configuration and refreshes.
    rig.server.clearRequests();
    // Unlike "nope" above, g2 is a known group; it is refused because the user does not own it.
    QVERIFY(!waitResult(c.enableAdvancedPermissions(QStringLiteral("g2"))));
    QCOMPARE(rig.server.requestCount(), 0);
    rig.server.enqueueFor("POST", "/api/groups/g1/advanced-permissions", ok(Json{{"enabled", true}}));
    // The refresh after the switch loads the shares again and needs this reply.
    rig.server.enqueueFor("GET", "/api/shares", ok(sharesReply(Json::array())));
    QVERIFY(waitResult(c.enableAdvancedPermissions(QStringLiteral("g1"))));
    QCOMPARE(bodyOf(rig.requestsTo("POST", "/api/groups/g1/advanced-permissions").front()), (Json{{"action", "enable"}}));
    QVERIFY(!c.groupConfigurations().contains(QStringLiteral("g1")));
    QCOMPARE(c.refreshes, 1);
}

void TestControllerShares::simpleSharingOutcomes() {
    SharingRig rig;
    rig.activate();
    auto &c = *rig.controller;
    c.m_data.groups = std::vector<TaskGroup>{groupRow("g1")};
    // The second decision carries a role although the member is not kept. The body below leaves
    // that role out and sends it only for m1, who stays.
    const std::vector<SimpleShareDecision> decisions{{QStringLiteral("m1"), true, QStringLiteral("editor")},
                                                     {QStringLiteral("m2"), false, QStringLiteral("viewer")}};

    rig.server.enqueueFor("POST", "/api/groups/g1/advanced-permissions", ok(Json{{"enabled", false}}));
    rig.server.enqueueFor("GET", "/api/shares", ok(sharesReply(Json::array())));
    QCOMPARE(waitResult(c.applySimpleSharing(QStringLiteral("g1"), decisions)), SimpleSharingOutcome::applied);
    QCOMPARE(bodyOf(rig.requestsTo("POST", "/api/groups/g1/advanced-permissions").front()),
             (Json{{"action", "simple"},
                   {"confirm", true},
                   {"decisions", Json::array({Json{{"key", "m1"}, {"keep", true}, {"role", "editor"}},
                                              Json{{"key", "m2"}, {"keep", false}}})}}));

    // The members changed meanwhile: stale, and no message for the dialog to show.
    c.m_session.errorMessage = QStringLiteral("earlier");
    rig.server.enqueueFor("POST", "/api/groups/g1/advanced-permissions",
                          FakeResponse::json(409, jsonBytes(Json{{"success", false},
                                                                 {"error", "Members changed"},
                                                                 {"code", "ADVANCED_SIMPLE_STALE"}})));
    QCOMPARE(waitResult(c.applySimpleSharing(QStringLiteral("g1"), decisions)), SimpleSharingOutcome::stale);
    QCOMPARE(c.errorMessage(), QStringLiteral("earlier"));

    rig.server.enqueueFor("POST", "/api/groups/g1/advanced-permissions", failure(422, QStringLiteral("Bad decisions")));
    // A refusal without the stale code counts as a plain failure, and here the server's text does
    // replace the earlier message.
    QCOMPARE(waitResult(c.applySimpleSharing(QStringLiteral("g1"), decisions)), SimpleSharingOutcome::failed);
    QCOMPARE(c.errorMessage(), QStringLiteral("Bad decisions"));

    // Not the owner: refused before any request.
    rig.server.clearRequests();
    // Replacing the group with one owned by u2 takes the ownership away while the decisions stay
    // the same. The outcome equals that of a server refusal, so only the request count tells the
    // two apart.
    c.m_data.groups = std::vector<TaskGroup>{groupRow("g1", "u2")};
    QCOMPARE(waitResult(c.applySimpleSharing(QStringLiteral("g1"), decisions)), SimpleSharingOutcome::failed);
    QCOMPARE(rig.server.requestCount(), 0);
}

void TestControllerShares::demoShares() {
    SharingDemoRig rig;
    auto &c = *rig.controller;
    waitResult(c.loadShares());
    // The test measures growth from this count, so it does not depend on how many shares the demo
    // workspace starts with.
    const std::size_t owned = c.ownedShares().size();
    QVERIFY(!c.sharesError());

    // The demo keeps the address in lower case; the write shows in the lists when it answers.
    QVERIFY(waitResult(c.createShare(QStringLiteral(" New@Example.com "), QStringLiteral("document"),
                                     QStringLiteral("doc-1"), QStringLiteral("viewer"))));
    // No load is called between the write and this check, so the write itself must have updated
    // the list.
    QCOMPARE(c.ownedShares().size(), owned + 1);
    // The new share is expected at the end of the list. On the server road the address keeps its
    // capitals, as the create test above shows.
    QCOMPARE(c.ownedShares().items().back().granteeEmail(), QStringLiteral("new@example.com"));
}

// Runs the tests under a QCoreApplication, so no display is needed. The class is declared in a
// source file, which is why the moc output has to be included below it.
QTEST_GUILESS_MAIN(TestControllerShares)
#include "tst_controller_shares.moc"
