// Documents through the controller: creation (blank and filled), deletion and its checks, the title
// focus of a new blank document, and the viewed report. Structure writes are answered by the test.

#include "../flow_rig.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Builds the document through the JSON parser, so the tests get the same kind of object as parsed
// server data. Passing `std::nullopt` for `updatedAt` leaves the key out of the map instead of
// writing a null.
TaskDocument documentOpsDocument(const QString &id, const QString &owner = QStringLiteral("u1"),
                      std::optional<QString> updatedAt = QStringLiteral("2026-01-01T00:00:00.000Z")) {
    Json map = {{"id", id},       {"userId", owner},     {"title", "Doc"},          {"content", "<p>x</p>"},
                {"contentRevision", 0}, {"status", "draft"}, {"linkedGroupIds", Json::array()}};
    if (updatedAt) map["updatedAt"] = *updatedAt;
    return TaskDocument::fromJson(map);
}

// The title repeats the id, so two of these groups differ just in id and owner.
TaskGroup ownedGroup(const QString &id, const QString &owner) {
    TaskGroup::Fields f;
    f.id = id;
    f.userId = owner;
    f.title = id;
    return TaskGroup(std::move(f));
}

// Answers a creation like the queued road: the document appears under `id` and the caller hears it.
std::function<bool(FlowController::StructureCall &)> createsAs(FlowController &c, const QString &id, bool tellId = true) {
    // The answer runs long after createsAs has returned, so `id` and `tellId` are copied. The
    // controller is held by reference and must outlive the stored answer.
    return [&c, id, tellId](FlowController::StructureCall &call) {
        std::vector<TaskDocument> docs = c.m_data.documents.toVector();
        docs.push_back(documentOpsDocument(id));
        // The list is replaced as a whole with an extended copy. This must come before the
        // callback, so that the new id can already be found when the caller hears it.
        c.m_data.documents = SharedList<TaskDocument>(std::move(docs));
        // With `tellId` false the creation still succeeds, but the caller has to find the new
        // document by itself.
        if (tellId && call.options.onCreated) call.options.onCreated(id);
        return true;
    };
}

} // namespace

// Each slot builds its own rig, so no state carries over between tests. The tests set the
// controller's member state directly and install `structureAnswer` before the call it should
// answer; `structureCalls` then shows what got past the controller's own checks.
class TestControllerDocumentOps : public QObject {
    Q_OBJECT
private slots:
    void blankDocumentIsCreatedAndFocusedOnce();
    void creationRefusals();
    void creationWithoutAnIdFindsTheNewDocument();
    void deletion();
    void titleEdits();
    void viewedReport();
};

void TestControllerDocumentOps::blankDocumentIsCreatedAndFocusedOnce() {
    FlowRig rig;
    rig.activate();
    auto &c = *rig.controller;
    QVERIFY(c.canCreateDocument());
    c.structureAnswer = createsAs(c, QStringLiteral("tmp_doc1"));
    const std::optional<TaskDocument> created = waitResult(c.createBlankDocument());
    QVERIFY(created);
    QCOMPARE(created->id(), QStringLiteral("tmp_doc1"));
    QCOMPARE(c.structureCalls.size(), std::size_t(1));
    // This refers to an element of `structureCalls`, which grows with the next creation, so its
    // checks are all done before that.
    const auto &call = c.structureCalls[0];
    QCOMPARE(call.action, QStringLiteral("document:create"));
    QCOMPARE(call.method, QStringLiteral("POST"));
    QCOMPARE(call.path, QStringLiteral("/api/documents"));
    QCOMPARE(call.options.draftContextId, std::optional<QString>(QStringLiteral("create")));
    // No title was given, so the body carries "Untitled" along with the default status and
    // urgency.
    QCOMPARE(call.body, (Json{{"title", "Untitled"}, {"linkedGroupIds", Json::array()}, {"linkedTaskIds", Json::array()},
                              {"tagIds", Json::array()}, {"status", "pending"}, {"urgency", "low"}}));
    // Taking the focus uses it up: the first call answers true, the second for the same id false.
    QVERIFY(c.takeDocumentTitleFocus(QStringLiteral("tmp_doc1")));
    QVERIFY(!c.takeDocumentTitleFocus(QStringLiteral("tmp_doc1")));

    // Once confirmed, the request kept under the server's id is still found from the temporary one.
    c.structureAnswer = createsAs(c, QStringLiteral("tmp_doc2"));
    QVERIFY(waitResult(c.createBlankDocument(QStringLiteral("  Plan  "))));
    // The title goes out as typed, with its outer spaces: "  Plan  " is not trimmed.
    QCOMPARE(c.structureCalls.back().body["title"], Json("  Plan  "));
    // Replaces the whole set, which drops the entry the creation left under tmp_doc2. The lookup
    // can then succeed just by way of the mapping tmp_doc2 to d-2.
    c.m_creates.titleFocusDocumentIds = {QStringLiteral("d-2")};
    c.m_creates.tmpIds.insert(QStringLiteral("tmp_doc2"), QStringLiteral("d-2"));
    QVERIFY(c.takeDocumentTitleFocus(QStringLiteral("tmp_doc2")));
    // Asking by the temporary id must also remove the entry stored under the server's id, or the
    // title would take focus again.
    QVERIFY(c.m_creates.titleFocusDocumentIds.isEmpty());
}

