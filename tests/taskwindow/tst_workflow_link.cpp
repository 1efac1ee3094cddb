// The Flow link toggle in a separate task window: its mirror relays the window's own task to the
// main window, which puts it first in the Flow or takes it out.

#include "app/core/fake_clock.h"
#include "app/data/fixture_repository.h"
#include "app/presentation/flow/workflow_entry_actions.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/taskwindow/task_window_hub.h"
#include "app/taskwindow/task_window_mirror.h"
#include "support/task_result.h"
#include "taskwindow/window_engines.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// The demo workspace in a main engine with the task windows' engines beside it.
struct WflLinkRig {
    QTemporaryDir dir;
    FakeClock clock;
    WindowEngines engines{clock, dir.path()};
    AppContext *context = nullptr;
    ZidurezController *controller = nullptr;
    TaskWindowHub *hub = nullptr;

    WflLinkRig()
    {
        AppContext::Options options;
        options.clock = &clock;
        options.prefsRoot = dir.path();
        options.systemLanguages = {QStringLiteral("en")};
        context = new AppContext(engines.main.get(), options);
        ZidurezController::Options controllerOptions;
        controllerOptions.clock = &clock;
        auto owned = std::make_unique<ZidurezController>(std::make_shared<FixtureZidurezRepository>(&clock), controllerOptions);
        controller = owned.get();
        context->setController(std::move(owned), true);
        engines.run(controller->login(QStringLiteral("demo"), QStringLiteral("demo")));
        hub = engines.installHub(controller, context->localePrefs());
    }
    QStringList order() const
    {
        QStringList out;
        for (const WorkflowItem &item : controller->workflowItems()) out << item.workflowType() + u':' + item.id();
        return out;
    }
};

} // namespace

class TestWorkflowLink : public QObject {
    Q_OBJECT

private slots:
    void mirrorTogglesItsOwnTask()
    {
        WflLinkRig rig;
        const QString taskId = QStringLiteral("task-1");
        QVERIFY(rig.order().contains(QStringLiteral("task:task-1")));
        QVERIFY(rig.engines.run(rig.hub->open(taskId)));
        TaskWindowMirror *mirror = rig.engines.shownMirror(taskId);
        QVERIFY(mirror);
        QTRY_VERIFY_WITH_TIMEOUT((rig.engines.settle(2), mirror->canMutateWorkflow()), 5000);
        const WorkflowRef ref(QStringLiteral("task"), taskId);

        // In the Flow: the window takes it out.
        QVERIFY(rig.engines.run(toggleWorkflowLink(nullptr, mirror, ref)));
        QVERIFY(!rig.order().contains(QStringLiteral("task:task-1")));

        // Once the window has heard of it, the same toggle puts it first.
        QTRY_VERIFY_WITH_TIMEOUT((rig.engines.settle(2), !mirror->workflowEntry(QStringLiteral("task"), taskId) &&
                                                             mirror->canMutateWorkflow()),
                                 5000);
        QVERIFY(rig.engines.run(toggleWorkflowLink(nullptr, mirror, ref)));
        QCOMPARE(rig.order().front(), QStringLiteral("task:task-1"));
    }
};

QTEST_MAIN(TestWorkflowLink)
#include "tst_workflow_link.moc"
