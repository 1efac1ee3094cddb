// The tags and assignees of one task being chosen: catalogs and candidate lists read afresh, drafts
// that guard against changes from elsewhere, created tags recovered from the queue, and a task
// window's draft that no longer blocks the next change once its write was accepted.

#include "state/struct_rig.h"
#include "task_tools_rig.h"

#include "app/state/task_tools/task_assignees.h"
#include "app/models/json_read.h"
#include "app/state/task_tools/task_tags.h"
#include "support/clock_keeping_repository.h"

#include <QSignalSpy>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// The owner defaults to "u1", the account the rig signs in. Passing another id makes a tag that
// does not belong to the user.
Json tagJson(const char *id, const char *name, const char *owner = "u1") {
    return Json{{"id", id}, {"name", name}, {"color", "#22c55e"}, {"userId", owner}};
}
Json personJson(const char *id) { return Json{{"id", id}, {"name", id}, {"email", std::string(id) + "@x.io"}}; }

// A controller that answers as a task window's does; its writes are carried elsewhere.
class SelectionsWindowController : public OpenController {
public:
    using OpenController::OpenController;

protected:
    // The one difference from OpenController. The holders run unchanged on top of it, so the test
    // covers how they behave inside a task window.
    bool _isTaskWindow() const override { return true; }
};

// The server rig with one own task "t1" in group "g1", the queue active and every write kept queued.
template <typename Controller = OpenController> struct SelectionRig {
    // The order of the members matters: they are destroyed from the bottom up, so the controller
    // goes first, while the store, the repository, the clock and the server it uses still exist.
    FakeHttpServer server;
    // Shared with the repository, which work still running at the end may hold past the rig.
    std::shared_ptr<FakeClock> sharedClock = std::make_shared<FakeClock>();
    // A reference into the shared clock, so sharedClock must stay declared above it. Tests and
    // options can use the clock directly while the repository shares its ownership.
    FakeClock &clock = *sharedClock;
    QTemporaryDir folder;
    std::shared_ptr<MemorySecureSecretStore> secrets = std::make_shared<MemorySecureSecretStore>();
    std::shared_ptr<HttpZidurezRepository> repo;
    std::shared_ptr<EncryptedWorkspaceStore> store;
    std::unique_ptr<Controller> controller;

    // `receipts`: what the queue's journal holds when the account's queue starts.
    explicit SelectionRig(QStringList tagIds = {}, Json receipts = Json::array()) {
        // Throwing ends the test right here. A rig without a server or folder would otherwise fail
        // later, at some unrelated check.
        if (!server.listen() || !folder.isValid())
            throw std::runtime_error("rig set-up failed");
        repo = repositoryKeepingClock(sharedClock, server.url().toString(), secrets, false, nullptr);
        ZidurezController::Options options;
        store = std::make_shared<EncryptedWorkspaceStore>(folder.path(), secrets);
        options.workspaceStore = store;
        // The same address is used for the scope of the journal below. Were the two to differ, the
        // queue would look for its journal elsewhere and start without the receipts.
        options.workspaceOrigin = server.url();
        options.clock = &clock;
        controller = std::make_unique<Controller>(repo, options);
        signInAna(server, *repo, *controller);
        // With no receipts no journal is written, and the queue starts as it would for a new
        // account.
        if (!receipts.empty()) {
            const Json journal{{"version", 1}, {"operations", Json::array()}, {"receipts", receipts},
                               {"confirmedDocumentRevisions", Json::object()}, {"focusSessions", Json::object()},
                               {"syncLog", Json::array()}};
            auto write = store->writeAtomic(WorkspaceScope{server.url(), QStringLiteral("u1")}, QStringLiteral("journal"),
                                            journal);
            waitResult(write);
        }
        // Comes after the journal is written, because the queue reads it on starting. Receipts
        // stored later would not be seen.
        activateQueueOf(*controller);
        setTask(tagIds, {}, QStringLiteral("g1"));
    }
    ~SelectionRig() {
        // A test may already have disposed of the controller, and that should not happen twice.
        if (!controller->disposed())
            controller->dispose();
        // Ends the open requests while the server and clock still exist, since the members are
        // destroyed only after this body.
        endRequestsBeforeClock(server);
    }

    // Replaces the whole task list behind the queue's back, so no operation is recorded. That is
    // how the tests imitate a change made on another device.
    void setTask(const QStringList &tagIds, const QStringList &assignees, const QString &groupId) {
        // Going through TaskItem and back gives a row with all its usual keys, in which only the
        // group and the assignees are then replaced.
        Json row = TaskItem(taskRow("t1", "Report", tagIds)).toJson();
        row["groupId"] = groupId;
        row["assigneeUserIds"] = jsonread::textList(assignees);
        controller->m_data.tasks = std::vector<TaskItem>{TaskItem::fromJson(row)};
    }
    // Needs at least one task in the list. After a test in which the task is removed, look at
    // controller->tasks() instead.
    TaskItem task() const { return controller->tasks()[0]; }
    // Queues one answer for a method and path. A save reads its list again, so the tests queue
    // another answer for it. A delay holds the response back and leaves time to act while the
    // request is open.
    void answer(const char *method, const char *path, const Json &data, int delayMs = 0) {
        FakeResponse response = ok(data);
        response.headDelayMs = delayMs;
        server.enqueueFor(method, path, response);
    }
    // Everything but a GET counts as a write, so a zero shows that nothing was changed on the
    // server, whatever the path.
    int writesSent() const {
        int writes = 0;
        for (const RecordedRequest &r : server.requests()) {
            if (r.method != "GET")
                ++writes;
        }
        return writes;
    }
    // Reads the stored draft of "t1" and not the holder's memory, so it shows what a reopened
    // picker would find.
    std::optional<Json> draft(const char *kind) {
        auto read = controller->getEntityFormDraft(QString::fromLatin1(kind), QStringLiteral("t1"));
        return waitResult(read);
    }
};

