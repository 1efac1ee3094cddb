/*
 * Checks how one HTTP exchange becomes a value or a failure: which targets are refused, how
 * replies are read, when a write's outcome counts as unknown, and how cookies, session loss and
 * time limits act on a request. A typical test queues a reply on the rig's local server, starts
 * request(), waits for the task, then compares the failure's text, status and flags or the
 * requests the server recorded. Time limits are tested by advancing a fake clock by hand, while
 * the server's own delays pass in real milliseconds. Texts of the request layer go through
 * expected(), which follows the language that init() applied for the current run.
 */
#include "server_test_rig.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;
using namespace std::chrono_literals;

namespace {

// The request layer's texts as a Spanish reader must see them.
const QHash<QString, QString> kSpanish = {
    {"Couldn't confirm the change. Refresh the list and check the status before trying again.",
     "No se pudo confirmar el cambio. Actualiza la lista y revisa el estado antes de volver a "
     "intentarlo."},
    {"Your session changed.", "La sesión cambió."},
    {"Your session changed during the request.", "La sesión cambió durante la consulta."},
    {"Your session is no longer available. Sign in again.",
     "La sesión ya no está disponible. Inicia sesión de nuevo."},
    {"Unexpected response from the server.", "Respuesta inesperada del servidor."},
    {"The request couldn't be completed.", "No se pudo completar la solicitud."},
    {"The connection took too long.", "La conexión tardó demasiado."},
    {"Couldn't connect to Zidurez.", "No se pudo conectar con Zidurez."},
    {"Couldn't save the session securely.", "No se pudo guardar la sesión de forma segura."},
    {"Couldn't clear the saved session.", "No se pudo limpiar la sesión guardada."},
};

// A text in the language the current run is in; the server's own texts stay as they are.
QString expected(const QString &english) {
    // Reads the global row, so this works while a test function with that row is running. A text
    // without an entry comes back as it went in: "Service down" stays "Service down" in the
    // Spanish run too.
    QFETCH_GLOBAL(bool, spanish);
    return spanish ? kSpanish.value(english, english) : english;
}

// A reply nested `depth` levels deep: "[[...[1]...]]".
QByteArray nested(int depth) {
    // nested(3) gives "[[[1]]]": three arrays around one number, so the depth in arrays equals the
    // argument.
    return QByteArray(depth, '[') + '1' + QByteArray(depth, ']');
}

} // namespace


// Qt Test runs the private slots as tests and pairs each with the slot of the same name ending in
// _data, which supplies its rows. Each row runs once per language, and each test builds its own
// server and repository, so no session state passes from one row to the next.
class TestServerRequest : public QObject {
    Q_OBJECT

private slots:
    // Every case runs in English and in Spanish.
    void initTestCase_data() {
        // The column name and type must match what QFETCH_GLOBAL asks for in init() and
        // expected().
        QTest::addColumn<bool>("spanish");
        QTest::newRow("en") << false;
        QTest::newRow("es") << true;
    }
    // Runs before each row of each test. If apply() fails, Qt Test skips the row's test body, so
    // no text is compared in the wrong language.
    void init() {
        QFETCH_GLOBAL(bool, spanish);
        m_l10n.setChoice(spanish ? LanguageChoice::spanish : LanguageChoice::english);
        QVERIFY(m_l10n.apply());
    }
    void cleanupTestCase() { m_l10n.setChoice(LanguageChoice::english); }

    void refusesTargetsBeforeConnecting_data();
    void refusesTargetsBeforeConnecting();
    void failureTable_data();
    void failureTable();
    void deeplyNestedReplies_data();
    void deeplyNestedReplies();
    void nestingAtTheLimitIsRead();
    void largeRepliesReadAsSmallOnes_data();
    void largeRepliesReadAsSmallOnes();
    void unreachableServer_data();
    void unreachableServer();
    void successAndHeaders();
    void cookieRotationAndClearing();
    void lostSession_data();
    void lostSession();
    void sessionChangeDuringRequest();
    void repositoryReleasedDuringTheBody();
    void unauthorizedAfterCookieReplaced();
    void timeouts_data();
    void timeouts();
    void writeNotYetSentTimesOut();
    void largeReadSharesItsBudget();
    void credentialSavedAtMostOnceAMinute();
    void noSecretInFailures();

private:
    Localization m_l10n{QStringList{QStringLiteral("en")}};
};

// Each row breaks one rule for the target or the method. The path has to begin with "/api/", hold
// no dot segment, backslash or fragment, plain or percent-encoded where a row says so, and the
// method has to be a known one in capitals.
void TestServerRequest::refusesTargetsBeforeConnecting_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::newRow("no slash after api") << "GET" << "/api";
    QTest::newRow("double slash") << "GET" << "//api/x";
    QTest::newRow("dot segment") << "GET" << "/api/../x";
    QTest::newRow("single dot") << "GET" << "/api/./x";
    // Mixes %2e and %2E, so a check that knows one case of the hex digits would let the segment
    // through.
    QTest::newRow("encoded dots") << "GET" << "/api/%2e%2E/x";
    // The C++ escape stands for one backslash; the next row sends the same character as %5C.
    QTest::newRow("backslash") << "GET" << "/api/a\\b";
    QTest::newRow("encoded backslash") << "GET" << "/api/a%5Cb";
    QTest::newRow("fragment") << "GET" << "/api/x#top";
    QTest::newRow("full address") << "GET" << "http://evil.example/api/x";
    QTest::newRow("lower-case method") << "get" << "/api/tasks";
    QTest::newRow("unknown method") << "HEAD" << "/api/tasks";
}

