/*
 * Exercises the group document tags cache and the editor quarantine store over an in-memory slot
 * store, with no disk or server. The store pauses for a millisecond in each read and write, so
 * operations really suspend and can overlap on the event loop. Tests seed or inspect slots
 * directly in the store's hash, drive the code under test through storesAwait, and turn expected
 * errors into text to compare. Objects built over the same store also get their serials or chains
 * from one shared table, and several tests check that this sharing keeps them in step.
 */
#include "app/core/errors.h"
#include "app/data/editor_quarantine.h"
#include "app/data/group_document_tags_cache.h"

#include "support/task_result.h"

#include <QtTest>
#include <qcoro/qcorotimer.h>

using namespace zidurez;

namespace {

// A slot store in memory that records writes; an optional failure for the next read.
class MemoryStore : public WorkspaceStore {
public:
    // The entry and the counter change only after the pause, so a write still in flight is not yet
    // visible to a read or to `writes`.
    QCoro::Task<void> writeAtomic(WorkspaceScope scope, QString slot, Json object) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        stored[key(scope, slot)] = object;
        ++writes;
    }
    QCoro::Task<std::optional<Json>> read(WorkspaceScope scope, QString slot) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        // The flag is cleared before the throw, so exactly one read fails and the next one works
        // again.
        if (failNextRead) {
            failNextRead = false;
            throw FormatError(QStringLiteral("broken slot"));
        }
        auto it = stored.find(key(scope, slot));
        if (it == stored.end())
            co_return std::nullopt;
        // A copy: QCoro moves from an lvalue handed to co_return, which would empty the entry.
        co_return std::optional<Json>(*it);
    }
    QCoro::Task<void> purge(WorkspaceScope) override { co_return; }

    // Joins origin, account and slot name, so two accounts on one server keep separate entries in
    // the same store.
    static QString key(const WorkspaceScope &scope, const QString &slot) {
        return scope.originText() + QLatin1Char('|') + scope.userId + QLatin1Char('|') + slot;
    }
    // Public so that tests can plant a damaged or foreign slot, or look at the stored result,
    // without going through the code under test.
    QHash<QString, Json> stored;
    int writes = 0;
    bool failNextRead = false;
};

// Runs a task to its end on the event loop; Argon2 is slow under the sanitizers, hence the long limit.
template <typename T>
T storesAwait(QCoro::Task<T> task) {
    // The limit is in milliseconds: 600000 is ten minutes.
    return test::waitResult(std::move(task), 600000);
}

QString clientsStoresFailureOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const ZidurezError &e) {
        return e.message();
    }
    return QStringLiteral("<none>");
}

const WorkspaceScope kClientsStoresScope{QUrl(QStringLiteral("https://zid.example:8443/app")), QStringLiteral("u1")};

} // namespace

// Qt Test runs these slots in the order declared and calls a slot ending in _data first, to fill
// the rows of the test it is named after. Every test makes its own store, so none depends on what
// another left.
class TestClientsStores : public QObject {
    Q_OBJECT

private slots:
    void cacheFreshSlotAndSave();
    void cacheIgnoresForeignSlots_data();
    void cacheIgnoresForeignSlots();
    void cacheInvalidations();
    void cacheSharingPerStore();
    void cacheQueueSurvivesFailures();
    void quarantineVersions();
    void quarantineGuard();
    void quarantineMalformed_data();
    void quarantineMalformed();
    void quarantineConcurrentSaves();
};

