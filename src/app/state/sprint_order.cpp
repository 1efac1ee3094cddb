#include "app/state/sprint_order.h"

#include "app/state/zidurez_controller.h"

#include <algorithm>

namespace zidurez {

std::vector<Sprint> sprintsOf(const ZidurezController &controller, const QString &groupId) {
    std::vector<Sprint> list;
    for (const Sprint &sprint : controller.sprints()) {
        if (sprint.groupId() == groupId)
            list.push_back(sprint);
    }
    std::stable_sort(list.begin(), list.end(), [](const Sprint &a, const Sprint &b) {
        if (a.order().has_value() != b.order().has_value())
            return a.order().has_value();
        return a.order() && *a.order() < *b.order();
    });
    return list;
}

} // namespace zidurez
