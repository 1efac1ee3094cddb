/*
 * Checks the request and reply handling of the calendar, workflow, token and presence clients
 * without a network, and the state kept by two agent classes. For the clients, a ScriptedApiClient
 * is given a reply, one repository call is awaited, and then the recorded method, path and body or
 * the parsed result are compared. A reply must be queued before the call that reads it. Bad
 * replies are mostly checked by the text that clientsFailureOf makes from the exception. The
 * common pattern in the parsers is that a wrong outer shape is an error, while an unusable entry
 * inside a list is skipped.
 */
#include "app/core/errors.h"
#include "app/core/fake_clock.h"
#include "app/data/mcp_tokens_api.h"
#include "app/data/zidurez_exception.h"
#include "app/features/google_calendar_repository.h"
#include "app/features/presence_repository.h"
#include "app/features/workflow_suggestions_repository.h"
#include "features/agents/agents_feature.h"
#include "features/agents/delegation/delegation_repository.h"
#include "scripted_api_client.h"

#include <QSignalSpy>
#include "support/task_result.h"

#include <QtTest>

using namespace zidurez;
using zidurez::testing::ScriptedApiClient;
using zidurez::testing::await;
using zidurez::testing::j;

namespace {

QString clientsFailureOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const ZidurezException &e) {
        return QStringLiteral("%1 %2").arg(e.status().value_or(0)).arg(e.message());
    } catch (const FormatError &e) {
        return QStringLiteral("format ") + e.message();
    } catch (const GoogleCalendarConnectException &e) {
        return e.toString();
    }
    return QStringLiteral("<none>");
}

} // namespace

// The slots run in this order and build their own clients, so scripted replies and recorded calls
// do not carry over from one to another.
class TestFeatureClients : public QObject {
    Q_OBJECT

private slots:
    void googleCalendarRequests();
    void googleCalendarReplies();
    void googleCalendarConnect_data();
    void googleCalendarConnect();
    void googleCalendarReturnLink();
    void workflowRequests();
    void workflowReplies();
    void mcpList();
    void mcpCreate();
    void mcpRevoke_data();
    void mcpRevoke();
    void presence();
    void presenceColours_data();
    void presenceColours();
    void agentsFeature();
    void delegationRepository();
    void clientsMadePerUse();
};

