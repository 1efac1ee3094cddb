/*
 * Tests sign-in through an OAuth flow run by the server, from building the start address and
 * parsing the callback to trading the grant for a session, along with Apple sign-in and the
 * account operations. A scripted authenticator plays the browser, a fake clock drives the
 * time-out, and a fake HTTP server hands out queued replies in order and records requests.
 * Table-driven tests come in pairs: the slot ending in _data fills the rows that its namesake runs
 * one at a time. The slots share only the language setting, which must be made first because
 * messages are compared as English text.
 */
#include "server_test_rig.h"
#include "support/scripted_web_authenticator.h"

#include "app/core/secure_random.h"
#include "app/data/account_api.h"
#include "app/data/server_oauth.h"
#include "app/platform/web_authenticator.h"

#include <QUrlQuery>
#include <QtTest>
#include <qcoro/qcorosignal.h>

using namespace zidurez;
using namespace zidurez::test;
using namespace std::chrono_literals;

namespace {

// 26 lower-case letters, the 10 from A to J, 0123, the two symbols and the 9 add up to the one
// accepted length. Having both - and _ in it shows that the parser takes the two symbols of the
// base64url alphabet; the rows below cut or extend this value.
const QString kCode = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123-_9"); // 43

using ScriptedAuthenticator = ScriptedWebAuthenticator;

// Builds the callback that a browser would deliver for this start address. The state is copied out
// of the address because the flow makes it up itself and the test can't know it beforehand.
// `extra` is appended as raw query text, so it has to be percent-encoded already. The
// three-argument arg() replaces in one pass, so a % inside a value isn't taken for a placeholder.
QUrl callbackFor(const QUrl &start, const QString &provider, const QString &extra) {
    const QString state = QUrlQuery(start).queryItemValue(QStringLiteral("mobile_state"));
    return QUrl(QStringLiteral("zid.urazavuvuz.ezoduvi://auth/%1?state=%2&%3").arg(provider, state, extra));
}

// Member order matters here: `flow` is initialised from the authenticator and the address of the
// clock, so both must be declared before it. Destruction runs the other way round, so the clock
// outlives the flow that points at it.
struct OAuthRig {
    FakeClock clock;
    // Shared with the flow, so a test can set the scripted answer before the call and read the
    // recorded address, scheme and cancel count afterwards.
    std::shared_ptr<ScriptedAuthenticator> authenticator = std::make_shared<ScriptedAuthenticator>();
    ServerOAuth flow{QUrl(QStringLiteral("https://zidurez.example/")), authenticator,
                     [](qsizetype n) { return secureRandomBytes(n); }, &clock};
};

} // namespace

class TestServerSignIn : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this once before the other slots, so the language is settled before a message is
    // compared.
    void initTestCase() { m_l10n.setChoice(LanguageChoice::english); }
    void tokensAndChallenge();
    void callbackParsing_data();
    void callbackParsing();
    void serverErrors();
    void authorizeRoundTrip();
    void authorizeEndings();
    void repositoryOffersProviders();
    void grantExchangeSignsIn();
    void appleSignIn();
    void accountOperations();
    void accountErrorMessages_data();
    void accountErrorMessages();

private:
    Localization m_l10n{QStringList{QStringLiteral("en")}};
};

