/*
 * Drives a durable queue of pending edits against a scripted client, a store held in memory and a
 * clock moved by hand. A test restores first, from an empty store or from a journal planted there,
 * because enqueueing and flushing are refused until then. It then queues edits, scripts the
 * replies and flushes. Results are read from the queue's operations, the stored journal, the
 * client's log of requests and bodies, and the acknowledgements and denials gathered by callbacks.
 * Building another queue over the same store stands for a restart and shows what was really
 * committed. Journal writes can be held open or made to fail, which is how the tests reach the
 * moments between a change and its commit.
 */
#include "store_queue_support.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

// One object serves every test and data row, so whatever a test leaves in the members or in the
// rig has to be cleared by init before the next one runs.
class TestQueueTest : public QObject, protected QueueRig {
    Q_OBJECT

    std::vector<std::pair<QString, Json>> m_acks;
    // Holds the operation id with the status that refused it. Queues from makeQueue report here
    // and in m_acks; a test that builds its queue through queueWith with options of its own gets
    // nothing in either list.
    std::vector<std::pair<QString, int>> m_denials;

    // Builds a queue on the rig's store and client but neither restores it nor assigns it. Tests
    // use that to act out a restart: they put the new queue in m_queue, call restore and compare
    // what comes back from the journal with what the old queue held.
    std::shared_ptr<TestQueue> makeQueue() {
        DurableQueue::Options options;
        options.onAcknowledged = [this](const PendingOperation &op, const Json &row) { m_acks.emplace_back(op.id(), row); };
        options.onDenied = [this](const PendingOperation &op, int status) { m_denials.emplace_back(op.id(), status); };
        return queueWith(options);
    }
    // Puts the journal straight into the store's entries, past the write path, so the store's
    // write count stays 0 and later shows just what the queue itself wrote. The extra object
    // supplies further top-level parts such as receipts or the sync log.
    void restoreWith(const Json &operations, const Json &extra = Json::object()) {
        m_store->entries.insert(QStringLiteral("journal"), journalOf(operations, extra));
        test::waitResult(m_queue->restore());
    }
    // Returns a copy taken at the time of the call, so it must be called again after each flush or
    // phase change. It gives nullopt once the operation has left the queue; callers that
    // dereference the result at once rely on it still being there.
    std::optional<PendingOperation> find(const QString &id) const {
        for (const auto &op : m_queue->operations()) {
            if (op.id() == id) return op;
        }
        return std::nullopt;
    }
    // QCOMPARE leaves the function with a bare return, which does not fit a function that returns
    // a value. The check is therefore a qFatal, and a wrong count ends the whole test program
    // instead of failing one test.
    PendingOperation only() const {
        const auto ops = m_queue->operations();
        if (ops.size() != 1) qFatal("expected one operation, found %d", int(ops.size()));
        return ops.front();
    }
    // Reads the rig's clock, not the system's. Time stands still between calls to advance, so
    // retry times can be compared to the exact millisecond even after a flush.
    qint64 now() const { return m_clock->now().millisecondsSinceEpoch(); }
    void flush() { test::waitResult(m_queue->flush()); }
    // The old title goes into the base, which is what the server is later asked to compare with
    // its own row. The call waits for the commit and returns the operation's id, so an error from
    // the store or from a queue that is not restored comes out here.
    QString enqueueTitle(const QString &task, const QString &title, const QString &old) {
        return test::waitResult(m_queue->enqueueTask(task, Json{{"title", title}}, Json{{"title", old}}));
    }

private Q_SLOTS:
    // QtTest calls this before each test function and each data row. The queue is left unrestored
    // on purpose: a test may still want to plant a journal, end the session or swap the queue for
    // one with other options.
    void init() {
        resetRig();
        m_acks.clear();
        m_denials.clear();
        m_queue = makeQueue();
    }

    // ---- record and journal ---------------------------------------------------------------------

    void recordJsonForm() {
        // The attempt count is given as text. It reads as 0 instead of making the record invalid,
        // and a count of 0 is left out of the JSON form, as are a missing retry time and park
        // code. An untouched record therefore has the short form compared below.
        const PendingOperation op = PendingOperation::fromJson(
            opJson("a", "t1", "task", "queued", Json{{"title", "x"}}, Json{{"title", "y"}}, Json{{"attempts", "3"}}));
        QCOMPARE(op.attempts(), 0);
        QCOMPARE(text(op.toJson()),
                 QStringLiteral(R"({"id":"a","resourceId":"t1","kind":"task","patch":{"title":"x"},"base":{"title":"y"},"phase":"queued"})"));
        // Only the named fields are replaced; id, patch and base carry over. The comparison is
        // made on text, so it also fixes the order in which the retry fields follow the phase.
        const PendingOperation parked = op.copy({.attempts = 9, .nextAttemptAt = 5, .parkCode = QStringLiteral("http-503"),
                                                 .phase = PendingPhase::parked});
        QCOMPARE(text(parked.toJson()),
                 QStringLiteral(R"({"id":"a","resourceId":"t1","kind":"task","patch":{"title":"x"},"base":{"title":"y"},)"
                                R"("phase":"parked","attempts":9,"nextAttemptAt":5,"parkCode":"http-503"})"));
        // clearRetry wins over a count given in the same call: the 4 is ignored, the count becomes
        // 0, and the retry time 5 and the code "http-503" go too.
        const PendingOperation cleared = parked.copy({.attempts = 4, .clearRetry = true});
        QCOMPARE(cleared.attempts(), 0);
        QVERIFY(!cleared.nextAttemptAt() && !cleared.parkCode());
        // An unknown kind and a patch that is not an object have no reading to fall back on, so
        // both throw, unlike the malformed attempt count above.
        QVERIFY_THROWS_EXCEPTION(FormatError, PendingOperation::fromJson(opJson("a", "t1", "tasks", "queued", Json::object(), Json::object())));
        QVERIFY_THROWS_EXCEPTION(FormatError, PendingOperation::fromJson(opJson("a", "t1", "task", "queued", Json::array(), Json::object())));
    }

