#include "app/state/workspace_tab_store.h"
#include "app/state/workspace_tabs.h"

#include "support/held_prefs_folder.h"
#include "support/task_result.h"
#include "tab_shape.h"

#include <QSignalSpy>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Keeps every write it is handed, and answers reads from `saved`.
class TabsMemoryStore : public WorkspaceTabsStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        reads.append(key);
        std::optional<QString> text = saved.value(key);
        co_return text;
    }
    QCoro::Task<> write(QString key, QString text) override {
        writes.append({key, text});
        co_return;
    }
    QHash<QString, std::optional<QString>> saved;
    QStringList reads;
    QList<QPair<QString, QString>> writes;
};

QString workspaceTabsShape(const WorkspaceTabs &tabs) { return tabShape(tabs); }

bool everything(WorkspaceTabKind, const QString &) { return true; }

} // namespace

class TestWorkspaceTabs : public QObject {
    Q_OBJECT

    std::shared_ptr<TabsMemoryStore> m_store;
    std::unique_ptr<WorkspaceTabs> m_tabs;

    // Tabs restored (empty) for account "u1", so that every change is written.
    void persisting() {
        m_tabs->switchAccount(QStringLiteral("u1"));
        m_tabs->restore(std::nullopt, everything);
        m_store->writes.clear();
    }
    void openThree() {
        m_tabs->open(WorkspaceTabKind::task, QStringLiteral("a"));
        m_tabs->open(WorkspaceTabKind::document, QStringLiteral("d"));
        m_tabs->open(WorkspaceTabKind::focus, QStringLiteral("g"));
    }

private slots:
    void init() {
        m_store = std::make_shared<TabsMemoryStore>();
        m_tabs = std::make_unique<WorkspaceTabs>(m_store);
    }

    void openActivatesExistingTabWithoutDuplicate() {
        persisting();
        openThree();
        QSignalSpy spy(m_tabs.get(), &WorkspaceTabs::changed);
        const WorkspaceTab again = m_tabs->open(WorkspaceTabKind::task, QStringLiteral("a"));
        QCOMPARE(again.uid, 1);
        QCOMPARE(workspaceTabsShape(*m_tabs), QStringLiteral("home task:a* document:d focus:g"));
        // Opening the tab that is already active still notifies and rewrites the list.
        m_store->writes.clear();
        m_tabs->open(WorkspaceTabKind::task, QStringLiteral("a"));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(m_store->writes.size(), 1);
        // The same id under another kind is another tab.
        m_tabs->open(WorkspaceTabKind::focus, QStringLiteral("a"));
        QCOMPARE(m_tabs->count(), 5);
    }

    void closeChoosesNeighbour_data() {
        QTest::addColumn<int>("activeUid");
        QTest::addColumn<int>("closedUid");
        QTest::addColumn<QString>("after");
        // uids: 1 task:a, 2 document:d, 3 focus:g
        QTest::newRow("active middle: right neighbour") << 2 << 2 << "home task:a focus:g*";
        QTest::newRow("active last: left neighbour") << 3 << 3 << "home task:a document:d*";
        QTest::newRow("inactive: active kept") << 1 << 3 << "home task:a* document:d";
        QTest::newRow("active first after home") << 1 << 1 << "home document:d* focus:g";
    }
    void closeChoosesNeighbour() {
        QFETCH(int, activeUid);
        QFETCH(int, closedUid);
        QFETCH(QString, after);
        persisting();
        openThree();
        m_tabs->activate(activeUid);
        QVERIFY(m_tabs->close(closedUid));
        QCOMPARE(workspaceTabsShape(*m_tabs), after);
    }

    void closeOnlyOtherTabFallsBackToHome() {
        m_tabs->open(WorkspaceTabKind::task, QStringLiteral("a"));
        QVERIFY(m_tabs->close(1));
        QCOMPARE(workspaceTabsShape(*m_tabs), QStringLiteral("home*"));
    }

    void refusalsChangeNothing() {
        persisting();
        openThree();
        m_store->writes.clear();
        QSignalSpy spy(m_tabs.get(), &WorkspaceTabs::changed);
        QVERIFY(!m_tabs->close(0));
        QVERIFY(!m_tabs->close(42));
        m_tabs->activate(3); // already active
        m_tabs->activate(42);
        m_tabs->reorder(0, 3);
        m_tabs->reorder(4, 1);
        m_tabs->reorder(2, 2);
        m_tabs->retarget(0, QStringLiteral("x"));
        m_tabs->retarget(42, QStringLiteral("x"));
        m_tabs->retarget(1, QStringLiteral("a"));
        m_tabs->activateIndex(-1);
        m_tabs->activateIndex(4);
        QCOMPARE(spy.count(), 0);
        QVERIFY(m_store->writes.isEmpty());
        QCOMPARE(workspaceTabsShape(*m_tabs), QStringLiteral("home task:a document:d focus:g*"));
    }