// Goes through the calendar calls one by one and compares method, path and body. The replies are
// the smallest that parse, since their content is tested separately.
void TestFeatureClients::googleCalendarRequests() {
    auto client = std::make_shared<ScriptedApiClient>();
    GoogleCalendarRepository repository(client);
    client->reply(Json::object());
    await(repository.status());
    QCOMPARE(client->last().path, QStringLiteral("/api/integrations/google-calendar/status"));
    client->reply(j(R"({"calendars":[]})"));
    await(repository.calendars(std::nullopt));
    QCOMPARE(client->last().method + client->last().path,
             QStringLiteral("GET/api/integrations/google-calendar/calendars"));
    client->reply(j(R"({"events":[]})"));
    await(repository.events("2024-03-01", "2024-03-31"));
    // The time zone is part of the query although the call names just the two dates.
    QCOMPARE(client->last().path,
             QStringLiteral("/api/integrations/google-calendar/events?from=2024-03-01&to=2024-03-31&timeZone=UTC"));
    client->reply(Json::object());
    // The repeated "b" is sent once and the order of first appearance is kept, not sorted: b, a, b
    // becomes b, a.
    await(repository.savePreferences({"b", "a", "b"}));
    QCOMPARE(client->last().method, QStringLiteral("PUT"));
    QCOMPARE(client->lastBody(), QStringLiteral(R"({"readCalendarIds":["b","a"]})"));
    client->reply(Json::object());
    await(repository.sync());
    // Sync has nothing to send but still posts an empty JSON object as its body.
    QCOMPARE(client->last().method + client->last().path + client->lastBody(),
             QStringLiteral("POST/api/integrations/google-calendar/sync{}"));
    await(repository.disconnect());
    QCOMPARE(client->last().method + client->last().path,
             QStringLiteral("DELETE/api/integrations/google-calendar/disconnect"));
    // The fields are verifier, state and challenge, in this order, as the two bodies below show.
    GoogleCalendarMobileAttempt attempt{"ver", "sta", "cha"};
    client->reply(j(R"({"url":"https://accounts.google.com/o"})"));
    await(repository.startMobileConnect(attempt, QStringLiteral("zid")));
    // The start sends the challenge and the state but not the verifier. The verifier goes out with
    // the code at completion, which is how PKCE ties the two steps to the same device.
    QCOMPARE(client->last().method + client->last().path + client->lastBody(),
             QStringLiteral(R"(POST/api/integrations/google-calendar/connect{"mobile_challenge":"cha","mobile_state":"sta","mobile_app":"zid"})"));
    client->reply(Json::object());
    await(repository.completeMobileConnect("code", attempt));
    QCOMPARE(client->last().path, QStringLiteral("/api/integrations/google-calendar/mobile/complete"));
    QCOMPARE(client->lastBody(), QStringLiteral(R"({"code":"code","verifier":"ver"})"));
}

// Mixes good and bad entries in the calendar replies, to show which faults drop an entry, which
// take a default value and which fail the whole call.
void TestFeatureClients::googleCalendarReplies() {
    auto client = std::make_shared<ScriptedApiClient>();
    GoogleCalendarRepository repository(client);
    // A bare array is refused, although it holds a usable calendar: the list must stand under
    // "calendars".
    client->reply(j(R"([{"id":"x"}])"));
    QCOMPARE(clientsFailureOf([&] { await(repository.calendars(std::nullopt)); }), QStringLiteral("format Calendarios inválidos"));
    // Two of the four entries are usable. The one with a numeric id and the bare text are skipped
    // without an error.
    const char *calendars = R"({"calendars":[{"id":"own"},{"id":5},{"id":"p","summary":"Me","primary":true},"x"]})";
    client->reply(j(calendars));
    // The argument narrows the two usable calendars to one; without it, below, both come back.
    QCOMPARE(await(repository.calendars(QStringLiteral("own"))).size(), qsizetype(1));
    client->reply(j(calendars));
    const auto all = await(repository.calendars(std::nullopt));
    QCOMPARE(all.size(), qsizetype(2));
    QVERIFY(all[1].primary);
    // A missing summary gives an empty text and does not cost the calendar its place in the list.
    QCOMPARE(all[0].summary, QString());

    // An event needs an id and a start, so the second entry, with an empty id, and e2, with no
    // start, are dropped. e3 stays: its empty end takes the start time, and the text "true" is not
    // a boolean, so allDay is false.
    client->reply(j(R"({"events":[{"id":"e1","start":"2024-03-01"},{"id":"","start":"x"},{"id":"e2"},
        {"id":"e3","start":"2024-03-02T10:00:00Z","end":"","allDay":"true","title":""}],"truncated":true})"));
    const GoogleCalendarEvents events = await(repository.events("a", "b"));
    QCOMPARE(events.events.size(), qsizetype(2));
    QCOMPARE(events.events[1].end, QStringLiteral("2024-03-02T10:00:00Z"));
    QVERIFY(!events.events[1].allDay);
    QVERIFY(events.truncated);
    // An object where the list should be is an error, not an empty list of events.
    client->reply(j(R"({"events":{}})"));
    QCOMPARE(clientsFailureOf([&] { await(repository.events("a", "b")); }), QStringLiteral("format Eventos inválidos"));
    client->reply(j("[]"));
    QCOMPARE(clientsFailureOf([&] { await(repository.sync()); }), QStringLiteral("format Estado inválido"));

    // Builds a status from a partly filled object: fields not given, such as configured, become
    // false, and list entries of the wrong type are skipped.
    const GoogleCalendarStatus status = GoogleCalendarStatus::fromJson(j(R"({"connected":true,"email":"",
        "calendarId":"","readCalendarIds":["a",1],"conflicts":[{"taskId":"t"},{"taskId":2}],"mobileConnect":1})"));
    QVERIFY(status.connected && !status.configured);
    // Two empty texts are treated differently: an empty email counts as absent, while an empty
    // calendar id is kept as an empty value.
    QVERIFY(!status.email);
    QCOMPARE(status.calendarId, std::optional<QString>(QString()));
    QCOMPARE(status.readCalendarIds, QStringList({"a"}));
    QCOMPARE(status.conflicts.size(), qsizetype(1));
    QCOMPARE(status.mobileConnect, qint64(1));
}

// The sign-in address from the server is accepted only with https and the exact host; these rows
// try the near misses.
void TestFeatureClients::googleCalendarConnect_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("https accounts") << R"({"url":"https://accounts.google.com/o/oauth2?x=1"})" << true;
    // Scheme and host do not depend on case, so this is the same address as in the row above.
    QTest::newRow("upper-case host") << R"({"url":"HTTPS://ACCOUNTS.GOOGLE.COM/o"})" << true;
    QTest::newRow("plain http") << R"({"url":"http://accounts.google.com/o"})" << false;
    // This host merely begins with the accepted one. Comparing the start of the text would let it
    // through; comparing the whole host does not.
    QTest::newRow("other host") << R"({"url":"https://accounts.google.com.evil.test/o"})" << false;
    QTest::newRow("missing") << R"({})" << false;
    QTest::newRow("not text") << R"({"url":5})" << false;
}

