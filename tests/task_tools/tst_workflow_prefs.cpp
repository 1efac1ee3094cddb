// Suggestion notices with their availability and per-account dismissals (kept across windows
// that share the file), and the zen preferences with their file.

#include "state/struct_rig.h"

#include "app/core/prefs_file.h"
#include "app/state/task_tools/workflow_suggestions.h"
#include "app/state/task_tools/workflow_zen_prefs.h"

#include <QFile>
#include <QSignalSpy>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Answers the notices request with a scripted reply or error.
class ScriptedClient : public ZidurezApiClient {
public:
    // Must be set before the first request, since calling an empty std::function throws
    // std::bad_function_call. Tests swap it between refreshes to change what the server says.
    std::function<Json()> answer;
    // Method, path and body are ignored, so every request gets the current answer. A throw from
    // answer happens inside the coroutine body and therefore reaches whoever awaits the task, as a
    // failed request would.
    QCoro::Task<Json> request(QString, QString, std::optional<Json>) override {
        co_return answer();
    }
};

Json notice(const char *group, qint64 revision) {
    return Json{{"groupId", group}, {"groupTitle", group}, {"revision", revision}, {"count", 1}};
}

// Folds order, group and revision into one comparable list: g1 at revision 2 becomes "g1@2".
QStringList groupsOf(const QList<WorkflowSuggestionNotice> &notices) {
    QStringList out;
    for (const WorkflowSuggestionNotice &n : notices)
        out << n.groupId + QLatin1Char('@') + QString::number(n.revision);
    return out;
}

// Member order matters: folder takes its path from dir and repo takes client, so each must be
// declared after what it uses. The temporary directory is also destroyed last.
struct SuggestionsRig {
    QTemporaryDir dir;
    std::shared_ptr<AppPrefsFolder> folder = std::make_shared<AppPrefsFolder>(dir.path());
    std::shared_ptr<ScriptedClient> client = std::make_shared<ScriptedClient>();
    std::shared_ptr<WorkflowSuggestionsRepository> repo = std::make_shared<WorkflowSuggestionsRepository>(client);

    // Controllers made here share one repository and one folder object, so two accounts get the
    // same replies and the same file.
    std::unique_ptr<WorkflowSuggestionsController> make(const char *account) {
        return std::make_unique<WorkflowSuggestionsController>(repo, QString::fromLatin1(account), folder);
    }
    // Reads straight from disk, bypassing the controllers. A file that can't be opened gives a
    // default Json value.
    Json file() const {
        QFile f(dir.filePath(QStringLiteral("workflow_suggestions.json")));
        if (!f.open(QIODevice::ReadOnly))
            return Json();
        return parseJson(QString::fromUtf8(f.readAll()));
    }
    // The file closes when f leaves scope, so the text is on disk before a controller made
    // afterwards looks for it.
    void writeFile(const char *name, const QByteArray &text) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

} // namespace

// Each slot builds its own temporary directory, so no preferences carry over from one test to the
// next.
class TestWorkflowPrefs : public QObject {
    Q_OBJECT
private slots:
    void availabilityFollowsTheServer() {
        SuggestionsRig rig;
        auto controller = rig.make("u1");
        QVERIFY(controller->unavailable());
        rig.client->answer = [] () -> Json { throw ZidurezException(QStringLiteral("Boom"), 500); };
        // A failed first refresh still counts as loaded, but with no earlier success the feature
        // stays unavailable.
        waitResult(controller->refresh());
        QVERIFY(controller->unavailable());
        QVERIFY(controller->loaded());

        rig.client->answer = [] { return Json::array({notice("g1", 2)}); };
        waitResult(controller->refresh());
        QVERIFY(!controller->unavailable());
        QCOMPARE(groupsOf(controller->notices()), QStringList{"g1@2"});
        // After a success a 500 keeps what was shown; a 404 takes the feature away.
        rig.client->answer = [] () -> Json { throw ZidurezException(QStringLiteral("Boom"), 500); };
        waitResult(controller->refresh());
        QVERIFY(!controller->unavailable());
        QCOMPARE(controller->notices().size(), 1);
        rig.client->answer = [] () -> Json { throw ZidurezException(QStringLiteral("Gone"), 404); };
        waitResult(controller->refresh());
        QVERIFY(controller->unavailable());
        QVERIFY(controller->notices().isEmpty());
    }

    void dismissalsArePerAccountAndRevision() {
        SuggestionsRig rig;
        rig.client->answer = [] { return Json::array({notice("g1", 5), notice("g2", 1)}); };
        auto ana = rig.make("u1");
        auto bea = rig.make("u2");
        waitResult(ana->refresh());
        waitResult(bea->refresh());
        // Stores g1 at revision 5 for u1 only; u2 still sees g1@5 although both accounts write
        // through the same folder.
        waitResult(ana->dismiss(ana->notices().first()));
        QCOMPARE(groupsOf(ana->notices()), QStringList{"g2@1"});
        QCOMPARE(groupsOf(bea->notices()), (QStringList{"g1@5", "g2@1"}));
        // Revision 6 is newer than the dismissed 5, so g1 comes back for u1.
        rig.client->answer = [] { return Json::array({notice("g1", 6), notice("g2", 1)}); };
        waitResult(ana->refresh());
        QCOMPARE(groupsOf(ana->notices()), (QStringList{"g1@6", "g2@1"}));
        // Takes only the group id and drops the notice at once, with no new refresh.
        ana->markApplied(QStringLiteral("g2"));
        QCOMPARE(groupsOf(ana->notices()), QStringList{"g1@6"});
    }

