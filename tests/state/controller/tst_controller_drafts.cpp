// Entity form drafts: who may use which key, storage per account, drafts kept in memory when they
// cannot be stored, clearing after acknowledgement, and the editor's recovery drafts.

#include "../content_rig.h"
#include "support/forwarding_store.h"

#include "app/data/fixture_repository.h"
#include "app/editor/editor_session.h"

using namespace zidurez;
using namespace zidurez::test;

namespace {

// An encrypted store whose writes can be made to fail.
class FlakyStore : public ForwardingWorkspaceStore {
public:
    using ForwardingWorkspaceStore::ForwardingWorkspaceStore;
    // Checked on each write, so a test can flip it between two calls on the same store. Only
    // writes are affected: reads still go to the wrapped store.
    bool failWrites = false;
    // This is a coroutine, so the IoError is kept in the returned task and surfaces where the task
    // is awaited, not at the call itself.
    QCoro::Task<void> writeAtomic(WorkspaceScope scope, QString slot, Json object) override {
        // Thrown before anything is forwarded, so a refused write leaves the wrapped store exactly
        // as it was.
        if (failWrites) throw IoError(QStringLiteral("disk full"));
        // The arguments are moved into the forwarded call, so scope, slot and object must not be
        // read after this line.
        auto write = ForwardingWorkspaceStore::writeAtomic(std::move(scope), std::move(slot), std::move(object));
        co_await std::move(write);
    }
};

// One shape serves both halves of a draft, the typed fields and the base they started from:
// fieldsOf("New") with fieldsOf("Doc") is stored as fields {"title":"New"} and base
// {"title":"Doc"}.
Json fieldsOf(const char *title) { return Json{{"title", title}}; }

// Fills the lists straight in the controller, without a server load. The groups differ so that
// each refusal has one cause: g1 belongs to u1 and is live, g2 belongs to u2, and g3 belongs to u1
// but is archived. No rights are set here; each test that seeds calls rig.grant afterwards.
void seed(ContentController &c) {
    c.m_data.groups = SharedList<TaskGroup>(std::vector<TaskGroup>{
        TaskGroup::fromJson(Json{{"id", "g1"}, {"userId", "u1"}, {"title", "Own"}}),
        TaskGroup::fromJson(Json{{"id", "g2"}, {"userId", "u2"}, {"title", "Shared"}}),
        TaskGroup::fromJson(Json{{"id", "g3"}, {"userId", "u1"}, {"title", "Old"}, {"archived", true}})});
    // t1 is the only task, which makes t9 in the access table an id that is neither loaded nor
    // granted.
    c.m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{taskRow(QStringLiteral("t1"))});
    c.m_data.documents = SharedList<TaskDocument>(std::vector<TaskDocument>{documentRow("d1", "Doc")});
}

} // namespace

