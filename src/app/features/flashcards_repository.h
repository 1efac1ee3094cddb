#pragma once

// Flashcard writes: the client of the POST "/api/flashcards" actions, the state holder that the
// flashcards page sends every change through, and the in-memory client that answers the same actions
// in the demo workspace.

#include "app/core/json.h"
#include "app/data/api_client.h"
#include "app/models/flashcard.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zidurez {

class FixtureZidurezRepository;
class ZidurezController;
class ZidurezRepository;

// Turns each deck and card change into one POST "/api/flashcards" whose body names the action.
// Each operation completes when the client confirmed the write and fails with the client's error.
class FlashcardsFeatureRepository {
public:
    explicit FlashcardsFeatureRepository(std::shared_ptr<ZidurezApiClient> client);

    QCoro::Task<> createDeck(QString groupId, QString title);
    QCoro::Task<> renameDeck(FlashcardDeck deck, QString title);
    QCoro::Task<> hideDeck(FlashcardDeck deck, bool hidden);
    QCoro::Task<> deleteDeck(FlashcardDeck deck);
    // Without a deck the other side chooses one (the demo: the group's main deck).
    QCoro::Task<> createCard(QString groupId, std::optional<QString> deckId, QString front, QString back,
                             QString hint);
    QCoro::Task<> updateCard(FlashcardItem card, QString front, QString back, QString hint);
    QCoro::Task<> deleteCard(FlashcardItem card);
    // `cardIds`: every card of the deck once, in the new order.
    QCoro::Task<> reorder(FlashcardDeck deck, QStringList cardIds);

    const std::shared_ptr<ZidurezApiClient> &client() const { return m_client; }

private:
    QCoro::Task<> _send(Json body);

    std::shared_ptr<ZidurezApiClient> m_client;
};

// The state holder of flashcard writes for one controller and one signed-in user. One write or
// review refresh at a time; after every write the whole workspace is read again instead of patching
// the lists. A conflict or an unconfirmed write holds further writes back until the user has
// refreshed and reviewed the collection.
class FlashcardsFeatureController : public QObject {
    Q_OBJECT
public:
    // Starts one repository operation and gives its task.
    using Write = std::function<QCoro::Task<>(FlashcardsFeatureRepository &)>;

    // Lives as a child of `controller`; `ownerId` is the user signed in when it was made.
    FlashcardsFeatureController(ZidurezController *controller,
                                std::unique_ptr<FlashcardsFeatureRepository> repository,
                                std::optional<QString> ownerId);
    ~FlashcardsFeatureController() override;

    // The feature controller that the flashcards pages over `controller` share: the one made for the
    // signed-in user, else a new one (replacing the earlier). Null when there is no client to send
    // through: the page is then read-only.
    static FlashcardsFeatureController *obtain(ZidurezController *controller);

    QCoro::Task<bool> perform(Write write, QString groupId);
    QCoro::Task<bool> refreshAndReview();
    QCoro::Task<bool> acknowledge(QString operationId);

    bool busy() const { return m_busy; }
    bool needsReview() const;
    std::optional<QString> error() const;
    FlashcardsFeatureRepository &repository() const { return *m_repository; }
    const std::optional<QString> &ownerId() const { return m_ownerId; }
    bool disposed() const { return m_disposed; }
    void dispose();

signals:
    void changed();

private:
    void _notify();
    std::optional<QString> _signedInId() const;
    bool _hasUncertain() const;
    // The uncertain actions the review rested on were settled elsewhere: nothing holds writes back.
    void _settleResolvedUncertain();

    QPointer<ZidurezController> m_controller;
    std::unique_ptr<FlashcardsFeatureRepository> m_repository;
    std::optional<QString> m_ownerId;
    bool m_busy = false;
    bool m_reviewRequired = false;
    bool m_uncertain = false;
    std::optional<QString> m_message;
    bool m_disposed = false;
};

// The flashcard actions answered in memory for the demo workspace. Every request starts from copies
// of the controller's lists as the last refresh left them and, when it succeeds, writes the copies
// into the demo repository; the reply is always null. Refusals are ZidurezExceptions with a status.
class DemoFlashcardsClient : public ZidurezApiClient {
public:
    // `repository` must be the controller's own demo repository.
    DemoFlashcardsClient(ZidurezController *controller, std::shared_ptr<ZidurezRepository> repository);

    QCoro::Task<Json> request(QString method, QString path, std::optional<Json> body = std::nullopt) override;

    // One request's working copies.
    struct Copies {
        std::vector<FlashcardDeck> decks;
        std::vector<FlashcardItem> cards;
        QSet<QString> hidden;
    };
    // The prefix, "-" and the next counter value not yet used by a deck or card of `copies`.
    QString nextId(const QString &prefix, const Copies &copies);
    // The deck with its revision raised by one (0 when absent); nothing when it is not there.
    static void advanceDeck(Copies &copies, const QString &deckId);
    static FlashcardDeck copyDeck(const FlashcardDeck &deck, std::optional<QString> title = std::nullopt,
                                  std::optional<qint64> revision = std::nullopt);

private:
    void apply(const Json &body);

    QPointer<ZidurezController> m_controller;
    std::shared_ptr<ZidurezRepository> m_repository;
    FixtureZidurezRepository *m_fixture = nullptr;
    qint64 m_counter = 0;
};

} // namespace zidurez
