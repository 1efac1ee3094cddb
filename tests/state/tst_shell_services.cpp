// Presence, external actions, platform sign-in, local account cleanup and the timer bridges.

#include "app/core/fake_clock.h"
#include "app/data/encrypted_workspace_store.h"
#include "app/models/share.h"
#include "app/platform/apple_nonce.h"
#include "app/platform/crm_device_key_store.h"
#include "app/platform/external_links.h"
#include "app/platform/local_notifications.h"
#include "app/platform/secure_secret_store.h"
#include "app/platform/web_profile_data.h"
#include "app/state/external_actions.h"
#include "app/state/local_account_data_cleaner.h"
#include "app/state/platform_sign_in.h"
#include "app/state/recent_items.h"
#include "app/state/resource_presence.h"
#include "app/state/timer_platform_bridges.h"
#include "data/server_test_rig.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "support/held_prefs_folder.h"
#include "support/task_result.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;
using namespace std::chrono_literals;
using zengine::MethodCall;
using zengine::MethodChannel;
using zengine::MethodResult;
using zengine::Value;
using zengine::ValueList;
using zengine::ValueMap;

namespace {

// Presence over the scriptable server: each heartbeat is answered with one user named after the
// beat's session id, after the delay the test gives that session.
struct PresenceRig {
    ServerRig rig;
    QHash<QString, int> delayMs;   // per session id
    QSet<QString> failing;         // session ids whose beats fail
    int ids = 0;
    std::unique_ptr<ResourcePresenceController> presence;

    explicit PresenceRig(bool withServer = true) {
        rig.signIn();
        rig.server.clearRequests();
        rig.server.setDefaultHandler([this](const RecordedRequest &request) {
            const Json body = tryParseJson(request.body);
            const QString session = body.is_object() ? jsonString(body["sessionId"]) : QString();
            if (failing.contains(session))
                return FakeResponse::json(500, R"({"error":"down"})");
            FakeResponse response = FakeResponse::json(
                200, okBody(R"({"users":[{"userId":"me"},{"userId":"u-)" + session.toUtf8() + R"("}]})"));
            response.headDelayMs = delayMs.value(session);
            return response;
        });
        HttpZidurezRepository *repo = rig.repo.get();
        ResourcePresenceController::RequestSource requests;
        if (withServer) {
            requests = [repo]() -> PresenceRepository::Request {
                return [repo](QString m, QString p, std::optional<Json> b) {
                    return repo->request(std::move(m), std::move(p), std::move(b));
                };
            };
        }
        presence = std::make_unique<ResourcePresenceController>(
            requests, [] { return std::optional<QString>(QStringLiteral("me")); }, &rig.clock,
            nullptr, [this] { return QStringLiteral("s%1").arg(++ids); });
    }

    QList<Json> beats() const {
        QList<Json> out;
        for (const RecordedRequest &r : rig.server.requests())
            if (r.path() == "/api/presence")
                out.append(tryParseJson(r.body));
        return out;
    }
    bool waitBeats(int n) { return rig.server.waitForRequests(n, 3000); }
    QStringList others(const QString &type, const QString &id) const {
        QStringList names;
        for (const PresenceUser &u : presence->others(type, id))
            names.append(u.userId);
        return names;
    }
};

ShareInvitation share(const QString &type, const QString &id, const QString &status,
                      const QString &owner = QStringLiteral("me")) {
    ShareInvitation::Fields f;
    f.id = QStringLiteral("sh");
    f.ownerId = owner;
    f.resourceType = type;
    f.resourceId = id;
    f.status = status;
    return ShareInvitation(f);
}

ValueMap message(std::initializer_list<std::pair<const char *, Value>> entries) {
    ValueMap map;
    for (const auto &[key, value] : entries)
        map.insert(Value(QString::fromLatin1(key)), value);
    return map;
}

class RecordingNotifications : public LocalNotifications {
public:
    void show(int, const QString &, const QString &, const TimerNotificationDetails &) override {}
    void schedule(int, DateTime, const QString &, const QString &, const TimerNotificationDetails &) override {}
    void cancel(int id) override { cancelled.append(id); }
    void cancelAll() override { ++cancelAllCalls; }
    QList<int> cancelled;
    int cancelAllCalls = 0;
};

class FailingStore : public WorkspaceStore {
public:
    QCoro::Task<void> writeAtomic(WorkspaceScope, QString, Json) override { co_return; }
    QCoro::Task<std::optional<Json>> read(WorkspaceScope, QString) override { co_return std::nullopt; }
    QCoro::Task<void> purge(WorkspaceScope) override {
        throw IoError(QStringLiteral("disk gone"));
        co_return;
    }
};

} // namespace

