// Document field edits in batches, their fall-back on failure, content saves and who may edit a
// document.

#include "../content_rig.h"

#include "app/data/fixture_repository.h"

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Fields that are not set here stay out of the write: a patch made with "X" gives the body
// {"title": "X"}.
DocumentPatch titlePatch(const QString &title) {
    DocumentPatch patch;
    patch.title = title;
    return patch;
}

} // namespace

// Field writes stay open in `rig.writes->calls` until the test completes their answer with true
// (confirmed) or false (refused). That lets a test hold one write in flight while it makes further
// edits or changes the stored document. Content saves go through the durable queue instead and are
// checked there.
class TestControllerDocuments : public QObject {
    Q_OBJECT

private slots:
    // X in flight, Y waiting: both show at once, Y goes out in the next batch, and when X is
    // confirmed and Y refused the title falls back to X, not to what it was before X.
    void laterBatchFallsBackToConfirmedValue() {
        ContentRig rig;
        rig.signIn();
        rig.grant({QStringLiteral("d1")});
        rig.setDocuments({documentRow(QStringLiteral("d1"), QStringLiteral("Start"))});
        auto &c = *rig.controller;

        // The result is kept and not awaited here, because it settles only after the write is
        // answered further down.
        auto first = c.updateDocumentFields(QStringLiteral("d1"), titlePatch(QStringLiteral("X")));
        QCOMPARE(rig.titleOf(QStringLiteral("d1")), QStringLiteral("X"));
        // The title shows at once, but the write goes out later, so the test has to spin until it
        // appears.
        QVERIFY(spinUntil([&] { return rig.writes->calls.size() == 1; }));
        auto second = c.updateDocumentFields(QStringLiteral("d1"), titlePatch(QStringLiteral("Y")));
        QCOMPARE(rig.titleOf(QStringLiteral("d1")), QStringLiteral("Y"));
        // The second edit is visible but must not start a write of its own while the first is
        // still open.
        QCOMPARE(rig.writes->calls.size(), size_t(1));

        const auto &sent = rig.writes->calls.front();
        QCOMPARE(sent.method, QStringLiteral("PUT"));
        QCOMPARE(sent.path, QStringLiteral("/api/documents/d1"));
        QCOMPARE(sent.action, QStringLiteral("document:d1"));
        QCOMPARE(sent.body, Json({{"title", "X"}}));
        // The write names the version it is based on, here the timestamp of the document as it was
        // set up.
        QCOMPARE(sent.updatedAt, std::optional<QString>(QStringLiteral("2026-01-01T00:00:00.000Z")));
        QVERIFY(sent.merge);

        rig.writes->calls.front().answer.complete(true);
        QVERIFY(waitResult(first));
        // Confirming X is what releases the waiting edit as the second write.
        QVERIFY(spinUntil([&] { return rig.writes->calls.size() == 2; }));
        QCOMPARE(rig.writes->calls.back().body, Json({{"title", "Y"}}));
        rig.writes->calls.back().answer.complete(false);
        QVERIFY(!waitResult(second));
        // The title went from Start to X to Y. Confirming X made it the new fall-back value, so
        // refusing Y leads back to X and not to Start.
        QCOMPARE(rig.titleOf(QStringLiteral("d1")), QStringLiteral("X"));
        // Once nothing is waiting, no edit entry may remain, or it would be laid over later copies
        // of the document.
        QVERIFY(c.m_content.documentEdits.isEmpty());
    }

    // Edits made while a batch is out are merged into one next write.
    void editsDuringWriteGoOutTogether() {
        ContentRig rig;
        rig.signIn();
        rig.grant({QStringLiteral("d1")});
        rig.setDocuments({documentRow(QStringLiteral("d1"), QStringLiteral("Start"))});
        auto &c = *rig.controller;
        auto first = c.updateDocumentFields(QStringLiteral("d1"), titlePatch(QStringLiteral("A")));
        QVERIFY(spinUntil([&] { return rig.writes->calls.size() == 1; }));
        // A different field from the title, so the merge has to combine fields as well as let the
        // later value win.
        DocumentPatch fav;
        fav.isFavorite = true;
        auto second = c.updateDocumentFields(QStringLiteral("d1"), fav);
        auto third = c.updateDocumentFields(QStringLiteral("d1"), titlePatch(QStringLiteral("B")));
        rig.writes->calls.front().answer.complete(true);
        QVERIFY(spinUntil([&] { return rig.writes->calls.size() == 2; }));
        const Json merged = rig.writes->calls.back().body;
        // Two fields, `isFavorite` and the title "B". The confirmed "A" is not sent again.
        QCOMPARE(merged.size(), size_t(2));
        QCOMPARE(merged["isFavorite"], Json(true));
        QCOMPARE(merged["title"], Json("B"));
        rig.writes->calls.back().answer.complete(true);
        QVERIFY(waitResult(first));
        // The second and third edits share one write, so its single answer settles both results.
        QVERIFY(waitResult(second));
        QVERIFY(waitResult(third));
        // Three edits led to two writes: the first alone, the other two together.
        QCOMPARE(rig.writes->calls.size(), size_t(2));
    }

