/*
 * Sends flashcard changes as JSON actions to one endpoint, through a controller that lets one
 * write run at a time, and can answer the same actions from fixture data. A write goes from
 * perform through a repository method and _send to the client's request, and a successful one is
 * followed by a refresh of the main controller. Failures travel back as exceptions, which perform
 * turns into a message and, for an unknown outcome or a 409, into a review state that holds back
 * further writes. The demo client edits copies of the controller's lists and hands them over in
 * one last step, so a refused action changes nothing.
 */
#include "app/features/flashcards_repository.h"

#include "app/core/errors.h"
#include "app/data/fixture_repository.h"
#include "app/data/zidurez_exception.h"
#include "app/models/json_read.h"
#include "app/state/controller/controller_errors.h"
#include "app/state/controller/zidurez_controller.h"

#include <QCoreApplication>

#include <algorithm>

namespace zidurez {

namespace {

const QString kFlashcardsPath = QStringLiteral("/api/flashcards");

Json revisionOf(const std::optional<qint64> &revision) { return jsonread::intOrNull(revision); }

} // namespace

// ---- the actions client ---------------------------------------------------------------------------

FlashcardsFeatureRepository::FlashcardsFeatureRepository(std::shared_ptr<ZidurezApiClient> client)
    : m_client(std::move(client)) {}

// The JSON reply is dropped: a caller learns the result only from the task finishing or throwing,
// and gets the changed records from a later refresh.
QCoro::Task<> FlashcardsFeatureRepository::_send(Json body) {
    // The client outlives this repository while a request runs.
    std::shared_ptr<ZidurezApiClient> client = m_client;
    auto sent = client->request(QStringLiteral("POST"), kFlashcardsPath, std::move(body));
    co_await std::move(sent);
}

QCoro::Task<> FlashcardsFeatureRepository::createDeck(QString groupId, QString title) {
    Json body = {{"action", "create-deck"}, {"groupId", groupId}, {"title", title}};
    auto sent = _send(std::move(body));
    co_await std::move(sent);
}

// The expected revision is the one the caller last saw, so a deck that changed in the meantime can
// be refused instead of overwritten. The demo client answers a mismatch with 409, which perform
// turns into a review.
QCoro::Task<> FlashcardsFeatureRepository::renameDeck(FlashcardDeck deck, QString title) {
    Json body = {{"action", "update-deck"},
                 {"groupId", deck.groupId()},
                 {"deckId", deck.id()},
                 {"expectedRevision", revisionOf(deck.revision())},
                 {"title", title}};
    auto sent = _send(std::move(body));
    co_await std::move(sent);
}

// No expected revision goes along. In the demo client hiding only edits a set of deck ids and
// leaves the deck and its revision as they are.
QCoro::Task<> FlashcardsFeatureRepository::hideDeck(FlashcardDeck deck, bool hidden) {
    Json body = {{"action", "set-deck-hidden"}, {"groupId", deck.groupId()}, {"deckId", deck.id()}, {"hidden", hidden}};
    auto sent = _send(std::move(body));
    co_await std::move(sent);
}

QCoro::Task<> FlashcardsFeatureRepository::deleteDeck(FlashcardDeck deck) {
    Json body = {{"action", "delete-deck"},
                 {"groupId", deck.groupId()},
                 {"deckId", deck.id()},
                 {"expectedRevision", revisionOf(deck.revision())}};
    auto sent = _send(std::move(body));
    co_await std::move(sent);
}

QCoro::Task<> FlashcardsFeatureRepository::createCard(QString groupId, std::optional<QString> deckId, QString front,
                                                      QString back, QString hint) {
    Json body = {{"action", "create-cards"}, {"groupId", groupId}};
    // The key is left out when no deck is chosen. The demo client then uses the group's main deck,
    // while a deckId it can't find is refused with 404.
    if (deckId) body["deckId"] = *deckId;
    body["cards"] = Json::array({Json{{"front", front}, {"back", back}, {"hint", hint}}});
    auto sent = _send(std::move(body));
    co_await std::move(sent);
}

// The body names no group; in the demo client the group comes from the card found by its id.
QCoro::Task<> FlashcardsFeatureRepository::updateCard(FlashcardItem card, QString front, QString back, QString hint) {
    Json body = {{"action", "update-card"},
                 {"cardId", card.id()},
                 {"expectedRevision", revisionOf(card.revision())},
                 {"front", front},
                 {"back", back},
                 {"hint", hint}};
    auto sent = _send(std::move(body));
    co_await std::move(sent);
}

QCoro::Task<> FlashcardsFeatureRepository::deleteCard(FlashcardItem card) {
    Json body = {{"action", "delete-card"}, {"cardId", card.id()}, {"expectedRevision", revisionOf(card.revision())}};
    auto sent = _send(std::move(body));
    co_await std::move(sent);
}

// The list must be the deck's complete new order, not just the moved cards: the demo client
// refuses one that lacks a card, repeats one or names a card of another deck.
QCoro::Task<> FlashcardsFeatureRepository::reorder(FlashcardDeck deck, QStringList cardIds) {
    Json body = {{"action", "reorder"},
                 {"groupId", deck.groupId()},
                 {"deckId", deck.id()},
                 {"expectedRevision", revisionOf(deck.revision())},
                 {"cardIds", jsonread::textList(cardIds)}};
    auto sent = _send(std::move(body));
    co_await std::move(sent);
}

// ---- the feature controller -----------------------------------------------------------------------

FlashcardsFeatureController::FlashcardsFeatureController(ZidurezController *controller,
                                                         std::unique_ptr<FlashcardsFeatureRepository> repository,
                                                         std::optional<QString> ownerId)
    : QObject(controller), m_controller(controller), m_repository(std::move(repository)), m_ownerId(std::move(ownerId)) {
    if (controller) {
        // An uncertain action may be resolved outside this object. When the last one is gone, this
        // lifts the block and drops the message without waiting for the next write.
        connect(controller, &ZidurezController::changed, this, [this] {
            if (m_uncertain && !_hasUncertain()) {
                _settleResolvedUncertain();
                _notify();
            }
        });
    }
}

FlashcardsFeatureController::~FlashcardsFeatureController() = default;

// Keeps one feature controller as a direct child of the main one, so that pages share its busy and
// review state. It is reused only while it is not disposed and was made for the current user.
FlashcardsFeatureController *FlashcardsFeatureController::obtain(ZidurezController *controller) {
    if (!controller) return nullptr;
    std::shared_ptr<ZidurezApiClient> client = controller->guardedApiClient();
    // The demo client steps in only over a fixture repository. With neither client the result is
    // null, so callers must check it.
    if (!client && controller->repository().fixtureRepository())
        client = std::make_shared<DemoFlashcardsClient>(controller, controller->sharedRepository());
    if (!client) return nullptr;
    const std::optional<QString> user =
        controller->user() ? std::optional<QString>(controller->user()->id()) : std::nullopt;
    auto *existing = controller->findChild<FlashcardsFeatureController *>(QString(), Qt::FindDirectChildrenOnly);
    if (existing && !existing->disposed() && existing->ownerId() == user) return existing;
    if (existing) {
        // Pages of the earlier account hold it weakly; its running write drops its result.
        existing->dispose();
        // Deletion waits for the event loop. Still a child until then, the disposed object could
        // be found by the next call ahead of its successor, which would then be passed over.
        existing->setParent(nullptr);
        existing->deleteLater();
    }
    return new FlashcardsFeatureController(controller, std::make_unique<FlashcardsFeatureRepository>(std::move(client)),
                                           user);
}

// Can be called repeatedly. It stops signals in both directions but doesn't cancel a running
// write, which still has to finish by itself.
void FlashcardsFeatureController::dispose() {
    if (m_disposed) return;
    m_disposed = true;
    if (m_controller) disconnect(m_controller, nullptr, this, nullptr);
}

void FlashcardsFeatureController::_notify() {
    if (!m_disposed) emit changed();
}

// Read from the main controller each time rather than from m_ownerId, so that comparing the value
// before and after a wait reveals a change of account.
std::optional<QString> FlashcardsFeatureController::_signedInId() const {
    if (!m_controller || !m_controller->user()) return std::nullopt;
    return m_controller->user()->id();
}

// Looks only at whether the main controller's list has entries, not at which operation they belong
// to.
bool FlashcardsFeatureController::_hasUncertain() const {
    return m_controller && !m_controller->uncertainActions().empty();
}

// Clears only a state that came from an uncertain action. A review after a 409 has m_uncertain
// false and stays until a refresh succeeds.
void FlashcardsFeatureController::_settleResolvedUncertain() {
    if (!m_uncertain || _hasUncertain()) return;
    m_uncertain = false;
    m_reviewRequired = false;
    m_message.reset();
}

// After an unknown outcome with a recorded action both flags are set, so the answer turns false as
// soon as the list empties, even before the flags are settled. After a 409 only m_reviewRequired
// is set, and the answer stays true.
bool FlashcardsFeatureController::needsReview() const {
    return _hasUncertain() || (m_reviewRequired && !m_uncertain);
}

// Hides the message of an uncertain action that has been resolved but not yet settled, in step
// with needsReview.
std::optional<QString> FlashcardsFeatureController::error() const {
    if (m_uncertain && !_hasUncertain()) return std::nullopt;
    return m_message;
}

// Returns true only when the write went through and the same user is still signed in after the
// reload. It declines with false, without a signal, while another write, a refresh or a review is
// pending. The group id serves only to drop the cached capability after a 403.
QCoro::Task<bool> FlashcardsFeatureController::perform(Write write, QString groupId) {
    _settleResolvedUncertain();
    if (m_disposed || !m_controller || m_busy || needsReview() || m_controller->refreshing() || !m_controller->user())
        co_return false;
    // The object may be deleted during any wait below, so each resumption has to test this pointer
    // before it touches a member.
    QPointer<FlashcardsFeatureController> self(this);
    const std::optional<QString> owner = _signedInId();
    // Set before the first wait, so that a second call made while this one is suspended is turned
    // away.
    m_busy = true;
    m_message.reset();
    m_uncertain = false;
    _notify();

    const auto ownerStays = [&self, &owner] { return self && self->m_controller && self->_signedInId() == owner; };
    bool outcome = false;
    std::exception_ptr error;
    try {
        auto sent = write(*m_repository);
        co_await std::move(sent);
        if (ownerStays()) {
            auto reload = self->m_controller->refresh();
            co_await std::move(reload);
            if (ownerStays()) {
                ZidurezController *controller = self->m_controller;
                // The write itself succeeded, so the outcome stays true. The lists may still hold
                // old revisions, though, so a review is required before the next write.
                if (controller->flashcardsError() || controller->errorMessage()) {
                    self->m_reviewRequired = true;
                    self->m_message = tr("The change was saved. Refresh and review the collection to continue.");
                }
                outcome = true;
            }
        }
    } catch (...) {
        // A handler can't contain co_await, so the exception is kept and dealt with below, where a
        // 401 or 403 needs to wait for a refresh.
        error = std::current_exception();
    }
    if (!self) co_return false;
    // After a change of account the failure is dropped, since it concerns the previous user's
    // write.
    if (error && ownerStays()) {
        const std::optional<ZidurezException> failure = zidurezErrorOf(error);
        if (failure && (failure->outcomeUnknown() || failure->status() == 409)) {
            m_reviewRequired = true;
            // Tied to the main controller's list: with an entry there, resolving it lifts the
            // review. Without one the flag stays false and refreshAndReview has to lift it.
            m_uncertain = failure->outcomeUnknown() && _hasUncertain();
            m_message = failure->outcomeUnknown()
                            ? tr("Couldn't confirm the change. Refresh and check whether it was applied before repeating it.")
                            : tr("The collection changed. Refresh and review before saving.");
        } else if (failure) {
            m_message = failure->message();
            const std::optional<int> status = failure->status();
            if (status == 403) m_controller->invalidateGroupCapability(groupId);
            if (status == 401 || status == 403) {
                auto reload = m_controller->refresh();
                co_await std::move(reload);
                if (!self) co_return false;
            }
        } else {
            m_message = tr("Couldn't save the change.");
        }
    }
    // Reached on success, on failure and after a change of account alike; otherwise the object
    // would refuse every later write.
    m_busy = false;
    _notify();
    co_return outcome;
}

// Lifts a review once the collection has been reloaded without errors for the same user. An open
// uncertain action keeps needsReview true even then, until it is resolved. A failed reload leaves
// the review in place and replaces the message.
QCoro::Task<bool> FlashcardsFeatureController::refreshAndReview() {
    if (m_disposed || !m_controller || m_busy || m_controller->refreshing()) co_return false;
    QPointer<FlashcardsFeatureController> self(this);
    const std::optional<QString> owner = _signedInId();
    m_busy = true;
    _notify();
    auto reload = m_controller->refresh();
    co_await std::move(reload);
    if (!self) co_return false;
    ZidurezController *controller = m_controller;
    // The owner must be present as well as equal, because two signed-out states would also compare
    // equal.
    const bool ok = owner && controller && _signedInId() == owner && !controller->flashcardsError() &&
                    !controller->errorMessage();
    if (ok) {
        m_reviewRequired = false;
        m_message.reset();
    } else {
        m_message = tr("Couldn't refresh the collection. Try again.");
    }
    m_busy = false;
    _notify();
    co_return ok;
}

// Reports whether this one operation was resolved, but clears the review only when none is left.
// With two open actions, resolving the first returns true and writes stay blocked.
QCoro::Task<bool> FlashcardsFeatureController::acknowledge(QString operationId) {
    if (m_disposed || !m_controller) co_return false;
    QPointer<FlashcardsFeatureController> self(this);
    auto resolve = m_controller->resolveUncertainAction(std::move(operationId));
    const bool resolved = co_await std::move(resolve);
    if (!self) co_return false;
    if (resolved && !_hasUncertain()) {
        m_reviewRequired = false;
        m_uncertain = false;
        m_message.reset();
        _notify();
    }
    co_return resolved;
}

// ---- the demo client ------------------------------------------------------------------------------

namespace {

// Translates at the time of the refusal. The context here must equal the one in the
// QT_TRANSLATE_NOOP marks, which only make the texts known to the translation tools and return
// them unchanged.
QString demoFlashcardsText(const char *text) { return QCoreApplication::translate("DemoFlashcardsClient", text); }

[[noreturn]] void demoRefuse(int status, const char *text) {
    throw ZidurezException(demoFlashcardsText(text), status, false, false);
}

[[noreturn]] void deckUnavailable(int status) { demoRefuse(status, QT_TRANSLATE_NOOP("DemoFlashcardsClient", "Deck not available.")); }
[[noreturn]] void cardUnavailable() { demoRefuse(404, QT_TRANSLATE_NOOP("DemoFlashcardsClient", "Card not available.")); }
[[noreturn]] void collectionChanged() { demoRefuse(409, QT_TRANSLATE_NOOP("DemoFlashcardsClient", "The collection changed.")); }

// A value the body must hold as text; anything else is a malformed request, not a refusal.
QString demoBodyText(const Json &map, std::string_view key) {
    const Json *value = jsonread::find(map, key);
    if (!value || !value->is_string()) throw FormatError(QStringLiteral("Missing text: ") + QString::fromUtf8(key.data(), qsizetype(key.size())));
    return jsonread::toText(*value);
}

// Gives a reference into the body instead of a copy, so the body must outlive its use.
const Json &demoBodyList(const Json &map, std::string_view key) {
    const Json *value = jsonread::find(map, key);
    if (!value || !value->is_array()) throw FormatError(QStringLiteral("Missing list: ") + QString::fromUtf8(key.data(), qsizetype(key.size())));
    return *value;
}

// The stored revision equals what the writer saw; an unknown revision never does.
bool revisionMatches(const std::optional<qint64> &revision, const Json &body) {
    // Two empty optionals compare equal, so without the first test an unknown stored revision
    // would match a body that has none. Callers also rely on it when they dereference the stored
    // revision after a match.
    return revision && jsonread::integerIfInteger(body, "expectedRevision") == revision;
}

// Returns a copy; a change to it reaches the list only through demoReplace.
template <typename T>
std::optional<T> demoFirst(const std::vector<T> &list, const std::optional<QString> &id) {
    if (!id) return std::nullopt;
    for (const T &record : list)
        if (record.id() == *id) return record;
    return std::nullopt;
}

// Does nothing when no stored record has the id.
template <typename T>
void demoReplace(std::vector<T> &list, const T &record) {
    for (T &stored : list)
        if (stored.id() == record.id()) {
            stored = record;
            return;
        }
}

// A fixed form, "main:g1" for group "g1", which lets create-cards find or make the deck and lets
// the rename and delete branches recognise and refuse it.
QString mainDeckId(const QString &groupId) { return QStringLiteral("main:") + groupId; }

} // namespace

DemoFlashcardsClient::DemoFlashcardsClient(ZidurezController *controller, std::shared_ptr<ZidurezRepository> repository)
    : m_controller(controller), m_repository(std::move(repository)),
      m_fixture(m_repository ? m_repository->fixtureRepository() : nullptr) {}

// One counter serves all prefixes, and ids already in the lists are skipped: with the counter at 2
// and "demo-card-3" taken, the result is "demo-card-4".
QString DemoFlashcardsClient::nextId(const QString &prefix, const Copies &copies) {
    for (;;) {
        const QString id = prefix + QLatin1Char('-') + QString::number(++m_counter);
        const bool taken = std::any_of(copies.decks.begin(), copies.decks.end(), [&](const FlashcardDeck &d) { return d.id() == id; }) ||
                           std::any_of(copies.cards.begin(), copies.cards.end(), [&](const FlashcardItem &c) { return c.id() == id; });
        if (!taken) return id;
    }
}

// An argument left empty keeps the deck's present value.
FlashcardDeck DemoFlashcardsClient::copyDeck(const FlashcardDeck &deck, std::optional<QString> title,
                                             std::optional<qint64> revision) {
    FlashcardDeck::Fields f = deck.fields();
    if (title) f.title = *title;
    if (revision) f.revision = *revision;
    return FlashcardDeck(std::move(f));
}

// A changed card counts as a change of its deck, so a writer with the older deck revision is
// refused on rename, reorder or delete. An unknown revision counts as 0 and becomes 1.
void DemoFlashcardsClient::advanceDeck(Copies &copies, const QString &deckId) {
    if (const std::optional<FlashcardDeck> deck = demoFirst(copies.decks, std::optional<QString>(deckId)))
        demoReplace(copies.decks, copyDeck(*deck, std::nullopt, deck->revision().value_or(0) + 1));
}

// A refusal thrown here is kept in the task and reaches the caller at its co_await, as a network
// failure would.
QCoro::Task<Json> DemoFlashcardsClient::request(QString method, QString path, std::optional<Json> body) {
    if (method != QLatin1String("POST") || path != kFlashcardsPath || !body || !body->is_object())
        demoRefuse(400, QT_TRANSLATE_NOOP("DemoFlashcardsClient", "Invalid action."));
    apply(*body);
    co_return Json();
}

void DemoFlashcardsClient::apply(const Json &body) {
    ZidurezController *controller = m_controller;
    if (!controller || !m_fixture) demoRefuse(400, QT_TRANSLATE_NOOP("DemoFlashcardsClient", "Invalid action."));
    Copies copies{controller->flashcardDecks().toVector(), controller->flashcardItems().toVector(),
                  controller->hiddenDeckIds()};

    const QString action = jsonread::textIfText(body, "action").value_or(QString());
    const std::optional<QString> bodyGroup = jsonread::textIfText(body, "groupId");
    std::optional<FlashcardDeck> deck = demoFirst(copies.decks, jsonread::textIfText(body, "deckId"));
    std::optional<FlashcardItem> card = demoFirst(copies.cards, jsonread::textIfText(body, "cardId"));
    // The record changed decides the group; a body that names another group does not reach it.
    if (deck && bodyGroup && *bodyGroup != deck->groupId()) deck.reset();
    if (card && bodyGroup && *bodyGroup != card->groupId()) card.reset();
    // A found record takes precedence over the body. If the body names group "a" but the deck
    // belongs to "b", the deck has been dropped above, "a" is checked for ownership, and the
    // action then runs without a deck.
    const std::optional<QString> groupId =
        deck ? std::optional<QString>(deck->groupId()) : card ? std::optional<QString>(card->groupId()) : bodyGroup;

    const std::optional<ZidurezUser> &user = controller->user();
    bool owned = false;
    // The group must belong to the signed-in user; being listed is not enough. With no user or no
    // group nothing is owned, and the refusal below also guarantees that groupId holds a value
    // afterwards.
    if (groupId && user)
        for (const TaskGroup &group : controller->groups())
            if (group.id() == *groupId && group.userId() == user->id()) owned = true;
    if (!owned) demoRefuse(403, QT_TRANSLATE_NOOP("DemoFlashcardsClient", "You don't have permission for this group."));
    const QString group = *groupId;

    if (action == QLatin1String("create-deck")) {
        FlashcardDeck::Fields f;
        f.id = nextId(QStringLiteral("demo-deck"), copies);
        f.groupId = group;
        f.title = demoBodyText(body, "title");
        f.revision = 0;
        f.collaborative = false;
        copies.decks.emplace_back(std::move(f));
    } else if (action == QLatin1String("update-deck")) {
        // The main deck can't be renamed, and the delete branch refuses it too; it can still be
        // hidden, filled and reordered.
        if (!deck || deck->id() == mainDeckId(group)) deckUnavailable(400);
        if (!revisionMatches(deck->revision(), body)) collectionChanged();
        demoReplace(copies.decks, copyDeck(*deck, demoBodyText(body, "title"), *deck->revision() + 1));
    } else if (action == QLatin1String("set-deck-hidden")) {
        if (!deck) deckUnavailable(404);
        if (jsonread::trueOnly(body, "hidden")) copies.hidden.insert(deck->id());
        else copies.hidden.remove(deck->id());
    } else if (action == QLatin1String("create-cards")) {
        if (!deck) {
            // A deck that was named but not found is an error. Only a body without a deckId falls
            // back to the main deck, which is made on first use.
            if (jsonread::has(body, "deckId")) deckUnavailable(404);
            deck = demoFirst(copies.decks, std::optional<QString>(mainDeckId(group)));
            if (!deck) {
                FlashcardDeck::Fields f;
                f.id = mainDeckId(group);
                f.groupId = group;
                f.title = QStringLiteral("Principal");
                f.revision = 0;
                f.collaborative = false;
                deck = FlashcardDeck(std::move(f));
                copies.decks.push_back(*deck);
            }
        }
        const Json &elements = demoBodyList(body, "cards");
        // New cards go after the deck's highest position, so a deletion never makes two cards share one.
        std::optional<qint64> highest;
        for (const FlashcardItem &existing : copies.cards)
            if (existing.deckId() == deck->id())
                highest = std::max(highest.value_or(existing.position().value_or(0)), existing.position().value_or(0));
        std::vector<FlashcardItem> made;
        for (const Json &element : elements) {
            if (!element.is_object()) throw FormatError(QStringLiteral("A card is not an object"));
            FlashcardItem::Fields f;
            f.groupId = group;
            f.deckId = deck->id();
            f.front = demoBodyText(element, "front");
            f.back = demoBodyText(element, "back");
            f.hint = jsonread::textIfText(element, "hint");
            f.due = true;
            f.revision = 0;
            // With positions 0, 1 and 4 in the deck, two new cards get 5 and 6; in an empty deck
            // they get 0 and 1.
            f.position = highest ? *highest + 1 : 0;
            highest = f.position;
            made.emplace_back(std::move(f));
        }
        // Ids are drawn only after the whole list has been read, so a malformed card uses up no
        // numbers.
        for (FlashcardItem &item : made) {
            FlashcardItem::Fields f = item.fields();
            f.id = nextId(QStringLiteral("demo-card"), copies);
            copies.cards.emplace_back(std::move(f));
        }
        // Raised once per request, however many cards it adds: three new cards take revision 4 to
        // 5.
        demoReplace(copies.decks, copyDeck(*deck, std::nullopt, deck->revision().value_or(0) + 1));
    } else if (action == QLatin1String("update-card")) {
        if (!card) cardUnavailable();
        if (!revisionMatches(card->revision(), body)) collectionChanged();
        FlashcardItem::Fields f = card->fields();
        f.front = demoBodyText(body, "front");
        f.back = demoBodyText(body, "back");
        // A body without a hint text keeps the card's present hint.
        if (const std::optional<QString> hint = jsonread::textIfText(body, "hint")) f.hint = hint;
        f.revision = *card->revision() + 1;
        demoReplace(copies.cards, FlashcardItem(std::move(f)));
        advanceDeck(copies, card->deckId());
    } else if (action == QLatin1String("delete-card")) {
        if (!card) cardUnavailable();
        if (!revisionMatches(card->revision(), body)) collectionChanged();
        // The card is a copy, so its deck id can still be read after the stored one is erased.
        std::erase_if(copies.cards, [&](const FlashcardItem &c) { return c.id() == card->id(); });
        advanceDeck(copies, card->deckId());
    } else if (action == QLatin1String("delete-deck")) {
        // Only a deck known not to be collaborative can go; an unknown value is refused like a
        // true one.
        if (!deck || deck->id() == mainDeckId(group) || deck->collaborative() != std::optional<bool>(false))
            deckUnavailable(403);
        if (!revisionMatches(deck->revision(), body)) collectionChanged();
        const QString id = deck->id();
        std::erase_if(copies.decks, [&](const FlashcardDeck &d) { return d.id() == id; });
        // The deck's cards and its hidden mark go with it, so that nothing is left pointing at a
        // missing deck.
        std::erase_if(copies.cards, [&](const FlashcardItem &c) { return c.deckId() == id; });
        copies.hidden.remove(id);
    } else if (action == QLatin1String("reorder")) {
        if (!deck) deckUnavailable(404);
        if (!deck->revision() || !revisionMatches(deck->revision(), body)) collectionChanged();
        const Json &list = demoBodyList(body, "cardIds");
        QSet<QString> deckCards;
        for (const FlashcardItem &c : copies.cards)
            if (c.deckId() == deck->id()) deckCards.insert(c.id());
        QStringList ids;
        for (const Json &entry : list) {
            if (!entry.is_string()) demoRefuse(400, QT_TRANSLATE_NOOP("DemoFlashcardsClient", "Invalid order."));
            ids << jsonread::toText(entry);
        }
        const QSet<QString> unique(ids.begin(), ids.end());
        // For a deck of a, b and c, the list a, b fails on its length, a, a, b on the duplicate,
        // and a, b, x on the comparison of the sets. An empty list passes for an empty deck.
        if (ids.size() != deckCards.size() || unique.size() != ids.size() || unique != deckCards)
            demoRefuse(400, QT_TRANSLATE_NOOP("DemoFlashcardsClient", "Invalid order."));
        // The place in the list becomes the position: c, a, b gives c 0, a 1 and b 2. Cards of
        // other decks aren't in the list and stay as they are.
        for (FlashcardItem &c : copies.cards) {
            const qsizetype index = ids.indexOf(c.id());
            if (index < 0) continue;
            FlashcardItem::Fields f = c.fields();
            f.position = index;
            c = FlashcardItem(std::move(f));
        }
        demoReplace(copies.decks, copyDeck(*deck, std::nullopt, *deck->revision() + 1));
        // The sort runs over the cards of all decks, where equal positions are common; being
        // stable, it keeps such cards in their earlier order.
        std::stable_sort(copies.cards.begin(), copies.cards.end(), [](const FlashcardItem &a, const FlashcardItem &b) {
            return a.position().value_or(0) < b.position().value_or(0);
        });
    } else {
        demoRefuse(400, QT_TRANSLATE_NOOP("DemoFlashcardsClient", "Invalid action."));
    }
    // Reached only when no branch has thrown. The refresh in perform follows it.
    m_fixture->replaceFlashcards(std::move(copies.decks), std::move(copies.cards), std::move(copies.hidden));
}

} // namespace zidurez