class TestShellServices : public QObject {
    Q_OBJECT
private slots:
    // presence
    void presenceSharesOneSessionPerResource();
    void presenceEditingBeats();
    void presenceDropsStaleReplies_data();
    void presenceDropsStaleReplies();
    void presenceRefusesJoins();
    void presenceWithoutServerSendsNothing();
    void presenceEventsAndTimer();
    void resourceIsSharedTable_data();
    void resourceIsSharedTable();
    void uuidV4();
    // external actions
    void submitTable_data();
    void submitTable();
    void repeatedIdsAndQueueOrder();
    void attachTakesInitialAndLaterActions();
    // links
    void webUrls_data();
    void webUrls();
    void linksThroughTheHost();
    // sign-in
    void nonceAndHash();
    void appleOutcomes_data();
    void appleOutcomes();
    void platformAuthorizerAndReturn();
    // cleanup and stores
    void wipeRemovesOnlyThisAccount();
    void wipeCarriesOnPastFailures();
    void vaultKeyStore();
    void sharedTimerStoreAndWidgetBridge();
};

// ---- presence ----------------------------------------------------------------------------------

void TestShellServices::presenceSharesOneSessionPerResource() {
    PresenceRig p;
    auto first = p.presence->join(QStringLiteral("document"), QStringLiteral("d1"));
    auto second = p.presence->join(QStringLiteral("document"), QStringLiteral("d1"));
    QVERIFY(first && second);
    QCOMPARE(first->sessionId(), second->sessionId());
    QVERIFY(p.waitBeats(1));
    QTRY_COMPARE(p.others(QStringLiteral("document"), QStringLiteral("d1")), QStringList{"u-s1"});
    QCOMPARE(p.presence->usersOf(QStringLiteral("document"), QStringLiteral("d1")).size(), qsizetype(2));
    QVERIFY(p.presence->heartbeatRunning());

    first->leave();
    first->leave();
    QTest::qWait(50);
    QCOMPARE(p.beats().size(), qsizetype(1)); // the other view still holds the session

    second->leave();
    QVERIFY(p.waitBeats(2));
    const Json last = p.beats().last();
    QCOMPARE(jsonString(last["sessionId"]), QStringLiteral("s1"));
    QVERIFY(last["leave"].get<bool>());
    QVERIFY(!p.presence->heartbeatRunning());
    QCOMPARE(p.presence->sessionCount(), 0);
    QVERIFY(p.presence->usersOf(QStringLiteral("document"), QStringLiteral("d1")).isEmpty());

    auto again = p.presence->join(QStringLiteral("document"), QStringLiteral("d1"));
    QCOMPARE(again->sessionId(), QStringLiteral("s2"));
}

void TestShellServices::presenceEditingBeats() {
    PresenceRig p;
    auto a = p.presence->join(QStringLiteral("task"), QStringLiteral("t1"));
    auto b = p.presence->join(QStringLiteral("task"), QStringLiteral("t1"));
    QVERIFY(p.waitBeats(1));
    a->setEditing(true);
    a->setEditing(true); // once only
    QVERIFY(p.waitBeats(2));
    QVERIFY(p.beats().at(1)["editing"].get<bool>());
    b->setEditing(true);
    QVERIFY(p.waitBeats(3));
    a->leave(); // b still edits: no extra beat
    QTest::qWait(50);
    QCOMPARE(p.beats().size(), qsizetype(3));
    b->setEditing(false);
    QVERIFY(p.waitBeats(4));
    QVERIFY(!p.beats().at(3)["editing"].get<bool>());
    b->setEditing(true);
    QVERIFY(p.waitBeats(5));
    b->leave(); // the leave beat says nobody edits
    QVERIFY(p.waitBeats(6));
    QVERIFY(p.beats().last()["leave"].get<bool>());
    QVERIFY(!p.beats().last()["editing"].get<bool>());
}

void TestShellServices::presenceDropsStaleReplies_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("reset") << "reset";
    QTest::newRow("background") << "background";
    QTest::newRow("re-join") << "rejoin";
    QTest::newRow("failed beat") << "failure";
}

void TestShellServices::presenceDropsStaleReplies() {
    QFETCH(QString, what);
    PresenceRig p;
    p.delayMs.insert(QStringLiteral("s1"), 250);
    auto handle = p.presence->join(QStringLiteral("group"), QStringLiteral("g1"));
    QVERIFY(p.waitBeats(1));
    std::unique_ptr<PresenceHandle> next;
    if (what == u"reset") {
        p.presence->reset();
    } else if (what == u"background") {
        p.presence->setBackground(true);
        QVERIFY(p.waitBeats(2)); // the leave of the backgrounded session
        QVERIFY(p.beats().last()["leave"].get<bool>());
    } else if (what == u"rejoin") {
        handle->leave();
        next = p.presence->join(QStringLiteral("group"), QStringLiteral("g1"));
        QTRY_COMPARE(p.others(QStringLiteral("group"), QStringLiteral("g1")), QStringList{"u-s2"});
    } else {
        p.delayMs.clear();
        QTRY_COMPARE(p.others(QStringLiteral("group"), QStringLiteral("g1")), QStringList{"u-s1"});
        p.failing.insert(QStringLiteral("s1"));
        p.rig.clock.advance(15s);
        QTRY_VERIFY(p.presence->usersOf(QStringLiteral("group"), QStringLiteral("g1")).isEmpty());
        return;
    }
    QTest::qWait(400); // the late reply to s1 has arrived by now
    const QStringList expected = what == u"rejoin" ? QStringList{"u-s2"} : QStringList{};
    QCOMPARE(p.others(QStringLiteral("group"), QStringLiteral("g1")), expected);
}

