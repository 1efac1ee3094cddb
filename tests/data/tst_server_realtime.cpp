/*
 * Drives the repository's realtime stream end to end against a local WebSocket server, with time
 * taken from a fake clock that moves only when a test advances it. The usual path is to store a
 * session, open the stream, let the server send frames, then check the recorded events and whether
 * the stream finished as done or as failed. The session has to be restored before the stream is
 * opened, since the stream's credentials and the expected account come from it. Real waiting is
 * used just to let sockets and the event loop catch up between clock steps.
 */
#include "server_test_rig.h"

#include "app/data/http_connection.h"
#include "support/fake_web_socket_server.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;
using namespace std::chrono_literals;

namespace {

// The userId has to equal the id that restoreSession() stores, u1, or the stream fails instead of
// delivering this event.
const QString kConnected = QStringLiteral(R"({"event":"connected","data":{"userId":"u1"}})");

// A repository whose base address is the WebSocket server, restored from a stored session.
struct RealtimeRig {
    // Members are destroyed in reverse order, so the stream goes before the repository, and the
    // repository before the clock whose address it was given.
    FakeWebSocketServer ws;
    FakeClock clock;
    std::shared_ptr<MemorySecureSecretStore> store = std::make_shared<MemorySecureSecretStore>();
    std::unique_ptr<HttpZidurezRepository> repo;
    std::unique_ptr<RealtimeStream> stream;
    std::vector<ApiEvent> events;
    // Null until the stream fails. Rethrowing a null exception_ptr is undefined, so tests check
    // failedCount first; a failed QCOMPARE leaves the test before the rethrow.
    std::exception_ptr failure;
    // Counted apart from failedCount to tell a plain end from an error, and as a number so that a
    // second report would show.
    int doneCount = 0;
    int failedCount = 0;

    RealtimeRig() {
        // The port is known only once the server listens, and the repository's base address is
        // built from it.
        if (!ws.listen())
            throw std::runtime_error("no ws server");
        repo = std::make_unique<HttpZidurezRepository>(
            QStringLiteral("http://127.0.0.1:%1").arg(ws.port()), store, false, nullptr, &clock);
    }

    // Writes the session under the key derived from the repository's base address, then has the
    // repository load it through cachedSession(). Without this call the repository has no session,
    // which is what noSession() relies on.
    void restoreSession(const QString &token = QStringLiteral("secret-ws-token")) {
        StoredSession session{token, QStringLiteral("e1"),
                              ZidurezUser(QStringLiteral("u1"), QStringLiteral("Ana"), QString())};
        store->setValue(sessionCredentialKey(repo->baseUri()), encodeStoredSession(session));
        auto cached = repo->cachedSession();
        if (!waitResult(cached))
            throw std::runtime_error("no cached session");
    }

    // Connects the handlers before start(), because a stream may report failure inside start()
    // itself, as noSession() expects. The handlers capture this, so the rig must stay in place
    // while the stream lives.
    void open() {
        stream = repo->events();
        QObject::connect(stream.get(), &RealtimeStream::eventReceived,
                         [this](const ApiEvent &e) { events.push_back(e); });
        QObject::connect(stream.get(), &RealtimeStream::done, [this] { ++doneCount; });
        QObject::connect(stream.get(), &RealtimeStream::failed, [this](std::exception_ptr e) {
            ++failedCount;
            failure = e;
        });
        stream->start();
    }

    QStringList eventNames() const {
        QStringList out;
        for (const ApiEvent &e : events)
            out << e.event;
        return out;
    }

    bool ended() const { return doneCount + failedCount > 0; }
};

} // namespace

class TestServerRealtime : public QObject {
    Q_OBJECT

private slots:
    // Error messages are compared with English text, so the language is fixed once before the
    // first test.
    void initTestCase() { m_l10n.setChoice(LanguageChoice::english); }
    void handshakeAndEventsInOrder();
    void connectedForAnotherAccount_data();
    void connectedForAnotherAccount();
    void pingCadenceAndSilenceDrop();
    void silentConnectionClosedAfterTwentySeconds();
    void connectLimit();
    void cancelReportsNothing();
    void signOutEndsTheStream();
    void signOutWhileConnecting();
    void restoreClosesSockets();
    void noSession();

private:
    Localization m_l10n{QStringList{QStringLiteral("en")}};
};

