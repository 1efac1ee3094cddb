// The application root: the page for each phase, the sign-in → workspace → sign-in road of the demo,
// the sync notices as one toast, the theme cache and the shared views.

#include "../shell_rig.h"
#include "../window_pointer.h"
#include "state/controller_rig.h"

#include "app/core/detach.h"
#include "app/l10n/app_locale_prefs.h"
#include "app/l10n/localization.h"
#include "app/presentation/zidurez_app/top_bar.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/state/account/account_language_sync.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_text_field.h"

#include "app/data/fixture_repository.h"
#include "app/presentation/zidurez_app/login_screen.h"
#include "app/presentation/zidurez_app/shared_views.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/presentation/zidurez_app/zidurez_app.h"
#include "app/presentation/zidurez_app/zidurez_theme.h"
#include "app/state/timers/shared_timer_share.h"
#include "app/ui/mv_toast.h"
#include "app/presentation/common/create_failure_notice.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/ui/mv_menu.h"

#include <QLabel>

#include <QDeadlineTimer>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Opens the controller's notices and theme to the test.
class NoticeController : public ZidurezController {
public:
    using ZidurezController::ZidurezController;
    using ZidurezController::_notify;
    // Fills the queue without telling anybody; the application sees the text once _notify is
    // called. Several notices can therefore be queued for one notification.
    void queueNotice(const QString &text) { m_sync.syncNotices << text; }
    // Changes the stored theme silently as well, so a test decides when the application hears of
    // it.
    void setTheme(const QString &theme) { m_data.theme = theme; }
};


// A server account in the application window, signed in from the sign-in card the way a person
// does it: the fields clicked, the address and password typed, Enter.
struct ServerWindow {
    // The device language is Spanish, so the texts expected in these tests are Spanish or go
    // through translate. First among the members, because the controller and the repository hold a
    // pointer to its clock.
    ShellRig rig{QStringList{QStringLiteral("es")}};
    FakeHttpServer server;
    AccountServer account;
    QTemporaryDir folder;
    // Shared by the encrypted store and the repository, so both work with the same secrets.
    std::shared_ptr<MemorySecureSecretStore> secrets = std::make_shared<MemorySecureSecretStore>();
    std::unique_ptr<ZidurezController> controller;
    std::unique_ptr<ZidurezApp> app;

    // A failed set-up throws. A QVERIFY would merely return from the constructor and let the test
    // go on with a half-built window.
    ServerWindow() {
        if (!server.listen() || !folder.isValid()) throw std::runtime_error("server window set-up failed");
        account.userId = QStringLiteral("u_ana");
        // Captures this, so the struct must stay where it was made. The account is consulted for
        // each request, which lets a test change its overrides after construction.
        server.setDefaultHandler([this](const RecordedRequest &request) { return account.answer(request); });
        ZidurezControllerOptions options;
        options.clock = &rig.clock;
        options.workspaceOrigin = server.url();
        auto store = std::make_shared<EncryptedWorkspaceStore>(folder.path(), secrets);
        options.workspaceStore = store;
        // Kept as a weak reference. The local shared ones end with the constructor, and what
        // remains belongs to the controller and to work it has started.
        m_store = store;
        controller = std::make_unique<ZidurezController>(
            std::make_shared<HttpZidurezRepository>(server.url().toString(), secrets, false, nullptr, &rig.clock),
            options);
        // Installed before the application exists, and so before sign-in creates a frame to show
        // them.
        installViewPages(rig.context.get());
        app = std::make_unique<ZidurezApp>(rig.context.get(), controller.get(), false, nullptr);
        app->resize(1280, 800);
        app->show();
        rig.settle();
    }
    // The last snapshot the controller writes as it goes ends here, not after the test.
    ~ServerWindow() {
        // The order matters. The application goes first because it uses the controller through a
        // plain pointer, then the controller is disposed of and released. The server and the
        // folder are members and still exist during all of this.
        app.reset();
        controller->dispose();
        controller.reset();
        // The store expires when the last write still holding it has finished, so the temporary
        // folder is not removed under a running write. After 15 seconds the wait gives up and
        // destruction goes on.
        spinUntil([&] { return m_store.expired(); });
    }
    // Must not be a shared pointer: it would keep the store alive and the wait in the destructor
    // could not end early.
    std::weak_ptr<EncryptedWorkspaceStore> m_store;

