// Flashcard review through the controller: the queued road against the scriptable server, the demo
// road, the refusals, the failures, and a review left queued that the queue's flush sends.

#include "../flow_rig.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// The deck id is derived from the group just as in deck(), so card("c3", "g2") belongs to the deck
// with id "deck-g2".
FlashcardItem card(const QString &id, const QString &groupId = QStringLiteral("g1")) {
    FlashcardItem::Fields f;
    f.id = id;
    f.groupId = groupId;
    f.deckId = QStringLiteral("deck-") + groupId;
    f.front = QStringLiteral("front");
    f.back = QStringLiteral("back");
    return FlashcardItem(std::move(f));
}

FlashcardDeck deck(const QString &groupId) {
    FlashcardDeck::Fields f;
    f.id = QStringLiteral("deck-") + groupId;
    f.groupId = groupId;
    f.title = groupId;
    return FlashcardDeck(std::move(f));
}

// Two cards in g1, one in g2 and a deck for each group, so that dropping g1 leaves exactly one
// card and one deck.
void seedCards(FlowController &c) {
    c.m_data.flashcardItems =
        SharedList<FlashcardItem>(std::vector<FlashcardItem>{card("c1"), card("c2"), card("c3", "g2")});
    c.m_data.flashcardDecks = SharedList<FlashcardDeck>(std::vector<FlashcardDeck>{deck("g1"), deck("g2")});
}

FakeResponse reviewed(const QString &cardId, int grade, const QString &dueAt) {
    return AccountServer::ok(QByteArray::fromStdString(
        Json{{"cardId", cardId}, {"grade", grade}, {"dueAt", dueAt}}.dump()));
}

// Returns a copy, so it has to be called again after each review to see the new due time.
std::optional<FlashcardItem> cardOf(const FlowController &c, const QString &id) {
    for (const FlashcardItem &item : c.flashcardItems()) {
        if (item.id() == id) return item;
    }
    return std::nullopt;
}

} // namespace

class TestControllerFlashcards : public QObject {
    Q_OBJECT
private slots:
    void reviewMergesTheNextDueTime();
    void refusals();
    void failures();
    void demoReviewRefreshes();
    void reviewLeftQueuedIsSentByTheFlush();
    void queuedReviewRefusedWith401EndsTheSession();
};

void TestControllerFlashcards::reviewMergesTheNextDueTime() {
    FlowRig rig;
    rig.activate();
    auto &c = *rig.controller;
    // With refreshes skipped, the new due time has to come from the reply merged into the list.
    c.skipRefresh = true;
    seedCards(c);
    // Set to true first, so that the review can be seen to clear it.
    c.m_sync.refreshConfirmed = true;

    rig.server.enqueueFor("POST", "/api/flashcards", reviewed("c1", 3, "2026-06-01T08:00:00.000Z"));
    // The task is not awaited yet: the coroutine runs up to its first suspension, so the review is
    // already under way when the next lines look at the state.
    auto first = c.reviewFlashcard(card("c1"), 3);
    // Only one review at a time, and the server's state is no longer taken as confirmed.
    QVERIFY(!c.m_sync.refreshConfirmed);
    // The first review is still open, so this one is turned away at once. The server never hears
    // of it, and the reply queued for c1 is not used up.
    QVERIFY(!waitResult(c.reviewFlashcard(card("c2"), 1)));
    QCOMPARE(*c.flashcardsError(), QStringLiteral("Refresh and review the card before continuing."));
    QVERIFY(waitResult(first));
    QCOMPARE(cardOf(c, "c1")->dueAt(), std::optional<QString>(QStringLiteral("2026-06-01T08:00:00.000Z")));
    QVERIFY(cardOf(c, "c1")->due());
    // Compares the whole body, so an additional field would fail as well.
    QCOMPARE(requestBody(rig.server.requests().last()), (Json{{"action", "review"}, {"cardId", "c1"}, {"grade", 3}}));
    // The key is released when the review ends. Left behind, it would make the card look as if it
    // were still being reviewed.
    QVERIFY(c.m_sync.guardedKeysInFlight.isEmpty());
    QCOMPARE(c.refreshes, 0);

    rig.server.enqueueFor("POST", "/api/flashcards", reviewed("c2", 4, "2026-07-01T08:00:00.000Z"));
    QVERIFY(waitResult(c.reviewFlashcard(card("c2"), 4)));
    // The July time is not due yet, while the June time given to c1 above is.
    QVERIFY(!cardOf(c, "c2")->due());

    // A reply the queue accepts but that is not this card's cannot be merged: a full refresh follows.
    QVERIFY(!c._mergeReview(card("c1"), Json{{"cardId", "c2"}, {"dueAt", "2026-07-01"}}));
    // The card id matches here but "soon" is not a date, so the reply is refused. In the next line
    // the reply is well formed and the card is missing from the list.
    QVERIFY(!c._mergeReview(card("c1"), Json{{"cardId", "c1"}, {"dueAt", "soon"}}));
    QVERIFY(!c._mergeReview(card("gone"), Json{{"cardId", "gone"}, {"dueAt", "2026-07-01"}}));
}

