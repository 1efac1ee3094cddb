// Kill and restart: edits are queued through the controller, the process aborts at a random point
// before any flush, and a controller restarted from the same folder shows every committed edit again
// (laid over the server's copy from the journal) and sends each one exactly once.
//
// The test runs itself as the child process that gets killed (ZID_DURABILITY_CHILD set).

#include "app/core/system_clock.h"
#include "../struct_rig.h"
#include "support/file_secret_store.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QtTest>
#include <cstdio>
#include <cstdlib>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Shared by the server, the child and the checks. Tasks are t0 to t5, their titles go from T0 to
// E0 and so on, and an abort point equal to this number means that every edit is committed first.
constexpr int kEdits = 6;

const Json kUser = {{"id", "u1"}, {"name", "Ana"}, {"email", "ana@example.com"}};

// A server holding kEdits tasks that applies compare-and-set title writes and counts them.
struct TaskServer {
    FakeHttpServer http;
    QHash<QString, Json> rows;
    // Counts accepted writes only: a 404 or 409 leaves no entry, so the size of this hash is the
    // number of tasks that were really changed.
    QHash<QString, int> writes;
    // Delays the head of the answer, not the change itself: the row and the count are updated
    // before the client hears of it.
    int putDelayMs = 0;

    TaskServer() {
        for (int i = 0; i < kEdits; ++i) {
            const QString id = QStringLiteral("t%1").arg(i);
            rows.insert(id, taskRow(id, QStringLiteral("T%1").arg(i)).toJson());
        }
        // The handler keeps a pointer to this object, so a TaskServer has to stay where it was
        // built.
        http.setDefaultHandler([this](const RecordedRequest &r) { return answer(r); });
    }

    FakeResponse answer(const RecordedRequest &r) {
        const QByteArray path = r.path();
        if (path == "/api/auth/login") return ok(kUser).withCookie("token=t-1; HttpOnly; Path=/");
        if (path == "/api/auth/me") return ok(kUser);
        if (r.method == "GET" && path == "/api/tasks") {
            Json list = Json::array();
            // Walks the ids by number because the order of a QHash is unspecified.
            for (int i = 0; i < kEdits; ++i) list.push_back(rows.value(QStringLiteral("t%1").arg(i)));
            return ok(list);
        }
        if (r.method == "GET" && (path == "/api/groups" || path == "/api/sprints" || path == "/api/custom-statuses" ||
                                  path == "/api/tags" || path == "/api/columns" || path == "/api/documents"))
            return ok(Json::array());
        if (path == "/api/client-capabilities" && r.method == "POST") {
            const Json asked = bodyOf(r);
            Json reply = {{"tasks", Json::array()}, {"documents", Json::array()}, {"groups", Json::array()},
                          {"sprints", Json::array()}};
            // Grants editing for exactly the tasks asked about; the other three lists stay empty,
            // matching the empty collections served above.
            for (const Json &id : asked.value("tasks", Json::array()))
                reply["tasks"].push_back(Json{{"id", id}, {"canRead", true}, {"canEdit", true}});
            return ok(reply);
        }
        if (r.method == "PUT" && path.startsWith("/api/tasks/")) {
            // 11 is the length of "/api/tasks/", so "/api/tasks/t3" gives "t3".
            const QString id = QString::fromLatin1(path.mid(11));
            Json body = bodyOf(r);
            Json row = rows.value(id);
            if (row.is_null()) return failure(404, QStringLiteral("Not found."));
            // All expected values are compared before anything is changed, so a 409 leaves the row
            // untouched. A second send of the edit to t2 would expect "T2", find "E2" and be
            // refused instead of counted.
            for (auto it = body["expectedFields"].begin(); it != body["expectedFields"].end(); ++it) {
                if (row.value(it.key(), Json()) != it.value()) return failure(409, QStringLiteral("Changed."));
            }
            // Removed before the merge below, which would otherwise store the expectations as a
            // field of the task.
            body.erase("expectedFields");
            for (auto it = body.begin(); it != body.end(); ++it) row[it.key()] = it.value();
            row["updatedAt"] = "2026-02-01T00:00:00.000Z";
            rows.insert(id, row);
            writes[id] += 1;
            FakeResponse reply = ok(row);
            reply.headDelayMs = putDelayMs;
            return reply;
        }
        return failure(404, QStringLiteral("Not found."));
    }
};

