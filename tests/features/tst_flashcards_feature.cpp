// Flashcard writes: the feature controller through the guarded client against the scriptable server
// (bodies, confirmations, conflicts, unconfirmed writes, refusals, sign-out), the registry that shares
// one feature controller per controller and user, and the demo client's answers.

#include "features/flashcards_rig.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {
using FcWrite = FlashcardsFeatureController::Write;
} // namespace

// QtTest stores column values as QVariant, so a write can be a data column only once its type is
// known to the meta-type system. The macro specialises a Qt template and therefore has to stand
// outside any namespace.
Q_DECLARE_METATYPE(FcWrite)

class TestFlashcardsFeature : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs each private slot as a test function, except that a name ending in _data
    // supplies the rows for the slot with the same stem. Renaming one of a pair without the other
    // leaves QFETCH without its columns.
    void goldenBodies_data();
    void goldenBodies();
    void conflictHoldsWritesUntilReview();
    void unconfirmedWrites_data();
    void unconfirmedWrites();
    void forbiddenResetsCapability();
    void signOutDuringWrite();
    void uncertainSettledElsewhereLeavesNoDeadEnd();
    void refusedWhileRefreshingOrSignedOut();
    void registry();
    void demoRefusals_data();
    void demoRefusals();
    void demoEffects();
    void demoThroughTheFeature();
};

// Each row holds the write to run, the exact JSON text it has to send and a reply that counts as
// confirmation. The expected numbers come from the helpers' defaults: the deck has revision 3 and
// the card revision 5, which reappear as expectedRevision in the bodies.
void TestFlashcardsFeature::goldenBodies_data() {
    QTest::addColumn<FcWrite>("write");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("reply");
    const FlashcardDeck deck = fcTestDeck(QStringLiteral("d1"), QStringLiteral("g1"));
    const FlashcardItem card = fcTestCard(QStringLiteral("c1"), QStringLiteral("d1"), QStringLiteral("g1"));
    QTest::newRow("create-deck") << FcWrite([](FlashcardsFeatureRepository &r) { return r.createDeck("g1", "Vocab"); })
                                 << R"({"action":"create-deck","groupId":"g1","title":"Vocab"})"
                                 << R"({"id":"d9","groupId":"g1","revision":0})";
    // The deck is captured by value because the lambda runs later, in goldenBodies(), when the
    // locals of this function are gone. The confirming reply carries revision 4, one above the 3
    // that was sent.
    QTest::newRow("update-deck") << FcWrite([deck](FlashcardsFeatureRepository &r) { return r.renameDeck(deck, "New"); })
                                 << R"({"action":"update-deck","groupId":"g1","deckId":"d1","expectedRevision":3,"title":"New"})"
                                 << R"({"id":"d1","revision":4})";
    // Hiding sends no expectedRevision, unlike renaming, deleting or reordering the same deck.
    QTest::newRow("set-deck-hidden") << FcWrite([deck](FlashcardsFeatureRepository &r) { return r.hideDeck(deck, true); })
                                     << R"({"action":"set-deck-hidden","groupId":"g1","deckId":"d1","hidden":true})"
                                     << R"({"deckId":"d1","hidden":true})";
    QTest::newRow("delete-deck") << FcWrite([deck](FlashcardsFeatureRepository &r) { return r.deleteDeck(deck); })
                                 << R"({"action":"delete-deck","groupId":"g1","deckId":"d1","expectedRevision":3})"
                                 << R"({"id":"d1","deleted":true})";
    // An empty hint is still sent, as "hint":"", rather than left out.
    QTest::newRow("create-cards in a deck")
        << FcWrite([](FlashcardsFeatureRepository &r) { return r.createCard("g1", QStringLiteral("d1"), "F", "B", ""); })
        << R"({"action":"create-cards","groupId":"g1","deckId":"d1","cards":[{"front":"F","back":"B","hint":""}]})"
        << R"({"deckId":"d1","count":1,"created":[{"id":"c9"}]})";
    // With std::nullopt as the deck, the deckId key is missing from the body altogether. The reply
    // then names the deck that took the card, here "main:g1", and that still has to count as
    // confirmation.
    QTest::newRow("create-cards mixed")
        << FcWrite([](FlashcardsFeatureRepository &r) { return r.createCard("g1", std::nullopt, "F", "B", "H"); })
        << R"({"action":"create-cards","groupId":"g1","cards":[{"front":"F","back":"B","hint":"H"}]})"
        << R"({"deckId":"main:g1","count":1,"created":[{"id":"c9"}]})";
    QTest::newRow("update-card") << FcWrite([card](FlashcardsFeatureRepository &r) { return r.updateCard(card, "F", "B", ""); })
                                 << R"({"action":"update-card","cardId":"c1","expectedRevision":5,"front":"F","back":"B","hint":""})"
                                 << R"({"id":"c1","revision":6})";
    QTest::newRow("delete-card") << FcWrite([card](FlashcardsFeatureRepository &r) { return r.deleteCard(card); })
                                 << R"({"action":"delete-card","cardId":"c1","expectedRevision":5})"
                                 << R"({"id":"c1","deleted":true})";
    // The new order goes out as the full list of ids, and the confirming reply repeats that list
    // along with the raised revision, 4 after 3.
    QTest::newRow("reorder") << FcWrite([deck](FlashcardsFeatureRepository &r) { return r.reorder(deck, {"c2", "c1"}); })
                             << R"({"action":"reorder","groupId":"g1","deckId":"d1","expectedRevision":3,"cardIds":["c2","c1"]})"
                             << R"({"deckId":"d1","revision":4,"cardIds":["c2","c1"]})";
}

