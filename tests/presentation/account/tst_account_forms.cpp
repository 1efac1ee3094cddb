// The account forms of the sign-in screen over the fake server (registration, password reset), the
// social sign-in block, the legal links and notice, and the update notices over a scripted source.

#include "../account_rig.h"
#include "../shell_rig.h"

#include "app/core/detach.h"
#include "app/core/prefs_file.h"
#include "app/data/fixture_repository.h"
#include "app/presentation/account/account_registration.h"
#include "app/presentation/account/account_settings.h"
#include "app/presentation/account/app_update_view.h"
#include "app/presentation/account/apple_sign_in_button.h"
#include "app/presentation/account/password_reset.h"
#include "app/presentation/account/social_sign_in.h"
#include "app/presentation/zidurez_app/login_screen.h"
#include "app/state/account/app_update_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toast.h"
#include "support/gallery_output.h"
#include "support/shadow_check.h"
#include "support/theme_check.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// A signed-out server controller in the account window.
struct FormsRig : AccountWindowRig {
    FormsRig() : AccountWindowRig(QSize(800, 900)) {}
    // Needs at least one request to have reached the server, so call it after waiting for the form
    // to finish.
    Json lastBody() { return parseJson(rig.server.requests().last().body); }
};

// A label that isn't there reads as empty text, so a comparison with the expected sentence fails
// with a message instead of dereferencing null.
QString formText(QWidget *root, const QString &name) {
    auto *label = root->findChild<MvTextLabel *>(name);
    return label ? label->text() : QString();
}

// An update source that answers what the test says.
class NoticeSource : public AppUpdateSource {
public:
    // Read when a fetch runs, so a test can change it between two checks of the same controller.
    // Empty means the source has no update to report; the version passed to fetch() plays no part.
    std::optional<AppUpdateInfo> answer;
    QCoro::Task<std::optional<AppUpdateInfo>> fetch(AppVersion) override { co_return answer; }
};

// Takes its argument by value because a coroutine keeps its own copy of such a parameter. The
// lambdas in NoticeRig merely call these two functions, so no running task depends on a lambda's
// captures.
QCoro::Task<std::optional<AppVersion>> noticeVersion(std::optional<AppVersion> version) { co_return version; }
QCoro::Task<bool> noticeOpened(bool value) { co_return value; }

// latest must be a version that parses, since the result is dereferenced. An empty minimum or link
// leaves that field unset, which is how tests describe an optional update or one without a
// download.
AppUpdateInfo noticeInfo(const QString &latest, const QString &minimum = {}, const QString &link = {},
                         const QString &notes = {}) {
    AppUpdateInfo info;
    info.latest = *AppVersion::tryParse(latest);
    if (!minimum.isEmpty()) info.minimumSupported = AppVersion::tryParse(minimum);
    if (!link.isEmpty()) info.link = QUrl(link);
    info.releaseNotes = notes;
    return info;
}

// An update controller and its host over a ShellRig. The order of the members matters on
// destruction, which runs backwards: the window goes first, then the controller the host was
// given, and last the shell whose clock the controller uses.
struct NoticeRig {
    ShellRig shell;
    std::shared_ptr<NoticeSource> source = std::make_shared<NoticeSource>();
    QString folder;
    std::unique_ptr<AppUpdateController> controller;
    std::unique_ptr<QWidget> window;
    QWidget *content = nullptr;
    AppUpdateHost *host = nullptr;
    int clicks = 0;

    explicit NoticeRig(QString prefs, QString running = QStringLiteral("1.3.9+50"),
                       QStringList languages = {QStringLiteral("en")})
        : shell(std::move(languages)), folder(std::move(prefs)) {
        AppUpdateController::Parts parts;
        // The single source, so its answer alone decides what a check finds.
        parts.sources = {source};
        // "Later" choices are stored in the given folder. Two rigs built one after the other on
        // the same folder therefore behave like two runs of the application.
        parts.snoozes = std::make_shared<FileSnoozeStore>(std::make_shared<AppPrefsFolder>(folder));
        parts.installedVersion = [running] { return noticeVersion(AppVersion::tryParse(running)); };
        // Reports success without opening anything, so no test starts a browser through the
        // controller.
        parts.openUrl = [](QUrl) { return noticeOpened(true); };
        // The controller reads the shell's clock, so time passes for it only as far as a test
        // moves that clock.
        parts.clock = &shell.clock;
        controller = std::make_unique<AppUpdateController>(std::move(parts));
        window = std::make_unique<QWidget>();
        shell.context->environment().install(window.get());
        auto *button = new MvButton(QStringLiteral("Content"));
        button->setObjectName(QStringLiteral("content-button"));
        // Counts presses that get through to the content; requiredUpdateBlocks() expects none.
        button->setOnPressed([this] { ++clicks; });
        content = button;
        host = new AppUpdateHost(content, controller.get(), window.get());
        host->setGeometry(0, 0, 900, 700);
        window->resize(900, 700);
        window->show();
    }
    // Runs the check to its end and then moves 400 ms on, so that the host has put up or changed
    // its notice before the test looks at it.
    void check() { shell.run(controller->check()); shell.advance(std::chrono::milliseconds(400)); }
};

} // namespace

