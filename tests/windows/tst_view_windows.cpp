// View windows: the layout records and file, the manager over a scripted host, and the windows root.

#include "app/core/prefs_file.h"
#include "app/data/app_update_sources.h"
#include "app/presentation/account/app_update_view.h"
#include "app/state/account/app_update_controller.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/presentation/calendar/calendar_screen.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/l10n/app_locale_prefs.h"
#include "app/taskwindow/task_window_app.h"
#include "app/presentation/zidurez_app/stock_style.h"
#include "app/presentation/zidurez_app/zidurez_app.h"
#include "app/ui/mv_autosave.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_toast.h"
#include "app/windows/app_window_manager.h"
#include "app/windows/app_window_scope.h"
#include "app/windows/app_windows.h"
#include "app/windows/view_windows.h"
#include "app/windows/window_platform.h"
#include "app/windows/zidurez_windows_root.h"
#include "engine/engine.h"
#include "presentation/shell_rig.h"
#include "presentation/window_pointer.h"

#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

using namespace zidurez;
using namespace zidurez::test;
using zengine::Value;
using zengine::ValueMap;

namespace {

// The host as the manager sees it: answers "setup" with a frame of its choice and records calls.
class FakePlatform : public WindowPlatform {
public:
    QCoro::Task<bool> multiViewSupported() override { co_return true; }
    QCoro::Task<std::optional<WindowFrame>> setup(qint64 viewId, bool activate, bool, std::optional<WindowFrame> frame) override
    {
        // Records the frame the manager asked for, not the one answered below, so a test can see
        // when a window came without a usable frame.
        setups.push_back({viewId, activate, frame});
        // An empty placeAt answers that no frame is known; otherwise each window is given the same
        // one.
        std::optional<WindowFrame> placed = placeAt;
        co_return placed;
    }
    QCoro::Task<> activate(qint64 viewId) override
    {
        activated.push_back(viewId);
        co_return;
    }
    QCoro::Task<> closeMain() override
    {
        ++mainClosed;
        co_return;
    }
    // Kept so that ManagerRig::host() can call the manager the way the host would.
    void setHandler(Handler h) override { handler = std::move(h); }

    struct Setup {
        qint64 viewId;
        bool activate;
        std::optional<WindowFrame> frame;
    };
    std::vector<Setup> setups;
    std::vector<qint64> activated;
    int mainClosed = 0;
    std::optional<WindowFrame> placeAt = WindowFrame{40, 50, 900, 700};
    Handler handler;
};

// A window with no native counterpart. It owns its content, and destroy() follows a fixed order:
// mark as destroyed, drop onClose, delete the content, then report through onDestroyed.
class FakeWindow : public AppNativeWindow {
public:
    FakeWindow(qint64 id, std::function<void()> onClose, std::function<void()> onDestroyed)
        : id(id), onClose(std::move(onClose)), onDestroyed(std::move(onDestroyed)) {}
    // Covers a window that was never destroyed. After destroy() the QPointer is already null and
    // the delete does nothing.
    ~FakeWindow() override { delete m_content.data(); }
    qint64 viewId() const override { return id; }
    void setTitle(const QString &t) override
    {
        // A title that arrives after destroy() is dropped, so tests read the last one set while
        // the window existed.
        if (!destroyed) title = t;
    }
    void setContent(QWidget *content) override
    {
        // The old content goes before the new one is taken, and null just empties the window. The
        // fixed size below gives the content room to lay itself out without a real window.
        delete m_content.data();
        m_content = content;
        if (content) content->resize(1000, 700);
    }
    QWidget *content() const override { return m_content; }
    void destroy() override
    {
        // A second call, even one made from inside onDestroyed, ends here because the flag is set
        // before anything else happens.
        if (destroyed) return;
        destroyed = true;
        // Dropped without being called: onClose stands for a close asked for by the user, and this
        // one comes from the program.
        onClose = {};
        delete m_content.data();
        // The callback is emptied before it runs, so it is called at most once, and by then the
        // content is already gone.
        if (auto done = std::exchange(onDestroyed, {})) done();
    }

    qint64 id;
    std::function<void()> onClose;
    std::function<void()> onDestroyed;
    QString title;
    bool destroyed = false;
    // Turns null by itself when the content is deleted from elsewhere, which keeps the deletes
    // above from running twice on one widget.
    QPointer<QWidget> m_content;
};

// Makes FakeWindows and shares ownership of them, so a test can still look at a window after the
// manager has let go of it. The entries of sizes and made with the same index belong to the same
// window.
class FakeFactory : public AppNativeWindowFactory {
public:
    std::shared_ptr<AppNativeWindow> create(std::function<void()> onClose, std::function<void()> onDestroyed, QSize size,
                                            QString) override
    {
        auto window = std::make_shared<FakeWindow>(nextViewId++, std::move(onClose), std::move(onDestroyed));
        sizes.push_back(size);
        made.push_back(window);
        return window;
    }
    // Starts at 1 because view id 0 stands for the main window throughout these tests.
    qint64 nextViewId = 1;
    std::vector<QSize> sizes;
    std::vector<std::shared_ptr<FakeWindow>> made;
};

Json parsed(const char *text) { return Json::parse(text); }

// Joins the keys in the order of the records, so one comparison checks both which windows are
// there and how they are ordered.
QString recordKeys(const AppWindowsState &state)
{
    QStringList keys;
    for (const WindowRecord &record : state.windows()) keys << record.key;
    return keys.join(u',');
}

// A signed-in demo controller with a manager over the scripted host and the real layout files.
// An update source that reports a release the running version must install.
class RequiredUpdateSource : public AppUpdateSource {
public:
    QCoro::Task<std::optional<AppUpdateInfo>> fetch(AppVersion) override {
        AppUpdateInfo info;
        // The latest and the minimum version are both 2.0.0. Against the 1.0.0 of
        // runningOldVersion() the update is therefore required and not just on offer.
        info.latest = *AppVersion::tryParse(QStringLiteral("2.0.0"));
        info.minimumSupported = AppVersion::tryParse(QStringLiteral("2.0.0"));
        co_return info;
    }
};

QCoro::Task<std::optional<AppVersion>> runningOldVersion() { co_return AppVersion::tryParse(QStringLiteral("1.0.0")); }

// Joins a signed-in demo shell, the scripted platform and factory, and a real manager whose layout
// store writes into the shell's folder. Tests act through open(), host() and the manager itself,
// then read the result from the records, the fakes' lists or the layout file. The manager belongs
// to the shell's context, so the pointer here must not be deleted.
struct ManagerRig {
    ShellRig shell;
    std::shared_ptr<FakePlatform> platform = std::make_shared<FakePlatform>();
    std::shared_ptr<FakeFactory> factory = std::make_shared<FakeFactory>();
    int flushes = 0;
    AppWindowManager *manager = nullptr;

