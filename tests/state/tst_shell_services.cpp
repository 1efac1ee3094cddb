// External actions, links, platform sign-in, local account cleanup and the timer bridges.

#include "app/platform/apple_nonce.h"
#include "app/platform/crm_device_key_store.h"
#include "app/platform/external_links.h"
#include "app/platform/local_notifications.h"
#include "app/platform/secure_secret_store.h"
#include "app/platform/web_profile_data.h"
#include "app/state/external_actions.h"
#include "app/state/account/local_account_data_cleaner.h"
#include "app/state/account/platform_sign_in.h"
#include "app/state/recent_items.h"
#include "app/state/timers/timer_platform_bridges.h"
#include "app/core/errors.h"
#include "app/core/fake_clock.h"
#include "app/core/json.h"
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

// Keys are wrapped as string Values because the map is keyed by Value, not by QString. They are
// read as Latin-1, so keep them to plain ASCII.
ValueMap message(std::initializer_list<std::pair<const char *, Value>> entries) {
    ValueMap map;
    for (const auto &[key, value] : entries)
        map.insert(Value(QString::fromLatin1(key)), value);
    return map;
}

// Keeps the cancelled ids in call order and counts cancelAll() apart from them, so a test can tell
// single cancels from the sweeping one. The other calls leave no trace.
class RecordingNotifications : public LocalNotifications {
public:
    void show(int, const QString &, const QString &, const TimerNotificationDetails &) override {}
    void schedule(int, DateTime, const QString &, const QString &, const TimerNotificationDetails &) override {}
    void cancel(int id) override { cancelled.append(id); }
    void unschedule(int) override {}
    void cancelAll() override { ++cancelAllCalls; }
    QList<int> cancelled;
    int cancelAllCalls = 0;
};

// Stored objects in memory, keyed by account.
class MemoryStore : public WorkspaceStore {
public:
    QHash<QString, Json> saved;
    // The slash ends the user id, so purging "u1" cannot also match keys of "u10". The server
    // address is not part of the key: scopes of one user on two servers would share entries.
    static QString key(const WorkspaceScope &scope, const QString &slot) { return scope.userId + u'/' + slot; }
    QCoro::Task<void> writeAtomic(WorkspaceScope scope, QString slot, Json object) override {
        saved.insert(key(scope, slot), object);
        co_return;
    }
    QCoro::Task<std::optional<Json>> read(WorkspaceScope scope, QString slot) override {
        const auto it = saved.constFind(key(scope, slot));
        co_return it == saved.constEnd() ? std::nullopt : std::optional<Json>(*it);
    }
    QCoro::Task<void> purge(WorkspaceScope scope) override {
        // erase() already returns the following entry, so the loop steps forward by itself only
        // when an entry is kept.
        for (auto it = saved.begin(); it != saved.end();)
            it = it.key().startsWith(scope.userId + u'/') ? saved.erase(it) : std::next(it);
        co_return;
    }
};

// A preference file that exists and cannot be deleted.
class StuckFile : public PrefsFile {
public:
    explicit StuckFile(QString path) : m_path(std::move(path)) {}
    QString path() const override { return m_path; }
    // Answers true so that code which checks for the file before deleting it still goes on to
    // remove().
    QCoro::Task<bool> exists() override { co_return true; }
    QCoro::Task<QString> readAsString() override { co_return QString(); }
    QCoro::Task<> writeAsString(QString) override { co_return; }
    // The co_return after the throw is never reached, but it makes the body a coroutine. The error
    // is therefore held in the task and raised where the task is awaited, as with a real
    // asynchronous failure, instead of at the call.
    QCoro::Task<> remove() override {
        throw IoError(QStringLiteral("Could not delete ") + m_path);
        co_return;
    }
    std::shared_ptr<PrefsDirectory> parent() const override { return nullptr; }

private:
    QString m_path;
};

