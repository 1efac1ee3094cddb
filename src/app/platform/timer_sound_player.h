#pragma once

// The shared timer's sound cues and the player that plays them. The cues are short WAV files
// compiled into the application (":/sounds/<file>.wav"); the desktop's notification service gets a
// copy of them in the cache folder, since it cannot read the application's resources.

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zidurez {

// In the order they are preloaded.
enum class TimerSound {
    sessionStart, pause, resume, sessionEnd, breakStart, breakEnd, complete, stop,
    stopwatchStart, stopwatchPause, stopwatchResume, stopwatchStop, tick, tock,
};

// Every cue, in preload order.
const QList<TimerSound> &allTimerSounds();
// The base name of the cue's file ("zidurez_timer_start").
QString timerSoundFile(TimerSound cue);
// The cue's enum name ("sessionStart").
QString timerSoundName(TimerSound cue);
// The resource the player reads: ":/sounds/<file>.wav".
QString timerSoundResource(TimerSound cue);

// The path of a copy of the cue's WAV in `cacheRoot` (the platform's cache folder when empty),
// written when missing or different; none when it cannot be written.
std::optional<QString> timerSoundCacheFile(TimerSound cue, const QString &cacheRoot = {});

// Plays cues; never fails.
class TimerSoundPlayer {
public:
    virtual ~TimerSoundPlayer() = default;
    // Loads every cue, one after another.
    virtual QCoro::Task<> preload() = 0;
    // Plays `cue` from its beginning at `volume` (0..1).
    virtual QCoro::Task<> play(TimerSound cue, double volume) = 0;
};

class SoundEffect;
class SoundEffects;

// Cues through the audio back end (sound_effects.h), made on first use and kept; a failed one is
// dropped and made again at the next use. Failures go to the debug log only.
class AudioTimerSoundPlayer final : public QObject, public TimerSoundPlayer {
    Q_OBJECT
public:
    // `effects` is the back end; by default the audio module, loaded when the first cue is needed.
    explicit AudioTimerSoundPlayer(QObject *parent = nullptr, SoundEffects *effects = nullptr);
    ~AudioTimerSoundPlayer() override;

    QCoro::Task<> preload() override;
    QCoro::Task<> play(TimerSound cue, double volume) override;

    int loadedCount() const { return int(m_players.size()); }
    // Receives the diagnostic lines (default: the debug console).
    void setLog(std::function<void(const QString &)> log) { m_log = std::move(log); }

private:
    SoundEffect *load(TimerSound cue);
    void log(const QString &line) const;

    SoundEffects *m_effects;
    std::map<int, std::unique_ptr<SoundEffect>> m_players;
    bool m_noOutputLogged = false;
    std::function<void(const QString &)> m_log;
};

} // namespace zidurez
