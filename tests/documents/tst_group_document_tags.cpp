// The group document tags state over a real encrypted store in a temporary folder and a scripted tag
// reader: a load writes the entry, a second instance on the same store takes the first one's tags
// away, cached entries are trusted only as far as the documents agree, a write after another writer
// is refused, 401 and 403 from the server, offline with a cached entry, and a failed invalidation
// that a later load repairs.

#include "support/forwarding_store.h"
#include "support/task_result.h"

#include "app/data/encrypted_workspace_store.h"
#include "app/data/group_document_tags_api.h"
#include "app/core/errors.h"
#include "app/data/zidurez_exception.h"
#include "app/models/workspace.h"
#include "app/platform/secure_secret_store.h"
#include "app/state/documents/group_document_tags.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Both the controllers and Rig::scope are built with this origin. The two must stay equal, or
// slot() and writeSlot() would address another record than the one the controllers use.
const QUrl kOrigin(QStringLiteral("https://tags.example.com"));

// Answers what it was told; a hook may run first (another writer, say).
class ScriptedTags : public GroupDocumentTagsApi {
public:
    std::vector<FocusTag> tags;
    // Stays set until a test changes it, so later loads keep failing. It is tested before
    // malformed and wins when both are set.
    std::optional<int> failWith;
    bool malformed = false;
    std::function<QCoro::Task<>()> before;
    int calls = 0;

    // The call is counted first, then the hook runs, then a scripted failure or the tags follow. A
    // refused call therefore still counts, and the hook's effects are in place before the caller
    // sees the outcome.
    QCoro::Task<std::vector<FocusTag>> loadGroupDocumentTags(QString) override {
        ++calls;
        if (before) {
            auto hook = before();
            co_await std::move(hook);
        }
        if (failWith)
            throw ZidurezException(QStringLiteral("refused"), *failWith);
        if (malformed)
            throw FormatError(QStringLiteral("tags: not a list"));
        // Returns a copy, so the script stays intact and the same instance can load again with the
        // same answer.
        std::vector<FocusTag> answer = tags;
        co_return answer;
    }
};

// The real store, with a switch that makes its next writes fail.
class SwitchableStore : public ForwardingWorkspaceStore {
public:
    using ForwardingWorkspaceStore::ForwardingWorkspaceStore;
    // Counts down by one per refused write: with 1, the next write throws and the one after it
    // reaches the real store. Reads are not affected.
    int failWrites = 0;
    QCoro::Task<void> writeAtomic(WorkspaceScope scope, QString slot, Json object) override {
        if (failWrites > 0) {
            --failWrites;
            throw std::runtime_error("disk full");
        }
        auto write = ForwardingWorkspaceStore::writeAtomic(std::move(scope), std::move(slot), std::move(object));
        co_await std::move(write);
    }
};

TaskGroup group(const QString &owner = QStringLiteral("u1")) {
    TaskGroup::Fields f;
    f.id = QStringLiteral("g1");
    f.userId = owner;
    f.title = QStringLiteral("Group");
    return TaskGroup(std::move(f));
}

// The document is always linked to g1, the id that group() uses. An owner other than u1 makes it
// someone else's document inside the user's group.
TaskDocument tagsDocument(const QString &id, QStringList tags, const QString &owner = QStringLiteral("u1")) {
    Json map = {{"id", id.toStdString()}, {"userId", owner.toStdString()}, {"title", id.toStdString()},
                {"linkedGroupIds", {"g1"}}};
    // Starts as an explicit array, so a document without tags gets an empty list and not null.
    Json list = Json::array();
    for (const QString &tag : tags)
        list.push_back(tag.toStdString());
    map["tagIds"] = list;
    return TaskDocument::fromJson(map);
}

Workspace workspace(std::vector<TaskDocument> documents, std::vector<TaskGroup> groups = {group()}) {
    Workspace::Fields f;
    f.groups = std::move(groups);
    f.documents = std::move(documents);
    return Workspace(std::move(f));
}

// The default owner matches the signed-in user. Tags with the same id but different owners are
// different tags, which loadWritesTheEntry relies on.
FocusTag tag(const QString &id, const QString &owner = QStringLiteral("u1")) {
    return FocusTag(id, id.toUpper(), QStringLiteral("#22c55e"), owner);
}

// Keeps the order of the view, so comparisons with this list check the order as well as the
// content.
QStringList tagsIds(const std::vector<FocusTag> &tags) {
    QStringList out;
    for (const FocusTag &t : tags)
        out << t.id();
    return out;
}

