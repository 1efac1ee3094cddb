// Creating a task: the refusal order, the temporary task and its queued creation, what a failed
// recording and a sign-out leave behind, the demo road, and the create rights and assignee
// candidates they rest on.

#include "../task_write_rig.h"

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Drives createTaskNow and the rights and candidate queries on an OpenController, then checks the
// returned task, the public state and the internal maps behind it. Cases that need the queue call
// activate() on a StructRig, while the rights and candidate cases just sign in. The demo case uses
// TaskWriteDemoRig, whose gate and error fields decide when and how the repository ends a
// creation. Fixtures are written straight into m_data and m_access, so a case has to put its
// groups, grants and statuses in place before it calls the controller.
ShareInvitation createGrant(const QString &owner, const QString &type, const QString &resource, Json extra = Json::object()) {
    // The id comes from the resource, "shared" giving "g-shared", so two grants on one resource
    // share an id unless extra brings another.
    Json row = {{"id", ("g-" + resource).toStdString()}, {"ownerId", owner.toStdString()},
                {"resourceType", type.toStdString()}, {"resourceId", resource.toStdString()},
                {"status", "active"}, {"role", "editor"}, {"granteeEmail", "ana@example.com"}};
    // Extra fields go in last and replace defaults of the same name: {"role", "commenter"} turns
    // the editor grant into one that cannot create, and {"id", "g2"} keeps a second grant on the
    // same group apart.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        row[it.key()] = it.value();
    return ShareInvitation::fromJson(row);
}

// Owner and category are parameters because the catalog check turns on both: st-mine is refused in
// a group of u2, and also for a draft whose status is "completed".
CustomStatus createStatus(const QString &id, const QString &owner, const QString &category) {
    return CustomStatus::fromJson(Json{{"id", id.toStdString()}, {"userId", owner.toStdString()}, {"name", "S"},
                                       {"category", category.toStdString()}, {"isDefault", false}});
}

// The group id ties the sprint to its group. createRights relies on it to have s1 refused in
// "mine" although "mine" itself takes new tasks.
Sprint createSprintRow(const QString &id, const QString &groupId, const QString &owner) {
    return Sprint::fromJson(Json{{"id", id.toStdString()}, {"groupId", groupId.toStdString()},
                                 {"userId", owner.toStdString()}, {"name", "Sprint"}});
}

// Groups "mine" (u1), "theirs" (u2, nothing granted) and "shared" (u2, an editor grant limited to
// own tasks: creating allowed, assigning not), two custom statuses.
void prepareTargets(OpenController &c) {
    // The lists are replaced, not extended, so a case that needs other groups or grants sets them
    // after this call.
    c.m_data.groups = std::vector<TaskGroup>{taskGroupRow(QStringLiteral("mine")), taskGroupRow(QStringLiteral("theirs"), QStringLiteral("u2")),
                                             taskGroupRow(QStringLiteral("shared"), QStringLiteral("u2"))};
    c.m_access.receivedGrants =
        std::vector<ShareInvitation>{createGrant(QStringLiteral("u2"), QStringLiteral("group"), QStringLiteral("shared"),
                                           Json{{"editOwnTasksOnly", true}})};
    c.m_data.customStatuses = std::vector<CustomStatus>{createStatus(QStringLiteral("st-mine"), QStringLiteral("u1"), QStringLiteral("pending")),
                                                        createStatus(QStringLiteral("st-u2"), QStringLiteral("u2"), QStringLiteral("pending"))};
}

// std::nullopt means a task outside any group, a target that needs no grant. The fields not set
// here keep the defaults of TaskDraft.
TaskDraft draftIn(const std::optional<QString> &groupId, const QString &title = QStringLiteral("Plan")) {
    TaskDraft draft;
    draft.title = title;
    draft.groupId = groupId;
    return draft;
}

} // namespace

