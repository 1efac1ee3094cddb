// Demo sharing (invitations, owned shares, advanced permissions) and note threads (replies,
// placeholders, read marks and unread counts).
#include "demo_support.h"


using namespace zidurez;
using namespace zidurez::test;

namespace {

// Renders each share as one line: id, status, role, e-mail, then the grantee's user id or "-"
// while there is none, then the limits that are set. A whole list can thus be compared at once,
// order included.
QStringList shareLines(const std::vector<ShareInvitation> &shares) {
    QStringList out;
    for (const ShareInvitation &s : shares)
        out << s.id() + ' ' + s.status() + ' ' + s.role() + ' ' + s.granteeEmail() + ' ' +
                   s.granteeUserId().value_or("-") + (s.viewOwnTasksOnly() ? " view-own" : "") +
                   (s.editOwnTasksOnly() ? " edit-own" : "");
    return out;
}

// Runs the request to its end and gives an empty string when it succeeds, or the status and
// message of the refusal, such as "404 Share not found". One error column in a table can so hold
// both results.
QString shareOutcome(FixtureZidurezRepository &repo, const QString &method, const QString &path, const Json &body) {
    return outcomeOf([&] { DemoRig::run(repo.mutateShare(method, path, body)); });
}

// The two received shares present after sign-in. Rows where a request is refused expect both of
// them unchanged.
const QString kShare1 = "share-1 active editor bruno@example.com demo-user";
const QString kShare2 = "share-2 pending viewer bruno@example.com -";

} // namespace

class TestDemoSharingNotes : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and before each row of a table, so share and note numbers start afresh
    // and no row sees the changes of another.
    void init() {
        m_rig = std::make_unique<DemoRig>();
        m_rig->signIn();
    }
    void cleanup() { m_rig.reset(); }

    void respondToInvitations_data();
    void respondToInvitations();
    void ownedShares_data();
    void ownedShares();
    void advancedPermissionsSequence();

    void summaryAfterFirstSignIn();
    void rootNoteMarksItsResourceRead();
    void replyToReplyJoinsTheRoot();
    void deletingRootThenReply();
    void editRules();
    void readMarksAndUnreadReplies();

private:
    std::unique_ptr<DemoRig> m_rig;
};

void TestDemoSharingNotes::respondToInvitations_data() {
    QTest::addColumn<QString>("shareId");
    QTest::addColumn<QString>("decision");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("received");
    QTest::addColumn<bool>("groupAdded");
    // Accepting fills in the grantee's user id and adds the shared group; declining changes the
    // status alone and leaves the id as "-".
    QTest::newRow("accept") << "share-2" << "accept" << ""
                            << QStringList{kShare1, "share-2 active viewer bruno@example.com demo-user"} << true;
    QTest::newRow("decline") << "share-2" << "decline" << ""
                             << QStringList{kShare1, "share-2 declined viewer bruno@example.com -"} << false;
    QTest::newRow("already active") << "share-1" << "accept" << "409 The invitation is no longer pending"
                                    << QStringList{kShare1, kShare2} << false;
    // An unknown id gets the same 409 as an answered invitation, not a 404.
    QTest::newRow("missing") << "share-9" << "accept" << "409 The invitation is no longer pending"
                             << QStringList{kShare1, kShare2} << false;
}

void TestDemoSharingNotes::respondToInvitations() {
    QFETCH(QString, shareId);
    QFETCH(QString, decision);
    QFETCH(QString, error);
    QFETCH(QStringList, received);
    QFETCH(bool, groupAdded);
    auto &repo = *m_rig->repo;
    const QString path = "/api/shares/" + shareId + "/respond";
    QCOMPARE(shareOutcome(repo, "POST", path, Json{{"decision", decision}}), error);
    QCOMPARE(shareLines(repo.fixtureReceivedShares()), received);
    const std::vector<TaskGroup> groups = m_rig->workspace().groups();
    QCOMPARE(groups.size(), size_t(groupAdded ? 4 : 3));
    if (groupAdded) {
        const TaskGroup &added = groups.back();
        QCOMPARE(added.id(), QStringLiteral("group-shared-2"));
        QCOMPARE(added.columnIndex(), std::optional<qint64>(0));
        QCOMPARE(added.positionInColumn(), std::optional<qint64>(1));
        QVERIFY(added.sharedWithMe());
        QCOMPARE(added.userId(), QStringLiteral("demo-mateo"));
    }
    // An answered invitation cannot be answered again.
    if (error.isEmpty())
        QCOMPARE(shareOutcome(repo, "POST", path, Json{{"decision", "accept"}}),
                 QString("409 The invitation is no longer pending"));
}

