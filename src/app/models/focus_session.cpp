/*
 * Reads and writes the state of a focus timer as JSON and moves it forward in time. Parsing checks
 * every key before a session is built, so a damaged map throws and never yields a half-filled
 * record. Sessions are values: a change fills a copy of the fields and wraps it in a new session.
 * Elapsed time is measured from the last tick, so the advanced session must replace the one passed
 * in, or the same time is counted twice.
 */
#include "app/models/focus_session.h"

#include "app/core/errors.h"
#include "app/models/json_read.h"

#include <algorithm>

namespace zidurez {

using namespace jsonread;

namespace {

[[noreturn]] void invalid() { throw FormatError(QStringLiteral("Sesión de enfoque inválida")); }

qint64 count(const Json &map, const char *key) {
    const Json *v = find(map, key);
    // Whole numbers written as fractions (1500.0) are refused, as are negative ones.
    if (!v || !v->is_number_integer()) invalid();
    // The JSON parser stores non-negative integers as unsigned. They are compared with the signed
    // maximum first, since 2^63 would otherwise turn negative in the cast.
    if (v->is_number_unsigned()) {
        if (v->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max())) invalid();
        return qint64(v->get<std::uint64_t>());
    }
    // Values put into a map from signed integers, as toJson does, arrive here even when positive.
    const qint64 n = v->get<std::int64_t>();
    if (n < 0) invalid();
    return n;
}

QString oneOf(const Json &map, const char *key, const char *a, const char *b) {
    const Json *v = find(map, key);
    if (!v || !v->is_string()) invalid();
    const auto &s = v->get_ref<const std::string &>();
    if (s != a && s != b) invalid();
    return toQString(s);
}

} // namespace

FocusSession FocusSession::fromJson(const Json &map) {
    if (!map.is_object()) invalid();
    Fields f;
    f.mode = oneOf(map, "mode", "free", "pomodoro");
    f.phase = oneOf(map, "phase", "work", "break");
    const Json *running = find(map, "running");
    if (!running || !running->is_boolean()) invalid();
    f.running = running->get<bool>();
    const Json *taskId = find(map, "taskId");
    if (!taskId || !taskId->is_string()) invalid();
    f.taskId = toText(*taskId);
    f.remainingMs = count(map, "remainingMs");
    f.workMs = count(map, "workMs");
    f.lastTickMs = count(map, "lastTickMs");
    f.rounds = count(map, "rounds");
    f.version = count(map, "version");
    return FocusSession(std::move(f));
}

Json FocusSession::toJson() const {
    Json out = Json::object();
    out["mode"] = m_f.mode;
    out["phase"] = m_f.phase;
    out["running"] = m_f.running;
    out["remainingMs"] = m_f.remainingMs;
    out["workMs"] = m_f.workMs;
    out["lastTickMs"] = m_f.lastTickMs;
    out["taskId"] = m_f.taskId;
    out["rounds"] = m_f.rounds;
    out["version"] = m_f.version;
    return out;
}

FocusSession FocusSession::copy(std::optional<qint64> lastTickMs, std::optional<QString> phase,
                                std::optional<qint64> remainingMs, std::optional<qint64> rounds,
                                std::optional<bool> running, std::optional<QString> taskId,
                                std::optional<qint64> version, std::optional<qint64> workMs) const {
    // Only an absent argument keeps the old value: 0, false and empty text are real replacements.
    Fields f = m_f;
    if (lastTickMs) f.lastTickMs = *lastTickMs;
    if (phase) f.phase = *phase;
    if (remainingMs) f.remainingMs = *remainingMs;
    if (rounds) f.rounds = *rounds;
    if (running) f.running = *running;
    if (taskId) f.taskId = *taskId;
    if (version) f.version = *version;
    if (workMs) f.workMs = *workMs;
    return FocusSession(std::move(f));
}

FocusSession advanceFocusSession(const FocusSession &session, qint64 nowMs) {
    if (!session.running()) return session;
    // A clock that was set back counts as no time passed; the tick still takes the new reading, so
    // counting goes on from there.
    const qint64 elapsed = std::max<qint64>(0, nowMs - session.lastTickMs());
    FocusSession::Fields f = session.fields();
    f.lastTickMs = nowMs;
    if (f.mode != QLatin1String("pomodoro")) {
        f.workMs += elapsed;
        return FocusSession(std::move(f));
    }
    // Work is credited up to the phase end only: with 60000 ms remaining and 90000 elapsed, the
    // step is 60000 and the other 30000 are dropped.
    const qint64 step = std::min(elapsed, f.remainingMs);
    const bool work = f.phase == QLatin1String("work");
    f.remainingMs -= step;
    if (work) f.workMs += step;
    if (f.remainingMs > 0) return FocusSession(std::move(f));
    // The phase ended: the timer stops and the next phase starts when the user starts it again.
    f.running = false;
    f.phase = work ? QStringLiteral("break") : QStringLiteral("work");
    // The next phase is loaded at full length, and rounds count finished work phases: the end of
    // work gives a 300000 ms break and one more round, the end of a break 1500000 ms of work and
    // the same rounds.
    f.remainingMs = work ? FocusSession::kBreakMs : FocusSession::kWorkMs;
    if (work) f.rounds += 1;
    return FocusSession(std::move(f));
}

double PomodoroPosition::progress() const {
    if (phaseMs <= 0) return 1.0;
    return std::clamp(double(elapsedMs) / double(phaseMs), 0.0, 1.0);
}

} // namespace zidurez
