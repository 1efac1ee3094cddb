/*
 * Drives a tab navigator with clicks, keys and account changes and checks whether a tab, a dialog
 * or a separate window results. The workspace, tab store, frame host and window manager are fakes
 * whose plain fields a test sets before it acts. Most tests begin with ready(), which signs in,
 * fills the lists and waits for the restore; the restore tests seed the store before signing in
 * instead. Results are mostly compared as a short text such as "home task:a*", where the star
 * marks the active tab. Outcomes that pass through a coroutine are polled, the others are compared
 * at once.
 */
#include "app/core/fake_clock.h"
#include "app/core/prefs_file.h"
#include "app/models/structure.h"
#include "app/models/task_document.h"
#include "app/models/task_item.h"
#include "app/presentation/zidurez_app/tab_layer.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/presentation/task_tools/workspace_tab_bar.h"
#include "app/presentation/zidurez_app/tab_workspace.h"
#include "app/state/recent_items.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_toast.h"

#include "tab_shape.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// The signed-in workspace, set directly by the test.
class FakeWorkspace : public TabWorkspace {
public:
    std::optional<QString> user;
    bool ready = false;
    // Tells two sessions of the same account apart. signIn() raises it, and one test raises it
    // alone to end a session while a read is pending.
    qint64 epoch = 0;
    std::vector<TaskItem> taskList;
    std::vector<TaskDocument> documentList;
    std::vector<TaskGroup> groupList;
    // Maps a temporary id to its confirmed one. One entry has two effects: resolveId() starts to
    // translate the id, and isCreatePending() stops reporting it.
    QHash<QString, QString> tmpIds;

    std::optional<QString> userId() const override { return user; }
    bool isReady() const override { return ready; }
    qint64 sessionEpoch() const override { return epoch; }
    const std::vector<TaskItem> &tasks() const override { return taskList; }
    const std::vector<TaskDocument> &documents() const override { return documentList; }
    const std::vector<TaskGroup> &groups() const override { return groupList; }
    // An id without an entry comes back unchanged, so confirmed ids can be passed through here as
    // well.
    QString resolveId(const QString &id) const override { return tmpIds.value(id, id); }
    // Both conditions are needed: "tmp_d1" without a mapping is pending, "d" is not, and "tmp_d"
    // stops being pending once it is mapped to "d".
    bool isCreatePending(const QString &id) const override {
        return id.startsWith(QStringLiteral("tmp_")) && !tmpIds.contains(id);
    }
    // The fields above are plain data, so changing them tells the navigator nothing. A test sets
    // everything that belongs together first and then calls this once.
    void notify() { emit changed(); }
};

TaskItem task(const QString &id, const QString &title = QStringLiteral("Task")) {
    return TaskItem::fromJson(Json{{"id", id}, {"userId", "u1"}, {"title", title}, {"status", "pending"}});
}
TaskDocument document(const QString &id, const QString &title = QStringLiteral("Doc")) {
    return TaskDocument::fromJson(Json{{"id", id}, {"userId", "u1"}, {"title", title}, {"content", ""}});
}
TaskGroup entityOpenGroup(const QString &id, const QString &title = QStringLiteral("Group")) {
    return TaskGroup::fromJson(Json{{"id", id}, {"userId", "u1"}, {"title", title}});
}

// Keeps the saved tab lists in memory, one JSON text per user id, so that a test can seed a list
// before sign-in and read back what the navigator wrote.
class MemoryTabsStore : public WorkspaceTabsStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        // Answers on a later turn of the event loop, as a file would.
        if (hold) {
            // The local copy lives in the coroutine's own frame, so the awaited object stays there
            // for as long as the read is suspended.
            SharedCompletion<void> gate = gateway;
            co_await gate;
        }
        // Looked up only after the gate, so a held read returns what is stored at its release. A
        // user without an entry gives an empty optional, meaning that no tabs were saved.
        std::optional<QString> text = saved.value(key);
        co_return text;
    }
    // Does not look at hold: a write lands at once even while reads are being held back.
    QCoro::Task<> write(QString key, QString text) override {
        saved.insert(key, text);
        co_return;
    }
    QHash<QString, std::optional<QString>> saved;
    bool hold = false;
    SharedCompletion<void> gateway;
};

// Records each request for a window in place of opening one, and answers with a fixed result.
class FakeWindows : public EntityWindows {
public:
    bool viewWindows = true;
    bool canOpen = true;
    // False plays a refused window. The call is recorded all the same, so a test can tell a
    // refusal from a request that was not made.
    bool answer = true;
    QStringList calls;
    bool hasViewWindows() const override { return viewWindows; }
    bool canOpenViewWindow() const override { return canOpen; }
    QCoro::Task<bool> openViewWindow(WorkspaceTabKind kind, QString id, bool atMouse) override {
        // Gives texts such as "view:task:a", or "view:task:a@mouse" when the window is to open at
        // the pointer.
        calls << QStringLiteral("view:%1:%2%3").arg(workspaceTabKindName(kind), id, atMouse ? "@mouse" : "");
        co_return answer;
    }
    QCoro::Task<bool> openTaskWindow(QString taskId) override {
        calls << QStringLiteral("taskwindow:") + taskId;
        co_return answer;
    }
};

