/*
 * Checks CrmRepository from both sides: the exact method, path and body it sends, and how it reads
 * the answers it gets back. Each test queues replies or failures on a ScriptedApiClient, runs an
 * operation to its end with await, then compares the recorded call or the parsed record. Replies
 * are used up in order, so one has to be queued before the call that consumes it. Failures are
 * turned into text by crmRepositoryFailureOf, which lets a test compare type, status and code in
 * one string. Some tests put a CrmOnlyApiClient between the two, to cover its path check as well.
 */
#include "app/core/errors.h"
#include "app/data/zidurez_exception.h"
#include "app/features/crm_only_api_client.h"
#include "app/features/crm_repository.h"
#include "scripted_api_client.h"

#include "support/task_result.h"

#include <QtTest>

using namespace zidurez;
using zidurez::testing::ScriptedApiClient;
using zidurez::testing::await;
using zidurez::testing::j;

namespace {

// Runs `f` and gives the dynamic type and fields of the failure it raised.
QString crmRepositoryFailureOf(const std::function<void()> &f) {
    // Handlers are tried from top to bottom, so the two vault types stand ahead of the general
    // ZidurezException; this way the text tells a mapped failure from a plain one. A type not
    // listed here leaves the function and fails the running test.
    try {
        f();
    } catch (const CrmVaultClosed &e) {
        // The dereference relies on a mapped vault failure having both a status and a code.
        return QStringLiteral("CrmVaultClosed %1 %2").arg(*e.status()).arg(*e.code());
    } catch (const CrmInvalidVaultKey &e) {
        return QStringLiteral("CrmInvalidVaultKey %1 %2").arg(*e.status()).arg(*e.code());
    } catch (const ZidurezException &e) {
        // This branch prints the message and not the code, and a failure without a status shows as
        // 0.
        return QStringLiteral("ZidurezException %1 %2").arg(e.status().value_or(0)).arg(e.message());
    } catch (const ArgumentError &e) {
        return QStringLiteral("ArgumentError ") + e.message();
    } catch (const CrmCryptoException &e) {
        return e.toString();
    }
    return QStringLiteral("<none>");
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it
// supplies the rows for the slot of the same name without that suffix, so the two names must
// change together.
class TestCrmRepository : public QObject {
    Q_OBJECT

private slots:
    void requestShapes_data();
    void requestShapes();
    void idsAndQueriesEncoded();
    void pathsCannotLeavePeopleArea_data();
    void pathsCannotLeavePeopleArea();
    void vaultErrorsMapped_data();
    void vaultErrorsMapped();
    void lenientRecords();
    void contactDraftBody();
    void datesFollowTheRule();
    void vaultOperations();
    void vaultStatusReading();
    void sensitiveAccessReading();
    void searchWhoKnowsPrep();
    void snippetRuns_data();
    void snippetRuns();
    void repositoryMadePerUse();
};

using Op = std::function<void(const CrmRepository &)>;
// Test data columns are kept as QVariant, so the function type has to be known to the meta-type
// system before addColumn and QFETCH can use it. Op takes a const repository, hence the generic
// lambdas below can call const methods only.
Q_DECLARE_METATYPE(Op)

void TestCrmRepository::requestShapes_data() {
    QTest::addColumn<Op>("op");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    // Paths and bodies are read as UTF-8. The body is compared as dumped text, so the order of its
    // keys counts as well as their values: name, company, role, channels, tags, aliases.
    auto row = [](const char *name, Op op, const char *method, const char *path, const char *body) {
        QTest::newRow(name) << op << QString::fromLatin1(method) << QString::fromUtf8(path)
                            << QString::fromUtf8(body);
    };
    row("contacts", [](auto &r) { await(r.contacts()); }, "GET", "/api/crm/contacts?limit=500", "<none>");
    // The name goes out trimmed, and lists without entries are sent as empty arrays and not left
    // out.
    row("createContact", [](auto &r) { await(r.createContact(CrmContactDraft{" Ana ", "", "", {}, {}, {}})); },
        "POST", "/api/crm/contacts", R"({"name":"Ana","company":null,"role":null,"channels":[],"tags":[],"aliases":[]})");
    // The update sends the whole draft, unset fields included, although the method is PATCH.
    row("updateContact", [](auto &r) { await(r.updateContact("c1", CrmContactDraft{"Bo", "Acme", "", {}, {}, {}})); },
        "PATCH", "/api/crm/contacts/c1", R"({"name":"Bo","company":"Acme","role":null,"channels":[],"tags":[],"aliases":[]})");
    row("deleteContact", [](auto &r) { await(r.deleteContact("c1")); }, "DELETE", "/api/crm/contacts/c1", "<none>");
    row("profile", [](auto &r) { await(r.profile("c1", false)); }, "GET", "/api/crm/contacts/c1/profile", "<none>");
    row("profile sensitive", [](auto &r) { await(r.profile("c1", true)); }, "GET",
        "/api/crm/contacts/c1/profile?includeSensitive=true", "<none>");
    row("circles", [](auto &r) { await(r.circles()); }, "GET", "/api/crm/circles", "<none>");
    // Unlike a contact's name, a circle's name is sent with its outer spaces, and the member list
    // is sent even when the caller gives none.
    row("createCircle", [](auto &r) { await(r.createCircle(" Team ")); }, "POST", "/api/crm/circles",
        R"({"name":" Team ","memberIds":[]})");
    row("renameCircle", [](auto &r) { await(r.renameCircle("k1", "New")); }, "PATCH", "/api/crm/circles/k1",
        R"({"name":"New"})");
    // Renaming and approving use the same method and path; the single key in the body tells them
    // apart.
    row("approveCircle", [](auto &r) { await(r.approveCircle("k1")); }, "PATCH", "/api/crm/circles/k1",
        R"({"status":"approved"})");
    row("deleteCircle", [](auto &r) { await(r.deleteCircle("k1")); }, "DELETE", "/api/crm/circles/k1", "<none>");
    row("createItem", [](auto &r) { await(r.createItem(j(R"({"kind":"note","text":"t","contactIds":["c1"]})"))); },
        "POST", "/api/crm/items", R"({"kind":"note","text":"t","contactIds":["c1"]})");
    row("updateItem", [](auto &r) { await(r.updateItem("i1", j(R"({"text":"x"})"))); }, "PATCH",
        "/api/crm/items/i1", R"({"text":"x"})");
    row("setSensitivity", [](auto &r) { await(r.setSensitivity("i1", "sensitive")); }, "PATCH",
        "/api/crm/items/i1", R"({"sensitivity":"sensitive"})");
    row("deleteItem", [](auto &r) { await(r.deleteItem("i1")); }, "DELETE", "/api/crm/items/i1", "<none>");
    row("interaction", [](auto &r) { await(r.interaction("m1")); }, "GET", "/api/crm/interactions/m1", "<none>");
    // Called without a status, setAttendance confirms. Rejecting is a DELETE and not another
    // status value.
    row("setAttendance", [](auto &r) { await(r.setAttendance("a1")); }, "PATCH", "/api/crm/attendance/a1",
        R"({"status":"confirmed"})");
    row("rejectAttendance", [](auto &r) { await(r.rejectAttendance("a1")); }, "DELETE", "/api/crm/attendance/a1",
        "<none>");
    row("vaultStatus", [](auto &r) { await(r.vaultStatus()); }, "GET", "/api/crm/vault/status", "<none>");
    row("closeVault", [](auto &r) { await(r.closeVault()); }, "POST", "/api/crm/vault/close", "<none>");
    // The caller's object becomes the body unchanged, whereas rewrap below nests its argument
    // under wrappedDekPwd.
    row("createVault", [](auto &r) { await(r.createVault(j(R"({"wrappedDekPwd":{},"wrappedDekRecovery":{},"dekCheck":{}})"))); },
        "POST", "/api/crm/vault/create", R"({"wrappedDekPwd":{},"wrappedDekRecovery":{},"dekCheck":{}})");
    row("recoverParams", [](auto &r) { await(r.recoverParams()); }, "GET", "/api/crm/vault/recover-params", "<none>");
    row("sensitiveAccess", [](auto &r) { await(r.sensitiveAccess()); }, "GET", "/api/crm/vault/sensitive-access",
        "<none>");
    row("rewrap", [](auto &r) { await(r.rewrap(j(R"({"kdf":"argon2id"})"))); }, "POST", "/api/crm/vault/rewrap",
        R"({"wrappedDekPwd":{"kdf":"argon2id"}})");
    row("setAutoLock", [](auto &r) { await(r.setAutoLock(15)); }, "POST", "/api/crm/vault/settings",
        R"({"autoLockMinutes":15})");
    // The key travels as padded Base64. Its 32 bytes split into ten groups of three, giving 40
    // characters, and two bytes left over, which give AQE and one padding sign: 44 characters in
    // all.
    row("openVault", [](auto &r) { await(r.openVault(SecretBytes::copyOf(QByteArray(32, '\1')))); }, "POST",
        "/api/crm/vault/open", R"({"dek":"AQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQE="})");
    row("sensitive off", [](auto &r) { await(r.setSensitiveAccess(false)); }, "POST",
        "/api/crm/vault/sensitive-access", R"({"enabled":false})");
    row("sensitive on", [](auto &r) {
        // The key is passed by pointer, so it is held in a local that outlives the await on the
        // next line.
        const SecretBytes dek = SecretBytes::copyOf(QByteArray(32, '\2'));
        await(r.setSensitiveAccess(true, &dek));
    }, "POST", "/api/crm/vault/sensitive-access", R"({"enabled":true,"dek":"AgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgI="})");
    // An empty kind and a false includeSensitive are left out of the query altogether, not sent as
    // blank or false.
    row("search only q", [](auto &r) { await(r.search("ana", false, QString())); }, "GET", "/api/crm/search?q=ana",
        "<none>");
    // Query values use form encoding: the space becomes a plus and the ampersand %26, so it cannot
    // start a new parameter. The order q, kind, includeSensitive is fixed by the text comparison.
    row("search all", [](auto &r) { await(r.search("a b&c", true, QStringLiteral("topic"))); }, "GET",
        "/api/crm/search?q=a+b%26c&kind=topic&includeSensitive=true", "<none>");
    row("search empty", [](auto &r) { await(r.search("", false)); }, "GET", "/api/crm/search", "<none>");
    // Dots inside a search text are ordinary characters. The request passes the people-only client
    // because the slash is encoded and the dots stand in the query, not in a path segment.
    row("search dots", [](auto &r) { await(r.search("wait... ../x", false)); }, "GET",
        "/api/crm/search?q=wait...+..%2Fx", "<none>");
    // The ñ is encoded as its two UTF-8 bytes, C3 and B1.
    row("whoKnows", [](auto &r) { await(r.whoKnows("año fiscal")); }, "GET",
        "/api/crm/who-knows?topic=a%C3%B1o+fiscal", "<none>");
    // The ids are joined with a comma first and encoded afterwards, so the comma shows as %2C. The
    // interaction id comes first in the query although it is the second argument.
    row("meetingPrep", [](auto &r) { await(r.meetingPrep({"c1", "c 2"}, QStringLiteral("m1"))); }, "GET",
        "/api/crm/meeting-prep?interactionId=m1&contactIds=c1%2Cc+2", "<none>");
    row("meetingPrep bare", [](auto &r) { await(r.meetingPrep({}, std::nullopt)); }, "GET", "/api/crm/meeting-prep",
        "<none>");
}

void TestCrmRepository::requestShapes() {
    QFETCH(Op, op);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, body);
    auto client = std::make_shared<ScriptedApiClient>();
    // The people-only client sits in between, so each row also proves that the path it expects is
    // let through.
    CrmRepository repository(std::make_shared<CrmOnlyApiClient>(client));
    // Only the request matters here; a reply of null may not read as a result (recoverParams).
    crmRepositoryFailureOf([&] { op(repository); });
    // Exactly one request may go out. The check also guards the lines below, since last() needs a
    // non-empty list and a failed QCOMPARE returns from the test.
    QCOMPARE(client->calls.size(), qsizetype(1));
    QCOMPARE(client->last().method, method);
    QCOMPARE(client->last().path, path);
    QCOMPARE(client->lastBody(), body);
}

void TestCrmRepository::idsAndQueriesEncoded() {
    auto client = std::make_shared<ScriptedApiClient>();
    CrmRepository repository(client);
    // An id fills one path segment, where a space becomes %20 and not a plus. The percent sign is
    // encoded too, so %2E in an id turns into %252E and still means those three characters once
    // the server decodes it.
    await(repository.updateContact(QStringLiteral("a/b c?d#e%2E"), CrmContactDraft{}));
    QCOMPARE(client->last().path, QStringLiteral("/api/crm/contacts/a%2Fb%20c%3Fd%23e%252E"));
    // These marks stay as they are in a segment; only the ñ is encoded.
    await(repository.deleteItem(QStringLiteral("ñ!*'()~._-")));
    QCOMPARE(client->last().path, QStringLiteral("/api/crm/items/%C3%B1!*'()~._-"));
}

void TestCrmRepository::pathsCannotLeavePeopleArea_data() {
    QTest::addColumn<QString>("id");
    // The rows hold ids that could alter the route if they were pasted into the path unencoded, by
    // climbing up, adding a segment, or starting a query or fragment.
    QTest::newRow("dot dot") << "..";
    QTest::newRow("dot") << ".";
    QTest::newRow("empty") << "";
    QTest::newRow("slashes") << "../../admin";
    QTest::newRow("query") << "?x=1";
    QTest::newRow("fragment") << "#top";
    QTest::newRow("encoded dots") << "%2e%2e";
    QTest::newRow("encoded slash dots") << "%2E%2E%2Fadmin";
}

// Two outcomes are accepted for each id: it is refused before the server sees a request, or it
// arrives as one segment below contacts.
void TestCrmRepository::pathsCannotLeavePeopleArea() {
    QFETCH(QString, id);
    auto server = std::make_shared<ScriptedApiClient>();
    CrmRepository repository(std::make_shared<CrmOnlyApiClient>(server));
    const QString failure = crmRepositoryFailureOf([&] { await(repository.deleteContact(id)); });
    for (const auto &call : server->calls) {
        QVERIFY2(call.path.startsWith(QLatin1String("/api/crm/contacts/")), qPrintable(call.path));
        // 18 is the length of the prefix checked above, including its last slash, so rest is the
        // encoded id alone.
        const QString rest = call.path.mid(18);
        QVERIFY2(!rest.contains(QLatin1Char('/')) && !rest.contains(QLatin1Char('?')) &&
                     !rest.contains(QLatin1Char('#')) && rest != QLatin1String("..") &&
                     rest != QLatin1String("."),
                 qPrintable(call.path));
        // Decodes once, as a server might before routing. An id of ../../admin sent as
        // ..%2F..%2Fadmin would pass the check above and be caught here, while %2e%2e sent as
        // %252e%252e decodes to %2e%2e and passes.
        QVERIFY(!QUrl::fromPercentEncoding(call.path.toUtf8()).contains(QLatin1String("/..")));
    }
    if (server->calls.isEmpty())
        QVERIFY2(failure != QLatin1String("<none>"), "refused ids fail visibly");

    // The people-only client itself refuses anything outside the people area.
    CrmOnlyApiClient only(server);
    // Requests from the first half may already be recorded, so the count is compared with this
    // value and not with zero.
    const qsizetype before = server->calls.size();
    // The prefix needs its closing slash, so /api/crm alone is refused. The last path would still
    // resolve inside the area, to /api/crm/y, yet it is refused as well: an encoded parent segment
    // is enough.
    for (const char *path : {"/api/tasks", "/api/crm/../tasks", "/api/crm", "/api/crm/%2e%2e/tasks",
                             "/api/crm/x/%2E%2E/y"}) {
        // The 403 is raised by the client itself, as the unchanged call count below confirms.
        QCOMPARE(crmRepositoryFailureOf([&] { await(only.request("GET", QString::fromLatin1(path))); }),
                 QStringLiteral("ZidurezException 403 Path not allowed."));
    }
    QCOMPARE(server->calls.size(), before);
}

void TestCrmRepository::vaultErrorsMapped_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    // Either sign is enough for a closed vault: status 423 without a code, or the code with
    // another status such as 400. The mapped failure then carries 423 and vault_closed in both
    // cases.
    QTest::newRow("423 without code") << 423 << "" << "CrmVaultClosed 423 vault_closed";
    QTest::newRow("400 vault_closed") << 400 << "vault_closed" << "CrmVaultClosed 423 vault_closed";
    // The code decides here too: the 404 that came in is replaced by 403.
    QTest::newRow("404 invalid key") << 404 << "invalid_vault_key" << "CrmInvalidVaultKey 403 invalid_vault_key";
    // A failure with neither sign keeps its type, status and message.
    QTest::newRow("other") << 500 << "boom" << "ZidurezException 500 server";
}