void TestServerRequest::refusesTargetsBeforeConnecting() {
    QFETCH(QString, method);
    QFETCH(QString, path);
    ServerRig rig;
    auto task = rig.repo->request(method, path);
    const auto failure = failureOf(task);
    QVERIFY(failure);
    // Compared as a literal and not through expected(), since this text is the same in both
    // languages.
    QCOMPARE(failure->message(), QStringLiteral("Ruta de API inválida."));
    // The 400 comes from the client itself, as the last check shows that no request reached the
    // server.
    QCOMPARE(failure->status(), std::optional<int>(400));
    QVERIFY(!failure->outcomeUnknown() && !failure->notDelivered());
    // Gives a connection opened by mistake time to arrive. Without the wait the count could still
    // be 0 just because the server hadn't been served by the event loop yet.
    spinFor(50);
    QCOMPARE(rig.server.requestCount(), 0);
}

// Pairs similar replies to reads and writes. A read reports what the server said; a write whose
// effect can't be known gets the "Couldn't confirm the change" text, no status and the
// outcomeUnknown flag. A 4xx answer to a write is a plain refusal, so its status is kept.
void TestServerRequest::failureTable_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<FakeResponse>("response");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("status"); // -1: no status
    QTest::addColumn<bool>("outcomeUnknown");
    // Empty stands for no code; the test maps a missing code to an empty string before comparing.
    QTest::addColumn<QString>("code");

    const QString uncertain = QStringLiteral(
        "Couldn't confirm the change. Refresh the list and check the status before trying again.");
    const QString unexpected = QStringLiteral("Unexpected response from the server.");
    const QString incomplete = QStringLiteral("The request couldn't be completed.");
    const auto down = FakeResponse::json(503, R"({"error":"Service down","code":"down"})");

    // The server may have applied the change before it failed, so its 503, its text and its code
    // are all withheld from the caller.
    QTest::newRow("PUT 503 is uncertain") << "PUT" << "/api/tasks/1" << down << uncertain << -1
                                          << true << QString();
    QTest::newRow("GET 503 keeps the server's text")
        << "GET" << "/api/tasks/1" << down << "Service down" << 503 << false << "down";
    // A POST by method, yet handled as a read: the same 503 that makes the PUT above uncertain
    // keeps its own text, status and code here.
    QTest::newRow("capabilities POST is a read")
        << "POST" << "/api/client-capabilities" << down << "Service down" << 503 << false
        << "down";
    // An HTTP 200 can still be a failure. The envelope's success value decides, and the status
    // reported stays 200.
    QTest::newRow("error object with code")
        << "GET" << "/api/x" << FakeResponse::json(200, R"({"success":false,"error":"Nope","code":"nope"})")
        << "Nope" << 200 << false << "nope";
    // The string "true" doesn't count as success, and with no error text in the body the general
    // message is used.
    QTest::newRow("success not literally true")
        << "GET" << "/api/x" << FakeResponse::json(200, R"({"success":"true","data":1})")
        << incomplete << 200 << false << QString();
    QTest::newRow("error without text") << "POST" << "/api/x"
                                        << FakeResponse::json(422, R"({"error":null})")
                                        << incomplete << 422 << false << QString();
    QTest::newRow("GET not JSON") << "GET" << "/api/x" << FakeResponse::text(200, "<html>")
                                  << unexpected << 200 << false << QString();
    // A 200 with an unreadable body suggests the write may have been applied, so it is uncertain.
    // The next row has the same kind of body under a 400, which settles that the write was
    // refused.
    QTest::newRow("PUT not JSON") << "PUT" << "/api/x" << FakeResponse::text(200, "<html>")
                                  << uncertain << -1 << true << QString();
    QTest::newRow("PUT 400 not JSON") << "PUT" << "/api/x" << FakeResponse::text(400, "bad")
                                      << unexpected << 400 << false << QString();
    QTest::newRow("GET array") << "GET" << "/api/x" << FakeResponse::json(200, "[1]")
                               << unexpected << 200 << false << QString();
    // Valid JSON of the wrong shape is treated like no JSON at all: uncertain for a write, while
    // the GET row above reports an unexpected response with status 200.
    QTest::newRow("PATCH array") << "PATCH" << "/api/x" << FakeResponse::json(200, "[1]")
                                 << uncertain << -1 << true << QString();
    QTest::newRow("DELETE answered then dropped")
        << "DELETE" << "/api/x" << FakeResponse::dropConnection() << uncertain << -1 << true
        << QString();
    // A lost connection leaves nothing in doubt for a read, so it gets the connection text and no
    // flag; the DELETE above may have taken effect.
    QTest::newRow("GET dropped") << "GET" << "/api/x" << FakeResponse::dropConnection()
                                 << "Couldn't connect to Zidurez." << -1 << false << QString();
    // The reply starts and then stops. failureTable() recognises this row by its stallAfter value
    // and breaks the connection itself.
    FakeResponse partial = FakeResponse::json(200, okBody(R"({"a":1})"));
    partial.stallAfter = 5;
    partial.closeAfter = true;
    QTest::newRow("PUT body cut off") << "PUT" << "/api/x" << partial << uncertain << -1 << true
                                      << QString();
}