void TestDemoSharingNotes::ownedShares_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Json>("body");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("owned");
    // The share as ownedShares() creates it before it sends the row's request; a refused request
    // has to leave it like this.
    const QString base = "share-3 pending editor ana@example.com - view-own edit-own";
    // A PUT changes only the keys it names: role goes to viewer and both limits stay.
    QTest::newRow("role changed, limits kept") << "PUT" << "/api/shares/share-3" << Json{{"role", "viewer"}} << ""
                                               << QStringList{"share-3 pending viewer ana@example.com - view-own edit-own"};
    // A null role counts as not given, so editor stays while view-own is lifted and edit-own kept.
    QTest::newRow("limit lifted") << "PUT" << "/api/shares/share-3" << Json{{"viewOwnTasksOnly", false}, {"role", nullptr}}
                                  << "" << QStringList{"share-3 pending editor ana@example.com - edit-own"};
    // Revoking removes the share from the list instead of giving it another status.
    QTest::newRow("revoked") << "DELETE" << "/api/shares/share-3" << Json::object() << "" << QStringList{};
    // share-1 exists, but as a received share; only owned shares can be revoked here, so the
    // answer is 404.
    QTest::newRow("revoking a received share") << "DELETE" << "/api/shares/share-1" << Json::object()
                                               << "404 Share not found" << QStringList{base};
    QTest::newRow("changing an unknown share") << "PUT" << "/api/shares/share-9" << Json{{"role", "viewer"}}
                                               << "404 Share not found" << QStringList{base};
}

void TestDemoSharingNotes::ownedShares() {
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(Json, body);
    QFETCH(QString, error);
    QFETCH(QStringList, owned);
    auto &repo = *m_rig->repo;
    QCOMPARE(shareOutcome(repo, "POST", "/api/shares",
                          Json{{"granteeEmail", "  Ana@Example.COM "}, {"resourceType", "group"},
                               {"resourceId", "group-1"}, {"role", "editor"}, {"viewOwnTasksOnly", true},
                               {"editOwnTasksOnly", true}}),
             QString());
    QCOMPARE(shareOutcome(repo, method, path, body), error);
    QCOMPARE(shareLines(repo.fixtureOwnedShares()), owned);
    // The next share takes the next number; without a role it is a viewer share.
    QCOMPARE(shareOutcome(repo, "POST", "/api/shares",
                          Json{{"granteeEmail", "b@example.com"}, {"resourceType", "task"}, {"resourceId", "task-1"}}),
             QString());
    // It is share-4 in each row, also where share-3 was revoked, so a freed number is not used
    // again.
    QCOMPARE(shareLines(repo.fixtureOwnedShares()).last(), QString("share-4 pending viewer b@example.com -"));
}