    // A refused batch leaves a field that someone else changed meanwhile as they left it.
    void failureKeepsRemoteChange() {
        ContentRig rig;
        rig.signIn();
        rig.grant({QStringLiteral("d1")});
        rig.setDocuments({documentRow(QStringLiteral("d1"), QStringLiteral("Start"))});
        auto &c = *rig.controller;
        // Two fields go out in one batch, so that one can be changed from elsewhere while the
        // other keeps the value of this edit.
        DocumentPatch patch = titlePatch(QStringLiteral("Mine"));
        patch.urgency = QStringLiteral("high");
        auto write = c.updateDocumentFields(QStringLiteral("d1"), patch);
        QVERIFY(spinUntil([&] { return rig.writes->calls.size() == 1; }));
        // A teammate renames the document while the write is out.
        Json remote = ContentController::_documentRaw(c.documents().at(0));
        // The copy is taken from the controller's current document, and just the title is changed
        // before it is put back.
        remote["title"] = "Theirs";
        rig.setDocuments({TaskDocument::fromJson(remote)});
        rig.writes->calls.front().answer.complete(false);
        QVERIFY(!waitResult(write));
        // The fall-back is decided field by field. The title no longer holds "Mine", so it stays
        // "Theirs"; the urgency was not touched by anyone else and returns to being unset.
        QCOMPARE(rig.titleOf(QStringLiteral("d1")), QStringLiteral("Theirs"));
        QCOMPARE(c.documents().at(0).urgency(), std::optional<QString>()); // own change rolled back
    }

    void refusalsBeforeAnythingIsShown() {
        ContentRig rig;
        rig.signIn();
        rig.grant({QStringLiteral("d1"), QStringLiteral("d2")});
        rig.setDocuments({documentRow(QStringLiteral("d1"), QStringLiteral("Mine")),
                          documentRow(QStringLiteral("d2"), QStringLiteral("Theirs"), QStringLiteral("u2"))});
        auto &c = *rig.controller;

        // A patch with no fields counts as done and succeeds without a write, whereas an unknown
        // id below fails.
        auto empty = c.updateDocumentFields(QStringLiteral("d1"), DocumentPatch{});
        QVERIFY(waitResult(empty));
        auto missing = c.updateDocumentFields(QStringLiteral("nope"), titlePatch(QStringLiteral("T")));
        QVERIFY(!waitResult(missing));

        DocumentPatch links;
        // Editing d2 is granted, but it belongs to u2. Changing its group links takes more than
        // the edit capability, so this is refused.
        links.linkedGroupIds = QStringList{QStringLiteral("g1")};
        auto foreign = c.updateDocumentFields(QStringLiteral("d2"), links);
        QVERIFY(!waitResult(foreign));
        QCOMPARE(c.errorMessage(), std::optional<QString>(QStringLiteral("Permission or data for this action hasn't been confirmed.")));

        c.m_sync.offline = true;
        auto offline = c.updateDocumentFields(QStringLiteral("d1"), titlePatch(QStringLiteral("T")));
        QVERIFY(!waitResult(offline));
        // The offline refusal comes before the edit is shown, so there is nothing to roll back.
        QCOMPARE(rig.titleOf(QStringLiteral("d1")), QStringLiteral("Mine"));
        // Covers all the cases above: not one of them may have produced a write.
        QVERIFY(rig.writes->calls.empty());
    }