class TestControllerTaskCreate : public QObject {
    Q_OBJECT
private slots:
    // A row that breaks two rules shows by its message which check comes first: the assignee
    // refusal and the catalog refusal both win over a blank title.
    void refusalOrder_data() {
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<QString>("sprintId");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("customStatusId");
        QTest::addColumn<bool>("assign");
        QTest::addColumn<QString>("message");
        const QString noRight = QStringLiteral("Permission to create here hasn't been confirmed.");
        const QString catalog = QStringLiteral("The selected status isn't in the account's catalog or doesn't match the category.");
        QTest::newRow("group without a right") << "theirs" << "" << "Plan" << "pending" << "" << false << noRight;
        // The empty group becomes std::nullopt in the test body, leaving a sprint with no group to
        // check it against. The same draft without the sprint would be accepted.
        QTest::newRow("sprint without group") << "" << "s1" << "Plan" << "pending" << "" << false << noRight;
        // The grant on "shared" lets the draft past the create check, so it stops at the assignee;
        // its title of one space would fail later.
        QTest::newRow("assignee refusal before an empty title")
            << "shared" << "" << " " << "pending" << "" << true << "Permission to assign people hasn't been confirmed.";
        // The catalog that counts is that of the group's owner. u2 owns "shared", so u1's st-mine
        // is refused there even though its category matches the draft's "pending".
        QTest::newRow("own status in another owner's group") << "shared" << "" << "Plan" << "pending" << "st-mine" << false << catalog;
        QTest::newRow("status of another category") << "mine" << "" << "Plan" << "completed" << "st-mine" << false << catalog;
        QTest::newRow("catalog before validation") << "mine" << "" << " " << "pending" << "st-none" << false << catalog;
        // Two spaces count as empty, so the check ignores surrounding blanks, yet an accepted
        // title such as " Plan " keeps them.
        QTest::newRow("empty title") << "mine" << "" << "  " << "pending" << "" << false << "The task needs a title.";
        // With no group and no custom status the earlier checks have nothing to object to, which
        // leaves the status value itself to be refused.
        QTest::newRow("invalid status") << "" << "" << "Plan" << "done" << "" << false << "Invalid task status.";
    }
    // Runs one row and checks that a refusal leaves nothing behind but its message: the same list,
    // an empty queue and a single notification.
    void refusalOrder() {
        QFETCH(QString, groupId);
        QFETCH(QString, sprintId);
        QFETCH(QString, title);
        QFETCH(QString, status);
        QFETCH(QString, customStatusId);
        QFETCH(bool, assign);
        QFETCH(QString, message);
        StructRig rig;
        rig.activate();
        auto &c = *rig.controller;
        prepareTargets(c);
        // The test columns write "absent" as an empty string. It is turned into std::nullopt here
        // because an optional holding an empty id is not the same value as no group.
        TaskDraft draft = draftIn(groupId.isEmpty() ? std::nullopt : std::optional<QString>(groupId), title);
        draft.status = status;
        if (!sprintId.isEmpty())
            draft.sprintId = sprintId;
        if (!customStatusId.isEmpty())
            draft.customStatusId = customStatusId;
        // u3 is not the signed-in u1, so the draft needs the right to assign other people.
        if (assign)
            draft.assigneeUserIds = {QStringLiteral("u3")};
        // Taken before the call as the reference for showing that the refused creation left the
        // list alone.
        const SharedList<TaskItem> before = c.tasks();
        QSignalSpy changed(&c, &ZidurezController::changed);
        auto create = c.createTaskNow(draft);
        QVERIFY(!waitResult(create));
        QCOMPARE(c.errorMessage().value_or(QString()), message);
        QVERIFY(c.tasks().sameAs(before));
        QVERIFY(c.queue()->operations().empty());
        // One notification announces the message. A task shown and then taken away would give at
        // least two, as in failedRecordingRemovesTheTask.
        QCOMPARE(changed.count(), 1);
    }

    // Built with false and signed in without activate(), the rig has no storage to record a
    // creation in. The list has to end empty, since a task without a record would have nothing to
    // send it to the server.
    void serverRoadNeedsTheQueue() {
        StructRig rig(false);
        rig.signIn();
        auto create = rig.controller->createTaskNow(draftIn(std::nullopt));
        QVERIFY(!waitResult(create));
        QCOMPARE(rig.controller->errorMessage().value_or(QString()), QStringLiteral("Secure local storage isn't available."));
        QVERIFY(rig.controller->tasks().empty());
    }