void TestDemoSharingNotes::advancedPermissionsSequence() {
    auto &repo = *m_rig->repo;
    const auto refusal = [&](const QString &groupId, const Json &body) {
        return outcomeOf([&] { repo.mutateAdvancedPermissions(groupId, body); });
    };
    // While the mode is off, passing true for the preview adds nothing to the answer. The text is
    // compared exactly, so key order counts too.
    QCOMPARE(jsonText(repo.fixtureAdvancedPermissions("group-1", true)),
             R"({"groupId":"group-1","enabled":false,"frozen":false,"editable":true,"isOwner":true,"canEnable":true})");
    QCOMPARE(jsonText(repo.fixtureAdvancedPermissions("group-shared-1")),
             R"({"groupId":"group-shared-1","enabled":false,"frozen":false,"editable":false,"isOwner":false,"canEnable":false})");
    DEMO_REFUSED(repo.fixtureAdvancedPermissions("ghost"), 404, "The request couldn't be completed.");
    // A group owned by someone else can be read but not enabled, which gives 403, where an unknown
    // group gives 404.
    QCOMPARE(refusal("group-shared-1", Json{{"action", "enable"}}), QString("403 The request couldn't be completed."));

    const Json enabled = repo.mutateAdvancedPermissions("group-1", Json{{"action", "enable"}});
    DEMO_JSON(enabled["enabled"], true);
    DEMO_JSON(enabled["canEnable"], false);
    // Enabling twice is not an error: the second call gives the same answer as the first.
    DEMO_JSON(repo.mutateAdvancedPermissions("group-1", Json{{"action", "enable"}}), enabled);
    QCOMPARE(m_rig->workspace().groups()[0].advancedPermissions(), std::optional<bool>(true));

    const Json preview = repo.fixtureAdvancedPermissions("group-1", true);
    QStringList keys;
    // A key is "member:" with a user id, or "pending:" with an e-mail address for a pending
    // invitation. The same keys are sent back below as decisions.
    for (const Json &member : preview["simple"]["members"])
        keys << jsonString(member["key"]);
    QCOMPARE(keys, (QStringList{"member:demo-rocio", "member:demo-mateo", "pending:pendiente@example.com"}));
    QVERIFY(!repo.fixtureAdvancedPermissions("group-1", false).contains("simple"));

    Json decisions = Json::array();
    for (const QString &key : keys)
        decisions.push_back(Json{{"key", key}, {"keep", true}});
    // Leaves out the pending entry, so 2 of the 3 listed members are covered. Decisions have to
    // match the current list, or the switch is refused as stale.
    Json two = decisions;
    two.erase(2);
    QCOMPARE(refusal("group-1", Json{{"action", "simple"}, {"confirm", true}, {"decisions", two}}),
             QString("409 The request couldn't be completed. ADVANCED_SIMPLE_STALE"));
    // The decisions are complete this time; what is absent is confirm, and that alone gives 400.
    QCOMPARE(refusal("group-1", Json{{"action", "simple"}, {"decisions", decisions}}),
             QString("400 The request couldn't be completed."));
    QCOMPARE(refusal("group-1", Json{{"action", "freeze"}}), QString("400 The request couldn't be completed."));
    // None of the refused calls may have switched the mode off on the way.
    QCOMPARE(m_rig->workspace().groups()[0].advancedPermissions(), std::optional<bool>(true));

    const Json simple =
        repo.mutateAdvancedPermissions("group-1", Json{{"action", "simple"}, {"confirm", true}, {"decisions", decisions}});
    DEMO_JSON(simple["enabled"], false);
    QCOMPARE(m_rig->workspace().groups()[0].advancedPermissions(), std::optional<bool>(false));
}

void TestDemoSharingNotes::summaryAfterFirstSignIn() {
    // The first argument is the viewer: unread counts depend on who looks, as a viewer's own notes
    // do not count as unread.
    const Json summary = m_rig->repo->fixtureNoteSummary("demo-user", false);
    DEMO_GOLDEN("fixtures/demo_note_summary.json", QByteArray::fromStdString(jsonText(summary)));
    // Only the note Rocio left on her group is unread; the Flow notes are the user's own.
    DEMO_JSON(summary["resources"]["group:group-shared-1"]["unread"], 1);
    DEMO_JSON(summary["resources"]["task:task-2"]["unread"], 0);
}

