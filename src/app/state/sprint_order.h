#pragma once

#include "app/models/structure.h"

#include <vector>

namespace zidurez {

class ZidurezController;

// The sprints of a group as they are shown (orderedSprints over the controller's sprint list).
std::vector<Sprint> sprintsOf(const ZidurezController &controller, const QString &groupId);

} // namespace zidurez
