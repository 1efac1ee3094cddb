#pragma once

#include "app/core/json.h"

#include <QString>
#include <optional>

namespace zidurez {

// How a task repeats after it is completed. Built in memory without checks; every reader goes
// through the strict `parse`, and a rule is valid exactly when parse(toJson()) gives a rule.
class RecurrenceRule {
public:
    RecurrenceRule(qint64 interval, QString unit, bool resetSubtasks)
        : m_interval(interval), m_unit(std::move(unit)), m_resetSubtasks(resetSubtasks) {}

    // A rule only for an object with exactly "interval" (an integer 1..365, never a fraction such as
    // 2.0), "unit" ("day", "week" or "month") and "resetSubtasks" (a boolean). Never throws.
    static std::optional<RecurrenceRule> parse(const Json &value);

    qint64 interval() const { return m_interval; }
    const QString &unit() const { return m_unit; }
    bool resetSubtasks() const { return m_resetSubtasks; }

    // {"interval", "unit", "resetSubtasks"}, values as held.
    Json toJson() const;
    bool isValid() const { return parse(toJson()).has_value(); }

    friend bool operator==(const RecurrenceRule &a, const RecurrenceRule &b) {
        return jsonText(a.toJson()) == jsonText(b.toJson());
    }

private:
    qint64 m_interval;
    QString m_unit;
    bool m_resetSubtasks;
};

} // namespace zidurez