void TestDemoSharingNotes::rootNoteMarksItsResourceRead() {
    auto &repo = *m_rig->repo;
    // The seeded notes do not use up numbers, so the first added note is number 1. Its time and
    // author come from the rig's clock and the signed-in user.
    const WorkflowNote note = repo.addFixtureNote("task", "task-1", "Hola", QStringLiteral("<p>Hola</p>"), {});
    QCOMPARE(note.id(), QStringLiteral("demo-note-1"));
    QCOMPARE(note.createdAt(), std::optional<QString>(kNow));
    QCOMPARE(note.authorName(), std::optional<QString>("Bruno"));
    // Writing a note also moves the read mark of its resource to the note's time, so unread is 0
    // even with the agent flag set.
    const Json entry = repo.fixtureNoteSummary("demo-user", true)["resources"]["task:task-1"];
    DEMO_JSON(entry["total"], 1);
    DEMO_JSON(entry["unread"], 0);
    DEMO_JSON(entry["lastReadAt"], kNow);
    DEMO_JSON(entry["latest"]["id"], "demo-note-1");
    QVERIFY(!entry["latest"].contains("contentHtml"));
}

void TestDemoSharingNotes::replyToReplyJoinsTheRoot() {
    auto &repo = *m_rig->repo;
    const WorkflowNote first = repo.addFixtureNote("group", "group-shared-1", "Sí", {}, "demo-note-shared-1");
    QCOMPARE(first.parentNoteId(), std::optional<QString>("demo-note-shared-1"));
    // Threads are one level deep. A reply to first, itself a reply, is attached to the root, so
    // the parent's author is demo-rocio, who wrote the root, and not the user who wrote first.
    const WorkflowNote second = repo.addFixtureNote("group", "group-shared-1", "Y yo", {}, first.id());
    QCOMPARE(second.parentNoteId(), std::optional<QString>("demo-note-shared-1"));
    QCOMPARE(second.parentAuthorUserId(), std::optional<QString>("demo-rocio"));
    DEMO_REFUSED(repo.addFixtureNote("group", "group-shared-1", "x", {}, "ghost"), 404, "The note no longer exists.");
    // A refused reply uses no number.
    QCOMPARE(repo.addFixtureNote("task", "task-1", "z", {}, {}).id(), QStringLiteral("demo-note-3"));
}

void TestDemoSharingNotes::deletingRootThenReply() {
    auto &repo = *m_rig->repo;
    const WorkflowNote root = repo.addFixtureNote("task", "task-3", "Raíz", {}, {});
    const WorkflowNote reply = repo.addFixtureNote("task", "task-3", "Respuesta", {}, root.id());
    // Moves the time on so that deletedAt, 09:00:30, can be told from the creation time of
    // 09:00:00.
    m_rig->clock.advance(std::chrono::seconds(30));
    repo.deleteFixtureNote(root.id());
    std::vector<WorkflowNote> notes = repo.fixtureNotes("task", "task-3");
    // The root still has a reply, so it stays in the list as an empty placeholder with deletedAt
    // set; otherwise the reply would point to nothing.
    QCOMPARE(idsOf(notes), (QStringList{root.id(), reply.id()}));
    QCOMPARE(notes[0].content(), QString());
    QCOMPARE(notes[0].deletedAt(), std::optional<QString>("2026-11-10T09:00:30.000Z"));
    DEMO_REFUSED(repo.addFixtureNote("task", "task-3", "x", {}, root.id()), 404, "The note no longer exists.");

    // With its last reply gone the placeholder goes too, and the task drops out of the summary
    // instead of showing a total of 0.
    repo.deleteFixtureNote(reply.id());
    QCOMPARE(idsOf(repo.fixtureNotes("task", "task-3")), QStringList{});
    QVERIFY(!repo.fixtureNoteSummary("demo-user", false)["resources"].contains("task:task-3"));
    // Deleting an unknown note does nothing and throws nothing, unlike replying to one or editing
    // one.
    repo.deleteFixtureNote("ghost");

    // Deleting a reply leaves a live root untouched.
    const WorkflowNote live = repo.addFixtureNote("task", "task-3", "Otra", {}, {});
    const WorkflowNote answer = repo.addFixtureNote("task", "task-3", "R", {}, live.id());
    repo.deleteFixtureNote(answer.id());
    notes = repo.fixtureNotes("task", "task-3");
    QCOMPARE(idsOf(notes), QStringList{live.id()});
    QCOMPARE(notes[0].content(), QStringLiteral("Otra"));
}