void TestClientsStores::cacheFreshSlotAndSave() {
    auto store = std::make_shared<MemoryStore>();
    GroupDocumentTagsCacheSerials serials;
    GroupDocumentTagsCache cache(store, kClientsStoresScope, serials.forStore(store));
    const QString seen = storesAwait(cache.transact([](std::shared_ptr<Json> slot) -> QCoro::Task<QString> {
        co_return QString::fromStdString(slot->dump());
    }));
    const QString fresh = QString::fromUtf8(R"({"version":1,"actor":"u1","origin":"https://zid.example:8443","epoch":0,"entries":{}})");
    QCOMPARE(seen, fresh);
    // Handing out a fresh slot for an empty store must not write it.
    QCOMPARE(store->writes, 0);

    // The lambda works on its own copy of the cache, and a save through that copy must still reach
    // the same store. Changing *slot alters just the object in memory; the co_await on save is
    // what makes it last.
    storesAwait(cache.transact([cache](std::shared_ptr<Json> slot) -> QCoro::Task<int> {
        (*slot)["epoch"] = 4;
        (*slot)["entries"]["g1"] = Json{{"tags", Json::array()}};
        co_await cache.save(*slot);
        co_return 0;
    }));
    // One write, from the explicit save: transact adds none when its body ends.
    QCOMPARE(store->writes, 1);
    const qint64 epoch = storesAwait(cache.transact([](std::shared_ptr<Json> slot) -> QCoro::Task<qint64> {
        co_return (*slot)["epoch"].get<qint64>();
    }));
    QCOMPARE(epoch, qint64(4));
}

// The first three rows differ from an acceptable slot in one field each: actor, origin or version.
// Their epoch 3 and entry "g" would show up in the result if the slot were wrongly accepted.
void TestClientsStores::cacheIgnoresForeignSlots_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("other account") << R"({"version":1,"actor":"u2","origin":"https://zid.example:8443","epoch":3,"entries":{"g":1}})";
    QTest::newRow("other server") << R"({"version":1,"actor":"u1","origin":"https://other.example","epoch":3,"entries":{"g":1}})";
    QTest::newRow("version 2") << R"({"version":2,"actor":"u1","origin":"https://zid.example:8443","epoch":3,"entries":{"g":1}})";
    QTest::newRow("not an object") << R"([1])";
}

void TestClientsStores::cacheIgnoresForeignSlots() {
    QFETCH(QString, stored);
    auto store = std::make_shared<MemoryStore>();
    store->stored[MemoryStore::key(kClientsStoresScope, GroupDocumentTagsCache::kSlot)] = parseJson(stored);
    GroupDocumentTagsCacheSerials serials;
    GroupDocumentTagsCache cache(store, kClientsStoresScope, serials.forStore(store));
    const Json given = storesAwait(cache.transact([](std::shared_ptr<Json> slot) -> QCoro::Task<Json> { co_return Json(*slot); }));
    // Comparing dumped text makes a failure print both slots, and the order of the keys counts
    // too.
    QCOMPARE(QString::fromStdString(given.dump()),
             QString::fromStdString(GroupDocumentTagsCache::freshSlot(kClientsStoresScope).dump()));
}

void TestClientsStores::cacheInvalidations() {
    auto store = std::make_shared<MemoryStore>();
    GroupDocumentTagsCacheSerials serials;
    GroupDocumentTagsCache cache(store, kClientsStoresScope, serials.forStore(store));
    // These integers serve as listener identities: their addresses matter, their values are not
    // read.
    int ownerA = 0, ownerB = 0, ownerC = 0;
    QStringList heard;
    cache.listen(&ownerA, [&](std::optional<QString> g) { heard << "A:" + g.value_or("*"); });
    cache.listen(&ownerB, [&](std::optional<QString> g) { heard << "B:" + g.value_or("*"); });
    cache.listen(&ownerC, [&](std::optional<QString> g) { heard << "C:" + g.value_or("*"); });
    QVERIFY(cache.unlisten(&ownerC));
    QVERIFY(!cache.unlisten(&ownerC));

    // The owner passed in is the one not told. ownerA's call reaches B and ownerB's call reaches
    // A, which gives "B:A" and then "A:A"; C has already left.
    const qint64 first = cache.invalidateGeneration(QStringLiteral("A"), &ownerA);
    const qint64 second = cache.invalidateGeneration(QStringLiteral("A"), &ownerB);
    QCOMPARE(heard, QStringList({"B:A", "A:A"}));
    QCOMPARE(cache.generation(), qint64(2));
    QVERIFY(second > first);
    QVERIFY(cache.blocked("A"));
    QVERIFY(!cache.blocked("B"));
    // Two invalidations of group A are open. Finishing the first leaves the group blocked, because
    // the second is still pending; reopening here would let data from before the second change
    // back in.
    cache.completeInvalidation(QStringLiteral("A"), first);
    QVERIFY(cache.blocked("A"));
    cache.completeInvalidation(QStringLiteral("A"), second);
    QVERIFY(!cache.blocked("A"));

    // No group means all of them, which the listeners above record as "*". Finishing the separate
    // invalidation of B must not lift this wider block, so "anything" stays blocked until `all`
    // itself is completed.
    const qint64 all = cache.invalidateGeneration(std::nullopt, &ownerA);
    QCOMPARE(heard.last(), QStringLiteral("B:*"));
    const qint64 b = cache.invalidateGeneration(QStringLiteral("B"), nullptr);
    cache.completeInvalidation(QStringLiteral("B"), b);
    QVERIFY(cache.blocked("anything"));
    cache.completeInvalidation(std::nullopt, all);
    QVERIFY(!cache.blocked("anything"));

    // Another scope of the same store has its own generation.
    GroupDocumentTagsCache other(store, {kClientsStoresScope.origin, QStringLiteral("u2")}, serials.forStore(store));
    QCOMPARE(other.generation(), qint64(0));
}