void TestShellServices::presenceRefusesJoins() {
    PresenceRig p;
    QVERIFY(!p.presence->join(QStringLiteral("task"), QStringLiteral("tmp_1a2b")));
    QVERIFY(!p.presence->join(QStringLiteral("task"), QString()));
    QVERIFY(!p.presence->join(QStringLiteral("note"), QStringLiteral("n1")));
    QTest::qWait(30);
    QCOMPARE(p.beats().size(), qsizetype(0));
    QVERIFY(!p.presence->isObserving());
    p.presence->dispose();
    QVERIFY(!p.presence->join(QStringLiteral("task"), QStringLiteral("t1")));
}

void TestShellServices::presenceWithoutServerSendsNothing() {
    PresenceRig p(false);
    auto handle = p.presence->join(QStringLiteral("sprint"), QStringLiteral("sp1"));
    QVERIFY(handle);
    handle->setEditing(true);
    p.rig.clock.advance(31s);
    QTest::qWait(30);
    QCOMPARE(p.beats().size(), qsizetype(0));
    QVERIFY(p.presence->usersOf(QStringLiteral("sprint"), QStringLiteral("sp1")).isEmpty());
    // Going to the background with nothing joined sends nothing either.
    PresenceRig idle;
    idle.presence->setBackground(true);
    idle.presence->setBackground(false);
    QTest::qWait(30);
    QCOMPARE(idle.beats().size(), qsizetype(0));
}

void TestShellServices::presenceEventsAndTimer() {
    PresenceRig p;
    QSignalSpy changed(p.presence.get(), &ResourcePresenceController::changed);
    const Json users = parseJson(QByteArrayLiteral(R"({"resourceType":"task","resourceId":"t9","users":[{"userId":"x"}]})"));
    p.presence->handleEvent({QStringLiteral("presence:updated"), users, std::nullopt});
    QVERIFY(p.presence->usersOf(QStringLiteral("task"), QStringLiteral("t9")).isEmpty());
    QCOMPARE(changed.count(), 0);

    p.delayMs.insert(QStringLiteral("s1"), 100000); // the beat's own reply never comes in time
    auto handle = p.presence->join(QStringLiteral("task"), QStringLiteral("t9"));
    QVERIFY(p.waitBeats(1));
    p.presence->handleEvent({QStringLiteral("presence:updated"), users, std::nullopt});
    QCOMPARE(p.others(QStringLiteral("task"), QStringLiteral("t9")), QStringList{"x"});
    QCOMPARE(changed.count(), 1);
    p.presence->handleEvent({QStringLiteral("presence:updated"), users, std::nullopt});
    QCOMPARE(changed.count(), 1); // same list: nobody told

    p.presence->handleEvent({QStringLiteral("connected"), std::nullopt, std::nullopt});
    QVERIFY(p.waitBeats(2));
    p.rig.clock.advance(15s);
    QVERIFY(p.waitBeats(3));

    p.presence->setBackground(true);
    QVERIFY(p.presence->usersOf(QStringLiteral("task"), QStringLiteral("t9")).isEmpty());
    QVERIFY(!p.presence->heartbeatRunning());
    p.presence->handleEvent({QStringLiteral("presence:updated"), users, std::nullopt});
    QVERIFY(p.presence->usersOf(QStringLiteral("task"), QStringLiteral("t9")).isEmpty());
    QCOMPARE(p.presence->sessionCount(), 1); // still joined
    p.presence->setBackground(false);
    QVERIFY(p.presence->heartbeatRunning());
    QVERIFY(p.waitBeats(5)); // the background leave, then the return's beat
    QVERIFY(!p.beats().last()["leave"].get<bool>());
    p.rig.server.closeAllConnections();
}

