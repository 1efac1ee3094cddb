// Kill-and-restart: the queue is stopped at every step between sending a write and committing its
// acknowledgement, then the store and the journal are opened again and flushed. Every write must
// reach the server exactly once or be left for review; none may be lost.

#include "app/core/errors.h"
#include "support/task_result.h"
#include "app/core/fake_clock.h"
#include "app/data/api_client.h"
#include "app/data/durable_queue.h"
#include "app/data/encrypted_workspace_store.h"
#include "app/data/sync_merge.h"
#include "app/data/zidurez_exception.h"
#include "app/platform/secure_secret_store.h"

#include <QDir>
#include <atomic>
#include <QTemporaryDir>
#include <QtTest>

using namespace zidurez;

namespace {

// Counts the steps of a run; the step whose number is `crashAt` "kills the process": the session
// ends and the step fails the way a dying process would leave it.
struct Crash {
    int crashAt = -1;
    int steps = 0;
    bool crashed = false;
    std::shared_ptr<std::atomic<bool>> alive; // also set from the store's worker
    bool now() {
        if (crashed || steps++ != crashAt) return false;
        crashed = true;
        *alive = false;
        return true;
    }
};

class CrashingStore : public EncryptedWorkspaceStore {
public:
    CrashingStore(QString folder, std::shared_ptr<SecureSecretStore> secrets, Crash *crash)
        : EncryptedWorkspaceStore(std::move(folder), std::move(secrets)), m_crash(crash) {}

    // Counts journal writes as steps too; a crash at one of them dies after its rename, before
    // the queue hears that the write is done.
    bool crashAfterRename = false;

    QCoro::Task<void> writeAtomicChecked(WorkspaceScope scope, QString slot, QByteArray jsonText, ReadBackCheck check) override {
        auto write = EncryptedWorkspaceStore::writeAtomicChecked(std::move(scope), std::move(slot), std::move(jsonText),
                                                                 std::move(check));
        co_await std::move(write);
        if (crashAfterRename && m_crash && m_crash->now()) throw IoError(QStringLiteral("killed after rename"));
    }

protected:
    bool replaceMayProceed(const QString &) override {
        // The temporary file is written; the process dies before the rename and leaves it behind.
        return crashAfterRename || !(m_crash && m_crash->now());
    }

private:
    Crash *m_crash;
};

// A server that applies compare-and-set writes and records everything it received.
class RecordingServer : public ZidurezApiClient {
public:
    QHash<QString, Json> rows; // "/api/tasks/t1" -> row
    struct Received {
        QString path;
        Json patch;
        bool applied;
    };
    std::vector<Received> received;
    Crash *crash = nullptr;

    QCoro::Task<Json> request(QString method, QString path, std::optional<Json> body) override {
        if (!rows.contains(path)) throw ZidurezException(QStringLiteral("missing"), 404);
        if (method == QLatin1String("GET")) co_return rows.value(path);
        // Killed before the request left the device.
        if (crash && crash->now()) throw ZidurezException(QStringLiteral("killed"), std::nullopt, false, true);
        Json row = rows.value(path);
        Json patch = *body;
        bool stale = false;
        if (patch.contains("expectedFields")) {
            for (auto it = patch["expectedFields"].begin(); it != patch["expectedFields"].end(); ++it) {
                stale = stale || !fieldEquals(it.key(), row.value(it.key(), Json(nullptr)), it.value());
            }
            patch.erase("expectedFields");
        } else {
            stale = patch["expectedContentRevision"] != row["contentRevision"];
            patch.erase("expectedContentRevision");
            row["contentRevision"] = row["contentRevision"].get<int>() + 1;
        }
        received.push_back({path, patch, !stale});
        if (stale) throw ZidurezException(QStringLiteral("stale"), 409);
        for (auto it = patch.begin(); it != patch.end(); ++it) row[it.key()] = it.value();
        rows.insert(path, row);
        // Killed after the server applied the write: the reply never arrives.
        if (crash && crash->now()) throw ZidurezException(QStringLiteral("killed"), std::nullopt, true);
        // Killed after the reply arrived, before the queue recorded it.
        crash &&crash->now();
        co_return row;
    }
};

struct Write {
    QString path;
    QString field;
    Json value;
};

} // namespace

