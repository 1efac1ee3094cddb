// The Reminders section with its AI alert card and the Connections section's MCP card and dialog,
// over a signed-in server account (real sockets to the scriptable server) and over the demo.

#include "../shell_rig.h"
#include "state/struct_rig.h"

#include "app/core/detach.h"
#include "app/presentation/settings/mcp_connections_settings.h"
#include "app/presentation/account/onboarding/onboarding_connect_ai.h"
#include "app/presentation/settings/reminders_settings.h"
#include "app/presentation/settings/settings_catalog.h"
#include "app/presentation/settings/settings_screen.h"
#include "app/state/signals/ai_signal_prefs.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_toggle.h"
#include "app/ui/zidurez_palette.h"
#include "support/gallery_output.h"
#include "support/theme_check.h"
#include "zidurez_build_config.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// A signed-in server account with the kit installed on a window.
struct ServerRig {
    // Members are destroyed in reverse order, so the window and the widgets parented to it go
    // first, while the shell's context and the rig's controller they were built on still exist.
    // Keep the window last.
    ShellRig shell;
    StructRig rig;
    std::unique_ptr<QWidget> window;

    // Signs in before any widget exists, so panels added later start from a signed-in controller.
    // The environment is installed before the window is shown, and the fixed size leaves room for
    // the 900 by 1100 widgets that add() places in it.
    explicit ServerRig(QStringList languages = {QStringLiteral("en")}) : shell(std::move(languages)) {
        rig.signIn();
        window = std::make_unique<QWidget>();
        shell.context->environment().install(window.get());
        window->resize(1000, 1200);
        window->show();
    }
    OpenController &c() { return *rig.controller; }
    // The window takes ownership, so tests never delete what they add. QWidget::setParent hides a
    // widget, which is why show() follows it. The short spin lets the event loop start the
    // widget's work, so a test queues its server replies before calling this.
    template <typename T> T *add(T *widget) {
        widget->setParent(window.get());
        widget->resize(900, 1100);
        widget->show();
        spinFor(20);
        return widget;
    }
    // Searches the whole tree under the window by object name, dialogs included when they are
    // parented there. It gives null when nothing matches, and several tests use that null as proof
    // that a widget is absent.
    template <typename T> T *find(const QString &name) { return window->findChild<T *>(name); }
    // Lets a dialog finish opening (its animation runs on the engine's clock) and finds its button.
    MvButton *buttonLabelled(const QString &label) {
        // Waiting in real time would not finish the animation; the engine's clock has to be moved
        // by hand.
        shell.advance(std::chrono::milliseconds(400));
        MvButton *found = nullptr;
        // The loop runs to the end, so the last match wins when several buttons share a label, and
        // the result is null when none does. Callers dereference it directly, so a changed label
        // crashes the test instead of failing a check.
        for (MvButton *b : window->findChildren<MvButton *>())
            if (b->label() == label) found = b;
        return found;
    }
};

// Starts from the optional fields and then writes the id and name over them, so the two arguments
// win over the same keys in extra. With {"expiresAt": ...} as extra the row has three keys.
Json tokenRow(const char *id, const char *name, Json extra = Json::object()) {
    Json row = extra;
    row["id"] = id;
    row["name"] = name;
    return row;
}

} // namespace

// Qt Test runs the private slots in turn, and a slot ending in _data supplies the rows for the
// slot of the same name. Most tests follow one path: queue replies on the fake server, add the
// widget, spin until its loading state settles, then check both the widget and the requests the
// server recorded. Each test builds its own rig, so no account or queued reply carries over.
class TestSettingsConnections : public QObject {
    Q_OBJECT

private slots:
    // The clipboard belongs to the whole process and outlives each rig. Clearing it before each
    // test keeps text copied by one test from satisfying the copy check of another.
    void init() { QGuiApplication::clipboard()->clear(); }

    // ---- reminders -------------------------------------------------------------------------------

    void remindersAskForASignInInTheDemo() {
        ShellRig shell;
        ZidurezController &controller = shell.demo();
        shell.run(controller.login(QString(), QString()));
        // Declared after the shell, so it is destroyed first and takes the panel with it while the
        // demo controller is still alive.
        QWidget window;
        shell.context->environment().install(&window);
        auto *panel = new RemindersSettingsPanel(&controller, &window);
        window.show();
        shell.settle();
        QVERIFY(!panel->loading());
        QCOMPARE(panel->message().value_or(QString()), QStringLiteral("Sign in with your account to set up reminders."));
        QVERIFY(!panel->preferences());
        // The AI alert card stays usable although the reminder preferences could not be loaded:
        // the two halves of the panel do not depend on each other.
        QVERIFY(panel->aiCard()->isVisible());
    }

