#pragma once

// The shared team timer of an account: its value type and its pure state machine. Nothing here keeps
// a clock: every query takes the instant (server-clock milliseconds since the epoch). The same record
// is the server's "/api/timer" form, the "timer:updated" event and the device-only record.

#include "app/core/json.h"
#include "app/models/focus_session.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zidurez {

enum class SharedTimerMode { stopwatch, pomodoro };
enum class SharedTimerStatus { idle, running, paused };

QString sharedTimerModeName(SharedTimerMode mode);
QString sharedTimerStatusName(SharedTimerStatus status);

class SharedTimerConfig {
public:
    static constexpr qint64 kDefaultWorkMs = 1'500'000;
    static constexpr qint64 kDefaultBreakMs = 300'000;
    static constexpr qint64 kDefaultSessions = 4;
    static constexpr qint64 kMinWorkMs = 60'000;
    static constexpr qint64 kMaxWorkMs = 10'800'000;
    static constexpr qint64 kMinBreakMs = 60'000;
    static constexpr qint64 kMaxBreakMs = 3'600'000;
    static constexpr qint64 kMinSessions = 1;
    static constexpr qint64 kMaxSessions = 12;

    SharedTimerConfig() = default;
    SharedTimerConfig(qint64 workMs, qint64 breakMs, qint64 sessions)
        : m_workMs(workMs), m_breakMs(breakMs), m_sessions(sessions) {}

    // Never fails: every field that is not a finite number takes its default; the rest is clamped
    // into its range and truncated.
    static SharedTimerConfig parse(const Json &value);
    Json toJson() const;

    qint64 workMs() const { return m_workMs; }
    qint64 breakMs() const { return m_breakMs; }
    qint64 sessions() const { return m_sessions; }
    // `breakMs` for an odd phase, else `workMs`.
    qint64 durationOf(qint64 phaseIndex) const { return phaseIndex % 2 != 0 ? m_breakMs : m_workMs; }
    // n work phases and n - 1 rests.
    qint64 totalMs() const { return m_sessions * m_workMs + (m_sessions - 1) * m_breakMs; }
    qint64 lastPhaseIndex() const { return 2 * m_sessions - 2; }
    // "workMs/breakMs/sessions".
    QString key() const;

    friend bool operator==(const SharedTimerConfig &, const SharedTimerConfig &) = default;

private:
    qint64 m_workMs = kDefaultWorkMs;
    qint64 m_breakMs = kDefaultBreakMs;
    qint64 m_sessions = kDefaultSessions;
};

// Where a run stands after `elapsedMs` of it (negative counts as 0).
PomodoroPosition pomodoroPositionAt(const SharedTimerConfig &config, qint64 elapsedMs);

class SharedTimerState {
public:
    struct Fields {
        qint64 version = 0;
        SharedTimerMode mode = SharedTimerMode::pomodoro;
        SharedTimerStatus status = SharedTimerStatus::idle;
        std::optional<qint64> startedAt;
        qint64 accumulatedMs = 0;
        SharedTimerConfig config;
        QStringList taskIds;
        std::optional<QString> stopReason;
    };

    // The blank state: version 0, an idle pomodoro with the default configuration and no tasks.
    SharedTimerState() = default;
    explicit SharedTimerState(Fields fields) : m_f(std::move(fields)) {}

    // Nothing unless the map has a numeric "version", known "mode" and "status" names, a numeric
    // "accumulatedMs", a numeric "startedAt" while running and a text (or no) "stopReason". Numbers
    // that are not finite or lie beyond ±2^53 make the record unusable.
    static std::optional<SharedTimerState> parse(const Json &value);
    Json toJson() const;

    // Changes for copyWith: an unset member keeps the current value; the clearable fields take an
    // inner none to clear them.
    struct Changes {
        std::optional<qint64> version;
        std::optional<SharedTimerMode> mode;
        std::optional<SharedTimerStatus> status;
        std::optional<std::optional<qint64>> startedAt;
        std::optional<qint64> accumulatedMs;
        std::optional<SharedTimerConfig> config;
        std::optional<QStringList> taskIds;
        std::optional<std::optional<QString>> stopReason;
    };
    SharedTimerState copyWith(const Changes &changes) const;

    qint64 version() const { return m_f.version; }
    SharedTimerMode mode() const { return m_f.mode; }
    SharedTimerStatus status() const { return m_f.status; }
    const std::optional<qint64> &startedAt() const { return m_f.startedAt; }
    qint64 accumulatedMs() const { return m_f.accumulatedMs; }
    const SharedTimerConfig &config() const { return m_f.config; }
    const QStringList &taskIds() const { return m_f.taskIds; }
    const std::optional<QString> &stopReason() const { return m_f.stopReason; }
    const Fields &fields() const { return m_f; }

    // Time counted at `now`: never negative, capped at the run's length in pomodoro mode.
    qint64 elapsedAt(qint64 now) const;
    PomodoroPosition positionAt(qint64 now) const;
    // A pomodoro run that is over at `now`; never in stopwatch mode.
    bool finishedAt(qint64 now) const;
    // Not idle and not finished.
    bool activeAt(qint64 now) const;
    // The ends of the phases still ahead of a running pomodoro run, in phase order.
    std::vector<PomodoroPhaseEnd> upcomingPhaseEnds(qint64 now) const;

    // The next state after one action at the server instant `now`, or nothing when it is refused.
    std::optional<SharedTimerState> apply(const QString &action, const Json &payload, qint64 now) const;

    friend bool operator==(const SharedTimerState &a, const SharedTimerState &b) {
        return jsonText(a.toJson()) == jsonText(b.toJson());
    }

private:
    Fields m_f;
};

// "mm:ss" below one hour, "h:mm:ss" from one hour on; negative counts as 0.
QString formatTimerClock(qint64 ms);

} // namespace zidurez
