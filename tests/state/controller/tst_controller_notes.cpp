// Latest notes and their debounce, group last notes, note previews and the Flow copies of tasks and
// documents.

#include "../content_rig.h"

#include "app/presentation/signals/ai_signal_views.h"

using namespace zidurez;
using namespace zidurez::test;
using namespace std::chrono_literals;

namespace {

// The extra fields are written last, so they add to the basic ones or replace them: a "title" in
// extra would win over the argument.
WorkflowItem notesFlowItem(const QString &type, const QString &id, const QString &title, Json extra = Json::object()) {
    Json map = {{"workflowType", type}, {"id", id}, {"title", title}, {"section", "focus"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) map[it.key()] = it.value();
    return WorkflowItem::fromJson(map);
}

// The group and sprint keys are left out altogether when no value is given, rather than being
// written as empty or null.
TaskItem placedTask(const QString &id, const QString &title, std::optional<QString> group,
                    std::optional<QString> sprint = std::nullopt) {
    Json map = {{"id", id}, {"userId", "u1"}, {"title", title}, {"status", "pending"}};
    if (group) map["groupId"] = *group;
    if (sprint) map["sprintId"] = *sprint;
    return TaskItem::fromJson(map);
}

// Has the form in which the notes load delivers its result: the key is resource type and id joined
// by a colon, such as "task:t1".
QHash<QString, WorkflowNote> summaryWith(const WorkflowNote &note) {
    QHash<QString, WorkflowNote> out;
    out.insert(note.resourceType() + QLatin1Char(':') + note.resourceId(), note);
    return out;
}

} // namespace

// Two kinds of time are at work here. rig.clock moves only when a test advances it and drives the
// debounce and the pause after a failure, while spinFor and spinUntil let the real event loop
// handle what has become due. A test that advances the clock therefore spins before it checks the
// result.
class TestControllerNotes : public QObject {
    Q_OBJECT

private slots:
    // Three invalidations 100 ms apart cause one load, 400 ms after the last.
    void invalidationsAreDebounced() {
        ContentRig rig;
        rig.signIn();
        auto &c = *rig.controller;
        c.notesSync();
        // The invalidations come at 0, 100 and 200 ms, and the loop ends at 300 ms, so 100 ms have
        // already passed since the last one. With 400 ms of quiet required, the load is due at 600
        // ms.
        for (int i = 0; i < 3; ++i) {
            c.invalidateNoteSummary();
            rig.clock.advance(100ms);
        }
        spinFor(20);
        QCOMPARE(rig.notes->loads, 0);
        // Brings the clock to 599 ms, one short of the load. A debounce counted from the first
        // invalidation would have fired at 400 ms and be noticed here.
        rig.clock.advance(299ms); // 399 ms after the last
        spinFor(20);
        QCOMPARE(rig.notes->loads, 0);
        rig.clock.advance(1ms);
        QVERIFY(spinUntil([&] { return rig.notes->loads == 1; }));
        // An empty summary is a valid result and counts as loaded.
        rig.notes->pending.back().complete({});
        QVERIFY(spinUntil([&] { return c.m_notes.latestNotesLoaded; }));
        // Nothing is left over from the earlier invalidations that would start another load later.
        rig.clock.advance(2s);
        spinFor(20);
        QCOMPARE(rig.notes->loads, 1);
    }