    // Moves two kinds of time at once: events are processed with a real wait of up to 10 ms for
    // the sockets, and the rig advances by 20 ms for whatever runs on its clock. A condition that
    // already holds returns at once, and it is asked again at the end so that success on the last
    // turn counts.
    bool spinUntil(const std::function<bool()> &done) {
        QDeadlineTimer deadline(15000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
            rig.advance(std::chrono::milliseconds(20));
        }
        return done();
    }
    // Skips hidden widgets of the same name and returns null when none is visible, which makes it
    // usable as a condition to wait for.
    template <typename T = QWidget> T *find(const QString &name) const {
        for (T *w : app->findChildren<T *>(name))
            if (w->isVisibleTo(app.get())) return w;
        return nullptr;
    }
    // Needs the sign-in card on show with empty fields, since the text is typed into what is
    // there. Tab carries the focus from the address to the password and Return sends the form.
    bool signIn() {
        WindowPointer pointer(rig, *app);
        auto *login = app->findChild<LoginScreen *>();
        if (!login) return false;
        pointer.click(pointer.centre(login->findChild<QWidget *>(QStringLiteral("login-email"))));
        pointer.type(QStringLiteral("ana@example.com"));
        pointer.key(Qt::Key_Tab);
        pointer.type(QStringLiteral("demo-pass-1"));
        pointer.key(Qt::Key_Return);
        // Both conditions are needed: a loading phase with a user also has the workspace as its
        // page, so a frame alone does not mean that loading has ended.
        return spinUntil([&] { return app->findChild<WorkspaceFrame *>() && controller->phase() == ZidurezPhase::ready; });
    }
    // Compares the beginning of the path with its query, so the order of the parameters counts,
    // and a target ending in "g1" would also match "g10".
    int requestsStartingWith(const QByteArray &target) const {
        int n = 0;
        for (const RecordedRequest &r : server.requests()) n += r.target.startsWith(target) ? 1 : 0;
        return n;
    }
};

// GET /api/shares as the server answers Ana while Ben shares a group with her and has invited her
// to a document and to a second group.
const QByteArray kSharesWithInvitations = R"({"owned":[],"received":[)"
    R"({"id":"shr_0001","ownerId":"u_ben","granteeEmail":"ana@example.com","granteeUserId":"u_ana","resourceType":"group","resourceId":"grp_ben","resourceTitle":"Shared research","status":"active","role":"editor","updatedAt":"2026-12-08T09:00:00.000Z","owner":{"id":"u_ben","name":"Ben Ortiz","email":"ben@example.com","avatar":null},"viewOwnTasksOnly":false,"editOwnTasksOnly":false},)"
    R"({"id":"shr_0101","ownerId":"u_ben","granteeEmail":"ana@example.com","granteeUserId":"u_ana","resourceType":"document","resourceId":"doc_0003","resourceTitle":"Research plan","status":"pending","role":"viewer","updatedAt":"2026-12-28T16:03:18.933Z","owner":{"id":"u_ben","name":"Ben Ortiz","email":"ben@example.com","avatar":null},"viewOwnTasksOnly":false,"editOwnTasksOnly":false},)"
    R"({"id":"shr_0102","ownerId":"u_ben","granteeEmail":"ana@example.com","granteeUserId":"u_ana","resourceType":"group","resourceId":"grp_0101","resourceTitle":"Ben second group","status":"pending","role":"editor","updatedAt":"2026-12-28T16:03:25.556Z","owner":{"id":"u_ben","name":"Ben Ortiz","email":"ben@example.com","avatar":null},"viewOwnTasksOnly":false,"editOwnTasksOnly":false}]})";

} // namespace

class TestAppRoot : public QObject {
    Q_OBJECT

private slots:
    // The phase alone does not decide. A user keeps the workspace on show through loading and
    // error, so a refresh does not blank it, while signedOut leads to the sign-in page even with a
    // user left over. The enums travel as int, which needs no metatype.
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
        // Submitted with the fields untouched; the demo accepts that.
        login->submit();
        // Advances in steps of 100 ms and stops as soon as the workspace shows, giving up after
        // 100 steps, that is 10 seconds of the rig's time.
        for (int i = 0; i < 100 && app.root()->page() != RootPage::workspace; ++i) rig.advance(std::chrono::milliseconds(100));
        QCOMPARE(app.root()->page(), RootPage::workspace);
        // A QPointer turns null when its object is deleted, so the check after signing out can
        // tell that the frame is gone without touching a dangling pointer.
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