void TestShellServices::resourceIsSharedTable_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<bool>("sharedWithMe");
    QTest::addColumn<QString>("shareType");
    QTest::addColumn<QString>("shareId");
    QTest::addColumn<QString>("shareStatus");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("expected");
    QTest::newRow("signed out") << "task" << "other" << true << "" << "" << "" << false << false;
    QTest::newRow("shared with me") << "task" << "me" << true << "" << "" << "" << true << true;
    QTest::newRow("someone else's document") << "document" << "other" << false << "" << "" << "" << true << true;
    QTest::newRow("own, no share") << "task" << "me" << false << "" << "" << "" << true << false;
    QTest::newRow("own task, group shared") << "task" << "me" << false << "group" << "g1" << "active" << true << true;
    QTest::newRow("own task, group share pending") << "task" << "me" << false << "group" << "g1" << "pending" << true << false;
    QTest::newRow("own task, linked group shared") << "task" << "me" << false << "group" << "g2" << "active" << true << true;
    QTest::newRow("own group, other group shared") << "group" << "me" << false << "group" << "g9" << "active" << true << false;
    QTest::newRow("own group shared itself") << "group" << "me" << false << "group" << "r1" << "active" << true << true;
    QTest::newRow("own task, sprint shared") << "task" << "me" << false << "sprint" << "sp1" << "active" << true << true;
    QTest::newRow("own document, sprint shared") << "document" << "me" << false << "sprint" << "sp1" << "active" << true << false;
}

void TestShellServices::resourceIsSharedTable() {
    QFETCH(QString, type);
    QFETCH(QString, owner);
    QFETCH(bool, sharedWithMe);
    QFETCH(QString, shareType);
    QFETCH(QString, shareId);
    QFETCH(QString, shareStatus);
    QFETCH(bool, signedIn);
    QFETCH(bool, expected);
    QList<ShareInvitation> shares{share(QStringLiteral("task"), QStringLiteral("other-task"), QStringLiteral("active")),
                                  share(shareType, shareId, shareStatus),
                                  // Somebody else's share never counts for the signed-in user's resource.
                                  share(QStringLiteral("group"), QStringLiteral("g1"), QStringLiteral("active"), QStringLiteral("someone"))};
    const std::optional<QString> user = signedIn ? std::optional<QString>(QStringLiteral("me")) : std::nullopt;
    QCOMPARE(resourceIsShared(QStringLiteral("r1"), user, shares, owner, sharedWithMe, type,
                              QStringLiteral("g1"), {QStringLiteral("g2")}, QStringLiteral("sp1")),
             expected);
}