void TestServerRequest::failureTable() {
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(FakeResponse, response);
    QFETCH(QString, message);
    QFETCH(int, status);
    QFETCH(bool, outcomeUnknown);
    QFETCH(QString, code);

    ServerRig rig;
    rig.enqueueAnswer(response);
    // A GET goes without a body and each other method sends an empty JSON object, so DELETE
    // carries one here as well.
    auto task = rig.repo->request(method, path,
                                  method == u"GET" ? std::nullopt : std::optional<Json>(Json::object()));
    // Applies to the cut-off row. The request has to arrive first, and the 100 ms let the start of
    // the reply reach the client; closing sooner would test a connection lost before the answer
    // and not a broken body.
    if (response.stallAfter >= 0) {
        QVERIFY(rig.server.waitForRequests(1));
        spinFor(100);
        rig.server.closeAllConnections();
    }
    const auto failure = failureOf(task);
    QVERIFY(failure);
    QCOMPARE(failure->message(), expected(message));
    QCOMPARE(failure->status(), status < 0 ? std::nullopt : std::optional<int>(status));
    QCOMPARE(failure->outcomeUnknown(), outcomeUnknown);
    // None of these rows may claim that the request wasn't delivered, because the server received
    // it in each case.
    QVERIFY(!failure->notDelivered());
    QCOMPARE(failure->code().value_or(QString()), code);
    // When the server gave a code, its whole JSON object must also be available on the failure,
    // for callers that need more than the text.
    if (status >= 0 && !code.isEmpty())
        QVERIFY(failure->body() && failure->body()->is_object());
    // A write reaches the server once, even when its connection breaks before the answer.
    if (outcomeUnknown)
        QCOMPARE(rig.server.requestCount(), 1);
}

void TestServerRequest::deeplyNestedReplies_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<FakeResponse>("response");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("status"); // -1: no status
    // 10000 levels take about 20 KB of text, so the reply is small in bytes and extreme in depth
    // alone.
    const QByteArray deep = nested(10000);
    QTest::newRow("success reply") << "GET"
                                   << FakeResponse::json(200, R"({"success":true,"data":)" + deep + "}")
                                   << "Unexpected response from the server." << 200;
    // The "x" in the error field isn't shown: the body is refused as a whole, so no part of it is
    // used. The status comes from the head and survives.
    QTest::newRow("error reply") << "GET"
                                 << FakeResponse::json(400, R"({"success":false,"error":"x","data":)" + deep + "}")
                                 << "Unexpected response from the server." << 400;
    // The 200 says the write may have been applied, but the reply can't be read, so this is
    // uncertain and has no status.
    QTest::newRow("success reply to a write")
        << "PUT" << FakeResponse::json(200, R"({"success":true,"data":)" + deep + "}")
        << "Couldn't confirm the change. Refresh the list and check the status before trying again."
        << -1;
}

// A reply nested far deeper than any record is refused while it is read, before anything copies
// or writes it (either would recurse once per level), and the repository goes on working.
void TestServerRequest::deeplyNestedReplies() {
    QFETCH(QString, method);
    QFETCH(FakeResponse, response);
    QFETCH(QString, message);
    QFETCH(int, status);
    ServerRig rig;
    rig.server.enqueue(response);
    auto task = rig.repo->request(method, QStringLiteral("/api/x"),
                                  method == u"GET" ? std::nullopt : std::optional<Json>(Json::object()));
    const auto failure = failureOf(task);
    QVERIFY(failure);
    QCOMPARE(failure->message(), expected(message));
    QCOMPARE(failure->status(), status < 0 ? std::nullopt : std::optional<int>(status));
    // The refused body must not travel with the failure, where copying or printing it would bring
    // the recursion back.
    QVERIFY(!failure->body());

    // A second request on the same repository must give its value, which shows that the refusal
    // left nothing behind in the reader.
    rig.server.enqueue(FakeResponse::json(200, okBody("[2]")));
    auto next = rig.repo->request(QStringLiteral("GET"), QStringLiteral("/api/y"));
    QCOMPARE(waitResult(next), Json::array({2}));
}