    // Edits belong to the session they were made in: after the session changes, the next copy of the
    // document is shown as the server sent it, and a new edit starts from a clean base.
    void editsOfAnotherSessionAreNotLaidOver() {
        ContentRig rig;
        rig.signIn();
        rig.grant({QStringLiteral("d1")});
        rig.setDocuments({documentRow(QStringLiteral("d1"), QStringLiteral("Start"))});
        auto &c = *rig.controller;
        auto write = c.updateDocumentFields(QStringLiteral("d1"), titlePatch(QStringLiteral("Old session")));
        QVERIFY(spinUntil([&] { return rig.writes->calls.size() == 1; }));
        // This copy is not put into the controller; it is just passed through _withDocumentEdits
        // to see what is laid over it.
        const TaskDocument loaded = documentRow(QStringLiteral("d1"), QStringLiteral("Server"));
        QCOMPARE(c._withDocumentEdits(loaded).title(), QStringLiteral("Old session"));
        // Raising the epoch is enough to cut off the open edit, although the user and the
        // documents stay the same.
        ++c.m_session.sessionEpoch;
        QCOMPARE(c._withDocumentEdits(loaded).title(), QStringLiteral("Server"));
        // The open write still has to be answered, since the old result settles only after that.
        // Even a confirmation then gives false.
        rig.writes->calls.front().answer.complete(true);
        QVERIFY(!waitResult(write)); // the old drain sees another session and settles nothing
    }

    // The base revision of a content save is the one the editing session started from, whatever
    // the stored copy's revision (raised by a foreign save merged meanwhile).
    void contentSaveBaseRevision_data() {
        // `local` is the revision of the stored document, `given` the one passed to
        // enqueueDocument, and `sent` the one expected in the base of the queued operation.
        QTest::addColumn<qint64>("local");
        QTest::addColumn<qint64>("given");
        QTest::addColumn<qint64>("sent");
        // The first two rows rule out a minimum or maximum of the two: 5 and 3 must send 3, while
        // 2 and 7 must send 7.
        QTest::newRow("given lower than local") << qint64(5) << qint64(3) << qint64(3);
        QTest::newRow("given higher") << qint64(2) << qint64(7) << qint64(7);
        QTest::newRow("equal") << qint64(4) << qint64(4) << qint64(4);
    }
    void contentSaveBaseRevision() {
        // The names and types fetched here must match the columns declared in the data function.
        QFETCH(qint64, local);
        QFETCH(qint64, given);
        QFETCH(qint64, sent);
        ContentRig rig;
        // A content save needs the local queue. With signIn() alone it is refused for lack of
        // storage, as contentSaveRefusals shows.
        rig.activate();
        rig.grant({QStringLiteral("d1")});
        // The server answers 503 by default, so the operation cannot be confirmed and stays in the
        // queue to be looked at.
        rig.server.setDefaultHandler([](const RecordedRequest &) { return failure(503, QStringLiteral("later")); });
        rig.setDocuments({documentRow(QStringLiteral("d1"), QStringLiteral("Doc"), QStringLiteral("u1"), local)});
        auto &c = *rig.controller;
        auto save = c.enqueueDocument(QStringLiteral("d1"), QStringLiteral("<p>new</p>"), given);
        // The save counts as successful once it is stored on the device, even though the server
        // does not accept it yet.
        QVERIFY(waitResult(save));
        QCOMPARE(c.documents().at(0).content(), QStringLiteral("<p>new</p>"));
        // The new content shows at once, but the local revision is not raised by an unconfirmed
        // save.
        QCOMPARE(c.documents().at(0).contentRevision(), local);
        QCOMPARE(c.syncError(), std::optional<QString>(QStringLiteral("Change saved on this device; waiting to sync.")));
        bool found = false;
        for (const PendingOperation &op : c.queue()->operations()) {
            if (op.resourceId() != QLatin1String("d1")) continue;
            found = true;
            QCOMPARE(op.patch(), Json({{"content", "<p>new</p>"}}));
            // The given revision travels in the operation's base and not in its patch, which holds
            // just the content.
            QCOMPARE(DurableQueue::fieldValue(op.base(), "contentRevision"), Json(sent));
        }
        // Without this check an empty queue would skip the loop and pass.
        QVERIFY(found);
        // Lets a flush that is still running finish before the rig is destroyed.
        QVERIFY(spinUntil([&] { return !c.m_sync.flushingQueue; }));
    }

    void contentSaveRefusals() {
        ContentRig rig;
        rig.signIn();
        rig.setDocuments({documentRow(QStringLiteral("d1"), QStringLiteral("Doc"))});
        auto &c = *rig.controller;
        c.m_access.capabilitiesLoaded = true; // no capability for d1
        auto denied = c.enqueueDocument(QStringLiteral("d1"), QStringLiteral("<p>n</p>"), 0);
        QVERIFY(!waitResult(denied));
        // Local storage is missing in this first call too, so the message shows that permission is
        // checked before storage.
        QCOMPARE(c.errorMessage(), std::optional<QString>(QStringLiteral("Edit permission for this document hasn't been confirmed.")));
        // With the permission in place, the same save now gets as far as the storage check.
        rig.grant({QStringLiteral("d1")});
        auto noQueue = c.enqueueDocument(QStringLiteral("d1"), QStringLiteral("<p>n</p>"), 0);
        QVERIFY(!waitResult(noQueue));
        QCOMPARE(c.errorMessage(), std::optional<QString>(QStringLiteral("Secure local storage isn't available.")));
        // Neither refusal may leave the new content showing.
        QCOMPARE(c.documents().at(0).content(), QStringLiteral("<p>x</p>"));
    }

