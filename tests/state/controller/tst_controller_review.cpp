// The sync state and label, the review of actions whose outcome is unknown, denied and unsent
// writes, and the one-time notices.

#include "../review_rig.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// The group and document writes share this body, since both carry a title. The sprint test builds
// its own, because a sprint is renamed through name.
const Json kRename = {{"title", "Renamed"}, {"expectedUpdatedAt", "2026-01-01T00:00:00.000Z"}};

// An action sent and left without an answer: it awaits review.
QString uncertainAction(ReviewRig &rig, const QString &key, const QString &path, const Json &body,
                        const QString &method = QStringLiteral("POST"), std::optional<Json> receipt = std::nullopt,
                        std::optional<Json> meta = std::nullopt) {
    // The argument order changes here: this helper takes the receipt before the meta, while
    // enqueue is handed the meta fourth and the receipt last. Both are std::optional<Json>, so
    // swapping them would still compile and would silently put the tag's owner and task ids in the
    // wrong place.
    const QString id = rig.enqueue(key, path, body, std::move(meta), method, std::move(receipt));
    // The 503 is lined up before the send, for exactly this method and path, so the send below
    // meets it. A server that is merely busy proves neither success nor refusal, which is what
    // leaves the action uncertain.
    rig.server->enqueueFor(method.toUtf8(), path.toUtf8(), failure(503, QStringLiteral("Busy")));
    auto send = rig.queue().sendAction(id);
    // waitResult rethrows what the task threw. The failure is expected here and is swallowed so
    // that the id can still be returned; callers read the phase to see that the action really
    // ended up uncertain.
    try {
        waitResult(send);
    } catch (...) {
    }
    return id;
}

bool hasDocument(ZidurezController &c, const QString &id) {
    return std::any_of(c.documents().begin(), c.documents().end(), [&](const TaskDocument &d) { return d.id() == id; });
}

} // namespace

// Each test, and each data row, builds its own ReviewRig, so queued operations and prepared server
// replies never carry over from one to the next.
class TestControllerReview : public QObject {
    Q_OBJECT
private slots:
    void syncStateAndLabel_data();
    void syncStateAndLabel();
    void confirmationRefusals_data();
    void confirmationRefusals();
    void confirmingACreationDropsItAndTheWritesWaitingOnIt();
    void confirmingASprintCreationKeepsTheSprint();
    void flowEventDuringTheCheckLeavesItUnreviewed();
    void unsentActionCanBeDiscarded();
    void noticesAreJoinedOnceAndTaken();
};

// The setup column is a comma-separated list of words that the test turns into controller state.
// Rows combine words to pin which condition wins: offline comes before a failed creation, a
// running flush before a conflict, and queued writes before a plain error message.
void TestControllerReview::syncStateAndLabel_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("label");
    QTest::newRow("nothing pending") << "" << int(SyncState::saved) << "All saved";
    QTest::newRow("offline beats a failed creation") << "offline,createFailure" << int(SyncState::offline) << "Offline";
    QTest::newRow("a flush runs") << "flushing,conflict" << int(SyncState::syncing) << "Syncing…";
    // The label is "Sync error: " followed by the stored message unchanged, so its capital letter
    // and full stop come through. The next row has no message and expects the fallback text, which
    // has neither.
    QTest::newRow("conflict after the flush") << "conflict,conflictMessage" << int(SyncState::error)
                                              << "Sync error: Some changes need review.";
    QTest::newRow("failed creation, no message") << "createFailure" << int(SyncState::error)
                                                 << "Sync error: some changes need review";
    QTest::newRow("failed creation with a message") << "createFailure,message" << int(SyncState::error)
                                                    << "Sync error: Server down";
    // A bare message does not make an error while a write is still queued. With a failed creation,
    // as in the row above, the same message does.
    QTest::newRow("message while writes are queued") << "message,queued" << int(SyncState::pending) << "Pending changes";
    QTest::newRow("quiet refresh failure") << "quiet" << int(SyncState::error) << "Sync error: Couldn't refresh";
}