void TestServerRequest::nestingAtTheLimitIsRead() {
    ServerRig rig;
    // The envelope object is one level, so "data" may nest one level less than the limit.
    rig.server.enqueue(FakeResponse::json(200, R"({"success":true,"data":)" + nested(kJsonMaxDepth - 1) + "}"));
    auto atLimit = rig.repo->request(QStringLiteral("GET"), QStringLiteral("/api/x"));
    const Json data = waitResult(atLimit);
    // The two checks together fix the depth exactly. With a limit of 100, say, the data has 99
    // levels: within 99, not within 98. So nothing was flattened or cut while reading.
    QVERIFY(jsonDepthWithin(data, kJsonMaxDepth - 1));
    QVERIFY(!jsonDepthWithin(data, kJsonMaxDepth - 2));

    // One level more than above: the envelope plus kJsonMaxDepth arrays exceed the limit by one,
    // and the reply must be refused.
    rig.server.enqueue(FakeResponse::json(200, R"({"success":true,"data":)" + nested(kJsonMaxDepth) + "}"));
    auto beyond = rig.repo->request(QStringLiteral("GET"), QStringLiteral("/api/x"));
    const auto failure = failureOf(beyond);
    QVERIFY(failure);
    QCOMPARE(failure->message(), expected("Unexpected response from the server."));
}

void TestServerRequest::largeRepliesReadAsSmallOnes_data() {
    QTest::addColumn<int>("padding"); // bytes of text in the reply beside its shape
    QTest::addColumn<QString>("kind");
    // 16 bytes against 307200 bytes. Both sizes go through the same four kinds, so any difference
    // in how large bodies are handled shows up as a failing "large" row beside a passing "small"
    // one.
    for (const int padding : {16, 300 * 1024}) {
        const QByteArray size = padding > 1024 ? "large" : "small";
        for (const char *kind : {"records", "not UTF-8", "too deep", "not JSON"})
            QTest::newRow(size + " " + kind) << padding << QString::fromLatin1(kind);
    }
}

// A large reply (a workspace's tasks) is read as a small one is, whatever it holds: the same data,
// the same refusal of a body that is not UTF-8, nests too deep or is no JSON; and the repository
// goes on working after it.
void TestServerRequest::largeRepliesReadAsSmallOnes() {
    QFETCH(int, padding);
    QFETCH(QString, kind);
    ServerRig rig;
    // Plain ASCII, so one byte is one character and the title's length can later be compared with
    // padding directly.
    const QByteArray text(padding, 'a');
    // The default for "records" and "not JSON"; the two lines below replace it for their kinds.
    // The second record has characters of two and three bytes in UTF-8, placed after the padding
    // so that they come late in a large body.
    QByteArray data = R"([{"id":"t1","title":")" + text + R"("},{"id":"t2","note":"ñandú ✓"}])";
    // The bytes FF and FE can't occur in UTF-8 at all. The padding is joined as a separate value,
    // since an "a" written straight after \xfe in the literal would be read as one more hex digit.
    if (kind == u"not UTF-8") data = QByteArray("[\"\xff\xfe") + text + "\"]";
    // The depth comes after the padding, so in a large reply it is met late. Envelope, outer array
    // and kJsonMaxDepth + 5 inner ones make the limit plus 7 levels.
    if (kind == u"too deep") data = R"([")" + text + R"(",)" + nested(kJsonMaxDepth + 5) + "]";
    const QByteArray body = kind == u"not JSON" ? "<html>" + text + "</html>" : okBody(data);
    rig.server.enqueue(FakeResponse::json(200, body));
    auto task = rig.repo->request(QStringLiteral("GET"), QStringLiteral("/api/tasks"));
    if (kind == u"records") {
        const Json read = waitResult(task);
        QCOMPARE(read.size(), size_t(2));
        QCOMPARE(QString::fromStdString(read[0]["title"].get<std::string>()).size(), padding);
        QCOMPARE(QString::fromStdString(read[1]["note"].get<std::string>()), QStringLiteral("ñandú ✓"));
    } else if (kind == u"not UTF-8") {
        // A body that isn't UTF-8 ends the task with a FormatError and not with a request failure,
        // so failureOf() isn't used and the exception is caught here.
        bool refused = false;
        try {
            waitResult(task);
        } catch (const FormatError &) {
            refused = true;
        }
        QVERIFY(refused);
    } else {
        const auto failure = failureOf(task);
        QVERIFY(failure);
        QCOMPARE(failure->message(), expected("Unexpected response from the server."));
        // The head was fine, so the 200 is reported although the body was refused.
        QCOMPARE(failure->status(), std::optional<int>(200));
    }

    rig.server.enqueue(FakeResponse::json(200, okBody("[2]")));
    auto next = rig.repo->request(QStringLiteral("GET"), QStringLiteral("/api/tasks"));
    QCOMPARE(waitResult(next), Json::array({2}));
}

void TestServerRequest::unreachableServer_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("notDelivered");
    QTest::newRow("PUT was not delivered") << "PUT" << true;
    QTest::newRow("GET has no flag") << "GET" << false;
}