// Each test builds its own controller and store, so nothing carries over between slots and they
// can run in any order. State is often set directly on the controller's members, which keeps a
// test to the one condition it is about.
class TestControllerDrafts : public QObject {
    Q_OBJECT

private slots:
    // Every row runs against the same seed and the same grants: document d1, groups g1 and g3,
    // task t1. Changing either in accessKeys changes the meaning of the rows here.
    void accessKeys_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("group create") << "group" << "create" << true;
        QTest::newRow("document create") << "document" << "create" << true;
        // A new sprint has to name its group in the key, so the bare "create" that works for
        // groups and documents is refused. The accepted form is "create:g1", further down.
        QTest::newRow("sprint create without group") << "sprint" << "create" << false;
        // The part after "create:column:" must be an integer, so "2" passes and "two" does not.
        // The form belongs to groups alone here: the same key with the sprint kind is refused.
        QTest::newRow("column integer") << "group" << "create:column:2" << true;
        QTest::newRow("column not integer") << "group" << "create:column:two" << false;
        QTest::newRow("column on sprint") << "sprint" << "create:column:2" << false;
        // The relative form is "create:relative:", an anchor group and a side, where right and
        // below are accepted. The rows that follow break one part at a time: the side, the anchor,
        // the separator, then the state of the anchor group.
        QTest::newRow("relative right") << "group" << "create:relative:g1:right" << true;
        QTest::newRow("relative below") << "group" << "create:relative:g1:below" << true;
        QTest::newRow("relative other side") << "group" << "create:relative:g1:left" << false;
        // Two colons in a row give a key with the right number of parts but an empty anchor, so
        // counting separators is not enough to accept it.
        QTest::newRow("relative empty anchor") << "group" << "create:relative::right" << false;
        QTest::newRow("relative no colon") << "group" << "create:relative:g1" << false;
        // g3 is granted in accessKeys, so this refusal comes from the archived flag and not from a
        // missing right. The g2 row after it is the opposite case: live but not granted.
        QTest::newRow("relative archived") << "group" << "create:relative:g3:right" << false;
        QTest::newRow("relative not editable") << "group" << "create:relative:g2:right" << false;
        // Documents name their group as "create:group:g1" while sprints use "create:g1". The group
        // kind is refused the document form even for g1, which it may edit.
        QTest::newRow("document in own group") << "document" << "create:group:g1" << true;
        QTest::newRow("document in other's group") << "document" << "create:group:g2" << false;
        QTest::newRow("group key for document only") << "group" << "create:group:g1" << false;
        QTest::newRow("sprint in editable group") << "sprint" << "create:g1" << true;
        QTest::newRow("sprint in other group") << "sprint" << "create:g2" << false;
        QTest::newRow("editable group") << "group" << "g1" << true;
        QTest::newRow("document") << "document" << "d1" << true;
        QTest::newRow("task date") << "task-date" << "t1" << true;
        QTest::newRow("task schedule unknown task") << "task-schedule" << "t9" << false;
        // t1 is granted, so the kind alone decides this row.
        QTest::newRow("unknown kind") << "flashcard" << "t1" << false;
        QTest::newRow("empty key") << "group" << "" << false;
    }
    void accessKeys() {
        QFETCH(QString, kind);
        QFETCH(QString, key);
        QFETCH(bool, allowed);
        ContentRig rig;
        rig.signIn();
        seed(*rig.controller);
        // The lists are documents, groups and tasks, in that order. g3 is granted on purpose, to
        // separate archived from not editable.
        rig.grant({QStringLiteral("d1")}, {QStringLiteral("g1"), QStringLiteral("g3")}, {QStringLiteral("t1")});
        QCOMPARE(rig.controller->_entityDraftAccess(kind, key), allowed);
        // While an access change is pending the answer must be no for every row, including those
        // that were allowed one line earlier, because the rights held locally may be about to
        // change.
        rig.controller->m_realtime.accessChangePending = true;
        QVERIFY(!rig.controller->_entityDraftAccess(kind, key));
    }

    void roundTripPerAccount() {
        ContentRig rig;
        rig.signIn();
        seed(*rig.controller);
        rig.grant({QStringLiteral("d1")});
        auto &c = *rig.controller;
        // The last two arguments are the typed fields and then the base they were started from.
        // Swapping them would still save, but the comparison below would fail.
        auto save = c.saveEntityFormDraft(QStringLiteral("document"), QStringLiteral("d1"), fieldsOf("New"), fieldsOf("Doc"));
        QVERIFY(waitResult(save));
        auto read = c.getEntityFormDraftOrThrow(QStringLiteral("document"), QStringLiteral("d1"));
        std::optional<Json> draft = waitResult(read);
        QCOMPARE(draft, std::optional<Json>(Json{{"fields", fieldsOf("New")}, {"base", fieldsOf("Doc")}}));
        (*draft)["fields"]["title"] = "changed by the caller";
        // The caller's copy was changed on the line above. This second read must still give "New",
        // which shows that editing a returned draft does not reach the kept one.
        auto again = c.getEntityFormDraftOrThrow(QStringLiteral("document"), QStringLiteral("d1"));
        QCOMPARE((*waitResult(again))["fields"], fieldsOf("New"));
        // Reads the slot from the store itself, past the controller. This proves the draft was
        // written and not just held in memory, and fixes the layout: an object "drafts" with kind
        // and key joined by a colon.
        const std::optional<Json> slot = waitResult(rig.store->read(rig.controller->_scope().value(),
                                                                    QStringLiteral("entity-form-drafts")));
        QVERIFY(slot && (*slot)["drafts"].contains("document:d1"));

        // Another account on the same server sees nothing of it.
        c.m_session.user = ZidurezUser::fromJson(Json{{"id", "u2"}, {"name", "Bo"}, {"email", "bo@example.com"}});
        // The account is swapped by hand, so the epoch has to be advanced by hand as well.
        ++c.m_session.sessionEpoch;
        // u2 gets the right to edit d1 too. Without it the empty read below could come from a
        // refused key and would prove nothing about separate storage.
        c.m_access.documentCapabilities.insert(QStringLiteral("d1"), Json{{"canEdit", true}});
        auto other = c.getEntityFormDraftOrThrow(QStringLiteral("document"), QStringLiteral("d1"));
        QVERIFY(!waitResult(other));

        // No access: nothing read, nothing stored.
        c.m_access.documentCapabilities.clear();
        // A refusal for lack of access returns false and sets no error, whereas a store that fails
        // returns false and sets the draft error. A caller can tell the two apart only by
        // entityDraftError.
        auto denied = c.saveEntityFormDraft(QStringLiteral("document"), QStringLiteral("d1"), fieldsOf("X"), fieldsOf("Y"));
        QVERIFY(!waitResult(denied));
        QVERIFY(!c.entityDraftError());
    }

    // A draft the store refused is kept in memory and read first, until a save succeeds; once the
    // write it belongs to is acknowledged, the form opens empty.
    void unsavedDraftAndAcknowledgement() {
        FakeClock unused;
        auto secrets = std::make_shared<MemorySecureSecretStore>();
        // Declared before the store and the rig, so it is destroyed after them and the files stay
        // in place as long as something may use them.
        QTemporaryDir folder;
        // The flaky store wraps a real encrypted one, so reads behave as usual and only writes
        // fail.
        auto flaky = std::make_shared<FlakyStore>(std::make_shared<EncryptedWorkspaceStore>(folder.path(), secrets));
        ContentRig rig(true, flaky);
        rig.signIn();
        seed(*rig.controller);
        rig.grant({}, {QStringLiteral("g1")});
        auto &c = *rig.controller;
        flaky->failWrites = true;
        // The save reports false although the typed text is not lost: the result says whether the
        // draft reached the store, not whether it is still available.
        auto save = c.saveEntityFormDraft(QStringLiteral("group"), QStringLiteral("g1"), fieldsOf("Typed"), fieldsOf("Own"));
        QVERIFY(!waitResult(save));
        QCOMPARE(c.entityDraftError(), std::optional<QString>(QStringLiteral("Couldn't save the local draft.")));
        auto read = c.getEntityFormDraftOrThrow(QStringLiteral("group"), QStringLiteral("g1"));
        const std::optional<Json> draft = waitResult(read);
        // No write has reached the store yet, so this value can only come from the copy in memory.
        QCOMPARE((*draft)["fields"], fieldsOf("Typed"));

        // The write carrying the draft is confirmed: the memory copy goes with the stored one.
        flaky->failWrites = false;
        // Takes the draft exactly as it was read, plus the epoch it belongs to. Afterwards neither
        // memory nor store may answer, so the reopened form has to come up empty.
        auto clear = c._clearAcknowledgedEntityDraft(QStringLiteral("group"), QStringLiteral("g1"), draft, c.sessionEpoch());
        waitResult(clear);
        auto reopened = c.getEntityFormDraftOrThrow(QStringLiteral("group"), QStringLiteral("g1"));
        QVERIFY(!waitResult(reopened));
    }

    // A draft typed while its write was under way is not removed by that write's acknowledgement.
    void newerDraftSurvivesAcknowledgement() {
        ContentRig rig;
        rig.signIn();
        seed(*rig.controller);
        rig.grant({}, {QStringLiteral("g1")});
        auto &c = *rig.controller;
        auto first = c.saveEntityFormDraft(QStringLiteral("group"), QStringLiteral("g1"), fieldsOf("A"), fieldsOf("Own"));
        QVERIFY(waitResult(first));
        auto read = c.getEntityFormDraftOrThrow(QStringLiteral("group"), QStringLiteral("g1"));
        // Stands for the draft a write took along: its fields are "A", and it stays so whatever is
        // saved later.
        const std::optional<Json> sent = waitResult(read);
        auto second = c.saveEntityFormDraft(QStringLiteral("group"), QStringLiteral("g1"), fieldsOf("B"), fieldsOf("Own"));
        QVERIFY(waitResult(second));
        // The clear compares the draft it is given with the current one. "A" was sent but "B" is
        // current, so nothing is removed. Clearing by key alone would lose what the user typed in
        // the meantime.
        auto clear = c._clearAcknowledgedEntityDraft(QStringLiteral("group"), QStringLiteral("g1"), sent, c.sessionEpoch());
        waitResult(clear);
        auto after = c.getEntityFormDraftOrThrow(QStringLiteral("group"), QStringLiteral("g1"));
        QCOMPARE((*waitResult(after))["fields"], fieldsOf("B"));
        // Now the current draft itself is handed in, so the two match and it is removed. This
        // shows that the earlier clear left the draft because of its content and not for some
        // other reason.
        auto clearAgain = c._clearAcknowledgedEntityDraft(QStringLiteral("group"), QStringLiteral("g1"), waitResult(c.getEntityFormDraftOrThrow(QStringLiteral("group"), QStringLiteral("g1"))), c.sessionEpoch());
        waitResult(clearAgain);
        auto gone = c.getEntityFormDraftOrThrow(QStringLiteral("group"), QStringLiteral("g1"));
        QVERIFY(!waitResult(gone));
    }

    // A server account without an encrypted store: saving keeps the draft in memory, and discarding
    // removes that copy although the store cannot be reached.
    void noStoreDiscardRemovesMemoryCopy() {
        ContentRig rig(false);
        rig.signIn();
        seed(*rig.controller);
        rig.grant({QStringLiteral("d1")});
        auto &c = *rig.controller;
        auto save = c.saveEntityFormDraft(QStringLiteral("document"), QStringLiteral("d1"), fieldsOf("T"), fieldsOf("Doc"));
        QVERIFY(!waitResult(save));
        // The throwing read succeeds without a store because the memory copy is consulted first.
        auto kept = c.getEntityFormDraftOrThrow(QStringLiteral("document"), QStringLiteral("d1"));
        QVERIFY(waitResult(kept));
        auto discard = c.discardEntityFormDraft(QStringLiteral("document"), QStringLiteral("d1"));
        // False although the memory copy is gone, because the stored side could not be reached.
        // The result must not be read as "the draft is still there".
        QVERIFY(!waitResult(discard));
        QCOMPARE(c.errorMessage(), std::optional<QString>(QStringLiteral("Couldn't discard the local draft.")));
        QVERIFY(c.m_drafts.entityDraftMemory.isEmpty());
        // With the memory copy gone this read needs the store. The variant without OrThrow turns
        // the failure into an empty result plus entityDraftError, so the caller has to look at
        // both.
        auto read = c.getEntityFormDraft(QStringLiteral("document"), QStringLiteral("d1"));
        QVERIFY(!waitResult(read));
        QCOMPARE(c.entityDraftError(), std::optional<QString>(QStringLiteral("Couldn't read the local draft.")));
    }

    void compareAndSave() {
        ContentRig rig;
        rig.signIn();
        seed(*rig.controller);
        rig.grant({}, {}, {QStringLiteral("t1")});
        auto &c = *rig.controller;
        const Json base = {{"start", 1}};
        // The third argument is the draft the caller expects to find and the fourth the new
        // fields. An empty expectation means "there is none yet", which holds for this first call.
        auto first = c.compareAndSaveEntityFormDraft(QStringLiteral("t1"), base, std::nullopt, Json{{"a", 1}, {"b", 2}});
        QVERIFY(waitResult(first));
        // The same empty expectation fails now that a draft exists, so a second form cannot
        // overwrite the first one unseen.
        auto noExpected = c.compareAndSaveEntityFormDraft(QStringLiteral("t1"), base, std::nullopt, Json{{"a", 3}});
        QVERIFY(!waitResult(noExpected));
        const Json stored = {{"fields", {{"a", 1}, {"b", 2}}}, {"base", base}};
        // Holds the same members as the stored draft with a and b swapped. Key order counts in the
        // comparison, so callers should pass back the draft as they read it and not rebuild it.
        const Json reordered = {{"fields", {{"b", 2}, {"a", 1}}}, {"base", base}};
        auto wrongOrder = c.compareAndSaveEntityFormDraft(QStringLiteral("t1"), base, reordered, Json{{"a", 4}});
        QVERIFY(!waitResult(wrongOrder));
        auto matching = c.compareAndSaveEntityFormDraft(QStringLiteral("t1"), base, stored, Json{{"a", 5}});
        QVERIFY(waitResult(matching));
        // compareAndSaveEntityFormDraft takes only a task id; its drafts live under the
        // "task-schedule" kind. The fields are replaced and not merged, so b is gone and only a =
        // 5 remains.
        auto read = c.getEntityFormDraftOrThrow(QStringLiteral("task-schedule"), QStringLiteral("t1"));
        QCOMPARE((*waitResult(read))["fields"], Json({{"a", 5}}));
    }

    void demoDraftsInMemoryPerUser() {
        // The repository and the controller options both hold a pointer to this clock, so it is
        // declared first and outlives them.
        FakeClock clock;
        auto demo = std::make_shared<FixtureZidurezRepository>(&clock);
        ZidurezController::Options options;
        options.clock = &clock;
        ContentController c(demo, options);
        c.m_session.user = userU1();
        auto save = c.saveEntityFormDraft(QStringLiteral("group"), QStringLiteral("create"), fieldsOf("G"), fieldsOf(""));
        // No workspace store is set, yet the save succeeds: for the demo, memory is the proper
        // place for drafts. A server account without a store gets false for the same call.
        QVERIFY(waitResult(save));
        auto read = c.getEntityFormDraftOrThrow(QStringLiteral("group"), QStringLiteral("create"));
        QVERIFY(waitResult(read));
        // A read leaves the draft where it was.
        auto again = c.getEntityFormDraftOrThrow(QStringLiteral("group"), QStringLiteral("create"));
        QVERIFY(waitResult(again));
        // The session epoch is left alone here, so the separation has to come from the user and
        // not from the epoch.
        c.m_session.user = ZidurezUser::fromJson(Json{{"id", "u2"}, {"name", "Bo"}, {"email", "bo@example.com"}});
        auto other = c.getEntityFormDraftOrThrow(QStringLiteral("group"), QStringLiteral("create"));
        QVERIFY(!waitResult(other));
        c.dispose();
    }

    void editorQuarantine() {
        ContentRig rig;
        rig.signIn();
        seed(*rig.controller);
        rig.grant({QStringLiteral("d1")});
        auto &c = *rig.controller;
        auto one = c.saveEditorQuarantine(QStringLiteral("document"), QStringLiteral("d1"), QStringLiteral("<p>1</p>"));
        // Each save returns the version it was given, starting at 1. The caller keeps that number
        // to discard exactly this text later.
        QCOMPARE(waitResult(one), std::optional<qint64>(1));
        auto two = c.saveEditorQuarantine(QStringLiteral("document"), QStringLiteral("d1"), QStringLiteral("<p>2</p>"));
        QCOMPARE(waitResult(two), std::optional<qint64>(2));
        // Version 1 was replaced by version 2, so the discard is refused and the newer text stays.
        // A late discard therefore cannot remove a draft saved after it was issued.
        auto stale = c.discardEditorQuarantine(QStringLiteral("document"), QStringLiteral("d1"), 1);
        QVERIFY(!waitResult(stale));
        auto read = c.readEditorQuarantineOrThrow(QStringLiteral("document"), QStringLiteral("d1"));
        QCOMPARE(waitResult(read)->html, QStringLiteral("<p>2</p>"));
        // Not for a resource the user may not edit, and not for other kinds.
        QVERIFY(!c.canAccessEditorQuarantine(QStringLiteral("document"), QStringLiteral("d9")));
        QVERIFY(!c.canAccessEditorQuarantine(QStringLiteral("group"), QStringLiteral("g1")));
        // d9 was never granted. Unlike a refused form draft, which stays silent, this one also
        // sets syncError.
        auto denied = c.saveEditorQuarantine(QStringLiteral("document"), QStringLiteral("d9"), QStringLiteral("<p/>"));
        QVERIFY(!waitResult(denied));
        QCOMPARE(c.syncError(), std::optional<QString>(QStringLiteral("Couldn't save the private draft.")));
        // Without a private store (signed out) reading throws.
        c.m_session.user.reset();
        // The StateError travels in the task and is raised by the wait, which is why waitResult is
        // the expression inside the macro.
        auto none = c.readEditorQuarantineOrThrow(QStringLiteral("document"), QStringLiteral("d1"));
        QVERIFY_THROWS_EXCEPTION(StateError, waitResult(none));
    }

    // An editing session bound to the controller over real encrypted files: an incompatible draft
    // lands in the "editor-quarantine" slot and never in the journal, and goes once the next
    // compatible draft is recorded in the "journal" slot.
    void sessionKeepsIncompatibleDraftsPrivateUntilACompatibleOneIsStored() {
        ContentRig rig;
        rig.activate();
        seed(*rig.controller);
        rig.grant({QStringLiteral("d1")});
        auto &c = *rig.controller;
        // The queue's send waits, so the recorded write stays in the journal while it is read.
        FakeResponse slow = ok(Json::object());
        // One minute is far beyond the five seconds QTRY_VERIFY waits by default, so no answer can
        // empty the journal during the checks.
        slow.headDelayMs = 60000;
        rig.server.enqueueFor("PUT", "/api/documents/d1", slow);
        const QString d1 = QStringLiteral("d1");
        const QString kind = QStringLiteral("document");
        EditorSession::Callbacks callbacks;
        callbacks.persist = [&c](QString id, QString html, qint64 revision) {
            return c.enqueueDocument(std::move(id), std::move(html), revision);
        };
        // Stricter than sameEpoch below: the account must be unchanged and d1 still editable. When
        // only the right to edit is lost, this one turns false while sameEpoch stays true.
        callbacks.isCurrent = [&c, d1](qint64 epoch) { return epoch == c.sessionEpoch() && c.canEditDocument(d1); };
        callbacks.sameEpoch = [&c](qint64 epoch) { return epoch == c.sessionEpoch(); };
        callbacks.saveQuarantine = [&c, kind, d1](QString html) { return c.saveEditorQuarantine(kind, d1, std::move(html)); };
        callbacks.discardQuarantine = [&c, kind, d1](qint64 version) { return c.discardEditorQuarantine(kind, d1, version); };
        callbacks.clock = &rig.clock;
        EditorSession session(d1, c.sessionEpoch(), 0, QStringLiteral("<p>x</p>"), std::move(callbacks));
        // Gives the text of a stored slot, or an empty string when the slot was never written, so
        // contains() works in both cases. It reads the store directly and so sees what is on disk,
        // not what the controller remembers.
        const auto slot = [&rig, &c](const char *name) {
            auto read = rig.store->read(c._scope().value(), QString::fromLatin1(name));
            const std::optional<Json> value = waitResult(read);
            return value ? QString::fromStdString(jsonText(*value)) : QString();
        };
        session.captureIncompatible(QStringLiteral("<p>private words</p>"));
        QTRY_VERIFY(session.quarantineSaved());
        // Text held in the quarantine counts as persisted: the session has nothing left to lose,
        // although the draft never went through persist.
        QVERIFY(!session.hasUnpersisted());
        QVERIFY(slot("editor-quarantine").contains(QStringLiteral("private words")));
        QVERIFY(!slot("journal").contains(QStringLiteral("private words")));
        session.capture(QStringLiteral("<p>plain words</p>"));
        // Both conditions are awaited together because the journal write and the discard of the
        // quarantined text are separate asynchronous steps. Waiting for the first alone could read
        // the quarantine slot too early.
        QTRY_VERIFY(!session.hasUnpersisted() && !session.quarantineVersion());
        QVERIFY(slot("journal").contains(QStringLiteral("plain words")));
        QVERIFY(!slot("editor-quarantine").contains(QStringLiteral("private words")));
        session.dispose();
    }
};

QTEST_GUILESS_MAIN(TestControllerDrafts)
#include "tst_controller_drafts.moc"