const char *kAssigneesPath = "/api/shares/assignees";

} // namespace

// Tags and assignees go through the same steps: load a list, keep the choice as a draft, check it
// again on saving, and write. The tests differ in which of these steps is disturbed, and most use
// the server rig with its single task.
class TestTaskSelections : public QObject {
    Q_OBJECT
private slots:
    // Beta belongs to "u2" while the user is "u1". One such entry makes the whole answer doubtful,
    // so not even the user's own Alpha is offered.
    void aForeignTagRefusesTheWholeCatalog() {
        SelectionRig<> rig;
        rig.answer("GET", "/api/tags", Json::array({tagJson("a", "Alpha"), tagJson("b", "Beta", "u2")}));
        TaskTagsController tags(rig.controller.get(), QStringLiteral("t1"));
        QVERIFY(!waitResult(tags.load()));
        QCOMPARE(tags.error(), std::optional<QString>(QStringLiteral("Couldn't load the catalog or the draft.")));
        QVERIFY(!tags.confirmed());
        QVERIFY(!tags.canEdit());
        QVERIFY(tags.candidates().empty());
    }

    // The draft remembers the tags it started from, here "a". When the task no longer has "a" at
    // the save, writing "a" and "b" would bring back a tag that was removed elsewhere, so the save
    // stops.
    void tagsChangedElsewhereRefuseTheSaveAndSendNothing() {
        SelectionRig<> rig({QStringLiteral("a")});
        rig.controller->m_sync.offline = true;
        rig.answer("GET", "/api/tags", Json::array({tagJson("a", "Alpha"), tagJson("b", "Beta")}));
        TaskTagsController tags(rig.controller.get(), QStringLiteral("t1"));
        QVERIFY(waitResult(tags.load()));
        QCOMPARE(tags.selection(), QStringList{"a"});
        QCOMPARE(rig.controller->tags().size(), size_t(2));

        // Duplicates and empty ids are never stored.
        QVERIFY(!waitResult(tags.saveDraft({"a", "a"})));
        QVERIFY(!waitResult(tags.saveDraft({"a", ""})));
        QCOMPARE(tags.selection(), QStringList{"a"});

        QVERIFY(waitResult(tags.saveDraft({"a", "b"})));
        // Another device removed "a" meanwhile.
        rig.setTask({}, {}, QStringLiteral("g1"));
        // Drops the requests made by the load, so the empty list checked below speaks of the save
        // alone.
        rig.server.clearRequests();
        QVERIFY(!waitResult(tags.save()));
        QCOMPARE(tags.error(), std::optional<QString>(QStringLiteral("The tags changed. Review them before saving.")));
        QVERIFY(rig.server.requests().isEmpty());
        QVERIFY(rig.controller->queue()->operations().empty());
        // The choice survives in the draft.
        const std::optional<Json> draft = rig.draft("task-tags");
        QVERIFY(draft);
        // The refusal keeps the user's choice, which can then be compared with the task's present
        // tags.
        QCOMPARE((*draft)["fields"]["tagIds"], Json::array({"a", "b"}));
    }