void TestControllerFlashcards::refusals() {
    FlowRig rig;
    rig.activate();
    auto &c = *rig.controller;
    seedCards(c);
    const QString refused = QStringLiteral("Refresh and review the card before continuing.");
    struct Gate {
        const char *name;
        std::function<void(FlowController &)> set;
    };
    const std::vector<Gate> gates = {
        {"refreshing", [](FlowController &x) { x.m_sync.refreshing = true; }},
        {"guarded action", [](FlowController &x) { x.m_sync.guardedActionRunning = true; }},
        {"task write", [](FlowController &x) { x.m_sync.pendingTaskIds.insert(QStringLiteral("t1")); }},
        {"uncertain review", [](FlowController &x) { x.m_content.pendingReviewIds.insert(QStringLiteral("c1")); }},
    };
    for (const Gate &gate : gates) {
        // One condition at a time, so a failure names the gate that let the review through.
        gate.set(c);
        QVERIFY2(!waitResult(c.reviewFlashcard(card("c1"), 2)), gate.name);
        QCOMPARE(*c.flashcardsError(), refused);
        // All four are reset whichever one was set; otherwise a leftover would hide a later gate
        // that does nothing.
        c.m_sync.refreshing = false;
        c.m_sync.guardedActionRunning = false;
        c.m_sync.pendingTaskIds.clear();
        c.m_content.pendingReviewIds.clear();
    }
    // 5 lies outside the accepted ratings. It gets a message of its own, because a refresh would
    // not help here.
    QVERIFY(!waitResult(c.reviewFlashcard(card("c1"), 5)));
    QCOMPARE(*c.flashcardsError(), QStringLiteral("Invalid rating."));
    // Covers the four gates and the invalid rating together: none of them sent a request or left
    // an operation in the queue.
    QCOMPARE(rig.requestsTo("POST", "/api/flashcards"), 0);
    QVERIFY(c.queue()->operations().empty());
}

void TestControllerFlashcards::failures() {
    FlowRig rig;
    rig.activate();
    auto &c = *rig.controller;
    c.skipRefresh = true;
    seedCards(c);

    // Refused with 403: every card and deck of that group goes.
    rig.server.enqueueFor("POST", "/api/flashcards", FakeResponse::json(403, R"({"error":"No access to the group."})"));
    QVERIFY(!waitResult(c.reviewFlashcard(card("c1"), 2)));
    QCOMPARE(*c.flashcardsError(), QStringLiteral("No access to the group."));
    // c1 was refused, but c2 goes too because it shares group g1. Of three cards only c3 remains,
    // and of two decks only that of g2.
    QCOMPARE(c.flashcardItems().size(), std::size_t(1));
    QCOMPARE(c.flashcardDecks().size(), std::size_t(1));
    QVERIFY(c.m_sync.guardedKeysInFlight.isEmpty());

    // An answer that does not confirm the review leaves the card blocked until a refresh settles it.
    rig.server.enqueueFor("POST", "/api/flashcards", AccountServer::ok(R"({"cardId":"c3"})"));
    // The reply names the card but has no grade and no due time, so it is unknown whether the
    // review counted.
    QVERIFY(!waitResult(c.reviewFlashcard(card("c3", "g2"), 2)));
    QVERIFY(c.m_content.pendingReviewIds.contains(QStringLiteral("c3")));
    QVERIFY(!waitResult(c.reviewFlashcard(card("c3", "g2"), 2)));
    QCOMPARE(*c.flashcardsError(), QStringLiteral("Refresh and review the card before continuing."));
    // Still two, the 403 and the unconfirmed one. The second try for c3 was stopped locally, which
    // keeps a review that may have counted from being sent twice.
    QCOMPARE(rig.requestsTo("POST", "/api/flashcards"), 2);

    // Without the queue nothing is sent.
    FlowRig bare(false);
    // Signs in without activating a queue. The review is refused with a message instead of being
    // sent directly, since it could not be recorded first.
    bare.signIn();
    seedCards(*bare.controller);
    QVERIFY(!waitResult(bare.controller->reviewFlashcard(card("c1"), 2)));
    QCOMPARE(*bare.controller->flashcardsError(), QStringLiteral("Secure local storage isn't available."));
}

