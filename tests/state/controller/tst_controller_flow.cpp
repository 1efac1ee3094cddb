// Flow writes on the three roads against a scriptable server (and the demo repository), and the
// Flow's layout preferences in the encrypted store.

#include "../flow_rig.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Exercises Flow writes on a controller built over a test rig. The web road reads the server's
// Flow and then PUTs the whole list, the native road GETs a token and POSTs one action with it,
// and the demo road changes the fixture repository. Tests seed the local Flow with showFlow and
// the server's with setServerFlow, start a write, then compare the local order, the server's order
// and the recorded requests. In order strings such as "a b* c" a star marks a task in the watch
// section. The last test leaves the Flow's items and follows layout preferences from the
// controller to the store and back.
WorkflowChange removing(const QString &id) {
    WorkflowChange change;
    change.items = {taskRef(id)};
    return change;
}

// The native GET and POST replies share this shape: a token beside the list of refs. The entries
// come from the refs' own toJson, the same call that the expected POST body uses.
Json nativeFlow(const QString &token, const QStringList &ids) {
    Json items = Json::array();
    for (const QString &id : ids) items.push_back(taskRef(id).toJson());
    return Json{{"token", token}, {"items", items}};
}

} // namespace

class TestControllerFlow : public QObject {
    Q_OBJECT
private slots:
    void webMovesInQuickSuccessionAreBothKept();
    void malformedServerFlowSendsNoPut_data();
    void malformedServerFlowSendsNoPut();
    void removalTombstoneAndEchoWindow();
    void watchLostByTheServerTurnsTheSectionOff();
    void sectionMovesOnTheWebRoad();
    void refusals();
    void nativeRoad();
    void demoRoad();
    void layoutPreferences();
};

// Both moves start before either is awaited, so the second works on the order the first has
// already left locally: "a b c" becomes "b c a", then "c a b". Computing the second from the
// unchanged server list would lose the first move.
void TestControllerFlow::webMovesInQuickSuccessionAreBothKept() {
    FlowRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    // The second argument lists tasks that are known locally but are outside the Flow; d has to be
    // known for the add further down to be accepted.
    rig.showFlow(QStringLiteral("a b c"), {QStringLiteral("d")});
    rig.setServerFlow(QStringLiteral("a b c"));

    // The last argument true puts the moved refs after the target; false puts them before it.
    auto first = c.moveWorkflow({taskRef("a")}, taskRef("c"), true);
    auto second = c.moveWorkflow({taskRef("b")}, taskRef("a"), true);
    // Both are shown at once, before the server has answered either.
    QCOMPARE(flowOrder(c.workflowItems()), QStringLiteral("c a b"));
    QVERIFY(waitResult(first));
    QVERIFY(waitResult(second));
    QCOMPARE(rig.puts.size(), 2);
    QCOMPARE(rig.serverOrder(), QStringLiteral("c a b"));
    // The body is compared as text, so the order of the keys counts as well as the values. It
    // carries the whole Flow in its new order, not just the moved item.
    QCOMPARE(QString::fromStdString(rig.puts.last().dump()),
             QStringLiteral(R"({"taskIds":["c","a","b"],"items":[{"type":"task","itemId":"c","section":"focus"},)"
                            R"({"type":"task","itemId":"a","section":"focus"},)"
                            R"({"type":"task","itemId":"b","section":"focus"}]})"));

    // An added task is built from the local list; the add asks for a refresh afterwards.
    WorkflowChange add;
    add.item = taskRef("d");
    // Positions count from zero: 1 in "c a b" gives "c d a b".
    add.position = 1;
    QVERIFY(waitResult(c._workflowAction(QStringLiteral("add"), add)));
    QCOMPARE(flowOrder(c.workflowItems()), QStringLiteral("c d a b"));
    QCOMPARE(rig.serverOrder(), QStringLiteral("c d a b"));
    // A set timer is enough to show that a refresh was scheduled; the test does not wait for it to
    // run.
    QVERIFY(c.m_retry.eventRefreshTimer);

    // A Flow without tasks still sends the list of task ids, empty.
    rig.controller->m_data.documents = SharedList<TaskDocument>(std::vector<TaskDocument>{
        TaskDocument::fromJson(Json{{"id", "doc"}, {"userId", "u1"}, {"title", "Doc"}, {"content", "<p>x</p>"},
                                    {"contentRevision", 0}, {"updatedAt", "2026-01-01T00:00:00.000Z"},
                                    {"status", "draft"}, {"linkedGroupIds", Json::array()}})});
    // The Flow is emptied first so that the document added next is its sole entry.
    QVERIFY(waitResult(c.clearWorkflow()));
    WorkflowChange doc;
    doc.item = WorkflowRef(QStringLiteral("document"), QStringLiteral("doc"));
    QVERIFY(waitResult(c._workflowAction(QStringLiteral("add"), doc)));
    // A document appears in items but not in taskIds. A missing key would read as null here and
    // fail the comparison, so the empty list has to be present in the body.
    QCOMPARE(rig.puts.last().value("taskIds", Json()), Json::array());
    QCOMPARE(rig.puts.last()["items"].size(), std::size_t(1));
}

