#pragma once

// The demo workspace behind a signed-in controller, for the task tools' holders, bulk actions and
// menus: every write is applied by the demo repository at once. `C` may be a test's own controller.

#include "state/demo_controller_rig.h"
#include "state/task_peek.h"

#include "app/models/workspace.h"

namespace zidurez::test {

template <typename C = OpenController>
struct DemoToolsRigOf : DemoControllerRigOf<C> {
    // The whole workspace as a full load shows it: tags, statuses and the calendar the demo rights read.
    DemoToolsRigOf() {
        auto load = this->repo->loadWorkspace();
        TaskPeek::apply(*this->controller, waitResult(load));
    }

    const TaskItem &task(const QString &id) const {
        for (const TaskItem &t : this->controller->tasks()) {
            if (t.id() == id)
                return t;
        }
        throw std::runtime_error("no such task");
    }
    bool has(const QString &id) const {
        for (const TaskItem &t : this->controller->tasks()) {
            if (t.id() == id)
                return true;
        }
        return false;
    }
    std::vector<TaskItem> tasks(const QStringList &ids) const {
        std::vector<TaskItem> out;
        for (const QString &id : ids)
            out.push_back(task(id));
        return out;
    }
    QStringList orderOf(const QString &groupId) const {
        QStringList ids;
        for (const TaskItem &t : this->controller->orderedTasksOf(groupId))
            ids << t.id();
        return ids;
    }
};

using DemoToolsRig = DemoToolsRigOf<>;

} // namespace zidurez::test