    // Follows one creation through both halves: createTaskNow returns the task under its temporary
    // id, then the queue posts the draft and the server's row takes the task's place in the list.
    void temporaryTaskIsShownQueuedAndConfirmed() {
        StructRig rig;
        rig.activate();
        auto &c = *rig.controller;
        prepareTargets(c);
        // A leftover message gives the later check its meaning: a successful creation has to clear
        // it, not just add none.
        c.m_session.errorMessage = QStringLiteral("old");
        // A fixed clock lets the times be compared exactly: 03:02:01 UTC must appear as
        // 2026-05-04T03:02:01.000Z.
        rig.clock.setNow(DateTime::utc(2026, 5, 4, 3, 2, 1));
        TaskDraft draft = draftIn(QStringLiteral("mine"), QStringLiteral(" Plan "));
        // Creating a task as completed must also set completedAt, to the same moment as updatedAt.
        // The draft in temporaryTaskBeforeTheDrain keeps the default status and gets none.
        draft.status = QStringLiteral("completed");
        draft.assigneeUserIds = {QStringLiteral("u3"), QStringLiteral("u1")};
        // The people differ from the ids: u9 is not among them, and u1 stands before u3. The shown
        // task follows the ids, so the result is u3, then u1, and u9 drops out.
        draft.assignees = {FocusAssignee(QStringLiteral("u1"), QStringLiteral("Ana")), FocusAssignee(QStringLiteral("u9"), QStringLiteral("Nine")),
                           FocusAssignee(QStringLiteral("u3"), QStringLiteral("Eva"))};
        Json answered;
        // The server echoes the posted body with its own id, owner and a time four seconds later.
        // The body is kept in answered so it can be compared with the draft once the queue is
        // done.
        rig.server.setDefaultHandler([&](const RecordedRequest &r) {
            answered = bodyOf(r);
            Json row = answered;
            row["id"] = "t-server";
            row["userId"] = "u1";
            row["updatedAt"] = "2026-05-04T03:02:05.000Z";
            return ok(row);
        });

        auto create = c.createTaskNow(draft);
        // The result is a snapshot that keeps the temporary id. The list may move on to the
        // server's id at any point after this, so the next checks read the snapshot and not the
        // list.
        const std::optional<TaskItem> task = waitResult(create);
        QVERIFY(task);
        QVERIFY(task->id().startsWith(QLatin1String("tmp_")));
        // Four characters of prefix and sixteen more.
        QCOMPARE(task->id().size(), 20);
        QCOMPARE(task->title(), QStringLiteral(" Plan "));
        QCOMPARE(task->userId(), QStringLiteral("u1"));
        QCOMPARE(task->updatedAt().value_or(QString()), QStringLiteral("2026-05-04T03:02:01.000Z"));
        QCOMPARE(task->completedAt().value_or(QString()), task->updatedAt().value_or(QString()));
        // The draft sets none of these, yet the task reports them as known, so their absence reads
        // as a value and not as a gap in the data. The subtasks are likewise a list that is
        // present and empty.
        QVERIFY(task->dueDateKnown() && task->recurrenceKnown() && task->tagIdsKnown());
        QVERIFY(task->subtasks() && task->subtasks()->empty());
        QCOMPARE(task->assigneeUserIds(), draft.assigneeUserIds);
        QCOMPARE(task->assignees().size(), size_t(2));
        QCOMPARE(task->assignees()[0].id(), QStringLiteral("u3"));
        QCOMPARE(task->assignees()[1].id(), QStringLiteral("u1"));
        QVERIFY(!c.errorMessage());

        // The drain sends the draft's body and swaps in the server's id everywhere.
        QVERIFY(spinUntil([&] { return findTask(c.tasks(), QStringLiteral("t-server")) != nullptr; }));
        // A second POST would mean that one creation was sent twice and could leave two tasks.
        QCOMPARE(rig.requestsTo("POST", "/api/tasks").size(), 1);
        // The body equals the draft's own JSON, so nothing made up for the temporary task, such as
        // its id, is sent along.
        QCOMPARE(jt(answered), jt(draft.toJson()));
        QCOMPARE(idsOf(c.tasks()).last(), QStringLiteral("t-server"));
        QVERIFY(!findTask(c.tasks(), task->id()));
        // Code that kept the temporary id must still reach the task after the swap, so the mapping
        // outlives the temporary row.
        QCOMPARE(c.resolveTaskId(task->id()), QStringLiteral("t-server"));
        QVERIFY(c.queue()->operations().empty());
    }

