// The sign-in screen: what the card offers in each mode, the error texts and the verification resend.

#include "../shell_rig.h"

#include "app/data/fixture_repository.h"
#include "app/data/http_repository.h"
#include "app/platform/secure_secret_store.h"
#include "app/presentation/zidurez_app/login_screen.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "support/fake_http_server.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Puts a LoginScreen widget over a controller and looks up its parts by object name, so the checks
// follow what the card really shows. The controller is the rig's demo one, or one built over a
// fixture repository or over an HTTP repository that talks to a local fake server. ErrorController
// writes an error into the session and notifies, which refreshes the card without a failed sign-in
// having to be played out. The helpers shown and labelText turn a missing widget into false or an
// empty text instead of a crash. In the widget tests the screen is declared after its controller
// and rig, so it is destroyed before them.
class ErrorController : public ZidurezController {
public:
    using ZidurezController::ZidurezController;
    // Passing std::nullopt leaves the session without an error.
    void setError(std::optional<QString> message)
    {
        // The write comes before the notification, because a listener that reads the session
        // during _notify() must find the new message.
        m_session.errorMessage = std::move(message);
        _notify();
    }
};

// A widget that does not exist and one that is hidden both give false, so a negated check holds in
// either case.
bool shown(const QWidget *screen, const char *name)
{
    const QWidget *w = screen->findChild<QWidget *>(QString::fromLatin1(name));
    // isVisibleTo tells whether the widget would be visible if the screen were, so the answer does
    // not depend on the window being mapped yet. It takes a non-const pointer, hence the cast.
    return w && w->isVisibleTo(const_cast<QWidget *>(screen));
}

// A missing label gives a null QString, which compares equal to an empty one; a comparison with
// real words therefore also proves that the label exists.
QString labelText(const QWidget *screen, const char *name)
{
    const auto *label = screen->findChild<MvTextLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

} // namespace

class TestSignInScreen : public QObject {
    Q_OBJECT

private slots:
    void demoCardIsOneButton()
    {
        ShellRig rig;
        ZidurezController &controller = rig.demo();
        LoginScreen screen(&controller, true);
        screen.resize(800, 700);
        screen.show();
        QCOMPARE(labelText(&screen, "login-heading"), QStringLiteral("Explore Zidurez"));
        QCOMPARE(labelText(&screen, "login-subtitle"), QStringLiteral("See the workspace with demo data."));
        QCOMPARE(labelText(&screen, "login-tagline"), QStringLiteral("Organize your tasks"));
        // Without a name findChild matches a text field at any depth, so this proves that no field
        // was built at all, not just that it is hidden.
        QVERIFY(!screen.findChild<MvTextField *>());
        QVERIFY(!shown(&screen, "login-google"));
        QVERIFY(!shown(&screen, "login-apple"));
        QVERIFY(!screen.canRegister());
        QVERIFY(shown(&screen, "login-submit"));
        QVERIFY(!shown(&screen, "login-error-block"));
    }

