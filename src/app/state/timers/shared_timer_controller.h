#pragma once

// The state holder of an account's shared timer: keeps the state, talks to "/api/timer", corrects the
// device clock to the server's, and falls back to a device-only timer in the encrypted store when
// the server has no timer (or cannot be reached before any server state is known). While the timer
// runs it ticks once a second; every change may play a cue, re-plans the phase-end notifications
// and notifies.

#include "app/core/json.h"
#include "app/l10n/localization.h"
#include "app/models/shared_timer.h"
#include "app/platform/timer_sound_player.h"
#include "app/state/timers/shared_timer_share.h"
#include "app/state/timers/timer_platform_bridges.h"
#include "app/state/timers/timer_sound_tracker.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace zidurez {

class Clock;
class LocalTimerNotifications;
class TimerHandle;
class TimerSoundPrefs;
struct TimerNotification;

class SharedTimerController : public QObject, public SharedTimerService {
    Q_OBJECT
public:
    // Sends (method, path, body) and yields the reply's data; failures as ZidurezException.
    using Request = std::function<QCoro::Task<Json>(QString, QString, std::optional<Json>)>;

    struct Options {
        // None: no server (demo mode); the timer stays on the device.
        std::optional<Request> request;
        // The device wall clock and the ticker's timers; must outlive the controller.
        Clock *clock = nullptr;
        std::shared_ptr<LocalTimerNotifications> notifications;
        // None: nothing is kept on the device.
        std::optional<WorkspaceSharedTimerStore> store;
        std::shared_ptr<TimerSoundPlayer> player;
        // Must outlive the controller.
        TimerSoundPrefs *soundPrefs = nullptr;
        // The language of notification texts and messages (English when not given).
        std::function<Language()> language;
    };

    explicit SharedTimerController(Options options, QObject *parent = nullptr);
    ~SharedTimerController() override;

    // Starts preloading the cues, then refreshes.
    QCoro::Task<> start() override;
    // Reads the server's timer, or switches to the device-only timer. Never fails.
    QCoro::Task<> refresh();
    // One action of the state machine; dropped while another is in flight. Never fails.
    QCoro::Task<> act(QString action, Json payload = Json::object());
    void applyRemote(const ApiEvent &event) override;
    void setLifecycle(zengine::AppLifecycleState state) override;
    void dispose() override;
    // Plays the session-end cue through the usual gates (the volume slider's preview).
    void previewSound();

    const SharedTimerState &timer() const { return m_timer; }
    bool synced() const { return m_synced; }
    bool busy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }
    TimerSoundPrefs *soundPrefs() const { return m_soundPrefs; }
    qint64 clockOffsetMs() const { return m_clockOffsetMs; }
    std::optional<qint64> bestRoundTripMs() const { return m_bestRoundTripMs; }
    bool isDisposed() const { return m_disposed; }
    bool tickerRunning() const;
    zengine::AppLifecycleState lifecycle() const { return m_lifecycle; }
    // Device clock plus the offset.
    qint64 serverNow() const;
    bool active() const { return m_timer.activeAt(serverNow()); }
    // The device wall clock in ms since the epoch.
    qint64 deviceNow() const;

signals:
    void changed();
    // Sent once by dispose(), before the listeners are released.
    void disposing();

private:
    bool adoptEnvelope(const Json &reply, qint64 sent, qint64 received, bool force, bool live);
    static QCoro::Task<> useLocal(QPointer<SharedTimerController> self);
    static QCoro::Task<std::optional<Json>> readLocal(std::optional<WorkspaceSharedTimerStore> store);
    void applyLocal(const QString &action, const Json &payload);
    void changedState(bool live);
    void syncTicker();
    void onTick();
    // `withdrawMissed`: phases that ended while the device slept lose their waiting notifications.
    void syncNotifications(bool withdrawMissed = false);
    // Whether the wall clock moved apart from the monotonic one since the last look (a suspend, or
    // the clock set by hand): the relative timers under the plan no longer meet the phase ends.
    bool clockJumped();
    void replanAfterClockJump();
    std::optional<TimerSound> observeSound(bool live);
    void play(TimerSound cue);
    void playTick();
    void onSoundPrefs();
    void notifyListeners();
    QString text(const char *source) const;

    Options m_options;
    TimerSoundPrefs *m_soundPrefs = nullptr;
    SharedTimerState m_timer;
    bool m_synced = false;
    bool m_busy = false;
    std::optional<QString> m_error;
    qint64 m_clockOffsetMs = 0;
    std::optional<qint64> m_bestRoundTripMs;
    std::unique_ptr<TimerHandle> m_ticker;
    bool m_disposed = false;
    bool m_localLoaded = false;
    bool m_permissionAsked = false;
    std::optional<QString> m_notificationKey;
    // Wall clock minus monotonic clock at the last look, in ms.
    std::optional<qint64> m_wallOverMonotonicMs;
    TimerSoundTracker m_soundTracker;
    zengine::AppLifecycleState m_lifecycle = zengine::AppLifecycleState::Resumed;
    bool m_wasInBackground = false;
    bool m_tockNext = false;
};

} // namespace zidurez