    void temporaryTaskBeforeTheDrain() {
        // Offline the drain holds the creation, so the shown task and its record can be read.
        StructRig rig;
        rig.activate();
        auto &c = *rig.controller;
        c.m_sync.offline = true;
        auto create = c.createTaskNow(draftIn(std::nullopt));
        const std::optional<TaskItem> task = waitResult(create);
        QVERIFY(task);
        QCOMPARE(idsOf(c.tasks()), QStringList{task->id()});
        QVERIFY(!task->completedAt());
        // The calendar gets its item together with the list. Both have to be undone when the
        // recording fails.
        QCOMPARE(c.calendarItems().size(), size_t(1));
        // The rights are entered on the device under the temporary id, because the server has not
        // seen that id and can say nothing about it.
        QCOMPARE(jt(c.taskCapabilities().value(task->id())),
                 jt(Json{{"id", task->id().toStdString()}, {"canRead", true}, {"canEdit", true},
                               {"canDelete", true}, {"canCreateTask", true}}));
        QVERIFY(c.m_creates.createDrafts.contains(task->id()));
        const std::vector<PendingOperation> ops = c.queue()->operations();
        QCOMPARE(ops.size(), size_t(1));
        // The resource id names the kind of action, not the task. The link to the temporary task
        // lies in meta instead.
        QCOMPARE(ops[0].resourceId(), QStringLiteral("create-task"));
        QCOMPARE(jt(DurableQueue::fieldValue(ops[0].base(), "path")), QStringLiteral("\"/api/tasks\""));
        // meta holds the temporary id and a copy of the task. Both must carry the id of the shown
        // task, or the queued request could not be matched with it.
        const Json meta = DurableQueue::fieldValue(ops[0].base(), "meta");
        QCOMPARE(jsonString(DurableQueue::fieldValue(meta, "tmpId")), task->id());
        QCOMPARE(jsonString(DurableQueue::fieldValue(DurableQueue::fieldValue(meta, "task"), "id")), task->id());
    }

    void failedRecordingRemovesTheTask() {
        StructRig rig;
        rig.activate();
        auto &c = *rig.controller;
        // A file where the store's folder was: the journal can no longer be written.
        const QString path = rig.folder.path();
        // The folder has to go first, as a file cannot be opened for writing at a path that is a
        // directory. With the file in its place, creating the folder again fails too.
        QVERIFY(rig.folder.remove());
        QFile blocker(path);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QSignalSpy changed(&c, &ZidurezController::changed);
        auto create = c.createTaskNow(draftIn(std::nullopt));
        QVERIFY(!waitResult(create));
        QVERIFY(changed.count() >= 2); // shown, then taken away
        QVERIFY(c.tasks().empty());
        QVERIFY(c.calendarItems().empty());
        // The stored draft goes as well; left behind, it would belong to a task that no list
        // holds.
        QVERIFY(c.m_creates.createDrafts.isEmpty());
        QCOMPARE(c.errorMessage().value_or(QString()), QStringLiteral("Couldn't save the task on this device."));
    }

    void signOutWhileRecordingLeavesTheListsAlone() {
        StructRig rig;
        rig.activate();
        auto &c = *rig.controller;
        auto create = c.createTaskNow(draftIn(std::nullopt));
        // The journal write is still under way when the session ends.
        QVERIFY(!create.isReady());
        TaskPeek::clear(c);
        // The new epoch marks work begun earlier as part of an ended session. When the recording
        // then finishes, it has to give up without a result and without its usual clean-up of the
        // lists, which may already hold another session's data.
        ++c.m_session.sessionEpoch;
        // Taken after the clearing, so a late addition or removal by the old creation would show
        // as a difference.
        const SharedList<TaskItem> after = c.tasks();
        QVERIFY(!waitResult(create));
        QVERIFY(c.tasks().sameAs(after));
        // A message here would reach whoever is signed in next.
        QVERIFY(!c.errorMessage());
    }

