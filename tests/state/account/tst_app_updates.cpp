// Versions, update sources, the update checker and the host updater client.

#include "app/core/fake_clock.h"
#include "app/core/shared_completion.h"
#include "app/data/app_update_sources.h"
#include "app/platform/mac_updater.h"
#include "app/state/account/app_update_controller.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "support/fake_http_server.h"
#include "support/held_prefs_folder.h"
#include "support/task_result.h"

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
using zengine::ValueMap;

namespace {

// Dereferences without a check, so it is only for texts that are known to parse.
AppVersion v(const QString &text) {
    return *AppVersion::tryParse(text);
}

// An update source played by the test. The order in fetch matters: the call is counted before the
// wait, so a test can see that a fetch has begun while the gate still holds it, and failing is
// read after the wait.
class ScriptedSource : public AppUpdateSource {
public:
    std::optional<AppUpdateInfo> answer;
    bool failing = false;
    int calls = 0;
    std::optional<SharedCompletion<void>> gate;

    QCoro::Task<std::optional<AppUpdateInfo>> fetch(AppVersion) override {
        ++calls;
        if (gate) {
            // The copy lives in the coroutine frame, so the wait does not depend on the member
            // while the coroutine is suspended. Copies share their state: completing the member
            // releases this one.
            SharedCompletion<void> waitFor = *gate;
            co_await waitFor.wait();
        }
        if (failing)
            throw IoError(QStringLiteral("offline"));
        co_return answer;
    }
};

// Keeps the snoozes in memory. Tests put entries straight into stored, and saves tells a save that
// wrote the same map from no save at all.
class MemorySnoozes : public SnoozeStore {
public:
    SnoozeMap stored;
    int saves = 0;
    QCoro::Task<SnoozeMap> load() override { co_return stored; }
    QCoro::Task<> save(SnoozeMap snoozed) override {
        stored = snoozed;
        ++saves;
        co_return;
    }
};

// Wraps a ready value as a task. The parameter is taken by value because it has to live in the
// coroutine frame.
QCoro::Task<std::optional<AppVersion>> versionTask(std::optional<AppVersion> version) {
    co_return version;
}

QCoro::Task<bool> boolTask(bool value) {
    co_return value;
}

// An empty minimum or link leaves that field unset, which is a different case for the controller
// than an empty value.
AppUpdateInfo info(const QString &latest, const QString &minimum = {},
                   const QString &link = QStringLiteral("https://dl.example/z.dmg")) {
    AppUpdateInfo i;
    i.latest = v(latest);
    if (!minimum.isEmpty())
        i.minimumSupported = v(minimum);
    if (!link.isEmpty())
        i.link = QUrl(link);
    return i;
}

// The controller holds a pointer to clock and callbacks that capture this, so a rig must stay
// where it was built. The controller is declared last and is therefore destroyed first, while the
// clock and the other members still exist.
struct UpdateRig {
    FakeClock clock{DateTime::local(2026, 3, 2, 10)};
    std::shared_ptr<ScriptedSource> source = std::make_shared<ScriptedSource>();
    std::shared_ptr<MemorySnoozes> snoozes = std::make_shared<MemorySnoozes>();
    std::optional<AppVersion> installed = v(QStringLiteral("1.4.0+52"));
    QList<QUrl> opened;
    bool opens = true;
    std::unique_ptr<AppUpdateController> controller;

    explicit UpdateRig(QPointer<MacUpdater> updater = {}) {
        AppUpdateController::Parts parts;
        parts.sources = {source};
        parts.updater = updater;
        parts.snoozes = snoozes;
        // Reads the member at the time of the call, so a test can change the installed version
        // between two checks. The lambda is no coroutine itself; it passes the value on to one.
        parts.installedVersion = [this] { return versionTask(installed); };
        parts.openUrl = [this](QUrl url) {
            opened.append(url);
            return boolTask(opens);
        };
        parts.clock = &clock;
        controller = std::make_unique<AppUpdateController>(std::move(parts));
    }
    void check() { waitResult(controller->check()); }
};

} // namespace