    void dismissalsOfAnotherWindowSurviveAWrite() {
        SuggestionsRig rig;
        rig.client->answer = [] { return Json::array({notice("g1", 3), notice("g2", 4)}); };
        // Two windows of one account, each with its own folder object on the same device folder.
        auto first = rig.make("u1");
        auto secondFolder = std::make_shared<AppPrefsFolder>(rig.dir.path());
        WorkflowSuggestionsController second(rig.repo, QStringLiteral("u1"), secondFolder);
        waitResult(first->refresh());
        waitResult(second.refresh());
        waitResult(first->dismiss(first->notices().at(0)));
        // The second controller refreshed before g1 was dismissed, so it still lists both notices
        // and index 1 is g2. Its write must add g2 without losing the g1 entry already on disk.
        waitResult(second.dismiss(second.notices().at(1)));
        const Json stored = rig.file();
        QCOMPARE(stored.size(), std::size_t(1));
        QCOMPARE(stored["u1"].size(), std::size_t(2));
        QCOMPARE(stored["u1"]["g1"].get<int>(), 3);
        QCOMPARE(stored["u1"]["g2"].get<int>(), 4);
        // The second window learned the first one's dismissal with its write.
        QVERIFY(second.notices().isEmpty());
    }

    void unusableDismissalFilesCountAsNone() {
        SuggestionsRig rig;
        // Only g3 is a whole number, and it hides the notice at revision 9. The text "7" doesn't
        // count as a dismissal, so g1 stays visible, and neither the fraction nor the array under
        // u2 spoils the valid entry.
        rig.writeFile("workflow_suggestions.json", R"({"u1":{"g1":"7","g2":2.5,"g3":9},"u2":[1]})");
        rig.client->answer = [] { return Json::array({notice("g1", 1), notice("g3", 9)}); };
        auto controller = rig.make("u1");
        waitResult(controller->refresh());
        QCOMPARE(groupsOf(controller->notices()), QStringList{"g1@1"});
    }

    void zenPrefsReadOnlyUsableValues() {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("workflow_zen.json")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Values of the wrong type fall back: the text "false" leaves showTimer on and the number
        // 1 leaves listSubtasks off. showSubtasks is a real boolean, and its true shows that the
        // file was read.
        f.write(R"({"limit":2.5,"showTimer":"false","showSubtasks":true,"listSubtasks":1})");
        // Closing flushes the text; f lives until the end of the test, so load could otherwise
        // find the file incomplete.
        f.close();
        WorkflowZenPrefs prefs(std::make_shared<AppPrefsFolder>(dir.path()));
        waitResult(prefs.load());
        QVERIFY(prefs.loaded());
        QCOMPARE(prefs.limit(), 3);
        QVERIFY(prefs.showTimer());
        QVERIFY(prefs.showSubtasks());
        QVERIFY(!prefs.listSubtasks());
    }

    void zenPrefsSaveOnlyOnceLoaded() {
        QTemporaryDir dir;
        WorkflowZenPrefs prefs(std::make_shared<AppPrefsFolder>(dir.path()));
        QSignalSpy spy(&prefs, &WorkflowZenPrefs::changed);
        // Before load the setter still signals the change, but nothing may be written, or a file
        // not yet read could be overwritten.
        prefs.setLimit(5);
        QCOMPARE(spy.size(), 1);
        waitResult(prefs.settled());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("workflow_zen.json"))));
        waitResult(prefs.load());
        // Zero is raised to the lowest limit, 1, and that is also the value saved.
        prefs.setLimit(0);
        QCOMPARE(prefs.limit(), 1);
        prefs.setCardsSubtasks(true);
        prefs.setCardsSubtasks(true);
        // Waits for the pending saves, so the file read next holds the final state.
        waitResult(prefs.settled());
        QFile f(dir.filePath(QStringLiteral("workflow_zen.json")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Preferences never set here are written too, with their defaults. Parsing and printing
        // both sides again keeps the file's whitespace out of the comparison.
        QCOMPARE(jsonText(parseJson(QString::fromUtf8(f.readAll()))),
                 jsonText(Json{{"limit", 1}, {"showTimer", true}, {"showSubtasks", false}, {"listSubtasks", false},
                               {"cardsSubtasks", true}}));
    }
};

// Supplies main and runs the private slots in declaration order. The moc include below is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestWorkflowPrefs)
#include "tst_workflow_prefs.moc"