    void createdTagsAreRecoveredOnlyForTheirOwner() {
        // Two creations whose pickers went away before applying them: one of Ana's, one of someone else.
        Json receipts = Json::array();
        // Gives the receipts "new-u1" and "new-u2" for the same task, alike except for their
        // owner, so that only the owner can decide which one is recovered.
        for (const char *owner : {"u1", "u2"}) {
            const std::string id = std::string("new-") + owner;
            receipts.push_back(Json{{"opId", "op-" + id}, {"resourceId", "created-tag"}, {"taskId", "t1"},
                                    {"serverReceipt", tagJson(id.c_str(), "New", owner)},
                                    {"resolvedAt", "2026-01-01T00:00:00.000Z"}});
        }
        SelectionRig<> rig({}, receipts);
        auto &c = *rig.controller;
        // Confirms that the queue took both receipts from the journal. Without this, a journal
        // that was not read would look like a recovery.
        QCOMPARE(c.queue()->createdTagReceipts(QStringLiteral("t1")).size(), size_t(2));

        rig.answer("GET", "/api/tags", Json::array({tagJson("new-u1", "New")}));
        TaskTagsController tags(&c, QStringLiteral("t1"));
        QVERIFY(waitResult(tags.load()));
        // The task has no tags, so this id can only have come from the receipt.
        QCOMPARE(tags.selection(), QStringList{"new-u1"});
        const std::vector<Json> left = c.queue()->createdTagReceipts(QStringLiteral("t1"));
        QCOMPARE(left.size(), size_t(1));
        QCOMPARE(left[0]["serverReceipt"]["id"], Json("new-u2"));
        // The other owner's receipt is still in the queue, and it is enough to count as pending.
        QVERIFY(tags.hasConfirmedTagPending());
        const std::optional<Json> draft = rig.draft("task-tags");
        QVERIFY(draft);
        QCOMPARE((*draft)["fields"]["tagIds"], Json::array({"new-u1"}));

        // While a created tag awaits recovery no other creation starts.
        rig.server.clearRequests();
        QVERIFY(!waitResult(tags.createTag(QStringLiteral("Other"), QStringLiteral("#ef4444"))));
        QCOMPARE(tags.error(),
                 std::optional<QString>(QStringLiteral("Recover the tag you just created before creating another.")));
        QVERIFY(rig.server.requests().isEmpty());
    }

    void aCreatedTagJoinsTheChoiceAndItsReceiptIsConsumed() {
        SelectionRig<> rig;
        rig.answer("GET", "/api/tags", Json::array({tagJson("a", "Alpha")}));
        TaskTagsController tags(rig.controller.get(), QStringLiteral("t1"));
        QVERIFY(waitResult(tags.load()));
        // A name of blanks creates nothing.
        QVERIFY(!waitResult(tags.createTag(QStringLiteral("   "), QStringLiteral("#ef4444"))));
        Json made = tagJson("n", "Urgent");
        // tagJson gives every tag the same colour, so the answer is set to the one asked for, as a
        // server would return it.
        made["color"] = "#ef4444";
        rig.answer("POST", "/api/tags", made);
        const std::optional<FocusTag> tag = waitResult(tags.createTag(QStringLiteral("  Urgent "), QStringLiteral("#ef4444")));
        QVERIFY2(tag, qPrintable(tags.error().value_or(QString())));
        // The blanks around "Urgent" are gone in the request, so the trimmed name is what is sent
        // and not just what is checked.
        QCOMPARE(bodyOf(requestsTo(rig.server, "POST", "/api/tags").value(0)),
                 (Json{{"name", "Urgent"}, {"color", "#ef4444"}}));
        QCOMPARE(tags.selection(), QStringList{"n"});
        // The one tag of the catalog plus the new one, added without reading the catalog again.
        QCOMPARE(tags.candidates().size(), size_t(2));
        // A receipt left here would be recovered by the next load and would block further
        // creations until then.
        QVERIFY(rig.controller->queue()->createdTagReceipts(QStringLiteral("t1")).empty());
        QVERIFY(!tags.hasConfirmedTagPending());
        // Chosen, not yet written to the task.
        QVERIFY(rig.task().tagIds().isEmpty());
    }