// Each action is one guarded POST with its keys in order; a confirming reply gives true and one
// refresh, and leaves nothing held back.
void TestFlashcardsFeature::goldenBodies() {
    QFETCH(FcWrite, write);
    QFETCH(QString, body);
    QFETCH(QString, reply);
    FcServerRig rig;
    QVERIFY(rig.feature);
    // The reply has to be queued before the write starts, since the server answers from this
    // queue.
    rig.rig.server.enqueueFor("POST", "/api/flashcards", fcReply(parseJson(reply.toUtf8())));
    QSignalSpy changes(rig.feature, &FlashcardsFeatureController::changed);
    QVERIFY(rig.perform(write));
    QCOMPARE(fcPosts(rig.rig.server), 1);
    // The comparison is on the dumped text and not on parsed JSON, so a changed key order fails as
    // surely as a changed value.
    QCOMPARE(QString::fromStdString(fcLastPost(rig.rig.server).dump()), body);
    QCOMPARE(rig.c.refreshes, 1);
    QVERIFY(!rig.feature->busy());
    QVERIFY(!rig.feature->needsReview());
    QVERIFY(!rig.feature->error());
    QVERIFY(rig.c.uncertainActions().empty());
    // Only a lower bound is checked, so extra notifications during a write do not break the test,
    // while a single one would.
    QVERIFY(changes.count() >= 2);
}

// Follows one conflict through its whole life: the 409 sets the hold, a further write and a failed
// refresh leave it in place, and a clean refresh lifts it so that the next write reaches the
// server again.
void TestFlashcardsFeature::conflictHoldsWritesUntilReview() {
    FcServerRig rig;
    rig.rig.server.enqueueFor("POST", "/api/flashcards", AccountServer::fail(409));
    QVERIFY(!rig.perform(rig.rename()));
    QCOMPARE(*rig.feature->error(), QStringLiteral("The collection changed. Refresh and review before saving."));
    QVERIFY(rig.feature->needsReview());
    // A 409 is a definite answer, so no action is recorded as uncertain. The hold here rests on
    // the conflict alone, which is why refreshing lifts it without any acknowledgement.
    QVERIFY(rig.c.uncertainActions().empty());
    // Every later write is refused before anything is sent.
    QVERIFY(!rig.perform(rig.rename()));
    // The count is still 1, which shows that the second write was turned down locally and not by
    // another reply from the server.
    QCOMPARE(fcPosts(rig.rig.server), 1);
    // A refresh that reports an error keeps the hold.
    rig.c.m_session.errorMessage = QStringLiteral("Load failed");
    QVERIFY(!waitResult(rig.feature->refreshAndReview()));
    QCOMPARE(*rig.feature->error(), QStringLiteral("Couldn't refresh the collection. Try again."));
    QVERIFY(rig.feature->needsReview());
    // The session's error has to be cleared first, because refreshAndReview() judges the refresh
    // by it and would fail again.
    rig.c.m_session.errorMessage.reset();
    QVERIFY(waitResult(rig.feature->refreshAndReview()));
    QVERIFY(!rig.feature->needsReview());
    QVERIFY(!rig.feature->error());
    rig.confirmRename();
    QVERIFY(rig.perform(rig.rename()));
    // Two posts in all: the one that met the conflict and the one after the review. The held write
    // in between adds nothing.
    QCOMPARE(fcPosts(rig.rig.server), 2);
}

void TestFlashcardsFeature::unconfirmedWrites_data() {
    QTest::addColumn<bool>("drop");
    QTest::newRow("reply of the wrong shape") << false;
    QTest::newRow("dropped connection") << true;
}