// Tests build their own rigs, so server, clock and session start fresh in each. The clipboard is
// the state they share, as it belongs to the whole process.
class TestAccountForms : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and every data row. Without it, an address copied earlier could make
    // the clipboard check in legalNoticeAndLinks() pass.
    void init() { QGuiApplication::clipboard()->clear(); }

    // ---- registration ----------------------------------------------------------------------------

    void validation_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        // An empty problem means the input is accepted, because validation() turns a missing
        // problem into an empty string.
        QTest::addColumn<QString>("problem");
        const QString ok = QStringLiteral("a@b.c");
        QTest::newRow("spaces only") << "   " << ok << "secret" << "Enter your name.";
        // 102 characters as typed, 100 once the outer blanks are gone: the limit applies to the
        // trimmed name. The next row is one over it.
        QTest::newRow("100 after trimming") << (" " + QString(100, u'n') + " ") << ok << "secret" << "";
        QTest::newRow("101") << QString(101, u'n') << ok << "secret" << "Your name can be up to 100 characters.";
        // The shortest form an address may take, one character in each part, with outer blanks
        // that are ignored.
        QTest::newRow("one char each part") << "Ana" << " a@b.c " << "secret" << "";
        QTest::newRow("no dot after @") << "Ana" << "a@bc" << "secret" << "Enter a valid email address.";
        QTest::newRow("blank inside") << "Ana" << "a b@c.d" << "secret" << "Enter a valid email address.";
        // The no-break space U+00A0 is a different character from the plain blank and has to be
        // refused as well.
        QTest::newRow("no-break blank inside") << "Ana" << QStringLiteral("a\u00A0b@c.d") << "secret"
                                               << "Enter a valid email address.";
        QTest::newRow("nothing before @") << "Ana" << "@c.d" << "secret" << "Enter a valid email address.";
        // Passwords aren't trimmed: six blanks count as six characters and reach the minimum,
        // while five visible characters don't.
        QTest::newRow("six blanks") << "Ana" << ok << "      " << "";
        QTest::newRow("five characters") << "Ana" << ok << "12345" << "Your password must be at least 6 characters.";
    }
    void validation() {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, problem);
        QCOMPARE(validateRegistration(name, email, password).value_or(QString()), problem);
    }

    void registrationOverTheServer() {
        FormsRig f;
        // Stands for "not called yet". An empty string wouldn't do, since the callback could also
        // be handed an empty address.
        QString backWith = QStringLiteral("(none)");
        auto *form = new RegistrationForm(f.rig.controller.get(), [&backWith](QString e) { backWith = e; },
                                          QStringLiteral("Ana@Example.com"), f.window.get());
        form->setGeometry(0, 0, 400, 800);
        form->show();
        f.settle(100);
        auto field = [&](const char *key) { return form->findChild<MvTextField *>(QString::fromLatin1(key)); };
        // The address handed in is shown as it was typed, capitals included.
        QCOMPARE(field("registration-email")->text(), QStringLiteral("Ana@Example.com"));
        // A local problem sends nothing.
        field("registration-password")->setText(QStringLiteral("123"));
        form->submit();
        // The name is empty and the password too short, but the form reports one problem at a time
        // and the name comes first.
        QCOMPARE(form->error().value_or(QString()), QStringLiteral("Enter your name."));
        QCOMPARE(f.rig.server.requestCount(), 0);

        field("registration-name")->setText(QStringLiteral("  Ana  "));
        field("registration-email")->setText(QStringLiteral("  Ana@Example.COM "));
        field("registration-password")->setText(QStringLiteral(" secret "));
        // Queued before submit(), so the answer is ready whenever the request arrives.
        f.rig.server.enqueueFor("POST", "/api/auth/register",
                                FakeResponse::json(400, R"({"error":"Email already registered"})"));
        form->submit();
        // The flag must be up as soon as submit() returns. If it went up later, the wait below
        // could end before the request had even begun.
        QVERIFY(form->submitting());
        QVERIFY(ControllerRig::waitUntil([form] { return !form->submitting(); }));
        // The form recognises the server's refusal and shows its own sentence in place of "Email
        // already registered".
        QCOMPARE(form->error().value_or(QString()),
                 QStringLiteral("An account with this email already exists. Sign in or recover your password on the web."));
        // After a refusal the password stays, so the user can correct the address and submit
        // again.
        QCOMPARE(field("registration-password")->text(), QStringLiteral(" secret "));
        Json body = f.lastBody();
        // The address is sent trimmed and in lower case, the name only trimmed, and the password
        // untouched: its outer blanks belong to it.
        QCOMPARE(QString::fromStdString(body["email"].get<std::string>()), QStringLiteral("ana@example.com"));
        QCOMPARE(QString::fromStdString(body["name"].get<std::string>()), QStringLiteral("Ana"));
        QCOMPARE(QString::fromStdString(body["password"].get<std::string>()), QStringLiteral(" secret "));

        f.rig.server.enqueueFor("POST", "/api/auth/register",
                                AccountServer::ok(R"({"verificationEmailSent":true,"message":"Created"})"));
        form->submit();
        QVERIFY(ControllerRig::waitUntil([form] { return form->result().has_value(); }));
        f.settle(100);
        // Once the account exists the password is wiped from its field, unlike after the refusal
        // above.
        QVERIFY(field("registration-password")->text().isEmpty());
        // Shows the address as typed, without its outer blanks but with its capitals, although the
        // server received it in lower case.
        QCOMPARE(formText(form, QStringLiteral("registration-result-text")),
                 QStringLiteral("We sent a link to Ana@Example.COM. Open it to verify your account, then sign in. Check "
                                "your spam folder too."));

        // Resend: the server's message as the notice; a 429 as the error, the view kept.
        f.rig.server.enqueueFor("POST", "/api/auth/resend-verification", AccountServer::ok(R"({"message":"Sent again."})"));
        form->resend();
        // As with submitting(), the flag is up on return, which makes the wait below meaningful.
        QVERIFY(form->resending());
        QVERIFY(ControllerRig::waitUntil([form] { return !form->resending(); }));
        QCOMPARE(form->notice().value_or(QString()), QStringLiteral("Sent again."));
        // Resending uses the same normalised address as the registration did.
        QCOMPARE(QString::fromStdString(f.lastBody()["email"].get<std::string>()), QStringLiteral("ana@example.com"));
        f.rig.server.enqueueFor("POST", "/api/auth/resend-verification", FakeResponse::json(429, R"({"error":"Slow down"})"));
        form->resend();
        QVERIFY(ControllerRig::waitUntil([form] { return !form->resending(); }));
        QCOMPARE(form->error().value_or(QString()), QStringLiteral("Slow down"));
        // A new error replaces the earlier notice, so "Sent again." doesn't stay beside "Slow
        // down".
        QVERIFY(!form->notice().has_value());

        form->findChild<MvButton *>(QStringLiteral("registration-go-sign-in"))->activate();
        // The way back hands over the address as typed, not the lower-case one, for the sign-in
        // field to show.
        QCOMPARE(backWith, QStringLiteral("Ana@Example.COM"));
    }

    void registrationWithoutVerificationMail() {
        FormsRig f;
        // No callback and no address: the form has to work without either.
        auto *form = new RegistrationForm(f.rig.controller.get(), {}, QString(), f.window.get());
        form->findChild<MvTextField *>(QStringLiteral("registration-name"))->setText(QStringLiteral("Ana"));
        form->findChild<MvTextField *>(QStringLiteral("registration-email"))->setText(QStringLiteral("ana@x.io"));
        form->findChild<MvTextField *>(QStringLiteral("registration-password"))->setText(QStringLiteral("secret"));
        f.rig.server.enqueueFor("POST", "/api/auth/register", AccountServer::ok(R"({"verificationEmailSent":false})"));
        form->submit();
        QVERIFY(ControllerRig::waitUntil([form] { return form->result().has_value(); }));
        // The answer says that no mail went out and brings no message, so the text must not claim
        // that a link was sent.
        QCOMPARE(formText(form, QStringLiteral("registration-result-text")),
                 QStringLiteral("Account created. Check your email to verify it."));
        // isVisibleTo() tells whether the button would show if the form did. The form is never
        // shown in this test, so isVisible() would be false regardless. Resending is offered
        // although the first mail wasn't sent.
        QVERIFY(form->findChild<MvButton *>(QStringLiteral("registration-resend"))->isVisibleTo(form));
    }

    void signInScreenPlacesTheAccountParts() {
        FormsRig f;
        auto *screen = new LoginScreen(f.rig.controller.get(), false, f.window.get());
        screen->setGeometry(0, 0, 800, 900);
        screen->show();
        f.settle(100);
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("login-forgot-password")));
        QVERIFY(screen->findChild<LegalNotice *>());
        screen->findChild<MvTextField *>(QStringLiteral("login-email"))->setText(QStringLiteral(" Ana@x.io "));
        screen->findChild<MvButton *>(QStringLiteral("login-create-account"))->activate();
        QVERIFY(screen->registering());
        QVERIFY(screen->registration());
        // The address typed for signing in carries over to the registration form, trimmed, with
        // its capitals kept.
        QCOMPARE(screen->registration()->findChild<MvTextField *>(QStringLiteral("registration-email"))->text(),
                 QStringLiteral("Ana@x.io"));
        // Changed here so that the check below can tell an address brought back from the form from
        // the one the sign-in field held before.
        screen->registration()->findChild<MvTextField *>(QStringLiteral("registration-email"))->setText(QStringLiteral("b@c.de"));
        screen->registration()->back();
        f.settle(100);
        QVERIFY(!screen->registering());
        QCOMPARE(screen->findChild<MvTextField *>(QStringLiteral("login-email"))->text(), QStringLiteral("b@c.de"));

        // The demo repository outside demo mode offers neither.
        ShellRig shell;
        // Declared before both screens that use it, so they are destroyed first.
        ZidurezController demo(std::make_shared<FixtureZidurezRepository>(&shell.clock),
                               ZidurezControllerOptions{.clock = &shell.clock});
        LoginScreen plain(&demo, false);
        QVERIFY(!plain.findChild<QWidget *>(QStringLiteral("login-forgot-password")));
        QVERIFY(!plain.findChild<QWidget *>(QStringLiteral("login-create-account")));
        LoginScreen demoCard(&demo, true);
        // The demo card signs nobody in to a server, and it leaves out the legal notice that the
        // server screen shows.
        QVERIFY(!demoCard.findChild<LegalNotice *>());
    }

    // ---- password reset --------------------------------------------------------------------------

    void passwordReset() {
        FormsRig f;
        // The task is kept, not awaited: it becomes ready when the dialog closes, so waiting here
        // would never end. The end of the test checks that it did finish.
        auto shown = showForgotPasswordDialog(f.window.get(), f.rig.controller.get(), QStringLiteral("  Ana@Example.COM "));
        f.settle();
        auto *dialog = f.find<ForgotPasswordDialog>(QStringLiteral("forgot-password-dialog"));
        QVERIFY(dialog);
        auto *email = dialog->findChild<MvTextField *>(QStringLiteral("forgot-password-email"));
        QCOMPARE(email->text(), QStringLiteral("Ana@Example.COM"));

        // 429, then no answer at all: own sentences, the request view kept.
        f.rig.server.enqueueFor("POST", "/api/auth/forgot-password", FakeResponse::json(429, R"({"error":"Too many"})"));
        // Return in the field sends the request just as send() does, so this covers the keyboard
        // path.
        QTest::keyClick(email->lineEdit(), Qt::Key_Return);
        QVERIFY(dialog->sending());
        QVERIFY(ControllerRig::waitUntil([dialog] { return !dialog->sending(); }));
        // The dialog uses its own words for a 429, whereas resending from the registration form
        // shows the server's.
        QCOMPARE(dialog->error().value_or(QString()), QStringLiteral("Too many attempts. Wait a few minutes and try again."));
        QCOMPARE(QString::fromStdString(f.lastBody()["email"].get<std::string>()), QStringLiteral("ana@example.com"));
        // A dropped connection may be tried again once; neither try gets an answer.
        f.rig.server.enqueueFor("POST", "/api/auth/forgot-password", FakeResponse::dropConnection());
        f.rig.server.enqueueFor("POST", "/api/auth/forgot-password", FakeResponse::dropConnection());
        dialog->send();
        QVERIFY(ControllerRig::waitUntil([dialog] { return !dialog->sending(); }));
        QCOMPARE(dialog->error().value_or(QString()),
                 QStringLiteral("We couldn’t reach Zidurez. Check your connection and try again."));

        email->setText(QStringLiteral("not an address"));
        // Counted now and compared afterwards, because the number of requests so far depends on
        // whether the dropped connection was tried again.
        const int before = f.rig.server.requestCount();
        dialog->send();
        QCOMPARE(dialog->error().value_or(QString()), QStringLiteral("Enter a valid email address."));
        QCOMPARE(f.rig.server.requestCount(), before);

        email->setText(QStringLiteral("ana@example.com"));
        f.rig.server.enqueueFor("POST", "/api/auth/forgot-password", AccountServer::ok("{}"));
        dialog->send();
        // Success swaps the request view for the confirmation, so the wait looks for the new view
        // instead of watching sending().
        QVERIFY(ControllerRig::waitUntil([&f] { return f.find<QWidget>(QStringLiteral("forgot-password-sent")) != nullptr; }));
        f.settle();
        f.find<MvButton>(QStringLiteral("forgot-password-done"))->activate();
        f.settle();
        // Closing with Done is what completes the task returned when the dialog was opened.
        QVERIFY(shown.isReady());
    }

    // ---- social sign-in and legal ----------------------------------------------------------------

    void socialSignInStates() {
        ShellRig shell;
        ZidurezController &demo = shell.demo();
        // Over the demo repository the block creates no children at all, so neither a button nor a
        // separator takes up room.
        SocialSignIn none(&demo, true);
        QVERIFY(none.findChildren<QWidget *>().isEmpty());
        QVERIFY(!none.findChild<QWidget *>(QStringLiteral("social-sign-in-separator")));

        // Declared before the flow, repository and controller that point to it, so it outlives
        // them.
        FakeClock clock;
        ControllerRig rig;
        // The byte source returns the same bytes on every call, which keeps the sign-in flow free
        // of randomness. The repository needs a flow like this one for the provider buttons to
        // appear.
        auto flow = std::make_shared<ServerOAuth>(rig.server.url(), nullptr, [](qsizetype n) { return QByteArray(n, 'x'); },
                                                  &clock);
        auto repo = std::make_shared<HttpZidurezRepository>(rig.server.url().toString(), rig.secrets, false, flow, &clock);
        TestController controller(repo, ZidurezControllerOptions{.clock = &clock});
        QWidget window;
        shell.context->environment().install(&window);
        auto *block = new SocialSignIn(&controller, true, &window);
        window.show();
        QVERIFY(block->appleButton());
        QVERIFY(block->googleButton());
        QVERIFY(block->appleButton()->y() < block->googleButton()->y());
        QVERIFY(block->appleButton()->isButtonEnabled());
        QVERIFY(!block->cancelButton()->isVisibleTo(block));
        QVERIFY(!block->retryButton()->isVisibleTo(block));

        // The running state is written straight into the session, so no browser or server takes
        // part. The block picks up the change only through _notify(), which has to follow each
        // group of assignments.
        controller.session().serverLoginRunning = true;
        controller.session().serverLoginProvider = QStringLiteral("google");
        controller._notify();
        QCOMPARE(block->googleButton()->label(), QStringLiteral("Opening Google…"));
        // While one provider is running both buttons are disabled, so a second sign-in can't be
        // started beside the first.
        QVERIFY(!block->googleButton()->isButtonEnabled());
        QVERIFY(!block->appleButton()->isButtonEnabled());
        QVERIFY(block->cancelButton()->isVisibleTo(block));

        // After a cancel neither Cancel nor Retry; after a failure Retry until the next start.
        controller.session().serverLoginRunning = false;
        controller.session().serverLoginProvider.reset();
        controller._notify();
        QVERIFY(!block->cancelButton()->isVisibleTo(block));
        QVERIFY(!block->retryButton()->isVisibleTo(block));
        QCOMPARE(block->googleButton()->label(), QStringLiteral("Continue with Google"));
        // Retry depends on the session naming a provider to try again. A cancel leaves that unset,
        // so the same idle state above shows no Retry.
        controller.session().retryLoginProvider = QStringLiteral("google");
        controller.session().errorMessage = QStringLiteral("Couldn't complete sign-in.");
        controller._notify();
        QVERIFY(block->retryButton()->isVisibleTo(block));
        QCOMPARE(formText(block, QStringLiteral("social-sign-in-error")), QStringLiteral("Couldn't complete sign-in."));
        // Apple's own sign-in has a separate flag. It must block the Google button in the same way
        // even though serverLoginRunning is false.
        controller.session().appleLoginRunning = true;
        controller._notify();
        QVERIFY(block->appleButton()->isBusy());
        QCOMPARE(block->appleButton()->label(), QStringLiteral("Opening Apple…"));
        QVERIFY(!block->googleButton()->isButtonEnabled());
        // Disposed by hand while the block, the repository and the clock it works with still
        // exist.
        controller.dispose();
    }

    void legalNoticeAndLinks() {
        // The template marks each link with a letter between two null characters, t for the terms
        // and p for the privacy policy. Splitting gives text, t, text, p, text: five pieces.
        const QList<LegalNotice::Piece> pieces = LegalNotice::split(LegalNotice::localizedTemplate());
        QCOMPARE(pieces.size(), 5);
        QCOMPARE(pieces.at(0).text, QStringLiteral("By continuing you agree to the "));
        QCOMPARE(pieces.at(1).link, QChar(u't'));
        QCOMPARE(pieces.at(2).text, QStringLiteral(" and the "));
        QCOMPARE(pieces.at(3).link, QChar(u'p'));
        QCOMPARE(pieces.at(4).text, QStringLiteral("."));
        // A marker at the very start adds no empty text.
        const QString nul(QChar(0));
        // The input is a p marker followed by " x", which gives the link and the text. A count of
        // 3 would mean that an empty piece had been put before the link.
        QCOMPARE(LegalNotice::split(nul + u'p' + nul + QStringLiteral(" x")).size(), 2);

        ShellRig shell;
        QWidget window;
        shell.context->environment().install(&window);
        window.resize(420, 300);
        auto *notice = new LegalNotice(&window);
        notice->setGeometry(10, 10, 360, 60);
        window.show();
        QCOMPARE(notice->links().size(), 2);
        // The sentence has the links' names in place of the markers, so it reads as the user sees
        // it.
        QCOMPARE(notice->sentence(), QStringLiteral("By continuing you agree to the Terms of Service and the Privacy Policy."));

        // Without a browser the address is copied and announced.
        auto *links = new LegalLinks(&window);
        links->setGeometry(10, 100, 360, 60);
        links->show();
        links->findChild<MvButton *>(QStringLiteral("legal-privacy"))->activate();
        shell.settle();
        const QString privacy = legalPageUrl(QStringLiteral("/privacy")).toString();
        // The expected address comes from the same function the button may use, so comparing the
        // two can't show a wrong page. This checks the path by itself.
        QVERIFY(privacy.endsWith(QStringLiteral("/privacy")));
        QCOMPARE(QGuiApplication::clipboard()->text(), privacy);
        QVERIFY(MvToast::current(&window));
        QCOMPARE(MvToast::current(&window)->message(),
                 QStringLiteral("We couldn’t open the browser. We copied the link: ") + privacy);
    }

    // ---- update notices --------------------------------------------------------------------------

    void updateNoticeWithoutController() {
        ShellRig shell;
        QWidget window;
        auto *content = new QWidget;
        // A null controller is allowed: the host then just carries its content, with no banner and
        // nothing blocked.
        AppUpdateHost host(content, nullptr, &window);
        QCOMPARE(host.content(), content);
        QVERIFY(!host.banner());
        QVERIFY(!host.blockingScreen());
        QVERIFY(!host.blocking());
        QCOMPARE(appUpdateVersionLabel(nullptr), QString());
    }

    void updateLabels_data() {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("available");
        QTest::addColumn<QString>("label");
        // Running and available are both 1.4.0 and differ only in the build, so the label has to
        // include it. In the next row 1.4.0 already differs from 1.3.9, and the build is left out.
        QTest::newRow("same release") << "1.4.0+56" << "1.4.0+57" << "1.4.0+57";
        QTest::newRow("older release") << "1.3.9+50" << "1.4.0+57" << "1.4.0";
    }
    void updateLabels() {
        QFETCH(QString, running);
        QFETCH(QString, available);
        QFETCH(QString, label);
        QTemporaryDir dir;
        NoticeRig n(dir.path(), running);
        n.source->answer = noticeInfo(available, {}, QStringLiteral("https://dl.example/z"));
        n.check();
        QCOMPARE(appUpdateVersionLabel(n.controller.get()), label);
        QVERIFY(n.host->banner());
        // The banner's title uses the same label, so the two can't name the update differently.
        QCOMPARE(formText(n.host->banner(), QStringLiteral("app-update-title")), QStringLiteral("New version %1 available").arg(label));
    }

    void updateBannersShadowFadesOutInsideIt_data() {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << QStringLiteral("light");
        QTest::newRow("dark") << QStringLiteral("dark");
    }
    // The banner paints its card's whole shadow inside its widget, and the card stands 16 above the
    // window's foot, centred, at most 440 wide.
    void updateBannersShadowFadesOutInsideIt() {
        QFETCH(QString, theme);
        QTemporaryDir dir;
        NoticeRig n(dir.path());
        // Set before the check that creates the banner, so the shadow is measured in the theme of
        // this row.
        n.shell.context->environment().setPalette(zidurezPaletteOrDark(theme));
        n.source->answer = noticeInfo(QStringLiteral("1.4.0+57"), {}, QStringLiteral("https://dl.example/z"), "Faster sync.");
        n.check();
        AppUpdateBanner *banner = n.host->banner();
        QVERIFY(banner && banner->isVisible());
        int cardBottom = -1;
        // An empty result means the shadow ends inside the widget. The call also reports the row
        // where the painted card ends, measured from the top of the banner.
        const QString fault = shadowFault(banner, &cardBottom);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // The widget is larger than the card by the room for its shadow; taking that off gives the
        // card in the host's coordinates.
        const QRect card = banner->geometry().marginsRemoved(AppUpdateBanner::shadowRoom());
        // The card as painted must end where the geometry says it does, or the distances below
        // would be measured from the wrong edge.
        QCOMPARE(banner->y() + cardBottom, card.bottom());
        // QRect::bottom() is the last row inside the rectangle, hence the 1. In a host 700 high
        // the card's last row is 683, and 700 - 1 - 683 = 16.
        QCOMPARE(n.host->height() - 1 - card.bottom(), 16);
        // The window is 900 wide, so the card reaches its greatest width.
        QCOMPARE(card.width(), 440);
        // One pixel is allowed for rounding: a card 440 wide starting at 230 has its integer
        // centre at 449, while half of 900 is 450.
        QVERIFY(std::abs(card.center().x() - n.host->width() / 2) <= 1);
    }

    void laterHidesThatVersionAcrossARestart() {
        // Outlives both rigs below, which is how the second finds what the first has saved.
        QTemporaryDir dir;
        {
            NoticeRig n(dir.path());
            n.source->answer = noticeInfo(QStringLiteral("1.4.0+57"), {}, QStringLiteral("https://dl.example/z"), "Faster sync.");
            n.check();
            QVERIFY(n.host->banner());
            QVERIFY(n.host->banner()->findChild<MvButton *>(QStringLiteral("app-update-update")));
            n.host->banner()->findChild<MvButton *>(QStringLiteral("app-update-later"))->activate();
            // Time for the banner to leave; the host drops it only after that.
            n.shell.advance(std::chrono::milliseconds(500));
            QVERIFY(!n.host->banner());
            QVERIFY(QFile::exists(dir.filePath(QStringLiteral("app_update.json"))));
        }
        {
            // The second run: a new controller that knows about the earlier choice only from the
            // file. The same version has to stay hidden.
            NoticeRig n(dir.path());
            n.source->answer = noticeInfo(QStringLiteral("1.4.0+57"));
            n.check();
            QVERIFY(!n.host->banner());
            // A higher version, for which nobody has chosen "later", brings the banner back.
            n.source->answer = noticeInfo(QStringLiteral("1.4.1+58"));
            n.shell.clock.advance(std::chrono::hours(13));
            n.check();
            QVERIFY(n.host->banner());
            // Neither the host's updater nor a link: ask an administrator.
            QVERIFY(!n.host->banner()->findChild<MvButton *>(QStringLiteral("app-update-update")));
            QCOMPARE(formText(n.host->banner(), QStringLiteral("app-update-ask-admin")),
                     QStringLiteral("Ask your administrator for the update."));
        }
    }

    void requiredUpdateBlocks() {
        QTemporaryDir dir;
        NoticeRig n(dir.path());
        // The lowest supported version, 1.4.0, is above the running 1.3.9, which turns the update
        // from an offer into a requirement.
        n.source->answer = noticeInfo(QStringLiteral("1.4.0+57"), QStringLiteral("1.4.0"));
        n.check();
        QVERIFY(n.host->blocking());
        QVERIFY(n.host->blockingScreen());
        // The blocking screen takes the banner's place; the two aren't shown together.
        QVERIFY(!n.host->banner());
        // Both versions appear without their build numbers, as they already differ in the release.
        QCOMPARE(formText(n.host->blockingScreen(), QStringLiteral("app-update-blocking-text")),
                 QStringLiteral("This version (1.3.9) is no longer supported. Install version 1.4.0 to keep using the app; "
                                "your data is kept."));
        // The answer has no release notes, so no empty box may be left for them.
        QVERIFY(!n.host->blockingScreen()->findChild<QWidget *>(QStringLiteral("app-update-notes-box")));
        QCOMPARE(formText(n.host->blockingScreen(), QStringLiteral("app-update-ask-admin")),
                 QStringLiteral("Ask your administrator for the update."));
        // Neither a click nor a key reaches the content beneath.
        QTest::mouseClick(n.content, Qt::LeftButton);
        // Focus is requested directly and the key is sent to the button itself, so the host has to
        // hold back both and not merely cover the content.
        n.content->setFocus();
        QTest::keyClick(n.content, Qt::Key_Space);
        QCOMPARE(n.clicks, 0);
        QVERIFY(!n.content->hasFocus());
        // Asked with nothing but the widget, so other code can learn that it is blocked without
        // knowing its host.
        QVERIFY(AppUpdateHost::blocks(n.content));
    }

    // ---- gallery ---------------------------------------------------------------------------------

    void gallery_data() { addGalleryRows(); }
    void gallery() {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        // Part of each picture's name, such as "dark-en", so the rows don't overwrite each other.
        const QString suffix = QStringLiteral("%1-%2").arg(theme, language);
        {
            // The inner scope ends this shell, with its window and controller, before NoticeRig
            // below sets up a shell of its own.
            ShellRig shell({language});
            shell.context->environment().setPalette(zidurezPaletteOrDark(theme));
            ControllerRig rig;
            auto flow = std::make_shared<ServerOAuth>(rig.server.url(), nullptr,
                                                      [](qsizetype n) { return QByteArray(n, 'x'); }, &rig.clock);
            auto repo = std::make_shared<HttpZidurezRepository>(rig.server.url().toString(), rig.secrets, false, flow,
                                                                &rig.clock);
            TestController controller(repo, ZidurezControllerOptions{.clock = &rig.clock});
            QWidget window;
            shell.context->environment().install(&window);
            window.resize(900, 1000);
            auto *screen = new LoginScreen(&controller, false, &window);
            screen->setGeometry(0, 0, 900, 1000);
            window.show();
            // Lets the screen settle before the picture is taken; the same is done after each
            // change of view.
            shell.advance(std::chrono::milliseconds(300));
            saveToGallery(&window, QStringLiteral("sign-in-server-") + suffix);
            // Done for the dark rows only, as the check switches themes itself, and once per
            // language is enough. The lambda lets it move the shell's clock.
            if (theme == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(&window, shell.context->environment(), [&](int ms) { shell.advance(std::chrono::milliseconds(ms)); }, QStringLiteral("sign-in-server-") + suffix);
            screen->setRegistering(true);
            shell.advance(std::chrono::milliseconds(300));
            saveToGallery(&window, QStringLiteral("registration-") + suffix);
            if (theme == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(&window, shell.context->environment(), [&](int ms) { shell.advance(std::chrono::milliseconds(ms)); }, QStringLiteral("registration-") + suffix);
            screen->setRegistering(false);
            // Nobody closes this dialog, so its task would never be ready to wait for; it is
            // detached and the dialog stays open for the picture.
            detach(showForgotPasswordDialog(screen, &controller, QStringLiteral("ana@example.com")));
            shell.advance(std::chrono::milliseconds(500));
            saveToGallery(&window, QStringLiteral("password-reset-") + suffix);
            if (theme == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(&window, shell.context->environment(), [&](int ms) { shell.advance(std::chrono::milliseconds(ms)); }, QStringLiteral("password-reset-") + suffix);
            // Ends the controller while its repository and the rig's server are still there.
            controller.dispose();
        }
        QTemporaryDir dir;
        NoticeRig n(dir.path(), QStringLiteral("1.3.9+50"), {language});
        n.shell.context->environment().setPalette(zidurezPaletteOrDark(theme));
        n.source->answer = noticeInfo(QStringLiteral("1.4.0+57"), {}, QStringLiteral("https://dl.example/z"),
                                      QStringLiteral("Faster sync and a new calendar view."));
        n.check();
        saveToGallery(n.window.get(), QStringLiteral("update-banner-") + suffix);
        if (theme == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(n.window.get(), n.shell.context->environment(), [&](int ms) { n.shell.advance(std::chrono::milliseconds(ms)); }, QStringLiteral("update-banner-") + suffix);
        // The same update with a minimum added. On the next check the rig that showed the banner
        // moves to the blocking screen, this time with notes and a link.
        n.source->answer = noticeInfo(QStringLiteral("1.4.0+57"), QStringLiteral("1.4.0"), QStringLiteral("https://dl.example/z"),
                                      QStringLiteral("Faster sync and a new calendar view."));
        n.check();
        saveToGallery(n.window.get(), QStringLiteral("update-blocking-") + suffix);
        if (theme == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(n.window.get(), n.shell.context->environment(), [&](int ms) { n.shell.advance(std::chrono::milliseconds(ms)); }, QStringLiteral("update-blocking-") + suffix);
    }
};

QTEST_MAIN(TestAccountForms)
#include "tst_account_forms.moc"