void TestCrmRepository::vaultErrorsMapped() {
    QFETCH(int, status);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    auto client = std::make_shared<ScriptedApiClient>();
    // An empty code column means a failure without a code, which is not the same as one whose code
    // is an empty string.
    client->fail(ZidurezException(QStringLiteral("server"), status, false, false,
                                  code.isEmpty() ? std::nullopt : std::optional<QString>(code),
                                  Json::object()));
    CrmRepository repository(client);
    QCOMPARE(crmRepositoryFailureOf([&] { await(repository.contacts()); }), expected);
}

void TestCrmRepository::lenientRecords() {
    auto client = std::make_shared<ScriptedApiClient>();
    CrmRepository repository(client);
    // Not a list at all, and a list with junk elements.
    client->reply(j(R"({"contacts":[]})"));
    // An object where a list is expected reads as no contacts and does not raise.
    QVERIFY(await(repository.contacts()).isEmpty());
    // Elements that are not objects are dropped. The one object is kept even though several of its
    // fields have the wrong type.
    client->reply(j(R"([1, "x", null, {"id":5,"name":"Ana","company":7,
        "channels":[{"type":"phone","value":5},{"type":"email","value":"  "},"bad",{"type":"x","value":"v"}],
        "tags":["a",1,""],"aliases":null}])"));
    const QList<CrmContact> contacts = await(repository.contacts());
    QCOMPARE(contacts.size(), qsizetype(1));
    // A number is not converted to text: the id 5 reads as empty and the company 7 as absent.
    QCOMPARE(contacts[0].id, QString());
    QCOMPARE(contacts[0].name, QStringLiteral("Ana"));
    QVERIFY(!contacts[0].company);
    // Of the four channels, two survive. In the tags the number 1 is dropped.
    QCOMPARE(contacts[0].channels.size(), qsizetype(2));
    QCOMPARE(contacts[0].tags, QStringList({"a", ""}));

    // Even a bare string gives a usable profile, with a blank contact and no items.
    client->reply(Json("nonsense"));
    const CrmProfile profile = await(repository.profile("c1", false));
    QCOMPARE(profile.contact.id, QString());
    QVERIFY(profile.items.isEmpty());

    // The attendance beside the interaction is the one that is read; the empty list inside it
    // counts as absent. The duration 30.0 is also absent, because a number written with a fraction
    // is not taken as an integer.
    client->reply(j(R"({"interaction":{"durationMin":30.0,"attendance":[]},
        "attendance":[{"id":"a1"}],"items":[{"id":"i1"}]})"));
    const CrmMeeting meeting = await(repository.interaction("m1"));
    QCOMPARE(meeting.interaction.type, QStringLiteral("other"));
    QVERIFY(!meeting.interaction.durationMin);
    QVERIFY(!meeting.interaction.attendance);
    // Missing fields take fixed defaults: proposed for attendance, note for an item's kind, and
    // normal for its sensitivity, which makes sensitive() false.
    QCOMPARE(meeting.attendance[0].status, QStringLiteral("proposed"));
    QCOMPARE(meeting.items[0].kind, QStringLiteral("note"));
    QCOMPARE(meeting.items[0].sensitivity, QStringLiteral("normal"));
    QVERIFY(!meeting.items[0].sensitive());

    client->reply(j(R"([{"id":"k1","memberIds":["a",2],"unreadable":"true"}])"));
    const QList<CrmCircle> circles = await(repository.circles());
    // A circle without a status counts as approved. The text "true" is not the boolean, so
    // unreadable stays false.
    QCOMPARE(circles[0].status, QStringLiteral("approved"));
    QCOMPARE(circles[0].memberIds, QStringList({"a"}));
    QVERIFY(!circles[0].unreadable);
}