    // An invalidation while a load runs: that load does not count as loaded, and a new one follows.
    void invalidationDuringLoadLoadsAgain() {
        ContentRig rig;
        rig.signIn();
        auto &c = *rig.controller;
        c.notesSync();
        // Starts a load at once, without the debounce, so that the invalidation below meets one
        // that is running.
        c.ensureLatestNotes();
        QVERIFY(spinUntil([&] { return rig.notes->loads == 1; }));
        c.invalidateNoteSummary();
        // Lets the debounce run out while the first load is still open, the moment at which a
        // second one could start beside it.
        rig.clock.advance(400ms);
        spinFor(20);
        QCOMPARE(rig.notes->loads, 1); // the running load is not doubled
        const WorkflowNote stale = noteRow(QStringLiteral("n1"), QStringLiteral("task"), QStringLiteral("t1"),
                                           QStringLiteral("2026-01-01T00:00:00.000Z"));
        rig.notes->pending.at(0).complete(summaryWith(stale));
        // The second load follows as soon as the first is done, without the clock moving. The wish
        // to load again was remembered while the first was running.
        QVERIFY(spinUntil([&] { return rig.notes->loads == 2; }));
        // The first result may date from before the invalidation, so it does not mark the notes as
        // loaded; only the second one does.
        QVERIFY(!c.m_notes.latestNotesLoaded);
        const WorkflowNote fresh = noteRow(QStringLiteral("n2"), QStringLiteral("task"), QStringLiteral("t1"),
                                           QStringLiteral("2026-01-02T00:00:00.000Z"));
        rig.notes->pending.at(1).complete(summaryWith(fresh));
        QVERIFY(spinUntil([&] { return c.m_notes.latestNotesLoaded; }));
        QCOMPARE(c.latestNote(QStringLiteral("task"), QStringLiteral("t1"))->id(), QStringLiteral("n2"));
    }

    // A failed load pauses loading for 30 s; a note made here during a load stays the latest.
    void failurePauseAndLocalNotesKept() {
        ContentRig rig;
        rig.signIn();
        auto &c = *rig.controller;
        c.notesSync();
        c.ensureLatestNotes();
        QVERIFY(spinUntil([&] { return rig.notes->loads == 1; }));
        // Ends the load with an error, which sets off the pause.
        rig.notes->pending.back().completeWith(StateError(QStringLiteral("down")));
        QVERIFY(spinUntil([&] { return !c.m_notes.latestNotesLoading; }));
        // This call falls into the pause and starts nothing, so the count stays at one.
        c.ensureLatestNotes();
        spinFor(20);
        QCOMPARE(rig.notes->loads, 1);
        // The clock has not moved since the failure, so this is exactly the end of the 30 s, and
        // the next call loads again.
        rig.clock.advance(30s);
        c.ensureLatestNotes();
        QVERIFY(spinUntil([&] { return rig.notes->loads == 2; }));
        const WorkflowNote mine = noteRow(QStringLiteral("local"), QStringLiteral("task"), QStringLiteral("t1"),
                                          QStringLiteral("2026-03-01T00:00:00.000Z"));
        // The return value tells whether a Flow item changed. It is false here as there is no item
        // for t1, but the note is still kept as the latest.
        QVERIFY(c.setWorkflowNotePreview(mine) == false); // no Flow item, but stored as latest
        // The server's note is from February and the local one from March. The load must not
        // replace the newer note with the older.
        rig.notes->pending.back().complete(summaryWith(noteRow(QStringLiteral("server"), QStringLiteral("task"),
                                                              QStringLiteral("t1"), QStringLiteral("2026-02-01T00:00:00.000Z"))));
        QVERIFY(spinUntil([&] { return c.m_notes.latestNotesLoaded; }));
        QCOMPARE(c.latestNote(QStringLiteral("task"), QStringLiteral("t1"))->id(), QStringLiteral("local"));
    }

