/*
 * Checks how a session is stored, read back, confirmed by the server and ended. Most tests put a
 * record into the rig's secret store or sign in, queue the server's reply, run one session call
 * and then compare the result with what is left in the store and in the cookie. cachedSession()
 * gives back a stored session as unverified, while restoreSession() also asks the server about it.
 * Several tests overlap two calls to check that a sign-out wins over work that began before it.
 */
#include "server_test_rig.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;
using namespace std::chrono_literals;

namespace {

// The store holds text, while the records here are written as UTF-8 bytes.
QString record(const QByteArray &json) { return QString::fromUtf8(json); }

// The valid record the other cases start from. Tests compare against its token, epoch and user id,
// so a change here has to be followed there.
const QByteArray kGoodRecord =
    R"({"version":1,"token":"stored-token","epoch":"e1","profile":{"id":"u1","name":"Ana","email":"ana@example.com"}})";

} // namespace

// Runs in English alone, so request texts are compared with plain literals. Each test makes its
// own rig, and with it its own store and server.
class TestServerSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_l10n.setChoice(LanguageChoice::english); }
    void baseAddresses_data();
    void baseAddresses();
    void credentialKeyAndRecord();
    void storedRecords_data();
    void storedRecords();
    void restoreConfirmedByServer();
    void restoreOutcomes_data();
    void restoreOutcomes();
    void restoreForAnotherAccount();
    void withoutSecureStore();
    void loginClearsStoredSessionFirst();
    void signOutWhileSaveWaits_data();
    void signOutWhileSaveWaits();
    void meDuringSignOut();
    void userRecord();

private:
    Localization m_l10n{QStringList{QStringLiteral("en")}};
};

// Accepted are https with any host and http for the three loopback forms, each with an optional
// port and at most a single slash as path. User info, a query, a fragment or a longer path is
// refused.
void TestServerSession::baseAddresses_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("https") << "https://zidurez.example" << true;
    QTest::newRow("https with slash") << "https://zidurez.example/" << true;
    QTest::newRow("https with port") << "https://zidurez.example:8443" << true;
    QTest::newRow("http localhost with port") << "http://localhost:3000" << true;
    QTest::newRow("http loopback") << "http://127.0.0.1:8080/" << true;
    QTest::newRow("http ipv6 loopback") << "http://[::1]:8080" << true;
    QTest::newRow("http other host") << "http://zidurez.example" << false;
    QTest::newRow("longer path") << "https://zidurez.example/api" << false;
    QTest::newRow("user info") << "https://me@zidurez.example" << false;
    QTest::newRow("query") << "https://zidurez.example/?a=1" << false;
    QTest::newRow("fragment") << "https://zidurez.example/#x" << false;
    QTest::newRow("other scheme") << "ftp://zidurez.example" << false;
    QTest::newRow("no host") << "https://" << false;
    QTest::newRow("empty") << "" << false;
}

void TestServerSession::baseAddresses() {
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    try {
        // Returns normally for a good address and throws for a bad one, so each branch checks that
        // the row expected it.
        validateServerBaseUrl(url);
        QVERIFY(accepted);
    } catch (const ArgumentError &e) {
        QVERIFY(!accepted);
        QCOMPARE(e.message(), QStringLiteral("URL de API inválida"));
    }
}

void TestServerSession::credentialKeyAndRecord() {
    // The origin drops a default port and the path.
    QCOMPARE(originText(QUrl(QStringLiteral("https://zidurez.example:443/"))),
             QStringLiteral("https://zidurez.example"));
    QCOMPARE(originText(QUrl(QStringLiteral("http://localhost:3000"))), QStringLiteral("http://localhost:3000"));
    const QString key = sessionCredentialKey(QUrl(QStringLiteral("https://zidurez.example/")));
    // The key is a fixed prefix and the SHA-256 of the origin in hex. The address above ends in a
    // slash but the hash is taken without it, so both spellings find the same record.
    QCOMPARE(key, QStringLiteral("zidurez-session-") +
                      QString::fromLatin1(QCryptographicHash::hash("https://zidurez.example",
                                                                   QCryptographicHash::Sha256).toHex()));
    StoredSession session{QStringLiteral("tok"), QStringLiteral("e1"),
                          ZidurezUser(QStringLiteral("u1"), QStringLiteral("Ana"), QStringLiteral("a@x"))};
    // Compared as exact text: the order of the fields and the version number are part of the
    // check. A user without a creation date has no such field in the record.
    QCOMPARE(encodeStoredSession(session),
             QStringLiteral(R"({"version":1,"token":"tok","epoch":"e1","profile":{"id":"u1","name":"Ana","email":"a@x"}})"));
}