class TestAppUpdates : public QObject {
    Q_OBJECT
private slots:
    void parseVersions_data();
    void parseVersions();
    void compareVersions_data();
    void compareVersions();
    void checkOutcomes_data();
    void checkOutcomes();
    void snoozeKeysAndExpiry();
    void snoozeFile();
    void resumeAndSchedule();
    void checksShareOneRun();
    void updateRoads();
    void sourcesForThisBuild();
    void serverSourceOverHttp();
    void storeLookupPicksItsEntry();
    void hostUpdater();
    void buildVersions();
};

void TestAppUpdates::parseVersions_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("expected"); // "-": does not parse
    QTest::newRow("plain") << "1.4.0" << "" << "1.4.0";
    QTest::newRow("leading v, two groups") << "v2.0" << "" << "2.0.0";
    // The pre-release part is dropped while the build number behind it is kept.
    QTest::newRow("pre-release and build") << "1.2.3-beta.1+7" << "" << "1.2.3+7";
    QTest::newRow("build argument") << " 1.2 " << " 57 " << "1.2.0+57";
    // A build number in the text goes before the separate argument.
    QTest::newRow("text build wins") << "1.2.3+8" << "57" << "1.2.3+8";
    // A build argument that is not a number is ignored, whereas a bad build in the text, as in the
    // last row, makes the whole parse fail.
    QTest::newRow("odd build argument") << "1.2.3" << "5a" << "1.2.3";
    QTest::newRow("four groups") << "1.2.3.4" << "" << "-";
    QTest::newRow("empty") << "" << "" << "-";
    QTest::newRow("ten digits") << "1234567890.0.0" << "" << "-";
    QTest::newRow("eleven digit build") << "1.0.0+12345678901" << "" << "-";
}

void TestAppUpdates::parseVersions() {
    QFETCH(QString, text);
    QFETCH(QString, build);
    QFETCH(QString, expected);
    const auto parsed = AppVersion::tryParse(text, build);
    QCOMPARE(parsed ? parsed->toString() : QStringLiteral("-"), expected);
}

void TestAppUpdates::compareVersions_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    QTest::newRow("major") << "2.0.0" << "1.99.99" << 1;
    QTest::newRow("numeric patch") << "1.2.10" << "1.2.9" << 1;
    QTest::newRow("builds") << "1.2.3+44" << "1.2.3+45" << -1;
    // A build number counts only when both sides have one. Equal rank therefore does not carry
    // over from pair to pair: 1.2.3 ranks with +44 and with +45, yet those two differ.
    QTest::newRow("one build missing") << "1.2.3" << "1.2.3+45" << 0;
    QTest::newRow("pre-release dropped") << "1.2.3-beta" << "1.2.3" << 0;
    // The groups are compared as numbers, 3 below 12; as text the result would be the other way
    // round.
    QTest::newRow("minor") << "1.3.0" << "1.12.0" << -1;
}

void TestAppUpdates::compareVersions() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(v(a).compareTo(v(b)), expected);
    // Swapping the sides must flip the sign, so each data row checks both directions.
    QCOMPARE(v(b).compareTo(v(a)), -expected);
    QCOMPARE(v(a) > v(b), expected > 0);
    if (expected == 0 && a != b)
        QVERIFY(!(v(a) == v(b)) || v(a).build == v(b).build); // equal rank, not always equal
}

void TestAppUpdates::checkOutcomes_data() {
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("required");
    QTest::newRow("newer build") << "1.4.0+52" << "1.4.0+53" << "" << true << false;
    // The offered version names no build, so it ranks equal to 1.4.0+52 and is no update.
    QTest::newRow("same rank") << "1.4.0+52" << "1.4.0" << "" << false << false;
    QTest::newRow("older") << "1.4.0+52" << "1.3.9" << "" << false << false;
    QTest::newRow("below the minimum") << "1.1.0" << "1.4.0" << "1.2.0" << true << true;
    // The minimum itself is still supported; an update is required only below it.
    QTest::newRow("at the minimum") << "1.1.0" << "1.4.0" << "1.1.0" << true << false;
}