void TestShellServices::uuidV4() {
    const QString fixed = randomUuidV4([](qsizetype n) { return QByteArray(n, char(0xFF)); });
    QCOMPARE(fixed, QStringLiteral("ffffffff-ffff-4fff-bfff-ffffffffffff"));
    const QRegularExpression shape(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    const QString a = randomUuidV4(), b = randomUuidV4();
    QVERIFY(shape.match(a).hasMatch());
    QVERIFY(a != b);
}

// ---- external actions ----------------------------------------------------------------------------

void TestShellServices::submitTable_data() {
    QTest::addColumn<QVariant>("id");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("text"); // invalid: absent
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("expected"); // "-" for no text
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("search") << QVariant("a") << "search" << QVariant(" find  me ") << true << "find  me";
    QTest::newRow("no text") << QVariant("a") << "create_task" << QVariant() << true << "-";
    QTest::newRow("128 units") << QVariant(QString(128, 'i')) << "search" << QVariant() << true << "-";
    QTest::newRow("129 units") << QVariant(QString(129, 'i')) << "search" << QVariant() << false << "";
    QTest::newRow("empty id") << QVariant("") << "search" << QVariant() << false << "";
    QTest::newRow("numeric id") << QVariant(7) << "search" << QVariant() << false << "";
    QTest::newRow("kind case") << QVariant("a") << "Search" << QVariant() << false << "";
    QTest::newRow("numeric text") << QVariant("a") << "search" << QVariant(5) << false << "";
    QTest::newRow("controls only") << QVariant("a") << "search" << QVariant("\t\n\r\x7f") << true << "-";
    QTest::newRow("line break inside") << QVariant("a") << "create_task" << QVariant("buy\r\nmilk") << true << "buy milk";
    QTest::newRow("600 units") << QVariant("a") << "search" << QVariant(QString(600, 'x')) << true << QString(500, 'x');
    QTest::newRow("pair at the cut") << QVariant("a") << "search" << QVariant(QString(499, 'x') + emoji + "tail")
                                     << true << QString(499, 'x');
    QTest::newRow("pair before the cut") << QVariant("a") << "search" << QVariant(QString(498, 'x') + emoji + "tail")
                                         << true << QString(498, 'x') + emoji;
}

void TestShellServices::submitTable() {
    QFETCH(QVariant, id);
    QFETCH(QString, kind);
    QFETCH(QVariant, text);
    QFETCH(bool, accepted);
    QFETCH(QString, expected);
    ExternalActions actions(nullptr);
    QSignalSpy changed(&actions, &ExternalActions::changed);
    ValueMap m;
    m.insert(Value(QStringLiteral("id")), id.typeId() == QMetaType::Int ? Value(std::int64_t(id.toInt())) : Value(id.toString()));
    m.insert(Value(QStringLiteral("kind")), Value(kind));
    if (text.isValid())
        m.insert(Value(QStringLiteral("text")), text.typeId() == QMetaType::Int ? Value(std::int64_t(text.toInt())) : Value(text.toString()));
    m.insert(Value(QStringLiteral("trusted")), Value(true));
    QCOMPARE(actions.submit(m), accepted);
    QCOMPARE(changed.count(), accepted ? 1 : 0);
    QCOMPARE(actions.hasPending(), accepted);
    if (!accepted)
        return;
    const auto action = actions.take();
    QCOMPARE(action->kind, kind == u"search" ? ExternalActionKind::search : ExternalActionKind::createTask);
    QCOMPARE(action->text.value_or(QStringLiteral("-")), expected);
    QVERIFY(!action->trusted); // whatever the sender claims
}

void TestShellServices::repeatedIdsAndQueueOrder() {
    ExternalActions actions(nullptr);
    auto make = [](const QString &id) {
        return message({{"id", Value(id)}, {"kind", Value(QStringLiteral("search"))}, {"text", Value(id)}});
    };
    // A refused message's id is not remembered.
    QVERIFY(!actions.submit(message({{"id", Value(QStringLiteral("first"))}, {"kind", Value(QStringLiteral("x"))}})));
    QVERIFY(actions.submit(make(QStringLiteral("first"))));
    QVERIFY(!actions.submit(make(QStringLiteral("first"))));
    for (int i = 1; i < 64; ++i)
        QVERIFY(actions.submit(make(QStringLiteral("id%1").arg(i))));
    QVERIFY(!actions.submit(make(QStringLiteral("first")))); // still among the last 64
    QVERIFY(actions.submit(make(QStringLiteral("id64"))));    // the 65th pushes "first" out
    QVERIFY(actions.submit(make(QStringLiteral("first"))));

    const auto oldest = actions.take();
    QCOMPARE(*oldest->text, QStringLiteral("first"));
    const auto second = actions.take();
    QCOMPARE(*second->text, QStringLiteral("id1"));
    actions.requeue(*second);
    actions.requeue(*oldest);
    QCOMPARE(*actions.take()->text, QStringLiteral("first"));
    QCOMPARE(*actions.take()->text, QStringLiteral("id1"));
    QCOMPARE(*actions.take()->text, QStringLiteral("id2"));
    while (actions.take()) {}
    QVERIFY(!actions.hasPending());
    QVERIFY(!actions.take());
}

void TestShellServices::attachTakesInitialAndLaterActions() {
    zengine::BinaryMessenger app, host;
    zengine::BinaryMessenger::pair(&app, &host);
    MethodChannel hostSide(&host, QString::fromLatin1(ExternalActions::kChannel));
    hostSide.setMethodCallHandler([](const MethodCall &call) -> MethodResult {
        if (call.method != u"takeInitial")
            return MethodResult::notImplemented();
        ValueList waiting{Value(message({{"id", Value(QStringLiteral("i1"))}, {"kind", Value(QStringLiteral("create_task"))},
                                         {"text", Value(QStringLiteral("Call Ana"))}})),
                          Value(QStringLiteral("not a map")),
                          Value(message({{"id", Value(QStringLiteral("i2"))}, {"kind", Value(QStringLiteral("search"))}}))};
        return MethodResult::success(Value(waiting));
    });
    ExternalActions actions(&app);
    waitResult(actions.attach());
    waitResult(actions.attach()); // only the first acts
    QVERIFY(actions.isAttached());
    QCOMPARE(*actions.take()->text, QStringLiteral("Call Ana"));
    QCOMPARE(actions.take()->kind, ExternalActionKind::search);

    auto sent = hostSide.invokeMethod(QStringLiteral("action"),
                                      Value(message({{"id", Value(QStringLiteral("l1"))}, {"kind", Value(QStringLiteral("search"))},
                                                     {"text", Value(QStringLiteral("later"))}})));
    QVERIFY(waitResult(sent).isSuccess());
    QCOMPARE(*actions.take()->text, QStringLiteral("later"));

    // A host without the channel is no failure.
    zengine::BinaryMessenger lonelyApp, bareHost;
    zengine::BinaryMessenger::pair(&lonelyApp, &bareHost);
    ExternalActions quiet(&lonelyApp);
    waitResult(quiet.attach());
    QVERIFY(!quiet.hasPending());
}

// ---- links ---------------------------------------------------------------------------------------

void TestShellServices::webUrls_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("web");
    QTest::newRow("https") << "https://z.example/a?b=1" << true;
    QTest::newRow("blanks and upper case") << "  HTTP://Z.example/x \n" << true;
    QTest::newRow("mail") << "mailto:ana@z.example" << false;
    QTest::newRow("https without host") << "https:///path" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("scheme only") << "javascript:alert(1)" << false;
    QTest::newRow("empty") << "" << false;
}

void TestShellServices::webUrls() {
    QFETCH(QString, text);
    QFETCH(bool, web);
    QCOMPARE(ExternalLinks::isWebUrl(text), web);
}