// An unconfirmed write leaves its action uncertain: writes wait until it is acknowledged, and the
// message goes with the last uncertain action.
void TestFlashcardsFeature::unconfirmedWrites() {
    // Both rows leave it open whether the server applied the rename. Either the connection drops
    // before an answer, or an answer arrives whose revision is the string "four" where a number is
    // expected, so it cannot serve as confirmation.
    QFETCH(bool, drop);
    FcServerRig rig;
    rig.rig.server.enqueueFor("POST", "/api/flashcards",
                              drop ? FakeResponse::dropConnection() : fcReply({{"id", "d1"}, {"revision", "four"}}));
    QVERIFY(!rig.perform(rig.rename()));
    QCOMPARE(*rig.feature->error(),
             QStringLiteral("Couldn't confirm the change. Refresh and check whether it was applied before repeating it."));
    QVERIFY(rig.feature->needsReview());
    // The id names the recorded action and is what acknowledge() takes, so it has to be read while
    // the action is still pending.
    const QString opId = rig.uncertainId();
    QVERIFY(!opId.isEmpty());
    QVERIFY(!rig.perform(rig.rename()));
    QCOMPARE(fcPosts(rig.rig.server), 1);
    // Acknowledging needs a refresh since the write.
    QVERIFY(!waitResult(rig.feature->acknowledge(opId)));
    QVERIFY(rig.feature->needsReview());
    // The flag is set directly in place of running a refresh. It is the only thing that changes
    // between the refused acknowledgement and the accepted one, so it alone decides the outcome.
    rig.c.m_sync.refreshConfirmed = true;
    QVERIFY(waitResult(rig.feature->acknowledge(opId)));
    QVERIFY(!rig.feature->needsReview());
    QVERIFY(!rig.feature->error());
    rig.confirmRename();
    QVERIFY(rig.perform(rig.rename()));
}

// A 403 is treated differently from a 409: the server's own text is shown, the stored edit right
// for the group is dropped and a refresh is started, but later writes are not held.
void TestFlashcardsFeature::forbiddenResetsCapability() {
    FcServerRig rig;
    // The right to edit is set up and checked before the write, so that its absence afterwards can
    // only come from the refusal.
    rig.c.m_access.capabilitiesLoaded = true;
    rig.c.m_access.groupCapabilities.insert(QStringLiteral("g1"), Json{{"canEdit", true}});
    QVERIFY(rig.c.canEditGroup(QStringLiteral("g1")));
    rig.rig.server.enqueueFor("POST", "/api/flashcards", AccountServer::fail(403));
    QVERIFY(!rig.perform(rig.rename()));
    QCOMPARE(*rig.feature->error(), QStringLiteral("Server says 403"));
    QVERIFY(!rig.c.canEditGroup(QStringLiteral("g1")));
    QCOMPARE(rig.c.refreshes, 1);
    QVERIFY(!rig.feature->needsReview());
}

// The queued reply would confirm the rename, with the right id and revision 4. The write must
// still yield false, because the user it belonged to has gone by the time the reply arrives, and
// neither an error nor a refresh may follow.
void TestFlashcardsFeature::signOutDuringWrite() {
    FcServerRig rig;
    FakeResponse slow = fcReply({{"id", "d1"}, {"revision", 4}});
    // Holding the reply back for 200 ms keeps the write in flight while the test removes the user.
    slow.headDelayMs = 200;
    rig.rig.server.enqueueFor("POST", "/api/flashcards", slow);
    // The result is kept and not awaited here, so the busy state can be seen and the user reset
    // before the reply is handled. busy() has to be true as soon as perform() returns.
    auto write = rig.feature->perform(rig.rename(), QStringLiteral("g1"));
    QVERIFY(rig.feature->busy());
    rig.c.m_session.user.reset();
    QVERIFY(!waitResult(write));
    QVERIFY(!rig.feature->busy());
    QVERIFY(!rig.feature->error());
    QCOMPARE(rig.c.refreshes, 0);
}