// The first four rows are valid JSON that breaks the expected shape one level deeper each time:
// the top level, items, an entry, the entry's id. The test turns the last row into a status 500.
void TestControllerFlow::malformedServerFlowSendsNoPut_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("a list") << QByteArray("[]");
    QTest::newRow("items not a list") << QByteArray(R"({"items":"none"})");
    QTest::newRow("an entry not a map") << QByteArray(R"({"items":[1]})");
    QTest::newRow("an entry without id") << QByteArray(R"({"items":[{"type":"task"}]})");
    QTest::newRow("server error") << QByteArray();
}

// The web road changes the local Flow first and reads the server's afterwards. If that read cannot
// be used, the write must stop before its PUT and undo what it did locally, the tombstone
// included.
void TestControllerFlow::malformedServerFlowSendsNoPut() {
    QFETCH(QByteArray, reply);
    FlowRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    rig.showFlow(QStringLiteral("a b c"));
    rig.setServerFlow(QStringLiteral("a b c"));
    // This replaces the answer to the Flow read while the stored server order stays "a b c", so
    // the later comparison can still tell whether anything was written.
    rig.flowReply = reply.isEmpty() ? AccountServer::fail(500) : AccountServer::ok(reply);

    // The write is not awaited yet: the next two checks look at the state between the local
    // removal and the server's answer.
    auto write = c._workflowAction(QStringLiteral("remove"), removing("b"));
    QCOMPARE(flowOrder(c.workflowItems()), QStringLiteral("a c"));
    QVERIFY(c.m_realtime.workflowTombstones.contains(taskRef("b")));
    QVERIFY(!waitResult(write));

    // The user's Flow on the server is left as it was, and the local one is back.
    QCOMPARE(rig.requestsTo("PUT", "/api/workflow"), 0);
    QCOMPARE(rig.serverOrder(), QStringLiteral("a b c"));
    QCOMPARE(flowOrder(c.workflowItems()), QStringLiteral("a b c"));
    // A tombstone left behind after the rollback would keep hiding b from server lists until it
    // expired, although b was never removed.
    QVERIFY(!c.m_realtime.workflowTombstones.contains(taskRef("b")));
    QVERIFY(c.workflowActionError());
    // The wording is checked for malformed bodies only; the 500 row just needs some error to be
    // set.
    if (!reply.isEmpty()) QCOMPARE(*c.workflowActionError(), QStringLiteral("Couldn't update the Flow."));
    // Writes made after this one were rolled back with it: a refresh brings back what the server keeps.
    QVERIFY(c.m_retry.eventRefreshTimer);
}