void TestShellServices::linksThroughTheHost() {
    zengine::BinaryMessenger app, host;
    zengine::BinaryMessenger::pair(&app, &host);
    ExternalLinks links(&app);
    QVERIFY(!waitResult(links.open(QStringLiteral("https://z.example")))); // no handler: false
    MethodChannel hostSide(&host, QString::fromLatin1(ExternalLinks::kChannel));
    QStringList opened;
    hostSide.setMethodCallHandler([&](const MethodCall &call) -> MethodResult {
        opened.append(call.arguments ? call.arguments->toString() : QString());
        return MethodResult::success(Value(true));
    });
    QVERIFY(waitResult(links.open(QStringLiteral("  https://z.example/a "))));
    QVERIFY(!waitResult(links.open(QStringLiteral("mailto:a@b.c"))));
    QCOMPARE(opened, QStringList{QStringLiteral("https://z.example/a")}); // refused ones never reach the host

    const WebAppLinks fromServer(QStringLiteral(" https://api.z.example:8443/base/?q=1#f "), QStringLiteral("https://web.example"));
    QCOMPARE(fromServer.task(QStringLiteral("abc")).toString(),
             QStringLiteral("https://api.z.example:8443/app/canvas?modal=task_abc"));
    QCOMPARE(fromServer.document(QStringLiteral("d1")).toString(),
             QStringLiteral("https://api.z.example:8443/app/documents?modal=doc_d1"));
    for (const QString &bad : {QString(), QStringLiteral("ftp://z.example"), QStringLiteral("not a url")}) {
        const WebAppLinks fallback(bad, QStringLiteral("https://web.example/ignored"));
        QCOMPARE(fallback.task(QStringLiteral("t")).toString(), QStringLiteral("https://web.example/app/canvas?modal=task_t"));
    }
    QVERIFY(waitResult(WebAppLinks::open(links, fromServer.document(QStringLiteral("d1")))));
    QCOMPARE(opened.last(), QStringLiteral("https://api.z.example:8443/app/documents?modal=doc_d1"));
}

// ---- sign-in -------------------------------------------------------------------------------------

void TestShellServices::nonceAndHash() {
    const QString a = newAppleNonce(), b = newAppleNonce();
    QCOMPARE(a.size(), qsizetype(43));
    QVERIFY(a != b);
    for (const QString &nonce : {a, b})
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{43}$")).match(nonce).hasMatch());
    QCOMPARE(appleNonceHash(QStringLiteral("abc")),
             QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    for (const QString &nonce : {QString(), QStringLiteral("x"), QString(5000, 'n'), a})
        QVERIFY(hex.match(appleNonceHash(nonce)).hasMatch());
}

void TestShellServices::appleOutcomes_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    using K = AppleSignInOutcome::Kind;
    using R = AppleAuthorization::Result;
    QTest::newRow("credential") << int(K::credential) << "id-token" << int(R::authorized) << "";
    QTest::newRow("empty token") << int(K::credential) << "" << int(R::failed) << "Apple didn’t return a valid credential.";
    QTest::newRow("canceled") << int(K::canceled) << "" << int(R::cancelled) << "";
    QTest::newRow("auth error") << int(K::authorizationError) << "" << int(R::failed) << "Apple couldn’t complete sign-in. Try again.";
    QTest::newRow("unsupported") << int(K::unsupported) << "" << int(R::failed) << "Sign in with Apple isn't available on this device.";
    QTest::newRow("other") << int(K::other) << "" << int(R::failed) << "Couldn’t open Sign in with Apple.";
}

void TestShellServices::appleOutcomes() {
    QFETCH(int, kind);
    QFETCH(QString, token);
    QFETCH(int, result);
    QFETCH(QString, message);
    AppleSignInOutcome outcome{AppleSignInOutcome::Kind(kind), {token, QStringLiteral("code"), QStringLiteral("Ana"), std::nullopt}};
    const AppleAuthorization got = appleAuthorizationFor(outcome);
    QCOMPARE(int(got.result), result);
    QCOMPARE(got.message, message);
    if (got.result == AppleAuthorization::Result::authorized) {
        QCOMPARE(got.credential.identityToken, token);
        QCOMPARE(got.credential.givenName, std::optional<QString>(QStringLiteral("Ana")));
    }
}

void TestShellServices::platformAuthorizerAndReturn() {
    PlatformAppleAuthorizer authorizer;
    QVERIFY(!authorizer.available()); // the controller then signs in through the browser
    const AppleAuthorization got = waitResult(authorizer.authorize(appleNonceHash(newAppleNonce())));
    QCOMPARE(got.result, AppleAuthorization::Result::failed);
    QCOMPARE(got.message, QStringLiteral("Sign in with Apple isn't available on this device."));

    zengine::BinaryMessenger messenger;
    auto web = std::make_shared<PlatformWebAuthenticator>(&messenger);
    PlatformBrowserReturn browserReturn(web);
    QCOMPARE(waitResult(browserReturn.scheme()), QStringLiteral("zid.urazavuvuz.ezoduvi"));
    QCOMPARE(browserReturn.authenticator().get(), web.get());
}