// The uncertain action behind a failed write is settled in the sync review: the hold ends with it,
// and the next write does not leave a review requirement behind without any message.
void TestFlashcardsFeature::uncertainSettledElsewhereLeavesNoDeadEnd() {
    FcServerRig rig;
    // An empty object is a reply without the fields that would confirm the rename, so the action
    // becomes uncertain.
    rig.rig.server.enqueueFor("POST", "/api/flashcards", fcReply(Json::object()));
    QVERIFY(!rig.perform(rig.rename()));
    const QString opId = rig.uncertainId();
    QVERIFY(!opId.isEmpty());
    rig.c.m_sync.refreshConfirmed = true;
    // The action is settled through the main controller and not through the feature's
    // acknowledge(). The feature therefore has to notice by itself that the hold and its message
    // no longer apply.
    QVERIFY(waitResult(rig.c.resolveUncertainAction(opId)));
    QVERIFY(!rig.feature->needsReview());
    QVERIFY(!rig.feature->error());
    rig.confirmRename();
    QVERIFY(rig.perform(rig.rename()));
    QVERIFY(!rig.feature->needsReview());
    // A second confirmed write shows that the first one left no stale hold behind. With the
    // unconfirmed one at the start that makes three posts.
    rig.confirmRename();
    QVERIFY(rig.perform(rig.rename()));
    QCOMPARE(fcPosts(rig.rig.server), 3);
}

// Both refusals are silent: perform() gives false, sends nothing and sets no error.
// refreshAndReview() without a user does set one, since it was asked for a refresh it cannot
// deliver.
void TestFlashcardsFeature::refusedWhileRefreshingOrSignedOut() {
    FcServerRig rig;
    rig.c.m_sync.refreshing = true;
    QVERIFY(!rig.perform(rig.rename()));
    // The refresh flag is cleared before the user is removed, so that each condition is tested
    // alone.
    rig.c.m_sync.refreshing = false;
    rig.c.m_session.user.reset();
    QVERIFY(!rig.perform(rig.rename()));
    QCOMPARE(fcPosts(rig.rig.server), 0);
    QVERIFY(!rig.feature->error());
    QVERIFY(!waitResult(rig.feature->refreshAndReview()));
    QCOMPARE(*rig.feature->error(), QStringLiteral("Couldn't refresh the collection. Try again."));
}

// One feature controller per controller and user: reused by every page, made anew for another user.
void TestFlashcardsFeature::registry() {
    FcServerRig rig;
    // The conflict leaves the first user's feature controller with an error and a hold. Without
    // that state the later checks could not show that nothing carries over to the second user.
    rig.rig.server.enqueueFor("POST", "/api/flashcards", AccountServer::fail(409));
    QVERIFY(!rig.perform(rig.rename()));
    QCOMPARE(FlashcardsFeatureController::obtain(&rig.c), rig.feature);
    // A QPointer turns null when its object is destroyed, so the test may look at the old feature
    // controller after the change of user without knowing whether it was deleted or merely
    // disposed. It also keeps the inequality below meaningful if the old object is gone and its
    // address is used again.
    QPointer<FlashcardsFeatureController> old = rig.feature;
    rig.c.m_session.user = ZidurezUser::fromJson(Json{{"id", "u2"}, {"name", "Bo"}, {"email", "bo@example.com"}});
    FlashcardsFeatureController *other = FlashcardsFeatureController::obtain(&rig.c);
    QVERIFY(other && other != old);
    QVERIFY(!other->needsReview());
    QVERIFY(!other->error());
    QCOMPARE(other->ownerId(), std::optional<QString>(QStringLiteral("u2")));
    QVERIFY(!old || old->disposed());
    // Asking again for the same user returns the same object, so the change of user replaces the
    // entry once and not on each call.
    QCOMPARE(FlashcardsFeatureController::obtain(&rig.c), other);

    // The demo gets its own client; a controller with no client gets none.
    DemoControllerRig demo;
    FlashcardsFeatureController *demoFeature = FlashcardsFeatureController::obtain(demo.controller.get());
    QVERIFY(demoFeature);
    // The cast gives null for any other client type, so this proves that the demo controller was
    // paired with the demo client.
    QVERIFY(dynamic_cast<DemoFlashcardsClient *>(demoFeature->repository().client().get()));
    QVERIFY(!FlashcardsFeatureController::obtain(nullptr));
}

// ---- the demo client ---------------------------------------------------------------------------------

namespace {

// The demo controller with the seed's flashcards and one deck and card of the group shared with the
// demo user, the client over both, and a way to take the stored result back into the controller.
struct FcDemoRig {
    DemoControllerRig demo;
    OpenController &c;
    DemoFlashcardsClient client;