class TestDurability : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyWriteArrivesOnceOrWaitsForReview() {
        const WorkspaceScope scope{QUrl(QStringLiteral("https://z.example")), QStringLiteral("u1")};
        const QList<Write> writes{{"/api/tasks/t1", "title", "A1"},
                                  {"/api/tasks/t2", "status", "done"},
                                  {"/api/tasks/t1", "title", "A2"},
                                  {"/api/documents/d1", "content", "<p>new</p>"}};
        int crashes = 0;
        for (int crashAt = 0;; ++crashAt) {
            QTemporaryDir dir;
            auto secrets = std::make_shared<MemorySecureSecretStore>();
            FakeClock clock;
            auto server = std::make_shared<RecordingServer>();
            server->rows.insert("/api/tasks/t1", Json{{"id", "t1"}, {"userId", "u1"}, {"title", "old"}, {"status", "todo"}});
            server->rows.insert("/api/tasks/t2", Json{{"id", "t2"}, {"userId", "u1"}, {"title", "x"}, {"status", "todo"}});
            server->rows.insert("/api/documents/d1", Json{{"id", "d1"}, {"content", "<p>old</p>"}, {"contentRevision", 1}});

            // First life: queue the writes, then flush with a crash at step `crashAt`.
            Crash crash;
            crash.alive = std::make_shared<std::atomic<bool>>(true);
            {
                auto store = std::make_shared<CrashingStore>(dir.path(), secrets, &crash);
                DurableQueue::Options options;
                options.clock = &clock;
                auto alive = crash.alive;
                auto queue = std::make_shared<DurableQueue>(server, [alive] { return alive->load(); }, scope, store, options);
                test::waitResult(queue->restore());
                test::waitResult(queue->enqueueTask("t1", Json{{"title", "A1"}}, Json{{"title", "old"}}));
                test::waitResult(queue->enqueueTask("t2", Json{{"status", "done"}}, Json{{"status", "todo"}}));
                test::waitResult(queue->enqueueTask("t1", Json{{"title", "A2"}, {"status", "done"}},
                                                  Json{{"title", "A1"}, {"status", "todo"}}));
                test::waitResult(queue->enqueueDocument("d1", "<p>new</p>", 1));
                // Steps are counted from the flush on; queueing wrote the journal too.
                crash.steps = 0;
                crash.crashAt = crashAt;
                server->crash = &crash;
                try {
                    test::waitResult(queue->flush());
                } catch (const std::exception &) {
                    // A crash while recording an outcome reaches the flush's caller.
                }
                server->crash = nullptr;
            }
            if (crash.crashed) ++crashes;

            // Second life: a new store object over the same folder and key, a new queue.
            auto store = std::make_shared<EncryptedWorkspaceStore>(dir.path(), secrets);
            DurableQueue::Options options;
            options.clock = &clock;
            auto queue = std::make_shared<DurableQueue>(server, [] { return true; }, scope, store, options);
            test::waitResult(queue->restore());
            for (int round = 0; round < 20; ++round) {
                test::waitResult(queue->flush());
                clock.advance(std::chrono::seconds(301));
            }

            const auto left = queue->operations();
            for (const Write &w : writes) {
                int applied = 0;
                int duplicates = 0;
                for (const auto &r : server->received) {
                    if (r.path != w.path || r.patch.value(w.field.toStdString(), Json(nullptr)) != w.value) continue;
                    if (r.applied) ++applied;
                    else if (server->rows.value(w.path).value(w.field.toStdString(), Json(nullptr)) == w.value) ++duplicates;
                }
                const bool waitsForReview = std::any_of(left.begin(), left.end(), [&](const PendingOperation &op) {
                    return op.patch().value(w.field.toStdString(), Json(nullptr)) == w.value;
                });
                const QByteArray where = QStringLiteral("crash at step %1, write %2=%3")
                                             .arg(crashAt).arg(w.field, jsonQText(w.value)).toUtf8();
                QVERIFY2(applied == 1 || (applied == 0 && waitsForReview), where.constData());
                QVERIFY2(duplicates == 0, where.constData());
            }
            for (const PendingOperation &op : left) {
                QVERIFY2(op.phase() == PendingPhase::conflict || op.phase() == PendingPhase::parked,
                         qPrintable(pendingPhaseName(op.phase())));
            }
            if (!crash.crashed) break; // the run passed every step without a crash
        }
        QVERIFY(crashes >= 10);
    }

    // A bulk action: many enqueues issued together are committed in a few group writes. The
    // process dies at each of those writes, before or after its rename. Every enqueue whose caller
    // heard success is in the journal after the restart; the journal is one of the lists a write
    // carried (the operations in the order they were issued, up to some point), never a mix; and
    // the temporary file a crash leaves is gone once the store opens the scope again.
    void aCrashInTheMiddleOfAGroupCommitKeepsEveryConfirmedEnqueue_data() {
        QTest::addColumn<bool>("afterRename");
        QTest::newRow("before the rename") << false;
        QTest::newRow("after the rename, before the queue hears of it") << true;
    }
    void aCrashInTheMiddleOfAGroupCommitKeepsEveryConfirmedEnqueue() {
        QFETCH(bool, afterRename);
        const WorkspaceScope scope{QUrl(QStringLiteral("https://z.example")), QStringLiteral("u1")};
        constexpr int kEnqueues = 40;
        int crashes = 0;
        for (int crashAt = 0;; ++crashAt) {
            QTemporaryDir dir;
            auto secrets = std::make_shared<MemorySecureSecretStore>();
            auto server = std::make_shared<RecordingServer>();
            Crash crash;
            crash.alive = std::make_shared<std::atomic<bool>>(true);
            std::vector<bool> confirmed(kEnqueues, false);
            {
                auto store = std::make_shared<CrashingStore>(dir.path(), secrets, &crash);
                store->crashAfterRename = afterRename;
                auto alive = crash.alive;
                auto queue = std::make_shared<DurableQueue>(server, [alive] { return alive->load(); }, scope, store);
                test::waitResult(queue->restore());
                crash.crashAt = crashAt;
                std::vector<QCoro::Task<QString>> calls;
                for (int i = 0; i < kEnqueues; ++i) {
                    calls.push_back(queue->enqueueTask(QStringLiteral("t%1").arg(i), Json{{"status", "done"}},
                                                       Json{{"status", "todo"}}));
                }
                for (int i = 0; i < kEnqueues; ++i) {
                    try {
                        confirmed[size_t(i)] = !test::waitResult(calls[size_t(i)]).isEmpty();
                    } catch (const std::exception &) {
                    }
                }
                // Grouped: far fewer journal writes than enqueues.
                QVERIFY2(crash.steps < kEnqueues / 2, qPrintable(QString::number(crash.steps)));
            }
            if (crash.crashed) ++crashes;

            auto store = std::make_shared<EncryptedWorkspaceStore>(dir.path(), secrets);
            auto queue = std::make_shared<DurableQueue>(server, [] { return true; }, scope, store);
            test::waitResult(queue->restore());
            const auto left = queue->operations();
            const QByteArray where = QStringLiteral("crash at write %1").arg(crashAt).toUtf8();
            for (size_t i = 0; i < left.size(); ++i) {
                QVERIFY2(left[i].resourceId() == QStringLiteral("t%1").arg(i), where.constData());
            }
            for (int i = 0; i < kEnqueues; ++i) {
                if (confirmed[size_t(i)]) QVERIFY2(size_t(i) < left.size(), where.constData());
            }
            if (crash.crashed && !afterRename) {
                QVERIFY2(left.size() < size_t(kEnqueues), where.constData());
            }
            QVERIFY2(QDir(dir.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden).isEmpty(),
                     where.constData());
            if (!crash.crashed) {
                QCOMPARE(left.size(), size_t(kEnqueues));
                QVERIFY(std::all_of(confirmed.begin(), confirmed.end(), [](bool c) { return c; }));
                break;
            }
        }
        QVERIFY(crashes >= 2);
    }

    // A journal the next start could not read back never takes the place of one it can: here one
    // holding a value nested past what a read accepts. The write fails, the queue keeps what it
    // had, and the journal on disk still restores with everything committed before.
    void aJournalThatWouldNotReadBackNeverReplacesOneThatDoes() {
        const WorkspaceScope scope{QUrl(QStringLiteral("https://z.example")), QStringLiteral("u1")};
        QTemporaryDir dir;
        auto secrets = std::make_shared<MemorySecureSecretStore>();
        auto server = std::make_shared<RecordingServer>();
        auto store = std::make_shared<EncryptedWorkspaceStore>(dir.path(), secrets);
        auto queue = std::make_shared<DurableQueue>(server, [] { return true; }, scope, store);
        test::waitResult(queue->restore());
        test::waitResult(queue->enqueueTask("t1", Json{{"title", "Kept"}}, Json{{"title", "old"}}));
        Json deep = "leaf";
        for (int i = 0; i < kJsonMaxDepth; ++i) deep = Json::array({deep});
        QVERIFY_THROWS_EXCEPTION(FormatError, test::waitResult(queue->enqueueTask("t2", Json{{"title", deep}}, Json{{"title", "old"}})));
        QCOMPARE(queue->operations().size(), size_t(1));
        // Nothing is left half-done: a later write goes through.
        test::waitResult(queue->enqueueTask("t3", Json{{"title", "Later"}}, Json{{"title", "old"}}));
        QCOMPARE(queue->operations().size(), size_t(2));

        auto again = std::make_shared<DurableQueue>(server, [] { return true; }, scope,
                                                    std::make_shared<EncryptedWorkspaceStore>(dir.path(), secrets));
        test::waitResult(again->restore());
        QStringList restored;
        for (const PendingOperation &op : again->operations()) restored << op.resourceId();
        QCOMPARE(restored, (QStringList{"t1", "t3"}));
    }
};

QTEST_GUILESS_MAIN(TestDurability)
#include "tst_store_durability.moc"