// A removal opens two time windows: 30 s in which server lists cannot bring the item back, and a
// shorter one in which a workflow:updated event counts as the echo of the user's own write. One
// clock is stepped through both, so the advances add up and their order matters.
void TestControllerFlow::removalTombstoneAndEchoWindow() {
    FlowRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    rig.showFlow(QStringLiteral("a b c"));
    rig.setServerFlow(QStringLiteral("a b c"));
    // Taken before the write; the rig's clock stands still while it runs, so the expiry can be
    // compared for exact equality.
    const DateTime start = rig.clock.now();

    QVERIFY(waitResult(c._workflowAction(QStringLiteral("remove"), removing("b"))));
    QCOMPARE(rig.serverOrder(), QStringLiteral("a c"));
    QCOMPARE(c.m_realtime.workflowTombstones.value(taskRef("b")), start + std::chrono::seconds(30));

    const ApiEvent event{QStringLiteral("workflow:updated"), Json{{"items", Json::array()}}, std::nullopt};
    QVERIFY(c._isEchoEvent(event));
    rig.clock.advance(std::chrono::seconds(2));
    QVERIFY(c._isEchoEvent(event));
    // 2 s plus 1.5 s makes 3.5 s since the write, which is outside the echo window, while 2 s was
    // still inside.
    rig.clock.advance(std::chrono::milliseconds(1500));
    QVERIFY(!c._isEchoEvent(event));

    // An older server list still holding b does not bring it back within 30 s; later it does.
    const Json older = Json::array({Json{{"type", "task"}, {"itemId", "a"}}, Json{{"type", "task"}, {"itemId", "b"}},
                                    Json{{"type", "task"}, {"itemId", "c"}}});
    waitResult(c.applyServerWorkflowItems(older));
    QCOMPARE(flowOrder(c.workflowItems()), QStringLiteral("a c"));
    // 3.5 s plus 27 s makes 30.5 s, just past the tombstone's 30 s.
    rig.clock.advance(std::chrono::seconds(27));
    c.skipRefresh = true;
    waitResult(c.applyServerWorkflowItems(older));
    QCOMPARE(flowOrder(c.workflowItems()), QStringLiteral("a b c"));

    // The same list again changes nothing and asks for nothing.
    int notified = 0;
    // Connected only now, so the changes that removed b and brought it back are not counted.
    QObject::connect(&c, &ZidurezController::changed, [&] { ++notified; });
    waitResult(c.applyServerWorkflowItems(older));
    QCOMPARE(notified, 0);
    QCOMPARE(c.refreshes, 0);
    // A malformed list is answered with a full refresh, not a crash.
    waitResult(c.applyServerWorkflowItems(Json::array({Json{{"type", "planet"}, {"itemId", "x"}}})));
    QCOMPARE(c.refreshes, 1);
}

// A server that returns the items without their section has not kept the watch section. The move
// still succeeds, but the controller stops offering the section and shows b as an ordinary item
// again.
void TestControllerFlow::watchLostByTheServerTurnsTheSectionOff() {
    FlowRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    rig.showFlow(QStringLiteral("a b c"));
    rig.setServerFlow(QStringLiteral("a b c"));
    // The reply is built from the body just sent, so ids and order come back intact and the
    // missing section is the one difference the controller can react to.
    rig.putReply = [](const Json &body) {
        Json items = body["items"];
        for (Json &entry : items) entry.erase("section");
        return Json{{"items", items}};
    };
    QVERIFY(c.workflowWatchSupported());
    const qint64 revision = c.localRevision();
    QVERIFY(waitResult(c.moveWorkflowToSection({taskRef("b")}, QStringLiteral("watch"))));
    QVERIFY(!c.workflowWatchSupported());
    QCOMPARE(flowOrder(c.workflowItems()), QStringLiteral("a b c"));
    // The move and the fall back to no section together raise the revision by one, not by two.
    QCOMPARE(c.localRevision(), revision + 1);
    // Replies that prove nothing keep the section.
    QVERIFY(FlowController::_workflowEchoKeepsWatch(Json::array(), {taskRef("b")}));
    QVERIFY(FlowController::_workflowEchoKeepsWatch(Json{{"items", Json::array({1})}}, {taskRef("b")}));
    // A well-formed list that lacks b does count as proof. The two replies above do not: one has
    // no items key and the other has an entry that is not a map.
    QVERIFY(!FlowController::_workflowEchoKeepsWatch(Json{{"items", Json::array()}}, {taskRef("b")}));
}