    FcDemoRig() : c(*demo.controller), client(demo.controller.get(), demo.repo) {
        // The lists are loaded before the shared records are added, because sync() replaces them
        // outright. The additions go into the controller's data and are not written through the
        // repo.
        sync();
        std::vector<FlashcardDeck> decks = c.flashcardDecks().toVector();
        // The revision is 0, matching the expectedRevision of 0 in the refusal rows for shared
        // records. Those rows are thus refused because of the group and not as stale.
        decks.push_back(fcTestDeck(QStringLiteral("deck-shared"), QStringLiteral("group-shared-1"), 0));
        std::vector<FlashcardItem> cards = c.flashcardItems().toVector();
        cards.push_back(fcTestCard(QStringLiteral("card-shared"), QStringLiteral("deck-shared"), QStringLiteral("group-shared-1"), 0, 0));
        c.m_data.flashcardDecks = SharedList<FlashcardDeck>(std::move(decks));
        c.m_data.flashcardItems = SharedList<FlashcardItem>(std::move(cards));
    }
    // Takes the stored workspace as the new truth: decks, cards and hidden ids in the controller
    // are replaced, not merged.
    void sync() {
        const Workspace w = waitResult(demo.repo->loadWorkspace());
        c.m_data.flashcardDecks = SharedList<FlashcardDeck>(w.decks());
        c.m_data.flashcardItems = SharedList<FlashcardItem>(w.cards());
        c.m_data.hiddenDeckIds = QSet<QString>(w.hiddenDeckIds().begin(), w.hiddenDeckIds().end());
    }
    // Runs one write to its end and then reloads, so the checks that follow see the stored result.
    // When the request is refused the exception leaves before sync(), and the controller keeps the
    // data it had.
    void send(const Json &body) {
        waitResult(client.request(QStringLiteral("POST"), QStringLiteral("/api/flashcards"), body));
        sync();
    }
    // Returns a copy, or std::nullopt if no deck has the id. The copy stays valid after the next
    // sync() replaces the list.
    std::optional<FlashcardDeck> deck(const QString &id) const {
        for (const FlashcardDeck &d : c.flashcardDecks())
            if (d.id() == id) return d;
        return std::nullopt;
    }
    std::optional<FlashcardItem> card(const QString &id) const {
        for (const FlashcardItem &item : c.flashcardItems())
            if (item.id() == id) return item;
        return std::nullopt;
    }
    // Keeps the order of the controller's list, which the check after a reorder depends on.
    QStringList cardIds() const {
        QStringList out;
        for (const FlashcardItem &item : c.flashcardItems()) out << item.id();
        return out;
    }
};

} // namespace

