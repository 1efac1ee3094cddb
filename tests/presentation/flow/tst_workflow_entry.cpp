// One Flow item's status control and completion (with its undo), its menus, its removal, its opening
// by click, the information dialog of an item that cannot be opened, and the Flow link toggle, in a
// workspace frame over the demo workspace on the fake clock.

#include "../shell_rig.h"

#include "app/core/detach.h"
#include "app/data/durable_queue.h"
#include "app/data/fixture_repository.h"
#include "app/data/memory_focus_store.h"
#include "app/presentation/flow/workflow_entry_actions.h"
#include "app/presentation/flow/workflow_entry_status.h"
#include "app/presentation/flow/workflow_model.h"
#include "app/presentation/task_tools/task_status_button.h"
#include "app/presentation/zidurez_app/entity_state.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_toast.h"

#include <QLabel>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Opens the controller's inner state to the tests, so that they can set up moments that are hard
// to reach from outside, such as a Flow change that is still running. Writing to these fields
// tells no one: call _notify() when the widgets have to hear of it.
class WflDemo : public ZidurezController {
public:
    using ZidurezController::ZidurezController;
    using ZidurezController::_notify;
    using ZidurezController::m_data;
    using ZidurezController::m_flow;
    using ZidurezController::m_sync;
    using ZidurezController::m_session;

    // Refuses status changes as the controller does, with its message, while set.
    bool refuseStatus = false;
    // While `refuseStatus` is set, the task is left alone, the message is stored and announced,
    // and the caller gets false. Otherwise the call goes on to the real controller, so with the
    // flag off the status changes as it does in the application.
    QCoro::Task<bool> updateStatus(TaskItem task, QString status, std::optional<QString> customStatusId = std::nullopt) override
    {
        if (refuseStatus) {
            m_session.errorMessage = QStringLiteral("Wait for the update to finish.");
            _notify();
            co_return false;
        }
        // The arguments are moved into the base class's task here, so none of them may be read
        // after this line.
        QCoro::Task<bool> update = ZidurezController::updateStatus(std::move(task), std::move(status), std::move(customStatusId));
        co_return co_await std::move(update);
    }
};

// The Flow page's part as a test stands it in: a selection, and the moves it is asked for.
class WflHost : public WorkflowEntryHost {
public:
    // Not owned. WflRig fills it in once the frame exists, and workflowSectionExtras() uses it
    // without a null check.
    WorkspaceFrame *frame = nullptr;
    QSet<WorkflowRef> selection;
    QStringList steps;
    int sectionMoves = 0;

    WorkspaceFrame *workflowFrame() const override { return frame; }
    bool workflowSelected(const WorkflowRef &ref) const override { return selection.contains(ref); }
    void toggleWorkflowSelection(const WorkflowItem &item) override
    {
        const WorkflowRef ref = workflowRef(item);
        // remove() returns false when the entry was not selected, and only then is it inserted, so
        // one call flips the state either way.
        if (!selection.remove(ref)) selection.insert(ref);
    }
    void dropFromWorkflowSelection(const QList<WorkflowRef> &refs) override
    {
        for (const WorkflowRef &ref : refs) selection.remove(ref);
    }
    void moveWorkflowStep(const WorkflowItem &item, const QList<WorkflowItem> &, int index, int delta) override
    {
        // Writes the move down instead of making it, as id, index, sign and distance. Item
        // "task-1" at index 1 moved by -1 becomes "task-1@1-1", moved by +1 it becomes
        // "task-1@1+1". The Flow itself keeps its order.
        steps << item.id() + u'@' + QString::number(index) + (delta > 0 ? QStringLiteral("+") : QStringLiteral("-")) +
                     QString::number(qAbs(delta));
    }
    std::vector<TaskMenuExtra> workflowSectionExtras(const WorkflowItem &item) override
    {
        if (!frame->controller()->workflowWatchSupported()) return {};
        TaskMenuExtra extra;
        // The label names the section the item would go to, so an item in "watch" is offered "In
        // progress" and any other item "On the radar".
        extra.label = item.section() == u"watch" ? QStringLiteral("Move to In progress") : QStringLiteral("Move to On the radar");
        extra.enabled = workflowChangeable(*frame->controller());
        // Only counts the request, so a test can tell that the menu entry ran without the item
        // changing its section. The lambda keeps a pointer to the host, which must therefore still
        // exist when the entry is chosen.
        extra.onSelected = [this]() -> QCoro::Task<> {
            ++sectionMoves;
            co_return;
        };
        return {extra};
    }
    // No bulk selection is offered, so the menus in these tests act on the single item they were
    // built for, whatever `selection` holds.
    std::optional<TaskBulkSelection> workflowBulkSelection(const WorkflowItem &) override { return std::nullopt; }
};

struct WflRig {
    ShellRig shell;
    // Not owned here: the shell's context takes the controller over in the constructor, and this
    // pointer stays for the tests to reach it by its own type.
    WflDemo *controller = nullptr;
    std::unique_ptr<QWidget> window;
    WorkspaceFrame *frame = nullptr;
    WflHost host;