// Builds the repository without a rig, because the test needs an address where no server answers.
void TestServerRequest::unreachableServer() {
    QFETCH(QString, method);
    QFETCH(bool, notDelivered);
    FakeClock clock;
    // A port that was just free: nothing listens there.
    quint16 port = 0;
    {
        // Listening makes the system choose a free port. The probe is destroyed at the end of this
        // block, before the repository is created, so a connection to that port is refused.
        FakeHttpServer probe;
        QVERIFY(probe.listen());
        port = probe.port();
    }
    HttpZidurezRepository repo(QStringLiteral("http://127.0.0.1:%1").arg(port), nullptr, false,
                               nullptr, &clock);
    auto task = repo.request(method, QStringLiteral("/api/tasks/1"));
    const auto failure = failureOf(task);
    QVERIFY(failure);
    QCOMPARE(failure->message(), expected("Couldn't connect to Zidurez."));
    // No answer came, so there is no status to report, and no doubt either: a request that found
    // no server can't have changed anything.
    QVERIFY(!failure->status());
    QVERIFY(!failure->outcomeUnknown());
    // The flag tells a writer that the change surely didn't arrive. A read has nothing to repeat
    // with care, so it stays false there.
    QCOMPARE(failure->notDelivered(), notDelivered);
}

void TestServerRequest::successAndHeaders() {
    ServerRig rig;
    rig.signIn("tok-1");
    // Drops the sign-in's own requests, so that index 0 below is the GET and index 1 the DELETE.
    rig.server.clearRequests();
    rig.server.enqueue(FakeResponse::json(200, okBody(R"({"a":[1,2.0]})")));
    rig.server.enqueue(FakeResponse::json(200, R"({"success":true})"));
    auto get = rig.repo->request(QStringLiteral("GET"), QStringLiteral("/api/tasks?x=1"));
    const Json data = waitResult(get);
    // The 2.0 has to come out as 2.0 and not as 2: numbers keep their kind through reading and
    // writing.
    QCOMPARE(QString::fromStdString(data.dump()), QStringLiteral(R"({"a":[1,2.0]})"));
    auto del = rig.repo->request(QStringLiteral("DELETE"), QStringLiteral("/api/tasks/a%20b"));
    // A success envelope without "data" gives a null value and isn't an error.
    QVERIFY(waitResult(del).is_null());

    const RecordedRequest &r0 = rig.server.requests().at(0);
    QCOMPARE(r0.target, QByteArray("/api/tasks?x=1"));
    QCOMPARE(r0.header("accept"), QByteArray("application/json"));
    QCOMPARE(r0.header("D-Idozadi-Dadura"), QByteArray("macos"));
    QCOMPARE(r0.header("cookie"), QByteArray("token=tok-1"));
    // Origin is left out for the read but sent with the DELETE below, where it equals the server's
    // address.
    QVERIFY(!r0.hasHeader("origin"));
    const RecordedRequest &r1 = rig.server.requests().at(1);
    QCOMPARE(r1.method, QByteArray("DELETE"));
    // The target goes out exactly as given. Decoding %20 to a space, or encoding the percent sign
    // again, would name another resource.
    QCOMPARE(r1.target, QByteArray("/api/tasks/a%20b"));
    QCOMPARE(r1.header("origin"), rig.server.url().toString().toUtf8());
    // A DELETE without a body still states a length of 0 and a JSON content type.
    QCOMPARE(r1.header("content-length"), QByteArray("0"));
    QVERIFY(r1.header("content-type").startsWith("application/json"));
}

void TestServerRequest::cookieRotationAndClearing() {
    ServerRig rig;
    rig.signIn("tok-1");
    rig.server.clearRequests();
    // The server replaces the token in an ordinary reply. The first request is awaited before the
    // second starts, so the second has to carry tok-2.
    rig.server.enqueue(FakeResponse::json(200, okBody("1")).withCookie("token=tok-2; Path=/; HttpOnly"));
    rig.server.enqueue(FakeResponse::json(200, okBody("2")));
    auto first = rig.repo->request(QStringLiteral("GET"), QStringLiteral("/api/a"));
    QCOMPARE(waitResult(first), Json(1));
    auto second = rig.repo->request(QStringLiteral("GET"), QStringLiteral("/api/b"));
    QCOMPARE(waitResult(second), Json(2));
    QCOMPARE(rig.server.requests().at(1).header("cookie"), QByteArray("token=tok-2"));

    // An emptied cookie signs the client out, but the request itself succeeds.
    rig.server.enqueue(FakeResponse::json(200, okBody("3")).withCookie("token=; Max-Age=0; Path=/"));
    auto third = rig.repo->request(QStringLiteral("PUT"), QStringLiteral("/api/c"), Json::object());
    QCOMPARE(waitResult(third), Json(3));
    // The cookie is gone as soon as the request has ended, with no logout() call.
    QVERIFY(!rig.repo->hasSessionCookie());
    rig.server.enqueue(FakeResponse::json(200, okBody("4")));
    auto fourth = rig.repo->request(QStringLiteral("GET"), QStringLiteral("/api/d"));
    waitResult(fourth);
    // Index 3 is the fourth request since clearRequests(). It must have no cookie header at all,
    // not one with an empty token.
    QVERIFY(!rig.server.requests().at(3).hasHeader("cookie"));

    // Max-Age=0 with a value clears it too.
    rig.signIn("tok-5");
    rig.server.enqueue(FakeResponse::json(200, okBody("5")).withCookie("token=gone; Max-Age=0"));
    auto fifth = rig.repo->request(QStringLiteral("GET"), QStringLiteral("/api/e"));
    waitResult(fifth);
    QVERIFY(!rig.repo->hasSessionCookie());
}