    void demoRoad() {
        TaskWriteDemoRig rig;
        auto &c = *rig.controller;
        c.m_data.groups = std::vector<TaskGroup>{taskGroupRow(QStringLiteral("mine")), taskGroupRow(QStringLiteral("theirs"), QStringLiteral("u2"))};
        // Only the user's own groups take tasks in the demo workspace.
        auto refused = c.createTaskNow(draftIn(QStringLiteral("theirs")));
        QVERIFY(!waitResult(refused));

        // The gate keeps the repository's creation open, which makes the time between showing the
        // task and learning its id visible. createTaskNow still finishes, so on this road it does
        // not wait for the repository.
        rig.repo->createGate = SharedCompletion<void>();
        auto create = c.createTaskNow(draftIn(QStringLiteral("mine")));
        const std::optional<TaskItem> task = waitResult(create);
        QVERIFY(task);
        QVERIFY(c.m_creates.directCreates.contains(task->id()));
        rig.repo->createGate->complete();
        QVERIFY(spinUntil([&] { return findTask(c.tasks(), QStringLiteral("srv-1")) != nullptr; }));
        // The entry stands for a creation still running, so it has to go once srv-1 has replaced
        // the temporary task.
        QVERIFY(!c.m_creates.directCreates.contains(task->id()));

        // A failed creation keeps the task, with the repository's message beside it.
        rig.repo->createError = ZidurezException(QStringLiteral("Storage is full."), 500);
        // The gate of the first creation is already complete and holds nothing back, so this one
        // runs into createError.
        auto failing = c.createTaskNow(draftIn(QStringLiteral("mine"), QStringLiteral("Second")));
        const std::optional<TaskItem> kept = waitResult(failing);
        QVERIFY(kept);
        // The task was returned before the repository failed, so the failure has to be waited for.
        // Unlike a failed recording on the server road, it leaves the task in the list.
        QVERIFY(spinUntil([&] { return c.isCreateFailed(kept->id()); }));
        QVERIFY(findTask(c.tasks(), kept->id()));
        QCOMPARE(c.createError(kept->id()).value_or(QString()), QStringLiteral("Storage is full."));
    }