// One running controller with its own scripted server and flags. The callbacks capture this and
// the controller holds a pointer to api, so an Instance must stay at its address; Rig::make keeps
// it on the heap for that reason. The controller is declared last and so is destroyed before the
// members it points to.
struct Instance {
    ScriptedTags api;
    bool offline = false;
    int notified = 0;
    bool loggedOut = false;
    std::unique_ptr<GroupDocumentTagsController> tags;

    Instance(std::shared_ptr<WorkspaceStore> store, std::shared_ptr<GroupDocumentTagsCacheSerials> serials) {
        GroupDocumentTagsController::Callbacks callbacks;
        // User and session key never change, not even after logout, so a test can go on loading
        // with the same instance after a 401.
        callbacks.currentUserId = [] { return std::optional<QString>(QStringLiteral("u1")); };
        callbacks.sessionKey = [] { return QStringLiteral("nonce:1"); };
        callbacks.isOffline = [this] { return offline; };
        callbacks.canRead = [](const QString &, const QString &) { return true; };
        callbacks.notify = [this] { ++notified; };
        callbacks.logout = [this]() -> QCoro::Task<> { return signOut(this); };
        tags = std::make_unique<GroupDocumentTagsController>(&api, std::move(store), kOrigin, std::move(serials),
                                                             std::move(callbacks));
    }
    // A static coroutine that takes the pointer as a parameter, which is copied into the coroutine
    // frame. A lambda that was itself the coroutine would read its capture from the lambda object,
    // which may be gone by then.
    static QCoro::Task<> signOut(Instance *self) {
        self->loggedOut = true;
        co_return;
    }
    void load() { waitResult(tags->loadGroup(QStringLiteral("g1"))); }
    const GroupDocumentTagsView &view() { return tags->view(QStringLiteral("g1")); }
};

// The members build on each other in declaration order: folder and secrets, then the real store,
// then the switchable one around it. Instances made by one rig share store and serials, so they
// act as two users of the same local data.
struct Rig {
    QTemporaryDir folder;
    std::shared_ptr<MemorySecureSecretStore> secrets = std::make_shared<MemorySecureSecretStore>();
    std::shared_ptr<EncryptedWorkspaceStore> real = std::make_shared<EncryptedWorkspaceStore>(folder.path(), secrets);
    std::shared_ptr<SwitchableStore> store = std::make_shared<SwitchableStore>(real);
    std::shared_ptr<GroupDocumentTagsCacheSerials> serials = std::make_shared<GroupDocumentTagsCacheSerials>();
    const WorkspaceScope scope{kOrigin, QStringLiteral("u1")};

    // The documents are projected before the instance is handed out, so a first load already has
    // something to compare the server's tags with.
    std::unique_ptr<Instance> make(std::vector<TaskDocument> documents) {
        auto instance = std::make_unique<Instance>(store, serials);
        instance->tags->updateProjection(workspace(std::move(documents)));
        return instance;
    }
    // Reads past the switchable store, and a record that does not exist becomes an empty object.
    // Looking up "entries" in it then gives null, for which contains() is false, so the checks for
    // a missing entry also hold without a record.
    Json slot() { return waitResult(real->read(scope, QStringLiteral("group-doc-tags"))).value_or(Json::object()); }
    // Replaces the whole record and goes past the switch, so it neither fails on failWrites nor
    // uses up its count.
    void writeSlot(Json record) { waitResult(real->writeAtomic(scope, QStringLiteral("group-doc-tags"), std::move(record))); }
};

} // namespace

class TestGroupDocumentTags : public QObject {
    Q_OBJECT
private slots:
    void loadWritesTheEntry();
    void secondInstanceDenies();
    void cacheTrust_data();
    void cacheTrust();
    void epochChangedBetweenReadAndWrite();
    void serverRefusals();
    void otherFailuresShowStale_data();
    void otherFailuresShowStale();
    void failedInvalidationRepairedByLoad();
};

