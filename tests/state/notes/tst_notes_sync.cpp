// The notes sync (summary, read marks and their flush, reply notices) and the per-resource notes
// controller (loading, sending, drafts, edits and deletions) over the fake server, and the demo road.

#include "../notes_rig.h"

#include <QSignalSpy>

using namespace zidurez;
using namespace zidurez::test;
using namespace std::chrono_literals;

// Drives the notes sync and the per-resource notes controller against a scripted fake server, then
// checks what they hold, store and send. Nearly every case builds a rig of its own, queues answers
// by method and path, starts a call, and waits for its result or spins the event loop until a
// condition holds. Answers queued for the same method and path are used up in order, so the order
// of the enqueue lines is part of a case. Cases that depend on delays move the rig's clock by
// hand. main runs this class first, then the controller class.
class TestNotesSync : public QObject {
    Q_OBJECT

private slots:
    // ---- notes sync

    // Without the summary endpoint the totals come from all notes and nothing counts as new.
    void summaryFallback() {
        NotesRig rig;
        rig.ready();
        rig.server.enqueueFor("GET", "/api/notes/summary", failure(404, QStringLiteral("Not found")));
        // n2 is deleted but has the latest creation time (09:00 against 08:30 for n3), so counting
        // it would give a total of 3 and picking it would make it the latest note. The checks
        // below expect 2 and n3.
        Json deleted = noteJson("n2", "u2", "2026-03-01T09:00:00.000Z");
        deleted["deletedAt"] = "2026-03-01T09:30:00.000Z";
        rig.server.enqueueFor("GET", "/api/notes",
                              ok(Json::array({noteJson("n1", "u2", "2026-03-01T08:00:00.000Z"), deleted,
                                              noteJson("n3", "u2", "2026-03-01T08:30:00.000Z", QStringLiteral("n1"))})));
        const QHash<QString, WorkflowNote> latest = waitResult(rig.sync->load());
        const NoteCounts counts = rig.sync->summary()->of(QStringLiteral("task"), QStringLiteral("t1"));
        QCOMPARE(counts.total, 2);
        QCOMPARE(counts.unread, 0);
        QVERIFY(rig.sync->summary()->countsOnly());
        QCOMPARE(latest.find(QStringLiteral("task:t1")).value().id(), QStringLiteral("n3"));
        // The replies request would not be part of the load's result, so the loop runs a little
        // longer to give a stray one time to show up.
        spinFor(50);
        QVERIFY(rig.requests("GET", "/api/notes/replies").isEmpty());
    }

    // A summary with a pending local mark shows that mark; replies to the user's notes are listed.
    void summaryWithPendingMark() {
        NotesRig rig;
        rig.ready();
        // Offline, markRead leaves its mark pending instead of sending it, which sets up the state
        // this case needs before the load.
        rig.controller->m_sync.offline = true;
        rig.sync->markRead(QStringLiteral("task"), QStringLiteral("t1"), DateTime::utc(2026, 3, 1, 9));
        rig.controller->m_sync.offline = false;
        // A 500 does not clear a mark, so if the mark is sent during the load it is still pending
        // when the summary is applied.
        rig.server.enqueueFor("POST", "/api/notes/read", failure(500, QStringLiteral("later")));
        // The server counts 2 unread after a read time of 07:00, with the last note at 09:00. The
        // pending mark at 09:00 covers that note, so the result is 0 unread and a read time of
        // 09:00. The t2 entry is a string instead of an object and must not spoil the entry for
        // t1.
        rig.server.enqueueFor("GET", "/api/notes/summary",
                              ok(Json{{"since", "2026-01-01T00:00:00Z"},
                                      {"resources",
                                       {{"task:t1", {{"total", 3}, {"unread", 2}, {"lastNoteAt", "2026-03-01T09:00:00Z"},
                                                     {"lastReadAt", "2026-03-01T07:00:00Z"}}},
                                        {"task:t2", "broken"}}}}));
        rig.server.enqueueFor("GET", "/api/notes/replies",
                              ok(Json{{"items", Json::array({Json{{"note", noteJson("r1", "u2", "2026-03-01T09:00:00Z",
                                                                                    QStringLiteral("n1"))},
                                                                  {"resource", {{"title", "Task"}}}}})}}));
        waitResult(rig.sync->load());
        const NoteCounts counts = rig.sync->summary()->of(QStringLiteral("task"), QStringLiteral("t1"));
        QCOMPARE(counts.unread, 0);
        QCOMPARE(counts.lastReadAt, DateTime::utc(2026, 3, 1, 9));
        // The replies can arrive after the load has finished, so the list is awaited instead of
        // being read at once.
        QVERIFY(spinUntil([&] { return rig.sync->unreadReplies().size() == 1; }));
        QCOMPARE(rig.sync->unreadReplies().front().title, std::optional<QString>(QStringLiteral("Task")));
    }