    // With signIn false the manager exists but nobody is signed in, which lets a test prepare a
    // layout before the first windows are restored.
    explicit ManagerRig(bool signIn = true, std::optional<QString> layout = std::nullopt)
    {
        ZidurezController &controller = shell.demo();
        AppWindowManager::Parts parts;
        parts.controller = &controller;
        parts.platform = platform;
        parts.windowFactory = factory;
        parts.store = std::make_shared<FileAppWindowsStore>(shell.context->prefsFolder());
        parts.clock = &shell.clock;
        // Counts the call and then really flushes, so tests can tell whether a close got as far as
        // saving edits. The lambda holds this, so a rig must stay where it was built.
        parts.flushEdits = [this]() -> QCoro::Task<> {
            ++flushes;
            return shell.context->environment().autosavers().flushAll();
        };
        // Made before the sign-in below, so that the manager is there to see it and restore the
        // account's windows.
        manager = new AppWindowManager(std::move(parts), shell.context.get());
        if (signIn) login(layout);
    }
    void login(std::optional<QString> layout = std::nullopt)
    {
        // The file has to be in place before the sign-in, since that is when the layout is read.
        // The settle at the end lets the restored windows be made and placed.
        if (layout) writeLayoutFile(*layout);
        shell.run(controller().login(QString(), QString()));
        shell.settle();
    }
    ZidurezController &controller() { return *shell.context->controller(); }
    QString userId() { return controller().user()->id(); }
    QString layoutPath(const QString &id)
    {
        // The account id is base64url text with its padding kept. It has to match the name the
        // store uses, or layoutFile() finds nothing.
        return shell.dir.path() + u'/' + QStringLiteral("windows/") +
               QString::fromLatin1(id.toUtf8().toBase64(QByteArray::Base64UrlEncoding)) + QStringLiteral(".json");
    }
    // The layout file of the demo account, none when there is no file.
    std::optional<Json> layoutFile()
    {
        QFile file(layoutPath(demoUserId()));
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        return Json::parse(file.readAll().toStdString());
    }
    void writeLayoutFile(const QString &text)
    {
        // The folder may not exist yet, as nothing need have been saved before.
        QDir().mkpath(shell.dir.path() + QStringLiteral("/windows"));
        QFile file(layoutPath(demoUserId()));
        // A failure here leaves this helper only; the calling test goes on, though it is already
        // marked as failed.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    QString demoUserId()
    {
        // After a sign-out there is no user to ask, so a test that reads or writes the file then
        // must first put the id in m_demoUser.
        if (controller().user()) return controller().user()->id();
        return m_demoUser;
    }
    bool open(WindowSeed seed = {})
    {
        // The settle afterwards lets the window draw its first frame and be placed, so callers can
        // read its recorded frame straight away.
        const bool opened = shell.run(manager->open(std::move(seed)));
        shell.settle();
        return opened;
    }
    Value host(const char *method, ValueMap arguments = {})
    {
        // Takes the same path as a call from the host: a method name and a map of arguments in,
        // the manager's answer out.
        return shell.run(platform->handler(QString::fromLatin1(method), std::move(arguments)));
    }
    int fileWindowCount()
    {
        const std::optional<Json> file = layoutFile();
        // Gives -1 for no file, to keep that apart from a file with an empty list, which gives 0.
        return file ? int((*file)["windows"].size()) : -1;
    }
    QString m_demoUser;
};

} // namespace

// Goes from the plain records and their file, through the manager over the fakes, to the windows
// root with real workspaces. Each test builds its own state or rig, so the keys start from w1
// again in each.
class TestViewWindows : public QObject {
    Q_OBJECT

private slots:
    void frameFromJson_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("accepted");
        // The smallest side is 100: this row is one below it and the next is exactly on it.
        QTest::newRow("w 99") << R"({"x":10,"y":20,"w":99,"h":500})" << false;
        QTest::newRow("w 100 h 100") << R"({"x":10,"y":20,"w":100,"h":100})" << true;
        // A negative x is valid, as a window may lie on a screen to the left of the main one.
        QTest::newRow("fractions") << R"({"x":-10.5,"y":20.25,"w":800.5,"h":600})" << true;
        QTest::newRow("x text") << R"({"x":"10","y":20,"w":800,"h":600})" << false;
        QTest::newRow("h missing") << R"({"x":10,"y":20,"w":800})" << false;
        QTest::newRow("not a map") << R"([10,20,800,600])" << false;
    }
    void frameFromJson()
    {
        QFETCH(QString, json);
        QFETCH(bool, accepted);
        QCOMPARE(WindowFrame::fromJson(Json::parse(json.toStdString())).has_value(), accepted);
        // The channel form reads the same way; it also refuses sizes that are not numbers at all.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Comparisons with NaN are false, so a plain test for a width under 100 would let it
        // through. The infinite x in the next line shows that positions are checked as well as
        // sizes.
        QVERIFY(!WindowFrame::fromValue(WindowFrame{0, 0, nan, 500}.toValue()));
        QVERIFY(!WindowFrame::fromValue(WindowFrame{INFINITY, 0, 500, 500}.toValue()));
    }

    void framesAreWrittenAsFractions()
    {
        WindowRecord record{QStringLiteral("w1"), WindowSeed::view(3), WindowFrame{120, 80, 900, 700}};
        // The text is compared whole, so the order of the members and the ".0" on whole
        // coordinates are part of the format. The page stays a whole number, as the reader refuses
        // 1.0 for it.
        QCOMPARE(QString::fromStdString(record.toJson().dump()),
                 QStringLiteral(R"({"key":"w1","seed":{"active":-1,"tabs":[],"page":3},"frame":{"x":120.0,"y":80.0,"w":900.0,"h":700.0}})"));
    }