// Sends each row's reply twice, first without and then with an app name, to check both the verdict
// on the address and the optional field.
void TestFeatureClients::googleCalendarConnect() {
    QFETCH(QString, reply);
    QFETCH(bool, accepted);
    auto client = std::make_shared<ScriptedApiClient>();
    GoogleCalendarRepository repository(client);
    const GoogleCalendarMobileAttempt attempt = GoogleCalendarMobileAttempt::create();
    client->reply(parseJson(reply));
    const QString failure = clientsFailureOf([&] { await(repository.startMobileConnect(attempt, std::nullopt)); });
    QCOMPARE(failure, accepted ? QStringLiteral("<none>")
                               : QStringLiteral("GoogleCalendarConnectException(invalid_response)"));
    // Without an app name the key is left out of the body, not sent as null. The check holds for
    // refused replies too, because the body went out before the reply was judged.
    QVERIFY(!client->last().body->contains("mobile_app"));
    client->reply(parseJson(reply));
    // The outcome is ignored, as the reply may be one that is refused. The wrapper keeps the
    // exception from ending the test before the body is checked.
    clientsFailureOf([&] { await(repository.startMobileConnect(attempt, QStringLiteral("zid"))); });
    QCOMPARE(QString::fromStdString((*client->last().body)["mobile_app"].get<std::string>()), QStringLiteral("zid"));
}