    // An offline mark is kept in the "note-reads" record, comes back in a new sync on the same
    // folder and is sent by the next flush.
    void offlineMarkSurvives() {
        NotesRig rig;
        rig.ready();
        rig.controller->m_sync.offline = true;
        rig.sync->markRead(QStringLiteral("task"), QStringLiteral("t1"), DateTime::utc(2026, 3, 1, 9));
        // markRead gives nothing to wait on here, so this spin leaves time for the mark to be
        // written to the folder.
        spinFor(200);
        // A second store on the same folder and secrets has to read the record from disk, so the
        // check cannot be met by something the first store merely holds in memory.
        auto other = std::make_shared<EncryptedWorkspaceStore>(rig.folder.path(), rig.secrets);
        const std::optional<Json> slot = waitResult(other->read(rig.scope(), QStringLiteral("note-reads")));
        QVERIFY(slot.has_value());
        QVERIFY(slot->value("reads", Json::object()).contains("task:t1"));
        QVERIFY(rig.requests("POST", "/api/notes/read").isEmpty());
        // This sync starts without the mark that rig.sync holds, so restorePendingReads must bring
        // it in from the stored record before the flush has anything to send.
        NotesSync fresh(*rig.controller);
        waitResult(fresh.restorePendingReads());
        QCOMPARE(int(fresh.pendingReads().size()), 1);
        rig.controller->m_sync.offline = false;
        rig.server.enqueueFor("POST", "/api/notes/read", ok(Json{{"lastReadAt", "2026-03-01T09:00:00Z"}}));
        waitResult(fresh.flushPendingReads());
        QVERIFY(fresh.pendingReads().empty());
        const auto sent = rig.requests("POST", "/api/notes/read");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(bodyOf(sent[0])["resourceId"], Json("t1"));
    }

    // 404 drops its mark and goes on; 500 stops the walk with the rest pending in order.
    void flushStopsOnServerError() {
        NotesRig rig;
        rig.ready();
        rig.controller->m_sync.offline = true;
        // Three resource ids make three separate keys, marked in the order a, b, c. The flush has
        // to walk them in that order.
        for (const char *id : {"a", "b", "c"})
            rig.sync->markRead(QStringLiteral("task"), QString::fromLatin1(id), DateTime::utc(2026, 3, 1, 9));
        rig.controller->m_sync.offline = false;
        // There are two answers for three marks: a gets the 404 and is dropped, b gets the 500 and
        // stays, and c is not tried. That makes 2 requests, with b and c left over.
        rig.server.enqueueFor("POST", "/api/notes/read", failure(404, QStringLiteral("gone")));
        rig.server.enqueueFor("POST", "/api/notes/read", failure(500, QStringLiteral("down")));
        waitResult(rig.sync->flushPendingReads());
        QCOMPARE(rig.requests("POST", "/api/notes/read").size(), 2);
        QStringList left;
        for (const auto &[key, time] : rig.sync->pendingReads()) left << key;
        QCOMPARE(left, (QStringList{"task:b", "task:c"}));
    }

    // Two delayed marks within a second: only the second is applied, once.
    void delayedMarksCoalesce() {
        NotesRig rig;
        rig.ready();
        // Offline, an applied mark stays in pendingReads, where the case can see it, instead of
        // being sent and cleared.
        rig.controller->m_sync.offline = true;
        // The first mark would be due at 1000 ms. The second comes at 500 ms and moves the due
        // time to 1500 ms, so at 1100 ms nothing is pending yet, and at 1500 ms the one mark
        // carries 09:05.
        rig.sync->markRead(QStringLiteral("task"), QStringLiteral("t1"), DateTime::utc(2026, 3, 1, 9), 1s);
        rig.clock.advance(500ms);
        rig.sync->markRead(QStringLiteral("task"), QStringLiteral("t1"), DateTime::utc(2026, 3, 1, 9, 5), 1s);
        rig.clock.advance(600ms);
        QVERIFY(rig.sync->pendingReads().empty());
        rig.clock.advance(400ms);
        QCOMPARE(int(rig.sync->pendingReads().size()), 1);
        QCOMPARE(rig.sync->pendingReads().front().second, DateTime::utc(2026, 3, 1, 9, 5));
        // The extra two seconds would bring out a timer left over from the first mark.
        rig.clock.advance(2s);
        QCOMPARE(int(rig.sync->pendingReads().size()), 1);
    }

    // A summary answer that arrives after a reset changes nothing.
    void resetDropsLateSummary() {
        NotesRig rig;
        rig.ready();
        // The answer takes 150 ms and the reset comes after about 30 ms, so the request is meant
        // to be under way when the state is cleared.
        rig.server.enqueueFor("GET", "/api/notes/summary",
                              delayed(ok(Json{{"resources", {{"task:t1", {{"total", 4}}}}}}), 150));
        auto load = rig.sync->load();
        spinFor(30);
        rig.sync->reset();
        // The load still has to finish after the reset, so that a caller waiting on it is not left
        // hanging. It yields an empty map, and the total stays 0 instead of 4.
        QVERIFY(waitResult(load).isEmpty());
        QCOMPARE(rig.sync->summary()->of(QStringLiteral("task"), QStringLiteral("t1")).total, 0);
    }