    // The card is centred on the screen and scrolls only once the window is too small for it; the
    // field being typed in keeps its focus and its text as the card moves into the scroll area.
    void cardScrollsOnlyWhenItDoesNotFit()
    {
        ShellRig rig;
        ErrorController controller(std::make_shared<FixtureZidurezRepository>(&rig.clock),
                                   ZidurezControllerOptions{.clock = &rig.clock});
        LoginScreen screen(&controller, false);
        screen.resize(800, 700);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // While the card fits there is no scroll area at all, not one with an empty range.
        QVERIFY(!screen.findChild<QScrollArea *>());
        const QWidget *card = screen.findChild<QWidget *>(QStringLiteral("login-card"));
        // Twice the card's left edge plus its width, less the screen's width, is the left margin
        // minus the right one. A 400 wide card at x = 200 in 800 gives 0; a 401 wide one at 199
        // gives -1, the rounding that is allowed.
        const auto centred = [&] { return qAbs(2 * card->mapTo(&screen, QPoint()).x() + card->width() - screen.width()) <= 1; };
        QVERIFY(centred());

        QLineEdit *email = screen.findChild<MvTextField *>(QStringLiteral("login-email"))->lineEdit();
        screen.activateWindow();
        email->setFocus();
        QTest::keyClicks(email, QStringLiteral("ana@example.com"));
        // Focus waits on the window becoming active, which the window system may do late, so it is
        // polled.
        QTRY_VERIFY(email->hasFocus());

        // Half the card's own height is too small for it whatever the fonts make that height.
        screen.resize(800, card->height() / 2);
        QTRY_VERIFY(screen.findChild<QScrollArea *>());
        auto *scroll = screen.findChild<QScrollArea *>();
        QVERIFY(scroll->isVisible());
        QVERIFY(scroll->widget()->isAncestorOf(card));
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        QVERIFY(email->hasFocus());
        QCOMPARE(email->text(), QStringLiteral("ana@example.com"));
        // The cursor after the last character shows that the field was moved along with the card;
        // a field made anew and refilled could match the text and still lose this.
        QCOMPARE(email->cursorPosition(), email->text().size());

        // Taller again, the card is centred inside the scroll area.
        screen.resize(800, 700);
        // The pointer from before is used again, so the scroll area has to stay once it was made;
        // with enough height it just has nothing to scroll.
        QTRY_COMPARE(scroll->verticalScrollBar()->maximum(), 0);
        QVERIFY(centred());
    }

    // Without a secret service the card says how to have secure storage, every word of it, in a
    // card narrower than the sentence.
    void storageGuidanceShowsWhole()
    {
        ShellRig rig;
        ZidurezController controller(std::make_shared<FixtureZidurezRepository>(&rig.clock),
                                     ZidurezControllerOptions{.clock = &rig.clock, .secretServiceMissing = true});
        LoginScreen screen(&controller, false);
        screen.resize(800, 700);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        const auto *notice = screen.findChild<MvTextLabel *>(QStringLiteral("login-storage-notice"));
        QVERIFY(notice && notice->isVisibleTo(&screen));
        const QString how = QStringLiteral(
            "Secure local storage isn't available. To keep your session and an encrypted copy on this device, start "
            "a secret service such as GNOME Keyring or KWallet and open Zidurez again.");
        QCOMPARE(notice->text(), how);
        // More than one line proves that the sentence wrapped. Joined by spaces and simplified,
        // the lines must give the whole sentence again, so an elided or dropped word fails.
        const QStringList lines = notice->visibleLines();
        QVERIFY(lines.size() > 1);
        QCOMPARE(lines.join(QLatin1Char(' ')).simplified(), how);
        // Lets pending layout events run before the height is measured.
        QTest::qWait(0);
        // A label lower than its text needs at this width would cut the last line. On failure the
        // message gives both heights and the width.
        QVERIFY2(notice->height() >= notice->heightForWidth(notice->width()),
                 qPrintable(QStringLiteral("%1 < %2 at %3").arg(notice->height()).arg(notice->heightForWidth(notice->width())).arg(notice->width())));
    }

    void demoRepositoryOutsideDemoModeHasNoAccountParts()
    {
        ShellRig rig;
        ErrorController controller(std::make_shared<FixtureZidurezRepository>(&rig.clock),
                                   ZidurezControllerOptions{.clock = &rig.clock});
        LoginScreen screen(&controller, false);
        screen.show();
        QCOMPARE(labelText(&screen, "login-heading"), QStringLiteral("Sign in"));
        QVERIFY(shown(&screen, "login-email"));
        QVERIFY(shown(&screen, "login-password"));
        QVERIFY(!screen.canRegister());
        // The gap is 16 here, where the card offers no registration, and 10 over the HTTP
        // repository, where it does.
        QCOMPARE(screen.findChild<QWidget *>(QStringLiteral("login-password-gap"))->minimumHeight(), 16);
        // The text speaks of verifying, yet no resend is offered with this repository; a similar
        // text over the HTTP repository brings the resend up.
        controller.setError(QStringLiteral("Please verify your email first"));
        QVERIFY(shown(&screen, "login-error-block"));
        QVERIFY(!shown(&screen, "login-resend"));

        // The password's eye shows and hides the text.
        auto *line = screen.findChild<MvTextField *>(QStringLiteral("login-password"))->lineEdit();
        QCOMPARE(line->echoMode(), QLineEdit::Password);
        QTest::mouseClick(screen.findChild<QWidget *>(QStringLiteral("login-password-toggle")), Qt::LeftButton);
        QCOMPARE(line->echoMode(), QLineEdit::Normal);
        QVERIFY(!screen.passwordHidden());
    }

