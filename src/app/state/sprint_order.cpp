/*
 * Hands the controller's current sprint list to orderedSprints, which filters it by group and
 * returns copies.
 */
#include "app/state/sprint_order.h"

#include "app/state/task_order.h"
#include "app/state/controller/zidurez_controller.h"

namespace zidurez {

std::vector<Sprint> sprintsOf(const ZidurezController &controller, const QString &groupId) {
    return orderedSprints(controller.sprints().items(), groupId);
}

} // namespace zidurez