class StuckFolder : public HeldPrefsFolder {
public:
    StuckFolder(const QString &root, QString stuck) : HeldPrefsFolder(root), m_stuck(std::move(stuck)) {}
    // Only the one configured name gets the file that refuses deletion. Other names go to the real
    // folder, so a test can place a single failure among working files.
    QCoro::Task<std::shared_ptr<PrefsFile>> appPrefsFile(QString name) override {
        if (name == m_stuck)
            co_return std::make_shared<StuckFile>(pathOf(name));
        auto file = HeldPrefsFolder::appPrefsFile(name);
        co_return co_await std::move(file);
    }

private:
    QString m_stuck;
};

class FailingStore : public WorkspaceStore {
public:
    QCoro::Task<void> writeAtomic(WorkspaceScope, QString, Json) override { co_return; }
    QCoro::Task<std::optional<Json>> read(WorkspaceScope, QString) override { co_return std::nullopt; }
    // Purge is the one operation that fails; writes are dropped and reads find nothing. As in
    // StuckFile, the trailing co_return turns the throw into a failed task.
    QCoro::Task<void> purge(WorkspaceScope) override {
        throw IoError(QStringLiteral("disk gone"));
        co_return;
    }
};

} // namespace

// Each slot builds its own stores, channels and temporary folder, so the slots can run alone or in
// another order.
class TestShellServices : public QObject {
    Q_OBJECT
private slots:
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
    void scheduledNotificationsWaitInProcess();
};

// ---- external actions ----------------------------------------------------------------------------

void TestShellServices::submitTable_data() {
    QTest::addColumn<QVariant>("id");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("text"); // invalid: absent
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("expected"); // "-" for no text
    // This character lies outside the basic plane, so it takes two UTF-16 units in a QString. The
    // rows at the cut depend on that.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Blanks at the ends are trimmed, while the two inside stay.
    QTest::newRow("search") << QVariant("a") << "search" << QVariant(" find  me ") << true << "find  me";
    QTest::newRow("no text") << QVariant("a") << "create_task" << QVariant() << true << "-";
    // This row and the next fix the limit for an id: 128 units pass and 129 are refused.
    QTest::newRow("128 units") << QVariant(QString(128, 'i')) << "search" << QVariant() << true << "-";
    QTest::newRow("129 units") << QVariant(QString(129, 'i')) << "search" << QVariant() << false << "";
    QTest::newRow("empty id") << QVariant("") << "search" << QVariant() << false << "";
    QTest::newRow("numeric id") << QVariant(7) << "search" << QVariant() << false << "";
    QTest::newRow("kind case") << QVariant("a") << "Search" << QVariant() << false << "";
    // Text of the wrong type refuses the whole message; it is not treated as missing text.
    QTest::newRow("numeric text") << QVariant("a") << "search" << QVariant(5) << false << "";
    // Nothing remains once the control characters are gone. The action is still accepted, but
    // without text rather than with an empty one.
    QTest::newRow("controls only") << QVariant("a") << "search" << QVariant("\t\n\r\x7f") << true << "-";
    // CR and LF together become one space, not two.
    QTest::newRow("line break inside") << QVariant("a") << "create_task" << QVariant("buy\r\nmilk") << true << "buy milk";
    QTest::newRow("600 units") << QVariant("a") << "search" << QVariant(QString(600, 'x')) << true << QString(500, 'x');
    // The emoji's halves would be units 500 and 501, so a cut at 500 would split the pair. The
    // whole character is dropped and 499 units remain.
    QTest::newRow("pair at the cut") << QVariant("a") << "search" << QVariant(QString(499, 'x') + emoji + "tail")
                                     << true << QString(499, 'x');
    // Here 498 + 2 = 500, so the pair just fits and only "tail" is lost.
    QTest::newRow("pair before the cut") << QVariant("a") << "search" << QVariant(QString(498, 'x') + emoji + "tail")
                                         << true << QString(498, 'x') + emoji;
}