    // Takes one controller through successive states of access, so the order of the blocks
    // matters: the capabilities set near the end are checked against the grants set just before
    // them.
    void createRights() {
        StructRig rig;
        rig.signIn();
        auto &c = *rig.controller;
        prepareTargets(c);
        // s2 belongs to "shared" but is not named by the "selected" scope further down, which is
        // what lets it tell one grant's scope from the two combined.
        c.m_data.sprints = std::vector<Sprint>{createSprintRow(QStringLiteral("s1"), QStringLiteral("shared"), QStringLiteral("u2")),
                                               createSprintRow(QStringLiteral("s2"), QStringLiteral("shared"), QStringLiteral("u2")),
                                               createSprintRow(QStringLiteral("sm"), QStringLiteral("mine"), QStringLiteral("u1"))};
        QVERIFY(c.canCreateTaskIn(std::nullopt));
        QVERIFY(c.canCreateTaskIn(QStringLiteral("mine")));
        QVERIFY(!c.canCreateTaskIn(QStringLiteral("theirs")));
        QVERIFY(c.canCreateTaskIn(QStringLiteral("shared"))); // createTasks absent counts as allowed
        QVERIFY(!c.canAssignOnCreate(QStringLiteral("shared")));
        QVERIFY(c.canAssignOnCreate(QStringLiteral("mine")));
        // A sprint of another group is refused.
        QVERIFY(!c.canCreateTaskIn(QStringLiteral("mine"), QStringLiteral("s1")));
        QVERIFY(c.canCreateTaskIn(QStringLiteral("mine"), QStringLiteral("sm")));
        // Own-only scopes: "selected" and "all" together read as "all", whatever their order.
        c.m_access.receivedGrants = std::vector<ShareInvitation>{
            createGrant(QStringLiteral("u2"), QStringLiteral("group"), QStringLiteral("shared"),
                  Json{{"editOwnTasksOnly", true}, {"sprintScope", {{"mode", "selected"}, {"sprintIds", {"s1"}}}}}),
            createGrant(QStringLiteral("u2"), QStringLiteral("group"), QStringLiteral("shared"),
                  Json{{"id", "g2"}, {"viewOwnTasksOnly", true}, {"sprintScope", {{"mode", "all"}}}})};
        // The first grant names s1 alone, so s2 gets through by the "all" of the second.
        QVERIFY(c.canCreateTaskIn(QStringLiteral("shared"), QStringLiteral("s2")));
        // createTasks false, or a role that cannot edit, never allows creating.
        c.m_access.receivedGrants = std::vector<ShareInvitation>{
            createGrant(QStringLiteral("u2"), QStringLiteral("group"), QStringLiteral("shared"), Json{{"editOwnTasksOnly", true}, {"createTasks", false}}),
            createGrant(QStringLiteral("u2"), QStringLiteral("group"), QStringLiteral("theirs"), Json{{"editOwnTasksOnly", true}, {"role", "commenter"}})};
        QVERIFY(!c.canCreateTaskIn(QStringLiteral("shared")));
        // This grant says nothing about createTasks; the commenter role alone refuses.
        QVERIFY(!c.canCreateTaskIn(QStringLiteral("theirs")));
        // Loaded capabilities decide; a map without "canAssign" falls back to ownership and grants.
        c.m_access.capabilitiesLoaded = true;
        c.m_access.groupCapabilities.insert(QStringLiteral("theirs"), Json{{"canCreateTask", true}});
        c.m_access.groupCapabilities.insert(QStringLiteral("mine"), Json{{"canCreateTask", true}, {"canAssign", false}});
        // The commenter grant refused this group a moment ago. Once capabilities are loaded, their
        // canCreateTask replaces that answer.
        QVERIFY(c.canCreateTaskIn(QStringLiteral("theirs")));
        QVERIFY(!c.canAssignOnCreate(QStringLiteral("theirs")));
        // u1 owns "mine", so ownership would allow assigning, but an explicit canAssign of false
        // wins over it.
        QVERIFY(!c.canAssignOnCreate(QStringLiteral("mine")));
        // While a change of access is pending, even a task outside any group is refused, although
        // it was allowed at the start of this test.
        c.m_realtime.accessChangePending = true;
        QVERIFY(!c.canCreateTaskIn(std::nullopt));
    }

    // For a group of the user's own, the list starts with the user and goes on with the people it
    // is shared with, their names filled in from the contacts.
    void candidatesOfOwnTarget() {
        StructRig rig;
        rig.signIn();
        auto &c = *rig.controller;
        prepareTargets(c);
        // o2 grants the group to u1, who already heads the list, so three shares and the user make
        // three people, not four. o3 is a viewer's share and counts all the same.
        c.m_access.ownedShares = std::vector<ShareInvitation>{
            ShareInvitation::fromJson(Json{{"id", "o1"}, {"ownerId", "u1"}, {"resourceType", "group"}, {"resourceId", "mine"},
                                           {"status", "active"}, {"role", "editor"}, {"granteeUserId", "u5"}, {"granteeEmail", "Eve@Example.com"}}),
            ShareInvitation::fromJson(Json{{"id", "o2"}, {"ownerId", "u1"}, {"resourceType", "group"}, {"resourceId", "mine"},
                                           {"status", "active"}, {"role", "editor"}, {"granteeUserId", "u1"}, {"granteeEmail", "ana@example.com"}}),
            ShareInvitation::fromJson(Json{{"id", "o3"}, {"ownerId", "u1"}, {"resourceType", "group"}, {"resourceId", "mine"},
                                           {"status", "active"}, {"role", "viewer"}, {"granteeUserId", "u6"}, {"granteeEmail", "zoe@example.com"}})};
        rig.server.enqueueFor("GET", "/api/shares/contacts",
                              ok(Json::array({Json{{"id", "u5"}, {"name", "Eve"}, {"email", "eve@example.com"}, {"avatar", ""}}})));
        auto load = c.createAssigneeCandidates(QStringLiteral("mine"));
        const std::vector<FocusAssignee> people = waitResult(load);
        QCOMPARE(people.size(), size_t(3));
        QCOMPARE(people[0].id(), QStringLiteral("u1"));
        QCOMPARE(people[1].id(), QStringLiteral("u5"));
        QCOMPARE(people[1].name(), QStringLiteral("Eve"));
        QVERIFY(!people[1].avatar()); // an empty avatar is no avatar
        // A grantee without a contact entry: the share's e-mail and an empty name.
        QCOMPARE(people[2].id(), QStringLiteral("u6"));
        QCOMPARE(people[2].email(), QStringLiteral("zoe@example.com"));
        QCOMPARE(people[2].name(), QString());
        // The contacts are read once per session.
        auto again = c.createAssigneeCandidates(QStringLiteral("mine"));
        // Waiting matters here: a repeated request could otherwise arrive after the count was
        // taken.
        waitResult(again);
        QCOMPARE(rig.requestsTo("GET", "/api/shares/contacts").size(), 1);
    }