// The steps build on each other: each starts from the order the previous one left, so changing one
// changes the expected strings after it.
void TestControllerFlow::sectionMovesOnTheWebRoad() {
    FlowRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    rig.showFlow(QStringLiteral("a b* c d*"));
    rig.setServerFlow(QStringLiteral("a b* c d*"));
    // Into a section with items: after its last one, in Flow order.
    QVERIFY(waitResult(c.moveWorkflowToSection({taskRef("c"), taskRef("a")}, QStringLiteral("watch"))));
    QCOMPARE(flowOrder(c.workflowItems()), QStringLiteral("b* d* a* c*"));
    QCOMPARE(rig.serverOrder(), QStringLiteral("b* d* a* c*"));
    // Into an empty section: a section change only.
    QVERIFY(waitResult(c.moveWorkflowToSection({taskRef("d")}, QStringLiteral("focus"))));
    QCOMPARE(flowOrder(c.workflowItems()), QStringLiteral("b* d a* c*"));
    // A move onto a watched target joins its section.
    QVERIFY(waitResult(c.moveWorkflow({taskRef("d")}, taskRef("b"), false)));
    QCOMPARE(flowOrder(c.workflowItems()), QStringLiteral("d* b* a* c*"));
    QVERIFY(!waitResult(c.moveWorkflowToSection({taskRef("zz")}, QStringLiteral("focus"))));
}

// The two messages tell the stages of refusal apart. x is known locally but outside the Flow, so
// it passes the access check and fails in the order functions; ghost is not known at all and fails
// the access check.
void TestControllerFlow::refusals() {
    FlowRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    rig.showFlow(QStringLiteral("a b"), {QStringLiteral("x")});
    // Removing what is not in the Flow is refused by the order functions: nothing is sent.
    QVERIFY(!waitResult(c._workflowAction(QStringLiteral("remove"), removing("x"))));
    QCOMPARE(*c.workflowActionError(), QStringLiteral("Couldn't update the Flow."));
    QCOMPARE(flowOrder(c.workflowItems()), QStringLiteral("a b"));
    // A ref not in the local lists, or no right to write, is an access refusal.
    QVERIFY(!waitResult(c._workflowAction(QStringLiteral("remove"), removing("ghost"))));
    QCOMPARE(*c.workflowActionError(), QStringLiteral("You don't have access, or an action is pending review."));
    c.m_sync.offline = true;
    QVERIFY(!waitResult(c.clearWorkflow()));
    QCOMPARE(*c.workflowActionError(), QStringLiteral("You don't have access, or an action is pending review."));
    // Reset so that the load error set next is the only reason left for refusing a write.
    c.m_sync.offline = false;
    c.m_data.workflowError = QStringLiteral("Couldn't load the Flow.");
    QVERIFY(!c.canMutateWorkflow());
    // Checked once at the end, so it covers each of the calls above.
    QVERIFY(rig.server.requests().isEmpty());
}

