/*
 * Turns a timer cue into sound, or into a cached file for the notification service. One table maps
 * each cue to its file and name. To play, load finds or makes the cue's effect in the player's
 * map, reaching for the audio back end only when none is held, and play then starts it. An effect
 * that has failed is removed from the map, so a later call can make a new one.
 */
#include "app/platform/timer_sound_player.h"

#include "app/core/app_module.h"
#include "app/platform/sound_effects.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace zidurez {

namespace {

struct TimerSoundEntry {
    TimerSound cue;
    const char *file;
    const char *name;
};

// Indexed by the enum's value, so the rows must stay in the order of TimerSound. For example, tick
// has the value 12 and its row is at index 12; a new cue needs its row at the same position here
// as in the enum.
constexpr TimerSoundEntry kTimerSoundTable[] = {
    {TimerSound::sessionStart, "zidurez_timer_start", "sessionStart"},
    {TimerSound::pause, "zidurez_timer_pause", "pause"},
    {TimerSound::resume, "zidurez_timer_resume", "resume"},
    {TimerSound::sessionEnd, "zidurez_timer_session_end", "sessionEnd"},
    {TimerSound::breakStart, "zidurez_timer_break_start", "breakStart"},
    {TimerSound::breakEnd, "zidurez_timer_break_end", "breakEnd"},
    {TimerSound::complete, "zidurez_timer_complete", "complete"},
    {TimerSound::stop, "zidurez_timer_stop", "stop"},
    {TimerSound::stopwatchStart, "zidurez_stopwatch_start", "stopwatchStart"},
    {TimerSound::stopwatchPause, "zidurez_stopwatch_pause", "stopwatchPause"},
    {TimerSound::stopwatchResume, "zidurez_stopwatch_resume", "stopwatchResume"},
    {TimerSound::stopwatchStop, "zidurez_stopwatch_stop", "stopwatchStop"},
    {TimerSound::tick, "zidurez_timer_tick", "tick"},
    {TimerSound::tock, "zidurez_timer_tock", "tock"},
};

const TimerSoundEntry &timerSoundEntry(TimerSound cue) { return kTimerSoundTable[int(cue)]; }

} // namespace

const QList<TimerSound> &allTimerSounds() {
    static const QList<TimerSound> all = [] {
        QList<TimerSound> out;
        for (const TimerSoundEntry &entry : kTimerSoundTable) out << entry.cue;
        return out;
    }();
    return all;
}

QString timerSoundFile(TimerSound cue) { return QString::fromLatin1(timerSoundEntry(cue).file); }

QString timerSoundName(TimerSound cue) { return QString::fromLatin1(timerSoundEntry(cue).name); }

QString timerSoundResource(TimerSound cue) {
    return QStringLiteral(":/sounds/") + timerSoundFile(cue) + QStringLiteral(".wav");
}

std::optional<QString> timerSoundCacheFile(TimerSound cue, const QString &cacheRoot) {
    const QString root =
        cacheRoot.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) : cacheRoot;
    if (root.isEmpty()) return std::nullopt;
    QFile source(timerSoundResource(cue));
    if (!source.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = source.readAll();
    const QString folder = root + QStringLiteral("/sounds");
    const QString path = folder + u'/' + timerSoundFile(cue) + QStringLiteral(".wav");
    {
        // Comparing whole contents replaces a copy that differs and leaves an equal one unwritten.
        // The block closes the file before the replacement below.
        QFile existing(path);
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes) return path;
    }
    if (!QDir().mkpath(folder)) return std::nullopt;
    // Written aside and renamed over, so the service never reads half a file.
    QSaveFile out(path);
    // A failed or short write returns before the commit, so a previous copy stays in place.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) return std::nullopt;
    return path;
}

SoundEffects *loadedSoundEffects() {
    // Resolved once per process, and a null result is kept too, so a module that failed to load is
    // not tried again.
    static SoundEffects *const effects = [] {
        auto entry = reinterpret_cast<SoundEffectsEntry>(
            appModuleEntry(QStringLiteral("libzidurez_sounds.so"), "zidurez_sound_effects"));
        return entry ? entry() : nullptr;
    }();
    return effects;
}

// ---- AudioTimerSoundPlayer -------------------------------------------------------------------------

AudioTimerSoundPlayer::AudioTimerSoundPlayer(QObject *parent, SoundEffects *effects)
    : QObject(parent), m_effects(effects) {}

AudioTimerSoundPlayer::~AudioTimerSoundPlayer() = default;

void AudioTimerSoundPlayer::log(const QString &line) const {
    if (m_log) m_log(line);
    else qDebug().noquote() << line;
}

// Gives the cue's effect, or null when there is nothing to play. The map owns the effect, so the
// pointer holds until the entry is erased. A held effect that turns out to have failed is erased
// and this call gives null; the next call for the cue tries to make a new one.
SoundEffect *AudioTimerSoundPlayer::load(TimerSound cue) {
    if (const auto held = m_players.find(int(cue)); held != m_players.end()) {
        if (!held->second->failed()) return held->second.get();
        log(QStringLiteral("TimerSounds: no se pudo cargar ") + timerSoundFile(cue) + QStringLiteral(": error"));
        m_players.erase(held);
        return nullptr;
    }
    // Without an audio output (a server, a test run) nothing is loaded and nothing plays; nor
    // without the audio module.
    if (!m_effects) m_effects = loadedSoundEffects();
    // Output is asked about on each call that finds no held effect, but its absence is logged once
    // per player.
    if (!m_effects || !m_effects->hasOutput()) {
        if (!m_noOutputLogged) log(QStringLiteral("TimerSounds: no hay salida de audio"));
        m_noOutputLogged = true;
        return nullptr;
    }
    if (!QFile::exists(timerSoundResource(cue))) {
        log(QStringLiteral("TimerSounds: no se pudo cargar ") + timerSoundFile(cue) +
            QStringLiteral(": no existe"));
        return nullptr;
    }
    // The effect loads in the background and plays once loaded; it stays loaded after it ends.
    std::unique_ptr<SoundEffect> effect = m_effects->load(QUrl(QStringLiteral("qrc") + timerSoundResource(cue)));
    SoundEffect *made = effect.get();
    m_players.emplace(int(cue), std::move(effect));
    return made;
}

// The result of load is ignored, so a cue that cannot be loaded does not stop the ones after it.
QCoro::Task<> AudioTimerSoundPlayer::preload() {
    for (TimerSound cue : allTimerSounds()) load(cue);
    co_return;
}

// The volume is limited to the range the back end takes: 1.5 plays at 1.0 and -0.2 at 0.0.
QCoro::Task<> AudioTimerSoundPlayer::play(TimerSound cue, double volume) {
    SoundEffect *effect = load(cue);
    if (!effect) co_return;
    // A held effect was already checked in load, so this catches a new one that failed at once.
    if (effect->failed()) {
        log(QStringLiteral("TimerSounds: no se pudo reproducir ") + timerSoundFile(cue) + QStringLiteral(": error"));
        m_players.erase(int(cue));
        co_return;
    }
    // Played from its beginning, so a cue played again starts over.
    effect->play(float(std::clamp(volume, 0.0, 1.0)));
    co_return;
}

} // namespace zidurez
