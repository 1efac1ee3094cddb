/*
 * Keeps the language choice in the local preferences and the one stored with the account in step.
 * Starting loads the preferences, begins listening for changes, reads the account with a GET and
 * then settles which side wins; later local changes go up through a PATCH. Uploads are serialised
 * by a shared completion in m_inFlight. The coroutines hold the object through a QPointer and test
 * it after each wait, because it may be destroyed while they are suspended.
 */
#include "app/state/account/account_language_sync.h"

#include "app/core/detach.h"
#include "app/data/zidurez_exception.h"
#include "app/state/controller/controller_services.h"

namespace zidurez {

namespace {

const char *const kKey = "preferredLanguage";

// The account's choice, when it holds one of the three names.
std::optional<AppLanguage> accountChoice(const Json &answer) {
    if (!answer.is_object())
        return std::nullopt;
    const auto value = answer.find(kKey);
    if (value == answer.end() || !value->is_string())
        return std::nullopt;
    const QString name = jsonString(*value);
    // "auto" counts as a real choice, so run() applies it. A missing or unrecognised value yields
    // nullopt, which lets run() send up the local choice instead.
    if (name != QLatin1String("auto") && name != QLatin1String("es") && name != QLatin1String("en"))
        return std::nullopt;
    return parseAppLanguage(*value);
}

// The destructor may already have completed an upload's completion by the time its PATCH returns,
// so completing has to tolerate a second call.
void completeOnce(SharedCompletion<void> &completion) {
    if (!completion.isCompleted())
        completion.complete();
}

} // namespace

AccountLanguageSync::AccountLanguageSync(AppLocalePrefs *prefs, Request request, std::function<bool()> isActive,
                                         QObject *parent)
    : QObject(parent), m_prefs(prefs), m_request(std::move(request)), m_isActive(std::move(isActive)) {}

AccountLanguageSync::~AccountLanguageSync() { releaseInFlight(); }

QCoro::Task<> AccountLanguageSync::start() { return run(QPointer<AccountLanguageSync>(this)); }

// Requests under way are not cancelled; their coroutines check the state again when they resume. A
// later start() does nothing, since run() returns at once when m_stopped is set.
void AccountLanguageSync::stop() {
    m_stopped = true;
    if (m_prefs)
        disconnect(m_prefs, nullptr, this, nullptr);
}

void AccountLanguageSync::releaseInFlight() {
    if (m_inFlight) {
        // The slot is emptied before completing, so that a resumed waiter does not find the old
        // upload still in it. Without this release, uploads queued behind a destroyed object would
        // wait on.
        SharedCompletion<void> waiting = *m_inFlight;
        m_inFlight.reset();
        completeOnce(waiting);
    }
}

void AccountLanguageSync::noteFailure(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const ZidurezException &e) {
        // These statuses say that the endpoint or the method does not exist, so upload() gives up
        // from then on instead of repeating a request that cannot succeed.
        if (e.status() == 404 || e.status() == 405)
            m_unsupported = true;
    } catch (...) {
        // Any other failure: the choice stays pending and goes up at the next chance.
    }
}

QCoro::Task<> AccountLanguageSync::run(QPointer<AccountLanguageSync> self) {
    if (!self || self->m_started || self->m_stopped || !self->m_prefs)
        co_return;
    self->m_started = true;
    QCoro::Task<> loading = self->m_prefs->load();
    co_await std::move(loading);
    if (!self || self->m_stopped || !self->m_prefs)
        co_return;
    // Listening starts once the file is read: its values are settled below, after the account's.
    connect(self->m_prefs, &AppLocalePrefs::changed, self, &AccountLanguageSync::onPrefsChanged);
    // Taken before the GET is sent: if the count goes from 0 to 1 while the answer is awaited,
    // that answer may predate the user's new choice and is not applied.
    const int uploadsBefore = self->m_uploadsStarted;

    Json answer;
    std::exception_ptr failure;
    try {
        QCoro::Task<Json> get = self->m_request(QStringLiteral("GET"), std::nullopt);
        answer = co_await std::move(get);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // The listener stays connected after a failed read, so later changes can still be uploaded
        // unless the failure marked the endpoint as unsupported.
        self->noteFailure(failure);
        co_return;
    }
    if (!self->active())
        co_return;

    const std::optional<AppLanguage> account = accountChoice(answer);
    // A choice uploaded while the account was read is newer than the account's answer.
    const bool uploadedMeanwhile = self->m_uploadsStarted != uploadsBefore;
    // Order of precedence: an unsent local choice beats the account, then an upload made during
    // the read, then the account's value. With none of these, a local choice other than automatic
    // is sent up to fill the gap.
    if (self->m_prefs->pendingUpload()) {
        QCoro::Task<> sending = upload(self);
        co_await std::move(sending);
    } else if (uploadedMeanwhile) {
        co_return;
    } else if (account) {
        self->m_prefs->applyFromAccount(*account);
    } else if (self->m_prefs->language() != AppLanguage::automatic) {
        QCoro::Task<> sending = upload(self);
        co_await std::move(sending);
    }
}