void TestDemoSharingNotes::editRules() {
    auto &repo = *m_rig->repo;
    // The note exists but Rocio wrote it, so the answer is 403; an id that matches no note gives
    // 404.
    DEMO_REFUSED(repo.updateFixtureNote("demo-note-shared-1", "x", {}), 403, "Only the note's author can edit it.");
    DEMO_REFUSED(repo.updateFixtureNote("ghost", "x", {}), 404, "The note no longer exists.");
    repo.addFixtureNote("task", "task-1", "Antes", QStringLiteral("<p>Antes</p>"), {});
    m_rig->clock.advance(std::chrono::minutes(2));
    // Passing no HTML clears the old HTML; keeping it would leave the former wording beside the
    // new text.
    const WorkflowNote edited = repo.updateFixtureNote("demo-note-1", "Después", {});
    QCOMPARE(edited.content(), QStringLiteral("Después"));
    QCOMPARE(edited.contentHtml(), std::nullopt);
    QCOMPARE(edited.editedAt(), std::optional<QString>("2026-11-10T09:02:00.000Z"));
    QCOMPARE(edited.updatedAt(), edited.editedAt());
    QCOMPARE(edited.createdAt(), std::optional<QString>(kNow));
    QCOMPARE(repo.fixtureNotes("task", "task-1")[0].content(), QStringLiteral("Después"));
}

void TestDemoSharingNotes::readMarksAndUnreadReplies() {
    auto &repo = *m_rig->repo;
    const WorkflowNote mine = repo.addFixtureNote("group", "group-1", "Mía", {}, {});
    const auto unread = [&](bool countAgents) {
        return repo.fixtureNoteSummary("demo-user", countAgents)["resources"]["group:group-shared-1"]["unread"];
    };
    DEMO_JSON(unread(false), 1);
    // This lies past the rig's clock, so the mark also covers notes added to the group later in
    // this test.
    const DateTime late = DateTime::utc(2027, 1, 1);
    repo.fixtureMarkNotesRead("group", "group-shared-1", late);
    DEMO_JSON(unread(false), 0);
    // An earlier time does not pull the mark back: it stays at 2027, otherwise read notes would
    // turn unread again.
    repo.fixtureMarkNotesRead("group", "group-shared-1", DateTime::utc(2026, 1, 1));
    DEMO_JSON(repo.fixtureNoteSummary("demo-user", false)["resources"]["group:group-shared-1"]["lastReadAt"],
              "2027-01-01T00:00:00.000Z");

    // Seen as Rocio, the user's notes on resources nobody has marked are new; the marked ones are not.
    const Json rocio = repo.fixtureNoteSummary("demo-rocio", false)["resources"];
    DEMO_JSON(rocio["task:task-2"]["unread"], 1);
    // fixtureMarkNotesRead takes no user, and one mark per resource serves both viewers. The
    // user's own note in group-1 marked that group, which is why Rocio sees 0 there.
    DEMO_JSON(rocio["group:group-1"]["unread"], 0);

    // Every note the demo writes is the user's own and marks its resource read, so a reply to the
    // user's note is never listed as unread, whatever the agent flag says.
    m_rig->clock.advance(std::chrono::minutes(1));
    repo.addFixtureNote("group", "group-1", "Respuesta", {}, mine.id());
    QCOMPARE(idsOf(repo.fixtureUnreadReplies("demo-user", true)), QStringList{});
    QCOMPARE(idsOf(repo.fixtureUnreadReplies("demo-user", false)), QStringList{});
    // Nor is the user's reply to Rocio's note new for her: it was written after the resource's mark
    // had moved to it.
    repo.addFixtureNote("group", "group-shared-1", "Para Rocio", {}, "demo-note-shared-1");
    QCOMPARE(idsOf(repo.fixtureUnreadReplies("demo-rocio", false)), QStringList{});
}

QTEST_GUILESS_MAIN(TestDemoSharingNotes)
#include "tst_demo_sharing_notes.moc"
