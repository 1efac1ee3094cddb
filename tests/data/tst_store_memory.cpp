/*
 * Checks the in-memory focus store and one rule for accepting a server reply. The first test
 * drives the store alone through write, read and purge. The second hands one store to two queues
 * in turn, so what the later queue restores can only have come from the journal the earlier one
 * wrote. The third scripts a reply, flushes and looks at what is still queued. A queue is restored
 * before it takes an edit, and a reply is scripted before the flush that meets it.
 */
#include "store_queue_support.h"

#include "app/core/fake_clock.h"
#include "app/data/memory_focus_store.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

WorkspaceScope storeMemoryScopeOf(const char *origin, const char *account) {
    return {QUrl(QString::fromLatin1(origin)), QString::fromLatin1(account)};
}

} // namespace

class TestStoreMemory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void demoStoreKeysByScopeOnly() {
        MemoryFocusStore store;
        const WorkspaceScope a = storeMemoryScopeOf("https://demo.example", "u1");
        // The port belongs to the origin, so the same account on 8443 is a different scope and
        // must not see what was written for the first one.
        const WorkspaceScope b = storeMemoryScopeOf("https://demo.example:8443", "u1");
        QCOMPARE(MemoryFocusStore::keyOf(a), QStringLiteral("https://demo.example:u1:journal"));
        waitResult(store.writeAtomic(a, QStringLiteral("journal"), Json{{"v", 1}}));
        // The slot name does not enter the key: another slot reads and replaces the same entry.
        QCOMPARE(jsonQText(*waitResult(store.read(a, QStringLiteral("snapshot")))), QStringLiteral("{\"v\":1}"));
        // Reading does not consume the entry.
        QCOMPARE(jsonQText(*waitResult(store.read(a, QStringLiteral("journal")))), QStringLiteral("{\"v\":1}"));
        waitResult(store.writeAtomic(a, QStringLiteral("other"), Json{{"v", 2}}));
        QCOMPARE(jsonQText(*waitResult(store.read(a, QStringLiteral("journal")))), QStringLiteral("{\"v\":2}"));
        QVERIFY(!waitResult(store.read(b, QStringLiteral("journal"))));
        QVERIFY(!waitResult(store.read(storeMemoryScopeOf("https://demo.example", "u2"), QStringLiteral("journal"))));
        // Purging goes by scope as well: the entry was last written through the slot "other", yet
        // it is gone when read through "journal".
        waitResult(store.purge(a));
        QVERIFY(!waitResult(store.read(a, QStringLiteral("journal"))));
    }

    void syntheticQueueKeepsItsJournalInMemory() {
        auto store = std::make_shared<MemoryFocusStore>();
        auto client = std::make_shared<ScriptedClient>();
        FakeClock clock;
        DurableQueue::Options options;
        options.synthetic = true;
        options.clock = &clock;
        const WorkspaceScope scope = storeMemoryScopeOf("https://demo.example", "u1");
        auto first = std::make_shared<DurableQueue>(client, [] { return true; }, scope, store, options);
        waitResult(first->restore());
        QVERIFY(first->isSynthetic());
        const QString id = waitResult(first->enqueueTask("t1", Json{{"title", "B"}}, Json{{"title", "A"}}));
        // The enqueue was awaited, so the journal already holds the edit when this queue is built
        // on the same store object.
        auto second = std::make_shared<DurableQueue>(client, [] { return true; }, scope, store, options);
        waitResult(second->restore());
        QCOMPARE(second->operations().size(), size_t(1));
        QCOMPARE(second->operations().front().id(), id);
    }

    // A base that names the owner as null must not pass the owner test the way a base without an
    // owner does: the server's row belongs to someone, so the reply proves nothing.
    void explicitNullOwnerDoesNotConfirm() {
        auto store = std::make_shared<MemoryStore>();
        auto client = std::make_shared<ScriptedClient>();
        FakeClock clock;
        DurableQueue::Options options;
        options.clock = &clock;
        std::vector<QString> acked;
        options.onAcknowledged = [&acked](const PendingOperation &op, const Json &) { acked.push_back(op.id()); };
        auto queue = std::make_shared<DurableQueue>(client, [] { return true; }, storeMemoryScopeOf("https://z.example", "u1"),
                                                    store, options);
        waitResult(queue->restore());
        waitResult(queue->enqueueTask("t1", Json{{"title", "B"}}, Json{{"title", "A"}, {"userId", nullptr}}));
        // The id and the title both match the edit, which leaves the owner as the one thing that
        // can stop the confirmation.
        client->answer(QStringLiteral("PUT /api/tasks/t1"), Json{{"id", "t1"}, {"userId", "u9"}, {"title", "B"}});
        waitResult(queue->flush());
        QVERIFY(acked.empty());
        QCOMPARE(queue->operations().size(), size_t(1));
        // The unproven reply counts as a failed attempt, and the edit stays queued instead of
        // being dropped.
        QCOMPARE(queue->operations().front().attempts(), 1);
    }
};

QTEST_GUILESS_MAIN(TestStoreMemory)
#include "tst_store_memory.moc"
