// Task permissions: edit, assign and tag rights from capabilities or local rules, and the tag
// catalog a task's tag picker confirmed.

#include "../content_rig.h"
#include "../task_peek.h"

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Builds a task from complete defaults and lays extra over them key by key, so {"status",
// "completed"} replaces "pending" and leaves the other fields alone. The default tagIds is an
// empty array, which differs from leaving the key out: tagRightsAndCatalog builds its task without
// tagIds by hand for that reason.
TaskItem ownedTask(const QString &id, const QString &owner, Json extra = Json::object()) {
    Json map = {{"id", id}, {"userId", owner}, {"title", "T"}, {"status", "pending"}, {"groupId", "g1"},
                {"sprintId", "s1"}, {"tagIds", Json::array()}};
    for (auto it = extra.begin(); it != extra.end(); ++it) map[it.key()] = it.value();
    return TaskItem::fromJson(map);
}

// The grant comes from u2, the same id the tests use as owner of a foreign task. Type, resource,
// role and ownOnly are what the rows of assignRules_data vary.
ShareInvitation permissionsGrant(const QString &type, const QString &resource, const QString &role, bool ownOnly = false,
                      const QString &status = QStringLiteral("active")) {
    return ShareInvitation::fromJson(Json{{"id", "gr"},
                                          {"ownerId", "u2"},
                                          {"granteeEmail", "ana@example.com"},
                                          {"resourceType", type},
                                          {"resourceId", resource},
                                          {"status", status},
                                          {"role", role},
                                          {"editOwnTasksOnly", ownOnly}});
}

} // namespace