// Checks a new sign-in attempt and the link that brings the user back to the app: the link counts
// only if scheme, host, path and state all fit the attempt.
void TestFeatureClients::googleCalendarReturnLink() {
    const GoogleCalendarMobileAttempt attempt = GoogleCalendarMobileAttempt::create();
    // 43 characters is the length of 32 bytes in base64url without padding: 256 bits at 6 bits a
    // character, rounded up.
    QCOMPARE(attempt.verifier.size(), qsizetype(43));
    QCOMPARE(attempt.state.size(), qsizetype(43));
    // The challenge is the unpadded base64url form of the SHA-256 of the verifier's text, the S256
    // method of PKCE. The hash is over the 43 characters, not over bytes decoded from them.
    QCOMPARE(attempt.challenge,
             QString::fromLatin1(QCryptographicHash::hash(attempt.verifier.toLatin1(), QCryptographicHash::Sha256)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
    const QString code(43, QLatin1Char('a'));
    // The capital Z is on purpose: QUrl lowers the scheme, so the link still matches "zid".
    const QString base = QStringLiteral("Zid://integrations/google-calendar?state=") + attempt.state;
    QCOMPARE(attempt.parseReturn(QUrl(base + "&code=" + code), "zid"), code);
    // With the right state, an error named in the link becomes the exception's code, so a refusal
    // by the user can be told from a broken link.
    QCOMPARE(clientsFailureOf([&] { attempt.parseReturn(QUrl(base + "&error=access_denied"), "zid"); }),
             QStringLiteral("GoogleCalendarConnectException(access_denied)"));
    // One fault at a time: a code one character short, a code followed by a line break, another
    // state, a port, a user name and another scheme. All give the same invalid_response, so the
    // caller learns nothing more exact.
    for (const QString &bad : {base + "&code=" + code.left(42), base + "&code=" + code + "%0A",
                               QStringLiteral("zid://integrations/google-calendar?state=other&code=") + code,
                               QStringLiteral("zid://integrations:80/google-calendar?state=") + attempt.state + "&code=" + code,
                               QStringLiteral("zid://u@integrations/google-calendar?state=") + attempt.state + "&code=" + code,
                               QStringLiteral("other://integrations/google-calendar?state=") + attempt.state + "&code=" + code}) {
        QCOMPARE(clientsFailureOf([&] { attempt.parseReturn(QUrl(bad), "zid"); }),
                 QStringLiteral("GoogleCalendarConnectException(invalid_response)"));
    }
}

// Checks how the suggestion calls build their query and bodies, and which values are carried from
// one step to the next.
void TestFeatureClients::workflowRequests() {
    auto client = std::make_shared<ScriptedApiClient>();
    WorkflowSuggestionsRepository repository(client);
    client->reply(Json::object());
    // An empty recipient is left out of the query, just like an absent one. The space in the group
    // id is written as a plus.
    await(repository.load("g 1", QString()));
    QCOMPARE(client->last().path, QStringLiteral("/api/workflow/suggestions?groupId=g+1"));
    client->reply(Json::object());
    await(repository.load("g1", QStringLiteral("u&1")));
    // The ampersand must be escaped, or the server would read the recipient as "u" and a second
    // parameter named "1".
    QCOMPARE(client->last().path, QStringLiteral("/api/workflow/suggestions?groupId=g1&recipientId=u%261"));

    WorkflowSuggestion suggestion;
    suggestion.groupId = "g1";
    suggestion.recipientId = "u1";
    // This number goes out as expectedRevision in the preview and reorder requests, so the server
    // can notice that the suggestion has changed since it was loaded.
    suggestion.revision = 4;
    suggestion.members = {{"m1", "Ana", "a@x"}};
    client->reply(j(R"({"items":[],"expectedWorkflow":"w"})"));
    const WorkflowSuggestionPreview preview = await(repository.preview(suggestion, "top"));
    QCOMPARE(client->lastBody(), QStringLiteral(R"({"action":"preview","groupId":"g1","expectedRevision":4,"mode":"top"})"));
    // The reply names no revision, so the preview keeps the 4 of the suggestion it was made from.
    QCOMPARE(preview.expectedRevision, qint64(4));
    client->reply(j(R"({"applied":true,"items":[1,{"a":2}]})"));
    const QList<Json> applied = await(repository.apply("g1", preview));
    // Mode, revision and workflow all come from the preview, so what is applied is what was shown.
    QCOMPARE(client->lastBody(), QStringLiteral(R"({"action":"apply","groupId":"g1","mode":"top","expectedRevision":4,"expectedWorkflow":"w"})"));
    // The applied items are handed back as raw JSON: even the bare number 1 is kept, unlike in the
    // parsed lists.
    QCOMPARE(applied.size(), qsizetype(2));
    client->reply(j(R"({"groupId":"","members":[{"id":"zz"}],"revision":5})"));
    const WorkflowSuggestion reordered = await(repository.reorder(suggestion, {"t2", "t1"}));
    QCOMPARE(client->lastBody(), QStringLiteral(R"({"action":"reorder","groupId":"g1","recipientId":"u1","expectedRevision":4,"taskIds":["t2","t1"]})"));
    // The reply's group id is empty and its member is "zz", yet the result has g1 and m1, taken
    // from the suggestion that was passed in.
    QCOMPARE(reordered.groupId, QStringLiteral("g1"));
    QCOMPARE(reordered.members.size(), qsizetype(1));
    QCOMPARE(reordered.members[0].id, QStringLiteral("m1"));
    await(repository.configure("g1", false));
    QCOMPARE(client->lastBody(), QStringLiteral(R"({"action":"configure","groupId":"g1","enabled":false})"));
    // Preview, apply, reorder and configure all post to this one path; the action in the body
    // tells them apart.
    QCOMPARE(client->last().method + client->last().path, QStringLiteral("POST/api/workflow/suggestions"));
}

// Checks the defaults for missing or mistyped fields in notices, suggestions and previews, and the
// replies that make a call fail.
void TestFeatureClients::workflowReplies() {
    auto client = std::make_shared<ScriptedApiClient>();
    WorkflowSuggestionsRepository repository(client);
    client->reply(Json::object());
    QCOMPARE(clientsFailureOf([&] { await(repository.notices()); }), QStringLiteral("format Avisos inválidos"));
    // The first notice has no group id and is dropped. In the second, 3.7 is cut to 3 and the text
    // "2" is not taken as a number, so the count is 0.
    client->reply(j(R"([{"groupTitle":"x"},{"groupId":"g","revision":3.7,"count":"2"}])"));
    const auto notices = await(repository.notices());
    QCOMPARE(client->last().method + client->last().path, QStringLiteral("GET/api/workflow/suggestions"));
    QCOMPARE(notices.size(), qsizetype(1));
    QCOMPARE(notices[0].revision, qint64(3));
    QCOMPARE(notices[0].count, qint64(0));

    // The empty group id is replaced by the one asked for, g9. The missing applied revision
    // becomes -1, below the first revision 0, so a suggestion that was never applied is pending
    // even at revision 0.
    client->reply(j(R"({"groupId":"","taskIds":["a","",3],"revision":0,"tasks":[{"id":"a","title":1},{"id":2}]})"));
    const WorkflowSuggestion s = await(repository.load("g9", std::nullopt));
    QCOMPARE(s.groupId, QStringLiteral("g9"));
    QCOMPARE(s.appliedRevision, qint64(-1));
    QCOMPARE(s.taskIds, QStringList({"a"}));
    QVERIFY(s.pending());
    QCOMPARE(s.tasks.size(), qsizetype(1));
    QCOMPARE(s.tasks[0].title, QString());
    WorkflowSuggestion applied = s;
    // Once the applied revision equals the current one, nothing is pending any more.
    applied.appliedRevision = applied.revision;
    QVERIFY(!applied.pending());

    // One of the four items remains: a note is not a task, the second task has an empty id, and 5
    // is not an object.
    client->reply(j(R"({"items":[{"type":"note","itemId":"n"},{"type":"task","itemId":"t1"},{"type":"task","itemId":""},5],
        "expectedWorkflow":"w","revision":9})"));
    const auto preview = await(repository.preview(s, "missing"));
    QCOMPARE(preview.items.size(), qsizetype(1));
    QCOMPARE(preview.items[0].itemId(), QStringLiteral("t1"));
    // Here the reply names a revision, and its 9 takes the place of the suggestion's 0.
    QCOMPARE(preview.expectedRevision, qint64(9));
    // An empty item list is fine, as the preview in workflowRequests shows; what makes this reply
    // invalid is the missing expectedWorkflow.
    client->reply(j(R"({"items":[]})"));
    QCOMPARE(clientsFailureOf([&] { await(repository.preview(s, "missing")); }), QStringLiteral("format Vista previa inválida"));
    // Applying needs both applied set to true and a list of items. Without either one the call
    // fails, so a refusal is not mistaken for an empty success.
    for (const char *reply : {R"({"applied":false,"items":[]})", R"({"applied":true})"}) {
        client->reply(j(reply));
        QCOMPARE(clientsFailureOf([&] { await(repository.apply("g", preview)); }), QStringLiteral("format Respuesta inválida"));
    }
}

// The list shows usable connections only: revoked and expired ones are left out, judged by the
// injected clock.
void TestFeatureClients::mcpList() {
    auto client = std::make_shared<ScriptedApiClient>();
    // With the date fixed at 1 June 2024, the token that ends on 1 May is expired and the one that
    // ends on 1 July is not, whenever the test runs.
    auto clock = std::make_shared<FakeClock>(DateTime::utc(2024, 6, 1).toLocal());
    McpTokensApi api(client, clock);
    // The id may stand under "_id" or be a number, which becomes the text "12". The entry "r" is
    // dropped for being revoked, although it would expire only in 2099, and the bare "x" is
    // skipped.
    const char *items = R"([{"_id":"a1","name":"A"},{"id":12},{"id":"r","revokedAt":"2024-01-01T00:00:00Z","expiresAt":"2099-01-01"},
        {"id":"old","expiresAt":"2024-05-01T00:00:00Z"},{"id":"future","expiresAt":"2024-07-01T00:00:00Z","scopes":["read",3]},"x"])";
    client->reply(j(items));
    const auto bare = await(api.list());
    // The same list is accepted under "tokens" as well as bare, and both must give the same
    // result.
    client->reply(Json{{"tokens", j(items)}});
    const auto wrapped = await(api.list());
    QCOMPARE(client->last().method + client->last().path, QStringLiteral("GET/api/mcp-tokens"));
    QStringList ids;
    for (const auto &c : bare)
        ids << c.id;
    QCOMPARE(ids, QStringList({"a1", "12", "future"}));
    QCOMPARE(wrapped.size(), bare.size());
    // The entry with the numeric id has no name and gets this one to show.
    QCOMPARE(bare[1].name, QStringLiteral("Connection"));
    QCOMPARE(bare[2].scopes, QStringList({"read"}));
    // A list under another name counts as no tokens and does not fail the call.
    client->reply(j(R"({"items":[{"id":"x"}]})"));
    QVERIFY(await(api.list()).isEmpty());
    // Only the name is set here, so a connection is recognised as OAuth from how its name reads.
    QVERIFY(McpConnection{.name = QStringLiteral("OAuth \u00B7 Tool")}.isOAuth());
}