    // The account's language arrives right after sign-in, over a workspace already shown in the
    // device's language: the top bar's links and tool tips and the page's title follow it.
    void accountLanguageAfterSignInReachesTheShownTexts()
    {
        ShellRig rig;
        FakeHttpServer server;
        QVERIFY(server.listen());
        AccountServer account;
        FakeResponse spanish = AccountServer::ok(R"({"preferredLanguage":"es"})");
        // Holds the answer back for 1.5 seconds so that the workspace is first seen in English.
        // Without the delay the language could change before the first set of checks.
        spanish.headDelayMs = 1500;
        account.overrides.insert("/api/me/preferences", spanish);
        server.setDefaultHandler([&account](const RecordedRequest &request) { return account.answer(request); });
        ZidurezControllerOptions options;
        options.clock = &rig.clock;
        options.workspaceOrigin = server.url();
        // The same preferences that this window's context uses, so a language received from the
        // account reaches the localization behind the shown texts.
        options.accountLanguagePrefs = rig.context->localePrefs();
        // Passes the request and the isCurrent check on to the real sync, so the preferences are
        // fetched from the fake server.
        options.services.makeAccountLanguage = [](AppLocalePrefs &prefs, AccountLanguageSync::Request request,
                                                  std::function<bool()> isCurrent) {
            return makeAccountLanguageSync(prefs, std::move(request), std::move(isCurrent));
        };
        ZidurezController controller(std::make_shared<HttpZidurezRepository>(server.url().toString(),
                                                                             std::make_shared<MemorySecureSecretStore>(),
                                                                             false, nullptr, &rig.clock),
                                     options);
        ZidurezApp app(rig.context.get(), &controller, false, nullptr);
        app.resize(1200, 800);
        app.show();
        const auto spinUntil = [&rig](const std::function<bool()> &done) {
            QDeadlineTimer deadline(15000);
            while (!done() && !deadline.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
                rig.settle();
            }
            return done();
        };
        // Started without waiting, because the login needs the event loop and the loop is turned
        // by spinUntil on the next line.
        detach(controller.login(QStringLiteral("u1@example.com"), QStringLiteral("pw")));
        QVERIFY(spinUntil([&] { return app.findChild<WorkspaceFrame *>() && controller.phase() == ZidurezPhase::ready; }));
        // Confirms that the starting point is English; otherwise the later change would prove
        // nothing.
        QVERIFY(!rig.context->localization().isSpanish());
        auto *frame = app.findChild<WorkspaceFrame *>();
        // Chosen before the language arrives, so the checks at the end can tell that the user is
        // still on the same view.
        frame->setCurrentView(WorkspaceView::calendar);
        rig.settle();
        // These three helpers look their widget up on each call, so they stay valid if a language
        // change replaces it. A missing link gives an empty text and fails the comparison.
        const auto calendarLink = [&]() -> QString {
            for (TopLink *link : frame->topOverlay()->bar()->links())
                if (link->view() == WorkspaceView::calendar) return link->label();
            return {};
        };
        const auto syncTip = [&] { return frame->topOverlay()->bar()->syncButton()->toolTip(); };
        const auto pageTitle = [&] { return frame->page()->findChild<MvTextLabel *>(QStringLiteral("view-page-title"))->text(); };
        QCOMPARE(calendarLink(), QStringLiteral("Calendar"));
        QCOMPARE(syncTip(), QStringLiteral("Sync data"));
        QCOMPARE(pageTitle(), QStringLiteral("Calendar"));

        // Waits for the title as well as the language, because the page may follow the
        // localization a little later.
        QVERIFY(spinUntil([&] { return rig.context->localization().isSpanish() && pageTitle() != QLatin1String("Calendar"); }));
        QCOMPARE(frame->currentView(), WorkspaceView::calendar);
        QCOMPARE(pageTitle(), navLabel(WorkspaceView::calendar));
        QCOMPARE(calendarLink(), navLabel(WorkspaceView::calendar));
        // Translate returns the source text when it finds no translation, so this comparison could
        // pass in English. The next line excludes that.
        QCOMPARE(syncTip(), QCoreApplication::translate("TopBar", "Sync data"));
        QVERIFY(syncTip() != QLatin1String("Sync data"));
        // Disposed of while the server, the account and the rig it depends on still exist.
        controller.dispose();
    }

