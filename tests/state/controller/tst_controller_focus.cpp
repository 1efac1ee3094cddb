// Filters, focus scopes, urgent tasks and the focus timer's hooks on the controller.

#include "../flow_rig.h"

#include <QtTest>
#include <ctime>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Drives the controller through its setters and through lists placed directly in its data and
// access state, then checks its answers, its notifications and what reaches the preferences
// record. Preference tests make a round trip: set a value, read the store, overwrite the record
// with other values, and load it again with _loadDevicePreferences. The urgent-task and
// availability tests change one input at a time on the same controller, so their steps depend on
// the order. The last test scripts the answers to /api/auth/me to settle which refresh may confirm
// a focus review.
TaskItem dueTask(const QString &id, const QString &due, const QString &groupId = QStringLiteral("g1")) {
    return TaskItem::fromJson(Json{{"id", id}, {"userId", "u1"}, {"title", id}, {"status", "pending"},
                                   {"groupId", groupId}, {"dueDate", due}});
}

} // namespace

class TestControllerFocus : public QObject {
    Q_OBJECT
private slots:
    void blockerState();
    void focusScopeAndCalendarGrouping();
    void focusFilteringOverTheWorkspace();
    void urgentTasksUseTheSettingsAndShares();
    void focusTimeAvailability();
    void focusReviewNeedsARefreshFromAfterTheRequest();
};

// A setter notifies only when the value really changes. Blocker filters are compared by value, so
// setting the defaults or an equal filter again is silent.
void TestControllerFocus::blockerState() {
    FlowRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    int notified = 0;
    QObject::connect(&c, &ZidurezController::changed, [&] { ++notified; });
    c.setBlockerFilters(BlockerFilters{});
    QCOMPARE(notified, 0);
    const BlockerFilters overdue = BlockerFilters{}.copyWith({.date = BlockerDateScope::overdue});
    c.setBlockerFilters(overdue);
    QCOMPARE(notified, 1);
    QVERIFY(c.blockerFiltersFor() == overdue);
    c.setBlockerFilters(overdue);
    QCOMPARE(notified, 1);

    c.setBlockerSectionCollapsed(QStringLiteral("zeta"), true);
    c.setBlockerSectionCollapsed(QStringLiteral("alpha"), true);
    c.setBlockerSectionCollapsed(QStringLiteral("alpha"), true);
    // One notification for the filter, one for zeta and one for alpha; collapsing alpha again adds
    // none.
    QCOMPARE(notified, 3);
    const WorkspaceScope scope{rig.server.url(), QStringLiteral("u1")};
    // The collapse setter gives nothing to await, so the store is polled. The names come out
    // sorted although zeta was collapsed first.
    QVERIFY(spinTill([&] {
        const auto prefs = waitResult(rig.store->read(scope, QStringLiteral("preferences")));
        return prefs && prefs->value("blockerCollapsedSections", Json()) == Json::array({"alpha", "zeta"});
    }));

    // A new session reads the set back from the encrypted slot (the no-group card's id included);
    // a value that is not a list reads as empty.
    waitResult(rig.store->writeAtomic(scope, QStringLiteral("preferences"),
                                      Json{{"blockerCollapsedSections", Json::array({"__sin_grupo__", "alpha"})}}));
    waitResult(c._loadDevicePreferences(c.sessionEpoch()));
    QCOMPARE(c.blockerCollapsedSections(), QSet<QString>({QStringLiteral("__sin_grupo__"), QStringLiteral("alpha")}));
    // The same name as a plain string instead of a list; it must empty the set loaded just before.
    waitResult(rig.store->writeAtomic(scope, QStringLiteral("preferences"), Json{{"blockerCollapsedSections", "alpha"}}));
    waitResult(c._loadDevicePreferences(c.sessionEpoch()));
    QVERIFY(c.blockerCollapsedSections().isEmpty());
}

