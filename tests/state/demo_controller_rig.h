#pragma once
// A controller signed in to the demo repository with the demo workspace's tasks and groups in hand,
// without a full start-up: for the demo road of one write. `C` may be a test's own controller that
// overrides some virtual members.

#include "struct_rig.h"

#include "app/data/fixture_repository.h"

namespace zidurez::test {

template <typename C = OpenController>
struct DemoControllerRigOf {
    FakeClock clock;
    std::shared_ptr<FixtureZidurezRepository> repo = std::make_shared<FixtureZidurezRepository>(&clock);
    std::unique_ptr<C> controller;

    DemoControllerRigOf() {
        const ZidurezUser user = waitResult(repo->login(QStringLiteral("demo"), QStringLiteral("demo")));
        ZidurezController::Options options;
        options.clock = &clock;
        controller = std::make_unique<C>(repo, options);
        controller->m_session.user = user;
        controller->m_session.phase = ZidurezPhase::ready;
        const Workspace workspace = waitResult(repo->loadWorkspace());
        controller->m_data.tasks = workspace.tasks();
        controller->m_data.groups = workspace.groups();
        controller->m_columns.confirmedGroups = workspace.groups();
    }
    ~DemoControllerRigOf() {
        if (!controller->disposed()) controller->dispose();
    }
};

using DemoControllerRig = DemoControllerRigOf<>;

} // namespace zidurez::test