void TestServerRequest::lostSession_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("401 with a session") << "/api/tasks" << 401 << true;
    // On the profile path a 403 means the same as a 401. The end of the test shows that on another
    // path it doesn't.
    QTest::newRow("403 on the profile") << "/api/auth/me" << 403 << true;
    QTest::newRow("401 without any session") << "/api/tasks" << 401 << false;
}

void TestServerRequest::lostSession() {
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(bool, signedIn);
    ServerRig rig;
    if (signedIn) {
        rig.signIn();
        QVERIFY(rig.store->value(rig.credentialKey()));
    }
    // Read after the sign-in, so the increase checked below comes from the lost session alone.
    const quint64 generation = rig.repo->sessionGeneration();
    rig.server.enqueue(FakeResponse::json(status, R"({"error":"Unauthorized"})"));
    auto task = rig.repo->request(QStringLiteral("GET"), path);
    const auto failure = failureOf(task);
    QVERIFY(failure);
    QCOMPARE(failure->message(), expected("Your session is no longer available. Sign in again."));
    QCOMPARE(failure->status(), std::optional<int>(status));
    // Exactly one step, even when nobody was signed in: the refusal counts as a session change in
    // each row.
    QCOMPARE(rig.repo->sessionGeneration(), generation + 1);
    QVERIFY(!rig.repo->hasSessionCookie());
    QVERIFY(!rig.repo->profile());
    QVERIFY(!rig.store->value(rig.credentialKey()));
    // The sign-in deletes any older record first, which makes one, and the lost session deletes
    // the new one, which makes two. Without a sign-in there is just the second delete.
    QCOMPARE(rig.store->count(MemorySecureSecretStore::Operation::remove), signedIn ? 2 : 1);

    // A 403 elsewhere is an ordinary refusal.
    rig.signIn();
    rig.server.enqueue(FakeResponse::json(403, R"({"error":"Forbidden"})"));
    auto other = rig.repo->request(QStringLiteral("GET"), QStringLiteral("/api/tasks"));
    const auto refusal = failureOf(other);
    QVERIFY(refusal);
    // The server's own text comes through untranslated, and the session survives.
    QCOMPARE(refusal->message(), QStringLiteral("Forbidden"));
    QVERIFY(rig.repo->hasSessionCookie());
}

void TestServerRequest::sessionChangeDuringRequest() {
    ServerRig rig;
    rig.signIn();
    FakeResponse slow = FakeResponse::json(200, okBody("1"));
    // Keeps the PUT open for 300 ms of real time, long enough for logout() to start while the
    // answer is pending.
    slow.headDelayMs = 300;
    rig.server.enqueue(slow);
    auto task = rig.repo->request(QStringLiteral("PUT"), QStringLiteral("/api/tasks/1"), Json::object());
    // The sign-in accounts for two requests, so the third is the PUT. Signing out before it
    // arrived would test a request that hadn't been sent.
    QVERIFY(rig.server.waitForRequests(3));
    auto out = rig.repo->logout();
    waitResult(out);
    const auto failure = failureOf(task);
    QVERIFY(failure);
    QCOMPARE(failure->message(), expected("Your session changed."));
    // The 409 is made by the client; the server's reply to the PUT was a 200.
    QCOMPARE(failure->status(), std::optional<int>(409));
    QVERIFY(!failure->outcomeUnknown() && !failure->notDelivered());
}

// A repository released while the answer's body is still arriving ends the request as a session
// change once the next chunk (or the end) comes, without reading its clock again.
void TestServerRequest::repositoryReleasedDuringTheBody() {
    ServerRig rig;
    FakeResponse partial = FakeResponse::json(200, okBody(R"({"a":1})"));
    partial.stallAfter = 5;
    partial.closeAfter = true;
    rig.enqueueAnswer(partial);
    auto task = rig.repo->request(QStringLiteral("GET"), QStringLiteral("/api/x"), std::nullopt);
    QVERIFY(rig.server.waitForRequests(1));
    spinFor(100);
    // The task outlives the repository that started it. From here on the request may not use any
    // of the repository's members, which is what the session-changed result below depends on.
    rig.repo.reset();
    rig.server.closeAllConnections();
    // Its connections went with it: the read ends at its time limit.
    rig.clock.advance(std::chrono::minutes(5));
    // The limit has passed, yet the result is the session change and not the time-out text: the
    // missing repository is noticed first.
    const auto failure = failureOf(task);
    QVERIFY(failure);
    QCOMPARE(failure->message(), expected("Your session changed."));
}

