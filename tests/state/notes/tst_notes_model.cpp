// Note counts and the unread rule, the summary store's events and read marks, and the thread model
// with its stable order and day sections.

#include "app/state/notes/note_summary.h"
#include "app/state/notes/note_threads.h"

#include <QSignalSpy>
#include <QTest>

#include <ctime>

using namespace zidurez;

namespace {

// The tests fill this by position, so the order of the fields is part of its use: id, author,
// creation time, parent, deletion time, kind, resource, parent's author. A field put in the middle
// would silently shift the values of the calls that follow it by position.
struct NoteSpec {
    QString id;
    QString author = QStringLiteral("u2");
    std::optional<QString> createdAt;
    std::optional<QString> parent;
    std::optional<QString> deletedAt;
    QString kind = QStringLiteral("human");
    QString resourceId = QStringLiteral("t1");
    std::optional<QString> parentAuthor;
};

// Builds a note on a task owned by u1, with "text " and the id as its content. updatedAt copies
// createdAt, so a note without a creation time has no update time either.
WorkflowNote note(const NoteSpec &s) {
    WorkflowNote::Fields f;
    f.id = s.id;
    f.ownerId = QStringLiteral("u1");
    f.authorUserId = s.author;
    f.resourceType = QStringLiteral("task");
    f.resourceId = s.resourceId;
    f.content = QStringLiteral("text ") + s.id;
    f.createdAt = s.createdAt;
    f.updatedAt = s.createdAt;
    f.parentNoteId = s.parent;
    f.parentAuthorUserId = s.parentAuthor;
    f.deletedAt = s.deletedAt;
    f.originKind = s.kind;
    return WorkflowNote(std::move(f));
}

// Parses a time written in the test. The text carries its own offset (here "Z"), so the instant
// does not depend on the machine's zone.
DateTime at(const char *iso) { return DateTime::parse(QString::fromLatin1(iso)); }

QStringList rootIds(const std::vector<NoteThread> &threads) {
    QStringList out;
    for (const NoteThread &t : threads) out << t.root().id();
    return out;
}

QStringList notesModelIds(const std::vector<WorkflowNote> &notes) {
    QStringList out;
    for (const WorkflowNote &n : notes) out << n.id();
    return out;
}

} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name. QFETCH looks a column
// up by its name and type, so a renamed column must be changed in both slots.
class TestNotesModel : public QObject {
    Q_OBJECT

private slots:
    // Bad figures are brought into range instead of failing the parse: -3 becomes 0, the text "2"
    // counts as 0 and 4.9 is cut to 4. latest and lastNoteAt stand or fall apart from each other:
    // {"id": 7} loses the note but keeps the time, while "yesterday" loses the time but keeps the
    // note.
    void countsFromJson_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("unread");
        QTest::addColumn<bool>("hasLatest");
        QTest::addColumn<bool>("hasLastNote");
        QTest::newRow("negative and text") << QByteArray(R"({"total": -3, "unread": "2"})") << 0 << 0 << false << false;
        QTest::newRow("fraction") << QByteArray(R"({"total": 4.9, "unread": 1})") << 4 << 1 << false << false;
        QTest::newRow("latest not an object")
            << QByteArray(R"({"total": 2, "unread": 1, "lastNoteAt": "2026-01-01T10:00:00Z", "latest": 5})") << 2 << 1
            << false << true;
        QTest::newRow("latest rejected")
            << QByteArray(R"({"total": 2, "lastNoteAt": "2026-01-01T10:00:00Z", "latest": {"id": 7}})") << 2 << 0
            << false << true;
        QTest::newRow("bad time")
            << QByteArray(R"({"total": 1, "lastNoteAt": "yesterday", "latest": {"id": "n1", "ownerId": "u", "authorUserId": "u", "resourceType": "task", "resourceId": "t"}})")
            << 1 << 0 << true << false;
    }
    void countsFromJson() {
        QFETCH(QByteArray, json);
        QFETCH(int, total);
        QFETCH(int, unread);
        QFETCH(bool, hasLatest);
        QFETCH(bool, hasLastNote);
        const NoteCounts counts = NoteCounts::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(counts.total, total);
        QCOMPARE(counts.unread, unread);
        QCOMPARE(counts.latest.has_value(), hasLatest);
        QCOMPARE(counts.lastNoteAt.has_value(), hasLastNote);
    }

    // A note counts as new when its creation time lies strictly after both the start time and the
    // read mark. With 10:00 and 11:00, a note at 12:00 counts, while notes at exactly 10:00, at
    // exactly 11:00 and at 10:30 do not. Deleted notes, pending ones, unreadable times and the
    // user's own handwriting drop out even at 12:00.
    void unreadRule_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QString>("deletedAt");
        QTest::addColumn<bool>("countOwnAgent");
        QTest::addColumn<bool>("expected");
        // since 10:00, read mark 11:00; the user is u1.
        QTest::newRow("new") << "n1" << "u2" << "human" << "2026-01-01T12:00:00Z" << "" << true << true;
        QTest::newRow("deleted") << "n1" << "u2" << "human" << "2026-01-01T12:00:00Z" << "2026-01-01T13:00:00Z" << true << false;
        QTest::newRow("pending") << "pending-1" << "u2" << "human" << "2026-01-01T12:00:00Z" << "" << true << false;
        QTest::newRow("bad time") << "n1" << "u2" << "human" << "noon" << "" << true << false;
        QTest::newRow("own handwritten") << "n1" << "u1" << "human" << "2026-01-01T12:00:00Z" << "" << true << false;
        // The user's own agent is the one case where the flag decides: the same note counts with
        // countOwnAgent and does not without it.
        QTest::newRow("own agent counted") << "n1" << "u1" << "agent" << "2026-01-01T12:00:00Z" << "" << true << true;
        QTest::newRow("own agent not counted") << "n1" << "u1" << "agent" << "2026-01-01T12:00:00Z" << "" << false << false;
        QTest::newRow("exactly at since") << "n1" << "u2" << "human" << "2026-01-01T10:00:00Z" << "" << true << false;
        QTest::newRow("exactly at read mark") << "n1" << "u2" << "human" << "2026-01-01T11:00:00Z" << "" << true << false;
        QTest::newRow("between since and mark") << "n1" << "u2" << "human" << "2026-01-01T10:30:00Z" << "" << true << false;
    }
    void unreadRule() {
        QFETCH(QString, id);
        QFETCH(QString, author);
        QFETCH(QString, kind);
        QFETCH(QString, createdAt);
        QFETCH(QString, deletedAt);
        QFETCH(bool, countOwnAgent);
        QFETCH(bool, expected);
        // The empty text in the deletedAt column stands for "not deleted" and has to become
        // nullopt here. The nullopt before it is the parent, so each tested note is a root.
        const WorkflowNote n = note({id, author, createdAt, std::nullopt,
                                     deletedAt.isEmpty() ? std::nullopt : std::optional<QString>(deletedAt), kind});
        QCOMPARE(noteCountsAsNew(n, countOwnAgent, at("2026-01-01T11:00:00Z"), QStringLiteral("u1"),
                                 at("2026-01-01T10:00:00Z")),
                 expected);
    }

    // The reload column is what read() returns. A mark at 11:00 lies before the last note at
    // 12:00, so the store cannot tell how many of the 2 unread notes are still new: it keeps the 2
    // and asks for a reload. With 0 unread there is nothing to count again, and a mark at 12:00
    // covers everything, so unread becomes 0 without a reload.
    void readMarks_data() {
        QTest::addColumn<QString>("mark");
        QTest::addColumn<int>("unreadBefore");
        QTest::addColumn<bool>("reload");
        QTest::addColumn<int>("unreadAfter");
        QTest::addColumn<QString>("storedMark");
        // Stored: last note 12:00, read mark 10:00.
        QTest::newRow("equal to the stored mark") << "2026-01-01T10:00:00Z" << 2 << false << 2 << "2026-01-01T10:00:00Z";
        QTest::newRow("before the last note, unread 2") << "2026-01-01T11:00:00Z" << 2 << true << 2 << "2026-01-01T11:00:00Z";
        QTest::newRow("before the last note, unread 0") << "2026-01-01T11:00:00Z" << 0 << false << 0 << "2026-01-01T11:00:00Z";
        QTest::newRow("covers the last note") << "2026-01-01T12:00:00Z" << 2 << false << 0 << "2026-01-01T12:00:00Z";
    }
    void readMarks() {
        QFETCH(QString, mark);
        QFETCH(int, unreadBefore);
        QFETCH(bool, reload);
        QFETCH(int, unreadAfter);
        QFETCH(QString, storedMark);
        NoteSummaryStore store;
        NoteCounts c;
        c.total = 3;
        c.unread = unreadBefore;
        c.lastNoteAt = at("2026-01-01T12:00:00Z");
        c.lastReadAt = at("2026-01-01T10:00:00Z");
        store.replaceAll({{QStringLiteral("task:t1"), c}});
        // read() has to run before of() below, because the figures checked there are the ones it
        // leaves in the store.
        QCOMPARE(store.read(QStringLiteral("task"), QStringLiteral("t1"), DateTime::parse(mark)), reload);
        const NoteCounts after = store.of(QStringLiteral("task"), QStringLiteral("t1"));
        QCOMPARE(after.unread, unreadAfter);
        // The times are compared as text and the expected side is turned to UTC first, so the
        // stored mark must also be held in UTC and not just name the same instant.
        QCOMPARE(after.lastReadAt->toIso8601String(), DateTime::parse(storedMark).toUtc().toIso8601String());
    }

    // Listeners of one resource share a holder, which follows every change and survives clear().
    void holdersFollowEvents() {
        NoteSummaryStore store;
        NoteCountsHolder *holder = store.listen(QStringLiteral("task"), QStringLiteral("t1"));
        QCOMPARE(store.listen(QStringLiteral("task"), QStringLiteral("t1")), holder);
        // Listening to a resource the store has no entry for gives a holder with zero counts, not
        // null.
        QCOMPARE(holder->value(), NoteCounts{});
        QSignalSpy revisions(&store, &NoteSummaryStore::revisionChanged);
        const WorkflowNote n1 = note({QStringLiteral("n1"), QStringLiteral("u2"), QStringLiteral("2026-01-01T12:00:00Z")});
        // noteCreated() returns true when the note counts as new for the user. The repeat below
        // returns false and also leaves the revision alone, which is why the spy has one signal
        // after two calls.
        QVERIFY(store.noteCreated(n1, QStringLiteral("u1"), false));
        QVERIFY(!store.noteCreated(n1, QStringLiteral("u1"), false)); // the latest note itself
        QCOMPARE(holder->value().total, 1);
        QCOMPARE(holder->value().unread, 1);
        QCOMPARE(revisions.count(), 1);
        // The same event again after another note became the latest still counts once.
        const WorkflowNote n2 = note({QStringLiteral("n2"), QStringLiteral("u2"), QStringLiteral("2026-01-01T13:00:00Z")});
        QVERIFY(!store.noteCreated(n2, QStringLiteral("u1"), true)); // open thread: counted, not new
        // n1 is no longer the latest note here, so comparing with the latest would not recognise
        // it. The store has to remember the ids it counted, or the total would reach 3 instead of
        // 2.
        QVERIFY(!store.noteCreated(n1, QStringLiteral("u1"), false));
        QCOMPARE(holder->value().total, 2);
        QCOMPARE(holder->value().unread, 1);
        // Own handwriting moves the read mark forward and never counts as unread.
        const WorkflowNote mine = note({QStringLiteral("n3"), QStringLiteral("u1"), QStringLiteral("2026-01-01T14:00:00Z")});
        QVERIFY(!store.noteCreated(mine, QStringLiteral("u1"), false));
        QCOMPARE(holder->value().total, 3);
        // The mark moves to the time of the user's own note, 14:00, since whoever writes there has
        // seen what came before.
        QCOMPARE(holder->value().lastReadAt, at("2026-01-01T14:00:00Z"));
        // clear() empties the value inside the holder and keeps the holder itself, so pointers
        // that listeners already have stay valid and the next listen() returns the same one.
        store.clear();
        QCOMPARE(holder->value(), NoteCounts{});
        QCOMPARE(store.listen(QStringLiteral("task"), QStringLiteral("t1")), holder);
    }

    // With the last argument of replaceAll() set, a note that would otherwise be new raises the
    // total to 1 and leaves unread at 0.
    void countsOnlyNeverUnread() {
        NoteSummaryStore store;
        store.replaceAll({}, std::nullopt, std::nullopt, true);
        QVERIFY(!store.noteCreated(note({QStringLiteral("n1"), QStringLiteral("u2"), QStringLiteral("2026-01-01T12:00:00Z")}),
                                   QStringLiteral("u1"), false));
        QCOMPARE(store.of(QStringLiteral("task"), QStringLiteral("t1")).total, 1);
        QCOMPARE(store.of(QStringLiteral("task"), QStringLiteral("t1")).unread, 0);
    }

    // The 601st counted id pushes out the oldest, which may then be counted again.
    void countedIdsAreBounded() {
        NoteSummaryStore store;
        const auto event = [](int n, const QString &resource) {
            return note({QStringLiteral("n%1").arg(n), QStringLiteral("u2"), QStringLiteral("2026-01-01T12:00:00Z"),
                         std::nullopt, std::nullopt, QStringLiteral("human"), resource});
        };
        // The loop runs up to and including the limit, so it makes one id more than the store
        // keeps and n0 falls out. Each event has a resource of its own (r0, r1 and so on), so the
        // figures of x and y below show just the repeated events.
        for (int i = 0; i <= NoteSummaryStore::kCountedLimit; ++i)
            store.noteCreated(event(i, QStringLiteral("r%1").arg(i)), QStringLiteral("u1"), false);
        store.noteCreated(event(0, QStringLiteral("x")), QStringLiteral("u1"), false);
        // The id of the last round is still remembered, so y stays at 0, whereas n0 was forgotten
        // and is counted again under x.
        store.noteCreated(event(NoteSummaryStore::kCountedLimit, QStringLiteral("y")), QStringLiteral("u1"), false);
        QCOMPARE(store.of(QStringLiteral("task"), QStringLiteral("x")).total, 1);
        QCOMPARE(store.of(QStringLiteral("task"), QStringLiteral("y")).total, 0);
    }

    // Walks one entry from total 3 down to 0. noteDeleted() returns true for r2, which was the
    // latest note and is dropped from the entry; the other deletions here return false.
    void deletions() {
        NoteSummaryStore store;
        NoteCounts c;
        c.total = 3;
        c.unread = 1;
        c.lastNoteAt = at("2026-01-01T12:00:00Z");
        c.latest = note({QStringLiteral("r2"), QStringLiteral("u2"), QStringLiteral("2026-01-01T12:00:00Z"), QStringLiteral("root")});
        store.replaceAll({{QStringLiteral("task:t1"), c}});
        const auto deletion = [](QString id, std::optional<QString> parent, bool tombstone) {
            NoteDeletion d;
            d.noteId = std::move(id);
            d.resourceType = QStringLiteral("task");
            d.resourceId = QStringLiteral("t1");
            d.authorUserId = QStringLiteral("u2");
            d.createdAt = QStringLiteral("2026-01-01T12:00:00Z");
            d.parentNoteId = std::move(parent);
            d.tombstone = tombstone;
            return d;
        };
        // The root becomes a tombstone (uncounted once), then goes for good: no second decrement.
        QVERIFY(!store.noteDeleted(deletion(QStringLiteral("root"), std::nullopt, true), QStringLiteral("u1")));
        QCOMPARE(store.of(QStringLiteral("task"), QStringLiteral("t1")).total, 2);
        // The total falls from 2 to 1, and unread from 1 to 0 because r2 is by another user and no
        // read mark covers it.
        QVERIFY(store.noteDeleted(deletion(QStringLiteral("r2"), QStringLiteral("root"), false), QStringLiteral("u1")));
        QCOMPARE(store.of(QStringLiteral("task"), QStringLiteral("t1")).total, 1);
        QCOMPARE(store.of(QStringLiteral("task"), QStringLiteral("t1")).unread, 0);
        QVERIFY(!store.of(QStringLiteral("task"), QStringLiteral("t1")).latest);
        // The id of the root was already taken off when it became a tombstone, so its final
        // removal must leave the total at 1.
        QVERIFY(!store.noteDeleted(deletion(QStringLiteral("root"), std::nullopt, false), QStringLiteral("u1")));
        QCOMPARE(store.of(QStringLiteral("task"), QStringLiteral("t1")).total, 1);
        // A resource without an entry is left alone; a read mark keeps an entry at total 0.
        NoteDeletion elsewhere = deletion(QStringLiteral("x"), std::nullopt, false);
        elsewhere.resourceId = QStringLiteral("t9");
        QVERIFY(!store.noteDeleted(elsewhere, QStringLiteral("u1")));
        QCOMPARE(store.of(QStringLiteral("task"), QStringLiteral("t1")).total, 1);
        // The read mark has to be set before the last deletion: it is what keeps the entry in the
        // store once its total is 0, so lastReadAt can still be read afterwards.
        store.read(QStringLiteral("task"), QStringLiteral("t1"), at("2026-01-01T12:30:00Z"));
        QVERIFY(!store.noteDeleted(deletion(QStringLiteral("r9"), QStringLiteral("other"), false), QStringLiteral("u1")));
        QCOMPARE(store.of(QStringLiteral("task"), QStringLiteral("t1")).total, 0);
        QVERIFY(store.of(QStringLiteral("task"), QStringLiteral("t1")).lastReadAt.has_value());
    }

    // A deletion made on this device leaves the figures at once and comes back on undo, once; a
    // reload in between speaks for the source, so the undo adds nothing; the source's
    // confirmation tells whether the figures already follow it.
    void withdrawals() {
        NoteSummaryStore store;
        NoteCounts c;
        c.total = 2;
        c.unread = 1;
        const WorkflowNote unread = note({QStringLiteral("n2"), QStringLiteral("u2"), QStringLiteral("2026-01-01T12:00:00Z")});
        c.lastNoteAt = at("2026-01-01T12:00:00Z");
        c.latest = unread;
        // The start time is given so that the note at 12:00 counts as new: a withdrawal takes it
        // off unread as well, and an undo puts it back on.
        store.replaceAll({{QStringLiteral("task:t1"), c}}, at("2026-01-01T00:00:00Z"));
        const auto counts = [&] { return store.of(QStringLiteral("task"), QStringLiteral("t1")); };
        store.noteWithdrawn(unread, QStringLiteral("u1"));
        // The second withdrawal and the second restoration change nothing: the total goes 2, 1, 1
        // and then 2, 2. Without that, a repeated call would let the figures drift.
        store.noteWithdrawn(unread, QStringLiteral("u1"));
        QCOMPARE(counts().total, 1);
        QCOMPARE(counts().unread, 0);
        QVERIFY(!counts().latest);
        store.noteRestored(unread, QStringLiteral("u1"));
        store.noteRestored(unread, QStringLiteral("u1"));
        QCOMPARE(counts().total, 2);
        QCOMPARE(counts().unread, 1);
        QCOMPARE(counts().latest->id(), unread.id());

        store.noteWithdrawn(unread, QStringLiteral("u1"));
        // Settling ends the withdrawal and returns true while the figures still leave the note out
        // because of it. A second call finds nothing waiting and returns false; the total stays at
        // 1 both times.
        QVERIFY(store.settleWithdrawal(unread.id()));
        QVERIFY(!store.settleWithdrawal(unread.id()));
        QCOMPARE(counts().total, 1);

        store.replaceAll({{QStringLiteral("task:t1"), c}});
        store.noteWithdrawn(unread, QStringLiteral("u1"));
        // The reload says 2 and drops the pending withdrawal, so the restoration below must not
        // make it 3, and settling has nothing left to confirm.
        store.replaceAll({{QStringLiteral("task:t1"), c}});
        store.noteRestored(unread, QStringLiteral("u1"));
        QCOMPARE(counts().total, 2);
        QVERIFY(!store.settleWithdrawal(unread.id()));
    }

    // ---- threads

    void threads() {
        QVERIFY(buildNoteThreads({}).empty());
        const std::vector<WorkflowNote> notes = {
            note({QStringLiteral("a"), QStringLiteral("u2"), QStringLiteral("2026-01-01T09:00:00Z")}),
            note({QStringLiteral("gone"), QStringLiteral("u2"), QStringLiteral("2026-01-01T09:30:00Z"), std::nullopt,
                  QStringLiteral("2026-01-01T10:00:00Z")}),
            note({QStringLiteral("dead"), QStringLiteral("u2"), QStringLiteral("2026-01-01T08:00:00Z"), std::nullopt,
                  QStringLiteral("2026-01-01T10:00:00Z")}),
            note({QStringLiteral("a2"), QStringLiteral("u3"), QStringLiteral("2026-01-01T11:00:00Z"), QStringLiteral("a")}),
            note({QStringLiteral("a1"), QStringLiteral("u3"), QStringLiteral("2026-01-01T10:00:00Z"), QStringLiteral("a")}),
            note({QStringLiteral("d1"), QStringLiteral("u3"), std::nullopt, QStringLiteral("dead")}),
            // A reply to a reply and a reply whose parent is missing hang from synthetic roots.
            note({QStringLiteral("x1"), QStringLiteral("u3"), QStringLiteral("2026-01-01T12:00:00Z"), QStringLiteral("a1"),
                  std::nullopt, QStringLiteral("human"), QStringLiteral("t1"), QStringLiteral("u3")}),
            note({QStringLiteral("o1"), QStringLiteral("u3"), std::nullopt, QStringLiteral("missing"), std::nullopt,
                  QStringLiteral("human"), QStringLiteral("t1"), QStringLiteral("u9")}),
        };
        const std::vector<NoteThread> threads = buildNoteThreads(notes);
        // Roots that exist come first in the order of the list, not by age: "a" at 09:00 stands
        // before "dead" at 08:00. The synthetic roots follow. a1 shows up twice, as a reply under
        // "a" and as the id of the root made for x1.
        QCOMPARE(rootIds(threads), (QStringList{"a", "dead", "a1", "missing"}));
        QCOMPARE(notesModelIds(threads[0].replies()), (QStringList{"a1", "a2"}));
        QCOMPARE(threads[0].lastActivity(), at("2026-01-01T11:00:00Z"));
        // A deleted root whose replies have no time falls back to its own creation time.
        QCOMPARE(threads[1].lastActivity(), at("2026-01-01T08:00:00Z"));
        const WorkflowNote &synthetic = threads[2].root();
        // A synthetic root has no text. Its author is the parent's author named by the reply, and
        // its deletion time is the time of that reply, 12:00.
        QCOMPARE(synthetic.authorUserId(), QStringLiteral("u3"));
        QCOMPARE(synthetic.content(), QString());
        QCOMPARE(synthetic.deletedAt(), std::optional<QString>(QStringLiteral("2026-01-01T12:00:00Z")));
        // Without any reply time the synthetic root still reads as deleted: nothing to reply to.
        const WorkflowNote &orphanRoot = threads[3].root();
        QVERIFY(orphanRoot.deletedAt() && !orphanRoot.deletedAt()->isEmpty());
        QVERIFY(!orphanRoot.createdAt());
        QCOMPARE(orphanRoot.authorUserId(), QStringLiteral("u9"));
    }

    void orderKeepsPlacesAndPutsNewOnTop() {
        NoteThreadOrder order;
        std::vector<WorkflowNote> notes = {
            note({QStringLiteral("old"), QStringLiteral("u2"), QStringLiteral("2026-01-01T09:00:00Z")}),
            note({QStringLiteral("mid"), QStringLiteral("u2"), QStringLiteral("2026-01-02T09:00:00Z")}),
        };
        QCOMPARE(rootIds(order.apply(buildNoteThreads(notes))), (QStringList{"mid", "old"}));
        // A reply to the old thread does not move it; a new, older thread still goes on top.
        notes.push_back(note({QStringLiteral("r"), QStringLiteral("u2"), QStringLiteral("2026-01-03T09:00:00Z"), QStringLiteral("old")}));
        notes.push_back(note({QStringLiteral("older"), QStringLiteral("u2"), QStringLiteral("2025-12-01T09:00:00Z")}));
        // "older" is dated a month before the rest and still goes on top, because this order has
        // not placed it before. "old" has a reply from 3 January and keeps its place under "mid".
        QCOMPARE(rootIds(order.apply(buildNoteThreads(notes))), (QStringList{"older", "mid", "old"}));
        const auto sections = noteDaySections(order.apply(buildNoteThreads(notes)), order);
        QCOMPARE(int(sections.size()), 3);
        // The section still shows 1 January, although the last activity of the thread is now 3
        // January. A reply therefore moves a thread neither in the list nor to another day.
        QCOMPARE(sections[2].day, at("2026-01-01T09:00:00Z").toLocal().startOfDay()); // the day it was first placed
        // A thread that vanished and comes back counts as new.
        const std::vector<WorkflowNote> without(notes.begin() + 1, notes.end() - 2);
        order.apply(buildNoteThreads(without));
        QCOMPARE(rootIds(order.apply(buildNoteThreads(notes))).first(), QStringLiteral("old"));
        QVERIFY(rootIds(order.apply(buildNoteThreads(notes))).indexOf(QStringLiteral("old")) <
                rootIds(order.apply(buildNoteThreads(notes))).indexOf(QStringLiteral("mid")));
        order.reset();
        // After reset() nothing has a place, so the threads are sorted afresh by last activity: 3
        // January, 2 January, then 1 December.
        QCOMPARE(rootIds(order.apply(buildNoteThreads(notes))), (QStringList{"old", "mid", "older"}));
    }

    // 23:30 UTC falls on the next local day east of UTC.
    void daysAreLocal() {
        qputenv("TZ", "Europe/Madrid");
        // Makes the C library read the changed TZ; without it the conversions might go on with the
        // zone read before.
        tzset();
        NoteThreadOrder order;
        const auto threads = order.apply(buildNoteThreads({
            note({QStringLiteral("late"), QStringLiteral("u2"), QStringLiteral("2026-03-01T23:30:00Z")}),
            note({QStringLiteral("early"), QStringLiteral("u2"), QStringLiteral("2026-03-01T10:00:00Z")}),
        }));
        const auto sections = noteDaySections(threads, order);
        QCOMPARE(int(sections.size()), 2);
        QCOMPARE(sections[0].day->date(), QDate(2026, 3, 2));
        QCOMPARE(sections[1].day->date(), QDate(2026, 3, 1));
        qunsetenv("TZ");
        tzset();
    }
};

// These tests need no widgets, so the guiless main starts them without a display. The .moc include
// below is needed because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestNotesModel)
#include "tst_notes_model.moc"
