// Schedule receipts, schedule blocks and conflict review: what settles a task after the server
// decided on a queued change that needs the user's attention.

#include "app/data/durable_queue.h"
#include "app/state/zidurez_controller.h"

namespace zidurez {

// Drops the cached capabilities first, then rebuilds the shared calendar list with each item of
// this id made read-only. It does not notify, so its caller has to.
void ZidurezController::_revokeTaskEdit(const QString &taskId) {
    m_access.taskCapabilities.remove(taskId);
    const std::vector<CalendarItem> &items = m_data.calendarItems;
    // With no matching item the shared list stays as it is and nothing is copied.
    if (std::none_of(items.begin(), items.end(), [&](const CalendarItem &item) { return item.id() == taskId; }))
        return;
    std::vector<CalendarItem> next;
    next.reserve(items.size());
    for (const CalendarItem &item : items) {
        if (item.id() != taskId) {
            next.push_back(item);
            continue;
        }
        CalendarItem::Fields f = item.fields();
        f.canEdit = false;
        f.customStatusId.reset();
        f.customStatus.reset();
        next.emplace_back(std::move(f));
    }
    m_data.calendarItems = SharedList<CalendarItem>(std::move(next));
}

void ZidurezController::invalidateFocusTaskAccess(const QString &taskId, bool remove) {
    _revokeTaskEdit(taskId);
    if (remove)
        _dropTaskLocal(taskId);
    _notify();
}

void ZidurezController::invalidateTaskAssignment(const QString &taskId, bool gone) {
    if (gone) {
        invalidateFocusTaskAccess(taskId, true);
        return;
    }
    // While the task still exists only the right to assign goes, and only in an entry already held
    // as an object. A task without an entry gets none, and its other capabilities stay.
    if (auto it = m_access.taskCapabilities.find(taskId); it != m_access.taskCapabilities.end() && it->is_object())
        (*it)["canAssign"] = false;
    _notify();
}

} // namespace zidurez
