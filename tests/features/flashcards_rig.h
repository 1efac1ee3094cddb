/*
 * Starts a test from a controller that already holds deck d1 with cards c1 and c2, so a write can
 * run without loading anything first. A typical path queues a reply with confirmRename, hands the
 * closure from rename to perform, then reads fcPosts or fcLastPost for what was sent and
 * uncertainId for what stayed unresolved. Since perform blocks until the write ends, a reply meant
 * for it has to be queued beforehand.
 */
#pragma once

// Flashcard fixtures shared by the feature and screen tests: decks and cards, a server-mode
// controller with its feature controller, and the server's confirming replies.

#include "state/demo_controller_rig.h"
#include "state/flow_rig.h"

#include "app/features/flashcards_repository.h"

namespace zidurez::test {

inline FlashcardDeck fcTestDeck(const QString &id, const QString &groupId, std::optional<qint64> revision = 3) {
    FlashcardDeck::Fields f;
    f.id = id;
    f.groupId = groupId;
    f.title = id;
    f.revision = revision;
    f.collaborative = false;
    return FlashcardDeck(std::move(f));
}

inline FlashcardItem fcTestCard(const QString &id, const QString &deckId, const QString &groupId, qint64 revision = 5,
                         std::optional<qint64> position = std::nullopt) {
    FlashcardItem::Fields f;
    f.id = id;
    f.groupId = groupId;
    f.deckId = deckId;
    f.front = QStringLiteral("Front ") + id;
    f.back = QStringLiteral("Back ") + id;
    f.revision = revision;
    f.position = position;
    return FlashcardItem(std::move(f));
}

inline FakeResponse fcReply(const Json &data) { return AccountServer::ok(QByteArray::fromStdString(data.dump())); }

inline int fcPosts(const FakeHttpServer &server) {
    int n = 0;
    // The path must match exactly, so a POST to a longer path below it is not counted.
    for (const RecordedRequest &r : server.requests()) n += r.method == "POST" && r.path() == "/api/flashcards" ? 1 : 0;
    return n;
}

inline Json fcLastPost(const FakeHttpServer &server) {
    // Walks back from the newest request, so the first match is the latest POST. A null Json means
    // none was sent.
    for (auto it = server.requests().crbegin(); it != server.requests().crend(); ++it)
        if (it->method == "POST" && it->path() == "/api/flashcards") return requestBody(*it);
    return Json();
}

// A signed-in controller with its queue, one deck and two cards of group g1, and its feature
// controller through the guarded client; refreshes are counted and load nothing.
struct FcServerRig {
    FlowRig rig;
    // Bound to the controller inside rig, so rig must stay declared above it: members are
    // initialised in declaration order.
    FlowController &c;
    FlashcardsFeatureController *feature = nullptr;
    FlashcardDeck deck = fcTestDeck(QStringLiteral("d1"), QStringLiteral("g1"));
    FlashcardItem card = fcTestCard(QStringLiteral("c1"), QStringLiteral("d1"), QStringLiteral("g1"));

    FcServerRig() : c(*rig.controller) {
        rig.activate();
        c.skipRefresh = true;
        c.m_data.flashcardDecks = SharedList<FlashcardDeck>(std::vector<FlashcardDeck>{deck});
        c.m_data.flashcardItems = SharedList<FlashcardItem>(std::vector<FlashcardItem>{
            card, fcTestCard(QStringLiteral("c2"), QStringLiteral("d1"), QStringLiteral("g1"))});
        feature = FlashcardsFeatureController::obtain(&c);
    }

    bool perform(FlashcardsFeatureController::Write write) { return waitResult(feature->perform(std::move(write), QStringLiteral("g1"))); }
    FlashcardsFeatureController::Write rename() const {
        // The closure carries its own copy of the deck, so it does not refer back to this struct
        // when it runs.
        const FlashcardDeck d = deck;
        return [d](FlashcardsFeatureRepository &r) { return r.renameDeck(d, QStringLiteral("New")); };
    }
    // Revision 4 is one above the 3 that fcTestDeck gives d1 by default.
    void confirmRename() { rig.server.enqueueFor("POST", "/api/flashcards", fcReply({{"id", "d1"}, {"revision", 4}})); }
    QString uncertainId() const {
        const std::vector<PendingOperation> ops = c.uncertainActions();
        return ops.empty() ? QString() : ops.front().id();
    }
};


} // namespace zidurez::test