void TestFlashcardsFeature::demoRefusals_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // The method is the last parameter with POST as its default, since a single row needs another
    // one.
    const auto row = [](const char *name, const char *body, int status, const char *message, const char *method = "POST") {
        QTest::newRow(name) << QString::fromLatin1(method) << QString::fromUtf8(body) << status << QString::fromUtf8(message);
    };
    // The body is one that would be valid as a POST, so the method is the only thing wrong.
    row("not a post", R"({"action":"create-deck","groupId":"group-1","title":"T"})", 400, "Invalid action.", "GET");
    row("create-deck in a shared group", R"({"action":"create-deck","groupId":"group-shared-1","title":"T"})", 403,
        "You don't have permission for this group.");
    row("create-deck without a group", R"({"action":"create-deck","title":"T"})", 403, "You don't have permission for this group.");
    // The status for an unknown deck depends on the action: 400 when renaming, 404 when hiding,
    // adding cards or reordering, 403 when deleting. The message is the same each time, so the
    // status column is what tells them apart.
    row("update-deck missing", R"({"action":"update-deck","groupId":"group-1","deckId":"nope","expectedRevision":0,"title":"T"})",
        400, "Deck not available.");
    row("update-deck stale", R"({"action":"update-deck","groupId":"group-1","deckId":"deck-1","expectedRevision":7,"title":"T"})",
        409, "The collection changed.");
    row("set-deck-hidden missing", R"({"action":"set-deck-hidden","groupId":"group-1","deckId":"nope","hidden":true})", 404,
        "Deck not available.");
    row("create-cards unknown deck", R"({"action":"create-cards","groupId":"group-1","deckId":"nope","cards":[]})", 404,
        "Deck not available.");
    // The deck exists but belongs to group-1, and the answer is the same as for an id that does
    // not exist.
    row("create-cards deck of another group", R"({"action":"create-cards","groupId":"group-2","deckId":"deck-1","cards":[]})", 404,
        "Deck not available.");
    // No group is named and the card is unknown, so there is no group to hold a right in. That
    // gives the permission refusal and not "Card not available."
    row("update-card missing", R"({"action":"update-card","cardId":"nope","expectedRevision":0,"front":"F","back":"B"})", 403,
        "You don't have permission for this group.");
    row("update-card stale", R"({"action":"update-card","cardId":"card-1","expectedRevision":3,"front":"F","back":"B"})", 409,
        "The collection changed.");
    row("delete-card stale", R"({"action":"delete-card","cardId":"card-1","expectedRevision":3})", 409, "The collection changed.");
    row("delete-deck missing", R"({"action":"delete-deck","groupId":"group-1","deckId":"nope","expectedRevision":0})", 403,
        "Deck not available.");
    row("delete-deck stale", R"({"action":"delete-deck","groupId":"group-1","deckId":"deck-1","expectedRevision":2})", 409,
        "The collection changed.");
    row("reorder missing deck", R"({"action":"reorder","groupId":"group-1","deckId":"nope","expectedRevision":0,"cardIds":[]})", 404,
        "Deck not available.");
    // The ids are the deck's own, card-1 and card-2, so only the revision, 1 against the stored 0,
    // causes the refusal. The rows after it turn this round, with the right revision and a wrong
    // list.
    row("reorder stale", R"({"action":"reorder","groupId":"group-1","deckId":"deck-1","expectedRevision":1,"cardIds":["card-1","card-2"]})",
        409, "The collection changed.");
    row("reorder missing id", R"({"action":"reorder","groupId":"group-1","deckId":"deck-1","expectedRevision":0,"cardIds":["card-1"]})",
        400, "Invalid order.");
    row("reorder extra id",
        R"({"action":"reorder","groupId":"group-1","deckId":"deck-1","expectedRevision":0,"cardIds":["card-1","card-2","card-shared"]})",
        400, "Invalid order.");
    // Two ids are given and the deck has two cards, so comparing the lengths alone would let this
    // list through. The repeat of card-1 has to be noticed.
    row("reorder repeated id",
        R"({"action":"reorder","groupId":"group-1","deckId":"deck-1","expectedRevision":0,"cardIds":["card-1","card-1"]})", 400,
        "Invalid order.");
    row("review", R"({"action":"review","cardId":"card-1","grade":3})", 400, "Invalid action.");
    row("unknown action", R"({"action":"merge","groupId":"group-1"})", 400, "Invalid action.");
    // No group is named, so the card's own group decides and the answer is 403. Naming group-1
    // beside the same card gives 404, as the last row shows.
    row("write in a shared group", R"({"action":"delete-card","cardId":"card-shared","expectedRevision":0})", 403,
        "You don't have permission for this group.");
    // An owned group named beside a record of another group does not open that record.
    row("update-deck of a shared deck naming an owned group",
        R"({"action":"update-deck","groupId":"group-1","deckId":"deck-shared","expectedRevision":0,"title":"T"})", 400,
        "Deck not available.");
    row("delete-deck of a shared deck naming an owned group",
        R"({"action":"delete-deck","groupId":"group-1","deckId":"deck-shared","expectedRevision":0})", 403, "Deck not available.");
    row("reorder of a shared deck naming an owned group",
        R"({"action":"reorder","groupId":"group-1","deckId":"deck-shared","expectedRevision":0,"cardIds":["card-shared"]})", 404,
        "Deck not available.");
    row("update-card of a shared card naming an owned group",
        R"({"action":"update-card","groupId":"group-1","cardId":"card-shared","expectedRevision":0,"front":"F","back":"B"})", 404,
        "Card not available.");
    row("delete-card of a shared card naming an owned group",
        R"({"action":"delete-card","groupId":"group-1","cardId":"card-shared","expectedRevision":0})", 404, "Card not available.");
}