    // The latest non-deleted note of the group only, one request for concurrent callers, and an
    // empty list loaded once until a note event arrives.
    void groupLastNote() {
        ContentRig rig;
        rig.signIn();
        auto &c = *rig.controller;
        // The first id contains a space so that the request shows whether it is encoded: "g 1" has
        // to arrive as g%201.
        c.m_data.groups = SharedList<TaskGroup>(std::vector<TaskGroup>{
            TaskGroup::fromJson(Json{{"id", "g 1"}, {"userId", "u1"}, {"title", "G"}}),
            TaskGroup::fromJson(Json{{"id", "g2"}, {"userId", "u1"}, {"title", "G2"}})});
        // A deleted note gets a deletedAt time, a live one has no such key at all.
        const auto row = [](const char *id, const char *type, const char *resource, const char *at, bool deleted) {
            Json map = {{"id", id}, {"ownerId", "u1"}, {"authorUserId", "u1"}, {"resourceType", type},
                        {"resourceId", resource}, {"content", "x"}, {"createdAt", at}};
            if (deleted) map["deletedAt"] = at;
            return map;
        };
        // Out of order in what matters: b is the newest live note of the group, c is newer but
        // deleted, and d is the newest of all but belongs to a task. Taking just the latest time
        // would give d.
        const Json notes = Json::array({row("a", "group", "g 1", "2026-01-01T00:00:00.000Z", false),
                                        row("b", "group", "g 1", "2026-01-03T00:00:00.000Z", false),
                                        row("c", "group", "g 1", "2026-01-05T00:00:00.000Z", true),
                                        row("d", "task", "t1", "2026-01-09T00:00:00.000Z", false)});
        rig.server.enqueueFor("GET", "/api/notes", ok(notes));
        auto first = c.loadGroupLastNote(QStringLiteral("g 1"));
        auto second = c.loadGroupLastNote(QStringLiteral("g 1"));
        // The second caller does not share the result of the running load. It gets an empty value
        // and sends nothing, and the note is handed to the first caller.
        QVERIFY(!waitResult(second));
        const std::optional<WorkflowNote> last = waitResult(first);
        QVERIFY(last);
        QCOMPARE(last->id(), QStringLiteral("b"));
        QCOMPARE(rig.server.requests().size(), 1);
        QCOMPARE(rig.server.requests().at(0).target, QByteArray("/api/notes?resourceType=group&resourceId=g%201"));

        rig.server.enqueueFor("GET", "/api/notes", ok(Json::array()));
        auto empty = c.loadGroupLastNote(QStringLiteral("g2"));
        QVERIFY(!waitResult(empty));
        // An empty list counts as an answer: the group is marked as loaded even though it has no
        // note.
        QVERIFY(c.groupLastNoteLoaded(QStringLiteral("g2")));
        auto again = c.loadGroupLastNote(QStringLiteral("g2"));
        QVERIFY(!waitResult(again));
        // One request for "g 1" and one for g2; the repeated call for g2 sent none.
        QCOMPARE(rig.server.requests().size(), 2);
        // Counts as a note event. What was remembered for g2 belongs to the earlier generation, so
        // the next call asks the server again.
        ++c.m_realtime.noteEventGeneration;
        // A reply in the wrong form gives the caller an empty result, just like an empty list. The
        // difference is in the loaded mark, which is not set.
        rig.server.enqueueFor("GET", "/api/notes", ok(Json::object())); // not a list
        auto afterEvent = c.loadGroupLastNote(QStringLiteral("g2"));
        QVERIFY(!waitResult(afterEvent));
        QCOMPARE(rig.server.requests().size(), 3);
        QVERIFY(!c.groupLastNoteLoaded(QStringLiteral("g2"))); // malformed: tried again next time
    }

    // A load of an ended session finishing late leaves the next session's load of the same group
    // in place: no second request for it.
    void aStaleGroupNoteLoadLeavesTheNextSessionsLoad() {
        ContentRig rig;
        rig.signIn();
        auto &c = *rig.controller;
        c.m_data.groups = SharedList<TaskGroup>(
            std::vector<TaskGroup>{TaskGroup::fromJson(Json{{"id", "g1"}, {"userId", "u1"}, {"title", "G"}})});
        // The delays make the old session's answer come first, after 100 ms, while the next
        // session's load is still open for its 600 ms. Only in this order can the old load disturb
        // the entry of the new one.
        FakeResponse slow = ok(Json::array());
        slow.headDelayMs = 100;
        rig.server.enqueueFor("GET", "/api/notes", slow);
        slow.headDelayMs = 600;
        rig.server.enqueueFor("GET", "/api/notes", slow);
        auto old = c.loadGroupLastNote(QStringLiteral("g1"));
        QVERIFY(rig.server.waitForRequests(1));
        ++c.m_session.sessionEpoch; // the session ends (its loads are forgotten) and the next one loads
        // The running loads are kept by group, so without this the next session would find the old
        // entry for g1 and send no request.
        c.m_notes.groupLastNoteLoads.clear();
        auto next = c.loadGroupLastNote(QStringLiteral("g1"));
        QVERIFY(rig.server.waitForRequests(2));
        // The late answer belongs to an ended session, so its caller gets nothing.
        QVERIFY(!waitResult(old));
        // Called after the old load has finished but before the next one has. If the old load had
        // removed the entry for g1, this call would send a third request.
        auto third = c.loadGroupLastNote(QStringLiteral("g1"));
        QVERIFY(!waitResult(third));
        QCOMPARE(requestsTo(rig.server, "GET", "/api/notes").size(), 2);
        QVERIFY(!waitResult(next));
        QVERIFY(c.groupLastNoteLoaded(QStringLiteral("g1")));
    }