QCoro::Task<> AccountLanguageSync::upload(QPointer<AccountLanguageSync> self) {
    if (!self || self->m_unsupported || !self->active())
        co_return;
    // One upload at a time; a later one sends the choice current when its turn comes.
    while (self && self->m_inFlight) {
        // The copy keeps the completion alive even if the slot is reset or the object goes away.
        // Several waiters may wake together; the first takes the slot and the others loop to wait
        // for it.
        SharedCompletion<void> previous = *self->m_inFlight;
        co_await previous;
    }
    if (!self || self->m_unsupported || !self->active())
        co_return;

    // Captured before the request, so that markUploaded() confirms what was actually sent and not
    // a choice made in the meantime.
    const AppLanguage choice = self->m_prefs->language();
    ++self->m_uploadsStarted;
    SharedCompletion<void> mine;
    self->m_inFlight = mine;
    std::exception_ptr failure;
    try {
        std::optional<Json> body = Json{{kKey, appLanguageName(choice)}};
        QCoro::Task<Json> patch = self->m_request(QStringLiteral("PATCH"), std::move(body));
        co_await std::move(patch);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        completeOnce(mine);
        co_return;
    }
    if (failure)
        self->noteFailure(failure);
    else if (self->active())
        self->m_prefs->markUploaded(choice);
    // Clears only this upload's own entry, before waking the waiters, so the next one can take the
    // slot.
    if (self->m_inFlight && self->m_inFlight->sameAs(mine))
        self->m_inFlight.reset();
    completeOnce(mine);

    // If "es" was sent and the user switched to "en" during the PATCH, the new choice goes up now.
    // Requiring a different choice prevents a failed upload from retrying itself in an endless
    // loop.
    if (self && self->active() && !self->m_unsupported && self->m_prefs->pendingUpload()
        && self->m_prefs->language() != choice) {
        QCoro::Task<> again = upload(self);
        co_await std::move(again);
    }
}

void AccountLanguageSync::onPrefsChanged() {
    if (!active()) {
        stop();
        return;
    }
    // A change with nothing pending is not echoed back to the account. A slot cannot await, so the
    // upload runs detached.
    if (m_prefs->pendingUpload())
        detach(upload(QPointer<AccountLanguageSync>(this)));
}

namespace {

// Owns the sync object by value, so destroying the service also releases any uploads waiting in
// it.
class AccountLanguageSyncService : public AccountLanguageService {
public:
    AccountLanguageSyncService(AppLocalePrefs &prefs, AccountLanguageSync::Request request, std::function<bool()> isCurrent)
        : m_sync(&prefs, std::move(request), std::move(isCurrent)) {}
    void start() override { detach(m_sync.start()); }
    void stop() override { m_sync.stop(); }

private:
    AccountLanguageSync m_sync;
};

} // namespace

std::unique_ptr<AccountLanguageService> makeAccountLanguageSync(AppLocalePrefs &prefs, AccountLanguageSync::Request request,
                                                               std::function<bool()> isCurrent) {
    return std::make_unique<AccountLanguageSyncService>(prefs, std::move(request), std::move(isCurrent));
}

} // namespace zidurez