void TestAppUpdates::checkOutcomes() {
    QFETCH(QString, installed);
    QFETCH(QString, latest);
    QFETCH(QString, minimum);
    QFETCH(bool, available);
    QFETCH(bool, required);
    UpdateRig rig;
    rig.installed = v(installed);
    // An earlier check found something: each check replaces that result.
    QSignalSpy changed(rig.controller.get(), &AppUpdateController::changed);
    rig.source->answer = info(QStringLiteral("9.0.0"));
    rig.check();
    QVERIFY(rig.controller->showBanner());
    // The signal comes through the event loop. A slot connected to it therefore never runs in the
    // middle of a check.
    QCOMPARE(changed.count(), 0); // told on the next turn, not inside the check
    QTRY_COMPARE(changed.count(), 1);
    rig.source->answer = info(latest, minimum);
    rig.check();
    QCOMPARE(rig.controller->updateInfo().has_value(), available);
    QCOMPARE(rig.controller->required(), required);
    QCOMPARE(rig.controller->showBanner(), available && !required);
    QTRY_COMPARE(changed.count(), 2);
    waitResult(rig.controller->snooze());
    // The number of saves shows whether the snooze was stored. With no update or a required one,
    // snooze must leave the store alone.
    QCOMPARE(rig.snoozes->saves, available && !required ? 1 : 0); // a required update cannot be put off
    QVERIFY(!rig.controller->showBanner());
    // Sources that all fail leave nothing known.
    rig.source->failing = true;
    rig.check();
    QVERIFY(!rig.controller->updateInfo());
    QVERIFY(!rig.controller->required());
}

void TestAppUpdates::snoozeKeysAndExpiry() {
    UpdateRig rig;
    // The clock stands at 10:00, so this entry lasts until 15:00 and the one for 1.3.0 until
    // 11:00.
    rig.snoozes->stored.insert(QStringLiteral("1.4.0"), rig.clock.now() + 5h);
    rig.snoozes->stored.insert(QStringLiteral("1.3.0"), rig.clock.now() + 1h);
    rig.source->answer = info(QStringLiteral("1.4.0+60"));
    rig.check();
    // The put-off was made for 1.4.0, not for the full text 1.4.0+60.
    QVERIFY(rig.controller->showBanner());
    // The stored entry was loaded and does count for the exact text 1.4.0; it just does not reach
    // 1.4.0+60.
    QVERIFY(rig.controller->isSnoozed(v(QStringLiteral("1.4.0"))));
    // It is now 12:00. The entry for 1.3.0 has run out, and a new snooze of 24 hours ends at 12:00
    // on the next day.
    rig.clock.advance(2h);
    waitResult(rig.controller->snooze());
    QVERIFY(!rig.controller->showBanner());
    QCOMPARE(rig.snoozes->stored.value(QStringLiteral("1.4.0+60")), DateTime::local(2026, 3, 3, 12));
    QVERIFY(!rig.snoozes->stored.contains(QStringLiteral("1.3.0"))); // expired, dropped with the save
    // The clock now stands exactly at the end of the snooze, and the banner is back: the end time
    // itself no longer counts as snoozed.
    rig.clock.advance(24h);
    QVERIFY(rig.controller->showBanner());
}

void TestAppUpdates::snoozeFile() {
    QTemporaryDir dir;
    auto folder = std::make_shared<HeldPrefsFolder>(dir.path());
    FileSnoozeStore store(folder);
    // There is no file yet, which reads as an empty map and not as an error.
    QVERIFY(waitResult(store.load()).isEmpty());
    SnoozeMap map;
    // The last argument is finer than a millisecond. The file keeps three decimals, so 250 is lost
    // and the value loaded below is exactly 10:00.
    map.insert(QStringLiteral("1.4.0+53"), DateTime::local(2026, 3, 3, 10, 0, 0, 0, 250));
    waitResult(store.save(map));
    QCOMPARE(folder->contents(QStringLiteral("app_update.json")),
             QByteArray(R"({"snoozed":{"1.4.0+53":"2026-03-03T10:00:00.000"}})"));
    QCOMPARE(waitResult(store.load()).value(QStringLiteral("1.4.0+53")), DateTime::local(2026, 3, 3, 10));
    // Text that is not JSON, a list at the top and a list in place of the map all read as no
    // snoozes, so a damaged file cannot stop the checks.
    for (const QByteArray &odd : {QByteArray("not json"), QByteArray("[]"), QByteArray(R"({"snoozed":[]})")}) {
        folder->put(QStringLiteral("app_update.json"), odd);
        QVERIFY(waitResult(store.load()).isEmpty());
    }
    // Entries are judged one by one: "soon" is no date and 5 no string, so both are dropped and
    // "a" survives.
    const SnoozeMap read = FileSnoozeStore::fromJson(
        parseJson(QByteArrayLiteral(R"({"snoozed":{"a":"2026-01-01T00:00:00.000","b":"soon","c":5}})")));
    QCOMPARE(read.keys(), QStringList{QStringLiteral("a")});
}