// Checks what is sent for a new token, that its secret stays out of the printed form, and that bad
// names are stopped before a request is made.
void TestFeatureClients::mcpCreate() {
    auto client = std::make_shared<ScriptedApiClient>();
    auto clock = std::make_shared<FakeClock>(DateTime::utc(2024, 6, 1, 12).toLocal());
    McpTokensApi api(client, clock);
    client->reply(j(R"({"id":"abc","token":"secret-token","name":"N"})"));
    // 30 days from noon UTC on 1 June is noon on 1 July. The name is trimmed, "read" is added
    // though not asked for, the unknown "nope" is dropped, and the scopes go out in a fixed order,
    // not the caller's.
    const CreatedMcpToken created = await(api.create(30, QStringLiteral("  My tool  "), {"notes:write", "tasks:write", "nope"}));
    QCOMPARE(client->lastBody(),
             QStringLiteral(R"({"name":"My tool","scopes":["read","tasks:write","notes:write"],"expiresAt":"2024-07-01T12:00:00.000Z"})"));
    QCOMPARE(created.token, QStringLiteral("secret-token"));
    QCOMPARE(created.connection.id, QStringLiteral("abc"));
    // The token is replaced by a fixed word, so printing the result does not reveal it.
    QCOMPARE(created.toString(), QStringLiteral("CreatedMcpToken(abc, token: [oculto])"));
    QVERIFY(!created.toString().contains(QLatin1String("secret")));

    // A reply without a token is a failure even though it has an id. The user is told to look at
    // the list, since the connection may have been made.
    client->reply(j(R"({"id":"abc"})"));
    QCOMPARE(clientsFailureOf([&] { await(api.create(0, QStringLiteral("x"), {"nope"})); }),
             QStringLiteral("0 The server didn't return the token. Refresh the list and check your connections."));
    // 0 days means no end: expiresAt is left out of the body. With no known scope asked for,
    // "read" remains.
    QCOMPARE(client->lastBody(), QStringLiteral(R"({"name":"x","scopes":["read"]})"));

    // The count is noted so that the refused names can be shown to send nothing.
    const qsizetype sent = client->calls.size();
    for (const QString &name : {QString(81, QLatin1Char('n')), QStringLiteral("   ")})
        QCOMPARE(clientsFailureOf([&] { await(api.create(0, name, {})); }), QStringLiteral("0 Enter a name of up to 80 characters."));
    QCOMPARE(client->calls.size(), sent);
    client->reply(j(R"({"token":"t"})"));
    // 82 characters as typed but 80 after trimming: the limit applies to the trimmed name, so this
    // one is sent.
    await(api.create(0, QStringLiteral(" ") + QString(80, QLatin1Char('n')) + QStringLiteral(" "), {}));
    QCOMPARE(client->calls.size(), sent + 1);

    QCOMPARE(mcpExpiryOptionsFor().size(), qsizetype(4));
    QCOMPARE(mcpExpiryOptionsFor()[3].days, 365);
}