void TestControllerFocus::focusScopeAndCalendarGrouping() {
    FlowRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    const WorkspaceScope scope{rig.server.url(), QStringLiteral("u1")};
    QVERIFY(waitResult(c.setFocusScope(FocusTaskScope::unassigned)));
    QVERIFY(c.focusTaskScope() == FocusTaskScope::unassigned);
    QVERIFY(waitResult(c.setCalendarGroupByAssignee(true)));
    QVERIFY(c.calendarGroupByAssignee());
    // Reads the store directly, because the controller's own getters would look right even if
    // nothing had been saved.
    auto prefs = waitResult(rig.store->read(scope, QStringLiteral("preferences")));
    QCOMPARE(prefs->value("focusTaskScope", Json()), Json("unassigned"));
    QCOMPARE(prefs->value("calendarGrouping", Json()), Json("assignee"));

    // Read back: only "assignee" groups by person; an unknown scope is `all`.
    for (const char *grouping : {"mixed", "team"}) {
        waitResult(rig.store->writeAtomic(scope, QStringLiteral("preferences"),
                                          Json{{"calendarGrouping", grouping}, {"focusTaskScope", "everyone"}}));
        waitResult(c._loadDevicePreferences(c.sessionEpoch()));
        QVERIFY(!c.calendarGroupByAssignee());
        QVERIFY(c.focusTaskScope() == FocusTaskScope::all);
    }

    // A scope that cannot be stored keeps the old one and says why.
    FlowRig bare(false);
    bare.signIn();
    // The value is taken over only if it can be stored; otherwise the setting would be lost with
    // the session while looking saved.
    QVERIFY(!waitResult(bare.controller->setFocusScope(FocusTaskScope::mine)));
    QVERIFY(bare.controller->focusTaskScope() == FocusTaskScope::all);
    QCOMPARE(*bare.controller->focusScopeError(), QStringLiteral("Secure local storage isn't available."));
    QVERIFY(!waitResult(bare.controller->setCalendarGroupByAssignee(true)));
    QVERIFY(!bare.controller->calendarGroupByAssignee());
}

void TestControllerFocus::focusFilteringOverTheWorkspace() {
    FlowRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    // Both tasks belong to g1; a is in the Flow and b is outside it.
    rig.showFlow(QStringLiteral("a"), {QStringLiteral("b")});
    // The calendar items reuse the task ids, so having a in the Flow drops the calendar item a too
    // and leaves b.
    c.m_data.calendarItems = SharedList<CalendarItem>(std::vector<CalendarItem>{
        CalendarItem::fromJson(Json{{"id", "b"}, {"userId", "u1"}, {"title", "b"}, {"date", "2026-06-10"}}),
        CalendarItem::fromJson(Json{{"id", "a"}, {"userId", "u1"}, {"title", "a"}, {"date", "2026-06-11"}})});
    FocusFilters inFlow;
    // Excluded keeps what is not in the Flow, so one of the two tasks remains.
    inFlow.workflowScope = FocusWorkflowScope::excluded;
    QCOMPARE(c.filterFocusTasks(QStringLiteral("g1"), inFlow).size(), std::size_t(1));
    const auto calendar = c.filterFocusCalendarItems(QStringLiteral("g1"), inFlow);
    QCOMPARE(calendar.size(), std::size_t(1));
    QCOMPARE(calendar[0].id(), QStringLiteral("b"));
    // With the Flow not loaded, a Flow scope shows nothing; `all` still shows everything.
    c.m_data.workflowError = QStringLiteral("Couldn't load the Flow.");
    // Without a loaded Flow nobody can tell which tasks are outside it, so the scoped filter
    // answers with nothing instead of a wrong list.
    QVERIFY(c.filterFocusTasks(QStringLiteral("g1"), inFlow).empty());
    QCOMPARE(c.filterFocusTasks(QStringLiteral("g1"), {}).size(), std::size_t(2));
    QCOMPARE(c.focusAssigneeOptions(QStringLiteral("g1")).size(), std::size_t(0));
}