void TestControllerReview::syncStateAndLabel() {
    QFETCH(QString, setup);
    QFETCH(int, state);
    QFETCH(QString, label);
    ReviewRig rig;
    rig.activate();
    auto &c = *rig.controller;
    // The first row's empty setup gives an empty list, so the controller is judged exactly as
    // activation left it.
    const QStringList parts = setup.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.contains("offline")) c.m_sync.offline = true;
    // Only the failure entry is made, with no creation in the queue behind it, so the error state
    // has to come from this map.
    if (parts.contains("createFailure")) c.m_creates.createFailures.insert(QStringLiteral("tmp_1"), QStringLiteral("Refused"));
    if (parts.contains("flushing")) c.m_sync.flushingQueue = c.queue();
    if (parts.contains("message")) c.m_sync.syncError = QStringLiteral("Server down");
    if (parts.contains("conflictMessage")) c.m_sync.syncError = QStringLiteral("Some changes need review.");
    if (parts.contains("quiet")) c.m_sync.quietSyncError = QStringLiteral("Couldn't refresh");
    // Queued and never sent, so the operation stays pending. The conflict setup below starts with
    // the same call and differs by sending it.
    if (parts.contains("queued")) rig.enqueue(QStringLiteral("group:g1"), QStringLiteral("/api/groups/g1"), kRename,
                                             std::nullopt, QStringLiteral("PUT"));
    // The conflict is produced by a real send answered with 409 instead of by setting a field, so
    // the state is read from an operation the queue itself moved to that phase.
    if (parts.contains("conflict")) {
        const QString id = rig.enqueue(QStringLiteral("group:g1"), QStringLiteral("/api/groups/g1"), kRename,
                                       std::nullopt, QStringLiteral("PUT"));
        rig.server->enqueueFor("PUT", "/api/groups/g1", failure(409, QStringLiteral("Changed")));
        auto send = rig.queue().sendAction(id);
        // Here the exception is part of the check. Without the throw and the phase check after it,
        // a send that went through would surface later as a puzzling label mismatch.
        QVERIFY_THROWS_EXCEPTION(ZidurezException, waitResult(send));
        QCOMPARE(rig.phaseOf(id), QStringLiteral("conflict"));
    }
    QCOMPARE(int(c.syncState()), state);
    QCOMPARE(c.syncLabel(), label);
}

// The message column also decides the expected result: an empty one means the call returns true
// and the operation leaves the queue, any other text means it returns false and the operation
// stays uncertain.
void TestControllerReview::confirmationRefusals_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("message"); // empty: confirmed
    QTest::newRow("no refresh since") << "group" << "notRefreshed" << "Refresh and review the information before confirming.";
    QTest::newRow("another operation id") << "group" << "otherId" << "This action is no longer available.";
    QTest::newRow("tags not loaded") << "tag" << "tagsError" << "Refresh the tag catalog before confirming.";
    // No condition is needed for this refusal: a fresh controller has no entry for the task in
    // reviewedNoteResources. The next row adds that entry and is confirmed.
    QTest::newRow("notes not read again") << "note" << "" << "Refresh the notes before confirming.";
    QTest::newRow("notes read again") << "note" << "notesReviewed" << "";
    // Notes that can never be read again end their review without it.
    QTest::newRow("notes of an item gone") << "note" << "itemGone" << "";
    QTest::newRow("notes no longer readable") << "note" << "notesUnreadable" << "";
    // A missing item waives the reading of its notes but not the refresh. The expected text is
    // therefore the general refresh message, not the one about notes.
    QTest::newRow("notes of an item gone, not refreshed") << "note" << "itemGone,notRefreshed"
                                                          << "Refresh and review the information before confirming.";
    QTest::newRow("Flow not read again") << "workflow" << "" << "Refresh the Flow before confirming.";
    QTest::newRow("documents not loaded") << "document" << "documentsError" << "Refresh the documents before confirming.";
    QTest::newRow("plain structure write") << "group" << "" << "";
}