// Holds only plain values and borrowed pointers, which is what lets init() reset it by assigning a
// fresh object.
class FakeHost : public TabFrameHost {
public:
    // The tests use 1000 as wide and 600 as narrow; only the wide frame opens entities in tabs.
    double width = 1000;
    bool busy = false;
    bool covered = false;
    bool viewWindow = false;
    bool mounted = true;
    int rebuilds = 0;
    // Counts the requests to save pending edits, so that a test can check that moving a tab to a
    // window asked for exactly one.
    int flushes = 0;
    // Neither pointer is owned. The recent list belongs to the fixture; the window manager stays
    // null, meaning no separate windows, until a test sets it.
    RecentItems *recent = nullptr;
    EntityWindows *entityWindows = nullptr;
    bool isMounted() const override { return mounted; }
    double windowWidth() const override { return width; }
    bool inlineFormBusy() const override { return busy; }
    bool workspaceCovered() const override { return covered; }
    bool isViewWindow() const override { return viewWindow; }
    void rebuild() override { ++rebuilds; }
    RecentItems *recentItems() override { return recent; }
    EntityWindows *windows() override { return entityWindows; }
    QCoro::Task<> flushAutosavers() override {
        ++flushes;
        co_return;
    }
};

QString shape(const WorkspaceTabs &tabs) { return tabShape(tabs); }

// Takes the last match, so if an earlier widget of the same name is still around, the one listed
// after it wins. Gives null when there is none.
template <typename T> T *findNamed(QWidget *root, const QString &name) {
    const auto found = root->findChildren<T *>(name);
    return found.isEmpty() ? nullptr : found.last();
}

const Qt::KeyboardModifiers kNone = Qt::NoModifier;
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

} // namespace

// Each test gets its own window, stores and navigator from init(), and cleanup() takes them down
// in the order their references require.
class TestEntityOpen : public QObject {
    Q_OBJECT

    FakeClock m_clock;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MvEnvironment> m_env;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<RecentItems> m_recent;
    std::unique_ptr<FakeWorkspace> m_ws;
    // Shared with the navigator, so the test keeps access to the same saved lists that the
    // navigator reads and writes.
    std::shared_ptr<MemoryTabsStore> m_store;
    FakeHost m_host;
    FakeWindows m_windows;
    // Created with m_window as its parent and not deleted here; cleanup() clears the pointer after
    // the window is gone.
    WorkspaceTabNavigator *m_nav = nullptr;