void TestAppUpdates::resumeAndSchedule() {
    UpdateRig rig;
    rig.controller->onResume(); // before any check: checks
    QTRY_COMPARE(rig.source->calls, 1);
    rig.clock.advance(11h);
    rig.controller->onResume();
    // Nothing can be waited for when the point is that no check starts, so the event loop gets a
    // short time in which a wrong one would show up.
    QTest::qWait(20);
    QCOMPARE(rig.source->calls, 1);
    // Now 13 hours have passed since the check, and coming back to the app is enough to start a
    // new one. After 11 hours it was not.
    rig.clock.advance(2h);
    rig.controller->onResume();
    QTRY_COMPARE(rig.source->calls, 2);

    UpdateRig scheduled;
    scheduled.controller->start();
    QTRY_COMPARE(scheduled.source->calls, 1);
    // The started controller checks again after 12 hours by itself, without a resume.
    scheduled.clock.advance(12h);
    QTRY_COMPARE(scheduled.source->calls, 2);
    // After dispose the schedule must be dead: advancing the clock by two more periods asks the
    // source nothing.
    scheduled.controller->dispose();
    scheduled.clock.advance(24h);
    QTest::qWait(20);
    QCOMPARE(scheduled.source->calls, 2);
}

void TestAppUpdates::checksShareOneRun() {
    UpdateRig rig;
    // The gate holds the first check open, so the second call falls into a run that is still going
    // on.
    rig.source->gate = SharedCompletion<void>();
    rig.source->answer = info(QStringLiteral("2.0.0"));
    auto first = rig.controller->check();
    auto second = rig.controller->check();
    QTRY_COMPARE(rig.source->calls, 1);
    rig.source->gate->complete();
    // Both callers are answered by the one run; the count below stays at 1.
    waitResult(first);
    waitResult(second);
    QCOMPARE(rig.source->calls, 1);
    QVERIFY(rig.controller->updateInfo());

    // Without a known installed version nothing is asked; it is read again next time.
    UpdateRig unknown;
    // Without an installed version there is nothing to compare with, so the source is not asked.
    // The missing value must not be remembered, or the second check would find nothing either.
    unknown.installed.reset();
    unknown.check();
    QCOMPARE(unknown.source->calls, 0);
    unknown.installed = v(QStringLiteral("1.0.0"));
    unknown.check();
    QCOMPARE(unknown.source->calls, 1);
}

void TestAppUpdates::updateRoads() {
    UpdateRig noLink;
    // The empty third argument leaves the link unset, and with no host updater the user can only
    // be told whom to ask.
    noLink.source->answer = info(QStringLiteral("2.0.0"), {}, {});
    noLink.check();
    waitResult(noLink.controller->update());
    QCOMPARE(noLink.controller->message(), std::optional<QString>(QStringLiteral("Ask your administrator for the update.")));
    QVERIFY(noLink.opened.isEmpty());

    UpdateRig blocked;
    // The link is tried first, as opened shows. When opening fails, the message names only the
    // host of the link and not the full address.
    blocked.opens = false;
    blocked.source->answer = info(QStringLiteral("2.0.0"));
    blocked.check();
    waitResult(blocked.controller->update());
    QCOMPARE(blocked.opened, QList<QUrl>{QUrl(QStringLiteral("https://dl.example/z.dmg"))});
    QCOMPARE(blocked.controller->message(),
             std::optional<QString>(QStringLiteral("Couldn't open the link. Open it from dl.example.")));

    // A host updater that takes the update over: no link is opened.
    zengine::BinaryMessenger app, host;
    // The two messengers must be joined before the first call, since a message sent on one side
    // arrives on the other.
    zengine::BinaryMessenger::pair(&app, &host);
    MethodChannel hostSide(&host, QString::fromLatin1(MacUpdater::kChannel));
    int checks = 0;
    hostSide.setMethodCallHandler([&](const MethodCall &call) -> MethodResult {
        // The controller asks for the status first. Other methods land in the counter, so checks
        // counts the requests to run the update.
        if (call.method == u"status")
            return MethodResult::success(Value(ValueMap{{Value("available"), Value(true)}}));
        ++checks;
        return MethodResult::success(Value(true));
    });
    MacUpdater updater(&app);
    // The rig is declared after the updater and the messengers and so is destroyed before them.
    UpdateRig hosted(&updater);
    hosted.source->answer = info(QStringLiteral("2.0.0"));
    hosted.check();
    QVERIFY(hosted.controller->hostUpdaterAvailable());
    waitResult(hosted.controller->update());
    QCOMPARE(checks, 1);
    // This answer does have a link, the default of info, so an empty list shows that the host
    // updater goes before it.
    QVERIFY(hosted.opened.isEmpty());
    QVERIFY(!hosted.controller->message());
}

