/*
 * Holds the constant lists of field, key and theme names and decides whether a shared setting's
 * JSON value is acceptable. A change object is checked entry by entry through the single-setting
 * check, which looks card field names up in the list defined here. Nothing is kept between calls
 * except those lists.
 */
#include "app/state/governance/shared_config_rules.h"

#include <algorithm>

namespace zidurez {

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference.
const QStringList &focusCardFieldKeys() {
    static const QStringList keys = {
        QStringLiteral("status"),   QStringLiteral("urgency"),  QStringLiteral("tags"),
        QStringLiteral("dueDate"),  QStringLiteral("assignee"), QStringLiteral("timer"),
        QStringLiteral("sprint"),   QStringLiteral("subtasks"), QStringLiteral("notes")};
    return keys;
}

const QStringList &sharedConfigKeys() {
    static const QStringList keys = {
        QStringLiteral("defaultView"),           QStringLiteral("defaultCalendarViewMode"),
        QStringLiteral("urgencyDaysThreshold"),  QStringLiteral("focusSubcategoriesEnabled"),
        QStringLiteral("focusCardFieldOrder"),   QStringLiteral("focusCardHiddenFields"),
        QStringLiteral("personalMemoryBetaEnabled"), QStringLiteral("countOwnAgentNotes")};
    return keys;
}

const QStringList &settingsThemeIds() {
    static const QStringList ids = {QStringLiteral("light"), QStringLiteral("light-warm"),
                                    QStringLiteral("light-cool"), QStringLiteral("dark"),
                                    QStringLiteral("dark-warm"), QStringLiteral("dark-github")};
    return ids;
}

namespace {

// An empty list passes, as does one that repeats or leaves out fields; a non-string entry or an
// unknown name fails it.
bool validFieldList(const Json &value) {
    if (!value.is_array()) return false;
    return std::all_of(value.begin(), value.end(),
                       [](const Json &v) { return v.is_string() && focusCardFieldKeys().contains(jsonString(v)); });
}

} // namespace

bool isValidSharedSetting(const std::string &key, const Json &value) {
    auto oneOf = [&](std::initializer_list<const char *> allowed) {
        return value.is_string() && std::any_of(allowed.begin(), allowed.end(),
                                                [&](const char *a) { return value.get<std::string>() == a; });
    };
    if (key == "defaultView") return oneOf({"canvas", "calendar", "workflow", "blocks", "documents", "archive"});
    if (key == "defaultCalendarViewMode") return oneOf({"calendar", "agenda"});
    if (key == "urgencyDaysThreshold") {
        // A float is refused even when whole: 5 passes, 5.0 does not. Signed and unsigned numbers
        // are each read in their own type, so a huge or negative one reaches the range test
        // unchanged.
        if (!value.is_number_integer()) return false;
        if (value.is_number_unsigned()) return value.get<quint64>() >= 1 && value.get<quint64>() <= 30;
        return value.get<qint64>() >= 1 && value.get<qint64>() <= 30;
    }
    if (key == "focusSubcategoriesEnabled" || key == "personalMemoryBetaEnabled" || key == "countOwnAgentNotes")
        return value.is_boolean();
    if (key == "focusCardFieldOrder" || key == "focusCardHiddenFields") return validFieldList(value);
    // A key added to sharedConfigKeys() also needs a branch above, or its every value is refused
    // here.
    return false;
}

bool isValidSharedConfigChange(const Json &changes) {
    if (!changes.is_object() || changes.empty()) return false;
    for (auto it = changes.begin(); it != changes.end(); ++it)
        if (!isValidSharedSetting(it.key(), it.value())) return false;
    return true;
}

} // namespace zidurez
