// Flashcard review: one grade at a time, recorded in the durable queue and sent at once, its next due
// time merged from the server's answer. A review left queued (the application stopped before it was
// sent) blocks its card and is sent by the queue's flush.

#include "app/data/durable_queue.h"
#include "app/data/repository.h"
#include "app/data/zidurez_exception.h"
#include "app/models/json_read.h"
#include "app/state/controller/controller_errors.h"
#include "app/state/controller/zidurez_controller.h"

#include <QCoreApplication>

namespace zidurez {

namespace {

// The match is on the patch's "action" value, the same word that reviewFlashcard puts in the body
// it enqueues, so the two must change together.
bool isReview(const PendingOperation &op) {
    return op.isAction() && DurableQueue::fieldValue(op.patch(), "action") == Json("review");
}

// Counts a review of the card in whatever phase it is, not just one still waiting to be sent. A
// null queue answers false.
bool queueHoldsReview(const std::shared_ptr<DurableQueue> &queue, const QString &cardId) {
    if (!queue) return false;
    for (const PendingOperation &op : queue->operations()) {
        if (isReview(op) && op.resourceId() == cardId) return true;
    }
    return false;
}

} // namespace

// Resolves to true when no step threw and the session is still the one it began in. A grade that
// was saved while the session changed gives false.
QCoro::Task<bool> ZidurezController::reviewFlashcard(FlashcardItem card, int grade) {
    // A card in pendingReviewIds is refused because its earlier review may still be sent or may
    // already have counted. The check on guardedKeysInFlight looks for any key, so grading a
    // second card also waits for the first.
    if (m_sync.refreshing || m_sync.guardedActionRunning || !m_sync.pendingTaskIds.isEmpty() ||
        !m_sync.guardedKeysInFlight.isEmpty() || m_content.pendingReviewIds.contains(card.id())) {
        m_data.flashcardsError = tr("Refresh and review the card before continuing.");
        _notify();
        co_return false;
    }
    // After a wait the controller may be gone or another session may have begun, so both values
    // are kept for _alive, which is asked before members are used again.
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    const QString localKey = QStringLiteral("flashcards:") + card.groupId();
    m_sync.guardedKeysInFlight.insert(card.id());
    m_sync.refreshConfirmed = false;
    m_data.flashcardsError.reset();
    _markLocal(localKey);
    _notify();

    std::exception_ptr error;
    try {
        std::optional<Json> reply;
        // Without an API client the repository takes the grade itself and reply stays empty, which
        // leads to the reload below.
        if (!_apiClient()) {
            auto review = m_repository->reviewFlashcard(card, grade);
            co_await std::move(review);
        } else {
            // Checked before the enqueue, so that a grade outside 0 to 4 never enters the queue.
            // The catch below turns the exception into flashcardsError.
            if (grade < 0 || grade > 4) throw ZidurezException(tr("Invalid rating."), 400);
            std::shared_ptr<DurableQueue> queue = m_sync.queue;
            if (!queue) throw ZidurezException(storageUnavailableText());
            const Json body = {{"action", "review"}, {"cardId", card.id()}, {"grade", grade}};
            // The review enters the queue before it is sent, so if the application stops between
            // the two waits, _drainReviewOps can still find it.
            auto enqueue = queue->enqueueAction(card.id(), QStringLiteral("/api/flashcards"), body);
            const QString opId = co_await std::move(enqueue);
            auto send = queue->sendAction(opId);
            reply = co_await std::move(send);
        }
        if (_alive(self, epoch)) {
            _markLocal(localKey);
            // Removed before the reload, which should not run with the card still marked in
            // flight. The second removal further down serves the failure path and does nothing
            // here.
            m_sync.guardedKeysInFlight.remove(card.id());
            const bool merged = reply && _mergeReview(card, *reply);
            _notify();
            if (!merged) {
                auto reload = refresh();
                co_await std::move(reload);
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!_alive(self, epoch)) co_return false;
    if (error) {
        auto failed = _reviewFailed(card, error);
        co_await std::move(failed);
        if (!_alive(self, epoch)) co_return false;
    }
    m_sync.guardedKeysInFlight.remove(card.id());
    _notify();
    _runDeferredRefresh(epoch);
    co_return !error;
}

// Chooses by status: 401 hands over to _writeFailure and sets no message here, 403 also drops the
// group's cards, and other failures set a message. The pending mark comes before the 401 exit, so
// the card stays blocked in that case too.
QCoro::Task<> ZidurezController::_reviewFailed(FlashcardItem card, std::exception_ptr error) {
    const std::optional<ZidurezException> failure = zidurezErrorOf(error);
    // A review still in the queue will be sent by the flush: grading the card again would queue a
    // second review of it.
    if ((failure && failure->outcomeUnknown()) || queueHoldsReview(m_sync.queue, card.id())) {
        m_content.pendingReviewIds.insert(card.id());
        m_sync.refreshConfirmed = false;
    }
    if (failure && failure->status() == 401) {
        auto signOut = _writeFailure(error);
        co_await std::move(signOut);
        co_return;
    }
    // A refusal is taken to cover the whole group: its cards and decks leave the local lists, not
    // just the card that was graded.
    if (failure && failure->status() == 403) {
        std::vector<FlashcardItem> cards;
        for (const FlashcardItem &item : m_data.flashcardItems) {
            if (item.groupId() != card.groupId()) cards.push_back(item);
        }
        std::vector<FlashcardDeck> decks;
        for (const FlashcardDeck &deck : m_data.flashcardDecks) {
            if (deck.groupId() != card.groupId()) decks.push_back(deck);
        }
        m_data.flashcardItems = SharedList<FlashcardItem>(std::move(cards));
        m_data.flashcardDecks = SharedList<FlashcardDeck>(std::move(decks));
    }
    m_data.flashcardsError = failure ? failure->message() : tr("Couldn't save the review.");
}

// Returns false without touching the list when the answer is for another card, has no readable
// date, or the card is no longer loaded. reviewFlashcard then reloads instead.
bool ZidurezController::_mergeReview(const FlashcardItem &card, const Json &reply) {
    if (!reply.is_object() || jsonread::textIfText(reply, "cardId") != card.id()) return false;
    const std::optional<QString> dueAt = jsonread::textIfText(reply, "dueAt");
    const std::optional<DateTime> due = dueAt ? DateTime::tryParse(*dueAt) : std::nullopt;
    if (!due) return false;
    std::vector<FlashcardItem> cards = m_data.flashcardItems.toVector();
    bool found = false;
    for (FlashcardItem &item : cards) {
        if (item.id() != card.id()) continue;
        FlashcardItem::Fields fields = item.fields();
        fields.dueAt = *dueAt;
        // A card due at exactly the current time counts as due: with the clock at 10:00, a dueAt
        // of 10:00 gives true and 10:01 gives false.
        fields.due = !due->isAfter(m_clock->now());
        item = FlashcardItem(std::move(fields));
        found = true;
    }
    if (!found) return false;
    m_data.flashcardItems = SharedList<FlashcardItem>(std::move(cards));
    return true;
}

// ---- queued reviews nobody waits for -----------------------------------------------------------------

void ZidurezController::_drainReviewOps(qint64 epoch) {
    // A second request in the same session is dropped, but a new session may start its drain while
    // the old one is still waiting on a send.
    if (m_flowArea.reviewDrainRunning && m_flowArea.reviewDrainEpoch == epoch) return;
    _start(_runReviewDrain(epoch));
}

QCoro::Task<> ZidurezController::_runReviewDrain(qint64 epoch) {
    QPointer<ZidurezController> self(this);
    m_flowArea.reviewDrainRunning = true;
    m_flowArea.reviewDrainEpoch = epoch;
    // The conditions and the queue are read afresh on each turn, since both may have changed
    // during the send. A review started by the user stops the loop through guardedKeysInFlight.
    while (_alive(self, epoch) && !m_sync.offline && m_sync.queue && !m_sync.guardedActionRunning &&
           !m_sync.refreshing && m_sync.guardedKeysInFlight.isEmpty()) {
        std::optional<PendingOperation> next;
        for (const PendingOperation &op : m_sync.queue->operations()) {
            if (isReview(op) && op.phase() == PendingPhase::queued) {
                next = op;
                break;
            }
        }
        if (!next) break;
        const QString cardId = next->resourceId();
        std::optional<FlashcardItem> card;
        for (const FlashcardItem &item : m_data.flashcardItems) {
            if (item.id() == cardId) card = item;
        }
        m_sync.guardedKeysInFlight.insert(cardId);
        m_content.pendingReviewIds.insert(cardId);
        // This copy keeps the queue alive during the send even if m_sync.queue is replaced
        // meanwhile.
        std::shared_ptr<DurableQueue> queue = m_sync.queue;
        std::exception_ptr error;
        try {
            auto send = queue->sendAction(next->id());
            const Json reply = co_await std::move(send);
            if (_alive(self, epoch) && card) _mergeReview(*card, reply);
        } catch (...) {
            error = std::current_exception();
        }
        if (!_alive(self, epoch)) break;
        m_sync.guardedKeysInFlight.remove(cardId);
        if (hasStatus(error, 401)) {
            // The server forgot the session: it ends, and the review waits for the next sign-in.
            auto signOut = _writeFailure(error);
            co_await std::move(signOut);
            break;
        }
        // The block is lifted when no review of the card is left in the queue and the outcome is
        // known. After a timeout with an unknown outcome it stays, even if the queue is empty.
        if (!queueHoldsReview(m_sync.queue, cardId) && !(error && zidurezErrorOf(error) && zidurezErrorOf(error)->outcomeUnknown()))
            m_content.pendingReviewIds.remove(cardId);
        if (error) m_data.flashcardsError = errorText(error, tr("Couldn't save the review."));
        _notify();
        _runDeferredRefresh(epoch);
        // Without this stop, a review that failed and is still queued would be picked again at
        // once, over and over.
        if (error) break;
    }
    // A drain of session 4 that ends after session 5 has started its own finds epoch 5 here and
    // leaves the flag alone.
    if (self && m_flowArea.reviewDrainEpoch == epoch) m_flowArea.reviewDrainRunning = false;
}

} // namespace zidurez
