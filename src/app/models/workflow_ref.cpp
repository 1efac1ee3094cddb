/*
 * Converts the type and id that identify a Flow entry to and from JSON; only reading checks them,
 * as the constructor takes any texts.
 */
#include "app/models/workflow_ref.h"

#include "app/core/errors.h"
#include "app/models/json_read.h"

namespace zidurez {

WorkflowRef WorkflowRef::fromJson(const Json &map) {
    const auto invalid = [] { return FormatError(QStringLiteral("Identidad de Workflow inválida")); };
    const auto type = jsonread::textIfText(map, "type");
    // Exact comparison: "Task" is refused, with the same error as a missing id.
    if (!type || (*type != QLatin1String("task") && *type != QLatin1String("document") &&
                  *type != QLatin1String("group") && *type != QLatin1String("sprint")))
        throw invalid();
    const auto itemId = jsonread::nonEmptyText(map, "itemId");
    if (!itemId) throw invalid();
    return WorkflowRef(*type, *itemId);
}

Json WorkflowRef::toJson() const {
    Json out = Json::object();
    out["type"] = m_type;
    out["itemId"] = m_itemId;
    return out;
}

} // namespace zidurez