// A native write is a read for the token, a POST carrying that token with a single action, and
// then a refresh. Sections do not exist on this road, so moving to watch is refused.
void TestControllerFlow::nativeRoad() {
    FlowRig rig;
    rig.activate();
    auto &c = *rig.controller;
    c.m_access.workflowMutationSupported = true;
    c.skipRefresh = true;
    rig.showFlow(QStringLiteral("a b"), {QStringLiteral("x")});
    QVERIFY(!c.workflowWatchSupported());
    QVERIFY(!waitResult(c.moveWorkflowToSection({taskRef("a")}, QStringLiteral("watch"))));

    // The read answers k1 and the write answers k2, so finding k1 in the POST shows that the token
    // came from the read just before it.
    rig.server.enqueueFor("GET", "/api/workflow/native",
                          AccountServer::ok(QByteArray::fromStdString(nativeFlow("k1", {"a", "b"}).dump())));
    rig.server.enqueueFor("POST", "/api/workflow/native",
                          AccountServer::ok(QByteArray::fromStdString(nativeFlow("k2", {"a", "x", "b"}).dump())));
    WorkflowChange add;
    add.item = taskRef("x");
    add.position = 1;
    auto write = c._workflowAction(QStringLiteral("add"), add);
    // Busy must hold from the start of the write until its result, so it is checked before the
    // result is awaited.
    QVERIFY(c.workflowBusy());
    QVERIFY(waitResult(write));
    QVERIFY(!c.workflowBusy());
    QCOMPARE(c.refreshes, 1);
    Json sent;
    for (const RecordedRequest &r : rig.server.requests()) {
        if (r.method == "POST") sent = parseJson(r.body);
    }
    QCOMPARE(sent, (Json{{"token", "k1"}, {"action", "add"}, {"item", taskRef("x").toJson()}, {"position", 1}}));

    // The native protocol has no section action; a malformed read is a plain failure.
    QVERIFY(!waitResult(c._workflowAction(QStringLiteral("section"), removing("a"))));
    QCOMPARE(*c.workflowActionError(), QStringLiteral("Couldn't update the Flow."));
    // The token is valid but an entry has no id, so the whole read is rejected and the POST count
    // stays at one.
    rig.server.enqueueFor("GET", "/api/workflow/native", AccountServer::ok(R"({"token":"k3","items":[{"type":"task"}]})"));
    QVERIFY(!waitResult(c._workflowAction(QStringLiteral("remove"), removing("a"))));
    QCOMPARE(*c.workflowActionError(), QStringLiteral("Couldn't update the Flow."));
    QCOMPARE(rig.requestsTo("POST", "/api/workflow/native"), 1);
    // Busy has to end after failed writes as well as after successful ones.
    QVERIFY(!c.workflowBusy());
}

// On this road the writes land in the fixture repository, so the checks read its order and its
// section map directly. Each write is followed by one refresh, hence two at the end.
void TestControllerFlow::demoRoad() {
    FlowDemoRig rig;
    FlowController &c = *rig.controller;
    FixtureZidurezRepository *demo = rig.demo.get();
    std::vector<TaskItem> tasks = {plainTask("a"), plainTask("b"), plainTask("c")};
    // The refs must also be in the controller's own lists, c included, or the add would be refused
    // as unknown.
    c.m_data.tasks = SharedList<TaskItem>(tasks);
    demo->setFixtureWorkflow({taskRef("a"), taskRef("b")});
    demo->setFixtureWorkflowSections({{taskRef("a"), QStringLiteral("focus")}, {taskRef("b"), QStringLiteral("watch")}});
    QVERIFY(c.workflowWatchSupported());

    WorkflowChange add;
    add.item = taskRef("c");
    add.position = 0;
    // An add takes no section on this road: c asks for watch and is expected in focus. The section
    // action below is what moves an item.
    add.section = QStringLiteral("watch");
    QVERIFY(waitResult(c._workflowAction(QStringLiteral("add"), add)));
    QCOMPARE(demo->fixtureWorkflow(), (std::vector<WorkflowRef>{taskRef("c"), taskRef("a"), taskRef("b")}));
    QCOMPARE(demo->fixtureWorkflowSections().value(taskRef("c")), QStringLiteral("focus"));
    QCOMPARE(demo->fixtureWorkflowSections().value(taskRef("b")), QStringLiteral("watch"));

    WorkflowChange section;
    section.items = {taskRef("a")};
    section.section = QStringLiteral("watch");
    QVERIFY(waitResult(c._workflowAction(QStringLiteral("section"), section)));
    QCOMPARE(demo->fixtureWorkflowSections().value(taskRef("a")), QStringLiteral("watch"));
    QCOMPARE(c.refreshes, 2);
}