// Every refusal has its status and message and changes nothing.
void TestFlashcardsFeature::demoRefusals() {
    QFETCH(QString, method);
    QFETCH(QString, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    FcDemoRig rig;
    // The state is read from the repo and not from the controller, so the comparison would reveal
    // a refused request that had already stored something.
    const Workspace before = waitResult(rig.demo.repo->loadWorkspace());
    try {
        waitResult(rig.client.request(method, QStringLiteral("/api/flashcards"), parseJson(body.toUtf8())));
        QFAIL("the request was not refused");
    } catch (const ZidurezException &e) {
        QCOMPARE(e.status(), std::optional<int>(status));
        QCOMPARE(e.message(), message);
        // A refusal is a known outcome. If it were marked as unknown, it would look like a write
        // that may have been applied.
        QVERIFY(!e.outcomeUnknown());
    }
    const Workspace after = waitResult(rig.demo.repo->loadWorkspace());
    // Comparing the sizes first gives both numbers in the failure report, where the whole-list
    // check below only says that the lists differ.
    QCOMPARE(after.decks().size(), before.decks().size());
    QVERIFY(after.decks() == before.decks());
    QVERIFY(after.cards() == before.cards());
    QCOMPARE(after.hiddenDeckIds(), before.hiddenDeckIds());
}

// All steps run on one rig, so ids and revisions build on each other. Inserting, removing or
// moving a step shifts the numbers expected further down.
void TestFlashcardsFeature::demoEffects() {
    FcDemoRig rig;
    // Ids count on from the client's own counter, shared by decks and cards.
    rig.send({{"action", "create-deck"}, {"groupId", "group-1"}, {"title", "Verbos"}});
    QVERIFY(rig.deck(QStringLiteral("demo-deck-1")));
    QCOMPARE(rig.deck(QStringLiteral("demo-deck-1"))->revision(), std::optional<qint64>(0));
    rig.send({{"action", "create-cards"}, {"groupId", "group-1"}, {"deckId", "demo-deck-1"},
              {"cards", Json::array({Json{{"front", "F"}, {"back", "B"}}})}});
    // The deck took number 1, so the first card gets number 2. Adding it also raises the deck's
    // revision from 0 to 1.
    QVERIFY(rig.card(QStringLiteral("demo-card-2")));
    // A hint left out of the body stays absent and does not become an empty string.
    QVERIFY(!rig.card(QStringLiteral("demo-card-2"))->hint());
    QCOMPARE(rig.deck(QStringLiteral("demo-deck-1"))->revision(), std::optional<qint64>(1));

    // Without a deck the card goes to the group's main deck, made on demand.
    rig.send({{"action", "create-cards"}, {"groupId", "group-2"},
              {"cards", Json::array({Json{{"front", "F"}, {"back", "B"}, {"hint", "H"}}})}});
    // The id is built from the group, "main:" and "group-2", and uses no number from the counter:
    // the card made along with it is demo-card-3, directly after demo-card-2.
    const std::optional<FlashcardDeck> main = rig.deck(QStringLiteral("main:group-2"));
    QVERIFY(main);
    QCOMPARE(main->title(), QStringLiteral("Principal"));
    QCOMPARE(rig.card(QStringLiteral("demo-card-3"))->position(), std::optional<qint64>(0));
    QCOMPARE(rig.card(QStringLiteral("demo-card-3"))->deckId(), QStringLiteral("main:group-2"));
    // A new card has to be due already, so that it can be studied at once.
    QVERIFY(rig.card(QStringLiteral("demo-card-3"))->due());
    // The main deck is never renamed nor deleted.
    try {
        rig.send({{"action", "update-deck"}, {"groupId", "group-2"}, {"deckId", "main:group-2"}, {"expectedRevision", 1}, {"title", "X"}});
        QFAIL("renamed the main deck");
    } catch (const ZidurezException &e) {
        // The statuses 400 here and 403 for the deletion below are the ones the same actions give
        // for an unknown deck.
        QCOMPARE(e.status(), std::optional<int>(400));
    }
    try {
        rig.send({{"action", "delete-deck"}, {"groupId", "group-2"}, {"deckId", "main:group-2"}, {"expectedRevision", 1}});
        QFAIL("deleted the main deck");
    } catch (const ZidurezException &e) {
        QCOMPARE(e.status(), std::optional<int>(403));
    }

    // An edit keeps due state and position, raises the card's and the deck's revision.
    rig.send({{"action", "update-card"}, {"cardId", "card-2"}, {"expectedRevision", 0}, {"front", "F2"}, {"back", "B2"}});
    QCOMPARE(rig.card(QStringLiteral("card-2"))->front(), QStringLiteral("F2"));
    QCOMPARE(rig.card(QStringLiteral("card-2"))->revision(), std::optional<qint64>(1));
    QCOMPARE(rig.card(QStringLiteral("card-2"))->position(), std::optional<qint64>(1));
    QCOMPARE(rig.deck(QStringLiteral("deck-1"))->revision(), std::optional<qint64>(1));

    // After a deletion a new card goes after the highest position, never onto a kept card's.
    rig.send({{"action", "delete-card"}, {"cardId", "card-1"}, {"expectedRevision", 0}});
    QCOMPARE(rig.deck(QStringLiteral("deck-1"))->revision(), std::optional<qint64>(2));
    rig.send({{"action", "create-cards"}, {"groupId", "group-1"}, {"deckId", "deck-1"},
              {"cards", Json::array({Json{{"front", "N"}, {"back", "B"}}})}});
    // After card-1 is deleted only card-2 is left, at position 1. The highest position plus one
    // gives 2, whereas the number of cards, 1, would collide with card-2.
    QCOMPARE(rig.card(QStringLiteral("demo-card-4"))->position(), std::optional<qint64>(2));
    // The expected revision is the sum of the earlier steps on deck-1: the edit made it 1, the
    // deletion 2 and the new card 3.
    rig.send({{"action", "reorder"}, {"groupId", "group-1"}, {"deckId", "deck-1"}, {"expectedRevision", 3},
              {"cardIds", {"demo-card-4", "card-2"}}});
    QCOMPARE(rig.card(QStringLiteral("demo-card-4"))->position(), std::optional<qint64>(0));
    QCOMPARE(rig.card(QStringLiteral("card-2"))->position(), std::optional<qint64>(1));
    // The order of the reloaded list has to follow the new positions too, since code that walks
    // the list does not sort it here.
    QVERIFY(rig.cardIds().indexOf(QStringLiteral("demo-card-4")) < rig.cardIds().indexOf(QStringLiteral("card-2")));

    // Hiding touches only the hidden set; deleting a hidden deck also drops it from there.
    rig.send({{"action", "set-deck-hidden"}, {"groupId", "group-1"}, {"deckId", "demo-deck-1"}, {"hidden", true}});
    QVERIFY(rig.c.hiddenDeckIds().contains(QStringLiteral("demo-deck-1")));
    // The revision stays at 1 after hiding, so the deletion below can still send 1 without being
    // stale.
    QCOMPARE(rig.deck(QStringLiteral("demo-deck-1"))->revision(), std::optional<qint64>(1));
    rig.send({{"action", "delete-deck"}, {"groupId", "group-1"}, {"deckId", "demo-deck-1"}, {"expectedRevision", 1}});
    QVERIFY(!rig.deck(QStringLiteral("demo-deck-1")));
    // The deck's cards go with it: demo-card-2 was its only card.
    QVERIFY(!rig.card(QStringLiteral("demo-card-2")));
    QVERIFY(rig.c.hiddenDeckIds().isEmpty());

    // A body of the wrong shape is no refusal.
    QVERIFY_THROWS_EXCEPTION(FormatError, waitResult(rig.client.request(
        QStringLiteral("POST"), QStringLiteral("/api/flashcards"), Json{{"action", "create-deck"}, {"groupId", "group-1"}, {"title", 5}})));
}

// The demo road end to end: the feature controller writes through the demo client and reads the
// result back through the controller's refresh; a taken id moves the counter on.
void TestFlashcardsFeature::demoThroughTheFeature() {
    FcDemoRig rig;
    rig.send({{"action", "create-deck"}, {"groupId", "group-1"}, {"title", "A"}});
    // The feature controller obtained here brings its own demo client, separate from rig.client,
    // but both work on the same stored data. That is what makes the two counters meet.
    FlashcardsFeatureController *feature = FlashcardsFeatureController::obtain(&rig.c);
    QVERIFY(feature);
    FcWrite create = [](FlashcardsFeatureRepository &r) { return r.createDeck(QStringLiteral("group-1"), QStringLiteral("B")); };
    QVERIFY(waitResult(feature->perform(create, QStringLiteral("group-1"))));
    // The first client made "demo-deck-1"; this client's counter starts over and skips it.
    QStringList titles;
    // Id and title are joined into one string, so a single lookup proves that the new deck has
    // both, and the failure message can list what was there instead.
    for (const FlashcardDeck &d : rig.c.flashcardDecks()) titles << d.id() + u'=' + d.title();
    QVERIFY2(titles.contains(QStringLiteral("demo-deck-2=B")), qPrintable(titles.join(u',')));
    // A refusal reads as the demo's message.
    const FlashcardDeck stale = fcTestDeck(QStringLiteral("deck-1"), QStringLiteral("group-1"), 9);
    FcWrite rename = [stale](FlashcardsFeatureRepository &r) { return r.renameDeck(stale, QStringLiteral("X")); };
    QVERIFY(!waitResult(feature->perform(rename, QStringLiteral("group-1"))));
    QCOMPARE(*feature->error(), QStringLiteral("The collection changed. Refresh and review before saving."));
    QVERIFY(feature->needsReview());
    // The hold has to be lifted before the next write. Otherwise that write would be refused in
    // the feature controller and never reach the demo client whose message is checked below.
    QVERIFY(waitResult(feature->refreshAndReview()));
    FcWrite malformed = [](FlashcardsFeatureRepository &r) { return r.createCard(QStringLiteral("shared"), std::nullopt, "F", "B", ""); };
    QVERIFY(!waitResult(feature->perform(malformed, QStringLiteral("shared"))));
    QCOMPARE(*feature->error(), QStringLiteral("You don't have permission for this group."));
}

// Supplies main() and runs the slots above. As the Q_OBJECT class is declared in a .cpp file, the
// generated moc file has to be included after it for its meta-object code to be compiled.
QTEST_MAIN(TestFlashcardsFeature)
#include "tst_flashcards_feature.moc"