    // Crosses three kinds with six phases, 18 rows in all. The phase lists are parallel: entry i
    // of taskAfter or actionAfter is what phase i turns into. Task and document edits in conflict
    // or denied come back as uncertain, so they are checked against the server again, while
    // actions keep those two phases for a person to decide. Retry counters survive for actions in
    // any phase, but for tasks and documents only when parked.
    void restoreNormalisesPhases_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("countersKept");
        const QStringList phases{"queued", "sending", "uncertain", "conflict", "denied", "parked"};
        const QStringList taskAfter{"queued", "uncertain", "uncertain", "uncertain", "uncertain", "parked"};
        const QStringList actionAfter{"queued", "uncertain", "uncertain", "conflict", "denied", "parked"};
        for (int i = 0; i < phases.size(); ++i) {
            QTest::addRow("task %s", qPrintable(phases[i])) << "task" << phases[i] << taskAfter[i] << (phases[i] == "parked");
            QTest::addRow("document %s", qPrintable(phases[i])) << "document" << phases[i] << taskAfter[i] << (phases[i] == "parked");
            QTest::addRow("action %s", qPrintable(phases[i])) << "action" << phases[i] << actionAfter[i] << true;
        }
    }
    void restoreNormalisesPhases() {
        QFETCH(QString, kind);
        QFETCH(QString, phase);
        QFETCH(QString, after);
        QFETCH(bool, countersKept);
        // The patch and base have to suit the kind: a document save carries content against a
        // revision number, the others carry a field against its old value.
        const Json patch = kind == "document" ? Json{{"content", "<p>x</p>"}} : Json{{"title", "x"}};
        const Json base = kind == "document" ? Json{{"contentRevision", 1}} : Json{{"title", "y"}};
        restoreWith(Json::array({opJson("a", "r1", kind, phase, patch, base,
                                         Json{{"attempts", 3}, {"nextAttemptAt", 99}, {"parkCode", "http-500"}})}));
        const PendingOperation op = only();
        QCOMPARE(pendingPhaseName(op.phase()), after);
        QCOMPARE(op.attempts(), countersKept ? 3 : 0);
        QCOMPARE(op.nextAttemptAt().has_value(), countersKept);
        QCOMPARE(op.parkCode().has_value(), countersKept);
        // The journal is rewritten only when something changed.
        const bool changed = after != phase || !countersKept;
        // A queued task keeps its phase but loses its counters, so that alone costs one write. A
        // parked task keeps both and costs none. An action that was sending becomes uncertain with
        // its counters kept, which is one write again.
        QCOMPARE(m_store->writes, changed ? 1 : 0);
        if (changed) QCOMPARE(text(m_store->journal()["operations"][0]), text(op.toJson()));
    }

    // Damage in side data is skipped, not refused. The revision "5" is text and is ignored, and
    // the sync-log entry "junk" is dropped while the object beside it stays. Neither repair is
    // written back, so the write count is still 0. Operations, receipts and focus sessions get no
    // such leniency, as the next test shows.
    void restoreIsLenientOnlyWhereSafe() {
        restoreWith(Json::array(), Json{{"confirmedDocumentRevisions", {{"d1", 4}, {"d2", "5"}}},
                                        {"syncLog", Json::array({"junk", {{"at", "x"}}})}});
        QCOMPARE(m_queue->syncLog().size(), size_t(1));
        QCOMPARE(m_store->writes, 0);
        // The confirmed revision raises an older base.
        test::waitResult(m_queue->enqueueDocument(QStringLiteral("d1"), QStringLiteral("<p>a</p>"), 3));
        // The edit was made against revision 3, but the journal says 4 was confirmed, so the base
        // is raised to 4. For d2 the confirmed value was unreadable and the given 3 stands.
        QCOMPARE(text(only().base()), QStringLiteral(R"({"contentRevision":4})"));
        test::waitResult(m_queue->enqueueDocument(QStringLiteral("d2"), QStringLiteral("<p>a</p>"), 3));
        QCOMPARE(text(m_queue->operations().back().base()), QStringLiteral(R"({"contentRevision":3})"));
    }

    // Each row is well-formed JSON with one thing wrong in its shape. The messages are compared in
    // full, and for an operation they end in the name of the field at fault, so a row proves which
    // check stopped it.
    void restoreRefusesDamagedJournals_data() {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("error");
        QTest::newRow("version 2") << R"({"version":2,"operations":[]})" << "Cola local inválida";
        QTest::newRow("no operations") << R"({"version":1})" << "Cola local inválida";
        QTest::newRow("unknown kind")
            << R"({"version":1,"operations":[{"id":"a","resourceId":"t","kind":"note","patch":{},"base":{},"phase":"queued"}]})"
            << "Operación pendiente inválida: kind";
        QTest::newRow("focus sessions not an object") << R"({"version":1,"operations":[],"focusSessions":[]})"
                                                      << "Sesiones inválidas";
        QTest::newRow("receipt not an object") << R"({"version":1,"operations":[],"receipts":[1]})" << "Recibos inválidos";
        QTest::newRow("receipts not a list") << R"({"version":1,"operations":[],"receipts":{}})" << "Recibos inválidos";
        // The version has to be an integer: 1.0 is refused even though it equals 1 as a number.
        QTest::newRow("version as a fraction") << R"({"version":1.0,"operations":[]})" << "Cola local inválida";
        QTest::newRow("focus session that does not read") << R"({"version":1,"operations":[],"focusSessions":{"g1":{}}})"
                                                          << "Sesión de enfoque inválida";
        QTest::newRow("unknown phase")
            << R"({"version":1,"operations":[{"id":"a","resourceId":"t","kind":"task","patch":{},"base":{},"phase":"gone"}]})"
            << "Operación pendiente inválida: phase";
        QTest::newRow("base not an object")
            << R"({"version":1,"operations":[{"id":"a","resourceId":"t","kind":"task","patch":{},"base":[],"phase":"queued"}]})"
            << "Operación pendiente inválida: base";
        // Unlike an attempt count given as text, which falls back to 0, a park code of the wrong
        // type makes the whole journal unreadable.
        QTest::newRow("park code not a text")
            << R"({"version":1,"operations":[{"id":"a","resourceId":"t","kind":"task","patch":{},"base":{},"phase":"parked","parkCode":5}]})"
            << "Operación pendiente inválida: parkCode";
    }
    // A commit checks what it writes by the same rules: it would refuse each of these.
    void restoreRefusesDamagedJournals() {
        QFETCH(QString, journal);
        QFETCH(QString, error);
        QVERIFY(!DurableQueue::journalReadsBack(journal.toUtf8()));
        // The same text is used twice: first as raw bytes for the commit check above, then parsed
        // and planted for a real restore. Both have to refuse it.
        m_store->entries.insert(QStringLiteral("journal"), parseJson(journal));
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->restore()); }), error);
        QVERIFY(!m_queue->isRestored());
        QCOMPARE(errorOf([&] { enqueueTitle("t1", "a", "b"); }), QStringLiteral("Restaura la cola primero"));
        QCOMPARE(errorOf([&] { flush(); }), QStringLiteral("Restaura la cola primero"));
        // Neither the failed restore nor the refused calls touch the store, so the damaged journal
        // is still there as it was found and is not replaced by an empty one.
        QCOMPARE(m_store->writes, 0);
    }

    // The check of each commit draws the line where a restore does, for depth and for numbers.
    void theCommitCheckRefusesWhatARestoreRefuses() {
        // Splices the value in as raw text, so the journal can carry a number too large for a
        // double or nesting beyond the limit, which a Json value built in code might not let
        // through.
        const auto journal = [](const QByteArray &value) {
            return R"({"version":1,"operations":[{"id":"a","resourceId":"t","kind":"task","patch":{"n":)" + value +
                   R"(},"base":{},"phase":"queued"}]})";
        };
        QVERIFY(DurableQueue::journalReadsBack(journal("1e308")));
        // 1e308 still fits a double, 1e400 overflows it.
        QVERIFY(!DurableQueue::journalReadsBack(journal("1e400")));
        // The journal, its list, the operation and its patch take four levels.
        const int room = kJsonMaxDepth - 4;
        // With room brackets inside the patch the depth comes to exactly kJsonMaxDepth, which is
        // accepted. One bracket more goes over and must be refused, so the limit is tested on both
        // sides.
        QVERIFY(DurableQueue::journalReadsBack(journal(QByteArray(room, '[') + QByteArray(room, ']'))));
        QVERIFY(!DurableQueue::journalReadsBack(journal(QByteArray(room + 1, '[') + QByteArray(room + 1, ']'))));
    }

    // A store without an entry is an account that has queued nothing yet, not an error. The queue
    // becomes usable, and no empty journal is written to mark it.
    void freshAccountRestoresEmptyWithoutWriting() {
        test::waitResult(m_queue->restore());
        QVERIFY(m_queue->isRestored());
        QVERIFY(m_queue->operations().empty());
        QCOMPARE(m_store->writes, 0);
    }

    // The session is checked on restore as well, so a queue cannot be filled from the journal of
    // an account that is no longer signed in. It stays unrestored and would refuse edits.
    void restoreFailsWhenTheSessionChanges() {
        m_active = false;
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->restore()); }), QStringLiteral("Your session changed. 409"));
        QVERIFY(!m_queue->isRestored());
    }

    // A change goes to the journal first and replaces the list in memory only after the write
    // succeeded and the session still holds. Were memory changed first, a failed write would leave
    // an edit on show that a restart loses. After t1 is committed, t2 fails on the disk and t3 on
    // the session, and the count stays at 1 both times.
    void commitNeverRunsAheadOfTheJournal() {
        test::waitResult(m_queue->restore());
        const QString first = enqueueTitle("t1", "a", "old");
        // A failed write leaves the queue as it was, and the next step still runs.
        m_store->failWrites = true;
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->enqueueTask("t2", Json{{"status", "done"}}, Json{{"status", "todo"}})); }),
                 QStringLiteral("disk full"));
        QCOMPARE(m_queue->operations().size(), size_t(1));
        m_store->failWrites = false;
        // A session that ends while the journal is written fails the step; memory keeps the old list.
        m_store->beforeWrite = [this] { m_active = false; };
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->enqueueTask("t3", Json{{"status", "done"}}, Json{{"status", "todo"}})); }),
                 QStringLiteral("Your session changed. 409"));
        QCOMPARE(m_queue->operations().size(), size_t(1));
        QCOMPARE(only().id(), first);
    }

    // The journal is assembled from kept texts; it must stay the compact text of the journal object.
    // Whatever a queue commits reads back by the check every commit makes.
    void everyCommittedJournalReadsBack() {
        test::waitResult(m_queue->restore());
        enqueueTitle("t1", "a", "b");
        QVERIFY(DurableQueue::journalReadsBack(m_store->lastText));
        test::waitResult(m_queue->enqueueDocument("d1", "<p>x</p>", 3));
        // Two refusals bring receipts, kept drafts and a sync log into the journal, parts that
        // plain enqueues do not produce, so the check after the flush covers their text too.
        m_client->fail("PUT /api/tasks/t1", ZidurezException("gone", 404));
        m_client->fail("PUT /api/documents/d1", ZidurezException("gone", 403));
        flush();
        QVERIFY(m_queue->hasKeptDrafts());
        QVERIFY(DurableQueue::journalReadsBack(m_store->lastText));
        // A focus session adds a further part to the journal, one that a restore reads with checks
        // of its own and refuses when a session does not read.
        FocusSession::Fields focus;
        focus.taskId = QStringLiteral("t1");
        focus.workMs = 5;
        focus.running = true;
        test::waitResult(m_queue->saveFocusSession("g1", FocusSession(focus), 0));
        QVERIFY(DurableQueue::journalReadsBack(m_store->lastText));
    }

    void theJournalTextIsTheJournalsCompactForm() {
        // The planted title holds an accented letter, a line break and quotes, so a kept text that
        // was escaped differently from the serializer's output would show up. The operation is
        // parked, which keeps it out of the flush and in the journal throughout.
        restoreWith(Json::array({opJson("s", "t9", "task", "parked", Json{{"title", "é\n\"q\""}}, Json{{"title", "x"}})}),
                    Json{{"confirmedDocumentRevisions", Json{{"d1", 4}}},
                         {"receipts", Json::array({Json{{"decision", "retired"}, {"opId", "o"}}})},
                         {"syncLog", Json::array({Json{{"at", "2026-01-01T00:00:00Z"}}})}});
        enqueueTitle("t1", "a", "b");
        test::waitResult(m_queue->enqueueDocument("d1", "<p>x</p>", 2));
        // lastText is what the queue handed over as bytes; the other side is that journal
        // serialized afresh. Equal bytes mean the piecewise assembly adds no spaces, drops no
        // commas and escapes as the serializer does.
        QCOMPARE(m_store->lastText, jsonBytes(m_store->journal()));
        QCOMPARE(text(m_store->journal()["confirmedDocumentRevisions"]), QStringLiteral(R"({"d1":4})"));
        QCOMPARE(m_store->journal()["operations"].size(), size_t(3));
        // A step that changes the receipts and the sync log writes them from their new values.
        m_client->fail(QStringLiteral("PUT /api/tasks/t1"), ZidurezException(QStringLiteral("no"), 403));
        // The refusal of t1 adds two receipts to the planted one, and one sync-log entry to the
        // planted one, which gives the 3 and 2 below. Texts kept from before the flush would still
        // show 1 and 1.
        flush();
        // The retired write, and the typed title kept from it.
        QCOMPARE(m_store->journal()["receipts"].size(), size_t(3));
        QCOMPARE(m_store->journal()["syncLog"].size(), size_t(2));
        QCOMPARE(m_store->lastText, jsonBytes(m_store->journal()));
    }

    // Enqueues issued while a journal write runs are committed together by the next write; each
    // caller hears back only once its own change is written, and readers see the committed list.
    void enqueuesArrivingDuringAWriteAreCommittedTogether() {
        test::waitResult(m_queue->restore());
        // While the gate is set, a journal write waits inside the store. The first enqueue is
        // caught there, and the 29 that follow are staged behind it.
        m_store->gate = SharedCompletion<void>();
        std::vector<QCoro::Task<QString>> calls;
        for (int i = 0; i < 30; ++i) {
            // The tasks are kept, not awaited, because awaiting the first would block on the gate.
            // They are collected further down in the order they were issued.
            calls.push_back(m_queue->enqueueTask(QStringLiteral("t%1").arg(i), Json{{"status", "done"}},
                                                 Json{{"status", "todo"}}));
        }
        QCoreApplication::processEvents();
        QCOMPARE(m_store->writes, 0);
        QVERIFY(m_queue->operations().empty());
        // The overlay also leaves staged edits out: t3 still shows its old status until the edit
        // has been written.
        QVERIFY(m_queue->overlay(PendingKind::task, QStringLiteral("t3"), Json{{"status", "todo"}})["status"] == "todo");
        // A step other than an enqueue waits for the staged writes and sees them all.
        auto phase = m_queue->_setPhase(QStringLiteral("nothing"), PendingPhase::queued);
        // Takes the gate out of the store before completing it, so the writes that follow are not
        // held.
        SharedCompletion<void> gate = *std::exchange(m_store->gate, std::nullopt);
        gate.complete();
        QStringList ids;
        for (auto &call : calls) ids << test::waitResult(call);
        test::waitResult(phase);
        // The first write carried the first enqueue; the second all the others; then the phase step.
        QCOMPARE(m_store->writes, 3);
        const auto ops = m_queue->operations();
        QCOMPARE(ops.size(), size_t(30));
        for (int i = 0; i < 30; ++i) {
            // Committing in a group must not reorder edits: the list follows the order of the
            // calls, and each caller gets the id of its own operation.
            QCOMPARE(ops[size_t(i)].id(), ids[i]);
            QCOMPARE(ops[size_t(i)].resourceId(), QStringLiteral("t%1").arg(i));
        }
        QCOMPARE(ids.size(), 30);
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 30);
        // Text edits staged behind one another still coalesce.
        m_store->gate = SharedCompletion<void>();
        auto a = m_queue->enqueueTask("t0", Json{{"title", "1"}}, Json{{"title", "0"}});
        auto b = m_queue->enqueueTask("t0", Json{{"title", "2"}}, Json{{"title", "1"}});
        std::exchange(m_store->gate, std::nullopt)->complete();
        // The first title edit is still being written when the second arrives. The second merges
        // into it all the same, so both callers get one id and the queue ends with the title "2".
        QCOMPARE(test::waitResult(a), test::waitResult(b));
        QCOMPARE(text(m_queue->operations().back().patch()), QStringLiteral(R"({"title":"2"})"));
    }

    // A failed group write fails every enqueue it carried and every one staged on top of it; none
    // of them is in the queue, and the queue goes on from its committed list.
    void aFailedGroupWriteFailsEveryEnqueueBuiltOnIt() {
        test::waitResult(m_queue->restore());
        enqueueTitle("t0", "a", "b");
        m_store->gate = SharedCompletion<void>();
        // This enqueue's write is the one held at the gate; the two after it are staged on a list
        // that already contains t1.
        auto first = m_queue->enqueueTask("t1", Json{{"status", "done"}}, Json{{"status", "todo"}});
        auto second = m_queue->enqueueTask("t2", Json{{"status", "done"}}, Json{{"status", "todo"}});
        auto third = m_queue->enqueueTask("t3", Json{{"status", "done"}}, Json{{"status", "todo"}});
        // Set while the write is held, so the failure strikes when the gate opens. The second and
        // third never had a failed write of their own, but their list was built on the first
        // one's, so committing it would bring back an edit whose caller was told it failed.
        m_store->failWrites = true;
        std::exchange(m_store->gate, std::nullopt)->complete();
        for (auto *call : {&first, &second, &third}) {
            QCOMPARE(errorOf([&] { test::waitResult(*call); }), QStringLiteral("disk full"));
        }
        QCOMPARE(m_queue->operations().size(), size_t(1));
        m_store->failWrites = false;
        enqueueTitle("t4", "a", "b");
        QCOMPARE(m_queue->operations().size(), size_t(2));
        // The new list is t0 and t4, built from the committed state. The stored journal agrees, so
        // none of the three failed edits leaked into a later write.
        QCOMPARE(m_store->journal()["operations"].size(), size_t(2));
        // A session that ends during a group write fails its enqueues the same way.
        m_store->gate = SharedCompletion<void>();
        auto late = m_queue->enqueueTask("t5", Json{{"status", "done"}}, Json{{"status", "todo"}});
        // The session ends after the enqueue was accepted but before its write finishes. The check
        // after the write catches it, and the caller gets the session error even though the store
        // itself did not fail.
        m_active = false;
        std::exchange(m_store->gate, std::nullopt)->complete();
        QCOMPARE(errorOf([&] { test::waitResult(late); }), QStringLiteral("Your session changed. 409"));
        QCOMPARE(m_queue->operations().size(), size_t(2));
    }

    // ---- enqueueing and overlay -----------------------------------------------------------------

    void textEditsCoalesce() {
        // Text edits to one unsent task fold into a single operation: the patch takes the newest
        // value of each field, and the base keeps the first. The title goes zero, one, two, three
        // and the description is added on the way, so one write asks the server to go from "zero"
        // to "three". Had the base moved along, the server would be asked to match "two", a title
        // it never had.
        test::waitResult(m_queue->restore());
        const QString id = enqueueTitle("t1", "one", "zero");
        QCOMPARE(enqueueTitle("t1", "two", "one"), id);
        QCOMPARE(test::waitResult(m_queue->enqueueTask("t1", Json{{"description", "d"}}, Json{{"description", nullptr}})), id);
        QCOMPARE(enqueueTitle("t1", "three", "two"), id);
        const PendingOperation op = only();
        QCOMPARE(text(op.patch()), QStringLiteral(R"({"title":"three","description":"d"})"));
        // The expected values stay those the server had before the first unsent edit.
        QCOMPARE(text(op.base()), QStringLiteral(R"({"title":"zero","description":null})"));
        // Title and description yield no form draft, so the record holds an empty object. A due
        // date does yield one, as taskEditsRecordTheirFormDrafts shows.
        QCOMPARE(text(*op.formDrafts()), QStringLiteral("{}"));

        // A status edit is not a text edit; a title edit after it becomes an operation of its own.
        test::waitResult(m_queue->enqueueTask("t1", Json{{"status", "done"}}, Json{{"status", "todo"}}));
        enqueueTitle("t1", "four", "three");
        // The merged edit, the status edit and the title after it make three. The title does not
        // reach past the status edit to merge with the older text, which keeps the order in which
        // the user made the changes.
        QCOMPARE(m_queue->operations().size(), size_t(3));
        // An edit that brings form drafts is never merged.
        enqueueTitle("t2", "a", "b");
        // An empty object passed explicitly still counts as bringing drafts, so t2 ends up with
        // two operations and the total goes from 3 to 5.
        test::waitResult(m_queue->enqueueTask("t2", Json{{"title", "c"}}, Json{{"title", "a"}}, Json::object()));
        QCOMPARE(m_queue->operations().size(), size_t(5));
    }

    // The text of a write that is being sent is already in its request. Folding a newer title into
    // it would let the reply to the old text settle words the server has not received, so the edit
    // gets an id of its own and waits its turn.
    void aTextEditBehindAnInFlightEditIsNotMerged() {
        test::waitResult(m_queue->restore());
        const QString id = enqueueTitle("t1", "one", "zero");
        test::waitResult(m_queue->_setPhase(id, PendingPhase::sending));
        QVERIFY(enqueueTitle("t1", "two", "one") != id);
        QCOMPARE(m_queue->operations().size(), size_t(2));
    }

    void taskEditsRecordTheirFormDrafts() {
        test::waitResult(m_queue->restore());
        // The owner in the base serves to check replies; it is not a form field, and the draft
        // compared below leaves it out of its own base.
        test::waitResult(m_queue->enqueueTask("t1", Json{{"dueDate", "2024-05-01"}}, Json{{"dueDate", nullptr}, {"userId", "u1"}}));
        QCOMPARE(text(*only().formDrafts()),
                 QStringLiteral(R"({"task-date":{"fields":{"dueDate":"2024-05-01"},"base":{"dueDate":null}}})"));
        QVERIFY(!only().payloadHash());
    }

    // The inputs are JSON text so that one table serves both kinds. A refusal has to come before
    // anything is staged, which is why the test also wants an empty queue and no write.
    void invalidWritesAreRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("patch");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("error");
        const QString cas = QStringLiteral("Operación CAS inválida");
        // Every patched field needs its old value in the base. Status has none here, so the server
        // would have nothing to compare it with.
        QTest::newRow("field without base") << "task" << "t1" << R"({"title":"a","status":"x"})" << R"({"title":"b"})" << cas;
        QTest::newRow("empty patch") << "task" << "t1" << "{}" << "{}" << cas;
        QTest::newRow("empty id") << "task" << "" << R"({"title":"a"})" << R"({"title":"b"})" << cas;
        QTest::newRow("negative revision") << "document" << "d1" << R"({"content":"a"})" << R"({"contentRevision":-1})"
                                           << "Revisión inválida";
    }
    void invalidWritesAreRefused() {
        QFETCH(QString, kind);
        QFETCH(QString, id);
        QFETCH(QString, patch);
        QFETCH(QString, base);
        QFETCH(QString, error);
        test::waitResult(m_queue->restore());
        if (kind == "task") {
            QCOMPARE(errorOf([&] { test::waitResult(m_queue->enqueueTask(id, parseJson(patch), parseJson(base))); }), error);
        } else {
            // For a document row only the revision is taken from the table; the content is a fixed
            // valid text, so the negative revision is the one thing that can be refused.
            const qint64 revision = parseJson(base)["contentRevision"].get<qint64>();
            QCOMPARE(errorOf([&] { test::waitResult(m_queue->enqueueDocument(id, "a", revision)); }), error);
        }
        QVERIFY(m_queue->operations().empty());
        QCOMPARE(m_store->writes, 0);
    }

    void overlayShowsEveryUnsettledChangeButDenied() {
        restoreWith(Json::array({
            opJson("a", "t1", "task", "parked", Json{{"title", "parked"}}, Json{{"title", "x"}}),
            opJson("b", "t1", "action", "queued", Json{{"title", "action"}}, Json::object()),
            opJson("c", "t2", "task", "parked", Json{{"title", "p2"}}, Json{{"title", "x"}}),
        }));
        // Denied operations are only produced by the review paths; set one up in place.
        const Json row = {{"id", "t1"}, {"title", "server"}, {"status", "todo"}};
        // The parked edit still shows, since the user's text has not been settled. The action on
        // t1 has a title too but is of another kind, and the second task edit belongs to t2, so
        // neither is laid over this row. Once "a" is denied, the server's row comes back
        // unchanged.
        QCOMPARE(text(m_queue->overlay(PendingKind::task, "t1", row)),
                 QStringLiteral(R"({"id":"t1","title":"parked","status":"todo"})"));
        test::waitResult(m_queue->_setPhase("a", PendingPhase::denied));
        QCOMPARE(text(m_queue->overlay(PendingKind::task, "t1", row)), text(row));
    }

    // Content taken back when it can no longer be stored: a document's saves go, a task edit keeps
    // its other fields, an edit being sent and other resources stay; the latest content is what
    // the queue reported unsent.
    // Content an editor takes back leaves the queue and stays on the device as a kept draft: the
    // latest of it, once; the rest of a task edit stays queued, and a write being sent is left to
    // its answer.
    void withdrawnContentIsKeptAndLeavesTheRestQueued() {
        restoreWith(Json::array({
            opJson("d-a", "d1", "document", "uncertain", Json{{"content", "<p>a</p>"}}, Json{{"contentRevision", 3}}),
            opJson("d-b", "d1", "document", "queued", Json{{"content", "<p>b</p>"}}, Json{{"contentRevision", 3}}),
            opJson("t-a", "t1", "task", "queued", Json{{"title", "T"}, {"content", "<p>c</p>"}},
                   Json{{"title", "S"}, {"content", "<p>x</p>"}}),
            opJson("t-b", "t1", "task", "queued", Json{{"content", "<p>d</p>"}}, Json{{"content", "<p>c</p>"}}),
            opJson("t-c", "t2", "task", "queued", Json{{"content", "<p>e</p>"}}, Json{{"content", "<p>x</p>"}}),
        }));
        // The phase is set after the restore because a journal entry marked as sending would have
        // come back as uncertain.
        test::waitResult(m_queue->_setPhase("t-b", PendingPhase::sending));
        // Of several unsent contents the one queued last is reported: "b" over "a" for the
        // document, "d" over "c" for the task.
        QCOMPARE(m_queue->unsentContent(PendingKind::document, "d1"), std::optional<QString>("<p>b</p>"));
        QCOMPARE(m_queue->unsentContent(PendingKind::task, "t1"), std::optional<QString>("<p>d</p>"));
        test::waitResult(m_queue->withdrawContent(PendingKind::document, "d1"));
        test::waitResult(m_queue->withdrawContent(PendingKind::task, "t1", 403));
        // A second take-back finds nothing more to keep.
        test::waitResult(m_queue->withdrawContent(PendingKind::document, "d1"));
        // The saves have left the queue, so this text now comes from the kept draft. The editor
        // finds its content either way.
        QCOMPARE(m_queue->unsentContent(PendingKind::document, "d1"), std::optional<QString>("<p>b</p>"));
        QStringList left;
        for (const PendingOperation &op : m_queue->operations()) left << op.id() + u'=' + text(op.patch()) + u'/' + text(op.base());
        // The content leaves t-a together with its entry in the base, since a base value without a
        // patched field has no use. The edit being sent and the edit of t2 are untouched.
        QCOMPARE(left, QStringList({R"(t-a={"title":"T"}/{"title":"S"})", R"(t-b={"content":"<p>d</p>"}/{"content":"<p>c</p>"})",
                                    R"(t-c={"content":"<p>e</p>"}/{"content":"<p>x</p>"})"}));
        // Committed to the journal, not only in memory.
        m_queue = makeQueue();
        test::waitResult(m_queue->restore());
        QCOMPARE(m_queue->operations().size(), size_t(3));
        QStringList kept;
        for (const KeptDraft &draft : m_queue->keptDrafts())
            kept << draft.resourceId + u'=' + text(draft.fields) + u'/' + QString::number(draft.status);
        // No status was passed for the document and 404 was recorded; the task has the 403 it was
        // given. The task keeps "c", not the newer "d", because "d" is still on its way to the
        // server.
        QCOMPARE(kept, QStringList({R"(d1={"content":"<p>b</p>"}/404)", R"(t1={"content":"<p>c</p>"}/403)"}));
        // The task's kept draft has an id of its own: its write is still queued under its id.
        QVERIFY(m_queue->keptDrafts().back().id != QStringLiteral("t-a"));
        // The document save left the queue whole, so its draft can take over the id of the latest
        // save.
        QCOMPARE(m_queue->keptDrafts().front().id, QStringLiteral("d-b"));
    }

    // ---- flush ----------------------------------------------------------------------------------

    void flushOutcomes_data() {
        QTest::addColumn<QString>("error");   // "zid", "state"
        QTest::addColumn<int>("status");      // 0: none
        QTest::addColumn<bool>("unknown");
        QTest::addColumn<bool>("notDelivered");
        QTest::addColumn<QString>("patch");
        QTest::addColumn<QString>("phase");   // "gone" when retired
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QString>("parkCode");
        QTest::addColumn<int>("delayMs");     // -1: no next attempt time
        QTest::addColumn<QStringList>("requests");
        // Two edits are queued, t1 and then t2, and t1 gets the error. Whether a request for t2
        // follows tells if that kind of failure ends the flush or concerns t1 alone.
        const QStringList stop{"PUT /api/tasks/t1"};
        const QStringList goOn{"PUT /api/tasks/t1", "PUT /api/tasks/t2"};
        const QString title = R"({"title":"new"})";
        // A refused sign-in says nothing about the edit itself. It is not counted and gets no
        // retry time, and the flush stops, since t2 would meet the same refusal.
        QTest::newRow("401") << "zid" << 401 << false << false << title << "uncertain" << 0 << "" << -1 << stop;
        QTest::newRow("403") << "zid" << 403 << false << false << title << "gone" << 0 << "" << -1 << goOn;
        QTest::newRow("404") << "zid" << 404 << false << false << title << "gone" << 0 << "" << -1 << goOn;
        // A plain edit can be rebased on the server's row, so it is due again at once: a delay of
        // 0 lets the same flush go on to read t1 back.
        QTest::newRow("409 plain edit") << "zid" << 409 << false << false << title << "uncertain" << 1 << "" << 0
                                        << QStringList{"PUT /api/tasks/t1", "GET /api/tasks/t1"};
        // Content cannot be merged field by field, so a stale save becomes a conflict for the user
        // to decide. No retry is planned, and other tasks go on.
        QTest::newRow("409 content") << "zid" << 409 << false << false << R"({"content":"<p>a</p>"})" << "conflict" << 0 << ""
                                     << -1 << goOn;
        // With the outcome unknown, the 409 no longer proves that the write was refused. It is
        // treated like a busy server: uncertain, counted, due in 2 s.
        QTest::newRow("409 outcome unknown") << "zid" << 409 << true << false << title << "uncertain" << 1 << "" << 2000 << goOn;
        // A 400 on tags becomes a conflict to be reviewed, whereas a 400 on a title, in the next
        // row, parks the write with its code.
        QTest::newRow("400 tags") << "zid" << 400 << false << false << R"({"tagIds":["a"]})" << "conflict" << 0 << "" << -1 << goOn;
        QTest::newRow("400 title") << "zid" << 400 << false << false << title << "parked" << 0 << "http-400" << -1 << goOn;
        QTest::newRow("408") << "zid" << 408 << false << false << title << "uncertain" << 1 << "" << 2000 << goOn;
        QTest::newRow("429") << "zid" << 429 << false << false << title << "uncertain" << 1 << "" << 2000 << goOn;
        QTest::newRow("503") << "zid" << 503 << false << false << title << "uncertain" << 1 << "" << 2000 << goOn;
        QTest::newRow("422") << "zid" << 422 << false << false << title << "parked" << 0 << "http-422" << -1 << goOn;
        // A body over the server's limit can never be taken: set aside at once.
        QTest::newRow("413") << "zid" << 413 << false << false << R"({"description":"long"})" << "parked" << 0 << "http-413" << -1
                             << goOn;
        // Without an answer the failure is counted and waited out; a request that went out says
        // nothing of the writes behind it, one that never got through stops the flush.
        QTest::newRow("not delivered") << "zid" << 0 << false << true << title << "queued" << 1 << "" << 20000 << stop;
        // The request went out, so the server may have applied it and the write is uncertain, to
        // be read back first. An undelivered one, in the row above, stays queued since the server
        // cannot have it. Both wait 20 s.
        QTest::newRow("no status, outcome unknown") << "zid" << 0 << true << false << title << "uncertain" << 1 << "" << 20000
                                                    << goOn;
        QTest::newRow("local error") << "state" << 0 << false << false << title << "uncertain" << 1 << "" << 2000 << goOn;
    }
    void flushOutcomes() {
        QFETCH(QString, error);
        QFETCH(int, status);
        QFETCH(bool, unknown);
        QFETCH(bool, notDelivered);
        QFETCH(QString, patch);
        QFETCH(QString, phase);
        QFETCH(int, attempts);
        QFETCH(QString, parkCode);
        QFETCH(int, delayMs);
        QFETCH(QStringList, requests);
        test::waitResult(m_queue->restore());
        Json p = parseJson(patch);
        Json base = Json::object();
        // Each patched field gets null as its old value, since an enqueue without a base for every
        // field is refused.
        for (auto it = p.begin(); it != p.end(); ++it) base[it.key()] = nullptr;
        base["userId"] = "u1";
        const QString id = test::waitResult(m_queue->enqueueTask("t1", p, base));
        enqueueTitle("t2", "b", "a");
        if (error == "zid") {
            // A 0 in the table stands for an answer without a status and is passed on as nullopt.
            m_client->fail("PUT /api/tasks/t1", ZidurezException("refused", status ? std::optional<int>(status) : std::nullopt,
                                                                 unknown, notDelivered));
        } else {
            m_client->failWith("PUT /api/tasks/t1", [](const Json &) -> Json { throw StateError("local"); });
        }
        const qint64 start = now();
        flush();
        QCOMPARE(m_client->log, requests);
        const auto op = find(id);
        if (phase == "gone") {
            QVERIFY(!op);
            QCOMPARE(m_denials.size(), size_t(1));
            QCOMPARE(m_denials.front().second, status);
            const Json receipts = m_store->journal()["receipts"];
            // The refusal appends the retired record first and the kept title after it, so the
            // record with the status is the last but one.
            const Json receipt = receipts[receipts.size() - 2];
            QCOMPARE(QString::fromStdString(receipt["decision"]), QStringLiteral("retired"));
            QCOMPARE(receipt["status"].get<int>(), status);
            // The typed title is not retired with it.
            QCOMPARE(QString::fromStdString(receipts.back()["decision"]), QStringLiteral("kept"));
            QCOMPARE(text(m_queue->syncLog().back()["fields"]), QStringLiteral(R"(["title"])"));
            return;
        }
        QVERIFY(op);
        QVERIFY(m_denials.empty());
        QCOMPARE(pendingPhaseName(op->phase()), phase);
        QCOMPARE(op->attempts(), attempts);
        QCOMPARE(op->parkCode().value_or(QString()), parkCode);
        // Measured from the time before the flush, which is still the current time as the clock
        // did not move; -1 stands for no planned retry.
        QCOMPARE(op->nextAttemptAt() ? int(*op->nextAttemptAt() - start) : -1, delayMs);
    }

    void backOffDoublesUpToFiveMinutesThenParks() {
        test::waitResult(m_queue->restore());
        const QString id = enqueueTitle("t1", "new", "old");
        // The wait is 2 to the power of the attempt count in seconds, cut off at 300: the first
        // failure waits 2 s, the eighth 256 s, and the ninth would wait 512 s but waits 300 s. The
        // tenth failure, in the extra round, parks the write and leaves the count at 9.
        const QList<int> delays{2, 4, 8, 16, 32, 64, 128, 256, 300};
        for (int round = 0; round <= delays.size(); ++round) {
            // From the second round on the write is uncertain, so it is read back before it is
            // sent again. The old title in the reply shows that the earlier send had no effect,
            // and the PUT follows.
            if (round > 0) m_client->answer("GET /api/tasks/t1", Json{{"id", "t1"}, {"title", "old"}});
            m_client->fail("PUT /api/tasks/t1", ZidurezException("busy", 503));
            flush();
            const PendingOperation op = *find(id);
            if (round == delays.size()) {
                QCOMPARE(op.phase(), PendingPhase::parked);
                QCOMPARE(op.parkCode().value_or(QString()), QStringLiteral("http-503"));
                QCOMPARE(op.attempts(), 9);
                // A parked write waits for a person, so it must not wake the retry timer.
                QVERIFY(!m_queue->nextRetryAt());
                break;
            }
            QCOMPARE(op.phase(), PendingPhase::uncertain);
            QCOMPARE(op.attempts(), round + 1);
            QCOMPARE(*op.nextAttemptAt() - now(), qint64(delays[round]) * 1000);
            QCOMPARE(m_queue->nextRetryAt()->millisecondsSinceEpoch(), *op.nextAttemptAt());
            // Not due yet: a flush now sends nothing.
            const auto before = m_client->log.size();
            flush();
            QCOMPARE(m_client->log.size(), before);
            m_clock->advance(std::chrono::seconds(delays[round]));
        }
        // A parked write holds back later edits of its field until it is reviewed; the task's
        // other fields do not depend on it.
        enqueueTitle("t1", "newer", "old");
        test::waitResult(m_queue->enqueueTask("t1", Json{{"status", "done"}}, Json{{"status", "todo"}}));
        m_client->answer("PUT /api/tasks/t1", Json{{"id", "t1"}, {"status", "done"}});
        m_client->log.clear();
        flush();
        QCOMPARE(m_client->log, QStringList{"PUT /api/tasks/t1"});
        QCOMPARE(text(m_client->bodies.back()), QStringLiteral(R"({"status":"done","expectedFields":{"status":"todo"}})"));
        // Left are the parked title and the newer title held behind it.
        QCOMPARE(m_queue->operations().size(), size_t(2));
    }

    // The first two refusals are reconciled within the same flush, each by reading the row and
    // sending again. The third stops that loop and waits like any other failure: with a count of 3
    // that is 2 to the power of 3, or 8 s. Without the limit, a row that keeps changing could hold
    // the flush indefinitely.
    void conflictingPlainEditsAreReconciledAtOnceTwice() {
        test::waitResult(m_queue->restore());
        const QString id = enqueueTitle("t1", "new", "old");
        for (int i = 0; i < 3; ++i) {
            m_client->fail("PUT /api/tasks/t1", ZidurezException("stale", 409));
            m_client->answer("GET /api/tasks/t1", Json{{"id", "t1"}, {"title", "old"}});
        }
        flush();
        const PendingOperation op = *find(id);
        QCOMPARE(op.attempts(), 3);
        QCOMPARE(*op.nextAttemptAt() - now(), qint64(8000));
        QCOMPARE(m_client->log.count("PUT /api/tasks/t1"), 3);
    }

    void editsOfOneResourceGoInOrderAndRebase() {
        test::waitResult(m_queue->restore());
        enqueueTitle("t1", "Local", "old");
        test::waitResult(m_queue->enqueueTask("t2", Json{{"status", "done"}}, Json{{"status", "todo"}}));
        // The status in the patch keeps this edit from merging with the first title, so t1 has two
        // operations with t2 between them.
        test::waitResult(m_queue->enqueueTask("t1", Json{{"title", "Second"}, {"status", "done"}},
                                            Json{{"title", "Local"}, {"status", "todo"}}));
        // The server returns a title other than the one sent, as it may when it tidies input. The
        // second edit was typed over "Local", and sending that as the expected value would not
        // match the row any more.
        m_client->answer("PUT /api/tasks/t1", Json{{"id", "t1"}, {"title", "Local, normalised"}});
        m_client->answer("PUT /api/tasks/t2", Json{{"id", "t2"}, {"status", "done"}});
        m_client->answer("PUT /api/tasks/t1", Json{{"id", "t1"}, {"title", "Second"}, {"status", "done"}});
        flush();
        QCOMPARE(m_client->log, (QStringList{"PUT /api/tasks/t1", "PUT /api/tasks/t2", "PUT /api/tasks/t1"}));
        QCOMPARE(text(m_client->bodies[0]), QStringLiteral(R"({"title":"Local","expectedFields":{"title":"old"}})"));
        // The second edit expects the title the server returned for the first.
        QCOMPARE(text(m_client->bodies[2]["expectedFields"]),
                 QStringLiteral(R"({"title":"Local, normalised","status":"todo"})"));
        QVERIFY(m_queue->operations().empty());
        QCOMPARE(m_acks.size(), size_t(3));
    }

    void aWriteWaitingForItsTimeIsSkipped() {
        test::waitResult(m_queue->restore());
        enqueueTitle("t1", "a", "b");
        m_client->fail("PUT /api/tasks/t1", ZidurezException("busy", 503));
        flush(); // t1 fails first, then waits 2 s
        enqueueTitle("t2", "c", "d");
        m_client->answer("PUT /api/tasks/t2", Json{{"id", "t2"}, {"title", "c"}});
        flush();
        QCOMPARE(m_client->log, (QStringList{"PUT /api/tasks/t1", "PUT /api/tasks/t2"}));
        // The waiting t1 supplies the next retry time: it failed at this same moment on the
        // unmoved clock and waits 2 s.
        QCOMPARE(m_queue->nextRetryAt()->millisecondsSinceEpoch(), now() + 2000);
        QVERIFY(!m_queue->nextRetryAt()->isUtc());
    }

    // A journal holds whatever integer was written as a retry time; one no date can hold still
    // gives a retry time, the nearest one a date holds, and the writes stay as they were.
    void aRetryTimeNoDateHoldsStillGivesTheNextRetry() {
        // The largest time a date can hold, turned from microseconds into the milliseconds that
        // retry times are kept in.
        const qint64 limit = DateTime::kMaxMicroseconds / 1000;
        // These records are actions because a restore keeps an action's retry time in any phase. A
        // queued task would lose it, and there would be nothing left to clamp.
        const auto action = [](const char *id, qint64 at) {
            return opJson(id, "create-task", "action", "queued", Json{{"title", "x"}}, Json{{"path", "/api/tasks"}},
                          Json{{"nextAttemptAt", at}});
        };
        restoreWith(Json::array({action("late", std::numeric_limits<qint64>::max())}));
        QCOMPARE(m_queue->nextRetryAt()->millisecondsSinceEpoch(), limit);
        // The clamping applies to the reported time alone; the operation still holds the number
        // that the journal gave.
        QCOMPARE(*only().nextAttemptAt(), std::numeric_limits<qint64>::max());

        m_queue = makeQueue();
        restoreWith(Json::array({action("late", std::numeric_limits<qint64>::max()), action("early", -limit - 1),
                                 action("soon", now() + 5000)}));
        // The earliest of the three counts. One millisecond below the lower limit is clamped to
        // the limit itself, which still comes before the one due in 5 s and the one in the far
        // future.
        QCOMPARE(m_queue->nextRetryAt()->millisecondsSinceEpoch(), -limit);
        QCOMPARE(m_queue->operations().size(), size_t(3));
        QCOMPARE(m_store->writes, 0);
    }

    // The flush picks a write, then waits its turn to mark it as being sent; content taken back
    // in that moment (the right to edit it went) stays on the device and never goes out.
    void aWriteTakenBackWhileTheFlushWaitsIsNotSent() {
        test::waitResult(m_queue->restore());
        test::waitResult(m_queue->enqueueDocument("d1", "<p>a</p>", 3));
        m_client->answer("PUT /api/documents/d1", Json{{"id", "d1"}, {"contentRevision", 4}});
        // Holds the withdrawal's journal write, so the flush starts while the save is still in the
        // committed list and can be picked.
        m_store->gate = SharedCompletion<void>();
        auto withdrawing = m_queue->withdrawContent(PendingKind::document, "d1", 403);
        auto flushing = m_queue->flush();
        QCoreApplication::processEvents();
        std::exchange(m_store->gate, std::nullopt)->complete();
        test::waitResult(withdrawing);
        test::waitResult(flushing);
        // The withdrawal commits first. By the time the flush gets its turn to mark the save, the
        // operation is gone, and no request goes out although a reply was scripted for one.
        QCOMPARE(m_client->log, QStringList());
        QVERIFY(m_queue->operations().empty());
        QVERIFY(m_acks.empty());
        QCOMPARE(m_queue->keptDrafts().size(), size_t(1));
        QCOMPARE(text(m_queue->keptDrafts().front().fields), QStringLiteral(R"({"content":"<p>a</p>"})"));
    }

    // A write that never got through waits 20 s, however often that happened, and is never set
    // aside for it: the writes queued behind it go first at the next flush.
    void anUndeliveredWriteWaitsTwentySecondsBehindNothing() {
        test::waitResult(m_queue->restore());
        const QString first = enqueueTitle("t1", "a", "b");
        // Runs one round past kMaxAttempts, where a write that had reached the server would have
        // been parked. The count still goes up, but the phase stays queued and the wait stays at
        // 20 s.
        for (int attempt = 1; attempt <= DurableQueue::kMaxAttempts + 1; ++attempt) {
            m_client->fail("PUT /api/tasks/t1", ZidurezException("offline", std::nullopt, false, true));
            flush();
            QCOMPARE(find(first)->phase(), PendingPhase::queued);
            QCOMPARE(find(first)->attempts(), attempt);
            QCOMPARE(*find(first)->nextAttemptAt() - now(), qint64(20000));
            m_clock->advance(std::chrono::seconds(20));
        }
        m_client->fail("PUT /api/tasks/t1", ZidurezException("offline", std::nullopt, false, true));
        flush();
        enqueueTitle("t2", "c", "d");
        m_client->answer("PUT /api/tasks/t2", Json{{"id", "t2"}, {"title", "c"}});
        m_client->log.clear();
        // t1 waits again after its last failure, so this flush passes over it and t2 goes out.
        // Since the clock did not move, the wait is what makes room for t2.
        flush();
        QCOMPARE(m_client->log, QStringList{"PUT /api/tasks/t2"});
        m_clock->advance(std::chrono::seconds(20));
        // No read-back is scripted: a write that did not get through cannot have been applied, so
        // it is sent again directly.
        m_client->answer("PUT /api/tasks/t1", Json{{"id", "t1"}, {"title", "a"}});
        flush();
        QVERIFY(m_queue->operations().empty());
    }

    // A description the server cuts off without an answer, as it does a body over its limit: the
    // failure is counted and waited out, the edits behind it (another task's, and the same task's
    // title) go on being sent, an edit of the same field waits for it, and in the end it is set
    // aside for review with its text.
    void aWriteFailingWithoutAnAnswerHoldsBackNothingElse() {
        test::waitResult(m_queue->restore());
        const Json longText(std::string(64 * 1024, 'x'));
        const QString big = test::waitResult(m_queue->enqueueTask("t1", Json{{"description", longText}}, Json{{"description", nullptr}}));
        enqueueTitle("t2", "Other", "Old");
        // No status, outcome unknown, but delivered: the request left and no answer came. This is
        // the case that is counted towards parking, unlike one that never got through.
        const auto lost = [this] {
            m_client->fail("PUT /api/tasks/t1", ZidurezException("lost", std::nullopt, true, false));
        };
        lost();
        m_client->answer("PUT /api/tasks/t2", Json{{"id", "t2"}, {"title", "Other"}});
        flush();
        QCOMPARE(m_client->log, (QStringList{"PUT /api/tasks/t1", "PUT /api/tasks/t2"}));
        QCOMPARE(find(big)->attempts(), 1);
        // The same task's title, typed after: its own write, sent while the description waits.
        const QString title = enqueueTitle("t1", "Renamed", "Plan");
        // The description is already uncertain, so the title cannot merge into it. That is what
        // allows the title to go out on its own.
        QVERIFY(title != big);
        m_client->answer("PUT /api/tasks/t1", Json{{"id", "t1"}, {"title", "Renamed"}});
        m_client->log.clear();
        flush();
        QCOMPARE(m_client->log, QStringList{"PUT /api/tasks/t1"});
        QCOMPARE(text(m_client->bodies.back()), QStringLiteral(R"({"title":"Renamed","expectedFields":{"title":"Plan"}})"));
        QVERIFY(!find(title));
        // Another description waits for the first; a title typed after it is not merged into it,
        // and goes.
        const QString later = test::waitResult(m_queue->enqueueTask("t1", Json{{"description", "short"}}, Json{{"description", nullptr}}));
        const QString retitled = enqueueTitle("t1", "Renamed again", "Renamed");
        QVERIFY(retitled != later);
        m_client->answer("PUT /api/tasks/t1", Json{{"id", "t1"}, {"title", "Renamed again"}});
        m_client->log.clear();
        flush();
        QCOMPARE(m_client->log, QStringList{"PUT /api/tasks/t1"});
        // The title does not wait for the short description queued just before it, which is itself
        // held by the big one on the same field.
        QVERIFY(!find(retitled));
        for (int attempt = 2; attempt <= DurableQueue::kMaxAttempts; ++attempt) {
            // 20 s at first, then twice as long each time, up to five minutes.
            const qint64 wait = *find(big)->nextAttemptAt() - now();
            // For attempt 2 the doubling gives 2 s, raised to 20; attempt 6 gives 32 s; attempt 9
            // gives 256 s; attempt 10 gives 512 s, cut to 300.
            QCOMPARE(wait, qint64(std::clamp(1 << (attempt - 1), 20, 300)) * 1000);
            m_clock->advance(std::chrono::milliseconds(wait));
            // The row still has no description, so the last send did not take effect and the write
            // is tried again.
            m_client->answer("GET /api/tasks/t1", Json{{"id", "t1"}, {"description", nullptr}});
            lost();
            m_client->log.clear();
            flush();
            QCOMPARE(m_client->log, (QStringList{"GET /api/tasks/t1", "PUT /api/tasks/t1"}));
        }
        const PendingOperation parked = *find(big);
        QCOMPARE(parked.phase(), PendingPhase::parked);
        // Without a status there is no "http-" code to give, so the reason reads "transport".
        QCOMPARE(parked.parkCode().value_or(QString()), QStringLiteral("transport"));
        QCOMPARE(DurableQueue::typedText(parked)["description"], longText);
        QVERIFY(find(later));
        m_clock->advance(std::chrono::minutes(10));
        m_client->log.clear();
        flush();
        // Even ten minutes on, the later description stays behind the parked one, because it
        // changes the same field.
        QVERIFY(m_client->log.isEmpty());
    }

    void aReplyForAnotherResourceIsCheckedByReadingBack() {
        test::waitResult(m_queue->restore());
        const QString id = enqueueTitle("t1", "a", "b");
        // A success reply that names another row proves nothing about t1. The write is counted as
        // failed and no acknowledgement is given.
        m_client->answer("PUT /api/tasks/t1", Json{{"id", "other"}});
        flush();
        QCOMPARE(find(id)->attempts(), 1);
        QVERIFY(m_acks.empty());
        m_clock->advance(std::chrono::seconds(2));
        m_client->answer("GET /api/tasks/t1", Json{{"id", "t1"}, {"title", "a"}});
        // The read-back shows the title as typed, so the edit is settled without a second PUT, and
        // its caller is told once.
        flush();
        QVERIFY(m_queue->operations().empty());
        QCOMPARE(m_acks.size(), size_t(1));
        QCOMPARE(m_acks.front().first, id);
    }

    void documentSavesNeedANewerRevision() {
        test::waitResult(m_queue->restore());
        const QString id = test::waitResult(m_queue->enqueueDocument("d1", "<p>x</p>", 3));
        // The save was based on revision 3, so a reply that still says 3 does not show that it was
        // taken. The read-back below has the same content under revision 4, which does.
        m_client->answer("PUT /api/documents/d1", Json{{"id", "d1"}, {"contentRevision", 3}});
        flush();
        QCOMPARE(text(m_client->bodies[0]), QStringLiteral(R"({"content":"<p>x</p>","expectedContentRevision":3})"));
        QCOMPARE(find(id)->attempts(), 1);
        m_clock->advance(std::chrono::seconds(2));
        m_client->answer("GET /api/documents/d1", Json{{"id", "d1"}, {"content", "<p>x</p>"}, {"contentRevision", 4}});
        flush();
        QVERIFY(m_queue->operations().empty());
        // The confirmed revision is journaled so that a later save, made from an editor still
        // holding an older one, can have its base raised.
        QCOMPARE(text(m_store->journal()["confirmedDocumentRevisions"]), QStringLiteral(R"({"d1":4})"));
    }

    void reconcileRebasesMergeableEdits_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("expected");
        QTest::newRow("someone changed the description")
            << R"({"id":"t1","title":"old","description":"theirs"})" << R"({"title":"old"})";
        // The title itself was changed by someone else. The base moves to "theirs" and the user's
        // title is sent over it; in the first row only another field changed and the expected
        // title stays "old".
        QTest::newRow("someone changed the title") << R"({"id":"t1","title":"theirs"})" << R"({"title":"theirs"})";
    }
    void reconcileRebasesMergeableEdits() {
        QFETCH(QString, server);
        QFETCH(QString, expected);
        test::waitResult(m_queue->restore());
        enqueueTitle("t1", "mine", "old");
        // The lost answer leaves the edit uncertain, which is why the next flush, after the 20 s
        // wait, reads the row before sending.
        m_client->fail("PUT /api/tasks/t1", ZidurezException("lost", std::nullopt, true));
        flush();
        m_clock->advance(std::chrono::seconds(20));
        m_client->answer("GET /api/tasks/t1", parseJson(server));
        m_client->answer("PUT /api/tasks/t1", Json{{"id", "t1"}, {"title", "mine"}});
        flush();
        QCOMPARE(m_client->log.last(), QStringLiteral("PUT /api/tasks/t1"));
        QCOMPARE(text(m_client->bodies.back()["expectedFields"]), expected);
        QVERIFY(m_queue->operations().empty());
    }

    void reconcileOfUnmergeableEdits() {
        test::waitResult(m_queue->restore());
        const QString id = test::waitResult(m_queue->enqueueTask("t1", Json{{"content", "<p>mine</p>"}}, Json{{"content", "<p>old</p>"}}));
        m_client->fail("PUT /api/tasks/t1", ZidurezException("lost", std::nullopt, true));
        flush();
        m_clock->advance(std::chrono::seconds(20));
        // The server has neither the text the edit started from nor the one typed. For content
        // that cannot be rebased, so the edit becomes a conflict and is not sent.
        m_client->answer("GET /api/tasks/t1", Json{{"id", "t1"}, {"content", "<p>theirs</p>"}});
        flush();
        QCOMPARE(find(id)->phase(), PendingPhase::conflict);
        // Someone else's identity in the reply is refused as a failure of the check.
        const QString other = test::waitResult(m_queue->enqueueTask("t2", Json{{"content", "a"}}, Json{{"content", "b"}}));
        m_client->fail("PUT /api/tasks/t2", ZidurezException("lost", std::nullopt, true));
        flush();
        m_clock->advance(std::chrono::seconds(20));
        m_client->answer("GET /api/tasks/t2", Json{{"id", "t3"}});
        flush();
        // Counted after the lost answer of its send.
        QCOMPARE(find(other)->attempts(), 2);
        // A failed check waits by plain doubling, 2 to the power of 2 seconds for the second
        // failure, without the 20 s minimum of a lost send.
        QCOMPARE(*find(other)->nextAttemptAt() - now(), qint64(4000));
    }

    void tagEditsNeedAnOwner() {
        test::waitResult(m_queue->restore());
        // The base names no owner. The reply has the right tags, but there is nothing to compare
        // its owner with, so it does not confirm the edit.
        const QString id = test::waitResult(m_queue->enqueueTask("t1", Json{{"tagIds", {"a"}}}, Json{{"tagIds", Json::array()}}));
        m_client->answer("PUT /api/tasks/t1", Json{{"id", "t1"}, {"tagIds", {"a"}}, {"userId", "u1"}});
        flush();
        QCOMPARE(find(id)->attempts(), 1);
        // A realtime row never confirms it.
        test::waitResult(m_queue->observeRemote(PendingKind::task, "t1", Json{{"id", "t1"}, {"tagIds", {"a"}}, {"userId", "u1"}}));
        QVERIFY(find(id));
        m_clock->advance(std::chrono::seconds(2));
        m_client->answer("GET /api/tasks/t1", Json{{"id", "t1"}, {"tagIds", {"a"}}, {"userId", "u1"}});
        flush();
        // The read-back brings the same row, and trying again would not supply the missing owner.
        // The edit is parked for review with a code of its own instead of using up its attempts.
        QCOMPARE(find(id)->phase(), PendingPhase::parked);
        QCOMPARE(*find(id)->parkCode(), QStringLiteral("owner"));
    }

    void observeRemoteSettlesOnlyUncertainWrites() {
        test::waitResult(m_queue->restore());
        const QString task = enqueueTitle("t1", "a", "b");
        const QString doc = test::waitResult(m_queue->enqueueDocument("d1", "<p>x</p>", 2));
        // A row that confirms a queued edit leaves it queued.
        test::waitResult(m_queue->observeRemote(PendingKind::task, "t1", Json{{"id", "t1"}, {"title", "a"}}));
        QVERIFY(find(task));
        test::waitResult(m_queue->_setPhase(task, PendingPhase::uncertain));
        test::waitResult(m_queue->_setPhase(doc, PendingPhase::uncertain));
        // Two rows that must settle nothing: one carries the id of another task, the other a
        // document revision equal to the base and so not newer.
        test::waitResult(m_queue->observeRemote(PendingKind::task, "t1", Json{{"id", "t9"}, {"title", "a"}}));
        test::waitResult(m_queue->observeRemote(PendingKind::document, "d1", Json{{"id", "d1"}, {"content", "<p>x</p>"}, {"contentRevision", 2}}));
        QCOMPARE(m_queue->operations().size(), size_t(2));
        // With the right id and the typed title, and with revision 3 over a base of 2, both
        // uncertain writes are settled and acknowledged without a request.
        test::waitResult(m_queue->observeRemote(PendingKind::task, "t1", Json{{"id", "t1"}, {"title", "a"}}));
        test::waitResult(m_queue->observeRemote(PendingKind::document, "d1", Json{{"id", "d1"}, {"content", "<p>x</p>"}, {"contentRevision", 3}}));
        QVERIFY(m_queue->operations().empty());
        QCOMPARE(m_acks.size(), size_t(2));
    }

    void aSecondFlushReturnsAtOnce() {
        test::waitResult(m_queue->restore());
        enqueueTitle("t1", "a", "b");
        m_client->script.push_back({"PUT /api/tasks/t1", [](const Json &) { return Json{{"id", "t1"}, {"title", "a"}}; }, 30});
        auto first = m_queue->flush();
        QVERIFY(m_queue->isFlushing());
        auto second = m_queue->flush();
        // The second call does not queue behind the first: it is finished as soon as it returns,
        // and the log shows one request in all.
        QVERIFY(second.isReady());
        test::waitResult(first);
        QVERIFY(!m_queue->isFlushing());
        QCOMPARE(m_client->log.size(), 1);
    }

    void theSyncLogKeepsThirtyAndAuditReceiptsAreBounded() {
        Json ops = Json::array();
        for (int i = 0; i < 31; ++i) {
            // These edits change only the status. A typed title would leave a kept draft among the
            // receipts as well and upset the counts below.
            ops.push_back(opJson(QStringLiteral("op%1").arg(i), QStringLiteral("t%1").arg(i), "task", "queued",
                                 Json{{"status", "completed"}}, Json{{"status", "pending"}}));
        }
        // This receipt has no decision, so it is not an audit record and does not count towards
        // the cap, however old it is.
        Json receipts = Json::array({{{"opId", "keep"}, {"resourceId", "created-tag"}, {"taskId", "t"}}});
        for (int i = 0; i < DurableQueue::kMaxAuditReceipts; ++i) {
            receipts.push_back({{"opId", QStringLiteral("old%1").arg(i)}, {"decision", "retired"}});
        }
        restoreWith(ops, Json{{"receipts", receipts}});
        for (int i = 0; i < 31; ++i) m_client->fail(QStringLiteral("PUT /api/tasks/t%1").arg(i), ZidurezException("gone", 404));
        flush();
        QVERIFY(m_queue->operations().empty());
        QCOMPARE(m_queue->syncLog().size(), size_t(30));
        // Of 31 refusals the log keeps 30, so the first one, for t0, has fallen out.
        QCOMPARE(QString::fromStdString(m_queue->syncLog().front()["resourceId"]), QStringLiteral("t1"));
        const Json kept = m_store->journal()["receipts"];
        // The cap was full before the flush, so 31 new records push out the 31 oldest. The total
        // stays at the cap plus the one receipt that is not an audit record.
        QCOMPARE(int(kept.size()), DurableQueue::kMaxAuditReceipts + 1);
        QCOMPARE(QString::fromStdString(kept[0]["opId"]), QStringLiteral("keep"));
        QCOMPARE(QString::fromStdString(kept.back()["opId"]), QStringLiteral("op30"));
    }

    // A refused write keeps what the user typed in it, named as the item was when it was queued,
    // sealed in the journal across restarts until it is discarded or an editor takes it back;
    // whatever else it changed is retired as before. A creation keeps its text with the object it
    // creates, and a write taken back while its request was out leaves nothing behind.
    void refusedTypingIsKeptUntilLetGo_data() {
        QTest::addColumn<QString>("kind"); // "task", "document", "action"
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("patch");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("subject"); // empty: nothing kept
        QTest::addColumn<QString>("fields");
        QTest::newRow("task content, 404") << "task" << "t1" << "" << R"({"content":"<p>typed</p>"})" << 404 << "task"
                                           << R"({"content":"<p>typed</p>"})";
        QTest::newRow("task title and status, 403") << "task" << "t1" << "" << R"({"title":"New","status":"completed"})"
                                                    << 403 << "task" << R"({"title":"New"})";
        QTest::newRow("task description and blocker, 403")
            << "task" << "t1" << "" << R"({"description":"Why","blockingReason":"Waiting"})" << 403 << "task"
            << R"({"description":"Why","blockingReason":"Waiting"})";
        // A status is chosen, not typed, and a blank title holds no words, so neither leaves a
        // draft behind.
        QTest::newRow("task status only") << "task" << "t1" << "" << R"({"status":"completed"})" << 404 << "" << "";
        QTest::newRow("task blank title") << "task" << "t1" << "" << R"({"title":"  "})" << 404 << "" << "";
        QTest::newRow("document content") << "document" << "d1" << "" << R"({"content":"<p>typed</p>"})" << 404 << "document"
                                          << R"({"content":"<p>typed</p>"})";
        QTest::newRow("note") << "action" << "notes:task:t1" << "POST /api/notes"
                              << R"({"resourceType":"task","resourceId":"t1","content":"Ping"})" << 403 << "note"
                              << R"({"content":"Ping"})";
        // The same request as a new note, but the id of the note it answers makes the kept text a
        // "reply". The ids that travel with it are not kept, only the content.
        QTest::newRow("reply") << "action" << "notes:task:t1" << "POST /api/notes"
                               << R"({"resourceType":"task","resourceId":"t1","content":"Pong","replyToNoteId":"n1"})" << 404
                               << "reply" << R"({"content":"Pong"})";
        QTest::newRow("note edit") << "action" << "notes:task:t1" << "PATCH /api/notes/n1"
                                   << R"({"content":"Edited","expectedUpdatedAt":null})" << 403 << "note"
                                   << R"({"content":"Edited"})";
        QTest::newRow("document title") << "action" << "document:d1" << "PUT /api/documents/d1"
                                        << R"({"title":"Renamed","expectedUpdatedAt":"2026-01-01T00:00:00.000Z"})" << 403
                                        << "document" << R"({"title":"Renamed"})";
        // A deletion carries no text, so its refusal leaves nothing to give back.
        QTest::newRow("note deleted") << "action" << "notes:n1" << "DELETE /api/notes/n1?expectedUpdatedAt=x" << "{}" << 404
                                      << "" << "";
    }
    void refusedTypingIsKeptUntilLetGo() {
        QFETCH(QString, kind);
        QFETCH(QString, key);
        QFETCH(QString, path);
        QFETCH(QString, patch);
        QFETCH(int, status);
        QFETCH(QString, subject);
        QFETCH(QString, fields);
        std::vector<KeptDraft> told;
        QStringList asked;
        const auto options = [&] {
            DurableQueue::Options o;
            // Records each request for a name as well as answering it, so the test can tell when
            // and how often the queue asks.
            o.labelOf = [&](const PendingOperation &op) {
                asked << op.resourceId();
                return std::optional<QString>(QStringLiteral("Item ") + op.resourceId());
            };
            o.onKept = [&](const KeptDraft &kept) { told.push_back(kept); };
            return o;
        };
        m_queue = queueWith(options());
        test::waitResult(m_queue->restore());
        const Json p = parseJson(patch);
        QString opId;
        if (kind == "action") {
            // Splits "POST /api/notes" into the method and the target. The client's script, on the
            // other hand, is keyed by the two together.
            const qsizetype space = path.indexOf(u' ');
            DurableQueue::ActionOptions action;
            action.method = path.left(space);
            if (path.contains(QLatin1String("POST /api/notes"))) action.receipt = Json{{"ownerId", "u2"}};
            const QString target = path.mid(space + 1);
            opId = test::waitResult(m_queue->enqueueAction(key, target, p, action));
            m_client->fail(path, ZidurezException("refused", status));
            // An action is sent directly here, and its refusal reaches the caller as an error that
            // carries the status, where a flush would swallow it.
            QVERIFY(errorOf([&] { test::waitResult(m_queue->sendAction(opId)); }).contains(QString::number(status)));
        } else {
            Json base = Json::object();
            for (auto it = p.begin(); it != p.end(); ++it) base[it.key()] = nullptr;
            if (kind == "task") opId = test::waitResult(m_queue->enqueueTask(key, p, base));
            else opId = test::waitResult(m_queue->enqueueDocument(key, jsonString(p["content"]), 3));
            // The "s" after %1 makes the plural, so a task gives /api/tasks/t1 and a document
            // /api/documents/d1.
            m_client->fail(QStringLiteral("PUT /api/%1s/%2").arg(kind, key), ZidurezException("refused", status));
            flush();
        }
        QVERIFY(!find(opId));
        std::vector<KeptDraft> kept = m_queue->keptDrafts();
        if (subject.isEmpty()) {
            QVERIFY(kept.empty() && told.empty());
            QVERIFY(!m_queue->hasKeptDrafts());
            return;
        }
        // Asked exactly once, for this write. The name is fixed at that point, as the item itself
        // may be gone by the time the refusal arrives.
        QCOMPARE(asked, QStringList{key});
        QCOMPARE(int(kept.size()), 1);
        QCOMPARE(int(told.size()), 1);
        for (const KeptDraft &draft : {kept.front(), told.front()}) {
            QCOMPARE(draft.id, opId);
            QCOMPARE(draft.resourceId, key);
            QCOMPARE(draft.subject, subject);
            QCOMPARE(draft.label.value_or(QString()), QStringLiteral("Item ") + key);
            QCOMPARE(text(draft.fields), fields);
            QCOMPARE(draft.status, status);
        }
        // The content of a task or document is what an editor of it takes back.
        const bool content = fields.contains(QLatin1String("\"content\"")) && kind != "action";
        const std::optional<QString> unsent = kind == "action" ? std::nullopt
                                                               : m_queue->unsentContent(kind == "task" ? PendingKind::task
                                                                                                       : PendingKind::document,
                                                                                        key);
        QCOMPARE(unsent.has_value(), content);

        // Sealed in the journal: a restarted queue has it, until it is discarded.
        m_queue = queueWith(options());
        test::waitResult(m_queue->restore());
        kept = m_queue->keptDrafts();
        QCOMPARE(int(kept.size()), 1);
        QCOMPARE(text(kept.front().fields), fields);
        QCOMPARE(kept.front().label.value_or(QString()), QStringLiteral("Item ") + key);
        // The restart that follows shows that discarding is committed too, and does not just hide
        // the draft in memory.
        test::waitResult(m_queue->discardKeptDraft(opId));
        QVERIFY(m_queue->keptDrafts().empty());
        m_queue = queueWith(options());
        test::waitResult(m_queue->restore());
        QVERIFY(m_queue->keptDrafts().empty());
        QVERIFY(!m_queue->hasKeptDrafts());
    }

    // The workspace shows a task with its unsent title laid over it: a write of typed text is named
    // by the title the server had, never by the text that may be refused.
    void aTypedTitleIsNamedByTheTitleItReplaces() {
        m_queue = queueWith([] {
            DurableQueue::Options o;
            // Answers as the workspace would, with the newest unsent title. Any label taken from
            // here for t1 would show the typed text.
            o.labelOf = [](const PendingOperation &) { return std::optional<QString>(QStringLiteral("Secret plan v2")); };
            return o;
        }());
        test::waitResult(m_queue->restore());
        const QString first = enqueueTitle("t1", "Secret plan", "Plan");
        // Marking the first title as being sent keeps the second from merging into it, so there
        // are two title writes to name.
        test::waitResult(m_queue->_setPhase(first, PendingPhase::sending));
        const QString second = enqueueTitle("t1", "Secret plan v2", "Plan");
        const QString description = test::waitResult(m_queue->enqueueTask("t1", Json{{"description", "Why"}}, Json{{"description", nullptr}}));
        for (const QString &id : {first, second, description}) QCOMPARE(find(id)->label().value_or(QString()), QStringLiteral("Plan"));
        // Without a title of its own queued, the name is the item's.
        const QString other = test::waitResult(m_queue->enqueueTask("t2", Json{{"description", "Why"}}, Json{{"description", nullptr}}));
        QCOMPARE(find(other)->label().value_or(QString()), QStringLiteral("Secret plan v2"));
    }

    // Kept drafts are not audit records: a full cap of those drops audit records, never a draft,
    // however old.
    void aFullAuditCapDropsNoKeptDraft() {
        KeptDraft draft;
        draft.id = QStringLiteral("kept-1");
        draft.kind = PendingKind::document;
        draft.resourceId = QStringLiteral("d1");
        draft.subject = QStringLiteral("document");
        draft.fields = Json{{"content", "<p>typed</p>"}};
        draft.status = 404;
        Json receipts = Json::array({draft.toJson()});
        // Fills the cap exactly, with the draft in front as the oldest entry. If drafts counted,
        // it would be the first to go.
        for (int i = 0; i < DurableQueue::kMaxAuditReceipts; ++i)
            receipts.push_back({{"opId", QStringLiteral("old%1").arg(i)}, {"decision", "retired"}});
        restoreWith(Json::array({opJson("op", "t1", "task", "queued", Json{{"status", "completed"}}, Json{{"status", "pending"}})}),
                    Json{{"receipts", receipts}});
        m_client->fail("PUT /api/tasks/t1", ZidurezException("gone", 404));
        flush();
        const Json stored = m_store->journal()["receipts"];
        QCOMPARE(int(stored.size()), DurableQueue::kMaxAuditReceipts + 1);
        QCOMPARE(QString::fromStdString(stored[0]["opId"]), QStringLiteral("kept-1"));
        // The refusal adds one audit record, so old0 made room for it and old1 is now the oldest.
        // A status edit keeps no text, so no second draft appears.
        QCOMPARE(QString::fromStdString(stored[1]["opId"]), QStringLiteral("old1"));
        QCOMPARE(int(m_queue->keptDrafts().size()), 1);
    }

    // What an editor takes back stays kept until the editor lets it go: only the texts it names
    // leave, and only the content of them.
    void keptContentStaysUntilTheEditorLetsItGo() {
        test::waitResult(m_queue->restore());
        // A content save refused, then another one taken back by its editor while its read-back was out.
        test::waitResult(m_queue->enqueueTask("t1", Json{{"title", "T2"}, {"content", "<p>a</p>"}}, Json{{"title", "T"}, {"content", nullptr}}));
        m_client->fail("PUT /api/tasks/t1", ZidurezException("refused", 404));
        flush();
        QCOMPARE(m_queue->unsentContent(PendingKind::task, "t1"), std::optional<QString>("<p>a</p>"));
        // Nothing of t1 is left in the queue, so taking the content back again must neither drop
        // the kept text nor keep it twice.
        test::waitResult(m_queue->withdrawContent(PendingKind::task, "t1"));
        QCOMPARE(m_queue->unsentContent(PendingKind::task, "t1"), std::optional<QString>("<p>a</p>"));
        // The text named here is not the one kept, so nothing is removed. This protects words the
        // editor has not taken in from being discarded along with those it has.
        test::waitResult(m_queue->discardKeptContent(PendingKind::task, "t1", {"<p>other</p>"}));
        QCOMPARE(text(m_queue->keptDrafts().front().fields), QStringLiteral(R"({"title":"T2","content":"<p>a</p>"})"));
        test::waitResult(m_queue->discardKeptContent(PendingKind::task, "t1", {"<p>a</p>"}));
        QVERIFY(!m_queue->unsentContent(PendingKind::task, "t1"));
        QCOMPARE(int(m_queue->keptDrafts().size()), 1);
        // Letting go of the content leaves the title in the same draft, as no editor of the
        // content has taken that back.
        QCOMPARE(text(m_queue->keptDrafts().front().fields), QStringLiteral(R"({"title":"T2"})"));

        const QString id = test::waitResult(m_queue->enqueueDocument("d1", "<p>b</p>", 3));
        m_client->fail("PUT /api/documents/d1", ZidurezException("later", std::nullopt, true, false));
        flush();
        m_client->script.push_back({"GET /api/documents/d1", [](const Json &) -> Json { throw ZidurezException("gone", 404); }, 50});
        auto flushing = m_queue->flush();
        QTest::qWait(10);
        test::waitResult(m_queue->withdrawContent(PendingKind::document, "d1"));
        test::waitResult(std::move(flushing));
        QVERIFY(!find(id));
        // Kept once, by the editor that took it; the read-back's refusal retires nothing more.
        QCOMPARE(int(m_queue->keptDrafts().size()), 2);
        QCOMPARE(m_queue->keptDrafts().back().id, id);
        QCOMPARE(m_queue->unsentContent(PendingKind::document, "d1"), std::optional<QString>("<p>b</p>"));
        // The single entry is the refusal of t1. Taking a save back is the editor's doing and is
        // not logged as a refusal.
        QVERIFY(m_queue->syncLog().size() == 1);
    }

    void anEndedSessionChangesNothing() {
        test::waitResult(m_queue->restore());
        const QString id = enqueueTitle("t1", "a", "b");
        // Ends the session while the request is out, then refuses it. The answer arrives for an
        // account that is no longer active.
        m_client->failWith("PUT /api/tasks/t1", [this](const Json &) -> Json {
            m_active = false;
            throw ZidurezException("gone", 404);
        });
        flush();
        // Nothing from the answer is applied: the edit is not retired and no denial is reported.
        // It stays marked as being sent, a phase that the next restore turns into uncertain, so it
        // will be checked against the server.
        QCOMPARE(find(id)->phase(), PendingPhase::sending);
        QVERIFY(m_denials.empty());
    }

    // ---- conflicts, denials and temporary ids ---------------------------------------------------

    void conflictDraftsAndResolution() {
        const Json ops = Json::array({
            opJson("x", "t9", "task", "queued", Json{{"status", "a"}}, Json{{"status", "b"}}),
            opJson("c", "t1", "task", "conflict", Json{{"title", "mine"}}, Json{{"title", "old"}}),
            opJson("q", "t1", "task", "queued", Json{{"description", "d"}}, Json{{"description", nullptr}},
                   Json{{"formDrafts", {{"task-date", {{"fields", 1}}}}}}),
        });
        // Restore turns task conflicts into uncertain writes; put the conflict back in place.
        restoreWith(ops);
        test::waitResult(m_queue->_setPhase("c", PendingPhase::conflict));
        // The draft joins the conflicting edit with those queued after it for the same task, so
        // the user decides on everything unsent at once.
        QCOMPARE(text(m_queue->conflictDraft("c")), QStringLiteral(R"({"title":"mine","description":"d"})"));
        QCOMPARE(errorOf([&] { m_queue->conflictDraft("q"); }), QStringLiteral("No hay conflicto disponible."));
        auto allowed = [] { return true; };
        const Json remote = {{"id", "t1"}, {"title", "theirs"}, {"userId", "u1"}};
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->resolveConflict("c", std::nullopt, "merge", remote, allowed)); }),
                 QStringLiteral("Resolución inválida"));
        // The caller passes the draft it showed to the user. It lacks the description, so it no
        // longer equals the current one, and the decision is refused because it was made on a
        // different text.
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->resolveConflict("c", Json{{"title", "mine"}}, "reload", remote, allowed)); }),
                 QStringLiteral("Borrador cambiado."));
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->resolveConflict("c", std::nullopt, "reload", remote, [] { return false; })); }),
                 QStringLiteral("Acceso cambiado."));

        // Both operations of t1 become one new queued write in the place of the conflict, behind
        // the edit of t9. Its base comes from the remote row: "theirs" for the title, and null for
        // the description, which that row does not have.
        test::waitResult(m_queue->resolveConflict("c", m_queue->conflictDraft("c"), "reapply", remote, allowed));
        const auto after = m_queue->operations();
        QCOMPARE(after.size(), size_t(2));
        QCOMPARE(after[1].resourceId(), QStringLiteral("t1"));
        QCOMPARE(after[1].phase(), PendingPhase::queued);
        QCOMPARE(text(after[1].patch()), QStringLiteral(R"({"title":"mine","description":"d"})"));
        QCOMPARE(text(after[1].base()), QStringLiteral(R"({"title":"theirs","description":null})"));
        // The form drafts belonged to the edit queued behind the conflict and are carried over
        // into the joined write.
        QCOMPARE(text(*after[1].formDrafts()), QStringLiteral(R"({"task-date":{"fields":1}})"));

        // Reload drops every operation of the resource and keeps one receipt naming them.
        const QString reapplied = after[1].id();
        test::waitResult(m_queue->_setPhase(reapplied, PendingPhase::conflict));
        enqueueTitle("t1", "later", "mine");
        const QString later = m_queue->operations().back().id();
        test::waitResult(m_queue->resolveConflict(reapplied, std::nullopt, "reload", remote, allowed));
        // Just the edit of t9 is left. The title typed after the conflict goes as well, since
        // reloading gives up everything unsent for the task.
        QCOMPARE(m_queue->operations().size(), size_t(1));
        const Json receipt = m_store->journal()["receipts"].back();
        QCOMPARE(QString::fromStdString(receipt["decision"]), QStringLiteral("reload"));
        QCOMPARE(text(receipt["operationIds"]), text(Json::array({reapplied, later})));
    }

    void conflictDraftNeedsASettledResource() {
        restoreWith(Json::array({opJson("c", "t1", "task", "queued", Json{{"title", "m"}}, Json{{"title", "o"}}),
                                 opJson("u", "t1", "task", "queued", Json{{"status", "a"}}, Json{{"status", "b"}})}));
        test::waitResult(m_queue->_setPhase("c", PendingPhase::conflict));
        // An uncertain write may already have changed the row, so a draft built now could rest on
        // values that are out of date. It has to be settled before the conflict can be decided.
        test::waitResult(m_queue->_setPhase("u", PendingPhase::uncertain));
        QCOMPARE(errorOf([&] { m_queue->conflictDraft("c"); }), QStringLiteral("El borrador necesita una revisión adicional."));
    }

    void reapplyChecksRemoteIdentity() {
        restoreWith(Json::array({opJson("c", "t1", "task", "queued", Json{{"tagIds", {"a"}}}, Json{{"tagIds", Json::array()}, {"userId", "u1"}}),
                                 opJson("d", "d1", "document", "queued", Json{{"content", "x"}}, Json{{"contentRevision", 1}})}));
        test::waitResult(m_queue->_setPhase("c", PendingPhase::conflict));
        test::waitResult(m_queue->_setPhase("d", PendingPhase::conflict));
        auto allowed = [] { return true; };
        // The edit was made on a row owned by u1 and the remote row names u2, so it is not put on
        // top of it. Likewise, below, a document row without a revision gives the save nothing to
        // be based on.
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->resolveConflict("c", std::nullopt, "reapply", Json{{"id", "t1"}, {"userId", "u2"}}, allowed)); }),
                 QStringLiteral("Identidad o dueño remoto inválido."));
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->resolveConflict("d", std::nullopt, "reapply", Json{{"id", "d1"}}, allowed)); }),
                 QStringLiteral("Revisión remota inválida."));
        QCOMPARE(m_queue->operations().size(), size_t(2));
        test::waitResult(m_queue->resolveConflict("c", std::nullopt, "reapply", Json{{"id", "t1"}, {"userId", "u1"}, {"tagIds", {"b"}}}, allowed));
        // The reapplied write takes the conflict's place, ahead of the document.
        QCOMPARE(text(m_queue->operations().front().base()), QStringLiteral(R"({"tagIds":["b"],"userId":"u1"})"));
    }

    void deniedAndParkedWritesAreReviewed() {
        restoreWith(Json::array({opJson("p", "t1", "task", "parked", Json{{"title", "m"}}, Json{{"title", "o"}},
                                        Json{{"attempts", 9}, {"nextAttemptAt", 5}, {"parkCode", "http-503"}}),
                                 opJson("q", "t2", "task", "queued", Json{{"title", "m"}}, Json{{"title", "o"}})}));
        test::waitResult(m_queue->retryDenied("p"));
        const PendingOperation retried = *find("p");
        // It goes back as uncertain, not queued: some of the nine attempts may have reached the
        // server, so the row is read before anything is sent again. The cleared counters give it a
        // full set of attempts.
        QCOMPARE(retried.phase(), PendingPhase::uncertain);
        QCOMPARE(retried.attempts(), 0);
        QVERIFY(!retried.nextAttemptAt() && !retried.parkCode());
        // A write that is merely queued is not up for review and cannot be thrown away by this
        // path.
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->discardDenied("q")); }), QStringLiteral("Cambio no disponible."));
        test::waitResult(m_queue->_setPhase("q", PendingPhase::denied));
        test::waitResult(m_queue->discardDenied("q"));
        QVERIFY(!find("q"));
    }

    void temporaryIdsAreFollowed() {
        const QString tmp = QStringLiteral("tmp_0123456789abcdef0123456789abcdef");
        // A creation knows its object by a temporary id in the base's meta, next to a copy of the
        // entity. Later operations refer to the object by that same id until the server assigns
        // one.
        const Json create = opJson("create", "create-task", "action", "queued", Json{{"title", "New"}},
                                   Json{{"method", "POST"}, {"path", "/api/tasks"}, {"meta", {{"tmpId", tmp}, {"entity", {{"title", "New"}}}}}});
        restoreWith(Json::array({
            create,
            opJson("edit", tmp, "task", "queued", Json{{"title", "x"}}, Json{{"title", "y"}}),
            opJson("order", "group-order:g1", "action", "queued", Json{{"taskIds", {"a", tmp}}}, Json{{"path", "/api/groups/g1/reorder"}}),
            opJson("baseOnly", "lifecycle:z", "action", "queued", Json{{"action", "trash"}}, Json{{"note", tmp}}),
            opJson("longer", "notes:1", "action", "queued", Json{{"content", tmp + "-suffix"}}, Json::object()),
        }));
        QVERIFY(test::waitResult(m_queue->updateQueuedCreate(tmp, Json{{"title", "Renamed"}})));
        const PendingOperation renamed = *find("create");
        // Editing an unsent creation changes the request, the copy of the entity and the hash
        // together. The hash is the SHA-256 of the patch's compact text in base64, and a stale one
        // would no longer describe the body being sent.
        QCOMPARE(text(renamed.patch()), QStringLiteral(R"({"title":"Renamed"})"));
        QCOMPARE(text(renamed.base()["meta"]["entity"]), QStringLiteral(R"({"title":"Renamed"})"));
        QCOMPARE(*renamed.payloadHash(), QString::fromLatin1(QCryptographicHash::hash(R"({"title":"Renamed"})", QCryptographicHash::Sha256).toBase64()));

        // Replaces the id wherever it stands as a whole value: as the resource of an edit, inside
        // a list in a patch, and in the meta of the creation. A text that merely begins with the
        // id is the user's own and stays as it is.
        test::waitResult(m_queue->remapResourceId(tmp, "srv1"));
        QCOMPARE(find("edit")->resourceId(), QStringLiteral("srv1"));
        QCOMPARE(text(find("order")->patch()), QStringLiteral(R"({"taskIds":["a","srv1"]})"));
        QCOMPARE(text(find("create")->base()["meta"]["tmpId"]), QStringLiteral("\"srv1\""));
        QCOMPARE(text(find("longer")->patch()["content"]), text(Json(tmp + "-suffix")));
    }

    void discardingATemporaryObjectDropsWhatNamesIt() {
        const QString tmp = QStringLiteral("tmp_00000000000000000000000000000001");
        restoreWith(Json::array({
            opJson("create", "create-task", "action", "uncertain", Json{{"title", "New"}}, Json{{"meta", {{"tmpId", tmp}}}}),
            opJson("edit", tmp, "task", "queued", Json{{"title", "x"}}, Json{{"title", "y"}}),
            opJson("order", "group-order:g1", "action", "queued", Json{{"taskIds", {"a", tmp}}}, Json::object()),
            opJson("baseOnly", "lifecycle:z", "action", "queued", Json{{"action", "trash"}}, Json{{"note", tmp}}),
        }));
        // The creation may already have reached the server with its old title, so it cannot be
        // changed in place any more, and the caller learns that from the false result.
        QVERIFY(!test::waitResult(m_queue->updateQueuedCreate(tmp, Json{{"title", "x"}})));
        test::waitResult(m_queue->requeueCreate("create"));
        QCOMPARE(find("create")->phase(), PendingPhase::queued);
        test::waitResult(m_queue->_setPhase("create", PendingPhase::sending));
        QVERIFY(!test::waitResult(m_queue->updateQueuedCreate(tmp, Json{{"title", "x"}})));
        // Requeueing works on the uncertain creation above but leaves one that is being sent
        // alone; otherwise it could go out twice.
        test::waitResult(m_queue->requeueCreate("create"));
        QCOMPARE(find("create")->phase(), PendingPhase::sending);
        test::waitResult(m_queue->discardTemp(tmp));
        const auto left = m_queue->operations();
        QCOMPARE(left.size(), size_t(1));
        // The creation, the edit of the object and the reorder that lists it all go. The last
        // operation names the id only in its base, as a note, and does not act on the object, so
        // it stays.
        QCOMPARE(left.front().id(), QStringLiteral("baseOnly"));
    }

    void uncertainActionsAreReviewed() {
        restoreWith(Json::array({
            opJson("focus", "focus:t1", "action", "uncertain", Json{{"deltaMs", 5}}, Json{{"focusGroupId", "g1"}}),
            opJson("schedule", "schedule:t1", "action", "uncertain", Json{{"dueDate", "x"}}, Json::object()),
            opJson("note", "notes:n1", "action", "conflict", Json{{"content", "x"}}, Json::object(), Json{{"payloadHash", "h"}}),
            opJson("parked", "notes:n2", "action", "parked", Json{{"content", "x"}}, Json::object()),
        }));
        // Time and schedule actions have reviews of their own, so the general one turns them away.
        // For the schedule the extra argument lets it through, as used below.
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->resolveAction("focus")); }), QStringLiteral("Usa la revisión de tiempo"));
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->resolveAction("schedule")); }), QStringLiteral("Usa la revisión del horario"));
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->resolveAction("parked")); }),
                 QStringLiteral("La acción ya no está pendiente de revisión."));
        test::waitResult(m_queue->resolveAction("schedule", true));
        test::waitResult(m_queue->resolveAction("note"));
        // The focus action and the parked one remain: neither was resolved, as a refused review
        // changes nothing.
        QCOMPARE(m_queue->operations().size(), size_t(2));
        const Json receipt = m_store->journal()["receipts"].back();
        QStringList keys;
        for (auto it = receipt.begin(); it != receipt.end(); ++it) keys << QString::fromStdString(it.key());
        // The receipt names the action and carries its payload hash, but it does not hold the
        // content itself.
        QCOMPARE(keys, (QStringList{"opId", "resourceId", "payloadHash", "decision", "resolvedAt"}));
        QCOMPARE(QString::fromStdString(receipt["payloadHash"]), QStringLiteral("h"));
        QCOMPARE(QString::fromStdString(receipt["decision"]), QStringLiteral("reviewed"));
    }

    void unavailableResourcesAreSentBackForReconciliation() {
        restoreWith(Json::array({
            opJson("gone", "t1", "task", "queued", Json{{"title", "x"}}, Json{{"title", "y"}}),
            opJson("seen", "t2", "task", "queued", Json{{"title", "x"}}, Json{{"title", "y"}}),
            opJson("doc", "d1", "document", "queued", Json{{"content", "x"}}, Json{{"contentRevision", 1}}),
            opJson("tmp", "tmp_1", "task", "queued", Json{{"title", "x"}}, Json{{"title", "y"}}),
        }));
        // The first set lists the tasks that are still visible, and t1 is not among them. The
        // missing second argument means that nothing is known about documents, so d1 is left
        // alone. A temporary id cannot be in the server's list, so its absence says nothing
        // either.
        test::waitResult(m_queue->quarantineUnavailable({"t2"}, std::nullopt));
        QCOMPARE(find("gone")->phase(), PendingPhase::uncertain);
        QCOMPARE(find("seen")->phase(), PendingPhase::queued);
        QCOMPARE(find("doc")->phase(), PendingPhase::queued);
        QCOMPARE(find("tmp")->phase(), PendingPhase::queued);
        // An empty set is an answer, unlike nullopt: no document is visible, so the save of d1
        // becomes uncertain and will be checked before it is sent.
        test::waitResult(m_queue->quarantineUnavailable({"t2"}, QSet<QString>{}));
        QCOMPARE(find("doc")->phase(), PendingPhase::uncertain);
    }
};

// Runs the tests under a QCoreApplication, whose event loop the tests with pending tasks depend
// on, and needs no display.
QTEST_GUILESS_MAIN(TestQueueTest)
#include "tst_store_queue.moc"