// `one` and `two` are separate objects over one store: an invalidation made through either has to
// block, notify and later unblock the other. `foreign` uses another store and must notice nothing.
void TestClientsStores::cacheSharingPerStore() {
    auto store = std::make_shared<MemoryStore>();
    auto otherStore = std::make_shared<MemoryStore>();
    GroupDocumentTagsCacheSerials serials;
    GroupDocumentTagsCache one(store, kClientsStoresScope, serials.forStore(store));
    GroupDocumentTagsCache two(store, kClientsStoresScope, serials.forStore(store));
    GroupDocumentTagsCache foreign(otherStore, kClientsStoresScope, serials.forStore(otherStore));
    int owner = 0;
    int calls = 0;
    two.listen(&owner, [&](std::optional<QString>) { ++calls; });
    // With a null owner no listener is left out, so the one registered on `two` hears the call
    // made on `one`.
    const qint64 serial = one.invalidateGeneration(QStringLiteral("g"), nullptr);
    QCOMPARE(two.generation(), qint64(1));
    QVERIFY(two.blocked("g"));
    QCOMPARE(calls, 1);
    QCOMPARE(foreign.generation(), qint64(0));
    QVERIFY(!foreign.blocked("g"));
    two.completeInvalidation(QStringLiteral("g"), serial);
    QVERIFY(!one.blocked("g"));

    // The table does not keep a store alive.
    std::weak_ptr<MemoryStore> weak = otherStore;
    // Reassigning `foreign` drops its hold on otherStore, and the reset below drops the test's
    // own. After both, the serials table is the one place left that could keep the store alive.
    foreign = GroupDocumentTagsCache(store, kClientsStoresScope, serials.forStore(store));
    otherStore.reset();
    QVERIFY(weak.expired());
}

void TestClientsStores::cacheQueueSurvivesFailures() {
    auto store = std::make_shared<MemoryStore>();
    GroupDocumentTagsCacheSerials serials;
    GroupDocumentTagsCache cache(store, kClientsStoresScope, serials.forStore(store));
    QStringList order;
    auto failing = cache.transact([&order](std::shared_ptr<Json>) -> QCoro::Task<int> {
        order << "fail";
        throw StateError(QStringLiteral("boom"));
        // Never reached, but a co_return is what makes the lambda a coroutine: the throw then ends
        // up in the task and is raised when that task is awaited.
        co_return 0;
    });
    store->failNextRead = false;
    // Queued before the failing transaction is awaited, so it shows that a failure neither blocks
    // the queue nor changes its order.
    auto next = cache.transact([&order](std::shared_ptr<Json>) -> QCoro::Task<int> {
        order << "next";
        co_return 7;
    });
    QCOMPARE(clientsStoresFailureOf([&] { storesAwait(std::move(failing)); }), QStringLiteral("boom"));
    QCOMPARE(storesAwait(std::move(next)), 7);
    QCOMPARE(order, QStringList({"fail", "next"}));

    // Here the failure comes from the store before the body can run. The caller gets the store's
    // message, and the transaction after it reads normally.
    store->failNextRead = true;
    auto brokenRead = cache.transact([](std::shared_ptr<Json>) -> QCoro::Task<int> { co_return 1; });
    QCOMPARE(clientsStoresFailureOf([&] { storesAwait(std::move(brokenRead)); }), QStringLiteral("broken slot"));
    QCOMPARE(storesAwait(cache.transact([](std::shared_ptr<Json>) -> QCoro::Task<int> { co_return 2; })), 2);
}