    void assigneeChoicesMustBeDistinctNonEmptyAndAtMostAHundred() {
        DemoToolsRig rig;
        TaskAssigneesController people(rig.controller.get(), QStringLiteral("task-1"));
        QVERIFY(waitResult(people.load()));
        QCOMPARE(people.candidates().size(), size_t(3));
        const QStringList before = people.selection();
        QStringList hundred;
        // Runs from 0 to 100 and so gives 101 ids, one too many. Removing the last leaves p0 to
        // p99, exactly the hundred allowed.
        for (int i = 0; i < 101; ++i)
            hundred << QStringLiteral("p%1").arg(i);
        QVERIFY(!waitResult(people.saveDraft(hundred)));
        QVERIFY(!waitResult(people.saveDraft({"demo-rocio", "demo-rocio"})));
        QVERIFY(!waitResult(people.saveDraft({""})));
        QCOMPARE(people.selection(), before);
        hundred.removeLast();
        // None of these ids is among the three candidates, yet the draft is accepted: saveDraft
        // checks the form of the choice, and access is checked on saving.
        QVERIFY(waitResult(people.saveDraft(hundred)));

        // The demo writes at once and drops the draft.
        QVERIFY(waitResult(people.saveDraft({"demo-rocio"})));
        QVERIFY(waitResult(people.save()));
        QCOMPARE(rig.task("task-1").assigneeUserIds(), QStringList{"demo-rocio"});
        auto read = rig.controller->getEntityFormDraft(QStringLiteral("task-assignees"), QStringLiteral("task-1"));
        QVERIFY(!waitResult(read));
    }

    // Who may be assigned depends on the task's group, so a list asked for in "g1" is worthless
    // once the task is in "g2". The load ends with false but without an error, because nothing
    // went wrong that the user should read about.
    void aTaskMovedDuringTheLoadEndsItQuietly() {
        SelectionRig<> rig;
        rig.answer("GET", kAssigneesPath, Json::array({personJson("u1")}), 150);
        TaskAssigneesController people(rig.controller.get(), QStringLiteral("t1"));
        auto load = people.load();
        // True right after the call, so the load is under way before the test moves the task.
        QVERIFY(people.loading());
        rig.setTask({}, {}, QStringLiteral("g2"));
        QVERIFY(!waitResult(load));
        QVERIFY(!people.error());
        QVERIFY(!people.loading());
        QVERIFY(!people.loaded());
    }

    void aPersonWhoLostAccessBlocksTheSave() {
        SelectionRig<> rig;
        rig.controller->m_sync.offline = true;
        rig.answer("GET", kAssigneesPath, Json::array({personJson("u1"), personJson("u2")}));
        TaskAssigneesController people(rig.controller.get(), QStringLiteral("t1"));
        QVERIFY(waitResult(people.load()));
        QCOMPARE(requestsTo(rig.server, "GET", kAssigneesPath).value(0).query(), QByteArray("taskId=t1"));
        QVERIFY(waitResult(people.saveDraft({"u2"})));
        // The save asks for the list again and gets this shorter one, from which the chosen "u2"
        // is missing.
        rig.answer("GET", kAssigneesPath, Json::array({personJson("u1")}));
        QVERIFY(!waitResult(people.save()));
        QCOMPARE(people.error(), std::optional<QString>(QStringLiteral(
                                     "Some assignees no longer have access. Remove them from the selection to save.")));
        // The fresh list is kept even though the save was refused, so the picker shows who can
        // still be chosen.
        QCOMPARE(people.candidates().size(), size_t(1));
        QCOMPARE(rig.writesSent(), 0);
        QVERIFY(rig.controller->queue()->operations().empty());
        QVERIFY(rig.task().assigneeUserIds().isEmpty());
    }

    void theChoiceIsFrozenWhileSaving() {
        SelectionRig<> rig;
        rig.controller->m_sync.offline = true;
        rig.answer("GET", kAssigneesPath, Json::array({personJson("u1"), personJson("u2")}));
        TaskAssigneesController people(rig.controller.get(), QStringLiteral("t1"));
        QVERIFY(waitResult(people.load()));
        QVERIFY(waitResult(people.saveDraft({"u2"})));
        // The delay keeps the save busy with its second reading of the list for 150 ms, time
        // enough to try a change.
        rig.answer("GET", kAssigneesPath, Json::array({personJson("u1"), personJson("u2")}), 150);
        auto save = people.save();
        QVERIFY(people.saving());
        // The user's own change during a save is refused, the draft stays as it was.
        QVERIFY(!waitResult(people.saveDraft({"u1"})));
        QVERIFY(waitResult(save));
        // The choice from before the save was written, so the refused change to "u1" did not slip
        // in.
        QCOMPARE(rig.task().assigneeUserIds(), QStringList{"u2"});
    }

    void aGoneTaskIsReportedToTheController() {
        SelectionRig<> rig;
        rig.server.enqueueFor("GET", kAssigneesPath, failure(404, QStringLiteral("Task not found")));
        TaskAssigneesController people(rig.controller.get(), QStringLiteral("t1"));
        QVERIFY(!waitResult(people.load()));
        QVERIFY(people.error());
        // The 404 does more than set an error: the controller takes the task out of its list, so
        // other views stop showing it as well.
        QVERIFY(rig.controller->tasks().empty());
    }