    // A reply to the user's note: listed and announced while its thread is closed; announced only,
    // and not counted as unread, while it is open.
    void replyNotices() {
        NotesRig rig;
        rig.ready();
        int notices = 0;
        QObject::connect(rig.sync, &NotesSyncService::notice, rig.sync, [&](const NoteReplyNotice &) { ++notices; });
        Json reply = noteJson("r1", "u2", "2026-03-01T09:00:00Z", QStringLiteral("n1"));
        // u1 is the rig's own user, and this field is what tells that the reply answers one of
        // that user's notes.
        reply["parentAuthorUserId"] = "u1";
        rig.sync->noteCreated(WorkflowNote::fromJson(reply));
        QCOMPARE(int(rig.sync->unreadReplies().size()), 1);
        QCOMPARE(notices, 0); // delivered once this step is over
        QVERIFY(spinUntil([&] { return notices == 1; }));
        // From here the thread of t2 counts as open. The reply r2 therefore raises the second
        // notice, but the list keeps only r1 and the unread count of t2 stays 0.
        rig.sync->opened(QStringLiteral("task"), QStringLiteral("t2"));
        reply["id"] = "r2";
        reply["resourceId"] = "t2";
        rig.sync->noteCreated(WorkflowNote::fromJson(reply));
        QVERIFY(spinUntil([&] { return notices == 2; }));
        QCOMPARE(int(rig.sync->unreadReplies().size()), 1);
        QCOMPARE(rig.sync->summary()->of(QStringLiteral("task"), QStringLiteral("t2")).unread, 0);
        // A read mark after the reply clears its notice; a deletion event without id reloads.
        rig.sync->noteRead(Json{{"resourceType", "task"}, {"resourceId", "t1"}, {"lastReadAt", "2026-03-01T09:30:00Z"}});
        QVERIFY(rig.sync->unreadReplies().empty());
        QVERIFY(rig.sync->noteDeleted(Json::object()));
    }
};

// Covers one panel's controller from loading to closing. The rig's open gives a controller for a
// task, by default t1 without notes, and its second argument is the list of notes the panel starts
// with. Notes by u1 are the user's own and can be edited or deleted, while u2 and u3 stand for
// other people. Calls that return false were refused or failed, and many cases also check the
// request log to tell whether anything was sent.
class TestNotesController : public QObject {
    Q_OBJECT

private slots:
    // Two notes posted quickly are shown as pending-1 and pending-2 and sent one after the other.
    void postsInOrder() {
        NotesRig rig;
        rig.ready();
        auto notes = rig.open();
        // The delay keeps the first note in flight while the second is posted, so both are seen
        // with their local ids before an answer replaces them.
        rig.server.enqueueFor("POST", "/api/notes", delayed(ok(created("s1", "one", "2026-03-01T10:00:00Z")), 100));
        rig.server.enqueueFor("POST", "/api/notes", ok(created("s2", "two", "2026-03-01T10:00:01Z")));
        auto first = rig.post(notes, QStringLiteral("one"));
        // Both posts go through the same composer, so the second one waits until the first text
        // has left it and its pending note is shown.
        QVERIFY(spinUntil([&] { return notes->draft().isEmpty() && notes->notes().size() == 1; }));
        auto second = rig.post(notes, QStringLiteral("two"));
        QVERIFY(spinUntil([&] { return notes->notes().size() == 2; }));
        QCOMPARE(noteIds(notes->notes()), (QStringList{"pending-1", "pending-2"}));
        QVERIFY(!waitResult(notes->create())); // the composer is empty
        QVERIFY(waitResult(first));
        QVERIFY(waitResult(second));
        const auto posts = rig.requests("POST", "/api/notes");
        QCOMPARE(posts.size(), 2);
        QCOMPARE(bodyOf(posts[0])["content"], Json("one"));
        QCOMPARE(bodyOf(posts[1])["content"], Json("two"));
        // The note s2 keeps the key pending-2 after the server's id has taken over. A view that
        // identifies rows by noteKey therefore goes on seeing the same row.
        QCOMPARE(notes->noteKey(WorkflowNote::fromJson(noteJson("s2", "u1", "2026-03-01T10:00:01Z"))),
                 QStringLiteral("pending-2"));
        // Both texts left the stored drafts.
        QVERIFY(!rig.storedDrafts().contains("task:t1"));
    }