    void previewsFollowNotes() {
        ContentRig rig;
        rig.signIn();
        auto &c = *rig.controller;
        const WorkflowNote shown = noteRow(QStringLiteral("n2"), QStringLiteral("task"), QStringLiteral("t1"),
                                           QStringLiteral("2026-01-02T00:00:00.000Z"));
        // The item starts out showing n2, so the note set next is older than what can be seen.
        c.m_data.workflowItems = SharedList<WorkflowItem>(std::vector<WorkflowItem>{
            notesFlowItem("task", "t1", "T").withNotePreview(shown.content(), QStringLiteral("Ana"), shown.createdAt(),
                                                        std::nullopt, std::nullopt)});
        const WorkflowNote older = noteRow(QStringLiteral("n1"), QStringLiteral("task"), QStringLiteral("t1"),
                                           QStringLiteral("2026-01-01T00:00:00.000Z"));
        // The older note does not replace the newer preview, and the result false says that the
        // item was left as it is.
        QVERIFY(!c.setWorkflowNotePreview(older));
        QCOMPARE(c.workflowItems().at(0).noteText(), std::optional<QString>(shown.content()));
        // The last argument forces the change in spite of the times, as is needed when the note
        // shown is no longer the right one.
        QVERIFY(c.setWorkflowNotePreview(older, true));
        QCOMPARE(c.workflowItems().at(0).noteText(), std::optional<QString>(older.content()));

        // Removing the shown note clears the preview; an item showing another note is left alone.
        QVERIFY(c.replaceLatestNote(QStringLiteral("task"), QStringLiteral("t1"), older, std::nullopt));
        // With no note to follow, the preview is emptied, and the check below shows that the
        // latest note is gone as well.
        QCOMPARE(c.workflowItems().at(0).noteText(), std::optional<QString>());
        QVERIFY(!c.latestNote(QStringLiteral("task"), QStringLiteral("t1")));

        // A loaded item with a preview but no origin takes the origin of the same note.
        const WorkflowNote agent = WorkflowNote::fromJson(
            Json{{"id", "n3"}, {"ownerId", "u1"}, {"authorUserId", "u1"}, {"resourceType", "task"},
                 {"resourceId", "t1"}, {"content", "Hi"}, {"createdAt", "2026-01-04T00:00:00.000Z"},
                 {"creationOrigin", {{"kind", "agent"}}}});
        // The cleared preview has no time to compare with, so the agent's note is shown without
        // being forced.
        QVERIFY(c.setWorkflowNotePreview(agent));
        QCOMPARE(c.workflowItems().at(0).noteAuthor(), std::optional<QString>()); // agents show no author
        // The time is written without milliseconds here and with ".000" in the note. Both are the
        // same moment, so the two have to be matched by time and not by the spelling of it.
        const WorkflowItem loaded = notesFlowItem("task", "t1", "T").withNotePreview(
            QStringLiteral("Hi"), std::nullopt, QStringLiteral("2026-01-04T00:00:00Z"), std::nullopt, std::nullopt);
        // The loaded item knows text and time but not who made the note. As it shows the same note
        // as the latest one, the kind "agent" is filled in from there.
        QCOMPARE(c._withLatestNotePreview(loaded).noteOriginKind(), std::optional<QString>(QStringLiteral("agent")));
        const WorkflowItem bare = notesFlowItem("task", "t1", "T");
        // An item without a preview stays without one by default. Only with the second argument is
        // the latest note put into it, as the next check shows.
        QVERIFY(!c._withLatestNotePreview(bare).noteText());
        QCOMPARE(c._withLatestNotePreview(bare, true).noteText(), std::optional<QString>(QStringLiteral("Hi")));
    }