void TestServerSignIn::tokensAndChallenge() {
    OAuthRig rig;
    const QString a = rig.flow.token();
    const QString b = rig.flow.token();
    QCOMPARE(a.size(), 43);
    QVERIFY(a != b);
    // In this pattern $ would also match before a final line break, but the size check above has
    // already ruled out a 44th character.
    QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{43}$")).match(a).hasMatch());
    // The S256 example of RFC 7636, appendix B.
    QCOMPARE(ServerOAuth::challengeFor(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
             QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

// Each refused row departs from the valid address in one respect, so a failing row names the check
// that broke. The expected provider and state, google and S1, are passed in by callbackParsing().
void TestServerSignIn::callbackParsing_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("accepted");
    // Ends in an open code= so that the rows below can append a value directly, percent escapes
    // included.
    const QString base = QStringLiteral("zid.urazavuvuz.ezoduvi://auth/google?state=S1&code=");
    QTest::newRow("valid") << base + kCode << true;
    QTest::newRow("code and state swapped order")
        << QStringLiteral("zid.urazavuvuz.ezoduvi://auth/google?code=%1&state=S1").arg(kCode) << true;
    QTest::newRow("other provider path")
        << QStringLiteral("zid.urazavuvuz.ezoduvi://auth/apple?state=S1&code=%1").arg(kCode) << false;
    QTest::newRow("port") << QStringLiteral("zid.urazavuvuz.ezoduvi://auth:443/google?state=S1&code=%1").arg(kCode)
                          << false;
    // The host is still auth here, so comparing scheme, host and path alone would accept this
    // address.
    QTest::newRow("user info")
        << QStringLiteral("zid.urazavuvuz.ezoduvi://eve@auth/google?state=S1&code=%1").arg(kCode) << false;
    QTest::newRow("other host")
        << QStringLiteral("zid.urazavuvuz.ezoduvi://evil/google?state=S1&code=%1").arg(kCode) << false;
    QTest::newRow("other scheme") << QStringLiteral("https://auth/google?state=S1&code=%1").arg(kCode)
                                  << false;
    QTest::newRow("other state")
        << QStringLiteral("zid.urazavuvuz.ezoduvi://auth/google?state=S2&code=%1").arg(kCode) << false;
    QTest::newRow("no state") << QStringLiteral("zid.urazavuvuz.ezoduvi://auth/google?code=%1").arg(kCode)
                              << false;
    // 42 and 44 sit on either side of the only accepted length, 43.
    QTest::newRow("42 characters") << base + kCode.left(42) << false;
    QTest::newRow("44 characters") << base + kCode + u'a' << false;
    // Once %2B is decoded the value has 42 + 1 = 43 characters, so the length is right and only
    // the alphabet check can refuse it. The slash row works the same way; + and / belong to plain
    // base64, not to base64url.
    QTest::newRow("plus") << base + kCode.left(42) + QStringLiteral("%2B") << false;
    QTest::newRow("slash") << base + kCode.left(42) + QStringLiteral("%2F") << false;
    // The line break follows a complete code. A pattern that relies on $ would let it through,
    // because $ also matches just before a final line break.
    QTest::newRow("trailing line break") << base + kCode + QStringLiteral("%0A") << false;
    QTest::newRow("no code") << QStringLiteral("zid.urazavuvuz.ezoduvi://auth/google?state=S1") << false;
}

// One body serves both kinds of row: reaching the line after the call is a failure unless the row
// is accepted, and reaching the handler is a failure if it is.
void TestServerSignIn::callbackParsing() {
    QFETCH(QString, address);
    QFETCH(bool, accepted);
    const QString verifier = QStringLiteral("SECRET-VERIFIER");
    try {
        const MobileGrant grant = ServerOAuth::parseCallback(QUrl(address), QStringLiteral("google"),
                                                             QStringLiteral("S1"), verifier);
        QVERIFY(accepted);
        QCOMPARE(grant.code, kCode);
        QCOMPARE(grant.verifier, verifier);
    } catch (const GoogleSignInException &e) {
        QVERIFY(!accepted);
        QCOMPARE(e.outcome(), GoogleSignInOutcome::failed);
        QCOMPARE(e.message(), QStringLiteral("The response from Google isn’t valid. Sign in again."));
        // The verifier is the secret half of the PKCE pair, so the error text, which may be shown
        // or logged, must not contain it.
        QVERIFY(!e.toString().contains(verifier));
    }
}

// Callbacks with the right provider and state that carry an error instead of a grant. The error
// value selects the outcome, and the message names the provider.
void TestServerSignIn::serverErrors() {
    // Returns a copy of the exception so that its fields can be compared outside the handler. If
    // the callback is accepted, the logic_error is thrown after the try block, so the handler
    // above can't swallow it and the test doesn't pass by accident.
    const auto outcomeOf = [](const QString &query) {
        try {
            ServerOAuth::parseCallback(
                QUrl(QStringLiteral("zid.urazavuvuz.ezoduvi://auth/apple?state=S&") + query),
                QStringLiteral("apple"), QStringLiteral("S"), QStringLiteral("v"));
        } catch (const GoogleSignInException &e) {
            return e;
        }
        throw std::logic_error("accepted");
    };
    auto e = outcomeOf(QStringLiteral("error=link_wait"));
    QCOMPARE(e.outcome(), GoogleSignInOutcome::linkSent);
    // Carries a well-formed code as well as an error: the error takes precedence and no grant
    // comes out.
    e = outcomeOf(QStringLiteral("error=oauth_cancelled&code=") + kCode);
    QCOMPARE(e.outcome(), GoogleSignInOutcome::cancelled);
    QCOMPARE(e.message(), QStringLiteral("You cancelled sign-in with Apple. You can try again."));
    // An unknown error value falls back to the general failure, and its raw text doesn't appear in
    // the message.
    e = outcomeOf(QStringLiteral("error=weird"));
    QCOMPARE(e.outcome(), GoogleSignInOutcome::failed);
    QCOMPARE(e.message(), QStringLiteral("Apple couldn’t complete sign-in. Check your account and try again."));
    // The refusal came by callback and not as a reply to a request, so there is no HTTP status and
    // no doubt about delivery.
    QVERIFY(!e.status() && !e.outcomeUnknown() && !e.notDelivered());
}

void TestServerSignIn::authorizeRoundTrip() {
    OAuthRig rig;
    rig.authenticator->reply = [](const QUrl &start) {
        return std::optional<QUrl>(callbackFor(start, QStringLiteral("google"), QStringLiteral("code=") + kCode));
    };
    auto task = rig.flow.authorize(QStringLiteral("google"));
    const MobileGrant grant = waitResult(task);
    const QUrl start = rig.authenticator->started.last();
    QCOMPARE(start.scheme(), QStringLiteral("https"));
    QCOMPARE(start.host(), QStringLiteral("zidurez.example"));
    QCOMPARE(start.path(), QStringLiteral("/api/auth/oauth/google"));
    const QUrlQuery query(start);
    // Two items leave room for the challenge and for mobile_state, which callbackFor() reads back.
    // The verifier therefore doesn't travel in the address.
    QCOMPARE(query.queryItems().size(), 2);
    QCOMPARE(query.queryItems().at(0).first, QStringLiteral("mobile_challenge"));
    // Recomputing the challenge from the returned verifier shows that the grant belongs to the
    // address that was opened.
    QCOMPARE(query.queryItemValue(QStringLiteral("mobile_challenge")), ServerOAuth::challengeFor(grant.verifier));
    QCOMPARE(rig.authenticator->scheme, QStringLiteral("zid.urazavuvuz.ezoduvi"));
    QCOMPARE(grant.code, kCode);
}

// Four ways for the flow to end without a grant. Each block has its own rig, so the clock and the
// cancel count start afresh.
void TestServerSignIn::authorizeEndings() {
    {
        OAuthRig rig;
        rig.authenticator->hang = true;
        auto task = rig.flow.authorize(QStringLiteral("apple"));
        // Brackets the limit of 180 seconds: at 179 the task must still be waiting, and one second
        // more must end it.
        rig.clock.advance(179s);
        QVERIFY(!task.isReady());
        rig.clock.advance(1s);
        try {
            waitResult(task);
            QFAIL("no time-out");
        } catch (const GoogleSignInException &e) {
            QCOMPARE(e.outcome(), GoogleSignInOutcome::failed);
            QCOMPARE(e.message(), QStringLiteral("Sign-in with Apple timed out. Tap “Retry”."));
        }
        // A time-out also has to close the browser session that is still open, and to do so once.
        QCOMPARE(rig.authenticator->cancels, 1);
    }
    {
        OAuthRig rig;
        // Nothing is scripted, and the flow must report that as a cancellation by the user. The
        // text is shorter than the one for a cancellation reported by the server in
        // serverErrors().
        auto task = rig.flow.authorize(QStringLiteral("google"));
        try {
            waitResult(task);
            QFAIL("no failure");
        } catch (const GoogleSignInException &e) {
            QCOMPARE(e.outcome(), GoogleSignInOutcome::cancelled);
            QCOMPARE(e.message(), QStringLiteral("You cancelled sign-in with Google."));
        }
    }
    {
        OAuthRig rig;
        // The authenticator's own message has to reach the user unchanged.
        rig.authenticator->failure = WebAuthException(QStringLiteral("Busy now"));
        auto task = rig.flow.authorize(QStringLiteral("google"));
        try {
            waitResult(task);
            QFAIL("no failure");
        } catch (const GoogleSignInException &e) {
            QCOMPARE(e.outcome(), GoogleSignInOutcome::failed);
            QCOMPARE(e.message(), QStringLiteral("Busy now"));
        }
    }
    {
        OAuthRig rig;
        auto task = rig.flow.authorize(QStringLiteral("github"));
        // An unsupported provider is reported through the task, so callers handle it in the same
        // place as other failures.
        const auto failure = failureOf(task);
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("Provider not available."));
    }
}

// A repository offers server sign-in only when it was given a flow, and the flow must be for the
// same server. The null flow is allowed and simply means that no provider is offered.
void TestServerSignIn::repositoryOffersProviders() {
    FakeClock clock;
    auto authenticator = std::make_shared<ScriptedAuthenticator>();
    auto random = [](qsizetype n) { return secureRandomBytes(n); };
    auto elsewhere = std::make_shared<ServerOAuth>(QUrl(QStringLiteral("https://other.example")),
                                                   authenticator, random, &clock);
    QVERIFY_THROWS_EXCEPTION(ArgumentError,
                             HttpZidurezRepository(QStringLiteral("https://zidurez.example"), nullptr,
                                                   false, elsewhere, &clock));
    HttpZidurezRepository without(QStringLiteral("https://zidurez.example"), nullptr, false, nullptr, &clock);
    QVERIFY(!without.supportsServerOAuth(QStringLiteral("google")));
    // The trailing slash is deliberate: this address and the repository's address without it must
    // count as the same server.
    auto flow = std::make_shared<ServerOAuth>(QUrl(QStringLiteral("https://zidurez.example/")),
                                              authenticator, random, &clock);
    HttpZidurezRepository with(QStringLiteral("https://zidurez.example"), nullptr, false, flow, &clock);
    QVERIFY(with.supportsServerOAuth(QStringLiteral("google")));
    QVERIFY(with.supportsServerOAuth(QStringLiteral("apple")));
    QVERIFY(!with.supportsServerOAuth(QStringLiteral("github")));
    auto refused = with.authorizeWithServer(QStringLiteral("github"));
    auto failure = failureOf(refused);
    QVERIFY(failure);
    QCOMPARE(failure->message(), QStringLiteral("Google sign-in isn't available on this device."));
    // startGoogle() is separate from the server flow and still fails, although this repository
    // supports google through the server.
    auto google = with.startGoogle();
    failure = failureOf(google);
    QVERIFY(failure);
    QCOMPARE(failure->message(), QStringLiteral("Google sign-in isn't available on this device yet."));
    auto cancel = with.cancelServerOAuth();
    waitResult(cancel);
    // Cancelling reaches the authenticator even with no sign-in running, and the refused calls
    // above added nothing to the count.
    QCOMPARE(authenticator->cancels, 1);
}

// Follows a grant to a working session: the exchange goes out without a cookie, its reply sets
// one, the next request sends it back, and the credential ends up in the store.
void TestServerSignIn::grantExchangeSignsIn() {
    FakeHttpServer server;
    QVERIFY(server.listen());
    FakeClock clock;
    auto authenticator = std::make_shared<ScriptedAuthenticator>();
    // Uses the fake server's address because the repository constructor refuses a flow made for
    // another one.
    auto flow = std::make_shared<ServerOAuth>(server.url(), authenticator,
                                              [](qsizetype n) { return secureRandomBytes(n); }, &clock);
    auto store = std::make_shared<MemorySecureSecretStore>();
    HttpZidurezRepository repo(server.url().toString(), store, false, flow, &clock);
    // Replies are used up in order: the first, with the cookie, answers the exchange and the
    // second answers me().
    server.enqueue(FakeResponse::json(200, okBody(kUserJson)).withCookie("token=browser-token"));
    server.enqueue(FakeResponse::json(200, okBody(kUserJson)));
    auto exchange = repo.exchangeMobileGrant(MobileGrant{kCode, QStringLiteral("the-verifier")});
    QCOMPARE(waitResult(exchange).id(), QStringLiteral("u1"));
    QCOMPARE(server.requests().at(0).target, QByteArray("/api/auth/mobile/exchange"));
    QVERIFY(!server.requests().at(0).hasHeader("cookie"));
    const std::string expectedBody =
        "{\"code\":\"" + kCode.toStdString() + "\",\"verifier\":\"the-verifier\"}";
    // Parsing and printing again removes differences in spacing, so the comparison is about
    // content.
    QCOMPARE(jsonText(parseJson(server.requests().at(0).body)), expectedBody);
    auto me = repo.me();
    waitResult(me);
    QCOMPARE(server.requests().at(1).header("cookie"), QByteArray("token=browser-token"));
    QVERIFY(store->value(sessionCredentialKey(repo.baseUri())));
}

void TestServerSignIn::appleSignIn() {
    ServerRig rig;
    // Expected in the request: the blank third value is left out altogether, and "  Pérez " is
    // trimmed to "Pérez".
    AppleCredential credential{QStringLiteral("id-token"), QStringLiteral("auth-code"),
                               QStringLiteral("   "), QStringLiteral("  Pérez ")};
    auto refused = rig.repo->loginWithApple(credential, QStringLiteral("nonce"));
    const auto failure = failureOf(refused);
    QVERIFY(failure);
    QCOMPARE(failure->message(), QStringLiteral("Sign in with Apple isn't available on this device."));

    // Passing true as the third argument is what makes native Apple sign-in available; the rig's
    // own repository refused the same credential above.
    HttpZidurezRepository native(rig.server.url().toString(), rig.store, true, nullptr, &rig.clock);
    QVERIFY(native.nativeAppleAvailable());
    rig.server.enqueue(FakeResponse::json(200, okBody(kUserJson)).withCookie("token=apple"));
    auto login = native.loginWithApple(credential, QStringLiteral("raw-nonce"));
    QCOMPARE(waitResult(login).id(), QStringLiteral("u1"));
    QCOMPARE(rig.server.requests().last().target, QByteArray("/api/auth/mobile/apple"));
    QCOMPARE(jsonText(parseJson(rig.server.requests().last().body)),
             std::string(R"({"identityToken":"id-token","authorizationCode":"auth-code","nonce":"raw-nonce","familyName":"Pérez"})"));
    QVERIFY(native.hasSessionCookie());
}

void TestServerSignIn::accountOperations() {
    ServerRig rig;
    rig.signIn();
    rig.server.clearRequests();
    rig.server.enqueue(FakeResponse::json(200, okBody(R"({"deleted":true})")));
    // The empty password is left out of the body and not sent as an empty string.
    auto del = rig.repo->deleteAccount(QStringLiteral("ELIMINAR"), QString());
    waitResult(del);
    QCOMPARE(jsonText(parseJson(rig.server.requests().last().body)), std::string(R"({"confirmation":"ELIMINAR"})"));
    // A 200 without "deleted":true doesn't prove the deletion, so the caller must be told that the
    // outcome is unknown.
    rig.server.enqueue(FakeResponse::json(200, okBody(R"({})")));
    auto unsure = rig.repo->deleteAccount(QStringLiteral("ELIMINAR"), QStringLiteral("pw"));
    const auto failure = failureOf(unsure);
    QVERIFY(failure);
    QVERIFY(failure->outcomeUnknown());
    QCOMPARE(jsonText(parseJson(rig.server.requests().last().body)),
             std::string(R"({"confirmation":"ELIMINAR","password":"pw"})"));

    // The reply data is a list where an object is expected. The account still counts as created,
    // with the default message and no claim that an email was sent.
    rig.server.enqueue(FakeResponse::json(200, okBody("[]")));
    auto reg = rig.repo->registerAccount(QStringLiteral("a@b.c"), QStringLiteral("A"), QStringLiteral("pw"));
    const RegistrationResult result = waitResult(reg);
    QVERIFY(!result.verificationEmailSent);
    QCOMPARE(result.message, QStringLiteral("Account created. Check your email to verify it."));
    QVERIFY(!rig.server.requests().last().hasHeader("cookie"));
    QCOMPARE(jsonText(parseJson(rig.server.requests().last().body)),
             std::string(R"({"name":"A","email":"a@b.c","password":"pw"})"));

    rig.server.enqueue(FakeResponse::json(200, okBody(R"({"message":"Sent"})")));
    auto resend = rig.repo->resendVerification(QStringLiteral("a@b.c"));
    QCOMPARE(waitResult(resend), QStringLiteral("Sent"));

    // Full of gaps, to pin down the defaults: the empty phrase becomes ELIMINAR, the absent
    // requiresPassword reads as true, 3.7 tasks become 3, the text "x" counts as 0 groups, a
    // missing title becomes "Grupo", and the shared group without an id is dropped, leaving 1 of
    // 2.
    rig.server.enqueue(FakeResponse::json(200, okBody(
        R"({"email":"a@b.c","canDelete":false,"confirmationPhrase":"","owned":{"tasks":3.7,"groups":"x"},"sharedGroups":[{"id":"g","collaborators":2},{"title":"no id"}]})")));
    auto summary = rig.repo->accountDeletionSummary();
    const AccountDeletionSummary s = waitResult(summary);
    QCOMPARE(s.confirmationPhrase, QStringLiteral("ELIMINAR"));
    QVERIFY(!s.canDelete && s.requiresPassword);
    QCOMPARE(s.tasks, 3);
    QCOMPARE(s.groups, 0);
    QCOMPARE(s.sharedGroups.size(), size_t(1));
    QCOMPARE(s.sharedGroups[0].title, QStringLiteral("Grupo"));
    // Defaults apply only inside an object; a list in its place is a format error.
    rig.server.enqueue(FakeResponse::json(200, okBody("[1]")));
    auto badSummary = rig.repo->accountDeletionSummary();
    QVERIFY_THROWS_EXCEPTION(FormatError, waitResult(badSummary));
}

void TestServerSignIn::accountErrorMessages_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("uncertain");
    QTest::addColumn<QString>("expected");
    // Mixed case and trailing text show that the match isn't an exact comparison.
    QTest::newRow("invalid input") << "Invalid INPUT: email" << false << "Enter a valid email address.";
    // Same message as the next row, so only the uncertain flag can explain the different text.
    QTest::newRow("uncertain wins") << "Email already registered" << true
                                    << "We couldn’t confirm the result. Check your connection and try again.";
    QTest::newRow("registered") << "Email already registered" << false
                                << "An account with this email already exists. Sign in or recover your password on the web.";
    QTest::newRow("other") << "Quota reached" << false << "Quota reached";
}

void TestServerSignIn::accountErrorMessages() {
    QFETCH(QString, message);
    QFETCH(bool, uncertain);
    QFETCH(QString, expected);
    // An uncertain failure is built without a status, a certain one with 400, since no status is
    // known when the reply never settled the matter.
    QCOMPARE(accountErrorMessage(std::make_exception_ptr(
                 ZidurezException(message, uncertain ? std::nullopt : std::optional<int>(400), uncertain))),
             expected);
    // The text of a foreign exception type must not reach the user. This check doesn't depend on
    // the row and simply repeats for each.
    QCOMPARE(accountErrorMessage(std::make_exception_ptr(std::runtime_error("x"))),
             QStringLiteral("Couldn’t complete the request. Try again."));
}

QTEST_GUILESS_MAIN(TestServerSignIn)
#include "tst_server_signin.moc"