void TestControllerReview::confirmationRefusals() {
    QFETCH(QString, kind);
    QFETCH(QString, condition);
    QFETCH(QString, message);
    ReviewRig rig;
    rig.activate();
    auto &c = *rig.controller;
    QString opId;
    if (kind == "group") {
        opId = uncertainAction(rig, QStringLiteral("group:g1"), QStringLiteral("/api/groups/g1"), kRename, QStringLiteral("PUT"));
    } else if (kind == "tag") {
        // A tag creation has no id of its own to go by, so its receipt records the owner and the
        // task it was made for.
        opId = uncertainAction(rig, QStringLiteral("create-tag"), QStringLiteral("/api/tags"),
                               Json{{"name", "Blue"}, {"color", "#00f"}}, QStringLiteral("POST"),
                               Json{{"ownerId", "u1"}, {"taskId", "t1"}});
    } else if (kind == "note") {
        opId = uncertainAction(rig, QStringLiteral("notes:task:t1"), QStringLiteral("/api/notes"),
                               Json{{"resourceType", "task"}, {"resourceId", "t1"}, {"content", "Hi"}},
                               QStringLiteral("POST"), Json{{"ownerId", "u1"}});
    } else if (kind == "workflow") {
        opId = uncertainAction(rig, QStringLiteral("workflow"), QStringLiteral("/api/workflow/native"),
                               Json{{"token", "k"}, {"action", "clear"}}, QStringLiteral("POST"),
                               Json{{"items", Json::array()}});
    } else {
        // This branch serves the document kind. A new kind added to the table needs its own branch
        // above, or its row would run as a document write.
        opId = uncertainAction(rig, QStringLiteral("document:d1"), QStringLiteral("/api/documents/d1"), kRename,
                               QStringLiteral("PUT"));
    }
    // Checked before any condition is applied, so a refusal further down cannot come from an
    // operation that was never awaiting review.
    QCOMPARE(rig.phaseOf(opId), QStringLiteral("uncertain"));
    const QStringList conditions = condition.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The itemGone condition has no statement that sets it up: skipping this block leaves the task
    // list without t1.
    if (kind == "note" && !conditions.contains("itemGone")) {
        // The task the notes are on, whose notes Ana may read unless the row says otherwise.
        c.m_data.tasks = std::vector<TaskItem>{taskRow(QStringLiteral("t1"))};
        c.m_access.capabilitiesLoaded = true;
        c.m_access.notesMutationSupported = true;
        // canReadNotes is true except in the notesUnreadable row. There the task still exists but
        // its notes can't be read, which ends the review just as a missing task does.
        c.m_access.taskCapabilities.insert(QStringLiteral("t1"),
                                           Json{{"id", "t1"}, {"canReadNotes", !conditions.contains("notesUnreadable")}});
    }
    // Every row counts as refreshed unless it says notRefreshed, so each of the other refusals is
    // reached past the general refresh check.
    c.m_sync.refreshConfirmed = !conditions.contains("notRefreshed");
    // From here the whole condition string is compared, not the split list. The words tagsError,
    // documentsError, notesReviewed and otherId therefore work only when they stand alone in a
    // row, while itemGone, notesUnreadable and notRefreshed may be combined.
    if (condition == "tagsError") c.m_data.tagsError = QStringLiteral("down");
    if (condition == "documentsError") c.m_data.documentsError = QStringLiteral("down");
    // The key is the resource type and id, task:t1, without the notes: prefix that the queued
    // operation's own key carries.
    if (condition == "notesReviewed") c.m_notes.reviewedNoteResources.insert(QStringLiteral("task:t1"));
    // op-x matches nothing in the queue. The real operation must survive that call, which the
    // phase check at the end confirms.
    auto confirm = c.resolveUncertainAction(condition == "otherId" ? QStringLiteral("op-x") : opId);
    const bool confirmed = waitResult(confirm);
    QCOMPARE(confirmed, message.isEmpty());
    if (message.isEmpty()) {
        QCOMPARE(rig.phaseOf(opId), QStringLiteral("gone"));
        QVERIFY(c.uncertainActions().empty());
    } else {
        QCOMPARE(c.errorMessage().value_or(QString()), message);
        // A refusal must not consume the operation, or the user could not refresh and confirm it
        // again.
        QCOMPARE(rig.phaseOf(opId), QStringLiteral("uncertain"));
    }
}