    void seedCleaning()
    {
        const WindowSeed seed = WindowSeed::fromJson(parsed(
            R"({"tabs":[{"kind":"home","id":"a"},{"kind":"task","id":""},{"kind":"task","id":"t1"},
                        {"kind":"task","id":"t1"},{"kind":"Task","id":"t2"},{"kind":"focus","id":""},
                        {"kind":"document","id":7},"x"],"active":3,"page":2})"));
        // Of eight entries one is left. The home tab, the two empty ids, the repeated t1, the
        // capitalised kind, the id that is a number and the bare text all go.
        QCOMPARE(seed.tabs.size(), std::size_t(1));
        QCOMPARE(seed.tabs[0], WindowSeed::Tab(WorkspaceTabKind::task, QStringLiteral("t1")));
        // The file said 3, but with one tab left the only valid index is 0, so no tab is active.
        QCOMPARE(seed.active, -1);
        // Page 2 is dropped on reading just as view(2) drops it below, while 9 is kept: not each
        // view may be the page of a window.
        QVERIFY(!seed.page);
        QVERIFY(!WindowSeed::view(2).page);
        QCOMPARE(WindowSeed::view(9).page, std::optional<int>(9));
        QCOMPARE(WindowSeed::fromJson(parsed(R"({"tabs":[{"kind":"focus","id":"g"}],"active":0,"page":1.0})")).active, 0);
        // A page has to be a whole number in the JSON itself; 1.0 is a fraction there even though
        // its value is whole.
        QVERIFY(!WindowSeed::fromJson(parsed(R"({"page":1.0})")).page);