// ---- cleanup and stores --------------------------------------------------------------------------

void TestShellServices::wipeRemovesOnlyThisAccount() {
    QTemporaryDir dir;
    auto folder = std::make_shared<HeldPrefsFolder>(dir.path());
    auto secrets = std::make_shared<MemorySecureSecretStore>();
    auto store = std::make_shared<EncryptedWorkspaceStore>(dir.path() + "/zidurez", secrets);
    const WorkspaceScope mine{QUrl(QStringLiteral("https://z.example")), QStringLiteral("u1")};
    const WorkspaceScope theirs{QUrl(QStringLiteral("https://z.example")), QStringLiteral("u2")};
    waitResult(store->writeAtomic(mine, QStringLiteral("journal"), Json::object()));
    waitResult(store->writeAtomic(theirs, QStringLiteral("journal"), Json::object()));
    RecentItems recent(folder);
    waitResult(recent.load());
    recent.add(QStringLiteral("task"), QStringLiteral("t1"));
    for (const QString &name : {QStringLiteral("ai_signals.json"), QStringLiteral("workflow_zen.json"),
                                QStringLiteral("ui_scale.json"), QStringLiteral("app_update.json"),
                                workspaceTabsFileName(QStringLiteral("u1")), workspaceTabsFileName(QStringLiteral("u2")),
                                windowLayoutFileName(QStringLiteral("u1")), windowLayoutFileName(QStringLiteral("u2")),
                                QStringLiteral("editor-webview2/state/blob")})
        folder->put(name, "{}");
    QCOMPARE(workspaceTabsFileName(QStringLiteral("u1")), QStringLiteral("workspace_tabs/dTE=.json"));
    QCOMPARE(windowLayoutFileName(QStringLiteral("u1")), QStringLiteral("windows/dTE=.json"));
    auto keys = std::make_shared<SecureCrmDeviceKeyStore>(secrets);
    waitResult(keys->write(QStringLiteral("u1"), parseJson(QByteArrayLiteral(R"({"v":1,"enabled":true})"))));
    waitResult(keys->write(QStringLiteral("u2"), parseJson(QByteArrayLiteral(R"({"v":1,"enabled":true})"))));
    QDir().mkpath(dir.path() + "/web/QtWebEngine/Default");
    folder->put(QStringLiteral("../web/QtWebEngine/Default/Cookies"), "c");
    auto notifications = std::make_shared<RecordingNotifications>();
    QStringList log;

    PlatformLocalAccountDataCleaner cleaner({folder, &recent, keys,
                                             std::make_shared<DiskWebProfileData>(dir.path() + "/web", dir.path() + "/cache"),
                                             notifications, [&](const QString &line) { log.append(line); }});
    waitResult(cleaner.wipe(mine, store));
    QCOMPARE(log, QStringList());

    QVERIFY(!waitResult(store->read(mine, QStringLiteral("journal"))));
    QVERIFY(waitResult(store->read(theirs, QStringLiteral("journal"))));
    QVERIFY(recent.items().isEmpty());
    for (const QString &gone : {QStringLiteral("recent_items.json"), QStringLiteral("ai_signals.json"),
                                QStringLiteral("workflow_zen.json"), workspaceTabsFileName(QStringLiteral("u1")),
                                windowLayoutFileName(QStringLiteral("u1")), QStringLiteral("editor-webview2")})
        QVERIFY2(!QFileInfo::exists(folder->pathOf(gone)), qPrintable(gone));
    for (const QString &kept : {QStringLiteral("ui_scale.json"), QStringLiteral("app_update.json"),
                                workspaceTabsFileName(QStringLiteral("u2")), windowLayoutFileName(QStringLiteral("u2"))})
        QVERIFY2(QFileInfo::exists(folder->pathOf(kept)), qPrintable(kept));
    QVERIFY(!waitResult(keys->read(QStringLiteral("u1"))));
    QVERIFY(waitResult(keys->read(QStringLiteral("u2"))));
    QVERIFY(!QFileInfo::exists(dir.path() + "/web/QtWebEngine"));
    QCOMPARE(notifications->cancelled.size(), qsizetype(24));
    QCOMPARE(notifications->cancelled.first(), 7300);
    QCOMPARE(notifications->cancelled.last(), 7323);
    QCOMPARE(notifications->cancelAllCalls, 1);
}