void TestControllerReview::confirmingACreationDropsItAndTheWritesWaitingOnIt() {
    ReviewRig rig;
    rig.activate();
    auto &c = *rig.controller;
    // The reply has to be in place before the creation is queued, because the controller sends it
    // by itself; no sendAction follows here.
    rig.server->enqueueFor("POST", "/api/documents", failure(503, QStringLiteral("Busy")));
    auto create = c._enqueueStructureCreate(QStringLiteral("document"), Json{{"title", "Plan"}}, c.sessionEpoch());
    const QString tmpId = waitResult(create).value_or(QString());
    // The temporary id can be returned before the server has answered. Waiting for the failure
    // mark and for the drain to stop makes sure the creation has settled before more work is
    // queued behind it.
    QVERIFY(spinUntil([&] { return c.isCreateFailed(tmpId) && !c.m_creates.createDrainRunning; }));
    // Edits made while the creation was unconfirmed wait on its temporary id.
    rig.enqueue(QStringLiteral("document:") + tmpId, QStringLiteral("/api/documents/") + tmpId, kRename,
                std::nullopt, QStringLiteral("PUT"));
    auto content = rig.queue().enqueueDocument(tmpId, QStringLiteral("<p>x</p>"), 0);
    waitResult(content);
    // Three operations: the creation, the rename and the content edit. The last two point at an id
    // the server never issued.
    QCOMPARE(rig.queue().operations().size(), size_t(3));

    // The iterator found below points into this local copy, so it stays valid while the
    // confirmation empties the queue.
    const std::vector<PendingOperation> review = c.uncertainActions();
    const auto creation = std::find_if(review.begin(), review.end(), [](const PendingOperation &op) {
        return op.resourceId() == QLatin1String("create-document");
    });
    QVERIFY(creation != review.end());
    c.m_sync.refreshConfirmed = true;
    auto confirm = c.resolveUncertainAction(creation->id());
    QVERIFY(waitResult(confirm));
    // Confirming the creation alone would leave two writes addressed to a temporary id that can
    // never exist on the server, so they have to go with it.
    QVERIFY(rig.queue().operations().empty());
    QVERIFY(!hasDocument(c, tmpId));
    QVERIFY(!c.isCreateFailed(tmpId));
    QVERIFY(!c.documentCapabilities().contains(tmpId));
}

void TestControllerReview::confirmingASprintCreationKeepsTheSprint() {
    ReviewRig rig;
    rig.activate();
    auto &c = *rig.controller;
    rig.server->enqueueFor("POST", "/api/sprints", failure(503, QStringLiteral("Busy")));
    // The body brings its own id, so the call returns sp-chosen and not a temporary one. That is
    // what makes the outcome differ from the document case.
    auto create = c._enqueueStructureCreate(QStringLiteral("sprint"),
                                            Json{{"id", "sp-chosen"}, {"groupId", "g1"}, {"name", "Week 1"}},
                                            c.sessionEpoch());
    QCOMPARE(waitResult(create).value_or(QString()), QStringLiteral("sp-chosen"));
    QVERIFY(spinUntil([&] { return c.isCreateFailed(QStringLiteral("sp-chosen")) && !c.m_creates.createDrainRunning; }));
    // A rename of the sprint, keyed by the id the server keeps.
    const QString rename = rig.enqueue(QStringLiteral("sprint:sp-chosen"), QStringLiteral("/api/sprints/sp-chosen"),
                                       Json{{"name", "Week one"}, {"expectedUpdatedAt", "2026-01-01T00:00:00.000Z"}},
                                       std::nullopt, QStringLiteral("PUT"));
    const std::vector<PendingOperation> review = c.uncertainActions();
    const auto creation = std::find_if(review.begin(), review.end(), [](const PendingOperation &op) {
        return op.resourceId() == QLatin1String("create-sprint");
    });
    QVERIFY(creation != review.end());
    c.m_sync.refreshConfirmed = true;
    auto confirm = c.resolveUncertainAction(creation->id());
    QVERIFY(waitResult(confirm));
    QVERIFY(std::any_of(c.sprints().begin(), c.sprints().end(), [](const Sprint &s) { return s.id() == "sp-chosen"; }));
    // The rename survives because its path is already right for the server's copy. It is still
    // queued since nothing here sends it.
    QCOMPARE(rig.phaseOf(rename), QStringLiteral("queued"));
    QVERIFY(!c.isCreateFailed(QStringLiteral("sp-chosen")));
}