        // Writing the tabs keeps the page; text that is not a map changes nothing.
        const WindowSeed onCalendar = WindowSeed::view(3);
        const WindowSeed written = onCalendar.withTabsJson(QStringLiteral(R"({"active":0,"tabs":[{"kind":"document","id":"d1"}],"page":5})"));
        // The tabs text carried a page 5 of its own, which is ignored in favour of the 3 the seed
        // already had.
        QCOMPARE(written.page, std::optional<int>(3));
        QCOMPARE(written.active, 0);
        QCOMPARE(written.tabs.size(), std::size_t(1));
        QCOMPARE(onCalendar.withTabsJson(QStringLiteral("not json")), onCalendar);
        QCOMPARE(onCalendar.withTabsJson(QStringLiteral("[1]")), onCalendar);
        // What tabsJson() writes must pass the same cleaning unchanged, or tabs would be lost each
        // time a layout is loaded.
        QCOMPARE(WindowSeed::fromJson(Json::parse(written.tabsJson().toStdString())).tabs, written.tabs);
    }

    void loadKeepsWhatIsGood()
    {
        AppWindowsState state;
        QSignalSpy changed(&state, &AppWindowsState::changed);
        // The second record's frame has a text member: only that frame goes, the records after it stay.
        state.load(QStringLiteral(R"({"version":1,"windows":[
            {"key":"w1","seed":{"active":-1,"tabs":[]},"frame":{"x":0,"y":0,"w":800,"h":600}},
            {"key":"w7","seed":{"active":-1,"tabs":[]},"frame":{"x":"left","y":0,"w":800,"h":600}},
            {"key":"x3","seed":{"active":-1,"tabs":[]}},
            {"key":"w1","seed":{"active":-1,"tabs":[]}},
            {"key":5,"seed":{}},
            {"key":"w8","seed":[]},
            {"key":"w99999999999999999999","seed":{"active":-1,"tabs":[]}},
            {"key":"w2","seed":{"active":-1,"tabs":[]},"frame":{"x":1,"y":2,"w":300,"h":200}}]})"));
        // One load gives one signal, however many records it takes or drops.
        QCOMPARE(changed.count(), 1);
        // Eight records become five. The second w1, the key that is a number and the w8 whose seed
        // is a list are dropped, and the rest keep the order of the file.
        QCOMPARE(recordKeys(state), QStringLiteral("w1,w7,x3,w99999999999999999999,w2"));
        QVERIFY(state.byKey(QStringLiteral("w1"))->frame);
        QVERIFY(!state.byKey(QStringLiteral("w7"))->frame);
        QCOMPARE(state.byKey(QStringLiteral("w2"))->frame, std::optional<WindowFrame>(WindowFrame{1, 2, 300, 200}));
        // "w7" moves the counter; "x3" and a number too large to count with do not.
        QCOMPARE(state.add(WindowSeed()).key, QStringLiteral("w8"));

        // The counter never goes back, whatever a later file holds.
        state.load(QStringLiteral(R"({"windows":[{"key":"w1","seed":{}},{"key":"w3","seed":{}}]})"));
        // The counter stood at 8 after the last add and the new file reaches 3, so the next key is
        // w9 and not w4.
        QCOMPARE(state.add(WindowSeed()).key, QStringLiteral("w9"));
        // Keys are not reused while their records exist: w1 and w3 give w4.
        AppWindowsState fresh;
        fresh.add(WindowSeed());
        fresh.add(WindowSeed());
        fresh.add(WindowSeed());
        fresh.remove(QStringLiteral("w2"));
        QCOMPARE(recordKeys(fresh), QStringLiteral("w1,w3"));
        QCOMPARE(fresh.add(WindowSeed()).key, QStringLiteral("w4"));

        // Fourteen good records: the first twelve load.
        QString many = QStringLiteral(R"({"windows":[)");
        // An empty seed map is good enough for a record; it just means a window without tabs.
        for (int i = 1; i <= 14; ++i) many += QStringLiteral(R"(%1{"key":"w%2","seed":{}})").arg(i > 1 ? "," : "").arg(i);
        state.load(many + QStringLiteral("]}"));
        QCOMPARE(int(state.windows().size()), AppWindowsState::kMaxWindows);
        QCOMPARE(state.windows().back().key, QStringLiteral("w12"));

        // Text that cannot be used empties the state instead of leaving the twelve windows loaded
        // before. The four cases are no text, no JSON, a list in place of a map, and a map in
        // place of the list of windows.
        for (const char *bad : {"", "nope", "[]", R"({"windows":{}})"}) {
            state.load(QString::fromLatin1(bad));
            QVERIFY(state.windows().empty());
        }
    }

    void updateNotifiesOnlyOnChange()
    {
        AppWindowsState state;
        const QString key = state.add(WindowSeed()).key;
        QSignalSpy changed(&state, &AppWindowsState::changed);
        state.update(key, WindowFrame{0, 0, 500, 500});
        state.update(key, WindowFrame{0, 0, 500, 500});
        state.update(key, std::nullopt, WindowSeed());
        state.update(QStringLiteral("w9"), WindowFrame{0, 0, 600, 600});
        // One signal for four updates: the second repeats the frame, the third gives a seed equal
        // to the one held, and the fourth names a window that does not exist.
        QCOMPARE(changed.count(), 1);
        QVERIFY(!state.remove(QStringLiteral("w9")));
    }

    void layoutFileNameKeepsFill()
    {
        ShellRig shell;
        FileAppWindowsStore store(shell.context->prefsFolder());
        shell.run(store.write(QStringLiteral("user-1"), QStringLiteral("{}")));
        QVERIFY(QFile::exists(shell.dir.path() + QStringLiteral("/windows/dXNlci0x.json")));
        shell.run(store.write(QStringLiteral("ab"), QStringLiteral("{\"a\":1}")));
        // The two bytes of "ab" make three base64 characters and one "=" of padding. Leaving the
        // padding out would change the file name, and layouts already saved would no longer be
        // found.
        QVERIFY(QFile::exists(shell.dir.path() + QStringLiteral("/windows/YWI=.json")));
        QCOMPARE(shell.run(store.read(QStringLiteral("ab"))), std::optional<QString>(QStringLiteral("{\"a\":1}")));
        // An account without a file gives no value, which differs from an empty layout.
        QCOMPARE(shell.run(store.read(QStringLiteral("nobody"))), std::optional<QString>());
    }

    // ---- the manager ---------------------------------------------------------------------------

    void thirteenthOpenRefusedAndClosingWritesAtOnce()
    {
        ManagerRig rig;
        for (int i = 0; i < AppWindowsState::kMaxWindows; ++i) QVERIFY(rig.open());
        QVERIFY(!rig.manager->canOpen());
        QVERIFY(!rig.open());
        // The refused open must leave nothing behind, neither a record nor a live window.
        QCOMPARE(int(rig.manager->state().windows().size()), AppWindowsState::kMaxWindows);
        QCOMPARE(int(rig.manager->liveWindows().size()), AppWindowsState::kMaxWindows);
        // Placed after their first frame, with the host's frame recorded.
        QCOMPARE(int(rig.platform->setups.size()), AppWindowsState::kMaxWindows);
        // A window the user opens takes the keyboard, unlike a restored one.
        QVERIFY(rig.platform->setups.front().activate);
        QCOMPARE(rig.manager->state().windows().front().frame, rig.platform->placeAt);

        // Closing writes the layout without waiting for the save delay.
        QVERIFY(rig.shell.run(rig.manager->requestClose(QStringLiteral("w5")), 1));
        QCOMPARE(rig.flushes, 1);
        // Read before the settle that follows, so the file with eleven windows comes from the
        // close itself.
        QCOMPARE(rig.fileWindowCount(), AppWindowsState::kMaxWindows - 1);
        rig.shell.settle();
        // The list counts from zero, so w5 is the window at index 4.
        QVERIFY(rig.factory->made[4]->destroyed);
        QVERIFY(!rig.manager->liveByKey(QStringLiteral("w5")));
        QVERIFY(rig.open());
        // The freed key w5 is not given out again, and the refused open used up no number: twelve
        // windows were made, so the next is w13.
        QCOMPARE(rig.manager->state().windows().back().key, QStringLiteral("w13"));
        // A second close of a window already gone answers false.
        QVERIFY(!rig.shell.run(rig.manager->requestClose(QStringLiteral("w5"))));
    }

    void refusedCloseKeepsWindowAndRaisesIt()
    {
        ManagerRig rig;
        QVERIFY(rig.open());
        const LiveAppWindow *live = rig.manager->liveByKey(QStringLiteral("w1"));
        // The slot is where a window's workspace leaves its answers for the manager; here a plain
        // refusal takes the place of real work in progress.
        live->slot->canClose = [] { return false; };
        QVERIFY(!rig.shell.run(rig.manager->requestClose(QStringLiteral("w1"))));
        QCOMPARE(rig.platform->activated, std::vector<qint64>{live->window->viewId()});
        QVERIFY(rig.manager->state().byKey(QStringLiteral("w1")));
        QVERIFY(rig.manager->liveByKey(QStringLiteral("w1")));
        // The guard is asked before any edits are flushed, so a refused close saves nothing.
        QCOMPARE(rig.flushes, 0);
    }

    void keyWindowFollowsTheHost()
    {
        ManagerRig rig;
        // Before the host has said anything, the main window counts as the key one.
        QVERIFY(rig.manager->isKey(0));
        QVERIFY(rig.open());
        const qint64 view = rig.manager->liveByKey(QStringLiteral("w1"))->window->viewId();
        rig.host("keyWindow", ValueMap{{Value("viewId"), Value(view)}});
        QVERIFY(rig.manager->isKey(view));
        QVERIFY(!rig.manager->isKey(0));
        QVERIFY(rig.shell.run(rig.manager->requestClose(QStringLiteral("w1"))));
        // The key window closed: the main window counts as key again.
        QVERIFY(rig.manager->isKey(0));
        QVERIFY(!rig.manager->isKey(view));
    }

    void hostNotices()
    {
        ManagerRig rig;
        QVERIFY(rig.open());
        // Lets the save caused by opening the window run out, so the pending save checked below
        // can only come from the move.
        rig.shell.advance(std::chrono::milliseconds(400));
        const qint64 view = rig.manager->liveByKey(QStringLiteral("w1"))->window->viewId();

        // A move is saved 400 ms later, unless the application quits first.
        rig.host("frameChanged", ValueMap{{Value("viewId"), Value(view)},
                                          {Value("frame"), WindowFrame{5, 6, 700, 500}.toValue()}});
        // The main window has no record in the layout. If its notice reached w1, the x read from
        // the file below would be 1 and not 5.
        rig.host("frameChanged", ValueMap{{Value("viewId"), Value(qint64(0))},
                                          {Value("frame"), WindowFrame{1, 1, 700, 500}.toValue()}});
        QVERIFY(rig.manager->savePending());
        // The answer comes after the pending layout has been written, so the host may quit as soon
        // as it has it.
        QCOMPARE(rig.host("willQuit"), Value(true));
        QVERIFY(!rig.manager->savePending());
        QCOMPARE((*rig.layoutFile())["windows"][0]["frame"]["x"].get<double>(), 5.0);
        // With nothing pending it answers at once.
        QCOMPARE(rig.host("willQuit"), Value(true));

        QCOMPARE(rig.host("menu", ValueMap{{Value("action"), Value("newWindow")}}), Value(true));
        QCOMPARE(recordKeys(rig.manager->state()), QStringLiteral("w1,w2"));
        // The answers differ: an unknown menu action gives false, while a method the manager does
        // not know gives an empty value.
        QCOMPARE(rig.host("menu", ValueMap{{Value("action"), Value("dance")}}), Value(false));
        QCOMPARE(rig.host("unknown"), Value());
        // The host names windows by view id and the records by key, so the manager has to find w1
        // from the id.
        QCOMPARE(rig.host("menu", ValueMap{{Value("action"), Value("closeWindow")}, {Value("viewId"), Value(view)}}),
                 Value(true));
        QCOMPARE(recordKeys(rig.manager->state()), QStringLiteral("w2"));
    }

    void mainWindowCloseIsGuarded()
    {
        ManagerRig rig;
        const std::shared_ptr<AppWindowSlot> &main = rig.manager->mainSlot();
        bool tabOpen = true;
        bool busy = true;
        // Gives true the first time and false from then on, like a workspace with a single tab
        // left to close.
        main->closeActiveTab = [&] { return std::exchange(tabOpen, false); };
        // Reads busy by reference, so changing the variable later changes the guard's answer
        // without setting it again.
        main->canClose = [&] { return !busy; };
        // First the active tab closes, then the window is refused while work is in progress.
        QVERIFY(rig.shell.run(rig.manager->closeShortcut(qint64(0))));
        QCOMPARE(rig.platform->mainClosed, 0);
        // No tab is left to close, so the shortcut turns to the window itself. The guard refuses,
        // and view 0 is raised in place of being closed.
        QVERIFY(!rig.shell.run(rig.manager->closeShortcut(qint64(0))));
        QCOMPARE(rig.platform->activated, std::vector<qint64>{0});
        QCOMPARE(rig.platform->mainClosed, 0);
        QCOMPARE(rig.flushes, 0);
        // The host's own close of the main window asks the same guard.
        QCOMPARE(rig.host("mainShouldClose"), Value(false));
        QCOMPARE(rig.flushes, 0);
        busy = false;
        // A yes means the edits have been flushed. The host then closes the window by itself, so
        // closeMain() is not called here; the count of 1 at the end comes from the shortcut alone.
        QCOMPARE(rig.host("mainShouldClose"), Value(true));
        QCOMPARE(rig.flushes, 1);
        // With no view id the shortcut goes to the main window, as no other window has become key.
        QVERIFY(rig.shell.run(rig.manager->closeShortcut(std::nullopt)));
        QCOMPARE(rig.flushes, 2);
        QCOMPARE(rig.platform->mainClosed, 1);
    }

    void dialogsStayInsideTheirWindow()
    {
        zengine::Engine engine;
        QStringList reports;
        // Set before view windowing is switched on, since the point is that this handler keeps
        // receiving reports afterwards.
        engine.setErrorHandler([&reports](const zengine::ErrorReport &report) { reports << report.context; });
        QVERIFY(enableViewWindowing(&engine));
        // Switching it on again wraps nothing twice.
        QVERIFY(enableViewWindowing(&engine));
        auto *owner = dynamic_cast<InWindowDialogsOwner *>(engine.windowingOwner().get());
        QVERIFY(owner);
        // The kept owner is the one that was there before. If it were another
        // InWindowDialogsOwner, the second call would have wrapped the first.
        QVERIFY(owner->kept() && !dynamic_cast<InWindowDialogsOwner *>(owner->kept().get()));

        // A regular window is made by the kept owner and is always titled "Zidurez".
        QPointer<zengine::ViewWindow> window = engine.createViewWindow(QSize(500, 400), QStringLiteral("Other"));
        QVERIFY(window);
        // The title asked for, "Other", is ignored.
        QCOMPARE(window->windowTitle(), QStringLiteral("Zidurez"));
        QCOMPARE(window->windowType(), Qt::Window);

        // A dialog window is refused, and the refusal stays out of the error reports.
        QVERIFY_THROWS_EXCEPTION(InWindowDialogsOnly, owner->createDialogWindow(window, QSize(300, 200), QString()));
        // Asked through the engine, the same refusal comes back as an empty result and not as an
        // exception.
        QVERIFY(!engine.createDialogWindow(window, QSize(300, 200), QStringLiteral("Ask")));
        QVERIFY(reports.isEmpty());
        // Every other report still reaches the handler set before.
        engine.reportError({std::make_exception_ptr(StateError(QStringLiteral("broken"))), QStringLiteral("other")});
        QCOMPARE(reports, QStringList{QStringLiteral("other")});
        window->destroyWindow();
    }

    void restoreKeepsWindowsAroundBadFrame()
    {
        ManagerRig rig(false);
        rig.m_demoUser = QStringLiteral("pending");
        // Sign in once to learn the demo account's id, then sign out and leave a layout for it.
        rig.login();
        // Read while the account is signed in, because the id is needed for the file name after
        // the sign-out.
        rig.m_demoUser = rig.userId();
        rig.shell.run(rig.controller().logout());
        rig.shell.settle();
        // The three records cover a good frame, a frame with a text member and no frame at all.
        rig.login(QStringLiteral(R"({"version":1,"windows":[
            {"key":"w2","seed":{"active":0,"tabs":[{"kind":"task","id":"t9"}]},"frame":{"x":10,"y":10,"w":640,"h":480}},
            {"key":"w4","seed":{"active":-1,"tabs":[],"page":3},"frame":{"x":10,"y":"top","w":640,"h":480}},
            {"key":"w6","seed":{"active":-1,"tabs":[]}}]})"));
        rig.shell.settle();
        QCOMPARE(recordKeys(rig.manager->state()), QStringLiteral("w2,w4,w6"));
        QCOMPARE(int(rig.manager->liveWindows().size()), 3);
        // The last window, w6, has no frame and gets the default size, while the first keeps its
        // 640 by 480.
        QCOMPARE(rig.factory->sizes.back(), QSize(AppWindowManager::kDefaultWidth, AppWindowManager::kDefaultHeight));
        QCOMPARE(rig.factory->sizes.front(), QSize(640, 480));
        // Restored windows leave the keyboard with the main window; a bad frame is placed by the host.
        QCOMPARE(int(rig.platform->setups.size()), 3);
        QVERIFY(!rig.platform->setups[0].activate);
        // This is w4: its unusable frame is passed on as none at all, yet its seed with page 3
        // survives, as checked next.
        QVERIFY(!rig.platform->setups[1].frame);
        QCOMPARE(rig.manager->liveByKey(QStringLiteral("w4"))->slot->seed.page, std::optional<int>(3));
        // The highest restored key is w6, so counting goes on from there although w1, w3 and w5
        // are free.
        QCOMPARE(rig.manager->state().add(WindowSeed()).key, QStringLiteral("w7"));
    }

    void changeOfAccountSavesFirst()
    {
        ManagerRig rig;
        // Kept for layoutFile(), which is read below when nobody is signed in.
        rig.m_demoUser = rig.userId();
        QVERIFY(rig.open());
        QVERIFY(rig.open());
        // Both opens are still waiting to be saved, which is the state the sign-out has to deal
        // with.
        QVERIFY(rig.manager->savePending());
        // Signing out inside the save delay still writes the old account's layout.
        rig.shell.run(rig.controller().logout(), 1);
        QVERIFY(rig.manager->liveWindows().empty());
        // The state is emptied in memory only. Were this saved under the old account, the file
        // read next would hold no windows in place of two.
        QVERIFY(rig.manager->state().windows().empty());
        rig.shell.settle();
        QCOMPARE(rig.fileWindowCount(), 2);
        // Both windows come back when the same account signs in again.
        rig.login();
        rig.shell.settle();
        QCOMPARE(int(rig.manager->liveWindows().size()), 2);
    }

    void tabsAndPageReachTheLayout()
    {
        ManagerRig rig;
        QVERIFY(rig.open(WindowSeed::view(5)));
        const LiveAppWindow *live = rig.manager->liveByKey(QStringLiteral("w1"));
        // Replaces the page 5 the window was opened on, as if its workspace had moved to another
        // view.
        live->slot->onPage(1);
        // The window's tabs are stored in its seed and not in a file of their own; writing them
        // must not undo the page set just before.
        rig.shell.run(live->slot->tabsStore->write(QString(), QStringLiteral(R"({"active":0,"tabs":[{"kind":"task","id":"t1"}]})")));
        const WindowSeed seed = rig.manager->state().byKey(QStringLiteral("w1"))->seed;
        QCOMPARE(seed.page, std::optional<int>(1));
        QCOMPARE(seed.active, 0);
        // Reading gives the seed's own form of the tabs, not the exact text that was written.
        QCOMPARE(rig.shell.run(live->slot->tabsStore->read(QString())), std::optional<QString>(seed.tabsJson()));
        live->slot->onTitle(QStringLiteral("Flow"));
        QCOMPARE(rig.factory->made[0]->title, QStringLiteral("Flow · Zidurez"));
        live->slot->onTitle(QString());
        // An empty title leaves the bare application name, without the separator.
        QCOMPARE(rig.factory->made[0]->title, QStringLiteral("Zidurez"));
    }

    // ---- the windows root ----------------------------------------------------------------------

    void viewOpensInANewWindowUntilTheLimitIsTold()
    {
        ManagerRig rig;
        ZidurezWindowsRoot root(rig.shell.context.get(), rig.manager, &rig.controller(), true, nullptr);
        // As in the application, the workspace sits inside a window of the engine: the window takes
        // the design kit from it, and toasts lie over the whole window.
        root.mainScope()->window()->show();
        rig.shell.settle();
        auto *frame = root.mainScope()->findChild<WorkspaceFrame *>();
        QVERIFY(frame);
        frame->resize(1200, 800);
        // The focus board and the views without a link stay in their window.
        QVERIFY(frame->tabs().canOpenViewInWindow(3));
        // Views 2 and 10 are refused here, so the manager is never asked to open a window on them.
        QVERIFY(!frame->tabs().canOpenViewInWindow(2));
        QVERIFY(!frame->tabs().canOpenViewInWindow(10));

        frame->tabs().openViewInWindow(3);
        rig.shell.settle();
        QCOMPARE(rig.manager->state().windows().size(), size_t(1));
        QCOMPARE(rig.manager->state().windows().front().seed.page, std::optional<int>(3));
        // A window that opened needs no message; the toast is kept for the refusal below.
        QVERIFY(!MvToast::current(frame));

        while (rig.manager->canOpen()) QVERIFY(rig.open());
        frame->tabs().openViewInWindow(1);
        rig.shell.settle();
        QCOMPARE(int(rig.manager->state().windows().size()), AppWindowsState::kMaxWindows);
        MvToast *toast = MvToast::current(frame);
        QVERIFY(toast);
        QCOMPARE(toast->message(), QStringLiteral("You can't open more windows."));
        QVERIFY(toast->isVisible());
        // The toast hangs on the window and not on the workspace that asked, so it can lie over
        // everything in it.
        QCOMPARE(toast->parentWidget(), root.mainScope()->window());
        // The windows and their workspaces go while the engine's context still holds their parts.
        QStringList keys;
        // The keys are copied first, because each close takes a record out of the very list being
        // walked.
        for (const WindowRecord &record : rig.manager->state().windows()) keys << record.key;
        for (const QString &key : keys) rig.shell.run(rig.manager->requestClose(key));
        rig.shell.settle();
    }

    void overlaysOverTheWindowTakeTheApplicationsLook()
    {
        // Menus and dialogs cover the whole window, beside the application inside it: they take its
        // design kit, palette, font and stock widgets' style from the window.
        ManagerRig rig;
        ZidurezWindowsRoot root(rig.shell.context.get(), rig.manager, &rig.controller(), true, nullptr);
        QWidget *window = root.mainScope()->window();
        window->show();
        rig.shell.settle();
        auto *app = root.mainScope()->findChild<ZidurezApp *>();
        QVERIFY(app && app != window);
        // Made a child of the window and so a sibling of the application widget. It cannot inherit
        // anything from the application; what it shows must come from the window.
        auto *overlay = new QWidget(window);
        auto *field = new QLineEdit(overlay);
        overlay->show();
        rig.shell.settle();
        QCOMPARE(MvEnvironment::of(overlay), &rig.shell.context->environment());
        QCOMPARE(overlay->palette().color(QPalette::Window), app->palette().color(QPalette::Window));
        QCOMPARE(overlay->font().family(), app->font().family());
        // When the application holds no line edit there is no style to compare with, and the
        // StockStyle check in the next line has to carry the test.
        QCOMPARE(field->style(), app->findChild<QLineEdit *>() ? app->findChild<QLineEdit *>()->style() : field->style());
        QVERIFY(qobject_cast<StockStyle *>(field->style()));
    }

    void requiredUpdateBlocksEveryWindow()
    {
        ManagerRig rig;
        AppUpdateController::Parts parts;
        parts.sources = {std::make_shared<RequiredUpdateSource>()};
        parts.installedVersion = runningOldVersion;
        parts.clock = &rig.shell.clock;
        // One checker for the main engine's windows and, standing in for its own, the task window's.
        ShellRig taskShell;
        // The task shell's context takes ownership in the lines below, and the reference stays
        // good for as long as that context lives. The windows root borrows the same checker, so it
        // is declared after the task shell and goes before it.
        auto owned = std::make_unique<AppUpdateController>(std::move(parts));
        AppUpdateController &checker = *owned;
        taskShell.context->setUpdateChecker(std::move(owned));
        ZidurezWindowsRoot root(rig.shell.context.get(), rig.manager, &rig.controller(), true, &checker);
        TaskWindowApp taskWindow(taskShell.context.get(), nullptr);
        rig.shell.settle();
        const QString taskId = rig.controller().tasks().at(0).id();
        // The view window is opened before the check runs, so the block has to reach a window that
        // already exists.
        QVERIFY(rig.shell.run(root.mainScope()->openViewWindow(WorkspaceTabKind::task, taskId, false)));
        rig.shell.settle();
        AppWindowScope *view = root.scopeOf(QStringLiteral("w1"));
        QVERIFY(view);
        rig.shell.run(checker.check());
        rig.shell.settle();
        // The main window and the view window each have a host of their own, and both must report
        // the same block.
        for (AppWindowScope *scope : {root.mainScope(), view}) {
            auto *host = scope->findChild<AppUpdateHost *>();
            QVERIFY(host);
            QVERIFY(host->blocking());
            QVERIFY(AppUpdateHost::blocks(scope->findChild<WorkspaceFrame *>()));
        }
        auto *taskHost = taskWindow.findChild<AppUpdateHost *>();
        QVERIFY(taskHost && taskHost->blocking());
        QVERIFY(rig.shell.run(rig.manager->requestClose(QStringLiteral("w1"))));
        rig.shell.settle();
    }


    // The calendar's scope, status filter and month, chosen with the pointer, stay whatever window a
    // change is made in and while another tab is current: a second window (the window menu's new
    // window) changes the language; in the main window a group's focus board opens in a tab of its
    // own, the workspace changes and the language changes back; the home tab then shows the calendar
    // as it was left.
    void calendarKeepsItsChoicesWhereverAChangeComesFrom()
    {
        ManagerRig rig;
        // Done before the root builds its workspaces, as the test needs a real calendar page in
        // the main window.
        installViewPages(rig.shell.context.get());
        ZidurezWindowsRoot root(rig.shell.context.get(), rig.manager, &rig.controller(), true, nullptr);
        QWidget *window = root.mainScope()->window();
        window->resize(1200, 800);
        window->show();
        // The clicks below go to positions in the window, so it has to be on screen and laid out
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        rig.shell.settle();
        auto *frame = root.mainScope()->findChild<WorkspaceFrame *>();
        QVERIFY(frame);
        WindowPointer pointer(rig.shell, *window);
        const auto press = [&](const QString &name) {
            QWidget *target = nullptr;
            // More than one widget may carry the name, for example in a page that is hidden, so a
            // visible one is chosen.
            for (QWidget *w : frame->findChildren<QWidget *>(name))
                if (w->isVisible()) target = w;
            // A failed check leaves the lambda only, not the test around it.
            QVERIFY2(target, qPrintable(name));
            pointer.click(pointer.centre(target));
            // The clock is fake, so time has to be moved by hand for whatever the click started to
            // finish.
            rig.shell.advance(std::chrono::milliseconds(400));
        };
        // Segments are named by their position alone, so the search begins inside the named parent
        // and not in the whole frame.
        const auto pressIn = [&](const QString &parent, const QString &name) {
            QWidget *box = frame->findChild<QWidget *>(parent);
            QVERIFY2(box, qPrintable(parent));
            QWidget *target = box->findChild<QWidget *>(name);
            QVERIFY2(target && target->isVisible(), qPrintable(name));
            pointer.click(pointer.centre(target));
            rig.shell.advance(std::chrono::milliseconds(400));
        };
        press(QStringLiteral("nav-link-%1").arg(WorkspaceView::calendar));
        // Turns null if the screen is ever deleted, which is how a rebuilt calendar is told from
        // one that was kept.
        QPointer<CalendarScreen> calendar = frame->findChild<CalendarScreen *>();
        QVERIFY(calendar);
        // Worked out before the button is pressed: the month to expect is the one after the month
        // shown now.
        const QDate month = calendar->month().addMonths(1);
        press(QStringLiteral("calendar-next"));
        press(QStringLiteral("calendar-status-in_progress"));
        // The scope button is pressed while the third segment is chosen. The first segment then
        // brings back the month mode that kept() expects.
        pressIn(QStringLiteral("calendar-mode"), QStringLiteral("mv-segment-2"));
        press(QStringLiteral("calendar-scope-undated"));
        pressIn(QStringLiteral("calendar-mode"), QStringLiteral("mv-segment-0"));
        const auto kept = [&](const char *after) {
            QVERIFY2(calendar, after);
            // Finding the same object matters: a new calendar with its choices copied over would
            // pass the value checks but not this one.
            QCOMPARE(frame->findChild<CalendarScreen *>(), calendar.data());
            QCOMPARE(calendar->month(), month);
            QCOMPARE(calendar->statusFilter(), QStringLiteral("in_progress"));
            QCOMPARE(calendar->scope(), QStringLiteral("undated"));
            QCOMPARE(calendar->mode(), QStringLiteral("month"));
        };
        kept("the choices");
        // The checks inside kept() return from the lambda alone, so the test has to stop here by
        // itself after a failure.
        if (QTest::currentTestFailed()) return;

        // A second window, as the window menu opens it, where the language changes.
        QVERIFY(rig.host("menu", ValueMap{{Value("action"), Value("newWindow")}}).toBool());
        rig.shell.advance(std::chrono::milliseconds(400));
        AppWindowScope *second = root.scopeOf(QStringLiteral("w1"));
        QVERIFY(second && second->findChild<WorkspaceFrame *>());
        // The preference belongs to the context that both windows share, so the main window's
        // calendar has to take the new language as well.
        rig.shell.context->localePrefs()->setLanguage(AppLanguage::spanish);
        rig.shell.advance(std::chrono::milliseconds(800));
        kept("the language changed in the second window");
        if (QTest::currentTestFailed()) return;

        // The calendar not current: a group's board in a tab of its own, a change of the workspace,
        // the language back.
        frame->tabs().openFocus(rig.controller().groups().at(0).id());
        rig.shell.advance(std::chrono::milliseconds(400));
        // Makes sure the calendar really is out of sight before the workspace and the language
        // change.
        QVERIFY(frame->tabs().tabs().active().kind == WorkspaceTabKind::focus);
        const TaskItem task = rig.controller().tasks().at(0);
        rig.shell.run(rig.controller().updateStatus(task, QStringLiteral("completed")));
        rig.shell.context->localePrefs()->setLanguage(AppLanguage::english);
        rig.shell.advance(std::chrono::milliseconds(800));
        // The home tab's button is named after the tab's uid, so the name has to be put together
        // at run time.
        press(QStringLiteral("workspace-tab-%1").arg(frame->tabs().tabs().home().uid));
        QVERIFY(frame->tabs().tabs().active().isHome());
        QCOMPARE(frame->currentView(), int(WorkspaceView::calendar));
        kept("back from the group's tab");
        if (QTest::currentTestFailed()) return;
        // Checked here and not in kept(), which looks at the choices and not at whether the
        // calendar is on screen.
        QVERIFY(calendar->isVisible());

        QVERIFY(rig.shell.run(rig.manager->requestClose(QStringLiteral("w1"))));
        rig.shell.settle();
    }

    void rootGivesEachWindowItsWorkspace()
    {
        ManagerRig rig;
        ZidurezWindowsRoot root(rig.shell.context.get(), rig.manager, &rig.controller(), true, nullptr);
        rig.shell.settle();
        auto *mainFrame = root.mainScope()->findChild<WorkspaceFrame *>();
        QVERIFY(mainFrame);
        QVERIFY(!mainFrame->isViewWindow());

        // A task opened from the main window's frame opens a view window on that task.
        const QString taskId = rig.controller().tasks().at(0).id();
        QVERIFY(rig.shell.run(root.mainScope()->openViewWindow(WorkspaceTabKind::task, taskId, false)));
        rig.shell.settle();
        AppWindowScope *scope = root.scopeOf(QStringLiteral("w1"));
        QVERIFY(scope);
        QCOMPARE(scope->objectName(), QStringLiteral("app-window-w1"));
        // The scope is the window's content, so destroying the window deletes the scope and the
        // workspace inside it.
        QCOMPARE(rig.factory->made[0]->content(), scope);
        auto *frame = scope->findChild<WorkspaceFrame *>();
        QVERIFY(frame);
        QVERIFY(frame->isViewWindow());
        QCOMPARE(frame->frameWindow(), static_cast<FrameWindow *>(scope));
        // A tab is a pair of kind and id, so second is the id of the task.
        QCOMPARE(rig.manager->state().byKey(QStringLiteral("w1"))->seed.tabs.at(0).second, taskId);

        // Closing the window takes its workspace away with it; the main one stays.
        QPointer<WorkspaceFrame> guarded = frame;
        QVERIFY(rig.shell.run(rig.manager->requestClose(QStringLiteral("w1"))));
        rig.shell.settle();
        // The QPointer has gone null, which shows that the workspace was deleted and not just
        // hidden or detached.
        QVERIFY(!guarded);
        QVERIFY(!root.scopeOf(QStringLiteral("w1")));
        QVERIFY(root.mainScope());
    }

    // The program quits with a view window open: the context takes down what hangs on it, the
    // windows root, the manager and the workspace in each window, before the controller and the
    // shared timer those workspaces hold.
    void aViewWindowStillOpenGoesWithTheContext()
    {
        // Held by a pointer so that the test can end the rig partway and still look at what is
        // left.
        auto rig = std::make_unique<ManagerRig>();
        AppContext *context = rig->shell.context.get();
        // Unlike in the other tests, the root is given the context as its parent. The context
        // deletes it, so it must not live on the stack.
        auto *root = new ZidurezWindowsRoot(context, rig->manager, &rig->controller(), true, nullptr, context);
        rig->shell.settle();
        const QString taskId = rig->controller().tasks().at(0).id();
        QVERIFY(rig->shell.run(root->mainScope()->openViewWindow(WorkspaceTabKind::task, taskId, false)));
        rig->shell.settle();
        QPointer<WorkspaceFrame> frame = root->scopeOf(QStringLiteral("w1"))->findChild<WorkspaceFrame *>();
        QVERIFY(frame);
        // The case needs a workspace that holds the shared timer; without one, the order of
        // teardown would not be put to the test.
        QVERIFY(frame->timerShare());
        QPointer<WorkspaceFrame> mainFrame = root->mainScope()->findChild<WorkspaceFrame *>();
        QVERIFY(mainFrame);
        // Members go in reverse order of declaration: the rig's references to the factory and the
        // platform first, the shell with its context last. A workspace that outlived the
        // controller or the timer would touch them after they were gone.
        rig.reset();
        QVERIFY(!frame);
        QVERIFY(!mainFrame);
    }
};

QTEST_MAIN(TestViewWindows)
#include "tst_view_windows.moc"