void TestControllerDocumentOps::creationRefusals() {
    FlowRig rig;
    rig.activate();
    auto &c = *rig.controller;
    c.m_data.groups = SharedList<TaskGroup>(std::vector<TaskGroup>{ownedGroup("mine", "u1"), ownedGroup("theirs", "u2")});
    // This answer would accept a creation, so the refusals below have to come from the
    // controller's own checks.
    c.structureAnswer = createsAs(c, QStringLiteral("tmp_x"));
    const QString denied = QStringLiteral("Permission or data for this action hasn't been confirmed.");

    DocumentDraft spaces;
    // A draft title made of spaces is refused, while createBlankDocument without a title falls
    // back to "Untitled".
    spaces.title = QStringLiteral("   ");
    QVERIFY(!waitResult(c.createDocumentNow(spaces)));
    QCOMPARE(*c.errorMessage(), denied);

    DocumentDraft shared;
    shared.title = QStringLiteral("Notes");
    // One group of another owner is enough to refuse the whole draft; with "mine" alone the draft
    // gets as far as the write below.
    shared.linkedGroupIds = {QStringLiteral("mine"), QStringLiteral("theirs")};
    QVERIFY(!waitResult(c.createDocumentNow(shared)));
    c.m_realtime.accessChangePending = true;
    QVERIFY(!c.canCreateDocument());
    // None of the refusals so far may have reached the structure write.
    QVERIFY(c.structureCalls.empty());

    // A refused structure write answers none.
    c.m_realtime.accessChangePending = false;
    c.structureAnswer = {};
    shared.linkedGroupIds = {QStringLiteral("mine")};
    QVERIFY(!waitResult(c.createDocumentNow(shared)));
    // The one recorded call shows that this draft passed the checks and failed at the write
    // itself.
    QCOMPARE(c.structureCalls.size(), std::size_t(1));
}

void TestControllerDocumentOps::creationWithoutAnIdFindsTheNewDocument() {
    FlowDemoRig rig;
    FlowController &c = *rig.controller;
    // A document that exists beforehand makes the search meaningful: the controller must answer
    // the one that was added, d-new, and not just any document in the list.
    c.m_data.documents = SharedList<TaskDocument>(std::vector<TaskDocument>{documentOpsDocument("old")});
    c.structureAnswer = createsAs(c, QStringLiteral("d-new"), false);
    const auto created = waitResult(c.createBlankDocument());
    QVERIFY(created);
    QCOMPARE(created->id(), QStringLiteral("d-new"));
    QVERIFY(c.takeDocumentTitleFocus(QStringLiteral("d-new")));
    // The write succeeded but produced nothing new: no document to answer.
    c.structureAnswer = [](FlowController::StructureCall &) { return true; };
    // Both "old" and "d-new" were there before this call, so neither may be taken for its result.
    QVERIFY(!waitResult(c.createBlankDocument()));
}

