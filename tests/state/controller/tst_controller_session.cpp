// Session restore, sign-in, sign-out and the full refresh over real sockets and a real encrypted store.

#include "../controller_rig.h"

#include "app/data/durable_queue.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

// Drives the controller through session restore, sign-in, sign-out and refresh against a fake HTTP
// server and an on-device store, then checks its public state. Each test builds its own rig, so no
// state passes between tests. A test first stores a session or signs in, then bends the server's
// answers through path overrides or a new default handler, runs one controller operation, and
// compares phase, shown items, messages and request counts. Timers are moved by advancing the
// rig's clock, while socket traffic needs the real event loop, which is why clock steps are
// followed by waits.
class TestControllerSession : public QObject {
    Q_OBJECT

private slots:
    void restoreWithSnapshotAndNoNetworkWorksOffline();
    void restoreForAnotherAccountDropsTheCachedCopy();
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once per row, so
    // the two names must change together.
    void anAcknowledgedChangeSurvivesAnOfflineRestart_data();
    void anAcknowledgedChangeSurvivesAnOfflineRestart();
    void localEditDuringStartupDefersTheLoad();
    void unauthorizedStartupSyncEndsTheSession();
    void twoRefreshCallsShareOneLoad();
    void quietRefreshFailureRetriesInTheBackground();
    void identityRefusalEndsTheSessionOtherRefusalsKeepIt_data();
    void identityRefusalEndsTheSessionOtherRefusalsKeepIt();
    void signOutDuringAWaitDropsTheOldSession_data();
    void signOutDuringAWaitDropsTheOldSession();
    void unsentEditsStayWithTheirAccount();
    void signOutLeavesANewSignInAlone();
    void passwordRefusedSignsOut();
    void aQueuedWriteRefusedWith401EndsTheSessionOnce();
};

void TestControllerSession::restoreWithSnapshotAndNoNetworkWorksOffline() {
    ControllerRig rig;
    rig.storeSession(QStringLiteral("u1"));
    rig.storeSnapshot(QStringLiteral("u1"), workspaceWith({taskNamed(QStringLiteral("t1"), QStringLiteral("Cached"))}));
    // A dropped connection gives no HTTP status at all. That is what leads to the offline phase
    // checked below; a 401 in its place would end the session.
    rig.server.setDefaultHandler([](const RecordedRequest &) { return FakeResponse::dropConnection(); });

    waitResult(rig.controller->restoreSession());

    auto &c = *rig.controller;
    QCOMPARE(c.phase(), ZidurezPhase::ready);
    QVERIFY(c.offline());
    QCOMPARE(c.user()->id(), QStringLiteral("u1"));
    QCOMPARE(titlesOf(c.tasks()), QStringList{QStringLiteral("Cached")});
    QVERIFY(!c.errorMessage());
    QVERIFY(c.queue()); // local edits can still be queued
}