// Qt Test runs each private slot as a test and feeds a slot from the one with the same name plus
// _data. Every test builds its own ContentRig, so flags and lists set in one test do not reach
// another.
class TestControllerPermissions : public QObject {
    Q_OBJECT

private slots:
    // Walks one owned task through three states in turn: local rule, pending access change, loaded
    // capabilities. The order matters, because the first check needs capabilitiesLoaded still
    // unset.
    void editFollowsCapabilitiesAndAccessChanges() {
        ContentRig rig;
        rig.signIn();
        auto &c = *rig.controller;
        const TaskItem own = ownedTask(QStringLiteral("t1"), QStringLiteral("u1"));
        c.m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{own});
        QVERIFY(c.canEditTask(own)); // local rule: the owner
        // A pending access change outranks even ownership: the task that was editable a line
        // earlier is refused until the flag is cleared.
        c.m_realtime.accessChangePending = true;
        QVERIFY(!c.canEditTask(own));
        c.m_realtime.accessChangePending = false;
        // Once capabilities count as loaded, a missing entry is a refusal and the owner rule is no
        // longer consulted.
        c.m_access.capabilitiesLoaded = true;
        QVERIFY(!c.canEditTask(own)); // loaded capabilities without an entry
        rig.grant({}, {}, {QStringLiteral("t1")});
        QVERIFY(c.canEditTask(own));
    }

    // Without loaded capabilities a task's calendar row answers for it, also once the row has
    // followed a change of its task or a task has newly got one.
    void calendarRowsAnswerForTheirTasks() {
        ContentRig rig;
        rig.signIn();
        auto &c = *rig.controller;
        const TaskItem foreign = ownedTask(QStringLiteral("t2"), QStringLiteral("u2"));
        const TaskItem other = ownedTask(QStringLiteral("t3"), QStringLiteral("u2"));
        // Both tasks belong to u2, so t3 serves as the control: a calendar row for t2 must not
        // open t3.
        c.m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{foreign, other});
        QVERIFY(!c.canEditTask(foreign)); // local rule: not the owner
        // The row is matched to its task by id and carries canEdit itself, which turns the refusal
        // above into a yes while capabilitiesLoaded stays unset.
        c.m_data.calendarItems = SharedList<CalendarItem>(std::vector<CalendarItem>{CalendarItem::fromJson(
            Json{{"id", "t2"}, {"userId", "u2"}, {"title", "T"}, {"status", "pending"}, {"canEdit", true}})});
        QVERIFY(c.canEditTask(foreign));
        QVERIFY(!c.canEditTask(other));

        // The patching task carries no canEdit, so the right checked next must survive from the
        // existing row instead of being overwritten with the task's fields.
        TaskPeek::patchCalendar(c, ownedTask(QStringLiteral("t2"), QStringLiteral("u2"), Json{{"status", "completed"}}));
        QVERIFY(c.canEditTask(foreign));
        // A row new to the calendar takes the task's own capability.
        c.m_access.taskCapabilities.insert(QStringLiteral("t3"), Json{{"id", "t3"}, {"canEdit", true}});
        TaskPeek::patchCalendar(c, other);
        // Two rows mean the first patch updated the row of t2 in place and the second added one
        // for t3. Had the first patch appended, the count would be three.
        QCOMPARE(c.m_data.calendarItems.size(), size_t(2));
        QVERIFY(c.canEditTask(other));
        QVERIFY(c.canEditTask(foreign));
    }

    // The first row needs no grant because the user owns the task. The others use a task of u2,
    // where the grant decides.
    void assignRules_data() {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("grantType");
        QTest::addColumn<QString>("grantResource");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("ownOnly");
        QTest::addColumn<bool>("allowed");
        // An empty grantType tells assignRules to leave receivedGrants untouched.
        QTest::newRow("own task") << "u1" << "" << "" << "" << false << true;
        QTest::newRow("editor on the group") << "u2" << "group" << "g1" << "editor" << false << true;
        QTest::newRow("admin on the sprint") << "u2" << "sprint" << "s1" << "admin" << false << true;
        QTest::newRow("editor on the task") << "u2" << "task" << "t1" << "editor" << false << true;
        // The task sits in g1, so an editor grant on g9 does not reach it even though type and
        // role are sufficient.
        QTest::newRow("editor on another group") << "u2" << "group" << "g9" << "editor" << false << false;
        QTest::newRow("commenter on the group") << "u2" << "group" << "g1" << "commenter" << false << false;
        // The restriction to own tasks beats the role: an admin grant on the right group still
        // fails, since the task belongs to u2.
        QTest::newRow("own tasks only, admin") << "u2" << "group" << "g1" << "admin" << true << false;
    }
    // Calls _localCanAssign directly, so the result comes from ownership and received grants
    // without going through canAssignTask.
    void assignRules() {
        QFETCH(QString, owner);
        QFETCH(QString, grantType);
        QFETCH(QString, grantResource);
        QFETCH(QString, role);
        QFETCH(bool, ownOnly);
        QFETCH(bool, allowed);
        ContentRig rig;
        rig.signIn();
        auto &c = *rig.controller;
        const TaskItem task = ownedTask(QStringLiteral("t1"), owner);
        c.m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{task});
        // Editing is granted by the capability of the task so that only the assign rule is judged.
        c.m_access.taskCapabilities.insert(QStringLiteral("t1"), Json{{"canEdit", true}});
        if (!grantType.isEmpty())
            c.m_access.receivedGrants =
                SharedList<ShareInvitation>(std::vector<ShareInvitation>{permissionsGrant(grantType, grantResource, role, ownOnly)});
        QCOMPARE(c._localCanAssign(task), allowed);
    }

    // The right to assign is judged against the task in the list, not just against the copy handed
    // in.
    void assignNeedsTheListedTask() {
        ContentRig rig;
        rig.signIn();
        auto &c = *rig.controller;
        const TaskItem listed = ownedTask(QStringLiteral("t1"), QStringLiteral("u1"));
        c.m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{listed});
        rig.grant({}, {}, {QStringLiteral("t1")});
        QVERIFY(c.canAssignTask(listed));
        // A stale copy of the task from before it changed hands.
        QVERIFY(!c.canAssignTask(ownedTask(QStringLiteral("t1"), QStringLiteral("u2"))));
        // Inserting under the same key replaces the entry for t1. An explicit canAssign of false
        // then refuses even the owner, who may still edit.
        c.m_access.taskCapabilities.insert(QStringLiteral("t1"), Json{{"canEdit", true}, {"canAssign", false}});
        QVERIFY(!c.canAssignTask(listed));
    }

    void tagRightsAndCatalog() {
        ContentRig rig;
        rig.signIn();
        auto &c = *rig.controller;
        const TaskItem own = ownedTask(QStringLiteral("t1"), QStringLiteral("u1"));
        const TaskItem foreign = ownedTask(QStringLiteral("t2"), QStringLiteral("u2"));
        // Has no tagIds key at all, so its tags are unknown rather than empty. The user owns it
        // and gets an edit grant below, yet tag editing is refused.
        const TaskItem unknownTags = TaskItem::fromJson(
            Json{{"id", "t3"}, {"userId", "u1"}, {"title", "T"}, {"status", "pending"}});
        c.m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{own, foreign, unknownTags});
        // All three tasks become editable, so the differing answers below come from the tag rule
        // and not from the edit right.
        rig.grant({}, {}, {QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3")});
        QVERIFY(c.canEditTaskTags(own));
        QVERIFY(c.canEditTask(foreign));
        QVERIFY(!c.canEditTaskTags(foreign)); // only the owner edits a task's tags
        QVERIFY(!c.canEditTaskTags(unknownTags));

        const std::vector<FocusTag> catalog{FocusTag::fromJson(Json{{"id", "tag1"}, {"name", "Red"}, {"color", "#f00"}})};
        // A catalog confirmed during a refresh is dropped whole: the task is not marked and the
        // tag list stays empty.
        c.m_sync.refreshing = true;
        c.confirmTaskTagCatalog(own, catalog);
        QVERIFY(!c.m_access.confirmedTagCatalogTasks.contains(QStringLiteral("t1")));
        QVERIFY(c.tags().empty());
        c.m_sync.refreshing = false;
        // The planted error shows that an accepted catalog does three things: it marks the task,
        // replaces the tags and clears tagsError.
        c.m_data.tagsError = QStringLiteral("failed");
        c.confirmTaskTagCatalog(own, catalog);
        QVERIFY(c.m_access.confirmedTagCatalogTasks.contains(QStringLiteral("t1")));
        QCOMPARE(c.tags().size(), size_t(1));
        QVERIFY(!c.tagsError());
        // The confirmation depends on the tag right, so an editable task of another owner is not
        // marked.
        c.confirmTaskTagCatalog(foreign, catalog);
        QVERIFY(!c.m_access.confirmedTagCatalogTasks.contains(QStringLiteral("t2")));

        c.invalidateTaskTagCatalog(QStringLiteral("t1"));
        QVERIFY(!c.m_access.confirmedTagCatalogTasks.contains(QStringLiteral("t1")));
        // Confirms again because the call above took the mark away. Without this the next check
        // would pass with nothing to clear.
        c.confirmTaskTagCatalog(own, catalog);
        // With true the call drops both the confirmation and the task itself, so the three listed
        // tasks become two.
        c.invalidateTaskTags(QStringLiteral("t1"), true);
        QVERIFY(!c.m_access.confirmedTagCatalogTasks.contains(QStringLiteral("t1")));
        QCOMPARE(c.tasks().size(), size_t(2)); // a 404 on the tag write: the task leaves the lists
    }
};

// Runs the tests without a GUI application. The moc include below is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestControllerPermissions)
#include "tst_controller_permissions.moc"
