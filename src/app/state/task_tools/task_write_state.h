#pragma once

#include "app/state/zidurez_controller.h"

#include <QSet>
#include <QString>

namespace zidurez {

// What the task tools read of a controller's task writes: the tasks whose direct write is being sent,
// those whose direct write has an unknown outcome, and whether the controller is a task window's
// mirror (whose writes are relayed to its main window). The last is read through a pointer to a
// member of a derived class, so it stays protected and no object is ever cast.
class TaskWriteState : private ZidurezController {
public:
    static const QSet<QString> &inFlight(const ZidurezController &c) { return c.pendingTaskWrites(); }
    static const QSet<QString> &uncertain(const ZidurezController &c) { return c.uncertainTaskWrites(); }
    static bool taskWindow(const ZidurezController &c) { return (c.*(&TaskWriteState::_isTaskWindow))(); }
    // Lets the controller's listeners see a change the task tools made through the queue.
    static void notify(ZidurezController &c) { (c.*(&TaskWriteState::_notify))(); }

private:
    TaskWriteState() = delete;
};

} // namespace zidurez