    explicit WflRig(int width = 1200)
    {
        ZidurezControllerOptions options;
        // The controller and its repository get the same clock as the shell, so advance() moves
        // all of them together and the delays in the tests are exact.
        options.clock = &shell.clock;
        options.agents = &shell.context->agents();
        auto made = std::make_unique<WflDemo>(std::make_shared<FixtureZidurezRepository>(&shell.clock), std::move(options));
        // The pointer is taken before the move below, which leaves `made` empty.
        controller = made.get();
        shell.context->setController(std::move(made), true);
        shell.run(controller->login(QString(), QString()));
        window = std::make_unique<QWidget>();
        shell.context->environment().install(window.get());
        frame = new WorkspaceFrame(shell.context.get(), controller, true, window.get());
        // The host hands this frame to the menu and removal functions, so it must be set before
        // any of them is called with the host.
        host.frame = frame;
        window->resize(width, 800);
        frame->resize(width, 800);
        window->show();
        shell.settle();
    }

    // Returns a copy of the task as it is now. A later change does not show in it, so the tests
    // ask again after each step. For an unknown id the result is empty, and callers that
    // dereference it must name a task that exists.
    std::optional<TaskItem> task(const QString &id) const
    {
        for (const TaskItem &task : controller->tasks())
            if (task.id() == id) return task;
        return std::nullopt;
    }
    std::optional<WorkflowItem> item(const QString &type, const QString &id) const
    {
        // Both type and id have to match, since an id alone does not say which kind of object the
        // Flow entry stands for.
        for (const WorkflowItem &item : controller->workflowItems())
            if (item.workflowType() == type && item.id() == id) return item;
        return std::nullopt;
    }
    // The Flow in order, "*" after an item "On the radar".
    QString order() const
    {
        // Gives the whole Flow as one string, so a single comparison covers order, membership and
        // section. For example "task-2 doc-1* group-1" is three items with only the document on
        // the radar.
        QStringList out;
        for (const WorkflowItem &item : controller->workflowItems())
            out << item.id() + (item.section() == u"watch" ? QStringLiteral("*") : QString());
        return out.join(QLatin1Char(' '));
    }
    void setStatus(const QString &id, const QString &status)
    {
        // Goes through the controller and not through a button, so no completion flow, leaving row
        // or toast comes from this preparation. A failed QVERIFY ends only this helper, not the
        // test that called it.
        QVERIFY(shell.run(controller->updateStatus(*task(id), status)));
        shell.settle();
    }
    WorkflowEntryStatus *status(const QString &type, const QString &id)
    {
        // The control belongs to the frame and is deleted with it. The item must be in the Flow,
        // because the lookup is dereferenced.
        auto *made = new WorkflowEntryStatus(frame, *item(type, id), frame);
        made->show();
        shell.settle();
        return made;
    }
    MvToast *toast() const { return MvToast::current(frame); }
    // Empty when no toast is open, so comparing it with a message also checks that there is a
    // toast.
    QString toastText() const { return toast() ? toast()->message() : QString(); }
    void pressToastAction()
    {
        QVERIFY(toast() && toast()->hasAction());
        // Takes the first button found in the toast, which is why the toast is checked for an
        // action first.
        toast()->findChild<MvButton *>()->activate();
        shell.advance(std::chrono::milliseconds(50));
    }
    // An action of the queue that waits for the user's review.
    void holdUncertainAction()
    {
        // The store is written and the queue is restored under this same scope; with two different
        // scopes the queue would not find the journal.
        const WorkspaceScope scope{QUrl(QStringLiteral("https://demo.invalid")), QStringLiteral("demo")};
        auto store = std::make_shared<MemoryFocusStore>();
        // The uncertain action concerns group-1, not task-1. It has to lock the Flow as a whole,
        // while the status of task-1 can still be changed, which lockedFlowOnlyChangesTheStatus()
        // relies on.
        const Json row{{"id", "a1"},
                       {"resourceId", "group:group-1"},
                       {"kind", "action"},
                       {"patch", Json{{"title", "G"}}},
                       {"base", Json{{"path", "/api/groups/group-1"}, {"method", "PUT"}}},
                       {"phase", "uncertain"}};
        shell.run(store->writeAtomic(scope, QStringLiteral("journal"),
                                     Json{{"version", 1},
                                          {"operations", Json::array({row})},
                                          {"receipts", Json::array()},
                                          {"confirmedDocumentRevisions", Json::object()},
                                          {"focusSessions", Json::object()},
                                          {"syncLog", Json::array()}}));
        auto queue = std::make_shared<DurableQueue>(nullptr, [] { return true; }, scope, store);
        // The journal has to be written before this call, and the queue restored before the
        // controller gets it, so that the held action is already there when _notify() makes the
        // widgets look.
        shell.run(queue->restore());
        controller->m_sync.queue = queue;
        controller->_notify();
        shell.settle();
    }
    // Locks the Flow for one of the reasons the view knows.
    void lockFlow(const QString &reason)
    {
        // "uncertain" and "running" have branches of their own. Every other text, "right"
        // included, takes the last one and records that the Flow failed to load.
        if (reason == u"uncertain") holdUncertainAction();
        else if (reason == u"running") controller->m_flow.workflowActionRunning = true;
        else controller->m_data.workflowError = QStringLiteral("Flow didn't load.");
        controller->_notify();
        shell.settle();
    }
};

void wflAddLockRows()
{
    // Two tests use these rows, one for completing a task and one for menus and removal, so a
    // reason added here needs a branch in lockFlow() and is then checked in both.
    QTest::addColumn<QString>("reason");
    QTest::newRow("an action awaits review") << QStringLiteral("uncertain");
    QTest::newRow("a Flow change runs") << QStringLiteral("running");
    QTest::newRow("no Flow right") << QStringLiteral("right");
}