    // The second round is the real test. A draft left over from the first would still have the old
    // tags or people as its base and would make the next save look like a conflict.
    void aTaskWindowEditsTagsAndAssigneesTwiceInARow() {
        SelectionRig<SelectionsWindowController> rig;
        auto &c = *rig.controller;
        c.m_sync.offline = true;
        const Json catalog = Json::array({tagJson("a", "Alpha"), tagJson("b", "Beta")});
        rig.answer("GET", "/api/tags", catalog);
        TaskTagsController tags(&c, QStringLiteral("t1"));
        QVERIFY(waitResult(tags.load()));
        for (const QStringList &choice : {QStringList{"a"}, QStringList{"a", "b"}}) {
            // Each save reads the catalog again, so every round needs an answer of its own.
            rig.answer("GET", "/api/tags", catalog);
            QVERIFY(waitResult(tags.saveDraft(choice)));
            QVERIFY2(waitResult(tags.save()), qPrintable(tags.error().value_or(QString())));
            QCOMPARE(rig.task().tagIds(), choice);
            QVERIFY(!rig.draft("task-tags"));
        }

        const Json people = Json::array({personJson("u1"), personJson("u2")});
        rig.answer("GET", kAssigneesPath, people);
        TaskAssigneesController assignees(&c, QStringLiteral("t1"));
        QVERIFY(waitResult(assignees.load()));
        // The second choice puts "u2" before "u1", unlike the candidate list. The comparison is
        // between ordered lists, so the order of choosing has to be kept.
        for (const QStringList &choice : {QStringList{"u2"}, QStringList{"u2", "u1"}}) {
            rig.answer("GET", kAssigneesPath, people);
            QVERIFY(waitResult(assignees.saveDraft(choice)));
            QVERIFY2(waitResult(assignees.save()), qPrintable(assignees.error().value_or(QString())));
            QCOMPARE(rig.task().assigneeUserIds(), choice);
        }
        QVERIFY(!rig.draft("task-assignees"));
    }

    // A picker's holder is its child: closing the task detail while the catalog or the candidate
    // list is on its way deletes it, and the late answer must not be written into it.
    void aHolderDeletedWhileItsListLoadsIsLeftAlone_data() {
        QTest::addColumn<bool>("tags");
        QTest::newRow("tags") << true;
        QTest::newRow("assignees") << false;
    }
    void aHolderDeletedWhileItsListLoadsIsLeftAlone() {
        QFETCH(bool, tags);
        SelectionRig<> rig;
        const Json list = tags ? Json::array({tagJson("a", "Alpha")}) : Json::array({personJson("u1")});
        rig.answer("GET", tags ? "/api/tags" : kAssigneesPath, list, 150);
        auto *picker = new QObject;
        // Both holders share this base, so the same steps run for tags and assignees. The pointer
        // dangles after the picker is deleted and is not touched again.
        DraftedSelection *holder = nullptr;
        if (tags)
            holder = new TaskTagsController(rig.controller.get(), QStringLiteral("t1"), picker);
        else
            holder = new TaskAssigneesController(rig.controller.get(), QStringLiteral("t1"), picker);
        auto load = holder->load();
        // Makes sure that the request has arrived before the picker goes. The 150 ms delay then
        // puts the deletion between request and answer.
        QVERIFY(rig.server.waitForRequests(1));
        delete picker;
        // The run is held by the test and outlives the holder. It must still end, with an empty or
        // false result, and not wait for an object that is gone.
        QVERIFY(!waitResult(load));
        QCOMPARE(rig.server.requestCount(), 1);
    }

    void aNewSessionSilencesRunningSteps() {
        SelectionRig<> rig;
        rig.answer("GET", "/api/tags", Json::array({tagJson("a", "Alpha")}), 150);
        TaskTagsController tags(rig.controller.get(), QStringLiteral("t1"));
        auto load = tags.load();
        // Attached after load() was called, so the signal for the start of the load is not counted
        // and any later one is a fault of the old session's steps.
        QSignalSpy spy(&tags, &TaskTagsController::changed);
        // Stands for a sign-out or a new sign-in while the catalog is on its way: steps started
        // under the old number must not touch the holder any more.
        rig.controller->m_session.sessionEpoch += 1;
        QVERIFY(!waitResult(load));
        QVERIFY(!tags.error());
        QVERIFY(!tags.confirmed());
        QCOMPARE(spy.count(), 0);
    }
};

// Runs with a QCoreApplication, which is enough for holders without widgets. A test that creates a
// picker could not live in this program.
QTEST_GUILESS_MAIN(TestTaskSelections)
#include "tst_task_selections.moc"