void TestServerSession::storedRecords_data() {
    QTest::addColumn<QByteArray>("text");
    // The word "format" is a marker for this test: a FormatError is expected, but its text isn't
    // compared.
    QTest::addColumn<QString>("restoreError"); // empty: accepted
    const QString invalid = QStringLiteral("Sesión local inválida");
    QTest::newRow("good") << kGoodRecord << QString();
    QTest::newRow("version 2") << QByteArray(R"({"version":2,"token":"t","epoch":"e","profile":{"id":"u1"}})") << invalid;
    QTest::newRow("empty token") << QByteArray(R"({"version":1,"token":"","epoch":"e","profile":{"id":"u1"}})") << invalid;
    // The token is sent in a cookie header, where a semicolon ends the value.
    QTest::newRow("token with ;") << QByteArray(R"({"version":1,"token":"a;b","epoch":"e","profile":{"id":"u1"}})") << invalid;
    // In the raw string, \n is a JSON escape, so the parsed token holds a real line feed, which
    // would break a header line.
    QTest::newRow("token with line feed") << QByteArray(R"({"version":1,"token":"a\nb","epoch":"e","profile":{"id":"u1"}})") << invalid;
    QTest::newRow("epoch not text") << QByteArray(R"({"version":1,"token":"t","epoch":1,"profile":{"id":"u1"}})") << invalid;
    QTest::newRow("profile not object") << QByteArray(R"({"version":1,"token":"t","epoch":"e","profile":"u1"})") << invalid;
    QTest::newRow("not JSON") << QByteArray("garbage") << QStringLiteral("format");
}

// Reads the same record through both calls, each with its own rig. A bad record means "no session"
// for cachedSession() but an exception from restoreSession().
void TestServerSession::storedRecords() {
    QFETCH(QByteArray, text);
    QFETCH(QString, restoreError);
    {
        ServerRig rig;
        rig.store->setValue(rig.credentialKey(), record(text));
        auto cached = rig.repo->cachedSession();
        const auto session = waitResult(cached);
        QCOMPARE(session.has_value(), restoreError.isEmpty());
        if (session) {
            QCOMPARE(session->profile.id(), QStringLiteral("u1"));
            // The server hasn't confirmed anything yet, so the profile is the stored one and is
            // marked as such, while the cookie is already loaded.
            QVERIFY(!session->verified);
            QCOMPARE(session->context.baseUri, rig.repo->baseUri());
            QVERIFY(rig.repo->hasSessionCookie());
        }
    }
    if (restoreError.isEmpty())
        return;
    ServerRig rig;
    rig.store->setValue(rig.credentialKey(), record(text));
    auto restore = rig.repo->restoreSession();
    try {
        waitResult(restore);
        // Reached when a bad record was accepted. QFAIL leaves the function, so it doesn't run
        // into the handler below.
        QFAIL("restored");
    } catch (const FormatError &e) {
        if (restoreError != u"format")
            QCOMPARE(e.message(), restoreError);
    }
    // A bad record is refused before anything is sent, so its token doesn't go out.
    QCOMPARE(rig.server.requestCount(), 0);
}

void TestServerSession::restoreConfirmedByServer() {
    ServerRig rig;
    rig.store->setValue(rig.credentialKey(), record(kGoodRecord));
    // The name differs from the stored "Ana", which shows below that the server's profile replaces
    // the stored one, both in the result and in the store.
    rig.server.enqueue(FakeResponse::json(200, okBody(R"({"id":"u1","name":"Ana B","email":"ana@example.com"})")));
    const quint64 before = rig.repo->sessionGeneration();
    auto restore = rig.repo->restoreSession();
    const auto session = waitResult(restore);
    QVERIFY(session && session->verified);
    QCOMPARE(session->profile.name(), QStringLiteral("Ana B"));
    // Restoring counts as one session change, although it both loads the record and confirms it
    // through me().
    QCOMPARE(rig.repo->sessionGeneration(), before + 1);
    QCOMPARE(rig.server.requests().at(0).header("cookie"), QByteArray("token=stored-token"));
    // me() saved the confirmed profile with the stored epoch.
    const auto stored = decodeStoredSession(*rig.store->value(rig.credentialKey()));
    QCOMPARE(stored->epoch, QStringLiteral("e1"));
    QCOMPARE(stored->profile.name(), QStringLiteral("Ana B"));
}