void TestServerRealtime::handshakeAndEventsInOrder() {
    RealtimeRig rig;
    rig.restoreSession(QStringLiteral("tok-ws"));
    rig.open();
    QVERIFY(rig.ws.waitForConnections(1));
    // The token from the stored session travels as a cookie, and the origin is the repository's
    // own address including the port.
    QCOMPARE(rig.ws.handshake(0).header("cookie"), QByteArray("token=tok-ws"));
    QCOMPARE(rig.ws.handshake(0).header("origin"), QByteArray("http://127.0.0.1:") +
                                                       QByteArray::number(rig.ws.port()));
    QCOMPARE(rig.ws.handshake(0).url.path(), QStringLiteral("/ws"));
    // The server can see the connection before the client counts it as open, so the count is
    // polled.
    QVERIFY(spinUntil([&] { return rig.repo->openSocketCount() == 1; }));

    // Before "connected" everything is skipped; after it, events arrive in order.
    rig.ws.sendText(QStringLiteral(R"({"event":"task:updated","data":{"id":"early"}})"));
    rig.ws.sendText(kConnected);
    rig.ws.sendText(QStringLiteral(R"({"event":"pong"})"));
    rig.ws.sendText(QStringLiteral("not json"));
    // Nested beyond the JSON depth limit: skipped like any unreadable frame.
    rig.ws.sendText(QStringLiteral(R"({"event":"task:updated","data":)") + QString(10000, u'[') +
                    QString(10000, u']') + QStringLiteral("}"));
    rig.ws.sendText(QStringLiteral(R"({"event":5})"));
    rig.ws.sendText(QStringLiteral(R"({"event":"task:updated","data":{"id":"a"},"actorOrigin":{"clientId":"c"}})"));
    rig.ws.sendText(QStringLiteral(R"({"event":"task:deleted","data":{"id":"b"},"actorOrigin":"web"})"));
    rig.ws.sendText(QStringLiteral(R"({"event":"group:updated"})"));
    // Nine frames are sent and four get through. The last one sent is deliverable, so once it has
    // arrived the earlier ones have been handled too, and the name comparison shows which were
    // skipped.
    QVERIFY(spinUntil([&] { return rig.events.size() == 4; }));
    QCOMPARE(rig.eventNames(), (QStringList{"connected", "task:updated", "task:deleted", "group:updated"}));
    QCOMPARE(jsonText(*rig.events[0].data), std::string(R"({"userId":"u1"})"));
    QVERIFY(!rig.events[0].actorOrigin);
    QCOMPARE(jsonText(*rig.events[1].data), std::string(R"({"id":"a"})"));
    QCOMPARE(jsonText(*rig.events[1].actorOrigin), std::string(R"({"clientId":"c"})"));
    // An actorOrigin that is a string rather than an object is dropped, but its event is still
    // delivered. An event without data likewise arrives with data unset.
    QVERIFY(!rig.events[2].actorOrigin);
    QVERIFY(!rig.events[3].data);
    QVERIFY(rig.stream->isAccepted());
    QCOMPARE(rig.doneCount + rig.failedCount, 0);

    // The server closing the socket ends the stream without error.
    rig.ws.close(0);
    QVERIFY(spinUntil([&] { return rig.ended(); }));
    QCOMPARE(rig.doneCount, 1);
    QCOMPARE(rig.repo->openSocketCount(), 0);
}

void TestServerRealtime::connectedForAnotherAccount_data() {
    QTest::addColumn<QString>("frame");
    QTest::newRow("another id") << R"({"event":"connected","data":{"userId":"u2"}})";
    QTest::newRow("the id as a number") << R"({"event":"connected","data":{"userId":1}})";
    QTest::newRow("no data object") << R"({"event":"connected","data":"u1"})";
}

// The stored user id is the text 1, so the row with the number 1 differs in JSON type alone and
// would pass if the id were converted before comparing.
void TestServerRealtime::connectedForAnotherAccount() {
    QFETCH(QString, frame);
    RealtimeRig rig;
    StoredSession session{QStringLiteral("t"), QStringLiteral("e"),
                          ZidurezUser(QStringLiteral("1"), QString(), QString())};
    rig.store->setValue(sessionCredentialKey(rig.repo->baseUri()), encodeStoredSession(session));
    auto cached = rig.repo->cachedSession();
    QVERIFY(waitResult(cached));
    // Turns the other id into 2, so that this row differs from the stored 1 by value and not by
    // form.
    if (frame.contains(QStringLiteral("u2")))
        frame.replace(QStringLiteral("u2"), QStringLiteral("2"));
    rig.ws.setGreeting(frame);
    rig.open();
    QVERIFY(spinUntil([&] { return rig.ended(); }));
    QCOMPARE(rig.failedCount, 1);
    try {
        std::rethrow_exception(rig.failure);
    } catch (const ZidurezException &e) {
        QCOMPARE(e.message(), QStringLiteral("Couldn't check the connection's account."));
        // No status is set, as the mismatch is found in a received frame and not in an HTTP
        // answer.
        QVERIFY(!e.status());
    }
    QVERIFY(rig.events.empty());
    QVERIFY(rig.ws.waitForClosed(0));
}