// The killed process: signs in, activates the account's queue through the controller, queues title
// edits one by one (reporting each committed one on stdout) and aborts at the chosen point.
int runChild() {
    // The parent passes everything through the environment, since the child is started without
    // arguments.
    const QString folder = qEnvironmentVariable("ZID_DURABILITY_FOLDER");
    const QUrl url(qEnvironmentVariable("ZID_DURABILITY_URL"));
    const int abortAt = qEnvironmentVariableIntValue("ZID_DURABILITY_ABORT_AT");
    const bool midWrite = qEnvironmentVariableIntValue("ZID_DURABILITY_MID_WRITE") != 0;
    SystemClock clock;
    // The secrets lie in the same folder as the store. Both must survive the kill, because the
    // restarted controller needs them to read the files and to resume the session.
    auto secrets = std::make_shared<FileSecretStore>(folder + QStringLiteral("/secrets.json"));
    auto store = std::make_shared<EncryptedWorkspaceStore>(folder + QStringLiteral("/store"), secrets);
    auto repo = std::make_shared<HttpZidurezRepository>(url.toString(), secrets, false, nullptr, &clock);
    ZidurezController::Options options;
    options.workspaceStore = store;
    options.workspaceOrigin = url;
    options.clock = &clock;
    OpenController controller(repo, options);

    auto login = repo->login(QStringLiteral("ana@example.com"), QStringLiteral("pw"));
    waitResult(login, 20000);
    auto me = repo->me();
    // The user is set directly instead of through the controller's own sign-in, so the queue has
    // to be activated by hand on the next line.
    controller.m_session.user = waitResult(me, 20000);
    auto activation = controller._activateQueue(controller.sessionEpoch());
    waitResult(activation, 20000);
    // A normal exit, which the parent tells apart from the abort by its exit status. Without this
    // the run would end in a crash on the null queue and look like the expected kill.
    if (!controller.queue()) return 3;

    for (int i = 0; i < kEdits; ++i) {
        // The second object is the title the server still holds. It must match the TaskServer
        // rows, or the write after the restart would be refused with 409.
        auto edit = controller.queue()->enqueueTask(QStringLiteral("t%1").arg(i), Json{{"title", QStringLiteral("E%1").arg(i)}},
                                                    Json{{"title", QStringLiteral("T%1").arg(i)}});
        // Checked after the edit was started but before it is awaited, so the edit at abortAt is
        // never reported. With abortAt = 2, edits 0 and 1 are printed and edit 2 is left open.
        if (i == abortAt) {
            // Killed while this edit's journal write may or may not have landed.
            if (midWrite) spinFor(QRandomGenerator::global()->bounded(3));
            // abort() runs no destructors and no exit handlers, so nothing gets the chance to
            // flush or close on the way out.
            std::abort();
        }
        waitResult(edit, 20000);
        std::printf("committed %d\n", i);
        // Needed because stdout is a pipe here and therefore buffered, and abort() need not write
        // that buffer out. Without the flush the parent could miss edits that were committed.
        std::fflush(stdout);
    }
    // Reached when abortAt equals kEdits, so the run after the last edit ends in a kill as well.
    std::abort();
}

} // namespace

class TestControllerDurability : public QObject {
    Q_OBJECT
private slots:
    void everyCommittedEditSurvivesAKillAndIsSentOnce_data();
    void everyCommittedEditSurvivesAKillAndIsSentOnce();
};

void TestControllerDurability::everyCommittedEditSurvivesAKillAndIsSentOnce_data() {
    QTest::addColumn<int>("abortAt");
    QTest::addColumn<bool>("midWrite");
    auto *random = QRandomGenerator::global();
    QTest::newRow("before any edit") << 0 << false;
    // One past the last index: the check inside the child's loop never matches and all six edits
    // are reported.
    QTest::newRow("after every edit") << kEdits << false;
    for (int run = 0; run < 3; ++run) {
        // bounded() excludes its limit, so this gives 0 to 5. The chosen values go into the row
        // name, which makes a failing random run repeatable.
        const int at = random->bounded(kEdits);
        const bool mid = random->bounded(2) == 1;
        QTest::newRow(qPrintable(QStringLiteral("random %1 at %2%3").arg(run).arg(at).arg(mid ? " mid-write" : "")))
            << at << mid;
    }
}

