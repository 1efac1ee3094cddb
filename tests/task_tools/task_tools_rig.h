#pragma once

// The demo workspace behind a signed-in controller, for the task tools' holders, bulk actions and
// menus: every write is applied by the demo repository at once.

#include "state/task_peek.h"

#include "app/data/fixture_repository.h"
#include "app/models/workspace.h"

namespace zidurez::test {

struct DemoToolsRig {
    FakeClock clock;
    std::shared_ptr<FixtureZidurezRepository> repo = std::make_shared<FixtureZidurezRepository>(&clock);
    std::unique_ptr<OpenController> controller;

    DemoToolsRig() {
        auto login = repo->login(QStringLiteral("demo"), QStringLiteral("demo"));
        const ZidurezUser user = waitResult(login);
        ZidurezController::Options options;
        options.clock = &clock;
        controller = std::make_unique<OpenController>(repo, options);
        controller->m_session.user = user;
        controller->m_session.phase = ZidurezPhase::ready;
        auto load = repo->loadWorkspace();
        TaskPeek::apply(*controller, waitResult(load));
    }
    ~DemoToolsRig() {
        if (!controller->disposed())
            controller->dispose();
    }

    const TaskItem &task(const QString &id) const {
        for (const TaskItem &t : controller->tasks()) {
            if (t.id() == id)
                return t;
        }
        throw std::runtime_error("no such task");
    }
    bool has(const QString &id) const {
        for (const TaskItem &t : controller->tasks()) {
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
        for (const TaskItem &t : controller->orderedTasksOf(groupId))
            ids << t.id();
        return ids;
    }
};

} // namespace zidurez::test