void TestCrmRepository::contactDraftBody() {
    CrmContactDraft draft;
    draft.name = QStringLiteral("  Ana  ");
    // A company of spaces only is trimmed to nothing and sent as null, while the role keeps its
    // text without the outer spaces.
    draft.company = QStringLiteral("   ");
    draft.role = QStringLiteral(" CTO ");
    // A channel with a blank value is left out. A kept value is not trimmed, so the phone goes out
    // with its spaces, unlike the tags, which are trimmed.
    draft.channels = {{"email", "  "}, {"phone", " 555 "}, {"fax", "1"}};
    draft.tags = {" vip ", "", "friend"};
    draft.aliases = {"  "};
    QCOMPARE(QString::fromStdString(draft.toJson().dump()),
             QStringLiteral(R"({"name":"Ana","company":null,"role":"CTO","channels":[{"type":"phone","value":" 555 "},{"type":"fax","value":"1"}],"tags":["vip","friend"],"aliases":[]})"));
    const CrmContact contact = CrmContact::fromJson(j(R"({"id":"c","name":"N","tags":["t"]})"));
    // A contact without a company gives a draft with an empty string, which toJson would turn back
    // into null, so the round trip adds no value.
    const CrmContactDraft back = contact.toDraft();
    QCOMPARE(back.company, QString());
    QCOMPARE(back.tags, QStringList({"t"}));
}