    void flowCopiesFollowTasksAndDocuments() {
        ContentRig rig;
        rig.signIn();
        auto &c = *rig.controller;
        c.m_data.groups = SharedList<TaskGroup>(std::vector<TaskGroup>{
            TaskGroup::fromJson(Json{{"id", "g1"}, {"userId", "u1"}, {"title", "One"}}),
            TaskGroup::fromJson(Json{{"id", "g2"}, {"userId", "u1"}, {"title", "Two"}})});
        c.m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{placedTask("t1", "Task", QStringLiteral("g1")),
                                                                    placedTask("t2", "Other", QStringLiteral("g1"))});
        c.m_data.documents = SharedList<TaskDocument>(std::vector<TaskDocument>{documentRow("d1", "Doc")});
        c.m_data.workflowItems = SharedList<WorkflowItem>(std::vector<WorkflowItem>{
            notesFlowItem("task", "t1", "Task", {{"groupId", "g1"}, {"groupTitle", "One"}, {"status", "pending"}}),
            notesFlowItem("task", "t2", "Other", {{"groupId", "g1"}, {"groupTitle", "One"}, {"status", "pending"}}),
            notesFlowItem("document", "d1", "Doc", {{"status", "review"}}),
            notesFlowItem("group", "g1", "One")});
        // The first pass brings the copies in line with the lists. The result serves as the
        // starting point for the comparisons below.
        c._notify();
        const SharedList<WorkflowItem> settled = c.workflowItems();

        // Nothing replaced: no new pass, same list.
        c._notify();
        // Compares the identity of the list and not just its content: an unnecessary new list
        // would make everything that depends on it update for nothing.
        QVERIFY(c.workflowItems().sameAs(settled));