// Ana changes a task or a document and the server acknowledges it; she quits before the next full
// load and starts again offline: the stored snapshot is still the sign-in's load, and the journal
// no longer holds the write. What the server acknowledged is shown, with nothing pending; the next
// stored load that has the change takes over from the acknowledgement. A snapshot that is newer
// than the acknowledgement (someone changed the item since) is shown as it stands.
void TestControllerSession::anAcknowledgedChangeSurvivesAnOfflineRestart_data() {
    QTest::addColumn<QString>("change");
    // The row names are also the switches of the test: it compares them in full and by the
    // prefixes "document" and "snapshot". Renaming a row without its comparisons sends it silently
    // into another branch.
    for (const char *change : {"task completed", "document saved", "document renamed", "document status", "document moved",
                               "task trashed", "task restored", "snapshot newer than the acknowledgement"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

void TestControllerSession::anAcknowledgedChangeSurvivesAnOfflineRestart() {
    QFETCH(QString, change);
    const bool document = change.startsWith(QLatin1String("document"));
    const bool restored = change == QLatin1String("task restored");
    ControllerRig rig;
    // The ids granted here are the ones the rows work on: t-u1 for the task, d1 for the document
    // and g1 for the group the document is moved to.
    rig.account.overrides.insert("/api/client-capabilities",
                                 AccountServer::ok(R"({"tasks":[{"id":"t-u1","canRead":true,"canEdit":true}],)"
                                                   R"("documents":[{"id":"d1","canRead":true,"canEdit":true}],)"
                                                   R"("groups":[{"id":"g1","canRead":true,"canEdit":true}],"sprints":[],)"
                                                   R"("entityMutationVersion":1,"entityStateMutationVersion":1})"));
    const QByteArray doc = R"({"id":"d1","userId":"u1","title":"Doc","content":"<p>old</p>","contentRevision":3,)"
                           R"("updatedAt":"2026-02-01T00:00:00.000Z","status":"draft","linkedGroupIds":[]})";
    rig.account.documents = "[" + doc + "]";
    const QByteArray task = R"({"id":"t-u1","userId":"u1","title":"Server task of u1","status":"pending","updatedAt":"2026-02-01T00:00:00.000Z"})";
    const QByteArray trashed = R"({"id":"t-u1","userId":"u1","title":"Server task of u1","status":"trash","updatedAt":"2026-02-01T00:00:00.000Z"})";
    // In the restore row the task starts only in the trash, so the normal list has to be empty;
    // otherwise the task would be shown before it was restored.
    rig.account.overrides.insert("/api/tasks", AccountServer::ok(restored ? "[]" : "[" + task + "]"));
    rig.account.overrides.insert("/api/tasks/trash", AccountServer::ok(R"({"items":[)" + trashed + "]}"));
    // The server's rows once the change is applied.
    Json taskAfter = parseJson(task);
    // The three dates carry the order the test depends on: the loaded rows are from 1 February,
    // the acknowledged change from 1 March, and the reopened task of the snapshot row from 2
    // March. The acknowledgement therefore beats the first snapshot and loses to the last.
    taskAfter["updatedAt"] = "2026-03-01T10:00:00.000Z";
    Json documentAfter = parseJson(doc);
    documentAfter["updatedAt"] = "2026-03-01T10:00:00.000Z";
    DocumentPatch patch;
    QString shownAfter;
    if (change == QLatin1String("document saved")) {
        documentAfter["content"] = "<p>new</p>";
        // The loaded row has revision 3 and the save below is sent with 3, so the server's row
        // after it carries 4.
        documentAfter["contentRevision"] = 4;
        shownAfter = QStringLiteral("<p>new</p>");
    } else if (change == QLatin1String("document renamed")) {
        patch.title = QStringLiteral("Renamed");
        documentAfter["title"] = "Renamed";
        shownAfter = QStringLiteral("Renamed");
    } else if (change == QLatin1String("document status")) {
        patch.status = QStringLiteral("published");
        documentAfter["status"] = "published";
        shownAfter = QStringLiteral("published");
    } else if (change == QLatin1String("document moved")) {
        patch.linkedGroupIds = QStringList{QStringLiteral("g1")};
        documentAfter["linkedGroupIds"] = Json::array({"g1"});
        shownAfter = QStringLiteral("g1");
    } else if (change == QLatin1String("task trashed")) {
        taskAfter["status"] = "trash";
        // A trashed task has no status to compare in the normal list, so this is the word that
        // shown() returns when that list does not hold exactly one task.
        shownAfter = QStringLiteral("gone");
    } else {
        // The snapshot row ends up here as well, since its name matches none of the cases above:
        // its task is completed first and reopened later.
        taskAfter["status"] = restored ? "pending" : "completed";
        // The pointer belongs to a temporary string that lives until the end of this statement;
        // QString copies the text before then. Keeping the pointer in a variable would leave it
        // dangling.
        shownAfter = taskAfter["status"].get<std::string>().c_str();
    }
    rig.account.overrides.insert("/api/tasks/t-u1", AccountServer::ok(QByteArray::fromStdString(jsonText(taskAfter))));
    // The lifecycle answer wraps the row in a "task" member, while the plain task and document
    // paths answer with the bare row.
    rig.account.overrides.insert("/api/tasks/t-u1/lifecycle",
                                 AccountServer::ok(QByteArray::fromStdString(jsonText(Json{{"task", taskAfter}}))));
    rig.account.overrides.insert("/api/documents/d1", AccountServer::ok(QByteArray::fromStdString(jsonText(documentAfter))));
    rig.signIn(QStringLiteral("u1"));
    rig.clock.advance(std::chrono::seconds(2));
    // The snapshot has to be on the device before the change is made. It is then sure to hold the
    // old values, and only the acknowledgement can bring the new ones back after the restart.
    QVERIFY(ControllerRig::waitUntil([&] { return rig.readSlot(QStringLiteral("u1"), QStringLiteral("snapshot")).has_value(); }));

    auto *c = rig.controller.get();
    // Reduces each row to one comparable string: content, title, status or the group ids joined by
    // commas, so a move into g1 goes from an empty string to "g1". It captures the pointer c by
    // reference and so follows it to the second controller after the restart.
    const auto shown = [&c, document, &change] {
        if (document) {
            if (c->documents().size() != 1) return QString();
            const TaskDocument &d = c->documents().at(0);
            if (change == QLatin1String("document saved")) return d.content();
            if (change == QLatin1String("document renamed")) return d.title();
            if (change == QLatin1String("document status")) return d.status().value_or(QString());
            return d.linkedGroupIds().join(QLatin1Char(','));
        }
        return c->tasks().size() == 1 ? c->tasks().at(0).status() : QStringLiteral("gone");
    };
    // Used by the snapshot row alone: the task was pending before this device completed it, and
    // pending is also what the reopened row must show at the end.
    const QString before = shown();
    if (change == QLatin1String("document saved")) {
        QVERIFY(waitResult(c->enqueueDocument(QStringLiteral("d1"), shownAfter, 3)));
    } else if (document) {
        QVERIFY(waitResult(c->updateDocumentFields(QStringLiteral("d1"), patch)));
    } else if (change == QLatin1String("task trashed")) {
        QVERIFY(waitResult(c->trashTask(c->tasks().at(0))));
    } else if (restored) {
        // restoreTask takes an item from the controller's own trash list, so that list has to be
        // loaded first. The size check guards the at(0) that follows.
        waitResult(c->loadTrash());
        QCOMPARE(c->trashedTasks().size(), size_t(1));
        QVERIFY(waitResult(c->restoreTask(c->trashedTasks().at(0))));
    } else {
        QVERIFY(waitResult(c->updateStatus(c->tasks().at(0), QStringLiteral("completed"))));
    }
    // An empty queue means the write has been acknowledged. Restarting earlier would leave the
    // write in the journal, and the edit could then be shown from there without testing the
    // acknowledgement.
    QVERIFY(ControllerRig::waitUntil([&] { return c->queue()->operations().empty(); }));
    QCOMPARE(shown(), shownAfter);
    QVERIFY(!c->queue()->acknowledgedReceipts().empty());
    const bool newer = change.startsWith(QLatin1String("snapshot"));
    if (newer) {
        // Someone reopened the task after this device completed it, and that load was stored.
        Json reopened = taskAfter;
        reopened["status"] = "pending";
        reopened["updatedAt"] = "2026-03-02T10:00:00.000Z";
        Workspace::Fields fields;
        fields.tasks = {TaskItem::fromJson(reopened)};
        // Written straight into the store, replacing the sign-in's snapshot without the running
        // controller taking part, as if a later load had been saved.
        rig.storeSnapshot(QStringLiteral("u1"), Workspace(std::move(fields)));
    }

    // Quit, and start again with no network.
    rig.server.setDefaultHandler([](const RecordedRequest &) { return FakeResponse::dropConnection(); });
    // The rig now holds another controller, so c must be pointed at it before shown() or any check
    // uses it again. The server, the clock and the store stay the same, which is what makes this a
    // restart.
    rig.makeController();
    c = rig.controller.get();
    waitResult(c->restoreSession());
    QCOMPARE(c->phase(), ZidurezPhase::ready);
    QVERIFY(c->offline());
    // With no pending operation and no network, a new value on screen can come only from the
    // acknowledgement laid over the old snapshot.
    QVERIFY(c->queue() && c->queue()->operations().empty());
    QVERIFY(!c->queue()->acknowledgedReceipts().empty());
    QCOMPARE(shown(), newer ? before : shownAfter);
    // The remaining steps load the row as this device left it, which is older than the reopened
    // one, so they do not apply to this case.
    if (newer) return;

    // Online again: the load has the change, and once it is stored the acknowledgement goes.
    rig.account.overrides.insert("/api/tasks", AccountServer::ok(taskAfter["status"] == Json("trash")
                                                                     ? QByteArray("[]")
                                                                     : "[" + QByteArray::fromStdString(jsonText(taskAfter)) + "]"));
    rig.account.documents = "[" + QByteArray::fromStdString(jsonText(documentAfter)) + "]";
    // Hands requests back to the account's answers, including the overrides set above. Until this
    // line they all meet a dropped connection.
    rig.server.setDefaultHandler([&rig](const RecordedRequest &r) { return rig.account.answer(r); });
    waitResult(c->refresh());
    QCOMPARE(shown(), shownAfter);
    // The receipts outlive the refresh itself and go once the new snapshot is stored, so the clock
    // has to move before the wait can succeed.
    rig.clock.advance(std::chrono::seconds(2));
    QVERIFY(ControllerRig::waitUntil([&] { return c->queue()->acknowledgedReceipts().empty(); }));
}

void TestControllerSession::restoreForAnotherAccountDropsTheCachedCopy() {
    ControllerRig rig;
    rig.storeSession(QStringLiteral("u1"));
    rig.storeSnapshot(QStringLiteral("u1"), workspaceWith({taskNamed(QStringLiteral("t1"), QStringLiteral("Cached"))}));
    rig.account.userId = QStringLiteral("u2"); // the server knows the stored token as another account

    QStringList shown;
    // Titles are collected at every change signal because the cached copy is visible only on the
    // way: the final state is empty and could not show that it had ever appeared.
    QObject::connect(rig.controller.get(), &ZidurezController::changed, [&] {
        shown << titlesOf(rig.controller->tasks());
    });
    waitResult(rig.controller->restoreSession());

    auto &c = *rig.controller;
    QVERIFY(shown.contains(QStringLiteral("Cached"))); // shown first, from the device
    QCOMPARE(c.phase(), ZidurezPhase::signedOut);
    QVERIFY(!c.user());
    QVERIFY(c.tasks().empty());
    QVERIFY(!c.queue());
}

void TestControllerSession::localEditDuringStartupDefersTheLoad() {
    ControllerRig rig;
    rig.storeSession(QStringLiteral("u1"));
    rig.storeSnapshot(QStringLiteral("u1"), workspaceWith({taskNamed(QStringLiteral("t1"), QStringLiteral("Cached"))}));
    FakeResponse slowTasks = AccountServer::ok(rig.account.tasks());
    // Holds back the task list so that the edit below falls between the start of the load and its
    // answer.
    slowTasks.headDelayMs = 300;
    rig.account.overrides.insert("/api/tasks", slowTasks);

    auto restore = rig.controller->restoreSession();
    QVERIFY(ControllerRig::waitUntil([&] { return rig.controller->startupSyncRunning(); }));
    // Raising the revision directly is enough to stand for an edit. The load sees that local data
    // moved on while it waited and leaves its result unapplied.
    ++rig.controller->data().localRevision; // an edit on the cached copy
    waitResult(restore);

    QCOMPARE(titlesOf(rig.controller->tasks()), QStringList{QStringLiteral("Cached")});
    // Exactly one request shows that the load did go out and its answer was dropped, rather than
    // the load being skipped.
    QCOMPARE(rig.requestsTo("/api/tasks"), 1);
    // Removes the delayed answer before the clock sets off the second load, which then gets the
    // ordinary task list.
    rig.account.overrides.clear();
    rig.clock.advance(std::chrono::milliseconds(800)); // the owed refresh
    QVERIFY(ControllerRig::waitUntil([&] { return rig.requestsTo("/api/tasks") == 2 && !rig.controller->refreshing(); }));
    QVERIFY(titlesOf(rig.controller->tasks()).contains(QStringLiteral("Server task of u1")));
}

void TestControllerSession::unauthorizedStartupSyncEndsTheSession() {
    ControllerRig rig;
    rig.storeSession(QStringLiteral("u1"));
    rig.storeSnapshot(QStringLiteral("u1"), workspaceWith({taskNamed(QStringLiteral("t1"), QStringLiteral("Cached"))}));
    // The refusal comes late enough that the start-up sync is seen running even on a busy machine.
    FakeResponse refused = AccountServer::fail(401);
    refused.headDelayMs = 300;
    rig.account.overrides.insert("/api/tasks", refused);

    // The startup sync may begin and end inside one turn of the event loop: it is seen as it starts.
    std::optional<qint64> sessionEpoch;
    // Keeps the epoch from the first signal at which the sync is running. Reading it after the
    // restore would give the value from after the sign-out, and the comparison at the end would
    // prove nothing.
    QObject::connect(rig.controller.get(), &ZidurezController::changed, rig.controller.get(), [&] {
        if (!sessionEpoch && rig.controller->startupSyncRunning())
            sessionEpoch = rig.controller->sessionEpoch();
    });
    auto restore = rig.controller->restoreSession();
    QVERIFY(ControllerRig::waitUntil([&] { return sessionEpoch.has_value(); }));
    waitResult(restore);

    auto &c = *rig.controller;
    QCOMPARE(c.phase(), ZidurezPhase::signedOut);
    QVERIFY(c.tasks().empty());
    // The old session's timers and drains must fail their epoch checks.
    QVERIFY(c.sessionEpoch() > *sessionEpoch);
}

void TestControllerSession::twoRefreshCallsShareOneLoad() {
    ControllerRig rig;
    rig.signIn(QStringLiteral("u1"));
    // Sign-in asks for the same paths, so its requests are removed before counting; the counts
    // below then belong to the refresh calls alone.
    rig.server.clearRequests();

    // Neither call is waited for before the other is made, so the second finds the first still
    // under way and joins it. Waiting in between would give two loads.
    auto first = rig.controller->refresh();
    auto second = rig.controller->refresh();
    waitResult(first);
    waitResult(second);

    QCOMPARE(rig.requestsTo("/api/auth/me"), 1);
    QCOMPARE(rig.requestsTo("/api/tasks"), 1);
    QVERIFY(!rig.controller->refreshing());
}

void TestControllerSession::quietRefreshFailureRetriesInTheBackground() {
    ControllerRig rig;
    rig.signIn(QStringLiteral("u1"));
    // Puts a visible message in place first. The quiet failure must leave it untouched and report
    // through quietSyncError, while the later success clears both.
    rig.controller->session().errorMessage = QStringLiteral("Earlier message");
    rig.account.overrides.insert("/api/tasks", AccountServer::fail(500));
    rig.server.clearRequests();

    waitResult(rig.controller->_refresh(true));

    auto &c = *rig.controller;
    QVERIFY(c.quietSyncError() && !c.quietSyncError()->isEmpty()); // the server's message, quietly
    QCOMPARE(c.errorMessage(), std::optional<QString>(QStringLiteral("Earlier message")));
    QCOMPARE(titlesOf(c.tasks()), QStringList{QStringLiteral("Server task of u1")});
    QCOMPARE(c.phase(), ZidurezPhase::ready);

    rig.account.overrides.clear();
    // The two steps bracket the retry window: 3990 ms is just short of the earliest retry at 4 s,
    // so the count stays at 1, and another 1010 ms makes 5000 ms, the latest moment, so the count
    // must reach 2.
    rig.clock.advance(std::chrono::milliseconds(3990)); // the first retry waits 4 to 5 s
    QCOMPARE(rig.requestsTo("/api/tasks"), 1);
    rig.clock.advance(std::chrono::milliseconds(1010));
    QVERIFY(ControllerRig::waitUntil([&] { return rig.requestsTo("/api/tasks") == 2 && !c.refreshing(); }));
    QVERIFY(!c.quietSyncError());
    QVERIFY(!c.errorMessage());
}

void TestControllerSession::identityRefusalEndsTheSessionOtherRefusalsKeepIt_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("signedOut");
    QTest::addColumn<bool>("offline");
    QTest::newRow("identity 403") << QByteArray("/api/auth/me") << 403 << true << false;
    QTest::newRow("identity 401") << QByteArray("/api/auth/me") << 401 << true << false;
    // The same refused list with 403 keeps the session and with 401 ends it. A 403 ends it only on
    // the identity path.
    QTest::newRow("workspace list 403") << QByteArray("/api/groups") << 403 << false << false;
    QTest::newRow("workspace list 401") << QByteArray("/api/groups") << 401 << true << false;
    // Status 0 is this table's mark for a dropped connection. The session is kept and the
    // controller goes offline, and no error message is required.
    QTest::newRow("no answer") << QByteArray("/api/auth/me") << 0 << false << true;
}

void TestControllerSession::identityRefusalEndsTheSessionOtherRefusalsKeepIt() {
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    QFETCH(bool, signedOut);
    QFETCH(bool, offline);
    ControllerRig rig;
    rig.signIn(QStringLiteral("u1"));
    const qint64 sessionEpoch = rig.controller->sessionEpoch();
    rig.account.overrides.insert(path, status ? AccountServer::fail(status) : FakeResponse::dropConnection());

    waitResult(rig.controller->refresh());

    auto &c = *rig.controller;
    QCOMPARE(c.phase() == ZidurezPhase::signedOut, signedOut);
    QCOMPARE(c.offline(), offline);
    // The epoch must move exactly when the session ends; a refresh that keeps the session must not
    // invalidate work tied to it.
    QCOMPARE(c.sessionEpoch() > sessionEpoch, signedOut);
    if (status)
        QVERIFY(c.errorMessage() && !c.errorMessage()->isEmpty());
    QCOMPARE(c.tasks().empty(), signedOut); // a refresh that keeps the session keeps what is shown
}

void TestControllerSession::signOutDuringAWaitDropsTheOldSession_data() {
    // Each row names the operation to start and the request during which the sign-out arrives, so
    // that every wait listed here is interrupted once.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QByteArray>("slowPath");
    QTest::newRow("restore, session check") << QStringLiteral("restore") << QByteArray("/api/auth/me");
    QTest::newRow("restore, workspace") << QStringLiteral("restore") << QByteArray("/api/tasks");
    QTest::newRow("restore, capabilities") << QStringLiteral("restore") << QByteArray("/api/client-capabilities");
    QTest::newRow("sign-in, credentials") << QStringLiteral("signIn") << QByteArray("/api/auth/login");
    QTest::newRow("sign-in, profile") << QStringLiteral("signIn") << QByteArray("/api/auth/me");
    QTest::newRow("sign-in, workspace") << QStringLiteral("signIn") << QByteArray("/api/tasks");
    QTest::newRow("sign-in, capabilities") << QStringLiteral("signIn") << QByteArray("/api/client-capabilities");
    QTest::newRow("refresh, identity") << QStringLiteral("refresh") << QByteArray("/api/auth/me");
    QTest::newRow("refresh, workspace") << QStringLiteral("refresh") << QByteArray("/api/tasks");
    QTest::newRow("refresh, capabilities") << QStringLiteral("refresh") << QByteArray("/api/client-capabilities");
}

void TestControllerSession::signOutDuringAWaitDropsTheOldSession() {
    QFETCH(QString, start);
    QFETCH(QByteArray, slowPath);
    ControllerRig rig;
    auto &c = *rig.controller;
    // Refresh needs a signed-in account and restore needs a stored session, while the sign-in rows
    // begin with neither.
    if (start == u"refresh")
        rig.signIn(QStringLiteral("u1"));
    if (start == u"restore")
        rig.storeSession(QStringLiteral("u1"));
    // For the refresh rows the sign-in has already requested the slow path. Without clearing, the
    // wait below would be met by that old request and the sign-out would come too early.
    rig.server.clearRequests();
    FakeResponse slow = rig.account.answer(RecordedRequest{"GET", slowPath, {}, {}, 0});
    // These two paths are asked for with POST, so the answer built above for GET is replaced. Only
    // the timing differs from the account's normal answer.
    if (slowPath == "/api/auth/login" || slowPath == "/api/client-capabilities")
        slow = rig.account.answer(RecordedRequest{"POST", slowPath, {}, {}, 0});
    slow.headDelayMs = 300;
    rig.account.overrides.insert(slowPath, slow);

    QCoro::Task<> running = start == u"restore" ? c.restoreSession()
                            : start == u"signIn"
                                ? c.login(QStringLiteral("u1@example.com"), QStringLiteral("pw"))
                                : c.refresh();
    QVERIFY(rig.server.waitForRequests(1));
    // The first wait is met by any request, and this one by the slow path itself, so the operation
    // is known to be held at the step the row names.
    QVERIFY(ControllerRig::waitUntil([&] {
        for (const RecordedRequest &r : rig.server.requests())
            if (r.path() == slowPath)
                return true;
        return false;
    }));
    waitResult(c.logout());
    int notifications = 0;
    // Connected after the sign-out has finished, so its own signals are not counted. Any signal
    // from here on would come from the abandoned operation.
    QObject::connect(&c, &ZidurezController::changed, [&] { ++notifications; });
    waitResult(running, 8000);
    // Gives work queued behind the finished operation a chance to run before the state is checked.
    QTest::qWait(50);

    QCOMPARE(c.phase(), ZidurezPhase::signedOut);
    QVERIFY(!c.user());
    QVERIFY(c.tasks().empty());
    QVERIFY(c.groups().empty());
    QVERIFY(!c.queue());
    QCOMPARE(notifications, 0);
}

void TestControllerSession::unsentEditsStayWithTheirAccount() {
    ControllerRig rig;
    const QByteArray sharedDocument =
        R"([{"id":"d1","userId":"owner","title":"Shared plan","content":"","contentRevision":1}])";
    // Both accounts are given the same document id. An edit left behind under d1 would therefore
    // show up on the second account's copy.
    rig.account.documents = sharedDocument;
    rig.signIn(QStringLiteral("u1"));
    QCOMPARE(rig.controller->documents().size(), std::size_t(1));

    // Account A edits the shared document's title; the write has not gone out yet.
    auto edits = std::make_shared<DocumentEdits>();
    edits->pending = Json{{"title", "A's private title"}};
    SharedCompletion<bool> waiter;
    // The list receives a copy that shares its state with the local one, so completing it during
    // sign-out is visible through waiter below.
    edits->waiters.push_back(waiter);
    rig.controller->content().documentEdits.insert(QStringLiteral("d1"), edits);
    rig.controller->content().pendingTaskText.insert(QStringLiteral("t-u1"), Json{{"title", "A's text"}});

    waitResult(rig.controller->logout());
    QVERIFY(waiter.isCompleted()); // A's caller learns the edit was not saved
    // The wait ends with false; a caller left without an answer would hang for good.
    QVERIFY(!waitResult(waiter.wait()));

    rig.signIn(QStringLiteral("u2"));
    QCOMPARE(rig.controller->documents().size(), std::size_t(1));
    // Had the first account's pending edit survived, this title would read "A's private title".
    QCOMPARE(rig.controller->documents()[0].title(), QStringLiteral("Shared plan"));
    QVERIFY(rig.controller->content().pendingTaskText.isEmpty());
}

void TestControllerSession::signOutLeavesANewSignInAlone() {
    ControllerRig rig;
    rig.signIn(QStringLiteral("u1"));
    FakeResponse slowVault = AccountServer::ok("{}");
    slowVault.headDelayMs = 400;
    rig.account.overrides.insert("/api/crm/vault/close", slowVault);

    auto signOut = rig.controller->logout(); // waits for the vault to close
    // Seeing the request proves that the sign-out is suspended inside the vault call. The next
    // sign-in then overlaps it instead of following it.
    QVERIFY(ControllerRig::waitUntil([&] { return rig.requestsTo("/api/crm/vault/close") == 1; }));
    rig.signIn(QStringLiteral("u2"));
    QCOMPARE(rig.controller->phase(), ZidurezPhase::ready);
    waitResult(signOut);

    QCOMPARE(rig.controller->user()->id(), QStringLiteral("u2"));
    QVERIFY(rig.repo->hasSessionCookie()); // the new session survived the old sign-out
}

void TestControllerSession::passwordRefusedSignsOut() {
    ControllerRig rig;
    rig.account.overrides.insert("/api/auth/login", AccountServer::fail(401));
    rig.signIn(QStringLiteral("u1"));
    QCOMPARE(rig.controller->phase(), ZidurezPhase::signedOut);
    // A refused password shows the text of the server's answer, unlike a 401 on a queued write,
    // which gives the controller's own message about the lost session.
    QCOMPARE(rig.controller->errorMessage(), std::optional<QString>(QStringLiteral("Server says 401")));
    QVERIFY(!rig.repo->hasSessionCookie());
}

// The server forgets the session while an edit waits in the queue: the first refusal ends the session
// as a refused identity check does, instead of the queue asking again every second until the user
// presses sync, and the edit stays in the account's queue for its next sign-in.
void TestControllerSession::aQueuedWriteRefusedWith401EndsTheSessionOnce() {
    ControllerRig rig;
    rig.account.overrides.insert(
        "/api/client-capabilities",
        AccountServer::ok(R"({"tasks":[{"id":"t-u1","canRead":true,"canEdit":true}],"documents":[],"groups":[],"sprints":[]})"));
    rig.signIn(QStringLiteral("u1"));
    auto &c = *rig.controller;
    QVERIFY(c.queue());
    const TaskItem task = c.tasks()[0];
    // The sign-in's own read of the invitations runs on after login() returns; on a busy machine it
    // would otherwise meet the refusal too and be counted with the write's.
    QVERIFY(ControllerRig::waitUntil([&] { return rig.requestsTo("/api/shares") > 0 && !c.sharesLoading(); }));
    rig.server.clearRequests();
    // Replaces the handler that consults the account, so the capabilities override no longer
    // applies either and every request from now on is refused.
    rig.server.setDefaultHandler([](const RecordedRequest &) { return AccountServer::fail(401); });
    // True means the edit was accepted on the device, not by the server, which answers 401 to
    // everything here.
    QVERIFY(waitResult(c.updateTask(task, TaskPatch(Json{{"title", "Renamed"}}))));
    // Thirty seconds pass in steps of one, each with 10 ms of real event loop for the sockets. A
    // queue that retried every second would leave many PUT requests instead of one.
    for (int second = 0; second < 30; ++second) {
        rig.clock.advance(std::chrono::seconds(1));
        QTest::qWait(10);
    }
    // Counts refusals by method and path, while sent keeps the full order of requests for the
    // failure messages.
    QHash<QByteArray, int> refused;
    QByteArrayList sent;
    for (const RecordedRequest &r : rig.server.requests()) {
        sent << r.method + ' ' + r.path();
        // The event link is not the queue's: it reconnects on its own back-off while the session lasts.
        if (r.path() != "/ws")
            ++refused[r.method + ' ' + r.path()];
    }
    QVERIFY2(c.phase() == ZidurezPhase::signedOut, sent.join(", ").constData());
    QCOMPARE(c.errorMessage(),
             std::optional<QString>(QStringLiteral("Your session is no longer available. Sign in again.")));
    for (auto it = refused.cbegin(); it != refused.cend(); ++it)
        QVERIFY2(it.value() == 1, (it.key() + " | " + sent.join(", ")).constData());
    // The loop above also passes on an empty table, so this check makes sure that the edit really
    // was sent.
    QVERIFY(refused.contains("PUT /api/tasks/t-u1"));

    // Read from the store under the account's id after the sign-out: the edit has to remain on the
    // device although the controller has dropped the session.
    const std::optional<Json> journal = rig.readSlot(QStringLiteral("u1"), QStringLiteral("journal"));
    QVERIFY(journal);
    QVERIFY(journal->dump().find("Renamed") != std::string::npos);
}

// Runs on a core application with an event loop but no GUI. The class with Q_OBJECT is declared in
// this source file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestControllerSession)
#include "tst_controller_session.moc"