// An id is 16 hex digits in lower case. It becomes part of the request path, so any other text is
// refused before it gets there.
void TestFeatureClients::mcpRevoke_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("sent");
    QTest::newRow("valid") << "0123456789abcdef" << true;
    QTest::newRow("upper case") << "0123456789ABCDEF" << false;
    QTest::newRow("15") << "0123456789abcde" << false;
    QTest::newRow("17") << "0123456789abcdef0" << false;
    // This text is 16 characters long like a real id, so a check of the length alone would let it
    // change the path.
    QTest::newRow("path") << "../../api/tasks1" << false;
    // In a regular expression a dollar sign also matches just before a final line break, so the
    // pattern has to be tied to the real end of the text.
    QTest::newRow("trailing line break") << "0123456789abcdef\n" << false;
}

// Counts the calls to see whether a request left the client. The 400 of a refused id is made
// locally, without a server answer.
void TestFeatureClients::mcpRevoke() {
    QFETCH(QString, id);
    QFETCH(bool, sent);
    auto client = std::make_shared<ScriptedApiClient>();
    McpTokensApi api(client, std::make_shared<FakeClock>());
    const QString failure = clientsFailureOf([&] { await(api.revoke(id)); });
    QCOMPARE(client->calls.size(), qsizetype(sent ? 1 : 0));
    if (sent)
        QCOMPARE(client->last().method + client->last().path, "DELETE/api/mcp-tokens/" + id);
    else
        QCOMPARE(failure, QStringLiteral("400 Invalid connection."));
}

