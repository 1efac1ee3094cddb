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
    std::shared_ptr<bool> alive;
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

protected:
    void renameFile(const QString &from, const QString &to) override {
        // The temporary file is written; the process dies before the rename.
        if (m_crash && m_crash->now()) throw IoError(QStringLiteral("killed before rename"));
        EncryptedWorkspaceStore::renameFile(from, to);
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
            crash.alive = std::make_shared<bool>(true);
            {
                auto store = std::make_shared<CrashingStore>(dir.path(), secrets, &crash);
                DurableQueue::Options options;
                options.clock = &clock;
                auto alive = crash.alive;
                auto queue = std::make_shared<DurableQueue>(server, [alive] { return *alive; }, scope, store, options);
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
};

QTEST_GUILESS_MAIN(TestDurability)
#include "tst_store_durability.moc"