    void reorder_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("after");
        QTest::newRow("to 0 clamps to 1") << 3 << 0 << "home focus:g* task:a document:d";
        QTest::newRow("past the end clamps to last") << 1 << 99 << "home document:d focus:g* task:a";
        QTest::newRow("forward") << 1 << 2 << "home document:d task:a focus:g*";
    }
    void reorder() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, after);
        persisting();
        openThree();
        m_tabs->reorder(from, to);
        QCOMPARE(workspaceTabsShape(*m_tabs), after);
        QCOMPARE(m_store->writes.size(), 4);
    }

    void storedForm() {
        persisting();
        QCOMPARE(m_tabs->storedText(), QStringLiteral(R"({"active":-1,"tabs":[]})"));
        openThree();
        m_tabs->activate(2);
        QCOMPARE(m_store->writes.last(),
                 qMakePair(QStringLiteral("u1"),
                           QStringLiteral(R"({"active":1,"tabs":[{"kind":"task","id":"a"},)"
                                          R"({"kind":"document","id":"d"},{"kind":"focus","id":"g"}]})")));
        m_tabs->activate(0);
        QVERIFY(m_store->writes.last().second.startsWith(QStringLiteral(R"({"active":-1,)")));
    }

    void nothingWrittenBeforeRestoreOrAfterSwitch() {
        QSignalSpy spy(m_tabs.get(), &WorkspaceTabs::changed);
        m_tabs->open(WorkspaceTabKind::task, QStringLiteral("a"));
        m_tabs->switchAccount(QStringLiteral("u1"));
        m_tabs->open(WorkspaceTabKind::task, QStringLiteral("b"));
        QCOMPARE(spy.count(), 3);
        QVERIFY(m_store->writes.isEmpty());
        QVERIFY(!m_tabs->isRestored());
        // The switch dropped task a and kept home.
        QCOMPARE(workspaceTabsShape(*m_tabs), QStringLiteral("home task:b*"));
        m_tabs->restore(std::nullopt, everything);
        QCOMPARE(m_store->writes.size(), 1);
        m_tabs->switchAccount(QStringLiteral("u2"));
        QCOMPARE(workspaceTabsShape(*m_tabs), QStringLiteral("home*"));
        m_tabs->open(WorkspaceTabKind::task, QStringLiteral("c"));
        QCOMPARE(m_store->writes.size(), 1);
    }

    void restore_data() {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("written");
        const QString two = QStringLiteral(R"({"active":1,"tabs":[{"kind":"task","id":"a"},{"kind":"focus","id":"g"}]})");
        QTest::newRow("all present") << two << QStringList() << "home task:a focus:g*" << two;
        QTest::newRow("deleted task: the saved position still names focus g")
            << two << QStringList{"task:a"} << "home focus:g*"
            << R"({"active":0,"tabs":[{"kind":"focus","id":"g"}]})";
        QTest::newRow("home, unknown kind, duplicate and malformed entries skipped")
            << R"({"active":5,"tabs":[{"kind":"home","id":""},{"kind":"board","id":"x"},{"kind":"task","id":"a"},)"
               R"({"kind":"task","id":7},"task",{"kind":"task"},{"kind":"task","id":"a"}]})"
            << QStringList() << "home* task:a" << R"({"active":-1,"tabs":[{"kind":"task","id":"a"}]})";
        QTest::newRow("not JSON") << "{nope" << QStringList() << "home*" << R"({"active":-1,"tabs":[]})";
        QTest::newRow("tabs not a list") << R"({"active":0,"tabs":{}})" << QStringList() << "home*"
                                         << R"({"active":-1,"tabs":[]})";
        QTest::newRow("active not an integer") << R"({"active":"0","tabs":[{"kind":"task","id":"a"}]})"
                                               << QStringList() << "home* task:a"
                                               << R"({"active":-1,"tabs":[{"kind":"task","id":"a"}]})";
    }
    void restore() {
        QFETCH(QString, saved);
        QFETCH(QStringList, missing);
        QFETCH(QString, after);
        QFETCH(QString, written);
        m_tabs->switchAccount(QStringLiteral("u1"));
        m_tabs->restore(saved, [&](WorkspaceTabKind kind, const QString &id) {
            return !missing.contains(workspaceTabKindName(kind) + u':' + id);
        });
        QCOMPARE(workspaceTabsShape(*m_tabs), after);
        QVERIFY(m_tabs->isRestored());
        QCOMPARE(m_store->writes.size(), 1);
        QCOMPARE(m_store->writes.last().second, written);
        // Once per account.
        m_tabs->restore(QStringLiteral(R"({"active":0,"tabs":[{"kind":"task","id":"z"}]})"), everything);
        QCOMPARE(workspaceTabsShape(*m_tabs), after);
    }

    void restoreKeepsTabsOpenedMeanwhile() {
        m_tabs->switchAccount(QStringLiteral("u1"));
        m_tabs->open(WorkspaceTabKind::task, QStringLiteral("late"));
        m_tabs->open(WorkspaceTabKind::focus, QStringLiteral("g"));
        m_tabs->restore(QStringLiteral(R"({"active":0,"tabs":[{"kind":"task","id":"a"},{"kind":"focus","id":"g"}]})"),
                        everything);
        // The already open focus tab is not duplicated, the late tab stays after the restored ones
        // and the tab the user opened stays active.
        QCOMPARE(workspaceTabsShape(*m_tabs), QStringLiteral("home task:a task:late focus:g*"));
        // uids stay unique and are never reused.
        QSet<int> uids;
        for (const WorkspaceTab &tab : m_tabs->tabs())
            uids.insert(tab.uid);
        QCOMPARE(uids.size(), 4);
    }

    void readSavedUsesTheAccountKey() {
        QCOMPARE(waitResult(m_tabs->readSaved()), std::optional<QString>());
        QVERIFY(m_store->reads.isEmpty());
        m_store->saved.insert(QStringLiteral("u1"), QStringLiteral("text"));
        m_tabs->switchAccount(QStringLiteral("u1"));
        QCOMPARE(waitResult(m_tabs->readSaved()), std::optional<QString>(QStringLiteral("text")));
    }

    void remapAndRetarget() {
        persisting();
        openThree();
        m_store->writes.clear();
        QSignalSpy spy(m_tabs.get(), &WorkspaceTabs::changed);
        m_tabs->remapIds([](const QString &id) { return id == u"a" ? QStringLiteral("srv-a") : id; });
        QCOMPARE(workspaceTabsShape(*m_tabs), QStringLiteral("home task:srv-a document:d focus:g*"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(m_store->writes.size(), 1);
        m_tabs->remapIds([](const QString &id) { return id; });
        QCOMPARE(spy.count(), 1);
        m_tabs->retarget(3, QStringLiteral("h"));
        QCOMPARE(workspaceTabsShape(*m_tabs), QStringLiteral("home task:srv-a document:d focus:h*"));
        QCOMPARE(m_store->writes.size(), 2);
    }

    void activationByPosition() {
        openThree();
        m_tabs->activateIndex(1);
        QCOMPARE(m_tabs->activeUid(), 1);
        m_tabs->activateLast();
        QCOMPARE(m_tabs->activeUid(), 3);
        m_tabs->cycle(1); // wraps to home
        QCOMPARE(m_tabs->activeUid(), 0);
        m_tabs->cycle(-1); // wraps to the last
        QCOMPARE(m_tabs->activeUid(), 3);
        m_tabs->cycle(-1);
        QCOMPARE(m_tabs->activeUid(), 2);
    }

    void fileStoreNamesFilesPerAccount() {
        QTemporaryDir dir;
        auto folder = std::make_shared<HeldPrefsFolder>(dir.path());
        auto store = std::make_shared<FileWorkspaceTabsStore>(folder);
        WorkspaceTabs tabs(store);
        QCOMPARE(waitResult(store->read(QStringLiteral("user-1"))), std::optional<QString>());
        tabs.switchAccount(QStringLiteral("user-1"));
        tabs.restore(std::nullopt, everything);
        tabs.open(WorkspaceTabKind::task, QStringLiteral("a"));
        // Switching at once still leaves the old account's last list on file.
        tabs.switchAccount(QStringLiteral("u1"));
        tabs.restore(std::nullopt, everything);
        tabs.open(WorkspaceTabKind::focus, QStringLiteral("g"));
        QTRY_COMPARE(folder->contents(QStringLiteral("workspace_tabs/dXNlci0x.json")),
                     QByteArray(R"({"active":0,"tabs":[{"kind":"task","id":"a"}]})"));
        QTRY_COMPARE(folder->contents(QStringLiteral("workspace_tabs/dTE=.json")),
                     QByteArray(R"({"active":0,"tabs":[{"kind":"focus","id":"g"}]})"));
        QCOMPARE(waitResult(tabs.readSaved()),
                 std::optional<QString>(QStringLiteral(R"({"active":0,"tabs":[{"kind":"focus","id":"g"}]})")));
    }

    void fileStoreFailuresAreQuiet() {
        QTemporaryDir dir;
        // A file where the folder should be: the folder cannot be made, the write is dropped.
        QFile blocker(dir.filePath(QStringLiteral("workspace_tabs")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto store = std::make_shared<FileWorkspaceTabsStore>(std::make_shared<AppPrefsFolder>(dir.path()));
        waitResult(store->write(QStringLiteral("u1"), QStringLiteral("{}")));
        QCOMPARE(waitResult(store->read(QStringLiteral("u1"))), std::optional<QString>());
    }

    void windowStoreIgnoresTheKey() {
        QString seed = QStringLiteral("seeded");
        auto store = std::make_shared<WindowTabsStore>([&] { return std::optional<QString>(seed); },
                                                       [&](const QString &text) { seed = text; });
        WorkspaceTabs tabs(store);
        tabs.switchAccount(QStringLiteral("anyone"));
        QCOMPARE(waitResult(tabs.readSaved()), std::optional<QString>(QStringLiteral("seeded")));
        tabs.restore(waitResult(tabs.readSaved()), everything);
        tabs.open(WorkspaceTabKind::document, QStringLiteral("d"));
        QCOMPARE(seed, QStringLiteral(R"({"active":0,"tabs":[{"kind":"document","id":"d"}]})"));
    }
};

QTEST_GUILESS_MAIN(TestWorkspaceTabs)
#include "tst_workspace_tabs.moc"