// Due dates are measured from 10 June: soon is 2 days ahead, far is 15 days ahead and late is
// already overdue. Each step changes one input and leaves the earlier ones in force.
void TestControllerFocus::urgentTasksUseTheSettingsAndShares() {
    FlowRig rig;
    auto &c = *rig.controller;
    const DateTime now = DateTime::local(2026, 6, 10, 9);
    c.m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{
        dueTask("soon", "2026-06-12"), dueTask("far", "2026-06-25"), dueTask("late", "2026-06-01", "g2")});
    // With nobody signed in there are no urgent tasks, even though the list is filled.
    QVERIFY(c.urgentTasks(now).isEmpty());
    rig.signIn();
    // The default threshold takes in soon and late but not far.
    QCOMPARE(c.urgentTasks(now).count(), std::size_t(2));
    c.m_data.sharedConfig["urgencyDaysThreshold"] = 45;
    // 45 days reaches far as well, so both soon and far are due soon; late is counted as overdue,
    // not here.
    QCOMPARE(c.urgentTasks(now).dueSoon.size(), std::size_t(2));
    // The user's own group shared with someone: its unassigned tasks stop counting.
    TaskGroup::Fields g;
    g.id = QStringLiteral("g2");
    g.userId = QStringLiteral("u1");
    g.title = QStringLiteral("G2");
    c.m_data.groups = SharedList<TaskGroup>(std::vector<TaskGroup>{TaskGroup(g)});
    ShareInvitation::Fields s;
    s.id = QStringLiteral("s1");
    s.ownerId = QStringLiteral("u1");
    s.resourceType = QStringLiteral("group");
    s.resourceId = QStringLiteral("g2");
    s.status = QStringLiteral("active");
    s.granteeUserId = QStringLiteral("u2");
    // late sits unassigned in g2, which u1 owns and now shares actively with u2, so it may be
    // someone else's to do and leaves the overdue list.
    c.m_access.ownedShares = SharedList<ShareInvitation>(std::vector<ShareInvitation>{ShareInvitation(s)});
    QVERIFY(c.urgentTasks(now).overdue.empty());
    // Without a time the clock's is used.
    QCOMPARE(c.urgentTasks().count(), std::size_t(2));
}

// Until capabilities are loaded, registration is assumed to be available. Once they are loaded
// without support for it, the web way takes over, and with support it gives way again. The demo
// uses neither.
void TestControllerFocus::focusTimeAvailability() {
    FlowRig rig;
    auto &c = *rig.controller;
    QVERIFY(c.focusTimeRegistrationAvailable());
    QVERIFY(!c.usesWebFocusTime());
    c.m_access.capabilitiesLoaded = true;
    QVERIFY(!c.focusTimeRegistrationAvailable());
    QVERIFY(c.usesWebFocusTime());
    c.m_access.focusTimeRegistrationSupported = true;
    QVERIFY(c.focusTimeRegistrationAvailable());
    QVERIFY(!c.usesWebFocusTime());

    FlowDemoRig demo;
    QVERIFY(!demo.controller->focusTimeRegistrationAvailable());
    QVERIFY(!demo.controller->usesWebFocusTime());
}

void TestControllerFocus::focusReviewNeedsARefreshFromAfterTheRequest() {
    FlowRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    // The note is reviewed and the last refresh confirmed, so the pending action is what makes the
    // review not ready.
    c.m_notes.reviewedNoteResources.insert(QStringLiteral("task:t1"));
    c.m_sync.refreshConfirmed = true;
    c.markFocusActionPending();
    QVERIFY(!c.notesReviewReady(QStringLiteral("task"), QStringLiteral("t1")));

    // A refresh that read the server before the request confirms it, but the review must not trust
    // it: a fresh load runs, and its failure is the answer.
    auto earlier = c.refresh();
    QVERIFY(c.refreshing());
    // Replies are used in order: the success goes to the earlier refresh and the 500 to the fresh
    // one. A review that merely joined the running refresh would answer true after a single
    // request.
    rig.server.enqueueFor("GET", "/api/auth/me", AccountServer::ok(userJson(QStringLiteral("u1"))));
    rig.server.enqueueFor("GET", "/api/auth/me", AccountServer::fail(500));
    QVERIFY(!waitResult(c.refreshForFocusReview()));
    waitResult(earlier);
    QCOMPARE(rig.requestsTo("GET", "/api/auth/me"), 2);
    // The earlier refresh succeeded, yet it must not leave a confirmation behind after the later
    // one failed.
    QVERIFY(!c.m_sync.refreshConfirmed);

    // A successful load after the request confirms.
    QVERIFY(waitResult(c.refreshForFocusReview()));
    // One that ends offline does not.
    for (int i = 0; i < 3; ++i) rig.server.enqueueFor("GET", "/api/auth/me", FakeResponse::dropConnection());
    QVERIFY(!waitResult(c.refreshForFocusReview()));
    QVERIFY(c.offline());
}

QTEST_GUILESS_MAIN(TestControllerFocus)
#include "tst_controller_focus.moc"
