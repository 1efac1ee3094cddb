/*
 * Runs the Google Calendar connection for the settings: it reads status and calendars, connects in
 * the application or through the web page, and sends the user's choices. Each server action passes
 * _begin(), which admits one at a time, waits for the repository, and then either applies the
 * answer or stores an error before the busy mark is cleared. Loads are not held by that mark; a
 * generation number decides which of them may apply its answer. After a wait the coroutines check
 * a QPointer before touching members, because the controller may be gone by then.
 */
#include "app/state/calendar/google_calendar.h"

#include "app/core/errors.h"
#include "app/data/zidurez_exception.h"
#include "app/platform/web_auth_wait.h"
#include "app/platform/web_authenticator.h"
#include "app/state/account/platform_sign_in.h"

#include <QCoreApplication>
#include <QSet>

namespace zidurez {

namespace {

// Translation happens at each call; the constants below are only marked for extraction and hold
// the source text, so they must pass through here before being shown.
QString gcalText(const char *source) { return QCoreApplication::translate("GoogleCalendar", source); }

const char *const kGcalListFailure = QT_TRANSLATE_NOOP("GoogleCalendar", "Couldn't load the calendar list.");
const char *const kGcalConnected = QT_TRANSLATE_NOOP(
    "GoogleCalendar",
    "Connected. Choose the calendars you want to see; your assigned tasks will sync to Zidurez.");
const char *const kGcalConnectFailure =
    QT_TRANSLATE_NOOP("GoogleCalendar", "Couldn't finish connecting Google Calendar.");
const char *const kGcalCancelled = QT_TRANSLATE_NOOP("GoogleCalendar", "Connection cancelled.");

// Keeps the first occurrence of each id and the order of the rest: b, a, b becomes b, a.
QStringList gcalUniqueIds(const QStringList &ids) {
    QStringList out = ids;
    out.removeDuplicates();
    return out;
}

} // namespace

GoogleCalendarController::GoogleCalendarController(std::shared_ptr<GoogleCalendarRepository> repository,
                                                   Options options, QObject *parent)
    : QObject(parent), m_repository(std::move(repository)), m_options(std::move(options)) {}

GoogleCalendarController::~GoogleCalendarController() { dispose(); }

bool GoogleCalendarController::selectionChanged() const {
    // Without a status the server side counts as empty, so any selected id is a change. Order does
    // not matter: a, b against b, a is unchanged.
    const QStringList server = m_status ? m_status->readCalendarIds : QStringList();
    const QSet<QString> serverSet(server.begin(), server.end());
    const QSet<QString> mine(m_selection.begin(), m_selection.end());
    return serverSet != mine;
}

bool GoogleCalendarController::connectsInApp() const {
    return m_options.browserReturn && m_status && m_status->mobileConnect > 0;
}

void GoogleCalendarController::_notify() {
    if (!m_disposed)
        Q_EMIT changed();
}

// Clears the list mark together with the text, so that a later good calendar list does not take
// away an error set by an action.
void GoogleCalendarController::_setError(std::optional<QString> error) {
    m_error = std::move(error);
    m_errorFromList = false;
}

void GoogleCalendarController::_raiseChanges() {
    if (m_options.changes)
        m_options.changes->raise();
}

// Takes a status the server answered to an action as the new truth, dropping unsaved edits. The
// members are set before the counter is raised, because directly connected listeners run inside
// that call. Telling this controller's own listeners is left to the caller.
void GoogleCalendarController::_changed(const GoogleCalendarStatus &status) {
    m_status = status;
    m_selection = gcalUniqueIds(status.readCalendarIds);
    m_selectionEdited = false;
    _raiseChanges();
}

// ---- load ----------------------------------------------------------------------------------------

QCoro::Task<> GoogleCalendarController::load() {
    if (m_disposed)
        co_return;
    // The coroutine can outlive the controller: self turns null when it is destroyed, and the
    // local repository pointer keeps the request's target alive.
    QPointer<GoogleCalendarController> self(this);
    auto repository = m_repository;
    // Each load takes a new number. If load 5 is still waiting when load 6 starts, load 5 finds 6
    // in m_generation and leaves without changing anything; m_loading stays true until load 6
    // clears it.
    const qint64 generation = ++m_generation;
    m_loading = true;
    _notify();
    const auto current = [&self, generation] { return self && self->m_generation == generation; };

    std::optional<GoogleCalendarStatus> status;
    // A failure is not rethrown; the status simply stays empty and is read below as a failed load,
    // with the previously read status kept.
    try {
        auto asked = repository->status();
        status = co_await std::move(asked);
    } catch (...) {
    }
    if (!current())
        co_return;
    if (!status) {
        m_loadFailed = true;
    } else {
        m_status = status;
        // Ticks the user has not saved yet survive a reload; only an untouched selection follows
        // the server.
        if (!m_selectionEdited)
            m_selection = gcalUniqueIds(status->readCalendarIds);
        bool listFailed = false;
        if (status->connected) {
            std::optional<QList<GoogleCalendarEntry>> calendars;
            try {
                auto asked = repository->calendars(status->calendarId);
                calendars = co_await std::move(asked);
            } catch (...) {
            }
            if (!current())
                co_return;
            // A failed list empties m_calendars and sets an error, but the load itself still
            // counts as good because the status was read.
            listFailed = !calendars;
            m_calendars = calendars.value_or(QList<GoogleCalendarEntry>());
        } else {
            m_calendars.clear();
        }
        if (listFailed) {
            // Set directly and then marked as the list's own, since _setError() would reset the
            // mark.
            m_error = gcalText(kGcalListFailure);
            m_errorFromList = true;
        } else if (m_errorFromList) {
            // The list's own failure goes once the list reads again; an action's error stays.
            _setError(std::nullopt);
        }
        m_loadFailed = false;
    }
    m_loading = false;
    _notify();
}

QCoro::Task<> GoogleCalendarController::onResumed() {
    if (!m_awaitingWebReturn || m_disposed)
        co_return;
    // Cleared before the wait, so that returning to the application again while this load runs
    // does not start a second check.
    m_awaitingWebReturn = false;
    QPointer<GoogleCalendarController> self(this);
    // Must be read before load(), which overwrites m_status; the notice is meant only for a change
    // from not connected to connected.
    const bool wasConnected = m_status && m_status->connected;
    auto loaded = load();
    co_await std::move(loaded);
    if (!self || self->m_disposed)
        co_return;
    if (!wasConnected && m_status && m_status->connected) {
        _raiseChanges();
        m_notice = gcalText(kGcalConnected);
        _notify();
    }
}

// ---- web connection ------------------------------------------------------------------------------

QCoro::Task<bool> GoogleCalendarController::openWeb() {
    // Without an origin there is no page to open, so the user is told the way in words instead.
    if (!m_options.workspaceOrigin) {
        _setError(gcalText(QT_TRANSLATE_NOOP("GoogleCalendar", "Open Zidurez on the web and go to Settings → Connections.")));
        _notify();
        co_return false;
    }
    QPointer<GoogleCalendarController> self(this);
    const QUrl page = m_options.workspaceOrigin->resolved(QUrl(QStringLiteral("/app/calendar")));
    bool opened = false;
    // A missing opener, an opener that throws and one that answers false all end in the same
    // browser error.
    if (m_options.openLink) {
        try {
            auto opening = m_options.openLink(page);
            opened = co_await std::move(opening);
        } catch (...) {
            opened = false;
        }
    }
    if (!self)
        co_return opened;
    if (opened) {
        // Arms onResumed(), which does nothing unless a page was really opened.
        m_awaitingWebReturn = true;
        m_notice = gcalText(QT_TRANSLATE_NOOP("GoogleCalendar",
            "Connect Google Calendar on the web (Google Calendar button in the calendar). The status refreshes when you come back to the app."));
    } else {
        _setError(gcalText(QT_TRANSLATE_NOOP("GoogleCalendar", "Couldn't open the browser.")));
    }
    _notify();
    co_return opened;
}

// ---- in-app connection ---------------------------------------------------------------------------

QString GoogleCalendarController::_connectFailure(std::exception_ptr error) {
    // Rethrowing lets the catch clauses sort the stored exception by type. The pointer must not be
    // null, as std::rethrow_exception requires one that holds an exception.
    try {
        std::rethrow_exception(error);
    } catch (const GoogleCalendarConnectException &e) {
        if (e.code() == u"oauth_cancelled" || e.code() == u"access_denied")
            return gcalText(kGcalCancelled);
        if (e.code() == u"invalid_state")
            return gcalText(QT_TRANSLATE_NOOP("GoogleCalendar", "The authorization expired. Connect again from the app."));
        return gcalText(kGcalConnectFailure);
    } catch (const WebAuthException &e) {
        return e.message();
    } catch (const ZidurezException &e) {
        // An exception without text would leave a blank error on the card, so the general sentence
        // takes its place.
        return e.message().isEmpty() ? gcalText(kGcalConnectFailure) : e.message();
    } catch (...) {
        return gcalText(kGcalConnectFailure);
    }
}

// Connects in four stages: start an attempt at the server, let the user authorise in the browser,
// exchange the returned code for a status, then reload. When the in-app way is not offered, the
// web page is opened instead and its answer returned.
QCoro::Task<bool> GoogleCalendarController::connect() {
    if (!connectsInApp()) {
        auto web = openWeb();
        co_return co_await std::move(web);
    }
    if (!_begin(QStringLiteral("connect")))
        co_return false;
    QPointer<GoogleCalendarController> self(this);
    // What the later stages need is copied into locals before the first wait, because m_options
    // goes away with the controller.
    auto repository = m_repository;
    auto browserReturn = m_options.browserReturn;
    std::shared_ptr<WebAuthenticator> authenticator = browserReturn->authenticator();
    Clock *clock = m_options.clock;
    const Duration timeout = m_options.connectTimeout;
    std::exception_ptr failure;
    try {
        const GoogleCalendarMobileAttempt attempt = GoogleCalendarMobileAttempt::create();
        auto askedScheme = browserReturn->scheme();
        const QString scheme = co_await std::move(askedScheme);
        // A scheme is sent along only if it differs from the built-in one; for kScheme itself the
        // request carries none.
        const std::optional<QString> ownScheme =
            scheme == QLatin1String(PlatformBrowserReturn::kScheme) ? std::nullopt
                                                                     : std::optional<QString>(scheme);
        auto started = repository->startMobileConnect(attempt, ownScheme);
        const QUrl authorisation = co_await std::move(started);
        if (!self)
            co_return false;
        // Thrown rather than returned, so that it takes the common failure path below, which shows
        // the message and ends the busy state.
        if (!authenticator || !clock)
            throw WebAuthException(gcalText(kGcalConnectFailure));
        auto waited = authenticateWithin(authenticator, authorisation, scheme, clock, timeout);
        const TimedWebAuth outcome = co_await std::move(waited);
        if (!self)
            co_return false;
        // The outcome is read in a fixed order: timeout, then error, then a missing link. Only
        // after these three is there a link to take apart.
        if (outcome.timedOut) {
            _setError(gcalText(QT_TRANSLATE_NOOP("GoogleCalendar", "Connecting to Google took too long. Try again.")));
            _end();
            co_return false;
        }
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        // No link and no error means the user gave up, so this is told as a notice and not as an
        // error.
        if (!outcome.link) {
            m_notice = gcalText(kGcalCancelled);
            _end();
            co_return false;
        }
        // The same attempt object that started the connection reads the return and completes it,
        // so it has to live across all the waits.
        const QString code = attempt.parseReturn(*outcome.link, scheme);
        auto completed = repository->completeMobileConnect(code, attempt);
        const GoogleCalendarStatus status = co_await std::move(completed);
        if (!self)
            co_return false;
        m_selectionEdited = false;
        _changed(status);
        // Cleared without _end(), because the load() that follows notifies the listeners itself.
        m_busyAction.reset();
    } catch (...) {
        // Only stored here and handled after the try block, so that the check for a destroyed
        // controller comes before any member is touched.
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (failure) {
        _setError(_connectFailure(failure));
        _end();
        co_return false;
    }
    auto loaded = load();
    co_await std::move(loaded);
    if (!self)
        co_return false;
    m_notice = gcalText(kGcalConnected);
    _notify();
    co_return true;
}

QCoro::Task<> GoogleCalendarController::cancelConnect() {
    // Leaves the busy mark alone: the connect() still waiting on this authenticator clears it when
    // its own wait ends.
    if (!m_options.browserReturn || !m_options.browserReturn->authenticator())
        co_return;
    std::shared_ptr<WebAuthenticator> authenticator = m_options.browserReturn->authenticator();
    try {
        auto cancelling = authenticator->cancel();
        co_await std::move(cancelling);
    } catch (...) {
        // Giving up on a connection must always be possible.
    }
}

// ---- actions -------------------------------------------------------------------------------------

bool GoogleCalendarController::_begin(const QString &action) {
    // Every true answer obliges the caller to clear m_busyAction again, through _end(), _fail() or
    // directly; otherwise all later actions are refused. Error and notice of the previous action
    // go at the same time.
    if (m_busyAction || m_disposed)
        return false;
    m_busyAction = action;
    _setError(std::nullopt);
    m_notice.reset();
    _notify();
    return true;
}

void GoogleCalendarController::_end() {
    m_busyAction.reset();
    _notify();
}

// Shows the exception's own message if it is a ZidurezException with text, and the general
// connection sentence otherwise. It also ends the action, so callers must not call _end() after
// it.
void GoogleCalendarController::_fail(std::exception_ptr error) {
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const ZidurezException &e) {
        message = e.message();
    } catch (...) {
    }
    if (message.isEmpty())
        message = gcalText(QT_TRANSLATE_NOOP("GoogleCalendar",
            "Couldn't complete the operation. Check your connection and try again."));
    _setError(message);
    _end();
}

QCoro::Task<bool> GoogleCalendarController::disconnect() {
    if (!_begin(QStringLiteral("disconnect")))
        co_return false;
    QPointer<GoogleCalendarController> self(this);
    auto repository = m_repository;
    std::exception_ptr failure;
    try {
        auto sent = repository->disconnect();
        co_await std::move(sent);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (failure) {
        _fail(failure);
        co_return false;
    }
    // Lets the load below replace the selection with the server's; with the edited mark still set,
    // the old ticks would stay.
    m_selectionEdited = false;
    auto loaded = load();
    co_await std::move(loaded);
    if (!self)
        co_return false;
    // Raised after the reload, so that listeners reading this controller meet the new state. The
    // action stays busy until _end() below.
    _raiseChanges();
    m_notice = gcalText(QT_TRANSLATE_NOOP("GoogleCalendar", "Account disconnected. Existing events were not deleted from Google."));
    _end();
    co_return true;
}

// The arguments are taken by value, since the coroutine goes on after sync() or saveCalendars()
// has returned and their temporaries are gone.
QCoro::Task<bool> GoogleCalendarController::_statusAction(QString action, StatusRequest request, QString notice) {
    if (!_begin(action))
        co_return false;
    QPointer<GoogleCalendarController> self(this);
    // The repository outlives the request even when the controller goes meanwhile.
    auto repository = m_repository;
    std::optional<GoogleCalendarStatus> status;
    std::exception_ptr failure;
    try {
        auto sent = request(repository);
        status = co_await std::move(sent);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (failure) {
        _fail(failure);
        co_return false;
    }
    // The status is present here: the request either assigned it or threw, and the failure has
    // returned above.
    _changed(*status);
    m_notice = std::move(notice);
    _end();
    co_return true;
}

QCoro::Task<bool> GoogleCalendarController::sync() {
    return _statusAction(QStringLiteral("sync"),
                         [](std::shared_ptr<GoogleCalendarRepository> repository) { return repository->sync(); },
                         gcalText(QT_TRANSLATE_NOOP("GoogleCalendar", "Sync requested.")));
}

QCoro::Task<bool> GoogleCalendarController::saveCalendars() {
    // The choice is copied now, so a toggle made while the request is under way does not alter
    // what is sent.
    const QStringList chosen = gcalUniqueIds(m_selection);
    return _statusAction(QStringLiteral("preferences"),
                         [chosen](std::shared_ptr<GoogleCalendarRepository> repository) {
                             return repository->savePreferences(chosen);
                         },
                         gcalText(QT_TRANSLATE_NOOP("GoogleCalendar", "Visible calendars saved.")));
}

void GoogleCalendarController::toggleCalendar(const QString &id, bool chosen) {
    // Stays set even if the user toggles back. With a on the server, ticking and unticking b
    // leaves selectionEdited() true but selectionChanged() false.
    m_selectionEdited = true;
    QStringList next = m_selection;
    if (chosen && !next.contains(id))
        next.append(id);
    else if (!chosen)
        next.removeAll(id);
    m_selection = next;
    _notify();
}

// May run twice, as the destructor calls it after an explicit disposal too. The raised generation
// makes a load still waiting drop its answer.
void GoogleCalendarController::dispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    ++m_generation;
    // The qualified name is needed because the class's own disconnect() hides the one of QObject.
    QObject::disconnect(this, &GoogleCalendarController::changed, nullptr, nullptr);
}

} // namespace zidurez