void TestAppUpdates::sourcesForThisBuild() {
    // This desktop has no release channel on the server: no checker is built.
    QVERIFY(!appUpdatePlatformName());
    QVERIFY(!AppUpdateController::forCurrentPlatform(QStringLiteral("https://z.example"), {}));
    const auto macos = std::optional<QString>(QStringLiteral("macos"));
    // A blank server address yields no sources, even with a known platform.
    QVERIFY(selectAppUpdateSources(QStringLiteral("  "), ZidurezDistribution::direct, macos).isEmpty());
    QCOMPARE(selectAppUpdateSources(QStringLiteral("https://z.example"), ZidurezDistribution::direct, macos).size(), qsizetype(1));
    const auto store = selectAppUpdateSources(QStringLiteral("https://z.example"), ZidurezDistribution::store, macos);
    // The store build asks the store lookup first and has the server as its second source.
    QCOMPARE(store.size(), qsizetype(2));
    QVERIFY(dynamic_cast<AppStoreLookupSource *>(store.first().get()));
    // Spaces and upper case do not matter, and an empty name falls back to direct.
    QCOMPARE(resolveDistribution(QStringLiteral(" Store ")), ZidurezDistribution::store);
    QCOMPARE(resolveDistribution(QStringLiteral("direct")), ZidurezDistribution::direct);
    QCOMPARE(resolveDistribution(QString()), ZidurezDistribution::direct);
    zengine::BinaryMessenger messenger;
    QVERIFY(macUpdaterForCurrentPlatform(&messenger)); // this build is distributed directly
}

void TestAppUpdates::serverSourceOverHttp() {
    FakeHttpServer server;
    QVERIFY(server.listen());
    // The base address comes with spare slashes and a query of its own. The request below shows
    // both gone, with just one slash before "api".
    ServerVersionSource source(server.url(QStringLiteral("/base//")).toString() + QStringLiteral("?x=1"),
                               QStringLiteral("macos"), QStringLiteral("direct"));
    server.enqueue(FakeResponse::json(200, R"({"latest":"1.5.0+60","minimumSupported":"1.2","releaseNotes":"  Faster. ",
        "downloadUrl":"http://dl.example/z","storeUrl":" https://store.example/z ","publishedAt":"2026-03-01T09:00:00Z"})"));
    const auto found = waitResult(source.fetch(v(QStringLiteral("1.4.0"))));
    QCOMPARE(server.requests().last().target, QByteArray("/base/api/app/version?platform=macos&channel=direct"));
    QCOMPARE(server.requests().last().header("accept"), QByteArray("application/json"));
    QVERIFY(found);
    QCOMPARE(found->latest.toString(), QStringLiteral("1.5.0+60"));
    QCOMPARE(found->minimumSupported->toString(), QStringLiteral("1.2.0"));
    QCOMPARE(found->releaseNotes, QStringLiteral("Faster."));
    // The download address is plain http and is passed over, so the store address is used, with
    // its spaces trimmed.
    QCOMPARE(found->link, std::optional<QUrl>(QUrl(QStringLiteral("https://store.example/z")))); // http is no link
    QCOMPARE(found->publishedAt, std::optional<DateTime>(DateTime::utc(2026, 3, 1, 9)));
    // Four answers that arrive but cannot be used: an error status, no JSON, a version that does
    // not parse and a list instead of an object. They give an empty result and do not throw.
    for (const FakeResponse &answer : {FakeResponse::json(404, R"({"latest":"9.0.0"})"),
                                       FakeResponse::text(200, "not json"),
                                       FakeResponse::json(200, R"({"latest":"soon"})"),
                                       FakeResponse::json(200, R"(["1.0.0"])")}) {
        server.enqueue(answer);
        QVERIFY(!waitResult(source.fetch(v(QStringLiteral("1.4.0")))));
    }
    server.enqueue(FakeResponse::dropConnection());
    // The default answer drops the connection as well, so a repeated request would fail in the
    // same way as the first.
    server.setDefaultHandler([](const RecordedRequest &) { return FakeResponse::dropConnection(); });
    auto dropped = source.fetch(v(QStringLiteral("1.4.0")));
    // A lost connection throws, unlike an unusable answer. The caller can thus tell an unreachable
    // server from one with nothing to offer.
    QVERIFY_THROWS_EXCEPTION(std::exception, waitResult(dropped));
}