void TestControllerReview::flowEventDuringTheCheckLeavesItUnreviewed() {
    // Both runs get the same server answer and differ only in whether an event arrives, so the
    // opposite results can come from nothing else.
    for (const bool eventArrives : {false, true}) {
        ReviewRig rig;
        rig.activate();
        auto &c = *rig.controller;
        c.m_sync.refreshConfirmed = true;
        ReviewController *controller = &c;
        rig.server->setDefaultHandler([controller, eventArrives](const RecordedRequest &) {
            // The handler runs while the check is waiting for its answer, so raising the counter
            // here stands for an event in mid-request. The answer may then be older than the
            // event, and the Flow must not count as reviewed.
            if (eventArrives) ++controller->m_realtime.workflowEventGeneration;
            return ok(Json{{"token", "k1"}, {"items", Json::array({Json{{"type", "task"}, {"itemId", "t1"}}})}});
        });
        auto review = c.reviewWorkflowAction();
        QCOMPARE(waitResult(review), !eventArrives);
        QCOMPARE(c.m_flow.workflowReviewed, !eventArrives);
    }
}

void TestControllerReview::unsentActionCanBeDiscarded() {
    ReviewRig rig;
    rig.activate();
    auto &c = *rig.controller;
    // Queued, then the application stopped before sending it.
    const QString id = rig.enqueue(QStringLiteral("group:g1"), QStringLiteral("/api/groups/g1"), kRename, std::nullopt,
                                   QStringLiteral("PUT"));
    // The review list also holds actions that were queued but not sent, not just those with an
    // unknown outcome.
    QCOMPARE(c.uncertainActions().size(), size_t(1));
    // Anything the discard asks of the server now gets a 503. It must still succeed, since
    // dropping an unsent write needs no agreement from the server.
    rig.server->setDefaultHandler([](const RecordedRequest &) { return failure(503, QStringLiteral("Busy")); });
    auto discard = c.discardDeniedOperation(id);
    QVERIFY(waitResult(discard));
    QVERIFY(rig.queue().operations().empty());
    QVERIFY(rig.requestsTo("PUT", "/api/groups/g1").isEmpty());

    // One that was sent and got no answer is not the review's to drop.
    const QString sent = uncertainAction(rig, QStringLiteral("group:g1"), QStringLiteral("/api/groups/g1"), kRename,
                                         QStringLiteral("PUT"));
    auto refused = c.discardDeniedOperation(sent);
    QVERIFY(!waitResult(refused));
    QCOMPARE(rig.phaseOf(sent), QStringLiteral("uncertain"));
}

void TestControllerReview::noticesAreJoinedOnceAndTaken() {
    ReviewRig rig;
    auto &c = *rig.controller;
    // With nothing pushed the result is an empty optional, not an empty string. Notices work
    // without activating the rig.
    QVERIFY(!c.takeSyncNotice());
    c._pushSyncNotice(QStringLiteral("A column change was refused."));
    c._pushSyncNotice(QStringLiteral("A column change was refused."));
    QCOMPARE(c.takeSyncNotice().value_or(QString()), QStringLiteral("A column change was refused."));
    c._pushSyncNotice(QStringLiteral("First"));
    c._pushSyncNotice(QStringLiteral("Second"));
    // Notices are joined in the order they were pushed, one to a line. The earlier column notice
    // is absent because taking it cleared the list.
    QCOMPARE(c.takeSyncNotice().value_or(QString()), QStringLiteral("First\nSecond"));
    QVERIFY(!c.takeSyncNotice());
}

QTEST_GUILESS_MAIN(TestControllerReview)
#include "tst_controller_review.moc"