    // A refused sign-in brings the card back with the address as typed and the reason under it; the
    // next attempt needs only the password. A sign-out after a session starts from an empty card.
    void refusedSignInKeepsTheTypedAddress()
    {
        ServerWindow w;
        // Stays in force for each login until it is removed further down.
        w.account.overrides.insert("/api/auth/login",
                                   FakeResponse::json(401, R"({"error":"Invalid email or password"})"));
        WindowPointer pointer(w.rig, *w.app);
        // Looked up by name for each use, since the card comes back after the refusal and an
        // earlier pointer may no longer be the field on show.
        const auto field = [&](const char *name) { return w.find<MvTextField>(QString::fromLatin1(name)); };
        pointer.click(pointer.centre(field("login-email")));
        // The leading space and the capital letter are deliberate: they would disappear if the
        // card put back a trimmed or lower-cased address.
        pointer.type(QStringLiteral(" Ana@example.com"));
        pointer.key(Qt::Key_Tab);
        pointer.type(QStringLiteral("wrong-pass"));
        pointer.key(Qt::Key_Return);
        // The signedOut phase already holds before the attempt starts, so the error text is what
        // marks its end.
        QVERIFY(w.spinUntil([&] {
            auto *error = w.find<MvTextLabel>(QStringLiteral("login-error"));
            return w.controller->phase() == ZidurezPhase::signedOut && error
                   && error->text() == QCoreApplication::translate("LoginScreen", "Incorrect email or password.");
        }));
        QVERIFY(field("login-email"));
        QCOMPARE(field("login-email")->text(), QStringLiteral(" Ana@example.com"));
        // The address returns, the password does not.
        QCOMPARE(field("login-password")->text(), QString());

        // From here on the account's own answer applies and the same address can sign in.
        w.account.overrides.remove("/api/auth/login");
        pointer.click(pointer.centre(field("login-password")->lineEdit()));
        pointer.type(QStringLiteral("demo-pass-1"));
        pointer.key(Qt::Key_Return);
        QVERIFY(w.spinUntil([&] { return w.app->findChild<WorkspaceFrame *>() && w.controller->phase() == ZidurezPhase::ready; }));
        // Waited to its end: the sign-out's request must not outlive the window's clock.
        QCoro::Task<> signOut = w.controller->logout();
        // The field shows that the card is back, the task that the request has ended. Waiting for
        // the card alone could leave the request running.
        QVERIFY(w.spinUntil([&] { return signOut.isReady() && field("login-email") != nullptr; }));
        QCOMPARE(field("login-email")->text(), QString());
    }

    // Invitations waiting when the user signs in are there at once, without a refresh, and their
    // cards name the kind of item in the interface's language from the first build.
    void invitationsPendingAtSignInShowAtOnce()
    {
        ServerWindow w;
        // In place before signing in, so the first load already brings the invitations and no
        // refresh is needed.
        w.account.overrides.insert("/api/shares", AccountServer::ok(kSharesWithInvitations));
        QVERIFY(w.signIn());
        QVERIFY(w.spinUntil([&] {
            auto *badge = w.find<QLabel>(QStringLiteral("canvas-invitations-badge"));
            // Three shares are received but one of them is active. The badge counts the two
            // pending ones.
            return badge && badge->text() == u"2";
        }));
        WindowPointer pointer(w.rig, *w.app);
        pointer.click(pointer.centre(w.find(QStringLiteral("canvas-invitations-button"))));
        // Gives the opened list time to appear before its cards are read.
        w.rig.advance(std::chrono::milliseconds(400));
        // A missing card or label gives an empty text, so the comparison fails with a readable
        // message instead of on a null pointer.
        const auto line = [&](const QString &id) {
            QWidget *card = w.find(QStringLiteral("invitation-") + id);
            auto *label = card ? card->findChild<QLabel *>(QStringLiteral("invitation-line")) : nullptr;
            return label ? label->text() : QString();
        };
        // Composed from the type, the owner and the role: group and editor give "Grupo" and
        // "Editor", document and viewer give "Documento" and "Lector".
        QCOMPARE(line(QStringLiteral("shr_0102")), QStringLiteral("Grupo de Ben Ortiz · Editor"));
        QCOMPARE(line(QStringLiteral("shr_0101")), QStringLiteral("Documento de Ben Ortiz · Lector"));
    }

