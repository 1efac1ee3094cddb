// Guarded actions: writes the caller waits for, recorded in the durable queue before they are sent so
// that an unclear outcome is never lost nor applied twice, and the restricted client that the
// controller hands to feature holders instead of its repository.

#include "app/data/api_client.h"
#include "app/data/durable_queue.h"
#include "app/data/zidurez_exception.h"
#include "app/state/controller/controller_errors.h"
#include "app/state/controller/zidurez_controller.h"

#include <QCoreApplication>

namespace zidurez {

namespace {

// Builds the 409 error used for actions refused before anything is recorded or sent, with a
// general text when no reason is given.
ZidurezException heldBack(std::optional<QString> reason = std::nullopt) {
    return ZidurezException(reason.value_or(QCoreApplication::translate("ZidurezController",
                                                                        "Refresh and review the pending actions before continuing.")),
                            409, false, false);
}

// Gives a value only for a JSON string; a number, a null or a missing field gives nullopt. An
// empty string does count as a value, which matters to callers that fall back to another field.
std::optional<QString> textField(const Json &body, const char *key) {
    const Json value = DurableQueue::fieldValue(body, key);
    if (!value.is_string()) return std::nullopt;
    return toQString(value.get<std::string>());
}

// Reads pass to the repository; the only writes let through are flashcard actions, and those go
// through the controller's guarded path. Everything else is refused before any request is made.
class GuardedApiClient : public ZidurezApiClient {
public:
    GuardedApiClient(QPointer<ZidurezController> controller, std::shared_ptr<ZidurezApiClient> client)
        : m_controller(std::move(controller)), m_client(std::move(client)) {}