void TestControllerDocumentOps::deletion() {
    FlowRig rig;
    rig.activate();
    auto &c = *rig.controller;
    c.m_data.documents = SharedList<TaskDocument>(std::vector<TaskDocument>{
        documentOpsDocument("a/b"), documentOpsDocument("other", "u2"), documentOpsDocument("undated", "u1", std::nullopt)});
    // Without the server's capabilities the owner may delete.
    QVERIFY(c.canDeleteDocument(QStringLiteral("a/b")));
    QVERIFY(!c.canDeleteDocument(QStringLiteral("other")));
    c.structureAnswer = [](FlowController::StructureCall &) { return true; };
    QVERIFY(waitResult(c.deleteDocument(c.documents()[0])));
    const auto &call = c.structureCalls.back();
    // The action keeps the raw id, while the path escapes its slash as %2F. Unescaped, "a/b" would
    // be read as two path segments.
    QCOMPARE(call.action, QStringLiteral("document:a/b"));
    QCOMPARE(call.method, QStringLiteral("DELETE"));
    QCOMPARE(call.path, QStringLiteral("/api/documents/a%2Fb"));
    // The write carries the timestamp of the document being deleted.
    QCOMPARE(call.options.updatedAt, std::optional<QString>(QStringLiteral("2026-01-01T00:00:00.000Z")));

    QVERIFY(!waitResult(c.deleteDocument(c.documents()[1])));
    QCOMPARE(*c.errorMessage(), QStringLiteral("Permission or data for this action hasn't been confirmed."));
    QCOMPARE(c.structureCalls.size(), std::size_t(1));

    // With the capabilities: the document's own flag, and only with compare-and-set writes.
    c.m_access.capabilitiesLoaded = true;
    c.m_access.entityMutationSupported = true;
    // Flag and ownership now point in opposite directions: "other" belongs to u2 but has the flag,
    // "a/b" belongs to u1 but has no entry. The answers follow the flag.
    c.m_access.documentCapabilities.insert(QStringLiteral("other"), Json{{"canDelete", true}});
    QVERIFY(c.canDeleteDocument(QStringLiteral("other")));
    QVERIFY(!c.canDeleteDocument(QStringLiteral("a/b")));
    // A revocation wins even though the `canDelete` flag is still there.
    c.m_access.revokedDocumentIds.insert(QStringLiteral("other"));
    QVERIFY(!c.canDeleteDocument(QStringLiteral("other")));
    c.m_access.revokedDocumentIds.clear();
    c.m_access.entityMutationSupported = false;
    QVERIFY(!c.canDeleteDocument(QStringLiteral("other")));
    c.m_access.entityMutationSupported = true;
    // The flag and the compare-and-set support are both in place again, so being offline is the
    // sole reason for this refusal.
    c.m_sync.offline = true;
    QVERIFY(!c.canDeleteDocument(QStringLiteral("other")));
}

void TestControllerDocumentOps::titleEdits() {
    FlowRig rig;
    rig.activate();
    auto &c = *rig.controller;
    c.m_data.documents = SharedList<TaskDocument>(std::vector<TaskDocument>{documentOpsDocument("done"), documentOpsDocument("tmp_new")});
    c.m_access.capabilitiesLoaded = true;
    c.m_access.entityMutationSupported = false;
    // Both documents get the same capability, so the different answers below cannot come from
    // permissions.
    for (const QString &id : {QStringLiteral("done"), QStringLiteral("tmp_new")})
        c.m_access.documentCapabilities.insert(id, Json{{"canEdit", true}});
    // The failure entry is what marks tmp_new as a creation that is still open.
    c.m_creates.createFailures.insert(QStringLiteral("tmp_new"), QStringLiteral("The creation wasn't confirmed."));
    // No compare-and-set: only the document whose creation is still open may be renamed.
    QVERIFY(!c.canEditDocumentTitle(QStringLiteral("done")));
    QVERIFY(c.canEditDocumentTitle(QStringLiteral("tmp_new")));
    c.m_access.entityMutationSupported = true;
    QVERIFY(c.canEditDocumentTitle(QStringLiteral("done")));
    c.m_sync.offline = true;
    QVERIFY(!c.canEditDocumentTitle(QStringLiteral("done")));
    // Being offline blocks the confirmed document but not the open creation.
    QVERIFY(c.canEditDocumentTitle(QStringLiteral("tmp_new")));
}

void TestControllerDocumentOps::viewedReport() {
    FlowRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    // The space in the id checks the escaping: "d 1" must appear as d%201 in the path.
    c.markDocumentViewed(QStringLiteral("d 1"));
    // Nothing is sent before the next turn of the event loop.
    QCOMPARE(rig.requestsTo("POST", "/api/documents/d%201/viewed"), 0);
    QVERIFY(spinTill([&] { return rig.requestsTo("POST", "/api/documents/d%201/viewed") == 1; }));
    // A temporary id is not reported, and neither is a view made while offline, as with d2 below.
    c.markDocumentViewed(QStringLiteral("tmp_pending"));
    c.m_sync.offline = true;
    c.markDocumentViewed(QStringLiteral("d2"));
    // A failing report is ignored too.
    c.m_sync.offline = false;
    rig.server.enqueueFor("POST", "/api/documents/d3/viewed", AccountServer::fail(500));
    c.markDocumentViewed(QStringLiteral("d3"));
    QVERIFY(spinTill([&] { return rig.requestsTo("POST", "/api/documents/d3/viewed") == 1; }));
    // The extra time lets a stray report arrive; without it the zero counts could pass just
    // because nothing had been sent yet.
    spinFor(50);
    QCOMPARE(rig.requestsTo("POST", "/api/documents/tmp_pending/viewed"), 0);
    QCOMPARE(rig.requestsTo("POST", "/api/documents/d2/viewed"), 0);
    // The 500 for d3 must not surface as an error to the user.
    QVERIFY(!c.errorMessage());
}

// Runs the tests with a core application and no GUI, which still provides the event loop the waits
// depend on.
QTEST_GUILESS_MAIN(TestControllerDocumentOps)
#include "tst_controller_document_ops.moc"