void TestCrmRepository::datesFollowTheRule() {
    // Dates are read through a circle's approvedAt, so the parsing is tested as part of a record.
    const auto at = [](const char *text) {
        return CrmCircle::fromJson(j(text)).approvedAt;
    };
    // A date without a time means midnight in local time. Reading it as UTC could show the day
    // before in zones west of it.
    const auto midnight = at(R"({"approvedAt":"2024-03-05"})");
    QVERIFY(midnight && !midnight->isUtc());
    QCOMPARE(midnight->hour(), 0);
    QCOMPARE(midnight->day(), 5);
    // A UTC time is converted to local time but keeps its instant. The moment is compared and not
    // the hour, since the hour depends on the time zone of the machine.
    const auto zulu = at(R"({"approvedAt":"2024-03-05T10:00:00Z"})");
    QVERIFY(zulu && !zulu->isUtc());
    QVERIFY(zulu->isAtSameMomentAs(DateTime::utc(2024, 3, 5, 10)));
    // Text that is no date, and a number even if it looks like 20240305, both give no date.
    QVERIFY(!at(R"({"approvedAt":"yesterday"})"));
    QVERIFY(!at(R"({"approvedAt":20240305})"));
}

void TestCrmRepository::vaultOperations() {
    auto client = std::make_shared<ScriptedApiClient>();
    CrmRepository repository(client);
    const SecretBytes dek = SecretBytes::copyOf(QByteArray(32, '\1'));
    // The reply does not mention exists, and the vault still counts as existing after a successful
    // open. An explicit false, as in the next reply, wins over that default.
    client->reply(j(R"({"open":true})"));
    CrmVaultStatus status = await(repository.openVault(dek));
    QVERIFY(status.exists && status.open);
    client->reply(j(R"({"exists":false})"));
    status = await(repository.openVault(dek));
    QVERIFY(!status.exists);
    // Zero is a real setting and has to stay distinct from an absent value.
    client->reply(j(R"({"autoLockMinutes":0})"));
    status = await(repository.setAutoLock(0));
    QVERIFY(status.exists);
    QCOMPARE(status.autoLockMinutes, std::optional<qint64>(0));

    // An answer without vaultOpen counts as open; only an explicit false changes that.
    client->reply(Json::object());
    CrmSensitiveAccess access = await(repository.setSensitiveAccess(false));
    QVERIFY(access.vaultOpen);
    client->reply(j(R"({"vaultOpen":false})"));
    access = await(repository.setSensitiveAccess(false));
    QVERIFY(!access.vaultOpen);
    // Turning access on needs the key, so the call without one fails with an argument error and
    // not with a server failure.
    QVERIFY(crmRepositoryFailureOf([&] { await(repository.setSensitiveAccess(true)); }).startsWith("ArgumentError"));

    // Missing parameters are a crypto "invalid".
    client->reply(j(R"({"keyVersion":1})"));
    QCOMPARE(crmRepositoryFailureOf([&] { await(repository.recoverParams()); }),
             QStringLiteral("CrmCryptoException(invalid)"));

    // The sensitive-access read: 404 without the vault code means "not offered".
    client->fail(ZidurezException(QStringLiteral("nf"), 404));
    QVERIFY(!await(repository.sensitiveAccess()));
    client->fail(ZidurezException(QStringLiteral("nf"), 404, false, false, QStringLiteral("other")));
    QVERIFY(!await(repository.sensitiveAccess()));
    client->fail(ZidurezException(QStringLiteral("nf"), 404, false, false, QStringLiteral("vault_not_found")));
    QCOMPARE(crmRepositoryFailureOf([&] { await(repository.sensitiveAccess()); }), QStringLiteral("ZidurezException 404 nf"));
    // The 423 mapping applies on this read as well, ahead of its special treatment of 404.
    client->fail(ZidurezException(QStringLiteral("locked"), 423));
    QCOMPARE(crmRepositoryFailureOf([&] { await(repository.sensitiveAccess()); }),
             QStringLiteral("CrmVaultClosed 423 vault_closed"));
}

