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

// Answers each status write as scripted and leaves the task showing the scripted status, as when
// another change lands while the write runs; past the script, writes run as usual.
class ScriptedStatusController : public OpenController {
public:
    using OpenController::OpenController;
    struct Step {
        bool answer;
        QString shows;
    };
    QList<Step> script;

    QCoro::Task<bool> updateStatus(TaskItem task, QString status, std::optional<QString> customStatusId) override {
        if (script.isEmpty()) {
            auto write = ZidurezController::updateStatus(std::move(task), std::move(status), std::move(customStatusId));
            co_return co_await std::move(write);
        }
        const Step step = script.takeFirst();
        std::vector<TaskItem> tasks = m_data.tasks.toVector();
        for (TaskItem &t : tasks) {
            if (t.id() != task.id())
                continue;
            Json row = t.toJson();
            row["status"] = step.shows.toStdString();
            t = TaskItem::fromJson(row);
        }
        m_data.tasks = tasks;
        co_return step.answer;
    }
};

} // namespace zidurez::test
