/*
 * Turns a JSON object into a checked rule and back; the parse refuses on the first mismatch
 * instead of filling in defaults.
 */
#include "app/models/recurrence_rule.h"

namespace zidurez {

std::optional<RecurrenceRule> RecurrenceRule::parse(const Json &value) {
    // Keys in a JSON object are unique, so a size of three with no unknown key means all three are
    // there. The lookups by key below rely on that, since operator[] on a const object must not be
    // given an absent key.
    if (!value.is_object() || value.size() != 3) return std::nullopt;
    for (const auto &[key, _] : value.items()) {
        if (key != "interval" && key != "unit" && key != "resetSubtasks") return std::nullopt;
    }
    const Json &interval = value["interval"];
    // Only a number written as an integer counts: 2.0 is refused although its value is whole.
    if (!interval.is_number_integer()) return std::nullopt;
    qint64 n;
    if (interval.is_number_unsigned()) {
        const auto u = interval.get<std::uint64_t>();
        // Compared while still unsigned, so a value above the signed range is never converted.
        if (u > 365) return std::nullopt;
        n = qint64(u);
    } else {
        n = interval.get<std::int64_t>();
    }
    if (n < 1 || n > 365) return std::nullopt;
    const Json &unit = value["unit"];
    if (!unit.is_string()) return std::nullopt;
    const auto &u = unit.get_ref<const std::string &>();
    if (u != "day" && u != "week" && u != "month") return std::nullopt;
    const Json &reset = value["resetSubtasks"];
    if (!reset.is_boolean()) return std::nullopt;
    return RecurrenceRule(n, toQString(u), reset.get<bool>());
}

Json RecurrenceRule::toJson() const {
    Json out = Json::object();
    out["interval"] = m_interval;
    out["unit"] = m_unit.toStdString();
    out["resetSubtasks"] = m_resetSubtasks;
    return out;
}

} // namespace zidurez