    // canEditDocument: the first rule that applies answers.
    void canEditDocumentPrecedence() {
        ContentRig rig;
        rig.signIn();
        rig.setDocuments({documentRow(QStringLiteral("own"), QStringLiteral("Own")),
                          documentRow(QStringLiteral("other"), QStringLiteral("Other"), QStringLiteral("u2"))});
        auto &c = *rig.controller;
        // Local roles on a server before capabilities: the owner may edit, a stranger may not.
        QVERIFY(c.canEditDocument(QStringLiteral("own")));
        QVERIFY(!c.canEditDocument(QStringLiteral("other")));
        // Loaded capabilities decide, even against ownership.
        c.m_access.capabilitiesLoaded = true;
        c.m_access.documentCapabilities.insert(QStringLiteral("other"), Json{{"canEdit", true}});
        // The owner's own entry holds the string "yes", which is not a JSON true and so does not
        // count.
        c.m_access.documentCapabilities.insert(QStringLiteral("own"), Json{{"canEdit", "yes"}});
        QVERIFY(c.canEditDocument(QStringLiteral("other")));
        QVERIFY(!c.canEditDocument(QStringLiteral("own"))); // only a real true counts
        // A revoked document and a pending access change beat the capability.
        c.m_access.revokedDocumentIds.insert(QStringLiteral("other"));
        // The capability for "other" is still true here, so the refusal comes from the revocation
        // alone.
        QVERIFY(!c.canEditDocument(QStringLiteral("other")));
        c.m_access.revokedDocumentIds.clear();
        c.m_realtime.accessChangePending = true;
        QVERIFY(!c.canEditDocument(QStringLiteral("other")));
        c.m_realtime.accessChangePending = false;
        // Signed out without capabilities: nothing.
        c.m_access.capabilitiesLoaded = false;
        // With the capabilities switched off, ownership decides again; without a user no owner can
        // match, so even "own" is refused.
        c.m_session.user.reset();
        QVERIFY(!c.canEditDocument(QStringLiteral("own")));
    }

    void canEditDocumentInDemo() {
        // Repository and controller both receive a pointer to this clock. It is declared first and
        // therefore destroyed last.
        FakeClock clock;
        auto demo = std::make_shared<FixtureZidurezRepository>(&clock);
        ZidurezController::Options options;
        options.clock = &clock;
        ContentController c(demo, options);
        c.m_session.user = userU1();
        c.m_data.documents = SharedList<TaskDocument>(std::vector<TaskDocument>{
            documentRow(QStringLiteral("own"), QStringLiteral("Own")),
            documentRow(QStringLiteral("other"), QStringLiteral("Other"), QStringLiteral("u2"))});
        // Ownership decides in the demo as well, and an id that is not in the list is refused.
        QVERIFY(c.canEditDocument(QStringLiteral("own")));
        QVERIFY(!c.canEditDocument(QStringLiteral("other")));
        QVERIFY(!c.canEditDocument(QStringLiteral("missing")));
        // Closes the controller while the clock and the repository it was given still exist.
        c.dispose();
    }

    void docJsonKeyOrder() {
        const TaskDocument d = documentRow(QStringLiteral("d1"), QStringLiteral("T"));
        QStringList keys;
        const Json form = ContentController::_docJson(d);
        for (auto it = form.begin(); it != form.end(); ++it)
            keys << QString::fromStdString(it.key());
        // The order of the first nine keys is fixed and not alphabetical, so the form has to keep
        // the order in which the keys were inserted.
        QCOMPARE(keys.mid(0, 9), (QStringList{"id", "userId", "title", "content", "contentRevision", "status",
                                              "urgency", "customStatusId", "updatedAt"}));
        // `linkedGroupIds` must close the form; the keys between the ninth and the last are not
        // checked here.
        QCOMPARE(keys.last(), QStringLiteral("linkedGroupIds"));
    }
};

QTEST_GUILESS_MAIN(TestControllerDocuments)
#include "tst_controller_documents.moc"