void TestCrmRepository::vaultStatusReading() {
    // Only whole, non-negative numbers written without a fraction are taken: 2.0 and -5 read as
    // absent, and the options lose "x", -1 and 2.5, which leaves 15 and 60.
    const CrmVaultStatus s = CrmVaultStatus::fromJson(j(R"({"exists":true,"open":true,"keyVersion":2.0,
        "autoLockMinutes":-5,"autoLockOptions":[15,"x",-1,60,2.5],"lockEpoch":3,
        "sensitiveAccess":{"enabled":true}})"));
    QVERIFY(!s.keyVersion);
    QVERIFY(!s.autoLockMinutes);
    QCOMPARE(s.autoLockOptions, QList<qint64>({15, 60}));
    QCOMPARE(s.lockEpoch, std::optional<qint64>(3));
    // The nested object has no vaultOpen, so it takes the outer open value, true here and false in
    // the next case. When it has its own, as in the last case, that one wins.
    QVERIFY(s.sensitiveAccess && s.sensitiveAccess->enabled && s.sensitiveAccess->vaultOpen);
    const CrmVaultStatus closed = CrmVaultStatus::fromJson(j(R"({"open":false,"sensitiveAccess":{}})"));
    QVERIFY(!closed.sensitiveAccess->vaultOpen);
    const CrmVaultStatus nestedWins =
        CrmVaultStatus::fromJson(j(R"({"open":false,"sensitiveAccess":{"vaultOpen":true}})"));
    QVERIFY(nestedWins.sensitiveAccess->vaultOpen);
}

