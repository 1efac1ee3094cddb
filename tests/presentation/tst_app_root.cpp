// The application root: the page for each phase, the sign-in → workspace → sign-in road of the demo,
// the sync notices as one toast, the theme cache and the shared views.

#include "shell_rig.h"

#include "app/data/fixture_repository.h"
#include "app/presentation/zidurez_app/login_screen.h"
#include "app/presentation/zidurez_app/shared_views.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/presentation/zidurez_app/zidurez_app.h"
#include "app/presentation/zidurez_app/zidurez_theme.h"
#include "app/state/shared_timer_share.h"
#include "app/ui/mv_toast.h"

#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Opens the controller's notices and theme to the test.
class NoticeController : public ZidurezController {
public:
    using ZidurezController::ZidurezController;
    using ZidurezController::_notify;
    // Only appends, without telling any listener, so several texts can pile up before one
    // _notify() announces them together.
    void queueNotice(const QString &text) { m_sync.syncNotices << text; }
    // Writes the field silently: an app that is already running learns of the new theme through a
    // _notify() afterwards, while an app built later starts with it.
    void setTheme(const QString &theme) { m_data.theme = theme; }
};

} // namespace

// Tests that need an app build their own rig first and the app last. Locals are destroyed in
// reverse, so the app goes before the controller and context it points to.
class TestAppRoot : public QObject {
    Q_OBJECT

private slots:
    // A present user decides between two pages while loading or after an error: error with a user
    // keeps the workspace, error without one shows the error page. Signed out wins over a user
    // left over.
    void pageForPhaseAndUser_data()
    {
        QTest::addColumn<int>("phase");
        QTest::addColumn<bool>("user");
        QTest::addColumn<int>("page");
        QTest::newRow("signed out") << int(ZidurezPhase::signedOut) << false << int(RootPage::signIn);
        QTest::newRow("signed out, user left over") << int(ZidurezPhase::signedOut) << true << int(RootPage::signIn);
        QTest::newRow("loading") << int(ZidurezPhase::loading) << false << int(RootPage::loading);
        QTest::newRow("refreshing with a user") << int(ZidurezPhase::loading) << true << int(RootPage::workspace);
        QTest::newRow("error") << int(ZidurezPhase::error) << false << int(RootPage::error);
        QTest::newRow("failed refresh with a user") << int(ZidurezPhase::error) << true << int(RootPage::workspace);
        QTest::newRow("ready") << int(ZidurezPhase::ready) << true << int(RootPage::workspace);
    }
    void pageForPhaseAndUser()
    {
        QFETCH(int, phase);
        QFETCH(bool, user);
        QFETCH(int, page);
        QCOMPARE(int(rootPageFor(phase, user)), page);
    }

    void demoGoesFromSignInToTheWorkspaceAndBack()
    {
        ShellRig rig;
        ZidurezController &controller = rig.demo();
        ZidurezApp app(rig.context.get(), &controller, true, nullptr);
        app.resize(1200, 800);
        app.show();
        rig.settle();
        QCOMPARE(app.root()->page(), RootPage::signIn);
        auto *login = app.findChild<LoginScreen *>();
        QVERIFY(login);
        // Submitted with the fields as they stand; the demo needs nothing typed.
        login->submit();
        // Sign-in takes several turns of the rig, so this steps at most 100 times 100 ms, 10 s in
        // all, and stops as soon as the workspace is up. Running out is caught by the comparison
        // below.
        for (int i = 0; i < 100 && app.root()->page() != RootPage::workspace; ++i) rig.advance(std::chrono::milliseconds(100));
        QCOMPARE(app.root()->page(), RootPage::workspace);
        // A QPointer turns null when its object is destroyed, so the check after logout proves the
        // frame was deleted and not merely hidden.
        QPointer<WorkspaceFrame> frame = app.findChild<WorkspaceFrame *>();
        QVERIFY(frame);
        QVERIFY(controller.user());

        rig.run(controller.logout());
        rig.settle();
        QCOMPARE(app.root()->page(), RootPage::signIn);
        QVERIFY(!frame);
        // The shared timer's share went with the frame.
        QCOMPARE(rig.context->timerShares().size(), 0);
    }