    QCoro::Task<Json> request(QString method, QString path, std::optional<Json> body) override {
        if (method == QLatin1String("GET")) {
            // The local copy keeps the client alive until the reply arrives, even if this wrapper
            // is destroyed during the wait.
            auto client = m_client;
            auto sent = client->request(std::move(method), std::move(path), std::move(body));
            Json reply = co_await std::move(sent);
            co_return reply;
        }
        if (method == QLatin1String("POST") && path == QLatin1String("/api/flashcards") && body && body->is_object()) {
            // The most specific id wins: card, then deck, then group, then the word "unknown".
            const QString target = textField(*body, "cardId")
                                       .value_or(textField(*body, "deckId")
                                                     .value_or(textField(*body, "groupId").value_or(QStringLiteral("unknown"))));
            const QString action = textField(*body, "action").value_or(QString());
            // A review is keyed by the bare target id, while other actions get a prefix. Action
            // "create" on deck d7 gives "flashcards:create:d7"; a review of card c3 gives just
            // "c3".
            const QString key = action == QLatin1String("review")
                                    ? target
                                    : QStringLiteral("flashcards:") + action + QLatin1Char(':') + target;
            // The wrapper can outlive the controller, as it holds only a weak pointer. In that
            // case the write fails here with an error, while reads still work through the shared
            // client.
            QPointer<ZidurezController> controller = m_controller;
            if (!controller) throw ZidurezException(QCoreApplication::translate("ZidurezController", "Your session changed."), 409, true, false);
            auto guarded = controller->performGuardedAction(key, path, *body);
            Json reply = co_await std::move(guarded);
            co_return reply;
        }
        throw ZidurezException(QCoreApplication::translate("ZidurezController", "This operation isn't enabled in this client."), 403, false, false);
    }

private:
    QPointer<ZidurezController> m_controller;
    std::shared_ptr<ZidurezApiClient> m_client;
};

} // namespace

// Returns null when there is no shared client, so callers must test the result. Each call makes a
// new wrapper around that same client.
std::shared_ptr<ZidurezApiClient> ZidurezController::guardedApiClient() {
    std::shared_ptr<ZidurezApiClient> client = _sharedApiClient();
    if (!client) return nullptr;
    return std::make_shared<GuardedApiClient>(QPointer<ZidurezController>(this), std::move(client));
}

QCoro::Task<Json> ZidurezController::performGuardedAction(QString resourceId, QString path, Json body, QString method,
                                                          std::optional<Json> receipt) {
    // Taken before the first suspension, so it names the session in which the action was asked
    // for; _guardedRequest compares against it after each long wait.
    const qint64 epoch = m_session.sessionEpoch;
    // The test and the claim happen in one turn: a second caller is refused, never queued.
    if (!m_sync.queue || m_sync.offline || m_sync.refreshing || !m_sync.guardedKeysInFlight.isEmpty()
        || m_sync.guardedActionRunning || !uncertainActions().empty()) {
        // Said plainly when the cause is one the user can act on.
        if (!m_sync.queue && _apiClient()) throw heldBack(storageUnavailableText());
        throw heldBack(focusTimeWaitingText());
    }
    // Set before the request coroutine is created and awaited. From here until _guardedRequest
    // clears it, further guarded actions are refused.
    m_sync.guardedActionRunning = true;
    m_sync.guardedActionKey = resourceId;
    // A new action makes earlier confirmations stale, so the confirmed refresh, the reviewed notes
    // and the reviewed workflow all have to be given again.
    m_sync.refreshConfirmed = false;
    m_notes.reviewedNoteResources.clear();
    m_flow.workflowReviewed = false;
    _notify();
    auto run = _guardedRequest(std::move(resourceId), std::move(path), std::move(body), std::move(method),
                               std::move(receipt), epoch);
    Json reply = co_await std::move(run);
    co_return reply;
}

QCoro::Task<Json> ZidurezController::_guardedRequest(QString resourceId, QString path, Json body, QString method,
                                                      std::optional<Json> receipt, qint64 epoch) {
    QPointer<ZidurezController> self(this);
    // A share of its own keeps the queue alive across both waits, whatever happens to the
    // controller's member.
    std::shared_ptr<DurableQueue> queue = m_sync.queue;
    std::exception_ptr error;
    Json reply;
    try {
        DurableQueue::ActionOptions options;
        options.method = method;
        options.receipt = receipt;
        // Recording has to finish first, because sending works from the operation id it returns.
        // If recording throws, nothing is sent.
        auto enqueue = queue->enqueueAction(resourceId, path, body, options);
        const QString opId = co_await std::move(enqueue);
        auto send = queue->sendAction(opId);
        reply = co_await std::move(send);
        // A reply for an ended session isn't delivered. The throw lands in the handler below, and
        // the later check passes it on without touching the controller.
        if (!_alive(self, epoch)) throw ZidurezException(QCoreApplication::translate("ZidurezController", "Your session changed."), 409, true, false);
    } catch (...) {
        // The error is carried out of the handler because C++ doesn't allow co_await inside a
        // catch block, and the 401 case below has to wait.
        error = std::current_exception();
    }

    if (!error) {
        // The claim is released and announced before the deferred refresh starts, so that refresh
        // doesn't find this action still marked as running.
        m_sync.guardedActionRunning = false;
        m_sync.guardedActionKey.clear();
        _notify();
        _runDeferredRefresh(epoch);
        co_return reply;
    }
    // The controller may be gone or serving another session, so its members aren't touched; the
    // caller still gets the error.
    if (!_alive(self, epoch)) std::rethrow_exception(error);

    if (const std::optional<ZidurezException> failure = zidurezErrorOf(error)) {
        if (failure->outcomeUnknown()) m_sync.syncError = QCoreApplication::translate("ZidurezController", "An action is pending review; refresh before continuing.");
        if (failure->status() == 401) {
            auto signOut = _writeFailure(error);
            co_await std::move(signOut);
        } else if (failure->status() == 403) {
            // A 403 means that the stored rights for the group may be out of date. The group is
            // taken from the body, else from the card named there, else from the deck. For a body
            // with only cardId c3, the group of card c3 is used.
            std::optional<QString> groupId = textField(body, "groupId");
            if (!groupId) {
                if (const std::optional<QString> cardId = textField(body, "cardId")) {
                    for (const FlashcardItem &card : m_data.flashcardItems) {
                        if (card.id() == *cardId) groupId = card.groupId();
                    }
                }
            }
            if (!groupId) {
                if (const std::optional<QString> deckId = textField(body, "deckId")) {
                    for (const FlashcardDeck &deck : m_data.flashcardDecks) {
                        if (deck.id() == *deckId) groupId = deck.groupId();
                    }
                }
            }
            // An empty groupId in the body stops the lookups above, because it counts as present,
            // and then nothing is invalidated here.
            if (groupId && !groupId->isEmpty()) invalidateGroupCapability(*groupId);
        }
    }
    // Tested again because the wait in the 401 case may have ended the session.
    if (_alive(self, epoch)) {
        m_sync.guardedActionRunning = false;
        m_sync.guardedActionKey.clear();
        _notify();
        _runDeferredRefresh(epoch);
    }
    // Handling the failure never swallows it: the caller receives the original exception after the
    // controller's state has been settled.
    std::rethrow_exception(error);
}

} // namespace zidurez
