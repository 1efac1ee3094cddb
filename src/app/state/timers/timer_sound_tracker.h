#pragma once

#include "app/models/shared_timer.h"
#include "app/platform/timer_sound_player.h"

#include <optional>

namespace zidurez {

// Decides, from successive observations of the shared timer, which cue a change deserves: phase
// ends and starts sound only close to when they happened, and what was learned by polling stays
// quiet where a user could not have just done it.
class TimerSoundTracker {
public:
    static constexpr qint64 kRecentWindowMs = 5000;
    static constexpr qint64 kBreakCueDelayMs = 1500;

    // `now`: server time; `live`: false for a state learned by polling or read from the device.
    std::optional<TimerSound> observe(const SharedTimerState &state, qint64 now, bool live);

    // 0 in stopwatch mode; one past the last phase for a finished run; else the phase index.
    static qint64 phaseNumber(const SharedTimerState &state, qint64 now);

private:
    bool previousPhaseEndedRecently(const SharedTimerState &state, qint64 now, qint64 phase) const;
    std::optional<TimerSound> transitionCue(const SharedTimerState &state, qint64 now, bool live) const;

    std::optional<qint64> m_lastVersion;
    QString m_lastConfigKey;
    std::optional<SharedTimerStatus> m_lastStatus;
    bool m_lastFinished = false;
    qint64 m_lastPhase = 0;
    std::optional<qint64> m_pendingBreakPhase;
};

} // namespace zidurez