QStringList wflMenuShape(const QList<MvMenuItem> &items)
{
    QStringList out;
    // A divider becomes "-" and a disabled entry gets " (off)" after its label, so a whole menu,
    // with its order and what can be chosen, is compared as one list.
    for (const MvMenuItem &item : items)
        out << (item.kind == MvMenuKind::divider ? QStringLiteral("-") : item.label + (item.enabled ? QString() : QStringLiteral(" (off)")));
    return out;
}

} // namespace

// Each test and each data row makes a new WflRig and so starts from the same demo workspace, with
// task-1 pending and in the Flow.
class TestWorkflowEntry : public QObject {
    Q_OBJECT

private slots:
    // ---- status -----------------------------------------------------------------------------------

    void controlPerKind()
    {
        WflRig rig;
        WorkflowEntryStatus *task = rig.status(QStringLiteral("task"), QStringLiteral("task-1"));
        QCOMPARE(task->kind(), WorkflowEntryStatus::Kind::task);
        QCOMPARE(task->control()->objectName(), QStringLiteral("workflow-status-task-1"));
        QCOMPARE(task->control()->size(), QSize(28, 28));
        QVERIFY(task->taskEnabled());
        QCOMPARE(rig.status(QStringLiteral("document"), QStringLiteral("doc-1"))->kind(), WorkflowEntryStatus::Kind::entity);
        QCOMPARE(rig.status(QStringLiteral("group"), QStringLiteral("group-1"))->kind(), WorkflowEntryStatus::Kind::entity);

        // A task that is not loaded shows the badge of the item's own status; without one, nothing.
        std::vector<TaskItem> tasks;
        // Rebuilds the task list without task-1 but leaves the Flow item in place, which gives an
        // entry whose task is not loaded.
        for (const TaskItem &t : rig.controller->tasks())
            if (t.id() != u"task-1") tasks.push_back(t);
        rig.controller->m_data.tasks = tasks;
        rig.controller->_notify();
        rig.shell.settle();
        // This is the same control as at the start of the test: it has to swap its content on the
        // notification and not only choose it when it is built.
        QCOMPARE(task->kind(), WorkflowEntryStatus::Kind::badge);
        QCOMPARE(qobject_cast<StatusBadge *>(task->control())->status(), task->item().status().value_or(QString()));
        // Takes the status off the item as well. With neither a loaded task nor a status of its
        // own, nothing is left for the badge to show.
        task->setItem(task->item().withLive(std::nullopt, task->item().title()));
        QCOMPARE(task->kind(), WorkflowEntryStatus::Kind::none);
    }

    void taskControlDisabledWhileBusy()
    {
        WflRig rig;
        WorkflowEntryStatus *control = rig.status(QStringLiteral("task"), QStringLiteral("task-1"));
        QVERIFY(control->taskEnabled());
        // A leaving row is known by its type and id joined with a colon. The flag alone must
        // disable the control, and taking it back must enable the control again.
        rig.frame->setWorkflowLeaving(QStringLiteral("task:task-1"), true);
        QVERIFY(!control->taskEnabled());
        rig.frame->setWorkflowLeaving(QStringLiteral("task:task-1"), false);
        QVERIFY(control->taskEnabled());
        // The control is checked directly after _notify(), with no settle() between, so it has to
        // follow the state within the notification itself.
        rig.controller->m_sync.uncertainTaskIds.insert(QStringLiteral("task-1"));
        rig.controller->_notify();
        QVERIFY(!control->taskEnabled());
        // Cleared before the next cause is set, so that only the guarded action can explain why
        // the control is still disabled.
        rig.controller->m_sync.uncertainTaskIds.clear();
        rig.controller->m_sync.guardedActionRunning = true;
        rig.controller->_notify();
        QVERIFY(!control->taskEnabled());
        // A disabled button sends nothing.
        control->taskButton()->activate();
        rig.shell.advance(std::chrono::milliseconds(300));
        // The press came while the control was disabled. The 300 ms give a change that was sent
        // anyway the time to show up here.
        QCOMPARE(rig.task(QStringLiteral("task-1"))->status(), QStringLiteral("pending"));
    }

    void pendingMovesToInProgressQuietly()
    {
        WflRig rig;
        WorkflowEntryStatus *control = rig.status(QStringLiteral("task"), QStringLiteral("task-1"));
        control->taskButton()->activate();
        rig.shell.advance(std::chrono::milliseconds(500));
        // One press takes a pending task only as far as in progress. That is not a completion, so
        // there is no toast, no leaving row, and the item stays in the Flow.
        QCOMPARE(rig.task(QStringLiteral("task-1"))->status(), QStringLiteral("in_progress"));
        QVERIFY(!rig.toast());
        QVERIFY(rig.item(QStringLiteral("task"), QStringLiteral("task-1")));
        QVERIFY(rig.frame->workflowLeaving().isEmpty());
    }