void TestShellServices::submitTable() {
    QFETCH(QVariant, id);
    QFETCH(QString, kind);
    QFETCH(QVariant, text);
    QFETCH(bool, accepted);
    QFETCH(QString, expected);
    // submit() and the queue work without a messenger, so no channel is needed for the table.
    ExternalActions actions(nullptr);
    QSignalSpy changed(&actions, &ExternalActions::changed);
    ValueMap m;
    // Integers go in as 64-bit Values and everything else as strings, which lets the numeric rows
    // arrive with the wrong type.
    m.insert(Value(QStringLiteral("id")), id.typeId() == QMetaType::Int ? Value(std::int64_t(id.toInt())) : Value(id.toString()));
    m.insert(Value(QStringLiteral("kind")), Value(kind));
    if (text.isValid())
        m.insert(Value(QStringLiteral("text")), text.typeId() == QMetaType::Int ? Value(std::int64_t(text.toInt())) : Value(text.toString()));
    // The sender claims to be trusted in each row, and the last check requires that the claim has
    // no effect on the action.
    m.insert(Value(QStringLiteral("trusted")), Value(true));
    QCOMPARE(actions.submit(m), accepted);
    // The signal goes out once for an accepted message and not at all for a refused one.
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
    // The id doubles as the text, so the text of a taken action tells which message it came from.
    auto make = [](const QString &id) {
        return message({{"id", Value(id)}, {"kind", Value(QStringLiteral("search"))}, {"text", Value(id)}});
    };
    // A refused message's id is not remembered.
    QVERIFY(!actions.submit(message({{"id", Value(QStringLiteral("first"))}, {"kind", Value(QStringLiteral("x"))}})));
    QVERIFY(actions.submit(make(QStringLiteral("first"))));
    QVERIFY(!actions.submit(make(QStringLiteral("first"))));
    // Adds id1 to id63. Together with "first" that makes 64 remembered ids, the full window.
    for (int i = 1; i < 64; ++i)
        QVERIFY(actions.submit(make(QStringLiteral("id%1").arg(i))));
    QVERIFY(!actions.submit(make(QStringLiteral("first")))); // still among the last 64
    // The refused repeat just before did not renew "first": it is still the oldest remembered id,
    // so it is the one that id64 pushes out.
    QVERIFY(actions.submit(make(QStringLiteral("id64"))));    // the 65th pushes "first" out
    QVERIFY(actions.submit(make(QStringLiteral("first"))));

    // Forgetting an id does not touch the queue. The action first submitted under "first" is still
    // the oldest one waiting.
    const auto oldest = actions.take();
    QCOMPARE(*oldest->text, QStringLiteral("first"));
    const auto second = actions.take();
    QCOMPARE(*second->text, QStringLiteral("id1"));
    // requeue() puts an action back at the front, so two taken actions must go back in reverse:
    // id1 and then "first" restores the old order. The check for repeated ids does not stop them.
    actions.requeue(*second);
    actions.requeue(*oldest);
    QCOMPARE(*actions.take()->text, QStringLiteral("first"));
    QCOMPARE(*actions.take()->text, QStringLiteral("id1"));
    QCOMPARE(*actions.take()->text, QStringLiteral("id2"));
    // take() gives an empty optional once the queue is drained, which ends the loop.
    while (actions.take()) {}
    QVERIFY(!actions.hasPending());
    QVERIFY(!actions.take());
}

