#pragma once
// A controller signed in to the demo repository with the demo workspace's tasks and groups in hand,
// without a full start-up: for the demo road of one write.

#include "struct_rig.h"

#include "app/data/fixture_repository.h"

namespace zidurez::test {

struct DemoControllerRig {
    FakeClock clock;
    std::shared_ptr<FixtureZidurezRepository> repo = std::make_shared<FixtureZidurezRepository>(&clock);
    std::unique_ptr<OpenController> controller;

    DemoControllerRig() {
        const ZidurezUser user = waitResult(repo->login(QStringLiteral("demo"), QStringLiteral("demo")));
        ZidurezController::Options options;
        options.clock = &clock;
        controller = std::make_unique<OpenController>(repo, options);
        controller->m_session.user = user;
        controller->m_session.phase = ZidurezPhase::ready;
        const Workspace workspace = waitResult(repo->loadWorkspace());
        controller->m_data.tasks = workspace.tasks();
        controller->m_data.groups = workspace.groups();
        controller->m_columns.confirmedGroups = workspace.groups();
    }
    ~DemoControllerRig() {
        if (!controller->disposed()) controller->dispose();
    }
};

} // namespace zidurez::test