    // A group whose creation the server could not confirm stays on the canvas under its temporary
    // id: its card shows the whole reason, and nobody asks the server for the notes of an id it
    // has never seen.
    void unconfirmedGroupCardAsksNothingAndSaysWhy()
    {
        ServerWindow w;
        // As the server answers: an empty thread for a group it has, 404 for an id it never gave.
        w.server.setDefaultHandler([&w](const RecordedRequest &request) {
            // Replaces the handler from the constructor. Requests other than those for notes still
            // go to the account, overrides included.
            if (request.path() != "/api/notes") return w.account.answer(request);
            if (request.query().contains("resourceId=tmp_"))
                return FakeResponse::json(404, R"({"success":false,"error":"The group doesn't exist or you can't see it.","code":"not_found"})");
            return AccountServer::ok("[]");
        });
        // Gives the group g1 full rights, among them managing it, before the create control on its
        // card is waited for.
        w.account.overrides.insert(
            "/api/client-capabilities",
            AccountServer::ok(R"({"tasks":[],"documents":[],"groups":[{"id":"g1","canRead":true,"canEdit":true,"canDelete":true,"canComment":true,"canReadNotes":true,"canChangeState":true,"role":"owner","canCreateTask":true,"canManage":true,"canConfigure":true,"canAssign":true,"canDelegateLifecycle":true}],"sprints":[],)"
                              R"("entityMutationVersion":1,"entityStateMutationVersion":1,"focusTimeRegistrationVersion":1,"workflowMutationVersion":1,"notesMutationVersion":1,"notesEditVersion":1,"notesRichVersion":1})"));
        QVERIFY(w.signIn());
        QVERIFY(w.spinUntil([&] { return w.find(QStringLiteral("canvas-create-relative-g1")) != nullptr; }));
        // Cuts the connection instead of answering, so the client cannot know whether the group
        // was created. Queued after signing in, right before the menu is used.
        w.server.enqueueFor("POST", "/api/groups", FakeResponse::dropConnection());
        WindowPointer pointer(w.rig, *w.app);
        pointer.click(pointer.centre(w.find(QStringLiteral("canvas-create-relative-g1"))->findChild<QWidget *>(
            QStringLiteral("canvas-create-relative-anchor"))));
        w.rig.advance(std::chrono::milliseconds(400));
        MvMenuRow *below = nullptr;
        // Chosen by its value, which does not depend on the language, and by being visible, since
        // rows of other menus may exist.
        for (MvMenuRow *row : w.app->findChildren<MvMenuRow *>())
            if (row->isVisible() && row->item().value == QStringLiteral("below")) below = row;
        QVERIFY(below);
        pointer.click(pointer.centre(below));
        // The temporary id begins with "tmp_", which tells the notice of the unconfirmed group
        // from any other.
        const auto shownNotice = [&]() -> CreateFailureNotice * {
            for (CreateFailureNotice *n : w.app->findChildren<CreateFailureNotice *>())
                if (n->isVisibleTo(w.app.get()) && n->id().startsWith(QLatin1String("tmp_"))) return n;
            return nullptr;
        };
        QVERIFY(w.spinUntil([&] { return shownNotice() != nullptr; }));
        // Leaves time for a request that should not come. Counting as soon as the notice appears
        // could miss one sent a moment later.
        w.rig.advance(std::chrono::seconds(2));
        // Fetched again, because the card may have been rebuilt during those two seconds.
        CreateFailureNotice *notice = shownNotice();
        QVERIFY(notice);
        auto *reason = notice->findChild<MvTextLabel *>();
        QVERIFY(reason);
        // More than 60 characters means a full explanation rather than a short label, and the next
        // check makes sure that none of it is cut off.
        QVERIFY2(reason->text().size() > 60, qPrintable(reason->text()));
        QVERIFY2(!reason->isCut(), qPrintable(reason->shownLines().join(u'|')));
        QCOMPARE(w.requestsStartingWith("/api/notes?resourceType=group&resourceId=tmp_"), 0);
        // Keeps the zero above honest: the same prefix with g1 does find requests, so the count is
        // not zero merely because the target is written differently.
        QVERIFY(w.requestsStartingWith("/api/notes?resourceType=group&resourceId=g1") > 0);
    }