void TestAppUpdates::storeLookupPicksItsEntry() {
    QList<QUrl> asked;
    Json lookup;
    // Answers by path, so one function serves both sources. The response is passed to the inner
    // coroutine as a parameter: it then lives in that frame, while lookup is read at the time of
    // the call and can be changed between steps.
    JsonGet get = [&](QUrl url) -> QCoro::Task<JsonResponse> {
        asked.append(url);
        const bool isServer = url.path().endsWith(QLatin1String("/api/app/version"));
        return [](JsonResponse r) -> QCoro::Task<JsonResponse> { co_return r; }(
            isServer ? JsonResponse{200, parseJson(QByteArrayLiteral(R"({"latest":"1.0.0","minimumSupported":"1.1.0"})"))}
                     : JsonResponse{200, lookup});
    };
    auto server = std::make_shared<ServerVersionSource>(QStringLiteral("https://z.example"), QStringLiteral("macos"),
                                                        QStringLiteral("store"), get);
    AppStoreLookupSource source(server, get);
    // The entry of another app comes first and has the higher version. Picking by bundle id must
    // give 2.1.0 and not 9.0.0.
    lookup = parseJson(QByteArrayLiteral(R"({"results":[{"bundleId":"other","version":"9.0.0","trackViewUrl":"https://s/x"},
        {"bundleId":"zid.urazavuvuz.ezoduvi","version":"2.1.0","trackViewUrl":"https://s/z","releaseNotes":" n "}]})"));
    auto found = waitResult(source.fetch(v(QStringLiteral("1.0.0"))));
    QCOMPARE(asked.first().query(), QStringLiteral("bundleId=zid.urazavuvuz.ezoduvi&country=co&entity=macSoftware"));
    QCOMPARE(found->latest.toString(), QStringLiteral("2.1.0"));
    // The result is put together from two answers: latest and notes from the store, the minimum
    // from the server. The server's own latest, 1.0.0, is not used.
    QCOMPARE(found->minimumSupported->toString(), QStringLiteral("1.1.0"));
    QCOMPARE(found->releaseNotes, QStringLiteral("n"));
    lookup = parseJson(QByteArrayLiteral(R"({"results":[{"bundleId":"a","version":"3.0.0","trackViewUrl":"https://s/a"},
        {"bundleId":"b","version":"4.0.0","trackViewUrl":"https://s/b"}]})"));
    // If no entry carries the app's id the first one is taken, not the one with the highest
    // version.
    QCOMPARE(waitResult(source.fetch(v(QStringLiteral("1.0.0"))))->latest.toString(), QStringLiteral("3.0.0"));
    // An entry whose link is not https is unusable. The whole lookup is then empty, although the
    // server still answers.
    lookup = parseJson(QByteArrayLiteral(R"({"results":[{"version":"3.0.0","trackViewUrl":"http://s/a"}]})"));
    QVERIFY(!waitResult(source.fetch(v(QStringLiteral("1.0.0")))));
}

void TestAppUpdates::hostUpdater() {
    // No host updater at all.
    zengine::BinaryMessenger lonely, nobody;
    zengine::BinaryMessenger::pair(&lonely, &nobody);
    MacUpdater absent(&lonely);
    QVERIFY(!waitResult(absent.isAvailable()));
    QVERIFY(!waitResult(absent.checkForUpdates()));

    zengine::BinaryMessenger app, host;
    zengine::BinaryMessenger::pair(&app, &host);
    MethodChannel hostSide(&host, QString::fromLatin1(MacUpdater::kChannel));
    Value status(ValueMap{{Value("available"), Value(true)}, {Value("lastCheck"), Value(std::int64_t(1700000000000))},
                          {Value("version"), Value(QStringLiteral("   "))}, {Value("feedUrl"), Value(QStringLiteral("https://f"))}});
    int statusCalls = 0;
    // The handler reads status by reference, so assigning the variable later changes what the host
    // reports next.
    hostSide.setMethodCallHandler([&](const MethodCall &call) -> MethodResult {
        if (call.method == u"status") {
            ++statusCalls;
            return MethodResult::success(status);
        }
        return MethodResult::success(); // no answer counts as false
    });
    MacUpdater updater(&app);
    const MacUpdaterStatus got = waitResult(updater.status());
    QVERIFY(got.available);
    QVERIFY(!got.version); // blanks are no version
    QCOMPARE(got.feedUrl, std::optional<QString>(QStringLiteral("https://f")));
    QCOMPARE(got.lastCheck, std::optional<DateTime>(DateTime::fromMillisecondsSinceEpoch(1700000000000)));
    QVERIFY(waitResult(updater.isAvailable()));
    // isAvailable is answered from the status fetched before, so the host was asked only once.
    QCOMPARE(statusCalls, 1); // remembered
    QVERIFY(!waitResult(updater.checkForUpdates()));

    // The host's event refreshes the status.
    status = Value(ValueMap{{Value("version"), Value(QStringLiteral("2.0"))}});
    auto event = hostSide.invokeMethod(QStringLiteral("event"), Value(ValueMap{{Value("result"), Value(QStringLiteral("found"))}}));
    waitResult(event);
    QTRY_COMPARE(statusCalls, 2);
    // The new status replaces the old one as a whole: "available" is not in it, so the earlier
    // true does not live on.
    QTRY_VERIFY(!updater.lastStatus().available); // no "available": unavailable
    QCOMPARE(updater.lastStatus().version, std::optional<QString>(QStringLiteral("2.0")));

    status = Value(ValueMap{{Value("available"), Value(true)}, {Value("message"), Value(std::int64_t(5))}});
    // A missing key is accepted, but a key with the wrong type, a number for the message, is a
    // format error and not a silent gap.
    QVERIFY_THROWS_EXCEPTION(FormatError, waitResult(updater.status()));
}

void TestAppUpdates::buildVersions() {
    // With both build and version blank there is nothing to show, so no value is made.
    QVERIFY(!BuildVersion::from(QStringLiteral(" "), QString()));
    // The build comes first and the version second. The "-dev" ending is cut from the version and
    // kept as the development flag.
    QCOMPARE(BuildVersion::from(QStringLiteral("51"), QStringLiteral("1.0.0-dev")),
             (std::optional<BuildVersion>(BuildVersion{QStringLiteral("1.0.0"), QStringLiteral("51"), true})));
    // The flag can also come from the app id in the third argument, here one that ends in ".dev",
    // with a plain version.
    QCOMPARE(BuildVersion::from(QStringLiteral("3"), QStringLiteral("2.0.0"), QStringLiteral("zid.app.dev"))->development, true);
    QCOMPARE(BuildVersion::from(QStringLiteral("3"), QStringLiteral("2.0.0"))->debugText(), QStringLiteral("BuildVersion(2.0.0+3)"));
    QVERIFY(!BuildVersion::current().version.isEmpty());
    QVERIFY(waitResult(installedAppVersion())); // the build's own version parses
}

QTEST_GUILESS_MAIN(TestAppUpdates)
#include "tst_app_updates.moc"
