// Beginning and ending sessions: password, browser and Apple sign-in, registration, sign-out,
// account deletion, and the two failure handlers every operation uses.

#include "app/data/account_api.h"
#include "app/data/http_repository.h"
#include "app/data/repository.h"
#include "app/features/crm_repository.h"
#include "app/platform/apple_nonce.h"
#include "app/state/controller/controller_errors.h"
#include "app/state/controller/zidurez_controller.h"


namespace zidurez {

namespace {

// The longest time logout waits for the vault to close before it goes on to sign out at the
// repository.
constexpr Duration kVaultCloseLimit = std::chrono::seconds(3);

// The shared pointer is taken by value, so the coroutine's own frame keeps the repository alive
// until the login has finished.
QCoro::Task<> passwordSignIn(std::shared_ptr<ZidurezRepository> repository, QString email, QString password) {
    auto signingIn = repository->login(std::move(email), std::move(password));
    co_await std::move(signingIn);
}

// `owner` keeps the repository alive while its call runs.
QCoro::Task<> grantSignIn(std::shared_ptr<ZidurezRepository> owner, HttpZidurezRepository *http,
                          MobileGrant grant) {
    auto exchanging = http->exchangeMobileGrant(std::move(grant));
    co_await std::move(exchanging);
    // Releases the repository as soon as the exchange is done. If the exchange throws, the end of
    // the frame releases it instead.
    owner.reset();
}

QCoro::Task<> appleSignIn(std::shared_ptr<ZidurezRepository> owner, HttpZidurezRepository *http,
                          AppleCredential credential, QString nonce) {
    // Takes the plain nonce, while the Apple sheet was given only its hash; the server needs the
    // plain one to match it against the credential.
    auto signingIn = http->loginWithApple(std::move(credential), std::move(nonce));
    co_await std::move(signingIn);
    owner.reset();
}

// Closes the people vault on the server and answers `done`; failures do not matter at sign-out.
QCoro::Task<> closeVaultQuietly(std::shared_ptr<CrmRepository> crm, SharedCompletion<void> done) {
    try {
        auto closing = crm->closeVault();
        co_await std::move(closing);
    } catch (...) {
    }
    // The time limit in logout may have completed this already, so it is checked first. Both sides
    // hold copies of one completion.
    if (!done.isCompleted())
        done.complete();
}

// Reads the outcome by rethrowing, as an exception_ptr can't be asked for its type. The null test
// is needed because rethrowing a null pointer is undefined behaviour. Other exception types give
// an empty answer.
std::optional<GoogleSignInOutcome> googleOutcomeOf(std::exception_ptr error) {
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const GoogleSignInException &e) {
        return e.outcome();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

bool ZidurezController::supportsGoogleLogin() const {
    const HttpZidurezRepository *http = _httpRepository();
    return http && http->supportsServerOAuth(QStringLiteral("google"));
}

// Apple sign-in is offered through the native authorizer or the server's browser flow; either is
// enough, but without an HTTP repository neither is.
bool ZidurezController::supportsAppleLogin() const {
    const HttpZidurezRepository *http = _httpRepository();
    if (!http)
        return false;
    const bool native = m_services.appleAuthorizer && m_services.appleAuthorizer->available();
    return native || http->supportsServerOAuth(QStringLiteral("apple"));
}

// The single path into a session, used by password, browser and Apple sign-in; `action` is the
// part that differs. It reports through phase, errorMessage and a notification rather than by
// throwing, so callers look at the state afterwards. After each await the epoch is checked, and a
// sign-in that has been overtaken stops without touching the newer state.
QCoro::Task<> ZidurezController::_signIn(std::function<QCoro::Task<>()> action) {
    QPointer<ZidurezController> self(this);
    // Raised before anything else, so that work still running for the previous session sees that
    // its epoch is over.
    const qint64 epoch = ++m_session.sessionEpoch;
    _clear();
    m_session.errorMessage.reset();
    m_session.authNotice.reset();
    m_session.phase = ZidurezPhase::loading;
    _notify();

    std::exception_ptr error;
    try {
        auto signIn = action();
        co_await std::move(signIn);
        if (!_alive(self, epoch))
            co_return;
        auto meTask = m_repository->me();
        ZidurezUser me = co_await std::move(meTask);
        if (!_alive(self, epoch))
            co_return;
        // Set before the workspace is loaded, which decides how a later failure ends: _failure
        // then keeps the phase ready with a message, while a failure before this point leads to
        // the error phase or signed out.
        m_session.user = me;
        auto load = m_repository->loadWorkspace();
        Workspace workspace = co_await std::move(load);
        if (!_alive(self, epoch))
            co_return;
        auto activate = _activateQueue(epoch);
        co_await std::move(activate);
        if (!_alive(self, epoch))
            co_return;
        std::optional<Json> raw = _apply(workspace);
        _scheduleSnapshot(workspace, epoch, std::move(raw));
        auto settle = _settleLoad(epoch);
        // False means the load didn't settle for this epoch, and the method ends here without
        // marking the session ready.
        if (!co_await std::move(settle))
            co_return;
        auto prefs = _loadDevicePreferences(epoch);
        co_await std::move(prefs);
        if (!_alive(self, epoch))
            co_return;
        // Ready only after the workspace and the device preferences are in place, so no screen
        // draws the session half loaded.
        m_session.phase = ZidurezPhase::ready;
        _startAccountLanguage(epoch);
        // Started without being awaited: the sign-in finishes while the queued writes and the
        // shares are still under way.
        _start(_flushDurable(epoch));
        _connectEvents(epoch);
        // Invitations waiting for the user show with the workspace, not at the next refresh.
        _start(loadShares());
        _scheduleNoteSummary();
        if (NotesSyncService *notes = notesSync())
            notes->restorePending();
    } catch (...) {
        // The error is handled after the block because co_await isn't allowed in a handler and a
        // 401 has to await the repository's logout.
        error = std::current_exception();
    }
    if (error) {
        if (!_alive(self, epoch))
            co_return;
        if (hasStatus(error, 401)) {
            // Our own epoch has just been replaced here, so after the logout only the controller's
            // existence is tested; _alive with the old epoch would fail.
            ++m_session.sessionEpoch;
            auto signOut = m_repository->logout();
            try {
                co_await std::move(signOut);
            } catch (...) {
                // The refused credentials are dropped locally whatever the server says.
            }
            if (!self)
                co_return;
        }
        _failure(error);
    }
    // Reached on success and on handled failure alike, since _failure sets the state without
    // notifying.
    _notify();
}

QCoro::Task<> ZidurezController::login(QString email, QString password) {
    std::shared_ptr<ZidurezRepository> repository = m_repository;
    // The lambda is an ordinary function that copies its captures into passwordSignIn's
    // parameters, so the running coroutine doesn't depend on the lambda's lifetime.
    auto run = _signIn([repository, email, password] { return passwordSignIn(repository, email, password); });
    co_await std::move(run);
}

// Resets the three flags together, after both a finished and a cancelled browser sign-in.
// loginWithApple tells a native sheet from a browser flow by their combination, so they mustn't
// drift apart.
void ZidurezController::_endServerOAuth() {
    m_session.serverLoginRunning = false;
    m_session.serverLoginProvider.reset();
    m_session.appleLoginRunning = false;
}

// Turns a GoogleSignInException into screen state: cancelled shows nothing, linkSent a notice,
// failed an error. For other errors it returns false and changes nothing, leaving the text to the
// caller. The pointer must not be null.
bool ZidurezController::_googleOutcome(std::exception_ptr error) {
    std::optional<QString> message;
    std::optional<GoogleSignInOutcome> outcome;
    try {
        std::rethrow_exception(error);
    } catch (const GoogleSignInException &e) {
        outcome = e.outcome();
        message = e.message();
    } catch (...) {
        return false;
    }
    _clear();
    m_session.phase = ZidurezPhase::signedOut;
    switch (*outcome) {
    case GoogleSignInOutcome::cancelled:
        m_session.errorMessage.reset();
        m_session.authNotice.reset();
        break;
    case GoogleSignInOutcome::linkSent:
        m_session.errorMessage.reset();
        m_session.authNotice = message;
        break;
    case GoogleSignInOutcome::failed:
        m_session.errorMessage = message;
        m_session.authNotice.reset();
        break;
    }
    return true;
}

// Browser sign-in for Google and Apple: authorize with the server, then pass the grant to _signIn.
// A second call cancels a running one first. True means the session reached the ready phase.
QCoro::Task<bool> ZidurezController::_serverLogin(QString provider) {
    HttpZidurezRepository *http = _httpRepository();
    if (!http)
        co_return false;
    QPointer<ZidurezController> self(this);
    if (m_session.serverLoginRunning) {
        auto cancel = cancelServerLogin();
        co_await std::move(cancel);
        if (!self)
            co_return false;
    }
    // Marks this attempt. If it is number 5 and the user starts again, the cancel raises the
    // counter to 6 and the new attempt takes 7; when the first one returns it finds 7 instead of 5
    // and leaves everything alone.
    const qint64 generation = ++m_session.serverLoginGeneration;
    m_session.serverLoginRunning = true;
    m_session.serverLoginProvider = provider;
    m_session.retryLoginProvider.reset();
    if (provider == QLatin1String("apple"))
        m_session.appleLoginRunning = true;
    m_session.errorMessage.reset();
    m_session.authNotice.reset();
    _notify();

    std::optional<MobileGrant> grant;
    std::exception_ptr error;
    try {
        auto authorize = http->authorizeWithServer(provider);
        grant = co_await std::move(authorize);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || m_session.serverLoginGeneration != generation)
        co_return false;
    if (error) {
        _endServerOAuth();
        // Typed sign-in outcomes set their own message or notice; only other errors get the
        // general text.
        if (!_googleOutcome(error))
            m_session.errorMessage = errorText(error, tr("Couldn't complete sign-in."));
        const auto outcome = googleOutcomeOf(error);
        // A retry is offered after a failure or an unexpected error, but not when the user
        // cancelled or was sent a link.
        if (!outcome || *outcome == GoogleSignInOutcome::failed)
            m_session.retryLoginProvider = provider;
        _notify();
        co_return false;
    }
    // The browser step is over before _signIn begins, so a cancelServerLogin from here on finds
    // nothing running and returns at once.
    _endServerOAuth();
    std::shared_ptr<ZidurezRepository> repository = m_repository;
    MobileGrant exchanged = *grant;
    auto signIn = _signIn([repository, http, exchanged] { return grantSignIn(repository, http, exchanged); });
    co_await std::move(signIn);
    if (!self)
        co_return false;
    // _signIn doesn't throw its failures, so the phase and message tell whether to offer the same
    // provider again.
    if (m_session.phase != ZidurezPhase::ready && m_session.errorMessage)
        m_session.retryLoginProvider = provider;
    co_return m_session.phase == ZidurezPhase::ready;
}

QCoro::Task<bool> ZidurezController::startGoogleLogin() {
    if (!supportsGoogleLogin()) {
        m_session.errorMessage = tr("Google sign-in isn't available on this device.");
        _notify();
        co_return false;
    }
    m_session.errorMessage.reset();
    m_session.authNotice.reset();
    auto login = _serverLogin(QStringLiteral("google"));
    co_return co_await std::move(login);
}

// Prefers the native Apple sheet and falls back to the browser flow when no authorizer is
// available. The native path raises appleLoginRunning but leaves serverLoginProvider unset, and
// that combination makes a second tap return early.
QCoro::Task<> ZidurezController::loginWithApple() {
    if (!supportsAppleLogin()) {
        m_session.errorMessage = tr("Sign in with Apple isn't available on this device.");
        _notify();
        co_return;
    }
    // The native sheet is already on screen.
    if (m_session.appleLoginRunning && !m_session.serverLoginProvider)
        co_return;
    m_session.errorMessage.reset();
    m_session.authNotice.reset();
    std::shared_ptr<AppleAuthorizer> authorizer = m_services.appleAuthorizer;
    if (!authorizer || !authorizer->available()) {
        auto login = _serverLogin(QStringLiteral("apple"));
        co_await std::move(login);
        co_return;
    }
    QPointer<ZidurezController> self(this);
    m_session.appleLoginRunning = true;
    _notify();
    const QString nonce = newAppleNonce();
    // The sheet receives the hash and the server the plain nonce, which ties the credential to
    // this one attempt.
    const QString nonceHash = appleNonceHash(nonce);
    AppleAuthorization result;
    try {
        auto authorize = authorizer->authorize(nonceHash);
        result = co_await std::move(authorize);
    } catch (...) {
        // The flag must drop before the error travels on; otherwise the check above would take the
        // sheet for still open and block each later try.
        if (self)
            m_session.appleLoginRunning = false;
        throw;
    }
    if (!self)
        co_return;
    m_session.appleLoginRunning = false;
    switch (result.result) {
    case AppleAuthorization::Result::cancelled:
        _notify();
        co_return;
    case AppleAuthorization::Result::failed:
        m_session.errorMessage = result.message;
        _notify();
        co_return;
    case AppleAuthorization::Result::authorized:
        break;
    }
    HttpZidurezRepository *http = _httpRepository();
    std::shared_ptr<ZidurezRepository> repository = m_repository;
    AppleCredential credential = result.credential;
    auto signIn = _signIn([repository, http, credential, nonce] {
        return appleSignIn(repository, http, credential, nonce);
    });
    co_await std::move(signIn);
}

// Repeats the sign-in last marked for retry. An empty provider equals neither name, so nothing
// happens. Apple goes through loginWithApple again and so picks the native sheet anew if it is
// available.
QCoro::Task<> ZidurezController::retryServerLogin() {
    const std::optional<QString> provider = m_session.retryLoginProvider;
    if (provider == QLatin1String("apple")) {
        auto login = loginWithApple();
        co_await std::move(login);
    } else if (provider == QLatin1String("google")) {
        auto login = startGoogleLogin();
        co_await std::move(login);
    }
}

QCoro::Task<> ZidurezController::cancelServerLogin() {
    if (!m_session.serverLoginRunning)
        co_return;
    // The waiting _serverLogin compares this number when its authorization returns and then drops
    // the result, even if the user did finish in the browser.
    ++m_session.serverLoginGeneration;
    _endServerOAuth();
    m_session.errorMessage.reset();
    // The screen is updated before the server is asked, so cancelling shows at once however long
    // the request takes.
    _notify();
    if (HttpZidurezRepository *http = _httpRepository()) {
        std::shared_ptr<ZidurezRepository> keep = m_repository;
        auto cancel = http->cancelServerOAuth();
        try {
            co_await std::move(cancel);
        } catch (...) {
            // The browser session is gone either way.
        }
    }
}

// Signs out on screen first and on the server afterwards: the vault is closed, then the
// repository's session ended. The epoch and the repository's session number decide whether that
// last step still concerns this session.
QCoro::Task<> ZidurezController::logout() {
    std::shared_ptr<CrmRepository> crm;
    // Fetched before the state is cleared, while the session that owns the vault is still in
    // place.
    if (m_session.phase != ZidurezPhase::signedOut)
        crm = crmRepository();
    HttpZidurezRepository *http = _httpRepository();
    // Remembered so that a session begun during the wait can be recognised: with 12 noted here and
    // 13 found later, the repository is left alone.
    const std::optional<quint64> repositorySession =
        http ? std::optional<quint64>(http->sessionGeneration()) : std::nullopt;
    QPointer<ZidurezController> self(this);
    std::shared_ptr<ZidurezRepository> repository = m_repository;
    const qint64 epoch = ++m_session.sessionEpoch;
    _clear();
    if (AiEffectsService *effects = aiEffects())
        effects->clear();
    if (m_taskSignals)
        m_taskSignals->clear();
    m_session.errorMessage.reset();
    m_session.phase = ZidurezPhase::signedOut;
    _notify();

    if (crm) {
        SharedCompletion<void> closed;
        // Whichever comes first, the closed vault or the timer, completes the shared object; the
        // check keeps the other from completing it twice.
        std::unique_ptr<TimerHandle> limit = m_clock->singleShot(kVaultCloseLimit, [closed]() mutable {
            if (!closed.isCompleted())
                closed.complete();
        });
        // Runs beside the wait, so a server that doesn't answer delays the sign-out by the time
        // limit at most.
        _start(closeVaultQuietly(crm, closed));
        co_await closed;
        limit.reset();
    }
    // A sign-in started while the vault closed owns the repository's session now: signing out at
    // the repository would end that new session.
    if (!self || epoch != m_session.sessionEpoch)
        co_return;
    if (http && repositorySession != http->sessionGeneration())
        co_return;
    auto signOut = repository->logout();
    co_await std::move(signOut);
}

// Creates the account without signing in: no session state changes here, and errors go straight to
// the caller. `keep` holds the repository behind the raw `http` pointer during the call.
QCoro::Task<RegistrationResult> ZidurezController::registerAccount(QString email, QString name, QString password) {
    HttpZidurezRepository *http = _httpRepository();
    if (!http)
        throw ZidurezException(tr("Creating accounts isn't available here."));
    std::shared_ptr<ZidurezRepository> keep = m_repository;
    auto task = http->registerAccount(std::move(email), std::move(name), std::move(password));
    co_return co_await std::move(task);
}

QCoro::Task<AccountDeletionSummary> ZidurezController::loadAccountDeletionSummary() {
    HttpZidurezRepository *http = _httpRepository();
    if (!http || !m_session.user)
        throw ZidurezException(tr("Sign in to delete your account."));
    std::shared_ptr<ZidurezRepository> keep = m_repository;
    auto task = http->accountDeletionSummary();
    co_return co_await std::move(task);
}

// Deletes the account on the server, then signs out and erases its local data. A 401 also leads to
// the erase, reported as sessionEnded; any other error keeps session and data and is thrown to
// this caller and to those who joined.
QCoro::Task<AccountDeletionOutcome> ZidurezController::deleteAccount(QString confirmation,
                                                                    std::optional<QString> password) {
    HttpZidurezRepository *http = _httpRepository();
    if (!http || !m_session.user)
        throw ZidurezException(tr("Sign in to delete your account."));
    if (m_session.runningDeletion) {
        // A second dialog over the same controller must not report success while the first
        // deletion may still fail: it ends as that one does.
        const SharedCompletion<AccountDeletionOutcome> running = *m_session.runningDeletion;
        co_return co_await running;
    }
    QPointer<ZidurezController> self(this);
    std::shared_ptr<ZidurezRepository> keep = m_repository;
    // A copy, because the sign-out below clears the session while the erase still needs the
    // account's id.
    const ZidurezUser account = *m_session.user;
    SharedCompletion<AccountDeletionOutcome> done;
    // Registered before the first await, so a second call made during the request joins this one
    // instead of sending another.
    m_session.runningDeletion = done;
    m_session.deletingAccount = true;
    _notify();

    std::exception_ptr error;
    try {
        auto remove = http->deleteAccount(std::move(confirmation), std::move(password));
        co_await std::move(remove);
    } catch (...) {
        error = std::current_exception();
    }
    // The controller went away during the request. Joined callers still wait on the completion, so
    // it is settled with the server's result before leaving.
    if (!self) {
        if (error) {
            done.completeError(error);
            std::rethrow_exception(error);
        }
        done.complete(AccountDeletionOutcome::deleted);
        co_return AccountDeletionOutcome::deleted;
    }
    AccountDeletionOutcome outcome = AccountDeletionOutcome::deleted;
    if (error) {
        if (!hasStatus(error, 401)) {
            // Not confirmed by the server: nothing is erased.
            m_session.deletingAccount = false;
            // Removed before the error is handed out, so that a caller who tries again starts a
            // fresh deletion rather than joining the failed one.
            m_session.runningDeletion.reset();
            _notify();
            done.completeError(error);
            std::rethrow_exception(error);
        }
        outcome = AccountDeletionOutcome::sessionEnded;
    }
    m_session.deletingAccount = false;
    _notify();

    // Origin and store are taken before the sign-out, so the erase refers to the workspace this
    // account was using.
    const std::optional<QUrl> origin = m_workspaceOrigin;
    std::shared_ptr<WorkspaceStore> store = m_workspaceStore;
    try {
        auto signOut = logout();
        co_await std::move(signOut);
        if (self && origin) {
            // The scope joins the origin with the account's id, so other accounts on this device
            // keep their data.
            const WorkspaceScope scope{*origin, account.id()};
            if (std::shared_ptr<LocalDataCleaner> cleaner = m_services.localDataCleaner) {
                auto wipe = cleaner->wipe(scope, store);
                co_await std::move(wipe);
            } else if (store) {
                // Without the platform cleaner the account's store slots are still erased.
                auto purge = store->purge(scope);
                co_await std::move(purge);
            }
        }
    } catch (...) {
        // The server's answer already decided the outcome: a sign-out or an erase that stumbles
        // afterwards must not turn a deleted account into a reported failure.
        qWarning("Account deletion: signing out or erasing this device's data failed");
    }
    if (self) {
        m_session.runningDeletion.reset();
        m_session.authNotice =
            outcome == AccountDeletionOutcome::sessionEnded
                ? tr("Your session ended and we erased the data on this device. If your account still exists, "
                     "sign in and delete it again.")
                : tr("Your account was deleted and we erased its data from this device.");
        _notify();
    }
    // Completed last, when the notice is set and the run is removed, so joined callers wake to the
    // final state.
    done.complete(outcome);
    co_return outcome;
}

void ZidurezController::clearErrorMessage() {
    // Returns without a notification when there is nothing to clear, which spares the screens a
    // needless redraw.
    if (!m_session.errorMessage)
        return;
    m_session.errorMessage.reset();
    _notify();
}

// Sets message and phase for a failed operation but leaves the notification to the caller. A 401
// ends the session; a 403 does so only without a user. So 403 while signed in stays ready with a
// message, and 500 without a user gives the error phase.
void ZidurezController::_failure(std::exception_ptr error) {
    const auto failure = zidurezErrorOf(error);
    // Set before _clear runs below, so the text reaches the screen only as long as _clear leaves
    // errorMessage alone.
    m_session.errorMessage = failure ? failure->message() : tr("The request couldn't be completed.");
    if (failure && (failure->status() == 401 || (failure->status() == 403 && !m_session.user))) {
        // The session ends here: its timers, drains and waits must see that.
        ++m_session.sessionEpoch;
        _clear();
        m_session.phase = ZidurezPhase::signedOut;
        return;
    }
    m_session.phase = m_session.user ? ZidurezPhase::ready : ZidurezPhase::error;
}

// The variant for writes. A 401 also signs out at the repository, which _failure doesn't do, and
// notifies on its own. For other errors the caller must notify, as _reportWriteFailure does.
QCoro::Task<> ZidurezController::_writeFailure(std::exception_ptr error) {
    const auto failure = zidurezErrorOf(error);
    if (!failure || failure->status() != 401) {
        _failure(error);
        co_return;
    }
    // Held locally because the controller may be gone once the logout returns; nothing after that
    // await touches a member.
    std::shared_ptr<ZidurezRepository> repository = m_repository;
    ++m_session.sessionEpoch;
    _clear();
    m_session.phase = ZidurezPhase::signedOut;
    m_session.errorMessage = failure->message();
    // Comes before the repository's logout, so the signed-out screen doesn't wait for the server.
    _notify();
    auto signOut = repository->logout();
    try {
        co_await std::move(signOut);
    } catch (...) {
        // The server already refused the session.
    }
}

} // namespace zidurez
