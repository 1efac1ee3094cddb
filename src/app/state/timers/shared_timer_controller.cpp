/*
 * Runs a shared timer against the server at "/api/timer", or on the device alone when m_synced is
 * false. Replies, pushed events and local actions replace m_timer and then pass through
 * changedState, which observes the sound cue, starts or stops the ticker, plans the notifications
 * and notifies, in that order. Phase ends are judged by serverNow, the device clock plus
 * m_clockOffsetMs, so the offset has to be set before changedState runs. The coroutines hold a
 * QPointer to the controller and test it and m_disposed after a wait, because the controller may
 * be disposed or destroyed meanwhile. dispose silences the rest: the later entry points return
 * early once m_disposed is set.
 */
#include "app/state/timers/shared_timer_controller.h"

#include "app/core/clock.h"
#include "app/core/detach.h"
#include "app/data/realtime_stream.h"
#include "app/data/zidurez_exception.h"
#include "app/l10n/app_localizations.h"
#include "app/platform/local_timer_notifications.h"
#include "app/state/timers/timer_sound_prefs.h"

#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace zidurez {

namespace {

constexpr double kSharedTimerSafeNumber = 9'007'199'254'740'992.0; // 2^53
// More than the jitter of a one-second ticker, less than any sleep worth re-planning for.
constexpr qint64 kSharedTimerClockJumpMs = 2000;

bool sharedTimerBackground(zengine::AppLifecycleState state) {
    return state == zengine::AppLifecycleState::Paused || state == zengine::AppLifecycleState::Hidden;
}

// Inactive still counts as in front, so cues go on playing there; the per-second tick is stricter
// and needs Resumed.
bool sharedTimerInFront(zengine::AppLifecycleState state) {
    return state == zengine::AppLifecycleState::Resumed || state == zengine::AppLifecycleState::Inactive;
}

// Takes the store and the record by value, so the coroutine owns both while the write is pending,
// even if the controller is destroyed before it ends.
QCoro::Task<> writeSharedTimerRecord(WorkspaceSharedTimerStore store, Json record) {
    auto write = store.write(std::move(record));
    co_await std::move(write);
}

} // namespace