// Covers the heartbeat request, the merging of users in its reply, initials, and the events that
// bring the same user list.
void TestFeatureClients::presence() {
    auto client = std::make_shared<ScriptedApiClient>();
    // The repository takes a function and not a client, so the test passes the call on. The lambda
    // holds its own shared pointer to the client.
    PresenceRepository repository([client](QString m, QString p, std::optional<Json> b) {
        return client->request(std::move(m), std::move(p), std::move(b));
    });
    // Six entries give two users. "a" appears twice, and the later entry replaces the name while
    // keeping the first place; an empty, numeric or missing user id drops the entry.
    client->reply(j(R"({"users":[{"userId":"a","name":" Ana  María "},{"userId":"b","editing":true},
        {"userId":"a","name":"dez maria lopez","color":"#abc"},{"userId":""},{"userId":5},{"name":"x"}]})"));
    const auto users = await(repository.heartbeat({"s1", "task", "t1", true, false}));
    QCOMPARE(client->last().method + client->last().path, QStringLiteral("POST/api/presence"));
    QCOMPARE(client->lastBody(),
             QStringLiteral(R"({"sessionId":"s1","resourceType":"task","resourceId":"t1","editing":true,"leave":false})"));
    QCOMPARE(users.size(), qsizetype(2));
    QCOMPARE(users[0].userId, QStringLiteral("a"));
    QCOMPARE(users[0].name, QStringLiteral("dez maria lopez"));
    // The initials are the first letters of the first two words, in capitals; the third word is
    // not used.
    QCOMPARE(users[0].initials(), QStringLiteral("DM"));
    // The short colour doubles its digits, and full opacity is added in front: #abc becomes
    // FFAABBCC.
    QCOMPARE(users[0].color, std::optional<quint32>(0xFFAABBCC));
    QVERIFY(users[1].editing);
    QCOMPARE(users[1].initials(), QStringLiteral("?"));
    // Unlike the other clients, a heartbeat with a malformed reply gives an empty list, not a
    // format error.
    for (const char *reply : {"[]", "{}"}) {
        client->reply(j(reply));
        QVERIFY(await(repository.heartbeat({})).isEmpty());
    }
    QCOMPARE((PresenceUser{"u", "Ana", {}, false}.initials()), QStringLiteral("A"));
    // The emoji is one character but two UTF-16 units. Taking the first QChar would cut it in
    // half, so the initials must go by whole code points.
    QCOMPARE((PresenceUser{"u", QString::fromUtf8("\xF0\x9F\x98\x80 smile"), {}, false}.initials()),
             QString::fromUtf8("\xF0\x9F\x98\x80S"));

    const auto event = parsePresenceEvent(j(R"({"resourceType":"document","resourceId":"d:1","users":[{"userId":"u"}]})"));
    QVERIFY(event);
    // The key joins type and id with a colon. The id may hold a colon itself, so just the first
    // one separates the two parts.
    QCOMPARE(event->first, QStringLiteral("document:d:1"));
    QCOMPARE(event->second.size(), qsizetype(1));
    // An event with an empty resource id or without a type gives nothing, so no key with a blank
    // half is made.
    QVERIFY(!parsePresenceEvent(j(R"({"resourceType":"document","resourceId":""})")));
    QVERIFY(!parsePresenceEvent(j(R"({"resourceId":"d"})")));
}

// Accepts three or six hex digits after a hash, with spaces around them allowed, and nothing else.
void TestFeatureClients::presenceColours_data() {
    QTest::addColumn<QString>("json");
    // The column is 64 bits wide so that -1 can mean "none": opaque white, FFFFFFFF, would itself
    // be -1 in a signed 32-bit number.
    QTest::addColumn<qint64>("argb"); // -1: none
    QTest::newRow("short") << R"("#abc")" << qint64(0xFFAABBCC);
    QTest::newRow("long") << R"("#aabbcc")" << qint64(0xFFAABBCC);
    QTest::newRow("white padded") << R"("  #FFFFFF ")" << qint64(0xFFFFFFFF);
    QTest::newRow("name") << R"("red")" << qint64(-1);
    QTest::newRow("five") << R"("#12345")" << qint64(-1);
    QTest::newRow("seven") << R"("#1234567")" << qint64(-1);
    QTest::newRow("no hash") << R"("aabbcc")" << qint64(-1);
    // Six characters follow the hash, so the length fits, but one is a plus sign, which a number
    // parser may accept. The digits have to be checked one by one.
    QTest::newRow("signed") << R"("#+12345")" << qint64(-1);
    QTest::newRow("number") << "5" << qint64(-1);
}

void TestFeatureClients::presenceColours() {
    QFETCH(QString, json);
    QFETCH(qint64, argb);
    const auto colour = parseHexColor(parseJson(json));
    QCOMPARE(colour ? qint64(*colour) : qint64(-1), argb);
}

