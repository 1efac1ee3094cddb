#pragma once

#include "app/state/zidurez_controller.h"

namespace zidurez {

// What the forms read of the controller beyond its public face: its own rule for keeping a form
// draft, and the tasks with a write being saved or of unknown outcome. Read through the
// controller's protected members so the forms follow its rules exactly.
class ControllerReads : public ZidurezController {
public:
    static bool entityDraftAccess(const ZidurezController &controller, const QString &kind, const QString &key) {
        return (controller.*(&ControllerReads::_entityDraftAccess))(kind, key);
    }
    static bool taskWriteInFlight(const ZidurezController &controller, const QString &taskId) {
        return (controller.*(&ControllerReads::m_sync)).pendingTaskIds.contains(taskId);
    }
    static bool uncertainTaskWrite(const ZidurezController &controller, const QString &taskId) {
        return (controller.*(&ControllerReads::m_sync)).uncertainTaskIds.contains(taskId);
    }

    ControllerReads() = delete;
};

} // namespace zidurez