void TestCrmRepository::sensitiveAccessReading() {
    struct Case {
        const char *json;
        qint64 maxMinutes;
        bool open;
        int audit; // -1: none
    };
    // Zero and the text "45" are no valid limit and fall back to 30, while the number 45 is kept.
    // An audit that is not a list reads as none, but an empty list stays a list of size 0. The
    // stray 7 in the last case is dropped, leaving one entry.
    for (const Case &c : {Case{R"({"maxMinutes":0})", 30, true, -1},
                          Case{R"({"maxMinutes":"45","vaultOpen":null})", 30, true, -1},
                          Case{R"({"maxMinutes":45,"vaultOpen":false,"audit":{}})", 45, false, -1},
                          Case{R"({"audit":[]})", 30, true, 0},
                          Case{R"({"audit":[{"id":"x","tool":"t","count":2},7]})", 30, true, 1}}) {
        const CrmSensitiveAccess a = CrmSensitiveAccess::fromJson(j(c.json));
        QCOMPARE(a.maxMinutes, c.maxMinutes);
        QCOMPARE(a.vaultOpen, c.open);
        QCOMPARE(a.audit ? int(a.audit->size()) : -1, c.audit);
    }
}

void TestCrmRepository::searchWhoKnowsPrep() {
    auto client = std::make_shared<ScriptedApiClient>();
    CrmRepository repository(client);
    // The first result has no interactionId, so it takes m9 and the title from the nested
    // interaction. The second has both and keeps its own m1 over the nested m2. The contact
    // without an id and the stray 3 are dropped.
    client->reply(j(R"({"results":[{"id":"r1","interaction":{"id":"m9","title":"Sync"},
        "contacts":[{"id":"c1","name":"Ana"},{"name":"x"}]},{"id":"r2","interactionId":"m1","interaction":{"id":"m2"}}, 3],
        "truncated":true})"));
    const CrmSearchPage page = await(repository.search("x", false));
    QCOMPARE(page.results.size(), qsizetype(2));
    QCOMPARE(page.results[0].interactionId, std::optional<QString>("m9"));
    QCOMPARE(page.results[0].title, std::optional<QString>("Sync"));
    QCOMPARE(page.results[0].contacts.size(), qsizetype(1));
    QCOMPARE(page.results[1].interactionId, std::optional<QString>("m1"));
    QVERIFY(page.truncated);

    // A person without a contact is kept with a blank one, so the evidence is not lost. The
    // evidence entry that is not an object is dropped.
    client->reply(j(R"({"people":[{"evidence":[{"snippet":"<mark>a</mark>"},1]}]})"));
    const QList<CrmWhoKnowsPerson> people = await(repository.whoKnows("t"));
    QCOMPARE(people.size(), qsizetype(1));
    QCOMPARE(people[0].contact.name, QString());
    QCOMPARE(people[0].evidence.size(), qsizetype(1));

    // The interaction is a string here and reads as absent, and theirs reads as an empty list.
    // Neither spoils the rest of the attendee.
    client->reply(j(R"({"interaction":"m1","attendees":[{"contact":{"id":"c1","name":"Ana"},
        "openCommitments":{"mine":[{"id":"i1"}],"theirs":"x"},"recentItems":[{"id":"i2"}]}]})"));
    const CrmMeetingPrep prep = await(repository.meetingPrep({"c1"}, std::nullopt));
    QVERIFY(!prep.interaction);
    QCOMPARE(prep.attendees[0].mine.size(), qsizetype(1));
    QVERIFY(prep.attendees[0].theirs.isEmpty());
    QCOMPARE(prep.attendees[0].recentItems.size(), qsizetype(1));
}