    void completionLeavesAfterTheAnimation_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("with motion") << false;
        QTest::newRow("reduced motion") << true;
    }
    void completionLeavesAfterTheAnimation()
    {
        QFETCH(bool, reduced);
        WflRig rig;
        // Set before the press, since this decides whether the item leaves at once or after the
        // collapse.
        rig.shell.context->environment().setReducedMotion(reduced);
        // A press on a pending task would only start it, so the task is first brought to in
        // progress; the next press then completes it.
        rig.setStatus(QStringLiteral("task-1"), QStringLiteral("in_progress"));
        const QString before = rig.order();
        WorkflowEntryStatus *control = rig.status(QStringLiteral("task"), QStringLiteral("task-1"));
        control->taskButton()->activate();
        rig.shell.settle();
        // With motion, the status changes at once and the removal waits. The item must still be
        // there after 200 ms and gone after 20 more, which pins the delay to 220 ms. With reduced
        // motion settle() alone has to be enough.
        if (!reduced) {
            // The row collapses at once and its control is disabled; the item leaves 220 ms later.
            QVERIFY(rig.frame->workflowLeaving().contains(QStringLiteral("task:task-1")));
            QVERIFY(!control->taskEnabled());
            QCOMPARE(rig.task(QStringLiteral("task-1"))->status(), QStringLiteral("completed"));
            rig.shell.advance(std::chrono::milliseconds(200));
            QVERIFY(rig.item(QStringLiteral("task"), QStringLiteral("task-1")));
            rig.shell.advance(std::chrono::milliseconds(20));
        }
        QVERIFY(!rig.item(QStringLiteral("task"), QStringLiteral("task-1")));
        QVERIFY(rig.frame->workflowLeaving().isEmpty());
        QCOMPARE(rig.toastText(), QStringLiteral("Completed and removed from Flow"));

        // Undo brings back both the place and the status.
        rig.pressToastAction();
        rig.shell.advance(std::chrono::milliseconds(300));
        // Compares the full order with the one before completion, so an undo that put the item
        // back at the end or in the other section would be noticed.
        QCOMPARE(rig.order(), before);
        QCOMPARE(rig.task(QStringLiteral("task-1"))->status(), QStringLiteral("in_progress"));
        // The first toast may still be open or already closed. What must not appear is another
        // message, which would mean that a step of the undo had failed.
        QVERIFY(!rig.toast() || rig.toast()->message() == u"Completed and removed from Flow");
    }

    void lockedFlowOnlyChangesTheStatus_data() { wflAddLockRows(); }
    void lockedFlowOnlyChangesTheStatus()
    {
        QFETCH(QString, reason);
        WflRig rig;
        rig.setStatus(QStringLiteral("task-1"), QStringLiteral("in_progress"));
        const QString before = rig.order();
        // Locked only after the task was started and the order noted, so the lock meets nothing
        // but the completion itself.
        rig.lockFlow(reason);
        const QPointer<WorkspaceFrame> frame(rig.frame);
        // Called directly and run to its end, so the checks that follow see the finished result
        // and not a step in the middle.
        rig.shell.run(setWorkflowTaskStatus(frame, *rig.task(QStringLiteral("task-1")), QStringLiteral("completed")));
        QVERIFY(rig.frame->workflowLeaving().isEmpty());
        rig.shell.advance(std::chrono::milliseconds(500));
        QCOMPARE(rig.task(QStringLiteral("task-1"))->status(), QStringLiteral("completed"));
        // The completion still counts, but the item keeps its place. With nothing removed there is
        // nothing to undo, so no toast may come either.
        QCOMPARE(rig.order(), before);
        QVERIFY(!rig.toast());
    }

    void refusedRemovalPutsTheStatusBack()
    {
        WflRig rig;
        rig.setStatus(QStringLiteral("task-1"), QStringLiteral("in_progress"));
        WorkflowEntryStatus *control = rig.status(QStringLiteral("task"), QStringLiteral("task-1"));
        control->taskButton()->activate();
        rig.shell.settle();
        QCOMPARE(rig.task(QStringLiteral("task-1"))->status(), QStringLiteral("completed"));
        // Another Flow change starts during the animation, so the removal is refused.
        rig.controller->m_flow.workflowActionRunning = true;
        // Takes the clock past the 220 ms at which the item would leave. The flag was set without
        // _notify(), so nothing had announced it and the refusal comes from the attempt to remove
        // the item.
        rig.shell.advance(std::chrono::milliseconds(300));
        QVERIFY(rig.item(QStringLiteral("task"), QStringLiteral("task-1")));
        // Completion and removal stand or fall together here: when the item cannot leave, the
        // status already changed must go back to what it was before the press.
        QCOMPARE(rig.task(QStringLiteral("task-1"))->status(), QStringLiteral("in_progress"));
        QVERIFY(rig.frame->workflowLeaving().isEmpty());
        QCOMPARE(rig.toastText(), rig.controller->workflowActionError().value_or(QStringLiteral("<none>")));
        QVERIFY(!rig.toast()->hasAction());
    }

    void failedUndoSaysSo_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("message");
        // Undo has two steps, putting the item back and restoring its status. Each row makes one
        // of them fail and names the message the user must then see.
        QTest::newRow("putting it back in the Flow") << QStringLiteral("add")
                                                     << QStringLiteral("You don't have access, or an action is pending review.");
        QTest::newRow("restoring the status") << QStringLiteral("status") << QStringLiteral("Wait for the update to finish.");
    }
    void failedUndoSaysSo()
    {
        QFETCH(QString, failing);
        QFETCH(QString, message);
        WflRig rig;
        // Without the animation the item is already out of the Flow when the call below returns,
        // so the failure can be set up between removal and undo.
        rig.shell.context->environment().setReducedMotion(true);
        rig.setStatus(QStringLiteral("task-1"), QStringLiteral("in_progress"));
        rig.shell.run(setWorkflowTaskStatus(QPointer<WorkspaceFrame>(rig.frame), *rig.task(QStringLiteral("task-1")),
                                            QStringLiteral("completed")));
        QVERIFY(!rig.item(QStringLiteral("task"), QStringLiteral("task-1")));
        // Set only now, because the status changes above pass through the same override and would
        // have been refused too.
        if (failing == u"add") rig.controller->m_flow.workflowActionRunning = true;
        else rig.controller->refuseStatus = true;
        rig.pressToastAction();
        rig.shell.advance(std::chrono::milliseconds(300));
        QCOMPARE(rig.toastText(), message);
        QCOMPARE(rig.toast()->hasAction(), false);
        // What could be undone stays undone.
        QCOMPARE(bool(rig.item(QStringLiteral("task"), QStringLiteral("task-1"))), failing != u"add");
        QCOMPARE(rig.task(QStringLiteral("task-1"))->status(),
                 failing == u"add" ? QStringLiteral("in_progress") : QStringLiteral("completed"));
    }

    void undoKeepsTheRadarSection()
    {
        WflRig rig;
        rig.shell.context->environment().setReducedMotion(true);
        QVERIFY(rig.controller->workflowWatchSupported());
        const auto ref = [](const char *type, const char *id) { return WorkflowRef(QString::fromLatin1(type), QString::fromLatin1(id)); };
        // The document and the sprint go to the radar first, then task-1 is placed after the
        // document and takes over its section, so in the order below it stands between two starred
        // items.
        QVERIFY(rig.shell.run(rig.controller->moveWorkflowToSection({ref("document", "doc-1"), ref("sprint", "sprint-1")},
                                                                     QStringLiteral("watch"))));
        QVERIFY(rig.shell.run(rig.controller->moveWorkflow({ref("task", "task-1")}, ref("document", "doc-1"), true)));
        QCOMPARE(rig.order(), QStringLiteral("task-2 doc-1* task-1* sprint-1* group-1"));
        rig.setStatus(QStringLiteral("task-1"), QStringLiteral("in_progress"));
        rig.shell.run(setWorkflowTaskStatus(QPointer<WorkspaceFrame>(rig.frame), *rig.task(QStringLiteral("task-1")),
                                            QStringLiteral("completed")));
        QCOMPARE(rig.order(), QStringLiteral("task-2 doc-1* sprint-1* group-1"));
        rig.pressToastAction();
        rig.shell.advance(std::chrono::milliseconds(300));
        // The place and the star both have to return. An undo that remembered only the neighbours'
        // order could bring the item back without its section.
        QCOMPARE(rig.order(), QStringLiteral("task-2 doc-1* task-1* sprint-1* group-1"));

        // The only item "On the radar" goes back there too.
        QVERIFY(rig.shell.run(rig.controller->moveWorkflowToSection(
            {ref("document", "doc-1"), ref("sprint", "sprint-1")}, QStringLiteral("focus"))));
        const QString alone = rig.order();
        // With the document and the sprint back in focus, task-1 is the only starred item. Once it
        // is completed no item is left on the radar to show the section, so the undo has to
        // remember it.
        QCOMPARE(alone.count(u'*'), 1);
        // The undo above put task-1 back in progress, so it can be completed a second time without
        // preparation.
        rig.shell.run(setWorkflowTaskStatus(QPointer<WorkspaceFrame>(rig.frame), *rig.task(QStringLiteral("task-1")),
                                            QStringLiteral("completed")));
        QVERIFY(!rig.item(QStringLiteral("task"), QStringLiteral("task-1")));
        rig.pressToastAction();
        rig.shell.advance(std::chrono::milliseconds(300));
        QCOMPARE(rig.order(), alone);
    }

    void entityCompletion_data()
    {
        QTest::addColumn<bool>("removalRefused");
        QTest::newRow("removed, then undone") << false;
        QTest::newRow("removal refused") << true;
    }
    void entityCompletion()
    {
        QFETCH(bool, removalRefused);
        WflRig rig;
        const QString before = rig.order();
        // The state is noted before the change, because both the refused removal and the undo must
        // lead back to exactly this value, custom status included.
        const WorkflowStatusChoice was = workflowEntityState(*rig.controller, QStringLiteral("group"), QStringLiteral("group-1"));
        // Detached, since the test has to step in while the row is collapsing; running the task to
        // its end would leave no moment for the refusal.
        detach(setWorkflowEntityStatus(QPointer<WorkspaceFrame>(rig.frame),
                                       *rig.item(QStringLiteral("group"), QStringLiteral("group-1")), QStringLiteral("completed")));
        rig.shell.settle();
        QVERIFY(rig.frame->workflowLeaving().contains(QStringLiteral("group:group-1")));
        // Set after the completion has started and before its delay is over, so the status change
        // goes through and only the removal is refused.
        if (removalRefused) rig.controller->m_flow.workflowActionRunning = true;
        rig.shell.advance(std::chrono::milliseconds(400));
        QVERIFY(rig.frame->workflowLeaving().isEmpty());
        const WorkflowStatusChoice now = workflowEntityState(*rig.controller, QStringLiteral("group"), QStringLiteral("group-1"));
        if (removalRefused) {
            QCOMPARE(now, was);
            QCOMPARE(rig.order(), before);
            QCOMPARE(rig.toastText(), rig.controller->workflowActionError().value_or(QStringLiteral("<none>")));
            return;
        }
        QCOMPARE(now.status, QStringLiteral("completed"));
        QVERIFY(!rig.item(QStringLiteral("group"), QStringLiteral("group-1")));
        QCOMPARE(rig.toastText(), QStringLiteral("Group completed and removed from Flow"));
        rig.pressToastAction();
        rig.shell.advance(std::chrono::milliseconds(300));
        QCOMPARE(rig.order(), before);
        // Undo restores the group's earlier status as well as the order, as it does for a task.
        QCOMPARE(workflowEntityState(*rig.controller, QStringLiteral("group"), QStringLiteral("group-1")), was);
    }

    void entityStateReading()
    {
        WflRig rig;
        std::vector<TaskGroup> groups = rig.controller->groups().toVector();
        TaskGroup::Fields fields = groups.front().fields();
        // Older-style data is imitated here: a group with no status but with `completed` set has
        // to read as completed.
        fields.status.reset();
        fields.completed = true;
        groups.front() = TaskGroup(fields);
        rig.controller->m_data.groups = groups;
        std::vector<Sprint> sprints = rig.controller->sprints().toVector();
        Sprint::Fields sprint = sprints.front().fields();
        // A sprint without a status reads as pending, and so does an object that is not found at
        // all, in that case with no custom status.
        sprint.status.reset();
        sprints.front() = Sprint(sprint);
        rig.controller->m_data.sprints = sprints;
        QCOMPARE(workflowEntityState(*rig.controller, QStringLiteral("group"), groups.front().id()).status, QStringLiteral("completed"));
        QCOMPARE(workflowEntityState(*rig.controller, QStringLiteral("sprint"), sprints.front().id()).status, QStringLiteral("pending"));
        QCOMPARE(workflowEntityState(*rig.controller, QStringLiteral("document"), QStringLiteral("nowhere")),
                 (WorkflowStatusChoice{QStringLiteral("pending"), std::nullopt}));
    }

    // ---- menus and removal ------------------------------------------------------------------------

    void moveEntriesFollowThePlace_data()
    {
        // "Move up" needs an item before this one and "Move down" one after it. At index 1 of 3
        // both are open, at index 2 of 3 only up, and a single item has neither.
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("down");
        QTest::newRow("first") << 0 << 3 << false << true;
        QTest::newRow("middle") << 1 << 3 << true << true;
        QTest::newRow("last") << 2 << 3 << true << false;
        QTest::newRow("alone") << 0 << 1 << false << false;
    }
    void moveEntriesFollowThePlace()
    {
        QFETCH(int, index);
        QFETCH(int, length);
        QFETCH(bool, up);
        QFETCH(bool, down);
        WflRig rig;
        const WorkflowItem item = *rig.item(QStringLiteral("task"), QStringLiteral("task-1"));
        const QString off = QStringLiteral(" (off)");
        // With false as the last argument the menu has the section move and the removal. With
        // true, in the second comparison, both are left out and only the notes and the two moves
        // remain.
        QCOMPARE(wflMenuShape(workflowMenuItems(rig.host, item, index, length, false)),
                 (QStringList{QStringLiteral("Notes"), QStringLiteral("-"), QStringLiteral("Move to On the radar"),
                              QStringLiteral("Move up") + (up ? QString() : off), QStringLiteral("Move down") + (down ? QString() : off),
                              QStringLiteral("Remove from Flow")}));
        QCOMPARE(wflMenuShape(workflowMenuItems(rig.host, item, index, length, true)),
                 (QStringList{QStringLiteral("Notes"), QStringLiteral("-"), QStringLiteral("Move up") + (up ? QString() : off),
                              QStringLiteral("Move down") + (down ? QString() : off)}));

        // The entries run the page's step, and only where they were offered.
        QList<WorkflowItem> items;
        // The same item fills every place, because only the index and the number of items decide
        // which moves are offered.
        for (int i = 0; i < length; ++i) items << item;
        auto *menu = new WorkflowEntryMenu(&rig.host, item, items, index, false, rig.frame);
        QCOMPARE(menu->trigger()->toolTip(), QStringLiteral("Actions for ") + item.title());
        // Both moves are asked for without opening the menu, even where they are disabled. At
        // index 0 of 3 only "task-1@0+1" may be noted, and for a single item nothing.
        menu->choose(WorkflowMenuAct::up);
        menu->choose(WorkflowMenuAct::down);
        QStringList expected;
        if (up) expected << QStringLiteral("task-1@%1-1").arg(index);
        if (down) expected << QStringLiteral("task-1@%1+1").arg(index);
        QCOMPARE(rig.host.steps, expected);
        menu->choose(WorkflowMenuAct::section);
        rig.shell.settle();
        QCOMPARE(rig.host.sectionMoves, 1);
    }

    void lockedFlowLeavesOnlyNotes_data() { wflAddLockRows(); }
    void lockedFlowLeavesOnlyNotes()
    {
        QFETCH(QString, reason);
        WflRig rig;
        const WorkflowItem item = *rig.item(QStringLiteral("task"), QStringLiteral("task-1"));
        // The function returns a more general widget type, so the cast holds only as long as it
        // really builds a WorkflowRemoveButton.
        auto *remove = static_cast<WorkflowRemoveButton *>(workflowRemoveButton(&rig.host, item, rig.frame));
        QVERIFY(remove->button()->isActive());
        rig.lockFlow(reason);
        // The button was built before the lock, so it must have followed the controller's
        // notification to become inactive.
        QVERIFY(!remove->button()->isActive());
        QCOMPARE(remove->button()->toolTip(), QStringLiteral("Remove from Flow"));
        QStringList enabled;
        // Index 1 of 3 has neighbours on both sides, so both moves would be open in a free Flow.
        // If they are off here, the lock is the reason and not the place.
        for (const MvMenuItem &entry : workflowMenuItems(rig.host, item, 1, 3, false))
            if (entry.kind == MvMenuKind::item && entry.enabled) enabled << entry.label;
        QCOMPARE(enabled, QStringList{QStringLiteral("Notes")});

        // Asking anyway changes nothing.
        const QString before = rig.order();
        // Calls the removal past the inactive button, as a late press might. The function must
        // check the lock itself, and stays silent instead of showing an error.
        rig.shell.run(removeWorkflow(QPointer<WorkflowEntryHost>(&rig.host), {workflowRef(item)}));
        QCOMPARE(rig.order(), before);
        QVERIFY(!rig.toast());
    }

    void menuOpensFromItsTrigger()
    {
        WflRig rig;
        const WorkflowItem item = *rig.item(QStringLiteral("task"), QStringLiteral("task-1"));
        // Built as the short menu for a single item. The two moves have to be listed all the same,
        // disabled, as their rows are looked up by label and not by whether they can be chosen.
        auto *menu = new WorkflowEntryMenu(&rig.host, item, {item}, 0, true, rig.frame);
        menu->show();
        menu->trigger()->activate();
        rig.shell.advance(std::chrono::milliseconds(300));
        QStringList labels;
        for (MvMenuRow *row : rig.window->findChildren<MvMenuRow *>()) labels << row->item().label;
        QCOMPARE(labels, (QStringList{QStringLiteral("Notes"), QStringLiteral("Move up"), QStringLiteral("Move down")}));
    }

    void removalKeepsTheSelectionRight()
    {
        WflRig rig;
        const WorkflowRef doc(QStringLiteral("document"), QStringLiteral("doc-1"));
        const WorkflowRef group(QStringLiteral("group"), QStringLiteral("group-1"));
        rig.host.selection = {doc, group};
        const QPointer<WorkflowEntryHost> host(&rig.host);
        // A refresh runs: the controller refuses the change; the item and the selection stay.
        rig.controller->m_sync.refreshing = true;
        // Here the refusal comes from the controller and not from a locked Flow, so unlike the
        // silent case above its message is shown in a toast. The selection must stay whole,
        // because the item is still there.
        rig.shell.run(removeWorkflow(host, {doc}));
        rig.controller->m_sync.refreshing = false;
        QVERIFY(rig.item(QStringLiteral("document"), QStringLiteral("doc-1")));
        QCOMPARE(rig.host.selection.size(), 2);
        QVERIFY(rig.controller->workflowActionError());
        QCOMPARE(rig.toastText(), *rig.controller->workflowActionError());

        rig.shell.run(removeWorkflow(host, {doc}));
        QVERIFY(!rig.item(QStringLiteral("document"), QStringLiteral("doc-1")));
        // Only the removed item leaves the selection. The group was selected too and has to stay
        // so.
        QCOMPARE(rig.host.selection, QSet<WorkflowRef>{group});
    }

    // ---- opening ----------------------------------------------------------------------------------

    void clickOpensOrSelects_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("id");
        // The modifiers travel through the table as a plain int and are turned back into
        // Qt::KeyboardModifiers at the call.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("selects");
        QTest::newRow("task, plain") << "task" << "task-1" << int(Qt::NoModifier) << false;
        QTest::newRow("task, Ctrl") << "task" << "task-1" << int(Qt::ControlModifier) << true;
        QTest::newRow("document, Ctrl") << "document" << "doc-1" << int(Qt::ControlModifier) << true;
        // Ctrl together with Alt opens the item as a plain click does, while Ctrl or Meta alone
        // selects it.
        QTest::newRow("group, Ctrl+Alt") << "group" << "group-1" << int(Qt::ControlModifier | Qt::AltModifier) << false;
        QTest::newRow("sprint, Meta") << "sprint" << "sprint-1" << int(Qt::MetaModifier) << true;
    }
    void clickOpensOrSelects()
    {
        QFETCH(QString, type);
        QFETCH(QString, id);
        QFETCH(int, modifiers);
        QFETCH(bool, selects);
        WflRig rig;
        const WorkflowItem item = *rig.item(type, id);
        const int tabsBefore = int(rig.frame->tabs().tabs().tabs().size());
        // For a group, document or sprint the task lookup is empty, which is how the function is
        // told that no task belongs to the entry.
        activateWorkflowEntry(&rig.host, item, rig.task(id), Qt::KeyboardModifiers(modifiers));
        rig.shell.advance(std::chrono::milliseconds(400));
        QCOMPARE(rig.host.selection.contains(workflowRef(item)), selects);
        if (selects) {
            // A click that selects must not open anything as well, so the number of tabs has to
            // stay the same.
            QCOMPARE(int(rig.frame->tabs().tabs().tabs().size()), tabsBefore);
            return;
        }
        // Otherwise something opened: the task's dialog or a tab for the board.
        const bool dialog = rig.window->findChild<MvDialogRoute *>() != nullptr;
        // Which of the two opens depends on the type, so either one is accepted: a dialog route in
        // the window or one more tab than before.
        QVERIFY(dialog || int(rig.frame->tabs().tabs().tabs().size()) > tabsBefore);
    }

    void goneObjectsWarn_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("sprint whose group is gone") << "sprint" << "This sprint is no longer available or you don’t have permission.";
        QTest::newRow("group") << "group" << "This group is no longer available or you don’t have permission.";
        QTest::newRow("document") << "document" << "This document is no longer available or you don’t have permission.";
    }
    void goneObjectsWarn()
    {
        QFETCH(QString, type);
        QFETCH(QString, text);
        WflRig rig;
        // A copy is taken while the object still exists, so the call below gets a Flow entry whose
        // object has since gone.
        const WorkflowItem item = *std::find_if(rig.controller->workflowItems().begin(), rig.controller->workflowItems().end(),
                                                [&](const WorkflowItem &entry) { return entry.workflowType() == type; });
        // Only the document row empties the documents. The sprint row empties the groups just as
        // the group row does, because a sprint is opened through its group.
        if (type == u"document") rig.controller->m_data.documents = std::vector<TaskDocument>{};
        else rig.controller->m_data.groups = std::vector<TaskGroup>{};
        const int tabsBefore = int(rig.frame->tabs().tabs().tabs().size());
        openWorkflowEntity(rig.frame, item);
        rig.shell.settle();
        QCOMPARE(rig.toastText(), text);
        // The warning takes the place of opening: no empty tab for the missing object may be left
        // behind.
        QCOMPARE(int(rig.frame->tabs().tabs().tabs().size()), tabsBefore);
    }

    void informationDialogFollowsTheFlow()
    {
        WflRig rig;
        const WorkflowItem item = *rig.item(QStringLiteral("task"), QStringLiteral("task-1"));
        std::vector<TaskItem> tasks;
        for (const TaskItem &t : rig.controller->tasks())
            if (t.id() != u"task-1") tasks.push_back(t);
        // The task is gone from the list while its Flow entry remains. There is then nothing to
        // open, and the information dialog has to appear instead.
        rig.controller->m_data.tasks = tasks;
        openWorkflowEntity(rig.frame, item);
        rig.shell.advance(std::chrono::milliseconds(400));
        auto *dialog = rig.window->findChild<MvDialog *>(QStringLiteral("workflow-entry-dialog"));
        QVERIFY(dialog);
        // Read afresh at each call, because the texts of the open dialog change during the test.
        const auto title = [&] { return dialog->findChild<QLabel *>(QStringLiteral("mv-dialog-title"))->text(); };
        const auto body = [&] { return dialog->findChild<QLabel *>(QStringLiteral("mv-dialog-message"))->text(); };
        QCOMPARE(title(), item.title());
        QVERIFY(body().startsWith(QStringLiteral("Task")));

        std::vector<WorkflowItem> rest;
        for (const WorkflowItem &entry : rig.controller->workflowItems())
            if (entry.id() != u"task-1") rest.push_back(entry);
        // Now the Flow entry goes too. The dialog that is already open must notice this on the
        // notification and replace both title and message, without being opened again.
        rig.controller->m_data.workflowItems = rest;
        rig.controller->_notify();
        rig.shell.settle();
        QCOMPARE(title(), QStringLiteral("Access unavailable"));
        QCOMPARE(body(), QStringLiteral("This item is no longer available."));
        // The close button has to keep working after the item is gone. The 400 ms let the dialog
        // finish closing before the search expects nothing.
        dialog->findChild<MvButton *>(QStringLiteral("workflow-entry-close"))->activate();
        rig.shell.advance(std::chrono::milliseconds(400));
        QVERIFY(!rig.window->findChild<MvDialog *>(QStringLiteral("workflow-entry-dialog")));
    }

    // ---- the Flow link ----------------------------------------------------------------------------

    void linkToggleAddsFirstAndRemoves()
    {
        WflRig rig;
        const WorkflowRef ref(QStringLiteral("task"), QStringLiteral("task-1"));
        // The task is in the Flow at the start, so the first toggle removes it and the second adds
        // it. The new entry must stand at index 0, ahead of the items that stayed.
        QVERIFY(rig.shell.run(toggleWorkflowLink(rig.frame, rig.controller, ref)));
        QVERIFY(!rig.item(QStringLiteral("task"), QStringLiteral("task-1")));
        QVERIFY(rig.shell.run(toggleWorkflowLink(rig.frame, rig.controller, ref)));
        QCOMPARE(rig.controller->workflowItems().at(0).id(), QStringLiteral("task-1"));
        // While the Flow may not change, nothing happens and nothing is said.
        rig.controller->m_flow.workflowActionRunning = true;
        const QString before = rig.order();
        // A toggle that does nothing reports false, which is the caller's only sign of it, as
        // neither the order nor a toast tells.
        QVERIFY(!rig.shell.run(toggleWorkflowLink(rig.frame, rig.controller, ref)));
        QCOMPARE(rig.order(), before);
        QVERIFY(!rig.toast());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output is included right below;
// without it the meta-object that finds the test slots would not be linked in.
QTEST_MAIN(TestWorkflowEntry)
#include "tst_workflow_entry.moc"