void TestShellServices::wipeCarriesOnPastFailures() {
    QTemporaryDir dir;
    auto folder = std::make_shared<HeldPrefsFolder>(dir.path());
    // A folder where a file is expected cannot be removed as a file: the file step fails.
    folder->put(QStringLiteral("sync_diag.log/inside"), "x");
    folder->put(windowLayoutFileName(QStringLiteral("u1")), "{}");
    auto secrets = std::make_shared<MemorySecureSecretStore>();
    secrets->setFailing(MemorySecureSecretStore::Operation::remove, true);
    auto notifications = std::make_shared<RecordingNotifications>();
    QDir().mkpath(dir.path() + "/cache/QtWebEngine/x");
    QStringList log;
    PlatformLocalAccountDataCleaner cleaner({folder, nullptr, std::make_shared<SecureCrmDeviceKeyStore>(secrets),
                                             std::make_shared<DiskWebProfileData>(dir.path() + "/web", dir.path() + "/cache"),
                                             notifications, [&](const QString &line) { log.append(line); }});
    waitResult(cleaner.wipe({QUrl(QStringLiteral("https://z.example")), QStringLiteral("u1")},
                            std::make_shared<FailingStore>()));
    QCOMPARE(log.size(), 3); // the purge, the files and the vault key
    for (const QString &line : log)
        QVERIFY(line.startsWith(QStringLiteral("Limpieza local incompleta: ")));
    // The failing file step ended its own deletions, and every later step still ran.
    QVERIFY(QFileInfo::exists(folder->pathOf(windowLayoutFileName(QStringLiteral("u1")))));
    QVERIFY(!QFileInfo::exists(dir.path() + "/cache/QtWebEngine"));
    QCOMPARE(notifications->cancelAllCalls, 1);

    // Without a store the purge is skipped and the rest runs.
    log.clear();
    auto calm = std::make_shared<RecordingNotifications>();
    PlatformLocalAccountDataCleaner bare({nullptr, nullptr, nullptr, nullptr, calm, [&](const QString &line) { log.append(line); }});
    waitResult(bare.wipe({QUrl(QStringLiteral("https://z.example")), QStringLiteral("u1")}, nullptr));
    QVERIFY(log.isEmpty());
    QCOMPARE(calm->cancelAllCalls, 1);
}

void TestShellServices::vaultKeyStore() {
    auto secrets = std::make_shared<MemorySecureSecretStore>();
    SecureCrmDeviceKeyStore keys(secrets);
    QVERIFY(!waitResult(keys.read(QStringLiteral("u1"))));
    const Json record = parseJson(QByteArrayLiteral(R"({"v":1,"enabled":true,"wrappedKey":"k"})"));
    waitResult(keys.write(QStringLiteral("u1"), record));
    QCOMPARE(secrets->value(QStringLiteral("crm-vault-device-key:u1")), std::optional<QString>(jsonQText(record)));
    QCOMPARE(jsonQText(*waitResult(keys.read(QStringLiteral("u1")))), jsonQText(record));
    for (const char *odd : {R"({"v":2})", "[1]", "not json", R"({"v":"1"})"}) {
        secrets->setValue(QStringLiteral("crm-vault-device-key:u3"), QString::fromLatin1(odd));
        QVERIFY2(!waitResult(keys.read(QStringLiteral("u3"))), odd);
    }
    waitResult(keys.remove(QStringLiteral("u1")));
    QVERIFY(!waitResult(keys.read(QStringLiteral("u1"))));
    secrets->setFailing(MemorySecureSecretStore::Operation::read, true);
    QVERIFY_THROWS_EXCEPTION(SecureStoreError, waitResult(keys.read(QStringLiteral("u1"))));
}

void TestShellServices::sharedTimerStoreAndWidgetBridge() {
    QTemporaryDir dir;
    auto store = std::make_shared<EncryptedWorkspaceStore>(dir.path(), std::make_shared<MemorySecureSecretStore>());
    WorkspaceSharedTimerStore timers(store, {QUrl(QStringLiteral("https://z.example")), QStringLiteral("u1")});
    QVERIFY(!waitResult(timers.read()));
    waitResult(timers.write(parseJson(QByteArrayLiteral(R"({"muted":true})"))));
    QCOMPARE(jsonQText(*waitResult(timers.read())), QStringLiteral(R"({"muted":true})"));

    TimerWidgetBridge bridge;
    int opened = 0;
    bridge.push();
    bridge.attach(nullptr, [&] { ++opened; }, {});
    bridge.attach(nullptr, [&] { ++opened; }, {});
    bridge.push();
    QVERIFY(!bridge.enabled());
    QVERIFY(!bridge.attached());
    bridge.dispose();
    bridge.dispose();
    QVERIFY(bridge.disposed());
    QCOMPARE(opened, 0);
    QCOMPARE(timerNotificationDetails(std::nullopt), TimerNotificationDetails{});
    QCOMPARE(timerNotificationDetails(QStringLiteral("bell")),
             (TimerNotificationDetails{true, QStringLiteral("bell.wav")}));
}

QTEST_GUILESS_MAIN(TestShellServices)
#include "tst_shell_services.moc"
