#pragma once

// The group's settings, performance and share dialogs as the group menu opens them.

#include "app/models/structure.h"
#include "app/presentation/governance/group_governance_dialogs.h"
#include "app/presentation/governance/group_performance_dialog.h"
#include "app/presentation/governance/group_share_dialog.h"
#include "app/ui/mv_dialog.h"

#include <QPointer>

namespace zidurez {

class ZidurezController;

} // namespace zidurez
