#pragma once

#include "app/core/json.h"

#include <QString>
#include <optional>

namespace zidurez {

// The private focus timer of one task: a stopwatch ("free") or 25/5-minute phases ("pomodoro").
// Times are milliseconds; counts and times are never negative.
class FocusSession {
public:
    static constexpr qint64 kWorkMs = 1'500'000;
    static constexpr qint64 kBreakMs = 300'000;

    struct Fields {
        QString mode = QStringLiteral("free");
        QString phase = QStringLiteral("work");
        QString taskId;
        bool running = false;
        qint64 remainingMs = kWorkMs;
        qint64 workMs = 0;
        qint64 lastTickMs = 0;
        qint64 rounds = 0;
        qint64 version = 0;
    };

    explicit FocusSession(Fields f) : m_f(std::move(f)) {}

    // Throws FormatError "Sesión de enfoque inválida" unless every key has its exact type and range.
    static FocusSession fromJson(const Json &map);
    // {"mode", "phase", "running", "remainingMs", "workMs", "lastTickMs", "taskId", "rounds", "version"}.
    Json toJson() const;

    // A copy with the given values replaced; the mode never changes here.
    FocusSession copy(std::optional<qint64> lastTickMs = std::nullopt, std::optional<QString> phase = std::nullopt,
                      std::optional<qint64> remainingMs = std::nullopt, std::optional<qint64> rounds = std::nullopt,
                      std::optional<bool> running = std::nullopt, std::optional<QString> taskId = std::nullopt,
                      std::optional<qint64> version = std::nullopt, std::optional<qint64> workMs = std::nullopt) const;

    const QString &mode() const { return m_f.mode; }
    const QString &phase() const { return m_f.phase; }
    const QString &taskId() const { return m_f.taskId; }
    bool running() const { return m_f.running; }
    qint64 remainingMs() const { return m_f.remainingMs; }
    qint64 workMs() const { return m_f.workMs; }
    qint64 lastTickMs() const { return m_f.lastTickMs; }
    qint64 rounds() const { return m_f.rounds; }
    qint64 version() const { return m_f.version; }
    const Fields &fields() const { return m_f; }

    friend bool operator==(const FocusSession &a, const FocusSession &b) {
        return jsonText(a.toJson()) == jsonText(b.toJson());
    }

private:
    Fields m_f;
};

// Moves a running session forward to `nowMs`, across at most one phase end (where it stops).
FocusSession advanceFocusSession(const FocusSession &session, qint64 nowMs);

enum class PomodoroPhaseKind { work, rest };

// Where a shared pomodoro run stands.
struct PomodoroPosition {
    qint64 phaseIndex = 0;
    qint64 phaseMs = 0;
    qint64 elapsedMs = 0;
    qint64 session = 1;
    PomodoroPhaseKind kind = PomodoroPhaseKind::work;
    bool finished = false;

    // elapsedMs / phaseMs within 0..1; 1 for a phase without length.
    double progress() const;
};

// A phase end still ahead of a shared pomodoro run.
struct PomodoroPhaseEnd {
    qint64 phaseIndex = 0;
    qint64 endsAtMs = 0;
    qint64 session = 1;
    PomodoroPhaseKind kind = PomodoroPhaseKind::work;
    bool last = false;
};

} // namespace zidurez