    void remindersLoad_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("warning");
        QTest::newRow("no preferences, no flags") << QByteArray("{}") << true << QString();
        // Both flags are false here, so two warnings could apply. The missing email service takes
        // precedence, since verifying an address would not help without it.
        QTest::newRow("email not set up wins") << QByteArray(R"({"preferences":{},"emailReady":false,"emailVerified":false})") << true
                                               << "The email service needs to be set up by the administrator.";
        QTest::newRow("not verified") << QByteArray(R"({"preferences":{"email":true},"emailVerified":false})") << true
                                      << "Verify your email to receive reminders.";
        // Valid JSON of the wrong shape counts as a failed load, while the empty object in the
        // first row counts as a loaded set of defaults.
        QTest::newRow("not an object") << QByteArray(R"("nope")") << false << QString();
        QTest::newRow("preferences not an object") << QByteArray(R"({"preferences":5})") << false << QString();
    }
    void remindersLoad() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, loaded);
        QFETCH(QString, warning);
        ServerRig s;
        s.rig.server.enqueueFor("GET", "/api/reminders", ok(parseJson(reply)));
        auto *panel = s.add(new RemindersSettingsPanel(&s.c()));
        QVERIFY(spinUntil([&] { return !panel->loading(); }));
        // Loading has ended, but the controls may still be waiting for the event loop to update
        // them, so they get a moment before being read.
        spinFor(20);
        QCOMPARE(panel->preferences().has_value(), loaded);
        if (!loaded) {
            QCOMPARE(panel->message().value_or(QString()), QStringLiteral("Connect to load and save your reminders."));
            QVERIFY(!s.find<QWidget>("reminders-save")->isVisibleTo(panel));
            return;
        }
        // The expected switch state comes from the raw reply text: only the "not verified" row
        // contains "email":true, so the switch must be off in the other loaded rows.
        QCOMPARE(s.find<MvSwitch>("reminders-email")->value(), reply.contains("\"email\":true"));
        // No row stores a time or a zone, so this line and the next check the defaults the panel
        // shows for missing keys.
        QCOMPARE(s.find<MvButton>("reminders-time")->label(), QStringLiteral("08:00"));
        QCOMPARE(s.find<MvSelect>("reminders-zone")->shownText(), QStringLiteral("Colombia · Bogotá (UTC−5)"));
        auto *line = s.find<SettingsText>("reminders-email-warning");
        // isVisibleTo asks whether the line would show if the panel did, so the check does not
        // depend on the state of the window above it.
        QCOMPARE(line->isVisibleTo(panel), !warning.isEmpty());
        if (!warning.isEmpty()) QCOMPARE(line->text(), warning);
    }

    void zonesOfferAStoredZoneFirst() {
        const auto zones = RemindersSettingsPanel::zoneChoices(QStringLiteral("Asia/Tokyo"));
        // There are eight built-in zones. Asia/Tokyo is not among them, so it is put in front and
        // makes nine; UTC is one of them, so below the count stays at eight with no duplicate.
        QCOMPARE(zones.size(), 9);
        QCOMPARE(zones.first(), qMakePair(QStringLiteral("Asia/Tokyo"), QStringLiteral("Asia/Tokyo")));
        QCOMPARE(zones.at(1).first, QStringLiteral("America/Bogota"));
        // Underscores become spaces while the slashes stay, so a zone without a label of its own
        // is still readable.
        QCOMPARE(RemindersSettingsPanel::zoneLabel(QStringLiteral("America/Argentina/Buenos_Aires")),
                 QStringLiteral("America/Argentina/Buenos Aires"));
        QCOMPARE(RemindersSettingsPanel::zoneChoices(QStringLiteral("UTC")).size(), 8);
    }

    void pickerStartsAtTheStoredTime_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QTime>("start");
        QTest::newRow("7:5") << "7:5" << QTime(7, 5);
        // Three parts are not accepted as hours and minutes, so the whole text is rejected and the
        // picker opens at 08:00, not at 08:30.
        QTest::newRow("with seconds") << "8:30:00" << QTime(8, 0);
        QTest::newRow("no colon") << "0830" << QTime(8, 0);
        QTest::newRow("letters") << "ab:cd" << QTime(8, 0);
        // Numbers out of range are clamped one by one instead of rejected: 27 becomes 23 and 75
        // becomes 59.
        QTest::newRow("out of range") << "27:75" << QTime(23, 59);
    }
    void pickerStartsAtTheStoredTime() {
        QFETCH(QString, stored);
        QFETCH(QTime, start);
        QCOMPARE(RemindersSettingsPanel::pickerStart(stored), start);
        // With no stored time the picker uses the same 08:00 as for text it cannot parse.
        QCOMPARE(RemindersSettingsPanel::pickerStart(std::nullopt), QTime(8, 0));
        QCOMPARE(RemindersSettingsPanel::timeText(QTime(9, 5)), QStringLiteral("09:05"));
    }

    void savingSendsOnceHoldsTheControlsAndKeepsOtherKeys() {
        ServerRig s;
        // The stored time lacks its zeros, the zone is outside the built-in list, and "digest" is
        // a key the panel has no control for. Each has to survive the save.
        s.rig.server.enqueueFor("GET", "/api/reminders",
                                ok(Json{{"preferences", Json{{"email", false}, {"time", "7:5"}, {"timeZone", "Asia/Tokyo"}, {"digest", Json{{"weekly", true}}}}}}));
        FakeResponse slow = ok(Json{{"email", true}, {"time", "07:05"}, {"timeZone", "Asia/Tokyo"}, {"digest", Json{{"weekly", true}}}});
        // Holding back the reply for 300 ms keeps the save in flight long enough to check the busy
        // state below.
        slow.headDelayMs = 300;
        s.rig.server.enqueueFor("PUT", "/api/reminders", slow);
        auto *panel = s.add(new RemindersSettingsPanel(&s.c()));
        QVERIFY(spinUntil([&] { return !panel->loading(); }));
        QCOMPARE(s.find<MvSelect>("reminders-zone")->shownText(), QStringLiteral("Asia/Tokyo"));
        s.find<MvSwitch>("reminders-email")->activate();
        // The switch changes the preferences held by the panel at once; saving only sends what is
        // already there.
        QCOMPARE(panel->preferences()->value("email", false), true);
        auto *save = s.find<MvButton>("reminders-save");
        save->activate();
        // The second press comes while the first save is running and must be ignored. The single
        // recorded PUT further down proves it.
        save->activate();
        QVERIFY(panel->saving());
        QCOMPARE(save->label(), QStringLiteral("Saving…"));
        // While the save runs the controls wait with the button: an edit now would be replaced.
        s.find<MvSwitch>("reminders-email")->activate();
        QCOMPARE(panel->preferences()->value("email", false), true);
        QVERIFY(!s.find<MvButton>("reminders-time")->isButtonEnabled());
        QVERIFY(!s.find<MvSelect>("reminders-zone")->isActive());
        QVERIFY(spinUntil([&] { return !panel->saving(); }));
        const QList<RecordedRequest> puts = s.rig.requestsTo("PUT", "/api/reminders");
        QCOMPARE(puts.size(), 1);
        const Json sent = bodyOf(puts.first());
        // The whole preferences object is sent back, including the key the panel does not know.
        // Sending only the edited fields would lose the digest setting.
        QCOMPARE(sent["digest"], (Json{{"weekly", true}}));
        // An untouched time goes out exactly as it was stored, "7:5". The message below says 07:05
        // because it is built from values after the reply.
        QCOMPARE(sent["time"], Json("7:5"));
        QCOMPARE(panel->message().value_or(QString()), QStringLiteral("Saved. Daily summary at 07:05 (Asia/Tokyo)."));
        QVERIFY(s.find<MvButton>("reminders-time")->isButtonEnabled());

        // A failed save keeps the edits and says why.
        s.rig.server.enqueueFor("PUT", "/api/reminders", failure(422, QStringLiteral("Choose a valid time zone.")));
        // Edits the preferences directly instead of through the select, then awaits save(), so the
        // refused value is known to be UTC when the panel is checked for having kept it.
        panel->set(QStringLiteral("timeZone"), "UTC");
        waitResult(panel->save());
        QCOMPARE(panel->message().value_or(QString()), QStringLiteral("Choose a valid time zone."));
        QCOMPARE(panel->storedZone(), QStringLiteral("UTC"));
    }

    void aiAlertsAskForPermissionOnEachTurnOn() {
        ServerRig s;
        // The preferences belong to the shell's context and the card only follows them. That is
        // why the test can later change them behind the card's back.
        AiSignalPrefs *prefs = &s.shell.context->aiSignalPrefs();
        auto *card = s.add(new AiSignalSettingsCard(prefs));
        int asked = 0;
        card->setPermissionRequest([&asked] { ++asked; });
        QVERIFY(card->toggle()->value());
        card->toggle()->activate();
        QVERIFY(!prefs->notify());
        QVERIFY(!card->toggle()->value());
        // The toggle starts on and was just turned off. These three presses turn it on, off and on
        // again, so permission is asked for twice: on each turn-on, and not on a turn-off.
        card->toggle()->activate();
        card->toggle()->activate();
        card->toggle()->activate();
        QVERIFY(prefs->notify());
        QCOMPARE(asked, 2);
        // A change made outside the card must move its toggle too, or the card would show a state
        // that is no longer stored.
        prefs->setNotify(false); // another card or the file
        QVERIFY(!card->toggle()->value());
    }

    // ---- MCP ----------------------------------------------------------------------------------------

    void mcpAddressFromTheOrigin_data() {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("address");
        // The expected fallback is built from the configured host, so the test holds for whatever
        // host the build uses.
        const QString product = QStringLiteral("https://") + QString::fromUtf8(build::kMcpHost) + QStringLiteral("/api/mcp");
        // A port that is not the scheme's default is kept, while 443 on https is dropped. Path,
        // query and fragment are replaced by /api/mcp. An origin that is not a web address, or no
        // origin, gives the product's own address.
        QTest::newRow("explicit port") << "http://localhost:8080" << "http://localhost:8080/api/mcp";
        QTest::newRow("default https port") << "https://work.example.com:443" << "https://work.example.com/api/mcp";
        QTest::newRow("path dropped") << "https://work.example.com/app?x=1#y" << "https://work.example.com/api/mcp";
        QTest::newRow("other scheme") << "ftp://work.example.com" << product;
        QTest::newRow("none") << QString() << product;
    }
    void mcpAddressFromTheOrigin() {
        QFETCH(QString, origin);
        QFETCH(QString, address);
        QCOMPARE(onbMcpUrlFor(origin.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl(origin))), address);
    }

    void mcpScopeTexts() {
        QCOMPARE(McpScopeOption::catalogue().size(), 11);
        QCOMPARE(McpScopeOption::labelFor(QStringLiteral("memory:write")), QStringLiteral("Memory"));
        // A scope missing from the catalogue is labelled with its raw id and has an empty
        // description, so a scope added by the server still appears.
        QCOMPARE(McpScopeOption::labelFor(QStringLiteral("x:y")), QStringLiteral("x:y"));
        QCOMPARE(McpScopeOption::descriptionFor(QStringLiteral("x:y")), QString());
        QCOMPARE(mcpDate(std::nullopt, Language::english), QString());
    }

    void mcpCardWithoutAnApiShowsOnlyTheAddress() {
        ServerRig s;
        // A null API puts the card in its signed-out form even though the rig has an account: what
        // counts is the pointer it was given, not the session. Copying the address must still
        // work, and nothing may reach the server.
        auto *card = s.add(new McpConnectionsCard(nullptr, QStringLiteral("https://x.test/api/mcp")));
        QVERIFY(s.find<QWidget>("mcp-signed-out"));
        QVERIFY(!s.find<QWidget>("mcp-new"));
        QVERIFY(!s.find<QWidget>("mcp-list"));
        s.find<McpCopyBox>("mcp-url")->copyButton()->activate();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://x.test/api/mcp"));
        QVERIFY(s.rig.server.requests().isEmpty());
        Q_UNUSED(card);
    }

    void mcpListShowsActiveConnections() {
        ServerRig s;
        // Five rows go in and three stay. "Gone" is dropped for its revokedAt and "Old" for an
        // expiry in the past. "Odd" is listed in spite of its unusual id.
        s.rig.server.enqueueFor("GET", "/api/mcp-tokens",
                                ok(Json::array({tokenRow("0123456789abcdef", "Laptop", Json{{"createdAt", "2026-01-05T10:00:00.000Z"}, {"scopes", Json::array({"read", "tasks:write"})}}),
                                                tokenRow("fedcba9876543210", "OAuth · Desk", Json{{"lastUsedAt", "2026-02-01T10:00:00.000Z"}, {"expiresAt", "2099-01-01T00:00:00.000Z"}}),
                                                tokenRow("bad-id", "Odd"),
                                                tokenRow("1111111111111111", "Gone", Json{{"revokedAt", "2026-01-01T00:00:00.000Z"}}),
                                                tokenRow("2222222222222222", "Old", Json{{"expiresAt", "2000-01-01T00:00:00.000Z"}})})));
        auto *card = s.add(new McpConnectionsCard(s.c().mcpTokensApi(), onbMcpUrlFor(s.c().workspaceOrigin())));
        QVERIFY(spinUntil([&] { return card->connections().has_value(); }));
        spinFor(20);
        QCOMPARE(card->connections()->size(), 3);
        // Each tile has a child of the same name for its details, so the search starts inside the
        // tile with the given id. A search from the window could return another tile's text.
        auto details = [&](const char *id) { return s.find<McpConnectionTile>(QStringLiteral("mcp-token-") + id)->findChild<SettingsText *>("mcp-token-details")->text(); };
        // This row has no lastUsedAt, and the next one no createdAt. A missing date is replaced by
        // a phrase, but a missing expiry leaves that part out altogether.
        QVERIFY(details("0123456789abcdef").endsWith(QStringLiteral(" · Not used yet")));
        QVERIFY(details("fedcba9876543210").startsWith(QStringLiteral("Created recently · Used ")));
        QVERIFY(details("fedcba9876543210").contains(QStringLiteral(" · Expires ")));
        QVERIFY(!details("0123456789abcdef").contains(QStringLiteral("Expires")));
        QVERIFY(s.find<McpConnectionTile>("mcp-token-0123456789abcdef")->revokeButton()->isActive());
        // A row whose id is not of the expected form is shown but cannot be revoked, as its id
        // would have to go into the request path.
        QVERIFY(!s.find<McpConnectionTile>("mcp-token-bad-id")->revokeButton()->isActive());
    }

    void mcpRevokeHoldsTheOtherTilesAndReloadsWhenUncertain() {
        ServerRig s;
        const Json list = Json::array({tokenRow("0123456789abcdef", "Laptop"), tokenRow("fedcba9876543210", "Desk")});
        s.rig.server.enqueueFor("GET", "/api/mcp-tokens", ok(list));
        auto *card = s.add(new McpConnectionsCard(s.c().mcpTokensApi(), QStringLiteral("https://x.test/api/mcp")));
        QVERIFY(spinUntil([&] { return card->connections().has_value(); }));
        FakeResponse slow = ok(Json::object());
        slow.headDelayMs = 300;
        s.rig.server.enqueueFor("DELETE", "/api/mcp-tokens/0123456789abcdef", slow);
        // The call first waits for the confirmation dialog. Its result is kept so that the test
        // can answer the dialog and then wait for the whole operation to end.
        auto revoking = card->revoke(card->connections()->first());
        spinFor(50);
        s.buttonLabelled(QStringLiteral("Yes, revoke"))->activate();
        // The id is set once the answer is yes, and the delayed reply keeps the tiles in that
        // state for the checks below.
        QVERIFY(spinUntil([&] { return card->revokingId().has_value(); }));
        spinFor(20);
        // The tile being revoked loses its button, while the other tile keeps one that is
        // inactive, so a second revocation cannot start before the first has ended.
        QVERIFY(!s.find<McpConnectionTile>("mcp-token-0123456789abcdef")->revokeButton());
        QVERIFY(s.find<McpConnectionTile>("mcp-token-0123456789abcdef")->revoking());
        QVERIFY(!s.find<McpConnectionTile>("mcp-token-fedcba9876543210")->revokeButton()->isActive());
        waitResult(revoking);
        // No further list reply was queued: after a confirmed deletion the row is taken out of the
        // list already held.
        QCOMPARE(card->connections()->size(), 1);
        QCOMPARE(card->connections()->first().id, QStringLiteral("fedcba9876543210"));

        // Cancelled: nothing is sent.
        auto declined = card->revoke(card->connections()->first());
        spinFor(50);
        s.buttonLabelled(QStringLiteral("Cancel"))->activate();
        waitResult(declined);
        QCOMPARE(s.rig.requestsTo("DELETE", "/api/mcp-tokens/fedcba9876543210").size(), 0);

        // The connection dropped with the request: the server may have revoked it, so the list is read again.
        s.rig.server.enqueueFor("DELETE", "/api/mcp-tokens/fedcba9876543210", failure(500, QStringLiteral("Busy")));
        s.rig.server.enqueueFor("GET", "/api/mcp-tokens", ok(Json::array()));
        // Counted just before the call, so the check below measures only the read this revocation
        // causes.
        const int reads = s.rig.requestsTo("GET", "/api/mcp-tokens").size();
        auto uncertain = card->revoke(card->connections()->first());
        spinFor(50);
        s.buttonLabelled(QStringLiteral("Yes, revoke"))->activate();
        waitResult(uncertain);
        QCOMPARE(s.rig.requestsTo("GET", "/api/mcp-tokens").size(), reads + 1);
        QVERIFY(card->connections()->isEmpty());
        // The id must be cleared after a failure as well, or the tiles would stay locked.
        QVERIFY(!card->revokingId());
    }

    // A token is the server's text: shown as the characters it holds, never read as markup.
    void mcpTokenIsShownAsTheCharactersItHolds() {
        ServerRig s;
        // Holds both tags and entities. Read as markup, <b> would vanish and &lt; would turn into
        // a bracket, so either mistake changes the text compared below.
        const QString token = QStringLiteral("zid_<b>secret</b>_&lt;token&gt;");
        auto *box = s.add(new McpCopyBox(token, QStringLiteral("Copy token"), [] {}, true));
        auto *label = box->findChild<QLabel *>(QStringLiteral("mcp-copy-text"));
        QVERIFY(label);
        // What a screen reader reads is what is drawn: the label's text as a document would show it.
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(label);
        QVERIFY(read);
        QCOMPARE(read->text(QAccessible::Name), token);
    }

    void mcpCreateShowsTheTokenOnceAndForgetsIt() {
        ServerRig s;
        s.rig.server.enqueueFor("GET", "/api/mcp-tokens", ok(Json::array({tokenRow("fedcba9876543210", "Desk")})));
        auto *card = s.add(new McpConnectionsCard(s.c().mcpTokensApi(), QStringLiteral("https://x.test/api/mcp")));
        QVERIFY(spinUntil([&] { return card->connections().has_value(); }));
        s.find<MvButton>("mcp-new")->activate();
        // The dialog is created from the event loop after the press, so it has to be waited for.
        // It is then looked up by name, since the press returns nothing.
        QVERIFY(spinUntil([&] { return s.find<McpCreateConnectionDialog>("mcp-create-dialog") != nullptr; }));
        auto *dialog = s.find<McpCreateConnectionDialog>("mcp-create-dialog");
        spinFor(30);
        // "read" is always granted; spaces alone do not make a name.
        auto *read = s.find<MvCheckbox>("mcp-scope-read");
        QVERIFY(read->value());
        // The press must have no effect: a connection without "read" cannot be requested from this
        // form.
        read->activate();
        QVERIFY(dialog->scopes().contains(QStringLiteral("read")));
        auto *field = s.find<MvTextField>("mcp-name");
        QTest::keyClicks(field->lineEdit(), QStringLiteral("   "));
        // name() returns the text as typed. The spaces are discounted only when deciding whether
        // the form can be sent.
        QCOMPARE(dialog->name(), QStringLiteral("   "));
        spinFor(10);
        QVERIFY(!s.find<MvButton>("mcp-create-submit")->isButtonEnabled());
        // Calls submit() past the disabled button, which shows that the method checks the name
        // itself and sends nothing.
        waitResult(dialog->submit());
        QVERIFY(s.rig.requestsTo("POST", "/api/mcp-tokens").isEmpty());
        // Escape leaves the dialog open.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(field->lineEdit(), &escape);
        // Escape goes to the field and also to the widget holding the dialog, since a key the
        // field does not use would normally travel up to its parents.
        QCoreApplication::sendEvent(dialog->parentWidget(), &escape);
        spinFor(30);
        QVERIFY(s.find<McpCreateConnectionDialog>("mcp-create-dialog"));

        // A reply without a token keeps the form with the client's message.
        s.rig.server.enqueueFor("POST", "/api/mcp-tokens", ok(tokenRow("0123456789abcdef", "Codex")));
        // Removes the three spaces typed earlier, so the name sent is exactly "Codex".
        field->lineEdit()->clear();
        QTest::keyClicks(field->lineEdit(), QStringLiteral("Codex"));
        s.find<MvCheckbox>("mcp-scope-tasks:write")->activate();
        waitResult(dialog->submit());
        QCOMPARE(dialog->error().value_or(QString()),
                 QStringLiteral("The server didn't return the token. Refresh the list and check your connections."));
        // Without a token the dialog must not switch to its token view, where there would be
        // nothing to copy. It stays on the form, which the next submit reuses.
        QVERIFY(!dialog->holdsToken());
        const Json firstBody = bodyOf(s.rig.requestsTo("POST", "/api/mcp-tokens").first());
        // The "read" that could not be unticked comes first, followed by the scope ticked above.
        QCOMPARE(firstBody["scopes"], (Json::array({"read", "tasks:write"})));

        Json created = tokenRow("0123456789abcdef", "Codex");
        created["token"] = "zid_secret_token";
        s.rig.server.enqueueFor("POST", "/api/mcp-tokens", ok(created));
        const int reads = s.rig.requestsTo("GET", "/api/mcp-tokens").size();
        waitResult(dialog->submit());
        QVERIFY(dialog->holdsToken());
        spinFor(20);
        QVERIFY(s.find<QWidget>("mcp-token-created"));
        QCOMPARE(s.find<McpCopyBox>("mcp-token-value")->value(), QStringLiteral("zid_secret_token"));
        // The new row comes from the creation reply, with no read of the list.
        QCOMPARE(card->connections()->first().id, QStringLiteral("0123456789abcdef")); // inserted at the top
        s.find<MvButton>("mcp-token-copy")->activate();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("zid_secret_token"));
        QCOMPARE(s.find<MvButton>("mcp-token-copy")->label(), QStringLiteral("Copied"));
        // Closing may delete the box at once or later. The guarded pointer turns null if it is
        // gone, and if it is still there its text must already be empty, so the token does not
        // linger through the closing animation.
        QPointer<McpCopyBox> box = s.find<McpCopyBox>("mcp-token-value");
        s.find<MvButton>("mcp-token-done")->activate();
        QVERIFY(!dialog || !dialog->holdsToken());
        QVERIFY(!box || box->value().isEmpty());
        s.shell.advance(std::chrono::milliseconds(400)); // the closing animation runs on the engine's clock
        QVERIFY(!s.find<McpCreateConnectionDialog>("mcp-create-dialog"));
        QCOMPARE(s.rig.requestsTo("GET", "/api/mcp-tokens").size(), reads); // "Done" after creating does not reload
    }

    void mcpCancelledDialogReloadsTheList() {
        ServerRig s;
        s.rig.server.enqueueFor("GET", "/api/mcp-tokens", ok(Json::array()));
        auto *card = s.add(new McpConnectionsCard(s.c().mcpTokensApi(), QStringLiteral("https://x.test/api/mcp")));
        QVERIFY(spinUntil([&] { return card->connections().has_value(); }));
        QVERIFY(s.find<QWidget>("mcp-empty")->isVisibleTo(card));
        // Queued before the dialog opens, so it is ready for the reload that follows the cancel.
        // It holds a connection the card has not seen, which makes the reload visible.
        s.rig.server.enqueueFor("GET", "/api/mcp-tokens", ok(Json::array({tokenRow("0123456789abcdef", "Codex")})));
        auto creating = card->create();
        QVERIFY(spinUntil([&] { return s.find<MvButton>("mcp-create-cancel") != nullptr; }));
        spinFor(30);
        s.find<MvButton>("mcp-create-cancel")->activate();
        // Ends only after the dialog has closed and the list has been read again, so the checks
        // need no further waiting. A cancelled dialog cannot tell the card whether a connection
        // was created, hence the reload.
        waitResult(creating);
        QCOMPARE(card->connections()->size(), 1);
        QCOMPARE(s.rig.requestsTo("GET", "/api/mcp-tokens").size(), 2);
    }

    void connectionsSectionInTheSettings() {
        ServerRig s;
        s.rig.server.enqueueFor("GET", "/api/mcp-tokens", ok(Json::array()));
        // The screen's task lasts as long as the screen is open, so it is detached; waiting for it
        // here would block the test.
        detach(showSettingsScreen(s.window.get(), &s.c(), false, SettingsScreen::kConnections, s.shell.context.get()));
        s.shell.advance(std::chrono::milliseconds(400));
        QVERIFY(s.window->findChild<ConnectionsSettingsPanel *>());
        auto *url = s.find<McpCopyBox>("mcp-url");
        // The card must show the address derived from the account's own server, not a fixed one.
        QCOMPARE(url->value(), onbMcpUrlFor(s.c().workspaceOrigin()));
        QVERIFY(s.find<MvButton>("mcp-new"));
    }

    // ---- gallery ---------------------------------------------------------------------------------

    void gallery_data() { addGalleryRows(); }
    void gallery() {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        ServerRig s({language});
        s.shell.context->environment().setPalette(zidurezPaletteOrDark(theme));
        s.window->resize(1100, 900);
        // A handler answers by path however often and in whatever order the sections ask, which a
        // queue of single replies could not do while the screen moves between sections.
        s.rig.server.setDefaultHandler([](const RecordedRequest &r) {
            if (r.path() == "/api/reminders")
                return ok(Json{{"preferences", Json{{"email", true}, {"time", "07:30"}, {"timeZone", "Europe/Madrid"}}}, {"emailVerified", false}});
            if (r.path() == "/api/integrations/google-calendar/status")
                return ok(Json{{"configured", true}, {"connected", false}, {"mobileConnect", 1}});
            if (r.path() == "/api/mcp-tokens")
                return ok(Json::array({tokenRow("0123456789abcdef", "Codex on my laptop",
                                                Json{{"prefix", "zid_3f9a"}, {"createdAt", "2026-01-05T10:00:00.000Z"},
                                                     {"scopes", Json::array({"read", "tasks:write", "documents:write"})}}),
                                       tokenRow("fedcba9876543210", "OAuth · Desk assistant", Json{{"lastUsedAt", "2026-02-01T10:00:00.000Z"}})}));
            return failure(404, QStringLiteral("Not found"));
        });
        detach(showSettingsScreen(s.window.get(), &s.c(), false, SettingsScreen::kReminders, s.shell.context.get()));
        s.shell.advance(std::chrono::milliseconds(400));
        // The panel may not exist yet when the first check runs, so the pointer is tested before
        // it is used.
        QVERIFY(spinUntil([&] { auto *p = s.window->findChild<RemindersSettingsPanel *>(); return p && !p->loading(); }));
        s.shell.advance(std::chrono::milliseconds(100));
        saveToGallery(s.window.get(), QStringLiteral("settings-reminders-%1-%2").arg(theme, language));
        // The theme switch is checked only in the dark rows, at each of the three stops, after the
        // picture has been saved so that the switching cannot alter it.
        if (theme == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(s.window.get(), s.shell.context->environment(), [&](int ms) { s.shell.advance(std::chrono::milliseconds(ms)); }, QStringLiteral("settings-reminders-%1-%2").arg(theme, language));
        s.window->findChild<SettingsScreen *>()->selectSection(SettingsScreen::kConnections);
        QVERIFY(spinUntil([&] { auto *c = s.window->findChild<McpConnectionsCard *>(); return c && c->connections().has_value(); }));
        s.shell.advance(std::chrono::milliseconds(100));
        saveToGallery(s.window.get(), QStringLiteral("settings-connections-%1-%2").arg(theme, language));
        if (theme == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(s.window.get(), s.shell.context->environment(), [&](int ms) { s.shell.advance(std::chrono::milliseconds(ms)); }, QStringLiteral("settings-connections-%1-%2").arg(theme, language));
        // Left open on purpose: the picture needs the dialog on screen, so nothing waits for its
        // result.
        detach(s.window->findChild<McpConnectionsCard *>()->create());
        s.shell.advance(std::chrono::milliseconds(400));
        saveToGallery(s.window.get(), QStringLiteral("settings-mcp-create-%1-%2").arg(theme, language));
        if (theme == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(s.window.get(), s.shell.context->environment(), [&](int ms) { s.shell.advance(std::chrono::milliseconds(ms)); }, QStringLiteral("settings-mcp-create-%1-%2").arg(theme, language));
    }
};

// The class is declared in a source file, so the generated .moc file has to be included here,
// after the class, for its slots to be found.
QTEST_MAIN(TestSettingsConnections)
#include "tst_settings_connections.moc"