// A server that can't answer says nothing about the session, so the stored one stays usable but
// unverified. A 401, or a 403 on the profile, is a clear refusal and removes both the record and
// the cookie.
void TestServerSession::restoreOutcomes_data() {
    QTest::addColumn<FakeResponse>("reply");
    QTest::addColumn<int>("failureStatus"); // 0: unverified session
    QTest::newRow("offline") << FakeResponse::dropConnection() << 0;
    QTest::newRow("503") << FakeResponse::json(503, R"({"error":"down"})") << 0;
    QTest::newRow("401") << FakeResponse::json(401, R"({"error":"no"})") << 401;
    QTest::newRow("403 on the profile") << FakeResponse::json(403, R"({"error":"no"})") << 403;
}

void TestServerSession::restoreOutcomes() {
    QFETCH(FakeResponse, reply);
    QFETCH(int, failureStatus);
    ServerRig rig;
    rig.store->setValue(rig.credentialKey(), record(kGoodRecord));
    rig.enqueueAnswer(reply);
    auto restore = rig.repo->restoreSession();
    if (failureStatus == 0) {
        const auto session = waitResult(restore);
        QVERIFY(session && !session->verified);
        QCOMPARE(session->profile.id(), QStringLiteral("u1"));
        // The record has to survive, or a short outage would sign the user out for good.
        QVERIFY(rig.store->value(rig.credentialKey()));
    } else {
        const auto failure = failureOf(restore);
        QVERIFY(failure);
        QCOMPARE(failure->status(), std::optional<int>(failureStatus));
        QVERIFY(!rig.store->value(rig.credentialKey()));
        QVERIFY(!rig.repo->hasSessionCookie());
    }
}

void TestServerSession::restoreForAnotherAccount() {
    ServerRig rig;
    rig.store->setValue(rig.credentialKey(), record(kGoodRecord));
    // A successful reply, but for user u2 where the record belongs to u1. The token and the stored
    // profile no longer match, so the restore fails.
    rig.server.enqueue(FakeResponse::json(200, okBody(R"({"id":"u2","name":"Eve","email":"e@x"})")));
    auto restore = rig.repo->restoreSession();
    const auto failure = failureOf(restore);
    QVERIFY(failure);
    // The 401 is set by the client, since the server answered 200; callers can treat it like any
    // other lost session.
    QCOMPARE(failure->status(), std::optional<int>(401));
    QCOMPARE(failure->message(), QStringLiteral("The session's account changed."));
    QVERIFY(!rig.repo->hasSessionCookie());
    QVERIFY(!rig.store->value(rig.credentialKey()));
}

void TestServerSession::withoutSecureStore() {
    // A rig without a secret store. Reading gives no session and no error, and signing in still
    // works for as long as the repository lives.
    ServerRig rig(false);
    auto cached = rig.repo->cachedSession();
    QVERIFY(!waitResult(cached));
    auto restore = rig.repo->restoreSession();
    QVERIFY(!waitResult(restore));
    rig.signIn();
    QVERIFY(rig.repo->profile());
    // Having no store isn't a failed save, so there is nothing to tell the user.
    QVERIFY(!rig.repo->persistenceNotice());
}

void TestServerSession::loginClearsStoredSessionFirst() {
    ServerRig rig;
    rig.store->setValue(rig.credentialKey(), record(kGoodRecord));
    rig.server.enqueue(FakeResponse::json(401, R"({"error":"Wrong password"})"));
    // The old record is deleted although this login fails: a rejected attempt doesn't fall back to
    // the session stored before.
    auto login = rig.repo->login(QStringLiteral("a@b.c"), QStringLiteral("nope"));
    const auto failure = failureOf(login);
    QVERIFY(failure);
    QCOMPARE(failure->message(), QStringLiteral("Wrong password")); // unauthenticated: no session check
    QVERIFY(!rig.store->value(rig.credentialKey()));
    QVERIFY(!rig.repo->hasSessionCookie());
    // The login goes out without a cookie, so the old token has no part in it.
    QVERIFY(!rig.server.requests().at(0).hasHeader("cookie"));
}