void TestServerRequest::unauthorizedAfterCookieReplaced() {
    ServerRig rig;
    rig.signIn("tok-1");
    FakeResponse late401 = FakeResponse::json(401, R"({"error":"Unauthorized"})");
    // Leaves 400 ms in which the other request can replace the cookie, so the 401 judges a token
    // that is no longer in use.
    late401.headDelayMs = 400;
    // Replies are tied to method and path because two requests are open at once. In a plain queue,
    // the order of arrival would decide which one got the 401.
    rig.server.enqueueFor("PUT", "/api/slow", late401);
    rig.server.enqueueFor("GET", "/api/rotate",
                          FakeResponse::json(200, okBody()).withCookie("token=tok-2"));
    auto slow = rig.repo->request(QStringLiteral("PUT"), QStringLiteral("/api/slow"), Json::object());
    auto rotate = rig.repo->request(QStringLiteral("GET"), QStringLiteral("/api/rotate"));
    // The new cookie must be in place before the late 401 arrives; that order is the case under
    // test.
    waitResult(rotate);
    const auto failure = failureOf(slow);
    QVERIFY(failure);
    QCOMPARE(failure->message(), expected("Your session changed during the request."));
    QCOMPARE(failure->status(), std::optional<int>(409));
    // The late 401 doesn't settle what happened to this PUT, so its outcome is unknown. The client
    // stays signed in, unlike in lostSession(), because the refusal concerned the old token.
    QVERIFY(failure->outcomeUnknown());
    QVERIFY(rig.repo->hasSessionCookie());
}

void TestServerRequest::timeouts_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("stallAfter"); // -1: no head at all
    QTest::addColumn<int>("notYetSeconds");
    // Added on top of notYetSeconds. In the first row the clock stands at 9 s, where the task must
    // still run, and then at 11 s, past the 10 s limit.
    QTest::addColumn<int>("expiredSeconds");
    QTest::addColumn<bool>("uncertain");
    QTest::newRow("read head: 10 s") << "GET" << "/api/x" << -1 << 9 << 2 << false;
    QTest::newRow("read body: 10 s") << "GET" << "/api/x" << 3 << 9 << 2 << false;
    QTest::newRow("write head: 120 s") << "PUT" << "/api/x" << -1 << 119 << 2 << true;
    QTest::newRow("write body: 120 s") << "POST" << "/api/x" << 3 << 119 << 2 << true;
    // The path decides the longer limit: /api/tasks and /api/notes get 30 s where /api/x gets 10
    // s, and a query doesn't change that.
    QTest::newRow("large read head: 30 s") << "GET" << "/api/tasks" << -1 << 29 << 2 << false;
    QTest::newRow("large read idle: 30 s") << "GET" << "/api/notes?x=1" << 3 << 29 << 2 << false;
}

void TestServerRequest::timeouts() {
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(int, stallAfter);
    QFETCH(int, notYetSeconds);
    QFETCH(int, expiredSeconds);
    QFETCH(bool, uncertain);
    ServerRig rig;
    FakeResponse response = FakeResponse::json(200, okBody(R"({"long":"body"})"));
    // A head delay of 60 real seconds is far longer than the test's own waits, so no head arrives.
    // Otherwise the head comes and the body stops partway.
    if (stallAfter < 0)
        response.headDelayMs = 60'000;
    else
        response.stallAfter = stallAfter;
    rig.server.enqueue(response);
    auto task = rig.repo->request(method, path,
                                  method == u"GET" ? std::nullopt : std::optional<Json>(Json::object()));
    QVERIFY(rig.server.waitForRequests(1));
    spinFor(150); // let the head (or nothing) arrive
    rig.clock.advance(std::chrono::seconds(notYetSeconds));
    spinFor(50);
    // Guards the lower side of the limit. Without it, a limit that was much too short would pass
    // as well.
    QVERIFY(!task.isReady());
    rig.clock.advance(std::chrono::seconds(expiredSeconds));
    const auto failure = failureOf(task);
    QVERIFY(failure);
    if (uncertain) {
        QVERIFY(failure->outcomeUnknown());
    } else {
        QCOMPARE(failure->message(), expected("The connection took too long."));
        QVERIFY(!failure->outcomeUnknown() && !failure->notDelivered());
    }
    // Also holds for the rows whose head arrived: a reply that was never read to its end reports
    // no status.
    QVERIFY(!failure->status());
    rig.server.closeAllConnections();
}

void TestServerRequest::writeNotYetSentTimesOut() {
    ServerRig rig;
    // The open wait runs out before the event loop could hand the request to the connection.
    auto task = rig.repo->request(QStringLiteral("POST"), QStringLiteral("/api/tasks"), Json::object());
    // No event loop turn has happened since request(), so nothing has gone out when the clock
    // passes the 120 s that writes have.
    rig.clock.advance(121s);
    const auto failure = failureOf(task);
    QVERIFY(failure);
    QCOMPARE(failure->message(), expected("The connection took too long."));
    // An unsent write is certain to have had no effect, so it gets the plain time-out text and
    // notDelivered, where the write rows of timeouts() are uncertain.
    QVERIFY(failure->notDelivered());
    QVERIFY(!failure->outcomeUnknown());
}