    // For another owner's group the list is the owner and then the user, built from data already
    // held, without a request.
    void candidatesOfSharedTarget() {
        StructRig rig;
        rig.signIn();
        auto &c = *rig.controller;
        prepareTargets(c);
        c.m_data.groups = std::vector<TaskGroup>{TaskGroup::fromJson(
            Json{{"id", "shared"}, {"userId", "u2"}, {"title", "G"}, {"owner", {{"id", "u2"}, {"name", "Bea"}, {"email", "bea@example.com"}}}})};
        // This share sits on the group of u2, yet u7 must not become a candidate: ownedShares add
        // people to the user's own groups, not to this one.
        c.m_access.ownedShares = std::vector<ShareInvitation>{ShareInvitation::fromJson(
            Json{{"id", "o1"}, {"ownerId", "u1"}, {"resourceType", "group"}, {"resourceId", "shared"}, {"status", "active"},
                 {"granteeUserId", "u7"}, {"granteeEmail", "x@example.com"}})};
        auto load = c.createAssigneeCandidates(QStringLiteral("shared"));
        const std::vector<FocusAssignee> people = waitResult(load);
        QCOMPARE(people.size(), size_t(2));
        QCOMPARE(people[0].id(), QStringLiteral("u2"));
        QCOMPARE(people[0].name(), QStringLiteral("Bea"));
        QCOMPARE(people[1].id(), QStringLiteral("u1"));
        QCOMPARE(rig.server.requestCount(), 0);
    }

    void candidatesOfAnotherSessionAreDropped() {
        StructRig rig;
        rig.signIn();
        auto &c = *rig.controller;
        prepareTargets(c);
        c.m_access.ownedShares = std::vector<ShareInvitation>{ShareInvitation::fromJson(
            Json{{"id", "o1"}, {"ownerId", "u1"}, {"resourceType", "group"}, {"resourceId", "mine"}, {"status", "active"},
                 {"granteeUserId", "u5"}, {"granteeEmail", "eve@example.com"}})};
        // The delay of 300 ms keeps the request open long enough for the session to change first.
        FakeResponse slow = ok(Json::array());
        slow.headDelayMs = 300;
        rig.server.enqueueFor("GET", "/api/shares/contacts", slow);
        auto load = c.createAssigneeCandidates(QStringLiteral("mine"));
        // Had the load already finished, raising the epoch would come too late and the case would
        // prove nothing.
        QVERIFY(!load.isReady());
        ++c.m_session.sessionEpoch;
        // In the same session the answer would be u1 and u5. After the change it must be empty, so
        // that the next session does not see people from the last one.
        QVERIFY(waitResult(load).empty());
    }
};

QTEST_GUILESS_MAIN(TestControllerTaskCreate)
#include "tst_controller_task_create.moc"