void TestControllerFlashcards::demoReviewRefreshes() {
    FlowDemoRig rig;
    FlowController &c = *rig.controller;
    const Workspace workspace = waitResult(rig.demo->loadWorkspace());
    QVERIFY(!workspace.cards().empty());
    // Only the cards are taken over from the demo workspace, which is enough for a review.
    c.m_data.flashcardItems = SharedList<FlashcardItem>(workspace.cards());
    QVERIFY(waitResult(c.reviewFlashcard(workspace.cards().front(), 4)));
    // The demo road ends in one refresh, while the queued road merges the reply and needs none.
    QCOMPARE(c.refreshes, 1);
    QVERIFY(c.m_sync.guardedKeysInFlight.isEmpty());
}

void TestControllerFlashcards::reviewLeftQueuedIsSentByTheFlush() {
    FlowRig rig;
    rig.activate();
    auto &c = *rig.controller;
    seedCards(c);
    // A review recorded before the application stopped: activation blocks its card.
    const Json body = {{"action", "review"}, {"cardId", "c2"}, {"grade", 1}};
    // Puts the review into the queue directly, past reviewFlashcard, as if it came from an earlier
    // run.
    waitResult(c.queue()->enqueueAction(QStringLiteral("c2"), QStringLiteral("/api/flashcards"), body));
    // Set by hand because the queue was already active when the review was added.
    c.m_content.pendingReviewIds.insert(QStringLiteral("c2"));
    QVERIFY(!waitResult(c.reviewFlashcard(card("c2"), 3)));
    QCOMPARE(rig.requestsTo("POST", "/api/flashcards"), 0);

    rig.server.enqueueFor("POST", "/api/flashcards", reviewed("c2", 1, "2026-06-12T08:00:00.000Z"));
    // The sending may go on after this returns, hence the wait for the card to be unblocked in the
    // next line.
    waitResult(c._flushDurable(c.sessionEpoch()));
    QVERIFY(spinTill([&] { return !c.m_content.pendingReviewIds.contains(QStringLiteral("c2")); }));
    // Exactly one request, the recorded one with grade 1. The attempt with grade 3 was refused and
    // left nothing behind.
    QCOMPARE(rig.requestsTo("POST", "/api/flashcards"), 1);
    // A reply that nobody waits for is merged like any other, so the card shows its new due time
    // without a refresh.
    QCOMPARE(cardOf(c, "c2")->dueAt(), std::optional<QString>(QStringLiteral("2026-06-12T08:00:00.000Z")));
    QVERIFY(c.queue()->operations().empty());
    QVERIFY(c.m_sync.guardedKeysInFlight.isEmpty());
}

// The drain that sends reviews nobody waits for ends a forgotten session like every other write.
void TestControllerFlashcards::queuedReviewRefusedWith401EndsTheSession() {
    FlowRig rig;
    rig.activate();
    auto &c = *rig.controller;
    seedCards(c);
    const Json body = {{"action", "review"}, {"cardId", "c2"}, {"grade", 1}};
    waitResult(c.queue()->enqueueAction(QStringLiteral("c2"), QStringLiteral("/api/flashcards"), body));
    rig.server.enqueueFor("POST", "/api/flashcards", FakeResponse::json(401, R"({"error":"Session expired."})"));
    // Taken before the flush, because ending the session moves the epoch on.
    const qint64 epoch = c.sessionEpoch();
    waitResult(c._flushDurable(epoch));
    QVERIFY(spinTill([&] { return c.phase() == ZidurezPhase::signedOut; }));
    // A new epoch lets work started under the old session notice that its results no longer apply.
    QVERIFY(c.sessionEpoch() != epoch);
    QVERIFY(!c.user());
}

QTEST_GUILESS_MAIN(TestControllerFlashcards)
#include "tst_controller_flashcards.moc"