void TestGroupDocumentTags::loadWritesTheEntry() {
    Rig rig;
    auto a = rig.make({tagsDocument(QStringLiteral("d1"), {"t1", "t2"}), tagsDocument(QStringLiteral("d2"), {"t4"}, "u2")});
    // No owner: dropped. t3: no document carries it. t4 of u1: d2 carries t4 but for u2.
    a->api.tags = {tag("t2"), FocusTag(QStringLiteral("t9"), QStringLiteral("X"), QStringLiteral("#000000")), tag("t1"),
                   tag("t3"), tag("t4"), tag("t4", "u2")};
    a->load();
    QCOMPARE(a->view().state, QStringLiteral("current"));
    QCOMPARE(a->view().source, QStringLiteral("server"));
    // Six tags come in and t9, t3 and the t4 of u1 fall out. The rest keep the order of the reply:
    // t2, t1, t4.
    QCOMPARE(tagsIds(a->view().tags), (QStringList{"t2", "t1", "t4"}));
    // The id alone would not show which of the two t4 tags was kept.
    QCOMPARE(QString::fromStdString(a->view().tags[2].userId()->toStdString()), QStringLiteral("u2"));
    const Json entry = rig.slot()["entries"]["g1"];
    QCOMPARE(entry["groupOwner"], Json("u1"));
    QCOMPARE(entry["refs"].size(), size_t(2));
    QCOMPARE(entry["tags"].size(), size_t(3));
    QCOMPARE(QString::fromStdString(entry["dependencyHash"].get<std::string>()).size(), 64);

    // Selection: two tags AND; tags are matched with their owner.
    a->tags->select(QStringLiteral("g1"), tag("t1"), true);
    a->tags->select(QStringLiteral("g1"), tag("t2"), true);
    // d1 carries both selected tags and matches; d2 carries neither of them.
    QVERIFY(a->tags->matchesSelection(QStringLiteral("g1"), tagsDocument(QStringLiteral("d1"), {"t1", "t2"})));
    QVERIFY(!a->tags->matchesSelection(QStringLiteral("g1"), tagsDocument(QStringLiteral("d2"), {"t4"}, "u2")));
    // A tag no document carries any more leaves the view and the selection at the next projection.
    a->tags->updateProjection(workspace({tagsDocument(QStringLiteral("d1"), {"t1"}), tagsDocument(QStringLiteral("d2"), {"t4"}, "u2")}));
    QVERIFY(!tagsIds(a->view().tags).contains(QStringLiteral("t2")));
    QVERIFY(!a->tags->selected(QStringLiteral("g1"), tag("t2")));
    waitResult(a->tags->settled());
}

void TestGroupDocumentTags::secondInstanceDenies() {
    Rig rig;
    auto a = rig.make({tagsDocument(QStringLiteral("d1"), {"t1"})});
    auto b = rig.make({tagsDocument(QStringLiteral("d1"), {"t1"})});
    a->api.tags = {tag("t1")};
    a->load();
    QCOMPARE(tagsIds(a->view().tags), QStringList{"t1"});
    b->tags->invalidate(QStringLiteral("g1"));
    // Checked before anything is awaited: the first instance must lose its tags as soon as
    // invalidate() returns, not once the store has been written.
    QCOMPARE(a->view().state, QStringLiteral("denied"));
    QVERIFY(a->view().tags.empty());
    // The removal from the store is asynchronous, so the record is read only after settled().
    waitResult(b->tags->settled());
    QVERIFY(!rig.slot()["entries"].contains("g1"));
}

// "change" names the one field of the stored entry to alter, with an empty string leaving it as
// written; "shown" lists the tag ids that may still appear.
void TestGroupDocumentTags::cacheTrust_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("usable") << QString() << QStringList{"t1"};
    QTest::newRow("group owner changed") << QStringLiteral("groupOwner") << QStringList();
    QTest::newRow("links not known") << QStringLiteral("linksKnown") << QStringList();
    QTest::newRow("ref owner differs") << QStringLiteral("ownerId") << QStringList();
}

// Offline with a cached entry: the cached tags that the documents still agree on, state "offline",
// no error.
void TestGroupDocumentTags::cacheTrust() {
    QFETCH(QString, change);
    QFETCH(QStringList, shown);
    Rig rig;
    {
        // The writer is gone before the reader exists, so the reader starts with no tags in
        // memory.
        auto writer = rig.make({tagsDocument(QStringLiteral("d1"), {"t1"})});
        writer->api.tags = {tag("t1")};
        writer->load();
    }
    Json record = rig.slot();
    // A reference into record, so the edits below end up in what writeSlot() stores.
    Json &entry = record["entries"]["g1"];
    if (change == u"groupOwner")
        entry["groupOwner"] = "someone";
    else if (change == u"linksKnown")
        entry["refs"][0].erase("linksKnown");
    else if (change == u"ownerId")
        entry["refs"][0]["ownerId"] = "u9";
    rig.writeSlot(record);
    // Same documents as the writer had, so a different result can only come from the altered
    // field.
    auto reader = rig.make({tagsDocument(QStringLiteral("d1"), {"t1"})});
    reader->offline = true;
    reader->load();
    QCOMPARE(reader->view().state, QStringLiteral("offline"));
    QVERIFY(!reader->view().error);
    // The reader's scripted server has no tags and is not called, so a t1 here comes from the
    // stored entry. A distrusted entry gives an empty list, still without an error.
    QCOMPARE(tagsIds(reader->view().tags), shown);
    QCOMPARE(reader->api.calls, 0);
}

