/*
 * Gives tests static entry points to protected members of the controller, each instance member
 * reached through a pointer to member named via the derived class. C++ allows that access because
 * the name is qualified with the deriving type, while the resulting pointer still belongs to
 * ZidurezController, so it applies to a plain controller reference. The two map and JSON helpers
 * are static and need no controller.
 */
#pragma once

// Reaches the controller's protected task members from the task, lifecycle and schedule tests.
// Pointers to members are formed through this class, so no object is ever cast to it.

#include "struct_rig.h"

namespace zidurez::test {

struct TaskPeek : ZidurezController {
    using ZidurezController::ZidurezController;

    // A pointer to member keeps virtual dispatch, so a controller that overrides the step runs its
    // override here.
    static void drainLifecycle(ZidurezController &c, qint64 epoch) { (c.*(&TaskPeek::_drainLifecycleOps))(epoch); }
    static void lifecycleApply(ZidurezController &c, const QString &action, const TaskItem &task,
                               std::optional<TaskItem> result = std::nullopt) {
        (c.*(&TaskPeek::_lifecycleApply))(action, task, std::move(result));
    }
    static void patchCalendar(ZidurezController &c, const TaskItem &task) {
        (c.*(&TaskPeek::_patchCalendarFromTask))(task);
    }
    static RemoteOutcome dropTask(ZidurezController &c, const QString &id) { return (c.*(&TaskPeek::_dropTaskLocal))(id); }
    // This is no coroutine itself: it moves its arguments on and returns the task that
    // _enqueueTask made, for the test to await.
    static QCoro::Task<bool> enqueueTask(ZidurezController &c, TaskItem task, Json patch, Json expected,
                                         std::optional<Json> formDrafts = std::nullopt) {
        return (c.*(&TaskPeek::_enqueueTask))(std::move(task), std::move(patch), std::move(expected), std::move(formDrafts));
    }
    static Json taskJson(const TaskItem &task) { return _taskJson(task); }
    static void moveCapability(QHash<QString, Json> &map, const QString &from, const QString &to) {
        _moveCapability(map, from, to);
    }
    static QString grantRole(ZidurezController &c, const ShareInvitation &grant, const QStringList &assignees) {
        return (c.*(&TaskPeek::_effectiveTaskGrantRole))(grant, assignees);
    }
    static std::optional<Json> apply(ZidurezController &c, const Workspace &workspace) {
        return (c.*(&TaskPeek::_apply))(workspace, true);
    }
    static QSet<QString> hiddenIds(ZidurezController &c) { return (c.*(&TaskPeek::_lifecycleHiddenIds))(); }
    static bool localCanEdit(ZidurezController &c, const TaskItem &task) { return (c.*(&TaskPeek::_localTaskCanEdit))(task); }
    static void clear(ZidurezController &c) { (c.*(&TaskPeek::_clear))(false); }
};

} // namespace zidurez::test
