/*
 * Computes a timer shared as a small versioned record, a stopwatch or a pomodoro plan of
 * alternating work and rest phases. The state stores no ticking value: elapsed time is worked out
 * from the banked milliseconds plus the stretch since startedAt, with the caller passing in the
 * current time. Position, finish and upcoming phase ends all derive from that. apply takes an
 * action and returns a new state with the next version, or none when the action is refused, and
 * leaves its own object unchanged. JSON is read strictly for the core fields and leniently for the
 * configuration and task ids.
 */
#include "app/models/shared_timer.h"

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {

// Whole numbers a double holds exactly; beyond them a record is not trusted (and converting a
// double outside the 64-bit range would be undefined).
constexpr double kSafeLimit = 9'007'199'254'740'992.0; // 2^53

// A JSON number as a whole number, truncated toward zero; none when it is not a number, not finite
// or beyond ±2^53.
std::optional<qint64> sharedTimerWholeNumber(const Json *value) {
    if (!value || !value->is_number()) return std::nullopt;
    // Tested before the signed case because is_number_integer is true for unsigned numbers too,
    // and a huge one read as signed would turn negative.
    if (value->is_number_unsigned()) {
        const auto v = value->get<std::uint64_t>();
        if (v > std::uint64_t(kSafeLimit)) return std::nullopt;
        return qint64(v);
    }
    if (value->is_number_integer()) {
        const auto v = value->get<std::int64_t>();
        if (v > qint64(kSafeLimit) || v < -qint64(kSafeLimit)) return std::nullopt;
        return qint64(v);
    }
    const double d = value->get<double>();
    if (!std::isfinite(d) || std::fabs(d) > kSafeLimit) return std::nullopt;
    // 2.9 gives 2 and -2.9 gives -2.
    return qint64(std::trunc(d));
}

// The pointer leads into `map` and is valid only while that value lives unchanged. A key holding
// JSON null gives a pointer to that null, not nullptr.
const Json *sharedTimerEntry(const Json &map, const char *key) {
    if (!map.is_object()) return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

// A configuration field: a finite number clamped into [low, high] (on the double, before it is
// truncated), else the default.
qint64 sharedTimerConfigField(const Json &map, const char *key, qint64 low, qint64 high, qint64 fallback) {
    const Json *value = sharedTimerEntry(map, key);
    if (!value || !value->is_number()) return fallback;
    const double d = value->get<double>();
    if (!std::isfinite(d)) return fallback;
    // With limits 1 and 10, 2.7 becomes 2 and 1e300 becomes 10. Clamping first keeps the
    // conversion to 64 bits in range.
    return qint64(std::trunc(std::clamp(d, double(low), double(high))));
}

// An unknown name gives none, and SharedTimerState::parse then refuses the whole record.
std::optional<SharedTimerMode> sharedTimerModeOf(const Json *value) {
    if (!value || !value->is_string()) return std::nullopt;
    const std::string &s = value->get_ref<const std::string &>();
    if (s == "stopwatch") return SharedTimerMode::stopwatch;
    if (s == "pomodoro") return SharedTimerMode::pomodoro;
    return std::nullopt;
}

std::optional<SharedTimerStatus> sharedTimerStatusOf(const Json *value) {
    if (!value || !value->is_string()) return std::nullopt;
    const std::string &s = value->get_ref<const std::string &>();
    if (s == "idle") return SharedTimerStatus::idle;
    if (s == "running") return SharedTimerStatus::running;
    if (s == "paused") return SharedTimerStatus::paused;
    return std::nullopt;
}

} // namespace

QString sharedTimerModeName(SharedTimerMode mode) {
    return mode == SharedTimerMode::stopwatch ? QStringLiteral("stopwatch") : QStringLiteral("pomodoro");
}

QString sharedTimerStatusName(SharedTimerStatus status) {
    switch (status) {
    case SharedTimerStatus::idle: return QStringLiteral("idle");
    case SharedTimerStatus::running: return QStringLiteral("running");
    case SharedTimerStatus::paused: return QStringLiteral("paused");
    }
    return QStringLiteral("idle");
}

// ---- SharedTimerConfig ---------------------------------------------------------------------------

SharedTimerConfig SharedTimerConfig::parse(const Json &value) {
    // Also the path for a record without "config", for which SharedTimerState::parse passes a null
    // value.
    if (!value.is_object()) return {};
    return {sharedTimerConfigField(value, "workMs", kMinWorkMs, kMaxWorkMs, kDefaultWorkMs),
            sharedTimerConfigField(value, "breakMs", kMinBreakMs, kMaxBreakMs, kDefaultBreakMs),
            sharedTimerConfigField(value, "sessions", kMinSessions, kMaxSessions, kDefaultSessions)};
}

Json SharedTimerConfig::toJson() const {
    return Json{{"workMs", m_workMs}, {"breakMs", m_breakMs}, {"sessions", m_sessions}};
}

// Work 1500000, break 300000 and 4 sessions give "1500000/300000/4". The separators keep different
// configurations from sharing a key.
QString SharedTimerConfig::key() const {
    return QString::number(m_workMs) + u'/' + QString::number(m_breakMs) + u'/' + QString::number(m_sessions);
}

PomodoroPosition pomodoroPositionAt(const SharedTimerConfig &config, qint64 elapsedMs) {
    const qint64 e = std::max<qint64>(0, elapsedMs);
    PomodoroPosition p;
    // At or past the total the answer stays on the last work phase, shown as full. The cycle
    // arithmetic below would otherwise count sessions beyond the plan.
    if (e >= config.totalMs()) {
        p.phaseIndex = config.lastPhaseIndex();
        p.kind = PomodoroPhaseKind::work;
        p.phaseMs = config.workMs();
        p.elapsedMs = config.workMs();
        p.session = config.sessions();
        p.finished = true;
        return p;
    }
    const qint64 cycleMs = config.workMs() + config.breakMs();
    // Even phase indexes are work, odd ones rest. With work 1500000 and break 300000, an elapsed
    // 1600000 is cycle 0 with 1600000 left over: phase 1, rest, 100000 in, session 1. An elapsed
    // 2000000 is cycle 1 with 200000 left over: phase 2, work, session 2, if the plan is that
    // long.
    const qint64 cycle = e / cycleMs;
    const qint64 r = e - cycle * cycleMs;
    if (r < config.workMs()) {
        p.phaseIndex = 2 * cycle;
        p.kind = PomodoroPhaseKind::work;
        p.phaseMs = config.workMs();
        p.elapsedMs = r;
    } else {
        p.phaseIndex = 2 * cycle + 1;
        p.kind = PomodoroPhaseKind::rest;
        p.phaseMs = config.breakMs();
        p.elapsedMs = r - config.workMs();
    }
    p.session = cycle + 1;
    p.finished = false;
    return p;
}

// ---- SharedTimerState ----------------------------------------------------------------------------

std::optional<SharedTimerState> SharedTimerState::parse(const Json &value) {
    if (!value.is_object()) return std::nullopt;
    const Json *versionValue = sharedTimerEntry(value, "version");
    if (!versionValue || !versionValue->is_number()) return std::nullopt;
    const auto mode = sharedTimerModeOf(sharedTimerEntry(value, "mode"));
    const auto status = sharedTimerStatusOf(sharedTimerEntry(value, "status"));
    if (!mode || !status) return std::nullopt;
    const Json *accumulatedValue = sharedTimerEntry(value, "accumulatedMs");
    if (!accumulatedValue || !accumulatedValue->is_number()) return std::nullopt;
    std::optional<qint64> startedAt;
    // Only a running timer needs a start; for the other statuses a "startedAt" in the JSON is
    // ignored and not kept.
    if (*status == SharedTimerStatus::running) {
        const Json *started = sharedTimerEntry(value, "startedAt");
        if (!started || !started->is_number()) return std::nullopt;
        startedAt = sharedTimerWholeNumber(started);
        if (!startedAt) return std::nullopt;
    }
    std::optional<QString> stopReason;
    // Absent and null both mean no reason, but a value of another type refuses the record.
    if (const Json *reason = sharedTimerEntry(value, "stopReason"); reason && !reason->is_null()) {
        if (!reason->is_string()) return std::nullopt;
        stopReason = toQString(reason->get<std::string>());
    }
    const std::optional<qint64> version = sharedTimerWholeNumber(versionValue);
    const std::optional<qint64> accumulated = sharedTimerWholeNumber(accumulatedValue);
    if (!version || !accumulated) return std::nullopt;

    Fields f;
    f.version = *version;
    f.mode = *mode;
    f.status = *status;
    f.startedAt = startedAt;
    f.accumulatedMs = *accumulated;
    const Json *config = sharedTimerEntry(value, "config");
    f.config = SharedTimerConfig::parse(config ? *config : Json());
    // Anything but an array leaves the list empty, and elements that are not text are skipped.
    // Duplicates and length are not limited here, unlike in the "setTasks" action.
    if (const Json *ids = sharedTimerEntry(value, "taskIds"); ids && ids->is_array()) {
        for (const Json &id : *ids)
            if (id.is_string()) f.taskIds << toQString(id.get<std::string>());
    }
    f.stopReason = stopReason;
    return SharedTimerState(std::move(f));
}

// A running state without startedAt writes null there, which parse refuses.
Json SharedTimerState::toJson() const {
    Json ids = Json::array();
    for (const QString &id : m_f.taskIds) ids.push_back(id.toStdString());
    return Json{{"version", m_f.version},
                {"mode", sharedTimerModeName(m_f.mode).toStdString()},
                {"status", sharedTimerStatusName(m_f.status).toStdString()},
                {"startedAt", m_f.startedAt ? Json(*m_f.startedAt) : Json(nullptr)},
                {"accumulatedMs", m_f.accumulatedMs},
                {"config", m_f.config.toJson()},
                {"taskIds", std::move(ids)},
                {"stopReason", m_f.stopReason ? Json(m_f.stopReason->toStdString()) : Json(nullptr)}};
}

// Replaces just the fields set in `c`. Unlike apply, it neither raises the version nor clears the
// stop reason by itself.
SharedTimerState SharedTimerState::copyWith(const Changes &c) const {
    Fields f = m_f;
    if (c.version) f.version = *c.version;
    if (c.mode) f.mode = *c.mode;
    if (c.status) f.status = *c.status;
    if (c.startedAt) f.startedAt = *c.startedAt;
    if (c.accumulatedMs) f.accumulatedMs = *c.accumulatedMs;
    if (c.config) f.config = *c.config;
    if (c.taskIds) f.taskIds = *c.taskIds;
    if (c.stopReason) f.stopReason = *c.stopReason;
    return SharedTimerState(std::move(f));
}

// With 60000 banked, a start at 1000000 and now at 1030000, a running timer gives 90000; idle or
// paused it gives 60000.
qint64 SharedTimerState::elapsedAt(qint64 now) const {
    qint64 e = m_f.accumulatedMs;
    // A wall clock set back before the stretch's start counts the stretch as zero; the time counted
    // before it stays.
    if (m_f.status == SharedTimerStatus::running && m_f.startedAt) e += std::max<qint64>(0, now - *m_f.startedAt);
    e = std::max<qint64>(0, e);
    // The cap lands exactly on the total, which pomodoroPositionAt still counts as finished.
    if (m_f.mode == SharedTimerMode::pomodoro) e = std::min(e, m_f.config.totalMs());
    return e;
}

// Does not look at the mode; finishedAt checks it before asking.
PomodoroPosition SharedTimerState::positionAt(qint64 now) const {
    return pomodoroPositionAt(m_f.config, elapsedAt(now));
}

bool SharedTimerState::finishedAt(qint64 now) const {
    return m_f.mode == SharedTimerMode::pomodoro && positionAt(now).finished;
}

// A pomodoro that has run out is inactive even while its status still says running, because time
// passing does not change the stored status.
bool SharedTimerState::activeAt(qint64 now) const {
    return m_f.status != SharedTimerStatus::idle && !finishedAt(now);
}

std::vector<PomodoroPhaseEnd> SharedTimerState::upcomingPhaseEnds(qint64 now) const {
    std::vector<PomodoroPhaseEnd> out;
    if (m_f.mode != SharedTimerMode::pomodoro || m_f.status != SharedTimerStatus::running || !m_f.startedAt)
        return out;
    const SharedTimerConfig &c = m_f.config;
    // The moment phase 0 would have begun had the timer run without a pause: a start at 1000000
    // with 600000 banked gives 400000.
    const qint64 runStart = *m_f.startedAt - m_f.accumulatedMs;
    for (qint64 i = 0; i <= c.lastPhaseIndex(); ++i) {
        // Before phase i lie (i + 1) / 2 work phases and i / 2 breaks, by integer division: for i
        // = 2 one of each, for i = 3 two and one. Adding the phase's own length gives its end.
        const qint64 endsAt = runStart + ((i + 1) / 2) * c.workMs() + (i / 2) * c.breakMs() + c.durationOf(i);
        // An end exactly at `now` counts as past.
        if (endsAt <= now) continue;
        PomodoroPhaseEnd end;
        end.phaseIndex = i;
        end.endsAtMs = endsAt;
        end.session = i / 2 + 1;
        end.kind = i % 2 != 0 ? PomodoroPhaseKind::rest : PomodoroPhaseKind::work;
        end.last = i == c.lastPhaseIndex();
        out.push_back(end);
    }
    return out;
}

std::optional<SharedTimerState> SharedTimerState::apply(const QString &action, const Json &payload, qint64 now) const {
    Fields f = m_f;
    // Taken from the state before the action, as are the later elapsedAt calls, so edits to `f` do
    // not affect them.
    const bool finished = finishedAt(now);
    if (action == QLatin1String("start")) {
        // A running pomodoro that has finished may be started again, and then begins from zero. A
        // paused timer that is not finished keeps its banked time and continues.
        if (m_f.status == SharedTimerStatus::running && !finished) return std::nullopt;
        if (finished) f.accumulatedMs = 0;
        f.status = SharedTimerStatus::running;
        f.startedAt = now;
    } else if (action == QLatin1String("pause")) {
        if (m_f.status != SharedTimerStatus::running) return std::nullopt;
        // Banks the running stretch before startedAt is cleared; without this the time since the
        // last start would be lost.
        f.accumulatedMs = elapsedAt(now);
        f.status = SharedTimerStatus::paused;
        f.startedAt.reset();
    } else if (action == QLatin1String("reset")) {
        // Accepted in every status, and keeps the mode, configuration and tasks.
        f.status = SharedTimerStatus::idle;
        f.startedAt.reset();
        f.accumulatedMs = 0;
    } else if (action == QLatin1String("setMode")) {
        if (m_f.status != SharedTimerStatus::idle) return std::nullopt;
        const Json *mode = sharedTimerEntry(payload, "mode");
        // Any value but "stopwatch", including a missing one, selects pomodoro.
        f.mode = mode && mode->is_string() && mode->get<std::string>() == "stopwatch" ? SharedTimerMode::stopwatch
                                                                                      : SharedTimerMode::pomodoro;
    } else if (action == QLatin1String("configure")) {
        // Replaces the whole configuration: fields missing from the payload get their defaults,
        // not their current values.
        const SharedTimerConfig next = SharedTimerConfig::parse(payload);
        if (m_f.mode == SharedTimerMode::pomodoro && m_f.status != SharedTimerStatus::idle) {
            const PomodoroPosition p = pomodoroPositionAt(m_f.config, elapsedAt(now));
            qint64 d = 0;
            qint64 t = 0;
            if (!p.finished) {
                // The timer stays in its phase with the same time spent in it, or moves to the new
                // last phase if the plan became shorter. A finished pomodoro keeps d and t at zero
                // and so starts over.
                d = std::clamp<qint64>(p.phaseIndex, 0, next.lastPhaseIndex());
                t = p.elapsedMs;
            }
            // In phase 2 with 200000 spent, new lengths of 3000000 work and 600000 break give
            // 3000000 + 600000 + 200000 = 3800000, if the new plan still has phase 2. The cap
            // leaves at least one second of the phase, so a shortened phase does not end at once.
            f.accumulatedMs = ((d + 1) / 2) * next.workMs() + (d / 2) * next.breakMs() +
                              std::min(t, next.durationOf(d) - 1000);
            // The banked time now includes the stretch up to `now`; keeping the old start would
            // count it twice.
            if (m_f.status == SharedTimerStatus::running) f.startedAt = now;
        }
        f.config = next;
    } else if (action == QLatin1String("adjust")) {
        if (m_f.mode != SharedTimerMode::stopwatch) return std::nullopt;
        const Json *delta = sharedTimerEntry(payload, "deltaMs");
        if (!delta || !delta->is_number()) return std::nullopt;
        const std::optional<qint64> deltaMs = sharedTimerWholeNumber(delta);
        if (!deltaMs) return std::nullopt;
        // Taking 120000 from an elapsed 90000 gives 0, not a negative time.
        f.accumulatedMs = std::max<qint64>(0, elapsedAt(now) + *deltaMs);
        if (m_f.status == SharedTimerStatus::running) f.startedAt = now;
    } else if (action == QLatin1String("setTasks")) {
        const Json *ids = sharedTimerEntry(payload, "taskIds");
        if (!ids || !ids->is_array()) return std::nullopt;
        QStringList kept;
        // Keeps the first 50 distinct texts in the order given. An empty array clears the list.
        for (const Json &id : *ids) {
            if (!id.is_string()) continue;
            const QString text = toQString(id.get<std::string>());
            if (kept.contains(text)) continue;
            kept << text;
            if (kept.size() == 50) break;
        }
        f.taskIds = kept;
    } else {
        return std::nullopt;
    }
    // Every accepted action raises the version by one, even when no other field changed, and drops
    // the earlier stop reason.
    f.version = m_f.version + 1;
    f.stopReason.reset();
    return SharedTimerState(std::move(f));
}

// 65000 gives "01:05" and 3725000 gives "1:02:05": hours appear only when there are any, without
// padding. Part seconds are cut, so 59999 shows "00:59", and negative input shows "00:00".
QString formatTimerClock(qint64 ms) {
    const qint64 v = std::max<qint64>(0, ms);
    const qint64 h = v / 3'600'000;
    const qint64 s = v / 1000;
    auto two = [](qint64 n) { return QString::number(n).rightJustified(2, u'0'); };
    if (h == 0) return two(s / 60) + u':' + two(s % 60);
    return QString::number(h) + u':' + two((s % 3600) / 60) + u':' + two(s % 60);
}

} // namespace zidurez