void TestGroupDocumentTags::epochChangedBetweenReadAndWrite() {
    Rig rig;
    auto a = rig.make({tagsDocument(QStringLiteral("d1"), {"t1"})});
    a->api.tags = {tag("t1")};
    Rig *r = &rig;
    // Runs while the load waits for its reply, after the load has begun and before it can store
    // the answer. The lambda is no coroutine; it returns the store's own task.
    a->api.before = [r]() -> QCoro::Task<> {
        Json record = r->slot();
        // Before the first successful load there may be no record yet, so a fresh one is made to
        // carry the changed epoch.
        if (record.empty())
            record = GroupDocumentTagsCache::freshSlot(r->scope);
        record["epoch"] = 7;
        return r->real->writeAtomic(r->scope, QStringLiteral("group-doc-tags"), record);
    };
    a->load();
    QCOMPARE(a->view().state, QStringLiteral("stale"));
    QCOMPARE(a->view().error, std::optional<QString>(QStringLiteral("The tags changed. Try again.")));
    // The refused write must leave the other writer's record as it is, without adding the entry.
    QVERIFY(!rig.slot()["entries"].contains("g1"));
}

void TestGroupDocumentTags::serverRefusals() {
    Rig rig;
    auto a = rig.make({tagsDocument(QStringLiteral("d1"), {"t1"})});
    a->api.tags = {tag("t1")};
    a->load();
    QVERIFY(rig.slot()["entries"].contains("g1"));

    a->api.failWith = 401;
    a->load();
    // A 401 goes through the logout callback, which here just sets the flag.
    QVERIFY(a->loggedOut);

    a->api.failWith = 403;
    a->load();
    waitResult(a->tags->settled());
    QCOMPARE(a->view().state, QStringLiteral("denied"));
    QVERIFY(!rig.slot()["entries"].contains("g1"));

    // Neither 401 nor 403: the view turns stale with a message of its own, and the earlier denial
    // does not prevent this load from running.
    a->api.failWith = 500;
    a->load();
    QCOMPARE(a->view().state, QStringLiteral("stale"));
    QCOMPARE(a->view().error, std::optional<QString>(QStringLiteral("Couldn't update the tags.")));
}

// Each row sets off one failure: the reply cannot be read, or the reply is good and storing it
// fails.
void TestGroupDocumentTags::otherFailuresShowStale_data() {
    QTest::addColumn<bool>("malformedReply");
    QTest::addColumn<int>("failedWrites");
    QTest::newRow("malformed reply") << true << 0;
    QTest::newRow("local copy not written") << false << 1;
}

// A failure that is neither the server's refusal nor a load overtaken ends the refresh with the
// error the strip offers Retry for; the retry then goes through.
void TestGroupDocumentTags::otherFailuresShowStale() {
    QFETCH(bool, malformedReply);
    QFETCH(int, failedWrites);
    Rig rig;
    auto a = rig.make({tagsDocument(QStringLiteral("d1"), {"t1"})});
    a->api.tags = {tag("t1")};
    a->api.malformed = malformedReply;
    rig.store->failWrites = failedWrites;
    a->load();
    QVERIFY(!a->view().refreshing);
    QCOMPARE(a->view().state, QStringLiteral("stale"));
    QCOMPARE(a->view().error, std::optional<QString>(QStringLiteral("Couldn't update the tags or their local copy.")));
    // The write count needs no reset, since the failed load has already brought it from 1 to 0.
    a->api.malformed = false;
    a->load();
    QCOMPARE(a->view().state, QStringLiteral("current"));
    QVERIFY(!a->view().error);
    QCOMPARE(tagsIds(a->view().tags), QStringList{"t1"});
}

// A store that fails once must not keep the group blocked: the next load runs the failed
// invalidation again and goes on.
void TestGroupDocumentTags::failedInvalidationRepairedByLoad() {
    Rig rig;
    auto a = rig.make({tagsDocument(QStringLiteral("d1"), {"t1"})});
    a->api.tags = {tag("t1")};
    a->load();
    // Set after the first load, so the write that fails is the one made by the invalidation.
    rig.store->failWrites = 1;
    a->tags->invalidate(QStringLiteral("g1"));
    waitResult(a->tags->settled());
    QCOMPARE(a->view().error, std::optional<QString>(QStringLiteral("Couldn't update the secure local copy.")));
    // The count is back at 0, so the repeated invalidation and the new entry can both be written.
    a->load();
    QCOMPARE(a->view().state, QStringLiteral("current"));
    QVERIFY(!a->view().error);
    QCOMPARE(tagsIds(a->view().tags), QStringList{"t1"});
}

QTEST_GUILESS_MAIN(TestGroupDocumentTags)
#include "tst_group_document_tags.moc"