namespace {
// Sets up quarantine stores whose session and access checks the test can change while a call runs.
// The lambdas in make() capture `this`, so the fixture must outlive the stores it makes and stay
// where it is.
struct QuarantineFixture {
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    EditorQuarantineChains chains;
    bool current = true;
    // When set, the session stops being current at this check (0 is the first).
    std::optional<int> endsAtCheck;
    // Counts only while endsAtCheck is set, because the test before it short-circuits. With
    // endsAtCheck = 3, checks 0, 1 and 2 pass, and number 3 and those after it fail. Clearing
    // endsAtCheck does not set this back to 0, so a second use in one test has to do that itself.
    int checks = 0;
    QSet<QString> accessible{QStringLiteral("task:t1"), QStringLiteral("document:d1")};

    // Each call gives a new object over the same store and chains, like two editors open in one
    // session.
    EditorQuarantineStore make() {
        return EditorQuarantineStore(
            store, kClientsStoresScope, [this] { return current && (!endsAtCheck || checks++ < *endsAtCheck); },
            [this](const QString &type, const QString &id) { return accessible.contains(type + ':' + id); },
            chains.forStore(store));
    }
    // Creates a null entry when the slot is absent. Use the reference at once, since a later
    // insertion into the hash may invalidate it.
    Json &slot() { return store->stored[MemoryStore::key(kClientsStoresScope, EditorQuarantineStore::kSlot)]; }
};
} // namespace

void TestClientsStores::quarantineVersions() {
    QuarantineFixture f;
    EditorQuarantineStore q = f.make();
    QVERIFY(!storesAwait(q.read("task", "t1")));
    QCOMPARE(storesAwait(q.save("task", "t1", "<p>a</p>")), qint64(1));
    QCOMPARE(storesAwait(q.save("task", "t1", "<p>b</p>")), qint64(2));
    const auto held = storesAwait(q.read("task", "t1"));
    QVERIFY(held);
    QCOMPARE(held->html, QStringLiteral("<p>b</p>"));
    QCOMPARE(held->version, qint64(2));

    const int writes = f.store->writes;
    // Version 1 is stale, as the held draft is at 2. The discard must report false and write
    // nothing, or an old editor could delete newer text.
    QVERIFY(!storesAwait(q.discard("task", "t1", 1)));
    QCOMPARE(f.store->writes, writes);
    // Discarding through a second object works because the version is kept in the slot and not in
    // the object that saved it.
    QVERIFY(storesAwait(f.make().discard("task", "t1", 2)));
    QVERIFY(!storesAwait(q.read("task", "t1")));
    // The count goes on at 3 instead of starting again at 1: "versions" outlives the discarded
    // record, so a late discard of version 1 or 2 cannot match the new draft.
    QCOMPARE(storesAwait(q.save("task", "t1", "<p>c</p>")), qint64(3));
    QCOMPARE(QString::fromStdString(f.slot().dump()),
             QStringLiteral(R"({"version":1,"records":{"task:t1":{"html":"<p>c</p>","version":3}},"versions":{"task:t1":3}})"));
}