    void twoSyncNoticesMakeOneToast()
    {
        ShellRig rig;
        // The repository and the controller hold a pointer to the rig's clock, so the rig must be
        // declared before them.
        NoticeController controller(std::make_shared<FixtureZidurezRepository>(&rig.clock),
                                    ZidurezControllerOptions{.clock = &rig.clock});
        ZidurezApp app(rig.context.get(), &controller, true, nullptr);
        app.resize(1000, 700);
        app.show();
        // Signs in through the controller, bypassing the login screen; the notices are queued once
        // the workspace is showing.
        auto login = controller.login(QString(), QString());
        rig.run(std::move(login));
        rig.settle();
        QCOMPARE(app.root()->page(), RootPage::workspace);
        controller.queueNotice(QStringLiteral("First"));
        controller.queueNotice(QStringLiteral("Second"));
        // One notification for two queued texts: they come out joined by a line break in a single
        // toast.
        controller._notify();
        rig.settle();
        MvToast *toast = MvToast::current(app.root());
        QVERIFY(toast);
        QCOMPARE(toast->message(), QStringLiteral("First\nSecond"));
        // Taken once: the next notification shows nothing new.
        QVERIFY(!controller.takeSyncNotice());
    }

    void themesComeFromTheCache()
    {
        ShellRig rig;
        NoticeController controller(std::make_shared<FixtureZidurezRepository>(&rig.clock),
                                    ZidurezControllerOptions{.clock = &rig.clock});
        // Set before the app exists, so no notification is needed for the first theme.
        controller.setTheme(QStringLiteral("light-warm"));
        ZidurezApp app(rig.context.get(), &controller, true, nullptr);
        rig.settle();
        QCOMPARE(app.themeId(), QStringLiteral("light-warm"));
        QCOMPARE(rig.context->environment().palette().id, QStringLiteral("light-warm"));
        controller.setTheme(QStringLiteral("dark-github"));
        controller._notify();
        // Waits in real time with the event loop running, and the new palette is read only after
        // that.
        QTest::qWait(260);
        rig.settle();
        QCOMPARE(rig.context->environment().palette().id, QStringLiteral("dark-github"));
        controller.setTheme(QStringLiteral("light-warm"));
        controller._notify();
        // Three switches but two distinct ids: going back to light-warm must reuse its entry,
        // where one entry per switch would give 3.
        QCOMPARE(rig.context->themes().size(), 2);
    }

    void themeTable()
    {
        // An unknown id and a missing id both fall back to the whole dark theme.
        QCOMPARE(zidurezTheme(QStringLiteral("no-such-palette")), zidurezTheme(QStringLiteral("dark")));
        QCOMPARE(zidurezTheme(std::nullopt), zidurezTheme(QStringLiteral("dark")));
        const ZidurezTheme warm = zidurezTheme(QStringLiteral("light-warm"));
        // fromRgba reads 0xAARRGGBB and keeps the alpha: 0xFF3A2B1A is opaque with red 58, green
        // 43, blue 26.
        QCOMPARE(warm.filledButton, QColor::fromRgba(0xFF3A2B1A));
        QCOMPARE(warm.filledButtonText, QColor::fromRgba(0xFFFAFAF7));
        const ZidurezTheme github = zidurezTheme(QStringLiteral("dark-github"));
        QCOMPARE(github.filledButton, QColor::fromRgba(0xFFE6EDF3));
        QCOMPARE(github.filledButtonText, QColor::fromRgba(0xFF0D1117));
        // One seed family for every palette; brightness and surface follow the palette.
        QCOMPARE(zidurezTheme(QStringLiteral("light")).primary, zidurezTheme(QStringLiteral("light-cool")).primary);
        QCOMPARE(zidurezTheme(QStringLiteral("dark")).primary, github.primary);
        QCOMPARE(github.surface, zidurezPaletteOrDark(QStringLiteral("dark-github")).surface);
        // Qt::transparent is black with alpha 0, and the comparison covers all channels, so
        // another colour with alpha 0 would fail.
        QCOMPARE(warm.hover, QColor(Qt::transparent));
        QCOMPARE(warm.splash, QColor(Qt::transparent));
    }

    void sharedViewsFallBackToTheLoadText()
    {
        ErrorView error(std::nullopt, [] {});
        QCOMPARE(error.shownMessage(), QStringLiteral("We couldn’t load the data."));
        StaleNotice stale(std::nullopt, [] {});
        QCOMPARE(stale.shownMessage(), QStringLiteral("We couldn’t load the data."));
        int retried = 0;
        ErrorView given(QStringLiteral("Server down"), [&] { ++retried; });
        QCOMPARE(given.shownMessage(), QStringLiteral("Server down"));
        given.show();
        // The button is found by its object name, so renaming it breaks this lookup. With no
        // position given, the click lands at its centre, which is why the view is shown, and so
        // laid out, first.
        QTest::mouseClick(given.findChild<QWidget *>(QStringLiteral("error-view-retry")), Qt::LeftButton);
        QCOMPARE(retried, 1);
    }
};

// Supplies main() with the application object that widgets need. The moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestAppRoot)
#include "tst_app_root.moc"
