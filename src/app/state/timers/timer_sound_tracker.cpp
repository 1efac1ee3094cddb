/*
 * Turns successive timer states into at most one sound per call by comparing each with what the
 * previous call remembered. A phase change is judged first; transitionCue() looks at the status
 * only when that gave no sound and the version is new. Entering a break arms a delayed cue that a
 * later call sounds, so observe() has to be called repeatedly even while the state stays the same.
 */
#include "app/state/timers/timer_sound_tracker.h"

namespace zidurez {

// Even phases are work and odd ones breaks. With 4 sessions the phases run from 0 to 6, and a
// finished run reports 2 * 4 - 1 = 7.
qint64 TimerSoundTracker::phaseNumber(const SharedTimerState &state, qint64 now) {
    if (state.mode() == SharedTimerMode::stopwatch) return 0;
    if (state.finishedAt(now)) return 2 * state.config().sessions() - 1;
    return state.positionAt(now).phaseIndex;
}

bool TimerSoundTracker::previousPhaseEndedRecently(const SharedTimerState &state, qint64 now, qint64 p) const {
    if (state.status() != SharedTimerStatus::running || !state.startedAt() || p < 1) return false;
    const SharedTimerConfig &c = state.config();
    // The end of phase p - 1, measured from the start of the run. For p = 3 with 25 minutes of
    // work and 5 of break: one work, one break and the work phase 2, so 25 + 5 + 25 = 55 minutes.
    const qint64 end = (p / 2) * c.workMs() + ((p - 1) / 2) * c.breakMs() + c.durationOf(p - 1);
    // Not capped at the run's length: a device that wakes long after the end stays quiet.
    const qint64 elapsed = now - *state.startedAt() + state.accumulatedMs();
    return elapsed - end <= kRecentWindowMs;
}

std::optional<TimerSound> TimerSoundTracker::transitionCue(const SharedTimerState &state, qint64 now, bool live) const {
    const bool stopwatch = state.mode() == SharedTimerMode::stopwatch;
    const bool finished = state.finishedAt(now);
    switch (state.status()) {
    case SharedTimerStatus::paused:
        // A pause carries no time to test for recency here, so only a live change sounds.
        if (m_lastStatus == SharedTimerStatus::running && !m_lastFinished && live)
            return stopwatch ? TimerSound::stopwatchPause : TimerSound::pause;
        return std::nullopt;
    case SharedTimerStatus::running:
        if (finished) return std::nullopt;
        // A run begun straight after a finished one also counts as a start. The elapsed time keeps
        // a run joined later than 5000 ms after its start silent.
        if ((m_lastStatus == SharedTimerStatus::idle || m_lastFinished) && state.elapsedAt(now) <= kRecentWindowMs)
            return stopwatch ? TimerSound::stopwatchStart : TimerSound::sessionStart;
        // Measured from startedAt alone, because elapsed time also includes what accumulated
        // before the pause.
        if (m_lastStatus == SharedTimerStatus::paused && state.startedAt() &&
            now - *state.startedAt() <= kRecentWindowMs)
            return stopwatch ? TimerSound::stopwatchResume : TimerSound::resume;
        return std::nullopt;
    case SharedTimerStatus::idle:
        // A stop that carries a reason stays silent.
        if (m_lastStatus != SharedTimerStatus::idle && live && !state.stopReason())
            return stopwatch ? TimerSound::stopwatchStop : TimerSound::stop;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<TimerSound> TimerSoundTracker::observe(const SharedTimerState &state, qint64 now, bool live) {
    const bool finished = state.finishedAt(now);
    const qint64 p = phaseNumber(state, now);
    const QString key = state.config().key();
    const bool first = !m_lastVersion;
    const bool versionChanged = !m_lastVersion || state.version() != *m_lastVersion;

    // Pausing, stopping or leaving the break before its cue is due cancels the cue.
    if (state.status() != SharedTimerStatus::running || p != m_pendingBreakPhase) m_pendingBreakPhase.reset();

    std::optional<TimerSound> cue;
    // Here the phase is only taken as the new baseline: a first look, an idle timer or an edit
    // that moves back or changes the configuration is not a phase running out.
    if (first || state.status() == SharedTimerStatus::idle ||
        (versionChanged && (p < m_lastPhase || key != m_lastConfigKey))) {
        m_lastPhase = p;
    } else if (p > m_lastPhase) {
        if (previousPhaseEndedRecently(state, now, p)) {
            // Tested before parity, because a finished run's number is odd and would pass for a
            // break.
            if (finished) {
                cue = TimerSound::complete;
            } else if (p % 2 != 0) {
                cue = TimerSound::sessionEnd;
                m_pendingBreakPhase = p;
            } else {
                cue = TimerSound::breakEnd;
            }
        }
        m_lastPhase = p;
    } else if (m_pendingBreakPhase) {
        const qint64 t = state.positionAt(now).elapsedMs;
        // The cue follows sessionEnd with a delay: at 1200 ms it waits, at 1600 ms it sounds, and
        // if first seen at 6000 ms it is dropped.
        if (t >= kBreakCueDelayMs) {
            if (t <= kRecentWindowMs) cue = TimerSound::breakStart;
            m_pendingBreakPhase.reset();
        }
    }
    if (!cue && !first && versionChanged) cue = transitionCue(state, now, live);

    // Remembered only now, since the checks above need the previous values.
    m_lastVersion = state.version();
    m_lastConfigKey = key;
    m_lastStatus = state.status();
    m_lastFinished = finished;
    return cue;
}

} // namespace zidurez