// Fake time runs 14 s with no ping, 15 s first ping, 20 s still open thanks to the pong, 30 s
// second ping, 34 s still open, 35 s closed because nothing answered.
void TestServerRealtime::pingCadenceAndSilenceDrop() {
    RealtimeRig rig;
    rig.restoreSession();
    rig.ws.setGreeting(kConnected);
    rig.open();
    QVERIFY(spinUntil([&] { return rig.events.size() == 1; }));
    rig.clock.advance(14s);
    // Proving that nothing was sent needs real time for a wrong ping to reach the server;
    // advancing the clock alone would not give it.
    spinFor(50);
    QCOMPARE(rig.ws.receivedTexts(0).size(), 0);
    rig.clock.advance(1s);
    QVERIFY(rig.ws.waitForTexts(0, 1));
    QCOMPARE(rig.ws.receivedTexts(0).at(0), QStringLiteral(R"({"event":"ping"})"));
    // A pong within 5 s keeps the connection.
    rig.ws.sendText(QStringLiteral(R"({"event":"pong"})"));
    // The pong raises no event to wait for, so a fixed pause lets it be handled before the clock
    // passes the 5 s limit.
    spinFor(100);
    rig.clock.advance(5s);
    spinFor(50);
    QVERIFY(!rig.ended());
    rig.clock.advance(10s); // second ping at 30 s
    QVERIFY(rig.ws.waitForTexts(0, 2));
    rig.clock.advance(4s);
    spinFor(50);
    QVERIFY(!rig.ended());
    rig.clock.advance(1s); // silence for 5 s after the ping
    QVERIFY(spinUntil([&] { return rig.ended(); }));
    QCOMPARE(rig.doneCount, 1);
    QCOMPARE(rig.failedCount, 0);
    QVERIFY(rig.ws.waitForClosed(0));
    QCOMPARE(rig.events.size(), size_t(1)); // the pong was not delivered
}

// No greeting is sent, so the stream is never accepted, yet the ping rules apply: 15 s to the
// first ping plus 5 s of silence gives 20 s.
void TestServerRealtime::silentConnectionClosedAfterTwentySeconds() {
    RealtimeRig rig;
    rig.restoreSession();
    rig.open();
    QVERIFY(rig.ws.waitForConnections(1));
    // The clock must not move until the socket is open, or the time would count against
    // connecting, which has its own 10 s limit.
    QVERIFY(spinUntil([&] { return rig.repo->openSocketCount() == 1; }));
    rig.clock.advance(19s);
    spinFor(50);
    QVERIFY(!rig.ended());
    rig.clock.advance(1s);
    QVERIFY(spinUntil([&] { return rig.ended(); }));
    QCOMPARE(rig.doneCount, 1);
}

// Builds its own repository because the rig's address is a working WebSocket server, which would
// answer the upgrade.
void TestServerRealtime::connectLimit() {
    // An HTTP server that never answers the upgrade.
    FakeHttpServer http;
    QVERIFY(http.listen());
    FakeResponse never = FakeResponse::text(101, "");
    never.headDelayMs = 60'000;
    http.enqueue(never);
    FakeClock clock;
    auto store = std::make_shared<MemorySecureSecretStore>();
    HttpZidurezRepository repo(http.url().toString(), store, false, nullptr, &clock);
    StoredSession session{QStringLiteral("t"), QStringLiteral("e"),
                          ZidurezUser(QStringLiteral("u1"), QString(), QString())};
    store->setValue(sessionCredentialKey(repo.baseUri()), encodeStoredSession(session));
    auto cached = repo.cachedSession();
    QVERIFY(waitResult(cached));
    auto stream = repo.events();
    QSignalSpy failed(stream.get(), &RealtimeStream::failed);
    QSignalSpy done(stream.get(), &RealtimeStream::done);
    stream->start();
    // Makes sure the attempt is waiting on the server before time moves.
    QVERIFY(http.waitForRequests(1));
    clock.advance(9s);
    spinFor(50);
    QCOMPARE(failed.count(), 0);
    clock.advance(1s);
    // Checked without spinning: the timeout is reported during advance() itself, at 9 + 1 = 10 s.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(done.count(), 0);
    // The first index picks the emission, the second its argument.
    const auto error = failed.at(0).at(0).value<std::exception_ptr>();
    QVERIFY_THROWS_EXCEPTION(HttpTimeoutError, std::rethrow_exception(error));
    http.closeAllConnections();
}