        // t1 moves to g2, t2 to a group that is not loaded; the document is renamed.
        c.m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{
            placedTask("t1", "Task renamed", QStringLiteral("g2")), placedTask("t2", "Other", QStringLiteral("gX"))});
        // The document is taken apart to its raw form to give it a status that differs from the
        // Flow item's: "done" against "review". If the status were copied, the last document check
        // would find "done".
        Json doc = ContentController::_documentRaw(documentRow("d1", "Doc v2"));
        doc["status"] = "done";
        c.m_data.documents = SharedList<TaskDocument>(std::vector<TaskDocument>{TaskDocument::fromJson(doc)});
        c._notify();
        const auto &items = c.workflowItems();
        QCOMPARE(items.at(0).title(), QStringLiteral("Task renamed"));
        // The group title is not part of the task. It is looked up in the loaded groups, which
        // turns g2 into "Two".
        QCOMPARE(items.at(0).groupId(), std::optional<QString>(QStringLiteral("g2")));
        QCOMPARE(items.at(0).groupTitle(), std::optional<QString>(QStringLiteral("Two")));
        // The id follows the task even when its group is unknown. Only the title has to stay,
        // since there is nothing to look it up in.
        QCOMPARE(items.at(1).groupId(), std::optional<QString>(QStringLiteral("gX")));
        QCOMPARE(items.at(1).groupTitle(), std::optional<QString>(QStringLiteral("One"))); // group not loaded
        QCOMPARE(items.at(2).title(), QStringLiteral("Doc v2"));
        QCOMPARE(items.at(2).status(), std::optional<QString>(QStringLiteral("review"))); // status not copied
        // The group item had no change to follow, so the very same item is kept in the new list.
        QVERIFY(items.at(3).isSameAs(settled.at(3)));
    }

    void noteAccessTable() {
        ContentRig rig;
        rig.signIn();
        auto &c = *rig.controller;
        // The task allows reading and commenting, the group only reading, so the two can be told
        // apart in the checks below.
        c.m_access.taskCapabilities.insert(QStringLiteral("t1"), Json{{"canReadNotes", true}, {"canComment", true}});
        c.m_access.groupCapabilities.insert(QStringLiteral("g1"), Json{{"canReadNotes", true}});
        // Capabilities not loaded: nothing read or commented through them.
        QVERIFY(!c.canReadNotes(QStringLiteral("task"), QStringLiteral("t1")));
        c.m_access.capabilitiesLoaded = true;
        QVERIFY(c.canReadNotes(QStringLiteral("task"), QStringLiteral("t1")));
        // Commenting takes two things: the right on the resource itself and support for changing
        // notes in general. The task has the first, the second is still off.
        QVERIFY(!c.canCommentNotes(QStringLiteral("task"), QStringLiteral("t1"))); // no notes mutation version
        c.m_access.notesMutationSupported = true;
        QVERIFY(c.canCommentNotes(QStringLiteral("task"), QStringLiteral("t1")));
        QVERIFY(c.canReadNotes(QStringLiteral("group"), QStringLiteral("g1")));
        QVERIFY(!c.canCommentNotes(QStringLiteral("group"), QStringLiteral("g1")));
        // The id t1 has rights as a task, but they do not carry over to another resource type with
        // the same id.
        QVERIFY(!c.canReadNotes(QStringLiteral("flashcard"), QStringLiteral("t1")));
        QVERIFY(!c.canCommentNotesLocally(QStringLiteral("task"), QStringLiteral("t1")));
        // The stored capabilities are still there, but while a change of access is pending they no
        // longer count, so even reading is denied.
        c.m_realtime.accessChangePending = true;
        QVERIFY(!c.canReadNotes(QStringLiteral("task"), QStringLiteral("t1")));

        // Review readiness needs a confirmed refresh and an unchanged note event generation.
        c.m_realtime.accessChangePending = false;
        // The generation the reviewer saw. A mark made with it is valid only as long as no further
        // note event has come in.
        const qint64 generation = c.m_realtime.noteEventGeneration;
        // Generation is right but no refresh is confirmed yet, so this mark does not make the
        // notes ready.
        c.markNotesReviewed(QStringLiteral("task"), QStringLiteral("t1"), generation);
        QVERIFY(!c.notesReviewReady(QStringLiteral("task"), QStringLiteral("t1")));
        c.m_sync.refreshConfirmed = true;
        // Now the refresh is confirmed but the mark is one generation behind, as if a note had
        // arrived after the reviewer looked.
        c.markNotesReviewed(QStringLiteral("task"), QStringLiteral("t1"), generation - 1);
        QVERIFY(!c.notesReviewReady(QStringLiteral("task"), QStringLiteral("t1")));
        c.markNotesReviewed(QStringLiteral("task"), QStringLiteral("t1"), generation);
        QVERIFY(c.notesReviewReady(QStringLiteral("task"), QStringLiteral("t1")));
    }

    void optimisticNotesTakenBack() {
        ContentRig rig;
        rig.signIn();
        auto &c = *rig.controller;
        const WorkflowNote before = noteRow("n1", "task", "t1", "2026-01-01T00:00:00.000Z");
        const WorkflowNote optimistic = noteRow("tmp", "task", "t1", "2026-01-02T00:00:00.000Z");
        const WorkflowNote newer = noteRow("n3", "task", "t1", "2026-01-03T00:00:00.000Z");
        // The item as it was before the optimistic note. It has to be taken before the change,
        // since it is what the undo puts back.
        const WorkflowItem previous = notesFlowItem("task", "t1", "T").withNotePreview(
            before.content(), QStringLiteral("Ana"), before.createdAt(), std::nullopt, std::nullopt);
        c.m_data.workflowItems = SharedList<WorkflowItem>(std::vector<WorkflowItem>{previous});
        // Makes "tmp" both the latest note and the preview. The two are undone separately, by the
        // two calls below.
        QVERIFY(c.setWorkflowNotePreview(optimistic));
        // Takes the id of the note to undo, not just the resource, so that it can leave things
        // alone if another note is the latest by then.
        c.revertLatestNote(QStringLiteral("task"), QStringLiteral("t1"), QStringLiteral("tmp"), before);
        QCOMPARE(c.latestNote(QStringLiteral("task"), QStringLiteral("t1"))->id(), QStringLiteral("n1"));
        // The preview has no note id to go by. The time of the optimistic note serves to recognise
        // it instead.
        c.restoreWorkflowNotePreview(previous, optimistic.createdAt());
        QCOMPARE(c.workflowItems().at(0).noteText(), std::optional<QString>(before.content()));

        // Another note became the latest meanwhile: neither undo touches it.
        QVERIFY(c.setWorkflowNotePreview(newer));
        c.revertLatestNote(QStringLiteral("task"), QStringLiteral("t1"), QStringLiteral("tmp"), before);
        c.restoreWorkflowNotePreview(previous, optimistic.createdAt());
        // The latest is n3 and not "tmp", and the preview shows January 3 and not January 2, so
        // neither undo found what it was looking for.
        QCOMPARE(c.latestNote(QStringLiteral("task"), QStringLiteral("t1"))->id(), QStringLiteral("n3"));
        QCOMPARE(c.workflowItems().at(0).noteText(), std::optional<QString>(newer.content()));
    }

    // The title lookup the signal views use answers from the task list the controller holds now.
    void signalTaskTitlesFollowTheTaskList() {
        ContentRig rig;
        rig.signIn();
        auto &c = *rig.controller;
        const auto task = [](const char *id, const char *title) {
            return TaskItem::fromJson(Json{{"id", id}, {"userId", "u1"}, {"title", title}, {"status", "pending"}});
        };
        // Made while the task list is still empty and used unchanged to the end. It must not keep
        // a copy of the list, or the titles set below would never be found.
        const AiTaskTitleLookup title = aiSignalTaskTitles(&c);
        QCOMPARE(title(QStringLiteral("t1")), std::nullopt);
        // The id t1 occurs twice, with the titles "One" and "Later". The first one in the list
        // wins.
        c.m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{task("t1", "One"), task("t2", "Two"), task("t1", "Later")});
        QCOMPARE(title(QStringLiteral("t1")), std::optional<QString>(QStringLiteral("One")));
        QCOMPARE(title(QStringLiteral("t2")), std::optional<QString>(QStringLiteral("Two")));
        QCOMPARE(title(QStringLiteral("t3")), std::nullopt);
        // The list is replaced as a whole: t1 is gone, t2 has a new title and t3 is new. A title
        // remembered from the earlier list would show in one of the next checks.
        c.m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{task("t2", "Renamed"), task("t3", "Three")});
        QCOMPARE(title(QStringLiteral("t1")), std::nullopt);
        QCOMPARE(title(QStringLiteral("t2")), std::optional<QString>(QStringLiteral("Renamed")));
        QCOMPARE(title(QStringLiteral("t3")), std::optional<QString>(QStringLiteral("Three")));
    }

    void subtaskTitles() {
        ContentRig rig;
        rig.signIn();
        auto &c = *rig.controller;
        c.m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{TaskItem::fromJson(Json{
            {"id", "t1"}, {"userId", "u1"}, {"title", "T"}, {"status", "pending"},
            {"subtasks", Json::array({Json{{"id", "s1"}, {"title", "  "}}, Json{{"id", "s2"}, {"title", " Two "}}})}})});
        // The signal may bring a subtask title of its own, which is why the title is optional
        // here. Which source is used depends on both.
        const auto signal = [](const char *subtask, std::optional<QString> title) {
            TaskSignal::Fields fields;
            fields.id = QStringLiteral("sig");
            fields.taskId = QStringLiteral("t1");
            fields.subtaskId = QString::fromLatin1(subtask);
            fields.subtaskTitle = std::move(title);
            return TaskSignal(std::move(fields));
        };
        // The title comes from the subtask in the task list, with the blanks around it removed.
        QCOMPARE(c.aiSignalSubtaskTitle(signal("s2", std::nullopt)), std::optional<QString>(QStringLiteral("Two")));
        // The subtask s1 has only blanks as its title, which counts as none, so the signal's own
        // title is used.
        QCOMPARE(c.aiSignalSubtaskTitle(signal("s1", QStringLiteral("Sig"))), std::optional<QString>(QStringLiteral("Sig")));
        // Neither source has a title, so the general word is shown instead of an empty one.
        QCOMPARE(c.aiSignalSubtaskTitle(signal("s1", std::nullopt)), std::optional<QString>(QStringLiteral("Subtask")));
        // The lookup by id returns the title as it is stored, blanks included; only the lookup by
        // signal trims it.
        QCOMPARE(c.aiSignalSubtaskTitleById(QStringLiteral("t1"), QStringLiteral("s2")),
                 std::optional<QString>(QStringLiteral(" Two ")));
    }
};

QTEST_GUILESS_MAIN(TestControllerNotes)
#include "tst_controller_notes.moc"