SharedTimerController::SharedTimerController(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_soundPrefs(m_options.soundPrefs) {
    if (m_soundPrefs) connect(m_soundPrefs, &TimerSoundPrefs::changed, this, &SharedTimerController::onSoundPrefs);
}

SharedTimerController::~SharedTimerController() {
    if (!m_disposed) dispose();
}

qint64 SharedTimerController::deviceNow() const {
    return m_options.clock ? m_options.clock->now().millisecondsSinceEpoch() : DateTime::systemNow().millisecondsSinceEpoch();
}

qint64 SharedTimerController::serverNow() const { return deviceNow() + m_clockOffsetMs; }

bool SharedTimerController::tickerRunning() const { return m_ticker && m_ticker->isActive(); }

// The language is asked for at each call, so a text already stored, such as m_error, stays in the
// language it was made in.
QString SharedTimerController::text(const char *source) const {
    const Language language = m_options.language ? m_options.language() : Language::english;
    return appLocalizationsFor(language)->text("SharedTimerController", source);
}

void SharedTimerController::notifyListeners() {
    if (!m_disposed) emit changed();
}

// ---- server and device --------------------------------------------------------------------------

QCoro::Task<> SharedTimerController::start() {
    // The preload is detached and its failure dropped: the first refresh does not wait for the
    // sounds.
    if (m_options.player) detach(m_options.player->preload(), [](std::exception_ptr) {});
    auto refreshing = refresh();
    co_await std::move(refreshing);
}

// Takes over a server reply and returns false when it is unusable. All checks come before the
// first member is written, so a rejected reply leaves timer, offset and m_synced as they were.
bool SharedTimerController::adoptEnvelope(const Json &reply, qint64 sent, qint64 received, bool force, bool live) {
    if (!reply.is_object()) return false;
    const auto timerIt = reply.find("timer");
    const auto nowIt = reply.find("serverNow");
    if (timerIt == reply.end() || nowIt == reply.end() || !nowIt->is_number()) return false;
    const std::optional<SharedTimerState> parsed = SharedTimerState::parse(*timerIt);
    if (!parsed) return false;
    const double serverNowValue = nowIt->get<double>();
    // A clock beyond the range a double holds exactly is not a clock: the reply is not used.
    if (!std::isfinite(serverNowValue) || std::fabs(serverNowValue) > kSharedTimerSafeNumber) return false;
    // An integer is read directly; a fractional clock loses its fraction, so 1234.9 becomes 1234.
    const qint64 serverClock = nowIt->is_number_integer() ? nowIt->get<qint64>() : qint64(std::trunc(serverNowValue));
    const qint64 roundTrip = received - sent;
    // The sample with the shortest round trip sets the offset, and on a tie the newer one wins.
    // The server is taken to have read its clock halfway: sent 1000, received 1200 and server
    // clock 5100 give 5100 - 1100 = 4000.
    if (!m_bestRoundTripMs || *m_bestRoundTripMs >= roundTrip) {
        m_bestRoundTripMs = roundTrip;
        m_clockOffsetMs = serverClock - (sent + received) / 2;
    }
    m_synced = true;
    // An older state is dropped unless forced, though its clock sample has already been used. With
    // version 9 held, a late reply carrying 8 leaves the timer at 9.
    if (force || parsed->version() >= m_timer.version()) m_timer = *parsed;
    changedState(live);
    return true;
}

QCoro::Task<> SharedTimerController::refresh() {
    if (m_disposed) co_return;
    QPointer<SharedTimerController> self(this);
    if (!m_options.request) {
        auto local = useLocal(self);
        co_await std::move(local);
        co_return;
    }
    // Forgetting the best round trip makes this refresh's sample count even if it is slower than
    // earlier ones; otherwise an offset from before a clock change could stay.
    m_bestRoundTripMs.reset();
    const qint64 sent = deviceNow();
    std::optional<Json> reply;
    std::optional<int> failureStatus;
    bool failed = false;
    try {
        auto get = (*m_options.request)(QStringLiteral("GET"), QStringLiteral("/api/timer"), std::nullopt);
        reply = co_await std::move(get);
    } catch (const ZidurezException &e) {
        failed = true;
        failureStatus = e.status();
    } catch (...) {
        failed = true;
    }
    // From here on only self is used, since this may be gone after the wait.
    if (!self || self->m_disposed) co_return;
    bool toLocal = false;
    if (failed) {
        // Once a server state is held, a failed read keeps it; a server without the timer never.
        toLocal = failureStatus == 404 || !self->m_synced;
    } else {
        const qint64 received = self->deviceNow();
        // The first server state is forced in, because the version of a device-only timer cannot
        // be compared with the server's. Without the force, a device timer at version 12 would
        // keep out a server state at version 3.
        toLocal = !self->adoptEnvelope(*reply, sent, received, !self->m_synced, false);
    }
    if (toLocal) {
        auto local = useLocal(self);
        co_await std::move(local);
    }
}

QCoro::Task<> SharedTimerController::act(QString action, Json payload) {
    if (m_disposed || m_busy) co_return;
    if (!payload.is_object()) payload = Json::object();
    QPointer<SharedTimerController> self(this);
    // Permission is asked for at most once per controller, on the first pomodoro start, and the
    // start does not wait for the answer.
    if (action == QLatin1String("start") && m_timer.mode() == SharedTimerMode::pomodoro && !m_permissionAsked) {
        m_permissionAsked = true;
        if (m_options.notifications) detach(m_options.notifications->requestPermission(), [](std::exception_ptr) {});
    }
    const bool hadError = m_error.has_value();
    m_error.reset();
    if (!m_synced || !m_options.request) {
        const qint64 before = m_timer.version();
        applyLocal(action, payload);
        // applyLocal has already notified if the version moved. If it did not, the cleared error
        // still has to reach the listeners.
        if (hadError && m_timer.version() == before) notifyListeners();
        co_return;
    }
    m_busy = true;
    notifyListeners();
    const qint64 sent = deviceNow();
    // expectedVersion names the state the user acted on; a 409 answer is reported below as a
    // change from another device. The payload's keys go into the same top-level object.
    Json body = Json{{"action", action.toStdString()}, {"expectedVersion", m_timer.version()}};
    for (auto it = payload.begin(); it != payload.end(); ++it) body[it.key()] = it.value();
    std::optional<Json> reply;
    std::optional<int> failureStatus;
    bool failed = false;
    try {
        auto post = (*m_options.request)(QStringLiteral("POST"), QStringLiteral("/api/timer"), std::move(body));
        reply = co_await std::move(post);
    } catch (const ZidurezException &e) {
        failed = true;
        failureStatus = e.status();
    } catch (...) {
        failed = true;
    }
    if (!self) co_return;
    if (self->m_disposed) {
        self->m_busy = false;
        co_return;
    }
    if (!failed) {
        // Not forced: an event that arrived while the request was under way may have brought a
        // newer state, which must stay.
        self->adoptEnvelope(*reply, sent, self->deviceNow(), false, true);
    } else if (failureStatus == 404) {
        // The server has no timer: the action is carried out on the device, once the device record
        // has been read, so the record does not overwrite it.
        self->m_busy = false;
        auto local = useLocal(self);
        co_await std::move(local);
        if (!self || self->m_disposed) co_return;
        self->applyLocal(action, payload);
        self->notifyListeners();
        co_return;
    } else {
        self->m_error = failureStatus == 409 ? self->text(QT_TRANSLATE_NOOP("SharedTimerController",
                                                                            "Another device changed the timer."))
                                             : self->text(QT_TRANSLATE_NOOP("SharedTimerController",
                                                                            "Couldn't update the timer."));
        // The refresh fetches the state that the action collided with. It does not touch m_error,
        // so the message stays until the next action or a newer pushed state clears it.
        detach(self->refresh());
    }
    self->m_busy = false;
    self->notifyListeners();
}

// Static with a guarded pointer, so that the code after the wait never relies on a destroyed
// controller.
QCoro::Task<> SharedTimerController::useLocal(QPointer<SharedTimerController> self) {
    if (!self || self->m_disposed) co_return;
    const bool wasSynced = self->m_synced;
    // Cleared before the wait, so an action arriving meanwhile is applied on the device. With the
    // offset at zero, serverNow equals deviceNow, the clock applyLocal uses.
    self->m_synced = false;
    self->m_clockOffsetMs = 0;
    // The record is read on first use and again after leaving the server's state. In other cases
    // the timer in memory is kept, as it may be ahead of a record that could not be written.
    if (!self->m_localLoaded || wasSynced) {
        self->m_localLoaded = true;
        auto read = readLocal(self->m_options.store);
        const std::optional<Json> record = co_await std::move(read);
        if (!self || self->m_disposed) co_return;
        const std::optional<SharedTimerState> parsed = record ? SharedTimerState::parse(*record) : std::nullopt;
        // The server's state is not carried over into the device's own timer.
        if (parsed) self->m_timer = *parsed;
        else if (wasSynced) self->m_timer = SharedTimerState();
    }
    // Runs even when nothing was read, since resetting the offset alone can move the phase ends.
    self->changedState(false);
}

// A missing store and a failed read both give nullopt, so the caller treats them as having no
// record.
QCoro::Task<std::optional<Json>> SharedTimerController::readLocal(std::optional<WorkspaceSharedTimerStore> store) {
    if (!store) co_return std::nullopt;
    try {
        auto read = store->read();
        std::optional<Json> record = co_await std::move(read);
        co_return record;
    } catch (...) {
        co_return std::nullopt;
    }
}

void SharedTimerController::applyLocal(const QString &action, const Json &payload) {
    const std::optional<SharedTimerState> next = m_timer.apply(action, payload, deviceNow());
    // No next state means the action does not apply now: nothing is changed, saved or notified.
    if (!next) return;
    m_timer = *next;
    changedState(true);
    if (m_options.store) {
        // A record that cannot be written leaves the timer running in memory.
        detach(writeSharedTimerRecord(*m_options.store, m_timer.toJson()), [](std::exception_ptr) {});
    }
}

void SharedTimerController::applyRemote(const ApiEvent &event) {
    if (m_disposed) return;
    // Events may have been missed before the stream connected, so the state is read afresh.
    if (event.event == QLatin1String("connected")) {
        detach(refresh());
        return;
    }
    if (event.event != QLatin1String("timer:updated") || !event.data || !event.data->is_object()) return;
    const auto it = event.data->find("timer");
    if (it == event.data->end()) return;
    const std::optional<SharedTimerState> parsed = SharedTimerState::parse(*it);
    if (!parsed) return;
    // An equal version is dropped too, so the event echoing this device's own action does not
    // clear an error or run changedState twice. While unsynced, any version is accepted.
    if (m_synced && parsed->version() <= m_timer.version()) return;
    m_synced = true;
    m_timer = *parsed;
    m_error.reset();
    changedState(true);
}

// ---- change, ticker, lifecycle --------------------------------------------------------------------

void SharedTimerController::changedState(bool live) {
    observeSound(live);
    syncTicker();
    syncNotifications();
    notifyListeners();
}

void SharedTimerController::syncTicker() {
    const bool wanted = !m_disposed && m_timer.status() == SharedTimerStatus::running && !m_timer.finishedAt(serverNow());
    if (!wanted) {
        m_ticker.reset();
        return;
    }
    // An existing ticker is kept, so the phase of its ticks does not move.
    if (m_ticker || !m_options.clock) return;
    // The ticks look for clock jumps from here on.
    m_wallOverMonotonicMs.reset();
    // Called only for its side effect: after the reset it stores the present gap as the baseline
    // and reports no jump.
    clockJumped();
    QPointer<SharedTimerController> self(this);
    m_ticker = m_options.clock->periodic(std::chrono::seconds(1), [self] {
        if (self) self->onTick();
    });
}

void SharedTimerController::onTick() {
    if (m_disposed) return;
    if (clockJumped()) replanAfterClockJump();
    const bool finished = m_timer.finishedAt(serverNow());
    // Stops the ticker at the finish; observeSound below still runs, so the closing cue can play.
    if (finished) syncTicker();
    const std::optional<TimerSound> cue = observeSound(true);
    // A cue marks a phase change, after which a different end comes first and the plan must be
    // laid again. The tick stays silent in that second, so it does not sound over the cue.
    if (cue && !finished) syncNotifications();
    else if (!cue && !finished && m_timer.status() == SharedTimerStatus::running) playTick();
    notifyListeners();
}

void SharedTimerController::setLifecycle(zengine::AppLifecycleState state) {
    if (m_disposed || state == m_lifecycle) return;
    if (sharedTimerBackground(state)) m_wasInBackground = true;
    bool returned = false;
    // Only a return from Paused or Hidden counts. Going from Resumed to Inactive and back does not
    // cause a refresh.
    if (state == zengine::AppLifecycleState::Resumed && m_wasInBackground) {
        m_wasInBackground = false;
        returned = true;
    }
    m_lifecycle = state;
    const bool jumped = clockJumped();
    // Back in front the plan is laid again from the clock as it is now.
    if (state == zengine::AppLifecycleState::Resumed || jumped) m_notificationKey.reset();
    // The key was cleared above because it holds absolute instants, which a suspend does not
    // change; an equal key would end the call early.
    syncNotifications(jumped);
    if ((returned || jumped) && m_options.request) detach(refresh());
}

// Compares wall minus monotonic time with the last look. A gap growing from 6000 to 66000 ms is a
// 60-second jump; a difference of exactly 2000 is not. Each call moves the baseline, so a jump is
// reported once, and a caller that gets true has to act on it.
bool SharedTimerController::clockJumped() {
    if (!m_options.clock) return false;
    const qint64 gap = deviceNow() - std::chrono::duration_cast<std::chrono::milliseconds>(m_options.clock->monotonic()).count();
    const std::optional<qint64> before = std::exchange(m_wallOverMonotonicMs, gap);
    return before && std::abs(gap - *before) > kSharedTimerClockJumpMs;
}

void SharedTimerController::replanAfterClockJump() {
    m_notificationKey.reset();
    syncNotifications(true);
    // A clock set by hand also moved the device's distance to the server's clock.
    if (m_options.request) detach(refresh());
}

void SharedTimerController::dispose() {
    if (m_disposed) return;
    // Set first, so a listener of disposing() that calls back in finds the controller closed, and
    // a second dispose returns at once.
    m_disposed = true;
    m_ticker.reset();
    if (m_soundPrefs) disconnect(m_soundPrefs, nullptr, this, nullptr);
    emit disposing();
    disconnect(this, &SharedTimerController::changed, nullptr, nullptr);
}

void SharedTimerController::onSoundPrefs() {
    if (m_disposed) return;
    syncNotifications();
    notifyListeners();
}

// ---- sounds -----------------------------------------------------------------------------------------

std::optional<TimerSound> SharedTimerController::observeSound(bool live) {
    // The tracker observes every change even if play then stays silent, so a cue muted now is not
    // held back by these gates for later.
    const std::optional<TimerSound> cue = m_soundTracker.observe(m_timer, serverNow(), live);
    if (cue) play(*cue);
    return cue;
}

void SharedTimerController::play(TimerSound cue) {
    if (!m_soundPrefs || !m_options.player) return;
    if (!m_soundPrefs->enabled() || m_soundPrefs->volume() <= 0 || !sharedTimerInFront(m_lifecycle)) return;
    detach(m_options.player->play(cue, m_soundPrefs->volume()), [](std::exception_ptr) {});
}

void SharedTimerController::playTick() {
    if (!m_soundPrefs || !m_soundPrefs->tick() || m_lifecycle != zengine::AppLifecycleState::Resumed) return;
    play(m_tockNext ? TimerSound::tock : TimerSound::tick);
    // Flips only when the gates above pass, so the sounds alternate tick, tock, tick from where
    // they stopped.
    m_tockNext = !m_tockNext;
}

void SharedTimerController::previewSound() { play(TimerSound::sessionEnd); }

// ---- notifications ------------------------------------------------------------------------------------

void SharedTimerController::syncNotifications(bool withdrawMissed) {
    if (m_disposed) return;
    const std::vector<PomodoroPhaseEnd> ends = m_timer.upcomingPhaseEnds(serverNow());
    const bool sounds = m_soundPrefs && m_soundPrefs->enabled();
    std::vector<std::optional<TimerSound>> cues;
    QStringList keyParts;
    for (size_t i = 0; i < ends.size(); ++i) {
        std::optional<TimerSound> cue;
        // In front the application plays the first end's cue itself.
        if (sounds && !(i == 0 && sharedTimerInFront(m_lifecycle))) {
            cue = ends[i].last ? TimerSound::complete
                               : ends[i].kind == PomodoroPhaseKind::work ? TimerSound::sessionEnd : TimerSound::breakEnd;
        }
        cues.push_back(cue);
        // The device instant, so a new distance to the server's clock plans the set again.
        keyParts << QString::number(ends[i].phaseIndex) + u':' + QString::number(ends[i].endsAtMs - m_clockOffsetMs) + u':' +
                        (cue ? timerSoundName(*cue) : QStringLiteral("null"));
    }
    const Language language = m_options.language ? m_options.language() : Language::english;
    // The texts are translated when planned, so a change of language must lead to a new plan.
    keyParts << appLocalizationsFor(language)->localeName();
    const QString key = keyParts.join(u',');
    if (key == m_notificationKey.value_or(QString())) return;
    m_notificationKey = key;
    if (!m_options.notifications) return;

    const SharedTimerConfig &config = m_timer.config();
    // Whole minutes, rounded down: 300000 ms gives 5 and 90000 ms gives 1.
    const qint64 breakMinutes = config.breakMs() / 60000;
    QList<TimerNotification> plan;
    for (size_t i = 0; i < ends.size(); ++i) {
        const PomodoroPhaseEnd &end = ends[i];
        TimerNotification n;
        n.phaseIndex = end.phaseIndex;
        n.sound = cues[i];
        // Notifications fire by the device clock, so the offset is taken off the server instant
        // again.
        n.at = DateTime::fromMillisecondsSinceEpoch(end.endsAtMs - m_clockOffsetMs);
        if (end.last) {
            n.title = text(QT_TRANSLATE_NOOP("SharedTimerController", "Pomodoro complete"));
            n.body = text(QT_TRANSLATE_NOOP("SharedTimerController", "How did it go?"));
        } else if (end.kind == PomodoroPhaseKind::work) {
            n.title = text(QT_TRANSLATE_NOOP("SharedTimerController", "Session finished"));
            n.body = text(QT_TRANSLATE_NOOP("SharedTimerController", "How did it go? Take a %1-min break."))
                         .arg(breakMinutes);
        } else {
            n.title = text(QT_TRANSLATE_NOOP("SharedTimerController", "Break finished"));
            n.body = text(QT_TRANSLATE_NOOP("SharedTimerController", "How did it go? Up next: session %1 of %2."))
                         .arg(end.session + 1)
                         .arg(config.sessions());
        }
        plan << n;
    }
    // An empty plan is handed over as well, so a timer with no ends ahead replaces the earlier set
    // with nothing.
    detach(m_options.notifications->replaceAll(std::move(plan), withdrawMissed), [](std::exception_ptr) {});
}

} // namespace zidurez