    // Threads are one level deep: x is itself a reply to root, so an answer to x is posted with
    // root as its parent. A reply to a deleted note is refused.
    void replyToReplyPostsRoot() {
        NotesRig rig;
        rig.ready();
        auto notes = rig.open(QStringLiteral("t1"),
                              Json::array({noteJson("root", "u2", "2026-03-01T08:00:00Z"),
                                           noteJson("x", "u3", "2026-03-01T09:00:00Z", QStringLiteral("root"))}));
        rig.server.enqueueFor("POST", "/api/notes", ok(created("s1", "hi", "2026-03-01T10:00:00Z", QStringLiteral("root"))));
        const auto target = find(notes->notes(), QStringLiteral("x"));
        QVERIFY(waitResult(notes->reply(*target, QStringLiteral("hi"))));
        const auto posts = rig.requests("POST", "/api/notes");
        QCOMPARE(bodyOf(posts[0])["replyToNoteId"], Json("root"));
        const Json deleted = [] {
            Json n = noteJson("dead", "u2", "2026-03-01T08:00:00Z");
            n["deletedAt"] = "2026-03-01T08:10:00Z";
            return n;
        }();
        QVERIFY(!waitResult(notes->reply(WorkflowNote::fromJson(deleted), QStringLiteral("no"))));
    }