// Hidden sections, hidden columns and collapsed sections are reduced to known names before they
// are stored, and are checked again when read back.
void TestControllerFlow::layoutPreferences() {
    FlowRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    // Preferences are kept per server and user, so this scope has to match the signed-in session
    // or the reads would find nothing.
    const WorkspaceScope scope{rig.server.url(), QStringLiteral("u1")};
    // A missing record and a missing key both come back as null, so a preference that was not
    // written fails its comparison.
    auto stored = [&](const char *key) {
        const std::optional<Json> prefs = waitResult(rig.store->read(scope, QStringLiteral("preferences")));
        return prefs ? prefs->value(key, Json()) : Json();
    };

    // "other" is not a known table and does not count as one left visible, so this would hide both
    // tables and is refused.
    QVERIFY(!waitResult(c.updateWorkflowHiddenSections({"focus", "watch", "other"})));
    QCOMPARE(*c.settingsError(), QStringLiteral("At least one table must stay visible."));
    QVERIFY(c.workflowHiddenSections().isEmpty());
    QVERIFY(waitResult(c.updateWorkflowHiddenSections({"watch", "other"})));
    QCOMPARE(stored("workflowHiddenSections"), Json::array({"watch"}));
    QCOMPARE(c.workflowHiddenSections(), QSet<QString>({"watch"}));
    QVERIFY(waitResult(c.updateWorkflowHiddenColumns({"tags", "due", "other"})));
    QCOMPARE(stored("workflowHiddenColumns"), Json::array({"due", "tags"}));

    // This setter returns nothing to await: the set changes at once and the store follows later,
    // so the stored value is polled.
    c.setWorkflowSectionCollapsed(QStringLiteral("focus"), true);
    QCOMPARE(c.workflowCollapsedSections(), QSet<QString>({"focus"}));
    QVERIFY(spinTill([&] { return stored("workflowCollapsedSections") == Json::array({"focus"}); }));
    int notified = 0;
    QObject::connect(&c, &ZidurezController::changed, [&] { ++notified; });
    // Neither a repeated value nor an unknown section is a change, so no listener is notified.
    c.setWorkflowSectionCollapsed(QStringLiteral("focus"), true);
    c.setWorkflowSectionCollapsed(QStringLiteral("other"), true);
    QCOMPARE(notified, 0);

    // Values another version wrote are read back in their valid form only.
    waitResult(rig.store->writeAtomic(scope, QStringLiteral("preferences"),
                                      Json{{"workflowHiddenSections", Json::array({"focus", "watch"})},
                                           {"workflowLayout", "grid"}}));
    c.m_prefs.workflowLayout = QStringLiteral("cards");
    waitResult(c._loadDevicePreferences(c.sessionEpoch()));
    // Hiding both tables breaks the rule that one stays visible, so the stored list is dropped as
    // a whole, not trimmed.
    QVERIFY(c.workflowHiddenSections().isEmpty());
    QCOMPARE(c.workflowLayout(), QStringLiteral("cards"));

    // Without a store a server workspace cannot keep them.
    FlowRig bare(false);
    bare.signIn();
    QVERIFY(!waitResult(bare.controller->updateWorkflowHiddenColumns({"due"})));
    QCOMPARE(*bare.controller->settingsError(), QStringLiteral("Secure local storage isn't available."));
    QVERIFY(bare.controller->workflowHiddenColumns().isEmpty());
}

QTEST_GUILESS_MAIN(TestControllerFlow)
#include "tst_controller_flow.moc"