using Runs = QList<CrmSnippetRun>;
Q_DECLARE_METATYPE(Runs)

void TestCrmRepository::snippetRuns_data() {
    QTest::addColumn<QString>("snippet");
    QTest::addColumn<Runs>("runs");
    QTest::newRow("name then words") << "<mark>Ana</mark> said yes" << Runs{{true, "Ana"}, {false, " said yes"}};
    // Tag names match in any letter case, with spaces allowed inside the brackets.
    QTest::newRow("capitals and spaces") << "a< MARK >b< / Mark >c" << Runs{{false, "a"}, {true, "b"}, {false, "c"}};
    // Removing a tag does not split the text: neighbours with the same mark state end up in one
    // run. The next two rows rely on this as well.
    QTest::newRow("other tags removed") << "x <b>bold</b> y" << Runs{{false, "x bold y"}};
    QTest::newRow("lone closing") << "a</mark>b" << Runs{{false, "ab"}};
    QTest::newRow("empty pair") << "a<mark></mark>b" << Runs{{false, "ab"}};
    // A run is dropped only when it has no characters at all, so a marked space stays.
    QTest::newRow("space pair") << "<mark> </mark>" << Runs{{true, " "}};
    // A code point above U+FFFF takes two UTF-16 units in a QString and must not be cut to one.
    QTest::newRow("astral entity") << "&#x1F600;" << Runs{{false, QString::fromUtf8("\xF0\x9F\x98\x80")}};
    // 0x110000 is one past the last Unicode code point, 0x10FFFF. A reference that cannot be
    // decoded is left as written.
    QTest::newRow("zero and too large stay") << "&#0;&#x110000;" << Runs{{false, "&#0;&#x110000;"}};
    // Entities are decoded once, so the ampersand that appears does not form a new entity with the
    // text after it.
    QTest::newRow("one pass") << "&amp;lt;" << Runs{{false, "&lt;"}};
    // Tags are recognised before entities are decoded, so escaped brackets end up as plain text
    // and cannot turn a mark on.
    QTest::newRow("escaped mark marks nothing") << "&lt;mark&gt;x" << Runs{{false, "<mark>x"}};
    // A less-than sign without its own closing bracket swallows the text up to the next mark tag,
    // here "cd" and the space, but the mark itself still works.
    QTest::newRow("lone less-than") << "ab<cd <mark>e</mark>" << Runs{{false, "ab"}, {true, "e"}};
    QTest::newRow("named entities") << "&quot;&apos;&gt;&nbsp;&copy;"
                                    << Runs{{false, QStringLiteral("\"'> &copy;")}};
    QTest::newRow("empty") << "" << Runs{};
}