    // Each row pairs a raw error with the text the card gives for it. Known errors are recognised
    // in any letter case and inside a longer sentence; the last row shows that unknown words pass
    // through unchanged.
    void errorTexts_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("shown");
        QTest::newRow("verify") << "Please VERIFY your email." << "Verify your email before signing in. Check your inbox and your spam folder.";
        QTest::newRow("invalid any case") << "Invalid Email Or Password" << "Incorrect email or password.";
        QTest::newRow("deactivated") << "This account is deactivated" << "This account is deactivated.";
        QTest::newRow("other words") << "Server on fire" << "Server on fire";
    }
    void errorTexts()
    {
        QFETCH(QString, raw);
        // This local text hides the helper function of the same name inside the slot.
        QFETCH(QString, shown);
        QCOMPARE(LoginScreen::loginError(raw), shown);
    }

    void resendGoesTrimmedAndLowerCased()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.enqueueFor("POST", "/api/auth/resend-verification",
                          FakeResponse::json(200, R"({"success":true,"data":{"message":"Sent again."}})"));
        ShellRig rig;
        auto repository = std::make_shared<HttpZidurezRepository>(server.url().toString(),
                                                                  std::make_shared<MemorySecureSecretStore>(), false,
                                                                  nullptr, &rig.clock);
        ErrorController controller(repository, ZidurezControllerOptions{.clock = &rig.clock});
        LoginScreen screen(&controller, false);
        screen.show();
        QVERIFY(screen.canRegister());
        QCOMPARE(screen.findChild<QWidget *>(QStringLiteral("login-password-gap"))->minimumHeight(), 10);
        controller.setError(QStringLiteral("Verify your email before signing in"));
        QVERIFY(shown(&screen, "login-resend"));

        // An empty e-mail field asks nothing.
        auto empty = screen.resendVerification();
        // The future is ready without the event loop having run, and the count of 0 also shows
        // that building the screen sent no request.
        QVERIFY(empty.isReady());
        QCOMPARE(server.requestCount(), 0);

        screen.findChild<MvTextField *>(QStringLiteral("login-email"))->setText(QStringLiteral("  Ana@Example.COM "));
        auto resend = screen.resendVerification();
        // Checked before the event loop runs again, so the flag must be set by the call itself and
        // not by the reply.
        QVERIFY(screen.resending());
        // Polling runs the event loop, which the local server needs to take the request and answer
        // it.
        QTRY_VERIFY(resend.isReady());
        QCOMPARE(server.requestCount(), 1);
        const Json body = parseJson(server.requests().at(0).body);
        QCOMPARE(QString::fromStdString(body["email"].get<std::string>()), QStringLiteral("ana@example.com"));
        QCOMPARE(screen.resendMessage().value_or(QString()), QStringLiteral("Sent again."));
        QVERIFY(!screen.resending());
        QCOMPARE(labelText(&screen, "login-resend-message"), QStringLiteral("Sent again."));

        // A failed request shows its reason on the same line.
        server.enqueueFor("POST", "/api/auth/resend-verification",
                          FakeResponse::json(429, R"({"success":false,"error":"Too many requests"})"));
        // The address is still in the field, so this call does reach the server, which now answers
        // 429.
        auto failing = screen.resendVerification();
        QTRY_VERIFY(failing.isReady());
        QVERIFY(screen.resendMessage().has_value());
        // The flag must fall after a failure too, or the screen would go on reporting a resend in
        // progress.
        QVERIFY(!screen.resending());
    }
};

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(TestSignInScreen)
#include "tst_sign_in_screen.moc"