    // Sets user, readiness and epoch before the single notification, so the navigator does not see
    // a half-changed session. The epoch rises even when the same user signs in again.
    void signIn(const QString &userId) {
        m_ws->user = userId;
        m_ws->ready = true;
        ++m_ws->epoch;
        m_ws->notify();
    }
    // Replaces all three lists and does not merge: leaving an entity out is how a test deletes it.
    // One notification covers the three changes.
    void setLists(std::vector<TaskItem> tasks, std::vector<TaskDocument> documents, std::vector<TaskGroup> groups) {
        m_ws->taskList = std::move(tasks);
        m_ws->documentList = std::move(documents);
        m_ws->groupList = std::move(groups);
        m_ws->notify();
    }
    // Signed in as u1 with tasks a, b, document d and groups g, h; tabs restored (none saved).
    void ready() {
        // The sign-in alone is not enough, because the restore waits until the workspace has
        // content. The lists therefore follow, and the wait covers the coroutine that reads the
        // store.
        signIn(QStringLiteral("u1"));
        setLists({task("a", "Alpha"), task("b", "Beta")}, {document("d", "Plan")}, {entityOpenGroup("g", "Garden"), entityOpenGroup("h")});
        QTRY_VERIFY(m_nav->tabs().isRestored());
    }
    MvDialog *dialog(const QString &name) { return findNamed<MvDialog>(m_window.get(), name); }
    void closeDialogs() {
        // Deletes the routes directly, not on a later event loop turn, so a lookup right
        // afterwards cannot find an old dialog. The loop runs over a list of its own, which the
        // deletions do not shorten.
        for (MvDialogRoute *route : m_window->findChildren<MvDialogRoute *>())
            delete route;
    }
    // An empty text means that no toast is showing.
    QString toast() {
        MvToast *current = MvToast::current(m_window.get());
        return current ? current->message() : QString();
    }
    // Hands the event straight to the navigator, so keyboard focus plays no part. The result says
    // whether the key was consumed, which can be true although no tab changed.
    bool key(int code, Qt::KeyboardModifiers mods, bool repeat = false) {
        const QKeyEvent event(QEvent::KeyPress, code, mods, QString(), repeat);
        return m_nav->handleTabKey(event);
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_env = std::make_unique<MvEnvironment>(m_clock);
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 700);
        m_env->install(m_window.get());
        m_window->show();
        // The temporary folder gives each test an empty recent list and keeps the real preferences
        // of the user out of reach.
        m_recent = std::make_unique<RecentItems>(std::make_shared<AppPrefsFolder>(m_dir->path()));
        m_ws = std::make_unique<FakeWorkspace>();
        m_store = std::make_shared<MemoryTabsStore>();
        // Assigning fresh objects resets every flag, counter and recorded call, and drops pointers
        // that a previous test left in the host.
        m_host = FakeHost();
        m_windows = FakeWindows();
        // Has to follow the reset above, which would otherwise clear the pointer again.
        m_host.recent = m_recent.get();
        m_nav = new WorkspaceTabNavigator(m_window.get(), *m_ws, m_host, m_store);
    }
    void cleanup() {
        // The window goes first and takes the navigator with it, because the navigator was given a
        // reference to the workspace. Resetting m_ws earlier would leave that reference dangling
        // during the teardown.
        m_window.reset();
        m_nav = nullptr;
        m_ws.reset();
        m_env.reset();
    }

    // ---- opening ---------------------------------------------------------------------------------

    void clickTask_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("tabs");
        // Only whether this is empty matters to the test: a name means the task dialog is
        // expected, an empty text means it must not exist.
        QTest::addColumn<QString>("dialogName");
        QTest::addColumn<QStringList>("windowCalls");
        QTest::newRow("plain click, wide: dialog") << 1000.0 << int(kNone) << true << "home*" << "task-dialog" << QStringList();
        QTest::newRow("ctrl-click, wide: tab") << 1000.0 << int(kCtrl) << true << "home task:a*" << "" << QStringList();
        // Meta counts the same as Ctrl here, so the expected result equals the row above.
        QTest::newRow("meta-click, wide: tab") << 1000.0 << int(Qt::MetaModifier) << true << "home task:a*" << ""
                                               << QStringList();
        // At 600 the frame has no tabs to open into, so the modifier is ignored and the click acts
        // like a plain one.
        QTest::newRow("ctrl-click, narrow: dialog") << 600.0 << int(kCtrl) << true << "home*" << "task-dialog" << QStringList();
        QTest::newRow("ctrl-shift-click: view window") << 1000.0 << int(kCtrlShift) << true << "home*" << ""
                                                       << QStringList{"view:task:a"};
        // Without view windows the same keys ask for a task window, so the recorded text starts
        // with "taskwindow:" and not with "view:".
        QTest::newRow("ctrl-shift-click, single window: task window") << 1000.0 << int(kCtrlShift) << false << "home*"
                                                                       << "" << QStringList{"taskwindow:a"};
    }
    void clickTask() {
        QFETCH(double, width);
        QFETCH(int, modifiers);
        QFETCH(bool, windows);
        QFETCH(QString, tabs);
        QFETCH(QString, dialogName);
        QFETCH(QStringList, windowCalls);
        ready();
        m_host.width = width;
        m_windows.viewWindows = windows;
        m_host.entityWindows = &m_windows;
        // The empty callback means that the click does not come from a list with selection, so
        // Ctrl is free to mean a new tab.
        m_nav->clickTask(task("a", "Alpha"), {}, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(shape(m_nav->tabs()), tabs);
        QCOMPARE(dialog(QStringLiteral("task-dialog")) != nullptr, !dialogName.isEmpty());
        // Polled, since the window request runs in a coroutine. For the rows without a window, the
        // expected list is empty and matches at once.
        QTRY_COMPARE(m_windows.calls, windowCalls);
        // A dialog or a tab records the task as recently used, a separate window does not. For the
        // Ctrl+Shift rows the list stays empty, value(0) gives a default item, and its id equals
        // the empty text.
        QCOMPARE(m_recent->items().value(0).id, dialogName.isEmpty() && !windowCalls.isEmpty() ? QString() : "a");
    }

    void dialogOffersTabOnlyWhenWide() {
        ready();
        m_nav->openTask(task("a", "Alpha"));
        MvDialog *wide = dialog(QStringLiteral("task-dialog"));
        QVERIFY(wide);
        QCOMPARE(wide->findChildren<MvButton *>().size(), 2); // open in tab, close
        // With the wide dialog gone, the next lookup can only find the one opened at the narrow
        // width.
        closeDialogs();
        m_host.width = 600;
        m_nav->openTask(task("a", "Alpha"));
        QCOMPARE(dialog(QStringLiteral("task-dialog"))->findChildren<MvButton *>().size(), 1);
    }

    // Covers the two ways of getting no window: a host without a window manager, and a manager
    // that answers no.
    void refusedTaskWindowFallsBackToDialog_data() {
        QTest::addColumn<bool>("withWindows");
        QTest::newRow("no task windows at all") << false;
        QTest::newRow("task window refused") << true;
    }
    void refusedTaskWindowFallsBackToDialog() {
        QFETCH(bool, withWindows);
        ready();
        // Turning view windows off sends Ctrl+Shift down the task window path, and the false
        // answer then refuses it. In the row without a manager both settings are irrelevant.
        m_windows.viewWindows = false;
        m_windows.answer = false;
        m_host.entityWindows = withWindows ? &m_windows : nullptr;
        m_nav->clickTask(task("a", "Alpha"), {}, kCtrlShift);
        // Polled because the refusal arrives through a coroutine, so the dialog may appear only
        // after clickTask() has returned.
        QTRY_VERIFY(dialog(QStringLiteral("task-dialog")));
        QCOMPARE(shape(m_nav->tabs()), QStringLiteral("home*"));
    }

    // In a list with selection, Ctrl alone belongs to the selection. Adding Alt gives the click
    // back its opening meaning, while Ctrl+Shift opens a window either way.
    void selectionLists() {
        ready();
        m_host.entityWindows = &m_windows;
        int selected = 0;
        const auto onSelect = [&] { ++selected; };
        m_nav->clickTask(task("a"), onSelect, kCtrl);
        QCOMPARE(selected, 1);
        QCOMPARE(shape(m_nav->tabs()), QStringLiteral("home*"));
        m_nav->clickTask(task("a"), onSelect, kCtrl | Qt::AltModifier);
        QCOMPARE(shape(m_nav->tabs()), QStringLiteral("home task:a*"));
        // Alt also changes Ctrl+Shift: the result is a tab although view windows are available,
        // and no window call is recorded, as the single entry checked below shows.
        m_nav->clickTask(task("b"), onSelect, kCtrlShift | Qt::AltModifier);
        QCOMPARE(shape(m_nav->tabs()), QStringLiteral("home task:a task:b*"));
        m_nav->clickTask(task("b"), onSelect, kCtrlShift);
        QTRY_COMPARE(m_windows.calls, QStringList{"view:task:b"});
        // Still 1, so only the very first click reached the callback.
        QCOMPARE(selected, 1);
    }

    void documentStillBeingCreatedOpensItsDialog() {
        ready();
        m_host.entityWindows = &m_windows;
        // "tmp_d1" has no confirmed id yet, so the click ends in the dialog whatever the modifiers
        // ask for. The confirmed "d" below goes to a window and then to a tab with the usual keys.
        m_nav->clickDocument(document("tmp_d1"), kCtrlShift);
        QVERIFY(dialog(QStringLiteral("document-dialog")));
        QVERIFY(m_windows.calls.isEmpty());
        closeDialogs();
        m_nav->clickDocument(document("d"), kCtrlShift);
        QTRY_COMPARE(m_windows.calls, QStringList{"view:document:d"});
        m_nav->clickDocument(document("d"), kCtrl);
        QCOMPARE(shape(m_nav->tabs()), QStringLiteral("home document:d*"));
    }

    void tabsOpenUnderConfirmedIds() {
        ready();
        // No notification follows, so the click itself has to translate the id. The tab is then
        // filed under "a" from the beginning.
        m_ws->tmpIds.insert(QStringLiteral("tmp_a"), QStringLiteral("a"));
        m_nav->clickTask(task("tmp_a"), {}, kCtrl);
        QCOMPARE(shape(m_nav->tabs()), QStringLiteral("home task:a*"));
    }

    void busyInlineFormOpensNothing() {
        ready();
        m_host.busy = true;
        m_nav->clickTask(task("a"), {}, kCtrl);
        // Focus boards are held back in the same way as tasks, yet both attempts enter the recent
        // list, which gives the two entries checked below.
        m_nav->openFocus(QStringLiteral("g"));
        QCOMPARE(shape(m_nav->tabs()), QStringLiteral("home*"));
        QCOMPARE(m_recent->items().size(), 2); // recorded, nothing opened
        m_host.busy = false;
        m_nav->clickTask(task("a"), {}, kCtrl);
        m_host.busy = true;
        // Tab uids start at 0 for home and count up as tabs open, so this tries to go home and
        // then to close task a. Both are ignored while the form is busy.
        m_nav->selectTab(0);
        m_nav->requestCloseTab(1);
        QCOMPARE(shape(m_nav->tabs()), QStringLiteral("home task:a*"));
        // The keys are still reported as consumed, so they do not reach whatever has the focus,
        // although the tabs stay as they are.
        QVERIFY(key(Qt::Key_Tab, kCtrl));
        QVERIFY(key(Qt::Key_1, kCtrl));
        QVERIFY(key(Qt::Key_W, kCtrl));
        QCOMPARE(shape(m_nav->tabs()), QStringLiteral("home task:a*"));
    }

    void openFocusKeepsOrResetsTheBoard() {
        ready();
        m_nav->openFocus(QStringLiteral("g"));
        // A new focus tab starts with the default board of its group.
        QCOMPARE(m_nav->view().currentView, 2);
        QCOMPARE(m_nav->view().focusGroupId, std::optional<QString>("g"));
        QCOMPARE(m_nav->view().focusSprintId, std::optional<QString>());
        QCOMPARE(m_nav->view().focusLayout, 0);
        // Written straight into the live view state, as filters set on the board would be, to see
        // what survives leaving the tab and what a reset clears.
        m_nav->view().focusQuery = QStringLiteral("bugs");
        m_nav->view().focusSprintId = QStringLiteral("s1");
        m_nav->view().focusLayout = 1;
        m_nav->view().focusPeople = {QStringLiteral("p1")};
        m_nav->selectTab(0);
        // The group already has a tab, so it is activated with its saved filters. Giving no sprint
        // keeps "s1" and does not clear it.
        m_nav->openFocus(QStringLiteral("g"));
        QCOMPARE(m_nav->view().focusQuery, QStringLiteral("bugs"));
        QCOMPARE(m_nav->view().focusSprintId, std::optional<QString>("s1"));
        QCOMPARE(m_nav->view().focusLayout, 1);
        m_nav->view().focusSelection = {QStringLiteral("a")};
        // The last argument asks for a fresh board: the sprint becomes "s2", and query, layout,
        // people and selection go back to their defaults even though the tab is the same.
        m_nav->openFocus(QStringLiteral("g"), QStringLiteral("s2"), true);
        QCOMPARE(m_nav->view().focusQuery, QString());
        QCOMPARE(m_nav->view().focusSprintId, std::optional<QString>("s2"));
        QCOMPARE(m_nav->view().focusLayout, 0);
        QVERIFY(m_nav->view().focusPeople.isEmpty());
        QVERIFY(m_nav->view().focusSelection.isEmpty());
    }

    void narrowOpenFocusSwitchesInPlace() {
        ready();
        m_host.width = 600;
        // This is the view to come back to. A narrow frame has no tab for the board, so the home
        // tab itself has to remember the way back.
        m_nav->view().currentView = 3;
        m_nav->openFocus(QStringLiteral("g"), QStringLiteral("s1"));
        QCOMPARE(shape(m_nav->tabs()), QStringLiteral("home*"));
        QCOMPARE(m_nav->view().currentView, 2);
        QCOMPARE(m_nav->view().focusReturnView, 3);
        m_nav->view().focusSelection = {QStringLiteral("x")};
        // The current view is already 2, the board. Recording it as the return view would make
        // going back lead to the board again, so the 3 must stay.
        m_nav->openFocus(QStringLiteral("h"));
        // From the board of another group the way back stays the calendar.
        QCOMPARE(m_nav->view().focusReturnView, 3);
        QCOMPARE(m_nav->view().focusGroupId, std::optional<QString>("h"));
        QCOMPARE(m_nav->view().focusSprintId, std::optional<QString>());
        // Switching the group in place replaces group and sprint but leaves the selection alone.
        QCOMPARE(m_nav->view().focusSelection, QSet<QString>{"x"});
    }

    // ---- switching and closing -------------------------------------------------------------------

    void switchingKeepsEachBoard() {
        ready();
        m_nav->view().currentView = 3; // the home tab shows the calendar
        m_nav->openFocus(QStringLiteral("g"));
        QCOMPARE(m_nav->view().focusReturnView, 3);
        m_nav->view().focusQuery = QStringLiteral("q");
        m_nav->view().focusTags = {QStringLiteral("t1")};
        // Serves as a probe: the drawer is not part of what a tab saves, so it stays open only as
        // long as the board has not been reloaded.
        m_nav->view().focusDrawerOpen = true;
        const int focusUid = m_nav->tabs().activeUid();
        m_nav->clickTask(task("a"), {}, kCtrl);
        // A task tab is a page above the board and has no board state of its own to save.
        QVERIFY(!m_nav->hasSnapshot(m_nav->tabs().activeUid()));
        QCOMPARE(m_nav->loadedTabUid(), focusUid); // the stack under the layer is unchanged
        m_nav->selectTab(focusUid);
        QCOMPARE(m_nav->view().focusQuery, QStringLiteral("q"));
        QCOMPARE(m_nav->view().focusTags, QSet<QString>{"t1"});
        QVERIFY(m_nav->view().focusDrawerOpen); // not reloaded: the task tab left it loaded
        // Home does have a view of its own, so this saves the focus board and loads home's state
        // in its place.
        m_nav->selectTab(0);
        QCOMPARE(m_nav->view().currentView, 3);
        QCOMPARE(m_nav->view().focusGroupId, std::optional<QString>());
        m_nav->selectTab(focusUid);
        QCOMPARE(m_nav->view().focusQuery, QStringLiteral("q"));
        // The query came back from the saved state while the drawer closed, which shows that this
        // time the board was really reloaded.
        QVERIFY(!m_nav->view().focusDrawerOpen);
        QCOMPARE(m_nav->view().currentView, 2);
    }

    void closingTheLoadedFocusTabUnderATaskLoadsHome() {
        ready();
        m_nav->view().currentView = 5;
        m_nav->openFocus(QStringLiteral("g"));
        m_nav->clickTask(task("a"), {}, kCtrl);
        // The focus tab opened first and the task tab second, so this moves the task from index 2
        // to index 1 and leaves the focus tab at the end.
        m_nav->tabs().reorder(2, 1); // home, task a, focus g
        const int focusUid = m_nav->tabs().tabs().at(2).uid;
        m_nav->selectTab(focusUid);
        m_nav->closeTab(focusUid); // the task tab to the left becomes active
        QCOMPARE(shape(m_nav->tabs()), QStringLiteral("home task:a*"));
        // The task tab that is now active has no board to load, and the closed tab's board must
        // not remain underneath. Home is loaded instead, with the view 5 it was left with.
        QCOMPARE(m_nav->loadedTabUid(), 0);
        QCOMPARE(m_nav->view().currentView, 5);
        QCOMPARE(m_nav->view().focusGroupId, std::optional<QString>());
        QVERIFY(!m_nav->hasSnapshot(focusUid));
    }

    void guardsAndUnshownTabs() {
        // The saved index counts only the stored tabs and leaves home out: -1 means home is active
        // and 0 would be the task.
        m_store->saved.insert(QStringLiteral("u1"),
                              QStringLiteral(R"({"active":-1,"tabs":[{"kind":"task","id":"a"}]})"));
        signIn(QStringLiteral("u1"));
        setLists({task("a"), task("b")}, {}, {});
        QTRY_COMPARE(shape(m_nav->tabs()), QStringLiteral("home* task:a"));
        // Restored but never shown: no screen, no guard, closes at once.
        QVERIFY(!m_nav->guard(1));
        m_nav->requestCloseTab(1);
        QCOMPARE(shape(m_nav->tabs()), QStringLiteral("home*"));

        m_nav->clickTask(task("b"), {}, kCtrl);
        const int uid = m_nav->tabs().activeUid();
        QVERIFY(m_nav->guard(uid));
        // Replaces the guard's answer for this screen, standing in for edits that are still being
        // saved.
        m_nav->guard(uid)->canClose = [] { return false; };
        m_nav->requestCloseTab(uid);
        QCOMPARE(toast(), QStringLiteral("Wait for your changes to finish saving."));
        // The check asks the guards of the tabs and also shows the toast, so calling it has a
        // visible effect.
        QVERIFY(!m_nav->canCloseWindow());
        QCOMPARE(toast(), QStringLiteral("Wait for your changes to finish saving before closing the window."));
        // Held by a draft that can no longer be saved: the toasts say what can be done instead.
        m_nav->guard(uid)->strandedDraft = [] { return true; };
        // canClose still refuses. The stranded draft changes only the wording, since waiting would
        // not help any more.
        m_nav->requestCloseTab(uid);
        QCOMPARE(toast(), QStringLiteral("This draft can no longer be saved. Copy it or discard it before closing the tab."));
        QVERIFY(!m_nav->canCloseWindow());
        QCOMPARE(toast(), QStringLiteral("A draft can no longer be saved. Copy it or discard it before closing the window."));
        QVERIFY(m_nav->closeActiveTabFromMenu()); // taken, refused by the guard
        QVERIFY(key(Qt::Key_W, kCtrl));
        QCOMPARE(shape(m_nav->tabs()), QStringLiteral("home task:b*"));
        // The close action inside the screen does not ask.
        m_nav->closeTab(uid);
        QCOMPARE(shape(m_nav->tabs()), QStringLiteral("home*"));
        // The guard goes with its tab, so the refusing answer no longer holds the window back.
        QVERIFY(!m_nav->guard(uid));
        QVERIFY(m_nav->canCloseWindow());
        // False hands the action back to the caller, unlike the refused close above, which counts
        // as handled.
        QVERIFY(!m_nav->closeActiveTabFromMenu()); // home: the window closes
    }

    void entityLayerKeepsShownTabsAlive() {
        ready();
        EntityTabLayer *layer = m_nav->entityLayer();
        m_nav->clickTask(task("a"), {}, kCtrl);
        m_nav->clickDocument(document("d"), kCtrl);
        m_nav->openFocus(QStringLiteral("g"));
        // Page names carry the tab's uid and not its position or entity id, so they stay valid
        // when tabs move or a temporary id is replaced.
        QWidget *taskPage = layer->findChild<QWidget *>(QStringLiteral("entity-tab-1"));
        QWidget *docPage = layer->findChild<QWidget *>(QStringLiteral("entity-tab-2"));
        QVERIFY(taskPage && docPage);
        // isHidden() reads the page's own state. isVisible() would also depend on whether the
        // layer and its parents are shown.
        QVERIFY(taskPage->isHidden() && docPage->isHidden());
        QCOMPARE(layer->findChildren<EntityTabPage *>().size(), 2); // no page for the focus tab
        m_nav->selectTab(1);
        QVERIFY(!taskPage->isHidden());
        QVERIFY(docPage->isHidden());
        QCOMPARE(static_cast<EntityTabPage *>(taskPage)->title(), QStringLiteral("Alpha"));
        // A renamed task keeps its screen.
        setLists({task("a", "Alpha 2"), task("b")}, {document("d")}, {entityOpenGroup("g"), entityOpenGroup("h")});
        // The same pointer means the page was updated and not rebuilt, so whatever the screen
        // holds survives a change to the lists.
        QCOMPARE(layer->findChild<QWidget *>(QStringLiteral("entity-tab-1")), taskPage);
        QCOMPARE(static_cast<EntityTabPage *>(taskPage)->title(), QStringLiteral("Alpha 2"));
        m_nav->closeTab(2);
        // Polled, because the page may be removed only on a later turn of the event loop.
        QTRY_VERIFY(!layer->findChild<QWidget *>(QStringLiteral("entity-tab-2")));
    }

    void goneEntitiesShowUnavailable() {
        ready();
        EntityTabLayer *layer = m_nav->entityLayer();
        // The layer gets a size and is shown because the test later sends a real mouse click to a
        // button inside it.
        layer->setGeometry(0, 0, 1000, 600);
        layer->show();
        // No list contains "tmp_x", so the tab opens with a placeholder in place of the task page.
        m_nav->openTab(WorkspaceTabKind::task, QStringLiteral("tmp_x"));
        // The cast gives null for another page type, so it checks which kind of page sits under
        // the name as well as that there is one.
        auto *gone = qobject_cast<TabUnavailable *>(layer->findChild<QWidget *>(QStringLiteral("entity-tab-1")));
        QVERIFY(gone);
        QCOMPARE(gone->message(), QStringLiteral("This task is no longer available."));
        QCOMPARE(m_nav->tabBarItem(m_nav->tabs().active()).title, QStringLiteral("Unavailable"));
        // The server confirms the task: the tab follows the new id and shows it.
        m_ws->tmpIds.insert(QStringLiteral("tmp_x"), QStringLiteral("x"));
        // The mapping was added first, so this notification finds the new id and the new task
        // together. The uid stays 1 and the page keeps its name, but its type changes from
        // placeholder to task page.
        setLists({task("a"), task("x", "Confirmed")}, {document("tmp_d")}, {entityOpenGroup("g")});
        QCOMPARE(shape(m_nav->tabs()), QStringLiteral("home task:x*"));
        QVERIFY(qobject_cast<EntityTabPage *>(layer->findChild<QWidget *>(QStringLiteral("entity-tab-1"))));
        // A document tab opened under a temporary id keeps working once the server id replaces it.
        m_nav->openTab(WorkspaceTabKind::document, QStringLiteral("tmp_d"));
        QVERIFY(qobject_cast<EntityTabPage *>(layer->findChild<QWidget *>(QStringLiteral("entity-tab-2"))));
        m_ws->tmpIds.insert(QStringLiteral("tmp_d"), QStringLiteral("d"));
        setLists({task("a"), task("x", "Confirmed")}, {document("d", "Plan")}, {entityOpenGroup("g")});
        QVERIFY(qobject_cast<EntityTabPage *>(layer->findChild<QWidget *>(QStringLiteral("entity-tab-2"))));
        // A deleted document: the placeholder's button closes the tab.
        setLists({task("a")}, {}, {entityOpenGroup("g")});
        auto *docGone = qobject_cast<TabUnavailable *>(layer->findChild<QWidget *>(QStringLiteral("entity-tab-2")));
        QVERIFY(docGone);
        QCOMPARE(docGone->message(), QStringLiteral("This document is no longer available."));
        QTest::mouseClick(docGone->findChild<QWidget *>(QStringLiteral("tab-unavailable-close")), Qt::LeftButton);
        // Task x is missing from the last lists too, yet its tab is still here: a running session
        // keeps tabs of vanished entities until they are closed, whereas a restore leaves them
        // out.
        QCOMPARE(shape(m_nav->tabs()), QStringLiteral("home task:x*"));
    }

    void moveTabToWindow() {
        ready();
        m_host.entityWindows = &m_windows;
        m_nav->clickTask(task("a"), {}, kCtrl);
        m_nav->moveTabToWindow(1, true);
        // The tab closes only after the new window has been granted, which happens in a coroutine.
        QTRY_COMPARE(shape(m_nav->tabs()), QStringLiteral("home*"));
        QCOMPARE(m_windows.calls, QStringList{"view:task:a@mouse"});
        QCOMPARE(m_host.flushes, 1);
        // Refused by the manager: the tab stays.
        m_windows.answer = false;
        m_nav->clickTask(task("b"), {}, kCtrl);
        // Task b has uid 2 although it is the only tab besides home, because the uid of the moved
        // tab is not used again.
        m_nav->moveTabToWindow(2);
        QTRY_COMPARE(m_windows.calls.size(), 2);
        QCOMPARE(shape(m_nav->tabs()), QStringLiteral("home task:b*"));
        // A guard that refuses: the toast, no window.
        m_nav->guard(2)->canClose = [] { return false; };
        m_nav->moveTabToWindow(2);
        QCOMPARE(toast(), QStringLiteral("Wait for your changes to finish saving."));
        // Still two calls: the guard is asked before any window is requested.
        QCOMPARE(m_windows.calls.size(), 2);
    }

    // ---- account ---------------------------------------------------------------------------------

    void restoresOnceTheWorkspaceIsThere() {
        // The saved index 1 points at the focus board. It loses against the tab that is opened
        // before the restore finishes.
        m_store->saved.insert(QStringLiteral("u1"), QStringLiteral(
            R"({"active":1,"tabs":[{"kind":"task","id":"a"},{"kind":"focus","id":"g"}]})"));
        signIn(QStringLiteral("u1"));
        // Ready but empty: waits for a later notification, and nothing is written.
        QTest::qWait(10);
        QVERIFY(!m_nav->tabs().isRestored());
        // Opened while the restore is still waiting, so this tab exists only in the strip and must
        // not overwrite the saved list yet.
        m_nav->clickTask(task("late"), {}, kCtrl);
        setLists({task("a"), task("late")}, {}, {entityOpenGroup("g")});
        QTRY_VERIFY(m_nav->tabs().isRestored());
        // The tab opened meanwhile stays active, after the restored ones.
        QCOMPARE(shape(m_nav->tabs()), QStringLiteral("home task:a focus:g task:late*"));
        // Written only now, with the merged list. Without home, a has index 0, g has 1 and late
        // has 2, which gives the active index 2.
        QCOMPARE(m_store->saved.value(QStringLiteral("u1")),
                 std::optional<QString>(QStringLiteral(R"({"active":2,"tabs":[{"kind":"task","id":"a"},)"
                                                       R"({"kind":"focus","id":"g"},{"kind":"task","id":"late"}]})")));
    }

    void restoreWithADeletedTask() {
        m_store->saved.insert(QStringLiteral("u1"), QStringLiteral(
            R"({"active":1,"tabs":[{"kind":"task","id":"a"},{"kind":"focus","id":"g"}]})"));
        signIn(QStringLiteral("u1"));
        // Task a is no longer in the lists, so its saved tab is dropped. The active index moves
        // with it: the board was 1 of two and is now 0 of one.
        setLists({task("b")}, {}, {entityOpenGroup("g")});
        QTRY_VERIFY(m_nav->tabs().isRestored());
        QCOMPARE(shape(m_nav->tabs()), QStringLiteral("home focus:g*"));
        // Restoring an active focus tab also loads its board, not only the strip.
        QCOMPARE(m_nav->view().currentView, 2);
        QCOMPARE(m_nav->view().focusGroupId, std::optional<QString>("g"));
        // The shortened list is saved back, so the dropped tab does not return at the next start.
        QCOMPARE(m_store->saved.value(QStringLiteral("u1")),
                 std::optional<QString>(QStringLiteral(R"({"active":0,"tabs":[{"kind":"focus","id":"g"}]})")));
    }

    void accountSwitchKeepsEachAccountsTabs() {
        ready();
        m_nav->clickTask(task("a"), {}, kCtrl);
        m_nav->openFocus(QStringLiteral("g"));
        // The old account's list is on file before the switch.
        const std::optional<QString> u1 = m_store->saved.value(QStringLiteral("u1"));
        QCOMPARE(u1, std::optional<QString>(QStringLiteral(
                         R"({"active":1,"tabs":[{"kind":"task","id":"a"},{"kind":"focus","id":"g"}]})")));
        signIn(QStringLiteral("u2"));
        // Compared without waiting: the old account's tabs have to disappear within the
        // notification itself, before anything of u2 has been read.
        QCOMPARE(shape(m_nav->tabs()), QStringLiteral("home*"));
        QCOMPARE(m_nav->view().currentView, 0);
        QTRY_VERIFY(m_nav->tabs().isRestored());
        // Emptying the strip for u2 must not be saved as the list of u1, so the stored text has to
        // be the same as before the switch.
        QCOMPARE(m_store->saved.value(QStringLiteral("u1")), u1);
        // Signing out leaves the tabs; back to u1 restores u1's list.
        m_ws->user.reset();
        m_ws->ready = false;
        m_ws->notify();
        // The lists were not touched by the sign-out, so this one notification is enough to start
        // the restore.
        signIn(QStringLiteral("u1"));
        QTRY_COMPARE(shape(m_nav->tabs()), QStringLiteral("home task:a focus:g*"));
    }

    void frameNotYetShownRestoresOnALaterNotification() {
        m_store->saved.insert(QStringLiteral("u1"), QStringLiteral(R"({"active":0,"tabs":[{"kind":"task","id":"a"}]})"));
        // The workspace is complete in this test, so the frame that is not yet shown is the only
        // thing holding the restore back.
        m_host.mounted = false;
        signIn(QStringLiteral("u1"));
        setLists({task("a")}, {}, {});
        QVERIFY(!m_nav->tabs().isRestored());
        m_host.mounted = true;
        // Calls the account check directly, since nothing in the workspace has changed that would
        // cause a notification.
        m_nav->syncTabsAccount();
        QTRY_COMPARE(shape(m_nav->tabs()), QStringLiteral("home task:a*"));
    }

    void lateReadOfAnEndedSessionIsDropped() {
        // Has to be set before the sign-in, so that the read suspends at the gate and is still
        // pending when the session ends.
        m_store->hold = true;
        m_store->saved.insert(QStringLiteral("u1"), QStringLiteral(R"({"active":0,"tabs":[{"kind":"task","id":"a"}]})"));
        signIn(QStringLiteral("u1"));
        setLists({task("a")}, {}, {});
        // Same account, new session: the pending read belongs to the old epoch.
        ++m_ws->epoch;
        // The read began under epoch 1 and finishes under epoch 2, so its result is thrown away
        // even though the user id is the same.
        m_store->gateway.complete();
        QTest::qWait(10);
        QVERIFY(!m_nav->tabs().isRestored());
        // The next notification attaches again, under the current epoch.
        m_ws->notify();
        // hold is still set, so the second read waits at the gate too, but that was completed
        // above and lets it through.
        QTRY_COMPARE(shape(m_nav->tabs()), QStringLiteral("home task:a*"));
    }

    // ---- keys and strip --------------------------------------------------------------------------

    void tabKeys() {
        ready();
        QVERIFY(key(Qt::Key_W, kCtrl)); // only the home tab of the main window: swallowed, the window stays
        m_nav->clickTask(task("a"), {}, kCtrl);
        m_nav->openFocus(QStringLiteral("g"));
        QVERIFY(key(Qt::Key_Tab, kCtrl)); // third → home, wrapping
        QCOMPARE(m_nav->tabs().activeIndex(), 0);
        // Qt reports Tab with Shift as a key code of its own, Key_Backtab, so stepping backwards
        // needs this code and not Key_Tab.
        QVERIFY(key(Qt::Key_Backtab, kCtrlShift)); // home → third
        QCOMPARE(m_nav->tabs().activeIndex(), 2);
        // The digits count from 1, so Ctrl+5 would mean a fifth tab. With three tabs the key is
        // taken and the active one stays.
        QVERIFY(key(Qt::Key_5, kCtrl)); // consumed, nothing there
        QCOMPARE(m_nav->tabs().activeIndex(), 2);
        QVERIFY(key(Qt::Key_2, kCtrl));
        QCOMPARE(m_nav->tabs().activeIndex(), 1);
        QVERIFY(key(Qt::Key_W, kCtrl)); // closes task a
        // Closing task a made another tab active. Acting on the repeated key would close that one
        // too, so the repeat is consumed without effect.
        QVERIFY(key(Qt::Key_W, kCtrl, true)); // held down: nothing more
        QCOMPARE(shape(m_nav->tabs()), QStringLiteral("home focus:g*"));
        QVERIFY(key(Qt::Key_1, kCtrl));
        QVERIFY(key(Qt::Key_W, kCtrl)); // home of the main window: swallowed, nothing closes
        QCOMPARE(shape(m_nav->tabs()), QStringLiteral("home* focus:g"));
        m_host.viewWindow = true;
        // In a separate view window the key is not taken on the home tab, which leaves it to the
        // caller.
        QVERIFY(!key(Qt::Key_W, kCtrl));
        // Ctrl+9 goes to the last tab however many there are: here the second one, the focus
        // board, whose view is 2.
        QVERIFY(key(Qt::Key_9, kCtrl));
        QCOMPARE(m_nav->view().currentView, 2);
    }

    void stripFollowsTheTabs() {
        ready();
        WorkspaceTabBar *bar = m_nav->tabBar();
        // The strip is given a size of its own so that its tabs have room and the clicks below
        // land on them.
        bar->resize(900, WorkspaceTabBar::kHeight);
        m_nav->clickTask(task("a", "Alpha"), {}, kCtrl);
        m_nav->openFocus(QStringLiteral("g"));
        QCOMPARE(bar->items().size(), 3);
        QCOMPARE(bar->items().at(0).title, QStringLiteral("Home"));
        QVERIFY(!bar->items().at(0).closable);
        QCOMPARE(bar->items().at(1).title, QStringLiteral("Alpha"));
        QCOMPARE(bar->items().at(2).title, QStringLiteral("Garden"));
        const int alpha = bar->items().at(1).uid;
        // The point lies near the left end of the tab; closing has its own small widget, which is
        // clicked separately below.
        QTest::mouseClick(bar->tab(alpha), Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(m_nav->tabs().activeIndex(), 1);
        auto *close = bar->findChild<QWidget *>(QStringLiteral("workspace-tab-close-%1").arg(alpha));
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(shape(m_nav->tabs()), QStringLiteral("home focus:g*"));
        // Home can't be closed, so it gets no close widget at all, not merely a disabled one.
        QVERIFY(!bar->findChild<QWidget *>(QStringLiteral("workspace-tab-close-%1").arg(bar->items().at(0).uid)));
    }
};

// Needs the full application object, since the tests create real widgets and send them mouse
// clicks.
QTEST_MAIN(TestEntityOpen)
#include "tst_entity_open.moc"
