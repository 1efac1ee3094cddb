// The account screens: the account menu, the Profile section's deletion flow over the fake server
// (summary, final dialog, farewell) and the slide-to-confirm control.

#include "../account_rig.h"
#include "../shell_rig.h"

#include "app/ui/mv_mac_title_strip.h"
#include "app/core/detach.h"
#include "app/presentation/account/account_deletion.h"
#include "app/presentation/account/account_menu.h"
#include "app/presentation/account/account_settings.h"
#include "app/presentation/account/build_version_line.h"
#include "app/presentation/settings/settings_screen.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_haptics.h"
#include "app/ui/mv_popup.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "support/gallery_output.h"
#include "support/theme_check.h"

#include <QLineEdit>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// A signed-in server account in the account window, with a haptics recorder.
struct DeletionRig : AccountWindowRig {
    // The constructor sets it once the base has built the window. dialogReplies reads its record
    // to find the last haptic of a finished deletion.
    MvPlatformFeedback *feedback = nullptr;

    DeletionRig() : AccountWindowRig(QSize(900, 760)) {
        rig.signIn(QStringLiteral("u1"));
        feedback = MvPlatformFeedback::attach(window.get());
    }
    // Queues the answer to the summary request. Call it before openPage, because the page starts
    // loading as it opens. The deletion itself is a POST to the same path, so the method has to be
    // part of the key or the two answers would mix.
    void summaryReply(const QByteArray &data) {
        rig.server.enqueueFor("GET", "/api/account/delete", AccountServer::ok(data));
    }
    // The route's own result is dropped with detach, since the tests watch the page and not what
    // the route returns. The result is null when no page came up, so callers check it or go
    // through waitLoaded with a page they know exists.
    AccountDeletionPage *openPage() {
        detach(openAccountDeletion(window.get(), rig.controller.get()));
        settle();
        return window->findChild<AccountDeletionPage *>();
    }
    // Returns whether loading ended within the wait. The extra settle runs after the flag has
    // dropped, so that the widgets of the loaded or failed state are in place before a test
    // searches for them.
    bool waitLoaded(AccountDeletionPage *page) {
        const bool loaded = ControllerRig::waitUntil([page] { return !page->loading(); });
        settle(100);
        return loaded;
    }
    // Opens the final dialog through the keyboard path of the slide control.
    AccountDeletionFinalDialog *slideToDialog() {
        // An admin's summary has no slide control, and then the result is null instead of a crash.
        // The page must be loaded first.
        auto *slide = find<MvSlideToConfirm>(QStringLiteral("account-delete-slide"));
        if (!slide) return nullptr;
        slide->activate();
        settle();
        return find<AccountDeletionFinalDialog>(QStringLiteral("account-delete-dialog"));
    }
};

// A missing label and a label with no text both give an empty string. A test that must tell them
// apart has to look for the widget itself, as menuOffersUpdatesAndDemoExit does for the e-mail.
QString textOf(QWidget *root, const QString &name) {
    auto *label = root->findChild<MvTextLabel *>(name);
    return label ? label->text() : QString();
}

// Unlike textOf it takes every label with the name, in the order findChildren gives, which is why
// the tests can compare whole lists. Visibility is judged relative to root, so a label hidden
// inside root is left out even though it still exists.
QStringList textsOf(QWidget *root, const QString &name) {
    QStringList out;
    for (MvTextLabel *label : root->findChildren<MvTextLabel *>(name))
        if (label->isVisibleTo(root)) out << label->text();
    return out;
}

// Counts the paint events a widget gets.
struct PaintCounter : QObject {
    // Counting starts here, so paints from before the counter was made are not included. Qt drops
    // the filter by itself when the counter is destroyed.
    explicit PaintCounter(QWidget *w) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) ++count;
        // False lets the event go on to the widget, which therefore paints as usual while being
        // counted.
        return false;
    }
    int count = 0;
};

} // namespace

// Qt Test calls each private slot, and a slot with a matching _data slot runs once per row. The
// slots that need a rig build their own on the stack, so no sign-in, queued reply or haptic
// carries over from one row to the next.
class TestAccountScreens : public QObject {
    Q_OBJECT

private slots:
    // ---- account menu --------------------------------------------------------------------------

    void anchorRight_data() {
        QTest::addColumn<QRectF>("anchor");
        QTest::addColumn<QSizeF>("panel");
        QTest::addColumn<QSizeF>("screen");
        QTest::addColumn<QRectF>("placed");
        // The panel's right edge lines up with the avatar's: 900 + 28 - 320 = 608. Its top is 8
        // below the avatar: 10 + 28 + 8 = 46.
        QTest::newRow("below the avatar") << QRectF(900, 10, 28, 28) << QSizeF(320, 200) << QSizeF(1000, 800)
                                          << QRectF(608, 46, 320, 200);
        // Lining up the right edges would give 4 + 28 - 320 = -288, so the panel is held at the
        // margin of 8 from the left.
        QTest::newRow("left edge") << QRectF(4, 10, 28, 28) << QSizeF(320, 200) << QSizeF(1000, 800)
                                   << QRectF(8, 46, 320, 200);
        // Below the avatar the panel would span 336 to 536 in a window 400 high. It moves up to
        // end 8 above the bottom: 400 - 8 - 200 = 192, even though it then covers the avatar.
        QTest::newRow("short window") << QRectF(900, 300, 28, 28) << QSizeF(320, 200) << QSizeF(1000, 400)
                                      << QRectF(608, 192, 320, 200);
        // Moving up is not enough here, so the height shrinks as well: 400 less a margin of 8 at
        // both ends leaves 384.
        QTest::newRow("taller than the screen") << QRectF(900, 10, 28, 28) << QSizeF(320, 900) << QSizeF(1000, 400)
                                                << QRectF(608, 8, 320, 384);
    }
    void anchorRight() {
        QFETCH(QRectF, anchor);
        QFETCH(QSizeF, panel);
        QFETCH(QSizeF, screen);
        QFETCH(QRectF, placed);
        QCOMPARE(accountMenuAnchorRight(anchor, panel, screen), placed);
    }