void TestServerSession::signOutWhileSaveWaits_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("outcomeUnknown");
    QTest::newRow("read") << "GET" << false;
    QTest::newRow("write") << "PUT" << true;
}

void TestServerSession::signOutWhileSaveWaits() {
    QFETCH(QString, method);
    QFETCH(bool, outcomeUnknown);
    ServerRig rig;
    rig.signIn();
    // A save is due again; hold the store so the save waits in the chain.
    rig.clock.advance(61s);
    rig.store->setHeld(true);
    rig.server.enqueue(FakeResponse::json(200, okBody("1")));
    auto request = rig.repo->request(method, QStringLiteral("/api/x"),
                                     method == u"GET" ? std::nullopt
                                                      : std::optional<Json>(Json::object()));
    // Waits until the save has really reached the held store. Signing out earlier could cancel the
    // overlap this test is about.
    QVERIFY(spinUntil([&] { return rig.store->pending() == 1; }));
    auto out = rig.repo->logout();
    // Released after logout() has started, so both the save and the delete are waiting and their
    // order decides what is left in the store.
    rig.store->setHeld(false);
    waitResult(out);
    const auto failure = failureOf(request);
    QVERIFY(failure);
    QCOMPARE(failure->message(), QStringLiteral("Your session changed."));
    QCOMPARE(failure->status(), std::optional<int>(409));
    // The server had already answered the PUT, but the caller doesn't get that answer, so a write
    // is reported as unknown; a read has nothing to confirm.
    QCOMPARE(failure->outcomeUnknown(), outcomeUnknown);
    // The sign-out's delete ran after the late save.
    QVERIFY(!rig.store->value(rig.credentialKey()));
}

void TestServerSession::meDuringSignOut() {
    ServerRig rig;
    rig.signIn();
    FakeResponse slow = FakeResponse::json(200, okBody(kUserJson));
    // Holds the profile back for 300 ms, so the sign-out happens between the request and its
    // reply.
    slow.headDelayMs = 300;
    rig.server.enqueue(slow);
    auto me = rig.repo->me();
    // The third request is me(), after the two of the sign-in.
    QVERIFY(rig.server.waitForRequests(3));
    auto out = rig.repo->logout();
    waitResult(out);
    const auto failure = failureOf(me);
    QVERIFY(failure);
    QCOMPARE(failure->status(), std::optional<int>(409));
    // The late reply carries a valid user, but setting it would make a signed-out repository look
    // signed in.
    QVERIFY(!rig.repo->profile());
}

void TestServerSession::userRecord() {
    // A null name is read as empty text and an empty creation date as no date, so callers don't
    // have to tell these forms apart.
    const ZidurezUser a = ZidurezUser::fromJson(parseJson(QByteArray(R"({"id":"u","name":null,"email":"e","createdAt":""})")));
    QCOMPARE(a.name(), QString());
    QVERIFY(!a.createdAt());
    const ZidurezUser b = ZidurezUser::fromJson(parseJson(QByteArray(R"({"id":"u","createdAt":"2024-01-01"})")));
    QCOMPARE(b.createdAt().value_or(QString()), QStringLiteral("2024-01-01"));
    // Missing name and email are written as empty text, while the date appears because it has a
    // value.
    QCOMPARE(jsonText(b.toStoredJson()), std::string(R"({"id":"u","name":"","email":"","createdAt":"2024-01-01"})"));
    // The id must be text; a number isn't converted.
    QVERIFY_THROWS_EXCEPTION(FormatError, ZidurezUser::fromJson(parseJson(QByteArray(R"({"id":1})"))));
    // Null is accepted for the name, as shown above, but a value of another type is an error.
    QVERIFY_THROWS_EXCEPTION(FormatError, ZidurezUser::fromJson(parseJson(QByteArray(R"({"id":"u","name":3})"))));
}

// The session calls need an event loop but no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestServerSession)
#include "tst_server_session.moc"
