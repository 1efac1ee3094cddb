/*
 * Names the filter scopes by using the enumerator's number as an array index, so each array must
 * list the names in the order of its enum: FocusTaskScope::mine is 1 and picks "mine".
 */
#include "app/models/focus_filters.h"

namespace zidurez {

QString toString(FocusTaskScope scope) {
    static const char *const names[] = {"all", "mine", "unassigned", "assigned"};
    return QStringLiteral("FocusTaskScope.") + QLatin1String(names[int(scope)]);
}

QString toString(FocusDateScope scope) {
    static const char *const names[] = {"all", "dated", "undated"};
    return QStringLiteral("FocusDateScope.") + QLatin1String(names[int(scope)]);
}

QString toString(FocusWorkflowScope scope) {
    static const char *const names[] = {"all", "included", "excluded"};
    return QStringLiteral("FocusWorkflowScope.") + QLatin1String(names[int(scope)]);
}

} // namespace zidurez