void TestCrmRepository::snippetRuns() {
    QFETCH(QString, snippet);
    QFETCH(Runs, runs);
    const Runs actual = crmSnippetRuns(snippet);
    // Sizes are compared first, so the loop cannot index past the end of the actual runs.
    QCOMPARE(actual.size(), runs.size());
    for (qsizetype i = 0; i < runs.size(); ++i) {
        QCOMPARE(actual[i].mark, runs[i].mark);
        QCOMPARE(actual[i].text, runs[i].text);
    }
    // A missing snippet gives no runs, the same as an empty one.
    QVERIFY(crmSnippetRuns(std::nullopt).isEmpty());
}

void TestCrmRepository::repositoryMadePerUse() {
    // A new repository over a new people-only client per use: the answer arrives after both are
    // gone.
    auto server = std::make_shared<ScriptedApiClient>();
    // Without the delay each request would finish inside the call and the lifetimes would not be
    // tested. With it, all three are still waiting when the objects that started them are
    // destroyed.
    server->delayed = true;
    server->reply(j(R"({"contact":{"id":"c1"}})"));
    // Both temporaries are destroyed at the end of this statement, so the running task has to keep
    // alive whatever it needs. The scripted server outlives them because the test holds it.
    auto profile = CrmRepository(std::make_shared<CrmOnlyApiClient>(server)).profile("c1", true);
    server->fail(ZidurezException(QStringLiteral("locked"), 423));
    auto status = CrmRepository(std::make_shared<CrmOnlyApiClient>(server)).vaultStatus();
    // A reply is taken only after the wait, in the order the requests resume. No event loop turn
    // happens before the first await, so all three are queued by then, in the order the requests
    // were started.
    server->fail(ZidurezException(QStringLiteral("nf"), 404));
    auto access = CrmRepository(std::make_shared<CrmOnlyApiClient>(server)).sensitiveAccess();
    QCOMPARE(await(std::move(profile)).contact.id, QStringLiteral("c1"));
    // While the first task is awaited the others may finish too. A failure stays in its task until
    // that task is awaited, so it surfaces here, inside the closure that turns it into text.
    QCOMPARE(crmRepositoryFailureOf([&] { await(std::move(status)); }), QStringLiteral("CrmVaultClosed 423 vault_closed"));
    QVERIFY(!await(std::move(access)));
}

// Gives the tests an event loop without a display, which await and the delayed replies need. The
// moc file has to be included after the class, because a Q_OBJECT class defined in a source file
// gets its meta-object code from there.
QTEST_GUILESS_MAIN(TestCrmRepository)
#include "tst_crm_repository.moc"