void TestControllerDurability::everyCommittedEditSurvivesAKillAndIsSentOnce() {
    QFETCH(int, abortAt);
    QFETCH(bool, midWrite);
    TaskServer server;
    QVERIFY(server.http.listen());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());

    QProcess child;
    // Starts from the parent's environment so that the child still finds its libraries, then adds
    // the variables that runChild reads.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZID_DURABILITY_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("ZID_DURABILITY_FOLDER"), folder.path());
    env.insert(QStringLiteral("ZID_DURABILITY_URL"), server.http.url().toString());
    env.insert(QStringLiteral("ZID_DURABILITY_ABORT_AT"), QString::number(abortAt));
    env.insert(QStringLiteral("ZID_DURABILITY_MID_WRITE"), midWrite ? QStringLiteral("1") : QStringLiteral("0"));
    child.setProcessEnvironment(env);
    // Starts this same executable; main() sees the variable and runs the child instead of the
    // tests.
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    // The child talks to this process's server, so the event loop keeps running while it works.
    QVERIFY(spinUntil([&] { return child.state() == QProcess::NotRunning; }, 60000));
    // Only the abort counts. An early return from runChild is a normal exit and fails here.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QSet<QString> committed;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        // 10 is the length of "committed ", so "committed 3" becomes "t3", the same form as the
        // ids in the journal.
        if (line.startsWith("committed ")) committed.insert(QStringLiteral("t") + QString::fromLatin1(line.mid(10)));
    }
    // One report for every edit before the abort point: 0 for abortAt = 0, 2 for 2 and 6 for 6.
    QCOMPARE(qsizetype(committed.size()), qsizetype(std::min(abortAt, kEdits)));
    QCOMPARE(server.writes.size(), 0); // killed before any flush

    // Restart from the same folder; the writes answer slowly so the overlay is seen before they land.
    server.putDelayMs = 400;
    FakeClock clock;
    auto secrets = std::make_shared<FileSecretStore>(folder.path() + QStringLiteral("/secrets.json"));
    auto store = std::make_shared<EncryptedWorkspaceStore>(folder.path() + QStringLiteral("/store"), secrets);
    auto repo = std::make_shared<HttpZidurezRepository>(server.http.url().toString(), secrets, false, nullptr, &clock);
    ZidurezController::Options options;
    options.workspaceStore = store;
    options.workspaceOrigin = server.http.url();
    options.clock = &clock;
    OpenController controller(repo, options);
    // No login takes place in this process: the session has to come back from the secrets file
    // that the child left behind.
    auto restore = controller.restoreSession();
    waitResult(restore, 20000);
    QCOMPARE(controller.phase(), ZidurezPhase::ready);
    QVERIFY(controller.queue());

    QSet<QString> journaled;
    // Collected before the slow writes are answered. It can hold one id more than the committed
    // set, because the edit open at the kill may have reached the disk without being reported.
    for (const PendingOperation &op : controller.queue()->operations()) journaled.insert(op.resourceId());
    // Requires only that the committed edits are a subset of the journal; demanding equal sets
    // would fail whenever that open edit landed.
    QVERIFY2(committed - journaled == QSet<QString>(), "a committed edit was lost");
    for (const TaskItem &task : controller.tasks()) {
        const QString edited = QStringLiteral("E") + task.id().mid(1);
        // The open edit is judged by which side it ended on: in the journal it must show "E",
        // otherwise the server's "T". A title that fits neither fails.
        if (journaled.contains(task.id())) QCOMPARE(task.title(), edited);
        else QCOMPARE(task.title(), QStringLiteral("T") + task.id().mid(1));
    }

    QVERIFY(spinUntil([&] { return controller.queue()->operations().empty(); }, 20000));
    // The queue is already empty here. The extra time lets a wrong second send arrive before the
    // counts are checked.
    spinFor(200);
    for (const QString &id : journaled) {
        QCOMPARE(server.writes.value(id), 1);
        QCOMPARE(jsonString(server.rows.value(id)["title"]), QStringLiteral("E") + id.mid(1));
    }
    // Nothing outside the journal was written, so an edit that did not reach the disk did not
    // reach the server either.
    QCOMPARE(qsizetype(server.writes.size()), journaled.size());
    controller.dispose();
}

int main(int argc, char **argv) {
    // Tested before anything else, since the child must not run the test suite, which would start
    // children of its own.
    if (qEnvironmentVariableIsSet("ZID_DURABILITY_CHILD")) {
        QCoreApplication app(argc, argv);
        return runChild();
    }
    QCoreApplication app(argc, argv);
    TestControllerDurability test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_controller_durability.moc"