    void menuLayoutsAndChoices_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        // The two rows sit on either side of the switch: 599 is the last width with the sheet and
        // 600 the first with the anchored panel.
        QTest::newRow("599 sheet") << 599 << true;
        QTest::newRow("600 anchored") << 600 << false;
    }
    void menuLayoutsAndChoices() {
        QFETCH(int, width);
        QFETCH(bool, compact);
        ShellRig shell;
        QWidget window;
        shell.context->environment().install(&window);
        window.resize(width, 700);
        auto *avatar = new QWidget(&window);
        // The avatar's right edge is at width - 40 + 28 = width - 12, which is the edge the
        // anchored panel must share below.
        avatar->setGeometry(width - 40, 10, 28, 28);
        window.show();
        // A name of blanks only counts as no name. The menu then shows "Your account" and the
        // initial is "Z", not the "A" that the e-mail would give.
        const ZidurezUser blank(QStringLiteral("u1"), QStringLiteral("   "), QStringLiteral("ana@example.com"));
        auto menu = showAccountMenu(avatar, blank, false, false);
        // The opening runs on the rig's clock, so the geometry is read only after that clock has
        // moved past it.
        shell.advance(std::chrono::milliseconds(400));
        auto *panel = window.findChild<AccountMenuPanel *>();
        QVERIFY(panel);
        QCOMPARE(panel->compact(), compact);
        // Without the host's updater: settings and sign-out only.
        QCOMPARE(panel->rows().size(), 2);
        QCOMPARE(panel->rows().last()->label(), QStringLiteral("Sign out"));
        QCOMPARE(textOf(panel, QStringLiteral("account-menu-name")), QStringLiteral("Your account"));
        QCOMPARE(accountInitial(blank), QStringLiteral("Z"));
        QVERIFY(!textOf(panel, QStringLiteral("account-build-version")).isEmpty());
        const QRect placed = panel->geometry();
        if (compact) {
            // The sheet is at most 520 wide and otherwise leaves 8 on both sides. At 599 the limit
            // applies, since 599 - 16 = 583 is more than 520.
            QCOMPARE(placed.width(), std::min(520, width - 16));
            QCOMPARE(placed.center().x(), width / 2);
            // QRect::bottom() and right() give the last pixel inside the rectangle, one less than
            // the edge, hence the + 1 here and in the anchored case.
            QCOMPARE(placed.bottom() + 1, 700 - 8);
        } else {
            QCOMPARE(placed.width(), 320);
            QCOMPARE(placed.right() + 1, width - 12);
            QCOMPARE(placed.top(), 10 + 28 + 8);
        }
        auto *route = MvPopupRoute::of(panel);
        QVERIFY(route);
        // Choosing a row closes the menu, and the future is ready only after the clock has moved
        // on. That is why the advance stands between this call and the check of the result.
        panel->rows().first()->activate();
        shell.advance(std::chrono::milliseconds(400));
        QVERIFY(menu.isReady());
        QCOMPARE(takeResult(menu), std::optional<AccountMenuAction>(AccountMenuAction::settings));
    }

    void menuOffersUpdatesAndDemoExit() {
        ShellRig shell;
        QWidget window;
        shell.context->environment().install(&window);
        window.resize(900, 700);
        window.show();
        // The panel is built directly, without a route, to check its rows alone. It lives on the
        // stack with the window as parent, so it must be declared after the window: it is then
        // destroyed first and the window does not try to delete it.
        AccountMenuPanel panel(ZidurezUser(QStringLiteral("u"), QStringLiteral(" ana "), QString()), true, false, true, {},
                               &window);
        QCOMPARE(panel.rows().size(), 3);
        QCOMPARE(panel.rows().at(1)->label(), QStringLiteral("Check for updates…"));
        QCOMPARE(panel.rows().at(2)->label(), QStringLiteral("Exit demo"));
        // With no e-mail the label is left out altogether and does not stay behind as an empty
        // line.
        QVERIFY(!panel.findChild<MvTextLabel *>(QStringLiteral("account-menu-email")));
        // The blanks around the name are skipped before the first letter is taken and put in upper
        // case.
        QCOMPARE(accountInitial(ZidurezUser(QStringLiteral("u"), QStringLiteral(" ana "), QString())), QStringLiteral("A"));
        // Dismissing through the barrier gives nothing.
        auto menu = showAccountMenu(&window, std::nullopt);
        shell.advance(std::chrono::milliseconds(300));
        // The key goes to the route and not to the window, because the route is what handles
        // dismissal.
        QTest::keyClick(window.findChild<MvPopupRoute *>(), Qt::Key_Escape);
        shell.advance(std::chrono::milliseconds(300));
        QVERIFY(menu.isReady());
        QVERIFY(!takeResult(menu).has_value());
    }

    void versionLine_data() {
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("package");
        QTest::addColumn<QString>("shown");
        QTest::newRow("release") << "57" << "1.4.0" << "app.zidurez" << "Version 1.4.0 (57)";
        // A version ending in "-dev" is enough to give the development form, even under the
        // release package. The suffix itself is cut from the text shown.
        QTest::newRow("dev version") << "57" << "1.4.0-dev" << "app.zidurez" << "Dev 57 (1.4.0)";
        // The package name alone is also enough: here the version has no suffix and the text still
        // starts with "Dev".
        QTest::newRow("dev package") << "12" << "2.0.0" << "app.zidurez.dev" << "Dev 12 (2.0.0)";
    }
    void versionLine() {
        QFETCH(QString, build);
        QFETCH(QString, version);
        QFETCH(QString, package);
        QFETCH(QString, shown);
        const std::optional<BuildVersion> parsed = BuildVersion::from(build, version, package);
        QVERIFY(parsed);
        QCOMPARE(buildVersionText(*parsed), shown);
        // The widget is given the same parsed value, so its text and that of buildVersionText
        // cannot drift apart unnoticed.
        BuildVersionLine line(parsed);
        QCOMPARE(line.text(), shown);
    }

    // ---- deletion --------------------------------------------------------------------------------

    void initials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("initials");
        // Runs of blanks, also at the ends, make no empty words, which would otherwise give a
        // missing letter.
        QTest::newRow("two words, extra blanks") << "  ana   maría  " << "a@x.io" << "AM";
        // With no name the initials come from the e-mail, where the dot separates the pieces:
        // "ana.lopez" gives A and L.
        QTest::newRow("email pieces") << "" << "ana.lopez@example.com" << "AL";
        QTest::newRow("nothing") << "" << "" << "?";
        // The letter is "e" followed by a separate accent character. Taking one code unit would
        // lose the accent, so the initial has to be the whole visible character, two code units
        // long.
        QTest::newRow("combining mark kept") << QStringLiteral("e\u0301lia") << "" << QStringLiteral("E\u0301");
        QTest::newRow("no-break space separates") << QStringLiteral("ana\u00A0ruiz") << "" << "AR";
    }
    void initials() {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, initials);
        QCOMPARE(accountDeletionInitials(name, email), initials);
    }

    // The page covers the window, title strip and all: its back arrow and title start below the
    // strip, where the window's own buttons are not.
    void pageBarClearsTheWindowButtons() {
        // No summary is queued and the load is not awaited, as the bar has to be in its place
        // whatever state the page is in.
        DeletionRig d;
        AccountDeletionPage *page = d.openPage();
        QVERIFY(page);
        // The page itself starts at the very top of the window. Without this check the bar could
        // clear the strip merely because the whole page had been pushed down.
        QCOMPARE(page->mapTo(d.window.get(), QPoint()).y(), 0);
        for (const char *name : {"account-delete-back", "account-delete-title"}) {
            auto *w = d.find<QWidget>(QLatin1String(name));
            QVERIFY2(w, name);
            QVERIFY2(w->mapTo(d.window.get(), QPoint()).y() >= MvMacTitleStrip::stripHeight, name);
        }
    }

    void summaryShown_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("counts");
        QTest::addColumn<bool>("slide");
        QTest::addColumn<QStringList>("sharedItems");
        QTest::addColumn<QString>("withMe");
        // Missing fields have defaults: deletion is allowed and the three counts are 0.
        QTest::newRow("empty object") << QByteArray("{}") << QStringList{"0", "0", "0"} << true << QStringList{} << QString();
        // Only an explicit false refuses the deletion. The admin notice then takes the place of
        // the slide control, and no counts are shown.
        QTest::newRow("admin") << QByteArray(R"({"canDelete":false})") << QStringList{} << false << QStringList{}
                               << QString();
        // A null canDelete still allows the deletion. Numbers lose their fraction, so 12.9 shows
        // as 12, while the text "12" is not taken as a number and shows as 0.
        QTest::newRow("canDelete null") << QByteArray(R"({"canDelete":null,"owned":{"tasks":12.9,"groups":"12"}})")
                                        << QStringList{"12", "0", "0"} << true << QStringList{} << QString();
        // The two raw strings join into one JSON text. The group without an id is dropped, the one
        // without a title is shown as "Grupo", and a single collaborator gets the singular
        // "person".
        QTest::newRow("shared") << QByteArray(R"({"sharedWithMe":1,"sharedGroups":[{"id":"g1","title":"Launch","collaborators":3},)"
                                              R"({"title":"No id"},{"id":"g2","collaborators":1}]})")
                                << QStringList{"0", "0", "0"} << true
                                << QStringList{QStringLiteral("·  “Launch” · 3 people"), QStringLiteral("·  “Grupo” · 1 person")}
                                << QStringLiteral("You'll leave 1 resource shared with you. Their content isn't deleted; "
                                                  "your notes there stay without your profile.");
        // Zero shared resources means no notice at all, the same as when the field is missing.
        QTest::newRow("shared with me 0") << QByteArray(R"({"sharedWithMe":0})") << QStringList{"0", "0", "0"} << true
                                          << QStringList{} << QString();
    }
    void summaryShown() {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, counts);
        QFETCH(bool, slide);
        QFETCH(QStringList, sharedItems);
        QFETCH(QString, withMe);
        DeletionRig d;
        d.summaryReply(reply);
        AccountDeletionPage *page = d.openPage();
        QVERIFY(page);
        QVERIFY(d.waitLoaded(page));
        QCOMPARE(textsOf(page, QStringLiteral("account-delete-count-value")), counts);
        // The slide control and the admin notice exclude each other: each row expects exactly one
        // of them.
        QCOMPARE(d.find<MvSlideToConfirm>(QStringLiteral("account-delete-slide")) != nullptr, slide);
        QCOMPARE(d.find<QWidget>(QStringLiteral("account-delete-admin")) != nullptr, !slide);
        QCOMPARE(textsOf(page, QStringLiteral("account-delete-notice-item")), sharedItems);
        auto *shared = d.find<QWidget>(QStringLiteral("account-delete-shared-with-me"));
        // A row expecting no notice has an empty text, so an absent notice is turned into an empty
        // string to compare equal.
        QCOMPARE(shared ? textOf(shared, QStringLiteral("account-delete-notice-text")) : QString(), withMe);
        // The card: the user's name with the e-mail under it.
        QCOMPARE(textOf(page, QStringLiteral("account-delete-card-title")), QStringLiteral("User u1"));
        QCOMPARE(textOf(page, QStringLiteral("account-delete-card-email")), QStringLiteral("u1@example.com"));
    }

    void retryAfterFailedLoad() {
        DeletionRig d;
        d.rig.server.enqueueFor("GET", "/api/account/delete", AccountServer::fail(500));
        AccountDeletionPage *page = d.openPage();
        QVERIFY(d.waitLoaded(page));
        QVERIFY(d.find<QWidget>(QStringLiteral("account-delete-load-error")));
        QCOMPARE(textOf(page, QStringLiteral("account-delete-error-text")),
                 QStringLiteral("Server says 500"));
        // The good answer has to be in the queue before the retry, which sends its request at
        // once.
        d.summaryReply("{}");
        d.find<MvButton>(QStringLiteral("account-delete-retry"))->activate();
        // Loading is set again by the time activate returns. If it were not, waitLoaded could end
        // on the state of the failed load and the checks after it would prove nothing.
        QVERIFY(page->loading());
        QVERIFY(d.waitLoaded(page));
        QVERIFY(d.find<MvSlideToConfirm>(QStringLiteral("account-delete-slide")));
        QVERIFY(!d.find<QWidget>(QStringLiteral("account-delete-load-error")));
    }

    void dialogReadiness() {
        DeletionRig d;
        d.summaryReply("{}");
        AccountDeletionPage *page = d.openPage();
        QVERIFY(d.waitLoaded(page));
        AccountDeletionFinalDialog *dialog = d.slideToDialog();
        QVERIFY(dialog);
        // The summary "{}" says nothing about a password, and the default is to ask for one, so
        // both fields must be there.
        auto *phrase = dialog->findChild<MvTextField *>(QStringLiteral("account-delete-phrase"));
        auto *password = dialog->findChild<MvTextField *>(QStringLiteral("account-delete-password"));
        QVERIFY(password);
        // The phrase is compared with its case, so lower case is refused. Blanks around it are
        // ignored, as the next attempt shows.
        phrase->setText(QStringLiteral("delete account"));
        QVERIFY(!dialog->ready());
        phrase->setText(QStringLiteral("  DELETE ACCOUNT  "));
        QVERIFY(!dialog->ready()); // the password is still empty
        // Enter in the phrase moves on to the password and sends nothing.
        phrase->lineEdit()->setFocus();
        QTest::keyClick(phrase->lineEdit(), Qt::Key_Return);
        QVERIFY(password->lineEdit()->hasFocus());
        // The one request is the summary's GET. The count goes by path and so would rise to 2 if
        // Enter had sent the deletion.
        QCOMPARE(d.rig.requestsTo("/api/account/delete"), 1);
        // Unlike the phrase, a password is not trimmed: three blanks may be someone's password and
        // are enough to make the dialog ready.
        password->setText(QStringLiteral("   "));
        QVERIFY(dialog->ready());
        // Cancel returns to the summary and the slide control goes back to its start.
        dialog->findChild<MvButton *>(QStringLiteral("account-delete-cancel"))->activate();
        // Gives both the closing of the dialog and the slide's way back time to finish before the
        // state is checked.
        d.settle(600);
        QVERIFY(!d.find<AccountDeletionFinalDialog>(QStringLiteral("account-delete-dialog")));
        QVERIFY(!page->done());
        QCOMPARE(d.find<MvSlideToConfirm>(QStringLiteral("account-delete-slide"))->progress(), 0.0);

        // The Spanish phrase is the Spanish interface's, whatever the server's phrase.
        ShellRig spanish({QStringLiteral("es")});
        // phrase() is static and takes no language, so it follows the language the new rig has
        // just set. The first rig's dialog is already gone by then.
        QCOMPARE(AccountDeletionFinalDialog::phrase(), QStringLiteral("ELIMINAR CUENTA"));
    }

    void dialogReplies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("requiresPassword");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("farewell");
        const QString unsure = QStringLiteral("We couldn’t confirm the result. Check your connection and try again.");
        QTest::newRow("deleted") << 200 << okDataBody(R"({"deleted":true})") << true << QString()
                                 << QStringLiteral("We signed you out and erased the Zidurez data on this device. Thanks for using Zidurez.");
        // A success status is not enough. Unless the answer says that the account was deleted, the
        // result counts as unknown and the user stays signed in.
        QTest::newRow("not deleted") << 200 << okDataBody(R"({"deleted":false})") << true << unsure << QString();
        // After a server error it is unclear whether the deletion happened, so the general text is
        // shown and not the server's "Unavailable". This row also covers the dialog without a
        // password.
        QTest::newRow("5xx") << 503 << QByteArray(R"({"error":"Unavailable"})") << false << unsure << QString();
        // A refusal is a definite answer, so the server's own message is shown.
        QTest::newRow("refused") << 400 << QByteArray(R"({"error":"Wrong password"})") << true
                                 << QStringLiteral("Wrong password") << QString();
        // A 401 also ends on the farewell, but with a text that does not claim that the account
        // was deleted.
        QTest::newRow("session ended") << 401 << QByteArray(R"({"error":"Unauthorized"})") << true << QString()
                                       << QStringLiteral("Your session ended and we erased the data on this device. If your "
                                                         "account still exists, sign in and delete it again.");
    }
    void dialogReplies() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, requiresPassword);
        QFETCH(QString, error);
        QFETCH(QString, farewell);
        DeletionRig d;
        // The second summary brings its own confirmation phrase, to show below that this phrase is
        // sent to the server and is not what the user has to type.
        d.summaryReply(requiresPassword ? "{}" : R"({"requiresPassword":false,"confirmationPhrase":"BORRAR"})");
        AccountDeletionPage *page = d.openPage();
        QVERIFY(d.waitLoaded(page));
        AccountDeletionFinalDialog *dialog = d.slideToDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<MvTextField *>(QStringLiteral("account-delete-password")) != nullptr, requiresPassword);
        // The user types the phrase of the English interface in every row, also when the summary
        // asks for "BORRAR".
        dialog->findChild<MvTextField *>(QStringLiteral("account-delete-phrase"))->setText(QStringLiteral("DELETE ACCOUNT"));
        if (requiresPassword)
            dialog->findChild<MvTextField *>(QStringLiteral("account-delete-password"))->setText(QStringLiteral(" pw "));
        d.rig.server.enqueueFor("POST", "/api/account/delete", FakeResponse::json(status, body));
        dialog->submit();
        // The state changes within submit itself. The label and the disabled Cancel can therefore
        // be checked before the event loop runs and the answer arrives.
        QVERIFY(dialog->submitting());
        QCOMPARE(dialog->findChild<MvButton *>(QStringLiteral("account-delete-confirm"))->label(), QStringLiteral("Deleting…"));
        QVERIFY(!dialog->findChild<MvButton *>(QStringLiteral("account-delete-cancel"))->isActive());
        // A deletion that goes through marks the page as done, and one that fails only ends the
        // submission. Waiting for either lets one test serve both kinds of row.
        QVERIFY(ControllerRig::waitUntil([&] { return page->done() || !dialog->submitting(); }));
        d.settle();
        Json request;
        for (const RecordedRequest &r : d.rig.server.requests())
            if (r.method == "POST" && r.path() == "/api/account/delete") request = parseJson(r.body);
        // What is sent is the summary's phrase, or "ELIMINAR" when the summary gave none, and
        // never the words typed in the dialog.
        QCOMPARE(QString::fromStdString(request["confirmation"].get<std::string>()),
                 requiresPassword ? QStringLiteral("ELIMINAR") : QStringLiteral("BORRAR"));
        // Without a password field the key is left out of the request and not sent empty. When
        // there is one, the blanks in " pw " arrive untouched.
        QCOMPARE(request.contains("password"), requiresPassword);
        if (requiresPassword) QCOMPARE(QString::fromStdString(request["password"].get<std::string>()), QStringLiteral(" pw "));
        if (farewell.isEmpty()) {
            QVERIFY(!page->done());
            // A failure leaves the dialog open and usable with the message in it, and the account
            // still signed in, so the user can try again.
            QCOMPARE(dialog->error().value_or(QString()), error);
            QVERIFY(d.rig.controller->user().has_value());
            QVERIFY(!dialog->submitting());
            return;
        }
        // The farewell stays over the sign-out.
        QVERIFY(page->done());
        QVERIFY(!d.rig.controller->user().has_value());
        QCOMPARE(textOf(page, QStringLiteral("account-delete-farewell-text")), farewell);
        QVERIFY(!d.find<MvSlideToConfirm>(QStringLiteral("account-delete-slide")));
        // The heavy impact has to be the last haptic: nothing may follow it once the farewell is
        // up.
        QCOMPARE(d.feedback->haptics().last(), MvHapticKind::heavyImpact);
        // The system's back action does not bring the summary back: it leaves every route.
        QTest::keyClick(d.window->findChild<MvDialogRoute *>(), Qt::Key_Escape);
        d.settle(600);
        QVERIFY(!d.window->findChild<AccountDeletionPage *>());
    }

    void deletionErasesTheAccountsDataOnlyOnceTheServerIsDone_data() {
        QTest::addColumn<int>("status"); // 0: the connection closes without an answer
        QTest::addColumn<bool>("erased");
        QTest::newRow("deleted") << 200 << true;
        QTest::newRow("session ended") << 401 << true;
        QTest::newRow("wrong password") << 403 << false;
        QTest::newRow("refused") << 400 << false;
        QTest::newRow("server error") << 500 << false;
        QTest::newRow("no answer") << 0 << false;
    }
    void deletionErasesTheAccountsDataOnlyOnceTheServerIsDone() {
        QFETCH(int, status);
        QFETCH(bool, erased);
        // Three kinds of answer come from one column: 0 drops the connection, 200 confirms the
        // deletion, and the other codes become an error reply with that status.
        const FakeResponse reply = status == 0     ? FakeResponse::dropConnection()
                                   : status == 200 ? AccountServer::ok(R"({"deleted":true})")
                                                   : AccountServer::fail(status);
        DeletionRig d;
        const Json journal = Json{{"v", 1}, {"operations", Json::array()}};
        // Both accounts get the same two slots, although only u1 is signed in. The second one
        // shows that the erasing is limited to the scope of the deleted account.
        for (const QString &user : {QStringLiteral("u1"), QStringLiteral("u2")}) {
            d.rig.storeSnapshot(user, workspaceWith({taskNamed(QStringLiteral("t1"), QStringLiteral("Kept"), user)}));
            waitResult(d.rig.store->writeAtomic(d.rig.scope(user), QStringLiteral("journal"), journal));
        }
        d.rig.server.enqueueFor("POST", "/api/account/delete", reply);
        // Calls the controller directly, without page or dialog, so the phrase is the one the
        // server expects and not the one a user types.
        auto deletion = d.rig.controller->deleteAccount(QStringLiteral("ELIMINAR"), QStringLiteral("pw"));
        QVERIFY(ControllerRig::waitUntil([&] { return deletion.isReady(); }, 15000));
        // A 401 is not thrown here: like the confirmed deletion it ends in a normal result, and
        // the data is erased. For the other rows takeResult rethrows the stored exception.
        if (erased)
            takeResult(deletion);
        else
            QVERIFY_THROWS_EXCEPTION(ZidurezException, takeResult(deletion));
        // Lets work that follows the result finish before the slots are read back.
        d.settle();
        for (const char *slot : {"snapshot", "journal"}) {
            // The data goes only with a confirmed deletion or an ended session. After a refusal, a
            // server error or a lost connection the account may still exist, so both slots must
            // survive.
            QCOMPARE(d.rig.readSlot(QStringLiteral("u1"), QString::fromLatin1(slot)).has_value(), !erased);
            // Another account's data on this device is never touched.
            QVERIFY(d.rig.readSlot(QStringLiteral("u2"), QString::fromLatin1(slot)).has_value());
        }
        QCOMPARE(d.rig.controller->user().has_value(), !erased);
    }

    void secondDeletionEndsAsTheFirst() {
        DeletionRig d;
        FakeResponse slow = FakeResponse::json(503, R"({"error":"Unavailable"})");
        // The delay keeps the first deletion under way while the second call is made. With an
        // instant answer the two might not overlap.
        slow.headDelayMs = 200;
        d.rig.server.enqueueFor("POST", "/api/account/delete", slow);
        auto first = d.rig.controller->deleteAccount(QStringLiteral("ELIMINAR"), QStringLiteral("pw"));
        auto second = d.rig.controller->deleteAccount(QStringLiteral("ELIMINAR"), QStringLiteral("pw"));
        QVERIFY(!second.isReady());
        QVERIFY(ControllerRig::waitUntil([&] { return first.isReady() && second.isReady(); }));
        QVERIFY_THROWS_EXCEPTION(ZidurezException, takeResult(first));
        QVERIFY_THROWS_EXCEPTION(ZidurezException, takeResult(second));
        // One request for two calls: the second waits for the first one's answer and fails with
        // it. No summary is loaded in this test, so the count holds deletions only.
        QCOMPARE(d.rig.requestsTo("/api/account/delete"), 1);
        QVERIFY(d.rig.controller->user().has_value());

        // A failed deletion must not be remembered, or this new call would get the old error. Only
        // one answer is queued, and the joined call must end with that one too.
        d.rig.server.enqueueFor("POST", "/api/account/delete", AccountServer::ok(R"({"deleted":true})"));
        auto again = d.rig.controller->deleteAccount(QStringLiteral("ELIMINAR"), QStringLiteral("pw"));
        auto joined = d.rig.controller->deleteAccount(QStringLiteral("ELIMINAR"), QStringLiteral("pw"));
        QVERIFY(ControllerRig::waitUntil([&] { return again.isReady() && joined.isReady(); }));
        QCOMPARE(takeResult(joined), AccountDeletionOutcome::deleted);
        // The notice is kept by the controller, so it is there after the sign-out even when no
        // deletion page was open.
        QCOMPARE(d.rig.controller->authNotice().value_or(QString()),
                 QStringLiteral("Your account was deleted and we erased its data from this device."));
    }

    void exitClosesTheSettingsToo() {
        DeletionRig d;
        d.summaryReply("{}");
        // Opens the settings at the Profile section, which holds the danger zone. The deletion
        // page then lies over the settings, so two routes have to close at the end.
        detach(showSettingsScreen(d.window.get(), d.rig.controller.get(), false, SettingsScreen::kProfile, nullptr));
        d.settle();
        auto *zone = d.find<AccountDangerZone>(QStringLiteral("account-danger-zone"));
        QVERIFY(zone);
        QVERIFY(zone->button()->isActive());
        zone->button()->activate();
        d.settle();
        AccountDeletionPage *page = d.window->findChild<AccountDeletionPage *>();
        QVERIFY(d.waitLoaded(page));
        AccountDeletionFinalDialog *dialog = d.slideToDialog();
        dialog->findChild<MvTextField *>(QStringLiteral("account-delete-phrase"))->setText(QStringLiteral("DELETE ACCOUNT"));
        dialog->findChild<MvTextField *>(QStringLiteral("account-delete-password"))->setText(QStringLiteral("pw"));
        d.rig.server.enqueueFor("POST", "/api/account/delete", AccountServer::ok(R"({"deleted":true})"));
        dialog->submit();
        QVERIFY(ControllerRig::waitUntil([&] { return page->done(); }));
        d.settle();
        // The picture has to be taken before the exit button removes the page.
        saveToGallery(d.window.get(), QStringLiteral("account-deletion-farewell"));
        d.find<MvButton>(QStringLiteral("account-delete-exit"))->activate();
        d.settle(600);
        // Closing only the top route would leave the settings of an account that no longer exists.
        QVERIFY(!d.window->findChild<SettingsScreen *>());
        QVERIFY(!d.window->findChild<AccountDeletionPage *>());
    }

    void dangerZoneOnlyForServerAccounts() {
        ShellRig shell;
        ZidurezController &demo = shell.demo();
        // The demo login takes empty credentials. It has to finish before the zone is built, so
        // that the zone finds a signed-in demo user.
        shell.run(demo.login(QString(), QString()));
        AccountDangerZone zone(&demo, true);
        QVERIFY(!zone.button()->isActive());
        // The disabled button comes with its reason. A button that is merely inactive would leave
        // a demo user guessing.
        QCOMPARE(zone.findChild<SettingsText *>(QStringLiteral("account-delete-description"))->text(),
                 QStringLiteral("The demo account can't be deleted."));
        ProfileSettingsPanel profile(&demo, false);
        QCOMPARE(profile.findChild<SettingsText *>(QStringLiteral("settings-profile-state"))->text(),
                 QStringLiteral("Active session"));
        ControllerRig signedOut;
        // The rig never signs in, so there is no user at all, which disables the button just as
        // the demo account does.
        AccountDangerZone nobody(signedOut.controller.get(), false);
        QVERIFY(!nobody.button()->isActive());
    }

    // ---- slide to confirm ----------------------------------------------------------------------

    void slideReleases_data() {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<bool>("completes");
        QTest::addColumn<int>("lightImpacts");
        // Starting the drag gives one light impact and sliding back gives another. At 89 % the
        // release, 267 of 300, falls short and slides back, hence two.
        QTest::newRow("89 %") << 0.89 << false << 2;
        // Exactly 90 %, 270 of 300, is enough. Nothing slides back with an impact, so only the one
        // from the start is counted.
        QTest::newRow("90 %") << 0.90 << true << 1;
        // A release this close to the start is treated as no real attempt and gives no second
        // impact. At 6 % it does.
        QTest::newRow("5 %") << 0.05 << false << 1;
        QTest::newRow("6 %") << 0.06 << false << 2;
    }
    void slideReleases() {
        QFETCH(double, fraction);
        QFETCH(bool, completes);
        QFETCH(int, lightImpacts);
        ShellRig shell;
        QWidget window;
        shell.context->environment().install(&window);
        MvPlatformFeedback *feedback = MvPlatformFeedback::attach(&window);
        int confirmed = 0;
        MvSlideToConfirm::Options options;
        options.label = QStringLiteral("Slide to continue");
        // The outer lambda is a plain function, so the count rises at the moment of the call. The
        // coroutine inside captures nothing, because captures belong to the lambda object and
        // would be gone if the coroutine outlived it.
        options.onConfirmed = [&confirmed]() -> QCoro::Task<> {
            ++confirmed;
            return []() -> QCoro::Task<> { co_return; }();
        };
        auto *slide = new MvSlideToConfirm(options, &window);
        slide->setGeometry(0, 0, 356, 80);
        window.show();
        shell.settle();
        // The travel is the width less 56: 356 - 56 = 300. The drags below are worked out from
        // this, so it is checked first.
        QCOMPARE(slide->travel(), 300.0);
        slide->dragStart();
        slide->dragUpdate(fraction * 300);
        slide->dragEnd();
        shell.advance(std::chrono::milliseconds(600));
        QCOMPARE(confirmed, completes ? 1 : 0);
        QCOMPARE(int(feedback->haptics().count(MvHapticKind::lightImpact)), lightImpacts);
        // The control returns to its start in every row, also after a confirmation, once the
        // confirmed task has finished.
        QCOMPARE(slide->progress(), 0.0);
    }

    void slideGestures() {
        ShellRig shell;
        QWidget window;
        shell.context->environment().install(&window);
        MvPlatformFeedback *feedback = MvPlatformFeedback::attach(&window);
        // Switched on before the control is built, because the test later needs the accessible
        // button beside the track.
        feedback->setAccessibleNavigation(true);
        int confirmed = 0;
        MvSlideToConfirm::Options options;
        options.label = QStringLiteral("Slide to continue");
        options.buttonLabel = QStringLiteral("Continue");
        options.onConfirmed = [&confirmed]() -> QCoro::Task<> {
            ++confirmed;
            return []() -> QCoro::Task<> { co_return; }();
        };
        auto *slide = new MvSlideToConfirm(options, &window);
        slide->setGeometry(0, 0, 356, 120);
        window.show();
        shell.settle();

        // Each crossing of 90 % clicks once.
        slide->dragStart();
        // The updates are steps and not positions: 280 is 93 %, back to 250 is 83 %, and 280 again
        // is 93 %. The limit is passed upwards twice and downwards once, and the way down gives no
        // click.
        slide->dragUpdate(280);
        slide->dragUpdate(-30);
        slide->dragUpdate(30);
        QCOMPARE(int(feedback->haptics().count(MvHapticKind::selectionClick)), 2);
        // Goes back past the start, so the release must not confirm. The count is still 0 when it
        // is checked during the hold.
        slide->dragUpdate(-300);
        slide->dragEnd();
        shell.advance(std::chrono::milliseconds(400));

        // A progress frame repaints the track, not the button beside it.
        QVERIFY(slide->accessibleButton());
        // Both counters are made after the control has settled, so that its first paints are not
        // counted.
        PaintCounter trackPaints(slide->track());
        PaintCounter buttonPaints(slide->accessibleButton());
        slide->dragStart();
        slide->dragUpdate(30);
        shell.settle();
        QVERIFY(trackPaints.count > 0);
        QCOMPARE(buttonPaints.count, 0);
        slide->dragEnd();
        shell.advance(std::chrono::milliseconds(400));

        // A hold fills the track in 1200 ms of the clock.
        slide->holdStart();
        shell.advance(std::chrono::milliseconds(600));
        // Half of 1200 ms should give 0.5. The tolerance allows for progress that moves in steps
        // of the clock.
        QVERIFY(std::abs(slide->progress() - 0.5) < 0.05);
        QCOMPARE(confirmed, 0);
        // 600 and 700 make 1300 ms, just past the end. The hold confirms by itself, without
        // waiting for the release.
        shell.advance(std::chrono::milliseconds(700));
        QCOMPARE(confirmed, 1);
        shell.advance(std::chrono::milliseconds(400));

        // Released early it slides back with a light impact.
        feedback->clearHaptics();
        // The record was cleared just before, so the list below holds this hold only: one impact
        // for the start and one for sliding back from about 25 %.
        slide->holdStart();
        shell.advance(std::chrono::milliseconds(300));
        slide->holdEnd();
        shell.advance(std::chrono::milliseconds(400));
        QCOMPARE(slide->progress(), 0.0);
        QCOMPARE(feedback->haptics(), (QList<MvHapticKind>{MvHapticKind::lightImpact, MvHapticKind::lightImpact}));

        // Keyboard, the accessible button and the screen reader complete it without a drag.
        slide->track()->setFocus();
        // Each way adds one confirmation to the one from the hold: the key makes 2 and the button
        // 3. The advance between them lets the control return to its start first.
        QTest::keyClick(slide->track(), Qt::Key_Space);
        shell.advance(std::chrono::milliseconds(400));
        slide->accessibleButton()->activate();
        shell.advance(std::chrono::milliseconds(400));
        QCOMPARE(confirmed, 3);

        // Under reduced motion a hold completes at once.
        shell.context->environment().setReducedMotion(true);
        slide->holdStart();
        // The rig's clock is not advanced by 1200 ms here. If the hold still ran as an animation,
        // the fourth confirmation would not come in time.
        shell.settle();
        QCOMPARE(confirmed, 4);

        // A track of 56 or less travels 1.
        slide->setFixedWidth(50);
        shell.settle();
        // 50 - 56 would be negative, so the travel has a floor of 1 and never reaches zero.
        QCOMPARE(slide->travel(), 1.0);
    }

    // ---- gallery ---------------------------------------------------------------------------------

    void gallery_data() { addGalleryRows(); }
    // Walks the flow in the order a user meets it, from menu to profile, deletion page and final
    // dialog, and saves a picture at each stop. Each step builds on the one before, so a stop
    // cannot be moved or dropped alone.
    void gallery() {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        ShellRig shell({language});
        shell.context->environment().setPalette(zidurezPaletteOrDark(theme));
        ControllerRig rig;
        rig.signIn(QStringLiteral("u1"));
        QWidget window;
        shell.context->environment().install(&window);
        window.resize(1000, 760);
        auto *avatar = new QWidget(&window);
        avatar->setGeometry(960, 10, 28, 28);
        window.show();
        // Two kinds of time are needed. Animations follow the rig's clock, while the fake server's
        // answers need the real event loop. The condition that is never true simply keeps that
        // loop going for 50 ms, and the last advance runs what the answers have started.
        auto wait = [&](int ms = 500) {
            shell.advance(std::chrono::milliseconds(ms));
            ControllerRig::waitUntil([] { return false; }, 50);
            shell.advance(std::chrono::milliseconds(100));
        };
        // Keeps the pictures apart: the dark theme in Spanish gives names ending in "dark-es".
        const QString suffix = QStringLiteral("%1-%2").arg(theme, language);

        detach(showAccountMenu(avatar, rig.controller->user(), false, false));
        wait();
        saveToGallery(&window, QStringLiteral("account-menu-") + suffix);
        // The switch of themes is checked only in the dark rows, here and at the later stops,
        // which is enough to cover each stop without repeating it for every theme.
        if (theme == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(&window, shell.context->environment(), [&](int ms) { wait(ms); }, QStringLiteral("account-menu-") + suffix);
        // The menu has to be gone before the settings open, or it would be in the next pictures.
        QTest::keyClick(window.findChild<MvPopupRoute *>(), Qt::Key_Escape);
        wait();

        // Queued before the settings are opened, well ahead of the page that asks for it. The
        // four-digit count and the shared group fill the parts of the page that an empty summary
        // would leave bare.
        rig.server.enqueueFor("GET", "/api/account/delete",
                              AccountServer::ok(R"({"owned":{"tasks":1284,"groups":6,"documents":1},"sharedWithMe":2,)"
                                                R"("sharedGroups":[{"id":"g1","title":"Launch","collaborators":3}]})"));
        detach(showSettingsScreen(&window, rig.controller.get(), false, SettingsScreen::kProfile, shell.context.get()));
        wait();
        saveToGallery(&window, QStringLiteral("account-profile-") + suffix);
        if (theme == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(&window, shell.context->environment(), [&](int ms) { wait(ms); }, QStringLiteral("account-profile-") + suffix);
        window.findChild<AccountDangerZone *>()->button()->activate();
        wait();
        auto *page = window.findChild<AccountDeletionPage *>();
        QVERIFY(ControllerRig::waitUntil([page] { return !page->loading(); }));
        wait();
        saveToGallery(&window, QStringLiteral("account-deletion-") + suffix);
        if (theme == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(&window, shell.context->environment(), [&](int ms) { wait(ms); }, QStringLiteral("account-deletion-") + suffix);
        window.findChild<MvSlideToConfirm *>()->activate();
        wait();
        auto *dialog = window.findChild<AccountDeletionFinalDialog *>();
        QVERIFY(dialog);
        // Takes the phrase from the dialog class, so that it fits the language of the row. The
        // password stays empty, and the dialog is never submitted.
        dialog->findChild<MvTextField *>(QStringLiteral("account-delete-phrase"))->setText(AccountDeletionFinalDialog::phrase());
        wait();
        saveToGallery(&window, QStringLiteral("account-deletion-dialog-") + suffix);
        if (theme == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(&window, shell.context->environment(), [&](int ms) { wait(ms); }, QStringLiteral("account-deletion-dialog-") + suffix);
        // The controller is stopped while the window still exists. The window is declared after
        // the rig and so is destroyed first, which keeps the controller object alive for as long
        // as the widgets may refer to it.
        rig.controller->dispose();
    }
};

// Creates the application object that widgets need and runs the slots above. The class is declared
// in a source file, so its generated moc code has to be included after it.
QTEST_MAIN(TestAccountScreens)
#include "tst_account_screens.moc"