void TestServerRealtime::cancelReportsNothing() {
    RealtimeRig rig;
    rig.restoreSession();
    rig.ws.setGreeting(kConnected);
    rig.open();
    QVERIFY(spinUntil([&] { return rig.events.size() == 1; }));
    rig.stream->cancel();
    QVERIFY(rig.ws.waitForClosed(0));
    // Goes well past the 15 s ping and the 20 s silence limit, so a timer left running after
    // cancel() would show up as a report.
    rig.clock.advance(60s);
    spinFor(100);
    QCOMPARE(rig.doneCount + rig.failedCount, 0);
    QCOMPARE(rig.repo->openSocketCount(), 0);
}

void TestServerRealtime::signOutEndsTheStream() {
    RealtimeRig rig;
    rig.restoreSession();
    rig.ws.setGreeting(kConnected);
    rig.open();
    QVERIFY(spinUntil([&] { return rig.events.size() == 1; }));
    auto out = rig.repo->logout();
    // The outcome of the logout is ignored; only its effect on the stream is checked.
    waitResult(out);
    QVERIFY(spinUntil([&] { return rig.ended(); }));
    QCOMPARE(rig.doneCount, 1);
    QVERIFY(rig.ws.waitForClosed(0));
}

void TestServerRealtime::signOutWhileConnecting() {
    RealtimeRig rig;
    rig.restoreSession();
    rig.ws.setGreeting(kConnected);
    rig.open();
    // No event loop has run since open(), so the stream is still connecting. The same logout that
    // ends an accepted stream as done makes this one fail with 409.
    auto out = rig.repo->logout(); // before the socket could connect
    QVERIFY(spinUntil([&] { return rig.ended(); }));
    QCOMPARE(rig.failedCount, 1);
    try {
        std::rethrow_exception(rig.failure);
    } catch (const ZidurezException &e) {
        QCOMPARE(e.message(), QStringLiteral("Your session changed."));
        QCOMPARE(e.status(), std::optional<int>(409));
    }
    QVERIFY(rig.events.empty());
    QCOMPARE(rig.repo->openSocketCount(), 0);
    QVERIFY(rig.ws.waitForClosed(0));
    // Waits for the logout before the rig it works on is destroyed.
    waitResult(out);
}

void TestServerRealtime::restoreClosesSockets() {
    RealtimeRig rig;
    rig.restoreSession();
    rig.ws.setGreeting(kConnected);
    rig.open();
    QVERIFY(spinUntil([&] { return rig.events.size() == 1; }));
    QCOMPARE(rig.repo->openSocketCount(), 1);
    // Restoring starts a new session generation: the socket is closed at once.
    auto restore = rig.repo->restoreSession();
    QVERIFY(spinUntil([&] { return rig.ended(); }));
    QCOMPARE(rig.doneCount, 1);
    QCOMPARE(rig.repo->openSocketCount(), 0);
    // The restore talks to the WebSocket server's address, so its connections are dropped to let
    // it finish. Whether it succeeds or throws does not matter here, but it should not outlive the
    // rig.
    rig.ws.dropAll();
    try {
        waitResult(restore, 3000);
    } catch (...) {
    }
}

void TestServerRealtime::noSession() {
    RealtimeRig rig;
    rig.open();
    // Checked right after open(), since the missing session is reported before start() returns.
    QCOMPARE(rig.failedCount, 1);
    try {
        std::rethrow_exception(rig.failure);
    } catch (const ZidurezException &e) {
        QCOMPARE(e.message(), QStringLiteral("Sign in again."));
        QCOMPARE(e.status(), std::optional<int>(401));
    }
    // Gives a wrong connection attempt time to reach the server before the count is checked.
    spinFor(50);
    QCOMPARE(rig.ws.connectionCount(), 0);
}

// Supplies the event loop that the sockets and spins need, without requiring a display.
QTEST_GUILESS_MAIN(TestServerRealtime)
#include "tst_server_realtime.moc"