// Shows that a large read has 90 s in all and that its phases don't each start afresh. The clock
// goes to 50, 70, 89 and 91 s, and the read ends at the last step.
void TestServerRequest::largeReadSharesItsBudget() {
    ServerRig rig;
    FakeResponse response = FakeResponse::json(200, okBody(R"({"long":"body"})"));
    response.headDelayMs = 400;
    response.stallAfter = 2;
    rig.server.enqueue(response);
    auto task = rig.repo->request(QStringLiteral("GET"), QStringLiteral("/api/tasks"));
    rig.clock.advance(50s); // still opening: the open wait is 90 s
    QVERIFY(rig.server.waitForRequests(1));
    // The server can read the request before the client hears from its network thread that it was
    // written; until then the 10 s connect limit still runs.
    spinFor(50);
    rig.clock.advance(20s); // waiting for the head: at most 30 s
    spinFor(700);           // the head arrives at 70 s
    // Stops with the reason if the read ended too soon, since the later checks would hide which
    // limit was hit.
    if (task.isReady()) {
        const auto early = failureOf(task);
        QFAIL(qPrintable(QStringLiteral("ended at 70 s: ") + (early ? early->message() : QStringLiteral("with a value"))));
    }
    rig.clock.advance(19s);
    spinFor(50);
    QVERIFY(!task.isReady());
    // The body has been idle for 19 + 2 = 21 s, less than its own 30 s, so the shared 90 s must be
    // what ends the read. A fresh 30 s from the head at 70 s would have lasted until 100 s.
    rig.clock.advance(2s); // 91 s in all
    const auto failure = failureOf(task);
    QVERIFY(failure);
    QCOMPARE(failure->message(), expected("The connection took too long."));
    rig.server.closeAllConnections();
}

void TestServerRequest::credentialSavedAtMostOnceAMinute() {
    ServerRig rig;
    rig.signIn("tok-1");
    using Op = MemorySecureSecretStore::Operation;
    QCOMPARE(rig.store->count(Op::write), 1); // me() stores it
    // Each reply now brings a token that differs from the stored one, so there is something to
    // save after each request.
    rig.server.setDefaultHandler([](const RecordedRequest &) {
        return FakeResponse::json(200, okBody()).withCookie("token=tok-2");
    });
    auto a = rig.repo->request(QStringLiteral("GET"), QStringLiteral("/api/a"));
    waitResult(a);
    // Less than a minute has passed since the sign-in saved, so the new token is in use while the
    // stored record still has the old one.
    QCOMPARE(rig.store->count(Op::write), 1);
    rig.clock.advance(61s);
    auto b = rig.repo->request(QStringLiteral("GET"), QStringLiteral("/api/b"));
    waitResult(b);
    // Holds as soon as the request has ended, so a due save is finished before the request hands
    // over its value.
    QCOMPARE(rig.store->count(Op::write), 2);
    const auto stored = decodeStoredSession(*rig.store->value(rig.credentialKey()));
    QVERIFY(stored);
    QCOMPARE(stored->token, QStringLiteral("tok-2"));
    // me() saves every time.
    rig.server.setDefaultHandler({});
    rig.server.enqueueFor("GET", "/api/auth/me", FakeResponse::json(200, okBody(kUserJson)));
    auto me = rig.repo->me();
    waitResult(me);
    // No time has passed since the second save, so the one-minute rule doesn't apply to me().
    QCOMPARE(rig.store->count(Op::write), 3);

    // A failed save is only a notice.
    rig.store->setFailing(Op::write, true);
    // Makes a save due again; within the minute none would be tried and the failing store would go
    // unnoticed.
    rig.clock.advance(61s);
    rig.server.enqueue(FakeResponse::json(200, okBody("7")));
    auto c = rig.repo->request(QStringLiteral("GET"), QStringLiteral("/api/c"));
    // The caller gets the value although the save failed; the problem is told through
    // persistenceNotice().
    QCOMPARE(waitResult(c), Json(7));
    QCOMPARE(rig.repo->persistenceNotice().value_or(QString()),
             expected("Couldn't save the session securely."));
}

void TestServerRequest::noSecretInFailures() {
    ServerRig rig;
    rig.signIn("SECRET-COOKIE-VALUE");
    // Four different ways to fail. The 401 stands last because it ends the session, after which
    // the cookie under test would no longer be sent.
    const QList<FakeResponse> replies = {
        FakeResponse::json(503, R"({"error":"x"})"), FakeResponse::text(200, "<html>"),
        FakeResponse::dropConnection(), FakeResponse::json(401, R"({"error":"x"})")};
    for (const FakeResponse &reply : replies) {
        rig.enqueueAnswer(reply);
        // The body holds a second secret, so both the cookie and the sent data are looked for in
        // the texts.
        auto task = rig.repo->request(QStringLiteral("PUT"), QStringLiteral("/api/x"),
                                      Json{{"password", "pw-secret"}});
        const auto failure = failureOf(task);
        QVERIFY(failure);
        // what() and toString() are checked beside message(), since either could add details of
        // the request that the message leaves out.
        for (const QString &text : {failure->message(), failure->toString(),
                                    QString::fromUtf8(failure->what())}) {
            QVERIFY(!text.contains(u"SECRET-COOKIE-VALUE"));
            QVERIFY(!text.contains(u"pw-secret"));
        }
    }
}

// Runs the tests with a core application, whose event loop the network code needs, and without a
// GUI. The moc include after it is required because the class with Q_OBJECT is defined in this
// source file.
QTEST_GUILESS_MAIN(TestServerRequest)
#include "tst_server_request.moc"