// Setting, repeating and clearing the account updates the value but sends no change signal while
// the feature holds nothing else. No account reads as an empty text.
void TestFeatureClients::agentsFeature() {
    AgentsFeature feature;
    QSignalSpy spy(&feature, &AgentsFeature::changed);
    feature.setAccount(std::nullopt);
    QCOMPARE(feature.account(), QString());
    feature.setAccount(QStringLiteral("u1"));
    feature.setAccount(QStringLiteral("u1"));
    QCOMPARE(feature.account(), QStringLiteral("u1"));
    feature.setAccount(std::nullopt);
    QCOMPARE(feature.account(), QString());
    QCOMPARE(spy.count(), 0);
}

// Checks what clear resets, when it signals a change, and that a disposed repository stays silent.
void TestFeatureClients::delegationRepository() {
    // The clock stands outside the block so that it outlives the repository, which holds a timer
    // made from it.
    FakeClock clock;
    {
        DelegationRepository repository;
        QSignalSpy spy(&repository, &DelegationRepository::changed);
        repository.clear();
        QCOMPARE(spy.count(), 0);
        // Pending entries alone do not count as a visible change: clearing them sends no signal.
        repository.put(DelegationRepository::Map::pending, "p", Json(1));
        repository.clear();
        QCOMPARE(spy.count(), 0);
        repository.put(DelegationRepository::Map::runs, "r", Json(1));
        repository.setCount(3);
        repository.setLoading(true);
        bool fired = false;
        // Handing the timer over makes the repository its owner, so clear can cancel it.
        repository.setTimer(clock.singleShot(std::chrono::seconds(1), [&] { fired = true; }));
        const qint64 generation = repository.generation();
        repository.clear();
        // Runs, count, loading and timer all go in one clear, and listeners hear of it once.
        QCOMPARE(spy.count(), 1);
        // The generation rises with a clear, so work begun earlier can compare numbers and see
        // that it is out of date.
        QCOMPARE(repository.generation(), generation + 1);
        QCOMPARE(repository.count(), 0);
        QVERIFY(!repository.loading() && !repository.holdsData() && !repository.hasTimer());
        // Five seconds pass the timer's one second. If clear had only forgotten the timer without
        // cancelling it, the callback would run here.
        clock.advance(std::chrono::seconds(5));
        QVERIFY(!fired);

        // Puts data in again so that the clear after dispose has something to remove; the count
        // staying at 1 then shows that dispose stopped the signal.
        repository.put(DelegationRepository::Map::agents, "a", Json(1));
        repository.dispose();
        repository.clear();
        QCOMPARE(spy.count(), 1);
        QVERIFY(repository.disposed());
    }
}

void TestFeatureClients::clientsMadePerUse() {
    // The controller hands out a new client per use, so a call may outlive the object it was made
    // on; the answer arrives after the object is gone.
    auto client = std::make_shared<ScriptedApiClient>();
    // With delayed answers, the four calls below are still waiting when the statements that made
    // them end.
    client->delayed = true;
    client->reply(j(R"({"connected":true})"));
    // The repository is a temporary that is destroyed at the end of this statement. The running
    // coroutine must therefore hold the client itself and not reach it through the object.
    auto status = GoogleCalendarRepository(client).status();
    client->reply(j(R"({"groupId":"g"})"));
    auto suggestion = WorkflowSuggestionsRepository(client).load("g", std::nullopt);
    client->reply(j(R"([{"id":"a"}])"));
    auto connections = McpTokensApi(client, std::make_shared<FakeClock>()).list();
    client->reply(j(R"({"users":[{"userId":"u"}]})"));
    // The function object goes away with the repository too, so the coroutine also needs its own
    // hold on whatever the call still uses.
    auto users = PresenceRepository([client](QString m, QString p, std::optional<Json> b) {
                     return client->request(std::move(m), std::move(p), std::move(b));
                 }).heartbeat({"s", "task", "t", false, false});
    // The answers are read only now, when all four objects are gone. A task that still used its
    // object would read freed memory here.
    QVERIFY(await(std::move(status)).connected);
    QCOMPARE(await(std::move(suggestion)).groupId, QStringLiteral("g"));
    QCOMPARE(await(std::move(connections)).size(), qsizetype(1));
    QCOMPARE(await(std::move(users)).size(), qsizetype(1));
}

// A QCoreApplication is enough, as nothing here draws. The moc output is included below because
// the test class is declared in this source file.
QTEST_GUILESS_MAIN(TestFeatureClients)
#include "tst_feature_clients.moc"