void TestShellServices::attachTakesInitialAndLaterActions() {
    zengine::BinaryMessenger app, host;
    // Pairing joins both ends in memory: what one messenger sends reaches the handlers registered
    // on the other, so the host can be played by the test.
    zengine::BinaryMessenger::pair(&app, &host);
    MethodChannel hostSide(&host, QString::fromLatin1(ExternalActions::kChannel));
    hostSide.setMethodCallHandler([](const MethodCall &call) -> MethodResult {
        if (call.method != u"takeInitial")
            return MethodResult::notImplemented();
        // The middle entry is not a map. It must be skipped without losing the one after it, so
        // exactly i1 and i2 are expected, in that order.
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

    // After attaching, the host pushes actions one at a time under "action", with the same map
    // shape as the waiting ones. The successful reply shows that the app side handled the call.
    auto sent = hostSide.invokeMethod(QStringLiteral("action"),
                                      Value(message({{"id", Value(QStringLiteral("l1"))}, {"kind", Value(QStringLiteral("search"))},
                                                     {"text", Value(QStringLiteral("later"))}})));
    QVERIFY(waitResult(sent).isSuccess());
    QCOMPARE(*actions.take()->text, QStringLiteral("later"));

    // A host without the channel is no failure.
    zengine::BinaryMessenger lonelyApp, bareHost;
    zengine::BinaryMessenger::pair(&lonelyApp, &bareHost);
    ExternalActions quiet(&lonelyApp);
    // Nothing answers takeInitial here. attach() must still finish without throwing, and it leaves
    // the queue empty.
    waitResult(quiet.attach());
    QVERIFY(!quiet.hasPending());
}

// ---- links ---------------------------------------------------------------------------------------

void TestShellServices::webUrls_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("web");
    QTest::newRow("https") << "https://z.example/a?b=1" << true;
    // Surrounding whitespace, including the line break, and the case of the scheme make no
    // difference.
    QTest::newRow("blanks and upper case") << "  HTTP://Z.example/x \n" << true;
    QTest::newRow("mail") << "mailto:ana@z.example" << false;
    // The scheme alone is not enough: three slashes leave the host empty, so the address is
    // refused.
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
    // No handler is registered on the host yet, and open() must report that as false instead of
    // raising an error.
    QVERIFY(!waitResult(links.open(QStringLiteral("https://z.example")))); // no handler: false
    MethodChannel hostSide(&host, QString::fromLatin1(ExternalLinks::kChannel));
    QStringList opened;
    // Records what really arrives, so the comparison below also shows that the blanks were trimmed
    // before sending.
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
    // An empty address, a scheme other than web and plain words all fall back to the second
    // address. Its path is dropped too, so "/ignored" must not show up in the link.
    for (const QString &bad : {QString(), QStringLiteral("ftp://z.example"), QStringLiteral("not a url")}) {
        const WebAppLinks fallback(bad, QStringLiteral("https://web.example/ignored"));
        QCOMPARE(fallback.task(QStringLiteral("t")).toString(), QStringLiteral("https://web.example/app/canvas?modal=task_t"));
    }
    // Opening a built link goes through the same ExternalLinks object, so it reaches the recording
    // handler as one more entry.
    QVERIFY(waitResult(WebAppLinks::open(links, fromServer.document(QStringLiteral("d1")))));
    QCOMPARE(opened.last(), QStringLiteral("https://api.z.example:8443/app/documents?modal=doc_d1"));
}

// ---- sign-in -------------------------------------------------------------------------------------

void TestShellServices::nonceAndHash() {
    const QString a = newAppleNonce(), b = newAppleNonce();
    // 43 characters of the base64url alphabet are what 32 bytes give without padding: 256 bits / 6
    // rounds up to 43.
    QCOMPARE(a.size(), qsizetype(43));
    QVERIFY(a != b);
    for (const QString &nonce : {a, b})
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{43}$")).match(nonce).hasMatch());
    // The fixed value for a known input pins both the algorithm and the lower-case hex form. The
    // loop below checks only the shape, for empty and long input as well.
    QCOMPARE(appleNonceHash(QStringLiteral("abc")),
             QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    for (const QString &nonce : {QString(), QStringLiteral("x"), QString(5000, 'n'), a})
        QVERIFY(hex.match(appleNonceHash(nonce)).hasMatch());
}

// The enums travel as ints, so they need no registration with Qt's type system to serve as test
// columns.
void TestShellServices::appleOutcomes_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    using K = AppleSignInOutcome::Kind;
    using R = AppleAuthorization::Result;
    QTest::newRow("credential") << int(K::credential) << "id-token" << int(R::authorized) << "";
    // A credential with an empty token is no sign-in: the outcome kind says credential, but the
    // result must be failed with its own message.
    QTest::newRow("empty token") << int(K::credential) << "" << int(R::failed) << "Apple didn’t return a valid credential.";
    // Cancelling is kept apart from failing and carries no message, so there is nothing to show as
    // an error.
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
    // Each row carries the same code and name, including those that must fail. Only the kind and
    // the token decide the result.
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
    // Calling authorize() despite available() being false must give a failed result with a
    // message, not an exception.
    const AppleAuthorization got = waitResult(authorizer.authorize(appleNonceHash(newAppleNonce())));
    QCOMPARE(got.result, AppleAuthorization::Result::failed);
    QCOMPARE(got.message, QStringLiteral("Sign in with Apple isn't available on this device."));

    zengine::BinaryMessenger messenger;
    auto web = std::make_shared<PlatformWebAuthenticator>(&messenger);
    PlatformBrowserReturn browserReturn(web);
    QCOMPARE(waitResult(browserReturn.scheme()), QStringLiteral("zid.urazavuvuz.ezoduvi"));
    // The browser return hands back the very authenticator it was given, so both work with the
    // same object.
    QCOMPARE(browserReturn.authenticator().get(), web.get());
}

// ---- cleanup and stores --------------------------------------------------------------------------

void TestShellServices::wipeRemovesOnlyThisAccount() {
    QTemporaryDir dir;
    auto folder = std::make_shared<HeldPrefsFolder>(dir.path());
    auto secrets = std::make_shared<MemorySecureSecretStore>();
    auto store = std::make_shared<MemoryStore>();
    // Both accounts live on the same server and differ only in the user id, which makes the id the
    // only thing that can keep their data apart.
    const WorkspaceScope mine{QUrl(QStringLiteral("https://z.example")), QStringLiteral("u1")};
    const WorkspaceScope theirs{QUrl(QStringLiteral("https://z.example")), QStringLiteral("u2")};
    waitResult(store->writeAtomic(mine, QStringLiteral("journal"), Json::object()));
    waitResult(store->writeAtomic(theirs, QStringLiteral("journal"), Json::object()));
    RecentItems recent(folder);
    waitResult(recent.load());
    recent.add(QStringLiteral("task"), QStringLiteral("t1"));
    // The list mixes files that must go, files that belong to the device or the other account, and
    // a nested file that stands for a whole folder.
    for (const QString &name : {QStringLiteral("ai_signals.json"), QStringLiteral("workflow_zen.json"),
                                QStringLiteral("ui_scale.json"), QStringLiteral("app_update.json"),
                                workspaceTabsFileName(QStringLiteral("u1")), workspaceTabsFileName(QStringLiteral("u2")),
                                windowLayoutFileName(QStringLiteral("u1")), windowLayoutFileName(QStringLiteral("u2")),
                                QStringLiteral("editor-webview2/state/blob")})
        folder->put(name, "{}");
    // The file name is the base64 form of the user id, "dTE=" for u1, so each account has its own
    // file.
    QCOMPARE(workspaceTabsFileName(QStringLiteral("u1")), QStringLiteral("workspace_tabs/dTE=.json"));
    QCOMPARE(windowLayoutFileName(QStringLiteral("u1")), QStringLiteral("windows/dTE=.json"));
    auto keys = std::make_shared<SecureCrmDeviceKeyStore>(secrets);
    waitResult(keys->write(QStringLiteral("u1"), parseJson(QByteArrayLiteral(R"({"v":1,"enabled":true})"))));
    waitResult(keys->write(QStringLiteral("u2"), parseJson(QByteArrayLiteral(R"({"v":1,"enabled":true})"))));
    folder->put(QStringLiteral("web/QtWebEngine/Default/Cookies"), "c");
    auto notifications = std::make_shared<RecordingNotifications>();
    QStringList log;

    // The log callback is called for steps that fail, so the empty log after the wipe means that
    // each step succeeded. The callback holds a reference to log, which must outlive the cleaner.
    PlatformLocalAccountDataCleaner cleaner({folder, &recent, keys,
                                             std::make_shared<DiskWebProfileData>(dir.path() + "/web", dir.path() + "/cache"),
                                             notifications, [&](const QString &line) { log.append(line); }});
    waitResult(cleaner.wipe(mine, store));
    QCOMPARE(log, QStringList());

    QVERIFY(!waitResult(store->read(mine, QStringLiteral("journal"))));
    QVERIFY(waitResult(store->read(theirs, QStringLiteral("journal"))));
    QVERIFY(recent.items().isEmpty());
    // For editor-webview2 the folder itself is checked, though only a file deep inside was
    // created: the whole tree has to go.
    for (const QString &gone : {QStringLiteral("recent_items.json"), QStringLiteral("ai_signals.json"),
                                QStringLiteral("workflow_zen.json"), workspaceTabsFileName(QStringLiteral("u1")),
                                windowLayoutFileName(QStringLiteral("u1")), QStringLiteral("editor-webview2")})
        QVERIFY2(!QFileInfo::exists(folder->pathOf(gone)), qPrintable(gone));
    // The interface scale and update files do not belong to an account and survive, as do the tabs
    // and window layout of u2.
    for (const QString &kept : {QStringLiteral("ui_scale.json"), QStringLiteral("app_update.json"),
                                workspaceTabsFileName(QStringLiteral("u2")), windowLayoutFileName(QStringLiteral("u2"))})
        QVERIFY2(QFileInfo::exists(folder->pathOf(kept)), qPrintable(kept));
    QVERIFY(!waitResult(keys->read(QStringLiteral("u1"))));
    QVERIFY(waitResult(keys->read(QStringLiteral("u2"))));
    QVERIFY(!QFileInfo::exists(dir.path() + "/web/QtWebEngine"));
    // One cancel for each id from 7300 to 7323, which makes 24, in ascending order at the ends.
    // cancelAll() is still expected once on top of that.
    QCOMPARE(notifications->cancelled.size(), qsizetype(24));
    QCOMPARE(notifications->cancelled.first(), 7300);
    QCOMPARE(notifications->cancelled.last(), 7323);
    QCOMPARE(notifications->cancelAllCalls, 1);
}

void TestShellServices::wipeCarriesOnPastFailures() {
    QTemporaryDir dir;
    // This is the first of three planted failures: one file that cannot be deleted, a secret store
    // that refuses removal, and a store whose purge throws.
    auto folder = std::make_shared<StuckFolder>(dir.path(), QStringLiteral("sync_diag.log"));
    folder->put(windowLayoutFileName(QStringLiteral("u1")), "{}");
    auto secrets = std::make_shared<MemorySecureSecretStore>();
    secrets->setFailing(MemorySecureSecretStore::Operation::remove, true);
    auto notifications = std::make_shared<RecordingNotifications>();
    // Creates something for the web profile step to delete, so the test can see that it ran after
    // the failures.
    QDir().mkpath(dir.path() + "/cache/QtWebEngine/x");
    QStringList log;
    PlatformLocalAccountDataCleaner cleaner({folder, nullptr, std::make_shared<SecureCrmDeviceKeyStore>(secrets),
                                             std::make_shared<DiskWebProfileData>(dir.path() + "/web", dir.path() + "/cache"),
                                             notifications, [&](const QString &line) { log.append(line); }});
    waitResult(cleaner.wipe({QUrl(QStringLiteral("https://z.example")), QStringLiteral("u1")},
                            std::make_shared<FailingStore>()));
    // Each failing step writes one line and does not stop the steps after it. A fourth line would
    // mean that another step failed too.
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
    // A missing dependency means its step is skipped quietly: the log stays empty, and the
    // notifications are still cancelled.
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
    // The record is stored as its JSON text, under a fixed prefix followed by the user id.
    // Changing either would make existing entries unreachable.
    QCOMPARE(secrets->value(QStringLiteral("crm-vault-device-key:u1")), std::optional<QString>(jsonQText(record)));
    QCOMPARE(jsonQText(*waitResult(keys.read(QStringLiteral("u1")))), jsonQText(record));
    // A wrong version, an array, broken JSON and a version given as text all read as no record.
    // None of them may throw.
    for (const char *odd : {R"({"v":2})", "[1]", "not json", R"({"v":"1"})"}) {
        secrets->setValue(QStringLiteral("crm-vault-device-key:u3"), QString::fromLatin1(odd));
        QVERIFY2(!waitResult(keys.read(QStringLiteral("u3"))), odd);
    }
    waitResult(keys.remove(QStringLiteral("u1")));
    QVERIFY(!waitResult(keys.read(QStringLiteral("u1"))));
    secrets->setFailing(MemorySecureSecretStore::Operation::read, true);
    // A store that cannot be read throws instead, so callers can tell "no key" from "could not
    // look". The key was removed above, yet the failure still wins over the empty answer.
    QVERIFY_THROWS_EXCEPTION(SecureStoreError, waitResult(keys.read(QStringLiteral("u1"))));
}

void TestShellServices::sharedTimerStoreAndWidgetBridge() {
    QTemporaryDir dir;
    auto store = std::make_shared<MemoryStore>();
    // The timer store is bound to one account scope when it is built, so read() and write() take
    // no user. Before the first write, reading gives nothing.
    WorkspaceSharedTimerStore timers(store, {QUrl(QStringLiteral("https://z.example")), QStringLiteral("u1")});
    QVERIFY(!waitResult(timers.read()));
    waitResult(timers.write(parseJson(QByteArrayLiteral(R"({"muted":true})"))));
    QCOMPARE(jsonQText(*waitResult(timers.read())), QStringLiteral(R"({"muted":true})"));

    TimerWidgetBridge bridge;
    int opened = 0;
    // The bridge must accept calls in odd orders: a push before attaching, a second attach and a
    // second dispose. It stays disabled and unattached throughout, and the open callback never
    // runs.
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
    // No sound name gives the default details. A name such as "bell" sets the flag and gets the
    // ".wav" ending.
    QCOMPARE(timerNotificationDetails(std::nullopt), TimerNotificationDetails{});
    QCOMPARE(timerNotificationDetails(QStringLiteral("bell")),
             (TimerNotificationDetails{true, QStringLiteral("bell.wav")}));
}

void TestShellServices::scheduledNotificationsWaitInProcess() {
    // Time moves only through advance(), so the test never waits. The clock is declared first
    // because the notifications keep a pointer to it and must be destroyed before it.
    FakeClock clock;
    FreedesktopNotifications notifications(&clock);
    notifications.schedule(7300, clock.now() + 10min, QStringLiteral("Break"), QStringLiteral("Time for a break"),
                           timerNotificationDetails(QStringLiteral("bell")));
    notifications.schedule(7301, clock.now() + 20min, QStringLiteral("Focus"), QString());
    notifications.schedule(7301, clock.now() + 30min, QStringLiteral("Focus"), QString()); // replaces
    // Three calls leave two entries, since 7301 was scheduled twice and an id holds one
    // notification at a time.
    QCOMPARE(notifications.scheduledCount(), 2);
    // Moves exactly to the due time of 7300, which already counts as due. 7301 now waits for
    // minute 30, not 20, so it stays.
    clock.advance(10min);
    QCOMPARE(notifications.scheduledCount(), 1); // shown (on the bus when there is one)
    notifications.cancel(7301);
    QCOMPARE(notifications.scheduledCount(), 0);
    notifications.schedule(7302, clock.now() + 1min, QStringLiteral("x"), QString());
    notifications.cancelAll();
    QCOMPARE(notifications.scheduledCount(), 0);
    clock.advance(1h);
    // The hour runs past each due time used here. No timer left on the clock shows that cancelling
    // removed the timers themselves and not just the entries.
    QCOMPARE(clock.pendingTimers(), 0);
}

// The generated .moc is included below because the Q_OBJECT class is defined in this source and
// not in a header.
QTEST_GUILESS_MAIN(TestShellServices)
#include "tst_shell_services.moc"