void TestClientsStores::quarantineGuard() {
    QuarantineFixture f;
    EditorQuarantineStore q = f.make();
    const QString refused = QStringLiteral("Acceso a borrador no disponible");
    // None of "group:t1", "task:" and "document:d2" is in the accessible set, so all three calls
    // are refused, and the store must see no write.
    QCOMPARE(clientsStoresFailureOf([&] { storesAwait(q.save("group", "t1", "x")); }), refused);
    QCOMPARE(clientsStoresFailureOf([&] { storesAwait(q.save("task", "", "x")); }), refused);
    QCOMPARE(clientsStoresFailureOf([&] { storesAwait(q.read("document", "d2")); }), refused);
    QCOMPARE(f.store->writes, 0);

    // A sign-out while the write runs (the checks are: before and after the read, before and
    // after the write): the slot is written, the caller still gets the refusal.
    f.endsAtCheck = 3;
    QCOMPARE(clientsStoresFailureOf([&] { storesAwait(q.save("document", "d1", "x")); }), refused);
    QCOMPARE(f.store->writes, 1);
    // The session counts as current again, so the read can show that the refused save did leave
    // version 1 in the slot.
    f.endsAtCheck.reset();
    const auto kept = storesAwait(q.read("document", "d1"));
    QVERIFY(kept);
    QCOMPARE(kept->version, qint64(1));
}

void TestClientsStores::quarantineMalformed_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("readError");
    QTest::addColumn<QString>("saveError");
    QTest::newRow("version 2") << R"({"version":2,"records":{},"versions":{}})" << "Cuarentena inválida" << "Cuarentena inválida";
    QTest::newRow("records list") << R"({"version":1,"records":[],"versions":{}})" << "Cuarentena inválida" << "Cuarentena inválida";
    QTest::newRow("version entry -1") << R"({"version":1,"records":{},"versions":{"task:t1":-1}})" << "<none>" << "Versión inválida";
    QTest::newRow("version entry text") << R"({"version":1,"records":{},"versions":{"task:t1":"2"}})" << "<none>" << "Versión inválida";
    // The record says 2 and the counter 3. A read demands that they agree.
    QTest::newRow("record mismatch") << R"({"version":1,"records":{"task:t1":{"html":"x","version":2}},"versions":{"task:t1":3}})"
                                     << "Cuarentena inválida" << "<none>";
    // Both numbers agree, yet the read is refused: record versions start at 1, while a counter of
    // 0 is still a valid base for a save.
    QTest::newRow("record version 0") << R"({"version":1,"records":{"task:t1":{"html":"x","version":0}},"versions":{"task:t1":0}})"
                                      << "Cuarentena inválida" << "<none>";
    QTest::newRow("html not text") << R"({"version":1,"records":{"task:t1":{"html":1,"version":1}},"versions":{"task:t1":1}})"
                                   << "Cuarentena inválida" << "<none>";
}

void TestClientsStores::quarantineMalformed() {
    QFETCH(QString, stored);
    QFETCH(QString, readError);
    QFETCH(QString, saveError);
    QuarantineFixture f;
    // Planted before any call runs, so the read is the first to meet the damaged text.
    f.slot() = parseJson(stored);
    EditorQuarantineStore q = f.make();
    QCOMPARE(clientsStoresFailureOf([&] { storesAwait(q.read("task", "t1")); }), readError);
    // Runs after the read on the same slot, so a read that failed must not have repaired or
    // cleared it.
    QCOMPARE(clientsStoresFailureOf([&] { storesAwait(q.save("task", "t1", "y")); }), saveError);
}

void TestClientsStores::quarantineConcurrentSaves() {
    QuarantineFixture f;
    // Both saves start before either is awaited, from two objects that share one chain. Without it
    // both could read the empty slot during the store's pause, both return 1, and one text would
    // be lost. In turn they give 1 and 2, and "b" stays.
    auto a = f.make().save("task", "t1", "a");
    auto b = f.make().save("task", "t1", "b");
    QCOMPARE(storesAwait(std::move(a)), qint64(1));
    QCOMPARE(storesAwait(std::move(b)), qint64(2));
    QCOMPARE(storesAwait(f.make().read("task", "t1"))->html, QStringLiteral("b"));
}

// The store's timers need an event loop but no GUI, which is what this main provides.
QTEST_GUILESS_MAIN(TestClientsStores)
#include "tst_clients_stores.moc"