    // A server note like the one being sent, created less than ten whole minutes apart, stands for it.
    void matchServer_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("shown");
        // The gap is counted in whole minutes. 599 seconds are 9 whole minutes, so the server's
        // note replaces the pending one and 1 is shown. 600 seconds are 10, so both stay and 2 are
        // shown.
        QTest::newRow("9:59") << 599 << 1;
        QTest::newRow("10:00") << 600 << 2;
    }
    void matchServer() {
        QFETCH(int, seconds);
        QFETCH(int, shown);
        NotesRig rig;
        rig.ready();
        auto notes = rig.open();
        // The slow answer keeps the note in its sending state while the load below brings in the
        // server's list.
        rig.server.enqueueFor("POST", "/api/notes", delayed(ok(Json::object()), 300));
        // The match also depends on the text, so this has to be the same text that the server's
        // note s1 carries.
        auto send = rig.post(notes, QStringLiteral("text s1"));
        QVERIFY(spinUntil([&] { return !rig.requests("POST", "/api/notes").isEmpty(); }));
        // The pending note is created at 10:00 on the rig's clock, so the added seconds are
        // exactly the gap between the two notes.
        const QString created = DateTime::utc(2026, 3, 1, 10).add(std::chrono::seconds(seconds)).toIso8601String();
        rig.server.enqueueFor("GET", "/api/notes",
                              ok(Json::array({noteJson("s1", "u1", created)})));
        waitResult(notes->load());
        QCOMPARE(int(notes->notes().size()), shown);
        if (shown == 1) QCOMPARE(notes->noteKey(notes->notes().front()), QStringLiteral("pending-1"));
        // The POST answer is an empty object, not a whole note, so a further load may follow and
        // finds this list. The outcome of the send is not checked, because the case is only about
        // matching.
        rig.server.enqueueFor("GET", "/api/notes", ok(Json::array()));
        waitResult(send);
    }

    // The limit is inclusive and is applied before anything is sent: 501 characters are refused
    // without a request, and 500 go through.
    void textLimit() {
        NotesRig rig;
        rig.ready();
        auto notes = rig.open();
        QCOMPARE(notes->maxTextLength(), 500);
        QVERIFY(!waitResult(rig.post(notes, QString(501, QLatin1Char('a')))));
        QVERIFY(rig.requests("POST", "/api/notes").isEmpty());
        rig.server.enqueueFor("POST", "/api/notes", ok(created("s1", QString(500, QLatin1Char('a')), "2026-03-01T10:00:00Z")));
        QVERIFY(waitResult(rig.post(notes, QString(500, QLatin1Char('a')))));
    }

    // 403 marks the note failed and stops commenting until the next load.
    void commentDenied() {
        NotesRig rig;
        rig.ready();
        auto notes = rig.open();
        rig.server.enqueueFor("POST", "/api/notes", failure(403, QStringLiteral("No comments here.")));
        QVERIFY(!waitResult(rig.post(notes, QStringLiteral("hello"))));
        QVERIFY(!notes->canComment());
        // The refused note stays in the list with its state and the server's message, so the user
        // can still see the text and decide what to do with it.
        const WorkflowNote failed = notes->notes().front();
        QCOMPARE(notes->sendState(failed), NoteSendState::failed);
        QCOMPARE(notes->sendError(failed), std::optional<QString>(QStringLiteral("No comments here.")));
        // A load does not refill the composer with the failed note's text, still stored.
        rig.server.enqueueFor("GET", "/api/notes", ok(Json::array()));
        waitResult(notes->load());
        QVERIFY(notes->canComment());
        QCOMPARE(notes->draft(), QString());
        // Discarding removes the note from the list at once and its text from the stored drafts a
        // little later, hence the spin.
        notes->discard(failed);
        QVERIFY(notes->notes().empty());
        QVERIFY(spinUntil([&] { return !rig.storedDrafts().contains("task:t1"); }));
    }

    // A POST whose outcome stays open asks for a review; the confirmation works only after the
    // refresh and a load of the notes.
    void uncertainSendNeedsReview() {
        NotesRig rig;
        rig.ready();
        auto notes = rig.open();
        // Unlike the 403 above, a 500 does not tell whether the server stored the note before it
        // failed.
        rig.server.enqueueFor("POST", "/api/notes", failure(500, QStringLiteral("Server error")));
        QVERIFY(!waitResult(rig.post(notes, QStringLiteral("maybe"))));
        QVERIFY(notes->needsReview());
        const WorkflowNote failed = notes->notes().front();
        // Sending again could post the note twice, so a plain retry is refused while the review is
        // open. The confirmation is refused as well until fresh data has arrived.
        QVERIFY(!waitResult(notes->retry(failed)));
        QVERIFY(!waitResult(notes->resolveAction()));
        rig.server.enqueueFor("GET", "/api/notes",
                              ok(Json::array({noteJson("s1", "u1", "2026-03-01T10:00:00Z")})));
        auto load = notes->load();
        // With a review open, the load first asks the controller for a workspace refresh. The rig
        // holds that refresh back until releaseRefresh, so the case waits for it to start before
        // letting it go.
        QVERIFY(spinUntil([&] { return rig.controller->refreshes == 1; }));
        rig.controller->releaseRefresh();
        waitResult(load);
        QVERIFY(notes->reviewReady());
        QVERIFY(waitResult(notes->resolveAction()));
        QVERIFY(!notes->needsReview());
    }

    // Undo within the window sends nothing; at six seconds the deletion is sent and undo refused.
    void undoWindow() {
        NotesRig rig;
        rig.ready();
        auto notes = rig.open(QStringLiteral("t1"), Json::array({noteJson("n1", "u1", "2026-03-01T08:00:00Z")}));
        const WorkflowNote note = notes->notes().front();
        // The note leaves the list at once, but no request goes out until the window has passed.
        QVERIFY(notes->deleteLater(note));
        QVERIFY(notes->notes().empty());
        rig.clock.advance(5900ms);
        QVERIFY(notes->undoDelete(note));
        QCOMPARE(int(notes->notes().size()), 1);
        // The second deletion gets a full window of its own. Only one DELETE is expected in the
        // end, so the undone deletion must not send one too.
        QVERIFY(notes->deleteLater(note));
        rig.server.enqueueFor("DELETE", "/api/notes/n1", ok(Json{{"id", "n1"}}));
        rig.clock.advance(6s);
        QVERIFY(!notes->undoDelete(note));
        QVERIFY(spinUntil([&] { return rig.requests("DELETE", "/api/notes/n1").size() == 1; }));
        // The deletion carries the update time of the note as the user saw it, which lets the
        // server notice a change made in between.
        QVERIFY(rig.requests("DELETE", "/api/notes/n1")[0].query().startsWith("expectedUpdatedAt=2026-03-01T08"));
        waitResult(notes->settled());
        QVERIFY(notes->notes().empty());
    }

    // Only the 403 message depends on who made the note, as the first two rows show. In none of
    // the rows is the server's own text passed on to the user.
    void editMessages_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("403 agent") << 403 << "agent"
                                   << "You can't edit this AI note. Only the account the AI connected with can change it.";
        QTest::newRow("403 human") << 403 << "human" << "Only the author of the note can edit it.";
        QTest::newRow("404") << 404 << "human" << "This note no longer exists.";
        QTest::newRow("409") << 409 << "human"
                             << "The note changed on another device. Check the current text and try again.";
        QTest::newRow("422") << 422 << "human" << "Couldn't edit the note. Try again.";
    }
    void editMessages() {
        QFETCH(int, status);
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        Json map = noteJson("n1", "u1", "2026-03-01T08:00:00Z");
        map["creationOrigin"] = {{"kind", toStdString(kind)}};
        const WorkflowNote note = WorkflowNote::fromJson(map);
        const auto error = std::make_exception_ptr(ZidurezException(QStringLiteral("server text"), status));
        QCOMPARE(NotesController::editErrorMessage(error, note), expected);
        // An exception of another type carries no HTTP status, so it gets a general message
        // without the advice to try again.
        QCOMPARE(NotesController::editErrorMessage(std::make_exception_ptr(std::runtime_error("x")), note),
                 QStringLiteral("Couldn't edit the note."));
        // Deleting differs from editing here: for a 409 the server's text is shown as it came.
        QCOMPARE(NotesController::deleteErrorMessage(
                     std::make_exception_ptr(ZidurezException(QStringLiteral("server text"), 409)), note),
                 QStringLiteral("server text"));
    }

    // Typing in two panels keeps both drafts; the stored text comes back in a new panel.
    void draftsOfTwoResources() {
        NotesRig rig;
        rig.ready();
        auto one = rig.open(QStringLiteral("t1"));
        auto two = rig.open(QStringLiteral("t2"));
        // Both saves start before either is awaited, and both drafts live in one record. A save
        // that wrote the record with only its own text would lose the other draft.
        auto a = one->saveDraft(QStringLiteral("first"));
        auto b = two->saveDraft(QStringLiteral("second"));
        QVERIFY(waitResult(a));
        QVERIFY(waitResult(b));
        const Json drafts = rig.storedDrafts();
        QCOMPARE(drafts["task:t1"], Json("first"));
        QCOMPARE(drafts["task:t2"], Json("second"));
        one->dispose();
        auto again = rig.open(QStringLiteral("t1"));
        QCOMPARE(again->draft(), QStringLiteral("first"));
    }

    // The stored draft changed behind the panel: the note is withdrawn and its text kept.
    void draftMustBeSaved() {
        NotesRig rig;
        rig.ready();
        auto notes = rig.open();
        QVERIFY(waitResult(notes->saveDraft(QStringLiteral("mine"))));
        // This writes straight to the store, past the panel, which still believes that "mine" is
        // what is stored.
        waitResult(rig.encrypted->writeAtomic(rig.scope(), QStringLiteral("note-drafts"),
                                              Json{{"drafts", {{"task:t1", "other"}}}}));
        // Posting depends on the stored draft being the text in the composer. Here "other" is
        // found instead of "mine", so the pending note is taken back and nothing reaches the
        // server.
        QVERIFY(!waitResult(notes->create()));
        QCOMPARE(notes->draftError(), std::optional<QString>(QStringLiteral("Save the draft before posting.")));
        QCOMPARE(notes->draft(), QStringLiteral("mine"));
        QVERIFY(notes->notes().empty());
        QVERIFY(rig.requests("POST", "/api/notes").isEmpty());
    }

    // Without the drafts record: the messages say so, no root note is posted, replies still go.
    void draftsUnavailable() {
        NotesRig rig(false);
        rig.ready();
        auto notes = rig.open(QStringLiteral("t1"), Json::array({noteJson("root", "u2", "2026-03-01T08:00:00Z")}));
        QCOMPARE(notes->draftError(), std::optional<QString>(QStringLiteral("Couldn't read the local draft.")));
        QVERIFY(!waitResult(notes->saveDraft(QStringLiteral("x"))));
        QCOMPARE(notes->draftError(), std::optional<QString>(QStringLiteral("Couldn't save the local draft.")));
        // A root note needs its text stored as a draft first, which cannot be done here. A reply
        // brings its text as an argument and does not need the composer's draft, so it still goes
        // out.
        QVERIFY(!waitResult(notes->create()));
        rig.server.enqueueFor("POST", "/api/notes", ok(created("r1", "still here", "2026-03-01T10:00:00Z", QStringLiteral("root"))));
        QVERIFY(waitResult(notes->reply(notes->notes().front(), QStringLiteral("still here"))));
        QCOMPARE(rig.requests("POST", "/api/notes").size(), 1);
    }

    // ---- mended faults

    // A workspace refresh keeps the list, the composer and `loaded`; the list reloads quietly after.
    void refreshKeepsList() {
        NotesRig rig;
        rig.ready();
        auto notes = rig.open(QStringLiteral("t1"), Json::array({noteJson("n1", "u2", "2026-03-01T08:00:00Z")}));
        QVERIFY(waitResult(notes->saveDraft(QStringLiteral("typing"))));
        // The refresh stays open until releaseRefresh, so the next three checks look at the panel
        // in the middle of it.
        auto refresh = rig.controller->refresh();
        QVERIFY(notes->loaded());
        QCOMPARE(int(notes->notes().size()), 1);
        QVERIFY(notes->canComment());
        // Queued before the release, because the quiet reload starts on its own once the refresh
        // is over. The refresh result does not cover that reload, hence the spin for the second
        // note.
        rig.server.enqueueFor("GET", "/api/notes",
                              ok(Json::array({noteJson("n1", "u2", "2026-03-01T08:00:00Z"),
                                              noteJson("n2", "u2", "2026-03-01T09:00:00Z")})));
        rig.controller->releaseRefresh();
        waitResult(refresh);
        QVERIFY(spinUntil([&] { return notes->notes().size() == 2; }));
        QCOMPARE(notes->draft(), QStringLiteral("typing"));
    }

    // An access change awaiting its refresh hides the list but keeps a failed reply and a deletion
    // in its undo window; after the refresh the list returns and the deletion is sent.
    void accessChangeKeepsWork() {
        NotesRig rig;
        rig.ready();
        auto notes = rig.open(QStringLiteral("t1"), Json::array({noteJson("root", "u2", "2026-03-01T08:00:00Z"),
                                                                  noteJson("mine", "u1", "2026-03-01T08:30:00Z")}));
        // The refusal leaves the reply in the list as the failed note pending-1, which is the
        // unsent work that must outlive the access change.
        rig.server.enqueueFor("POST", "/api/notes", failure(403, QStringLiteral("Refused")));
        QVERIFY(!waitResult(notes->reply(*find(notes->notes(), QStringLiteral("root")), QStringLiteral("kept"))));
        QVERIFY(notes->deleteLater(*find(notes->notes(), QStringLiteral("mine"))));
        // Setting the flag alone reaches nobody. The panel reacts when the controller notifies its
        // listeners.
        rig.controller->m_realtime.accessChangePending = true;
        rig.controller->_notify();
        QVERIFY(!notes->loaded());
        auto refresh = rig.controller->refresh();
        // The server still lists "mine", because its deletion has not been sent. The panel has to
        // keep it hidden after the reload all the same.
        rig.server.enqueueFor("GET", "/api/notes",
                              ok(Json::array({noteJson("root", "u2", "2026-03-01T08:00:00Z"),
                                              noteJson("mine", "u1", "2026-03-01T08:30:00Z")})));
        rig.controller->releaseRefresh();
        waitResult(refresh);
        QVERIFY(spinUntil([&] { return notes->loaded(); }));
        QVERIFY(find(notes->notes(), QStringLiteral("pending-1")).has_value());
        QVERIFY(!find(notes->notes(), QStringLiteral("mine")).has_value());
        rig.server.enqueueFor("DELETE", "/api/notes/mine", ok(Json{{"id", "mine"}}));
        // The clock has not moved since deleteLater, so this step covers the whole window and
        // sends the deletion that was kept.
        rig.clock.advance(6s);
        QVERIFY(spinUntil([&] { return rig.requests("DELETE", "/api/notes/mine").size() == 1; }));
    }

    // A realtime note event during a load is followed by one more load.
    void eventDuringLoadReloads() {
        NotesRig rig;
        rig.ready();
        auto notes = rig.open();
        // The first answer is empty and only the second holds n9, so seeing a note at the end
        // proves that a second load took place.
        rig.server.enqueueFor("GET", "/api/notes", delayed(ok(Json::array()), 150));
        rig.server.enqueueFor("GET", "/api/notes",
                              ok(Json::array({noteJson("n9", "u2", "2026-03-01T09:00:00Z")})));
        auto load = notes->load();
        QVERIFY(spinUntil([&] { return notes->loading(); }));
        // The raised counter tells the panel that a note event has happened. It arrives while the
        // first load is running, and that load's answer may already be out of date.
        ++rig.controller->m_realtime.noteEventGeneration;
        rig.controller->_notify();
        waitResult(load);
        QVERIFY(spinUntil([&] { return notes->notes().size() == 1; }));
    }

    // An edit accepted without the server's copy is neither edited nor deleted until it is loaded.
    void editWithoutCopyWaitsForLoad() {
        NotesRig rig;
        rig.ready();
        auto notes = rig.open(QStringLiteral("t1"), Json::array({noteJson("n1", "u1", "2026-03-01T08:00:00Z")}));
        // Confirmed by the queue (id, author, text) but not a whole note.
        rig.server.enqueueFor("PATCH", "/api/notes/n1", ok(Json{{"id", "n1"}, {"authorUserId", "u1"}, {"content", "changed"}}));
        Json loaded = noteJson("n1", "u1", "2026-03-01T08:00:00Z");
        loaded["content"] = "changed";
        loaded["updatedAt"] = "2026-03-01T10:00:00.500Z";
        // The delay leaves time to look at the state in between, where the new text is shown but
        // the note's new update time is not known yet.
        rig.server.enqueueFor("GET", "/api/notes", delayed(ok(Json::array({loaded})), 150));
        QVERIFY(waitResult(notes->edit(notes->notes().front(), QStringLiteral("changed"))));
        const WorkflowNote shown = notes->notes().front();
        QCOMPARE(shown.content(), QStringLiteral("changed"));
        // A further edit or deletion would have to rely on the old update time, so both stay
        // closed until the load brings the new one.
        QVERIFY(!notes->canEdit(shown));
        QVERIFY(!notes->canDelete(shown));
        QVERIFY(spinUntil([&] { return notes->canEdit(notes->notes().front()); }));
        QCOMPARE(notes->notes().front().updatedAt(), std::optional<QString>(QStringLiteral("2026-03-01T10:00:00.500Z")));
    }

    // Whether a note can be edited follows the server's list through a refused edit and a load.
    void editableFollowsTheServersList() {
        NotesRig rig;
        rig.ready();
        auto notes = rig.open(QStringLiteral("t1"), Json::array({noteJson("n1", "u1", "2026-03-01T08:00:00Z"),
                                                                 noteJson("n2", "u1", "2026-03-01T08:05:00Z")}));
        // The copies are kept because later checks ask about notes that have left the list. A copy
        // still names u1 as author, so canEdit has to look at the current list and not just at the
        // note it is given.
        const WorkflowNote n1 = *find(notes->notes(), QStringLiteral("n1"));
        const WorkflowNote n2 = *find(notes->notes(), QStringLiteral("n2"));
        QVERIFY(notes->canEdit(n1) && notes->canEdit(n2));
        // Gone on the server: the refused edit takes it out of the list.
        rig.server.enqueueFor("PATCH", "/api/notes/n1", failure(404, QStringLiteral("gone")));
        QVERIFY(!waitResult(notes->edit(n1, QStringLiteral("changed"))));
        QVERIFY(!find(notes->notes(), QStringLiteral("n1")));
        QVERIFY(!notes->canEdit(n1));
        QVERIFY(notes->canEdit(n2));
        // A load brings a new note and leaves n2 out.
        rig.server.enqueueFor("GET", "/api/notes", ok(Json::array({noteJson("n3", "u1", "2026-03-01T09:00:00Z")})));
        waitResult(notes->load());
        QVERIFY(!notes->canEdit(n2));
        QVERIFY(notes->canEdit(*find(notes->notes(), QStringLiteral("n3"))));
    }

    // Closing the panel does not lose a queued reply, and a root note posted after the panel
    // closed leaves no stored draft behind.
    void closingKeepsQueuedSends() {
        NotesRig rig;
        rig.ready();
        auto notes = rig.open(QStringLiteral("t1"), Json::array({noteJson("root", "u2", "2026-03-01T08:00:00Z")}));
        // The slow first answer makes the reply wait in the queue, so the panel is closed with one
        // note in flight and one not yet sent.
        rig.server.enqueueFor("POST", "/api/notes", delayed(ok(created("s1", "posted late", "2026-03-01T10:00:00Z")), 150));
        rig.server.enqueueFor("POST", "/api/notes", ok(created("s2", "queued", "2026-03-01T10:00:01Z", QStringLiteral("root"))));
        auto root = rig.post(notes, QStringLiteral("posted late"));
        QVERIFY(spinUntil([&] { return rig.requests("POST", "/api/notes").size() == 1; }));
        auto reply = notes->reply(*find(notes->notes(), QStringLiteral("root")), QStringLiteral("queued"));
        notes->dispose();
        // This drops the reference held by the case. Both sends must still finish without it, and
        // the first must also clear its stored draft.
        notes.reset();
        waitResult(root);
        waitResult(reply);
        const auto posts = rig.requests("POST", "/api/notes");
        QCOMPARE(posts.size(), 2);
        QCOMPARE(bodyOf(posts[1])["content"], Json("queued"));
        QVERIFY(spinUntil([&] { return !rig.storedDrafts().contains("task:t1"); }));
    }

    // ---- demo

    void demoRoad() {
        // No answers are queued in this case: the demo keeps its notes and drafts as fixtures in
        // the repo, which the checks read directly.
        DemoControllerRigOf<OpenController> rig;
        const QString task = rig.controller->tasks().begin()->id();
        auto notes = NotesController::make(rig.controller.get(), QStringLiteral("task"), task);
        waitResult(notes->load());
        QVERIFY(notes->loaded());
        QCOMPARE(notes->maxTextLength(), 2000);
        // The limit applies to posting, not to typing: a draft of 2001 characters is saved, create
        // then refuses it, and 2000 characters pass.
        QVERIFY(waitResult(notes->saveDraft(QString(2001, QLatin1Char('a')))));
        QVERIFY(!waitResult(notes->create()));
        QVERIFY(waitResult(notes->saveDraft(QString(2000, QLatin1Char('a')))));
        QVERIFY(waitResult(notes->create()));
        QCOMPARE(int(rig.repo->fixtureNotes(QStringLiteral("task"), task).size()) > 0, true);
        // Posting takes the text out of the stored drafts here too, so a new panel would not offer
        // it again.
        QVERIFY(!rig.repo->fixtureNoteDrafts().contains(QStringLiteral("task:") + task));
        // Drafts last as long as the demo: a new panel finds the text.
        QVERIFY(waitResult(notes->saveDraft(QStringLiteral("later"))));
        notes->dispose();
        auto again = NotesController::make(rig.controller.get(), QStringLiteral("task"), task);
        waitResult(again->load());
        QCOMPARE(again->draft(), QStringLiteral("later"));
        again->dispose();
    }
};

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // The results are joined with a bitwise or, so a failure in the first class is not hidden by a
    // pass in the second: 1 and 0 give 1. Both classes always run.
    int status = 0;
    {
        TestNotesSync sync;
        status |= QTest::qExec(&sync, argc, argv);
    }
    {
        TestNotesController controller;
        status |= QTest::qExec(&controller, argc, argv);
    }
    return status;
}

#include "tst_notes_sync.moc"