    void twoSyncNoticesMakeOneToast()
    {
        ShellRig rig;
        // Built directly instead of through the rig's demo, since the test needs the queue and
        // _notify that NoticeController opens.
        NoticeController controller(std::make_shared<FixtureZidurezRepository>(&rig.clock),
                                    ZidurezControllerOptions{.clock = &rig.clock});
        ZidurezApp app(rig.context.get(), &controller, true, nullptr);
        app.resize(1000, 700);
        app.show();
        auto login = controller.login(QString(), QString());
        rig.run(std::move(login));
        rig.settle();
        QCOMPARE(app.root()->page(), RootPage::workspace);
        // Both are queued before the single notification, so they are taken together and joined
        // with a line break in the order they came.
        controller.queueNotice(QStringLiteral("First"));
        controller.queueNotice(QStringLiteral("Second"));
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
        // Set before the application is built, which has to pick it up without any notification.
        controller.setTheme(QStringLiteral("light-warm"));
        ZidurezApp app(rig.context.get(), &controller, true, nullptr);
        rig.settle();
        QCOMPARE(app.themeId(), QStringLiteral("light-warm"));
        QCOMPARE(rig.context->environment().palette().id, QStringLiteral("light-warm"));
        controller.setTheme(QStringLiteral("dark-github"));
        controller._notify();
        // Waits in real time, since the palette need not have its new id at the moment of the
        // notification.
        QTest::qWait(260);
        rig.settle();
        QCOMPARE(rig.context->environment().palette().id, QStringLiteral("dark-github"));
        controller.setTheme(QStringLiteral("light-warm"));
        controller._notify();
        // Three changes but two different themes: going back to light-warm finds the entry made at
        // the start.
        QCOMPARE(rig.context->themes().size(), 2);
    }

    void themeTable()
    {
        // An unknown name and no name at all both end in the dark theme, so callers need not check
        // what is stored.
        QCOMPARE(zidurezTheme(QStringLiteral("no-such-palette")), zidurezTheme(QStringLiteral("dark")));
        QCOMPARE(zidurezTheme(std::nullopt), zidurezTheme(QStringLiteral("dark")));
        const ZidurezTheme warm = zidurezTheme(QStringLiteral("light-warm"));
        // The value is read as alpha, red, green, blue: the leading FF means opaque, followed by
        // red 3A, green 2B and blue 1A.
        QCOMPARE(warm.filledButton, QColor::fromRgba(0xFF3A2B1A));
        QCOMPARE(warm.filledButtonText, QColor::fromRgba(0xFFFAFAF7));
        const ZidurezTheme github = zidurezTheme(QStringLiteral("dark-github"));
        QCOMPARE(github.filledButton, QColor::fromRgba(0xFFE6EDF3));
        QCOMPARE(github.filledButtonText, QColor::fromRgba(0xFF0D1117));
        // One seed family for every palette; brightness and surface follow the palette.
        QCOMPARE(zidurezTheme(QStringLiteral("light")).primary, zidurezTheme(QStringLiteral("light-cool")).primary);
        QCOMPARE(zidurezTheme(QStringLiteral("dark")).primary, github.primary);
        QCOMPARE(github.surface, zidurezPaletteOrDark(QStringLiteral("dark-github")).surface);
        // Hover and splash are fully transparent, so neither tints a control.
        QCOMPARE(warm.hover, QColor(Qt::transparent));
        QCOMPARE(warm.splash, QColor(Qt::transparent));
    }

    void sharedViewsFallBackToTheLoadText()
    {
        // Without a message both views show the same general text. The expected string has a
        // typographic apostrophe, and a straight one would not match.
        ErrorView error(std::nullopt, [] {});
        QCOMPARE(error.shownMessage(), QStringLiteral("We couldn’t load the data."));
        StaleNotice stale(std::nullopt, [] {});
        QCOMPARE(stale.shownMessage(), QStringLiteral("We couldn’t load the data."));
        // Counts the calls of the retry callback, so a click that fired twice would fail as well
        // as one that did nothing.
        int retried = 0;
        ErrorView given(QStringLiteral("Server down"), [&] { ++retried; });
        QCOMPARE(given.shownMessage(), QStringLiteral("Server down"));
        // Shown so that the button is laid out and visible when it is clicked.
        given.show();
        QTest::mouseClick(given.findChild<QWidget *>(QStringLiteral("error-view-retry")), Qt::LeftButton);
        QCOMPARE(retried, 1);
    }
};

// Creates the application object before the tests build their windows. The moc output is included
// below because the test class is declared here and not in a header.
QTEST_MAIN(TestAppRoot)
#include "tst_app_root.moc"
